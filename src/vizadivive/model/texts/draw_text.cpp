/*
 * Wraps text to the width of a box, measures the result and splits off the lines that exceed its
 * height. Font, options, gaps and dimensions must be set first, because SetText reads them and
 * wraps at once; a later change to them does not wrap again. Tags become one record per character,
 * the records' styles decide the measured advances, and the finished lines land in lines_, flags_
 * and tags_, which share one index. The height and width queries read these, while
 * GetOutBoundsText also shortens them. The shared renderer keeps this state between calls, so a
 * whole job on it belongs between Lock and Unlock.
 */
#include "vizadivive/model/texts/draw_text.h"

#include "vizadivive/model/texts/draw_text_support.h"

#include "platform/graphics/font_resolver.h"
#include "platform/runtime/formatting.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vizadivive {

using drawtext::K;
using drawtext::RoundInt;
using drawtext::TCanvasLock;

namespace {

// One lock serves every TfrxDrawText object, since Lock and Unlock do not use any per-object
// state.
platform::TCriticalSection& RendererLock()
{
    static platform::TCriticalSection lock;
    return lock;
}

// Holds null until frxDrawText fills it, and again after frxFreeDrawText.
std::unique_ptr<TfrxDrawText>& SharedRenderer()
{
    static std::unique_ptr<TfrxDrawText> renderer;
    return renderer;
}

// Ends the word handed to hyphenation, so a trailing comma or full stop does not count as part of
// its last syllable.
bool IsWordEnd(QChar c)
{
    return c == u' ' || c == u'.' || c == u',' || c == u'-' || c == u';';
}

// One line a paragraph breaks into: its text, how many of the paragraph's
// records it keeps, and whether a hyphen was added.
struct TBreak {
    QString text;
    // Counts the dropped blank too, but not an added hyphen. The keep values of a paragraph's
    // breaks therefore add up to its record count.
    int keep = 0;
    bool hyphen = false;
    bool atBlank = false; // the next line starts after the blank it broke at
};

} // namespace

const TfrxHyphenClasses& frxShippedHyphenClasses()
{
    // Private-use characters, which text never contains, and a question mark.
    static const TfrxHyphenClasses classes{
        QStringLiteral("\uE000\uE001\uE002\uE003\uE004"),
        QStringLiteral("\uE010\uE011\uE012\uE013\uE014\uE015\uE016\uE017\uE018\uE019\uE01A\uE01B"),
        QStringLiteral("\uE020"),
        QStringLiteral("?"),
    };
    return classes;
}

// Returns how many characters of the word stay before the hyphen, or 0 for no split. The last
// valid position below overflow wins, so the kept part plus its hyphen is at most overflow
// characters. With ordinary English vowels in V and consonants in C, "HELLO" and overflow 4 give
// 3, "HEL-LO": position 2 is refused because the double L follows the vowel, while position 3 lies
// between two consonants.
int frxHyphenate(const QString& word, int overflow, const TfrxHyphenClasses& classes)
{
    const int length = int(word.size());
    if (length <= 3)
        return 0;
    const QString w = word.toUpper();
    auto hasVowel = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            if (classes.V.contains(w.at(i)))
                return true;
        return false;
    };
    int best = 0;
    for (int p = 1; p < length && p < overflow; ++p) {
        const QChar c = w.at(p - 1);
        const QChar next = w.at(p);
        const bool consonantBreak = classes.C.contains(c) && !classes.V.contains(next) && !classes.S.contains(next);
        // The length test comes first because it keeps the reads at p + 1 and p + 2 inside the
        // word.
        const bool doubled =
            length - p >= 3 && classes.C.contains(next) && next == w.at(p + 1) && classes.V.contains(w.at(p + 2));
        const bool vowelBreak = classes.V.contains(c) && !classes.J.contains(next) && !doubled;
        if (!consonantBreak && !vowelBreak)
            continue;
        // Both parts need at least two characters and a vowel; the search for a vowel in the rest
        // stops after 255 characters.
        const int restEnd = std::min(length, p + 255);
        if (p >= 2 && hasVowel(0, p) && restEnd - p >= 2 && hasVowel(p, restEnd))
            best = p;
    }
    return best;
}

