#pragma once

#include <QString>

namespace zivurozuzidev {
class TRMReport;
}

// The prepared pages of a report as text, for golden comparisons: a line
// "page N" per page, then a line per object: class, name, left, top, width,
// height (thousandths of a millimetre) and its text with line breaks shown
// as "|".
namespace zztest {

QString DumpPreparedPages(zivurozuzidev::TRMReport* report);

// The same after the pages went through a prepared-report file: saved,
// then loaded into the report again.
QString DumpAfterFileRoundTrip(zivurozuzidev::TRMReport* report);

} // namespace zztest
