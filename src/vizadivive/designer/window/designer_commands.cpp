/*
 * Carries out the designer window's commands. An action name reaches Execute, which finds its
 * handler, asks the command state rules once more for the table's commands and runs the handler on
 * the form. Attach must come first, once the form's actions, popup menu and tabs exist, because it
 * hangs buttons, menu items, keys and event filters on them. The handlers share the form's
 * selection, page and undo buffer, and those that replace or free pages lock the form before and
 * reload the pages after. RefreshCommandStates brings the controls back in line with a fresh
 * Situation.
 */
#include "vizadivive/designer/window/designer_commands.h"

#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "vizadivive/designer/dialogs/about_window.h"
#include "vizadivive/designer/workspace/alignment.h"
#include "vizadivive/designer/workspace/clipboard.h"
#include "vizadivive/designer/dialogs/connections_editor.h"
#include "vizadivive/designer/window/designer_command_states.h"
#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/designer/window/designer_docking.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_settings.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/designer/dialogs/new_item_dialog.h"
#include "vizadivive/designer/dialogs/options_dialog.h"
#include "vizadivive/designer/dialogs/page_dialogs.h"
#include "vizadivive/designer/trees/palette.h"
#include "vizadivive/designer/dialogs/report_dialogs.h"
#include "vizadivive/designer/workspace/rulers.h"
#include "vizadivive/designer/dialogs/style_editor.h"
#include "vizadivive/designer/code/syntax_memo.h"
#include "vizadivive/designer/dialogs/tab_order_editor.h"
#include "vizadivive/designer/workspace/undo_buffer.h"
#include "vizadivive/designer/dialogs/variables_editor.h"
#include "vizadivive/engine/search_dialog.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/components/dialog_component.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/frame.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/components/views.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace vizadivive {

// One table of the window's actions, built on the first call and shared afterwards. The names are
// the link to the rest: Execute, frxCommandStates and ToggledWindow compare them as text, so a
// renamed action must be renamed there too. The closing true stands on the rulers, guides and
// window toggles, whose check marks the commands below read or set.
const std::vector<TfrxDesignerActionDef>& frxDesignerActionDefs()
{
    using K = QKeySequence;
    // An empty K() gives the action no shortcut of its own. Redo is left so because AddKeys ties
    // its keys to a separate action that can be switched off on the code page.
    static const std::vector<TfrxDesignerActionDef> defs = {
        {"UndoCmd", "Edit", "Undo", "2405", K(Qt::CTRL | Qt::Key_Z)},
        {"RedoCmd", "Edit", "Redo", "2406", K()},
        {"CutCmd", "Edit", "Cut", "2407", K(Qt::CTRL | Qt::Key_X)},
        {"CopyCmd", "Edit", "Copy", "2408", K(Qt::CTRL | Qt::Key_C)},
        {"PasteCmd", "Edit", "Paste", "2409", K(Qt::CTRL | Qt::Key_V)},
        {"DeleteCmd", "Edit", "Delete", "2412", K()},
        {"DeletePageCmd", "Edit", "Delete Page", "2413", K()},
        {"SelectAllCmd", "Edit", "Select All", "2414", K(Qt::CTRL | Qt::Key_A)},
        {"EditCmd", "Edit", "Edit...", "2415", K()},
        {"BringToFrontCmd", "Edit", "Bring to Front", "2416", K()},
        {"SendToBackCmd", "Edit", "Send to Back", "2417", K()},
        {"NewItemCmd", "File", "New...", "2418", K()},
        {"NewReportCmd", "File", "New Report", "2419", K()},
        {"NewPageCmd", "File", "New Page", "2420", K()},
        {"NewDialogCmd", "File", "New Dialog", "2421", K()},
        {"OpenCmd", "File", "Open...", "2422", K(Qt::CTRL | Qt::Key_O)},
        {"SaveCmd", "File", "Save", "2423", K(Qt::CTRL | Qt::Key_S)},
        {"SaveAsCmd", "File", "Save As...", "2424", K()},
        {"PageSettingsCmd", "File", "Page Settings...", "2426", K()},
        {"PreviewCmd", "File", "Preview", "2427", K(Qt::CTRL | Qt::Key_P)},
        {"ExitCmd", "File", "Exit", "2428", K(Qt::ALT | Qt::Key_X)},
        {"GroupCmd", "Edit", "Group", "2410", K()},
        {"UngroupCmd", "Edit", "Ungroup", "2411", K()},
        {"FindCmd", "Edit", "Find...", "2380", K(Qt::CTRL | Qt::Key_F)},
        {"ReplaceCmd", "Edit", "Replace...", "2382", K(Qt::CTRL | Qt::Key_R)},
        {"FindNextCmd", "Edit", "Find Next", "2381", K(Qt::Key_F3)},
        {"ReportDataCmd", "Report", "Data...", "2384", K()},
        {"VariablesCmd", "Report", "Variables...", "2425", K()},
        {"ReportStylesCmd", "Report", "Styles...", "2386", K()},
        {"ReportOptionsCmd", "Report", "Options...", "2385", K()},
        {"ShowRulersCmd", "View", "Rulers", "2397", K(), true},
        {"ShowGuidesCmd", "View", "Guides", "2398", K(), true},
        {"DeleteGuidesCmd", "View", "Delete Guides", "2399", K()},
        {"OptionsCmd", "View", "Options...", "2400", K()},
        {"HelpContentsCmd", "Help", "Help Contents...", "2402", K(Qt::Key_F1)},
        {"AboutCmd", "Help", "About VizaDivive...", "2403", K()},
        {"StandardTBCmd", "Toolbars", "Standard", "2389", K(), true},
        {"TextTBCmd", "Toolbars", "Text", "2390", K(), true},
        {"FrameTBCmd", "Toolbars", "Frame", "2391", K(), true},
        {"AlignTBCmd", "Toolbars", "Alignment Palette", "2392", K(), true},
        {"ExtraTBCmd", "Toolbars", "Extra Tools", "2393", K(), true},
        {"InspectorTBCmd", "Toolbars", "Object Inspector", "2394", K(Qt::Key_F11), true},
        {"DataTreeTBCmd", "Toolbars", "Data Tree", "2395", K(), true},
        {"ReportTreeTBCmd", "Toolbars", "Report Tree", "2396", K(), true},
        {"ToolbarsCmd", "Toolbars", "Toolbars", "2388", K()},
        {"SelectAllOfTypeCmd", "Edit", "Select all objects of this type", "6300", K()},
    };
    return defs;
}

namespace {

// The toolbar or tool window each view toggle shows and hides.
const char* ToggledWindow(const QString& action)
{
    // The second name is the window's object name, which Execute hands to findChild. The two do
    // not always match in pattern, as ExtraTBCmd and ExtraToolsTB show.
    static const std::pair<const char*, const char*> toggles[] = {
        {"StandardTBCmd", "StandardTB"},
        {"TextTBCmd", "TextTB"},
        {"FrameTBCmd", "FrameTB"},
        {"AlignTBCmd", "AlignTB"},
        {"ExtraTBCmd", "ExtraToolsTB"},
        {"InspectorTBCmd", "frxObjectInspector"},
        {"DataTreeTBCmd", "frxDataTreeForm"},
        {"ReportTreeTBCmd", "frxReportTreeForm"},
    };
    for (const auto& [name, window] : toggles)
        if (action == QLatin1String(name))
            return window;
    // Null tells Execute that the action is no window toggle.
    return nullptr;
}

} // namespace

