/*
 * Carries out the grid page editor's commands on cell formatting, row and column sizes, grid
 * structure, row bands, cell kinds and object dialogs. Toolbar controls arrive at Editor_DoClick,
 * which picks the change by the control's tag, while menu items and dialogs lead to the other
 * methods. The usual order is to check the state, ask the user, take an undo step, change the grid
 * or page, mark the report modified and refresh, and the step has to come before the change it is
 * to undo. The designer window's FBusy flag marks a change in progress, and the commands that test
 * it return at once. Band commands keep the page's row-to-band links, the band box and the row
 * names in agreement.
 */
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/designer/dialogs/band_dialogs.h"
#include "zivurozuzidev/designer/dialogs/expression_builder.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/script_editor.h"
#include "zivurozuzidev/gridreport/dialogs/cell_prop_form.h"
#include "zivurozuzidev/gridreport/dialogs/grid_value_forms.h"
#include "zivurozuzidev/gridreport/editor/grid_editor_parts.h"
#include "zivurozuzidev/gridreport/editor/grid_page_bars.h"
#include "zivurozuzidev/gridreport/editor/grid_page_editor.h"
#include "zivurozuzidev/gridreport/grid_control.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/pickers.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/controls/spin_controls.h"

#include <QDialog>
#include <QFontComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QMenu>

