/*
 * Exports small pages built in memory to RTF and checks the result from two sides: the bytes
 * themselves, and what LibreOffice Writer makes of them after converting them to plain text and
 * flat ODF. Cases() is the table both of these tests walk, and Export() turns an entry into bytes
 * with a fixed title and creation time so that output can be compared literally. The helpers in
 * between pick rows, colours, cells and styles out of RTF or ODF, mostly by pattern, and so depend
 * on how the writer lays out its text. The last test leaves pages aside and feeds rich text
 * straight to a started filter, where the order of the merges matters because the font and colour
 * tables keep growing.
 */
#include "vizadivive/exports/rtf_export.h"

#include "child_peak.h"
#include "export_harness.h"
#include "office_reader.h"
#include "test_support.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/code_pages.h"
#include "platform/graphics/colors.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/objects/rich_view.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>

namespace vizadivive {
namespace {

using testing::TestPages;

// What LibreOffice Writer read from a document: its text, and its ODF as one
// flat XML file.
struct Reading {
    // Decoded from UTF-8 with the byte order mark removed, so it can be compared with plain
    // literals.
    QString text;
    QString odf;
};

// One document and its expectations. build runs separately in each of the two table-driven tests,
// so it must produce the same pages each time; written runs only on the bytes and read only on
// Writer's conversion. All three are called without a null check. The name also becomes the file
// name for LibreOffice, so it must be unique and valid as one.
struct RtfCase {
    const char* name;
    std::function<void(TestPages&, TfrxRTFExport&)> build;
    std::function<void(const QByteArray& rtf)> written;
    std::function<void(const Reading& reading)> read;
};

TfrxMemoView* Memo(TfrxReportPage* page, double l, double t, double w, double h, const QString& text)
{
    return TestPages::Memo(page, l, t, w, h, text);
}

// Puts a memo on a band of the caller's choice. The position is relative to that band: the
// footer's memo sits at 0, 0 although the footer itself starts at 60.
TfrxMemoView* BandMemo(TfrxComponent* band, double l, double t, double w, double h, const QString& text)
{
    auto* memo = new TfrxMemoView(band);
    memo->SetBounds(l, t, w, h);
    memo->SetText(text);
    return memo;
}

// A page with a page header, a data row and a page footer.
void HeaderBodyFooter(TestPages& p)
{
    TfrxReportPage* page = p.AddPage(400, 200);
    // The data band comes before the header and footer in order of creation but between them on
    // the page. The case that prints them as rows expects Head, Body, Foot, so output has to
    // follow position.
    TestPages::Band(page)->SetBounds(0, 30, 400, 20);
    BandMemo(TestPages::Band(page), 0, 0, 200, 20, QStringLiteral("Body line"));
    auto* header = new TfrxPageHeader(page);
    header->SetBounds(0, 0, 400, 20);
    BandMemo(header, 0, 0, 200, 20, QStringLiteral("Head line"));
    auto* footer = new TfrxPageFooter(page);
    footer->SetBounds(0, 60, 400, 20);
    BandMemo(footer, 0, 0, 200, 20, QStringLiteral("Foot line"));
}

void PictureObject(TestPages& p)
{
    TfrxReportPage* page = p.AddPage(400, 200);
    // The caption gives the LibreOffice test some text to look for beside the picture.
    Memo(page, 0, 0, 100, 20, QStringLiteral("Picture below"));
    auto* view = new TfrxPictureView(TestPages::Band(page));
    view->SetBounds(0, 20, 60, 40);
    view->SetStretched(true);
    // The image has the same 60 by 40 size as its view.
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(QColor(0, 160, 0));
    auto bitmap = std::make_unique<platform::TBitmap>();
    bitmap->SetImage(image);
    // The picture takes over the bitmap, so nothing here has to free it.
    view->Picture()->SetGraphic(std::move(bitmap));
}

// The lines of the document that begin a table row, each with its cells.
struct Row {
    // What stands between \trowd and the first \pard\intbl: the row's height and the borders,
    // fills and right edges of its cells.
    QByteArray definition;
    // The contents of the cells, up to the point where the row's definition is repeated in a
    // group.
    QByteArray cells;
};

// Splits the document into table rows. A row is written as definition, cells, and the definition
// once more inside braces, and the pattern uses that repeated \trowd as the end mark. A row counts
// only when its first \trowd starts a line, which keeps the repeated one from being taken for a
// new row.
std::vector<Row> Rows(const QByteArray& rtf)
{
    std::vector<Row> rows;
    // Both captures are lazy so that each stops at its own row, and the dot has to match line
    // breaks because cells can run over several lines.
    static const QRegularExpression row(QStringLiteral("(?:^|\n)\\\\trowd(.*?)\\\\pard\\\\intbl\r\n(.*?)\\\\pard\\\\intbl\\{\\\\trowd"),
                                        QRegularExpression::DotMatchesEverythingOption);
    // Latin-1 maps each byte to one character and back, so bytes of other code pages come through
    // the regular expression unchanged.
    const QString text = QString::fromLatin1(rtf);
    for (auto it = row.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        rows.push_back({match.captured(1).toLatin1(), match.captured(2).toLatin1()});
    }
    return rows;
}

// The pattern is a regular expression, so a control word needs its backslash escaped twice:
// "\\\\cellx" in the source finds \cellx in the text.
int Count(const QByteArray& text, const char* pattern)
{
    return int(QString::fromLatin1(text).count(QRegularExpression(QString::fromLatin1(pattern))));
}

// What every document must hold: each row as many cells as cell
// definitions, and every font and colour number an entry of its table.
void CheckWellFormed(const QByteArray& rtf)
{
    // The lookahead keeps \cellx, which defines a cell, from being counted as \cell, which ends
    // one. A document without rows passes this loop with nothing compared.
    for (const Row& row : Rows(rtf))
        EXPECT_EQ(Count(row.definition, "\\\\cellx"), Count(row.cells, "\\\\cell(?!x)")) << row.definition.data();
    const QString text = QString::fromLatin1(rtf);
    const qsizetype fontTable = text.indexOf(QLatin1String("{\\fonttbl"));
    const qsizetype colourTable = text.indexOf(QLatin1String("{\\colortbl;"));
    const qsizetype info = text.indexOf(QLatin1String("{\\info"));
    // Each table is cut out as the stretch up to the next one, so the order fonts, colours, info
    // is required. A failure here leaves only this function, and the calling test carries on with
    // its case.
    ASSERT_TRUE(fontTable > 0 && colourTable > fontTable && info > colourTable);
    const int fonts = int(text.mid(fontTable, colourTable - fontTable).count(QLatin1String("{\\f")));
    // Entry 0 is the empty one before the first semicolon and has no \red, so the count equals the
    // highest valid colour number. That is why a colour may equal it below.
    const int colours = int(text.mid(colourTable, info - colourTable).count(QLatin1String("\\red")));
    // Scanning starts after the tables, so their own entries are not taken for uses.
    const QString body = text.mid(info);
    // The digits must follow the letters directly, so \fs19 or \footer is not mistaken for a font
    // number.
    static const QRegularExpression font(QStringLiteral("\\\\f(\\d+)")), colour(QStringLiteral("\\\\cf(\\d+)"));
    for (auto it = font.globalMatch(body); it.hasNext();)
        EXPECT_LT(it.next().captured(1).toInt(), fonts) << "a font number without its entry";
    for (auto it = colour.globalMatch(body); it.hasNext();)
        EXPECT_LE(it.next().captured(1).toInt(), colours) << "a colour number without its entry";
}

// The entry number of a colour in the document's colour table, 0 when absent.
int ColourNumber(const QByteArray& rtf, const char* entry)
{
    // The 11 characters skipped are "{\colortbl;", including the semicolon that closes the empty
    // entry 0. The first piece of the split is therefore entry 1.
    const QByteArray table = rtf.mid(rtf.indexOf("{\\colortbl;") + 11);
    const QList<QByteArray> entries = table.left(table.indexOf('}')).split(';');
    // The whole entry has to match. With red as the second colour after the opening semicolon, it
    // is found at index 1 and reported as 2.
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].trimmed() == entry)
            return int(i) + 1;
    return 0;
}

