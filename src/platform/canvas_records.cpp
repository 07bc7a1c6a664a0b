/*
 * Keeps a drawing as a list of records, each pointing by index to the drawing state it was made
 * under. Add appends a record and shares the last state when nothing has changed. TextRuns and Log
 * read the list back, the first as text with its bounding boxes in picture pixels, the second as
 * one line of plain text per record. Both look up states through the index, so the two lists have
 * to be changed together.
 */
#include "platform/canvas_records.h"

#include "platform/font_resolver.h"

#include <QStringList>
#include <cmath>

namespace platform {

// The clip counts only when clipping is on, so two unclipped states are equal whatever clip they
// still carry.
bool TDrawState::operator==(const TDrawState& o) const
{
    return pen == o.pen && brush == o.brush && font == o.font && textColor == o.textColor && bkColor == o.bkColor
        && bkMode == o.bkMode && rop2 == o.rop2 && polyFillMode == o.polyFillMode && textAlign == o.textAlign
        && stretchMode == o.stretchMode && transform == o.transform && clipped == o.clipped
        && (!clipped || clip == o.clip);
}

// Compares with the last state only: records made under A, A, B, A get the indexes 0, 0, 1, 2, and
// A is stored twice. Kind and state are set here; the rest is for the caller to fill in.
TDrawRecord& TDrawing::Add(TRecordKind kind, const TDrawState& state)
{
    if (states.empty() || !(states.back() == state))
        states.push_back(state);
    TDrawRecord& r = records.emplace_back();
    r.kind = kind;
    r.state = int(states.size()) - 1;
    return r;
}

void TDrawing::Clear()
{
    states.clear();
    records.clear();
}

namespace {

// Packs the style for SizedFont. Weights from 600 count as bold, the same limit EmPixels uses to
// find the face, so an italic of weight 700 gives 1 + 2 = 3.
quint8 StyleBits(const TRecordFont& f)
{
    return quint8((f.weight >= 600 ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0) | (f.strikeOut ? 8 : 0));
}

// The em in picture pixels of a record font under a vertical scale.
int EmPixels(const TRecordFont& f, double scale)
{
    const double h = std::abs(f.height) * scale;
    // A height of 0 asks for the default size and gives 16 whatever the scale; another height that
    // shrinks below half a pixel gives 1.
    if (h < 0.5)
        return f.height == 0 ? 16 : 1;
    // A negative height is the em itself: -20 at scale 1.5 gives 30, with 4096 as the limit.
    if (f.height < 0)
        return int(std::lround(std::min(h, 4096.0)));
    // A positive height is the cell (ascent + descent); scale it down to the em.
    const auto face = FindFontFace(SubstituteFontFamily(f.name), f.weight >= 600, f.italic);
    const int cell = face->WinAscent + face->WinDescent;
    // With ascent 1900, descent 500 and 2000 units per em, a cell of 24 pixels gives 24 x 2000 /
    // 2400 = 20. Without usable metrics the cell height serves as the em.
    return int(std::lround(std::min(cell > 0 ? h * face->UnitsPerEm / cell : h, 4096.0)));
}

const char* KindName(TRecordKind kind)
{
    switch (kind) {
    case TRecordKind::Polyline: return "Polyline";
    case TRecordKind::Polygon: return "Polygon";
    case TRecordKind::PolyPolygon: return "PolyPolygon";
    case TRecordKind::PolyPolyline: return "PolyPolyline";
    case TRecordKind::PolyBezier: return "PolyBezier";
    case TRecordKind::Rectangle: return "Rectangle";
    case TRecordKind::RoundRect: return "RoundRect";
    case TRecordKind::Ellipse: return "Ellipse";
    case TRecordKind::Arc: return "Arc";
    case TRecordKind::Chord: return "Chord";
    case TRecordKind::Pie: return "Pie";
    case TRecordKind::Path: return "Path";
    case TRecordKind::Text: return "Text";
    case TRecordKind::Image: return "Image";
    case TRecordKind::FillRect: return "FillRect";
    case TRecordKind::Pixel: return "Pixel";
    }
    return "?";
}

} // namespace

// Takes both factors that feed the output y, so turning a uniform scale does not alter it: scale 2
// turned by 90 degrees has m12 = 2 and m22 = 0, and still gives 2.
double VerticalScale(const QTransform& t)
{
    return std::sqrt(t.m12() * t.m12() + t.m22() * t.m22());
}

// Measures the text with the font at its final pixel size, scales the result back to logical
// units, places the box by the alignment and maps it through the transform.
QRect TextRecordBounds(const TDrawRecord& record, const TDrawState& state)
{
    const TRecordFont& f = state.font;
    const double scale = VerticalScale(state.transform);
    const int em = EmPixels(f, scale);
    const auto sized = SizedFont(f.name, StyleBits(f), em, 0);
    // Work in logical units: widths from the advances, or from the font scaled back.
    const double toLogical = scale > 1e-9 ? 1 / scale : 1;
    double width = 0;
    // Recorded advances are already in logical units, so they are summed without scaling.
    if (!record.dx.empty()) {
        for (int a : record.dx)
            width += a;
    } else {
        width = double(sized->TextWidth(record.text)) * toLogical;
    }
    const double ascent = sized->Ascent() * toLogical, descent = sized->Descent() * toLogical;
    double x = record.origin.x(), y = record.origin.y();
    // The centre value contains the right-align bit, as in the Windows TA_ flags, so it serves as
    // the mask and the masked field is compared whole. The vertical flags work the same way with
    // baseline and bottom.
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
    // Escapement is in tenths of a degree counterclockwise, while rotate turns clockwise with y
    // pointing down, hence the minus: 900 makes the text run upwards. The turn is about the
    // record's origin and comes before the state's transform.
    if (f.escapement != 0)
        t = QTransform().translate(record.origin.x(), record.origin.y()).rotate(-f.escapement / 10.0)
                .translate(-record.origin.x(), -record.origin.y())
            * t;
    return t.mapRect(QRectF(x, y, width, ascent + descent)).toAlignedRect();
}

std::vector<TTextRun> TDrawing::TextRuns() const
{
    std::vector<TTextRun> runs;
    for (size_t i = 0; i < records.size(); ++i) {
        const TDrawRecord& r = records[i];
        if (r.kind != TRecordKind::Text)
            continue;
        // A record without a source number of its own is reported by its index in this drawing.
        runs.push_back({r.text, TextRecordBounds(r, states[size_t(r.state)]), r.sourceRecord >= 0 ? r.sourceRecord : int(i)});
    }
    return runs;
}

QStringList TDrawing::Log() const
{
    QStringList lines;
    auto pts = [](const QPolygon& p) {
        QStringList s;
        for (const QPoint& q : p)
            s << QStringLiteral("%1,%2").arg(q.x()).arg(q.y());
        return s.join(QLatin1Char(' '));
    };
    auto box = [](const QRect& r) {
        // QRect's right and bottom are the last pixels inside, so 1 is added to print the outer
        // edges: a 20 by 20 box at 10,10 prints as 10,10 30,30.
        return QStringLiteral("%1,%2 %3,%4").arg(r.left()).arg(r.top()).arg(r.right() + 1).arg(r.bottom() + 1);
    };
    for (const TDrawRecord& r : records) {
        const TDrawState& s = states[size_t(r.state)];
        QString line = QString::fromLatin1(KindName(r.kind));
        switch (r.kind) {
        case TRecordKind::Rectangle: case TRecordKind::Ellipse: case TRecordKind::FillRect:
            line += QLatin1Char(' ') + box(r.rect);
            break;
        case TRecordKind::RoundRect:
            line += QLatin1Char(' ') + box(r.rect) + QStringLiteral(" %1,%2").arg(r.corner.width()).arg(r.corner.height());
            break;
        case TRecordKind::Arc: case TRecordKind::Chord: case TRecordKind::Pie:
            line += QLatin1Char(' ') + box(r.rect) + QLatin1Char(' ') + pts(r.points);
            break;
        case TRecordKind::Text:
            line += QStringLiteral(" %1,%2 \"%3\" font %4/%5").arg(r.origin.x()).arg(r.origin.y()).arg(r.text, s.font.name).arg(s.font.height);
            break;
        case TRecordKind::Image:
            line += QStringLiteral(" %1 %2x%3").arg(box(r.rect)).arg(r.image.width()).arg(r.image.height());
            break;
        case TRecordKind::Path:
            line += QStringLiteral(" mode %1 %2 elements").arg(r.pathMode).arg(r.path.elementCount());
            break;
        default:
            line += QLatin1Char(' ') + pts(r.points);
            break;
        }
        line += QStringLiteral(" pen %1/%2/%3 brush %4/%5")
                    .arg(s.pen.style).arg(s.pen.width).arg(s.pen.color, 6, 16, QLatin1Char('0'))
                    .arg(s.brush.style).arg(s.brush.color, 6, 16, QLatin1Char('0'));
        lines << line;
    }
    return lines;
}

} // namespace platform
