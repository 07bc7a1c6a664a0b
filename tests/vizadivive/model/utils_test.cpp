/*
 * Checks the free helper functions that turn texts into numbers, lists and bytes and back,
 * together with colours, device scale, rectangle areas and the cutting and drawing of bitmaps.
 * Most tests run a table of inputs through one function. Output lists often start with a stale
 * entry, so that a function which adds to its output instead of replacing it is caught. The bitmap
 * tests paint a few pixels of known colour and look for them at the place they should have moved
 * to.
 */
#include "vizadivive/model/texts/utils.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/exceptions.h"
#include "platform/widgets/image_list.h"
#include "vizadivive/model/components/component.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

using namespace vizadivive;

TEST(Utils, TextToFloatAcceptsEitherSeparator)
{
    // Spaces are dropped and a comma or a point may mark the decimals, but only once: "1.234,5"
    // and "1,2,3" are refused. frxIsValidFloat must agree with frxTextToFloat on each text.
    const struct {
        const char* text;
        double value;
    } good[] = {{"1 234,5", 1234.5}, {"0.25", 0.25}, {"-3,0", -3.0}, {" 7 ", 7.0}, {"1e3", 1000.0}};
    for (const auto& c : good) {
        EXPECT_DOUBLE_EQ(frxTextToFloat(QString::fromUtf8(c.text)), c.value) << c.text;
        EXPECT_TRUE(frxIsValidFloat(QString::fromUtf8(c.text)));
    }
    for (const char* bad : {"1.234,5", "", "abc", "1,2,3"}) {
        EXPECT_THROW(frxTextToFloat(QString::fromUtf8(bad)), platform::EConvertError) << bad;
        EXPECT_FALSE(frxIsValidFloat(QString::fromUtf8(bad)));
    }
    // Whole numbers are written without decimals, others with two, rounded: -0.126 gives "-0.13".
    EXPECT_EQ(frxFloatToText(3), QStringLiteral("3"));
    EXPECT_EQ(frxFloatToText(2.5), QStringLiteral("2.50"));
    EXPECT_EQ(frxFloatToText(-0.126), QStringLiteral("-0.13"));
    EXPECT_EQ(frxFloatToFixedText(1.5, 3, QLatin1Char(',')), QStringLiteral("1,500"));
}

