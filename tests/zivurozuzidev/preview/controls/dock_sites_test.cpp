#include "zivurozuzidev/preview/controls/dock_sites.h"

#include "controls_fixture.h"
#include "expect_raises.h"
#include "golden_image.h"
#include "platform/widgets/image_list.h"

#include <QGuiApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

using namespace platform;
using namespace zivurozuzidev;
using zztest::ShownForm;

// A window with a left site at 0 and a right site ending at 400, and tool
// windows of its own (their owner is the window).
struct DockWindow {
    ShownForm shown{400, 240};
    TRMDockSite* left = nullptr;
    TRMDockSite* right = nullptr;

    DockWindow()
    {
        shown.Form().SetName(QStringLiteral("DesignerWin"));
        left = NewSite(QStringLiteral("Dock971"), alLeft, 0);
        right = NewSite(QStringLiteral("Dock972"), alRight, 390);
    }

    TRMDockSite* NewSite(const QString& name, TAlign align, int leftEdge)
    {
        auto* site = new TRMDockSite(&shown.Form());
        site->SetName(name);
        site->SetAlign(align);
        site->SetParent(&shown.Form());
        site->SetBounds(leftEdge, 0, 10, 240);
        site->SetTopParentWin(&shown.Form());
        return site;
    }

    TForm* NewToolWindow(const QString& name, int width, TComponent* owner = nullptr)
    {
        auto* tool = new TForm(owner != nullptr ? owner : &shown.Form());
        tool->SetName(name);
        tool->SetCaption(name);
        tool->SetBounds(0, 0, width, 120);
        return tool;
    }
};

// Docks a tool window and shows it there, as a restored layout does.
bool Dock(TForm* tool, TRMDockSite* site)
{
    if (!RMManualDock(tool, site))
        return false;
    tool->SetVisible(true);
    return true;
}

// Docking gives the site the tool window's width and shows the splitter
// at its inner edge; undocking the last client leaves the site 0 wide with
// its splitter hidden and 0 wide.
TEST(DockSite, DockingSizesTheSiteAndItsSplitter)
{
    DockWindow w;
    TForm* inspector = w.NewToolWindow(QStringLiteral("Inspector"), 150);
    ASSERT_TRUE(Dock(inspector, w.left));
    EXPECT_EQ(w.left->PanelSize(), 150);
    EXPECT_EQ(w.left->Width(), 150);
    EXPECT_FALSE(w.left->AutoSize());
    EXPECT_EQ(inspector->Parent(), w.left);
    EXPECT_EQ(inspector->Width(), 150);
    EXPECT_EQ(inspector->Top(), TRMDockSite::kGripHeight);
    EXPECT_TRUE(w.left->Splitter()->Visible());
    EXPECT_EQ(w.left->Splitter()->Left(), 150);
    EXPECT_EQ(w.left->Splitter()->Width(), 6);

    TForm* fields = w.NewToolWindow(QStringLiteral("Fields"), 80);
    ASSERT_TRUE(Dock(fields, w.right));
    EXPECT_EQ(w.right->Width(), 80);
    EXPECT_EQ(w.right->Left(), 320);
    EXPECT_EQ(w.right->Splitter()->Left(), 314);

    EXPECT_TRUE(w.left->DoUnDock(nullptr, inspector));
    EXPECT_EQ(w.left->Width(), 0);
    EXPECT_FALSE(w.left->Splitter()->Visible());
    EXPECT_EQ(w.left->Splitter()->Width(), 0);
    EXPECT_EQ(inspector->Parent(), nullptr);
    EXPECT_FALSE(inspector->Widget()->isVisible());
}

