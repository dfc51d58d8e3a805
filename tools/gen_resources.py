#!/usr/bin/env python3
"""Turns the resource text files into one C++ source of constant tables.

strings*.txt (one file per area, merged): one text per line, "<id> <text>". Blank lines and lines starting with '#' are
skipped. Escapes inside a text: \\n, \\t, \\\\ and \\s (a space, for leading or trailing blanks).
Texts are UTF-8 in the file and become zero-terminated UTF-16 arrays.
Other tables (menus, soft-key bars, images) are added here as further file kinds.
"""
import argparse
import os
import sys


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        ch = text[i]
        if ch == '\\':
            if i + 1 >= len(text):
                sys.exit(f"{where}: a backslash ends the line")
            nxt = text[i + 1]
            mapping = {'n': '\n', 't': '\t', '\\': '\\', 's': ' '}
            if nxt not in mapping:
                sys.exit(f"{where}: unknown escape \\{nxt}")
            out.append(mapping[nxt])
            i += 2
        else:
            out.append(ch)
            i += 1
    return ''.join(out)


def utf16_units(text):
    data = text.encode('utf-16-le')
    return [data[i] | (data[i + 1] << 8) for i in range(0, len(data), 2)]


def read_strings(path):
    entries = {}
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            where = f"{os.path.basename(path)}:{number}"
            head, sep, text = line.partition(' ')
            if not head.isdigit():
                sys.exit(f"{where}: a line must start with a numeric id")
            ident = int(head)
            if ident in entries:
                sys.exit(f"{where}: id {ident} is defined twice")
            entries[ident] = unescape(text if sep else '', where)
    return entries


def emit_strings(entries, out):
    out.append('namespace {')
    for ident in sorted(entries):
        units = utf16_units(entries[ident]) + [0]
        body = ', '.join(f'0x{u:04x}' for u in units)
        out.append(f'const char16_t s_text{ident}[] = {{{body}}};')
    out.append('const resources::StringEntry s_strings[] = {')
    for ident in sorted(entries):
        out.append(f'    {{{ident}, {len(utf16_units(entries[ident]))}, s_text{ident}}},')
    if not entries:
        out.append('    {0, 0, nullptr},')
    out.append('};')
    out.append(f'const int s_stringCount = {len(entries)};')
    out.append('}  // namespace')
    out.append('''
namespace resources {

const StringEntry* findString(int id) {
    int low = 0;
    int high = s_stringCount - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        if (s_strings[mid].id == id) return &s_strings[mid];
        if (s_strings[mid].id < id) low = mid + 1; else high = mid - 1;
    }
    return nullptr;
}

const StringEntry* stringTable(int* count) {
    *count = s_stringCount;
    return s_strings;
}

}  // namespace resources''')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', required=True)
    parser.add_argument('inputs', nargs='*')
    args = parser.parse_args()
    strings = {}
    for path in args.inputs:
        name = os.path.basename(path)
        if name.startswith('strings') and name.endswith('.txt'):
            for ident, text in read_strings(path).items():
                if ident in strings:
                    sys.exit(f"{name}: id {ident} is defined in another string file too")
                strings[ident] = text
        else:
            sys.exit(f"{name}: unknown resource file kind")
    out = ['// Generated from resources/*.txt; do not edit.', '#include "resources/Resources.h"', '']
    emit_strings(strings, out)
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    text = '\n'.join(out) + '\n'
    tmp = args.out + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, args.out)


if __name__ == '__main__':
    main()
