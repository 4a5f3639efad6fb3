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

// \n, \r, \t and \\ read as a line break, a carriage return, a tab and a
// backslash; any other backslash stays (paths).
export const unescaped = (cell) => cell.replace(/\\([nrt\\])/g, (_, c) => ({ n: '\n', r: '\r', t: '\t', '\\': '\\' }[c]));

// A field as the tables write it: "|" the caret, "[" and "]" the selection.
//   parseMarked('12[.5]') -> { text: '12.5', from: 2, to: 4, marked: true }
export function parseMarked(cell) {
  let text = '', from = 0, to = 0, marked = false;
  for (const c of cell) {
    if (c === '|') { from = to = text.length; marked = true; }
    else if (c === '[') { from = text.length; marked = true; }
    else if (c === ']') to = text.length;
    else text += c;
  }
  return { text, from, to, marked };
}

//   writeMarked('12.5', 2, 4) -> '12[.5]'
export const writeMarked = (text, from, to) => from === to ? text.slice(0, from) + '|' + text.slice(from)
  : text.slice(0, from) + '[' + text.slice(from, to) + ']' + text.slice(to);
