#!/usr/bin/env python3
"""Draws the wizard image strip (32 x 32 cells in one row: the large icons of
the designer's "new item" dialog) and writes it as a gzip-packed BMP, the
form the resource table unpacks. Each cell is a designer button drawing at
twice its size. Run it after changing a drawing:

    scripts/draw_wizard_strip.py src/vizadivive/model/resources/wizard_buttons.bmp.gz

Cells: 0 an empty report, 1 the report wizard, 2 a dot-matrix report,
3 a page, 4 a dialog, 5 a template."""
import gzip
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_object_strip import BACK, BLUE, GREY, NAVY, YELLOW, Cell, bmp  # noqa: E402
from draw_designer_strip import new_dialog, new_page, new_report, sheet  # noqa: E402


def wizard(c):
    new_report(c)
    # A wand with its star.
    c.line(6, 13, 12, 7, NAVY)
    c.fill(12, 5, 14, 7, YELLOW)
    c.put(13, 4, YELLOW)
    c.put(15, 6, YELLOW)


def dot_matrix(c):
    sheet(c)
    for y in (4, 7, 10):
        for x in range(5, 11, 2):
            c.put(x, y, GREY)
    c.fill(1, 12, 14, 14, GREY)


def template(c):
    sheet(c)
    c.fill(4, 2, 11, 4, BLUE)
    for y in (7, 10):
        c.line(5, y, 10, y, GREY)


DRAWINGS = [new_report, wizard, dot_matrix, new_page, new_dialog, template]


def main():
    cells = []
    for draw in DRAWINGS:
        cell = Cell()
        draw(cell)
        cell.put(0, 15, BACK)
        cells.append(cell)
    size = 32
    # Every pixel of the small drawing becomes two by two.
    rows = [[cell.px[y // 2][x // 2] for cell in cells for x in range(size)] for y in range(size)]
    with open(sys.argv[1], "wb") as out:
        out.write(gzip.compress(bmp(rows, size * len(cells), size), mtime=0))


if __name__ == "__main__":
    main()
