#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Fails on a broken relative link in the repository's Markdown pages: a
link to a file that does not exist, or to a heading that the page it names
does not have (GitHub's anchor rules: lower case, punctuation dropped,
spaces to hyphens)."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parents[2]
link = re.compile(r'\[[^\]]*\]\(([^)\s]+)\)')
fence = re.compile(r'^(```|~~~)')


def anchors(page):
    found, inside = set(), False
    for line in page.read_text(encoding='utf-8').splitlines():
        if fence.match(line):
            inside = not inside
        elif not inside and line.startswith('#'):
            text = line.lstrip('#').strip().lower()
            text = re.sub(r'[^\w\- ]', '', text).replace(' ', '-')
            found.add(text)
    return found


def pages():
    for p in sorted(root.rglob('*.md')):
        rel = p.relative_to(root).parts
        if rel[0].startswith('build') or rel[0].startswith('.') or 'node_modules' in rel:
            continue
        yield p


broken = []
for page in pages():
    inside = False
    for n, line in enumerate(page.read_text(encoding='utf-8').splitlines(), 1):
        if fence.match(line):
            inside = not inside
            continue
        if inside:
            continue
        for target in link.findall(line):
            if re.match(r'^[a-z]+:', target):
                continue  # http:, https:, mailto:
            path, _, anchor = target.partition('#')
            dest = (page.parent / path).resolve() if path else page
            if not dest.exists():
                broken.append(f'{page.relative_to(root)}:{n}: no such file: {target}')
            elif anchor and dest.suffix == '.md' and anchor not in anchors(dest):
                broken.append(f'{page.relative_to(root)}:{n}: no such heading: {target}')
for b in broken:
    print(b)
print(f'links: {len(broken)} broken' if broken else 'links: every relative link resolves')
sys.exit(1 if broken else 0)
