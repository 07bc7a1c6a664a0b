// The bitmap canvas's glyph fill against the plain fill it replaces: the
// toolkit's own cutting of the outline into polygons and a scan of every
// line over every edge. Both must set the same pixels for every glyph at
// every placement, as saved pictures depend on them to the pixel.
#include "platform/graphics/font.h"
#include "platform/graphics/font_resolver.h"
#include "platform/graphics/glyph_fill.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cstring>
#include <set>
#include <tuple>

using namespace platform;

namespace {

using TPixels = std::set<std::pair<int, int>>;

// Fills the half-open run from x0 up to but not including x1, so an empty or reversed run adds
// nothing. The set merges pixels that several runs or both scans report.
void Add(TPixels& pixels, int y, int x0, int x1)
{
    for (int x = x0; x < x1; ++x)
        pixels.insert({x, y});
}

// The plain fill: every line's centre against every edge.
TPixels ReferenceFill(const QPainterPath& outline, const QTransform& toDevice, const QRect& bounds)
{
    TPixels pixels;
    // u runs along the axis being stepped through and v across it, so one scan serves both passes:
    // rows hold y in u, columns hold x in u.
    struct Edge {
        double u0, v0, u1, v1;
    };
    std::vector<Edge> rows, columns;
    // The extremes start inverted, so they stay left > right when the outline has no points.
    double left = std::numeric_limits<double>::max(), top = left;
    double right = std::numeric_limits<double>::lowest(), bottom = right;
    for (const QPolygonF& poly : outline.toSubpathPolygons(toDevice)) {
        const qsizetype n = poly.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF a = poly[i];
            // The index wraps to the first point, which closes open subpaths. Where a polygon
            // already repeats its first point, the extra edge has no length and both tests below
            // drop it.
            const QPointF b = poly[(i + 1) % n];
            left = std::min(left, a.x());
            right = std::max(right, a.x());
            top = std::min(top, a.y());
            bottom = std::max(bottom, a.y());
            // An edge lying along a scan line is left out, as the slope in the scan divides by
            // e.u1 - e.u0. A slanted edge goes into both lists.
            if (a.y() != b.y())
                rows.push_back({a.y(), a.x(), b.y(), b.x()});
            if (a.x() != b.x())
                columns.push_back({a.x(), a.y(), b.x(), b.y()});
        }
    }
    // An empty outline must end here, since the untouched extremes do not fit the conversions to
    // int below.
    if (left > right)
        return pixels;
    std::vector<std::pair<double, int>> crossings;
    // Cuts each line through its pixel centres with the edges, sorts the crossings and reports
    // every stretch whose winding is not zero. Two crossings at the same place still give an
    // interval, of no width.
    const auto scan = [&](const std::vector<Edge>& edges, int first, int last, auto&& interval) {
        for (int line = first; line < last; ++line) {
            const double centre = line + 0.5;
            crossings.clear();
            for (const Edge& e : edges) {
                const bool forward = e.u0 < e.u1;
                // The lower end counts and the upper does not, whichever way the edge runs. Where
                // edges from 0 to 4.5 and from 4.5 to 9 meet on the centre 4.5, only the second
                // crosses it, so the winding changes once and not twice.
                if (centre >= (forward ? e.u0 : e.u1) && centre < (forward ? e.u1 : e.u0))
                    crossings.emplace_back(e.v0 + (centre - e.u0) * (e.v1 - e.v0) / (e.u1 - e.u0), forward ? 1 : -1);
            }
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            for (size_t k = 0; k + 1 < crossings.size(); ++k) {
                winding += crossings[k].second;
                if (winding != 0)
                    interval(line, crossings[k].first, crossings[k + 1].first);
            }
        }
    };
    // Counts the pixel centres from one position up to another: 1.2 to 3.7 gives 4 - 1 = 3, the
    // centres 1.5, 2.5 and 3.5.
    const auto centres = [](double from, double to) { return int(std::ceil(to - 0.5)) - int(std::ceil(from - 0.5)); };
    // QRect's bottom is its last row, hence the + 1. This pass holds only the rows to the bounds;
    // its runs may reach past them sideways, and the fill under test has to give the same runs.
    scan(rows, std::max(bounds.top(), int(std::floor(top - 0.5))),
         std::min(bounds.bottom() + 1, int(std::ceil(bottom + 0.5))), [&](int y, double a, double b) {
             if (centres(a, b) > 0) {
                 Add(pixels, y, int(std::ceil(a - 0.5)), int(std::ceil(b - 0.5)));
             } else {
                 // A stem too thin to hold a centre still sets the pixel its middle falls in: 3.6
                 // to 4.2 has no centre, its middle 3.9 sets column 3.
                 const int x = int(std::floor((a + b) / 2));
                 Add(pixels, y, x, x + 1);
             }
         });
    // The second pass adds only what the rows miss, strokes lying flat between two row centres. A
    // bar from y 3.6 to 4.2 meets neither 3.5 nor 4.5, and sets row 3 here.
    scan(columns, std::max(bounds.left(), int(std::floor(left - 0.5))),
         std::min(bounds.right() + 1, int(std::ceil(right + 0.5))), [&](int x, double a, double b) {
             const int y = int(std::floor((a + b) / 2));
             if (centres(a, b) == 0 && y >= bounds.top() && y <= bounds.bottom())
                 Add(pixels, y, x, x + 1);
         });
    return pixels;
}

