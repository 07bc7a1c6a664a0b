#!/usr/bin/env python3
"""Writes the metafile fixtures of the platform tests byte by byte from the
record layouts. Run it from this folder; the files are committed beside it."""
import struct


def wmf_record(function, *words, raw=b""):
    body = b"".join(struct.pack("<h", w) if w < 0x8000 else struct.pack("<H", w) for w in words) + raw
    if len(body) % 2:
        body += b"\0"
    return struct.pack("<IH", 3 + len(body) // 2, function) + body


def wmf_file(records, objects, placeable=None):
    body = b"".join(records) + wmf_record(0x0000)
    largest = max(struct.unpack_from("<I", r)[0] for r in records + [wmf_record(0)])
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, 9 + len(body) // 2, objects, largest, 0)
    if placeable is None:
        return header + body
    left, top, right, bottom, inch = placeable
    head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, left, top, right, bottom, inch, 0)
    checksum = 0
    for (w,) in struct.iter_unpack("<H", head):
        checksum ^= w
    return head + struct.pack("<H", checksum) + header + body


def colorref(r, g, b):
    return struct.pack("<I", r | g << 8 | b << 16)


# A placeable WMF of 200 x 100 pixels: the box is 3000 x 1500 units at 1440
# units per inch. A red pen 30 units (2 pixels) wide and a blue brush draw a
# rectangle; 8-bit text "Kelvora" in black, transparent background.
placeable = wmf_file([
    wmf_record(0x0103, 8),                                   # SetMapMode anisotropic
    wmf_record(0x020B, 0, 0),                                # SetWindowOrg y, x
    wmf_record(0x020C, 1500, 3000),                          # SetWindowExt y, x
    wmf_record(0x02FA, 0, 30, 0, raw=colorref(255, 0, 0)),   # CreatePenIndirect solid, width 30 -> slot 0
    wmf_record(0x02FC, 0, raw=colorref(0, 0, 255) + struct.pack("<H", 0)),  # CreateBrushIndirect solid blue -> slot 1
    wmf_record(0x012D, 0),                                   # SelectObject pen
    wmf_record(0x012D, 1),                                   # SelectObject brush
    wmf_record(0x041B, 1200, 1500, 150, 150),                # Rectangle bottom, right, top, left
    # CreateFontIndirect: height -300 (20 px), width 0, escapement 0, orientation 0,
    # weight 400, italic 0, underline 0, strikeout 0, charset 0, precisions, quality,
    # pitch, face "Arial" in 32 bytes -> slot 2
    wmf_record(0x02FB, -300, 0, 0, 0, 400, raw=bytes(8) + b"Arial".ljust(32, b"\0")),
    wmf_record(0x012D, 2),                                   # SelectObject font
    wmf_record(0x0209, raw=colorref(0, 0, 0)),               # SetTextColor black
    wmf_record(0x0102, 1),                                   # SetBkMode transparent
    wmf_record(0x0521, 7, raw=b"Kelvora\0" + struct.pack("<hh", 300, 1650)),  # TextOut count, text, y, x
], objects=3, placeable=(0, 0, 3000, 1500, 1440))
open("placeable.wmf", "wb").write(placeable)


def emf_record(kind, body):
    if len(body) % 4:
        body += b"\0" * (4 - len(body) % 4)
    return struct.pack("<II", kind, 8 + len(body)) + body


def rectl(l, t, r, b):
    return struct.pack("<iiii", l, t, r, b)


def emf_file(records, handles, width_px, height_px):
    frame = rectl(0, 0, round(width_px * 2540 / 96), round(height_px * 2540 / 96))
    eof = emf_record(14, struct.pack("<III", 0, 16, 20))
    total_records = len(records) + 2
    header_body = (rectl(0, 0, width_px - 1, height_px - 1) + frame
                   + struct.pack("<II", 0x464D4520, 0x10000))
    header_size = 8 + len(header_body) + 8 + 4 * 2 + 8 + 8 + 8
    total = header_size + sum(len(r) for r in records) + len(eof)
    header_body += struct.pack("<IIHHIIIiiii", total, total_records, handles, 0, 0, 0, 0, 1920, 1440, 508, 381)
    header = struct.pack("<II", 1, 8 + len(header_body)) + header_body
    assert len(header) == header_size
    return header + b"".join(records) + eof


