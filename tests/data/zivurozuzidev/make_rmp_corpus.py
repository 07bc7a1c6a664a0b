#!/usr/bin/env python3
"""Writes the seed files of fuzz/corpus/zz_rmp_file: prepared-report files of
each version gate, plain and deflated pages, a page holding a memo record
(taken from the object-record corpus), and damaged forms of them."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
OUT = os.path.join(ROOT, "fuzz", "corpus", "zz_rmp_file")
SIGNATURE = "ZivuroZuzidev Prepared Report File\x1a"


def string(text):
    if not text:
        return struct.pack("<H", 0)
    data = text.encode("utf-16-le")
    return struct.pack("<H", len(text) + 2) + b"\xff\xff" + data


def memo(lines):
    text = "".join(line + "\r\n" for line in lines).encode("utf-16-le")
    return b"\x10" + struct.pack("<i", len(text) // 2) + text


def memo_record():
    with open(os.path.join(ROOT, "fuzz", "corpus", "zz_object_records", "memo_v5_printing"), "rb") as f:
        return f.read()[1:]


def page(version, objects, start):
    fields = struct.pack("<HiiBi", 9, 2100, 2970, 0, 0xFFFF) + struct.pack("<iiii", 15000, 15000, 15000, 15000)
    fields += b"\x00"
    if version >= 55:
        fields += b"\x01"
    if version >= 62:
        fields += struct.pack("<i", 0)
    end = start + 4 + len(fields) + len(objects)
    return struct.pack("<i", end) + fields + objects


def prepared(version, pages, compressed=False, outline=(), script=()):
    out = string(SIGNATURE) + bytes([version])
    if version >= 54:
        out += bytes([1 if compressed else 0, 1])
    out += struct.pack("<i", 0)
    out += string("")
    if version >= 56:
        out += string("标题") + string("") + string("") + string("") + string("")
    if version >= 57:
        out += struct.pack("<i", 0)
        if version >= 65:
            out += memo(script) + memo(outline)
        else:
            for lines in (script, outline):
                text = "\r\n".join(lines).encode("gbk")
                out += struct.pack("<i", len(text)) + text
    out += struct.pack("<i", len(pages))
    for objects in pages:
        data = zlib.compress(objects, 1) if compressed else objects
        out += page(version, data, len(out))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    record = b"\x00" + memo_record()
    files = {
        "v70_memo": prepared(70, [record, b""], outline=["第一页"]),
        "v70_deflated": prepared(70, [record, record], compressed=True),
        "v64_script_8bit": prepared(64, [record], script=["begin", "end"]),
        "v56_info": prepared(56, [b""]),
        "v54_plain": prepared(54, [b"", b""]),
        "v50_no_gates": prepared(50, [b""]),
        "unknown_object": prepared(70, [record + b"\x2a\x00"]),
        "missing_addin": prepared(70, [b"\x64" + string("TNoSuchObject")]),
        "huge_count": prepared(70, [])[:-4] + struct.pack("<i", 0x7FFFFFFF),
    }
    cut = prepared(70, [record])
    files["cut_page"] = cut[: len(cut) - 7]
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
