/*
 * Wraps memo text into lines and holds small helpers for fonts, bitmaps, colours, file names, hex
 * text, numbers and form positions. The wrapping runs through TMemoWrapper: RMWrapMemoLines builds
 * one per call, Run takes the source lines, WrapLine applies tags, SplitWords finds words, AddWord
 * places them, and Flush emits a finished line and adds its height. These steps share the state of
 * the line being built, so their order matters. The font-size functions share one index between
 * size names and heights. The remaining helpers mostly stand alone, and many answer bad input with
 * an empty or neutral value instead of an exception.
 */
#include "zivurozuzidev/core/model/text_helpers.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/code_pages.h"
#include "platform/graphics/colors.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"
#include "platform/graphics/font.h"
#include "platform/runtime/formatting.h"
#include "platform/widgets/forms.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/ini_files.h"
#include "platform/runtime/process.h"
#include "platform/widgets/std_controls.h"
#include "platform/runtime/typeinfo.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/zlib_streams.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/model/memo_tags.h"
#include "zivurozuzidev/core/model/resource_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace zivurozuzidev {

namespace {

// Characters that may not start a line when word breaking is on.
bool IsLineStartPunctuation(QChar c)
{
    static const char16_t table[] = {
        u'\u3002', u'.', u'\uFF0C', u',', u'\u3001', u'\uFF1B', u';', u'\uFF1A', u':', u'\uFF1F', u'?', u'\uFF01',
        u'!', u'\u2026', u'\u2014', u'\u00B7', u'\u02C9', u'\u2019', u'\u201D', u'\uFF5E', u'\u2236', u'\uFF02',
        u'\uFF07', u'\uFF40', u'\uFF5C', u'\u3015', u'\u3009', u'\u300B', u'\u300D', u'\u300F', u'\uFF0E', u'\u3017',
        u'\u3011', u'\uFF09', u'\uFF3D', u'\uFF5D',
    };
    return std::find(std::begin(table), std::end(table), c.unicode()) != std::end(table);
}

// A carriage return, a blank, a hyphen and any character above 127 close a word and belong to it.
// "ab cd-e" therefore gives "ab ", "cd-" and "e", while in Chinese text each character is a word
// of its own and a line may break after it.
bool EndsWord(QChar c)
{
    const char16_t u = c.unicode();
    return u > 127 || u == 13 || u == 32 || u == 45;
}

// One call of the line breaker. A text's extent is the sum of its
// characters' advances (or heights), so each run is measured once and words
// are measured from its running sums.
class TMemoWrapper {
public:
    TMemoWrapper(QStringList& dest, platform::TCanvas& canvas, bool addBlank, bool measureAlong, bool allowHtmlTag,
                 bool charWrap, bool wordBreak, int lineSpacing, int width)
        : dest_(dest), canvas_(canvas), addBlank_(addBlank), measureAlong_(measureAlong), allowHtmlTag_(allowHtmlTag),
          charWrap_(charWrap), wordBreak_(wordBreak), lineSpacing_(lineSpacing), width_(width)
    {
    }

    // Returns the height of the lines added in this call, not their count.
    int Run(const QStringList& source)
    {
        for (const QString& line : source) {
            // The height starts afresh for each source line. Font heights are negative when they
            // give the character height, so subtracting adds: spacing 2 and height -13 make 15.
            // WrapLine may raise it for larger fonts.
            lineHeight_ = qint64(lineSpacing_) - canvas_.Font()->Height();
            WrapParagraph(line);
        }
        // Tags may ask for fonts of any size; the height stays a number.
        return int(std::clamp<qint64>(total_, INT_MIN, INT_MAX));
    }

private:
    // The extent of run_[from, to).
    qint64 Extent(qsizetype from, qsizetype to) const { return sums_[size_t(to)] - sums_[size_t(from)]; }

    // The length of the character at i: a surrogate pair is one.
    qsizetype CharLength(qsizetype i) const
    {
        // The bounds check comes first, so a high surrogate at the very end of the run counts as
        // one unit instead of reading past it.
        return i + 1 < run_.size() && run_[i].isHighSurrogate() && run_[i + 1].isLowSurrogate() ? 2 : 1;
    }

    // Fills sums_ with running totals, one entry more than the run has code units. Advances 7, 7,
    // 4 give 0, 7, 14, 18, and Extent(1, 3) is 18 - 7 = 11. The canvas font must already be the
    // one the run is drawn in.
    void Measure(const QString& run)
    {
        run_ = run;
        sums_.assign(size_t(run.size()) + 1, 0);
        if (measureAlong_) {
            canvas_.GetCharAdvances(run, advances_);
            for (qsizetype i = 0; i < run.size(); ++i)
                sums_[size_t(i) + 1] = sums_[size_t(i)] + advances_[size_t(i)];
        } else {
            // Measured across the line, each code unit counts as one character height, so the
            // height of a single letter serves for the whole run.
            const int height = canvas_.TextHeight(QStringLiteral("A"));
            for (qsizetype i = 0; i < run.size(); ++i)
                sums_[size_t(i) + 1] = sums_[size_t(i)] + height;
        }
    }

