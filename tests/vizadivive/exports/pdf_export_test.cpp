/*
 * Builds small reports in memory, exports them to PDF and checks the result with outside tools and
 * by reading the bytes. Small helpers put views on the pages of a TestPages, a TfrxPDFExport gets
 * its options, RunExport writes the file or stream, and only then do qpdf, the Poppler tools,
 * fontTools or a raw byte scan look at it. PdfCase entries share one long set of checks, while the
 * separate tests each pin down one property with its own numbers. Report coordinates count 96 to
 * the inch from the top of the page and PDF points 72 from the bottom, so the factor 0.75 recurs.
 * A temporary directory has to outlive the tools that read from it.
 */
#include "vizadivive/exports/pdf_export.h"

#include "export_harness.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/font_resolver.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/zlib_streams.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/model/components/hyperlink.h"
#include "vizadivive/model/components/views.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace vizadivive {
namespace {

using testing::RunExport;
using testing::RunTool;
using testing::Tool;
using testing::Uncompressed;
using testing::TestPages;

void Line(TfrxReportPage* page, double l, double t, double w, double h)
{
    // The band is passed as owner and nothing here deletes the view; the other helpers below
    // create their views in the same way. A height of 0 gives a horizontal line.
    auto* line = new TfrxLineView(TestPages::Band(page));
    line->SetBounds(l, t, w, h);
}

// Every shape has the same 80 by 40 box, so a caller that steps by 90 leaves a gap of 10 between
// neighbours.
TfrxShapeView* Shape(TfrxReportPage* page, TfrxShapeKind kind, double l, double t)
{
    auto* shape = new TfrxShapeView(TestPages::Band(page));
    shape->SetBounds(l, t, 80, 40);
    shape->SetShape(kind);
    return shape;
}

// The box on the page (w by h) and the side of the square bitmap (pixels) are independent, because
// the view is stretched. Tests use this to put a 64 pixel bitmap in a box of 20000, or one of 6000
// pixels in a box of 1100.
TfrxPictureView* Picture(TfrxReportPage* page, double l, double t, double w, double h, int pixels)
{
    auto* view = new TfrxPictureView(TestPages::Band(page));
    view->SetBounds(l, t, w, h);
    view->SetStretched(true);
    QImage image(pixels, pixels, QImage::Format_RGB32);
    // The frame test compares exported pixels with exactly this red, so a change here needs the
    // same change there.
    image.fill(QColor(200, 40, 40));
    auto bitmap = std::make_unique<platform::TBitmap>();
    bitmap->SetImage(image);
    // The bitmap is handed over by move; the local pointer is empty afterwards.
    view->Picture()->SetGraphic(std::move(bitmap));
    return view;
}

// The visible text is the same word for every link and the value goes only into the hyperlink, so
// a value found in the file comes from the link and not from the page text. Left, width and height
// are fixed too, which leaves t to tell the links of a page apart.
TfrxMemoView* Link(TfrxReportPage* page, double t, TfrxHyperlinkKind kind, const QString& value)
{
    auto* memo = TestPages::Memo(page, 20, t, 200, 20, QStringLiteral("link"));
    memo->Hyperlink()->SetKind(kind);
    memo->Hyperlink()->SetValue(value);
    return memo;
}

// A stand-in for the barcode object: known to the export by its class name,
// drawn as a picture; its text reaches 20 pixels beyond each side.
class TfrxBarCodeView : public TfrxView {
public:
    KELVORA_CLASS(TfrxBarCodeView)
    explicit TfrxBarCodeView(platform::TComponent* owner) : TfrxView(owner) {}
    // The result is left, top, right, bottom in absolute coordinates, not a width and height. A
    // box at 100 that is 120 wide gives 80 to 240, so 160 across, while the vertical extent stays
    // that of the box.
    TfrxRect GetRealBounds() const override
    {
        return {AbsLeft() - 20, AbsTop(), AbsLeft() + Width() + 20, AbsTop() + Height()};
    }
};

// The description is a function-local static, built on the first call and shared by all later
// ones. It is chained to that of TfrxView, and the name given here is the one the export sees.
const platform::TClassInfo& TfrxBarCodeView::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Component<TfrxBarCodeView>(QStringLiteral("TfrxBarCodeView"), TfrxView::StaticClassInfo(),
                                                         {});
    return info;
}

// The entries of kCases fill these fields by position, so a new field belongs at the end with a
// default; put in the middle it would shift the values of the existing entries.
struct PdfCase {
    const char* name;
    std::function<void(TestPages&)> build;
    // May be null, which leaves the export at its defaults. It runs after ShowDialog and FileName
    // are set, so it could override them.
    std::function<void(TfrxPDFExport&)> options;
    QStringList text; // pdftotext finds each
    QStringList notes; // each is a substring of one of the report's errors
    QStringList content; // strings qpdf --qdf shows in the uncompressed file
    QString password = {}; // opens the file
    bool stream = false; // written into the caller's stream instead of a file
    bool quiet = false; // the report's errors stay empty
    bool noNotdef = false; // no text operator shows glyph 0
};

