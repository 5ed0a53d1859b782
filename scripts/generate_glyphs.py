#!/usr/bin/env python3
"""Generates runtime/text/glyph_tables.cpp: the built-in 8x8 and 8x16 glyphs
of code page 437, one byte per pixel, and the code point of every code.

The glyphs come from the VGA console fonts of Debian's console-setup-linux
package (public domain; see docs/glyphs.md). The package is needed only to
run this script, never to build:

    apt-get download console-setup-linux
    dpkg-deb -x console-setup-linux_*.deb /tmp/console-setup
    scripts/generate_glyphs.py --font-dir /tmp/console-setup/usr/share/consolefonts

Each code is mapped to its Unicode code point (the published code-page-437
mapping, with the PC symbols at 1-31 and 127, and a space at 0 and 255); the
glyph is the one whose entry in a font's Unicode table starts with that code
point (entries also list look-alike code points as fallbacks, which are not
taken). Fonts are searched in order. Some 8x8 glyphs are condensed from rows
of the same family's 8x16 glyph instead (see CONDENSED_8X8).
"""

import argparse
import gzip
import pathlib
import struct
import sys

# Code points of the PC symbols shown at codes 1-31.
LOW_SYMBOLS = [
    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8,
    0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA,
    0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191,
    0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]

# Fonts searched in order: the full Greek set has the real double-line box
# pieces and triangles; the Uni2 set adds the accented letters it lacks.
FONT_FAMILIES = ["FullGreek", "Uni2"]

# Shapes these fonts keep under another code point only.
ALTERNATES = {0x25BA: [0x25B6], 0x25C4: [0x25C0]}

# 8x8 glyphs made from the same family's 8x16 glyph: each output row names
# the row of the 8x16 glyph it takes (None = blank). Used where the 8x8 fonts
# have no glyph (peseta, reversed not, infinity, intersection, identical to),
# where their glyph is another character's shape (the Greek letters of codes
# 224-238 but beta and mu: alpha shows beta, Gamma a box piece, and so on), and
# for the box pieces that mix single and double lines, which the 8x8 fonts
# draw with 1-pixel strokes that do not meet the 2-pixel strokes of the others.
CAPITAL = [2, 3, 5, 6, 8, 10, 11, None]      # rows 2-11 -> rows 0-6
SMALL = [None, None, 5, 6, 8, 10, 11, None]  # rows 5-11 -> rows 2-6
DOUBLE_ACROSS = [0, 2, 6, 7, 8, 10, 12, 14]  # lines at rows 6 and 8 -> rows 2 and 4
SINGLE_ACROSS = [0, 2, 4, 6, 7, 9, 11, 13]   # line at row 7 -> row 4
CONDENSED_8X8 = {
    0x20A7: [2, 3, 5, 6, 8, 9, 11, None],          # peseta sign
    0x2310: [None, None, None, 6, 7, 8, None, None],  # reversed not sign
    0x221E: [None, None, 5, 6, 7, 8, None, None],  # infinity
    0x2229: [4, 5, 6, 7, 8, 9, 10, None],          # intersection
    0x2261: [None, 4, None, 7, None, 10, None, None],  # identical to
    0x03B1: SMALL,    # alpha
    0x0393: CAPITAL,  # Gamma
    0x03C0: SMALL,    # pi
    0x03A3: CAPITAL,  # Sigma
    0x03C3: SMALL,    # sigma
    0x03C4: SMALL,    # tau
    0x03A6: CAPITAL,  # Phi
    0x0398: CAPITAL,  # Theta
    0x03A9: CAPITAL,  # Omega
    0x03B4: CAPITAL,  # delta
    0x03C6: [None, 5, 6, 8, 10, 11, 12, 14],  # phi, with its descender
    0x03B5: [None, None, 5, 7, 8, 9, 11, None],  # epsilon: its middle bar
}
for point in (0x2561, 0x2555, 0x255B, 0x255E, 0x2567, 0x2564, 0x2558, 0x2552, 0x256A):
    CONDENSED_8X8[point] = DOUBLE_ACROSS
for point in (0x2562, 0x2556, 0x255C, 0x255F, 0x2568, 0x2565, 0x2559, 0x2553, 0x256B):
    CONDENSED_8X8[point] = SINGLE_ACROSS


def code_point(code):
    """Unicode code point shown for a code-page-437 character code."""
    if code in (0, 255):
        return 0x20
    if 1 <= code <= 31:
        return LOW_SYMBOLS[code - 1]
    if code == 127:
        return 0x2302
    return ord(bytes([code]).decode("cp437"))


