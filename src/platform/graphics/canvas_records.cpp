/*
 * Keeps drawings as a list of records that refer by index to a list of states, and derives
 * outlines, clip regions and text lines from them. Records enter through Add, which stores a new
 * state only when it differs from the last one. Log reads both lists back, so the two must change
 * together. The remaining functions work on single values and keep no state of their own.
 */
#include "platform/graphics/canvas_records.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"

#include <QStringList>
#include <cmath>

namespace platform {

bool TDrawState::operator==(const TDrawState& o) const
{
    // The clip path counts only while clipped is set, so a path left over in two unclipped states
    // does not make them differ.
    return pen == o.pen && brush == o.brush && font == o.font && textColor == o.textColor && bkColor == o.bkColor
        && bkMode == o.bkMode && rop2 == o.rop2 && polyFillMode == o.polyFillMode && textAlign == o.textAlign
        && stretchMode == o.stretchMode && transform == o.transform && clipped == o.clipped
        && (!clipped || clip == o.clip);
}

// The returned reference points into the records vector, so the caller must finish filling the
// record before the next Add, which may move the storage.
TDrawRecord& TDrawing::Add(TRecordKind kind, const TDrawState& state)
{
    // Only the latest state is compared: states A, A, B, A are stored as A, B, A, and the records
    // get indices 0, 0, 1, 2.
    if (states.empty() || !(states.back() == state))
        states.push_back(state);
    TDrawRecord& r = records.emplace_back();
    r.kind = kind;
    r.state = int(states.size()) - 1;
    return r;
}

// Both lists go together, because a record's state index means nothing without its list. The
// picture size stays as it was.
void TDrawing::Clear()
{
    states.clear();
    records.clear();
}

namespace {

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
    // Reached only by a value outside the enumerators.
    return "?";
}

} // namespace

int FontCodePage(int charset)
{
    // A character set that fails to convert and a code page that is not supported both end at the
    // ANSI code page; other exceptions pass through.
    try {
        const int codePage = CharsetToCodePage(charset);
        if (IsCodePageSupported(codePage))
            return codePage;
    } catch (const EConvertError&) {
    }
    return AnsiCodePage();
}

double VerticalScale(const QTransform& t)
{
    return std::sqrt(t.m12() * t.m12() + t.m22() * t.m22());
}

