/*
 * Holds the slot for the designer factory, null until one is set, and the runtime class
 * description of the designer interface. The constructor just stores the report pointer and
 * preview flag; it does not own the report.
 */
#include "vizadivive/model/interfaces/designer_base.h"

namespace vizadivive {

TfrxDesignerClass& frxRegisteredDesignerClass()
{
    static TfrxDesignerClass cls = nullptr;
    return cls;
}

const platform::TClassInfo& TfrxCustomDesigner::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxCustomDesigner"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxCustomDesigner::TfrxCustomDesigner(platform::TComponent* owner, TfrxComponent* report, bool previewDesigner)
    : platform::TComponent(owner), report_(report), isPreviewDesigner_(previewDesigner)
{
}

} // namespace vizadivive
