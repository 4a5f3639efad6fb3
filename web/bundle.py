#!/usr/bin/python3
"""Bundles the page's ES modules into classic scripts, for a page of one file.

The page's scripts are written as modules that import each other (node's
checks import the same files). Inline in the page they are classic scripts:
a page opened from file:// reaches an inline module only through a data:
address, which Chromium runs once the whole page is read, a load each, and
the head must start the core's module while the rest is still being read.

Each module becomes a function scope of its own, run once, after the
modules it imports; an import is a constant taken from the exports of the
module it names. Only the forms the page uses are taken, one statement to a
line's start at the top level:

  import { a, b as c } from './x.js';
  export function f() {}   export async function f() {}   export class C {}
  export const k = ...;    export { a, b as c };

Anything else stops the build with what was found and where: a default
export or import, a namespace or a bare import, a specifier that is not a
relative path, a re-export, import() or import.meta, export let or var (the
bundle would not follow a later assignment), an import cycle, a name
imported that its module does not export.

One entry makes one script; two make two (the head's and the end of the
body's). A module goes into the first script that needs it, and the second
reaches the first's modules through one global constant, the hand-off,
which holds just the modules it imports from.

  bundle.py --hand-off NAME ENTRY...   writes {"scripts": [...], "graph": [...]}
                                        as JSON, or the refusal on stderr
"""
import argparse
import json
import os
import re
import sys

NAME = r'[A-Za-z_$][\w$]*'


class Refused(Exception):
    """The module graph is outside what the bundle takes; the message says
    what and where."""


class Module:
    def __init__(self, path, key):
        self.path = path
        self.key = key  # its path relative to the entries' folder, as the page names it
        self.imports = []  # (local name, imported name, the imported file, where: 'file:line')
        self.exports = {}  # exported name -> local name
        self.body = ''
        self.var = ''  # the bundle's constant for its exports


def line_of(text, at):
    return text.count('\n', 0, at) + 1


def names(listed, where):
    """'a, b as c' -> [(a, a), (b, c)]: the name written first, then the
    name after `as` (or the same)."""
    out = []
    for item in listed.split(','):
        item = item.strip()
        if not item:
            continue
        m = re.fullmatch(rf'({NAME})(?:\s+as\s+({NAME}))?', item)
        if not m:
            raise Refused(f'{where}: {item!r} is not a name (or "name as other")')
        out.append((m.group(1), m.group(2) or m.group(1)))
    return out


# Statements at a line's start that are refused: (pattern, why).
NAMED_ONLY = 'the bundle takes named imports and exports only'
NOT_FOLLOWED = 'the bundle would not follow a later assignment'
IMPORT_REFUSED = [
    (r'import\s*\*', f'a namespace import (import * as); {NAMED_ONLY}'),
    (r'import\s*[\'"]', f'an import for its side effects alone; {NAMED_ONLY}'),
    (rf'import\s+{NAME}', f'a default import; {NAMED_ONLY}'),
]
EXPORT_REFUSED = [
    (r'export\s+default\b', f'a default export; {NAMED_ONLY}'),
    (r'export\s*\*', f'a re-export of everything (export * from); {NAMED_ONLY}'),
    (r'export\s*\{[^}]*\}\s*from\b', f'a re-export (export {{ ... }} from); {NAMED_ONLY}'),
    (r'export\s+(?:let|var)\b', f'export let or var ({NOT_FOLLOWED})'),
]
IMPORT = re.compile(r'import\s*\{([^}]*)\}\s*from\s*([\'"])([^\'"\n]*)\2[ \t]*;?[ \t]*\n?')
EXPORT_LIST = re.compile(r'export\s*\{([^}]*)\}[ \t]*;?[ \t]*\n?')
EXPORT_DECLARATION = re.compile(rf'export\s+((?:async\s+)?function\b\s*\*?\s*({NAME})|class\s+({NAME})|const\s+({NAME})\s*=)')