// The values after the build function are options, text, notes, content, password, stream, quiet
// and noNotdef. The Chinese entry therefore ends with an empty password, then stream and quiet
// switched on, and the entry after it switches on only noNotdef.
const PdfCase kCases[] = {
    {"a report without pages", [](TestPages&) {}, nullptr, {}, {}, {"/Count 0"}},
    {"several pages with text, frames, lines and shapes",
     [](TestPages& t) {
         for (int i = 1; i <= 3; ++i) {
             TfrxReportPage* p = t.AddPage();
             TestPages::Memo(p, 20, 20, 300, 20, QStringLiteral("Page %1 of the orders").arg(i), 15);
             auto* right = TestPages::Memo(p, 20, 60, 300, 20, QStringLiteral("Total 1,234.50"));
             right->SetHAlign(TfrxHAlign::haRight);
             Line(p, 20, 100, 300, 0);
             // Casts 0 to 6 to the shape kind, one shape each. They start at 20, 110 and so on up
             // to 560, so the last one ends at 640.
             for (int k = 0; k < 7; ++k)
                 Shape(p, TfrxShapeKind(k), 20 + k * 90, 200);
         }
     },
     nullptr,
     {"Page 1 of the orders", "Page 3 of the orders", "Total 1,234.50"},
     {},
     {"/Count 3", "/Subtype /CIDFontType2", "/Encoding /Identity-H", "/ToUnicode", " re", " c"}},
    {"Chinese text, supplementary characters and a bold face",
     [](TestPages& t) {
         TfrxReportPage* p = t.AddPage();
         auto* cjk = TestPages::Memo(p, 20, 20, 400, 24, QStringLiteral("订单合计 中文"));
         cjk->Font()->SetName(QStringLiteral("宋体"));
         TestPages::Memo(p, 20, 60, 400, 24, QStringLiteral("Mixed 文字 text"));
         auto* bold = TestPages::Memo(p, 20, 100, 400, 24, QStringLiteral("Bold heading"));
         bold->Font()->SetStyle(platform::fsBold);
         // This character lies beyond the first 65536 code points and takes two QChars in a
         // QString. The text check looks for the same pair, so the export must treat the two
         // halves as one character.
         TestPages::Memo(p, 20, 140, 400, 24, QStringLiteral("Math ") + QString::fromUcs4(U"\U0001F600", 1));
     },
     nullptr,
     {"订单合计 中文", "Mixed 文字 text", "Bold heading",
      QStringLiteral("Math ") + QString::fromUcs4(U"\U0001F600", 1)},
     {},
     {},
     {},
     true,
     true},
    {"an archival file leaves out characters no face has, every file those that never show",
     [](TestPages& t) {
         TfrxReportPage* p = t.AddPage();
         // U+E000 is a private-use character and has to be reported in the notes. U+E0001 is an
         // invisible tag character, placed here in left-to-right text and below between two Hebrew
         // words. The glyph check is on for this entry, so neither may end up as glyph 0 on the
         // page.
         TestPages::Memo(p, 20, 20, 400, 24,
                         QStringLiteral("private ") + QChar(0xE000) + QStringLiteral(" use ")
                             + QString::fromUcs4(U"\U000E0001", 1) + QStringLiteral(" x"));
         TestPages::Memo(p, 20, 60, 400, 24,
                         QStringLiteral("שלום ") + QString::fromUcs4(U"\U000E0001", 1) + QStringLiteral(" עולם"));
     },
     [](TfrxPDFExport& pdf) { pdf.PdfA = true; },
     {"private", "use", "x", "שלום"},
     {"U+E000; it is left out"},
     {},
     {},
     false,
     false,
     true},
    {"right-to-left and joined scripts",
     [](TestPages& t) {
         // The strings are in logical order, the order in which they are read, and the expected
         // texts are the same strings. Extraction has to give them back that way although the
         // glyphs run from right to left. Only the second memo asks for right-to-left reading
         // itself.
         TfrxReportPage* p = t.AddPage();
         TestPages::Memo(p, 20, 20, 400, 24, QStringLiteral("שלום עולם"));
         auto* arabic = TestPages::Memo(p, 20, 60, 400, 24, QStringLiteral("مرحبا بالعالم"));
         arabic->SetRTLReading(true);
         arabic->SetHAlign(TfrxHAlign::haRight);
         TestPages::Memo(p, 20, 100, 400, 24, QStringLiteral("Total: مجموع 42"));
         TestPages::Memo(p, 20, 140, 400, 24, QStringLiteral("سلام عليكم"));
     },
     nullptr,
     {"שלום עולם", "مرحبا بالعالم", "Total:", "مجموع", "سلام عليكم"},
     {},
     {}},
    {"wrapped, justified and rotated text",
     [](TestPages& t) {
         TfrxReportPage* p = t.AddPage();
         // The box is only 200 wide, so the words wrap and the justified lines have to be
         // stretched. The text check looks for the first and the last word, which shows that
         // neither end of the paragraph was lost.
         auto* block =
             TestPages::Memo(p, 20, 20, 200, 120,
                             QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda"));
         block->SetHAlign(TfrxHAlign::haBlock);
         auto* turned = TestPages::Memo(p, 300, 20, 30, 200, QStringLiteral("Sideways"));
         // The box is narrow and tall, 30 by 200, to give the text room along its turned
         // direction. The cm operator expected in the content is the one that changes the
         // coordinate system.
         turned->SetRotation(90);
     },
     nullptr,
     {"alpha", "lambda", "Sideways"},
     {},
     {"TJ", " cm"}},
    {"links of every kind, good and bad",
     [](TestPages& t) {
         TfrxReportPage* p = t.AddPage();
         // This page stays empty and exists so that the link to page 2 has somewhere to go.
         t.AddPage();
         // Parentheses delimit strings in PDF, and the expected URI has them as %28 and %29. In
         // the next link the letter ß is two bytes in UTF-8, C3 9F, and is expected as %C3%9F.
         Link(p, 20, TfrxHyperlinkKind::hkURL, QStringLiteral("https://example.org/a(b)"));
         Link(p, 50, TfrxHyperlinkKind::hkURL, QStringLiteral("https://example.org/straße"));
         Link(p, 80, TfrxHyperlinkKind::hkURL, QStringLiteral("mailto:orders@example.org"));
         Link(p, 110, TfrxHyperlinkKind::hkURL, QStringLiteral("javascript:alert(1)"));
         Link(p, 140, TfrxHyperlinkKind::hkURL, QStringLiteral("file:///etc/passwd"));
         Link(p, 170, TfrxHyperlinkKind::hkURL, QStringLiteral("a(b"));
         Link(p, 200, TfrxHyperlinkKind::hkPageNumber, QStringLiteral("2"));
         Link(p, 230, TfrxHyperlinkKind::hkPageNumber, QStringLiteral("x"));
         Link(p, 260, TfrxHyperlinkKind::hkPageNumber, QStringLiteral("99999"));
         Link(p, 290, TfrxHyperlinkKind::hkAnchor, QStringLiteral("Nowhere"));
     },
     nullptr,
     {"link"},
     {"\"javascript:alert(1)\"", "\"file:///etc/passwd\"", "\"a(b\"", "\"x\"", "anchor link \"Nowhere\""},
     {"/URI (https://example.org/a%28b%29)", "/URI (https://example.org/stra%C3%9Fe)", "/URI (mailto:orders@", "/XYZ"}},
    {"hostile text and geometry",
     [](TestPages& t) {
         TfrxReportPage* p = t.AddPage();
         // The escape \t ends the word tab and the letters after it spell here, so the memo holds
         // a tab between two words; extraction must show it as a space. The QChar is half of a
         // surrogate pair without its partner, and the word after it must still come through.
         TestPages::Memo(p, 20, 20, 400, 24,
                         QStringLiteral("ctl\x01\x1f tab\there ") + QChar(0xD800) + QStringLiteral(" end"));
         auto* nofont = TestPages::Memo(p, 20, 60, 400, 24, QStringLiteral("NoSuchFont text"));
         nofont->Font()->SetName(QStringLiteral("NoSuchFont"));
         auto* wing = TestPages::Memo(p, 20, 100, 400, 24, QStringLiteral("Wingdings text"));
         wing->Font()->SetName(QStringLiteral("Wingdings"));
         TestPages::Memo(p, 20, 140, 400, 24,
                         QStringLiteral("none ") + QChar(0xE000) + QStringLiteral(" emoji ")
                             + QString::fromUcs4(U"\U0001F600", 1));
         // A width that is not a number and, below, an infinite height cannot be turned into page
         // coordinates. The export as a whole must still succeed, and the second expected note is
         // the message that something cannot be placed on the page.
         TestPages::Memo(p, 20, 180, std::numeric_limits<double>::quiet_NaN(), 24, QStringLiteral("nan"));
         TestPages::Memo(p, 20, 220, 100, std::numeric_limits<double>::infinity(), QStringLiteral("inf"));
     },
     nullptr,
     {"tab here", "end", "NoSuchFont text", "Wingdings text"},
     {"U+E000", "无法放到页面上"},
     {}},
    {"pictures, two above the size cap, with a frame",
     [](TestPages& t) {
         TfrxReportPage* p = t.AddPage();
         Picture(p, 20, 20, 200, 100, 64)->Frame()->SetTyp(15);
         // This bitmap has 6000 by 6000, or 36 million, pixels, while the next view has a small
         // bitmap in a box 20000 wide. The image check further down allows at most 9,000,000
         // pixels for each image in the file, so both the source and the box must be kept from
         // setting the size.
         Picture(p, 0, 0, 1100, 1100, 6000);
         Picture(p, 0, 0, 20000, 20000, 64);
     },
     [](TfrxPDFExport& pdf) { pdf.PrintOptimized = true; },
     {},
     {},
     {"/Subtype /Image", "/Filter /DCTDecode", "/Im1 Do"}},
    {"outline on without outline items",
     [](TestPages& t) { TestPages::Memo(t.AddPage(), 20, 20, 100, 20, QStringLiteral("x")); },
     [](TfrxPDFExport& pdf) { pdf.Outline = true; },
     {},
     {},
     {"/PageMode /UseNone"}},
    {"an archival file, its passwords ignored, with markup and a control byte in the title",
     [](TestPages& t) {
         TfrxReportPage* p = t.AddPage();
         TestPages::Memo(p, 20, 20, 300, 20, QStringLiteral("Archived orders"));
         Link(p, 60, TfrxHyperlinkKind::hkURL, QStringLiteral("https://example.org/x"));
     },
     [](TfrxPDFExport& pdf) {
         // The entry sets a user password here but leaves its own password field empty, so the
         // tools open the file without one. They would fail if the export encrypted an archival
         // file.
         pdf.PdfA = true;
         pdf.UserPassword = "user";
         // The control character stands between two spaces. Leaving it out brings the spaces
         // together, which is why the expected metadata has two of them before the last word.
         pdf.Title = QStringLiteral("Orders <&> \x01 report");
     },
     {"Archived orders"},
     {},
     {"/StructTreeRoot", "/RoleMap", "/OutputIntents [", "/S /GTS_PDFA1", "/N 3", "acsp", "/Type /Metadata",
      "<pdfaid:part>2</pdfaid:part>", "<pdfaid:conformance>B</pdfaid:conformance>",
      "<rdf:li xml:lang=\"x-default\">Orders &lt;&amp;&gt;  report</rdf:li>", "/F 4"}},
    {"a user password encrypts strings, streams and links",
     [](TestPages& t) {
         TfrxReportPage* p = t.AddPage();
         // The parentheses and the single backslash are the characters with a meaning inside PDF
         // strings, and they have to come back unchanged after encryption and extraction.
         TestPages::Memo(p, 20, 20, 300, 20, QStringLiteral("Confidential (1) \\ total"));
         Link(p, 60, TfrxHyperlinkKind::hkURL, QStringLiteral("https://example.org/x"));
     },
     [](TfrxPDFExport& pdf) {
         pdf.UserPassword = "user";
         pdf.OwnerPassword = "owner";
         pdf.Title = QStringLiteral("Quarterly (report)");
     },
     {"Confidential (1) \\ total"},
     {},
     {"/URI (https://example.org/x)"},
     QStringLiteral("user")},
};

// Compares /W of every CID font with the hmtx table of its embedded program.
const char* const kCheckWidths = R"(
import io, json, subprocess, sys
from fontTools.ttLib import TTFont
pdf, password = sys.argv[1], sys.argv[2]
qpdf = ['qpdf'] + (['--password=' + password] if password else [])
objects = json.loads(subprocess.run(qpdf + ['--json', pdf], capture_output=True, check=True).stdout)['qpdf'][1]
fonts, checked, wrong = 0, 0, []
for key, entry in objects.items():
    font = entry.get('value')
    if not isinstance(font, dict) or font.get('/Subtype') != '/CIDFontType2':
        continue
    fonts += 1
    program = objects['obj:' + font['/FontDescriptor']]['value']['/FontFile2'].split()[0]
    data = subprocess.run(qpdf + ['--show-object=' + program, '--filtered-stream-data', pdf],
                          capture_output=True, check=True).stdout
    tt = TTFont(io.BytesIO(data), checkChecksums=2)
    upem, order, hmtx = tt['head'].unitsPerEm, tt.getGlyphOrder(), tt['hmtx']
    w = font['/W']
    for first, advances in zip(w[0::2], w[1::2]):
        for k, width in enumerate(advances):
            advance = hmtx[order[first + k]][0]
            checked += 1
            if abs(width - round(advance * 1000 / upem)) > 1:
                wrong.append((key, first + k, width, advance))
print(checked, 'glyphs checked', wrong)
sys.exit(1 if wrong or (fonts and not checked) else 0)
)";

