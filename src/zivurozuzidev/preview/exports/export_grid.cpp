/*
 * Turns the objects of report pages into one grid of cells that an export can read by column and
 * row. AddObject captures an object's look and content into an item and notes its four edges;
 * EndPage puts the following page below what was captured; Prepare turns the edges into
 * boundaries, gives the items their spans and fills the cell table. The calls belong in that
 * order, because GetCell reads what Prepare built. Styles are shared, so an item holds just an
 * index to one.
 */
#include "zivurozuzidev/preview/exports/export_grid.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/text_helpers.h"

#include <algorithm>

namespace zivurozuzidev {

namespace {

// The page break answered past the last page: a bottom no sheet reaches.
constexpr int kNoPageBreak = 0xFFFFFF;

void CopyFrameLine(TRMFrameLine& target, const TRMFrameLine& source)
{
    target.SetVisible(source.Visible());
    target.SetStyle(source.Style());
    target.SetColor(source.Color());
    target.SetDoubleFrame(source.DoubleFrame());
    // Through pixels: the copy has no object whose unit would convert it.
    target.SetspWidth(source.spWidth());
}

// The boundaries of one axis as the grid uses them: raised so that none is
// negative (answering by how much), without a zero, and of two that lie
// precision or closer the higher one kept. sorted holds unique values.
int NormaliseAxis(std::vector<int>& sorted, int precision)
{
    // With precision 3, {-5, 0, 10, 12, 30} is raised by 5 to {0, 5, 15, 17, 35}, loses the 0,
    // then 15 as too close to 17, and ends as {5, 17, 35}. The caller must add the returned 5 to
    // its objects as well.
    int shift = 0;
    if (!sorted.empty() && sorted.front() < 0) {
        shift = -sorted.front();
        for (int& value : sorted)
            value += shift;
    }
    if (!sorted.empty() && sorted.front() == 0)
        sorted.erase(sorted.begin());
    if (sorted.size() < 2)
        return shift;
    // From the top down: a boundary close below the one kept above it goes,
    // and the kept one is the next to compare with.
    std::vector<int> kept;
    kept.reserve(sorted.size());
    kept.push_back(sorted.back());
    // Each value is measured against the last one kept, not against its neighbour: with precision
    // 3, {10, 12, 14} keeps 14, drops 12 and keeps 10, because 14 - 10 is 4.
    for (auto it = sorted.rbegin() + 1; it != sorted.rend(); ++it)
        if (qint64(kept.back()) - *it > precision)
            kept.push_back(*it);
    std::reverse(kept.begin(), kept.end());
    sorted.swap(kept);
    return shift;
}

// The first boundary above value, as std::upper_bound, searched outward
// from hint: the objects come row by row, so the answer lies near the last.
std::vector<int>::const_iterator UpperBoundNear(const std::vector<int>& bounds, size_t hint, int value)
{
    const size_t n = bounds.size();
    // The answer lies from lo to hi inclusive throughout, so a poor hint costs time, not
    // correctness. In {10, 20, 30, 40, 50} with hint 1 and value 35, lo goes from 2 to 3, the next
    // step meets 50, and the final search finds 40.
    size_t lo = 0;
    size_t hi = n;
    if (hint < n && bounds[hint] <= value) {
        // Above hint: steps doubling upwards until a boundary above value.
        lo = hint + 1;
        size_t step = 1;
        while (lo + step - 1 < n && bounds[lo + step - 1] <= value) {
            lo += step;
            step *= 2;
        }
        hi = std::min(lo + step, n);
    } else {
        // At or below hint: steps doubling downwards until one at or below value.
        hi = std::min(hint, n);
        size_t step = 1;
        while (hi >= step && bounds[hi - step] > value) {
            hi -= step;
            step *= 2;
        }
        lo = hi >= step ? hi - step + 1 : 0;
    }
    return std::upper_bound(bounds.begin() + qsizetype(lo), bounds.begin() + qsizetype(hi), value);
}

// The 1-based first and last cell an extent covers on an axis, -1 when its
// start lies at or beyond the last boundary. hint is where the last search
// found the start, and where this one did.
void SpanOf(const std::vector<int>& bounds, int start, int size, int& first, int& last, size_t& hint)
{
    // A start on a boundary belongs to the cell after it, an end on a boundary to the cell before
    // it. With {50, 100, 200}, start 50 and size 50 cover cell 2 alone; size 100 covers cells 2
    // and 3. A size of 0 still takes one cell.
    first = last = -1;
    const auto k = UpperBoundNear(bounds, hint, start);
    hint = size_t(k - bounds.begin());
    if (k == bounds.end())
        return;
    first = last = int(k - bounds.begin()) + 1;
    // The end lies a few boundaries on: steps doubling from k, then a
    // search between the last two.
    const qint64 end = qint64(start) + size;
    auto from = k;
    size_t step = 1;
    while (size_t(bounds.end() - from) > step && qint64(from[qsizetype(step) - 1]) < end) {
        from += qsizetype(step);
        step *= 2;
    }
    const auto to = size_t(bounds.end() - from) > step ? from + qsizetype(step) : bounds.end();
    const auto j =
        std::lower_bound(from, to, end, [](int bound, qint64 value) { return qint64(bound) < value; });
    if (j != bounds.end())
        last = int(j - bounds.begin()) + 1;
}

// Every slot holds a value of another slot, so that no edge matches it.
template <size_t N>
void ForgetEdges(std::array<int, N>& recent)
{
    // With N at 8, slot 3 holds 4, which is looked up in slot 4, and slot 7 holds 8, which belongs
    // to slot 0. Slots left at zero would make a first edge at 0 look already added.
    for (size_t i = 0; i < N; ++i)
        recent[i] = int(i) + 1;
}

// Adds an edge to an axis, unless its slot shows the axis has it already:
// the axis keeps its values once sorted, so a value added twice changes
// nothing.
template <size_t N>
void AddEdge(std::vector<int>& axis, std::array<int, N>& recent, int value)
{
    // The cast keeps the slot index in range for a negative edge. Two edges that share a slot
    // displace each other; at worst that leaves a duplicate, which SortBoundaries removes.
    int& slot = recent[unsigned(value) % N];
    if (slot == value)
        return;
    slot = value;
    axis.push_back(value);
}

} // namespace

// Draws by moving and resizing the view itself, so its position, size, offsets and frame
// visibility change during the call and are put back from values read before the first change.
std::unique_ptr<platform::TBitmap> RMDrawViewToBitmap(TRMView& view, int width, int height, bool withFrame,
                                                      platform::TPixelFormat format, platform::TRect* outside)
{
    auto bitmap = std::make_unique<platform::TBitmap>();
    bitmap->SetPixelFormat(format);
    const qint32 left = view.nmLeft();
    const qint32 top = view.nmTop();
    const qint32 nmWidth = view.nmWidth();
    const qint32 nmHeight = view.nmHeight();
    const qint32 offsetLeft = view.OffsetLeft;
    const qint32 offsetTop = view.OffsetTop;
    const bool visible[4] = {view.LeftFrame()->Visible(), view.TopFrame()->Visible(), view.RightFrame()->Visible(),
                             view.BottomFrame()->Visible()};
    const platform::TScopeExit restore([&] {
        view.SetnmLeft(left);
        view.SetnmTop(top);
        view.SetnmWidth(nmWidth);
        view.SetnmHeight(nmHeight);
        view.OffsetLeft = offsetLeft;
        view.OffsetTop = offsetTop;
        view.LeftFrame()->SetVisible(visible[0]);
        view.TopFrame()->SetVisible(visible[1]);
        view.RightFrame()->SetVisible(visible[2]);
        view.BottomFrame()->SetVisible(visible[3]);
    });
    if (!withFrame)
        view.SetFrameVisible(false);
    view.OffsetLeft = 0;
    view.OffsetTop = 0;
    view.SetspBounds(0, 0, width, height);
    const platform::TRect margins = view.DrawnOutside();
    if (outside != nullptr)
        *outside = margins;
    // The view moves in by the left and top margins, so that what it draws outside its box still
    // lands on the bitmap. A width of 100 with margins 2 and 3 gives a bitmap 106 wide, with the
    // view at x = 2.
    view.SetspBounds(margins.Left, margins.Top, view.spWidth(), view.spHeight());
    bitmap->SetSize(margins.Left + width + margins.Right + 1, margins.Top + height + margins.Bottom + 1);
    platform::TCanvas& canvas = *bitmap->Canvas();
    canvas.Brush()->SetColor(platform::clWhite);
    canvas.FillRect({0, 0, bitmap->Width(), bitmap->Height()});
    view.Draw(&canvas);
    return bitmap;
}

void RMWidenByOutside(TRMIEMData& item, const platform::TRect& outside)
{
    // Width takes in both margins, so the right edge moves out too: Left 10 and Width 100 with
    // margins 2 and 3 become 8 and 105, and the right edge goes from 110 to 113.
    item.Left -= outside.Left;
    item.Top -= outside.Top;
    item.Width += outside.Left + outside.Right;
    item.Height += outside.Top + outside.Bottom;
}

QSize RMTextSize(const platform::TFont& font, const QString& text)
{
    return {RMScreenTextWidth(text, font), RMScreenTextHeight(text, font)};
}

// --- cell styles ----------------------------------------------------------------------

TRMIEMCellStyle::TRMIEMCellStyle() = default;

bool TRMIEMCellStyle::IsEqual(const TRMIEMCellStyle& other) const
{
    return FHAlign == other.FHAlign && FVAlign == other.FVAlign && FFillColor == other.FFillColor &&
           FFont.Name() == other.FFont.Name() && FFont.Size() == other.FFont.Size() &&
           FFont.Color() == other.FFont.Color() && FFont.Charset() == other.FFont.Charset() &&
           FFont.Style() == other.FFont.Style() && FLeftFrame.IsEqual(other.FLeftFrame) &&
           FTopFrame.IsEqual(other.FTopFrame) && FRightFrame.IsEqual(other.FRightFrame) &&
           FBottomFrame.IsEqual(other.FBottomFrame) && FDisplayFormat == other.FDisplayFormat;
}

// --- lines of an item ---------------------------------------------------------------

const platform::TClassInfo& TRMIEMLines::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMIEMLines"), platform::TStrings::StaticClassInfo(), {});
    return info;
}

