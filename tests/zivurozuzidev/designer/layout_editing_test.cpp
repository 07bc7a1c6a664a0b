#include "layout_fixture.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/designer/dialogs/band_types_form.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/designer/page/layout_geometry.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_component.h"

#include <QApplication>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <limits>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TLayoutWindow;

// --- the arithmetic ------------------------------------------------------------

TEST(LayoutGeometry, DragStepsWaitForAWholeGridStepAndCarryTheRest)
{
    const TRMGridSteps grid{8, 8, true};
    const struct {
        int dx, dy;
        bool applied;
        int stepX, stepY;
    } cases[] = {
        {5, 0, false, 5, 0},  {13, 0, true, 8, 0},    {-13, 3, true, -8, 0},
        {7, 7, false, 7, 7},  {16, 9, true, 16, 8},   {0, -8, true, 0, -8},
    };
    for (const auto& c : cases) {
        int dx = c.dx;
        int dy = c.dy;
        EXPECT_EQ(RMGridDragDelta(dx, dy, grid), c.applied) << c.dx << "," << c.dy;
        EXPECT_EQ(dx, c.stepX) << c.dx << "," << c.dy;
        EXPECT_EQ(dy, c.stepY) << c.dx << "," << c.dy;
    }
    int dx = 5;
    int dy = 1;
    EXPECT_TRUE(RMGridDragDelta(dx, dy, TRMGridSteps{8, 8, false}));
    EXPECT_EQ(dx, 5);
}

// Grid steps from settings are bounded, so rounding never divides by zero
// nor turns an unbounded double into a position.
TEST(LayoutGeometry, GridStepsAreBoundedAndRoundingIsSafe)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double pixels;
        int zoom;
        double step;
    } steps[] = {
        {8, 100, 8}, {8, 150, 12}, {0, 100, 1}, {-5, 100, 1}, {nan, 100, 1}, {inf, 100, 700}, {1e9, 100, 700},
        {0.5, 100, 1},
    };
    for (const auto& c : steps)
        EXPECT_DOUBLE_EQ(RMBoundedGridStep(c.pixels, c.zoom, 700), c.step) << c.pixels << " at " << c.zoom;

    const struct {
        double x, step, snapped;
    } snaps[] = {{13, 8, 16}, {12, 8, 8}, {11, 8, 8}, {-13, 8, -16}, {5, 0, 5}, {5, nan, 5}};
    for (const auto& c : snaps)
        EXPECT_DOUBLE_EQ(RMSnapToGridLine(c.x, c.step), c.snapped) << c.x << " by " << c.step;

    int x = 21;
    int y = -21;
    RMRoundCoord(x, y, TRMGridSteps{8, 8, true});
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, -16);
    RMRoundCoord(x, y, TRMGridSteps{0, nan, true});
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, -16);
    double fx = 21.5;
    double fy = 3;
    RMRoundCoord(fx, fy, TRMGridSteps{8, 8, false});
    EXPECT_DOUBLE_EQ(fx, 21.5);
}

