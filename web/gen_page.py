#!/usr/bin/python3
"""Generates the browser page from the window's design (app/ui/Unit1.ui).

Every control, its position, size, text, font, colour, accessible name and
list entries, and the tab order, come from the .ui file; the page's script
binds the controls to the core. The design's faces are embedded as subsets
of the font files that fontconfig finds for them (Debian's fonts-liberation
and fonts-dejavu-core), with their licences in FONTS-LICENSE.txt beside the
page. Opened from disk the page fetches nothing; served over http(s) it
asks for the web app manifest and service worker written beside it.

The page's scripts are ES modules, bundled here into its two classic
scripts (web/bundle.py): the head's, which makes the design's faces, and
the end of the body's, which compiles the core (its bytes stand just
before it, after the form, which paints first) and binds the controls.

  gen_page.py --ui Unit1.ui --hands hands.h --module trelvana_wasm.wasm --head modules/start.js
              --body modules/page.js --icon trelvana.png --app-icon trelvana.svg
              --program Trelvana --source-root . --out-dir site
"""
import argparse
import base64
import collections
import gzip
import hashlib
import html
import json
import io
import logging
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

import bundle
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'app', 'ui'))
import design as design_reader  # noqa: E402
from design import all_controls, parse_font, parse_qss, prop, read_design, style_of  # noqa: E402
from fontTools import subset as ftsubset
from fontTools.ttLib import TTFont

# What a typed text may hold besides the design's own characters (printable
# ASCII and Latin-1: "µH" typed into a selector shows in its face).
TYPED = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100))

# The design's language: Serbian words ("kalem", "precnik") in Latin letters
# (Serbo-Croatian's "sh" is deprecated and canonicalises to this tag).
LANG = 'sr-Latn'

# A list entry's height in CSS px: the design's, and where the pointer is a
# finger (a target of 24 px on a phone's screen from 320 px wide up, where
# the design's width is scaled by 320/283, about 1.13).
ENTRY = 16
TOUCH = 22
# Where the pointer is a finger, how far a field's or drop button's hit area
# reaches past what is drawn (CSS px): the design's 21 px fields become 25,
# 28 px on a 320 px screen; what is drawn stays the design's.
HIT = 2
# The drop button's width with its separator (Qt's Fusion style, 24 px on a
# phone's screen as it is).
DROP = 20
# A list's border and padding, above and below its entries together.
LIST_FRAME = 4

# Qt's default palette, for the colour roles the style sheet names.
PALETTE = {'mid': '#b8b8b8'}


def fail(message):
    sys.exit(f'gen_page.py: {message}')


def border_css(value):
    """A frame's border. A groove as Qt draws it: a line of the colour
    outside, a light one inside, the light one outside on the right and at
    the bottom (a browser's groove shades the colour instead)."""
    m = re.fullmatch(r'2px\s+groove\s+(#[0-9a-fA-F]{6})', value)
    if not m:
        return f'border:{value};'
    return f'right:1px;bottom:1px;border:1px solid {m.group(1)};box-shadow:1px 1px 0 #fff,inset 1px 1px 0 #fff;'


def css_value(value):
    return re.sub(r'palette\((\w+)\)', lambda m: PALETTE[m.group(1)], value)


# ------------------------------------------------------------------- fonts

def font_file(family, weight):
    pattern = f'{family}:weight={"200" if weight >= 700 else "80"}'
    out = subprocess.run(['fc-match', '-f', '%{file}\n%{family}\n%{weight}', pattern],
                         capture_output=True, text=True, check=True).stdout.split('\n')
    families = out[1].split(',') if len(out) > 1 else []
    if family not in families:
        fail(f'fontconfig has no "{family}" (it offers {out[1] if len(out) > 1 else "nothing"} for it): '
             'install fonts-liberation and fonts-dejavu-core (scripts/install-deps.sh web)')
    return out[0]


def subset_woff2(path, codepoints):
    logging.getLogger('fontTools').setLevel(logging.ERROR)  # tables it drops (FFTM) are no news
    font = TTFont(path, recalcTimestamp=False)  # the build time in the faces would make every page differ
    options = ftsubset.Options()
    options.flavor = 'woff2'
    options.layout_features = []
    options.hinting = False
    options.desubroutinize = True
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]  # copyright, names, version, licence
    sub = ftsubset.Subsetter(options)
    sub.populate(unicodes=sorted(codepoints))
    sub.subset(font)
    buf = io.BytesIO()
    font.flavor = 'woff2'
    font.save(buf)
    return buf.getvalue()


