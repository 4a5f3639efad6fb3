// The page in everyone's hands: every list entry at any zoom and on a phone,
// touch, a screen reader's view, forced colours, a large minimum font, a
// very long text in the box and the address, installed and offline.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { readFileSync } from 'node:fs';
import { launch, serve, open, fileUrl, pageFile, value, box, closeBox, chooseWithMouse, PHONE, openList, forceColours } from './browser.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

// A window of 800 x 600 device pixels at the browser's zoom 1, 2 and 3.
const ZOOMS = [1, 2, 3].map((z) => ({ width: Math.floor(800 / z), height: Math.floor(600 / z), deviceScaleFactor: z }));
const SELECTORS = ['ComboBoxEx1', 'ComboBoxEx2', 'ComboBoxEx3'];

const entries = (page, name) => page.$$eval(`#${name} li`, (lis) => lis.map((li) => li.textContent));

// Where an element is covered or cut: its corners and centre (1 px inside)
// that hit something else, or lie outside the viewport.
const hidden = (handle) => handle.evaluate((el) => {
  const r = el.getBoundingClientRect();
  const points = [[r.left + 1, r.top + 1], [r.right - 1, r.top + 1], [r.left + 1, r.bottom - 1], [r.right - 1, r.bottom - 1],
    [(r.left + r.right) / 2, (r.top + r.bottom) / 2]];
  return points.filter(([x, y]) => document.elementFromPoint(x, y) !== el).map((p) => p.map(Math.round).join(','));
});

async function press(page, selector, touch) {
  const handle = await page.$(selector);
  if (touch) await handle.tap(); else await handle.click();
}

describe('unit lists', () => {
  for (const viewport of [...ZOOMS, PHONE]) {
    const where = viewport.isMobile ? 'a 360 x 640 phone, by touch' : `zoom ${viewport.deviceScaleFactor}`;
    test(`every entry of every list shows whole and takes a ${viewport.isMobile ? 'tap' : 'click'} (${where})`, async () => {
      const page = await open(browser, fileUrl + '#n=10&d=1&l=1', viewport);
      const wrong = [];
      for (const name of SELECTORS) {
        const items = await entries(page, name);
        for (let i = 0; i < items.length; i++) {
          await press(page, `#${name} .drop`, viewport.isMobile);
          await page.waitForSelector(`#${name} ul:not([hidden])`);
          const li = (await page.$$(`#${name} li`))[i];
          const cut = await hidden(li);
          if (cut.length) wrong.push(`${name} "${items[i]}": covered or cut at ${cut.join(' ')}`);
          if (viewport.isMobile) await li.tap(); else await li.click();
          const seen = await value(page, name);
          if (seen !== items[i]) wrong.push(`${name} "${items[i]}": ${viewport.isMobile ? 'tapped' : 'clicked'}, the field shows "${seen}"`);
          if (await page.$eval(`#${name} ul`, (ul) => !ul.hidden)) await page.keyboard.press('Escape');
        }
      }
      assert.deepEqual(wrong, [], wrong.join('\n'));
      await page.close();
    });
  }
});

test('an open list whose entries fit is no scroll container: the wheel does not move it (mouse and touch)', async () => {
  const wrong = [];
  for (const viewport of [ZOOMS[0], PHONE]) {
    const page = await open(browser, fileUrl, viewport);
    for (const name of SELECTORS) {
      await press(page, `#${name} .drop`, viewport.isMobile);
      await page.waitForSelector(`#${name} ul:not([hidden])`);
      const ul = await page.$(`#${name} ul`);
      const [overflow, content, room] = await ul.evaluate((e) => [getComputedStyle(e).overflowY, e.scrollHeight, e.clientHeight]);
      if (overflow !== 'visible' || content > room) wrong.push(`${name}${viewport.isMobile ? ' (touch)' : ''}: overflow ${overflow}, ${content} px of entries in ${room} px`);
      const { x, y, width, height } = await ul.boundingBox();
      await page.mouse.move(x + width / 2, y + height / 2);
      await page.mouse.wheel({ deltaY: 100 });
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
      const top = await ul.evaluate((e) => e.scrollTop);
      if (top !== 0) wrong.push(`${name}${viewport.isMobile ? ' (touch)' : ''}: the wheel scrolled it by ${top} px`);
      await page.keyboard.press('Escape');
    }
    await page.close();
  }
  assert.deepEqual(wrong, [], wrong.join('\n'));
});

