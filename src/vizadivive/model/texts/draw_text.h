#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "platform/runtime/process.h"
#include "vizadivive/model/texts/html_tags.h"
#include "vizadivive/model/texts/utils.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <limits>
#include <memory>
#include <vector>

// The text engine behind every text object. Layout (tags, wrapping,
// measuring, splitting at a page end) is computed once at a virtual 600
// pixels per inch, so a text wraps and ends at the same place on the screen,
// on paper and in every export; drawing converts to the device and spreads
// the rounding differences over the characters and line gaps (WYSIWYG).
//
// A renderer is reused: each use sets font, options, gaps, dimensions and
// text anew, in that order, while holding Lock(). One process-wide,
// re-entrant lock serves every renderer, because a text object that holds it
// may measure other text objects on the same thread.
namespace platform {
class TSizedFont;
}

namespace vizadivive {

// Horizontal and vertical alignment of text objects.
enum class TfrxHAlign : quint8 { haLeft, haRight, haCenter, haBlock };
enum class TfrxVAlign : quint8 { vaTop, vaBottom, vaCenter };

// The four character classes of the hyphenation rule: vowels, consonants,
// the class that may not follow a consonant break, and the class that may
// not follow a vowel break.
struct TfrxHyphenClasses {
    QString V, C, S, J;
};

// The classes the renderer ships with. Their characters never occur in text,
// so no hyphen is inserted and WordBreak breaks a long word at the overflow,
// as the templates in use were laid out.
const TfrxHyphenClasses& frxShippedHyphenClasses();
// The length of the longest part of word (break points by the rule over the
// upper-cased word) shorter than overflow characters, or 0 for none.
int frxHyphenate(const QString& word, int overflow, const TfrxHyphenClasses& classes);

// Adds step to n of the entries values[first..last], spread evenly.
void SpreadIncrements(std::vector<int>& values, int first, int last, int step, int n);

class TfrxDrawText {
public:
    TfrxDrawText();
    ~TfrxDrawText();
    TfrxDrawText(const TfrxDrawText&) = delete;
    TfrxDrawText& operator=(const TfrxDrawText&) = delete;

    // The process-wide lock, whichever renderer it is called on.
    void Lock();
    void Unlock();

    void SetFont(const platform::TFont& font);
    void SetOptions(bool wordWrap, bool htmlTags, bool rtlReading, bool wordBreak, bool clipped, bool wysiwyg,
                    int rotation);
    void SetGaps(double paragraphGap, double charSpacing, double lineSpacing);
    void SetDimensions(double scaleX, double scaleY, double printScale, const TfrxRect& originalRect,
                       const platform::TRect& scaledRect);
    // Parses the tags and wraps every line. With firstParaBreak the first line
    // continues a paragraph from the page before, so it gets no paragraph gap.
    void SetText(const QStringList& text, bool firstParaBreak = false);
    void SetParaBreaks(bool firstParaBreak, bool lastParaBreak);

    double CalcHeight() const;
    double CalcWidth();
    double LineHeight() const;
    // The font height in document units.
    double TextHeight() const;
    double UnusedSpace() const;
    // Cuts the text at the last line that fits the original rectangle and
    // returns the rest, prefixed with the tags that give its first character
    // its style. paraBreak tells whether the cut falls inside a paragraph.
    QString GetOutBoundsText(bool& paraBreak);
    QString GetInBoundsText() const;
    // The text without its tags.
    QString DeleteTags(const QString& text);
    // The wrapped lines, each followed by a line break.
    QString WrappedText() const;
    // The wrapped lines as a list: the text as it was set when every
    // paragraph came out as one line of itself.
    QStringList WrappedLines() const;

    // Draws the wrapped lines into the scaled rectangle.
    void DrawText(platform::TCanvas& canvas, TfrxHAlign hAlign, TfrxVAlign vAlign);

    // Wrapped lines and their paragraph flags (1 first line, 2 last line).
    int LineCount() const { return int(lines_.size()); }
    const QString& Line(int index) const { return lines_[size_t(index)]; }
    int LineFlags(int index) const { return flags_[size_t(index)]; }
    const TfrxHTMLTagsList& HTMLTags() const { return tags_; }