// A 100 × 50 object at (100, 100) resized by the part held; a size that
// turns negative flips to the opposite part.
TEST(LayoutGeometry, ResizeByHeldPartAndFlip)
{
    const struct {
        const char* name;
        int cursor;
        TRMCursorType held;
        int lastX, lastY;
        double dx, dy;
        bool line;
        TRMBoundsF after;
        TRMCursorType heldAfter;
    } cases[] = {
        {"top left", -8, ctNone, 101, 99, 10, 5, false, {110, 105, 90, 45}, ct1},
        {"bottom right", -8, ctNone, 200, 150, 10, 5, false, {100, 100, 110, 55}, ct2},
        {"top left past bottom right", -8, ct1, 0, 0, 130, 70, false, {200, 150, 30, 20}, ct2},
        {"top right", -6, ctNone, 200, 100, 10, 5, false, {100, 105, 110, 45}, ct3},
        {"bottom left", -6, ctNone, 100, 150, 10, 5, false, {110, 100, 90, 55}, ct4},
        {"left edge", -9, ctNone, 100, 125, -20, 7, false, {80, 100, 120, 50}, ct5},
        {"right edge", -9, ctNone, 200, 125, -20, 7, false, {100, 100, 80, 50}, ct6},
        {"right edge past left", -9, ct6, 0, 0, -130, 0, false, {70, 100, 30, 50}, ct5},
        {"top edge", -7, ctNone, 150, 100, 3, -10, false, {100, 90, 100, 60}, ct7},
        {"bottom edge", -7, ctNone, 150, 150, 3, -10, false, {100, 100, 100, 40}, ct8},
        {"held part wins over the point", -7, ct8, 150, 100, 0, 10, false, {100, 100, 100, 60}, ct8},
        {"line start", 12, ctNone, 100, 100, 5, 5, true, {105, 105, 95, 45}, ctNone},
        {"line end drawn backwards", 12, ctNone, 200, 150, -150, 0, true, {100, 100, -50, 50}, ctNone},
    };
    for (const auto& c : cases) {
        TRMBoundsF b{100, 100, 100, 50};
        const TRMCursorType held = RMResizeBounds(c.cursor, c.held, c.lastX, c.lastY, b, c.dx, c.dy, c.line);
        EXPECT_EQ(b, c.after) << c.name << ": " << b.Left << "," << b.Top << " " << b.Width << "x" << b.Height;
        EXPECT_EQ(held, c.heldAfter) << c.name;
    }
}

TEST(LayoutGeometry, BandShrinkStopsAtItsContentsAndAlignLinesMeetEdges)
{
    const TRMEdges band{0, 100, 500, 200};
    EXPECT_DOUBLE_EQ(RMLimitBandShrink(-50, band, {{10, 120, 60, 170}}), -30);
    EXPECT_DOUBLE_EQ(RMLimitBandShrink(-20, band, {{10, 120, 60, 170}}), -20);
    EXPECT_DOUBLE_EQ(RMLimitBandShrink(-50, band, {{10, 300, 60, 330}}), -50);
    EXPECT_DOUBLE_EQ(RMLimitBandShrink(10, band, {{10, 120, 60, 170}}), 10);

    TRMAlignLines lines;
    RMCollectAlignLines(lines, {100, 50, 160, 80}, {{100, 200, 140, 220}, {300, 50, 340, 70}, {0, 0, 5, 5}});
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.Items(0), (TRMAlignLineItem{100, 50, 100, 200}));
    EXPECT_EQ(lines.Items(1), (TRMAlignLineItem{160, 50, 300, 50}));
}

// The index by coordinate gives a drag's align lines exactly as the scan of
// every other object does, in the same order: shared edges of several
// kinds, a coordinate shared across kinds (a left equal to a top), negative
// places, a rectangle listed twice, lines (an edge's coordinate twice) and
// the dragged object's own place. So does an index made for the dragged
// rectangles only, also when their coordinates lie too far apart for it to
// leave any edge out.
TEST(LayoutGeometry, IndexedAlignLinesMatchTheWholeScan)
{
    const std::vector<TRMEdges> others{
        {100, 200, 140, 220}, {300, 50, 340, 70}, {0, 0, 5, 5},      {160, 80, 200, 100}, {50, 100, 100, 160},
        {-20, -10, 100, 50},  {100, 200, 140, 220}, {80, 30, 160, 50}, {100, 50, 160, 80},
        // Lines: no width, no height.
        {160, 20, 160, 90},   {60, 80, 300, 80},
    };
    const struct {
        TRMEdges rect;
        int skip;
        int lines;
    } cases[] = {
        {{100, 50, 160, 80}, 8, 14}, {{100, 50, 160, 80}, -1, 18}, {{-20, -10, 0, 0}, -1, 4},
        {{50, 100, 100, 160}, 4, 5}, {{1000, 1000, 1010, 1010}, -1, 0},
        // x coordinates that others have as y and the other way round meet
        // nothing: a left or right meets only lefts and rights.
        {{200, 100, 220, 140}, -1, 3}, {{70, 140, 220, 300}, -1, 0},
        // A dragged line meets each other object once, as the scan does.
        {{160, 30, 160, 80}, -1, 15},
    };
    std::vector<TRMEdges> dragged;
    for (const auto& c : cases)
        dragged.push_back(c.rect);
    std::vector<TRMEdges> farApart = dragged;
    farApart.push_back({-2000000000, 0, 2000000000, 10});
    const TRMEdgeIndex whole(others);
    const TRMEdgeIndex forDragged(others, dragged);
    const TRMEdgeIndex forFarApart(others, farApart);
    for (const TRMEdgeIndex* index : {&whole, &forDragged, &forFarApart})
        for (const auto& c : cases) {
            TRMAlignLines scanned;
            RMCollectAlignLines(scanned, c.rect, others, c.skip);
            TRMAlignLines indexed;
            index->CollectAlignLines(indexed, c.rect, c.skip);
            EXPECT_EQ(indexed.All(), scanned.All()) << c.rect.Left << "," << c.rect.Top << " skipping " << c.skip;
            EXPECT_EQ(indexed.Count(), c.lines) << c.rect.Left << "," << c.rect.Top << " skipping " << c.skip;
        }
}

