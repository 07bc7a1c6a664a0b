#include "vizadivive/model/report_base.h"

namespace vizadivive {

const platform::TClassInfo& TfrxReportBase::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxReportBase"), TfrxComponent::StaticClassInfo(), {});
    return info;
}

TfrxReportBase::TfrxReportBase(platform::TComponent* owner) : TfrxComponent(owner) {}

TfrxReportBase* frxReportOf(const TfrxComponent* component)
{
    return component ? dynamic_cast<TfrxReportBase*>(component->Report()) : nullptr;
}

} // namespace vizadivive
