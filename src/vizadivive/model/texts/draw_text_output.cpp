#include "vizadivive/model/texts/draw_text.h"

#include "vizadivive/model/texts/draw_text_support.h"

#include "platform/graphics/font_resolver.h"
#include "platform/runtime/formatting.h"

#include <QPointF>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

// Drawing the wrapped lines on a device: the block is placed for the
// rotation and vertical alignment, and in WYSIWYG mode the difference between
// the 600-dpi layout and the device's own advances is spread over the line
// gaps and the characters, so every line ends where the layout says.
namespace vizadivive {

using drawtext::K;
using drawtext::RoundInt;
using drawtext::TCanvasLock;

namespace {

// Sine and cosine to 12 decimals: 30 degrees gives exactly one half, so the
// halves of the placement formulas round alike on every machine.
double Trig(double value)
{
    return std::round(value * 1e12) / 1e12;
}

int Sign(int value)
{
    return value < 0 ? -1 : 1;
}

// Adds |amount| steps of sign(amount) over values[first..last]: an equal share
// to each entry and the rest spread evenly.
void Distribute(std::vector<int>& values, int first, int last, int amount)
{
    const int count = last - first + 1;
    if (count <= 0 || amount == 0)
        return;
    const int s = Sign(amount);
    const int magnitude = std::abs(amount);
    if (magnitude < count) {
        SpreadIncrements(values, first, last, s, magnitude);
        return;
    }
    for (int i = first; i <= last; ++i)
        values[size_t(i)] += (magnitude / count) * s;
    SpreadIncrements(values, first, last, s, magnitude % count);
}

// Restores the target canvas's font when the drawing ends.
class TFontKeeper {
public:
    explicit TFontKeeper(platform::TCanvas& canvas) : canvas_(canvas) { saved_.Assign(canvas.Font()); }
    ~TFontKeeper() { canvas_.Font()->Assign(&saved_); }
    TFontKeeper(const TFontKeeper&) = delete;
    TFontKeeper& operator=(const TFontKeeper&) = delete;

private:
    platform::TCanvas& canvas_;
    platform::TFont saved_;
};

// The corners of the box a canvas can still show, clipped to the text's
// own box when the text is clipped.
std::array<QPointF, 4> VisibleCornersOf(const platform::TRect& r)
{
    return {QPointF(r.Left, r.Top), QPointF(r.Right, r.Top), QPointF(r.Left, r.Bottom), QPointF(r.Right, r.Bottom)};
}

// Moves a pen along a line by a width in pixels, as runs follow each other.
void MoveAlong(int& x, int& y, qint64 width, double cosR, double sinR)
{
    if (sinR == 0 && cosR == 1) {
        x += int(std::clamp<qint64>(width, INT_MIN, INT_MAX));
        return;
    }
    x += RoundInt(double(width) * cosR);
    y -= RoundInt(double(width) * sinR);
}

} // namespace

std::array<QPointF, 4> TfrxDrawText::VisibleCorners(const platform::TCanvas& canvas) const
{
    platform::TRect box = canvas.VisibleRect();
    if (options_ & platform::ETO_CLIPPED) {
        box.Left = std::max(box.Left, scaledRect_.Left);
        box.Top = std::max(box.Top, scaledRect_.Top);
        box.Right = std::min(box.Right, scaledRect_.Right);
        box.Bottom = std::min(box.Bottom, scaledRect_.Bottom);
    }
    if (box.IsEmpty())
        box = {};
    return VisibleCornersOf(box);
}

void SpreadIncrements(std::vector<int>& values, int first, int last, int step, int n)
{
    if (n <= 0 || first > last || first < 0 || size_t(last) >= values.size())
        return;
    const int half = std::max(1, (last - first + 1) / 2);
    if (n == 1) {
        values[size_t(first + half - 1)] += step;
        return;
    }
    SpreadIncrements(values, first, first + half - 1, step, n / 2);
    SpreadIncrements(values, first + half, last, step, n - n / 2);
}

bool TfrxDrawText::IsPrinter(const platform::TCanvas& canvas) const
{
    return canvas.Kind() == platform::TCanvasKind::ckPrinter;
}

int TfrxDrawText::DeviceFontHeight(platform::TCanvas& canvas, int size) const
{
    if (IsPrinter(canvas))
        return -RoundInt(canvas.DpiY() * size * printScale_ / 72);
    return -RoundInt(size * scaleY_ * 96 / 72);
}

void TfrxDrawText::ApplyDeviceFont(platform::TCanvas& canvas, const TfrxHTMLTag& tag) const
{
    platform::TFont& font = *canvas.Font();
    font.SetHeight(DeviceFontHeight(canvas, tag.Size));
    font.SetStyle(tag.Style);
    font.SetColor(UseMonoFont ? platform::clBlack : tag.Color);
}

void TfrxDrawText::DrawText(platform::TCanvas& canvas, TfrxHAlign hAlign, TfrxVAlign vAlign)
{
    if (lines_.empty() || tags_.Count() == 0)
        return;
    TCanvasLock measuring(*canvas_);
    TFontKeeper keep(canvas);

    // The target font: the measuring font at the device's size.
    platform::TFont& font = *canvas.Font();
    const platform::TFont& source = *canvas_->Font();
    font.SetName(source.Name());
    font.SetStyle(source.Style());
    font.SetCharset(source.Charset());
    font.SetColor(source.Color());
    font.SetHeight(DeviceFontHeight(canvas, fontSize_));
    const TfrxHTMLTag& first = tags_.Items(0).front();
    if (!first.Default)
        ApplyDeviceFont(canvas, first);
    font.SetEscapement(rotation_ * 10);

    const int n = int(lines_.size());
    const int c = font.Height();
    const int d = source.Height();
    const double ls = lineSpacing_;
    int blockHeight = 0;
    if (IsPrinter(canvas)) {
        const double e = DefPPI / double(canvas.DpiY()) / printScale_;
        blockHeight = RoundInt((ls * scaleY_ * e * n + double(-d) * n) / e);
    } else {
        const double e = DefPPI / 96.0;
        blockHeight = RoundInt((ls * e * n + double(-d) * n) / e * scaleY_);
    }

    std::vector<int>& advance = work2_;
    advance.assign(size_t(n), RoundInt(ls * scaleY_) - c);
    if (wysiwyg_ && n > 1)
        Distribute(advance, 0, n - 2, blockHeight + n * (c - RoundInt(ls * scaleY_)));

    const double angle = rotation_ * std::numbers::pi / 180;
    const double cosR = Trig(std::cos(angle));
    const double sinR = Trig(std::sin(angle));
    const double S = std::abs(sinR);
    const double C = std::abs(cosR);
    const int L = scaledRect_.Left, T = scaledRect_.Top, R = scaledRect_.Right, Bo = scaledRect_.Bottom;
    const double H = blockHeight;
    int x = 0, y = 0, w = 0, available = 0;
    double p = cosR, q = sinR;
    const auto slantedWidth = [&] { return RoundInt((R - L - H * S) / C); };
    if (rotation_ == 0) {
        x = L, y = T, w = R - L, available = Bo - T;
    } else if (rotation_ < 90) {
        w = slantedWidth();
        x = L, y = T + RoundInt(w * S);
        available = Bo - y - RoundInt(H * C) + blockHeight;
        p = 1, q = 0;
    } else if (rotation_ == 90) {
        x = L, y = Bo, w = Bo - T, available = R - L;
    } else if (rotation_ < 180) {
        w = slantedWidth();
        x = L + RoundInt(w * C), y = Bo;
        available = Bo - T - RoundInt(H * C + w * S) + blockHeight;
        p = -1, q = 0;
    } else if (rotation_ == 180) {
        x = R, y = Bo, w = R - L, available = Bo - T;
    } else if (rotation_ < 270) {
        w = slantedWidth();
        x = R, y = Bo - RoundInt(w * S);
        available = y - T - RoundInt(H * C) + blockHeight;
        p = -1, q = 0;
    } else if (rotation_ == 270) {
        x = R, y = T, w = Bo - T, available = R - L;
    } else {
        w = slantedWidth();
        x = L + RoundInt(H * S), y = T;
        available = Bo - T - RoundInt(w * S + H * C) + blockHeight;
        p = 1, q = 0;
    }
    if (vAlign != TfrxVAlign::vaTop) {
        if (ls < 0)
            blockHeight += std::abs(RoundInt(2 * ls));
        const double free = vAlign == TfrxVAlign::vaBottom ? available - blockHeight : (available - blockHeight) / 2.0;
        y += RoundInt(free * p);
        x += RoundInt(free * q);
    }

    canvas.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    // Only the lines that can reach the visible box are measured and drawn,
    // so a long text in a small object costs what is seen. A line lies
    // across the normal (sin, cos) of its direction, from its start point
    // down one line; the margin takes overhangs and raised runs.
    const std::array<QPointF, 4> corners = VisibleCorners(canvas);
    const double reach = 3.0 * std::abs(c);
    for (int i = 0; i < n; ++i) {
        double nearest = std::numeric_limits<double>::max(), farthest = std::numeric_limits<double>::lowest();
        for (const QPointF& corner : corners) {
            const double d = (corner.x() - x) * sinR + (corner.y() - y) * cosR;
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
        if (farthest < -reach || nearest > reach) {
            y += RoundInt(advance[size_t(i)] * cosR);
            x += RoundInt(advance[size_t(i)] * sinR);
            continue;
        }
        const int flags = flags_[size_t(i)];
        const int indent = (flags & 1) && (hAlign == TfrxHAlign::haLeft || hAlign == TfrxHAlign::haBlock)
            ? RoundInt(paragraphGap_ * scaleX_)
            : 0;
        TfrxHAlign align = hAlign;
        if ((flags & 2) && hAlign == TfrxHAlign::haBlock)
            align = rtlReading_ ? TfrxHAlign::haRight : TfrxHAlign::haLeft;
        if (i < tags_.Count())
            DrawTextLine(canvas, lines_[size_t(i)], i, align, w - indent, y, x + indent, cosR, sinR, corners);
        y += RoundInt(advance[size_t(i)] * cosR);
        x += RoundInt(advance[size_t(i)] * sinR);
    }
}

void TfrxDrawText::DrawTextLine(platform::TCanvas& canvas, const QString& text, int tagLine, TfrxHAlign align,
                                int width, int y, int x, double cosR, double sinR,
                                const std::array<QPointF, 4>& corners)
{
    if (text.isEmpty())
        return;
    const TfrxHTMLTags& records = tags_.Items(tagLine);
    platform::TFont& font = *canvas.Font();
    const quint8 style = font.Style();
    canvas_->Font()->SetStyle(style);

    const int idealSpacing = RoundInt(charSpacing_ * K);
    // Wrapping measured a whole paragraph line with the same font, style
    // and spacing already.
    const bool measured = size_t(tagLine) < idealWidths_.size() && idealWidths_[size_t(tagLine)] != kUnmeasured
        && idealSpacing == idealSpacing_ && style == idealStyle_;
    const int f600 = (measured ? int(idealWidths_[size_t(tagLine)])
                               : MeasureAdvances(*canvas_, text, records, idealSpacing, false, work3_))
        - idealSpacing;
    // Device advances in the base size (sub- and superscripts are scaled by
    // their records), whatever size the previous line's last run left.
    font.SetHeight(DeviceFontHeight(canvas, fontSize_));
    std::vector<int>& device = work_;
    const int deviceSpacing = RoundInt(charSpacing_ * scaleX_);
    const int m = MeasureAdvances(canvas, text, records, deviceSpacing, false, device) - deviceSpacing;
    font.SetStyle(style);

    const int dpiX = canvas.DpiX() > 0 ? canvas.DpiX() : 96;
    int u = IsPrinter(canvas) ? RoundInt(f600 * printScale_ / (double(DefPPI) / dpiX)) : RoundInt(f600 / K * scaleX_);
    if (!wysiwyg_)
        u = m;
    int diff = u - m;
    int free = width - u;
    const int count = int(text.size());
    int blanks = 0;
    switch (align) {
    case TfrxHAlign::haRight:
        free += 1;
        x += RoundInt(free * cosR);
        y -= RoundInt(free * sinR);
        x -= (style & (platform::fsBold | platform::fsItalic)) && rotation_ == 0 ? 2 : 1;
        break;
    case TfrxHAlign::haCenter:
        x += RoundInt(free / 2.0 * cosR);
        y -= RoundInt(free / 2.0 * sinR);
        break;
    case TfrxHAlign::haBlock:
        for (QChar ch : text)
            blanks += ch == u' ' || ch == QChar(0xA0);
        if (blanks > 0)
            diff = std::abs(width) - m;
        break;
    case TfrxHAlign::haLeft: break;
    }

    if (blanks > 0) {
        const int s = Sign(diff);
        const int magnitude = std::abs(diff);
        int seen = 0;
        for (int i = 0; i < count; ++i) {
            if (text.at(i) != u' ' && text.at(i) != QChar(0xA0))
                continue;
            device[size_t(i)] += (magnitude / blanks) * s + (seen < magnitude % blanks ? s : 0);
            ++seen;
        }
    } else {
        Distribute(device, 0, count - 1, diff);
    }

    // The part of the line that can be seen, as distances along it from
    // where it starts; a line in logical order is cut to it, run by run.
    double seenFrom = std::numeric_limits<double>::lowest(), seenTo = std::numeric_limits<double>::max();
    if (!rtlReading_ && !platform::NeedsReordering(text)) {
        seenFrom = std::numeric_limits<double>::max();
        seenTo = std::numeric_limits<double>::lowest();
        for (const QPointF& corner : corners) {
            const double along = (corner.x() - x) * cosR - (corner.y() - y) * sinR;
            seenFrom = std::min(seenFrom, along);
            seenTo = std::max(seenTo, along);
        }
        const double reach = 2.0 * std::abs(font.Height());
        seenFrom -= reach;
        seenTo += reach;
    }
    const int recordCount = int(records.size());
    qint64 along = 0; // from the line's start to the run's
    int start = 0;
    while (start < count) {
        int end = start + 1;
        while (end < count && (end >= recordCount || records[size_t(end)].Default))
            ++end;
        qint64 runWidth = 0;
        for (int k = start; k < end; ++k)
            runWidth += device[size_t(k)];
        if (double(along + runWidth) < seenFrom || double(along) > seenTo) {
            MoveAlong(x, y, runWidth, cosR, sinR);
            along += runWidth;
            start = end;
            continue;
        }
        // Characters before and after the seen part are left out; a
        // surrogate pair stays whole (its second unit has no advance).
        int first = start, last = end;
        qint64 skipped = 0;
        while (first < end - 1 && double(along + skipped + device[size_t(first)]) < seenFrom) {
            skipped += device[size_t(first)];
            ++first;
        }
        if (text.at(first).isLowSurrogate() && first > start)
            skipped -= device[size_t(--first)];
        qint64 upTo = skipped;
        for (last = first; last < end && double(along + upTo) <= seenTo; ++last)
            upTo += device[size_t(last)];
        if (last < end && text.at(last).isLowSurrogate())
            ++last;
        int rx = x, ry = y;
        MoveAlong(rx, ry, skipped, cosR, sinR);
        int dy = 0;
        if (start < recordCount) {
            const TfrxHTMLTag& tag = records[size_t(start)];
            ApplyDeviceFont(canvas, tag);
            dy = RoundInt(tag.AddY * tag.Size * scaleY_);
        }
        const std::span<const int> advances(device.data() + first, size_t(last - first));
        canvas.ExtTextOut(rx + RoundInt(dy * sinR), ry + RoundInt(dy * cosR), options_, &scaledRect_,
                          text.mid(first, last - first), wysiwyg_ ? advances : std::span<const int>());
        MoveAlong(x, y, runWidth, cosR, sinR);
        along += runWidth;
        start = end;
    }
}

} // namespace vizadivive