QString TRMIEMLines::Strings(int index) const
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return index == 0 ? first_ : rest_[index - 1];
}

void TRMIEMLines::SetStrings(int index, const QString& s)
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    (index == 0 ? first_ : rest_[index - 1]) = s;
}

void TRMIEMLines::InsertObject(int index, const QString& s, platform::TObject*)
{
    if (index < 0 || index > Count())
        ListIndexError(index);
    if (index > 0) {
        rest_.insert(index - 1, s);
        return;
    }
    // The old first line moves to the front of rest_ before first_ is overwritten. hasFirst_
    // decides this, not the text, since an empty string can be a real first line.
    if (hasFirst_)
        rest_.prepend(first_);
    first_ = s;
    hasFirst_ = true;
}

void TRMIEMLines::Delete(int index)
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    if (index > 0)
        rest_.removeAt(index - 1);
    else if (rest_.isEmpty())
        Clear();
    else
        first_ = rest_.takeFirst();
}

void TRMIEMLines::Clear()
{
    first_.clear();
    rest_.clear();
    hasFirst_ = false;
}

void TRMIEMLines::AssignLines(const platform::TStrings& source)
{
    Clear();
    const int count = source.Count();
    if (count == 0)
        return;
    first_ = source.Strings(0);
    hasFirst_ = true;
    if (count == 1)
        return;
    rest_.reserve(count - 1);
    for (int i = 1; i < count; ++i)
        rest_.append(source.Strings(i));
}