TEST(Utils, SplittingTexts)
{
    // frxSplitText cuts at each separator and adds no empty piece after a trailing one.
    // frxSplitBySeparator cuts only at the first, so "a;b;" gives "a" and "b;", and its list is
    // empty when there is no separator or nothing in front of it.
    const struct {
        const char* text;
        QStringList splitText;
        QStringList bySeparator;
    } cases[] = {
        {"x", {"x"}, {}},
        {"a;b", {"a", "b"}, {"a", "b"}},
        {"a;b;", {"a", "b"}, {"a", "b;"}},
        {"a;;b", {"a", "", "b"}, {"a", ";b"}},
        {";a", {"", "a"}, {}},
        {";", {""}, {}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        QStringList list{QStringLiteral("stale")};
        frxSplitText(QString::fromUtf8(c.text), list, QLatin1Char(';'));
        EXPECT_EQ(list, c.splitText) << c.text;
        list = QStringList{QStringLiteral("stale")};
        frxSplitBySeparator(list, QString::fromUtf8(c.text), QLatin1Char(';'));
        EXPECT_EQ(list, c.bySeparator) << c.text;
    }
}

TEST(Utils, ExtractBracketedText)
{
    // Positions count from 1 and endPos is the last character of the closing bracket: 10 in the
    // first row, 5 for "<%a%>". Brackets within brackets are paired, and those inside quotes are
    // passed over. Without a closing bracket the scan ends at the last character and the result
    // stops before it, so "[abc" gives "ab".
    const struct {
        const char* text;
        const char* open;
        const char* close;
        int start;
        const char* result;
        int endPos;
        int startPos;
    } cases[] = {
        {"[a[b]']'c]d", "[", "]", 1, "a[b]']'c", 10, 1},
        {"x [\"]\" y] z", "[", "]", 3, "\"]\" y", 9, 3},
        {"<%a%> b", "<%", "%>", 1, "a", 5, 1},
        {"abc", "[", "]", 1, "", 1, 1},
        {"[abc", "[", "]", 1, "ab", 4, 1},
        {"[a]", "[", "]", 9, "", 9, 9},
        {"", "[", "]", 1, "", 1, 1},
    };
    for (const auto& c : cases) {
        QString result = QStringLiteral("stale");
        // Passed as a variable so that it can be checked afterwards: start and startPos are equal
        // in each row, as the function leaves the position alone.
        int startPos = c.start;
        int endPos = 0;
        frxExtractBracketedText(QString::fromUtf8(c.text), QString::fromUtf8(c.open), QString::fromUtf8(c.close),
                                result, endPos, startPos);
        EXPECT_EQ(result, QString::fromUtf8(c.result)) << c.text;
        EXPECT_EQ(endPos, c.endPos) << c.text;
        EXPECT_EQ(startPos, c.startPos) << c.text;
    }
}

TEST(Utils, ParsePageNumbers)
{
    // An open range such as "8-" runs to the last page, a backward one gives nothing, and repeated
    // pages are kept.
    const struct {
        const char* text;
        int lastPage;
        QStringList pages;
    } cases[] = {
        {"1,3-5,8-", 10, {"1", "3", "4", "5", "8", "9", "10"}},
        {" 2 - 4 , 7", 9, {"2", "3", "4", "7"}},
        {"5-3", 9, {}},
        {"", 9, {}},
        {"2,2", 9, {"2", "2"}},
        // Ranges stop at the last page; "1-999999999" must not fill memory.
        {"8-999999999", 10, {"8", "9", "10"}},
        // Beyond the last page: still no page at all, never every page.
        {"12-15", 10, {"12"}},
        {"1-999999999", 0, {"1"}},
    };
    for (const auto& c : cases) {
        QStringList list{QStringLiteral("stale")};
        frxParsePageNumbers(QString::fromUtf8(c.text), list, c.lastPage);
        EXPECT_EQ(list, c.pages) << c.text;
    }
    // An empty text is an empty list, but an empty part between commas raises an error, as does
    // anything that is no number.
    for (const char* bad : {"a", "1,,2", "1-x"}) {
        QStringList list;
        EXPECT_THROW(frxParsePageNumbers(QString::fromUtf8(bad), list, 5), platform::EConvertError) << bad;
    }
}

TEST(Utils, HexCrcAndColours)
{
    platform::TMemoryStream abc(QByteArray("abc"));
    // Reading starts in the middle to show that the checksum covers the whole stream, not just
    // "bc", and that the position is put back.
    abc.SetPosition(1);
    EXPECT_EQ(frxStreamCRC32(abc), 0x352441C2u);
    EXPECT_EQ(abc.Position(), 1);
    platform::TMemoryStream empty;
    EXPECT_EQ(frxStreamCRC32(empty), 0u);

    platform::TMemoryStream bytes(QByteArray("\x0A\xFF", 2));
    EXPECT_EQ(frxStreamToHexText(bytes), QStringLiteral("0AFF"));
    // Digits are read in pairs in either case. A single digit left at the end is dropped, and the
    // first pair that is not hexadecimal ends the reading, so the FF after "+1" is never reached.
    const struct {
        const char* hex;
        QByteArray bytes;
    } hexCases[] = {
        {"0aff", QByteArray("\x0A\xFF", 2)},
        {"0AfF1", QByteArray("\x0A\xFF", 2)},
        {"0A+1FF", QByteArray("\x0A", 1)},
        {"zz", QByteArray()},
    };
    for (const auto& c : hexCases) {
        platform::TMemoryStream out;
        frxHexTextToStream(QString::fromUtf8(c.hex), out);
        EXPECT_EQ(out.Bytes(), c.bytes) << c.hex;
    }

    // The low byte is red while HTML puts red first, so the bytes swap: 0x80FF00 has blue 80,
    // green FF and red 00. A set top bit marks a system colour, which is looked up by its number.
    EXPECT_EQ(frxColorToHTML(0x0000FF), QStringLiteral("#FF0000"));
    EXPECT_EQ(frxColorToHTML(0x80FF00), QStringLiteral("#00FF80"));
    EXPECT_EQ(frxColorToHTML(0x80000005), QStringLiteral("#FFFFFF"));
}

TEST(Utils, DeviceScaleIsTheCanvasResolutionOver96)
{
    platform::TBitmap bitmap;
    bitmap.SetSize(1, 1);
    double x = 0, y = 0;
    for (bool flag : {false, true}) {
        frxGetDeviceScale(*bitmap.Canvas(), flag, x, y);
        EXPECT_EQ(x, 1.0);
        EXPECT_EQ(y, 1.0);
    }
    bitmap.Canvas()->SetDpi(600, 300);
    // 600 / 96 = 6.25 and 300 / 96 = 3.125; both are exact in binary, so they can be compared
    // without a tolerance.
    frxGetDeviceScale(*bitmap.Canvas(), false, x, y);
    EXPECT_EQ(x, 6.25);
    EXPECT_EQ(y, 3.125);
}

TEST(Utils, SystemColoursTakeTheFixedTable)
{
    EXPECT_EQ(frxColorToHTML(quint32(platform::clBtnFace)), QStringLiteral("#F0F0F0"));
    EXPECT_EQ(frxColorToHTML(0x8000000F), QStringLiteral("#F0F0F0"));
}

TEST(Utils, RectAreaIntercepts)
{
    const TfrxRectArea a(0, 0, 10, 10);
    // Only the horizontal extent counts here: the areas share 5 to 10 across although they lie
    // apart vertically.
    EXPECT_TRUE(a.InterceptsX(TfrxRectArea(5, 20, 15, 30)));
    // The overlap is only 0.00005, which is too little to count. Areas that merely touch, as in
    // the next check, do not overlap either.
    EXPECT_FALSE(a.InterceptsX(TfrxRectArea(10 - 5e-5, 0, 20, 10)));
    EXPECT_FALSE(a.InterceptsY(TfrxRectArea(0, 10, 10, 20)));
    const auto x = a.InterceptX(TfrxRectArea(5, 0, 15, 0));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->X, 5);
    EXPECT_EQ(x->X1, 10);
    EXPECT_FALSE(a.InterceptY(TfrxRectArea(0, 11, 0, 12)));

    // A component's area is where it stands on the page, not in its parent.
    TfrxComponent parent(nullptr);
    parent.SetBounds(10, 20, 100, 100);
    auto* child = new TfrxComponent(&parent);
    child->SetBounds(1, 2, 30, 40);
    const TfrxRectArea area(*child);
    // The child's corner is the parent's plus its own, 10 + 1 and 20 + 2; its width 30 and height
    // 40 then lead to 41 and 62.
    EXPECT_EQ((std::vector<double>{area.X, area.Y, area.X1, area.Y1}), (std::vector<double>{11, 22, 41, 62}));
}