def parse(module, text):
    """Fills in the module's imports, exports and body (the text without
    its import and export statements). Specifiers stay as written."""
    where = lambda at: f'{module.key}:{line_of(text, at)}'
    for pattern, what in ((r'\bimport\s*\(', 'import() (dynamic import)'), (r'\bimport\s*\.\s*meta\b', 'import.meta')):
        m = re.search(pattern, text)
        if m:
            raise Refused(f'{where(m.start())}: {what}; the bundle takes static imports only')
    m = re.search(r'^[ \t]+(?:import|export)\b(?!\s*[.(:=,;)])', text, re.M)
    if m:
        raise Refused(f'{where(m.start())}: an import or export indented; the bundle takes them at a line\'s start only')
    body, kept = [], 0
    specifiers = []
    for m in re.finditer(r'^(?:import|export)\b', text, re.M):
        at = m.start()
        body.append(text[kept:at])
        kept = at
        refused = IMPORT_REFUSED if m.group(0) == 'import' else EXPORT_REFUSED
        for pattern, what in refused:
            if re.match(pattern, text[at:]):
                raise Refused(f'{where(at)}: {what}')
        if m.group(0) == 'import':
            s = IMPORT.match(text, at)
            if not s:
                raise Refused(f'{where(at)}: an import not understood; the bundle takes import {{ a, b }} from \'./x.js\'')
            specifier = s.group(3)
            if not specifier.startswith(('./', '../')):
                raise Refused(f'{where(at)}: {specifier!r} is not a relative path (./ or ../); '
                              'the bundle takes the page\'s own modules only')
            for imported, local in names(s.group(1), where(at)):
                if imported == 'default':
                    raise Refused(f'{where(at)}: a default import; {NAMED_ONLY}')
                specifiers.append((local, imported, specifier, where(at)))
            kept = s.end()
            continue
        s = EXPORT_LIST.match(text, at)
        if s:
            listed = names(s.group(1), where(at))
            kept = s.end()
        else:
            s = EXPORT_DECLARATION.match(text, at)
            if not s:
                raise Refused(f'{where(at)}: an export not understood; the bundle takes export function, '
                              'async function, class, const name = and export { a, b }')
            name = s.group(2) or s.group(3) or s.group(4)
            listed = [(name, name)]
            kept = at + len('export')
            while text[kept] in ' \t\n':
                kept += 1
        for local, exported in listed:
            if exported in module.exports:
                raise Refused(f'{where(at)}: {exported} exported twice')
            module.exports[exported] = local
    body.append(text[kept:])
    module.body = ''.join(body)
    for local in module.exports.values():
        m = re.search(rf'^(?:let|var)\s+{re.escape(local)}\b', module.body, re.M)
        if m:
            raise Refused(f'{module.key}: {local} is declared with let or var and exported ({NOT_FOLLOWED})')
    return specifiers


def read_graph(entries):
    """The modules the entries import, directly or not, each once: {path:
    Module}, and the order to run them in (every module after those it
    imports), as a list of paths for each entry."""
    base = os.path.dirname(os.path.abspath(entries[0]))
    modules, orders = {}, []

    def visit(path, chain, order):
        if path in chain:
            cycle = chain[chain.index(path):] + [path]
            raise Refused('an import cycle: ' + ' -> '.join(modules[p].key for p in cycle))
        if path in order:
            return
        module = modules.get(path)
        if module is None:
            module = modules[path] = Module(path, os.path.relpath(path, base))
            with open(path, encoding='utf-8') as f:
                found = parse(module, f.read())
            for local, imported, specifier, where in found:
                target = os.path.normpath(os.path.join(os.path.dirname(path), specifier))
                if not os.path.isfile(target):
                    raise Refused(f'{where}: {specifier!r}: no such file ({target})')
                module.imports.append((local, imported, target, where))
            locals_ = [local for local, _, _, _ in module.imports]
            twice = sorted({n for n in locals_ if locals_.count(n) > 1})
            if twice:
                raise Refused(f'{module.key}: {", ".join(twice)} imported twice')
        for target in dict.fromkeys(t for _, _, t, _ in module.imports):
            visit(target, chain + [path], order)
        for local, imported, target, where in module.imports:
            if imported not in modules[target].exports:
                offered = ', '.join(sorted(modules[target].exports)) or 'nothing'
                raise Refused(f'{where}: {imported} is not exported by {modules[target].key} (it exports {offered})')
        order.append(path)

    for entry in entries:
        path = os.path.normpath(os.path.abspath(entry))
        order = []
        visit(path, [], order)
        orders.append(order)
    return modules, orders


