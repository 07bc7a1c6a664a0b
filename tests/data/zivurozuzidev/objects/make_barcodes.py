#!/usr/bin/env python3
"""Writes barcodes.rls, a report whose master-data band over letter "A"
prints four barcode objects per row, each of its own kind and angle, and
barcodes.rls.data, the sample rows the program turns into table "A" (the
third row holds values none of the four kinds can carry).

Object records are written field by field: the common view record
(version 15, designing), then the barcode record (version 1). Positions are
screen pixels turned into thousandths of a millimetre.
Run from this folder: python3 make_barcodes.py
"""
import json
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from make_report_files import File, report_file  # noqa: E402

CL_NONE = 0x1FFFFFFF
ROWS = [
    {'code': 'KV-1001', 'num': '590123412345'},
    {'code': 'KV-2002', 'num': '400638133393'},
    {'code': '条码', 'num': '12A'},
]


def nm(px):
    return round(px * 25400 / 96)


def font(f, name, height, color=0, charset=1):
    f.string(name)
    f.i32(height)
    f.u16(0)
    f.i32(color)
    f.u16(charset)


def view_record(name, box, text, flags=0, events=()):
    f = File()
    f.u16(15)
    f.string(name)
    for v in box:
        f.i32(nm(v))
    f.i32(0)  # gap left
    f.i32(0)  # gap top
    f.i32(flags)  # flags
    f.i32(0)  # new flags
    f.i32(CL_NONE)  # fill colour
    f.u8(0)  # band align
    f.u8(0)  # restrictions
    for _ in range(4):  # frame lines: hidden, solid black, one pixel
        f.boolean(False)
        f.u8(0)
        f.i32(0)
        f.i32(nm(1))
        f.boolean(False)
    f.u16(0)  # diagonal lines
    f.boolean(True)  # visible
    f.i32(nm(6))  # shadow width
    f.i32(0x808080)  # shadow colour
    f.boolean(False)  # shadow visible
    f.u16(0)  # object id
    f.string('')  # display format text
    f.memo([text] if text else [])
    f.string('')  # shift with
    f.string('')  # stretch with
    f.data += bytes([0, 0, 0])  # display format kind, sub-format, decimals
    f.u16(ord('.'))  # decimal character
    f.u16(len(events))  # event bindings: event name, procedure name
    for event, procedure in events:
        f.string(event)
        f.string(procedure)
    f.boolean(False)  # parent font
    f.u8(0)  # brush style
    f.i32(0)  # tag
    f.string('')  # tag text
    f.string('')  # url
    f.string('')  # flow to
    f.string('')  # style
    f.i32(0)  # cursor
    f.string('[;]')  # expression delimiters
    f.i32(0)  # tab order
    return f


def band_record(name, box, dataset):
    f = view_record(name, box, '')
    f.u16(6)
    f.string(dataset)
    f.string('')  # spare text
    f.u8(0)  # spare byte
    font(f, 'Arial', -13)
    f.i32(0)  # lines per page
    f.string('')  # new page condition
    f.string('')  # master band
    f.u8(0)  # range begin
    f.u8(0)  # range end
    f.i32(0)  # range end count
    f.i32(nm(20))  # column gap
    f.i32(1)  # columns
    f.i32(nm(200))  # column width
    f.string('')  # group condition
    f.i32(0)  # column offset
    f.string('')  # child band
    f.i32(0)  # flags1
    f.string('')  # data band
    f.string('')  # outline text
    f.string('')  # drill-down tag
    return bytes(f.data)


def barcode_record(name, box, text, bar_type, angle, zoom, checksum):
    f = view_record(name, box, text)
    f.u16(1)
    f.boolean(True)  # show text
    f.i32(zoom)  # module in pixels
    f.data += struct.pack('<f', 2.0)  # ratio
    f.u8(bar_type)
    f.boolean(checksum)
    f.u8(1)  # check sum method: modulo 10
    f.u8(angle)  # 0, 90, 180, 270 degrees
    f.i32(0)  # bar colour
    font(f, 'Arial', -11)
    return bytes(f.data)


# Kinds by their place in the encoder's list; Code 39 and interleaved two of
# five carry no check character here, which the scanner would read as data.
CODE_2_5_INTERLEAVED, CODE_39, CODE_128B, CODE_EAN13 = 0, 3, 6, 14

OBJECTS = [
    (60, 'TRMBandMasterData', band_record('MasterData1', (0, 40, 700, 300), 'A')),
    (100, 'TRMAsBarCodeView', barcode_record('Bar128', (10, 50, 270, 90), '[A."code"]', CODE_128B, 0, 2, True)),
    (100, 'TRMAsBarCodeView', barcode_record('Bar39', (10, 170, 270, 90), '[A."code"]', CODE_39, 2, 1, False)),
    (100, 'TRMAsBarCodeView', barcode_record('BarEan', (300, 50, 100, 280), '[A."num"]', CODE_EAN13, 1, 2, True)),
    (100, 'TRMAsBarCodeView',
     barcode_record('BarItf', (430, 50, 100, 280), '[A."num"]', CODE_2_5_INTERLEAVED, 3, 2, False)),
]

if __name__ == '__main__':
    with open(os.path.join(HERE, 'barcodes.rls'), 'wb') as handle:
        handle.write(report_file(70, OBJECTS))
    fields = [{'type': 'ftString', 'name': name, 'size': 20, 'required': False} for name in ('code', 'num')]
    with open(os.path.join(HERE, 'barcodes.rls.data'), 'w', encoding='utf-8-sig') as handle:
        handle.write('{\n"AField":%s,\n"AData":%s\n}\n' % (json.dumps(fields, ensure_ascii=False),
                                                           json.dumps(ROWS, ensure_ascii=False)))