    // Line feeds are dropped and carriage returns split, so "a\r\nb" gives two lines. A return at
    // the end leaves an empty remainder, which is still wrapped and yields an empty line.
    void WrapParagraph(QString text)
    {
        text.remove(QLatin1Char('\n'));
        qsizetype cr = text.indexOf(QLatin1Char('\r'));
        while (cr >= 0) {
            WrapLine(text.left(cr));
            text.remove(0, cr + 1);
            cr = text.indexOf(QLatin1Char('\r'));
        }
        WrapLine(text);
    }

    void WrapLine(const QString& text)
    {
        QString pending;
        // lineWidth_ needs no reset here: the Flush that ended the line before has set it to 0.
        line_.truncate(0);
        segmentStart_ = segmentEnd_ = 0;
        // Starting as not flushed makes an empty text produce one empty line at the end of this
        // method.
        flushed_ = false;
        // Remembered here because AddWord drops a mark that stands alone as a word; Flush puts it
        // back at the front of the first line.
        justify_ = text.startsWith(RMJustifyMark);
        if (!allowHtmlTag_) {
            SplitWords(text);
        } else if (!text.contains(QLatin1Char('<'))) {
            // One run and no tag: the font stays as the earlier lines left it.
            lineHeight_ = std::max(lineHeight_, qint64(lineSpacing_) - canvas_.Font()->Height());
            SplitWords(text);
        } else {
            TRMHtmlList elements;
            RMParseHtmlText(text, elements);
            for (int i = 0; i < elements.Count(); ++i) {
                const TRMtmlElement& element = elements.Items(i);
                if (!element.H_tag.isEmpty()) {
                    // The tag changes the canvas font before the text after it is measured, so
                    // that text is measured in the new font.
                    RMApplyHtmlTag(*canvas_.Font(), element, fonts_, nullptr, 1, TRMDocMode::rmdmNone);
                    // The tag's own text is kept for the output but not measured: tags take no
                    // part in lineWidth_.
                    pending += QLatin1Char('<') + element.H_TagStr + QLatin1Char('>');
                } else {
                    // SplitWords has copied the earlier run into line_ by now, so the waiting tags
                    // land behind it and ahead of the text they apply to.
                    line_ += pending;
                    // The tallest font met so far in the source line sets the height; a later,
                    // smaller font does not lower it.
                    lineHeight_ = std::max(lineHeight_, qint64(lineSpacing_) - canvas_.Font()->Height());
                    SplitWords(element.H_str);
                    pending.clear();
                }
            }
            line_ += pending;
        }
        // When the last word ended exactly with a Flush, nothing is left over, and flushing again
        // would add an empty line.
        if (!flushed_)
            Flush();
    }

    // Cuts the run into words and passes them on as index ranges, so no word is copied on its own.
    // Each pass takes at least one character, which is what ends the loop.
    void SplitWords(const QString& text)
    {
        Measure(text);
        qsizetype start = 0;
        while (start < run_.size()) {
            qsizetype end = start;
            while (end < run_.size() && !EndsWord(run_[end]))
                ++end;
            // The closing character is taken into the word, as a whole surrogate pair where it is
            // one.
            end = end < run_.size() ? end + CharLength(end) : end;
            // Keeps a closing punctuation mark from starting a line by sending the character
            // before it down as well. With width 30 and characters of 10, a line at 20 would still
            // take one more, but not the full stop after it (40), so the line is flushed first and
            // the next begins with that character and its stop. The lineWidth_ > 0 test avoids
            // flushing a line that has nothing on it.
            if (wordBreak_ && run_[end - 1].unicode() > 127 && end < run_.size() && lineWidth_ > 0
                && lineWidth_ + Extent(start, end + 1) > width_
                && lineWidth_ + Extent(start, end) + Extent(end, end + 1) > width_
                && IsLineStartPunctuation(run_[end])) {
                if (!charWrap_ && addBlank_ && !LineEmpty() && !LineStartsWithMark())
                    justify_ = true;
                Flush();
            }
            AddWord(start, end);
            start = end;
        }
        // The next run replaces run_.
        Materialize();
    }

    // Places one word, going round until it is used up. A word that fits is appended. Otherwise an
    // empty line takes as many characters as it can, character wrapping fills the rest of the
    // line, and word wrapping closes the line and tries the whole word on the next.
    void AddWord(qsizetype start, qsizetype end)
    {
        // A mark standing alone is not text and takes no width; justify_ carries its meaning to
        // Flush.
        if (end - start == 1 && run_[start] == RMJustifyMark)
            return;
        for (;;) {
            const qint64 extent = Extent(start, end);
            if (lineWidth_ + extent <= width_) {
                Append(start, end);
                lineWidth_ += extent;
                // An empty range adds nothing, so it must not make a line count as started again.
                if (end > start)
                    flushed_ = false;
                return;
            }
            if (LineEmpty()) {
                // Every line takes at least one character; the one that does
                // not fit behind others starts the next line.
                while (start < end) {
                    const qsizetype next = start + CharLength(start);
                    const qint64 charExtent = Extent(start, next);
                    // This stops on reaching the width, while the whole-word test above allows it.
                    // With width 30, a word of five characters of 10 is split into two and three:
                    // the third would reach 30, and the remaining three then fit as a whole.
                    if (lineWidth_ + charExtent >= width_) {
                        // Taking one character even when it is wider than the line moves start
                        // forward; without that, a very narrow width would loop without end.
                        if (LineEmpty()) {
                            Append(start, next);
                            start = next;
                        }
                        break;
                    }
                    Append(start, next);
                    lineWidth_ += charExtent;
                    start = next;
                }
            } else if (charWrap_) {
                // Fills up the current line: with width 30, a line at 20 and the word "cde" at 10
                // each, "c" is added and "de" goes round again. If nothing fits, fits stays at
                // start and the line is flushed as it is.
                qsizetype fits = start;
                while (fits + CharLength(fits) < end && lineWidth_ + Extent(start, fits + CharLength(fits)) <= width_)
                    fits += CharLength(fits);
                Append(start, fits);
                lineWidth_ += Extent(start, fits);
                start = fits;
            } else if (addBlank_ && !LineStartsWithMark()) {
                // The line is closed short because the next word does not fit, so it gets the
                // mark. A line that already begins with one is passed over, or it would carry two.
                justify_ = true;
            }
            Flush();
            // Everything was placed before the flush; flushed_ stays true, so WrapLine adds no
            // empty line.
            if (start >= end)
                return;
        }
    }

