// The colour table: the 52 names in the platform's order, system colours
// through one fixed table, and colour text both ways.
#include "platform/graphics/colors.h"
#include "platform/runtime/exceptions.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(Colors, TheNamedTableKeepsThePlatformsOrder)
{
    const auto names = ColorNames();
    // Stops the test on a wrong count, since the checks below index up to 51.
    ASSERT_EQ(names.size(), 52u);
    EXPECT_STREQ(names[0].Name, "clBlack");
    EXPECT_STREQ(names[19].Name, "clMedGray");
    EXPECT_EQ(names[19].Value, 0xA4A0A0);
    EXPECT_STREQ(names[20].Name, "clActiveBorder");
    // System colours have the top bit set and are negative as signed numbers, so they are compared
    // as quint32.
    EXPECT_EQ(quint32(names[20].Value), 0xFF00000Au);
    EXPECT_STREQ(names[29].Name, "clDefault");
    EXPECT_EQ(names[29].Value, 0x20000000);
    EXPECT_STREQ(names[45].Name, "clNone");
    EXPECT_EQ(names[45].Value, 0x1FFFFFFF);
    EXPECT_STREQ(names[51].Name, "clWindowText");
    EXPECT_EQ(quint32(names[51].Value), 0xFF000008u);
}

TEST(Colors, SystemColoursResolveThroughTheFixedTable)
{
    struct TCase {
        TColor Color;
        TColor Rgb;
    };
    // clBtnFace is 0xFF00000F, and 0x8000000F reaches the same entry. An index with no entry, such
    // as FF, gives black, and an ordinary colour passes unchanged.
    for (const TCase& c : {TCase{clWindow, clWhite}, TCase{clWindowText, clBlack}, TCase{clBtnFace, RGB(240, 240, 240)},
                           TCase{clHighlight, RGB(0, 120, 215)}, TCase{TColor(0x8000000F), RGB(240, 240, 240)},
                           TCase{clRed, clRed}, TCase{TColor(0xFF0000FF), clBlack}}) {
        EXPECT_EQ(ColorToRGB(c.Color), c.Rgb) << std::hex << c.Color;
    }
    EXPECT_EQ(ColorToQColor(clBtnFace), QColor(240, 240, 240));
    // TColor has red in its low byte and QRgb has blue there, so the two swap: clRed, 0x0000FF,
    // becomes 0xFFFF0000 with full alpha.
    EXPECT_EQ(ColorToRgb(clRed), 0xFFFF0000u);
    EXPECT_EQ(RgbToColor(0xFF0000FFu), clBlue);
}

TEST(Colors, ColourTextBothWays)
{
    TColor c = 0;
    EXPECT_TRUE(IdentToColor(QStringLiteral("clred"), c));
    EXPECT_EQ(c, clRed);
    EXPECT_FALSE(IdentToColor(QStringLiteral("nosuch"), c));
    EXPECT_EQ(ColorToString(clBtnFace), QStringLiteral("clBtnFace"));
    EXPECT_EQ(ColorToString(0x123456), QStringLiteral("$00123456"));
    EXPECT_EQ(StringToColor(QStringLiteral("$00123456")), 0x123456);
    // A decimal number is the colour's value itself: 255 fills the low byte, red, and -16777201 is
    // 0xFF00000F as a signed 32-bit number.
    EXPECT_EQ(StringToColor(QStringLiteral("255")), clRed);
    EXPECT_EQ(StringToColor(QStringLiteral("-16777201")), clBtnFace);
    EXPECT_THROW(StringToColor(QStringLiteral("red")), EConvertError);
}

} // namespace
