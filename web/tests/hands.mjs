// The rules of the hands on the page: the rows of tests/data/hands.tsv (the
// window plays the same rows), each with real key, mouse, touch and wheel
// input through the DevTools protocol; and what a link shows.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launch, serve, open, value, focused, boxOpen } from './browser.mjs';
import { parseMarked, readTable, unescaped, writeMarked } from './tables.mjs';

function table() {
  return readTable('hands.tsv', 5).map(({ line, cells: [control, before, action, after, why] }) =>
    ({ line, control, before, action, after, why }));
}

const inputOf = (name) => `#${name}` + (name.startsWith('ComboBoxEx') ? '-text' : '');

// The field's state as the table writes it.
const markedState = async (page, name) => writeMarked(...await page.$eval(inputOf(name),
  (el) => [el.value, el.selectionStart, el.selectionEnd]));

// Just left of the middle of character `at` of the field, in page pixels.
const pointOfCharacter = (page, name, at) => page.$eval(inputOf(name), (el, at) => {
  const cs = getComputedStyle(el);
  const ctx = document.createElement('canvas').getContext('2d');
  ctx.font = cs.font;
  const r = el.getBoundingClientRect();
  const before = ctx.measureText(el.value.slice(0, at)).width;
  const own = ctx.measureText(el.value.charAt(at)).width;
  const inner = r.width - parseFloat(cs.borderLeftWidth) - parseFloat(cs.borderRightWidth) -
    parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
  const whole = ctx.measureText(el.value).width;
  const shift = cs.textAlign === 'right' || cs.textAlign === 'end' ? Math.max(0, inner - whole) :
    cs.textAlign === 'center' ? Math.max(0, (inner - whole) / 2) : 0;
  const x = r.left + parseFloat(cs.borderLeftWidth) + parseFloat(cs.paddingLeft) + shift - el.scrollLeft + before + own * 0.4;
  return { x, y: r.top + r.height / 2 };
}, at);

async function centre(page, selector) {
  const r = await page.$eval(selector, (el) => { const b = el.getBoundingClientRect(); return [b.x + b.width / 2, b.y + b.height / 2]; });
  return { x: r[0], y: r[1] };
}

// Waits for something the page does, saying what it waited for.
async function until(page, what, fn, arg) {
  try {
    await page.waitForFunction(fn, { timeout: 3000 }, arg);
  } catch (e) {
    throw new Error(`waited 3 s for ${what}`);
  }
}

let browser, server;
before(async () => { browser = await launch(); server = await serve(); });
after(async () => { await browser?.close(); await server?.close(); });

// Served, so that the clipboard may be written for the paste rows.
async function fresh(hash = '', touch = false) {
  const context = browser.defaultBrowserContext();
  await context.overridePermissions(server.url.replace(/\/$/, ''), ['clipboard-read', 'clipboard-sanitized-write']);
  return open(browser, server.url + hash, { width: 400, height: 480, hasTouch: touch });
}

