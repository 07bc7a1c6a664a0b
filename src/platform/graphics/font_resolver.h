#pragma once

#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <QStringView>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// The one font resolver and measurer. A template's font name goes through the
// substitution table (Arial → Liberation Sans, 宋体 → AR PL UMing CN, …); an
// unknown name uses that family when it is installed, else Liberation Sans.
// fontconfig gives the file and face index of the chosen face, and the face
// is loaded from exactly those bytes, so the PDF export can embed the face
// that measured. A character the face lacks falls back along a fixed chain
// (AR PL UMing CN, then DejaVu Sans), never by the desktop's choice.
//
// Measuring uses the faces' design metrics (no hinting, kerning or shaping):
// each character's advance is its design advance at the em, rounded to a
// whole pixel, and extents are integer sums of those. So a text measures the
// same on every machine, and at 600 pixels per inch the same for every device.
namespace platform {

class TFont;

// The family a template's font name draws with.
QString SubstituteFontFamily(const QString& name);

// Characters that never show (format controls, variation selectors, tags):
// every device draws nothing for them.
bool IsDefaultIgnorable(char32_t c);

// One loaded face: its file, face index, the sfnt bytes of that face alone
// and its design metrics in font units.
struct TFontFace {
    QString Family;
    QString File;
    int FaceIndex = 0;
    bool Bold = false; // the face itself is bold, by its file's style bits and weight
    bool Italic = false; // the face itself is italic or oblique, by its file's style bits
    // A single-face sfnt file, mapped from the font file (see FontFaceFile).
    QByteArray Data;
    int UnitsPerEm = 2048;
    int WinAscent = 0;
    int WinDescent = 0;
    int AvgCharWidth = 0;
    int UnderlinePosition = 0;
    int UnderlineThickness = 0;
    int StrikeoutPosition = 0;
    int StrikeoutSize = 0;
    QRawFont Raw; // at the em of UnitsPerEm: advances read in font units
};

// Whether a face's Data is a face of a collection read in place: its mapping
// holds the whole collection behind that face's table directory, so its
// tables lie where the collection has them rather than in directory order.
bool IsCollectionFaceData(const QByteArray& data);
// A face's Data as a font file of its own with nothing else in it: the data
// itself, except for a face of a collection, whose tables are copied out.
QByteArray FontFaceFile(const QByteArray& data);

// The face for a family and style (fontconfig's match within the family; the
// family falls back to Liberation Sans when not installed). Cached; thread-safe.
std::shared_ptr<const TFontFace> FindFontFace(const QString& family, bool bold, bool italic);

// A code of a symbol font and the character that shows it in the face that
// stands in for that font.
struct TSymbolCharacter {
    char32_t Code;
    char32_t Character;
};

// A face at one em in pixels, with the fallback chain and an advance cache.
class TSizedFont {
public:
    // name: the font name the face stands in for; a symbol font's codes
    // are looked up as the characters that show them in the face.
    TSizedFont(std::shared_ptr<const TFontFace> face, int emPixels, int width, bool bold, bool italic,
               const QString& name = QString());

    const TFontFace& Face() const { return *faces_[0]; }
    int Em() const { return em_; }
    // A number no other sized font of the process has, for caches of what
    // is drawn with it.
    quint64 Serial() const { return serial_; }
    // Whether a face of the chain must be thickened or slanted to show the
    // style asked for: it lacks that style itself.
    bool SyntheticBold(int faceIndex = 0) const { return bold_ && !faces_[size_t(faceIndex)]->Bold; }
    bool SyntheticItalic(int faceIndex = 0) const { return italic_ && !faces_[size_t(faceIndex)]->Italic; }
    // Cell metrics in pixels (from the face's win ascent and descent).
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int Height() const { return ascent_ + descent_; }
    int AverageCharWidth() const;
    int UnderlinePosition() const; // below the base line, pixels
    int UnderlineThickness() const; // at least 1
    int StrikeoutPosition() const; // above the base line, pixels
    int StrikeoutSize() const; // at least 1

