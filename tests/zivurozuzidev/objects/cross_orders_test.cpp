/*
 * Runs a cross-tab over 60 SQLite orders from end to end and checks what lands on the prepared
 * pages. The fixture fills the table, offers its query to the report as a dataset and lays a
 * one-level cross-tab in the title band. The tests prepare the report, read its pages back into
 * views and work on their texts and positions: a cell belongs to the row header sharing its top
 * and the column header sharing its left. Expected figures come from separate queries, and the
 * printed texts are also compared with a PDF and with a second cross-tab fed by a script.
 */
#include "platform/data/sqlite_query.h"
#include "printer_system_fake.h"
#include "test_support.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zivurozuzidev/script/library_adapters.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A dataset-fed cross-tab of customer by city over an SQLite orders table,
// built by the report engine: every printed cell, subtotal and grand total
// is the figure SQLite's own group-by gives for the same rows.
namespace {

using namespace zivurozuzidev;
using platform::Variant;

// The members are built before the constructor's body runs, so report and window exist before the
// add-ins start, and the destructor stops the add-ins while both are still there.
class CrossOrders : public ::testing::Test {
protected:
    CrossOrders()
    {
        RMObjectsStartup();
        connection.SetDatabase(folder.filePath(QStringLiteral("orders.db")));
        connection.ExecSQL(QStringLiteral("create table orders(id INTEGER, customer NVARCHAR(40), city NVARCHAR(40), "
                                          "amount FLOAT)"));
        static const char* const cities[] = {"Beijing", "Shanghai", "Chengdu"};
        // Customers repeat every 4 ids and cities every 3, so each of the 12 pairs gets exactly 5
        // orders and no cell of the table is empty. Id 1 gives 7919 % 9900 + 100 = 8019, an amount
        // of 80.19.
        for (int id = 1; id <= 60; ++id)
            connection.ExecSQL(QStringLiteral("insert into orders values (?, ?, ?, ?)"),
                               {qint64(id), QStringLiteral("Customer %1").arg(id % 4),
                                QString::fromLatin1(cities[id % 3]), ((id * 7919) % 9900 + 100) / 100.0});
        query = std::make_unique<platform::TSQLiteQuery>(connection);
        query->SetSQL(QStringLiteral("select id, customer, city, amount from orders"));
        auto* orders = new TRMDBDataSet(window.get());
        orders->SetName(QStringLiteral("OrdersData"));
        orders->SetAliasName(QStringLiteral("orders"));
        orders->SetDataSet(query.get());
        report->SetShowProgress(false);
        report->SetShowErrorMsg(false);

        auto* page = static_cast<TRMReportPage*>(
            report->Pages().Add(std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        page->SetName(QStringLiteral("Page1"));
        auto* title = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtReportTitle)));
        title->SetName(QStringLiteral("ReportTitle1"));
        title->SetnmHeight(10000);
        cross = static_cast<TRMDBCrossView*>(page->AddObject(std::make_unique<TRMDBCrossView>()));
        cross->SetName(QStringLiteral("DBCross1"));
        cross->SetnmTop(2000);
        cross->SetnmWidth(50000);
        cross->SetnmHeight(5000);
        cross->SetDataSetName(QStringLiteral("orders"));
        cross->SetRowLevel(1);
        cross->SetColumnLevel(1);
        cross->SetCellLevel(1);
        cross->RowFields()->SetText(QStringLiteral("customer"));
        cross->ColumnFields()->SetText(QStringLiteral("city"));
        cross->CellFields()->SetText(QStringLiteral("amount"));
    }
    ~CrossOrders() override { RMObjectsShutdown(); }