def name_modules(modules):
    """Each module's constant in the bundle: from its file's name, and not
    a name any module's text holds."""
    texts = ''.join(m.body for m in modules.values())
    taken = set()
    for module in modules.values():
        stem = re.sub(r'\W', '_', os.path.splitext(os.path.basename(module.path))[0])
        var, n = f'module${stem}', 1
        while var in taken or re.search(rf'(?<![\w$]){re.escape(var)}(?![\w$])', texts):
            n += 1
            var = f'module${stem}{n}'
        taken.add(var)
        module.var = var


def module_scope(module, modules):
    """The module as a function scope of its own, run once: its imports,
    its text, and the object of its exports."""
    imports = {}
    for local, imported, target, _ in module.imports:
        imports.setdefault(modules[target].var, []).append(imported if imported == local else f'{imported}: {local}')
    head = ''.join(f'const {{ {", ".join(bound)} }} = {var};\n' for var, bound in imports.items())
    exports = ', '.join(local if local == name else f'{name}: {local}' for name, local in module.exports.items())
    body = module.body if module.body.endswith('\n') else module.body + '\n'
    return (f'// ==== module {module.key}\nconst {module.var} = (function () {{\n{head}{body}'
            f'return {{{f" {exports} " if exports else ""}}};\n}})();\n')


def bundle(entries, hand_off):
    """The scripts for the entries, in order, and the graph: for each
    module in the order it runs, its key, its script and what it imports
    from which module."""
    if not 1 <= len(entries) <= 2:
        raise Refused(f'{len(entries)} entries; the bundle makes one script or two (the head\'s and the body\'s)')
    modules, orders = read_graph(entries)
    name_modules(modules)
    placed = {}
    for i, order in enumerate(orders):
        for path in order:
            placed.setdefault(path, i)
    # The first script's modules that the second imports from.
    crossing = [p for p in orders[0]
                if any(placed[q] == 1 and any(t == p for _, _, t, _ in modules[q].imports) for q in modules)]
    scripts = []
    for i, order in enumerate(orders):
        parts = ["'use strict';\n"]
        if i == 1:
            parts += [f'const {modules[p].var} = {hand_off}[{json.dumps(modules[p].key)}];\n' for p in crossing]
        parts += [module_scope(modules[p], modules) for p in order if placed[p] == i]
        if i == 0 and len(orders) == 2:
            handed = ', '.join(f'{json.dumps(modules[p].key)}: {modules[p].var}' for p in crossing)
            parts.append(f'return {{ {handed} }};\n')
            scripts.append(f'const {hand_off} = (function () {{\n{"".join(parts)}}})();')
        else:
            scripts.append(f'(function () {{\n{"".join(parts)}}})();')
    graph = []
    for i, order in enumerate(orders):
        for p in order:
            if placed[p] != i:
                continue
            imports = {}
            for _, imported, t, _ in modules[p].imports:
                imports.setdefault(modules[t].key, []).append(imported)
            graph.append({'module': modules[p].key, 'script': i, 'imports': imports})
    return scripts, graph


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--hand-off', required=True, help="the global constant that carries the first script's modules to the second")
    ap.add_argument('entries', nargs='+')
    args = ap.parse_args()
    try:
        scripts, graph = bundle(args.entries, args.hand_off)
    except Refused as e:
        sys.exit(f'bundle.py: {e}')
    json.dump({'scripts': scripts, 'graph': graph}, sys.stdout, indent=1)
    sys.stdout.write('\n')


if __name__ == '__main__':
    main()
