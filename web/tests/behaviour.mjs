// The page as a person uses it, in Chromium: typing, the unit selectors by
// mouse and keyboard, the boxes, the tab order, the address.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { batchResult } from './cases.mjs';
import { readTable } from './tables.mjs';
import { launch, serve, open, fileUrl, value, focused, selection, box, boxOpen, closeBox, chooseWithMouse, designTable } from './browser.mjs';

let browser, server;
before(async () => { browser = await launch(); server = await serve(); });
after(async () => { await browser?.close(); await server?.close(); });

async function fresh(hash = '', where = 'file') {
  return open(browser, (where === 'file' ? fileUrl : server.url) + hash);
}

async function typeInto(page, name, text) {
  await page.click(`#${name}` + (name.startsWith('ComboBoxEx') ? ' input' : ''), { clickCount: 3 });
  await page.keyboard.press('Backspace');
  if (text) await page.keyboard.type(text);
}

// Rows with the full stop as decimal mark, and what the result field shows:
// the table every front-end and the core compute (tests/data/recalc.tsv).
const ROWS = readTable('recalc.tsv', 7).map(({ cells }) => cells.slice(0, 7));
// The control of each input, as the design binds them.
const INPUT = Object.fromEntries(designTable().inputs.map(({ key, control }) => [key, control]));

describe('typing', () => {
  for (const where of ['file', 'server']) {
    test(`the rows, typed key by key (${where === 'file' ? 'file://' : 'static server'})`, async () => {
      const page = await fresh('', where);
      const wrong = [];
      for (const [n, d, du, l, lu, u, expected] of ROWS) {
        await typeInto(page, INPUT.du, du);
        await typeInto(page, INPUT.lu, lu);
        await typeInto(page, INPUT.u, u);
        // A lone "-" is no number (a box): the sign goes in front last.
        await typeInto(page, INPUT.n, n.replace(/^-/, ''));
        if (n.startsWith('-')) { await page.keyboard.press('Home'); await page.keyboard.type('-'); }
        await typeInto(page, INPUT.d, d);
        await typeInto(page, INPUT.l, l);
        assert.equal(await boxOpen(page), false, `a box opened for ${[n, d, du, l, lu, u]}`);
        const seen = await value(page, designTable().result);
        if (seen !== expected) wrong.push(`${[n, d, du, l, lu, u].join(' | ')}: expected ${expected}, seen ${seen}`);
      }
      assert.deepEqual(wrong, [], wrong.join('\n'));
      assert.deepEqual(page.trelvanaErrors, []);
      await page.close();
    });
  }

  test('start-up: the focus in the turns field, "0" until all three numbers are there', async () => {
    const page = await fresh();
    assert.equal(await focused(page), 'Edit1');
    await page.keyboard.type('10');
    assert.equal(await value(page, 'Edit1'), '10', 'typing at once goes into the turns field');
    await typeInto(page, 'Edit2', '1');
    assert.equal(await value(page, 'Edit4'), '0');
    await typeInto(page, 'Edit3', '1');
    assert.equal(await value(page, 'Edit4'), '0.679445970968746');
    await typeInto(page, 'Edit1', '');
    assert.equal(await value(page, 'Edit4'), '0.679445970968746', 'a cleared field leaves the result shown');
    await page.close();
  });

  test('typing into the result field changes nothing else', async () => {
    const page = await fresh('#n=10&d=1&l=1');
    await typeInto(page, 'Edit4', 'x');
    assert.equal(await value(page, 'Edit4'), 'x');
    assert.equal(await boxOpen(page), false);
    await page.close();
  });
});

