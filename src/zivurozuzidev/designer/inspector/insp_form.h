#pragma once

#include "platform/widgets/forms.h"

#include <QStringList>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QSplitter;
class QTabBar;

// The designer's object inspector window: a combo of the page's objects and
// pages, a "属性" and an "事件" tab over one property inspector, and a
// panel describing the current row. The designer docks it beside the page,
// fills it with the selected objects and hears its edits.
namespace zivurozuzidev {

class TRMPropertyInspector;
class TRMReport;

class TRMInspForm : public platform::TForm {
public:
    KELVORA_CLASS(TRMInspForm)
    explicit TRMInspForm(platform::TComponent* owner);
    ~TRMInspForm() override;

    void SetCurReport(TRMReport* report);
    void Localize();
    void BeginUpdate();
    void EndUpdate();
    // A new list while a value is being written waits until the write ends.
    void AddObject(platform::TObject* object);
    void AddObjects(const std::vector<platform::TObject*>& objects);
    void ClearObjects();
    // Shows the objects (replacing the list), waiting as AddObjects does;
    // the mode, when given, changes with the list and waits with it.
    void AssignObjects(const std::vector<platform::TObject*>& objects);
    void AssignObjects(const std::vector<platform::TObject*>& objects, bool readOnly);
    void SetCurrentObject(const QString& className, const QString& name);
    int SplitterPos() const;
    void SetSplitterPos(int value);
    int SplitterPos1() const;
    void SetSplitterPos1(int value);
    void RestorePos();
    QStringList Objects() const;
    // Rolls the window up to its caption, or back (the caption's double click).
    void ToggleRolledUp();
    // Whether a widget is part of this window.
    bool Owns(const QWidget* widget) const;

    TRMPropertyInspector* Insp() const { return FInsp; }
    QComboBox* CmbObjects() const { return FCmbObjects; }
    QTabBar* Tab() const { return FTab; }
    QLabel* LabelTitle() const { return FLabelTitle; }
    QLabel* LabelCommon() const { return FLabelCommon; }

    std::function<void(QStringList& list)> FOnGetObjects;
    std::function<void(const QString& name)> FOnSelectionChanged;
    // Called when the user picks an object in the combo: lets the designer
    // give the focus back to the page editor.
    std::function<void()> FOnFocusEditor;

private:
    void ShowDescription();
    // Refills the combo and selects the item of that name (none when gone).
    void FillCombo(const QString& name);
    void TabChanged(int index);
    void ApplyPending();

    QMenu* PopupMenu1;
    QAction* N11;
    QAction* N21;
    QAction* N31;
    QAction* N41;
    QTabBar* FTab;
    QComboBox* FCmbObjects;
    TRMPropertyInspector* FInsp;
    QWidget* FPanelTop;
    QSplitter* FSplitter1;
    QWidget* FPanelBottom;
    QWidget* FPanel2;
    QLabel* FLabelTitle;
    QLabel* FLabelCommon;
    QString FCurObjectClassName;
    // The object list the combo was last filled from, as given and as
    // shown (sorted): a page of thousands of objects is sorted and put in
    // the combo again only when its list changed.
    QStringList FComboSource;
    QStringList FComboItems;
    int FSaveHeight = 0;
    // The list (and mode) a write in progress keeps waiting, by handle: an
    // object freed meanwhile is not shown when the write ends.
    void StartPending(const std::vector<platform::TObject*>& objects, bool readOnly);
    bool FPending = false;
    std::vector<quint64> FPendingObjects;
    bool FPendingReadOnly = false;
};

} // namespace zivurozuzidev