    // Totals the orders a filter leaves. The filter is appended to the statement as it is, so it
    // has to bring its own leading " where "; an empty one sums the whole table. A separate query
    // is opened, which leaves the report's own query where it stands.
    double Sum(const QString& where)
    {
        platform::TSQLiteQuery q(connection);
        q.SetSQL(QStringLiteral("select sum(amount) from orders") + where);
        q.Open();
        return q.Fields(0).AsVariant().AsDouble();
    }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // window goes before the query its datasets were given, the query before its connection, and
    // the connection before the folder with the database file.
    QTemporaryDir folder;
    platform::TSQLiteConnection connection;
    std::unique_ptr<platform::TSQLiteQuery> query;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMDBCrossView* cross = nullptr;
};

TEST_F(CrossOrders, EveryPrintedFigureIsSqlitesGroupBy)
{
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
    // Headers by their place on the page; the cells take theirs.
    QHash<qint32, QString> customers, cities;
    struct TCell {
        qint32 left, top;
        QString text;
    };
    std::vector<TCell> cells;
    // Tops and lefts tell cells apart only within one page, so the lookup below needs the whole
    // table on a single page.
    ASSERT_EQ(report->EndPages()->Count(), 1);
    TRMEndPage* page = report->EndPages()->Pages(0);
    page->StreamToObjects(report, false);
    for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i) {
        const auto* view = static_cast<const TRMView*>(page->Page()->Objects(i));
        const QString text = view->Memo()->Text().trimmed();
        // A total's header is stored with an empty text, which later means no condition on that
        // field. The prefixes do not overlap: RowTotal0 does not begin with Row0.
        if (view->Name().startsWith(QStringLiteral("DBCross1RowTotal0")))
            customers.insert(view->nmTop(), QString());
        else if (view->Name().startsWith(QStringLiteral("DBCross1Row0")))
            customers.insert(view->nmTop(), text);
        else if (view->Name().startsWith(QStringLiteral("DBCross1ColumnTotal0")))
            cities.insert(view->nmLeft(), QString());
        else if (view->Name().startsWith(QStringLiteral("DBCross1Column0")))
            cities.insert(view->nmLeft(), text);
        else if (view->Name().startsWith(QStringLiteral("DBCross1Cell")))
            cells.push_back({view->nmLeft(), view->nmTop(), text});
    }
    page->RemoveCachePage();
    ASSERT_EQ(customers.size(), 5) << "four customers and the grand total";
    ASSERT_EQ(cities.size(), 4) << "three cities and the grand total";
    ASSERT_EQ(cells.size(), size_t(20));
    for (const TCell& cell : cells) {
        // On a QHash, operator[] adds a missing key with an empty text, which would pass for a
        // total, so both keys are checked first.
        ASSERT_TRUE(customers.contains(cell.top) && cities.contains(cell.left)) << cell.text.toStdString();
        QStringList where;
        if (!customers[cell.top].isEmpty())
            where << QStringLiteral("customer = '%1'").arg(customers[cell.top]);
        if (!cities[cell.left].isEmpty())
            where << QStringLiteral("city = '%1'").arg(cities[cell.left]);
        // For Customer 1 and Shanghai the filter picks ids 1, 13, 25, 37 and 49: 80.19 + 40.47 +
        // 99.75 + 60.03 + 20.31 = 300.75. The total row keeps only the city condition, the total
        // column only the customer, and their crossing neither.
        const double expected = Sum(where.isEmpty() ? QString() : QStringLiteral(" where ") + where.join(" and "));
        SCOPED_TRACE(where.join(" and ").toStdString());
        bool number = false;
        EXPECT_NEAR(cell.text.toDouble(&number), expected, 1e-6);
        EXPECT_TRUE(number) << cell.text.toStdString();
    }
}

