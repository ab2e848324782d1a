#!/usr/bin/env python3
"""Keeps the page's own text in it, for the package that it writes of itself
(web/page/scorm_package.js): its markup, with the text of each script and style element left
out, as a JSON array of the pieces between those texts, deflated (zlib's format, as the page's
session links are) and in base64, in the element #page-self. The page
puts each element's text back between the pieces, from the document as it was parsed, and so
gives its own bytes again: a script's or a style's text is raw text, which the parser keeps
exactly, where the page has no carriage return and no NUL (checked here)."""
import base64
import json
import re
import sys
import zlib

path = sys.argv[1]
with open(path, encoding='utf-8', newline='') as f:
    page = f.read()
if '\r' in page or '\0' in page:
    sys.exit(f'{path}: a carriage return or a NUL, which the parser would not keep')
self_element = '<script type="text/plain" id="page-self"></script>'
if page.count(self_element) != 1:
    sys.exit(f'{path}: no empty #page-self to fill')

# Each script or style element's text, between its start tag and its end tag, as the parser
# reads it (a script's text ends at the first "</script", a style's at the first "</style").
pieces, at = [], 0
opening = re.compile(r'<(script|style)\b[^>]*>')
while True:
    found = opening.search(page, at)
    if not found:
        break
    end = page.find('</' + found.group(1), found.end())
    if end < 0:
        sys.exit(f'{path}: a {found.group(1)} element without its end')
    pieces.append(page[at:found.end()])
    at = end
pieces.append(page[at:])

# A quarter of its size deflated; base64 holds no "<", so nothing in it ends the element.
text = json.dumps(pieces, ensure_ascii=False, separators=(',', ':'))
text = base64.b64encode(zlib.compress(text.encode('utf-8'), 9)).decode('ascii')
page = page.replace(self_element, self_element.replace('></script>', '>' + text + '</script>'))
with open(path, 'w', encoding='utf-8', newline='') as f:
    f.write(page)
