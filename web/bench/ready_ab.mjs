// Two builds of the page, side by side: navigation start to ready, the two
// sites' loads interleaved in one browser (which goes first alternates), so
// the machine's load falls on both alike. A benchmark: nothing passes or
// fails.
//   node ready_ab.mjs SITE_A SITE_B      (LOADS: loads of each, default 41)
import { launch, serve } from '../tests/browser.mjs';

const [a, b] = process.argv.slice(2);
const loads = Number(process.env.LOADS || 41);
const median = (x) => { const s = [...x].sort((p, q) => p - q); return s[s.length >> 1]; };
const browser = await launch();
const servers = { a: await serve(a), b: await serve(b) };
const ready = { a: [], b: [] };
try {
  for (let i = 0; i < loads; i++) {
    for (const which of i % 2 ? ['b', 'a'] : ['a', 'b']) {
      const page = await browser.newPage();
      await page.goto(servers[which].url);
      await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
      ready[which].push(await page.evaluate(() => performance.getEntriesByName('trelvana-ready')[0].startTime));
      await page.close();
    }
  }
  const later = ready.a.map((x, i) => ready.b[i] - x);
  console.log(`navigation start to ready, medians of ${loads}: A ${median(ready.a).toFixed(1)} ms, B ${median(ready.b).toFixed(1)} ms; ` +
    `B - A of each pair: median ${median(later).toFixed(1)} ms, B sooner in ${later.filter((d) => d < 0).length} of ${loads}`);
} finally {
  await browser.close();
  await servers.a.close();
  await servers.b.close();
}
