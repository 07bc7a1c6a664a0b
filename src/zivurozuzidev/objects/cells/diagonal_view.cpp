/*
 * Draws a table cell divided by slanted lines, with one caption for each region, as used for a
 * corner heading. Draw splits the memo text at semicolons and decides the way: two to four parts
 * go to DrawDiagonal, any other number is drawn as an ordinary memo. The line width and colour are
 * stored after the memo's own record, in the same order on load and save.
 */
#include "zivurozuzidev/objects/cells/diagonal_view.h"

#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/text_helpers.h"

#include <algorithm>
#include <cmath>

namespace zivurozuzidev {

namespace {

// LoadFromStream reads this word and goes on without comparing it.
constexpr quint16 DiagonalRecordVersion = 0;

// Blanks and control characters off both ends.
QString TrimmedText(const QString& text)
{
    // The range is half open: "  a;b" followed by CR and LF gives first 2 and last 5, so three
    // characters remain. For text of blanks only, first runs up to last and the result is empty.
    qsizetype first = 0, last = text.size();
    while (first < last && text[first] <= QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] <= QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

const platform::TClassInfo& TRMDiagonalView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMDiagonalView>;
    using V = TRMDiagonalView;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMDiagonalView"), TRMCustomMemoView::StaticClassInfo(),
        {
            P::Integer("GridLineWidth", &V::GridLineWidth, &V::SetGridLineWidth).Default(1),
            P::Ordinal("GridLineColor", platform::TypeInfoTColor(), &V::GridLineColor, &V::SetGridLineColor),
            P::String("DataField", &V::DataField, &V::SetDataField),
        });
    return info;
}

const platform::TClassInfo& TRMDiagonalObject::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMDiagonalObject>(
        QStringLiteral("TRMDiagonalObject"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TRMDiagonalView::TRMDiagonalView()
{
    // An add-in: streamed as type 100 and its class name.
    Typ = 100;
    BaseName = QStringLiteral("Diagonal");
}

void TRMDiagonalView::LoadFromStream(platform::TStream& stream)
{
    TRMCustomMemoView::LoadFromStream(stream);
    RMReadWord(stream);
    gridLineWidth_ = RMReadInt32(stream);
    gridLineColor_ = RMReadInt32(stream);
}

void TRMDiagonalView::SaveToStream(platform::TStream& stream)
{
    TRMCustomMemoView::SaveToStream(stream);
    RMWriteWord(stream, DiagonalRecordVersion);
    RMWriteInt32(stream, gridLineWidth_);
    RMWriteInt32(stream, gridLineColor_);
}

void TRMDiagonalView::Draw(platform::TCanvas* canvas)
{
    QStringList parts;
    // Trimming comes first because a line break at the end of the memo would otherwise belong to
    // the last caption and count in its width.
    RMSplitBySemicolon(TrimmedText(Memo()->Text()), parts);
    // Five parts and more have no layout of lines; as a memo every part
    // still shows.
    if (parts.size() <= 1 || parts.size() >= 5) {
        TRMCustomMemoView::Draw(canvas);
        return;
    }
    DrawDiagonal(canvas, parts);
}

// Expects two to four parts, as Draw ensures. Background and frame come first so that lines and
// captions lie on top of them.
void TRMDiagonalView::DrawDiagonal(platform::TCanvas* canvas, const QStringList& parts)
{
    BeginDraw(canvas);
    Memo1()->Assign(Memo());
    ScaleForDraw();
    const platform::TScopeExit restore([this] { RestoreAfterDraw(); });
    DrawBackground();
    DrawFrame();

    // The corners lie one unit inside the object: left 10 and width 100 give L = 11 and R = 109.
    const int L = spLeft() + 1;
    const int T = spTop() + 1;
    const int R = spLeft() + spWidth() - 1;
    const int B = spTop() + spHeight() - 1;
    platform::TCanvas& c = *canvas;
    c.Font()->Assign(Font());
    c.Pen()->SetStyle(platform::TPenStyle::psSolid);
    c.Pen()->SetColor(gridLineColor_);
    // A negative width is drawn as 0.
    c.Pen()->SetWidth(std::max(gridLineWidth_, 0));
    // Keeps a caption from painting over a line that passes behind it.
    c.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);

    // A caption is measured by its first character; an empty one has no
    // size and draws nothing.
    const auto width = [&c](const QString& s) { return s.isEmpty() ? 0 : c.TextWidth(s.left(1)) * int(s.size()); };
    const auto height = [&c](const QString& s) { return s.isEmpty() ? 0 : c.TextHeight(s.left(1)); };
    const auto put = [&c](int x, int y, const QString& s) {
        if (!s.isEmpty())
            c.TextOut(x, y, s);
    };
    const auto line = [&c](int x1, int y1, int x2, int y2) {
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
    };
    // Half the inner size, used to aim lines at the middle of an edge: with L = 11 and R = 109 it
    // is 49.
    const int halfWidth = RMRound(std::abs(R - L) / 2.0);
    const int halfHeight = RMRound(std::abs(T - B) / 2.0);
    switch (parts.size()) {
    case 2:
        // One line from top left to bottom right. The first caption is set against the right edge,
        // so one measured at 36 starts at 109 - 41 = 68; the second goes to the bottom left.
        line(L, T, R - 1, B - 1);
        put(R - (width(parts[0]) + 5), T + 1, parts[0]);
        put(L + 5, B - height(parts[1]) - 5, parts[1]);
        break;
    case 3:
        // Both lines leave the top left corner, for the middle of the bottom edge and the middle
        // of the right edge. The third caption sits at the bottom right, between them.
        line(L, T, L + halfWidth - 1, B - 1);
        line(L, T, R - 1, T + halfHeight - 1);
        put(R - (width(parts[0]) + 5), T + 1, parts[0]);
        put(L + 5, B - height(parts[1]) - 5, parts[1]);
        put(R - (width(parts[2]) + 5), B - height(parts[2]) - 5, parts[2]);
        break;
    // Draw passes on no other count, so this is the case of four parts.
    default:
        // Two lines from the bottom-right corner make three regions; the
        // fourth caption has none.
        line(R, B, L + halfWidth - 1, T - 1);
        line(R, B, L - 1, T + halfHeight - 1);
        // Upper right, lower left, and the upper left region between the two lines.
        put(R - (width(parts[0]) + 5), T + 5, parts[0]);
        put(L + 5, B - height(parts[1]) - 5, parts[1]);
        put(L + 5, T + 5, parts[2]);
        break;
    }
}

} // namespace zivurozuzidev
