/*
 * Describes pens and brushes to the property system and carries out changes to their state.
 * Setters and Assign update the private fields first and then call Changed, so a listener reading
 * the object back from OnChange finds the new state. The simple property setters stay silent when
 * the value is already set, while Assign, SetGeometric and SetBitmap notify on each call.
 * HatchPattern stands apart: it keeps no state and turns a brush style into pixel rows.
 */
#include "platform/graphics/pen_brush.h"

namespace platform {

const TTypeInfo& TypeInfoTPenStyle()
{
    // Names are matched to values by position, so they must keep the enumerator order of the
    // header: psSolid is 0, psInsideFrame is 6.
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TPenStyle"),
                               {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"});
    return t;
}

const TTypeInfo& TypeInfoTPenMode()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TPenMode"),
                               {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                                "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask",
                                "pmNotMask", "pmXor", "pmNotXor"});
    return t;
}

const TTypeInfo& TypeInfoTBrushStyle()
{
    static const TTypeInfo t = TTypeInfo::Enumeration(QStringLiteral("TBrushStyle"),
                                                      {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                                       "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"});
    return t;
}

const TClassInfo& TPen::StaticClassInfo()
{
    using P = TPropBuilder<TPen>;
    // The defaults repeat the member initialisers in the header (0 is psSolid), so change both
    // together. Caps, joins and dashes are not listed here as properties.
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TPen"), TPersistent::StaticClassInfo(),
        {
            P::Ordinal("Color", TypeInfoTColor(), &TPen::Color, &TPen::SetColor).Default(clBlack),
            P::Enum("Mode", TypeInfoTPenMode(), &TPen::Mode, &TPen::SetMode).Default(qint64(TPenMode::pmCopy)),
            P::Enum("Style", TypeInfoTPenStyle(), &TPen::Style, &TPen::SetStyle).Default(0),
            P::Integer("Width", &TPen::Width, &TPen::SetWidth).Default(1),
        });
    return info;
}

void TPen::Assign(const TPersistent* source)
{
    // The cast gives null for a null source as well as for another class, and both go to the base
    // class.
    const auto* other = dynamic_cast<const TPen*>(source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    // Copying the fields directly rather than through the setters gives one notification instead
    // of several. OnChange is not copied, so the target keeps its own listener.
    color_ = other->color_;
    width_ = other->width_;
    style_ = other->style_;
    mode_ = other->mode_;
    geometric_ = other->geometric_;
    endCap_ = other->endCap_;
    join_ = other->join_;
    dashes_ = other->dashes_;
    Changed();
}

void TPen::Changed()
{
    // Calling an empty std::function would throw, and a pen without a listener is normal.
    if (OnChange)
        OnChange();
}

void TPen::SetColor(TColor value)
{
    if (color_ != value) {
        color_ = value;
        Changed();
    }
}

void TPen::SetWidth(int value)
{
    if (width_ != value) {
        width_ = value;
        Changed();
    }
}

void TPen::SetStyle(TPenStyle value)
{
    if (style_ != value) {
        style_ = value;
        Changed();
    }
}

void TPen::SetMode(TPenMode value)
{
    if (mode_ != value) {
        mode_ = value;
        Changed();
    }
}

void TPen::SetGeometric(TPenEndCap cap, TPenJoin join, std::vector<int> dashes)
{
    geometric_ = true;
    endCap_ = cap;
    join_ = join;
    dashes_ = std::move(dashes);
    Changed();
}

void TPen::SetCosmetic()
{
    // A cosmetic pen already has round ends and no dashes, since only SetGeometric and Assign
    // alter them, so there is nothing to reset or report.
    if (!geometric_)
        return;
    geometric_ = false;
    endCap_ = TPenEndCap::pecRound;
    join_ = TPenJoin::pjRound;
    dashes_.clear();
    Changed();
}

const TClassInfo& TBrush::StaticClassInfo()
{
    using P = TPropBuilder<TBrush>;
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TBrush"), TPersistent::StaticClassInfo(),
                          {
                              P::Ordinal("Color", TypeInfoTColor(), &TBrush::Color, &TBrush::SetColor).Default(clWhite),
                              P::Enum("Style", TypeInfoTBrushStyle(), &TBrush::Style, &TBrush::SetStyle).Default(0),
                          });
    return info;
}

void TBrush::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TBrush*>(source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    color_ = other->color_;
    style_ = other->style_;
    bitmap_ = other->bitmap_;
    Changed();
}

void TBrush::Changed()
{
    if (OnChange)
        OnChange();
}

void TBrush::SetColor(TColor value)
{
    if (color_ != value) {
        color_ = value;
        // A new colour makes a clear brush solid, so set the colour before bsClear to keep it
        // clear. Setting the colour it already has leaves it clear.
        if (style_ == TBrushStyle::bsClear)
            style_ = TBrushStyle::bsSolid;
        Changed();
    }
}

void TBrush::SetStyle(TBrushStyle value)
{
    if (style_ != value) {
        style_ = value;
        Changed();
    }
}

void TBrush::SetBitmap(const QImage& value)
{
    // Images are not compared first, so setting the same one again still notifies.
    bitmap_ = value;
    Changed();
}

std::array<quint8, 8> HatchPattern(TBrushStyle style)
{
    switch (style) {
    case TBrushStyle::bsHorizontal: return {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF};
    case TBrushStyle::bsVertical: return {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08};
    // The set bit moves one pixel right with each row.
    case TBrushStyle::bsFDiagonal: return {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    case TBrushStyle::bsBDiagonal: return {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
    case TBrushStyle::bsCross: return {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0xFF};
    // Both diagonals combined: 0x80 | 0x01 = 0x81 in the first row, 0x10 | 0x08 = 0x18 in the
    // fourth.
    case TBrushStyle::bsDiagCross: return {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    // bsSolid and bsClear both end here with no bit set, so a caller must tell them apart by
    // style.
    default: return {0, 0, 0, 0, 0, 0, 0, 0};
    }
}

} // namespace platform
