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

// A link means the same coil in every language: the mark goes into the
// address as a full stop and comes out as the reader's own.
test('links between en-US, hr and fr: the same coil, the same digits', async () => {
  const marks = { 'en-US': '.', hr: ',', fr: ',' };
  const names = ['Edit1', 'Edit2', 'ComboBoxEx1', 'Edit3', 'ComboBoxEx2', 'ComboBoxEx3'];
  const coil = ['25', '0.5', 'mm', '3.75', 'cm', 'nH'];  // written with the full stop
  const inMark = (texts, m) => texts.map((t, i) => (i === 1 || i === 3 || i === 0 ? t.replace('.', m) : t));
  const browsers = {};
  try {
    for (const lang of Object.keys(marks)) browsers[lang] = await launch([`--lang=${lang}`, `--accept-lang=${lang}`]);
    for (const [writer, wm] of Object.entries(marks)) {
      const page = await open(browsers[writer], fileUrl);
      assert.equal(await page.evaluate(() => window.trelvana.mark()), wm, `${writer}: its mark`);
      const typed = inMark(coil, wm);
      for (let i = 0; i < names.length; i++) {
        await page.click(`#${names[i]}` + (names[i].startsWith('Combo') ? ' input' : ''), { clickCount: 3 });
        await page.keyboard.type(typed[i]);
      }
      assert.equal(await value(page, 'Edit4'), batchResult(typed, wm), `${writer}: the result`);
      const link = await page.evaluate(() => location.href);
      assert.match(link, /#n=25&d=0\.5&du=mm&l=3\.75&lu=cm&u=nH$/, `${writer}: the mark as a full stop in the address`);
      // A text that is no number where it was written is none where it is read.
      await page.click('#Edit2', { clickCount: 3 });
      await page.keyboard.type(wm === '.' ? '0,5' : '0.5');
      await closeBox(page);
      const broken = await page.evaluate(() => location.href);
      await page.close();
      for (const [reader, rm] of Object.entries(marks)) {
        const other = await open(browsers[reader], link);
        const shown = [];
        for (const n of names) shown.push(await value(other, n));
        assert.deepEqual(shown, inMark(coil, rm), `made in ${writer}, read in ${reader}: the texts in the reader's mark`);
        assert.equal(await value(other, 'Edit4'), batchResult(inMark(coil, rm), rm), `made in ${writer}, read in ${reader}`);
        assert.equal((await value(other, 'Edit4')).replace(rm, '.'), batchResult(coil, '.'), 'the same digits');
        await other.close();
        const none = await open(browsers[reader], broken);
        assert.match((await box(none)).text, /is not a valid floating point value/, `${writer}'s no-number read in ${reader}`);
        await none.close();
      }
    }
  } finally {
    for (const b of Object.values(browsers)) await b.close();
  }
});
