/*
 * Exports small reports through the HTML filter and checks the files, the markup and the options
 * dialog. A table of cases drives most of it: a row builds pages, sets options, and inspects an
 * HtmlRun that holds the folder's listing, the report's errors and the filter's own list of files.
 * One shared test body runs each row and applies the checks common to them all before the row's
 * own. Separate tests cover URL encoding, a failed export, output to a stream, server events and
 * the dialog, which is operated from a timer while it is open.
 */
#include "vizadivive/exports/html_export.h"

#include "child_peak.h"
#include "export_harness.h"
#include "platform/graphics/bitmap.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/scope_guards.h"
#include "test_support.h"
#include "vizadivive/exports/export_matrix.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/objects/gradient_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Pages built in code, exported as HTML and read back three ways: as text
// (the exact markup the pages are made of), by HTML Tidy (no error, and no
// warning but the tables' missing summaries) and by Python's HTML parser
// (what a browser takes from them: cells on their grid, links, pictures,
// scripts, quoted attributes).
namespace vizadivive {
namespace {

using testing::RunExport;
using testing::TestPages;
using testsupport::DataPath;
using testsupport::ReadFileBytes;

// What Python's parser read from one file.
QJsonObject Parse(const QString& fileName)
{
    // The script prints one JSON object about the file. If its output is not JSON, the result is
    // an empty object, so the values a case reads from it are missing and its comparisons fail.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {DataPath(QStringLiteral("vizadivive/exports/html_cells.py")), fileName});
    EXPECT_TRUE(testsupport::WaitForExit(python, 60));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Tidy's complaints about a file, but for the tables' missing summaries.
QStringList TidyComplaints(const QString& fileName)
{
    // With -e and -q Tidy writes no repaired document, only its messages, and those go to standard
    // error.
    QProcess tidy;
    tidy.start(QStringLiteral("tidy"), {QStringLiteral("-e"), QStringLiteral("-q"), fileName});
    EXPECT_TRUE(testsupport::WaitForExit(tidy, 60));
    QStringList complaints;
    for (const QString& line : QString::fromUtf8(tidy.readAllStandardError()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && !line.contains(QStringLiteral("lacks \"summary\" attribute")))
            complaints << line;
    // Tidy exits with 1 for warnings and 2 for errors. Warnings are judged by their lines above,
    // so only a higher code is added, which also catches a run that failed without a message.
    if (tidy.exitCode() > 1)
        complaints << QStringLiteral("exit code %1").arg(tidy.exitCode());
    return complaints;
}

// One export into a fresh folder.
struct HtmlRun {
    // Absolute path of the temporary folder. It exists only as long as the test's QTemporaryDir
    // does.
    QString folder;
    // Files and folders written, relative to the folder, sorted.
    QStringList files;
    // The report's error list after the export; the shared test expects it to be empty.
    QStringList errors;
    // The names the filter recorded in its own Files list, as full paths in the order it gives
    // them. The shared test compares them with what is really on disk.
    QStringList filesList;

    QString Path(const QString& name) const { return folder + QLatin1Char('/') + name; }
    // Decodes the file as UTF-8, so cases can look for Chinese font names and captions directly.
    QString Text(const QString& name) const { return QString::fromUtf8(ReadFileBytes(Path(name))); }
};

// Hidden files are listed too, so a temporary file left behind would show up. Folders are walked
// but not listed themselves, which the failed export test depends on. Sorting makes the result
// independent of the order in which the file system returns entries.
QStringList Listing(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The frame argument is a set of side flags; its default of 0 draws no side.
TfrxMemoView* Memo(TfrxReportPage* page, double l, double t, double w, double h, const QString& text,
                   quint8 frameTyp = 0)
{
    return TestPages::Memo(page, l, t, w, h, text, frameTyp);
}

// Puts a solid green picture on the page's band, with an image of the same size as the view. The
// exported file comes out one pixel larger each way: a view of 30 × 20 gives an image of 31 × 21.
TfrxPictureView* Picture(TfrxReportPage* page, double l, double t, double w, double h)
{
    auto* view = new TfrxPictureView(TestPages::Band(page));
    view->SetBounds(l, t, w, h);
    view->SetStretched(true);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0, 160, 0));
    auto bitmap = std::make_unique<platform::TBitmap>();
    bitmap->SetImage(image);
    view->Picture()->SetGraphic(std::move(bitmap));
    return view;
}

// Three pages of one text each, "Page 1" … "Page 3", each linking to the next.
void ThreePages(TestPages& p)
{
    // The link wraps round: page 1 points to 2, page 2 to 3, and page 3 gives 3 % 3 + 1 = 1.
    for (int i = 1; i <= 3; ++i) {
        TfrxMemoView* memo = Memo(p.AddPage(300, 100), 0, 0, 100, 20, QStringLiteral("Page %1").arg(i));
        memo->SetURL(QStringLiteral("@%1").arg(i % 3 + 1));
    }
}

// The cells of the pages' matrix, as the parser's grid gives them.
QJsonArray MatrixGrid(TestPages& pages)
{
    // Builds the same cell matrix independently of the filter. Its result is compared with the
    // exported table, so these settings must cut the pages into the same rows and columns as the
    // export does; a different Inaccuracy, for example, could merge or split a thin row.
    TfrxIEMatrix m(false, QString());
    m.Inaccuracy = 0.5;
    m.RotatedAsImage = true;
    m.FramesOptimization = true;
    m.RichText = true;
    m.Printable = false;
    for (TfrxReportPage* page : pages.pages) {
        // The cast is unchecked, so the band may hold only views. The pages built in this document
        // satisfy that.
        for (TfrxComponent* obj : TestPages::Band(page)->Objects())
            m.AddObject(static_cast<TfrxView*>(obj));
        // A page is closed after its objects have been added, so objects and page ends reach the
        // matrix in page order.
        m.AddPage(page->Orientation(), page->Width(), page->Height(), 0, 0, 0, 0, false, 0);
    }
    // The cells can be read only once the matrix has been prepared from all pages.
    m.Prepare();
    QJsonArray cells;
    for (int r = 0; r + 1 < m.Height(); ++r)
        for (int c = 0; c + 1 < m.Width(); ++c) {
            const int id = m.GetCell(c, r);
            // A negative id marks a position that no object covers. It gets no entry here, just as
            // the parser's grid leaves out the empty filler cells.
            TfrxIEMObject* obj = id >= 0 ? m.GetObjectById(id) : nullptr;
            // Counter marks objects already recorded. An object spanning 3 columns and 2 rows is
            // met at six positions but gives one entry, at the first one in row order, which is
            // where HTML places a spanning cell.
            if (obj == nullptr || obj->Counter != 0)
                continue;
            obj->Counter = 1;
            int x = 0, y = 0, dx = 1, dy = 1;
            m.GetObjectPos(id, x, y, dx, dy);
            const QString text = obj->Memo.join(QLatin1Char('\n'));
            // An object without text is exported as a cell holding a non-breaking space, so the
            // expected text must hold one as well.
            cells.append(QJsonObject{{QStringLiteral("x"), x},
                                     {QStringLiteral("y"), y},
                                     {QStringLiteral("dx"), dx},
                                     {QStringLiteral("dy"), dy},
                                     {QStringLiteral("text"), text.isEmpty() ? QStringLiteral("\u00a0") : text}});
        }
    return cells;
}

// One row of the table. The name also becomes part of the test's name, and build and check must be
// set, as they are called without a test for null.
struct HtmlCase {
    const char* name;
    // Changes the filter just before the export, after the common settings have been made. Null
    // keeps the defaults.
    std::function<void(TfrxHTMLExport&)> options;
    std::function<void(TestPages&)> build;
    // Receives the same pages that were exported, so that a case can compute the expected grid
    // from them.
    std::function<void(const HtmlRun&, TestPages&)> check;
};

const HtmlCase kCases[] = {
    {"a gradient keeps its shading as a picture", nullptr,
     [](TestPages& p) {
         // No style is set, so the check relies on the view's default running from left to right.
         auto* gradient = new TfrxGradientView(TestPages::Band(p.AddPage(200, 100)));
         gradient->SetBounds(0, 0, 60, 20);
         gradient->SetBeginColor(platform::clRed);
         gradient->SetEndColor(platform::clBlue);
     },
     [](const HtmlRun& r, TestPages&) {
         EXPECT_EQ(r.files, QStringList({"rep.files/img0.png", "rep.html"}));
         const QImage picture(r.Path(QStringLiteral("rep.files/img0.png")));
         ASSERT_FALSE(picture.isNull());
         // The samples lie slightly inside the two ends. A picture filled with one average colour
         // would fail, as its red at the right end would be far above 60.
         const QColor left = picture.pixelColor(2, 10);
         const QColor right = picture.pixelColor(57, 10);
         EXPECT_GT(left.red(), 200);
         EXPECT_GT(right.blue(), 200);
         EXPECT_LT(right.red(), 60);
     }},
    {"escapes, line breaks and a final line break", [](TfrxHTMLExport& f) { f.ExportStyles = false; },
     [](TestPages& p) {
         // The second text is twice as high as the first, so the page is cut at 20 and the text
         // has to span two rows. Its last line break must not leave an empty line.
         TfrxReportPage* page = p.AddPage(300, 100);
         Memo(page, 0, 0, 100, 20, QStringLiteral("a<b & c \"q\""));
         Memo(page, 100, 0, 100, 40, QStringLiteral("one\r\ntwo\r\n"));
     },
     [](const HtmlRun& r, TestPages& p) {
         // With styles off the cells carry no class attribute, which is why the markup can be
         // compared as a bare td.
         const QString html = r.Text(QStringLiteral("rep.html"));
         EXPECT_TRUE(html.contains(QStringLiteral("<td>a&lt;b &amp; c &quot;q&quot;</td>"))) << html.toStdString();
         EXPECT_TRUE(html.contains(QStringLiteral("<td rowspan=\"2\">one<br>two</td>")));
         EXPECT_EQ(Parse(r.Path(QStringLiteral("rep.html"))).value(QStringLiteral("grid")).toArray(), MatrixGrid(p));
     }},
    {"tags only in objects that allow them", [](TfrxHTMLExport& f) { f.ExportStyles = false; },
     [](TestPages& p) {
         TfrxReportPage* page = p.AddPage(400, 100);
         // The first three objects allow tags and the last does not, so the same kind of markup is
         // expected once as formatting and once as plain characters.
         Memo(page, 0, 0, 100, 20, QStringLiteral("Hello <b>world</b>"))->SetAllowHTMLTags(true);
         Memo(page, 100, 0, 100, 20,
              QStringLiteral("<font color=\"#FF0000\"><b>red</b></font> and <font color=\"black\">black</font>"))
             ->SetAllowHTMLTags(true);
         Memo(page, 200, 0, 100, 20, QStringLiteral("H<sub>2</sub>O <i><u>x</u></i><strike>y</strike>"))
             ->SetAllowHTMLTags(true);
         Memo(page, 300, 0, 100, 20, QStringLiteral("a<b>c"));
     },
     [](const HtmlRun& r, TestPages&) {
         const QString html = r.Text(QStringLiteral("rep.html"));
         EXPECT_TRUE(html.contains(QStringLiteral("<td>Hello <b>world</b></td>"))) << html.toStdString();
         // Only the red part needs a span; the black font tag makes no difference to the text and
         // disappears.
         EXPECT_TRUE(html.contains(QStringLiteral("<td><span style=\"color:#ff0000\"><b>red</b></span> and black</td>")));
         // The tags are written anew from the styles they set, not copied: i around u comes out as
         // u around i, and strike as s.
         EXPECT_TRUE(html.contains(QStringLiteral("<td>H<sub>2</sub>O <u><i>x</i></u><s>y</s></td>")));
         EXPECT_TRUE(html.contains(QStringLiteral("<td>a&lt;b&gt;c</td>"))) << "a literal tag of data stays text";
     }},
    {"empty cells, row heights, spans and uncovered positions", nullptr,
     [](TestPages& p) {
         TfrxReportPage* page = p.AddPage(400, 200);
         // Columns are cut at 0, 80, 160, 240 and 320, and rows at 0, 20, 40 and 60. The big text
         // therefore covers three columns and two rows, and the three texts below it leave the
         // fourth column uncovered.
         Memo(page, 0, 0, 240, 40, QStringLiteral("big"));
         Memo(page, 240, 0, 80, 20, QStringLiteral("r1"));
         Memo(page, 240, 20, 80, 20, QString());
         for (int i = 0; i < 3; ++i)
             Memo(page, i * 80, 40, 80, 20, QStringLiteral("c%1").arg(i));
         // The gap of 0.51 above this text is just over the 0.5 the matrix tolerates, so it stays
         // a row of its own instead of being merged into its neighbour.
         Memo(page, 0, 60.51, 80, 20, QStringLiteral("low"));
     },
     [](const HtmlRun& r, TestPages& p) {
         const QString html = r.Text(QStringLiteral("rep.html"));
         EXPECT_TRUE(html.contains(QStringLiteral("<td colspan=\"3\" rowspan=\"2\" class=\"s0\">big</td>")))
             << html.toStdString();
         // An object without text still gets a real cell with a space in it, unlike an uncovered
         // position, which becomes an empty td. The tiny font keeps that space from stretching a
         // low row.
         EXPECT_TRUE(html.contains(QStringLiteral("style=\"font-size:1px\">&nbsp;</td>")));
         EXPECT_TRUE(html.contains(QStringLiteral("<tr style=\"height:19px\">")));
         EXPECT_TRUE(html.contains(QStringLiteral("<tr style=\"height:1px\">"))) << "a row of half a pixel";
         // The closing row has no content; it fixes the width of each column, which rows of
         // spanning cells alone would leave open.
         EXPECT_TRUE(html.contains(QStringLiteral("<tr style=\"height: 1px\"><td width=\"80\"/><td width=\"80\"/>"
                                                  "<td width=\"80\"/><td width=\"80\"/></tr>")));
         EXPECT_TRUE(html.contains(QStringLiteral("<table width=\"320\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">")));
         const QJsonObject read = Parse(r.Path(QStringLiteral("rep.html")));
         EXPECT_EQ(read.value(QStringLiteral("grid")).toArray(), MatrixGrid(p));
         // The cells of the closing width row carry an attribute and so are not part of this count
         // of 8.
         EXPECT_EQ(html.count(QStringLiteral("<td/>")), 1 + 4 + 3) << "beside the c row, the thin row, beside low";
     }},
    {"links: pages in one file, the web with a target, other schemes not at all",
     [](TfrxHTMLExport& f) {
         f.ExportStyles = false;
         f.URLTarget = QStringLiteral("_blank");
     },
     [](TestPages& p) {
         // Adds the three linked pages first; the extra links then go onto the first of them.
         ThreePages(p);
         TfrxReportPage* page = p.pages.front();
         Memo(page, 100, 0, 100, 20, QStringLiteral("web"))->SetURL(QStringLiteral("http://example.com/?a=1&b=2"));
         // The leading blank and the capitals check that the scheme is recognised however it is
         // written.
         Memo(page, 200, 0, 100, 20, QStringLiteral("run"))->SetURL(QStringLiteral(" JavaScript:alert(1)"));
         Memo(page, 200, 20, 100, 20, QStringLiteral("file"))->SetURL(QStringLiteral("file:///etc/passwd"));
     },
     [](const HtmlRun& r, TestPages&) {
         const QString html = r.Text(QStringLiteral("rep.html"));
         EXPECT_TRUE(html.contains(QStringLiteral("<td><a href=\"#PageN2\" target=\"_blank\">Page 1</a></td>")))
             << html.toStdString();
         EXPECT_TRUE(html.contains(
             QStringLiteral("<td><a href=\"http://example.com/?a=1&amp;b=2\" target=\"_blank\">web</a></td>")));
         // The text of a refused link stays, without an anchor around it.
         EXPECT_TRUE(html.contains(QStringLiteral("<td>run</td>")));
         EXPECT_TRUE(html.contains(QStringLiteral("<td>file</td>")));
         const QJsonArray links = Parse(r.Path(QStringLiteral("rep.html"))).value(QStringLiteral("links")).toArray();
         QStringList hrefs;
         for (const QJsonValue& link : links)
             hrefs << link.toObject().value(QStringLiteral("href")).toString();
         // The order is that of the document: both links of page 1, then those of pages 2 and 3.
         // The parser has already turned the escaped ampersand back into a plain one.
         EXPECT_EQ(hrefs, QStringList({"#PageN2", "http://example.com/?a=1&b=2", "#PageN3", "#PageN1"}));
     }},
    {"three pages in one file: anchors, page breaks, the last table closed",
     [](TfrxHTMLExport& f) { f.ExportStyles = false; }, ThreePages,
     [](const HtmlRun& r, TestPages& p) {
         EXPECT_EQ(r.files, QStringList({"rep.html"}));
         // The filter lists full paths, while the folder's listing is relative.
         EXPECT_EQ(r.filesList, QStringList({r.Path(QStringLiteral("rep.html"))}));
         const QString html = r.Text(QStringLiteral("rep.html"));
         const QJsonObject read = Parse(r.Path(QStringLiteral("rep.html")));
         EXPECT_EQ(read.value(QStringLiteral("anchors")).toArray(), QJsonArray({"PageN1", "PageN2", "PageN3"}));
         const QJsonArray tables = read.value(QStringLiteral("tables")).toArray();
         ASSERT_EQ(tables.size(), 3);
         // The first table must not carry the page break class, as a break before it would print
         // an empty page in front.
         EXPECT_FALSE(tables[0].toObject().value(QStringLiteral("attrs")).toObject().contains(QStringLiteral("class")));
         for (int i : {1, 2})
             EXPECT_EQ(tables[i].toObject().value(QStringLiteral("attrs")).toObject().value(QStringLiteral("class")),
                       QStringLiteral("page_break"));
         EXPECT_EQ(html.count(QStringLiteral("<table")), html.count(QStringLiteral("</table>")));
         // The dot may cross lines here to reach the next page, while [^>]* keeps each attribute
         // match inside a single table tag.
         const QRegularExpression order(
             QStringLiteral("PageN1\"></a>\r\n<table [^>]*\">.*PageN2\"></a>\r\n<table [^>]* class=\"page_break\">.*"
                            "PageN3\"></a>\r\n<table [^>]* class=\"page_break\">"),
             QRegularExpression::DotMatchesEverythingOption);
         EXPECT_TRUE(order.match(html).hasMatch()) << "each page's anchor right before its table";
         EXPECT_TRUE(html.endsWith(QStringLiteral("</table>\r\n</body></html>\r\n\r\n")));
         EXPECT_EQ(read.value(QStringLiteral("grid")).toArray(), MatrixGrid(p));
         // The report has no name of its own in this case, so the title comes from its file name,
         // orders.fr3, without folder and extension.
         EXPECT_EQ(read.value(QStringLiteral("title")).toString(), QStringLiteral("orders"));
     }},
    {"multipage: page files only, links between them, the first opened",
     [](TfrxHTMLExport& f) {
         f.Multipage = true;
         // With neither a navigator nor a single file there is no rep.html to open. The shared
         // test expects the first page file to be opened instead.
         f.OpenAfterExport = true;
     },
     ThreePages,
     [](const HtmlRun& r, TestPages&) {
         EXPECT_EQ(r.files, QStringList({"rep.files/1.html", "rep.files/2.html", "rep.files/3.html"}));
         const QString second = r.Text(QStringLiteral("rep.files/2.html"));
         // The page files lie side by side, so a link needs only the other file's name, and the
         // anchors of the single file are not written.
         EXPECT_TRUE(second.contains(QStringLiteral("<a href=\"3.html\">Page 2</a>"))) << second.toStdString();
         EXPECT_EQ(second.count(QStringLiteral("</table>")), 1);
         EXPECT_FALSE(second.contains(QStringLiteral("PageN2")));
     }},
    {"navigator and pictures in the same folder",
     [](TfrxHTMLExport& f) {
         f.Navigator = true;
         // No files folder is made in this mode. What would lie in it gets the prefix "rep."
         // instead, so the picture becomes rep.img0.png.
         f.PicsInSameFolder = true;
     },
     [](TestPages& p) {
         ThreePages(p);
         Picture(p.pages[1], 100, 0, 30, 20);
     },
     [](const HtmlRun& r, TestPages&) {
         EXPECT_EQ(r.files, QStringList({"rep.html", "rep.img0.png", "rep.main.html", "rep.nav.html"}));
         const QJsonObject frameset = Parse(r.Path(QStringLiteral("rep.html")));
         const QJsonArray frames = frameset.value(QStringLiteral("frames")).toArray();
         ASSERT_EQ(frames.size(), 2);
         EXPECT_EQ(frames[0].toObject().value(QStringLiteral("src")), QStringLiteral("rep.nav.html"));
         EXPECT_EQ(frames[1].toObject().value(QStringLiteral("src")), QStringLiteral("rep.main.html"));
         const QJsonArray imgs = Parse(r.Path(QStringLiteral("rep.main.html"))).value(QStringLiteral("imgs")).toArray();
         ASSERT_EQ(imgs.size(), 1);
         EXPECT_EQ(imgs[0].toObject().value(QStringLiteral("src")), QStringLiteral("rep.img0.png"));
         EXPECT_EQ(QImage(r.Path(QStringLiteral("rep.img0.png"))).size(), QSize(31, 21)) << "with the frame's pixel";
         const QString nav = r.Text(QStringLiteral("rep.nav.html"));
         EXPECT_TRUE(nav.contains(QStringLiteral("var frPgCnt = 3;"))) << nav.toStdString();
         EXPECT_TRUE(nav.contains(QStringLiteral("var frMultipage = 0;")));
         // The navigator's script puts page addresses together itself, so it needs the same prefix
         // that the file names were given.
         EXPECT_TRUE(nav.contains(QStringLiteral("var frPrefix = \"rep.\";")));
         EXPECT_TRUE(nav.contains(QStringLiteral("value=\"第一页\"")));
         EXPECT_TRUE(nav.contains(QStringLiteral("总页数: ")));
     }},
    {"navigator over page files in the files folder",
     [](TfrxHTMLExport& f) {
         f.Navigator = true;
         // Both options together give a frameset beside a folder that holds the navigator, one
         // file for each page and the pictures.
         f.Multipage = true;
     },
     [](TestPages& p) {
         ThreePages(p);
         Picture(p.pages[2], 100, 0, 30, 20);
     },
     [](const HtmlRun& r, TestPages&) {
         EXPECT_EQ(r.files, QStringList({"rep.files/1.html", "rep.files/2.html", "rep.files/3.html",
                                         "rep.files/img0.png", "rep.files/nav.html", "rep.html"}));
         EXPECT_EQ(r.filesList.size(), 6);
         const QJsonArray frames = Parse(r.Path(QStringLiteral("rep.html"))).value(QStringLiteral("frames")).toArray();
         ASSERT_EQ(frames.size(), 2);
         // The frameset lies outside the folder and must name it, while a page inside refers to
         // its picture by file name alone, as the next check shows.
         EXPECT_EQ(frames[0].toObject().value(QStringLiteral("src")), QStringLiteral("rep.files/nav.html"));
         EXPECT_EQ(frames[1].toObject().value(QStringLiteral("src")), QStringLiteral("rep.files/1.html"));
         EXPECT_TRUE(r.Text(QStringLiteral("rep.files/3.html")).contains(QStringLiteral("<img src=\"img0.png\" width=\"31\" height=\"21\" alt=\"\">")));
         EXPECT_TRUE(r.Text(QStringLiteral("rep.files/nav.html")).contains(QStringLiteral("var frMultipage = 1;")));
     }},
    {"a single file's pictures in its files folder, each page's background its own",
     [](TfrxHTMLExport& f) {
         f.Background = true;
         f.PictureType = gpGIF;
     },
     [](TestPages& p) {
         TfrxReportPage* page = p.AddPage(200, 100);
         auto* background = new TfrxPictureView(TestPages::Band(page));
         background->SetName(QStringLiteral("_pagebackground"));
         // This name is what makes the export treat the view as the page's background and not as
         // one more picture.
         background->SetBounds(0, 0, 200, 100);
         background->SetColor(platform::clYellow);
         Picture(page, 0, 0, 40, 30);
         Picture(page, 100, 0, 20, 10);
     },
     [](const HtmlRun& r, TestPages&) {
         // The background has a numbering of its own, starting at the page number, so the two
         // pictures are still img0 and img1.
         EXPECT_EQ(r.files, QStringList({"rep.files/backgrnd1.gif", "rep.files/img0.gif", "rep.files/img1.gif",
                                         "rep.html"}));
         const QJsonObject read = Parse(r.Path(QStringLiteral("rep.html")));
         EXPECT_EQ(read.value(QStringLiteral("body")).toObject().value(QStringLiteral("background")),
                   QStringLiteral("rep.files/backgrnd1.gif"));
         const QJsonArray imgs = read.value(QStringLiteral("imgs")).toArray();
         ASSERT_EQ(imgs.size(), 2);
         EXPECT_EQ(imgs[1].toObject().value(QStringLiteral("src")), QStringLiteral("rep.files/img1.gif"));
         EXPECT_EQ(imgs[1].toObject().value(QStringLiteral("width")), QStringLiteral("21"));
         EXPECT_EQ(QImage(r.Path(QStringLiteral("rep.files/img0.gif"))).size(), QSize(41, 31));
         const QImage background(r.Path(QStringLiteral("rep.files/backgrnd1.gif")));
         // The background keeps its exact size of 200 × 100; the extra pixel is added only to the
         // ordinary pictures.
         EXPECT_EQ(background.size(), QSize(200, 100));
         EXPECT_EQ(background.pixel(150, 50), qRgb(255, 255, 0));
     }},
    {"styles: fonts, decoration, fills, indents and frame widths", nullptr,
     [](TestPages& p) {
         TfrxReportPage* page = p.AddPage(300, 100);
         // The three objects divide the work: the first covers font, decoration, transparency and
         // indent, the second single frame lines and alignment, the third a double line.
         TfrxMemoView* struck = Memo(page, 0, 0, 100, 20, QStringLiteral("x"));
         struck->Font()->SetName(QStringLiteral("宋体"));
         struck->Font()->SetSize(12);
         struck->Font()->SetStyle(platform::fsUnderline | platform::fsStrikeOut | platform::fsBold);
         struck->SetColor(platform::clNone);
         struck->SetParagraphGap(4.5);
         TfrxMemoView* framed = Memo(page, 100, 0, 100, 20, QStringLiteral("y"), ftLeft | ftTop);
         // Half a pixel must not vanish: the two drawn sides are expected at 1px, and the two that
         // are not set at 0px.
         framed->Frame()->SetWidth(0.5);
         framed->Font()->SetStyle(platform::fsStrikeOut | platform::fsItalic);
         framed->SetColor(platform::clRed);
         framed->SetHAlign(TfrxHAlign::haRight);
         framed->SetVAlign(TfrxVAlign::vaCenter);
         TfrxMemoView* doubled = Memo(page, 200, 0, 100, 20, QStringLiteral("z"), ftBottom);
         doubled->Frame()->SetStyle(TfrxFrameStyle::fsDouble);
         doubled->Frame()->SetWidth(1);
     },
     [](const HtmlRun& r, TestPages&) {
         const QString html = r.Text(QStringLiteral("rep.html"));
         // Font sizes are in points and the style is in pixels: 12 points at 96 dpi are 12 × 96 /
         // 72 = 16 pixels. The gap of 4.5 is written with two decimals and a point.
         EXPECT_TRUE(html.contains(QStringLiteral(" font-family: 宋体;\r\n font-size: 16px;\r\n color: #000000; font-weight: bold;"
                                                  " font-style: normal; text-decoration: underline line-through;\r\n"
                                                  " background-color: transparent;\r\n  text-indent: 4.50px;\r\n")))
             << html.toStdString();
         EXPECT_TRUE(html.contains(QStringLiteral(" font-style: italic; text-decoration: line-through;\r\n"
                                                  " background-color: #FF0000;\r\n"
                                                  " border-left-color:#000000; border-left-style: solid; border-left-width: 1px;\r\n"
                                                  " border-right-width: 0px;\r\n"
                                                  " border-top-color:#000000; border-top-style: solid; border-top-width: 1px;\r\n"
                                                  " border-bottom-width: 0px;\r\n"
                                                  " text-align: Right; vertical-align: Middle;\r\n}")));
         // CSS draws a double border as two lines with a gap, which takes at least three pixels,
         // so a frame width of 1 becomes 3px.
         EXPECT_TRUE(html.contains(QStringLiteral(" border-bottom-color:#000000; border-bottom-style: double; border-bottom-width: 3px;")));
         // The page break rule stands before the numbered classes, and it is written even though
         // this report has a single page.
         EXPECT_TRUE(html.contains(QStringLiteral("<style type=\"text/css\"><!-- \r\n.page_break {page-break-before: always;}\r\n.s0 {\r\n")));
     }},
    {"a hostile report stays inert",
     [](TfrxHTMLExport& f) {
         f.Navigator = true;
         // Each value below contains the characters that would end the place it is written to: an
         // attribute, a script string, a title, a style rule or a cell.
         f.URLTarget = QStringLiteral("x\" onclick=\"alert(1)");
         f.RefreshLink = QStringLiteral("\"; alert(1); \"");
         f.PrintLink = QStringLiteral("</script><script>alert(2)</script>");
     },
     [](TestPages& p) {
         p.report->ReportOptions()->SetName(QStringLiteral("</title><script>alert(1)</script>"));
         TfrxReportPage* page = p.AddPage(300, 100);
         TfrxMemoView* memo = Memo(page, 0, 0, 100, 20, QStringLiteral("<script>alert(3)</script>"));
         memo->SetURL(QStringLiteral("javascript:alert(4)"));
         memo->Font()->SetName(QStringLiteral("Arial;} </style><script>alert(5)</script><style>"));
         Memo(page, 100, 0, 100, 20, QStringLiteral("<b onmouseover=alert(6)>t</b>"))->SetAllowHTMLTags(true);
         Memo(page, 200, 0, 100, 20, QStringLiteral("ok"))->SetURL(QStringLiteral("http://a.b/\"onmouseover=\"alert(7)"));
     },
     [](const HtmlRun& r, TestPages&) {
         const QJsonObject main = Parse(r.Path(QStringLiteral("rep.files/main.html")));
         // The parser undoes the escaping, so the title must come back character for character
         // while no script element appears.
         EXPECT_TRUE(main.value(QStringLiteral("scripts")).toArray().isEmpty());
         EXPECT_EQ(main.value(QStringLiteral("title")).toString(), QStringLiteral("</title><script>alert(1)</script>"));
         // Quoting the font name keeps its semicolon and brace inside the value, where they do not
         // end the rule.
         EXPECT_TRUE(main.value(QStringLiteral("style")).toString().contains(QStringLiteral("font-family: \"Arial")));
         const QJsonArray links = main.value(QStringLiteral("links")).toArray();
         // Only the web address is left, since the script address of the first object is dropped.
         // Quotes in an address are percent-encoded, whereas the target keeps its quotes as part
         // of one attribute value.
         ASSERT_EQ(links.size(), 1);
         EXPECT_EQ(links[0].toObject().value(QStringLiteral("href")), QStringLiteral("http://a.b/%22onmouseover=%22alert(7)"));
         EXPECT_EQ(links[0].toObject().value(QStringLiteral("target")), QStringLiteral("x\" onclick=\"alert(1)"));
         EXPECT_FALSE(links[0].toObject().contains(QStringLiteral("onclick")));
         const QJsonArray grid = main.value(QStringLiteral("grid")).toArray();
         ASSERT_EQ(grid.size(), 3);
         EXPECT_EQ(grid[0].toObject().value(QStringLiteral("text")), QStringLiteral("<script>alert(3)</script>"));
         const QJsonObject frameset = Parse(r.Path(QStringLiteral("rep.html")));
         EXPECT_TRUE(frameset.value(QStringLiteral("scripts")).toArray().size() == 1);
         EXPECT_EQ(frameset.value(QStringLiteral("title")).toString(), QStringLiteral("</title><script>alert(1)</script>"));
         const QJsonObject nav = Parse(r.Path(QStringLiteral("rep.files/nav.html")));
         const QJsonArray scripts = nav.value(QStringLiteral("scripts")).toArray();
         ASSERT_EQ(scripts.size(), 2) << "the navigator's own and its page count";
         const QString code = scripts[0].toString();
         // In script strings a quote is written as its Unicode escape, so the string does not end
         // early and still has the same value when it runs.
         EXPECT_TRUE(code.contains(QStringLiteral("parent.location = \"\\u0022; alert(1); \\u0022\";"))) << code.toStdString();
         // An HTML parser ends a script at the first closing tag, even inside a string literal, so
         // angle brackets need the escape as well as quotes.
         EXPECT_TRUE(code.contains(QStringLiteral("\\u003c/script\\u003e\\u003cscript\\u003ealert(2)")));
     }},
};

class HtmlExport : public ::testing::TestWithParam<HtmlCase> {};

// Runs one row: build the pages, set the options, export into a fresh folder, then compare disk,
// file list and markup before the row's own check. A new expectation that holds for every export
// belongs here, not in a row.
TEST_P(HtmlExport, WritesTheMarkupTidyAndPythonAccept)
{
    const HtmlCase& c = GetParam();
    QTemporaryDir dir;
    TestPages pages;
    // The file need not exist; only its name is used, as the source of the default title.
    pages.report->SetFileName(QStringLiteral("/reports/orders.fr3"));
    pages.report->EngineOptions()->SetNewSilentMode(simSilent);
    c.build(pages);
    auto html = TfrxHTMLExport::CreateNoRegister();
    html->ShowDialog = false;
    html->ShowProgress = false;
    html->FileName = dir.filePath(QStringLiteral("rep.html"));
    // Applied last, so a row can override any of the settings above.
    if (c.options)
        c.options(*html);
    QStringList opened;
    // Replaces the real opening of the file, so that no browser starts. The function holds a
    // reference to the local list.
    frxSetExportFileOpener([&opened](const QString& name) { opened << name; });
    const bool ran = RunExport(*html, pages);
    // Taken back before the first assertion: a failed ASSERT leaves the function at once and would
    // otherwise leave the opener pointing at a list that is gone.
    frxSetExportFileOpener(nullptr);
    ASSERT_TRUE(ran) << pages.report->Errors().join(QLatin1Char('\n')).toStdString();
    HtmlRun run{dir.path(), Listing(dir.path()), pages.report->Errors(), testsupport::Lines(*html->Files)};
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('\n')).toStdString();
    // A navigator's frameset is opened by its own name even with page files; only page files
    // without a navigator make the first page the one to open.
    if (html->OpenAfterExport) {
        EXPECT_EQ(opened, QStringList({html->Multipage && !html->Navigator ? run.Path(QStringLiteral("rep.files/1.html"))
                                                                          : html->FileName}));
    }
    // The filter lists files in its own order. The expected names are sorted already, and a common
    // folder in front does not change that order.
    QStringList written = run.filesList;
    written.sort();
    QStringList expected;
    for (const QString& f : run.files)
        expected << run.Path(f);
    EXPECT_EQ(written, expected) << "Files names every file written";
    for (const QString& file : run.files) {
        if (!file.endsWith(QLatin1String(".html")))
            continue;
        // Adds the file's name to any failure below, as one export may write several HTML files.
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(TidyComplaints(run.Path(file)), QStringList());
        EXPECT_EQ(Parse(run.Path(file)).value(QStringLiteral("unquoted")).toArray(), QJsonArray());
    }
    // An ASSERT inside a row's function leaves only that function, so any code added after this
    // call would still run.
    c.check(run, pages);
}

INSTANTIATE_TEST_SUITE_P(Table, HtmlExport, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HtmlCase>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             // Test names may hold only letters, digits and underscores, so each
                             // run of other characters becomes one underscore: "escapes, line
                             // breaks" turns into "escapes_line_breaks". Two rows must therefore
                             // differ in more than punctuation.
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
                             return name.toStdString();
                         });

// Everything but letters and digits is encoded, even the point and the slash. The expected forms
// differ by character: é is the single byte E9, while 报 is its three UTF-8 bytes. The emoji is two
// UTF-16 units in a QString but must become one sequence of four bytes.
TEST(HtmlExportTexts, URLEncodeKeepsLettersAndDigits)
{
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {{"Orders2024", "Orders2024"},
                 {"a b/c.fr3", "a%20b%2Fc%2Efr3"},
                 {"é", "%E9"},
                 {"报表", "%E6%8A%A5%E8%A1%A8"},
                 {"😀", "%F0%9F%98%80"}};
    for (const auto& c : cases)
        EXPECT_EQ(TfrxHTMLExport::URLEncode(QString::fromUtf8(c.text)), QString::fromLatin1(c.encoded)) << c.text;
}

// An export whose files cannot all be written leaves the files of the
// previous export as they were, and says why.
TEST(HtmlExportFiles, AFailedExportLeavesTheOldSetWhole)
{
    QTemporaryDir dir;
    TestPages pages;
    pages.report->EngineOptions()->SetNewSilentMode(simSilent);
    ThreePages(pages);
    // With the picture the set consists of four files: frameset, navigator, main page and image.
    Picture(pages.pages[0], 100, 0, 10, 10);
    auto html = TfrxHTMLExport::CreateNoRegister();
    html->ShowDialog = false;
    html->ShowProgress = false;
    html->Navigator = true;
    html->FileName = dir.filePath(QStringLiteral("rep.html"));
    ASSERT_TRUE(RunExport(*html, pages));
    // Contents are kept along with the names, so that both a missing file and a rewritten one are
    // noticed.
    QMap<QString, QByteArray> before;
    for (const QString& f : Listing(dir.path()))
        before[f] = ReadFileBytes(dir.filePath(f));
    ASSERT_EQ(before.size(), 4);

    // The navigator's place is taken by a folder: every other file is written
    // and then dropped.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("rep.files/nav.html"))));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("rep.files/nav.html")));
    // Listing shows files only, so the folder now standing at this path will not appear in the
    // second snapshot either.
    before.remove(QStringLiteral("rep.files/nav.html"));
    // The path is page, band, first object. The new text makes the main page differ from the old
    // one; with the same text, an overwritten file would look untouched.
    static_cast<TfrxMemoView*>(pages.pages[1]->Objects().front()->Objects().front())->SetText(QStringLiteral("new"));
    // The run itself still reports success; the failure is told only through the report's error
    // list.
    ASSERT_TRUE(RunExport(*html, pages));
    ASSERT_EQ(pages.report->Errors().size(), 1);
    EXPECT_TRUE(pages.report->Errors().front().contains(QStringLiteral("nav.html")));
    QMap<QString, QByteArray> after;
    for (const QString& f : Listing(dir.path()))
        after[f] = ReadFileBytes(dir.filePath(f));
    // Since hidden files are listed as well, equality also means that no half-written file was
    // left in the folder.
    EXPECT_EQ(after, before);
}

TEST(HtmlExportFiles, AStreamTakesOnePageWithoutPictures)
{
    TestPages pages;
    ThreePages(pages);
    Picture(pages.pages[0], 100, 0, 10, 10);
    auto html = TfrxHTMLExport::CreateNoRegister();
    html->ShowProgress = false;
    // Both options ask for several files, which a single stream cannot hold. The export must
    // ignore them and write the three tables one after another.
    html->Multipage = true;
    html->Navigator = true;
    platform::TMemoryStream stream;
    html->Stream = &stream;
    ASSERT_TRUE(RunExport(*html, pages));
    const QString text = QString::fromUtf8(stream.Bytes());
    EXPECT_EQ(text.count(QStringLiteral("<table")), 3);
    // The stream has no folder beside it for image files, so the picture on page 1 is left out and
    // Files stays empty.
    EXPECT_FALSE(text.contains(QStringLiteral("<img")));
    EXPECT_TRUE(html->Files->Count() == 0);
}

// A web report server asks its handlers for the surrounding templates and
// for the pictures' addresses; the navigator is then its own.
TEST(HtmlExportFiles, ServerModeAsksTheEventsForTemplatesAndPictures)
{
    QTemporaryDir dir;
    TestPages pages;
    pages.report->SetFileName(QStringLiteral("/srv/reports/sales/orders.fr3"));
    ThreePages(pages);
    Picture(pages.pages[0], 100, 0, 10, 10);
    auto html = TfrxHTMLExport::CreateNoRegister();
    html->ShowDialog = false;
    html->ShowProgress = false;
    html->Server = true;
    html->UseTemplates = true;
    html->Navigator = true;
    html->Multipage = true;
    // The report's file lies below this folder, in "sales", yet the title passed to the main
    // template is just "orders".
    html->ReportPath = QStringLiteral("/srv/reports/");
    html->FileName = dir.filePath(QStringLiteral("rep.html"));
    QStringList calls;
    // The handlers record their arguments in one shared list, so the test also fixes the order in
    // which they are called.
    html->OnGetToolbarTemplate = [&calls](int page, int total, bool multipage, bool navigator, QString& tmpl) {
        calls << QStringLiteral("toolbar %1 %2 %3 %4").arg(page).arg(total).arg(multipage).arg(navigator);
        tmpl = QStringLiteral("<div>toolbar %1</div>").arg(page);
    };
    html->OnGetMainTemplate = [&calls](const QString& title, const QString& folder, bool multipage, bool navigator,
                                       QString& tmpl) {
        calls << QStringLiteral("main %1 %2 %3 %4").arg(title, folder).arg(multipage).arg(navigator);
        tmpl = QStringLiteral("MAIN");
    };
    // This handler must stay silent: the expected calls below contain no "nav".
    html->OnGetNavTemplate = [&calls](const QString&, bool, bool, const QString&, int, QString&) { calls << "nav"; };
    html->OnExportImage = [&calls](platform::TGraphic* image, TfrxPictureType type, QString& fileName) {
        calls << QStringLiteral("image %1x%2 %3").arg(image->Width()).arg(image->Height()).arg(int(type));
        // The address given back here is used as the image source as it stands, and no picture
        // file is written.
        fileName = QStringLiteral("/pictures/7.png");
    };
    ASSERT_TRUE(RunExport(*html, pages));
    // Each page asks for its toolbar before its picture, and the main template comes last. The
    // image is 11 × 11 because of the extra pixel, and the toolbar is told a total of 0 pages.
    EXPECT_EQ(calls, QStringList({"toolbar 1 0 1 1", "image 11x11 0", "toolbar 2 0 1 1", "toolbar 3 0 1 1",
                                  "main orders rep.files/ 1 1"}));
    EXPECT_EQ(Listing(dir.path()),
              QStringList({"rep.files/1.html", "rep.files/2.html", "rep.files/3.html", "rep.html"}));
    // The handler's text becomes the whole of rep.html, in place of the frameset.
    EXPECT_EQ(ReadFileBytes(dir.filePath(QStringLiteral("rep.html"))), "MAIN");
    const QString first = QString::fromUtf8(ReadFileBytes(dir.filePath(QStringLiteral("rep.files/1.html"))));
    EXPECT_TRUE(first.startsWith(QStringLiteral("\r\n<div>toolbar 1</div>\r\n"))) << first.toStdString();
    // The toolbar template stands in for the page's own opening markup, so no body tag of the
    // export may follow it.
    EXPECT_FALSE(first.contains(QStringLiteral("<body")));
    EXPECT_TRUE(first.contains(QStringLiteral("<img src=\"/pictures/7.png\" width=\"11\" height=\"11\" alt=\"\">")));
}

// --- the dialog ---

template <typename T>
T* Find(QWidget& dialog, const char* name)
{
    // A wrong name is reported here, with the name, and null is returned. EXPECT is used because
    // ASSERT cannot be used in a function that returns a value.
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

TEST(HtmlExportDialog, ShowsTheOptionsAndStoresTheChoices)
{
    TestPages pages;
    pages.report->SetFileName(QStringLiteral("/reports/orders.fr3"));
    auto html = TfrxHTMLExport::CreateNoRegister();
    html->Report = pages.report.get();
    // Set to values other than the defaults, so the dialog has to show the filter's state and not
    // just its initial look.
    html->PictureType = gpGIF;
    html->Navigator = true;
    auto prompt = std::make_unique<testing::SavePrompt>(QStringLiteral("/tmp/chosen.html"));
    // The service takes ownership of the prompt in the next step; this reference stays usable
    // until the service is replaced.
    testing::SavePrompt& saveAs = *prompt;
    platform::SetPromptService(std::move(prompt));
    // The prompt goes when the test ends, once it has read what it saw.
    const platform::TScopeExit restore([] { platform::SetPromptService(nullptr); });
    // ShowModal blocks until the dialog closes. The timer is queued beforehand and fires in the
    // dialog's own event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("导出到 HTML table"));
        EXPECT_EQ(d->size(), QSize(290, 302));
        const struct {
            const char* name;
            const char* caption;
            bool checked;
        } boxes[] = {{"StylesCB", "样式", true},          {"PicsSameCB", "全部在一数据夹", false},
                     {"FixWidthCB", "固定宽度", true},    {"NavigatorCB", "页面导览", true},
                     {"MultipageCB", "多页", false},      {"BackgrCB", "背景", false},
                     {"OpenAfterCB", "在导出后打开", false}};
        for (const auto& b : boxes) {
            auto* box = Find<QCheckBox>(*d, b.name);
            EXPECT_EQ(box->text(), QString::fromUtf8(b.caption)) << b.name;
            EXPECT_EQ(box->isChecked(), b.checked) << b.name;
        }
        EXPECT_EQ(Find<QLabel>(*d, "PicturesL")->text(), QStringLiteral("图像"));
        auto* format = Find<QComboBox>(*d, "PFormatCB");
        EXPECT_FALSE(format->isEditable());
        ASSERT_EQ(format->count(), 4);
        EXPECT_EQ(format->itemText(0), QStringLiteral("无"));
        // Entry 0 means no pictures, so the types follow from 1 on: GIF is shown as entry 3, and
        // choosing entry 2 below must store BMP.
        EXPECT_EQ(format->currentIndex(), 3);
        format->setCurrentIndex(2);
        // The click is aimed at the box at the left edge. The default, the widget's centre, can
        // lie beyond a short caption, where a check box does not react.
        QTest::mouseClick(Find<QCheckBox>(*d, "MultipageCB"), Qt::LeftButton, {}, QPoint(6, 8));
        QTest::mouseClick(Find<QCheckBox>(*d, "StylesCB"), Qt::LeftButton, {}, QPoint(6, 8));
        // Must come last, since it closes the dialog and the choices are taken over from it.
        QTest::mouseClick(Find<QPushButton>(*d, "OkB"), Qt::LeftButton);
    });
    EXPECT_EQ(html->ShowModal(), 1);
    // The proposed name is the report's file name with the export's extension.
    EXPECT_EQ(saveAs.proposed, QStringLiteral("orders.html"));
    EXPECT_EQ(html->FileName, QStringLiteral("/tmp/chosen.html"));
    EXPECT_EQ(html->PictureType, gpBMP);
    // Multipage was switched on by its click, the navigator was left as it was, and any entry but
    // the first keeps pictures on.
    EXPECT_TRUE(html->ExportPictures && html->Multipage && html->Navigator);
    EXPECT_FALSE(html->ExportStyles);
}

// "None" turns pictures off; a slave export forces its options and shows
// them unchangeable; a stream shows no dialog at all.
TEST(HtmlExportDialog, NonePicturesSlaveExportAndStream)
{
    TestPages pages;
    auto html = TfrxHTMLExport::CreateNoRegister();
    html->Report = pages.report.get();
    html->SlaveExport = true;
    // Switched on so that the test can see the slave export force it off again.
    html->Multipage = true;
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        for (const char* name : {"MultipageCB", "BackgrCB", "NavigatorCB", "PicsSameCB"})
            EXPECT_FALSE(Find<QCheckBox>(*d, name)->isEnabled()) << name;
        EXPECT_FALSE(Find<QCheckBox>(*d, "OpenAfterCB")->isVisible());
        EXPECT_TRUE(Find<QCheckBox>(*d, "PicsSameCB")->isChecked());
        // The picture format is still open to choice in a slave export, unlike the four boxes
        // checked above.
        Find<QComboBox>(*d, "PFormatCB")->setCurrentIndex(0);
        QTest::mouseClick(Find<QPushButton>(*d, "OkB"), Qt::LeftButton);
    });
    EXPECT_EQ(html->ShowModal(), 1);
    EXPECT_FALSE(html->Multipage);
    EXPECT_FALSE(html->ExportPictures);
    // Choosing no pictures leaves the type alone, so it keeps its earlier value.
    EXPECT_EQ(html->PictureType, gpPNG);

    platform::TMemoryStream stream;
    html->Stream = &stream;
    // No timer is queued this time, so nothing would close a dialog; the call has to return 1 by
    // itself.
    EXPECT_EQ(html->ShowModal(), 1);
}

} // namespace
} // namespace vizadivive
