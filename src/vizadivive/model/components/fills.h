#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/runtime/components.h"

#include <QString>
#include <memory>

// The three background fills a view, band, highlight or style owns: a brush
// with an optional hatch, a colour gradient and a "glass" fill (a colour
// with one lighter half). They draw on any device canvas by the same pixel
// rules, and describe how they differ from another fill as the attribute text
// of prepared pages.
namespace vizadivive {

enum class TfrxFillType : quint8 { ftBrush, ftGradient, ftGlass };

enum class TfrxGradientStyle : quint8 {
    gsHorizontal,
    gsVertical,
    gsElliptic,
    gsRectangle,
    gsVertCenter,
    gsHorizCenter
};
enum class TfrxGlassFillOrientation : quint8 { foVertical, foHorizontal, foVerticalMirror, foHorizontalMirror };

const platform::TTypeInfo& TypeInfoTfrxFillType();
const platform::TTypeInfo& TypeInfoTfrxGradientStyle();
const platform::TTypeInfo& TypeInfoTfrxGlassFillOrientation();

class TfrxCustomFill : public platform::TPersistent {
public:
    KELVORA_CLASS(TfrxCustomFill)

    // Paints the device rectangle (x, y)–(x1, y1), right and bottom edges excluded.
    virtual void Draw(platform::TCanvas& canvas, int x, int y, int x1, int y1, double scaleX, double scaleY) const = 0;
    // The attributes in which this fill differs from fill, each as
    // ` <add>.<Name>="<value>"`.
    virtual QString Diff(const TfrxCustomFill* fill, const QString& add) const = 0;
};

class TfrxBrushFill : public TfrxCustomFill {
public:
    KELVORA_CLASS(TfrxBrushFill)

    void Assign(const platform::TPersistent* source) override;
    void Draw(platform::TCanvas& canvas, int x, int y, int x1, int y1, double scaleX, double scaleY) const override;
    QString Diff(const TfrxCustomFill* fill, const QString& add) const override;

    platform::TColor BackColor() const { return backColor_; }
    void SetBackColor(platform::TColor value) { backColor_ = value; }
    platform::TColor ForeColor() const { return foreColor_; }
    void SetForeColor(platform::TColor value) { foreColor_ = value; }
    platform::TBrushStyle Style() const { return style_; }
    void SetStyle(platform::TBrushStyle value) { style_ = value; }

private:
    platform::TColor backColor_ = platform::clNone;
    platform::TColor foreColor_ = platform::clBlack;
    platform::TBrushStyle style_ = platform::TBrushStyle::bsSolid;
};

class TfrxGradientFill : public TfrxCustomFill {
public:
    KELVORA_CLASS(TfrxGradientFill)

    void Assign(const platform::TPersistent* source) override;
    void Draw(platform::TCanvas& canvas, int x, int y, int x1, int y1, double scaleX, double scaleY) const override;
    QString Diff(const TfrxCustomFill* fill, const QString& add) const override;
    // The middle colour, where one colour stands for the gradient.
    platform::TColor GetColor() const;

    platform::TColor StartColor() const { return startColor_; }
    void SetStartColor(platform::TColor value) { startColor_ = value; }
    platform::TColor EndColor() const { return endColor_; }
    void SetEndColor(platform::TColor value) { endColor_ = value; }
    TfrxGradientStyle GradientStyle() const { return gradientStyle_; }
    void SetGradientStyle(TfrxGradientStyle value) { gradientStyle_ = value; }

private:
    platform::TColor startColor_ = platform::clWhite;
    platform::TColor endColor_ = platform::clBlack;
    TfrxGradientStyle gradientStyle_ = TfrxGradientStyle::gsHorizontal;
};

// A gradient between two colours, each read as raw bytes (red the low
// byte, no system colours), in one of the six styles over the rectangle
// (x, y) to (x1, y1), right and bottom edges excluded.
void frxDrawGradient(platform::TCanvas& canvas, TfrxGradientStyle style, platform::TColor begin, platform::TColor end,
                     int x, int y, int x1, int y1);
// Step 127 of 255 between two colours read as raw bytes.
platform::TColor frxGradientMiddle(platform::TColor begin, platform::TColor end);

class TfrxGlassFill : public TfrxCustomFill {
public:
    KELVORA_CLASS(TfrxGlassFill)

    // The colour a glass fill starts with, and the one a template that
    // omits it loads.
    static constexpr platform::TColor DefaultColor = platform::clGray;

    void Assign(const platform::TPersistent* source) override;
    void Draw(platform::TCanvas& canvas, int x, int y, int x1, int y1, double scaleX, double scaleY) const override;
    QString Diff(const TfrxCustomFill* fill, const QString& add) const override;
    // Each channel moved towards 255 by Blend.
    platform::TColor LightColor() const;

    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor value) { color_ = value; }
    double Blend() const { return blend_; }
    void SetBlend(double value) { blend_ = value; }
    bool Hatch() const { return hatch_; }
    void SetHatch(bool value) { hatch_ = value; }
    TfrxGlassFillOrientation Orientation() const { return orient_; }
    void SetOrientation(TfrxGlassFillOrientation value) { orient_ = value; }

private:
    platform::TColor color_ = DefaultColor;
    double blend_ = 0.5;
    bool hatch_ = false;
    TfrxGlassFillOrientation orient_ = TfrxGlassFillOrientation::foHorizontal;
};

// A new fill of that kind with its defaults; none for a value outside the kinds.
std::unique_ptr<TfrxCustomFill> frxNewFillOfKind(TfrxFillType kind);
// ftGradient and ftGlass for those fills, ftBrush for anything else.
TfrxFillType frxFillKindOf(const TfrxCustomFill* fill);

} // namespace vizadivive
