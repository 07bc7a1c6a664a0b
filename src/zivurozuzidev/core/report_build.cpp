#include "zivurozuzidev/core/report.h"

// Building a report: the passes over its pages and their progress.
namespace zivurozuzidev {

void TRMReport::DoProgress(int pageNo, bool)
{
    if (OnProgress)
        OnProgress(pageNo);
}

} // namespace zivurozuzidev
