#!/usr/bin/env python3
"""Writes a first-engine template of COUNT picture objects, each embedding its
own JPEG, 200 to a page, for walking the load's decoding budget in the program.

  many_jpegs_fr3.py crafted BYTES COUNT OUT.fr3   distinct files of BYTES bytes
      claiming 11,585 x 10,296 arithmetic-coded pixels in three components
  many_jpegs_fr3.py photo FILE.jpg COUNT OUT.fr3  distinct copies of a photograph
"""
import struct
import sys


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


def payload(jpeg):
    # The picture property: its name, then binary data of the class name
    # and the graphic's own data.
    data = bytes([10]) + b'TJPEGImage' + struct.pack('<I', len(jpeg)) + jpeg
    return (bytes([4]) + b'Data' + bytes([0x0A]) + struct.pack('<I', len(data)) + data).hex().upper()


def main():
    kind, source, count, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    photo = open(source, 'rb').read() if kind == 'photo' else None
    lines = ['<?xml version="1.0" encoding="utf-8" standalone="no"?>',
             '<TfrxReport Version="5.6.1" ReportOptions.Name="t" ScriptLanguage="PascalScript"'
             ' ScriptText.Text="begin&#13;&#10;end.">',
             '  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>']
    for i in range(count):
        if i % 200 == 0:
            if i:
                lines += ['    </TfrxReportTitle>', '  </TfrxReportPage>']
            n = i // 200 + 1
            lines += [f'  <TfrxReportPage Name="Page{n}" PaperWidth="210" PaperHeight="297" PaperSize="9"'
                      ' LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">',
                      f'    <TfrxReportTitle Name="ReportTitle{n}" Height="1000" Left="0" Top="18.89765"'
                      ' Width="718.1107">']
        jpeg = numbered(photo, i) if photo else crafted(11585 - i % 4000, 10296, int(source))
        at = i % 200
        lines.append(f'      <TfrxPictureView Name="Picture{i + 1}" Left="{10 + at % 20 * 34}"'
                     f' Top="{10 + at // 20 * 34}" Width="30" Height="30" Picture.PropData="{payload(jpeg)}"/>')
    lines += ['    </TfrxReportTitle>', '  </TfrxReportPage>', '</TfrxReport>']
    open(out, 'w', encoding='utf-8').write('\n'.join(lines) + '\n')


main()