// --- the mouse on the surface ------------------------------------------------

// With the grid on a drag waits for a whole step and carries the rest; the
// whole drag is one undo step, taken before its first change.
TEST(WorkSpaceLayout, MovingSnapsToWholeGridStepsAndRecordsOnce)
{
    TLayoutWindow w;
    w.Drag(QPoint(120, 110), {QPoint(125, 110)});
    EXPECT_EQ(TLayoutWindow::Bounds(*w.memo), QRect(100, 100, 96, 24));
    EXPECT_EQ(w.window->UndoBuffer.Length(), 0);
    EXPECT_FALSE(w.window->Modified());

    // 13 moves 8 and keeps 5; 3 more make 8 again.
    w.Drag(QPoint(120, 110), {QPoint(133, 110), QPoint(136, 110)});
    EXPECT_EQ(TLayoutWindow::Bounds(*w.memo), QRect(116, 100, 96, 24));
    EXPECT_EQ(w.window->UndoBuffer.Length(), 1);
    EXPECT_TRUE(w.window->Modified());

    w.window->GridOptions.GridAlign = false;
    w.Drag(QPoint(120, 110), {QPoint(123, 105)});
    EXPECT_EQ(TLayoutWindow::Bounds(*w.memo), QRect(119, 95, 96, 24));
}

// Handles resize; dragging a corner past the opposite one flips the object
// into a positive size and the drag goes on with the opposite corner.
TEST(WorkSpaceLayout, ResizingByHandlesFlips)
{
    TLayoutWindow w;
    w.window->GridOptions.GridAlign = false;
    QTest::mouseClick(w.Surface(), Qt::LeftButton, {}, QPoint(120, 110));
    w.Drag(QPoint(196, 124), {QPoint(206, 144)});
    EXPECT_EQ(TLayoutWindow::Bounds(*w.memo), QRect(100, 100, 106, 44));
    w.Drag(QPoint(100, 100), {QPoint(250, 180), QPoint(260, 190)});
    EXPECT_EQ(TLayoutWindow::Bounds(*w.memo), QRect(206, 144, 54, 46));
}