describe('on a phone (360 x 640, touch)', () => {
  test('the design fills the width; every touch target at least 24 x 24 px on screen', async () => {
    const page = await open(browser, fileUrl + '#n=10&d=1&l=1', PHONE);
    const fill = await page.evaluate(() => document.getElementById('TForm1').getBoundingClientRect().width * visualViewport.scale / 360);
    assert.ok(fill >= 0.9, `the design fills ${(fill * 100).toFixed(1)} % of the width`);
    const small = [];
    const measure = async (selector) => {
      for (const [what, w, h] of await page.$$eval(selector, (els) => els.map((e) => {
        const r = e.getBoundingClientRect();
        return [e.id || `${e.closest('[id]').id} ${e.tagName.toLowerCase()}.${e.className} "${e.textContent}"`,
          r.width * visualViewport.scale, r.height * visualViewport.scale];
      }))) {
        if (w < 24 || h < 24) small.push(`${what}: ${w.toFixed(1)} x ${h.toFixed(1)}`);
      }
    };
    await measure('.edit, .combo > input, .drop');
    for (const name of SELECTORS) {
      await (await page.$(`#${name} .drop`)).tap();
      await page.waitForSelector(`#${name} ul:not([hidden])`);
      await measure(`#${name} li`);
      await page.keyboard.press('Escape');
    }
    await (await page.$('#Edit1')).tap();
    await page.keyboard.type('x');
    await box(page);
    await measure('#box button');
    assert.deepEqual(small, [], small.join('\n'));
    await page.close();
  });

  // Every target's 24 x 24 px square of the screen, around its middle, hits
  // it: the fields (or their hit areas), the selectors' texts (left of the
  // drop button), the drop buttons, the open lists' entries. Some corners
  // tapped for real.
  for (const width of [320, 360, 412]) {
    test(`every target is hit across 24 x 24 px of a ${width} px wide screen`, async () => {
      const page = await open(browser, fileUrl + '#n=10&d=1&l=1', { ...PHONE, width, height: Math.round(width * 16 / 9) });
      const missed = [];
      const check = async (selector, owner) => {
        missed.push(...await page.$$eval(selector, (els, owner) => els.flatMap((el) => {
          const half = 12 / visualViewport.scale;
          const r = el.getBoundingClientRect();
          const drop = el.parentElement.querySelector('.drop');
          const right = el.matches('.combo > input') ? drop.getBoundingClientRect().left : r.right;
          const cx = (r.left + right) / 2, cy = (r.top + r.bottom) / 2, k = half - 0.25;
          // The element at a point: the pixel it falls in (elementFromPoint
          // takes a fractional point to the pixel after it).
          const at = (x, y) => document.elementFromPoint(Math.floor(x), Math.floor(y));
          const mine = (hit) => hit === el || (owner === 'hit' && hit?.dataset.for === el.id) || (owner === 'combo' && hit === el.parentElement);
          const name = el.id || `${el.closest('.combo').id} ${el.tagName === 'LI' ? `"${el.textContent}"` : 'drop'}`;
          return [[-k, -k], [0, -k], [k, -k], [-k, 0], [k, 0], [-k, k], [0, k], [k, k]]
            .filter(([dx, dy]) => !mine(at(cx + dx, cy + dy)))
            .map(([dx, dy]) => `${name}: at (${(dx * visualViewport.scale).toFixed(1)}, ${(dy * visualViewport.scale).toFixed(1)}) screen px from its middle the tap finds ${at(cx + dx, cy + dy)?.id || at(cx + dx, cy + dy)?.tagName}`);
        }), owner));
      };
      await check('.edit', 'hit');
      await check('.combo > input', 'combo');
      await check('.drop', 'self');
      for (const name of SELECTORS) {
        await (await page.$(`#${name} .drop`)).tap();
        await page.waitForSelector(`#${name} ul:not([hidden])`);
        await check(`#${name} li`, 'self');
        await page.keyboard.press('Escape');
      }
      // Presses just past what is drawn (1.5 px, inside the hit areas):
      // above a field or a selector's text, the focus goes into it; beside
      // a drop button, its list opens. With the mouse: Chromium moves a tap
      // to a control near it by itself, other browsers do not.
      const beside = (selector, where) => page.$eval(selector, (el, where) => {
        const r = el.getBoundingClientRect();
        return where === 'above' ? { x: r.left + 5, y: r.top - 1.5 } : { x: r.right + 1.5, y: r.bottom + 1.5 };
      }, where);
      for (const [name, selector] of [['Edit1', '#Edit1'], ['Edit4', '#Edit4'], ['ComboBoxEx2-text', '#ComboBoxEx2-text']]) {
        await page.focus(name === 'Edit1' ? '#Edit2' : '#Edit1');
        const { x, y } = await beside(selector, 'above');
        await page.mouse.click(x, y);
        const now = await page.evaluate(() => document.activeElement.id);
        if (now !== name) missed.push(`a press 1.5 px above ${name}: the focus in ${now || 'nothing'}`);
      }
      const { x, y } = await beside('#ComboBoxEx3 .drop', 'below right');
      await page.mouse.click(x, y);
      if (await page.$eval('#ComboBoxEx3 ul', (ul) => ul.hidden)) missed.push('a press 1.5 px below and right of ComboBoxEx3\'s drop button: no list');
      assert.deepEqual(missed, [], missed.join('\n'));
      await page.close();
    });
  }

  test('a tap on a drop button opens its list, a tap on its text lets the user type; number fields ask for a decimal keypad', async () => {
    const page = await open(browser, fileUrl + '#n=10&d=1&l=1', PHONE);
    await (await page.$('#ComboBoxEx2 .drop')).tap();
    assert.equal(await page.$eval('#ComboBoxEx2-text', (e) => e.getAttribute('aria-expanded')), 'true', 'the list is open');
    await (await page.$('#ComboBoxEx1-text')).tap();
    assert.equal(await page.$eval('#ComboBoxEx2-text', (e) => e.getAttribute('aria-expanded')), 'false', 'the other list closed');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'ComboBoxEx1-text');
    await page.keyboard.press('End');
    await page.keyboard.press('Backspace');
    assert.equal(await value(page, 'ComboBoxEx1'), 'c', 'typed into the selector');
    const modes = await page.$$eval('.edit', (els) => els.map((e) => `${e.id}: ${e.inputMode || '(none)'}`));
    assert.deepEqual(modes.filter((m) => !m.endsWith(': decimal')), [], 'number fields without the decimal keypad');
    await page.close();
  });
});

