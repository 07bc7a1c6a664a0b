#include "designer_window_fixture.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/formatting.h"
#include "test_support.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/designer/workspace/rulers.h"
#include "vizadivive/designer/workspace/undo_buffer.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;
using ::testing::UnorderedElementsAreArray;

// Saving a named report asks nothing; anything else is cancelled.
class NoPrompts : public platform::TPromptService {
public:
    int MessageDlg(const QString&, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        return int(platform::mrCancel);
    }
    bool ExecuteFileDialog(platform::TOpenDialog&) override { return false; }
};

constexpr QRgb kGuideRgb = 0xFF00CCFF; // RGB(0, 204, 255)

// The grid of 1 mm that the workspace snaps to by default.
double GridCells(double v)
{
    return std::trunc(v / fr01cm) * fr01cm;
}

std::vector<double> Numbers(const platform::TStrings* list)
{
    std::vector<double> values;
    for (int i = 0; i < list->Count(); ++i)
        values.push_back(frxTextToFloat(list->Strings(i)));
    return values;
}

class DesignerGuides : public ::testing::Test {
public:
    static void SetUpTestSuite() { designertest::StartDesignerWindowModules(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousPrompts = platform::SetPromptService(std::make_unique<NoPrompts>());
        QGuiApplication::clipboard()->clear();
        path = dir.filePath(QStringLiteral("page.fr3"));
        Open();
    }
    // A designer window on a fresh copy of the template, at scale 1 and scrolled to the top.
    void Open()
    {
        form.reset();
        report = designertest::LoadPageCopy(path, dir);
        ASSERT_TRUE(report);
        form = std::make_unique<TfrxDesignerForm>(report.get(), false);
        form->resize(1200, 900);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::setActiveWindow(form.get());
        // Settings a previous window of the test may have stored.
        form->SetScale(1);
        form->SetGridAlign(true);
        form->SetShowGuides(true);
        form->ScrollBox()->horizontalScrollBar()->setValue(0);
        form->ScrollBox()->verticalScrollBar()->setValue(0);
        ws = form->Workspace();
    }
    void TearDown() override
    {
        form.reset();
        report.reset();
        platform::SetPromptService(std::move(previousPrompts));
    }

    TfrxReportPage* Page() const { return dynamic_cast<TfrxReportPage*>(report->FindObject(QStringLiteral("Page1"))); }
    TfrxComponent* Find(const char* name) const { return report->FindObject(QString::fromLatin1(name)); }
    TfrxRuler* Ruler(const char* name) const { return form->findChild<TfrxRuler*>(QString::fromLatin1(name)); }
    // A page point as a workspace pixel.
    QPoint At(double x, double y) const
    {
        const double s = ws->Scale();
        return QPoint(qRound(x * s), qRound(y * s));
    }
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(at), ws->mapToGlobal(QPointF(at)), button, buttons, {});
        QCoreApplication::sendEvent(ws, &e);
    }
    // The mouse over the workspace with no button held.
    void Hover(QPoint at) { Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    // Presses at one workspace point, hovering there first, and moves with the button held.
    void PressAndMove(QPoint from, QPoint to)
    {
        Hover(from);
        QTest::mousePress(ws, Qt::LeftButton, {}, from);
        Send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    }
    // Presses on the ruler, drags to a point given in the workspace's pixels
    // and releases there: the ruler holds the mouse all the way.
    void DragFromRuler(TfrxRuler* ruler, QPoint toWorkspace)
    {
        const QPoint start = ruler->IsVertical() ? QPoint(12, ruler->height() / 2) : QPoint(ruler->width() / 2, 12);
        const QPoint to = ruler->mapFromGlobal(ws->mapToGlobal(toWorkspace));
        QTest::mousePress(ruler, Qt::LeftButton, {}, start);
        QTest::mouseMove(ruler, start + QPoint(10, 10));
        QTest::mouseMove(ruler, to);
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, to);
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<platform::TPromptService> previousPrompts;
    std::unique_ptr<TfrxReport> report;
    std::unique_ptr<TfrxDesignerForm> form;
    TDesignerWorkspace* ws = nullptr;
};

} // namespace

