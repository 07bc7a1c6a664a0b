#!/usr/bin/env python3
"""Writes the small fonts the subsetter tests use: one with short and one with
long loca offsets, each with a simple glyph, a composite of it, a composite of
that composite, an empty space, a DSIG and an hdmx table and a version 2 post.
Run with fontTools installed: python3 make_subset_fonts.py"""
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def composite(base, dx):
    g = Glyph()
    c = GlyphComponent()
    c.glyphName = base
    c.x, c.y = dx, 0
    c.flags = 0
    g.components = [c]
    g.numberOfContours = -1
    return g


def build(path, long_loca):
    order = [".notdef", "space", "A", "B", "C", "D"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x20: "space", 0x41: "A", 0x42: "B", 0x43: "C", 0x44: "D"})
    fb.setupGlyf({
        ".notdef": box(50, 0, 450, 700),
        "space": TTGlyphPen(None).glyph(),
        "A": box(100, 0, 500, 700),
        "B": composite("A", 20),
        "C": composite("B", 40),
        "D": box(0, 0, 300, 300),
    })
    # Fewer long metrics than glyphs: D takes the last advance.
    fb.setupHorizontalMetrics({".notdef": (500, 50), "space": (250, 0), "A": (600, 100),
                               "B": (620, 120), "C": (640, 140), "D": (640, 0)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Kelvora Test", "styleName": "Regular", "fullName": "Kelvora Test",
                      "uniqueFontIdentifier": "Kelvora Test 1"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.font["head"].indexToLocFormat = 1 if long_loca else 0
    dsig = newTable("DSIG")
    dsig.ulVersion, dsig.usFlag, dsig.usNumSigs, dsig.signatureRecords = 1, 0, 0, []
    fb.font["DSIG"] = dsig
    hdmx = newTable("hdmx")
    hdmx.hdmx = {12: {name: 6 for name in order}}
    fb.font["hdmx"] = hdmx
    fb.font["hhea"].numberOfHMetrics = 5
    fb.save(path)
    if long_loca:
        widen_loca(path)


def widen_loca(path):
    """fontTools picks the short format for small fonts; rewrite loca long."""
    import struct
    from fontTools.ttLib.sfnt import SFNTReader, SFNTWriter
    with open(path, "rb") as f:
        reader = SFNTReader(f)
        tables = {tag: reader[tag] for tag in reader.keys()}
    short = struct.unpack(">%dH" % (len(tables["loca"]) // 2), tables["loca"])
    tables["loca"] = struct.pack(">%dI" % len(short), *[2 * v for v in short])
    head = bytearray(tables["head"])
    head[50:52] = struct.pack(">h", 1)
    tables["head"] = bytes(head)
    with open(path, "wb") as f:
        writer = SFNTWriter(f, len(tables))
        for tag in sorted(tables):
            writer[tag] = tables[tag]
        writer.close()


build("composite_short.ttf", False)
build("composite_long.ttf", True)
