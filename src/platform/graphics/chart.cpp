#include "platform/graphics/chart.h"

#include "platform/runtime/component_stream.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/typeinfo.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QDataStream>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPath>
#include <QHash>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QSet>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QValueAxis>
#include <QXYSeries>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numeric>
#include <optional>
#include <unordered_set>

namespace platform {

const TTypeInfo& TypeInfoTPanelBevel()
{
    static const auto info = TTypeInfo::Enumeration(
        QStringLiteral("TPanelBevel"),
        {QStringLiteral("bvNone"), QStringLiteral("bvLowered"), QStringLiteral("bvRaised"), QStringLiteral("bvSpace")});
    return info;
}

const TClassInfo& TCustomChart::StaticClassInfo()
{
    using P = TPropBuilder<TCustomChart>;
    using T = TCustomChart;
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TCustomChart"), TComponent::StaticClassInfo(),
        {P::Bool("AxisVisible", &T::AxisVisible, &T::SetAxisVisible).Default(1),
         P::Enum("BevelInner", TypeInfoTPanelBevel(), &T::BevelInner, &T::SetBevelInner).Default(0),
         P::Enum("BevelOuter", TypeInfoTPanelBevel(), &T::BevelOuter, &T::SetBevelOuter).Default(2),
         P::Ordinal("Color", TypeInfoTColor(), &T::Color, &T::SetColor).Default(clBtnFace),
         P::Bool("FrameVisible", &T::FrameVisible, &T::SetFrameVisible).Default(1),
         P::Object("Legend", &T::Legend),
         P::Object("Title", &T::Title),
         P::Bool("View3D", &T::View3D, &T::SetView3D).Default(1),
         P::Object("View3DOptions", &T::View3DOptions),
         P::Bool("View3DWalls", &T::View3DWalls, &T::SetView3DWalls).Default(1)});
    return info;
}

const TClassInfo& TChart::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TChart>(QStringLiteral("TChart"), TCustomChart::StaticClassInfo(), {});
    return info;
}

TCustomChart::TCustomChart(TComponent* owner) : TComponent(owner) {}

TCustomChart::~TCustomChart()
{
    FreeAllSeries();
}

TChartSeries* TCustomChart::Series(int index) const
{
    if (index < 0 || index >= SeriesCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return series_[size_t(index)];
}

int TCustomChart::IndexOfSeries(const TChartSeries* series) const
{
    const auto it = std::find(series_.begin(), series_.end(), series);
    return it == series_.end() ? -1 : int(it - series_.begin());
}

void TCustomChart::AddSeries(TChartSeries* series)
{
    if (series == nullptr)
        return;
    if (series->Owner() != this)
        InsertComponent(series); // joins the list through Notification
    else if (IndexOfSeries(series) < 0)
        series_.push_back(series);
}

void TCustomChart::AdoptSeries()
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* series = DownCast<TChartSeries>(Components(i)); series != nullptr && IndexOfSeries(series) < 0)
            series_.push_back(series);
}

void TCustomChart::SeriesUp(TChartSeries* series)
{
    const int i = IndexOfSeries(series);
    if (i > 0)
        std::swap(series_[size_t(i)], series_[size_t(i - 1)]);
}

void TCustomChart::SeriesDown(TChartSeries* series)
{
    const int i = IndexOfSeries(series);
    if (i >= 0 && i + 1 < SeriesCount())
        std::swap(series_[size_t(i)], series_[size_t(i + 1)]);
}

void TCustomChart::FreeAllSeries()
{
    std::vector<TChartSeries*> doomed;
    doomed.swap(series_);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        delete *it;
    shapes_.clear();
    shapeOwners_.clear();
}

QString TCustomChart::NewSeriesName() const
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Series%1").arg(n);
        bool taken = FindComponent(name) != nullptr;
        for (const TChartSeries* s : series_)
            taken = taken || s->Name().compare(name, Qt::CaseInsensitive) == 0;
        if (!taken)
            return name;
    }
}

void TCustomChart::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opInsert) {
        // A series being constructed is no series yet; AdoptSeries lists it later.
        if (auto* series = DownCast<TChartSeries>(component); series != nullptr && IndexOfSeries(series) < 0)
            series_.push_back(series);
        return;
    }
    // A series being freed is no series any more: it is found by address.
    const auto same = [component](const TChartSeries* s) { return static_cast<const TComponent*>(s) == component; };
    series_.erase(std::remove_if(series_.begin(), series_.end(), same), series_.end());
    for (const TChartSeries*& owner : shapeOwners_)
        if (owner != nullptr && same(owner))
            owner = nullptr;
}

void TCustomChart::GetChildren(const std::function<void(TComponent*)>& proc, TComponent*)
{
    for (TChartSeries* s : series_)
        proc(s);
}

// --- drawing ---------------------------------------------------------------

namespace {

// The labels a category axis keeps: it drops repeated ones. The n-th repeat
// ends in n written in bijective base 2 over two invisible characters, low
// digit first: the first repeat ends in one zero-width space, and the tails
// stay a few characters long however often a label repeats.
QStringList UniqueLabels(QStringList labels)
{
    const auto tail = [](qsizetype repeat) {
        QString text;
        for (; repeat > 0; repeat = (repeat - 1) / 2)
            text += (repeat - 1) % 2 == 0 ? QChar(0x200B) : QChar(0x2060);
        return text;
    };
    QSet<QString> taken;
    taken.reserve(labels.size());
    // Per label, the repeat count its next repeat tries first.
    QHash<QString, qsizetype> repeats;
    for (QString& label : labels) {
        if (taken.contains(label)) {
            qsizetype& repeat = repeats[label];
            QString unique;
            do
                unique = label + tail(++repeat);
            while (taken.contains(unique));
            label = unique;
        }
        taken.insert(label);
    }
    return labels;
}

QString PointLabel(const TChartSeries& series, int index)
{
    const QString& label = series.Points(index).label;
    return label.isEmpty() ? QString::number(index) : label;
}

// Qt Charts labels no category narrower than a pixel or two and draws such
// bars as slivers, yet it keeps a label and an item for every bar, and
// adding n labels to its category axis costs n² comparisons. So a bar series
// with more points than its axis has units reaches Qt Charts as two bars
// per unit of the axis' length (at most kBarRuns pairs), each run's
// lowest and highest value: the value axis spans the same, and no category
// label shows either way. The chart paints such bars itself, a column per
// pixel (see PaintBarColumns).
constexpr qsizetype kBarsDrawnOneByOne = 2000;
constexpr qsizetype kBarRuns = 1000;

// The bars of a series that Qt Charts is given, and the category labels
// they take; empty when every point is a bar of its own. step is the width
// of one point in categories; hideLabels says that the categories given are
// wide enough for labels that the points' own categories leave out.
struct TShownBars {
    std::vector<int> points;
    QStringList labels;
    double step = 1;
    bool hideLabels = false;
};

// The first label of each set of scripts found in labels, and the first
// label holding markup (the axis reads its labels as rich text): the height
// the axis keeps for its labels follows the fonts their scripts take, so a
// picked set of labels keeps that height when it holds these.
QStringList LabelsOfEachScriptSet(const QStringList& labels)
{
    QStringList found;
    QSet<QByteArray> seen;
    std::vector<quint8> scripts;
    for (const QString& label : labels) {
        scripts.clear();
        for (qsizetype i = 0; i < label.size(); ++i) {
            char32_t c = label.at(i).unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < label.size() && label.at(i + 1).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(label.at(i), label.at(i + 1));
                ++i;
            }
            scripts.push_back(quint8(QChar::script(c)));
        }
        std::sort(scripts.begin(), scripts.end());
        QByteArray key(reinterpret_cast<const char*>(scripts.data()),
                       std::unique(scripts.begin(), scripts.end()) - scripts.begin());
        if (label.contains(QLatin1Char('<')) || label.contains(QLatin1Char('&')))
            key = QByteArrayLiteral("markup");
        if (!seen.contains(key)) {
            seen.insert(key);
            found << label;
        }
    }
    return found;
}

