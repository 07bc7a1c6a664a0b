/*
 * Runs small reports over a five-row user dataset and compares the values and pictures of the
 * charts found in the prepared pages. The fixture makes the report, its dataset and one page; a
 * test then adds bands and a chart, runs the report through Build() and reads the outcome through
 * Printed(). Template objects must be set up before Build(), because the run reloads the template;
 * afterwards the tests look objects up again by name or go to the prepared pages. Tests that loop
 * over cases call SetUp() at the start of each pass, so no case inherits the reloaded report of
 * the one before.
 */
#include "cross_test_support.h"
#include "platform/runtime/streams.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/objects/chart_view.h"

#include <QImage>
#include <algorithm>
#include <functional>

// Charts built by the real engine: values gathered from a dataset when the
// chart prints, from a data band's records as they print (one chart per
// group), and fixed lists; the prepared pages carry them and draw the same
// charts after a save and a load.
namespace {

using namespace crosstest;

// The amount is a Variant so that a row can hold Null as well as a number.
struct Row {
    const char* city;
    const char* name;
    Variant amount;
};

// Rows of one city stand next to each other, two of Oslo and three of Rome, so grouping by city
// gives exactly two groups. Row b carries the Null that the IgnoreNulls cases turn on.
const Row kRows[] = {
    {"Oslo", "a", Variant(1)},
    {"Oslo", "b", Variant::Null()},
    {"Rome", "c", Variant(3)},
    {"Rome", "d", Variant(4)},
    {"Rome", "e", Variant(5)},
};

// The fixture owns the report; data and page are plain pointers to objects created under it. They
// are good for building the template, and after a run they must not be relied on.
class ChartReport : public ::testing::Test {
protected:
    // Assigning a new report destroys the previous one, so a second call in the same test replaces
    // report, dataset and page together.
    void SetUp() override
    {
        report = std::make_unique<TfrxReport>(nullptr);
        report->SetShowProgress(false);
        report->EngineOptions()->SetSilentMode(true);
        // With conversion off, the Null amount can reach the chart as Null. Otherwise the chart
        // could not tell it from an ordinary value, and IgnoreNulls would have nothing to act on.
        report->EngineOptions()->SetConvertNulls(false);
        data = new TfrxUserDataSet(report.get());
        data->SetName(QStringLiteral("Rows"));
        data->SetUserName(QStringLiteral("R"));
        for (const char* f : {"city", "name", "amount"})
            data->Fields()->Add(QLatin1String(f));
        // The dataset has no storage of its own: it ends after a fixed count of records, here the
        // five of kRows.
        data->SetRangeEnd(reCount);
        data->SetRangeEndCount(int(std::size(kRows)));
        // The record number is clamped to 0..4, so a request made at RecNo 5 reads row e instead
        // of running off the array. A field other than city and name gets the amount.
        data->OnGetValue = [this](const QString& field, Variant& value) {
            const Row& row = kRows[size_t(std::clamp(data->RecNo, 0, int(std::size(kRows)) - 1))];
            if (field == u"city")
                value = Variant(QLatin1String(row.city));
            else if (field == u"name")
                value = Variant(QLatin1String(row.name));
            else
                value = row.amount;
        };
        report->DataSets().Add(data);
        page = new TfrxReportPage(report.get());
        page->SetName(QStringLiteral("Page1"));
    }

    // Bands are created under the current page, so SetUp() must have run. The top places the band
    // in the template; its type decides when it prints.
    template <class B>
    B* NewBand(const QString& name, double top, double height)
    {
        auto* b = new B(page);
        b->SetName(name);
        b->SetBounds(0, top, 600, height);
        return b;
    }

    // Makes a chart with one bar series whose labels (source 1) and heights (source 2) are dataset
    // expressions. The caller still has to link the series item to a dataset or a data band, or
    // overwrite both sources when the values are fixed.
    TfrxChartView* NewChart(TfrxBand* band, const QString& name, TfrxSeriesDataType type)
    {
        auto* chart = new TfrxChartView(band);
        chart->SetName(name);
        chart->SetBounds(0, 0, 200, 100);
        chart->AddSeries(TfrxChartSeries::csBar);
        TfrxSeriesItem* item = chart->SeriesData()->Series(0);
        item->SetDataType(type);
        item->SetSource(1, QStringLiteral("<R.\"name\">"));
        item->SetSource(2, QStringLiteral("<R.\"amount\">"));
        return chart;
    }

