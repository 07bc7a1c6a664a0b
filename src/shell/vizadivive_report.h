#pragma once

#include "shell/engine_ports.h"

#include <array>
#include <memory>

namespace platform {
class TComponent;
}
namespace vizadivive {
class TfrxDBDataset;
class TfrxReport;
} // namespace vizadivive

// The main window's VizaDivive report, frxReport1, with the ten letter
// datasets "AfrxDBDataset" … "JfrxDBDataset" (user names "A" … "J") beside
// it on one owner, where templates find them by name.
namespace shell {

class VizaDiviveShellReport : public VizaDiviveReportPort {
public:
    VizaDiviveShellReport();
    ~VizaDiviveShellReport() override;

    // A template that could not be read comes back as one message naming
    // the file and the reasons; the problems of one that was read the report
    // shows itself. After a failed load the report keeps no file name, and
    // SetFileName does not give it one: a template that was not read is
    // never saved over.
    OperationResult LoadFromFile(const QString& fileName) override;
    void SetFileName(const QString& fileName) override;
    void BindDataSet(int letter, platform::TDataSet* dataSet) override;
    void DesignReport() override;
    void SetExportFolder(const QString& folder) override;
    void SetDataSetEnabled(int letter, bool enabled) override;
    void ClearDataSets() override;
    void AddDataSet(int letter) override;

    vizadivive::TfrxReport& Report() const { return *report_; }
    vizadivive::TfrxDBDataset& DataSet(int letter) const { return *dataSets_.at(static_cast<std::size_t>(letter)); }

private:
    std::unique_ptr<platform::TComponent> form_;
    vizadivive::TfrxReport* report_;
    std::array<vizadivive::TfrxDBDataset*, 10> dataSets_{};
    bool loaded_ = false;
};

} // namespace shell