    void Append(qsizetype from, qsizetype to)
    {
        if (from == to)
            return;
        // The segment can describe one unbroken range of run_. When a dropped mark leaves a gap,
        // the part before it is copied out first and a new segment starts behind it.
        if (segmentEnd_ != segmentStart_ && segmentEnd_ != from)
            Materialize();
        if (segmentEnd_ == segmentStart_)
            segmentStart_ = from;
        segmentEnd_ = to;
    }

    // Must run before run_ is replaced, since the segment's indexes refer to the current run. With
    // an empty segment it changes nothing.
    void Materialize()
    {
        line_ += QStringView(run_).mid(segmentStart_, segmentEnd_ - segmentStart_);
        segmentStart_ = segmentEnd_ = 0;
    }

    bool LineEmpty() const { return line_.isEmpty() && segmentEnd_ == segmentStart_; }

    bool LineStartsWithMark() const
    {
        // The line's beginning is in line_ once anything has been copied there, and in the segment
        // until then, so both places are looked at.
        return line_.isEmpty() ? segmentEnd_ != segmentStart_ && run_[segmentStart_] == RMJustifyMark
                               : line_.startsWith(RMJustifyMark);
    }

    // Emits the line with its mark if one is due, adds its height and clears the state for the
    // next. lineHeight_ is kept, since the following lines come from the same source line.
    void Flush()
    {
        QString out;
        out.reserve((justify_ ? 1 : 0) + line_.size() + (segmentEnd_ - segmentStart_));
        if (justify_)
            out += RMJustifyMark;
        out += line_;
        out += QStringView(run_).mid(segmentStart_, segmentEnd_ - segmentStart_);
        dest_.append(std::move(out));
        total_ += lineHeight_;
        line_.truncate(0);
        segmentStart_ = segmentEnd_ = 0;
        lineWidth_ = 0;
        flushed_ = true;
        justify_ = false;
    }

    QStringList& dest_;
    platform::TCanvas& canvas_;
    const bool addBlank_, measureAlong_, allowHtmlTag_, charWrap_, wordBreak_;
    const int lineSpacing_, width_;
    // One stack serves the whole call and the canvas font is not reset between lines, so
    // formatting opened in one source line carries on into the next.
    TRMHtmlFontStack fonts_;
    QString run_;
    std::vector<int> advances_;
    std::vector<qint64> sums_;
    // The line so far: line_, then run_[segmentStart_, segmentEnd_), the
    // part of the current run not yet copied, so that a line made of one run
    // is copied once.
    QString line_;
    qsizetype segmentStart_ = 0, segmentEnd_ = 0;
    // The measured width of the words on the line, without tags or the justify mark added by
    // Flush.
    qint64 lineWidth_ = 0;
    qint64 lineHeight_ = 0;
    qint64 total_ = 0;
    // True when nothing has been appended since the last Flush.
    bool flushed_ = false;
    bool justify_ = false;
};

// Font heights for the first 13 entries of RMFontSizeNames, in the same order, so an insertion
// here needs one there. No height occurs twice, which makes the search from height to index
// unambiguous.
constexpr std::array<int, 13> kNamedSizes = {-56, -48, -35, -32, -29, -24, -21, -20, -19, -16, -14, -12, -10};

// Entries 0 to 12 when the default font is 宋体, else 13 to 25.
int ActiveNameOffset()
{
    return RMDefaultFontName() == QStringLiteral("宋体") ? 0 : 13;
}

} // namespace

// Appends to dest without clearing it and returns the height of the added lines.
int RMWrapMemoLines(const QStringList& source, QStringList& dest, platform::TCanvas& canvas, bool addBlank,
                    bool measureAlong, bool allowHtmlTag, bool charWrap, bool wordBreak, int lineSpacing, int width)
{
    // Tags change the canvas font as they go; the caller's font comes back.
    platform::TFont saved;
    saved.Assign(canvas.Font());
    TMemoWrapper wrapper(dest, canvas, addBlank, measureAlong, allowHtmlTag, charWrap, wordBreak, lineSpacing, width);
    const int height = wrapper.Run(source);
    // Without tags the wrapper does not change the font, so there is nothing to put back.
    if (allowHtmlTag)
        canvas.Font()->Assign(&saved);
    return height;
}

