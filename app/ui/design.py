#!/usr/bin/python3
"""The one reader of the window's design (Unit1.ui).

Every front-end and test that needs the design takes it from here: the page's
generator and the X tests import this module; the window, the Windows window
and the C++ tests include the header it writes; the page's tests read the
JSON it writes. Which control is which of the core's six inputs is the
design's dynamic property "binds" (a link key of hands.h, or "result").

  design.py json UI HANDS_H OUT          the whole design as JSON
  design.py header UI HANDS_H OUT        the same as a C++ header (trelvana::design)
  design.py place UI NAME...             "LEFT TOP WIDTH HEIGHT" of each control, in
                                         the client area at 1x
  design.py title UI                     the window's title

Example (the design as it is):
  design.py place Unit1.ui Edit1   ->  24 96 137 21
"""
import json
import os
import re
import sys
import xml.etree.ElementTree as ET


def fail(message):
    sys.exit(f'design.py: {message}')


def prop(widget, name):
    """A property's value: string, number, bool, rect (x, y, w, h), set or enum."""
    p = widget.find(f"property[@name='{name}']")
    if p is None:
        return None
    v = p[0]
    if v.tag == 'rect':
        return tuple(int(v.find(k).text) for k in ('x', 'y', 'width', 'height'))
    if v.tag == 'number':
        return int(v.text)
    if v.tag == 'bool':
        return v.text == 'true'
    return v.text or ''


class Control:
    def __init__(self, widget, parent, base_class):
        self.name = widget.get('name')
        self.cls = widget.get('class')
        self.base = base_class.get(self.cls, self.cls)
        self.parent = parent
        self.geometry = prop(widget, 'geometry')
        self.widget = widget
        self.children = []

    def place(self):
        """(left, top, width, height) in the form's client area."""
        x = y = 0
        c = self
        while c.parent is not None:  # the form's own geometry is its size
            x += c.geometry[0]
            y += c.geometry[1]
            c = c.parent
        return (x, y) + tuple(self.geometry[2:]) if self.parent else (0, 0) + tuple(self.geometry[2:])

    def text(self):
        """What the control shows: a label's text, a frame's title, a field's text."""
        for name in ('text', 'title', 'currentText'):
            value = prop(self.widget, name)
            if value is not None:
                return value
        return ''

    def items(self):
        return [i.findtext('property/string') or '' for i in self.widget.findall('item')]


def read_design(path):
    """(the form as a Control tree, the tab order's names)."""
    root = ET.parse(path).getroot()
    base_class = {c.findtext('class'): c.findtext('extends') for c in root.iter('customwidget')}

    def walk(widget, parent):
        c = Control(widget, parent, base_class)
        c.children = [walk(w, c) for w in widget.findall('widget')]
        return c

    top = walk(root.find('widget'), None)
    tabstops = [t.text for t in root.iter('tabstop')]
    names = {c.name for c in all_controls(top)}
    missing = [t for t in tabstops if t not in names]
    if missing:
        fail(f'tab stops name no control: {missing}')
    return top, tabstops


def all_controls(c):
    yield c
    for ch in c.children:
        yield from all_controls(ch)


def find(top, name):
    for c in all_controls(top):
        if c.name == name:
            return c
    fail(f'no control {name!r} in the design')


def place(ui, name):
    """(left, top, width, height) of the named control in the client area."""
    return find(read_design(ui)[0], name).place()


def colours(ui):
    """{control name: (r, g, b)} of every control the style sheet colours."""
    top, _ = read_design(ui)
    rules = parse_qss(prop(top.widget, 'styleSheet') or '')
    out = {}
    for c in all_controls(top):
        m = re.fullmatch(r'#([0-9a-fA-F]{6})', style_of(c, rules).get('color', ''))
        if m:
            out[c.name] = tuple(int(m.group(1)[i:i + 2], 16) for i in (0, 2, 4))
    return out


# ------------------------------------------------------------- style sheet

def parse_qss(text):
    """[(class, name, subcontrol, {property: value})] in the sheet's order."""
    rules = []
    for sel, body in re.findall(r'([^{}]+)\{([^}]*)\}', text):
        decls = {}
        for d in body.split(';'):
            if ':' in d:
                k, v = d.split(':', 1)
                decls[k.strip()] = v.strip()
        for s in sel.split(','):
            s = s.strip()
            sub = None
            if '::' in s:
                s, sub = s.split('::', 1)
            m = re.fullmatch(r'([A-Za-z_]\w*)?(?:#(\w+))?', s)
            if not m:
                fail(f'style sheet selector not understood: {s!r}')
            rules.append((m.group(1), m.group(2), sub, decls))
    return rules


