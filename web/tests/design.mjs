// The page against the window's design (app/ui/Unit1.ui, as app/ui/design.py
// reads it): every control's place and size, texts, faces and colours; the names a
// screen reader reads; the page's size and its requests. Screenshots of the
// page beside the desktop window go to TRELVANA_ARTIFACTS.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';
import { after, before, test } from 'node:test';
import { launch, serve, open, fileUrl, pageFile, designTable } from './browser.mjs';

const artifacts = process.env.TRELVANA_ARTIFACTS;
let browser, page;
before(async () => { browser = await launch(); page = await open(browser, fileUrl); });
after(async () => { await browser?.close(); });

// The design as its one reader gives it (app/ui/design.py), and each
// control's box, text and computed style on the page.
async function readBoth() {
  return page.evaluate((d) => {
    const origin = document.getElementById(d.form.name).getBoundingClientRect();
    const out = { form: { design: [0, 0, ...d.form.size], page: [0, 0, origin.width, origin.height] }, controls: [] };
    for (const c of d.controls) {
      const el = document.getElementById(c.name);
      const r = el ? el.getBoundingClientRect() : null;
      const textEl = !el ? null : el.matches('.group') ? el.querySelector('.title') : el.matches('.combo') ? el.querySelector('input') : el;
      const cs = textEl ? getComputedStyle(textEl) : null;
      out.controls.push({
        name: c.name, cls: c.class,
        design: { box: c.place, text: c.text, name: c.accessibleName, items: c.items, font: c.font, color: c.color },
        page: el && { box: [r.left - origin.left, r.top - origin.top, r.width, r.height],
          text: textEl.tagName === 'INPUT' ? textEl.value : textEl.textContent,
          items: [...el.querySelectorAll(':scope > ul > li')].map((li) => li.textContent),
          font: { family: cs.fontFamily, size: cs.fontSize, weight: cs.fontWeight }, color: cs.color },
      });
    }
    return out;
  }, designTable());
}

test('every control of the design: place, size, text and list entries', async () => {
  const both = await readBoth();
  assert.deepEqual(both.form.page, both.form.design.map((v, i) => (i < 2 ? 0 : v)), 'the client area');
  const wrong = [];
  for (const c of both.controls) {
    if (!c.page) { wrong.push(`${c.name}: not on the page`); continue; }
    if (c.page.box.join() !== c.design.box.join()) wrong.push(`${c.name}: box ${c.page.box} on the page, ${c.design.box} designed`);
    if (c.page.text !== c.design.text) wrong.push(`${c.name}: text ${JSON.stringify(c.page.text)}, designed ${JSON.stringify(c.design.text)}`);
    if (c.page.items.join('|') !== c.design.items.join('|')) wrong.push(`${c.name}: entries ${c.page.items}, designed ${c.design.items}`);
  }
  assert.deepEqual(wrong, [], wrong.join('\n'));
  const onPage = await page.$$eval('#TForm1 [data-ui-class]', (els) => els.map((e) => e.id));
  assert.deepEqual(onPage.sort(), both.controls.map((c) => c.name).sort(), 'the page has the design\'s controls and no others');
});

