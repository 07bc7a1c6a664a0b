/*
 * Checks the HTML export from pages built in memory to the bytes on disk. Tests fill the fixture's
 * report, set options on a filter and run it through Export, then compare the folder listing and
 * the files with literal text. Where bytes alone say too little, ReadBack has a Python script
 * parse the output and returns its findings as JSON, and tidy judges the markup. Questions about
 * existing files are answered by a prompt service that a test puts in place and must take out
 * again. The last test drives the options dialog itself.
 */
#include "platform/runtime/exceptions.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/preview/exports/html_export.h"

#include "child_peak.h"
#include "export_pages.h"
#include "zz_report_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The HTML export: placed blocks per page in one file per page with links,
// in one file, or in one MHT file with its pictures; whatever the report's
// data holds stays text, the files move together, and a failed export
// leaves the old files.
namespace {

using namespace zivurozuzidev;
using testsupport::DataPath;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Answers every question with a fixed button and records it.
class TAnsweringPrompts : public platform::TPromptService {
public:
    explicit TAnsweringPrompts(int answer) : answer_(answer) {}
    int MessageBox(const QString& text, const QString&, quint32) override
    {
        // Only the text is kept; the caption and the flags play no part in the checks.
        questions << text;
        return answer_;
    }
    QStringList questions;

private:
    int answer_;
};

class HtmlExport : public ::testing::Test {
protected:
    // Taken before each test so that TearDown can tell whether an export changed the process-wide
    // current folder, which would turn up as a failure in unrelated code.
    void SetUp() override { currentDir_ = QDir::currentPath(); }
    void TearDown() override { EXPECT_EQ(QDir::currentPath(), currentDir_) << "the current folder stays"; }

    QString Target(const QString& name) const { return folder.filePath(name); }

    void Export(TRMHTMExport& filter, const QString& name = QStringLiteral("rep.htm"))
    {
        // The filter's options are set by the tests, and no dialog should hold up the run.
        filter.SetShowDialog(false);
        fixture.report->ExportTo(&filter, Target(name));
    }

