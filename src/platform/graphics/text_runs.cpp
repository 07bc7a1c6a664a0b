#include "platform/graphics/canvas_records.h"

#include "platform/graphics/font_resolver.h"

#include <cmath>

// Text runs of a recorded drawing: the text outputs in drawing order with the
// boxes the substituted faces give them, for the preview's text search.
namespace platform {

namespace {

quint8 StyleBits(const TRecordFont& f)
{
    return quint8((f.weight >= 600 ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0) | (f.strikeOut ? 8 : 0));
}

// The em in picture pixels of a record font under a vertical scale.
int EmPixels(const TRecordFont& f, double scale)
{
    const double h = std::abs(f.height) * scale;
    if (h < 0.5)
        return f.height == 0 ? 16 : 1;
    if (f.height < 0)
        return int(std::lround(std::min(h, 4096.0)));
    // A positive height is the cell (ascent + descent); scale it down to the em.
    const auto face = FindFontFace(SubstituteFontFamily(f.name), f.weight >= 600, f.italic);
    const int cell = face->WinAscent + face->WinDescent;
    return int(std::lround(std::min(cell > 0 ? h * face->UnitsPerEm / cell : h, 4096.0)));
}

} // namespace

QRect TextRecordBounds(const TDrawRecord& record, const TDrawState& state)
{
    const TRecordFont& f = state.font;
    const double scale = VerticalScale(state.transform);
    const int em = EmPixels(f, scale);
    const auto sized = SizedFont(f.name, StyleBits(f), em, 0);
    // Work in logical units: widths from the advances, or from the font scaled back.
    const double toLogical = scale > 1e-9 ? 1 / scale : 1;
    double width = 0;
    if (!record.dx.empty()) {
        for (int a : record.dx)
            width += a;
    } else {
        width = double(sized->TextWidth(record.text)) * toLogical;
    }
    const double ascent = sized->Ascent() * toLogical, descent = sized->Descent() * toLogical;
    double x = record.origin.x(), y = record.origin.y();
    const int h = state.textAlign & kTaCenter;
    if (h == kTaCenter)
        x -= width / 2;
    else if (h == kTaRight)
        x -= width;
    const int v = state.textAlign & kTaBaseline;
    if (v == kTaBaseline)
        y -= ascent;
    else if (v == kTaBottom)
        y -= ascent + descent;
    QTransform t = state.transform;
    if (f.escapement != 0)
        t = QTransform()
                .translate(record.origin.x(), record.origin.y())
                .rotate(-f.escapement / 10.0)
                .translate(-record.origin.x(), -record.origin.y())
            * t;
    const QRectF box = t.mapRect(QRectF(x, y, width, ascent + descent));
    // Boxes are held to the coordinate range of the records (2^28).
    const auto round = [](double v) { return int(std::lround(std::clamp(v, -268435456.0, 268435456.0))); };
    return QRect(QPoint(round(box.left()), round(box.top())), QPoint(round(box.right()) - 1, round(box.bottom()) - 1));
}

std::vector<TTextRun> TDrawing::TextRuns() const
{
    std::vector<TTextRun> runs;
    for (size_t i = 0; i < records.size(); ++i) {
        const TDrawRecord& r = records[i];
        if (r.kind != TRecordKind::Text)
            continue;
        runs.push_back(
            {r.text, TextRecordBounds(r, states[size_t(r.state)]), r.sourceRecord >= 0 ? r.sourceRecord : int(i)});
    }
    return runs;
}

} // namespace platform