// --- items ----------------------------------------------------------------------------

TRMIEMData::TRMIEMData() = default;
TRMIEMData::~TRMIEMData() = default;

std::vector<TRMEFTextRec>& TRMIEMData::TextList()
{
    if (!textList_)
        textList_ = std::make_unique<std::vector<TRMEFTextRec>>();
    return *textList_;
}

// Makes an empty JPEG image if the item has none, so a mere test for a picture asks HasGraphic
// first. CapturePicture relies on this type in its casts.
platform::TGraphic* TRMIEMData::Graphic()
{
    if (!graphic_)
        graphic_ = std::make_unique<platform::TJPEGImage>();
    return graphic_.get();
}

void TRMIEMData::SetGraphic(std::unique_ptr<platform::TGraphic> graphic)
{
    graphic_ = std::move(graphic);
}

void TRMIEMData::FreeGraphic()
{
    graphic_.reset();
}

// --- the grid -------------------------------------------------------------------------

TRMIEMList::TRMIEMList(TRMExportFilter* exportComponent) : exportComp_(exportComponent)
{
    ForgetEdges(recentCols_);
    ForgetEdges(recentRows_);
}

TRMIEMList::~TRMIEMList() = default;

void TRMIEMList::Clear(bool clearStyle)
{
    topOffset_ = 0;
    maxHeight_ = 0;
    cells_.clear();
    pageBreaks_.clear();
    cols_.clear();
    rows_.clear();
    ForgetEdges(recentCols_);
    ForgetEdges(recentRows_);
    sorted_ = true;
    // objects_ points into the blocks, so both go together. The count must return to 0 with them,
    // because NewItem opens a block only at multiples of kItemBlock and otherwise takes the last
    // one there is.
    objects_.clear();
    itemBlocks_.clear();
    itemsMade_ = 0;
    // Styles that stay keep their indexes, so later objects can go on sharing them. Both lists are
    // emptied together because one index serves both.
    if (clearStyle) {
        styles_.clear();
        looks_.clear();
    }
}

