/*
 * Stores the points and look of chart series, publishes their properties and those of the chart's
 * settings objects through type records, and turns a series into the Qt Charts object that draws
 * it. Points enter through Add, AddNull and AddXY, on which the Gantt, arrow and bubble calls
 * build, and land in one vector per series whose revision number is renewed on change.
 * CreateQtSeries reads that vector and picks the Qt class from SeriesKind(); RefillQtSeries later
 * swaps the points of a line, area or scatter series in place. A point's own colour wins over the
 * series' colour, which wins over the chart's choice or the palette.
 */
#include "platform/graphics/chart_series.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/typeinfo.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QScatterSeries>
#include <QHash>
#include <QVariant>
#include <algorithm>
#include <atomic>

namespace platform {

// Defines the type record of a class that adds no properties to its base. The record is a
// function-local static, built on the first call, and its initialiser asks for the base's record,
// so a base is ready before its descendants whatever order they are used in. The recorded name is
// the C++ class name itself, so renaming the class renames the record.
#define KELVORA_PLAIN_INFO(Class, Base)                                                                                \
    const TClassInfo& Class::StaticClassInfo()                                                                         \
    {                                                                                                                  \
        static const TClassInfo info = TClassInfo::Plain(QStringLiteral(#Class), Base::StaticClassInfo(), {});         \
        return info;                                                                                                   \
    }

KELVORA_PLAIN_INFO(TChartAxisTitle, TPersistent)
KELVORA_PLAIN_INFO(TChartAxis, TPersistent)
KELVORA_PLAIN_INFO(TTeeGradient, TPersistent)
KELVORA_PLAIN_INFO(TChartWall, TPersistent)
KELVORA_PLAIN_INFO(TTeeBrush, TBrush)
KELVORA_PLAIN_INFO(TTeePen, TPen)
KELVORA_PLAIN_INFO(TSeriesPointer, TPersistent)
KELVORA_PLAIN_INFO(TChartLegend, TCustomChartLegend)

#undef KELVORA_PLAIN_INFO

const TClassInfo& TChartValueList::StaticClassInfo()
{
    using P = TPropBuilder<TChartValueList>;
    using T = TChartValueList;
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TChartValueList"), TPersistent::StaticClassInfo(),
                                                     {P::Bool("DateTime", &T::DateTime, &T::SetDateTime).Default(0)});
    return info;
}

void TChartValueList::Assign(const TPersistent* source)
{
    if (auto* s = DownCast<const TChartValueList>(source))
        dateTime_ = s->dateTime_;
    else
        TPersistent::Assign(source);
}

const TClassInfo& TCustomChartLegend::StaticClassInfo()
{
    using P = TPropBuilder<TCustomChartLegend>;
    using T = TCustomChartLegend;
    // The default repeats the initial value of visible_ in the header; the two have to change
    // together. The same holds for the other defaults given in these records.
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TCustomChartLegend"), TPersistent::StaticClassInfo(),
                          {P::Bool("Visible", &T::Visible, &T::SetVisible).Default(1)});
    return info;
}

void TCustomChartLegend::Assign(const TPersistent* source)
{
    if (auto* s = DownCast<const TCustomChartLegend>(source))
        visible_ = s->visible_;
    else
        TPersistent::Assign(source);
}

const TClassInfo& TChartTitle::StaticClassInfo()
{
    using P = TPropBuilder<TChartTitle>;
    using T = TChartTitle;
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TChartTitle"), TPersistent::StaticClassInfo(),
        {P::String("Text", &T::Text, &T::SetText).Stored([](const TObject& o) {
             return static_cast<const T&>(o).Text() != u"TChart";
         }),
         P::Bool("Visible", &T::Visible, &T::SetVisible).Default(1)});
    return info;
}

void TChartTitle::Assign(const TPersistent* source)
{
    if (auto* s = DownCast<const TChartTitle>(source)) {
        text_ = s->text_;
        visible_ = s->visible_;
    } else {
        TPersistent::Assign(source);
    }
}