TfrxDrawText::TfrxDrawText() : canvas_(std::make_unique<platform::TCanvas>())
{
    canvas_->SetDpi(DefPPI, DefPPI);
}

TfrxDrawText::~TfrxDrawText() = default;

void TfrxDrawText::Lock()
{
    RendererLock().Enter();
}

void TfrxDrawText::Unlock()
{
    RendererLock().Leave();
}

// Cached line widths belong to the old font, so they are dropped here. Lines already wrapped stay
// as they are until the next SetText.
void TfrxDrawText::SetFont(const platform::TFont& font)
{
    idealWidths_.clear();
    fontSize_ = font.Size();
    platform::TFont& f = *canvas_->Font();
    if (f.Name() != font.Name())
        f.SetName(font.Name());
    // A negative height asks for the character height without internal leading; TextHeight relies
    // on this sign.
    const int height = -RoundInt(fontSize_ * double(DefPPI) / 72);
    if (f.Height() != height)
        f.SetHeight(height);
    f.SetStyle(font.Style());
    f.SetCharset(font.Charset());
    f.SetColor(UseMonoFont ? platform::clBlack : font.Color());
}

void TfrxDrawText::SetOptions(bool wordWrap, bool htmlTags, bool rtlReading, bool wordBreak, bool clipped, bool wysiwyg,
                              int rotation)
{
    idealWidths_.clear();
    wordWrap_ = wordWrap;
    tags_.AllowTags = htmlTags;
    rtlReading_ = rtlReading;
    wordBreak_ = wordBreak;
    wysiwyg_ = wysiwyg;
    // −90 wraps and draws as 270.
    rotation_ = ((rotation % 360) + 360) % 360;
    options_ = (rtlReading ? platform::ETO_RTLREADING : 0) | (clipped ? platform::ETO_CLIPPED : 0);
}

void TfrxDrawText::SetGaps(double paragraphGap, double charSpacing, double lineSpacing)
{
    idealWidths_.clear();
    paragraphGap_ = paragraphGap;
    charSpacing_ = charSpacing;
    lineSpacing_ = lineSpacing;
}

// SetText takes the wrapping width from originalRect_ and GetOutBoundsText the available height,
// so this has to come before both.
void TfrxDrawText::SetDimensions(double scaleX, double scaleY, double printScale, const TfrxRect& originalRect,
                                 const platform::TRect& scaledRect)
{
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    printScale_ = printScale;
    originalRect_ = originalRect;
    scaledRect_ = scaledRect;
}

// Clears all results of the previous text before wrapping the new one; an empty list leaves no
// lines at all. firstParaBreak says that the first paragraph continues an earlier one, so its
// first line gets the full width with no paragraph gap.
void TfrxDrawText::SetText(const QStringList& text, bool firstParaBreak)
{
    text_ = text;
    plainText_.clear();
    plainMade_ = false;
    lines_.clear();
    flags_.clear();
    idealWidths_.clear();
    tags_.Clear();
    if (text.isEmpty())
        return;
    TCanvasLock lock(*canvas_);
    platform::TFont& font = *canvas_->Font();
    tags_.SetDefaults(font.Color(), fontSize_, font.Style());
    const quint8 style = font.Style();

    // Sideways text runs along the height of the box: a box 100 wide and 40 high wraps at 40 for a
    // rotation of 90, but at 100 for 0 or 180.
    const bool sideways = (rotation_ >= 90 && rotation_ <= 179) || (rotation_ >= 270 && rotation_ <= 359);
    const double w = sideways ? originalRect_.Bottom - originalRect_.Top : originalRect_.Right - originalRect_.Left;
    const int width = RoundInt(K * w);
    const int spacing = RoundInt(K * charSpacing_);
    const int gapWidth = RoundInt(K * (w - paragraphGap_));
    idealSpacing_ = spacing;
    idealStyle_ = style;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An empty paragraph becomes one blank so that it still takes up a line. PlainText makes
        // the same substitution, which keeps character positions in step.
        const QString paragraph = text.at(i).isEmpty() ? QStringLiteral(" ") : text.at(i);
        const size_t first = lines_.size();
        WrapParagraph(paragraph, i == 0 && firstParaBreak ? width : gapWidth, width, spacing);
        // Bit 1 marks the first line of a paragraph and bit 2 its last, so a paragraph of one line
        // has 3. WrapParagraph adds at least one line even for empty input, so both accesses are
        // valid.
        flags_[first] |= 1;
        flags_.back() |= 2;
    }
    font.SetStyle(style);
}

