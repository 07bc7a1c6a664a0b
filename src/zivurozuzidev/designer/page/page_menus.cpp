// The page editor's Edit and Tools menus in the designer window's main
// menu, and the find-and-replace window they open.
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/designer/dialogs/find_replace_form.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/page/designer_toolbars.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/toolbar_component.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/preview/controls/menu_items.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace zivurozuzidev {

namespace {

// Index 0 is the script tab. A form whose tabs do not exist yet counts as not being on a page.
bool OnPage(TRMDesignerForm& form)
{
    return form.FTab1 != nullptr && form.FTab1->currentIndex() > 0;
}

} // namespace

void TRMReportPageEditor::EditReplace()
{
    if (!OnPage(*FDesignerForm))
        return;
    // The window is made on first use and shown again afterwards, so what was typed in it can
    // stay. Its callbacks hold this editor, which must still exist whenever they are called.
    if (FFindReplaceForm == nullptr) {
        FFindReplaceForm = new TRMFindReplaceForm(*FDesignerForm);
        FFindReplaceForm->OnModifyView = [this](TRMView* view) { SelectOnly(view); };
        // Called with the objects about to change, so that the undo step is taken while they still
        // have their old contents.
        FFindReplaceForm->OnBeforeChange = [this](const std::vector<TRMView*>& views) {
            AddUndoStep(rmacEdit, views);
        };
    }
    // show alone would leave a window that is already open behind the others, so it is also raised
    // and activated.
    FFindReplaceForm->show();
    FFindReplaceForm->raise();
    FFindReplaceForm->activateWindow();
}

// Fills the item members that Editor_EnableControls and ShowPopupMenu work with. It has to run
// before the context menu is opened, because that reads padCut and its neighbours without a null
// test.
void TRMReportPageEditor::CreateMenus()
{
    // The menu handlers capture this reference and outlive the call. That works because it names
    // the designer form itself, not a local object.
    TRMDesignerForm& form = *FDesignerForm;
    QMenuBar* bar = form.menuBar();
    // A top-level menu goes before the first one of a higher group.
    const auto place = [bar](menus::TRMMenuItem* item) {
        // Takes the first item in bar order with a higher group. With groups 1, 5 and 9 on the
        // bar, a new item of group 2 goes before 5; with no higher group it stays at the end.
        // Actions that are not a TRMMenuItem have no group and are skipped.
        QAction* before = nullptr;
        for (QAction* action : bar->actions())
            if (auto* other = dynamic_cast<menus::TRMMenuItem*>(action); other != nullptr && other != item
                && other->GroupIndex() > item->GroupIndex()) {
                before = action;
                break;
            }
        // The item is first added at the end in the usual way and then moved. removeAction takes
        // it off the bar without deleting it, so it can be inserted again.
        item->AddToMenu(bar);
        if (before != nullptr) {
            bar->removeAction(item);
            bar->insertAction(before, item);
        }
    };
    const auto top = [&](const QString& name, const QString& caption, int group) {
        auto* item = new menus::TRMMenuItem(&form);
        item->setObjectName(name);
        item->SetCaption(caption);
        // The group must be set before place, which compares it with those already on the bar.
        item->SetGroupIndex(group);
        place(item);
        return item;
    };
    // Keys the window already takes through the page editor are shown
    // beside the caption, not bound a second time.
    const auto add = [](menus::TRMMenuItem* parent, const QString& name, const QString& caption, const QString& keys,
                        std::function<void()> action) {
        auto* item = new menus::TRMMenuItem(parent);
        item->setObjectName(name);
        // Qt draws the text after a tab in the shortcut column without binding the key.
        item->SetCaption(keys.isEmpty() ? caption : caption + QLatin1Char('\t') + keys);
        // An empty action is allowed, for items that just hold a submenu or get their own handler
        // later.
        if (action)
            QObject::connect(item, &QAction::triggered, item, [action = std::move(action)] { action(); });
        item->AddToMenu(parent->SubMenu());
        return item;
    };
    const auto separator = [](menus::TRMMenuItem* parent, const QString& name) {
        auto* item = new menus::TRMMenuItem(parent);
        item->setObjectName(name);
        item->SetCaption(QStringLiteral("-"));
        item->AddToMenu(parent->SubMenu());
    };

    barEdit = top(QStringLiteral("barEdit"), QStringLiteral("编辑(&E)"), 2);
    padUndo = add(barEdit, QStringLiteral("padUndo"), QStringLiteral("取消(&Undo)"), QStringLiteral("Ctrl+Z"),
        [&form] { form.Undo(); });
    padRedo = add(barEdit, QStringLiteral("padRedo"), QStringLiteral("重做(&Redo)"), QStringLiteral("Ctrl+Shift+Z"),
        [&form] { form.Redo(); });
    separator(barEdit, QStringLiteral("N1"));
    padCut = add(barEdit, QStringLiteral("padCut"), QStringLiteral("剪切(&U)"), QStringLiteral("Ctrl+X"),
        [this] { Editor_BtnCutClick(nullptr); });
    padCopy = add(barEdit, QStringLiteral("padCopy"), QStringLiteral("复制(&C)"), QStringLiteral("Ctrl+C"),
        [this] { Editor_BtnCopyClick(nullptr); });
    padPaste = add(barEdit, QStringLiteral("padPaste"), QStringLiteral("粘贴(&P)"), QStringLiteral("Ctrl+V"),
        [this] { Editor_BtnPasteClick(nullptr); });
    padDelete = add(barEdit, QStringLiteral("padDelete"), QStringLiteral("删除(&D)"), QStringLiteral("Ctrl+Del"),
        [this] { DeleteSelection(); });
    padSelectAll = add(barEdit, QStringLiteral("padSelectAll"), QStringLiteral("全选(&a)"), QStringLiteral("Ctrl+A"),
        [this] { SelectAll(); });
    padEdit = add(barEdit, QStringLiteral("padEdit"), QStringLiteral("编辑(&E)..."), QStringLiteral("F2"),
        [this] { EditObject(); });
    separator(barEdit, QStringLiteral("N3"));
    padEditReplace = add(barEdit, QStringLiteral("padEditReplace"), QStringLiteral("查找&&替换..."), QString(),
                         [this] { EditReplace(); });
    separator(barEdit, QStringLiteral("N2"));
    padBringtoFront = add(barEdit, QStringLiteral("padBringtoFront"), QStringLiteral("放到最前面(&f)"), QString(),
        [this] { Editor_btnBringtoFrontClick(nullptr); });
    padSendtoBack = add(barEdit, QStringLiteral("padSendtoBack"), QStringLiteral("放到最后面(&b)"), QString(),
        [this] { Editor_btnSendtoBackClick(nullptr); });
    separator(barEdit, QStringLiteral("N4"));
    // Qt flips a checkable action before it emits triggered, so isChecked in the handler is
    // already the new state. The member is read when the handler runs, by which time the
    // assignment here is done.
    itmEditLockControls = add(barEdit, QStringLiteral("itmEditLockControls"), QStringLiteral("锁定对象"), QString(),
                              [this] { SetControlsLocked(itmEditLockControls->isChecked()); });
    itmEditLockControls->setCheckable(true);
    // Brings the enabled states and the lock tick up to date just before the menu is seen. Setting
    // the tick does not emit triggered, so opening the menu locks or unlocks nothing.
    QObject::connect(barEdit->SubMenu(), &QMenu::aboutToShow, barEdit, [this] {
        FDesignerForm->EnableControls();
        itmEditLockControls->setChecked(ControlsLocked());
    });

    // Group 21 places this menu behind all items of group 21 or lower and before the first higher
    // one.
    barTools = top(QStringLiteral("barTools"), QStringLiteral("工具(&T)"), 21);
    padSetToolbar = add(barTools, QStringLiteral("padSetToolbar"), QStringLiteral("工具栏(&T)"), QString(), {});
    // Each item shows or hides its toolbar or window.
    struct TToolItem {
        const char* name;
        QString caption;
        // A function and not a pointer, because the window is looked up at each use: the inspector
        // and the field window may not exist while the menu is built, and then the function gives
        // null.
        std::function<QWidget*()> window;
    };
    // The items appear in the menu in this order, which is not the order of the numbers in their
    // names.
    const TToolItem tools[] = {
        {"Pan2", QStringLiteral("常用"),
         [&form]() -> QWidget* { return form.findChild<QToolBar*>(QStringLiteral("ToolbarStandard")); }},
        {"Pan3", QStringLiteral("文本(&T)"), [this]() -> QWidget* { return FToolbarEdit->Bar(); }},
        {"Pan1", QStringLiteral("边框"), [this]() -> QWidget* { return FToolbarBorder->Bar(); }},
        {"Pan4", QStringLiteral("对象(&O)"), [this]() -> QWidget* { return FToolbarComponent; }},
        {"Pan6", QStringLiteral("对齐调色板"), [this]() -> QWidget* { return FToolbarAlign->Bar(); }},
        {"Pan8", QStringLiteral("大小调色板"), [this]() -> QWidget* { return FToolbarSize->Bar(); }},
        {"Pan7", QStringLiteral("工具箱(&l)"), [this]() -> QWidget* { return FToolbarAddinTools->Bar(); }},
        {"Pan5", QStringLiteral("对象查看器(&I)"),
         [&form]() -> QWidget* { return form.FInspForm != nullptr ? form.FInspForm->Widget() : nullptr; }},
        {"Pan9", QStringLiteral("插入数据字段"),
         [&form]() -> QWidget* { return form.FFieldForm != nullptr ? form.FFieldForm->Widget() : nullptr; }},
    };
    std::vector<std::pair<menus::TRMMenuItem*, std::function<QWidget*()>>> items;
    for (const TToolItem& tool : tools) {
        const bool inspector = qstrcmp(tool.name, "Pan5") == 0;
        menus::TRMMenuItem* item =
            add(padSetToolbar, QString::fromLatin1(tool.name), tool.caption, inspector ? QStringLiteral("F11") : QString(), {});
        item->setCheckable(true);
        // Pan5 and Pan9 are kept as members because ToggleInspector and Editor_EnableControls set
        // their ticks from outside the menu.
        if (inspector)
            Pan5 = item;
        if (qstrcmp(tool.name, "Pan9") == 0)
            Pan9 = item;
        // Copied out of the local table, since the handler below still needs it after the table is
        // gone.
        const std::function<QWidget*()> window = tool.window;
        QObject::connect(item, &QAction::triggered, item, [this, item, window](bool checked) {
            QWidget* shown = window();
            if (shown == nullptr)
                return;
            // ToggleInspector flips the state and takes no target, so it is called just when the
            // state differs from the tick. With the inspector already shown and the item just
            // ticked, an unconditional call would hide it.
            if (item == Pan5) {
                if (FDesignerForm->InspectorShown() != checked)
                    ToggleInspector();
                return;
            }
            // The field window is shown together with the pressed state of its toolbar button, and
            // is left alone while a prepared page is edited. FFieldForm can be used without a test
            // here because a null one has already returned above.
            if (item->objectName() == QLatin1String("Pan9")) {
                if (FDesignerForm->IsPreviewDesign)
                    return;
                FToolbarAddinTools->btnInsertFields->SetDown(checked);
                FDesignerForm->FFieldForm->SetVisible(checked);
                return;
            }
            shown->setVisible(checked);
        });
        items.emplace_back(item, window);
    }
    // Windows can also be closed or opened without this menu, so the ticks are read again each
    // time it opens. The handler keeps its own copy of the list, and a window that does not exist
    // yet is passed over.
    QObject::connect(padSetToolbar->SubMenu(), &QMenu::aboutToShow, padSetToolbar, [this, items] {
        for (const auto& [item, window] : items)
            if (item == Pan5)
                item->setChecked(FDesignerForm->InspectorShown());
            else if (QWidget* shown = window())
                item->setChecked(shown->isVisible());
    });
    auto* addTools = add(barTools, QStringLiteral("padAddTools"), QStringLiteral("工具箱(&l)"), QString(), {});
    addTools->setEnabled(false);
    // A false result leaves the page surface and the rulers as they are; after a true one the
    // surface is set up before the rulers are placed.
    add(barTools, QStringLiteral("padOptions"), QStringLiteral("选项(&O)..."), QString(), [this] {
        if (FDesignerForm->DoOnMenuEditOptionsClick()) {
            FWorkSpace->SetPage();
            PlaceRulers();
        }
    });
}

} // namespace zivurozuzidev