// The same cross-tab saved as a template file, opened into a fresh report,
// built and printed to a PDF file: the file passes qpdf's check and its
// text holds every figure and heading of the prepared page.
TEST_F(CrossOrders, TheCrossTabFromATemplateFilePrintsToAPdf)
{
    const QString templateFile = folder.filePath(QStringLiteral("orders_cross.rls"));
    ASSERT_TRUE(report->SaveToFile(templateFile));
    // It is given no dataset here: the saved cross-tab names the alias orders, which the fixture's
    // dataset still carries.
    auto* opened = new TRMReport(window.get());
    opened->SetShowProgress(false);
    opened->SetShowErrorMsg(false);
    ASSERT_TRUE(opened->LoadFromFile(templateFile));

    // The fake lives on this function's stack while it is installed for the whole program. No
    // ASSERT may stand between here and the reset below, since a failing one returns at once and
    // would leave a dangling pointer; the outcome is kept in variables and checked afterwards.
    testsupport::FileWritingPrinterSystem system;
    system.AddA4Printer(QStringLiteral("Office"), 300);
    RMSetPrinterSystem(&system);
    const QString pdf = folder.filePath(QStringLiteral("orders_cross.pdf"));
    opened->SetPrinterIndex(0);
    const bool built = opened->PrepareReport();
    QSet<QString> printed;
    if (built && opened->EndPages()->Count() == 1) {
        TRMEndPage* page = opened->EndPages()->Pages(0);
        page->StreamToObjects(opened, false);
        for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i) {
            const QString text = static_cast<const TRMView*>(page->Page()->Objects(i))->Memo()->Text().trimmed();
            if (!text.isEmpty())
                printed.insert(text);
        }
        page->RemoveCachePage();
        opened->ReportPrinter()->SetFileName(pdf);
        opened->PrintPreparedReport(QString(), 1, rmppAll, true);
        opened->ReportPrinter()->SetFileName(QString());
    }
    RMSetPrinterSystem(nullptr);
    ASSERT_TRUE(built) << opened->ErrorMsg().toStdString();
    ASSERT_EQ(opened->EndPages()->Count(), 1);
    EXPECT_TRUE(printed.contains(QStringLiteral("Customer 3")) && printed.contains(QStringLiteral("Chengdu"))
                && printed.contains(QStringLiteral("总计")))
        << printed.size();
    // A set keeps equal texts once, and two cells may show the same figure, so only a lower bound
    // is checked.
    EXPECT_GE(printed.size(), 20) << "the headings and the distinct figures";

    int exitCode = -1;
    const QString check = testsupport::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &exitCode);
    EXPECT_EQ(exitCode, 0) << check.toStdString();
    QString text = testsupport::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")},
                                        &exitCode);
    ASSERT_EQ(exitCode, 0);
    // The -layout output pads its columns with runs of blanks and breaks its lines; folding each
    // run into one blank lets every text be searched for as a plain substring.
    text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    for (const QString& expected : printed)
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " missing from: " << text.toStdString();
}

// The printed cells of one cross-tab, page by page: each cell's text under
// the texts of its row and column headers on the same page ("" for a total).
QMap<std::pair<QString, QString>, QString> PrintedCells(TRMReport& report, const QString& name)
{
    QMap<std::pair<QString, QString>, QString> cells;
    for (int p = 0; p < report.EndPages()->Count(); ++p) {
        TRMEndPage* page = report.EndPages()->Pages(p);
        page->StreamToObjects(&report, false);
        QHash<qint32, QString> rows, columns;
        std::vector<const TRMView*> found;
        for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i) {
            const auto* view = static_cast<const TRMView*>(page->Page()->Objects(i));
            const QString text = view->Memo()->Text().trimmed();
            if (view->Name().startsWith(name + QStringLiteral("RowTotal0")))
                rows.insert(view->nmTop(), QString());
            else if (view->Name().startsWith(name + QStringLiteral("Row0")))
                rows.insert(view->nmTop(), text);
            else if (view->Name().startsWith(name + QStringLiteral("ColumnTotal0")))
                columns.insert(view->nmLeft(), QString());
            else if (view->Name().startsWith(name + QStringLiteral("Column0")))
                columns.insert(view->nmLeft(), text);
            else if (view->Name().startsWith(name + QStringLiteral("Cell")))
                found.push_back(view);
        }
        // Cells wait until all headers of the page are known, so the order of the views does not
        // matter, and they are read before the page is dropped. A cell without a header is filed
        // under "?", not under the empty text of a total. The prefixes also keep two tables on one
        // page apart: DBCross1Cell0 does not begin with Cross1.
        for (const TRMView* cell : found)
            cells.insert({rows.value(cell->nmTop(), QStringLiteral("?")), columns.value(cell->nmLeft(), QStringLiteral("?"))},
                         cell->Memo()->Text().trimmed());
        page->RemoveCachePage();
    }
    return cells;
}

