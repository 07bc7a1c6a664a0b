#pragma once

#include <QKeySequence>
#include <QString>
#include <vector>

class QAction;
class QMenu;

// The designer window's commands: the action list with its names, menu
// categories, default captions, user-text keys and shortcuts, and the
// handlers behind the actions. The window creates the actions from the table
// and asks TfrxDesignerCommands for everything the file, preview and
// debugger commands do not do themselves.
namespace vizadivive {

class TfrxDesignerForm;

struct TfrxDesignerActionDef {
    const char* Name;
    const char* Category;
    const char* Caption;
    // The user-text key that replaces the caption; empty keeps it.
    const char* TextKey;
    QKeySequence Shortcut;
    bool Checkable = false;
};

// The action list in its order.
const std::vector<TfrxDesignerActionDef>& frxDesignerActionDefs();

// The edit, view, report and help commands and the rules that enable the
// window's commands. The window calls Execute for every action it does not
// handle itself and RefreshCommandStates after every selection change, page
// switch and outside modification.
class TfrxDesignerCommands {
public:
    explicit TfrxDesignerCommands(TfrxDesignerForm& form) : form_(form) {}

    // Runs the command of the named action; false when it has none here.
    bool Execute(const QString& actionName);
    void RefreshCommandStates();
    // Before the workspace's pop-up menu opens.
    void PreparePagePopup(QMenu& menu);

private:
    void ToggleRulers();
    void ToggleGuides();
    void DeleteGuides();

    TfrxDesignerForm& form_;
};

} // namespace vizadivive
