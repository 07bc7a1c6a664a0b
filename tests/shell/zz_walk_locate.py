#!/usr/bin/env python3
"""Finds the parts of the second engine's designer a user walk points at, in
a capture of the screen (any format ImageMagick's convert reads).

  zz_walk_locate.py paper <capture>   prints "left top" of the white paper
  zz_walk_locate.py dock <capture>    prints "left" of the right dock site,
                                      then "top bottom" of each text line in it
  zz_walk_locate.py tabs <capture>    of a capture of the designer window's
                                      top: prints the tab strip's top row,
                                      then the x of each tab border
"""
import subprocess
import sys

SCROLL_GREY = range(150, 170)  # the page area's background around the paper


def load(path):
    size = subprocess.run(['identify', '-format', '%w %h', path], capture_output=True, check=True,
                          text=True).stdout.split()
    data = subprocess.run(['convert', path, '-depth', '8', 'rgb:-'], capture_output=True, check=True).stdout
    return int(size[0]), int(size[1]), data


class Capture:
    def __init__(self, path):
        self.w, self.h, self.data = load(path)

    def px(self, x, y):
        i = (y * self.w + x) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def white(self, x, y):
        return self.px(x, y) == (255, 255, 255)

    def grey(self, x, y):
        r, g, b = self.px(x, y)
        return r == g == b and r in SCROLL_GREY

    def dark(self, x, y):
        return sum(self.px(x, y)) < 300


def paper(c):
    # The widest run of white across the lower middle of the screen is the
    # paper (over eight rows, as a row of grid dots breaks it up); its top
    # is the first white row below the grey above it.
    best, start = (0, 0, 0), None
    for y in range(c.h * 3 // 5, c.h * 3 // 5 + 8):
        for x in range(c.w + 1):
            if x < c.w and c.white(x, y):
                start = x if start is None else start
            elif start is not None:
                best = max(best, (x - start, start, y))
                start = None
    width, left, y = best
    if width < 200:
        raise SystemExit('no paper found')
    column = left + 2
    top = y
    while top > 0 and not c.grey(column, top - 1):
        top -= 1
    while top < c.h and not c.white(column, top):
        top += 1
    print(left, top)


def dock(c):
    # The dock site stands right of the page area's grey.
    y = c.h // 2
    x = c.w - 1
    while x > 0 and not c.grey(x, y):
        x -= 1
    left = x + 1
    while left < c.w and not c.white(left, y):
        left += 1
    print(left)
    # Below the window's title bar and menus.
    lines, top = [], None
    for yy in range(40, c.h):
        inked = any(c.dark(xx, yy) for xx in range(left + 4, min(left + 90, c.w)))
        if inked and top is None:
            top = yy
        elif not inked and top is not None:
            lines.append((top, yy - 1))
            top = None
    for top, bottom in lines:
        print(top, bottom)


def tabs(c):
    # The first row whose dark pixels form five or more runs at least 25
    # pixels apart, where the same columns are still dark 16 rows further
    # down (the tabs' borders; text rows have runs closer together, the
    # toolbars' pictures end sooner) and the first of them is the window's
    # left edge (toolbar separators are not).
    def dark_columns(y):
        return [x for x in range(c.w) if c.px(x, y)[0] < 190] if 0 <= y < c.h else []

    for y in range(c.h):
        columns = dark_columns(y)
        starts = [x for i, x in enumerate(columns) if i == 0 or columns[i - 1] != x - 1]
        gap = min((b - a for a, b in zip(starts, starts[1:])), default=1000)
        if len(starts) < 5 or gap < 25:
            continue
        upper, lower = dark_columns(y + 2), set(dark_columns(y + 16))
        if sum(x in lower for x in upper) >= 5 and upper[0] < 5:
            edges = dark_columns(y + 2)
            if len(edges) < 5:
                raise SystemExit('found %d tab edges' % len(edges))
            print(y, *edges)
            return
    raise SystemExit('no tab strip found')


def main():
    what, path = sys.argv[1], sys.argv[2]
    c = Capture(path)
    {'paper': paper, 'dock': dock, 'tabs': tabs}[what](c)


if __name__ == '__main__':
    main()