// One step of a row's action (the table's header names them), as real input.
async function playStep(page, control, step, why) {
  const sel = inputOf(control);
  if (step.startsWith('paste ')) {
    await page.evaluate((t) => navigator.clipboard.writeText(t), unescaped(step.slice(6)));
    await page.keyboard.down('Control'); await page.keyboard.press('v'); await page.keyboard.up('Control');
    if (await boxOpen(page)) await page.keyboard.press('Enter');
    await until(page, 'the box to close', () => !document.getElementById('box').open);
    await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
  } else if (step.startsWith('dblclick ')) {
    const { x, y } = await pointOfCharacter(page, control, Number(step.slice(9)));
    await page.mouse.move(x, y);
    await page.mouse.down({ clickCount: 1 }); await page.mouse.up({ clickCount: 1 });
    await page.mouse.down({ clickCount: 2 }); await page.mouse.up({ clickCount: 2 });
    const selected = await page.$eval(sel, (el) => el.value.slice(el.selectionStart, el.selectionEnd));
    await page.keyboard.down('Control'); await page.keyboard.press('c'); await page.keyboard.up('Control');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, selected, `${why}: Ctrl+C copies the selection`);
  } else if (step === 'list') {
    await page.keyboard.down('Alt'); await page.keyboard.press('ArrowDown'); await page.keyboard.up('Alt');
    await until(page, 'the list to open', (n) => !document.querySelector(`#${n} ul`).hidden, control);
  } else if (step.startsWith('choose ')) {
    const entry = step.slice(7);
    const li = await page.$$eval(`#${control} li`, (all, e) => all.findIndex((o) => o.textContent === e), entry);
    assert.ok(li >= 0, `${why}: no entry ${entry}`);
    const { x, y } = await centre(page, `#${control} li:nth-child(${li + 1})`);
    await page.mouse.click(x, y);
  } else if (step.startsWith('wheel ')) {
    const { x, y } = await centre(page, sel);
    await page.mouse.move(x, y);
    await page.mouse.wheel({ deltaY: step === 'wheel up' ? -100 : 100 });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  } else if (step === 'Down' || step === 'Up' || step.startsWith('key ')) {
    const parts = (step === 'Down' ? 'ArrowDown' : step === 'Up' ? 'ArrowUp' : step.slice(4)).split('+');
    const key = parts.pop();
    for (const m of parts) await page.keyboard.down(m);
    // A letter by its key code, so that Shift gives its capital as a keyboard does.
    await page.keyboard.press(key.length === 1 && /[a-z]/i.test(key) ? 'Key' + key.toUpperCase() : key);
    for (const m of parts.reverse()) await page.keyboard.up(m);
  } else {
    throw new Error(`no such action: ${step}`);
  }
}

async function play(row) {
  const { control, action } = row;
  const before = parseMarked(row.before), want = row.after;
  const page = await fresh('', action.includes('tap'));
  const why = `hands.tsv line ${row.line}: ${control} "${row.before}", ${action} (${row.why})`;
  try {
    const sel = inputOf(control);
    await page.click(sel);
    if (await value(page, control) !== before.text) {
      if (control.startsWith('ComboBoxEx')) {  // typed, as a user does
        await page.keyboard.down('Control'); await page.keyboard.press('a'); await page.keyboard.up('Control');
        await page.keyboard.type(before.text);
      } else {
        await page.$eval(sel, (el, t) => { el.value = t; }, before.text);
      }
    }
    if (before.marked) await page.$eval(sel, (el, [a, b]) => el.setSelectionRange(a, b), [before.from, before.to]);
    if (!action.startsWith('type ')) {
      for (const step of action.split(' then ')) await playStep(page, control, step, why);
      const focusAt = want.indexOf(', focus: ');
      const state = focusAt < 0 ? want : want.slice(0, focusAt);
      const open = state.indexOf(', open: ');
      const text = open < 0 ? state : state.slice(0, open);
      if (focusAt >= 0) {
        await until(page, 'the focus to move', () => document.activeElement !== document.body);
        assert.equal(await focused(page), want.slice(focusAt + 9), `${why}: the focus`);
      }
      const listOpen = await page.$eval(`#${control} ul`, (ul) => !ul.hidden).catch(() => false);
      assert.equal(listOpen, open >= 0, `${why}: the list ${listOpen ? 'is open' : 'is closed'}`);
      if (listOpen) {
        const shown = await page.$$eval(`#${control} li[aria-selected=true]`, (li) => li.map((o) => o.textContent));
        const entry = state.slice(open + 8);
        assert.deepEqual(shown, entry === '(none)' ? [] : [entry], `${why}: the entry highlighted`);
      }
      const seen = parseMarked(text).marked ? await markedState(page, control) : await value(page, control);
      assert.equal(seen, text, why);
    } else if (action.startsWith('type ')) {
      const [, typed, how] = /^type (.), close (.*)$/.exec(action);
      await page.keyboard.type(typed);
      await until(page, 'the error box', () => document.getElementById('box').open);
      let rest = how;
      if (rest.startsWith('click behind, ')) {
        await page.mouse.click(3, 3);  // the backdrop, left of the box
        rest = rest.slice('click behind, '.length);
      }
      if (rest === 'click OK') await page.click('#box button');
      else if (rest === 'tap OK') { const { x, y } = await centre(page, '#box button'); await page.touchscreen.tap(x, y); }
      else await page.keyboard.press(rest === 'Space' ? ' ' : rest);
      await until(page, `the box to close by ${how}`, () => !document.getElementById('box').open);
      await until(page, 'the focus back in the field', (s) => document.activeElement === document.querySelector(s), sel);
      assert.equal(await focused(page), control, why);
      assert.equal(await markedState(page, control), want, why);
      // Keys reach the field: Backspace takes back what was typed.
      await page.keyboard.press('Backspace');
      assert.equal(await value(page, control), before.text, `${why}: a key after the box`);
      assert.equal(await boxOpen(page), false, why);
    } else {
      throw new Error(`no such action: ${action}`);
    }
    assert.deepEqual(page.trelvanaErrors, [], why);
  } finally {
    await page.close();
  }
}