    // The gathered values of every printed chart, "labels|ys", in page order.
    QStringList Printed()
    {
        QStringList out;
        TfrxCustomPreviewPages* pages = report->PreviewPages();
        // A band that prints several times leaves a chart for each printing, and each gives its
        // own entry. Lists gathered from records start with a semicolon, as in ";a;b|;1;0", while
        // fixed lists come out as they were typed.
        for (int i = 0; i < pages->Count(); ++i)
            for (TfrxComponent* c : pages->GetPage(i)->AllObjects())
                if (auto* chart = dynamic_cast<TfrxChartView*>(c))
                    out << chart->SeriesData()->Series(0)->Values(1) + u'|' + chart->SeriesData()->Series(0)->Values(2);
        return out;
    }

    // Report errors are a non-fatal failure, so their text is logged even when the caller then
    // stops on a false result.
    bool Build()
    {
        const bool ok = report->PrepareReport(true);
        EXPECT_TRUE(report->Errors().isEmpty()) << report->Errors().join(u'\n').toStdString();
        return ok;
    }

    std::unique_ptr<TfrxReport> report;
    TfrxUserDataSet* data = nullptr;
    TfrxReportPage* page = nullptr;
};

// Both ways of gathering must give the same lists, for a chart in the summary fed from the dataset
// directly and for one fed by the master band.
TEST_F(ChartReport, DatasetAndBandDataTakeNullsAlikeByIgnoreNulls)
{
    struct Case {
        TfrxSeriesDataType type;
        bool ignoreNulls;
        const char* expected;
    };
    // Row b shows the difference: its Null becomes 0 when nulls are not ignored and an empty place
    // when they are. The place itself stays, as in ";1;;3", so the five heights still line up with
    // the five labels.
    const Case cases[] = {
        {TfrxSeriesDataType::dtDBData, false, ";a;b;c;d;e|;1;0;3;4;5"},
        {TfrxSeriesDataType::dtDBData, true, ";a;b;c;d;e|;1;;3;4;5"},
        {TfrxSeriesDataType::dtBandData, false, ";a;b;c;d;e|;1;0;3;4;5"},
        {TfrxSeriesDataType::dtBandData, true, ";a;b;c;d;e|;1;;3;4;5"},
    };
    for (const Case& c : cases) {
        // The last digit of the trace is IgnoreNulls, the digits before it the data type's number.
        SCOPED_TRACE(int(c.type) * 10 + int(c.ignoreNulls));
        SetUp();
        auto* master = NewBand<TfrxMasterData>(QStringLiteral("MasterData1"), 40, 20);
        master->SetDataSet(data);
        // The summary prints after the master band's records, so a band-fed chart in it has seen
        // all five.
        auto* summary = NewBand<TfrxReportSummary>(QStringLiteral("Summary"), 100, 110);
        TfrxChartView* chart = NewChart(summary, QStringLiteral("Chart1"), c.type);
        chart->SetIgnoreNulls(c.ignoreNulls);
        TfrxSeriesItem* item = chart->SeriesData()->Series(0);
        if (c.type == TfrxSeriesDataType::dtDBData)
            item->SetDataSet(data);
        else
            item->SetDataBand(master);
        ASSERT_TRUE(Build());
        EXPECT_EQ(Printed(), QStringList{QString::fromLatin1(c.expected)});
        // The template is reloaded after the run, its values empty.
        auto* reloaded = dynamic_cast<TfrxChartView*>(report->FindObject(QStringLiteral("Chart1")));
        ASSERT_NE(reloaded, nullptr);
        // The gathered values belong to the prepared copy; were they left in the template, a next
        // run would start with old points.
        EXPECT_TRUE(reloaded->SeriesData()->Series(0)->Values(2).isEmpty());
    }
}

// The footer prints once per city and the chart must start afresh each time: the second entry
// holds c, d and e without a and b. Row b's Null shows as 0 because this chart leaves IgnoreNulls
// unset.
TEST_F(ChartReport, ABandFedChartInAGroupFooterShowsItsGroupOnly)
{
    auto* header = NewBand<TfrxGroupHeader>(QStringLiteral("GroupHeader1"), 20, 10);
    header->SetCondition(QStringLiteral("<R.\"city\">"));
    auto* master = NewBand<TfrxMasterData>(QStringLiteral("MasterData1"), 40, 20);
    master->SetDataSet(data);
    auto* footer = NewBand<TfrxGroupFooter>(QStringLiteral("GroupFooter1"), 80, 110);
    TfrxChartView* chart = NewChart(footer, QStringLiteral("Chart1"), TfrxSeriesDataType::dtBandData);
    chart->SeriesData()->Series(0)->SetDataBand(master);
    ASSERT_TRUE(Build());
    EXPECT_EQ(Printed(), (QStringList{QStringLiteral(";a;b|;1;0"), QStringLiteral(";c;d;e|;3;4;5")}));
}

TEST_F(ChartReport, FixedValuesPrintAndThePreparedPagesDrawTheSameChartsAfterALoad)
{
    auto* title = NewBand<TfrxReportTitle>(QStringLiteral("Title"), 0, 110);
    TfrxChartView* fixed = NewChart(title, QStringLiteral("Fixed"), TfrxSeriesDataType::dtFixedData);
    // The list replaces the dataset expression that NewChart() put there.
    fixed->SeriesData()->Series(0)->SetSource(1, QStringLiteral("x;y;z"));
    fixed->SeriesData()->Series(0)->SetSource(2, QStringLiteral("2;7;4"));
    fixed->Chart()->Legend()->SetVisible(false);
    auto* summary = NewBand<TfrxReportSummary>(QStringLiteral("Summary"), 200, 110);
    TfrxChartView* fromData = NewChart(summary, QStringLiteral("FromData"), TfrxSeriesDataType::dtDBData);
    fromData->SeriesData()->Series(0)->SetDataSet(data);
    auto* master = NewBand<TfrxMasterData>(QStringLiteral("MasterData1"), 140, 20);
    master->SetDataSet(data);
    ASSERT_TRUE(Build());
    ASSERT_EQ(Printed(), (QStringList{QStringLiteral("x;y;z|2;7;4"), QStringLiteral(";a;b;c;d;e|;1;0;3;4;5")}));
    // The run reloaded the template and freed its dataset and band: the
    // prepared pages' copy of the chart refers to neither and keeps the
    // dataset's name for the saved pages.
    const auto sourceItem = [](TfrxCustomPreviewPages& pages) -> TfrxSeriesItem* {
        // Source pages are reached through the concrete class, hence the cast. Each missing link
        // gives null, which the callers assert on before they use the item.
        auto* prepared = dynamic_cast<TfrxPreviewPages*>(&pages);
        if (prepared == nullptr || prepared->SourcePageCount() == 0)
            return nullptr;
        auto* copy = dynamic_cast<TfrxChartView*>(prepared->SourcePage(0)->FindObject(QStringLiteral("FromData")));
        return copy != nullptr ? copy->SeriesData()->Series(0) : nullptr;
    };
    TfrxSeriesItem* copied = sourceItem(*report->PreviewPages());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->DataSet(), nullptr);
    // The kept name is the dataset's user name R, not its component name Rows.
    EXPECT_EQ(copied->DataSetName(), QStringLiteral("R"));

