// Rich text: reading a 1 MB RTF (goal: 20 MB a second or more) and writing
// it (goal: 40 MB a second), and the orders report with a rich text object
// holding [orders."customer"] in every row, built (expansion, height, the
// page copy) beside the same report with an HTML-tagged text object in its
// place, in the same run (goal: 5,000 rich text objects a second). The
// machine is shared: the figures are indicative, read them beside the load
// average.
#include "orders_report.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/objects/rich_rtf.h"
#include "vizadivive/objects/rich_view.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

using namespace vizadivive;

// About 1 MB of RTF as a word processor writes it: paragraphs of Chinese
// and Latin text in two fonts, bold and coloured runs, tabs, now and then a
// bulleted paragraph and a table.
QByteArray MegabyteOfRtf()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
                     "{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\fcharset2 Symbol;}}"
                     "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\r\n\\viewkind4\\uc1";
    for (int i = 0; rtf.size() < 1024 * 1024; ++i) {
        if (i % 17 == 5) {
            rtf += "{\\pntext\\f2\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'b7}}\\pard\\fi-200\\li200 "
                   "\\f1 bulleted item " + QByteArray::number(i) + "\\par\r\n";
        } else if (i % 120 == 60) {
            for (int row = 0; row < 6; ++row)
                rtf += "\\trowd\\trgaph108\\cellx2000\\cellx4000\\pard\\intbl\\f1 cell " + QByteArray::number(i)
                    + "\\cell \\f0\\'d6\\'d0\\'ce\\'c4\\cell\\row\r\n";
        } else {
            rtf += "\\pard\\qj\\li120\\sb60\\f0\\fs21 \\'b1\\'a8\\'b1\\'ed\\'ca\\'fd\\'be\\'dd \\f1 Report line "
                + QByteArray::number(i) + "\\tab{\\b\\cf1 bold red} and {\\i\\cf2 italic navy} text that runs on "
                                          "to fill the line\\'e9\\u8364?\\par\r\n";
        }
    }
    return rtf + "}";
}

void BM_RichRtfRead(benchmark::State& state)
{
    bench::StartReportModules();
    const QByteArray rtf = MegabyteOfRtf();
    for (auto _ : state) {
        TRxDocument document;
        frxReadRtf(rtf, document, false);
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_RichRtfRead)->Unit(benchmark::kMillisecond);

void BM_RichRtfWrite(benchmark::State& state)
{
    bench::StartReportModules();
    TRxDocument document;
    frxReadRtf(MegabyteOfRtf(), document, false);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray written = frxWriteRtf(document);
        bytes += written.size();
        benchmark::DoNotOptimize(written.data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RichRtfWrite)->Unit(benchmark::kMillisecond);

// Seconds to build the orders report with a rich text object (or an
// HTML-tagged text object) showing the customer in every row.
double Build(const QString& database, bool rich)
{
    QElapsedTimer timer;
    timer.start();
    const bench::OrdersReport orders(database);
    TfrxReport& report = orders.Report();
    auto* band = static_cast<TfrxBand*>(report.FindObject(QStringLiteral("MasterData1")));
    if (rich) {
        auto* view = new TfrxRichView(band);
        view->SetName(QStringLiteral("CustomerRich"));
        view->SetBounds(560, 0, 150, band->Height());
        view->SetStretchMode(TfrxStretchMode::smActualHeight);
        view->SetRichEditData("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
                              "{\\colortbl ;\\red0\\green0\\blue128;}\\pard\\f0\\fs16 {\\b\\cf1 [orders.\"customer\"]}"
                              "\\par}");
    } else {
        auto* text = new TfrxMemoView(band);
        text->SetName(QStringLiteral("CustomerTagged"));
        text->SetBounds(560, 0, 150, band->Height());
        text->SetStretchMode(TfrxStretchMode::smActualHeight);
        text->SetAllowHTMLTags(true);
        text->SetText(QStringLiteral("<b><font color=\"#000080\">[orders.\"customer\"]</font></b>"));
    }
    if (!report.PrepareReport())
        return 0;
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_RichOrders(benchmark::State& state)
{
    bench::StartReportModules();
    const int rows = int(state.range(0));
    const QString folder = bench::OrdersDataFolder(rows);
    if (folder.isEmpty()) {
        state.SkipWithError("the orders data could not be generated (gen_data.py not found)");
        return;
    }
    const QString database = bench::OrdersFile(folder, rows, "db");
    double withRich = 0, withTagged = 0;
    for (auto _ : state) {
        withTagged = Build(database, false);
        withRich = Build(database, true);
        if (withTagged <= 0 || withRich <= 0) {
            state.SkipWithError("a build failed");
            return;
        }
        state.SetIterationTime(withRich);
    }
    state.counters["rich_ms"] = withRich * 1000;
    state.counters["tagged_ms"] = withTagged * 1000;
    // Rich text objects a second, the whole build counted against them.
    state.counters["rich_objects_per_s"] = rows / std::max(1e-9, withRich);
}
BENCHMARK(BM_RichOrders)->Arg(10000)->ArgName("rows")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