// Collects the runs in a set as the plain fill does, so neither their order nor any overlap counts
// in the comparison. Each call starts with a fresh scratch.
TPixels NewFill(const QPainterPath& outline, const QTransform& toDevice, const QRect& bounds)
{
    TPixels pixels;
    glyphfill::TScratch scratch;
    glyphfill::Fill(outline, toDevice, bounds, scratch, [&](int y, int x0, int x1) { Add(pixels, y, x0, x1); });
    return pixels;
}

struct TFace {
    const char16_t* Name;
    quint8 Style;
    const char16_t* Text;
};

// Every character needs a visible outline, as the test asserts that no path is empty; a space
// would fail it.
const TFace kFaces[] = {
    {u"Arial", 0, u"Ag@%&Q8sw,;"},
    {u"Times New Roman", fsItalic, u"fgjQ&e"},
    {u"宋体", 0, u"订单金额合计客户"},
    {u"黑体", 0, u"數量日期"},
    {u"Tahoma", fsBold, u"0123456789"},
};

// Glyphs of several faces and sizes, placed at whole, half and odd
// fractions of a pixel, far out on a tall picture, turned and slanted.
TEST(GlyphFill, SetsThePixelsOfThePlainScanAtEveryPlacement)
{
    // The fixed seed gives the same placements on each run, so a failure can be repeated.
    QRandomGenerator random(83);
    // Reaches to 1,999,999 both ways, well past the farthest placement near 300,000, so nothing is
    // cut.
    const QRect everywhere(-1000000, -1000000, 3000000, 3000000);
    int glyphs = 0;
    for (const TFace& face : kFaces) {
        for (const int em : {7, 9, 12, 16, 23, 40}) {
            const auto sized = SizedFont(QString::fromUtf16(face.Name), face.Style, em);
            const QString text = QString::fromUtf16(face.Text);
            for (const QChar ch : text) {
                const TSizedFont::TCharGlyph g = sized->CharGlyph(ch.unicode());
                const QPainterPath outline = sized->GlyphPath(g.Face, g.Glyph);
                ASSERT_FALSE(outline.isEmpty()) << QString(ch).toStdString();
                std::vector<QTransform> placements;
                // These loops give 5 * 3 * 4 = 60 placements. The fraction 0.999999 lies just
                // short of the next pixel, and the far offsets leave a double fewer bits for the
                // fraction.
                for (const double fx : {0.0, 0.5, 0.25, 1.0 / 3, 0.999999})
                    for (const double fy : {0.0, 0.5, 0.75})
                        for (const double far : {0.0, 37.0, 12345.0, 224000.0})
                            placements.push_back(QTransform::fromTranslate(far * 0.5 + fx, far + fy));
                for (int i = 0; i < 8; ++i)
                    placements.push_back(QTransform::fromTranslate(random.bounded(300000.0), random.bounded(300000.0)));
                // Calls chained on a QTransform work on the point in reverse: the glyph is turned
                // about its origin first, then moved.
                placements.push_back(QTransform().translate(50.5, 80).rotate(-30));
                placements.push_back(QTransform().translate(7, 1000.25).rotate(-90));
                // In a product the left matrix works first, so the glyph is slanted or scaled
                // before it is moved.
                placements.push_back(QTransform(1, 0, -0.3333, 1, 0, 0) * QTransform::fromTranslate(20.5, 30));
                placements.push_back(QTransform::fromScale(1.7, 0.6) * QTransform::fromTranslate(3, 4));
                for (const QTransform& placement : placements) {
                    // The margin of 3 is part of the cut below. A glyph 12 wide and 16 high gets a
                    // box of 18 by 22; its left edge then moves in by 6 and its bottom up by 11,
                    // which shuts out 3 columns and the lower 8 rows.
                    const QRect box = placement.mapRect(outline.boundingRect()).toAlignedRect().adjusted(-3, -3, 3, 3);
                    // Held to the whole plane, and to a box that cuts the glyph.
                    for (const QRect& bounds : {everywhere, box.adjusted(box.width() / 3, 2, -1, -box.height() / 2)}) {
                        const TPixels expected = ReferenceFill(outline, placement, bounds);
                        ASSERT_EQ(NewFill(outline, placement, bounds), expected)
                            << QString(ch).toStdString() << " em " << em << " at " << placement.dx() << ", "
                            << placement.dy();
                    }
                }
                ++glyphs;
            }
        }
    }
    // Guards against loops that run over nothing: the texts hold 39 characters, at 6 sizes 234
    // glyphs.
    EXPECT_GT(glyphs, 200);
}

