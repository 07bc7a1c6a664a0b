#!/usr/bin/env python3
"""Draws the preview window's button image strip (16 x 16 cells in one row)
and writes it as a gzip-packed BMP, the form the resource table unpacks. Run
it after changing a drawing:

    scripts/draw_preview_strip.py src/vizadivive/model/resources/preview_buttons.bmp.gz

The cells sit at the indexes the preview's toolbar, menus and tabs ask for;
the others get a plain pattern."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_designer_strip import ORANGE, folder, page_settings, save, sheet  # noqa: E402
from draw_object_strip import BLACK, BLUE, DARK, GREEN, GREY, NAVY, RED, WHITE, write_strip  # noqa: E402

COUNT = 28


def open_file(c):
    folder(c)
    c.line(4, 8, 15, 8, DARK)
    c.line(3, 13, 4, 8, DARK)


def printer(c):
    sheet(c, 4, 1, 11, 6)
    c.fill(1, 6, 14, 12, GREY)
    c.frame(1, 6, 14, 12, DARK)
    c.fill(4, 10, 11, 14, WHITE)
    c.frame(4, 10, 11, 14, DARK)
    c.put(12, 8, GREEN)


def export(c):
    sheet(c, 1, 1, 10, 14)
    c.line(7, 8, 14, 8, BLUE)
    c.line(12, 6, 14, 8, BLUE)
    c.line(12, 10, 14, 8, BLUE)


def magnifier(c, sign=None):
    for x, y in [(4, 1), (5, 1), (6, 1), (3, 2), (7, 2), (2, 3), (8, 3), (2, 4), (8, 4), (2, 5), (8, 5),
                 (3, 6), (7, 6), (4, 7), (5, 7), (6, 7)]:
        c.put(x + 1, y + 1, BLACK)
    for i in range(4):
        c.line(9 + i, 9 + i, 10 + i, 9 + i, DARK)
    if sign is not None:
        c.line(4, 5, 8, 5, sign)
        if sign == GREEN:
            c.line(6, 3, 6, 7, sign)


def thumbnails(c):
    for x in (1, 9):
        for y in (1, 9):
            sheet(c, x, y, x + 5, y + 5)


def triangle(c, x, y, left, col=NAVY):
    for i in range(5):
        top, bottom = y - i, y + i
        column = x + i if left else x - i
        c.line(column, top, column, bottom, col)


def first(c):
    c.line(3, 3, 3, 12, NAVY)
    triangle(c, 5, 7, True)


def prior(c):
    triangle(c, 5, 7, True)


def next_page(c):
    triangle(c, 10, 7, False)


def last(c):
    triangle(c, 10, 7, False)
    c.line(12, 3, 12, 12, NAVY)


def outline(c):
    c.fill(1, 1, 14, 14, WHITE)
    c.frame(1, 1, 14, 14, DARK)
    for y, x in ((3, 3), (6, 5), (9, 5), (12, 3)):
        c.line(x, y, x + 7, y, NAVY)


def collapse(c):
    c.frame(3, 3, 12, 12, DARK)
    c.line(5, 7, 10, 7, BLACK)


def expand(c):
    collapse(c)
    c.line(7, 5, 7, 10, BLACK)


def close_mark(c):
    for i in range(2):
        c.line(4 + i, 4, 11, 11 - i, DARK)
        c.line(11 - i, 4, 4, 11 - i, DARK)


def designer(c):
    sheet(c, 1, 1, 10, 14)
    c.line(6, 12, 14, 4, ORANGE)
    c.line(7, 12, 14, 5, ORANGE)
    c.put(5, 13, BLACK)


def full_screen(c):
    c.frame(1, 2, 14, 13, DARK)
    for x, y, dx, dy in ((3, 4, 1, 1), (12, 4, -1, 1), (3, 11, 1, -1), (12, 11, -1, -1)):
        c.line(x, y, x + 2 * dx, y, BLACK)
        c.line(x, y, x, y + 2 * dy, BLACK)


def pdf(c):
    sheet(c, 2, 1, 13, 14)
    c.fill(2, 8, 13, 13, RED)
    for x in (4, 7, 10):
        c.line(x, 9, x, 12, WHITE)


DRAWINGS = {
    0: open_file, 1: save, 2: printer, 3: export, 4: magnifier, 5: thumbnails, 7: page_settings, 8: first,
    9: prior, 10: next_page, 11: last, 12: outline, 13: collapse, 14: expand, 15: lambda c: magnifier(c, GREEN),
    16: lambda c: magnifier(c, RED), 17: close_mark, 21: designer, 22: full_screen, 24: pdf,
}


def main():
    write_strip(sys.argv[1], COUNT, DRAWINGS)


if __name__ == "__main__":
    main()
