/*
 * Drives the report designer's workspace with simulated mouse and key input and checks the
 * resulting geometry, selection, cursor and modification count. A test adds components to a page,
 * calls Show to lay the page out, puts objects into the designer's selection list, and then sends
 * events through the test window. A drag goes Move, Press, Move, Release: the first Move is a
 * hover, which sets the workspace's Mode and CursorType before the button goes down. Many tests
 * run a table of cases over one page, so their loops restore bounds and selection before each row.
 * Expected positions are mostly written in whole grid cells, because drags advance by cells unless
 * Alt is held.
 */
#include "expect_raises.h"
#include "test_window.h"
#include "vizadivive/model/components/dot_matrix.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QMenu>
#include <QWindow>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;
using designertest::TestWindow;

// About 3.78 pixels, since five cells make the 18.89765 used below. A pixel distance becomes cells
// by dividing and dropping the fraction: 10 pixels are 2.65 cells and count as 2.
constexpr double g = fr01cm; // one grid cell

// A report page built in code, shown in a test window at 100 %.
class Workspace : public ::testing::Test {
protected:
    // Builds the page and the window but does not show them. Tests add their objects first and
    // call Show afterwards, because showing the page also stacks its bands.
    void SetUp() override
    {
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetDefaults();
        window = std::make_unique<TestWindow>(report);
    }
    // The bounds count from the parent, so a memo at top 30 inside a band lies 30 pixels below the
    // band's top, wherever the layout puts that band.
    template <class T>
    T* Add(TfrxComponent* parent, const char* name, double l, double t, double w, double h)
    {
        auto* c = new T(parent);
        c->SetName(QString::fromLatin1(name));
        c->SetBounds(l, t, w, h);
        return c;
    }
    // Needed again after objects are added or removed. A band's Top may differ afterwards from the
    // value given to Add, so tests read it back rather than reuse their own number.
    void Show() { window->ShowPage(page); }
    TfrxDesignerWorkspace& ws() { return *window->workspace; }
    // A reference to the designer's own list, so assigning to it changes what the workspace treats
    // as selected.
    std::vector<TfrxComponent*>& Selection() { return window->designer.SelectedObjects(); }
    void Select(std::vector<TfrxComponent*> objects) { Selection() = std::move(objects); }

    // Declaration order matters here: the classes are registered before the report exists, and
    // destruction runs backwards, so the window goes first, then the report it refers to, then the
    // registration.
    platform::TScopedClassRegistration registration{designertest::DesignerClasses()};
    TfrxReport report{nullptr};
    TfrxReportPage* page = nullptr;
    std::unique_ptr<TestWindow> window;
};

} // namespace