void TRMIEMList::SortBoundaries() const
{
    // Edges are appended in any order and sorted only when something needs them, so adding many
    // objects in a row costs one sort.
    if (sorted_)
        return;
    for (std::vector<int>* axis : {&cols_, &rows_}) {
        std::sort(axis->begin(), axis->end());
        axis->erase(std::unique(axis->begin(), axis->end()), axis->end());
    }
    sorted_ = true;
}

TRMIEMList::TLook TRMIEMList::LookOf(const TRMIEMCellStyle& style)
{
    const auto line = [](const TRMFrameLine& frame) {
        return TLook::TLine{frame.Visible(), frame.Color(), frame.spWidth(), frame.DoubleFrame()};
    };
    return {style.FHAlign,
            style.FVAlign,
            style.FFillColor,
            style.FFont.Name(),
            style.FFont.Size(),
            style.FFont.Color(),
            style.FFont.Charset(),
            style.FFont.Style(),
            {line(style.FLeftFrame), line(style.FTopFrame), line(style.FRightFrame), line(style.FBottomFrame)},
            style.FDisplayFormat};
}

// Returns the index of a style with the view's look, making one if none matches. A null memo takes
// font and alignment from a default style, and the display format counts only for text objects.
int TRMIEMList::AssignStyle(TRMReportView* view, const TRMCustomMemoView* memo)
{
    // The view's look is taken once and compared with the look each style
    // was made with, so that the objects of a report, which share a handful
    // of looks, make no style they do not keep and read each property once.
    static const TRMIEMCellStyle plain;
    const platform::TFont& font = memo != nullptr ? *memo->Font() : plain.FFont;
    const auto line = [](const TRMFrameLine& frame) {
        return TLook::TLine{frame.Visible(), frame.Color(), frame.spWidth(), frame.DoubleFrame()};
    };
    const TLook look{memo != nullptr ? memo->HAlign() : plain.FHAlign,
                     memo != nullptr ? memo->VAlign() : plain.FVAlign,
                     view->FillColor(),
                     font.Name(),
                     font.Size(),
                     font.Color(),
                     font.Charset(),
                     font.Style(),
                     {line(*view->LeftFrame()), line(*view->TopFrame()), line(*view->RightFrame()),
                      line(*view->BottomFrame())},
                     view->GetExportMode() == TRMExportMode::rmemText ? view->FormatFlag() : plain.FDisplayFormat};
    const auto found = std::find(looks_.begin(), looks_.end(), look);
    if (found != looks_.end())
        return int(found - looks_.begin());
    auto style = std::make_unique<TRMIEMCellStyle>();
    CopyFrameLine(style->FLeftFrame, *view->LeftFrame());
    CopyFrameLine(style->FTopFrame, *view->TopFrame());
    CopyFrameLine(style->FRightFrame, *view->RightFrame());
    CopyFrameLine(style->FBottomFrame, *view->BottomFrame());
    style->FFillColor = look.fill;
    style->FHAlign = look.hAlign;
    style->FVAlign = look.vAlign;
    style->FFont.Assign(&font);
    style->FDisplayFormat = look.format;
    // The look is read back from the finished style, so looks_ describes what styles_ holds at the
    // same index. Both grow together here, which lets a match in looks_ be returned as a style
    // index.
    looks_.push_back(LookOf(*style));
    styles_.push_back(std::move(style));
    return int(styles_.size()) - 1;
}

