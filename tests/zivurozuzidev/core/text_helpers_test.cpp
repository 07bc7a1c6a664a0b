/*
 * Checks how memo text is broken into lines, and a set of small helpers, against fixed results.
 * The wrapping tests share one canvas and place most breaks through widths measured on that same
 * canvas. The other tests call plain helpers, where in-out positions, reused lists and streams
 * carry state from one check to the next. The last test builds a small tree of controls and
 * follows colours and font sizes through it.
 */
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/raster_images.h"
#include "platform/widgets/std_controls.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/text_helpers.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

// Memo lines broken to a width, and the small text, number and file helpers.
namespace {

using namespace zivurozuzidev;

const QString J = QString(RMJustifyMark);

class Wrapping : public ::testing::Test {
protected:
    Wrapping()
    {
        canvas.SetImageDevice(&image);
        canvas.Font()->SetName(QStringLiteral("Arial"));
        canvas.Font()->SetSize(10);
    }
    int W(const QString& text) const { return canvas.TextWidth(text); }

    // Declared before the canvas that draws on it: members are destroyed in reverse order, so the
    // canvas goes first.
    QImage image{10, 10, QImage::Format_ARGB32};
    platform::TCanvas canvas;
};

TEST_F(Wrapping, LinesBreakAtWordsCharactersAndBeforeClosingPunctuation)
{
    // Widths are the room for a line in pixels. W("Hello wor") holds only part of the second word,
    // so the break falls back to the blank, which stays at the end of the first line.
    const struct {
        const char* what;
        QString text;
        int width;
        bool addBlank, charWrap, wordBreak;
        QStringList lines;
    } cases[] = {
        {"a word that does not fit starts the next line", "Hello world", W("Hello wor"), false, false, false,
         {"Hello ", "world"}},
        {"with add-blank the broken line is marked for justifying", "Hello world", W("Hello wor"), true, false, false,
         {J + "Hello ", "world"}},
        {"char-wrap fills the line with what fits of the word", "ab cdefgh", W("ab cde") + 1, true, true, false,
         {"ab cde", "fgh"}},
        {"a word wider than the line is broken, no character lost", "abcdef", W("abc") + 1, false, false, false,
         {"abc", "def"}},
        {"every line takes at least one character", "abc", 1, false, false, false, {"a", "b", "c"}},
        {"a hyphen ends a word", "well-known", W("well-kn"), false, false, false, {"well-", "known"}},
        {"East-Asian text breaks anywhere", "一二三四", W("一二三"), false, false, false, {"一二三", "四"}},
        {"closing punctuation goes down with the character before it", "一二三，四", W("一二三"), false, false,
         true, {"一二", "三，四"}},
        {"without word breaking the comma may start a line", "一二三，四", W("一二三"), false, false, false,
         {"一二三", "，四"}},
        {"a carriage return makes two paragraphs", "a\r\nb", 100, false, false, false, {"a", "b"}},
        {"an empty line stays one empty line", "", 100, false, false, false, {""}},
    };
    for (const auto& c : cases) {
        QStringList lines;
        // The fixed true lays the text across, where false would stack it, and the fixed false
        // leaves tags unread. The 0 is the gap between lines.
        RMWrapMemoLines({c.text}, lines, canvas, c.addBlank, true, false, c.charWrap, c.wordBreak, 0, c.width);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST_F(Wrapping, TheHeightAddsALineHeightPerLineAndTagsRaiseIt)
{
    // Height() is negative here, so subtracting it adds the character height to the gap of 2. Size
    // 10 is 13 pixels at 96 dpi, which makes 15 a line and 45 for the three lines below.
    const int line = 2 - canvas.Font()->Height();
    QStringList lines;
    EXPECT_EQ(RMWrapMemoLines({"", "a\rb"}, lines, canvas, false, true, false, false, false, 2, 100), 3 * line);

    // A bigger font raises the height of the rest of its source line; the
    // tags stay in the text and the canvas font comes back afterwards.
    lines.clear();
    // The width is measured in the small font and without the tags. The 20-point word needs more
    // room than that, so the text has to wrap and later lines can show the raised height.
    const int height = RMWrapMemoLines({"a <font size=\"20\">big</font> and more words here"}, lines, canvas, false,
                                       true, true, false, false, 2, W("a big and"));
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("a <font size=\"20\">big")) << lines[0].toStdString();
    EXPECT_EQ(height, int(lines.size()) * (2 + 27)) << "20 points are 27 pixels";
    EXPECT_EQ(canvas.Font()->Size(), 10);

    // Stacked text measures the heights of its characters.
    lines.clear();
    RMWrapMemoLines({"abcd"}, lines, canvas, false, false, false, false, false, 0, 2 * canvas.TextHeight("a") + 1);
    EXPECT_EQ(lines, (QStringList{"ab", "cd"}));
}

TEST(TextHelpers, NamesPartsNumbersAndHex)
{
    EXPECT_EQ(RMMakePageFileName("/out/rep.htm", 7, "htm"), "rep0007.htm");
    EXPECT_EQ(RMMakeImageFileName("/out/rep.htm", 7, "jpg"), "rep_I0007.jpg");
    EXPECT_EQ(RMAppendPathDelimiter("/out"), "/out/");
    EXPECT_EQ(RMAppendPathDelimiter("/out/"), "/out/");

    QStringList parts;
    // A closing semicolon opens no empty part, while a gap between two semicolons is kept as one.
    // The second call gets the filled list and still expects three entries, so the helper has to
    // clear it first.
    RMSplitBySemicolon("a;b;", parts);
    EXPECT_EQ(parts, (QStringList{"a", "b"}));
    RMSplitBySemicolon("a;;b", parts);
    EXPECT_EQ(parts, (QStringList{"a", "", "b"}));

    // Positions count from 1 and move past the separator. In "x AND y" the word matches in either
    // case, the blanks around it go too, and 7 is the y. The last part, or a start past the end,
    // sets -1; a start of 0 stays 0.
    const struct {
        QString text, separator;
        int position;
        QString part;
        int next;
    } delimited[] = {
        {"a,b,c", ",", 1, "a", 3},     {"a,b,c", ",", 5, "c", -1},         {"x AND y", "and", 1, "x", 7},
        {"a,b", ",", 0, "", 0},        {"a,b", ",", 9, "", -1},
    };
    for (const auto& d : delimited) {
        int position = d.position;
        EXPECT_EQ(RMNextDelimitedPart(d.text, d.separator, position), d.part) << d.text.toStdString();
        EXPECT_EQ(position, d.next) << d.text.toStdString();
    }

    const QString marked = "a" + J + "b" + J + "c";
    EXPECT_EQ(RMExtractPart(marked, 2), "b");
    EXPECT_EQ(RMExtractPart(marked, 3), "") << "a last part without its mark";
    EXPECT_EQ(RMExtractPart(marked, 0), "");

    // Cleaning keeps digits, the point and the minus, so the currency sign, thousands comma,
    // letters and blanks drop out. A text with nothing left converts to 0 instead of raising an
    // error.
    const struct {
        QString text, clean;
        double value;
    } numbers[] = {{" $1,234.50 ", "1234.50", 1234.5}, {"abc-12kg", "-12", -12}, {"none", "", 0}};
    for (const auto& n : numbers) {
        EXPECT_EQ(RMCleanNumberText(n.text), n.clean);
        EXPECT_EQ(RMStrToFloatSafe(n.text), n.value);
    }
    EXPECT_TRUE(RMIsNumeric("1.5"));
    EXPECT_FALSE(RMIsNumeric("1.5x"));
    EXPECT_EQ(RMTrimTrailingSpaces("a \t  "), "a \t");

    // With no decimals a half goes to the even neighbour, 2.5 to 2 and 3.5 to 4. With two decimals
    // 0.125 goes up to 0.13, where the even rule would give 0.12.
    EXPECT_EQ(RMRound(2, 0.125), 0.13);
    EXPECT_EQ(RMRound(0, 2.5), 2);
    EXPECT_EQ(RMRound(0, 3.5), 4);

    EXPECT_EQ(RMMonthToEnglishShort(1), "Jan");
    EXPECT_EQ(RMMonthToEnglishLong(12), "December");
    EXPECT_EQ(RMMonthToEnglishShort(13), "");
    EXPECT_EQ(RMColorToHTMLHex(platform::clRed), "FF0000");
    EXPECT_EQ(RMColorToHTMLHex(platform::RGB(0x0A, 0xB1, 0x2C)), "0AB12C") << "red first, each byte two upper-case digits";
    EXPECT_EQ(RMByteToHex(0xAB), "AB");

    platform::TMemoryStream stream;
    // Reading stops at the # and still succeeds, so the 43 after it never reaches the stream.
    // Writing puts the # back as the end mark.
    EXPECT_TRUE(RMHexStringToStream("4142#43", stream));
    EXPECT_EQ(RMStreamToHexString(stream), "4142#");
    platform::TMemoryStream bad;
    EXPECT_FALSE(RMHexStringToStream("414G", bad));
    EXPECT_EQ(bad.Size(), 1) << "the bytes before the bad digit stay";
    EXPECT_TRUE(RMHexStringToStream("", bad));

    EXPECT_EQ(RMGetWindowsPlatform(), "NT");
    EXPECT_EQ(RMCharsetCodePage(1), 936);
    EXPECT_EQ(RMCharsetCodePage(255), 1);
    EXPECT_EQ(RMWideToAnsiString("中", 1, 0), QByteArray("\xD6\xD0"));
    EXPECT_THROW(RMCharsetCodePage(3), platform::Exception);
}

TEST(TextHelpers, FontSizeNamesBitmapResolutionAndTemporaryFiles)
{
    EXPECT_EQ(RMFontSizeNames().size(), 32);
    EXPECT_EQ(RMFontSizeNames().at(10), "五号");
    // Named sizes fill the first 13 places and point sizes follow. A named size comes back as a
    // negative pixel height, -14 being 10.5 points at 96 dpi, and a point size comes back
    // positive.
    EXPECT_EQ(RMFontSizeNames().at(13 + 10), "18");
    EXPECT_EQ(RMNamedFontSizeIndex(-14), 10);
    EXPECT_EQ(RMFontSizeFromText(10, "五号"), -14);
    // Index -1 goes with typed text that was not picked from the list, and there an unreadable
    // text gives 0. With the index of a point size the same text throws.
    EXPECT_EQ(RMFontSizeFromText(-1, "11"), 11);
    EXPECT_EQ(RMFontSizeFromText(-1, "big"), 0);
    EXPECT_EQ(RMFontSizeFromText(26, "24"), 24);
    EXPECT_THROW(RMFontSizeFromText(26, "big"), platform::Exception);

    // A BMP stores its resolution in pixels per metre; other kinds give 96.
    platform::TBitmap bitmap;
    bitmap.SetSize(2, 2);
    QByteArray bmp = bitmap.SaveToBytes();
    const qint32 perMetre = 11811; // 300 dpi
    // The fields lie at 24 and 28 in the info header, behind the 14-byte file header. They are
    // written low byte first: 11811 is 0x2E23, stored as 23 2E 00 00.
    for (int at : {14 + 24, 14 + 28})
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((perMetre >> (8 * i)) & 0xFF);
    bitmap.LoadFromBytes(bmp);
    int x = 0, y = 0;
    RMGetBitmapDPI(bitmap, x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 300);
    platform::TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    RMGetBitmapDPI(jpeg, x, y);
    EXPECT_EQ(x, 96);

    const QString temp = RMGetTempFileName();
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(temp));
    EXPECT_TRUE(QFileInfo(temp).fileName().startsWith("_rm_"));
    EXPECT_EQ(QFileInfo(QFileInfo(QFileInfo(temp).path()).path()).permissions()
                  & (QFile::ReadOther | QFile::ReadGroup),
              0)
        << "the folder is the owner's alone";
    EXPECT_NE(RMGetTempFileName(), temp);

    EXPECT_FALSE(RMLoadBitmapResource("RM_EMPTY")->Empty());
    EXPECT_TRUE(RMLoadBitmapResource("nothing")->Empty());
}

TEST(TextHelpers, DisabledControlsTakeTheirColoursAndSizeBoxesTheirNames)
{
    platform::TComponent owner(nullptr);
    auto* panel = new platform::TPanel(&owner);
    auto* inner = new platform::TPanel(&owner);
    inner->SetParent(panel);
    auto* edit = new platform::TEdit(&owner);
    edit->SetParent(inner);
    auto* check = new platform::TCheckBox(&owner);
    check->SetParent(panel);
    auto* label = new platform::TLabel(&owner);
    label->SetParent(panel);

    RMEnableControls(*panel, false);
    EXPECT_FALSE(edit->Enabled()) << "children of children too";
    EXPECT_EQ(edit->Color(), platform::clInactiveBorder);
    RMEnableControls(*panel, true);
    EXPECT_EQ(edit->Color(), platform::clWindow);

    const platform::TColor checkColor = check->Color();
    // This helper touches just the controls listed and has its own disabled look: an edit turns
    // clBtnFace, not clInactiveBorder, and a label shows the state in its font colour.
    RMSetControlsEnabled({label, check, edit}, false);
    EXPECT_EQ(label->Font()->Color(), platform::clGrayText);
    EXPECT_EQ(check->Color(), checkColor) << "check boxes keep their colour";
    EXPECT_EQ(edit->Color(), platform::clBtnFace);
    EXPECT_FALSE(label->Enabled());
    RMSetControlsEnabled({label, check, edit}, true);
    EXPECT_EQ(label->Font()->Color(), platform::clWindowText);

    // The default font is 宋体 here: the Chinese names show.
    auto* combo = new platform::TComboBox(&owner);
    combo->Items()->SetText(RMFontSizeNames().join(QStringLiteral("\r\n")));
    // The pixel height is looked up among the named sizes first. -15 has no name, so the second
    // call shows the point size 11 instead.
    RMShowFontSizeInCombo(*combo, -14, 11);
    EXPECT_EQ(combo->Caption(), "五号");
    RMShowFontSizeInCombo(*combo, -15, 11);
    EXPECT_EQ(combo->Caption(), "11");
    combo->SetItemIndex(10);
    EXPECT_EQ(RMFontSizeFromCombo(*combo), -14);
    combo->SetItemIndex(27);
    EXPECT_EQ(RMFontSizeFromCombo(*combo), 26);
    auto* list = new platform::TListBox(&owner);
    list->Items()->SetText(RMFontSizeNames().join(QStringLiteral("\r\n")));
    RMSelectFontSizeInList(*list, -56);
    EXPECT_EQ(list->ItemIndex(), 0);
    RMSelectFontSizeInList(*list, -57);
    EXPECT_EQ(list->ItemIndex(), 0) << "another size selects nothing new";
}

} // namespace
