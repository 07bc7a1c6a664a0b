// Charts: a preview page of 12 charts of 1,000 points each drawn (goal:
// under 100 ms), beside the same page with 12 pictures of the same size as
// the floor; a group report of 1,000 band-fed charts built and exported to
// PDF, with the time per chart; and one chart of 20,000 and 300,000 points
// drawn and drawn again, with its top N, in its order and sorted. The
// machine is shared: the figures are indicative, read them beside the load
// average.
#include "orders_report.h"
#include "platform/graphics/bitmap.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/objects/chart_view.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace vizadivive;

// Twelve 360 × 170 objects on an A4 page in two columns: charts of 1,000
// points (kinds in turn) or pictures.
void PreviewPage(benchmark::State& state, bool charts)
{
    bench::StartReportModules();
    TfrxReportPage page(nullptr);
    QString labels, values;
    for (int i = 0; i < 1000; ++i) {
        labels += QStringLiteral(";p%1").arg(i);
        values += QStringLiteral(";%1").arg((i * 37) % 101);
    }
    platform::TBitmap photo;
    photo.SetSize(360, 170);
    photo.Canvas()->FillRect(platform::TRect{0, 0, 360, 170});
    const TfrxChartSeries kinds[] = {TfrxChartSeries::csBar, TfrxChartSeries::csLine, TfrxChartSeries::csPoint,
                                     TfrxChartSeries::csArea};
    for (int i = 0; i < 12; ++i) {
        const double x = 20 + (i % 2) * 380, y = 20 + (i / 2) * 180;
        if (charts) {
            auto* chart = new TfrxChartView(&page);
            chart->SetBounds(x, y, 360, 170);
            chart->AddSeries(kinds[i % 4]);
            chart->SeriesData()->Series(0)->SetValues(1, labels);
            chart->SeriesData()->Series(0)->SetValues(2, values);
        } else {
            auto* picture = new TfrxPictureView(&page);
            picture->SetBounds(x, y, 360, 170);
            picture->SetStretched(true);
            picture->Picture()->SetGraphic(&photo);
        }
    }
    platform::TBitmap bitmap;
    bitmap.SetSize(794, 1123);
    for (auto _ : state)
        for (TfrxComponent* object : page.Objects())
            static_cast<TfrxView*>(object)->Draw(bitmap.Canvas(), 1, 1, 0, 0);
    state.SetItemsProcessed(state.iterations() * 12);
}

void BM_ChartPreviewPage(benchmark::State& state)
{
    PreviewPage(state, true);
}
BENCHMARK(BM_ChartPreviewPage)->Unit(benchmark::kMillisecond);

void BM_ChartPreviewPagePictures(benchmark::State& state)
{
    PreviewPage(state, false);
}
BENCHMARK(BM_ChartPreviewPagePictures)->Unit(benchmark::kMillisecond);

