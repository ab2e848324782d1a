#!/usr/bin/env python3
"""The page's source view: which lines of the handlers' files ran, as the compiler's coverage
flags record it.

The handler files are compiled for the page to LLVM IR with -fsanitize-coverage=inline-bool-flag
and debug lines (web/build/web.cmake). Each function of a file gets an array of flags, one a basic
block, that the block sets when it runs. This script reads each file's IR and:

- maps every flag to the lines of the file that its block runs, from the IR's debug locations;
- gives the arrays of the file's own functions names of their own (they are private to the
  file otherwise), so that the page can find them, and compiles the IR into the page's object;
- writes the table of those arrays for web/lesson/source_view.cpp (source_arrays.inc) and, for the
  page, the files' text with the flags' lines (source_map.js).

    source_lines.py OUT_DIR SOURCE_ROOT COMPILER [FLAG ...] -- SOURCE ... -- IR ...

Nothing is kept by hand: the lines come from the very IR that is compiled into the page.
"""

import json
import os
import re
import subprocess
import sys

ARRAY = re.compile(r'^(@__sancov_gen_(?:\.\d+)?) = private global \[(\d+) x i1\] (.*?), comdat\(\$([^)]+)\)(.*)$')
FLAG_LOAD = re.compile(r'load i1, i1\* getelementptr inbounds \(\[\d+ x i1\], \[\d+ x i1\]\* (@__sancov_gen_(?:\.\d+)?), i32 0, i32 (\d+)\)')
FLAG_LOAD_FIRST = re.compile(r'load i1, i1\* (@__sancov_gen_(?:\.\d+)?),')
DEFINE = re.compile(r'^define .*? @("?[^"(]+"?)\(.*!dbg (!\d+) \{$')
DBG = re.compile(r'!dbg (!\d+)')
METADATA = re.compile(r'^(!\d+) = (?:distinct )?!(\w+)\((.*)\)$')
FIELD = re.compile(r'(\w+): ("(?:[^"\\]|\\.)*"|![0-9]+|[^,]+)')


def fields(text):
    return {m.group(1): m.group(2) for m in FIELD.finditer(text)}


def repository_path(source, root):
    return os.path.relpath(os.path.realpath(source), os.path.realpath(root)).replace(os.sep, '/')


# The IR of the source at path (its path in the repository) read: its IR with the arrays named,
# and the unit for the page: the path, the source's text and each array's flags' lines.
def read_unit(ir_path, source, path):
    text = open(ir_path, encoding='utf-8').read()
    lines = text.split('\n')
    metadata = {}
    for line in lines:
        m = METADATA.match(line)
        if m:
            metadata[m.group(1)] = (m.group(2), fields(m.group(3)))

    # A file of the debug lines is the source's where its path ends with the source's path in the
    # repository: a build may map the folders it names (-ffile-prefix-map), never the path below.
    def file_of(ref):
        kind, f = metadata.get(ref, (None, {}))
        if kind == 'DIFile':
            name = json.loads(f['filename'])
            directory = json.loads(f.get('directory', '""'))
            return os.path.normpath(os.path.join(directory, name)).replace(os.sep, '/')
        return file_of(f['file']) if 'file' in f else None

    def is_own(file):
        return file is not None and (file == path or file.endswith('/' + path))

    def own_line(ref):
        kind, f = metadata.get(ref, (None, {}))
        if kind != 'DILocation' or not is_own(file_of(f['scope'])):
            return None
        line = int(f['line'])
        return line if line > 0 else None

    arrays = {}  # IR name -> {count, function}
    for line in lines:
        m = ARRAY.match(line)
        if m:
            arrays[m.group(1)] = {'count': int(m.group(2)), 'function': m.group(4)}

    # Every block starts with the load of its flag, and runs on into the block that sets the
    # flag and then into the rest of its own code, up to the next block's flag: the lines that
    # those instructions carry are the lines that the flag's block runs.
    flag_lines = {}  # (array, index) -> set of lines
    function_file = {}
    current = None
    for line in lines:
        m = DEFINE.match(line)
        if m:
            function_file[m.group(1)] = file_of(m.group(2))
            current = None
            continue
        if line.startswith('}'):
            current = None
            continue
        m = FLAG_LOAD.search(line) or FLAG_LOAD_FIRST.search(line)
        if m:
            current = (m.group(1), int(m.group(2)) if m.re is FLAG_LOAD else 0)
            flag_lines.setdefault(current, set())
        if current:
            d = DBG.search(line)
            at = own_line(d.group(1)) if d else None
            if at:
                flag_lines[current].add(at)

    unit = re.sub(r'\W', '_', path)
    # The file's own functions only: what the headers' inline functions run is not the file's.
    kept = [name for name, a in arrays.items() if is_own(function_file.get(a['function']))]
    renamed = {name: 'webSourceFlags_%s_%d' % (unit, k) for k, name in enumerate(kept)}

    def rename(line):
        m = ARRAY.match(line)
        if m and m.group(1) in renamed:
            # Its own name, outside the function's comdat: the page's table refers to it.
            return '@%s = hidden global [%s x i1] %s%s' % (renamed[m.group(1)], m.group(2), m.group(3), m.group(5))
        return re.sub(r'@__sancov_gen_(?:\.\d+)?\b', lambda n: '@' + renamed[n.group(0)] if n.group(0) in renamed
                      else n.group(0), line)

    out = '\n'.join(rename(line) for line in lines)
    blocks = [{'symbol': renamed[name], 'count': arrays[name]['count'],
               'lines': [sorted(flag_lines.get((name, i), ())) for i in range(arrays[name]['count'])]}
              for name in kept]
    text_lines = open(source, encoding='utf-8').read().split('\n')
    if text_lines and text_lines[-1] == '':
        text_lines.pop()
    return out, {'path': path, 'text': text_lines, 'arrays': blocks}


