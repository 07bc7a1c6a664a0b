// The headline figure: building the orders list report (A4, a page header
// with the title and the column captions, a 5-mm data band of five fields, a
// page footer with the page number, a summary with the total amount) over N
// rows of an SQLite table, N = 1,000, 10,000 and 100,000. Each build runs in
// a child process of this program, so its peak memory is its own; the child
// checks the page count (50 rows a page, the summary on a page of its own)
// and that the summary shows the sum gen_data.py wrote. The floor is
// measured in the same run: every row read from SQLite plus zlib level 6
// over the same rows as text. The data comes from the shared generator
// (orders/gen_data.py beside the project, or KELVORA_ORDERS_DIR), written
// once into the temporary folder.
#include "child_process.h"
#include "orders_report.h"
#include "platform/data/dataset.h"
#include "platform/data/sqlite_query.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/script_languages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace vizadivive;

// What the parent hands to a child: "N;database;sum file;cache flag;result file".
const char* const kChildVariable = "KELVORA_ENGINE_BENCH_CHILD";

// The summary's text on the last page, empty when there is none.
QString SummaryText(TfrxCustomPreviewPages& store)
{
    TfrxComponent* last = store.GetPage(store.Count() - 1);
    if (last == nullptr)
        return {};
    for (TfrxComponent* object : last->AllObjects()) {
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(object);
            memo != nullptr && memo->Text().startsWith(QStringLiteral("Total amount: ")))
            return memo->Text().trimmed();
    }
    return {};
}

// The child's build: writes "seconds pages summary-ok" into the result file.
void RunChild(const QStringList& args)
{
    const int rows = args.value(0).toInt();
    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    fsInitializeScriptLanguages();
    frxEngineStartup();
    QString result = QStringLiteral("0 0 0 not-built");
    {
        QElapsedTimer timer;
        timer.start();
        const bench::OrdersReport orders(args.value(1));
        TfrxReport& report = orders.Report();
        report.EngineOptions()->SetUseFileCache(args.value(3) == QLatin1String("1"));
        const bool built = report.PrepareReport();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        TfrxCustomPreviewPages& store = *report.PreviewPages();
        const QString expected =
            QStringLiteral("Total amount: ") + QString::fromLatin1(bench::ReadAll(args.value(2)).trimmed());
        const QString summary = SummaryText(store);
        const int expectedPages = (rows + 49) / 50 + 1;
        result = bench::OrdersBuildResultLine(seconds, store.Count(),
                                              built && store.Count() == expectedPages && summary == expected, summary);
        frxEngineShutdown();
    }
    QFile out(args.value(4));
    if (out.open(QIODevice::WriteOnly))
        out.write(result.toUtf8());
}

void BM_EngineOrders(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const bool fileCache = state.range(1) != 0;
    const QString folder = bench::OrdersDataFolder(rows);
    if (folder.isEmpty()) {
        state.SkipWithError("the orders data could not be generated (gen_data.py not found)");
        return;
    }
    bench::RunOrdersBuildBenchmark(state, rows, folder, [rows, &folder, fileCache] {
        const QString resultFile = QDir(folder).filePath(QStringLiteral("result_%1.txt").arg(rows));
        return bench::RunOrdersBuildChild(
            kChildVariable,
            {QString::number(rows), bench::OrdersFile(folder, rows, "db"), bench::OrdersFile(folder, rows, "sum"),
             fileCache ? QStringLiteral("1") : QStringLiteral("0"), resultFile},
            "BM_EngineOrdersChild/", resultFile);
    });
}
BENCHMARK(BM_EngineOrders)
    ->ArgsProduct({{1000, 10000, 100000}, {0}})
    ->Args({100000, 1})
    ->ArgNames({"rows", "file_cache"})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

const bool childRegistered = bench::RegisterChildBenchmark(kChildVariable, "BM_EngineOrdersChild", RunChild);

} // namespace