const TClassInfo& TSeriesMarks::StaticClassInfo()
{
    using P = TPropBuilder<TSeriesMarks>;
    using T = TSeriesMarks;
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TSeriesMarks"), TPersistent::StaticClassInfo(),
                                                     {P::Bool("Visible", &T::Visible, &T::SetVisible).Default(0)});
    return info;
}

void TSeriesMarks::Assign(const TPersistent* source)
{
    if (auto* s = DownCast<const TSeriesMarks>(source))
        visible_ = s->visible_;
    else
        TPersistent::Assign(source);
}

const TClassInfo& TView3DOptions::StaticClassInfo()
{
    using P = TPropBuilder<TView3DOptions>;
    using T = TView3DOptions;
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TView3DOptions"), TPersistent::StaticClassInfo(),
                          {P::Integer("Elevation", &T::Elevation, &T::SetElevation).Default(345),
                           P::Bool("Orthogonal", &T::Orthogonal, &T::SetOrthogonal).Default(1),
                           P::Integer("Rotation", &T::Rotation, &T::SetRotation).Default(345)});
    return info;
}

void TView3DOptions::Assign(const TPersistent* source)
{
    if (auto* s = DownCast<const TView3DOptions>(source)) {
        elevation_ = s->elevation_;
        rotation_ = s->rotation_;
        orthogonal_ = s->orthogonal_;
    } else {
        TPersistent::Assign(source);
    }
}

// Marks, XValues and YValues are published with a getter alone: the series owns these objects as
// members, so they are edited in place and not replaced by another object.
const TClassInfo& TChartSeries::StaticClassInfo()
{
    using P = TPropBuilder<TChartSeries>;
    using T = TChartSeries;
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TChartSeries"), TComponent::StaticClassInfo(),
        {P::Bool("Active", &T::Active, &T::SetActive).Default(1),
         P::Object("Marks", &T::Marks),
         P::Ordinal("SeriesColor", TypeInfoTColor(), &T::SeriesColor, &T::SetSeriesColor).Default(clTeeColor),
         P::String("Title", &T::Title, &T::SetTitle),
         P::Object("XValues", &T::XValues),
         P::Object("YValues", &T::YValues)});
    return info;
}

