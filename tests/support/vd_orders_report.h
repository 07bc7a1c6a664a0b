#pragma once

#include "platform/data/sqlite_query.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/data/datasets.h"

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// The orders list report of the first engine, shared by its output tests and
// the benchmarks: A4 with 10-mm margins, a page header with the title and the
// column captions, a 5-mm data band of five fields (id, customer, city,
// amount with two decimals, created), a page footer with the page number and
// a summary with the total amount.
namespace vdtest {

// The query that reads the rows in the report's order.
inline constexpr const char* kOrdersQuery = "select id, customer, city, amount, created from orders order by id";

// The left edges of the five columns and the right edge of the last, in
// millimetres from the printable area's left edge.
inline constexpr double kOrdersColumnsMm[] = {0, 25, 75, 115, 145, 190};

// A text object in Arial 8 across the band's height.
inline vizadivive::TfrxMemoView* OrdersText(vizadivive::TfrxBand* band, const QString& text, double left,
                                            double width, bool twoDecimals = false)
{
    using namespace vizadivive;
    auto* memo = new TfrxMemoView(band);
    memo->CreateUniqueName();
    memo->SetBounds(left, 0, width, band->Height());
    memo->SetText(text);
    memo->Font()->SetName(QStringLiteral("Arial"));
    memo->Font()->SetSize(8);
    if (twoDecimals) {
        memo->DisplayFormat()->SetKind(TfrxFormatKind::fkNumeric);
        memo->DisplayFormat()->SetFormatStr(QStringLiteral("%2.2f"));
    }
    return memo;
}

// Adds the report's page, named Page1, to an empty report.
inline void BuildOrdersTemplate(vizadivive::TfrxReport& report, vizadivive::TfrxDataSet* orders)
{
    using namespace vizadivive;
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetLeftMargin(10);
    page->SetRightMargin(10);
    page->SetTopMargin(10);
    page->SetBottomMargin(10);
    const double mm = fr01cm;
    const double width = 190 * mm;

    auto* header = new TfrxPageHeader(page);
    header->SetName(QStringLiteral("PageHeader1"));
    header->SetBounds(0, 0, width, 15 * mm);
    TfrxMemoView* title = OrdersText(header, QStringLiteral("Orders list"), 0, width);
    title->SetHeight(8 * mm);
    title->Font()->SetSize(14);
    title->Font()->SetStyle(platform::fsBold);
    const QStringList captions = {QStringLiteral("Id"), QStringLiteral("Customer"), QStringLiteral("City"),
                                  QStringLiteral("Amount"), QStringLiteral("Created")};
    for (int i = 0; i < 5; ++i) {
        TfrxMemoView* caption = OrdersText(header, captions[i], kOrdersColumnsMm[i] * mm,
                                           (kOrdersColumnsMm[i + 1] - kOrdersColumnsMm[i]) * mm);
        caption->SetTop(10 * mm);
        caption->SetHeight(5 * mm);
    }

    auto* data = new TfrxMasterData(page);
    data->SetName(QStringLiteral("MasterData1"));
    data->SetBounds(0, 20 * mm, width, 5 * mm);
    data->SetDataSet(orders);
    const QStringList fields = {QStringLiteral("id"), QStringLiteral("customer"), QStringLiteral("city"),
                                QStringLiteral("amount"), QStringLiteral("created")};
    for (int i = 0; i < 5; ++i) {
        TfrxMemoView* field = OrdersText(data, QStringLiteral("[orders.\"%1\"]").arg(fields[i]),
                                         kOrdersColumnsMm[i] * mm,
                                         (kOrdersColumnsMm[i + 1] - kOrdersColumnsMm[i]) * mm, i == 3);
        if (i == 3)
            field->SetHAlign(TfrxHAlign::haRight);
    }

    auto* footer = new TfrxPageFooter(page);
    footer->SetName(QStringLiteral("PageFooter1"));
    footer->SetBounds(0, 40 * mm, width, 10 * mm);
    OrdersText(footer, QStringLiteral("Page [Page#]"), 0, width)->SetHAlign(TfrxHAlign::haRight);

    auto* summary = new TfrxReportSummary(page);
    summary->SetName(QStringLiteral("ReportSummary1"));
    summary->SetBounds(0, 30 * mm, width, 8 * mm);
    OrdersText(summary, QStringLiteral("Total amount: [SUM(<orders.\"amount\">,MasterData1)]"), 0, width, true);
}

// A query over the orders table of connection, a report dataset named
// "orders" over it and a silent report holding the dataset, without pages.
inline void OpenOrdersReport(platform::TSQLiteConnection& connection, std::unique_ptr<platform::TSQLiteQuery>& query,
                             std::unique_ptr<vizadivive::TfrxDBDataset>& orders,
                             std::unique_ptr<vizadivive::TfrxReport>& report)
{
    using namespace vizadivive;
    query = std::make_unique<platform::TSQLiteQuery>(connection);
    query->SetSQL(QString::fromLatin1(kOrdersQuery));
    query->Open();
    orders = std::make_unique<TfrxDBDataset>(nullptr);
    orders->SetUserName(QStringLiteral("orders"));
    orders->SetDataSet(query.get());
    report = std::make_unique<TfrxReport>(nullptr);
    report->EngineOptions()->SetSilentMode(true);
    report->DataSets().Add(orders.get());
}

// The report over rows made in a temporary database, each value a function
// of the row's id alone (as the benchmarks' generator makes them), read
// through a report dataset named "orders". The report is silent.
class TOrdersReport {
public:
    explicit TOrdersReport(int rows)
    {
        using namespace vizadivive;
        static const char* const cities[] = {"Amsterdam", "Berlin",   "Copenhagen", "Dublin",    "Edinburgh",
                                             "Frankfurt", "Geneva",   "Helsinki",   "Istanbul",  "Krakow",
                                             "Lisbon",    "Madrid",   "Naples",     "Oslo",      "Prague",
                                             "Reykjavik", "Stockholm", "Tallinn",   "Utrecht",   "Vienna"};
        connection.SetDatabase(folder.filePath(QStringLiteral("orders.db")));
        connection.ExecSQL(QStringLiteral(
            "create table orders(id INTEGER PRIMARY KEY, customer TEXT, city TEXT, amount REAL, created TEXT)"));
        connection.StartTransaction();
        const QDate base(2020, 1, 1);
        for (qint64 id = 1; id <= rows; ++id) {
            const qint64 cents = (id * 104729 + (id * id) % 997) % 100000 + 100;
            connection.ExecSQL(QStringLiteral("insert into orders values (?, ?, ?, ?, ?)"),
                               {id, QStringLiteral("Customer %1").arg((id * 7919) % 50000, 5, 10, QLatin1Char('0')),
                                QString::fromLatin1(cities[(id * 31) % 20]), double(cents) / 100.0,
                                base.addDays((id * 13) % 1461).toString(Qt::ISODate)});
        }
        connection.Commit();
        OpenOrdersReport(connection, query, orders, report);
        report->SetShowProgress(false);
        BuildOrdersTemplate(*report, orders.get());
    }

    QTemporaryDir folder;
    platform::TSQLiteConnection connection;
    std::unique_ptr<platform::TSQLiteQuery> query;
    std::unique_ptr<vizadivive::TfrxDBDataset> orders;
    std::unique_ptr<vizadivive::TfrxReport> report;
};

} // namespace vdtest