def main(argv):
    marks = [k for k, a in enumerate(argv) if a == '--']
    if len(marks) != 2 or marks[0] < 4:
        sys.exit(__doc__)
    out_dir, root, compiler = argv[1], argv[2], argv[3]
    flags = argv[4:marks[0]]
    sources = argv[marks[0] + 1:marks[1]]
    # Each IR file names the source it was compiled from (its path may be mapped, never the
    # part in the repository); the page shows them in the order given.
    irs = {}
    for ir in argv[marks[1] + 1:]:
        with open(ir, encoding='utf-8') as f:
            m = re.search(r'^source_filename = "(.*)"$', f.read(), re.M)
        if not m:
            sys.exit('source_lines.py: %s is not LLVM IR' % ir)
        irs[os.path.normpath(m.group(1)).replace(os.sep, '/')] = ir
    os.makedirs(out_dir, exist_ok=True)
    files = []
    for source in sources:
        path = repository_path(source, root)
        ir = next((ir for name, ir in irs.items() if name == path or name.endswith('/' + path)), None)
        if not ir:
            sys.exit('source_lines.py: no IR of %s was given' % source)
        ir_text, unit = read_unit(ir, source, path)
        if not unit['arrays']:
            sys.exit('source_lines.py: %s has no coverage flags: was it compiled with them?' % ir)
        stem = os.path.join(out_dir, re.sub(r'\W', '_', unit['path']))
        with open(stem + '.ll', 'w', encoding='utf-8') as f:
            f.write(ir_text)
        subprocess.run([compiler, *flags, '-c', '-x', 'ir', stem + '.ll', '-o', stem + '.o'], check=True)
        files.append(unit)

    with open(os.path.join(out_dir, 'source_arrays.inc'), 'w', encoding='utf-8') as f:
        f.write('// Made by web/build/source_lines.py from the handler files\' IR: every array of coverage\n'
                '// flags that the page reads, in the order of source_map.js.\n')
        arrays = [a for unit in files for a in unit['arrays']]
        for a in arrays:
            f.write('extern "C" unsigned char %s[];\n' % a['symbol'])
        f.write('constexpr SourceFlags kSourceFlags[] = {\n')
        for a in arrays:
            f.write('    {%s, %d},\n' % (a['symbol'], a['count']))
        f.write('};\n')
    page_map = [{'path': u['path'], 'text': u['text'],
                 'flags': [lines for a in u['arrays'] for lines in a['lines']]} for u in files]
    with open(os.path.join(out_dir, 'source_map.js'), 'w', encoding='utf-8') as f:
        f.write('// Made by web/build/source_lines.py: the handler files, and the lines that each of their\n'
                '// coverage flags stands for, in the order of the flags that the page reads.\n')
        f.write('var SourceMap = %s;\n' % json.dumps(page_map, ensure_ascii=False, separators=(',', ':')))


if __name__ == '__main__':
    main(sys.argv)
