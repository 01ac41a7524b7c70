#!/usr/bin/env python3
"""Renders Kestra's skin at build time: every bitmap and PNG that
res/bitmap_ids.h lists, for every DPI band, plus the application icon.

No artwork exists and nothing generated is committed: the pictures are flat,
sober shapes drawn from a few rectangles, at exactly the sizes the window
layout relies on (the layout sizes sliders, band buttons, title buttons and
the window itself from the bitmaps).

The places the skins draw their panels around (title strip, equaliser
grid, channel strips, routing grid, tool column) are the window's own layout
tables, read from view/layout_tables.h; nothing of them is copied here.

Usage:
    skingen.py --ids res/bitmap_ids.h [--layout view/layout_tables.h] --out DIR
writes DIR/bmp/<id>.bmp, the same bitmap packed as DIR/skin/<id>.skin,
DIR/png/<id>.png, DIR/kestra.ico, DIR/skins.rc (the resource statements that
bind the packed bitmaps, the PNGs and the icon to their ids) and DIR/bitmap_checks.inc
(each bitmap's id, size and a few of its pixels, for the resource tests) and
DIR/skin_manifest.h (the named flat colours of the skins that tests look for).
    skingen.py --ids res/bitmap_ids.h --list
prints one line per resource: id, kind, width x height, table name.

Standard library only.
"""
import argparse
import ast
import os
import re
import re
import struct
import sys
import zlib

from idtables import read_tables

BANDS = 5
DPI = (96, 120, 144, 168, 192)  # nominal DPI of each band

# ---------------------------------------------------------------------------
# Palette (RGB). The dialog brush is RGB(40,44,51); panels are a shade
# lighter, the channel strips carry the grey that the selection marker's
# erase pen uses, RGB(64,61,61).
BASE = (40, 44, 51)
TITLE = (30, 33, 39)
PANEL = (50, 54, 62)
GRAPH = (24, 26, 31)
STRIP = (64, 61, 61)
LINE = (72, 77, 88)
BTN = (62, 66, 76)
BTN_EDGE = (96, 102, 116)
BTN_DOWN = (36, 96, 156)
BTN_DOWN_EDGE = (98, 160, 222)
OFF_FILL = (46, 48, 53)
OFF_EDGE = (62, 64, 70)
ROUTING_WELL = (48, 46, 47)
TEXTLIKE = (204, 204, 204)
ORANGE = (240, 140, 30)
RED = (176, 44, 44)
GREEN = (74, 213, 123)

# The sixteen group colours (the delay-group caption colours), used for the
# link-group buttons and the per-channel curve buttons.
GROUP_COLOURS = [
    (207, 196, 1), (241, 130, 0), (231, 0, 18), (119, 153, 0),
    (1, 169, 100), (0, 188, 195), (30, 78, 255), (73, 67, 189),
    (255, 241, 0), (255, 183, 98), (255, 108, 160), (156, 255, 83),
    (0, 255, 168), (92, 249, 255), (118, 182, 255), (148, 142, 255),
]


def shade(rgb, f):
    return tuple(max(0, min(255, int(c * f))) for c in rgb)


# ---------------------------------------------------------------------------
# Canvas: rows of BGR bytes, the order a BMP keeps its colours in.

