/*
 * Holds the table of designer actions and runs the view commands among them. Execute takes an
 * action's name and either calls a toggle handler, deletes the page's guides, or looks the name up
 * in a second table that pairs toolbar actions with windows. The check mark on the action is the
 * shared state: the toggles copy it to the form or to a window, while ToolbarsCmd copies window
 * visibility back into the check marks. A name with no handler yields false, which leaves the
 * command to the caller.
 */
#include "vizadivive/designer/designer_commands.h"

#include "vizadivive/designer/designer_form.h"
#include "vizadivive/designer/designer_workspace.h"
#include "vizadivive/model/pages.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QToolBar>

namespace vizadivive {

const std::vector<TfrxDesignerActionDef>& frxDesignerActionDefs()
{
    using K = QKeySequence;
    // Built once, on the first call, and then handed out by reference, so callers may keep
    // pointers into it. An empty K() means the action has no default shortcut. The trailing true
    // marks an action as checkable; the handlers below that read isChecked depend on it, since a
    // QAction that is not checkable stays unchecked.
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
    // The window names cannot be derived from the action names: ExtraTBCmd belongs to ExtraToolsTB
    // and InspectorTBCmd to frxObjectInspector. A new toggle therefore needs a row here as well as
    // a checkable entry in the action table.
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
    // Null tells Execute that the action does not toggle a window.
    return nullptr;
}

} // namespace

bool TfrxDesignerCommands::Execute(const QString& actionName)
{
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
        // Goes through the whole action table and skips the entries without a window. Because
        // isVisible is also false when a parent is hidden, the check marks show what is on screen
        // at this moment.
        for (const TfrxDesignerActionDef& def : frxDesignerActionDefs()) {
            const QString name = QString::fromLatin1(def.Name);
            if (const char* window = ToggledWindow(name))
                if (auto* w = form_.findChild<QWidget*>(QString::fromLatin1(window)))
                    form_.Action(name)->setChecked(w->isVisible());
        }
        return true;
    }
    // The check mark decides, not the window's present state, so running the command twice with
    // the same mark changes nothing the second time.
    if (const char* window = ToggledWindow(actionName)) {
        if (auto* w = form_.findChild<QWidget*>(QString::fromLatin1(window)))
            w->setVisible(form_.Action(actionName)->isChecked());
        // The command counts as handled even when findChild finds no such window.
        return true;
    }
    return false;
}

void TfrxDesignerCommands::ToggleRulers()
{
    // Reads the mark instead of flipping a flag, so the form and the action end up equal.
    // ToggleGuides works the same way.
    form_.SetShowRulers(form_.Action(QStringLiteral("ShowRulersCmd"))->isChecked());
}

void TfrxDesignerCommands::ToggleGuides()
{
    form_.SetShowGuides(form_.Action(QStringLiteral("ShowGuidesCmd"))->isChecked());
}

void TfrxDesignerCommands::DeleteGuides()
{
    // The cast gives null for other page kinds and for no page at all; then nothing is redrawn and
    // the report is not marked as modified.
    if (auto* page = dynamic_cast<TfrxReportPage*>(form_.Page())) {
        page->ClearGuides();
        form_.Workspace()->update();
        form_.SetModified(true);
    }
}

void TfrxDesignerCommands::RefreshCommandStates() {}

void TfrxDesignerCommands::PreparePagePopup(QMenu&) {}

} // namespace vizadivive
