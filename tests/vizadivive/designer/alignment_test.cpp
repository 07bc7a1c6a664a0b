/*
 * Checks the designer's align, space, centre, same-size and drawing-order commands by the
 * coordinates and child order they leave behind. The fixture builds a report page with one band,
 * tests add memo views at known positions, and Select() hands them to the test designer before a
 * command runs. Expected bounds are literals relative to each object's own parent, so an object on
 * the band reads 300 less than its top on the page. Several tests also compare the return value
 * and the designer's Modified() flag: a command given too few objects has to return false and
 * leave the flag clear.
 */
#include "test_window.h"
#include "vizadivive/designer/workspace/alignment.h"

#include <gtest/gtest.h>

namespace {

using namespace vizadivive;
using designertest::TTestDesigner;

// Coordinates are relative to the parent, as Left() and Top() return them: an object on the band
// with top 10 sits at 310 on the page.
struct Bounds {
    double left, top, width, height;
};

class Alignment : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetDefaults();
        // A band top of 300 keeps page and band coordinates far apart, so a command that mixes
        // them up gives plainly wrong numbers.
        band = Add<TfrxMasterData>(page, "Band1", 0, 300, 700, 40);
        designer.SetPage(page);
    }
    // The parent given to the constructor decides whether the object lands on the page or on the
    // band. The tests keep a plain pointer and delete nothing themselves.
    template <class T>
    T* Add(TfrxComponent* parent, const char* name, double l, double t, double w, double h)
    {
        auto* c = new T(parent);
        c->SetName(QString::fromLatin1(name));
        c->SetBounds(l, t, w, h);
        return c;
    }
    // Objects() is refilled from the page at each call, so call this after adding objects. The
    // order of the argument is kept, which matters because alignment takes the first entry as its
    // reference.
    void Select(std::vector<TfrxComponent*> selection)
    {
        designer.Objects() = page->AllObjects();
        designer.SelectedObjects() = std::move(selection);
    }
    static Bounds Of(const TfrxComponent* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }
    static void ExpectBounds(const TfrxComponent* c, Bounds want)
    {
        EXPECT_DOUBLE_EQ(c->Left(), want.left) << c->Name().toStdString();
        EXPECT_DOUBLE_EQ(c->Top(), want.top) << c->Name().toStdString();
        EXPECT_DOUBLE_EQ(c->Width(), want.width) << c->Name().toStdString();
        EXPECT_DOUBLE_EQ(c->Height(), want.height) << c->Name().toStdString();
    }
    QStringList ChildNames(const TfrxComponent* parent) const
    {
        QStringList names;
        for (const TfrxComponent* c : parent->Objects())
            names << c->Name();
        return names;
    }

    // Declared before the designer, which is built with its address, so the report is created
    // first and destroyed last.
    TfrxReport report{nullptr};
    TfrxReportPage* page = nullptr;
    TfrxBand* band = nullptr;
    TTestDesigner designer{&report};
};

