#!/usr/bin/env python3
"""Cuts the tool's Japanese typeface out of a Noto CJK collection.

cut_face.py COLLECTION.ttc OUTPUT.otf FAMILY [TEXT_FILE...]   (run by the build, see src/widgets/CMakeLists.txt)

Takes the Japanese face of the collection, keeps ASCII, Latin-1, punctuation, arrows and shapes,
kana, the full- and half-width forms and every other character of the given text files (the
tool's language files and the sources that hold texts of their own), and renames the family.
The tool's own texts need under two hundred kanji; a cut of them is a few hundred kilobytes, which
registers and pages in far quicker than the whole kanji set. Anything else a user types still
shows in the same design through the system's Noto CJK collection (the font fallback).
"""
import sys
from fontTools.ttLib import TTCollection
from fontTools import subset


def wanted(text_files):
    ranges = [
        (0x0020, 0x007E), (0x00A0, 0x00FF),  # ASCII, Latin-1
        (0x2000, 0x206F),  # general punctuation
        (0x2190, 0x21FF), (0x2460, 0x24FF), (0x25A0, 0x25FF), (0x2600, 0x26FF),  # arrows, circled, shapes
        (0x3000, 0x30FF),  # CJK symbols, hiragana, katakana
        (0x31F0, 0x31FF),  # katakana extensions
        (0xFF00, 0xFFEF),  # full- and half-width forms
    ]
    codes = set()
    for path in text_files:
        with open(path, encoding='utf-8', errors='ignore') as text:
            codes.update(ord(c) for c in text.read() if ord(c) > 0x7E)
    for first, last in ranges:
        codes.update(range(first, last + 1))
    return codes


def main():
    collection, output, family = sys.argv[1:4]
    text_files = sys.argv[4:]
    font = next(f for f in TTCollection(collection).fonts
                if f['name'].getDebugName(1).startswith('Noto Sans CJK JP'))
    style = font['name'].getDebugName(2) or 'Regular'
    options = subset.Options()
    options.layout_features = ['*']
    options.name_IDs = ['*']
    options.notdef_outline = True
    options.hinting = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=wanted(text_files))
    subsetter.subset(font)
    ps_name = '%s-%s' % (family, style)
    for record in font['name'].names:
        if record.nameID in (1, 16):
            record.string = family
        elif record.nameID == 4:
            record.string = '%s %s' % (family, style)
        elif record.nameID in (3, 6):
            record.string = ps_name
    font.save(output)


if __name__ == '__main__':
    main()
