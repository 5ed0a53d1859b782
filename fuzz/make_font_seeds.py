#!/usr/bin/env python3
"""Writes the seed inputs of font_load_fuzz: two tiny TrueType fonts of our
own (a proportional one with a kerning pair, and a fixed-pitch one), each
behind the target's two leading bytes (pixel height, option bits).

    python3 fuzz/make_font_seeds.py fuzz/corpus/font_load_fuzz
"""
import struct
import sys
from pathlib import Path

UNITS_PER_EM = 1000


def rect(x0, y0, x1, y1):
    """A clockwise rectangle contour of on-curve points."""
    return [(x0, y0, 1), (x0, y1, 1), (x1, y1, 1), (x1, y0, 1)]


def ring(cx, cy, r):
    """A round contour: four on-curve points with off-curve corners."""
    return [(cx, cy - r, 1), (cx - r, cy - r, 0), (cx - r, cy, 1), (cx - r, cy + r, 0),
            (cx, cy + r, 1), (cx + r, cy + r, 0), (cx + r, cy, 1), (cx + r, cy - r, 0)]


def glyph_data(contours):
    if not contours:
        return b""
    points = [p for c in contours for p in c]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    out = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for c in contours:
        end += len(c)
        out += struct.pack(">H", end)
    out += struct.pack(">H", 0)  # no instructions
    out += bytes(p[2] for p in points)  # on/off curve; coordinates as 16-bit deltas
    px = py = 0
    for x, _, _ in points:
        out += struct.pack(">h", x - px)
        px = x
    for _, y, _ in points:
        out += struct.pack(">h", y - py)
        py = y
    return out


def cmap_table(mapping):
    codes = sorted(mapping)
    ends = codes + [0xFFFF]
    starts = codes + [0xFFFF]
    deltas = [(mapping[c] - c) & 0xFFFF for c in codes] + [1]
    seg = len(ends)
    search = 2 ** (seg.bit_length() - 1) * 2
    selector = seg.bit_length() - 1
    body = struct.pack(">HHHH", seg * 2, search, selector, seg * 2 - search)
    body += struct.pack(f">{seg}H", *ends) + b"\0\0" + struct.pack(f">{seg}H", *starts)
    body += struct.pack(f">{seg}H", *deltas) + struct.pack(f">{seg}H", *([0] * seg))
    sub = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def name_table(family):
    names = {1: family, 2: "Regular", 4: family + " Regular", 6: family.replace(" ", "")}
    strings = b""
    records = b""
    for name_id, text in names.items():
        data = text.encode("utf-16-be")
        records += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(data), len(strings))
        strings += data
    return struct.pack(">HHH", 0, len(names), 6 + len(records)) + records + strings


def kern_table(pairs):
    n = len(pairs)
    search = 2 ** (n.bit_length() - 1) * 6
    body = struct.pack(">HHHH", n, search, n.bit_length() - 1, n * 6 - search)
    for (left, right), value in sorted(pairs.items()):
        body += struct.pack(">HHh", left, right, value)
    sub = struct.pack(">HHH", 0, 6 + len(body), 1) + body
    return struct.pack(">HH", 0, 1) + sub


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(f">{len(data) // 4}I", data)) & 0xFFFFFFFF


def font(family, fixed):
    # .notdef, space, H, o (also for e), l
    glyphs = [
        [rect(50, 0, 450, 700), rect(100, 50, 400, 650)[::-1]],
        [],
        [rect(80, 0, 180, 700), rect(420, 0, 520, 700), rect(180, 300, 420, 400)],
        [ring(300, 250, 250), ring(300, 250, 150)[::-1]],
        [rect(100, 0, 200, 750)],
    ]
    advances = [600] * 5 if fixed else [500, 300, 600, 600, 300]
    mapping = {0x20: 1, ord("H"): 2, ord("e"): 3, ord("o"): 3, ord("l"): 4}
    data = [glyph_data(g) for g in glyphs]
    glyf = b""
    loca = []
    for d in data:
        loca.append(len(glyf) // 2)
        glyf += d + b"\0" * (-len(d) % 4)
    loca.append(len(glyf) // 2)
    points = [p for g in glyphs for c in g for p in c]
    x_max = max(p[0] for p in points)
    y_max = max(p[1] for p in points)
    tables = {
        b"head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 3,
                             UNITS_PER_EM, 0, 0, 0, 0, x_max, y_max, 0, 8, 2, 0, 0),
        b"hhea": struct.pack(">Ihhhhhhhhhhhhhhhh", 0x10000, 800, -200, 0, max(advances), 0, 0,
                             x_max, 1, 0, 0, 0, 0, 0, 0, 0, len(glyphs)),
        b"maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x10000, len(glyphs),
                             max(sum(len(c) for c in g) for g in glyphs),
                             max(len(g) for g in glyphs), 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0),
        b"hmtx": b"".join(struct.pack(">Hh", a, 0) for a in advances),
        b"cmap": cmap_table(mapping),
        b"loca": struct.pack(f">{len(loca)}H", *loca),
        b"glyf": glyf,
        b"name": name_table(family),
        b"post": struct.pack(">IihhIIIII", 0x30000, 0, -100, 50, 1 if fixed else 0, 0, 0, 0, 0),
    }
    if not fixed:
        tables[b"kern"] = kern_table({(2, 3): -40, (4, 3): -20})
    tags = sorted(tables)
    n = len(tags)
    search = 2 ** (n.bit_length() - 1) * 16
    out = struct.pack(">IHHHH", 0x10000, n, search, n.bit_length() - 1, n * 16 - search)
    offset = 12 + 16 * n
    body = b""
    for tag in tags:
        t = tables[tag]
        out += struct.pack(">4sIII", tag, checksum(t), offset + len(body), len(t))
        body += t + b"\0" * (-len(t) % 4)
    return out + body


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    seeds = {
        "proportional_16": (16, 0, font("Fuzz Seed", False)),
        "proportional_bold_italic_underline_9": (9, 1 | 2 | 4, font("Fuzz Seed", False)),
        "fixed_monochrome_unicode_24": (24, 8 | 16 | 32, font("Fuzz Seed Mono", True)),
    }
    for name, (height, options, data) in seeds.items():
        (folder / name).write_bytes(bytes([height - 1, options]) + data)


if __name__ == "__main__":
    main()