// One semicolon at the end closes the last item instead of opening an empty one: "a;b;" gives a
// and b, while "a;;" gives a and an empty item.
void RMSplitBySemicolon(const QString& text, QStringList& list)
{
    list.clear();
    if (text.isEmpty())
        return;
    list = text.split(QLatin1Char(';'));
    if (text.endsWith(QLatin1Char(';')))
        list.removeLast();
}

platform::TPoint RMCanvasTextExtent(const platform::TCanvas& canvas, const QString& text)
{
    return canvas.TextExtent(text);
}

int RMCanvasTextWidth(const platform::TCanvas& canvas, const QString& text)
{
    return RMCanvasTextExtent(canvas, text).X;
}

int RMCanvasTextHeight(const platform::TCanvas& canvas, const QString& text)
{
    return RMCanvasTextExtent(canvas, text).Y;
}

// Measures on a canvas of its own at 96 per inch, so the result does not depend on a device or on
// what a caller's canvas is set to.
int RMScreenTextWidth(const QString& text, const platform::TFont& font)
{
    platform::TCanvas canvas;
    canvas.SetDpi(96, 96);
    canvas.Font()->Assign(&font);
    return canvas.TextWidth(text);
}

int RMScreenTextHeight(const QString& text, const platform::TFont& font)
{
    platform::TCanvas canvas;
    canvas.SetDpi(96, 96);
    canvas.Font()->Assign(&font);
    return canvas.TextHeight(text);
}

const QStringList& RMFontSizeNames()
{
    // Entries 0 to 12 are the named sizes that match kNamedSizes; from 13 on the entries are plain
    // numbers, which RMFontSizeFromText relies on when it converts them.
    static const QStringList names = {
        QStringLiteral("初号"), QStringLiteral("小初"), QStringLiteral("一号"), QStringLiteral("小一"),
        QStringLiteral("二号"), QStringLiteral("小二"), QStringLiteral("三号"), QStringLiteral("小三"),
        QStringLiteral("四号"), QStringLiteral("小四"), QStringLiteral("五号"), QStringLiteral("小五"),
        QStringLiteral("六号"), QStringLiteral("5"),    QStringLiteral("6"),    QStringLiteral("7"),
        QStringLiteral("8"),    QStringLiteral("9"),    QStringLiteral("10"),   QStringLiteral("11"),
        QStringLiteral("12"),   QStringLiteral("14"),   QStringLiteral("16"),   QStringLiteral("18"),
        QStringLiteral("20"),   QStringLiteral("22"),   QStringLiteral("24"),   QStringLiteral("26"),
        QStringLiteral("28"),   QStringLiteral("36"),   QStringLiteral("48"),   QStringLiteral("72"),
    };
    return names;
}

// An index outside the named sizes gives 0, which is not among the heights and so marks "none".
int RMNamedFontSize(int index)
{
    return index >= 0 && index < int(kNamedSizes.size()) ? kNamedSizes[size_t(index)] : 0;
}

int RMNamedFontSizeIndex(int size)
{
    const auto* it = std::find(kNamedSizes.begin(), kNamedSizes.end(), size);
    return it == kNamedSizes.end() ? -1 : int(it - kNamedSizes.begin());
}

void RMShowFontSizeInCombo(platform::TCustomComboBox& combo, int size, int number)
{
    const int index = RMNamedFontSizeIndex(size);
    // A size without a name is shown as number, so the caller passes both the height to look up
    // and the figure to show instead.
    combo.SetCaption(index >= 0 ? RMFontSizeNames().at(index + ActiveNameOffset()) : QString::number(number));
}

void RMSelectFontSizeInList(platform::TCustomListBox& list, int size)
{
    // A size without a name leaves the present selection alone.
    const int index = RMNamedFontSizeIndex(size);
    if (index >= 0)
        list.SetItemIndex(index + ActiveNameOffset());
}

// Turns a choice or typed text into a size. Index 10 gives the height -14, and index 18 with the
// text "10" gives 10. Without a chosen entry the text is what the user typed: blanks around it are
// allowed, and text that is not a number gives 0.
int RMFontSizeFromText(int index, const QString& text)
{
    if (index < 0)
        return platform::StrToIntDef(text.trimmed(), 0);
    if (index <= 12)
        return RMNamedFontSize(index);
    return platform::StrToInt(text);
}

int RMFontSizeFromCombo(const platform::TCustomComboBox& combo)
{
    const int index = combo.ItemIndex();
    // The text of the chosen item goes before the caption; the caption is used when nothing is
    // chosen or the index no longer fits the list.
    const QString text = index >= 0 && index < combo.Items()->Count() ? combo.Items()->Strings(index) : combo.Caption();
    return RMFontSizeFromText(index, text);
}