class PdfExportTest : public ::testing::TestWithParam<PdfCase> {};

// One export is followed by independent checks, all on the file at the same path. The order
// matters at a few points: the stream's bytes must be saved before a tool runs, and the
// uncompressed copy must exist before its content is searched.
TEST_P(PdfExportTest, ValidatorsAcceptTheFileAndFindItsText)
{
    const PdfCase& c = GetParam();
    TestPages pages;
    c.build(pages);
    QTemporaryDir dir;
    auto pdf = TfrxPDFExport::CreateNoRegister();
    pdf->ShowDialog = false;
    pdf->FileName = dir.filePath(QStringLiteral("out.pdf"));
    if (c.options)
        c.options(*pdf);
    platform::TMemoryStream stream;
    // FileName is set even when a stream is the target. The test first asserts that no file
    // appeared there, then writes the stream's bytes to that path, so every later check can read a
    // file in both modes.
    if (c.stream)
        pdf->Stream = &stream;
    ASSERT_TRUE(RunExport(*pdf, pages)) << pages.report->Errors().join(QLatin1Char('\n')).toStdString();
    const QString file = pdf->FileName;
    if (c.stream) {
        QFile out(file);
        ASSERT_FALSE(out.exists()) << "a stream target writes no file";
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(stream.Bytes());
    }

    // qpdf takes the password as one argument and the Poppler tools as two. Without a password
    // both lists are empty and add nothing to a command line.
    const QStringList password =
        c.password.isEmpty() ? QStringList() : QStringList{QStringLiteral("--password=") + c.password};
    const QStringList upw = c.password.isEmpty() ? QStringList() : QStringList{QStringLiteral("-upw"), c.password};
    const Tool check = RunTool(QStringLiteral("qpdf"), password + QStringList{QStringLiteral("--check"), file});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    // Standard error has to be empty as well, so a warning fails the test with its own text in the
    // message.
    EXPECT_TRUE(check.err.isEmpty()) << check.err.toStdString();

    const QString text =
        RunTool(QStringLiteral("pdftotext"), upw + QStringList{QStringLiteral("-layout"), file, QStringLiteral("-")})
            .out;
    for (const QString& expected : c.text)
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " not in:\n" << text.toStdString();

    // Poppler opens no document without pages; qpdf checked that one.
    if (!pages.pages.empty()) {
        const Tool info = RunTool(QStringLiteral("pdfinfo"), upw + QStringList{file});
        // An archival file drops what its metadata cannot hold.
        const QString title = pdf->PdfA ? QString(pdf->Title).remove(QChar(1)) : pdf->Title;
        // The title is escaped because titles contain characters that mean something in a pattern,
        // such as parentheses. With no title set the pattern asks for a line with nothing but
        // spaces after the label.
        EXPECT_TRUE(info.out.contains(
            QRegularExpression(QStringLiteral("Title: +") + QRegularExpression::escape(title) + QStringLiteral("\n"))))
            << info.out.toStdString();
        // No entry sets an author, so this is the export's default. The spaces follow the column
        // layout of pdfinfo.
        EXPECT_TRUE(info.out.contains(QStringLiteral("Author:          VizaDivive\n"))) << info.out.toStdString();
    }

    const QString errors = pages.report->Errors().join(QLatin1Char('\n'));
    for (const QString& note : c.notes)
        EXPECT_TRUE(errors.contains(note)) << note.toStdString() << " not in:\n" << errors.toStdString();
    if (c.quiet) {
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    }

    // The copy has its streams unpacked, no object streams and no encryption, so that operators,
    // dictionaries and strings can be found as plain bytes. The exit code is not looked at here; a
    // missing copy shows when the file is opened below.
    const QString qdf = dir.filePath(QStringLiteral("qdf.pdf"));
    RunTool(QStringLiteral("qpdf"),
            password
                + QStringList{QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"),
                              QStringLiteral("--decrypt"), file, qdf});
    QFile f(qdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    for (const QString& expected : c.content)
        EXPECT_TRUE(bytes.contains(expected.toUtf8())) << expected.toStdString();
    if (c.noNotdef) {
        // Latin-1 maps each byte to one character, so the binary parts of the file survive the
        // conversion and the patterns can run over all of it.
        const QString all = QString::fromLatin1(bytes);
        const QRegularExpression textObject(QStringLiteral("\\bBT\\b(.*?)\\bET\\b"),
                                            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpression glyphs(QStringLiteral("<([0-9A-Fa-f]*)>"));
        int shown = 0;
        for (const QRegularExpressionMatch& block : textObject.globalMatch(all))
            for (const QRegularExpressionMatch& hex : glyphs.globalMatch(block.captured(1))) {
                const QString ids = hex.captured(1);
                // Glyph ids are two bytes, four hex digits each. For <00240003> the loop compares
                // 0024 and then 0003; a group 0000 would be glyph 0, the box shown for a missing
                // character.
                for (qsizetype i = 0; i + 4 <= ids.size(); i += 4, ++shown)
                    EXPECT_NE(ids.mid(i, 4), QStringLiteral("0000")) << hex.captured(0).toStdString();
            }
        // Without this the check would also pass if the patterns found no text at all.
        EXPECT_GT(shown, 0);
    }

    // Pictures are RGB JPEG images of at most about nine megapixels.
    const Tool images = RunTool(QStringLiteral("pdfimages"), upw + QStringList{QStringLiteral("-list"), file});
    // The first two rows are the heading and its underline. After the runs of spaces are
    // collapsed, the columns used are 2 for the type, 3 and 4 for width and height, 5 for the
    // colour space and 8 for the encoding. A document without pictures has no rows left and
    // passes.
    for (const QString& row : images.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2)) {
        const QStringList f = row.simplified().split(QLatin1Char(' '));
        ASSERT_GE(f.size(), 9) << row.toStdString();
        EXPECT_EQ(f[2], QStringLiteral("image"));
        // The product is taken in 64 bits. An image of 3000 by 3000 is exactly at the limit and
        // still allowed.
        EXPECT_LE(f[3].toLongLong() * f[4].toLongLong(), 9000000) << row.toStdString();
        EXPECT_EQ(f[5], QStringLiteral("rgb"));
        EXPECT_EQ(f[8], QStringLiteral("jpeg"));
    }

    // Every font embedded as a subset with a ToUnicode map.
    const Tool fonts = RunTool(QStringLiteral("pdffonts"), upw + QStringList{file});
    const QStringList lines = fonts.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].contains(QRegularExpression(QStringLiteral("CID TrueType +Identity-H +yes yes yes"))))
            << lines[i].toStdString();
        // A subset font carries a tag of six capital letters and a plus sign before its name.
        EXPECT_TRUE(lines[i].contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+")))) << lines[i].toStdString();
    }

    // Each embedded program loads in fontTools with its checksums checked,
    // and /W gives every glyph the advance of its hmtx entry.
    if (!pages.pages.empty()) {
        // The script gets the file and the password, empty when there is none. A width may differ
        // by one from the rounded advance in thousandths of the em: an advance of 1139 at 2048
        // units gives 556, so 555 to 557 pass. It also fails when the file has fonts but no width
        // was compared.
        const Tool widths = RunTool(QStringLiteral("/usr/bin/python3"),
                                    {QStringLiteral("-c"), QString::fromLatin1(kCheckWidths), file, c.password});
        EXPECT_EQ(widths.exitCode, 0) << widths.out.toStdString() << widths.err.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, PdfExportTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PdfCase>& info) {
                             QString name = QString::fromUtf8(info.param.name);
                             // Test names may hold only letters, digits and underscores, so
                             // everything else becomes an underscore. Two entries whose names
                             // differ only in such characters would get the same test name, which
                             // the framework does not accept.
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
                             return name.toStdString();
                         });

