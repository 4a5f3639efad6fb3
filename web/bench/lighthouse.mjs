// The page in Lighthouse's mobile preset (its simulated slow 4G and 4x
// slower CPU), beside a bare page (one label, one field) in the same run:
// first and largest contentful paint and the performance score, served by a
// plain static server on 127.0.0.1 uncompressed and with the build's
// precompressed copy (.br, else .gz). The runs of the pages alternate (each
// round in another order), so the machine's load falls on all alike. A third
// page, the floor, is the bare page padded with random text to
// the page's size on the wire in each way of serving: Lighthouse's simulation
// waits for the whole main document before any paint, so no page of that
// size paints sooner. A benchmark: nothing passes or fails.
//   node lighthouse.mjs SITE    (RUNS: runs of each, default 3; REPORTS=DIR
//                                keeps each run's report as JSON there)
import { randomBytes } from 'node:crypto';
import { createServer } from 'node:http';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, constants as zlib, gzipSync } from 'node:zlib';
import lighthouse from 'lighthouse';
import * as chromeLauncher from 'chrome-launcher';
import { CHROMIUM_FLAGS } from '../tests/browser.mjs';

const site = process.argv[2];
const runs = Number(process.env.RUNS || 3);
const reports = process.env.REPORTS;
const median = (x) => { const s = [...x].sort((p, q) => p - q); return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };

const bare = '<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8">' +
  '<meta name="viewport" content="width=device-width"><title>Bare</title>' +
  '<meta name="description" content="One label and one field."></head>\n' +
  '<body><main><label>Number <input type="text"></label></main></body></html>\n';
const work = mkdtempSync(join(tmpdir(), 'trelvana-lighthouse-'));
const dirs = { page: site, bare: join(work, 'bare'), floor: join(work, 'floor') };
const compressors = { '.gz': (b) => gzipSync(b, { level: 9 }), '.br': (b) => brotliCompressSync(b, { params: { [zlib.BROTLI_PARAM_QUALITY]: 11 } }) };
function writeSite(dir, text) {
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'index.html'), text);
  for (const [ext, compress] of Object.entries(compressors)) writeFileSync(join(dir, 'index.html' + ext), compress(Buffer.from(text)));
}
writeSite(dirs.bare, bare);
// The floor: after the bare page's form, a comment of random base64 (which
// compresses to about 3/4) as long as makes each copy the page's size.
const sizeOf = (dir, ext) => statSync(join(dir, 'index.html' + ext)).size;
for (const ext of ['', '.gz', '.br']) {
  if (!existsSync(join(site, 'index.html' + ext))) continue;
  const target = sizeOf(site, ext);
  let pad = target - bare.length;
  for (let i = 0; i < 6; i++) {
    writeSite(join(dirs.floor, ext || 'plain'), bare + `<!-- ${randomBytes(Math.ceil(pad * 0.75)).toString('base64').slice(0, pad)} -->\n`);
    const got = sizeOf(join(dirs.floor, ext || 'plain'), ext);
    if (Math.abs(got - target) < 64) break;
    pad = Math.round(pad * target / got);
  }
}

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
const PAGES = ['page', 'bare', 'floor'];
// The metrics that make the performance score (mobile weights: TBT 30, LCP
// 25, CLS 25, FCP 10, SI 10), and the score.
const METRICS = { fcp: 'first-contentful-paint', lcp: 'largest-contentful-paint', tbt: 'total-blocking-time',
  si: 'speed-index', cls: 'cumulative-layout-shift' };
try {
  for (const compressed of [false, true]) {
    const how = compressed ? 'compressed' : 'uncompressed';
    const floorDir = join(dirs.floor, compressed ? (existsSync(join(site, 'index.html.br')) ? '.br' : '.gz') : 'plain');
    const servers = { page: await serve(site, compressed), bare: await serve(dirs.bare, compressed), floor: await serve(floorDir, compressed) };
    const seen = { page: [], bare: [], floor: [] };
    for (let i = 0; i < runs; i++) {
      // Each run in another order (a rotation), so none is always first.
      for (let k = 0; k < PAGES.length; k++) {
        const which = PAGES[(i + k) % PAGES.length];
        const url = `http://127.0.0.1:${servers[which].address().port}/`;
        const { lhr } = await lighthouse(url, { port: chrome.port, output: 'json', logLevel: 'error', onlyCategories: ['performance'] });
        if (lhr.runtimeError) throw new Error(`${which}: ${lhr.runtimeError.message}`);
        if (reports) {
          mkdirSync(reports, { recursive: true });
          writeFileSync(join(reports, `${how}-${which}-${i + 1}.json`), JSON.stringify(lhr));
        }
        const doc = lhr.audits['network-requests'].details.items.find((r) => r.url === url);
        const r = { score: lhr.categories.performance.score * 100, bytes: doc ? doc.transferSize : NaN };
        for (const [key, id] of Object.entries(METRICS)) {
          r[key] = lhr.audits[id].numericValue;
          r[key + 'Score'] = lhr.audits[id].score * 100;
        }
        seen[which].push(r);
      }
    }
    for (const s of Object.values(servers)) s.close();
    figures[how] = seen;
  }
} finally {
  await chrome.kill();
  rmSync(work, { recursive: true, force: true });
}

console.log(`Lighthouse ${lighthouse.version ?? '12'}, mobile preset (simulated), medians of ${runs} runs each, the pages interleaved:`);
for (const [how, seen] of Object.entries(figures)) {
  const m = (which, key) => median(seen[which].map((r) => r[key]));
  const s = (ms) => (ms / 1000).toFixed(2) + ' s';
  const ratio = (key) => `${(m('page', key) / m('bare', key)).toFixed(2)}x (floor ${(m('floor', key) / m('bare', key)).toFixed(2)}x)`;
  console.log(`  served ${how}: the page's document ${m('page', 'bytes')} bytes on the wire, the bare page's ${m('bare', 'bytes')}, the floor's ${m('floor', 'bytes')}`);
  console.log(`    first contentful paint   page ${s(m('page', 'fcp'))}, bare ${s(m('bare', 'fcp'))}, floor ${s(m('floor', 'fcp'))}: ${ratio('fcp')}`);
  console.log(`    largest contentful paint page ${s(m('page', 'lcp'))}, bare ${s(m('bare', 'lcp'))}, floor ${s(m('floor', 'lcp'))}: ${ratio('lcp')}`);
  console.log(`    total blocking time      page ${m('page', 'tbt').toFixed(0)} ms, bare ${m('bare', 'tbt').toFixed(0)} ms, floor ${m('floor', 'tbt').toFixed(0)} ms`);
  console.log(`    speed index              page ${s(m('page', 'si'))}, bare ${s(m('bare', 'si'))}, floor ${s(m('floor', 'si'))}`);
  console.log(`    layout shift             page ${m('page', 'cls').toFixed(3)}, bare ${m('bare', 'cls').toFixed(3)}, floor ${m('floor', 'cls').toFixed(3)}`);
  console.log(`    performance score        page ${m('page', 'score').toFixed(0)}, bare ${m('bare', 'score').toFixed(0)}, floor ${m('floor', 'score').toFixed(0)}` +
    ` (the page's metric scores: ${Object.keys(METRICS).map((k) => `${k.toUpperCase()} ${m('page', k + 'Score').toFixed(0)}`).join(', ')})`);
}
