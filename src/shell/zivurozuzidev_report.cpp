#include "shell/zivurozuzidev_report.h"

#include "platform/runtime/components.h"
#include "zivurozuzidev/core/engine/composite_report.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"

#include <QFileInfo>

namespace shell {

namespace {

// Shorter than this the report refuses a file without a word.
constexpr qint64 MinimumReportBytes = 10;

// The settings both reports of the main window have.
void ApplyWindowSettings(zivurozuzidev::TRMReport& report)
{
    using namespace zivurozuzidev;
    report.SetUnitType(TRMUnitType::rmutScreenPixels);
    report.SetThreadPrepareReport(true);
    report.SetInitialZoom(TRMPreviewZoom::pzDefault);
    report.SetPreviewButtons(TRMPreviewButtons(1u << rmpbZoom | 1u << rmpbLoad | 1u << rmpbSave | 1u << rmpbPrint |
                                               1u << rmpbFind | 1u << rmpbPageSetup | 1u << rmpbExit |
                                               1u << rmpbExport | 1u << rmpbNavigator));
    report.SaveReportOptions()->SetRegistryPath(QStringLiteral("Software\\ZivuroZuzidev\\ReportSettings\\"));
}

} // namespace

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
    loaded_ = report_->LoadFromFile(fileName);
    if (loaded_)
        return {};
    const QFileInfo file(fileName);
    if (file.isFile() && file.size() < MinimumReportBytes)
        return {{QStringLiteral("无法读取报表模板“%1”：文件太短，不是报表文件").arg(fileName)}};
    OperationResult refused;
    refused.refusedAndShown = true;
    return refused;
}

void ZivuroZuzidevShellReport::SetFileName(const QString& fileName)
{
    if (loaded_)
        report_->SetFileName(fileName);
}

void ZivuroZuzidevShellReport::BindDataSet(int letter, platform::TDataSet* dataSet)
{
    DataSet(letter).SetDataSet(dataSet);
}

void ZivuroZuzidevShellReport::DesignReport()
{
    report_->DesignReport();
}

} // namespace shell