TEST_F(Workspace, HitTestsTolerancesDiagonalsAndBandCaptions)
{
    // One object for each hit rule: a box, two lines with no thickness, a slanted line and a band
    // with a caption strip above it.
    auto* memo = Add<TfrxMemoView>(page, "M", 100, 100, 50, 20);
    auto* vertical = Add<TfrxLineView>(page, "V", 200, 100, 0, 50);
    auto* horizontal = Add<TfrxLineView>(page, "H", 300, 100, 60, 0);
    auto* diagonal = Add<TfrxLineView>(page, "D", 400, 100, 100, 50);
    diagonal->SetDiagonal(true);
    auto* band = Add<TfrxMasterData>(page, "B", 0, 300, 700, 40);
    Show();
    // Read after Show, since the layout has moved the band from 300 up to 18.89765.
    const double top = band->Top();
    ASSERT_NEAR(top, 5 * g, 1e-8) << "the only band is stacked below its caption strip";
    struct Case {
        TfrxComponent* object;
        double x, y;
        bool hit;
    };
    // Box edges count as inside. A straight line is widened by 4 pixels across but not past its
    // ends: 196 hits the line at 200 and 195.9 misses, while 296 misses the line that starts at
    // 300. The diagonal falls 1 for each 2 across, so at x 410 it is at y 105 and 108 still hits;
    // along its own direction it reaches to x 395. A band also answers in the caption strip of
    // 18.89765 above its top.
    const Case cases[] = {
        {memo, 100, 100, true},        {memo, 150, 120, true},          {memo, 150.5, 110, false},
        {vertical, 196, 120, true},    {vertical, 195.9, 120, false},   {vertical, 204, 150, true},
        {horizontal, 330, 96, true},   {horizontal, 330, 95.9, false},  {horizontal, 296, 100, false},
        {diagonal, 450, 125, true},    {diagonal, 450, 100, false},     {diagonal, 410, 108, true},
        {diagonal, 395, 97.5, true},   {diagonal, 394.9, 97.45, false}, {band, 10, top - 18, true},
        {band, 10, top - 18.89, true}, {band, 10, top - 19, false},     {band, 10, top + 40, true},
        {band, 10, top + 40.1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ws().ObjectUnderPoint(c.object, c.x, c.y), c.hit)
            << c.object->Name().toStdString() << " at " << c.x << "," << c.y;

    // The bottom edge is at top + 40 and can be caught from both sides: 2 pixels below still
    // counts, 2.5 does not.
    EXPECT_EQ(ws().BandEdgeAt(10, top + 38), band);
    EXPECT_EQ(ws().BandEdgeAt(10, top + 42), band);
    EXPECT_EQ(ws().BandEdgeAt(10, top + 42.5), nullptr);
}

TEST_F(Workspace, HandlesOfBoxesAndLines)
{
    auto* memo = Add<TfrxMemoView>(page, "M", 100, 100, 50, 20);
    auto* vertical = Add<TfrxLineView>(page, "V", 200, 100, 0, 50);
    auto* horizontal = Add<TfrxLineView>(page, "H", 300, 100, 60, 0);
    auto* diagonal = Add<TfrxLineView>(page, "D", 400, 100, 100, 50);
    diagonal->SetDiagonal(true);
    Show();
    struct Case {
        TfrxComponent* object;
        double x, y;
        TfrxCursorType ct;
    };
    // The table fixes the numbering: ct1 top left, ct2 bottom right, ct3 top right, ct4 bottom
    // left, ct5 right, ct6 left, ct7 top, ct8 bottom, ct9 and ct10 the two ends of a diagonal, ct0
    // no handle. A straight line offers only the two handles along its length. The handle at 100
    // reaches from 98 to at least 103, and 97.9 is already outside.
    const Case cases[] = {
        {memo, 100, 100, ct1},       {memo, 98, 98, ct1},         {memo, 103, 103, ct1},
        {memo, 97.9, 100, ct0},      {memo, 150, 120, ct2},       {memo, 150, 100, ct3},
        {memo, 100, 120, ct4},       {memo, 150, 110, ct5},       {memo, 100, 110, ct6},
        {memo, 125, 100, ct7},       {memo, 125, 120, ct8},       {memo, 125, 110, ct0},
        {vertical, 200, 100, ct7},   {vertical, 200, 150, ct8},   {vertical, 200, 125, ct0},
        {horizontal, 300, 100, ct6}, {horizontal, 360, 100, ct5}, {horizontal, 330, 100, ct0},
        {diagonal, 400, 100, ct9},   {diagonal, 500, 150, ct10},  {diagonal, 500, 100, ct0},
    };
    for (const Case& c : cases) {
        // Each row selects its object alone before asking, as HandleAt is given only a point and
        // answers for the selection.
        Select({c.object});
        EXPECT_EQ(ws().HandleAt(c.x, c.y), c.ct) << c.object->Name().toStdString() << " at " << c.x << "," << c.y;
    }
}

TEST_F(Workspace, HoverShowsTheCursorOfWhatIsUnderTheMouse)
{
    auto* memo = Add<TfrxMemoView>(page, "M", 100, 100, 50, 20);
    auto* diagonal = Add<TfrxLineView>(page, "D", 400, 100, 100, 50);
    diagonal->SetDiagonal(true);
    Add<TfrxMasterData>(page, "B", 0, 300, 700, 40);
    Show();
    struct Case {
        const char* what;
        TfrxComponent* selected;
        QPoint at;
        Qt::KeyboardModifiers mods;
        platform::TCursor cursor;
        TfrxDesignMode1 mode;
    };
    // The modes pair with the cursors: a handle gives dmSize, a band's lower edge dmSizeBand, and
    // Alt over a text object dmInplaceEdit. The plain inside of a selected memo changes neither
    // cursor nor mode.
    const Case cases[] = {
        {"top-left handle", memo, {100, 100}, {}, platform::crSizeNWSE, TfrxDesignMode1::dmSize},
        {"bottom-left handle", memo, {100, 120}, {}, platform::crSizeNESW, TfrxDesignMode1::dmSize},
        {"right middle", memo, {150, 110}, {}, platform::crSizeWE, TfrxDesignMode1::dmSize},
        {"bottom middle", memo, {125, 120}, {}, platform::crSizeNS, TfrxDesignMode1::dmSize},
        {"inside", memo, {120, 110}, {}, platform::crDefault, TfrxDesignMode1::dmNone},
        {"diagonal end", diagonal, {500, 150}, {}, platform::crCross, TfrxDesignMode1::dmSize},
        // The master data band was stacked to 18.89765 … 58.89765 by the layout.
        {"band edge", memo, {300, 59}, {}, platform::crVSplit, TfrxDesignMode1::dmSizeBand},
        {"Alt over text", memo, {120, 110}, Qt::AltModifier, platform::crIBeam, TfrxDesignMode1::dmInplaceEdit},
    };
    for (const Case& c : cases) {
        Select({c.selected});
        // No button is down, so this is pure hovering; it must already leave the mode that a
        // following press would act on.
        window->Move(c.at, c.mods);
        EXPECT_EQ(ws().cursor().shape(), platform::CursorOf(c.cursor).shape()) << c.what;
        EXPECT_EQ(ws().Mode(), c.mode) << c.what;
    }
}

TEST_F(Workspace, DragStepsSnapToTheGridUnlessAltIsHeld)
{
    auto* shape = Add<TfrxShapeView>(page, "S", 100, 100, 50, 20);
    Show();
    struct Case {
        const char* what;
        int dx, dy;
        bool alt;
        double left, top;
    };
    // Steps are cut toward zero on each axis separately: 3 pixels are 0.79 cells and move nothing,
    // 4 are 1.06 and move one, -4 moves one cell back, and 8 are 2.12 and move two. With Alt the
    // pixel distance is used as it is.
    const Case cases[] = {
        {"under one cell on both axes: nothing", 3, 3, false, 100, 100},
        {"4 pixels: one cell", 4, 0, false, 100 + g, 100},
        {"Alt: exactly", 3, 0, true, 103, 100},
        {"Alt: exactly, both axes", 3, -2, true, 103, 98},
        {"10 pixels: two whole cells", 10, 0, false, 100 + 2 * g, 100},
        {"left and down", -4, 8, false, 100 - g, 100 + 2 * g},
    };
    for (const Case& c : cases) {
        shape->SetBounds(100, 100, 50, 20);
        // Selecting the page leaves the shape unselected, so the press itself has to pick it up.
        // The bounds are reset as well, because each row's expected position counts from 100, 100.
        Select({page});
        const QPoint from(120, 110);
        window->Move(from);
        window->Press(from);
        window->Move(from + QPoint(c.dx, c.dy), c.alt ? Qt::AltModifier : Qt::NoModifier, Qt::LeftButton);
        // The release is sent without Alt, even in the Alt rows, which still expect 103: letting
        // go must not snap the object back to the grid.
        window->Release(from + QPoint(c.dx, c.dy));
        EXPECT_NEAR(shape->Left(), c.left, 1e-8) << c.what;
        EXPECT_NEAR(shape->Top(), c.top, 1e-8) << c.what;
        // Compared exactly and not with a tolerance: the stored position must equal its own value
        // rounded to 8 decimals, so that sums of cells leave no tail of digits.
        EXPECT_EQ(shape->Left(), frxRoundTo8Decimals(shape->Left())) << c.what << ": rounded when the drag ends";
    }
}

// A plain TEST without the fixture, since FlippedHandle is static and needs neither page nor
// window.
TEST(WorkspaceHandles, FlipTable)
{
    struct Case {
        TfrxCursorType before, width, height, both;
    };
    // Turning over the width swaps left and right, turning over the height swaps top and bottom,
    // and both together lead to the opposite corner: ct1 becomes ct3, ct4 or ct2. A side handle
    // has a mirror only along its own axis, so ct5 with the height turned over gives ct0, and so
    // does ct5 with both.
    const Case cases[] = {
        {ct1, ct3, ct4, ct2}, {ct2, ct4, ct3, ct1}, {ct3, ct1, ct2, ct4}, {ct4, ct2, ct1, ct3},
        {ct5, ct6, ct0, ct0}, {ct6, ct5, ct0, ct0}, {ct7, ct0, ct8, ct0}, {ct8, ct0, ct7, ct0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TfrxDesignerWorkspace::FlippedHandle(c.before, true, false), c.width) << int(c.before);
        EXPECT_EQ(TfrxDesignerWorkspace::FlippedHandle(c.before, false, true), c.height) << int(c.before);
        EXPECT_EQ(TfrxDesignerWorkspace::FlippedHandle(c.before, true, true), c.both) << int(c.before);
        EXPECT_EQ(TfrxDesignerWorkspace::FlippedHandle(c.before, false, false), c.before) << int(c.before);
    }
}

TEST_F(Workspace, AHandleDraggedPastTheOppositeCornerFlipsAndCarriesOn)
{
    auto* shape = Add<TfrxShapeView>(page, "S", 100, 100, 50, 20);
    auto* diagonal = Add<TfrxLineView>(page, "D", 400, 100, 100, 50);
    diagonal->SetDiagonal(true);
    Show();
    Select({shape});
    // Hovering over the bottom right corner chooses ct2 before the press; the assertion stops the
    // test if the drag would start with another handle.
    window->Move({150, 120});
    ASSERT_EQ(ws().CursorType(), ct2);
    window->Press({150, 120});
    // The mouse goes back 70 and 30 pixels, which are 18.52 and 7.94 cells and count as 18 and 7.
    // The width would be 50 - 68.03 = -18.03, so it is stored as 18.03 and the left side moves to
    // 81.97. The height likewise turns from -6.46 to 6.46.
    window->Move({80, 90}, {}, Qt::LeftButton);
    // Steps of whole cells: -18 and -7 of them; both sides turned over.
    EXPECT_NEAR(shape->Width(), 18 * g - 50, 1e-9);
    EXPECT_NEAR(shape->Left(), 100 - (18 * g - 50), 1e-9);
    EXPECT_NEAR(shape->Height(), 7 * g - 20, 1e-9);
    EXPECT_NEAR(shape->Top(), 100 - (7 * g - 20), 1e-9);
    EXPECT_EQ(ws().CursorType(), ct1) << "the drag goes on with the mirrored handle";
    // The fraction left over from the first move is not lost. The mouse is now 80 pixels from the
    // press, or 21.17 cells, so 3 cells are added to the 18; the last 10 pixels alone would give
    // only 2.
    window->Move({70, 90}, {}, Qt::LeftButton);
    EXPECT_NEAR(shape->Left(), 100 - (18 * g - 50) - 3 * g, 1e-9);
    EXPECT_NEAR(shape->Width(), 18 * g - 50 + 3 * g, 1e-9);
    window->Release({70, 90});

    Select({diagonal});
    window->Move({500, 150});
    ASSERT_EQ(ws().CursorType(), ct10);
    window->Press({500, 150});
    // 120 pixels are 31 whole cells, so the width becomes 100 - 117.17 = -17.17. The sign is kept,
    // because it tells which way the line runs from its fixed start at 400.
    window->Move({380, 150}, {}, Qt::LeftButton);
    window->Release({380, 150});
    EXPECT_NEAR(diagonal->Width(), 100 - 31 * g, 1e-8) << "a diagonal line is not turned over";
    EXPECT_EQ(diagonal->Left(), 400);
}

TEST_F(Workspace, KeysNudgeStretchSnapAndSelectNeighbours)
{
    auto* a = Add<TfrxMemoView>(page, "A", 100, 100, 50, 20);
    auto* b = Add<TfrxMemoView>(page, "B", 300, 100, 50, 20);
    Show();
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        double left, width;
        TfrxComponent* selected;
    };
    // With Alt the object goes flush against its neighbour: B starts at 300 and A is 50 wide, so A
    // ends at left 250. A plain arrow changes only the selection, which is why its row expects no
    // modification.
    const Case cases[] = {
        {"Ctrl+Right: one pixel", Qt::Key_Right, Qt::ControlModifier, 101, 50, a},
        {"Ctrl+Shift+Right: one cell", Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, 100 + g, 50, a},
        {"Shift+Right: one cell wider", Qt::Key_Right, Qt::ShiftModifier, 100, 50 + g, a},
        {"Alt+Right: against the right neighbour", Qt::Key_Right, Qt::AltModifier, 250, 50, a},
        {"Right: the right neighbour is selected", Qt::Key_Right, {}, 100, 50, b},
    };
    for (const Case& c : cases) {
        a->SetBounds(100, 100, 50, 20);
        Select({a});
        // The counter runs on through the whole table, so each row compares it with its value just
        // before the key.
        const int before = window->modifications;
        window->Key(c.key, c.mods);
        EXPECT_NEAR(a->Left(), c.left, 1e-9) << c.what;
        EXPECT_NEAR(a->Width(), c.width, 1e-9) << c.what;
        EXPECT_EQ(Selection(), std::vector<TfrxComponent*>{c.selected}) << c.what;
        EXPECT_EQ(window->modifications - before, c.selected == a ? 1 : 0) << c.what;
    }
    // One cell is wider than the 2 pixels left, so the step is refused as a whole and the width is
    // not cut to zero.
    a->SetBounds(100, 100, 2, 20);
    Select({a});
    window->Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(a->Width(), 2) << "a width never goes negative";
}

