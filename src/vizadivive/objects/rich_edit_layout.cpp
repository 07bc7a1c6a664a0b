// Measuring and drawing a range of the rich text. Qt lays the document out
// once, on the document's own device; the text is then cut into units (a
// line of a paragraph, or a whole table row) that either fit a rectangle or
// do not, and the units that fit are drawn through the platform canvas as
// positioned runs: each character placed where the layout put it, so every
// canvas (bitmap, printer, metafile) shows the same line breaks.
#include "platform/graphics/canvas.h"
#include "platform/graphics/font_resolver.h"
#include "platform/runtime/formatting.h"
#include "platform/graphics/graphic.h"
#include "vizadivive/objects/rich_edit.h"
#include "vizadivive/objects/rich_rtf_support.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QTextTableCell>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vizadivive {

using namespace rtfsupport;

namespace {

// A unit is either a line, with Block and Line set, or a table row, with Table and Row set;
// painting decides by whether Table is null. Start is a position in the document, Top and Bottom
// are in document units.
struct TUnit {
    int Start = 0;
    double Top = 0;
    // Left at 0 by the functions that add units; Units fills it in once the following unit is
    // known.
    double Bottom = 0;
    QTextBlock Block; // a line of this block…
    int Line = -1;
    QTextTable* Table = nullptr; // …or a row of this table
    int Row = -1;
};

// Line coordinates are relative to the block, so this corner has to be added to get document
// coordinates.
QPointF Origin(const QTextDocument& document, const QTextBlock& block)
{
    return document.documentLayout()->blockBoundingRect(block).topLeft();
}

// The first line also takes in the space above the paragraph, so the two are never split between
// pages. With the origin at 100, a top margin of 10 and lines at 0 and 16, the tops are 90 and
// 116.
void AddBlockUnits(const QTextDocument& document, const QTextBlock& block, std::vector<TUnit>& units)
{
    const QTextLayout* layout = block.layout();
    const QPointF origin = Origin(document, block);
    const double topMargin = block.blockFormat().topMargin();
    const int count = layout->lineCount();
    // A block without lines still gets a unit, so its position stays in the list. Line later draws
    // nothing for it, because index 0 is already past its line count.
    if (count == 0) {
        units.push_back({block.position(), origin.y() - topMargin, 0, block, 0, nullptr, -1});
        return;
    }
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout->lineAt(i);
        const double top = origin.y() + line.y() - (i == 0 ? topMargin : 0);
        units.push_back({block.position() + line.textStart(), top, 0, block, i, nullptr, -1});
    }
}

// The layout is not asked for row positions, so the top of each row after the first is worked out
// from the cells that start in it, taking the highest.
void AddTableUnits(const QTextDocument& document, QTextTable* table, std::vector<TUnit>& units)
{
    const double tableTop = document.documentLayout()->frameBoundingRect(table).top();
    for (int row = 0; row < table->rows(); ++row) {
        double top = tableTop;
        if (row > 0) {
            top = 1e300;
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                // This cell reaches down from an earlier row; its top would pull this row up into
                // that one.
                if (cell.row() != row)
                    continue;
                const QTextBlock first = document.findBlock(cell.firstPosition());
                const QTextLayout* layout = first.layout();
                // Goes from the first line of text back up to the cell's edge: with the block at
                // 200, the line at 0, a margin of 5 and a padding of 3, the edge is at 192.
                const double y = Origin(document, first).y() + (layout->lineCount() > 0 ? layout->lineAt(0).y() : 0)
                    - first.blockFormat().topMargin() - cell.format().toTableCellFormat().topPadding();
                top = std::min(top, y);
            }
            // No cell starts in this row. It takes the top of the unit before it, which leaves
            // that unit without height and gives the shared space to this one.
            if (top > 1e299)
                top = units.empty() ? tableTop : units.back().Top;
        }
        units.push_back({table->cellAt(row, 0).firstPosition(), top, 0, {}, -1, table, row});
    }
}

// Walks the frame in document order and descends into nested frames. The order matters: Units
// takes each bottom from the next unit, and FormatRange searches by rising Start.
void AddFrameUnits(const QTextDocument& document, QTextFrame* frame, std::vector<TUnit>& units)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                AddTableUnits(document, table, units);
            else
                AddFrameUnits(document, child, units);
        } else {
            AddBlockUnits(document, it.currentBlock(), units);
        }
    }
}

