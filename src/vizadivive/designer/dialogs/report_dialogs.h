#pragma once

#include "platform/widgets/text_boxes.h"
#include "vizadivive/designer/dialogs/connections_editor.h"
#include "vizadivive/designer/dialogs/editor_dialog_support.h"

#include <QPlainTextEdit>
#include <QPoint>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace platform {
class TPicture;
}

// The dialogs that edit the whole report (its settings and the datasets it
// uses) and the expression dialog that every expression field asks through
// the designer. Only OK writes back.
namespace vizadivive {

class TfrxCustomDesigner;
class TfrxReport;

// The data tree as the expression and variables editors embed it: its
// controls move into a panel of the dialog, a double-click or a drop of one
// of its items inserts the item's name.
class TfrxEmbeddedDataTree {
public:
    virtual ~TfrxEmbeddedDataTree() = default;
    // Moves the tree's controls into parent, filling it.
    virtual void SetControlsParent(QWidget* parent) = 0;
    virtual void SetHintPanelHeight(int height) = 0;
    virtual void UpdateItems() = 0;
    virtual void UpdateSize() = 0;
    // The insertable name of the item under the cursor or selected; empty
    // when there is none.
    virtual QString GetFieldName() = 0;
    // The tab and scroll position, kept between showings by the dialog.
    virtual QPoint LastPosition() const = 0;
    virtual void SetLastPosition(QPoint value) = 0;
    // The MIME type of the tree's own drags.
    virtual QString MimeType() const = 0;

    std::function<void()> OnDblClick;
};

// Makes the data tree of report for a dialog: by default the designer's
// data tree window; a factory giving none leaves the dialogs without a tree.
using TfrxDataTreeFactory = std::function<std::unique_ptr<TfrxEmbeddedDataTree>(TfrxReport* report)>;
TfrxDataTreeFactory& frxEmbeddedDataTreeFactory();

class TfrxExpressionMemo;

// The factory's tree of report moved into panel, a double-click on one of its
// items inserting the item's name into memo; none without a tree.
std::unique_ptr<TfrxEmbeddedDataTree> frxEmbedDataTree(TfrxReport* report, TfrxExpressionMemo* memo, QWidget* panel,
                                                       int hintPanelHeight);

// A one-line memo that takes names dropped from the data tree at the caret.
class TfrxExpressionMemo : public platform::TPlainTextBox {
public:
    explicit TfrxExpressionMemo(QWidget* parent = nullptr);
    TfrxEmbeddedDataTree* Tree = nullptr;
    // Inserts the tree's current name at the caret and takes the focus.
    void InsertFieldName();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

// One expression with the report's data tree beside it.
class TfrxExprEditorForm : public TfrxEditorDialog {
public:
    explicit TfrxExprEditorForm(QWidget* owner = nullptr, TfrxReport* report = nullptr);
    ~TfrxExprEditorForm() override;

    TfrxExpressionMemo* ExprMemo() const { return exprMemo_; }
    TfrxEmbeddedDataTree* DataTree() const { return tree_.get(); }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TfrxReport* report_;
    std::unique_ptr<TfrxEmbeddedDataTree> tree_;
    TfrxExpressionMemo* exprMemo_;
    QWidget* panel_;
};

// What InsertExpression of the designer does: the expression dialog on expr;
// the edited text after OK, an empty one after Cancel.
QString frxEditExpression(QWidget* owner, TfrxReport* report, const QString& expr);

// Printer, copies, password, inheritance, description and version.
class TfrxReportEditorForm : public TfrxEditorDialog {
public:
    explicit TfrxReportEditorForm(QWidget* owner = nullptr);
    ~TfrxReportEditorForm() override;

    // The folder the templates to inherit from are listed from; a folder
    // chosen in the dialog replaces it.
    QString TemplatePath;
    // The template files of a folder; by default its ".fr3" files.
    std::function<QStringList(const QString& folder)> TemplateList;
    // Asks for a folder, starting at the one given; empty when cancelled.
    std::function<QString(const QString& start)> BrowseFolder;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Prepare();
    void FillTemplates();
    void ShowPicture();
    void UpdateDefaultButton();

    TfrxReport* report_ = nullptr;
    bool prepared_ = false;
    QStringList templates_;
    std::unique_ptr<platform::TPicture> picture_;
    QListWidget* printersLB_;
    QLineEdit* copiesE_;
    QCheckBox* collateCB_;
    QCheckBox* doublePassCB_;
    QCheckBox* printIfEmptyCB_;
    QLineEdit* passwordE_;
    QLineEdit* nameE_;
    QLineEdit* authorE_;
    QPlainTextEdit* descriptionE_;
    QLabel* pictureImg_;
    QLineEdit* majorE_;
    QLineEdit* minorE_;
    QLineEdit* releaseE_;
    QLineEdit* buildE_;
    QLabel* created1L_;
    QLabel* modified1L_;
    QLabel* inheritStateL_;
    QRadioButton* dontChangeRB_;
    QRadioButton* detachRB_;
    QRadioButton* inheritRB_;
    QLineEdit* pathE_;
    QListWidget* inheritLV_;
    QWidget* inheritTS_;
};

// Which datasets the report uses; in the standalone designer, which named
// connection.
class TfrxReportDataForm : public TfrxEditorDialog {
public:
    explicit TfrxReportDataForm(QWidget* owner = nullptr);

    TfrxReport* Report = nullptr;
    // Where the named connections are kept.
    TfrxConnectionStores Stores = TfrxConnectionStores::Standard();
    bool Standalone() const { return standalone_; }
    void SetStandalone(bool value) { standalone_ = value; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Prepare();

    bool standalone_;
    bool prepared_ = false;
    QListWidget* datasetsLB_;
};

} // namespace vizadivive
