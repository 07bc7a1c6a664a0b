/*
 * Checks how texts and images come out of the resource tables. Built-in texts are read through the
 * shared frxResources() object, while tests that load tables of their own do so on a local
 * TfrxResources, which keeps their entries out of the shared one. A later load replaces an earlier
 * text of the same key, and a key without a text comes back as itself, which the tests take as the
 * sign that nothing was stored. The image tests cut strips into lists and read single pixels of
 * the result.
 */
#include "vizadivive/model/texts/resources.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/exceptions.h"
#include "platform/widgets/std_controls.h"
#include "vizadivive/model/xml/xml_document.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

// The header is left to the caller because it decides how the bytes of the entries are read:
// LoadingMergesByKey passes one that names an encoding and one that does not.
QByteArray Table(const QByteArray& header, const QByteArray& entries)
{
    return header + "<Resources CodePage=\"936\">" + entries + "</Resources>";
}

const QByteArray Utf8Header = "<?xml version=\"1.1\" encoding=\"utf-8\"?>";

} // namespace

TEST(Resources, BuiltInTableTexts)
{
    // The rows mix plain texts, format strings, file filters and numbered captions. The last key
    // is in no table and must come back unchanged.
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"mbConfirm", "确认"},
        {"mbError", "错误"},
        {"mbInfo", "资讯"},
        {"xrCantFindClass", "不明的类别"},
        {"clerrors", "发生下列的错误:"},
        {"clDecompressError", "Stream 解压缩发生错误"},
        {"clComprPreparedRepFilter", "Compressed prepared report (*.fp3)|*.fp3"},
        {"clPageOf", "页 %d / %d"},
        {"clOf", "/ %d"},
        {"uCm", "cm"},
        {"uChar", "chr"},
        {"clStrNotFound", "Text not found"},
        {"erInvalidImg", "Invalid image format"},
        {"SLangNotFound", "找不到 '%s' 语言"},
        {"SStringError", "Strings没有属性(properties)或方法(methods)"},
        {"SClassError", "类(Class) %s 没有预设的属性"},
        {"SEventError", "事件句柄必须是过程(procedure)"},
        // Captions of the preview, print and page dialogs live in the same table.
        {"100", "预览"},
        {"9", "输入页数/文件范围，并以逗号分隔(例如:1,3,5-12)"},
        {"clClose", "关闭(&X)"},
        {"clFirstPass", "第一次处理过程: 页 "},
        {"poDirect", "直接 (1-9)"},
        {"510", "打印机文件 (*.prn)|*.prn"},
        {"dbNotConn", "数据库 %s 未连接至数据库"},
        {"prDupl", "重复的名称"},
        {"no such key", "no such key"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frxResources().Get(QString::fromUtf8(c.key)), QString::fromUtf8(c.text)) << c.key;
    EXPECT_EQ(frxResources().CodePage(), 936);
    // An id is looked up by its decimal digits, so 5000, which has no text, gives "5000", while
    // ids such as 100 find the captions stored under "100".
    EXPECT_EQ(frxGetResourceByID(5000), QStringLiteral("5000"));
    EXPECT_EQ(frxResources().HelpFile(), QStringLiteral("ZOVido.zez"));
}