// A band moves only up and down, takes the objects inside it along unless
// Alt is held, and its bottom edge stops at the lowest object inside it.
// A band takes the page's printable width as the page is shown, not at its
// first paint: a save before that paint writes what one after it writes.
TEST(WorkSpaceLayout, BandsSpanThePageAsItIsShownSoPaintingChangesNothingSaved)
{
    zzdesigner::TDesignerFixture f;
    f.AddPages({"P1"});
    auto* page = static_cast<TRMReportPage*>(f.report->Pages().Pages(1));
    page->SetspMargin(pmLeft, 40);
    page->SetspMargin(pmRight, 20);
    auto* band = static_cast<TRMBandMasterData*>(page->AddObject(std::make_unique<TRMBandMasterData>()));
    band->SetName(QStringLiteral("MasterData1"));
    band->SetspBounds(30, 100, 500, 50);
    const auto saved = [&f] {
        platform::TMemoryStream stream;
        f.report->SaveToStream(stream);
        return stream.Bytes();
    };
    f.Show();
    ASSERT_EQ(f.window->Page, page);
    EXPECT_EQ(QRect(band->spLeft(), band->spTop(), band->spWidth(), band->spHeight()),
              QRect(0, 100, page->ScreenPageWidth() - 60, 50));
    const QByteArray shown = saved();
    f.window->resize(1000, 700);
    f.window->show();
    dynamic_cast<TRMReportPageEditor*>(f.window->PageEditor())->FWorkSpace->repaint();
    QApplication::processEvents();
    EXPECT_EQ(saved(), shown);
}

TEST(WorkSpaceLayout, BandsCarryTheirContentsAndKeepThemInside)
{
    TLayoutWindow w;
    w.window->GridOptions.GridAlign = false;
    auto* band = static_cast<TRMBandMasterData*>(w.page->AddObject(std::make_unique<TRMBandMasterData>()));
    band->SetspBounds(0, 200, 700, 100);
    TRMMemoView* inside = w.AddMemo("Memo2", 20, 210, 60, 40);
    TRMMemoView* outside = w.AddMemo("Memo3", 20, 400, 60, 40);

    QTest::mouseClick(w.Surface(), Qt::LeftButton, {}, QPoint(400, 280));
    w.Drag(QPoint(400, 280), {QPoint(430, 300)});
    EXPECT_EQ(TLayoutWindow::Bounds(*band), QRect(0, 220, 700, 100));
    EXPECT_EQ(TLayoutWindow::Bounds(*inside), QRect(50, 230, 60, 40));
    EXPECT_EQ(TLayoutWindow::Bounds(*outside), QRect(20, 400, 60, 40));

    QTest::mouseClick(w.Surface(), Qt::LeftButton, {}, QPoint(600, 600));
    QTest::mouseClick(w.Surface(), Qt::LeftButton, {}, QPoint(400, 280));
    w.Drag(QPoint(400, 280), {QPoint(400, 290)}, Qt::AltModifier);
    EXPECT_EQ(TLayoutWindow::Bounds(*band), QRect(0, 230, 700, 100));
    EXPECT_EQ(TLayoutWindow::Bounds(*inside), QRect(50, 230, 60, 40));

    // Bottom edge up: the memo inside ends at 270.
    w.Drag(QPoint(350, 330), {QPoint(350, 300), QPoint(350, 250)});
    EXPECT_EQ(TLayoutWindow::Bounds(*band), QRect(0, 230, 700, 40));
}

// Two objects side by side: the shared edge drags to split the width
// between them.
TEST(WorkSpaceLayout, TheSharedEdgeOfTwoObjectsDrags)
{
    TLayoutWindow w;
    w.window->GridOptions.GridAlign = false;
    TRMMemoView* right = w.AddMemo("Memo2", 196, 100, 50, 24);
    QTest::mouseClick(w.Surface(), Qt::LeftButton, {}, QPoint(120, 110));
    QTest::mouseClick(w.Surface(), Qt::LeftButton, Qt::ShiftModifier, QPoint(220, 110));
    w.Move(QPoint(197, 110), Qt::NoButton);
    EXPECT_EQ(w.Surface()->CursorNumber(), -14);
    w.Drag(QPoint(197, 110), {QPoint(187, 110)});
    EXPECT_EQ(TLayoutWindow::Bounds(*w.memo), QRect(100, 100, 86, 24));
    EXPECT_EQ(TLayoutWindow::Bounds(*right), QRect(186, 100, 60, 24));
    // A split that would leave an object no width does nothing.
    w.Drag(QPoint(187, 110), {QPoint(300, 110)});
    EXPECT_EQ(TLayoutWindow::Bounds(*right), QRect(186, 100, 60, 24));
}

