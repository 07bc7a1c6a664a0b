/*
 * Builds workbooks in memory, writes them as BIFF8 and checks the outcome in two ways. Where the
 * record layout matters, the stream is split into records whose types, counts and fields are
 * compared. Where the meaning matters, the book is saved to a temporary folder, converted by
 * ssconvert and compared as CSV or Gnumeric XML. Tests of the second kind skip, wholly or from
 * that point on, when ssconvert is not installed.
 */
#include "platform/office/biff8_writer.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "spreadsheet_reader.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <numeric>

// The writer's records read back here where their layout is the point, and
// whole files read by ssconvert everywhere else.
namespace platform {
namespace {

using testsupport::GnumericSheet;

// One record of the stream: data is the body without the four header bytes, and pos is where the
// header starts.
struct Record {
    quint16 type;
    QByteArray data;
    qsizetype pos;
};

// Walks the stream by its headers, two bytes of type and two of length, both little-endian. A
// record with 8 bytes of data at offset 0 puts the next one at 12. CONTINUE records stay entries
// of their own and are not joined to the record before them.
std::vector<Record> Records(const QByteArray& stream)
{
    std::vector<Record> records;
    qsizetype at = 0;
    // Stops when fewer than four bytes are left, so a header is never read past the end.
    while (at + 4 <= stream.size()) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        records.push_back({type, stream.mid(at + 4, length), at});
        at += 4 + length;
    }
    return records;
}

int Count(const std::vector<Record>& records, quint16 type)
{
    return int(std::count_if(records.begin(), records.end(), [type](const Record& r) { return r.type == type; }));
}

// Does not check the size: at + 4 must lie within data. U16 likewise needs two bytes.
quint32 U32(const QByteArray& data, int at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

quint16 U16(const QByteArray& data, int at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

// The file goes away with dir, so the folder must live until the reader is done. A second save
// into the same folder writes to the same name.
QString Save(const TwawXLSWorkbook& book, const QTemporaryDir& dir)
{
    const QString file = dir.filePath(QStringLiteral("book.xls"));
    book.SaveAsXLSToFile(file);
    return file;
}

TEST(Biff8Writer, SharedStringsOnlyWhenThereIsText)
{
    TwawXLSWorkbook book;
    TwawXLSWorksheet& sheet = book.AddSheet();
    // GetRangeSp takes left column, top row, right column, bottom row, all counted from 0.
    sheet.GetRangeSp(0, 0, 0, 0).SetValue(Variant(1.5));
    // An empty string must count as no text, or the shared strings would be written for it.
    sheet.GetRangeSp(1, 0, 1, 0).SetValue(Variant(QString()));
    TwawExcelWriter writer;
    auto records = Records(writer.SaveAsBIFF(book));
    EXPECT_EQ(Count(records, 0x00FC), 0);
    EXPECT_EQ(Count(records, 0x00FF), 0);
    EXPECT_EQ(Count(records, 0x0203), 1) << "the number";

    // The same writer is used again on the changed book, so this also checks that a second save
    // starts afresh: each record appears once.
    sheet.GetRangeSp(2, 0, 2, 0).SetValue(Variant(QStringLiteral("x")));
    records = Records(writer.SaveAsBIFF(book));
    EXPECT_EQ(Count(records, 0x00FC), 1);
    EXPECT_EQ(Count(records, 0x00FF), 1);
}

// A string longer than a record goes on in CONTINUE records that begin with
// the byte 1 and never cut a character; ssconvert reads it back whole.
TEST(Biff8Writer, ALongStringContinuesWithoutSplittingACharacter)
{
    if (!testsupport::SsconvertAvailable())
        GTEST_SKIP() << "ssconvert is needed";
    TwawXLSWorkbook book;
    TwawXLSWorksheet& sheet = book.AddSheet();
    // 9000 characters at two bytes each are 18000 bytes, more than one record can hold. The
    // characters run from 0x4E00 to 0x4FF3, outside Latin-1, and repeat only after 500, so a lost
    // or doubled one shows in the comparison.
    QString longText;
    for (int i = 0; i < 9000; ++i)
        longText += QChar(0x4E00 + i % 500);
    sheet.GetRangeSp(0, 0, 0, 0).SetValue(Variant(QStringLiteral("abc")));
    sheet.GetRangeSp(0, 1, 0, 1).SetValue(Variant(longText));
    sheet.GetRangeSp(0, 2, 0, 2).SetValue(Variant(QStringLiteral("after")));
    TwawExcelWriter writer;
    const auto records = Records(writer.SaveAsBIFF(book));
    const auto sst = std::find_if(records.begin(), records.end(), [](const Record& r) { return r.type == 0x00FC; });
    ASSERT_NE(sst, records.end());
    // The continuation has to follow directly; a record of another type in between would break the
    // string.
    const Record& next = *(sst + 1);
    ASSERT_EQ(next.type, 0x003C);
    EXPECT_EQ(next.data.at(0), 1) << "the continued string says it is UTF-16 again";
    // The first record: counts (8), "abc" (3 + 6), the long string's header (3),
    // then whole characters only.
    EXPECT_EQ((sst->data.size() - 8 - 9 - 3) % 2, 0);
    EXPECT_EQ(U32(sst->data, 0), 3u);

    QTemporaryDir dir;
    const auto csv = testsupport::SsconvertSheetsToCsv(Save(book, dir));
    ASSERT_TRUE(csv.ok) << csv.messages.toStdString();
    // A warning from ssconvert fails the test too, even when the conversion went through.
    EXPECT_EQ(csv.messages, QString());
    ASSERT_EQ(csv.outputs.size(), 1);
    EXPECT_EQ(csv.outputs[0], QStringLiteral("abc\n") + longText + QStringLiteral("\nafter\n"));
}

// Every sheet's window options: the first sheet is selected and shown
// (1718); the others leave the "shown" bit 0x0400 off (182 where 1206 would
// set it), since a reader opens the last sheet that says it is shown and a
// workbook of three pages would open on its third. Without grid lines the
// grid bit 0x0002 is off as well.
TEST(Biff8Writer, OnlyTheFirstSheetSaysItIsSelectedAndShown)
{
    // 1718 - 182 is 1536, or 0x0400 + 0x0200: the shown bit and the selected bit, which only the
    // first sheet carries. 182 - 180 is the grid bit 2.
    const struct {
        bool gridLines;
        quint16 options;
    } sheets[] = {{true, 1718}, {true, 182}, {false, 180}};
    TwawXLSWorkbook book;
    for (const auto& row : sheets) {
        TwawXLSWorksheet& sheet = book.AddSheet();
        sheet.DisplayGridLines = row.gridLines;
        sheet.GetRangeSp(0, 0, 0, 0).SetValue(Variant(1));
    }
    TwawExcelWriter writer;
    const auto records = Records(writer.SaveAsBIFF(book));
    std::vector<quint16> options;
    for (const Record& r : records)
        if (r.type == 0x023E) {
            ASSERT_EQ(r.data.size(), 18);
            options.push_back(U16(r.data, 0));
            EXPECT_EQ(U16(r.data, 6), 64) << "the grid colour index";
        }
    // Guards the loop below, which pairs the records with the sheets by position.
    ASSERT_EQ(options.size(), std::size(sheets));
    for (size_t i = 0; i < options.size(); ++i)
        EXPECT_EQ(options[i], sheets[i].options) << "sheet " << i + 1;
}

// Rows go in blocks of 32, each closed by a DBCELL that the INDEX points at.
TEST(Biff8Writer, RowsComeInBlocksOfThirtyTwo)
{
    // The row counts sit at the edges of a block: 32 rows just fill one, 33 open a second, and 70
    // make 32 + 32 + 6.
    for (const auto& [rows, blocks] : {std::pair{1, 1}, std::pair{32, 1}, std::pair{33, 2}, std::pair{70, 3}}) {
        TwawXLSWorkbook book;
        TwawXLSWorksheet& sheet = book.AddSheet();
        for (int r = 0; r < rows; ++r)
            sheet.GetRangeSp(0, r, 0, r).SetValue(Variant(r));
        TwawExcelWriter writer;
        const QByteArray stream = writer.SaveAsBIFF(book);
        const auto records = Records(stream);
        EXPECT_EQ(Count(records, 0x00D7), blocks) << rows << " rows";
        const auto index =
            std::find_if(records.begin(), records.end(), [](const Record& r) { return r.type == 0x020B; });
        ASSERT_NE(index, records.end());
        // The two fields hold the first row and the row after the last, so rows 0 to 69 give 0 and
        // 70.
        EXPECT_EQ(U32(index->data, 4), 0u);
        EXPECT_EQ(U32(index->data, 8), quint32(rows));
        // 16 fixed bytes, then one four-byte position for each block: 28 bytes for 70 rows.
        ASSERT_EQ(index->data.size(), 16 + 4 * blocks);
        for (int b = 0; b < blocks; ++b) {
            // The position counts from the start of the stream, so the type is read from the raw
            // bytes and not from the list of records.
            const quint32 pos = U32(index->data, 16 + 4 * b);
            EXPECT_EQ(U16(stream, int(pos)), 0x00D7) << "INDEX entry " << b << " points at a DBCELL";
        }
    }
}

// A 2×3 range holding a number: NUMBER in its first cell, blanks in the
// rest of each row, and one merged area.
TEST(Biff8Writer, AMergedRangeWritesItsValueOnceAndBlanksTheRest)
{
    TwawXLSWorkbook book;
    TwawXLSWorksheet& sheet = book.AddSheet();
    // Covers columns 1 to 2 and rows 2 to 4.
    sheet.GetRangeSp(1, 2, 2, 4).SetValue(Variant(7.0));
    TwawExcelWriter writer;
    const auto records = Records(writer.SaveAsBIFF(book));
    EXPECT_EQ(Count(records, 0x0203), 1);
    // A single blank has a record of its own; the rows below, with two blanks side by side, use
    // the record counted next.
    EXPECT_EQ(Count(records, 0x0201), 1) << "the second cell of the first row";
    EXPECT_EQ(Count(records, 0x00BE), 2) << "the other two rows";
    ASSERT_EQ(Count(records, 0x00E5), 1);
    const auto merged = std::find_if(records.begin(), records.end(), [](const Record& r) { return r.type == 0x00E5; });
    // The area lists its rows before its columns, the reverse of GetRangeSp: rows 2 to 4, then
    // columns 1 to 2.
    EXPECT_EQ(merged->data,
              QByteArray::fromHex("0100020004000100"
                                  "0200"));
}

// A merged area taller than the row blocks stays in every row it covers
// while the cells beside it are written and let go; a row with only a
// height still gets its ROW record; the areas are listed after the cells.
TEST(Biff8Writer, ATallMergedAreaOutlivesTheCellsBesideIt)
{
    TwawXLSWorkbook book;
    TwawXLSWorksheet& sheet = book.AddSheet();
    // Column 0, rows 0 to 69, which reaches into a third block of 32 rows.
    sheet.GetRangeSp(0, 0, 0, 69).SetValue(Variant(QStringLiteral("tall")));
    // Each number equals its row, so the loop over the records can check a value against the row
    // stored beside it.
    for (int r = 0; r < 70; ++r)
        sheet.GetRangeSp(1, r, 1, r).SetValue(Variant(double(r)));
    sheet.GetRangeSp(2, 5, 2, 6).SetValue(Variant(QStringLiteral("short")));
    // Row 80 has no cells. Its ROW record can come only from the height.
    sheet.GetRow(80).SetHeight(400);
    TwawExcelWriter writer;
    const auto records = Records(writer.SaveAsBIFF(book));
    std::vector<int> numberRows;
    std::vector<std::pair<int, int>> blanks;
    std::vector<int> rows;
    for (const Record& r : records) {
        if (r.type == 0x0203) {
            EXPECT_EQ(U16(r.data, 2), 1);
            // The value follows row, column and format, two bytes each, and so starts at offset 6.
            EXPECT_EQ(qFromLittleEndian<double>(r.data.constData() + 6), double(U16(r.data, 0)));
            numberRows.push_back(U16(r.data, 0));
        } else if (r.type == 0x0201) {
            blanks.emplace_back(U16(r.data, 0), U16(r.data, 2));
        } else if (r.type == 0x0208) {
            rows.push_back(U16(r.data, 0));
            if (U16(r.data, 0) == 80) {
                EXPECT_EQ(U16(r.data, 6), 400);
            }
        }
    }
    std::vector<int> expectedRows(70);
    std::iota(expectedRows.begin(), expectedRows.end(), 0);
    EXPECT_EQ(numberRows, expectedRows);
    std::vector<std::pair<int, int>> expectedBlanks;
    // Row 0 holds the tall text itself, so the blanks in column 0 start at row 1. The short area
    // begins in row 5 and leaves one blank in row 6, which comes after that row's blank in column
    // 0.
    for (int r = 1; r < 70; ++r) {
        expectedBlanks.emplace_back(r, 0);
        if (r == 6)
            expectedBlanks.emplace_back(r, 2);
    }
    EXPECT_EQ(blanks, expectedBlanks);
    // Rows 70 to 79 hold nothing and get no ROW record, so 80 follows 69 directly.
    expectedRows.push_back(80);
    EXPECT_EQ(rows, expectedRows);
    EXPECT_EQ(Count(records, 0x00FD), 2) << "the two areas' texts";
    std::vector<QByteArray> merged;
    for (const Record& r : records)
        if (r.type == 0x00E5)
            merged.push_back(r.data);
    // Each area has a record of its own, in the order the ranges were made.
    EXPECT_EQ(merged, (std::vector<QByteArray>{QByteArray::fromHex("0100000045000000" "0000"),
                                               QByteArray::fromHex("0100050006000200" "0200")}));
    EXPECT_LT(std::find_if(records.begin(), records.end(), [](const Record& r) { return r.type == 0x0203; }),
              std::find_if(records.begin(), records.end(), [](const Record& r) { return r.type == 0x00E5; }));
}

// A colour outside the palette takes the first entry that is neither a basic
// colour nor used; the file then carries its palette.
TEST(Biff8Writer, AColourTakesTheFirstFreePaletteEntry)
{
    TwawExcelWriter writer;
    EXPECT_EQ(writer.GetColorIndex(clRed), 10);
    // Asking for a colour that is already there returns its entry and marks it as used, which is
    // why the new colour further down gets 25 and not 24.
    EXPECT_EQ(writer.GetColorIndex(RGB(0x99, 0x99, 0xFF)), 24) << "already in the palette";
    EXPECT_FALSE(writer.PaletteModified());
    EXPECT_EQ(writer.GetColorIndex(RGB(0x12, 0x34, 0x56)), 25) << "24 is in use, 25 is the next free entry";
    EXPECT_TRUE(writer.PaletteModified());
    // A system colour is resolved to its RGB value first, so both forms must share one entry.
    EXPECT_EQ(writer.GetColorIndex(clBtnFace), writer.GetColorIndex(ColorToRGB(clBtnFace)));
    // Sixty new colours are more than the palette can still take, so the later requests run it
    // full.
    for (int i = 0; i < 60; ++i)
        writer.GetColorIndex(RGB(i, 1, 2));
    // No entry is left: the nearest colour stands in, not black.
    const int nearest = writer.GetColorIndex(RGB(1, 2, 3));
    // Indices start at 8, hence the subtraction. (1, 1, 2) got an entry early in the loop and
    // differs from (1, 2, 3) by one in two channels; (0, 1, 2) and (2, 1, 2) differ in all three.
    EXPECT_EQ(writer.ColorPalette()[size_t(nearest - 8)], RGB(1, 1, 2));
    EXPECT_EQ(writer.GetColorIndex(RGB(250, 10, 10)), 10) << "red";

    if (!testsupport::SsconvertAvailable())
        GTEST_SKIP() << "ssconvert is needed";
    TwawXLSWorkbook book;
    TwawXLSRange& cell = book.AddSheet().GetRangeSp(0, 0, 0, 0);
    cell.SetValue(Variant(QStringLiteral("teal-ish")));
    cell.FillPattern = TwawXLSFillPattern::wawfpSolid;
    cell.ForegroundFillPatternColor = RGB(0x12, 0x34, 0x56);
    cell.Font.SetColor(RGB(0xAB, 0xCD, 0xEF));
    // A new writer, because the palette of the one above is already full.
    TwawExcelWriter fileWriter;
    EXPECT_EQ(Count(Records(fileWriter.SaveAsBIFF(book)), 0x0092), 1);
    QTemporaryDir dir;
    const auto xml = testsupport::SsconvertToXml(Save(book, dir));
    ASSERT_TRUE(xml.ok) << xml.messages.toStdString();
    EXPECT_EQ(xml.messages, QString());
    const auto style = testsupport::ReadGnumericXml(xml.outputs[0]).value(0).StyleAt(0, 0);
    // The XML gives 16 bits for each channel with the byte doubled, so 0x12 reads as 1212. The
    // colour of a solid fill comes back as Back, the font's as Fore.
    EXPECT_EQ(style.attributes.value(QStringLiteral("Back")), QStringLiteral("1212:3434:5656"));
    EXPECT_EQ(style.attributes.value(QStringLiteral("Fore")), QStringLiteral("ABAB:CDCD:EFEF"));
}

// One workbook with every kind of content the model holds, read back by
// ssconvert: values, formats, fonts, borders, fills, alignment, rotation,
// merges, sizes, print settings, page breaks, grid lines and both kinds of
// picture; only the first of its sheets opens.
TEST(Biff8Writer, AReaderSeesWhatTheModelHolds)
{
    if (!testsupport::SsconvertAvailable())
        GTEST_SKIP() << "ssconvert is needed";
    using BT = TwawXLSBorderType;
    TwawXLSWorkbook book;
    TwawXLSWorksheet& sheet = book.AddSheet();
    sheet.SetTitle(QStringLiteral("订单"));
    TwawXLSRange& text = sheet.GetRangeSp(0, 0, 0, 0);
    // Starts with an equals sign on purpose: the writer must store it as text and not as a
    // formula.
    text.SetValue(Variant(QStringLiteral("=SUM(A1) 金额")));
    text.Font.SetName(QStringLiteral("Courier New"));
    text.Font.SetSize(14);
    text.Font.SetStyle(fsBold | fsItalic | fsUnderline | fsStrikeOut);
    text.HorizontalAlignment = TwawXLSHorizontalAlignmentType::wawxlHAlignRight;
    text.VerticalAlignment = TwawXLSVerticalAlignmentType::wawxlVAlignTop;
    text.WrapText = true;
    TwawXLSRange& number = sheet.GetRangeSp(1, 0, 1, 0);
    number.SetValue(Variant(1234.5));
    number.Format = QStringLiteral("#,##0.00");
    // Columns 0 to 1 and rows 1 to 3, which the reader names A2:B4.
    TwawXLSRange& merged = sheet.GetRangeSp(0, 1, 1, 3);
    merged.SetValue(Variant(QStringLiteral("rotated")));
    // Values above 90 turn clockwise: 150 is 90 + 60. The reader counts the other way and reports
    // 360 - 60 = 300.
    merged.Rotation = 150;
    merged.Borders.SetAttributes(BorderBit(BT::wawxlEdgeLeft) | BorderBit(BT::wawxlEdgeBottom), clBlue,
                                 TwawXLSLineStyleType::wawlsThin, TwawXLSWeightType::wawxlThin);
    merged.FillPattern = TwawXLSFillPattern::wawfpSolid;
    merged.ForegroundFillPatternColor = clYellow;
    // Widths are in 1/256 of a character, so this is 20 characters.
    sheet.GetCol(0).SetWidth(20 * 256);
    // Given in points, as the check for 30 points below shows.
    sheet.GetRow(2).SetExcelHeight(30);
    sheet.AddPageBreakAfterRow(2);
    sheet.PageSetup.Orientation = TwawXLSOrientationType::wawxlLandscape;
    // Margins are in inches and come back in points: 0.5 is 36, 1 is 72.
    sheet.PageSetup.LeftMargin = 0.5;
    sheet.PageSetup.TopMargin = 1;
    sheet.DisplayGridLines = false;
    QImage pixels(40, 30, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    TBitmap bitmap;
    bitmap.SetImage(pixels);
    // Starts in column 3, row 1, that is D2. The offsets are fractions of the cell, 512 of 1024
    // across and 128 of 256 down, so the reader sees 0.5 and 0.5.
    sheet.AddImageWithOffsets(3, 512, 1, 128, 5, 0, 4, 0, TwawPicture::FromGraphic(bitmap));
    TMetafile metafile;
    {
        metafile.SetWidth(50);
        metafile.SetHeight(20);
        // The inner block ends the canvas before the metafile is made into a picture, so the
        // picture is taken from a finished drawing.
        TMetafileCanvas canvas(&metafile, 0);
        canvas.Brush()->SetColor(clGreen);
        canvas.FillRect(TRect{0, 0, 50, 20});
    }
    sheet.AddImage(6, 0, 7, 2, TwawPicture::FromGraphic(metafile));
    TwawXLSWorksheet& second = book.AddSheet();
    second.GetRangeSp(0, 0, 0, 0).SetValue(Variant(QStringLiteral("second")));

    QTemporaryDir dir;
    const QString file = Save(book, dir);
    const auto csv = testsupport::SsconvertSheetsToCsv(file);
    ASSERT_TRUE(csv.ok) << csv.messages.toStdString();
    EXPECT_EQ(csv.messages, QString());
    // The merged text appears once, and the cells it covers read back empty.
    EXPECT_EQ(csv.outputs,
              QStringList({QStringLiteral("\"=SUM(A1) 金额\",1234.5,,,,,\nrotated,,,,,,\n,,,,,,\n,,,,,,\n"),
                           QStringLiteral("second\n")}));
    const auto xml = testsupport::SsconvertToXml(file);
    ASSERT_TRUE(xml.ok) << xml.messages.toStdString();
    EXPECT_EQ(xml.messages, QString());
    const QList<GnumericSheet> sheets = testsupport::ReadGnumericXml(xml.outputs[0]);
    ASSERT_EQ(sheets.size(), 2);
    const GnumericSheet& s = sheets[0];
    EXPECT_EQ(s.name, QStringLiteral("订单"));
    // The reader's helpers take the row first, unlike GetRangeSp: Cell(0, 1) is the number in
    // column 1 of row 0.
    EXPECT_EQ(s.Cell(0, 0)->valueType, 60) << "a text that looks like a formula stays text";
    EXPECT_EQ(s.Cell(0, 1)->valueType, 40);

    const auto first = s.StyleAt(0, 0);
    EXPECT_EQ(first.font.value(QStringLiteral("Name")), QStringLiteral("Courier New"));
    EXPECT_EQ(first.font.value(QStringLiteral("Unit")), QStringLiteral("14"));
    for (const char* flag : {"Bold", "Italic", "Underline", "StrikeThrough"})
        EXPECT_EQ(first.font.value(QString::fromLatin1(flag)), QStringLiteral("1")) << flag;
    EXPECT_EQ(first.attributes.value(QStringLiteral("HAlign")), QStringLiteral("GNM_HALIGN_RIGHT"));
    EXPECT_EQ(first.attributes.value(QStringLiteral("VAlign")), QStringLiteral("GNM_VALIGN_TOP"));
    EXPECT_EQ(first.attributes.value(QStringLiteral("WrapText")), QStringLiteral("1"));
    EXPECT_EQ(s.StyleAt(0, 1).attributes.value(QStringLiteral("Format")), QStringLiteral("#,##0.00"));

    const auto rotated = s.StyleAt(1, 0);
    EXPECT_EQ(rotated.attributes.value(QStringLiteral("Rotation")), QStringLiteral("300")) << "60 degrees clockwise";
    EXPECT_EQ(rotated.attributes.value(QStringLiteral("Shade")), QStringLiteral("1"));
    EXPECT_EQ(rotated.attributes.value(QStringLiteral("Back")), QStringLiteral("FFFF:FFFF:0"));
    EXPECT_EQ(rotated.borders.value(QStringLiteral("Left")), QStringLiteral("1 0:0:FFFF"));
    EXPECT_EQ(rotated.borders.value(QStringLiteral("Bottom")), QStringLiteral("1 0:0:FFFF"));
    // Only the left and bottom edges were set, so another edge must not appear at all.
    EXPECT_FALSE(rotated.borders.contains(QStringLiteral("Top")));
    EXPECT_EQ(s.merges, QStringList({QStringLiteral("A2:B4")}));

    // 20 against 8 would be 2.5 times; asking for more than twice leaves room for the padding that
    // is part of a column's width.
    EXPECT_GT(s.ColumnPoints(0), 2 * s.ColumnPoints(1)) << "20 characters against the standard 8";
    EXPECT_DOUBLE_EQ(s.RowPoints(2), 30);
    EXPECT_EQ(s.pageBreaks, QList<int>({2}));
    EXPECT_EQ(s.orientation, QStringLiteral("landscape"));
    EXPECT_DOUBLE_EQ(s.margins.value(QStringLiteral("left")), 36);
    EXPECT_DOUBLE_EQ(s.margins.value(QStringLiteral("top")), 72);
    EXPECT_TRUE(s.hideGrid);
    EXPECT_FALSE(sheets[1].hideGrid);

    ASSERT_EQ(s.objects.size(), 2);
    // The bitmap is stored as PNG, while the metafile stays a vector picture.
    EXPECT_EQ(s.objects[0].imageType, QStringLiteral("png"));
    EXPECT_EQ(s.objects[1].imageType, QStringLiteral("emf"));
    EXPECT_TRUE(s.objects[0].offset.startsWith(QStringLiteral("0.5 0.5 "))) << s.objects[0].offset.toStdString();
    EXPECT_EQ(s.objects[0].bound.left(2), QStringLiteral("D2"));
    // The reader puts a corner on a cell's left edge at the full width of the cell before.
    EXPECT_EQ(s.objects[1].bound.left(2), QStringLiteral("F1"));
    // The picture was placed at column 6, which is G, offset 0. The reader reports that same edge
    // as column F at offset 1.
    EXPECT_TRUE(s.objects[1].offset.startsWith(QStringLiteral("1 0 "))) << s.objects[1].offset.toStdString();
}

// A stream past 109 sectors of allocation table needs DIFAT sectors; the
// reader still finds every byte.
TEST(Biff8Writer, ALargeWorkbookExtendsItsAllocationTable)
{
    if (!testsupport::SsconvertAvailable())
        GTEST_SKIP() << "ssconvert is needed";
    TwawXLSWorkbook book;
    TwawXLSWorksheet& sheet = book.AddSheet();
    // 480 texts of 8000 characters at two bytes each come to 7,680,000 bytes, a little over the
    // limit checked below. Only 26 of the texts differ, so the size depends on each cell's text
    // being stored separately.
    const int cells = 480;
    for (int r = 0; r < cells; ++r)
        sheet.GetRangeSp(0, r, 0, r).SetValue(Variant(QString(8000, QChar(u'a' + r % 26))));
    QTemporaryDir dir;
    const QString file = Save(book, dir);
    // 109 table sectors with 128 entries each, every entry standing for a 512-byte sector, cover
    // 7,143,424 bytes. The file must be larger, or the test would not reach the extended table.
    EXPECT_GT(QFileInfo(file).size(), 109LL * 128 * 512);
    const auto csv = testsupport::SsconvertSheetsToCsv(file);
    ASSERT_TRUE(csv.ok) << csv.messages.toStdString();
    EXPECT_EQ(csv.messages, QString());
    ASSERT_EQ(csv.outputs.size(), 1);
    // Skipping empty parts drops the piece after the final line break, which would otherwise make
    // 481 lines.
    const QStringList lines = csv.outputs[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), cells);
    // The last row lies at the far end of the data: 479 % 26 is 11, so it must be all "l".
    EXPECT_EQ(lines[cells - 1], QString(8000, QChar(u'a' + (cells - 1) % 26)));
}

} // namespace
} // namespace platform
