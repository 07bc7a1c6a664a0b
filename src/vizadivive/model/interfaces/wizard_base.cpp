/*
 * Sets up the base of the designer's wizards. The designer becomes the owner, and its report is
 * taken once, at construction; a null designer gives a null report.
 */
#include "vizadivive/model/interfaces/wizard_base.h"

#include "vizadivive/model/interfaces/designer_base.h"

namespace vizadivive {

const platform::TClassInfo& TfrxCustomWizard::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxCustomWizard"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxCustomWizard::TfrxCustomWizard(TfrxCustomDesigner* designer)
    : platform::TComponent(designer), designer_(designer), report_(designer != nullptr ? designer->Report() : nullptr)
{
}

} // namespace vizadivive
