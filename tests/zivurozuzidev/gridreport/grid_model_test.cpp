/*
 * Drives the grid model through its writers and checks the result through getters, the text form
 * of the layout or the saved bytes. The tests share no state: each one that needs a grid builds it
 * locally, so they can run in any order once the test program's environment has started the
 * libraries. Indexes count from 0 and the column comes before the row; row 0 and column 0 are the
 * header, so client cells start at (1, 1). Refused operations are checked by exception type and
 * message.
 */
#include "grid_fixture.h"

#include "expect_raises.h"
#include "platform/runtime/limits.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/views.h"

#include <gtest/gtest.h>

// The grid's cells, sizes, counts, generated names, copying and selection.
namespace {

using namespace gridtest;
using testsupport::ExpectRaises;

TEST(GridModel, ANewGridHasItsDefaults)
{
    TRMGridEx grid;
    EXPECT_EQ(grid.ColCount(), 10);
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.FixedRows(), 1);
    // Sizes are held in thousandths of a millimetre and read as pixels at 96 per inch: 64 * 25.4 /
    // 96 = 16.933 mm, and 24 pixels give 6.350 mm. The width of 640 and height of 144 below are 10
    // * 64 and 6 * 24.
    EXPECT_EQ(grid.mmColWidths(4), 16933);
    EXPECT_EQ(grid.mmRowHeights(2), 6350);
    EXPECT_EQ(grid.ColWidths(4), 64);
    EXPECT_EQ(grid.RowHeights(2), 24);
    EXPECT_EQ(grid.Options(), 0x04FF);
    EXPECT_EQ(grid.Width(), 640);
    EXPECT_EQ(grid.Height(), 144);
    EXPECT_EQ(grid.Current(), (platform::TPoint{1, 1}));
    EXPECT_EQ(grid.Font()->Name(), QStringLiteral("宋体"));
    EXPECT_EQ(grid.Font()->Charset(), 134);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 10; ++col) {
            const TRMCellInfo* cell = grid.Cells(col, row);
            ASSERT_NE(cell, nullptr);
            EXPECT_TRUE(cell->HasMemoView());
            EXPECT_EQ(cell->FillColor(), col > 0 && row > 0 ? platform::clNone : platform::clBtnFace);
            EXPECT_EQ(cell->HAlign(), TRMHAlign::rmhCenter);
            EXPECT_EQ(cell->VAlign(), TRMVAlign::rmvCenter);
            EXPECT_TRUE(cell->View()->LeftFrame()->Visible() && cell->View()->BottomFrame()->Visible());
            EXPECT_EQ(grid.Merges(col, row), (TRMGridRect{col, row, col, row}));
        }
    // An index past the end yields null, while a negative one raises the list's error.
    EXPECT_EQ(grid.Cells(10, 1), nullptr);
    EXPECT_EQ(grid.Cells(1, 6), nullptr);
    ExpectRaises<platform::EListError>([&] { grid.Cells(-1, 1); }, "List index out of bounds (-1)");
}

TEST(GridModel, AMemoCellsTextIsItsLinesJoinedAndOtherObjectsShowTheirPlaceholder)
{
    TRMGridEx grid;
    TRMCellInfo& cell = *grid.Cells(2, 2);
    cell.SetText(QStringLiteral("a\r\nb"));
    EXPECT_EQ(static_cast<TRMMemoView*>(cell.View())->Memo()->Count(), 2);
    EXPECT_EQ(cell.Text(), QStringLiteral("a\r\nb"));
    // Right differs from the default centre, so the check after the object is replaced shows that
    // the alignment survived.
    cell.SetHAlign(TRMHAlign::rmhRight);
    cell.ReCreateView(1, QString());
    EXPECT_FALSE(cell.HasMemoView());
    EXPECT_EQ(cell.Text(), QStringLiteral("[图片]"));
    cell.SetText(QStringLiteral("ignored"));
    EXPECT_EQ(cell.Text(), QStringLiteral("[图片]"));
    // The new object keeps the frames; the cell keeps its own alignment.
    EXPECT_TRUE(cell.View()->LeftFrame()->Visible());
    EXPECT_EQ(cell.HAlign(), TRMHAlign::rmhRight);
    ExpectRaises<ERMInvalidGridOperation>([&] { cell.ReCreateView(60, QString()); },
                                          QStringLiteral("单元格中不能放入类型为 60 的对象"));
}

