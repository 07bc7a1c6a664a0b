// Printing the second engine's orders list report to a PDF file: 10,000 and
// 100,000 rows. Each print runs in a child process of this program: the child
// builds the report, resets its peak-memory mark, prints every page through
// the printer layer to one PDF file and reports the print's seconds and the
// peak resident memory while printing; the parent runs the orders verifier
// on the file. Beside it: the QPdfWriter floor (the same text runs drawn
// straight) and the first engine's print of the same report
// (BM_PrintOrders in print_bench.cpp).
#include "child_process.h"
#include "orders_report.h"

#include "zivurozuzidev/core/expressions/function_library.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/report.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>


namespace {

using namespace zivurozuzidev;

// What the parent hands to a child: "rows;database;pdf;result file".
const char* const kChildVariable = "KELVORA_ZZ_PRINT_BENCH_CHILD";

// The child: builds, then prints and hands back its figures.
void RunChild(const QStringList& args)
{
    RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
    bench::PdfFilePrinterSystem system;
    RMSetPrinterSystem(&system);
    {
        const bench::ZzOrdersReport orders(args.value(1));
        TRMReport& report = orders.Report();
        report.SetPrinterIndex(0);
        if (report.PrepareReport()) {
            report.ReportPrinter()->SetFileName(args.value(2));
            bench::TimedPrint(args.value(3), [&report] {
                report.PrintPreparedReport(QString(), 1, rmppAll, true);
                return report.ReportPrinter()->LastError().isEmpty() ? report.EndPages()->Count() : 0;
            });
        }
    }
    RMSetPrinterSystem(nullptr);
    RMFreeFunctionLibraries();
}

void BM_ZzPrintOrders(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QString folder = bench::OrdersDataFolder(rows);
    const QString database = bench::ZzOrdersDatabase(rows);
    if (folder.isEmpty() || database.isEmpty()) {
        state.SkipWithError("the orders data could not be generated (gen_data.py not found)");
        return;
    }
    bench::PrintOrdersInChild(state, kChildVariable, "BM_ZzPrintOrdersChild", rows, folder, database,
                              QStringLiteral("zz_"));
}
BENCHMARK(BM_ZzPrintOrders)->Apply(bench::PrintRuns);

const bool childRegistered = bench::RegisterChildBenchmark(kChildVariable, "BM_ZzPrintOrdersChild", RunChild);

} // namespace