// Builds the unwrapped text on first request, with CR LF after each paragraph. It returns the
// cached string itself, which GetOutBoundsText then truncates.
QString& TfrxDrawText::PlainText() const
{
    if (!plainMade_) {
        plainMade_ = true;
        qsizetype total = 0;
        for (const QString& line : text_)
            total += std::max<qsizetype>(line.size(), 1) + 2;
        plainText_.reserve(total);
        for (const QString& line : text_) {
            plainText_ += line.isEmpty() ? QStringLiteral(" ") : line;
            plainText_ += QLatin1String("\r\n");
        }
    }
    return plainText_;
}

// Appends the lines of one paragraph, with firstWidth for its first line and width for the others.
// Text that fits, or that must not wrap, takes the short way out; otherwise running sums find the
// breaks, and the tag records are then divided among the new lines.
void TfrxDrawText::WrapParagraph(const QString& paragraph, int firstWidth, int width, int spacing)
{
    tags_.NewLine();
    QString s = paragraph;
    tags_.ExpandHTMLTags(s);
    // Counts the CR LF that PlainText puts after each paragraph, so that record positions stay
    // valid as offsets into that text.
    tags_.Position += 2;
    const int n = int(s.size());
    bool oneLine = n <= 1 || !wordWrap_;
    qint64 measured = kUnmeasured;
    if (!oneLine) {
        // The whole line's width decides; the running sums that breaking it
        // needs are made only when it does not fit.
        const TfrxHTMLTags& records = tags_.Lines().back();
        bool small = false;
        const qint64 runs = MeasureRuns(*canvas_, s, records, !tags_.AllowTags, work_, small);
        int total = 0;
        if (!small && spacing == 0) {
            total = int(std::min<qint64>(runs, std::numeric_limits<int>::max()));
            // The test is strict, but a total equal to firstWidth still ends as one line: the loop
            // below accepts equality, makes no break, and the remainder becomes the whole line.
            oneLine = total < firstWidth;
            if (!oneLine)
                AddSpacing(s, records, spacing, true, work_);
        } else {
            total = AddSpacing(s, records, spacing, true, work_);
            oneLine = total < firstWidth;
        }
        measured = total;
    }
    if (oneLine) {
        lines_.push_back(s);
        flags_.push_back(0);
        idealWidths_.push_back(measured);
        return;
    }

    const TfrxHTMLTags& records = tags_.Lines().back();
    // cum[i] is the advance from the paragraph start through character i, so subtracting done
    // gives the width of the current line. With characters 10 wide and a limit of 35, "ab cd"
    // overflows at "c" (40), breaks at the blank into "ab", sets done to 30, and "cd" then
    // measures 20.
    const std::vector<int>& cum = work_;
    std::vector<TBreak> breaks;
    int start = 0;
    int candidate = 0;
    int done = 0; // cumulative advance before the line start
    int limit = firstWidth;
    int i = 0;
    while (i < n) {
        // The blank is noted before the width test, so a blank that itself overflows becomes the
        // break and the word before it stays on the line.
        if (s.at(i) == u' ' && !(tags_.AllowTags && records[size_t(i)].DontWRAP))
            candidate = i;
        if (cum[size_t(i)] - done <= limit) {
            ++i;
            continue;
        }
        TBreak b;
        int next = 0;
        // A blank at the very start of a line does not count as a break, since breaking there
        // would give an empty line.
        if (candidate > start) {
            int part = 0;
            const int wordStart = candidate + 1;
            if (wordBreak_ && wordStart < n) {
                int wordEnd = std::max(i, wordStart);
                while (wordEnd < n && !IsWordEnd(s.at(wordEnd)))
                    ++wordEnd;
                // Tries to fit the beginning of the word after the blank on this line; i -
                // wordStart is how many of its characters still fit.
                part = frxHyphenate(s.mid(wordStart, wordEnd - wordStart), i - wordStart, frxShippedHyphenClasses());
            }
            if (part > 0) {
                b.text = s.mid(start, wordStart - start + part) + QLatin1Char('-');
                b.hyphen = true;
                next = wordStart + part;
            } else {
                b.text = s.mid(start, candidate - start);
                next = candidate + 1;
            }
        } else if (i == start) {
            // A character wider than the line is a line of its own, both
            // halves of a surrogate pair together.
            const int length = s.at(i).isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate() ? 2 : 1;
            b.text = s.mid(i, length);
            next = i + length;
        } else {
            // No blank is available, so the word itself is cut: at a syllable if hyphenation finds
            // one, otherwise just before the character that overflows.
            int part = 0;
            if (wordBreak_) {
                int wordEnd = i;
                while (wordEnd < n && !IsWordEnd(s.at(wordEnd)))
                    ++wordEnd;
                part = frxHyphenate(s.mid(start, wordEnd - start), i - start, frxShippedHyphenClasses());
            }
            if (part > 0) {
                b.text = s.mid(start, part) + QLatin1Char('-');
                b.hyphen = true;
                next = start + part;
            } else {
                b.text = s.mid(start, i - start);
                next = i;
            }
        }
        b.keep = next - start;
        b.atBlank = !b.hyphen && candidate > start && next == candidate + 1;
        breaks.push_back(std::move(b));
        // Each branch sets next beyond start, so this index is valid and the loop moves forward on
        // every break.
        done = cum[size_t(next - 1)];
        start = next;
        candidate = start;
        limit = width;
        i = next;
    }
    // When the last break dropped a trailing blank, start equals n and no extra empty line is
    // added.
    if (start < n)
        breaks.push_back({s.mid(start), n - start, false});

    // Each record is copied once into the line it belongs to.
    TfrxHTMLTags all = std::move(tags_.Lines().back());
    tags_.Lines().pop_back();
    int from = 0;
    for (TBreak& b : breaks) {
        TfrxHTMLTags line(all.begin() + from, all.begin() + std::min(n, from + b.keep));
        from += b.keep;
        if (b.hyphen) {
            // The added hyphen has no record of its own, so it takes over the one before it and
            // thus its style.
            line.push_back(line.back());
        } else if (from < n && all[size_t(from)].Default) {
            // After a blank the continuation starts at that blank, which a
            // split drops; inside a word it starts at its own first
            // character, which the page before does not print.
            TfrxHTMLTag& next = all[size_t(from)];
            const int position = next.Position;
            // A Default record only continues the style before it. As the first of a new line it
            // has to carry that style itself, because measuring and GetOutBoundsText read the
            // style from there.
            next.Assign(line.back());
            if (!b.atBlank)
                next.Position = position;
        }
        tags_.Lines().push_back(std::move(line));
        lines_.push_back(std::move(b.text));
        flags_.push_back(0);
        idealWidths_.push_back(kUnmeasured);
    }
}

