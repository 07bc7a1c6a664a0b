/*
 * Clicks the designer's object palette in a layout window and checks which tool is armed, which
 * buttons show and what a click on the page inserts. SelectedObjIndex() carries the state: -1
 * means no tool and goes with the arrow button down, 0 is the memo, and add-in objects count from
 * 100. A tool is armed by its button or by the shape menu, and is disarmed by an insertion or a
 * change of page.
 */
#include "layout_fixture.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/designer/page/toolbar_component.h"

#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TLayoutWindow;

// The page editor must be a TRMReportPageEditor, the class that holds the palette.
TRMToolbarComponent& Palette(TLayoutWindow& w)
{
    return *dynamic_cast<TRMReportPageEditor*>(w.window->PageEditor())->FToolbarComponent;
}

QStringList Shown(const TRMToolbarComponent& palette)
{
    QStringList names;
    for (const QToolButton* button : palette.ObjectButtons())
        names << button->objectName();
    return names;
}

// Report pages offer every built-in tool, data pages the text and the
// shapes; an armed tool goes when the page is left.
TEST(ObjectPalette, ButtonsFollowThePageKind)
{
    TLayoutWindow w;
    // The data page is 0 and the fixture's own report page 1, so P2 becomes page 2.
    w.report->AddReportPage()->SetName("P2");
    w.window->SetPageTabs();
    TRMToolbarComponent& palette = Palette(w);
    EXPECT_EQ(Shown(palette).mid(0, 6), (QStringList{"btnBand", "btnMemo", "btnCalcMemo", "btnPicture", "btnShape",
                                                     "btnSubReport"}));
    // A tip that starts with TRM would be a bare class name instead of a caption.
    for (const QToolButton* button : palette.ObjectButtons())
        EXPECT_FALSE(button->toolTip().startsWith("TRM")) << button->objectName().toStdString();
    palette.BtnMemoView()->click();
    EXPECT_EQ(palette.SelectedObjIndex(), 0);
    EXPECT_FALSE(palette.btnNoSelect()->isChecked());
    w.window->SetCurPage(2);
    EXPECT_EQ(palette.SelectedObjIndex(), -1);
    EXPECT_FALSE(palette.BtnMemoView()->isChecked());
    palette.BtnMemoView()->click();
    w.window->SetCurPage(0);
    EXPECT_EQ(palette.SelectedObjIndex(), -1);
    EXPECT_TRUE(palette.btnNoSelect()->isChecked());
    EXPECT_EQ(Shown(palette).mid(0, 2), (QStringList{"btnMemo", "btnShape"}));
    EXPECT_EQ(palette.ObjectBand(), nullptr);
}

// A tool inserts once and the arrow comes back down.
TEST(ObjectPalette, AToolInsertsOnceThenTheArrowIsBack)
{
    TLayoutWindow w;
    TRMToolbarComponent& palette = Palette(w);
    palette.BtnMemoView()->click();
    const int before = w.page->Count();
    w.Move(QPoint(300, 300), Qt::NoButton);
    // Start and end are the same point, so this drag is a plain click.
    w.Drag(QPoint(300, 300), {QPoint(300, 300)});
    EXPECT_EQ(w.page->Count(), before + 1);
    EXPECT_TRUE(palette.btnNoSelect()->isChecked());
    EXPECT_FALSE(palette.BtnMemoView()->isChecked());
    EXPECT_EQ(palette.SelectedObjIndex(), -1);
}

// The shape group's menu lists the ten shapes by name; closing it without a
// choice arms nothing, a choice arms that shape.
TEST(ObjectPalette, TheShapeGroupMenu)
{
    TLayoutWindow w;
    TRMToolbarComponent& palette = Palette(w);
    QToolButton* shapes = w.window->findChild<QToolButton*>("btnShape");
    ASSERT_NE(shapes, nullptr);
    shapes->click();
    QMenu* menu = palette.GroupMenu();
    ASSERT_EQ(menu->actions().size(), 10);
    for (const QAction* item : menu->actions())
        EXPECT_FALSE(item->text().isEmpty());
    menu->hide();
    EXPECT_EQ(palette.SelectedObjIndex(), -1);
    EXPECT_TRUE(palette.btnNoSelect()->isChecked());
    shapes->click();
    const int tag = menu->actions().at(5)->data().toInt();
    menu->actions().at(5)->trigger();
    // trigger() runs the action without closing the menu, so the test hides it itself.
    menu->hide();
    EXPECT_EQ(palette.SelectedObjIndex(), tag);
    // The tag is the registry index plus 100: a tag of 105 would name entry 5.
    const TRMAddInObjectInfo* entry = RMAddInObjectItem(tag - 100);
    EXPECT_EQ(entry->ClassRef->ClassName, "TRMShapeView");
}

// Buttons that do not fit scroll with the arrows.
TEST(ObjectPalette, ButtonsScroll)
{
    TLayoutWindow w;
    TRMToolbarComponent& palette = Palette(w);
    // The height comes to 151 pixels and leaves room for three buttons of 28; the last 20 are too
    // few for a fourth, so buttons[3] starts hidden.
    palette.resize(34, 3 + 28 + 16 + 3 * 28 + 20);
    const std::vector<QToolButton*>& buttons = palette.ObjectButtons();
    ASSERT_GE(buttons.size(), 4u);
    EXPECT_TRUE(buttons[0]->isVisible());
    EXPECT_FALSE(buttons[3]->isVisible());
    EXPECT_TRUE(palette.BtnDown()->isEnabled());
    EXPECT_FALSE(palette.BtnUp()->isEnabled());
    palette.BtnDown()->click();
    EXPECT_FALSE(buttons[0]->isVisible());
    EXPECT_TRUE(buttons[3]->isVisible());
    EXPECT_TRUE(palette.BtnUp()->isEnabled());
}

} // namespace
