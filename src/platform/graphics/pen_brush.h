#pragma once

#include "platform/graphics/colors.h"
#include "platform/runtime/components.h"

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

// The pen and the brush a canvas draws with. Each change fires OnChange once,
// which is how a canvas (or a recording canvas) learns that its tools moved.
namespace platform {

enum class TPenStyle : quint8 { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TPenMode : quint8 {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
// Ends and joins of a geometric pen; a cosmetic pen has round ones.
enum class TPenEndCap : quint8 { pecRound, pecSquare, pecFlat };
enum class TPenJoin : quint8 { pjRound, pjBevel, pjMiter };
enum class TBrushStyle : quint8 {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

const TTypeInfo& TypeInfoTPenStyle();
const TTypeInfo& TypeInfoTPenMode();
const TTypeInfo& TypeInfoTBrushStyle();

class TPen : public TPersistent {
public:
    KELVORA_CLASS(TPen)

    TPen() = default;
    void Assign(const TPersistent* source) override;

    TColor Color() const { return color_; }
    void SetColor(TColor value);
    // A width below 1 draws as 1.
    int Width() const { return width_; }
    void SetWidth(int value);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle value);
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode value);

    // A geometric pen is exactly Width wide with the given caps and joins,
    // and its user dash pattern (dash, gap, … in pixels) when one is set.
    // A cosmetic pen wider than one pixel draws solid with round ends.
    bool Geometric() const { return geometric_; }
    TPenEndCap EndCap() const { return endCap_; }
    TPenJoin Join() const { return join_; }
    const std::vector<int>& Dashes() const { return dashes_; }
    void SetGeometric(TPenEndCap cap, TPenJoin join, std::vector<int> dashes = {});
    void SetCosmetic();

    std::function<void()> OnChange;

private:
    void Changed();

    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = TPenStyle::psSolid;
    TPenMode mode_ = TPenMode::pmCopy;
    bool geometric_ = false;
    TPenEndCap endCap_ = TPenEndCap::pecRound;
    TPenJoin join_ = TPenJoin::pjRound;
    std::vector<int> dashes_;
};

class TBrush : public TPersistent {
public:
    KELVORA_CLASS(TBrush)

    TBrush() = default;
    void Assign(const TPersistent* source) override;

    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle value);
    // A pattern brush tiles the image from the device origin; it overrides
    // Style until cleared with an empty image.
    const QImage& Bitmap() const { return bitmap_; }
    void SetBitmap(const QImage& value);

    std::function<void()> OnChange;

private:
    void Changed();

    TColor color_ = clWhite;
    TBrushStyle style_ = TBrushStyle::bsSolid;
    QImage bitmap_;
};

// The 8 × 8 hatch pattern of a hatch style (bsHorizontal … bsDiagCross) as
// eight rows, bit 7 the leftmost pixel, a set bit drawn in the brush colour.
// The pattern is anchored at the device origin, so adjacent boxes join.
std::array<quint8, 8> HatchPattern(TBrushStyle style);

} // namespace platform
