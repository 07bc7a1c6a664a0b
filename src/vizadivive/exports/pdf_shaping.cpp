/*
 * Turns one line of text into glyphs placed from left to right as they appear on the page. ICU
 * splits the line into directional runs, each run is cut where the fallback face changes, and
 * HarfBuzz shapes each piece, while a pen carried across the pieces gives the positions and the
 * line's width. HarfBuzz fonts are built on first use and kept, and one buffer and one bidi object
 * serve every call, so calls on the same shaper must not overlap. The test for whether a line
 * needs this work is separate; shaping itself doesn't consult it.
 */
#include "vizadivive/exports/pdf_shaping.h"

#include "platform/graphics/font_resolver.h"

#include <hb.h>
#include <unicode/ubidi.h>

#include <algorithm>

namespace vizadivive {

// The destructor body runs before Data is released, so HarfBuzz lets go of the blob while its
// bytes still exist.
struct TfrxPdfShaper::Font {
    QByteArray Data; // the blob reads these bytes; kept alive here
    hb_font_t* Handle = nullptr;
    int UnitsPerEm = 1000;
    ~Font() { hb_font_destroy(Handle); }
};

struct TfrxPdfShaper::Buffer {
    hb_buffer_t* Handle = hb_buffer_create();
    UBiDi* Bidi = ubidi_open();
    ~Buffer()
    {
        hb_buffer_destroy(Handle);
        ubidi_close(Bidi);
    }
};

TfrxPdfShaper::TfrxPdfShaper() : buffer_(std::make_unique<Buffer>()) {}

// Defined here because deleting a Font or Buffer needs the complete type.
TfrxPdfShaper::~TfrxPdfShaper() = default;

bool TfrxPdfShaper::NeedsShaping(const std::vector<char32_t>& line)
{
    for (const char32_t c : line) {
        // Latin, Greek and Cyrillic leave by this quick test; an empty line gives false.
        if (c < 0x0590)
            continue;
        // The ranges in 0x200E to 0x2069 are invisible direction controls, which can reorder even
        // plain Latin text.
        if (c <= 0x109F || (c >= 0x1700 && c <= 0x18AF) || (c >= 0x1A00 && c <= 0x1CFF) || (c >= 0x200E && c <= 0x200F)
            || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || (c >= 0xA800 && c <= 0xABFF)
            || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF)
            || (c >= 0x11000 && c <= 0x11FFF) || (c >= 0x1E800 && c <= 0x1EFFF))
            return true;
    }
    return false;
}

