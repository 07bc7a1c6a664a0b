/*
 * Exports report pages with TfrxXLSExport and checks what independent spreadsheet programs find in
 * the file. The table kCases supplies the pages, the options and the expectations; Runs() turns
 * each case into one run per fill, and the parameterised test builds, exports, reads back and
 * checks. Further tests cover the row limit of a sheet, failed and cancelled exports and opening
 * the result. The last ones call the number parser and the in-memory workbook directly, with no
 * report pages, and compare cell by cell or byte by byte.
 */
#include "vizadivive/exports/xls_export.h"

#include "export_harness.h"
#include "platform/graphics/bitmap.h"
#include "platform/office/biff8_writer.h"
#include "platform/runtime/streams.h"
#include "spreadsheet_reader.h"
#include "test_support.h"
#include "vizadivive/engine/progress.h"
#include "vizadivive/exports/xls_automation.h"
#include "vizadivive/model/components/views.h"

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

// Pages built in code, exported to a spreadsheet file and read back by
// ssconvert: the values through its CSV, everything else through its XML.
namespace vizadivive {
namespace {

using testing::RunExport;
using testing::TestPages;
using testsupport::GnumericSheet;
using testsupport::GnumericStyle;

// What one export gave when read back: a CSV text per sheet, the parsed sheets and the notes of
// the report. Nothing in it refers to the file, which is already deleted when a check runs.
struct XlsRead {
    QStringList csv;
    QList<GnumericSheet> sheets;
    QStringList errors;