// Each unit reaches down to the top of the next, so spacing between them belongs to the upper one.
// Tops of 0, 16 and 40 in a document 60 high give bottoms of 16, 40 and 60. The maximum keeps a
// height from turning negative when the next unit lies higher.
std::vector<TUnit> Units(const QTextDocument& document)
{
    const double height = document.documentLayout()->documentSize().height();
    std::vector<TUnit> units;
    AddFrameUnits(document, document.rootFrame(), units);
    for (size_t k = 0; k < units.size(); ++k)
        units[k].Bottom = k + 1 < units.size() ? std::max(units[k + 1].Top, units[k].Top)
                                               : std::max(height, units[k].Top);
    return units;
}

// Draws units on a canvas: document units to device pixels. The canvas's
// font, pen, brush, background mode and text alignment are put back when it
// is done, so what is drawn next on the canvas draws as it would have.
class TPainter {
public:
    // The range is kept by reference and its Canvas is dereferenced, so the range must outlive the
    // painter and the canvas must not be null. top is the document height that will land on
    // DeviceY.
    TPainter(const TRxDocument& document, const TRxFormatRange& range, double top)
        : doc_(document), range_(range), canvas_(*range.Canvas), top_(top),
          bkMode_(canvas_.BackgroundMode()), textAlign_(canvas_.TextAlign())
    {
        font_.Assign(canvas_.Font());
        pen_.Assign(canvas_.Pen());
        brush_.Assign(canvas_.Brush());
    }
    ~TPainter()
    {
        canvas_.Font()->Assign(&font_);
        canvas_.Pen()->Assign(&pen_);
        canvas_.Brush()->Assign(&brush_);
        canvas_.SetBackgroundMode(bkMode_);
        canvas_.SetTextAlign(textAlign_);
    }
    // A copy would put the canvas's state back a second time when it was destroyed.
    TPainter(const TPainter&) = delete;
    TPainter& operator=(const TPainter&) = delete;

    void Unit(const TUnit& unit, int end);

private:
    double X(double x) const { return range_.DeviceX + x * doc_.TwipsPerUnit() * range_.PixelsPerTwipX; }
    // Document units become twips, then pixels. With DeviceY 300, top_ 1000, 15 twips to the unit
    // and 600 dpi, y 1040 gives 40 * 15 / 2.4 = 250 pixels below 300, that is 550.
    double Y(double y) const { return range_.DeviceY + (y - top_) * doc_.TwipsPerUnit() * range_.PixelsPerTwipY; }
    // The clamp keeps the value within an int, whose conversion would otherwise be undefined for
    // huge coordinates.
    static int Pixel(double v) { return int(std::lround(std::clamp(v, -1e9, 1e9))); }

    void Line(const QTextBlock& block, int index, int end);
    void Marker(const QTextBlock& block, const QTextLine& line, QPointF origin);
    void Run(const QTextLine& line, QPointF origin, int from, const QString& text, const QTextCharFormat& format);
    void Picture(const QTextLine& line, QPointF origin, int position, const QTextImageFormat& format);
    void SetFont(const QTextCharFormat& format, double emTwips);
    void Row(QTextTable* table, int row, const TUnit& unit, int end);

    const TRxDocument& doc_;
    const TRxFormatRange& range_;
    platform::TCanvas& canvas_;
    double top_;
    platform::TFont font_;
    platform::TPen pen_;
    platform::TBrush brush_;
    platform::TBackgroundMode bkMode_;
    quint32 textAlign_;
};

// Sets every font attribute the painter depends on, as the canvas font still holds those of the
// run before. The size comes in twips: 12 points are 240 twips, which at 600 dpi makes a height of
// -100, negative for the character height by GDI convention. The minimum of 1 keeps tiny text from
// getting height 0.
void TPainter::SetFont(const QTextCharFormat& format, double emTwips)
{
    platform::TFont& font = *canvas_.Font();
    font.SetName(doc_.FontNameOf(format));
    font.SetHeight(-std::max(1, Pixel(emTwips * range_.PixelsPerTwipY)));
    font.SetStyle(TRxDocument::FontStyleOf(format));
    font.SetEscapement(0);
    const bool colored = format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush;
    font.SetColor(colored ? platform::QColorToColor(format.foreground().color()) : platform::clBlack);
}

