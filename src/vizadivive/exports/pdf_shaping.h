#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {
class TSizedFont;
struct TFontFace;
} // namespace platform

// Right-to-left and complex lines for the PDF export: the line is split into
// bidirectional runs in visual order, each run into pieces of one face of the
// fallback chain, and each piece is shaped, so joined forms, ligatures and
// marks come out as a reader expects. Positions are in the pixels of the em
// the caller gives, from the left end of the line.
namespace vizadivive {

struct TfrxShapedGlyph {
    int Face = 0; // index into the sized font's fallback chain
    quint32 Index = 0; // glyph id in that face
    double X = 0; // where the glyph is drawn
    double Y = 0; // raised by this much (marks)
    // The characters the glyph stands for, in the order they lie across it;
    // empty for the later glyphs of a cluster.
    QString Text;
};

class TfrxPdfShaper {
public:
    TfrxPdfShaper();
    ~TfrxPdfShaper();
    TfrxPdfShaper(const TfrxPdfShaper&) = delete;
    TfrxPdfShaper& operator=(const TfrxPdfShaper&) = delete;

    // True when a line with these characters must be shaped: a right-to-left
    // or complex script, or bidirectional controls.
    static bool NeedsShaping(const std::vector<char32_t>& line);
    // Shapes a line (control characters already removed) with a right-to-left
    // paragraph direction when rtl is set, else the first strong character's.
    // Returns the line's advance.
    double ShapeLine(const platform::TSizedFont& font, int em, const QString& line, bool rtl,
                     std::vector<TfrxShapedGlyph>& out);

private:
    struct Font;
    Font& FontFor(const platform::TFontFace& face);

    std::unordered_map<QString, std::unique_ptr<Font>> fonts_; // by file and face index
    struct Buffer;
    std::unique_ptr<Buffer> buffer_;
};

} // namespace vizadivive
