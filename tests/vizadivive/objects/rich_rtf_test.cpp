// RTF read into the rich-text document and written back: small hand-written
// inputs read to the text and formatting they hold, survive writing and
// reading back byte for byte, and refuse what passes a limit.
#include "expect_raises.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/streams.h"
#include "vizadivive/objects/rich_edit.h"
#include "vizadivive/objects/rich_rtf.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// A 3 × 2 red PNG as RTF hex digits.
QByteArray PngHex()
{
    // The size agrees with the \picw3\pich2 of the PngPicture case.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex();
}

// The format of the character at position.
QTextCharFormat CharAt(const QTextDocument& document, int position)
{
    // QTextCursor takes only a non-const document; the cast is harmless here because the cursor is
    // used for moving and reading, not for editing.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    // QTextCursor::charFormat gives the format of the character before the cursor, so the cursor
    // goes one place further: for the character at 0 it stands at 1.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Reaches the control's form of the text, with CR LF between paragraphs, by writing the document
// out and loading it into a control. A character the writer loses is therefore missing here too.
QString TextOf(const TRxDocument& document)
{
    TRxRichEdit edit(nullptr);
    edit.LoadRtf(frxWriteRtf(document), false);
    return edit.Text();
}

// One input with what its reading must give. Both RtfRead tests run each case, so the expectations
// have to hold after the first reading and again after writing and reading back.
struct TReadCase {
    const char* Name;
    QByteArray Rtf;
    // Left empty where the text is not compared, as for the table, whose check looks into the
    // cells instead.
    QString Text; // as the control's Text gives it
    // May be null when the text says enough. Positions used in it count characters from the start
    // of the document, with a picture or an object as one character.
    std::function<void(const TRxDocument&)> Check;
    // Passed on as the last argument of the reader. The cases that set it show embedded objects
    // and an INCLUDEPICTURE field left out, while a PAGE field keeps its result.
    bool Restricted = false;
};

// The outer group is left open on purpose: whoever appends a body must also append the closing
// brace. Font 0 has character set 134 and font 1 has set 0.
const QByteArray kGbkHeader = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
                              "{\\f1\\fswiss\\fcharset0 Arial;}}";

// Name becomes part of the test's name, so it has to be unique in this list and made of letters,
// digits and underscores, as GoogleTest demands.
std::vector<TReadCase> ReadCases()
{
    return {
        {"GbkBytesInAChineseFont", kGbkHeader + "\\f0\\fs21 \\'cb\\'ce\\'cc\\'e5 ABC\\par}", QStringLiteral("宋体 ABC"),
         [](const TRxDocument& d) {
             // The first character stands for the run; \fs21 counts half points, hence 10.5, and
             // the font's name must come out decoded by its own character set.
             const QTextCharFormat f = CharAt(d, 0);
             EXPECT_EQ(f.stringProperty(rtf::FontName), QStringLiteral("宋体"));
             EXPECT_EQ(f.intProperty(rtf::Charset), 134);
             EXPECT_DOUBLE_EQ(f.fontPointSize(), 10.5);
         }},
        {"UnicodeWithFallbacks", "{\\rtf1\\uc1 caf\\u233?{\\uc2 \\u20013\\'d6\\'d0}\\u-3\\'3f x\\par}",
         QStringLiteral("café中\uFFFD x"), nullptr},
        {"BoldGroupsAndPlain", "{\\rtf1 a{\\b bold}c\\b d\\plain e\\par}", QStringLiteral("aboldcde"),
         [](const TRxDocument& d) {
             // In "aboldcde" the word bold takes 1 to 4. The closing brace ends its weight, so c
             // at 5 is regular again; \b outside a group then holds for d at 6 until \plain resets
             // it before e at 7.
             EXPECT_LT(CharAt(d, 0).fontWeight(), QFont::DemiBold);
             EXPECT_GE(CharAt(d, 1).fontWeight(), QFont::DemiBold);
             EXPECT_LT(CharAt(d, 5).fontWeight(), QFont::DemiBold);
             EXPECT_GE(CharAt(d, 6).fontWeight(), QFont::DemiBold);
             EXPECT_LT(CharAt(d, 7).fontWeight(), QFont::DemiBold);
         }},
        {"ColoursAndHighlight",
         "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\cf1 red\\cf2\\highlight1 blue\\cf0 "
         "auto\\par}",
         QStringLiteral("redblueauto"),
         [](const TRxDocument& d) {
             // "red" starts at 0, "blue" at 3 and "auto" at 7. The table's first entry is empty,
             // so index 1 is the red and index 2 the blue; \highlight1 draws on the same table and
             // becomes the background.
             EXPECT_EQ(CharAt(d, 0).foreground().color(), QColor(255, 0, 0));
             EXPECT_EQ(CharAt(d, 3).foreground().color(), QColor(0, 0, 255));
             EXPECT_EQ(CharAt(d, 3).background().color(), QColor(255, 0, 0));
             // \cf0 means the automatic colour, which is kept as the absence of a brush. A black
             // brush would look alike but be written back as a colour of its own.
             EXPECT_FALSE(CharAt(d, 7).hasProperty(QTextFormat::ForegroundBrush));
         }},
        {"ParagraphsIndentsAndTabs",
         "{\\rtf1\\pard\\qc\\li720\\fi-360\\sb120 one\\tab two\\line three\\par\\pard\\tqr\\tx2880 four\\par}",
         QStringLiteral("one\ttwo\vthree\r\nfour"),
         [](const TRxDocument& d) {
             const QTextBlockFormat first = d.begin().blockFormat();
             // Indents and spacing are held as whole numbers in the file's own twips, so writing
             // them back involves no rounding. A negative first indent is the hanging form.
             EXPECT_EQ(first.intProperty(rtf::LeftIndent), 720);
             EXPECT_EQ(first.intProperty(rtf::FirstIndent), -360);
             EXPECT_EQ(first.intProperty(rtf::SpaceBefore), 120);
             // Tested as a flag, because Qt's alignment value can carry other bits beside the
             // horizontal one.
             EXPECT_TRUE(first.alignment() & Qt::AlignHCenter);
             const QList<QTextOption::Tab> tabs = d.begin().next().blockFormat().tabPositions();
             // Has to hold before tabs[0] is touched, which is why it is an assertion that leaves
             // the check.
             ASSERT_EQ(tabs.size(), 1);
             EXPECT_EQ(tabs[0].type, QTextOption::RightTab);
             // The tab's position is stored in the document's scaled units; converted back it must
             // give the 2880 twips of \tx2880 exactly.
             EXPECT_EQ(d.FromScaledUnits(tabs[0].position), 2880);
         }},
        {"BulletsAndNumbers",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
         "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-200\\li200 first\\par"
         "{\\pntext\\f1\\'b7\\tab}second\\par\\pard"
         "{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart3{\\pntxta.}}third\\par\\pard plain\\par}",
         QStringLiteral("first\r\nsecond\r\nthird\r\nplain"),
         [](const TRxDocument& d) {
             // Four paragraphs and two lists. The bullets and numerals that \pntext spells out for
             // older readers must not show up in the text, which is why the expected text holds
             // the words alone.
             const QTextBlock first = d.begin(), second = first.next(), third = second.next(), plain = third.next();
             ASSERT_NE(first.textList(), nullptr);
             // The second paragraph carries \pntext but no \pn of its own, so it belongs to the
             // list of the first; the same pointer proves it is one list and not two alike.
             EXPECT_EQ(first.textList(), second.textList());
             EXPECT_EQ(first.textList()->format().intProperty(rtf::NumberingKind), int(TRxNumbering::nsBullet));
             ASSERT_NE(third.textList(), nullptr);
             // The \pard after "second" ends the bullets, and the \pn that follows begins another
             // list, with its start of 3 taken from \pnstart3.
             EXPECT_NE(third.textList(), first.textList());
             EXPECT_EQ(third.textList()->format().intProperty(rtf::NumberingKind), int(TRxNumbering::nsArabicNumbers));
             EXPECT_EQ(third.textList()->format().intProperty(rtf::NumberingStart), 3);
             EXPECT_EQ(plain.textList(), nullptr);
         }},
        {"TableOfTwoRows",
         "{\\rtf1 before\\par\\trowd\\trgaph108\\trleft0\\clbrdrt\\brdrs\\brdrw10\\cellx1500\\cellx3000"
         "\\pard\\intbl A1\\cell B1\\cell\\row\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw10\\cellx1500\\cellx3000"
         "\\pard\\intbl A2\\cell B2\\cell\\row\\pard after\\par}",
         QString(),
         [](const TRxDocument& d) {
             QTextTable* table = nullptr;
             // Iterating the root frame yields both blocks and child frames. currentFrame is null
             // at a block, and the cast then gives null as well, so only a table is picked up.
             for (auto it = d.rootFrame()->begin(); !it.atEnd(); ++it)
                 if (auto* t = qobject_cast<QTextTable*>(it.currentFrame()))
                     table = t;
             ASSERT_NE(table, nullptr);
             // Each row brings its own \trowd, yet the two must join into one table of two rows
             // instead of two tables.
             EXPECT_EQ(table->rows(), 2);
             EXPECT_EQ(table->columns(), 2);
             // Cells count from zero, so (1, 1) is the second row's second cell. Extending the
             // cursor to the end of the block selects the cell's single paragraph, without the
             // mark that ends it.
             QTextCursor cell = table->cellAt(1, 1).firstCursorPosition();
             cell.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
             EXPECT_EQ(cell.selectedText(), QStringLiteral("B2"));
             EXPECT_EQ(table->format().intProperty(rtf::TableBorderWidth), 10);
             // The text around the table has to stay outside it, and the last \par must leave no
             // empty paragraph behind "after".
             EXPECT_EQ(d.begin().text(), QStringLiteral("before"));
             EXPECT_EQ(d.lastBlock().text(), QStringLiteral("after"));
         }},
        {"PngPicture",
         "{\\rtf1 x{\\pict\\pngblip\\picw3\\pich2\\picwgoal600\\pichgoal400\r\n" + PngHex() + "}y\\par}",
         QStringLiteral("x\uFFFCy"),
         [](const TRxDocument& d) {
             // The picture is the object replacement character at 1, between x and y, and its data
             // hangs on that character's format.
             const QTextImageFormat f = CharAt(d, 1).toImageFormat();
             EXPECT_EQ(f.intProperty(rtf::PictureKind), int(TRxPictureKind::pkPng));
             // The size comes from \picwgoal and \pichgoal in twips, not from the 3 by 2 pixels of
             // the data.
             EXPECT_DOUBLE_EQ(f.width(), 600);
             EXPECT_DOUBLE_EQ(f.height(), 400);
             // The PNG itself has no pixel at (10, 10), so a red one there shows that the picture
             // was also brought to a larger size.
             EXPECT_EQ(frxRichPictureImage(f).pixelColor(10, 10), QColor(Qt::red));
         }},
        {"ObjectKeptWhole",
         "{\\rtf1 a{\\object\\objemb\\objw720\\objh360{\\*\\objclass Paint.Picture}{\\*\\objdata 0102ff}"
         "{\\result{\\pict\\pngblip " + PngHex() + "}}}b\\par}",
         QStringLiteral("a\uFFFCb"),
         [](const TRxDocument& d) {
             const QTextImageFormat f = CharAt(d, 1).toImageFormat();
             // The object's group is kept as its source bytes, from its own opening brace to the
             // one that closes it. The three braces at the end close the picture, the result and
             // the object.
             EXPECT_TRUE(f.property(rtf::ObjectGroup).toByteArray().startsWith("{\\object\\objemb"));
             EXPECT_TRUE(f.property(rtf::ObjectGroup).toByteArray().endsWith("}}}"));
             // What is shown for the object is the picture in its \result, while the width comes
             // from \objw720.
             EXPECT_EQ(f.intProperty(rtf::PictureKind), int(TRxPictureKind::pkPng));
             EXPECT_DOUBLE_EQ(f.width(), 720);
         }},
        // Text before \object in its group is text, not part of the object,
        // or every save writes it again.
        {"ObjectAfterTextInItsGroup", "{\\rtf1\\ansi X{\\rtf1 AB\\object\\objemb Y}}", QStringLiteral("XAB\uFFFC"),
         [](const TRxDocument& d) {
             // The object stands at 3, after X, A and B. Its stored group begins with a fresh
             // brace directly at \object, so neither \rtf1 nor AB is repeated in it.
             EXPECT_EQ(CharAt(d, 3).toImageFormat().property(rtf::ObjectGroup).toByteArray(),
                       QByteArray("{\\object\\objemb Y}"));
         }},
        // Formatting over characters no save can write (control bytes, the
        // object mark as text) would vanish on the second save.
        {"ControlCharactersAreNoText", "{\\rtf1 f{\\b \\'01\\u65532?}g\\par}", QStringLiteral("fg"), nullptr},
        {"ObjectDroppedFromData",
         "{\\rtf1 a{\\object\\objemb{\\*\\objdata 0102ff}{\\result shown}}b\\par}", QStringLiteral("ab"), nullptr,
         true},
        {"FieldsByTheirResult",
         "{\\rtf1 [{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}|{\\field{\\*\\fldinst HYPERLINK \"http://x\"}"
         "{\\fldrslt link}}]\\par}",
         QStringLiteral("[7|link]"), nullptr},
        {"LinkFieldsDroppedFromData",
         "{\\rtf1 [{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}|{\\field{\\*\\fldinst INCLUDEPICTURE \"c:\\\\\\\\x.png\"}"
         "{\\fldrslt pic}}]\\par}",
         QStringLiteral("[7|]"), nullptr, true},
        {"UnknownDestinationsSkipped",
         "{\\rtf1{\\*\\generator x;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title t}}{\\*\\unknown {a}b}text\\par}",
         QStringLiteral("text"), nullptr},
        {"TruncatedInput", "{\\rtf1 {\\b Hello", QStringLiteral("Hello"),
         [](const TRxDocument& d) { EXPECT_GE(CharAt(d, 0).fontWeight(), QFont::DemiBold); }},
        {"EscapesAndSpecials", "{\\rtf1 \\{a\\}\\\\ b\\~c\\emdash d\\par}", QStringLiteral("{a}\\ b\u00A0c\u2014d"), nullptr},
        {"UrtfHeaderIsRtf", "{\\urtf1\\ansi {\\b bold} text\\par}", QStringLiteral("bold text"),
         [](const TRxDocument& d) {
             EXPECT_GE(CharAt(d, 0).fontWeight(), QFont::DemiBold);
             EXPECT_LT(CharAt(d, 5).fontWeight(), QFont::DemiBold);
         }},
        {"HiddenTextKeptWithoutRoom", "{\\rtf1\\fs24 a{\\v hidden}b\\par}", QStringLiteral("ahiddenb"),
         [](const TRxDocument& d) {
             EXPECT_FALSE(CharAt(d, 0).hasProperty(rtf::Hidden));
             // The property keeps the size the text had before it was hidden, 12 points from
             // \fs24, because the font size itself is shrunk below one point. Without the stored
             // value the writer could not give back the real size.
             EXPECT_DOUBLE_EQ(CharAt(d, 1).doubleProperty(rtf::Hidden), 12);
             EXPECT_LT(CharAt(d, 1).fontPointSize(), 1);
         }},
        {"APictureWithoutDataCarriesNoFormatting", "{\\rtf1 {\\b bold}{\\pict\\pngblip 89504e47}\\par}", QString(),
         nullptr},
        // ASCII in a symbol font reads as ASCII whether or not glyph bytes
        // stand beside it, or text split over groups reads otherwise once
        // it is saved as one run.
        {"SymbolFontAsciiBesideItsGlyphs",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset2 Sym;}}{\\'d2a}{b\\\\}\\'e8c\\par}",
         QStringLiteral("\uF0D2ab\\\uF0E8c"), nullptr},
        // A font's name is cut at its longest; a blank the cut leaves at the
        // end would be trimmed on the next reading.
        {"AFontNameCutAtItsLengthEndsInNoBlank",
         "{\\rtf1{\\fonttbl{\\f0\\fnil abcdefghijklmnopqrstuvwxyz1234 tail;}}\\f0 x\\par}", QStringLiteral("x"),
         [](const TRxDocument& d) {
             // Letters and digits make 30 characters, and the blank before "tail" is the 31st. A
             // cut just behind that blank has to drop it as well, which leaves the 30.
             EXPECT_EQ(CharAt(d, 0).stringProperty(rtf::FontName), QStringLiteral("abcdefghijklmnopqrstuvwxyz1234"));
         }},
        {"HeadingsByTheirOutlineLevel", "{\\rtf1\\pard\\outlinelevel0 Head\\par\\pard body\\par}",
         QStringLiteral("Head\r\nbody"),
         [](const TRxDocument& d) {
             // Outline level 0 is stored as -1, so the value differs from what a missing integer
             // property reads as, which is 0. The body paragraph after \pard must not carry the
             // property at all.
             EXPECT_EQ(d.begin().blockFormat().intProperty(rtf::HeadingStyle), -1);
             EXPECT_FALSE(d.begin().next().blockFormat().hasProperty(rtf::HeadingStyle));
         }},
    };
}

