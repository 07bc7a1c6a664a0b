#pragma once

#include <QtGlobal>

// Small types of the report that the model's lower pieces already need.
namespace zivurozuzidev {

// What the report is doing: designing, printing, building or showing pages,
// or nothing.
enum class TRMDocMode : quint8 { rmdmDesigning, rmdmPrinting, rmdmPreviewing, rmdmNone };

// The band kinds, in the order of their numbers.
enum class TRMBandType : quint8 {
    rmbtReportTitle,
    rmbtReportSummary,
    rmbtPageHeader,
    rmbtPageFooter,
    rmbtHeader,
    rmbtFooter,
    rmbtMasterData,
    rmbtDetailData,
    rmbtOverlay,
    rmbtColumnHeader,
    rmbtColumnFooter,
    rmbtGroupHeader,
    rmbtGroupFooter,
    rmbtCrossHeader,
    rmbtCrossFooter,
    rmbtCrossMasterData,
    rmbtCrossDetailData,
    rmbtCrossGroupHeader,
    rmbtCrossGroupFooter,
    rmbtCrossChild,
    rmbtChild,
    rmbtNone,
};
inline constexpr int RMBandTypeCount = 22;

} // namespace zivurozuzidev
