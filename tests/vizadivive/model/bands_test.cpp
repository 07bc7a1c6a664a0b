/*
 * Builds bands, pages and subreports directly in memory and checks what their setters, class
 * information and written text give back. Most tests create objects with no owner and no parent,
 * so little besides the class under test is involved; the circular-chain test adds an owner and
 * the grid test a page, since those rules depend on other objects. The table-driven tests make a
 * fresh band for each row, so one row cannot affect the next. Two small page classes supply what
 * some tests need from a page: one a class name, the other a link back to its subreport.
 */
#include "expect_raises.h"
#include "view_test_support.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/xml/xml_document.h"

#include <gtest/gtest.h>
#include <memory>

using namespace vizadivive;

namespace {

// Stands in for the dot-matrix page until it is built: a page of that class name.
class TfrxDMPPage : public TfrxComponent {
public:
    KELVORA_CLASS(TfrxDMPPage)
    using TfrxComponent::TfrxComponent;
};

// A page that learns which subreport shows it, as the report page does.
class TLinkedPage : public TfrxComponent, public TfrxSubreportPageLink {
public:
    using TfrxComponent::TfrxComponent;
    TfrxSubreport* SubReport() const override { return subReport; }
    void SetSubReport(TfrxSubreport* value) override { subReport = value; }
    // Public so the test can read the link directly; the page does not own the subreport.
    TfrxSubreport* subReport = nullptr;
};

// Turns a band class into a plain function, so a table row can hold one pointer type for classes
// that share only their base. The caller owns the result through the base pointer.
template <class T>
std::unique_ptr<TfrxBand> Make()
{
    return std::make_unique<T>(nullptr);
}

} // namespace

// The information is built on the first call and kept, so later calls return the same object and
// its address can stand for the class.
const platform::TClassInfo& TfrxDMPPage::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxDMPPage"), TfrxComponent::StaticClassInfo(), {});
    return info;
}

TEST(BandKinds, NameAndNumberOfEveryKind)
{
    // ReportTitle and Null both have number 0, so the number alone does not identify a kind; the
    // name does.
    struct Case {
        std::unique_ptr<TfrxBand> (*make)();
        const char* name;
        int number;
    } cases[] = {
        {Make<TfrxReportTitle>, "ReportTitle", 0},
        {Make<TfrxReportSummary>, "ReportSummary", 1},
        {Make<TfrxPageHeader>, "PageHeader", 2},
        {Make<TfrxPageFooter>, "PageFooter", 3},
        {Make<TfrxHeader>, "Header", 4},
        {Make<TfrxFooter>, "Footer", 5},
        {Make<TfrxMasterData>, "MasterData", 6},
        {Make<TfrxDetailData>, "DetailData", 7},
        {Make<TfrxSubdetailData>, "SubdetailData", 8},
        {Make<TfrxDataBand4>, "Data4", 9},
        {Make<TfrxDataBand5>, "Data5", 10},
        {Make<TfrxDataBand6>, "Data6", 11},
        {Make<TfrxGroupHeader>, "GroupHeader", 12},
        {Make<TfrxGroupFooter>, "GroupFooter", 13},
        {Make<TfrxChild>, "Child", 14},
        {Make<TfrxColumnHeader>, "ColumnHeader", 15},
        {Make<TfrxColumnFooter>, "ColumnFooter", 16},
        {Make<TfrxOverlay>, "Overlay", 17},
        {Make<TfrxNullBand>, "Null", 0},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<TfrxBand> band = c.make();
        EXPECT_EQ(band->BandName(), QString::fromLatin1(c.name));
        EXPECT_EQ(band->BandNumber(), c.number) << c.name;
    }
}

TEST(BandKinds, KindDefaults)
{
    TfrxPageHeader header(nullptr);
    TfrxPageFooter footer(nullptr);
    EXPECT_TRUE(header.PrintOnFirstPage());
    EXPECT_TRUE(footer.PrintOnFirstPage());
    EXPECT_TRUE(footer.PrintOnLastPage());
    // Each kind publishes only what it uses.
    EXPECT_EQ(TfrxPageFooter::StaticClassInfo().FindProperty(QStringLiteral("Child")), nullptr);
    // Published properties belong to the class information, so the lookup needs no band. A
    // property the kind does not publish comes back as null.
    EXPECT_NE(TfrxMasterData::StaticClassInfo().FindProperty(QStringLiteral("RowCount")), nullptr);
    EXPECT_EQ(TfrxColumnFooter::StaticClassInfo().FindProperty(QStringLiteral("Stretched")), nullptr);
}

