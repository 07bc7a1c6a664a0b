/*
 * Takes a report template with a QR Code, a Code 128 and a Data Matrix object through its two file
 * formats and checks that nothing changes on the way. Design fills a report bound to a two-row
 * SQLite table; the template is saved, loaded and saved again, and the loaded copy is then built.
 * Its prepared pages go through a second file, and Pages draws them before and after so that the
 * pixels can be compared. At the end the symbols are decoded from the pages read back and matched
 * with the table's rows.
 */
#include "barcode_reader.h"
#include "platform/data/sqlite_query.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/barcode/ps_barcode_view.h"
#include "zivurozuzidev/objects/barcode/st_barcode_view.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zivurozuzidev/objects/qrcode/qr_view.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A template with the QR Code object and both barcode objects over an
// SQLite table: saved, loaded and saved again byte for byte; built, its
// prepared pages through a prepared-report file redraw the same and read as
// their rows.
namespace {

using namespace zivurozuzidev;

class BarcodeObjectsFile : public ::testing::Test {
protected:
    BarcodeObjectsFile()
    {
        RMObjectsStartup();
        connection.SetDatabase(folder.filePath(QStringLiteral("rows.db")));
        connection.ExecSQL(QStringLiteral("create table A(id integer, code text)"));
        // The id follows the position in rows, and the query orders by it, so KV-1001 comes before
        // KV-2002 in the built report.
        for (int i = 0; i < int(rows.size()); ++i)
            connection.ExecSQL(QStringLiteral("insert into A values (?, ?)"), {i, rows[size_t(i)]});
        query = std::make_unique<platform::TSQLiteQuery>(connection);
        query->SetSQL(QStringLiteral("select code from A order by id"));
        auto* letter = new TRMDBDataSet(window.get());
        letter->SetName(QStringLiteral("ARMDBDataSet"));
        // The band's dataset name and the [A."code"] expressions in Design refer to this alias, so
        // the three have to change together.
        letter->SetAliasName(QStringLiteral("A"));
        letter->SetDataSet(query.get());
    }
    // The destructor body runs before the members are destroyed, so the window and the reports
    // made under it still exist during the shutdown.
    ~BarcodeObjectsFile() override { RMObjectsShutdown(); }

    // Lays out one master data band from 40 to 240 with the three objects inside that range, all
    // taking the same field, so that one row yields three symbols with equal text.
    void Design(TRMReport& report)
    {
        auto* page = static_cast<TRMReportPage*>(report.Pages().Add(
            std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
        band->SetName(QStringLiteral("Data"));
        band->SetspBounds(0, 40, 700, 200);
        band->SetDataSetName(QStringLiteral("A"));
        auto* qr = static_cast<TRMBarcode2DView*>(page->AddObject(std::make_unique<TRMBarcode2DView>()));
        qr->SetName(QStringLiteral("Bar1"));
        qr->SetspBounds(10, 45, 150, 150);
        qr->Memo()->SetText(QStringLiteral("[A.\"code\"]"));
        // Version and level are fixed: version 2 has 25 by 25 modules, and at level Q it has room
        // for the seven characters of a row's code.
        qr->SetQR_Version(TVersion(2));
        qr->SetQR_EccLevel(el_25_Q);
        auto* st = static_cast<TRMBarCodeView*>(page->AddObject(std::make_unique<TRMBarCodeView>()));
        st->SetName(QStringLiteral("BarCode1"));
        st->SetspBounds(180, 45, 300, 90);
        st->Memo()->SetText(QStringLiteral("[A.\"code\"]"));
        st->BarCodeInfo()->SetBarCodeType(platform::bcCode128);
        auto* ps = static_cast<TRMpsBarCodeView*>(page->AddObject(std::make_unique<TRMpsBarCodeView>()));
        ps->SetName(QStringLiteral("Bar2"));
        ps->SetspBounds(500, 45, 150, 150);
        ps->Memo()->SetText(QStringLiteral("[A.\"code\"]"));
        ps->SetBarCodeType(platform::ps::bcDataMatrix);
        ps->SetAngle(90);
        report.SetShowProgress(false);
        report.SetShowErrorMsg(false);
    }

    // Each prepared page drawn as the preview draws it.
    static std::vector<QImage> Pages(TRMReport& built)
    {
        // Both reports that come here are put into the same mode, so a difference between their
        // pictures comes from the pages themselves.
        built.SetDocMode(TRMDocMode::rmdmPreviewing);
        std::vector<QImage> pages;
        for (int p = 0; p < built.EndPages()->Count(); ++p) {
            TRMEndPage* page = built.EndPages()->Pages(p);
            // The bitmap takes its size from the page, so a page size lost in the file also makes
            // the pictures differ.
            const int width = page->PrinterInfo.ScreenPageWidth, height = page->PrinterInfo.ScreenPageHeight;
            platform::TBitmap bitmap;
            bitmap.SetSize(width, height);
            bitmap.Canvas()->Brush()->SetColor(platform::clWhite);
            bitmap.Canvas()->FillRect({0, 0, width, height});
            page->Draw(&built, bitmap.Canvas(), {0, 0, width, height});
            pages.push_back(bitmap.ToImage());
            page->RemoveCachePage();
        }
        return pages;
    }

    const std::vector<QString> rows = {QStringLiteral("KV-1001"), QStringLiteral("KV-2002")};
    QTemporaryDir folder;
    platform::TSQLiteConnection connection;
    // Members are destroyed in reverse order: the window goes first, then the query, the
    // connection and last the temporary folder with the database file. The dataset made under the
    // window points to the query, so the query has to outlast it.
    std::unique_ptr<platform::TSQLiteQuery> query;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
};

TEST_F(BarcodeObjectsFile, SavesBackByteForByteAndItsPreparedPagesRedrawAfterAFileTrip)
{
    auto* report = new TRMReport(window.get());
    Design(*report);
    const QString path = folder.filePath(QStringLiteral("barcodes.rls"));
    ASSERT_TRUE(report->SaveToFile(path));
    QFile first(path);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // These bytes are the reference for the second save below.
    const QByteArray saved = first.readAll();
    first.close();

    auto* loaded = new TRMReport(window.get());
    ASSERT_TRUE(loaded->LoadFromFile(path));
    // Problems met while reading are collected in this list, so it is checked besides the return
    // value of the load.
    EXPECT_TRUE(loaded->LoadErrors().isEmpty()) << loaded->LoadErrors().join('\n').toStdString();
    const QString again = folder.filePath(QStringLiteral("again.rls"));
    ASSERT_TRUE(loaded->SaveToFile(again));
    QFile second(again);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), saved);

