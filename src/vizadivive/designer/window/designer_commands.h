#pragma once

#include "vizadivive/designer/window/designer_command_states.h"

#include <QHash>
#include <QKeySequence>
#include <QString>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class QObject;
class QToolBar;
class QWidget;

// The designer window's commands: the action list with its names, menu
// categories, default captions, user-text keys and shortcuts, and the
// handlers behind the actions. The window creates the actions from the table
// and asks TfrxDesignerCommands for everything the file, preview and
// debugger commands do not do themselves.
namespace vizadivive {

class TfrxComponent;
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
    // Once the window's menus and toolbars exist: the alignment toolbar, the
    // menu items that are not actions, and the keys the window sees first.
    void Attach();
    // A key the focused control is about to get; true when the window took
    // it (the data page and dialog pages give keys to their workspace).
    bool PreviewKey(QKeyEvent& event);
    // A page tab dragged onto another: the page takes the target's place in
    // the report and among the tabs.
    void MovePageTab(int from, int to);

private:
    // The state of the window the rules of the commands read.
    TfrxCommandSituation Situation() const;
    // With one object selected the formatting controls show its font,
    // alignment, style and frame; otherwise the boxes are empty and the
    // buttons released.
    void ShowSelectionFormatting(const std::vector<TfrxComponent*>& selected);
    // Shows a hidden toolbar or tool window, hides a shown one.
    void ToggleWindow(QWidget& window);
    void ToggleRulers();
    void ToggleGuides();
    void DeleteGuides();
    void BuildAlignToolbar(QToolBar& bar);
    void Undo();
    void Redo();
    void Cut();
    void Copy();
    void Paste();
    void RefreshPaste();
    void SelectAll();
    void SelectAllOfType(bool onPage);
    void Select(const std::vector<TfrxComponent*>& objects);
    void NewPage(bool dialog);
    void DeletePage();
    void PageSettings();
    void Find(bool replace);
    void Search();
    bool SearchDesignPage();
    bool SearchCodePage();
    // The replace question unless All was answered; false ends the search.
    bool MayReplace(bool& replace);
    void NewItem();
    void Options();
    void Connections();
    void ReportData();
    void ReportOptions();
    void Variables();
    void ReportStyles();
    void HelpContents();
    void TabOrder();
    void RevertInherited(bool withChildren);
    void AddKeys();
    // Whether the inspector holds the focus.
    bool InInspector() const;

    TfrxDesignerForm& form_;
    // Set while PreviewKey hands a key to the workspace: a key the workspace
    // leaves goes on to its parents, and the focused one among them must not
    // hand it back.
    bool forwardingKey_ = false;
    // Where and what the last search looked for.
    QString findText_;
    QString replaceText_;
    bool caseSensitive_ = false;
    bool replacing_ = false;
    bool replaceAll_ = false;
    int findIndex_ = 0;
    // Items the component editor put into the page menu last time.
    std::vector<QAction*> editorItems_;
    // The keys of commands that only some pages offer, by name.
    QHash<QString, QAction*> keys_;
};

} // namespace vizadivive