// The reference R is at 100,50 sized 80×40. O lies on the page, N on a band
// whose top is 300, X carries both restrictions and never changes.
TEST_F(Alignment, FollowsTheFirstSelectedObject)
{
    struct Case {
        TfrxAlignCommand command;
        Bounds o, n;
    };
    // R's right edge is 100+80=180, so O goes to 180-40=140 and N to 180-20=160. For bottoms R
    // ends at 50+40=90, giving O 90-10=80 and N 90-300-30=-240. For vertical centres R's middle of
    // 70 gives O 65 and N 55, with the band's 300 left out.
    const Case cases[] = {
        {TfrxAlignCommand::AlignLefts, {100, 20, 40, 10}, {100, 10, 20, 30}},
        {TfrxAlignCommand::AlignRights, {140, 20, 40, 10}, {160, 10, 20, 30}},
        {TfrxAlignCommand::AlignHorzCenters, {120, 20, 40, 10}, {130, 10, 20, 30}},
        // Tops and bottoms line up on the page: N's top is relative to its band.
        {TfrxAlignCommand::AlignTops, {10, 50, 40, 10}, {5, -250, 20, 30}},
        {TfrxAlignCommand::AlignBottoms, {10, 80, 40, 10}, {5, -240, 20, 30}},
        // Vertical centres compare the objects' own tops.
        {TfrxAlignCommand::AlignVertCenters, {10, 65, 40, 10}, {5, 55, 20, 30}},
        {TfrxAlignCommand::SameWidth, {10, 20, 80, 10}, {5, 10, 80, 30}},
        {TfrxAlignCommand::SameHeight, {10, 20, 40, 40}, {5, 10, 20, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        page->Clear();
        // Clear() empties the page, band included, so the pointer from SetUp has to be replaced
        // before N can be placed on it.
        band = Add<TfrxMasterData>(page, "Band1", 0, 300, 700, 40);
        auto* r = Add<TfrxMemoView>(page, "R", 100, 50, 80, 40);
        auto* o = Add<TfrxMemoView>(page, "O", 10, 20, 40, 10);
        auto* n = Add<TfrxMemoView>(band, "N", 5, 10, 20, 30);
        auto* x = Add<TfrxMemoView>(page, "X", 200, 200, 30, 30);
        // Both flags are needed because the table mixes commands that move with commands that
        // resize.
        x->SetRestrictions(rfDontMove | rfDontSize);
        Select({r, o, x, n});
        // Reset after the objects are set up, so that Modified() speaks for this command alone.
        designer.SetModified(false);

        EXPECT_TRUE(frxAlignSelection(designer, c.command, QSizeF(800, 1000)));
        ExpectBounds(o, c.o);
        ExpectBounds(n, c.n);
        ExpectBounds(x, {200, 200, 30, 30});
        ExpectBounds(r, {100, 50, 80, 40});
        EXPECT_TRUE(designer.Modified());
    }
}

// Aligning and sizing need a second object to follow the first, spacing needs one between the two
// ends, and centring needs at least one. Each row stays one below its limit.
TEST_F(Alignment, TooFewSelectedChangesNothing)
{
    struct Case {
        TfrxAlignCommand command;
        int selected;
    };
    const Case cases[] = {
        {TfrxAlignCommand::AlignLefts, 1}, {TfrxAlignCommand::AlignBottoms, 1}, {TfrxAlignCommand::SameWidth, 1},
        {TfrxAlignCommand::SpaceHorz, 2},  {TfrxAlignCommand::SpaceVert, 2},    {TfrxAlignCommand::CenterHorz, 0},
    };
    auto* a = Add<TfrxMemoView>(page, "A", 0, 0, 10, 10);
    auto* b = Add<TfrxMemoView>(page, "B", 90, 70, 30, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        std::vector<TfrxComponent*> all{b, a};
        // The two iterators pick the vector's range constructor: a count of 1 selects b alone, 2
        // selects both and 0 selects nothing.
        Select({all.begin(), all.begin() + c.selected});
        designer.SetModified(false);
        EXPECT_FALSE(frxAlignSelection(designer, c.command, QSizeF(800, 1000)));
        ExpectBounds(a, {0, 0, 10, 10});
        ExpectBounds(b, {90, 70, 30, 30});
        EXPECT_FALSE(designer.Modified());
    }
}

// Positions in selection order, before and after spacing, horizontally and
// vertically alike.
TEST_F(Alignment, SpacingOrdersByPositionAndStepsFromThePrevious)
{
    struct Case {
        const char* what;
        std::vector<double> before;
        int restricted; // index into before, or -1
        std::vector<double> after;
    };
    // The step is the distance between the lowest and highest position divided by the number of
    // gaps: 12000/3=4000 in the first row, so 2000 becomes 4000 and 10000 becomes 8000. In the
    // third row the step is 100; the object at 50 stays and the next one goes to 50+100=150, not
    // to 200.
    const Case cases[] = {
        {"numeric order: 2000 before 10000", {0, 10000, 2000, 12000}, -1, {0, 8000, 4000, 12000}},
        {"first and last stay wherever they are selected", {300, 100, 0, 50}, -1, {300, 200, 0, 100}},
        {"a restricted object stays and is the base of the next", {0, 50, 60, 300}, 1, {0, 50, 150, 300}},
        {"equal positions: the later selected comes first", {0, 100, 100, 300}, -1, {0, 200, 100, 300}},
        {"positions compared rounded", {0, 99.6, 100.4, 300}, -1, {0, 200, 100, 300}},
    };
    for (const bool horizontal : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (horizontal ? " (horizontal)" : " (vertical)"));
            page->Clear();
            std::vector<TfrxComponent*> sel;
            for (std::size_t i = 0; i < c.before.size(); ++i) {
                const QByteArray name = "M" + QByteArray::number(static_cast<int>(i));
                const double p = c.before[i];
                sel.push_back(
                    Add<TfrxMemoView>(page, name.constData(), horizontal ? p : 7, horizontal ? 7 : p, 20, 20));
            }
            if (c.restricted >= 0)
                sel[static_cast<std::size_t>(c.restricted)]->SetRestrictions(rfDontMove);
            Select(sel);
            EXPECT_TRUE(frxAlignSelection(designer,
                                          horizontal ? TfrxAlignCommand::SpaceHorz : TfrxAlignCommand::SpaceVert,
                                          QSizeF(800, 1000)));
            for (std::size_t i = 0; i < sel.size(); ++i) {
                EXPECT_DOUBLE_EQ(horizontal ? sel[i]->Left() : sel[i]->Top(), c.after[i])
                    << sel[i]->Name().toStdString();
                // The other axis holds 7 throughout, so a command that touches the wrong
                // coordinate shows up here.
                EXPECT_DOUBLE_EQ(horizontal ? sel[i]->Top() : sel[i]->Left(), 7) << sel[i]->Name().toStdString();
            }
        }
    }
}