TEST(PdfExportFile, StartsWithTheHeaderAndEndsWithTwentyByteCrossReferenceLines)
{
    TestPages pages;
    TestPages::Memo(pages.AddPage(), 20, 20, 100, 20, QStringLiteral("x"));
    platform::TMemoryStream out;
    // The caller's text is 27 bytes long and is cut off again below. What follows must be a
    // complete PDF whose offsets count from its own header and not from the start of the stream.
    out.WriteBuffer(QByteArray("leading bytes of the caller"));
    auto pdf = TfrxPDFExport::CreateNoRegister();
    pdf->ShowDialog = false;
    pdf->Stream = &out;
    ASSERT_TRUE(RunExport(*pdf, pages));
    const QByteArray bytes = out.Bytes().mid(27);
    EXPECT_TRUE(bytes.startsWith(QByteArray("%PDF-1.5\r\n\x25\xE2\xE3\xCF\xD3\r\n")));
    // The search starts at the line break before the word, so startxref cannot match, and adding 1
    // moves on to the word itself. If nothing is found the result is 0, which the assertion
    // rejects.
    const qsizetype xref = bytes.lastIndexOf("\nxref\r\n") + 1;
    ASSERT_GT(xref, 1);
    const QByteArray tail = bytes.mid(xref);
    const QList<QByteArray> lines = tail.split('\n');
    EXPECT_EQ(lines[2], QByteArray("0000000000 65535 f\r"));
    const int count = lines[1].split(' ')[1].trimmed().toInt();
    ASSERT_GT(lines.size(), count + 2);
    for (int i = 3; i < count + 2; ++i) {
        // Splitting removed the line feed, hence the 1 added back: ten digits, a space, five
        // digits, a space, the letter, a carriage return and the line feed make 20.
        EXPECT_EQ(lines[i].size() + 1, 20) << i;
        const qint64 offset = lines[i].left(10).toLongLong();
        EXPECT_TRUE(bytes.mid(offset).startsWith(QByteArray::number(i - 2) + " 0 obj")) << i;
    }
    EXPECT_TRUE(bytes.contains("startxref\r\n" + QByteArray::number(xref) + "\r\n%%EOF\r\n"));
    EXPECT_TRUE(bytes.contains("/PrintScaling /None"));
    EXPECT_FALSE(bytes.contains("/MarkInfo"));
    EXPECT_TRUE(bytes.contains("/Title <FEFF>"));
}

