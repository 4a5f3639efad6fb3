// Cases in trelvana-batch's input format and its output, for comparing the
// page's recalculation with the batch tool byte for byte.
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

const TAB = 9, LF = 10, CR = 13;

function split(bytes, sep) {
  const parts = [];
  let start = 0;
  for (let i = 0; i < bytes.length; i++) {
    if (bytes[i] === sep) { parts.push(bytes.subarray(start, i)); start = i + 1; }
  }
  parts.push(bytes.subarray(start));
  return parts;
}

// The six fields of each line, as bytes; a CR before the LF belongs to the
// line ending, as the batch tool reads it. Every line must have six fields.
export function readCases(bytes) {
  const lines = split(bytes, LF);
  if (lines.length && lines[lines.length - 1].length === 0) lines.pop();
  return lines.map((line, i) => {
    if (line.length && line[line.length - 1] === CR) line = line.subarray(0, line.length - 1);
    const fields = split(line, TAB);
    if (fields.length !== 6) throw new Error(`line ${i + 1}: ${fields.length} fields, not 6`);
    return fields;
  });
}

const latin1 = (bytes) => Buffer.from(bytes).toString('latin1');

// One case's output lines, as the batch tool writes them, as a byte string.
export function batchLines(outcome) {
  let s = '';
  for (const r of outcome.reports) s += 'MATH\t' + latin1(r.text) + '\n';
  if (outcome.kind === 'result') s += 'RESULT\t' + latin1(outcome.text) + '\n';
  else if (outcome.kind === 'unchanged') s += 'UNCHANGED\n';
  else s += 'ERROR\t' + outcome.errorClass + '\t' + latin1(outcome.text) + '\n';
  return s;
}

// The batch tool's output split into cases: MATH lines belong to the line that ends them.
export function outputCases(bytes) {
  const cases = [];
  let pending = '';
  for (const line of latin1(bytes).split('\n')) {
    if (line === '') continue;
    pending += line + '\n';
    if (!line.startsWith('MATH\t')) { cases.push(pending); pending = ''; }
  }
  if (pending) cases.push(pending);
  return cases;
}

const shown = (s) => JSON.stringify(s) + ' [hex ' + Buffer.from(s, 'latin1').toString('hex') + ']';

// Compares case by case; returns '' or a report of the first differences.
export function differences(name, inputs, expected, seen, limit = 10) {
  const lines = [];
  let count = 0;
  const n = Math.max(expected.length, seen.length);
  for (let i = 0; i < n; i++) {
    if (expected[i] === seen[i]) continue;
    if (++count > limit) continue;
    const input = inputs[i] ? inputs[i].map(latin1).join('\t') : '(none)';
    lines.push(`  case ${i + 1}: ${shown(input)}\n    expected: ${shown(expected[i] ?? '(none)')}\n    seen:     ${shown(seen[i] ?? '(none)')}`);
  }
  if (expected.length !== seen.length) lines.unshift(`  ${expected.length} cases expected, ${seen.length} seen`);
  return count || expected.length !== seen.length
    ? `${name}: ${count} of ${n} cases differ\n` + lines.join('\n') : '';
}

// Its output; status 1 (a malformed line) is an answer too.
export function runBatch(batch, mark, file) {
  const run = spawnSync(batch, ['--decimal-mark', mark, file], { maxBuffer: 1 << 30 });
  if (run.status !== 0 && run.status !== 1) {
    throw new Error(`${batch} ${file}: status ${run.status}, ${run.error || run.stderr.toString()}`);
  }
  return run.stdout;
}

// The batch tool refuses a line with a CR inside (a field could not hold one
// in its window or in the page); the golden files keep the calculator's
// answer for them. What the batch tool says for such a case.
export function asBatchSees(inputs, seen) {
  return seen.map((s, i) => (inputs[i].some((f) => f.includes(CR)) ? 'BADLINE\tcarriage return inside the line\n' : s));
}

export function generateCases(script, count, seed) {
  return execFileSync(script, [String(count), String(seed)], { maxBuffer: 1 << 30 });
}

export const read = (file) => new Uint8Array(readFileSync(file));

// What trelvana-batch (the soft-extended build, TRELVANA_BATCH) shows in the
// result field for six texts: the text of its RESULT line.
export function batchResult(fields, mark = '.') {
  const run = spawnSync(process.env.TRELVANA_BATCH, ['--decimal-mark', mark], { input: fields.join('\t') + '\n' });
  const out = run.stdout.toString();
  const m = /^RESULT\t(.*)$/m.exec(out);
  if (!m) throw new Error(`trelvana-batch gives no result for ${JSON.stringify(fields)}: ${JSON.stringify(out)} ${run.error || ''}`);
  return m[1];
}