test('faces, sizes, weights and colours as the style sheet gives them, drawn in the embedded faces', async () => {
  const both = await readBoth();
  const wrong = [];
  const client = await page.target().createCDPSession();
  await client.send('DOM.enable'); await client.send('CSS.enable');
  const { root } = await client.send('DOM.getDocument', { depth: -1 });
  for (const c of both.controls) {
    const designed = c.design.font;
    const font = designed && { weight: designed.bold ? '700' : '400', size: designed.px + 'px', family: designed.family };
    const color = c.design.color === undefined ? null
      : 'rgb(' + [16, 8, 0].map((shift) => (c.design.color >> shift) & 0xff).join(', ') + ')';
    if (!font) { wrong.push(`${c.name}: no font in the style sheet`); continue; }
    const f = c.page.font;
    if (f.size !== font.size || f.weight !== font.weight || !f.family.startsWith(`"${font.family}"`)) {
      wrong.push(`${c.name}: ${f.weight} ${f.size} ${f.family} on the page, ${font.weight} ${font.size} "${font.family}" designed`);
    }
    if (color && c.page.color !== color) wrong.push(`${c.name}: colour ${c.page.color}, designed ${color}`);
    // What the renderer actually drew the text with.
    if (!c.page.text) continue;
    const selector = c.cls === 'QGroupBox' ? `#${c.name} > .title` : c.cls === 'TComboBoxEx' ? `#${c.name} input` : `#${c.name}`;
    const { nodeId } = await client.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    const { fonts } = await client.send('CSS.getPlatformFontsForNode', { nodeId });
    const used = fonts.map((x) => `${x.familyName}${x.isCustomFont ? ' (embedded)' : ''}`);
    if (used.join() !== `${font.family} (embedded)`) wrong.push(`${c.name}: drawn in ${used.join(', ')}, designed "${font.family}"`);
  }
  assert.deepEqual(wrong, [], wrong.join('\n'));
});

test('every input named for screen readers as the design names it (accessibility tree)', async () => {
  const both = await readBoth();
  const client = await page.target().createCDPSession();
  const { nodes } = await client.send('Accessibility.getFullAXTree');
  const named = new Map();
  for (const n of nodes) {
    const role = n.role && n.role.value;
    if (role === 'textbox' || role === 'combobox' || role === 'group') {
      (named.get(role) || named.set(role, []).get(role)).push(n.name && n.name.value);
    }
  }
  const expected = { textbox: [], combobox: [], group: [] };
  for (const c of both.controls) {
    if (c.cls === 'QLineEdit') expected.textbox.push(c.design.name);
    if (c.cls === 'TComboBoxEx') expected.combobox.push(c.design.name);
    if (c.cls === 'QGroupBox') expected.group.push(c.design.text);
  }
  for (const role of Object.keys(expected)) {
    assert.deepEqual([...(named.get(role) || [])].sort(), expected[role].sort(), `${role}s and their names`);
  }
  assert.ok(expected.textbox.every(Boolean) && expected.combobox.every(Boolean), 'every input has a name in the design');
});

test('at most 150 KB gzipped, and no request beyond the page and, served, its app files', async () => {
  const gz = gzipSync(readFileSync(pageFile), { level: 9 }).length;
  console.log(`# index.html: ${readFileSync(pageFile).length} bytes, ${gz} gzipped`);
  assert.ok(gz <= 150 * 1024, `${gz} bytes gzipped`);
  // The precompressed copies a static server may send are the page itself.
  const page = readFileSync(pageFile);
  assert.ok(gunzipSync(readFileSync(pageFile + '.gz')).equals(page), 'index.html.gz is not index.html');
  if (existsSync(pageFile + '.br')) {
    assert.ok(brotliDecompressSync(readFileSync(pageFile + '.br')).equals(page), 'index.html.br is not index.html');
  }
  const server = await serve();
  try {
    const served = await open(browser, server.url);
    await served.click('#Edit1'); await served.keyboard.type('10');
    await served.close();
    // Served, the page asks for its manifest and worker, and the worker keeps the site's files.
    const app = ['/', '/manifest.webmanifest', '/sw.js', '/icon.svg', '/icon-32.png', '/FONTS-LICENSE.txt'];
    assert.deepEqual(server.requests.filter((r) => !app.includes(r)), [], 'requests the server saw');
    assert.equal(server.requests[0], '/');
    const fromDisk = await open(browser, fileUrl);
    const other = fromDisk.trelvanaRequests.filter((u) => u !== fileUrl && !u.startsWith('data:'));
    await fromDisk.close();
    assert.deepEqual(other, [], 'requests of the page opened from disk');
  } finally {
    await server.close();
  }
});