describe('a screen reader\'s view', () => {
  async function tree(page) {
    const client = await page.target().createCDPSession();
    const { nodes } = await client.send('Accessibility.getFullAXTree');
    await client.detach();
    return nodes;
  }
  const textOf = (nodes, node) => {
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const walk = (n) => (n.role?.value === 'StaticText' ? n.name.value : (n.childIds || []).map((c) => walk(byId.get(c))).join(''));
    return walk(node);
  };

  test('the title is a heading and read first; the language a valid tag; the box icon named in it', async () => {
    const page = await open(browser, fileUrl);
    const nodes = await tree(page);
    const read = nodes.filter((n) => !n.ignored && n.name?.value && !['RootWebArea', 'StaticText', 'InlineTextBox'].includes(n.role?.value));
    assert.equal(read[0]?.role.value, 'heading', `first read: ${read[0]?.role.value} "${read[0]?.name.value}"`);
    assert.match(read[0].name.value, /^Proracun jednoslojnih/);
    assert.equal(read[0].properties.find((p) => p.name === 'level')?.value.value, 1);
    const lang = await page.evaluate(() => document.documentElement.lang);
    // A deprecated subtag canonicalizes to its replacement ("sh" to "sr-Latn").
    assert.deepEqual(await page.evaluate((l) => Intl.getCanonicalLocales(l), lang), [lang], `lang="${lang}" is no canonical tag`);
    await page.type('#Edit1', 'x');
    await box(page);
    const icon = (await tree(page)).find((n) => n.role?.value === 'image');
    assert.equal(icon?.name?.value, 'Greška', 'the box icon\'s name');
    await page.close();
  });

  test('a new result is announced with its unit by a polite live region, once per change', async () => {
    const page = await open(browser, fileUrl);
    for (const [keys, expected] of [['#Edit2', '1'], ['#Edit3', '1'], ['#Edit1', '10']]) {
      await page.type(keys, expected);
    }
    const shown = await value(page, 'Edit4');
    assert.equal(shown, '0.679445970968746');
    const nodes = await tree(page);
    const regions = nodes.filter((n) => n.properties?.some((p) => p.name === 'live' && p.value.value === 'polite'));
    assert.equal(regions.length, 1, 'one polite live region');
    assert.equal(textOf(nodes, regions[0]), `Induktivnost kalema ${shown} uH`);
    await page.close();
  });

  test('a focus ring of at least 2 px on every control and the box\'s button', async () => {
    const page = await open(browser, fileUrl);
    const thin = [];
    for (const selector of ['#Edit1', '#Edit2', '#Edit3', '#Edit4', '#ComboBoxEx1-text', '#ComboBoxEx2-text', '#ComboBoxEx3-text']) {
      await page.focus(selector);
      const [style, width] = await page.$eval(selector, (e) => [getComputedStyle(e).outlineStyle, parseFloat(getComputedStyle(e).outlineWidth)]);
      if (style === 'none' || width < 2) thin.push(`${selector}: ${style} ${width} px`);
    }
    await page.type('#Edit1', 'x');
    await box(page);
    const [style, width, has] = await page.$eval('#box button', (e) => [getComputedStyle(e).outlineStyle, parseFloat(getComputedStyle(e).outlineWidth), e === document.activeElement]);
    assert.ok(has, 'the box\'s button has the focus');
    if (style === 'none' || width < 2) thin.push(`OK: ${style} ${width} px`);
    assert.deepEqual(thin, [], thin.join('\n'));
    await page.close();
  });
});

