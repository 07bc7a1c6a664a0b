#!/usr/bin/env python3
"""Checks a font subset against the face it was cut from:
check_subset.py ORIGINAL FACE_INDEX SUBSET GLYPH_ID,GLYPH_ID,...
The subset must load with every checksum verified, keep the glyph count and
metrics, drop the skipped tables, carry a 3.0 post table, and hold the kept
glyphs' outlines unchanged and every other glyph empty."""
import sys
from fontTools.ttLib import TTFont


def outline(font, name):
    glyf = font["glyf"]
    g = glyf[name]
    if g.numberOfContours == 0:
        return None
    coords, ends, flags = g.getCoordinates(glyf)
    return list(coords), list(ends), list(flags)


def main():
    original_path, index, subset_path, ids = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    kept = {int(i) for i in ids.split(",") if i}
    original = TTFont(original_path, fontNumber=index)
    subset = TTFont(subset_path, checkChecksums=2)
    problems = []
    for tag in ("EBLC", "EBDT", "hdmx", "VDMX", "DSIG"):
        if tag in subset.reader:
            problems.append("subset keeps " + tag)
    if subset["post"].formatType != 3.0:
        problems.append("post format %s" % subset["post"].formatType)
    if subset["maxp"].numGlyphs != original["maxp"].numGlyphs:
        problems.append("glyph count changed")
    order = original.getGlyphOrder()
    sub_order = subset.getGlyphOrder()
    for gid, name in enumerate(order):
        sub_name = sub_order[gid]
        if subset["hmtx"][sub_name] != original["hmtx"][name]:
            problems.append("metrics of glyph %d changed" % gid)
        if gid in kept:
            if outline(subset, sub_name) != outline(original, name):
                problems.append("outline of glyph %d changed" % gid)
        elif subset["glyf"][sub_name].numberOfContours != 0:
            problems.append("glyph %d is not empty" % gid)
        if len(problems) > 10:
            break
    if problems:
        print("\n".join(problems))
        return 1
    print("OK")
    return 0


sys.exit(main())
