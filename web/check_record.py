#!/usr/bin/python3
"""Holds the page's reader of the core's records to their one description.

web/record.h describes the records web/api.cpp writes; web/trelvana.js reads
them through a table of its own (`const Record = Object.freeze({...})` and
`kLengthBytes`). This check fails the build when the table differs from the
header in a name or a tag, or when either side leaves a record unused: a
record changed on one side only stops here, not as an unknown tag in a
user's browser.

  check_record.py --header record.h --writer api.cpp --reader trelvana.js --stamp FILE
"""
import argparse
import re
import sys


def fail(message):
    sys.exit(f'check_record.py: {message}')


def read(path):
    with open(path, encoding='utf-8') as f:
        return f.read()


def read_table(path, block, line, tag, length):
    """{name: tag code} of the table matched by `block` (one entry per line,
    each matching `line`: the name, then what `tag` turns into a code), the
    length matched by `length`, and the file's text."""
    text = read(path)
    body = re.search(block, text, re.S)
    if not body:
        fail(f'{path}: no table of the records ({block})')
    records = {}
    for entry in body.group(1).split('\n'):
        m = re.fullmatch(line, entry)
        if not m:
            fail(f'{path}: a line of Record not understood: {entry!r}')
        records[m.group(1)] = tag(m.group(2))
    bytes_ = re.search(length, text)
    if not bytes_:
        fail(f'{path}: no kLengthBytes')
    return records, int(bytes_.group(1)), text


def header_records(path):
    """enum Record of the header, and its kLengthBytes."""
    return read_table(path, r'enum class Record : char \{\n(.*?)\n\};', r"\s*(k\w+) = '(.)',\s*//.*", ord,
                      r'inline constexpr int kLengthBytes = (\d+);')


def reader_records(path):
    """The reader's `const Record = Object.freeze({...})`, and its kLengthBytes."""
    return read_table(path, r'const Record = Object\.freeze\(\{\n(.*?)\n\s*\}\);', r'\s*(k\w+): 0x([0-9A-Fa-f]{2}),',
                      lambda hex_: int(hex_, 16), r'const kLengthBytes = (\d+);')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--header', required=True)
    ap.add_argument('--writer', required=True, help='the C++ side, naming Record::kName')
    ap.add_argument('--reader', required=True, help='the JavaScript side, naming Record.kName')
    ap.add_argument('--stamp', required=True, help='touched when the check passes')
    args = ap.parse_args()

    records, length, _ = header_records(args.header)
    table, table_length, reader = reader_records(args.reader)
    for name in sorted(records.keys() | table.keys()):
        want, got = records.get(name), table.get(name)
        if want != got:
            show = lambda c: 'missing' if c is None else f"0x{c:02X} '{chr(c)}'"
            fail(f'record {name}: {args.header} has {show(want)}, {args.reader} has {show(got)}')
    if length != table_length:
        fail(f'kLengthBytes: {args.header} has {length}, {args.reader} has {table_length}')
    writer = read(args.writer)
    for side, text, pattern in ((args.writer, writer, r'\bRecord::{}\b'), (args.reader, reader, r'\bRecord\.{}\b')):
        unused = [name for name in records if not re.search(pattern.format(name), text)]
        if unused:
            fail(f'{side} does not use {", ".join(unused)}')
    with open(args.stamp, 'w', encoding='utf-8') as f:
        f.write('')


if __name__ == '__main__':
    main()