describe('long texts', () => {
  test('a field longer than a link may be keeps the address under 8,000 characters, and a copy from the box gives the whole text', async () => {
    const page = await open(browser, fileUrl + '#n=10&d=1&l=1');
    const client = await page.target().createCDPSession();
    const long = '1'.repeat(99999) + 'x';
    await page.focus('#Edit1');
    await page.keyboard.press('End');
    await client.send('Input.insertText', { text: long });
    await box(page);
    const address = await page.evaluate(() => location.href);
    assert.ok(address.length <= 8000, `the address holds ${address.length} characters`);
    assert.equal(address.includes('#'), false, 'a link too long for the address keeps no fragment');
    const copied = await page.evaluate(() => {
      let data = null;
      window.addEventListener('copy', (e) => { data = e.clipboardData.getData('text/plain'); }, { once: true });
      getSelection().selectAllChildren(document.getElementById('box-text'));
      document.execCommand('copy');
      return data;
    });
    const expected = `'10${long}' is not a valid floating point value.`;
    assert.equal(copied?.length, expected.length, 'the copy\'s length');
    assert.ok(copied === expected, 'the copy differs from the text');
    await closeBox(page);
    await page.evaluate(() => { const e = document.getElementById('Edit1'); e.select(); });
    await page.keyboard.type('12');
    assert.equal(await page.evaluate(() => location.hash), '#n=12&d=1&du=cm&l=1&lu=cm&u=uH', 'a short text brings the fragment back');
    await page.close();
  });
});

describe('the document', () => {
  test('its character set declared in the first 1,024 bytes; one main landmark holding the form; a description', async () => {
    const head = readFileSync(pageFile).subarray(0, 1024).toString('latin1');
    assert.match(head, /<meta charset="?utf-8"?>/i, 'no <meta charset> in the first 1,024 bytes');
    const page = await open(browser, fileUrl);
    const [mains, outside, description, heading] = await page.evaluate(() => [
      document.querySelectorAll('main, [role=main]').length,
      Array.from(document.querySelectorAll('[data-ui-class], #live'), (e) => e).filter((e) => !e.closest('main')).map((e) => e.id),
      document.querySelector('meta[name=description]')?.content ?? '',
      document.querySelector('h1').textContent]);
    assert.equal(mains, 1, 'main landmarks');
    assert.deepEqual(outside, [], 'controls outside the main landmark');
    assert.ok(description.startsWith(heading) && description.length > heading.length + 20, `the description: "${description}"`);
    await page.close();
  });

  test('a click or a tap on a field\'s name focuses that field', async () => {
    const wrong = [];
    for (const viewport of [ZOOMS[0], PHONE]) {
      const page = await open(browser, fileUrl, viewport);
      for (const [label, field] of [['Label2', 'Edit1'], ['Label3', 'Edit2'], ['Label4', 'Edit3'], ['Label5', 'Edit4']]) {
        await page.focus(field === 'Edit1' ? '#Edit2' : '#Edit1');
        await press(page, `#${label}`, viewport.isMobile);
        const now = await page.evaluate(() => document.activeElement.id);
        if (now !== field) wrong.push(`${viewport.isMobile ? 'a tap' : 'a click'} on ${label}: the focus in ${now || 'nothing'}, not ${field}`);
      }
      await page.close();
    }
    assert.deepEqual(wrong, [], wrong.join('\n'));
  });
});

