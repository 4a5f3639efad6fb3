// The page's error boundary: the page's rows of tests/data/errors.tsv (the
// window and the batch tool play theirs), each error raised inside the
// page's boundary and shown by the page, and typed where the row gives an
// input that raises it.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launch, open, fileUrl, value, box, boxOpen, closeBox } from './browser.mjs';
import { readTable, unescaped } from './tables.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const rows = readTable('errors.tsv', 7).filter((r) => r.cells[2] === 'page');

const FIELDS = ['Edit1', 'Edit2', 'ComboBoxEx1', 'Edit3', 'ComboBoxEx2', 'ComboBoxEx3'];
const inputOf = (name) => `#${name}` + (name.startsWith('ComboBoxEx') ? '-text' : '');

test('every error of the table is shown as the table says', async () => {
  assert.ok(rows.length >= 8, 'errors.tsv has too few page rows');
  const page = await open(browser, fileUrl);
  for (const { line, cells: [cls, message, , outcome, caption, text] } of rows) {
    const where = `errors.tsv line ${line} (${cls})`;
    const before = await value(page, 'Edit4');
    await page.evaluate((c, m) => window.trelvana.present(window.trelvana.raiseNamed(c, m)), cls, message);
    if (outcome === 'nothing') {
      await new Promise((r) => setTimeout(r, 100));
      assert.equal(await boxOpen(page), false, `${where}: a box opened`);
      assert.equal(await value(page, 'Edit4'), before, `${where}: the result changed`);
      continue;
    }
    assert.deepEqual(await box(page), { caption, text: unescaped(text) }, where);
    await closeBox(page);
  }
  assert.deepEqual(page.trelvanaErrors, []);
  await page.close();
});

test('every error an input raises is shown as the table says, typed', async () => {
  const typed = rows.filter((r) => r.cells[6] !== '-');
  assert.ok(typed.length >= 2, 'errors.tsv has no page rows with an input');
  for (const { line, cells: [cls, , , , caption, text, input] } of typed) {
    const page = await open(browser, fileUrl);
    const fields = input.split('|');
    // Every field but the turns set first, then the turns typed last.
    for (let i = FIELDS.length - 1; i >= 1; i--) {
      await page.$eval(inputOf(FIELDS[i]), (el, t) => { el.value = t; }, fields[i]);
    }
    await page.click('#Edit1', { clickCount: 3 });
    await page.keyboard.press('Backspace');
    // Each keystroke that leaves the field no number shows a box: the
    // last keystroke's is the row's.
    let last = null;
    for (const [i, c] of [...fields[0]].entries()) {
      await page.keyboard.type(c);
      await new Promise((r) => setTimeout(r, 50));
      if (await boxOpen(page)) {
        last = { at: i, seen: await box(page) };
        await closeBox(page);
      }
    }
    assert.equal(last?.at, fields[0].length - 1, `errors.tsv line ${line} (${cls}): no box after the last keystroke`);
    assert.deepEqual(last.seen, { caption, text: unescaped(text) }, `errors.tsv line ${line} (${cls})`);
    await page.close();
  }
});
