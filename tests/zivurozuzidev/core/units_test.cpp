/*
 * Pins the conversions between stored thousandths of a millimetre and display units with fixed
 * numbers, so that a changed factor or rounding step shows up.
 */
#include "zivurozuzidev/core/model/units.h"

#include <gtest/gtest.h>

using namespace zivurozuzidev;

namespace {

using U = TRMUnitType;

TEST(Units, ThousandthsConvertWithTheStoredRounding)
{
    // An inch is 25400 thousandths or 96 pixels. Pixels keep two decimals and inches four, so 1000
    // thousandths, 3.7795 pixels, give 3.78. An unknown unit such as U(9) gives 0.
    const struct {
        qint32 thousandths;
        U unit;
        double shown;
    } from[] = {
        {25400, U::rmutScreenPixels, 96.0},   {25400, U::rmutInches, 1.0},   {25400, U::rmutCentimeters, 2.54},
        {25400, U::rmutMMThousandths, 25400}, {1000, U::rmutScreenPixels, 3.78}, {1000, U::rmutInches, 0.0394},
        {26458, U::rmutScreenPixels, 100.0},  {264583, U::rmutScreenPixels, 1000.0}, {264583, U::rmutInches, 10.4166},
        {-1000, U::rmutScreenPixels, -3.78},  {7, U::rmutCentimeters, 0.0007}, {25400, U(9), 0},
    };
    for (const auto& c : from)
        EXPECT_DOUBLE_EQ(RMConvertFromMMThousandths(c.thousandths, c.unit), c.shown)
            << c.thousandths << " in unit " << int(c.unit);

    // A pixel is about 264.58 thousandths and is rounded only after multiplying, so two pixels
    // give 529, not twice 265. Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    const struct {
        U unit;
        double value;
        qint32 thousandths;
    } to[] = {
        {U::rmutScreenPixels, 1, 265},     {U::rmutScreenPixels, 2, 529},   {U::rmutScreenPixels, 96, 25400},
        {U::rmutScreenPixels, 100, 26458}, {U::rmutInches, 1, 25400},       {U::rmutCentimeters, 1, 10000},
        {U::rmutMMThousandths, 2.5, 2},    {U::rmutMMThousandths, 3.5, 4},  {U(4), 10, 0},
    };
    for (const auto& c : to)
        EXPECT_EQ(RMConvertToMMThousandths(c.unit, c.value), c.thousandths) << c.value << " in unit " << int(c.unit);
}

TEST(Units, ScreenPixelsRoundTripThroughThousandths)
{
    EXPECT_EQ(RMConvertToScreenPixels(U::rmutInches, 1), 96);
    // One centimetre is 10000 thousandths, or 37.795 pixels, and the result is a whole 38.
    EXPECT_EQ(RMConvertToScreenPixels(U::rmutCentimeters, 1), 38);
    EXPECT_EQ(RMConvertToScreenPixels(U::rmutScreenPixels, 100), 100);
    EXPECT_DOUBLE_EQ(RMConvertFromScreenPixels(U::rmutInches, 96), 1.0);
    EXPECT_DOUBLE_EQ(RMConvertFromScreenPixels(U::rmutCentimeters, 100), 2.6458);
    EXPECT_DOUBLE_EQ(RMConvertFromScreenPixels(U::rmutMMThousandths, 1), 265);
}

} // namespace