TEST(BandChild, CircularChainsAreRefused)
{
    // Owns the bands made below and frees those still alive at the end; b, deleted by hand, has
    // left it by then.
    platform::TComponent owner(nullptr);
    auto* band = new TfrxMasterData(&owner);
    auto* a = new TfrxChild(&owner);
    auto* b = new TfrxChild(&owner);
    auto* c = new TfrxChild(&owner);
    const QString message = frxResources().Get(QStringLiteral("clCirRefNotAllow"));

    a->SetChild(b);
    b->SetChild(c);
    band->SetChild(a);
    EXPECT_EQ(band->Child(), a);

    // The chain is now band, a, b, c, so linking c back to a would close a loop. A refusal stores
    // nothing: c still has no child, and a, refused as its own child, keeps b.
    testsupport::ExpectRaises<platform::Exception>([&] { c->SetChild(a); }, message);
    EXPECT_EQ(c->Child(), nullptr);
    testsupport::ExpectRaises<platform::Exception>([&] { a->SetChild(a); }, message);
    EXPECT_EQ(a->Child(), b);

    delete b;
    EXPECT_EQ(a->Child(), nullptr);
}

TEST(DataBand, ColumnsPlaceTheBand)
{
    TfrxMasterData band(nullptr);
    band.SetColumns(2);
    band.SetColumnWidth(100);
    band.SetColumnGap(10);
    // Given a value other than 0 so that keeping it in column 2 and resetting it on the wrap can
    // be told apart.
    band.MaxY = 50;
    // Column 2 starts after one column and one gap: 100 + 10 = 110.
    band.SetCurColumn(2);
    EXPECT_EQ(band.Left(), 110);
    EXPECT_EQ(band.MaxY, 50);
    // With two columns, 3 is past the last one, so the band wraps to column 1: Left returns to 0
    // and MaxY starts again from 0.
    band.SetCurColumn(3);
    EXPECT_EQ(band.CurColumn(), 1);
    EXPECT_EQ(band.Left(), 0);
    EXPECT_EQ(band.MaxY, 0);
}

TEST(DataBand, RowCountGivesThatManyRecords)
{
    TfrxMasterData band(nullptr);
    band.SetRowCount(5);
    TfrxUserDataSet* ds = band.VirtualDataSet();
    ds->Initialize();
    ds->First();
    int records = 0;
    // The limit of 100 ends the loop even if Eof stays false, so a broken count fails the check
    // instead of hanging the test.
    while (!ds->Eof() && records < 100) {
        ++records;
        ds->Next();
    }
    EXPECT_EQ(records, 5);
}

TEST(BandFillMemo, CarrierOnlyForAVisibleFillOrFrameInsideTheGaps)
{
    // Bounds are relative to the band, whose own top of 100 does not appear in them. With gaps 5,
    // 2, 10 and 3 in a band of 300 by 40, the carrier is 300 - 5 - 10 = 285 wide and 40 - 2 - 3 =
    // 35 high.
    struct Case {
        const char* name;
        std::function<void(TfrxBand&)> setup;
        bool carrier;
        std::vector<double> bounds;
    } cases[] = {
        {"default fill, no frame", [](TfrxBand&) {}, false, {}},
        {"bottom line only", [](TfrxBand& b) { b.Frame()->SetTyp(ftBottom); }, true, {0, 0, 300, 40}},
        {"coloured fill with gaps",
         [](TfrxBand& b) {
             // The cast relies on a new band having a brush fill; a row that changed the fill type
             // first could not use it.
             static_cast<TfrxBrushFill*>(b.Fill())->SetBackColor(0xFF);
             b.FillGap()->SetLeft(5);
             b.FillGap()->SetTop(2);
             b.FillGap()->SetRight(10);
             b.FillGap()->SetBottom(3);
         },
         true,
         {5, 2, 285, 35}},
        {"gradient fill", [](TfrxBand& b) { b.SetFillType(TfrxFillType::ftGradient); }, true, {0, 0, 300, 40}},
    };
    for (const Case& c : cases) {
        TfrxMasterData band(nullptr);
        band.SetBounds(0, 100, 300, 40);
        // Added before the carrier, so finding the carrier at the front shows it was inserted
        // there and not appended.
        auto* object = new TfrxMemoView(&band);
        c.setup(band);
        band.CreateFillMemo();
        // An assert, because a missing carrier would be dereferenced below.
        ASSERT_EQ(band.FillMemo() != nullptr, c.carrier) << c.name;
        if (!c.carrier)
            continue;
        TfrxMemoView* m = band.FillMemo();
        EXPECT_EQ(band.Objects().front(), m) << c.name;
        EXPECT_EQ(band.Objects().back(), object) << c.name;
        EXPECT_EQ((std::vector<double>{m->Left(), m->Top(), m->Width(), m->Height()}), c.bounds) << c.name;
        EXPECT_EQ(m->FillType(), band.FillType()) << c.name;
        EXPECT_EQ(m->Frame()->Typ(), band.Frame()->Typ()) << c.name;
        band.DisposeFillMemo();
        EXPECT_EQ(band.FillMemo(), nullptr);
        EXPECT_EQ(band.Objects().size(), 1u);
    }
    // The same bottom line that gives a master band its carrier gives a null band none.
    TfrxNullBand nullBand(nullptr);
    nullBand.Frame()->SetTyp(ftBottom);
    nullBand.CreateFillMemo();
    EXPECT_EQ(nullBand.FillMemo(), nullptr);
}