// The core's module travels in the page as a character per byte: written by
// gen_page.py, read by the HTML parser, taken back by bytes.js. Every byte
// value, each beside every other (so a CR before a LF and a '<' before a '/'
// or '!' occur), then the module itself.
test('bytes of every value come out of the page\'s HTML as they went in', async () => {
  const every = [];
  for (let a = 0; a < 256; a++) for (let b = 0; b < 256; b++) every.push(a, b);
  const module = readFileSync(join(process.env.TRELVANA_MODULES, 'trelvana_wasm.wasm'));
  for (const [what, bytes] of [['every pair of byte values', Buffer.from(every)], ['the core\'s module', module]]) {
    const dir = mkdtempSync(join(tmpdir(), 'trelvana-bytes-'));
    try {
      writeFileSync(join(dir, 'bytes'), bytes);
      const write = spawnSync(process.env.TRELVANA_PYTHON3 || 'python3', ['-c', `import sys
sys.path.insert(0, sys.argv[1])
from gen_page import character_bytes
text, order = character_bytes(open(sys.argv[2], 'rb').read())
open(sys.argv[3], 'w', encoding='utf-8').write(f'<!DOCTYPE html><meta charset="utf-8"><script type="application/octet-stream" id="b" data-order="{order}">{text}</script><p>after')`,
      dirname(process.env.TRELVANA_BUNDLER), join(dir, 'bytes'), join(dir, 'index.html')], { encoding: 'utf8' });
      assert.equal(write.status, 0, `gen_page.py's character_bytes: ${write.stderr}`);
      const utf8 = readFileSync(join(dir, 'index.html')).length - 200;
      const parsed = await browser.newPage();
      await parsed.goto(pathToFileURL(join(dir, 'index.html')).href);
      const block = await parsed.evaluate(() => {
        const b = document.getElementById('b');
        return { text: b.textContent, order: b.dataset.order, after: document.querySelector('p')?.textContent };
      });
      await parsed.close();
      assert.equal(block.after, 'after', `${what}: the block did not end where it was written`);
      const { characterBytes } = await import(pathToFileURL(join(process.env.TRELVANA_MODULES, 'bytes.js')).href);
      const back = Buffer.from(characterBytes(block.text, block.order));
      const first = back.findIndex((x, i) => x !== bytes[i]);
      assert.ok(back.equals(bytes), `${what}: ${back.length} bytes came back of ${bytes.length}, the first differing at ${first} (${bytes[first]} written)`);
      if (what === 'the core\'s module') {
        assert.ok(utf8 < bytes.length * 1.2, `${what}: ${utf8} bytes of UTF-8 for ${bytes.length}: no denser than base64`);
      }
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }
});

// Regions of the client area, the page's pixels against the desktop's:
// [name, x, y, width, height] -> mean difference per channel.
async function againstDesktop(regions) {
  const { left, top } = designTable().form;
  const shot = (await (await page.$('#TForm1')).screenshot()).toString('base64');
  const desktop = readFileSync(process.env.TRELVANA_DESKTOP_SHOT).toString('base64');
  return page.evaluate(async (desktopPng, pagePng, left, top, regions) => {
    const load = async (data) => { const im = new Image(); im.src = 'data:image/png;base64,' + data; await im.decode(); return im; };
    const [d, p] = await Promise.all([load(desktopPng), load(pagePng)]);
    const read = (im, x, y, w, h) => {
      const c = new OffscreenCanvas(w, h), g = c.getContext('2d');
      g.drawImage(im, -x, -y);
      return g.getImageData(0, 0, w, h).data;
    };
    return regions.map(([name, x, y, w, h]) => {
      const a = read(d, left + x, top + y, w, h), b = read(p, x, y, w, h);
      let sum = 0;
      for (let i = 0; i < a.length; i += 4) for (let k = 0; k < 3; k++) sum += Math.abs(a[i + k] - b[i + k]);
      return [name, sum / (3 * w * h)];
    });
  }, desktop, shot, left, top, regions);
}

test('group frames and drop buttons drawn as the desktop draws them', async () => {
  const boxes = await page.evaluate(() => {
    const origin = document.getElementById('TForm1').getBoundingClientRect();
    const at = (el) => { const r = el.getBoundingClientRect(); return [r.left - origin.left, r.top - origin.top, r.width, r.height].map(Math.round); };
    // A frame spans its group's box below the title's middle.
    const frame = (f) => { const [x, y, w, h] = at(f.parentElement), top = at(f)[1]; return [x, top, w, y + h - top]; };
    return { frames: [...document.querySelectorAll('.group > .frame')].map((f) => [f.parentElement.id, ...frame(f)]),
      drops: [...document.querySelectorAll('.combo')].map((c) => [c.id, ...at(c)]) };
  });
  const regions = [];
  for (const [name, x, y, w, h] of boxes.frames) {
    // The frame's lines: its top edge past the title, and its left, right and bottom edges.
    regions.push([`${name} left edge`, x, y + 4, 3, h - 8], [`${name} right edge`, x + w - 3, y + 4, 3, h - 8],
      [`${name} bottom edge`, x + 4, y + h - 3, w - 8, 3], [`${name} top edge`, x + w - 40, y, 36, 3]);
  }
  for (const [name, x, y, w, h] of boxes.drops) regions.push([`${name} drop button`, x + w - 21, y, 21, h]);
  const off = (await againstDesktop(regions)).filter(([, mean]) => mean > 6).map(([name, mean]) => `${name}: ${mean.toFixed(1)}`);
  assert.deepEqual(off, [], `regions whose mean difference per channel from the desktop exceeds 6:\n${off.join('\n')}`);
});

test('screenshots: the page beside the desktop window', async (t) => {
  if (!artifacts) return t.skip('TRELVANA_ARTIFACTS not set');
  mkdirSync(artifacts, { recursive: true });
  const shot = await (await page.$('#TForm1')).screenshot();
  writeFileSync(join(artifacts, 'page.png'), shot);
  // The desktop window from the X server tests' reference: its client area
  // at the designed position.
  const { left, top } = designTable().form;
  const desktop = readFileSync(process.env.TRELVANA_DESKTOP_SHOT).toString('base64');
  const side = await browser.newPage();
  await side.setViewport({ width: 600, height: 440 });
  await side.setContent(`<body style="margin:0;background:#777;display:flex;gap:10px;padding:10px">
    <div style="width:283px;height:409px;background:url(data:image/png;base64,${desktop}) -${left}px -${top}px"></div>
    <img src="data:image/png;base64,${shot.toString('base64')}"></body>`);
  writeFileSync(join(artifacts, 'desktop-and-page.png'), await side.screenshot());
  // How far the two are apart, pixel by pixel over the client area: the
  // share of pixels off by more than 24 in a channel, and the mean difference.
  const [differing, mean, pixels] = await side.evaluate(async (desktopPng, pagePng, left, top) => {
    const load = async (data) => { const im = new Image(); im.src = 'data:image/png;base64,' + data; await im.decode(); return im; };
    const [d, p] = await Promise.all([load(desktopPng), load(pagePng)]);
    const w = p.width, h = p.height;
    const read = (im, x, y) => {
      const c = new OffscreenCanvas(w, h), g = c.getContext('2d');
      g.drawImage(im, -x, -y);
      return g.getImageData(0, 0, w, h).data;
    };
    const a = read(d, left, top), b = read(p, 0, 0);
    let off = 0, sum = 0;
    for (let i = 0; i < a.length; i += 4) {
      const diff = [0, 1, 2].map((k) => Math.abs(a[i + k] - b[i + k]));
      if (Math.max(...diff) > 24) off++;
      sum += (diff[0] + diff[1] + diff[2]) / 3;
    }
    return [off, sum / (w * h), w * h];
  }, desktop, shot.toString('base64'), left, top);
  console.log(`# desktop and page: ${differing} of ${pixels} pixels (${(100 * differing / pixels).toFixed(2)} %) differ by more than 24 in a channel; mean difference ${mean.toFixed(2)}`);
  await side.close();
  console.log(`# screenshots in ${artifacts}: page.png, desktop-and-page.png (left: desktop, right: page)`);
});
