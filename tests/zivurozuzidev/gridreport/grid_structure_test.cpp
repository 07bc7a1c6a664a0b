/*
 * Runs structural edits on small lettered grids and compares the grid afterwards, either as a
 * Layout string or as the bytes from GridBytes. The tables pair an optional setup with one
 * operation and its expected outcome, and each case works on a grid of its own. Accepted edits
 * must also survive a save and a load, while refused ones must leave the bytes unchanged. The
 * clipboard tests share the application's one clipboard, so their fixture empties it before and
 * after each test.
 */
#include "grid_fixture.h"

#include "expect_raises.h"
#include "zivurozuzidev/core/model/views.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

// Merging and splitting, rows and columns, blocks of cells and the cell
// clipboard, on a 5 by 5 grid whose cells hold their column letter and row
// number.
namespace {

using namespace gridtest;
using testsupport::ExpectRaises;

// Both counts include the header column and row at index 0, so the default of 6 by 6 leaves client
// cells 1 to 5 each way.
std::unique_ptr<TRMGridEx> LetteredGrid(int cols = 6, int rows = 6)
{
    auto grid = std::make_unique<TRMGridEx>();
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    Letter(*grid);
    return grid;
}

// One table row: setup may be empty, operation is the edit under test, and layout is the full grid
// expected after it.
struct StructureCase {
    const char* name;
    std::function<void(TRMGridEx&)> setup;
    std::function<void(TRMGridEx&)> operation;
    const char* layout;
};

// An edit that meets a range must leave a whole rectangle or none. Merging columns 2 to 3 over a
// range at columns 3 to 4 gives one at 2 to 4, while a block shifted through part of a range
// splits it.
TEST(GridStructure, OperationsKeepEveryRangeWhole)
{
    const auto rangeInColumn1 = [](TRMGridEx& g) { g.MergeCell(1, 2, 1, 4); };
    // In a layout, bars part the rows, a dot is an empty cell and a dash a cell covered by a
    // merged range. The range's first cell carries its columns, then its rows: B1[2-3,1-2] spans
    // columns 2 to 3 and rows 1 to 2.
    const StructureCase cases[] = {
        {"merging keeps the first cell's text", nullptr, [](TRMGridEx& g) { g.MergeCell(2, 1, 3, 2); },
         "A1 B1[2-3,1-2] - D1 E1 | A2 - - D2 E2 | A3 B3 C3 D3 E3 | A4 B4 C4 D4 E4 | A5 B5 C5 D5 E5"},
        {"a rectangle cutting a range widens over it", [](TRMGridEx& g) { g.MergeCell(3, 2, 4, 2); },
         [](TRMGridEx& g) { g.MergeCell(2, 2, 3, 3); },
         "A1 B1 C1 D1 E1 | A2 B2[2-4,2-3] - - E2 | A3 - - - E3 | A4 B4 C4 D4 E4 | A5 B5 C5 D5 E5"},
        {"splitting leaves the copies of the text", [](TRMGridEx& g) { g.MergeCell(2, 1, 3, 2); },
         [](TRMGridEx& g) { g.SplitCell(2, 1, 3, 2); },
         "A1 B1 B1 D1 E1 | A2 B1 B1 D2 E2 | A3 B3 C3 D3 E3 | A4 B4 C4 D4 E4 | A5 B5 C5 D5 E5"},
        {"a row inserted inside a range lengthens it", rangeInColumn1, [](TRMGridEx& g) { g.InsertRow(3, true); },
         "A1 B1 C1 D1 E1 | A2[1-1,2-5] B2 C2 D2 E2 | - . . . . | - B3 C3 D3 E3 | - B4 C4 D4 E4 | A5 B5 C5 D5 E5"},
        {"a row inserted at a range's start moves it down", rangeInColumn1,
         [](TRMGridEx& g) { g.InsertRow(2, true); },
         "A1 B1 C1 D1 E1 | . . . . . | A2[1-1,3-5] B2 C2 D2 E2 | - B3 C3 D3 E3 | - B4 C4 D4 E4 | A5 B5 C5 D5 E5"},
        {"a row deleted inside a range shortens it", rangeInColumn1, [](TRMGridEx& g) { g.DeleteRow(3, true); },
         "A1 B1 C1 D1 E1 | A2[1-1,2-3] B2 C2 D2 E2 | - B4 C4 D4 E4 | A5 B5 C5 D5 E5"},
        {"a range's first row deleted leaves the next cell's copy first", rangeInColumn1,
         [](TRMGridEx& g) { g.DeleteRow(2, true); },
         "A1 B1 C1 D1 E1 | A2[1-1,2-3] B3 C3 D3 E3 | - B4 C4 D4 E4 | A5 B5 C5 D5 E5"},
        {"a column inserted inside a range lengthens it", [](TRMGridEx& g) { g.MergeCell(2, 1, 3, 1); },
         [](TRMGridEx& g) { g.InsertColumn(3, true); },
         "A1 B1[2-4,1-1] - - D1 E1 | A2 B2 . C2 D2 E2 | A3 B3 . C3 D3 E3 | A4 B4 . C4 D4 E4 | A5 B5 . C5 D5 E5"},
        {"a column deleted", nullptr, [](TRMGridEx& g) { g.DeleteColumn(2, true); },
         "A1 C1 D1 E1 | A2 C2 D2 E2 | A3 C3 D3 E3 | A4 C4 D4 E4 | A5 C5 D5 E5"},
        {"indexes outside their range change nothing", nullptr,
         [](TRMGridEx& g) {
             // Client indexes run from 1 to 5 here: 0 is the header, 6 is one past the last row
             // and -1 is negative. These calls must return without raising.
             g.DeleteColumn(0, true);
             g.InsertColumn(0, true);
             g.InsertRow(6, true);
             g.DeleteRow(-1, true);
         },
         "A1 B1 C1 D1 E1 | A2 B2 C2 D2 E2 | A3 B3 C3 D3 E3 | A4 B4 C4 D4 E4 | A5 B5 C5 D5 E5"},
        {"cells inserted to the right", [](TRMGridEx& g) { g.Cells(5, 1)->SetText(QString()); },
         [](TRMGridEx& g) { g.InsertCellRight({2, 1, 2, 1}); },
         "A1 . B1 C1 D1 | A2 B2 C2 D2 E2 | A3 B3 C3 D3 E3 | A4 B4 C4 D4 E4 | A5 B5 C5 D5 E5"},
        {"cells inserted downwards split a range crossing the block's column",
         [](TRMGridEx& g) {
             // The inserted block is two rows high, so whatever stands in B4 and B5 leaves the
             // grid. They are emptied first, because text pushed out makes the insertion refuse.
             g.Cells(2, 5)->SetText(QString());
             g.Cells(2, 4)->SetText(QString());
             // Both halves hold A3 after the merge. Moving column 2 down by two takes its copy
             // from row 3 to row 5, so A3 ends up in both columns with no range left.
             g.MergeCell(1, 3, 2, 3);
         },
         [](TRMGridEx& g) { g.InsertCellDown({2, 1, 2, 2}); },
         "A1 . C1 D1 E1 | A2 . C2 D2 E2 | A3 B1 C3 D3 E3 | A4 B2 C4 D4 E4 | A5 A3 C5 D5 E5"},
        {"cells deleted to the right", nullptr, [](TRMGridEx& g) { g.DeleteCellRight({2, 1, 3, 1}); },
         "A1 D1 E1 . . | A2 B2 C2 D2 E2 | A3 B3 C3 D3 E3 | A4 B4 C4 D4 E4 | A5 B5 C5 D5 E5"},
        {"cells deleted upwards take a range along", [](TRMGridEx& g) { g.MergeCell(3, 3, 4, 4); },
         [](TRMGridEx& g) { g.DeleteCellDown({3, 1, 4, 1}); },
         "A1 B1 C2 D2 E1 | A2 B2 C3[3-4,2-3] - E2 | A3 B3 - - E3 | A4 B4 C5 D5 E4 | A5 B5 . . E5"},
    };
    for (const StructureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TRMGridEx> grid = LetteredGrid();
        // Calling an empty std::function would throw, and several cases have no setup.
        if (c.setup)
            c.setup(*grid);
        c.operation(*grid);
        EXPECT_EQ(Layout(*grid), QString::fromUtf8(c.layout));
        // The grid reads back as it is: no range overlaps or leaves the grid.
        TRMGridEx copy;
        platform::TMemoryStream stream;
        grid->SaveToStream(stream);
        // Saving leaves the position behind the written data, so it has to go back to the start
        // before loading.
        stream.SetPosition(0);
        copy.LoadFromStream(stream);
        EXPECT_EQ(Layout(copy), Layout(*grid));
    }
}

TEST(GridStructure, SplittingNamesEveryCellAnew)
{
    GridReport fixture;
    TRMGridEx& grid = fixture.Grid();
    Letter(grid);
    grid.MergeCell(2, 1, 3, 2);
    // Names the views while the range is still merged, so that the name read next is the one the
    // split must not hand on.
    grid.CreateViewsName();
    const QString merged = grid.Cells(2, 1)->View()->Name();
    grid.SplitCell(2, 1, 3, 2);
    QSet<QString> names;
    for (const auto& [col, row] : {std::pair{2, 1}, {3, 1}, {2, 2}, {3, 2}})
        names.insert(grid.Cells(col, row)->View()->Name());
    // Four distinct names for four cells: even the first cell of the old range gets a new one.
    EXPECT_EQ(names.size(), 4);
    EXPECT_FALSE(names.contains(merged));
    EXPECT_FALSE(names.contains(QString()));
}

TEST(GridStructure, RefusedOperationsLeaveTheGridAsItWas)
{
    const char* pushOut = "无法插入单元格：移出表格的单元格中有内容或合并的单元格";
    const struct {
        const char* name;
        // Counts the header row as well, so 2 leaves a single client row, the one DeleteRow must
        // keep.
        int rows;
        std::function<void(TRMGridEx&)> setup;
        std::function<void(TRMGridEx&)> operation;
        // nullptr: nothing is raised.
        const char* message;
    } cases[] = {
        {"text pushed out to the right", 6, nullptr, [](TRMGridEx& g) { g.InsertCellRight({2, 1, 2, 1}); }, pushOut},
        {"a range pushed out downwards", 6,
         [](TRMGridEx& g) {
             g.Cells(3, 5)->SetText(QString());
             // The range covers rows 4 and 5, so one cell inserted at row 1 would move its lower
             // half past the last row.
             g.MergeCell(3, 4, 3, 5);
             // Blanked so that the case turns on the merged range and not on text being pushed
             // out.
             g.Cells(3, 4)->SetText(QString());
         },
         [](TRMGridEx& g) { g.InsertCellDown({3, 1, 3, 1}); }, pushOut},
        {"merging a header cell", 6, nullptr, [](TRMGridEx& g) { g.MergeCell(0, 1, 2, 2); }, "Grid index out of range"},
        {"splitting past the last column", 6, nullptr, [](TRMGridEx& g) { g.SplitCell(1, 1, 6, 1); },
         "Grid index out of range"},
        {"deleting the last client row", 2, nullptr, [](TRMGridEx& g) { g.DeleteRow(1, true); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TRMGridEx> grid = LetteredGrid(6, c.rows);
        if (c.setup)
            c.setup(*grid);
        // Taken after the setup, so that only changes made by the operation can show up in the
        // comparison.
        const QByteArray before = GridBytes(*grid);
        if (c.message != nullptr)
            ExpectRaises<ERMInvalidGridOperation>([&] { c.operation(*grid); }, QString::fromUtf8(c.message));
        else
            c.operation(*grid);
        EXPECT_EQ(GridBytes(*grid), before);
    }
}

TEST(GridStructure, DeletingCellsUpwardsLeavesAutomaticNamingOn)
{
    std::unique_ptr<TRMGridEx> grid = LetteredGrid();
    // Switched off first, so the true read at the end can only come from the deletion.
    grid->SetAutoCreateName(false);
    grid->DeleteCellDown({2, 2, 2, 2});
    EXPECT_TRUE(grid->AutoCreateName());
}

class GridClipboard : public ::testing::Test {
protected:
    void SetUp() override { QGuiApplication::clipboard()->clear(); }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }
};

TEST_F(GridClipboard, CopiedCellsPasteWholeAndGrowTheGridFromThePastePosition)
{
    std::unique_ptr<TRMGridEx> grid = LetteredGrid();
    EXPECT_TRUE(grid->CanCut());
    EXPECT_TRUE(grid->CanCopy());
    EXPECT_FALSE(grid->CanPaste());
    grid->MergeCell(1, 1, 2, 1);
    grid->SetColWidths(2, 90);
    grid->CopyCells({1, 1, 2, 2});
    EXPECT_TRUE(grid->CanPaste());
    grid->SetCurrentCell(1, 1, true, false);
    // The current cell is 1,1, yet the block lands where the argument says. Two columns from
    // column 5 on need column 6, so the count, header included, rises from 6 to 7; rows 3 and 4
    // already exist.
    grid->PasteCells({5, 3});
    EXPECT_EQ(grid->ColCount(), 7);
    // The added column takes the width of column 2, the second column of the copied block.
    EXPECT_EQ(grid->ColWidths(6), 90);
    EXPECT_EQ(Layout(*grid), QStringLiteral("A1[1-2,1-1] - C1 D1 E1 . | A2 B2 C2 D2 E2 . | "
                                            "A3 B3 C3 D3 A1[5-6,3-3] - | A4 B4 C4 D4 A2 B2 | A5 B5 C5 D5 E5 ."));
    EXPECT_EQ(grid->Selection(), (TRMGridRect{5, 3, 6, 4}));
    EXPECT_FALSE(grid->Cells(5, 3)->View()->Name().isEmpty());

    grid->CutCells({3, 1, 3, 2});
    // Nineteen characters reach just past D1 in the first row: C1 is now empty and the range
    // beside it is intact.
    EXPECT_EQ(Layout(*grid).left(19), QStringLiteral("A1[1-2,1-1] - . D1 "));
}

TEST_F(GridClipboard, APasteThatWouldCutARangeOrOutgrowTheGridChangesNothing)
{
    std::unique_ptr<TRMGridEx> grid = LetteredGrid(20, 6);
    grid->MergeCell(2, 2, 3, 2);
    grid->CopyCells({1, 1, 2, 2});
    const QByteArray before = GridBytes(*grid);
    // The block's second row would land on column 3 of row 2, the covered half of the range at
    // columns 2 to 3. Such a paste is dropped without an error.
    grid->PasteCells({3, 1});
    EXPECT_EQ(GridBytes(*grid), before);
    // This one raises instead: pasted at row 60000, a block of two rows would need the grid to
    // reach row 60001.
    ExpectRaises<ERMInvalidGridOperation>([&] { grid->PasteCells({1, 60000}); }, "Grid too large for operation");
    EXPECT_EQ(GridBytes(*grid), before);
}

} // namespace
