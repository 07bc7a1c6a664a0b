#pragma once

#include "shell/template_library.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

class ShellPrompts;

// The template information dialog of Add, Modify and Copy: file name, alias
// and version, and one button whose mode number says what it does.
class Tfrm_reportinfo : public QDialog {
    Q_OBJECT
public:
    // refreshLists runs after a successful operation, before the dialog
    // closes, with the file name the operation wrote.
    Tfrm_reportinfo(const TemplateLibrary& library, const TUserTexts& texts, ShellPrompts& prompts,
                    std::function<void(const QString& fileName)> refreshLists, QWidget* parent = nullptr);

    // Fills the fields and the button for one operation; the old values are
    // those the template had when the dialog opened (empty for Add).
    void Prepare(TemplateKind kind, TemplateOperation operation, const QString& fileName, const QString& alias,
                 const QString& version, const QString& buttonCaption);

    int Mode() const;

    QLineEdit* edt_EnName;
    QLineEdit* edt_CnName;
    QLineEdit* edt_version;
    QPushButton* btn_ok;
    QString old_reportEnName;
    QString old_ReportAliasName;
    QString old_reportVersion;

    void btn_okClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    const TemplateLibrary& library_;
    const TUserTexts& texts_;
    ShellPrompts& prompts_;
    std::function<void(const QString& fileName)> refreshLists_;
    TemplateKind kind_ = TemplateKind::GridReport;
    TemplateOperation operation_ = TemplateOperation::Add;
    QLabel* lblEnName_;
    QLabel* lblCnName_;
    QLabel* lblVersion_;
};

} // namespace shell