TEST_F(DesignerGuides, AGuideDraggedOutOfARulerLandsWhereItIsDropped)
{
    struct Case {
        const char* what;
        const char* ruler;
        bool gridAlign;
        bool horizontal;
        double expected;
    };
    // Dropped at the page point (50, 80).
    const Case cases[] = {
        {"the top ruler gives a horizontal guide, snapped down to the grid", "TopRuler", true, true, GridCells(80)},
        {"the left ruler gives a vertical guide, snapped down to the grid", "LeftRuler", true, false, GridCells(50)},
        {"without the grid the guide lies at the drop point", "TopRuler", false, true, 80},
        {"a vertical one likewise", "LeftRuler", false, false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page()->ClearGuides();
        form->SetGridAlign(c.gridAlign);
        DragFromRuler(Ruler(c.ruler), At(50, 80));
        const std::vector<double> h = Numbers(Page()->HGuides()), v = Numbers(Page()->VGuides());
        ASSERT_EQ(h.size(), c.horizontal ? 1u : 0u);
        ASSERT_EQ(v.size(), c.horizontal ? 0u : 1u);
        EXPECT_NEAR(c.horizontal ? h[0] : v[0], c.expected, 1e-8);
        EXPECT_TRUE(form->Modified());
        EXPECT_EQ(ws->DesignMode(), TfrxDesignMode::dmSelect);
        // The guide is drawn across the page in the guide colour.
        const QImage image = ws->RenderClient();
        const QPoint on = c.horizontal ? QPoint(400, qRound(c.expected)) : QPoint(qRound(c.expected), 400);
        EXPECT_EQ(image.pixel(on), kGuideRgb);
    }
}

TEST_F(DesignerGuides, WhileARulerIsDraggedTheWorkspaceShowsWhereTheGuideGoes)
{
    form->SetGridAlign(false);
    TfrxRuler* ruler = Ruler("LeftRuler");
    const QPoint start(12, 100);
    QTest::mousePress(ruler, Qt::LeftButton, {}, start);
    QTest::mouseMove(ruler, start + QPoint(10, 10));
    QTest::mouseMove(ruler, ruler->mapFromGlobal(ws->mapToGlobal(At(70, 300))));
    EXPECT_EQ(ws->DesignMode(), TfrxDesignMode::dmDrag);
    EXPECT_EQ(ws->RenderClient().pixel(70, 80), qRgb(0, 0, 0));
    // Back onto the ruler: the workspace lets go, and releasing there adds nothing.
    QTest::mouseMove(ruler, start);
    EXPECT_EQ(ws->DesignMode(), TfrxDesignMode::dmSelect);
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, start);
    EXPECT_EQ(Page()->VGuides()->Count(), 0);
    EXPECT_FALSE(form->Modified());
}

TEST_F(DesignerGuides, RulerDropsThatAddNoGuide)
{
    struct Case {
        const char* what;
        std::function<void(DesignerGuides&)> prepare;
        QPoint to;
    };
    const Case cases[] = {
        {"guides hidden", [](DesignerGuides& t) { t.form->SetShowGuides(false); }, QPoint(50, 80)},
        {"dropped on the paper's margin, outside the printable area", nullptr, QPoint(-10, 80)},
        {"a click on the ruler without dragging", nullptr, QPoint()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.prepare)
            c.prepare(*this);
        TfrxRuler* ruler = Ruler("TopRuler");
        if (c.to.isNull())
            QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(100, 12));
        else
            DragFromRuler(ruler, c.to);
        EXPECT_EQ(Page()->HGuides()->Count(), 0);
        EXPECT_FALSE(form->Modified());
        EXPECT_EQ(ws->DesignMode(), TfrxDesignMode::dmSelect);
    }
}