// Draws a stretch of characters of one format. from is relative to the block, as the layout's
// cursor positions are.
void TPainter::Run(const QTextLine& line, QPointF origin, int from, const QString& text,
                   const QTextCharFormat& format)
{
    const double points = format.fontPointSize() > 0 ? format.fontPointSize() : doc_.DefaultCharFormat().fontPointSize();
    // A point is 20 twips.
    double em = points * 20;
    double baseline = origin.y() + line.y() + line.ascent();
    const QTextCharFormat::VerticalAlignment align = format.verticalAlignment();
    if (align == QTextCharFormat::AlignSuperScript || align == QTextCharFormat::AlignSubScript) {
        // Two thirds of the size, raised by half or lowered by a sixth of
        // the smaller face's height, as the layout placed it.
        em = std::floor(em / doc_.TwipsPerUnit() * 2 / 3) * doc_.TwipsPerUnit();
        const double height = doc_.ToUnits(em) * 1.15;
        baseline += align == QTextCharFormat::AlignSuperScript ? -height / 2 : height / 6;
    }
    // The offset counts steps of 10 twips, and a positive one raises the text, since y grows
    // downwards. Without the property it is 0.
    baseline -= doc_.ToUnits(format.intProperty(rtf::Offset) * 10.0);
    SetFont(format, em);

    std::vector<int> advances(size_t(text.size()), 0);
    // One entry more than there are characters, for the right edge of the last one.
    std::vector<double> xs(size_t(text.size()) + 1);
    for (int k = 0; k <= text.size(); ++k)
        xs[size_t(k)] = X(origin.x() + line.cursorToX(from + k));
    for (int k = 0; k < text.size(); ++k) {
        int next = k + 1;
        // A surrogate pair is one character on the canvas: the whole width goes to its first half,
        // and the second keeps the advance 0.
        if (text.at(k).isHighSurrogate() && k + 1 < text.size())
            next = k + 2;
        // Rounds the positions and takes the difference, so that rounding errors do not add up
        // along the line. Three characters 10.4 wide get 10, 11 and 10, ending at 31 where the
        // layout ends at 31.2; rounded widths would end at 30.
        advances[size_t(k)] = Pixel(xs[size_t(next)]) - Pixel(xs[size_t(k)]);
        if (next == k + 2)
            ++k;
    }
    const int x = Pixel(xs.front());
    // Painted before the text, which it would otherwise cover, and over the full height of the
    // line rather than that of the font.
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
        canvas_.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
        canvas_.Brush()->SetColor(platform::QColorToColor(format.background().color()));
        canvas_.FillRect({x, Pixel(Y(origin.y() + line.y())), Pixel(xs.back()),
                          Pixel(Y(origin.y() + line.y() + line.height()))});
    }
    // Keeps the text output from filling its own background over what was just painted.
    canvas_.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    canvas_.SetTextAlign(platform::TA_BASELINE | platform::TA_LEFT);
    canvas_.ExtTextOut(x, Pixel(Y(baseline)), 0, nullptr, text, advances);
}

void TPainter::Picture(const QTextLine& line, QPointF origin, int position, const QTextImageFormat& format)
{
    const double x = origin.x() + line.cursorToX(position);
    const double baseline = origin.y() + line.y() + line.ascent();
    // The picture stands on the baseline and extends upwards by its height.
    const platform::TRect box{Pixel(X(x)), Pixel(Y(baseline - format.height())), Pixel(X(x + format.width())),
                              Pixel(Y(baseline))};
    if (box.IsEmpty())
        return;
    if (std::unique_ptr<platform::TGraphic> graphic = frxRichPictureGraphic(format)) {
        graphic->Draw(canvas_, box);
        return;
    }
    // An object without a picture of its own.
    canvas_.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    canvas_.Brush()->SetColor(platform::clSilver);
    canvas_.Pen()->SetStyle(platform::TPenStyle::psSolid);
    canvas_.Pen()->SetWidth(1);
    canvas_.Pen()->SetColor(platform::clGray);
    canvas_.Rectangle(box.Left, box.Top, box.Right, box.Bottom);
}

