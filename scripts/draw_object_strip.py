#!/usr/bin/env python3
"""Draws the report-object image strip (16 x 16 cells in one row) and writes
it as a gzip-packed BMP, the form the resource table unpacks. Run it after
changing a drawing:

    scripts/draw_object_strip.py src/vizadivive/model/resources/object_buttons.bmp.gz
    scripts/draw_object_strip.py --zz src/zivurozuzidev/core/resources/object_buttons.bmp.gz

The second engine's strip holds its designer palette's pictures (the
built-in tools, the shapes and the add-in objects) in the order of
ZZ_CELLS, which RMLoadBitmapResource looks their names up in.

The lower-left pixel of every cell is the background, which the image lists
leave out."""
import gzip
import math
import struct
import sys

CELL = 16
COUNT = 64
BACK = (255, 0, 255)
BLACK, WHITE, GREY, DARK, LIGHT = (0, 0, 0), (255, 255, 255), (192, 192, 192), (128, 128, 128), (224, 224, 224)
BLUE, GREEN, RED, YELLOW, NAVY = (0, 80, 200), (0, 150, 0), (200, 0, 0), (240, 200, 0), (0, 0, 128)


class Cell:
    def __init__(self):
        self.px = [[BACK] * CELL for _ in range(CELL)]

    def put(self, x, y, c):
        if 0 <= x < CELL and 0 <= y < CELL:
            self.px[y][x] = c

    def fill(self, x1, y1, x2, y2, c):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.put(x, y, c)

    def frame(self, x1, y1, x2, y2, c):
        self.line(x1, y1, x2, y1, c)
        self.line(x1, y2, x2, y2, c)
        self.line(x1, y1, x1, y2, c)
        self.line(x2, y1, x2, y2, c)

    def line(self, x1, y1, x2, y2, c):
        dx, dy = abs(x2 - x1), -abs(y2 - y1)
        sx, sy = (1 if x1 < x2 else -1), (1 if y1 < y2 else -1)
        err = dx + dy
        while True:
            self.put(x1, y1, c)
            if x1 == x2 and y1 == y2:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x1 += sx
            if e2 <= dx:
                err += dx
                y1 += sy

    def raised(self, x1, y1, x2, y2):
        self.fill(x1, y1, x2, y2, GREY)
        self.line(x1, y1, x2, y1, WHITE)
        self.line(x1, y1, x1, y2, WHITE)
        self.line(x1, y2, x2, y2, DARK)
        self.line(x2, y1, x2, y2, DARK)

    def edit_box(self, x1=1, y1=3, x2=14, y2=12):
        self.fill(x1, y1, x2, y2, WHITE)
        self.frame(x1, y1, x2, y2, DARK)

    def check(self, x, y, c=BLACK):
        for i, (cx, cy) in enumerate([(0, 2), (1, 3), (2, 4), (3, 3), (4, 2), (5, 1), (6, 0)]):
            self.put(x + cx, y + cy, c)
            self.put(x + cx, y + cy + 1, c)


def picture(c):
    c.fill(1, 2, 14, 13, WHITE)
    c.frame(1, 2, 14, 13, DARK)
    c.fill(10, 4, 12, 6, YELLOW)
    for x in range(2, 14):
        top = 12 - min(abs(x - 6), 5) if x < 10 else 12 - min(abs(x - 11), 3)
        c.line(x, top, x, 12, GREEN)


def label(c):
    c.line(3, 13, 7, 2, NAVY)
    c.line(8, 2, 12, 13, NAVY)
    c.line(5, 9, 10, 9, NAVY)


def edit(c):
    c.edit_box()
    c.line(4, 5, 4, 10, BLACK)


def memo(c):
    c.edit_box(1, 1, 14, 14)
    for y in (4, 7, 10):
        c.line(3, y, 12, y, DARK)


def button(c):
    c.raised(1, 3, 14, 12)
    c.line(4, 8, 11, 8, BLACK)


def check_box(c):
    c.edit_box(2, 2, 13, 13)
    c.check(4, 5)