TEST(GridModel, SizesAreKeptInThousandthsAndCheckedOnWriting)
{
    TRMGridEx grid;
    // A negative width is ignored without an error and creates no width list; an index past the
    // last column raises.
    grid.SetColWidths(3, -5);
    EXPECT_FALSE(grid.HasColWidths());
    EXPECT_EQ(grid.ColWidths(3), 64);
    ExpectRaises<ERMInvalidGridOperation>([&] { grid.SetColWidths(10, 20); }, "Grid index out of range");
    grid.SetColWidths(3, 100);
    EXPECT_EQ(grid.mmColWidths(3), 26458);
    EXPECT_EQ(grid.ColWidths(3), 100);
    EXPECT_EQ(grid.ColWidths(4), 64);
    // A new default discards the widths set singly, so column 3 goes from 100 to 80.
    grid.SetDefaultColWidth(80);
    EXPECT_FALSE(grid.HasColWidths());
    EXPECT_EQ(grid.ColWidths(3), 80);
    // 10 mm is 37.8 pixels, which reads back rounded to 38.
    grid.SetmmRowHeights(1, 10000);
    EXPECT_EQ(grid.RowHeights(1), 38);
}

struct CountCase {
    const char* name;
    bool merged;
    bool rows;
    int value;
    int expectedCount;
    int expectedFixed;
};

TEST(GridModel, CountWritersClampAndRefuseToCutARange)
{
    // The merged range is column 5, rows 3 to 4. Two rows or four columns would lose it, so the
    // count silently stays at 6 or 10; five rows keep indexes 0 to 4 and just hold it. Counts of
    // zero or less become 1, and the fixed count drops to 0.
    const CountCase cases[] = {
        {"fewer rows cutting a range", true, true, 2, 6, 1},
        {"fewer columns cutting a range", true, false, 4, 10, 1},
        {"rows below the range", true, true, 5, 5, 1},
        {"no rows", false, true, 0, 1, 0},
        {"no columns", false, false, -3, 1, 0},
        {"more rows", true, true, 9, 9, 1},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRMGridEx grid;
        if (c.merged)
            grid.MergeCell(5, 3, 5, 4);
        if (c.rows)
            grid.SetRowCount(c.value);
        else
            grid.SetColCount(c.value);
        EXPECT_EQ(c.rows ? grid.RowCount() : grid.ColCount(), c.expectedCount);
        EXPECT_EQ(c.rows ? grid.FixedRows() : grid.FixedCols(), c.expectedFixed);
        // The cell list holds one list per row, and both levels must follow the counts.
        EXPECT_EQ(grid.CellList().Count(), grid.RowCount());
        EXPECT_EQ(grid.CellList().Items(0)->Count(), grid.ColCount());
    }
}

