/*
 * Shows a cross-tab in the designer, resizes its template memos, and reads and writes its record.
 * The templates sit in seven lists that TemplateLists hands out in record order, and loading,
 * saving, deleting and resizing all walk them that way. Draw lays the sample out twice through
 * DrawCross: once without a canvas to learn its size, then at its place inside the frame.
 * LoadFromStream drops the present templates first, then reads either the current layout or, when
 * the version word is 0, the old one, whose leftover helper memos AfterLoad removes from the page.
 * The registration functions at the end make the view classes known to the report and to scripts.
 */
#include "platform/graphics/bitmap.h"
#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/objects/cells/diagonal_view.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"
#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/script/interpreter_args.h"
#include "zivurozuzidev/script/script_arrays.h"
#include "zivurozuzidev/script/script_values.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <limits>

// What the cross-tab is in the designer and in report files: its picture
// (the template memos laid out over a one-row sample, so they are formatted
// in place), the resizing of a template column or row, and its record.
namespace zivurozuzidev {

namespace {

// Written right after the base view's data. It must stay nonzero, since a 0 in that place sends
// LoadFromStream to LoadOldRecord.
constexpr quint16 CrossRecordVersion = 1;
// The picture's border around the sample, and the sample's offset in it.
constexpr int kPictureMargin = 40;
constexpr int kSampleOffset = 22;

// The old record's helper memos, each named with the view's name after it.
const char* const kOldHelperMemos[] = {"ColumnHeaderMemo", "ColumnTotalMemo", "GrandColumnTotalMemo",
                                       "RowHeaderMemo",    "CellMemo",        "RowTotalMemo",
                                       "GrandRowTotalMemo", "ColHeaderMemo",  "CrossHeaderMemo"};

// Being noreturn, it lets the readers below go on after a check without a fallback value. Thrown
// while a record loads, the error passes through the catch in LoadFromStream, which deletes the
// templates read so far.
[[noreturn]] void Damaged(const QString& what)
{
    throw platform::EReadError(QStringLiteral("交叉表记录已损坏：%1").arg(what));
}

// Reads one level count and refuses it outside 0 to RMCrossMaxLevel, both ends allowed. The check
// comes before the count reaches a level setter or a loop, so a bad record cannot ask for slots
// that do not exist.
int ReadLevel(platform::TStream& stream, const char* name)
{
    const qint32 level = RMReadInt32(stream);
    if (level < 0 || level > RMCrossMaxLevel)
        Damaged(QStringLiteral("%1 为 %2，应在 0 到 %3 之间").arg(QLatin1String(name)).arg(level).arg(RMCrossMaxLevel));
    return level;
}

// The field text before the first "+"; the whole entry without one.
QString FieldOf(const QString& entry)
{
    // "City+" gives "City" and "Amount+avg" gives "Amount"; what follows the sign is read by
    // LoadOldRecord itself.
    const qsizetype plus = entry.indexOf(QLatin1Char('+'));
    return plus < 0 ? entry : entry.left(plus);
}

} // namespace

// The order here is the order in the file: SaveToStream writes a count and the memos for each list
// in turn, and LoadFromStream fills the lists the same way. Moving, adding or removing a list
// changes the record layout. The pointers are to members of this view, so they must not outlive
// it.
std::vector<std::vector<TRMCustomMemoView*>*> TRMCrossView::TemplateLists()
{
    return {&cornerMemos_, &columnMemos_, &columnTotalMemos_, &rowMemos_, &rowTotalMemos_, &cellMemos_,
            &cellHeaderMemos_};
}

// The page owns the memos, so they are deleted through it. Clearing the lists right after keeps
// the view from holding pointers to deleted memos; without a page only the lists are emptied.
void TRMCrossView::DeleteTemplates()
{
    for (auto* list : TemplateLists()) {
        for (TRMCustomMemoView* memo : *list)
            if (ParentPage() != nullptr)
                ParentPage()->DeleteObj(memo);
        list->clear();
    }
}

// Compares addresses, not names. The lists are spelled out because TemplateLists is not const, so
// a list added there has to be added here too.
bool TRMCrossView::OwnsSubObject(const TRMView& view) const
{
    for (const auto* list : {&cornerMemos_, &columnMemos_, &columnTotalMemos_, &rowMemos_, &rowTotalMemos_,
                             &cellMemos_, &cellHeaderMemos_})
        if (std::find(list->begin(), list->end(), &view) != list->end())
            return true;
    return false;
}

// Wraps MemoChangeSize for a memo's size-change event. The arguments are the sender's object
// handle, the axis flag and the amount; a call with fewer than three is ignored. The handler
// captures this view, so it must not be called once the view is gone.
platform::TMethod TRMCrossView::ResizeHandler()
{
    return platform::TMethod([this](std::vector<platform::Variant>& args) {
        if (args.size() >= 3)
            MemoChangeSize(platform::DownCast<TRMView>(platform::ObjectFromHandle(args[0].AsObjectHandle())), args[1].AsInteger(), args[2].AsDouble());
        return platform::Variant();
    });
}

// The templates follow the view to its new page. Nothing is moved when the page is null or the
// view has no report, and memos already on that page are left alone.
void TRMCrossView::SetParentPage(TRMCustomPage* page)
{
    TRMCustomCrossView::SetParentPage(page);
    if (ParentReport() == nullptr || page == nullptr)
        return;
    for (auto* list : TemplateLists())
        for (TRMCustomMemoView* memo : *list)
            if (memo->ParentPage() != page)
                memo->SetParentPage(page);
}

// Carries a resize over to the templates that share the sender's far edge, so a whole column or
// row changes together. Flag 0 means width and the right edge, any other value height and the
// bottom edge. With a sender at left 100 and width 50 the edge is 150: a memo at left 0 with width
// 150 grows by aValue too, one ending at 200 does not.
void TRMCrossView::MemoChangeSize(TRMView* sender, int aFlag, double aValue)
{
    if (sender == nullptr)
        return;
    const bool across = aFlag == 0;
    // Taken from the sender's bounds as they are at the call, and added in 64 bits so that extreme
    // places cannot overflow. Only an exact match counts as the same edge.
    const qint64 edge = across ? qint64(sender->nmLeft()) + sender->nmWidth()
                               : qint64(sender->nmTop()) + sender->nmHeight();
    for (auto* list : TemplateLists())
        for (TRMCustomMemoView* memo : *list) {
            // The sender is left out, as only its neighbours are to be changed here.
            if (memo == sender)
                continue;
            if (across && qint64(memo->nmLeft()) + memo->nmWidth() == edge)
                memo->SetspWidth_Designer1(memo->spWidth_Designer1() + aValue);
            else if (!across && qint64(memo->nmTop()) + memo->nmHeight() == edge)
                memo->SetspHeight_Designer1(memo->spHeight_Designer1() + aValue);
        }
}

// --- the picture ------------------------------------------------------------------

namespace {

qint32 HeldInRange(qint64 value)
{
    return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace

// Moves one template to its place and widens extent to the memo's far right and bottom edges.
// These are positions, not sizes, so the caller takes its origin off at the end. With a null
// canvas the memo is placed and measured but not drawn.
void TRMCrossView::PlaceMemo(TRMCustomMemoView& memo, const TRMCrossBounds& bounds, qint32 left, qint32 top,
                             platform::TCanvas* canvas, platform::TPoint& extent)
{
    // Places from a damaged file may lie anywhere: added wide, held in range.
    memo.SetnmLeft(HeldInRange(qint64(bounds.Left) + left));
    memo.SetnmTop(HeldInRange(qint64(bounds.Top) + top));
    memo.SetnmWidth(bounds.Width);
    memo.SetnmHeight(bounds.Height);
    extent.X = std::max(extent.X, HeldInRange(qint64(memo.nmLeft()) + memo.nmWidth()));
    extent.Y = std::max(extent.Y, HeldInRange(qint64(memo.nmTop()) + memo.nmHeight()));
    if (canvas != nullptr && memo.Visible())
        memo.Draw(canvas);
}

// Places each node of a header tree, showing the node's value in its template for as long as the
// drawing takes. The template's own text comes back at the end of each round, even if drawing
// throws, so the sample values do not end up in the saved templates. Each node must have its Memo
// set.
void TRMCrossView::PlaceHeader(TRMCrossHeader& root, qint32 left, qint32 top, platform::TCanvas* canvas,
                               platform::TPoint& extent)
{
    for (TRMCrossHeader* node : root.AllItems()) {
        TRMCustomMemoView& memo = *node->Memo;
        const QString kept = memo.Memo()->Text();
        const platform::TScopeExit restore([&memo, kept] { memo.Memo()->SetText(kept); });
        memo.Memo()->SetText(platform::VarToStr(node->Value));
        PlaceMemo(memo, node->Bounds, left, top, canvas, extent);
    }
}

// Builds a matrix from one sample entry, lays the templates out over it and returns the size
// covered, in pixels. Left and top are pixels too, while the layout itself works in the nm units
// of the bounds. The templates are moved even when canvas is null.
platform::TPoint TRMCrossView::DrawCross(platform::TCanvas* canvas, int left, int top)
{
    platform::TPoint extent;
    // Bounds from an earlier layout are wiped first, so a template that the sample does not use is
    // left with no size instead of its old place. The same holds for all of these when the matrix
    // cannot be built.
    for (auto* list : {&cellMemos_, &cellHeaderMemos_, &cornerMemos_, &columnTotalMemos_, &rowTotalMemos_})
        for (TRMCustomMemoView* memo : *list) {
            memo->SetnmLeft(0);
            memo->SetnmTop(0);
            memo->SetnmWidth(0);
            memo->SetnmHeight(0);
        }
    const qint32 x = RMFromPixels(left);
    const qint32 y = RMFromPixels(top);
    if (!CanBuildMatrix())
        return extent;
    BeginMatrix();
    NameMemoViews();
    // Each level's entry in brackets; a level without an entry shows "[]".
    const auto sample = [](const platform::TStringList& entries, int levels) {
        // One entry "Region" with two levels gives "[Region]" and "[]"; three entries with two
        // levels give all three, as the larger count wins.
        TRMArrayVariant values;
        for (int i = 0; i < std::max(entries.Count(), levels); ++i)
            values.push_back(platform::Variant(QLatin1Char('[') + (i < entries.Count() ? entries.Strings(i) : QString()) +
                                               QLatin1Char(']')));
        return values;
    };
    // A zero for each cell level stands in for data, so the cells have something to show.
    TRMArrayVariant cells;
    for (int i = 0; i < CellLevel(); ++i)
        cells.push_back(platform::Variant(0));
    // The one value has to go in between BeginMatrix and EndMatrix, the same order PlaceOnEndPage
    // keeps around FillMatrix. The headers' bounds and terminals are read only after EndMatrix.
    AddValue(sample(*RowFields(), RowLevel()), sample(*ColumnFields(), ColumnLevel()), cells);
    EndMatrix();

    // Starting at the origin makes the size come out as zero when nothing is placed, since x and y
    // are subtracted at the end.
    platform::TPoint extentNm{x, y};
    if (cornerHeader_->Visible) {
        if (mergeCorner_) {
            if (cornerHeader_->Memo != nullptr) {
                // A copy, so that stretching the merged corner over the full header size leaves
                // the node's own bounds alone. MakeCornerBand merges the corner in the same way
                // when printing.
                TRMCrossBounds whole = cornerHeader_->Bounds;
                whole.Width = cornerHeader_->Width();
                whole.Height = cornerHeader_->Height();
                // PlaceMemo skips hidden memos, so the corner is shown explicitly before it is
                // drawn.
                cornerHeader_->Memo->SetVisible(true);
                PlaceMemo(*cornerHeader_->Memo, whole, x, y, canvas, extentNm);
            }
        } else {
            PlaceHeader(*cornerHeader_, x, y, canvas, extentNm);
        }
    }
    const qint32 headerWidth = RowHeaderWidth();
    const qint32 headerHeight = ColumnHeaderHeight();
    const qint32 cellsLeft = HeldInRange(qint64(x) + headerWidth);
    const qint32 cellsTop = HeldInRange(qint64(y) + headerHeight);
    if (columnHeader_->Visible)
        PlaceHeader(*columnHeader_, cellsLeft, y, canvas, extentNm);
    if (rowHeader_->Visible)
        PlaceHeader(*rowHeader_, x, cellsTop, canvas, extentNm);
    const std::vector<TRMCrossHeader*> rowTerminals = rowHeader_->TerminalItems();
    const std::vector<TRMCrossHeader*> columnTerminals = columnHeader_->TerminalItems();
    for (size_t r = 0; r < rowTerminals.size(); ++r)
        for (size_t c = 0; c < columnTerminals.size(); ++c) {
            const TRMCrossHeader& row = *rowTerminals[r];
            const TRMCrossHeader& column = *columnTerminals[c];
            // The index steps through cell levels first, then row totals, then column totals. With
            // two cell levels and one row level, row total index 1, column total index 1 and cell
            // index 1 give 2 * (1 + 1 * 2) + 1 = 7. An index outside the list gives null, and that
            // cell is left out.
            TRMCustomMemoView* memo = CellTemplate(row, column);
            if (memo == nullptr)
                continue;
            memo->SetVisible(true);
            // Unlike the header texts, this one stays on the template. Printing does not show it,
            // because PrintCells puts its own text on every copy it makes.
            memo->Memo()->SetText(platform::VarToStr(CellValue(row, int(r), column, int(c))));
            // A cell lies where its column and row cross: left and width come from the column
            // terminal, top and height from the row terminal.
            const TRMCrossBounds bounds{column.Bounds.Left, row.Bounds.Top, column.Bounds.Width, row.Bounds.Height};
            PlaceMemo(*memo, bounds, cellsLeft, cellsTop, canvas, extentNm);
        }
    return {RMRound(RMToPixels(qint64(extentNm.X) - x)), RMRound(RMToPixels(qint64(extentNm.Y) - y))};
}

// The size has to be known before the background and frame are drawn, and the sample must come
// after them so as not to be painted over. Hence the layout runs twice.
void TRMCrossView::Draw(platform::TCanvas* canvas)
{
    // Measures only: no canvas, and the origin at zero. The places it gives the templates are
    // replaced by the second call below.
    const platform::TPoint extent = DrawCross(nullptr, 0, 0);
    BeginDraw(canvas);
    for (TRMFrameLine* line : {LeftFrame(), TopFrame(), RightFrame(), BottomFrame()}) {
        line->SetVisible(true);
        line->SetStyle(platform::TPenStyle::psDash);
    }
    // Without a measured width the view keeps the size it has, so an empty cross-tab does not
    // shrink to its margin.
    if (extent.X > 0) {
        // A sample 100 pixels wide makes the view 140 wide; it starts 22 in from the left, which
        // leaves 18 on the right.
        SetspWidth(extent.X + kPictureMargin);
        SetspHeight(extent.Y + kPictureMargin);
    }
    const int left = spLeft() + kSampleOffset;
    const int top = spTop() + kSampleOffset;
    ScaleForDraw();
    // Runs when Draw returns, so the second DrawCross still happens before RestoreAfterDraw, and
    // the restore is also done if drawing throws.
    const platform::TScopeExit restore([this] { RestoreAfterDraw(); });
    DrawBackground();
    DrawFrame();
    if (canvas != nullptr) {
        const std::unique_ptr<platform::TBitmap> mark = RMLoadBitmapResource(QStringLiteral("RM_CrossObject"));
        if (mark != nullptr && mark->Width() > 0) {
            // The picture's background (its lower-left pixel) is left out.
            mark->SetTransparent(true);
            canvas->Draw(RealRect.Left + 1, RealRect.Top + 1, mark.get());
        }
    }
    // Without a canvas the templates still go where the page shows them.
    DrawCross(canvas, left, top);
}

// --- the record -------------------------------------------------------------------

TRMCustomMemoView* TRMCrossView::LoadTemplate(platform::TStream& stream)
{
    // The kind byte comes before the memo's own data because it decides which class has to read
    // that data: 1 is a diagonal memo, 0 an ordinary one. SaveToStream writes it the same way.
    const quint8 kind = RMReadByte(stream);
    if (kind > 1)
        Damaged(QStringLiteral("模板种类 %1").arg(kind));
    std::unique_ptr<TRMCustomMemoView> made;
    if (kind == 1)
        made = std::make_unique<TRMDiagonalView>();
    else
        made = std::make_unique<TRMMemoView>();
    made->NeedCreateName = false;
    // SaveToStream writes templates in designing mode, so they are read back in the same mode.
    made->StreamMode = TRMStreamMode::rmsmDesigning;
    if (ParentPage() == nullptr) {
        // Without a page there is nowhere to keep it: read past it.
        made->LoadFromStream(stream);
        return nullptr;
    }
    // From here on the page owns the memo. If reading fails it must be deleted through the page,
    // as it is not yet in any template list and DeleteTemplates would miss it.
    auto* memo = static_cast<TRMCustomMemoView*>(ParentPage()->AddObject(std::move(made)));
    try {
        memo->LoadFromStream(stream);
    } catch (...) {
        ParentPage()->DeleteObj(memo);
        throw;
    }
    memo->SetOnDesignerChangeSize(ResizeHandler());
    return memo;
}

// Replaces everything the view holds with the record's content. The reads below mirror
// SaveToStream step by step, so any change to one needs the same change in the other.
void TRMCrossView::LoadFromStream(platform::TStream& stream)
{
    RowFields()->Clear();
    ColumnFields()->Clear();
    CellFields()->Clear();
    defWidths_->Clear();
    defHeights_->Clear();
    ClearMatrix();
    DeleteTemplates();
    // A damaged record takes its templates along, so the loader finds the
    // view last on the page when it drops it.
    try {
        TRMCustomCrossView::LoadFromStream(stream);
        const quint16 version = RMReadWord(stream);
        if (version == 0) {
            LoadOldRecord(stream);
            return;
        }
        // Keeps AfterLoad from looking for the old helper memos when this view earlier held an old
        // record.
        oldCross_ = false;
        // The flags carry no names in the record, so this order must match the list in
        // SaveToStream exactly.
        for (bool* flag : {&mergeCell_, &mergeCorner_, &autoSize_, &plainCells_, &repeatHeaders_, &showColumnHeader_,
                           &showCorner_, &showColumnTotal_, &showRowHeader_, &showRowTotal_, &showTitle_,
                           &keepTogether_, &downThenAcross_})
            *flag = RMReadBoolean(stream);
        dataSetName_ = RMReadString(stream);
        // All three levels are read and checked before any is applied, so a bad one throws before
        // the view's levels are touched.
        const int rows = ReadLevel(stream, "RowLevel");
        const int columns = ReadLevel(stream, "ColumnLevel");
        const int cells = ReadLevel(stream, "CellLevel");
        {
            // The flag is up only while the levels change, and falls back to its former value even
            // if a setter throws.
            const QScopedValueRollback<bool> quiet(loading_, true);
            SetRowLevel(rows);
            SetColumnLevel(columns);
            SetCellLevel(cells);
        }
        // Emptied again after the levels are set, so that entry i of each list belongs to level i
        // whatever the lists held by then.
        RowFields()->Clear();
        ColumnFields()->Clear();
        CellFields()->Clear();
        for (int i = 0; i < rows; ++i) {
            SetRowSort(i, TRMCrossSortOrder(ReadEnumByte(stream, 4, quint8(GetRowSort(i)), "RowSort")));
            SetRowTotal(i, RMReadBoolean(stream));
            RowFields()->Add(RMReadString(stream));
        }
        for (int i = 0; i < columns; ++i) {
            SetColumnSort(i, TRMCrossSortOrder(ReadEnumByte(stream, 4, quint8(GetColumnSort(i)), "ColumnSort")));
            SetColumnTotal(i, RMReadBoolean(stream));
            ColumnFields()->Add(RMReadString(stream));
        }
        // Cell levels have a function in place of a sort order, and no total flag.
        for (int i = 0; i < cells; ++i) {
            SetCellFunctions(i,
                             TRMCrossCellFunction(ReadEnumByte(stream, 6, quint8(GetCellFunctions(i)), "CellFunction")));
            CellFields()->Add(RMReadString(stream));
        }
        RMReadLongMemo(stream, *defWidths_);
        RMReadLongMemo(stream, *defHeights_);
        for (auto* list : TemplateLists()) {
            // Checked before anything is created: with 10 bytes left in the stream, a count of 11
            // is refused at once.
            const qint32 count = RMReadInt32(stream);
            // Every template takes at least its kind byte.
            if (count < 0 || count > platform::MaxCrossTemplates || count > stream.Size() - stream.Position())
                Damaged(QStringLiteral("模板数 %1").arg(count));
            // LoadTemplate returns null when the view has no page; the memo has then been read
            // past, so the stream stays in step while the list stays empty.
            for (qint32 i = 0; i < count; ++i)
                if (TRMCustomMemoView* memo = LoadTemplate(stream))
                    list->push_back(memo);
        }
    } catch (...) {
        // Also reached when LoadOldRecord throws, since it is called inside the try.
        DeleteTemplates();
        throw;
    }
}

// Turns the old layout into fields, levels and templates. The record's own values are mostly read
// only to move the stream past them; the definition itself sits in the view's memo text, which the
// base class has already loaded.
void TRMCrossView::LoadOldRecord(platform::TStream& stream)
{
    oldCross_ = true;
    RMReadByte(stream);
    repeatHeaders_ = RMReadBoolean(stream);
    RMReadByte(stream);
    RMReadInt32(stream);
    RMReadInt32(stream);
    for (int i = 0; i < 4; ++i)
        RMReadString(stream);
    platform::TStringList ignored;
    RMReadLongMemo(stream, ignored);

    QStringList rows, columns, cells;
    const platform::TStringList& lines = *Memo();
    if (lines.Count() >= 4) {
        dataSetName_ = lines.Strings(0);
        RMSplitBySemicolon(lines.Strings(1), rows);
        RMSplitBySemicolon(lines.Strings(2), columns);
        RMSplitBySemicolon(lines.Strings(3), cells);
    }
    // The levels keep their eleven slots; entries past them are dropped.
    const int rowCount = std::min(int(rows.size()), RMCrossMaxLevel);
    const int columnCount = std::min(int(columns.size()), RMCrossMaxLevel);
    const int cellCount = std::min(int(cells.size()), RMCrossMaxLevel);
    {
        const QScopedValueRollback<bool> quiet(loading_, true);
        SetRowLevel(rowCount);
        SetColumnLevel(columnCount);
        SetCellLevel(cellCount);
    }
    RowFields()->Clear();
    ColumnFields()->Clear();
    CellFields()->Clear();
    // "City+" gives the field "City" with its total on, "City" the same field with the total off.
    // The order is set to ascending in either case.
    for (int i = 0; i < rowCount; ++i) {
        RowFields()->Add(FieldOf(rows[i]));
        SetRowTotal(i, rows[i].contains(QLatin1Char('+')));
        SetRowSort(i, TRMCrossSortOrder::rmcsAscending);
    }
    for (int i = 0; i < columnCount; ++i) {
        ColumnFields()->Add(FieldOf(columns[i]));
        SetColumnTotal(i, columns[i].contains(QLatin1Char('+')));
        SetColumnSort(i, TRMCrossSortOrder::rmcsAscending);
    }
    for (int i = 0; i < cellCount; ++i) {
        const QString entry = cells[i];
        CellFields()->Add(FieldOf(entry));
        const qsizetype plus = entry.indexOf(QLatin1Char('+'));
        // Lower-casing makes the names match in any case: "Amount+AVG" gives avg. "Amount+" leaves
        // an empty name, which the table maps to sum. A name not in the table leaves the function
        // as it was.
        const QString function = (plus < 0 ? entry : entry.mid(plus + 1)).toLower();
        static const std::pair<const char*, TRMCrossCellFunction> kFunctions[] = {
            {"", TRMCrossCellFunction::rmcfSum},    {"sum", TRMCrossCellFunction::rmcfSum},
            {"min", TRMCrossCellFunction::rmcfMin}, {"max", TRMCrossCellFunction::rmcfMax},
            {"avg", TRMCrossCellFunction::rmcfAvg}, {"count", TRMCrossCellFunction::rmcfCount}};
        for (const auto& [name, value] : kFunctions)
            if (function == QLatin1String(name))
                SetCellFunctions(i, value);
    }
    SetnmLeft(0);
    // Overrides the flag read above: a cross-tab from an old record repeats its headers whatever
    // the record said.
    repeatHeaders_ = true;
    // Comes after the levels and totals are set, and before the loop that hooks up resizing, so
    // that loop reaches the templates as adjusted. Templates of a current record get their handler
    // in LoadTemplate instead.
    AdjustMemoViews();
    for (auto* list : TemplateLists())
        for (TRMCustomMemoView* memo : *list)
            memo->SetOnDesignerChangeSize(ResizeHandler());
    SetVisible(true);
    // The lines were the definition, now held in the fields, so they are not kept as the view's
    // text.
    Memo()->Clear();
}

// Writes the current layout whatever the view was loaded from, so a view read from an old record
// is saved in the new form. The levels go before the entries because the loader uses them as loop
// counts.
void TRMCrossView::SaveToStream(platform::TStream& stream)
{
    TRMCustomCrossView::SaveToStream(stream);
    RMWriteWord(stream, CrossRecordVersion);
    for (bool flag : {mergeCell_, mergeCorner_, autoSize_, plainCells_, repeatHeaders_, showColumnHeader_, showCorner_,
                      showColumnTotal_, showRowHeader_, showRowTotal_, showTitle_, keepTogether_, downThenAcross_})
        RMWriteBoolean(stream, flag);
    RMWriteString(stream, dataSetName_);
    RMWriteInt32(stream, RowLevel());
    RMWriteInt32(stream, ColumnLevel());
    RMWriteInt32(stream, CellLevel());
    // A level without a field entry is written as an empty string, since the loader expects
    // exactly one string for each level.
    const auto entry = [](const platform::TStringList& list, int i) {
        return i < list.Count() ? list.Strings(i) : QString();
    };
    for (int i = 0; i < RowLevel(); ++i) {
        RMWriteByte(stream, quint8(GetRowSort(i)));
        RMWriteBoolean(stream, GetRowTotal(i));
        RMWriteString(stream, entry(*RowFields(), i));
    }
    for (int i = 0; i < ColumnLevel(); ++i) {
        RMWriteByte(stream, quint8(GetColumnSort(i)));
        RMWriteBoolean(stream, GetColumnTotal(i));
        RMWriteString(stream, entry(*ColumnFields(), i));
    }
    for (int i = 0; i < CellLevel(); ++i) {
        RMWriteByte(stream, quint8(GetCellFunctions(i)));
        RMWriteString(stream, entry(*CellFields(), i));
    }
    RMWriteLongMemo(stream, *defWidths_);
    RMWriteLongMemo(stream, *defHeights_);
    for (auto* list : TemplateLists()) {
        RMWriteInt32(stream, qint32(list->size()));
        for (TRMCustomMemoView* memo : *list) {
            RMWriteByte(stream, platform::DownCast<TRMDiagonalView>(memo) != nullptr ? 1 : 0);
            // The mode is switched for the length of one memo and put back even if writing throws,
            // so saving does not disturb a memo in another mode.
            const TRMStreamMode mode = memo->StreamMode;
            memo->StreamMode = TRMStreamMode::rmsmDesigning;
            const platform::TScopeExit restore([memo, mode] { memo->StreamMode = mode; });
            memo->SaveToStream(stream);
        }
    }
}

// Removes the separate memos an old cross-tab kept on its page. Each is found by its prefix
// followed by the view's name, so for a view "Cross1" the cell helper is "CellMemoCross1"; names
// not on the page are passed over. Views loaded from a current record return early.
void TRMCrossView::AfterLoad()
{
    TRMCustomCrossView::AfterLoad();
    if (!oldCross_ || ParentPage() == nullptr)
        return;
    for (const char* helper : kOldHelperMemos) {
        const int at = ParentPage()->IndexOf(QLatin1String(helper) + Name());
        if (at >= 0)
            ParentPage()->Delete(at);
    }
}

// --- registration -----------------------------------------------------------------

const platform::TClassInfo& TRMCrossObject::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMCrossObject>(
        QStringLiteral("TRMCrossObject"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

void RMRegisterCrossObjects()
{
    const QString editor = QStringLiteral("TRMCrossForm");
    RMRegisterObject(RMViewClass<TRMCrossView>(), QStringLiteral("RM_CrossObject"), 47480, editor);
    RMRegisterObject(RMViewClass<TRMDBCrossView>(), QStringLiteral("RM_DBCrossObject"), 47479, editor);
    const QString unit = QStringLiteral("RM_Cross");
    ZsGlobalAdapter().AddClass(unit, TRMCrossView::StaticClassInfo(), QStringLiteral("TRMCrossView"));
    ZsGlobalAdapter().AddClass(unit, TRMDBCrossView::StaticClassInfo(), QStringLiteral("TRMDBCrossView"));
    // Lets a script feed the matrix itself. The three arguments are open arrays of row values,
    // column values and cell values, in the order AddValue takes them.
    ZsGlobalAdapter().AddGet(
        TRMCrossView::StaticClassInfo(), QStringLiteral("AddValue"),
        [](platform::Variant&, TZsInterpreterArgs& args) {
            // The cast also accepts classes derived from TRMCrossView; for any other object the
            // call throws before the arguments are read.
            auto* view = dynamic_cast<TRMCrossView*>(ZsVariantToObject(args.Obj));
            if (view == nullptr)
                throw platform::EInvalidCast(QStringLiteral("Invalid class typecast"));
            TRMArrayVariant lists[3];
            for (int i = 0; i < 3; ++i)
                for (const TZsOpenArrayItem& item : ZsVariantToOpenArray(args.Values[size_t(i)]))
                    lists[i].push_back(item.Value);
            view->AddValue(lists[0], lists[1], lists[2]);
        },
        3, {0, 0, 0}, 0);
}

void RMUnregisterCrossObjects()
{
    RMUnregisterClass(QStringLiteral("TRMCrossView"));
    RMUnregisterClass(QStringLiteral("TRMDBCrossView"));
}

} // namespace zivurozuzidev
