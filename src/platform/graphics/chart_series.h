#pragma once

#include "platform/graphics/colors.h"
#include "platform/runtime/components.h"
#include "platform/graphics/pen_brush.h"

#include <QColor>
#include <QString>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class QAbstractSeries;

// The chart pack's series and the plain settings objects a chart holds.
// A series keeps its points (values, label, colour, or a null point) and
// its look; CreateQtSeries turns them into the Qt Charts series that draws
// them. Gantt bars, arrows, chart shapes and bubbles, which Qt Charts has no
// series for, are painted by the chart (chart.h) over a placeholder series
// that gives the axes their range.
namespace platform {

// The colour that lets the series pick one (its own, or the palette's).
constexpr TColor clTeeColor = clDefault;

#define KELVORA_CHART_PART(Class, Base)                                                                                \
    class Class : public Base {                                                                                        \
    public:                                                                                                            \
        KELVORA_CLASS(Class)                                                                                           \
        Class() = default;                                                                                             \
    };

KELVORA_CHART_PART(TChartAxisTitle, TPersistent)
KELVORA_CHART_PART(TChartAxis, TPersistent)
KELVORA_CHART_PART(TTeeGradient, TPersistent)
KELVORA_CHART_PART(TChartWall, TPersistent)
KELVORA_CHART_PART(TTeeBrush, TBrush)
KELVORA_CHART_PART(TTeePen, TPen)
KELVORA_CHART_PART(TSeriesPointer, TPersistent)

#undef KELVORA_CHART_PART

// One value column of a series; DateTime says its values are dates.
class TChartValueList : public TPersistent {
public:
    KELVORA_CLASS(TChartValueList)
    bool DateTime() const { return dateTime_; }
    void SetDateTime(bool value) { dateTime_ = value; }
    void Assign(const TPersistent* source) override;

private:
    bool dateTime_ = false;
};

class TCustomChartLegend : public TPersistent {
public:
    KELVORA_CLASS(TCustomChartLegend)
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { visible_ = value; }
    void Assign(const TPersistent* source) override;

private:
    bool visible_ = true;
};

class TChartLegend : public TCustomChartLegend {
public:
    KELVORA_CLASS(TChartLegend)
};

class TChartTitle : public TPersistent {
public:
    KELVORA_CLASS(TChartTitle)
    const QString& Text() const { return text_; }
    void SetText(const QString& value) { text_ = value; }
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { visible_ = value; }
    void Assign(const TPersistent* source) override;

private:
    QString text_ = QStringLiteral("TChart");
    bool visible_ = true;
};

class TSeriesMarks : public TPersistent {
public:
    KELVORA_CLASS(TSeriesMarks)
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { visible_ = value; }
    void Assign(const TPersistent* source) override;

private:
    bool visible_ = false;
};

class TView3DOptions : public TPersistent {
public:
    KELVORA_CLASS(TView3DOptions)
    int Elevation() const { return elevation_; }
    void SetElevation(int value) { elevation_ = value; }
    int Rotation() const { return rotation_; }
    void SetRotation(int value) { rotation_ = value; }
    bool Orthogonal() const { return orthogonal_; }
    void SetOrthogonal(bool value) { orthogonal_ = value; }
    void Assign(const TPersistent* source) override;

private:
    int elevation_ = 345;
    int rotation_ = 345;
    bool orthogonal_ = true;
};

// One point. value is Y; x the X value (Gantt: the start, arrow: X0);
// x1 and y1 a second position (Gantt: the end in x1, arrow: X1 and Y1,
// bubble: the radius in x1). hasX: x was given; else the point's index is
// its X.
struct TChartPoint {
    double value = 0;
    QString label;
    TColor color = clTeeColor;
    double x = 0;
    double x1 = 0;
    double y1 = 0;
    bool hasX = false;
    bool isNull = false;
    int nextTask = -1;
};

class TChartSeries : public TComponent {
public:
    KELVORA_CLASS(TChartSeries)
    // The kinds the chart can draw; Shape is the chart shape.
    enum class Kind { Line, Point, Area, Bar, HorizBar, Pie, FastLine, Gantt, Arrow, Bubble, Shape };

    explicit TChartSeries(TComponent* owner);

    int Count() const { return int(points_.size()); }
    // Out-of-range indices raise EListError "List index out of bounds (%d)".
    const TChartPoint& Points(int index) const;
    void Add(double value, const QString& label, TColor color);
    void AddNull(const QString& label);
    void AddXY(double x, double y, const QString& label, TColor color);
    void Delete(int index);
    void Clear();
    TColor ValueColor(int index) const { return Points(index).color; }
    void SetValueColor(int index, TColor color);
    // Changes with every change of the points, and no two series ever share
    // one: what was made from the points stays good while it is the same.
    quint64 PointsRevision() const { return pointsRevision_; }