void TRMIEMList::CaptureText(TRMIEMData& item, TRMReportView* view, TRMCustomMemoView* memo)
{
    item.ObjType = TRMExportMode::rmemText;
    item.Memo().AssignLines(*view->Memo());
    if (memo != nullptr) {
        item.FExportAsNum = memo->ExportAsNumber();
        item.FWrapText = memo->WordWrap();
    }
    item.FStyleIndex = AssignStyle(view, memo);
    if (!item.FWrapText)
        return;
    // Takes the justify marks out of wrapped text. With M for the mark, {"Mabc", "def", "M"}
    // becomes {"abc", "def"}. The closing mark goes first, or the loop would turn it into an extra
    // empty line.
    TRMIEMLines& lines = item.Memo();
    if (lines.Count() > 1 && lines.Strings(lines.Count() - 1) == QString(RMJustifyMark))
        lines.Delete(lines.Count() - 1);
    for (int i = 0; i < lines.Count(); ++i)
        if (lines.Strings(i).startsWith(RMJustifyMark))
            lines.SetStrings(i, lines.Strings(i).mid(1));
}

void TRMIEMList::CapturePicture(TRMIEMData& item, TRMReportView* view)
{
    if (FExportHighQualityPicture) {
        if (auto* picture = dynamic_cast<TRMPictureView*>(view)) {
            item.ObjType = TRMExportMode::rmemPicture;
            // A picture too large to be held whole is captured as the cell
            // shows it, below, at the cell's size.
            const platform::TGraphic* graphic = picture->Picture()->Graphic();
            if (graphic != nullptr && !graphic->Empty()
                && qint64(graphic->Width()) * graphic->Height() * 4 <= platform::WholePictureBytes)
                static_cast<platform::TJPEGImage*>(item.Graphic())->SetImage(graphic->ToImage());
        }
    }
    // True when the picture was taken whole above; the item then keeps the object's own box.
    // HasGraphic comes first because Graphic would create an image.
    if (item.HasGraphic() && !item.Graphic()->Empty())
        return;
    platform::TRect outside;
    const auto bitmap = RMDrawViewToBitmap(*view, item.Width, item.Height, FDrawFrame,
                                           platform::TPixelFormat::pf24bit, &outside);
    static_cast<platform::TJPEGImage*>(item.Graphic())->SetImage(bitmap->ToImage());
    item.ObjType = TRMExportMode::rmemPicture;
    RMWidenByOutside(item, outside);
}

TRMCustomMemoView* TRMIEMList::AsMemo(TRMReportView* view)
{
    // The answer depends only on the object's exact class, so it is kept for the last class seen
    // and the dynamic_cast runs only when the class changes. The static_cast rests on that answer.
    const std::type_info& type = typeid(*view);
    if (lastClass_ == nullptr || *lastClass_ != type) {
        lastClass_ = &type;
        lastClassIsMemo_ = dynamic_cast<TRMCustomMemoView*>(view) != nullptr;
    }
    return lastClassIsMemo_ ? static_cast<TRMCustomMemoView*>(view) : nullptr;
}