// Align lines show where a moved object's edges meet another object's.
TEST(WorkSpaceLayout, MovingCollectsAlignLines)
{
    TLayoutWindow w;
    w.AddMemo("Memo2", 116, 300, 40, 20);
    w.Move(QPoint(120, 110), Qt::NoButton);
    QTest::mousePress(w.Surface(), Qt::LeftButton, {}, QPoint(120, 110));
    w.Move(QPoint(136, 110));
    ASSERT_GE(w.Surface()->AlignLines().Count(), 1);
    EXPECT_EQ(w.Surface()->AlignLines().Items(0), (TRMAlignLineItem{116, 100, 116, 300}));
    QTest::mouseRelease(w.Surface(), Qt::LeftButton, {}, QPoint(136, 110));
    EXPECT_EQ(w.Surface()->AlignLines().Count(), 0);
}

// The palette's tool inserts at the pointer, snapped, in the default size
// for a click and the dragged size otherwise, at 100 % and 150 %.
TEST(WorkSpaceLayout, ToolsInsertAtThePointer)
{
    const struct {
        int zoom;
        int tool;
        QPoint from, to;
        QRect bounds;
        const char* className;
    } cases[] = {
        {100, 0, QPoint(203, 301), QPoint(203, 301), QRect(200, 296, 96, 24), "TRMMemoView"},
        {100, 0, QPoint(203, 301), QPoint(300, 350), QRect(200, 296, 96, 48), "TRMMemoView"},
        {150, 0, QPoint(303, 451), QPoint(303, 451), QRect(200, 296, 96, 24), "TRMMemoView"},
        {100, 1, QPoint(50, 60), QPoint(50, 60), QRect(48, 56, 96, 24), "TRMPictureView"},
    };
    for (const auto& c : cases) {
        TLayoutWindow w(c.zoom);
        const int before = w.page->Count();
        w.Surface()->FSelectedObjIndex = c.tool;
        int toolsDone = 0;
        w.Surface()->OnToolDone = [&toolsDone] { ++toolsDone; };
        w.Move(c.from, Qt::NoButton);
        EXPECT_EQ(w.Surface()->CursorNumber(), -3);
        w.Drag(c.from, {c.to});
        ASSERT_EQ(w.page->Count(), before + 1) << c.zoom;
        auto* view = static_cast<TRMView*>(w.page->Objects(w.page->Count() - 1));
        EXPECT_EQ(view->ClassName(), c.className);
        EXPECT_EQ(TLayoutWindow::Bounds(*view), c.bounds) << c.zoom << " " << c.to.x();
        EXPECT_TRUE(view->Selected);
        EXPECT_EQ(w.window->SelNum, 1);
        EXPECT_FALSE(view->Name().isEmpty());
        EXPECT_EQ(toolsDone, 1);
        EXPECT_EQ(w.Surface()->FSelectedObjIndex, -1);
        EXPECT_EQ(view->ObjectID, w.window->ObjID - 1);
    }
}

