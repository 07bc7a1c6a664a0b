#pragma once

#include "vizadivive/model/components/fills.h"
#include "vizadivive/model/components/frame.h"
#include "vizadivive/model/components/memo_view.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QListWidget;
class QVBoxLayout;
class QTabWidget;
class QToolButton;
class QWidget;

// The modal dialogs that edit how an object looks. Each works on its own
// copy; the caller reads the result only after the dialog closed with OK.
// OK first reads every number field: a text that is not a number keeps the
// dialog open with that field focused and selected and the conversion
// message shown, so a rejected edit never reaches the object.
namespace vizadivive {

class TfrxColorComboBox;
class TfrxFrameSampleControl;
class TfrxLineStyleControl;

// The text of a designer key, or fallback while the table has none.
QString frxDesignerText(const QString& key, const QString& fallback);

class TfrxFrameEditorForm : public QDialog {
public:
    explicit TfrxFrameEditorForm(QWidget* owner = nullptr);
    ~TfrxFrameEditorForm() override;

    // The working frame; reading it after OK gives the result.
    const TfrxFrame* Frame() const { return frame_.get(); }
    // Copies value into the working frame and shows it.
    void SetFrame(const TfrxFrame* value);

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SideClicked(quint8 side, bool state);
    void AllClicked();
    void NoneClicked();
    void ShadowWidthEdited(const QString& text);
    // Shows the frame in the controls; the line settings stay as they are.
    void Refresh();
    // The line width typed, or none after the conversion message was shown.
    bool ReadLineWidth(double& width);

    std::unique_ptr<TfrxFrame> frame_;
    TfrxFrameSampleControl* sample_;
    TfrxLineStyleControl* lineStyle_;
    TfrxColorComboBox* lineColor_;
    TfrxColorComboBox* shadowColor_;
    QComboBox* lineWidth_;
    QComboBox* shadowWidth_;
    QCheckBox* shadow_;
    QLabel* shadowWidthL_;
    QLabel* shadowColorL_;
    QToolButton* top_;
    QToolButton* bottom_;
    QToolButton* left_;
    QToolButton* right_;
    bool refreshing_ = false;
};

class TfrxFillEditorForm : public QDialog {
public:
    explicit TfrxFillEditorForm(QWidget* owner = nullptr);
    ~TfrxFillEditorForm() override;

    // The working fill of the active tab; reading it after OK gives the result.
    const TfrxCustomFill* Fill() const;
    // Copies value into the working fill of its kind and shows that tab.
    void SetFill(const TfrxCustomFill* value);
    bool IsSimpleFill() const { return isSimpleFill_; }
    // Brush fills only (shapes): the gradient and glass tabs are hidden.
    void SetIsSimpleFill(bool value);

    void done(int result) override;

private:
    void LoadControls();
    // The glass blend typed, or false after the conversion message was shown.
    bool ReadBlend(double& blend);

    TfrxBrushFill brush_;
    TfrxGradientFill gradient_;
    TfrxGlassFill glass_;
    bool isSimpleFill_ = false;
    bool loading_ = false;
    QTabWidget* tabs_;
    QWidget* sample_;
    QComboBox* brushStyle_;
    TfrxColorComboBox* brushBackColor_;
    TfrxColorComboBox* brushForeColor_;
    QComboBox* gradientStyle_;
    TfrxColorComboBox* gradientStartColor_;
    TfrxColorComboBox* gradientEndColor_;
    QComboBox* glassOrientation_;
    TfrxColorComboBox* glassColor_;
    QLineEdit* glassBlend_;
    QCheckBox* glassHatch_;
};

// Edits how the values of a text object's bracketed expressions are shown:
// one format for each expression of the text, in order. The text editor
// hosts its controls in a tab of its own window.
class TfrxFormatEditorForm : public QDialog {
public:
    explicit TfrxFormatEditorForm(QWidget* owner = nullptr);
    ~TfrxFormatEditorForm() override;

    TfrxCustomMemoView* Memo() const { return memo_; }
    // Also takes the object's text as the text scanned for expressions.
    void SetMemo(TfrxCustomMemoView* value);
    const QString& MemoText() const { return memoText_; }
    void SetMemoText(const QString& value) { memoText_ = value; }

    // Moves the controls into host and fills them from the object.
    void HostControls(QWidget* host);
    // Moves them back; with OK the object takes the edited formats.
    void UnhostControls(int modalResult);
    // Lists the expressions of MemoText again, with the object's formats.
    void Reload();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Prepare();
    void ShowCurrent();
    void CategoryClicked(int category);
    void StoreCurrent();
    void WriteBack();

    TfrxCustomMemoView* memo_ = nullptr;
    QString memoText_;
    std::unique_ptr<TfrxFormatCollection> formats_;
    TfrxFormat* current_ = nullptr;
    bool prepared_ = false;
    QWidget* content_;
    QVBoxLayout* layout_;
    QListWidget* categories_;
    QListWidget* formatList_;
    QLineEdit* formatStr_;
    QLabel* formatStrL_;
    QLineEdit* separator_;
    QLabel* separatorL_;
    QComboBox* expressions_;
    QLabel* expressionL_;
};

// Edits the conditions under which a text object changes its font, fill,
// frame or visibility, tested in list order. The text editor hosts its
// controls in a tab of its own window.
class TfrxHighlightEditorForm : public QDialog {
public:
    explicit TfrxHighlightEditorForm(QWidget* owner = nullptr);
    ~TfrxHighlightEditorForm() override;

    TfrxCustomMemoView* MemoView() const { return memo_; }
    void SetMemoView(TfrxCustomMemoView* value) { memo_ = value; }
    // Asks for a condition starting from the given text; an empty answer
    // means cancelled. By default the designer of the object's report.
    std::function<QString(const QString&)> InsertExpression;

    // Moves the condition and style groups into host and fills them.
    void HostControls(QWidget* host);
    // With OK the object takes the edited highlights; the controls stay.
    void UnhostControls(int modalResult);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Prepare();
    void UpdateControls();
    TfrxHighlight* Selected() const;
    QString AskExpression(const QString& text) const;
    void Add();
    void Delete();
    void Edit();
    void Move(int by);
    void WriteBack();

    TfrxCustomMemoView* memo_ = nullptr;
    std::unique_ptr<TfrxHighlightCollection> highlights_;
    bool prepared_ = false;
    // Owned by the host after HostControls; freed with the dialog otherwise.
    QPointer<QWidget> conditionsGB_;
    QPointer<QWidget> styleGB_;
    QListWidget* list_;
    QWidget* sample_;
    QPushButton* deleteB_;
    QPushButton* editB_;
    QToolButton* upB_;
    QToolButton* downB_;
    QCheckBox* frameCB_;
    QCheckBox* fillCB_;
    QCheckBox* fontCB_;
    QCheckBox* visibleCB_;
    QToolButton* frameB_;
    QToolButton* fillB_;
    QToolButton* fontB_;
};

} // namespace vizadivive
