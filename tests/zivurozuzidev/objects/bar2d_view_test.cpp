/*
 * Checks the barcode object from the printed result back to its data. Print builds a report with
 * one page per case over a one-row SQLite table, prepares it and returns the exported pictures in
 * case order, which the tests then hand to a barcode reader or measure by pixel colour. The
 * remaining tests work without a report: one saves and reloads the object's record and compares
 * bytes and fields, one damages the record's type byte, and one paints the PDF417 component
 * directly to compare a full symbol with a truncated one.
 */
#include "barcode_reader.h"
#include "pixel_counts.h"
#include "platform/barcodes/st2d_barcode.h"
#include "platform/data/sqlite_query.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/barcode/bar2d_view.h"
#include "zivurozuzidev/objects/objects_startup.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// The two-dimensional barcode object: what a scanner reads from each
// printed PDF417 and MaxiCode symbol, the fill colour in its light parts,
// the message of data a symbol cannot hold, and its record.
namespace {

using namespace zivurozuzidev;
using pixelcounts::DarkPixels;
using pixelcounts::RedPixels;

// One object to print and what to expect of it. The name appears in failure messages, and the
// expected value is held as bytes because some codes are not plain ASCII once encoded.
struct PrintCase {
    const char* name;
    QString memo;
    std::function<void(TRM2DBarCodeView&)> set;
    const char* format; // "" nothing read: the case checks pixels
    QByteArray read;
};

// RMObjectsStartup runs before a report is built and RMObjectsShutdown in the destructor body,
// which C++ runs before the members are destroyed.
class Bar2DReport : public ::testing::Test {
protected:
    Bar2DReport() { RMObjectsStartup(); }
    ~Bar2DReport() override { RMObjectsShutdown(); }