// A key missing from the table shows as the key itself, so every key the
// code looks up must have its text: the sources are searched for them.
TEST(Resources, EveryKeyTheCodeUsesHasItsText)
{
    // The built-in tables have no texts for the password and inheritance
    // dialogs; their captions show these numbers until a language file names them.
    const QStringList withoutText = {QStringLiteral("5000"), QStringLiteral("5001"), QStringLiteral("6000"),
                                     QStringLiteral("6001"), QStringLiteral("6002"), QStringLiteral("6003")};
    // Group 1 catches a text key, group 2 the digits of an id. Only calls written exactly this way
    // with a literal are found; a key that is computed or broken across lines goes unchecked.
    const QRegularExpression lookups(
        QStringLiteral(R"re(frxResources\(\)\.Get\(QStringLiteral\("([^"]+)"\)\)|frxGetResourceByID\((\d+)\))re"));
    QStringList keys;
    QDirIterator files(QStringLiteral(KELVORA_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        // QFile keeps the whole path it was given, so the check below can look for a directory in
        // it.
        QFile file(files.next());
        // The exports add their own table at start-up; their tests check its keys.
        if (file.fileName().contains(QLatin1String("/vizadivive/exports/")))
            continue;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString source = QString::fromUtf8(file.readAll());
        for (auto m = lookups.globalMatch(source); m.hasNext();) {
            const auto match = m.next();
            // Only one of the two groups takes part in a match. Ids join the list as digits, the
            // form in which Get finds them.
            keys << (match.hasCaptured(1) ? match.captured(1) : match.captured(2));
        }
    }
    // Guards against an empty search: with a wrong directory or a pattern that matches nothing,
    // the loop below would pass without checking a key.
    EXPECT_TRUE(keys.contains(QStringLiteral("prDupl")));
    for (const QString& key : keys) {
        if (!withoutText.contains(key)) {
            EXPECT_NE(frxResources().Get(key), key) << key.toStdString();
        }
    }
}

TEST(Resources, LoadingMergesByKey)
{
    TfrxResources res;
    res.AddXML(Table(Utf8Header,
                     "<StrRes Name=\"clErrors\" Text=\"old\"/><StrRes Name=\"keep\" Text=\"kept\"/>"
                     "<Other Name=\"x\" Text=\"ignored\"/><StrRes Name=\"bang\" Text=\"!shown\"/>"));
    res.AddXML(Table(Utf8Header,
                     "<StrRes Name=\"CLERRORS\" Text=\"&#38;#26412;\"/><StrRes Name=\"amp\" Text=\"a&#38;amp;b\"/>"));
    // The four are clErrors, keep, bang and amp. CLERRORS replaces clErrors because case is
    // ignored, and the element called Other is not counted.
    EXPECT_EQ(res.Count(), 4);
    // The text is decoded twice: the XML reader turns "&#38;#26412;" into "&#26412;", and the
    // table turns that into the character with code 26412. The "amp" entry takes the same two
    // steps to reach "a&b".
    EXPECT_EQ(res.Get(QStringLiteral("clErrors")), QStringLiteral("本"));
    EXPECT_EQ(res.Get(QStringLiteral("keep")), QStringLiteral("kept"));
    EXPECT_EQ(res.Get(QStringLiteral("x")), QStringLiteral("x"));
    // A leading "!" is dropped from the text.
    EXPECT_EQ(res.Get(QStringLiteral("bang")), QStringLiteral("shown"));
    EXPECT_EQ(res.Get(QStringLiteral("amp")), QStringLiteral("a&b"));

    // A table under an old-format header carries UTF-8 bytes in its texts,
    // whatever the 8-bit code page would make of them.
    for (const char16_t* text : {u"中文", u"中", u"中文abc", u"été", u"a&#38;#38;b中"}) {
        // The last sample is the only one the replacement touches: its doubly escaped ampersand
        // must end as a single "&", so that decoding is checked together with the UTF-8 bytes.
        const QString expected = QString::fromUtf16(text).replace(QStringLiteral("&#38;#38;"), QStringLiteral("&"));
        SCOPED_TRACE(expected.toStdString());
        // Each pass loads under the same name, so the text read below is the one just added.
        res.AddXML(Table("<?xml version=\"1.0\"?>",
                         "<StrRes Name=\"old\" Text=\"" + QString::fromUtf16(text).toUtf8() + "\"/>"));
        EXPECT_EQ(res.Get(QStringLiteral("old")), expected);
    }
}

TEST(Resources, BadTablesFailAndKeepWhatWasRead)
{
    TfrxResources res;
    // The code page is converted before an entry is stored, so a value that is no number leaves
    // the table empty.
    EXPECT_THROW(res.AddXML(Utf8Header + "<Resources CodePage=\"x\"><StrRes Name=\"a\" Text=\"1\"/></Resources>"),
                 platform::EConvertError);
    EXPECT_EQ(res.Count(), 0);
    EXPECT_THROW(res.AddXML(Utf8Header + "<Resources CodePage=\"1\"><StrRes Name=\"a\" Text=\"1\"/><b></c>"),
                 TfrxInvalidXMLException);
    // Getting the key back instead of "1" shows that the entry ahead of the mismatched tags was
    // not stored.
    EXPECT_EQ(res.Get(QStringLiteral("a")), QStringLiteral("a"));
    // A missing file is passed over without an exception.
    res.LoadFromFile(QStringLiteral("/nonexistent/none.frc"));
    EXPECT_EQ(res.Count(), 0);
}

TEST(Resources, AddStringsSplitsAtTheFirstEquals)
{
    TfrxResources res;
    res.AddStrings(QStringLiteral("a=1\r\nempty=\r\n=novalue\r\nb=x=y\r\nnoequals\r\nA=2"));
    // Only a and b remain. Lines with no key, no value or no equals sign are skipped, and "A=2"
    // replaces "a=1".
    EXPECT_EQ(res.Count(), 2);
    EXPECT_EQ(res.Get(QStringLiteral("a")), QStringLiteral("2"));
    EXPECT_EQ(res.Get(QStringLiteral("b")), QStringLiteral("x=y"));
    EXPECT_EQ(res.Get(QStringLiteral("empty")), QStringLiteral("empty"));
}

TEST(Resources, EveryLoadPushesTheScriptMessages)
{
    QStringList pushed;
    // The handler is not tied to one table: it is set before res exists and still receives what
    // res pushes.
    frxSetScriptMessagesHandler([&pushed](const QStringList& texts) { pushed = texts; });
    TfrxResources res;
    res.AddXML(Table(Utf8Header, "<StrRes Name=\"SLangNotFound\" Text=\"Language '%s' not found\"/>"));
    // The number of texts is fixed, whatever the table holds. The first is the one just loaded,
    // while the last has no text here and arrives as its key. The size is asserted first because
    // first() and last() need a filled list.
    ASSERT_EQ(pushed.size(), 17);
    EXPECT_EQ(pushed.first(), QStringLiteral("Language '%s' not found"));
    EXPECT_EQ(pushed.last(), QStringLiteral("SEventError"));
    // Also when the root is not "Resources".
    pushed.clear();
    res.AddXML(Utf8Header + "<Other/>");
    EXPECT_EQ(pushed.size(), 17);
    // The handler writes to the local list pushed, so it must be gone before that list is.
    frxSetScriptMessagesHandler(nullptr);
}

TEST(Resources, ObjectImagesComeFromTheProgramsStrip)
{
    // An image at every index the dialog controls and the picture use.
    platform::TImageList* images = frxResources().ObjectImages();
    EXPECT_EQ(images->Width(), 16);
    // The highest index read below is 49, so fewer than 50 images must end the test here.
    ASSERT_GE(images->Count(), 50);
    for (int index : {3, 12, 13, 14, 15, 16, 17, 18, 19, 20, 33, 42, 43, 44, 45, 46, 47, 48, 49}) {
        const QImage& image = images->Image(index);
        EXPECT_EQ(qAlpha(image.pixel(0, 15)), 0) << index;
        // Counts the pixels that are not transparent; more than 10 of the 256 shows that the cell
        // holds a picture and is not blank.
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                drawn += qAlpha(image.pixel(x, y)) != 0;
        EXPECT_GT(drawn, 10) << index;
    }
    // The new-item dialog's large pictures: the wizards' six, transparent
    // where the strip's corner colour is.
    platform::TImageList* wizards = frxResources().WizardImages();
    EXPECT_EQ(wizards->Width(), 32);
    ASSERT_EQ(wizards->Count(), 6);
    for (int index = 0; index < wizards->Count(); ++index)
        EXPECT_EQ(qAlpha(wizards->Image(index).pixel(0, 31)), 0) << index;
}

TEST(Resources, ButtonStripsGiveGreyedCopiesAndTwoStateGlyphs)
{
    TfrxResources resources;
    QImage pixels(48, 16, QImage::Format_RGB32);
    pixels.fill(Qt::white);
    pixels.setPixel(5, 5, qRgb(255, 0, 0));
    platform::TBitmap strip;
    strip.SetImage(pixels);
    resources.SetButtonImages(strip);
    ASSERT_EQ(resources.MainButtonImages()->Count(), 3);
    ASSERT_EQ(resources.DisabledButtonImages()->Count(), 3);
    // Red turns grey by (255 + 0 + 0) / 9 + 150, which is 178 in whole numbers.
    EXPECT_EQ(resources.DisabledButtonImages()->Image(0).pixel(5, 5), qRgb(178, 178, 178));
    // A further strip is appended, 3 + 3 = 6 images; with true as second argument the lists are
    // emptied first, leaving 3.
    resources.SetButtonImages(strip);
    EXPECT_EQ(resources.MainButtonImages()->Count(), 6);
    resources.SetButtonImages(strip, true);
    EXPECT_EQ(resources.MainButtonImages()->Count(), 3);

    platform::TSpeedButton button(nullptr);
    resources.SetGlyph(button, 0);
    EXPECT_EQ(button.NumGlyphs(), 2);
    const QImage glyph = button.Glyph()->ToImage();
    // Two cells of 16 pixels side by side. The red pixel at (5, 5) moves down to (5, 6), and its
    // grey copy lies 16 further right at (21, 6).
    ASSERT_EQ(glyph.size(), QSize(32, 16));
    // Olive around the images, which the button leaves out; the normal
    // image one pixel down at the left, the greyed one at the right.
    EXPECT_EQ(glyph.pixel(0, 0) | 0xFF000000u, qRgb(128, 128, 0));
    EXPECT_EQ(glyph.pixel(5, 6) | 0xFF000000u, qRgb(255, 0, 0));
    EXPECT_EQ(glyph.pixel(21, 6) | 0xFF000000u, qRgb(178, 178, 178));
    // The icon has the size of one state, not of the whole 32 pixel glyph.
    EXPECT_EQ(qobject_cast<QToolButton*>(button.Widget())->iconSize(), QSize(16, 16));
}
