#include "zivurozuzidev/core/pages.h"

// Calculating memos: totals a memo gathers while the report builds.
namespace zivurozuzidev {

void TRMReportPage::PrepareCalcMemos() {}

} // namespace zivurozuzidev