def dib_2x2():
    # 24-bit bottom-up 2 x 2: bottom row red, green; top row blue, white.
    info = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, 16, 3780, 3780, 0, 0)
    rows = (bytes([0, 0, 255, 0, 255, 0]) + b"\0\0") + (bytes([255, 0, 0, 255, 255, 255]) + b"\0\0")
    return info, rows


info, bits = dib_2x2()
stretch_body_head = 72
stretch = emf_record(81, rectl(0, 0, -1, -1) + struct.pack(
    "<iiiiiiIIIIIIii", 80, 10, 0, 0, 2, 2, 8 + stretch_body_head, len(info),
    8 + stretch_body_head + len(info), len(bits), 0, 0x00CC0020, 40, 40) + info + bits)
text = "AB"
text_head = 68  # bounds, graphics mode, scales, EMRTEXT: the string follows at 8 + 68
ext_text = emf_record(84, rectl(0, 0, -1, -1) + struct.pack("<Iff", 1, 0, 0)
                      + struct.pack("<iiIII", 130, 60, len(text), 8 + text_head, 0) + rectl(0, 0, -1, -1)
                      + struct.pack("<I", 8 + text_head + 4) + text.encode("utf-16-le") + struct.pack("<ii", 14, 14))
logfont = struct.pack("<iiiiiBBBBBBBB", -16, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0) + "Arial".encode("utf-16-le").ljust(64, b"\0")
region = struct.pack("<IIII", 32, 1, 1, 16) + rectl(0, 0, 150, 100) + rectl(0, 0, 150, 100)
records = [
    emf_record(75, struct.pack("<II", len(region), 5) + region),
    emf_record(35, struct.pack("<ffffff", 2, 0, 0, 2, 10, 10)),
    emf_record(39, struct.pack("<II", 1, 0) + colorref(0, 128, 0) + struct.pack("<I", 0)),
    emf_record(37, struct.pack("<I", 1)),                                  # SelectObject brush
    emf_record(37, struct.pack("<I", 0x80000008)),                         # SelectObject NULL_PEN
    emf_record(43, rectl(0, 0, 30, 20)),                                   # Rectangle -> (10,10)-(70,50)
    emf_record(36, struct.pack("<ffffffI", 1, 0, 0, 1, 0, 0, 1)),          # ModifyWorldTransform identity
    stretch,                                                               # 2 x 2 DIB into (80,10) 40 x 40
    emf_record(82, struct.pack("<I", 2) + logfont),                        # ExtCreateFontIndirectW handle 2
    emf_record(37, struct.pack("<I", 2)),
    emf_record(18, struct.pack("<I", 1)),                                  # SetBkMode transparent
    emf_record(24, colorref(128, 0, 128)),                                 # SetTextColor purple
    emf_record(22, struct.pack("<I", 24)),                                 # SetTextAlign baseline
    ext_text,                                                              # "AB" at (130,60), advances 14, 14
]
open("transform.emf", "wb").write(emf_file(records, handles=3, width_px=200, height_px=100))

# Old-style metafile bits: anisotropic mode, suggested size 2646 x 1323
# (0.01 mm, 100 x 50 pixels), a reserved word, then a plain WMF whose window
# is 1000 x 500 with a black pen and yellow brush drawing an ellipse.
bits_wmf = wmf_file([
    wmf_record(0x020B, 0, 0),
    wmf_record(0x020C, 500, 1000),
    wmf_record(0x02FA, 0, 0, 0, raw=colorref(0, 0, 0)),
    wmf_record(0x02FC, 0, raw=colorref(255, 255, 0) + struct.pack("<H", 0)),
    wmf_record(0x012D, 0),
    wmf_record(0x012D, 1),
    wmf_record(0x0418, 450, 900, 50, 100),                   # Ellipse bottom, right, top, left
], objects=2)
open("old_style.bits", "wb").write(struct.pack("<hhhH", 8, 2646, 1323, 0) + bits_wmf)

