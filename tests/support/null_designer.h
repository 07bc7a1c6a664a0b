#pragma once

#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/report.h"

namespace testsupport {

// A designer without a window: the code is the report's script, expressions
// come back as they were asked, and the calls that would refresh a window do
// nothing. Tests derive from it to record or answer what they look at.
class NullDesigner : public vizadivive::TfrxCustomDesigner {
public:
    using TfrxCustomDesigner::TfrxCustomDesigner;
    platform::TStrings* GetCode() override
    {
        auto* report = dynamic_cast<vizadivive::TfrxReport*>(Report());
        return report != nullptr ? report->ScriptText() : nullptr;
    }
    QString InsertExpression(const QString& expr) override { return expr; }
    void Lock() override {}
    void ReloadPages(int) override {}
    void ReloadReport() override {}
    void UpdateDataTree() override {}
    void UpdatePage() override {}
    void UpdateInspector() override {}
    void DisableInspectorUpdate() override {}
    void EnableInspectorUpdate() override {}
};

} // namespace testsupport
