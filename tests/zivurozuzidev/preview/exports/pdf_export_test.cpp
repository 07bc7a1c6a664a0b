/*
 * Builds report pages in memory, exports them through TRMllPDFExport into a temporary folder, and
 * reads the file back to judge it. The first two tests pin object numbers, offsets and page sizes
 * in the raw bytes and then hand the same file to outside command-line tools. The third renders
 * the PDF and compares it pixel by pixel with what the page itself draws on a bitmap. The last
 * prepares a report of a thousand orders and checks that the page count survives the export. The
 * tests need qpdf, pdfinfo and pdftoppm to be runnable.
 */
#include "platform/graphics/bitmap.h"
#include "zivurozuzidev/core/expressions/function_library.h"
#include "zivurozuzidev/preview/exports/pdf_export.h"

#include "export_pages.h"
#include "zz_orders_report.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The image-only PDF: its objects and cross-reference table as laid out,
// and whole files judged by qpdf and poppler.
namespace {

using namespace zivurozuzidev;

// Every cross-reference entry: 20 bytes, pointing at its "N 0 obj" line.
void ExpectXrefPointsAtObjects(const QByteArray& pdf, int objects)
{
    // The last startxref counts, as a PDF reader looks for it from the end of the file. The
    // keyword and its line end take 11 bytes, so the table's offset starts at start + 11 and runs
    // up to the next carriage return.
    const qsizetype start = pdf.lastIndexOf("startxref\r\n");
    ASSERT_GT(start, 0);
    const qint64 table = pdf.mid(start + 11).split('\r').value(0).toLongLong();
    ASSERT_TRUE(pdf.mid(table).startsWith("xref\r\n0 " + QByteArray::number(objects + 1) + "\r\n"));
    // The entry for object 0 is itself 20 bytes long, so the entry for object n lies at first + 20
    // * n; object 3, for example, is 60 bytes further on. One entry of another length would shift
    // all that follow it.
    const qsizetype first = pdf.indexOf("0000000000 65535 f\r\n", table);
    ASSERT_GT(first, 0);
    for (int n = 1; n <= objects; ++n) {
        const QByteArray entry = pdf.mid(first + 20 * n, 20);
        ASSERT_TRUE(entry.endsWith(" 00000 n\r\n")) << entry.toStdString();
        const qint64 offset = entry.left(10).toLongLong();
        // The offset counts bytes from the start of the file, so a single byte written but not
        // counted shows up here, with the object's number in the message.
        EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(n) + " 0 obj\r\n")) << n;
    }
    EXPECT_TRUE(pdf.endsWith("%%EOF"));
}

// Turns the shared helper's result round: the exit code is returned for direct use in an
// assertion, and the text goes to output when the caller gives one.
int RunTool(const QString& tool, const QStringList& arguments, QString* output = nullptr)
{
    // Starts at a value that is not success, so that a code never filled in cannot pass for 0.
    int exitCode = -1;
    const QString out = testsupport::RunTool(tool, arguments, &exitCode);
    if (output != nullptr)
        *output = out;
    return exitCode;
}

// Objects 1 to 5 serve the whole document and each page adds four: the page, its content stream,
// that stream's length and its image. One page therefore gives 5 + 4 = 9 objects.
TEST(PdfExport, OnePageNumbersItsObjectsInTheirFixedOrder)
{
    zztest::TOutputFixture fixture;
    fixture.AddPages(1);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("one.pdf"));
    TRMllPDFExport filter(nullptr);
    fixture.report->ExportTo(&filter, file);
    const QByteArray pdf = zztest::ReadAll(file);
    ASSERT_TRUE(pdf.startsWith("%PDF-1.3\r\n1 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages 2 0 R\r\n>>\r\nendobj\r\n"));
    for (const char* object : {"6 0 obj\r\n<<\r\n/Type /Page", "7 0 obj\r\n<< /Length 8 0 R >>\r\nstream",
                               "9 0 obj\r\n<< /Type/XObject/Subtype/Image/Name/Img0/Width 794/Height 1123",
                               "3 0 obj\r\n<<\r\n/Producer (ZivuroZuzidev)\r\n>>", "4 0 obj\r\n[/PDF /Text /ImageC]"})
        EXPECT_TRUE(pdf.contains(object)) << object;
    // The matrix stretches the image's unit square over the whole page. At 96 pixels and 72 points
    // to the inch, 794 pixels make 794 * 0.75 = 595.5 points and 1123 make 842.25.
    EXPECT_TRUE(pdf.contains("q\r595.5000 0 0 842.2500 0.0000 0.0000 cm\r/Img0 Do\rQ\r\n"));
    ExpectXrefPointsAtObjects(pdf, 9);
    QString out;
    EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &out), 0) << out.toStdString();
}

