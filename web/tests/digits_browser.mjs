// The page's recalculation inside Chromium, through the page's own entry
// point (the function its input handlers call): the bytes of the golden files
// and of the soft-extended build's trelvana-batch on generated cases.
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { readCases, batchLines, outputCases, differences, runBatch, asBatchSees, generateCases, read } from './cases.mjs';
import { launch, open, fileUrl } from './browser.mjs';

const env = process.env;
const golden = env.TRELVANA_GOLDEN, batch = env.TRELVANA_BATCH;
const count = Number(env.TRELVANA_CASES || 100000), seed = env.TRELVANA_SEED || '20261216';

let browser, page;
before(async () => { browser = await launch(); page = await open(browser, fileUrl); });
after(async () => { await browser?.close(); });

const utf8 = new TextDecoder('utf-8', { fatal: true });
// A field that is text goes in as the page's own fields do (a string, sent
// as UTF-8); bytes that are no UTF-8 go in as bytes.
function asField(bytes) {
  try { return utf8.decode(bytes); } catch (e) { return { bytes: Buffer.from(bytes).toString('latin1') }; }
}

async function pageOutput(inputs, mark) {
  const seen = [];
  for (let i = 0; i < inputs.length; i += 5000) {
    const chunk = inputs.slice(i, i + 5000).map((fields) => fields.map(asField));
    const outcomes = await page.evaluate((cases, m) => {
      const latin1 = (b) => { let s = ''; for (const x of b) s += String.fromCharCode(x); return s; };
      const bytes = (s) => Uint8Array.from(s, (c) => c.charCodeAt(0));
      return cases.map((fields) => {
        const o = window.trelvana.recalculate(fields.map((f) => (typeof f === 'string' ? f : bytes(f.bytes))), m);
        return { kind: o.kind, errorClass: o.errorClass, text: latin1(o.text), reports: o.reports.map((r) => latin1(r.text)) };
      });
    }, chunk, mark);
    for (const o of outcomes) {
      seen.push(batchLines({ ...o, text: Buffer.from(o.text, 'latin1'), reports: o.reports.map((r) => ({ text: Buffer.from(r, 'latin1') })) }));
    }
  }
  return seen;
}

for (const [name, mark, base] of [['golden', '.', 'coils'], ['golden, decimal comma', ',', 'coils-comma']]) {
  test(`${name}: in Chromium the page gives the golden file's and trelvana-batch's bytes`, async () => {
    const file = join(golden, base + '.tsv');
    const inputs = readCases(read(file));
    const seen = await pageOutput(inputs, mark);
    const d1 = differences(`${name} against ${base}.expected`, inputs, outputCases(read(join(golden, base + '.expected'))), seen);
    const d2 = differences(`${name} against ${batch}`, inputs, outputCases(runBatch(batch, mark, file)), asBatchSees(inputs, seen));
    assert.equal(d1 + d2, '', d1 + d2);
    console.log(`# ${name}: ${inputs.length} cases in Chromium, byte for byte`);
  });
}

test(`${count} generated cases (seed ${seed}): in Chromium the page gives trelvana-batch's bytes`, async () => {
  const file = join(mkdtempSync(join(tmpdir(), 'trelvana-web-')), 'generated.tsv');
  writeFileSync(file, generateCases(env.TRELVANA_CASES_SCRIPT, count, seed));
  const inputs = readCases(read(file));
  assert.equal(inputs.length, count);
  const diff = differences('generated', inputs, outputCases(runBatch(batch, '.', file)), await pageOutput(inputs, '.'));
  assert.equal(diff, '', diff);
  console.log(`# generated: ${count} cases in Chromium, byte for byte`);
});