int TfrxDrawText::MeasureAdvances(platform::TCanvas& canvas, const QString& text, const TfrxHTMLTags& tags, int spacing,
                                  bool cumulative, std::vector<int>& out) const
{
    bool small = false;
    MeasureRuns(canvas, text, tags, false, out, small);
    return AddSpacing(text, tags, spacing, cumulative, out);
}

// Fills out with raw advances, without spacing or the reduction for small text, and returns their
// sum. A new run starts at each record that is not Default: if only records 0 and 2 of five are
// not Default, the runs have two and three characters. Characters beyond the records extend the
// current run. small reports whether a sub- or superscript was met, which tells WrapParagraph that
// the sum cannot be used as it is.
qint64 TfrxDrawText::MeasureRuns(platform::TCanvas& canvas, const QString& text, const TfrxHTMLTags& tags,
                                 bool uniform, std::vector<int>& out, bool& small) const
{
    const int n = int(text.size());
    out.resize(size_t(n));
    small = false;
    if (n == 0)
        return 0;
    platform::TFont& font = *canvas.Font();
    const quint8 style = font.Style();
    const int records = int(tags.size());
    qint64 sum = 0;
    if (uniform && records >= n && (n == 1 || tags[1].Default)) {
        // One run in the first record's style.
        small = tags[0].Small;
        font.SetStyle(tags[0].Style);
        sum = RunAdvances(font, QStringView(text), out.data());
        font.SetStyle(style);
        return sum;
    }
    int start = 0;
    while (start < n) {
        if (start < records)
            small = small || tags[size_t(start)].Small;
        int end = start + 1;
        while (end < n && (end >= records || tags[size_t(end)].Default)) {
            if (end < records)
                small = small || tags[size_t(end)].Small;
            ++end;
        }
        if (start < records)
            font.SetStyle(tags[size_t(start)].Style);
        sum += RunAdvances(font, QStringView(text).mid(start, end - start), out.data() + start);
        start = end;
    }
    font.SetStyle(style);
    return sum;
}

