/*
 * Lets the user pick a wizard or a template file and carries out the choice after the dialog
 * closes. The constructor builds two tabs with empty lists, and the first show fills them. Every
 * row stores an index, into the wizard collection or into templates_, which done() reads back to
 * call RunWizard or StartFromTemplate according to the current tab. Both work on the designer, so
 * without one OK just closes the dialog. A template replaces the designer's report in place, with
 * a copy in memory to go back to.
 */
#include "vizadivive/designer/dialogs/new_item_dialog.h"

#include "platform/runtime/exceptions.h"
#include "platform/widgets/image_list.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/interfaces/wizard_base.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vizadivive {

namespace {

QString Text(int key, const char* fallback)
{
    return frxDesignerText(QString::number(key), QString::fromLatin1(fallback));
}

QListWidget* ItemList(const char* name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(32, 32));
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setGridSize(QSize(96, 72));
    list->setWordWrap(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QIcon WizardIcon(int index)
{
    platform::TImageList* images = frxResources().WizardImages();
    // An index outside the list gives an empty icon, so a row without a picture still appears; -1
    // for a wizard that has none takes this way.
    if (images == nullptr || index < 0 || index >= images->Count())
        return {};
    return QIcon(QPixmap::fromImage(images->Image(index)));
}

} // namespace

TfrxNewItemForm::TfrxNewItemForm(TfrxCustomDesigner* designer, QWidget* parent) : QDialog(parent), designer_(designer)
{
    setObjectName(QStringLiteral("NewItemForm"));
    setWindowTitle(Text(5300, "New Item"));
    resize(329, 334);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("Pages"));
    auto* itemsTab = new QWidget(pages_);
    itemsTab->setObjectName(QStringLiteral("ItemsTab"));
    auto* templateTab = new QWidget(pages_);
    templateTab->setObjectName(QStringLiteral("TemplateTab"));
    // The items tab must be added first: done() takes tab index 0 to mean the wizards.
    pages_->addTab(itemsTab, Text(5301, "Items"));
    pages_->addTab(templateTab, Text(5302, "Templates"));