# -------------------------------------------------------------------- page

def px(n):
    return f'{n}px'


def scaled(css):
    """Every length in px as a multiple of the form's unit --u."""
    return re.sub(r'\b(\d+(?:\.\d+)?)px\b', r'calc(\1*var(--u))', css)


def write_app(args, page, window_title):
    """The web app beside the page: its manifest, icons and service worker."""
    with open(args.app_icon, 'rb') as f:
        svg = f.read()
    with open(args.icon, 'rb') as f:
        png = f.read()
    width, height = int.from_bytes(png[16:20], 'big'), int.from_bytes(png[20:24], 'big')
    files = {'icon.svg': svg, f'icon-{width}.png': png}
    manifest = {
        'name': window_title, 'short_name': args.program, 'lang': LANG,
        'start_url': './', 'scope': './', 'display': 'standalone', 'background_color': '#efefef',
        'icons': [{'src': 'icon.svg', 'sizes': 'any', 'type': 'image/svg+xml'},
                  {'src': f'icon-{width}.png', 'sizes': f'{width}x{height}', 'type': 'image/png'}],
    }
    files['manifest.webmanifest'] = json.dumps(manifest, ensure_ascii=False, indent=1).encode()
    kept = ['./', 'FONTS-LICENSE.txt'] + list(files)
    version = hashlib.sha256(page.encode() + b''.join(files.values())).hexdigest()[:16]
    files['sw.js'] = f'''// Keeps the page for use with no network: the network first, and what it
// answers kept; offline the kept answer. A new page replaces the cache.
const CACHE = 'trelvana-{version}';
self.addEventListener('install', (e) => {{
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll({json.dumps(kept)})).then(() => self.skipWaiting()));
}});
self.addEventListener('activate', (e) => {{
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
}});
self.addEventListener('fetch', (e) => {{
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== location.origin) return;
  e.respondWith(fetch(e.request).then((answer) => {{
    if (answer.ok) {{
      const copy = answer.clone();
      e.waitUntil(caches.open(CACHE).then((c) => c.put(e.request, copy)));
    }}
    return answer;
  }}).catch(() => caches.match(e.request, {{ ignoreSearch: true }})
    .then((kept) => kept || (e.request.mode === 'navigate' ? caches.match('./') : Response.error()))));
}});
'''.encode()
    for name, data in files.items():
        with open(os.path.join(args.out_dir, name), 'wb') as f:
            f.write(data)


def parse_args():
    ap = argparse.ArgumentParser()
    ap.add_argument('--ui', required=True)
    ap.add_argument('--hands', required=True, help="the core's hands.h: its inputs, in the recalculation's order")
    ap.add_argument('--module', required=True, help="the core's WebAssembly module, which the head's script loads")
    ap.add_argument('--head', required=True, help="the module the head's script runs; the modules it imports are beside it")
    ap.add_argument('--body', required=True, help="the module the end of the body's script runs")
    ap.add_argument('--icon', required=True)
    ap.add_argument('--app-icon', required=True, help='the icon as SVG, for the web app manifest')
    ap.add_argument('--program', required=True,
                    help="the desktop executable's path: the core takes the boxes' captions from it")
    ap.add_argument('--source-root', required=True, help="the page's first comment names sources relative to it")
    ap.add_argument('--out-dir', required=True)
    return ap.parse_args()


# The global constant by which the head's script hands its modules (the
# core on its way) to the end of the body's.
HAND_OFF = 'TrelvanaHandOff'