describe('the table of the hands', () => {
  for (const row of table()) {
    test(`line ${row.line}: ${row.control} "${row.before}", ${row.action}`, () => play(row));
  }
});

// A drop through the DevTools protocol's drag events (the window's drop is
// Qt's, through the same validator as a paste).
test('a dropped text keeps its first line, at the drop point', async () => {
  const page = await fresh();
  const { y } = await centre(page, '#ComboBoxEx1-text');
  const { x } = await pointOfCharacter(page, 'ComboBoxEx1', 0);
  const client = await page.target().createCDPSession();
  const drop = async (text) => {
    const data = { items: [{ mimeType: 'text/plain', data: text }], dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) await client.send('Input.dispatchDragEvent', { type, x: x - 2, y, data });
  };
  await drop('\ncm');
  assert.equal(await value(page, 'ComboBoxEx1'), 'cm', 'nothing left of the text: nothing changes');
  await drop('mm\ncm');
  await until(page, 'the drop', () => document.getElementById('ComboBoxEx1-text').value !== 'cm');
  assert.equal(await value(page, 'ComboBoxEx1'), 'mmcm');
  assert.match(await page.evaluate(() => location.hash), /&du=mmcm&/);
  await page.close();
});

describe('links', () => {
  test('a partial link takes the design\'s texts for the keys it does not name; no fragment, the design', async () => {
    const page = await fresh('#n=10&d=2&du=mm&l=3&lu=mm&u=nH');
    const all = () => Promise.all(['Edit1', 'Edit2', 'ComboBoxEx1', 'Edit3', 'ComboBoxEx2', 'ComboBoxEx3'].map((n) => value(page, n)));
    assert.deepEqual(await all(), ['10', '2', 'mm', '3', 'mm', 'nH']);
    const designed = await page.evaluate(() => Array.from(document.querySelectorAll('#TForm1 input[type=text]'), (e) => [e.id, e.defaultValue]));
    const def = Object.fromEntries(designed);
    await page.evaluate(() => { location.hash = '#n=5'; });
    await until(page, 'the partial link', () => document.getElementById('Edit1').value === '5');
    assert.deepEqual(await all(), ['5', def.Edit2, def['ComboBoxEx1-text'], def.Edit3, def['ComboBoxEx2-text'], def['ComboBoxEx3-text']]);
    await page.close();
    // Back to the entry without a fragment: the design's texts again.
    const plain = await fresh();
    await plain.evaluate(() => { location.hash = '#n=7&d=1&du=mm&l=1'; });
    await until(plain, 'the link', () => document.getElementById('Edit1').value === '7');
    await plain.goBack();
    await until(plain, 'the design\'s texts', () => document.getElementById('Edit1').value === document.getElementById('Edit1').defaultValue);
    const back = await Promise.all(['Edit1', 'Edit2', 'ComboBoxEx1', 'Edit3', 'ComboBoxEx2', 'ComboBoxEx3'].map((n) => value(plain, n)));
    assert.deepEqual(back, [def.Edit1, def.Edit2, def['ComboBoxEx1-text'], def.Edit3, def['ComboBoxEx2-text'], def['ComboBoxEx3-text']]);
    await plain.close();
  });

  test('a line break in a link keeps the first line', async () => {
    const page = await fresh('#n=12%0A34&d=1&l=1');
    assert.equal(await value(page, 'Edit1'), '12');
    assert.equal(await boxOpen(page), false);
    await page.close();
  });
});