// A group per chart: 1,000 groups of five records, each group's footer
// holding a bar chart fed by the data band, built and exported to PDF.
void BM_ChartGroupReportPdf(benchmark::State& state)
{
    bench::StartReportModules();
    const int groups = int(state.range(0));
    TfrxReport report(nullptr);
    report.SetShowProgress(false);
    report.EngineOptions()->SetSilentMode(true);
    auto* data = new TfrxUserDataSet(&report);
    data->SetName(QStringLiteral("Rows"));
    data->SetUserName(QStringLiteral("R"));
    for (const char* f : {"group", "name", "amount"})
        data->Fields()->Add(QLatin1String(f));
    data->SetRangeEnd(reCount);
    data->SetRangeEndCount(groups * 5);
    data->OnGetValue = [data](const QString& field, platform::Variant& value) {
        const int row = data->RecNo;
        if (field == u"group")
            value = platform::Variant(row / 5);
        else if (field == u"name")
            value = platform::Variant(QStringLiteral("n%1").arg(row % 5));
        else
            value = platform::Variant((row * 7) % 13);
    };
    report.DataSets().Add(data);
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* header = new TfrxGroupHeader(page);
    header->SetName(QStringLiteral("GroupHeader1"));
    header->SetBounds(0, 0, 600, 4);
    header->SetCondition(QStringLiteral("<R.\"group\">"));
    auto* master = new TfrxMasterData(page);
    master->SetName(QStringLiteral("MasterData1"));
    master->SetBounds(0, 20, 600, 2);
    master->SetDataSet(data);
    auto* footer = new TfrxGroupFooter(page);
    footer->SetName(QStringLiteral("GroupFooter1"));
    footer->SetBounds(0, 40, 600, 160);
    auto* chart = new TfrxChartView(footer);
    chart->SetName(QStringLiteral("Chart1"));
    chart->SetBounds(0, 0, 300, 150);
    chart->AddSeries(TfrxChartSeries::csBar);
    TfrxSeriesItem* item = chart->SeriesData()->Series(0);
    item->SetDataType(TfrxSeriesDataType::dtBandData);
    item->SetDataBand(master);
    item->SetSource(1, QStringLiteral("<R.\"name\">"));
    item->SetSource(2, QStringLiteral("<R.\"amount\">"));
    QTemporaryDir folder;
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!report.PrepareReport()) {
            state.SkipWithError("the report did not build");
            return;
        }
        auto filter = TfrxPDFExport::CreateNoRegister();
        filter->ShowDialog = false;
        filter->ShowProgress = false;
        filter->FileName = folder.filePath(QStringLiteral("charts.pdf"));
        if (!report.PreviewPages()->Export(filter.get())) {
            state.SkipWithError("the export failed");
            return;
        }
        seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
    }
    state.counters["ms_per_chart"] = seconds * 1000 / groups;
}
BENCHMARK(BM_ChartGroupReportPdf)->Arg(1000)->ArgName("charts")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// One chart object fed the sales sample's names and quantities (rows of
// eight names repeating), drawn once and then again as a repaint does, in
// its three modes: the top 5 with a bucket, all points in their order, all
// points in descending order.
void BM_ChartLargeSeriesDraw(benchmark::State& state)
{
    bench::StartReportModules();
    const int rows = int(state.range(0));
    const int mode = int(state.range(1));
    const char* const names[] = {"苹果", "Lemons", "香蕉", "葡萄", "Cherries", "橙子", "梨", "Kiwi"};
    QString labels, values;
    for (int i = 0; i < rows; ++i) {
        labels += QLatin1Char(';') + QString::fromUtf8(names[i % 8]);
        values += QLatin1Char(';') + QString::number(i % 10);
    }
    platform::TBitmap bitmap;
    bitmap.SetSize(794, 1123);
    double first = 0, again = 0;
    for (auto _ : state) {
        TfrxChartView chart(nullptr);
        chart.SetBounds(20, 20, 344, 204);
        chart.AddSeries(TfrxChartSeries::csBar);
        TfrxSeriesItem* item = chart.SeriesData()->Series(0);
        item->SetValues(1, labels);
        item->SetValues(2, values);
        item->SetTopN(mode == 0 ? 5 : 0);
        item->SetTopNCaption(QStringLiteral("其他"));
        item->SetSortOrder(mode == 2 ? TfrxSeriesSortOrder::soDescending : TfrxSeriesSortOrder::soNone);
        QElapsedTimer timer;
        timer.start();
        chart.Draw(bitmap.Canvas(), 1, 1, 0, 0);
        first = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        chart.Draw(bitmap.Canvas(), 1, 1, 0, 0);
        again = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime((first + again) / 1e3);
    }
    state.counters["first_ms"] = first;
    state.counters["again_ms"] = again;
}
BENCHMARK(BM_ChartLargeSeriesDraw)
    ->ArgNames({"rows", "mode"})
    ->ArgsProduct({{20000, 300000}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