// The cells of the ODF's tables: attributes and text.
struct OdfCell {
    int rowsSpanned = 1;
    int columnsSpanned = 1;
    QString style;
    QString text;
};

// Collects the cells in document order. Positions hidden under a merged cell have a different
// element name in ODF, table:covered-table-cell, so they do not appear in the result.
std::vector<OdfCell> OdfCells(const QString& odf)
{
    std::vector<OdfCell> cells;
    QXmlStreamReader xml(odf);
    // How deep the reader is inside the current cell, 0 when outside. For a cell holding a
    // paragraph with a span it goes 1, 2, 3 and back to 0 at the cell's own end tag, after which
    // text is ignored again.
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.qualifiedName() == QLatin1String("table:table-cell")) {
            OdfCell cell;
            const auto attributes = xml.attributes();
            cell.rowsSpanned = attributes.value(QLatin1String("table:number-rows-spanned")).toInt();
            cell.columnsSpanned = attributes.value(QLatin1String("table:number-columns-spanned")).toInt();
            cell.style = attributes.value(QLatin1String("table:style-name")).toString();
            cells.push_back(cell);
            depth = 1;
        } else if (depth > 0 && xml.isStartElement()) {
            ++depth;
        } else if (depth > 0 && xml.isEndElement()) {
            --depth;
        } else if (depth > 0 && xml.isCharacters() && !xml.isWhitespace()) {
            // Text may arrive in several pieces, one for each span, so it is appended. Pieces of
            // pure white space are taken as the file's layout and skipped.
            cells.back().text += xml.text();
        }
    }
    return cells;
}

// Whether each paragraph that takes a page style of its own stands in a
// table cell, in document order.
std::vector<bool> PageStartsInCells(const QString& odf)
{
    // The first pass gathers the names of the styles that name a master page, which is how Writer
    // records a page break before a paragraph. The pattern wants at least one character in the
    // name, so styles with an empty master page are left out.
    QStringList paged;
    static const QRegularExpression style(
        QStringLiteral("<style:style style:name=\"([^\"]+)\"[^>]*style:master-page-name=\"[^\"]+\""));
    for (auto it = style.globalMatch(odf); it.hasNext();)
        paged << it.next().captured(1);
    std::vector<bool> inCells;
    QXmlStreamReader xml(odf);
    // Counts open cells instead of keeping a flag, so the end of a cell in a nested table would
    // not look like the end of the outer one.
    int cells = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.qualifiedName() == QLatin1String("table:table-cell"))
            cells += xml.isStartElement() ? 1 : xml.isEndElement() ? -1 : 0;
        else if (xml.isStartElement() && xml.qualifiedName() == QLatin1String("text:p")
                 && paged.contains(xml.attributes().value(QLatin1String("text:style-name")).toString()))
            inCells.push_back(cells > 0);
    }
    return inCells;
}

// The fixed line height of the document's last paragraph in inches; 1 when
// it has none.
double LastParagraphHeight(const QString& odf)
{
    // Cuts off what follows the body text, so that the last paragraph found belongs to the
    // document itself.
    const qsizetype end = odf.lastIndexOf(QLatin1String("</office:text>"));
    static const QRegularExpression paragraph(QStringLiteral("<text:p text:style-name=\"([^\"]+)\""));
    QString name;
    // Each match overwrites the one before, which leaves the style name of the last paragraph.
    for (auto it = paragraph.globalMatch(odf.left(end)); it.hasNext();)
        name = it.next().captured(1);
    const qsizetype at = odf.indexOf(QStringLiteral("<style:style style:name=\"%1\"").arg(name));
    static const QRegularExpression height(QStringLiteral("fo:line-height=\"([\\d.]+)in\""));
    // The search is limited to this one style element, so a line height from a later style cannot
    // be picked up.
    const auto m = height.match(odf.mid(at, odf.indexOf(QLatin1String("</style:style>"), at) - at));
    // The fallback of 1 inch lies far above the 0.01 the caller allows, so a paragraph without a
    // fixed height in inches fails the check instead of passing unnoticed.
    return at >= 0 && m.hasMatch() ? m.captured(1).toDouble() : 1;
}