    // Every file and folder under the output folder, hidden ones too.
    QStringList Listing() const
    {
        // Paths are relative to the output folder, so expected lists do not depend on its
        // temporary name. A folder is listed as an entry of its own, before what it contains.
        QStringList entries;
        QDirIterator it(folder.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << QDir(folder.path()).relativeFilePath(it.next());
        // QDirIterator promises no order, so the list is sorted before it is compared.
        entries.sort();
        return entries;
    }

    // A page holding the views, given names so pictures can be told apart.
    void AddPage(const std::vector<TRMReportView*>& views) { zztest::AddObjectsPage(fixture, views); }

    // Declared before the fixture and so destroyed after it; the folder outlasts the report that
    // writes into it.
    QTemporaryDir folder;
    zztest::TOutputFixture fixture;

private:
    QString currentDir_;
};

// Runs the script in the given mode, "html" for a page or "mht" for a multipart file, and returns
// the object it prints. A bad exit code is reported here without stopping the test. Output that is
// not JSON gives an empty object, so callers then find empty arrays and should check counts before
// they index.
QJsonObject ReadBack(const char* mode, const QString& fileName)
{
    int code = -1;
    const QString out = testsupport::RunTool(
        QStringLiteral("python3"),
        {DataPath(QStringLiteral("zivurozuzidev/exports/html_parts.py")), QString::fromLatin1(mode), fileName},
        &code);
    EXPECT_EQ(code, 0) << fileName.toStdString();
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

// The elements and attributes the export writes; anything else came from
// the data.
void ExpectOnlyOwnMarkup(const QString& fileName)
{
    // Lower case, although the export writes its tags in capitals: the names are compared in the
    // form the script returns. An element or attribute newly written by the export has to be added
    // here.
    static const QStringList elements{"html", "head", "title", "meta", "style", "body", "div", "img", "a", "hr"};
    static const QStringList attributes{"http-equiv", "content", "charset", "bgcolor", "style", "src",
                                        "alt",        "href",    "title",   "size",    "width", "noshade"};
    const QJsonObject html = ReadBack("html", fileName);
    // Each tag is an array of its name and its attributes, and each attribute is in turn an array
    // of name and value.
    for (const QJsonValue tag : html.value("tags").toArray()) {
        const QString name = tag.toArray()[0].toString();
        EXPECT_TRUE(elements.contains(name)) << name.toStdString() << " in " << fileName.toStdString();
        for (const QJsonValue attribute : tag.toArray()[1].toArray()) {
            const QString key = attribute.toArray()[0].toString();
            EXPECT_TRUE(attributes.contains(key)) << key.toStdString() << " in " << fileName.toStdString();
        }
    }
    // With -e tidy reports problems without printing the page. Its exit code is 1 for warnings and
    // 2 for errors, so warnings are let through.
    QProcess tidy;
    tidy.start(QStringLiteral("tidy"), {QStringLiteral("-e"), QStringLiteral("-q"), fileName});
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(testsupport::WaitForExit(tidy, 60));
    EXPECT_LT(tidy.exitCode(), 2) << tidy.readAllStandardError().toStdString();
}

// A memo of 200 by 20 that the export writes as a text block. The name matters to the graphic
// events, which are given it.
std::unique_ptr<TRMMemoView> Memo(const char* name, int left, int top, const QString& text)
{
    auto memo = zztest::MakeMemo(left, top, 200, 20, text);
    memo->SetName(QString::fromLatin1(name));
    return memo;
}

// A memo turned by 90 degrees, which the export writes as a picture file instead of text. The
// tests use it whenever a page needs a picture.
std::unique_ptr<TRMMemoView> Turned(const char* name, int left, int top)
{
    auto memo = zztest::MakeMemo(left, top, 40, 60, QStringLiteral("up"));
    memo->SetName(QString::fromLatin1(name));
    memo->SetRotationType(TRMRotationType::rmrt90);
    return memo;
}

TEST(MimeBase64, LinesOf76CharactersWithoutABreakAfterTheLast)
{
    // 57 bytes fill one line exactly, 57 / 3 * 4 = 76 characters, so 58 is the first size that
    // needs a second line and 114 fills two. Zero bytes encode as the letter A, which makes full
    // lines easy to write down; a single byte left over gives two letters and two padding signs.
    const struct {
        int size;
        QByteArray tail;
        int lines;
    } cases[] = {
        {0, "", 1},
        {1, "AA==", 1},
        {57, "AAAA", 1},
        {58, "AA==", 2},
        {114, "AAAA", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray out = RMMimeBase64(QByteArray(c.size, '\0'));
        // Splitting at the line feed leaves the carriage return on every line but the last. Empty
        // output still gives one empty line, hence the count of 1 for size 0.
        const QList<QByteArray> lines = out.split('\n');
        EXPECT_EQ(lines.size(), c.lines);
        for (int i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i], QByteArray(76, 'A') + "\r");
        EXPECT_TRUE(out.endsWith(c.tail));
        EXPECT_FALSE(out.endsWith("\r\n"));
        // The breaks are taken out first, so this checks the data alone.
        EXPECT_EQ(QByteArray::fromBase64(QByteArray(out).replace("\r\n", "")), QByteArray(c.size, '\0'));
    }
}

// The header of a page file with the navigator's style rules.
const QByteArray kNavigatorHead = "<HTML>\r\n<HEAD>\r\n<TITLE>Orders</TITLE>\r\n"
                                  "<META HTTP-EQUIV=\"Content-Style-Type\" CONTENT=\"text/css\" CHARSET=\"utf-8\">\r\n"
                                  "<STYLE>\r\n<!--\r\n"
                                  "  A:link {font: 18pt Arial; text-decoration: none; color: 0000FF; background-color: FFFFFF}\r\n"
                                  "  A:visited {font: 18pt Arial; text-decoration: none; color: 0000FF; background-color: FFFFFF}\r\n"
                                  "  A:hover {font: 18pt Arial; text-decoration: none; color: FFFFFF; background-color: 0000FF}\r\n"
                                  "-->\r\n</STYLE>\r\n</HEAD>\r\n\r\n<BODY BGCOLOR = \"#FFFFFF\">\r\n";
// The same header without the style rules, for files without a navigator. An empty line stays
// where the rules would be, and it counts because files are compared byte for byte.
const QByteArray kPlainHead = "<HTML>\r\n<HEAD>\r\n<TITLE>Orders</TITLE>\r\n"
                              "<META HTTP-EQUIV=\"Content-Style-Type\" CONTENT=\"text/css\" CHARSET=\"utf-8\">\r\n"
                              "\r\n</HEAD>\r\n\r\n<BODY BGCOLOR = \"#FFFFFF\">\r\n";
const QByteArray kEnd = "\r\n</BODY>\r\n</HTML>\r\n";

// The block expected for a memo at left 10: the page margin of 57 brings it to 67, and the text
// starts 2 further in, at 69. The same sum gives the usual top. The text is inserted as given, so
// callers pass it already escaped. The width belongs to the text: 98 for the short page texts, 18
// for a single letter.
QByteArray TextLine(int top, const char* text, int width = 98)
{
    return "<DIV STYLE=\"position: absolute; top: " + QByteArray::number(top) + "px; left: 69px; width: " +
           QByteArray::number(width) + "px; font: 10pt Arial; text-decoration:; color: #000000\">" + text + "</DIV>\r\n";
}

TEST_F(HtmlExport, ThreePagesBecomeThreeFilesLinkedByTheNavigator)
{
    fixture.report->Title = QStringLiteral("Orders");
    for (int i = 1; i <= 3; ++i) {
        // Two blanks and a less-than sign, so that both the non-breaking blanks and the escaping
        // show in the file.
        auto memo = Memo("Memo1", 10, 10, QStringLiteral("P%1  x<").arg(i));
        auto turned = Turned("Turned", 300, 10);
        std::vector<TRMReportView*> views{memo.get()};
        // Just the first page gets a picture, so one picture file is expected beside the three
        // pages.
        if (i == 1)
            views.push_back(turned.get());
        // The views are written into the page's stream here, so the memos may go at the end of the
        // round.
        AddPage(views);
    }
    TRMHTMExport filter(nullptr);
    Export(filter);
    // The first page keeps the chosen name; later ones get their page number in four digits.
    EXPECT_EQ(Listing(), QStringList({"rep.htm", "rep0002.htm", "rep0003.htm", "rep_I0001.jpg"}));
    // The turned memo was added after the text memo, yet its block is expected before the text.
    // Its place is 10 + 57 = 67 from the top and 300 + 57 = 357 from the left.
    const QByteArray picture = "<DIV STYLE=\"font: 0pt; position: absolute; top: 67px; left: 357px; width: 40px; "
                               "height: 61px;\"><IMG SRC=\"rep_I0001.jpg\" ALT=\"rep_I0001.jpg\"></DIV>\r\n";
    // Wraps the links in the navigator's block, which sits at the page's height of 1123, below the
    // page's content.
    const auto navigator = [](const char* links) {
        return QByteArray("<DIV STYLE=\"position: absolute; top: 1123px; left: 57px; font: 18pt Arial; color: 0000FF; "
                          "background: FFFFFF\">") +
               links + "</DIV>\r\n";
    };
    // On the first page the links to the first and the previous page have no target, only a title.
    EXPECT_EQ(ReadFileBytes(Target("rep.htm")),
              kNavigatorHead + picture + TextLine(69, "P1&nbsp;&nbsp;x&lt;") +
                  navigator("<A TITLE=\"第一页\">第一页</A>&nbsp;<A TITLE=\"上一页\">上一页</A>&nbsp;"
                            "<A HREF=\"rep0002.htm\" TITLE=\"下一页\">下一页</A>&nbsp;"
                            "<A HREF=\"rep0003.htm\" TITLE=\"最后一页\">最后一页</A>") +
                  kEnd);
    // The middle page has all four targets. First and previous both lead to rep.htm, because page
    // 1 has no number in its name.
    EXPECT_EQ(ReadFileBytes(Target("rep0002.htm")),
              kNavigatorHead + TextLine(69, "P2&nbsp;&nbsp;x&lt;") +
                  navigator("<A HREF=\"rep.htm\" TITLE=\"第一页\">第一页</A>&nbsp;"
                            "<A HREF=\"rep.htm\" TITLE=\"上一页\">上一页</A>&nbsp;"
                            "<A HREF=\"rep0003.htm\" TITLE=\"下一页\">下一页</A>&nbsp;"
                            "<A HREF=\"rep0003.htm\" TITLE=\"最后一页\">最后一页</A>") +
                  kEnd);
    // On the last page it is the links to the next and the last page that lose their target.
    EXPECT_EQ(ReadFileBytes(Target("rep0003.htm")),
              kNavigatorHead + TextLine(69, "P3&nbsp;&nbsp;x&lt;") +
                  navigator("<A HREF=\"rep.htm\" TITLE=\"第一页\">第一页</A>&nbsp;"
                            "<A HREF=\"rep0002.htm\" TITLE=\"上一页\">上一页</A>&nbsp;"
                            "<A TITLE=\"下一页\">下一页</A>&nbsp;<A TITLE=\"最后一页\">最后一页</A>") +
                  kEnd);
    EXPECT_EQ(filter.RepFileCount(), 0) << "the lists live as long as the export";
    EXPECT_TRUE(QImage(Target("rep_I0001.jpg")).size() == QSize(41, 61)) << "the turned memo as a picture";
}

TEST_F(HtmlExport, OptionsShapeTheBlocks)
{
    // The memo of 200 by 20 gives a box of 201 by 21. The bottom line is set to green below, but
    // blue is expected on both sides, as the top line's colour serves for all visible ones.
    const QByteArray redBox = "<DIV STYLE=\"font: 0pt; background-color: #FF0000; position: absolute; top: 67px; "
                              "left: 67px; width: 201px; height: 21px; border-top: 2px solid #0000FF; border-bottom: "
                              "2px solid #0000FF;\"></DIV>\r\n";
    // Closes a page in the single file. The second page is moved down by 1123 + 2 = 1125, which
    // takes its box from 67 to 1192 and its text from 69 to 1194.
    const QByteArray rule1 = "<DIV STYLE=\"position: absolute; top:1123px\"><HR SIZE= 2 WIDTH= 784 NOSHADE></DIV>\r\n";
    // Differs from the rule above just by the blank after "top:". The comparison is exact, so the
    // two cannot share one constant.
    const QByteArray rule1Blank =
        "<DIV STYLE=\"position: absolute; top: 1123px\"><HR SIZE= 2 WIDTH= 784 NOSHADE></DIV>\r\n";
    const struct {
        const char* name;
        std::function<void(TRMHTMExport&)> setup;
        QStringList listing;
        QByteArray file;
    } cases[] = {
        {"frames: fill and the visible sides in the top line's width and colour", [](TRMHTMExport&) {},
         {"rep.htm", "rep0002.htm"},
         kNavigatorHead + redBox + TextLine(69, "a", 18) +
             "<DIV STYLE=\"position: absolute; top: 1123px; left: 57px; font: 18pt Arial; color: 0000FF; background: "
             "FFFFFF\"><A TITLE=\"第一页\">第一页</A>&nbsp;<A TITLE=\"上一页\">上一页</A>&nbsp;<A HREF=\"rep0002.htm\" "
             "TITLE=\"下一页\">下一页</A>&nbsp;<A HREF=\"rep0002.htm\" TITLE=\"最后一页\">最后一页</A></DIV>\r\n" +
             kEnd},
        {"no frames, no navigator", [](TRMHTMExport& f) {
             // The fill goes together with the frames: the red box is missing from the expected
             // file, not only its lines.
             f.SetExportFrames(false);
             f.SetShowNavigator(false);
         },
         {"rep.htm", "rep0002.htm"}, kPlainHead + TextLine(69, "a", 18) + kEnd},
        {"one file: pages moved down by their height + 2, a rule between, one closing",
         [](TRMHTMExport& f) { f.SetSingleFile(true); }, {"rep.htm"},
         kPlainHead + redBox + TextLine(69, "a", 18) + rule1 +
             QByteArray(redBox).replace("top: 67px", "top: 1192px") + TextLine(1194, "b", 18) + kEnd},
        {"pages without separate files: the rule with a blank", [](TRMHTMExport& f) {
             // There are still two files, but the navigator and its style rules are gone and the
             // page ends with a rule.
             f.SetSeparateFilePerPage(false);
         },
         {"rep.htm", "rep0002.htm"}, kPlainHead + redBox + TextLine(69, "a", 18) + rule1Blank + kEnd},
    };
    fixture.report->Title = QStringLiteral("Orders");
    for (const char* text : {"a", "b"}) {
        auto memo = Memo("Memo1", 10, 10, QString::fromLatin1(text));
        memo->SetFillColor(platform::clRed);
        memo->TopFrame()->SetVisible(true);
        memo->BottomFrame()->SetVisible(true);
        memo->TopFrame()->SetspWidth(2);
        // The two lines get different colours so that the file shows which of them was used.
        memo->TopFrame()->SetColor(platform::clBlue);
        memo->BottomFrame()->SetColor(platform::clGreen);
        AddPage({memo.get()});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the output folder itself, hidden entries included, so that the listing of this
        // case holds nothing from the last one. It has to be made again before the export.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        TRMHTMExport filter(nullptr);
        c.setup(filter);
        Export(filter);
        EXPECT_EQ(Listing(), c.listing);
        EXPECT_EQ(ReadFileBytes(Target("rep.htm")), c.file);
    }
}

TEST_F(HtmlExport, AnMhtFileHoldsThePageAndEachPictureOnce)
{
    fixture.report->Title = QStringLiteral("Orders");
    for (int i = 1; i <= 2; ++i) {
        auto memo = Memo("Memo1", 10, 10, QStringLiteral("P%1").arg(i));
        auto turned = Turned("Turned", 300, 10);
        AddPage({memo.get(), turned.get()});
    }
    // The pictures as files, for their bytes.
    TRMHTMExport files(nullptr);
    // Both exports use the same format, so picture n of the MHT file can be compared byte for byte
    // with files_I000n.bmp. The different base name keeps the two sets apart in the listing.
    files.SetExportImageFormat(TRMEFImageFormat::ifBMP);
    Export(files, QStringLiteral("files.htm"));

    TRMHTMExport filter(nullptr);
    filter.SetCreateMHTFile(true);
    filter.SetExportImageFormat(TRMEFImageFormat::ifBMP);
    filter.SetShowDialog(false);
    filter.FileName = Target("rep.htm");
    // With the dialog off nothing opens: ShowModal returns 1 at once, and the name's extension
    // changes to that of an MHT file. The export below must use the changed name.
    EXPECT_EQ(filter.ShowModal(), 1);
    EXPECT_EQ(filter.FileName, Target("rep.mht"));
    fixture.report->ExportTo(&filter, filter.FileName);
    // Never set by the test; asking for an MHT file implies a single file.
    EXPECT_TRUE(filter.SingleFile());
    EXPECT_EQ(Listing(), QStringList({"files.htm", "files0002.htm", "files_I0001.bmp", "files_I0002.bmp", "rep.mht"}));

    const QByteArray mht = ReadFileBytes(Target("rep.mht"));
    EXPECT_TRUE(mht.startsWith("Content-Type: multipart/related;\r\n\tboundary=\"===Test MHT by Vell===\";\r\n"
                               "\ttype=\"text/html\"\r\n\r\nThis is a mht sample Produced By Vell\r\n"
                               "This is a multi-part message in MIME format.\r\n--===Test MHT by Vell===\r\n"
                               "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
                               kPlainHead));
    // The boundary line stands twice between the page and the first picture, and the parser must
    // still count three parts.
    EXPECT_TRUE(mht.contains("</HTML>\r\n--===Test MHT by Vell===\r\n--===Test MHT by Vell===\r\n"
                             "Content-Type: image/.bmp\r\nContent-Transfer-Encoding: base64\r\n"
                             "Content-Location:rep_I0001.bmp\r\n\r\nQk"));
    EXPECT_TRUE(mht.contains("<IMG SRC=\"rep_I0002.bmp\" ALT=\"rep_I0002.bmp\">")) << "bare names";

    const QJsonObject read = ReadBack("mht", Target("rep.mht"));
    EXPECT_EQ(read.value("type").toString(), "multipart/related");
    const QJsonArray parts = read.value("parts").toArray();
    // An ASSERT, since the parts are indexed below. The page's body is cut from the raw bytes
    // between the opening and the closing HTML tag; the 7 added to the end is the length of the
    // closing tag, which leaves out the break after it.
    ASSERT_EQ(parts.size(), 3) << "the page and two pictures";
    // The parser gives lines ended by LF; the break before a boundary
    // belongs to the boundary.
    EXPECT_EQ(QByteArray::fromHex(parts[0].toObject().value("body").toString().toLatin1()),
              mht.mid(mht.indexOf("<HTML>"), mht.indexOf("</HTML>\r\n") + 7 - mht.indexOf("<HTML>")).replace("\r\n", "\n"));
    for (int i = 1; i <= 2; ++i) {
        const QJsonObject part = parts[i].toObject();
        const QJsonArray headers = part.value("headers").toArray();
        // The third header of a picture part is its location, after the type and the encoding. Its
        // number has four digits, so 1 gives rep_I0001.bmp.
        EXPECT_EQ(headers[2].toArray()[1].toString(), QStringLiteral("rep_I%1.bmp").arg(i, 4, 10, QLatin1Char('0')));
        EXPECT_EQ(QByteArray::fromHex(part.value("body").toString().toLatin1()),
                  ReadFileBytes(Target(QStringLiteral("files_I%1.bmp").arg(i, 4, 10, QLatin1Char('0')))));
    }
}

TEST_F(HtmlExport, WhateverTheDataHoldsStaysText)
{
    // Each text tries another way out of its place: an element, a double quote that ends an
    // attribute, a closing title, a line equal to the MHT boundary, and single quotes with
    // something that already looks like an entity.
    const QString hostile[] = {
        QStringLiteral("<script>alert(1)</script>"),
        QStringLiteral("\" onmouseover=\"x"),
        QStringLiteral("</TITLE><IMG SRC=x onerror=y>"),
        QStringLiteral("a\r\n--===Test MHT by Vell===\r\nContent-Type: text/html\r\n\r\n<b>bold</b>"),
        QStringLiteral("' onclick='z' &amp;"),
    };
    fixture.report->Title = QStringLiteral("<b>title</TITLE><script>");
    for (const QString& text : hostile) {
        auto memo = Memo("Memo1", 10, 10, text);
        // Without this a long text could be broken into several lines and would not be found whole
        // below.
        memo->SetWordWrap(false);
        // The font's name goes into a style attribute, so it is data that needs escaping as well.
        memo->Font()->SetName(QStringLiteral("Arial\"><script>"));
        // Gives each of the five pages a picture, which makes the number of parts in the MHT file
        // predictable.
        auto turned = Turned("Turned", 300, 10);
        AddPage({memo.get(), turned.get()});
    }
    const struct {
        const char* name;
        bool mht;
        const char* file;
    } cases[] = {{"page files", false, "rep.htm"}, {"MHT", true, "rep.mht"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRMHTMExport filter(nullptr);
        filter.SetCreateMHTFile(c.mht);
        // The navigator's texts are options that end up in the page, so one of them is given
        // markup too.
        filter.SetLinkTextNext(QStringLiteral("\"><script>"));
        Export(filter, QString::fromLatin1(c.file));
        QStringList pages;
        if (c.mht) {
            const QJsonArray parts = ReadBack("mht", Target(c.file)).value("parts").toArray();
            // A boundary line in the data that was taken for a real one would raise this count.
            ASSERT_EQ(parts.size(), 1 + 5) << "the page and five pictures, nothing from the data";
            const QString html = Target("mht_page.htm");
            // The tools read files, so the decoded page is saved beside the MHT file first.
            ASSERT_TRUE(WriteFileBytes(html, QByteArray::fromHex(parts[0].toObject().value("body").toString().toLatin1())));
            pages << html;
        } else {
            pages << Target("rep.htm");
            for (int i = 2; i <= 5; ++i)
                pages << Target(QStringLiteral("rep%1.htm").arg(i, 4, 10, QLatin1Char('0')));
        }
        // Collects the texts of all pages as the parser sees them, with entities resolved. A text
        // found here in its original form was therefore written as text. The fourth one spans
        // several lines and is looked for line by line, leaving out the empty one.
        QStringList texts;
        for (const QString& page : pages) {
            ExpectOnlyOwnMarkup(page);
            for (const QJsonValue text : ReadBack("html", page).value("texts").toArray())
                texts << text.toString();
        }
        EXPECT_TRUE(texts.contains(QStringLiteral("<b>title</TITLE><script>")));
        // Each line of a text as it stands, blanks non-breaking.
        for (const QString& text : hostile)
            for (QString line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                EXPECT_TRUE(texts.contains(line.replace(QLatin1Char(' '), QChar(0xA0)))) << line.toStdString();
    }
}

TEST_F(HtmlExport, PicturesInTheirFolderMoveWithThePages)
{
    for (int i = 1; i <= 2; ++i) {
        auto turned = Turned("Turned", 300, 10);
        auto other = Turned("Other", 400, 10);
        AddPage({turned.get(), other.get()});
    }
    TRMHTMExport filter(nullptr);
    // The blank in the folder's name checks that links to it still work when it has to be encoded.
    filter.SetImageDir(QStringLiteral("my img"));
    // The test makes the output folder itself; the picture folder inside it is left to the export.
    ASSERT_TRUE(QDir().mkpath(Target("out")));
    Export(filter, QStringLiteral("out/rep.htm"));
    EXPECT_EQ(Listing(), QStringList({"out", "out/my img", "out/my img/rep_I0001.jpg", "out/my img/rep_I0002.jpg",
                                      "out/my img/rep_I0003.jpg", "out/my img/rep_I0004.jpg", "out/rep.htm",
                                      "out/rep0002.htm"}));
    QTemporaryDir elsewhere;
    const QString moved = elsewhere.filePath(QStringLiteral("moved"));
    // The target must not exist yet, so it is a new name inside the second temporary folder. Once
    // moved, the old place is gone and a link that still pointed there would fail.
    ASSERT_TRUE(QDir().rename(Target("out"), moved));
    int pictures = 0;
    for (const char* page : {"rep.htm", "rep0002.htm"}) {
        for (const QJsonValue tag : ReadBack("html", moved + "/" + page).value("tags").toArray()) {
            if (tag.toArray()[0].toString() != QLatin1String("img"))
                continue;
            // The value of the first attribute, which works because the export writes SRC before
            // ALT.
            const QString src = tag.toArray()[1].toArray()[0].toArray()[1].toString();
            EXPECT_FALSE(src.startsWith(QLatin1Char('/'))) << src.toStdString();
            // The link is percent-decoded before the lookup, as the file on disk has the plain
            // blank in its path.
            EXPECT_TRUE(QFileInfo::exists(moved + "/" + QUrl::fromPercentEncoding(src.toUtf8())))
                << src.toStdString();
            ++pictures;
        }
    }
    // Two pages with two pictures each. Without the count the loop would also pass if it found no
    // pictures at all.
    EXPECT_EQ(pictures, 4);
}

TEST_F(HtmlExport, AFailedOrRefusedExportLeavesTheOldFiles)
{
    // Pictures on pages 1 and 3.
    for (int i = 1; i <= 3; ++i) {
        auto memo = Memo("Memo1", 10, 10, QStringLiteral("P%1").arg(i));
        auto turned = Turned("Turned", 300, 10);
        std::vector<TRMReportView*> views{memo.get()};
        if (i != 2)
            views.push_back(turned.get());
        AddPage(views);
    }
    // Exactly the names a successful export writes here, so each of them is in the way, and any
    // other entry afterwards is a leftover.
    const QStringList old{"rep.htm", "rep0002.htm", "rep0003.htm", "rep_I0001.jpg", "rep_I0002.jpg"};
    // Kept means the answer was no, Replaced that new files took over, Raised that the export
    // threw; after Raised the old bytes must be there just as after Kept.
    enum Outcome { Kept, Replaced, Raised };
    const struct {
        const char* name;
        int answer;
        std::function<void(TRMHTMExport&)> setup;
        Outcome outcome;
        int questions;
    } cases[] = {
        {"files in the way, the answer no", platform::IDNO, [](TRMHTMExport&) {}, Kept, 1},
        {"files in the way, the answer yes", platform::IDYES, [](TRMHTMExport&) {}, Replaced, 1},
        {"a failure on page 3", platform::IDYES,
         [](TRMHTMExport& f) {
             // Page 2 has no picture, so the second call comes on page 3, when two pages and one
             // picture are already done. The counter lives in the lambda, which is why it is
             // mutable.
             f.BeforeSaveGraphic = [calls = 0](TRMHTMExport&, const QString&, bool&, int&, const QString&) mutable {
                 if (++calls == 2)
                     throw platform::EFCreateError(QStringLiteral("磁盘已满"));
             };
         },
         Raised, 1},
        {"an image folder that cannot be made", platform::IDYES,
         [](TRMHTMExport& f) { f.SetImageDir(QStringLiteral("rep.htm/img")); }, Raised, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written afresh in every round, because the case answered with yes replaces them.
        for (const QString& name : old)
            ASSERT_TRUE(WriteFileBytes(Target(name), "old " + name.toLatin1()));
        auto prompts = std::make_unique<TAnsweringPrompts>(c.answer);
        // The service takes over ownership, so a plain pointer is kept to read the questions.
        TAnsweringPrompts* asked = prompts.get();
        auto previous = platform::SetPromptService(std::move(prompts));
        TRMHTMExport filter(nullptr);
        c.setup(filter);
        if (c.outcome == Raised)
            EXPECT_THROW(Export(filter), platform::EFCreateError);
        else
            Export(filter);
        // Must come before the previous service is put back, after which the pointer may no longer
        // be valid.
        EXPECT_EQ(asked->questions.size(), c.questions) << asked->questions.join('\n').toStdString();
        platform::SetPromptService(std::move(previous));
        // Neither a half-written file nor a picture folder may stay behind, whatever the outcome.
        EXPECT_EQ(Listing(), old) << "nothing beside the old files";
        for (const QString& name : old) {
            if (c.outcome == Replaced)
                EXPECT_NE(ReadFileBytes(Target(name)), "old " + name.toLatin1()) << name.toStdString();
            else
                EXPECT_EQ(ReadFileBytes(Target(name)), "old " + name.toLatin1()) << name.toStdString();
        }
    }
}

// An export to rep.htm that becomes an MHT file asks before it replaces an
// rep.mht that is there, naming that file: no answers leave its bytes as
// they were. A caller that names the MHT file itself was asked already.
TEST_F(HtmlExport, AnMhtFileInTheWayIsReplacedOnlyAfterAQuestionNamingIt)
{
    auto memo = Memo("Memo1", 10, 10, QStringLiteral("P1"));
    AddPage({memo.get()});
    const QByteArray old("an MHT file the user keeps");
    // In the last row the answer is no and the file is replaced all the same, which shows that
    // nothing was asked.
    const struct {
        const char* name;
        const char* given;
        int answer;
        bool asked;
        bool replaced;
    } rows[] = {
        {"rep.htm given, the answer no", "rep.htm", platform::IDNO, true, false},
        {"rep.htm given, the answer yes", "rep.htm", platform::IDYES, true, true},
        {"rep.mht given", "rep.mht", platform::IDNO, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(WriteFileBytes(Target("rep.mht"), old));
        auto prompts = std::make_unique<TAnsweringPrompts>(row.answer);
        TAnsweringPrompts* asked = prompts.get();
        auto previous = platform::SetPromptService(std::move(prompts));
        TRMHTMExport filter(nullptr);
        filter.SetCreateMHTFile(true);
        Export(filter, QString::fromLatin1(row.given));
        // Copied while the service is still in place, since the pointer is not to be used after
        // the next line.
        const QStringList questions = asked->questions;
        platform::SetPromptService(std::move(previous));
        // The question must name the MHT file with its full path, not the rep.htm that was given.
        EXPECT_EQ(questions, row.asked ? QStringList{QStringLiteral("“%1”已存在，要替换它吗？").arg(Target("rep.mht"))}
                                       : QStringList());
        const QByteArray after = ReadFileBytes(Target("rep.mht"));
        if (row.replaced)
            EXPECT_TRUE(after.startsWith("Content-Type: multipart/related;")) << after.left(60).toStdString();
        else
            EXPECT_EQ(after, old);
        // The name rep.htm serves only to derive the other one; no file of that name may be left.
        EXPECT_EQ(Listing(), QStringList{"rep.mht"});
    }
}

TEST_F(HtmlExport, TheGraphicEventsChooseTheImageFile)
{
    // Names match regardless of case, as a report's names do: the second
    // page's "LOGO" is the first page's "Logo".
    for (const char* name : {"Logo", "LOGO"}) {
        auto logo = Turned(name, 300, 10);
        auto other = Turned("Other", 400, 10);
        AddPage({logo.get(), other.get()});
    }
    TRMHTMExport filter(nullptr);
    QStringList seen;
    // Clearing unique lets pictures of the same name share one file. The comparison is exact, yet
    // it also catches the second page's "LOGO", since the event is given the spelling seen first.
    filter.BeforeSaveGraphic = [&seen](TRMHTMExport&, const QString& view, bool& unique, int&, const QString& alt) {
        seen << view + QLatin1Char(' ') + alt;
        if (view == QLatin1String("Logo"))
            unique = false;
    };
    filter.AfterSaveGraphic = [&seen](TRMHTMExport&, const QString& view, int index) {
        seen << view + QLatin1String(" -> ") + QString::number(index);
    };
    Export(filter);
    // On page 2 the logo is offered rep_I0003.jpg but ends at index 0, the picture from page 1.
    // The number was not used up, so the next picture takes rep_I0003.jpg and index 2.
    EXPECT_EQ(seen, QStringList({"Logo rep_I0001.jpg", "Logo -> 0", "Other rep_I0002.jpg", "Other -> 1",
                                 "Logo rep_I0003.jpg", "Logo -> 0", "Other rep_I0003.jpg", "Other -> 2"}));
    // Four pictures on the pages, three files on disk.
    EXPECT_EQ(Listing(), QStringList({"rep.htm", "rep0002.htm", "rep_I0001.jpg", "rep_I0002.jpg", "rep_I0003.jpg"}));
    EXPECT_TRUE(ReadFileBytes(Target("rep0002.htm")).contains("<IMG SRC=\"rep_I0001.jpg\" ALT=\"rep_I0001.jpg\">"))
        << "the shared picture, named by its own file";
}

TEST_F(HtmlExport, TheDialogTakesItsOptionsOnOkOnly)
{
    fixture.AddPages(1);
    TRMHTMExport filter(nullptr);
    filter.FileName = Target("rep.htm");
    // Schedules the clicks and must be called before ShowModal, which blocks until the dialog
    // closes. The list of states is held by reference and has to outlive that.
    const auto drive = [](bool ok, QStringList& states) {
        // Messages are served before the dialog opens: wait for it.
        auto act = std::make_shared<std::function<void()>>();
        *act = [ok, &states, act] {
            // As long as there is no modal widget the function schedules itself again after 10
            // milliseconds. It holds a shared pointer to itself for that, and the pointer is
            // cleared at the end to break the cycle.
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog == nullptr) {
                QTimer::singleShot(10, *act);
                return;
            }
            const auto box = [dialog](const char* name) { return dialog->findChild<QCheckBox*>(name); };
            // Notes the control's name with a plus when it is enabled and a minus when not.
            const auto state = [&states, dialog](const char* name) {
                states << QString::fromLatin1(name) + (dialog->findChild<QWidget*>(name)->isEnabled() ? "+" : "-");
            };
            state("edJPEGQuality");
            // The click goes near the left edge, where the check box itself is drawn, and not to
            // the middle of the widget. Images are switched off here and on again below, to see
            // the format list disabled in between.
            QTest::mouseClick(box("chkExportImages"), Qt::LeftButton, {}, QPoint(6, 8));
            state("cmbImageFormat");
            QTest::mouseClick(box("chkExportImages"), Qt::LeftButton, {}, QPoint(6, 8));
            auto* format = dialog->findChild<QComboBox*>("cmbImageFormat");
            format->setFocus();
            // Moves from JPEG to the next format, BMP, which must disable the JPEG quality.
            QTest::keyClick(format, Qt::Key_Down);
            state("edJPEGQuality");
            QTest::mouseClick(box("chkCreateMHTFile"), Qt::LeftButton, {}, QPoint(6, 8));
            state("edImageDirectory");
            auto* next = dialog->findChild<QLineEdit*>("edNext");
            // Selected first, so that typing replaces the old text.
            next->selectAll();
            QTest::keyClicks(next, QStringLiteral("Go on"));
            QTest::mouseClick(box("chkSingleFile"), Qt::LeftButton, {}, QPoint(6, 8));
            state("chkShowNavigator");
            state("gbNavigator");
            QTest::mouseClick(dialog->findChild<QPushButton*>(ok ? "btnOK" : "btnCancel"), Qt::LeftButton);
            *act = nullptr;
        };
        QTimer::singleShot(0, *act);
    };
    QStringList states;
    drive(false, states);
    EXPECT_EQ(filter.ShowModal(), platform::mrCancel);
    // After Cancel the filter keeps its old values, although every control was changed in the
    // dialog.
    EXPECT_FALSE(filter.SingleFile());
    EXPECT_EQ(filter.LinkTextNext(), "下一页");
    EXPECT_EQ(filter.FileName, Target("rep.htm"));
    EXPECT_EQ(states, QStringList({"edJPEGQuality+", "cmbImageFormat-", "edJPEGQuality-", "edImageDirectory-",
                                   "chkShowNavigator-", "gbNavigator-"}));
    states.clear();
    // Uses the same filter again. The steps work out the same because Cancel left the options
    // alone: one key press leads from JPEG to BMP once more.
    drive(true, states);
    EXPECT_EQ(filter.ShowModal(), 1);
    EXPECT_EQ(filter.ExportImageFormat(), TRMEFImageFormat::ifBMP);
    EXPECT_TRUE(filter.CreateMHTFile());
    EXPECT_TRUE(filter.SingleFile());
    EXPECT_EQ(filter.LinkTextNext(), "Go on");
    EXPECT_EQ(filter.FileName, Target("rep.mht")) << "an MHT file's extension";
}

} // namespace
