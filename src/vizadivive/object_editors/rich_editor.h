#pragma once

#include "platform/widgets/text_boxes.h"
#include "vizadivive/designer/inspector/component_editors.h"
#include "vizadivive/designer/dialogs/editor_dialog_support.h"
#include "vizadivive/objects/rich_edit.h"

#include <QTextEdit>
#include <memory>

class QButtonGroup;
class QComboBox;
class QFrame;
class QToolBar;
class QToolButton;

// The rich text object in the designer: its RTF editor (a modal window with
// a toolbar, a ruler of three indent markers and the text), the component
// editor a double-click opens it with, and the object's context-menu
// commands. The editor works on a copy of the object's text; only OK puts
// it back.
namespace vizadivive {

class TfrxRichView;
class TfrxFontComboBox;

// The editing control: a QTextEdit showing a rich-edit control's text at 96
// pixels per inch. The control's selection is the editor's. What the user
// types, deletes, cuts, pastes or drops asks the control first (protected
// text), and names the undo step it makes; a click on a link is told to the
// control. A change of the text, its formats or the selection repaints all
// the text shown, so that a line's underline shows wherever its font draws it.
class TRxUnicodeRichEdit : public platform::TRichTextBox {
public:
    explicit TRxUnicodeRichEdit(QWidget* parent);
    ~TRxUnicodeRichEdit() override;

    TRxRichEdit* RichEdit() const { return control_.get(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Repaints the whole visible text at every change the layout reports.
    void WatchLayout();
    // Whether the change may go ahead; it then names the next undo step.
    bool Ask(TUndoName kind, const QString& text, int start, int end);
    // The character under a point of the viewport, -1 for none.
    int CharacterAt(const QPoint& point) const;

    std::unique_ptr<TRxRichEdit> control_;
    TUndoName inserting_ = TUndoName::unPaste;
};

class TfrxRichEditorForm : public TfrxEditorDialog {
public:
    explicit TfrxRichEditorForm(QWidget* owner);
    ~TfrxRichEditorForm() override;

    // The object the editor shows; OK copies the text back into it.
    void SetRichView(TfrxRichView* view) { richView_ = view; }
    TRxUnicodeRichEdit* Editor() const { return richEdit1_; }
    void done(int result) override;

    // The markers' drag, as the mouse moves them (x relative to the marker).
    void MarkerDown(QWidget* marker, int x);
    void MarkerMove(QWidget* marker, int x);
    void MarkerUp(QWidget* marker);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SelectionChange();
    void OpenFile();
    void SaveFile();
    void ChooseFont();
    void InsertExpression();
    void StyleClick();
    void AlignClick(int tag);
    void BulletsClick();
    void FontNameChange(const QString& name);
    void FontSizeChange(const QString& size);
    // The starting folder of the file dialogs: the template's.
    QString TemplateFolder() const;

    TfrxRichView* richView_ = nullptr;
    bool dragging_ = false;
    int dragOfs_ = 0;
    bool updating_ = false;
    QToolBar* speedBar_;
    QWidget* ruler_;
    QFrame* rulerLine_;
    QWidget* firstInd_;
    QWidget* leftInd_;
    QWidget* rightInd_;
    QToolButton* boldB_;
    QToolButton* italicB_;
    QToolButton* underlineB_;
    QToolButton* bulletsB_;
    QToolButton* alignB_[4];
    QButtonGroup* alignGroup_;
    TfrxFontComboBox* fontNameCB_;
    QComboBox* fontSizeCB_;
    TRxUnicodeRichEdit* richEdit1_;
};

class TfrxRichEditor : public TfrxViewEditor {
public:
    using TfrxViewEditor::TfrxViewEditor;
    bool HasEditor() const override { return true; }
    bool Edit() override;
    void GetMenuItems() override;
    bool Execute(int tag, bool checked) override;
};

// The editor into the designer's registry of component editors.
void frxRichEditorsStartup();

} // namespace vizadivive