class Canvas:
    def __init__(self, w, h, fill=BASE):
        if w <= 0 or h <= 0:
            raise ValueError(f"bad size {w}x{h}")
        self.w, self.h = w, h
        row = bytes((fill[2], fill[1], fill[0])) * w
        self.rows = [bytearray(row) for _ in range(h)]

    def rect(self, x0, y0, x1, y1, rgb):
        """Fills [x0,x1) x [y0,y1), clipped."""
        x0, x1 = max(0, x0), min(self.w, x1)
        y0, y1 = max(0, y0), min(self.h, y1)
        if x0 >= x1 or y0 >= y1:
            return
        run = bytes((rgb[2], rgb[1], rgb[0])) * (x1 - x0)
        for y in range(y0, y1):
            self.rows[y][x0 * 3:x1 * 3] = run

    def frame(self, x0, y0, x1, y1, rgb, t=1):
        self.rect(x0, y0, x1, y0 + t, rgb)
        self.rect(x0, y1 - t, x1, y1, rgb)
        self.rect(x0, y0, x0 + t, y1, rgb)
        self.rect(x1 - t, y0, x1, y1, rgb)

    def box(self, x0, y0, x1, y1, fill, edge):
        self.rect(x0, y0, x1, y1, fill)
        self.frame(x0, y0, x1, y1, edge)

    def px(self, x, y, rgb):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.rows[y][x * 3:x * 3 + 3] = bytes((rgb[2], rgb[1], rgb[0]))

    def line(self, x0, y0, x1, y1, rgb, t=1):
        """A straight line of thickness t (Bresenham with square pen)."""
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.rect(x0 - t // 2, y0 - t // 2, x0 - t // 2 + t, y0 - t // 2 + t, rgb)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def text(self, s, x, y, scale, rgb):
        for ch in s:
            glyph = FONT[ch]
            for gy, bits in enumerate(glyph):
                for gx, b in enumerate(bits):
                    if b == "1":
                        self.rect(x + gx * scale, y + gy * scale,
                                  x + (gx + 1) * scale, y + (gy + 1) * scale, rgb)
            x += (len(glyph[0]) + 1) * scale

    def bmp(self):
        return encode_bmp(self.w, self.h, self.rows)

    def packed(self):
        return encode_packed(self.w, self.h, self.rows)


# ---------------------------------------------------------------------------
# BMP writing. The skins are flat shapes of a few colours, so each bitmap is
# written with a palette of the fewest bits its colours need and, where that
# is smaller, run-length coded; only a picture of more than 256 colours stays
# 24-bit. GDI decodes BI_RLE8 and BI_RLE4 into a device bitmap (as LoadBitmap
# does) on Windows and Wine alike; the program makes its skins device bitmaps
# only, as Windows documents DIB sections (LR_CREATEDIBSECTION) for
# uncompressed bits. One bit per pixel is never used: a black-and-white 1-bit
# picture would load as a monochrome bitmap, drawn in the DC's text colours.

_RUN = re.compile(rb"(...)\1*", re.S)  # one colour (3 bytes) and its repeats


def _row_runs(row):
    """[(BGR bytes, pixel count)] of one row."""
    return [(m.group(1), (m.end() - m.start()) // 3) for m in _RUN.finditer(row)]


def _nibbles(indices):
    data = bytearray()
    for i in range(0, len(indices) - 1, 2):
        data.append(indices[i] << 4 | indices[i + 1])
    if len(indices) % 2:
        data.append(indices[-1] << 4)
    return data


def _rle_row(runs, bpp):
    """One row in BI_RLE8 (bpp 8) or BI_RLE4 (bpp 4), without its end mark.
    Runs of three or more pixels are coded as runs; shorter ones are gathered
    into absolute stretches."""
    out = bytearray()
    single = (lambda i: i) if bpp == 8 else (lambda i: i << 4 | i)
    literal = []

    def flush():
        for start in range(0, len(literal), 255):
            part = literal[start:start + 255]
            if len(part) < 3:  # absolute mode needs three pixels
                for i in part:
                    out.extend((1, single(i)))
                continue
            data = bytes(part) if bpp == 8 else _nibbles(part)
            out.extend((0, len(part)))
            out.extend(data)
            if len(data) % 2:
                out.append(0)
        literal.clear()

    for index, n in runs:
        if n < 3:
            literal.extend([index] * n)
            continue
        flush()
        while n:
            k = min(n, 255)
            out.extend((k, single(index)))
            n -= k
    flush()
    return out


def _packed_row(runs, bpp, stride):
    if bpp == 24:
        row = b"".join(colour * n for colour, n in runs)
    else:
        indices = [i for i, n in runs for _ in range(n)]
        row = bytes(indices) if bpp == 8 else _nibbles(indices)
    return row + b"\0" * (stride - len(row))


def dib_parts(w, h, rows):
    """The DIB of rows (top row first, each w BGR triplets) as its
    BITMAPINFOHEADER with colour table, its rows as stored (bottom row
    first; coded rows without their end marks) and its compression."""
    row_runs = {}
    for r in rows:
        key = bytes(r)
        if key not in row_runs:
            row_runs[key] = _row_runs(key)
    palette = {}
    for runs in row_runs.values():
        for colour, _ in runs:
            if colour not in palette and len(palette) <= 256:
                palette[colour] = len(palette)
    if len(palette) > 256:
        bpp, colours, indexed = 24, [], {k: v for k, v in row_runs.items()}
    else:
        bpp = 4 if len(palette) <= 16 else 8
        colours = list(palette)
        indexed = {k: [(palette[c], n) for c, n in v] for k, v in row_runs.items()}
    stride = (w * bpp + 31) // 32 * 4
    bottom_up = [bytes(r) for r in reversed(rows)]
    packed = {k: bytes(_packed_row(indexed[k], bpp, stride)) for k in indexed}
    stored, compression = [packed[k] for k in bottom_up], 0
    if bpp != 24:
        coded = {k: bytes(_rle_row(v, bpp)) for k, v in indexed.items()}
        rle = [coded[k] for k in bottom_up]
        if len(dib_bits(rle, 2)) < len(dib_bits(stored, 0)):
            stored, compression = rle, (1 if bpp == 8 else 2)  # BI_RLE8, BI_RLE4
    table = b"".join(c + b"\0" for c in colours)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, compression,
                       len(dib_bits(stored, compression)), 2835, 2835, len(colours), len(colours))
    return info + table, stored, compression


def dib_bits(stored, compression):
    """The DIB's bits from its stored rows: coded rows end with an
    end-of-line mark, the last with the end-of-bitmap mark instead."""
    if compression == 0:
        return b"".join(stored)
    return b"\0\0".join(stored) + b"\0\1"


def encode_bmp(w, h, rows):
    """A BMP file of rows (top row first, each w BGR triplets)."""
    info, stored, compression = dib_parts(w, h, rows)
    body = dib_bits(stored, compression)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    return header + info + body


# ---------------------------------------------------------------------------
# The program's resources hold each skin packed: a flat picture repeats the
# same row hundreds of times, which run-length coding cannot say, so each
# distinct stored row is kept once with the runs of rows that repeat it. The
# program rebuilds the very DIB the BMP file holds (header, colour table and
# bits, byte for byte) and hands it to GDI as LoadBitmap would; the layout
# is view/packed_bitmap.h's:
#   "KSK1", u32 header bytes, the BITMAPINFOHEADER and colour table,
#   u32 distinct rows, each (u32 length, bytes),
#   u32 runs, each (u32 row index, u32 repeat), bottom row first.

def encode_packed(w, h, rows):
    info, stored, _ = dib_parts(w, h, rows)
    index, distinct, runs = {}, [], []
    for row in stored:
        if row not in index:
            index[row] = len(distinct)
            distinct.append(row)
        i = index[row]
        if runs and runs[-1][0] == i:
            runs[-1][1] += 1
        else:
            runs.append([i, 1])
    out = bytearray(b"KSK1")
    out += struct.pack("<I", len(info)) + info
    out += struct.pack("<I", len(distinct))
    for row in distinct:
        out += struct.pack("<I", len(row)) + row
    out += struct.pack("<I", len(runs))
    for i, n in runs:
        out += struct.pack("<II", i, n)
    return bytes(out)


def text_width(s, scale):
    return sum((len(FONT[c][0]) + 1) * scale for c in s) - scale


# A tiny pixel font, enough for the few words a picture carries.
FONT = {
    "A": ["010", "101", "111", "101", "101"],
    "B": ["110", "101", "110", "101", "110"],
    "E": ["111", "100", "110", "100", "111"],
    "K": ["101", "101", "110", "101", "101"],
    "L": ["100", "100", "100", "100", "111"],
    "N": ["1001", "1101", "1011", "1001", "1001"],
    "R": ["110", "101", "110", "101", "101"],
    "S": ["111", "100", "111", "001", "111"],
    "T": ["111", "010", "010", "010", "010"],
    "U": ["101", "101", "101", "101", "111"],
}


# ---------------------------------------------------------------------------
# RGBA images for PNG and ICO.

class Rgba:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def set(self, x, y, rgba):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = rgba

    def rect(self, x0, y0, x1, y1, rgba):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = rgba

    def png(self):
        raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in self.px)

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        ihdr = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

    def ico_entry(self):
        """BITMAPINFOHEADER + bottom-up BGRA + an all-clear AND mask."""
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        xor = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(self.px) for p in row)
        mask_stride = ((self.w + 31) // 32) * 4
        return info + xor + b"\0" * (mask_stride * self.h)


def write_ico(path, images):
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for img in images:
        data = img.ico_entry()
        entries += struct.pack("<BBBBHHII", img.w % 256, img.h % 256, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    with open(path, "wb") as f:
        f.write(head + entries + blobs)


def icon_image(size):
    img = Rgba(size, size)
    r = max(1, size // 8)
    bg = BASE + (255,)
    # rounded square: trim the corners
    img.rect(0, r, size, size - r, bg)
    img.rect(r, 0, size - r, size, bg)
    bars = [0.45, 0.8, 0.6, 0.9, 0.5]
    n = len(bars)
    gap = max(1, size // 16)
    bw = (size - 2 * r - (n + 1) * gap) // n
    x = r + gap + (size - 2 * r - (n + 1) * gap - n * bw) // 2
    for i, f in enumerate(bars):
        top = size - r - int((size - 2 * r) * f)
        colour = GROUP_COLOURS[(i * 3) % 16] + (255,)
        img.rect(x, top, x + bw, size - r, colour)
        x += bw + gap
    return img


def drop_png(size):
    img = Rgba(size, size)
    # a light down-pointing triangle centred in the square
    half = size // 3
    cy = size // 2 - half // 2
    for i in range(half):
        y = cy + i
        x0 = size // 2 - (half - i)
        x1 = size // 2 + (half - i)
        img.rect(x0, y, x1, y + 1, TEXTLIKE + (255,))
    return img


# ---------------------------------------------------------------------------
# The layout tables the skins draw their panels around, read from the
# window's own table file (view/layout_tables.h) by main().

LAYOUT = {}
DEFAULT_LAYOUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "view", "layout_tables.h")


def read_layout(path):
    """{name: nested lists of ints} of every "inline constexpr T NAME = {...};"
    table; C++'s extra braces around std::array rows are dropped."""
    with open(path, encoding="utf-8") as f:
        src = re.sub(r"//[^\n]*", "", f.read())

    def unwrap(v):
        while isinstance(v, list) and len(v) == 1 and isinstance(v[0], list):
            v = v[0]
        return [unwrap(x) for x in v] if isinstance(v, list) else v

    tables = {}
    for name, init in re.findall(r"inline\s+constexpr\s+[^=;]+?\s(\w+)\s*=\s*(\{.*?\})\s*;", src, re.S):
        tables[name] = unwrap(ast.literal_eval(init.replace("{", "[").replace("}", "]")))
    for name, value in re.findall(r"inline\s+constexpr\s+int\s+(\w+)\s*=\s*(-?\d+)\s*;", src):
        tables[name] = int(value)
    if "SKIN_SIZE" not in tables:
        raise SystemExit(f"skingen: {path}: no layout tables found")
    return tables


def channel_buttons(dtype, band):
    """[(x, width)] of the device's channels."""
    n = LAYOUT["CHANNELS"][dtype]
    w = LAYOUT["CHANNEL_BUTTON_W"][band][dtype]
    return [(x, w) for x in LAYOUT["CHANNEL_BUTTON_X"][dtype][band][:n]]


def routing_area(dtype, band):
    """[(x0, y0, x1, y1)]: one box per output column of the routing grid
    (cells and their labels), and the 16-output type's label column."""
    grid = LAYOUT["ROUTING_GRID"][band][dtype]
    rx0, ry0, step, lx0, ly0 = grid
    pitch = LAYOUT["STRIP_PITCH"][band][dtype]
    rows = [r for r in LAYOUT["ROUTING_ROW_ORDER"][dtype] if r >= 0]
    cell, label_w, label_w12, label_h = (scale(v, band) for v in LAYOUT["ROUTING_SIZES"])
    label_w = label_w12 if dtype == 2 else label_w
    bottom = ry0 + (len(rows) - 1) * step + max(cell, label_h)
    m = scale(3, band)
    boxes = []
    for o in range(LAYOUT["CHANNELS"][dtype]):
        x0, x1 = rx0 + o * pitch, rx0 + o * pitch + cell
        if dtype != 4:
            x1 = max(x1, lx0 + o * pitch + label_w)
        boxes.append((x0 - m, ry0 - m, x1 + m, bottom + m))
    if dtype == 4:
        boxes.append((lx0 - m, ly0 - m, lx0 + label_w + m, bottom + m))
    return boxes


def scale(v, band):
    return v * DPI[band] // 96


# ---------------------------------------------------------------------------
# Painters. Each takes (band, index) where index is the row of a 2-D table
# (device type, channel or link group) and returns a Canvas.

def paint_skin(band, dtype):
    L = LAYOUT
    w, h = (L["SKIN_SIZE_16CH"] if dtype == 4 else L["SKIN_SIZE"])[band]
    # the smaller types' DPI_192 entry is their DPI_96 skin, stretched
    layout_band = band if (dtype == 4 or band < 4) else 0
    c = Canvas(w, h, BASE)
    b = layout_band
    title_h = L["DIALOG_TITLE_HEIGHT"][b]
    grid_x0, grid_w = L["EQ_GRID_X0"][b], L["EQ_GRID_W"][b]
    tools_x = L["TOOL_X0"][b]
    c.rect(0, 0, w, title_h, TITLE)
    c.rect(0, title_h, w, title_h + 1, LINE)
    grid_x1 = grid_x0 + 31 * (grid_w + 2)
    eq_top = L["EQ_NUMBER_Y"][b] - scale(6, b)
    # the band buttons' row ends a few pixels above the bridge buttons
    eq_bottom = (L["BAND_RESET_Y"][b] + BAND_BUTTON[b][1] + L["BRIDGE_Y"][b]) // 2
    pad = scale(8, b)
    # response graph, equaliser grid, right-hand column of tools and filters
    # below the top row's captions, which reach under the title strip
    graph_top = max(title_h + pad, L["TOP_ROW_Y"][b] + L["TOP_ROW_LABEL_H"] + 1)
    graph_bottom = eq_top - pad
    if dtype == 4:
        # the sixteen curve buttons reach lower than the panel would
        last = L["CURVE_Y0"][b][1] + 15 * L["CURVE_STEP"][b][4] + CURVE[b][1]
        graph_bottom = max(graph_bottom, last + 2)
    c.box(pad, graph_top, tools_x - 2 * pad, graph_bottom, GRAPH, LINE)
    # a narrow left margin: the row captions stand left of the panel
    c.box(grid_x0 - scale(4, b), eq_top, grid_x1 + pad, eq_bottom, PANEL, LINE)
    c.box(tools_x - pad, title_h + pad, w - pad, eq_bottom, PANEL, LINE)
    # the band grid's columns, a hairline between each
    for k in range(1, 31):
        x = grid_x0 + k * (grid_w + 2) - 1
        c.rect(x, eq_top + pad, x + 1, eq_bottom - pad, BASE)
    # channel strips below
    strip_top = eq_bottom + 1
    c.box(pad // 2, strip_top, w - pad // 2, h - pad // 2, PANEL, LINE)
    for x, bw in channel_buttons(dtype, b):
        c.rect(x, L["CHANNEL_BUTTON_Y"][b], x + bw, h - pad, STRIP)
    # the routing grid: a darker well behind each output's cells and labels
    for x0, y0, x1, y1 in routing_area(dtype, b):
        c.box(x0, y0, x1, y1, ROUTING_WELL, LINE)
    return c


def button(w, h, fill, edge):
    c = Canvas(w, h, fill)
    c.frame(0, 0, w, h, edge)
    if h > 6:
        c.rect(1, 1, w - 1, 2, shade(fill, 1.25))  # a faint top light
    return c


def sized(sizes):
    return lambda band, index: sizes[band]


def plain(sizes, fill, edge):
    return lambda band, index: button(*sizes[band], fill, edge)


def paint_track(sizes, lit):
    def paint(band, index):
        w, h = sizes[band]
        c = Canvas(w, h, BASE)
        gw = max(3, scale(4, band))
        # Under the thumb picture, which the slider centres on the track.
        gx = (w - gw) // 2
        # scale ticks on both sides of the groove
        for i in range(11):
            y = 2 + (h - 5) * i // 10
            tl = max(3, w // 6)
            c.rect(gx - tl - 2, y, gx - 2, y + 1, LINE)
            c.rect(gx + gw + 2, y, gx + gw + 2 + tl, y + 1, LINE)
        c.box(gx, 0, gx + gw, h, BTN_DOWN if lit else GRAPH, LINE)
        return c
    return paint


def paint_thumb(sizes):
    def paint(band, index):
        w, h = sizes[band]
        c = button(w, h, (150, 154, 162), (210, 212, 216))
        c.rect(2, h // 2, w - 2, h // 2 + 1, (40, 44, 51))
        return c
    return paint


def paint_check(sizes, state):
    def paint(band, index):
        s = sizes[band][0]
        if state == "unavailable":
            c = Canvas(s, s, OFF_FILL)
            c.frame(0, 0, s, s, OFF_EDGE)
            c.line(2, 2, s - 3, s - 3, OFF_EDGE)
            c.line(s - 3, 2, 2, s - 3, OFF_EDGE)
            return c
        c = Canvas(s, s, (28, 30, 35))
        c.frame(0, 0, s, s, STRIP)
        if state == "on":
            t = max(1, s // 8)
            c.line(s // 5, s // 2, s * 2 // 5, s * 3 // 4 - 1, ORANGE, t)
            c.line(s * 2 // 5, s * 3 // 4 - 1, s * 4 // 5, s // 4, ORANGE, t)
        return c
    return paint


def paint_title(sizes, glyph, pressed):
    def paint(band, index):
        w, h = sizes[band]
        fill = (RED if glyph == "close" else BTN) if pressed else TITLE
        c = Canvas(w, h, fill)
        s = h // 3
        cx, cy = w // 2, h // 2
        t = max(1, h // 20)
        if glyph == "close":
            c.line(cx - s // 2, cy - s // 2, cx + s // 2, cy + s // 2, TEXTLIKE, t + 1)
            c.line(cx + s // 2, cy - s // 2, cx - s // 2, cy + s // 2, TEXTLIKE, t + 1)
        elif glyph == "minimize":
            c.rect(cx - s // 2, cy + s // 3, cx + s // 2, cy + s // 3 + t + 1, TEXTLIKE)
        else:  # setup: three bars
            for i in (-1, 0, 1):
                y = cy + i * (s // 3 + t)
                c.rect(cx - s // 2, y, cx + s // 2, y + t + 1, TEXTLIKE)
        return c
    return paint


def paint_curve(sizes, shown):
    def paint(band, channel):
        w, h = sizes[band]
        if not shown:
            return button(w, h, OFF_FILL, OFF_EDGE)
        colour = GROUP_COLOURS[channel]
        c = button(w, h, shade(colour, 0.35), colour)
        c.rect(1, h - max(2, h // 6) - 1, w - 1, h - 1, colour)
        return c
    return paint


def paint_link(sizes, neutral):
    def paint(band, group):
        w, h = sizes[band]
        if neutral:
            return button(w, h, BTN, BTN_EDGE)
        colour = GROUP_COLOURS[group]
        return button(w, h, shade(colour, 0.45), colour)
    return paint


def paint_channel_button(selected):
    def paint(band, dtype):
        w = channel_buttons(dtype, band)[0][1]
        h = scale(24, band)
        if selected:
            return button(w, h, BTN_DOWN, BTN_DOWN_EDGE)
        return button(w, h, shade(STRIP, 1.2), BTN_EDGE)
    return paint


def paint_bridge(state):
    def paint(band, dtype):
        w = LAYOUT["BRIDGE_W"][band][dtype]
        h = LAYOUT["BRIDGE_H"][band]
        # The face is the whole button: an inset face would leave a rim that
        # clicks like the button but looks like the panel behind it.
        return button(w, h, {"on": BTN_DOWN, "off": BTN, "disabled": OFF_FILL}[state],
                      {"on": BTN_DOWN_EDGE, "off": BTN_EDGE, "disabled": OFF_EDGE}[state])
    return paint


def paint_mute(sizes, muted):
    """A loudspeaker on the face, struck through while muted, so that the
    button says what it is in either state; no caption is drawn over it."""
    def paint(band, index):
        w, h = sizes[band]
        c = button(w, h, RED if muted else BTN, (230, 90, 90) if muted else BTN_EDGE)
        s = max(6, min(w, h) * 5 // 8)  # the sign's height
        x0, y0 = (w - s) // 2, (h - s) // 2
        t = max(1, s // 10)
        # the magnet: a small box; the cone: widening to the sign's full height
        c.rect(x0, y0 + s // 3, x0 + s // 4 + 1, y0 + s - s // 3, TEXTLIKE)
        for k in range(s // 2):
            x = x0 + s // 4 + 1 + k
            top = y0 + s // 3 - k * (s // 3) // max(1, s // 2 - 1)
            c.rect(x, top, x + 1, y0 + s - (top - y0), TEXTLIKE)
        if muted:  # the stroke cut out of the sign by a rim of the face
            c.line(x0, y0, x0 + s - 1, y0 + s - 1, RED, t + 2)
            c.line(x0, y0, x0 + s - 1, y0 + s - 1, TEXTLIKE, t)
        return c
    return paint


def paint_link_type(sizes, word):
    def paint(band, index):
        w, h = sizes[band]
        c = Canvas(w, h, TITLE)
        c.frame(0, 0, w, h, LINE)
        s = max(1, min((w - 4) // text_width(word, 1), (h - 4) // 5))
        tw = text_width(word, s)
        c.text(word, (w - tw) // 2, (h - 5 * s) // 2, s, TEXTLIKE)
        return c
    return paint


def paint_tcp_state(index):
    # closed, connected, network down
    colour = ((120, 124, 132), GREEN, ORANGE)[index]
    w, h = 26, 16
    c = Canvas(w, h, TITLE)
    c.frame(0, 0, w, h, LINE)
    # three signal bars, lit up to the state's strength
    lit = (0, 3, 1)[index]
    for i in range(3):
        bh = 4 + 3 * i
        x = 6 + i * 5
        c.rect(x, h - 3 - bh, x + 3, h - 3, colour if i < lit else LINE)
    if index == 0:
        c.line(4, 3, w - 5, h - 4, RED, 2)
    return c


def paint_logo_background(band, index):
    w, h = ((600, 312), (750, 390), (900, 468), (1048, 544), (1200, 624))[band]
    c = Canvas(w, h, BASE)
    title = LAYOUT["DIALOG_TITLE_HEIGHT"][band]
    c.rect(0, 0, w, title, TITLE)
    c.rect(0, title, w, title + 1, LINE)
    s = scale(6, band)
    word = "KESTRA"
    c.text(word, (w - text_width(word, s)) // 2, title + (h // 3 - title - 5 * s) // 2 + title // 2, s, TEXTLIKE)
    pad = scale(40, band)
    # Low enough to hold the third row of models with its names.
    c.box(pad, h * 2 // 3 - scale(20, band), w - pad, h - scale(10, band), PANEL, LINE)
    return c


# Sizes per band (width, height) of the families whose size the layout uses.
CH_SLIDER = ((50, 99), (57, 126), (62, 152), (76, 176), (81, 206))
CH_THUMB = ((30, 16), (34, 20), (38, 24), (46, 28), (50, 32))
MASTER_TRACK = ((40, 134), (50, 170), (60, 206), (70, 232), (76, 274))
MASTER_THUMB = ((32, 16), (40, 20), (48, 24), (48, 24), (60, 32))
MASTER_MUTE = ((40, 18), (50, 22), (60, 26), (70, 30), (76, 34))
BAND_TRACK = ((33, 88), (38, 114), (47, 140), (57, 156), (61, 185))
BAND_THUMB = ((20, 10), (24, 12), (30, 15), (34, 17), (38, 20))
BAND_BUTTON = ((31, 14), (36, 18), (45, 22), (55, 26), (59, 30))
ROUTING_CELL = ((12, 12), (15, 15), (18, 18), (21, 21), (24, 24))
CHECK = ((10, 10), (12, 12), (15, 15), (17, 17), (20, 20))
CLOSE = ((50, 32), (64, 41), (78, 50), (87, 56), (103, 66))
MINIMIZE = ((40, 32), (51, 41), (62, 50), (70, 56), (82, 66))
CURVE = ((32, 12), (36, 14), (44, 18), (52, 20), (60, 22))
MUTE = ((18, 16), (21, 20), (27, 24), (31, 28), (36, 32))
PHASE = ((30, 16), (34, 20), (34, 24), (44, 28), (44, 32))
LINK = ((50, 16), (57, 20), (62, 24), (76, 28), (81, 32))
DELAY_UNIT = ((20, 12), (25, 15), (30, 18), (35, 21), (40, 24))
TOOL_NARROW = ((70, 26), (80, 32), (100, 36), (119, 42), (130, 48))
TOOL_WIDE = ((144, 26), (166, 32), (207, 36), (246, 42), (269, 48))
EQ_ACTION = ((134, 26), (156, 32), (192, 36), (226, 42), (250, 48))
LINK_TYPE = ((26, 16), (30, 18), (38, 24), (41, 26), (46, 28))
ENTER = ((100, 23), (124, 28), (140, 33), (174, 38), (196, 44))
DROP = (16, 20, 24, 28, 32)
DIALOG_BUTTON = (83, 23)


def paint_dialog_close(band, index):
    """The close cross on the secondary dialogs' white title strip."""
    w, h = CLOSE[band]
    c = Canvas(w, h, (255, 255, 255))
    s, t = h // 3, max(1, h // 20) + 1
    cx, cy = w // 2, h // 2
    c.line(cx - s // 2, cy - s // 2, cx + s // 2, cy + s // 2, (38, 37, 37), t)
    c.line(cx + s // 2, cy - s // 2, cx - s // 2, cy + s // 2, (38, 37, 37), t)
    return c


def paint_dialog_button(band, index):
    """Index 0 pressed, 1 normal; one size, stretched over any button."""
    return button(*DIALOG_BUTTON, *((BTN_DOWN, BTN_DOWN_EDGE) if index == 0 else (BTN, BTN_EDGE)))


# The delay tools' dialogs: a chosen channel (or a pressed OK), the group
# rows and their delete buttons. One size each, stretched over any button;
# every state a colour of its own.
CHOSEN_FILL, CHOSEN_EDGE = (150, 100, 30), ORANGE
GROUP_ROW = (300, 22)
GROUP_DELETE = (24, 22)


def paint_dialog_chosen(band, index):
    return button(*DIALOG_BUTTON, CHOSEN_FILL, CHOSEN_EDGE)


def paint_group_row(band, index):
    """Index 0 the current group (or a pressed row), 1 the others."""
    if index == 0:
        return button(*GROUP_ROW, (44, 70, 100), BTN_DOWN_EDGE)
    return button(*GROUP_ROW, (46, 48, 53), LINE)


def paint_group_delete(band, index):
    """Index 0 pressed, 1 normal: a small bin at the row's end, open in the
    middle so the fill shows there."""
    w, h = GROUP_DELETE
    c = button(w, h, *((RED, (222, 98, 98)) if index == 0 else (BTN, BTN_EDGE)))
    s = h // 2
    c.frame(w // 2 - s // 2, h // 2 - s // 2, w // 2 + s // 2 + 1, h // 2 + s // 2 + 1, TEXTLIKE, 2)
    c.rect(w // 2 - s // 2 - 2, h // 2 - s // 2 - 3, w // 2 + s // 2 + 3, h // 2 - s // 2 - 1, TEXTLIKE)
    return c


# The Setup dialog: the power-save switch, a square of S(16), and the three
# action buttons, one size stretched over any button.
SETUP_SWITCH = tuple(scale(16, b) for b in range(5))
SETUP_BUTTON = (113, 23)


def paint_setup_switch(on):
    """A slide switch: the knob right on an orange track when on, left on a
    grey one when off."""
    def paint(band, index):
        s = SETUP_SWITCH[band]
        c = Canvas(s, s, (37, 37, 38))
        top, bottom = s // 4, s - s // 4
        c.box(0, top, s, bottom, (150, 100, 30) if on else OFF_FILL, ORANGE if on else OFF_EDGE)
        k = bottom - top
        x0 = s - k if on else 0
        c.box(x0, top, x0 + k, bottom, TEXTLIKE if on else (120, 122, 128), STRIP)
        return c
    return paint


def paint_setup_button(band, index):
    """Index 0 pressed, 1 normal."""
    return button(*SETUP_BUTTON, *((BTN_DOWN, BTN_DOWN_EDGE) if index == 0 else (BTN, BTN_EDGE)))


def paint_routing(on):
    def paint(band, index):
        s = ROUTING_CELL[band][0]
        c = Canvas(s, s, (28, 30, 35))
        c.frame(0, 0, s, s, STRIP)
        if on:
            t = max(2, s // 6)
            c.line(s // 5, s // 2, s * 2 // 5, s * 3 // 4 - 1, ORANGE, t)
            c.line(s * 2 // 5, s * 3 // 4 - 1, s * 4 // 5, s // 4, ORANGE, t)
        return c
    return paint


def paint_phase(inverted):
    def paint(band, index):
        return button(*PHASE[band], (44, 70, 52) if inverted else BTN, GREEN if inverted else BTN_EDGE)
    return paint


# The mix-level dialog's sliders: horizontal strips and a small thumb. Each
# part is one flat colour of its own, written to the manifest so that window
# tests can tell a lit groove, a plain one and the thumb apart.
MIX_STRIP = ((60, 20), (76, 24), (86, 28), (100, 32), (114, 36))
MIX_THUMB = ((7, 16), (9, 18), (10, 22), (12, 24), (12, 26))
MIX_COLOURS = {
    "MIX_STRIP_BODY": (58, 58, 60),
    "MIX_STRIP_SCALE": (130, 130, 134),
    "MIX_GROOVE_PLAIN": (0, 0, 0),
    "MIX_GROOVE_LIT": (240, 120, 16),
    "MIX_THUMB": (255, 176, 64),
}


def mix_groove(w, h):
    """The groove's rows and ends: under the scale, as long as the strip less
    a margin at each end."""
    gh = max(3, h // 6)
    gy = h * 5 // 8 - gh // 2
    return 2, gy, w - 2, gy + gh


def paint_mix_strip(lit):
    def paint(band, index):
        w, h = MIX_STRIP[band]
        c = Canvas(w, h, MIX_COLOURS["MIX_STRIP_BODY"])
        x0, gy, x1, gy1 = mix_groove(w, h)
        # eleven ticks, 6 dB apart, longer every 30 dB
        for i in range(11):
            x = x0 + (x1 - x0 - 1) * i // 10
            top = 2 if i % 5 == 0 else 2 + (gy - 4) // 3
            c.rect(x, top, x + 1, gy - 2, MIX_COLOURS["MIX_STRIP_SCALE"])
        c.rect(x0, gy, x1, gy1, MIX_COLOURS["MIX_GROOVE_LIT" if lit else "MIX_GROOVE_PLAIN"])
        return c
    return paint


def paint_mix_thumb(band, index):
    return Canvas(*MIX_THUMB[band], MIX_COLOURS["MIX_THUMB"])


def skin_manifest():
    """A header of the named flat colours, as COLORREF values."""
    lines = ["// Generated by tools/skingen/skingen.py; do not edit.", "#pragma once", ""]
    for name, (r, g, b) in MIX_COLOURS.items():
        lines.append(f"inline constexpr unsigned long SKIN_{name} = 0x{b:02X}{g:02X}{r:02X};")
    return ("\n".join(lines) + "\n").encode()


# Table name in bitmap_ids.h -> painter. Every table must be known here.
PAINTERS = {
    "SKIN_BITMAPS": paint_skin,
    "CHANNEL_SLIDER_THUMB_BITMAPS": paint_thumb(CH_THUMB),
    "CHANNEL_SLIDER_TRACK_AFTER_BITMAPS": paint_track(CH_SLIDER, True),
    "CHANNEL_SLIDER_TRACK_UPTO_BITMAPS": paint_track(CH_SLIDER, False),
    "MASTER_SLIDER_THUMB_BITMAPS": paint_thumb(MASTER_THUMB),
    "MASTER_SLIDER_TRACK_AFTER_BITMAPS": paint_track(MASTER_TRACK, True),
    "MASTER_SLIDER_TRACK_UPTO_BITMAPS": paint_track(MASTER_TRACK, False),
    "BAND_SLIDER_TRACK_BITMAPS": paint_track(BAND_TRACK, False),
    "BAND_SLIDER_THUMB_BITMAPS": paint_thumb(BAND_THUMB),
    "ROUTING_ON_BITMAPS": paint_routing(True),
    "ROUTING_OFF_BITMAPS": paint_routing(False),
    "BAND_FLAT_BITMAPS": plain(BAND_BUTTON, BTN, BTN_EDGE),
    "BAND_NOT_FLAT_BITMAPS": plain(BAND_BUTTON, (150, 100, 30), ORANGE),
    "CHANNEL_BUTTON_SELECTED_BITMAPS": paint_channel_button(True),
    "CHANNEL_BUTTON_NORMAL_BITMAPS": paint_channel_button(False),
    "MUTE_ON_BITMAPS": paint_mute(MUTE, True),
    "MUTE_OFF_BITMAPS": paint_mute(MUTE, False),
    "MASTER_MUTE_ON_BITMAPS": paint_mute(MASTER_MUTE, True),
    "MASTER_MUTE_OFF_BITMAPS": paint_mute(MASTER_MUTE, False),
    "MINIMIZE_PRESSED_BITMAPS": paint_title(MINIMIZE, "minimize", True),
    "MINIMIZE_NORMAL_BITMAPS": paint_title(MINIMIZE, "minimize", False),
    "CLOSE_PRESSED_BITMAPS": paint_title(CLOSE, "close", True),
    "CLOSE_NORMAL_BITMAPS": paint_title(CLOSE, "close", False),
    "SETUP_PRESSED_BITMAPS": paint_title(MINIMIZE, "setup", True),
    "SETUP_NORMAL_BITMAPS": paint_title(MINIMIZE, "setup", False),
    "CURVE_SHOWN_BITMAPS": paint_curve(CURVE, True),
    "CURVE_HIDDEN_BITMAPS": paint_curve(CURVE, False),
    "BRIDGE_DISABLED_BITMAPS": paint_bridge("disabled"),
    "BRIDGE_ON_BITMAPS": paint_bridge("on"),
    "BRIDGE_OFF_BITMAPS": paint_bridge("off"),
    "HIGH_MIX_UNAVAILABLE_BITMAPS": paint_check(CHECK, "unavailable"),
    "HIGH_MIX_ON_BITMAPS": paint_check(CHECK, "on"),
    "HIGH_MIX_OFF_BITMAPS": paint_check(CHECK, "off"),
    "LINK_GROUP_BITMAPS": paint_link(LINK, False),
    "LINK_NEUTRAL_BITMAPS": paint_link(LINK, True),
    "PHASE_INVERTED_BITMAPS": paint_phase(True),
    "PHASE_NORMAL_BITMAPS": paint_phase(False),
    "DELAY_UNIT_BITMAPS": plain(DELAY_UNIT, (48, 51, 58), LINE),
    "TOOL_NARROW_PRESSED_BITMAPS": plain(TOOL_NARROW, BTN_DOWN, BTN_DOWN_EDGE),
    "TOOL_NARROW_NORMAL_BITMAPS": plain(TOOL_NARROW, BTN, BTN_EDGE),
    "TOOL_WIDE_PRESSED_BITMAPS": plain(TOOL_WIDE, BTN_DOWN, BTN_DOWN_EDGE),
    "TOOL_WIDE_NORMAL_BITMAPS": plain(TOOL_WIDE, BTN, BTN_EDGE),
    "EQ_ACTION_PRESSED_BITMAPS": plain(EQ_ACTION, BTN_DOWN, BTN_DOWN_EDGE),
    "EQ_ACTION_NORMAL_BITMAPS": plain(EQ_ACTION, BTN, BTN_EDGE),
    "LINK_TYPE_USB_BITMAPS": paint_link_type(LINK_TYPE, "USB"),
    "LINK_TYPE_TCP_BITMAPS": paint_link_type(LINK_TYPE, "LAN"),
    "TCP_STATE_BITMAPS": None,  # band-independent, below
    "LOGO_BACKGROUND_BITMAPS": paint_logo_background,
    "LOGO_ENTER_NORMAL_BITMAPS": plain(ENTER, BTN, BTN_EDGE),
    "LOGO_ENTER_PRESSED_BITMAPS": plain(ENTER, BTN_DOWN, BTN_DOWN_EDGE),
    "COMBO_DROP_PNGS": None,  # PNG, below
    "DIALOG_CLOSE_NORMAL_BITMAPS": paint_dialog_close,
    "DIALOG_BUTTON_BITMAPS": paint_dialog_button,  # band-independent: painted per index
    "DIALOG_CHOSEN_BITMAPS": paint_dialog_chosen,
    "GROUP_DELETE_BITMAPS": paint_group_delete,
    "GROUP_ROW_BITMAPS": paint_group_row,
    "SETUP_SWITCH_ON_BITMAPS": paint_setup_switch(True),
    "SETUP_SWITCH_OFF_BITMAPS": paint_setup_switch(False),
    "SETUP_BUTTON_BITMAPS": paint_setup_button,
    "MIX_SLIDER_PLAIN_BITMAPS": paint_mix_strip(False),
    "MIX_SLIDER_LIT_BITMAPS": paint_mix_strip(True),
    "MIX_SLIDER_THUMB_BITMAPS": paint_mix_thumb,
}


# ---------------------------------------------------------------------------
# Reading the id tables.

def parse_tables(path):
    """{name: (shape, flat ids)} with shape 'band', 'rows' or 'plain'."""
    tables = {}
    for name, (ctype, rows) in read_tables(path).items():
        ids = [v for row in rows for v in row]
        if ctype == "BandBitmaps":
            shape = "band"
        elif ctype == "DeviceBandBitmaps" or ctype.startswith("std::array<BandBitmaps"):
            shape = "rows"
        elif ctype.startswith("std::array<int"):
            shape = "plain"
        else:
            raise SystemExit(f"skingen: {name}: unknown table type {ctype!r}")
        if shape != "plain" and len(ids) % BANDS:
            raise SystemExit(f"skingen: {name}: {len(ids)} ids is not a whole number of bands")
        tables[name] = (shape, ids)
    return tables


def jobs(tables):
    """Yields (id, kind, name, make) with make() returning the image bytes.
    An id listed twice (a band reusing another band's picture) is made once,
    from its first entry."""
    unknown = sorted(set(tables) - set(PAINTERS))
    if unknown:
        raise SystemExit("skingen: no painter for " + ", ".join(unknown))
    seen = {}
    for name, (shape, ids) in tables.items():
        if name == "TCP_STATE_BITMAPS":
            for i, rid in enumerate(ids):
                yield rid, "bmp", name, (lambda i=i: paint_tcp_state(i))
            continue
        if name == "COMBO_DROP_PNGS":
            for band, rid in enumerate(ids):
                yield rid, "png", name, (lambda band=band: drop_png(DROP[band]))
            continue
        painter = PAINTERS[name]
        if shape == "plain":
            for i, rid in enumerate(ids):
                yield rid, "bmp", name, (lambda p=painter, i=i: p(0, i))
            continue
        rows = [ids] if shape == "band" else [ids[i:i + BANDS] for i in range(0, len(ids), BANDS)]
        for index, row in enumerate(rows):
            for band, rid in enumerate(row):
                if rid in seen:
                    if seen[rid] != name:
                        raise SystemExit(f"skingen: bitmap {rid} is in {seen[rid]} and {name}")
                    continue
                seen[rid] = name
                yield rid, "bmp", name, (lambda p=painter, b=band, i=index: p(b, i))


# Families of owner-drawn buttons: the middle of each of their bitmaps carries
# a mark of its own in the lowest three bits of every colour channel, so that
# a window test can tell from the middle of a button which bitmap was drawn,
# while the eye sees the picture unchanged (no channel moves by more than 7).
MARKED_TABLES = (
    "ROUTING_ON_BITMAPS", "ROUTING_OFF_BITMAPS", "BAND_FLAT_BITMAPS", "BAND_NOT_FLAT_BITMAPS",
    "CHANNEL_BUTTON_SELECTED_BITMAPS", "CHANNEL_BUTTON_NORMAL_BITMAPS", "MUTE_ON_BITMAPS", "MUTE_OFF_BITMAPS",
    "MASTER_MUTE_ON_BITMAPS", "MASTER_MUTE_OFF_BITMAPS", "MINIMIZE_PRESSED_BITMAPS", "MINIMIZE_NORMAL_BITMAPS",
    "CLOSE_PRESSED_BITMAPS", "CLOSE_NORMAL_BITMAPS", "SETUP_PRESSED_BITMAPS", "SETUP_NORMAL_BITMAPS",
    "CURVE_SHOWN_BITMAPS", "CURVE_HIDDEN_BITMAPS", "BRIDGE_DISABLED_BITMAPS", "BRIDGE_ON_BITMAPS",
    "BRIDGE_OFF_BITMAPS", "HIGH_MIX_UNAVAILABLE_BITMAPS", "HIGH_MIX_ON_BITMAPS", "HIGH_MIX_OFF_BITMAPS",
    "LINK_GROUP_BITMAPS", "LINK_NEUTRAL_BITMAPS", "PHASE_INVERTED_BITMAPS", "PHASE_NORMAL_BITMAPS",
    "DELAY_UNIT_BITMAPS", "TOOL_NARROW_PRESSED_BITMAPS", "TOOL_NARROW_NORMAL_BITMAPS",
    "TOOL_WIDE_PRESSED_BITMAPS", "TOOL_WIDE_NORMAL_BITMAPS", "EQ_ACTION_PRESSED_BITMAPS",
    "EQ_ACTION_NORMAL_BITMAPS", "LOGO_ENTER_NORMAL_BITMAPS", "LOGO_ENTER_PRESSED_BITMAPS",
    "SETUP_SWITCH_ON_BITMAPS", "SETUP_SWITCH_OFF_BITMAPS",
)


def mark_bits(n):
    """The low bits (r, g, b) of the n-th mark; distinct for n below 511, and
    never all ones, the bits of white captions."""
    return (n % 8, n // 8 % 8, n // 64 % 8)


def marked(tables):
    """(id, kind, name, make, marked): the button bitmaps, those of the marked
    families with their mark painted in."""
    counter = 0
    for rid, kind, name, make in jobs(tables):
        if name not in MARKED_TABLES:
            yield rid, kind, name, make, False
            continue
        bits = mark_bits(counter)
        counter += 1

        def stamped(make=make, bits=bits):
            img = make()
            pw, ph = max(1, img.w // 4), max(1, img.h // 4)
            x0, y0 = (img.w - pw) // 2, (img.h - ph) // 2
            # the middle quarter, and the centre pixel itself whatever the rounding
            cells = [(x, y) for y in range(y0, y0 + ph) for x in range(x0, x0 + pw)]
            cells.append((img.w // 2, img.h // 2))
            for x, y in cells:
                row = img.rows[y]
                for k, bit in zip((2, 1, 0), bits):  # rows hold B, G, R
                    row[x * 3 + k] = (row[x * 3 + k] & ~7) | bit
            return img

        yield rid, kind, name, stamped, True


def centre_of(img):
    b, g, r = img.rows[img.h // 2][img.w // 2 * 3:img.w // 2 * 3 + 3]
    return (r, g, b)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--ids", required=True, help="res/bitmap_ids.h")
    ap.add_argument("--layout", default=DEFAULT_LAYOUT, help="view/layout_tables.h")
    ap.add_argument("--out", help="output folder")
    ap.add_argument("--list", action="store_true", help="list the resources and their sizes")
    args = ap.parse_args(argv)
    LAYOUT.update(read_layout(args.layout))
    tables = parse_tables(args.ids)
    if args.list:
        for rid, kind, name, make, is_marked in marked(tables):
            img = make()
            centre = " centre #%02x%02x%02x" % centre_of(img) if is_marked else ""
            print(f"{rid:5d} {kind} {img.w}x{img.h} {name}{centre}")
        return 0
    if not args.out:
        ap.error("--out or --list is required")
    for sub in ("bmp", "png", "skin"):
        os.makedirs(os.path.join(args.out, sub), exist_ok=True)
    lines = ["// Generated by tools/skingen/skingen.py; do not edit.", ""]
    done = set()
    checks = []
    for rid, kind, name, make, _ in marked(tables):
        if (kind, rid) in done:
            continue
        done.add((kind, rid))
        img = make()
        rel = f"{kind}/{rid}.{kind}"
        data = img.bmp() if kind == "bmp" else img.png()
        write_if_changed(os.path.join(args.out, rel), data)
        if kind == "bmp":
            # the BMP file stays beside it, for the tests and for the eye
            checks.append(bitmap_check(rid, img))
            rel = f"skin/{rid}.skin"
            write_if_changed(os.path.join(args.out, rel), img.packed())
        lines.append(f'{rid} {"SKIN" if kind == "bmp" else "PNG"} "{rel}"')
    write_ico(os.path.join(args.out, "kestra.ico"), [icon_image(s) for s in (16, 32, 48)])
    lines.append('IDR_MAINFRAME ICON "kestra.ico"')
    # written every time, so that the build sees it newer than its inputs
    with open(os.path.join(args.out, "skins.rc"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    write_if_changed(os.path.join(args.out, "skin_manifest.h"), skin_manifest())
    write_if_changed(os.path.join(args.out, "bitmap_checks.inc"),
                     ("// Generated by tools/skingen/skingen.py; do not edit.\n"
                      + "".join(checks)).encode())
    return 0


def bitmap_check(rid, img):
    """One initialiser of the resource tests: id, width, height and four
    pixels (x, y, COLORREF) spread over the picture, corners and middle."""
    points = ((0, 0), (img.w - 1, img.h - 1), (img.w // 2, img.h // 2), (img.w // 3, img.h * 3 // 4))
    pixels = []
    for x, y in points:
        b, g, r = img.rows[y][x * 3:x * 3 + 3]
        pixels.append(f"{{{x}, {y}, 0x{b:02X}{g:02X}{r:02X}}}")
    return f"{{{rid}, {img.w}, {img.h}, {{{', '.join(pixels)}}}}},\n"


def write_if_changed(path, data):
    """Leaves an unchanged file alone so that its time stamp stays."""
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