// Heights and tops go to the nearer multiple of 17: 20 drops to 17, while 30 rises to 34. Left
// uses a different, fractional step, hence the comparison that tolerates rounding. Under a page of
// another class the value stays as set.
TEST(BandGrid, DotMatrixPageSnapsToTheCharacterGrid)
{
    TfrxDMPPage page(nullptr);
    auto* band = new TfrxMasterData(&page);
    band->SetTop(20);
    band->SetHeight(30);
    band->SetLeft(20);
    EXPECT_EQ(band->Top(), 17);
    EXPECT_EQ(band->Height(), 34);
    EXPECT_DOUBLE_EQ(band->Left(), 19.2);

    TfrxComponent plain(nullptr);
    auto* free = new TfrxMasterData(&plain);
    free->SetTop(20);
    EXPECT_EQ(free->Top(), 20);
}

TEST(GroupHeader, DrillNameIsEscapedInThePreparedPage)
{
    TfrxGroupHeader def(nullptr);
    TfrxGroupHeader band(nullptr);
    band.SetDrillName(QStringLiteral("a\"<&b"));
    // The name is written only while DrillDown is on, so setting it alone leaves no trace in the
    // text.
    EXPECT_FALSE(band.Diff(&def).contains(QStringLiteral("DrillName")));
    band.SetDrillDown(true);
    const QString diff = band.Diff(&def);
    EXPECT_TRUE(diff.endsWith(QStringLiteral(" DrillName=\"a&#34;&#60;&#38;b\""))) << diff.toStdString();

    // Read back as a prepared-page item, the name is whole again.
    const QByteArray line =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<b%1/>\r\n").arg(diff).toUtf8();
    TfrxXMLDocument doc;
    platform::TMemoryStream stream(line);
    doc.LoadFromStream(stream);
    EXPECT_EQ(doc.Root()->Prop(QStringLiteral("DrillName")), QStringLiteral("a\"<&b"));
}

TEST(Subreport, PageLearnsItsSubreportAndForgetsItWhenItGoes)
{
    // Both pages are declared before the subreport and outlive it, because the subreport writes to
    // its page when it is destroyed.
    TLinkedPage page(nullptr);
    TLinkedPage other(nullptr);
    auto sub = std::make_unique<TfrxSubreport>(nullptr);
    sub->SetSubPage(&page);
    EXPECT_EQ(page.subReport, sub.get());
    sub->SetSubPage(nullptr);
    EXPECT_EQ(page.subReport, sub.get()) << "assigning none leaves the old page alone";
    sub->SetSubPage(&other);
    sub.reset();
    EXPECT_EQ(other.subReport, nullptr);
}

TEST(Subreport, Defaults)
{
    TfrxSubreport sub(nullptr);
    EXPECT_EQ(sub.Frame()->Typ(), ftLeft | ftRight | ftTop | ftBottom);
    EXPECT_EQ(sub.Font()->Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(sub.Font()->Size(), 8);
    EXPECT_EQ(sub.Color(), 0xC0C0C0);
    // A bit test: the style must lack this flag, whatever other flags it has.
    EXPECT_EQ(sub.frComponentStyle() & csPreviewVisible, 0);
}