describe('installed and offline', () => {
  test('served over http: installable, and it opens and computes with no server', async () => {
    const server = await serve();
    let closed = false;
    try {
      const page = await open(browser, server.url);
      const client = await page.target().createCDPSession();
      const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, [], 'installability errors');
      const manifest = await client.send('Page.getAppManifest');
      const icons = JSON.parse(manifest.data).icons.map((i) => i.sizes);
      assert.deepEqual(icons, ['any', '32x32'], 'the icon\'s sizes');
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.reload();  // the worker answers from here on
      await page.waitForFunction(() => document.documentElement.dataset.ready === 'true' && navigator.serviceWorker.controller);
      await server.close();
      closed = true;
      await page.reload();
      await page.waitForFunction(() => document.documentElement.dataset.ready === 'true', { timeout: 10000 });
      await page.type('#Edit1', '10'); await page.type('#Edit2', '1'); await page.type('#Edit3', '1');
      assert.equal(await value(page, 'Edit4'), '0.679445970968746', 'computed with the server gone');
      // The faces' licences go with the page, offline too.
      await page.goto(server.url + 'FONTS-LICENSE.txt');
      const licence = await page.evaluate(() => document.body.innerText);
      assert.match(licence.slice(0, 200), /^Fonts: subsets of /, `offline, FONTS-LICENSE.txt shows ${JSON.stringify(licence.slice(0, 80))}`);
      assert.match(licence, /GNU General Public License/, 'the whole licence');
      await page.close();
    } finally {
      if (!closed) await server.close();
    }
  });

  test('from file:// nothing beside the page is asked for', async () => {
    const page = await open(browser, fileUrl);
    await page.type('#Edit1', '10');
    assert.deepEqual(page.trelvanaRequests.filter((u) => u !== fileUrl && !u.startsWith('data:')), []);
    assert.equal(await page.evaluate(() => document.querySelector('link[rel=manifest]')), null);
    await page.close();
  });
});

// The pixels of a screenshot, read in the browser: [r, g, b, a] at (x, y).
async function pixels(page, png) {
  const data = await page.evaluate(async (b64) => {
    const im = new Image();
    im.src = 'data:image/png;base64,' + b64;
    await im.decode();
    const c = new OffscreenCanvas(im.width, im.height), g = c.getContext('2d');
    g.drawImage(im, 0, 0);
    return { w: im.width, d: Array.from(g.getImageData(0, 0, im.width, im.height).data) };
  }, png.toString('base64'));
  return (x, y) => data.d.slice(4 * (y * data.w + x), 4 * (y * data.w + x) + 4);
}

// Relative luminance and contrast ratio (WCAG) of [r, g, b].
const luminance = (c) => {
  const [r, g, b] = c.slice(0, 3).map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};
const contrast = (a, b) => { const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };

// An entry's text against its background, from two screenshots: as shown,
// and with the text moved out of it. The text's pixels are where they differ;
// glyphs leave gaps in their bounding box (a block does not), and their
// strongest pixel stands out from the background beneath it.
async function readable(page, li) {
  const { width, height } = await li.boundingBox();
  const scale = await page.evaluate(() => devicePixelRatio);
  const shown = await pixels(page, await li.screenshot());
  await li.evaluate((e) => { e.style.textIndent = '-9999px'; });
  const bare = await pixels(page, await li.screenshot());
  await li.evaluate((e) => { e.style.textIndent = ''; });
  let ink = 0, best = 1, box = [Infinity, Infinity, -1, -1];
  for (let y = 0; y < Math.floor(height * scale); y++) {
    for (let x = 0; x < Math.floor(width * scale); x++) {
      const a = shown(x, y), b = bare(x, y);
      if (!a.slice(0, 3).some((v, k) => Math.abs(v - b[k]) > 32)) continue;
      ink++;
      best = Math.max(best, contrast(a, b));
      box = [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)];
    }
  }
  const area = (box[2] - box[0] + 1) * (box[3] - box[1] + 1);
  if (ink < 10) return `no text (${ink} pixels differ from the background)`;
  if (ink / area > 0.8) return `a block, not text: ${ink} of the ${area} pixels around the text differ from the background`;
  if (best < 4.5) return `the text's contrast with the background is ${best.toFixed(2)}:1`;
  return '';
}

