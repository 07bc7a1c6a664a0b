#include "platform/data/data_module.h"

#include "platform/runtime/typeinfo.h"

namespace platform {

const TClassInfo& TDataModule::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TDataModule>(QStringLiteral("TDataModule"), TComponent::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TControlScrollBar::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TControlScrollBar"), TPersistent::StaticClassInfo(), {});
    return info;
}

} // namespace platform
