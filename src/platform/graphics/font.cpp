/*
 * Implements the font description: its property table for streaming, its change notice and its
 * conversion between points and pixels. The height in pixels is the stored value, and the size in
 * points is worked out from it with the font's resolution. Setters compare first, so OnChange
 * fires only when a stored value really differs, while Assign notifies without comparing.
 */
#include "platform/graphics/font.h"

#include "platform/runtime/down_cast.h"

#include <cmath>

namespace platform {

const TTypeInfo& TypeInfoTFontStyle()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TFontStyle"), {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    return t;
}

const TTypeInfo& TypeInfoTFontStyles()
{
    static const TTypeInfo t = TTypeInfo::Set(QStringLiteral("TFontStyles"), TypeInfoTFontStyle());
    return t;
}

const TTypeInfo& TypeInfoTFontCharset()
{
    static const TTypeInfo t = TTypeInfo::Ordinal(QStringLiteral("TFontCharset"));
    return t;
}

const TTypeInfo& TypeInfoTFontQuality()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TFontQuality"), {"fqDefault", "fqDraft", "fqProof", "fqNonAntialiased",
                                                                "fqAntialiased", "fqClearType", "fqClearTypeNatural"});
    return t;
}

const TClassInfo& TFont::StaticClassInfo()
{
    using P = TPropBuilder<TFont>;
    // Size is marked as not stored because it derives from Height; storing both would give one
    // value two sources.
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TFont"), TPersistent::StaticClassInfo(),
                          {
                              P::Ordinal("Charset", TypeInfoTFontCharset(), &TFont::Charset, &TFont::SetCharset),
                              P::Ordinal("Color", TypeInfoTColor(), &TFont::Color, &TFont::SetColor),
                              P::Integer("Height", &TFont::Height, &TFont::SetHeight),
                              P::String("Name", &TFont::Name, &TFont::SetName),
                              P::Integer("Size", &TFont::Size, &TFont::SetSize).NotStored(),
                              P::Set("Style", TypeInfoTFontStyles(), &TFont::Style, &TFont::SetStyle),
                              P::Enum("Quality", TypeInfoTFontQuality(), &TFont::Quality, &TFont::SetQuality)
                                  .Default(qint64(TFontQuality::fqDefault)),
                          });
    return info;
}

void TFont::Assign(const TPersistent* source)
{
    const auto* other = DownCast<const TFont>(source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    // Fields are written directly rather than through the setters, so the owner hears of the whole
    // copy once, at the end. The target keeps its own resolution and its own OnChange handler.
    charset_ = other->charset_;
    color_ = other->color_;
    // Heights are pixels at each font's own resolution; the size in points is what carries over.
    height_ = pixelsPerInch_ == other->pixelsPerInch_
        ? other->height_
        : -int(std::lround(double(other->Size()) * pixelsPerInch_ / 72.0));
    name_ = other->name_;
    style_ = other->style_;
    escapement_ = other->escapement_;
    pitch_ = other->pitch_;
    quality_ = other->quality_;
    width_ = other->width_;
    Changed();
}

void TFont::Changed()
{
    if (OnChange)
        OnChange();
}

void TFont::SetCharset(int value)
{
    if (charset_ != value) {
        charset_ = value;
        Changed();
    }
}

void TFont::SetColor(qint32 value)
{
    if (color_ != value) {
        color_ = value;
        Changed();
    }
}

void TFont::SetHeight(int value)
{
    if (height_ != value) {
        height_ = value;
        Changed();
    }
}

void TFont::SetName(const QString& value)
{
    // An empty name is ignored, so the font keeps its previous face name.
    if (name_ != value && !value.isEmpty()) {
        name_ = value;
        Changed();
    }
}

int TFont::Size() const
{
    // The sign flips: height -13 at 96 pixels per inch is 9.75, giving size 10, while a positive
    // height gives a negative size.
    return -int(std::lround(double(height_) * 72.0 / pixelsPerInch_));
}

void TFont::SetSize(int points)
{
    // Size 10 at 96 pixels per inch is 13.33, stored as height -13.
    SetHeight(-int(std::lround(double(points) * pixelsPerInch_ / 72.0)));
}

void TFont::SetStyle(quint8 value)
{
    if (style_ != value) {
        style_ = value;
        Changed();
    }
}

void TFont::SetPixelsPerInch(int value)
{
    if (value <= 0 || value == pixelsPerInch_)
        return;
    // The points must be read before the resolution changes, since Size() divides by it.
    const int points = Size();
    pixelsPerInch_ = value;
    // Only em heights are rescaled: -13 at 96 is 10 points and becomes -83 at 600. A zero or
    // positive height keeps its pixel value, and then OnChange does not fire.
    if (height_ < 0)
        SetHeight(-int(std::lround(double(points) * pixelsPerInch_ / 72.0)));
}

void TFont::SetEscapement(int value)
{
    if (escapement_ != value) {
        escapement_ = value;
        Changed();
    }
}

void TFont::SetPitch(TFontPitch value)
{
    if (pitch_ != value) {
        pitch_ = value;
        Changed();
    }
}

void TFont::SetQuality(TFontQuality value)
{
    if (quality_ != value) {
        quality_ = value;
        Changed();
    }
}

void TFont::SetWidth(int value)
{
    if (width_ != value) {
        width_ = value;
        Changed();
    }
}

bool TFont::SameAs(const TFont& other) const
{
    // Sizes are compared in points, so fonts at different resolutions can match; escapement,
    // pitch, quality and width do not count.
    return charset_ == other.charset_ && color_ == other.color_ && Size() == other.Size() && name_ == other.name_
        && style_ == other.style_;
}

} // namespace platform
