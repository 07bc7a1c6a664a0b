/*
 * Saves and loads report templates with a chart and also feeds the chart raw payload bytes, whole
 * and damaged. The round trip sets values that differ from one another, loads them into a new
 * report and then compares the saved bytes. The payload tests share HandWrittenChart(), which
 * builds a binary component stream byte by byte, and derive their damaged input from it by cutting
 * or replacing. Problems in a payload are expected as text lines or report errors, with the chart
 * still usable.
 */
#include "cross_test_support.h"
#include "platform/runtime/component_stream.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/objects/chart_view.h"

// A chart in a template: the chart with its series in the "Chart" payload,
// the elevation in "ChartElevation", the series items in "SeriesData";
// written and read back byte for byte, and a payload from elsewhere read as
// far as its names are ours.
namespace {

using namespace crosstest;

// Gives null when the report has no object named Chart1 or when that object is not a chart, so
// callers assert on the result.
TfrxChartView* ChartOf(TfrxReport& report)
{
    return dynamic_cast<TfrxChartView*>(report.FindObject(QStringLiteral("Chart1")));
}

TEST(ChartTemplate, AChartRoundTripsByteForByte)
{
    TfrxReport report(nullptr);
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* master = new TfrxMasterData(page);
    master->SetName(QStringLiteral("MasterData1"));
    auto* summary = new TfrxReportSummary(page);
    summary->SetName(QStringLiteral("Summary1"));
    summary->SetTop(100);
    auto* chart = new TfrxChartView(summary);
    chart->SetName(QStringLiteral("Chart1"));
    chart->SetBounds(0, 0, 300, 200);
    chart->SetIgnoreNulls(true);
    // A new chart highlights in black until told otherwise.
    EXPECT_EQ(chart->HighlightColor(), platform::TColor(0));
    chart->SetHighlightColor(platform::clRed);
    platform::TChartSeries* bars = chart->AddSeries(TfrxChartSeries::csBar);
    bars->SetTitle(QStringLiteral("Sales"));
    bars->SetSeriesColor(platform::clGreen);
    bars->Marks()->SetVisible(true);
    chart->AddSeries(TfrxChartSeries::csGantt)->SetActive(false);
    // Text outside Latin-1 checks that the title survives the binary payload and the XML around
    // it.
    chart->Chart()->Title()->SetText(QStringLiteral("销售"));
    chart->Chart()->Legend()->SetVisible(false);
    chart->Chart()->SetView3D(false);
    // 300 does not fit in one byte, so a value stored too narrowly would come back changed.
    chart->Chart()->View3DOptions()->SetElevation(300);
    TfrxSeriesItem* first = chart->SeriesData()->Series(0);
    first->SetDataType(TfrxSeriesDataType::dtBandData);
    first->SetDataBand(master);
    first->SetSource(1, QStringLiteral("<R.\"name\">"));
    first->SetSource(2, QStringLiteral("<R.\"amount\">"));
    first->SetSortOrder(TfrxSeriesSortOrder::soDescending);
    first->SetTopN(5);
    first->SetTopNCaption(QStringLiteral("其他"));
    first->SetXType(TfrxSeriesXType::xtNumber);
    TfrxSeriesItem* second = chart->SeriesData()->Series(1);
    second->SetDataSetName(QStringLiteral("R")); // not in the report: kept as a name
    second->SetSource(1, QStringLiteral("a;b"));

    // The payloads are written as upper-case hex inside the XML, so the property names are
    // searched for in that form: "Chart" appears as 4368617274.
    const QByteArray saved = Save(report);
    for (const char* name : {"Chart", "ChartElevation", "SeriesData"})
        EXPECT_TRUE(saved.contains(QByteArray(name).toHex().toUpper())) << name;
    std::unique_ptr<TfrxReport> loaded = Load(saved);
    EXPECT_TRUE(loaded->Errors().isEmpty()) << loaded->Errors().join(u'\n').toStdString();
    TfrxChartView* back = ChartOf(*loaded);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Chart()->SeriesCount(), 2);
    EXPECT_EQ(back->Chart()->Series(0)->ClassName(), QStringLiteral("TBarSeries"));
    EXPECT_EQ(back->Chart()->Series(0)->Title(), QStringLiteral("Sales"));
    EXPECT_EQ(back->Chart()->Series(0)->SeriesColor(), platform::clGreen);
    EXPECT_TRUE(back->Chart()->Series(0)->Marks()->Visible());
    EXPECT_EQ(back->Chart()->Series(1)->ClassName(), QStringLiteral("TGanttSeries"));
    EXPECT_FALSE(back->Chart()->Series(1)->Active());
    EXPECT_EQ(back->Chart()->Title()->Text(), QStringLiteral("销售"));
    EXPECT_FALSE(back->Chart()->View3D());
    EXPECT_EQ(back->Chart()->View3DOptions()->Elevation(), 300);
    EXPECT_TRUE(back->IgnoreNulls());
    EXPECT_EQ(back->HighlightColor(), platform::clRed);
    ASSERT_EQ(back->SeriesData()->Count(), 2);
    const TfrxSeriesItem* item = back->SeriesData()->Series(0);
    // The band link must lead to the loaded report's own MasterData1, not to the object of the
    // report that was saved.
    EXPECT_EQ(item->DataBand(), loaded->FindObject(QStringLiteral("MasterData1")));
    EXPECT_EQ(item->Source(2), QStringLiteral("<R.\"amount\">"));
    EXPECT_EQ(item->TopNCaption(), QStringLiteral("其他"));
    EXPECT_EQ(item->XType(), TfrxSeriesXType::xtNumber);
    // A name that no dataset in the report answers to is still carried through the load.
    EXPECT_EQ(back->SeriesData()->Series(1)->DataSetName(), QStringLiteral("R"));
    // Loading adds the data page; from then on the bytes stay the same.
    const QByteArray again = Save(*loaded);
    EXPECT_EQ(Save(*Load(again)), again);
    // From the chart's tag to the end the first save and the second agree, so what loading adds
    // stays ahead of the chart.
    EXPECT_EQ(again.mid(again.indexOf("<TfrxChartView")), saved.mid(saved.indexOf("<TfrxChartView")));
}