TEST(PdfExport, PagesOfEverySizeAndNoPageAtAllPassTheCheck)
{
    zztest::TOutputFixture fixture;
    fixture.AddPage({QStringLiteral("A")});
    // The second page lies on its side.
    TRMEndPage* wide = fixture.AddPage({QStringLiteral("B")});
    // Only this page's own size is swapped, so an exporter that took one size for the whole
    // document would fail the comparison of the second page below.
    std::swap(wide->PrinterInfo.ScreenPageWidth, wide->PrinterInfo.ScreenPageHeight);
    fixture.AddPage({QStringLiteral("C")});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("three.pdf"));
    TRMllPDFExport filter(nullptr);
    fixture.report->ExportTo(&filter, file);
    const QByteArray pdf = zztest::ReadAll(file);
    EXPECT_TRUE(pdf.contains("/Count 3"));
    for (const char* image : {"/Img0 9 0 R", "/Img1 13 0 R", "/Img2 17 0 R"})
        EXPECT_TRUE(pdf.contains(image)) << image;
    // Three pages give 5 + 3 * 4 = 17 objects, and the images, being the last of each group of
    // four, are 9, 13 and 17.
    ExpectXrefPointsAtObjects(pdf, 17);
    QString out;
    EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &out), 0) << out.toStdString();
    // With a first and a last page given, pdfinfo prints a numbered size line for each page, which
    // is the form the expression below matches.
    ASSERT_EQ(RunTool(QStringLiteral("pdfinfo"), {"-f", "1", "-l", "3", file}, &out), 0);
    const QRegularExpression size(QStringLiteral("Page +(\\d) size: +([\\d.]+) x ([\\d.]+)"));
    QStringList sizes;
    for (auto it = size.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        sizes << m.captured(2) + QLatin1Char('x') + m.captured(3);
    }
    // Has to stop the test on a wrong count, because the lines below index the list.
    ASSERT_EQ(sizes.size(), 3) << out.toStdString();
    EXPECT_EQ(sizes[0], "595.5x842.25");
    EXPECT_EQ(sizes[1], "842.25x595.5") << "the page on its side keeps its own size";
    EXPECT_EQ(sizes[2], sizes[0]);

    // A page range that picks nothing: a document without pages.
    TRMllPDFExport none(nullptr);
    // The report still holds three pages, so page 9 does not exist and only the five document-wide
    // objects are left.
    none.SetParentReport(fixture.report);
    none.SetExportPageRange(3, QStringLiteral("9"));
    const QString empty = dir.filePath(QStringLiteral("empty.pdf"));
    fixture.report->ExportTo(&none, empty);
    const QByteArray emptyPdf = zztest::ReadAll(empty);
    EXPECT_TRUE(emptyPdf.contains("5 0 obj\r\n<<\r\n/ProcSet 4 0 R\r\n>>"));
    ExpectXrefPointsAtObjects(emptyPdf, 5);
    EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), empty}, &out), 0) << out.toStdString();
}

TEST(PdfExport, EachPageLooksAsThePreviewDrawsIt)
{
    zztest::TOutputFixture fixture;
    std::vector<std::unique_ptr<TRMMemoView>> memos;
    memos.push_back(zztest::MakeMemo(40, 40, 300, 60, QStringLiteral("Red")));
    memos.back()->SetFillColor(platform::clRed);
    memos.push_back(zztest::MakeMemo(40, 200, 300, 60, QStringLiteral("Blue")));
    memos.back()->SetFillColor(platform::clBlue);
    TRMEndPage* page = zztest::AddMemoPage(fixture, memos);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("look.pdf"));
    TRMllPDFExport filter(nullptr);
    fixture.report->ExportTo(&filter, file);
    // At 96 dots per inch the 595.5 by 842.25 point page comes out at 794 by 1123 pixels, the size
    // of the preview bitmap below.
    ASSERT_EQ(RunTool(QStringLiteral("pdftoppm"), {"-r", "96", "-png", file, dir.filePath(QStringLiteral("look"))}),
              0);
    const QImage rendered = QImage(dir.filePath(QStringLiteral("look-1.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(rendered.isNull());

    platform::TBitmap preview;
    preview.SetSize(794, 1123);
    page->Draw(fixture.report, preview.Canvas(), platform::TRect{0, 0, 794, 1123});
    const QImage drawn = preview.ToImage().convertToFormat(QImage::Format_RGB32);
    // The loops below use the same coordinates in both images, so unequal sizes must end the test
    // here.
    ASSERT_EQ(rendered.size(), drawn.size());
    // A colour swap or a loss of colour depth moves the fills; JPEG only
    // blurs their edges and the glyphs.
    for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 0, 255)}) {
        const QRect want = testsupport::ColourBox(drawn, colour);
        const QRect got = testsupport::ColourBox(rendered, colour);
        ASSERT_FALSE(want.isEmpty());
        // The four edges share one allowance: each may be off by a pixel, or one edge alone by
        // four.
        EXPECT_LE(std::abs(got.left() - want.left()) + std::abs(got.top() - want.top()) +
                      std::abs(got.right() - want.right()) + std::abs(got.bottom() - want.bottom()),
                  4)
            << qRed(colour);
    }
    // A pixel counts once, however many of its channels differ by more than 64. The limit is 794 *
    // 1123 / 500 = 1783 pixels in whole numbers.
    int far = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = rendered.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 64 || std::abs(qGreen(a) - qGreen(b)) > 64 ||
                std::abs(qBlue(a) - qBlue(b)) > 64)
                ++far;
        }
    EXPECT_LT(far, drawn.width() * drawn.height() / 500) << "pixels far from the preview's";
}

TEST(OrdersPdf, EveryPreparedPageIsAPageOfTheFile)
{
    RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orders.pdf"));
    // Lives outside the block, since the report that knows the number is gone before the file is
    // examined.
    int pages = 0;
    {
        zztest::TOrdersReport orders(1000);
        ASSERT_TRUE(orders.report->PrepareReport()) << orders.report->ErrorMsg().toStdString();
        pages = orders.report->EndPages()->Count();
        TRMllPDFExport filter(nullptr);
        orders.report->ExportTo(&filter, file);
    }
    // Comes after the block so that the filter and the report are destroyed before the function
    // libraries are released.
    RMFreeFunctionLibraries();
    QString out;
    EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &out), 0) << out.toStdString();
    ASSERT_EQ(RunTool(QStringLiteral("pdfinfo"), {file}, &out), 0);
    // The line end in the pattern keeps a count of 5 from matching a file of 50 pages.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages: +%1\\n").arg(pages)))) << out.toStdString();
}

} // namespace
