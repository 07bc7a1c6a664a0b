#include "barcode_reader.h"
#include "platform/data/sqlite_query.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/barcode/barcode_view.h"
#include "zivurozuzidev/objects/objects_startup.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <map>

// The barcode template of tests/data (a data band over table "A" with a
// barcode of another kind and angle in each corner of the band), built over
// an SQLite table: every printed symbol, cut from its page drawn at 300 dpi,
// reads as its row's value, the digits under it are the ones the symbol
// carries, and the row no kind can carry prints its message in red.
namespace {

using namespace zivurozuzidev;

constexpr double Dpi = 300;

struct TPrinted {
    QString name;   // the template object
    QString format; // the reader's name of its kind
    QImage picture; // its place on the page at 300 dpi, with a margin
    QString runs;   // the texts it drew, in drawing order
    QString encoded; // the text the encoder carried
};

class BarcodeFile : public ::testing::Test {
protected:
    BarcodeFile()
    {
        RMObjectsStartup();
        connection.SetDatabase(folder.filePath(QStringLiteral("rows.db")));
        connection.ExecSQL(QStringLiteral("create table A(code NVARCHAR(20), num NVARCHAR(20))"));
        for (const auto& [code, num] : rows)
            connection.ExecSQL(QStringLiteral("insert into A values (?, ?)"), {code, num});
        query = std::make_unique<platform::TSQLiteQuery>(connection);
        query->SetSQL(QStringLiteral("select code, num from A"));
        auto* letter = new TRMDBDataSet(window.get());
        letter->SetName(QStringLiteral("ARMDBDataSet"));
        letter->SetAliasName(QStringLiteral("A"));
        letter->SetDataSet(query.get());
        report->SetShowProgress(false);
        report->SetShowErrorMsg(false);
    }
    ~BarcodeFile() override { RMObjectsShutdown(); }

    // Each barcode of each prepared page, in page and object order.
    std::vector<TPrinted> Printed()
    {
        static const std::map<QString, QString> formats = {{QStringLiteral("Bar128"), QStringLiteral("Code128")},
                                                           {QStringLiteral("Bar39"), QStringLiteral("Code39")},
                                                           {QStringLiteral("BarEan"), QStringLiteral("EAN-13")},
                                                           {QStringLiteral("BarItf"), QStringLiteral("ITF")}};
        std::vector<TPrinted> printed;
        for (int p = 0; p < report->EndPages()->Count(); ++p) {
            TRMEndPage* page = report->EndPages()->Pages(p);
            const double k = Dpi / 96;
            const int width = int(std::lround(page->PrinterInfo.ScreenPageWidth * k));
            const int height = int(std::lround(page->PrinterInfo.ScreenPageHeight * k));
            platform::TBitmap bitmap;
            bitmap.SetSize(width, height);
            platform::TCanvas& canvas = *bitmap.Canvas();
            canvas.Brush()->SetColor(platform::clWhite);
            canvas.FillRect({0, 0, width, height});
            canvas.SetKind(platform::TCanvasKind::ckPrinter);
            canvas.SetDpi(int(Dpi), int(Dpi));
            page->Draw(report, &canvas, {0, 0, width, height});
            const QImage image = bitmap.ToImage();
            for (int i = 0; i < page->Page()->Count(); ++i) {
                auto* bar = dynamic_cast<TRMAsBarCodeView*>(page->Page()->Objects(i));
                if (bar == nullptr)
                    continue;
                TPrinted one;
                one.name = bar->Name();
                one.format = formats.at(one.name);
                const int margin = int(20 * k);
                const QRect box(QPoint(int(bar->spLeft() * k) + bar->OffsetLeft - margin,
                                       int(bar->spTop() * k) + bar->OffsetTop - margin),
                                QPoint(int(bar->spRight() * k) + bar->OffsetLeft + margin,
                                       int(bar->spBottom() * k) + bar->OffsetTop + margin));
                one.picture = image.copy(box);
                // The same object recorded once more, as the picture exports get it.
                platform::TMetafile metafile;
                {
                    platform::TMetafileCanvas recording(&metafile, 0);
                    bar->FactorX = bar->FactorY = 1;
                    bar->OffsetLeft = bar->OffsetTop = 0;
                    bar->Draw(&recording);
                }
                for (const platform::TTextRun& run : metafile.TextRuns())
                    one.runs += run.text;
                one.encoded = bar->BarInfo()->Text();
                printed.push_back(one);
            }
            page->RemoveCachePage();
        }
        return printed;
    }

    const std::vector<std::pair<QString, QString>> rows = {{QStringLiteral("KV-1001"), QStringLiteral("590123412345")},
                                                           {QStringLiteral("KV-2002"), QStringLiteral("400638133393")},
                                                           {QStringLiteral("条码"), QStringLiteral("12A")}};
    QTemporaryDir folder;
    platform::TSQLiteConnection connection;
    std::unique_ptr<platform::TSQLiteQuery> query;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
};

TEST_F(BarcodeFile, EveryPrintedSymbolReadsAsItsRowWithItsDigitsUnderIt)
{
    ASSERT_TRUE(report->LoadFromFile(QStringLiteral(KELVORA_SOURCE_DIR "/tests/data/zivurozuzidev/objects/barcodes.rls")));
    ASSERT_TRUE(report->LoadErrors().isEmpty()) << report->LoadErrors().join('\n').toStdString();
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
    const std::vector<TPrinted> printed = Printed();
    ASSERT_EQ(printed.size(), 4 * rows.size());

    // The scanner's reading of each good row, with the check digits the
    // template asks for.
    const std::map<QString, QStringList> expected = {
        {QStringLiteral("Bar128"), {QStringLiteral("KV-1001"), QStringLiteral("KV-2002")}},
        {QStringLiteral("Bar39"), {QStringLiteral("KV-1001"), QStringLiteral("KV-2002")}},
        {QStringLiteral("BarEan"), {QStringLiteral("5901234123457"), QStringLiteral("4006381333931")}},
        {QStringLiteral("BarItf"), {QStringLiteral("590123412345"), QStringLiteral("400638133393")}}};
    std::vector<QImage> pictures;
    for (const TPrinted& one : printed)
        pictures.push_back(one.picture);
    const auto found = testsupport::ReadBarcodesOfImages(pictures, QString(), 0);
    ASSERT_EQ(found.size(), printed.size());
    for (size_t i = 0; i < printed.size(); ++i) {
        const TPrinted& one = printed[i];
        const size_t row = i / 4;
        SCOPED_TRACE(QStringLiteral("%1, row %2").arg(one.name).arg(row + 1).toStdString());
        if (row == 2) {
            EXPECT_TRUE(found[i].empty()) << "no bars for a value the kind cannot carry";
            int red = 0;
            for (int y = 0; y < one.picture.height(); ++y)
                for (int x = 0; x < one.picture.width(); ++x)
                    red += (one.picture.pixel(x, y) & 0xFFFFFF) == 0xFF0000 ? 1 : 0;
            EXPECT_GT(red, 100) << "but its message in red";
            continue;
        }
        ASSERT_EQ(found[i].size(), 1u);
        EXPECT_EQ(found[i][0].format, one.format);
        EXPECT_EQ(found[i][0].text, expected.at(one.name)[int(row)]);
        // The human-readable digits are what the symbol carries.
        EXPECT_EQ(one.runs, one.encoded);
        EXPECT_EQ(one.runs, found[i][0].text);
    }
}

} // namespace
