/*
 * Converts lengths between whole thousandths of a millimetre and the unit types, and describes the
 * unit enumeration to the runtime. Both pixel shortcuts pass through thousandths, so their results
 * are rounded just as a stored size is.
 */
#include "zivurozuzidev/core/model/units.h"

#include "platform/runtime/typeinfo.h"

#include <cmath>

namespace zivurozuzidev {

const platform::TTypeInfo& TypeInfoTRMUnitType()
{
    // The names stand in the order of the enumerators in the header, so position and ordinal
    // agree.
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMUnitType"),
        QStringList({"rmutScreenPixels", "rmutInches", "rmutCentimeters", "rmutMMThousandths"}));
    return info;
}

namespace {

// Nearest integer, ties to even (the default rounding mode).
double RoundEven(double value)
{
    return std::nearbyint(value);
}

qint32 ToInt32(double value)
{
    const double r = RoundEven(value);
    // Written as a negated range test so that NaN, which fails every comparison, gives 0 as well;
    // so does a value outside qint32, whose cast would be undefined.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return 0;
    return qint32(r);
}

} // namespace

double RMConvertFromMMThousandths(qint32 value, TRMUnitType unit)
{
    switch (unit) {
    case TRMUnitType::rmutScreenPixels:
        return RoundEven(value / 1000.0 * RMInchPerMM * RMScreenPixelsPerInch * 100) / 100;
    case TRMUnitType::rmutInches: return RoundEven(value / 1000.0 * RMInchPerMM * 10000) / 10000;
    case TRMUnitType::rmutCentimeters: return value / 10000.0;
    case TRMUnitType::rmutMMThousandths: return value;
    }
    return 0;
}

qint32 RMConvertToMMThousandths(TRMUnitType unit, double value)
{
    switch (unit) {
    case TRMUnitType::rmutScreenPixels: return ToInt32(value / RMScreenPixelsPerInch / RMInchPerMM * 1000);
    case TRMUnitType::rmutInches: return ToInt32(value / RMInchPerMM * 1000);
    case TRMUnitType::rmutCentimeters: return ToInt32(value * 10000);
    case TRMUnitType::rmutMMThousandths: return ToInt32(value);
    }
    return 0;
}

int RMConvertToScreenPixels(TRMUnitType unit, double value)
{
    // One inch becomes 25400.05, kept as 25400; that is 95.9998 pixels, rounded to 96.00 and then
    // to 96.
    return ToInt32(RMConvertFromMMThousandths(RMConvertToMMThousandths(unit, value), TRMUnitType::rmutScreenPixels));
}

double RMConvertFromScreenPixels(TRMUnitType unit, double value)
{
    return RMConvertFromMMThousandths(RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, value), unit);
}

} // namespace zivurozuzidev
