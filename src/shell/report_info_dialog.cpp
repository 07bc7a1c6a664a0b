/*
 * Shows a fixed-size form for one template operation and hands what the user typed to the template
 * library. Prepare must run before the dialog is shown, since it sets the kind, the operation and
 * the button caption that the constructor leaves open. A click on the button then fills blank
 * fields, applies the operation, refreshes the caller's lists and closes the dialog. The library,
 * texts and prompts are held by reference, so they must outlive the dialog.
 */
#include "shell/report_info_dialog.h"

#include "shell/shell_prompts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace shell {

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int top)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(16, top, 345, 16);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int top)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(16, top, 345, 22);
    return edit;
}

} // namespace

Tfrm_reportinfo::Tfrm_reportinfo(const TemplateLibrary& library, const TUserTexts& texts, ShellPrompts& prompts,
                                 std::function<void(const QString& fileName)> refreshLists, QWidget* parent)
    : QDialog(parent), library_(library), texts_(texts), prompts_(prompts), refreshLists_(std::move(refreshLists))
{
    setObjectName(QStringLiteral("frm_reportinfo"));
    setWindowTitle(QStringLiteral("报表信息"));
    setFixedSize(381, 229);
    lblEnName_ = MakeLabel(this, "Label1", QStringLiteral("报表名称(英文)"), 14);
    edt_EnName = MakeEdit(this, "edt_EnName", 32);
    lblCnName_ = MakeLabel(this, "Label2", QStringLiteral("报表名称(别名)"), 62);
    edt_CnName = MakeEdit(this, "edt_CnName", 80);
    lblVersion_ = MakeLabel(this, "Label3", QStringLiteral("版本号"), 102);
    edt_version = MakeEdit(this, "edt_version", 120);
    btn_ok = new QPushButton(this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setGeometry(54, 176, 251, 29);
    connect(btn_ok, &QPushButton::clicked, this, [this] { RunGuarded(prompts_, [this] { btn_okClick(); }); });
}

void Tfrm_reportinfo::Prepare(TemplateKind kind, TemplateOperation operation, const QString& fileName,
                              const QString& alias, const QString& version, const QString& buttonCaption)
{
    kind_ = kind;
    operation_ = operation;
    edt_EnName->setText(fileName);
    edt_CnName->setText(alias);
    edt_version->setText(version);
    // The name kept here reaches Apply as the old name, so the template can still be found after
    // the user edits the field.
    if (operation != TemplateOperation::Add) {
        old_reportEnName = fileName;
        old_ReportAliasName = alias;
        old_reportVersion = version;
    }
    btn_ok->setText(buttonCaption);
    btn_ok->setProperty("tag", ModeNumber(kind, operation));
}

// Reads back the tag Prepare put on the button; before Prepare the property is unset and this
// gives 0. The click itself goes by kind_ and operation_, not by this number.
int Tfrm_reportinfo::Mode() const
{
    return btn_ok->property("tag").toInt();
}

void Tfrm_reportinfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising, and
    // need no new captions.
    if (!event->spontaneous())
        FormShow();
}

void Tfrm_reportinfo::FormShow()
{
    setWindowTitle(texts_.Text(QStringLiteral("ini_ReportInfo")));
    lblEnName_->setText(texts_.Text(QStringLiteral("ini_ReportNameEn")));
    lblCnName_->setText(texts_.Text(QStringLiteral("ini_ReportNameAlias")));
    lblVersion_->setText(texts_.Text(QStringLiteral("ini_VersionNumber")));
}

void Tfrm_reportinfo::btn_okClick()
{
    // The defaults go into the fields themselves, so they stay visible if Apply fails. With the
    // name "sales" and the rest blank, Apply gets "sales", "sales" and "1".
    if (edt_CnName->text().isEmpty())
        edt_CnName->setText(edt_EnName->text());
    if (edt_version->text().isEmpty())
        edt_version->setText(QStringLiteral("1"));
    const LibraryResult result = library_.Apply(kind_, operation_, old_reportEnName, edt_EnName->text(),
                                                edt_CnName->text(), edt_version->text());
    // On failure the dialog stays open with the input kept, so the user can correct it and click
    // again.
    if (!result.ok) {
        prompts_.ShowMessage(result.message);
        return;
    }
    if (refreshLists_)
        refreshLists_(edt_EnName->text());
    accept();
}

} // namespace shell