    bool Active() const { return active_; }
    void SetActive(bool value) { active_ = value; }
    const QString& Title() const { return title_; }
    void SetTitle(const QString& value) { title_ = value; }
    // clTeeColor: the chart gives the series its palette colour.
    TColor SeriesColor() const { return seriesColor_; }
    void SetSeriesColor(TColor value) { seriesColor_ = value; }
    TSeriesMarks* Marks() const { return &marks_; }
    TChartValueList* XValues() const { return &xValues_; }
    TChartValueList* YValues() const { return &yValues_; }
    void Assign(const TPersistent* source) override;

    virtual Kind SeriesKind() const { return Kind::Line; }
    // The points as a Qt Charts series of the series' kind, titled; color is
    // the colour the series draws in when its own is automatic. Bars come in
    // that colour, their own colours left to the chart. shown, when not
    // empty, names the points the series is made of, in order: the bars, the
    // points of a line, an area or a scatter series, or for a pie the first
    // point of each slice, a slice holding the points up to the next one's
    // first. Kinds the chart paints itself come as an invisible scatter
    // series over the corners of the box their positions cover.
    std::unique_ptr<QAbstractSeries> CreateQtSeries(TColor color = clTeeColor, std::span<const int> shown = {}) const;
    // Gives the line, area or scatter series made by CreateQtSeries the
    // points named by shown instead of those it holds, none when it names none.
    void RefillQtSeries(QAbstractSeries* series, TColor color, std::span<const int> shown) const;
    // The colour and total of a pie slice of the points from first up to
    // end: the colour of its largest point.
    std::pair<QColor, double> PieSlice(size_t first, size_t end) const;

protected:
    void PointsChanged();

private:
    // The colour the series draws in, given the chart's choice for it.
    TColor OwnColor(TColor color) const;

    std::vector<TChartPoint> points_;
    quint64 pointsRevision_;
    bool active_ = true;
    QString title_;
    TColor seriesColor_ = clTeeColor;
    mutable TSeriesMarks marks_;
    mutable TChartValueList xValues_;
    mutable TChartValueList yValues_;
};

#define KELVORA_CHART_SERIES(Class, Base, SeriesKindValue)                                                             \
    class Class : public Base {                                                                                        \
    public:                                                                                                            \
        KELVORA_CLASS(Class)                                                                                           \
        explicit Class(TComponent* owner) : Base(owner) {}                                                             \
        Kind SeriesKind() const override { return Kind::SeriesKindValue; }                                             \
    };

KELVORA_CHART_SERIES(TCustomSeries, TChartSeries, Line)
KELVORA_CHART_SERIES(TLineSeries, TCustomSeries, Line)
KELVORA_CHART_SERIES(TPointSeries, TCustomSeries, Point)
KELVORA_CHART_SERIES(TAreaSeries, TCustomSeries, Area)
KELVORA_CHART_SERIES(TCustomBarSeries, TChartSeries, Bar)
KELVORA_CHART_SERIES(TBarSeries, TCustomBarSeries, Bar)
KELVORA_CHART_SERIES(THorizBarSeries, TCustomBarSeries, HorizBar)
KELVORA_CHART_SERIES(TCircledSeries, TChartSeries, Pie)
KELVORA_CHART_SERIES(TPieSeries, TCircledSeries, Pie)
KELVORA_CHART_SERIES(TFastLineSeries, TChartSeries, FastLine)
KELVORA_CHART_SERIES(TChartShape, TChartSeries, Shape)

#undef KELVORA_CHART_SERIES

class TGanttSeries : public TPointSeries {
public:
    KELVORA_CLASS(TGanttSeries)
    explicit TGanttSeries(TComponent* owner) : TPointSeries(owner) {}
    Kind SeriesKind() const override { return Kind::Gantt; }

    // A bar from start to end at height y.
    void AddGantt(double start, double end, double y, const QString& label);
    TChartValueList* StartValues() const { return XValues(); }
    TChartValueList* EndValues() const { return &endValues_; }
    // The index of the bar a bar leads to, -1 for none.
    int NextTask(int index) const { return Points(index).nextTask; }
    void SetNextTask(int index, int value);
    void Assign(const TPersistent* source) override;

private:
    mutable TChartValueList endValues_;
};

class TArrowSeries : public TPointSeries {
public:
    KELVORA_CLASS(TArrowSeries)
    explicit TArrowSeries(TComponent* owner) : TPointSeries(owner) {}
    Kind SeriesKind() const override { return Kind::Arrow; }
    // An arrow from (x0, y0) to (x1, y1).
    void AddArrow(double x0, double y0, double x1, double y1, const QString& label, TColor color);
};

class TBubbleSeries : public TPointSeries {
public:
    KELVORA_CLASS(TBubbleSeries)
    explicit TBubbleSeries(TComponent* owner) : TPointSeries(owner) {}
    Kind SeriesKind() const override { return Kind::Bubble; }
    // A bubble at (x, y) whose radius is in Y units.
    void AddBubble(double x, double y, double radius, const QString& label, TColor color);
};

// The colours series (and pie slices) take when their own is automatic.
TColor ChartPaletteColor(size_t index);

// Registers the series classes by name, for streams that create them.
void RegisterChartClasses();

} // namespace platform
