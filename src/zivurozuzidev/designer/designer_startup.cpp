#include "zivurozuzidev/designer/designer_startup.h"

namespace zivurozuzidev {

void RMDesignerStartup()
{
}

void RMDesignerShutdown()
{
}

} // namespace zivurozuzidev
