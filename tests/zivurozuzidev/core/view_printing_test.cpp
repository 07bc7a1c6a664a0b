/*
 * Tests single objects as they are written into a stream, and bands as they are made ready for a
 * build and restored after it. The fixture supplies a report in previewing mode, one page and a
 * dataset of three rows; each test places its own objects on that page. The writing tests set the
 * stream mode, call PlaceOnEndPage, and then check the stream's size or step over the type byte
 * and load the rest into a fresh object. The band tests compare a dataset's range, lifetime or
 * filter between PrepareObject and UnprepareObject and again afterwards. The remaining tests set
 * CurrentPage and CurrentBand by hand, because alignment and the choice of the current dataset
 * depend on them.
 */
#include "platform/data/dataset.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include "zz_report_fixture.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

// Objects written into prepared pages, placed by their band or page, and
// bands preparing their datasets and ranges for a build and putting them
// back after it.
namespace {

using namespace zivurozuzidev;
using platform::TMemoryStream;
using platform::Variant;

// Members are initialised in the order they are declared, so window has to stay above report,
// whose initialiser already passes window.get(). The report, page and dataset are plain pointers
// that the fixture itself never deletes.
class ViewPrinting : public ::testing::Test {
protected:
    ViewPrinting()
    {
        // Three rows with one field, id, holding 7, 8 and 9. Bands reach this dataset by the short
        // name O.
        orders = zztest::MakeRowsDataset(window.get(), QStringLiteral("Orders"), QStringLiteral("O"),
                                         {{{"id", Variant(7)}}, {{"id", Variant(8)}}, {{"id", Variant(9)}}},
                                         {QStringLiteral("id")});
        // Sizes are in pixels. With side margins of 20 the usable width is 240 - 20 - 20 = 200,
        // and with no vertical margins the full height of 400 remains.
        page = zztest::AddPage(*report, 240, 400);
        page->SetMargins(RMFromPixels(20), 0, RMFromPixels(20), 0);
        // Set last, after the page exists. In this mode the property writers already act as they
        // do during a build, so a test that wants plain stored text has to switch the mode back
        // first.
        report->SetDocMode(TRMDocMode::rmdmPreviewing);
    }

    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    zztest::TTestReportPage* page = nullptr;
    TRMUserDataset* orders = nullptr;
};

TEST_F(ViewPrinting, AnInvisibleObjectWritesNothingButItsHandlerRan)
{
    auto* memo = zztest::Place<TRMMemoView>(page, QStringLiteral("Memo1"));
    memo->Memo()->SetText(QStringLiteral("[1 + 1]"));
    int fired = 0;
    // The handler gets the object's own handle as its first argument. It captures fired by
    // reference, which works because the single print below runs inside the same test body.
    memo->SetOnBeforePrint(platform::TMethod([&fired, memo](std::vector<Variant>& args) {
        ++fired;
        EXPECT_EQ(platform::ObjectFromHandle(args.at(0).AsObjectHandle()), memo);
        // The object is hidden from inside its own handler, so visibility has to be tested after
        // the handler has run, not before.
        memo->SetVisible(false);
        return Variant();
    }));
    TMemoryStream stream;
    memo->StreamMode = TRMStreamMode::rmsmPrinting;
    memo->PlaceOnEndPage(stream);
    EXPECT_EQ(fired, 1);
    // Zero bytes means that not even the leading type byte was written; a reader of the page would
    // otherwise find a type with no record behind it.
    EXPECT_EQ(stream.Size(), 0);
    // Memo keeps the template text and Memo1 receives the expanded output: [1 + 1] becomes 2,
    // followed by the line ending that every line of the list carries.
    EXPECT_EQ(memo->Memo1()->Text(), "2\r\n") << "expanded all the same";
}

TEST_F(ViewPrinting, UrlAndTagAreCompiledThenWrittenAsTheirValues)
{
    // Gives the expression Page the value 3, so the Url #Page has to reach the stream as #3.
    report->Variables()->SetVariable(QStringLiteral("Page"), Variant(3));
    auto* memo = zztest::Place<TRMMemoView>(page, QStringLiteral("Memo1"));
    memo->Memo()->SetText(QStringLiteral("x"));
    // Outside a build SetUrl stores its text as written, which leaves the compiling to
    // PrepareObject below.
    report->SetDocMode(TRMDocMode::rmdmNone);
    memo->SetUrl(QStringLiteral("#Page"));
    memo->SetTagStr(QStringLiteral("Page * 2"));
    memo->PrepareObject();
    // The first character of the Url marks its kind and stays outside the expression; the text
    // after it is what gets compiled.
    EXPECT_EQ(memo->Url(), QLatin1Char('#') + report->Parser()->Str2OPZ(QStringLiteral("Page")));
    EXPECT_EQ(memo->TagStr(), report->Parser()->Str2OPZ(QStringLiteral("Page * 2")));

    memo->StreamMode = TRMStreamMode::rmsmPrinting;
    TMemoryStream stream;
    memo->PlaceOnEndPage(stream);
    // Writing replaces the Url by its value for the time of the write only. If the value stayed,
    // the next print of the same memo would evaluate 3 instead of the expression.
    EXPECT_EQ(memo->Url(), QLatin1Char('#') + report->Parser()->Str2OPZ(QStringLiteral("Page")))
        << "the compiled text comes back after writing";
    stream.SetPosition(0);
    // PlaceOnEndPage puts a type byte before the record, and LoadFromStream expects to start
    // behind it, so the byte has to be consumed here.
    EXPECT_EQ(RMReadByte(stream), 0) << "the memo's type byte";
    TRMMemoView copy;
    // The reading object needs the same stream mode as the writer, because the mode decides which
    // fields the record holds.
    copy.StreamMode = TRMStreamMode::rmsmPrinting;
    copy.LoadFromStream(stream);
    EXPECT_EQ(copy.Url(), "#3");
    EXPECT_EQ(copy.Memo()->Text(), "x\r\n");

    // An empty Url stays empty.
    auto* plain = zztest::Place<TRMMemoView>(page, QStringLiteral("Memo2"));
    plain->PrepareObject();
    plain->StreamMode = TRMStreamMode::rmsmPrinting;
    TMemoryStream second;
    plain->PlaceOnEndPage(second);
    // Steps over the single type byte without checking it again.
    second.SetPosition(1);
    TRMMemoView read;
    read.StreamMode = TRMStreamMode::rmsmPrinting;
    read.LoadFromStream(second);
    EXPECT_TRUE(read.Url().isEmpty());

    // While the report builds, setting a Url compiles it at once; in the
    // final pass of two nothing is compiled again.
    report->SetDocMode(TRMDocMode::rmdmPreviewing);
    // With the mode back at previewing the writer compiles immediately, and the leading @ is kept
    // just as # was.
    plain->SetUrl(QStringLiteral("@Page"));
    EXPECT_EQ(plain->Url(), QLatin1Char('@') + report->Parser()->Str2OPZ(QStringLiteral("Page")));
    report->SetDoublePass(true);
    report->SetFinalPass(true);
    // The text is already compiled at this point. Compiling it a second time would feed compiled
    // text to the parser as if it were source, so PrepareObject has to leave it alone when both
    // pass flags are set.
    const QString compiled = plain->Url();
    plain->PrepareObject();
    EXPECT_EQ(plain->Url(), compiled);
}

TEST_F(ViewPrinting, BandAlignmentPlacesObjectsByTheirBandOrPage)
{
    // The page is 200 pixels wide inside its margins.
    auto* band = zztest::Place<TRMBandMasterData>(page, QStringLiteral("Data"));
    // The band covers 100 to 140 vertically and the full usable width of 200.
    band->SetspBounds(0, 100, 200, 40);
    auto* cross = zztest::Place<TRMBandCrossMasterData>(page, QStringLiteral("Cross"));
    // The cross band covers 60 to 140 horizontally, so alignment inside it is measured from those
    // edges.
    cross->SetspBounds(60, 0, 80, 400);
    // Each memo starts at 30 10 50 20. In the plain band right gives 200 - 50 = 150, centre (200 -
    // 50) / 2 = 75 and bottom 100 + 40 - 20 = 120. In the cross band right gives 60 + 80 - 50 = 90
    // and centre 60 + (80 - 50) / 2 = 75, while top leaves the memo where it was.
    const struct {
        TRMBandAlign align;
        bool inCross;
        const char* box; // left top width height in pixels afterwards
    } rows[] = {
        {TRMBandAlign::rmbaRight, false, "150 10 50 20"},  {TRMBandAlign::rmbaLeft, false, "0 10 50 20"},
        {TRMBandAlign::rmbaBottom, false, "30 120 50 20"}, {TRMBandAlign::rmbaTop, false, "30 100 50 20"},
        {TRMBandAlign::rmbaCenter, false, "75 10 50 20"},  {TRMBandAlign::rmbaRight, true, "90 10 50 20"},
        {TRMBandAlign::rmbaLeft, true, "60 10 50 20"},     {TRMBandAlign::rmbaCenter, true, "75 10 50 20"},
        {TRMBandAlign::rmbaTop, true, "30 10 50 20"},      {TRMBandAlign::rmbaNone, false, "30 10 50 20"},
    };
    for (const auto& row : rows) {
        auto* memo = zztest::Place<TRMMemoView>(page);
        memo->SetspBounds(30, 10, 50, 20);
        memo->SetBandAlign(row.align);
        report->CurrentPage = page;
        // The cast gives both branches a common type; pointers to two different band classes would
        // not combine in one conditional expression.
        report->CurrentBand = row.inCross ? static_cast<TRMBand*>(cross) : band;
        // Alignment is applied in BeginDraw and needs no canvas, so null is enough here.
        memo->BeginDraw(nullptr);
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4").arg(memo->spLeft()).arg(memo->spTop()).arg(memo->spWidth()).arg(memo->spHeight()),
                  QLatin1String(row.box))
            << int(row.align) << (row.inCross ? " in a cross band" : "");
        // BeginDraw also registers the object as the report's current view.
        EXPECT_EQ(report->CurrentView, memo);
    }

