#pragma once

#include "vizadivive/designer/inspector/component_editors.h"
#include "vizadivive/designer/dialogs/editor_dialog_support.h"

#include <QListWidget>
#include <QPoint>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QMenu;
class QScrollArea;
class QSpinBox;
class QToolButton;

// The cross-tab in the designer: the dialog a double-click opens, which
// builds the structure (fields or level counts), each level's function,
// sort and subtotal, the display options and the style, with a live
// sample; it edits the cross-tab in place and puts it back on Cancel.
namespace vizadivive {

class TfrxCustomCrossView;
class TfrxDBCrossView;
class TfrxDataSet;
class TfrxStyleSheet;
class TfrxCrossEditorForm;

// One of the dialog's four lists: the dataset's fields, or the row, column
// or cell levels. Entries are dragged between them with plain mouse events,
// so nothing waits in a platform drag loop.
class TfrxCrossListBox : public QListWidget {
public:
    enum class TKind { Fields, Rows, Columns, Cells };
    TfrxCrossListBox(TKind kind, TfrxCrossEditorForm& form, QWidget* parent);
    TKind Kind() const { return kind_; }
    QStringList Entries() const;
    void SetEntries(const QStringList& entries);
    bool DragEnabled = true;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TKind kind_;
    TfrxCrossEditorForm& form_;
    int pressedRow_ = -1;
    QPoint pressedAt_;
};

class TfrxCrossEditorForm : public TfrxEditorDialog {
public:
    explicit TfrxCrossEditorForm(QWidget* owner);
    ~TfrxCrossEditorForm() override;

    // Shows the cross-tab in the controls and keeps a copy to go back to.
    void SetCross(TfrxCustomCrossView* cross);
    void done(int result) override;

    TfrxCustomCrossView* Cross() const { return cross_; }
    bool Updating() const { return updating_; }
    // The name the lists draw for a level's function and sort order.
    QString FunctionName(int level) const;
    QString SortName(TfrxCrossListBox::TKind kind, int level) const;
    // Whether the subtotal of the level below entry row of the axis shows.
    bool SubtotalShown(TfrxCrossListBox::TKind kind, int row) const;

private:
    friend class TfrxCrossListBox;
    enum class TChange { All, Rows, Columns, Cells, Options };

    void Place(QWidget* widget, int x, int y, int width, int height);
    void ApplyDialog(TChange change, bool refresh);
    void UpdateCaptions(TChange change, const QStringList& oldCells, int oldCellLevels);
    void FillDataSets();
    void DataSetChanged();
    void LoadFields();
    void LoadLists();
    void OptionClicked();
    void DimensionChanged(int tag, int value);
    void Swap();
    void RepaintPreview();
    void PaintPreview(QWidget& box);
    void BuildStyleMenu();
    void SaveStyle();
    TfrxDataSet* SelectedDataSet() const;
    static TChange ChangeOf(const TfrxCrossListBox* list);

    // From the lists' mouse handlers.
    void EntryPressed(TfrxCrossListBox& list, int row, int x, const QPoint& global);
    void CellReleased(int row, int x, const QPoint& global);
    void EntryDoubleClicked(TfrxCrossListBox& list, int row);
    void BeginDrag(TfrxCrossListBox& source, int row);
    bool Dragging() const { return dragSource_ != nullptr; }
    void EndDrag(const QPoint& global);

    TfrxCustomCrossView* cross_ = nullptr;
    std::unique_ptr<TfrxDBCrossView> backup_;
    std::unique_ptr<TfrxStyleSheet> styleSheet_;
    bool updating_ = false;
    TfrxCrossListBox* dragSource_ = nullptr;
    int dragRow_ = -1;
    // The level a menu opened for: the list and the entry.
    TfrxCrossListBox* menuList_ = nullptr;
    int menuRow_ = -1;

    QGroupBox* datasetL_;
    QComboBox* datasetCB_;
    TfrxCrossListBox* fieldsLB_;
    QGroupBox* dimensionsL_;
    QSpinBox* rowsE_;
    QSpinBox* columnsE_;
    QSpinBox* cellsE_;
    QGroupBox* structureL_;
    TfrxCrossListBox* columnsLB_;
    TfrxCrossListBox* rowsLB_;
    TfrxCrossListBox* cellsLB_;
    QToolButton* swapB_;
    QGroupBox* optionsL_;
    QScrollArea* previewSB_;
    QWidget* previewPB_;
    QToolButton* styleB_;
    QMenu* styleMenu_;
    QMenu* funcMenu_;
    QMenu* sortMenu_;
    QCheckBox* checks_[12];
};

class TfrxCrossEditor : public TfrxViewEditor {
public:
    using TfrxViewEditor::TfrxViewEditor;
    bool HasEditor() const override { return true; }
    bool Edit() override;
};

// The dialog as the component editor of both cross-tab kinds.
void frxCrossEditorsStartup();

} // namespace vizadivive