def style_of(control, rules, sub=None):
    """The declarations that apply to a control (type rules, then name rules)."""
    out = {}
    for by_name in (False, True):
        for cls, name, rsub, decls in rules:
            if rsub != sub or bool(name) != by_name:
                continue
            if name and name != control.name:
                continue
            if cls and cls not in (control.cls, control.base, 'QWidget'):
                continue
            out.update(decls)
    return out


def parse_font(value):
    """'bold 16px "Family"' -> (weight, size px, family)."""
    m = re.fullmatch(r'((?:bold|normal|italic)\s+)*(\d+)px\s+"([^"]+)"', value.strip())
    if not m:
        fail(f'font not understood: {value!r}')
    weight = 700 if 'bold' in value.split('"')[0] else 400
    return weight, int(m.group(2)), m.group(3)


# ------------------------------------------------------------- the bindings

def core_inputs(hands_h):
    """The core's six inputs in the recalculation's order, as hands.h lists
    them: [(key, quantity)], quantity "length", "inductance" or None (a number)."""
    with open(hands_h, encoding='utf-8') as f:
        text = f.read()
    keys = re.search(r'kLinkKeys\s*=\s*\{([^}]*)\}', text)
    units = re.search(r'kLinkUnits\s*=\s*\{([^}]*)\}', text)
    if not keys or not units:
        fail(f'no kLinkKeys or kLinkUnits in {hands_h}')
    keys = re.findall(r'"([^"]*)"', keys.group(1))
    units = [None if 'nullopt' in u else u.split('::k')[-1].strip().lower() for u in units.group(1).split(',')]
    if len(keys) != len(units) or not all(u in (None, 'length', 'inductance') for u in units):
        fail(f'kLinkKeys and kLinkUnits in {hands_h} not understood: {keys} {units}')
    return list(zip(keys, units))


def bindings(top, keys):
    """{key: control name} for the six inputs and "result", each bound once."""
    bound = {}
    for c in all_controls(top):
        key = prop(c.widget, 'binds')
        if key is None:
            continue
        if key not in keys and key != 'result':
            fail(f'{c.name} binds {key!r}, which is no input of the core ({", ".join(keys)}) nor "result"')
        if key in bound:
            fail(f'{c.name} and {bound[key]} both bind {key!r}')
        bound[key] = c.name
    unbound = [k for k in keys + ['result'] if k not in bound]
    if unbound:
        fail(f'no control binds {unbound}')
    return bound


def describe(ui, hands_h):
    """The design as plain data: what the JSON and the header hold."""
    top, tabstops = read_design(ui)
    rules = parse_qss(prop(top.widget, 'styleSheet') or '')
    inputs = core_inputs(hands_h)
    keys = [k for k, _ in inputs]
    bound = bindings(top, keys)

    def face(c, sub=None):
        st = style_of(c, rules, sub)
        out = {}
        if 'font' in st:
            weight, size, family = parse_font(st['font'])
            out['font'] = {'family': family, 'px': size, 'bold': weight >= 700}
        m = re.fullmatch(r'#([0-9a-fA-F]{6})', st.get('color', ''))
        if m:
            out['color'] = int(m.group(1), 16)
        return out

    controls = []
    for c in list(all_controls(top))[1:]:
        entry = {
            'name': c.name, 'class': c.cls, 'base': c.base, 'parent': c.parent.name,
            'place': list(c.place()), 'text': c.text(), 'items': c.items(),
            'accessibleName': prop(c.widget, 'accessibleName') or '',
            'maxLength': prop(c.widget, 'maxLength') or 0,
            'wordWrap': bool(prop(c.widget, 'wordWrap')),
            'alignment': prop(c.widget, 'alignment') or '',
            'binds': prop(c.widget, 'binds'),
        }
        entry.update(face(c))
        controls.append(entry)
    form = {'name': top.name, 'title': prop(top.widget, 'windowTitle') or '',
            'size': list(top.geometry[2:]), 'left': prop(top.widget, 'left'), 'top': prop(top.widget, 'top'),
            'styleSheet': prop(top.widget, 'styleSheet') or ''}
    form.update(face(top))
    return {'form': form, 'controls': controls, 'tabOrder': tabstops,
            'inputs': [{'key': k, 'control': bound[k], 'quantity': q} for k, q in inputs],
            'result': bound['result']}


# ------------------------------------------------------------------ writers

def cpp_string(s):
    """A C++ string literal of the UTF-8 bytes of s."""
    out = []
    for b in s.encode('utf-8'):
        out.append(chr(b) if 0x20 <= b < 0x7F and chr(b) not in '"\\?' else f'\\x{b:02x}""')
    return '"' + ''.join(out) + '"'