TEST_F(Workspace, SelectNeighbourScores)
{
    auto* c = Add<TfrxMemoView>(page, "C", 100, 100, 50, 20);
    struct Candidate {
        const char* name;
        double l, t, w, h;
    };
    struct Case {
        const char* what;
        std::vector<Candidate> others;
        Qt::Key key;
        const char* winner; // nullptr: the selection stays
    };
    // The strip is the band of space C covers across the arrow's direction, here y 100 to 120 for
    // left and right. An object in it wins even from far away: N2 at a gap of 450 beats N1, which
    // is 10 away but below the strip. Outside the strip, an object further off across than along
    // is passed over, as with 180 across against 10 along.
    const Case cases[] = {
        {"in the strip: nearest along", {{"N1", 400, 100, 20, 20}, {"N2", 250, 110, 20, 20}}, Qt::Key_Right, "N2"},
        {"the strip beats any diagonal", {{"N1", 160, 130, 20, 20}, {"N2", 600, 105, 20, 20}}, Qt::Key_Right, "N2"},
        {"diagonal: more across than along is skipped", {{"N1", 160, 300, 20, 20}}, Qt::Key_Right, nullptr},
        {"diagonal: the smaller gap wins", {{"N1", 400, 130, 20, 20}, {"N2", 200, 125, 20, 20}}, Qt::Key_Right, "N2"},
        {"left", {{"N1", 10, 100, 20, 20}, {"N2", 400, 100, 20, 20}}, Qt::Key_Left, "N1"},
        {"down", {{"N1", 110, 300, 20, 20}, {"N2", 110, 200, 20, 20}}, Qt::Key_Down, "N2"},
        {"up, ties go to the first", {{"N1", 110, 40, 20, 20}, {"N2", 120, 40, 20, 20}}, Qt::Key_Up, "N1"},
        {"a touching edge is in the strip", {{"N1", 150, 120, 20, 20}}, Qt::Key_Right, "N1"},
    };
    for (const Case& k : cases) {
        // Holds the row's candidates so that they are destroyed at the end of the pass and cannot
        // compete in the next row.
        std::vector<std::unique_ptr<TfrxMemoView>> others;
        for (const Candidate& o : k.others) {
            others.emplace_back(Add<TfrxMemoView>(page, o.name, o.l, o.t, o.w, o.h));
        }
        Show();
        Select({c});
        window->Key(k.key);
        ASSERT_EQ(Selection().size(), 1u) << k.what;
        EXPECT_EQ(Selection()[0]->Name(), QString::fromLatin1(k.winner != nullptr ? k.winner : "C")) << k.what;
        // The designer's object list and selection hold plain pointers, so both are emptied of the
        // candidates before these are destroyed at the end of the pass.
        window->designer.Objects().clear();
        Select({page});
    }
}

