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
#include "zivurozuzidev/core/bands.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/datasets.h"
#include "zivurozuzidev/core/memo_view.h"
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

// The orders template as a report file.
QByteArray OrdersReportFile()
{
    TRMReport report(nullptr);
    auto* page = static_cast<TRMReportPage*>(
        report.Pages().Add(std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    page->SetName(QStringLiteral("Page1"));
    page->SetMargins(10000, 10000, 10000, 10000);
    const auto band = [page](TRMBandType kind, const QString& name, qint32 top, qint32 height) {
        auto* placed = static_cast<TRMBand*>(page->AddObject(RMNewBand(kind)));
        placed->SetName(name);
        placed->SetnmTop(top);
        placed->SetnmHeight(height);
        return placed;
    };
    int memos = 0;
    const auto text = [page, &memos](const QString& value, qint32 left, qint32 top, qint32 width, qint32 height,
                                     int size = 8) {
        auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
        memo->SetName(QStringLiteral("Memo%1").arg(++memos));
        memo->SetnmLeft(left);
        memo->SetnmTop(top);
        memo->SetnmWidth(width);
        memo->SetnmHeight(height);
        memo->Font()->SetName(QStringLiteral("Arial"));
        memo->Font()->SetSize(size);
        memo->Memo()->SetText(value);
        return memo;
    };
    const QString captions[] = {QStringLiteral("Id"), QStringLiteral("Customer"), QStringLiteral("City"),
                                QStringLiteral("Amount"), QStringLiteral("Created")};
    band(TRMBandType::rmbtPageHeader, QStringLiteral("PageHeader1"), 0, 15000);
    text(QStringLiteral("Orders list"), 0, 0, 190000, 8000, 14)->Font()->SetStyle(platform::fsBold);
    band(TRMBandType::rmbtMasterData, QStringLiteral("MasterData1"), 20000, 5000)
        ->SetDataSetName(QStringLiteral("orders"));
    for (int i = 0; i < 5; ++i) {
        const qint32 left = qint32(bench::kOrdersColumnsMm[i] * 1000);
        const qint32 width = qint32((bench::kOrdersColumnsMm[i + 1] - bench::kOrdersColumnsMm[i]) * 1000);
        text(captions[i], left, 10000, width, 5000);
        text(QLatin1Char('[') + bench::kZzOrdersExpressions[i] + QLatin1Char(']'), left, 20000, width, 5000);
    }
    band(TRMBandType::rmbtReportSummary, QStringLiteral("ReportSummary1"), 30000, 8000);
    text(QStringLiteral("Total amount: [SUM([orders.\"amount\"], MasterData1) #N0.00]"), 0, 30000, 190000, 8000);
    band(TRMBandType::rmbtPageFooter, QStringLiteral("PageFooter1"), 40000, 10000);
    text(QStringLiteral("Page [_RM_Page]"), 150000, 40000, 40000, 10000);
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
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
        result = QStringLiteral("%1 %2 %3 %4")
                     .arg(seconds, 0, 'f', 6)
                     .arg(pages)
                     .arg(built && pages == expectedPages && summary == expected ? 1 : 0)
                     .arg(QString(summary.isEmpty() ? report->ErrorMsg().left(80) : summary).replace(u' ', u'_'));
    }
    RMCoreShutdown();
    QFile out(args.value(4));
    if (out.open(QIODevice::WriteOnly))
        out.write(result.toUtf8());
}

struct TChildResult {
    bool ok = false;
    double seconds = 0;
    int pages = 0;
    bool checked = false;
    double peakMiB = 0;
    QString summary;
};

TChildResult SpawnChild(int rows, const QString& folder, const QString& database, bool compressed)
{
    TChildResult r;
    const QString resultFile = QDir(folder).filePath(QStringLiteral("zz_result_%1.txt").arg(rows));
    const QString reportFile = QDir(folder).filePath(QStringLiteral("zz_orders.rls"));
    QFile::remove(resultFile);
    {
        QFile out(reportFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(OrdersReportFile()) < 0)
            return r;
    }
    const QString sum = bench::OrdersFile(folder, rows, "sum");
    const bench::ChildRun run = bench::RunChildBenchmark(
        kChildVariable,
        {QString::number(rows), database, sum, compressed ? QStringLiteral("1") : QStringLiteral("0"), resultFile,
         reportFile},
        "BM_ZzOrdersBuildChild/");
    if (!run.Exited)
        return r;
    const QStringList fields = QString::fromUtf8(bench::ReadAll(resultFile)).split(u' ');
    if (fields.size() < 4)
        return r;
    r.ok = true;
    r.seconds = fields[0].toDouble();
    r.pages = fields[1].toInt();
    r.checked = fields[2] == QLatin1String("1");
    r.summary = fields[3];
    r.peakMiB = run.PeakMiB;
    return r;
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
    TChildResult r;
    double floor = 0;
    for (auto _ : state) {
        r = SpawnChild(rows, folder, database, compressed);
        if (!r.ok) {
            state.SkipWithError("the child build failed");
            return;
        }
        state.SetIterationTime(r.seconds);
        floor = bench::OrdersFloorSeconds(folder, rows);
    }
    if (!r.checked) {
        const QByteArray message = QStringLiteral("wrong output: %1 pages, %2").arg(r.pages).arg(r.summary).toUtf8();
        state.SkipWithError(message.constData());
        return;
    }
    state.counters["rows_per_s"] = rows / r.seconds;
    state.counters["peak_MiB"] = r.peakMiB;
    state.counters["pages"] = r.pages;
    state.counters["floor_ms"] = floor * 1000;
    state.counters["x_floor"] = floor > 0 ? r.seconds / floor : 0;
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