// Runs the named command. The result says whether the name is known here, not whether anything was
// done: a refused command and a toggle whose window is not found return true as well.
bool TfrxDesignerCommands::Execute(const QString& actionName)
{
    using Command = void (*)(TfrxDesignerCommands&);
    // The lambdas capture nothing, so they turn into plain function pointers and the table can be
    // static, with the instance passed in as c. For an unknown name value() gives a null pointer,
    // which sends Execute on to the toggles below.
    static const QHash<QString, Command> commands = {
        {QStringLiteral("UndoCmd"), [](TfrxDesignerCommands& c) { c.Undo(); }},
        {QStringLiteral("RedoCmd"), [](TfrxDesignerCommands& c) { c.Redo(); }},
        {QStringLiteral("CutCmd"), [](TfrxDesignerCommands& c) { c.Cut(); }},
        {QStringLiteral("CopyCmd"), [](TfrxDesignerCommands& c) { c.Copy(); }},
        {QStringLiteral("PasteCmd"), [](TfrxDesignerCommands& c) { c.Paste(); }},
        {QStringLiteral("DeleteCmd"), [](TfrxDesignerCommands& c) { c.form_.Workspace()->DeleteObjects(); }},
        {QStringLiteral("SelectAllCmd"), [](TfrxDesignerCommands& c) { c.SelectAll(); }},
        {QStringLiteral("SelectAllOfTypeCmd"), [](TfrxDesignerCommands& c) { c.SelectAllOfType(false); }},
        {QStringLiteral("EditCmd"), [](TfrxDesignerCommands& c) { c.form_.Workspace()->EditObject(); }},
        {QStringLiteral("GroupCmd"), [](TfrxDesignerCommands& c) { c.form_.Workspace()->GroupObjects(); }},
        {QStringLiteral("UngroupCmd"), [](TfrxDesignerCommands& c) { c.form_.Workspace()->UngroupObjects(); }},
        {QStringLiteral("BringToFrontCmd"), [](TfrxDesignerCommands& c) { frxBringToFront(c.form_); }},
        {QStringLiteral("SendToBackCmd"), [](TfrxDesignerCommands& c) { frxSendToBack(c.form_); }},
        {QStringLiteral("NewItemCmd"), [](TfrxDesignerCommands& c) { c.NewItem(); }},
        {QStringLiteral("NewPageCmd"), [](TfrxDesignerCommands& c) { c.NewPage(false); }},
        {QStringLiteral("NewDialogCmd"), [](TfrxDesignerCommands& c) { c.NewPage(true); }},
        {QStringLiteral("DeletePageCmd"), [](TfrxDesignerCommands& c) { c.DeletePage(); }},
        {QStringLiteral("PageSettingsCmd"), [](TfrxDesignerCommands& c) { c.PageSettings(); }},
        {QStringLiteral("FindCmd"), [](TfrxDesignerCommands& c) { c.Find(false); }},
        {QStringLiteral("ReplaceCmd"), [](TfrxDesignerCommands& c) { c.Find(true); }},
        {QStringLiteral("FindNextCmd"), [](TfrxDesignerCommands& c) { c.Search(); }},
        {QStringLiteral("OptionsCmd"), [](TfrxDesignerCommands& c) { c.Options(); }},
        {QStringLiteral("ReportDataCmd"), [](TfrxDesignerCommands& c) { c.ReportData(); }},
        {QStringLiteral("ReportOptionsCmd"), [](TfrxDesignerCommands& c) { c.ReportOptions(); }},
        {QStringLiteral("VariablesCmd"), [](TfrxDesignerCommands& c) { c.Variables(); }},
        {QStringLiteral("ReportStylesCmd"), [](TfrxDesignerCommands& c) { c.ReportStyles(); }},
        {QStringLiteral("HelpContentsCmd"), [](TfrxDesignerCommands& c) { c.HelpContents(); }},
        {QStringLiteral("AboutCmd"),
         [](TfrxDesignerCommands& c) {
             TfrxAboutForm about(&c.form_);
             about.exec();
         }},
    };
    if (const Command command = commands.value(actionName)) {
        // A key or menu item whose state fell behind a change nobody
        // announced (a selection made in the report tree, the page switched
        // under it) asks again: a command the window now refuses does nothing.
        if (!frxCommandStates(Situation()).IsEnabled(actionName)) {
            // A refusal here means the controls may still show the command as usable, so they are
            // brought up to date at the same time.
            RefreshCommandStates();
            return true;
        }
        command(*this);
        return true;
    }
    // From here on the state rules are not asked. They hold no entry for these names, which would
    // therefore count as enabled anyway.
    if (actionName == QLatin1String("ShowRulersCmd")) {
        ToggleRulers();
        return true;
    }
    if (actionName == QLatin1String("ShowGuidesCmd")) {
        ToggleGuides();
        return true;
    }
    if (actionName == QLatin1String("DeleteGuidesCmd")) {
        DeleteGuides();
        return true;
    }
    if (actionName == QLatin1String("ToolbarsCmd")) {
        // This action changes no window. It sets the check mark of each toggle from the visibility
        // of its window, so a tool window closed by its title bar is shown unchecked. Where no
        // window is found, the mark stays as it was.
        for (const TfrxDesignerActionDef& def : frxDesignerActionDefs()) {
            const QString name = QString::fromLatin1(def.Name);
            if (const char* window = ToggledWindow(name))
                if (auto* w = form_.findChild<QWidget*>(QString::fromLatin1(window)))
                    form_.Action(name)->setChecked(w->isVisible());
        }
        return true;
    }
    if (const char* window = ToggledWindow(actionName)) {
        // The window's own state decides, so a check mark that fell behind
        // (the window was closed by its title bar) still toggles it.
        if (auto* w = form_.findChild<QWidget*>(QString::fromLatin1(window))) {
            ToggleWindow(*w);
            // A click has already flipped the mark of a checkable action, perhaps to the wrong
            // side, so the mark is set again from what the window now is.
            form_.Action(actionName)->setChecked(w->isVisible());
        }
        return true;
    }
    // False leaves the name to the caller, as for OpenCmd, SaveCmd or ExitCmd, which are in the
    // action table but have no handler here.
    return false;
}

void TfrxDesignerCommands::ToggleWindow(QWidget& window)
{
    // A docked tool window takes its site's size along: hidden, the site
    // keeps the window's size; shown again, the site gets that size back.
    auto* dock = qobject_cast<QDockWidget*>(&window);
    // A toolbar is no QDockWidget, so dock and site stay null and the toolbar is just shown or
    // hidden without any size being kept.
    TfrxDockSite* site = dock != nullptr ? frxDockSiteOf(&form_, dock) : nullptr;
    // On the left and right the site's size is a width, at the top and bottom a height.
    const bool across = site != nullptr
                        && (site->Area() == Qt::LeftDockWidgetArea || site->Area() == Qt::RightDockWidgetArea);
    if (window.isVisible()) {
        if (site != nullptr) {
            // The size is read before hiding, while the window still has the extent the user gave
            // it. A size of 0 is not kept, since the window would later come back with no extent.
            const int size = across ? dock->width() : dock->height();
            if (size > 0)
                site->SavedSize = size;
        }
        window.hide();
        return;
    }
    window.show();
    // The window is shown first and the site sized after it, with the value the last hiding stored
    // in SavedSize.
    if (site != nullptr)
        site->SetSize(site->SavedSize);
}

void TfrxDesignerCommands::ToggleRulers()
{
    // Qt flips a checkable action before announcing the click, so the mark read here is already
    // the new state. Run by name without a click, the command applies the present mark again.
    form_.SetShowRulers(form_.Action(QStringLiteral("ShowRulersCmd"))->isChecked());
}

void TfrxDesignerCommands::ToggleGuides()
{
    form_.SetShowGuides(form_.Action(QStringLiteral("ShowGuidesCmd"))->isChecked());
}

void TfrxDesignerCommands::DeleteGuides()
{
    // The cast fails for dialog and data pages and for the null page of the code window, so there
    // the command does nothing and the report is not marked modified.
    if (auto* page = dynamic_cast<TfrxReportPage*>(form_.Page())) {
        page->ClearGuides();
        form_.Workspace()->update();
        form_.SetModified(true);
    }
}