describe('unit selectors', () => {
  test('an entry chosen with the mouse from each list', async () => {
    const page = await fresh('#n=10&d=1&l=1');
    await chooseWithMouse(page, 'ComboBoxEx1', 'mm');
    assert.equal(await value(page, 'ComboBoxEx1'), 'mm');
    assert.equal(await value(page, 'Edit4'), batchResult(['10', '1', 'mm', '1', 'cm', 'uH']), 'D = 1 mm, l = 1 cm');
    await chooseWithMouse(page, 'ComboBoxEx2', 'mm');
    assert.equal(await value(page, 'Edit4'), batchResult(['10', '1', 'mm', '1', 'mm', 'uH']), 'D = l = 1 mm');
    await chooseWithMouse(page, 'ComboBoxEx3', 'nH');
    assert.equal(await value(page, 'ComboBoxEx3'), 'nH');
    assert.equal(await value(page, 'Edit4'), batchResult(['10', '1', 'mm', '1', 'mm', 'nH']));
    assert.equal(await page.evaluate(() => location.hash), '#n=10&d=1&du=mm&l=1&lu=mm&u=nH');
    // The entry already shown is a choice all the same, as in the window: with
    // a field that is no number it shows the box once more.
    await page.$eval('#Edit1', (el) => { el.value = 'x'; });
    await chooseWithMouse(page, 'ComboBoxEx3', 'nH');
    await page.waitForFunction(() => document.getElementById('box').open, { timeout: 3000 })
      .catch(() => { throw new Error('no box for a choice of the entry shown'); });
    await page.close();
  });

  test('an entry chosen with the keyboard from each list', async () => {
    const page = await fresh('#n=10&d=1&l=1');
    // Alt+Down opens the list, the arrows move, Enter chooses.
    await page.focus('#ComboBoxEx1-text');
    await page.keyboard.down('Alt'); await page.keyboard.press('ArrowDown'); await page.keyboard.up('Alt');
    assert.equal(await page.$eval('#ComboBoxEx1-text', (e) => e.getAttribute('aria-expanded')), 'true');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    assert.equal(await value(page, 'ComboBoxEx1'), 'mm');
    assert.equal(await value(page, 'Edit4'), batchResult(['10', '1', 'mm', '1', 'cm', 'uH']));
    // F4 opens, Escape closes without a choice.
    await page.focus('#ComboBoxEx2-text');
    await page.keyboard.press('F4');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Escape');
    assert.equal(await value(page, 'ComboBoxEx2'), 'cm', 'Escape chose nothing');
    // With the list closed the arrows step from the entry shown.
    await page.focus('#ComboBoxEx3-text');
    await page.keyboard.press('ArrowUp');
    assert.equal(await value(page, 'ComboBoxEx3'), 'nH');
    await page.keyboard.press('ArrowDown');
    assert.equal(await value(page, 'ComboBoxEx3'), 'uH');
    assert.equal(await value(page, 'Edit4'), batchResult(['10', '1', 'mm', '1', 'cm', 'uH']));
    await page.close();
  });

  test('each keystroke in a selector recalculates with the text as it stands', async () => {
    const page = await fresh('#n=10&d=1&l=1');
    await page.click('#ComboBoxEx2 input');
    await page.keyboard.press('Home');
    await page.keyboard.press('Delete');  // "cm" -> "m": the length in metres
    assert.equal(await value(page, 'ComboBoxEx2'), 'm');
    assert.equal(await value(page, 'Edit4'), batchResult(['10', '1', 'cm', '1', 'm', 'uH']));
    await page.close();
  });
});

describe('boxes', () => {
  test('the error box: caption, text with the full stop, keys, focus and result kept', async () => {
    const page = await fresh('#n=10&d=1&l=1');
    const before = await value(page, 'Edit4');
    await typeInto(page, 'Edit1', '');
    await page.keyboard.type('a');
    assert.deepEqual(await box(page), { caption: 'Trelvana', text: "'a' is not a valid floating point value." });
    if (process.env.TRELVANA_ARTIFACTS) {
      mkdirSync(process.env.TRELVANA_ARTIFACTS, { recursive: true });
      await page.screenshot({ path: join(process.env.TRELVANA_ARTIFACTS, 'page-error-box.png') });
    }
    await closeBox(page, 'Escape');
    assert.equal(await focused(page), 'Edit1', 'the focus is back in the field');
    assert.deepEqual(await selection(page), [1, 1], 'the caret after the a, nothing selected');
    assert.equal(await value(page, 'Edit4'), before, 'the result field keeps its text');
    await page.keyboard.type('b');
    assert.equal((await box(page)).text, "'ab' is not a valid floating point value.");
    await closeBox(page, 'Space');
    await page.keyboard.type('c');
    assert.equal((await box(page)).text, "'abc' is not a valid floating point value.");
    await closeBox(page, 'Enter');
    assert.equal(await value(page, 'Edit1'), 'abc');
    assert.deepEqual(await selection(page), [3, 3]);
    // A number beyond the double range: the overflow's message gets its full stop too.
    await typeInto(page, 'Edit1', '');
    await page.keyboard.type('1E40');
    assert.equal(await boxOpen(page), false);
    const shown = await value(page, 'Edit4');
    await page.keyboard.type('0');
    assert.deepEqual(await box(page), { caption: 'Trelvana', text: 'Floating point overflow.' });
    await closeBox(page);
    assert.equal(await value(page, 'Edit4'), shown);
    await page.close();
  });

  test('the math library\'s box first, the result written after it is dismissed', async () => {
    const page = await fresh('#n=10&d=5&l=2');
    const before = await value(page, 'Edit4');
    await typeInto(page, 'Edit3', '');
    await page.keyboard.type('-');
    assert.equal((await box(page)).text, "'-' is not a valid floating point value.");
    await closeBox(page);
    await page.keyboard.type('1');
    assert.deepEqual(await box(page), { caption: 'Trelvana', text: 'log: DOMAIN error' });
    assert.equal(await value(page, 'Edit4'), before, 'nothing written while the box is open');
    await closeBox(page, 'Enter');
    assert.equal(await value(page, 'Edit4'), 'NAN');
    assert.equal(await focused(page), 'Edit3');
    await page.close();
  });
});