// The properties of the automatic style a run of text uses: the style of
// the span (or else the paragraph) around the first occurrence of text.
QString RunStyle(const QString& odf, const QString& text)
{
    // Only the first occurrence is looked at, so the text asked for should be unique in the
    // document. An empty result makes the caller's contains() check fail.
    const qsizetype at = odf.indexOf(text);
    if (at < 0)
        return {};
    static const QRegularExpression open(QStringLiteral("<text:(?:span|p) text:style-name=\"([^\"]+)\"[^>]*>"));
    QString name;
    // The last opening tag before the text wins. The one extra character matters for searches such
    // as ">Strong<": the match begins at the bracket that closes the opening tag, and the pattern
    // needs that bracket. Closing tags are not tracked, so the text has to follow its own opening
    // tag.
    for (auto it = open.globalMatch(odf.left(at + 1)); it.hasNext();)
        name = it.next().captured(1);
    const qsizetype style = odf.indexOf(QStringLiteral("<style:style style:name=\"%1\"").arg(name));
    if (style < 0)
        return {};
    // Returns the raw XML of the style up to its end tag, in which callers look for single
    // attributes.
    return odf.mid(style, odf.indexOf(QLatin1String("</style:style>"), style) - style);
}

// Builds the table anew on each call. A case that tests a default of the filter leaves that
// property alone, and the others set it inside build.
std::vector<RtfCase> Cases()
{
    using P = TestPages;
    return {
        {"EmptyPageWithHeaderAndFooterGroups",
         [](P& p, TfrxRTFExport& f) {
             p.AddPage();
             f.HeaderFooterMode = hfPrint;
         },
         [](const QByteArray& rtf) {
             // The whole document is compared, which works because Export() fixes the title and
             // the time. The time given there is 7:09:11, and the seconds do not appear. Both
             // groups are expected even though the page has nothing to put in them.
             EXPECT_EQ(rtf, "{\\rtf1\\ansi\\ansicpg936\r\n{\\fonttbl}\r\n{\\colortbl;}\r\n"
                            "{\\info{\\title Orders}{\\author VizaDivive}{\\creatim\\yr2024\\mo03\\dy05\\hr07\\min09}}\r\n"
                            "\\pgwsxn11926\\pghsxn16867\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0\r\n"
                            "{\\header \r\n}\r\n{\\footer \r\n}\r\n}\r\n");
         },
         [](const Reading& r) { EXPECT_EQ(r.text.trimmed(), QString()); }},

        {"CellsSpanColumnsAndMergeRows",
         [](P& p, TfrxRTFExport&) {
             TfrxReportPage* page = p.AddPage(500, 200);
             // Alpha covers three of the four columns and two of the three rows. The column edges
             // at 100 and 200 exist only because of D1 and E1 in the row below.
             Memo(page, 0, 0, 300, 40, QStringLiteral("Alpha"));
             Memo(page, 300, 0, 100, 20, QStringLiteral("Beta"));
             Memo(page, 300, 20, 100, 20, QStringLiteral("Gamma"));
             Memo(page, 0, 40, 100, 20, QStringLiteral("D1"));
             Memo(page, 100, 40, 100, 20, QStringLiteral("E1"));
             Memo(page, 200, 40, 100, 20, QStringLiteral("F1"));
         },
         [](const QByteArray& rtf) {
             const std::vector<Row> rows = Rows(rtf);
             ASSERT_EQ(rows.size(), 3u);
             // \clvmgf opens a vertical merge and \clvmrg in the next row continues it. The right
             // edges come out at 15.05 twips a pixel: 300 gives 4515 and 400 gives 6020.
             EXPECT_TRUE(rows[0].definition.contains("\\clvmgf\\clvertalt\\cltxlrtb\\cellx4515")) << rows[0].definition.data();
             EXPECT_TRUE(rows[0].definition.contains("\\cellx6020"));
             EXPECT_EQ(Count(rows[0].definition, "\\\\cellx"), 2) << "one cell for all three columns";
             EXPECT_TRUE(rows[1].definition.contains("\\clvmrg\\cltxlrtb\\cellx4515")) << rows[1].definition.data();
             EXPECT_TRUE(rows[1].cells.startsWith("{\\fs19\\cell}")) << "a single page: 20 px rows at 14.5 twips";
             // A negative \trrh means an exact height, here 20 pixels at 14.5 twips, or 290.
             EXPECT_TRUE(rows[0].definition.startsWith("\\trrh-290\\trgaph15"));
             // The fourth column, from 300 to 400, has no memo in this row but still needs a cell
             // to fill the grid.
             EXPECT_EQ(Count(rows[2].definition, "\\\\cellx"), 4) << "D1, E1, F1 and the fill under Gamma";
         },
         [](const Reading& r) {
             EXPECT_EQ(r.text.simplified(), QStringLiteral("Alpha Beta Gamma D1 E1 F1"));
             bool merged = false;
             // The text is compared as well as the span, so a merge that landed on another cell
             // would not count.
             for (const OdfCell& cell : OdfCells(r.odf))
                 merged = merged || (cell.text == QLatin1String("Alpha") && cell.rowsSpanned == 2);
             EXPECT_TRUE(merged) << "Alpha's cell spans two rows";
         }},

        {"FillsWhiteNoneRedAndSystemColour",
         [](P& p, TfrxRTFExport&) {
             TfrxReportPage* page = p.AddPage(500, 100);
             // The four fills cover two that should leave no trace in the row and two that should
             // be written.
             Memo(page, 0, 0, 100, 20, QStringLiteral("white"))->SetColor(platform::clWhite);
             Memo(page, 100, 0, 100, 20, QStringLiteral("none"))->SetColor(platform::clNone);
             Memo(page, 200, 0, 100, 20, QStringLiteral("red"))->SetColor(platform::clRed);
             Memo(page, 300, 0, 100, 20, QStringLiteral("face"))->SetColor(platform::clBtnFace);
         },
         [](const QByteArray& rtf) {
             const std::vector<Row> rows = Rows(rtf);
             ASSERT_EQ(rows.size(), 1u);
             const int red = ColourNumber(rtf, "\\red255\\green0\\blue0");
             // ColourNumber gives 0 for a missing entry, and searching for \clcbpat0 afterwards
             // would say nothing about red.
             ASSERT_GT(red, 0);
             const quint32 face = quint32(platform::ColorToRGB(platform::clBtnFace));
             // The colour value keeps red in its lowest byte, then green, then blue, so the
             // components are shifted out in that order.
             const int faceNumber = ColourNumber(rtf, QStringLiteral("\\red%1\\green%2\\blue%3")
                                                          .arg(face & 0xFF)
                                                          .arg((face >> 8) & 0xFF)
                                                          .arg((face >> 16) & 0xFF)
                                                          .toLatin1());
             ASSERT_GT(faceNumber, 0) << "a system colour is written as its RGB value";
             // Two fills for four cells: white and no colour both leave the cell without a
             // \clcbpat.
             EXPECT_EQ(Count(rows[0].definition, "\\\\clcbpat"), 2) << rows[0].definition.data();
             EXPECT_TRUE(rows[0].definition.contains("\\clcbpat" + QByteArray::number(red)));
             EXPECT_TRUE(rows[0].definition.contains("\\clcbpat" + QByteArray::number(faceNumber)));
         },
         [](const Reading& r) {
             EXPECT_EQ(r.text.simplified(), QStringLiteral("white none red face"));
             EXPECT_TRUE(r.odf.contains(QLatin1String("fo:background-color=\"#ff0000\"")));
         }},

        {"PagesBecomeSectionsAndKeepTheirFirstRows",
         [](P& p, TfrxRTFExport&) {
             // Two pages with identical layout, so differences between them come from their place
             // in the document.
             Memo(p.AddPage(400, 100), 0, 0, 100, 20, QStringLiteral("Page one"));
             Memo(p.AddPage(400, 100), 0, 0, 100, 20, QStringLiteral("Page two"));
         },
         [](const QByteArray& rtf) {
             // The break is recognised by \sect followed at once by the new section's page size,
             // and its position divides the output into the two pages for the checks below.
             const qsizetype sect = rtf.indexOf("\\sect\\sectd\r\n\\pgwsxn");
             ASSERT_GT(sect, 0);
             EXPECT_LT(rtf.indexOf("Page one"), sect);
             // The two searches agree only if the last row before the break is followed by a new
             // plain paragraph. Without one, the section break would follow straight on the table.
             EXPECT_EQ(rtf.lastIndexOf("\\row}\r\n\\pard\\plain", sect), rtf.lastIndexOf("\\row}", sect))
                 << "the break ends a paragraph of its own after the table";
             EXPECT_GT(rtf.indexOf("Page two"), sect) << "the first row of a page without margin stays";
             // A row of 20 pixels is 300 twips high on an earlier page and 290 on the last, which
             // shows which factor was used on either side of the break.
             EXPECT_LT(rtf.indexOf("\\trrh-300"), sect) << "15 twips a pixel before the last page";
             EXPECT_GT(rtf.indexOf("\\trrh-290"), sect) << "14.5 on the last page";
             // Both texts have one style; its line spacing follows the page's factor too.
             const auto spacing = [&rtf](const char* text) {
                 // Looks backwards from the text to the nearest exact line spacing and returns it
                 // up to \slmult0. The minus sign in the search keeps \slmult itself from
                 // matching.
                 const qsizetype at = rtf.lastIndexOf("\\sl-", rtf.indexOf(text));
                 return rtf.mid(at, rtf.indexOf("\\slmult0", at) - at);
             };
             // The product is about 225.4 here and 217.8 for the second page, so the expected 225
             // and 218 are rounded to the nearest twip.
             EXPECT_EQ(spacing("Page one"), "\\sl-225") << "(13.33 px + 2) * 15 * 0.98";
             EXPECT_EQ(spacing("Page two"), "\\sl-218") << "(13.33 px + 2) * 14.5 * 0.98";
         },
         [](const Reading& r) {
             EXPECT_EQ(r.text.simplified(), QStringLiteral("Page one Page two"));
             // The new page's first cell holds its text alone: an empty
             // paragraph above it would push the text out of the row.
             const qsizetype text = r.odf.indexOf(QLatin1String("Page two"));
             // The nearest cell opened before the text is the one that holds it, and the
             // paragraphs opened from there to the text are counted.
             const qsizetype cell = r.odf.lastIndexOf(QLatin1String("<table:table-cell"), text);
             ASSERT_GE(cell, 0);
             EXPECT_EQ(r.odf.mid(cell, text - cell).count(QLatin1String("<text:p")), 1)
                 << r.odf.mid(cell, text - cell).toStdString();
         }},

        {"FullPagesStartTheirPagesBeforeTheirTables",
         [](P& p, TfrxRTFExport&) {
             // Ten rows of 19 fill 190 of the page's 200, so there is hardly any height left for
             // an ordinary paragraph between the table and the page break.
             for (int page = 1; page <= 3; ++page) {
                 TfrxReportPage* sheet = p.AddPage(400, 200);
                 for (int row = 0; row < 10; ++row)
                     Memo(sheet, 0, row * 19, 100, 19, QStringLiteral("p%1 r%2").arg(page).arg(row + 1));
             }
         },
         [](const QByteArray& rtf) {
             // Matches a section break, its line of page settings and a tiny paragraph directly
             // followed by a table row. If the paragraph were missing, the new section would begin
             // inside the table.
             static const QRegularExpression opened(
                 QStringLiteral("\\\\sect\\\\sectd\r\n\\\\pgwsxn[^\r]*\r\n"
                                "\\\\pard\\\\plain\\\\fs1\\\\sl-2\\\\slmult0\\\\par\r\n\\\\trowd"));
             // Three pages have two breaks between them; the first page has no such opening.
             EXPECT_EQ(QString::fromLatin1(rtf).count(opened), 2) << "each new section opens with a hairline";
             // The paragraph that has to follow the last table is kept just as small, so that it
             // cannot spill onto an extra page.
             EXPECT_TRUE(rtf.endsWith("\\row}\r\n\\pard\\plain\\fs1\\sl-2\\slmult0\\par\r\n}\r\n"))
                 << "and so ends the document";
         },
         [](const Reading& r) {
             // Writer breaks the page where a paragraph takes the next
             // page's style: in a cell, that is inside a table.
             EXPECT_EQ(PageStartsInCells(r.odf), (std::vector<bool>{false, false}));
             // An exact line of 2 twips is 2/1440 inch, about 0.0014, well under the limit.
             EXPECT_LT(LastParagraphHeight(r.odf), 0.01) << "inches: no line of its own under the last table";
         }},

        {"NoPageBreaksWhenNotAsked",
         [](P& p, TfrxRTFExport& f) {
             Memo(p.AddPage(400, 100), 0, 0, 100, 20, QStringLiteral("Page one"));
             Memo(p.AddPage(400, 100), 0, 0, 100, 20, QStringLiteral("Page two"));
             // With breaks off, both pages run on in one section, and the text must still come out
             // in page order.
             f.ExportPageBreaks = false;
         },
         [](const QByteArray& rtf) { EXPECT_FALSE(rtf.contains("\\sect")); },
         [](const Reading& r) { EXPECT_EQ(r.text.simplified(), QStringLiteral("Page one Page two")); }},

        {"HeaderAndFooterAsTheirGroups",
         [](P& p, TfrxRTFExport& f) {
             HeaderBodyFooter(p);
             f.HeaderFooterMode = hfPrint;
         },
         [](const QByteArray& rtf) {
             const qsizetype header = rtf.indexOf("{\\header \r\n");
             const qsizetype footer = rtf.indexOf("{\\footer \r\n");
             // Both groups are found by their opening words, and the footer group has to come
             // after the header group for the range checks below to mean anything.
             ASSERT_GT(header, 0);
             ASSERT_GT(footer, header);
             const qsizetype head = rtf.indexOf("Head line");
             EXPECT_TRUE(head > header && head < footer);
             const qsizetype foot = rtf.indexOf("Foot line");
             // Both groups stand before the body, since RTF sets a section's header and footer
             // ahead of its content.
             EXPECT_TRUE(foot > footer && foot < rtf.indexOf("Body line"));
             // Once only: text that moved into the header group must not be printed as a table row
             // too.
             EXPECT_EQ(rtf.count("Head line"), 1);
         },
         [](const Reading& r) {
             const qsizetype header = r.odf.indexOf(QLatin1String("<style:header>"));
             const qsizetype footer = r.odf.indexOf(QLatin1String("<style:footer>"));
             ASSERT_GT(header, 0);
             ASSERT_GT(footer, 0);
             // The search is confined to the header element, because the same words elsewhere in
             // the file would mean that they were printed in the body.
             EXPECT_TRUE(r.odf.mid(header, r.odf.indexOf(QLatin1String("</style:header>"), header) - header)
                             .contains(QLatin1String("Head line")));
             EXPECT_TRUE(r.odf.mid(footer, r.odf.indexOf(QLatin1String("</style:footer>"), footer) - footer)
                             .contains(QLatin1String("Foot line")));
             EXPECT_TRUE(r.text.contains(QLatin1String("Body line")));
         }},

        {"HeaderAndFooterLeftOut",
         [](P& p, TfrxRTFExport& f) {
             HeaderBodyFooter(p);
             // Unlike the mode above, this drops both bands altogether, and only the data row
             // remains.
             f.HeaderFooterMode = hfNone;
         },
         [](const QByteArray& rtf) {
             EXPECT_FALSE(rtf.contains("Head line"));
             EXPECT_FALSE(rtf.contains("Foot line"));
             EXPECT_TRUE(rtf.contains("Body line"));
         },
         [](const Reading& r) {
             EXPECT_EQ(r.text.simplified(), QStringLiteral("Body line"));
             EXPECT_FALSE(r.odf.contains(QLatin1String("Head line")));
         }},

        {"HeaderAndFooterAsRows",
         [](P& p, TfrxRTFExport&) { HeaderBodyFooter(p); },
         [](const QByteArray& rtf) { EXPECT_FALSE(rtf.contains("{\\header")); },
         [](const Reading& r) { EXPECT_EQ(r.text.simplified(), QStringLiteral("Head line Body line Foot line")); }},

        {"CharactersBeyondAsciiAsUnicodeEscapes",
         [](P& p, TfrxRTFExport&) {
             // The last character lies beyond the 16-bit range and takes two UTF-16 units, which
             // tests the split into a surrogate pair.
             Memo(p.AddPage(400, 100), 0, 0, 300, 20, QStringLiteral("中文€鑫\U0001D11E"));
         },
         [](const QByteArray& rtf) {
             // Each UTF-16 unit gets an escape of its own with a question mark as fallback byte;
             // the last two numbers are the surrogate pair. The fourth, 37995, is above 32767 and
             // is still written as a positive number.
             EXPECT_TRUE(rtf.contains("\\u20013\\'3f\\u25991\\'3f\\u8364\\'3f\\u37995\\'3f\\u55348\\'3f\\u56606\\'3f"));
         },
         [](const Reading& r) { EXPECT_EQ(r.text.trimmed(), QStringLiteral("中文€鑫\U0001D11E")); }},

        {"LineBreaksAndEscapes",
         [](P& p, TfrxRTFExport&) {
             // The memo ends with a line break, which must not become an empty last line: in the
             // output \cell follows "three" directly.
             Memo(p.AddPage(400, 100), 0, 0, 300, 40, QStringLiteral("one \\ {two}\r\nthree\r\n"));
         },
         [](const QByteArray& rtf) {
             // Backslash and braces are RTF syntax and need a backslash in front, or the text
             // would open a group.
             EXPECT_TRUE(rtf.contains(" one \\\\ \\{two\\}\\line\r\nthree\\cell}")) << rtf.data();
         },
         [](const Reading& r) {
             EXPECT_EQ(r.text.trimmed().split(QRegularExpression(QStringLiteral("\\s*\n\\s*"))),
                       QStringList({QStringLiteral("one \\ {two}"), QStringLiteral("three")}));
         }},

        {"FontTableOverSeveralLines",
         [](P& p, TfrxRTFExport&) {
             TfrxReportPage* page = p.AddPage(800, 400);
             // Twelve long names make the font table too long for one line. The number is padded
             // to two digits, giving "Imaginary Face Number 03" for the fourth.
             for (int i = 0; i < 12; ++i)
                 Memo(page, 0, i * 20, 200, 20, QStringLiteral("font %1").arg(i))
                     ->Font()
                     ->SetName(QStringLiteral("Imaginary Face Number %1").arg(i, 2, 10, QLatin1Char('0')));
             // Repeats the fourth name in capitals to show that the lookup ignores case.
             Memo(page, 300, 0, 100, 20, QStringLiteral("same"))->Font()->SetName(QStringLiteral("IMAGINARY FACE NUMBER 03"));
             Memo(page, 300, 20, 100, 20, QStringLiteral("chinese"))->Font()->SetName(QStringLiteral("宋体"));
             Memo(page, 300, 40, 100, 20, QStringLiteral("outside"))->Font()->SetName(QStringLiteral("Face\U0001F600"));
         },
         [](const QByteArray& rtf) {
             // Takes only the font table, as the colour table follows directly after it.
             const QByteArray table = rtf.mid(rtf.indexOf("{\\fonttbl"), rtf.indexOf("{\\colortbl") - rtf.indexOf("{\\fonttbl"));
             const QList<QByteArray> lines = table.trimmed().split('\n');
             EXPECT_GT(lines.size(), 1);
             for (const QByteArray& line : lines) {
                 EXPECT_LE(line.trimmed().size(), 254 + 40);
                 // A line may break between entries but not inside one, so that no name is cut in
                 // two.
                 EXPECT_TRUE(line.trimmed().endsWith('}')) << "whole entries on each line";
             }
             // The first count shows that the spelling met first is the one kept, the second that
             // the capitals were not added as another entry.
             EXPECT_EQ(table.count("Imaginary Face Number 03"), 1) << "names differing in case share an entry";
             EXPECT_EQ(table.toLower().count("imaginary face number 03"), 1);
             // A name the code page can hold is stored as its raw bytes, while the next check
             // expects escapes for a character it cannot hold.
             EXPECT_TRUE(table.contains(" \xcb\xce\xcc\xe5}")) << "in the document's code page";
             EXPECT_TRUE(table.contains(" Face\\u55357\\'3f\\u56832\\'3f}")) << "beyond it as Unicode";
         },
         [](const Reading& r) {
             EXPECT_TRUE(r.odf.contains(QStringLiteral("style:name=\"宋体\"")));
             EXPECT_TRUE(r.odf.contains(QStringLiteral("Face\U0001F600")));
         }},

        {"TaggedTextKeepsStylesAndColours",
         [](P& p, TfrxRTFExport&) {
             TfrxMemoView* memo = Memo(p.AddPage(400, 100), 0, 0, 300, 20,
                                       QStringLiteral("<b>Strong</b> and <font color=\"#ff0000\">scarlet</font>"));
             // Without this the tags would be printed as ordinary text.
             memo->SetAllowHTMLTags(true);
         },
         [](const QByteArray& rtf) {
             // The colour exists only inside the memo's text, not as a property of the memo, yet
             // it has to reach a table that is written ahead of the body.
             const int red = ColourNumber(rtf, "\\red255\\green0\\blue0");
             ASSERT_GT(red, 0) << "the tag's colour is in the table";
             const int black = ColourNumber(rtf, "\\red0\\green0\\blue0");
             // Two blanks follow \b0: the first ends the control word and is swallowed by the
             // reader, the second belongs to the text. \plain before \cell stops the tag's
             // formatting from running into the next cell.
             EXPECT_TRUE(rtf.contains(" \\b \\cf" + QByteArray::number(black) + " Strong\\b0  and \\cf"
                                      + QByteArray::number(red) + " scarlet\\plain\\cell}"))
                 << rtf.data();
             EXPECT_TRUE(rtf.contains("\\plain\\cell}"));
         },
         [](const Reading& r) {
             EXPECT_EQ(r.text.simplified(), QStringLiteral("Strong and scarlet"));
             // The brackets around the word make sure that it forms a run of its own, with nothing
             // else sharing its style.
             EXPECT_TRUE(RunStyle(r.odf, QStringLiteral(">Strong<")).contains(QLatin1String("fo:font-weight=\"bold\"")))
                 << RunStyle(r.odf, QStringLiteral(">Strong<")).toStdString();
             EXPECT_TRUE(RunStyle(r.odf, QStringLiteral(">scarlet<")).contains(QLatin1String("fo:color=\"#ff0000\"")));
         }},

        {"RichTextMergedWithItsFormatting",
         [](P& p, TfrxRTFExport&) {
             TfrxReportPage* page = p.AddPage(400, 100);
             Memo(page, 0, 0, 100, 20, QStringLiteral("before"));
             auto* rich = new TfrxRichView(TestPages::Band(page));
             rich->SetBounds(0, 20, 300, 30);
             // The object brings its own font and colour tables, so its \f1 and \cf1 mean entries
             // there and have to be translated into the document's numbers.
             rich->SetRichEditData("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                                   "{\\f1\\fmodern\\fcharset0 Courier New;}}{\\colortbl ;\\red0\\green0\\blue255;}"
                                   "\\pard\\f0\\fs20 Plain {\\b Heavy} {\\f1\\cf1 azure}\\par}");
         },
         [](const QByteArray& rtf) {
             // Blue occurs only in the rich text, so finding it shows that the object's colours
             // were added to the document's table.
             const int blue = ColourNumber(rtf, "\\red0\\green0\\blue255");
             ASSERT_GT(blue, 0);
             EXPECT_TRUE(rtf.contains("\\cf" + QByteArray::number(blue))) << rtf.data();
             EXPECT_TRUE(rtf.contains("Courier New"));
         },
         [](const Reading& r) {
             EXPECT_EQ(r.text.simplified(), QStringLiteral("before Plain Heavy azure"));
             EXPECT_TRUE(RunStyle(r.odf, QStringLiteral("Heavy")).contains(QLatin1String("fo:font-weight=\"bold\"")))
                 << RunStyle(r.odf, QStringLiteral("Heavy")).toStdString();
             EXPECT_TRUE(RunStyle(r.odf, QStringLiteral("azure")).contains(QLatin1String("fo:color=\"#0000ff\"")))
                 << RunStyle(r.odf, QStringLiteral("azure")).toStdString();
         }},
    };
}