// A new text object takes the remembered formatting; a forbidden creation
// leaves the page as it was and puts the arrow back.
TEST(WorkSpaceLayout, NewTextTakesRememberedFormattingAndRestrictionsHold)
{
    TLayoutWindow w;
    TRMDesigner component(nullptr);
    RMNewObjectDefaults().FontSize = 14;
    RMNewObjectDefaults().LeftFrame = true;
    RMNewObjectDefaults().FillColor = platform::clYellow;
    w.Surface()->FSelectedObjIndex = 0;
    w.Drag(QPoint(300, 400), {QPoint(300, 400)});
    auto* made = dynamic_cast<TRMMemoView*>(w.page->Objects(w.page->Count() - 1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Font()->Size(), 14);
    EXPECT_TRUE(made->LeftFrame()->Visible());
    EXPECT_FALSE(made->TopFrame()->Visible());
    EXPECT_EQ(made->FillColor(), platform::clYellow);
    RMNewObjectDefaults() = TRMNewObjectDefaults{};

    component.SetDesignerRestrictions(RMDesignerRestrictionBit(rmdrDontCreateObj));
    const int before = w.page->Count();
    w.Surface()->FSelectedObjIndex = 0;
    w.Drag(QPoint(300, 500), {QPoint(300, 500)});
    EXPECT_EQ(w.page->Count(), before);
    EXPECT_EQ(w.Surface()->FSelectedObjIndex, -1);
    EXPECT_EQ(component.DesignerRestrictions(), RMDesignerRestrictionBit(rmdrDontCreateObj));
}

// The line tool draws where the mouse goes, a line drawn backwards keeps its
// negative width, and the line gets an identifier of its own.
TEST(WorkSpaceLayout, TheLineToolDrawsLinesWithIdentifiers)
{
    TLayoutWindow w;
    w.window->GridOptions.GridAlign = false;
    int lineEntry = -1;
    for (int i = 0; i < RMAddInObjectCount(); ++i)
        if (const TRMAddInObjectInfo* entry = RMAddInObjectItem(i); entry->ClassRef != nullptr &&
                                                                    entry->ClassRef->ClassName == "TRMLineView" &&
                                                                    entry->DefaultValue == 0) {
            lineEntry = i;
            break;
        }
    ASSERT_GE(lineEntry, 0);
    w.Surface()->FSelectedObjIndex = 100 + lineEntry;
    w.Move(QPoint(400, 300), Qt::NoButton);
    EXPECT_EQ(w.Surface()->CursorNumber(), 11);
    w.Drag(QPoint(400, 300), {QPoint(350, 300), QPoint(300, 310)});
    auto* line = dynamic_cast<TRMLineView*>(w.page->Objects(w.page->Count() - 1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(TLayoutWindow::Bounds(*line), QRect(400, 300, -100, 10));
    EXPECT_EQ(line->ObjectID, w.window->ObjID - 1);
    EXPECT_NE(line->ObjectID, w.memo->ObjectID);
    EXPECT_EQ(w.Surface()->CursorNumber(), 11);
}

// The band tool asks for the kind: a page header already there is not
// offered again, and the chosen band goes under the page's objects.
TEST(WorkSpaceLayout, TheBandToolAsksForTheKind)
{
    TLayoutWindow w;
    auto* header = static_cast<TRMBandPageHeader*>(w.page->AddObject(std::make_unique<TRMBandPageHeader>()));
    header->SetspBounds(0, 0, 700, 40);
    bool asked = false;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&asked, &answer] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* chooser = dynamic_cast<TRMBandTypesForm*>(top); chooser != nullptr && chooser->isVisible()) {
                asked = true;
                answer.stop();
                EXPECT_FALSE(chooser->Button(TRMBandType::rmbtPageHeader)->isEnabled());
                EXPECT_TRUE(chooser->Button(TRMBandType::rmbtReportTitle)->isChecked());
                chooser->Button(TRMBandType::rmbtMasterData)->click();
                chooser->btnOK->click();
            }
    });
    answer.start();
    w.Surface()->FSelectedObjIndex = 5;
    w.Drag(QPoint(10, 300), {QPoint(10, 300)});
    EXPECT_TRUE(asked);
    auto* band = dynamic_cast<TRMCustomBandView*>(w.page->Objects(1));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->BandType(), TRMBandType::rmbtMasterData);
    EXPECT_EQ(w.page->Objects(0), header);
}

