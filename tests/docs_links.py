#!/usr/bin/env python3
"""Keeps the README and docs/ true to the tree: every relative link and
picture, every repository path written in backticks and every preset named
after --preset must exist. Usage: docs_links.py SOURCE_DIR"""
import glob
import json
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else '.'
pages = [os.path.join(root, 'README.md')] + sorted(glob.glob(os.path.join(root, 'docs', '*.md')))
presets = json.load(open(os.path.join(root, 'CMakePresets.json')))
kinds = {k: {p['name'] for p in presets.get(k, [])}
         for k in ('configurePresets', 'buildPresets', 'testPresets', 'workflowPresets')}
# Folders of the repository; a path under build*/ is a build product.
tracked = ('app/', 'batch/', 'bench/', 'cmake/', 'core/', 'docs/', 'fuzz/', 'packaging/',
           'scripts/', 'tests/', 'web/', 'debian/', './')

faults = []
for page in pages:
    text = open(page, encoding='utf-8').read()
    here = os.path.dirname(page)
    name = os.path.relpath(page, root)
    for target in re.findall(r'\]\(([^)\s]+)\)', text):
        if re.match(r'[a-z]+:', target) or target.startswith('#'):
            continue
        if not os.path.exists(os.path.join(here, target.split('#')[0])):
            faults.append(f'{name}: link to {target}, which does not exist')
    for code in re.findall(r'`([^`\n]+)`', text):
        for word in code.split():
            word = word.rstrip('.,;:)')
            if word.startswith(tracked) and '/' in word and not word.startswith('./build'):
                path = os.path.join(root, word)
                if not (os.path.exists(path) or glob.glob(path)):
                    faults.append(f'{name}: `{word}` is not in the repository')
        for cmd, preset in re.findall(r'(cmake --workflow|cmake --build|ctest|cmake) --preset ([\w-]+)', code):
            kind = {'cmake --workflow': 'workflowPresets', 'cmake --build': 'buildPresets',
                    'ctest': 'testPresets', 'cmake': 'configurePresets'}[cmd]
            if preset not in kinds[kind]:
                faults.append(f'{name}: `{cmd} --preset {preset}` names no {kind[:-1]}')

for fault in faults:
    print(fault)
print(f'{len(pages)} pages checked, {len(faults)} faults')
sys.exit(1 if faults else 0)
