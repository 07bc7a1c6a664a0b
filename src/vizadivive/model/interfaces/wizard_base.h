#pragma once

#include "platform/runtime/components.h"

#include <QString>

// A wizard of the designer.
namespace vizadivive {

class TfrxComponent;
class TfrxCustomDesigner;

// A wizard of the designer: made with the designer as its owner, it works on
// the designer's report.
class TfrxCustomWizard : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxCustomWizard)
    explicit TfrxCustomWizard(TfrxCustomDesigner* designer);

    virtual QString GetDescription() const { return {}; }
    virtual bool Execute() = 0;

    TfrxCustomDesigner* Designer() const { return designer_; }
    TfrxComponent* Report() const { return report_; }

private:
    TfrxCustomDesigner* designer_;
    TfrxComponent* report_;
};

} // namespace vizadivive
