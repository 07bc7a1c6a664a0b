#pragma once

// The orders list report of the shared benchmark (A4, a page header with the
// title and the column captions, a 5-mm data band of five fields, a page
// footer with the page number, a summary with the total amount) and its data
// from the shared generator (orders/gen_data.py beside the project, its copy
// in bench/orders, or KELVORA_ORDERS_DIR), written once into the temporary
// folder.
#include "platform/print/printer_system.h"
#include "vd_orders_report.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace platform {
class TSQLiteConnection;
class TSQLiteQuery;
} // namespace platform
namespace vizadivive {
class TfrxDataSet;
class TfrxDBDataset;
class TfrxReport;
} // namespace vizadivive
namespace zivurozuzidev {
class TRMDBDataSet;
class TRMReport;
} // namespace zivurozuzidev
namespace platform {
class TComponent;
}
namespace benchmark {
class State;
namespace internal {
class Benchmark;
}
} // namespace benchmark

namespace benchmark {
class State;
namespace internal {
class Benchmark;
}
} // namespace benchmark

namespace bench {

// Starts, once, the modules the report benchmarks build with: the script
// languages and their bindings, the model, the engine, the objects and the
// export filters.
void StartReportModules();

// The query that reads the rows in the report's order.
inline constexpr const char* kOrdersQuery = vdtest::kOrdersQuery;

// The left edges of the five columns and the right edge of the last, in
// millimetres from the printable area's left edge.
inline constexpr const auto& kOrdersColumnsMm = vdtest::kOrdersColumnsMm;

// The folder of the shared generator and verifiers; empty when not found.
QString OrdersSourceFolder();
// The folder holding orders_N.db, .txt and .sum; empty when they cannot be made.
QString OrdersDataFolder(int rows);
// orders_N.<suffix> in the data folder.
QString OrdersFile(const QString& folder, int rows, const char* suffix);
QByteArray ReadAll(const QString& path);
// Seconds to read every row of orders_N.db and compress orders_N.txt with
// zlib at level 6: the least any build of the report must do.
double OrdersFloorSeconds(const QString& folder, int rows);

// The second engine's copy of orders_N.db, whose created column is a
// date-time as a template's dataset declares it: made from the generator's
// file once, beside it, and kept for later runs; empty when it cannot be
// made.
QString ZzOrdersDatabase(int rows);
// The bracketed expressions of the orders band's five text objects in the
// second engine, over a dataset aliased "orders".
inline const QString kZzOrdersExpressions[] = {
    QStringLiteral("orders.\"id\""),
    QStringLiteral("orders.\"customer\""),
    QStringLiteral("orders.\"city\""),
    QStringLiteral("orders.\"amount\" #N0.00"),
    QStringLiteral("orders.\"created\" #Dyyyy/m/d"),
};

// Adds the report's page, named Page1, to an empty report.
void BuildOrdersTemplate(vizadivive::TfrxReport& report, vizadivive::TfrxDataSet* orders);
// The same bands and fields on a dot-matrix page (80 columns of A4), one
// character row per record; the report becomes a dot-matrix report.
void BuildDotMatrixOrdersTemplate(vizadivive::TfrxReport& report, vizadivive::TfrxDataSet* orders);

// The orders template over the rows of a database, read through a report
// dataset named "orders": what the benchmarks build, as the ordinary or the
// dot-matrix template. The report is silent; other options are set before it
// is prepared.
class OrdersReport {
public:
    explicit OrdersReport(const QString& database, bool dotMatrix = false);
    ~OrdersReport();
    OrdersReport(const OrdersReport&) = delete;
    OrdersReport& operator=(const OrdersReport&) = delete;

