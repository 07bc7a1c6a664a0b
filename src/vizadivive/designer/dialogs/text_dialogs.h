#pragma once

#include "vizadivive/designer/dialogs/editor_dialog_support.h"
#include "vizadivive/model/components/hyperlink.h"

#include <QStringList>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QWidget;

namespace platform {
class TPicture;
}

// The dialogs that edit what an object holds: its text, a system text or
// aggregate, its hyperlink, a picture and a list of lines. The caller reads
// the result only after the dialog closed with OK.
namespace vizadivive {

class TfrxComboEdit;
class TfrxCustomMemoView;
class TfrxFormatEditorForm;
class TfrxHighlightEditorForm;
class TfrxView;

// A plain list of lines; Ctrl+Enter closes with OK, Escape cancels.
class TfrxStringsEditorForm : public TfrxEditorDialog {
public:
    explicit TfrxStringsEditorForm(QWidget* owner = nullptr);

    QPlainTextEdit* Memo() const { return memo_; }
    QStringList Lines() const;
    void SetLines(const QStringList& lines);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* memo_;
};

// Loads, copies, pastes and clears a picture; the caller copies the
// picture in before showing and back after OK.
class TfrxPictureEditorForm : public TfrxEditorDialog {
public:
    explicit TfrxPictureEditorForm(QWidget* owner = nullptr);
    ~TfrxPictureEditorForm() override;

    platform::TPicture* Picture() const { return picture_.get(); }
    void SetPicture(const platform::TPicture* value);

private:
    void Load();
    void Paste();
    void UpdateImage();

    std::unique_ptr<platform::TPicture> picture_;
    QLabel* image_;
    QStatusBar* status_;
};

// A system variable, an aggregate call or a plain text for a system-text
// object; with AggregateOnly, the aggregate builder of the text editor.
class TfrxSysMemoEditorForm : public TfrxEditorDialog {
public:
    explicit TfrxSysMemoEditorForm(QWidget* owner = nullptr);

    const QString& Text() const { return text_; }
    void SetText(const QString& value) { text_ = value; }
    bool AggregateOnly() const { return aggregateOnly_; }
    void SetAggregateOnly(bool value) { aggregateOnly_ = value; }

    // The aggregate the controls describe, without brackets.
    QString AggregateText() const;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Prepare();
    void DataBandChanged();
    void DataSetChanged();
    void UpdateSample();

    QString text_;
    bool aggregateOnly_ = false;
    bool prepared_ = false;
    QRadioButton* sysVariableRB_;
    QRadioButton* aggregateRB_;
    QRadioButton* textRB_;
    QComboBox* sysVariableCB_;
    QLineEdit* textE_;
    QGroupBox* groupBox1_;
    QGroupBox* groupBox2_;
    QWidget* aggregatePanel_;
    QComboBox* dataBandCB_;
    QComboBox* dataSetCB_;
    QComboBox* dataFieldCB_;
    QComboBox* functionCB_;
    TfrxComboEdit* expressionE_;
    QCheckBox* countInvisibleCB_;
    QCheckBox* runningTotalCB_;
    QLabel* sampleL_;
};

// What a click on the view in the preview does; OK writes the hyperlink of
// the chosen kind and leaves the fields of the other kinds alone.
class TfrxHyperlinkEditorForm : public TfrxEditorDialog {
public:
    explicit TfrxHyperlinkEditorForm(QWidget* owner = nullptr);

    TfrxView* View = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    // No help topic of its own.
    void keyPressEvent(QKeyEvent* event) override { QDialog::keyPressEvent(event); }

private:
    struct KindControls {
        QRadioButton* radio;
        QWidget* panel;
        QLineEdit* value;
        TfrxComboEdit* expression;
    };
    void Prepare();
    void KindClicked();
    TfrxHyperlinkKind SelectedKind() const;
    void LoadDetailVariables(const QString& fileName);
    void BrowseReport();

    bool prepared_ = false;
    KindControls kinds_[6];
    QLabel* hint2L_;
    QLineEdit* reportNameE_;
    QComboBox* reportParamCB_;
    QComboBox* reportPageCB_;
    QComboBox* reportPageParamCB_;
    QCheckBox* modifyAppearanceCB_;
};

// The text of a text object with its display formats and highlights on two
// more tabs; the hosted format and highlight dialogs write on OK.
class TfrxMemoEditorForm : public TfrxEditorDialog {
public:
    explicit TfrxMemoEditorForm(QWidget* owner = nullptr);
    ~TfrxMemoEditorForm() override;

    TfrxCustomMemoView* MemoView() const { return memo_; }
    void SetMemoView(TfrxCustomMemoView* value);
    // The edited text, after the dialog closed.
    const QString& Text() const { return text_; }
    // The text to start from instead of the object's own.
    void SetText(const QString& value)
    {
        text_ = value;
        textGiven_ = true;
    }
    QPlainTextEdit* Memo() const { return edit_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Prepare();
    void InsertExpression();
    void InsertAggregate();
    void SetWordWrap(bool on);

    TfrxCustomMemoView* memo_ = nullptr;
    QString text_;
    bool textGiven_ = false;
    std::unique_ptr<TfrxFormatEditorForm> format_;
    std::unique_ptr<TfrxHighlightEditorForm> highlight_;
    QTabWidget* pages_;
    QWidget* formatTS_;
    QWidget* highlightTS_;
    QPlainTextEdit* edit_;
    QToolButton* wordWrapB_;
};

} // namespace vizadivive