// Empty because it only binds the parameter type; both tests below take their case from GetParam.
class RtfRead : public ::testing::TestWithParam<TReadCase> {};

TEST_P(RtfRead, ReadsTheTextAndFormatting)
{
    const TReadCase& c = GetParam();
    TRxRichEdit edit(nullptr);
    // Goes through the control, whereas the next test calls the reader directly, so both ways in
    // are covered by the same cases.
    edit.LoadRtf(c.Rtf, c.Restricted);
    if (!c.Text.isEmpty()) {
        EXPECT_EQ(edit.Text(), c.Text);
    }
    if (c.Check)
        c.Check(*edit.Document());
}

// Written and read back, the document writes the same bytes again; the
// text a case reads survives the trip.
TEST_P(RtfRead, WritesWhatItReadsBackTheSame)
{
    const TReadCase& c = GetParam();
    TRxDocument first;
    frxReadRtf(c.Rtf, first, c.Restricted);
    // These bytes, not the case's input, are the yardstick: the writer has its own spelling of the
    // same content, so a comparison with hand-written RTF would fail for no reason that matters.
    const QByteArray written = frxWriteRtf(first);
    TRxDocument second;
    // Read without restriction even for a restricted case. Whatever the first reading dropped must
    // be missing from the written bytes themselves, not be filtered out a second time.
    frxReadRtf(written, second, false);
    EXPECT_EQ(frxWriteRtf(second), written);
    if (!c.Text.isEmpty()) {
        EXPECT_EQ(TextOf(second), c.Text);
    }
    if (c.Check)
        c.Check(second);
}

