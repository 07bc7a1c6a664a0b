#!/usr/bin/env python3
"""Writes the object record fixtures (memo_*.hex, band_*.hex) byte by byte.

Each fixture is commented hexadecimal: the stored record and, after a line
"=", the bytes writing it back gives where those differ (older versions are
written as the current ones: view record 15, memo record 5, band record 6).
A field an older version lacks is written back with what a new object has.
Run from this folder: python3 make_view_fixtures.py
"""
import copy
import struct


class Record:
    def __init__(self):
        self.lines = []

    def put(self, data, comment):
        self.lines.append((data, comment))

    def u8(self, v, c):
        self.put(struct.pack('<B', v), c)

    def u16(self, v, c):
        self.put(struct.pack('<H', v), c)

    def i32(self, v, c):
        self.put(struct.pack('<i', v), c)

    def u32(self, v, c):
        self.put(struct.pack('<I', v), c)

    def string(self, s, c):
        if s == '':
            self.put(b'\x00\x00', c + ': empty')
        else:
            units = s.encode('utf-16-le')
            self.put(struct.pack('<H', len(units) // 2 + 2) + b'\xff\xff' + units, c + ': "%s"' % s)

    def memo(self, lines, c):
        text = ''.join(line + '\r\n' for line in lines)
        utf8 = text.encode('utf-8')
        if len(utf8) < 2 * len(text):
            self.put(b'\x12' + struct.pack('<i', len(utf8)) + utf8, c + ' (tag 18, UTF-8)')
        else:
            self.put(b'\x10' + struct.pack('<i', len(text)) + text.encode('utf-16-le'), c + ' (tag 16, UTF-16)')

    def long_ansi(self, lines, c):
        data = ''.join(line + '\r\n' for line in lines).encode('gbk')
        self.put(struct.pack('<i', len(data)) + data, c + ' (32-bit length, 8-bit text)')

    def font(self, f, c):
        name, height, style, color, charset = f
        self.string(name, c + ' name')
        self.i32(height, c + ' height')
        self.u16(style, c + ' style bits (italic 1, bold 2, underline 4, strike-out 8)')
        self.i32(color, c + ' colour')
        self.u16(charset, c + ' charset')

    def text(self):
        out = []
        for data, comment in self.lines:
            hexes = ' '.join('%02X' % b for b in data)
            # Long texts go on lines of their own.
            while len(hexes) > 72:
                out.append(hexes[:72])
                hexes = hexes[72:].lstrip()
            out.append('%-72s # %s' % (hexes, comment))
        return '\n'.join(out) + '\n'


# What a new memo writes for the fields an old record lacks.
NEW_VIEW = dict(newflags=0x80000000, shadow=(1058, 0, 0), events=[], parentfont=1, brush=0, tag=0, tagtext='',
                url='', flow='', style='', cursor=0, delims='[;]', taborder=-1, click='', clickurl='')

VIEW = dict(
    name='Memo1', left=25400, top=5292, width=52917, height=7938, gapl=529, gapt=265,
    flags=0x18000121,  # word wrap, hide zeros, merge repeated (bit 8), printable, print frame
    newflags=0x80000001,  # AutoAddBlank, hidden at a new column
    fill=0x00E0FFFF, align=2, restr=0x05,
    frames=[(1, 2, 0x000080, 529, 1), (1, 0, 0x000080, 529, 0), (1, 1, 0x008000, 265, 0), (0, 0, 0, 265, 0)],
    diag=3, visible=1, shadow=(1058, 0x808080, 1), objid=7, fmttext='N0.00',
    memo=['Total: [Sum]', '', '订单 [Orders."id"]'], shift='Memo2', stretch='', fmt=(1, 4, 2, ord(',')),
    events=[('OnBeforePrint', 'Memo1OnBeforePrint')], parentfont=0, brush=6, tag=42, tagtext='[Page]',
    url='#Top', flow='Memo9', style='Plain', cursor=-21, delims='<;>', taborder=3,
    click='ShowOrder', clickurl='')


def view(r, version, mode, v):
    r.u16(version, 'view record version')
    r.string(v['name'], 'name')
    for key in ('left', 'top', 'width', 'height'):
        r.i32(v[key], key + ' (thousandths of a mm)')
    r.i32(v['gapl'], 'gap left')
    r.i32(v['gapt'], 'gap top')
    r.u32(v['flags'], 'flags')
    if version > 8:
        r.u32(v['newflags'], 'new flags')
    r.i32(v['fill'], 'fill colour')
    r.u8(v['align'], 'band align')
    r.u8(v['restr'], 'restrictions as bits')
    for side, (visible, style, color, width, double) in zip(('left', 'top', 'right', 'bottom'), v['frames']):
        r.u8(visible, side + ' line visible')
        r.u8(style, side + ' line style')
        r.i32(color, side + ' line colour')
        r.i32(width, side + ' line width')
        if version >= 1:
            r.u8(double, side + ' line double')
    r.u16(v['diag'], 'diagonal lines')
    r.u8(v['visible'], 'visible')
    if version > 9:
        r.i32(v['shadow'][0], 'shadow width')
        r.i32(v['shadow'][1], 'shadow colour')
        r.u8(v['shadow'][2], 'shadow visible')
    if mode == 'designing':
        r.u16(v['objid'], 'object id')
        r.string(v['fmttext'], 'display format text')
        if version >= 11:
            r.memo(v['memo'], 'text')
        else:
            r.long_ansi(v['memo'], 'text')
        r.string(v['shift'], 'shift with')
        r.string(v['stretch'], 'stretch with')
        r.put(bytes(v['fmt'][:3]), 'display format kind, sub-format, decimals')
        if version >= 15:
            r.u16(v['fmt'][3], 'decimal character')
        else:
            r.u8(v['fmt'][3], 'decimal character (one byte before version 15)')
        if version > 1:
            r.u16(len(v['events']), 'event bindings')
            for event, procedure in v['events']:
                r.string(event, 'event')
                r.string(procedure, 'procedure')
        if version > 2:
            r.u8(v['parentfont'], 'parent font')
        if version > 4:
            r.u8(v['brush'], 'brush style')
            r.i32(v['tag'], 'tag')
            r.string(v['tagtext'], 'tag text')
            r.string(v['url'], 'url')
            r.string(v['flow'], 'flow to')
            r.string(v['style'], 'style')
        if version > 5:
            r.i32(v['cursor'], 'cursor')
            r.string(v['delims'], 'expression delimiters')
        if version > 8:
            r.i32(v['taborder'], 'tab order')
    else:
        if version >= 11:
            r.memo(v['memo'], 'output text')
        else:
            r.long_ansi(v['memo'], 'output text')
        if version > 4:
            r.u8(v['brush'], 'brush style')
        if version > 5:
            r.i32(v['cursor'], 'cursor')
            r.string(v['click'], 'OnPreviewClick procedure')
        if version > 6:
            r.string(v['url'], 'url')
        if version > 7:
            r.string(v['clickurl'], 'OnPreviewClickUrl procedure')
        if version > 11:
            r.put(bytes(v['fmt'][:3]), 'display format kind, sub-format, decimals')
            r.u16(v['fmt'][3], 'decimal character')


NEW_MEMO = dict(mergeheight=0, stylename='', lines=(-1, -1))

MEMO = dict(font=('宋体', -16, 2, 0x0000FF, 134), h=2, v=1, linespacing=4, charspacing=1, master='Memo3',
            rotation=1, scale=2, scalewidth=7, hcolor=0x00FF00, hcondition='[Qty] > 10',
            hfont=('Arial', -13, 1, 0xFF0000, 0), mergeheight=1, stylename='Heading', lines=(1, 4))


def memo(r, version, mode, m):
    r.u16(version, 'memo record version')
    r.font(m['font'], 'font')
    r.u8(m['h'], 'HAlign')
    r.u8(m['v'], 'VAlign')
    r.i32(m['linespacing'], 'line spacing')
    r.i32(m['charspacing'], 'character spacing')
    r.string(m['master'], 'master memo of repeated values')
    r.u8(m['rotation'], 'rotation')
    r.u8(m['scale'], 'scale font type')
    r.i32(m['scalewidth'], 'font scale width')
    if mode == 'designing':
        r.i32(m['hcolor'], 'highlight colour')
        r.string(m['hcondition'], 'highlight condition')
        r.font(m['hfont'], 'highlight font')
        if version > 2:
            r.u8(m['mergeheight'], 'merge stretched height')
        if version > 4:
            r.string(m['stylename'], 'style name')
    elif version == 0:
        r.i32(99, 'a number, skipped')
        r.i32(3, 'a count of numbers, skipped with them')
        for n in (1, 2, 3):
            r.i32(n, 'skipped')
    if version >= 2:
        r.i32(m['lines'][0], 'first display line')
        r.i32(m['lines'][1], 'last display line')


BAND_VIEW = dict(VIEW, name='MasterData1', flags=0x18000204, newflags=0, memo=[], shift='', events=[], align=0,
                 brush=0, tag=0, tagtext='', url='', flow='', style='', cursor=0, delims='[;]', taborder=-1)

BAND = dict(dataset='Orders', spare=('', 0), font=('Arial', -12, 0, 0, 1), linesperpage=30,
            newpage='[Line] > 20', master='Master1', rangebegin=0, rangeend=2, rangeendcount=12, gap=5292,
            columns=2, colwidth=52917, group='[Orders."city"]', offset=1058, child='Child1', flags1=0x0000081C,
            databand='Data1', outline='[Orders."id"]', drilldown='7')

NEW_BAND = dict(offset=0, child='', flags1=0, databand='', outline='', drilldown='')


def band(r, version, b):
    r.u16(version, 'band record version')
    r.string(b['dataset'], 'dataset name')
    r.string(b['spare'][0], 'spare text')
    r.u8(b['spare'][1], 'spare byte')
    r.font(b['font'], 'font')
    r.i32(b['linesperpage'], 'lines per page')
    r.string(b['newpage'], 'new page condition')
    r.string(b['master'], 'master band')
    r.u8(b['rangebegin'], 'range begin')
    r.u8(b['rangeend'], 'range end')
    r.i32(b['rangeendcount'], 'range end count')
    r.i32(b['gap'], 'column gap')
    r.i32(b['columns'], 'columns')
    r.i32(b['colwidth'], 'column width')
    r.string(b['group'], 'group condition')
    if version >= 1:
        r.i32(b['offset'], 'column offset')
    if version >= 2:
        r.string(b['child'], 'child band')
    if version >= 3:
        r.u32(b['flags1'], 'flags1')
        r.string(b['databand'], 'data band')
    if version >= 5:
        r.string(b['outline'], 'outline text')
    if version >= 6:
        r.string(b['drilldown'], 'drill-down tag')


def write(name, header, stored, rewritten=None):
    with open(name, 'w', encoding='utf-8') as f:
        for line in header.split('\n'):
            f.write('# ' + line + '\n')
        f.write(stored.text())
        if rewritten is not None:
            f.write('=\n')
            f.write(rewritten.text())


def build(*parts):
    r = Record()
    for part in parts:
        part(r)
    return r


def with_(base, **changes):
    d = copy.deepcopy(base)
    d.update(changes)
    return d


# Current records, which write back unchanged.
write('memo_v5_designing.hex', 'A memo of a template: view record 15 and memo record 5, designing.',
      build(lambda r: view(r, 15, 'designing', VIEW), lambda r: memo(r, 5, 'designing', MEMO)))

printed = with_(VIEW, memo=['Total: 12', '订单 7'], url='http://example.org/a', fmt=(1, 0, 2, ord('.')))
write('memo_v5_printing.hex', 'A memo of a prepared page: view record 15 and memo record 5, printing.',
      build(lambda r: view(r, 15, 'printing', printed), lambda r: memo(r, 5, 'printing', MEMO)))

write('band_v6_designing.hex', 'A master-data band of a template: view record 15 and band record 6, designing.',
      build(lambda r: view(r, 15, 'designing', BAND_VIEW), lambda r: band(r, 6, BAND)))

# The early forms.
old = with_(VIEW, flags=0x18000021, memo=['Old [A]', '旧'],
            frames=[(1, 7, 0x000080, 529, 0), (1, 2, 0x000080, 529, 0), (1, 1, 0x008000, 265, 0),
                    (0, 0, 0, 265, 0)])
old_rewritten = with_(old, **NEW_VIEW)
old_rewritten.update(flags=0x18010021,  # StretchedMax set after reading a record of version 3 or lower
                     frames=[(1, 0, 0x000080, 529, 1), (1, 2, 0x000080, 529, 0), (1, 1, 0x008000, 265, 0),
                             (0, 0, 0, 265, 0)])
write('memo_v0_designing.hex',
      'Early records: view record 0 (a frame style of 7 is a double solid line, 8-bit text, a\n'
      'one-byte decimal character, no event bindings) and memo record 1 (no display lines).',
      build(lambda r: view(r, 0, 'designing', old), lambda r: memo(r, 1, 'designing', MEMO)),
      build(lambda r: view(r, 15, 'designing', old_rewritten),
            lambda r: memo(r, 5, 'designing', with_(MEMO, **NEW_MEMO))))

old_printed = with_(printed, flags=0x18000021, memo=['Old 12'])
old_printed_rewritten = with_(old_printed, newflags=0x80000000, shadow=(1058, 0, 0), brush=0, cursor=0, click='',
                              url='', clickurl='', flags=0x18010021)
old_printed_rewritten['fmt'] = (0, 0, 2, ord('.'))
write('memo_v0_printing.hex',
      'Early prepared-page records: view record 3 (StretchedMax set after reading, 8-bit text)\n'
      'and memo record 0, which carries a number and a counted list of numbers, all skipped.',
      build(lambda r: view(r, 3, 'printing', old_printed), lambda r: memo(r, 0, 'printing', MEMO)),
      build(lambda r: view(r, 15, 'printing', old_printed_rewritten),
            lambda r: memo(r, 5, 'printing', with_(MEMO, lines=(-1, -1)))))

kept = with_(VIEW, flags=0x18000021)
kept_rewritten = with_(kept, **NEW_VIEW)
write('memo_v4_designing.hex', 'View record 4 keeps the StretchedMax bit as stored (here clear).',
      build(lambda r: view(r, 4, 'designing', kept), lambda r: memo(r, 5, 'designing', MEMO)),
      build(lambda r: view(r, 15, 'designing', with_(kept_rewritten, events=VIEW['events'], parentfont=0)),
            lambda r: memo(r, 5, 'designing', MEMO)))

band_v3 = with_(BAND_VIEW, name='Band1')
write('band_v3_masterdata.hex',
      'Band record 3 read as a master-data band: the group condition, which such bands used\n'
      'otherwise before record 4, is dropped.',
      build(lambda r: view(r, 15, 'designing', band_v3), lambda r: band(r, 3, BAND)),
      build(lambda r: view(r, 15, 'designing', band_v3),
            lambda r: band(r, 6, with_(BAND, group='', outline='', drilldown=''))))
write('band_v3_groupheader.hex', 'The same band record 3 read as a group header keeps its condition.',
      build(lambda r: view(r, 15, 'designing', band_v3), lambda r: band(r, 3, BAND)),
      build(lambda r: view(r, 15, 'designing', band_v3),
            lambda r: band(r, 6, with_(BAND, outline='', drilldown=''))))
write('band_v0.hex',
      'Band record 0: no column offset, child band, second flag word, data band, outline or tag;\n'
      'the spare text and byte of the record are not kept.',
      build(lambda r: view(r, 15, 'designing', band_v3), lambda r: band(r, 0, with_(BAND, spare=('x', 5)))),
      build(lambda r: view(r, 15, 'designing', band_v3),
            lambda r: band(r, 6, with_(BAND, group='', **NEW_BAND))))

# Enumeration bytes outside their types read as the types' defaults.
bad = with_(VIEW, align=9, brush=12, frames=[(1, 9, 0x000080, 529, 0)] + VIEW['frames'][1:])
bad_rewritten = with_(bad, align=0, brush=0, frames=[(1, 0, 0x000080, 529, 0)] + VIEW['frames'][1:])
write('memo_bad_enums.hex',
      'Out-of-range enumeration bytes: band align 9, a pen style 9, brush style 12, HAlign 7,\n'
      'VAlign 5, rotation 8 and scale font type 4; each reads as its default.',
      build(lambda r: view(r, 15, 'designing', bad), lambda r: memo(r, 5, 'designing', with_(
          MEMO, h=7, v=5, rotation=8, scale=4))),
      build(lambda r: view(r, 15, 'designing', bad_rewritten), lambda r: memo(r, 5, 'designing', with_(
          MEMO, h=0, v=0, rotation=0, scale=0))))

write('memo_later_versions.hex',
      'Records of later versions (view 20, memo 9) read as the current ones.',
      build(lambda r: view(r, 20, 'designing', VIEW), lambda r: memo(r, 9, 'designing', MEMO)),
      build(lambda r: view(r, 15, 'designing', VIEW), lambda r: memo(r, 5, 'designing', MEMO)))

bad_band = with_(BAND, rangebegin=7, rangeend=9)
write('band_bad_ranges.hex', 'Range bytes outside their types (7 and 9) read as the defaults 2 and 3.',
      build(lambda r: view(r, 15, 'designing', BAND_VIEW), lambda r: band(r, 6, bad_band)),
      build(lambda r: view(r, 15, 'designing', BAND_VIEW),
            lambda r: band(r, 6, with_(BAND, rangebegin=2, rangeend=3))))