def provenance(args, graph):
    """The page's first comment: what it is made from, and how."""
    def src(path):
        return os.path.relpath(path, args.source_root)
    width = max(len(m['module']) for m in graph)
    def scripts(i):
        for m in graph:
            if m['script'] == i:
                imports = '; '.join(f'{", ".join(names)} from {key}' for key, names in m['imports'].items())
                yield f'      {m["module"]:{width}}' + (f'  imports {imports}' if imports else '')
    return '\n'.join([
        'Generated; do not edit. Made by web/gen_page.py when the web preset builds',
        '(cmake --workflow --preset web; target web_page), from',
        f'  {src(args.ui)}: the design (controls, places, sizes, texts, faces, colours, tab order)',
        '  the page\'s ES modules, in web/ (but trelvana_wasm.js: Emscripten\'s loader of',
        '  the core, with web/core_export.js appended), bundled by web/bundle.py into',
        '  two scripts, each module run after those it imports:',
        '    the head\'s',
        *scripts(0),
        f'    the end of the body\'s (the head\'s modules reach it through {HAND_OFF})',
        *scripts(1),
        f'  {os.path.basename(args.module)}: core/ and web/api.cpp compiled to WebAssembly (the block core-module)',
        f'  {src(args.icon)}: the icon',
        'and subsets of the design\'s faces (below).'])


class Faces:
    """The design's faces, (family, weight), and the characters drawn in each."""

    def __init__(self):
        self.chars = {}

    def rule(self, st, texts, typed):
        """The CSS font of declarations `st`; `texts` (and, if `typed`, what
        a typed text may hold) are drawn in it."""
        if 'font' not in st:
            return ''
        weight, size, family = parse_font(st['font'])
        chars = self.chars.setdefault((family, weight), set())
        for t in texts:
            chars.update(ord(ch) for ch in t)
        if typed:
            chars.update(TYPED)
        generic = 'monospace' if 'Mono' in family else 'sans-serif'
        return f'font: {"bold " if weight >= 700 else ""}{size}px "{family}", {generic};'


def box(c):
    x, y, w, h = c.geometry
    return f'left:{px(x)};top:{px(y)};width:{px(w)};height:{px(h)};'


def find_title(top, rules):
    """The title: the topmost label on the form drawn larger than the form's
    text, or None."""
    form_size = parse_font(style_of(top, rules).get('font', '0px "x"'))[1]
    labels = [c for c in top.children if c.base == 'QLabel' and 'font' in style_of(c, rules)]
    labels = [c for c in labels if parse_font(style_of(c, rules)['font'])[1] > form_size]
    return min(labels, key=lambda c: c.geometry[1]) if labels else None


def label_fields(top):
    """Each label's field: the nearest field above it, in the same frame,
    across the label's middle (the design writes a field's name under it)."""
    out = {}
    def walk(c):
        fields = [f for f in c.children if f.base in ('QLineEdit', 'QComboBox')]
        for lab in c.children:
            if lab.base != 'QLabel':
                continue
            x, y, w, _ = lab.geometry
            above = [f for f in fields if f.geometry[1] + f.geometry[3] <= y and f.geometry[0] <= x + w / 2 <= f.geometry[0] + f.geometry[2]]
            if above:
                out[lab.name] = max(above, key=lambda f: f.geometry[1])
        for ch in c.children:
            walk(ch)
    walk(top)
    return out