def radio(c):
    for x, y in [(6, 2), (9, 2), (4, 3), (11, 3), (3, 4), (12, 4), (2, 6), (13, 6), (2, 9), (13, 9),
                 (3, 11), (12, 11), (4, 12), (11, 12), (6, 13), (9, 13)]:
        c.put(x, y, DARK)
    c.line(7, 2, 8, 2, DARK)
    c.line(7, 13, 8, 13, DARK)
    c.line(2, 7, 2, 8, DARK)
    c.line(13, 7, 13, 8, DARK)
    c.fill(6, 6, 9, 9, BLACK)


def list_box(c):
    c.edit_box(1, 1, 14, 14)
    c.fill(2, 6, 13, 8, NAVY)
    for y in (3, 10, 12):
        c.line(3, y, 10, y, DARK)


def combo(c):
    c.edit_box(1, 4, 14, 11)
    c.raised(10, 5, 13, 10)
    c.line(10, 7, 13, 7, BLACK)
    c.put(11, 8, BLACK)
    c.put(12, 8, BLACK)


def date_edit(c):
    c.fill(1, 2, 14, 14, WHITE)
    c.fill(1, 2, 14, 4, RED)
    c.frame(1, 2, 14, 14, DARK)
    for y in (7, 10, 13):
        for x in (3, 6, 9, 12):
            c.put(x, y, BLACK)


def bevel(c):
    c.frame(1, 1, 13, 13, DARK)
    c.frame(2, 2, 14, 14, WHITE)


def group_box(c):
    c.frame(1, 4, 14, 14, DARK)
    c.line(3, 4, 8, 4, BACK)
    c.line(3, 3, 8, 3, NAVY)


def panel(c):
    c.raised(1, 2, 14, 13)


def bit_button(c):
    c.raised(1, 3, 14, 12)
    c.check(4, 5, GREEN)


def speed_button(c):
    c.raised(3, 3, 12, 12)
    c.fill(6, 6, 9, 9, BLUE)


def mask_edit(c):
    c.edit_box()
    for x in (3, 6, 10):
        c.line(x, 9, x + 1, 9, BLACK)
    c.put(8, 7, BLACK)


def check_list(c):
    c.edit_box(1, 1, 14, 14)
    for y in (3, 7, 11):
        c.frame(3, y, 5, y + 2, DARK)
        c.line(7, y + 1, 12, y + 1, DARK)
    c.put(4, 4, BLACK)
    c.put(4, 8, BLACK)


def cross(c, header):
    c.fill(1, 1, 14, 14, WHITE)
    c.fill(1, 1, 14, 4, header)
    c.fill(1, 1, 4, 14, header)
    for v in (1, 4, 9, 14):
        c.line(v, 1, v, 14, DARK)
        c.line(1, v, 14, v, DARK)


def barcode(c):
    # Bars of one and two pixels over a white label.
    c.fill(1, 3, 14, 12, WHITE)
    x = 2
    for w in (1, 2, 1, 1, 2, 1, 2, 1):
        c.fill(x, 4, x + w - 1, 11, BLACK)
        x += w + 1


def rich_text(c):
    # A sheet with a bold red capital and lines of text in two colours.
    c.fill(2, 1, 13, 14, WHITE)
    c.frame(2, 1, 13, 14, DARK)
    c.fill(4, 3, 5, 8, RED)
    c.fill(6, 3, 7, 3, RED)
    c.fill(6, 5, 7, 5, RED)
    c.fill(8, 3, 8, 8, RED)
    for y, col, end in ((4, NAVY, 11), (6, NAVY, 11), (8, NAVY, 11), (10, BLUE, 11), (12, GREEN, 8)):
        c.line(10 if y < 10 else 4, y, end, y, col)


def chart(c):
    # Three bars of different heights on two axes.
    c.fill(1, 1, 14, 14, WHITE)
    c.line(2, 2, 2, 13, BLACK)
    c.line(2, 13, 14, 13, BLACK)
    c.fill(4, 8, 5, 12, RED)
    c.fill(7, 4, 8, 12, BLUE)
    c.fill(10, 6, 11, 12, GREEN)


