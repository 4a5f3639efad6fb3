// The tables of cases in tests/data/ (tab-separated, '#' comments, a header
// line), as the C++ tests read them (tests/tables.h).
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

export const dataFile = (name) => join(dirname(process.env.TRELVANA_UI), '../../tests/data', name);

// The rows after the header: { line, cells }, at least `columns` cells each.
export function readTable(name, columns) {
  const rows = [];
  let header = true;
  readFileSync(dataFile(name), 'utf8').split('\n').forEach((line, i) => {
    if (!line || line.startsWith('#')) return;
    if (header) { header = false; return; }
    const cells = line.split('\t');
    while (cells.length < columns) cells.push('');
    rows.push({ line: i + 1, cells });
  });
  return rows;
}

// \n, \t and \\ read as a line break, a tab and a backslash.
export const unescaped = (cell) => cell.replace(/\\([nt\\])/g, (_, c) => ({ n: '\n', t: '\t', '\\': '\\' }[c]));
