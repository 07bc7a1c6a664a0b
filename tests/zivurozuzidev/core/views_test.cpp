/*
 * Tests printable objects as they are edited, named, scripted and styled. Most tests build a
 * report with one or two pages, place objects on them, and act through the setters that the
 * designer or a script would use. Where the result depends on being designed, a fake designer is
 * attached to the report through a scope object, and it must outlive that scope. Tables drive the
 * cases for geometry, renaming, script reads, band kinds and band flags, with expected results
 * given as text or numbers. Lengths are stored in thousandths of a millimetre, 96 pixels to the
 * inch, and the expected boxes follow from that.
 */
#include "platform/runtime/components.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/styles.h"

#include "view_fixture.h"

#include <QRegularExpression>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

// Printable objects as the designer, the report and scripts meet them:
// geometry in every unit and zoom with the restrictions, names, containers,
// script property names, the band options and writers, the popup menus.
namespace {

using namespace zivurozuzidev;
using platform::Variant;
using zztest::Place;
using zztest::TFakeDesigner;
using zztest::TScopedDesign;

// --- geometry -----------------------------------------------------------------------

struct GeometryCase {
    // Also becomes the test's name after cleaning, so it has to be unique within the table.
    const char* what;
    TRMUnitType unit;
    // The unit, the zoom and both sets of restrictions are set in each case, but whether they take
    // effect depends on this flag.
    bool designed;
    int zoom;
    // Two independent sources can block a change: the object's own restriction bits here, and the
    // designer's, which apply to whatever it edits.
    TRMRestrictions restrictions;
    TRMDesignerRestrictions designerRestrictions;
    // Acts on a memo at left 26458, top 5292, width 52917, height 7938
    // (100, 20, 200 and 30 pixels) and describes the outcome.
    std::function<QString(TRMMemoView&)> act;
    const char* expected;
};

// Describes an object by its stored values instead of pixels, so a change smaller than a pixel
// still shows.
QString Box(const TRMView& v)
{
    return QStringLiteral("%1 %2 %3 %4").arg(v.nmLeft()).arg(v.nmTop()).arg(v.nmWidth()).arg(v.nmHeight());
}

// The enumerator is a bit number, not a mask, hence the shift.
const TRMRestrictions kDontMove = 1u << rmrtDontMove;
const TRMRestrictions kDontSize = 1u << rmrtDontSize;
const TRMDesignerRestrictions kNoObjectChanges = RMDesignerRestrictionBit(rmdrDontModifyObj);

// The expected values follow from 25400 thousandths per inch over 96 pixels, about 264.58 per
// pixel: 100 pixels give 26458 and 10 pixels give 2646. A blocked write shows as a value that kept
// its starting number.
const GeometryCase kGeometry[] = {
    {"pixels outside design", TRMUnitType::rmutScreenPixels, false, 100, 0, 0,
     [](TRMMemoView& m) { return QStringLiteral("%1 %2 %3").arg(m.Left()).arg(m.spLeft()).arg(m.spRight()); },
     "100 100 300"},
    {"inches in design", TRMUnitType::rmutInches, true, 100, 0, 0,
     [](TRMMemoView& m) {
         // Two inches are 2 * 25400 = 50800. The untouched width of 52917 reads back as 52917 /
         // 25400 = 2.0833.
         m.SetLeft(2);
         return QStringLiteral("%1 %2").arg(m.Width()).arg(m.nmLeft());
     },
     "2.0833 50800"},
    {"centimetres in design", TRMUnitType::rmutCentimeters, true, 100, 0, 0,
     [](TRMMemoView& m) {
         // One centimetre is 10000 thousandths, and the left edge at 26458 reads as 2.6458.
         m.SetHeight(1);
         return QStringLiteral("%1 %2").arg(m.Left()).arg(m.nmHeight());
     },
     "2.6458 10000"},
    {"the report's unit only while designed", TRMUnitType::rmutInches, false, 100, 0, 0,
     [](TRMMemoView& m) { return QString::number(m.Left()); }, "100"},
    {"zoom 200 doubles designer pixels", TRMUnitType::rmutScreenPixels, true, 200, 0, 0,
     [](TRMMemoView& m) {
         // The designer values are multiplied by the zoom, so 100, 300 and 30 pixels become 200,
         // 600 and 60. Plain spLeft ignores the zoom and stays at 100.
         return QStringLiteral("%1 %2 %3 %4")
             .arg(m.spLeft_Designer())
             .arg(m.spRight_Designer())
             .arg(m.spHeight_Designer1())
             .arg(m.spLeft());
     },
     "200 600 60 100"},
    {"zoom 150 writes back through the zoom", TRMUnitType::rmutScreenPixels, true, 150, 0, 0,
     [](TRMMemoView& m) {
         // At zoom 150 the 300 designer pixels are 200 real ones, stored as 52917, and a width of
         // 75 is 50 real pixels, stored as 13229.
         m.SetspLeft_Designer(300);
         m.SetspWidth_Designer1(75);
         return Box(m);
     },
     "52917 5292 13229 7938"},
    {"right and bottom in designer pixels set the size", TRMUnitType::rmutScreenPixels, true, 100, 0, 0,
     [](TRMMemoView& m) {
         // The size is the difference of two stored edges. The right edge at 150 pixels is 39688,
         // less 26458 gives 13230; the bottom at 40 pixels is 10583, less 5292 gives 5291. Writing
         // 50 pixels as a width would have given 13229.
         m.SetspRight_Designer1(150);
         m.SetspBottom_Designer1(40);
         return Box(m);
     },
     "26458 5292 13230 5291"},
    {"a fixed object keeps its place, not its size", TRMUnitType::rmutScreenPixels, true, 100, kDontMove, 0,
     [](TRMMemoView& m) {
         // Three different writers of the position are tried, two in designer pixels and one
         // published, and none may get through; the width written last must.
         m.SetspLeft_Designer(10);
         m.SetspTop_Designer1(10);
         m.SetLeft(10);
         m.SetspWidth_Designer(10);
         return Box(m);
     },
     "26458 5292 2646 7938"},
    {"a fixed size keeps its size, not its place", TRMUnitType::rmutScreenPixels, true, 100, kDontSize, 0,
     [](TRMMemoView& m) {
         // The reverse case: the left edge moves to 2646 while both writers of the size are
         // ignored.
         m.SetspLeft_Designer(10);
         m.SetspHeight_Designer(10);
         m.SetWidth(10);
         return Box(m);
     },
     "2646 5292 52917 7938"},
    {"the designer's restriction holds both", TRMUnitType::rmutScreenPixels, true, 100, 0, kNoObjectChanges,
     [](TRMMemoView& m) {
         // The designer's bit blocks position and size together, although the memo has no
         // restrictions of its own.
         m.SetspLeft_Designer(10);
         m.SetspWidth_Designer1(10);
         m.SetTop(1);
         m.SetHeight(1);
         return Box(m);
     },
     "26458 5292 52917 7938"},
    {"outside design the published sizes are free", TRMUnitType::rmutScreenPixels, false, 100, kDontMove | kDontSize,
     0,
     [](TRMMemoView& m) {
         // Without a designer the restriction bits do not hold back the published setters, which
         // is what lets code lay out a fixed object.
         m.SetLeft(10);
         m.SetWidth(10);
         return Box(m);
     },
     "2646 5292 2646 7938"},
};

class ViewGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(ViewGeometry, UnitsZoomAndRestrictions)
{
    const GeometryCase& row = GetParam();
    TRMReport report(nullptr);
    report.SetUnitType(row.unit);
    auto* memo = Place<TRMMemoView>(zztest::AddPage(report), QStringLiteral("Memo1"));
    // The box is set before the restrictions and before the design scope begins; later on, the
    // very restrictions under test could refuse it.
    memo->SetspBounds(100, 20, 200, 30);
    memo->SetRestrictions(row.restrictions);
    TFakeDesigner designer;
    designer.SetFactor(row.zoom);
    designer.restrictions = row.designerRestrictions;
    // The scope is optional because its existence is what turns design on. It is declared after
    // the designer and therefore ends before it.
    std::optional<TScopedDesign> design;
    if (row.designed)
        design.emplace(designer, report);
    EXPECT_EQ(row.act(*memo), QLatin1String(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewGeometry, ::testing::ValuesIn(kGeometry),
                         [](const ::testing::TestParamInfo<GeometryCase>& info) {
                             QString name = QLatin1String(info.param.what);
                             // Test names may hold letters, digits and underscores, so each run of
                             // other characters becomes one underscore: "zoom 200 doubles designer
                             // pixels" becomes zoom_200_doubles_designer_pixels.
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
                             return name.toStdString();
                         });

// Whatever the zoom and the report's unit, writing back the value an object
// shows (a drag along one axis writes the other one back, a resize writes
// all four sides) keeps what is stored, also where the stored thousandths
// fall between two pixels; only a changed value is written.
TEST(ViewGeometry, WritingBackWhatIsShownKeepsTheStoredValue)
{
    using Writer = void (*)(TRMMemoView&);
    // Each writer feeds a getter straight into its own setter. The lambdas capture nothing, which
    // is what allows them to convert to plain function pointers.
    const std::pair<const char*, Writer> writers[] = {
        {"spLeft_Designer", [](TRMMemoView& m) { m.SetspLeft_Designer(m.spLeft_Designer()); }},
        {"spTop_Designer", [](TRMMemoView& m) { m.SetspTop_Designer(m.spTop_Designer()); }},
        {"spWidth_Designer", [](TRMMemoView& m) { m.SetspWidth_Designer(m.spWidth_Designer()); }},
        {"spHeight_Designer", [](TRMMemoView& m) { m.SetspHeight_Designer(m.spHeight_Designer()); }},
        {"spLeft_Designer1", [](TRMMemoView& m) { m.SetspLeft_Designer1(m.spLeft_Designer1()); }},
        {"spTop_Designer1", [](TRMMemoView& m) { m.SetspTop_Designer1(m.spTop_Designer1()); }},
        {"spWidth_Designer1", [](TRMMemoView& m) { m.SetspWidth_Designer1(m.spWidth_Designer1()); }},
        {"spHeight_Designer1", [](TRMMemoView& m) { m.SetspHeight_Designer1(m.spHeight_Designer1()); }},
        {"spRight_Designer1", [](TRMMemoView& m) { m.SetspRight_Designer1(m.spRight_Designer1()); }},
        {"spBottom_Designer1", [](TRMMemoView& m) { m.SetspBottom_Designer1(m.spBottom_Designer1()); }},
        {"Left", [](TRMMemoView& m) { m.SetLeft(m.Left()); }},
        {"Top", [](TRMMemoView& m) { m.SetTop(m.Top()); }},
        {"Width", [](TRMMemoView& m) { m.SetWidth(m.Width()); }},
        {"Height", [](TRMMemoView& m) { m.SetHeight(m.Height()); }},
    };
    // The unit matters to the four published properties at the end of the list, which show their
    // value in it.
    const TRMUnitType units[] = {TRMUnitType::rmutScreenPixels, TRMUnitType::rmutInches,
                                 TRMUnitType::rmutCentimeters, TRMUnitType::rmutMMThousandths};
    // Left, top, width and height in thousandths of a millimetre, none a
    // whole number of pixels.
    const qint32 boxes[][4] = {{1001, 1003, 5293, 2647}, {26459, 189971, 12345, 7939}, {333, 77777, 100001, 4999}};
    int drifted = 0;
    // Seven zooms, four units, three boxes and fourteen writers make 1176 combinations.
    for (const int zoom : {25, 50, 75, 100, 150, 200, 400})
        for (const TRMUnitType unit : units)
            for (const auto& box : boxes)
                for (const auto& [what, write] : writers) {
                    // A new report and memo for each combination, so that one writer's drift can't
                    // spoil the next comparison.
                    TRMReport report(nullptr);
                    report.SetUnitType(unit);
                    auto* memo = Place<TRMMemoView>(zztest::AddPage(report), QStringLiteral("Memo1"));
                    memo->SetnmLeft(box[0]);
                    memo->SetnmTop(box[1]);
                    memo->SetnmWidth(box[2]);
                    memo->SetnmHeight(box[3]);
                    // Taken from the memo after setting, so the comparison starts from what the
                    // object really holds.
                    const QString stored = Box(*memo);
                    TFakeDesigner designer;
                    designer.SetFactor(zoom);
                    TScopedDesign design(designer, report);
                    write(*memo);
                    // The counter goes up only when the box has changed, because && stops at an
                    // equal one. Beyond the tenth drift the messages stop but the counting
                    // continues, so the final check reports the full number.
                    if (Box(*memo) != stored && ++drifted <= 10)
                        ADD_FAILURE() << what << " at zoom " << zoom << " in unit " << int(unit) << ": "
                                      << stored.toStdString() << " became " << Box(*memo).toStdString();
                }
    EXPECT_EQ(drifted, 0) << "writes that changed a stored value";
}

// --- names --------------------------------------------------------------------------

TEST(ViewNames, GeneratedNamesCountFromTheReportsLastNumber)
{
    // One counter serves objects of all kinds, and a name given by hand doesn't advance it. Memo1
    // takes 1, the band takes 2, and the next memo tries 3, finds Memo3 occupied and moves on to
    // 4, where the counter then stands.
    TRMReport report(nullptr);
    auto* page = zztest::AddPage(report);
    auto* first = Place<TRMMemoView>(page);
    EXPECT_EQ(first->Name(), "Memo1");
    EXPECT_EQ(report.LastID, 1);
    Place<TRMMemoView>(page, QStringLiteral("Memo3"));
    auto* band = Place<TRMBandMasterData>(page);
    EXPECT_EQ(band->Name(), "MasterData2");
    auto* next = Place<TRMMemoView>(page);
    EXPECT_EQ(next->Name(), "Memo4") << "Memo3 is taken";
    EXPECT_EQ(report.LastID, 4);
    EXPECT_EQ(report.FindObject(QStringLiteral("masterdata2")), band);
}

// The expected name is the old one wherever the rename has to be refused.
struct NameCase {
    const char* what;
    bool designed;
    const char* rename;
    const char* expected;
};

// While designed, a name that belongs to another object is refused in whatever letter case, but an
// object may change the case of its own name. Outside design the duplicate goes through. The text
// "2 bad" starts with a digit and contains a space, so the mirrored component can't take it and
// the memo keeps its old name as well.
const NameCase kNames[] = {
    {"another object's name while designed", true, "Memo2", "Memo1"},
    {"in other letter case", true, "MEMO2", "Memo1"},
    {"outside design", false, "Memo2", "Memo2"},
    {"its own name in other case", true, "MEMO1", "MEMO1"},
    {"a free name", true, "Total", "Total"},
    {"the empty name", true, "", ""},
    {"no identifier for the mirrored control", true, "2 bad", "Memo1"},
};

class ViewRenames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ViewRenames, TakeOrRefuse)
{
    const NameCase& row = GetParam();
    TRMReport report(nullptr);
    auto* page = zztest::AddPage(report);
    auto* memo = Place<TRMMemoView>(page, QStringLiteral("Memo1"));
    Place<TRMMemoView>(page, QStringLiteral("Memo2"));
    // Stands in for the control that a memo may mirror. It gets the memo's name first, since the
    // two are expected to agree both before and after the rename.
    platform::TComponent mirrored(nullptr);
    mirrored.SetName(QStringLiteral("Memo1"));
    memo->SetComponent(&mirrored);
    TFakeDesigner designer;
    std::optional<TScopedDesign> design;
    if (row.designed)
        design.emplace(designer, report);
    memo->SetName(QLatin1String(row.rename));
    EXPECT_EQ(memo->Name(), QLatin1String(row.expected));
    // Holds for accepted and refused names alike: the two must never end up with different names.
    EXPECT_EQ(mirrored.Name(), memo->Name());
    // The report finds the object under its name and no other.
    if (!memo->Name().isEmpty()) {
        // In the duplicate case two objects are called Memo2. The lookup gives this memo because
        // it comes first on the page.
        EXPECT_EQ(report.FindObject(memo->Name()), memo);
    }
    // Lookups ignore case, so after a mere change to MEMO1 the old spelling still finds the
    // object. The old name has to be gone only after a real rename.
    if (memo->Name() != "Memo1" && memo->Name() != "MEMO1") {
        EXPECT_EQ(report.FindObject(QStringLiteral("Memo1")), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewRenames, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             QString name = QLatin1String(info.param.what);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
                             return name.toStdString();
                         });

TEST(ViewNames, ObjectsLeaveTheReportsIndexWithTheirPage)
{
    TRMReport report(nullptr);
    auto* page = zztest::AddPage(report);
    auto* second = zztest::AddPage(report);
    auto* memo = Place<TRMMemoView>(page, QStringLiteral("Memo1"));
    Place<TRMMemoView>(second, QStringLiteral("Twice"));
    Place<TRMMemoView>(page, QStringLiteral("Twice"));
    // The one on the second page was placed earlier, so this result shows that page order decides
    // and not the order of adding.
    EXPECT_EQ(report.FindObject(QStringLiteral("twice")), page->Objects(1)) << "the first by page order";
    // Moving takes the memo off the first page and appends it to the second, behind Twice. The
    // first page is left with its own Twice at index 0, which the next deletion removes.
    memo->SetParentPage(second);
    EXPECT_EQ(page->Count(), 1);
    EXPECT_EQ(report.FindObject(QStringLiteral("Memo1")), memo);
    page->Delete(0);
    // With the first holder gone, the name has to pass to the remaining object instead of
    // disappearing from the index.
    EXPECT_EQ(report.FindObject(QStringLiteral("twice")), second->Objects(0));
    // Deletes the second page together with both objects on it, so neither name may be found any
    // more.
    report.Pages().Delete(1);
    EXPECT_EQ(report.FindObject(QStringLiteral("Memo1")), nullptr);
    EXPECT_EQ(report.FindObject(QStringLiteral("Twice")), nullptr);
}

// Many objects added, renamed and removed in a mixed order, so that freed
// slots sit inside runs of other names, and then the index grows: every
// object stays findable under its name, as the first of its name by page
// order, and a name no object has is found nowhere.
TEST(ViewNames, TheIndexFollowsManyAddsRenamesAndRemovals)
{
    // 600 memos share 200 names, so each of M0 to M199 starts out with three holders.
    TRMReport report(nullptr);
    auto* page = zztest::AddPage(report);
    std::vector<TRMMemoView*> memos;
    for (int i = 0; i < 600; ++i)
        memos.push_back(Place<TRMMemoView>(page, QStringLiteral("M%1").arg(i % 200)));
    std::vector<TRMMemoView*> kept;
    // Compares the index with a plain search over the page, which gives the first holder of each
    // name by definition. The name is looked up in lower case to include the case rule. ASSERT
    // leaves only this lambda, so the test itself goes on after a failure.
    auto expectFound = [&](const char* when) {
        for (TRMMemoView* memo : kept) {
            TRMCustomView* first = nullptr;
            for (int i = 0; i < page->Count() && first == nullptr; ++i)
                if (platform::SameName(page->Objects(i)->Name(), memo->Name()))
                    first = page->Objects(i);
            ASSERT_EQ(report.FindObject(memo->Name().toLower()), first) << when << ": " << memo->Name().toStdString();
        }
    };
    // Every third leaves, every fifth takes another name, in page order.
    for (int i = 0; i < 600; ++i) {
        // The removal is tested first and ends the turn, so a memo whose number divides by both 3
        // and 5, such as 15, leaves under its old name and no R15 ever exists.
        if (i % 3 == 0) {
            page->ReleaseObject(memos[size_t(i)]);
            continue;
        }
        if (i % 5 == 0)
            memos[size_t(i)]->SetName(QStringLiteral("R%1").arg(i));
        // Only the 400 memos that stay are collected; pointers to released ones are not used
        // again.
        kept.push_back(memos[size_t(i)]);
    }
    expectFound("after the removals");
    EXPECT_EQ(report.FindObject(QStringLiteral("R15")), nullptr) << "removed, never renamed";
    // 10 divides by 5 but not by 3, so this memo stayed and was renamed.
    EXPECT_EQ(report.FindObject(QStringLiteral("R10")), memos[10]);
    // M1 was held by memos 1, 201 and 401. Memo 201 has been removed, and memo 1 now stands at
    // index 0 because memo 0 has gone.
    EXPECT_EQ(report.FindObject(QStringLiteral("M1")), page->Objects(0)) << "the first of three alike";
    // Adds 600 names not used so far, which brings the page to 1000 objects. The older names are
    // checked again together with the new ones.
    for (int i = 0; i < 600; ++i)
        kept.push_back(Place<TRMMemoView>(page, QStringLiteral("N%1").arg(i)));
    expectFound("after the table grew");
    // Clearing the page has to empty the index too, for the names added last as well as for the
    // oldest ones. From here on the pointers in kept must not be followed.
    page->Clear();
    EXPECT_EQ(report.FindObject(QStringLiteral("N1")), nullptr);
    EXPECT_EQ(report.FindObject(QStringLiteral("M1")), nullptr);
}

// --- containers --------------------------------------------------------------------

class TTestControl : public TRMReportView {
public:
    // Drawing plays no part in these tests.
    void Draw(platform::TCanvas*) override {}
    // The two answers come from public fields, so one class can play the panel as well as the
    // control inside it.
    bool IsContainerControl() const override { return container; }
    QString ParentControlName() const override { return parentName; }
    bool container = false;
    QString parentName;
};

TEST(ViewContainers, MovingAPanelMovesTheControlsInIt)
{
    TRMReport report(nullptr);
    auto* page = zztest::AddPage(report);
    auto* panel = Place<TTestControl>(page, QStringLiteral("Panel1"));
    panel->container = true;
    panel->SetspBounds(10, 10, 100, 100);
    auto* inside = Place<TTestControl>(page, QStringLiteral("Edit1"));
    // Written in another case than Panel1, so the link between a control and its container has to
    // ignore case.
    inside->parentName = QStringLiteral("PANEL1");
    inside->SetspBounds(20, 30, 50, 20);
    auto* outside = Place<TTestControl>(page, QStringLiteral("Edit2"));
    // Has the same box as the inner control but names no parent. It has to stay put, which shows
    // that the name ties a control to a panel and not its position.
    outside->SetspBounds(20, 30, 50, 20);
    TFakeDesigner designer;
    TScopedDesign design(designer, report);

    // The panel moves by the difference: 10 to 25 is +15, so the inner control goes from 20 to 35.
    // The top goes from 10 to 5, which takes the control from 30 to 25.
    panel->SetspLeft_Designer(25);
    panel->SetspTop_Designer(5);
    EXPECT_EQ(inside->spLeft(), 35);
    EXPECT_EQ(inside->spTop(), 25);
    // Fractions of a pixel are checked in stored units. The control has to move by exactly as many
    // thousandths as the panel, because rounding the two separately would let them drift apart
    // over many small moves.
    const qint32 before = inside->nmLeft();
    panel->SetspLeft_Designer1(panel->spLeft_Designer1() + 1.5);
    EXPECT_EQ(inside->nmLeft() - before, panel->nmLeft() - RMFromPixels(25));
    EXPECT_EQ(outside->spLeft(), 20);
    EXPECT_EQ(outside->spTop(), 30);
}

// --- script names ------------------------------------------------------------------

struct ScriptCase {
    // The first three fields set up the read, and the last is the text form of its result.
    const char* name;
    const char* output; // Memo1 text
    bool stringValue;
    const char* expected; // the value read, as text, or the property read after writing
};

// Reading removes the character 1 and the final line ending but keeps the breaks between lines.
// VALUE is numeric unless the memo holds a string: empty output gives 0 or an empty text
// accordingly, and output whose first line is empty gives 0 too. The literal in the ASSTRING row
// is split after \x01 because A is a hex digit and would otherwise be read as part of the escape.
const ScriptCase kScriptReads[] = {
    {"TEXT", "A\r\n", false, "A"},
    {"ASSTRING", "\x01" "A\x01\r\nB\r\n", false, "A\r\nB"},
    {"MEMO1", "A\r\nB\r\n", false, "A\r\nB"},
    {"VALUE", "", false, "0"},
    {"VALUE", "", true, ""},
    {"VALUE", "\r\nx\r\n", false, "0"},
    {"CALCVALUE", "12.5\x01\r\n", false, "12.5"},
    {"ASFLOAT", "12.5\r\n", false, "12.5"},
    {"ASINTEGER", "42\r\n", false, "42"},
    {"ASBOOLEAN", "True\r\n", false, "True"},
    {"FONT.SIZE", "", false, "10"},
    {"WordWrap", "", false, "0"},
};

class ViewScriptReads : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ViewScriptReads, ReadByName)
{
    const ScriptCase& row = GetParam();
    // The memo has neither a page nor a report, so these names have to work on an object that
    // stands alone.
    TRMMemoView memo;
    memo.Memo1()->SetText(QString::fromUtf8(row.output));
    // Tells VALUE whether to answer as text or as a number.
    memo.SetHoldsString(row.stringValue);
    Variant value;
    // The return value says whether the name is known at all; the value itself comes back through
    // the last argument.
    ASSERT_TRUE(memo.GetPropValue(&memo, QLatin1String(row.name), {}, value));
    EXPECT_EQ(platform::VarToStr(value), QString::fromUtf8(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Names, ViewScriptReads, ::testing::ValuesIn(kScriptReads),
                         [](const ::testing::TestParamInfo<ViewScriptReads::ParamType>& info) {
                             // The index is part of the name because VALUE occurs more than once
                             // in the table.
                             QString name = QStringLiteral("%1_%2").arg(info.index).arg(QLatin1String(info.param.name));
                             name.replace(QLatin1Char('.'), QLatin1Char('_'));
                             return name.toStdString();
                         });

TEST(ViewScriptNames, WritesAndCalls)
{
    TRMReport report(nullptr);
    auto* page = zztest::AddPage(report);
    auto* other = zztest::AddPage(report);
    auto* memo = Place<TRMMemoView>(page, QStringLiteral("Memo1"));
    // Text goes to the template lines, while Memo1 written below goes to the output lines. Both
    // lists add a line ending on writing, and reading through GetProp takes it off again.
    memo->SetProp(QStringLiteral("Text"), Variant(QStringLiteral("[A]")));
    EXPECT_EQ(memo->Memo()->Text(), "[A]\r\n");
    memo->SetProp(QStringLiteral("Memo1"), Variant(QStringLiteral("out")));
    EXPECT_EQ(memo->Memo1()->Text(), "out\r\n");
    EXPECT_EQ(memo->GetProp(QStringLiteral("memo")).AsString(), "[A]");
    // An unknown name gives a null value and doesn't raise an error.
    EXPECT_TRUE(memo->GetProp(QStringLiteral("NoSuchThing")).IsNull());

    // Each of these changes one bit of the font style. Bold goes on, italic joins it, bold goes
    // off, and italic alone must be left.
    memo->SetProp(QStringLiteral("FONT.BOLD"), Variant(true));
    memo->SetProp(QStringLiteral("FONT.ITALIC"), Variant(true));
    memo->SetProp(QStringLiteral("FONT.BOLD"), Variant(false));
    EXPECT_EQ(memo->Font()->Style(), platform::fsItalic);

    // Stored with its line ending, read without it, in the same way as the text properties.
    memo->LastValue = QStringLiteral("abc\r\n");
    EXPECT_EQ(memo->GetProp(QStringLiteral("LASTVALUE")).AsString(), "abc");
    memo->SetProp(QStringLiteral("VALUECHANGED"), Variant(true));
    EXPECT_TRUE(memo->LastValueChanged);

    Variant result;
    // Methods are called through the same function as property reads, with the arguments passed as
    // a list.
    ASSERT_TRUE(memo->GetPropValue(memo, QStringLiteral("SETSPBOUNDS"),
                                   {Variant(1), Variant(2), Variant(30), Variant(40)}, result));
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4").arg(memo->spLeft()).arg(memo->spTop()).arg(memo->spWidth()).arg(memo->spHeight()),
              "1 2 30 40");
    // A single argument switches the frame lines together; left and bottom are checked as samples.
    ASSERT_TRUE(memo->GetPropValue(memo, QStringLiteral("SETFRAMEVISIBLE"), {Variant(true)}, result));
    EXPECT_TRUE(memo->LeftFrame()->Visible() && memo->BottomFrame()->Visible());

    EXPECT_EQ(memo->GetProp(QStringLiteral("PARENTPAGE")).AsObjectHandle(), page->Handle());
    // Writing this property really moves the object: it leaves the first page's list and joins the
    // other's.
    memo->SetProp(QStringLiteral("PARENTPAGE"), Variant::FromObject(other));
    EXPECT_EQ(memo->ParentPage(), other);
    EXPECT_EQ(other->Count(), 1);
    EXPECT_EQ(page->Count(), 0);
}

TEST(ViewScriptNames, BandCountersAndLists)
{
    TRMReport report(nullptr);
    auto* page = zztest::AddPage(report);
    auto* band = Place<TRMBandMasterData>(page, QStringLiteral("Data"));
    // The script names differ from the fields they read: NowLine is seen as ROWNO and the first
    // entry of Positions as ROWCOUNT. Different values in the two keep a mix-up from passing.
    band->NowLine = 4;
    band->Positions[0] = 7;
    band->CurrentColumn = 2;
    band->SetColumns(3);
    band->StartPageNo = 3;
    report.PageNo = 5;
    const struct {
        const char* name;
        int expected;
    } counters[] = {{"ROWNO", 4}, {"ROWCOUNT", 7}, {"CURRENTCOLUMN", 2}, {"COLUMNS", 3}, {"CURPAGENO", 3}};
    for (const auto& counter : counters) {
        const Variant value = band->GetProp(QLatin1String(counter.name));
        // The type is checked apart from the value, because a text or a floating number could hold
        // the same 4.
        EXPECT_EQ(value.VarType(), platform::varInteger) << counter.name;
        EXPECT_EQ(value.AsInt64(), counter.expected) << counter.name;
    }
    // The handle leads to the band's own list and not to a copy of it.
    EXPECT_EQ(platform::ObjectFromHandle(band->GetProp(QStringLiteral("OBJECTS")).AsObjectHandle()), &band->Objects);
    // A band without a dataset answers with handle 0, so a script still gets a value it can test.
    EXPECT_EQ(band->GetProp(QStringLiteral("DATASET")).AsObjectHandle(), 0u);
}

// --- bands ---------------------------------------------------------------------------

struct KindCase {
    // What one band kind must report about itself. The last two fields tell whether the band is a
    // cross band and whether it prints on the first and last page by default.
    TRMBandType kind;
    const char* className;
    int typeId;
    const char* name;
    bool cross;
    bool pageBand;
};

// Page header and page footer are the only rows with the page option on, and the cross rows are
// those with Cross in their names. The type numbers run from 50 to 71 without following the order
// of the kinds.
const KindCase kKinds[] = {
    {TRMBandType::rmbtReportTitle, "TRMBandReportTitle", 50, "ReportTitle1", false, false},
    {TRMBandType::rmbtReportSummary, "TRMBandReportSummary", 51, "ReportSummary1", false, false},
    {TRMBandType::rmbtPageHeader, "TRMBandPageHeader", 52, "PageHeader1", false, true},
    {TRMBandType::rmbtPageFooter, "TRMBandPageFooter", 53, "PageFooter1", false, true},
    {TRMBandType::rmbtHeader, "TRMBandHeader", 56, "Header1", false, false},
    {TRMBandType::rmbtFooter, "TRMBandFooter", 57, "Footer1", false, false},
    {TRMBandType::rmbtMasterData, "TRMBandMasterData", 60, "MasterData1", false, false},
    {TRMBandType::rmbtDetailData, "TRMBandDetailData", 61, "DetailData1", false, false},
    {TRMBandType::rmbtOverlay, "TRMBandOverlay", 66, "Overlay1", false, false},
    {TRMBandType::rmbtColumnHeader, "TRMBandColumnHeader", 54, "ColumnHeader1", false, false},
    {TRMBandType::rmbtColumnFooter, "TRMBandColumnFooter", 55, "ColumnFooter1", false, false},
    {TRMBandType::rmbtGroupHeader, "TRMBandGroupHeader", 58, "GroupHeader1", false, false},
    {TRMBandType::rmbtGroupFooter, "TRMBandGroupFooter", 59, "GroupFooter1", false, false},
    {TRMBandType::rmbtCrossHeader, "TRMBandCrossHeader", 63, "CrossHeader1", true, false},
    {TRMBandType::rmbtCrossFooter, "TRMBandCrossFooter", 65, "CrossFooter1", true, false},
    {TRMBandType::rmbtCrossMasterData, "TRMBandCrossMasterData", 64, "CrossMasterData1", true, false},
    {TRMBandType::rmbtCrossDetailData, "TRMBandCrossDetailData", 67, "CrossDetailData1", true, false},
    {TRMBandType::rmbtCrossGroupHeader, "TRMBandCrossGroupHeader", 68, "CrossGroupHeader1", true, false},
    {TRMBandType::rmbtCrossGroupFooter, "TRMBandCrossGroupFooter", 69, "CrossGroupFooter1", true, false},
    {TRMBandType::rmbtCrossChild, "TRMBandCrossChild", 70, "CrossChild1", true, false},
    {TRMBandType::rmbtChild, "TRMBandChild", 62, "Child1", false, false},
    {TRMBandType::rmbtNone, "TRMBandNone", 71, "None1", false, false},
};

TEST(BandKinds, EachKindItsClassIdNameAndDefaults)
{
    // A kind added to the enumeration without a row in the table fails here instead of going
    // untested.
    ASSERT_EQ(std::size(kKinds), size_t(RMBandTypeCount));
    for (const KindCase& row : kKinds) {
        // A new report for each kind starts the name counter afresh, which is why each expected
        // name ends in 1.
        TRMReport report(nullptr);
        TRMBand* band = RMNewBand(row.kind).release();
        // Joining a page is what generates the name checked below.
        band->SetParentPage(zztest::AddPage(report));
        SCOPED_TRACE(row.className);
        EXPECT_EQ(band->ClassName(), QLatin1String(row.className));
        EXPECT_EQ(band->BandType(), row.kind);
        // The number kept in the object and the one looked up by kind have to agree, since the
        // first is written to streams.
        EXPECT_EQ(band->Typ, row.typeId);
        EXPECT_EQ(RMBandTypeId(row.kind), row.typeId);
        EXPECT_EQ(band->Name(), QLatin1String(row.name));
        EXPECT_TRUE(band->IsBand());
        EXPECT_EQ(band->IsCrossBand(), row.cross);
        EXPECT_EQ(band->PrintOnFirstPage(), row.pageBand);
        EXPECT_EQ(band->PrintOnLastPage(), row.pageBand);
        EXPECT_EQ(band->Columns(), 1);
        // Stored in thousandths like other lengths: 20 pixels are 5292 and 200 pixels are 52917.
        EXPECT_EQ(band->mmColumnGap(), RMFromPixels(20));
        EXPECT_EQ(band->mmColumnWidth(), RMFromPixels(200));
        EXPECT_TRUE(band->PrintColumnFirst());
        EXPECT_FALSE(band->CanPlaceOnGridView());
        EXPECT_EQ(band->RangeBegin(), TRMRangeBegin::rmrbDefault);
        EXPECT_EQ(band->RangeEnd(), TRMRangeEnd::rmreDefault);
    }
}

TEST(BandFlags, EachOptionChangesOnlyItsMask)
{
    // The options are packed into two 32-bit words; secondWord picks Flags1 instead of Flags.
    struct FlagCase {
        const char* property;
        bool secondWord;
        quint32 mask;
    };
    // The masks are part of the stored form of a band, so a changed value would alter the meaning
    // of saved options.
    const FlagCase flags[] = {
        {"NewPageAfter", false, 0x1},        {"PrintIfSubsetEmpty", false, 0x2}, {"AllowSplit", false, 0x4},
        {"PrintOnFirstPage", false, 0x8},    {"PrintOnLastPage", false, 0x10},   {"ReprintOnNewPage", false, 0x20},
        {"AutoAppendBlank", false, 0x80},    {"PrintColumnFirst", false, 0x200}, {"ReprintOnNewColumn", false, 0x400},
        {"PrintIfEmpty", false, 0x800},      {"HideIfEmpty", false, 0x2000},     {"PrintBeforeSummaryBand", false, 0x20000},
        {"AlignToBottom", false, 0x80000},   {"Stretched", false, 0x80000000},   {"KeepChild", true, 0x1},
        {"KeepFooter", true, 0x2},           {"KeepTogether", true, 0x4},        {"AdjustColumns", true, 0x8},
        {"CalcPriority", true, 0x10},        {"AppendBlankOnce", true, 0x20},    {"DrillDown", true, 0x40},
        {"ResetPageNo", true, 0x80},         {"ExpandDrillDown", true, 0x200},   {"ShowFooterIfDrillDown", true, 0x400},
        {"ShowDBFilter", true, 0x800},       {"PrintChildIfInvisible", true, 0x1000},
    };
    // Every option is published by some kind; set each through the kind
    // that shows it, on a band with all other bits in both words set.
    for (const FlagCase& flag : flags) {
        std::unique_ptr<TRMBand> band;
        // Takes the first kind that publishes the option. The pointer is filled at most once,
        // because the loop ends as soon as it is set.
        for (int kind = 0; kind < RMBandTypeCount && !band; ++kind) {
            auto candidate = RMNewBand(TRMBandType(kind));
            if (candidate->HasProperty(QLatin1String(flag.property)))
                band = std::move(candidate);
        }
        ASSERT_TRUE(band) << flag.property << " is published by no kind";
        SCOPED_TRACE(flag.property);
        // Both words start full except for the one bit under test. For KeepFooter, mask 0x2 in the
        // second word, Flags is FFFFFFFF and Flags1 is FFFFFFFD. Switching it on has to give
        // FFFFFFFF in both, and switching it off has to restore FFFFFFFD, so a writer that touched
        // another bit would show at once.
        band->SetFlags(~(flag.secondWord ? 0u : flag.mask));
        band->SetFlags1(~(flag.secondWord ? flag.mask : 0u));
        ASSERT_TRUE(RMSetPublishedPropValue(band.get(), QLatin1String(flag.property), Variant(true)));
        EXPECT_EQ(band->Flags(), 0xFFFFFFFFu);
        EXPECT_EQ(band->Flags1(), 0xFFFFFFFFu);
        ASSERT_TRUE(RMSetPublishedPropValue(band.get(), QLatin1String(flag.property), Variant(false)));
        EXPECT_EQ(band->Flags(), ~(flag.secondWord ? 0u : flag.mask));
        EXPECT_EQ(band->Flags1(), ~(flag.secondWord ? flag.mask : 0u));
    }
}

TEST(BandWriters, DataSetNameIsADatasetOrARecordCount)
{
    // A text that starts like a number but is no valid count, such as 12a or -3, is refused: the
    // old name stays, though the band counts as virtual from then on. Blanks around a count are
    // dropped. 0 is taken as a name and not as a count, and an empty text clears the name.
    const struct {
        const char* written;
        bool isVirtual;
        const char* stored;
    } rows[] = {
        {"12", true, "12"},       {"12a", true, "Orders"}, {"-3", true, "Orders"}, {"Sales", false, "Sales"},
        {" 7 ", true, "7"},       {"0", false, "0"},        {"", false, ""},
    };
    for (const auto& row : rows) {
        TRMBandMasterData band;
        // Gives the band a known name first, so that a refused write can be told from an accepted
        // one.
        band.SetDataSetName(QStringLiteral("Orders"));
        band.SetDataSetName(QLatin1String(row.written));
        EXPECT_EQ(band.IsVirtualDataSet(), row.isVirtual) << row.written;
        EXPECT_EQ(band.DataSetName(), QLatin1String(row.stored)) << row.written;
    }
}

TEST(BandWriters, ConditionsAndChildBandWhileABuildRuns)
{
    TRMReport report(nullptr);
    auto* page = zztest::AddPage(report);
    auto* band = Place<TRMBandMasterData>(page, QStringLiteral("Data"));
    auto* child = Place<TRMBandChild>(page, QStringLiteral("Child1"));
    Place<TRMBandGroupHeader>(page, QStringLiteral("Group1"));

    // Blanks around the name are dropped, which the later lookup by name depends on.
    band->SetChildBand(QStringLiteral(" Child1 "));
    EXPECT_EQ(band->ChildBand(), "Child1");
    EXPECT_EQ(band->ResolvedChild(), nullptr) << "resolved only while a build runs";
    band->SetGroupCondition(QStringLiteral(" [A] > 1 "));
    EXPECT_EQ(band->GroupCondition(), "[A] > 1");

    // From here on the same setters behave differently: names are resolved to objects and
    // conditions are compiled as they are written.
    report.SetDocMode(TRMDocMode::rmdmPreviewing);
    // The name differs in case from Child1 and still finds the band.
    band->SetChildBand(QStringLiteral("child1"));
    EXPECT_EQ(band->ResolvedChild(), child);
    // The object exists but is of the wrong kind, so the earlier result has to be cleared and not
    // kept.
    band->SetChildBand(QStringLiteral("Group1"));
    EXPECT_EQ(band->ResolvedChild(), nullptr) << "a group header is no child band";
    band->SetGroupCondition(QStringLiteral("1 + 2"));
    EXPECT_EQ(band->GroupCondition(), report.Parser()->Str2OPZ(QStringLiteral("1 + 2")));
    // An empty condition stays empty instead of being handed to the parser, so it still reads as
    // no condition.
    band->SetNewPageCondition(QString());
    EXPECT_TRUE(band->NewPageCondition().isEmpty());
    band->SetMasterBandName(QStringLiteral(" Master "));
    EXPECT_EQ(band->MasterBandName(), "Master");
}

// --- popup menus ---------------------------------------------------------------------

QStringList Entries(const TRMPopupMenu& menu)
{
    // Turns a menu into comparable text: a separator becomes a dash, and another item its text
    // number, its caption and a tick if checked. The caption and the tick go in with one arg call,
    // so a percent sign in a caption is not taken for a placeholder.
    QStringList entries;
    for (const TRMMenuItem& item : menu)
        entries << (item.IsSeparator() ? QStringLiteral("-")
                                       : QStringLiteral("%1 %2%3").arg(item.TextId).arg(item.Caption,
                                                                                          item.Checked ? " ✓" : ""));
    return entries;
}

TEST(ViewMenus, BandAndMemoItemsToggleTheSelectedObjects)
{
    TRMReport report(nullptr);
    auto* page = zztest::AddPage(report);
    auto* band = Place<TRMBandMasterData>(page, QStringLiteral("Data"));
    // Switched on before the menu is built, since an item's tick reflects the band's state at that
    // moment.
    band->SetKeepTogether(true);
    TRMPopupMenu bandMenu;
    band->DefinePopupMenu(bandMenu);
    EXPECT_EQ(Entries(bandMenu), QStringList({"-", "47194 强迫换页", "47195 子表为空时也打印", "47190 伸展", "47196 分隔",
                                              "47443 自动增加空行", "45883 保持所有内容同页显示 ✓", "45884 保持与注脚栏同页显示",
                                              "45885 保持与子栏同页显示"}));

    auto* footer = Place<TRMBandPageFooter>(page, QStringLiteral("Footer"));
    // Both ticks come from the defaults of a page footer, which prints on the first and the last
    // page unless told otherwise.
    TRMPopupMenu footerMenu;
    footer->DefinePopupMenu(footerMenu);
    EXPECT_EQ(Entries(footerMenu), QStringList({"-", "47231 在第一页 ✓", "47232 在最后一页 ✓"}));

    auto* memo = Place<TRMMemoView>(page, QStringLiteral("Memo1"));
    auto* selected = Place<TRMMemoView>(page, QStringLiteral("Memo2"));
    auto* unselected = Place<TRMMemoView>(page, QStringLiteral("Memo3"));
    // The menu belongs to the first memo, but its items act on the selection. The second memo is
    // selected as well and has to follow; the third is not and must stay as it is.
    memo->Selected = true;
    selected->Selected = true;
    TRMPopupMenu memoMenu;
    memo->DefinePopupMenu(memoMenu);
    EXPECT_EQ(Entries(memoMenu),
              QStringList({"-", "47334 字体...", "47191 显示格式...", "47192 自动折行", "47335 自动大小", "47433 只能是文本",
                           "47438 隐藏零值 ✓", "-", "47190 伸展", "45882 伸展到最大高度 ✓", "45879 显示 ✓", "45880 可打印 ✓"}));

    TFakeDesigner designer;
    TScopedDesign design(designer, report);
    // The items find the selected objects through the designer's list. The band is in it too but
    // not selected.
    designer.objects = {band, memo, selected, unselected};
    // Indexes count the separators, so 3 is the fourth entry in the list compared above.
    memoMenu[3].OnClick(); // 自动折行
    EXPECT_TRUE(memo->WordWrap());
    EXPECT_TRUE(selected->WordWrap());
    EXPECT_FALSE(unselected->WordWrap());
    memoMenu[6].OnClick(); // 隐藏零值, checked: switches it off
    EXPECT_FALSE(selected->HideZeros());
    memoMenu[1].OnClick();
    // Each toggle announces one change before and one after, although two memos were changed, so
    // it counts as a single step. The font item adds no such pair of its own and only opens the
    // editor.
    EXPECT_EQ(designer.calls, QStringList({"BeforeChange", "AfterChange", "BeforeChange", "AfterChange", "FontEditor"}));
}

// --- text styles -------------------------------------------------------------------

TEST(MemoStyles, AStyleIsFollowedUntilTheDesignerChangesWhatItSets)
{
    TRMReport report(nullptr);
    TRMTextStyle* style = report.TextStyles()->Add();
    style->SetStyleName(QStringLiteral("Heading"));
    // These values differ from what the memo is later set to, and each stands for a group that a
    // style controls: alignment, colour, font, format and size.
    style->SetHAlign(TRMHAlign::rmhCenter);
    style->SetFillColor(0x00FFFF);
    style->Font()->SetSize(14);
    style->SetDisplayFormat(TRMFormat{1, 2, 3, QChar(u'.')});
    style->SetnmWidth(30000);
    auto* memo = Place<TRMMemoView>(zztest::AddPage(report), QStringLiteral("Memo1"));

    // A name the report has no style for is not taken over, so a memo can't refer to a missing
    // style.
    memo->SetStyleName(QStringLiteral("Nothing"));
    EXPECT_TRUE(memo->StyleName().isEmpty());
    // Found without regard to case, and the style's values are copied into the memo at once.
    memo->SetStyleName(QStringLiteral("heading"));
    EXPECT_EQ(memo->StyleName(), "heading");
    EXPECT_EQ(memo->HAlign(), TRMHAlign::rmhCenter);
    EXPECT_EQ(memo->FillColor(), 0x00FFFF);
    EXPECT_EQ(memo->Font()->Size(), 14);
    EXPECT_EQ(memo->FormatFlag().FormatIndex1, 1);
    EXPECT_EQ(memo->nmWidth(), 30000);

    memo->SetVAlign(TRMVAlign::rmvBottom);
    EXPECT_EQ(memo->StyleName(), "heading") << "outside the designer the memo keeps following";
    TFakeDesigner designer;
    TScopedDesign design(designer, report);
    // Inside the designer a direct change to something the style sets breaks the link. The memo
    // then keeps its own look and no longer names a style it departs from.
    memo->SetHAlign(TRMHAlign::rmhRight);
    EXPECT_TRUE(memo->StyleName().isEmpty());

    // Assigning the options copies the master memo's name and the merge setting but leaves
    // MergeStretchedHeight alone.
    TRMRepeatedOptions options;
    options.SetMasterMemoView(QStringLiteral("Memo9"));
    options.SetMergeRepeated(true);
    options.SetMergeStretchedHeight(true);
    // Set to the opposite of the source, so that copying the field by mistake would be seen below.
    memo->RepeatedOptions()->SetMergeStretchedHeight(false);
    memo->SetRepeatedOptions(&options);
    EXPECT_EQ(memo->RepeatedOptions()->MasterMemoView(), "Memo9");
    EXPECT_TRUE(memo->RepeatedOptions()->MergeRepeated());
    EXPECT_FALSE(memo->RepeatedOptions()->MergeStretchedHeight());
}

} // namespace