// A plain cross-tab fed row by row from the orders data band's event in
// the report's script prints the same table as the dataset-fed kind.
TEST_F(CrossOrders, AScriptFeedingThePlainKindFromTheDataBandPrintsTheSameTable)
{
    // Scripts bind band events through the library units and the core's
    // start-up, which the add-ins register after; the core's start-up
    // empties the list of datasets, so the orders join it again.
    RMObjectsShutdown();
    zsLibraryAdaptersStartup();
    RMCoreStartup();
    RMObjectsStartup();
    auto* orders = new TRMDBDataSet(window.get());
    orders->SetName(QStringLiteral("OrdersRows"));
    orders->SetAliasName(QStringLiteral("orders"));
    orders->SetDataSet(query.get());
    auto* page = static_cast<TRMReportPage*>(report->Pages().Pages(0));
    auto* data = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
    data->SetName(QStringLiteral("MasterData1"));
    data->SetDataSetName(QStringLiteral("orders"));
    data->SetnmTop(12000);
    data->SetnmHeight(1000);
    // Ties the band's event to the script procedure of the same name, which then runs for each of
    // the 60 rows.
    data->EventPropVars()->SetVariable(QStringLiteral("OnBeforePrint"), Variant(QStringLiteral("FeedCross")));
    auto* summary = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtReportSummary)));
    summary->SetName(QStringLiteral("ReportSummary1"));
    // The report summary comes after the data rows, so the matrix is complete when Cross1 prints.
    // The view stands 2 mm into this band, as DBCross1 does in the title.
    summary->SetnmTop(14000);
    summary->SetnmHeight(10000);
    auto* plain = static_cast<TRMCrossView*>(page->AddObject(std::make_unique<TRMCrossView>()));
    plain->SetName(QStringLiteral("Cross1"));
    plain->SetnmTop(16000);
    plain->SetnmWidth(50000);
    plain->SetnmHeight(5000);
    plain->SetRowLevel(1);
    plain->SetColumnLevel(1);
    plain->SetCellLevel(1);
    platform::TStringList lines;
    // Each call adds a single order. The five orders of a pair meet in one cell and have to come
    // out added up, as 300.75 for Customer 1 in Shanghai.
    lines.SetText(QStringLiteral("unit Report;\n"
                                 "procedure FeedCross(Sender: TObject);\n"
                                 "begin\n"
                                 "  Cross1.AddValue([GetValue('orders.customer')], [GetValue('orders.city')],\n"
                                 "                  [GetValue('orders.amount')]);\n"
                                 "end;\n"
                                 "procedure Main;\n"
                                 "begin\n"
                                 "end;\n"
                                 "end."));
    report->Script()->Assign(&lines);

    const bool built = report->PrepareReport();
    // Stopped before the assertion, which returns on a failed build and would leave the adapters
    // running for the next test.
    zsLibraryAdaptersShutdown();
    ASSERT_TRUE(built) << report->ErrorMsg().toStdString();
    const auto fromDataset = PrintedCells(*report, QStringLiteral("DBCross1"));
    const auto fromScript = PrintedCells(*report, QStringLiteral("Cross1"));
    // Two empty maps would be equal too, so the size is checked before the comparison.
    EXPECT_EQ(fromDataset.size(), 20) << "four customers and three cities with their totals";
    EXPECT_EQ(fromScript, fromDataset);
    EXPECT_EQ(fromScript.value({QString(), QString()}).toDouble(), Sum(QString())) << "the grand total";
}

} // namespace
