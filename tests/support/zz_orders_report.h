/*
 * Builds a complete report in its constructor: page layout first, then the database rows, then the
 * dataset that ties the two together. Layout and data meet by name, through the alias orders.
 * While inserting rows the constructor also adds up the amounts, so a test can compare the printed
 * summary with total. Band and Memo add objects to the page, measured in thousandths of a
 * millimetre.
 */
#pragma once

#include "platform/data/sqlite_query.h"
#include "platform/runtime/variant.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"

#include "zz_report_fixture.h"

#include <QTemporaryDir>
#include <memory>

// The orders list report of the second engine's output tests: a page header
// with the title and the column captions, a 5-mm data band of five fields
// (id, customer, city, amount, created) over an SQLite table of the given
// number of rows, a page footer with the page number and a summary with the
// total amount, whose text the fixture keeps in total.
namespace zztest {

using namespace zivurozuzidev;

class TOrdersReport {
public:
    explicit TOrdersReport(int rows)
    {
        page = static_cast<TRMReportPage*>(
            report->Pages().Add(std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        page->SetName(QStringLiteral("Page1"));
        // Six edges in millimetres bound five columns: column 1 starts at 25 * 1000 = 25000 and is
        // (75 - 25) * 1000 = 50000 wide.
        const double columns[] = {0, 25, 75, 115, 145, 190};
        const char* captions[] = {"ID", "Customer", "City", "Amount", "Created"};
        const char* fields[] = {"[orders.\"id\"]", "[orders.\"customer\"]", "[orders.\"city\"]",
                                "[orders.\"amount\" #N0.00]", "[orders.\"created\"]"};
        Band(TRMBandType::rmbtPageHeader, "PageHeader1", 0, 16000);
        Memo("Title", 0, 0, 190000, 8000, "Orders");
        // The band names its rows by the alias given to the dataset below, so both strings must
        // change together.
        Band(TRMBandType::rmbtMasterData, "MasterData1", 20000, 5000)->SetDataSetName(QStringLiteral("orders"));
        // Tops are page positions, not offsets in a band: captions at 10000 to 15000 fall inside
        // the header's 0 to 16000, and fields at 20000 start level with the data band.
        for (int i = 0; i < 5; ++i) {
            const qint32 left = qint32(columns[i] * 1000);
            const qint32 width = qint32((columns[i + 1] - columns[i]) * 1000);
            Memo(QStringLiteral("Caption%1").arg(i), left, 10000, width, 5000, captions[i]);
            Memo(QStringLiteral("Field%1").arg(i), left, 20000, width, 5000, fields[i]);
        }
        Band(TRMBandType::rmbtReportSummary, "ReportSummary1", 30000, 8000);
        Memo("Total", 0, 30000, 190000, 6000, "Total amount: [SUM([orders.\"amount\"], MasterData1) #N0.00]");
        Band(TRMBandType::rmbtPageFooter, "PageFooter1", 250000, 8000);
        Memo("PageNo", 150000, 250000, 40000, 6000, "Page [_RM_Page]");

        // The rows in a database file, read through a dataset component as
        // the program reads its sample data.
        connection.SetDatabase(folder.filePath(QStringLiteral("orders.db")));
        connection.ExecSQL(QStringLiteral("create table orders(id INTEGER, customer NVARCHAR(40), city NVARCHAR(40), "
                                          "amount FLOAT, created NVARCHAR(10))"));
        static const char* cities[] = {"Beijing", "Shanghai", "Chengdu", "Xi'an", "Wuhan"};
        qint64 cents = 0;
        // One transaction around the loop spares SQLite a commit per row.
        connection.StartTransaction();
        for (int id = 1; id <= rows; ++id) {
            // Amounts are whole cents from 100 to 99099; id 1 gives 7919 + 100 = 8019, stored as
            // 80.19. The product is an int, which holds it up to id 271181.
            const int amount = (id * 7919) % 99000 + 100;
            cents += amount;
            // Months run from 1 to 12 and days from 1 to 28, so each date exists: id 12 gives
            // 2024-01-13.
            connection.ExecSQL(QStringLiteral("insert into orders values (?, ?, ?, ?, ?)"),
                               {qint64(id), QStringLiteral("Customer %1").arg(id, 5, 10, QLatin1Char('0')),
                                QString::fromLatin1(cities[id % 5]), amount / 100.0,
                                QStringLiteral("2024-%1-%2")
                                    .arg(id % 12 + 1, 2, 10, QLatin1Char('0'))
                                    .arg(id % 28 + 1, 2, 10, QLatin1Char('0'))});
        }
        connection.Commit();
        // Summing integer cents avoids accumulated rounding: two rows give 8019 + 15938 = 23957,
        // hence 239.57; no rows give 0.00.
        total = QString::asprintf("%.2f", cents / 100.0);
        query = std::make_unique<platform::TSQLiteQuery>(connection);
        query->SetSQL(QStringLiteral("select id, customer, city, amount, created from orders order by id"));
        auto* orders = new TRMDBDataSet(window.get());
        orders->SetName(QStringLiteral("OrdersData"));
        orders->SetAliasName(QStringLiteral("orders"));
        orders->SetDataSet(query.get());
        report->SetShowProgress(false);
        report->SetShowErrorMsg(false);
    }

    TRMBand* Band(TRMBandType kind, const char* name, qint32 top, qint32 height)
    {
        auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(kind)));
        band->SetName(QString::fromLatin1(name));
        band->SetnmTop(top);
        band->SetnmHeight(height);
        return band;
    }

    void Memo(const QString& name, qint32 left, qint32 top, qint32 width, qint32 height, const char* text)
    {
        auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
        memo->SetName(name);
        memo->SetnmLeft(left);
        memo->SetnmTop(top);
        memo->SetnmWidth(width);
        memo->SetnmHeight(height);
        memo->Font()->SetName(QStringLiteral("Arial"));
        memo->Font()->SetSize(9);
        memo->Memo()->SetText(QString::fromUtf8(text));
    }

    // Declaration order matters: members are destroyed in reverse, so window goes before the query
    // its dataset points to, and the connection before the folder that holds its file.
    QTemporaryDir folder;
    platform::TSQLiteConnection connection;
    std::unique_ptr<platform::TSQLiteQuery> query;
    TScopedPrompts prompts;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    // Takes window as its owner, so window has to be declared first.
    TRMReport* report = new TRMReport(window.get());
    TRMReportPage* page = nullptr;
    QString total;
};

} // namespace zztest
