/*
 * Drives a TRMGridControl with synthetic mouse, key and input-method events and checks what
 * reaches the TRMGridEx behind it: selection, current cell, column widths and cell texts. The
 * GridOnScreen tests share a fixture that shows a small grid in a client area of fixed size, so
 * expected pixels can be written as numbers. At the default sizes columns start 65 pixels apart
 * and rows 25, the cell plus one pixel of grid line. Mouse events go to the viewport, keys to the
 * control or to its in-place editor once that is open. Painting goes into images, which are
 * compared with stored pictures or discarded when the test is about side effects.
 */
#include "grid_fixture.h"

#include "expect_raises.h"
#include "golden_image.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/gridreport/grid_control.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

// The grid on screen: where cells stand, what is painted, and selecting,
// sizing and typing with mouse and keys, offscreen.
namespace {

using namespace gridtest;
using testsupport::ExpectRaises;

// A character typed, as a keyboard without its key sends it.
void Type(QWidget* widget, const QString& text)
{
    // Key code 0 means that the text alone identifies the character. sendEvent delivers before it
    // returns, so a test can check the result on its next line.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Written as "left,top-right,bottom", so a mismatch prints both boxes in readable form.
QString Rect(const platform::TRect& r)
{
    return QStringLiteral("%1,%2-%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

// A control of 400 by 200 client pixels over a lettered grid of 10 by 10
// cells (columns 64 pixels, rows 24, header strips 64 by 24).
class GridOnScreen : public ::testing::Test {
protected:
    // The grid gets its rows and texts before the control takes it. Without a frame and scroll
    // bars the viewport is the whole 400 by 200 area, which the pixel values in the tests count
    // on. Activating the window and giving the control the focus lets key handling and the focus
    // marks of the current cell work as they do for a user.
    GridOnScreen()
    {
        grid.SetRowCount(10);
        Letter(grid);
        control.SetGrid(&grid);
        control.setFrameShape(QFrame::NoFrame);
        control.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        control.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        control.resize(400, 200);
        control.show();
        QApplication::setActiveWindow(&control);
        control.setFocus();
        QApplication::processEvents();
    }
    QWidget* Viewport() { return control.viewport(); }
    // The middle of a cell's box.
    QPoint At(int col, int row)
    {
        // DrawInfo is asked for again at each call, so the point follows the present scroll
        // position and column widths.
        const platform::TRect r = RMGridCellBox(control.DrawInfo(), col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    // Declared before the control and so destroyed after it: the control still has a living grid
    // while it is torn down. The opposite order has a test of its own below.
    TRMGridEx grid;
    TRMGridControl control;
};

// The index counts from 0 and the letters have no zero digit, so each carry takes one off. 701
// gives 701 % 26 = 25, Z, then 701 / 26 - 1 = 25, Z again; 702 gives A, then 26, which is AA,
// hence AAA. A negative index gives an empty text.
TEST(GridLetters, ColumnsAreLetteredAsInEverySpreadsheet)
{
    const struct {
        int n;
        const char* letters;
    } cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {255, "IV"}, {256, "IW"}, {701, "ZZ"}, {702, "AAA"}, {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(RMGridColumnLetters(c.n), QString::fromLatin1(c.letters)) << c.n;
}

TEST_F(GridOnScreen, CellsStandWhereTheirSizesAndTheFirstScrolledCellPutThem)
{
    // A column of width 0 still keeps its one-pixel line: column 3 ends at 259, column 4 is the
    // empty box at 260 and column 5 starts at 261. The range over columns 5 to 7 would end at 261
    // + 3 * 64 + 2 = 455 and is cut at the client width of 400.
    grid.SetColWidths(4, 0);
    grid.MergeCell(2, 2, 3, 3);
    grid.MergeCell(5, 1, 7, 1);
    const struct {
        const char* name;
        platform::TPoint topLeft;
        int col;
        int row;
        const char* rect;
    } cases[] = {
        {"a header cell", {1, 1}, 0, 3, "0,75-64,99"},
        {"a merged range", {1, 1}, 3, 3, "130,50-259,99"},
        {"a hidden column", {1, 1}, 4, 1, "260,25-260,49"},
        {"a range cut by the client edge", {1, 1}, 5, 1, "261,25-400,49"},
        {"a range scrolled partly out", {3, 1}, 2, 2, "65,50-129,99"},
        {"a range scrolled wholly out", {4, 3}, 2, 2, "0,0-0,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first visible cell is set anew for each case. With column 3 first, the range over
        // columns 2 and 3 keeps its second column, 65 to 129; with (4, 3) first, none of its
        // columns is left and the box is empty.
        control.MoveTopLeft(c.topLeft.X, c.topLeft.Y);
        // For a covered cell such as (3, 3) this gives the merged range's cell, so the expected
        // box is that of the whole range.
        const TRMCellInfo& cell = *grid.GetCellInfo(c.col, c.row);
        EXPECT_EQ(Rect(control.GetCellRect(cell)), QString::fromLatin1(c.rect));
    }
    // Without a control, a grid answers from its bounds and its first client cell.
    TRMGridEx alone;
    alone.MergeCell(2, 2, 3, 3);
    EXPECT_EQ(Rect(RMGridCellRect(alone, RMGridDrawInfo(alone), *alone.Cells(2, 2))), QStringLiteral("130,50-259,99"));
}

TEST_F(GridOnScreen, APointFindsTheCellUnderIt)
{
    // The line pixel after a cell belongs to that cell: (64, 24) is still the corner header and
    // (65, 25) the first client cell. At (399, 199) the column is 399 / 65 = 6 and the row 199 /
    // 25 = 7. A point outside the client area gives (-1, -1).
    const struct {
        int x;
        int y;
        platform::TPoint cell;
    } cases[] = {{10, 10, {0, 0}}, {70, 30, {1, 1}}, {64, 24, {0, 0}}, {65, 25, {1, 1}}, {399, 199, {6, 7}}, {-1, 5, {-1, -1}}};
    for (const auto& c : cases)
        EXPECT_EQ(control.MouseCoord(c.x, c.y), c.cell) << c.x << "," << c.y;
}

TEST_F(GridOnScreen, APressOnARowHeaderSelectsTheRowAndClickFollowsOnRelease)
{
    // Both counters stay untouched by the header press and its release; the later drag over client
    // cells raises OnClick once, although it ends in a different cell from the one it began in.
    int clicks = 0;
    control.OnClick = [&] { ++clicks; };
    bool rowHeaderClicked = false;
    control.OnRowHeaderClick = [&](int, int) { rowHeaderClicked = true; };
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, At(0, 4));
    EXPECT_TRUE(control.HeaderClick());
    // The selected row runs from column 1 to 9, the last of ten; the header column 0 is not part
    // of it.
    EXPECT_EQ(grid.Selection(), (TRMGridRect{1, 4, 9, 4}));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, At(0, 4));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(rowHeaderClicked);
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, At(2, 2));
    QTest::mouseMove(Viewport(), At(3, 3));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, At(3, 3));
    EXPECT_EQ(grid.Selection(), (TRMGridRect{2, 2, 3, 3}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(GridOnScreen, ArrowsStepOverRangesAndShiftExtendsTheSelection)
{
    // The range covers columns 2 to 4 of row 2. Right from (3, 2) lands on 5, past the whole
    // range, and Left from there lands on 4, the range's near edge, not on its first column.
    grid.MergeCell(2, 2, 4, 2);
    grid.SetCurrentCell(3, 2, true, false);
    QTest::keyClick(&control, Qt::Key_Right);
    EXPECT_EQ(grid.Current(), (platform::TPoint{5, 2}));
    QTest::keyClick(&control, Qt::Key_Left);
    EXPECT_EQ(grid.Current(), (platform::TPoint{4, 2}));
    QTest::keyClick(&control, Qt::Key_Down, Qt::ShiftModifier);
    // Extending downwards starts from the full width of the range, so columns 2 to 4 are selected
    // although the current cell is (4, 2).
    EXPECT_EQ(grid.Selection(), (TRMGridRect{2, 2, 4, 3}));
    QTest::keyClick(&control, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.Current(), (platform::TPoint{9, 9}));
    QTest::keyClick(&control, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid.Current(), (platform::TPoint{1, 1}));
    // With ten rows the last valid index is 9, so 10 is the first one refused.
    ExpectRaises<ERMInvalidGridOperation>([&] { grid.SetCurrentCell(1, 10, true, false); }, "Grid index out of range");
}

TEST_F(GridOnScreen, BordersDraggedInTheHeadersResizeAndOnePixelIsDropped)
{
    int changes = 0;
    control.OnChange = [&] { ++changes; };
    // The border after column 1 stands at x = 64 + 1 + 64 = 129.
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, QPoint(129, 10));
    EXPECT_EQ(control.GridState(), TRMGridState::rmgsColSizing);
    QTest::mouseMove(Viewport(), QPoint(149, 10));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(149, 10));
    // The drag moved the border by 149 - 129 = 20 pixels, and 64 + 20 = 84. One drag reports one
    // change, however many moves it had.
    EXPECT_EQ(grid.ColWidths(1), 84);
    EXPECT_EQ(changes, 1);
    // Pressed one pixel outside the zone, nothing is sized.
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, QPoint(149 + 5, 10));
    EXPECT_NE(control.GridState(), TRMGridState::rmgsColSizing);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(149 + 5, 10));
    // Dragged to one pixel, the width stays.
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, QPoint(149, 10));
    // Column 1 starts at x = 65, so a border at 66 would leave it one pixel wide. That result is
    // dropped: the width remains 84 and no second change is reported.
    QTest::mouseMove(Viewport(), QPoint(66, 10));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(66, 10));
    EXPECT_EQ(grid.ColWidths(1), 84);
    EXPECT_EQ(changes, 1);
}

TEST_F(GridOnScreen, TheEditorOpensOnKeysAndStoresItsTextUnlessEscaped)
{
    int changes = 0;
    // Counts the attempts to store a text. Escape must not get as far as this handler, so the
    // count is still 0 after the first edit.
    control.OnBeforeChangeCell = [&](TRMGridEx*, TRMCellInfo*) { ++changes; };
    grid.SetCurrentCell(2, 2, true, false);
    QTest::keyClick(&control, Qt::Key_Return);
    ASSERT_NE(control.InplaceEditor(), nullptr);
    EXPECT_TRUE(control.InplaceEditor()->isVisible());
    EXPECT_EQ(control.InplaceEditor()->toPlainText(), QStringLiteral("B2"));
    QTest::keyClicks(control.InplaceEditor(), QStringLiteral("x"));
    QTest::keyClick(control.InplaceEditor(), Qt::Key_Escape);
    EXPECT_FALSE(control.InplaceEditor()->isVisible());
    EXPECT_EQ(grid.Cells(2, 2)->Text(), QStringLiteral("B2"));
    EXPECT_EQ(changes, 0);

    QTest::keyClick(&control, Qt::Key_F2);
    QTest::keyClicks(control.InplaceEditor(), QStringLiteral("!"));
    // The cursor stands at the end of the text after the typed "!", so Right leaves the editor:
    // the text is stored and the next cell becomes current.
    QTest::keyClick(control.InplaceEditor(), Qt::Key_Right);
    EXPECT_EQ(grid.Current(), (platform::TPoint{3, 2}));
    EXPECT_EQ(grid.Cells(2, 2)->Text(), QStringLiteral("B2!"));
    EXPECT_EQ(changes, 1);

    // The character goes to the control, not to the editor. It opens the editor on the current
    // cell and is appended to the text already there, which gives "C2z" and not "z".
    QTest::keyClicks(&control, QStringLiteral("z"));
    QTest::keyClick(control.InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(grid.Cells(3, 2)->Text(), QStringLiteral("C2z"));
    // A character past 255 typed on the grid opens nothing; a picture cell
    // is never edited in place.
    Type(&control, QStringLiteral("订"));
    EXPECT_FALSE(control.InplaceEditor()->isVisible());
    grid.Cells(4, 2)->ReCreateView(1, QString());
    grid.SetCurrentCell(4, 2, true, false);
    QTest::keyClicks(&control, QStringLiteral("q"));
    EXPECT_FALSE(control.InplaceEditor()->isVisible());
}

TEST_F(GridOnScreen, TextCommittedByAnInputMethodReachesTheCellWhole)
{
    grid.SetCurrentCell(2, 3, true, false);
    QTest::keyClick(&control, Qt::Key_F2);
    TRMInplaceEdit* editor = control.InplaceEditor();
    ASSERT_NE(editor, nullptr);
    // With everything selected the first commit replaces the old text, and the second is inserted
    // behind it, so the cell ends up with both strings joined. The emoji takes two UTF-16 units,
    // which must stay together on the way to the cell.
    editor->selectAll();
    for (const QString& text : {QStringLiteral("订单"), QStringLiteral("a😀b")}) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(editor, &commit);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(grid.Cells(2, 3)->Text(), QStringLiteral("订单a😀b"));
}

TEST_F(GridOnScreen, AFailingHandlerShowsItsMessageAndTheGridGoesOn)
{
    // Stands in for the message boxes and must exist before the first handler throws, since the
    // messages are read from it afterwards.
    const RecordedBoxes boxes;
    control.OnMouseDown = [](Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        throw platform::EInvalidOperation(QStringLiteral("处理失败"));
    };
    control.OnBeforeChangeCell = [](TRMGridEx*, TRMCellInfo*) {
        throw platform::EInvalidOperation(QStringLiteral("不能修改"));
    };
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, At(3, 3));
    // The exception from OnMouseDown does not stop the press from selecting the cell.
    EXPECT_EQ(grid.Current(), (platform::TPoint{3, 3}));
    QTest::keyClick(&control, Qt::Key_F2);
    QTest::keyClicks(control.InplaceEditor(), QStringLiteral("k"));
    QTest::keyClick(control.InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(boxes.Shown(), QStringList({"处理失败", "不能修改"}));
    EXPECT_FALSE(control.InplaceEditor()->isVisible());
    // A refused change still closes the editor and clears its cell; the cell keeps "C3", and the
    // next arrow key acts on the grid again.
    EXPECT_EQ(control.InplaceCol(), -1);
    EXPECT_EQ(grid.Cells(3, 3)->Text(), QStringLiteral("C3"));
    QTest::keyClick(&control, Qt::Key_Down);
    EXPECT_EQ(grid.Current(), (platform::TPoint{3, 4}));
}

TEST_F(GridOnScreen, AGridFreedBeforeItsControlLeavesTheControlEmpty)
{
    auto shown = std::make_unique<TRMGridEx>();
    control.SetGrid(shown.get());
    // Opens the editor first, so the grid is freed while one of its cells is being edited.
    // Painting, clicking and keys must then cope with a control that has no grid.
    QTest::keyClick(&control, Qt::Key_F2);
    shown.reset();
    EXPECT_EQ(control.Grid(), nullptr);
    QImage image(control.viewport()->size(), QImage::Format_ARGB32);
    QPainter painter(&image);
    control.PaintArea(painter, image.rect());
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(100, 50));
    QTest::keyClick(&control, Qt::Key_Down);
    control.SetGrid(&grid);
    EXPECT_EQ(grid.View(), &control);
}

TEST_F(GridOnScreen, PaintingAndScrollingLeaveTheGridAsItWas)
{
    grid.MergeCell(2, 2, 3, 4);
    grid.SetDrawPicture(true);
    grid.Cells(2, 2)->View()->SetLeftRightFrame(3);
    // Taken after the set-up changes, so a difference at the end can come only from scrolling and
    // painting. The steps first cut the merged range and finally, at (4, 4), scroll it out of
    // view.
    const QByteArray before = GridBytes(grid);
    for (int step = 0; step < 4; ++step) {
        control.MoveTopLeft(1 + step, 1 + step);
        QImage image(control.viewport()->size(), QImage::Format_ARGB32);
        QPainter painter(&image);
        control.PaintArea(painter, image.rect());
    }
    EXPECT_EQ(GridBytes(grid), before);
}

TEST_F(GridOnScreen, ColumnsSummingPastTwoGigapixelsPaintScrollAndHitTest)
{
    TRMGridEx wide;
    wide.SetColCount(1000);
    wide.SetRowCount(3);
    // 999 columns of 8,000,000 pixels add up to 7,992,000,000, beyond the 2,147,483,647 a 32-bit
    // integer holds. A sum of widths kept in 32 bits would overflow on the way to column 900.
    for (int col = 1; col < 1000; ++col)
        wide.SetColWidths(col, 8'000'000);
    control.SetGrid(&wide);
    control.MoveTopLeft(900, 1);
    EXPECT_EQ(control.TopLeft().X, 900);
    EXPECT_EQ(control.MouseCoord(100, 30), (platform::TPoint{900, 1}));
    QImage image(control.viewport()->size(), QImage::Format_ARGB32);
    QPainter painter(&image);
    control.PaintArea(painter, image.rect());
    wide.MergeCell(1, 1, 999, 1);
    // The range is nearly eight thousand million pixels wide, yet its box is cut to the client
    // area, 65 to 400.
    EXPECT_EQ(Rect(control.GetCellRect(*wide.Cells(1, 1))), QStringLiteral("65,25-400,49"));
    // The local grid is about to be destroyed, so the control goes back to the fixture's grid
    // first.
    control.SetGrid(&grid);
}

// Painted into an image: the headers, lines broken inside ranges, the
// diagonals, a selection and the current cell with the focus.
TEST_F(GridOnScreen, AGridPaintsItsHeadersLinesRangesAndSelection)
{
    grid.MergeCell(2, 2, 3, 3);
    grid.Cells(4, 2)->View()->SetLeftRightFrame(2);
    grid.Cells(5, 3)->View()->SetLeftRightFrame(6);
    grid.Cells(1, 4)->SetHAlign(TRMHAlign::rmhEuqal);
    grid.Cells(1, 5)->SetFillColor(platform::clYellow);
    grid.SetCurrentCell(4, 4, true, false);
    grid.ExtendSelectionTo(5, 5);
    // The image has the size of the client area, so the picture covers the same cells as the
    // control on screen.
    const QImage image = testsupport::RenderImage({400, 200}, [&](QPainter& painter) {
        control.PaintArea(painter, QRect(0, 0, 400, 200));
    });
    EXPECT_TRUE(testsupport::MatchesGolden(image, QStringLiteral("zz_grid/headers_lines_selection")));
}

// Cells drawn by their objects, with the marks of event handlers and
// highlights, the drop-down-field button, a sub-report's box and Chinese
// text as the preview draws it.
TEST_F(GridOnScreen, CellsDrawnByTheirObjectsCarryTheirMarks)
{
    grid.Cells(1, 1)->SetText(QStringLiteral("订单编号"));
    grid.Cells(2, 1)->View()->EventPropVars()->SetVariable(QStringLiteral("OnBeforePrint"),
                                                            platform::Variant(QStringLiteral("Check")));
    // The cast is unchecked and relies on a cell holding a memo view until ReCreateView gives it
    // another kind.
    static_cast<TRMCustomMemoView*>(grid.Cells(3, 1)->View())
        ->Highlight()
        ->SetCondition(QStringLiteral("Value > 1"));
    grid.Cells(4, 1)->ReCreateView(2, QString());
    grid.CurrentCol = 5;
    grid.CurrentRow = 1;
    // The same cells are painted twice, first as plain text and then by their objects, each
    // against its own stored picture. A height of 60 shows the header, row 1 and the top of row 2.
    for (const bool drawPicture : {false, true}) {
        SCOPED_TRACE(drawPicture);
        grid.SetDrawPicture(drawPicture);
        grid.CurrentCol = 5;
        grid.CurrentRow = 1;
        const QImage image = testsupport::RenderImage({400, 60}, [&](QPainter& painter) {
            control.PaintArea(painter, QRect(0, 0, 400, 60));
        });
        EXPECT_TRUE(testsupport::MatchesGolden(
            image, drawPicture ? QStringLiteral("zz_grid/cells_drawn") : QStringLiteral("zz_grid/cells_as_text")));
    }
}

} // namespace
