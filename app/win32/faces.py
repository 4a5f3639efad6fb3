#!/usr/bin/python3
"""The design's faces for Trelvana.exe: the font file fontconfig finds for
each face the design names (Debian's fonts-liberation and fonts-dejavu-core),
as resources the program loads privately, and their licences.

  faces.py design.json faces.rc FONTS-LICENSE.txt
"""
import json
import subprocess
import sys

# The faces' packages and the licence their copyright files point to.
PACKAGES = ('fonts-liberation', 'fonts-dejavu-core')
GPL = '/usr/share/common-licenses/GPL-2'


def faces(design):
    """Each (family, bold) of the form and its controls, once, in the design's order."""
    seen = []
    for font in [design['form']['font']] + [c['font'] for c in design['controls'] if c.get('font')]:
        face = (font['family'], font['bold'])
        if face not in seen:
            seen.append(face)
    return seen


def font_file(family, bold):
    pattern = family + (':bold' if bold else ':regular')
    path = subprocess.run(['fc-match', '-f', '%{file}', pattern], check=True, capture_output=True, text=True).stdout
    found = subprocess.run(['fc-query', '-f', '%{family}\n', path], check=True, capture_output=True, text=True).stdout
    if family not in found.replace(',', '\n').splitlines():
        sys.exit(f'faces.py: no font file for "{pattern}" (fontconfig offers {path}, which is "{found.strip()}"); '
                 'scripts/install-deps.sh windows installs the faces')
    return path


def main():
    design_json, rc, licence = sys.argv[1:4]
    with open(design_json, encoding='utf-8') as f:
        design = json.load(f)
    files = []
    for family, bold in faces(design):
        path = font_file(family, bold)
        if path not in files:
            files.append(path)
    with open(rc, 'w', encoding='utf-8') as f:
        f.write('// The design\'s faces, loaded by the program with AddFontMemResourceEx; made by faces.py.\n')
        for n, path in enumerate(files, 1):
            f.write(f'FACE{n} RCDATA "{path}"\n')
    parts = ['The faces embedded in Trelvana.exe, unaltered: ' + ', '.join(p.rsplit('/', 1)[-1] for p in files) +
             ' (Liberation: GPL-2 with the font exception; DejaVu: Bitstream Vera and public domain).', '']
    for pkg in PACKAGES:
        path = f'/usr/share/doc/{pkg}/copyright'
        with open(path, encoding='utf-8') as f:
            parts += [f'==== {pkg} ({path})', f.read(), '']
    with open(GPL, encoding='utf-8') as f:
        parts += [f'==== GNU General Public License, version 2 ({GPL})', f.read()]
    with open(licence, 'w', encoding='utf-8', newline='\r\n') as f:
        f.write('\n'.join(parts))


if __name__ == '__main__':
    main()