// A field dropped from the insert-fields window becomes a text object bound
// to it, kept inside the printable width; a reference that would not read
// back is refused.
TEST(WorkSpaceLayout, DroppedFieldsBecomeBoundText)
{
    zzdesigner::TPromptScope prompts;
    const struct {
        QString reference;
        QPoint at;
        bool inserted;
        QRect bounds;
    } cases[] = {
        {"Orders.\"Name\"", QPoint(204, 304), true, QRect(192, 296, 96, 24)},
        {"Orders.\"Name\"", QPoint(730, 304), true, QRect(640, 296, 96, 24)},
        {"Orders.\"Na]me\"", QPoint(204, 304), false, QRect()},
    };
    for (const auto& c : cases) {
        TLayoutWindow w;
        const int before = w.page->Count();
        QMimeData data;
        data.setData(QString::fromLatin1(RMFieldReferenceMimeType), c.reference.toUtf8());
        QDragEnterEvent enter(c.at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(w.Surface(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(c.at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(w.Surface(), &drop);
        ASSERT_EQ(w.page->Count(), before + (c.inserted ? 1 : 0)) << c.reference.toStdString();
        if (!c.inserted) {
            EXPECT_EQ(prompts->boxes.size(), 1);
            continue;
        }
        auto* made = dynamic_cast<TRMMemoView*>(w.page->Objects(w.page->Count() - 1));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Memo()->Text().trimmed(), "[" + c.reference + "]");
        EXPECT_TRUE(made->DBFieldOnly());
        EXPECT_EQ(TLayoutWindow::Bounds(*made), c.bounds) << c.at.x();
    }
    // Plain text from elsewhere is no field.
    TLayoutWindow w;
    QMimeData text;
    text.setText("hello");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(w.Surface(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// Deletion spares the objects that may not be deleted and obeys the
// designer's restriction.
TEST(WorkSpaceLayout, DeletionKeepsProtectedObjects)
{
    TLayoutWindow w;
    TRMDesigner component(nullptr);
    TRMMemoView* kept = w.AddMemo("Memo2", 300, 100, 50, 20);
    kept->SetRestrictions(1u << rmrtDontDelete);
    for (TRMView* view : w.window->Objects())
        view->Selected = true;
    w.window->SelNum = 2;
    component.SetDesignerRestrictions(RMDesignerRestrictionBit(rmdrDontDeleteObj));
    w.Surface()->DeleteObjects(true);
    EXPECT_EQ(w.page->Count(), 2);
    component.SetDesignerRestrictions(0);
    w.Surface()->DeleteObjects(true);
    ASSERT_EQ(w.page->Count(), 1);
    EXPECT_EQ(w.page->Objects(0), kept);
    EXPECT_EQ(w.window->SelNum, 0);
}

// The window keeps its list of the page's objects between changes: every
// way the page's list changes, and a switch of page, shows in it at once.
TEST(WorkSpaceLayout, ObjectListFollowsEveryChangeOfThePage)
{
    TLayoutWindow w;
    w.window->SetObjectsID();
    TRMCustomPage* other = nullptr;
    TRMMemoView* second = nullptr;
    const auto selectOnly = [&w](TRMView* view) {
        w.window->UnSelectAll();
        view->Selected = true;
        w.window->SelNum = 1;
    };
    const struct {
        const char* change;
        std::function<void()> apply;
        QStringList shown;
    } steps[] = {
        {"added", [&] { second = w.AddMemo("Memo2", 300, 100, 50, 20); }, {"Memo1", "Memo2"}},
        {"deleted by the surface",
         [&] {
             selectOnly(w.memo);
             w.Surface()->DeleteObjects(true);
         },
         {"Memo2"}},
        {"deletion undone", [&] { w.window->Undo(); }, {"Memo1", "Memo2"}},
        {"released", [&] { (void)w.page->ReleaseObject(second); }, {"Memo1"}},
        {"another page shown",
         [&] {
             other = w.AddPage("P2");
             w.window->SetPageTabs();
             w.window->SetCurPage(2);
         },
         {}},
        {"added to the other page",
         [&] { other->AddObject(std::make_unique<TRMMemoView>())->SetName("Memo3"); },
         {"Memo3"}},
        {"first page shown again", [&] { w.window->SetCurPage(1); }, {"Memo1"}},
        {"deleted by index", [&] { w.page->Delete(0); }, {}},
        {"added after the deletion", [&] { w.AddMemo("Memo4", 10, 10, 50, 20); }, {"Memo4"}},
        {"cleared", [&] { w.page->Clear(); }, {}},
    };
    for (const auto& step : steps) {
        (void)w.window->Objects();
        step.apply();
        QStringList shown;
        for (const TRMView* view : w.window->Objects())
            shown << view->Name();
        EXPECT_EQ(shown, step.shown) << step.change;
    }
}

} // namespace
