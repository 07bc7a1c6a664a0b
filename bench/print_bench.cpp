// Printing the orders list report (the shared orders benchmark's report,
// bench/orders beside the project) to a PDF file: 10,000 and 100,000 rows,
// that is 201 and 2,001 pages. Each print runs in a child process of this
// program: the child builds the report, resets its peak-memory mark, prints
// every page through the printer layer to one PDF file and reports the
// print's seconds and the peak resident memory while printing; the parent
// checks the file with the orders verifier (every id once, the total, the
// page labels). The floor, measured in the same run, is QPdfWriter drawing
// the same text runs at the same places on as many pages.
#include "child_process.h"
#include "orders_report.h"
#include "platform/print/printer_system.h"
#include "platform/data/sqlite_query.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/script_languages.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

using namespace vizadivive;

// What the parent hands to a child: "rows;database;pdf;result file".
const char* const kChildVariable = "KELVORA_PRINT_BENCH_CHILD";

// The child: builds, then prints and hands back its figures.
void RunChild(const QStringList& args)
{
    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    fsInitializeScriptLanguages();
    frxEngineStartup();
    bench::PdfFilePrinterSystem system;
    frxSetPrinterSystem(&system);
    {
        const bench::OrdersReport orders(args.value(1));
        TfrxReport& report = orders.Report();
        report.SetShowProgress(false);
        if (report.PrepareReport()) {
            report.PrintOptions()->ShowDialog = false;
            report.PrintOptions()->PrnOutFileName = args.value(2);
            report.ReportOptions()->SetName(QStringLiteral("Orders list"));
            bench::TimedPrint(args.value(3), [&report] {
                return report.PreviewPages()->Print() ? report.PreviewPages()->Count() : 0;
            });
        }
    }
    frxSetPrinterSystem(nullptr);
    frxEngineShutdown();
}

void BM_PrintOrders(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QString folder = bench::OrdersDataFolder(rows);
    if (folder.isEmpty()) {
        state.SkipWithError("the orders data could not be generated (gen_data.py not found)");
        return;
    }
    bench::PrintOrdersInChild(state, kChildVariable, "BM_PrintOrdersChild", rows, folder,
                              QDir(folder).filePath(QStringLiteral("orders_%1.db").arg(rows)), QString());
}
BENCHMARK(BM_PrintOrders)->Apply(bench::PrintRuns);

const bool childRegistered = bench::RegisterChildBenchmark(kChildVariable, "BM_PrintOrdersChild", RunChild);

} // namespace
