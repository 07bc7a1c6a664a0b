#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/runtime/components.h"

#include <QString>
#include <memory>

// The frame of a view or band: four side lines that may each deviate from
// the frame's colour, style and width, and an optional drop shadow. A line
// stores in templates only what deviates from its frame, and setting the
// frame's colour, style or width sets all four lines.
namespace vizadivive {

enum class TfrxFrameStyle : quint8 { fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble, fsAltDot, fsSquare };
// Bits of TfrxFrame::Typ.
enum TfrxFrameType : quint8 { ftLeft = 1, ftRight = 2, ftTop = 4, ftBottom = 8 };

const platform::TTypeInfo& TypeInfoTfrxFrameStyle();
const platform::TTypeInfo& TypeInfoTfrxFrameType();
const platform::TTypeInfo& TypeInfoTfrxFrameTypes();

class TfrxFrame;

class TfrxFrameLine : public platform::TPersistent {
public:
    KELVORA_CLASS(TfrxFrameLine)

    explicit TfrxFrameLine(TfrxFrame* frame) : frame_(frame) {}

    void Assign(const platform::TPersistent* source) override;
    // The attributes of this line under lineName. A line is compared with its
    // frame for each value the frame changed (so only lines that deviate from
    // the new frame value are written), else with line.
    QString Diff(const TfrxFrameLine& line, const QString& lineName, bool colorChanged, bool styleChanged,
                 bool widthChanged) const;

    TfrxFrame* Frame() const { return frame_; }
    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor value) { color_ = value; }
    TfrxFrameStyle Style() const { return style_; }
    void SetStyle(TfrxFrameStyle value) { style_ = value; }
    double Width() const { return width_; }
    void SetWidth(double value) { width_ = value; }

private:
    TfrxFrame* frame_;
    platform::TColor color_ = platform::clBlack;
    TfrxFrameStyle style_ = TfrxFrameStyle::fsSolid;
    double width_ = 1;
};

class TfrxFrame : public platform::TPersistent {
public:
    KELVORA_CLASS(TfrxFrame)

    TfrxFrame();
    ~TfrxFrame() override;

    void Assign(const platform::TPersistent* source) override;
    // Draws the shadow and the sides around the device rectangle (fx, fy)–(fx1, fy1).
    void Draw(platform::TCanvas& canvas, int fx, int fy, int fx1, int fy1, double scaleX, double scaleY) const;
    // The attributes in which this frame differs from frame, prefixed "Frame.".
    QString Diff(const TfrxFrame& frame) const;

    TfrxFrameLine* LeftLine() const { return &left_; }
    TfrxFrameLine* TopLine() const { return &top_; }
    TfrxFrameLine* RightLine() const { return &right_; }
    TfrxFrameLine* BottomLine() const { return &bottom_; }
    // Copy the given line into the owned one.
    void SetLeftLine(const TfrxFrameLine* value) { left_.Assign(value); }
    void SetTopLine(const TfrxFrameLine* value) { top_.Assign(value); }
    void SetRightLine(const TfrxFrameLine* value) { right_.Assign(value); }
    void SetBottomLine(const TfrxFrameLine* value) { bottom_.Assign(value); }

    platform::TColor Color() const { return color_; }
    // Sets the frame's value and all four lines'.
    void SetColor(platform::TColor value);
    bool DropShadow() const { return dropShadow_; }
    void SetDropShadow(bool value) { dropShadow_ = value; }
    double ShadowWidth() const { return shadowWidth_; }
    void SetShadowWidth(double value) { shadowWidth_ = value; }
    platform::TColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(platform::TColor value) { shadowColor_ = value; }
    TfrxFrameStyle Style() const { return style_; }
    void SetStyle(TfrxFrameStyle value);
    quint8 Typ() const { return typ_; }
    void SetTyp(quint8 value) { typ_ = value & 0x0F; }
    double Width() const { return width_; }
    void SetWidth(double value);

private:
    void DrawSide(platform::TCanvas& canvas, const TfrxFrameLine& line, quint8 side, int fx, int fy, int fx1, int fy1,
                  double scaleX) const;

    // Held in the frame, which every view has: four allocations fewer per
    // object. Mutable because the type information edits them through the
    // const getters.
    mutable TfrxFrameLine left_{this};
    mutable TfrxFrameLine top_{this};
    mutable TfrxFrameLine right_{this};
    mutable TfrxFrameLine bottom_{this};
    platform::TColor color_ = platform::clBlack;
    bool dropShadow_ = false;
    double shadowWidth_ = 4;
    platform::TColor shadowColor_ = platform::clBlack;
    TfrxFrameStyle style_ = TfrxFrameStyle::fsSolid;
    quint8 typ_ = 0;
    double width_ = 1;
};

} // namespace vizadivive