// A payload written by hand in the object form: a chart with three series,
// one property we do not have and one series class we do not know.
QByteArray HandWrittenChart()
{
    // The layout is the signature, then for each object its class name, its own name, its
    // properties up to a zero byte and its children up to another zero byte. The order of the
    // appends below is therefore the format itself.
    QByteArray b("TPF0");
    // Names are a length byte followed by the characters, without a terminating zero, so a text
    // may have at most 255 of them.
    const auto text = [&b](const char* s) {
        b.append(char(qstrlen(s)));
        b.append(s);
    };
    // A value starts with a byte that tells its kind: identifiers and strings are both
    // length-prefixed and differ in this marker alone.
    const auto ident = [&](const char* s) {
        b.append(char(0x07));
        text(s);
    };
    const auto string = [&](const char* s) {
        b.append(char(0x06));
        text(s);
    };
    text("TChart");
    text("Chart");
    text("Title.Text");
    string("Sales by city");
    text("Legend.Visible");
    b.append(char(0x08)); // false
    text("BackWall.Gradient.Visible"); // not ours: skipped with a line
    b.append(char(0x09));
    text("View3D");
    b.append(char(0x08));
    b.append(char(0)); // end of the chart's properties
    for (const char* cls : {"TPieSeries", "TBarSeries", "TLineSeries"}) {
        text(cls);
        // Comparing through QByteArray compares the characters; two const char pointers would
        // compare addresses.
        text(cls == QByteArray("TPieSeries") ? "Series1" : cls == QByteArray("TBarSeries") ? "Series2" : "Series3");
        text("Title");
        string(cls);
        // The unknown property here holds an identifier, the one in the chart a single-byte value.
        // The reader has to consume each by its kind, or what follows would be read from the wrong
        // place.
        if (cls == QByteArray("TBarSeries")) {
            text("Active");
            b.append(char(0x08));
            text("BarStyle"); // not ours either
            ident("bsPyramid");
        }
        b.append(char(0)); // properties
        b.append(char(0)); // children
    }
    b.append(char(0)); // the chart's children
    return b;
}

TEST(ChartTemplate, APayloadFromElsewhereReadsAsFarAsItsNamesAreOurs)
{
    TfrxChartView chart(nullptr);
    QStringList lines;
    chart.SetChartData(HandWrittenChart(), lines);
    // One line for each unknown property, with its full dotted path, in the order of the stream.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("属性 BackWall.Gradient.Visible 不存在"),
                                  QStringLiteral("属性 BarStyle 不存在")}));
    platform::TChart& c = *chart.Chart();
    EXPECT_EQ(c.Title()->Text(), QStringLiteral("Sales by city"));
    EXPECT_FALSE(c.Legend()->Visible());
    EXPECT_FALSE(c.View3D());
    ASSERT_EQ(c.SeriesCount(), 3);
    EXPECT_EQ(c.Series(0)->ClassName(), QStringLiteral("TPieSeries"));
    // The title repeats the class name because the payload was written that way.
    EXPECT_EQ(c.Series(1)->Title(), QStringLiteral("TBarSeries"));
    EXPECT_FALSE(c.Series(1)->Active());
    EXPECT_EQ(c.Series(2)->Name(), QStringLiteral("Series3"));
}