def render_form(top, tabstops, rules, faces, bound):
    """The form's controls as HTML (in reading order) and their CSS rules.
    Focusable controls follow the design's tab order, the rest come after
    them; the title is a heading, and first."""
    order = {name: i for i, name in enumerate(tabstops)}
    title_label = find_title(top, rules)
    labelled = label_fields(top)
    css = []

    def first_stop(c):
        return min([order.get(d.name, len(order)) for d in all_controls(c)])

    def reading_order(c):
        return (c is not title_label, first_stop(c))

    def render(c, out):
        st = style_of(c, rules)
        heading = c is title_label
        colour = f'color:{css_value(st["color"])};' if 'color' in st else ''
        attrs = f'id="{c.name}" data-ui-class="{c.cls}"'
        # Which of the core's inputs (or the result) the control is.
        if c.name in bound:
            key, quantity = bound[c.name]
            attrs += f' data-binds="{key}"' + (f' data-quantity="{quantity}"' if quantity else '')
        name = prop(c.widget, 'accessibleName')
        if c.base == 'QLabel':
            text = prop(c.widget, 'text') or ''
            align = prop(c.widget, 'alignment') or ''
            wrap = prop(c.widget, 'wordWrap')
            cls = 'label' + (' wrap' if wrap else '') + (' top' if 'AlignTop' in align else '')
            css.append(f'#{c.name}{{{box(c)}{faces.rule(st, [text], False)}{colour}}}')
            # A tap on a field's name focuses the field.
            field = labelled.get(c.name)
            tag = 'h1' if heading else 'label' if field else 'div'
            target = ''
            if field:
                target = f' for="{field.name}-text"' if field.base == 'QComboBox' else f' for="{field.name}"'
            out.append(f'<{tag} {attrs} class="{cls}"{target}>{html.escape(text)}</{tag}>')
        elif c.base == 'QGroupBox':
            title = prop(c.widget, 'title') or ''
            tst = style_of(c, rules, 'title')
            frame = ''
            if 'border' in st:
                frame += border_css(css_value(st['border']))
            if 'margin-top' in st:
                frame += f'top:{st["margin-top"]};'
            title_css = ''.join(f'{k}:{v};' for k, v in tst.items() if k in ('left', 'padding'))
            css.append(f'#{c.name}{{{box(c)}{faces.rule(st, [title], False)}{colour}}}')
            css.append(f'#{c.name}>.frame{{{frame}}}#{c.name}>.title{{{title_css}}}')
            out.append(f'<div {attrs} class="group" role="group" aria-labelledby="{c.name}-title">'
                       f'<div class="frame"></div><span class="title" id="{c.name}-title">{html.escape(title)}</span>')
            for ch in sorted(c.children, key=first_stop):
                render(ch, out)
            out.append('</div>')
        elif c.base == 'QLineEdit':
            text = prop(c.widget, 'text') or ''
            css.append(f'#{c.name}{{{box(c)}{faces.rule(st, [text], True)}{colour}}}')
            x, y, w, h = c.geometry
            css.append(f'#{c.name}-hit{{left:{px(x)};top:{px(y - HIT)};width:{px(w)};height:{px(h + 2 * HIT)}}}')
            out.append(f'<span class="hit" id="{c.name}-hit" data-for="{c.name}" aria-hidden="true"></span>')
            out.append(f'<input {attrs} class="edit" type="text" inputmode="decimal" value="{html.escape(text)}"'
                       f' aria-label="{html.escape(name or "")}" autocomplete="off" spellcheck="false">')
        elif c.base == 'QComboBox':
            items = [i.find("property[@name='text']/string").text for i in c.widget.findall('item')]
            text = prop(c.widget, 'currentText') or ''
            css.append(f'#{c.name}{{{box(c)}}}#{c.name}>input,#{c.name}>ul{{{faces.rule(st, items + [text], True)}}}'
                       f'#{c.name}>input,#{c.name}>ul,#{c.name}>.drop{{{colour}}}')
            shown = min(len(items), prop(c.widget, "maxVisibleItems") or 10)
            # Its border and padding around the entries shown: a list whose
            # entries fit is no scroll container (one would take the focus
            # on Tab, and the wheel would move it; a popover's own style
            # makes every list one).
            scroll = 'overflow-y:auto;' if len(items) > shown else ''
            css.append(f'#{c.name}{{anchor-name:--{c.name}}}#{c.name}>ul{{position-anchor:--{c.name};{scroll}'
                       f'height:{ENTRY * shown + LIST_FRAME}px;--touch-height:{TOUCH * shown + LIST_FRAME}px}}')
            lid = f'{c.name}-list'
            out.append(f'<div {attrs} class="combo"><input type="text" id="{c.name}-text" value="{html.escape(text)}"'
                       f' role="combobox" aria-label="{html.escape(name or "")}" aria-expanded="false"'
                       f' aria-controls="{lid}" aria-autocomplete="none" autocomplete="off" spellcheck="false">'
                       f'<span class="drop" aria-hidden="true"></span><ul id="{lid}" role="listbox" popover="manual"'
                       f' aria-label="{html.escape(name or "")}" hidden>')
            for i, item in enumerate(items):
                out.append(f'<li role="option" id="{c.name}-{i}">{html.escape(item)}</li>')
            out.append('</ul></div>')
        else:
            fail(f'{c.name}: no page control for {c.cls}')

    body = []
    for c in sorted(top.children, key=reading_order):
        render(c, body)
    return body, css