    itemsLV_ = ItemList("ItemsLV", itemsTab);
    auto* itemsLayout = new QVBoxLayout(itemsTab);
    itemsLayout->addWidget(itemsLV_);
    templateLV_ = ItemList("TemplateLV", templateTab);
    inheritCB_ = new QCheckBox(Text(5303, "Inherit the report"), templateTab);
    inheritCB_->setObjectName(QStringLiteral("InheritCB"));
    auto* templateLayout = new QVBoxLayout(templateTab);
    templateLayout->addWidget(templateLV_);
    templateLayout->addWidget(inheritCB_);
    for (QListWidget* list : {itemsLV_, templateLV_})
        connect(list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* ok = new QPushButton(Text(1, "OK"), this);
    ok->setObjectName(QStringLiteral("OkB"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(Text(2, "Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelB"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
}

void TfrxNewItemForm::showEvent(QShowEvent* event)
{
    // Show events come again whenever the dialog is reopened; a second Fill would append every row
    // and every template name once more.
    if (!filled_) {
        filled_ = true;
        Fill();
    }
    QDialog::showEvent(event);
}

void TfrxNewItemForm::Fill()
{
    TfrxWizardCollection& wizards = frxWizardCollection();
    for (int i = 0; i < wizards.Count(); ++i) {
        TfrxWizardItem& entry = wizards.GetWizardItem(i);
        // A wizard's own picture joins the shared list once for the program's
        // life, so opening the dialog again adds nothing.
        platform::TBitmap* picture = entry.WizardButtonBmp != nullptr ? entry.WizardButtonBmp : entry.ButtonBmp;
        // -1 means no image index has been given yet. The picture is added before the row is made,
        // because WizardIcon below needs the new index.
        if (entry.ButtonImageIndex == -1 && picture != nullptr) {
            frxResources().SetWizardImages(*picture);
            // The new picture is taken to be the last in the list: if the list now holds 7, its
            // index is 6. entry is a reference, so the index stays in the collection.
            entry.ButtonImageIndex = frxResources().WizardImages()->Count() - 1;
        }
        QString caption;
        if (entry.ClassRef != nullptr && entry.ClassRef->CanCreate()) {
            // The description is asked of an instance, so one is made without an owner and freed
            // at the end of this block. A class that cannot be created still gets a row, with an
            // empty caption, and RunWizard does nothing for it.
            std::unique_ptr<platform::TComponent> made(entry.ClassRef->CreateComponent(nullptr));
            if (auto* wizard = dynamic_cast<TfrxCustomWizard*>(made.get()))
                caption = wizard->GetDescription();
        }
        auto* item = new QListWidgetItem(WizardIcon(entry.ButtonImageIndex), caption, itemsLV_);
        item->setData(Qt::UserRole, i);
    }

    platform::TStringList list;
    if (designer_ != nullptr)
        designer_->GetTemplateList(list);
    for (int i = 0; i < list.Count(); ++i)
        templates_ << list.Strings(i);
    // Must come before the rows are made, since they store positions in the sorted list. The order
    // is by the whole string, though rows show just the file name: "a/z" comes before "b/a", so z
    // is listed above a.
    templates_.sort();
    for (int i = 0; i < templates_.size(); ++i) {
        auto* item = new QListWidgetItem(WizardIcon(5), QFileInfo(templates_[i]).fileName(), templateLV_);
        item->setData(Qt::UserRole, i);
    }
}

void TfrxNewItemForm::done(int result)
{
    // The base call comes first, so the dialog is hidden and its result set before a wizard opens
    // windows of its own. Under exec() the work below still finishes before exec() returns.
    QDialog::done(result);
    if (result != QDialog::Accepted || designer_ == nullptr)
        return;
    if (pages_->currentIndex() == 0) {
        // A list can have a current item that is not selected, so both are tested; OK with nothing
        // selected just closes.
        if (QListWidgetItem* item = itemsLV_->currentItem(); item != nullptr && item->isSelected())
            RunWizard(item->data(Qt::UserRole).toInt());
    } else if (QListWidgetItem* item = templateLV_->currentItem(); item != nullptr && item->isSelected()) {
        // value() gives an empty string for an index out of range, which StartFromTemplate
        // refuses.
        StartFromTemplate(templates_.value(item->data(Qt::UserRole).toInt()));
    }
}

void TfrxNewItemForm::RunWizard(int index)
{
    const TfrxWizardItem& entry = frxWizardCollection().GetWizardItem(index);
    if (entry.ClassRef == nullptr || !entry.ClassRef->CanCreate())
        return;
    // Made by its class with the designer as owner; freed here when done.
    std::unique_ptr<platform::TComponent> made(entry.ClassRef->CreateComponent(designer_));
    auto* wizard = dynamic_cast<TfrxCustomWizard*>(made.get());
    // The designer is marked modified only when the wizard reports success; a cancelled one leaves
    // the mark alone.
    if (wizard != nullptr && wizard->Execute())
        designer_->SetModified(true);
}

void TfrxNewItemForm::StartFromTemplate(const QString& fileName)
{
    auto* report = dynamic_cast<TfrxReport*>(designer_->Report());
    // The permission call stands last, so the user is not asked anything when there is no report
    // or no file to start from.
    if (report == nullptr || fileName.isEmpty() || !designer_->CheckPermission(true))
        return;
    designer_->Lock();
    // Set up before the report is touched, so the designer reloads on every way out below:
    // success, restore or an exception.
    const auto reload = qScopeGuard([this] { designer_->ReloadReport(); });

    // The report as it stands is saved before anything clears it, and its file name is kept beside
    // it to be set again after a restore.
    platform::TMemoryStream previous;
    report->SaveToStream(previous);
    const QString previousFileName = report->FileName();
    bool loaded = false;
    try {
        // When inheriting, the template's content is not loaded into this report. Without an
        // OnLoadTemplate handler a temporary report tries the file first, so a file that does not
        // load never gets as far as Clear(). With a handler the trial is skipped and the template
        // counts as loaded.
        if (inheritCB_->isChecked()) {
            // The parent is looked for from the program's folder, so the
            // report keeps finding it wherever it is saved beside the program.
            loaded = report->OnLoadTemplate || TfrxReport(nullptr).LoadFromFile(fileName, true);
            if (loaded) {
                report->Clear();
                report->SetFileName(QString());
                // With the program in /opt/app, the template /opt/app/templates/a is stored as
                // templates/a.
                report->SetParentReport(QDir(TfrxReport::GetApplicationFolder()).relativeFilePath(fileName));
            }
        } else if (report->OnLoadTemplate) {
            report->Clear();
            // The handler returns no result, so it counts as loaded unless it throws.
            report->OnLoadTemplate(report, fileName);
            loaded = true;
        } else {
            loaded = report->LoadFromFile(fileName, true);
        }
    } catch (const platform::Exception& e) {
        frxDesignerPrompts().ErrorMessage(e.Message());
        // Needed because the exception can come after loaded was set, for instance from
        // SetParentReport, and the half-changed report must then be restored.
        loaded = false;
    }
    if (!loaded) {
        // Saving left the position at the end of the stream; without the rewind there would be
        // nothing to read back.
        previous.SetPosition(0);
        report->LoadFromStream(previous);
        report->SetFileName(previousFileName);
        return;
    }
    // The new report has no file of its own, so it must not keep the name of the template or of
    // the report it replaced.
    report->SetFileName(QString());
}

void TfrxNewItemForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        frxResources().Help(QStringLiteral("TfrxNewItemForm"));
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vizadivive