void RMSetControlsEnabled(const QList<platform::TControl*>& controls, bool enabled)
{
    for (platform::TControl* control : controls) {
        // A label shows its state by its text colour and other windowed controls by their
        // background. Check boxes are left out of the recolouring but are still enabled or
        // disabled below.
        if (auto* label = dynamic_cast<platform::TLabel*>(control))
            label->Font()->SetColor(enabled ? platform::clWindowText : platform::clGrayText);
        else if (dynamic_cast<platform::TWinControl*>(control) && !dynamic_cast<platform::TCheckBox*>(control))
            control->SetColor(enabled ? platform::clWindow : platform::clBtnFace);
        control->SetEnabled(enabled);
    }
}

// Works through the children depth first. The container passed in keeps its own state; nested
// containers are switched by the loop of their parent.
void RMEnableControls(platform::TWinControl& container, bool enabled)
{
    for (int i = 0; i < container.ControlCount(); ++i) {
        platform::TControl* child = container.Controls(i);
        if (auto* windowed = dynamic_cast<platform::TWinControl*>(child); windowed && windowed->ControlCount() > 0)
            RMEnableControls(*windowed, enabled);
        // Edits and combo boxes are recoloured and other children keep their colour. The disabled
        // colour differs from the one RMSetControlsEnabled uses.
        if (dynamic_cast<platform::TCustomEdit*>(child) || dynamic_cast<platform::TCustomComboBox*>(child))
            child->SetColor(enabled ? platform::clWindow : platform::clInactiveBorder);
        child->SetEnabled(enabled);
    }
}

namespace {

// The designer palette's pictures (add-in objects, built-in tools, shapes):
// cells of 16 × 16 pixels in one strip, in the order
// scripts/draw_object_strip.py draws them (its ZZ_CELLS).
const char* const kObjectButtons[] = {
    "RM_BARCODEOBJECT",   "RM_DiagonalObject",     "RM_ChineseMoneyMemo",    "RM_CHBOXOBJECT",
    "RM_ANGLEDLABLE",     "RM_2BARCODEOBJECT",     "RM_OtherComponent",      "RM_LABELCONTROL",
    "RM_EDITCONTROL",     "RM_MEMOCONTROL",        "RM_BUTTONCONTROL",       "RM_CHECKBOXCONTROL",
    "RM_RADIOBUTTONCONTROL", "RM_LISTBOXCONTROL",  "RM_COMBOBOXCONTROL",     "RM_PanelControl",
    "RM_GroupBoxControl", "RM_MASKEDITCONTROL",    "RM_CHECKLISTBOXCONTROL", "RM_DATEEDITCONTROL",
    "RM_IMAGECONTROL",    "RM_BevelControl",       "RM_SpeedButtonControl",  "RM_BitbtnControl",
    "RM_CrossObject",     "RM_DBCrossObject",      "RM_OLEObject",           "RM_ComponentNoSelect",
    "RM_ComponentBand",   "RM_ComponentMemo",      "RM_ComponentCalcMemo",   "RM_ComponentPicture",
    "RM_ComponentShape",  "RM_ComponentSubReport", "RM_Shape1",              "RM_Shape2",
    "RM_Shape3",          "RM_Shape4",             "RM_Shape5",              "RM_Shape6",
    "RM_Shape7",          "RM_Shape8",             "RM_Shape9",              "RM_Shape10"};
// Cell i covers the pixels from i × 16 up to (i + 1) × 16, which ties the order of the names to
// the order in the strip.
constexpr int ObjectButtonSize = 16;

// The strip, unpacked once from its gzip container; empty when it cannot be.
const QImage& ObjectButtonStrip()
{
    // The lambda runs once, on first use, and a failure is kept as well: an empty image is
    // returned from then on without another attempt.
    static const QImage strip = [] {
        RMResourceManager();
        QFile file(QStringLiteral(":/zivurozuzidev/core/object_buttons.bmp.gz"));
        if (!file.open(QIODevice::ReadOnly))
            return QImage();
        const QByteArray packed = file.readAll();
        // A gzip container as the drawing script writes it: the ten-byte
        // header without a file name, the deflate data, the trailer.
        constexpr qsizetype HeaderSize = 10;
        // The length test comes first, so the two signature bytes can be read and something is
        // left after the header is cut off.
        if (packed.size() <= HeaderSize || quint8(packed[0]) != 0x1F || quint8(packed[1]) != 0x8B)
            return QImage();
        // What follows a gzip header is bare deflate data without a zlib header, hence the raw
        // format.
        platform::TMemoryStream bmp(
            platform::ZlibInflate(QByteArrayView(packed).sliced(HeaderSize), platform::TZlibFormat::Raw));
        platform::TBitmap bitmap;
        bitmap.LoadFromStream(bmp);
        return bitmap.ToImage();
    }();
    return strip;
}

} // namespace

