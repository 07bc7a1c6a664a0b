#!/usr/bin/env python3
"""Writes the report and template file fixtures (files/*.rls, files/*.rmt)
byte by byte, and copies them as seeds into fuzz/corpus/zz_rls_file/ behind the byte that picks
the reader there.

The object, dictionary and text-style records inside come from the record
fixtures beside this script (memo_v5_designing.hex, band_v6_designing.hex,
dictionary_v70.hex, text_styles_v1.hex); end offsets are absolute positions
patched once the record behind them is written.
Run from this folder: python3 make_report_files.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def hex_record(name):
    data = bytearray()
    for line in open(os.path.join(HERE, name), encoding='utf-8'):
        line = line.split('#', 1)[0].strip()
        if line == '=':
            break
        data += bytes.fromhex(line)
    return bytes(data)


MEMO = hex_record('memo_v5_designing.hex')
BAND = hex_record('band_v6_designing.hex')
DICTIONARY = hex_record('dictionary_v70.hex')
STYLES = hex_record('text_styles_v1.hex')


class File:
    def __init__(self):
        self.data = bytearray()

    def u8(self, v):
        self.data += struct.pack('<B', v)

    def u16(self, v):
        self.data += struct.pack('<H', v)

    def i32(self, v):
        self.data += struct.pack('<i', v)

    def boolean(self, v):
        self.u8(1 if v else 0)

    def string(self, s):
        if len(s) == 0:
            self.u16(0)
        else:
            units = s.encode('utf-16-le')
            self.u16(len(units) // 2 + 2)
            self.data += b'\xff\xff' + units

    def memo(self, lines):
        text = ''.join(line + '\r\n' for line in lines)
        utf8 = text.encode('utf-8')
        if len(utf8) < 2 * len(text):
            self.data += b'\x12' + struct.pack('<i', len(utf8)) + utf8
        else:
            self.data += b'\x10' + struct.pack('<i', len(text)) + text.encode('utf-16-le')

    def long_ansi(self, lines):
        data = ''.join(line + '\r\n' for line in lines).encode('gbk')
        self.i32(len(data))
        self.data += data

    def placeholder(self):
        at = len(self.data)
        self.i32(0)
        return at

    def patch(self, at):
        self.data[at:at + 4] = struct.pack('<i', len(self.data))


def report_page(f, name):
    f.u16(5)
    f.string(name)
    f.boolean(True)
    for v in (9, 2100, 2970, 15000, 15000, 15000, 15000):  # A4, margins
        f.i32(v)
    f.u8(0)  # portrait
    f.boolean(False)
    f.i32(0xFFFF)  # default bin
    f.boolean(False)
    f.boolean(False)
    f.u8(0)  # picture record: no picture, then its end offset
    f.patch(f.placeholder())
    f.i32(0)
    f.i32(0)
    f.i32(-1)
    f.i32(-1)
    f.u8(0)  # duplex
    f.boolean(False)
    f.boolean(False)
    f.u16(0)
    f.i32(1)
    f.i32(0)
    f.u16(0)  # no event bindings
    f.string('')


def pages_stream(f, version, objects, pages=('Page1',), dialogs=()):
    end = f.placeholder() if version >= 66 else None
    for record in dialogs:  # dialog page records, before the report pages
        f.u8(255)
        f.string('TRMDialogPage')
        f.data += record
    for name in pages:
        f.u8(255)
        f.string('TRMReportPage')
        report_page(f, name)
    for typ, class_name, record, *page in objects:  # page index, 0 when left out
        f.u8(typ)
        f.string(class_name)
        at = f.placeholder()
        f.u8(page[0] if page else 0)
        if callable(record):  # one that writes itself, placing its own end offsets
            record(f)
        else:
            f.data += record
        f.patch(at)
    f.u8(254)
    f.data += DICTIONARY
    f.u8(253)
    f.data += STYLES
    if end is not None:
        f.patch(end)


def report_file(version, objects, signature='ZivuroZuzidev Report File 3.0\x1a', pages=('Page1',), dialogs=(),
                script=('begin', 'end.')):
    f = File()
    f.string(signature)
    f.u16(version)
    header_end = None
    if version >= 52:
        f.u16(1)
        header_end = f.placeholder()
    for text in ('销售', '作者', '公司', '版权', '说明'):
        f.string(text)
    f.boolean(True)  # colour print
    f.i32(1000)  # offset top
    f.i32(2000)  # offset left
    f.u8(1)  # page per page
    f.boolean(False)
    f.boolean(True)  # double pass
    f.string('Default Printer')
    if version <= 64:
        f.long_ansi(list(script))
    else:
        f.memo(list(script))
    if version >= 52:
        f.u16(2)  # AutoSetPageLength
        if version > 56:
            f.boolean(True)
        f.u16(0)  # screen pixels
        f.boolean(True)
        f.boolean(False)
        f.i32(500)
        f.i32(100)
        f.i32(8)
        f.i32(8)
        f.patch(header_end)
    pages_stream(f, version, objects, pages, dialogs)
    return bytes(f.data)


def template_file(version):
    f = File()
    f.u16(version)
    f.string('ZivuroZuzidev Template File\x1b')
    f.memo(['订单模板', '第二行'])
    offset = f.placeholder()
    f.boolean(False)  # no bitmap
    f.patch(offset)
    pages_stream(f, version, [(0, 'TRMMemoView', MEMO)])
    return bytes(f.data)


FILES = {
    'v70.rls': report_file(70, [(60, 'TRMBandMasterData', BAND), (0, 'TRMMemoView', MEMO)]),
    'v51.rls': report_file(51, [(0, 'TRMMemoView', MEMO)]),
    'v64.rls': report_file(64, [(0, 'TRMMemoView', MEMO)]),
    'v65.rls': report_file(65, [(0, 'TRMMemoView', MEMO)]),
    'v69_crossview.rls': report_file(69, [(100, 'TRMCrossView', b''), (0, 'TRMMemoView', MEMO)]),
    'grid_signature.rls': report_file(70, [(0, 'TRMMemoView', MEMO)],
                                      signature='ZivuroZuzidev GridReport File 3.0\x1a'),
    'no_pages.rls': report_file(70, [], pages=()),
    'empty_bitmap.rmt': template_file(70),
}

if __name__ == '__main__':
    out = os.path.join(HERE, 'files')
    corpus = os.path.join(HERE, '..', '..', '..', 'fuzz', 'corpus', 'zz_rls_file')
    os.makedirs(out, exist_ok=True)
    os.makedirs(corpus, exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(out, name), 'wb') as handle:
            handle.write(data)
        # The fuzz target's first byte picks the reader: even a report, odd a template.
        with open(os.path.join(corpus, name), 'wb') as handle:
            handle.write((b'\x01' if name.endswith('.rmt') else b'\x00') + data)
