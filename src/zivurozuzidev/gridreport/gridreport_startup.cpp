#include "zivurozuzidev/gridreport/gridreport_startup.h"

namespace zivurozuzidev {

void RMGridReportStartup()
{
}

void RMGridReportShutdown()
{
}

} // namespace zivurozuzidev