qint64 TfrxDrawText::RunAdvances(const platform::TFont& font, QStringView run, int* out) const
{
    // The sized font is found by what the resolver keys it by; the last few
    // are kept here with their ASCII advances.
    const int ppi = font.Height() == 0 ? font.PixelsPerInch() : 0;
    TRunFont* entry = nullptr;
    std::shared_ptr<const platform::TSizedFont> sized;
    for (TRunFont& f : runFonts_) {
        if (f.Style == font.Style() && f.Height == font.Height() && f.Width == font.Width()
            && f.PixelsPerInch == ppi && f.Name == font.Name()) {
            entry = &f;
            // The cache does not keep the sized font alive. If it has gone, its entry is filled
            // anew, and the ASCII advances are reset along with it.
            sized = f.Sized.lock();
            break;
        }
    }
    if (sized == nullptr) {
        if (entry == nullptr) {
            entry = &runFonts_[nextRunFont_];
            nextRunFont_ = (nextRunFont_ + 1) % runFonts_.size();
        }
        sized = platform::SizedFont(font);
        entry->Name = font.Name();
        entry->Style = font.Style();
        entry->Height = font.Height();
        entry->Width = font.Width();
        entry->PixelsPerInch = ppi;
        entry->Sized = sized;
        entry->Ascii.fill(-1);
    }
    const qsizetype n = run.size();
    const bool ascii = std::all_of(run.begin(), run.end(), [](QChar c) { return c.unicode() < 128; });
    // A run with any character beyond ASCII is measured as a whole; pure ASCII runs add up cached
    // single advances, where -1 means not yet measured.
    if (!ascii)
        return sized->Advances(run, 0, out);
    qint64 sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        int& a = entry->Ascii[run[i].unicode()];
        if (a < 0)
            a = sized->Advance(run[i].unicode());
        out[i] = a;
        sum += a;
    }
    return sum;
}