// Turns each case's Name into the suffix of the test's name, so a failure names its case and not
// an index.
INSTANTIATE_TEST_SUITE_P(Cases, RtfRead, ::testing::ValuesIn(ReadCases()),
                         [](const ::testing::TestParamInfo<TReadCase>& info) { return std::string(info.param.Name); });

TEST(RtfWrite, UsesTheAnsiPageFontCharsetsAndUnicodeOutsideThePage)
{
    TRxDocument document;
    frxReadRtf(kGbkHeader + "\\f0 \\'d6\\'d0\\f1 caf\\'e9 \\u8364?\\f0 \\u20320?\\par}", document, false);
    const QByteArray rtf = frxWriteRtf(document);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\fcharset134\\'cb\\'ce\\'cc\\'e5;")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\fcharset0 Arial;")) << rtf.toStdString();
    // 中 in GBK; é and € in the Western page; 你 in GBK again.
    EXPECT_TRUE(rtf.contains("\\'d6\\'d0")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("caf\\'e9 \\'80")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\'c4\\'e3")) << rtf.toStdString();
}

// Readers take a font of the default character set for their own system's
// set: the table names the set of the code page the text is written in.
TEST(RtfWrite, AFontOfTheDefaultSetIsListedUnderTheAnsiPagesSet)
{
    TRxRichEdit edit(nullptr);
    edit.SetText(QStringLiteral("中文 text"));
    // The rest of the test relies on this: the text starts out in set 134, so changing two
    // characters creates a second set to be reconciled.
    ASSERT_EQ(edit.FormatAt(0).intProperty(rtf::Charset), 134) << "the default font is 宋体";
    // Only the two Chinese characters get the default set; " text" stays in 134. Listed as they
    // are, the two would need separate entries in the font table.
    edit.SetSelection(0, 2);
    edit.SelAttributes()->SetCharset(platform::DEFAULT_CHARSET);
    const QByteArray rtf = edit.RtfText();
    // The search text is also the beginning of \fcharset134, so this counts both kinds of entry.
    // One hit here and one in the next line mean that the single entry is the one for 134 and that
    // none is left for set 1.
    EXPECT_EQ(rtf.count("\\fcharset1"), 1) << rtf.toStdString();
    EXPECT_EQ(rtf.count("\\fcharset134"), 1) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\'d6\\'d0\\'ce\\'c4")) << rtf.toStdString();
}

