#!/usr/bin/env python3
"""Draws the second engine's preview and designer button strips (16 x 16
cells in one row each) and writes them as gzip-packed BMPs, the form the
engine's resource loaders unpack. Run it after changing a drawing:

    scripts/draw_zz_button_strips.py src/zivurozuzidev

The preview strip's cells sit at the image indexes of the preview toolbar,
the designer strip's at those of the standard toolbar and the File menu;
the other cells get a plain pattern."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_designer_strip import (align_grid, arrow, copy, cut, delete_page, grid, new_dialog,  # noqa: E402
                                 new_page, new_report, page_settings, paste, preview, save, set_to_grid)
from draw_object_strip import BLACK, BLUE, DARK, GREEN, NAVY, RED, WHITE, write_strip  # noqa: E402
from draw_preview_strip import (close_mark, designer, first, last, magnifier, next_page, open_file,  # noqa: E402
                                outline, printer, prior, thumbnails)


def one_page(c):
    c.fill(4, 1, 11, 14, WHITE)
    c.frame(4, 1, 11, 14, DARK)
    for y in (4, 7, 10):
        c.line(6, y, 9, y, NAVY)


def hundred(c):
    magnifier(c)
    c.line(4, 4, 4, 6, BLUE)
    c.line(6, 4, 6, 6, BLUE)


def page_width(c):
    c.fill(1, 3, 14, 12, WHITE)
    c.frame(1, 3, 14, 12, DARK)
    c.line(2, 7, 13, 7, BLUE)
    c.line(3, 6, 3, 8, BLUE)
    c.line(12, 6, 12, 8, BLUE)


def spreadsheet(c):
    c.fill(1, 1, 14, 14, WHITE)
    c.frame(1, 1, 14, 14, DARK)
    for x in (5, 10):
        c.line(x, 1, x, 14, GREEN)
    for y in (5, 10):
        c.line(1, y, 14, y, GREEN)


def border(c):
    c.fill(2, 1, 13, 14, WHITE)
    c.frame(2, 1, 13, 14, DARK)
    for x in range(4, 12, 2):
        c.put(x, 3, RED)
        c.put(x, 12, RED)
    for y in range(3, 13, 2):
        c.put(4, y, RED)
        c.put(11, y, RED)


def front(c, on_top):
    a, b = (BLUE, GREEN) if on_top else (GREEN, BLUE)
    c.fill(1, 1, 9, 9, a if not on_top else b)
    c.fill(6, 6, 14, 14, a)


def select_all(c):
    for x in range(1, 15, 2):
        c.put(x, 1, BLACK)
        c.put(x, 14, BLACK)
    for y in range(1, 15, 2):
        c.put(1, y, BLACK)
        c.put(14, y, BLACK)
    c.fill(4, 4, 11, 11, BLUE)


def exit_door(c):
    c.fill(3, 1, 10, 14, DARK)
    c.fill(4, 2, 9, 14, WHITE)
    c.line(8, 7, 14, 7, RED)
    c.line(12, 5, 14, 7, RED)
    c.line(12, 9, 14, 7, RED)


PREVIEW = {
    1: one_page, 2: hundred, 3: page_width, 4: first, 5: prior, 6: next_page, 7: last,
    8: magnifier, 9: open_file, 10: save, 11: printer, 12: page_settings, 13: designer, 14: close_mark,
    15: spreadsheet, 16: border, 17: thumbnails, 18: outline,
}

DESIGNER = {
    0: new_report, 1: open_file, 2: save, 3: printer, 4: preview, 5: cut, 6: copy, 7: paste,
    8: lambda c: arrow(c, True), 9: lambda c: arrow(c, False), 10: lambda c: front(c, True),
    11: lambda c: front(c, False), 12: select_all, 13: new_page, 14: new_dialog, 15: delete_page,
    16: page_settings, 17: grid, 18: align_grid, 19: set_to_grid, 20: exit_door,
}


def main():
    root = sys.argv[1]
    write_strip(os.path.join(root, "preview/resources/preview_buttons.bmp.gz"), 19, PREVIEW)
    write_strip(os.path.join(root, "designer/resources/standard_buttons.bmp.gz"), 21, DESIGNER)


if __name__ == "__main__":
    main()