// The result is never null: an unknown name, or a strip that could not be loaded, gives an empty
// bitmap. Names are compared without regard to case.
std::unique_ptr<platform::TBitmap> RMLoadBitmapResource(const QString& name)
{
    auto bitmap = std::make_unique<platform::TBitmap>();
    for (int i = 0; i < int(std::size(kObjectButtons)); ++i)
        if (name.compare(QLatin1String(kObjectButtons[i]), Qt::CaseInsensitive) == 0) {
            const QImage& strip = ObjectButtonStrip();
            // Cell 2, for example, starts at 32 and needs a strip at least 48 wide. A shorter
            // strip leaves the bitmap empty instead of copying pixels from beyond its edge.
            if (strip.width() >= (i + 1) * ObjectButtonSize)
                bitmap->SetImage(strip.copy(i * ObjectButtonSize, 0, ObjectButtonSize, ObjectButtonSize));
            return bitmap;
        }
    if (name.compare(QLatin1String("RM_EMPTY"), Qt::CaseInsensitive) == 0) {
        // A framed picture with a cross: the mark of an object without a picture.
        bitmap->SetSize(16, 16);
        platform::TCanvas* canvas = bitmap->Canvas();
        canvas->Brush()->SetColor(platform::clWhite);
        canvas->FillRect(platform::TRect{0, 0, 16, 16});
        canvas->Pen()->SetColor(platform::clGray);
        canvas->Rectangle(0, 0, 16, 16);
        canvas->Pen()->SetColor(platform::clRed);
        canvas->MoveTo(3, 3);
        canvas->LineTo(13, 13);
        canvas->MoveTo(12, 3);
        canvas->LineTo(2, 13);
    } else if (name.compare(QLatin1String("RM_TRUETYPE_FNT"), Qt::CaseInsensitive) == 0) {
        // Two overlapping capital Ts on white, the mark of an outline face.
        bitmap->SetSize(16, 12);
        platform::TCanvas* canvas = bitmap->Canvas();
        canvas->Brush()->SetColor(platform::clWhite);
        canvas->FillRect(platform::TRect{0, 0, 16, 12});
        canvas->Brush()->SetColor(platform::clGray);
        canvas->FillRect(platform::TRect{1, 1, 9, 3});
        canvas->FillRect(platform::TRect{4, 1, 6, 9});
        canvas->Brush()->SetColor(platform::clBlack);
        canvas->FillRect(platform::TRect{6, 3, 15, 5});
        canvas->FillRect(platform::TRect{9, 3, 11, 11});
    } else if (name.compare(QLatin1String("RM_DEVICE_FNT"), Qt::CaseInsensitive) == 0) {
        // A small printer: the mark of a face the printer holds itself.
        bitmap->SetSize(16, 12);
        platform::TCanvas* canvas = bitmap->Canvas();
        canvas->Brush()->SetColor(platform::clWhite);
        canvas->FillRect(platform::TRect{0, 0, 16, 12});
        canvas->Pen()->SetColor(platform::clBlack);
        canvas->Brush()->SetColor(platform::clSilver);
        canvas->Rectangle(1, 4, 15, 10);
        // The two sheets are drawn after the body because they overlap it: the upper reaches down
        // to 5 over the body's top edge at 4, and the lower starts at 8 inside a body that ends at
        // 10.
        canvas->Brush()->SetColor(platform::clWhite);
        canvas->Rectangle(4, 1, 12, 5);
        canvas->Rectangle(4, 8, 12, 12);
    } else if (name.compare(QLatin1String("RM_DialogComponent"), Qt::CaseInsensitive) == 0) {
        // A small window with a title bar and two fields on grey, the colour
        // the dialog components' icons leave out.
        bitmap->SetSize(24, 24);
        platform::TCanvas* canvas = bitmap->Canvas();
        canvas->Brush()->SetColor(platform::TColor(0x808080));
        canvas->FillRect(platform::TRect{0, 0, 24, 24});
        canvas->Brush()->SetColor(platform::clWhite);
        canvas->Pen()->SetColor(platform::clBlack);
        canvas->Rectangle(2, 3, 22, 21);
        canvas->Brush()->SetColor(platform::clNavy);
        // Set one pixel inside the window's outline of 2 to 22, so the black border stays visible
        // around the title bar.
        canvas->FillRect(platform::TRect{3, 4, 21, 8});
        canvas->Brush()->SetColor(platform::clSilver);
        canvas->FillRect(platform::TRect{5, 10, 19, 13});
        canvas->FillRect(platform::TRect{5, 15, 19, 18});
    }
    return bitmap;
}

void RMSetLocalizedStrProp(platform::TObject& object, const QString& propName, int id)
{
    // A missing translation leaves the property's present text instead of blanking it; a property
    // the class does not have is passed over.
    const QString text = RMLoadStr(id);
    if (text.isEmpty())
        return;
    if (const platform::TPropInfo* prop = object.ClassInfo().FindProperty(propName))
        prop->SetStr(object, text);
}

double RMRound(int decimals, double value)
{
    if (decimals == 0)
        return std::nearbyint(value);
    const QString text = platform::FormatFloat(QStringLiteral("#.") + QString(decimals, QLatin1Char('0')), value);
    double result = 0;
    return platform::TryStrToFloat(text, result) ? result : 0;
}

QString RMMakePageFileName(const QString& path, int number, const QString& extension)
{
    // The folder and the last extension are dropped: "/out/sales.rmf", 3 and "htm" give
    // "sales0003.htm". Four digits are a minimum, so page 12345 keeps all five. The caller adds
    // the folder.
    return QStringLiteral("%1%2.%3")
        .arg(QFileInfo(path).completeBaseName())
        .arg(number, 4, 10, QLatin1Char('0'))
        .arg(extension);
}

