// The page's recalculation (the core's module and the binding, the modules
// the page bundles) in node: the bytes of the soft-extended build's
// trelvana-batch and of the golden files.
//   node --test digits_node.mjs   with TRELVANA_MODULES (the build's modules/), TRELVANA_BATCH,
//   TRELVANA_GOLDEN, TRELVANA_CASES_SCRIPT (and TRELVANA_CASES, TRELVANA_SEED)
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, existsSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { test } from 'node:test';
import { readCases, batchLines, outputCases, differences, runBatch, asBatchSees, generateCases, read } from './cases.mjs';

const env = process.env;
const modules = env.TRELVANA_MODULES, batch = env.TRELVANA_BATCH, golden = env.TRELVANA_GOLDEN;
const count = Number(env.TRELVANA_CASES || 100000), seed = env.TRELVANA_SEED || '20261216';
assert.ok(existsSync(batch || ''), `the soft-extended build's trelvana-batch is needed at "${batch}" ` +
  '(cmake --preset soft-extended && cmake --build --preset soft-extended)');

const { load } = await import(pathToFileURL(join(modules, 'trelvana.js')));
const calc = await load(WebAssembly.compile(readFileSync(join(modules, 'trelvana_wasm.wasm'))));

function pageOutput(inputs, mark) {
  return inputs.map((fields) => batchLines(calc.recalculate(fields, mark)));
}

const sets = [
  { name: 'golden', mark: '.', file: join(golden, 'coils.tsv'), expected: join(golden, 'coils.expected') },
  { name: 'golden, decimal comma', mark: ',', file: join(golden, 'coils-comma.tsv'), expected: join(golden, 'coils-comma.expected') },
];

for (const set of sets) {
  test(`${set.name}: the page's bytes are the golden file's and trelvana-batch's`, () => {
    const inputs = readCases(read(set.file));
    const seen = pageOutput(inputs, set.mark);
    const fromGolden = differences(`${set.name} against ${set.expected}`, inputs, outputCases(read(set.expected)), seen);
    const fromBatch = differences(`${set.name} against ${batch}`, inputs, outputCases(runBatch(batch, set.mark, set.file)), asBatchSees(inputs, seen));
    assert.equal(fromGolden + fromBatch, '', fromGolden + fromBatch);
    console.log(`# ${set.name}: ${inputs.length} cases, byte for byte`);
  });
}

test(`${count} generated cases (seed ${seed}): the page's bytes are trelvana-batch's`, () => {
  const dir = mkdtempSync(join(tmpdir(), 'trelvana-web-'));
  const file = join(dir, 'generated.tsv');
  writeFileSync(file, generateCases(env.TRELVANA_CASES_SCRIPT, count, seed));
  const inputs = readCases(read(file));
  assert.equal(inputs.length, count, `the generator wrote ${inputs.length} cases, not ${count}`);
  const diff = differences('generated', inputs, outputCases(runBatch(batch, '.', file)), pageOutput(inputs, '.'));
  assert.equal(diff, '', diff);
  console.log(`# generated: ${count} cases, byte for byte`);
});
