#include "zivurozuzidev/objects/objects_startup.h"

#include "zivurozuzidev/objects/ole/ole_view.h"

namespace zivurozuzidev {

namespace {

bool started = false;

} // namespace

void RMObjectsStartup()
{
    if (started)
        return;
    started = true;
    RMRegisterOleObject();
}

void RMObjectsShutdown()
{
    if (!started)
        return;
    started = false;
    RMUnregisterOleObject();
}

} // namespace zivurozuzidev