TEST_F(DesignerGuides, AGuideIsMovedWithTheMouseAndDeletedOffThePage)
{
    struct Case {
        const char* what;
        bool vertical;
        bool gridAlign;
        double to; // where the mouse takes the guide, page units along its axis
        bool fromRight; // to is measured back from the workspace's right edge
        bool kept;
        double expected; // where it ends
    };
    const Case cases[] = {
        {"a horizontal guide moves by whole grid cells", false, true, 150, false, true, 100 + GridCells(50)},
        {"a vertical one exactly without the grid", true, false, 150, false, true, 150},
        {"dragged onto the ruler it is deleted", false, false, -20, false, false, 0},
        {"within 3 units of the left edge it is deleted", true, false, 2, false, false, 0},
        {"within 3 units of the right edge it is deleted", true, false, 2, true, false, 0},
        {"4 units from the left edge it stays", true, false, 4, false, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page()->ClearGuides();
        form->SetModified(false);
        form->SetGridAlign(c.gridAlign);
        platform::TStrings* list = c.vertical ? Page()->VGuides() : Page()->HGuides();
        list->Add(QStringLiteral("100"));
        // Hovering within 5 units of the guide picks it.
        const QPoint on = c.vertical ? At(103, 100) : At(300, 97);
        Hover(on);
        EXPECT_EQ(ws->Mode(), TfrxDesignMode1::dmMoveGuide);
        EXPECT_EQ(ws->cursor().shape(), c.vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
        const double along = c.fromRight ? ws->width() / ws->Scale() - c.to : c.to;
        const QPoint to = c.vertical ? At(along + 3, 100) : At(300, along - 3);
        PressAndMove(on, to);
        QTest::mouseRelease(ws, Qt::LeftButton, {}, to);
        const std::vector<double> values = Numbers(list);
        ASSERT_EQ(values.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_NEAR(values[0], c.expected, 1e-8);
        }
        EXPECT_TRUE(form->Modified());
        EXPECT_EQ(ws->Mode(), TfrxDesignMode1::dmNone);
        // Nothing else was selected or moved.
        EXPECT_EQ(form->SelectedObjects(), std::vector<TfrxComponent*>{Page()});
        EXPECT_EQ(Find("Memo1")->Left(), 120);
    }
}

TEST_F(DesignerGuides, MovedObjectsSnapToGuidesWhenTheyAreShown)
{
    struct Case {
        const char* what;
        bool vertical; // a vertical guide (x), else a horizontal one (y)
        double guide; // the guide's distance from Memo2's left (top) edge
        bool shown;
        QPoint delta; // the mouse's move, pixels at scale 1
        double left, top; // how far Memo2 ends from where it was
    };
    // Memo2 is 120 × 18; the grid of 1 mm turns a move of 50 into 49.13 and
    // one of 45 into 41.57 before the guides are tried.
    const Case cases[] = {
        {"the left edge snaps to a guide within 6 units", true, 52, true, {50, 0}, 52, 0},
        {"the right edge snaps likewise", true, 120 + 53, true, {50, 0}, 53, 0},
        {"the top edge snaps to a horizontal guide", false, 45, true, {0, 45}, 0, 45},
        {"the bottom edge likewise", false, 18 + 44, true, {0, 45}, 0, 44},
        {"a guide 6.5 units away is not reached", true, GridCells(50) + 6.5, true, {50, 0}, GridCells(50), 0},
        {"hidden guides do not snap", true, 52, false, {50, 0}, GridCells(50), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        TfrxComponent* memo = Find("Memo2");
        const double left = memo->AbsLeft(), top = memo->AbsTop();
        (c.vertical ? Page()->VGuides() : Page()->HGuides())
            ->Add(platform::FloatToStr(c.vertical ? left + c.guide : top + c.guide));
        form->SetShowGuides(c.shown);
        // Away from the guides: a press on a guide drags the guide.
        const QPoint from = At(left + 100, top + 9);
        PressAndMove(from, from + c.delta);
        QTest::mouseRelease(ws, Qt::LeftButton, {}, from + c.delta);
        EXPECT_NEAR(memo->AbsLeft(), left + c.left, 1e-6);
        EXPECT_NEAR(memo->AbsTop(), top + c.top, 1e-6);
    }
}

TEST_F(DesignerGuides, InsertionOutlinesAndBandEdgesSnapToGuides)
{
    struct Case {
        const char* what;
        double guide; // a vertical guide's x, page units
        double expected; // the outline's left
    };
    // The outline of a new 100 × 20 text object waits far off the page; the
    // first move brings it to the mouse by whole grid cells.
    const double parked = -1000 * fr01cm;
    const double onGrid = parked + std::trunc((60 - parked) / fr01cm) * fr01cm;
    const Case cases[] = {
        {"the outline's left edge snaps to a guide within 6 units", 62, 62},
        {"its right edge likewise", 160, 60},
        {"a guide farther off leaves it on the grid", 68, onGrid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page()->ClearGuides();
        Page()->VGuides()->Add(platform::FloatToStr(c.guide));
        ws->SetInsertion(&TfrxMemoView::StaticClassInfo(), 100, 20, 0);
        Hover(At(60, 80));
        EXPECT_NEAR(ws->Insertion().Left, c.expected, 1e-6);
        ws->SetInsertion(nullptr, 0, 0, 0);
    }

    // Without the grid an outline as wide as Memo1 and under it shows both its edges.
    Page()->ClearGuides();
    form->SetGridAlign(false);
    ws->SetInsertion(&TfrxMemoView::StaticClassInfo(), 100, 20, 0);
    Hover(At(120, 80));
    ASSERT_EQ(ws->VirtualGuides().Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TfrxGuideItem g = ws->VirtualGuides().GetGuides(i);
        EXPECT_NEAR(g.Left, i == 0 ? 120 : 220, 1e-6);
        EXPECT_NEAR(g.Right, g.Left, 1e-6);
        EXPECT_NEAR(g.Top, Find("Memo1")->AbsTop(), 1e-6);
        EXPECT_NEAR(g.Bottom, 80, 1e-6);
    }
    ws->SetInsertion(nullptr, 0, 0, 0);

    // A band's bottom edge dragged near a horizontal guide ends on it.
    form->SetGridAlign(true);
    TfrxComponent* band = Find("MasterData1");
    const double bottom = band->Top() + band->Height();
    Page()->HGuides()->Add(platform::FloatToStr(bottom + 22));
    PressAndMove(At(300, bottom), At(300, bottom + 20));
    QTest::mouseRelease(ws, Qt::LeftButton, {}, At(300, bottom + 20));
    EXPECT_NEAR(band->Height(), 30 + 22, 1e-6);
}

TEST_F(DesignerGuides, EdgesThatLineUpWithOtherObjectsShowVirtualGuides)
{
    struct Case {
        const char* what;
        bool resize; // drag Memo3's right handle, else Memo3 itself
        double toX; // where the mouse takes the dragged edge or point, page units
    };
    // Memo1 (title) lies at left 120, 100 wide; Memo2 and Memo3 share a data
    // band row, at lefts 10 and 200, 120 × 18.
    const Case cases[] = {
        {"Memo3 moved under Memo1: its left meets Memo1's left, its row Memo2's top and bottom", false, 120},
        {"Memo3's right handle dragged to Memo1's right edge: only that edge", true, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        form->SetGridAlign(false);
        TfrxComponent* memo1 = Find("Memo1");
        TfrxComponent* memo2 = Find("Memo2");
        TfrxComponent* memo3 = Find("Memo3");
        const double t1 = memo1->AbsTop(), t3 = memo3->AbsTop(), b3 = t3 + memo3->Height();
        // A click selects Memo3 first, so that its handles answer the hover.
        QTest::mouseClick(ws, Qt::LeftButton, {}, At(260, t3 + 9));
        ASSERT_EQ(form->SelectedObjects(), std::vector<TfrxComponent*>{memo3});
        std::vector<TfrxGuideItem> expected;
        if (c.resize) {
            PressAndMove(At(320, t3 + 9), At(c.toX, t3 + 9));
            expected = {{220, t1, 220, t3}};
        } else {
            PressAndMove(At(260, t3 + 9), At(260 + c.toX - 200, t3 + 9));
            expected = {{120, t1, 120, t3}, {memo2->AbsLeft(), t3, 120, t3}, {memo2->AbsLeft(), b3, 120, b3}};
        }
        EXPECT_THAT(ws->VirtualGuides().Items(), UnorderedElementsAreArray(expected));
        // The next paint draws them and lets them go.
        const QPoint onFirst = At(expected[0].Left, (t1 + t3) / 2);
        EXPECT_EQ(ws->RenderClient().pixel(onFirst), kGuideRgb);
        EXPECT_EQ(ws->VirtualGuides().Count(), 0);
        QTest::mouseRelease(ws, Qt::LeftButton, {}, At(c.toX, t3 + 9));
        EXPECT_NE(ws->RenderClient().pixel(onFirst), kGuideRgb);
    }
}

TEST_F(DesignerGuides, GuidesAreSavedWithTheTemplate)
{
    form->SetGridAlign(false);
    DragFromRuler(Ruler("TopRuler"), At(50, 80));
    DragFromRuler(Ruler("LeftRuler"), At(64, 90));
    form->Action(QStringLiteral("SaveCmd"))->trigger();
    EXPECT_FALSE(form->Modified());
    TfrxReport saved(nullptr);
    ASSERT_TRUE(saved.LoadFromFile(path));
    auto* page = dynamic_cast<TfrxReportPage*>(saved.FindObject(QStringLiteral("Page1")));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Numbers(page->HGuides()), std::vector<double>{80});
    EXPECT_EQ(Numbers(page->VGuides()), std::vector<double>{64});
}

TEST_F(DesignerGuides, ShowGuidesAndDeleteGuidesCommands)
{
    Page()->HGuides()->Add(QStringLiteral("80"));
    Page()->VGuides()->Add(QStringLiteral("64"));
    ws->update();
    EXPECT_EQ(ws->RenderClient().pixel(400, 80), kGuideRgb);
    QAction* show = form->Action(QStringLiteral("ShowGuidesCmd"));
    ASSERT_TRUE(show->isChecked());
    show->trigger();
    EXPECT_FALSE(ws->ShowGuides());
    EXPECT_NE(ws->RenderClient().pixel(400, 80), kGuideRgb);
    show->trigger();
    EXPECT_TRUE(ws->ShowGuides());
    EXPECT_EQ(ws->RenderClient().pixel(64, 400), kGuideRgb);

    form->Action(QStringLiteral("DeleteGuidesCmd"))->trigger();
    EXPECT_EQ(Page()->HGuides()->Count(), 0);
    EXPECT_EQ(Page()->VGuides()->Count(), 0);
    EXPECT_TRUE(form->Modified());
    EXPECT_NE(ws->RenderClient().pixel(64, 400), kGuideRgb);
}

TEST_F(DesignerGuides, PastedObjectsFollowTheMouseUntilAClick)
{
    enum class End { Click, Escape, OtherTab };
    struct Case {
        const char* what;
        QPoint mouse; // where the mouse goes first, none for no move
        End end;
        double left, top; // where the pasted object ends
    };
    // The copy of Memo1 is pasted at (0, 0) and hangs at the mouse by its top-left corner.
    const Case cases[] = {
        {"a click places them where the mouse took them", {100, 100}, End::Click, GridCells(100), GridCells(100)},
        {"a click without a move places them where they were pasted", {}, End::Click, 0, 0},
        {"Esc throws them away", {100, 100}, End::Escape, 0, 0},
        {"a click on another page's tab places them before the page changes",
         {100, 100},
         End::OtherTab,
         GridCells(100),
         GridCells(100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        const int undo = form->UndoBuffer()->UndoCount();
        form->SelectedObjects() = {Find("Memo1")};
        form->SelectionChanged(nullptr);
        form->Action(QStringLiteral("CopyCmd"))->trigger();
        form->Action(QStringLiteral("PasteCmd"))->trigger();
        ASSERT_EQ(form->SelectedObjects().size(), 1u);
        TfrxComponent* pasted = form->SelectedObjects().front();
        const QString name = pasted->Name();
        EXPECT_NE(name, QStringLiteral("Memo1"));
        EXPECT_TRUE(ws->SimulatingMove());
        EXPECT_TRUE(ws->IsMouseDown());
        EXPECT_FALSE(form->Modified());
        if (!c.mouse.isNull()) {
            Hover(c.mouse);
            EXPECT_NEAR(pasted->Left(), GridCells(100), 1e-6);
        }
        QTabBar* tabs = form->Tabs();
        switch (c.end) {
        case End::Click: QTest::mouseClick(ws, Qt::LeftButton, {}, c.mouse.isNull() ? QPoint(20, 20) : c.mouse); break;
        case End::Escape: QTest::keyClick(ws, Qt::Key_Escape); break;
        case End::OtherTab:
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            EXPECT_EQ(form->Page(), Find("Data"));
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
            break;
        }
        EXPECT_FALSE(ws->SimulatingMove());
        EXPECT_FALSE(ws->IsMouseDown());
        EXPECT_TRUE(form->Modified());
        TfrxComponent* placed = report->FindObject(name);
        if (c.end == End::Escape) {
            EXPECT_EQ(placed, nullptr);
            EXPECT_EQ(form->SelectedObjects(), std::vector<TfrxComponent*>{Page()});
            continue;
        }
        ASSERT_NE(placed, nullptr);
        EXPECT_NEAR(placed->Left(), c.left, 1e-6);
        EXPECT_NEAR(placed->AbsTop(), c.top, 1e-6);
        EXPECT_EQ(placed->Parent(), Page());
        // One change: the paste and the place it was put.
        EXPECT_EQ(form->UndoBuffer()->UndoCount(), undo + 1);
        // The mouse no longer carries it, even once it is selected again.
        form->SelectedObjects() = {placed};
        form->SelectionChanged(nullptr);
        Hover(QPoint(300, 100));
        EXPECT_NEAR(placed->Left(), c.left, 1e-6);
    }
}
