// Measures the page in Debian's Chromium on this machine, beside baselines
// measured in the same run (a benchmark, not a test: nothing here passes or
// fails):
//   1. navigation start to the page ready for typing (module instantiated,
//      faces loaded, design laid out), from a static server on 127.0.0.1;
//      baseline: a page of one text field, to its load event;
//   2. a key pressed in the turns field to the result written (and to the
//      next frame), median;
//   3. one recalculation through the page's entry point, against the same C
//      interface over the soft-extended core natively.
// Usage: node page_bench.mjs SITE CASES_TSV NATIVE_RECALC   (see bench/web_page.sh)
import { execFileSync } from 'node:child_process';
import { readFileSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, serve } from '../tests/browser.mjs';

const [site, casesFile, native] = process.argv.slice(2);
const loads = Number(process.env.LOADS || 21), keys = Number(process.env.KEYS || 201);
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s[s.length >> 1]; };
const fmt = (x) => x.toFixed(2);

const baselineDir = mkdtempSync(join(tmpdir(), 'trelvana-bench-'));
writeFileSync(join(baselineDir, 'index.html'), '<!DOCTYPE html><html><head><meta charset="utf-8"><title>x</title>' +
  '<link rel="icon" href="data:,"></head><body><input id="a"></body></html>');

const browser = await launch();
const server = await serve(site), baseline = await serve(baselineDir);
try {
  // 1. ready, interleaved with the baseline
  const ready = [], base = [];
  for (let i = 0; i < loads; i++) {
    for (const which of i % 2 ? ['base', 'page'] : ['page', 'base']) {
      const page = await browser.newPage();
      if (which === 'page') {
        await page.goto(server.url);
        await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
        ready.push(await page.evaluate(() => performance.getEntriesByName('trelvana-ready')[0].startTime));
      } else {
        await page.goto(baseline.url, { waitUntil: 'load' });
        base.push(await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
      }
      await page.close();
    }
  }
  console.log(`navigation start to ready: median ${fmt(median(ready))} ms (min ${fmt(Math.min(...ready))}, max ${fmt(Math.max(...ready))}, ${loads} loads); ` +
    `baseline, one-field page to its load event: median ${fmt(median(base))} ms; ratio ${fmt(median(ready) / median(base))}; target <= 2`);

  // 2. keystroke to result
  const page = await browser.newPage();
  await page.goto(server.url + '#n=1&d=1&l=1');
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  await page.evaluate(() => {
    window.lags = [];
    document.getElementById('Edit1').addEventListener('keydown', (e) => {
      const t0 = e.timeStamp;
      const before = performance.getEntriesByName('trelvana-written')[0];
      setTimeout(() => {
        const w = performance.getEntriesByName('trelvana-written')[0];
        if (!w || w === before) return;
        requestAnimationFrame((frame) => window.lags.push([w.startTime - t0, frame - t0]));
      }, 0);
    }, true);
  });
  await page.focus('#Edit1');
  for (let i = 0; i < keys; i++) {
    await page.keyboard.press(i % 2 ? 'Backspace' : String(1 + (i % 9)));
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  }
  const lags = await page.evaluate(() => window.lags);
  // The target is the page's own work; a headless browser sends frames at a
  // pace of its own, so the next frame is shown beside it, not held to it.
  console.log(`key to result written: median ${fmt(median(lags.map((l) => l[0])))} ms (${lags.length} keys); target <= 16 ms; ` +
    `to the next frame: median ${fmt(median(lags.map((l) => l[1])))} ms`);

  // 3. one recalculation, browser against native, in the same run
  const cases = readFileSync(casesFile, 'utf8').trim().split('\n').map((l) => l.split('\t'));
  // Rounds of the two interleaved, the best of each: the machine is shared.
  // Wall clock, and processor time (the renderer's main thread, from the
  // DevTools protocol; the native process's own).
  const client = await page.target().createCDPSession();
  await client.send('Performance.enable');
  const threadTime = async () => (await client.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value;
  await page.evaluate((cs) => { window.benchCases = cs; }, cases);
  const rounds = 9;
  let wall = Infinity, cpu = Infinity, nativeWall = Infinity, nativeCpu = Infinity;
  for (let r = 0; r < rounds; r++) {
    const t0 = await threadTime();
    wall = Math.min(wall, await page.evaluate(() => {
      const start = performance.now();
      for (const f of window.benchCases) window.trelvana.recalculate(f, '.');
      return (performance.now() - start) / window.benchCases.length * 1e6;
    }));
    cpu = Math.min(cpu, (await threadTime() - t0) / cases.length * 1e9);
    const [w, c] = execFileSync(native, [casesFile, '1']).toString().split(' ').map(Number);
    nativeWall = Math.min(nativeWall, w);
    nativeCpu = Math.min(nativeCpu, c);
  }
  console.log(`one recalculation (${cases.length} realistic coils, best of ${rounds}): page ${fmt(wall)} ns wall, ` +
    `${fmt(cpu)} ns processor; native soft build ${fmt(nativeWall)} ns wall, ${fmt(nativeCpu)} ns processor; ` +
    `ratio ${fmt(wall / nativeWall)} wall, ${fmt(cpu / nativeCpu)} processor; target <= 3`);
  await page.close();
} finally {
  await browser.close();
  await server.close();
  await baseline.close();
}
