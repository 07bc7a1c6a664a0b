#!/usr/bin/env python3
"""Reads an HTML file with Python's own parser and prints what a browser
would take from it, as JSON: the title, scripts, links, pictures, anchors,
frames, the style sheet, the start tags whose attribute values are not
quoted, and the cells of the tables placed on one grid (each table's first
row only fixes the column widths, and the tables follow one another)."""
import json
import re
import sys
from html.parser import HTMLParser

ATTRIBUTE = re.compile(r"""([^\s"'>/=]+)(\s*=\s*("[^"]*"|'[^']*'|[^\s"'>]+))?""")


def unquoted(raw):
    """The attributes of a start tag whose values are not in quotes."""
    inner = re.sub(r"^<[^\s/>]+", "", raw).rstrip(">").rstrip("/")
    return [m.group(0) for m in ATTRIBUTE.finditer(inner) if m.group(3) and m.group(3)[0] not in "\"'"]


class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.out = {"title": None, "scripts": [], "links": [], "imgs": [], "anchors": [], "frames": [],
                    "style": "", "unquoted": [], "tables": [], "body": {}}
        self.stack = []
        self.cell = None
        self.text = None
        self.first_row = False

    def handle_starttag(self, tag, attrs):
        self.start(tag, dict(attrs), False)

    def handle_startendtag(self, tag, attrs):
        self.start(tag, dict(attrs), True)

    def start(self, tag, attrs, closed):
        raw = self.get_starttag_text() or ""
        if unquoted(raw):
            self.out["unquoted"].append(raw)
        if tag == "title":
            self.text = ""
            self.stack.append("title")
        elif tag in ("script", "style"):
            self.text = ""
            self.stack.append(tag)
        elif tag == "body":
            self.out["body"] = attrs
        elif tag == "a":
            if "href" in attrs:
                self.out["links"].append(attrs)
            if "name" in attrs:
                self.out["anchors"].append(attrs["name"])
        elif tag == "img":
            self.out["imgs"].append(attrs)
        elif tag == "frame":
            self.out["frames"].append(attrs)
        elif tag == "table":
            self.out["tables"].append({"attrs": attrs, "rows": []})
            self.first_row = True
        elif tag == "tr":
            table = self.out["tables"][-1]
            table["rows"].append({"attrs": attrs, "cells": []})
        elif tag == "td":
            cell = {"colspan": int(attrs.get("colspan", 1)), "rowspan": int(attrs.get("rowspan", 1)),
                    "class": attrs.get("class"), "style": attrs.get("style"), "width": attrs.get("width"),
                    "text": "", "empty": closed}
            self.out["tables"][-1]["rows"][-1]["cells"].append(cell)
            self.cell = None if closed else cell
        elif tag == "br" and self.cell is not None:
            self.cell["text"] += "\n"

    def handle_endtag(self, tag):
        if self.stack and self.stack[-1] == tag:
            self.stack.pop()
            if tag == "title":
                self.out["title"] = self.text
            elif tag == "script":
                self.out["scripts"].append(self.text)
            elif tag == "style":
                self.out["style"] += self.text
            self.text = None
        if tag == "td":
            self.cell = None

    def handle_data(self, data):
        if self.text is not None:
            self.text += data
        elif self.cell is not None:
            self.cell["text"] += data


def grid(tables):
    """Every filled cell at its column and row, the tables' width rows left out."""
    cells = []
    taken = set()
    y = 0
    for table in tables:
        for row in table["rows"][1:]:
            x = 0
            for cell in row["cells"]:
                while (x, y) in taken:
                    x += 1
                if not cell["empty"]:
                    cells.append({"x": x, "y": y, "dx": cell["colspan"], "dy": cell["rowspan"],
                                  "text": cell["text"]})
                for i in range(cell["colspan"]):
                    for j in range(cell["rowspan"]):
                        taken.add((x + i, y + j))
                x += cell["colspan"]
            y += 1
    return cells


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        reader = Reader()
        reader.feed(f.read())
        reader.close()
    out = reader.out
    out["grid"] = grid(out["tables"])
    json.dump(out, sys.stdout, ensure_ascii=False)


main()