// Pages are compressed while the next one is laid out: the objects a page
// writes as it goes (its pictures) and those of the end must still follow
// the page before in the file, at the offsets the table gives.
TEST(PdfExportFile, CompressedPagesKeepTheirPlaceAmongPicturesLinksAndTheEnd)
{
    TestPages pages;
    for (int i = 0; i < 4; ++i) {
        TfrxReportPage* page = pages.AddPage();
        TestPages::Memo(page, 20, 20, 300, 20, QStringLiteral("Page %1 of the orders").arg(i + 1));
        // The first page has no picture, and the others get bitmaps of 17, 18 and 19 pixels, so no
        // two pictures are alike. Links are on the second and fourth page only, which mixes pages
        // with and without extra objects.
        if (i > 0)
            Picture(page, 20, 60, 80, 80, 16 + i);
        if (i % 2 == 1)
            Link(page, 200, TfrxHyperlinkKind::hkURL, QStringLiteral("https://example.org/%1").arg(i));
    }
    // The file's objects in the order they lie, each checked against its
    // entry in the table, and the content stream of every page, inflated.
    struct Layout {
        QList<int> order;
        QList<QByteArray> contents;
    };
    // Fills its second argument and returns nothing, because the fatal assertions can be used only
    // in a function without a result. Such a failure leaves just the lambda, so the caller wraps
    // the call to stop the test as well.
    const auto layoutOf = [](const QByteArray& bytes, Layout& layout) {
        const qsizetype xref = bytes.lastIndexOf("\nxref\r\n") + 1;
        ASSERT_GT(xref, 1);
        const QList<QByteArray> table = bytes.mid(xref).split('\n');
        const int count = table[1].split(' ')[1].trimmed().toInt();
        std::vector<std::pair<qint64, int>> at;
        for (int n = 1; n < count; ++n) {
            const qint64 offset = table[n + 2].left(10).toLongLong();
            ASSERT_TRUE(bytes.mid(offset).startsWith(QByteArray::number(n) + " 0 obj\r\n")) << n;
            at.emplace_back(offset, n);
        }
        // Pairs sort by their first member, the offset, so the object numbers come out in the
        // order in which they lie in the file.
        std::sort(at.begin(), at.end());
        for (const auto& [offset, n] : at)
            layout.order.append(n);
        const QRegularExpression contents(QStringLiteral("/Contents (\\d+) 0 R"));
        for (const QRegularExpressionMatch& m : contents.globalMatch(QString::fromLatin1(bytes))) {
            const int n = m.captured(1).toInt();
            const qint64 offset = table[n + 2].left(10).toLongLong();
            const qsizetype head = bytes.indexOf(">>\r\nstream\r\n", offset);
            // The marker searched for is 12 bytes long, so the data starts right behind its last
            // line break. A marker that is not found is caught by the assertions before any data
            // is cut out.
            const qsizetype start = head + 12;
            const qsizetype end = bytes.indexOf("\nendstream\r\n", start);
            ASSERT_GT(head, 0);
            ASSERT_GT(end, start);
            const QByteArray data = bytes.mid(start, end - start);
            // Only the dictionary of this object is searched for the filter, from its offset to
            // the start of its stream, so the filters of other objects have no influence.
            const bool packed = bytes.mid(offset, head - offset).contains("/FlateDecode");
            layout.contents.append(packed ? platform::ZlibInflate(data) : data);
        }
    };
    Layout layouts[2];
    for (const bool compressed : {true, false}) {
        platform::TMemoryStream out;
        auto pdf = TfrxPDFExport::CreateNoRegister();
        pdf->ShowDialog = false;
        pdf->Compressed = compressed;
        pdf->Stream = &out;
        ASSERT_TRUE(RunExport(*pdf, pages));
        SCOPED_TRACE(compressed ? "compressed" : "uncompressed");
        ASSERT_NO_FATAL_FAILURE(layoutOf(out.Bytes(), layouts[compressed ? 0 : 1]));
    }
    // Both runs export the same pages. Compression may change sizes and offsets, but not the
    // sequence of the objects or the inflated content of a page.
    EXPECT_EQ(layouts[0].order, layouts[1].order);
    ASSERT_EQ(layouts[0].contents.size(), 4);
    EXPECT_EQ(layouts[0].contents, layouts[1].contents);
    EXPECT_TRUE(layouts[0].contents[3].contains("/Im")) << "the last page shows its picture";
}

