#include "zivurozuzidev/objects/objects_startup.h"

namespace zivurozuzidev {

void RMObjectsStartup()
{
}

void RMObjectsShutdown()
{
}

} // namespace zivurozuzidev