describe('keyboard', () => {
  test('the design\'s tab order, every field entered by Tab selected, and Tab leaves the page at either end', async () => {
    const stops = designTable().tabOrder;
    const page = await fresh('#n=10&d=1&l=1');
    const seen = [await focused(page)];
    const selected = [];
    for (let i = 1; i < stops.length; i++) {
      await page.keyboard.press('Tab');
      seen.push(await focused(page));
      const [s, e] = await selection(page);
      const text = await page.evaluate(() => document.activeElement.value);
      if (!(s === 0 && e === text.length)) selected.push(`${seen[i]}: selection ${s}-${e} of "${text}"`);
    }
    assert.deepEqual(seen, stops);
    assert.deepEqual(selected, [], 'not the whole text selected');
    // No trap: the page never holds Tab back. Past the last control the
    // focus goes to the browser; before the first, a headless browser
    // (no toolbar to go to) wraps round to the page's end.
    await page.evaluate(() => {
      window.tabsHeld = 0;
      window.addEventListener('keydown', (e) => { if (e.key === 'Tab' && e.defaultPrevented) window.tabsHeld++; });
    });
    await page.keyboard.press('Tab');
    assert.match(await focused(page), /outside/, 'Tab past the last control leaves the controls');
    await page.focus('#Edit1');
    await page.keyboard.down('Shift'); await page.keyboard.press('Tab'); await page.keyboard.up('Shift');
    assert.notEqual(await focused(page), 'Edit1', 'Shift+Tab leaves the first control');
    assert.equal(await page.evaluate(() => window.tabsHeld), 0, 'the page held Tab back');
    await page.close();
  });
});

describe('the address', () => {
  test('a link shows the same coil and digits; typing updates it in place', async () => {
    const page = await fresh('#n=100&d=1&du=cm&l=10&lu=cm&u=uH', 'server');
    assert.equal(await value(page, 'Edit4'), '9.46304234245356');
    const length = await page.evaluate(() => history.length);
    await typeInto(page, 'Edit1', '');
    await page.keyboard.type('20');
    await chooseWithMouse(page, 'ComboBoxEx3', 'nH');
    assert.equal(await page.evaluate(() => location.hash), '#n=20&d=1&du=cm&l=10&lu=cm&u=nH');
    assert.equal(await page.evaluate(() => history.length), length, 'no history entry per keystroke');
    const link = await page.evaluate(() => location.href);
    const other = await open(browser, link);
    assert.equal(await value(other, 'Edit4'), await value(page, 'Edit4'));
    await other.close();
    await page.close();
  });

  test('a value that is no number: one box, as if typed; unknown keys ignored', async () => {
    const page = await open(browser, fileUrl + '#n=abc&d=1&l=1&colour=red&du');
    assert.deepEqual(await box(page), { caption: 'Trelvana', text: "'abc' is not a valid floating point value." });
    await closeBox(page);
    assert.equal(await boxOpen(page), false, 'only one box');
    assert.equal(await value(page, 'Edit1'), 'abc');
    assert.equal(await value(page, 'ComboBoxEx1'), '', 'du without a value is an empty text');
    assert.equal(await value(page, 'Edit4'), '0');
    await page.close();
  });

  test('an address changed while a box is open waits behind the box', async () => {
    const page = await open(browser, fileUrl + '#n=abc&d=1&l=1');
    await box(page);
    await page.evaluate(() => { location.hash = '#n=10&d=1&l=1'; });
    await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
    assert.equal(await value(page, 'Edit4'), '0', 'nothing written while the box is open');
    await closeBox(page);
    assert.equal(await boxOpen(page), false);
    assert.equal(await value(page, 'Edit4'), batchResult(['10', '1', 'cm', '1', 'cm', 'uH']));
    assert.equal(await focused(page), 'Edit1', 'the focus back where it was before the box');
    await page.close();
  });

  test('texts with blanks, commas and signs come back as they were', async () => {
    const page = await fresh();
    await typeInto(page, 'Edit2', '1.5E+0 ');
    await typeInto(page, 'ComboBoxEx3', 'm H&x=1');
    const link = await page.evaluate(() => location.href);
    const other = await open(browser, link);
    assert.equal(await value(other, 'Edit2'), '1.5E+0 ');
    assert.equal(await value(other, 'ComboBoxEx3'), 'm H&x=1');
    await other.close();
    await page.close();
  });
});