def check_mark_box(c):
    # The report's check box: a framed square with the cross it shows checked.
    c.fill(2, 2, 13, 13, WHITE)
    c.frame(2, 2, 13, 13, BLACK)
    for d in range(4, 12):
        c.put(d, d, NAVY)
        c.put(d, 15 - d, NAVY)


def gradient(c):
    # A frame filled from white on the left to blue on the right.
    for x in range(2, 14):
        t = (x - 2) / 11
        c.line(x, 2, x, 13, tuple(int(w + (b - w) * t) for w, b in zip(WHITE, BLUE)))
    c.frame(1, 1, 14, 14, DARK)


def diagonal_cell(c):
    # A table cell split corner to corner.
    c.fill(1, 2, 14, 13, WHITE)
    c.frame(1, 2, 14, 13, BLACK)
    c.line(1, 2, 14, 13, NAVY)


def money_cells(c):
    # A row of cells with the red separator before the decimals.
    c.fill(1, 4, 14, 11, WHITE)
    c.frame(1, 4, 14, 11, BLACK)
    for x in (4, 7):
        c.line(x, 4, x, 11, GREY)
    c.line(10, 4, 10, 11, RED)
    c.line(12, 4, 12, 11, GREY)
    c.line(2, 8, 3, 8, NAVY)


def check_mark(c):
    # A framed square with its check mark.
    c.fill(2, 2, 13, 13, WHITE)
    c.frame(2, 2, 13, 13, BLACK)
    c.check(4, 5, NAVY)


def angled_label(c):
    # A letter A on a slant.
    c.line(2, 12, 9, 2, NAVY)
    c.line(9, 2, 13, 12, NAVY)
    c.line(5, 9, 11, 8, NAVY)


def matrix_code(c):
    # A two-dimensional symbol: three finder squares and scattered modules.
    c.fill(1, 1, 14, 14, WHITE)
    for x, y in ((2, 2), (9, 2), (2, 9)):
        c.frame(x, y, x + 4, y + 4, BLACK)
        c.fill(x + 2, y + 2, x + 2, y + 2, BLACK)
    for x, y in ((9, 9), (11, 10), (13, 9), (10, 12), (12, 13), (8, 11), (13, 12)):
        c.put(x, y, BLACK)


def other_objects(c):
    # The group of other objects: a bar code and a matrix behind one another.
    c.fill(5, 1, 14, 10, WHITE)
    c.frame(5, 1, 14, 10, DARK)
    for x in (7, 8, 10, 12):
        c.line(x, 3, x, 8, BLACK)
    c.fill(1, 7, 9, 14, WHITE)
    c.frame(1, 7, 9, 14, NAVY)
    c.fill(3, 9, 4, 10, NAVY)
    c.fill(6, 11, 7, 12, NAVY)


def pointer(c):
    # The palette's arrow: a pointer with its white inside.
    for y in range(1, 11):
        c.line(3, y, 3 + min(y - 1, 6), y, WHITE)
        c.put(3, y, BLACK)
        c.put(3 + min(y - 1, 6), y, BLACK)
    c.line(3, 11, 5, 9, BLACK)
    c.line(6, 9, 9, 9, BLACK)
    c.line(6, 10, 8, 14, BLACK)
    c.line(7, 10, 9, 14, BLACK)


def band(c):
    # A band: its title strip over the band's area.
    c.fill(1, 3, 14, 12, WHITE)
    c.fill(1, 3, 14, 5, (200, 200, 255))
    c.frame(1, 3, 14, 12, NAVY)
    c.line(2, 4, 7, 4, NAVY)


def letter_a(c, x, y, col):
    c.line(x, y + 6, x + 2, y, col)
    c.line(x + 3, y, x + 5, y + 6, col)
    c.line(x + 1, y + 4, x + 4, y + 4, col)


def text_box(c):
    # A framed text with a letter A.
    c.fill(1, 2, 14, 13, WHITE)
    c.frame(1, 2, 14, 13, DARK)
    letter_a(c, 3, 4, NAVY)
    c.line(10, 6, 12, 6, DARK)
    c.line(10, 9, 12, 9, DARK)


