#pragma once

#include "shell/engine_ports.h"

#include <array>
#include <memory>

namespace platform {
class TComponent;
}
namespace zivurozuzidev {
class TRMCompositeReport;
class TRMDBDataSet;
class TRMReport;
} // namespace zivurozuzidev

// The main window's ZivuroZuzidev report, RMGridReport1 (a grid report,
// whose new pages are grid pages), with the ten letter datasets
// "ARMDBDataSet" … "JRMDBDataSet" (aliases "A" … "J") beside it on one
// owner, where templates find them, and the composite report
// RMCompositeReport1 with the same settings (collation off by default),
// and the designer's host component RMDesigner1.
namespace shell {

class ZivuroZuzidevShellReport : public ReportEnginePort {
public:
    ZivuroZuzidevShellReport();
    ~ZivuroZuzidevShellReport() override;

    // A file refused, or whose reading stopped part-way, comes back as one
    // message naming it; a file read to its end with parts lost is said in
    // a box naming it, and loads. After a failed load the report keeps no
    // file name, and SetFileName does not give it one: a template that was
    // not read whole is never saved over.
    OperationResult LoadFromFile(const QString& fileName) override;
    void SetFileName(const QString& fileName) override;
    void BindDataSet(int letter, platform::TDataSet* dataSet) override;
    // The designer, modal; returns once it is closed.
    void DesignReport() override;
    // Both reports' previews save and export there.
    void SetExportFolder(const QString& folder) override;

    zivurozuzidev::TRMReport& Report() const { return *report_; }
    zivurozuzidev::TRMCompositeReport& CompositeReport() const { return *composite_; }
    zivurozuzidev::TRMDBDataSet& DataSet(int letter) const { return *dataSets_.at(static_cast<std::size_t>(letter)); }

private:
    std::unique_ptr<platform::TComponent> form_;
    zivurozuzidev::TRMReport* report_;
    zivurozuzidev::TRMCompositeReport* composite_;
    std::array<zivurozuzidev::TRMDBDataSet*, 10> dataSets_{};
    bool loaded_ = false;
};

} // namespace shell