// The block must belong to a list. Item numbers count from 0, so in a list that starts at 3 the
// second item is marked 4.
void TPainter::Marker(const QTextBlock& block, const QTextLine& line, QPointF origin)
{
    const QTextList* list = block.textList();
    const TNumberingInfo numbering = NumberingOf(list->format());
    const QString text = MarkerText(numbering, numbering.Start + list->itemNumber(block));
    if (text.isEmpty())
        return;
    const QTextBlockFormat format = block.blockFormat();
    // The marker stands where the first line's indent begins: a left indent of 720 twips with a
    // first indent of -360 puts it at 360. A negative sum is taken as 0.
    const double x = origin.x()
        + doc_.ToUnits(std::max(0, format.intProperty(rtf::LeftIndent) + format.intProperty(rtf::FirstIndent)));
    // The marker looks like the first text of the paragraph; an empty paragraph has no fragment,
    // so the block's own format serves.
    QTextCharFormat character = block.begin().atEnd() ? block.charFormat() : block.begin().fragment().charFormat();
    const double points =
        character.fontPointSize() > 0 ? character.fontPointSize() : doc_.DefaultCharFormat().fontPointSize();
    SetFont(character, points * 20);
    // Underline and strike-out belong to the text and are not carried over to the marker.
    canvas_.Font()->SetStyle(canvas_.Font()->Style() & ~(platform::fsUnderline | platform::fsStrikeOut));
    canvas_.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    canvas_.SetTextAlign(platform::TA_BASELINE | platform::TA_LEFT);
    canvas_.ExtTextOut(Pixel(X(x)), Pixel(Y(origin.y() + line.y() + line.ascent())), 0, nullptr, text);
}

void TPainter::Line(const QTextBlock& block, int index, int end)
{
    const QTextLayout* layout = block.layout();
    if (index < 0 || index >= layout->lineCount())
        return;
    const QTextLine line = layout->lineAt(index);
    const QPointF origin = Origin(doc_, block);
    if (index == 0 && block.textList() != nullptr)
        Marker(block, line, origin);
    const int lineStart = line.textStart();
    // Fragments and lines are counted from the block's start here, but end is a document position.
    // For a block at 100, a line from 20 to 30 and an end of 125, drawing stops at 25.
    const int lineEnd = std::min(lineStart + line.textLength(), end - block.position());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int fragmentStart = fragment.position() - block.position();
        const int from = std::max(fragmentStart, lineStart);
        const int to = std::min(fragmentStart + fragment.length(), lineEnd);
        // The fragment lies wholly outside the line, or past the end of the range.
        if (from >= to)
            continue;
        const QTextCharFormat format = fragment.charFormat();
        if (format.hasProperty(rtf::Hidden))
            continue;
        if (format.isImageFormat()) {
            // Equal neighbouring pictures can share one fragment, with one character standing for
            // each, so every position is drawn by itself.
            for (int k = from; k < to; ++k)
                Picture(line, origin, k, format.toImageFormat());
            continue;
        }
        // Runs between the characters that show nothing.
        const QString text = fragment.text();
        int runStart = from;
        // Goes one step past the last character and puts a tab there, which flushes the final run.
        // "ab", a tab and "cd" give two runs; the tab's width needs no drawing, as each run gets
        // its own x from the layout.
        for (int k = from; k <= to; ++k) {
            const QChar c = k < to ? text.at(k - fragmentStart) : QChar(u'\t');
            if (c == u'\t' || c == QChar::LineSeparator || c == QChar::ObjectReplacementCharacter
                || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1)) {
                if (k > runStart)
                    Run(line, origin, runStart, text.mid(runStart - fragmentStart, k - runStart), format);
                runStart = k + 1;
            }
        }
    }
}