// Turns the raw advances in out into final ones in place, so a second call on the same data would
// add the spacing twice. Small characters are reduced after spacing is added: advance 10 and
// spacing 2 give 12 / 1.5 = 8. Cumulative sums stop at the largest int instead of overflowing.
int TfrxDrawText::AddSpacing(const QString& text, const TfrxHTMLTags& tags, int spacing, bool cumulative,
                             std::vector<int>& out) const
{
    const int n = int(text.size());
    if (n == 0)
        return 0;
    const int records = int(tags.size());
    qint64 sum = 0;
    for (int i = 0; i < n; ++i) {
        int a = out[size_t(i)];
        // A surrogate pair is one visible character, so only its first half receives spacing.
        if (!text.at(i).isLowSurrogate())
            a += spacing;
        if (i < records && tags[size_t(i)].Small)
            a = RoundInt(a / 1.5);
        sum += a;
        out[size_t(i)] = cumulative ? int(std::min<qint64>(sum, std::numeric_limits<int>::max())) : a;
    }
    return int(std::min<qint64>(sum, std::numeric_limits<int>::max()));
}

// Clears the paragraph marks at the outer ends when the text continues from or into another piece.
// SetText rebuilds the flags, so this has to follow it.
void TfrxDrawText::SetParaBreaks(bool firstParaBreak, bool lastParaBreak)
{
    if (lines_.empty())
        return;
    if (firstParaBreak)
        flags_.front() &= ~1;
    if (lastParaBreak)
        flags_.back() &= ~2;
}

double TfrxDrawText::TextHeight() const
{
    return -canvas_->Font()->Height() / K;
}

double TfrxDrawText::LineHeight() const
{
    return TextHeight() + lineSpacing_;
}

double TfrxDrawText::CalcHeight() const
{
    if (lines_.empty())
        return 0;
    double h = LineHeight() * double(lines_.size());
    // Negative spacing pulls lines together only between them, so the last line gets it back:
    // three lines of height 12 with spacing -2 take 3 * 10 + 2 = 32.
    if (lineSpacing_ < 0)
        h += -lineSpacing_;
    return h;
}

double TfrxDrawText::CalcWidth()
{
    if (lines_.empty())
        return 0;
    TCanvasLock lock(*canvas_);
    int widest = 0;
    const int gap = RoundInt(K * paragraphGap_);
    for (size_t i = 0; i < lines_.size(); ++i) {
        static const TfrxHTMLTags none;
        const TfrxHTMLTags& records = i < size_t(tags_.Count()) ? tags_.Items(int(i)) : none;
        // Run by run in each run's style, without the smaller size of sub- and superscripts.
        TfrxHTMLTags plain(records);
        for (TfrxHTMLTag& t : plain)
            t.Small = false;
        int w = MeasureAdvances(*canvas_, lines_[i], plain, 0, false, work_);
        w += RoundInt(K * double(lines_[i].size()) * charSpacing_);
        // The first line of a paragraph is indented by the gap, so it needs that much more width.
        if (flags_[i] & 1)
            w += gap;
        widest = std::max(widest, w);
    }
    return widest / K;
}

// Returns the height left below the last whole line. A box of 49 counts as 50, so lines of 15
// leave 5. An exact fit gives 0.0001, because 0 is the answer when not even one line fits.
double TfrxDrawText::UnusedSpace() const
{
    const double lh = LineHeight();
    const double h = originalRect_.Bottom - originalRect_.Top + 1;
    if (lh <= 0)
        return 0;
    const double n = std::trunc(h / lh);
    if (n <= 0)
        return 0;
    const double rest = h - n * lh;
    return rest == 0 ? 0.0001 : rest;
}

