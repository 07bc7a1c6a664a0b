/*
 * Gives the chart classes their run-time class information and turns a series' stored points into
 * a Qt Charts object. Points are added, deleted and read by index on TChartSeries. CreateQtSeries
 * then asks the virtual SeriesKind which Qt class to build, copies the points into it and applies
 * the title and visibility last. The result is a snapshot, so a later change to the points shows
 * only after another call.
 */
#include "platform/chart_series.h"

#include "platform/exceptions.h"
#include "platform/typeinfo.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QScatterSeries>

namespace platform {

// The function-local static builds the class information on first use, and the call to the base's
// StaticClassInfo makes sure the base's exists first. That way no order of initialisation between
// source files matters.
#define KELVORA_PLAIN_INFO(Class, Base)                                                                                \
    const TClassInfo& Class::StaticClassInfo()                                                                         \
    {                                                                                                                  \
        static const TClassInfo info = TClassInfo::Plain(QStringLiteral(#Class), Base::StaticClassInfo(), {});         \
        return info;                                                                                                   \
    }

KELVORA_PLAIN_INFO(TChartValueList, TPersistent)
KELVORA_PLAIN_INFO(TChartAxisTitle, TPersistent)
KELVORA_PLAIN_INFO(TChartAxis, TPersistent)
KELVORA_PLAIN_INFO(TCustomChartLegend, TPersistent)
KELVORA_PLAIN_INFO(TChartLegend, TCustomChartLegend)
KELVORA_PLAIN_INFO(TSeriesMarks, TPersistent)
KELVORA_PLAIN_INFO(TTeeGradient, TPersistent)
KELVORA_PLAIN_INFO(TChartWall, TPersistent)
KELVORA_PLAIN_INFO(TTeeBrush, TBrush)
KELVORA_PLAIN_INFO(TChartTitle, TPersistent)
KELVORA_PLAIN_INFO(TView3DOptions, TPersistent)
KELVORA_PLAIN_INFO(TTeePen, TPen)
KELVORA_PLAIN_INFO(TSeriesPointer, TPersistent)

#undef KELVORA_PLAIN_INFO

const TClassInfo& TChartSeries::StaticClassInfo()
{
    using P = TPropBuilder<TChartSeries>;
    // Title is the one property registered at this level; the series classes below pass an empty
    // list and name this class as their ancestor.
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TChartSeries"), TComponent::StaticClassInfo(),
                          {P::String("Title", &TChartSeries::Title, &TChartSeries::SetTitle)});
    return info;
}

// Unlike the macro above, this one registers through Component<Class>, which is given the concrete
// type as well as its name.
#define KELVORA_SERIES_PLAIN(Class, Base)                                                                              \
    const TClassInfo& Class::StaticClassInfo()                                                                         \
    {                                                                                                                  \
        static const TClassInfo info =                                                                                 \
            TClassInfo::Component<Class>(QStringLiteral(#Class), Base::StaticClassInfo(), {});                         \
        return info;                                                                                                   \
    }

KELVORA_SERIES_PLAIN(TCustomSeries, TChartSeries)
KELVORA_SERIES_PLAIN(TLineSeries, TCustomSeries)
KELVORA_SERIES_PLAIN(TPointSeries, TCustomSeries)
KELVORA_SERIES_PLAIN(TAreaSeries, TCustomSeries)
KELVORA_SERIES_PLAIN(TCustomBarSeries, TChartSeries)
KELVORA_SERIES_PLAIN(TBarSeries, TCustomBarSeries)
KELVORA_SERIES_PLAIN(THorizBarSeries, TCustomBarSeries)
KELVORA_SERIES_PLAIN(TCircledSeries, TChartSeries)
KELVORA_SERIES_PLAIN(TPieSeries, TCircledSeries)
KELVORA_SERIES_PLAIN(TFastLineSeries, TChartSeries)

#undef KELVORA_SERIES_PLAIN

const TChartPoint& TChartSeries::Points(int index) const
{
    // With an empty series Count() is 0, so even index 0 raises the error. The negative test must
    // come before the cast to size_t below, which would turn -1 into a huge index.
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return points_[size_t(index)];
}

void TChartSeries::Add(double value, const QString& label, TColor color)
{
    points_.push_back(TChartPoint{value, label, color});
}

void TChartSeries::Delete(int index)
{
    // Called only for its range check. Erasing at an iterator outside the vector would be
    // undefined behaviour.
    Points(index);
    // Later points move down one place. As the line, point and area kinds use the index as x, the
    // points behind the deleted one are also drawn one step further left next time.
    points_.erase(points_.begin() + index);
}

std::unique_ptr<QAbstractSeries> TChartSeries::CreateQtSeries() const
{
    std::unique_ptr<QAbstractSeries> series;
    switch (SeriesKind()) {
    case Kind::Bar:
    case Kind::HorizBar: {
        // The common base of both bar classes lets the filling code below serve either
        // orientation.
        std::unique_ptr<QAbstractBarSeries> bars;
        if (SeriesKind() == Kind::Bar)
            bars = std::make_unique<QBarSeries>();
        else
            bars = std::make_unique<QHorizontalBarSeries>();
        auto* set = new QBarSet(title_);
        for (const TChartPoint& p : points_)
            set->append(p.value);
        // The bar series takes ownership of the set here, which is why the set is held by a raw
        // pointer.
        bars->append(set);
        series = std::move(bars);
        break;
    }
    case Kind::Pie: {
        auto pie = std::make_unique<QPieSeries>();
        for (const TChartPoint& p : points_) {
            QPieSlice* slice = pie->append(p.label, p.value);
            // A point left at clDefault sets no colour, so the slice keeps the one Qt Charts gives
            // it.
            if (p.color != clDefault)
                slice->setColor(ColorToQColor(p.color));
        }
        series = std::move(pie);
        break;
    }
    default: {
        // Line, Point and Area arrive here. All of them are filled as x/y points, and x is the
        // point's index: values 5, 7, 9 become (0,5), (1,7), (2,9).
        std::unique_ptr<QXYSeries> xy;
        if (SeriesKind() == Kind::Point)
            xy = std::make_unique<QScatterSeries>();
        else
            xy = std::make_unique<QLineSeries>();
        for (size_t i = 0; i < points_.size(); ++i)
            xy->append(double(i), points_[i].value);
        if (SeriesKind() == Kind::Area) {
            // The area series draws its upper line, which it takes over.
            auto* upper = static_cast<QLineSeries*>(xy.release());
            auto area = std::make_unique<QAreaSeries>(upper);
            // With the area as parent, deleting the area deletes the line too. The cast above is
            // valid because the Area kind took the branch that creates a QLineSeries.
            upper->setParent(area.get());
            series = std::move(area);
        } else {
            series = std::move(xy);
        }
        break;
    }
    }
    series->setName(title_);
    series->setVisible(active_);
    return series;
}

} // namespace platform