    // In the designer ParentWidth and ParentHeight take the band's size.
    zztest::TFakeDesigner designer;
    designer.Page = page;
    zztest::TScopedDesign design(designer, *report);
    auto* memo = zztest::Place<TRMMemoView>(page);
    // Top 110 lies inside the band's 100 to 140. Afterwards left and width come from the band's 0
    // and 200, top and height from its 100 and 40.
    memo->SetspBounds(30, 110, 50, 20);
    memo->SetParentWidth(true);
    memo->SetParentHeight(true);
    memo->BeginDraw(nullptr);
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4").arg(memo->spLeft()).arg(memo->spTop()).arg(memo->spWidth()).arg(memo->spHeight()),
              "0 100 200 40");
}

TEST_F(ViewPrinting, ADrillDownGroupHeaderWritesItsRowAsItsTag)
{
    auto* header = zztest::Place<TRMBandGroupHeader>(page, QStringLiteral("Group1"));
    header->SetDrillDown(true);
    // The second entry of Positions is the row number that ends up as the tag, here the text 9.
    header->Positions[1] = 9;
    header->StreamMode = TRMStreamMode::rmsmPrinting;
    TMemoryStream stream;
    header->PlaceOnEndPage(stream);
    stream.SetPosition(0);
    // 58 is the type number of a group header, written ahead of the record.
    EXPECT_EQ(RMReadByte(stream), 58);
    TRMBandGroupHeader read;
    read.StreamMode = TRMStreamMode::rmsmPrinting;
    read.LoadFromStream(stream);
    EXPECT_EQ(read.DrillDownTag(), "9");
    EXPECT_TRUE(read.DrillDown());
    // Nothing may be left over: the next object in a page starts where this record ends.
    EXPECT_EQ(stream.Position(), stream.Size());
}