    vizadivive::TfrxReport& Report() const { return *report_; }

private:
    std::unique_ptr<platform::TSQLiteConnection> connection_;
    std::unique_ptr<platform::TSQLiteQuery> query_;
    std::unique_ptr<vizadivive::TfrxDBDataset> orders_;
    std::unique_ptr<vizadivive::TfrxReport> report_;
};

// A build of the orders report in a child process (child_process.h),
// whose result file holds "seconds pages checked summary": checked is 1
// when the child found the page count and the summary's sum right.
struct OrdersBuildResult {
    bool ok = false; // the child ran and wrote its result
    double seconds = 0;
    int pages = 0;
    bool checked = false;
    double peakMiB = 0;
    QString summary;
};
OrdersBuildResult RunOrdersBuildChild(const char* variable, const QStringList& arguments, const char* childBenchmark,
                                      const QString& resultFile);
// The child's result line; summary blanks become "_".
QString OrdersBuildResultLine(double seconds, int pages, bool checked, const QString& summary);
// Runs build once per iteration (its time is the iteration's) and the floor
// after it, then gives the rows per second, peak memory, pages and the
// multiple of the floor; a failed or wrong build skips with its reason.
void RunOrdersBuildBenchmark(benchmark::State& state, int rows, const QString& folder,
                             const std::function<OrdersBuildResult()>& build);

// The same report in the second engine, over the second engine's copy of
// the rows: the page header with the title and captions, the 5-mm data band
// of five fields, the page footer with "Page N" and the summary with
// "Total amount: " and the sum of the amounts. The report is silent.
class ZzOrdersReport {
public:
    explicit ZzOrdersReport(const QString& database);
    ~ZzOrdersReport();
    ZzOrdersReport(const ZzOrdersReport&) = delete;
    ZzOrdersReport& operator=(const ZzOrdersReport&) = delete;

    zivurozuzidev::TRMReport& Report() const { return *report_; }

private:
    std::unique_ptr<platform::TComponent> window_;
    std::unique_ptr<platform::TSQLiteConnection> connection_;
    std::unique_ptr<platform::TSQLiteQuery> query_;
    zivurozuzidev::TRMReport* report_ = nullptr;
};

// A spooler with one A4 printer, "PDF", at 600 dpi, whose jobs all go to files.
class PdfFilePrinterSystem : public platform::PrinterSystem {
public:
    QList<QString> Destinations() const override;
    QString DefaultDestination() const override;
    platform::PrinterCapabilities Capabilities(const QString&) const override;
    QMarginsF PrintableMargins(const QString&, const QPageSize&, QPageLayout::Orientation) const override;
    std::unique_ptr<platform::PrintJob> StartJob(const QString& destination, int dpi,
                                                 const platform::PrintJobSettings& settings) override;
    bool SubmitRawJob(const QString&, const QString&, const QByteArray&, QString&) override;
};

// Seconds QPdfWriter takes to draw the orders report's text runs at the
// report's places into pdf (50 rows a page under the title and captions, the
// page label at the foot): the floor of printing the report.
double PdfWriterFloorSeconds(const QString& folder, int rows, const QString& pdf);

// A print of the orders report in a child process of its own: the child
// times it with TimedPrint, the parent starts the child and reads the
// figures with SpawnPrintChild and shows them with SetPrintCounters.
struct PrintedOrders {
    bool ok = false;
    double seconds = 0;
    int pages = 0;
    double peakMiB = 0;
    // The peak over the memory the built report held when printing began.
    double growthMiB = 0;
};
// In the child: resets the peak mark, runs print, which answers the pages
// it printed (0 for a failure), and writes the figures into resultFile.
void TimedPrint(const QString& resultFile, const std::function<int()>& print);
// In the parent: runs childBenchmark with the arguments "rows;database;
// pdf;resultFile" in variable and reads what the child wrote.
PrintedOrders SpawnPrintChild(const char* variable, const char* childBenchmark, int rows, const QString& database,
                              const QString& pdf, const QString& resultFile);
// pages/s, the print's peak and growth, and the same pages beside the floor.
void SetPrintCounters(benchmark::State& state, const PrintedOrders& printed, double floorSeconds);
// The runs of a print benchmark: 10,000 and 100,000 rows, each print timed
// by its child, three times, the least kept beside mean and median.
void PrintRuns(benchmark::internal::Benchmark* runs);

// The orders verifier's line on a printed file, and whether it accepted it
// (every id once, the total, the page labels).
struct OrdersVerdict {
    bool accepted = false;
    QString line;
};
OrdersVerdict VerifyOrdersPdf(const QString& pdf, const QString& folder, int rows);

// The parent of a print benchmark: prints the orders in database through
// childBenchmark into folder (files named after prefix and rows), times each
// print, measures the floor, checks the printed file and shows the figures.
void PrintOrdersInChild(benchmark::State& state, const char* variable, const char* childBenchmark, int rows,
                        const QString& folder, const QString& database, const QString& prefix);

} // namespace bench
