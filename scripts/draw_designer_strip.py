#!/usr/bin/env python3
"""Draws the designer's button image strip (16 x 16 cells in one row) and
writes it as a gzip-packed BMP, the form the resource table unpacks. Run it
after changing a drawing:

    scripts/draw_designer_strip.py src/vizadivive/model/resources/designer_buttons.bmp.gz

The cells sit at the indexes the designer's toolbars, menus, trees and status
bar ask for; cells no control asks for get a plain pattern."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_object_strip import (BLACK, BLUE, DARK, GREEN, GREY, LIGHT, NAVY, RED, WHITE, YELLOW,  # noqa: E402
                               write_strip)

COUNT = 112
ORANGE, TEAL, PURPLE = (230, 130, 0), (0, 128, 128), (128, 0, 128)


def sheet(c, x1=3, y1=1, x2=12, y2=14):
    c.fill(x1, y1, x2, y2, WHITE)
    c.frame(x1, y1, x2, y2, DARK)


def plus(c, x, y, col=GREEN):
    c.line(x - 2, y, x + 2, y, col)
    c.line(x, y - 2, x, y + 2, col)


def minus(c, x, y, col=RED):
    c.line(x - 2, y, x + 2, y, col)
    c.line(x - 2, y + 1, x + 2, y + 1, col)


def new_report(c):
    sheet(c)
    for y in (4, 7, 10):
        c.line(5, y, 10, y, GREY)
    c.fill(10, 1, 12, 3, YELLOW)


def folder(c, col=YELLOW):
    c.fill(1, 5, 14, 13, col)
    c.frame(1, 5, 14, 13, DARK)
    c.fill(2, 3, 6, 5, col)
    c.frame(2, 3, 6, 5, DARK)


def open_file(c):
    folder(c)
    c.line(4, 8, 15, 8, DARK)
    c.line(3, 13, 4, 8, DARK)


def save(c):
    c.fill(1, 1, 14, 14, NAVY)
    c.fill(4, 1, 11, 6, WHITE)
    c.fill(4, 9, 11, 14, GREY)
    c.fill(8, 2, 9, 5, NAVY)


def preview(c):
    sheet(c, 1, 1, 10, 13)
    c.frame(7, 7, 12, 12, BLACK)
    c.line(12, 12, 14, 14, BLACK)
    c.line(11, 12, 13, 14, BLACK)


def new_page(c):
    sheet(c, 2, 2, 11, 14)
    plus(c, 12, 4)


def new_dialog(c):
    c.fill(1, 3, 13, 14, GREY)
    c.frame(1, 3, 13, 14, DARK)
    c.fill(1, 3, 13, 5, NAVY)
    plus(c, 12, 2)


def delete_page(c):
    sheet(c, 2, 2, 11, 14)
    c.line(8, 1, 14, 7, RED)
    c.line(14, 1, 8, 7, RED)


def page_settings(c):
    sheet(c, 2, 1, 11, 14)
    c.frame(4, 3, 9, 12, GREY)
    c.fill(10, 9, 14, 13, DARK)
    c.fill(11, 10, 13, 12, LIGHT)


def cut(c):
    c.line(4, 1, 9, 9, DARK)
    c.line(11, 1, 6, 9, DARK)
    c.frame(2, 9, 5, 13, NAVY)
    c.frame(9, 9, 12, 13, NAVY)


def copy(c):
    sheet(c, 1, 1, 8, 10)
    sheet(c, 6, 5, 13, 14)
    for y in (8, 10, 12):
        c.line(8, y, 11, y, GREY)


def paste(c):
    c.fill(2, 2, 11, 13, ORANGE)
    c.frame(2, 2, 11, 13, DARK)
    c.fill(5, 1, 8, 3, GREY)
    sheet(c, 7, 6, 14, 14)


def arrow(c, back):
    # A curved arrow pointing left (undo) or right (redo).
    def put_line(x1, y1, x2, y2):
        if back:
            c.line(x1, y1, x2, y2, NAVY)
        else:
            c.line(15 - x1, y1, 15 - x2, y2, NAVY)
    for dy in (0, 1):
        put_line(3, 5 + dy, 9, 5 + dy)
        put_line(9, 5 + dy, 12, 8 + dy)
        put_line(12, 8 + dy, 12, 10 + dy)
        put_line(12, 10 + dy, 10, 12 + dy)
    put_line(3, 5, 6, 2)
    put_line(3, 6, 6, 9)


def group(c):
    c.frame(1, 1, 14, 14, DARK)
    c.fill(3, 3, 7, 7, BLUE)
    c.fill(8, 8, 12, 12, GREEN)


def ungroup(c):
    c.fill(1, 1, 6, 6, BLUE)
    c.fill(9, 9, 14, 14, GREEN)
    for i in range(1, 15, 3):
        c.put(i, 14, DARK)
        c.put(14, i, DARK)


def grid(c):
    c.fill(1, 1, 14, 14, WHITE)
    for v in range(1, 15, 3):
        for w in range(1, 15):
            c.put(v, w, GREY if w % 2 else DARK)
            c.put(w, v, GREY if w % 2 else DARK)


def align_grid(c):
    grid(c)
    c.fill(4, 4, 10, 10, BLUE)


def set_to_grid(c):
    grid(c)
    c.fill(4, 4, 10, 10, GREEN)
    c.frame(3, 3, 11, 11, BLACK)


def font_colour(c):
    c.line(3, 11, 7, 1, BLACK)
    c.line(8, 1, 12, 11, BLACK)
    c.line(5, 7, 10, 7, BLACK)
    c.fill(1, 13, 14, 15, RED)


def frame_lines(c, top=False, bottom=False, left=False, right=False, dotted=False):
    for v in range(2, 14, 2):
        for w in (2, 13):
            c.put(v, w, GREY)
            c.put(w, v, GREY)
    if top:
        c.line(1, 1, 14, 1, BLACK)
    if bottom:
        c.line(1, 14, 14, 14, BLACK)
    if left:
        c.line(1, 1, 1, 14, BLACK)
    if right:
        c.line(14, 1, 14, 14, BLACK)


def fill_colour(c):
    for i in range(6):
        c.line(3 + i, 6 - i // 2, 9 + i // 2, 11 - i, DARK)
    c.fill(5, 5, 9, 9, WHITE)
    c.line(11, 5, 12, 9, BLUE)
    c.fill(1, 13, 14, 15, YELLOW)


def frame_colour(c):
    c.line(2, 11, 11, 2, DARK)
    c.line(3, 11, 12, 2, ORANGE)
    c.line(4, 11, 13, 3, DARK)
    c.put(2, 12, BLACK)
    c.fill(1, 13, 14, 15, BLUE)


def bars(c, rects, guide=None, vertical_guide=None):
    for (x1, y1, x2, y2) in rects:
        c.fill(x1, y1, x2, y2, BLUE)
        c.frame(x1, y1, x2, y2, NAVY)
    if guide is not None:
        c.line(guide, 0, guide, 15, BLACK)
    if vertical_guide is not None:
        c.line(0, vertical_guide, 15, vertical_guide, BLACK)


def space(c, horizontal):
    for v in (1, 6, 11):
        if horizontal:
            c.fill(v, 4, v + 3, 11, BLUE)
            c.frame(v, 4, v + 3, 11, NAVY)
        else:
            c.fill(4, v, 11, v + 3, BLUE)
            c.frame(4, v, 11, v + 3, NAVY)


def centre(c, horizontal):
    c.frame(0, 0, 15, 15, DARK)
    if horizontal:
        c.fill(5, 5, 10, 10, BLUE)
        c.line(2, 7, 4, 7, BLACK)
        c.line(11, 7, 13, 7, BLACK)
    else:
        c.fill(5, 5, 10, 10, BLUE)
        c.line(7, 2, 7, 4, BLACK)
        c.line(7, 11, 7, 13, BLACK)


def same(c, width):
    if width:
        bars(c, [(2, 2, 13, 5), (2, 9, 13, 12)])
    else:
        bars(c, [(2, 2, 5, 13), (9, 2, 12, 13)])


def function(c):
    c.line(6, 2, 10, 2, PURPLE)
    c.line(6, 2, 5, 13, PURPLE)
    c.line(3, 7, 9, 7, PURPLE)


def database(c):
    c.fill(3, 3, 12, 13, YELLOW)
    c.frame(3, 3, 12, 13, DARK)
    for y in (3, 7, 10):
        c.line(3, y, 12, y, DARK)
    c.line(4, 2, 11, 2, DARK)


def field(c, col=BLUE):
    c.fill(1, 4, 14, 11, WHITE)
    c.frame(1, 4, 14, 11, DARK)
    c.fill(3, 6, 8, 9, col)


def position(c):
    c.line(7, 1, 7, 14, BLACK)
    c.line(1, 7, 14, 7, BLACK)
    c.frame(5, 5, 9, 9, RED)


def size(c):
    c.frame(1, 1, 10, 10, DARK)
    c.line(6, 6, 14, 14, BLACK)
    c.line(11, 14, 14, 14, BLACK)
    c.line(14, 11, 14, 14, BLACK)


def edit(c):
    sheet(c, 1, 1, 10, 14)
    c.line(6, 12, 14, 4, ORANGE)
    c.line(7, 12, 14, 5, ORANGE)
    c.put(5, 13, BLACK)


def dataset(c):
    c.fill(1, 2, 14, 13, WHITE)
    c.frame(1, 2, 14, 13, DARK)
    c.fill(2, 3, 13, 5, TEAL)
    for y in (8, 11):
        c.line(2, y, 13, y, GREY)
    c.line(6, 6, 6, 12, GREY)


def member(c, col):
    c.fill(4, 4, 11, 11, col)
    c.frame(4, 4, 11, 11, DARK)


def variable(c):
    c.fill(2, 4, 13, 11, WHITE)
    c.frame(2, 4, 13, 11, GREEN)
    c.line(5, 6, 7, 9, GREEN)
    c.line(10, 6, 8, 9, GREEN)


def add(c):
    plus(c, 7, 7)
    c.line(3, 7, 11, 7, GREEN)
    c.line(7, 3, 7, 11, GREEN)
    c.line(3, 8, 11, 8, GREEN)
    c.line(8, 3, 8, 11, GREEN)


def delete(c):
    for i in range(2):
        c.line(3 + i, 3, 12, 12 - i, RED)
        c.line(12 - i, 3, 3, 12 - i, RED)


def letter_bold(c):
    # A heavy B.
    c.fill(4, 2, 6, 13, BLACK)
    c.line(7, 2, 10, 2, BLACK)
    c.line(7, 3, 11, 3, BLACK)
    c.fill(10, 4, 11, 6, BLACK)
    c.line(7, 7, 10, 7, BLACK)
    c.line(7, 8, 11, 8, BLACK)
    c.fill(11, 9, 12, 11, BLACK)
    c.line(7, 12, 11, 12, BLACK)
    c.line(7, 13, 10, 13, BLACK)


def letter_italic(c):
    c.line(7, 2, 12, 2, BLACK)
    c.line(3, 13, 8, 13, BLACK)
    c.line(10, 3, 6, 12, BLACK)
    c.line(9, 3, 5, 12, BLACK)


def letter_underline(c):
    c.line(4, 1, 4, 9, BLACK)
    c.line(5, 1, 5, 9, BLACK)
    c.line(10, 1, 10, 9, BLACK)
    c.line(11, 1, 11, 9, BLACK)
    c.line(5, 10, 10, 10, BLACK)
    c.line(6, 11, 9, 11, BLACK)
    c.line(2, 13, 13, 13, NAVY)
    c.line(2, 14, 13, 14, NAVY)


def text_lines(c, lines):
    for y, (x1, x2) in zip((2, 5, 8, 11, 14), lines):
        c.line(x1, y, x2, y, BLACK)


def font(c):
    # A serif T over a smaller T.
    c.line(1, 2, 9, 2, BLACK)
    c.line(1, 3, 1, 4, BLACK)
    c.line(9, 3, 9, 4, BLACK)
    c.fill(4, 3, 6, 12, BLACK)
    c.line(3, 13, 7, 13, BLACK)
    c.line(9, 7, 14, 7, NAVY)
    c.fill(11, 8, 12, 13, NAVY)


def ok(c):
    for i in range(3):
        c.line(2, 7 + i, 5, 10 + i, GREEN)
        c.line(5, 10 + i, 13, 2 + i, GREEN)


def cancel(c):
    for i in range(2):
        c.line(3 + i, 3, 12, 12 - i, RED)
        c.line(3, 3 + i, 12 - i, 12, RED)
        c.line(12 - i, 3, 3, 12 - i, RED)
        c.line(12, 3 + i, 3 + i, 12, RED)


def expression(c):
    # [ f ] : a formula between brackets.
    c.line(2, 2, 2, 13, NAVY)
    c.line(3, 2, 4, 2, NAVY)
    c.line(3, 13, 4, 13, NAVY)
    c.line(13, 2, 13, 13, NAVY)
    c.line(11, 2, 12, 2, NAVY)
    c.line(11, 13, 12, 13, NAVY)
    function(c)


def bullets(c):
    for y in (3, 7, 11):
        c.fill(2, y, 3, y + 1, BLACK)
        c.line(6, y, 13, y, BLACK)
        c.line(6, y + 1, 11, y + 1, GREY)


def typed_field(c, col, mark):
    field(c, col)
    mark(c)


DRAWINGS = {
    0: new_report, 1: open_file, 2: save, 3: preview, 4: new_page, 5: new_dialog, 6: delete_page,
    7: page_settings, 8: cut, 9: copy, 10: paste, 12: lambda c: arrow(c, True), 13: lambda c: arrow(c, False),
    14: group, 15: ungroup, 18: grid, 19: align_grid, 20: letter_bold, 21: letter_italic, 22: letter_underline,
    23: font_colour, 25: lambda c: text_lines(c, [(1, 14), (1, 10), (1, 14), (1, 8), (1, 12)]),
    26: lambda c: text_lines(c, [(1, 14), (3, 12), (1, 14), (4, 11), (2, 13)]),
    27: lambda c: text_lines(c, [(1, 14), (5, 14), (1, 14), (7, 14), (3, 14)]),
    28: lambda c: text_lines(c, [(1, 14), (1, 14), (1, 14), (1, 14), (1, 9)]),
    32: lambda c: frame_lines(c, top=True), 33: lambda c: frame_lines(c, bottom=True),
    34: lambda c: frame_lines(c, left=True), 35: lambda c: frame_lines(c, right=True),
    36: lambda c: frame_lines(c, True, True, True, True), 37: frame_lines, 38: fill_colour, 39: frame_colour,
    41: lambda c: bars(c, [(2, 2, 12, 5), (2, 9, 8, 12)], guide=1),
    42: lambda c: bars(c, [(2, 2, 13, 5), (4, 9, 11, 12)], guide=7),
    43: lambda c: centre(c, True), 44: lambda c: space(c, True),
    45: lambda c: bars(c, [(3, 2, 13, 5), (7, 9, 13, 12)], guide=14),
    46: lambda c: bars(c, [(2, 2, 5, 12), (9, 2, 12, 8)], vertical_guide=1),
    47: lambda c: bars(c, [(2, 2, 5, 13), (9, 4, 12, 11)], vertical_guide=7),
    48: lambda c: centre(c, False), 49: lambda c: space(c, False),
    50: lambda c: bars(c, [(2, 3, 5, 13), (9, 7, 12, 13)], vertical_guide=14),
    52: function, 53: database, 54: field, 55: cancel, 56: ok, 57: set_to_grid, 59: font, 62: position, 63: size, 66: folder, 68: edit,
    70: expression, 72: dataset, 73: lambda c: member(c, BLUE), 74: lambda c: member(c, PURPLE), 75: bullets, 78: lambda c: member(c, TEAL),
    79: lambda c: member(c, ORANGE), 80: variable, 83: lambda c: same(c, True), 84: lambda c: same(c, False),
    97: add, 98: delete,
    102: lambda c: typed_field(c, BLUE, lambda d: d.line(10, 6, 12, 6, BLACK)),
    104: lambda c: typed_field(c, GREEN, lambda d: d.line(11, 5, 11, 10, BLACK)),
    106: lambda c: typed_field(c, ORANGE, lambda d: d.frame(10, 6, 12, 9, BLACK)),
    107: lambda c: typed_field(c, RED, lambda d: d.check(9, 5)),
}


def main():
    write_strip(sys.argv[1], COUNT, DRAWINGS)


if __name__ == "__main__":
    main()