def describe(top, rules, tabstops):
    """The page's description for search results and shared links: the
    heading, then the fields' names in the tab order."""
    title = find_title(top, rules)
    names = {f.name: lab for lab, f in label_fields(top).items()}
    labels = {c.name: c for c in all_controls(top)}
    words = [prop(labels[names[t]].widget, 'text') for t in tabstops if t in names]
    return (prop(title.widget, 'text') if title else '') + ': ' + ', '.join(words) + '.'


def make_form_css(top, css, form_font):
    """The form's rules: every length in units of --u (1px), which the
    start-up script raises where a minimum font size would otherwise enlarge
    the smaller texts alone."""
    w, h = top.geometry[2], top.geometry[3]
    return scaled(f'''#TForm1{{position:relative;width:{px(w)};height:{px(h)};{form_font}background:ButtonFace;overflow:hidden}}
#TForm1 *{{box-sizing:border-box}}
.label,.group,.edit,.combo,.frame,.title,.hit{{position:absolute;margin:0}}
.hit{{display:none}}
.label{{white-space:nowrap;display:flex;align-items:center;overflow:hidden}}
.label.wrap{{white-space:normal;display:block}}
.label.top{{align-items:flex-start}}
.frame{{left:0;right:0;bottom:0}}
.title{{top:0;background:ButtonFace;white-space:nowrap;line-height:1}}
.edit,.combo>input{{border:1px solid #a0a0a0;border-radius:2px;background:Field;padding:0 2px}}
.edit:focus,.combo>input:focus{{outline:2px solid Highlight;outline-offset:-2px;border-color:Highlight}}
.combo>input{{position:absolute;left:0;top:0;width:100%;height:100%;padding-right:{DROP + 1}px}}
.drop{{position:absolute;right:1px;top:1px;bottom:1px;width:{DROP}px;border-left:1px solid #bdbdbd;background:linear-gradient(#fdfdfd,#eeeeee);cursor:default}}
.drop::after{{content:"";position:absolute;left:4.5px;top:7px;width:8px;height:4.5px;background:currentColor;opacity:.64;clip-path:polygon(0 0,100% 0,50% 100%)}}
.combo>ul{{position:fixed;inset:auto;top:anchor(bottom);left:anchor(left);width:anchor-size(width);position-try-fallbacks:flip-block;margin:0;padding:1px 0;list-style:none;color:inherit;background:Field;border:1px solid #606060;overflow:visible}}
.combo>ul[hidden]{{display:none}}
.combo li{{height:{ENTRY}px;line-height:{ENTRY}px;padding:0 2px;white-space:nowrap;cursor:default}}
.combo li[aria-selected=true]{{background:Highlight;color:HighlightText}}
{chr(10).join(css)}
.live{{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);white-space:nowrap}}
@media (pointer:coarse){{
.combo li{{height:{TOUCH}px;line-height:{TOUCH}px}}
#TForm1 .combo>ul{{height:var(--touch-height)}}
dialog.box button{{min-height:24px}}
.hit{{display:block}}
.combo::before{{content:"";position:absolute;left:0;right:0;top:calc(-1*{HIT}px);bottom:calc(-1*{HIT}px)}}
.drop::before{{content:"";position:absolute;inset:calc(-1*{HIT}px)}}
}}''')


def embed_faces(faces):
    """A block of the page per face, its subset as WOFF2 in base64; and the
    font files they were cut from."""
    blocks = []
    sources = set()
    for (family, weight), chars in sorted(faces.chars.items()):
        path = font_file(family, weight)
        sources.add(path)
        data = base64.b64encode(subset_woff2(path, chars)).decode()
        blocks.append(f'<script type="font/woff2" data-face="{html.escape(family)}" data-weight="{weight}">{data}</script>')
    return blocks, sources


def font_notice(sources):
    return ('Fonts: subsets of ' + ', '.join(sorted(os.path.basename(s) for s in sources)) +
            ' (Liberation: GPL-2 with the font exception; DejaVu: Bitstream Vera and public domain),'
            ' embedded unaltered; their licences are in FONTS-LICENSE.txt beside this page.')


def read_scripts(args):
    """The head's and the body's scripts, bundled from the modules and
    checked to be inlinable, and the module graph."""
    try:
        scripts, graph = bundle.bundle([args.head, args.body], HAND_OFF)
    except bundle.Refused as e:
        fail(f'the page\'s modules: {e}')
    for script in scripts:
        if '</script' in script.lower():
            fail('a script holds "</script": it cannot be inlined')
    return scripts, graph