TEST(RtfWrite, WritesCharactersNoPageHoldsAsUnicode)
{
    TRxRichEdit edit(nullptr);
    edit.SetText(QStringLiteral("ก😀"));
    const QByteArray rtf = edit.RtfText();
    EXPECT_TRUE(rtf.contains("\\u3585?\\u-10179?\\u-8704?")) << rtf.toStdString();
    TRxRichEdit back(nullptr);
    back.LoadRtf(rtf, false);
    // The two surrogates have to be joined again on reading; each alone would be no valid
    // character.
    EXPECT_EQ(back.Text(), QStringLiteral("ก😀"));
}

TEST(RtfLimits, DeepNestingIsRefusedAndReadAsText)
{
    QByteArray rtf = "{\\rtf1 ";
    // The braces are balanced, so the depth is the only thing wrong with this input and the
    // refusal cannot come from a missing end.
    rtf += QByteArray(10000, '{');
    rtf += "deep";
    rtf += QByteArray(10000, '}');
    rtf += '}';
    TRxDocument document;
    // The message is compared as well, with the limit filled in, so some other read error does not
    // pass for this one.
    testsupport::ExpectRaises<platform::EReadError>([&] { frxReadRtf(rtf, document, false); },
                                                    QStringLiteral("RTF 的分组嵌套超过 %1 层").arg(platform::MaxRtfGroupDepth));
    // The control reads what is no RTF as plain text.
    TRxRichEdit edit(nullptr);
    platform::TMemoryStream stream(rtf);
    // Loading through Lines does not raise: the same bytes that frxReadRtf refuses arrive as
    // characters, with their braces and control words visible.
    edit.Lines()->LoadFromStream(stream);
    EXPECT_TRUE(edit.Text().startsWith(QStringLiteral("{\\rtf1 {{{")));
}

TEST(RtfLimits, AHugePictureIsRefused)
{
    // \bin announces raw bytes by their count, and the one blank after the number ends the control
    // word without being counted. The count is one above the limit, the smallest that must be
    // refused.
    QByteArray rtf = "{\\rtf1{\\pict\\pngblip\\bin" + QByteArray::number(platform::MaxRtfPictureBytes + 1) + ' ';
    // The announced bytes are really there, so the refusal is for the size and not for data that
    // ends too early.
    rtf += QByteArray(platform::MaxRtfPictureBytes + 1, 'x');
    rtf += "}}";
    TRxDocument document;
    EXPECT_THROW(frxReadRtf(rtf, document, false), platform::EReadError);
}

TEST(RtfLimits, BytesThatAreNoRtfAreRefused)
{
    TRxDocument document;
    testsupport::ExpectRaises<platform::EReadError>([&] { frxReadRtf("plain text", document, false); },
                                                    QStringLiteral("这不是 RTF 文本"));
}

} // namespace
