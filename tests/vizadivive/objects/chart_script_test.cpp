/*
 * Runs one report per script language, in which the script builds the chart that the title band
 * then prints. The script's main block adds two series and fills the second, and a memo beside the
 * chart prints what its expressions read from it. The test then takes chart and memo from the
 * first prepared page and checks that the script's changes reached both.
 */
#include "cross_test_support.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/objects/chart_view.h"

// The chart from report scripts: the main block adds series and fills their
// items, a text object reads the chart's series count and the highlighted
// point, in two script languages.
namespace {

using namespace crosstest;

TEST(ChartScript, ScriptsAddSeriesFillThemAndReadTheChart)
{
    // Both sources do the same work in their own syntax. Indexes count from 0, so Items[1] and
    // Series[1] are the bar series, and the pie series stays without data.
    const struct {
        const char* language;
        const char* source;
    } cases[] = {
        {"PascalScript",
         "begin\n"
         "  Chart1.AddSeries(csPie);\n"
         "  Chart1.AddSeries(csBar);\n"
         "  Chart1.SeriesData.Items[1].DataType := dtFixedData;\n"
         "  Chart1.SeriesData.Items[1].Source1 := 'x;y';\n"
         "  Chart1.SeriesData.Items[1].YSource := '3;4';\n"
         "  Chart1.Series[1].Title := 'bars';\n"
         "end."},
        {"JScript",
         "Chart1.AddSeries(csPie);\n"
         "Chart1.AddSeries(csBar);\n"
         "Chart1.SeriesData.Items[1].DataType = dtFixedData;\n"
         "Chart1.SeriesData.Items[1].Source1 = \"x;y\";\n"
         "Chart1.SeriesData.Items[1].YSource = \"3;4\";\n"
         "Chart1.Series[1].Title = \"bars\";\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        TfrxReport report(nullptr);
        report.SetShowProgress(false);
        report.EngineOptions()->SetSilentMode(true);
        auto* page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        auto* title = new TfrxReportTitle(page);
        title->SetName(QStringLiteral("Title"));
        title->SetBounds(0, 0, 600, 200);
        auto* chart = new TfrxChartView(title);
        chart->SetName(QStringLiteral("Chart1"));
        chart->SetBounds(0, 0, 300, 150);
        auto* memo = new TfrxMemoView(title);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(320, 0, 200, 20);
        // The expressions are worked out when the memo prints, so they see the chart as the main
        // block left it.
        memo->SetText(QStringLiteral("[Chart1.SeriesCount]/[Chart1.HighlightIndex]"));
        report.SetScriptLanguage(QString::fromLatin1(c.language));
        report.ScriptText()->SetText(QString::fromLatin1(c.source));
        ASSERT_TRUE(report.PrepareReport()) << report.Errors().join(u'\n').toStdString();
        TfrxChartView* printed = nullptr;
        QString text;
        for (TfrxComponent* object : report.PreviewPages()->GetPage(0)->AllObjects()) {
            if (auto* found = dynamic_cast<TfrxChartView*>(object))
                printed = found;
            if (auto* m = dynamic_cast<TfrxCustomMemoView*>(object))
                text = m->Text().trimmed();
        }
        ASSERT_NE(printed, nullptr);
        ASSERT_EQ(printed->Chart()->SeriesCount(), 2);
        EXPECT_EQ(printed->Chart()->Series(1)->Title(), QStringLiteral("bars"));
        // What the script wrote as YSource is read back as value list 2.
        EXPECT_EQ(printed->SeriesData()->Series(1)->Values(2), QStringLiteral("3;4"));
        // Two series were added, and -1 stands for no highlighted point. A count of 0 would mean
        // that the memo was evaluated before the main block ran.
        EXPECT_EQ(text, QStringLiteral("2/-1"));
    }
}

} // namespace
