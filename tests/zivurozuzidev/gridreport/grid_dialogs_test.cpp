/*
 * Opens the grid editor's dialogs on a GridReport and works them with clicks and typed keys, then
 * compares the grid or the dialog's controls with expected values. The CellDialog fixture selects
 * cells, opens the property form on them and lets each test press OK or Cancel; refusals are
 * recognised by the messages that RecordedBoxes collects and by the form staying open. The
 * remaining tests build their forms directly and play the caller: they load values, press OK and
 * then ask the form to write back. Two drawing tests compare pictures, and the last ones walk
 * through the forms' child widgets to check captions and shortcut keys.
 */
#include "grid_fixture.h"

#include "golden_image.h"

#include "zivurozuzidev/core/model/caption_messages.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/gridreport/dialogs/cell_prop_form.h"
#include "zivurozuzidev/gridreport/dialogs/grid_value_forms.h"
#include "zivurozuzidev/gridreport/dialogs/header_footer_form.h"
#include "zivurozuzidev/gridreport/dialogs/report_master_form.h"
#include "zivurozuzidev/preview/controls/spin_controls.h"
#include "zz_null_designer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// The grid page editor's dialogs driven through their controls offscreen:
// what they read from the selected cells, what OK writes and what a refused
// value or Cancel leaves alone.
namespace {

using namespace gridtest;

// Scrolls first, because the click goes to a point in the viewport and an item further down has no
// visible place there. A failed ASSERT leaves this helper only; the calling test goes on.
void Pick(QListWidget* list, int row)
{
    ASSERT_NE(list->item(row), nullptr) << row;
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// The match is on the full text and the first hit is taken; the click itself is left to the
// overload by row.
void Pick(QListWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    Pick(list, list->row(found.first()));
}

// Typing through key events makes the edit react as it does to a user, which setText would not do
// in full. An empty text sends no keys, so the edit is left cleared.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The combo box must be editable, since the text goes into its line edit. Widths that are not in
// the list can be entered this way.
void RetypeWidth(QComboBox* combo, const QString& text)
{
    combo->lineEdit()->selectAll();
    QTest::keyClick(combo->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(combo->lineEdit(), text);
}

// Check and radio boxes take clicks on their mark.
void Click(QAbstractButton* button)
{
    // A click without a position goes to the widget's centre, which on a wide box with a short
    // caption lies beyond the part that reacts. Six pixels from the left edge hits the mark.
    if (qobject_cast<QCheckBox*>(button) != nullptr || qobject_cast<QRadioButton*>(button) != nullptr)
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    else
        QTest::mouseClick(button, Qt::LeftButton);
}

// A hidden line is "-" whatever width and style it still holds, so the tests compare those only
// where a line shows.
QString FrameText(const TRMFrameLine& line)
{
    if (!line.Visible())
        return QStringLiteral("-");
    return QStringLiteral("%1/%2").arg(line.nmWidth()).arg(int(line.Style()));
}

// A cell's four lines: top, bottom, left, right.
QString Frames(const TRMCellInfo& cell)
{
    const TRMView& v = *cell.View();
    return QStringList{FrameText(*v.TopFrame()), FrameText(*v.BottomFrame()), FrameText(*v.LeftFrame()),
                       FrameText(*v.RightFrame())}
        .join(QLatin1Char(' '));
}

// Expected widths go through the same conversion as the stored ones, so rounding to whole
// thousandths of a millimetre cannot make them differ. 24 pixels are 6350.
qint32 Px(double pixels)
{
    return RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, pixels);
}

// Members are destroyed in reverse order, so the form goes first, while the grid that its
// ParentGrid points to still exists.
class CellDialog : public ::testing::Test {
protected:
    void Open(const TRMGridRect& selection)
    {
        // The selection and ParentGrid have to be in place before show, as the tests expect an
        // opened form to hold the values of the selected cells. Opening again replaces the form of
        // an earlier round.
        grid().SetSelection(selection);
        form = std::make_unique<TRMCellPropForm>();
        form->ParentGrid = &grid();
        form->show();
    }
    TRMGridEx& grid() { return report.Grid(); }
    TRMCustomMemoView* Memo(int col, int row)
    {
        // Gives null for a cell whose object is not a memo, so it is meant for cells known to hold
        // one.
        return dynamic_cast<TRMCustomMemoView*>(grid().Cells(col, row)->View());
    }

    GridReport report;
    RecordedBoxes boxes;
    std::unique_ptr<TRMCellPropForm> form;
};

// A line counts as outer when the cell, taken with its whole merged range, touches that edge of
// the selection, and as inner otherwise. In the 2x2 case cell (2, 2) has its top and left outside
// and its bottom and right inside, so the second preset changes just the last two to width 3.
TEST_F(CellDialog, BordersGoToEachTopLeftCellByItsPlaceInTheSelection)
{
    struct Case {
        const char* name;
        TRMGridRect selection;
        // Merged before the dialog opens (empty: none).
        TRMGridRect merged;
        // Presses: the preset, then optionally the inner preset at width 3.
        QToolButton* TRMCellPropForm::*preset;
        // When set, the width is changed to 3 after the first preset and the inner preset is
        // pressed on top of it. Outer lines must then keep the width they got before.
        bool innerAtThree;
        // Cells checked and their lines (top bottom left right).
        std::vector<std::pair<platform::TPoint, QString>> expected;
    };
    // One pixel is what the presets give while the width box is untouched; the "/0" added below is
    // the style part, the first entry of the style list.
    const QString one = QString::number(Px(1));
    const QString three = QString::number(Px(3));
    auto l = [](const QString& t, const QString& b, const QString& le, const QString& r) {
        return QStringList{t, b, le, r}.join(QLatin1Char(' '));
    };
    const QString o = one + QStringLiteral("/0");
    const QString i3 = three + QStringLiteral("/0");
    const QString none = QStringLiteral("-");
    const Case cases[] = {
        {"1x1 outer", {2, 2, 2, 2}, {}, &TRMCellPropForm::btnBorderFrame, false, {{{2, 2}, l(o, o, o, o)}}},
        {"merged 2x2 outer",
         {2, 2, 3, 3},
         {2, 2, 3, 3},
         &TRMCellPropForm::btnBorderFrame,
         false,
         {{{2, 2}, l(o, o, o, o)}}},
        {"2x2 all then inner at 3",
         {2, 2, 3, 3},
         {},
         &TRMCellPropForm::btnBorderAll,
         true,
         {{{2, 2}, l(o, i3, o, i3)}, {{3, 2}, l(o, i3, i3, o)}, {{2, 3}, l(i3, o, o, i3)}, {{3, 3}, l(i3, o, i3, o)}}},
        {"3x3 all",
         {1, 1, 3, 3},
         {},
         &TRMCellPropForm::btnBorderAll,
         false,
         {{{2, 2}, l(o, o, o, o)}, {{1, 1}, l(o, o, o, o)}}},
        {"3x3 inner only",
         {1, 1, 3, 3},
         {},
         &TRMCellPropForm::btnBorderInside,
         false,
         {{{2, 2}, l(o, o, o, o)}, {{1, 1}, l(none, o, none, o)}, {{3, 3}, l(o, none, o, none)}}},
        {"3x3 holding a 2x2 range, all then inner at 3",
         {1, 1, 3, 3},
         {2, 2, 3, 3},
         &TRMCellPropForm::btnBorderAll,
         true,
         {{{2, 2}, l(i3, o, i3, o)}, {{1, 1}, l(o, i3, o, i3)}, {{1, 3}, l(i3, o, o, i3)}}},
        {"none",
         {1, 1, 2, 2},
         {},
         &TRMCellPropForm::btnBorderNoFrame,
         false,
         {{{1, 1}, l(none, none, none, none)}, {{2, 2}, l(none, none, none, none)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridReport fresh;
        // Each case starts on an untouched report. The previous one now sits in fresh and dies at
        // the end of this round, which is harmless because its form was already reset at the end
        // of the round before.
        std::swap(report, fresh);
        // An empty rectangle is all zeros and fails this test, so nothing is merged. A range one
        // column wide would fail it too; a new case of that shape needs a different condition.
        if (c.merged.Right > c.merged.Left)
            grid().MergeCell(c.merged.Left, c.merged.Top, c.merged.Right, c.merged.Bottom);
        Open(c.selection);
        // The border controls are on the fourth tab, index 3.
        form->PageControl1->setCurrentIndex(3);
        Click(form.get()->*c.preset);
        if (c.innerAtThree) {
            RetypeWidth(form->FCmbFrameWidth, QStringLiteral("3"));
            Click(form->btnBorderInside);
        }
        Click(form->btnOK);
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(boxes.Shown().isEmpty()) << boxes.Shown().join(QLatin1Char('\n')).toStdString();
        // Covers chosen cells, not the whole selection. In the case with a merged range, (2, 2)
        // stands for the range up to (3, 3): its top and left are inner lines and its bottom and
        // right lie on the selection's edge.
        for (const auto& [cell, lines] : c.expected)
            EXPECT_EQ(Frames(*grid().Cells(cell.X, cell.Y)), lines) << cell.X << "," << cell.Y;
        form.reset();
    }
}

TEST_F(CellDialog, ASingleLineButtonRecordsStyleWidthColourAndDouble)
{
    Open({2, 2, 2, 2});
    // Style, width and the double mark are set before the line button is pressed, because the
    // button records the settings in force at that moment. Index 4 is the left line.
    form->EDLeftStyle->setCurrentIndex(2);
    RetypeWidth(form->FCmbFrameWidth, QStringLiteral("0.5"));
    Click(form->chkDouble);
    Click(form->FFrameButtons[4]);
    EXPECT_TRUE(form->FrameChanged());
    const TRMFrameMsg left = form->FrameMsgs()[4];
    // The fields are visible, style, width in pixels, colour and double. The width stays in pixels
    // here and becomes thousandths of a millimetre in the cell's line, as the check after OK
    // shows.
    EXPECT_EQ(left, (TRMFrameMsg{true, 2, 0.5, platform::clBlack, true}));
    Click(form->btnOK);
    const TRMFrameLine& line = *grid().Cells(2, 2)->View()->LeftFrame();
    EXPECT_TRUE(line.Visible());
    EXPECT_EQ(line.Style(), platform::TPenStyle::psDot);
    EXPECT_EQ(line.nmWidth(), Px(0.5));
    EXPECT_TRUE(line.DoubleFrame());
    // A line whose button was not pressed stays as it was, here hidden.
    EXPECT_FALSE(grid().Cells(2, 2)->View()->TopFrame()->Visible());
}

// The style and width boxes are just settings for the next button press. With no line or preset
// button pressed, FrameChanged stays false and OK leaves the cell's frames alone.
TEST_F(CellDialog, ChangingTheStyleAloneChangesNoFrame)
{
    const QString before = Frames(*grid().Cells(2, 2));
    Open({2, 2, 2, 2});
    EXPECT_FALSE(form->FFrameButtons[1]->isChecked()) << "line buttons start up";
    form->EDLeftStyle->setCurrentIndex(3);
    RetypeWidth(form->FCmbFrameWidth, QStringLiteral("5"));
    Click(form->btnOK);
    EXPECT_FALSE(form->FrameChanged());
    EXPECT_EQ(Frames(*grid().Cells(2, 2)), before);
}

// An emptied digits box is stored as 0 and an emptied separator as a comma. 255 is the largest
// number of digits that the one-byte field can hold.
TEST_F(CellDialog, TheNumberFolderStoresTypeDigitsAndSeparator)
{
    struct Case {
        const char* digits;
        const char* separator;
        quint8 percent;
        QChar stored;
    } cases[] = {{"2", ".", 2, u'.'}, {"", "", 0, u','}, {"255", ";", 255, u';'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        // The report is shared by the three cases, so later forms open on what the earlier case
        // stored. Picking the type and retyping both boxes makes the outcome independent of that.
        Open({1, 1, 2, 1});
        Pick(form->lstCategory, 1);
        Pick(form->lstType, QStringLiteral("1,234.50"));
        EXPECT_TRUE(form->edtDecimals->isEnabled());
        EXPECT_FALSE(form->edtFormat->isEnabled());
        Retype(form->edtDecimals, QString::fromLatin1(c.digits));
        Retype(form->edtSeparator, QString::fromLatin1(c.separator));
        Click(form->btnOK);
        ASSERT_FALSE(form->isVisible());
        for (int col : {1, 2}) {
            const TRMFormat flag = Memo(col, 1)->FormatFlag();
            // The first two numbers are the picked folder and the row of the picked type in it.
            // The loop checks that both selected cells received the format.
            EXPECT_EQ(flag, (TRMFormat{1, 3, c.percent, c.stored})) << col;
        }
    }
}

TEST_F(CellDialog, ReadsTheFirstMemoCellOfTheSelection)
{
    // The walk starts at the selection's first row; (1,1) is no memo, so
    // (2,1) is the sample.
    grid().Cells(1, 1)->ReCreateView(1, QString());
    TRMCustomMemoView* sample = Memo(2, 1);
    sample->SetDisplayFormat(QStringLiteral("yyyy"));
    sample->SetFormatFlag(TRMFormat{2, 5, 0, u'.'});
    sample->SetHAlign(TRMHAlign::rmhRight);
    sample->SetVAlign(TRMVAlign::rmvBottom);
    sample->SetWordWrap(true);
    sample->Font()->SetStyle(platform::fsBold);
    sample->Font()->SetSize(10);
    // A differing later memo in the selection: had the form read the last memo instead of the
    // first, the alignment box would show the centre entry.
    Memo(3, 1)->SetHAlign(TRMHAlign::rmhCenter);
    Open({1, 1, 3, 2});
    EXPECT_EQ(form->lstCategory->currentRow(), 2);
    EXPECT_EQ(form->lstType->currentRow(), 5);
    EXPECT_EQ(form->lstType->count(), 8);
    EXPECT_EQ(form->cmbHAlign->currentIndex(), 2);
    EXPECT_EQ(form->cmbVAlign->currentIndex(), 2);
    EXPECT_TRUE(form->chkWordWrap->isChecked());
    EXPECT_EQ(form->lstFontStyle->currentItem()->text(), QStringLiteral("加粗"));
    EXPECT_EQ(form->lstFontSize->currentRow(), -1) << "10 points is no named size";
    EXPECT_EQ(form->PreviewFont().Size(), 10);
    // The format box is open for typing only on a folder's last type. Row 5 of 8 is not the last,
    // so it is disabled although the memo has a format text.
    EXPECT_FALSE(form->edtFormat->isEnabled());
}

// The last type of a folder is the custom one: 4 of 5 in folder 1, 7 of 8 in folder 2, and the
// single type of folder 0. An unknown folder such as 9 falls back to folder 0, and an unknown type
// to type 0 within its folder, so {1, 9} opens as 1/0.
TEST_F(CellDialog, FoldersListTheirTypesAndOutOfRangeIndexesFallBack)
{
    struct Case {
        TRMFormat flag;
        int folder, type, types;
        bool custom;
    } cases[] = {
        {{0, 0, 0, u'.'}, 0, 0, 1, true}, {{1, 0, 2, u'.'}, 1, 0, 5, false}, {{1, 4, 2, u'.'}, 1, 4, 5, true},
        {{2, 7, 0, u'.'}, 2, 7, 8, true}, {{3, 1, 0, u'.'}, 3, 1, 5, false}, {{4, 4, 0, u'.'}, 4, 4, 5, true},
        {{9, 0, 0, u'.'}, 0, 0, 1, true}, {{1, 9, 0, u'.'}, 1, 0, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.flag.FormatIndex1) << "/" << int(c.flag.FormatIndex2));
        // The format text is read first, as a template's memo reads it.
        Memo(1, 1)->SetDisplayFormat(QStringLiteral("0.000"));
        Memo(1, 1)->SetFormatFlag(c.flag);
        Open({1, 1, 1, 1});
        EXPECT_EQ(form->lstCategory->currentRow(), c.folder);
        EXPECT_EQ(form->lstType->currentRow(), c.type);
        EXPECT_EQ(form->lstType->count(), c.types);
        EXPECT_EQ(form->edtFormat->isEnabled(), c.custom);
        // For the fixed types the box is empty, so the memo's own text shows up only where it can
        // be edited.
        EXPECT_EQ(form->edtFormat->text(), c.custom ? QStringLiteral("0.000") : QString());
        form.reset();
    }
}

// The list knows regular, italic, bold and bold italic. Bold with underline has no entry and is
// shown as regular, yet OK must not write that back: the style is stored only when the user picks
// one, so untouched bits survive.
TEST_F(CellDialog, StylesOutsideTheListShowRegularAndApplyingKeepsThem)
{
    struct Case {
        quint8 style;
        const char16_t* shown;
    } cases[] = {{0, u"常规"},
                 {platform::fsItalic, u"倾斜"},
                 {platform::fsBold, u"加粗"},
                 {platform::fsBold | platform::fsItalic, u"加粗 倾斜"},
                 {platform::fsBold | platform::fsUnderline, u"常规"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        Memo(1, 1)->Font()->SetStyle(c.style);
        Open({1, 1, 1, 1});
        EXPECT_EQ(form->lstFontStyle->currentItem()->text(), QString::fromUtf16(c.shown));
        Click(form->btnOK);
        EXPECT_EQ(grid().Cells(1, 1)->Font()->Style(), c.style);
        form.reset();
    }
}

TEST_F(CellDialog, ASelectionWithoutMemosGetsAlignmentFontAndBordersOnly)
{
    // With both selected cells turned into non-memo objects there is no sample to read, and the
    // form opens on its defaults: first alignment, first font style, black.
    grid().Cells(1, 1)->ReCreateView(1, QString());
    grid().Cells(2, 1)->ReCreateView(1, QString());
    Open({1, 1, 2, 1});
    EXPECT_EQ(form->cmbHAlign->currentIndex(), 0);
    EXPECT_EQ(form->lstFontStyle->currentRow(), 0);
    EXPECT_EQ(form->PreviewFont().Color(), platform::clBlack);
    // Row 2 of the style list is bold, as the check on the stored style below confirms.
    Pick(form->lstFontStyle, 2);
    form->cmbHAlign->setCurrentIndex(1);
    Click(form->btnBorderFrame);
    Click(form->btnOK);
    for (int col : {1, 2}) {
        const TRMCellInfo& cell = *grid().Cells(col, 1);
        EXPECT_EQ(cell.HAlign(), TRMHAlign::rmhCenter);
        EXPECT_EQ(cell.Font()->Style(), platform::fsBold);
        EXPECT_TRUE(cell.View()->TopFrame()->Visible());
        // Applying must not have turned the objects back into memos on the way.
        EXPECT_EQ(dynamic_cast<TRMCustomMemoView*>(cell.View()), nullptr);
    }
}

TEST_F(CellDialog, RefusedValuesAndCancelLeaveEveryCellAsItWas)
{
    Letter(grid());
    grid().MergeCell(2, 2, 3, 3);
    grid().SetSelection({1, 1, 4, 4});
    // Taken after the texts, the merge and the selection are set. Open selects the same cells
    // again, so it adds no difference of its own.
    const QByteArray before = GridBytes(grid());
    struct Case {
        const char* name;
        std::function<void(TRMCellPropForm&)> act;
        bool refused;
    } cases[] = {
        {"digits above a byte",
         [](TRMCellPropForm& f) {
             Pick(f.lstCategory, 1);
             Retype(f.edtDecimals, QStringLiteral("300"));
         },
         true},
        {"digits not a number",
         [](TRMCellPropForm& f) {
             Pick(f.lstCategory, 1);
             Retype(f.edtDecimals, QStringLiteral("2x"));
         },
         true},
        {"width zero", [](TRMCellPropForm& f) { RetypeWidth(f.FCmbFrameWidth, QStringLiteral("0")); }, true},
        {"width not a number", [](TRMCellPropForm& f) { RetypeWidth(f.FCmbFrameWidth, QStringLiteral("abc")); }, true},
        {"width too wide", [](TRMCellPropForm& f) { RetypeWidth(f.FCmbFrameWidth, QStringLiteral("1e12")); }, true},
        {"bad width after a good preset",
         [](TRMCellPropForm& f) {
             // The preset is accepted at its good width and then the box is spoiled. OK has to
             // refuse everything, including the lines already recorded, and not write a part of
             // them.
             Click(f.btnBorderAll);
             RetypeWidth(f.FCmbFrameWidth, QStringLiteral("101"));
         },
         true},
        {"cancel after changes",
         [](TRMCellPropForm& f) {
             Click(f.btnBorderAll);
             Pick(f.lstFontStyle, 3);
             Click(f.btnCancel);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder lives as long as the fixture, so messages of the previous case are dropped
        // before exactly one is expected.
        boxes.Shown().clear();
        Open({1, 1, 4, 4});
        c.act(*form);
        if (c.refused) {
            Click(form->btnOK);
            EXPECT_TRUE(form->isVisible()) << "the dialog stays open";
            ASSERT_EQ(boxes.Shown().size(), 1);
            // The first letter of the case name picks the expected word: names beginning with "d"
            // concern the digits box, the other refused ones the line width. A new case has to
            // follow that naming.
            EXPECT_TRUE(
                boxes.Shown().first().contains(c.name[0] == 'd' ? QStringLiteral("小数位") : QStringLiteral("线宽")))
                << boxes.Shown().first().toStdString();
        }
        EXPECT_EQ(GridBytes(grid()), before);
        form.reset();
    }
}

TEST_F(CellDialog, ABorderButtonRefusesABadWidthAndKeepsItsLine)
{
    // Here the bad width is caught at the press, before OK. The button springs back, its line
    // stays hidden and the form does not count as changed, so the user's single mistake leaves no
    // half-made state behind.
    Open({1, 1, 1, 1});
    RetypeWidth(form->FCmbFrameWidth, QStringLiteral("x"));
    Click(form->FFrameButtons[1]);
    EXPECT_FALSE(form->FFrameButtons[1]->isChecked());
    EXPECT_FALSE(form->FrameMsgs()[1].Visible);
    EXPECT_FALSE(form->FrameChanged());
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown().first().contains(QStringLiteral("线宽")));
}

TEST_F(CellDialog, CaptionsAreTheUserTexts)
{
    Open({1, 1, 1, 1});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("单元格属性"));
    QStringList tabs;
    // The order matters as well as the wording: the border test opens its page by the index 3.
    for (int i = 0; i < form->PageControl1->count(); ++i)
        tabs << form->PageControl1->tabText(i);
    EXPECT_EQ(tabs,
              (QStringList{QStringLiteral("显示格式"), QStringLiteral("对齐"), QStringLiteral("字体"),
                           QStringLiteral("边框")}));
    EXPECT_EQ(form->cmbHAlign->itemText(3), QStringLiteral("两端对齐"));
    EXPECT_EQ(form->cmbVAlign->itemText(1), QStringLiteral("垂向中间对齐"));
    // The counts pin the length of the lists, so an entry added or lost is noticed even when the
    // texts checked by index are still right.
    EXPECT_EQ(form->lstFontSize->count(), 32);
    EXPECT_EQ(form->lstFontSize->item(0)->text(), QStringLiteral("初号"));
    EXPECT_EQ(form->FCmbFrameWidth->count(), 12);
    EXPECT_EQ(form->EDLeftStyle->count(), 7);
    EXPECT_EQ(form->chkDouble->text(), QStringLiteral("双线"));
    EXPECT_EQ(form->btnOK->text(), QStringLiteral("确认"));
}

// --- value and grid size dialogs ------------------------------------------------

TEST(GridValueDialogs, CountModeHidesTheUnitsAndKeepsOneToNinetyNine)
{
    // Needed for the whole loop, because a refused value shows a message that nobody could close
    // offscreen.
    RecordedBoxes boxes;
    struct Case {
        const char* typed;
        bool accepted;
    } cases[] = {{"1", true}, {"99", true}, {"0", false}, {"100", false}, {"x", false}, {"2.5", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TRMEditCellWidthForm form;
        form.setWindowTitle(QStringLiteral("插入行"));
        // The test takes the caller's part: it sets the bounds and the starting value and disables
        // the unit buttons. The box is left at its default type, which takes whole numbers, so
        // "2.5" is refused.
        form.btnCount->SetMinValue(1);
        form.btnCount->SetMaxValue(99);
        form.btnCount->SetValue(1);
        form.btnCount->move(120, form.btnCount->y());
        for (QRadioButton* b : {form.RB6, form.RB7, form.RB8, form.RB9})
            b->setEnabled(false);
        form.show();
        // Active, so the click on OK takes the focus from the box as the
        // user's does.
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // With no unit set, the group of unit buttons stays hidden and the form is only 90 pixels
        // high. The size test below sets a unit and finds the group visible.
        EXPECT_FALSE(form.GroupBox3->isVisible());
        EXPECT_EQ(form.height(), 90);
        form.btnCount->setText(QString::fromLatin1(c.typed));
        Click(form.btnOK);
        EXPECT_EQ(form.isVisible(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(form.btnCount->AsInteger(), QByteArray(c.typed).toInt());
        } else {
            // Asks for at least one message, not for an exact number.
            EXPECT_FALSE(boxes.Shown().isEmpty());
        }
    }
}

// The form keeps the size in thousandths of a millimetre and derives the shown number from it.
// 6350 is 0.635 cm, shown rounded as 0.64; had the form read the size back from the box it would
// become 6400, and the next change to pixels would no longer show 24.
TEST(GridValueDialogs, SizeModeConvertsFromTheSameThousandthsInEveryUnit)
{
    RecordedBoxes boxes;
    TRMEditCellWidthForm form;
    EXPECT_EQ(form.RB6->text(), QStringLiteral("象素"));
    EXPECT_EQ(form.RB7->text(), QStringLiteral("英寸"));
    EXPECT_EQ(form.RB8->text(), QStringLiteral("厘米"));
    EXPECT_EQ(form.RB9->text(), QStringLiteral("微米"));
    EXPECT_EQ(form.GroupBox3->title(), QStringLiteral("大小"));
    form.btnCount->SetValueType(rmvtFloat);
    form.btnCount->SetMinValue(0);
    const qint32 height = 6350; // 24 pixels
    // Unit first, then the number in that unit, then UnitClicked, which acts as a click on the
    // unit's button would. In another order the number could be taken in the wrong unit.
    form.SetUnitType(TRMUnitType::rmutScreenPixels);
    form.btnCount->SetValue(RMConvertFromMMThousandths(height, TRMUnitType::rmutScreenPixels));
    form.UnitClicked();
    form.show();
    EXPECT_TRUE(form.GroupBox3->isVisible());
    struct Step {
        QRadioButton* TRMEditCellWidthForm::*button;
        const char* shown;
    } steps[] = {
        {&TRMEditCellWidthForm::RB7, "0.25"}, {&TRMEditCellWidthForm::RB6, "24"},
        {&TRMEditCellWidthForm::RB8, "0.64"}, {&TRMEditCellWidthForm::RB9, "6350"},
        {&TRMEditCellWidthForm::RB7, "0.25"}, {&TRMEditCellWidthForm::RB6, "24"},
    };
    for (const Step& s : steps) {
        Click(form.*s.button);
        EXPECT_EQ(form.btnCount->text(), QString::fromLatin1(s.shown));
        EXPECT_EQ(form.mmValue(), height) << "no conversion error gathers";
    }
    // A height typed in centimetres is kept as centimetres.
    Click(form.RB8);
    // Typed text, unlike a change of unit, does replace the kept size: 5 cm are 50,000
    // thousandths, and mmValue gives them before OK is pressed.
    form.btnCount->selectAll();
    QTest::keyClicks(form.btnCount, QStringLiteral("5"));
    EXPECT_EQ(form.mmValue(), 50000);
    Click(form.btnOK);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.UnitType(), TRMUnitType::rmutCentimeters);
    EXPECT_EQ(form.mmValue(), 50000);
}

TEST(GridValueDialogs, SizesBeyondTheLongestPaperAreRefused)
{
    RecordedBoxes boxes;
    TRMEditCellWidthForm form;
    form.btnCount->SetValueType(rmvtFloat);
    form.btnCount->SetMinValue(0);
    form.SetUnitType(TRMUnitType::rmutCentimeters);
    form.UnitClicked();
    form.show();
    // Just over the limit, far over it, below the minimum of 0, and not a number. The form stays
    // open each time, so one form serves all four, and four messages are counted at the end.
    for (const char* typed : {"10000.01", "1e12", "-1", "abc"}) {
        SCOPED_TRACE(typed);
        form.btnCount->setText(QString::fromLatin1(typed));
        Click(form.btnOK);
        EXPECT_TRUE(form.isVisible());
    }
    EXPECT_EQ(boxes.Shown().size(), 4);
    form.btnCount->setText(QStringLiteral("10000"));
    Click(form.btnOK);
    EXPECT_FALSE(form.isVisible());
    // The limit itself is accepted: 10,000 cm times 10,000 thousandths each.
    EXPECT_EQ(form.mmValue(), 100'000'000);
}

// Counts include the header row and column, so 2 by 2 is the smallest grid with a cell to fill.
// 400 by 400 is refused as well, although 400 is not refused for being too small.
TEST(GridValueDialogs, GridSizeRefusesTooFewOrTooManyAndSetsColumnsThenRows)
{
    RecordedBoxes boxes;
    struct Case {
        const char* rows;
        const char* cols;
        bool accepted;
    } cases[] = {{"1", "5", false},     {"5", "1", false}, {"400", "400", false},
                 {"70000", "2", false}, {"4", "3", true},  {"2", "2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << "x" << c.cols);
        GridReport report;
        TRMGetGridColumnsForm form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("设置表页大小"));
        form.RowCountButton->SetValue(report.Grid().RowCount());
        form.ColCountButton->SetValue(report.Grid().ColCount());
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.RowCountButton->setText(QString::fromLatin1(c.rows));
        form.ColCountButton->setText(QString::fromLatin1(c.cols));
        // OK only checks the numbers. The grid is changed by ApplyTo, which the caller runs after
        // the form has closed, so after a refusal the grid must still have these bytes.
        const QByteArray before = GridBytes(report.Grid());
        Click(form.btnOK);
        EXPECT_EQ(form.isVisible(), !c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(GridBytes(report.Grid()), before);
            continue;
        }
        form.ApplyTo(report.Grid());
        EXPECT_EQ(report.Grid().RowCount(), QByteArray(c.rows).toInt());
        EXPECT_EQ(report.Grid().ColCount(), QByteArray(c.cols).toInt());
    }
}

// --- header and footer editor ----------------------------------------------------

QStringList LinesOf(const platform::TStrings& lines)
{
    // Blank lines become empty entries, so a lost or added one shows up in a comparison.
    QStringList list;
    for (int i = 0; i < lines.Count(); ++i)
        list << lines.Strings(i);
    return list;
}

void Fill(platform::TStrings& lines, const QStringList& list)
{
    lines.Clear();
    for (const QString& line : list)
        lines.Add(line);
}

// Answers prompts in place of real dialogs. Message boxes are recorded and confirmed; the font
// dialog is counted, gets a fixed name and size written into it and is reported as accepted, which
// is how a user's choice would reach the caller.
class FontAnswer : public platform::TPromptService {
public:
    int MessageBox(const QString& text, const QString&, quint32) override
    {
        shown << text;
        return platform::IDOK;
    }
    bool ExecuteFontDialog(platform::TFontDialog& dialog) override
    {
        ++asked;
        dialog.Font()->SetName(QStringLiteral("黑体"));
        dialog.Font()->SetSize(14);
        return true;
    }
    int asked = 0;
    QStringList shown;
};

TEST(HeaderFooterEditor, BlocksGoInAndComeBackWholeWithEachGroupsFont)
{
    GridReport report;
    TRMGridReportPage& page = *report.page;
    // The blank line in the middle here and the one at the end of the footer below are the
    // delicate part: both must survive the way into a text box and back.
    Fill(*page.PageHeaderMsg()->LeftMemo(), {QStringLiteral("第一行"), QString(), QStringLiteral("第三行")});
    Fill(*page.PageHeaderMsg()->RightMemo(), {QStringLiteral("[PAGE#]")});
    Fill(*page.PageFooterMsg()->CenterMemo(), {QStringLiteral("页脚"), QString()});
    Fill(*page.PageCaptionMsg()->TitleMemo(), {QStringLiteral("月报")});
    Fill(*page.PageCaptionMsg()->CaptionMsg()->LeftMemo(), {QStringLiteral("单位：元")});
    page.PageFooterMsg()->Font()->SetStyle(platform::fsItalic);
    page.PageCaptionMsg()->TitleFont()->SetSize(20);

    // The previous service is kept so that it can be put back. The cast on the next line holds
    // because the service just installed is a FontAnswer, and the reference is good only until the
    // service is replaced.
    auto previous = platform::SetPromptService(std::make_unique<FontAnswer>());
    auto& answers = static_cast<FontAnswer&>(platform::Prompts());
    TRMFormEditorHF form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("选项"));
    form.LoadFrom(*page.PageHeaderMsg(), *page.PageFooterMsg(), *page.PageCaptionMsg());
    form.show();
    EXPECT_EQ(form.memHeaderLeft->toPlainText(), QStringLiteral("第一行\n\n第三行"));
    EXPECT_EQ(form.memHeaderLeft->lineWrapMode(), QPlainTextEdit::NoWrap);
    // A click on the caption line's label sets the three caption memos' font.
    form.PageControl1->setCurrentIndex(1);
    // Clicking the label brings up the font dialog, which is answered at once with the fixed font,
    // so one click must count as one question.
    QTest::mouseClick(form.Label2, Qt::LeftButton);
    EXPECT_EQ(answers.asked, 1);
    form.memCaptionRight->setPlainText(QStringLiteral("右"));
    Click(form.btnOK);

    // The results go into new, empty objects and not into the page's, so whatever they hold
    // afterwards came out of the form.
    TRMBandMsg header, footer;
    TRMPageCaptionMsg caption;
    form.SaveTo(header, footer, caption);
    platform::SetPromptService(std::move(previous));
    EXPECT_EQ(LinesOf(*header.LeftMemo()),
              (QStringList{QStringLiteral("第一行"), QString(), QStringLiteral("第三行")}));
    EXPECT_EQ(LinesOf(*header.RightMemo()), QStringList{QStringLiteral("[PAGE#]")});
    EXPECT_EQ(LinesOf(*footer.CenterMemo()), (QStringList{QStringLiteral("页脚"), QString()}));
    EXPECT_EQ(LinesOf(*caption.TitleMemo()), QStringList{QStringLiteral("月报")});
    EXPECT_EQ(LinesOf(*caption.CaptionMsg()->LeftMemo()), QStringList{QStringLiteral("单位：元")});
    EXPECT_EQ(LinesOf(*caption.CaptionMsg()->RightMemo()), QStringList{QStringLiteral("右")});
    EXPECT_EQ(footer.Font()->Style(), platform::fsItalic);
    EXPECT_EQ(caption.TitleFont()->Size(), 20);
    // The chosen font reaches the caption group alone: the footer keeps its italics, the title its
    // size of 20 and the header its font name.
    EXPECT_EQ(caption.CaptionMsg()->Font()->Name(), QStringLiteral("黑体"));
    EXPECT_EQ(caption.CaptionMsg()->Font()->Size(), 14);
    EXPECT_EQ(header.Font()->Name(), page.PageHeaderMsg()->Font()->Name());
}

// The memo editor as a designer offers it: it appends a line to what it is shown.
class AppendingEditor : public TRMObjEditorForm {
public:
    AppendingEditor() : TRMObjEditorForm(nullptr) {}
    // Adds its line whatever the answer will be. Because the change is made even before a cancel,
    // the test can tell whether the caller throws it away.
    int ShowEditor(TRMView* view) override
    {
        seen = LinesOf(*view->Memo());
        view->Memo()->Add(QStringLiteral("新行"));
        return answer;
    }
    QStringList seen;
    int answer = platform::mrOk;
};

// Hands out a pointer it does not own. Null stands for a designer without a memo editor.
class EditorDesigner : public testsupport::ZzNullDesigner {
public:
    TRMObjEditorForm* EditorForm() override { return editor; }
    TRMObjEditorForm* editor = nullptr;
};

TEST(HeaderFooterEditor, ADoubleClickEditsTheMemoInTheDesignersMemoEditor)
{
    RecordedBoxes boxes;
    AppendingEditor editor;
    EditorDesigner designer;
    // The current designer is global and points to a local object, so it is reset to null at the
    // end of the test, before that object is gone.
    RMSetCurrentDesigner(&designer);
    TRMFormEditorHF form;
    form.show();
    form.memFooterRight->setPlainText(QStringLiteral("甲\n\n乙"));
    struct Case {
        TRMObjEditorForm* editor;
        int answer;
        const char16_t* after;
        bool told;
    } cases[] = {{&editor, platform::mrCancel, u"甲\n\n乙", false},
                 {&editor, platform::mrOk, u"甲\n\n乙\n新行", false},
                 {nullptr, platform::mrOk, u"甲\n\n乙\n新行", true}};
    for (const Case& c : cases) {
        designer.editor = c.editor;
        editor.answer = c.answer;
        boxes.Shown().clear();
        QTest::mouseDClick(form.memFooterRight->viewport(), Qt::LeftButton);
        EXPECT_EQ(form.memFooterRight->toPlainText(), QString::fromUtf16(c.after));
        ASSERT_EQ(boxes.Shown().size(), c.told ? 1 : 0);
        if (c.told) {
            EXPECT_EQ(boxes.Shown().first(), QStringLiteral("备注编辑器还不能使用：设计器没有提供它。"));
        }
    }
    // Left over from the second case, the last one that reached the editor: the lines as they were
    // before it added its own, blank line included.
    EXPECT_EQ(editor.seen, (QStringList{QStringLiteral("甲"), QString(), QStringLiteral("乙")}));
    RMSetCurrentDesigner(nullptr);
}

// Starts from white, so untouched pixels can be recognised, and detaches the canvas from the image
// before the image is handed back.
QImage Drawn(int width, int height, const std::function<void(platform::TCanvas&)>& draw)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&image);
    draw(canvas);
    canvas.ReleaseDevice();
    return image;
}

TEST(CellDialogPictures, TheBorderPreviewDrawsEachVisibleLineInItsStyleAndWidth)
{
    // Lines are numbered from 1 and entry 0 stays unused. Odd ones are black in style 0, even ones
    // red in style 1; the first three are 1 pixel wide and the rest 3.4, so swapped lines would
    // show in the picture.
    TRMFrameMsgs lines{};
    for (int k = 1; k <= 6; ++k)
        lines[size_t(k)] = TRMFrameMsg{true, quint8(k % 2 == 0 ? 1 : 0), k <= 3 ? 1.0 : 3.4,
                                       k % 2 == 0 ? platform::clRed : platform::clBlack, false};
    const QImage all = Drawn(124, 116, [&](platform::TCanvas& c) { RMDrawBorderPreview(c, 124, 116, lines); });
    EXPECT_TRUE(testsupport::MatchesGolden(all, QStringLiteral("zivurozuzidev/gridreport/border_preview_all")));
    lines[2].Visible = false;
    lines[5].Visible = false;
    const QImage outer = Drawn(124, 116, [&](platform::TCanvas& c) { RMDrawBorderPreview(c, 124, 116, lines); });
    EXPECT_TRUE(testsupport::MatchesGolden(outer, QStringLiteral("zivurozuzidev/gridreport/border_preview_outer")));
    // Hidden lines leave the middle white.
    EXPECT_EQ(outer.pixel(62, 58), qRgb(255, 255, 255));
    EXPECT_NE(all.pixel(62, 58), qRgb(255, 255, 255));
}

TEST(CellDialogPictures, TheLineStyleListShowsTheSevenPenStyles)
{
    // Each entry is 14 pixels high, so style k has its middle at 14 * k + 7: y = 7 for the solid
    // line and y = 77 for the clear one, index 5.
    const QImage image = Drawn(80, 7 * 14, [](platform::TCanvas& c) {
        for (int style = 0; style < 7; ++style)
            RMDrawPenStyleEntry(c, platform::TRect{0, style * 14, 80, style * 14 + 14}, style);
    });
    EXPECT_TRUE(testsupport::MatchesGolden(image, QStringLiteral("zivurozuzidev/gridreport/line_styles")));
    // The clear style draws nothing; the solid one a full line.
    for (int x = 3; x < 77; ++x) {
        // Three pixels at either end are left out of the check; between them the line must have no
        // gap.
        EXPECT_EQ(image.pixel(x, 5 * 14 + 7), qRgb(255, 255, 255)) << x;
        EXPECT_EQ(image.pixel(x, 7), qRgb(0, 0, 0)) << x;
    }
}

} // namespace

namespace {

// One character from U+4E00 to U+9FFF is enough, so a caption may mix in Latin letters and digits.
// Full-width punctuation alone does not count.
bool HasChinese(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// Every caption a dialog shows: its title, tabs, labels, buttons and group
// titles. Controls that show a picture, a value or the caller's text are
// left out by name.
QStringList CaptionsWithoutChinese(QDialog& dialog, const QStringList& shownByValue)
{
    // Offending captions are gathered with their widget's name instead of failing at the first, so
    // one run lists them all. A blank caption counts as wrong too.
    QStringList wrong;
    auto check = [&](const QString& where, const QString& text) {
        if (text.trimmed().isEmpty() || !HasChinese(text))
            wrong << where + QStringLiteral(": \"") + text + QLatin1Char('"');
    };
    check(QStringLiteral("title"), dialog.windowTitle());
    for (auto* tabs : dialog.findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            check(tabs->objectName(), tabs->tabText(i));
    for (auto* label : dialog.findChildren<QLabel*>())
        if (!shownByValue.contains(label->objectName()))
            check(label->objectName(), label->text());
    // The border buttons are skipped by their common name prefix, and buttons whose parent is a
    // tab bar because Qt makes them itself for scrolling the tabs.
    for (auto* button : dialog.findChildren<QAbstractButton*>())
        if (!button->objectName().startsWith(QStringLiteral("btnBorder"))
            && !shownByValue.contains(button->objectName())
            && qobject_cast<QTabBar*>(button->parentWidget()) == nullptr)
            check(button->objectName(), button->text());
    for (auto* group : dialog.findChildren<QGroupBox*>())
        check(group->objectName(), group->title());
    return wrong;
}

TEST(GridDialogTexts, EveryCaptionIsChinese)
{
    GridReport report;
    TRMCellPropForm cell;
    cell.ParentGrid = &report.Grid();
    cell.show();
    EXPECT_EQ(CaptionsWithoutChinese(cell,
                                     {QStringLiteral("pnlPreview"), QStringLiteral("pnlColor"),
                                      QStringLiteral("btnFontColor")}),
              QStringList());
    TRMGetGridColumnsForm size;
    EXPECT_EQ(CaptionsWithoutChinese(size, {}), QStringList());
    TRMEditCellWidthForm value;
    // This form is titled by its caller, so the test has to supply a title before checking it.
    value.setWindowTitle(QStringLiteral("行高"));
    // The caller words the value's label.
    EXPECT_EQ(CaptionsWithoutChinese(value, {QStringLiteral("Label2")}), QStringList());
    TRMFormEditorHF texts;
    EXPECT_EQ(CaptionsWithoutChinese(texts, {}), QStringList());
    // Font samples show the font; the arrows and the field button carry
    // marks, their hints the words.
    TRMFormReportMaster master;
    EXPECT_EQ(CaptionsWithoutChinese(master, {QStringLiteral("lblDefaultFont"), QStringLiteral("lblDataFont"),
                                              QStringLiteral("lblTitleFont"), QStringLiteral("btnUp"),
                                              QStringLiteral("btnDown"), QStringLiteral("btnLeft"),
                                              QStringLiteral("btnRight"), QStringLiteral("btnField"),
                                              QStringLiteral("btnDataColor"), QStringLiteral("btnTitleColor")}),
              QStringList());
    // The arrows were left out of the caption check, so their hints are checked here instead.
    for (QPushButton* arrow : {master.btnUp, master.btnDown, master.btnLeft, master.btnRight})
        EXPECT_TRUE(HasChinese(arrow->toolTip())) << arrow->objectName().toStdString();
}

// A label whose caption marks a key ("(&D)") names the field the key
// reaches; without one the "&" shows as it stands.
TEST(GridDialogTexts, MarkedLabelsReachTheirFields)
{
    GridReport report;
    TRMCellPropForm cell;
    cell.ParentGrid = &report.Grid();
    cell.show();
    // A doubled "&&" is a literal ampersand and is removed first; an "&" that remains marks a key.
    // So "A && B" needs no field, while "(&D)" does. The text is copied because remove changes the
    // string in place.
    QStringList unmarked;
    for (const QLabel* label : cell.findChildren<QLabel*>())
        if (QString(label->text()).remove(QStringLiteral("&&")).contains(u'&') && label->buddy() == nullptr)
            unmarked << label->objectName();
    EXPECT_EQ(unmarked, QStringList());
    // Having some field is not enough: for this label the test also names the one it must lead to.
    EXPECT_EQ(cell.lblDecimals->buddy(), cell.edtDecimals);
}

} // namespace