TEST(ChartTemplate, DamagedPayloadsLeaveAnEmptyChartAndALine)
{
    const QByteArray good = HandWrittenChart();
    QByteArray unknownClass = good;
    // Both class names have 11 characters, so the length byte in front stays right and just the
    // class is unknown.
    unknownClass.replace("TLineSeries", "TXyzzSeries");
    // Series inside series, far deeper than the stack allows to recurse.
    QByteArray nested("TPF0\x06TChart\x00\x00", 13);
    // Each round adds 13 bytes that open a series with an empty name and no properties and never
    // close it, so the next one becomes its child, 100000 levels deep. The explicit length is
    // needed because the literal contains zero bytes.
    for (int i = 0; i < 100000; ++i)
        nested.append("\x0ATPieSeries\x00\x00", 13);
    // The short cut removes 20 bytes: the last three zeros, the 13 of the third title's value and
    // 4 of the word Title. Two series are complete by then, yet 0 are expected: a broken stream is
    // dropped as a whole, whereas an unknown class costs just its own series.
    const struct {
        const char* title;
        QByteArray bytes;
        int series;
    } cases[] = {
        {"cut short", good.left(good.size() - 20), 0},
        {"no signature", good.mid(4), 0},
        {"another component", QByteArray("TPF0\x05TMemo\x00\x00\x00", 11), 0},
        {"empty", QByteArray(), 0},
        {"a series class we lack is skipped", unknownClass, 2},
        {"series nested in series", nested, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TfrxChartView chart(nullptr);
        // The chart starts with a series, so a count of 0 proves that the old content was cleared
        // and not merely left without additions.
        chart.AddSeries(TfrxChartSeries::csBar);
        QStringList lines;
        chart.SetChartData(c.bytes, lines);
        EXPECT_FALSE(lines.isEmpty());
        EXPECT_EQ(chart.Chart()->SeriesCount(), c.series);
        // The title comes before the series in the stream, so it shows that properties read before
        // the damage are dropped too. The skipped-class case is left out, as its chart keeps its
        // title.
        if (c.series == 0) {
            EXPECT_EQ(chart.Chart()->Title()->Text(), QString());
        }
    }
}

TEST(ChartTemplate, ADamagedChartInATemplateIsNamedInTheErrorsAndTheRestLoads)
{
    // Thirty bytes end right after the length byte of the title text: 4 + 7 + 6 + 11 for the
    // signature and three names, then the marker and the length 13, with none of the 13
    // characters.
    const QByteArray payload = HandWrittenChart().left(30);
    QByteArray prop;
    prop.append(char(5));
    prop.append("Chart");
    prop.append(char(0x0A));
    const quint32 size = quint32(payload.size());
    // The size goes in with its low byte first: 30 becomes 1E 00 00 00. It is the true size of the
    // cut payload, so the reader can find the next property although the content is broken.
    for (int i = 0; i < 4; ++i)
        prop.append(char((size >> (8 * i)) & 0xFF));
    prop.append(payload);
    prop.append(char(14));
    prop.append("ChartElevation");
    prop.append(char(0x03));
    // Low byte first again: 2C 01 is 0x012C.
    prop.append(char(0x2C));
    prop.append(char(0x01)); // 300
    const QByteArray xml = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript">
  <TfrxReportPage Name="Page1">
    <TfrxReportSummary Name="Summary1" Height="200" Width="700">
      <TfrxChartView Name="Chart1" Width="300" Height="200" PropData="%1"/>
    </TfrxReportSummary>
  </TfrxReportPage>
</TfrxReport>
)")
                               .arg(QString::fromLatin1(prop.toHex().toUpper()))
                               .toUtf8();
    std::unique_ptr<TfrxReport> report = Load(xml);
    TfrxChartView* chart = ChartOf(*report);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Chart()->SeriesCount(), 0);
    // The elevation comes after the damaged property, so its value shows that reading went on.
    EXPECT_EQ(chart->Chart()->View3DOptions()->Elevation(), 300);
    ASSERT_EQ(report->Errors().size(), 1);
    // The error begins with the object and the property, which tells the user which chart in a
    // template is damaged.
    EXPECT_TRUE(report->Errors().at(0).startsWith(QStringLiteral("Chart1.Chart: "))) << report->Errors().at(0).toStdString();
}

} // namespace
