#pragma once

#include "platform/graphics/chart_series.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QStringList>
#include <vector>

// The chart component: its look (title, legend, 3D view, axes, walls,
// colour) and its series, which it owns and streams as its children. It
// draws itself with Qt Charts into an image of any resolution and keeps the
// shapes of the points it drew, so that a position can be traced back to a
// point without any window.
namespace platform {

enum class TPanelBevel : quint8 { bvNone, bvLowered, bvRaised, bvSpace };
const TTypeInfo& TypeInfoTPanelBevel();

class TCustomChart : public TComponent {
public:
    KELVORA_CLASS(TCustomChart)
    explicit TCustomChart(TComponent* owner);
    ~TCustomChart() override;

    int SeriesCount() const { return int(series_.size()); }
    // Out-of-range indices raise EListError.
    TChartSeries* Series(int index) const;
    int IndexOfSeries(const TChartSeries* series) const;
    // Takes the series over (it becomes the chart's component) and appends it.
    void AddSeries(TChartSeries* series);
    // Moves a series one place towards the front (up) or the back (down).
    void SeriesUp(TChartSeries* series);
    void SeriesDown(TChartSeries* series);
    // Lists the series the chart owns but does not list yet (read from a
    // stream, which creates them before they are series), in their order.
    void AdoptSeries();
    // Frees every series.
    void FreeAllSeries();
    // The first name of the form SeriesN no component of the chart's owner
    // chain uses.
    QString NewSeriesName() const;

    TColor Color() const { return color_; }
    void SetColor(TColor value) { color_ = value; }
    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel value) { bevelInner_ = value; }
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel value) { bevelOuter_ = value; }
    TChartTitle* Title() const { return &title_; }
    TChartLegend* Legend() const { return &legend_; }
    bool View3D() const { return view3D_; }
    void SetView3D(bool value) { view3D_ = value; }
    TView3DOptions* View3DOptions() const { return &view3DOptions_; }
    bool View3DWalls() const { return view3DWalls_; }
    void SetView3DWalls(bool value) { view3DWalls_ = value; }
    bool AxisVisible() const { return axisVisible_; }
    void SetAxisVisible(bool value) { axisVisible_ = value; }
    bool FrameVisible() const { return frameVisible_; }
    void SetFrameVisible(bool value) { frameVisible_ = value; }

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

    // Draws the chart laid out in width by height units into an image of
    // nearest(width × scaleX) by nearest(height × scaleY) pixels, scaled as
    // a whole (text included); when part lies in that picture, only that
    // part of it, in its pixels. The shapes of the points drawn are kept in
    // the units of the layout. Drawing the same chart again at the same size
    // gives the same picture without drawing.
    QImage Render(double width, double height, double scaleX, double scaleY, QRect part = {});
    // Whether a series of more points than its pixels can tell apart reaches
    // the drawing as what shows of it (the default), or point by point, as
    // the picture it is measured against.
    void SetReducePoints(bool value) { reducePoints_ = value; }
    // The points, bars, slices and painted shapes the last Render handed to
    // the drawing.
    qsizetype DrawnPoints() const { return drawnPoints_; }
    // The scatter markers drawn as shapes by the last Render (the others
    // are copies of these).
    int MarkersPainted() const { return markersPainted_; }
    // The most points one shape of an area the last Render painted held.
    int LongestAreaPath() const { return longestAreaPath_; }
    // The index of the point of the series under pos (in the units of the
    // last Render), or -1.
    int Clicked(int seriesIndex, QPointF pos) const;
    // Where the last Render put the plot (axes and walls), in its units.
    QRectF PlotArea() const { return plotArea_; }

    // A picture of up to this many pixels is kept for the next drawing; a
    // larger one is best asked for by the part that shows.
    static constexpr qint64 kKeptPicturePixels = qint64(1) << 21;
    // The parts of one drawing size kept at once, most recently drawn first.
    static constexpr qint64 kKeptPartsPixels = 4 * kKeptPicturePixels;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    QByteArray RenderKey(double width, double height, double scaleX, double scaleY);

    // Where a point was drawn: a box, a circle (in its box), another
    // outline, or nothing (a null point). Boxes and circles, the shapes of
    // most points, hold nothing on the heap.
    struct TPointShape {
        enum class Form : quint8 { None, Box, Circle, Outline };
        Form form = Form::None;
        QRectF box;
        QPainterPath outline;
        bool Contains(QPointF pos) const;
    };

    std::vector<TChartSeries*> series_;
    // Per series, per point, the shape last drawn.
    std::vector<std::vector<TPointShape>> shapes_;
    std::vector<const TChartSeries*> shapeOwners_;
    QRectF plotArea_;
    bool reducePoints_ = true;
    qsizetype drawnPoints_ = 0;
    int markersPainted_ = 0;
    int longestAreaPath_ = 0;
    // The pictures kept, each of a part of the drawing renderedKey_ tells.
    struct TKeptPart {
        QRect part;
        QImage image;
    };
    QByteArray renderedKey_;
    std::vector<TKeptPart> rendered_;
    TColor color_ = clBtnFace;
    TPanelBevel bevelInner_ = TPanelBevel::bvNone;
    TPanelBevel bevelOuter_ = TPanelBevel::bvRaised;
    mutable TChartTitle title_;
    mutable TChartLegend legend_;
    mutable TView3DOptions view3DOptions_;
    bool view3D_ = true;
    bool view3DWalls_ = true;
    bool axisVisible_ = true;
    bool frameVisible_ = true;
};

class TChart : public TCustomChart {
public:
    KELVORA_CLASS(TChart)
    explicit TChart(TComponent* owner) : TCustomChart(owner) {}
};

// The labels a category axis is given for a series' points, one per point:
// an empty label becomes the point's index, and as the axis drops repeated
// labels, a repeat gets a tail of invisible characters that numbers it.
QStringList ChartCategoryLabels(const TChartSeries& series);

} // namespace platform