TEST_F(ViewPrinting, ABandPutsItsRangeIntoItsDatasetAndBackAfterTheBuild)
{
    auto* band = zztest::Place<TRMBandMasterData>(page, QStringLiteral("Data"));
    band->SetDataSetName(QStringLiteral("O"));
    band->SetRangeBegin(TRMRangeBegin::rmrbCurrent);
    band->SetRangeEnd(TRMRangeEnd::rmreCount);
    band->SetRangeEndCount(2);
    band->SetNewPageCondition(QStringLiteral("1 > 0"));
    // The dataset starts with an end and a count unlike the band's, so both the takeover and the
    // later restoring show up in the checks.
    orders->SetRangeEnd(TRMRangeEnd::rmreLast);
    orders->SetRangeEndCount(0);
    band->PrepareObject();
    ASSERT_FALSE(report->ErrorFlag()) << report->ErrorMsg().toStdString();
    EXPECT_EQ(band->DataSet(), orders);
    EXPECT_EQ(orders->RangeBegin(), TRMRangeBegin::rmrbCurrent);
    EXPECT_EQ(orders->RangeEnd(), TRMRangeEnd::rmreCount);
    EXPECT_EQ(orders->RangeEndCount(), 2);
    EXPECT_EQ(band->NewPageCondition(), report->Parser()->Str2OPZ(QStringLiteral("1 > 0")));
    // Preparing also sets the column counter to 1, the first column.
    EXPECT_EQ(band->CurrentColumn, 1);
    band->SetRangeEndCount(3);
    EXPECT_EQ(orders->RangeEndCount(), 3) << "while building the count reaches the dataset";
    // What comes back is the state from before PrepareObject, so the count returns to 0 and not to
    // the 2 or the 3 that the band put in meanwhile.
    band->UnprepareObject();
    EXPECT_EQ(orders->RangeBegin(), TRMRangeBegin::rmrbFirst);
    EXPECT_EQ(orders->RangeEnd(), TRMRangeEnd::rmreLast);
    EXPECT_EQ(orders->RangeEndCount(), 0);
}