    const auto pictures = [](TfrxCustomPreviewPages& pages) {
        std::vector<QImage> out;
        for (TfrxComponent* c : pages.GetPage(0)->AllObjects())
            if (auto* chart = dynamic_cast<TfrxChartView*>(c)) {
                // A new QImage holds undefined pixels, so it is filled before drawing; the
                // comparison would otherwise depend on leftover memory.
                QImage image(200, 100, QImage::Format_ARGB32);
                image.fill(Qt::white);
                platform::TCanvas canvas;
                canvas.SetImageDevice(&image);
                // The negative offsets cancel the chart's place on the page: a chart whose top is
                // at 200 is drawn from row 0 of its own image.
                chart->Draw(&canvas, 1, 1, -chart->AbsLeft(), -chart->AbsTop());
                // The canvas lets go of the image before it is copied into the result.
                canvas.SetImageDevice(nullptr);
                out.push_back(image);
            }
        return out;
    };
    const std::vector<QImage> before = pictures(*report->PreviewPages());
    ASSERT_EQ(before.size(), 2u);
    // Two blank pictures would be equal, so this check gives the comparison after the load its
    // meaning.
    EXPECT_NE(before[0], before[1]);

    platform::TMemoryStream stream;
    report->PreviewPages()->SaveToStream(stream);
    // The second report has no template and no dataset of its own: what it draws comes from the
    // stream.
    TfrxReport again(nullptr);
    // Saving leaves the position at the end of the stream, so it goes back to 0 before the load.
    stream.SetPosition(0);
    again.PreviewPages()->LoadFromStream(stream, false);
    const std::vector<QImage> after = pictures(*again.PreviewPages());
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    TfrxSeriesItem* loaded = sourceItem(*again.PreviewPages());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->DataSetName(), QStringLiteral("R"));
}