struct PictureCase {
    TfrxPictureType type;
    // The control word that introduces the picture data, which the export test expects exactly
    // once in the document.
    const char* blip;
};

// The control word does not follow from the type's name alone: gpWMF and gpGIF both expect
// \pngblip, and gpBMP expects \wmetafile8.
const PictureCase kPictureCases[] = {
    {gpPNG, "\\pngblip"}, {gpBMP, "\\wmetafile8"}, {gpEMF, "\\emfblip"},
    {gpWMF, "\\pngblip"}, {gpJPG, "\\jpegblip"},   {gpGIF, "\\pngblip"},
};

// Builds fresh pages and a fresh filter for each document, so nothing carries over from one case
// to the next.
QByteArray Export(const std::function<void(TestPages&, TfrxRTFExport&)>& build)
{
    TestPages pages;
    pages.report->ReportOptions()->SetName(QStringLiteral("Orders"));
    auto filter = TfrxRTFExport::CreateNoRegister();
    // Neither the settings dialog nor the progress window may appear, since nobody is there to
    // answer them.
    filter->ShowDialog = false;
    filter->ShowProgress = false;
    // A fixed time instead of the current one; without it the \creatim group would differ from run
    // to run.
    filter->CreationTime = platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(7, 9, 11, 0);
    // Runs after the defaults above, so a case can override them.
    build(pages, *filter);
    platform::TMemoryStream out;
    filter->Stream = &out;
    // EXPECT instead of ASSERT, because a function that returns a value cannot use ASSERT. After a
    // failure the bytes written so far are still returned.
    EXPECT_TRUE(testing::RunExport(*filter, pages)) << pages.report->Errors().join(QLatin1Char('\n')).toStdString();
    return out.Bytes();
}