def load_psf(path):
    """(height, glyph rows, Unicode entries) of a PSF1 or PSF2 font, 8 pixels wide."""
    data = gzip.open(path).read()
    if data[:4] == b"\x72\xb5\x4a\x86":
        _, _, header, flags, count, size, height, width = struct.unpack("<8I", data[:32])
        if width != 8 or not flags & 1:
            sys.exit(f"{path}: expected an 8-pixel-wide font with a Unicode table")
        glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
        position = header + count * size
        entries = []
        for _ in range(count):
            end = data.index(b"\xff", position)
            single = data[position:end].split(b"\xfe")[0].decode("utf-8")
            entries.append([ord(c) for c in single])
            position = end + 1
        return height, glyphs, entries
    if data[:2] != b"\x36\x04":
        sys.exit(f"{path}: not a PSF font")
    mode, height = data[2], data[3]
    if not mode & 2:
        sys.exit(f"{path}: the font has no Unicode table")
    count = 512 if mode & 1 else 256
    glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
    position = 4 + count * height
    entries = []
    for _ in range(count):
        single, in_sequence = [], False
        while True:
            (value,) = struct.unpack("<H", data[position:position + 2])
            position += 2
            if value == 0xFFFF:
                break
            if value == 0xFFFE:
                in_sequence = True
            elif not in_sequence:
                single.append(value)
        entries.append(single)
    return height, glyphs, entries


def primary_glyphs(font):
    """Code point -> glyph rows, for glyphs whose entry starts with that code point."""
    _, glyphs, entries = font
    table = {}
    for rows, entry in zip(glyphs, entries):
        if entry:
            table.setdefault(entry[0], rows)
    return table


def glyph_rows(tables, point):
    for candidate in [point] + ALTERNATES.get(point, []):
        for table in tables:
            if candidate in table:
                return table[candidate]
    return None


def build(font_dir, height):
    fonts = [load_psf(font_dir / f"{family}-VGA{height}.psf.gz") for family in FONT_FAMILIES]
    for font in fonts:
        if font[0] != height:
            sys.exit(f"a VGA{height} font is {font[0]} rows high")
    tables = [primary_glyphs(font) for font in fonts]
    tall = None
    if height == 8:
        tall = [primary_glyphs(load_psf(font_dir / f"{family}-VGA16.psf.gz"))
                for family in FONT_FAMILIES]
    result = []
    for code in range(256):
        point = code_point(code)
        if tall is not None and point in CONDENSED_8X8:
            source = glyph_rows(tall, point)
            rows = bytes(0 if r is None else source[r] for r in CONDENSED_8X8[point])
        else:
            rows = glyph_rows(tables, point)
        if rows is None:
            sys.exit(f"no {height}-row glyph for code {code} (U+{point:04X})")
        # Codes 0 and 255 are blank whatever the space glyph holds.
        result.append(bytes(height) if code in (0, 255) else bytes(rows[:height]))
    return result


def describe(code):
    point = code_point(code)
    if 33 <= code <= 126 and chr(code) not in "\\*/":
        return f"{code:3d} '{chr(code)}'"
    return f"{code:3d} U+{point:04X}"


def table_source(name, glyphs):
    lines = [f"const uint8_t {name}[{len(glyphs) * len(glyphs[0]) * 8}] = {{"]
    for code, rows in enumerate(glyphs):
        body = ", ".join(f"R(0x{row:02X})" for row in rows)
        lines.append(f"    /* {describe(code)} */ {body},")
    lines.append("};")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font-dir", type=pathlib.Path,
                        default=pathlib.Path("/usr/share/consolefonts"))
    parser.add_argument("--output", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parent.parent
                        / "runtime/text/glyph_tables.cpp")
    args = parser.parse_args()

    small = build(args.font_dir, 8)
    tall = build(args.font_dir, 16)
    points = ",\n".join(
        "    " + ", ".join(f"0x{code_point(c):04X}" for c in range(row, row + 8))
        for row in range(0, 256, 8))
    fonts = ", ".join(f"{family}-VGA{{8,16}}.psf.gz" for family in FONT_FAMILIES)
    source = f"""\
// glyph_tables.cpp — generated by scripts/generate_glyphs.py; do not edit.
//
// Code-page-437 glyphs from the VGA console fonts of Debian's
// console-setup-linux package ({fonts}; public domain),
// one byte per pixel: 255 ink, 0 paper. Each R(bits) is one glyph row of
// 8 pixels, most significant bit leftmost.
#include "runtime/text/glyph_tables.h"

#define R(b)                                                                  \\
    ((b) & 0x80 ? 255 : 0), ((b) & 0x40 ? 255 : 0), ((b) & 0x20 ? 255 : 0),  \\
        ((b) & 0x10 ? 255 : 0), ((b) & 0x08 ? 255 : 0), ((b) & 0x04 ? 255 : 0), \\
        ((b) & 0x02 ? 255 : 0), ((b) & 0x01 ? 255 : 0)

// clang-format off
{table_source("glyph_8x8", small)}

{table_source("glyph_8x16", tall)}
// clang-format on

#undef R

const uint16_t cp437_code_points[256] = {{
{points},
}};
"""
    args.output.write_text(source)
    print(f"wrote {args.output}")


if __name__ == "__main__":
    main()