TEST(PdfExportText, LinesSpanTheWidthTheLayoutMeasured)
{
    const struct {
        const char* text;
        const char* font;
        int size;
        quint8 style;
        bool rtl;
        TfrxHAlign align;
    } cases[] = {
        {"Invoice total 1,234.50", "Arial", 10, 0, false, TfrxHAlign::haLeft},
        {"Invoice total 1,234.50", "Arial", 11, 0, false, TfrxHAlign::haLeft},
        {"The quick brown fox jumps over the lazy dog 0123456789", "Times New Roman", 8, 0, false, TfrxHAlign::haLeft},
        {"Sum 98,765.43", "Arial", 9, 0, false, TfrxHAlign::haRight},
        {"Bold heading of the orders", "Arial", 15, platform::fsBold, false, TfrxHAlign::haCenter},
        {"订单合计金额", "宋体", 12, 0, false, TfrxHAlign::haLeft},
        {"שלום עולם", "Arial", 10, 0, false, TfrxHAlign::haLeft},
        {"مرحبا بالعالم", "Arial", 14, 0, true, TfrxHAlign::haRight},
    };
    TestPages pages;
    std::vector<double> expected;
    for (const auto& c : cases) {
        // Each text has a page to itself, so the first line found on a page belongs to the text
        // with the same index. The box is 700 wide to leave room for the whole text on one line.
        auto* memo = TestPages::Memo(pages.AddPage(), 20, 20, 700, 40, QString::fromUtf8(c.text));
        memo->Font()->SetName(QString::fromUtf8(c.font));
        memo->Font()->SetSize(c.size);
        memo->Font()->SetStyle(c.style);
        memo->SetRTLReading(c.rtl);
        memo->SetHAlign(c.align);
        std::vector<int> extents;
        platform::MeasureExtents600(*memo->Font(), QString::fromUtf8(c.text), 0, extents);
        // The last extent is the width of the whole text in units of 600 to the inch. Multiplying
        // by 72 and dividing by 600 gives points: 500 units are 60 points.
        expected.push_back(extents.back() * 72.0 / 600);
    }
    QTemporaryDir dir;
    auto pdf = TfrxPDFExport::CreateNoRegister();
    pdf->ShowDialog = false;
    pdf->FileName = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(RunExport(*pdf, pages));
    const QString layout =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf->FileName, QStringLiteral("-")}).out;
    // The piece before the first page tag is the document's head and is dropped, which leaves one
    // piece for each page.
    const QStringList perPage = layout.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1);
    ASSERT_EQ(perPage.size(), qsizetype(std::size(cases)));
    const QRegularExpression line(QStringLiteral("<line xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\""));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QRegularExpressionMatch m = line.match(perPage[qsizetype(i)]);
        ASSERT_TRUE(m.hasMatch()) << cases[i].text;
        EXPECT_NEAR(m.captured(2).toDouble() - m.captured(1).toDouble(), expected[i], 0.5) << cases[i].text;
    }
}

// Bold and italic show in the PDF as on the canvas: faces without the style
// are thickened and slanted, each face of a line on its own. Rendered by
// pdftoppm, bold text has clearly more ink than regular and italic leans to
// the right.
TEST(PdfExportText, BoldAndItalicShowOnEveryFace)
{
    const struct {
        const char* font;
        const char* text;
    } cases[] = {
        {"宋体", "报表中国"},
        {"黑体", "报表中国"},
        {"Arial", "Report"},
        {"Arial", "报表中国"},
        {"Arial", "Total 合计"},
    };
    const quint8 styles[] = {0, platform::fsBold, platform::fsItalic};
    TestPages pages;
    TfrxReportPage* page = pages.AddPage();
    for (size_t row = 0; row < std::size(cases); ++row)
        for (size_t column = 0; column < std::size(styles); ++column) {
            // Rows are the texts and columns the styles: regular, bold, italic. Cells are 180 by
            // 30 at steps of 200 and 40, and the ink measurement below uses the same numbers, so
            // they have to change together.
            auto* memo = TestPages::Memo(page, 20 + 200 * double(column), 20 + 40 * double(row), 180, 30,
                                         QString::fromUtf8(cases[row].text));
            memo->Font()->SetName(QString::fromUtf8(cases[row].font));
            memo->Font()->SetSize(12);
            memo->Font()->SetStyle(styles[column]);
        }
    QTemporaryDir dir;
    auto pdf = TfrxPDFExport::CreateNoRegister();
    pdf->ShowDialog = false;
    pdf->FileName = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(RunExport(*pdf, pages));
    EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf->FileName}).exitCode, 0);
    // One device pixel per report pixel.
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
             pdf->FileName, dir.filePath(QStringLiteral("page"))});
    const QImage image(dir.filePath(QStringLiteral("page.pgm")));
    ASSERT_FALSE(image.isNull());
    struct TInk {
        double Amount = 0;
        double Lean = 0; // mean x of the upper half's ink less the lower half's
    };
    // Reads the cell's pixels straight from its report coordinates, which works because the page
    // is rendered at 96 to the inch. The first 12 of the 30 rows count as the upper half and the
    // other 18 as the lower.
    const auto inkOf = [&](size_t row, size_t column) {
        const int left = 20 + 200 * int(column), top = 20 + 40 * int(row);
        TInk ink;
        double upper = 0, lower = 0, upperAmount = 0, lowerAmount = 0;
        for (int y = top; y < top + 30; ++y)
            for (int x = left; x < left + 180; ++x) {
                // Black counts as 1, white as 0 and a smoothed edge as a fraction in between.
                const double dark = (255 - qGray(image.pixel(x, y))) / 255.0;
                ink.Amount += dark;
                (y < top + 12 ? upper : lower) += dark * x;
                (y < top + 12 ? upperAmount : lowerAmount) += dark;
            }
        // The two means need ink in both halves, otherwise the division would be by zero and the
        // lean stays 0. With a mean of 105 above and 102 below the lean is 3, to the right.
        if (upperAmount > 0 && lowerAmount > 0)
            ink.Lean = upper / upperAmount - lower / lowerAmount;
        return ink;
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        SCOPED_TRACE(std::string(cases[row].font) + " " + cases[row].text);
        const TInk regular = inkOf(row, 0);
        // A blank cell would let the comparison for bold pass, since zero is not less than 1.15
        // times zero.
        ASSERT_GT(regular.Amount, 0);
        EXPECT_GE(inkOf(row, 1).Amount, 1.15 * regular.Amount);
        // Letters have a lean of their own even when upright, so italic is compared with the
        // regular cell of the same text and has to exceed it by half a pixel.
        EXPECT_GT(inkOf(row, 2).Lean, regular.Lean + 0.5);
    }
}