TEST(RtfExport, WritesTheDocumentEachCaseAsks)
{
    testing::TestPages startup;
    for (const RtfCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const QByteArray rtf = Export(c.build);
        // The general rules come first, so a broken table shows up even in a case whose own checks
        // do not touch it.
        CheckWellFormed(rtf);
        c.written(rtf);
    }
    for (const PictureCase& c : kPictureCases) {
        SCOPED_TRACE(c.blip);
        // The lambda refers to the loop variable, which is fine because Export() calls it before
        // returning.
        const QByteArray rtf = Export([&c](TestPages& p, TfrxRTFExport& f) {
            PictureObject(p);
            f.PictureType = c.type;
        });
        CheckWellFormed(rtf);
        EXPECT_EQ(rtf.count(c.blip), 1);
    }
}

// LibreOffice Writer reads every document: to text and to flat ODF.
TEST(RtfExport, LibreOfficeReadsEveryDocument)
{
    if (testsupport::Soffice().isEmpty())
        GTEST_SKIP() << "soffice is not installed (scripts/install-deps.sh)";
    QTemporaryDir dir;
    QStringList files;
    // Kept for the whole test, as the table is walked once to write the files and again to check
    // them.
    const std::vector<RtfCase> cases = Cases();
    for (const RtfCase& c : cases) {
        files << dir.filePath(QString::fromLatin1(c.name) + QLatin1String(".rtf"));
        ASSERT_TRUE(testsupport::WriteFileBytes(files.last(), Export(c.build)));
    }
    for (const PictureCase& c : kPictureCases) {
        // Named after the number of the type, and the lookup at the end of the test must build the
        // same name.
        files << dir.filePath(QStringLiteral("Picture%1.rtf").arg(int(c.type)));
        ASSERT_TRUE(testsupport::WriteFileBytes(files.last(), Export([&c](TestPages& p, TfrxRTFExport& f) {
            PictureObject(p);
            f.PictureType = c.type;
        })));
    }
    // Both readings at once, each with a profile of its own.
    std::vector<std::unique_ptr<QProcess>> runs;
    // Both runs convert the whole list of files, so the office program is started twice in all and
    // not once for each document.
    for (const char* format : {"txt:Text (encoded):UTF8", "fodt"}) {
        auto run = std::make_unique<QProcess>();
        // runs.size() is still the number of earlier runs here, giving profile-0 and profile-1.
        // With a shared profile the second start would meet the lock of the first instead of
        // working on its own.
        testsupport::StartOfficeConversion(*run, dir.filePath(QStringLiteral("profile-%1").arg(runs.size())),
                                           QString::fromLatin1(format), dir.filePath(QStringLiteral("out")), files);
        runs.push_back(std::move(run));
    }
    for (auto& run : runs)
        ASSERT_TRUE(testsupport::WaitForExit(*run, 300));
    // Pairs the two results of one document. The converter keeps the base name and changes only
    // the extension, so the case's name is enough to find both files.
    const auto reading = [&dir](const QString& base) {
        const QString out = dir.filePath(QStringLiteral("out/") + base);
        // The text filter may put a byte order mark in front, which would spoil comparisons with
        // the expected text.
        return Reading{QString::fromUtf8(testsupport::ReadFileBytes(out + QLatin1String(".txt"))).remove(QChar(0xFEFF)),
                       QString::fromUtf8(testsupport::ReadFileBytes(out + QLatin1String(".fodt")))};
    };
    for (const RtfCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = reading(QString::fromLatin1(c.name));
        ASSERT_FALSE(r.odf.isEmpty()) << "LibreOffice did not read the document";
        c.read(r);
    }
    for (const PictureCase& c : kPictureCases) {
        SCOPED_TRACE(c.blip);
        const Reading r = reading(QStringLiteral("Picture%1").arg(int(c.type)));
        EXPECT_TRUE(r.text.contains(QLatin1String("Picture below")));
        EXPECT_GE(r.odf.count(QLatin1String("<draw:image")), 1) << "the picture is in the document";
        // The image data is embedded in the file and not merely linked.
        EXPECT_TRUE(r.odf.contains(QLatin1String("<office:binary-data>")));
    }
}

