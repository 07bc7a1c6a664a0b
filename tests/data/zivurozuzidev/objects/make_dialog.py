#!/usr/bin/env python3
"""Writes dialog.rls, a report that opens with a dialog page and prints what
was entered there.

The dialog page "DialogPage1" holds an edit, a combo box in the lookup style
(items "Beijing;010" and "Shanghai;021"), a check box, a date edit, a panel
with a radio button inside it, an OK button (modal result 1) and a Cancel
button (modal result 2). The report page's title band prints the edit's
text and the combo box's value through expressions, and the check box's
state through the script procedure bound to the third memo.

Dialog control records are written field by field: the dialog component
record (version 2, designing), the common control record (version 5), the
member version 0 and the member's own fields. Positions are screen pixels
turned into thousandths of a millimetre.
The control records also go as seeds into fuzz/corpus/zz_addin_records/,
behind the byte that picks their class in the palette registry.
Run from this folder: python3 make_dialog.py
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from make_report_files import File, report_file  # noqa: E402
from make_barcodes import band_record, font, nm, view_record  # noqa: E402
from make_small_objects import memo_record  # noqa: E402

CL_WINDOW, CL_BTNFACE = 0xFFFFFF, 0xF0F0F0


def dialog_page(name, caption, bounds):
    f = File()
    f.u16(1)
    f.string(name)
    f.boolean(True)  # visible
    f.string(caption)
    for v in bounds:
        f.i32(v)
    f.i32(CL_BTNFACE)
    f.i32(3)  # dialog border
    f.i32(4)  # screen centre
    f.u16(0)  # no event bindings
    return bytes(f.data)


def control(name, box, colour=CL_WINDOW, tab_order=-1, parent='', hint=''):
    """The component and common records; the caller adds the member's."""
    f = File()
    f.u16(2)
    f.u16(0)  # object id
    for v in box:
        f.i32(nm(v))
    f.i32(0)  # flags
    f.u8(0)  # restrictions
    f.string(name)
    f.boolean(True)  # visible
    f.u16(0)  # no event bindings
    f.boolean(False)  # parent font
    f.string(parent)
    f.u16(5)
    f.i32(colour)
    f.boolean(True)  # enabled
    font(f, '宋体', -12)
    f.i32(tab_order)
    f.boolean(bool(hint))
    f.string(hint)
    f.u16(0)  # member version
    return f


def long_list(f, lines):
    text = ''.join(line + '\r\n' for line in lines)
    if not text:
        f.i32(0)
    else:
        f.i32(len(text) + 2)
        f.data += b'\xff\xff' + text.encode('utf-16-le')


def edit(name, box, text, tab_order):
    f = control(name, box, tab_order=tab_order, hint='姓名')
    f.string(text)
    f.boolean(False)  # read-only
    return bytes(f.data)


def combo(name, box, items, style, tab_order):
    f = control(name, box, tab_order=tab_order)
    long_list(f, items)
    f.u8(style)
    f.i32(-1)  # no item chosen
    return bytes(f.data)


def check_box(name, box, caption, tab_order):
    f = control(name, box, CL_BTNFACE, tab_order)
    f.u8(1)  # text on the right
    f.boolean(False)
    f.string(caption)
    return bytes(f.data)


def radio_button(name, box, caption, parent):
    f = control(name, box, CL_BTNFACE, parent=parent)
    f.u8(1)
    f.boolean(True)
    f.string(caption)
    return bytes(f.data)


def date_edit(name, box, date):
    f = control(name, box)
    f.data += struct.pack('<ff', date, 0.0)
    f.u8(0)  # short format
    f.u8(0)  # date
    return bytes(f.data)


def panel(name, box, caption):
    f = control(name, box, CL_BTNFACE)
    f.u8(0)  # inner bevel: none
    f.u8(1)  # outer bevel: lowered
    f.i32(1)
    f.u8(0)  # no border
    f.i32(0)
    f.string(caption)
    return bytes(f.data)


def button(name, box, caption, modal_result, cancel, default, tab_order):
    f = control(name, box, CL_BTNFACE, tab_order)
    f.string(caption)
    f.u16(modal_result)
    f.boolean(cancel)
    f.boolean(default)
    return bytes(f.data)


def memo(name, box, text, events=()):
    f = view_record(name, box, text, events=events)
    memo_record(f)
    return bytes(f.data)


DIALOG = [
    (100, 'TRMEditControl', edit('Edit1', (90, 16, 160, 21), '', 0), 0),
    (100, 'TRMComboBoxControl', combo('ComboBox1', (90, 46, 160, 21), ['Beijing;010', 'Shanghai;021'], 2, 1), 0),
    (100, 'TRMCheckBoxControl', check_box('CheckBox1', (90, 76, 97, 17), '已付', 2), 0),
    (100, 'TRMDateEditControl', date_edit('DateEdit1', (90, 100, 160, 21), 45000.0), 0),
    (100, 'TRMPanelControl', panel('Panel1', (16, 130, 240, 50), ''), 0),
    (100, 'TRMRadioButtonControl', radio_button('RadioButton1', (40, 146, 113, 17), '加急', 'Panel1'), 0),
    (100, 'TRMButtonControl', button('OkButton', (60, 200, 75, 25), '确定', 1, False, True, 3), 0),
    (100, 'TRMButtonControl', button('CancelButton', (150, 200, 75, 25), '取消', 2, True, False, 4), 0),
]

REPORT = [
    (50, 'TRMBandReportTitle', band_record('ReportTitle1', (0, 20, 700, 100), ''), 1),
    (0, 'TRMMemoView', memo('Memo1', (10, 30, 300, 20), '[Edit1.Text]'), 1),
    (0, 'TRMMemoView', memo('Memo2', (10, 55, 300, 20), '[ComboBox1.Text]'), 1),
    (0, 'TRMMemoView', memo('Memo3', (10, 80, 300, 20), '', [('OnBeforePrint', 'Memo3BeforePrint')]), 1),
]

SCRIPT = [
    'unit Report;',
    'procedure Memo3BeforePrint(Sender: TObject);',
    'begin',
    "  if CheckBox1.Checked then Memo3.Memo.Text := '已付' else Memo3.Memo.Text := '未付';",
    'end;',
    'procedure Main;',
    'begin',
    'end;',
    'end.',
]

if __name__ == '__main__':
    data = report_file(70, DIALOG + REPORT, dialogs=[dialog_page('DialogPage1', '查询条件', (220, 180, 300, 280))],
                       script=SCRIPT)
    with open(os.path.join(HERE, 'dialog.rls'), 'wb') as handle:
        handle.write(data)
    # The classes' places in the palette registry as the objects' start-up
    # fills it (category headings left out).
    places = {'TRMButtonControl': 16, 'TRMCheckBoxControl': 17, 'TRMRadioButtonControl': 18,
              'TRMComboBoxControl': 20, 'TRMPanelControl': 21, 'TRMDateEditControl': 25, 'TRMEditControl': 14}
    corpus = os.path.join(HERE, '..', '..', '..', '..', 'fuzz', 'corpus', 'zz_addin_records')
    for _, class_name, record, _ in DIALOG:
        with open(os.path.join(corpus, 'dialog-' + class_name[3:].lower()), 'wb') as handle:
            handle.write(bytes([places[class_name]]) + record)