TEST(PdfExportLinks, EachLinkGoesWhereItSaysOrIsLeftOut)
{
    const struct {
        TfrxHyperlinkKind kind;
        const char* value;
        const char* target; // "page N", the URI, or "" for no link
    } cases[] = {
        {TfrxHyperlinkKind::hkPageNumber, "1", "page 1"},
        {TfrxHyperlinkKind::hkPageNumber, "2", "page 2"},
        {TfrxHyperlinkKind::hkPageNumber, "x", ""},
        {TfrxHyperlinkKind::hkPageNumber, "0", ""},
        {TfrxHyperlinkKind::hkAnchor, "totals", "page 2"},
        // An unknown anchor makes no link, though the store's page query
        // answers page 1 for it.
        {TfrxHyperlinkKind::hkAnchor, "Nowhere", ""},
        {TfrxHyperlinkKind::hkURL, "https://example.org/q?a=1", "https://example.org/q?a=1"},
        {TfrxHyperlinkKind::hkURL, "javascript:alert(1)", ""},
    };
    TestPages pages;
    TfrxReportPage* first = pages.AddPage();
    pages.AddPage();
    // The prepared report's store, with an anchor on the second page.
    TfrxPreviewPages store(pages.report.get());
    // The report gets a pointer to the local store, so the store has to stay in place until the
    // export is done.
    pages.report->SetPreviewPages(&store);
    // Positions in the store count from 0, so 1 is the second page. It has to be current before
    // the anchor is added. The anchor is stored as Totals and linked as totals, so the lookup has
    // to ignore case.
    store.SetCurPage(1);
    store.AddAnchor(QStringLiteral("Totals"));
    // The top of each link encodes its index, 20, 60, 100 and so on, which the loop over the
    // annotations turns back into a row.
    for (size_t i = 0; i < std::size(cases); ++i)
        Link(first, 20 + 40 * double(i), cases[i].kind, QString::fromUtf8(cases[i].value));
    QTemporaryDir dir;
    auto pdf = TfrxPDFExport::CreateNoRegister();
    pdf->ShowDialog = false;
    pdf->FileName = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(RunExport(*pdf, pages));

    const QJsonObject json =
        QJsonDocument::fromJson(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--json"), pdf->FileName}).out.toUtf8())
            .object();
    const QJsonObject objects = json.value(QStringLiteral("qpdf")).toArray().at(1).toObject();
    // Looks up an object by its reference. An unknown reference gives an empty object, which then
    // reads as having no keys.
    const auto object = [&](const QString& ref) {
        return objects.value(QStringLiteral("obj:") + ref).toObject().value(QStringLiteral("value")).toObject();
    };
    const QJsonArray pageList = json.value(QStringLiteral("pages")).toArray();
    ASSERT_EQ(pageList.size(), 2);
    QMap<int, QString> found; // row → target
    const QString firstPage = pageList.at(0).toObject().value(QStringLiteral("object")).toString();
    for (const QJsonValue annot : object(firstPage).value(QStringLiteral("/Annots")).toArray()) {
        const QJsonObject a = object(annot.toString());
        const double top = a.value(QStringLiteral("/Rect")).toArray().at(3).toDouble();
        // Reverses the placement: element 3 of the rectangle is its top edge in points from the
        // bottom of a page 1123 units high. For index 2 the top is 100, so the edge is at 842.25 -
        // 75 = 767.25; going back gives 100, less 20 is 80, divided by 40 is 2. Rounding absorbs
        // small differences.
        const int row = int(std::lround(((1123 * 0.75 - top) / 0.75 - 20) / 40));
        QString target;
        // A destination inside the document names the page object by reference, so the page number
        // is found by comparing it with the list of pages.
        if (a.contains(QStringLiteral("/Dest"))) {
            const QString page = a.value(QStringLiteral("/Dest")).toArray().at(0).toString();
            for (qsizetype p = 0; p < pageList.size(); ++p)
                if (pageList.at(p).toObject().value(QStringLiteral("object")).toString() == page)
                    target = QStringLiteral("page %1").arg(p + 1);
        } else {
            // qpdf puts a prefix of two characters, u and a colon, before text strings in its JSON
            // output.
            target = a.value(QStringLiteral("/A")).toObject().value(QStringLiteral("/URI")).toString().mid(2);
        }
        found.insert(row, target);
    }
    // A row without an annotation reads as an empty string, which is the target given for values
    // that must make no link. Missing links and unwanted ones are therefore both caught here.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(found.value(int(i)), QString::fromUtf8(cases[i].target)) << cases[i].value;
}

TEST(PdfExportArchive, MetadataIsWellFormedAndAgreesWithTheDocumentInformation)
{
    TestPages pages;
    TestPages::Memo(pages.AddPage(), 20, 20, 100, 20, QStringLiteral("x"));
    platform::TMemoryStream out;
    auto pdf = TfrxPDFExport::CreateNoRegister();
    pdf->ShowDialog = false;
    pdf->Stream = &out;
    pdf->PdfA = true;
    pdf->Title = QStringLiteral("Q3 <orders> & \"returns\" \x02 Über");
    pdf->Author = QStringLiteral("Sales & Co");
    pdf->Creator = QStringLiteral("Kelvora");
    ASSERT_TRUE(RunExport(*pdf, pages));
    const QByteArray bytes = out.Bytes();
    const qsizetype from = bytes.indexOf("<?xpacket begin");
    const qsizetype to = bytes.indexOf("<?xpacket end=\"w\"?>");
    ASSERT_GE(from, 0);
    ASSERT_GT(to, from);
    // The closing packet mark is 19 characters long and is included, so the reader gets the packet
    // from its first to its last instruction.
    QXmlStreamReader xml(bytes.mid(from, to - from + 19));
    QMap<QString, QString> values;
    QString element;
    while (!xml.atEnd()) {
        xml.readNext();
        // The values sit inside rdf containers, so those elements are skipped and the text is
        // filed under the last element with another prefix. Text is appended because the reader
        // may deliver it in several pieces.
        if (xml.isStartElement() && !xml.qualifiedName().startsWith(QLatin1String("rdf:")))
            element = xml.qualifiedName().toString();
        else if (xml.isCharacters() && !xml.isWhitespace())
            values[element] += xml.text();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    const struct {
        const char* element;
        QString value;
    } expected[] = {
        {"dc:title", QStringLiteral("Q3 <orders> & \"returns\"  Über")},
        {"dc:creator", QStringLiteral("Sales & Co")},
        {"xmp:CreatorTool", QStringLiteral("Kelvora")},
        {"pdfaid:part", QStringLiteral("2")},
        {"pdfaid:conformance", QStringLiteral("B")},
    };
    for (const auto& e : expected)
        EXPECT_EQ(values.value(QString::fromLatin1(e.element)), e.value) << e.element;
    // The dates carry the real offset from UTC, the same in both places.
    const QDateTime created = QDateTime::fromString(values.value(QStringLiteral("xmp:CreateDate")), Qt::ISODate);
    ASSERT_TRUE(created.isValid()) << values.value(QStringLiteral("xmp:CreateDate")).toStdString();
    // The export ran a moment ago, so a gap of up to a minute is allowed. An offset that did not
    // fit the local time would put the two apart by far more.
    EXPECT_LE(std::abs(created.secsTo(QDateTime::currentDateTime())), 60);
    // The time is formatted in the offset it was read with, so the digits are those of the local
    // time and must match the information dictionary to the second.
    const QByteArray infoDate = "/CreationDate (D:" + created.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    EXPECT_TRUE(bytes.contains(infoDate)) << infoDate.toStdString();
    EXPECT_FALSE(bytes.contains("/Encrypt"));
}

TEST(PdfExportPicture, ABarcodeIsDrawnAtTwiceItsSizeOverTheBoundsItPaints)
{
    TestPages pages;
    auto* code = new TfrxBarCodeView(TestPages::Band(pages.AddPage()));
    // With 20 added on each side the painted area runs from 80 to 240 and from 100 to 150. At
    // twice the size that is an image of 320 by 100 pixels. In points it is 160 * 0.75 = 120 wide
    // and 37.5 high, with its left edge at 60 and its bottom at (1123 - 150) * 0.75 = 729.75.
    code->SetBounds(100, 100, 120, 50);
    QTemporaryDir dir;
    auto pdf = TfrxPDFExport::CreateNoRegister();
    pdf->ShowDialog = false;
    pdf->FileName = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(RunExport(*pdf, pages));
    const QStringList rows = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf->FileName})
                                 .out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                 .mid(2);
    ASSERT_EQ(rows.size(), 1);
    const QStringList f = rows[0].simplified().split(QLatin1Char(' '));
    // The text below the bars widens the painted bounds by 20 pixels each way.
    EXPECT_EQ(f[3], QStringLiteral("320"));
    EXPECT_EQ(f[4], QStringLiteral("100"));
    // Placed over those bounds: 20 pixels left of the box.
    EXPECT_TRUE(Uncompressed(pdf->FileName).contains("120.00 0 0 37.50 60.00 729.75 cm")) << "placement";
}

