/*
 * Keeps one list of wizard class records for the whole program and runs a chosen one to fill a
 * report. The list borrows its pointers, so a record must be unregistered before it goes away.
 * Running a wizard doesn't look at the list.
 */
#include "zivurozuzidev/designer/wizards/wizard_registry.h"

#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/report.h"

#include <algorithm>

namespace zivurozuzidev {

namespace {

std::vector<const TRMWizardClass*>& wizards()
{
    // Built on the first call, so a module can register from its own static initialisers.
    static std::vector<const TRMWizardClass*> list;
    return list;
}

} // namespace

void RMRegisterWizard(const TRMWizardClass* wizardClass)
{
    auto& list = wizards();
    if (wizardClass != nullptr && std::find(list.begin(), list.end(), wizardClass) == list.end())
        list.push_back(wizardClass);
}

void RMUnregisterWizard(const TRMWizardClass* wizardClass)
{
    auto& list = wizards();
    list.erase(std::remove(list.begin(), list.end(), wizardClass), list.end());
}

const std::vector<const TRMWizardClass*>& RMWizardList()
{
    return wizards();
}

void RMFreeWizardList()
{
    wizards().clear();
}

bool RMRunReportWizard(const TRMWizardClass& wizardClass, TRMReport& report)
{
    std::unique_ptr<TRMCustomReportWizard> wizard = wizardClass.Create();
    if (wizard == nullptr || !wizard->DoCreateReport())
        return false;
    platform::TMemoryStream stream;
    wizard->GetReportStream(stream);
    // Loading must begin at the first byte the wizard wrote.
    stream.SetPosition(0);
    return report.LoadFromStream(stream);
}

} // namespace zivurozuzidev