    platform::TCanvas& Canvas() { return *canvas_; }
    static constexpr int DefPPI = 600;
    static constexpr int ScrPPI = 96;
    // Set by callers as templates store it; text is measured and drawn as
    // Unicode whatever the font's character set.
    bool UseDefaultCharset = false;
    bool UseMonoFont = false;

private:
    void WrapParagraph(const QString& paragraph, int firstWidth, int width, int spacing);
    // Advances of text by the style runs of tags on canvas; cumulative holds
    // running sums instead. Returns the total.
    int MeasureAdvances(platform::TCanvas& canvas, const QString& text, const TfrxHTMLTags& tags, int spacing,
                        bool cumulative, std::vector<int>& out) const;
    // The advances of text by the style runs of tags, without spacing or
    // the smaller size of sub- and superscripts; small tells whether a
    // record asks for that size. Returns their sum.
    // uniform: every record but the first is a copy of it at its own
    // position, as a text without tags gets.
    qint64 MeasureRuns(platform::TCanvas& canvas, const QString& text, const TfrxHTMLTags& tags, bool uniform,
                       std::vector<int>& out, bool& small) const;
    // The advances of one run in the canvas font as it stands.
    qint64 RunAdvances(const platform::TFont& font, QStringView run, int* out) const;
    // What MeasureAdvances gives from the runs MeasureRuns measured.
    int AddSpacing(const QString& text, const TfrxHTMLTags& tags, int spacing, bool cumulative,
                   std::vector<int>& out) const;
    // The text joined into paragraphs, made when first asked for.
    QString& PlainText() const;
    // corners: what the canvas can show of the text (VisibleCorners).
    void DrawTextLine(platform::TCanvas& canvas, const QString& text, int tagLine, TfrxHAlign align, int width, int y,
                      int x, double cosR, double sinR, const std::array<QPointF, 4>& corners);
    void ApplyDeviceFont(platform::TCanvas& canvas, const TfrxHTMLTag& tag) const;
    int DeviceFontHeight(platform::TCanvas& canvas, int size) const;
    bool IsPrinter(const platform::TCanvas& canvas) const;
    // The corners of what the canvas can show of this text.
    std::array<QPointF, 4> VisibleCorners(const platform::TCanvas& canvas) const;

    std::unique_ptr<platform::TCanvas> canvas_;
    TfrxHTMLTagsList tags_;
    std::vector<QString> lines_;
    std::vector<int> flags_;
    // The 600-dpi width with spacing of each line that wrapping measured
    // whole (kUnmeasured for the others), and what it was measured with:
    // drawing needs it again. Changing the font, options or gaps forgets it.
    static constexpr qint64 kUnmeasured = std::numeric_limits<qint64>::min();
    std::vector<qint64> idealWidths_;
    int idealSpacing_ = 0;
    quint8 idealStyle_ = 0;
    std::vector<int> work_;
    std::vector<int> work2_;
    std::vector<int> work3_;
    // The text as set, and its paragraphs joined with line breaks once
    // cutting at a page end needs them.
    QStringList text_;
    mutable QString plainText_;
    mutable bool plainMade_ = false;
    // The sized fonts runs were last measured in, by what picks one, with
    // the advances of the ASCII characters asked for so far (-1 not yet).
    // The resolver's caches own the sized fonts and decide when they go.
    struct TRunFont {
        QString Name;
        quint8 Style = 0;
        int Height = 0;
        int Width = 0;
        int PixelsPerInch = 0;
        std::weak_ptr<const platform::TSizedFont> Sized;
        std::array<int, 128> Ascii{};
    };
    mutable std::array<TRunFont, 4> runFonts_;
    mutable std::size_t nextRunFont_ = 0;
    int fontSize_ = 0;
    double charSpacing_ = 0;
    double lineSpacing_ = 0;
    double paragraphGap_ = 0;
    TfrxRect originalRect_;
    platform::TRect scaledRect_;
    double printScale_ = 1;
    double scaleX_ = 1;
    double scaleY_ = 1;
    int rotation_ = 0;
    quint32 options_ = 0;
    bool rtlReading_ = false;
    bool wordBreak_ = false;
    bool wordWrap_ = true;
    bool wysiwyg_ = true;
};

// The renderer for objects that belong to no report (created on first use
// when the model's start-up has not made it).
TfrxDrawText& frxDrawText();
void frxCreateDrawText();
void frxFreeDrawText();

} // namespace vizadivive
