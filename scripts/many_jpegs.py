#!/usr/bin/env python3
"""Writes a template of COUNT picture objects, each embedding its own JPEG,
200 to a page on a report title band, for walking the load's decoding budget
in the program: a first-engine template (.fr3) or a second-engine one (.rls),
by OUT's extension.

  many_jpegs.py crafted BYTES COUNT OUT   distinct files of BYTES bytes
      claiming 11,585 x 10,296 arithmetic-coded pixels in three components
  many_jpegs.py photo FILE.jpg COUNT OUT  distinct copies of a photograph
  many_jpegs.py linked BYTES COUNT OUT    crafted files as above, written into
      the folder OUT.jpegs and named by the pictures instead of embedded
"""
import os
import struct
import sys

# The second engine's file framing: header, pages, dictionary and text styles.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'data', 'zivurozuzidev'))
import make_report_files as rls  # noqa: E402

PER_PAGE = 200


def segment(marker, body):
    return bytes([0xFF, marker]) + struct.pack('>H', len(body) + 2) + body


def padded(body, size):
    # Comment segments after the start marker make the file size bytes long.
    comments = b''
    left = size - 2 - len(body)
    while left >= 4:
        take = min(left, 65537)
        if 0 < left - take < 4:
            take -= 4
        comments += segment(0xFE, b' ' * (take - 4))
        left -= take
    return b'\xFF\xD8' + comments + body


def crafted(width, height, size):
    # A sequential arithmetic-coded frame whose one scan of five zero bytes
    # a decoder makes every block of the picture from.
    frame = bytes([8]) + struct.pack('>HH', height, width) + bytes([3])
    frame += b''.join(bytes([i + 1, 0x11, 0]) for i in range(3))
    scan = bytes([3]) + b''.join(bytes([i + 1, 0]) for i in range(3)) + bytes([0, 63, 0])
    body = segment(0xDB, b'\0' + b'\1' * 64) + segment(0xC9, frame) + segment(0xDA, scan)
    return padded(body + b'\0' * 5 + b'\xFF\xD9', size)


def numbered(jpeg, number):
    return jpeg[:2] + segment(0xFE, b'%06d' % number) + jpeg[2:]


# --- the first engine: XML, each picture's data in hexadecimal ---------------

def fr3_payload(jpeg):
    # The picture property: its name, then binary data of the class name
    # and the graphic's own data.
    data = bytes([10]) + b'TJPEGImage' + struct.pack('<I', len(jpeg)) + jpeg
    return (bytes([4]) + b'Data' + bytes([0x0A]) + struct.pack('<I', len(data)) + data).hex().upper()


def fr3(jpegs, linked):
    lines = ['<?xml version="1.0" encoding="utf-8" standalone="no"?>',
             '<TfrxReport Version="5.6.1" ReportOptions.Name="t" ScriptLanguage="PascalScript"'
             ' ScriptText.Text="begin&#13;&#10;end.">',
             '  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>']
    for i, jpeg in enumerate(jpegs):
        if i % PER_PAGE == 0:
            if i:
                lines += ['    </TfrxReportTitle>', '  </TfrxReportPage>']
            n = i // PER_PAGE + 1
            lines += [f'  <TfrxReportPage Name="Page{n}" PaperWidth="210" PaperHeight="297" PaperSize="9"'
                      ' LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">',
                      f'    <TfrxReportTitle Name="ReportTitle{n}" Height="1000" Left="0" Top="18.89765"'
                      ' Width="718.1107">']
        at = i % PER_PAGE
        lines.append(f'      <TfrxPictureView Name="Picture{i + 1}" Left="{10 + at % 20 * 34}"'
                     f' Top="{10 + at // 20 * 34}" Width="30" Height="30" '
                     + (f'FileLink="{jpeg}"/>' if linked else f'Picture.PropData="{fr3_payload(jpeg)}"/>'))
    lines += ['    </TfrxReportTitle>', '  </TfrxReportPage>', '</TfrxReport>']
    return ('\n'.join(lines) + '\n').encode('utf-8')


# --- the second engine: binary records, end offsets absolute ----------------