    // The advance of one character (a code point), in whole pixels.
    int Advance(char32_t c) const;
    // Advances of every UTF-16 unit, extra added to each character; a
    // surrogate pair puts its advance on its first unit and 0 on the second.
    // Returns the sum.
    qint64 Advances(QStringView text, int extra, int* out) const;
    // Sum of the advances with extra per character.
    qint64 TextWidth(QStringView text, int extra = 0) const;

    // Index into the fallback chain of the face that draws c (0 the primary).
    int FaceIndexFor(char32_t c) const;
    const TFontFace& FallbackFace(int index) const { return *faces_[index]; }
    int FaceCount() const { return int(faces_.size()); }
    // A face of the chain as a QRawFont at the em, for drawing: loaded from
    // the face's own bytes (outlines for bitmaps).
    const QRawFont& DrawingFont(int index) const;
    // The same face through the toolkit's font database, which devices such
    // as PDF writers can embed as a font; the bytes' font when the database
    // does not give that family.
    const QRawFont& DeviceFont(int index) const;
    quint32 GlyphIndex(int faceIndex, char32_t c) const;
    // The outline of a glyph at the em, origin on the base line (cached).
    QPainterPath GlyphPath(int faceIndex, quint32 glyph) const;
    // A box round everything a glyph inks, origin on the base line: its
    // outline and the glyph as the device font draws it (cached).
    QRectF GlyphBounds(int faceIndex, quint32 glyph) const;
    // The face and glyph that draw a character: FaceIndexFor and GlyphIndex,
    // kept for the first 256 characters, which most text is made of.
    struct TCharGlyph {
        int Face = 0;
        quint32 Glyph = 0;
    };
    TCharGlyph CharGlyph(char32_t c) const;
    // GlyphBounds of the glyph CharGlyph gave for c.
    QRectF CharBounds(char32_t c, const TCharGlyph& glyph) const;

private:
    int ComputeAdvance(char32_t c) const;
    char32_t Mapped(char32_t c) const;

    std::vector<std::shared_ptr<const TFontFace>> faces_;
    const TSymbolCharacter* symbols_ = nullptr;
    size_t symbolCount_ = 0;
    quint64 serial_;
    int em_;
    int width_;
    bool bold_;
    bool italic_;
    int ascent_ = 0;
    int descent_ = 0;
    double scaleX_ = 1.0; // the horizontal scale that Width asks for
    // Advances of the Basic Multilingual Plane, filled on first use (-1 unknown).
    std::unique_ptr<std::atomic<qint32>[]> bmp_;
    mutable std::mutex mutex_;
    mutable std::vector<std::pair<char32_t, int>> astral_;
    mutable std::vector<QRawFont> drawing_;
    mutable std::vector<QRawFont> device_;
    mutable QHash<quint64, QPainterPath> paths_;
    mutable QHash<quint64, QRectF> bounds_;
    struct TLatinGlyph {
        std::atomic<bool> Ready{false};
        std::atomic<bool> BoundsReady{false};
        TCharGlyph Glyph;
        QRectF Bounds;
    };
    mutable std::array<TLatinGlyph, 256> latin_;
};

// The sized font for a font description at an em in pixels (cached).
std::shared_ptr<const TSizedFont> SizedFont(const QString& name, quint8 style, int emPixels, int width = 0);
// The sized font of a TFont at its own height (negative: em; positive: cell).
std::shared_ptr<const TSizedFont> SizedFont(const TFont& font);
// The sized font of a TFont's size in points at another resolution.
std::shared_ptr<const TSizedFont> SizedFontAt(const TFont& font, int pixelsPerInch);

// The device-independent measure: cumulative extents at 600 pixels per inch
// (extents[i] is the width of text[0..i], extra added per character).
void MeasureExtents600(const TFont& font, QStringView text, int extra, std::vector<int>& extents);

} // namespace platform
