// Rich text on every output, and in another program: the object drawn at
// scales 1 and 1.5, on a 600-dpi printer-kind bitmap and through a recorded
// and replayed metafile, compared with golden images laid out once; and what
// the writer writes read by LibreOffice Writer to the same text, bold runs
// and sizes.
#include "golden_image.h"
#include "office_reader.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "vizadivive/objects/rich_rtf.h"
#include "vizadivive/objects/rich_view.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// Hex digits are the form in which \pict carries its data when no \bin is given, so the result can
// be spliced straight into RTF source. The 8 by 6 size must agree with the \picw8\pich6 that
// Showcase writes beside it.
QByteArray PngHex(QColor colour)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex();
}

// Chinese and Latin fonts, bold and colours, the four alignments, indents
// and a hanging first line, bullets and numbers, a tab stop, a picture and a
// bordered table.
QByteArray Showcase()
{
    // RTF measures text in half points and lengths in twentieths of a point: \fs28 is 14 points,
    // and the picture's goal of 240 by 180 is 12 by 9 points, or 16 by 12 pixels at 96 dpi, which
    // keeps the 8 by 6 shape. The colour table opens with an empty entry, so \cf1 is the red, \cf2
    // the blue and \cf0 the automatic colour. Any change to this text changes what the four golden
    // images must show.
    return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
           "{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\froman\\fcharset0 Times New Roman;}{\\f3\\fnil\\fcharset134 "
           "\\'ba\\'da\\'cc\\'e5;}}{\\colortbl ;\\red200\\green0\\blue0;\\red0\\green0\\blue160;\\red255\\green255"
           "\\blue0;}"
           "\\pard\\qc\\f3\\fs28\\cf2 \\'b1\\'a8\\'b1\\'ed {\\b\\f1 Report}\\par"
           "\\pard\\qj\\fi360\\f0\\fs20\\cf0 \\'d5\\'e2\\'ca\\'c7\\'d2\\'bb\\'b6\\'ce\\'d6\\'d0\\'ce\\'c4 "
           "{\\f1 mixed with Latin text, }{\\b\\f2 bold serif} {\\cf1 red} {\\highlight3 marked} "
           "{\\i\\ul\\f1 italic underlined} \\'ce\\'c4\\'d7\\'d6\\'d7\\'d4\\'b6\\'af\\'bb\\'bb\\'d0\\'d0\\'a1\\'a3\\par"
           "\\pard\\qr\\f1 right aligned\\par"
           "\\pard\\li720\\fi-360\\f1 hanging indent paragraph that goes on long enough to wrap onto a second "
           "line below\\par"
           "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-240\\li480 first "
           "bullet\\par{\\pntext\\f1\\'b7\\tab}second bullet\\par"
           "\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta.}}\\fi-240\\li480 numbered\\par"
           "\\pard\\tqr\\tx2400\\f1 label\\tab 12.50 {\\pict\\pngblip\\picw8\\pich6\\picwgoal240\\pichgoal180 "
        + PngHex(QColor(0, 140, 0)) + "}\\par"
           "\\trowd\\trgaph60\\clbrdrt\\brdrs\\brdrw15\\cellx1600\\clbrdrt\\brdrs\\brdrw15\\cellx3400"
           "\\pard\\intbl\\f1 cell A\\cell \\f0\\'b5\\'a5\\'d4\\'aa B\\cell\\row"
           "\\pard\\f1 after the table\\par}";
}

// Holds the canvas by reference, so the canvas has to outlive the call it is passed to.
struct TOutput {
    platform::TCanvas& Canvas;
    double Scale;
};

// Builds a fresh view for each output, so nothing measured for one canvas can carry over to the
// next. The bounds stay in unscaled units; the scale passed to Draw is the only thing that differs
// between calls, apart from the canvas itself.
void DrawShowcase(const TOutput& out)
{
    TfrxRichView view(nullptr);
    view.SetBounds(4, 4, 260, 300);
    view.Frame()->SetTyp(15);
    view.Frame()->SetColor(platform::clSilver);
    view.SetRichEditData(Showcase());
    view.Draw(&out.Canvas, out.Scale, out.Scale, 0, 0);
}

// The view's 260 by 300 with its offset of 4 and a margin of 4 on the far sides: 4 + 260 + 4 = 268
// and 4 + 300 + 4 = 308. Change these together with the bounds in DrawShowcase.
constexpr int kWidth = 268, kHeight = 308;

// The bitmap grows with the scale, so the whole object stays inside it: at 1.5 it is 402 by 462
// pixels.
QImage OnBitmap(double scale)
{
    platform::TBitmap bitmap;
    bitmap.SetSize(int(std::lrint(kWidth * scale)), int(std::lrint(kHeight * scale)));
    DrawShowcase({*bitmap.Canvas(), scale});
    return bitmap.ToImage();
}

TEST(RichGolden, BitmapAtScale1)
{
    EXPECT_TRUE(testsupport::MatchesGolden(OnBitmap(1), QStringLiteral("vd_rich/showcase_96")));
}

TEST(RichGolden, BitmapAtScale1_5)
{
    EXPECT_TRUE(testsupport::MatchesGolden(OnBitmap(1.5), QStringLiteral("vd_rich/showcase_96x1.5")));
}