// Works like the macro for the settings objects, but goes through TClassInfo::Component, which is
// also given the class as a template argument. The series listed below add no properties to those
// of their base.
#define KELVORA_SERIES_INFO(Class, Base)                                                                               \
    const TClassInfo& Class::StaticClassInfo()                                                                         \
    {                                                                                                                  \
        static const TClassInfo info =                                                                                 \
            TClassInfo::Component<Class>(QStringLiteral(#Class), Base::StaticClassInfo(), {});                         \
        return info;                                                                                                   \
    }

KELVORA_SERIES_INFO(TCustomSeries, TChartSeries)
KELVORA_SERIES_INFO(TLineSeries, TCustomSeries)
KELVORA_SERIES_INFO(TPointSeries, TCustomSeries)
KELVORA_SERIES_INFO(TAreaSeries, TCustomSeries)
KELVORA_SERIES_INFO(TCustomBarSeries, TChartSeries)
KELVORA_SERIES_INFO(TBarSeries, TCustomBarSeries)
KELVORA_SERIES_INFO(THorizBarSeries, TCustomBarSeries)
KELVORA_SERIES_INFO(TCircledSeries, TChartSeries)
KELVORA_SERIES_INFO(TPieSeries, TCircledSeries)
KELVORA_SERIES_INFO(TFastLineSeries, TChartSeries)
KELVORA_SERIES_INFO(TArrowSeries, TPointSeries)
KELVORA_SERIES_INFO(TBubbleSeries, TPointSeries)
KELVORA_SERIES_INFO(TChartShape, TChartSeries)

#undef KELVORA_SERIES_INFO

const TClassInfo& TGanttSeries::StaticClassInfo()
{
    using P = TPropBuilder<TGanttSeries>;
    // StartValues returns the same object as the inherited XValues, so a change through one name
    // shows under the other. EndValues is a separate list that the Gantt series holds itself.
    static const TClassInfo info =
        TClassInfo::Component<TGanttSeries>(QStringLiteral("TGanttSeries"), TPointSeries::StaticClassInfo(),
                                            {P::Object("EndValues", &TGanttSeries::EndValues),
                                             P::Object("StartValues", &TGanttSeries::StartValues)});
    return info;
}

// The bases TChartSeries, TCustomSeries, TCustomBarSeries and TCircledSeries are left out of the
// list. A new concrete series has to be added here to be found by name.
void RegisterChartClasses()
{
    RegisterClasses({&TLineSeries::StaticClassInfo(), &TPointSeries::StaticClassInfo(),
                     &TAreaSeries::StaticClassInfo(), &TBarSeries::StaticClassInfo(),
                     &THorizBarSeries::StaticClassInfo(), &TPieSeries::StaticClassInfo(),
                     &TFastLineSeries::StaticClassInfo(), &TGanttSeries::StaticClassInfo(),
                     &TArrowSeries::StaticClassInfo(), &TBubbleSeries::StaticClassInfo(),
                     &TChartShape::StaticClassInfo()});
}

namespace {

// Hands out numbers from one counter shared by all series, which is what keeps two series from
// ever holding the same revision. The first number given is 1. The counter is atomic, so series
// made on different threads still get different numbers.
quint64 NextPointsRevision()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

} // namespace

TChartSeries::TChartSeries(TComponent* owner) : TComponent(owner), pointsRevision_(NextPointsRevision()) {}

// Has to be called by each method that alters points_, or whatever was made from the old points
// would still look current.
void TChartSeries::PointsChanged()
{
    pointsRevision_ = NextPointsRevision();
}

// Also serves as the range check of the methods that change a point: they call it first, so a bad
// index throws before anything is altered.
const TChartPoint& TChartSeries::Points(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return points_[size_t(index)];
}

// Leaves hasX false, so the point is drawn at its index: the third point added this way gets X 2.
void TChartSeries::Add(double value, const QString& label, TColor color)
{
    TChartPoint p;
    p.value = value;
    p.label = label;
    p.color = color;
    points_.push_back(std::move(p));
    PointsChanged();
}

// The null point keeps its place in the vector, so the points after it keep their indices and with
// them the X values derived from those. Its value stays 0 and its colour automatic.
void TChartSeries::AddNull(const QString& label)
{
    TChartPoint p;
    p.label = label;
    p.isNull = true;
    points_.push_back(std::move(p));
    PointsChanged();
}

void TChartSeries::AddXY(double x, double y, const QString& label, TColor color)
{
    // Add puts the point at the end and renews the revision; the X value is then filled into that
    // same last point, so no second renewal is made.
    Add(y, label, color);
    points_.back().x = x;
    points_.back().hasX = true;
}

void TChartSeries::Delete(int index)
{
    // Called for its range check alone; erasing at an index outside the vector would be undefined
    // behaviour.
    Points(index);
    // The points behind the erased one move down by one index, so those without an X of their own
    // also move one step left when drawn.
    points_.erase(points_.begin() + index);
    PointsChanged();
}

void TChartSeries::Clear()
{
    points_.clear();
    PointsChanged();
}

void TChartSeries::SetValueColor(int index, TColor color)
{
    Points(index);
    points_[size_t(index)].color = color;
    PointsChanged();
}

// Accepts any series as the source, whatever its kind, and copies the points unchanged.
// SeriesKind() stays that of the target, so x1 and y1 are then read the target's way: a bubble's
// radius would be taken as a Gantt bar's end.
void TChartSeries::Assign(const TPersistent* source)
{
    auto* s = DownCast<const TChartSeries>(source);
    if (s == nullptr) {
        TComponent::Assign(source);
        return;
    }
    points_ = s->points_;
    // The copy gets a revision of its own and not the source's, since the two series can change
    // separately from here on.
    PointsChanged();
    active_ = s->active_;
    title_ = s->title_;
    seriesColor_ = s->seriesColor_;
    marks_.Assign(&s->marks_);
    xValues_.Assign(&s->xValues_);
    yValues_.Assign(&s->yValues_);
}

void TGanttSeries::AddGantt(double start, double end, double y, const QString& label)
{
    // The bar gets no colour of its own and so follows the series. The start is kept as the
    // point's X and y as its value.
    AddXY(start, y, label, clTeeColor);
    // Points returns a const reference, but the vector it refers to is not const here, so writing
    // through the cast is allowed. Count() - 1 is the point AddXY has just added.
    TChartPoint& p = const_cast<TChartPoint&>(Points(Count() - 1));
    p.x1 = end;
}

void TGanttSeries::SetNextTask(int index, int value)
{
    const_cast<TChartPoint&>(Points(index)).nextTask = value;
    PointsChanged();
}

void TGanttSeries::Assign(const TPersistent* source)
{
    // The base copies the points, with their ends and next tasks, and the start values, which are
    // its X values. That leaves the end values, copied when the source is a Gantt series too.
    TPointSeries::Assign(source);
    if (auto* s = DownCast<const TGanttSeries>(source))
        endValues_.Assign(&s->endValues_);
}

void TArrowSeries::AddArrow(double x0, double y0, double x1, double y1, const QString& label, TColor color)
{
    // The tail goes into the point's X and value, the head into x1 and y1.
    AddXY(x0, y0, label, color);
    TChartPoint& p = const_cast<TChartPoint&>(Points(Count() - 1));
    p.x1 = x1;
    p.y1 = y1;
}

void TBubbleSeries::AddBubble(double x, double y, double radius, const QString& label, TColor color)
{
    AddXY(x, y, label, color);
    // The radius travels in x1, where CreateQtSeries reads it to work out the space the bubble
    // needs.
    const_cast<TChartPoint&>(Points(Count() - 1)).x1 = radius;
}

TColor ChartPaletteColor(size_t index)
{
    static const TColor palette[] = {clRed,    clGreen, clYellow, clBlue,   clGray,   clFuchsia, clTeal, clNavy,
                                     clMaroon, clLime,  clOlive,  clPurple, clSilver, clAqua,    clBlack};
    // The 15 colours repeat: index 14 gives clBlack, 15 gives clRed again and 16 clGreen.
    return palette[index % std::size(palette)];
}

namespace {

QColor PointColor(const TChartPoint& p, TColor seriesColor)
{
    return ColorToQColor(p.color != clTeeColor ? p.color : seriesColor);
}

// The index passed in has to be the point's place in points_, not its place among the points
// shown, or a thinned-out series would be squeezed to the left.
double PointX(const TChartPoint& p, size_t index)
{
    return p.hasX ? p.x : double(index);
}

} // namespace

namespace {

// The points named (every point when every is set), in order, as a line,
// area or scatter series holds them: null points are left out.
void FillXYSeries(QXYSeries& xy, const std::vector<TChartPoint>& points, TColor own, std::span<const int> shown,
                  bool every)
{
    QList<QPointF> positions;
    // Keyed by the position in the Qt series, which differs from the index in points once a null
    // point has been skipped.
    QHash<int, QHash<QXYSeries::PointConfiguration, QVariant>> configurations;
    const auto add = [&](size_t i) {
        const TChartPoint& p = points[i];
        if (p.isNull)
            return;
        // Must run before the append, while positions.size() is still the index this point is
        // about to get. With the points 4, null and a red 7, the red one is configured at position
        // 1 but drawn at X 2, its index in points.
        if (p.color != clTeeColor)
            configurations[int(positions.size())][QXYSeries::PointConfiguration::Color] = PointColor(p, own);
        positions.append(QPointF(PointX(p, i), p.value));
    };
    if (every) {
        positions.reserve(qsizetype(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            add(i);
    } else {
        // An index that names a null point adds nothing, so the series can end up shorter than
        // shown. The indices are used unchecked and have to lie within points.
        positions.reserve(qsizetype(shown.size()));
        for (const int i : shown)
            add(size_t(i));
    }
    xy.replace(positions);
    // Replaces the whole table, so colours left from an earlier fill don't stick to the new points
    // at the same positions.
    xy.setPointsConfiguration(configurations);
}

// An area series is not itself a QXYSeries; its points sit in its upper line. Bar and pie series
// give null.
QXYSeries* XYOf(QAbstractSeries* series)
{
    if (auto* area = qobject_cast<QAreaSeries*>(series))
        return area->upperSeries();
    return qobject_cast<QXYSeries*>(series);
}

} // namespace

TColor TChartSeries::OwnColor(TColor color) const
{
    // The series' own colour comes first, then the one the chart offers, then red when both are
    // automatic.
    return seriesColor_ != clTeeColor ? seriesColor_ : (color != clTeeColor ? color : clRed);
}

void TChartSeries::RefillQtSeries(QAbstractSeries* series, TColor color, std::span<const int> shown) const
{
    // Passes false for every, so an empty shown empties the series here, whereas CreateQtSeries
    // takes an empty shown to mean all points. Bar and pie series are left as they are.
    if (QXYSeries* xy = XYOf(series))
        FillXYSeries(*xy, points_, OwnColor(color), shown, false);
}

std::pair<QColor, double> TChartSeries::PieSlice(size_t first, size_t end) const
{
    // Slices without a colour of their own take the palette's, one each;
    // a slice of several points takes the colour of the largest.
    const auto valueOf = [this](size_t i) { return points_[i].isNull ? 0.0 : points_[i].value; };
    double sum = 0;
    size_t largest = first;
    // An end beyond the points is cut to their number. The comparison is strict, so of equal
    // values the first one gives the colour: 3, 5, 5 sums to 13 and takes the colour of the second
    // point.
    for (size_t i = first; i < end && i < points_.size(); ++i) {
        sum += valueOf(i);
        if (valueOf(i) > valueOf(largest))
            largest = i;
    }
    // Reached when first lies beyond the last point, as in an empty series; the colour returned is
    // then an invalid QColor.
    if (largest >= points_.size())
        return {QColor(), 0};
    // The palette goes by the largest point's index in the series, not by the slice's number. A
    // slice of points 4 to 6 whose largest is 5 takes palette entry 5, clFuchsia, the colour that
    // point would have as a slice of its own.
    return {PointColor(points_[largest], seriesColor_ != clTeeColor ? seriesColor_ : ChartPaletteColor(largest)), sum};
}

std::unique_ptr<QAbstractSeries> TChartSeries::CreateQtSeries(TColor color, std::span<const int> shown) const
{
    // The legend names a series by its title, or by its own name without one:
    // an empty entry would show a colour without a word.
    const QString title = title_.isEmpty() ? Name() : title_;
    const TColor own = OwnColor(color);
    std::unique_ptr<QAbstractSeries> series;
    switch (SeriesKind()) {
    case Kind::Bar:
    case Kind::HorizBar: {
        // One set in the series' colour: a bar with a colour of its own is
        // painted over it by the chart, so a highlighted or coloured bar
        // costs no set of its own.
        std::unique_ptr<QAbstractBarSeries> bars;
        if (SeriesKind() == Kind::HorizBar)
            bars = std::make_unique<QHorizontalBarSeries>();
        else
            bars = std::make_unique<QBarSeries>();
        auto* set = new QBarSet(title);
        set->setColor(ColorToQColor(own));
        set->setBorderColor(Qt::black);
        // A null point becomes a bar of 0 instead of being dropped, so the bar at position k still
        // belongs to the k-th point shown.
        const auto append = [set](const TChartPoint& p) { set->append(p.isNull ? 0 : p.value); };
        if (shown.empty())
            std::for_each(points_.begin(), points_.end(), append);
        for (const int index : shown)
            append(points_[size_t(index)]);
        // Hands the set over to the bar series, which deletes it from then on.
        bars->append(set);
        series = std::move(bars);
        break;
    }
    case Kind::Pie: {
        auto pie = std::make_unique<QPieSeries>();
        const size_t slices = shown.empty() ? points_.size() : shown.size();
        for (size_t k = 0; k < slices; ++k) {
            const size_t from = shown.empty() ? k : size_t(shown[k]);
            // A slice runs up to the next slice's first point, and the last one to the end of the
            // points. With 8 points and shown 0, 3, 5 the slices are 0 to 2, 3 to 4 and 5 to 7.
            // The indices therefore have to be in rising order.
            const size_t to = shown.empty() ? k + 1 : (k + 1 < shown.size() ? size_t(shown[k + 1]) : points_.size());
            const auto [color, sum] = PieSlice(from, to);
            // A slice of several points carries the label of its first one, though its colour
            // comes from the largest.
            QPieSlice* slice = pie->append(points_[from].label, sum);
            slice->setColor(color);
            slice->setBorderColor(Qt::black);
            slice->setLabelVisible(marks_.Visible());
        }
        series = std::move(pie);
        break;
    }
    case Kind::Gantt:
    case Kind::Arrow:
    case Kind::Bubble:
    case Kind::Shape: {
        // The chart paints these; the placeholder spans the box of their
        // positions, which two of its corners give the axes.
        double left = 0, right = 0, bottom = 0, top = 0;
        bool any = false;
        const auto cover = [&](double x, double y) {
            // The first position sets all four sides; starting from the zeros instead would pull
            // the origin into every box.
            left = any ? std::min(left, x) : x;
            right = any ? std::max(right, x) : x;
            bottom = any ? std::min(bottom, y) : y;
            top = any ? std::max(top, y) : y;
            any = true;
        };
        // Goes through all the points: shown has no effect on these kinds.
        for (size_t i = 0; i < points_.size(); ++i) {
            const TChartPoint& p = points_[i];
            if (p.isNull)
                continue;
            const double x = PointX(p, i);
            cover(x, p.value);
            // A bar reaches half a unit above and below its height. One from 2 to 5 at height 1
            // gives a box of X 2 to 5 and Y 0.5 to 1.5.
            if (SeriesKind() == Kind::Gantt) {
                cover(p.x1, p.value - 0.5);
                cover(p.x1, p.value + 0.5);
            } else if (SeriesKind() == Kind::Arrow) {
                cover(p.x1, p.y1);
            } else if (SeriesKind() == Kind::Bubble) {
                // Opposite corners of the square around the circle are enough: a bubble at (3, 10)
                // with radius 2 covers X 1 to 5 and Y 8 to 12.
                cover(x - p.x1, p.value - p.x1);
                cover(x + p.x1, p.value + p.x1);
            }
        }
        auto extent = std::make_unique<QScatterSeries>();
        // Without a point that isn't null there is no box, and the placeholder stays empty.
        if (any) {
            extent->append(left, bottom);
            extent->append(right, top);
        }
        extent->setColor(Qt::transparent);
        extent->setBorderColor(Qt::transparent);
        extent->setMarkerSize(0.1);
        series = std::move(extent);
        break;
    }
    default: {
        std::unique_ptr<QXYSeries> xy;
        // Point gets a scatter series; Line, FastLine and Area all start as a QLineSeries.
        if (SeriesKind() == Kind::Point) {
            auto scatter = std::make_unique<QScatterSeries>();
            scatter->setMarkerSize(9);
            scatter->setBorderColor(Qt::black);
            xy = std::move(scatter);
        } else {
            xy = std::make_unique<QLineSeries>();
        }
        xy->setColor(ColorToQColor(own));
        // An empty shown turns into every, the opposite of what RefillQtSeries does with it.
        FillXYSeries(*xy, points_, own, shown, shown.empty());
        xy->setPointLabelsVisible(marks_.Visible());
        if (SeriesKind() == Kind::Area) {
            // The area series draws its upper line, which it takes over.
            auto* upper = static_cast<QLineSeries*>(xy.release());
            auto area = std::make_unique<QAreaSeries>(upper);
            // Makes the line a child of the area, so deleting the area deletes it too.
            upper->setParent(area.get());
            area->setColor(ColorToQColor(own));
            area->setBorderColor(Qt::black);
            series = std::move(area);
        } else {
            series = std::move(xy);
        }
        break;
    }
    }
    series->setName(title);
    // An inactive series is still built in full and merely hidden.
    series->setVisible(active_);
    return series;
}

} // namespace platform