// Outlines whose edges cross the lines past the range of int, as a damaged
// file can place them, still fill the picture's pixels they cover, and none
// elsewhere.
TEST(GlyphFill, OutlinesReachingPastTheIntegersFillOnlyWhatTheyCover)
{
    // Columns 0 to 199 and rows 0 to 19.
    const QRect window(0, 0, 200, 20);
    struct TCase {
        const char* name;
        QRectF shape;
        int firstX; // -1: nothing in the window
    };
    const TCase cases[] = {
        {"a bar from inside to far right", QRectF(10.2, 3, 3e9, 4), 10},
        {"a bar from far left to inside", QRectF(-3e9, 3, 3e9 + 150.2, 4), 0},
        {"a box far right", QRectF(2.5e9, 3, 5, 4), -1},
        {"a box far left", QRectF(-2.5e9, 3, 5, 4), -1},
    };
    for (const TCase& c : cases) {
        QPainterPath outline;
        outline.addRect(c.shape);
        TPixels inside;
        glyphfill::TScratch scratch;
        glyphfill::Fill(outline, QTransform(), window, scratch, [&](int y, int x0, int x1) {
            // Runs may reach past the window sideways, and Add inserts pixel by pixel, so they are
            // cut first; otherwise one run could mean billions of insertions.
            Add(inside, y, std::max(x0, window.left()), std::min(x1, window.right() + 1));
        });
        TPixels expected;
        if (c.firstX >= 0) {
            // The minimum is taken before the conversion, as 3e9 does not fit an int. The bar
            // ending at 150.2 gives 150, so column 149 is its last.
            const int end = int(std::min(200.0, std::ceil(c.shape.right() - 0.5)));
            for (int y = 3; y < 7; ++y)
                Add(expected, y, c.firstX, end);
        }
        EXPECT_EQ(inside, expected) << c.name;
    }
}

// Curves are cut into the same points as the toolkit cuts them, to the
// last bit, whatever the placement.
TEST(GlyphFill, CutsCurvesLikeTheToolkit)
{
    const auto sized = SizedFont(QStringLiteral("宋体"), 0, 31);
    QPainterPath shapes;
    // The shapes mix a closed ellipse, a cubic with far-flung control points, a subpath without
    // length and a dense glyph.
    shapes.addEllipse(QRectF(0.3, 0.7, 40.1, 13.9));
    shapes.cubicTo(QPointF(100, -50), QPointF(-60, 70), QPointF(1e-3, 2e-3));
    shapes.moveTo(5, 5);
    shapes.lineTo(5, 5);
    shapes.addPath(sized->GlyphPath(0, sized->CharGlyph(u'鬱').Glyph));
    for (const QTransform& placement :
         {QTransform(), QTransform::fromTranslate(0.5, 1e5 + 0.25), QTransform::fromTranslate(-37.3, 12345.678),
          QTransform::fromTranslate(1e-7, -0.1), QTransform().rotate(17).translate(-3.3, 9.1)}) {
        std::vector<QPolygonF> ours;
        std::vector<QPointF> points;
        glyphfill::ForEachPolygon(shapes, placement, points,
                                  [&](const std::vector<QPointF>& p) { ours.emplace_back(p.begin(), p.end()); });
        const QList<QPolygonF> toolkit = shapes.toSubpathPolygons(placement);
        // A differing count must stop the test, as the loops below index both lists together.
        ASSERT_EQ(ours.size(), size_t(toolkit.size()));
        for (size_t i = 0; i < ours.size(); ++i) {
            ASSERT_EQ(ours[i].size(), toolkit[qsizetype(i)].size()) << i;
            // Comparing the bytes also tells 0.0 from -0.0, which == takes as equal.
            for (qsizetype k = 0; k < ours[i].size(); ++k) {
                // Bit for bit, not within a tolerance.
                EXPECT_EQ(std::memcmp(&ours[i][k], &toolkit[qsizetype(i)][k], sizeof(QPointF)), 0) << i << " " << k;
            }
        }
    }
}

} // namespace
