#!/usr/bin/env python3
"""Turns the resource text files into one C++ source of constant tables.

strings*.txt (one file per area, merged): one text per line, "<id> <text>". Blank lines and lines starting with '#' are
skipped. Escapes inside a text: \\n, \\t, \\\\ and \\s (a space, for leading or trailing blanks).
Texts are UTF-8 in the file and become zero-terminated UTF-16 arrays.
menus*.txt: the soft-key bars and their Menu pop-ups, one bar after another:
"bar <id>" (or "bar <id> = <other>" to copy a bar defined earlier), "left <command> [hidden]",
"right <command> [hidden]", "item <command>" and "-" for a separator. Each label is the
string-table text whose id is the command, so every command must have a string.
*.png below the folder given by --images-root: the built-in pictures, each named by its path
relative to that folder with "/" between folders ("128px/w_w.png"); the bytes are kept as they
are and decoded at run time.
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


def read_menus(path, bars):
    current = None
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            where = f"{os.path.basename(path)}:{number}"
            words = line.split()
            if words[0] == 'bar':
                if len(words) not in (2, 4) or not words[1].isdigit():
                    sys.exit(f"{where}: expected \"bar <id>\" or \"bar <id> = <other>\"")
                ident = int(words[1])
                if ident in bars:
                    sys.exit(f"{where}: bar {ident} is defined twice")
                if len(words) == 4:
                    if words[2] != '=' or not words[3].isdigit() or int(words[3]) not in bars:
                        sys.exit(f"{where}: a copied bar must name a bar defined above")
                    other = bars[int(words[3])]
                    bars[ident] = {'left': other['left'], 'right': other['right'],
                                   'items': list(other['items']), 'copy': True}
                else:
                    bars[ident] = {'left': None, 'right': None, 'items': [], 'copy': False}
                current = ident
                continue
            if current is None or bars[current]['copy']:
                sys.exit(f"{where}: an entry must follow a \"bar <id>\" line")
            bar = bars[current]
            if words[0] in ('left', 'right'):
                if len(words) not in (2, 3) or not words[1].isdigit() or \
                        (len(words) == 3 and words[2] != 'hidden'):
                    sys.exit(f"{where}: expected \"{words[0]} <command> [hidden]\"")
                if bar[words[0]] is not None:
                    sys.exit(f"{where}: the {words[0]} key is given twice")
                bar[words[0]] = (int(words[1]), len(words) == 3)
            elif words[0] == 'item':
                if len(words) != 2 or not words[1].isdigit():
                    sys.exit(f"{where}: expected \"item <command>\"")
                bar['items'].append(int(words[1]))
            elif words == ['-']:
                bar['items'].append(0)
            else:
                sys.exit(f"{where}: unknown entry {words[0]!r}")
    for ident, bar in bars.items():
        if bar['left'] is None or bar['right'] is None:
            sys.exit(f"{os.path.basename(path)}: bar {ident} needs both a left and a right key")


def emit_menus(bars, strings, out):
    for ident, bar in sorted(bars.items()):
        for command in [bar['left'][0], bar['right'][0]] + bar['items']:
            if command != 0 and command not in strings:
                sys.exit(f"menus: bar {ident} uses command {command}, which has no label string")
    out.append('')
    out.append('namespace {')
    for ident, bar in sorted(bars.items()):
        body = ', '.join(f'{{{command}}}' for command in bar['items']) or '{0}'
        out.append(f'const resources::MenuItemEntry s_items{ident}[] = {{{body}}};')
    out.append('const resources::MenuBarEntry s_bars[] = {')
    for ident, bar in sorted(bars.items()):
        (lc, lh), (rc, rh) = bar['left'], bar['right']
        out.append(f'    {{{ident}, {{{lc}, {str(lh).lower()}}}, {{{rc}, {str(rh).lower()}}}, '
                   f'{len(bar["items"])}, s_items{ident}}},')
    if not bars:
        out.append('    {0, {0, false}, {0, false}, 0, nullptr},')
    out.append('};')
    out.append(f'const int s_barCount = {len(bars)};')
    out.append('}  // namespace')
    out.append('''
namespace resources {

const MenuBarEntry* findMenuBar(int id) {
    for (int i = 0; i < s_barCount; ++i) {
        if (s_bars[i].id == id) return &s_bars[i];
    }
    return nullptr;
}

const MenuBarEntry* menuBarTable(int* count) {
    *count = s_barCount;
    return s_bars;
}

}  // namespace resources''')


def image_name(path, root):
    name = os.path.relpath(path, root).replace(os.sep, '/')
    if name.startswith('../') or not all(ch.isalnum() or ch in '._-/' for ch in name) or not name.isascii():
        sys.exit(f"{path}: an image must lie below the images root and be named with letters, digits, '.', '_' "
                 "and '-'")
    return name


def emit_images(images, out):
    out.append('')
    out.append('namespace {')
    names = sorted(images)
    for index, name in enumerate(names):
        data = images[name]
        body = ', '.join(f'0x{b:02x}' for b in data) or '0'
        out.append(f'const unsigned char s_imageData{index}[] = {{{body}}};')
    out.append('const resources::ImageEntry s_images[] = {')
    for index, name in enumerate(names):
        out.append(f'    {{u"{name}", s_imageData{index}, {len(images[name])}}},')
    if not names:
        out.append('    {u"", nullptr, 0},')
    out.append('};')
    out.append(f'const int s_imageCount = {len(names)};')
    out.append('}  // namespace')
    out.append('''
namespace resources {

const ImageEntry* findImage(const char16_t* name) {
    if (name == nullptr) return nullptr;
    for (int i = 0; i < s_imageCount; ++i) {
        const char16_t* a = s_images[i].name;
        const char16_t* b = name;
        while (*a != 0 && *a == *b) {
            ++a;
            ++b;
        }
        if (*a == 0 && *b == 0) return &s_images[i];
    }
    return nullptr;
}

}  // namespace resources''')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', required=True)
    parser.add_argument('--images-root')
    parser.add_argument('inputs', nargs='*')
    args = parser.parse_args()
    strings = {}
    bars = {}
    images = {}
    for path in args.inputs:
        name = os.path.basename(path)
        if name.startswith('strings') and name.endswith('.txt'):
            for ident, text in read_strings(path).items():
                if ident in strings:
                    sys.exit(f"{name}: id {ident} is defined in another string file too")
                strings[ident] = text
        elif name.startswith('menus') and name.endswith('.txt'):
            read_menus(path, bars)
        elif name.endswith('.png') and args.images_root:
            with open(path, 'rb') as f:
                images[image_name(path, args.images_root)] = f.read()
        else:
            sys.exit(f"{name}: unknown resource file kind")
    out = ['// Generated from resources/*.txt; do not edit.', '#include "resources/Resources.h"', '']
    emit_strings(strings, out)
    emit_menus(bars, strings, out)
    emit_images(images, out)
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    text = '\n'.join(out) + '\n'
    tmp = args.out + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, args.out)


if __name__ == '__main__':
    main()
