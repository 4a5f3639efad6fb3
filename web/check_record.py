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


def header_records(path):
    """{name: tag code} of enum Record, and kLengthBytes."""
    text = read(path)
    body = re.search(r'enum class Record : char \{\n(.*?)\n\};', text, re.S)
    if not body:
        fail(f'{path}: no "enum class Record : char {{ ... }};"')
    records = {}
    for line in body.group(1).split('\n'):
        m = re.fullmatch(r"\s*(k\w+) = '(.)',\s*//.*", line)
        if not m:
            fail(f'{path}: a line of Record not understood: {line!r}')
        records[m.group(1)] = ord(m.group(2))
    length = re.search(r'inline constexpr int kLengthBytes = (\d+);', text)
    if not length:
        fail(f'{path}: no kLengthBytes')
    return records, int(length.group(1))


def reader_records(path):
    """{name: tag code} of the reader's table, and its kLengthBytes."""
    text = read(path)
    body = re.search(r'const Record = Object\.freeze\(\{\n(.*?)\n\s*\}\);', text, re.S)
    if not body:
        fail(f'{path}: no "const Record = Object.freeze({{ ... }});"')
    records = {}
    for line in body.group(1).split('\n'):
        m = re.fullmatch(r'\s*(k\w+): 0x([0-9A-Fa-f]{2}),', line)
        if not m:
            fail(f'{path}: a line of Record not understood: {line!r}')
        records[m.group(1)] = int(m.group(2), 16)
    length = re.search(r'const kLengthBytes = (\d+);', text)
    if not length:
        fail(f'{path}: no kLengthBytes')
    return records, int(length.group(1)), text


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--header', required=True)
    ap.add_argument('--writer', required=True, help='the C++ side, naming Record::kName')
    ap.add_argument('--reader', required=True, help='the JavaScript side, naming Record.kName')
    ap.add_argument('--stamp', required=True, help='touched when the check passes')
    args = ap.parse_args()

    records, length = header_records(args.header)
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
