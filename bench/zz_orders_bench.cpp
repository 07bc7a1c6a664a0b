// The second engine's headline figure: the orders list report (A4, 10-mm
// margins, a 15-mm page header with the title and the column captions, a
// 5-mm data band of five fields, a 10-mm page footer with the page number,
// an 8-mm summary with the total amount) as a report file written by our
// own writer, built over N rows of an SQLite table read through a
// TRMDBDataSet, N = 1,000, 10,000 and 100,000. Each build runs in a child
// process, so its time and peak memory are its own; the child checks the
// page count (50 rows a page, the summary on a page of its own) and that
// the summary shows the sum the generator wrote. Two settings: the shell's
// (compression fastest, no worker thread) and uncompressed pages. In the
// same run: the floor (every row from SQLite plus zlib level 6 over the
// rows as text) and, with --benchmark_filter='ZzOrdersBuild|EngineOrders', the
// other engine's build of the same report (engine_bench.cpp).
#include "child_process.h"
#include "orders_report.h"
#include "platform/dialogs.h"
#include "platform/sqlite_query.h"
#include "platform/streams.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/datasets.h"
#include "zivurozuzidev/core/pages.h"
#include "zivurozuzidev/core/prepared_pages.h"
#include "zivurozuzidev/core/report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace zivurozuzidev;

// What the parent hands to a child: "N;database;sum file;compressed;result file;report file".
const char* const kChildVariable = "KELVORA_ZZ_ORDERS_BENCH_CHILD";

class QuietPrompts : public platform::TPromptService {
public:
    int MessageBox(const QString&, const QString&, quint32) override { return platform::IDOK; }
};

// The orders template (the benchmarks' shared one) as a report file.
QByteArray OrdersReportFile(const QString& database)
{
    const bench::ZzOrdersReport orders(database);
    platform::TMemoryStream stream;
    orders.Report().SaveToStream(stream);
    return stream.Bytes();
}

// The summary's text on the last prepared page, empty when there is none.
QString SummaryText(TRMReport& report)
{
    TRMEndPages* pages = report.EndPages();
    if (pages->Count() == 0)
        return {};
    TRMEndPage* last = pages->Pages(pages->Count() - 1);
    last->StreamToObjects(&report, false);
    QString summary;
    for (int i = 0; last->Page() != nullptr && i < last->Page()->Count(); ++i)
        if (const platform::TStrings* memo = last->Page()->Objects(i)->Memo();
            memo != nullptr && memo->Text().startsWith(QStringLiteral("Total amount: ")))
            summary = memo->Text().trimmed();
    last->RemoveCachePage();
    return summary;
}

// The child's build: writes "seconds pages checked summary" into the result file.
void RunChild(const QStringList& args)
{
    const int rows = args.value(0).toInt();
    platform::SetPromptService(std::make_unique<QuietPrompts>());
    RMCoreStartup();
    QString result = QStringLiteral("0 0 0 not-built");
    {
        QElapsedTimer timer;
        timer.start();
        platform::TSQLiteConnection connection;
        connection.SetDatabase(args.value(1));
        platform::TSQLiteQuery query(connection);
        query.SetSQL(QString::fromLatin1(bench::kOrdersQuery));
        platform::TComponent window(nullptr);
        auto* orders = new TRMDBDataSet(&window);
        orders->SetName(QStringLiteral("ordersRMDBDataSet"));
        orders->SetAliasName(QStringLiteral("orders"));
        orders->SetDataSet(&query);
        auto* report = new TRMReport(&window);
        platform::TMemoryStream file(bench::ReadAll(args.value(5)));
        report->LoadFromStream(file);
        report->SetShowProgress(false);
        report->SetShowErrorMsg(false);
        report->SetCompressThread(false);
        report->SetCompressLevel(args.value(3) == QLatin1String("1") ? TRMCompressionLevel::rmzcFastest
                                                                     : TRMCompressionLevel::rmzcNone);
        const bool built = report->PrepareReport();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const QString expected =
            QStringLiteral("Total amount: ") + QString::fromLatin1(bench::ReadAll(args.value(2)).trimmed());
        const QString summary = SummaryText(*report);
        const int expectedPages = (rows + 49) / 50 + 1;
        const int pages = report->EndPages()->Count();
        result = bench::OrdersBuildResultLine(seconds, pages, built && pages == expectedPages && summary == expected,
                                              summary.isEmpty() ? report->ErrorMsg().left(80) : summary);
    }
    RMCoreShutdown();
    QFile out(args.value(4));
    if (out.open(QIODevice::WriteOnly))
        out.write(result.toUtf8());
}

void BM_ZzOrdersBuild(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const bool compressed = state.range(1) != 0;
    const QString folder = bench::OrdersDataFolder(rows);
    const QString database = bench::ZzOrdersDatabase(rows);
    if (folder.isEmpty() || database.isEmpty()) {
        state.SkipWithError("the orders data could not be generated (gen_data.py not found)");
        return;
    }
    const QString reportFile = QDir(folder).filePath(QStringLiteral("zz_orders.rls"));
    {
        QFile out(reportFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(OrdersReportFile(database)) < 0) {
            state.SkipWithError("the report file could not be written");
            return;
        }
    }
    bench::RunOrdersBuildBenchmark(state, rows, folder, [&] {
        const QString resultFile = QDir(folder).filePath(QStringLiteral("zz_result_%1.txt").arg(rows));
        return bench::RunOrdersBuildChild(kChildVariable,
                                          {QString::number(rows), database, bench::OrdersFile(folder, rows, "sum"),
                                           compressed ? QStringLiteral("1") : QStringLiteral("0"), resultFile,
                                           reportFile},
                                          "BM_ZzOrdersBuildChild/", resultFile);
    });
}
BENCHMARK(BM_ZzOrdersBuild)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->ArgNames({"rows", "compressed"})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

const bool childRegistered = bench::RegisterChildBenchmark(kChildVariable, "BM_ZzOrdersBuildChild", RunChild);

} // namespace