// Rich text merged through the tree: the text's own font and colour words
// take the document's numbers, and what cannot be merged says why.
TEST(RtfExport, MergesRichTextIntoTheDocumentsTables)
{
    testing::TestPages pages;
    pages.AddPage();
    auto filter = TfrxRTFExport::CreateNoRegister();
    platform::TMemoryStream out;
    filter->Stream = &out;
    filter->ShowProgress = false;
    // This test does not go through RunExport, so it sets the report itself.
    filter->Report = pages.report.get();
    // Merging needs the tables of a running export, so it has to happen between Start and Finish.
    ASSERT_TRUE(filter->Start());
    struct Merge {
        const char* name;
        QByteArray rtf;
        // The group that goes into the document. When the text cannot be merged, the reason stands
        // here in braces instead.
        QByteArray merged;
    };
    // The order is part of the test, since numbers given out by one entry hold for the next. Arial
    // is 0 from the merge below, Courier New becomes 1 and Times 2. In the Times entry \f1 turns
    // into \f2 and \f2 into \f0; replacing one after the other would wrongly send the first on to
    // \f0. Blue is colour 1 by then, so the new grey gets 2 and the two swap. The entries that
    // fail claim no font number, which is why the last one continues with 3 and 4.
    const Merge merges[] = {
        {"fonts and colours renumbered",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f2 Courier New;}}{\\colortbl;\\red0\\green0\\blue255;}"
         "\\pard\\f2\\cf1 blue\\f0  plain\\par\r\n\\pard more\\par}",
         "{\\f1\\cf1 blue\\f0  plain\\par\\ql\\faroman\\fi0\\li0\\lin0\\ri0\\rin0\\sb0\\sa0\\sbauto0\\saauto0 more\\par}"},
        {"the same font again keeps its number", "{\\rtf1{\\fonttbl{\\f5 Courier New;}}\\pard\\f5 x}", "{\\f1 x}"},
        {"fonts are found without regard to case", "{\\rtf1{\\fonttbl{\\f3 ARIAL;}}\\pard\\f3 x}", "{\\f0 x}"},
        {"a renumbered font word is not renumbered again",
         "{\\rtf1{\\fonttbl{\\f1 Times;}{\\f2 Arial;}}\\pard\\f1 a\\f2 b}", "{\\f2 a\\f0 b}"},
        {"colours swap places, and a word past the table keeps its number",
         "{\\rtf1{\\colortbl;\\red9\\green9\\blue9;\\red0\\green0\\blue255;}\\pard\\cf1 a\\cf2 b\\cf7 c}",
         "{\\cf2 a\\cf1 b\\cf7 c}"},
        {"empty", "", ""},
        {"no paragraph reset", "{\\rtf1 text}", "{RTF text in a memo does not contain \\\\\\\\pard tags}"},
        {"broken colour table", "{\\rtf1{\\colortbl;\\red1\\red2;}\\pard x}", "{Invalid RTF color table}"},
        {"a font word without a number", "{\\rtf1{\\fonttbl{\\f Arial;}}\\pard x}",
         "{RTF control word doesn't have a value}"},
        {"a number past the integer range", "{\\rtf1\\pard\\f99999999999 x}",
         "{'9999999999' is not a valid integer value}"},
        {"characters beyond ASCII become \\u escapes with one fallback each, symbols keep their bytes",
         "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce;}{\\f1\\fnil\\fcharset2 "
         "Symbol;}{\\f2\\fnil\\fcharset0 Arial;}}\\uc2\\pard\\f0 \\'d6\\'d0\\u20013\\'d6\\'d0 ab{\\f1\\'b7}\\f2 "
         "caf\\'e9 \\uc1\\u-3?x\\'7b\\par}",
         "{\\f3 \\u20013\\'3f\\u20013 \\'3f ab{\\f4\\'b7}\\f0 caf\\u233\\'3f \\uc1\\u-3 \\'3fx\\'7b\\par}"},
    };
    // Gives Arial number 0 before the table is walked. The entries below rely on it.
    filter->MergeRichText("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard x}");
    // EXPECT lets the remaining entries run after a mismatch, but a wrong number early on can
    // shift the later ones, so the first failure is the one to look at.
    for (const Merge& m : merges)
        EXPECT_EQ(filter->MergeRichText(m.rtf), m.merged) << m.name;
    filter->Finish();
}

} // namespace
} // namespace vizadivive