TEST(RichGolden, PrinterKindBitmapAt600Dpi)
{
    // 600 / 96 = 6.25 pixels for each unit, which makes the bitmap 1675 by 1925. The same factor
    // goes to DrawShowcase, so the scale agrees with the resolution set on the canvas.
    const double k = 600.0 / 96.0;
    platform::TBitmap bitmap;
    bitmap.SetSize(int(std::lrint(kWidth * k)), int(std::lrint(kHeight * k)));
    platform::TCanvas& canvas = *bitmap.Canvas();
    // Kind and resolution are set before anything is drawn, so the view measures and draws its
    // text on a canvas that already presents itself as a 600-dpi printer.
    canvas.SetKind(platform::TCanvasKind::ckPrinter);
    canvas.SetDpi(600, 600);
    DrawShowcase({canvas, k});
    EXPECT_TRUE(testsupport::MatchesGolden(bitmap.ToImage(), QStringLiteral("vd_rich/showcase_600")));
}

TEST(RichGolden, RecordedAndReplayed)
{
    platform::TMetafile metafile;
    metafile.SetWidth(kWidth);
    metafile.SetHeight(kHeight);
    {
        // The inner block destroys the recording canvas before the metafile is replayed; the
        // recording has to be finished by the time Draw reads it.
        platform::TMetafileCanvas canvas(&metafile, 0);
        DrawShowcase({canvas, 1});
    }
    platform::TBitmap bitmap;
    bitmap.SetSize(kWidth, kHeight);
    // The target rectangle has the recorded size, so the replay is one to one and a difference
    // from the golden image does not come from stretching.
    metafile.Draw(*bitmap.Canvas(), {0, 0, kWidth, kHeight});
    EXPECT_TRUE(testsupport::MatchesGolden(bitmap.ToImage(), QStringLiteral("vd_rich/showcase_emf")));
}

// --- LibreOffice ----------------------------------------------------------------------------

TEST(RichOutsideReaders, LibreOfficeReadsTheTextBoldRunsAndSizes)
{
    if (testsupport::Soffice().isEmpty())
        GTEST_SKIP() << "soffice is not installed (scripts/install-deps.sh)";
    TRxRichEdit edit(nullptr);
    // Four sizes are in play, in half points: \fs21 is 10.5 points, \fs32 is 16, \fs18 is 9 and
    // \fs24 is 12. Bold appears once at the surrounding size and once together with a size of its
    // own.
    edit.LoadRtf("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
                 "{\\f1\\fswiss\\fcharset0 Arial;}}\\f0\\fs21 \\'d6\\'d0\\'ce\\'c4 {\\b bold} {\\fs32 big}\\par"
                 "\\f1\\fs18 caf\\'e9 \\u3585? {\\b\\fs24 both}\\par}",
                 false);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("ours.rtf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(edit.RtfText());
    // Closed before the conversion, so the bytes are out of Qt's buffer when the other program
    // opens the file.
    file.close();
    // One input gives two outputs beside it, ours.txt for the comparison of the text and ours.fodt
    // for the runs. The profile path lies in the temporary directory and goes away with it.
    for (const char* format : {"txt:Text (encoded):UTF8", "fodt"})
        ASSERT_TRUE(testsupport::OfficeConvert(dir.filePath(QStringLiteral("profile")), QLatin1String(format),
                                               dir.path(), {file.fileName()})
                        .finished);
    QFile text(dir.filePath(QStringLiteral("ours.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << "LibreOffice wrote no text";
    QString converted = QString::fromUtf8(text.readAll());
    // A byte order mark would count as a character in the comparison, and trimmed() does not take
    // it for white space.
    converted.remove(QChar(0xFEFF));
    // The control's Text parts paragraphs with CR LF and has no break at the end, so the converted
    // text is trimmed and its line feeds are widened to match.
    EXPECT_EQ(converted.trimmed().replace(u'\n', QStringLiteral("\r\n")), edit.Text());

    QFile odf(dir.filePath(QStringLiteral("ours.fodt")));
    ASSERT_TRUE(odf.open(QIODevice::ReadOnly)) << "LibreOffice wrote no ODF";
    const QList<testsupport::OdfRun> runs = testsupport::OdfRuns(QString::fromUtf8(odf.readAll()));
    ASSERT_FALSE(runs.isEmpty());
    // Every run we wrote is in a run of LibreOffice's with its weight and size.
    for (QTextBlock block = edit.Document()->begin(); block.isValid(); block = block.next()) {
        // A fragment is a stretch of one character format, which makes it the counterpart of a run
        // in the ODF.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Blanks at the edge of a run may end up in the neighbouring run on the other side, so
            // they are left out, and a piece of blanks alone is skipped.
            const QString piece = fragment.text().trimmed();
            if (piece.isEmpty())
                continue;
            const bool bold = fragment.charFormat().fontWeight() >= QFont::DemiBold;
            const double points = fragment.charFormat().fontPointSize();
            // The piece has to be contained in a run, not equal to it, because neighbours of equal
            // format may be joined there. Sizes are compared with a tolerance of 0.01 points, far
            // below the half point that is RTF's smallest step.
            const bool found = std::any_of(runs.begin(), runs.end(), [&](const testsupport::OdfRun& run) {
                return run.Text.contains(piece) && run.Bold == bold && std::abs(run.Points - points) < 0.01;
            });
            EXPECT_TRUE(found) << piece.toStdString() << (bold ? " bold " : " ") << points;
        }
    }
}

} // namespace
