#pragma once

#include "zivurozuzidev/core/model/designer_base.h"

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace platform {
class TFontDialog;
}

// The text editor of a text object: its lines in a plain edit, with data
// fields, expressions and display formats inserted at the caret and the
// selection wrapped in the object's formatting tags. The designer keeps one
// editor and shows it for each object; only the word-wrap choice outlives a
// showing, and it is kept in the settings from one run to the next.
namespace zivurozuzidev {

class TRMCustomMemoView;

class TRMEditorForm : public QDialog, public TRMObjEditorForm {
public:
    explicit TRMEditorForm(QWidget* parent = nullptr);
    ~TRMEditorForm() override;

    // Loads the object's text, runs the dialog and, after OK with a changed
    // text, writes it back as one undo step. The modal result.
    int ShowEditor(TRMView* view) override;
    // Runs the dialog as it stands; true after OK.
    bool Execute();
    void Localize();

    QToolBar* ToolBar1;
    QToolBar* ToolBar2;
    QToolButton* btnInsDBField;
    QToolButton* btnInsExpr;
    QToolButton* btnInsFormat;
    QToolButton* btnCut;
    QToolButton* btnCopy;
    QToolButton* btnPaste;
    QToolButton* BtnWordWrap;
    QToolButton* btnOK;
    QToolButton* btnCancel;
    QToolButton* btnFont;
    QToolButton* btnBold;
    QToolButton* btnItalic;
    QToolButton* btnUnderline;
    QToolButton* btnSpan;
    QToolButton* btnSup;
    QToolButton* btnSub;
    QPlainTextEdit* FMemo;
    QStatusBar* StatusBar;
    QLabel* StatusPanel0;
    std::unique_ptr<platform::TFontDialog> FontDialog1;

    TRMView* FView = nullptr;
    QString FRowStr;
    QString FColStr;
    bool FDBFieldOnly = false;

    // The caret's place as the status bar shows it ("行:3列:1").
    void ShowPosition();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* AddButton(QToolBar* bar, const char* name, const QString& glyph);
    void InsertDBField();
    void InsertExpression();
    void InsertFormat();
    void InsertTag(const QString& open, const QString& close);
    void FontTag();
};

} // namespace zivurozuzidev
