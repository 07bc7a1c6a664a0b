/*
 * Supplies the class record of the preview control's base and constructs it without an owner,
 * leaving its lifetime to its creator.
 */
#include "vizadivive/model/preview_base.h"

namespace vizadivive {

const platform::TClassInfo& TfrxCustomPreview::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxCustomPreview"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxCustomPreview::TfrxCustomPreview() : platform::TComponent(nullptr) {}

} // namespace vizadivive
