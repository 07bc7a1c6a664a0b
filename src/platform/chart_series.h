/*
 * Declares the chart settings classes and the series classes, most of them generated by macros
 * because they differ only in name, base and kind. TChartSeries holds all the series data and does
 * the conversion to Qt Charts. A derived series adds no data and only overrides SeriesKind, which
 * CreateQtSeries consults.
 */
#pragma once

#include "platform/colors.h"
#include "platform/components.h"
#include "platform/pen_brush.h"

#include <memory>
#include <vector>

// The forward declaration is enough to name the return type, but code that destroys the returned
// unique_ptr must include the Qt header, since the deleter needs the complete class.
class QAbstractSeries;

// The chart pack's series and the plain settings objects a chart holds.
// A series keeps its points (value, label, colour) and whether it is shown;
// CreateQtSeries turns them into the Qt Charts series that draws them.
namespace platform {

// These parts add no fields or behaviour to their base beyond their class information, whose
// definition is produced by a matching macro in the source file. A part added here needs a line
// there too.
#define KELVORA_CHART_PART(Class, Base)                                                                                \
    class Class : public Base {                                                                                        \
    public:                                                                                                            \
        KELVORA_CLASS(Class)                                                                                           \
        Class() = default;                                                                                             \
    };

KELVORA_CHART_PART(TChartValueList, TPersistent)
KELVORA_CHART_PART(TChartAxisTitle, TPersistent)
KELVORA_CHART_PART(TChartAxis, TPersistent)
KELVORA_CHART_PART(TCustomChartLegend, TPersistent)
KELVORA_CHART_PART(TChartLegend, TCustomChartLegend)
KELVORA_CHART_PART(TSeriesMarks, TPersistent)
KELVORA_CHART_PART(TTeeGradient, TPersistent)
KELVORA_CHART_PART(TChartWall, TPersistent)
KELVORA_CHART_PART(TTeeBrush, TBrush)
KELVORA_CHART_PART(TChartTitle, TPersistent)
KELVORA_CHART_PART(TView3DOptions, TPersistent)
KELVORA_CHART_PART(TTeePen, TPen)
KELVORA_CHART_PART(TSeriesPointer, TPersistent)

#undef KELVORA_CHART_PART

struct TChartPoint {
    // The bar's height, the pie slice's size or the y coordinate, depending on the kind of series.
    double value = 0;
    QString label;
    // clDefault means the point has no colour of its own.
    TColor color = clDefault;
};

class TChartSeries : public TComponent {
public:
    KELVORA_CLASS(TChartSeries)
    explicit TChartSeries(TComponent* owner) : TComponent(owner) {}

    int Count() const { return int(points_.size()); }
    // The reference points into the vector, so it must not be kept across Add, Delete or Clear.
    const TChartPoint& Points(int index) const;
    void Add(double value, const QString& label, TColor color);
    // Out-of-range indices raise EListError "List index out of bounds (%d)".
    void Delete(int index);
    void Clear() { points_.clear(); }
    bool Active() const { return active_; }
    // Only records the flag. A Qt series made earlier keeps its visibility, because CreateQtSeries
    // copies the flag once.
    void SetActive(bool value) { active_ = value; }
    const QString& Title() const { return title_; }
    void SetTitle(const QString& value) { title_ = value; }

    // The points as a Qt Charts series of the series' kind, titled.
    std::unique_ptr<QAbstractSeries> CreateQtSeries() const;

protected:
    // Bar, HorizBar and Pie have their own branches in CreateQtSeries, and the remaining kinds
    // share its default branch. A new kind would land there too and be drawn as a line until it
    // gets a case.
    enum class Kind { Line, Point, Area, Bar, HorizBar, Pie };
    virtual Kind SeriesKind() const { return Kind::Line; }

private:
    // The order matters: the index is the x coordinate for lines, points and areas, and the
    // position within the set for bars.
    std::vector<TChartPoint> points_;
    bool active_ = true;
    QString title_;
};

// The third argument is pasted after Kind:: and so must be one of its enumerators. The constructor
// only passes the owner on, which then owns the new series.
#define KELVORA_CHART_SERIES(Class, Base, SeriesKindValue)                                                             \
    class Class : public Base {                                                                                        \
    public:                                                                                                            \
        KELVORA_CLASS(Class)                                                                                           \
        explicit Class(TComponent* owner) : Base(owner) {}                                                             \
                                                                                                                       \
    protected:                                                                                                         \
        Kind SeriesKind() const override { return Kind::SeriesKindValue; }                                             \
    };

// The intermediate classes are complete series as well and draw as the kind given here. A derived
// class states its own kind even when it equals its base's, while THorizBarSeries replaces the Bar
// of TCustomBarSeries with HorizBar.
KELVORA_CHART_SERIES(TCustomSeries, TChartSeries, Line)
KELVORA_CHART_SERIES(TLineSeries, TCustomSeries, Line)
KELVORA_CHART_SERIES(TPointSeries, TCustomSeries, Point)
KELVORA_CHART_SERIES(TAreaSeries, TCustomSeries, Area)
KELVORA_CHART_SERIES(TCustomBarSeries, TChartSeries, Bar)
KELVORA_CHART_SERIES(TBarSeries, TCustomBarSeries, Bar)
KELVORA_CHART_SERIES(THorizBarSeries, TCustomBarSeries, HorizBar)
KELVORA_CHART_SERIES(TCircledSeries, TChartSeries, Pie)
KELVORA_CHART_SERIES(TPieSeries, TCircledSeries, Pie)
KELVORA_CHART_SERIES(TFastLineSeries, TChartSeries, Line)

#undef KELVORA_CHART_SERIES

} // namespace platform
