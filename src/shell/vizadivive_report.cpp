#include "shell/vizadivive_report.h"

#include "platform/runtime/components.h"
#include "platform/runtime/scope_guards.h"
#include "shell/user_texts.h"
#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/engine/save_folder.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/report.h"

namespace shell {

VizaDiviveShellReport::VizaDiviveShellReport()
    : form_(std::make_unique<platform::TComponent>(nullptr)), report_(new vizadivive::TfrxReport(form_.get()))
{
    report_->SetName(QStringLiteral("frxReport1"));
    // The settings component the designer window reads; it assigns no
    // events, so the designer saves to the file the shell loaded.
    auto* designer = new vizadivive::TfrxDesigner(form_.get());
    designer->SetName(QStringLiteral("frxDesigner1"));
    for (int i = 0; i < static_cast<int>(dataSets_.size()); ++i) {
        const QString letter(QChar(u'A' + i));
        auto* ds = new vizadivive::TfrxDBDataset(form_.get());
        ds->SetName(letter + QStringLiteral("frxDBDataset"));
        ds->SetUserName(letter);
        dataSets_[static_cast<std::size_t>(i)] = ds;
    }
}

VizaDiviveShellReport::~VizaDiviveShellReport() = default;

OperationResult VizaDiviveShellReport::LoadFromFile(const QString& fileName)
{
    // A template that cannot be read comes back as one message naming the
    // file, which the shell shows instead of the report's own.
    vizadivive::TfrxEngineOptions& options = *report_->EngineOptions();
    const vizadivive::TfrxSilentMode mode = options.NewSilentMode();
    options.SetNewSilentMode(vizadivive::simSilent);
    {
        const platform::TScopeExit restore([&] { options.SetNewSilentMode(mode); });
        loaded_ = report_->LoadFromFile(fileName);
    }
    if (!loaded_) {
        QStringList reasons = report_->Errors();
        reasons.removeDuplicates();
        return {{TemplateNotReadText(fileName, reasons)}};
    }
    // The losses of a template that was read are said as the report says
    // them (its silent mode holds), with the file they belong to.
    if (QStringList losses = report_->Errors(); !losses.isEmpty()) {
        losses.sort();
        losses.removeDuplicates();
        vizadivive::frxReportError(TemplatePartlyReadText(fileName, losses), options.NewSilentMode());
    }
    return {};
}

void VizaDiviveShellReport::SetFileName(const QString& fileName)
{
    if (loaded_)
        report_->SetFileName(fileName);
}

void VizaDiviveShellReport::BindDataSet(int letter, platform::TDataSet* dataSet)
{
    DataSet(letter).SetDataSet(dataSet);
}

void VizaDiviveShellReport::DesignReport()
{
    report_->DesignReport(true, false);
}

void VizaDiviveShellReport::SetExportFolder(const QString& folder)
{
    vizadivive::frxSaveFolder() = folder;
}

void VizaDiviveShellReport::SetDataSetEnabled(int letter, bool enabled)
{
    DataSet(letter).SetEnabled(enabled);
}

void VizaDiviveShellReport::ClearDataSets()
{
    report_->DataSets().Clear();
}

void VizaDiviveShellReport::AddDataSet(int letter)
{
    report_->DataSets().Add(&DataSet(letter));
}

} // namespace shell