TEST_F(Workspace, SnapToNeighbourKeepsACellForDotMatrixFrameLines)
{
    // Dot-matrix objects sit on the character grid (9.6 × 17): O is 5 cells
    // wide at column 10, row 6.
    struct Case {
        const char* what;
        bool dotMatrix;
        quint8 ownLines, otherLines;
        Qt::Key key;
        double otherLeft, otherTop;
        double left, top;
    };
    // Flush to the right means 288 - 48 = 240. In dot matrix a line on either of the two facing
    // sides takes a character cell of its own, so the object stops one cell earlier, at 240 - 9.6
    // = 230.4; going up, it stops at 34 + 17 + 17 = 68. Plain text ignores frame lines, even with
    // both facing sides drawn.
    const Case cases[] = {
        {"plain text: flush", false, ftRight, ftLeft, Qt::Key_Right, 288, 102, 240, 102},
        {"dot matrix without lines: flush", true, 0, 0, Qt::Key_Right, 288, 102, 240, 102},
        {"dot matrix, own right line", true, ftRight, 0, Qt::Key_Right, 288, 102, 240 - fr1CharX, 102},
        {"dot matrix, other's left line", true, 0, ftLeft, Qt::Key_Right, 288, 102, 240 - fr1CharX, 102},
        {"dot matrix, left against a right line", true, 0, ftRight, Qt::Key_Left, 0, 102, 48 + fr1CharX, 102},
        {"dot matrix, up against a bottom line", true, 0, ftBottom, Qt::Key_Up, 96, 34, 96, 34 + 17 + fr1CharY},
        {"dot matrix, down with own bottom line", true, ftBottom, 0, Qt::Key_Down, 96, 306, 96, 306 - 17 - fr1CharY},
    };
    for (const Case& c : cases) {
        // The designer must forget the old objects before they are deleted below.
        window->designer.Objects().clear();
        Select({page});
        // Walks a copy of the child list, so that deleting the children cannot disturb the loop.
        for (TfrxComponent* child : std::vector<TfrxComponent*>(page->Objects()))
            delete child;
        TfrxCustomMemoView* o;
        TfrxCustomMemoView* n;
        if (c.dotMatrix) {
            o = Add<TfrxDMPMemoView>(page, "O", 96, 102, 48, 17);
            n = Add<TfrxDMPMemoView>(page, "N", c.otherLeft, c.otherTop, 48, 17);
        } else {
            o = Add<TfrxMemoView>(page, "O", 96, 102, 48, 17);
            n = Add<TfrxMemoView>(page, "N", c.otherLeft, c.otherTop, 48, 17);
        }
        o->Frame()->SetTyp(c.ownLines);
        n->Frame()->SetTyp(c.otherLines);
        Show();
        Select({o});
        window->Key(c.key, Qt::AltModifier);
        EXPECT_NEAR(o->Left(), c.left, 1e-9) << c.what;
        EXPECT_NEAR(o->Top(), c.top, 1e-9) << c.what;
    }
}

