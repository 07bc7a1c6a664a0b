/*
 * Serves the shell's report port with one grid report and one composite report, both built in the
 * constructor on a common owner together with the designer's host component and ten datasets.
 * Templates are loaded, named and designed in the grid report, while the composite report shares
 * the window settings and the export folder. LoadFromFile records its outcome in loaded_, and
 * SetFileName obeys that flag, so a name given before a successful load has no effect.
 */
#include "shell/zivurozuzidev_report.h"

#include "platform/runtime/components.h"
#include "platform/runtime/scope_guards.h"
#include "platform/widgets/dialogs.h"
#include "shell/user_texts.h"
#include "zivurozuzidev/core/engine/composite_report.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"


namespace shell {

namespace {

// The settings both reports of the main window have.
void ApplyWindowSettings(zivurozuzidev::TRMReport& report)
{
    using namespace zivurozuzidev;
    report.SetUnitType(TRMUnitType::rmutScreenPixels);
    report.SetThreadPrepareReport(true);
    report.SetInitialZoom(TRMPreviewZoom::pzDefault);
    // Each rmpb value serves as a bit position, so a button is in the set when its bit is shifted
    // in here.
    report.SetPreviewButtons(TRMPreviewButtons(1u << rmpbZoom | 1u << rmpbLoad | 1u << rmpbSave | 1u << rmpbPrint |
                                               1u << rmpbFind | 1u << rmpbPageSetup | 1u << rmpbExit |
                                               1u << rmpbExport | 1u << rmpbNavigator));
    report.SaveReportOptions()->SetRegistryPath(QStringLiteral("Software\\ZivuroZuzidev\\ReportSettings\\"));
}

} // namespace

// form_ is declared first in the class and so exists before the two reports, which take it as
// their owner. The other members are plain pointers that this class never deletes.
ZivuroZuzidevShellReport::ZivuroZuzidevShellReport()
    : form_(std::make_unique<platform::TComponent>(nullptr)), report_(new zivurozuzidev::TRMGridReport(form_.get())),
      composite_(new zivurozuzidev::TRMCompositeReport(form_.get()))
{
    // The designer's host component, every option at its default.
    (new zivurozuzidev::TRMDesigner(form_.get()))->SetName(QStringLiteral("RMDesigner1"));
    report_->SetName(QStringLiteral("RMGridReport1"));
    ApplyWindowSettings(*report_);
    composite_->SetName(QStringLiteral("RMCompositeReport1"));
    ApplyWindowSettings(*composite_);
    composite_->SetDefaultCollate(false);
    for (int i = 0; i < static_cast<int>(dataSets_.size()); ++i) {
        // The index gives the letter: 0 makes "ARMDBDataSet" with alias "A", 9 makes
        // "JRMDBDataSet" with alias "J".
        const QString letter(QChar(u'A' + i));
        auto* ds = new zivurozuzidev::TRMDBDataSet(form_.get());
        ds->SetName(letter + QStringLiteral("RMDBDataSet"));
        ds->SetAliasName(letter);
        ds->SetVisible(true);
        dataSets_[static_cast<std::size_t>(i)] = ds;
    }
}

ZivuroZuzidevShellReport::~ZivuroZuzidevShellReport() = default;

OperationResult ZivuroZuzidevShellReport::LoadFromFile(const QString& fileName)
{
    // The report's own boxes would not say which file they mean: the shell
    // names it. A file whose reading stopped part-way is refused like one
    // that could not be read at all, so no designer shows (and saves) the
    // half of a template.
    zivurozuzidev::TRMReport& report = *report_;
    const bool showMessages = report.ShowLoadMessages();
    report.SetShowLoadMessages(false);
    {
        // The old setting returns when this block ends, before any box is shown below.
        const platform::TScopeExit restore([&] { report.SetShowLoadMessages(showMessages); });
        loaded_ = report.LoadFromFile(fileName);
    }
    if (loaded_ && !report.LoadStopped()) {
        // Lost parts only bring a warning; the empty result still tells the caller that the load
        // succeeded.
        if (!report.LoadErrors().isEmpty())
            platform::MessageBox(TemplatePartlyReadText(fileName, report.LoadErrors()),
                                 zivurozuzidev::RMLoadStr(47206), platform::MB_OK | platform::MB_ICONWARNING);
        return {};
    }
    QStringList reasons = loaded_ ? report.LoadErrors() : QStringList{report.LoadRefusal()};
    reasons.removeAll(QString());
    // An empty refusal was just removed from the list, so the general error text stands in and the
    // message has a reason.
    if (reasons.isEmpty())
        reasons << report.ErrorMsg();
    // A reading that stopped part-way still counted as loaded, so its name is cleared here, before
    // the flag that tells the two cases apart is reset.
    if (loaded_)
        report.SetFileName(QString());
    loaded_ = false;
    return {{TemplateNotReadText(fileName, reasons)}};
}

void ZivuroZuzidevShellReport::SetFileName(const QString& fileName)
{
    if (loaded_)
        report_->SetFileName(fileName);
}

void ZivuroZuzidevShellReport::BindDataSet(int letter, platform::TDataSet* dataSet)
{
    // The letter is an index from 0 to 9, so 2 binds dataset "C"; a number outside that range
    // throws from at().
    DataSet(letter).SetDataSet(dataSet);
}

void ZivuroZuzidevShellReport::DesignReport()
{
    report_->DesignReport();
}

void ZivuroZuzidevShellReport::SetExportFolder(const QString& folder)
{
    report_->SetPreviewInitialDir(folder);
    composite_->SetPreviewInitialDir(folder);
}

} // namespace shell
