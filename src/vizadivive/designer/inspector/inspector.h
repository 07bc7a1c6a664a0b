#pragma once

#include "platform/graphics/colors.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QScrollArea;
class QSplitter;
class QTabBar;
class QToolButton;

namespace platform {
class TCanvas;
class TComponent;
class TObject;
} // namespace platform

// The designer's object inspector: the published properties and the script
// events of the selected objects in a two-column grid the window paints
// itself, with an edit box, an ellipsis button and a drop-down list placed
// over the selected row, expandable sub-properties, a combo of the page's
// objects and a panel describing the selected property. Several selected
// objects show only what they share; a value typed or chosen goes into all.
namespace vizadivive {

class TfrxComponent;
class TfrxCustomDesigner;
class TfrxPopupForm;
class TfrxPropertyEditor;
class TfrxPropertyList;
struct TfrxPropertyItem;

class TfrxObjectInspector : public QWidget {
public:
    using TNotify = std::function<void(TfrxObjectInspector* sender)>;
    // Key presses reaching any of the inspector's controls go here first, so
    // that the designer's shortcuts work while the inspector has the focus;
    // true consumes the key.
    using TKeyPreview = std::function<bool(TfrxObjectInspector* sender, QKeyEvent* event)>;

    // The owner must be the designer; anything else raises before a control
    // is built. parent is the dock (or none for a floating window).
    explicit TfrxObjectInspector(platform::TComponent* owner, QWidget* parent = nullptr);
    ~TfrxObjectInspector() override;

    // Fills the object combo: one entry per object, "name: class".
    void SetObjects(const std::vector<TfrxComponent*>& objects);
    // Shows the selection's properties. The list is kept by reference (the
    // designer's own) and must outlive its use here; the combo writes the
    // chosen object into it.
    void SetSelectedObjects(std::vector<TfrxComponent*>* selection);
    // Shows objects of one's own choice, also objects that are not components.
    void Inspect(const std::vector<platform::TObject*>& objects);
    // Rebuilds the lists for the same selection.
    void UpdateProperties();

    int ItemIndex() const { return itemIndex_; }
    // Selects a visible row; writing the current index again commits a
    // pending edit and refreshes the row.
    void SetItemIndex(int value);
    // Height of the description panel.
    int Splitter1Pos() const;
    void SetSplitter1Pos(int value);
    // x of the column divider.
    int SplitterPos() const { return splitterPos_; }
    void SetSplitterPos(int value);
    // The divider's x at which every name of the rows on screen shows whole.
    int NameColumnWidth() const;
    void DisableUpdate() { disableUpdate_ = true; }
    void EnableUpdate() { disableUpdate_ = false; }
    // Background of the combo and the grid.
    void SetColor(platform::TColor color);
    // Commits a pending edit; the designer calls it before it closes, and
    // the inspector itself when the focus leaves it.
    void FormDeactivate();

    // The rows on screen, sub-properties of expanded items included.
    int RowCount() const { return int(rows_.size()); }
    int RowHeight() const { return rowHeight_; }
    // The editor of a visible row (none outside them).
    TfrxPropertyEditor* RowEditor(int row) const;
    // The properties shown (tab 0) and the events (tab 1).
    TfrxPropertyList* PropertyList() const { return propertyList_.get(); }
    TfrxPropertyList* EventList() const { return eventList_.get(); }
    // The drop-down while it is open, else none.
    QListWidget* PopupList() const;

    TNotify OnModify;
    TNotify OnSelectionChanged;
    TKeyPreview OnKeyPreview;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        TfrxPropertyItem* item;
        int level;
        TfrxPropertyList* list;
    };

    void BuildControls();
    void FormResize();
    void ApplySplitter1Pos();
    void ShowSelection(const std::vector<platform::TObject*>& objects);
    std::vector<platform::TObject*> SelectedList() const;
    TfrxPropertyList* ShownList() const;
    void Layout();
    void CollectRows(TfrxPropertyList* list, int level);
    void SetItemValue(const QString& value);
    // Marks a write through an editor: a refresh asked for meanwhile (an
    // object that replaces parts of itself, such as a barcode changing its
    // kind, or another selection shown while an error box of the write runs
    // its own event loop) would free the editor at work, so it waits until
    // the write ends.
    class TWriting;
    void Modified();
    void PlaceControls();
    void PaintGrid(platform::TCanvas& canvas);
    void PaintRow(platform::TCanvas& canvas, int row);
    void UpdateObjectEntry();
    int FindEntry(const platform::TObject* object) const;
    void AddEntry(platform::TObject* object);
    // Lists the objects in place of the list's entries, in the order AddEntry
    // gives them.
    void SetEntries(const std::vector<platform::TObject*>& objects);
    void SelectEntry(int index);
    void ObjectChosen(int index);
    void TabChanged(int index);
    void CallEditor();
    void DropDown();
    void PopupChosen(const QString& text);
    void ShowHint(const QString& text, QPoint at);
    void HideHint();
    void ToggleExpanded(int row);
    bool IsCheckBoxRow(int row) const;

    void GridMouseMove(QMouseEvent* event);
    void GridMousePress(QMouseEvent* event);
    void GridDoubleClick();
    bool EditKey(QKeyEvent* event);
    bool EditMousePress();

    TfrxCustomDesigner* designer_;
    std::unique_ptr<TfrxPropertyList> propertyList_;
    std::unique_ptr<TfrxPropertyList> eventList_;
    std::vector<TfrxComponent*>* selectedObjects_ = nullptr;
    std::vector<platform::TObject*> tempList_;
    bool inspecting_ = false;
    int writing_ = 0;
    bool refreshPending_ = false;
    std::vector<Row> rows_;
    int itemIndex_ = -1;
    QString lastPosition_;
    int rowHeight_ = 0;
    int splitterPos_ = 0;
    int split1Pos_ = 65;
    bool down_ = false;
    bool disableDblClick_ = false;
    qint64 tickCount_ = 0;
    bool disableUpdate_ = false;
    bool updatingObjectsCB_ = false;
    bool updatingPB_ = false;
    bool popupLBVisible_ = false;
    platform::TColor color_ = platform::clWindow;

    QComboBox* objectsCB_;
    QTabBar* tabs_;
    QWidget* backPanel_;
    QSplitter* splitter1_;
    QScrollArea* box_;
    QWidget* innerPanel_;
    QWidget* pb_;
    QLineEdit* edit1_;
    QWidget* editPanel_;
    QToolButton* editBtn_;
    QWidget* comboPanel_;
    QToolButton* comboBtn_;
    QFrame* hintPanel_;
    QLabel* propL_;
    QLabel* descrL_;
    QMenu* popupMenu1_;
    QPointer<TfrxPopupForm> popupForm_;
    QMetaObject::Connection focusWatch_;
    QListWidget* popupLB_ = nullptr;
};

} // namespace vizadivive
