/*
 * Judges drawn text by comparing its dark pixels with pixels computed from the font's own
 * outlines. Reference produces that pixel list; CheckStrokes looks for ink around each entry,
 * while MatchingOrigin slides the list over the drawing to find the best fit. MiddleStrokeWidths
 * needs no font and measures runs of dark pixels directly.
 */
#include "text_strokes.h"

#include "platform/graphics/font_resolver.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <vector>

namespace testsupport {

namespace {

// Points outside the image count as light, so callers may probe past the edges; the bounds tests
// must stay ahead of pixel().
bool Dark(const QImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 100;
}

// The reference pixels of the text at origin.
std::vector<QPoint> Reference(QSize size, QPoint origin, const platform::TFont& font, const QString& text)
{
    const auto sized = platform::SizedFont(font);
    QImage fine(size * 8, QImage::Format_RGB32);
    fine.fill(Qt::white);
    {
        QPainter p(&fine);
        // Without antialiasing a fine pixel is either untouched white or black, so counting the
        // non-white ones below measures coverage.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.scale(8, 8);
        p.translate(origin.x(), origin.y() + sized->Ascent());
        std::vector<int> advances(size_t(text.size()));
        sized->Advances(text, 0, advances.data());
        int pen = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t c = text[i].unicode();
            if (text[i].isHighSurrogate() && i + 1 < text.size())
                c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            const int face = sized->FaceIndexFor(c);
            p.fillPath(sized->GlyphPath(face, sized->GlyphIndex(face, c)).translated(pen, 0), Qt::black);
            pen += advances[size_t(i)];
        }
    }
    std::vector<QPoint> out;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            int covered = 0;
            for (int fy = 0; fy < 8; ++fy) {
                const auto* line = reinterpret_cast<const QRgb*>(fine.constScanLine(8 * y + fy));
                for (int fx = 0; fx < 8; ++fx)
                    covered += (line[8 * x + fx] & 0xFFFFFF) != 0xFFFFFF;
            }
            // 16 of 64 fine pixels is the quarter: a stem two fine columns wide over the full
            // height gives 2 * 8 = 16 and counts, one column gives 8 and does not.
            if (covered >= 16)
                out.emplace_back(x, y);
        }
    return out;
}

bool InkNear(const QImage& drawn, QPoint p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Dark(drawn, p.x() + dx, p.y() + dy))
                return true;
    return false;
}

} // namespace

TStrokeCheck CheckStrokes(const QImage& drawn, QPoint origin, const platform::TFont& font, const QString& text)
{
    TStrokeCheck check;
    for (const QPoint& p : Reference(drawn.size(), origin, font, text)) {
        ++check.References;
        if (!InkNear(drawn, p))
            check.Missing << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    }
    return check;
}

QPoint MatchingOrigin(const QImage& drawn, QPoint guess, int reach, const platform::TFont& font, const QString& text)
{
    const std::vector<QPoint> reference = Reference(drawn.size(), QPoint(0, 0), font, text);
    QPoint best = guess;
    // Starting below zero lets the first candidate win even without hits, and ties keep the
    // earlier one. On a blank image, guess (10,10) with reach 2 therefore gives (8,8), not the
    // guess.
    int bestHits = -1;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint at = guess + QPoint(dx, dy);
            int hits = 0;
            for (const QPoint& p : reference)
                hits += Dark(drawn, p.x() + at.x(), p.y() + at.y());
            if (hits > bestHits) {
                bestHits = hits;
                best = at;
            }
        }
    return best;
}

TStrokeWidths MiddleStrokeWidths(const QImage& drawn, int top, int bottom)
{
    std::vector<int> across, down;
    // Reads pixels without a bounds test, so top and bottom must lie within the image.
    const auto dark = [&drawn](int x, int y) { return qGray(drawn.pixel(x, y)) < 128; };
    // The inner loop runs one step past the last column so that a run touching the right edge is
    // still closed and stored.
    for (int y = top; y < bottom; ++y)
        for (int x = 0, run = 0; x <= drawn.width(); ++x) {
            if (x < drawn.width() && dark(x, y)) {
                ++run;
            } else if (run > 0) {
                across.push_back(run);
                run = 0;
            }
        }
    for (int x = 0; x < drawn.width(); ++x)
        for (int y = top, run = 0; y <= bottom; ++y) {
            if (y < bottom && dark(x, y)) {
                ++run;
            } else if (run > 0) {
                down.push_back(run);
                run = 0;
            }
        }
    const auto middle = [](std::vector<int>& runs) {
        if (runs.empty())
            return 0;
        // For an even number of runs this is the upper of the two middle ones: lengths 1, 2, 3, 4
        // give 3.
        std::nth_element(runs.begin(), runs.begin() + qsizetype(runs.size() / 2), runs.end());
        return runs[runs.size() / 2];
    };
    return {middle(across), middle(down)};
}

} // namespace testsupport