    // Prints one object per case, its memo from the case's row of a SQLite
    // table, and returns each as an export filter takes it.
    std::vector<QImage> Print(const std::vector<PrintCase>& cases)
    {
        // The table is created without a check for an existing one, so Print can run once per
        // test: a second call would meet table A in the same file.
        connection.SetDatabase(folder.filePath(QStringLiteral("rows.db")));
        connection.ExecSQL(QStringLiteral("create table A(id integer, code text)"));
        // A single row makes the data band print once per page, so a case yields one object. Its
        // value is what the memo [A."code"] turns into.
        connection.ExecSQL(QStringLiteral("insert into A values (1, ?)"), {QStringLiteral("field")});
        query = std::make_unique<platform::TSQLiteQuery>(connection);
        query->SetSQL(QStringLiteral("select code from A order by id"));
        auto* letter = new TRMDBDataSet(window.get());
        letter->SetName(QStringLiteral("ARMDBDataSet"));
        letter->SetAliasName(QStringLiteral("A"));
        letter->SetDataSet(query.get());
        auto* report = new TRMReport(window.get());
        report->SetShowProgress(false);
        // With the windows off, a failure comes back through PrepareReport's result and ErrorMsg.
        report->SetShowErrorMsg(false);
        for (const PrintCase& c : cases) {
            // A page for each case keeps the prepared pages, and so the returned pictures, in the
            // order of the cases.
            auto* page = static_cast<TRMReportPage*>(report->Pages().Add(
                std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
            auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
            band->SetspBounds(0, 40, 700, 400);
            band->SetDataSetName(QStringLiteral("A"));
            auto* view = static_cast<TRM2DBarCodeView*>(page->AddObject(std::make_unique<TRM2DBarCodeView>()));
            // Top 45 lies inside the band that starts at 40, so the object prints with the band's
            // row. Bounds and memo are set before the case's own function runs, which lets a case
            // replace them, as the level 8 one does with the bounds.
            view->SetspBounds(20, 45, 300, 300);
            view->Memo()->SetText(c.memo);
            if (c.set)
                c.set(*view);
        }
        std::vector<QImage> printed;
        if (!report->PrepareReport()) {
            // Records the failure and returns no pictures; the size check in the calling test then
            // stops it before anything is indexed.
            ADD_FAILURE() << report->ErrorMsg().toStdString();
            return printed;
        }
        for (int p = 0; p < report->EndPages()->Count(); ++p) {
            TRMEndPage* page = report->EndPages()->Pages(p);
            // A prepared page is kept as a stream, so its objects have to be rebuilt before they
            // can be walked. The pictures are taken before RemoveCachePage, and no view pointer is
            // kept past it.
            page->StreamToObjects(report, true);
            for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i)
                if (auto* view = dynamic_cast<TRM2DBarCodeView*>(page->Page()->Objects(i)))
                    printed.push_back(view->GetExportGraphic(false));
            page->RemoveCachePage();
        }
        return printed;
    }

    // Members are destroyed in reverse order: the window with the report and dataset it owns, then
    // the query, the connection and last the folder with the database file. Reordering them would
    // leave the dataset pointing at a query already gone.
    QTemporaryDir folder;
    platform::TSQLiteConnection connection;
    std::unique_ptr<platform::TSQLiteQuery> query;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
};

// Sets the level, both counts and the module width on every call, so a case does not lean on the
// object's defaults. Width 2 means two pixels a module.
void Pdf417(TRM2DBarCodeView& v, platform::TStPDF417ECCLevels level, int columns = 0, int rows = 0)
{
    v.SetBarCodeType(rmbtPDF417);
    v.PDF417Barcode()->SetECCLevel(level);
    v.PDF417Barcode()->SetNumColumns(columns);
    v.PDF417Barcode()->SetNumRows(rows);
    v.PDF417Barcode()->SetBarWidth(2);
}

// The carrier data has to suit the mode: mode 2 takes a numeric postal code, here nine digits with
// country 840, while mode 3 takes letters too, here B1050 with country 56. Mode 4 gets the second
// set as well, but its symbol carries the message alone.
void Maxi(TRM2DBarCodeView& v, platform::TStMaxiCodeMode mode)
{
    v.SetBarCodeType(rmbtMAXI);
    platform::TStMaxiCodeBarcode& m = *v.MaxiCodeBarcode();
    m.SetMode(mode);
    m.SetCarrierPostalCode(mode == platform::cmMode2 ? QStringLiteral("152382802") : QStringLiteral("B1050"));
    m.SetCarrierCountryCode(mode == platform::cmMode2 ? 840 : 56);
    m.SetCarrierServiceClass(1);
}

// The reader's pure mode takes the symbol alone: the object's corner marks
// are cut away.
QImage Inside(const QImage& image)
{
    // Eight pixels go from each side, so a 300 by 300 picture becomes 284 by 284.
    return image.copy(8, 8, image.width() - 16, image.height() - 16);
}

TEST_F(Bar2DReport, ScannersReadEachPrintedSymbolAsItsMemoText)
{
    using platform::cmMode2, platform::cmMode3, platform::cmMode4;
    // The first three cases fix how the memo becomes data: a break between lines is kept as CR LF,
    // while blanks and breaks around the whole text are dropped.
    const std::vector<PrintCase> cases = {
        {"two lines", QStringLiteral("ABC\r\nDEF"), [](auto& v) { Pdf417(v, platform::ecAuto); }, "PDF417", "ABC\r\nDEF"},
        {"one line, no break after it", QStringLiteral("ABC"), [](auto& v) { Pdf417(v, platform::ecAuto); }, "PDF417",
         "ABC"},
        {"blanks and breaks around the text", QStringLiteral("  ABC  \r\n\r\n"),
         [](auto& v) { Pdf417(v, platform::ecAuto); }, "PDF417", "ABC"},
        {"a field", QStringLiteral("No. [A.\"code\"]"), [](auto& v) { Pdf417(v, platform::ecAuto); }, "PDF417",
         "No. field"},
        {"level 0", QStringLiteral("KV-1001"), [](auto& v) { Pdf417(v, platform::ecLevel0); }, "PDF417", "KV-1001"},
        {"level 4", QStringLiteral("KV-1001"), [](auto& v) { Pdf417(v, platform::ecLevel4); }, "PDF417", "KV-1001"},
        {"level 8", QStringLiteral("KV-1001"),
         [](auto& v) {
             // Level 8 adds 512 correction codewords, so the symbol needs far more room than the
             // usual 300 by 300. The bounds are widened after Pdf417 and stay inside the 400-high
             // band.
             Pdf417(v, platform::ecLevel8);
             v.SetspBounds(20, 45, 660, 340);
         },
         "PDF417", "KV-1001"},
        {"4 columns, 12 rows", QStringLiteral("Kelvora 2D"), [](auto& v) { Pdf417(v, platform::ecLevel2, 4, 12); },
         "PDF417", "Kelvora 2D"},
        {"Chinese as GBK bytes", QStringLiteral("二维条码"), [](auto& v) { Pdf417(v, platform::ecAuto); }, "PDF417",
         QByteArray("\xb6\xfe\xce\xac\xcc\xf5\xc2\xeb")},
        {"MaxiCode mode 4", QStringLiteral("KELVORA MAXICODE 4"), [](auto& v) { Maxi(v, cmMode4); }, "MaxiCode",
         "KELVORA MAXICODE 4"},
    };
    const std::vector<QImage> printed = Print(cases);
    ASSERT_EQ(printed.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const bool maxi = QByteArray(cases[i].format) == "MaxiCode";
        // The crop and the reader's last argument go together: MaxiCode pictures are cut and read
        // with true, PDF417 ones go in whole with false.
        const auto found = testsupport::ReadBarcodes(maxi ? Inside(printed[i]) : printed[i], QString::fromLatin1(cases[i].format), 60, maxi);
        ASSERT_EQ(found.size(), 1u) << cases[i].name;
        // Bytes are compared, not text, so the encoding itself is tested: the four Chinese
        // characters must come out as eight GBK bytes.
        EXPECT_EQ(found[0].bytes, cases[i].read) << cases[i].name;
    }
}

// The reader returns the carrier fields and the message in one run of bytes, so the test looks for
// the postal code and the memo inside it. The expected value of the cases stays empty for that
// reason.
TEST_F(Bar2DReport, MaxiCodeCarriesTheCarriersDataInModesTwoAndThree)
{
    const std::vector<PrintCase> cases = {
        {"mode 2", QStringLiteral("PARCEL 42"), [](auto& v) { Maxi(v, platform::cmMode2); }, "MaxiCode", ""},
        {"mode 3", QStringLiteral("PARCEL 43"), [](auto& v) { Maxi(v, platform::cmMode3); }, "MaxiCode", ""},
    };
    // In the order of the cases: the mode 2 code first, then the mode 3 one.
    const char* const carrier[] = {"152382802", "B1050"};
    const std::vector<QImage> printed = Print(cases);
    ASSERT_EQ(printed.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto found = testsupport::ReadBarcodes(Inside(printed[i]), QStringLiteral("MaxiCode"), 60, true);
        ASSERT_EQ(found.size(), 1u) << cases[i].name;
        EXPECT_TRUE(found[0].bytes.contains(carrier[i])) << cases[i].name << ": " << found[0].bytes.toStdString();
        EXPECT_TRUE(found[0].bytes.contains(cases[i].memo.toLatin1())) << cases[i].name;
    }
}

// How many pixels of the object's inside have exactly the colour.
int PixelsOf(const QImage& image, QRgb colour)
{
    // Skips a border of two pixels, so a picture four pixels high or wide counts nothing. The mask
    // drops alpha: qRgb(255, 255, 0) is 0xFFFFFF00 and is compared as 0xFFFF00.
    int count = 0;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return count;
}

TEST_F(Bar2DReport, FillColourEmptyMemoAndDataTooLongForMaxiCode)
{
    // The first three cases leave the type alone and so print as PDF417. The last holds 200
    // letters, well over the 93 characters a MaxiCode can carry at most.
    const std::vector<PrintCase> cases = {
        {"no fill", QStringLiteral("FILL"), [](auto& v) { v.SetFillColor(platform::clNone); }, "", ""},
        {"yellow", QStringLiteral("FILL"), [](auto& v) { v.SetFillColor(platform::clYellow); }, "", ""},
        {"empty", QString(), [](auto& v) { v.SetFillColor(platform::clYellow); }, "", ""},
        {"too long", QString(200, QLatin1Char('Z')), [](auto& v) { Maxi(v, platform::cmMode4); }, "", ""},
    };
    const std::vector<QImage> printed = Print(cases);
    ASSERT_EQ(printed.size(), cases.size());
    // No fill: light modules stay white, and scanners read it.
    EXPECT_GT(PixelsOf(printed[0], qRgb(255, 255, 255)), 1000);
    EXPECT_EQ(PixelsOf(printed[0], qRgb(255, 255, 0)), 0);
    ASSERT_EQ(testsupport::ReadBarcodes(printed[0], QStringLiteral("PDF417")).size(), 1u);
    // Yellow: through the light modules, no white left; dark modules stay.
    EXPECT_GT(PixelsOf(printed[1], qRgb(255, 255, 0)), 1000);
    // A single white pixel inside would mean the symbol had painted its light modules over the
    // fill.
    EXPECT_EQ(PixelsOf(printed[1], qRgb(255, 255, 255)), 0);
    EXPECT_GT(DarkPixels(printed[1]), 1000);
    // Empty: the background only (a symbol darkens thousands of pixels).
    EXPECT_LT(DarkPixels(printed[2]), 100);
    // An empty memo still gets its fill, which tells a blank object from one that was not drawn.
    EXPECT_GT(PixelsOf(printed[2], qRgb(255, 255, 0)), 1000);
    // Too long: the message in red, and the report went on.
    EXPECT_GT(RedPixels(printed[3]), 20);
}

// Saves an object, loads the bytes into a fresh one and saves that again. Equal bytes show that
// what was written is also read back; a field missing from the record altogether would slip
// through that comparison, so the getters are checked against the values set here.
TEST(Bar2DObject, TheRecordKeepsEveryFieldOfBothTypes)
{
    TRM2DBarCodeView pdf;
    Pdf417(pdf, platform::ecLevel5, 6, 20);
    platform::TStPDF417Barcode& p = *pdf.PDF417Barcode();
    p.SetTruncated(true);
    p.SetBarHeight(7);
    p.SetBarHeightToWidth(4);
    p.SetCaptionLayout(platform::tlTop);
    p.SetExtendedSyntax(false);
    p.SetRelativeBarHeight(true);
    p.SetQuietZone(3);
    p.SetCaption(QStringLiteral("标题"));
    p.Font()->SetSize(14);

    TRM2DBarCodeView maxi;
    Maxi(maxi, platform::cmMode3);
    // Later compared for exact equality. 11.8 has no exact binary form, so a record that narrowed
    // it to single precision would fail, while 7.25 would survive.
    maxi.MaxiCodeBarcode()->SetHorPixelsPerMM(11.8);
    maxi.MaxiCodeBarcode()->SetVerPixelsPerMM(7.25);
    maxi.MaxiCodeBarcode()->SetAutoScale(false);
    maxi.MaxiCodeBarcode()->SetCaption(QStringLiteral("maxi"));

    for (TRM2DBarCodeView* view : {&pdf, &maxi}) {
        platform::TMemoryStream stream;
        view->SaveToStream(stream);
        // Saving leaves the position at the end, so the stream is rewound before loading.
        stream.SetPosition(0);
        TRM2DBarCodeView back;
        back.LoadFromStream(stream);
        // The loader must use up the record exactly; leftover bytes would be taken for the start
        // of whatever follows in a larger stream.
        EXPECT_EQ(stream.Position(), stream.Size());
        platform::TMemoryStream again;
        back.SaveToStream(again);
        EXPECT_EQ(again.Bytes(), stream.Bytes()) << "type " << int(view->BarCodeType());
        EXPECT_EQ(back.BarCodeType(), view->BarCodeType());
        if (view == &maxi) {
            EXPECT_EQ(back.MaxiCodeBarcode()->HorPixelsPerMM(), 11.8);
            EXPECT_EQ(back.MaxiCodeBarcode()->VerPixelsPerMM(), 7.25);
            EXPECT_EQ(back.MaxiCodeBarcode()->Mode(), platform::cmMode3);
            EXPECT_EQ(back.MaxiCodeBarcode()->CarrierPostalCode(), QStringLiteral("B1050"));
            EXPECT_EQ(back.MaxiCodeBarcode()->CarrierCountryCode(), 56);
        } else {
            // Enums and flags are compared as integers in one vector, so a failure prints all the
            // values side by side; a set flag counts as 1.
            const platform::TStPDF417Barcode& b = *back.PDF417Barcode();
            EXPECT_EQ(std::vector<int>({b.ECCLevel(), b.NumColumns(), b.NumRows(), b.Truncated(), b.BarHeight(),
                                        b.BarHeightToWidth(), b.CaptionLayout(), b.RelativeBarHeight(),
                                        b.QuietZone(), b.Font()->Size()}),
                      std::vector<int>({platform::ecLevel5, 6, 20, 1, 7, 4, platform::tlTop, 1, 3, 14}));
            EXPECT_EQ(b.Caption(), QStringLiteral("标题"));
        }
    }
}

TEST(Bar2DObject, ATypeBytePastTheTwoTypesIsADamagedRecord)
{
    TRM2DBarCodeView view;
    platform::TMemoryStream common, whole;
    // The qualified call bypasses the override and writes the common part alone, whose size
    // locates what the derived class adds.
    view.TRMReportView::SaveToStream(common);
    view.SaveToStream(whole);
    // The type byte follows the common record and the version word.
    QByteArray bytes = whole.Bytes();
    // Skips the common part and the two bytes of the version word: with a common part of 100 bytes
    // the type is byte 102. Types 0 and 1 exist, so 2 is the first value out of range.
    bytes[common.Bytes().size() + 2] = 2;
    platform::TMemoryStream bad(bytes);
    TRM2DBarCodeView back;
    try {
        // Loading has to throw here, otherwise the next line fails the test. An exception of
        // another type passes the handler and fails it too.
        back.LoadFromStream(bad);
        ADD_FAILURE() << "no error";
    } catch (const platform::EReadError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("二维条码类型 2 无效"));
    }
}

TEST(Bar2DComponent, ATruncatedPDF417IsTheFullSymbolsRowsWithoutRightIndicatorAndStop)
{
    // Four data columns of ten rows, two pixels a module, rows of six, from
    // the left edge: the full symbol is 137 modules across, the truncated
    // one 103 (start, left indicator, data, one closing bar).
    struct Drawn {
        QImage image;
        int width = 0, height = 0;
    };
    const auto draw = [](bool truncated) {
        platform::TStPDF417Barcode pdf(nullptr);
        pdf.SetCode(QStringLiteral("KELVORA TRUNCATED 417"));
        pdf.SetNumColumns(4);
        pdf.SetNumRows(10);
        pdf.SetECCLevel(platform::ecLevel2);
        // No quiet zone and left alignment put module n at pixel 2n, which the column checks below
        // rely on.
        pdf.SetQuietZone(0);
        pdf.SetAlignment(platform::taLeftJustify);
        pdf.SetBarWidth(2);
        pdf.SetTruncated(truncated);
        pdf.SetBounds(0, 0, 400, 200);
        // Paints with the settings made above; the sizes are read after it, so they belong to the
        // painted symbol.
        pdf.PaintToBitmap();
        return Drawn{pdf.Bitmap().ToImage(), pdf.BarCodeWidth(), pdf.BarCodeHeight()};
    };
    const Drawn full = draw(false), truncated = draw(true);
    // Start 17, left indicator 17, four data columns of 17, right indicator 17 and stop 18 make
    // 137. Truncated, 17 + 17 + 68 and a one-module bar make 103.
    EXPECT_EQ(full.width, 137 * 2);
    EXPECT_EQ(truncated.width, 103 * 2);
    ASSERT_EQ(full.height, 60);
    ASSERT_EQ(truncated.height, 60);
    const auto dark = [](const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    int differing = 0, lightBars = 0, marksPast = 0;
    // The 60-pixel symbol is centred in the height of 200, so it covers rows 70 to 129.
    for (int y = 70; y < 130; ++y) {
        // Pixels 0 to 203 hold the 102 modules that both forms share. The closing bar takes 204
        // and 205, and from 206 on the truncated picture must be blank.
        for (int x = 0; x < 102 * 2; ++x)
            differing += dark(full.image, x, y) != dark(truncated.image, x, y);
        lightBars += !dark(truncated.image, 204, y) + !dark(truncated.image, 205, y);
        for (int x = 206; x < 400; ++x)
            marksPast += dark(truncated.image, x, y);
    }
    EXPECT_EQ(differing, 0) << "start pattern, left indicators and data the same in every row";
    EXPECT_EQ(lightBars, 0) << "each row closes with one bar";
    EXPECT_EQ(marksPast, 0);
    // The rows both share are a whole symbol's: a scanner reads the full one.
    const auto found = testsupport::ReadBarcodes(full.image, QStringLiteral("PDF417"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, QStringLiteral("KELVORA TRUNCATED 417"));
}

} // namespace
