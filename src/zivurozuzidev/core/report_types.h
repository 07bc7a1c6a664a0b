#pragma once

#include <QtGlobal>

// Small types of the report that the model's lower pieces already need.
namespace zivurozuzidev {

// What the report is doing: designing, printing, building or showing pages,
// or nothing.
enum class TRMDocMode : quint8 { rmdmDesigning, rmdmPrinting, rmdmPreviewing, rmdmNone };

} // namespace zivurozuzidev