TShownBars ShownBars(const TChartSeries& series, double axisLength)
{
    static_assert(QChar::ScriptCount <= 256, "a script is kept in a byte");
    TShownBars shown;
    const qsizetype count = series.Count();
    const double length = std::clamp(axisLength, 1.0, 1.0e5);
    if (count <= std::max(kBarsDrawnOneByOne, qsizetype(std::ceil(length))))
        return shown;
    const qsizetype runs = std::min(kBarRuns, qsizetype(std::ceil(length)));
    shown.hideLabels = double(runs) < length;
    const auto value = [&series](qsizetype index) {
        const TChartPoint& p = series.Points(int(index));
        return p.isNull ? 0.0 : p.value;
    };
    QStringList labels;
    labels.reserve(count);
    for (int i = 0; i < count; ++i)
        labels << PointLabel(series, i);
    shown.points.reserve(size_t(2 * runs));
    QStringList shownLabels;
    shownLabels.reserve(2 * runs);
    for (qsizetype r = 0; r < runs; ++r) {
        const qsizetype from = r * count / runs, to = (r + 1) * count / runs;
        qsizetype low = from, high = from;
        for (qsizetype i = from + 1; i < to; ++i) {
            if (value(i) < value(low))
                low = i;
            if (value(i) > value(high))
                high = i;
        }
        for (const qsizetype i : {std::min(low, high), std::max(low, high)}) {
            shown.points.push_back(int(i));
            shownLabels << labels.at(i);
        }
    }
    // No label shows: which bar carries which is of no matter.
    const QStringList each = LabelsOfEachScriptSet(labels);
    for (qsizetype i = 0; i < each.size() && i < shownLabels.size(); ++i)
        shownLabels[i] = each.at(i);
    shown.labels = UniqueLabels(shownLabels);
    shown.step = double(shown.points.size()) / double(count);
    return shown;
}

} // namespace

QStringList ChartCategoryLabels(const TChartSeries& series)
{
    QStringList labels;
    labels.reserve(series.Count());
    for (int i = 0; i < series.Count(); ++i)
        labels << PointLabel(series, i);
    return UniqueLabels(labels);
}

namespace {

int Nearest(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(RoundTiesToEven(std::clamp(value, -1e9, 1e9)));
}

// The pixel a position in pixels lies in.
int PixelOf(double value)
{
    return std::isfinite(value) ? int(std::floor(std::clamp(value, -1e9, 1e9))) : 0;
}

double PointX(const TChartPoint& p, int index)
{
    return p.hasX ? p.x : double(index);
}

QColor ColorOf(const TChartPoint& p, TColor seriesColor)
{
    return ColorToQColor(p.color != clTeeColor ? p.color : seriesColor);
}

} // namespace

bool TCustomChart::TPointShape::Contains(QPointF pos) const
{
    switch (form) {
    case Form::None: return false;
    case Form::Box: return box.contains(pos);
    case Form::Circle: {
        const QPointF d = pos - box.center();
        return d.x() * d.x() + d.y() * d.y() <= box.width() * box.width() / 4;
    }
    case Form::Outline: return outline.contains(pos);
    }
    return false;
}

QByteArray TCustomChart::RenderKey(double width, double height, double scaleX, double scaleY)
{
    // What the picture is made of: the chart's and its series' properties as
    // they stream, the points of each series and the size.
    TWriter writer;
    writer.WriteComponent(*this);
    QByteArray key = writer.Bytes();
    QDataStream out(&key, QIODevice::Append);
    out << width << height << scaleX << scaleY << reducePoints_;
    for (const TChartSeries* s : series_)
        out << s->PointsRevision();
    return key;
}