def header(d):
    kinds = {'QLabel': 'kLabel', 'QGroupBox': 'kFrame', 'QLineEdit': 'kField', 'QComboBox': 'kSelector'}
    lines = [
        '// Generated from the window\'s design by app/ui/design.py; do not edit.',
        '#pragma once', '', '#include <array>', '#include <cstdint>', '#include <span>', '#include <string_view>', '',
        'namespace trelvana::design {', '',
        'struct Place { int left, top, width, height; };  // in the client area, design pixels',
        'struct Face { std::string_view family; int px; bool bold; std::uint32_t color; };  // color 0xRRGGBB',
        'enum class Kind { kLabel, kFrame, kField, kSelector };',
        'struct Control {',
        '    std::string_view name, parent;  // parent "" : the form',
        '    Kind kind;',
        '    Place place;',
        '    std::string_view text;  // a label\'s text, a frame\'s title, a field\'s or selector\'s text',
        '    std::string_view accessibleName;',
        '    std::span<const std::string_view> items;  // a selector\'s entries',
        '    int maxLength;  // 0: none',
        '    bool wordWrap;',
        '    Face face;',
        '};', '']
    form = d['form']
    ff = form.get('font', {})
    lines += [f'inline constexpr std::string_view kFormName = {cpp_string(form["name"])};',
              f'inline constexpr std::string_view kTitle = {cpp_string(form["title"])};',
              f'inline constexpr int kClientWidth = {form["size"][0]}, kClientHeight = {form["size"][1]};',
              f'inline constexpr int kLeft = {form["left"] or 0}, kTop = {form["top"] or 0};',
              f'inline constexpr Face kFormFace = {{{cpp_string(ff.get("family", ""))}, {ff.get("px", 0)}, '
              f'{str(ff.get("bold", False)).lower()}, 0x{form.get("color", 0):06x}}};', '']
    for c in d['controls']:
        if c['items']:
            lines.append(f'inline constexpr std::string_view k{c["name"]}Items[] = {{'
                         + ', '.join(cpp_string(i) for i in c['items']) + '};')
    lines += ['', f'inline constexpr std::array<Control, {len(d["controls"])}> kControls = {{{{']
    for c in d['controls']:
        f = c.get('font', ff)
        parent = '' if c['parent'] == form['name'] else c['parent']
        items = f'k{c["name"]}Items' if c['items'] else '{}'
        lines.append(
            f'    {{{cpp_string(c["name"])}, {cpp_string(parent)}, Kind::{kinds[c["base"]]}, '
            f'{{{", ".join(map(str, c["place"]))}}}, {cpp_string(c["text"])}, {cpp_string(c["accessibleName"])}, '
            f'{items}, {c["maxLength"]}, {str(c["wordWrap"]).lower()}, '
            f'{{{cpp_string(f.get("family", ""))}, {f.get("px", 0)}, {str(f.get("bold", False)).lower()}, '
            f'0x{c.get("color", form.get("color", 0)):06x}}}}},')
    lines += ['}};', '',
              '// The tab order.',
              f'inline constexpr std::array<std::string_view, {len(d["tabOrder"])}> kTabOrder = {{'
              + ', '.join(cpp_string(t) for t in d['tabOrder']) + '};',
              '// The control of each of the core\'s inputs, in hands::kLinkKeys\' order',
              '// (' + ', '.join(i['key'] for i in d['inputs']) + '), and the result field.',
              f'inline constexpr std::array<std::string_view, {len(d["inputs"])}> kInputs = {{'
              + ', '.join(cpp_string(i['control']) for i in d['inputs']) + '};',
              f'inline constexpr std::string_view kResult = {cpp_string(d["result"])};', '',
              '// The control of that name; a name not in the design is a fault of the caller.',
              'constexpr const Control& Named(std::string_view name) {',
              '    for (const Control& c : kControls)',
              '        if (c.name == name) return c;',
              '    throw "no such control in the design";',
              '}', '',
              '}  // namespace trelvana::design', '']
    return '\n'.join(lines)


def write(path, text):
    """Writes only a changed text, so nothing rebuilds for nothing."""
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main(argv):
    if len(argv) >= 4 and argv[0] in ('json', 'header') and len(argv) == 4:
        d = describe(argv[1], argv[2])
        write(argv[3], json.dumps(d, ensure_ascii=False, indent=1) + '\n' if argv[0] == 'json' else header(d))
    elif len(argv) >= 2 and argv[0] == 'place':
        for name in argv[2:]:
            print(*place(argv[1], name))
    elif len(argv) == 2 and argv[0] == 'title':
        top, _ = read_design(argv[1])
        print(prop(top.widget, 'windowTitle') or fail('the design has no window title'))
    else:
        fail('usage: design.py json|header UI HANDS_H OUT | place UI NAME... | title UI')


if __name__ == '__main__':
    main(sys.argv[1:])
