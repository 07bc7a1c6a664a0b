#pragma once

#include "zivurozuzidev/core/model/units.h"

#include <QImage>
#include <QWidget>

// The ruler along a page in the preview and in the designer's page editor:
// ticks and numbers in the report's unit at the page's zoom, scrolled with
// the page, and a one-pixel guide at the mouse.
//
// The ruler is drawn into a cached image whenever something it shows
// changes; the guide is painted over that image by inverting its pixels, so
// moving the guide repaints only the old and the new strip.
namespace zivurozuzidev {

enum TRMRulerOrientationType { roHorizontal, roVertical };

class TRMDesignerRuler : public QWidget {
public:
    explicit TRMDesignerRuler(QWidget* parent = nullptr);

    TRMUnitType Units() const { return FUnits; }
    void SetUnits(TRMUnitType value);
    TRMRulerOrientationType Orientation() const { return FOrientation; }
    void SetOrientation(TRMRulerOrientationType value);
    int ScrollOffset() const { return FScrollOffset; }
    // Negative offsets become 0.
    void SetScrollOffset(int value);
    void Scroll(int delta);
    double Scale() const { return FScale; }
    void SetScale(double value);
    bool ShowGuide() const { return FShowGuide; }
    void SetShowGuide(bool value) { FShowGuide = value; }
    bool HalfTicks() const { return FHalfTicks; }
    // Pixels between two ticks at scale 1, ticks between two numbers and
    // what one tick counts in the number shown.
    double PixelIncrement() const { return FPixelIncrement; }
    int TicksPerUnit() const { return FTicksPerUnit; }
    float TickFactor() const { return FTickFactor; }
    int Margin() const { return FMargin; }

    // Moves the guide to position (x of a horizontal ruler, y of a vertical
    // one); only while the ruler is visible and enabled. The second
    // position is not used.
    void SetGuides(int position, int position2 = -1);
    // The guide as stored: x for a horizontal ruler, y for a vertical one;
    // -1 for none.
    int Guide() const { return FOrientation == roHorizontal ? FGuide1X : FGuide1Y; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyUnits(TRMUnitType units);
    void Render();
    // The strip the guide at position covers, in widget pixels.
    QRect GuideStrip(int position) const;
    void Changed();

    QRect FDrawRect;
    int FGuide1X = -1, FGuide1Y = -1;
    int FGuideHeight = 0, FGuideWidth = 0;
    bool FHalfTicks = true;
    int FMargin = 0;
    TRMRulerOrientationType FOrientation = roHorizontal;
    double FPixelIncrement = 0;
    int FScrollOffset = 0;
    int FTicksPerUnit = 8;
    float FTickFactor = 0.125f;
    TRMUnitType FUnits = TRMUnitType::rmutCentimeters;
    double FScale = 1;
    bool FShowGuide = true;

    QImage cache_;
    bool stale_ = true;
};

} // namespace zivurozuzidev