// Returns the text from the first line that does not fit and removes it from the stored lines,
// records and plain text. GetInBoundsText therefore gives the fitting part only after this call.
// paraBreak becomes true when the cut falls inside a paragraph. A second call returns nothing,
// since the remaining lines fit.
QString TfrxDrawText::GetOutBoundsText(bool& paraBreak)
{
    paraBreak = false;
    QString& plainText = PlainText();
    if (plainText.isEmpty() || lines_.empty())
        return {};
    const double lh = LineHeight();
    const double h = originalRect_.Bottom - originalRect_.Top + 1;
    // Without a positive line height nothing can be divided, so all lines count as fitting.
    double fit = lh > 0 ? std::trunc(h / lh) : double(lines_.size());
    fit = std::clamp(fit, 0.0, double(lines_.size()));
    const int n = int(fit);
    if (n >= tags_.Count())
        return {};
    lines_.resize(size_t(n));
    flags_.resize(size_t(n));
    paraBreak = n > 0 && flags_[size_t(n - 1)] < 2;

    // This must be a copy, as the resize below destroys the record it comes from.
    const TfrxHTMLTag first = tags_.Items(n).front();
    tags_.Lines().resize(size_t(n));
    // Record positions count from 1 and string offsets from 0, hence the subtraction.
    const qsizetype cut = std::clamp<qsizetype>(first.Position - 1, 0, plainText_.size());
    QString out = plainText_.mid(cut);
    if (paraBreak && out.startsWith(u' '))
        out.remove(0, 1);
    plainText_.truncate(cut);
    if (wordBreak_ && n > 0 && lines_.back().endsWith(u'-'))
        plainText_ += QLatin1Char('-');

    // The opening tags may lie in the part that was cut away, so the style at the cut is written
    // again in front of the rest. The low byte of the color is red: 0x0000FF becomes #FF0000.
    if (tags_.AllowTags) {
        const quint32 c = quint32(platform::ColorToRGB(first.Color));
        QString prefix =
            QString::asprintf("<font color=\"#%02X%02X%02X\">", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        if (first.SubType == TSubStyle::ssSubscript)
            prefix += QLatin1String("<sub>");
        else if (first.SubType == TSubStyle::ssSuperscript)
            prefix += QLatin1String("<sup>");
        if (first.Style & platform::fsUnderline)
            prefix += QLatin1String("<u>");
        if (first.Style & platform::fsItalic)
            prefix += QLatin1String("<i>");
        if (first.Style & platform::fsBold)
            prefix += QLatin1String("<b>");
        out = prefix + out;
    }
    return out;
}

QString TfrxDrawText::GetInBoundsText() const
{
    return PlainText();
}

QString TfrxDrawText::DeleteTags(const QString& text)
{
    if (text.isEmpty())
        return {};
    // A separate list does the expansion, so the records of the current text stay untouched.
    TfrxHTMLTagsList list;
    list.AllowTags = tags_.AllowTags;
    QString s = text;
    list.ExpandHTMLTags(s);
    return s;
}

QString TfrxDrawText::WrappedText() const
{
    QString out;
    for (const QString& line : lines_) {
        out += line;
        out += QLatin1String("\r\n");
    }
    return out;
}

QStringList TfrxDrawText::WrappedLines() const
{
    // If wrapping changed nothing, the original list is returned, and Qt shares its data instead
    // of copying each string. The size comparison comes first and keeps the loop within text_.
    bool same = lines_.size() == size_t(text_.size());
    for (size_t i = 0; i < lines_.size() && same; ++i)
        same = lines_[i] == text_.at(qsizetype(i));
    if (same)
        return text_;
    QStringList lines;
    lines.reserve(qsizetype(lines_.size()));
    for (const QString& line : lines_)
        lines.append(line);
    return lines;
}

TfrxDrawText& frxDrawText()
{
    std::unique_ptr<TfrxDrawText>& renderer = SharedRenderer();
    if (renderer == nullptr)
        renderer = std::make_unique<TfrxDrawText>();
    return *renderer;
}

void frxCreateDrawText()
{
    frxDrawText();
}

// References obtained from frxDrawText are invalid after this; the next call to it creates a new
// renderer without the earlier font, options or text.
void frxFreeDrawText()
{
    SharedRenderer().reset();
}

} // namespace vizadivive
