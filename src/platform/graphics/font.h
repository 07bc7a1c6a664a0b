#pragma once

#include "platform/runtime/components.h"

#include <QString>
#include <cstddef>
#include <new>
#include <type_traits>

// The font description objects carry and templates store: name, size (kept
// as a pixel height at the font's pixels per inch), colour, style bits and
// character set; for drawing also escapement, pitch and width. A change fires
// OnChange once, so owners can pass a font on to children that follow it.
// A negative height is the em in pixels, a positive one the cell height
// (ascent plus descent of the face); font_resolver.h turns it into a face.
namespace platform {

// Style bits as the templates store them: bold 1, italic 2, underline 4, strikeout 8.
enum TFontStyle : quint8 { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

enum class TFontPitch : quint8 { fpDefault, fpVariable, fpFixed };
// How smoothly the system should draw a font's glyphs. Kept, copied and
// streamed with the font for the templates and scripts that set it; drawing
// ignores it, since report canvases draw every glyph unsmoothed.
enum class TFontQuality : quint8 {
    fqDefault,
    fqDraft,
    fqProof,
    fqNonAntialiased,
    fqAntialiased,
    fqClearType,
    fqClearTypeNatural,
};

const TTypeInfo& TypeInfoTFontStyle();
const TTypeInfo& TypeInfoTFontStyles();
const TTypeInfo& TypeInfoTFontCharset();
const TTypeInfo& TypeInfoTFontQuality();

// A font's change handler: a callable that keeps at most a pointer (the
// owner it reports to). Half the size of a std::function, which every
// component's font would otherwise carry.
class TFontChangeEvent {
public:
    TFontChangeEvent() = default;
    TFontChangeEvent(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TFontChangeEvent>
                                                && !std::is_same_v<std::decay_t<F>, std::nullptr_t>>>
    TFontChangeEvent(F handler) : call_([](const void* data) { (*static_cast<const F*>(data))(); })
    {
        static_assert(sizeof(F) <= sizeof(data_) && alignof(F) <= alignof(void*) && std::is_trivially_copyable_v<F>,
                      "a font change handler keeps at most one pointer");
        ::new (static_cast<void*>(data_)) F(handler);
    }

    explicit operator bool() const { return call_ != nullptr; }
    void operator()() const { call_(data_); }

private:
    void (*call_)(const void*) = nullptr;
    alignas(void*) unsigned char data_[sizeof(void*)] = {};
};

class TFont : public TPersistent {
public:
    KELVORA_CLASS(TFont)

    explicit TFont(int pixelsPerInch = 96) : pixelsPerInch_(pixelsPerInch) {}

    void Assign(const TPersistent* source) override;

    int Charset() const { return charset_; }
    void SetCharset(int value);
    qint32 Color() const { return color_; }
    void SetColor(qint32 value);
    int Height() const { return height_; }
    void SetHeight(int value);
    const QString& Name() const { return name_; }
    void SetName(const QString& value);
    // Points, rounded from the height.
    int Size() const;
    void SetSize(int points);
    quint8 Style() const { return style_; }
    void SetStyle(quint8 value);
    int PixelsPerInch() const { return pixelsPerInch_; }
    // Moves the font to another resolution; the size in points stays.
    void SetPixelsPerInch(int value);

    // Angle of the base line in tenths of a degree, counter-clockwise.
    int Escapement() const { return escapement_; }
    void SetEscapement(int value);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch value);
    TFontQuality Quality() const { return quality_; }
    void SetQuality(TFontQuality value);
    // Average character width in pixels; 0 keeps the face's own proportions,
    // any other value scales the face horizontally to it.
    int Width() const { return width_; }
    void SetWidth(int value);

    bool SameAs(const TFont& other) const;

    TFontChangeEvent OnChange;

private:
    void Changed();

    int pixelsPerInch_;
    int charset_ = 1;
    qint32 color_ = 0;
    int height_ = -13;
    QString name_ = QStringLiteral("Arial");
    quint8 style_ = 0;
    TFontQuality quality_ = TFontQuality::fqDefault;
    int escapement_ = 0;
    TFontPitch pitch_ = TFontPitch::fpDefault;
    int width_ = 0;
};

} // namespace platform
