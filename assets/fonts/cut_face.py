#!/usr/bin/env python3
"""Cuts the tool's Japanese typeface out of a Noto CJK collection.

cut_face.py COLLECTION.ttc OUTPUT.otf FAMILY   (run by the build, see src/app/CMakeLists.txt)

Takes the Japanese face of the collection, keeps the characters Japanese text and the tool's own
texts use (ASCII, Latin-1, punctuation, kana, the JIS X 0208 kanji, full- and half-width forms),
and renames the family, so the tool carries a few megabytes instead of mapping whole collections.
Characters outside the cut still show through the system's font fallback.
"""
import sys
from fontTools.ttLib import TTCollection
from fontTools import subset


def jis_x_0208():
    chars = set()
    for hi in range(0xA1, 0xFF):
        for lo in range(0xA1, 0xFF):
            try:
                chars.update(bytes([hi, lo]).decode('euc_jp'))
            except UnicodeDecodeError:
                pass
    return {ord(c) for c in chars}


def wanted():
    ranges = [
        (0x0020, 0x007E), (0x00A0, 0x00FF),  # ASCII, Latin-1
        (0x2000, 0x206F),  # general punctuation
        (0x2190, 0x21FF), (0x2460, 0x24FF), (0x25A0, 0x25FF), (0x2600, 0x26FF),  # arrows, circled, shapes
        (0x3000, 0x30FF),  # CJK symbols, hiragana, katakana
        (0x31F0, 0x31FF),  # katakana extensions
        (0xFF00, 0xFFEF),  # full- and half-width forms
    ]
    codes = jis_x_0208()
    for first, last in ranges:
        codes.update(range(first, last + 1))
    return codes


def main():
    collection, output, family = sys.argv[1:4]
    font = next(f for f in TTCollection(collection).fonts
                if f['name'].getDebugName(1).startswith('Noto Sans CJK JP'))
    style = font['name'].getDebugName(2) or 'Regular'
    options = subset.Options()
    options.layout_features = ['*']
    options.name_IDs = ['*']
    options.notdef_outline = True
    options.hinting = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=wanted())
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