TEST(Utils, ImageStripsAreCutIntoCells)
{
    QImage pixels(32, 16, QImage::Format_RGB32);
    pixels.fill(QColor(0, 128, 128));
    pixels.setPixel(3, 3, qRgb(0, 0, 0));
    // Column 20 lies in the second cell, 20 - 16 = 4, so it is looked for at (4, 3) of image 1.
    // Its grey is 270 / 9 + 150 = 180.
    pixels.setPixel(20, 3, qRgb(90, 90, 90));
    platform::TBitmap strip;
    strip.SetImage(pixels);
    platform::TImageList list(nullptr);
    platform::TImageList gray(nullptr);
    frxBitmapToImageLists(strip, 16, 16, &gray, list);
    ASSERT_EQ(list.Count(), 2);
    ASSERT_EQ(gray.Count(), 2);
    // The lower-left colour is left out; greyed pixels are (R+G+B)/9 + 150.
    EXPECT_EQ(qAlpha(list.Image(0).pixel(0, 0)), 0);
    EXPECT_EQ(list.Image(0).pixel(3, 3), qRgb(0, 0, 0));
    EXPECT_EQ(gray.Image(0).pixel(3, 3), qRgb(150, 150, 150));
    EXPECT_EQ(gray.Image(1).pixel(4, 3), qRgb(180, 180, 180));
    EXPECT_EQ(qAlpha(gray.Image(1).pixel(0, 0)), 0);

    // A second row that begins inside the strip gives cells too.
    pixels = QImage(16, 20, QImage::Format_RGB32);
    pixels.fill(Qt::white);
    strip.SetImage(pixels);
    platform::TImageList rows(nullptr);
    // The second row starts at 16 and has just 4 pixel rows of the strip, yet it counts as a cell.
    // The list of greyed images may be left out by passing null.
    frxBitmapToImageLists(strip, 16, 16, nullptr, rows);
    EXPECT_EQ(rows.Count(), 2);
}

TEST(Utils, MaskedBitmapsLeaveTheirLowerLeftColourOut)
{
    QImage pixels(4, 4, QImage::Format_RGB32);
    pixels.fill(QColor(0, 128, 128));
    pixels.setPixel(1, 1, qRgb(255, 0, 0));
    platform::TBitmap bitmap;
    bitmap.SetImage(pixels);
    platform::TBitmap target;
    target.SetSize(10, 10);
    // The target is white so that pixels left out of the drawing can be told from the bitmap's own
    // background.
    target.Canvas()->Brush()->SetColor(platform::clWhite);
    target.Canvas()->FillRect(platform::TRect{0, 0, 10, 10});
    frxDrawBitmapMasked(*target.Canvas(), 3, 3, bitmap);
    const QImage drawn = target.ToImage();
    // Drawn at (3, 3), the red pixel at (1, 1) lands on (4, 4). The corners (3, 3) and (6, 6) have
    // the lower left colour and so stay white. The alpha bits are forced on because only the
    // colour matters.
    EXPECT_EQ(drawn.pixel(4, 4) | 0xFF000000u, qRgb(255, 0, 0));
    EXPECT_EQ(drawn.pixel(3, 3) | 0xFF000000u, qRgb(255, 255, 255));
    EXPECT_EQ(drawn.pixel(6, 6) | 0xFF000000u, qRgb(255, 255, 255));
}