TEST_F(Workspace, GroupsTakeTheFirstFreeIndexAndAreSelectedTogether)
{
    auto* a = Add<TfrxMemoView>(page, "A", 100, 100, 50, 20);
    auto* b = Add<TfrxMemoView>(page, "B", 300, 100, 50, 20);
    auto* c = Add<TfrxMemoView>(page, "C", 100, 200, 50, 20);
    auto* d = Add<TfrxMemoView>(page, "D", 300, 200, 50, 20);
    // A alone already carries index 1, so a search that counted the selection's old indexes would
    // find 1 taken and give the new group 2.
    a->SetGroupIndex(1);
    Show();
    Select({a, b});
    ws().GroupObjects();
    EXPECT_EQ(a->GroupIndex(), 1) << "1 is free again once the selection's own indexes are cleared";
    EXPECT_EQ(b->GroupIndex(), 1);
    Select({c, d});
    ws().GroupObjects();
    // Index 1 is now held by A and B, which are not in this selection, so the next free one is 2.
    EXPECT_EQ(c->GroupIndex(), 2);
    EXPECT_EQ(d->GroupIndex(), 2);

    Select({page});
    // Only A is clicked; B joins the selection because it shares A's index.
    window->Click({110, 110});
    EXPECT_EQ(Selection(), (std::vector<TfrxComponent*>{a, b}));
    Select({c, d});
    ws().UngroupObjects();
    EXPECT_EQ(c->GroupIndex(), 0);
    EXPECT_EQ(d->GroupIndex(), 0);
}