// The grid page editor's cell, size, structure and band commands.
namespace zivurozuzidev {

// Adds delta to the height of each selected row, or to the width of each selected column.
// Editor_DoClick passes 1 or -1, so lines of different sizes keep their differences: heights 20
// and 30 become 21 and 31.
void TRMGridReportPageEditor::ChangeSizes(bool rows, int delta)
{
    TRMDesignerForm& d = *FDesignerForm;
    if (d.FBusy || FGrid == nullptr)
        return;
    // The flag is set and cleared by hand here, so an early return added between the two places
    // would leave the editor ignoring later commands.
    d.FBusy = true;
    Editor_AddUndoAction(rmacChangeCellSize);
    const TRMGridRect sel = FGrid->Selection();
    if (rows) {
        for (int row = sel.Top; row <= sel.Bottom; ++row)
            FGrid->SetRowHeights(row, FGrid->RowHeights(row) + delta);
    } else {
        for (int col = sel.Left; col <= sel.Right; ++col)
            FGrid->SetColWidths(col, FGrid->ColWidths(col) + delta);
    }
    FGridControl->setFocus();
    d.SetModified(true);
    d.FBusy = false;
    RefreshAfterEdit();
}

// Opens the editor for the band of the current row. Master data and cross header bands get the
// band editor, group headers the group editor; for other kinds the method ends after showing the
// band in the inspector.
void TRMGridReportPageEditor::EditRowBand()
{
    if (FGrid == nullptr)
        return;
    TRMView* band = RowBand(FGrid->Row());
    if (band == nullptr)
        return;
    TRMDesignerForm& d = *FDesignerForm;
    d.InspSelectionChanged(band->Name());
    const bool dataSource = dynamic_cast<TRMBandMasterData*>(band) != nullptr ||
                            dynamic_cast<TRMBandCrossHeader*>(band) != nullptr;
    const bool group = dynamic_cast<TRMBandGroupHeader*>(band) != nullptr;
    if (!dataSource && !group)
        return;
    // The step count before the dialog is the mark for both outcomes below: a refusal takes the
    // new step off again, an OK trims the list to one step above this mark.
    const int steps = d.UndoBuffer.Length();
    Editor_AddUndoAction(rmacChangePage);
    bool accepted = false;
    if (dataSource) {
        TRMBandEditorForm form(&d);
        accepted = form.ShowEditor(band) == QDialog::Accepted;
    } else {
        TRMGroupEditorForm form(&d);
        form.ShowEditor(band);
        accepted = form.result() == QDialog::Accepted;
    }
    // The length is compared so that an older step is not taken off when no new one was added.
    if (!accepted && d.UndoBuffer.Length() > steps) {
        TRMUndoRec dropped = d.UndoBuffer.TakeLast();
        RMReleaseAction(dropped);
        return;
    }
    // The dialogs take a step of their own for what they write; the page
    // step taken first holds all of it, so one OK is one step.
    while (d.UndoBuffer.Length() > steps + 1) {
        // With 5 steps at the start, the page step makes 6 and a step of the dialog's own makes 7;
        // the loop takes steps off the end until 6 are left. Each one taken off is handed to
        // RMReleaseAction.
        TRMUndoRec extra = d.UndoBuffer.TakeLast();
        RMReleaseAction(extra);
    }
    d.SetModified(true);
    ShowRowBandNames();
}


namespace {

// The cells of a selection a command changes: every top-left cell, each
// range once.
template <class Visit>
void EachCell(TRMGridEx& grid, Visit visit)
{
    // The selection is read at the time of the call, so a command must not move it before calling
    // this.
    RMWalkSelection(grid, grid.Selection(), visit);
}

// Only turns frame lines on. A side passed as false keeps the state it had, which lets the outline
// and inner border commands be used one after the other on the same cells.
void SetFrames(TRMView& view, bool top, bool left, bool bottom, bool right)
{
    if (top)
        view.TopFrame()->SetVisible(true);
    if (left)
        view.LeftFrame()->SetVisible(true);
    if (bottom)
        view.BottomFrame()->SetVisible(true);
    if (right)
        view.RightFrame()->SetVisible(true);
}

// The four lines still belong to the view; the array is just for giving them a common width,
// colour or visibility in one loop.
std::array<TRMFrameLine*, 4> Frames(TRMView& view)
{
    return {view.LeftFrame(), view.TopFrame(), view.RightFrame(), view.BottomFrame()};
}

// The entries an object offers for its context menu; each runs as one step.
void AddOwnItems(const TRMPopupMenu& own, QMenu& menu, TRMDesignerForm& d)
{
    // The entries are copied into new actions, because the list is a local of ShowSelectionMenu
    // and is gone by the time the user picks something.
    for (const TRMMenuItem& entry : own) {
        if (entry.IsSeparator()) {
            menu.addSeparator();
            continue;
        }
        QAction* item = menu.addAction(entry.Caption);
        item->setCheckable(entry.CheckItem);
        item->setChecked(entry.Checked);
        item->setEnabled(entry.Enabled);
        // The handler is copied into the lambda for the same reason. With the menu as the
        // connection's context object, the connection ends when the menu is destroyed.
        if (entry.OnClick)
            QObject::connect(item, &QAction::triggered, &menu, [&d, run = entry.OnClick] {
                // BeforeChange and AfterChange have to enclose the entry's handler, so that what
                // it changes belongs to one step.
                d.BeforeChange();
                run();
                d.AfterChange();
            });
    }
}

// A sender that is no speed button, such as a combo box, counts as not pressed, so a tag that
// switches something on or off needs a speed button behind it.
bool IsDown(const platform::TComponent* sender)
{
    const auto* button = dynamic_cast<const TRMSpeedButton*>(sender);
    return button != nullptr && button->Down();
}

} // namespace

// This text is also a key: the band menus and the band box find a band again by taking its name
// back out with RMGridBandNameOfEntry, so the two functions must change together.
QString RMGridBandEntry(const TRMCustomBandView& band)
{
    return RMBandNames().value(int(band.BandType())) + QLatin1Char('(') + band.Name() + QLatin1Char(')');
}

// Text without an opening bracket or without a closing one at its end gives an empty name, as
// "[None]" does.
QString RMGridBandNameOfEntry(const QString& entry)
{
    const qsizetype open = entry.indexOf(u'(');
    if (open < 0 || !entry.endsWith(u')'))
        return QString();
    // The name runs from the first opening bracket to the final closing one. For "X(Band1)" the
    // bracket is at 1 and the size is 8, so 5 characters from position 2 give "Band1". A kind's
    // name must therefore hold no opening bracket, while a band's name may.
    return entry.mid(open + 1, entry.size() - open - 2);
}

// --- formatting by tag ------------------------------------------------------------------

void TRMGridReportPageEditor::Editor_DoClick(platform::TObject* sender)
{
    // Runs the formatting command named by the sender's tag on the cells of the selection. It goes
    // in three stages: read and check the value the control holds, change the cells as one step,
    // then refresh once FBusy is clear again.
    TRMDesignerForm& d = *FDesignerForm;
    auto* control = dynamic_cast<platform::TComponent*>(sender);
    if (d.FBusy || FGrid == nullptr || control == nullptr || !FBars)
        return;
    const int tag = control->Tag();
    // Tags 26 and 27 narrow and widen columns, 28 and 29 lower and raise rows, by 1 each.
    // ChangeSizes sets FBusy and takes the undo step itself, so this branch must leave before
    // either is done here.
    if (tag >= 26 && tag <= 29) {
        ChangeSizes(tag >= 28, tag == 27 || tag == 29 ? 1 : -1);
        return;
    }
    gridbars::TRMToolbarEdit& text = *FBars->ToolbarEdit;
    QString fontName;
    int fontSize = 0;
    double frameWidth = 0;
    // Values are read before anything changes, so a refused one changes
    // nothing and takes no step.
    if (tag == 7) {
        // An empty box gives no font name to apply, so the command ends before a step is taken.
        fontName = text.FcmbFont->currentText();
        if (fontName.isEmpty())
            return;
    } else if (tag == 8) {
        // Nothing chosen and nothing typed is not an error, so it ends quietly instead of reaching
        // the conversion and its message.
        if (text.FcmbFontSize->ItemIndex() < 0 && text.FcmbFontSize->Caption().trimmed().isEmpty())
            return;
        // Text that cannot be read as a size raises an exception; its message is shown and the
        // cells stay as they were.
        try {
            fontSize = RMFontSizeFromCombo(*text.FcmbFontSize);
        } catch (const platform::Exception& error) {
            platform::MessageBox(error.Message(), RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
            return;
        }
        // Zero means there is no size to apply. Positive and negative results both go on and are
        // told apart when the font is set.
        if (fontSize == 0)
            return;
    } else if (tag == 16) {
        // The test is written as a negated "at least 0" so that a NaN, which fails every
        // comparison, is refused as well. Both ends, 0 and 100, are accepted.
        if (!platform::TryStrToFloat(text.FCmbFrameWidth->Caption().trimmed(), frameWidth) || !(frameWidth >= 0) ||
            frameWidth > 100) {
            platform::MessageBox(QStringLiteral("边框宽度必须是 0 到 100 之间的数。"), RMLoadStr(47206),
                                 platform::MB_OK | platform::MB_ICONERROR);
            return;
        }
    }
    d.FBusy = true;
    {
        // The guard clears the flag even when a cell change throws. Its block ends before the
        // refresh below, which therefore runs with FBusy off.
        const platform::TScopeExit done([&] { d.FBusy = false; });
        // Taken once before the walk, so undoing brings back the whole selection and not a single
        // cell.
        Editor_AddUndoAction(rmacEdit);
        const TRMGridRect sel = FGrid->Selection();
        EachCell(*FGrid, [&](TRMCellInfo& cell) {
            TRMView* view = cell.View();
            if (view == nullptr)
                return;
            // Font name, size, bold, italic and underline (tags 7 to 11) take the memo's style
            // name away before the font is changed. Font colour, tag 17, leaves the style name in
            // place.
            auto* memo = dynamic_cast<TRMCustomMemoView*>(view);
            if (memo != nullptr && tag >= 7 && tag <= 11)
                memo->SetStyleName(QString());
            platform::TFont* font = cell.Font();
            // Sets or clears one style bit and leaves the others alone: with style 5 and bit 4, a
            // released button gives 1 and a pressed one keeps 5. The button's state decides, not
            // the cell's, so a mixed selection ends up uniform.
            const auto style = [&](quint8 bit) {
                font->SetStyle(IsDown(control) ? quint8(font->Style() | bit) : quint8(font->Style() & ~bit));
            };
            // These numbers are the tags given to the toolbar controls, so a number changed here
            // has to be changed on its control too.
            switch (tag) {
            case 1: view->TopFrame()->SetVisible(IsDown(control)); break;
            case 2: view->LeftFrame()->SetVisible(IsDown(control)); break;
            case 3: view->BottomFrame()->SetVisible(IsDown(control)); break;
            case 4: view->RightFrame()->SetVisible(IsDown(control)); break;
            case 5: cell.SetFillColor(text.FBtnBackColor->CurrentColor()); break;
            case 7:
                font->SetName(fontName);
                // The first character of the name picks the character set: below 0x80 it is 0,
                // otherwise the number comes from a resource string. If that string is no number,
                // toInt gives 0.
                font->SetCharset(fontName.isEmpty() || fontName.at(0).unicode() < 0x80 ? 0 : RMLoadStr(47337).toInt());
                break;
            case 8:
                // A negative value is passed on as a font height, a positive one as a point size,
                // and the sign is kept for SetHeight.
                if (fontSize < 0)
                    font->SetHeight(fontSize);
                else
                    font->SetSize(fontSize);
                break;
            case 9: style(platform::fsBold); break;
            case 10: style(platform::fsItalic); break;
            case 11: style(platform::fsUnderline); break;
            // The tag offset is the enum value: 12 gives 0 and 15 gives 3. The buttons' tags must
            // follow the order of TRMHAlign.
            case 12: case 13: case 14: case 15: cell.SetHAlign(TRMHAlign(tag - 12)); break;
            case 16:
                // The box holds screen pixels while the lines store thousandths of a millimetre,
                // so the width is converted before it is set on the four sides.
                for (TRMFrameLine* line : Frames(*view))
                    line->SetnmWidth(RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, frameWidth));
                break;
            case 17: font->SetColor(text.FBtnFontColor->CurrentColor()); break;
            case 19:
                for (TRMFrameLine* line : Frames(*view))
                    line->SetColor(text.FBtnFrameColor->CurrentColor());
                break;
            case 20:
            case 21:
                // Tag 20 shows the four lines and tag 21 hides them, whatever state each one had.
                for (TRMFrameLine* line : Frames(*view))
                    line->SetVisible(tag == 20);
                break;
            case 22:
                // Draws the outline of the selection: a cell gets a side only where it touches the
                // selection's edge. With rows 2 to 4 and columns 1 to 3 selected, the cell at row
                // 2, column 1 gets top and left, and the one at row 3, column 2 gets nothing. End
                // rows and columns are compared so that a merged cell is judged by its whole
                // range.
                SetFrames(*view, sel.Top == cell.StartRow(), sel.Left == cell.StartCol(), sel.Bottom == cell.EndRow(),
                          sel.Right == cell.EndCol());
                break;
            case 23:
                // The reverse of the case above: the sides that do not touch the selection's edge
                // are turned on. The corner cell at row 2, column 1 gets bottom and right, and a
                // selection of a single cell gets none.
                SetFrames(*view, sel.Top != cell.StartRow(), sel.Left != cell.StartCol(), sel.Bottom != cell.EndRow(),
                          sel.Right != cell.EndCol());
                break;
            // Tags 24 and 25 write through the same setter with different values, and releasing
            // either button writes 0.
            case 24: view->SetLeftRightFrame(IsDown(control) ? 4 : 0); break;
            case 25: view->SetLeftRightFrame(IsDown(control) ? 1 : 0); break;
            // As with the horizontal alignment, the offset is the enum value: 31 gives 0 and 33
            // gives 2, in the order of TRMVAlign.
            case 31: case 32: case 33: cell.SetVAlign(TRMVAlign(tag - 31)); break;
            default: break;
            }
        });
        // An alignment has no off state, so a click on a button that was already down must not
        // leave it raised. Pressing it again is done while FBusy is set, so a click raised by it
        // would return at the top.
        if (auto* button = dynamic_cast<TRMSpeedButton*>(control); button != nullptr && ((tag >= 12 && tag <= 15) || tag >= 31))
            button->SetDown(true);
    }
    FGridControl->setFocus();
    d.SetModified(true);
    RefreshAfterEdit();
}

// --- sizes --------------------------------------------------------------------------------

void TRMGridReportPageEditor::EvenSizes(bool rows, bool largest)
{
    // Gives the selected rows or columns one common size, taken from the largest or the smallest
    // of them. Heights 20, 35 and 28 all become 35 with largest set, and 20 without it.
    TRMDesignerForm& d = *FDesignerForm;
    if (d.FBusy || FGrid == nullptr)
        return;
    d.FBusy = true;
    {
        const platform::TScopeExit done([&] { d.FBusy = false; });
        Editor_AddUndoAction(rmacChangeCellSize);
        const TRMGridRect sel = FGrid->Selection();
        const int first = rows ? sel.Top : sel.Left;
        const int last = rows ? sel.Bottom : sel.Right;
        const auto size = [&](int i) { return rows ? FGrid->RowHeights(i) : FGrid->ColWidths(i); };
        // Starting from the first line's own size makes the search work for both directions
        // without a special start value.
        int m = size(first);
        for (int i = first; i <= last; ++i)
            m = largest ? std::max(m, size(i)) : std::min(m, size(i));
        for (int i = first; i <= last; ++i) {
            if (rows)
                FGrid->SetRowHeights(i, m);
            else
                FGrid->SetColWidths(i, m);
        }
        d.SetModified(true);
    }
    RefreshAfterEdit();
}

// Asks for an exact height or width and gives it to each selected row or column. The dialog may
// work in another unit, but the size is read and written in thousandths of a millimetre, so it
// does not pass through whole pixels.
void TRMGridReportPageEditor::EditLineSize(bool rows)
{
    if (FGrid == nullptr)
        return;
    TRMEditCellWidthForm form(FDesignerForm);
    const QString caption = RMGridText(rows ? 45695 : 45696, rows ? "行高" : "列宽");
    form.setWindowTitle(caption);
    form.Label2->setText(caption);
    form.btnCount->SetValueType(rmvtFloat);
    form.btnCount->SetMinValue(0);
    const TRMUnitType unit = RMGridEditorUnitType();
    form.SetUnitType(unit);
    // The size offered is that of the current row or column, which need not be the first one
    // selected.
    const qint32 mm = rows ? FGrid->mmRowHeights(FGrid->Row()) : FGrid->mmColWidths(FGrid->Col());
    form.btnCount->SetValue(RMConvertFromMMThousandths(mm, unit));
    form.UnitClicked();
    if (platform::Prompts().ExecDialog(form) != QDialog::Accepted)
        return;
    // The unit is remembered for the editor only after an OK; a cancelled dialog leaves the
    // earlier unit in force.
    RMSetGridEditorUnitType(form.UnitType());
    const qint32 value = form.mmValue();
    // Taken after the dialog has closed, so cancelling needs no step to be removed.
    Editor_AddUndoAction(rmacChangeCellSize);
    FDesignerForm->SetModified(true);
    const TRMGridRect sel = FGrid->Selection();
    for (int i = rows ? sel.Top : sel.Left; i <= (rows ? sel.Bottom : sel.Right); ++i) {
        if (rows)
            FGrid->SetmmRowHeights(i, value);
        else
            FGrid->SetmmColWidths(i, value);
    }
    RefreshAfterEdit();
}

// Gives the selected lines their average size. The division drops the remainder: 20, 25 and 31 add
// up to 76 and become 25 each, so the total may shrink by up to one unit less than the number of
// lines.
void TRMGridReportPageEditor::AverageSizes(bool rows)
{
    if (FGrid == nullptr)
        return;
    const TRMGridRect sel = FGrid->Selection();
    const int first = rows ? sel.Top : sel.Left;
    const int last = rows ? sel.Bottom : sel.Right;
    const int n = last - first + 1;
    // A single line is its own average, so nothing is changed and no step is taken.
    if (n < 2)
        return;
    // The sum is complete before the first size is written, since writing earlier would feed
    // changed sizes into the average. It is 64-bit so that many tall lines cannot overflow it.
    qint64 sum = 0;
    for (int i = first; i <= last; ++i)
        sum += rows ? FGrid->RowHeights(i) : FGrid->ColWidths(i);
    Editor_AddUndoAction(rmacChangeCellSize);
    for (int i = first; i <= last; ++i) {
        if (rows)
            FGrid->SetRowHeights(i, int(sum / n));
        else
            FGrid->SetColWidths(i, int(sum / n));
    }
    FDesignerForm->SetModified(true);
    RefreshAfterEdit();
}

// Shows the present row and column counts and lets the dialog apply the new ones to the grid. The
// step is taken between the OK and ApplyTo, the only point where the user has agreed and the grid
// is still unchanged.
void TRMGridReportPageEditor::EditTableSize()
{
    if (FGrid == nullptr)
        return;
    TRMGetGridColumnsForm form(FDesignerForm);
    form.RowCountButton->SetAsInteger(FGrid->RowCount());
    form.ColCountButton->SetAsInteger(FGrid->ColCount());
    if (platform::Prompts().ExecDialog(form) != QDialog::Accepted)
        return;
    Editor_AddUndoAction(rmacChangeGrid);
    FDesignerForm->SetModified(true);
    platform::Screen().SetCursor(platform::crHourGlass);
    // Puts the normal cursor back on leaving the method, also when ApplyTo throws.
    const platform::TScopeExit cursor([] { platform::Screen().SetCursor(platform::crDefault); });
    form.ApplyTo(*FGrid);
    ShowRowBandNames();
    RefreshAfterEdit();
}

// --- structure ------------------------------------------------------------------------------

void TRMGridReportPageEditor::InsertLines(bool rows, bool after)
{
    // Asks how many lines to insert, from 1 to 99, and puts them before or after the current row
    // or column. It borrows the size dialog, so the caption, value type and limits are set anew
    // for a count.
    if (FGrid == nullptr)
        return;
    TRMEditCellWidthForm form(FDesignerForm);
    const int captionId = rows ? (after ? 45859 : 45856) : (after ? 45858 : 45854);
    const char* caption = rows ? (after ? "在下方插入行" : "在上方插入行") : (after ? "在右边插入列" : "在左方插入列");
    form.setWindowTitle(RMGridText(captionId, caption));
    form.Label2->setText(rows ? RMGridText(45857, "输入要插入的行数") : RMGridText(45855, "输入列数"));
    form.btnCount->SetValueType(rmvtInteger);
    form.btnCount->SetMinValue(1);
    form.btnCount->SetMaxValue(99);
    form.btnCount->SetAsInteger(1);
    form.btnCount->move(120, form.btnCount->y());
    // A count has no unit of length, so the unit buttons are disabled.
    for (QRadioButton* unit : {form.RB6, form.RB7, form.RB8, form.RB9})
        unit->setEnabled(false);
    if (platform::Prompts().ExecDialog(form) != QDialog::Accepted)
        return;
    const int count = form.btnCount->AsInteger();
    const int last = rows ? FGrid->RowCount() - 1 : FGrid->ColCount() - 1;
    // The new size is worked out in 64 bits and checked before the step is taken, so a refusal
    // leaves the grid and the step list alone. Adding 5 rows to 40 rows of 10 columns gives 45
    // lines and 450 cells, each compared with its own limit.
    const qint64 lines = qint64(rows ? FGrid->RowCount() : FGrid->ColCount()) + count;
    const qint64 cells = lines * (rows ? FGrid->ColCount() : FGrid->RowCount());
    if (lines > platform::MaxGridLines || cells > platform::MaxGridCells) {
        platform::MessageBox(RMGridLimitText(), RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    Editor_AddUndoAction(rmacChangeGrid);
    FDesignerForm->SetModified(true);
    const int at = rows ? FGrid->Row() : FGrid->Col();
    // Behind the last line there is no line to insert in front of, so the grid is made longer by
    // raising its count.
    if (after && at == last) {
        if (rows)
            FGrid->SetRowCount(FGrid->RowCount() + count);
        else
            FGrid->SetColCount(FGrid->ColCount() + count);
    } else {
        // The grid stays in its load mode while the lines go in, and the guard ends that mode
        // before names are made and the view is refreshed.
        FGrid->SetInLoadSaveMode(true);
        const platform::TScopeExit loaded([this] { FGrid->SetInLoadSaveMode(false); });
        // Every line goes in at the same index and pushes the earlier ones on. Inserting 2 after
        // row 3 inserts twice at 4, and the old row 4 ends up as row 6.
        for (int i = 0; i < count; ++i) {
            if (rows)
                FGrid->InsertRow(after ? at + 1 : at, false);
            else
                FGrid->InsertColumn(after ? at + 1 : at, false);
        }
    }
    // Runs once after the last line is in, so that the views of the new cells get their names in a
    // single pass.
    FGrid->CreateViewsName();
    ShowRowBandNames();
    RefreshAfterEdit();
}

// Adds one row at the bottom or one column at the right without asking. The limits are the same as
// in InsertLines and are also checked before the step is taken.
void TRMGridReportPageEditor::AppendLine(bool rows)
{
    if (FGrid == nullptr)
        return;
    const qint64 lines = qint64(rows ? FGrid->RowCount() : FGrid->ColCount()) + 1;
    if (lines > platform::MaxGridLines || lines * (rows ? FGrid->ColCount() : FGrid->RowCount()) > platform::MaxGridCells) {
        platform::MessageBox(RMGridLimitText(), RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    Editor_AddUndoAction(rmacChangeGrid);
    FDesignerForm->SetModified(true);
    if (rows)
        FGrid->SetRowCount(FGrid->RowCount() + 1);
    else
        FGrid->SetColCount(FGrid->ColCount() + 1);
    FGrid->CreateViewsName();
    ShowRowBandNames();
    RefreshAfterEdit();
}

// Deletes the selected rows or columns as one step. The selection is copied first, because the
// deletions shift the grid beneath it.
void TRMGridReportPageEditor::DeleteLines(bool rows)
{
    TRMDesignerForm& d = *FDesignerForm;
    if (FGrid == nullptr || d.FBusy)
        return;
    const TRMGridRect sel = FGrid->Selection();
    d.FBusy = true;
    {
        const platform::TScopeExit done([&] { d.FBusy = false; });
        Editor_AddUndoAction(rmacChangeGrid);
        d.SetModified(true);
        // The designer's selection is dropped before the lines go, so that it does not refer to
        // objects of deleted cells.
        d.UnSelectAll();
        const int k = rows ? sel.Bottom - sel.Top : sel.Right - sel.Left;
        // The index stays at the first selected line, since each deletion moves the next line into
        // its place. For rows 2 to 4, k is 2 and row 2 is deleted three times; the flag is true on
        // the last call only.
        for (int i = 0; i <= k; ++i) {
            if (rows)
                FGrid->DeleteRow(sel.Top, i == k);
            else
                FGrid->DeleteColumn(sel.Left, i == k);
        }
        ShowRowBandNames();
    }
    // Called after the guard's block so that the click handling runs with FBusy off and selects
    // from the grid as it now is.
    GridClick();
}

// Drops the rows below and the columns to the right of the selection; what lies above and to its
// left stays. Indexes start at 0, so a selection ending at row 6 and column 4 leaves 7 rows and 5
// columns.
void TRMGridReportPageEditor::CutToSelection()
{
    if (FGrid == nullptr)
        return;
    const TRMGridRect sel = FGrid->Selection();
    Editor_AddUndoAction(rmacChangeGrid);
    FDesignerForm->SetModified(true);
    FDesignerForm->UnSelectAll();
    FGrid->SetRowCount(sel.Bottom + 1);
    FGrid->SetColCount(sel.Right + 1);
    ShowRowBandNames();
    RefreshAfterEdit();
}

// Joins the selected cells into one. The designer's selection is cleared beforehand and taken anew
// by GridClick, since the merge changes which cells there are to select.
void TRMGridReportPageEditor::MergeSelection()
{
    if (FGrid == nullptr)
        return;
    Editor_AddUndoAction(rmacChangeGrid);
    FDesignerForm->SetModified(true);
    FDesignerForm->UnSelectAll();
    FGrid->MergeSelection();
    GridClick();
}

// Breaks merged cells in the selection up again. CreateViewsName follows because the split leaves
// separate cells whose views need names, and it has to run before GridClick shows the new
// selection.
void TRMGridReportPageEditor::SplitSelection()
{
    if (FGrid == nullptr)
        return;
    const TRMGridRect sel = FGrid->Selection();
    Editor_AddUndoAction(rmacChangeGrid);
    FDesignerForm->SetModified(true);
    FGrid->SplitCell(sel.Left, sel.Top, sel.Right, sel.Bottom);
    FGrid->CreateViewsName();
    GridClick();
}

// Merges line by line instead of into one block. A selection of 3 rows by 4 columns becomes three
// cells 4 wide with rows set, or four cells 3 high without it.
void TRMGridReportPageEditor::MergeLines(bool rows)
{
    if (FGrid == nullptr)
        return;
    const TRMGridRect sel = FGrid->Selection();
    Editor_AddUndoAction(rmacChangeGrid);
    FDesignerForm->SetModified(true);
    FDesignerForm->UnSelectAll();
    if (rows) {
        for (int row = sel.Top; row <= sel.Bottom; ++row)
            FGrid->MergeCell(sel.Left, row, sel.Right, row);
    } else {
        for (int col = sel.Left; col <= sel.Right; ++col)
            FGrid->MergeCell(col, sel.Top, col, sel.Bottom);
    }
    GridClick();
}

// Inserts or deletes cells by shifting their neighbours, sideways or up and down. The grid may
// refuse with an exception, so the modified mark waits until the shift has gone through, while the
// undo step has to be taken before it.
void TRMGridReportPageEditor::ShiftCells(bool insert, bool horizontal)
{
    TRMDesignerForm& d = *FDesignerForm;
    if (FGrid == nullptr || d.FBusy)
        return;
    const TRMGridRect sel = FGrid->Selection();
    const int steps = d.UndoBuffer.Length();
    d.FBusy = true;
    const platform::TScopeExit done([&] { d.FBusy = false; });
    Editor_AddUndoAction(rmacChangeGrid);
    d.UnSelectAll();
    try {
        if (insert && horizontal)
            FGrid->InsertCellRight(sel);
        else if (insert)
            FGrid->InsertCellDown(sel);
        else if (horizontal)
            FGrid->DeleteCellRight(sel);
        else
            FGrid->DeleteCellDown(sel);
    } catch (const platform::Exception& error) {
        // Refused: the grid is as it was, so is the step list.
        if (d.UndoBuffer.Length() > steps) {
            // Only the step added above is taken off, which the length check makes sure of; it is
            // released because nothing else holds it any more.
            TRMUndoRec dropped = d.UndoBuffer.TakeLast();
            RMReleaseAction(dropped);
        }
        platform::MessageBox(error.Message(), RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    d.SetModified(true);
    FGrid->CreateViewsName();
    FGrid->InvalidateGrid();
}

// --- cell text, fields and expressions ---------------------------------------------------------

void TRMGridReportPageEditor::CellEditTyped()
{
    // Runs as the text in the cell toolbar's edit box changes and writes it to the current cell.
    if (FGrid == nullptr || !FBars)
        return;
    TRMCellInfo* cell = FGrid->GetCellInfo(FGrid->Col(), FGrid->Row());
    if (cell == nullptr || cell->View() == nullptr)
        return;
    const QString text = FBars->ToolbarCellEdit->FEdtMemo->Caption();
    // Equal text means there is nothing to store. This also ends the call when the box was merely
    // filled with the cell's own text, so moving between cells takes no step.
    if (text == cell->Text())
        return;
    TRMDesignerForm& d = *FDesignerForm;
    // One run of typing into one cell is one step: a step is taken for the
    // first change and kept while the run goes on.
    const bool sameRun = typingCell_ == cell && typingSteps_ == d.UndoBuffer.Length() && typingSteps_ > 0;
    // The run lasts while the cell and the step count are both unchanged. The first key with 4
    // steps takes the fifth and notes 5; the next key finds 5 and adds none. If another command
    // then makes it 6, typing starts a new step.
    if (!sameRun)
        AddCellUndo(cell->StartCol(), cell->StartRow());
    typingCell_ = cell;
    // The count is noted after the step was added; noted earlier, it would never match and each
    // key would take a step.
    typingSteps_ = d.UndoBuffer.Length();
    cell->SetText(text);
    d.SetModified(true);
    FGrid->InvalidateCell(cell->StartCol(), cell->StartRow());
}

// Asks for a database field and puts it where the user is working: into the script when the page
// tab is not shown and the script can be edited, otherwise into the current cell.
void TRMGridReportPageEditor::InsertFieldIntoCell()
{
    if (!OnPageTab()) {
        if (ScriptEditor() != nullptr && !ScriptEditor()->isReadOnly()) {
            // The chooser gives "[dataset."field"]"; the script reads it
            // through GetValue.
            const QString field = FDesignerForm->InsertDBField(nullptr);
            // A cancelled choice is too short to hold a field. The brackets at both ends are cut
            // off: [D."F"] has 7 characters, and 5 from position 1 give D."F".
            if (field.size() > 2)
                InsertIntoScript(RMScriptGetValue(field.mid(1, field.size() - 2)));
        }
        return;
    }
    PutIntoCurrentCell([this](TRMView* view) { return FDesignerForm->InsertDBField(view); }, true);
}

// The counterpart of InsertFieldIntoCell for expressions. In the script the expression goes in as
// it was built; in a cell the memo is marked as not being a plain field.
void TRMGridReportPageEditor::InsertExpressionIntoCell()
{
    if (!OnPageTab()) {
        QString expression;
        if (ScriptEditor() != nullptr && !ScriptEditor()->isReadOnly() &&
            RMGetExpression(QString(), expression, FDesignerForm, true))
            InsertIntoScript(expression);
        return;
    }
    PutIntoCurrentCell([this](TRMView* view) { return FDesignerForm->InsertExpression(view, QString()); }, false);
}

// Puts the text that ask returns into the current cell. The asking is passed in, so that fields
// and expressions share the checks, the undo step and the refresh.
void TRMGridReportPageEditor::PutIntoCurrentCell(const std::function<QString(TRMView*)>& ask, bool dataFieldOnly)
{
    if (!OnPageTab() || FGrid == nullptr)
        return;
    TRMCellInfo* cell = FGrid->GetCellInfo(FGrid->Col(), FGrid->Row());
    if (cell == nullptr || cell->View() == nullptr)
        return;
    // The question comes before the undo step, so an empty answer, as from a cancelled dialog,
    // leaves no trace.
    const QString text = ask(cell->View());
    if (text.isEmpty())
        return;
    AddCellUndo(cell->StartCol(), cell->StartRow());
    FDesignerForm->SetModified(true);
    cell->SetText(text);
    // Only memo views carry this mark. Fields set it and expressions clear it, so putting an
    // expression into a former field cell does not leave the old mark behind.
    if (auto* memo = dynamic_cast<TRMCustomMemoView*>(cell->View()))
        memo->SetDBFieldOnly(dataFieldOnly);
    FDesignerForm->AfterChange();
    FGrid->InvalidateCell(cell->StartCol(), cell->StartRow());
}

// --- row bands ------------------------------------------------------------------------------------

void TRMGridReportPageEditor::BandBoxChosen()
{
    // Assigns the band chosen in the band box to the selected rows. The flag fillingBandBox_ tells
    // a choice by the user from the box being filled or set by code, which must change no rows.
    TRMGridReportPage* page = GridPage();
    if (fillingBandBox_ || FGrid == nullptr || page == nullptr || !FBars)
        return;
    TRMDesignerForm& d = *FDesignerForm;
    platform::TComboBox& box = *FBars->ToolbarBorder->cmbBands;
    const int index = box.ItemIndex();
    if (index < 0)
        return;
    Editor_AddUndoAction(rmacChangeGrid);
    d.SetModified(true);
    const TRMGridRect sel = FGrid->Selection();
    TRMView* band = nullptr;
    // Entry 0 stands for no band and leaves the pointer null, which takes the band off the
    // selected rows. Other entries are looked up on the page by the name inside their text.
    if (index > 0) {
        const int at = page->IndexOf(RMGridBandNameOfEntry(box.Items()->Strings(index)));
        band = at >= 0 ? dynamic_cast<TRMView*>(page->Objects(at)) : nullptr;
    }
    // Row 0 and rows beyond the page's band list are passed over, so a selection may include them
    // without harm to the list.
    for (int row = sel.Top; row <= sel.Bottom; ++row)
        if (row > 0 && row < page->RowBandCount())
            page->SetRowBandView(row, band);
    // With a band chosen, the inspector shows that band; with none, the selection goes back to the
    // grid's cells.
    if (band != nullptr) {
        d.InspSelectionChanged(band->Name());
    } else {
        d.UnSelectAll();
        Editor_SelectionChanged(true);
    }
    ShowRowBandNames();
}

// Builds the submenu of bands afresh each time the context menu is shown, so bands added, renamed
// or deleted since then are right.
void TRMGridReportPageEditor::FillSelectBandMenu()
{
    QMenu* menu = FBars->itmSelectBand->SubMenu();
    for (QAction* action : menu->actions())
        delete action;
    const auto add = [&](const QString& caption, int tag) {
        auto* item = new menus::TRMMenuItem(menu);
        item->SetCaption(caption);
        item->SetTag(tag);
        // The click goes through the band box, so that box and rows agree. The caption is captured
        // by value, because the menu may be rebuilt before it is needed again.
        QObject::connect(item, &QAction::triggered, item, [this, caption, tag] {
            platform::TComboBox& box = *FBars->ToolbarBorder->cmbBands;
            FillBandBoxNow();
            // Setting the index must not start BandBoxChosen by itself, so the flag is raised
            // around it and the method is then called exactly once.
            fillingBandBox_ = true;
            box.SetItemIndex(tag == 0 ? 0 : box.Items()->IndexOf(caption));
            fillingBandBox_ = false;
            BandBoxChosen();
        });
        item->AddToMenu(menu);
    };
    add(QStringLiteral("[None]"), 0);
    if (TRMCustomPage* page = FDesignerForm->Page)
        for (int i = 0; i < page->Count(); ++i)
            if (const auto* band = dynamic_cast<const TRMCustomBandView*>(page->Objects(i)))
                add(RMGridBandEntry(*band), 1);
}

// Offers only the band kinds that can still be added. Kinds 4 to 7, 11 and 12 may occur repeatedly
// and stay enabled; another kind is disabled once the page has one. Without a page everything is
// enabled, since nothing counts as present.
void TRMGridReportPageEditor::EnableBandKinds()
{
    TRMCustomPage* page = FDesignerForm->Page;
    for (menus::TRMMenuItem* item : FBars->BandKindItems) {
        const int type = item->Tag();
        bool present = false;
        if (page != nullptr)
            for (int i = 0; i < page->Count(); ++i)
                if (const auto* band = dynamic_cast<const TRMCustomBandView*>(page->Objects(i)); band != nullptr && int(band->BandType()) == type)
                    present = true;
        item->setEnabled((type >= 4 && type <= 7) || type == 11 || type == 12 || !present);
    }
}

// Adds a band of the given kind to the page, links the selected rows to it and opens its editor.
void TRMGridReportPageEditor::InsertRowBand(int type)
{
    TRMGridReportPage* page = GridPage();
    if (FGrid == nullptr || page == nullptr)
        return;
    TRMDesignerForm& d = *FDesignerForm;
    Editor_AddUndoAction(rmacChangePage);
    d.UnSelectAll();
    std::unique_ptr<TRMView> made = RMCreateBand(TRMBandType(type));
    if (!made)
        return;
    // The page takes over ownership here; the raw pointer serves for the rest of the method.
    auto* band = static_cast<TRMView*>(page->AddObject(std::move(made)));
    // The name has to exist before the band box is filled, because the box's entries and the
    // lookup by name both depend on it.
    if (band->Name().isEmpty())
        band->CreateName(page->ParentReport());
    FillBandBoxNow();
    const TRMGridRect sel = FGrid->Selection();
    for (int row = sel.Top; row <= sel.Bottom; ++row)
        if (row > 0 && row < page->RowBandCount())
            page->SetRowBandView(row, band);
    ShowBandInBox(band);
    d.SetObjectID(band);
    d.InspSelectionChanged(band->Name());
    ShowRowBandNames();
    d.SetModified(true);
    // The editor takes its own step on top of the insertion, so cancelling it drops that step
    // alone and the new band stays on the page.
    EditRowBand();
}

// Lists the page's bands in the delete button's menu, built afresh on each call.
void TRMGridReportPageEditor::FillDeleteBandMenu()
{
    QMenu* menu = FBars->FPopupMenuDeleteBands;
    for (QAction* action : menu->actions())
        delete action;
    if (TRMCustomPage* page = FDesignerForm->Page)
        for (int i = 0; i < page->Count(); ++i)
            if (auto* band = dynamic_cast<TRMCustomBandView*>(page->Objects(i))) {
                auto* item = new menus::TRMMenuItem(menu);
                item->SetCaption(RMGridBandEntry(*band));
                item->SetTag(band->ObjectID);
                // The name is captured instead of the band's pointer, which could be stale by the
                // time of the click. DeleteBand looks the name up again and does nothing if it is
                // gone.
                const QString name = band->Name();
                QObject::connect(item, &QAction::triggered, item, [this, name] { DeleteBand(name); });
                item->AddToMenu(menu);
            }
}

// Deletes the band shown in the band box. Nothing chosen (-1) and the entry for no band (0) both
// end the call.
void TRMGridReportPageEditor::DeleteRowBand()
{
    if (!FBars || FGrid == nullptr)
        return;
    platform::TComboBox& box = *FBars->ToolbarBorder->cmbBands;
    if (box.ItemIndex() <= 0)
        return;
    DeleteBand(RMGridBandNameOfEntry(box.Items()->Strings(box.ItemIndex())));
}

// Removes a band from the page together with its links to rows. An empty or unknown name is
// refused before a step is taken.
void TRMGridReportPageEditor::DeleteBand(const QString& name)
{
    TRMGridReportPage* page = GridPage();
    if (page == nullptr || FGrid == nullptr || name.isEmpty() || page->IndexOf(name) < 0)
        return;
    TRMDesignerForm& d = *FDesignerForm;
    Editor_AddUndoAction(rmacChangePage);
    d.SetModified(true);
    // The rows must let go of the band before it is deleted, or they would keep a pointer to a
    // destroyed object. Here every row is checked, not just the selected ones, since a band can
    // cover several.
    for (int row = 0; row < page->RowBandCount(); ++row)
        if (const TRMView* band = page->GetRowBandView(row); band != nullptr && band->Name() == name)
            page->SetRowBandView(row, nullptr);
    // The selection is cleared before the deletion for the same reason: the deleted band may be
    // the selected object.
    d.UnSelectAll();
    d.FirstSelected = nullptr;
    page->Delete(page->IndexOf(name));
    FillBandBoxNow();
    // The box was refilled without the deleted band, so it is set again to the band of the current
    // row.
    ShowBandInBox(RowBand(FGrid->Row()));
    ShowRowBandNames();
    Editor_SelectionChanged(true);
}

// --- cell kinds ---------------------------------------------------------------------------------

void TRMGridReportPageEditor::ChangeCellKind(int tag, int position)
{
    // Turns the selected cells into another kind of view. The built-in kinds are known by tag; for
    // add-in kinds the position in the menu tells which class is meant.
    TRMDesignerForm& d = *FDesignerForm;
    TRMGridReportPage* page = GridPage();
    if (d.FBusy || FGrid == nullptr || page == nullptr)
        return;
    quint8 kind = 0;
    QString className;
    switch (tag) {
    case 0: kind = 0; break;
    case 1: kind = 1; break;
    case 2: kind = 2; break;
    case 4: kind = 4; break;
    default:
        kind = 100;
        // The four built-in kinds come first in the menu, so position 5 means the second add-in
        // class. A position outside the list gives an empty name and ends the call before anything
        // is changed.
        className = FBars->FAddinObjects.value(position - 4);
        if (className.isEmpty())
            return;
        break;
    }
    d.FBusy = true;
    {
        const platform::TScopeExit done([&] { d.FBusy = false; });
        Editor_AddUndoAction(rmacChangeGrid);
        d.UnSelectAll();
        bool pagesAdded = false;
        auto& report = static_cast<TRMGridReport&>(*page->ParentReport());
        EachCell(*FGrid, [&](TRMCellInfo& cell) {
            // A cell already showing a sub-report keeps its page.
            if (kind == 2 && dynamic_cast<TRMSubReportView*>(cell.View()) != nullptr)
                return;
            cell.ReCreateView(kind, className);
            // The view is read again after ReCreateView, because the earlier one may have been
            // replaced. Only sub-report views go on to get a page of their own.
            auto* sub = dynamic_cast<TRMSubReportView*>(cell.View());
            if (sub == nullptr)
                return;
            // The count before the page is added equals the new page's index: with 3 pages,
            // numbered 0 to 2, the sub-report points to 3. This line must therefore stay ahead of
            // AddGridReportPage.
            sub->SubPage = report.Pages().Count();
            TRMGridReportPage* made = report.AddGridReportPage();
            // The new page takes over paper and margins from the page that holds the cell, so both
            // print on the same format.
            made->ChangePaper(page->PageSize(), page->PageWidth(), page->PageHeight(), page->PageBin(),
                              page->PageOrientation());
            made->SetMargins(page->mmMarginLeft(), page->mmMarginTop(), page->mmMarginRight(), page->mmMarginBottom());
            made->CreateName();
            pagesAdded = true;
        });
        FGrid->CreateViewsName();
        d.SetModified(true);
        if (pagesAdded) {
            // Has to come after the undo step, as it marks the latest one as having made pages.
            // The tabs are then rebuilt and the current page is chosen again.
            NoteLastStepMadePages();
            d.SetPageTabs();
            d.SetCurPage(d.FCurPage);
        }
    }
    RefreshAfterEdit();
}

// --- the context menu ----------------------------------------------------------------------------

void TRMGridReportPageEditor::ShowSelectionMenu(const QPoint& globalPos)
{
    // Prepares the context menu for what was clicked and shows it. A right click on a row header
    // offers band commands, one on cells the cell commands; on a column header there is no menu.
    if (!FBars || FGrid == nullptr || FGridControl->RightClickColHeader())
        return;
    TRMGridEditorBars& b = *FBars;
    TRMDesignerForm& d = *FDesignerForm;
    QMenu& menu = *b.FSelectionMenu;
    EnableBandKinds();
    // What the last showing added goes.
    const QList<QAction*> actions = menu.actions();
    // The first kFixedMenuItems entries are the editor's own and are kept in FBars, so deleting
    // them would leave dangling pointers there. The loop runs over a copy of the list because each
    // deletion shortens the menu's own.
    for (qsizetype i = kFixedMenuItems; i < actions.size(); ++i)
        delete actions[i];
    QMenu& other = *b.padpopOtherProp->SubMenu();
    for (QAction* action : other.actions())
        delete action;
    FillSelectBandMenu();
    TRMPopupMenu own;
    if (FGridControl->RightClickRowHeader()) {
        TRMView* band = RowBand(FGrid->Row());
        if (band != nullptr) {
            ShowBandInBox(band);
            // The band becomes the one selected object, so that the commands offered for it act on
            // the band and not on cells selected before.
            d.UnSelectAll();
            d.SelNum = 1;
            band->Selected = true;
            Editor_ShowPosition();
        }
        // Visibility carries over from the last showing, so both branches set it for the fixed
        // items: here everything is hidden and three items are brought back.
        for (QAction* action : menu.actions())
            action->setVisible(false);
        for (QAction* action : {static_cast<QAction*>(b.itmGridMenuBandProp), static_cast<QAction*>(b.itmInsertBand),
                                static_cast<QAction*>(b.itmSelectBand)})
            action->setVisible(true);
        if (band != nullptr)
            band->DefinePopupMenu(own);
    } else {
        b.itmGridMenuBandProp->setVisible(false);
        for (QAction* action : menu.actions())
            if (action != b.itmGridMenuBandProp)
                action->setVisible(true);
        // The top-left cell of the selection decides which kind is ticked and whose own entries
        // are offered.
        const TRMGridRect sel = FGrid->Selection();
        TRMCellInfo* cell = FGrid->GetCellInfo(sel.Left, sel.Top);
        TRMView* view = cell != nullptr ? cell->View() : nullptr;
        if (view != nullptr) {
            menus::TRMMenuItem* checked = b.itmMemoView;
            // The cases follow the kinds that ChangeCellKind accepts, so a new built-in kind needs
            // an entry in both.
            switch (view->Typ) {
            case 0: checked = b.itmMemoView; break;
            case 4: checked = b.itmCalcMemoView; break;
            case 1: checked = b.itmPictureView; break;
            case 2: checked = b.itmSubReportView; break;
            default: {
                // The offset of 4 skips the built-in kinds, matching the subtraction in
                // ChangeCellKind: the add-in class at index 1 is item 5. An unknown class leaves
                // nothing ticked.
                const int at = b.FAddinObjects.indexOf(view->ClassName());
                checked = at >= 0 ? b.itmCellType->Items(at + 4) : nullptr;
                break;
            }
            }
            for (int i = 0; i < b.itmCellType->Count(); ++i)
                if (menus::TRMMenuItem* item = b.itmCellType->Items(i))
                    item->setChecked(item == checked);
            view->Selected = true;
            view->DefinePopupMenu(own);
        }
    }
    // A band's entries go straight into the menu, a cell's into the submenu for other properties.
    // Both places are cleared at the start of the next call.
    AddOwnItems(own, FGridControl->RightClickRowHeader() ? menu : other, d);
    menu.addSeparator();
    // Made new on each showing so that its tick tells whether the inspector is visible now. It
    // stands behind the fixed items and is deleted with the other added ones.
    auto* properties = new menus::TRMMenuItem(&menu);
    properties->SetCaption(RMGridText(45211, "属性..."));
    properties->setCheckable(true);
    properties->setChecked(d.InspectorShown());
    QObject::connect(properties, &QAction::triggered, properties, [this] { ToggleInspector(); });
    properties->AddToMenu(&menu);
    Editor_EnableControls();
    // A null point, which for QPoint means (0, 0), prepares the menu without showing it. Otherwise
    // popup returns at once, so nothing the items use may live on this method's stack.
    if (!globalPos.isNull())
        menu.popup(globalPos);
}

// --- object dialogs ------------------------------------------------------------------------------

void TRMGridReportPageEditor::EditCellProperties()
{
    // Opens the property dialog for the grid's cells and keeps its changes as one step.
    if (FGrid == nullptr)
        return;
    TRMCellPropForm form(FDesignerForm);
    form.ParentGrid = FGrid;
    // The step is taken before the dialog writes, and dropped when it writes
    // nothing.
    const int steps = FDesignerForm->UndoBuffer.Length();
    FDesignerForm->BeforeChange();
    if (platform::Prompts().ExecDialog(form) != QDialog::Accepted) {
        if (FDesignerForm->UndoBuffer.Length() > steps) {
            TRMUndoRec dropped = FDesignerForm->UndoBuffer.TakeLast();
            RMReleaseAction(dropped);
        }
        return;
    }
    FDesignerForm->AfterChange();
    RefreshAfterEdit();
}

// Gives the topmost selected object of the page, or null when nothing is selected or the index
// falls outside the list. The page keeps ownership, so callers must not hold the pointer across a
// deletion.
TRMView* TRMGridReportPageEditor::TopSelectedObject()
{
    const std::vector<TRMView*>& objects = FDesignerForm->PageObjects();
    if (FDesignerForm->SelNum == 0)
        return nullptr;
    const int top = FDesignerForm->TopSelected();
    return top >= 0 && top < int(objects.size()) ? objects[size_t(top)] : nullptr;
}

// Runs an object editor chosen by class name on the topmost selected object. It returns without
// effect when nothing is selected, no editor factory is installed or the factory does not know the
// class.
void TRMGridReportPageEditor::RunObjectDialog(const QString& editorClass)
{
    TRMView* view = TopSelectedObject();
    if (view == nullptr || !RMDesignerEntries().ObjectEditor)
        return;
    std::unique_ptr<TRMObjEditorForm> form = RMDesignerEntries().ObjectEditor(editorClass);
    if (!form)
        return;
    // As in EditCellProperties, the step is taken before the dialog can write and is dropped again
    // unless the dialog is accepted; AfterChange follows an OK only.
    const int steps = FDesignerForm->UndoBuffer.Length();
    FDesignerForm->BeforeChange();
    if (form->ShowEditor(view) != QDialog::Accepted) {
        if (FDesignerForm->UndoBuffer.Length() > steps) {
            TRMUndoRec dropped = FDesignerForm->UndoBuffer.TakeLast();
            RMReleaseAction(dropped);
        }
        return;
    }
    FDesignerForm->AfterChange();
    RefreshAfterEdit();
}

void TRMGridReportPageEditor::EditFrame()
{
    RunObjectDialog(QStringLiteral("TRMFormFrameProp"));
}

// The cast gives null both for other kinds of object and for an empty selection, so the dialog
// opens for memo views alone.
void TRMGridReportPageEditor::EditHighlight()
{
    if (dynamic_cast<TRMCustomMemoView*>(TopSelectedObject()) != nullptr)
        RunObjectDialog(QStringLiteral("TRMHilightForm"));
}

// Opens the object's own editor, unless the object forbids changes or the designer as a whole
// forbids editing objects. Both are checked before BeforeChange, so a refusal leaves no step.
void TRMGridReportPageEditor::EditTopSelected()
{
    TRMView* view = TopSelectedObject();
    if (view == nullptr || view->HasRestriction(rmrtDontModify) ||
        (FDesignerForm->DesignerRestrictions() & RMDesignerRestrictionBit(rmdrDontEditObj)))
        return;
    FDesignerForm->BeforeChange();
    view->ShowEditor();
    FDesignerForm->AfterChange();
    Editor_ShowPosition();
    Editor_ShowContent();
    if (FGrid != nullptr)
        FGrid->InvalidateGrid();
}

// Empties the text of the selected objects and leaves the views themselves in place. It goes by
// each object's Selected flag, not by the grid's selection, and passes over bands. The calls
// around the loop make it one step however many cells are cleared.
void TRMGridReportPageEditor::ClearContents()
{
    FDesignerForm->BeforeChange();
    for (TRMView* view : FDesignerForm->PageObjects())
        if (view->Selected && !view->IsBand())
            view->Memo()->Clear();
    FDesignerForm->AfterChange();
    if (FGrid != nullptr)
        FGrid->InvalidateGrid();
}

} // namespace zivurozuzidev