def calc_box(c):
    # A framed text with a sum sign.
    c.fill(1, 2, 14, 13, WHITE)
    c.frame(1, 2, 14, 13, DARK)
    c.line(4, 4, 11, 4, RED)
    c.line(4, 4, 7, 7, RED)
    c.line(7, 8, 4, 11, RED)
    c.line(4, 11, 11, 11, RED)


def shapes(c):
    # A rectangle behind a circle.
    c.fill(1, 1, 9, 9, WHITE)
    c.frame(1, 1, 9, 9, NAVY)
    for x, y in circle_points(9, 9, 5):
        c.put(x, y, RED)


def circle_points(cx, cy, r):
    points = []
    for i in range(64):
        a = 2 * math.pi * i / 64
        points.append((round(cx + r * math.cos(a)), round(cy + r * math.sin(a))))
    return points


def sub_report(c):
    # A page holding a smaller page.
    c.fill(1, 1, 12, 14, WHITE)
    c.frame(1, 1, 12, 14, DARK)
    c.fill(5, 6, 14, 14, LIGHT)
    c.frame(5, 6, 14, 14, NAVY)
    c.line(7, 9, 12, 9, NAVY)
    c.line(7, 11, 12, 11, NAVY)


def ole_object(c):
    # A document with an embedded frame.
    c.fill(2, 1, 13, 14, WHITE)
    c.frame(2, 1, 13, 14, DARK)
    c.fill(4, 4, 11, 10, YELLOW)
    c.frame(4, 4, 11, 10, NAVY)
    c.line(4, 12, 11, 12, DARK)


def arrow_head(c, x, y, dx, dy):
    c.line(x, y, x - 3 * dx, y, RED)
    c.line(x, y, x, y - 3 * dy, RED)


def shape_line(c, kind):
    # Kind 0 a plain line; 1 a diagonal; 2 with an end arrow, 3 a start
    # arrow, 4 both.
    if kind == 0:
        c.line(2, 8, 13, 8, NAVY)
        return
    c.line(2, 13, 13, 2, NAVY)
    if kind in (2, 4):
        c.line(13, 2, 10, 2, RED)
        c.line(13, 2, 13, 5, RED)
    if kind in (3, 4):
        c.line(2, 13, 5, 13, RED)
        c.line(2, 13, 2, 10, RED)


def shape_rectangle(c):
    c.fill(2, 3, 13, 12, WHITE)
    c.frame(2, 3, 13, 12, NAVY)


def shape_rounded(c):
    c.fill(3, 3, 12, 12, WHITE)
    c.line(4, 3, 11, 3, NAVY)
    c.line(4, 12, 11, 12, NAVY)
    c.line(2, 4, 2, 11, NAVY)
    c.line(13, 4, 13, 11, NAVY)
    for x, y in ((3, 3), (12, 3), (3, 12), (12, 12)):
        c.put(x, y, NAVY)
    c.line(3, 4, 3, 11, WHITE)
    c.line(12, 4, 12, 11, WHITE)


def shape_ellipse(c):
    for x, y in circle_points(7.5, 7.5, 6):
        c.put(x, y, NAVY)


def shape_triangle(c):
    c.line(7, 2, 2, 13, NAVY)
    c.line(8, 2, 13, 13, NAVY)
    c.line(2, 13, 13, 13, NAVY)


def shape_diamond(c):
    c.line(7, 1, 1, 7, NAVY)
    c.line(1, 8, 7, 14, NAVY)
    c.line(8, 14, 14, 8, NAVY)
    c.line(14, 7, 8, 1, NAVY)