TEST_F(ViewPrinting, ARecordCountBandLoopsOverItsOwnRowsWhichGoAfterTheBuild)
{
    auto* band = zztest::Place<TRMBandMasterData>(page, QStringLiteral("Data"));
    // A dataset name that reads as a number is a count of rows, so no dataset called 5 has to
    // exist.
    band->SetDataSetName(QStringLiteral("5"));
    band->SetRangeEnd(TRMRangeEnd::rmreLast);
    // The baseline for the two later checks: one component more while prepared, the same number
    // again after UnprepareObject.
    const int components = report->ComponentCount();
    band->PrepareObject();
    TRMDataset* rows = band->DataSet();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->RangeEnd(), TRMRangeEnd::rmreCount) << "a record count keeps its own range end";
    EXPECT_EQ(rows->RangeEndCount(), 5);
    EXPECT_EQ(report->ComponentCount(), components + 1);
    band->UnprepareObject();
    EXPECT_EQ(band->DataSet(), nullptr);
    EXPECT_EQ(report->ComponentCount(), components);
}

TEST_F(ViewPrinting, AMasterBandTakesTheReportsDatasetAndPutsItsFilterBack)
{
    platform::TDataSet rows;
    rows.FieldDefs().push_back({QStringLiteral("id"), platform::ftInteger});
    rows.SetFilter(QStringLiteral("id > 7"));
    rows.SetFiltered(true);
    auto* wrapper = new TRMDBDataSet(window.get());
    wrapper->SetDataSet(&rows);
    report->SetDataset(wrapper);
    // This band is given no dataset of its own, which is why it falls back to the report's.
    auto* band = zztest::Place<TRMBandMasterData>(page, QStringLiteral("Data"));
    band->SetShowDBFilter(true);
    band->PrepareObject();
    ASSERT_FALSE(report->ErrorFlag()) << report->ErrorMsg().toStdString();
    EXPECT_EQ(band->DataSet(), wrapper);
    EXPECT_TRUE(rows.Active()) << "the report's dataset is initialised";
    // The test stands in for the build here: it saves the filter in the band and then changes the
    // dataset, leaving UnprepareObject two values that differ from the saved ones.
    band->SaveFilter = rows.Filter();
    band->SaveFiltered = rows.Filtered();
    rows.SetFilter(QStringLiteral("id = 8"));
    rows.SetFiltered(false);
    band->UnprepareObject();
    EXPECT_EQ(rows.Filter(), "id > 7");
    EXPECT_TRUE(rows.Filtered());
}

TEST_F(ViewPrinting, TheCurrentDatasetDependsOnTheBandKind)
{
    report->SetDataset(orders);
    auto* other = zztest::MakeRowsDataset(window.get(), QStringLiteral("Other"), QStringLiteral("X"), {}, {});
    auto* data = zztest::Place<TRMBandMasterData>(page, QStringLiteral("Data"));
    data->SetDataSet(other);
    auto* pageHeader = zztest::Place<TRMBandPageHeader>(page, QStringLiteral("Top"));
    auto* header = zztest::Place<TRMBandHeader>(page, QStringLiteral("Header"));
    auto* bare = zztest::AddPage(*report);
    auto* bareHeader = zztest::Place<TRMBandPageHeader>(bare, QStringLiteral("Top2"));
    // A page header has no dataset of its own and takes that of the master data band on its page,
    // even though the report has one too. A plain header gets the report's dataset. A page header
    // on a page without a data band gets null, as does a page with no current band.
    const struct {
        TRMCustomPage* page;
        TRMBand* band;
        TRMDataset* expected;
    } rows[] = {
        {page, data, other}, {page, pageHeader, other}, {page, header, orders},
        {bare, bareHeader, nullptr}, {page, nullptr, nullptr},
    };
    for (const auto& row : rows) {
        report->CurrentPage = row.page;
        report->CurrentBand = row.band;
        EXPECT_EQ(RMGetCurrentDataset(report), row.expected);
    }
    // The current band is the same data band that gave a dataset above, so the null result comes
    // from the kind of page alone.
    TRMDataPage dataPage(report);
    report->CurrentPage = &dataPage;
    report->CurrentBand = data;
    EXPECT_EQ(RMGetCurrentDataset(report), nullptr) << "only on report pages";
}

} // namespace