namespace {

QString Res(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

// Whether w lies in the given ancestor, across window boundaries (a
// floating tool window is a window of its own).
bool Within(const QWidget* w, const QWidget* ancestor)
{
    // The walk starts at w itself, so a widget lies within itself. A null w or a null ancestor
    // gives false, which lets callers pass an absent focus widget or tool window.
    for (; w != nullptr; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

// Keys on their way to the focused control pass the window first, as they
// do in a form with key preview.
class KeyPreview : public QObject {
public:
    KeyPreview(TfrxDesignerCommands& commands, TfrxDesignerForm& form)
        : QObject(&form), commands_(commands), form_(form)
    {
        // The filter sits on the application, because the focused control may be in a floating
        // tool window that the form's own events never pass through. The form owns the object and
        // takes it down with it.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key the focused control ignores travels on to its parents, and each stop passes this
        // filter again. Taking just the delivery to the focus widget previews a key once. The test
        // also makes the cast below valid, as the watched object is then known to be a widget.
        if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // True ends the delivery, so a key that PreviewKey forwarded does not reach the focused
        // control as well.
        return Within(w, &form_) && commands_.PreviewKey(*static_cast<QKeyEvent*>(event));
    }

private:
    TfrxDesignerCommands& commands_;
    TfrxDesignerForm& form_;
};

// A left press on a page tab arms dragging, a move while armed drags, and
// the release over another tab moves the page there.
class PageTabDrag : public QObject {
public:
    PageTabDrag(TfrxDesignerCommands& commands, QTabBar& tabs) : QObject(&tabs), commands_(commands), tabs_(tabs)
    {
        tabs.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // The cast to a mouse event below is valid for these three types, so the others must be
        // turned away first.
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        switch (type) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                // A press beside the tabs gives -1, and the move branch then never starts a drag.
                pressedTab_ = tabs_.tabAt(mouse->position().toPoint());
                pressPos_ = mouse->position().toPoint();
                dragging_ = false;
            }
            break;
        case QEvent::MouseMove:
            // The pointer must first travel the system's drag distance, so a slightly shaky click
            // does not move a page. With a distance of 10, a move of 6 across and 4 down is
            // enough, as the two are added.
            if (pressedTab_ >= 0 && (mouse->buttons() & Qt::LeftButton) && !dragging_
                && (mouse->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
                dragging_ = true;
                tabs_.setCursor(Qt::DragMoveCursor);
            }
            break;
        case QEvent::MouseButtonRelease:
            if (mouse->button() == Qt::LeftButton) {
                // The drag state is copied and cleared before the move runs, since the move
                // reloads the pages and nothing of this drag may be left over by then.
                const int from = pressedTab_;
                const bool dropped = dragging_;
                pressedTab_ = -1;
                dragging_ = false;
                tabs_.unsetCursor();
                // The press chose the dragged tab; where the window refused
                // that (a preview designer, a running script) nothing moves.
                if (dropped && from == tabs_.currentIndex())
                    commands_.MovePageTab(from, tabs_.tabAt(mouse->position().toPoint()));
            }
            break;
        default: break;
        }
        // The events are watched, not taken: the tab bar must still see the press, as it is the
        // press that makes the dragged tab the current one.
        return false;
    }

private:
    TfrxDesignerCommands& commands_;
    QTabBar& tabs_;
    int pressedTab_ = -1;
    QPoint pressPos_;
    bool dragging_ = false;
};

// The window's options as the settings store keeps them.
TfrxDesignerSettings CurrentSettings(TfrxDesignerForm& form)
{
    // Options calls this twice, once to fill the dialog and once to get a base for the accepted
    // values. A setting added here must also be written back in Options, or the dialog's choice is
    // lost.
    TfrxDesignerSettings s;
    // Picks the field by index, so that i = 3 fills GridSize3.
    for (int i = 1; i <= 4; ++i)
        (i == 1 ? s.GridSize1 : i == 2 ? s.GridSize2 : i == 3 ? s.GridSize3 : s.GridSize4) = form.GridSize(i);
    s.Units = int(form.UserUnits());
    s.ShowGrid = form.ShowGrid();
    s.GridAlign = form.GridAlign();
    s.ScriptFontName = form.CodeWindow()->TextAttr().Name();
    s.ScriptFontSize = form.CodeWindow()->TextAttr().Size();
    s.MemoFontName = form.MemoFontName();
    s.MemoFontSize = form.MemoFontSize();
    s.UseObjectFont = form.UseObjectFont();
    s.WorkspaceColor = form.WorkspaceColor();
    s.ToolsColor = form.ToolsColor();
    s.GridLCD = form.Workspace()->GridLCD();
    s.EditAfterInsert = form.EditAfterInsert;
    s.FreeBands = form.Workspace()->FreeBandsPlacement();
    s.BandsGap = form.Workspace()->GapBetweenBands();
    s.ShowBandCaptions = form.Workspace()->ShowBandCaptions();
    s.DropFields = form.DropFields;
    s.ShowStartup = form.ShowStartup;
    return s;
}

} // namespace

// Hooks the commands up to a finished form. It is meant for one call: a second one would add the
// buttons, menu items, keys and filters again, and the doubled shortcuts would be ambiguous to Qt.
void TfrxDesignerCommands::Attach()
{
    if (auto* align = form_.findChild<QToolBar*>(QStringLiteral("AlignTB")))
        BuildAlignToolbar(*align);
    if (auto* connections = form_.findChild<QAction*>(QStringLiteral("ConnectionsMI")))
        QObject::connect(connections, &QAction::triggered, &form_, [this] { Connections(); });
    // Each item goes right after the named one, or last.
    const auto addItem = [this](QMenu* menu, const char* after, const char* name, const QString& caption,
                                const std::function<void()>& run) {
        // The menu owns the item, while the form is the context of the connection, so the handler
        // is cut off when the form goes.
        auto* item = new QAction(caption, menu);
        item->setObjectName(QString::fromLatin1(name));
        QObject::connect(item, &QAction::triggered, &form_, run);
        const QList<QAction*> items = menu->actions();
        // A name not found leaves at at -1, and a null position makes insertAction append. The
        // same happens behind the last item: with 5 items and a match at index 4 there is no index
        // 5 to insert before.
        qsizetype at = -1;
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items[i]->objectName() == QLatin1String(after))
                at = i;
        menu->insertAction(at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr, item);
        return item;
    };
    if (QMenu* popup = form_.PagePopup()) {
        addItem(popup, "SelectAllOfTypeMI", "SelectAllOfTypeOnPageMI", Res("6301"), [this] { SelectAllOfType(true); });
        // The calls build on one another, each naming the item just added, so their order must
        // stay. The three items from here on start hidden, and RefreshCommandStates shows them by
        // the Visible table.
        addItem(popup, "SendtoBackMI1", "TabOrderMI", Res("5400"), [this] { TabOrder(); })->setVisible(false);
        addItem(popup, "TabOrderMI", "RevertInheritedMI", Res("6302"), [this] { RevertInherited(false); })
            ->setVisible(false);
        addItem(popup, "RevertInheritedMI", "RevertInheritedChildMI", Res("6303"), [this] { RevertInherited(true); })
            ->setVisible(false);
    }
    // Find Next waits for a search to be asked for.
    form_.Action(QStringLiteral("FindNextCmd"))->setEnabled(false);
    AddKeys();
    // Neither filter is stored: this one belongs to the form and the next one to the tab bar, and
    // they are deleted with them.
    new KeyPreview(*this, form_);
    if (QTabBar* tabs = form_.Tabs())
        new PageTabDrag(*this, *tabs);
}

void TfrxDesignerCommands::BuildAlignToolbar(QToolBar& bar)
{
    // The object name matters beyond this toolbar, as RefreshCommandStates finds SetToGridB by it.
    // An image number past the end of the list leaves the button without an icon.
    const auto button = [&bar](const char* name, int image, const char* hintKey) {
        auto* b = new QToolButton(&bar);
        b->setObjectName(QString::fromLatin1(name));
        platform::TImageList* images = frxResources().MainButtonImages();
        if (images != nullptr && image < images->Count())
            b->setIcon(QIcon(QPixmap::fromImage(images->Image(image))));
        b->setToolTip(Res(hintKey));
        b->setAutoRaise(true);
        bar.addWidget(b);
        return b;
    };
    QToolButton* showGrid = button("ShowGridB", 18, "2367");
    showGrid->setCheckable(true);
    showGrid->setChecked(form_.ShowGrid());
    // The clicked signal comes from clicks and not from setChecked, so setting the button's state
    // from code does not call back into the form.
    QObject::connect(showGrid, &QToolButton::clicked, &form_, [this](bool on) { form_.SetShowGrid(on); });
    QToolButton* alignToGrid = button("AlignToGridB", 19, "2368");
    alignToGrid->setCheckable(true);
    alignToGrid->setChecked(form_.GridAlign());
    QObject::connect(alignToGrid, &QToolButton::clicked, &form_, [this](bool on) { form_.SetGridAlign(on); });
    QObject::connect(button("SetToGridB", 57, "2369"), &QToolButton::clicked, &form_, [this] {
        const double stepX = form_.Workspace()->GridX();
        const double stepY = form_.Workspace()->GridY();
        // A grid step of zero would divide by zero below, so without a real grid nothing is
        // snapped.
        if (stepX <= 0 || stepY <= 0)
            return;
        // Halves go to the even multiple. With a step of 4, 10 is 2.5 steps and becomes 8, while
        // 14 is 3.5 steps and becomes 16.
        const auto snap = [](double v, double step) { return platform::RoundTiesToEven(v / step) * step; };
        bool changed = false;
        for (TfrxComponent* c : form_.SelectedObjects()) {
            // The page can be in the selection itself, and it is not an object to be snapped.
            // Objects that may not be modified are passed over too, and if nothing else is
            // selected the report stays unmodified.
            if (c == form_.Page() || (c->Restrictions() & rfDontModify) != 0)
                continue;
            // A size under half a step rounds to 0, and the object would vanish. With a step of 4,
            // a width of 1.5 gives 0 and is then set to one whole step, 4.
            const double w = snap(c->Width(), stepX);
            const double h = snap(c->Height(), stepY);
            c->SetBounds(snap(c->Left(), stepX), snap(c->Top(), stepY), w == 0 ? stepX : w, h == 0 ? stepY : h);
            changed = true;
        }
        if (changed)
            form_.SetModified(true);
    });
    bar.addSeparator();
    const struct {
        const char* name;
        int image;
        const char* hint;
        TfrxAlignCommand command;
    } aligns[] = {
        {"AlignLeftsB", 41, "2308", TfrxAlignCommand::AlignLefts},
        {"AlignHorzCentersB", 42, "2309", TfrxAlignCommand::AlignHorzCenters},
        {"AlignRightsB", 45, "2310", TfrxAlignCommand::AlignRights},
        {"AlignTopsB", 46, "2311", TfrxAlignCommand::AlignTops},
        {"AlignVertCentersB", 47, "2312", TfrxAlignCommand::AlignVertCenters},
        {"AlignBottomsB", 50, "2313", TfrxAlignCommand::AlignBottoms},
        {"SpaceHorzB", 44, "2314", TfrxAlignCommand::SpaceHorz},
        {"SpaceVertB", 49, "2315", TfrxAlignCommand::SpaceVert},
        {"CenterHorzB", 43, "2316", TfrxAlignCommand::CenterHorz},
        {"CenterVertB", 48, "2317", TfrxAlignCommand::CenterVert},
        {"SameWidthB", 83, "2318", TfrxAlignCommand::SameWidth},
        {"SameHeightB", 84, "2319", TfrxAlignCommand::SameHeight},
    };
    for (const auto& a : aligns) {
        // These four commands open new groups, so the order of the table above and this test
        // belong together: moving a row can put a separator in the wrong place.
        if (a.command == TfrxAlignCommand::AlignTops || a.command == TfrxAlignCommand::SpaceHorz
            || a.command == TfrxAlignCommand::CenterHorz || a.command == TfrxAlignCommand::SameWidth)
            bar.addSeparator();
        // The handler outlives the local table, so it captures its own copy of the command rather
        // than the row.
        const TfrxAlignCommand command = a.command;
        QObject::connect(button(a.name, a.image, a.hint), &QToolButton::clicked, &form_, [this, command] {
            // The workspace is measured in zoomed pixels, while the alignment wants the unscaled
            // size. At a scale of 2, a workspace 800 wide is passed on as 400. A scale of 0 or
            // less counts as 1, which avoids a division by zero.
            const double scale = form_.Scale() > 0 ? form_.Scale() : 1;
            const QSize size = form_.Workspace()->size();
            frxAlignSelection(form_, command, QSizeF(size.width() / scale, size.height() / scale));
        });
    }
}

// Takes the snapshot that the state rules judge. The selection is copied into it, so later changes
// to the form's selection do not reach a situation already taken.
TfrxCommandSituation TfrxDesignerCommands::Situation() const
{
    TfrxCommandSituation situation;
    situation.Report = form_.FReport();
    situation.Page = form_.Page();
    situation.Selected = form_.SelectedObjects();
    situation.ObjectsCount = int(form_.Objects().size());
    situation.UndoCount = form_.UndoBuffer()->UndoCount();
    situation.RedoCount = form_.UndoBuffer()->RedoCount();
    situation.CodeCanUndo = form_.CodeWindow()->UndoCount() > 0;
    situation.ClipboardHasDesignerContent = form_.Clipboard()->PasteAvailable();
    situation.Modified = form_.Modified();
    return situation;
}

void TfrxDesignerCommands::RefreshCommandStates()
{
    // Without a workspace there is nothing to judge yet, and Situation would have little to read,
    // so the call is dropped.
    if (!form_.Workspace())
        return;
    const TfrxCommandSituation situation = Situation();
    // The buttons are pressed before the states are applied. The loop below releases disabled
    // buttons, and in the reverse order a button disabled there could be pressed again here.
    ShowSelectionFormatting(situation.Selected);
    const TfrxCommandStates states = frxCommandStates(situation);
    for (auto it = states.Enabled.cbegin(); it != states.Enabled.cend(); ++it) {
        // A name may stand for a window action, a control such as BoldB, or a popup menu item such
        // as RevertInheritedMI, and is looked up in that order. A name found nowhere is passed
        // over.
        if (QAction* action = form_.Action(it.key())) {
            action->setEnabled(it.value());
        } else if (auto* widget = form_.findChild<QWidget*>(it.key())) {
            widget->setEnabled(it.value());
            // A disabled button is also released.
            if (auto* button = qobject_cast<QAbstractButton*>(widget); button != nullptr && !it.value())
                button->setChecked(false);
        } else if (auto* item = form_.findChild<QAction*>(it.key())) {
            item->setEnabled(it.value());
        }
    }
    for (auto it = states.Visible.cbegin(); it != states.Visible.cend(); ++it)
        if (auto* item = form_.findChild<QAction*>(it.key()))
            item->setVisible(it.value());
    // Keys that some pages give to their own controls: on the code page the
    // editor's own keys stay the editor's.
    const bool code = situation.Page == nullptr;
    // An enabled action takes its shortcut before the focused control sees the key. Disabling it
    // is what lets the key through to the code editor.
    for (const char* name : {"PasteKey", "CopyKey", "CutKey"})
        if (QAction* key = keys_.value(QLatin1String(name)))
            key->setEnabled(!code);
    // The reverse case: these keys act on the script, so on design pages they are left to the
    // other controls.
    for (const char* name : {"RunToCursorKey", "BreakPointKey", "EvaluateKey", "StepScriptKey"})
        if (QAction* key = keys_.value(QLatin1String(name)))
            key->setEnabled(code);
    // Ctrl+Y deletes a line in the code editor.
    if (QAction* key = keys_.value(QStringLiteral("RedoKey")))
        key->setEnabled(!code);
}

// Shows the font, alignment, style and frame of a single selected object in the formatting
// controls. With none or several selected, the buttons stay released and the font and frame width
// boxes are emptied.
void TfrxDesignerCommands::ShowSelectionFormatting(const std::vector<TfrxComponent*>& selected)
{
    // The earlier value is put back at the end, not false, so a call made while the flag is
    // already set leaves it set for the outer caller. The scope guard also covers the early return
    // below.
    const bool updating = form_.UpdatingControls();
    form_.SetUpdatingControls(true);
    const platform::TScopeExit restore([&] { form_.SetUpdatingControls(updating); });
    const auto box = [this](const char* name) { return form_.findChild<QComboBox*>(QString::fromLatin1(name)); };
    const auto press = [this](const char* name, bool down) {
        if (auto* button = form_.findChild<QAbstractButton*>(QString::fromLatin1(name)))
            button->setChecked(down);
    };
    const auto setText = [](QComboBox* combo, const QString& text) {
        if (combo != nullptr && combo->isEditable())
            combo->setEditText(text);
    };
    static const char* const kButtons[] = {"BoldB",           "ItalicB",          "UnderlineB",         "TextAlignLeftB",
                                           "TextAlignCenterB", "TextAlignRightB",  "TextAlignBlockB",    "TextAlignTopB",
                                           "TextAlignMiddleB", "TextAlignBottomB", "FrameTopB",          "FrameBottomB",
                                           "FrameLeftB",       "FrameRightB"};
    // Releasing all of them first matters, as the code below presses buttons just for what the
    // object has. Going from a bold memo to an object without a font would otherwise leave BoldB
    // down.
    for (const char* name : kButtons)
        press(name, false);
    if (selected.size() != 1) {
        for (const char* name : {"FontNameCB", "FontSizeCB", "FrameWidthCB"})
            setText(box(name), QString());
        return;
    }
    TfrxComponent* object = selected.front();
    // An object without a font gives null, and the font boxes then keep their text.
    if (const platform::TFont* font = object->Font()) {
        setText(box("FontNameCB"), font->Name());
        setText(box("FontSizeCB"), QString::number(font->Size()));
        press("BoldB", (font->Style() & platform::fsBold) != 0);
        press("ItalicB", (font->Style() & platform::fsItalic) != 0);
        press("UnderlineB", (font->Style() & platform::fsUnderline) != 0);
    }
    if (const auto* memo = dynamic_cast<const TfrxCustomMemoView*>(object)) {
        press("TextAlignLeftB", memo->HAlign() == TfrxHAlign::haLeft);
        press("TextAlignCenterB", memo->HAlign() == TfrxHAlign::haCenter);
        press("TextAlignRightB", memo->HAlign() == TfrxHAlign::haRight);
        press("TextAlignBlockB", memo->HAlign() == TfrxHAlign::haBlock);
        press("TextAlignTopB", memo->VAlign() == TfrxVAlign::vaTop);
        press("TextAlignMiddleB", memo->VAlign() == TfrxVAlign::vaCenter);
        press("TextAlignBottomB", memo->VAlign() == TfrxVAlign::vaBottom);
        // A style name missing from the list gives -1, which is raised to 0, the first entry. Dot
        // matrix memos leave the box alone.
        if (QComboBox* style = box("StyleCB"); style != nullptr && dynamic_cast<const TfrxDMPMemoView*>(memo) == nullptr)
            style->setCurrentIndex(std::max(0, style->findText(memo->Style())));
    }
    if (QComboBox* width = box("FrameWidthCB")) {
        // The list is filled anew before the object's own width is set as text, since clearing
        // afterwards would wipe that text out.
        width->clear();
        width->addItems(frxFrameWidthTexts());
    }
    const TfrxFrame* frame = nullptr;
    // Views and report pages are the two kinds whose frame is shown. For other objects frame stays
    // null and the frame buttons stay released.
    if (const auto* view = dynamic_cast<const TfrxView*>(object))
        frame = view->Frame();
    else if (const auto* page = dynamic_cast<const TfrxReportPage*>(object))
        frame = page->Frame();
    if (frame != nullptr) {
        press("FrameTopB", (frame->Typ() & ftTop) != 0);
        press("FrameBottomB", (frame->Typ() & ftBottom) != 0);
        press("FrameLeftB", (frame->Typ() & ftLeft) != 0);
        press("FrameRightB", (frame->Typ() & ftRight) != 0);
        // The number is written with a point and shown with the system's decimal sign, so 1.5
        // reads 1,5 where that sign is a comma.
        setText(box("FrameWidthCB"),
                platform::FloatToStr(frame->Width()).replace(QLatin1Char('.'), QLocale::system().decimalPoint()));
    }
}

// Fits the page context menu to the first selected object before it opens: it shows or hides the
// child band item, marks the edit item and copies in the items of the object's component editor.
void TfrxDesignerCommands::PreparePagePopup(QMenu& menu)
{
    // The items copied in for the last opening go first, or they would pile up from one opening to
    // the next. Deleting an action also takes it out of the menu.
    for (QAction* item : editorItems_)
        delete item;
    editorItems_.clear();
    TfrxComponent* first = form_.SelectedObjects().empty() ? nullptr : form_.SelectedObjects().front();
    if (QAction* addChild = menu.findChild<QAction*>(QStringLiteral("AddChildMI"))) {
        // The casts give null for a null object, so an empty selection hides the item. Column
        // footers and overlays are bands, but they are left out by name.
        const auto* band = dynamic_cast<TfrxBand*>(first);
        addChild->setVisible(band != nullptr && dynamic_cast<TfrxColumnFooter*>(first) == nullptr
                             && dynamic_cast<TfrxOverlay*>(first) == nullptr);
    }
    QAction* editItem = menu.findChild<QAction*>(QStringLiteral("EditMI1"));
    QAction* sepAfter = menu.findChild<QAction*>(QStringLiteral("SepMI12"));
    // A scratch menu for the editor to fill. It is declared before the editor and so destroyed
    // after it, which keeps the menu pointer given to the editor valid for the editor's whole
    // life.
    QMenu editorMenu;
    std::unique_ptr<TfrxComponentEditor> editor;
    if (first != nullptr)
        editor = frxComponentEditors().GetComponentEditor(first, &form_, &editorMenu);
    const bool hasEditor = editor && editor->HasEditor();
    if (editItem != nullptr) {
        editItem->setEnabled(hasEditor);
        QFont font = editItem->font();
        // Bold type marks the edit item as the menu's default action, as is usual in context
        // menus.
        font.setBold(hasEditor);
        editItem->setFont(font);
    }
    if (editor)
        editor->GetMenuItems();
    // The editor's own items are copied in after the separator, each running
    // the editor again with its tag.
    QAction* before = nullptr;
    // Without the separator, or with it as the last item, before stays null and the copies are
    // appended to the end of the menu.
    if (sepAfter != nullptr) {
        const QList<QAction*> items = menu.actions();
        const qsizetype at = items.indexOf(sepAfter);
        before = at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr;
    }
    for (QAction* source : editorMenu.actions()) {
        // The scratch menu's own actions die when this method returns, so the page menu gets
        // copies that it owns.
        auto* copy = new QAction(source->icon(), source->text(), &menu);
        copy->setCheckable(source->isCheckable());
        copy->setChecked(source->isChecked());
        copy->setData(source->data());
        copy->setSeparator(source->isSeparator());
        // The handler runs after this method has returned, so target, tag and checked are captured
        // by value.
        TfrxComponent* target = first;
        const int tag = source->data().toInt();
        const bool checked = source->isChecked();
        QObject::connect(copy, &QAction::triggered, &form_, [this, target, tag, checked] {
            // The items belong to the selection the menu was opened for; an
            // object out of the selection since may have been freed.
            const std::vector<TfrxComponent*>& selected = form_.SelectedObjects();
            if (std::find(selected.begin(), selected.end(), target) == selected.end())
                return;
            // The editor that filled the menu is gone by the time of the click, so a new one is
            // made, and it needs a menu again even if nothing is shown from it.
            QMenu scratch;
            const std::unique_ptr<TfrxComponentEditor> again =
                frxComponentEditors().GetComponentEditor(target, &form_, &scratch);
            // The editor gets the state the item is to take on: an item that was checked when the
            // menu opened is passed false. The report is marked modified when the editor says it
            // changed something.
            if (again && again->Execute(tag, !checked))
                form_.SetModified(true);
        });
        menu.insertAction(before, copy);
        editorItems_.push_back(copy);
    }
    if (sepAfter != nullptr)
        sepAfter->setVisible(!editorItems_.empty());
}

// --- undo and redo --------------------------------------------------------------

void TfrxDesignerCommands::Undo()
{
    TfrxReport* report = form_.FReport();
    TfrxUndoBuffer* undo = form_.UndoBuffer();
    // The script has its own undo in the code editor, and the report's undo buffer is not touched
    // there.
    if (form_.Page() == nullptr) {
        form_.CodeWindow()->Undo();
        return;
    }
    // The newest entry is the state now shown, so a step back needs at least 2. The UndoCmd rule
    // uses the same limit and must change with this one.
    if (undo->UndoCount() < 2)
        return;
    // The code page is tab 0, so tab 3 shows the page with index 2.
    const int pageIndex = form_.CurrentTab() - 1;
    QScrollBar* h = form_.ScrollBox()->horizontalScrollBar();
    QScrollBar* v = form_.ScrollBox()->verticalScrollBar();
    const int hPos = h->value(), vPos = v->value();
    form_.Lock();
    // The script is edited in the code window and not in the report itself. It is stored back here
    // so that the redo snapshot taken below contains the latest text.
    report->SetScriptText(form_.CodeWindow()->Lines());
    if (form_.IsPreviewDesigner()) {
        // A preview designer keeps snapshots of its one page.
        TfrxComponent* old = form_.Page();
        TfrxComponent* fresh = dynamic_cast<TfrxDMPPage*>(old) != nullptr
            ? static_cast<TfrxComponent*>(new TfrxDMPPage(report))
            : new TfrxReportPage(report);
        const QString name = old->Name();
        // The snapshot and the name must be taken while the old page still exists. The new page is
        // of the same kind as the old one, so the snapshot is read into a matching object.
        undo->AddRedo(old);
        delete old;
        undo->GetUndo(fresh);
        // A page snapshot carries the objects, not the page's own name.
        if (fresh->Name().isEmpty())
            fresh->SetName(name);
        form_.ReloadPages(1);
    } else {
        // The present state goes into the redo list before GetUndo overwrites the report,
        // otherwise there would be nothing to return to.
        undo->AddRedo(report);
        undo->GetUndo(report);
        form_.CodeWindow()->SetLines(*report->ScriptText());
        form_.ReloadPages(pageIndex);
    }
    // Reloading the pages can move the view, so the scroll positions read at the start are set
    // again afterwards.
    h->setValue(hPos);
    v->setValue(vPos);
    RefreshCommandStates();
    // The restored state is not the saved one, so it can be saved though
    // the report is not marked modified.
    if (!form_.Modified())
        form_.Action(QStringLiteral("SaveCmd"))->setEnabled(form_.CheckOp(drDontSaveReport));
}

void TfrxDesignerCommands::Redo()
{
    TfrxReport* report = form_.FReport();
    TfrxUndoBuffer* undo = form_.UndoBuffer();
    // The code page has no redo here, in line with the RedoCmd rule, which wants both a redo entry
    // and a design page.
    if (undo->RedoCount() < 1 || form_.Page() == nullptr)
        return;
    const int pageIndex = form_.CurrentTab() - 1;
    form_.Lock();
    if (form_.IsPreviewDesigner()) {
        TfrxComponent* old = form_.Page();
        TfrxComponent* fresh = dynamic_cast<TfrxDMPPage*>(old) != nullptr
            ? static_cast<TfrxComponent*>(new TfrxDMPPage(report))
            : new TfrxReportPage(report);
        const QString name = old->Name();
        // Unlike in Undo, the old page is dropped without a snapshot of its own, as the state it
        // shows is already the newest undo entry.
        delete old;
        undo->GetRedo(fresh);
        if (fresh->Name().isEmpty())
            fresh->SetName(name);
        // The restored page becomes the newest undo entry, which keeps the rule that this entry
        // equals what is shown. It is added after the name is set.
        undo->AddUndo(fresh);
        form_.ReloadPages(1);
    } else {
        undo->GetRedo(report);
        // Here the order is the reverse of Undo: the state is restored first and then recorded, so
        // that the next Undo finds it as the current one.
        undo->AddUndo(report);
        form_.CodeWindow()->SetLines(*report->ScriptText());
        form_.ReloadPages(pageIndex);
    }
    RefreshCommandStates();
    // The restored state is not the saved one, so it can be saved though
    // the report is not marked modified.
    if (!form_.Modified())
        form_.Action(QStringLiteral("SaveCmd"))->setEnabled(form_.CheckOp(drDontSaveReport));
}

// --- the clipboard --------------------------------------------------------------

void TfrxDesignerCommands::Cut()
{
    if (form_.Page() == nullptr) {
        form_.CodeWindow()->CutToClipboard();
        return;
    }
    // Copying must come before the selection is trimmed and its objects are deleted.
    form_.Clipboard()->Copy();
    // Cut takes away what it copied: the clipboard holds the shown page's
    // objects, not those of other pages the report tree selected with them.
    std::vector<TfrxComponent*>& selected = form_.SelectedObjects();
    selected.erase(std::remove_if(selected.begin(), selected.end(),
                                  [this](TfrxComponent* c) { return c->Page() != form_.Page(); }),
                   selected.end());
    // The selection falls back to the page, which the command states treat as nothing chosen.
    if (selected.empty())
        selected.push_back(form_.Page());
    form_.Workspace()->DeleteObjects();
    RefreshPaste();
    form_.UpdateInspector();
    form_.SetModified(true);
}

void TfrxDesignerCommands::Copy()
{
    if (form_.Page() == nullptr) {
        form_.CodeWindow()->CopyToClipboard();
        return;
    }
    form_.Clipboard()->Copy();
    // The clipboard changes without any selection change, so the paste command is updated by hand.
    RefreshPaste();
}

void TfrxDesignerCommands::Paste()
{
    if (form_.Page() == nullptr) {
        form_.CodeWindow()->PasteFromClipboard();
        return;
    }
    // A paste that brings nothing in ends here, without touching focus, selection or the modified
    // mark.
    if (!form_.Clipboard()->Paste())
        return;
    form_.Workspace()->setFocus();
    form_.Workspace()->UpdateView();
    // Fills the inspector with the pasted objects.
    form_.SelectionChanged(nullptr);
    // Pasted report objects hang at the mouse until a click places them; a
    // dialog component has no place to choose.
    const std::vector<TfrxComponent*>& selection = form_.SelectedObjects();
    // The emptiness test guards front(). If the selection is just the page, nothing is picked up
    // by the mouse.
    if (!selection.empty() && dynamic_cast<TfrxDialogComponent*>(selection.front()) != nullptr)
        form_.SetModified(true);
    else if (!selection.empty() && selection.front() != form_.Page())
        form_.Workspace()->SimulateMove();
}

void TfrxDesignerCommands::RefreshPaste()
{
    // Repeats the PasteCmd rule of frxCommandStates for this one action, so the two must be kept
    // alike.
    form_.Action(QStringLiteral("PasteCmd"))
        ->setEnabled(form_.Clipboard()->PasteAvailable() || form_.Page() == nullptr);
}

// --- selecting ------------------------------------------------------------------

void TfrxDesignerCommands::Select(const std::vector<TfrxComponent*>& objects)
{
    // Replaces the form's shared selection with a copy of the list, then redraws and announces the
    // change, so listeners find the new selection in place.
    form_.SelectedObjects() = objects;
    form_.Workspace()->UpdateView();
    form_.SelectionChanged(this);
}

void TfrxDesignerCommands::SelectAll()
{
    if (form_.Page() == nullptr) {
        form_.CodeWindow()->SelectAll();
        return;
    }
    // Chooses whose children are taken. With one band selected it is that band, with one object on
    // a band it is that band too, so its neighbours are selected, and in other cases it is the
    // page.
    TfrxComponent* container = form_.Page();
    const auto& selected = form_.SelectedObjects();
    if (selected.size() == 1) {
        if (dynamic_cast<TfrxBand*>(selected.front()) != nullptr)
            container = selected.front();
        else if (dynamic_cast<TfrxBand*>(selected.front()->Parent()) != nullptr)
            container = selected.front()->Parent();
    }
    // An empty container leaves the selection as it is, so an empty band stays selected instead of
    // nothing being selected.
    if (!container->Objects().empty())
        Select(container->Objects());
}

void TfrxDesignerCommands::SelectAllOfType(bool onPage)
{
    if (form_.Page() == nullptr || form_.SelectedObjects().size() != 1)
        return;
    TfrxComponent* sample = form_.SelectedObjects().front();
    // The wider search covers the whole page, the narrower one what lies under the object's
    // parent. An object without a parent has no neighbours to look through.
    TfrxComponent* within = onPage ? form_.Page() : sample->Parent();
    if (within == nullptr)
        return;
    std::vector<TfrxComponent*> same;
    // Comparing the addresses of the class descriptions matches the exact class. An object of a
    // derived class is not taken, which a dynamic_cast would do.
    for (TfrxComponent* c : within->AllObjects())
        if (&c->ClassInfo() == &sample->ClassInfo())
            same.push_back(c);
    Select(same);
}

// --- pages ----------------------------------------------------------------------

void TfrxDesignerCommands::NewPage(bool dialog)
{
    if (!form_.CheckOp(drDontCreatePage))
        return;
    TfrxReport* report = form_.FReport();
    form_.Lock();
    TfrxComponent* page = nullptr;
    if (dialog) {
        page = new TfrxDialogPage(report);
        page->CreateUniqueName();
        page->SetBounds(265, 150, 300, 200);
        // Without a designer component the dialog page keeps the font it was created with.
        if (const TfrxDesigner* comp = frxDesignerComp())
            page->SetFont(comp->DefaultFont());
    } else {
        // A report made for dot matrix printers gets a page of that kind, so its pages stay alike.
        auto* reportPage = report->DotMatrixReport() ? new TfrxDMPPage(report) : new TfrxReportPage(report);
        reportPage->CreateUniqueName();
        reportPage->SetDefaults();
        page = reportPage;
    }
    // The new page was added to the report last, so its index is one less than the page count: the
    // third page has index 2.
    form_.ReloadPages(report->PagesCount() - 1);
    form_.SetModified(true);
}

void TfrxDesignerCommands::MovePageTab(int from, int to)
{
    // Tab 0 is the code page and tab 1 the first page: neither moves, and
    // nothing takes their places.
    TfrxReport* report = form_.FReport();
    // A drop outside the tabs arrives as -1 and is refused by the lower limit. With 5 pages the
    // tabs run from 0 to 5, so a tab number equal to the page count is still valid.
    if (from < 2 || to < 2 || from == to || from > report->PagesCount() || to > report->PagesCount()
        || !form_.TabChangeAllowed())
        return;
    form_.Lock();
    // A tab shows the page with the next lower index, as the code page takes tab 0. Dragging tab 4
    // to tab 2 moves page index 3 to index 1, and that page is then shown.
    report->MoveObject(report->Pages(from - 1), to - 1);
    form_.ReloadPages(to - 1);
    form_.SetModified(true);
}

void TfrxDesignerCommands::DeletePage()
{
    TfrxComponent* page = form_.Page();
    if (!form_.CheckOp(drDontDeletePage) || page == nullptr)
        return;
    TfrxReport* report = form_.FReport();
    form_.Lock();
    if (dynamic_cast<TfrxReportPage*>(page) != nullptr) {
        // A subreport that prints through this page goes before it, since it would otherwise keep
        // pointing at a freed page.
        for (TfrxComponent* c : report->AllObjects())
            if (auto* subreport = dynamic_cast<TfrxSubreport*>(c);
                subreport != nullptr && subreport->SubPage() == page) {
                delete subreport;
                // The loop ends right after the deletion, so it does not walk on over a list that
                // held the object just freed.
                break;
            }
    }
    delete page;
    form_.ReloadPages(-2);
    form_.SetModified(true);
}

void TfrxDesignerCommands::PageSettings()
{
    auto* page = dynamic_cast<TfrxReportPage*>(form_.Page());
    if (!form_.CheckOp(drDontChangePageOptions) || page == nullptr)
        return;
    // A page that belongs to a subreport gets no settings dialog, so the command ends quietly.
    for (TfrxComponent* c : form_.FReport()->AllObjects())
        if (auto* subreport = dynamic_cast<TfrxSubreport*>(c); subreport != nullptr && subreport->SubPage() == page)
            return;
    TfrxPageEditorForm dialog(&form_);
    dialog.SetDesigner(&form_);
    dialog.SetUnits(form_.Units());
    if (dialog.exec() == QDialog::Accepted) {
        form_.SetModified(true);
        form_.UpdatePageDimensions();
    }
}

// --- find and replace -----------------------------------------------------------

void TfrxDesignerCommands::Find(bool replace)
{
    TfrxSearchDialog dialog(&form_);
    dialog.ReplacePanel->setVisible(replace);
    // On a design page the search starts at the first object in any case, so the choice of
    // starting at the top is switched off.
    if (form_.Page() != nullptr)
        dialog.TopCB->setEnabled(false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    findText_ = dialog.TextE->text();
    replaceText_ = dialog.ReplaceE->text();
    caseSensitive_ = dialog.CaseCB->isChecked();
    replacing_ = replace;
    // The position means an object's index on a design page and a character position in the code.
    // A new search starts at 0 in both.
    findIndex_ = 0;
    if (form_.Page() == nullptr && !dialog.TopCB->isChecked()) {
        // A caret standing past its line's end starts the search where the
        // line ends; its column would count on into the lines below.
        const TfrxSyntaxMemo* code = form_.CodeWindow();
        const QPoint caret = code->GetPos();
        const int length = int(code->Text().Strings(caret.y() - 1).size());
        // The caret column counts from 1. On a line of 10 characters a caret at column 15 stands
        // 15 - 1 - 10 = 4 past the end, so 4 is taken off; at column 8 the result is -3 and max
        // makes it 0.
        findIndex_ = code->GetPlainPos() - std::max(0, caret.x() - 1 - length);
    }
    form_.Action(QStringLiteral("FindNextCmd"))->setEnabled(true);
    Search();
}

void TfrxDesignerCommands::Search()
{
    // An answer All holds for one run, so Find Next asks again.
    replaceAll_ = false;
    bool found = false;
    // An answer All keeps the search going until nothing more is found.
    while (form_.Page() != nullptr ? SearchDesignPage() : SearchCodePage()) {
        found = true;
        // Without All the search stops at the first match and waits for Find Next.
        if (!replaceAll_)
            break;
    }
    // The message is for a run without any match. A replacement of all that ends because nothing
    // is left stays silent.
    if (!found)
        platform::MessageDlg(platform::Format(Res("dsTextNotFound"), {findText_}), platform::mtInformation,
                             platform::MsgDlgSet({platform::mbOK}));
}

// Asks about one match. The result says whether the search goes on and is false for Cancel alone,
// while replace says whether this match is changed.
bool TfrxDesignerCommands::MayReplace(bool& replace)
{
    replace = false;
    // A plain search has nothing to ask, so the match counts and stays unchanged.
    if (!replacing_)
        return true;
    if (replaceAll_) {
        replace = true;
        return true;
    }
    const int answer = platform::MessageDlg(platform::Format(Res("dsReplace"), {findText_}), platform::mtConfirmation,
                                            platform::MsgDlgSet({platform::mbYes, platform::mbNo, platform::mbCancel,
                                                                 platform::mbAll}));
    replaceAll_ = answer == platform::mrAll;
    replace = answer == platform::mrYes || answer == platform::mrAll;
    // No goes on with replace false, so the match is left as it is and Find Next moves past it.
    return answer != platform::mrCancel;
}

bool TfrxDesignerCommands::SearchDesignPage()
{
    const auto& objects = form_.Objects();
    // For a search that ignores case, both sides are put in capitals before they are compared.
    const QString needle = caseSensitive_ ? findText_ : findText_.toUpper();
    for (int i = findIndex_; i < int(objects.size()); ++i) {
        auto* memo = dynamic_cast<TfrxCustomMemoView*>(objects[size_t(i)]);
        // Objects without text are passed over. An empty search text would be contained in any
        // memo, so it is made to match nothing.
        if (memo == nullptr || findText_.isEmpty())
            continue;
        const QString text = caseSensitive_ ? memo->Text() : memo->Text().toUpper();
        if (!text.contains(needle))
            continue;
        // The position is moved past this memo before the question. All its matches are replaced
        // at once below, so it need not be visited again, even if the new text contains the old.
        findIndex_ = i + 1;
        // The memo is selected first, so the user sees what the question is about.
        Select({memo});
        bool replace = false;
        if (!MayReplace(replace))
            return false;
        if (replace) {
            QString changed = memo->Text();
            changed.replace(findText_, replaceText_, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive);
            memo->SetText(changed);
            form_.SetModified(true);
        }
        return true;
    }
    return false;
}

bool TfrxDesignerCommands::SearchCodePage()
{
    TfrxSyntaxMemo* code = form_.CodeWindow();
    if (!code->Find(findText_, caseSensitive_, findIndex_))
        return false;
    bool replace = false;
    if (!MayReplace(replace))
        return false;
    if (replace) {
        // The new text takes the place of the selected match. Putting a text of 3 characters in
        // place of one of 2 then shifts the position by 1.
        code->SetSelText(replaceText_);
        // Going on after the replacement, so a replacement that holds the
        // searched text is not found again and Replace All ends.
        findIndex_ += int(replaceText_.size()) - int(findText_.size());
        form_.SetModified(true);
    }
    return true;
}

// --- dialogs ----------------------------------------------------------------------

void TfrxDesignerCommands::NewItem()
{
    if (!form_.CheckOp(drDontCreateReport))
        return;
    TfrxNewItemForm dialog(&form_, &form_);
    dialog.exec();
}

void TfrxDesignerCommands::Options()
{
    TfrxOptionsEditor dialog(&form_);
    // Restoring the defaults changes the form itself while the dialog is open, and a later Cancel
    // does not take that back.
    dialog.OnRestoreDefaults = [this] { form_.RestoreState(true, false); };
    const QAction* connections = form_.findChild<QAction*>(QStringLiteral("ConnectionsMI"));
    dialog.Load(CurrentSettings(form_), form_.Workspace()->GridType(),
                connections != nullptr && connections->isVisible());
    const TfrxDesignerUnits units = form_.UserUnits();
    if (dialog.exec() == QDialog::Accepted) {
        // The settings are read from the form again rather than kept from before the dialog, so
        // defaults restored meanwhile are included. Apply then writes the dialog's values over
        // them.
        TfrxDesignerSettings s = CurrentSettings(form_);
        dialog.Apply(s);
        form_.SetGridSize(1, s.GridSize1);
        form_.SetGridSize(2, s.GridSize2);
        form_.SetGridSize(3, s.GridSize3);
        form_.SetGridSize(4, s.GridSize4);
        form_.SetShowGrid(s.ShowGrid);
        form_.SetGridAlign(s.GridAlign);
        form_.EditAfterInsert = s.EditAfterInsert;
        form_.Workspace()->SetShowBandCaptions(s.ShowBandCaptions);
        form_.DropFields = s.DropFields;
        form_.ShowStartup = s.ShowStartup;
        form_.Workspace()->SetFreeBandsPlacement(s.FreeBands);
        form_.Workspace()->SetGapBetweenBands(s.BandsGap);
        form_.CodeWindow()->SetFontNameSize(s.ScriptFontName, s.ScriptFontSize);
        form_.SetMemoFontName(s.MemoFontName);
        form_.SetMemoFontSize(s.MemoFontSize);
        form_.SetUseObjectFont(s.UseObjectFont);
        form_.SetWorkspaceColor(s.WorkspaceColor);
        form_.SetToolsColor(s.ToolsColor);
        form_.Workspace()->SetGridLCD(s.GridLCD);
        // The units are set just when they differ from those in use before the dialog opened.
        if (s.Units != int(units))
            form_.SetUserUnits(static_cast<TfrxDesignerUnits>(s.Units));
    }
    // This and the redrawing below also run after Cancel, as restored defaults may have changed
    // the form. The dialog grid takes its step from grid size 4 in both directions.
    if (form_.Workspace()->GridType() == TfrxGridType::gtDialog) {
        form_.Workspace()->SetGridX(form_.GridSize(4));
        form_.Workspace()->SetGridY(form_.GridSize(4));
    }
    form_.Workspace()->UpdateView();
    form_.CodeWindow()->viewport()->update();
}

void TfrxDesignerCommands::ReportData()
{
    if (!form_.CheckOp(drDontEditReportData))
        return;
    TfrxReportDataForm dialog(&form_);
    dialog.Report = form_.FReport();
    const TfrxDesigner* comp = frxDesignerComp();
    // Without a designer component the dialog is not in standalone mode.
    dialog.SetStandalone(comp != nullptr && comp->Standalone);
    if (dialog.exec() == QDialog::Accepted) {
        form_.SetModified(true);
        // The data tree shows the report's data, so it is rebuilt when the choice has changed.
        form_.UpdateDataTree();
    }
}

void TfrxDesignerCommands::ReportOptions()
{
    if (!form_.CheckOp(drDontChangeReportOptions))
        return;
    TfrxReportEditorForm dialog(&form_);
    dialog.SetDesigner(&form_);
    dialog.TemplatePath = form_.TemplatePath;
    if (dialog.exec() == QDialog::Accepted)
        form_.SetModified(true);
}

void TfrxDesignerCommands::Variables()
{
    if (!form_.CheckOp(drDontEditVariables))
        return;
    TfrxVarEditorForm dialog(&form_, form_.FReport());
    if (dialog.exec() == QDialog::Accepted) {
        form_.SetModified(true);
        // The variables are part of what the data tree shows, so accepting the editor rebuilds it.
        form_.UpdateDataTree();
    }
}

void TfrxDesignerCommands::ReportStyles()
{
    // Styles have no restriction of their own here and follow the one for the report options.
    if (!form_.CheckOp(drDontChangeReportOptions))
        return;
    TfrxStyleEditorForm dialog(&form_, form_.FReport());
    if (dialog.exec() == QDialog::Accepted) {
        // Text objects take the looks of their styles as they now are.
        form_.FReport()->Styles().Apply();
        // The style list of the formatting controls is filled again, as styles may have been
        // added, renamed or removed.
        form_.Palette()->FillStyles();
        form_.SetModified(true);
    }
}

void TfrxDesignerCommands::HelpContents()
{
    // The topic of what the user is working on.
    QString topic = QStringLiteral("TfrxDesignerForm");
    // The checks go from the page to the selection. On a dialog page the page's own class is the
    // topic, even with a control selected; a selected dialog component decides on the other design
    // pages.
    TfrxComponent* page = form_.Page();
    const auto& selected = form_.SelectedObjects();
    if (page == nullptr)
        topic = QStringLiteral("TfrxSyntaxMemo");
    else if (dynamic_cast<TfrxDialogPage*>(page) != nullptr)
        topic = page->ClassName();
    else if (!selected.empty() && dynamic_cast<TfrxDialogComponent*>(selected.front()) != nullptr)
        topic = selected.front()->ClassName();
    frxResources().Help(topic);
}

void TfrxDesignerCommands::Connections()
{
    TfrxConnEditorForm dialog;
    dialog.Report = form_.FReport();
    dialog.exec();
}

void TfrxDesignerCommands::TabOrder()
{
    TfrxTabOrderEditorForm dialog(&form_, &form_);
    if (dialog.exec() == QDialog::Accepted)
        form_.SetModified(true);
    form_.SetPage(form_.Page());
}

void TfrxDesignerCommands::RevertInherited(bool withChildren)
{
    bool reset = false;
    // Objects that were not inherited are skipped. If the selection has no inherited object, the
    // inspector and the modified mark are left alone.
    for (TfrxComponent* c : form_.SelectedObjects()) {
        if (!c->IsAncestor())
            continue;
        platform::TMemoryStream stream;
        // The reset goes through memory: the object is written with the ancestor-only flag on and
        // read back into itself. The flag is cleared at once, so that later saving is not
        // affected.
        c->SetAncestorOnlyStream(true);
        c->SaveToStream(stream, withChildren);
        c->SetAncestorOnlyStream(false);
        // Writing leaves the stream at its end, so it must be set back to the start or nothing
        // would be read.
        stream.SetPosition(0);
        c->LoadFromStream(stream);
        reset = true;
    }
    if (reset) {
        form_.UpdateInspector();
        form_.SetModified(true);
    }
}

// --- keys -------------------------------------------------------------------------

// --- keys -------------------------------------------------------------------------

bool TfrxDesignerCommands::InInspector() const
{
    // Works across a floating inspector too, as Within follows parents over window borders. With
    // no focus or no inspector it gives false.
    return Within(QApplication::focusWidget(), form_.ToolWindow(QStringLiteral("frxObjectInspector")));
}

void TfrxDesignerCommands::AddKeys()
{
    // Creates a hidden action on the form for a set of keys. Adding it to the form makes the
    // shortcut work, and keys_ lets RefreshCommandStates switch it off by name later.
    const auto key = [this](const char* name, QList<QKeySequence> keys, std::function<void()> run) {
        auto* action = new QAction(&form_);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        form_.addAction(action);
        QObject::connect(action, &QAction::triggered, &form_, std::move(run));
        keys_.insert(action->objectName(), action);
    };
    // The inspector's edit box keeps these keys for itself.
    const auto onDesignPage = [this](const char* command, QKeySequence keys) {
        // The command name is captured as a bare pointer, which holds because the callers pass
        // string literals.
        return [this, command, keys] {
            QWidget* focus = QApplication::focusWidget();
            if (InInspector() && focus != nullptr) {
                // The shortcut has already used up the real key press, so the edit box would never
                // get it. A new press is sent straight to the focused control, past the shortcuts,
                // so it does not come back here.
                QKeyEvent press(QEvent::KeyPress, keys[0].key(), keys[0].keyboardModifiers());
                QCoreApplication::sendEvent(focus, &press);
                return;
            }
            // The key follows the state of the command's action: where the action is disabled, the
            // key does nothing.
            if (QAction* a = form_.Action(QString::fromLatin1(command)); a != nullptr && a->isEnabled())
                a->trigger();
        };
    };
    const QKeySequence shiftInsert(Qt::SHIFT | Qt::Key_Insert);
    const QKeySequence ctrlInsert(Qt::CTRL | Qt::Key_Insert);
    const QKeySequence shiftDelete(Qt::SHIFT | Qt::Key_Delete);
    key("PasteKey", {shiftInsert}, onDesignPage("PasteCmd", shiftInsert));
    key("CopyKey", {ctrlInsert}, onDesignPage("CopyCmd", ctrlInsert));
    key("CutKey", {shiftDelete}, onDesignPage("CutCmd", shiftDelete));
    key("CodePageKey", {QKeySequence(Qt::CTRL | Qt::Key_E)}, [this] { form_.SwitchToCodeWindow(); });
    key("RunToCursorKey", {QKeySequence(Qt::Key_F4)}, [this] { form_.RunScript(false, true); });
    // The break point goes to the line of the caret, and the editor is redrawn to show the change.
    key("BreakPointKey", {QKeySequence(Qt::Key_F5)}, [this] {
        TfrxSyntaxMemo* code = form_.CodeWindow();
        code->ToggleBreakPoint(code->GetPos().y(), QString());
        code->viewport()->update();
    });
    key("StopScriptKey", {QKeySequence(Qt::CTRL | Qt::Key_F2)}, [this] { form_.StopScript(); });
    key("EvaluateKey", {QKeySequence(Qt::CTRL | Qt::Key_F7)}, [this] {
        // The key presses the toolbar's own button, so a disabled button also stops the key.
        if (auto* evaluate = form_.findChild<QToolButton*>(QStringLiteral("EvaluateB")))
            evaluate->click();
    });
    key("RunScriptKey", {QKeySequence(Qt::Key_F9)}, [this] { form_.RunScript(false, false); });
    key("StepScriptKey", {QKeySequence(Qt::Key_F7), QKeySequence(Qt::Key_F8)},
        [this] { form_.RunScript(true, false); });
    key("RedoKey", {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}, [this] {
        // Goes through the redo action rather than calling Redo, so the key obeys the same enabled
        // state as the menu item.
        if (QAction* redo = form_.Action(QStringLiteral("RedoCmd")); redo != nullptr && redo->isEnabled())
            redo->trigger();
    });
}

// Sends a key to the workspace when a dialog or data page is shown and the focus is elsewhere in
// the window. True means the key was used up.
bool TfrxDesignerCommands::PreviewKey(QKeyEvent& event)
{
    // The data page and dialog pages take the keys on their workspace.
    TfrxComponent* page = form_.Page();
    const bool workspacePage =
        dynamic_cast<TfrxDialogPage*>(page) != nullptr || dynamic_cast<TfrxDataPage*>(page) != nullptr;
    QWidget* focus = QApplication::focusWidget();
    // Keys stay where they are in the inspector, which needs them for typing, and in the
    // workspace, which gets them anyway. The forwarding flag stops a key that the workspace passes
    // on from being caught and forwarded again without end.
    if (forwardingKey_ || !workspacePage || InInspector() || Within(focus, form_.Workspace()))
        return false;
    // The workspace gets a copy, so accepting or ignoring it leaves the original event unchanged.
    QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.text(), event.isAutoRepeat(),
                   ushort(event.count()));
    forwardingKey_ = true;
    // The guard clears the flag on leaving the method by any way, as a flag left set would switch
    // the preview off for good.
    const platform::TScopeExit forwarded([this] { forwardingKey_ = false; });
    QCoreApplication::sendEvent(form_.Workspace(), &copy);
    return true;
}

} // namespace vizadivive