TEST_F(Workspace, InsertingByClickDragAndLines)
{
    Show();
    // A click: the default size at the grid point under the mouse.
    ws().SetInsertion(&TfrxMemoView::StaticClassInfo(), 94.48825, 18.89765, 0);
    // 103 and 52 pixels are 27.25 and 13.76 cells, cut down to 27 and 13. The size is taken as
    // given and not fitted to the grid.
    window->Move({103, 52});
    window->Press({103, 52});
    window->Release({103, 52});
    ASSERT_EQ(Selection().size(), 1u);
    auto* clicked = dynamic_cast<TfrxMemoView*>(Selection()[0]);
    ASSERT_NE(clicked, nullptr);
    EXPECT_NEAR(clicked->Left(), 27 * g, 1e-8);
    EXPECT_NEAR(clicked->Top(), 13 * g, 1e-8);
    EXPECT_EQ(clicked->Width(), 94.48825);
    EXPECT_EQ(clicked->Height(), 18.89765);
    // An insertion ends the insert mode by itself, so the tests call SetInsertion again before
    // each new object.
    EXPECT_EQ(ws().DesignMode(), TfrxDesignMode::dmSelect);

    // A drag: the dragged rectangle in whole cells.
    ws().SetInsertion(&TfrxMemoView::StaticClassInfo(), 94.48825, 18.89765, 0);
    window->Move({40, 200});
    window->Press({40, 200});
    // Both corners are snapped, not the distance between them: 40 and 160 become cells 10 and 42,
    // which gives a width of 32, whereas 120 pixels alone would give 31. In height, 200 and 250
    // become 52 and 66, giving 14.
    window->Move({160, 250}, {}, Qt::LeftButton);
    window->Release({160, 250});
    auto* dragged = Selection()[0];
    EXPECT_NEAR(dragged->Left(), 10 * g, 1e-8);
    EXPECT_NEAR(dragged->Top(), 52 * g, 1e-8);
    EXPECT_NEAR(dragged->Width(), 32 * g, 1e-8);
    EXPECT_NEAR(dragged->Height(), 14 * g, 1e-8);

    // A straight line keeps to one axis.
    ws().SetInsertion(&TfrxLineView::StaticClassInfo(), 0, 0, 0);
    EXPECT_EQ(ws().cursor().shape(), platform::CursorOf(crPencil).shape());
    window->Move({40, 400});
    window->Press({40, 400});
    // Mostly sideways, so the 10 pixels down are dropped and the line stays level. Cells 10 to 37
    // give the length of 27.
    window->Move({140, 410}, {}, Qt::LeftButton);
    window->Release({140, 410});
    auto* line = dynamic_cast<TfrxLineView*>(Selection()[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->Width(), 27 * g, 1e-8);
    EXPECT_EQ(line->Height(), 0);
    // One modification for each of the three insertions, however many mouse events each one took.
    EXPECT_EQ(window->modifications, 3);
}

TEST_F(Workspace, CtrlStartsALassoThatSelectsWhatItMeets)
{
    auto* a = Add<TfrxMemoView>(page, "A", 100, 100, 50, 20);
    auto* b = Add<TfrxMemoView>(page, "B", 200, 100, 50, 20);
    Add<TfrxMemoView>(page, "C", 400, 100, 50, 20);
    auto* diagonal = Add<TfrxLineView>(page, "D", 100, 300, 100, 100);
    diagonal->SetDiagonal(true);
    Show();
    window->Move({110, 110});
    // The press lands on A, which a plain press would pick up; with Ctrl the selection falls back
    // to the page and a rectangle starts.
    window->Press({110, 110}, Qt::ControlModifier);
    EXPECT_EQ(ws().Mode(), TfrxDesignMode1::dmSelectionRect);
    EXPECT_EQ(Selection(), std::vector<TfrxComponent*>{page}) << "Ctrl on an object starts a lasso";
    // The rectangle ends exactly at x 200, where B begins. Sharing that edge is enough to select
    // B, while C at 400 stays out.
    window->Move({200, 140}, Qt::ControlModifier, Qt::LeftButton);
    window->Release({200, 140}, Qt::ControlModifier);
    EXPECT_EQ(Selection(), (std::vector<TfrxComponent*>{a, b})) << "touching edges count";

    // The lasso meets the diagonal's box but not the line itself.
    window->Drag({180, 300}, {195, 320});
    EXPECT_EQ(Selection(), std::vector<TfrxComponent*>{page});
    window->Drag({140, 330}, {160, 350});
    EXPECT_EQ(Selection(), std::vector<TfrxComponent*>{diagonal});
}

TEST_F(Workspace, DeleteRemovesWholeObjectsAndRefusesInheritedOnes)
{
    auto* band = Add<TfrxMasterData>(page, "MasterData1", 0, 100, 700, 60);
    auto* inner = Add<TfrxMemoView>(band, "Inner", 10, 10, 50, 20);
    auto* kept = Add<TfrxMemoView>(page, "Kept", 300, 300, 50, 20);
    auto* inherited = Add<TfrxMemoView>(page, "Old", 100, 300, 50, 20);
    inherited->FAncestor = true;
    Show();
    ASSERT_EQ(inner->Parent(), band);

    // The deletable object stands first in the selection, so deleting one by one before checking
    // the rest would already have removed it.
    Select({kept, inherited});
    testsupport::ExpectRaises<platform::Exception>(
        [&] { ws().DeleteObjects(); },
        QStringLiteral("Could not delete Old, it was introduced in the ancestor report"));
    EXPECT_EQ(report.FindObject(QStringLiteral("Kept")), kept) << "nothing is half deleted";
    // The key takes the same path, but here the exception ends as a prompt shown to the user
    // instead of leaving the call.
    window->Key(Qt::Key_Delete);
    EXPECT_EQ(window->prompts.shown,
              QStringList{QStringLiteral("Could not delete Old, it was introduced in the ancestor report")});
    EXPECT_EQ(report.FindObject(QStringLiteral("Kept")), kept);

    Select({band});
    window->Key(Qt::Key_Delete);
    EXPECT_EQ(report.FindObject(QStringLiteral("MasterData1")), nullptr);
    // The memo goes with its band although it was not selected itself.
    EXPECT_EQ(report.FindObject(QStringLiteral("Inner")), nullptr);
    EXPECT_EQ(Selection(), std::vector<TfrxComponent*>{page});
    EXPECT_EQ(window->designer.Objects(), (std::vector<TfrxComponent*>{kept, inherited}));
    // Only the band's deletion counts; the two refused attempts leave the counter alone.
    EXPECT_EQ(window->modifications, 1);
}

TEST_F(Workspace, AMiddleOrRightPressWithoutAMenuBeginsNothing)
{
    auto* a = Add<TfrxMemoView>(page, "A", 100, 100, 50, 20);
    Show();
    for (Qt::MouseButton button : {Qt::MiddleButton, Qt::RightButton}) {
        window->Move({110, 110});
        window->Press({110, 110}, {}, button);
        EXPECT_FALSE(ws().IsMouseDown());
        // Moves 40 pixels with the button held, enough to shift the memo by ten cells if the press
        // had begun a drag.
        window->Move({150, 150}, {}, button);
        window->Release({150, 150}, {}, button);
        EXPECT_EQ(a->Left(), 100);
        EXPECT_EQ(Selection(), std::vector<TfrxComponent*>{page});
    }
    // An ordinary left click must still work afterwards, which shows that the other buttons left
    // no state behind.
    window->Click({110, 110});
    EXPECT_EQ(Selection(), std::vector<TfrxComponent*>{a});
    EXPECT_FALSE(ws().IsMouseDown());
}

TEST_F(Workspace, TheRightmostObjectsCornerScalesTheGroup)
{
    auto* a = Add<TfrxShapeView>(page, "A", 100, 100, 50, 20);
    auto* b = Add<TfrxShapeView>(page, "B", 200, 150, 50, 20);
    Show();
    Select({a, b});
    // B reaches furthest right, to 250, so its bottom right corner at 250, 170 is the handle for
    // the pair.
    ASSERT_EQ(ws().GroupScaleObject(), b);
    window->Move({150, 120});
    EXPECT_EQ(ws().Mode(), TfrxDesignMode1::dmNone) << "other corners do not scale";
    window->Move({250, 170});
    ASSERT_EQ(ws().Mode(), TfrxDesignMode1::dmScale);
    EXPECT_EQ(ws().cursor().shape(), platform::CursorOf(platform::crSizeNWSE).shape());
    window->Press({250, 170});
    // 150 and 70 pixels are 39.69 and 18.52 cells, counted as 39 and 18.
    window->Move({400, 240}, {}, Qt::LeftButton);
    window->Release({400, 240});
    // The selection's box grows by 39 and 18 cells from its top-left corner.
    const double fx = (150 + 39 * g) / 150;
    // The box runs from 100, 100 to 250, 170, so it is 150 by 70 and each axis has its own factor,
    // about 1.98 and 1.97. Offsets from the box's corner are scaled along with the sizes, which
    // takes B's left from 200 to about 298.3.
    const double fy = (70 + 18 * g) / 70;
    EXPECT_NEAR(a->Left(), 100, 1e-9);
    EXPECT_NEAR(a->Width(), 50 * fx, 1e-9);
    EXPECT_NEAR(b->Left(), 100 + 100 * fx, 1e-9);
    EXPECT_NEAR(b->Top(), 100 + 50 * fy, 1e-9);
    EXPECT_NEAR(b->Height(), 20 * fy, 1e-9);
    EXPECT_EQ(window->modifications, 1);
}

TEST_F(Workspace, DraggingABandEdgeSetsItsHeightAndKeepsItsObjects)
{
    auto* band = Add<TfrxMasterData>(page, "MasterData1", 0, 100, 700, 40);
    auto* memo = Add<TfrxMemoView>(band, "Memo1", 10, 30, 50, 20);
    Show();
    // The memo ends at 30 + 20 = 50 inside a band of 40. Laying out leaves that as it is; the
    // lower limit applies only once the edge is dragged.
    EXPECT_EQ(band->Height(), 40);
    const double bottom = band->Top() + band->Height();
    window->Move(window->At(300, bottom));
    ASSERT_EQ(ws().Mode(), TfrxDesignMode1::dmSizeBand);
    window->Press(window->At(300, bottom));
    // Seven cells up would leave about 13.5, so the height goes to the memo's lower end at 50,
    // which here makes the band taller than before.
    window->Move(window->At(300, bottom) + QPoint(0, -30), {}, Qt::LeftButton);
    window->Release(window->At(300, bottom) + QPoint(0, -30));
    EXPECT_EQ(band->Height(), 50) << "a band never gets smaller than its objects";
    window->Move(window->At(300, band->Top() + band->Height()));
    window->Press(window->At(300, band->Top() + band->Height()));
    // 8 pixels are two whole cells. With the edge clear of the memo, the drag follows the grid
    // again.
    window->Move(window->At(300, band->Top() + band->Height()) + QPoint(0, 8), {}, Qt::LeftButton);
    window->Release(window->At(300, band->Top() + band->Height()) + QPoint(0, 8));
    EXPECT_NEAR(band->Height(), 50 + 2 * g, 1e-8);
    EXPECT_EQ(memo->Parent(), band);
}

TEST_F(Workspace, ScaleLaysThePaperAndThePrintableAreaOut)
{
    Show();
    struct Case {
        double scale;
        QRect paper, printable;
    };
    // A4 is 794 × 1123 pixels with 38-pixel margins; the printable area's
    // size keeps one pixel more than the margins leave, as the paper drew it.
    const Case cases[] = {
        {1, {10, 10, 794, 1123}, {48, 48, 794 - 75, 1123 - 75}},
        {0.5, {10, 10, 397, 562}, {29, 29, 397 - 38, 562 - 38}},
        {2, {10, 10, 1588, 2246}, {86, 86, 1588 - 150, 2246 - 150}},
    };
    for (const Case& c : cases) {
        ws().SetScale(c.scale);
        EXPECT_EQ(ws().MarginsPanel()->geometry(), c.paper) << c.scale;
        EXPECT_EQ(ws().geometry(), c.printable) << c.scale;
    }
}

TEST_F(Workspace, ARightClickWithAMenuSelectsAndShowsIt)
{
    auto* a = Add<TfrxMemoView>(page, "A", 100, 100, 50, 20);
    Show();
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    ws().PopupMenu = &menu;
    window->Move({110, 110});
    // The menu opens on the press and the call returns while it is still showing, so the checks
    // below can look at it. The press selects the memo but starts no drag.
    window->Press({110, 110}, {}, Qt::RightButton);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_FALSE(ws().IsMouseDown());
    EXPECT_EQ(Selection(), std::vector<TfrxComponent*>{a});
    window->Release({110, 110}, {}, Qt::RightButton);
    EXPECT_EQ(a->Left(), 100);
}

// An editor opened by a double click is modal: the release of that click
// reaches the editor's window, so the workspace never sees it. Every event
// here goes through the window system, as a user's would.
TEST_F(Workspace, AnEditorOpenedByDoubleClickEndsThePressWithIt)
{
    auto* memo = Add<TfrxMemoView>(page, "M", 100, 100, 80, 20);
    Show();
    QWindow* box = window->box.windowHandle();
    ASSERT_NE(box, nullptr);
    // Turns a workspace point into the scroll box's window coordinates by way of the screen, since
    // the events are sent to the window and not to the widget.
    auto at = [&](double x, double y) { return box->mapFromGlobal(ws().mapToGlobal(window->At(x, y))); };
    // Qt recognises a double click by the time between presses, so each event gets its own stamp,
    // 10 later than the last. The start value leaves plenty of room before the stamp no longer
    // fits an int.
    static ulong timestamp = 1ul << 30;
    auto send = [&](QWindow* w, QPoint p, Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type) {
        timestamp += 10;
        qt_handleMouseEvent(w, p, w->mapToGlobal(p), state, button, type, {}, int(timestamp));
        QCoreApplication::processEvents();
    };
    int edits = 0;
    ws().OnEdit = [&](TfrxDesignerWorkspace*) {
        ++edits;
        QDialog editor;
        editor.resize(200, 100);
        // Runs once exec has started its event loop. The release needs the editor's window, so the
        // dialog must be on screen first; accept then lets exec return to the workspace's press
        // handler.
        QTimer::singleShot(0, &editor, [&] {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
            send(editor.windowHandle(), {20, 20}, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
            editor.accept();
        });
        editor.exec();
    };
    const QPoint on = at(140, 110);
    send(box, on, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    send(box, on, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    // The second press opens the editor and returns only after it has closed. No release follows
    // for the box, so the workspace has to end the press by itself.
    send(box, on, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    ASSERT_EQ(edits, 1) << "the second press is a double click";
    EXPECT_FALSE(ws().IsMouseDown());
    // 120 pixels away without a button. If the workspace still believed the button was down, the
    // memo would follow the mouse.
    send(box, at(260, 200), Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
    EXPECT_EQ(memo->Left(), 100);
    EXPECT_EQ(memo->Top(), 100);
}

TEST_F(Workspace, TabCyclesThroughABandsObjectsInTheScrollBox)
{
    auto* band = Add<TfrxMasterData>(page, "MasterData1", 0, 100, 700, 40);
    auto* first = Add<TfrxMemoView>(band, "First", 10, 5, 50, 20);
    auto* second = Add<TfrxMemoView>(band, "Second", 100, 5, 50, 20);
    Show();
    Select({band});
    // From a band, Tab enters its objects; from there it goes round among them, and the band
    // itself does not come up again.
    window->Key(Qt::Key_Tab);
    EXPECT_EQ(Selection(), std::vector<TfrxComponent*>{first});
    window->Key(Qt::Key_Tab);
    EXPECT_EQ(Selection(), std::vector<TfrxComponent*>{second});
    window->Key(Qt::Key_Tab);
    EXPECT_EQ(Selection(), std::vector<TfrxComponent*>{first}) << "back to the first";
    // A scroll area may use such keys for itself, so the bar is checked to make sure that the
    // workspace got them.
    EXPECT_EQ(window->box.horizontalScrollBar()->value(), 0) << "arrows and Tab do not scroll the box";
}

TEST_F(Workspace, DraggingPastTheViewScrollsTheBox)
{
    auto* shape = Add<TfrxShapeView>(page, "S", 100, 100, 50, 20);
    Show();
    QScrollBar* bar = window->box.verticalScrollBar();
    // Without a paper taller than the view there would be nothing to scroll and the check below
    // would mean nothing.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    window->Move({120, 110});
    window->Press({120, 110});
    // 20 pixels under the visible part, measured from the view's real height, so the test does not
    // depend on the window's size.
    const int below = window->box.viewport()->height() + 20;
    window->Move({120, below}, {}, Qt::LeftButton);
    // The point lies the top margin (38 pixels) further down the paper.
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), below + 38 - window->box.viewport()->height()));
    window->Release({120, below});
    EXPECT_GT(shape->Top(), 100);
}
