// The notes beside the inputs on the page, typed with real keys: the rows of
// tests/data/notes.tsv (the window plays the same rows), the live region
// included; and a link opened with inputs that keep the result.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launch, open, fileUrl, value, boxOpen, closeBox } from './browser.mjs';
import { readTable } from './tables.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const FIELDS = ['Edit1', 'Edit2', 'ComboBoxEx1', 'Edit3', 'ComboBoxEx2', 'ComboBoxEx3'];
const inputOf = (name) => `#${name}` + (name.startsWith('ComboBoxEx') ? '-text' : '');
const WARNING = 'rgb(192, 0, 0)', KEPT = 'rgb(109, 109, 109)';

// What a person and a screen reader get of a control.
const seen = (page, name) => page.$eval(inputOf(name), (el) => ({
  title: el.title, description: el.getAttribute('aria-description') || '', colour: getComputedStyle(el).color,
}));
const spokenLast = (page) => page.$eval('#live', (el) => [...el.children].map((d) => d.textContent));

test('the start shows no mark', async () => {
  const page = await open(browser, fileUrl);
  for (const name of FIELDS.slice(2).concat('Edit4')) {
    const s = await seen(page, name);
    assert.equal(s.title, '', `${name} has a tooltip`);
    assert.notEqual(s.colour, name === 'Edit4' ? KEPT : WARNING, `${name} is marked`);
  }
  await page.close();
});

for (const { line, cells: [start, control, typed, warnings, result, kept, spoken, why] } of readTable('notes.tsv', 8)) {
  test(`notes.tsv line ${line}: ${why}`, async () => {
    const page = await open(browser, fileUrl);
    const texts = start.split('|');
    for (let i = 0; i < 6; i++) {
      await page.$eval(inputOf(FIELDS[i]), (el, t) => { el.value = t; el.dispatchEvent(new Event('input')); }, texts[i]);
    }
    assert.equal(await boxOpen(page), false, 'the start shows a box');
    await page.click(inputOf(control), { clickCount: 3 });
    await page.keyboard.press('Backspace');
    for (const c of typed) {
      await page.keyboard.type(c);
      if (await boxOpen(page)) await closeBox(page);
    }
    if (await boxOpen(page)) await closeBox(page);
    const want = warnings.split('|').map((w) => (w === '-' ? '' : w));
    for (let i = 0; i < 3; i++) {
      const s = await seen(page, FIELDS[[2, 4, 5][i]]);
      assert.equal(s.title, want[i], `${FIELDS[[2, 4, 5][i]]}: tooltip`);
      assert.equal(s.description, want[i], `${FIELDS[[2, 4, 5][i]]}: description`);
      if (want[i]) assert.equal(s.colour, WARNING, `${FIELDS[[2, 4, 5][i]]}: colour`);
      else assert.notEqual(s.colour, WARNING, `${FIELDS[[2, 4, 5][i]]}: colour`);
    }
    assert.equal(await value(page, 'Edit4'), result);
    const r = await seen(page, 'Edit4');
    const label = await page.$eval('#Edit4', (el) => el.getAttribute('aria-label'));
    assert.equal(label + ' ' + r.description, spoken, 'the result as a screen reader reads the field');
    if (kept === 'yes') {
      assert.equal(r.colour, KEPT, 'the kept result is marked');
      assert.equal(r.title, r.description, 'the kept result says so in its tooltip');
    } else {
      assert.notEqual(r.colour, KEPT, 'a current result is marked');
      assert.equal(r.title, '');
    }
    // The live region says what the last key made new: a selector's
    // warning, the result with its unit.
    const live = await spokenLast(page);
    assert.ok(live.length > 0 && live.every((t) => t === spoken || want.includes(t)), `the live region says ${JSON.stringify(live)}`);
    if (!control.startsWith('ComboBoxEx')) assert.equal(live.at(-1), spoken, 'the live region says the result');
    assert.deepEqual(page.trelvanaErrors, []);
    await page.close();
  });
}

test('the live region says a warning when it appears', async () => {
  const page = await open(browser, fileUrl);
  await page.click(inputOf('ComboBoxEx2'), { clickCount: 3 });
  await page.keyboard.type('in');
  assert.deepEqual(await spokenLast(page), ["unknown length unit 'in' counted as m"]);
  await page.close();
});

test('a link opened with inputs that keep the result shows the mark', async () => {
  const page = await open(browser, fileUrl + '#n=10&d=0&du=cm&l=1&lu=MM&u=nH');
  assert.equal(await value(page, 'Edit4'), '0');
  const r = await seen(page, 'Edit4');
  assert.equal(r.colour, KEPT);
  assert.match(r.description, /result of earlier inputs$/);
  assert.equal((await seen(page, 'ComboBoxEx2')).title, "unknown length unit 'MM' counted as m");
  await page.close();
});
