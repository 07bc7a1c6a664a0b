/*
 * Puts one text through the tag parser twice, with tags allowed and not, and then through the
 * renderer. The first four bytes give the width, the flags, the rotation and the spacing; the rest
 * is the text as UTF-8. The renderer gets its font, options, gaps and box before the text, and is
 * then asked to measure, draw and split. A broken tag rule aborts, while the renderer's results
 * are dropped.
 */
#include "vizadivive/model/texts/draw_text.h"

#include <QGuiApplication>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// The text renderer over arbitrary text, tags and widths: the tag parser
// leaves exactly the input less the tags it recognised (each record points
// at its own character), and wrapping, measuring, splitting and drawing end
// without a crash or a hang.
namespace {

// Works in every build, whereas assert vanishes under NDEBUG.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Positions count from 1: if "a<b>c" loses its tag, plain is "ac" with positions 1 and 5.
void CheckTags(const QString& input, bool allowTags)
{
    vizadivive::TfrxHTMLTagsList list;
    list.AllowTags = allowTags;
    list.SetDefaults(0, 10, 0);
    QString plain = input;
    list.ExpandHTMLTags(plain);
    Check(list.Count() == 1);
    const vizadivive::TfrxHTMLTags& records = list.Items(0);
    Check(qsizetype(records.size()) == plain.size());
    // A lone blank placed past the end has no source character, so the lookup below would run
    // outside the input.
    if (input.isEmpty() || (plain == QLatin1String(" ") && records[0].Position > input.size()))
        return;
    int previous = 0;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const int at = records[size_t(i)].Position;
        Check(at > previous && at <= input.size());
        Check(input.at(at - 1) == plain.at(i));
        previous = at;
    }
    // The loop alone would accept dropped characters.
    if (!allowTags)
        Check(plain == input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (QGuiApplication::instance() == nullptr) {
        // Qt keeps references to argc and argv, so they must live as long as the application.
        static int argc = 1;
        static char name[] = "fuzz_draw_text";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    }
    if (size < 4)
        return 0;
    const int width = data[0];
    const quint8 flags = data[1];
    // Gives -384 to 381 in steps of 3; the spacing below runs from -16 to 15.875.
    const int rotation = (data[2] - 128) * 3;
    const double spacing = (int(data[3]) - 128) / 8.0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));

    CheckTags(text, true);
    CheckTags(text, false);

    vizadivive::TfrxDrawText renderer;
    platform::TFont font;
    font.SetName((flags & 0x40) ? QStringLiteral("SimSun") : QStringLiteral("Arial"));
    font.SetSize(1 + (flags >> 4));
    renderer.SetFont(font);
    renderer.SetOptions((flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0, true, true, rotation);
    renderer.SetGaps(spacing * 3, spacing, spacing);
    // The same bit adds 8 to the font size, so the tall box goes with sizes 9 to 16 and the low
    // one with 1 to 8.
    const double height = (flags & 0x80) ? 40 : 5;
    renderer.SetDimensions(1, 1, 1, {0, 0, double(width), height}, {0, 0, width, int(height)});
    renderer.SetText(text.split(QLatin1Char('\n')));
    renderer.CalcWidth();
    renderer.CalcHeight();
    renderer.UnusedSpace();

    platform::TCanvas canvas;
    QImage image(64, 32, QImage::Format_ARGB32);
    canvas.SetImageDevice(&image);
    renderer.DrawText(canvas, vizadivive::TfrxHAlign(flags % 4), vizadivive::TfrxVAlign((flags >> 2) % 3));
    // The image is destroyed before the canvas, which must let go of it first.
    canvas.ReleaseDevice();

    bool paraBreak = false;
    const QString rest = renderer.GetOutBoundsText(paraBreak);
    if (!rest.isEmpty())
        renderer.SetText(rest.split(QLatin1Char('\n')), paraBreak);
    return 0;
}