// Kinds without a case here give an empty path, as do arcs with an empty box or fewer than two
// radial points.
QPainterPath RecordOutline(const TDrawRecord& r)
{
    QPainterPath p;
    const QRectF box(r.rect.left(), r.rect.top(), r.rect.width(), r.rect.height());
    switch (r.kind) {
    case TRecordKind::Rectangle:
    case TRecordKind::FillRect: p.addRect(box); break;
    case TRecordKind::Ellipse: p.addEllipse(box); break;
    // The record holds the full size of the corner ellipse, while Qt takes radii, hence the
    // halves.
    case TRecordKind::RoundRect: p.addRoundedRect(box, r.corner.width() / 2.0, r.corner.height() / 2.0); break;
    case TRecordKind::PolyBezier:
        if (!r.points.isEmpty()) {
            p.moveTo(r.points[0]);
            // After the start point each curve takes three points. Seven points make two curves;
            // with six, the last two are left out.
            for (int i = 1; i + 2 < r.points.size(); i += 3)
                p.cubicTo(r.points[i], r.points[i + 1], r.points[i + 2]);
        }
        break;
    case TRecordKind::Arc:
    case TRecordKind::Chord:
    case TRecordKind::Pie: {
        // An empty box would also make the angle below divide by a zero height.
        if (box.isEmpty() || r.points.size() < 2)
            break;
        const QPointF c = box.center();
        // Qt's arc angles run anticlockwise on a circle stretched to the box, so y is negated and
        // scaled by width over height. In a box 200 by 100, a point 100 right of and 50 above the
        // centre gives 45 degrees.
        auto angle = [&](QPoint q) {
            return std::atan2(-(q.y() - c.y()) * box.width() / box.height(), q.x() - c.x()) * 180 / M_PI;
        };
        const double a0 = angle(r.points[0]), a1 = angle(r.points[1]);
        // The sign of the sweep sets the direction. From 170 to -170 degrees the difference is
        // -340: clockwise keeps it, anticlockwise makes it 20. Equal angles become a full turn
        // either way.
        double sweep = a1 - a0;
        if (r.pathMode == 1) {
            if (sweep >= 0)
                sweep -= 360;
        } else if (sweep <= 0) {
            sweep += 360;
        }
        // Starting a pie at the centre makes arcTo draw the first radius, and closing the path
        // draws the second. A chord closes straight across, and an arc stays open.
        if (r.kind == TRecordKind::Pie)
            p.moveTo(c);
        else
            p.arcMoveTo(box, a0);
        p.arcTo(box, a0, sweep);
        if (r.kind != TRecordKind::Arc)
            p.closeSubpath();
        break;
    }
    default: break;
    }
    return p;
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
        // QRect's right and bottom are the last pixels inside, so one is added to print the outer
        // edge: 40 wide from 10 prints 50.
        return QStringLiteral("%1,%2 %3,%4").arg(r.left()).arg(r.top()).arg(r.right() + 1).arg(r.bottom() + 1);
    };
    for (const TDrawRecord& r : records) {
        const TDrawState& s = states[size_t(r.state)];
        QString line = QString::fromLatin1(KindName(r.kind));
        switch (r.kind) {
        case TRecordKind::Rectangle:
        case TRecordKind::Ellipse:
        case TRecordKind::FillRect: line += QLatin1Char(' ') + box(r.rect); break;
        case TRecordKind::RoundRect:
            line +=
                QLatin1Char(' ') + box(r.rect) + QStringLiteral(" %1,%2").arg(r.corner.width()).arg(r.corner.height());
            break;
        case TRecordKind::Arc:
        case TRecordKind::Chord:
        case TRecordKind::Pie: line += QLatin1Char(' ') + box(r.rect) + QLatin1Char(' ') + pts(r.points); break;
        case TRecordKind::Text:
            line += QStringLiteral(" %1,%2 \"%3\" font %4/%5")
                        .arg(r.origin.x())
                        .arg(r.origin.y())
                        .arg(r.text, s.font.name)
                        .arg(s.font.height);
            break;
        case TRecordKind::Image:
            line += QStringLiteral(" %1 %2x%3").arg(box(r.rect)).arg(r.image.width()).arg(r.image.height());
            break;
        case TRecordKind::Path:
            line += QStringLiteral(" mode %1 %2 elements").arg(r.pathMode).arg(r.path.elementCount());
            break;
        // Shapes of several parts list their points in one run, without the counts that divide
        // them.
        default: line += QLatin1Char(' ') + pts(r.points); break;
        }
        // Colours print as stored, with blue in the high byte, so pure blue reads ff0000.
        line += QStringLiteral(" pen %1/%2/%3 brush %4/%5")
                    .arg(s.pen.style)
                    .arg(s.pen.width)
                    .arg(s.pen.color, 6, 16, QLatin1Char('0'))
                    .arg(s.brush.style)
                    .arg(s.brush.color, 6, 16, QLatin1Char('0'));
        lines << line;
    }
    return lines;
}

namespace {

// A polygon that is an axis-aligned rectangle, as clips of rectangles are.
bool IsBox(const QPolygonF& poly, QRect& box)
{
    const QRectF b = poly.boundingRect();
    for (const QPointF& p : poly)
        if ((p.x() != b.left() && p.x() != b.right()) || (p.y() != b.top() && p.y() != b.bottom()))
            return false;
    if (poly.size() < 4 || poly.size() > 5)
        return false;
    // Edges from 10 to 50 become pixels 10 to 49. Edges that round to the same integer give an
    // empty box, which adds nothing to a region.
    box = QRect(QPoint(int(std::lround(b.left())), int(std::lround(b.top()))),
                QPoint(int(std::lround(b.right())) - 1, int(std::lround(b.bottom())) - 1));
    return true;
}

} // namespace

QRegion ClipPathRegion(const QPainterPath& path)
{
    // Cut to where integer regions reach before corners are rounded to integers.
    const QRectF reach(-65536, -65536, 131072, 131072);
    QPainterPath bounded = path;
    if (!reach.contains(path.boundingRect())) {
        QPainterPath box;
        box.addRect(reach);
        bounded = path.intersected(box);
    }
    QRegion region;
    // Holes of an alternate fill are cut out.
    for (const QPolygonF& poly : bounded.toSubpathPolygons()) {
        // An outline that is no box, and has fewer than three points or no area, leaves part
        // empty, so the region stays unchanged.
        QRect box;
        QRegion part;
        if (IsBox(poly, box))
            part = QRegion(box);
        else if (poly.size() >= 3 && !poly.boundingRect().isEmpty())
            part = QRegion(poly.toPolygon(), Qt::WindingFill);
        // Under the odd-even rule, a box from 20 to 80 inside one from 0 to 100 is taken out again
        // and leaves a ring.
        region = path.fillRule() == Qt::OddEvenFill ? region.xored(part) : region.united(part);
    }
    return region;
}

} // namespace platform