// Only the window's own tool windows dock, and a site gives a client up
// only to a site of the same owner.
TEST(DockSite, ToolWindowsOfAnotherWindowAreRefused)
{
    DockWindow w;
    TForm other(nullptr);
    other.SetName(QStringLiteral("OtherWin"));
    TForm* foreign = w.NewToolWindow(QStringLiteral("Foreign"), 120, &other);
    EXPECT_FALSE(w.left->DockOver(foreign, 0, 0));
    w.left->DockDrop(foreign, 0, 0);
    EXPECT_EQ(w.left->DockClientCount(), 0);
    EXPECT_EQ(w.left->PanelSize(), 0);
    EXPECT_FALSE(Dock(foreign, w.left));

    TForm* own = w.NewToolWindow(QStringLiteral("Own"), 120);
    ASSERT_TRUE(Dock(own, w.left));
    TRMDockSite strange(&other);
    EXPECT_FALSE(w.left->DoUnDock(&strange, own));
    EXPECT_EQ(RMHostDockSite(own), w.left);
    ASSERT_TRUE(Dock(own, w.right));
    EXPECT_EQ(RMHostDockSite(own), w.right);
    EXPECT_EQ(w.left->Width(), 0);
}

// A click on the grip (the middle 40 pixels of the splitter) collapses the
// site and a second one gives it its width back, while a drag that starts
// on the grip leaves it as it is; a drag elsewhere on the splitter widens a
// left site and narrows a right one.
TEST(DockSplitter, GripCollapsesAndDragResizes)
{
    DockWindow w;
    ASSERT_TRUE(Dock(w.NewToolWindow(QStringLiteral("Inspector"), 150), w.left));
    ASSERT_TRUE(Dock(w.NewToolWindow(QStringLiteral("Fields"), 80), w.right));
    TDockSplitter& splitter = *w.left->Splitter();
    const QPoint grip(3, 120);
    zztest::MoveTo(splitter, grip);
    EXPECT_TRUE(splitter.MouseIn());
    EXPECT_EQ(splitter.Cursor(), crHandPoint);
    zztest::Press(splitter, grip);
    QTest::mouseMove(splitter.Widget(), grip + QPoint(30, 0));
    zztest::Release(splitter, grip + QPoint(30, 0));
    EXPECT_EQ(w.left->Width(), 150);
    zztest::MoveTo(splitter, grip);
    zztest::Click(splitter, grip);
    EXPECT_EQ(w.left->Width(), 0);
    EXPECT_EQ(w.left->SavedSize(), 150);
    EXPECT_EQ(splitter.Left(), 0);
    zztest::MoveTo(splitter, grip);
    zztest::Click(splitter, grip);
    EXPECT_EQ(w.left->Width(), 150);
    EXPECT_EQ(splitter.Left(), 150);

    struct Case {
        TRMDockSite* site;
        int width;
    } cases[] = {{w.left, 170}, {w.right, 60}};
    for (const Case& c : cases) {
        TDockSplitter& s = *c.site->Splitter();
        zztest::MoveTo(s, QPoint(0, 10));
        EXPECT_EQ(s.Cursor(), crHSplit);
        zztest::Press(s, QPoint(0, 10));
        QTest::mouseMove(s.Widget(), QPoint(20, 10));
        zztest::Release(s, QPoint(20, 10));
        EXPECT_EQ(c.site->Width(), c.width);
    }
    EXPECT_EQ(w.right->Left() + w.right->Width(), 400);
}

// A docked tool window's grip strip carries it to the window's other site;
// its close box hides it, and the splitter with it.
TEST(DockSite, GripStripsMoveAndCloseToolWindows)
{
    DockWindow w;
    TForm* inspector = w.NewToolWindow(QStringLiteral("Inspector"), 150);
    TForm* fields = w.NewToolWindow(QStringLiteral("Fields"), 150);
    ASSERT_TRUE(Dock(inspector, w.left));
    ASSERT_TRUE(Dock(fields, w.left));
    EXPECT_EQ(inspector->Height(), 120 - TRMDockSite::kGripHeight);
    EXPECT_EQ(fields->Top(), 120 + TRMDockSite::kGripHeight);

    const QPoint strip(40, 5);
    zztest::Press(*w.left, strip);
    QTest::mouseMove(w.left->Widget(), QPoint(60, 5));
    const QPoint onRight = w.left->Widget()->mapFromGlobal(w.right->Widget()->mapToGlobal(QPoint(5, 50)));
    QTest::mouseMove(w.left->Widget(), onRight);
    zztest::Release(*w.left, onRight);
    EXPECT_EQ(RMHostDockSite(inspector), w.right);
    EXPECT_EQ(w.left->DockClientCount(), 1);
    EXPECT_EQ(fields->Top(), TRMDockSite::kGripHeight);

    zztest::Click(*w.left, QPoint(w.left->Width() - 8, 6));
    EXPECT_FALSE(fields->Visible());
    EXPECT_FALSE(w.left->Splitter()->Visible());
    fields->SetVisible(true);
    EXPECT_TRUE(w.left->Splitter()->Visible());
}

