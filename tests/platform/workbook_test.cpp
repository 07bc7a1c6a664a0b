/*
 * Checks how a sheet hands out cell ranges and how columns, rows, titles and cell values convert
 * what they are given. The first test runs in sequence on one sheet, so each count depends on the
 * calls before it. The second takes a column, a row and a workbook in turn.
 */
#include "platform/office/workbook.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Workbook, ARangeIsFoundAgainOrReplacesWhatItOverlaps)
{
    TwawXLSWorkbook book;
    TwawXLSWorksheet& sheet = book.AddSheet();
    TwawXLSRange& a = sheet.GetRangeSp(0, 0, 0, 0);
    TwawXLSRange& b = sheet.GetRangeSp(1, 1, 1, 1);
    // The arguments are left column, top row, right column, bottom row. This range covers rows 0
    // to 3, hence the longest length of 4.
    sheet.GetRangeSp(5, 0, 5, 3);
    EXPECT_EQ(&sheet.GetRangeSp(0, 0, 0, 0), &a) << "the same place gives the same range";
    EXPECT_EQ(&sheet.GetRangeSp(1, 1, 1, 1), &b);
    EXPECT_EQ(sheet.RangesCount(), 3);
    EXPECT_EQ(sheet.MaxRangeLength(), 4);

    // A 2×2 place over both single cells and the tall range beside them.
    TwawXLSRange& merged = sheet.GetRangeSp(0, 0, 1, 1);
    EXPECT_EQ(merged.Place(), QRect(0, 0, 2, 2));
    // Shares only cell (5, 0) with the tall range, yet removes it whole. The longest range left is
    // the merged one, 2 rows.
    sheet.GetRangeSp(4, 0, 5, 0);
    ASSERT_EQ(sheet.RangesCount(), 2);
    EXPECT_EQ(sheet.MaxRangeLength(), 2) << "recomputed once ranges were removed";
    EXPECT_EQ(&sheet.GetXLSRange(0), &merged);
    // Ranges stay ordered by their top row, whatever order they come in.
    sheet.GetRangeSp(0, 9, 0, 9);
    sheet.GetRangeSp(0, 4, 0, 4);
    for (int i = 1; i < sheet.RangesCount(); ++i)
        EXPECT_LE(sheet.GetXLSRange(i - 1).Place().top(), sheet.GetXLSRange(i).Place().top());
    EXPECT_EQ(sheet.Dimensions(), (std::array<int, 4>{0, 0, 5, 9}));
}

TEST(Workbook, WidthsTitlesAndValuesKeepTheirRules)
{
    TwawXLSCol col(0);
    col.SetExcelWidth(1);
    // One character is 256 units plus 160 of padding: 256 + 160 = 416.
    EXPECT_EQ(col.Width(), 416);
    EXPECT_DOUBLE_EQ(col.ExcelWidth(), 1);
    col.SetExcelWidth(8.43);
    EXPECT_EQ(col.Width(), 2318) << "round(8.43 × 256) + 160";
    col.SetWidth(100000);
    // Widths are capped at 255 × 256.
    EXPECT_EQ(col.Width(), 65280);

    TwawXLSRow row(0);
    row.SetExcelHeight(12.75);
    // Heights are held in twentieths of a point: 12.75 × 20 = 255, which is 17 pixels at 96 per
    // inch.
    EXPECT_EQ(row.Height(), 255);
    EXPECT_EQ(row.PixelHeight(), 17);

    TwawXLSWorkbook book;
    TwawXLSWorksheet& first = book.AddSheet();
    first.SetTitle(QStringLiteral("  A title that is longer than thirty-one characters"));
    // The cut to 31 characters counts the two leading spaces, which are trimmed afterwards, so 29
    // remain.
    EXPECT_EQ(first.Title(), QStringLiteral("A title that is longer than t"));
    first.SetTitle(QStringLiteral("Sheet2"));
    EXPECT_EQ(book.AddSheet().Title(), QStringLiteral("Sheet3")) << "a new sheet never takes a used title";
    EXPECT_EQ(book.GetSheetIndex(QStringLiteral("Sheet3")), 1);
    EXPECT_EQ(book.GetSheetIndex(QStringLiteral("sheet3")), -1);

    TwawXLSRange& range = first.GetRangeSp(0, 0, 0, 0);
    range.SetValue(Variant(QStringLiteral("a\r\nb")));
    EXPECT_EQ(range.Value().AsString(), QStringLiteral("a\nb"));
    EXPECT_EQ(range.CellDataType(), TwawCellDataType::wawcdtString);
    range.SetValue(Variant(qint64(12)));
    EXPECT_EQ(range.CellDataType(), TwawCellDataType::wawcdtNumber);
    range.Formula = QStringLiteral("A2");
    // A formula decides the type even after a number was set.
    EXPECT_EQ(range.CellDataType(), TwawCellDataType::wawcdtFormula);
}

} // namespace
} // namespace platform