def read_base64(path):
    with open(path, 'rb') as f:
        return base64.b64encode(f.read()).decode()


# The characters that carry bytes in a block of the page, one byte each:
# codes 1 to 127 but CR and '<' (the HTML parser turns a NUL or a CR into
# another character, and '<' may end the block), then 256 up, which are two
# bytes in UTF-8. web/bytes.js reads them in the same order.
BYTE_CHARS = [c for c in range(1, 128) if c not in (0x0D, 0x3C)] + list(range(256, 256 + 131))


def character_bytes(data):
    r"""Bytes as text, a character each, the commonest byte values taking
    the one-byte characters; and the byte values in that order (hex), which
    the block carries as its data-order. For the core's module, whose bytes
    are far from even, this is a fifth shorter than base64 and keeps the bytes'
    own repetitions, so the page compresses by as much as the module does:
    e.g. 164 KB against base64's 208, 53 KB with brotli against 69.
      character_bytes(b'\x07\x00\x07') -> ('\x01\x02\x01', '0700' '01' '02' ... 'ff')
    (byte 7 is the commonest, then 0, then the rest by value)."""
    counts = collections.Counter(data)
    order = sorted(range(256), key=lambda b: (-counts[b], b))
    char_of = {b: chr(c) for b, c in zip(order, BYTE_CHARS)}
    return ''.join(char_of[b] for b in data), bytes(order).hex()


def assemble_page(args, top, keys, window_title, description, body, form_css, form_font, smallest, face_blocks, notice):
    """The page: the form's HTML and CSS, the faces, the scripts and the
    core's module inlined."""
    (head, body_script), graph = read_scripts(args)
    icon = read_base64(args.icon)
    with open(args.module, 'rb') as f:
        module, module_order = character_bytes(f.read())
    w = top.geometry[2]
    return f'''<!DOCTYPE html>
<html lang="{LANG}" data-program="{html.escape(args.program)}">
<head>
<meta charset="utf-8">
<!-- {provenance(args, graph)} -->
<!-- {notice} -->
<meta name="viewport" content="width={w}">
<title>{html.escape(window_title)}</title>
<meta name="description" content="{html.escape(description)}">
<link rel="icon" href="data:image/png;base64,{icon}">
<style>
html,body{{margin:0;background:ButtonFace}}
:root{{--u:1px}}
{form_css}
@media (forced-colors:active){{
.drop{{border-left-color:ButtonText}}
.drop::after{{forced-color-adjust:none;background:ButtonText;opacity:1}}
/* The forced text colour is drawn on a backplate of the canvas colour, which
   hides HighlightText: the current entry keeps its system colours alone. */
.combo li[aria-selected=true]{{forced-color-adjust:none;background:Highlight;color:HighlightText}}
}}
dialog.box{{padding:0;border:1px solid #606060;background:ButtonFace;{form_font}min-width:180px}}
dialog.box::backdrop{{background:transparent}}
dialog.box .caption{{padding:4px 8px;background:#dcdcdc;font-weight:bold}}
dialog.box .body{{display:flex;gap:12px;align-items:center;padding:14px 16px 8px}}
dialog.box .text{{white-space:pre-wrap;overflow-wrap:anywhere;max-height:50vh;overflow-y:auto}}
dialog.box .block{{content-visibility:auto;contain-intrinsic-size:auto 30em}}
dialog.box .buttons{{text-align:center;padding:4px 0 12px}}
dialog.box button{{min-width:72px;font:inherit}}
dialog.box button:focus-visible{{outline:2px solid Highlight;outline-offset:1px}}
</style>
{chr(10).join(face_blocks)}
<script>
{head}
</script>
</head>
<body>
<main id="{top.name}" data-ui-class="{top.cls}" data-inputs="{' '.join(keys)}">
{chr(10).join(body)}
<div class="live" id="live" role="status" aria-live="polite" aria-atomic="true"></div>
</main>
<script>
// A minimum font size set in the browser would enlarge the smaller texts
// alone and cut them in their boxes: the whole design is scaled instead, so
// its smallest text reaches that size (a 1 px probe comes out at the minimum).
// Asked before the first frame, whose styles it computes: asked here, it
// would compute them once more in the middle of parsing.
requestAnimationFrame(function () {{
  const form = document.getElementById('{top.name}');
  const probe = document.createElement('span');
  probe.style.fontSize = '1px';
  form.append(probe);
  const minimum = parseFloat(getComputedStyle(probe).fontSize);
  probe.remove();
  if (minimum > {smallest}) form.style.setProperty('--u', minimum / {smallest} + 'px');
}});
</script>
<dialog class="box" id="box" aria-labelledby="box-caption" aria-describedby="box-text">
<form method="dialog"><div class="caption" id="box-caption"></div>
<div class="body"><svg width="32" height="32" viewBox="0 0 32 32" role="img" aria-label="Greška"><circle cx="16" cy="16" r="15" fill="#d00000"/><path d="M10 10L22 22M22 10L10 22" stroke="#fff" stroke-width="4"/></svg>
<div class="text" id="box-text"></div></div>
<div class="buttons"><button value="ok" autofocus>OK</button></div></form>
</dialog>
<script>
// Served over http(s) the page can be installed and opens with no network
// (manifest.webmanifest, sw.js beside it); from file:// nothing beside the
// page is asked for.
if (/^https?:$/.test(location.protocol) && 'serviceWorker' in navigator) {{
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.append(manifest);
  addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {{}}));
}}
</script>
<script type="application/octet-stream" id="core-module" data-order="{module_order}">{module}</script>
<script>
{body_script}
</script>
</body>
</html>
'''


