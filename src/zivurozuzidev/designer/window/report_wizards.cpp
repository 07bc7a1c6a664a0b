/*
 * Keeps the list of registered report wizards and runs one of them, carrying its report through a
 * memory stream into the caller's.
 */
#include "zivurozuzidev/designer/window/report_wizards.h"

#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/report.h"

namespace zivurozuzidev {

namespace {

std::vector<TRMWizardClass>& Wizards()
{
    // Built on the first call, so a module may register during static initialisation.
    static std::vector<TRMWizardClass> wizards;
    return wizards;
}

} // namespace

void RMRegisterWizard(TRMWizardClass wizard)
{
    if (!wizard.Create)
        return;
    // Names are compared without regard to case, and the first registration wins.
    for (const TRMWizardClass& listed : Wizards())
        if (listed.ClassName.compare(wizard.ClassName, Qt::CaseInsensitive) == 0)
            return;
    Wizards().push_back(std::move(wizard));
}

void RMUnregisterWizards()
{
    Wizards().clear();
}

const std::vector<TRMWizardClass>& RMWizardList()
{
    return Wizards();
}

bool RMRunReportWizard(const TRMWizardClass& wizard, TRMReport& report)
{
    std::unique_ptr<TRMCustomReportWizard> instance = wizard.Create();
    if (instance == nullptr || !instance->DoCreateReport())
        return false;
    platform::TMemoryStream stream;
    instance->GetReportStream(stream);
    // Writing left the position at the end; loading has to start at 0.
    stream.SetPosition(0);
    return report.LoadFromStream(stream);
}

} // namespace zivurozuzidev
