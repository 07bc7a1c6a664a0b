#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class TStream;
}

// Report wizards: plug-ins that ask their own questions and hand over a
// complete report as a report stream. Modules register their wizard
// classes at start-up; the designer offers them when a new report starts.
namespace zivurozuzidev {

class TRMReport;

class TRMCustomReportWizard {
public:
    virtual ~TRMCustomReportWizard() = default;
    // Runs the wizard; true when a report was made.
    virtual bool DoCreateReport() = 0;
    // Appends the made report, as a report stream, to stream.
    virtual void GetReportStream(platform::TStream& stream) = 0;
};

struct TRMWizardClass {
    QString ClassName;
    // The text the wizard is offered under.
    QString ClassDescription;
    std::function<std::unique_ptr<TRMCustomReportWizard>()> Create;
};

// Appends the class unless one of that name is listed or it cannot be made.
void RMRegisterWizard(TRMWizardClass wizard);
// Shut-down: the list is emptied.
void RMUnregisterWizards();
// In registration order.
const std::vector<TRMWizardClass>& RMWizardList();

// Runs a wizard of that class and, when it made a report, loads its stream
// into report; false (the report unchanged) otherwise.
bool RMRunReportWizard(const TRMWizardClass& wizard, TRMReport& report);

} // namespace zivurozuzidev