TEST(PdfExportPicture, TheFrameIsDrawnAsVectorsAndLeftOutOfTheImage)
{
    const struct {
        const char* name;
        quint8 typ;
        double width;
        double leftWidth;
    } cases[] = {
        {"a full frame", 15, 4, 4},
        {"left and bottom, the left line thicker", ftLeft | ftBottom, 4, 8},
    };
    for (const auto& c : cases) {
        TestPages pages;
        TfrxPictureView* view = Picture(pages.AddPage(), 20, 20, 100, 100, 64);
        view->Frame()->SetTyp(c.typ);
        view->Frame()->SetColor(platform::clLime);
        view->Frame()->SetWidth(c.width);
        // Set after the width of the whole frame, so that the left line can differ from it. The
        // bottom line, which gets no width of its own, is expected to follow the frame.
        view->Frame()->LeftLine()->SetWidth(c.leftWidth);
        QTemporaryDir dir;
        auto pdf = TfrxPDFExport::CreateNoRegister();
        pdf->ShowDialog = false;
        pdf->FileName = dir.filePath(QStringLiteral("out.pdf"));
        ASSERT_TRUE(RunExport(*pdf, pages)) << c.name;
        // The widths are read again after the export, because leaving the frame out of the image
        // must not leave the view changed.
        EXPECT_EQ(view->Frame()->Width(), c.width) << c.name;
        EXPECT_EQ(view->Frame()->LeftLine()->Width(), c.leftWidth) << c.name;
        EXPECT_EQ(view->Frame()->BottomLine()->Width(), c.width) << c.name;
        // Lime is full green, so its stroke colour is written as 0, 1, 0.
        EXPECT_TRUE(Uncompressed(pdf->FileName).contains("0.00 1.00 0.00 RG")) << c.name << ": the frame as vectors";

        RunTool(QStringLiteral("pdfimages"),
                {QStringLiteral("-png"), pdf->FileName, dir.filePath(QStringLiteral("im"))});
        const QImage image(dir.filePath(QStringLiteral("im-000.png")));
        // The image has the size of the view's box, 100 by 100, and not the 64 pixels of the
        // source bitmap.
        ASSERT_EQ(image.size(), QSize(100, 100)) << c.name;
        // Every pixel, the edges included, is the picture's red give or take
        // the JPEG's error; a frame line in the image would be green.
        int framePixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                // Each channel may be off by 40, so red from 160 to 240 and green and blue up to
                // 80 still count as the picture. A lime pixel, 0, 255, 0, is outside in red and
                // green at once.
                if (std::abs(p.red() - 200) > 40 || std::abs(p.green() - 40) > 40 || std::abs(p.blue() - 40) > 40)
                    ++framePixels;
            }
        EXPECT_EQ(framePixels, 0) << c.name;
    }
}

// Each set of flags is exported with a user password only, and qpdf then reports what the file
// allows. The three values differ only in the permission bits: allowing printing alone adds 4 and
// 2048 to the value without any permission, and -3392 + 2052 is -1340.
TEST(PdfExportSecurity, PermissionsGiveTheirValueAndAnEmptyOwnerPasswordIsRandom)
{
    const struct {
        quint8 flags;
        const char* p;
    } cases[] = {{ePrint | eModify | eCopy | eAnnot, "P = -4"}, {0, "P = -3392"}, {ePrint, "P = -1340"}};
    for (const auto& c : cases) {
        TestPages pages;
        TestPages::Memo(pages.AddPage(), 20, 20, 100, 20, QStringLiteral("x"));
        QTemporaryDir dir;
        auto pdf = TfrxPDFExport::CreateNoRegister();
        pdf->ShowDialog = false;
        pdf->FileName = dir.filePath(QStringLiteral("out.pdf"));
        pdf->UserPassword = "u";
        pdf->ProtectionFlags = c.flags;
        ASSERT_TRUE(RunExport(*pdf, pages));
        // The owner password made up for the file must not be written back to the option, so a
        // caller who reads it still finds it empty.
        EXPECT_TRUE(pdf->OwnerPassword.isEmpty()) << "the option stays as it was";
        const Tool shown =
            RunTool(QStringLiteral("qpdf"),
                    {QStringLiteral("--show-encryption"), QStringLiteral("--password=u"), pdf->FileName});
        EXPECT_TRUE(shown.out.contains(QLatin1String(c.p))) << shown.out.toStdString();
        EXPECT_TRUE(shown.out.contains(QStringLiteral("R = 3"))) << shown.out.toStdString();
        // If the user password had also been taken as the owner's, qpdf would report it as the
        // owner password and the permissions would not bind whoever opens the file with it.
        EXPECT_TRUE(shown.out.contains(QStringLiteral("Supplied password is user password")))
            << "the user password does not open as owner: " << shown.out.toStdString();
        const Tool refused = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf->FileName});
        EXPECT_NE(refused.exitCode, 0) << "no password, no document";
    }
}

} // namespace
} // namespace vizadivive