    loaded->SetShowProgress(false);
    loaded->SetShowErrorMsg(false);
    // The loaded report is built, not the designed one, so the pages also prove that what came off
    // the file can still be prepared.
    ASSERT_TRUE(loaded->PrepareReport()) << loaded->ErrorMsg().toStdString();
    const std::vector<QImage> built = Pages(*loaded);
    // Two rows of a 200-high band fit on one page; the code below reads page 0 and relies on this.
    ASSERT_EQ(built.size(), 1u);
    const QString prepared = folder.filePath(QStringLiteral("barcodes.rmp"));
    loaded->SavePreparedReport(prepared);
    auto* reread = new TRMReport(window.get());
    reread->LoadPreparedReport(prepared);
    EXPECT_TRUE(reread->LoadErrors().isEmpty()) << reread->LoadErrors().join('\n').toStdString();
    const std::vector<QImage> redrawn = Pages(*reread);
    ASSERT_EQ(redrawn.size(), built.size());
    EXPECT_TRUE(redrawn[0] == built[0]);

    // Two rows, three symbols each, as the exports take them from the
    // pages read back: QR Code, Code 128 and Data Matrix.
    std::vector<QImage> symbols;
    TRMEndPage* page = reread->EndPages()->Pages(0);
    page->StreamToObjects(reread, true);
    // A page without objects ends the loop at once, and the empty list then fails the comparison
    // instead of crashing. Typ 100 is the type value of the barcode objects; the band on the page
    // does not count as a symbol.
    for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i)
        if (auto* view = dynamic_cast<TRMReportView*>(page->Page()->Objects(i)); view != nullptr && view->Typ == 100)
            symbols.push_back(view->GetExportGraphic(false));
    page->RemoveCachePage();
    QStringList read;
    // The reader returns a list for each picture. Flattening them keeps a missing or doubled
    // symbol visible as a wrong number of entries.
    for (const auto& one : testsupport::ReadBarcodesOfImages(symbols))
        for (const auto& symbol : one)
            read << symbol.format + u':' + symbol.text;
    // Sorting makes the result independent of the order of objects on the page: by format first,
    // then by code.
    read.sort();
    EXPECT_EQ(read, (QStringList{QStringLiteral("Code128:KV-1001"), QStringLiteral("Code128:KV-2002"),
                                 QStringLiteral("DataMatrix:KV-1001"), QStringLiteral("DataMatrix:KV-2002"),
                                 QStringLiteral("QRCode:KV-1001"), QStringLiteral("QRCode:KV-2002")}));
}

} // namespace