    // Takes the first sheet without a test, so the list must not be empty; ExportAndRead puts in a
    // blank sheet when the XML yields none. Rows and columns of the accessors below count from 0,
    // so (0, 1) is cell B1.
    const GnumericSheet& Sheet() const { return sheets.front(); }
    // The cell's text and type ("60 text", "40 number"), "" when empty.
    QString Cell(int row, int column) const
    {
        const auto* cell = Sheet().Cell(row, column);
        return cell == nullptr ? QString() : QString::number(cell->valueType) + QLatin1Char(' ') + cell->text;
    }
    QString Style(int row, int column, const char* attribute) const
    {
        return Sheet().StyleAt(row, column).attributes.value(QString::fromLatin1(attribute));
    }
};

// Exports the pages and reads the file back; ssconvert must say nothing,
// and LibreOffice Calc must read the same cells.
XlsRead ExportAndRead(TfrxXLSExport& xls, TestPages& pages)
{
    XlsRead read;
    // The directory goes away on return, so both conversions and the Calc comparison have to
    // happen inside this function.
    QTemporaryDir dir;
    xls.ShowDialog = false;
    xls.ShowProgress = false;
    xls.FileName = dir.filePath(QStringLiteral("book.xls"));
    // A gtest ASSERT cannot be used in a function that returns a value. A failed export is
    // recorded and the reading goes on with whatever is there.
    EXPECT_TRUE(RunExport(xls, pages)) << pages.report->Errors().join(QLatin1Char('\n')).toStdString();
    // Notes are kept even after a successful export: the case with 300 columns succeeds and still
    // expects one.
    read.errors = pages.report->Errors();
    const auto csv = testsupport::SsconvertSheetsToCsv(xls.FileName);
    EXPECT_TRUE(csv.ok && csv.messages.isEmpty()) << csv.messages.toStdString();
    read.csv = csv.outputs;
    // Calc is a second opinion where it is installed. Without it the cells rest on ssconvert
    // alone.
    if (testsupport::CalcAvailable()) {
        EXPECT_EQ(testsupport::CalcDisagreement(xls.FileName, csv.outputs), QString());
    }
    const auto xml = testsupport::SsconvertToXml(xls.FileName);
    EXPECT_TRUE(xml.ok && xml.messages.isEmpty()) << xml.messages.toStdString();
    read.sheets = testsupport::ReadGnumericXml(xml.outputs.value(0));
    // Keeps Sheet() valid after a failed conversion, so the checks report wrong values and do not
    // read from an empty list.
    if (read.sheets.isEmpty())
        read.sheets.append(GnumericSheet{});
    return read;
}

// Separators left empty make the exporter read a point as the decimal sign and a comma as
// grouping, so "-1,000.50" becomes -1000.5. Passing "," and "." turns the two round, as for
// "1.234,5".
TfrxMemoView* Numeric(TfrxReportPage* page, double l, double t, const QString& text, const QString& format,
                      const QString& decimal = {}, const QString& thousand = {})
{
    TfrxMemoView* memo = TestPages::Memo(page, l, t, 80, 20, text);
    memo->DisplayFormat()->SetKind(TfrxFormatKind::fkNumeric);
    memo->DisplayFormat()->SetFormatStr(format);
    memo->DisplayFormat()->SetDecimalSeparator(decimal);
    memo->DisplayFormat()->SetThousandSeparator(thousand);
    return memo;
}

TfrxPictureView* Picture(TfrxReportPage* page, double l, double t, double w, double h)
{
    auto* view = new TfrxPictureView(TestPages::Band(page));
    view->SetBounds(l, t, w, h);
    // Stretching makes the given bounds decide the size, not the 32 pixels of the bitmap, so a
    // check can compare the exported size with the bounds.
    view->SetStretched(true);
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    auto bitmap = std::make_unique<platform::TBitmap>();
    bitmap->SetImage(image);
    view->Picture()->SetGraphic(std::move(bitmap));
    return view;
}

// A row of memos 80 pixels wide and 20 high at row r.
void Row(TfrxReportPage* page, int r, const QStringList& texts)
{
    // An empty text leaves a gap: the following memos keep their own column, as the position comes
    // from the index i.
    for (int i = 0; i < texts.size(); ++i)
        if (!texts[i].isEmpty())
            TestPages::Memo(page, i * 80, r * 20, 80, 20, texts[i]);
}

enum class Fill { Fast, Standard, Both };

// One row of the table. `options` may be null, which leaves the exporter's defaults; `build` and
// `check` are called without a test and must be set. The flag passed to `check` tells which fill
// ran, for cases where the two are meant to differ.
struct XlsCase {
    const char* name;
    Fill fill;
    std::function<void(TfrxXLSExport&)> options;
    std::function<void(TestPages&)> build;
    std::function<void(const XlsRead&, bool fast)> check;
};

const XlsCase kCases[] = {
    {"typed values: text kept as text, numbers as numbers with their formats", Fill::Both, nullptr,
     [](TestPages& p) {
         // Eight memos side by side, 80 pixels apart, fill columns A to H of one row; the check
         // addresses them as columns 0 to 7.
         TfrxReportPage* page = p.AddPage();
         TestPages::Memo(page, 0, 0, 80, 20, QStringLiteral("0012"));
         // With the comma as decimal sign the text means 1234.5. The format %2.1n asks for
         // grouping and one decimal, which a sheet writes as #,##0.0.
         Numeric(page, 80, 0, QStringLiteral("1.234,5"), QStringLiteral("%2.1n"), QStringLiteral(","),
                 QStringLiteral("."));
         Numeric(page, 160, 0, QStringLiteral("3.14"), QStringLiteral("%2.2f"));
         Numeric(page, 240, 0, QString(), QStringLiteral("%2.2f"));
         TestPages::Memo(page, 320, 0, 80, 20, QStringLiteral("=SUM(A1)"));
         Numeric(page, 400, 0, QStringLiteral("12 kg (3)"), QStringLiteral("%g"));
         Numeric(page, 480, 0, QStringLiteral("-1,000.50"), QStringLiteral("%2.2n"));
         Numeric(page, 560, 0, QStringLiteral("7"), QStringLiteral("%d"));
     },
     [](const XlsRead& r, bool) {
         EXPECT_EQ(r.Cell(0, 0), QStringLiteral("60 0012")) << "the zeros stay";
         EXPECT_EQ(r.Cell(0, 1), QStringLiteral("40 1234.5"));
         EXPECT_EQ(r.Style(0, 1, "Format"), QStringLiteral("#,##0.0"));
         // The type is checked apart from the value, and the value is compared as a double, so it
         // does not matter how many digits the reader prints.
         EXPECT_EQ(r.Sheet().Cell(0, 2)->valueType, 40);
         EXPECT_DOUBLE_EQ(r.Sheet().Cell(0, 2)->text.toDouble(), 3.14);
         EXPECT_EQ(r.Style(0, 2, "Format"), QStringLiteral("0.00"));
         EXPECT_EQ(r.Cell(0, 3), QString()) << "an empty numeric cell";
         // With no value to show, the cell takes no number format either, although the memo has
         // one.
         EXPECT_EQ(r.Style(0, 3, "Format"), QStringLiteral("General"));
         EXPECT_EQ(r.Cell(0, 4), QStringLiteral("60 =SUM(A1)")) << "never a formula";
         EXPECT_EQ(r.Cell(0, 5), QStringLiteral("60 12 kg (3)")) << "no number hides in it";
         EXPECT_EQ(r.Cell(0, 6), QStringLiteral("40 -1000.5"));
         EXPECT_EQ(r.Style(0, 6, "Format"), QStringLiteral("#,##0.00"));
         EXPECT_EQ(r.Style(0, 7, "Format"), QStringLiteral("0")) << "an integer format shows 0 as 0";
         // Splitting at commas is enough here: none of the plain texts holds one, and the numbers
         // arrive without grouping. The count of 8 is asserted before the fields are indexed.
         const QStringList fields = r.csv.value(0).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(','));
         ASSERT_EQ(fields.size(), 8);
         EXPECT_EQ(fields[0], QStringLiteral("0012"));
         EXPECT_DOUBLE_EQ(fields[1].toDouble(), 1234.5);
         EXPECT_DOUBLE_EQ(fields[2].toDouble(), 3.14);
         EXPECT_EQ(fields[3], QString());
         EXPECT_EQ(fields[4], QStringLiteral("=SUM(A1)"));
         EXPECT_EQ(fields[5], QStringLiteral("\"12 kg (3)\""));
         EXPECT_DOUBLE_EQ(fields[6].toDouble(), -1000.5);
     }},
    {"as text writes every value as text", Fill::Both, [](TfrxXLSExport& f) { f.AsText = true; },
     [](TestPages& p) {
         TfrxReportPage* page = p.AddPage();
         // The memo has a numeric format and a text that would parse, so it is the option alone
         // that makes this cell text.
         Numeric(page, 0, 0, QStringLiteral("12.5"), QStringLiteral("%2.1f"));
         TestPages::Memo(page, 80, 0, 80, 20, QStringLiteral("0012"));
     },
     [](const XlsRead& r, bool) {
         EXPECT_EQ(r.Cell(0, 0), QStringLiteral("60 12.5"));
         EXPECT_EQ(r.Cell(0, 1), QStringLiteral("60 0012"));
     }},
    {"a text without a number format stays the text it shows, a formula and an apostrophe too", Fill::Both, nullptr,
     [](TestPages& p) {
         Row(p.AddPage(), 0,
             {QStringLiteral("12.5"), QStringLiteral("=SUM(A1)"), QStringLiteral("01"), QStringLiteral("'7")});
     },
     [](const XlsRead& r, bool) {
         EXPECT_EQ(r.Cell(0, 0), QStringLiteral("60 12.5"));
         EXPECT_EQ(r.Cell(0, 1), QStringLiteral("60 =SUM(A1)"));
         EXPECT_EQ(r.Cell(0, 2), QStringLiteral("60 01"));
         EXPECT_EQ(r.Cell(0, 3), QStringLiteral("60 '7")) << "the apostrophe is part of the text";
     }},
    {"1000 characters are cut to 900 with TruncateLongTexts", Fill::Both, nullptr,
     [](TestPages& p) { TestPages::Memo(p.AddPage(), 0, 0, 200, 20, QString(1000, QLatin1Char('x'))); },
     [](const XlsRead& r, bool) { EXPECT_EQ(r.Sheet().Cell(0, 0)->text.size(), 900); }},
    {"1000 characters stay whole without TruncateLongTexts", Fill::Both,
     [](TfrxXLSExport& f) { f.TruncateLongTexts = false; },
     [](TestPages& p) { TestPages::Memo(p.AddPage(), 0, 0, 200, 20, QString(1000, QLatin1Char('x'))); },
     [](const XlsRead& r, bool) { EXPECT_EQ(r.Sheet().Cell(0, 0)->text.size(), 1000); }},
    {"rotations of 90, 300 and 180 degrees", Fill::Both, nullptr,
     [](TestPages& p) {
         // All three memos are aligned right and bottom, so the check can follow where each
         // alignment goes once the text is turned.
         TfrxReportPage* page = p.AddPage();
         const int angles[] = {90, 300, 180};
         for (int i = 0; i < 3; ++i) {
             TfrxMemoView* memo = TestPages::Memo(page, i * 80, 0, 80, 60, QStringLiteral("r%1").arg(angles[i]));
             memo->SetRotation(angles[i]);
             memo->SetHAlign(TfrxHAlign::haRight);
             memo->SetVAlign(TfrxVAlign::vaBottom);
         }
     },
     [](const XlsRead& r, bool fast) {
         if (!fast) {
             for (int c = 0; c < 3; ++c)
                 EXPECT_EQ(r.Style(0, c, "Rotation"), QStringLiteral("0")) << "the standard fill does not rotate";
             return;
         }
         EXPECT_EQ(r.Style(0, 0, "Rotation"), QStringLiteral("90"));
         // Turned a quarter, the text's right alignment runs to the top.
         EXPECT_EQ(r.Style(0, 0, "VAlign"), QStringLiteral("GNM_VALIGN_TOP"));
         // In the same way the bottom of the turned text faces right, so the bottom alignment
         // becomes the horizontal one.
         EXPECT_EQ(r.Style(0, 0, "HAlign"), QStringLiteral("GNM_HALIGN_RIGHT"));
         EXPECT_EQ(r.Style(0, 1, "Rotation"), QStringLiteral("300")) << "60 degrees clockwise";
         // A text of 180 degrees is not turned at all, so its alignments stay on their own axes.
         EXPECT_EQ(r.Style(0, 2, "Rotation"), QStringLiteral("0"));
         EXPECT_EQ(r.Style(0, 2, "HAlign"), QStringLiteral("GNM_HALIGN_RIGHT"));
         EXPECT_EQ(r.Style(0, 2, "VAlign"), QStringLiteral("GNM_VALIGN_BOTTOM"));
     }},
    {"column widths by 8 pixels and row heights by 1.315", Fill::Both, nullptr,
     [](TestPages& p) {
         TfrxReportPage* page = p.AddPage();
         TestPages::Memo(page, 0, 0, 80, 60, QStringLiteral("title"));
         TestPages::Memo(page, 80, 0, 160, 60, QStringLiteral("wide"));
         // These rows begin at 3 * 20 = 60 pixels, just below the tall memos, so they become sheet
         // rows 1 to 3 under the title row 0.
         for (int r = 3; r < 6; ++r)
             Row(page, r, {QStringLiteral("a%1").arg(r), QString()});
     },
     [](const XlsRead& r, bool fast) {
         const GnumericSheet& s = r.Sheet();
         // The widths are 80 / 8 = 10 and 160 / 8 = 20 characters, hence the ratio of 2.
         EXPECT_NEAR(s.ColumnPoints(1) / s.ColumnPoints(0), 2.0, 0.01);
         // Gnumeric gives a column of n characters about 5.25 points each.
         EXPECT_NEAR(s.ColumnPoints(0), 10 * 5.25, 1);
         // 60 / 1.315 and 20 / 1.315 points; the fast fill keeps quarter points.
         EXPECT_DOUBLE_EQ(s.RowPoints(0), fast ? 45.75 : 45.65);
         for (int row = 1; row < 4; ++row)
             EXPECT_DOUBLE_EQ(s.RowPoints(row), fast ? 15.25 : 15.2) << row;
     }},
    {"fonts, borders and alignments", Fill::Both, nullptr,
     [](TestPages& p) {
         TfrxMemoView* memo = TestPages::Memo(p.AddPage(), 0, 0, 160, 40, QStringLiteral("styled"), ftLeft | ftBottom);
         memo->Font()->SetName(QStringLiteral("Courier New"));
         memo->Font()->SetSize(14);
         memo->Font()->SetStyle(platform::fsBold | platform::fsItalic | platform::fsUnderline | platform::fsStrikeOut);
         memo->Font()->SetColor(platform::clBlue);
         memo->SetHAlign(TfrxHAlign::haCenter);
         memo->SetVAlign(TfrxVAlign::vaCenter);
     },
     [](const XlsRead& r, bool) {
         const GnumericStyle style = r.Sheet().StyleAt(0, 0);
         EXPECT_EQ(style.font.value(QStringLiteral("Name")), QStringLiteral("Courier New"));
         EXPECT_EQ(style.font.value(QStringLiteral("Unit")), QStringLiteral("14"));
         for (const char* flag : {"Bold", "Italic", "Underline", "StrikeThrough"})
             EXPECT_EQ(style.font.value(QString::fromLatin1(flag)), QStringLiteral("1")) << flag;
         // Each channel is written as 16 bits in hexadecimal, so full blue is FFFF and the two
         // others 0.
         EXPECT_EQ(style.attributes.value(QStringLiteral("Fore")), QStringLiteral("0:0:FFFF"));
         EXPECT_EQ(style.attributes.value(QStringLiteral("HAlign")), QStringLiteral("GNM_HALIGN_CENTER"));
         EXPECT_EQ(style.attributes.value(QStringLiteral("VAlign")), QStringLiteral("GNM_VALIGN_CENTER"));
         EXPECT_EQ(style.attributes.value(QStringLiteral("WrapText")), QStringLiteral("1"));
         // Exactly the two edges of the memo's frame may appear; a border on the top or right
         // would add a key.
         EXPECT_EQ(style.borders.keys(), QStringList({QStringLiteral("Bottom"), QStringLiteral("Left")}));
         EXPECT_TRUE(style.borders.value(QStringLiteral("Left")).startsWith(QStringLiteral("1 ")));
     }},
    {"fills: a colour, white and none", Fill::Both, nullptr,
     [](TestPages& p) {
         TfrxReportPage* page = p.AddPage();
         Row(page, 0, {QStringLiteral("red"), QStringLiteral("white"), QStringLiteral("none")});
         const platform::TColor colours[] = {platform::clRed, platform::clWhite, platform::clNone};
         int i = 0;
         // Relies on the band listing its objects in the order they were made, so red, white and
         // none meet the memos with those texts. The cast is valid because Row puts nothing but
         // memos on the band.
         for (TfrxComponent* memo : TestPages::Band(page)->Objects())
             static_cast<TfrxMemoView*>(memo)->SetColor(colours[i++]);
     },
     [](const XlsRead& r, bool fast) {
         EXPECT_EQ(r.Style(0, 0, "Shade"), QStringLiteral("1"));
         EXPECT_EQ(r.Style(0, 0, "Back"), QStringLiteral("FFFF:0:0"));
         // The fast fill leaves white cells unfilled; the standard one fills every style.
         EXPECT_EQ(r.Style(0, 1, "Shade"), fast ? QStringLiteral("0") : QStringLiteral("1"));
         // White is stored as the background in both fills, even where the fast one leaves the
         // pattern off, so the pattern tells a filled cell from an unfilled one.
         EXPECT_EQ(r.Style(0, 1, "Back"), QStringLiteral("FFFF:FFFF:FFFF"));
         EXPECT_EQ(r.Style(0, 2, "Shade"), fast ? QStringLiteral("0") : QStringLiteral("1"));
     }},
    {"an object over 2 × 3 cells is one merged cell", Fill::Both, nullptr,
     [](TestPages& p) {
         TfrxReportPage* page = p.AddPage();
         TestPages::Memo(page, 0, 0, 160, 60, QStringLiteral("merged"), ftLeft | ftRight | ftTop | ftBottom);
         // The neighbours make the grid: these three cut the big memo's height into three rows,
         // and the row below cuts its width at 80 pixels. Without them it would fit a single cell
         // and nothing would be merged.
         for (int r = 0; r < 3; ++r)
             TestPages::Memo(page, 160, r * 20, 80, 20, QStringLiteral("r%1").arg(r));
         Row(page, 3, {QStringLiteral("a"), QStringLiteral("b")});
     },
     [](const XlsRead& r, bool) {
         EXPECT_EQ(r.Sheet().merges, QStringList({QStringLiteral("A1:B3")}));
         EXPECT_EQ(r.Cell(0, 0), QStringLiteral("60 merged"));
         EXPECT_EQ(r.Sheet().StyleAt(0, 0).borders.size(), 4);
         // The text stands in the top left cell alone; the other places of the merged area read as
         // empty fields.
         EXPECT_EQ(r.csv.value(0), QStringLiteral("merged,,r0\n,,r1\n,,r2\na,b,\n"));
     }},
    {"merging off keeps the cells apart", Fill::Both, [](TfrxXLSExport& f) { f.MergeCells = false; },
     [](TestPages& p) {
         TfrxReportPage* page = p.AddPage();
         TestPages::Memo(page, 0, 0, 160, 20, QStringLiteral("wide"));
         // Cuts the wide memo into two columns. With merging on it would cover A1:B1, so the empty
         // merge list shows that the option worked.
         Row(page, 1, {QStringLiteral("a"), QStringLiteral("b")});
     },
     [](const XlsRead& r, bool) {
         EXPECT_TRUE(r.Sheet().merges.isEmpty());
         EXPECT_EQ(r.Cell(0, 0), QStringLiteral("60 wide"));
     }},
    {"a picture anchored at its cell as PNG", Fill::Both, [](TfrxXLSExport& f) { f.ExportEMF = false; },
     [](TestPages& p) {
         TfrxReportPage* page = p.AddPage();
         Row(page, 0, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
         Picture(page, 80, 20, 64, 64);
         // Starts at 100 pixels, below the picture's end at 20 + 64 = 84, so the picture shares no
         // cell with the texts.
         Row(page, 5, {QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")});
     },
     [](const XlsRead& r, bool fast) {
         ASSERT_EQ(r.Sheet().objects.size(), 1);
         const auto& picture = r.Sheet().objects[0];
         EXPECT_EQ(picture.imageType, QStringLiteral("png"));
         // Column B, row 2; the fast fill moves the picture one point into its cell.
         const QPointF at = r.Sheet().ObjectTopLeft(picture);
         if (fast) {
             // The whole part is the column or row counted from 0, the fraction the way into it.
             // One point in a column of about 52 points is roughly 0.02, so the result lies just
             // above 1.
             EXPECT_GT(at.x(), 1.0);
             EXPECT_LT(at.x(), 1.1);
             EXPECT_GT(at.y(), 1.0);
             EXPECT_LT(at.y(), 1.1);
         } else {
             EXPECT_DOUBLE_EQ(at.x(), 1.0);
             EXPECT_DOUBLE_EQ(at.y(), 1.0);
         }
         // The fourth number of the offset should be 64 / 1.38, about 46.4. Half a unit of leeway
         // absorbs rounding.
         EXPECT_NEAR(picture.offset.section(QLatin1Char(' '), 3, 3).toDouble(), 64 / 1.38, 0.5);
     }},
    {"a picture as EMF", Fill::Fast, nullptr,
     [](TestPages& p) {
         TfrxReportPage* page = p.AddPage();
         Row(page, 0, {QStringLiteral("a"), QStringLiteral("b")});
         Picture(page, 0, 20, 64, 64);
     },
     [](const XlsRead& r, bool) {
         ASSERT_EQ(r.Sheet().objects.size(), 1);
         EXPECT_EQ(r.Sheet().objects[0].imageType, QStringLiteral("emf"));
         const QPointF at = r.Sheet().ObjectTopLeft(r.Sheet().objects[0]);
         // Cutting to a whole number drops the small shift that the fast fill adds inside the
         // cell, leaving the row and the column.
         EXPECT_EQ(int(at.y()), 1);
         EXPECT_EQ(int(at.x()), 0);
     }},
    {"pictures off drops pictures, lines and shapes", Fill::Both, [](TfrxXLSExport& f) { f.ExportPictures = false; },
     [](TestPages& p) {
         TfrxReportPage* page = p.AddPage();
         Row(page, 0, {QStringLiteral("a"), QStringLiteral("b")});
         // The picture, the line and the shape all lie below the text row. The CSV must end after
         // that row, so the dropped objects may not leave empty rows behind either.
         Picture(page, 0, 20, 64, 64);
         auto* line = new TfrxLineView(TestPages::Band(page));
         line->SetBounds(0, 100, 160, 0);
         auto* shape = new TfrxShapeView(TestPages::Band(page));
         shape->SetBounds(0, 120, 80, 40);
         shape->SetShape(TfrxShapeKind::skEllipse);
     },
     [](const XlsRead& r, bool) {
         EXPECT_TRUE(r.Sheet().objects.isEmpty());
         EXPECT_EQ(r.csv.value(0), QStringLiteral("a,b\n"));
     }},
    {"three pages, a break where each next page begins", Fill::Both, nullptr,
     [](TestPages& p) {
         // Each page gives two rows and each page after the first is preceded by a gap row: page 1
         // takes rows 0 and 1, the gap is 2, page 2 takes 3 and 4, the gap is 5, and page 3 begins
         // at 6.
         for (int i = 1; i <= 3; ++i) {
             TfrxReportPage* page = p.AddPage(400, 200);
             Row(page, 0, {QStringLiteral("p%1").arg(i), QStringLiteral("x")});
             Row(page, 1, {QStringLiteral("q%1").arg(i), QStringLiteral("y")});
         }
     },
     [](const XlsRead& r, bool) {
         const GnumericSheet& s = r.Sheet();
         // Every page after the first begins below a half-pixel gap row.
         for (int row : {3, 6})
             EXPECT_EQ(s.Cell(row, 0)->text.left(1), QStringLiteral("p")) << row;
         EXPECT_EQ(s.pageBreaks, QList<int>({2, 5})) << "the gap row opens each page; the last page needs none";
     }},
    {"page breaks off", Fill::Both, [](TfrxXLSExport& f) { f.PageBreaks = false; },
     [](TestPages& p) {
         // Two pages are needed, since a single one would have no break in either setting.
         for (int i = 1; i <= 2; ++i)
             Row(p.AddPage(400, 200), 0, {QStringLiteral("p%1").arg(i)});
     },
     [](const XlsRead& r, bool) { EXPECT_TRUE(r.Sheet().pageBreaks.isEmpty()); }},
    {"the first page's margins and orientation, grid lines off", Fill::Both,
     [](TfrxXLSExport& f) { f.GridLines = false; },
     [](TestPages& p) {
         TfrxReportPage* first = p.AddPage(1123, 794);
         // The four margins differ, so a mix-up between the sides would show. The second page
         // keeps the default orientation, and its setup must not replace the first one's.
         first->SetOrientation(poLandscape);
         first->SetLeftMargin(10);
         first->SetTopMargin(20);
         first->SetRightMargin(5);
         first->SetBottomMargin(15);
         Row(first, 0, {QStringLiteral("landscape")});
         Row(p.AddPage(), 0, {QStringLiteral("portrait")});
     },
     [](const XlsRead& r, bool) {
         const GnumericSheet& s = r.Sheet();
         EXPECT_EQ(s.orientation, QStringLiteral("landscape"));
         // Millimetres times 2.6.
         EXPECT_NEAR(s.margins.value(QStringLiteral("left")), 26, 0.01);
         EXPECT_NEAR(s.margins.value(QStringLiteral("top")), 52, 0.01);
         EXPECT_NEAR(s.margins.value(QStringLiteral("right")), 13, 0.01);
         EXPECT_NEAR(s.margins.value(QStringLiteral("bottom")), 39, 0.01);
         EXPECT_TRUE(s.hideGrid);
     }},
    {"300 columns: the first 256 and a note for the rest", Fill::Both, nullptr,
     [](TestPages& p) {
         TfrxReportPage* page = p.AddPage(3000, 200);
         // Each memo holds its column number counted from 1, so the last field that survives names
         // the column where the sheet ends.
         for (int c = 0; c < 300; ++c)
             TestPages::Memo(page, c * 10, 0, 10, 20, QString::number(c + 1));
     },
     [](const XlsRead& r, bool) {
         const QStringList fields = r.csv.value(0).trimmed().split(QLatin1Char(','));
         ASSERT_EQ(fields.size(), 256);
         EXPECT_EQ(fields.back(), QStringLiteral("256"));
         // The export itself counts as successful; the loss is told by a single note that names
         // the first and the last column left out.
         ASSERT_EQ(r.errors.size(), 1);
         EXPECT_TRUE(r.errors[0].contains(QStringLiteral("257")) && r.errors[0].contains(QStringLiteral("300")))
             << r.errors[0].toStdString();
     }},
};

// Points into kCases, which lives as long as the program, so the parameters gtest stores stay
// valid.
struct XlsRun {
    const XlsCase* c;
    bool fast;
};

// A case marked Both yields two runs, the fast one first; a case for one fill yields one.
std::vector<XlsRun> Runs()
{
    std::vector<XlsRun> runs;
    for (const XlsCase& c : kCases) {
        if (c.fill != Fill::Standard)
            runs.push_back({&c, true});
        if (c.fill != Fill::Fast)
            runs.push_back({&c, false});
    }
    return runs;
}

class XlsExport : public ::testing::TestWithParam<XlsRun> {};

TEST_P(XlsExport, ASpreadsheetReaderSeesThePages)
{
    if (!testsupport::SsconvertAvailable())
        GTEST_SKIP() << "ssconvert is needed";
    const XlsRun& run = GetParam();
    TestPages pages;
    run.c->build(pages);
    auto xls = TfrxXLSExport::CreateNoRegister();
    // The fill is chosen before the case's own options are applied, so those are the last to
    // change the exporter.
    xls->FastExport = run.fast;
    if (run.c->options)
        run.c->options(*xls);
    const XlsRead read = ExportAndRead(*xls, pages);
    run.c->check(read, run.fast);
}

INSTANTIATE_TEST_SUITE_P(
    Table, XlsExport, ::testing::ValuesIn(Runs()), [](const ::testing::TestParamInfo<XlsRun>& info) {
        // Test names may hold letters, digits and underscores, so every stretch of other
        // characters becomes one underscore: "page breaks off" ends as page_breaks_off_fast. The
        // suffix keeps the two runs of a case apart, as gtest requires unique names.
        QString name = QString::fromUtf8(info.param.c->name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return (name + (info.param.fast ? QStringLiteral("_fast") : QStringLiteral("_standard"))).toStdString();
    });

// More rows than a sheet holds: the sheet ends before the report page that
// would cross the limit and the rest follows on a second sheet; every row
// arrives, in order.
TEST(XlsExportLimits, RowsBeyondASheetContinueOnTheNextFromAPageStart)
{
    if (!testsupport::SsconvertAvailable())
        GTEST_SKIP() << "ssconvert is needed";
    // A sheet of this format holds 65536 rows. Two pages make 50000 and fit, while the third would
    // bring it to 75000, so the split has to fall between the second and the third page.
    const int perPage = 25000;
    TestPages pages;
    for (int p = 0; p < 3; ++p) {
        TfrxReportPage* page = pages.AddPage(100, perPage * 2);
        for (int r = 0; r < perPage; ++r)
            TestPages::Memo(page, 0, r * 2, 100, 2, QString::number(p * perPage + r));
    }
    auto xls = TfrxXLSExport::CreateNoRegister();
    xls->ShowDialog = false;
    xls->ShowProgress = false;
    xls->ExportStyles = false;
    QTemporaryDir dir;
    xls->FileName = dir.filePath(QStringLiteral("long.xls"));
    ASSERT_TRUE(RunExport(*xls, pages)) << pages.report->Errors().join(QLatin1Char('\n')).toStdString();
    const auto csv = testsupport::SsconvertSheetsToCsv(xls->FileName);
    ASSERT_TRUE(csv.ok && csv.messages.isEmpty()) << csv.messages.toStdString();
    ASSERT_EQ(csv.outputs.size(), 2);
    QStringList first = csv.outputs[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList second = csv.outputs[1].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(first.front(), QStringLiteral("0"));
    // With 25000 rows a page the first sheet ends with 49999 and the second begins with 50000. The
    // sheet stops short of its limit rather than dividing a page.
    EXPECT_EQ(first.back(), QString::number(2 * perPage - 1));
    EXPECT_EQ(second.front(), QString::number(2 * perPage)) << "the second sheet begins with the third page";
    first += second;
    QStringList values;
    // Rows without a value, such as the gaps between pages, come out blank or as a pair of quotes.
    // They are dropped so that the position in the list equals the number written.
    for (const QString& line : first)
        if (!line.trimmed().isEmpty() && line != QStringLiteral("\"\""))
            values << line;
    ASSERT_EQ(values.size(), 3 * perPage);
    // With the count checked, a sample of every 997th value is enough to notice rows lost, doubled
    // or out of order. The step misses the last value, which is therefore compared on its own.
    for (int i = 0; i < values.size(); i += 997)
        EXPECT_EQ(values[i], QString::number(i));
    EXPECT_EQ(values.back(), QString::number(3 * perPage - 1));
}

// A failed export and a cancelled one write nothing; an existing file stays.
TEST(XlsExportLimits, AFailedOrCancelledExportLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old.xls"));
    ASSERT_TRUE(testsupport::WriteFileBytes(old, "old"));

    TestPages pages;
    Row(pages.AddPage(), 0, {QStringLiteral("a")});
    auto xls = TfrxXLSExport::CreateNoRegister();
    xls->ShowDialog = false;
    xls->ShowProgress = false;
    // The folder does not exist, so the file cannot be made. The export has to return false and
    // report it.
    xls->FileName = dir.filePath(QStringLiteral("no-such-folder/new.xls"));
    EXPECT_FALSE(RunExport(*xls, pages));
    ASSERT_FALSE(pages.report->Errors().isEmpty()) << "the target that cannot be made is reported";
    EXPECT_FALSE(QFile::exists(xls->FileName));

    // Cancel in the progress window: the first step stops and nothing is saved.
    xls->FileName = old;
    xls->ShowProgress = true;
    QTimer poll;
    // RunExport does not return until the export is over, so the click has to come from inside its
    // event processing. A timer of interval 0 fires on each pass and looks for the window until it
    // is there.
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* progress = dynamic_cast<TfrxProgress*>(window);
                progress != nullptr && progress->isVisible() && progress->CancelB->isVisible()) {
                QTest::mouseClick(progress->CancelB, Qt::LeftButton);
                // Stopping has two uses: Cancel is clicked once, and an inactive timer later
                // proves that the window with its button was seen.
                poll.stop();
            }
    });
    poll.start(0);
    // The first export left its error in the same report; it is removed before the report is used
    // again.
    pages.report->Errors().clear();
    RunExport(*xls, pages);
    EXPECT_FALSE(poll.isActive()) << "the export showed no progress window with Cancel";
    // The old bytes show that the target was not opened for writing before the export was
    // complete.
    EXPECT_EQ(testsupport::ReadFileBytes(old), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("old.xls")}))
        << "no temporary file is left behind";
}

// Open after export hands the finished file to the opener, once.
TEST(XlsExportLimits, OpenAfterExportOpensTheWrittenFile)
{
    QStringList opened;
    // Replaces the opener for the whole program with one that notes the names and starts nothing.
    // It holds a reference to the local list, so it has to be taken out again before the test
    // ends.
    frxSetExportFileOpener([&opened](const QString& name) { opened << name; });
    TestPages pages;
    Row(pages.AddPage(), 0, {QStringLiteral("a")});
    auto xls = TfrxXLSExport::CreateNoRegister();
    xls->ShowDialog = false;
    xls->ShowProgress = false;
    xls->OpenExcelAfterExport = true;
    QTemporaryDir dir;
    xls->FileName = dir.filePath(QStringLiteral("open.xls"));
    // This must stay an EXPECT: an ASSERT would leave the test here, with the opener still
    // pointing at a list that no longer exists.
    EXPECT_TRUE(RunExport(*xls, pages));
    frxSetExportFileOpener(nullptr);
    EXPECT_EQ(opened, QStringList({xls->FileName}));
    // The file has to be complete when it is handed over; these bytes open the compound file
    // container in which such workbooks are stored.
    EXPECT_TRUE(testsupport::ReadFileBytes(xls->FileName).startsWith("\xD0\xCF\x11\xE0"));
}

TEST(XlsExportFormats, NumberFormatsAndParsing)
{
    // The digits after the point set the decimals, two when none are given. The kinds n and m add
    // grouping, d counts them as leading zeros, so %.3d gives 000, and g, e or an empty format
    // have no counterpart and yield an empty string.
    const struct {
        const char* format;
        const char* sheet;
    } formats[] = {{"%2.2f", "0.00"},
                   {"%2.1n", "#,##0.0"},
                   {"%2.0n", "#,##0"},
                   {"%n", "#,##0.00"},
                   {"%f", "0.00"},
                   {"%2.2m", "#,##0.00"},
                   {"%d", "0"},
                   {"%.3d", "000"},
                   {"%g", ""},
                   {"%2.2e", ""},
                   {"", ""}};
    for (const auto& f : formats)
        EXPECT_EQ(TfrxXLSExport::ExcelNumberFormat(QString::fromLatin1(f.format)), QString::fromLatin1(f.sheet))
            << f.format;

    // The same text can pass or fail by its settings: the price with a currency sign is a number
    // when `currency` is set and plain text otherwise. For rows with `ok` false the value is not
    // compared.
    const struct {
        const char* text;
        const char* decimal;
        const char* thousand;
        bool currency;
        bool ok;
        double value;
    } numbers[] = {
        {"1.234,5", ",", ".", false, true, 1234.5},
        {"1,234.50", "", "", false, true, 1234.5},
        {"-12.", "", "", false, true, -12},
        {"1e3", "", "", false, true, 1000},
        {"12 kg (3)", "", "", false, false, 0},
        {"1.2.3", "", "", false, false, 0},
        {"", "", "", false, false, 0},
        {"￥1,234.00", "", "", true, true, 1234},
        {"￥1,234.00", "", "", false, false, 0},
        {" 42 ", "", "", false, true, 42},
    };
    // What the sheet takes as a number when typed: ASCII digits, one point,
    // a sign only in front of the number and of its exponent.
    const struct {
        // Stricter than the parser above: blanks around the number and grouping commas are
        // refused. One line end after the number passes and two do not, and a value too large for
        // a double, as 1e999, is no number.
        const char* text;
        bool ok;
        double value;
    } plain[] = {
        {"12", true, 12},        {"-12.5", true, -12.5},  {"+.5", true, 0.5},     {"7.", true, 7},
        {"1e3", true, 1000},     {"2E-2", true, 0.02},    {"3e+1\n", true, 30},   {".", false, 0},
        {"", false, 0},          {"+", false, 0},         {"1e", false, 0},       {"1e+", false, 0},
        {"e5", false, 0},        {"1.2.3", false, 0},     {" 1", false, 0},       {"1 ", false, 0},
        {"1,5", false, 0},       {"--1", false, 0},       {"1-", false, 0},       {"\xd9\xa1", false, 0},
        {"1\n\n", false, 0},     {"1e999", false, 0},     {"inf", false, 0},      {"0x10", false, 0},
    };
    for (const auto& p : plain) {
        double value = 0;
        EXPECT_EQ(frxIsPlainNumber(QString::fromUtf8(p.text), value), p.ok) << p.text;
        if (p.ok) {
            EXPECT_DOUBLE_EQ(value, p.value) << p.text;
        }
    }
    // Long and halfway decimals, and a negative zero, are the very doubles
    // the general reader gives.
    for (const char* text : {"9007199254740993", "0.30000000000000004440892098500626161694", "-0",
                             "+123456789012345678901234567890.12345678", "2.2250738585072011e-308"}) {
        // Starts at 1, which none of the texts means, so a function that returned true without
        // storing a result would be noticed.
        double value = 1;
        ASSERT_TRUE(frxIsPlainNumber(QString::fromLatin1(text), value)) << text;
        const double general = QString::fromLatin1(text).toDouble();
        // The bytes are compared because == takes 0 and -0 for equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&value, &general, sizeof value), 0) << text;
    }

    for (const auto& n : numbers) {
        double value = 0;
        EXPECT_EQ(TfrxXLSExport::ParseNumber(QString::fromUtf8(n.text), QString::fromLatin1(n.decimal),
                                             QString::fromLatin1(n.thousand), n.currency, value),
                  n.ok)
            << n.text;
        if (n.ok) {
            EXPECT_DOUBLE_EQ(value, n.value) << n.text;
        }
    }
    // The lines are joined with a line feed, the carriage return is removed, and the empty last
    // line leaves no line end behind.
    EXPECT_EQ(TfrxXLSExport::CleanCellText({QStringLiteral("a"), QStringLiteral("b\r"), QString()}),
              QStringLiteral("a\nb"));
    // A single line loses its carriage returns and final line ends too.
    EXPECT_EQ(TfrxXLSExport::CleanCellText({QStringLiteral("a\rb\n\n")}), QStringLiteral("ab"));
    EXPECT_EQ(TfrxXLSExport::CleanCellText({QStringLiteral("a\nb")}), QStringLiteral("a\nb"));
    // The column comes first and counts from 1. Two letters start after the 26 single ones, so 27
    // is AA, and ZZ is 26 + 26 * 26 = 702.
    EXPECT_EQ(TfrxExcel::CellAddress(26, 1), QStringLiteral("Z1"));
    EXPECT_EQ(TfrxExcel::CellAddress(27, 2), QStringLiteral("AA2"));
    EXPECT_EQ(TfrxExcel::CellAddress(702, 3), QStringLiteral("ZZ3"));
}

// The grouped calls join addresses of one key up to 255 characters and
// apply each group as the sheet's range of those areas.
TEST(XlsExportFormats, GroupedCallsReachEveryCell)
{
    TfrxExcel excel;
    excel.OpenExcel();
    // The first style gets index 0 and the second index 1. The keys below are r % 2 and are used
    // as these indices.
    excel.WorkBook->AddStyle(QStringLiteral("S0")).Bold = true;
    excel.WorkBook->AddStyle(QStringLiteral("S1"));
    std::vector<TfrxExcel::Entry> styles;
    // Every row has one area whose column moves through 1, 2 and 3; each seventh is two cells
    // wide, so both single cells and areas occur. With 200 entries the joined addresses pass 255
    // characters and need several groups.
    for (int r = 1; r <= 200; ++r)
        styles.push_back({QRect(1 + r % 3, r, r % 7 == 0 ? 2 : 1, 1), r % 2});
    // Brings the entries of one key next to each other, so that they can be joined; the stable
    // sort leaves the rows of each key in order.
    std::stable_sort(styles.begin(), styles.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    excel.ApplyGroupedRanges(styles, TfrxExcel::gkStyles, nullptr);
    for (int r = 1; r <= 200; ++r) {
        // CellAt takes the row first, whereas the QRect above has the column first.
        EXPECT_EQ(excel.WorkSheet->CellAt(r, 1 + r % 3)->style, r % 2) << r;
        if (r % 7 == 0) {
            EXPECT_EQ(excel.WorkSheet->CellAt(r, 2 + r % 3)->style, r % 2) << r;
        }
    }
    // Each entry is a format, an equals sign and an address. The check looks at D4, the far corner
    // of C3:D4, to see that the whole area was reached.
    excel.ApplyNumberFormats({QStringLiteral("0.00=B2"), QStringLiteral("0.00=C3:D4"), QStringLiteral("#,##0=A1")},
                             nullptr);
    EXPECT_EQ(excel.WorkSheet->CellAt(4, 4)->format, excel.WorkBook->FormatIndex(QStringLiteral("0.00")));
    EXPECT_EQ(excel.WorkSheet->CellAt(1, 1)->format, excel.WorkBook->FormatIndex(QStringLiteral("#,##0")));
    // Rows of the common height are set at once; the others keep their own,
    // the first group included.
    excel.ApplyRowHeights({{QStringLiteral("A1"), 30}, {QStringLiteral("A2:A5"), 15}, {QStringLiteral("A6"), 30}}, 6,
                          15, nullptr);
    // The common height is 15 over 6 rows. Rows 1 and 6 differ and must still be 30 after it is
    // applied, while row 3 stands for the block from 2 to 5.
    EXPECT_EQ(excel.WorkSheet->RowHeight(1), 30);
    EXPECT_EQ(excel.WorkSheet->RowHeight(3), 15);
    EXPECT_EQ(excel.WorkSheet->RowHeight(6), 30);
    // Rows count from 1, so A0 is no address, and neither is a number before its letters. A style
    // name that was not added raises as well.
    EXPECT_THROW(excel.WorkSheet->Range(QStringLiteral("A0")), EfrxExcelError);
    EXPECT_THROW(excel.WorkSheet->Range(QStringLiteral("1A")), EfrxExcelError);
    EXPECT_THROW(excel.WorkSheet->Range(QStringLiteral("A1")).SetStyle(QStringLiteral("S9")), EfrxExcelError);
}

// Saving hands the writer each cell as it is made. The file is the one the
// workbook's ranges, all made first, give: merged areas with cells under
// them, areas and cells past the last column, texts kept as texts, formats,
// frames, a picture, and rows enough for a second sheet.
TEST(XlsExportFormats, CellsHandedOverAsMadeGiveTheFileOfTheWholeSheet)
{
    // One function fills both workbooks, so a difference between the two files can come from the
    // way of saving alone.
    const auto fill = [](TfrxExcel& excel) {
        excel.OpenExcel();
        TfrxExcelStyle& bold = excel.WorkBook->AddStyle(QStringLiteral("S0"));
        bold.Bold = true;
        bold.HasInterior = true;
        bold.InteriorColor = platform::RGB(10, 20, 30);
        excel.WorkBook->AddStyle(QStringLiteral("S1")).FontName = QStringLiteral("Courier New");
        TfrxExcelWorksheet& sheet = *excel.WorkSheet;
        // The rows run 1, 998, 1995 and on to 69791, past the 65536 rows of a sheet, so the
        // content has to be spread over two.
        for (int r = 1; r <= 70000; r += 997) {
            const TfrxExcelRange merged(&sheet, {QRect(1, r, 3, 2)});
            merged.SetStyleIndex(0);
            merged.SetMergeCells(true);
            TfrxExcel::SetFrame(merged, 1 | 8);
            sheet.SetCellValue(r, 1, platform::Variant(QStringLiteral("'第 %1 行").arg(r)), true);
            // Row r + 1, column 2 lies inside the merged area of three columns and two rows but is
            // not its top left cell.
            sheet.SetCellValue(r + 1, 2, platform::Variant(QStringLiteral("under the merge")), false);
            sheet.SetCellValue(r, 4, platform::Variant(QStringLiteral("12.5")), false);
            TfrxExcelRange(&sheet, {QRect(4, r, 1, 1)}).SetNumberFormat(QStringLiteral("0.00"));
            sheet.SetCellValue(r, 300, platform::Variant(QStringLiteral("past the last column")), false);
            TfrxExcelRange(&sheet, {QRect(5, r + 2, 1, 1)}).SetStyleIndex(1);
            // Cells of one style that differ in a frame, a format or in being
            // one cell or an area.
            for (int c = 6; c <= 9; ++c)
                TfrxExcelRange(&sheet, {QRect(c, r, 1, 1)}).SetStyleIndex(0);
            // Column 6 keeps the plain style while 7 and 8 get different frames and 9 a number
            // format, so neighbours with the same style index still need different cell formats in
            // the file.
            TfrxExcel::SetFrame(TfrxExcelRange(&sheet, {QRect(7, r, 1, 1)}), 8);
            TfrxExcel::SetFrame(TfrxExcelRange(&sheet, {QRect(8, r, 1, 1)}), 1 | 8);
            TfrxExcelRange(&sheet, {QRect(9, r, 1, 1)}).SetNumberFormat(QStringLiteral("#,##0"));
            // Covers columns 255 to 258, so the merged and framed area straddles the last column,
            // 256, and has to be cut there in the same way by both paths.
            const TfrxExcelRange wide(&sheet, {QRect(255, r + 3, 4, 1)});
            wide.SetMergeCells(true);
            TfrxExcel::SetFrame(wide, 2 | 4);
            sheet.PageStarts.push_back(r);
            sheet.SetRowPageBreak(r, xlPageBreakManual);
        }
        QImage pixels(20, 10, QImage::Format_RGB32);
        pixels.fill(Qt::blue);
        platform::TBitmap bitmap;
        bitmap.SetImage(pixels);
        TfrxExcelRange(&sheet, {QRect(2, 5, 1, 1)}).PasteSpecial(platform::TwawPicture::FromGraphic(bitmap));
        sheet.Cells().SetWrapText(true);
    };
    TfrxExcel whole;
    fill(whole);
    // The reference path: the complete workbook is built in memory first and then written in one
    // go.
    const std::unique_ptr<platform::TwawXLSWorkbook> book = whole.WorkBook->ToWorkbook();
    EXPECT_EQ(book->SheetsCount(), 2);
    platform::TMemoryStream expected;
    platform::TwawExcelWriter().SaveToStream(*book, expected);
    // A separate instance, filled anew, so that nothing done while building the reference can
    // influence this file.
    TfrxExcel streamed;
    fill(streamed);
    platform::TMemoryStream actual;
    streamed.WorkBook->SaveAs(actual, xlWorkbookNormal);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print the bytes of both files on a
    // mismatch.
    EXPECT_TRUE(actual.Bytes() == expected.Bytes());
}

} // namespace
} // namespace vizadivive