TRMIEMData& TRMIEMList::NewItem()
{
    // A block is never moved or resized; only the list of blocks grows. That keeps the addresses
    // stored in objects_ valid until Clear.
    if (itemsMade_ % kItemBlock == 0)
        itemBlocks_.push_back(std::make_unique<TRMIEMData[]>(kItemBlock));
    return itemBlocks_.back()[size_t(itemsMade_++ % kItemBlock)];
}

void TRMIEMList::AddObject(TRMReportView* view)
{
    TRMIEMData* item = &NewItem();
    const int left = view->spLeft();
    const int top = view->spTop();
    item->Left = left;
    item->Top = top + topOffset_;
    item->Width = view->spRight() - left;
    item->Height = view->spBottom() - top;
    item->Obj = view;
    switch (view->GetExportMode()) {
    case TRMExportMode::rmemText:
        CaptureText(*item, view, AsMemo(view));
        break;
    case TRMExportMode::rmemRtf:
        item->FStyleIndex = AssignStyle(view, nullptr);
        if (FExportRtf) {
            item->ObjType = TRMExportMode::rmemRtf;
            item->Memo().SetText(view->GetExportText());
        } else {
            CapturePicture(*item, view);
        }
        break;
    case TRMExportMode::rmemPicture:
        item->FStyleIndex = AssignStyle(view, nullptr);
        // Without images the cell keeps the object's fill and frames only.
        if (FExportImage)
            CapturePicture(*item, view);
        break;
    }
    // The box is read only now, because capturing a picture may have widened it, and the edges and
    // the page bottom have to match the wider box.
    maxHeight_ = std::max(maxHeight_, item->Top + item->Height);
    AddEdge(cols_, recentCols_, item->Left);
    AddEdge(cols_, recentCols_, item->Left + item->Width);
    AddEdge(rows_, recentRows_, item->Top);
    AddEdge(rows_, recentRows_, item->Top + item->Height);
    sorted_ = false;
    objects_.push_back(item);
}

void TRMIEMList::EndPage()
{
    // Pages are stacked by content, not by sheet height: if the lowest object so far ends at 900,
    // the break is 900 and an object 20 down the next page lies at 920. A page without objects
    // repeats the previous break.
    const int bottom = std::max(maxHeight_, topOffset_);
    pageBreaks_.push_back(bottom);
    topOffset_ = bottom;
}