// A chart joins the engine's notify list when a run prepares the script; the
// list outlives the chart when the run reloads the template, when the chart
// is deleted after the script was prepared (a run waiting at a script line)
// or while the run builds. The next run, with or without the script
// prepared again, passes the freed chart over.
TEST_F(ChartReport, AChartFreedWhileListedIsPassedOverByTheRuns)
{
    struct Case {
        const char* what;
        // Leaves the chart freed while it is listed; false when it ran the
        // build that the case is about.
        std::function<bool(TfrxChartView*)> free;
    };
    // The cases differ in when the chart dies: at the end of a run, between script preparation and
    // a run, or in the middle of a run.
    const Case cases[] = {
        {"the run reloads the template", [this](TfrxChartView*) { return Build(); }},
        {"deleted after the script was prepared",
         [this](TfrxChartView* chart) {
             EXPECT_TRUE(report->PrepareScript());
             delete chart;
             return true;
         }},
        {"deleted while the run builds",
         [this](TfrxChartView* chart) {
             // Between two records, as a designer's Delete pumped by the
             // engine came.
             const quint64 handle = chart->Handle();
             // The callback finds the chart by its handle and holds no pointer to it. Should the
             // condition be met when the lookup gives null, the cast and the delete both accept
             // it.
             data->OnNext = [this, handle](platform::TObject*) {
                 if (data->RecNo == 2)
                     delete dynamic_cast<TfrxChartView*>(platform::ObjectFromHandle(handle));
             };
             EXPECT_TRUE(Build());
             // The chart was deleted before the summary printed, so the prepared pages hold none.
             EXPECT_TRUE(Printed().isEmpty());
             return false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        auto* master = NewBand<TfrxMasterData>(QStringLiteral("MasterData1"), 40, 20);
        master->SetDataSet(data);
        auto* summary = NewBand<TfrxReportSummary>(QStringLiteral("Summary"), 100, 110);
        TfrxChartView* chart = NewChart(summary, QStringLiteral("Chart1"), TfrxSeriesDataType::dtBandData);
        chart->SeriesData()->Series(0)->SetDataBand(master);
        // Kept for its address alone: it is compared with the list's entries and never
        // dereferenced.
        const TfrxComponent* freed = chart;
        if (!c.free(chart))
            continue;
        const std::vector<TfrxComponent*> listed = report->Engine().NotifyList();
        EXPECT_EQ(std::count(listed.begin(), listed.end(), freed), 0);
        // A detail page of a hyperlink is built this way: no script preparation.
        auto* again = dynamic_cast<TfrxReportPage*>(report->FindObject(QStringLiteral("Page1")));
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(report->PreparePage(again));
    }
}

} // namespace