QString RMMakeImageFileName(const QString& path, int number, const QString& extension)
{
    // The "_I" keeps image names apart from page names with the same number: "sales_I0003.png"
    // beside "sales0003.htm".
    return QStringLiteral("%1_I%2.%3")
        .arg(QFileInfo(path).completeBaseName())
        .arg(number, 4, 10, QLatin1Char('0'))
        .arg(extension);
}

QString RMAppendPathDelimiter(const QString& path)
{
    // A path that already ends in a slash comes back unchanged; an empty one becomes "/".
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString RMColorToHTMLHex(platform::TColor color)
{
    // The HTML export asks for a colour for every object it writes: the
    // digits are set directly, formatting through arguments cost more than
    // the rest of the object's markup.
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    // System colours are resolved to real ones first, since their own codes are not red, green and
    // blue values.
    const quint32 rgb = quint32(platform::ColorToRGB(color));
    QString hex(6, Qt::Uninitialized);
    QChar* out = hex.data();
    // A TColor holds red in its lowest byte, so going upwards gives the order HTML wants:
    // 0x0000FF, pure red, becomes "FF0000". The leading "#" is left to the caller.
    for (int shift = 0; shift < 24; shift += 8) {
        const quint32 byte = (rgb >> shift) & 0xFF;
        *out++ = QChar(kDigits[byte >> 4]);
        *out++ = QChar(kDigits[byte & 0xF]);
    }
    return hex;
}

void RMGetBitmapDPI(const platform::TGraphic& graphic, int& dpiX, int& dpiY)
{
    // The result for a picture that is not a bitmap file, or is too short to hold both headers.
    dpiX = dpiY = 96;
    const QByteArray data = graphic.SaveToBytes();
    if (data.size() < 14 + 40 || data[0] != 'B' || data[1] != 'M')
        return;
    // Reads four little-endian bytes as a signed number. The size check above covers both uses:
    // the last byte read is at 45, and at least 54 are present.
    const auto u32 = [&](int at) {
        return qint32(quint8(data[at]) | quint32(quint8(data[at + 1])) << 8 | quint32(quint8(data[at + 2])) << 16
                      | quint32(quint8(data[at + 3])) << 24);
    };
    // The info header, 14 bytes into the file, stores pixels per metre; a metre has 39.37 inches.
    // 2835 gives 72 and 3780 gives 96. Zero, the usual sign of an unset resolution, falls back to
    // 96 below.
    const int x = int(std::lround(u32(14 + 24) / 39.37));
    const int y = int(std::lround(u32(14 + 28) / 39.37));
    dpiX = x > 0 ? x : 96;
    dpiY = y > 0 ? y : 96;
}

QString RMGetWindowsPlatform()
{
    // A fixed answer that does not depend on the system the program runs on.
    return QStringLiteral("NT");
}

// Returns an empty string when there is no base folder, the subfolder cannot be made or no name
// can be had, so callers must test for that before using the result.
QString RMGetTempFileName()
{
    const QString base = platform::PrivateTempDir();
    if (base.isEmpty())
        return {};
    const QString folder = base + QStringLiteral("ZivuroZuzidev/");
    if (!QDir().mkpath(folder))
        return {};
    try {
        return platform::GetTempFileName(QStringLiteral("_rm_"), folder);
    } catch (const platform::Exception&) {
        return {};
    }
}

QString RMMonthToEnglishShort(int month)
{
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The names are English whatever the locale; a month outside 1 to 12 gives an empty string.
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

QString RMMonthToEnglishLong(int month)
{
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

QByteArray RMByteToHex(quint8 value)
{
    // Two digits in any case: 10 gives "0A".
    return QByteArray(1, char(value)).toHex().toUpper();
}

// Rewinds first, so the whole stream is converted wherever its position was. n bytes give 2n
// digits and a closing "#", which RMHexStringToStream takes as the end; an empty stream gives just
// "#".
QByteArray RMStreamToHexString(platform::TStream& stream)
{
    stream.SetPosition(0);
    return stream.ReadBytes(stream.Size()).toHex().toUpper() + '#';
}

// Reads pairs of digits in either case up to "#" or the end of the text. Bad or unpaired digits
// stop it with false, but the bytes before them are still written: "4A6" writes 4A and returns
// false.
bool RMHexStringToStream(const QByteArray& text, platform::TStream& stream)
{
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    QByteArray bytes;
    bool good = true;
    for (qsizetype i = 0; i < text.size(); i += 2) {
        if (text[i] == '#')
            break;
        const int high = digit(text[i]);
        // A missing second digit counts as a bad one, so text of odd length is reported and not
        // read past its end.
        const int low = i + 1 < text.size() ? digit(text[i + 1]) : -1;
        if (high < 0 || low < 0) {
            good = false;
            break;
        }
        bytes.append(char(high << 4 | low));
    }
    stream.WriteBuffer(bytes);
    return good;
}

QString RMCleanNumberText(const QString& text)
{
    // Strips what surrounds a number, such as a currency sign or a unit: with a comma as thousands
    // separator, "¥ 1,234.50元" becomes "1234.50". Text without a digit comes out empty.
    QString result = text.trimmed();
    qsizetype start = 0;
    while (start < result.size() && result[start] != QLatin1Char('-') && !result[start].isDigit())
        ++start;
    result.remove(0, start);
    qsizetype end = result.size();
    while (end > 0 && !(result[end - 1] >= QLatin1Char('0') && result[end - 1] <= QLatin1Char('9')))
        --end;
    result.truncate(end);
    const QChar thousands = platform::FormatSettings().ThousandSeparator;
    // A locale may have no thousands separator; a null character then stands for none and nothing
    // is removed.
    if (!thousands.isNull())
        result.remove(thousands);
    return result;
}

double RMStrToFloatSafe(const QString& text)
{
    double value = 0;
    // Text that is still no number after cleaning gives 0, so the result cannot be told apart from
    // a real zero.
    return platform::TryStrToFloat(RMCleanNumberText(text), value) ? value : 0;
}

bool RMIsNumeric(const QString& text)
{
    // The text is tested as it stands, without RMCleanNumberText, so a number with a unit behind
    // it is not numeric here although RMStrToFloatSafe reads it.
    double value = 0;
    return platform::TryStrToFloat(text, value);
}

// Walks through text part by part: start with position 1 and repeat until it is -1. "a;b" with ";"
// gives "a" and position 3, then "b" and -1. After a separator at the very end, one more call
// returns an empty part and sets -1.
QString RMNextDelimitedPart(const QString& text, const QString& separator, int& position)
{
    if (position <= 0)
        return {};
    if (position > text.size()) {
        position = -1;
        return {};
    }
    const QString rest = text.mid(position - 1);
    // A separator longer than one character is a word and must have blanks around it, in any case
    // of letters: "a AND b" split by "and" gives "a" and moves position to 7, where "b" starts.
    const QString sought = separator.size() == 1 ? separator : QLatin1Char(' ') + separator + QLatin1Char(' ');
    const qsizetype at =
        rest.indexOf(sought, 0, separator.size() == 1 ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (sought.isEmpty() || at < 0) {
        position = -1;
        return rest;
    }
    position += int(at + sought.size());
    return rest.left(at);
}

QString RMExtractPart(const QString& text, int n)
{
    if (n <= 0)
        return {};
    qsizetype start = 0;
    for (int i = 1;; ++i) {
        // A part counts when a mark closes it. With M for the mark, part 2 of "aMbM" is "b", but
        // text behind the last mark is not a part and a number past the last part gives an empty
        // string.
        const qsizetype end = text.indexOf(RMJustifyMark, start);
        if (end < 0)
            return {};
        if (i == n)
            return text.mid(start, end - start);
        start = end + 1;
    }
}

QString RMTrimTrailingSpaces(const QString& text)
{
    // Blanks alone are removed; tabs and other white space at the end stay.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.left(end);
}

bool RMIsStringVariant(const platform::Variant& value)
{
    return value.IsString();
}

void RMSaveFormPosition(const QString& subkey, platform::TCustomForm& form)
{
    platform::TRegistryIniFile ini(RMRegistryBaseKey() + subkey);
    // One section per form class, so two forms of the same class under one subkey share their
    // position. The section and value names must match those in RMRestoreFormPosition.
    const QString section = QStringLiteral("Form\\") + form.ClassName();
    ini.WriteInteger(section, QStringLiteral("XPosition"), form.Left());
    ini.WriteInteger(section, QStringLiteral("YPosition"), form.Top());
    ini.WriteInteger(section, QStringLiteral("Width"), form.Width());
    ini.WriteInteger(section, QStringLiteral("Height"), form.Height());
    ini.WriteBool(section, QStringLiteral("Maximized"), form.WindowState() == platform::wsMaximized);
}

void RMRestoreFormPosition(const QString& subkey, platform::TCustomForm& form)
{
    platform::TRegistryIniFile ini(RMRegistryBaseKey() + subkey);
    const QString section = QStringLiteral("Form\\") + form.ClassName();
    // A missing value reads as maximized, so a form that was not saved before keeps the window
    // state it has.
    if (!ini.ReadBool(section, QStringLiteral("Maximized"), true))
        form.SetWindowState(platform::wsNormal);
    // The form's present bounds are the defaults, so a missing value leaves that side as it is.
    const int width = ini.ReadInteger(section, QStringLiteral("Width"), form.Width());
    const int height = ini.ReadInteger(section, QStringLiteral("Height"), form.Height());
    const int top = ini.ReadInteger(section, QStringLiteral("YPosition"), form.Top());
    const int left = ini.ReadInteger(section, QStringLiteral("XPosition"), form.Left());
    form.SetBounds(left, top, width, height);
}

int RMCharsetCodePage(int charset)
{
    switch (charset) {
    case 1: return platform::AnsiCodePage();
    case 77: return 2;
    case 255: return 1;
    default: return platform::CharsetToCodePage(charset);
    }
}

QByteArray RMWideToAnsiString(const QString& text, int charset, int codePage)
{
    // A code page given by the caller goes before the character set. With 0, character set 255
    // gives 1 here, and the test below turns that into the system's OEM code page.
    if (codePage == 0)
        codePage = RMCharsetCodePage(charset);
    // 1 and 2 stand for the OEM and Mac code pages.
    if (codePage == 1)
        codePage = platform::OemCodePage();
    else if (codePage == 2)
        codePage = platform::MacCodePage();
    return platform::UnicodeToCodePage(text, codePage);
}

} // namespace zivurozuzidev
