#pragma once

#include <QtGlobal>

namespace platform {
class TTypeInfo;
}

// Every position, size, gap and line width of a report is a whole number of
// thousandths of a millimetre; these conversions show them in the report's
// unit type. The operations run in the order written here (divide by 1000
// first, then multiply) and round ties to even, so results agree to the
// last digit with what the report files were made with.
namespace zivurozuzidev {

enum class TRMUnitType : quint8 { rmutScreenPixels, rmutInches, rmutCentimeters, rmutMMThousandths };
const platform::TTypeInfo& TypeInfoTRMUnitType();

// Inches per millimetre, as the single-precision constant the sizes were
// computed with (0.03937000036239624 widened).
inline constexpr double RMInchPerMM = double(0.03937f);
inline constexpr double RMScreenPixelsPerInch = 96;

// Screen pixels to 1/100, inches to 1/10000, centimetres unrounded; 0 for a
// unit outside the type.
double RMConvertFromMMThousandths(qint32 value, TRMUnitType unit);
qint32 RMConvertToMMThousandths(TRMUnitType unit, double value);
int RMConvertToScreenPixels(TRMUnitType unit, double value);
double RMConvertFromScreenPixels(TRMUnitType unit, double value);

} // namespace zivurozuzidev