def view(f, name, left, top, width, height, flags, text=()):
    # View record 15 as a designer writes it: no frame, no shadow, no text,
    # no event; positions in thousandths of a millimetre.
    f.u16(15)
    f.string(name)
    for v in (left, top, width, height, 0, 0):
        f.i32(v)
    f.data += struct.pack('<II', flags, 0x80000000)
    f.i32(0x1FFFFFFF)  # fill colour: none
    f.u8(0)  # band align
    f.u8(0)  # restrictions
    for _ in range(4):  # frame lines: hidden, solid, black, 0.265 mm, single
        f.u8(0)
        f.u8(0)
        f.i32(0)
        f.i32(265)
        f.u8(0)
    f.u16(0)  # diagonal lines
    f.boolean(True)
    f.i32(1058)
    f.i32(0)
    f.boolean(False)  # shadow
    f.u16(0)  # object id
    f.string('')  # display format text
    f.memo(list(text))
    f.string('')  # shift with
    f.string('')  # stretch with
    f.data += bytes([0, 0, 2]) + struct.pack('<H', ord('.'))  # display format
    f.u16(0)  # event bindings
    f.boolean(True)  # parent font
    f.u8(0)  # brush
    f.i32(0)
    for _ in range(4):  # tag text, url, flow to, style
        f.string('')
    f.i32(0)  # cursor
    f.string('[;]')
    f.i32(-1)  # tab order


def band(f, name):
    view(f, name, 0, 5000, 190000, 270000, 0x00000004)
    f.u16(6)
    f.string('')  # dataset
    f.string('')
    f.u8(0)
    f.string('Arial')
    f.i32(-12)
    f.u16(0)
    f.i32(0)
    f.u16(1)  # font
    f.i32(0)  # lines per page
    f.string('')  # new page condition
    f.string('')  # master band
    f.u8(0)
    f.u8(2)  # range
    f.i32(0)
    f.i32(0)
    f.i32(1)  # columns
    f.i32(0)
    f.string('')  # group condition
    f.i32(0)
    f.string('')  # child band
    f.i32(0)  # flags1
    f.string('')  # data band
    f.string('')  # outline text
    f.string('')  # drill-down tag


def picture(f, name, at, jpeg, linked):
    view(f, name, 5000 + at % 20 * 9000, 10000 + at // 20 * 9000, 8000, 8000, 0x18000001, [jpeg] if linked else [])
    f.u16(1)  # picture record version
    f.u8(1 if linked else 0)  # the file its text names, or the picture itself
    f.u8(0 if linked else 4)  # no picture, or a JPEG
    end = f.placeholder()
    if not linked:
        f.data += jpeg
    f.patch(end)
    f.u8(5)  # blob type: auto
    f.u8(2)  # picture format: auto


def rls_file(jpegs, linked):
    pages = [f'Page{n + 1}' for n in range((len(jpegs) + PER_PAGE - 1) // PER_PAGE)]
    objects = [(50, 'TRMBandReportTitle', lambda f, p=p: band(f, f'ReportTitle{p + 1}'), p)
               for p in range(len(pages))]
    objects += [(1, 'TRMPictureView',
                 lambda f, i=i, jpeg=jpeg: picture(f, f'Picture{i + 1}', i % PER_PAGE, jpeg, linked),
                 i // PER_PAGE) for i, jpeg in enumerate(jpegs)]
    return rls.report_file(70, objects, pages=pages)


def main():
    kind, source, count, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    photo = open(source, 'rb').read() if kind == 'photo' else None
    jpegs = [numbered(photo, i) if photo else crafted(11585 - i % 4000, 10296, int(source)) for i in range(count)]
    if kind == 'linked':
        folder = os.path.abspath(out + '.jpegs')
        os.makedirs(folder, exist_ok=True)
        names = []
        for i, jpeg in enumerate(jpegs):
            names.append(os.path.join(folder, 'p%04d.jpg' % (i + 1)))
            open(names[-1], 'wb').write(jpeg)
        jpegs = names
    linked = kind == 'linked'
    data = rls_file(jpegs, linked) if out.endswith('.rls') else fr3(jpegs, linked)
    open(out, 'wb').write(data)


main()