describe('seen by everyone', () => {
  test('under forced colours, light and dark, the open list\'s current entry and the entry under the pointer show their text', async () => {
    const page = await open(browser, fileUrl, { width: 400, height: 480, deviceScaleFactor: 2 });
    const wrong = [];
    for (const scheme of ['light', 'dark']) {
      await forceColours(page, scheme);
      for (const name of SELECTORS) {
        await openList(page, name);
        const current = await page.$(`#${name} li[aria-selected=true]`);
        const seen = current && await readable(page, current);
        if (seen !== '') wrong.push(`${scheme}, ${name}, the current entry: ${seen ?? 'none'}`);
        const other = await page.$(`#${name} li:not([aria-selected=true])`);
        await other.hover();
        const hovered = await other.evaluate((e) => e.getAttribute('aria-selected') === 'true');
        const under = hovered ? await readable(page, other) : 'not highlighted';
        if (under !== '') wrong.push(`${scheme}, ${name}, the entry under the pointer: ${under}`);
        await page.keyboard.press('Escape');
      }
    }
    assert.deepEqual(wrong, [], wrong.join('\n'));
    await page.close();
  });

  test('with a minimum font size of 16 no text is cut: the design grows', async () => {
    const big = await launch([], { webkit: { webprefs: { minimum_font_size: 16 } } });
    try {
      const page = await open(big, fileUrl + '#n=10&d=1&l=1&u=H');
      await chooseWithMouse(page, 'ComboBoxEx3', 'H');
      const cut = await page.evaluate(() => {
        const out = [];
        const canvas = new OffscreenCanvas(1, 1).getContext('2d');
        for (const el of document.querySelectorAll('#TForm1 .label, #TForm1 .title, #TForm1 input')) {
          const cs = getComputedStyle(el);
          if (parseFloat(cs.fontSize) < 16) out.push(`${el.id}: drawn at ${cs.fontSize}`);
          if (el.tagName === 'INPUT') {
            canvas.font = `${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`;
            const room = el.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
            const need = canvas.measureText(el.value).width;
            if (need > room + 0.5) out.push(`${el.id} "${el.value}": ${need.toFixed(1)} px of text in ${room.toFixed(1)} px`);
          } else if (cs.overflow !== 'visible' && (el.scrollWidth > el.clientWidth || el.scrollHeight > el.clientHeight)) {
            out.push(`${el.id}: ${el.scrollWidth} x ${el.scrollHeight} of text in ${el.clientWidth} x ${el.clientHeight}`);
          }
        }
        for (const t of document.querySelectorAll('#TForm1 .title')) {
          const r = t.getBoundingClientRect(), g = t.parentElement.getBoundingClientRect();
          if (r.right > g.right) out.push(`${t.textContent}: past its frame`);
        }
        return out;
      });
      assert.deepEqual(cut, [], cut.join('\n'));
      assert.equal(await value(page, 'Edit4'), '6.79445970968746E-7');
      await page.close();
    } finally {
      await big.close();
    }
  });

  test('under forced colours every drop arrow stays an arrow', async () => {
    const page = await open(browser, fileUrl);
    const client = await page.target().createCDPSession();
    await client.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
    assert.ok(await page.evaluate(() => matchMedia('(forced-colors: active)').matches));
    const wrong = [];
    for (const name of SELECTORS) {
      const drop = await page.$(`#${name} .drop`);
      const px = await pixels(page, await drop.screenshot());
      const { width, height } = await drop.boundingBox();
      const bg = px(width - 2, height - 2);
      // Ink per row: an arrow narrows downwards; a square (the borders
      // forced into one colour) does not; none: invisible.
      const rows = [];
      for (let y = 0; y < height; y++) {
        let ink = 0;
        for (let x = 2; x < width - 1; x++) if (px(x, y).slice(0, 3).some((v, k) => Math.abs(v - bg[k]) > 96)) ink++;
        if (ink) rows.push(ink);
      }
      if (rows.length < 3 || !(rows[0] > rows[rows.length - 1])) wrong.push(`${name}: ink per row ${JSON.stringify(rows)}`);
    }
    assert.deepEqual(wrong, [], wrong.join('\n'));
    await page.close();
  });
});
