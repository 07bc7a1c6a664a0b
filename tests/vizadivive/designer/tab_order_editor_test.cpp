/*
 * Drives the tab-order editor with simulated mouse clicks and checks its effect on child order and
 * window tab order. Each test builds a fresh DialogFixture, whose Run opens the form, notes the
 * listed names, applies the steps and closes the form with the named button. Only then are the
 * page's or group box's children, or the wrapped controls' tab orders, compared.
 */
#include "test_window.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/dialogs/tab_order_editor.h"
#include "vizadivive/engine/dialog_controls.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;
using designertest::TTestDesigner;

template <typename T>
T* Child(QWidget& w, const char* name)
{
    // Callers use the result unchecked, so the name must exist in the form; the failure message
    // carries it.
    T* child = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void Click(QWidget& w, const char* name)
{
    QWidget* b = Child<QWidget>(w, name);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

void ClickRow(QWidget& w, int row)
{
    // Items are not widgets, so the click goes to the viewport, whose coordinates visualItemRect
    // uses. Rows count from 0 in the current order: after a move the same row may be another
    // control.
    auto* list = Child<QListWidget>(w, "ControlsLB");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

QStringList Names(const TfrxComponent& parent)
{
    QStringList names;
    for (const TfrxComponent* c : parent.Objects())
        names << c->Name();
    return names;
}

int TabOrderOf(TfrxReport& report, const char* name)
{
    // Both casts must succeed, so the name has to belong to a dialog control that wraps a window
    // control, which Label1 does not.
    auto* control = dynamic_cast<TfrxDialogControl*>(report.FindObject(QString::fromLatin1(name)));
    return dynamic_cast<platform::TWinControl*>(control->Control())->TabOrder();
}

// A dialog page with a label, a button, an edit and a group box holding a
// check box and another edit, in that order.
class DialogFixture {
public:
    DialogFixture()
    {
        frxDesignerTextsStartup();
        page = new TfrxDialogPage(&report);
        page->SetName(QStringLiteral("DialogPage1"));
        // Hands the control back so that the group box can be kept as a parent. The order of these
        // calls is the child order the expected lists start from.
        const auto add = [](TfrxDialogControl* control, const char* name) {
            control->SetName(QString::fromLatin1(name));
            return control;
        };
        add(new TfrxLabelControl(page), "Label1");
        add(new TfrxButtonControl(page), "Button1");
        add(new TfrxEditControl(page), "Edit1");
        box = add(new TfrxGroupBoxControl(page), "GroupBox1");
        add(new TfrxCheckBoxControl(box), "CheckBox1");
        add(new TfrxEditControl(box), "Edit2");
        designer.SetPage(page);
    }

    // Opens the editor as the tab-order command does, runs the steps and
    // closes it with the named button.
    QStringList Run(const std::function<void(TfrxTabOrderEditorForm&)>& steps, const char* closeWith)
    {
        TfrxTabOrderEditorForm form(&designer);
        form.show();
        QStringList listed;
        auto* list = Child<QListWidget>(form, "ControlsLB");
        // Read before the steps run, so the result is the order at opening, whatever is moved
        // later. Only the text before the first colon is kept.
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text().section(QLatin1Char(':'), 0, 0);
        steps(form);
        Click(form, closeWith);
        EXPECT_FALSE(form.isVisible());
        return listed;
    }

    // Declared before the designer, which is built with its address and destroyed first.
    TfrxReport report{nullptr};
    TfrxDialogPage* page = nullptr;
    TfrxDialogControl* box = nullptr;
    TTestDesigner designer{&report};
};

TEST(TabOrderEditor, ListsWindowControlsAndMovesThemInTheChildren)
{
    // With selectBox set, both lists describe the group box instead of the page; listed is the
    // order at opening, children the order after closing.
    struct Case {
        const char* what;
        bool selectBox;
        std::function<void(TfrxTabOrderEditorForm&)> steps;
        const char* closeWith;
        QStringList listed;
        QStringList children;
    };
    const Case cases[] = {
        {"a label wraps no window control; the edit moves before the button",
         false,
         [](TfrxTabOrderEditorForm& f) {
             // Row 1 is Edit1, and one step up puts it before Button1. Label1 is not listed and
             // keeps its first place.
             ClickRow(f, 1);
             Click(f, "UpB");
         },
         "OkB",
         {"Button1", "Edit1", "GroupBox1"},
         {"Label1", "Edit1", "Button1", "GroupBox1"}},
        {"cancel after several moves puts every child back",
         false,
         [](TfrxTabOrderEditorForm& f) {
             // Button1 goes down twice to the end, then row 0, now Edit1, goes down once, giving
             // GroupBox1, Edit1, Button1 before the cancel.
             ClickRow(f, 0);
             Click(f, "DownB");
             Click(f, "DownB");
             ClickRow(f, 0);
             Click(f, "DownB");
         },
         "CancelB",
         {"Button1", "Edit1", "GroupBox1"},
         {"Label1", "Button1", "Edit1", "GroupBox1"}},
        {"the ends do not move further",
         false,
         [](TfrxTabOrderEditorForm& f) {
             ClickRow(f, 0);
             Click(f, "UpB");
             ClickRow(f, 2);
             Click(f, "DownB");
         },
         "OkB",
         {"Button1", "Edit1", "GroupBox1"},
         {"Label1", "Button1", "Edit1", "GroupBox1"}},
        {"a selected group box lists its own controls",
         true,
         [](TfrxTabOrderEditorForm& f) {
             ClickRow(f, 1);
             Click(f, "UpB");
         },
         "OkB",
         {"CheckBox1", "Edit2"},
         {"Edit2", "CheckBox1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogFixture d;
        if (c.selectBox)
            d.designer.SelectedObjects().push_back(d.box);
        EXPECT_EQ(d.Run(c.steps, c.closeWith), c.listed);
        // The cast gives both branches a common type, as a page and a control are different
        // classes.
        EXPECT_EQ(Names(c.selectBox ? *d.box : *static_cast<TfrxComponent*>(d.page)), c.children);
    }
}

TEST(TabOrderEditor, TheFocusChainFollowsTheList)
{
    DialogFixture d;
    d.Run(
        [](TfrxTabOrderEditorForm& f) {
            // GroupBox1 starts in row 2 and is clicked only once, so the selection must follow it
            // for the second UpB to bring it to the top. Label1 takes no number, which leaves 0, 1
            // and 2 for the three window controls.
            ClickRow(f, 2);
            Click(f, "UpB");
            Click(f, "UpB");
        },
        "OkB");
    EXPECT_EQ(TabOrderOf(d.report, "GroupBox1"), 0);
    EXPECT_EQ(TabOrderOf(d.report, "Button1"), 1);
    EXPECT_EQ(TabOrderOf(d.report, "Edit1"), 2);
}

} // namespace