void TRMIEMList::Prepare()
{
    SortBoundaries();
    // Objects left or above the page move with their axis, into the first
    // cells.
    const int shiftX = NormaliseAxis(cols_, FExportPrecision);
    const int shiftY = NormaliseAxis(rows_, FExportPrecision);
    // Boundaries may have been moved or dropped just now, so a remembered edge no longer proves
    // that the axis has it.
    ForgetEdges(recentCols_);
    ForgetEdges(recentRows_);
    size_t colHint = 0;
    size_t rowHint = 0;
    for (TRMIEMData* item : objects_) {
        item->Left += shiftX;
        item->Top += shiftY;
        SpanOf(cols_, item->Left, item->Width, item->FStartCol, item->FEndCol, colHint);
        SpanOf(rows_, item->Top, item->Height, item->FStartRow, item->FEndRow, rowHint);
    }

    const int colCount = ColCount();
    const int rowCount = RowCount();
    if (qint64(colCount) * rowCount > platform::MaxExportGridCells)
        throw platform::EOutOfMemory(
            QStringLiteral("导出表格需要 %1 × %2 个单元格，超过上限 %3").arg(colCount).arg(rowCount).arg(
                platform::MaxExportGridCells));
    // -1 marks a cell that no object covers. Objects are written in the order they were added, so
    // where two overlap the later one owns the cell.
    cells_.assign(size_t(colCount) * size_t(rowCount), -1);
    for (size_t i = 0; i < objects_.size(); ++i) {
        const TRMIEMData& item = *objects_[i];
        // An object that starts at the last boundary, such as one of no width on the right edge,
        // has -1 as its start and gets no cell.
        if (item.FStartCol <= 0 || item.FStartRow <= 0 || item.FEndCol > colCount || item.FEndRow > rowCount ||
            item.FEndCol < item.FStartCol)
            continue;
        for (int r = item.FStartRow - 1; r < item.FEndRow; ++r)
            std::fill_n(cells_.begin() + qint64(r) * colCount + item.FStartCol - 1, item.FEndCol - item.FStartCol + 1,
                        int(i));
    }

    // A span that runs into a later object ends before it, along the row
    // and the column where the object is first met.
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < colCount; ++c) {
            const int index = cells_[size_t(r) * colCount + c];
            if (index < 0)
                continue;
            TRMIEMData& item = *objects_[size_t(index)];
            // FCounter marks an object as handled, so it is trimmed once, from the first of its
            // cells still showing in row order.
            if (item.FCounter != 0)
                continue;
            item.FCounter = 1;
            for (int k = c + 1; k < item.FEndCol; ++k) {
                const int other = cells_[size_t(r) * colCount + k];
                if (other >= 0 && other != index) {
                    // k is the 0-based column of the other object, hence the 1-based number of the
                    // column before it. With boundaries {50, 100, 150, 200}, an object over
                    // columns 1 to 4 that meets another in column 3 has k = 2, so it ends in
                    // column 2 with Width 100 - 0.
                    item.FEndCol = k;
                    item.Width = GetCellColPos(k - 1) - (item.FStartCol > 1 ? GetCellColPos(item.FStartCol - 2) : 0);
                    break;
                }
            }
            for (int k = r + 1; k < item.FEndRow; ++k) {
                const int other = cells_[size_t(k) * colCount + c];
                if (other >= 0 && other != index) {
                    item.FEndRow = k;
                    item.Height =
                        GetCellRowPos(k - 1) - (item.FStartRow > 1 ? GetCellRowPos(item.FStartRow - 2) : 0);
                    break;
                }
            }
        }
    }
    for (const auto& item : objects_)
        item->FCounter = 0;
}

int TRMIEMList::RowCount() const
{
    SortBoundaries();
    return int(rows_.size());
}

int TRMIEMList::ColCount() const
{
    SortBoundaries();
    return int(cols_.size());
}

int TRMIEMList::GetCellRowPos(int index) const
{
    SortBoundaries();
    return rows_.at(size_t(index));
}

int TRMIEMList::GetCellColPos(int index) const
{
    SortBoundaries();
    return cols_.at(size_t(index));
}

int TRMIEMList::GetRowHeight(int index) const
{
    // The first row runs from 0 to its boundary; with rows at 20 and 50 the heights are 20 and 30.
    return index == 0 ? GetCellRowPos(0) : GetCellRowPos(index) - GetCellRowPos(index - 1);
}

int TRMIEMList::GetColWidth(int index) const
{
    return index == 0 ? GetCellColPos(0) : GetCellColPos(index) - GetCellColPos(index - 1);
}

TRMIEMData* TRMIEMList::GetCell(int col, int row) const
{
    // col and row count from 0, unlike the spans in the items. col needs its own check, or column
    // 5 of a 4-column grid would read column 1 of the next row. Before the first Prepare the table
    // is empty and the answer is null.
    const int colCount = int(cols_.size());
    if (col < 0 || row < 0 || col >= colCount || size_t(row) * colCount + col >= cells_.size())
        return nullptr;
    const int index = cells_[size_t(row) * colCount + col];
    return index >= 0 ? objects_[size_t(index)] : nullptr;
}

TRMIEMCellStyle* TRMIEMList::GetCellStyle(const TRMIEMData* cell) const
{
    if (cell == nullptr || cell->FStyleIndex < 0 || size_t(cell->FStyleIndex) >= styles_.size())
        return nullptr;
    return styles_[size_t(cell->FStyleIndex)].get();
}

int TRMIEMList::GetPageBreak(int index) const
{
    // Asking past the last page is allowed, so code that compares row positions with the next
    // break needs no special case there.
    if (index < 0 || size_t(index) >= pageBreaks_.size())
        return kNoPageBreak;
    return pageBreaks_[size_t(index)];
}

} // namespace zivurozuzidev