// Draws the borders of the whole row first and then the text of its cells.
void TPainter::Row(QTextTable* table, int row, const TUnit& unit, int end)
{
    const QTextTableFormat format = table->format();
    const int border = format.intProperty(rtf::TableBorderWidth);
    if (border > 0) {
        const std::vector<int> edges = TableEdges(format);
        const int left = std::max(0, format.intProperty(rtf::TableLeft));
        canvas_.Pen()->SetStyle(platform::TPenStyle::psSolid);
        canvas_.Pen()->SetColor(platform::clBlack);
        canvas_.Pen()->SetWidth(std::max(1, Pixel(border * range_.PixelsPerTwipX)));
        // A clear brush leaves the inside of the cells as it was.
        canvas_.Brush()->SetStyle(platform::TBrushStyle::bsClear);
        const int y1 = Pixel(Y(unit.Top));
        const int y2 = Pixel(Y(unit.Bottom));
        int x = left;
        for (int edge : edges) {
            const int x1 = Pixel(X(doc_.ToUnits(x)));
            const int x2 = Pixel(X(doc_.ToUnits(std::max(x, edge))));
            // Rectangle leaves out its right and bottom edge by GDI convention, so the added pixel
            // puts the border on x2 itself. The next cell starts there, and the two share one line
            // instead of drawing two side by side.
            canvas_.Rectangle(x1, y1, x2 + 1, y2 + 1);
            x = std::max(x, edge);
        }
    }
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        // A merged cell is returned for every place it covers; it is drawn just once, from its
        // first row and column.
        if (cell.row() != row || cell.column() != column)
            continue;
        for (QTextBlock block = doc_.findBlock(cell.firstPosition()); block.isValid() && block.position() <= cell.lastPosition();
             block = block.next())
            for (int i = 0; i < block.layout()->lineCount(); ++i)
                Line(block, i, end);
    }
}

void TPainter::Unit(const TUnit& unit, int end)
{
    if (unit.Table != nullptr)
        Row(unit.Table, unit.Row, unit, end);
    else
        Line(unit.Block, unit.Line, end);
}

} // namespace

// Lays the text out to the rectangle's width, takes the units that fit from range.From on, and
// draws them if there is a canvas. Returns the position where the next range should begin, the end
// of the range when everything fitted, or -1 when there are no units. The height used is given
// back in twips.
int TRxCustomRichEdit::FormatRange(const TRxFormatRange& range, int& usedHeight)
{
    usedHeight = 0;
    TRxDocument& document = *document_;
    const double width = document.ToUnits(std::max(1, range.Rect.Width()));
    // A new width lays the whole document out again, so it is set just when it differs; the pages
    // of one print job share a width.
    if (document.textWidth() != width)
        document.setTextWidth(width);
    const int length = GetTextLen();
    const int to = range.To < 0 || range.To > length ? length : range.To;
    const std::vector<TUnit> units = Units(document);
    if (units.empty())
        return -1;
    // Finds the last unit that starts at or before From, so a position within a line begins with
    // that whole line. With starts of 0, 20 and 45, a From of 30 picks the unit at 20.
    size_t first = 0;
    while (first + 1 < units.size() && units[first + 1].Start <= range.From)
        ++first;
    const double height = document.ToUnits(range.Rect.Height());
    const double top = units[first].Top;
    size_t end = first;
    // The first unit is taken even if it is taller than the rectangle, or a caller going page by
    // page would never get past it. With bottoms of 16, 40 and 60 and a height of 50, two units
    // are taken and the third starts the next range. The small tolerance absorbs rounding errors.
    for (size_t k = first; k < units.size() && (units[k].Start < to || k == first); ++k) {
        if (k > first && units[k].Bottom - top > height + 1e-6)
            break;
        end = k + 1;
        if (units[k].Bottom - top > height + 1e-6)
            break;
        if (length == 0)
            break;
    }
    const int result = end < units.size() && units[end].Start < to ? units[end].Start : to;
    usedHeight = end > first && length > 0 ? document.ToTwips(units[end - 1].Bottom - top) : 0;
    // Without a canvas the call just measures, with the same result and height as a call that
    // draws.
    if (range.Canvas != nullptr && length > 0) {
        TPainter painter(document, range, top);
        for (size_t k = first; k < end; ++k)
            painter.Unit(units[k], to);
    }
    return result;
}

} // namespace vizadivive
