#!/usr/bin/env python3
"""Writes small_objects.rls, a report whose master-data band over letter
"A" prints a diagonal cell, a money cell, a check box and an angled label
per row, and small_objects.rls.data, the sample rows the program turns
into table "A".

Object records are written field by field: the common view record
(version 15, designing), the memo record (version 5) where the object is a
memo, then the object's own record.
The four object records also go as seeds into
fuzz/corpus/zz_addin_records/, behind the byte that picks their class in
the palette registry (the barcode is 0, then these in registration order).
Run from this folder: python3 make_small_objects.py
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from make_report_files import report_file  # noqa: E402
from make_barcodes import band_record, font, view_record  # noqa: E402

ROWS = [
    {'name': '办公用品', 'amount': '1234.5', 'paid': 1},
    {'name': '差旅费', 'amount': '12.349', 'paid': 0},
    {'name': '未定', 'amount': '-5', 'paid': None},
]
PRINT_GRID_LINE = 1 << 10
CL_RED, CL_BLACK, CL_SILVER, CL_BLUE = 0x0000FF, 0, 0xC0C0C0, 0xFF0000


def memo_record(f):
    f.u16(5)
    font(f, 'Arial', -13)
    f.u8(0)  # HAlign
    f.u8(0)  # VAlign
    f.i32(2)  # line spacing
    f.i32(0)  # character spacing
    f.string('')  # master memo of repeated values
    f.u8(0)  # rotation
    f.u8(0)  # scale font type
    f.i32(0)  # font scale width
    f.i32(0x1FFFFFFF)  # highlight colour: none
    f.string('')  # highlight condition
    font(f, 'Arial', -13)  # highlight font
    f.u8(0)  # merge stretched height
    f.string('')  # style name
    f.i32(-1)  # first display line
    f.i32(-1)  # last display line


def diagonal(name, box, text):
    f = view_record(name, box, text)
    memo_record(f)
    f.u16(0)
    f.i32(2)  # grid line width
    f.i32(CL_BLUE)  # grid line colour
    return bytes(f.data)


def money(name, box, text):
    f = view_record(name, box, text, flags=PRINT_GRID_LINE)
    memo_record(f)
    f.u16(1)
    f.i32(CL_RED)  # decimal separator colour
    f.i32(CL_BLACK)  # thousands separator colour
    f.i32(CL_SILVER)  # grid line colour
    f.boolean(False)  # IsTitle
    f.i32(1)  # grid line width
    f.i32(12)  # cells
    f.i32(2)  # decimals
    f.string('￥')
    f.boolean(True)  # HaveTitle
    return bytes(f.data)


def check_box(name, box, text):
    f = view_record(name, box, text)
    f.u16(1)
    f.i32(CL_RED)  # check colour
    f.u8(1)  # check
    font(f, '宋体', -12)
    return bytes(f.data)


def angled_label(name, box, text):
    f = view_record(name, box, text)
    memo_record(f)
    f.u16(0)
    f.i32(30)  # degrees
    f.u8(2)  # centred
    return bytes(f.data)


OBJECTS = [
    (60, 'TRMBandMasterData', band_record('MasterData1', (0, 40, 700, 100), 'A')),
    (100, 'TRMDiagonalView', diagonal('Diagonal1', (10, 45, 120, 60), '项目;月份')),
    (100, 'TRMMoneyView', money('MoneyMemo1', (140, 45, 251, 40), '[A."amount"]')),
    (100, 'TRMCheckBoxView', check_box('Check1', (400, 50, 24, 24), 'A."paid"')),
    (100, 'TRMAngledLabelView', angled_label('AngledLabel1', (440, 45, 200, 90), '[A."name"]')),
]

if __name__ == '__main__':
    with open(os.path.join(HERE, 'small_objects.rls'), 'wb') as handle:
        handle.write(report_file(70, OBJECTS))
    corpus = os.path.join(HERE, '..', '..', '..', '..', 'fuzz', 'corpus', 'zz_addin_records')
    for index, (_, class_name, record) in enumerate(OBJECTS[1:], start=1):
        with open(os.path.join(corpus, class_name[3:].lower()), 'wb') as handle:
            handle.write(bytes([index]) + record)
    fields = [{'type': 'ftString', 'name': 'name', 'size': 20, 'required': False},
              {'type': 'ftString', 'name': 'amount', 'size': 20, 'required': False},
              {'type': 'ftInteger', 'name': 'paid', 'required': False}]
    with open(os.path.join(HERE, 'small_objects.rls.data'), 'w', encoding='utf-8-sig') as handle:
        handle.write('{\n"AField":%s,\n"AData":%s\n}\n' % (json.dumps(fields, ensure_ascii=False),
                                                           json.dumps(ROWS, ensure_ascii=False)))