// Restoring a saved layout finds its controls by part of their names among
// the window's components.
TEST(DockSite, ReloadFindsControlsByPartOfTheirName)
{
    DockWindow w;
    TForm* inspector = w.NewToolWindow(QStringLiteral("RMInspForm1"), 150);
    ASSERT_TRUE(Dock(inspector, w.left));
    EXPECT_EQ(w.left->ReloadDockedControl(QStringLiteral("InspForm")), inspector);
    EXPECT_EQ(w.left->ReloadDockedControl(QString()), nullptr);
    EXPECT_EQ(w.left->ReloadDockedControl(QStringLiteral("Nothing")), nullptr);
    inspector->SetVisible(false);
    EXPECT_EQ(w.left->ReloadDockedControl(QStringLiteral("InspForm")), nullptr);
    // The window itself is found among the application's windows.
    EXPECT_EQ(w.left->ReloadDockedControl(QStringLiteral("designerwin")), &w.shown.Form());
    auto* list = new TImageList(&w.shown.Form());
    list->SetName(QStringLiteral("AAList"));
    testsupport::ExpectRaises<EInvalidCast>([&] { w.left->ReloadDockedControl(QStringLiteral("AAL")); },
                                            "Invalid class typecast");
}

// A window freed with tool windows docked takes sites, splitters and tool
// windows along, whichever of them it frees first.
TEST(DockSite, GoesWithItsWindowAndItsToolWindows)
{
    auto w = std::make_unique<DockWindow>();
    TForm* inspector = w->NewToolWindow(QStringLiteral("Inspector"), 150);
    ASSERT_TRUE(Dock(inspector, w->left));
    ASSERT_TRUE(Dock(w->NewToolWindow(QStringLiteral("Fields"), 80), w->right));
    QPointer<QWidget> splitter = w->left->Splitter()->Widget();
    delete inspector;
    EXPECT_EQ(w->left->DockClientCount(), 0);
    EXPECT_FALSE(w->left->Splitter()->Visible());
    w.reset();
    EXPECT_TRUE(splitter.isNull());
}

TEST(DockSplitter, BlendsTheGripUnderTheMouse)
{
    EXPECT_EQ(RMBlendColors(RGB(0, 120, 215), RGB(255, 255, 255), 0.6), RGB(153, 201, 239));
    EXPECT_EQ(RMBlendColors(RGB(0, 0, 0), RGB(255, 255, 255), 1.0), RGB(255, 255, 255));

    DockWindow w;
    ASSERT_TRUE(Dock(w.NewToolWindow(QStringLiteral("Inspector"), 150), w.left));
    TDockSplitter& splitter = *w.left->Splitter();
    const QImage plain = zztest::Render(splitter.Widget());
    zztest::MoveTo(splitter, QPoint(3, 120));
    const QImage hot = zztest::Render(splitter.Widget());
    QImage both(12, 240, QImage::Format_ARGB32);
    both.fill(Qt::white);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 6; ++x) {
            both.setPixel(x, y, plain.pixel(x, y));
            both.setPixel(x + 6, y, hot.pixel(x, y));
        }
    EXPECT_TRUE(testsupport::MatchesGolden(both, QStringLiteral("zz_controls/dock_splitter")));
}

} // namespace