# Blends, colour keys and gradients in an EMF of 200 x 100 pixels:
# - red at constant alpha 128 into (10,10) 40 x 30;
# - per-pixel alpha: a 2 x 1 bitmap of opaque blue and half-transparent blue
#   (colours multiplied by their alpha) into (60,10) 40 x 30;
# - a black-to-white gradient across (110,10)-(190,40);
# - a triangle shaded red, green, blue at (10,60), (90,60), (50,95);
# - a yellow rectangle (110,55)-(190,95), then a colour-keyed 2 x 2 bitmap
#   (red, green / green, blue; green left out) over it.
def blt_record(kind, x, y, cx, cy, how, info, bits, src_cx, src_cy):
    head = 108  # the fixed part, from the record's start
    return emf_record(kind, rectl(0, 0, -1, -1) + struct.pack(
        "<iiiiIii", x, y, cx, cy, how, 0, 0) + struct.pack("<ffffff", 1, 0, 0, 1, 0, 0) + struct.pack(
        "<IIIIIIii", 0, 0, head, len(info), head + len(info), len(bits), src_cx, src_cy) + info + bits)


def dib32(width, height, pixels):  # pixels: rows top to bottom of (b, g, r, a)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height, 1, 32, 0, 0, 3780, 3780, 0, 0)
    return info, b"".join(bytes(p) for row in pixels for p in row)


def dib24(width, height, pixels):  # rows top to bottom of (b, g, r)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height, 1, 24, 0, 0, 3780, 3780, 0, 0)
    rows = b""
    for row in pixels:
        line = b"".join(bytes(p) for p in row)
        rows += line + b"\0" * (-len(line) % 4)
    return info, rows


def vertex(x, y, r, g, b):
    return struct.pack("<iiHHHH", x, y, r << 8, g << 8, b << 8, 0)


red_info, red_bits = dib24(1, 1, [[(0, 0, 255)]])
half_info, half_bits = dib32(2, 1, [[(255, 0, 0, 255), (128, 0, 0, 128)]])
key_info, key_bits = dib24(2, 2, [[(0, 0, 255), (0, 255, 0)], [(0, 255, 0), (255, 0, 0)]])
blend_constant = 128 << 16            # AC_SRC_OVER, constant alpha 128
blend_per_pixel = 255 << 16 | 1 << 24  # constant alpha 255, AC_SRC_ALPHA
gradient_rect = emf_record(118, rectl(110, 10, 190, 40) + struct.pack("<III", 2, 1, 0)
                           + vertex(110, 10, 0, 0, 0) + vertex(190, 40, 255, 255, 255) + struct.pack("<II", 0, 1))
gradient_triangle = emf_record(118, rectl(10, 60, 90, 95) + struct.pack("<III", 3, 1, 2)
                               + vertex(10, 60, 255, 0, 0) + vertex(90, 60, 0, 255, 0) + vertex(50, 95, 0, 0, 255)
                               + struct.pack("<III", 0, 1, 2))
blends = [
    blt_record(114, 10, 10, 40, 30, blend_constant, red_info, red_bits, 1, 1),
    blt_record(114, 60, 10, 40, 30, blend_per_pixel, half_info, half_bits, 2, 1),
    gradient_rect,
    gradient_triangle,
    emf_record(39, struct.pack("<II", 1, 0) + colorref(255, 255, 0) + struct.pack("<I", 0)),  # brush handle 1
    emf_record(37, struct.pack("<I", 1)),
    emf_record(37, struct.pack("<I", 0x80000008)),                        # NULL_PEN
    emf_record(43, rectl(110, 55, 191, 96)),                              # Rectangle (no pen: to 190, 95)
    blt_record(116, 110, 55, 80, 40, 0x0000FF00, key_info, key_bits, 2, 2),  # TransparentBlt, key green
]
open("blends.emf", "wb").write(emf_file(blends, handles=2, width_px=200, height_px=100))
