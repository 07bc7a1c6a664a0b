#pragma once

#include <QHash>
#include <QString>
#include <vector>

// Which of the designer window's commands and formatting controls can be
// used in a given situation: one rule set, applied by the window after
// every selection change, page switch and outside modification.
namespace vizadivive {

class TfrxComponent;
class TfrxReport;

struct TfrxCommandSituation {
    TfrxReport* Report = nullptr;
    // The page shown; none on the code page.
    TfrxComponent* Page = nullptr;
    std::vector<TfrxComponent*> Selected;
    int ObjectsCount = 0;
    int UndoCount = 0;
    int RedoCount = 0;
    // The code window's own undo, which the undo command follows there.
    bool CodeCanUndo = false;
    bool ClipboardHasDesignerContent = false;
    bool Modified = false;
};

struct TfrxCommandStates {
    // By action or control name.
    QHash<QString, bool> Enabled;
    QHash<QString, bool> Visible;
    bool IsEnabled(const QString& name) const { return Enabled.value(name, true); }
};

TfrxCommandStates frxCommandStates(const TfrxCommandSituation& situation);

} // namespace vizadivive