TEST(GridModel, ACountPastTheCapIsRefusedAndChangesNothing)
{
    TRMGridEx grid;
    grid.SetColWidths(2, 70);
    const QByteArray before = GridBytes(grid);
    ExpectRaises<ERMInvalidGridOperation>([&] { grid.SetRowCount(200'000); }, "Grid too large for operation");
    ExpectRaises<ERMInvalidGridOperation>([&] { grid.SetColCount(platform::MaxGridLines + 1); },
                                          "Grid too large for operation");
    // Equal bytes show that the refusal came before any part of the grid was resized.
    EXPECT_EQ(GridBytes(grid), before);
}

TEST(GridModel, GrowingTheGridNamesTheNewCellsObjectsAfterTheNamesInUse)
{
    GridReport fixture;
    TRMGridEx& grid = fixture.Grid();
    grid.SetRowCount(2);
    grid.SetColCount(3);
    auto memo = std::make_unique<TRMMemoView>();
    memo->SetName(QStringLiteral("Memo1"));
    fixture.page->AddObject(std::move(memo));
    // Names in use count across the page and the grid and without regard to case: Memo1 belongs to
    // a page object and MEMO2 blocks Memo2, so the new columns 3 and 4 get Memo4 and Memo5.
    grid.Cells(1, 1)->View()->SetName(QStringLiteral("MEMO2"));
    grid.SetColCount(5);
    QStringList names;
    for (int col = 1; col < 5; ++col)
        names << grid.Cells(col, 1)->View()->Name();
    EXPECT_EQ(names, QStringList({"MEMO2", "Memo3", "Memo4", "Memo5"}));

    grid.SetAutoCreateName(false);
    grid.SetColCount(6);
    EXPECT_TRUE(grid.Cells(5, 1)->View()->Name().isEmpty());
}

TEST(GridModel, ReadingTheSelectionWidensItOverRangesAndMovesTheCurrentCellToACorner)
{
    TRMGridEx grid;
    grid.MergeCell(2, 1, 4, 1);
    grid.MergeCell(4, 2, 5, 3);
    // Column 3 is covered by the range over columns 2 to 4, so the anchor reads as the range's
    // right end.
    grid.SetCurrentCell(3, 1, true, false);
    EXPECT_EQ(grid.Anchor(), (platform::TPoint{4, 1}));
    grid.ExtendSelectionTo(4, 2);
    // Reaching (4, 2) touches the second range, which widens the selection to column 5 and row 3.
    // The current cell and the anchor end at its opposite corners.
    EXPECT_EQ(grid.Selection(), (TRMGridRect{2, 1, 5, 3}));
    EXPECT_EQ(grid.Current(), (platform::TPoint{2, 1}));
    EXPECT_EQ(grid.Anchor(), (platform::TPoint{5, 3}));
    ExpectRaises<ERMInvalidGridOperation>([&] { grid.SetCurrentCell(10, 1, true, false); }, "Grid index out of range");
}

TEST(GridModel, ShiftIndexMovesTheIndexesBetweenTowardsTheMovedOne)
{
    // Moving 3 to 7 turns 5 into 4, moving 7 to 3 turns 3 into 4, and indexes outside the span
    // stay.
    const struct {
        int index, from, to, expected;
    } cases[] = {
        {3, 3, 7, 7}, {5, 3, 7, 4}, {7, 3, 7, 6}, {8, 3, 7, 8}, {2, 3, 7, 2},
        {7, 7, 3, 3}, {3, 7, 3, 4}, {6, 7, 3, 7}, {1, 7, 3, 1}, {4, 4, 4, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TRMGridEx::ShiftIndex(c.index, c.from, c.to), c.expected)
            << c.index << " from " << c.from << " to " << c.to;
}

TEST(GridModel, AssignFromASmallerGridCopiesTheCommonAreaAndSplitsWhatItWouldCut)
{
    TRMGridEx source;
    source.SetColCount(4);
    source.SetRowCount(3);
    Letter(source);
    source.MergeCell(1, 1, 2, 1);
    source.SetColWidths(2, 90);

    TRMGridEx copy;
    Letter(copy);
    // The source's last column is 3, so copying would cut this range after column 3; it is split
    // into single cells instead.
    copy.MergeCell(2, 2, 5, 2);
    copy.MergeCell(7, 1, 8, 1);
    copy.Assign(&source);
    // The range beyond the source's columns keeps the columns from
    // shrinking; the rows shrink.
    EXPECT_EQ(copy.ColCount(), 10);
    EXPECT_EQ(copy.RowCount(), 3);
    EXPECT_EQ(copy.ColWidths(2), 90);
    // The first 26 characters end before the range at column 7.
    EXPECT_EQ(Layout(copy).left(26), QStringLiteral("A1[1-2,1-1] - C1 D1 E1 F1 "));
    // The split range's other cells keep the copy of its text they held.
    EXPECT_EQ(Layout(copy).section(QStringLiteral(" | "), 1, 1).left(18), QStringLiteral("A2 B2 C2 B2 B2 F2 "));
    EXPECT_EQ(copy.Merges(4, 2), (TRMGridRect{4, 2, 4, 2}));
}

} // namespace
