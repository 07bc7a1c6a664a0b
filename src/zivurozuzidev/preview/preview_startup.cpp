#include "zivurozuzidev/preview/preview_startup.h"

namespace zivurozuzidev {

void RMPreviewStartup()
{
}

void RMPreviewShutdown()
{
}

} // namespace zivurozuzidev
