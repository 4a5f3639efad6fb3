// The bundler of the page's modules (web/bundle.py) on small module graphs:
// each form it does not take stops it with its message, and a graph it
// takes runs as classic scripts just as node runs it as modules.
//   node --test bundle.mjs   with TRELVANA_PYTHON3, TRELVANA_BUNDLER
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import vm from 'node:vm';
import { test } from 'node:test';

const python = process.env.TRELVANA_PYTHON3 || 'python3', bundler = process.env.TRELVANA_BUNDLER;
assert.ok(bundler, 'TRELVANA_BUNDLER names web/bundle.py');

// Writes the files into a folder of their own (with a package.json, so node
// reads them as modules); the folder.
function graph(files) {
  const dir = mkdtempSync(join(tmpdir(), 'trelvana-bundle-'));
  writeFileSync(join(dir, 'package.json'), '{"type": "module"}\n');
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(dirname(join(dir, name)), { recursive: true });
    writeFileSync(join(dir, name), text);
  }
  return dir;
}

function bundle(dir, entries) {
  const run = spawnSync(python, [bundler, '--hand-off', 'HandOff', ...entries.map((e) => join(dir, e))], { encoding: 'utf8' });
  return { status: run.status, stderr: run.stderr.trim(), out: run.status === 0 ? JSON.parse(run.stdout) : null };
}

const lib = "export const x = 1;\n";
// [what, files, entries, the message (after "bundle.py: ")]
const refused = [
  ['a default export', { 'a.js': 'export default function f() {}\n' }, ['a.js'],
    'a.js:1: a default export; the bundle takes named imports and exports only'],
  ['a default import', { 'a.js': "const y = 2;\nimport x from './b.js';\n", 'b.js': lib }, ['a.js'],
    'a.js:2: a default import; the bundle takes named imports and exports only'],
  ['a default import in braces', { 'a.js': "import { default as x } from './b.js';\n", 'b.js': lib }, ['a.js'],
    'a.js:1: a default import; the bundle takes named imports and exports only'],
  ['a namespace import', { 'a.js': "import * as b from './b.js';\n", 'b.js': lib }, ['a.js'],
    'a.js:1: a namespace import (import * as); the bundle takes named imports and exports only'],
  ['an import for its side effects', { 'a.js': "import './b.js';\n", 'b.js': lib }, ['a.js'],
    'a.js:1: an import for its side effects alone; the bundle takes named imports and exports only'],
  ['a dynamic import', { 'a.js': "export function later() {\n  return import('./b.js');\n}\n", 'b.js': lib }, ['a.js'],
    'a.js:2: import() (dynamic import); the bundle takes static imports only'],
  ['import.meta', { 'a.js': 'export const here = import.meta.url;\n' }, ['a.js'],
    'a.js:1: import.meta; the bundle takes static imports only'],
  ['a re-export of everything', { 'a.js': "export * from './b.js';\n", 'b.js': lib }, ['a.js'],
    'a.js:1: a re-export of everything (export * from); the bundle takes named imports and exports only'],
  ['a re-export', { 'a.js': "export { x } from './b.js';\n", 'b.js': lib }, ['a.js'],
    'a.js:1: a re-export (export { ... } from); the bundle takes named imports and exports only'],
  ['export let', { 'a.js': 'export let n = 0;\n' }, ['a.js'],
    'a.js:1: export let or var (the bundle would not follow a later assignment)'],
  ['a let exported by name', { 'a.js': 'let n = 0;\nexport { n };\n' }, ['a.js'],
    'a.js: n is declared with let or var and exported (the bundle would not follow a later assignment)'],
  ['an export indented', { 'a.js': 'if (true) {\n  export const x = 1;\n}\n' }, ['a.js'],
    "a.js:2: an import or export indented; the bundle takes them at a line's start only"],
  ['a bare specifier', { 'a.js': "import { readFileSync } from 'node:fs';\n" }, ['a.js'],
    "a.js:1: 'node:fs' is not a relative path (./ or ../); the bundle takes the page's own modules only"],
  ['a module that is not there', { 'a.js': "import { x } from './c.js';\n", 'b.js': lib }, ['a.js'],
    /^a\.js:1: '\.\/c\.js': no such file \(.*\/c\.js\)$/],
  ['a name its module does not export', { 'a.js': "import { x, y } from './b.js';\n", 'b.js': lib }, ['a.js'],
    'a.js:1: y is not exported by b.js (it exports x)'],
  ['a name imported twice', { 'a.js': "import { x } from './b.js';\nimport { z as x } from './c.js';\n", 'b.js': lib,
    'c.js': 'export const z = 3;\n' }, ['a.js'], 'a.js: x imported twice'],
  ['a name exported twice', { 'a.js': 'export const x = 1;\nexport { x };\n' }, ['a.js'], 'a.js:2: x exported twice'],
  ['an import cycle', { 'a.js': "import { b } from './b.js';\n", 'b.js': "import { c } from './sub/c.js';\nexport const b = 1;\n",
    'sub/c.js': "import { x } from '../a.js';\nexport const c = 1;\n" }, ['a.js'],
    'an import cycle: a.js -> b.js -> sub/c.js -> a.js'],
  ['a cycle through the second entry', { 'h.js': 'export const h = 1;\n', 'p.js': "import { q } from './q.js';\n",
    'q.js': "import { p } from './p.js';\nexport const q = 1;\n" }, ['h.js', 'p.js'], 'an import cycle: p.js -> q.js -> p.js'],
];