def write_page(out_dir, page):
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, 'index.html'), 'w', encoding='utf-8') as f:
        f.write(page)


def write_compressed(out_dir, names):
    """Beside each file, its gzip copy (.gz) and, where Python has Debian's
    brotli, its brotli copy (.br), for static servers that send a
    precompressed copy to a browser that takes it. Reproducible: no name,
    no time in them."""
    try:
        import brotli
    except ImportError:
        brotli = None
    for name in names:
        path = os.path.join(out_dir, name)
        with open(path, 'rb') as f:
            data = f.read()
        with open(path + '.gz', 'wb') as f:
            f.write(gzip.compress(data, compresslevel=9, mtime=0))
        if brotli:
            with open(path + '.br', 'wb') as f:
                f.write(brotli.compress(data, quality=11, mode=brotli.MODE_TEXT))


def write_licences(out_dir, notice):
    """FONTS-LICENSE.txt: the notice, then the faces' packages' copyright files."""
    licences = [notice, '']
    for pkg in ('fonts-liberation', 'fonts-dejavu-core'):
        path = f'/usr/share/doc/{pkg}/copyright'
        with open(path, encoding='utf-8') as f:
            licences += [f'==== {pkg} ({path})', f.read(), '']
    with open('/usr/share/common-licenses/GPL-2', encoding='utf-8') as f:
        licences += ['==== GNU General Public License, version 2 (/usr/share/common-licenses/GPL-2)', f.read()]
    with open(os.path.join(out_dir, 'FONTS-LICENSE.txt'), 'w', encoding='utf-8') as f:
        f.write('\n'.join(licences))


def main():
    args = parse_args()
    top, tabstops = read_design(args.ui)
    design = design_reader.describe(args.ui, args.hands)
    bound = {i['control']: (i['key'], i['quantity']) for i in design['inputs']}
    bound[design['result']] = ('result', None)
    rules = parse_qss(prop(top.widget, 'styleSheet') or '')
    faces = Faces()
    body, css = render_form(top, tabstops, rules, faces, bound)
    form_font = faces.rule(style_of(top, rules), [], True)
    form_css = make_form_css(top, css, form_font)
    smallest = min(parse_font(d['font'])[1] for _, _, _, d in rules if 'font' in d)
    face_blocks, sources = embed_faces(faces)
    notice = font_notice(sources)
    window_title = prop(top.widget, 'windowTitle') or ''
    page = assemble_page(args, top, [i['key'] for i in design['inputs']], window_title, describe(top, rules, tabstops), body, form_css, form_font, smallest, face_blocks, notice)
    write_page(args.out_dir, page)
    write_app(args, page, window_title)
    write_licences(args.out_dir, notice)
    write_compressed(args.out_dir, ['index.html', 'FONTS-LICENSE.txt'])


if __name__ == '__main__':
    main()
