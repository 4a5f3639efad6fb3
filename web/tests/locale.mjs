// The decimal mark follows the browser's language by the desktop's rule
// (the core's): a Croatian browser types and reads "12,5".
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { batchResult } from './cases.mjs';
import { launch, open, fileUrl, value, box, closeBox } from './browser.mjs';

async function withLanguage(lang, body) {
  const browser = await launch([`--lang=${lang}`, `--accept-lang=${lang}`]);
  try {
    const page = await open(browser, fileUrl);
    assert.equal(await page.evaluate(() => navigator.language), lang, 'the browser runs in the language asked for');
    await body(page);
  } finally {
    await browser.close();
  }
}

test('--lang=hr: the decimal comma, typed and shown', async () => {
  await withLanguage('hr', async (page) => {
    assert.equal(await page.evaluate(() => window.trelvana.mark()), ',');
    for (const [name, text] of [['Edit1', '25'], ['Edit2', '0,5'], ['Edit3', '3']]) {
      await page.click('#' + name);
      await page.keyboard.type(text);
    }
    assert.equal(await value(page, 'Edit4'), batchResult(['25', '0,5', 'cm', '3', 'cm', 'uH'], ','));
    assert.match(await value(page, 'Edit4'), /^0,/);
    await page.click('#Edit2', { clickCount: 3 });
    await page.keyboard.type('12.');
    assert.equal((await box(page)).text, "'12.' is not a valid floating point value.");
    await closeBox(page);
  });
});

// A separator of more than one byte, as Arabic's (U+066B), cannot be the
// mark: the full stop is.
for (const [lang, mark] of [['en-US', '.'], ['de', ','], ['ar-EG', '.']]) {
  test(`--lang=${lang}: the decimal mark is "${mark}"`, async () => {
    await withLanguage(lang, async (page) => {
      const separator = await page.evaluate(() =>
        new Intl.NumberFormat(navigator.language).formatToParts(0.5).find((p) => p.type === 'decimal').value);
      assert.equal(await page.evaluate(() => window.trelvana.mark()), mark, `the language's separator is "${separator}"`);
    });
  });
}
