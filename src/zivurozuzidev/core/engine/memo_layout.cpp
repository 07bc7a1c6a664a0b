// How a memo lays out and draws its output lines: wrapping to the inner
// width on the report's measuring canvas (96 pixels per inch, whatever the
// device), then drawing each line at the place its rotation and alignment
// give, with explicit advances so that screen, printer and image exports
// break and fill lines alike.
#include "zivurozuzidev/core/model/memo_view.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/engine/memo_paint_rows.h"
#include "zivurozuzidev/core/engine/memo_text_limit.h"
#include "zivurozuzidev/core/model/memo_tags.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/text_helpers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace zivurozuzidev {

namespace {

// The line that ends a wrapped work list: the text needs no wrapping again.
const QString EndMarker = QString(RMJustifyMark);

QStringList LinesOf(const platform::TStrings& list)
{
    QStringList lines;
    lines.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        lines.append(list.Strings(i));
    return lines;
}

void SetLines(platform::TStrings& list, const QStringList& lines)
{
    list.Clear();
    for (const QString& line : lines)
        list.Add(line);
}

// The width a frame line takes, nothing when it is hidden.
int FramePixels(const TRMFrameLine* line)
{
    return line->Visible() ? line->spWidth() : 0;
}

// Heights of text blocks stay within a range that no sum or scaling of
// positions can overflow, whatever font size or spacing a file stored.
constexpr qint64 MaxBlockPixels = qint64(1) << 28;

int ClampedPixels(qint64 value)
{
    return int(std::clamp(value, -MaxBlockPixels, MaxBlockPixels));
}

int PixelHeight(double points)
{
    return -ClampedPixels(RMRound(points * 96 / 72));
}

int Halve(int value)
{
    return value / 2;
}

// Holds the measuring canvas for one pass and gives its spacing back.
class TMeasureLock {
public:
    explicit TMeasureLock(TRMReport* report) : canvas_(report != nullptr ? report->DrawCanvas() : nullptr)
    {
        if (canvas_ != nullptr)
            canvas_->LockCanvas();
    }
    ~TMeasureLock()
    {
        if (canvas_ != nullptr)
            canvas_->UnLockCanvas();
    }
    TMeasureLock(const TMeasureLock&) = delete;
    TMeasureLock& operator=(const TMeasureLock&) = delete;

private:
    TRMDrawCanvas* canvas_;
};

bool IsTurned(TRMRotationType type)
{
    return type == TRMRotationType::rmrt90 || type == TRMRotationType::rmrt270;
}

// The largest value in [low, high] for which fits holds, or low. A size
// that fits is followed only by smaller sizes that fit, so the range is
// halved instead of trying each value.
template <class Fits>
int LargestFitting(int low, int high, const Fits& fits)
{
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

} // namespace

void RMFitAdvances(std::vector<int>& advances, int target)
{
    const int m = int(advances.size()) - 1;
    if (m < 1 || target <= 0)
        return;
    // Summed wide: a damaged size can give characters advances whose sum
    // leaves the int range.
    qint64 width = 0;
    for (int advance : advances)
        width += advance;
    qint64 c = target - width;
    if (c == 0)
        return;
    if (std::abs(c) >= m) {
        const qint64 each = c / m;
        for (int i = 0; i < m; ++i)
            advances[size_t(i)] = ClampedPixels(advances[size_t(i)] + each);
        c -= each * m;
    }
    if (c == 0)
        return;
    const int sign = c > 0 ? 1 : -1;
    const int step = std::max(1, m / int(std::abs(c)));
    for (int i = 0; i < m && c != 0; i += step) {
        advances[size_t(i)] = ClampedPixels(qint64(advances[size_t(i)]) + sign);
        c -= sign;
    }
    if (c != 0)
        advances[size_t(m / 2)] = ClampedPixels(qint64(advances[size_t(m / 2)]) + sign);
}

namespace {

platform::TCanvas* MeasureCanvasOf(TRMReport* report)
{
    if (report != nullptr && report->DrawCanvas() != nullptr)
        return report->DrawCanvas()->Canvas();
    // A memo outside any report (an editor's preview) measures on a canvas
    // of its thread.
    thread_local std::unique_ptr<platform::TBitmap> bitmap;
    if (!bitmap) {
        bitmap = std::make_unique<platform::TBitmap>();
        bitmap->SetSize(8, 8);
    }
    return bitmap->Canvas();
}

void AssignMeasureFontOf(platform::TCanvas& canvas, const TRMCustomMemoView& memo, bool turned)
{
    canvas.Font()->Assign(memo.Font());
    canvas.Font()->SetHeight(PixelHeight(memo.Font()->Size()));
    canvas.Font()->SetWidth(memo.FontScaleWidth());
    canvas.Font()->SetEscapement(turned ? 900 : 0);
    canvas.SetTextCharacterExtra(memo.CharacterSpacing());
}

} // namespace

platform::TCanvas* TRMCustomMemoView::MeasureCanvas()
{
    return MeasureCanvasOf(ParentReport());
}

void TRMCustomMemoView::AssignMeasureFont(platform::TCanvas& canvas, bool turned)
{
    AssignMeasureFontOf(canvas, *this, turned);
}

void TRMCustomMemoView::WrapMemo(bool addBlank)
{
    // Wrapping measures every character: a text the build would have
    // refused (a prepared report's, the designer's) is laid out as none.
    if (RMTextTooLong(*Memo1())) {
        SMemo()->Clear();
        VHeight = 0;
        return;
    }
    if (!AutoAddBlank())
        addBlank = false;
    if (rotationType_ != TRMRotationType::rmrtNone)
        SetAllowHtmlTag(false);
    TRMReport* report = ParentReport();
    const TMeasureLock lock(report);
    platform::TCanvas& canvas = *MeasureCanvas();
    const bool designing = GetDocMode() == TRMDocMode::rmdmDesigning;
    const int innerWidth = spWidth() - 2 * spGapLeft() - FramePixels(LeftFrame()) - FramePixels(RightFrame());
    const int innerHeight = spHeight() - 2 * spGapTop() - FramePixels(TopFrame()) - FramePixels(BottomFrame());
    const QStringList source = LinesOf(*Memo1());

    AssignMeasureFont(canvas, false);
    if (scaleFontType_ == TRMScaleFontType::rmstByWidth && !designing && innerWidth > 9) {
        // The largest size up to the memo's at which every line fits.
        const auto fits = [&](int size) {
            canvas.Font()->SetHeight(PixelHeight(size));
            for (const QString& line : source)
                if (canvas.TextWidth(line) > innerWidth)
                    return false;
            return true;
        };
        int size = font_.Size();
        if (size > 0 && !fits(size))
            size = LargestFitting(0, size - 1, fits);
        font_.SetSize(size);
    }

    const auto pass = [&] {
        const bool turned = IsTurned(rotationType_);
        AssignMeasureFont(canvas, turned);
        QStringList wrapped;
        qint64 height = 0;
        const int textHeight = canvas.TextHeight(QStringLiteral("H"));
        LineHeight = ClampedPixels(qint64(lineSpacing_) + textHeight);
        const auto takeUnwrapped = [&] {
            for (const QString& line : source) {
                wrapped.append(line);
                height += LineHeight;
            }
        };
        const bool upright =
            rotationType_ == TRMRotationType::rmrtNone || rotationType_ == TRMRotationType::rmrt360;
        int available = upright ? innerWidth : innerHeight;
        if (upright && designing) {
            const int zoom = DesignerFactor();
            if (zoom != 100 && zoom > 0)
                available = RMRound(available * 100.0 / zoom);
        }
        const bool measureAlong = rotationType_ != TRMRotationType::rmrt180;
        bool fits = true;
        for (const QString& line : source)
            if ((measureAlong ? canvas.TextWidth(line) : RMCanvasTextHeight(canvas, line)) > available)
                fits = false;
        const bool wraps = upright ? (WordWrap() || AllowHtmlTag()) : WordWrap();
        if (upright && designing && source.size() == 1 && !fits && source[0].startsWith(QLatin1Char('[')))
            takeUnwrapped();
        else if (fits || !wraps)
            takeUnwrapped();
        else
            height = RMWrapMemoLines(source, wrapped, canvas, addBlank, measureAlong, AllowHtmlTag(), CharWrap(),
                                     WordBreak(), lineSpacing_, available);
        if (upright)
            wrapped.append(EndMarker);
        SetLines(*SMemo(), wrapped);
        VHeight = ClampedPixels(height - lineSpacing_);
        canvas.SetTextCharacterExtra(0);
    };
    pass();

    const TRMDocMode mode = GetDocMode();
    if (scaleFontType_ == TRMScaleFontType::rmstByHeight &&
        (mode == TRMDocMode::rmdmPrinting || mode == TRMDocMode::rmdmPreviewing)) {
        // As by width: the largest size from 4 points up that fits.
        const int available = spHeight() - 2 * spGapTop();
        if (available < VHeight && font_.Size() > 4) {
            const auto fits = [&](int size) {
                font_.SetSize(size);
                pass();
                return available >= VHeight;
            };
            font_.SetSize(LargestFitting(4, font_.Size() - 1, fits));
            pass();
        }
    }
}

void TRMCustomMemoView::WrapForDraw()
{
    Memo1()->Assign(Memo());
    if (Memo1()->Count() == 0)
        return;
    if (RMTextTooLong(*Memo1())) {
        Memo1()->Clear();
        return;
    }
    QStringList lines = LinesOf(*Memo1());
    const bool needsWrap = lines.last() != EndMarker;
    if (!needsWrap) {
        lines.removeLast();
        SetLines(*Memo1(), lines);
    }
    const double factorX = FactorX;
    const double factorY = FactorY;
    FactorX = 1;
    FactorY = 1;
    const platform::TScopeExit restore([this, factorX, factorY] {
        FactorX = factorX;
        FactorY = factorY;
    });
    ScaleForDraw();
    const platform::TScopeExit unscale([this] { RestoreAfterDraw(); });
    if (needsWrap) {
        WrapMemo(true);
    } else {
        // Already wrapped: only the heights are needed.
        platform::TCanvas& canvas = *MeasureCanvas();
        const TMeasureLock lock(ParentReport());
        AssignMeasureFont(canvas, IsTurned(rotationType_));
        LineHeight = ClampedPixels(qint64(lineSpacing_) + canvas.TextHeight(QStringLiteral("H")));
        canvas.SetTextCharacterExtra(0);
        SetLines(*SMemo(), lines);
        VHeight = ClampedPixels(qint64(lines.size()) * LineHeight - lineSpacing_);
    }
    QStringList wrapped = LinesOf(*SMemo());
    if (!wrapped.isEmpty() && wrapped.last() == EndMarker)
        wrapped.removeLast();
    SetLines(*Memo1(), wrapped);
}

void TRMCustomMemoView::Draw(platform::TCanvas* canvas)
{
    BeginDraw(canvas);
    CurStrNo = 0;
    if (AutoWidth() && GetDocMode() != TRMDocMode::rmdmDesigning)
        ApplyAutoWidth();
    WrapForDraw();
    ScaleForDraw();
    const platform::TScopeExit restore([this, canvas] {
        canvas->SetTextCharacterExtra(0);
        RestoreAfterDraw();
    });
    DrawBackground();
    DrawFrame();
    if (Underlines())
        DrawUnderlines();
    if (Memo1()->Count() > 0)
        DrawLines();
}

bool RMMemoDesignerPaintRows(TRMCustomMemoView& memo, int& top, int& bottom)
{
    // Only a plain memo draws by the Draw above; the kinds built on it draw
    // in their own ways. Band alignment moves the memo as it draws, turned
    // or tagged text and a turned font go where only a layout tells.
    if (&memo.ClassInfo() != &TRMMemoView::StaticClassInfo() || memo.GetDocMode() != TRMDocMode::rmdmDesigning
        || memo.RotationType() != TRMRotationType::rmrtNone || memo.AllowHtmlTag() || memo.Underlines()
        || memo.Font()->Escapement() != 0 || memo.BandAlign() != TRMBandAlign::rmbaNone || memo.ParentWidth()
        || memo.ParentHeight())
        return false;
    memo.ScaleForDraw();
    const platform::TScopeExit restore([&memo] { memo.RestoreAfterDraw(); });
    // Reckoned in doubles: a damaged file's sizes may leave every integer
    // range, and the rows are held to int at the end.
    const double boxTop = std::min(memo.spTop(), memo.spBottom());
    const double boxBottom = std::max(memo.spTop(), memo.spBottom());
    // Background and frame: a stroke reaches past its centre line by at most
    // what the canvas allows for caps, joins and dashes; a double line lies
    // inside the first.
    double frame = std::abs(double(memo.ShadowStyle()->spWidth()));
    for (const TRMFrameLine* line : {memo.LeftFrame(), memo.TopFrame(), memo.RightFrame(), memo.BottomFrame()})
        frame = std::max(frame, std::abs(double(line->spWidth())));
    const double strokeReach = 4 * std::max(frame, 1.0) + 4;
    double from = boxTop - strokeReach;
    double to = boxBottom + strokeReach;
    const platform::TStrings& text = *memo.Memo();
    if (text.Count() > 0) {
        // Unwrapped, the lines are the memo's own; wrapped, each line takes
        // at least one character of its paragraph, or the whole of an empty
        // one.
        double lines = text.Count();
        if (memo.WordWrap() && !(text.Count() == 1 && text.Strings(0).startsWith(QLatin1Char('[')))) {
            lines = 0;
            for (int i = 0; i < text.Count(); ++i)
                lines += double(text.Strings(i).size()) + 1;
        }
        TRMReport* report = memo.ParentReport();
        platform::TCanvas& canvas = *MeasureCanvasOf(report);
        double measured = 0;
        {
            const TMeasureLock lock(report);
            AssignMeasureFontOf(canvas, memo, false);
            measured = std::abs(double(canvas.TextHeight(QStringLiteral("H"))));
            canvas.SetTextCharacterExtra(0);
        }
        // The drawn font is the measured one at the zoom: its cell grows with
        // its size, and its glyphs may reach two sizes beyond the cell (the
        // canvas's own allowance for slant, overhang and bold).
        const double factor = std::abs(memo.FactorY);
        const double em = std::clamp(std::abs(double(PixelHeight(memo.Font()->Size()))), 1.0, 20000.0);
        const double drawnEm = std::ceil(std::abs(memo.Font()->Size()) * 96.0 / 72 * factor) + 1;
        const double cell = std::ceil(measured * drawnEm / em) + 3;
        const double spacing = std::ceil(std::abs(memo.LineSpacing()) * factor) + 1;
        const double glyphReach = cell + 2 * drawnEm + 2;
        // Where the first line starts depends on the alignment and the
        // height of all lines; each further line is at most one step on.
        const double run = lines * (cell + spacing) + spacing + 2;
        const double gap = std::abs(double(memo.spGapTop()));
        from = std::min(from, boxTop - gap - 2 * run - glyphReach);
        to = std::max(to, boxBottom + gap + 2 * run + glyphReach);
    }
    // NaN from a damaged factor bounds nothing.
    if (!(from <= to))
        return false;
    top = int(std::clamp(std::floor(from), double(INT_MIN), double(INT_MAX)));
    bottom = int(std::clamp(std::ceil(to), double(INT_MIN), double(INT_MAX)));
    return true;
}

void TRMCustomMemoView::AssignCanvasFont(platform::TCanvas* canvas)
{
    canvas->Font()->Assign(&font_);
    if (GetDocMode() != TRMDocMode::rmdmPrinting) {
        // A damaged file's size or zoom is held to the integer range.
        canvas->Font()->SetHeight(-ClampedPixels(RMRound(std::trunc(font_.Size() * 96.0 / 72 * FactorY))));
    }
    canvas->Font()->SetWidth(fontScaleWidth_);
    canvas->SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
}

void TRMCustomMemoView::DrawUnderlines()
{
    platform::TCanvas& canvas = *Canvas;
    const int textHeight = ClampedPixels(qint64(LineHeight) - lineSpacing_);
    const int step = ClampedPixels(qint64(ClampedPixels(RMRound(lineSpacing_ * FactorY))) + textHeight);
    if (step <= 0)
        return;
    canvas.Pen()->SetColor(TopFrame()->Color());
    canvas.Pen()->SetWidth(RMRound(FactorY));
    canvas.Pen()->SetStyle(platform::TPenStyle::psSolid);
    const int left = spLeft();
    const int right = spLeft() + spWidth() - 1;
    const int count = spHeight() / step;
    for (int k = 0; k < count; ++k) {
        const int y = ClampedPixels(qint64(spTop()) + spGapTop() + RMRound(2 * FactorY) + textHeight + qint64(k) * step);
        canvas.MoveTo(left, y);
        canvas.LineTo(right, y);
    }
}

void TRMCustomMemoView::DrawLines()
{
    platform::TCanvas& canvas = *Canvas;
    if (rotationType_ != TRMRotationType::rmrtNone)
        SetAllowHtmlTag(false);
    AssignCanvasFont(&canvas);
    // Spacings and steps keep to the range of the block heights, so the
    // position sums below stay within int whatever a file stored.
    const int cs = ClampedPixels(RMRound(characterSpacing_ * FactorX));
    canvas.SetTextCharacterExtra(cs);
    const int L = spLeft();
    const int Tp = spTop();
    const int W = spWidth();
    const int H = spHeight();
    const int Rt = L + W;
    const int Bm = Tp + H;
    const int G = spGapLeft();
    const int Tg = spGapTop();
    const int vHeight = ClampedPixels(RMRound(VHeight * FactorY));
    const int ls = ClampedPixels(RMRound(lineSpacing_ * FactorX));
    const int textHeight = ClampedPixels(qint64(LineHeight) - lineSpacing_);

    QStringList lines = LinesOf(*Memo1());
    int first = 0;
    int last = int(lines.size()) - 1;
    if (displayBeginLine_ >= 0 && displayEndLine_ >= 0) {
        first = displayBeginLine_;
        last = std::min(displayEndLine_, last);
    }

    // The measured width of a text: on the measuring canvas at 96 pixels per
    // inch with the memo font, scaled to this canvas.
    platform::TCanvas& measure = *MeasureCanvas();
    const TMeasureLock lock(ParentReport());
    measure.Font()->Assign(&font_);
    measure.Font()->SetHeight(PixelHeight(font_.Size()));
    measure.Font()->SetWidth(FactorX != 0 ? RMRound(fontScaleWidth_ / FactorX) : fontScaleWidth_);
    measure.SetTextCharacterExtra(characterSpacing_);
    const platform::TScopeExit resetMeasure([&measure] { measure.SetTextCharacterExtra(0); });
    const auto measured = [&](const QString& text) {
        return ClampedPixels(RMRound(measure.TextWidth(text) * FactorX));
    };

    // One run at (x, y) filling target pixels: the canvas's own advances
    // are spread so that they add up to the target.
    const auto fitted = [&](int x, int y, const QString& text, int target) {
        std::vector<int> advances;
        const int natural = canvas.GetCharAdvances(text, advances);
        if (target > 0 && text.size() > 1 && natural != target)
            RMFitAdvances(advances, target);
        canvas.SetTextCharacterExtra(0);
        canvas.ExtTextOut(x, y, 0, nullptr, text, advances);
        canvas.SetTextCharacterExtra(cs);
    };
    const auto single = [&](int x, int y, const QString& text) { canvas.TextOut(x, y, text); };
    // While exporting, each output line also goes to the export filter at
    // work, with the memo's rectangle and where the line starts.
    TRMReport* report = ParentReport();
    platform::TRect memoRect{L, Tp, Rt, Bm};
    const auto exportLine = [&](int x, int y, const QString& text) {
        if (Exporting && report != nullptr)
            report->ExportText(memoRect, x, y, text, this);
    };

    switch (rotationType_) {
    case TRMRotationType::rmrtNone: {
        int y = vAlign_ == TRMVAlign::rmvTop      ? Tp + Tg
                : vAlign_ == TRMVAlign::rmvCenter ? Tp + Halve(H - vHeight - 1)
                                                  : Bm - Tg - vHeight - 1;
        const int step = ClampedPixels(qint64(RMRound(textHeight * FactorY)) + RMRound(lineSpacing_ * FactorY));
        TRMHtmlFontStack fonts;
        QStringList openTags;
        bool superscript = false;
        const platform::TScopeExit keepTags([this, &openTags] {
            if (FlagPlaceOnEndPage)
                SetLines(*SaveHtmlTagList(), openTags);
        });
        for (int i = first; i <= last; ++i) {
            if (FlagPlaceOnEndPage && y + step > Bm && !(PlaceFirstLineAlways && i == first))
                break;
            QString text = lines[i];
            const bool marked = text.startsWith(RMJustifyMark);
            if (marked)
                text.remove(0, 1);
            if (AllowHtmlTag()) {
                // Runs follow one another, each at its measured width; a
                // superscript run is raised by what its font lacks of the
                // line's height.
                TRMHtmlList pieces;
                RMParseHtmlText(text, pieces);
                int x = L + G;
                QString plain;
                for (int p = 0; p < pieces.Count(); ++p) {
                    const TRMtmlElement& piece = pieces.Items(p);
                    if (!piece.H_tag.isEmpty()) {
                        RMApplyHtmlTag(*canvas.Font(), piece, fonts, FlagPlaceOnEndPage ? &openTags : nullptr,
                                       FactorY, GetDocMode());
                        measure.Font()->Assign(canvas.Font());
                        measure.Font()->SetHeight(
                            FactorY != 0 ? -ClampedPixels(RMRound(std::abs(canvas.Font()->Height()) / FactorY)) : 0);
                        if (piece.H_tag == QLatin1String("sup"))
                            superscript = true;
                        else if (piece.H_tag == QLatin1String("/sup"))
                            superscript = false;
                        continue;
                    }
                    const int raise = superscript ? step - std::abs(canvas.Font()->Height()) : 0;
                    const int width = measured(piece.H_str);
                    fitted(x, y - std::max(0, raise), piece.H_str, width);
                    x += width;
                    plain += piece.H_str;
                }
                exportLine(L + G, y, plain);
            } else {
                const int mw = measured(text);
                int x = L + G;
                int target = mw;
                if (marked)
                    target = W - 2 * G;
                else if (hAlign_ == TRMHAlign::rmhCenter)
                    x = L + Halve(W - mw) + ClampedPixels(RMRound(characterSpacing_ * FactorX / 2));
                else if (hAlign_ == TRMHAlign::rmhRight)
                    x = Rt - G - mw + cs;
                fitted(x, y, text, target);
                exportLine(x, y, text);
            }
            ++CurStrNo;
            y = ClampedPixels(qint64(y) + step);
        }
        break;
    }
    case TRMRotationType::rmrt90:
    case TRMRotationType::rmrt270: {
        const bool up = rotationType_ == TRMRotationType::rmrt90;
        canvas.Font()->SetEscapement(up ? 900 : -900);
        const int fontHeight = std::abs(canvas.Font()->Height());
        const int step = ClampedPixels(qint64(ls) + fontHeight);
        int x = up ? (vAlign_ == TRMVAlign::rmvTop      ? L + G
                      : vAlign_ == TRMVAlign::rmvCenter ? L + Halve(W - vHeight)
                                                        : Rt - vHeight - G)
                   : (vAlign_ == TRMVAlign::rmvTop      ? Rt - G
                      : vAlign_ == TRMVAlign::rmvCenter ? Rt - Halve(W - vHeight)
                                                        : L + G + vHeight);
        for (int i = first; i <= last; ++i) {
            QString text = lines[i];
            if (text.startsWith(RMJustifyMark))
                text.remove(0, 1);
            // Positions are summed in 64 bits and held to the block range:
            // the width of a line counts the spacing once per character.
            const qint64 tw = ClampedPixels(canvas.TextWidth(text));
            const int mw = measured(text);
            const int n = int(text.size());
            if (hAlign_ == TRMHAlign::rmhEuqal && n > 1) {
                const int gap = ClampedPixels((qint64(H) + cs - tw - 2 * qint64(Tg)) / (n - 1));
                int y = ClampedPixels(up ? qint64(Bm) - Tg : qint64(Tp) + Tg);
                exportLine(x, y, text);
                for (const QChar ch : text) {
                    single(x, y, QString(ch));
                    const qint64 advance = qint64(canvas.TextWidth(QString(ch))) + cs + gap;
                    y = ClampedPixels(qint64(y) + (up ? -advance : advance));
                }
            } else {
                qint64 y;
                if (up)
                    y = hAlign_ == TRMHAlign::rmhRight    ? (cs != 0 ? qint64(Tp) + Tg + tw - cs : qint64(Tp) + Tg + mw)
                        : hAlign_ == TRMHAlign::rmhCenter ? qint64(Bm) - Halve(ClampedPixels(H - (cs != 0 ? tw : mw)))
                                                          : qint64(Bm) - Tg;
                else
                    y = hAlign_ == TRMHAlign::rmhRight    ? qint64(Bm) - tw - Tg + cs
                        : hAlign_ == TRMHAlign::rmhCenter ? qint64(Tp) + Halve(ClampedPixels(qint64(H) + cs - tw))
                                                          : qint64(Tp) + Tg;
                fitted(x, ClampedPixels(y), text, mw);
                exportLine(x, ClampedPixels(y), text);
            }
            ++CurStrNo;
            x = ClampedPixels(qint64(x) + (up ? step : -step));
        }
        break;
    }
    case TRMRotationType::rmrt180: {
        // Upright characters in columns, one per line, read from the right.
        std::vector<int> widest(lines.size(), 0);
        qint64 sum = 0;
        for (int i = first; i <= last; ++i) {
            for (const QChar ch : lines[i])
                widest[size_t(i)] = std::max(widest[size_t(i)], canvas.TextWidth(QString(ch)));
            sum += qint64(widest[size_t(i)]) - cs + (i > first ? ls : 0);
        }
        const int total = ClampedPixels(sum);
        int edge = ClampedPixels(vAlign_ == TRMVAlign::rmvTop      ? qint64(cs) + Rt - G
                                 : vAlign_ == TRMVAlign::rmvCenter ? L + Halve(ClampedPixels(qint64(W) + total))
                                                                   : qint64(L) + G + total);
        for (int i = first; i <= last; ++i) {
            const QString& text = lines[i];
            const int n = int(text.size());
            qint64 run = 0;
            for (int k = 0; k < n; ++k)
                run += canvas.TextHeight(QString(text[k])) + (k > 0 ? cs : 0);
            const int column = ClampedPixels(run);
            const qint64 free = qint64(H) - column - 2 * qint64(Tg);
            int y = ClampedPixels(hAlign_ == TRMHAlign::rmhRight    ? qint64(Bm) - column - Tg
                                  : hAlign_ == TRMHAlign::rmhCenter ? Tp + Halve(ClampedPixels(free))
                                                                    : qint64(Tp) + Tg);
            const int gap = hAlign_ == TRMHAlign::rmhEuqal && n > 1 ? ClampedPixels(free / (n - 1)) : 0;
            exportLine(edge, y, text);
            for (const QChar ch : text) {
                const QString one(ch);
                single(ClampedPixels(qint64(edge) - canvas.TextWidth(one)), y, one);
                y = ClampedPixels(qint64(y) + canvas.TextHeight(one) + cs + gap);
            }
            ++CurStrNo;
            edge = ClampedPixels(qint64(edge) - widest[size_t(i)] - ls + cs);
        }
        break;
    }
    case TRMRotationType::rmrt360: {
        // Characters turned a quarter, laid left to right.
        canvas.Font()->SetEscapement(900);
        const int fontHeight = std::abs(canvas.Font()->Height());
        const int step = ClampedPixels(qint64(ls) + fontHeight);
        int y = ClampedPixels(qint64(vAlign_ == TRMVAlign::rmvTop      ? Tp + Tg
                                     : vAlign_ == TRMVAlign::rmvCenter ? Tp + Halve(H - vHeight)
                                                                       : Bm - Tg - vHeight) -
                              cs);
        for (int i = first; i <= last; ++i) {
            QString text = lines[i];
            if (text.startsWith(RMJustifyMark))
                text.remove(0, 1);
            const int n = int(text.size());
            qint64 sum = 0;
            for (int k = 0; k < n; ++k)
                sum += canvas.TextHeight(QString(text[k])) + (k > 0 ? cs : 0);
            const int run = ClampedPixels(sum);
            int x = hAlign_ == TRMHAlign::rmhRight    ? ClampedPixels(qint64(Rt) - run - G)
                    : hAlign_ == TRMHAlign::rmhCenter ? L + Halve(ClampedPixels(qint64(W) - run))
                                                      : L + G;
            const int gap = hAlign_ == TRMHAlign::rmhEuqal && n > 1 ? ClampedPixels((qint64(W) - run) / (n - 1)) : 0;
            exportLine(x, y, text);
            for (const QChar ch : text) {
                const QString one(ch);
                single(x, ClampedPixels(qint64(y) + canvas.TextWidth(one)), one);
                x = ClampedPixels(qint64(x) + canvas.TextHeight(one) + cs + gap);
            }
            ++CurStrNo;
            y = ClampedPixels(qint64(y) + step);
        }
        break;
    }
    }
}

void TRMCustomMemoView::ApplyAutoWidth()
{
    if (rotationType_ != TRMRotationType::rmrtNone)
        return;
    platform::TCanvas& canvas = *MeasureCanvas();
    const TMeasureLock lock(ParentReport());
    AssignMeasureFont(canvas, false);
    canvas.Font()->SetWidth(0);
    const platform::TScopeExit reset([&canvas] { canvas.SetTextCharacterExtra(0); });
    QString text = Memo()->Text();
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    int width = 0;
    if (AllowHtmlTag()) {
        TRMHtmlList pieces;
        RMParseHtmlText(text, pieces);
        TRMHtmlFontStack fonts;
        for (int p = 0; p < pieces.Count(); ++p) {
            const TRMtmlElement& piece = pieces.Items(p);
            if (piece.H_tag.isEmpty())
                width += canvas.TextWidth(piece.H_str);
            else
                RMApplyHtmlTag(*canvas.Font(), piece, fonts, nullptr, 1.0, GetDocMode());
        }
    } else {
        width = RMCanvasTextWidth(canvas, text);
    }
    const int frames = FramePixels(LeftFrame()) + FramePixels(RightFrame());
    SetspWidth(RMRound(width + 2.0 * spGapLeft() + frames - characterSpacing_));
}

void TRMCustomMemoView::CalcSize(const platform::TStrings& lines, int& width, int& height)
{
    QString text = lines.Text();
    text.remove(RMJustifyMark);
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    platform::TFont font(96);
    font.Assign(&font_);
    font.SetHeight(PixelHeight(font_.Size()));
    width = RMScreenTextWidth(text, font) + 2 * spGapLeft() + FramePixels(LeftFrame()) + FramePixels(RightFrame()) +
            characterSpacing_;
    height = RMScreenTextHeight(text, font) + 2 * spGapTop() + FramePixels(TopFrame()) +
             FramePixels(BottomFrame()) + lineSpacing_;
}

QString TRMCustomMemoView::GetExportText()
{
    Memo1()->Assign(Memo());
    if (Memo1()->Count() > 0) {
        QStringList lines = LinesOf(*Memo1());
        if (lines.last() == EndMarker) {
            lines.removeLast();
        } else {
            WrapMemo(true);
            lines = LinesOf(*SMemo());
            if (!lines.isEmpty() && lines.last() == EndMarker)
                lines.removeLast();
        }
        SetLines(*Memo1(), lines);
    }
    return Memo1()->Text();
}

} // namespace zivurozuzidev