ZZ_CELLS = [("RM_BARCODEOBJECT", barcode), ("RM_DiagonalObject", diagonal_cell),
            ("RM_ChineseMoneyMemo", money_cells), ("RM_CHBOXOBJECT", check_mark),
            ("RM_ANGLEDLABLE", angled_label), ("RM_2BARCODEOBJECT", matrix_code),
            ("RM_OtherComponent", other_objects),
            ("RM_LABELCONTROL", label), ("RM_EDITCONTROL", edit), ("RM_MEMOCONTROL", memo),
            ("RM_BUTTONCONTROL", button), ("RM_CHECKBOXCONTROL", check_box), ("RM_RADIOBUTTONCONTROL", radio),
            ("RM_LISTBOXCONTROL", list_box), ("RM_COMBOBOXCONTROL", combo), ("RM_PanelControl", panel),
            ("RM_GroupBoxControl", group_box), ("RM_MASKEDITCONTROL", mask_edit),
            ("RM_CHECKLISTBOXCONTROL", check_list), ("RM_DATEEDITCONTROL", date_edit), ("RM_IMAGECONTROL", picture),
            ("RM_BevelControl", bevel), ("RM_SpeedButtonControl", speed_button), ("RM_BitbtnControl", bit_button),
            ("RM_CrossObject", lambda c: cross(c, LIGHT)), ("RM_DBCrossObject", lambda c: cross(c, GREY)),
            ("RM_OLEObject", ole_object), ("RM_ComponentNoSelect", pointer), ("RM_ComponentBand", band),
            ("RM_ComponentMemo", text_box), ("RM_ComponentCalcMemo", calc_box), ("RM_ComponentPicture", picture),
            ("RM_ComponentShape", shapes), ("RM_ComponentSubReport", sub_report),
            ("RM_Shape1", lambda c: shape_line(c, 0)), ("RM_Shape2", lambda c: shape_line(c, 1)),
            ("RM_Shape3", lambda c: shape_line(c, 2)), ("RM_Shape4", lambda c: shape_line(c, 3)),
            ("RM_Shape5", lambda c: shape_line(c, 4)), ("RM_Shape6", shape_rectangle), ("RM_Shape7", shape_rounded),
            ("RM_Shape8", shape_ellipse), ("RM_Shape9", shape_triangle), ("RM_Shape10", shape_diamond)]


def generic(c, index):
    # Objects without a drawing of their own: a frame with a pattern that
    # tells the neighbouring images apart.
    colours = [BLUE, GREEN, RED, NAVY, DARK]
    col = colours[index % len(colours)]
    c.fill(2, 2, 13, 13, WHITE)
    c.frame(2, 2, 13, 13, col)
    for i in range(index % 4 + 1):
        c.line(4, 4 + 2 * i, 11, 4 + 2 * i, col)


DRAWINGS = {
    3: picture, 12: label, 13: edit, 14: memo, 15: button, 16: check_box, 17: radio, 18: list_box, 19: combo,
    20: date_edit, 23: barcode, 24: check_mark_box, 25: chart, 26: rich_text, 33: bevel, 42: lambda c: cross(c, LIGHT), 43: group_box, 44: panel, 45: bit_button,
    46: speed_button, 47: mask_edit, 48: check_list, 49: lambda c: cross(c, GREY), 50: gradient,
}


def bmp(rows, width, height):
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for (r, g, b) in rows[y]:
            line += bytes((b, g, r))
        data += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    return header + info + bytes(data)


def write_strip(path, count, drawings):
    """Draws `count` cells, each by its entry in `drawings` or the plain
    pattern, and writes the strip to `path`."""
    cells = []
    for index in range(count):
        cell = Cell()
        if index in drawings:
            drawings[index](cell)
        else:
            generic(cell, index)
        cell.put(0, CELL - 1, BACK)
        cells.append(cell)
    rows = [[px for cell in cells for px in cell.px[y]] for y in range(CELL)]
    with open(path, "wb") as out:
        out.write(gzip.compress(bmp(rows, CELL * count, CELL), mtime=0))


def main():
    if sys.argv[1] == "--zz":
        write_strip(sys.argv[2], len(ZZ_CELLS), {i: draw for i, (_, draw) in enumerate(ZZ_CELLS)})
    else:
        write_strip(sys.argv[1], COUNT, DRAWINGS)


if __name__ == "__main__":
    main()
