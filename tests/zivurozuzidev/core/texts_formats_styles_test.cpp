/*
 * Checks the text store, the display formats and the styles against fixed values. Texts are looked
 * up by id; a language file replaces them, and the font name and band names kept from them change
 * along, so the tests that check them run between startup and shutdown. Formats take two steps,
 * from a text such as "#N0.00" to a record, and from a record and a value to the shown text.
 * Styles are copied between objects, applied by name to memos, and read from and written to byte
 * streams.
 */
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/expressions/display_formats.h"
#include "zivurozuzidev/core/model/report_types.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/styles.h"

#include "platform/runtime/formatting.h"

#include "hex_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zivurozuzidev;
using platform::Variant;

namespace {

std::string Utf8(const QString& s)
{
    return s.toStdString();
}

// The bytes go out as given, with no line-end translation, so a test controls byte order marks and
// line ends itself. The file closes on return, before its path is used. ASSERT would not compile
// here, because the function returns a value.
QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& contents)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    return path;
}

// Each test starts from the built-in texts.
class CoreTexts : public ::testing::Test {
protected:
    void SetUp() override { RMCoreStartup(); }
    void TearDown() override { RMCoreShutdown(); }
};

TEST_F(CoreTexts, BuiltInTextsByIdAndTheTablesKeptFromThem)
{
    // An id without a text gives an empty string and no error: 46000 lies inside the range that
    // language files may use, 44999 just below it.
    const struct {
        int id;
        const char* text;
    } cases[] = {
        {47358, "统计"},           {47016, "A4 210 x 297 mm"}, {47008, "Letter 8 1/2 x 11 in"},
        {47073, "A3 Extra Transverse 322 x 445 mm"}, {47074, "自定义"}, {47337, "134"},
        {47444, "宋体"},           {47172, "False;True"},      {47000, "确认"},
        {47371, "NameCase(<String>)|转换<String>符号为小写,\"首字符大写."},
        {46000, ""},               {44999, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(RMLoadStr(c.id)), c.text) << c.id;

    EXPECT_EQ(RMRegistryBaseKey(), QStringLiteral("Software\\QKD SoftWare\\Zivuro Zuzidev"));
    EXPECT_EQ(RMDefaultFontName(), QStringLiteral("宋体"));
    const TRMSharedTexts& shared = RMSharedTexts();
    EXPECT_EQ(shared.DefaultCharset, 134);
    EXPECT_EQ(shared.BooleanFormats, QStringList({"0;1", "No;Yes", "_;x", "False;True"}));
    EXPECT_EQ(shared.TimeFormats, QStringList({"hh:nn:ss", "h:nn:ss", "hh:nn", "h:nn"}));
    ASSERT_EQ(shared.DateFormats.size(), 7);
    EXPECT_EQ(shared.DateFormats.at(4), "yyyy/mm/dd");
    using B = TRMBandType;
    // The list is indexed by the number of the band type, so it needs an entry for each type,
    // rmbtNone with its empty name included. Cross bands show the name of the plain band they
    // match.
    const QStringList& bands = RMBandNames();
    ASSERT_EQ(bands.size(), RMBandTypeCount);
    EXPECT_EQ(Utf8(bands.at(int(B::rmbtReportTitle))), "标题");
    EXPECT_EQ(Utf8(bands.at(int(B::rmbtGroupFooter))), "分组注脚");
    EXPECT_EQ(bands.at(int(B::rmbtCrossHeader)), bands.at(int(B::rmbtHeader)));
    EXPECT_EQ(bands.at(int(B::rmbtCrossGroupFooter)), bands.at(int(B::rmbtGroupFooter)));
    EXPECT_EQ(Utf8(bands.at(int(B::rmbtChild))), "子栏");
    EXPECT_EQ(bands.at(int(B::rmbtCrossChild)), bands.at(int(B::rmbtChild)));
    EXPECT_EQ(bands.at(int(B::rmbtNone)), "");
}

TEST_F(CoreTexts, LanguageFilesReplaceTheTexts)
{
    QTemporaryDir dir;
    const QString longText(1500, u'长');
    // One file covers several rules: a byte order mark before the header, a comment line, CRLF
    // ends, a value that contains an equals sign, and the escapes for a line break and a
    // backslash. The long text takes 4500 bytes, three per character, so a short fixed buffer
    // would show as a cut.
    const QString good = WriteFile(dir, "english.txt",
                                   "\xEF\xBB\xBF[ZivuroZuzidev texts]\r\n# a comment\r\n47358=Statistics\r\n"
                                   "47444=Arial\r\n47077=Title band\r\n47093=Child=band\r\n47200=two\\nlines\\\\\r\n"
                                   + ("47201=" + longText.toUtf8()) + "\r\n");
    std::vector<int> told;
    TRMResourceManager& manager = RMResourceManager();
    const int first = manager.AddReloadSubscriber([&] { told.push_back(1); });
    const int second = manager.AddReloadSubscriber([&] { told.push_back(2); });

    manager.LoadResourceModule(dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_FALSE(manager.Loaded());
    EXPECT_TRUE(told.empty());

    manager.LoadResourceModule(good);
    EXPECT_TRUE(manager.Loaded());
    EXPECT_EQ(told, std::vector<int>({1, 2}));
    EXPECT_EQ(RMLoadStr(47358), "Statistics");
    EXPECT_EQ(RMLoadStr(47093), "Child=band");
    EXPECT_EQ(RMLoadStr(47200), "two\nlines\\");
    // No entry in the file: no text, as with the built-in table.
    EXPECT_EQ(RMLoadStr(47000), "");
    // Long texts come back whole.
    EXPECT_EQ(RMLoadStr(47201), longText);
    EXPECT_EQ(RMDefaultFontName(), "Arial");
    EXPECT_EQ(RMBandNames().at(0), "Title band");
    EXPECT_EQ(RMBandNames().at(int(TRMBandType::rmbtCrossChild)), "Child=band");

    // A missing file keeps the language; a file that is not a text file
    // leaves none loaded, and the tables follow the built-in texts again.
    manager.LoadResourceModule(dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(RMLoadStr(47358), "Statistics");
    manager.RemoveReloadSubscriber(first);
    // This file exists but lacks the header, so unlike a missing one it changes the state: the
    // loaded language goes, and the one subscriber left is told, which adds the last 2 to the
    // list.
    manager.LoadResourceModule(WriteFile(dir, "bad.txt", "47358=Statistics\n"));
    EXPECT_FALSE(manager.Loaded());
    EXPECT_EQ(told, std::vector<int>({1, 2, 2}));
    EXPECT_EQ(Utf8(RMLoadStr(47358)), "统计");
    EXPECT_EQ(Utf8(RMDefaultFontName()), "宋体");
    // The callbacks hold told by reference, so they have to be removed before the test ends and
    // the vector with it.
    manager.RemoveReloadSubscriber(second);

    manager.LoadResourceModule(good);
    manager.UnloadResourceModule();
    EXPECT_EQ(Utf8(RMLoadStr(47358)), "统计");
    EXPECT_EQ(Utf8(RMDefaultFontName()), "宋体") << "the tables follow the unload too";
    EXPECT_EQ(Utf8(RMBandNames().at(int(TRMBandType::rmbtReportTitle))), "标题");
}

TEST(TextFiles, OnlyWellFormedFilesAreTakenAsLanguageFiles)
{
    // One bad line is enough to refuse a whole file, even under a correct header. The binary case
    // states its length, since the array would otherwise end at the first zero byte.
    const struct {
        const char* what;
        QByteArray contents;
        bool valid;
        int texts;
    } cases[] = {
        {"header only", "[ZivuroZuzidev texts]\n", true, 0},
        {"texts", "\n[ZivuroZuzidev texts]\n45000=a\n49010=b\n", true, 2},
        {"no header", "45000=a\n", false, 0},
        {"empty", "", false, 0},
        {"id below the range", "[ZivuroZuzidev texts]\n44999=a\n", false, 0},
        {"id above the range", "[ZivuroZuzidev texts]\n65536=a\n", false, 0},
        {"no equals sign", "[ZivuroZuzidev texts]\n47000 a\n", false, 0},
        {"not a number", "[ZivuroZuzidev texts]\nabc=a\n", false, 0},
        {"not UTF-8", "[ZivuroZuzidev texts]\n47000=\xD6\xD0\n", false, 0},
        {"a binary file", QByteArray("MZ\x90\0\x03\0\0\0", 8), false, 0},
    };
    for (const auto& c : cases) {
        QHash<int, QString> texts;
        // The leftover entry shows that the parser empties the map before filling it, and that a
        // refused file leaves the map empty too.
        texts.insert(1, QStringLiteral("stale"));
        EXPECT_EQ(RMParseTextFile(c.contents, texts), c.valid) << c.what;
        EXPECT_EQ(texts.size(), c.texts) << c.what;
    }
}

// Every text id the engine's sources ask for has a built-in text.
TEST_F(CoreTexts, EveryIdTheSourcesLoadHasAText)
{
    // Finds only calls with a literal number: RMLoadStr(47358) captures 47358, while an id
    // computed at run time is not checked here.
    const QRegularExpression call(QStringLiteral(R"(RMLoadStr\s*\(\s*(\d+)\s*\))"));
    QDirIterator files(QStringLiteral(KELVORA_SOURCE_DIR "/src/zivurozuzidev"), {"*.cpp", "*.h"}, QDir::Files,
                       QDirIterator::Subdirectories);
    int calls = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& m : call.globalMatch(source)) {
            ++calls;
            EXPECT_FALSE(RMLoadStr(m.captured(1).toInt()).isEmpty()) << m.captured(1).toStdString() << " in "
                                                                     << file.fileName().toStdString();
        }
    }
    // Without this the test would pass on an empty or wrong folder, where the loop finds nothing
    // to check.
    EXPECT_GT(calls, 0);
}

TEST(DisplayFormats, FormatTextsParseIntoTheRecord)
{
    QString expression = QStringLiteral("Price #N0.00");
    QString text = QStringLiteral("own");
    // The starting values differ from the expected ones except for the third, which parsing keeps.
    // N gives kind 1 with sub-format 4, and the point replaces the comma. The blank before the #
    // is cut off as well.
    TRMFormat format{2, 3, 1, QLatin1Char(',')};
    RMExtractDisplayFormat(expression, text, format);
    EXPECT_EQ(expression, "Price");
    EXPECT_EQ(text, "0.00");
    EXPECT_EQ(format, (TRMFormat{1, 4, 1, QLatin1Char('.')}));

    const struct {
        const char* text;
        TRMFormat format;
        const char* rest;
    } cases[] = {
        {"", {0, 0, 7, QLatin1Char('.')}, ""},
        {"5.##", {1, 4, 7, QLatin1Char('.')}, ".##"},
        {"dyyyy", {2, 7, 7, QLatin1Char(';')}, "yyyy"},
        {"Thh:nn", {3, 4, 7, QLatin1Char(';')}, "hh:nn"},
        {"bNo;Yes", {4, 4, 7, QLatin1Char(';')}, "No;Yes"},
        {"x", {9, 9, 7, QLatin1Char(';')}, "x"},
    };
    for (const auto& c : cases) {
        QString rest = QString::fromLatin1(c.text);
        // The custom sub-format is the first number past the built-in table of its kind: 4 after
        // the four time or Boolean formats, 7 after the seven date formats. The odd starting
        // values make untouched fields visible: x changes nothing, while an empty text resets both
        // indexes and the separator.
        TRMFormat parsed{9, 9, 7, QLatin1Char(';')};
        RMParseDisplayFormat(rest, parsed);
        EXPECT_EQ(parsed, c.format) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
    QString plain = QStringLiteral("Price");
    QString keep = QStringLiteral("own");
    TRMFormat unchanged{2, 3, 1, QLatin1Char(',')};
    RMExtractDisplayFormat(plain, keep, unchanged);
    EXPECT_EQ(keep, "own");
    QString colon = QStringLiteral("[Date] :Dyyyy");
    RMExtractDisplayFormat(colon, keep, unchanged);
    EXPECT_EQ(colon, "[Date]");
    EXPECT_EQ(keep, "yyyy");
}

TEST(DisplayFormats, ValuesFormatByKindAndSubFormat)
{
    const double date = platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(14, 7, 9, 0);
    const struct {
        Variant value;
        // In order: the kind (1 number, 2 date, 3 time, 4 Boolean), the sub-format, the decimals
        // and the decimal separator. With two decimals and a comma, 1234.5 gives "1234,5" under
        // sub-format 0, which drops the trailing zero, and "1234,50" under 1. Sub-formats 2 and 3
        // add the thousands comma.
        TRMFormat format;
        // Used by the custom sub-formats. For a Boolean the part before the semicolon stands for
        // false and the part after it for true; a text without one, such as "Y", shows nothing for
        // false. A percent sign is only printed: 12.34 gives "12.3%", not 1234%.
        const char* custom;
        const char* text;
    } cases[] = {
        {Variant(1234.5), {1, 0, 2, QLatin1Char(',')}, "", "1234,5"},
        {Variant(1234.5), {1, 1, 2, QLatin1Char(',')}, "", "1234,50"},
        {Variant(1234.5), {1, 2, 2, QLatin1Char(',')}, "", "1,234,5"},
        {Variant(1234.5), {1, 3, 1, QLatin1Char('.')}, "", "1,234.5"},
        {Variant(1234.5), {1, 4, 0, QLatin1Char('.')}, "F3", "1234.500"},
        {Variant(1234.4), {1, 4, 0, QLatin1Char('.')}, "N0", "1,234"},
        {Variant(12.34), {1, 4, 0, QLatin1Char('.')}, "#0.0%", "12.3%"},
        {Variant(1234.5), {1, 7, 0, QLatin1Char('.')}, "", ""},
        {Variant(QStringLiteral("abc")), {1, 0, 2, QLatin1Char('.')}, "", "abc"},
        {Variant(0), {4, 1, 0, QLatin1Char('.')}, "", "No"},
        {Variant(1), {4, 1, 0, QLatin1Char('.')}, "", "Yes"},
        {Variant(true), {4, 1, 0, QLatin1Char('.')}, "", "Yes"},
        {Variant(1), {4, 4, 0, QLatin1Char('.')}, "Y", "Y"},
        {Variant(0), {4, 4, 0, QLatin1Char('.')}, "Y", ""},
        // Sub-formats past the tables use the custom text.
        {Variant(0), {4, 9, 0, QLatin1Char('.')}, "off;on", "off"},
        {Variant::FromDateTime(date), {3, 7, 0, QLatin1Char('.')}, "nn", "07"},
        {Variant::FromDateTime(date), {3, 1, 0, QLatin1Char('.')}, "", "14:07:09"},
        {Variant::FromDateTime(date), {2, 4, 0, QLatin1Char('.')}, "", "2024/03/05"},
        {Variant::FromDateTime(date), {2, 2, 0, QLatin1Char('.')}, "", "2024年03月05日"},
        {Variant::FromDateTime(date), {2, 7, 0, QLatin1Char('.')}, "d-m-yy", "5-3-24"},
        {Variant(0.1), {0, 0, 0, QLatin1Char('.')}, "", "0.1"},
        {Variant(7), {0, 0, 0, QLatin1Char('.')}, "", "7"},
        {Variant(), {1, 1, 2, QLatin1Char('.')}, "", ""},
        {Variant::Null(), {0, 0, 0, QLatin1Char('.')}, "", ""},
        {Variant(QStringLiteral("  ")), {1, 1, 2, QLatin1Char('.')}, "", "  "},
        {Variant(1), {7, 0, 0, QLatin1Char('.')}, "", ""},
        // What the format cannot take gives the plain text.
        {Variant(1234.5), {1, 4, 0, QLatin1Char('.')}, "Fx", "1234.5"},
        {Variant(QStringLiteral("yes")), {4, 1, 0, QLatin1Char('.')}, "", "yes"},
        {Variant(QStringLiteral("not a date")), {2, 1, 0, QLatin1Char('.')}, "", "not a date"},
    };
    RMCoreStartup();
    platform::TFormatSettings& process = platform::FormatSettings();
    const platform::TFormatSettings saved = process;
    // A slash in a date format stands for the date separator, so "2024/03/05" would come out as
    // "2024-03-05" if the formatter used the process settings. saved is a copy, which lets the
    // test put the old settings back.
    process.DateSeparator = QLatin1Char('-');
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(RMFormatValue(c.value, c.format, QString::fromUtf8(c.custom))), c.text)
            << Utf8(platform::VarToStr(c.value)) << " as " << int(c.format.FormatIndex1) << "/"
            << int(c.format.FormatIndex2) << " " << c.custom;
    // The process's own settings are untouched.
    EXPECT_EQ(process.DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(process.DateSeparator, QLatin1Char('-'));
    process = saved;
    RMCoreShutdown();
}

// A view whose sizes show in a unit of its choice.
class TUnitView : public TRMCustomView {
public:
    explicit TUnitView(TRMUnitType units) : units_(units) {}
    TRMUnitType ShownUnits() const override { return units_; }

private:
    TRMUnitType units_;
};

TEST(Styles, FrameLinesAndShadowsKeepThousandthsAndShowTheViewsUnit)
{
    TUnitView inches(TRMUnitType::rmutInches);
    TUnitView pixels(TRMUnitType::rmutScreenPixels);
    TRMFrameLine line(&inches);
    EXPECT_FALSE(line.Visible());
    // One screen pixel at 96 dpi: 25400 / 96 is 264.58, stored as 265 thousandths of a millimetre.
    // In inches that is 0.01043, shown with four decimals as 0.0104.
    EXPECT_EQ(line.nmWidth(), 265);
    EXPECT_EQ(line.spWidth(), 1);
    EXPECT_DOUBLE_EQ(line.Width(), 0.0104);
    line.SetWidth(0.1);
    EXPECT_EQ(line.nmWidth(), 2540);
    line.SetspWidth(2);
    EXPECT_EQ(line.nmWidth(), 529);

    // Copied through Width, so the copy takes the width as its own view shows
    // it: 530 thousandths are 0.0209 inches, which read back as 531.
    TUnitView alsoInches(TRMUnitType::rmutInches);
    TRMFrameLine copy(&alsoInches);
    line.SetVisible(true);
    line.SetColor(platform::clRed);
    line.SetStyle(platform::TPenStyle::psDot);
    line.SetnmWidth(530);
    copy.Assign(&line);
    EXPECT_EQ(copy.nmWidth(), 531);
    EXPECT_EQ(copy.Style(), platform::TPenStyle::psDot);
    // Holds although the stored widths are 531 and 530, and again below when the pen styles
    // differ, so IsEqual is looser than comparing field by field. A double frame does count.
    EXPECT_TRUE(copy.IsEqual(line));
    copy.SetStyle(platform::TPenStyle::psSolid);
    EXPECT_TRUE(copy.IsEqual(line));
    copy.SetDoubleFrame(true);
    EXPECT_FALSE(copy.IsEqual(line));
    TRMFrameLine inPixels(&pixels);
    inPixels.Assign(&line);
    EXPECT_DOUBLE_EQ(inPixels.Width(), 0.02);

    TRMShadowStyle shadow(nullptr);
    EXPECT_EQ(shadow.nmWidth(), 1058);
    EXPECT_EQ(shadow.spWidth(), 4);
    EXPECT_DOUBLE_EQ(shadow.Width(), 4.0);
    TRMShadowStyle other(&inches);
    shadow.SetnmWidth(1111);
    shadow.SetVisible(true);
    // A shadow copies its thousandths directly, unlike the frame line. Through inches, 1111 would
    // show as 0.0437 and read back as 1110.
    other.Assign(&shadow);
    EXPECT_EQ(other.nmWidth(), 1111);
    EXPECT_TRUE(other.Visible());

    TRMHighlight highlight;
    EXPECT_EQ(highlight.Color(), platform::clNone);
    highlight.SetCondition(QStringLiteral("[Qty] > 5"));
    highlight.Font()->SetSize(14);
    TRMHighlight again;
    again.Assign(&highlight);
    EXPECT_EQ(again.Condition(), "[Qty] > 5");
    EXPECT_EQ(again.Font()->Size(), 14);
}

TEST(Styles, TextStylesAreNamedUniquelyAndFoundIgnoringCase)
{
    RMCoreStartup();
    TRMTextStyles styles(nullptr);
    TRMTextStyle* first = styles.Add();
    EXPECT_EQ(first->Font()->Name(), QStringLiteral("宋体"));
    EXPECT_EQ(first->Font()->Size(), 10);
    EXPECT_EQ(first->Font()->Charset(), 134);
    EXPECT_EQ(first->FillColor(), platform::clNone);
    first->SetStyleName(QStringLiteral("Style1"));
    styles.Add()->SetStyleName(QStringLiteral("Style3"));
    TRMTextStyle* third = styles.Add();
    // With Style1 and Style3 in use the new name is Style4; the free Style2 is not filled in.
    third->CreateUniqueName();
    EXPECT_EQ(third->StyleName(), "Style4");
    EXPECT_EQ(styles.IndexOfName(QStringLiteral("style1")), first);
    EXPECT_EQ(styles.IndexOfName(QStringLiteral("Style2")), nullptr);

    third->SetspWidth(100);
    third->SetHAlign(TRMHAlign::rmhRight);
    // Copies the values into the style already in that place, so the pointer first stays good and
    // shows them, the name included. 100 pixels are 26458 thousandths.
    styles.SetColumn(0, third);
    EXPECT_EQ(first->StyleName(), "Style4");
    EXPECT_EQ(first->nmWidth(), 26458);
    EXPECT_EQ(first->spWidth(), 100);
    EXPECT_EQ(first->HAlign(), TRMHAlign::rmhRight);
    RMCoreShutdown();
}

TEST(Styles, ApplyingTheStylesRestylesTheMemosOfReportPagesOnly)
{
    RMCoreStartup();
    {
        TRMReport report(nullptr);
        TRMTextStyle* title = report.TextStyles()->Add();
        title->SetStyleName(QStringLiteral("Title"));
        const auto memoOn = [](TRMCustomPage* page, const QString& style) {
            auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
            memo->SetStyleName(style);
            return memo;
        };
        const auto reportPage = [&report] {
            return report.Pages().Add(
                std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait));
        };
        TRMMemoView* first = memoOn(reportPage(), QStringLiteral("title"));
        TRMMemoView* second = memoOn(reportPage(), QStringLiteral("Title"));
        // Pages(1) is the second page added, so this has to come after the two lines above. With
        // no style name the memo must keep its own font, which is noted before the styles are
        // applied.
        TRMMemoView* unstyled = memoOn(report.Pages().Pages(1), QString());
        TRMMemoView* onDialog =
            memoOn(report.Pages().Add(std::make_unique<TRMDialogPage>(&report)), QStringLiteral("Title"));
        const QString bodyFont = unstyled->Font()->Name();

        title->Font()->SetName(QStringLiteral("黑体"));
        title->Font()->SetStyle(platform::fsBold);
        title->SetFillColor(platform::clYellow);
        EXPECT_EQ(first->FillColor(), platform::clNone) << "a style change alone reaches no memo";
        // Memos are matched to styles by name, ignoring case, so "title" on the first page finds
        // "Title" and takes its font and fill colour.
        report.TextStyles()->Apply();

        for (TRMMemoView* memo : {first, second}) {
            EXPECT_EQ(memo->Font()->Name(), QStringLiteral("黑体"));
            EXPECT_EQ(memo->Font()->Style(), platform::fsBold);
            EXPECT_EQ(memo->FillColor(), platform::clYellow);
        }
        EXPECT_EQ(unstyled->Font()->Name(), bodyFont);
        EXPECT_EQ(onDialog->Font()->Name(), QStringLiteral("宋体")) << "dialog pages keep what they had";
        EXPECT_EQ(onDialog->FillColor(), platform::clNone);
    }
    RMCoreShutdown();
}

TEST(Styles, TextStyleRecordsReadAndWriteBack)
{
    for (const char* file : {"text_styles_v1.hex", "text_styles_v0.hex"}) {
        SCOPED_TRACE(file);
        const zztest::HexFixture fixture = zztest::ReadHexFixture(QString::fromLatin1(file));
        platform::TMemoryStream in(fixture.stored);
        TRMTextStyles styles(nullptr);
        // This style is there to be replaced: place 0 must read "Title" afterwards, which fails if
        // loading appends to the list.
        styles.Add();
        styles.LoadFromStream(in);
        EXPECT_EQ(in.Position(), in.Size());
        ASSERT_GE(styles.Count(), 1);
        const TRMTextStyle* title = styles.GetColumn(0);
        EXPECT_EQ(title->StyleName(), "Title");
        EXPECT_EQ(title->VAlign(), TRMVAlign::rmvBottom);
        EXPECT_EQ(title->Font()->Style(), platform::fsBold);
        EXPECT_EQ(title->DisplayFormat(), (TRMFormat{1, 4, 2, QLatin1Char(',')}));
        EXPECT_EQ(title->spHeight(), 19);
        platform::TMemoryStream out;
        styles.SaveToStream(out);
        // The saved bytes are compared with the fixture's rewritten form, not its stored one, so a
        // record may be read in one layout and written in another. Hex text keeps a mismatch
        // readable.
        EXPECT_EQ(out.Bytes().toHex(' '), fixture.rewritten.toHex(' '));
    }

    const QByteArray good = zztest::ReadHexFixture(QStringLiteral("text_styles_v1.hex")).stored;
    QByteArray badAlign = good;
    // Byte 20 holds an alignment in this fixture, and 4 is not a value it may have. The index
    // belongs to these exact bytes, so a changed fixture may need another one.
    badAlign[20] = 4;
    // The data starts with a two-byte version and a four-byte count, low byte first. 0200 is
    // version 2, and ffffff0f is 268435455 styles, far more than the remaining bytes can hold, so
    // loading has to end in a read error.
    const struct {
        const char* what;
        QByteArray bytes;
    } damaged[] = {
        {"later version", QByteArray::fromHex("0200") + good.mid(2)},
        {"count past the data", good.left(2) + QByteArray::fromHex("ffffff0f") + good.mid(6)},
        {"alignment", badAlign},
        {"cut", good.left(good.size() - 1)},
    };
    for (const auto& d : damaged) {
        platform::TMemoryStream in(d.bytes);
        TRMTextStyles styles(nullptr);
        // A failed load must leave the list as it was, so the old styles may not be lost before
        // the whole stream has proved readable.
        styles.Add()->SetStyleName(QStringLiteral("Kept"));
        EXPECT_THROW(styles.LoadFromStream(in), platform::EReadError) << d.what;
        ASSERT_EQ(styles.Count(), 1) << d.what;
        EXPECT_EQ(styles.GetColumn(0)->StyleName(), "Kept");
    }
}

} // namespace
