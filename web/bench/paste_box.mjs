// A pasted text that is no number, to its error box painted, by the text's
// size, in Debian's Chromium (a benchmark: nothing passes or fails). Beside
// it, from the same rounds, the browser's floor: the same paste into a bare
// text field (the turns field's font, spellcheck off, nothing listening)
// until that field is painted; no page can show its box sooner than its
// field has taken the text. Then one more key in the field (the box closed
// first), to the next box painted, and the floor's same key.
// The desktop's figures for the same sizes: bench/paste_box.sh.
//   node paste_box.mjs SITE [ROUNDS [SIZE...]]   (see bench/web_paste_box.sh)
import { writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launch } from '../tests/browser.mjs';

const [siteArg, roundsArg, ...sizeArgs] = process.argv.slice(2);
const site = resolve(siteArg);
const rounds = Number(roundsArg || 3);
const sizes = sizeArgs.length ? sizeArgs.map(Number) : [1, 1000, 10000, 100000, 1000000];
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s[s.length >> 1]; };
const fmt = (x) => (x < 10 ? x.toFixed(1) : x.toFixed(0));

const floorDir = mkdtempSync(join(tmpdir(), 'trelvana-paste-'));
writeFileSync(join(floorDir, 'index.html'), '<!DOCTYPE html><html><head><meta charset="utf-8"><title>x</title>' +
  '<link rel="icon" href="data:,"></head><body><input id="Edit1" spellcheck="false" autocomplete="off"' +
  ' style="width:137px;height:21px;font:11px \'Liberation Sans Narrow\',sans-serif"></body></html>');

// Resolves in the page once `ready()` holds and the next frame has gone out.
const painted = (page, ready) => page.evaluate((src) => new Promise((resolve) => {
  const done = new Function(`return (${src})()`);
  const poll = () => (done() ? requestAnimationFrame(() => setTimeout(() => resolve(performance.now()))) : setTimeout(poll, 1));
  poll();
}), ready.toString());

async function one(browser, url, size, isPage) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await page.goto(url);
  if (isPage) await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  const client = await page.target().createCDPSession();
  await page.focus('#Edit1');
  await page.evaluate(() => { const e = document.getElementById('Edit1'); e.value = ''; window.inputs = 0; e.addEventListener('input', () => window.inputs++); });
  const text = '1'.repeat(size - 1) + 'x';
  const shown = isPage ? () => document.getElementById('box').open : () => window.inputs > 0;
  let t0 = await page.evaluate(() => performance.now());
  const wait = painted(page, shown);
  await client.send('Input.insertText', { text });
  const paste = (await wait) - t0;
  if (isPage) {
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.getElementById('box').open);
  }
  await page.evaluate(() => { window.inputs = 0; });
  t0 = await page.evaluate(() => performance.now());
  const again = painted(page, isPage ? () => document.getElementById('box').open : () => window.inputs > 0);
  await page.keyboard.press('y');
  const key = (await again) - t0;
  await page.close();
  return [paste, key];
}

const browser = await launch();
try {
  console.log('| characters | paste to box painted | browser\'s floor | ratio | one more key to box painted | floor | ratio |');
  console.log('|---|---|---|---|---|---|---|');
  for (const size of sizes) {
    const page = [], floor = [];
    for (let r = 0; r < rounds; r++) {
      // Interleaved, the order swapped every round: the machine is shared.
      for (const which of r % 2 ? ['floor', 'page'] : ['page', 'floor']) {
        if (which === 'page') page.push(await one(browser, 'file://' + join(site, 'index.html') + '#n=10&d=1&l=1', size, true));
        else floor.push(await one(browser, 'file://' + join(floorDir, 'index.html'), size, false));
      }
    }
    const [p, pk, f, fk] = [page.map((x) => x[0]), page.map((x) => x[1]), floor.map((x) => x[0]), floor.map((x) => x[1])].map(median);
    console.log(`| ${size.toLocaleString('en')} | ${fmt(p)} ms | ${fmt(f)} ms | ${(p / f).toFixed(2)} | ${fmt(pk)} ms | ${fmt(fk)} ms | ${(pk / fk).toFixed(2)} |`);
  }
  console.log(`(medians of ${rounds}; targets: box within 1 s at 1,000,000 characters, each further key within 200 ms)`);
} finally {
  await browser.close();
}
