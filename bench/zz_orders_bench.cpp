// The second engine's headline figure: the orders list report (A4, 10-mm
// margins, a 15-mm page header with the title and the column captions, a
// 5-mm data band of five fields, a 10-mm page footer with the page number,
// an 8-mm summary with the total amount) as a report file written by our
// own writer, built over N rows of an SQLite table read through a
// TRMDBDataSet, N = 1,000, 10,000 and 100,000. Each build runs in a child
// process, so its time and peak memory are its own; the child checks the
// page count (50 rows a page, the summary on a page of its own) and that
// the summary shows the sum the generator wrote. Two settings: the shell's
// (compression fastest, no worker thread) and uncompressed pages. Beside
// them (BM_ZzOrdersScriptedBuild) the same report whose amount field has an
// OnBeforePrint procedure of the report script that colours amounts above
// 500 red, at the shell's setting: the child also checks the first page's
// colours. In the
// same run: the floor (every row from SQLite plus zlib level 6 over the
// rows as text) and, with --benchmark_filter='ZzOrdersBuild|EngineOrders', the
// other engine's build of the same report (engine_bench.cpp).
#include "child_process.h"
#include "orders_report.h"
#include "platform/widgets/dialogs.h"
#include "platform/data/sqlite_query.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/script/library_adapters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace zivurozuzidev;

// What the parent hands to a child: "N;database;sum file;compressed;result file;report file;scripted".
const char* const kChildVariable = "KELVORA_ZZ_ORDERS_BENCH_CHILD";

class QuietPrompts : public platform::TPromptService {
public:
    int MessageBox(const QString&, const QString&, quint32) override { return platform::IDOK; }
};

// The amount above which the scripted report prints it red.
constexpr double kRedAbove = 500;

// The orders template (the benchmarks' shared one) as a report file; scripted,
// the amount field's OnBeforePrint colours it by its value.
QByteArray OrdersReportFile(const QString& database, bool scripted)
{
    const bench::ZzOrdersReport orders(database);
    if (scripted) {
        orders.Report()
            .FindObject(QStringLiteral("Field3"))
            ->EventPropVars()
            ->SetVariable(QStringLiteral("OnBeforePrint"), platform::Variant(QStringLiteral("AmountBeforePrint")));
        orders.Report().Script()->SetText(QStringLiteral("unit Report;\n"
                                                         "procedure AmountBeforePrint(Sender: TObject);\n"
                                                         "begin\n"
                                                         "  if GetValue('orders.\"amount\"') > %1 then\n"
                                                         "    Sender.Font.Color := clRed\n"
                                                         "  else\n"
                                                         "    Sender.Font.Color := clBlack;\n"
                                                         "end;\n"
                                                         "procedure main;\n"
                                                         "begin\n"
                                                         "end;\n"
                                                         "end.")
                                              .arg(kRedAbove));
    }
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

// Whether the first page's amounts above the threshold, and only those, are red.
bool AmountsColouredByValue(TRMReport& report)
{
    if (report.EndPages()->Count() == 0)
        return false;
    TRMEndPage* first = report.EndPages()->Pages(0);
    first->StreamToObjects(&report, false);
    int amounts = 0;
    bool right = true;
    for (int i = 0; first->Page() != nullptr && i < first->Page()->Count(); ++i) {
        const auto* memo = dynamic_cast<const TRMMemoView*>(first->Page()->Objects(i));
        if (memo == nullptr || memo->Name() != QLatin1String("Field3"))
            continue;
        ++amounts;
        const double amount = memo->Memo()->Text().trimmed().remove(QLatin1Char(',')).toDouble();
        right = right && (memo->Font()->Color() == platform::clRed) == (amount > kRedAbove);
    }
    first->RemoveCachePage();
    return right && amounts > 0;
}

// The child's build: writes "seconds pages checked summary" into the result file.
void RunChild(const QStringList& args)
{
    const int rows = args.value(0).toInt();
    const bool scripted = args.value(6) == QLatin1String("1");
    platform::SetPromptService(std::make_unique<QuietPrompts>());
    zsLibraryAdaptersStartup();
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
        const bool coloured = !scripted || AmountsColouredByValue(*report);
        result = bench::OrdersBuildResultLine(seconds, pages,
                                              built && pages == expectedPages && summary == expected && coloured,
                                              summary.isEmpty() ? report->ErrorMsg().left(80) : summary);
    }
    RMCoreShutdown();
    zsLibraryAdaptersShutdown();
    QFile out(args.value(4));
    if (out.open(QIODevice::WriteOnly))
        out.write(result.toUtf8());
}

// One build of the orders report in a child, N rows, compressed or not,
// with or without the script.
void RunZzOrdersBuild(benchmark::State& state, int rows, bool compressed, bool scripted)
{
    const QString folder = bench::OrdersDataFolder(rows);
    const QString database = bench::ZzOrdersDatabase(rows);
    if (folder.isEmpty() || database.isEmpty()) {
        state.SkipWithError("the orders data could not be generated (gen_data.py not found)");
        return;
    }
    const QString reportFile =
        QDir(folder).filePath(scripted ? QStringLiteral("zz_orders_scripted.rls") : QStringLiteral("zz_orders.rls"));
    {
        QFile out(reportFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(OrdersReportFile(database, scripted)) < 0) {
            state.SkipWithError("the report file could not be written");
            return;
        }
    }
    bench::RunOrdersBuildBenchmark(state, rows, folder, [&] {
        const QString resultFile = QDir(folder).filePath(QStringLiteral("zz_result_%1.txt").arg(rows));
        return bench::RunOrdersBuildChild(kChildVariable,
                                          {QString::number(rows), database, bench::OrdersFile(folder, rows, "sum"),
                                           compressed ? QStringLiteral("1") : QStringLiteral("0"), resultFile,
                                           reportFile, scripted ? QStringLiteral("1") : QStringLiteral("0")},
                                          "BM_ZzOrdersBuildChild/", resultFile);
    });
}
void BM_ZzOrdersBuild(benchmark::State& state)
{
    RunZzOrdersBuild(state, int(state.range(0)), state.range(1) != 0, false);
}

void BM_ZzOrdersScriptedBuild(benchmark::State& state)
{
    RunZzOrdersBuild(state, int(state.range(0)), true, true);
}

BENCHMARK(BM_ZzOrdersBuild)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->ArgNames({"rows", "compressed"})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ZzOrdersScriptedBuild)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("rows")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

const bool childRegistered = bench::RegisterChildBenchmark(kChildVariable, "BM_ZzOrdersBuildChild", RunChild);

} // namespace