namespace {

bool IsBars(TChartSeries::Kind kind)
{
    return kind == TChartSeries::Kind::Bar || kind == TChartSeries::Kind::HorizBar;
}

bool IsXY(TChartSeries::Kind kind)
{
    return kind == TChartSeries::Kind::Line || kind == TChartSeries::Kind::FastLine
           || kind == TChartSeries::Kind::Area || kind == TChartSeries::Kind::Point;
}

// The points with the lowest and highest X and value, in order: what a line
// or scatter series needs to span the axes it will have.
std::vector<int> ExtremePoints(const TChartSeries& series)
{
    int found[4] = {-1, -1, -1, -1};
    for (int i = 0; i < series.Count(); ++i) {
        const TChartPoint& p = series.Points(i);
        if (p.isNull)
            continue;
        const double x = PointX(p, i);
        const auto at = [&series](int k) { return PointX(series.Points(k), k); };
        if (found[0] < 0) {
            std::fill(std::begin(found), std::end(found), i);
            continue;
        }
        if (x < at(found[0]))
            found[0] = i;
        if (x > at(found[1]))
            found[1] = i;
        if (p.value < series.Points(found[2]).value)
            found[2] = i;
        if (p.value > series.Points(found[3]).value)
            found[3] = i;
    }
    std::vector<int> points(std::begin(found), std::end(found));
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (!points.empty() && points.front() < 0)
        points.clear();
    return points;
}

// The points of a line or area series that show at a pixel column's width:
// of each run of points in one column, the first, the lowest, the highest
// and the last. A scatter series keeps the last point drawn in each pixel,
// which lies on top of the others there. column and row give a point's
// pixel; the extremes stay, so the axes span the same.
std::vector<int> PointsThatShow(const TChartSeries& series, bool scatter, int columns, int rows,
                                const std::function<QPoint(double, double)>& pixel)
{
    std::vector<int> kept = ExtremePoints(series);
    if (scatter) {
        std::vector<bool> taken(size_t(columns) * size_t(rows));
        for (int i = series.Count(); i-- > 0;) {
            const TChartPoint& p = series.Points(i);
            if (p.isNull)
                continue;
            const QPoint at = pixel(PointX(p, i), p.value);
            const size_t cell = size_t(std::clamp(at.y(), 0, rows - 1)) * size_t(columns)
                                + size_t(std::clamp(at.x(), 0, columns - 1));
            if (!taken[cell]) {
                taken[cell] = true;
                kept.push_back(i);
            }
        }
    } else {
        int column = 0, first = -1, last = -1, low = -1, high = -1;
        const auto close = [&] {
            if (first >= 0)
                kept.insert(kept.end(), {first, low, high, last});
        };
        for (int i = 0; i < series.Count(); ++i) {
            const TChartPoint& p = series.Points(i);
            if (p.isNull)
                continue;
            const QPoint at = pixel(PointX(p, i), p.value);
            if (first < 0 || at.x() != column) {
                close();
                column = at.x();
                first = low = high = i;
            }
            last = i;
            if (p.value < series.Points(low).value)
                low = i;
            if (p.value > series.Points(high).value)
                high = i;
        }
        close();
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    return kept;
}

// Of the points shown (in order), those a drawing of only the pixels in
// part needs: of a scatter series the points within reach of it; of a line
// or area series whose X runs one way, those in the columns within reach and
// both ends of every line that crosses them, so that the part shows what
// every point shows. Nothing is left out of a line or area whose X turns
// back. reach is in pixels; scatter and pixel as for PointsThatShow.
std::vector<int> PointsInPart(const TChartSeries& series, std::vector<int> shown, bool scatter, QRect part, int reach,
                              const std::function<QPoint(double, double)>& pixel)
{
    const QRect near = part.adjusted(-reach, -reach, reach, reach);
    const auto at = [&](int i) { return pixel(PointX(series.Points(i), i), series.Points(i).value); };
    std::erase_if(shown, [&series](int i) { return series.Points(i).isNull; });
    if (scatter) {
        std::erase_if(shown, [&](int i) { return !near.contains(at(i)); });
        return shown;
    }
    int direction = 0;
    for (size_t k = 1; k < shown.size(); ++k) {
        const double from = PointX(series.Points(shown[k - 1]), shown[k - 1]);
        const double to = PointX(series.Points(shown[k]), shown[k]);
        const int step = to > from ? 1 : to < from ? -1 : 0;
        if (step != 0 && direction != 0 && step != direction)
            return shown;
        direction = step != 0 ? step : direction;
    }
    // Left of the columns, in them, right of them.
    std::vector<int> side(shown.size());
    for (size_t k = 0; k < shown.size(); ++k) {
        const int column = at(shown[k]).x();
        side[k] = column < near.left() ? -1 : column > near.right() ? 1 : 0;
    }
    std::vector<int> kept;
    for (size_t k = 0; k < shown.size(); ++k)
        if (side[k] == 0 || (k > 0 && side[k - 1] != side[k]) || (k + 1 < shown.size() && side[k + 1] != side[k]))
            kept.push_back(shown[k]);
    return kept;
}

// Paints an area series as Qt Charts does (the region under its line down to
// the plot's bottom, filled and outlined in the series' brush and pen,
// clipped to the plot), but in small shapes: a rasteriser's work grows with
// the square of the edges a row of pixels crosses, and a zoomed line of
// thousands of points crosses a row hundreds of times. The region is filled
// a strip of pixel columns at a time from the points that reach the strip,
// its outline stroked a few segments at a time, each run overlapping the
// next by a segment so that every corner is joined as in one stroke. line
// holds the points in the layout's units, plot the plot area; part and scale
// place the picture painted. A line whose X turns back is painted whole.
// Returns the most points one shape held.
int PaintAreaInPieces(QPainter& painter, const QPen& pen, const QBrush& brush, std::vector<QPointF> line,
                      const QRectF& plot, QRect part, QSizeF scale)
{
    if (line.empty())
        return 0;
    if (line.front().x() > line.back().x())
        std::reverse(line.begin(), line.end());
    const bool ordered = std::is_sorted(line.begin(), line.end(),
                                        [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    painter.save();
    painter.translate(-part.topLeft());
    painter.scale(scale.width(), scale.height());
    painter.setClipRect(plot);
    int longest = 0;
    // The region between points from and to, closed along the plot's bottom.
    const auto region = [&](size_t from, size_t to) {
        QPainterPath path(line[from]);
        for (size_t k = from + 1; k <= to; ++k)
            path.lineTo(line[k]);
        path.lineTo(line[to].x(), plot.bottom());
        path.lineTo(line[from].x(), plot.bottom());
        path.closeSubpath();
        longest = std::max(longest, int(to - from + 1));
        return path;
    };
    if (!ordered) {
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawPath(region(0, line.size() - 1));
        painter.restore();
        return longest;
    }
    // Every edge of the region lies under its outline, which with a solid
    // opaque pen three pixels wide or more covers whatever antialiasing would
    // shade along them (up to a pixel and a half away): the region is then
    // filled without, for a fraction of the cost.
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    const double penPixels = pen.isCosmetic() ? pen.widthF() : pen.widthF() * std::min(scale.width(), scale.height());
    const bool edgesCovered = pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern
                              && pen.color().alpha() == 255 && penPixels >= 3;
    painter.setRenderHint(QPainter::Antialiasing, antialiased && !edgesCovered);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    constexpr int kStrip = 16;
    for (int x = 0; x < part.width(); x += kStrip) {
        const double left = (part.x() + x) / scale.width();
        const double right = (part.x() + std::min(x + kStrip, part.width())) / scale.width();
        if (line.back().x() < left || line.front().x() > right)
            continue;
        const auto lower = [](const QPointF& p, double at) { return p.x() < at; };
        // The last point left of the strip and the first right of it.
        size_t from = size_t(std::lower_bound(line.begin(), line.end(), left, lower) - line.begin());
        from = from > 0 ? from - 1 : 0;
        const size_t to =
            std::min(size_t(std::lower_bound(line.begin(), line.end(), right, lower) - line.begin()), line.size() - 1);
        painter.save();
        painter.setClipRect(QRectF(left, part.y() / scale.height(), right - left, part.height() / scale.height()),
                            Qt::IntersectClip);
        painter.drawPath(region(from, to));
        painter.restore();
    }
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The outline: a run for each unit of the layout the line passes, from
    // the point before it to the point after it, so that a part of a
    // drawing is stroked in the same runs as the whole; and one closing it
    // along the bottom.
    const auto run = [&](const QPointF* from, size_t count) {
        painter.drawPolyline(from, int(count));
        longest = std::max(longest, int(count));
    };
    size_t start = 0;
    for (size_t k = 1; k < line.size(); ++k)
        if (std::floor(line[k].x()) != std::floor(line[k - 1].x()) && k - 1 > start) {
            run(line.data() + start, k - start + 1);
            start = k - 1;
        }
    run(line.data() + start, line.size() - start);
    const size_t last = line.size() - 1;
    const QPointF closing[] = {line[last > 0 ? last - 1 : 0], line[last], QPointF(line[last].x(), plot.bottom()),
                               QPointF(line[0].x(), plot.bottom()), line[0], line[std::min<size_t>(1, last)]};
    run(closing, std::size(closing));
    painter.restore();
    return longest;
}

// Keeps the legend entry of a series the chart paints itself in the look the
// series had, once Qt Charts is left to draw nothing of it.
void KeepLegendLook(QChart& chart, QAbstractSeries* series, const QPen& pen, const QBrush& brush)
{
    for (QLegendMarker* marker : chart.legend()->markers(series)) {
        marker->setPen(pen);
        marker->setBrush(brush);
    }
}

// Markers at least this many pixels across are stamped; smaller ones cost
// Qt Charts little, and a copy placed a quarter pixel off shows at their size.
constexpr double kStampedMarker = 20;

// Stamps the markers of a scatter series at the given points, in order, as
// Qt Charts paints them (a circle in the series' pen and the point's colour,
// within the plot, none whose point lies outside it), but draws each
// colour's circle once per quarter pixel of its position and copies it: at
// a high zoom thousands of markers a hundred pixels across overlap in a
// part. at gives a point in the picture's pixels, scale the pixels per unit
// of the layout. Returns the circles drawn.
int StampMarkers(QPainter& painter, const TChartSeries& series, const QScatterSeries& scatter,
                 const std::vector<int>& points, const std::function<QPointF(double, double)>& at, QSizeF scale,
                 const QRectF& plot)
{
    const QPen pen = scatter.pen();
    const double size = scatter.markerSize();
    const int reach = int(std::ceil((size + pen.widthF()) / 2 * std::max(scale.width(), scale.height()))) + 2;
    const int side = 2 * reach + 3;
    const QRect picture(QPoint(0, 0), painter.device() != nullptr ? QSize(painter.device()->width(),
                                                                          painter.device()->height())
                                                                    : QSize());
    constexpr int kSteps = 4;
    QHash<QPair<QRgb, int>, QImage> stamps;
    int drawnStamps = 0;
    const QColor own = scatter.brush().color();
    // Qt Charts places a marker half its pen's width up and left of its point.
    const QPointF shift(pen.widthF() / 2 * scale.width(), pen.widthF() / 2 * scale.height());
    painter.save();
    painter.setClipRect(plot);
    for (const int p : points) {
        const TChartPoint& point = series.Points(p);
        const QPointF position = at(PointX(point, p), point.value);
        if (!plot.contains(position) || !QRectF(picture).adjusted(-reach, -reach, reach, reach).contains(position))
            continue;
        const QPointF centre = position - shift;
        const QColor fill = point.color != clTeeColor ? ColorToQColor(point.color) : own;
        const int fx = int(std::floor((centre.x() - std::floor(centre.x())) * kSteps));
        const int fy = int(std::floor((centre.y() - std::floor(centre.y())) * kSteps));
        QImage& stamp = stamps[{fill.rgba(), fy * kSteps + fx}];
        if (stamp.isNull()) {
            stamp = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
            stamp.fill(Qt::transparent);
            QPainter draw(&stamp);
            draw.setRenderHint(QPainter::Antialiasing);
            draw.translate(reach + 1 + (fx + 0.5) / kSteps, reach + 1 + (fy + 0.5) / kSteps);
            draw.scale(scale.width(), scale.height());
            draw.setPen(pen);
            draw.setBrush(fill);
            draw.drawEllipse(QRectF(-size / 2, -size / 2, size, size));
            ++drawnStamps;
        }
        painter.drawImage(QPoint(int(std::floor(centre.x())) - reach - 1, int(std::floor(centre.y())) - reach - 1),
                          stamp);
    }
    painter.restore();
    return drawnStamps;
}

// The first point of each slice a pie is given: each of the first legendRoom
// points, which the legend may name, is a slice of its own, and so is each
// point whose arc is a pixel or more at radius pixels; runs of narrower ones
// become one slice each, a pixel wide.
std::vector<int> PieSlicesThatShow(const TChartSeries& series, double radius, int legendRoom)
{
    const auto value = [&series](int i) { return series.Points(i).isNull ? 0.0 : series.Points(i).value; };
    double sum = 0;
    for (int i = 0; i < series.Count(); ++i)
        sum += value(i);
    std::vector<int> firsts;
    const auto arc = [&](int i) { return sum != 0 ? std::abs(value(i) / sum) * 2 * M_PI * radius : 0.0; };
    for (int i = 0; i < series.Count();) {
        firsts.push_back(i);
        double width = arc(i);
        ++i;
        if (i - 1 < legendRoom)
            continue;
        while (width < 1 && i < series.Count() && i >= legendRoom && arc(i) < 1)
            width += arc(i++);
    }
    return firsts;
}

// A shape painted for a point, in whole pixels, with its colour: a later
// shape of the same key covers an earlier one.
struct TShapeKey {
    std::array<int, 7> values;
    bool operator==(const TShapeKey&) const = default;
};

struct TShapeKeyHash {
    size_t operator()(const TShapeKey& key) const
    {
        size_t h = 0;
        for (const int v : key.values)
            h = h * 1000003u ^ size_t(uint(v));
        return h;
    }
};

// The directions, in degrees clockwise from twelve o'clock, in which a
// rectangle lies as seen from a pie's centre, as far as the pie reaches.
struct TViewAngles {
    bool all = false;
    bool none = false;
    double from = 0, span = 0;

    bool Meets(double start, double width) const
    {
        if (all || none)
            return all;
        // Where the slice starts, in degrees after the view starts.
        double after = std::fmod(start - from, 360.0);
        if (after < 0)
            after += 360;
        return after <= span || after + width >= 360;
    }
};

TViewAngles ViewAngles(const QRectF& seen, QPointF centre, double radius)
{
    if (seen.contains(centre))
        return {true, false, 0, 0};
    const double nearX = std::clamp(centre.x(), seen.left(), seen.right());
    const double nearY = std::clamp(centre.y(), seen.top(), seen.bottom());
    if (std::hypot(nearX - centre.x(), nearY - centre.y()) > radius)
        return {false, true, 0, 0};
    // The rectangle does not hold the centre, so its corners span less than
    // a half turn: the view is the circle less the widest gap between them.
    std::array<double, 4> angles{};
    const QPointF corners[] = {seen.topLeft(), seen.topRight(), seen.bottomLeft(), seen.bottomRight()};
    for (size_t k = 0; k < 4; ++k) {
        const double a = std::atan2(corners[k].x() - centre.x(), centre.y() - corners[k].y()) * 180 / M_PI;
        angles[k] = a < 0 ? a + 360 : a;
    }
    std::sort(angles.begin(), angles.end());
    double gap = angles[0] + 360 - angles[3];
    double from = angles[0];
    for (size_t k = 1; k < 4; ++k)
        if (angles[k] - angles[k - 1] > gap) {
            gap = angles[k] - angles[k - 1];
            from = angles[k];
        }
    return {false, false, from, 360 - gap};
}

// Paints the slices of a reduced pie that Qt Charts was given as one, its
// slice rest: each slice of the points from one of firsts to the next, where
// it meets part (the pixels drawn, of a picture of px by py pixels a unit),
// with the pen Qt Charts gives slices. painter draws in the layout's units,
// pixels is its transform to the part's pixels. shape gets the outline of
// every slice, those Qt Charts drew included. Returns the slices outlined.
template <class Shape>
qsizetype PaintPieRest(QPainter& painter, const QTransform& pixels, const TChartSeries& series, const QPieSeries& pie,
                       const QRectF& plot, const std::vector<int>& firsts, qsizetype rest, const QPen& pen, QRect part,
                       double px, double py, const Shape& shape)
{
    const double radius = std::min(plot.width(), plot.height()) / 2 * pie.pieSize();
    const QPointF centre(plot.left() + plot.width() * pie.horizontalPosition(),
                         plot.top() + plot.height() * pie.verticalPosition());
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    const auto wedge = [&](double start, double span) {
        QPainterPath path(centre);
        path.arcTo(box, 90 - start, -span);
        path.closeSubpath();
        return path;
    };
    const QList<QPieSlice*> slices = pie.slices();
    for (qsizetype k = 0; k < rest; ++k)
        shape(firsts[size_t(k)], wedge(slices.at(k)->startAngle(), slices.at(k)->angleSpan()));
    const QPieSlice* all = slices.at(rest);
    const double total = all->value();
    const double pixelsPerUnit = std::min(px, py);
    // A border and its shaded edge reach a little beyond the slice.
    const double margin = (2 + pen.widthF()) / pixelsPerUnit;
    const QRectF seen(part.x() / px, part.y() / py, part.width() / px, part.height() / py);
    const TViewAngles view = ViewAngles(seen.adjusted(-margin, -margin, margin, margin), centre, radius + margin);
    // Where each slice starts, in degrees after the rest starts, and its colour.
    std::vector<double> starts;
    std::vector<QRgb> colours;
    std::vector<QPainterPath> bordered;
    double before = 0;
    for (size_t k = size_t(rest); k < firsts.size(); ++k) {
        const size_t end = k + 1 < firsts.size() ? size_t(firsts[k + 1]) : size_t(series.Count());
        const auto [color, sum] = series.PieSlice(size_t(firsts[k]), end);
        const double after = total != 0 ? all->angleSpan() * before / total : 0;
        const double span = total != 0 ? all->angleSpan() * sum / total : 0;
        before += sum;
        if (span <= 0)
            continue;
        const QPainterPath path = wedge(all->startAngle() + after, span);
        shape(firsts[k], path);
        starts.push_back(after);
        colours.push_back(color.rgba());
        // As Qt Charts' slices are (see Render), one three pixels wide or
        // more is bordered; a narrower one shows its colour alone.
        if (span * M_PI / 180 * radius * pixelsPerUnit >= 3 && view.Meets(all->startAngle() + after, span))
            bordered.push_back(path);
    }
    if (starts.empty())
        return 0;
    // The slices fill the pixels whose middles they hold, the rim shaded by
    // how far it crosses a pixel: thousands of slices meet at the centre, and
    // painting each there would cost its length in pixels, at any zoom.
    const QRect area = QRectF(box.left() * px, box.top() * py, box.width() * px, box.height() * py)
                           .toAlignedRect()
                           .adjusted(-1, -1, 1, 1)
                       & part;
    if (area.isEmpty())
        return 0;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    const double from = all->startAngle(), width = all->angleSpan();
    for (int y = 0; y < area.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
        const double v = (area.y() + y + 0.5) / py - centre.y();
        for (int x = 0; x < area.width(); ++x) {
            const double u = (area.x() + x + 0.5) / px - centre.x();
            const double coverage = std::clamp((radius - std::hypot(u, v)) * pixelsPerUnit + 0.5, 0.0, 1.0);
            if (coverage <= 0)
                continue;
            double angle = std::atan2(u, -v) * 180 / M_PI - from;
            angle -= 360 * std::floor(angle / 360);
            if (angle >= width)
                continue;
            const auto at = std::upper_bound(starts.begin(), starts.end(), angle);
            const QRgb colour = colours[size_t(std::max<std::ptrdiff_t>(at - starts.begin() - 1, 0))];
            const int alpha = qRound(coverage * qAlpha(colour));
            line[x] = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha));
        }
    }
    painter.save();
    painter.setTransform(pixels);
    painter.drawImage(area.topLeft(), layer);
    painter.restore();
    // The border keeps its width in pixels at any zoom: thousands of
    // borders stroked ten pixels wide at 1000 % cost seconds.
    QPen border = pen;
    border.setCosmetic(true);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    for (const QPainterPath& path : bordered)
        painter.drawPath(path);
    return qsizetype(bordered.size());
}

} // namespace

QImage TCustomChart::Render(double width, double height, double scaleX, double scaleY, QRect part)
{
    const int w = std::max(1, Nearest(width * scaleX));
    const int h = std::max(1, Nearest(height * scaleY));
    const QRect whole(0, 0, w, h);
    part = part.isValid() && part.intersects(whole) ? part & whole : whole;
    // Qt Charts draws through the widgets' graphics scene, which needs the
    // widgets application; a program without one gets a blank picture.
    const bool drawable =
        width > 0 && height > 0 && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    // A page drawn again (each repaint and scroll step of a preview) gets the
    // picture it got last, with the points' shapes of that drawing, as long
    // as nothing it was made of changed; small pictures only are kept.
    // The parts of one drawing size are kept side by side, so that the
    // scroll steps of a chart too large to keep whole find the strips they
    // show drawn.
    QByteArray key;
    if (drawable && qint64(part.width()) * part.height() <= kKeptPicturePixels) {
        key = RenderKey(width, height, scaleX, scaleY);
        if (key == renderedKey_) {
            const auto kept = std::find_if(rendered_.begin(), rendered_.end(),
                                           [part](const TKeptPart& k) { return k.part == part; });
            if (kept != rendered_.end()) {
                std::rotate(rendered_.begin(), kept, kept + 1);
                return rendered_.front().image;
            }
        } else {
            renderedKey_.clear();
            rendered_.clear();
        }
    } else {
        renderedKey_.clear();
        rendered_.clear();
    }
    QImage image(part.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    shapes_.assign(series_.size(), {});
    shapeOwners_.assign(series_.begin(), series_.end());
    plotArea_ = QRectF();
    drawnPoints_ = 0;
    markersPainted_ = 0;
    longestAreaPath_ = 0;
    if (!drawable)
        return image;

    QGraphicsScene scene;
    auto* chart = new QChart(); // the scene frees it
    scene.addItem(chart);
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->setAnimationOptions(QChart::NoAnimation);
    if (color_ == clNone) {
        chart->setBackgroundVisible(false);
    } else {
        chart->setBackgroundBrush(ColorToQColor(color_));
        chart->setBackgroundPen(frameVisible_ ? QPen(Qt::black) : QPen(Qt::NoPen));
    }
    chart->setPlotAreaBackgroundVisible(view3DWalls_);
    chart->setPlotAreaBackgroundBrush(QColor(0xF0, 0xF0, 0xF0));
    chart->setPlotAreaBackgroundPen(QPen(Qt::gray));
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setTitle(title_.Visible() ? title_.Text() : QString());
    chart->legend()->setVisible(legend_.Visible());
    chart->legend()->setAlignment(Qt::AlignRight);

    // Pixels per unit of the layout.
    const double px = double(w) / width, py = double(h) / height;
    // A line's pen is a unit or two wide at any zoom: drawn larger than its
    // layout, a line or area shows its points a unit of the layout at a
    // time, as it shows them a pixel at a time at its size. Thousands of
    // points a pen's width apart, stroked over each other at a high zoom,
    // cost Qt Charts minutes.
    const int lineCell = std::max(1, int(std::floor(std::min(px, py))));
    std::vector<QAbstractSeries*> drawn(series_.size(), nullptr);
    std::vector<TColor> colors(series_.size());
    std::vector<TShownBars> shownBars(series_.size());
    std::vector<std::vector<int>> shownSlices(series_.size());
    // Per reduced pie, the slice of Qt Charts that stands for the slices
    // after those the legend may name, which the chart paints; -1 for none.
    std::vector<qsizetype> restSlice(series_.size(), -1);
    // The line and scatter series given their extremes only, until the axes
    // tell which of their points show.
    std::vector<bool> reducedLater(series_.size(), false);
    // Per scatter series whose markers the chart stamps, the points stamped.
    std::vector<std::vector<int>> stamped(series_.size());
    // Per area series the chart paints, the points of its line and the
    // pen and brush Qt Charts gave it.
    std::vector<std::vector<int>> areaLines(series_.size());
    std::vector<std::optional<std::pair<QPen, QBrush>>> areaLooks(series_.size());
    const TChartSeries* categories = nullptr;
    QStringList categoryLabels;
    bool hideCategoryLabels = false;
    bool anyAxes = false;
    for (size_t i = 0; i < series_.size(); ++i) {
        const TChartSeries& s = *series_[i];
        colors[i] = s.SeriesColor() != clTeeColor ? s.SeriesColor() : ChartPaletteColor(i);
        if (!s.Active())
            continue;
        const auto kind = s.SeriesKind();
        std::vector<int> shown;
        if (IsBars(kind) && reducePoints_) {
            shownBars[i] = ShownBars(s, kind == TChartSeries::Kind::Bar ? width : height);
            shown = shownBars[i].points;
        } else if (kind == TChartSeries::Kind::Pie && reducePoints_) {
            // The legend lists slices in rows of at least ten units.
            const int legendRoom = legend_.Visible() ? int(height / 10) + 2 : 0;
            shownSlices[i] = PieSlicesThatShow(s, std::min(w, h) / 2.0, legendRoom);
            if (qsizetype(shownSlices[i].size()) < s.Count()) {
                // Qt Charts makes a legend entry and a graphics item for
                // every slice, at a cost per slice many times that of
                // painting it: it is given the slices the legend may name
                // and one for all the others, which the chart paints where
                // the part drawn shows them (see PaintPieRest).
                restSlice[i] = std::min(qsizetype(legendRoom), qsizetype(shownSlices[i].size()) - 1);
                shown.assign(shownSlices[i].begin(), shownSlices[i].begin() + restSlice[i] + 1);
            } else {
                shownSlices[i].clear();
            }
        } else if (IsXY(kind) && reducePoints_ && (s.Count() > 4 * (w / lineCell) || part != whole)) {
            shown = ExtremePoints(s);
            reducedLater[i] = !shown.empty();
        }
        std::unique_ptr<QAbstractSeries> qs = s.CreateQtSeries(colors[i], shown);
        drawn[i] = qs.get();
        chart->addSeries(qs.release());
        if (kind != TChartSeries::Kind::Pie)
            anyAxes = true;
        if (categories == nullptr && IsBars(kind)) {
            categories = &s;
            categoryLabels = shownBars[i].points.empty() ? ChartCategoryLabels(s) : shownBars[i].labels;
            hideCategoryLabels = shownBars[i].hideLabels;
        }
    }
    if (anyAxes) {
        chart->createDefaultAxes();
        if (categories != nullptr) {
            for (QAbstractAxis* axis : chart->axes()) {
                if (auto* cat = qobject_cast<QBarCategoryAxis*>(axis)) {
                    cat->clear();
                    cat->append(categoryLabels);
                    if (hideCategoryLabels)
                        cat->setLabelsBrush(Qt::transparent);
                }
            }
        }
        // Qt cuts a category label to the room left after its neighbour's
        // text, so all but the first few end as "…"; the labels stand whole.
        for (QAbstractAxis* axis : chart->axes()) {
            axis->setVisible(axisVisible_);
            axis->setTruncateLabels(false);
        }
    }
    chart->setGeometry(QRectF(0, 0, width, height));
    chart->layout()->activate();
    plotArea_ = chart->plotArea();
    const QRectF plot(plotArea_.left() * px, plotArea_.top() * py, plotArea_.width() * px, plotArea_.height() * py);

    // Bars narrower than two pixels, which Qt Charts washes out to nothing,
    // are painted by the chart a pixel column at a time; Qt Charts keeps
    // their legend entry.
    std::vector<bool> barColumns(series_.size(), false);
    std::vector<QPen> restPens(series_.size());
    // A series given fewer points keeps the axes' span: Qt Charts fits the
    // axes to the points it holds.
    std::vector<std::pair<QValueAxis*, std::pair<qreal, qreal>>> spans;
    for (QAbstractAxis* axis : chart->axes())
        if (auto* value = qobject_cast<QValueAxis*>(axis))
            spans.push_back({value, {value->min(), value->max()}});
    for (size_t i = 0; i < series_.size(); ++i) {
        QAbstractSeries* qs = drawn[i];
        if (qs == nullptr)
            continue;
        const TChartSeries& s = *series_[i];
        const auto kind = s.SeriesKind();
        if (reducedLater[i]) {
            // The axes span the same with every point: which of them show
            // follows from where they fall.
            const QPointF origin = chart->mapToPosition(QPointF(0, 0), qs);
            const QPointF unit = chart->mapToPosition(QPointF(1, 1), qs) - origin;
            const auto pixel = [&](double x, double y) {
                return QPoint(PixelOf((origin.x() + x * unit.x()) * px), PixelOf((origin.y() + y * unit.y()) * py));
            };
            const bool scatter = kind == TChartSeries::Kind::Point;
            const int cell = scatter ? 1 : lineCell;
            const auto inCells = [&](double x, double y) {
                const QPoint at = pixel(x, y);
                return QPoint(int(std::floor(double(at.x()) / cell)), int(std::floor(double(at.y()) / cell)));
            };
            std::vector<int> shown(size_t(s.Count()));
            if (s.Count() > 4 * (w / cell))
                shown = PointsThatShow(s, scatter, w / cell + 1, h / cell + 1, inCells);
            else
                std::iota(shown.begin(), shown.end(), 0);
            // A part (a tile of a chart drawn at a high zoom) is given what
            // meets it: Qt Charts strokes and fills a series whole for every
            // part, at a cost growing with the zoom. Its markers and pens
            // reach a few units beyond a point.
            if (part != whole)
                shown = PointsInPart(s, std::move(shown), scatter, part, int(std::ceil(16 * std::max(px, py))), pixel);
            if (scatter && !s.Marks()->Visible()
                && static_cast<QScatterSeries*>(qs)->markerSize() * std::min(px, py) >= kStampedMarker) {
                // Qt Charts paints every marker as a shape of its own, a
                // hundred pixels across at a high zoom; the chart stamps
                // them (see StampMarkers) and Qt Charts keeps the legend.
                stamped[i] = std::move(shown);
                shown.clear();
            } else if (kind == TChartSeries::Kind::Area && !s.Marks()->Visible()) {
                // Qt Charts fills and outlines an area as one shape, whose
                // rasterising slows with the square of the edges a row of
                // pixels crosses: the chart paints it in small pieces (see
                // PaintAreaInPieces) and Qt Charts keeps the legend. Left
                // without points, it would outline the plot's left edge.
                auto* area = static_cast<QAreaSeries*>(qs);
                areaLooks[i].emplace(area->pen(), area->brush());
                area->setPen(Qt::NoPen);
                area->setBrush(Qt::NoBrush);
                KeepLegendLook(*chart, qs, areaLooks[i]->first, areaLooks[i]->second);
                areaLines[i] = std::move(shown);
                shown.clear();
            }
            s.RefillQtSeries(qs, colors[i], shown);
        }
        if (auto* pie = qobject_cast<QPieSeries*>(qs)) {
            // Qt Charts washes a slice a few pixels wide out to white under a
            // black border: such a slice is bordered in its own colour.
            const double radius = std::min(plot.width(), plot.height()) / 2 * pie->pieSize();
            for (QPieSlice* slice : pie->slices())
                if (slice->angleSpan() * M_PI / 180 * radius < 3)
                    slice->setBorderColor(slice->color());
            if (restSlice[i] >= 0 && restSlice[i] < pie->count()) {
                // The rest is the chart's to paint, with the pen Qt Charts
                // gives its slices; it is no entry of the legend.
                QPieSlice* rest = pie->slices().at(restSlice[i]);
                restPens[i] = rest->pen();
                rest->setColor(Qt::transparent);
                rest->setBorderColor(Qt::transparent);
                rest->setLabelVisible(false);
                const QList<QLegendMarker*> markers = chart->legend()->markers(qs);
                if (restSlice[i] < markers.size())
                    markers.at(restSlice[i])->setVisible(false);
            }
        }
        if (IsBars(kind)) {
            auto* bars = static_cast<QAbstractBarSeries*>(qs);
            QBarSet* set = bars->barSets().at(0);
            const double along = kind == TChartSeries::Kind::Bar ? plot.width() : plot.height();
            const bool narrow = set->count() > 0 && along / set->count() * bars->barWidth() < 2;
            if (reducePoints_ && (narrow || !shownBars[i].points.empty())) {
                barColumns[i] = true;
                const QPen pen = set->pen();
                const QBrush brush = set->brush();
                set->setColor(Qt::transparent);
                set->setBorderColor(Qt::transparent);
                KeepLegendLook(*chart, qs, pen, brush);
            }
        }
        if (auto* xy = qobject_cast<QXYSeries*>(qs))
            drawnPoints_ += xy->count() + int(stamped[i].size());
        else if (auto* area = qobject_cast<QAreaSeries*>(qs))
            drawnPoints_ += area->upperSeries()->count() + int(areaLines[i].size());
        else if (auto* pie = qobject_cast<QPieSeries*>(qs))
            drawnPoints_ += pie->count();
        else if (auto* bars = qobject_cast<QAbstractBarSeries*>(qs); bars != nullptr && !barColumns[i])
            drawnPoints_ += bars->barSets().at(0)->count();
    }

    for (const auto& [axis, span] : spans)
        axis->setRange(span.first, span.second);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), part.size()),
                 QRectF(part.x() / px, part.y() / py, part.width() / px, part.height() / py), Qt::IgnoreAspectRatio);
    // The areas and markers the chart paints in Qt Charts' stead.
    for (size_t i = 0; i < series_.size(); ++i) {
        if (areaLines[i].empty() && stamped[i].empty())
            continue;
        const QPointF origin = chart->mapToPosition(QPointF(0, 0), drawn[i]);
        const QPointF unit = chart->mapToPosition(QPointF(1, 1), drawn[i]) - origin;
        const auto layout = [&](double x, double y) { return QPointF(origin.x() + x * unit.x(), origin.y() + y * unit.y()); };
        const TChartSeries& s = *series_[i];
        if (!areaLines[i].empty()) {
            std::vector<QPointF> line;
            line.reserve(areaLines[i].size());
            for (const int p : areaLines[i])
                line.push_back(layout(PointX(s.Points(p), p), s.Points(p).value));
            longestAreaPath_ = std::max(longestAreaPath_,
                                        PaintAreaInPieces(painter, areaLooks[i]->first, areaLooks[i]->second,
                                                          std::move(line), plotArea_, part, QSizeF(px, py)));
        } else {
            const auto at = [&](double x, double y) {
                const QPointF l = layout(x, y);
                return QPointF(l.x() * px - part.x(), l.y() * py - part.y());
            };
            markersPainted_ += StampMarkers(painter, s, *static_cast<QScatterSeries*>(drawn[i]), stamped[i], at,
                                            QSizeF(px, py), QRectF(plot).translated(-part.topLeft()));
        }
    }
    painter.translate(-part.topLeft());
    const QTransform pixels = painter.transform();
    painter.scale(px, py);

    // The points' shapes, the bars with colours of their own, and the kinds
    // Qt Charts has no series for.
    for (size_t i = 0; i < series_.size(); ++i) {
        QAbstractSeries* qs = drawn[i];
        if (qs == nullptr)
            continue;
        const TChartSeries& s = *series_[i];
        std::vector<TPointShape>& shapes = shapes_[i];
        shapes.resize(size_t(s.Count()));
        const auto box = [&shapes](int p, const QRectF& rect) {
            shapes[size_t(p)] = {TPointShape::Form::Box, rect, {}};
        };
        const auto circle = [&shapes](int p, QPointF centre, double radius) {
            shapes[size_t(p)] = {TPointShape::Form::Circle,
                                 QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), {}};
        };
        const auto outline = [&shapes](int p, const QPainterPath& path) {
            shapes[size_t(p)] = {TPointShape::Form::Outline, path.boundingRect(), path};
        };
        // Positions map to the layout linearly on every axis the chart has;
        // asking Qt Charts costs a search of its axes each time.
        const QPointF origin = chart->mapToPosition(QPointF(0, 0), qs);
        const QPointF unit = chart->mapToPosition(QPointF(1, 1), qs) - origin;
        const auto map = [&](double x, double y) { return QPointF(origin.x() + x * unit.x(), origin.y() + y * unit.y()); };
        const auto kind = s.SeriesKind();
        const bool bars = IsBars(kind);
        const bool vertical = kind == TChartSeries::Kind::Bar;
        // Per pixel column along a bar axis, the lowest and highest value
        // and the point whose bar reaches farthest.
        struct TColumn {
            double low = 0, high = 0;
            int farthest = -1;
        };
        std::vector<TColumn> columns(barColumns[i] ? size_t(std::ceil(vertical ? plot.right() : plot.bottom())) + 1 : 0);
        // Which points the chart paints: the last of those painted alike.
        std::vector<bool> painted;
        if (!bars && kind != TChartSeries::Kind::Pie && !IsXY(kind)) {
            painted.assign(size_t(s.Count()), !reducePoints_);
            std::unordered_set<TShapeKey, TShapeKeyHash> seen;
            const auto whole = [&](QPointF at) { return QPoint(Nearest(at.x() * px), Nearest(at.y() * py)); };
            for (int p = s.Count(); reducePoints_ && p-- > 0;) {
                const TChartPoint& point = s.Points(p);
                if (point.isNull)
                    continue;
                const double x = PointX(point, p);
                TShapeKey key{{int(point.color), 0, 0, 0, 0, 0, 0}};
                QPoint a, b, c;
                switch (kind) {
                case TChartSeries::Kind::Gantt:
                    a = whole(map(x, point.value + 0.3));
                    b = whole(map(point.x1, point.value - 0.3));
                    if (point.nextTask >= 0 && point.nextTask < s.Count() && point.nextTask != p)
                        c = whole(map(s.Points(point.nextTask).x, s.Points(point.nextTask).value));
                    else
                        c = QPoint(INT_MIN, INT_MIN);
                    break;
                case TChartSeries::Kind::Arrow:
                    a = whole(map(x, point.value));
                    b = whole(map(point.x1, point.y1));
                    break;
                case TChartSeries::Kind::Bubble:
                    a = whole(map(x, point.value));
                    b = QPoint(Nearest(std::abs(map(x, point.value + point.x1).y() - map(x, point.value).y()) * py), 0);
                    break;
                default:
                    if (p + 1 >= s.Count() || p % 2 != 0)
                        continue;
                    a = whole(map(x, point.value));
                    b = whole(map(PointX(s.Points(p + 1), p + 1), s.Points(p + 1).value));
                    break;
                }
                key.values = {int(point.color), a.x(), a.y(), b.x(), b.y(), c.x(), c.y()};
                painted[size_t(p)] = seen.insert(key).second;
            }
        }
        const QList<QPieSlice*> slices =
            kind == TChartSeries::Kind::Pie ? static_cast<QPieSeries*>(qs)->slices() : QList<QPieSlice*>();
        if (restSlice[i] >= 0 && restSlice[i] < slices.size()) {
            painter.save();
            drawnPoints_ += PaintPieRest(painter, pixels, s, *static_cast<QPieSeries*>(qs), chart->plotArea(),
                                         shownSlices[i], restSlice[i], restPens[i], part, px, py, outline);
            painter.restore();
            continue;
        }
        // The slice a pie's point lies in, the slice's total and the total
        // before the point.
        int slice = -1, sliceFirst = 0, sliceEnd = 0;
        double sliceSum = 0, before = 0;
        painter.save();
        // The shapes the chart paints have hard edges: a shape painted over
        // one just like it then leaves the picture as it was, so only the
        // last of them needs painting.
        // Lines thinner than a pixel would be shaded by their width instead.
        const double hairline = std::max(1.0, 1.0 / std::min(px, py));
        if (!painted.empty())
            painter.setRenderHint(QPainter::Antialiasing, false);
        if (bars) {
            // Qt Charts keeps its bars inside the plot area.
            painter.setClipRect(chart->plotArea());
            painter.setPen(static_cast<QAbstractBarSeries*>(qs)->barSets().at(0)->pen());
        }
        for (int p = 0; p < s.Count(); ++p) {
            const TChartPoint& point = s.Points(p);
            if (kind == TChartSeries::Kind::Pie) {
                const std::vector<int>& firsts = shownSlices[i];
                const bool starts = firsts.empty() || std::binary_search(firsts.begin(), firsts.end(), p);
                if (starts) {
                    ++slice;
                    before = 0;
                    sliceSum = 0;
                    int end = s.Count();
                    if (firsts.empty())
                        end = p + 1;
                    else if (size_t(slice + 1) < firsts.size())
                        end = firsts[size_t(slice + 1)];
                    for (int k = p; k < end; ++k)
                        sliceSum += s.Points(k).isNull ? 0.0 : s.Points(k).value;
                    sliceFirst = p;
                    sliceEnd = end;
                }
            }
            if (point.isNull && kind != TChartSeries::Kind::Pie)
                continue;
            const double x = PointX(point, p);
            const QColor color = ColorOf(point, colors[i]);
            const bool paint = painted.empty() || painted[size_t(p)];
            if (paint && !painted.empty())
                ++drawnPoints_;
            switch (kind) {
            case TChartSeries::Kind::Bar:
            case TChartSeries::Kind::HorizBar: {
                const double step = shownBars[i].points.empty() ? 1 : shownBars[i].step;
                const double at = (p + 0.5) * step - 0.5;
                const double half = static_cast<QAbstractBarSeries*>(qs)->barWidth() / 2 * step;
                const QPointF a = vertical ? map(at - half, 0) : map(0, at - half);
                const QPointF b = vertical ? map(at + half, point.value) : map(point.value, at + half);
                const QRectF bar = QRectF(a, b).normalized();
                box(p, bar);
                if (barColumns[i]) {
                    const double from = vertical ? bar.left() * px : bar.top() * py;
                    const double to = vertical ? bar.right() * px : bar.bottom() * py;
                    const int first = std::clamp(int(std::floor(from)), 0, int(columns.size()) - 1);
                    const int last = std::clamp(std::max(first, int(std::ceil(to)) - 1), 0, int(columns.size()) - 1);
                    for (int c = first; c <= last; ++c) {
                        TColumn& column = columns[size_t(c)];
                        if (column.farthest < 0) {
                            column = {point.value, point.value, p};
                            continue;
                        }
                        column.low = std::min(column.low, point.value);
                        column.high = std::max(column.high, point.value);
                        if (std::abs(point.value) > std::abs(s.Points(column.farthest).value))
                            column.farthest = p;
                    }
                } else if (point.color != clTeeColor) {
                    painter.setBrush(color);
                    painter.drawRect(bar);
                }
                break;
            }
            case TChartSeries::Kind::Pie: {
                auto* pie = static_cast<QPieSeries*>(qs);
                // The points of a merged slice, under a pixel each, are found
                // as its first.
                const bool merged = sliceEnd - sliceFirst > 1;
                const double value = merged ? sliceSum : point.isNull ? 0.0 : point.value;
                const double share = sliceSum != 0 && !merged ? before / sliceSum : 0;
                const double width = sliceSum != 0 ? value / sliceSum : 0;
                before += value;
                if (slice >= slices.size() || (merged && p != sliceFirst))
                    break;
                const QPieSlice* qslice = slices.at(slice);
                const QRectF plot = chart->plotArea();
                const double radius = std::min(plot.width(), plot.height()) / 2 * pie->pieSize();
                const QPointF centre(plot.left() + plot.width() * pie->horizontalPosition(),
                                     plot.top() + plot.height() * pie->verticalPosition());
                const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
                const double span = qslice->angleSpan() * width;
                if (span <= 0)
                    break;
                QPainterPath path(centre);
                path.arcTo(box, 90 - qslice->startAngle() - qslice->angleSpan() * share, -span);
                path.closeSubpath();
                outline(p, path);
                break;
            }
            case TChartSeries::Kind::Gantt: {
                const QPointF a = map(x, point.value + 0.3);
                const QPointF b = map(point.x1, point.value - 0.3);
                const QRectF bar = QRectF(a, b).normalized();
                box(p, bar);
                if (!paint)
                    break;
                painter.fillRect(bar, color);
                painter.setPen(QPen(Qt::black, hairline));
                painter.drawRect(bar);
                if (point.nextTask >= 0 && point.nextTask < s.Count() && point.nextTask != p) {
                    const TChartPoint& next = s.Points(point.nextTask);
                    painter.drawLine(QPointF(bar.right(), bar.center().y()), map(next.x, next.value));
                }
                break;
            }
            case TChartSeries::Kind::Arrow: {
                // An arrow painted over by one just like it is found as that one.
                if (!paint)
                    break;
                const QPointF a = map(x, point.value);
                const QPointF b = map(point.x1, point.y1);
                QPainterPath path(a);
                path.lineTo(b);
                QPainterPathStroker stroker;
                stroker.setWidth(6);
                outline(p, stroker.createStroke(path));
                painter.setPen(QPen(color, std::max(2.0, hairline)));
                painter.drawLine(a, b);
                const QLineF line(b, a);
                QLineF head1 = line;
                head1.setLength(8);
                head1.setAngle(line.angle() + 25);
                QLineF head2 = line;
                head2.setLength(8);
                head2.setAngle(line.angle() - 25);
                painter.drawLine(head1);
                painter.drawLine(head2);
                break;
            }
            case TChartSeries::Kind::Bubble: {
                const QPointF c = map(x, point.value);
                const double r = std::abs(map(x, point.value + point.x1).y() - c.y());
                circle(p, c, std::max(r, 3.0));
                if (!paint)
                    break;
                painter.setPen(QPen(Qt::black, hairline));
                painter.setBrush(color);
                painter.drawEllipse(c, r, r);
                break;
            }
            case TChartSeries::Kind::Shape: {
                if (p + 1 >= s.Count() || p % 2 != 0)
                    break;
                const TChartPoint& other = s.Points(p + 1);
                const QRectF shape = QRectF(map(x, point.value), map(PointX(other, p + 1), other.value)).normalized();
                box(p, shape);
                if (!paint)
                    break;
                painter.setPen(QPen(Qt::black, hairline));
                painter.setBrush(ColorToQColor(colors[i]));
                painter.drawRect(shape);
                break;
            }
            default: circle(p, map(x, point.value), 5); break;
            }
        }
        if (barColumns[i]) {
            // Each column from the axis to its farthest value, in the colour
            // of the bar that reaches there.
            painter.setTransform(pixels);
            painter.setPen(Qt::NoPen);
            const auto along = [&](double value) {
                return vertical ? map(0, value).y() * py : map(value, 0).x() * px;
            };
            for (size_t c = 0; c < columns.size(); ++c) {
                const TColumn& column = columns[c];
                if (column.farthest < 0)
                    continue;
                const double a = along(std::min(0.0, column.low)), b = along(std::max(0.0, column.high));
                const double from = std::min(a, b), to = std::max(a, b);
                painter.fillRect(vertical ? QRectF(double(c), from, 1, to - from) : QRectF(from, double(c), to - from, 1),
                                 ColorOf(s.Points(column.farthest), colors[i]));
                ++drawnPoints_;
            }
        }
        painter.restore();
    }
    painter.end();
    if (!key.isEmpty()) {
        renderedKey_ = key;
        rendered_.insert(rendered_.begin(), {part, image});
        qint64 pixels = 0;
        for (size_t k = 0; k < rendered_.size(); ++k) {
            pixels += qint64(rendered_[k].part.width()) * rendered_[k].part.height();
            if (pixels > kKeptPartsPixels) {
                rendered_.resize(std::max<size_t>(k, 1));
                break;
            }
        }
    }
    return image;
}

int TCustomChart::Clicked(int seriesIndex, QPointF pos) const
{
    if (seriesIndex < 0 || size_t(seriesIndex) >= shapes_.size() || size_t(seriesIndex) >= series_.size()
        || shapeOwners_[size_t(seriesIndex)] != series_[size_t(seriesIndex)])
        return -1;
    const std::vector<TPointShape>& shapes = shapes_[size_t(seriesIndex)];
    // The last drawn lies on top.
    for (size_t p = shapes.size(); p-- > 0;)
        if (shapes[p].Contains(pos))
            return int(p);
    return -1;
}

} // namespace platform
