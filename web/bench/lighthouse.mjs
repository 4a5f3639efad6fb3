// The page in Lighthouse's mobile preset (its simulated slow 4G and 4x
// slower CPU), beside a bare page (one label, one field) in the same run:
// first and largest contentful paint and the performance score, served by a
// plain static server on 127.0.0.1 uncompressed and with the build's
// precompressed copy (.br, else .gz). The runs of the two pages alternate
// (which goes first alternates too), so the machine's load falls on both
// alike. A benchmark: nothing passes or fails.
//   node lighthouse.mjs SITE            (RUNS: runs of each, default 3)
import { createServer } from 'node:http';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import lighthouse from 'lighthouse';
import * as chromeLauncher from 'chrome-launcher';
import { CHROMIUM_FLAGS } from '../tests/browser.mjs';

const site = process.argv[2];
const runs = Number(process.env.RUNS || 3);
const median = (x) => { const s = [...x].sort((p, q) => p - q); return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };

const bareDir = mkdtempSync(join(tmpdir(), 'trelvana-bare-'));
writeFileSync(join(bareDir, 'index.html'), '<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8">' +
  '<meta name="viewport" content="width=device-width"><title>Bare</title>' +
  '<meta name="description" content="One label and one field."></head>\n' +
  '<body><main><label>Number <input type="text"></label></main></body></html>\n');

// index.html, as is or as its precompressed copy when the browser takes it.
function serve(dir, compressed) {
  const server = createServer((req, res) => {
    if (new URL(req.url, 'http://x').pathname !== '/') { res.writeHead(404); res.end(); return; }
    const file = join(dir, 'index.html');
    const accepts = req.headers['accept-encoding'] || '';
    const headers = { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-cache' };
    let body = readFileSync(file);
    for (const [encoding, ext] of compressed ? [['br', '.br'], ['gzip', '.gz']] : []) {
      if (accepts.includes(encoding) && existsSync(file + ext)) {
        body = readFileSync(file + ext);
        headers['content-encoding'] = encoding;
        break;
      }
    }
    res.writeHead(200, headers);
    res.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const chrome = await chromeLauncher.launch({
  chromePath: process.env.TRELVANA_CHROMIUM || '/usr/bin/chromium',
  chromeFlags: CHROMIUM_FLAGS.map((f) => (f === '--headless' ? '--headless=new' : f)),
});
const figures = {};
try {
  for (const compressed of [false, true]) {
    const servers = { page: await serve(site, compressed), bare: await serve(bareDir, compressed) };
    const seen = { page: [], bare: [] };
    let encoding = 'none';
    for (let i = 0; i < runs; i++) {
      for (const which of i % 2 ? ['bare', 'page'] : ['page', 'bare']) {
        const url = `http://127.0.0.1:${servers[which].address().port}/`;
        const { lhr } = await lighthouse(url, { port: chrome.port, output: 'json', logLevel: 'error', onlyCategories: ['performance'] });
        if (lhr.runtimeError) throw new Error(`${which}: ${lhr.runtimeError.message}`);
        const doc = lhr.audits['network-requests'].details.items.find((r) => r.url === url);
        if (which === 'page' && doc) encoding = doc.transferSize < doc.resourceSize ? `${doc.transferSize} bytes sent` : 'none';
        seen[which].push({
          fcp: lhr.audits['first-contentful-paint'].numericValue,
          lcp: lhr.audits['largest-contentful-paint'].numericValue,
          score: lhr.categories.performance.score * 100,
          bytes: doc ? doc.transferSize : NaN,
        });
      }
    }
    for (const s of Object.values(servers)) s.close();
    figures[compressed ? 'compressed' : 'uncompressed'] = { seen, encoding };
  }
} finally {
  await chrome.kill();
  rmSync(bareDir, { recursive: true, force: true });
}

console.log(`Lighthouse ${lighthouse.version ?? '12'}, mobile preset (simulated), medians of ${runs} runs each, the two pages interleaved:`);
for (const [how, { seen }] of Object.entries(figures)) {
  const m = (which, key) => median(seen[which].map((r) => r[key]));
  const s = (ms) => (ms / 1000).toFixed(2) + ' s';
  console.log(`  served ${how}: the page's document ${m('page', 'bytes')} bytes on the wire, the bare page's ${m('bare', 'bytes')}`);
  console.log(`    first contentful paint   page ${s(m('page', 'fcp'))}, bare ${s(m('bare', 'fcp'))}: ${(m('page', 'fcp') / m('bare', 'fcp')).toFixed(2)}x`);
  console.log(`    largest contentful paint page ${s(m('page', 'lcp'))}, bare ${s(m('bare', 'lcp'))}: ${(m('page', 'lcp') / m('bare', 'lcp')).toFixed(2)}x`);
  console.log(`    performance score        page ${m('page', 'score').toFixed(0)}, bare ${m('bare', 'score').toFixed(0)}`);
}