test('each form the bundle does not take stops it, with what and where', () => {
  for (const [what, files, entries, message] of refused) {
    const { status, stderr, out } = bundle(graph(files), entries);
    assert.notEqual(status, 0, `${what}: bundled, not refused:\n${out && out.scripts.join('\n')}`);
    assert.ok(stderr.startsWith('bundle.py: '), `${what}: not the bundler's refusal:\n${stderr}`);
    const said = stderr.slice('bundle.py: '.length);
    if (typeof message === 'string') assert.equal(said, message, what);
    else assert.match(said, message, what);
  }
});

// Two entries, as the page has: the head's (h.js) and the body's (p.js). The
// body imports from a module of the head's script and from one of its own;
// names renamed on both sides; two modules hold a top-level name of the same
// spelling; every module logs when it runs, with what it sees.
const good = {
  'base.js': "log.push('base');\nconst secret = 'base';\nexport function baseName() { return secret; }\n" +
    "let count = 0;\nexport function bump() { return ++count; }\nexport { secret as hidden };\n",
  'lib/lib.js': "import { baseName as name, bump } from '../base.js';\nconst secret = 'lib';\n" +
    "log.push(`lib sees ${name()}, this ${typeof this}`);\nexport class Box { constructor(v) { this.v = v; } }\n" +
    "export async function later(v) { return v + bump(); }\nexport const made = new Box(secret);\n",
  'h.js': "import { made, later } from './lib/lib.js';\nimport { bump } from './base.js';\n" +
    "log.push(`h sees ${made.v}, bump ${bump()}`);\nexport const loading = later(10);\n",
  'own.js': "import { hidden } from './base.js';\nlog.push(`own sees ${hidden}`);\nexport const own = 'own';\n",
  'p.js': "import { loading } from './h.js';\nimport { own } from './own.js';\nimport { Box } from './lib/lib.js';\n" +
    "import { bump as again } from './base.js';\n" +
    "log.push(`p sees ${own}, ${new Box(2).v}, bump ${again()}`);\nloading.then((v) => log.push(`loaded ${v}`));\n",
};

async function settled(log) {
  for (let i = 0; i < 10; i++) await new Promise((r) => setImmediate(r));
  return [...log];
}

test('a graph it takes runs as classic scripts as node runs its modules, each module once and in a scope of its own', async () => {
  const dir = graph(good);
  const { status, stderr, out } = bundle(dir, ['h.js', 'p.js']);
  assert.equal(status, 0, stderr);
  assert.equal(out.scripts.length, 2);

  // The scripts in one realm, as the page runs them, one after the other.
  const context = vm.createContext({ log: [] });
  for (const script of out.scripts) vm.runInContext(script, context);
  const bundled = await settled(context.log);

  globalThis.log = [];
  await import(pathToFileURL(join(dir, 'h.js')));
  await import(pathToFileURL(join(dir, 'p.js')));
  const asModules = await settled(globalThis.log);

  assert.deepEqual(bundled, asModules);
  assert.deepEqual(bundled, ['base', 'lib sees base, this undefined', 'h sees lib, bump 1', 'own sees base',
    'p sees own, 2, bump 3', 'loaded 12']);
  // One name crosses from the head's script to the body's; the modules'
  // own names stay in their scopes.
  const globals = JSON.parse(vm.runInContext(
    'JSON.stringify([typeof HandOff, Object.keys(HandOff).sort(), typeof secret, typeof made, typeof bump])', context));
  assert.deepEqual(globals, ['object', ['base.js', 'h.js', 'lib/lib.js'], 'undefined', 'undefined', 'undefined']);
  assert.deepEqual(out.graph.map((m) => [m.module, m.script, m.imports]), [
    ['base.js', 0, {}],
    ['lib/lib.js', 0, { 'base.js': ['baseName', 'bump'] }],
    ['h.js', 0, { 'lib/lib.js': ['made', 'later'], 'base.js': ['bump'] }],
    ['own.js', 1, { 'base.js': ['hidden'] }],
    ['p.js', 1, { 'h.js': ['loading'], 'own.js': ['own'], 'lib/lib.js': ['Box'], 'base.js': ['bump'] }],
  ]);
});