// The returned reference stays valid as more faces are added, since the map holds pointers to the
// fonts.
TfrxPdfShaper::Font& TfrxPdfShaper::FontFor(const platform::TFontFace& face)
{
    const QString key = face.File + QLatin1Char('#') + QString::number(face.FaceIndex);
    auto found = fonts_.find(key);
    if (found != fonts_.end())
        return *found->second;
    auto font = std::make_unique<Font>();
    font->Data = face.Data;
    hb_blob_t* blob =
        hb_blob_create(font->Data.constData(), unsigned(font->Data.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* hbFace = hb_face_create(blob, 0);
    // The face holds its own reference to the blob, and the font to the face, so dropping the
    // local ones leaves Handle as the sole owner.
    hb_blob_destroy(blob);
    font->UnitsPerEm = std::max(1, int(hb_face_get_upem(hbFace)));
    font->Handle = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    // With this scale positions come back in font units, which ShapeLine converts by em /
    // UnitsPerEm: an advance of 1024 in a 2048-unit font at em 1000 becomes 500.
    hb_font_set_scale(font->Handle, font->UnitsPerEm, font->UnitsPerEm);
    return *fonts_.emplace(key, std::move(font)).first->second;
}

// Without rtl the first strongly directional character sets the base direction. An empty line or
// an ICU failure returns 0 and leaves out empty.
double TfrxPdfShaper::ShapeLine(const platform::TSizedFont& font, int em, const QString& line, bool rtl,
                                std::vector<TfrxShapedGlyph>& out)
{
    out.clear();
    const int n = int(line.size());
    if (n == 0)
        return 0;
    const auto* text = reinterpret_cast<const UChar*>(line.utf16());
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = buffer_->Bidi;
    ubidi_setPara(bidi, text, n, rtl ? UBIDI_RTL : UBIDI_DEFAULT_LTR, nullptr, &status);
    const int runs = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
    if (U_FAILURE(status))
        return 0;

    // The face of every code unit (a low surrogate takes its pair's).
    std::vector<int> faces(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        char32_t c = line[i].unicode();
        if (line[i].isHighSurrogate() && i + 1 < n && line[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(line[i], line[i + 1]);
            faces[size_t(i)] = faces[size_t(i + 1)] = font.FaceIndexFor(c);
            ++i;
        } else {
            faces[size_t(i)] = font.FaceIndexFor(c);
        }
    }

    hb_buffer_t* buffer = buffer_->Handle;
    double pen = 0;
    for (int r = 0; r < runs; ++r) {
        int32_t start = 0, length = 0;
        const bool backwards = ubidi_getVisualRun(bidi, r, &start, &length) == UBIDI_RTL;
        // Pieces of one face, in logical order, then laid out in visual order.
        std::vector<std::pair<int, int>> pieces;
        for (int i = start; i < start + length;) {
            int end = i + 1;
            while (end < start + length && faces[size_t(end)] == faces[size_t(i)])
                ++end;
            pieces.emplace_back(i, end);
            i = end;
        }
        // HarfBuzz already returns a right-to-left piece in visual order, so only the pieces are
        // turned round: [0,4) and [4,6) are laid out as [4,6), then [0,4).
        if (backwards)
            std::reverse(pieces.begin(), pieces.end());
        for (const auto& [from, to] : pieces) {
            const int faceIndex = faces[size_t(from)];
            Font& f = FontFor(font.FallbackFace(faceIndex));
            hb_buffer_clear_contents(buffer);
            // Passing the whole line with a range lets joining letters see their neighbours across
            // a piece's edge, and keeps clusters as offsets into the line.
            hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text), n, unsigned(from), to - from);
            hb_buffer_set_direction(buffer, backwards ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            // Fills in only what is still unset, so the bidi direction stays.
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(f.Handle, buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
            // Cluster values are code-unit offsets; a cluster ends where the
            // next larger one begins.
            std::vector<unsigned> starts;
            starts.reserve(count);
            for (unsigned g = 0; g < count; ++g)
                starts.push_back(info[g].cluster);
            std::sort(starts.begin(), starts.end());
            starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
            const double k = double(em) / f.UnitsPerEm;
            std::vector<bool> named(starts.size(), false);
            for (unsigned g = 0; g < count; ++g) {
                TfrxShapedGlyph glyph;
                glyph.Face = faceIndex;
                glyph.Index = info[g].codepoint;
                glyph.X = pen + pos[g].x_offset * k;
                glyph.Y = pos[g].y_offset * k;
                const auto at = std::lower_bound(starts.begin(), starts.end(), info[g].cluster);
                const size_t slot = size_t(at - starts.begin());
                // Only a cluster's first glyph carries its text, so nothing is copied twice. With
                // clusters 5, 3, 3 and to = 6, the glyphs get [5,6), [3,5) and nothing.
                if (!named[slot]) {
                    named[slot] = true;
                    const unsigned end = slot + 1 < starts.size() ? starts[slot + 1] : unsigned(to);
                    glyph.Text = line.mid(qsizetype(*at), qsizetype(end - *at));
                    // Readers spread a glyph's characters over its width from
                    // left to right, so a right-to-left ligature lists them
                    // the other way round to read back in logical order.
                    if (backwards && glyph.Text.size() > 1) {
                        // Reversing whole code points keeps surrogate pairs intact.
                        QList<uint> units = glyph.Text.toUcs4();
                        std::reverse(units.begin(), units.end());
                        glyph.Text =
                            QString::fromUcs4(reinterpret_cast<const char32_t*>(units.constData()), units.size());
                    }
                }
                pen += pos[g].x_advance * k;
                out.push_back(std::move(glyph));
            }
        }
    }
    return pen;
}

} // namespace vizadivive