// Views centre in their band, or in the workspace when on the page; the
// band itself is not a view, and a restricted view stays.
TEST_F(Alignment, CentresViewsInTheirParent)
{
    auto* onBand = Add<TfrxMemoView>(band, "OnBand", 5, 5, 100, 20);
    auto* onPage = Add<TfrxMemoView>(page, "OnPage", 5, 5, 100, 20);
    auto* fixed = Add<TfrxMemoView>(page, "Fixed", 5, 5, 100, 20);
    fixed->SetRestrictions(rfDontMove);
    Select({band, onBand, onPage, fixed});

    EXPECT_TRUE(frxAlignSelection(designer, TfrxAlignCommand::CenterHorz, QSizeF(800, 1000)));
    EXPECT_TRUE(frxAlignSelection(designer, TfrxAlignCommand::CenterVert, QSizeF(800, 1000)));
    // The band gives (700-100)/2=300 and (40-20)/2=10; the 800×1000 workspace gives
    // (800-100)/2=350 and (1000-20)/2=490.
    ExpectBounds(onBand, {300, 10, 100, 20});
    ExpectBounds(onPage, {350, 490, 100, 20});
    ExpectBounds(fixed, {5, 5, 100, 20});
    ExpectBounds(band, {0, 300, 700, 40});
    EXPECT_TRUE(designer.Modified());
}

TEST_F(Alignment, DrawingOrderMovesUnrestrictedObjectsAndSelectsThePage)
{
    auto* a = Add<TfrxMemoView>(page, "A", 0, 0, 10, 10);
    auto* b = Add<TfrxMemoView>(page, "B", 0, 0, 10, 10);
    auto* c = Add<TfrxMemoView>(page, "C", 0, 0, 10, 10);
    c->SetRestrictions(rfDontMove);

    Select({});
    EXPECT_FALSE(frxCanChangeDrawingOrder(designer));
    // The page in the selection is enough to rule the commands out, even next to a movable object.
    Select({page, a});
    EXPECT_FALSE(frxCanChangeDrawingOrder(designer));

    Select({a, c});
    ASSERT_TRUE(frxCanChangeDrawingOrder(designer));
    frxBringToFront(designer);
    // The children start as Band1, A, B, C. A goes to the end of the list, which is the front,
    // while the restricted C is passed over. Sending B to the back later puts it ahead of even the
    // band.
    EXPECT_EQ(ChildNames(page), QStringList({"Band1", "B", "C", "A"}));
    EXPECT_EQ(designer.SelectedObjects(), std::vector<TfrxComponent*>{page});
    EXPECT_EQ(designer.Objects(), page->AllObjects());
    EXPECT_TRUE(designer.Modified());

    Select({b, c});
    frxSendToBack(designer);
    EXPECT_EQ(ChildNames(page), QStringList({"B", "Band1", "C", "A"}));
    EXPECT_EQ(designer.SelectedObjects(), std::vector<TfrxComponent*>{page});
    // The name still leads to the same pointer, so reordering moves objects and does not recreate
    // them.
    EXPECT_EQ(page->FindObject(QStringLiteral("A")), a);
}

} // namespace
