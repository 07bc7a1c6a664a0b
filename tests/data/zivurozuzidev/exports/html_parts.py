#!/usr/bin/env python3
"""Reads what the HTML export wrote, as a browser or a mail reader would,
and prints it as JSON.

html FILE: every start tag with its attributes in order, and the text of
each element (character references resolved), in document order.
mht FILE: the parts of a MIME multipart file, each with its headers and its
decoded body in hexadecimal."""
import email
import email.policy
import json
import sys
from html.parser import HTMLParser


class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags = []
        self.texts = []

    def handle_starttag(self, tag, attrs):
        self.tags.append([tag, [[k, v] for k, v in attrs]])

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)

    def handle_data(self, data):
        if data.strip():
            self.texts.append(data)


def read_html(name):
    reader = Reader()
    with open(name, encoding="utf-8") as f:
        reader.feed(f.read())
    reader.close()
    return {"tags": reader.tags, "texts": reader.texts}


def read_mht(name):
    with open(name, "rb") as f:
        message = email.message_from_binary_file(f, policy=email.policy.compat32)
    parts = []
    for part in message.get_payload():
        body = part.get_payload(decode=True) or b""
        parts.append({"headers": [[k, v] for k, v in part.items()], "body": body.hex()})
    return {"type": message.get_content_type(), "multipart": message.is_multipart(),
            "defects": [str(d) for d in message.defects], "parts": parts}


if __name__ == "__main__":
    mode, name = sys.argv[1], sys.argv[2]
    print(json.dumps(read_html(name) if mode == "html" else read_mht(name), ensure_ascii=False))
