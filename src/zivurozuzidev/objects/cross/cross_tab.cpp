/*
 * Builds a cross table: it keeps the page's template memos in step with the level counts, grows
 * two header trees from the row and column collections, then computes totals and sizes.
 * BeginMatrix gives an empty matrix, values are added, and EndMatrix runs BuildHeaders, CalcTotals
 * and CalcLayout in that order, since each reads what the one before left. Header terminals and
 * collection items are matched by index, so a total must enter both at the same place. The Visible
 * flags of the total templates decide which totals exist. The data-bound view at the end draws its
 * values from a dataset.
 */
#include "zivurozuzidev/objects/cross/cross_tab.h"

#include "platform/runtime/scope_guards.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/expressions/parser.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "platform/runtime/formatting.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/objects/cells/diagonal_view.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace zivurozuzidev {

namespace {

// The values index kTemplateWords, so both lists must keep the same order.
enum TemplateKind { kCorner, kColumn, kColumnTotal, kRow, kRowTotal, kCell, kCellHeader };
// These words become part of the template names in NameMemoViews: a view named Cross1 gets
// Cross1Cell0, Cross1Cell1 and so on.
const char* const kTemplateWords[] = {"Corner", "Column", "ColumnTotal", "Row", "RowTotal", "Cell", "CellHeader"};

// A missing or null template counts as hidden, so callers may ask for an index the list does not
// reach.
bool Shown(const std::vector<TRMCustomMemoView*>& list, size_t index)
{
    return index < list.size() && list[index] != nullptr && list[index]->Visible();
}

void Show(const std::vector<TRMCustomMemoView*>& list, size_t index, bool visible)
{
    if (index < list.size() && list[index] != nullptr)
        list[index]->SetVisible(visible);
}

// A template's text without the line break that ends it.
QString TemplateText(const TRMCustomMemoView* memo)
{
    // A null memo gives an empty text. Just one line break is cut, so a text ending in two keeps
    // the first.
    QString text = memo != nullptr ? memo->Memo()->Text() : QString();
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text;
}

// Null matches only Null here, and the variant comparison itself is reached only when both sides
// hold a value. Grouping in BuildHeader depends on this, because the levels below a subtotal are
// Null.
bool SameKey(const platform::Variant& a, const platform::Variant& b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    return a == b;
}

} // namespace

const platform::TClassInfo& TRMCrossView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMCrossView>;
    using V = TRMCrossView;
    // The table is built on the first call and shared afterwards. Asking the parent class through
    // its own function makes sure that its info exists first, whatever the order in which source
    // files are initialised.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCrossView"), TRMCustomCrossView::StaticClassInfo(),
        {
            P::Bool("ShowTitle", &V::ShowTitle, &V::SetShowTitle).Default(true),
            P::Bool("ShowCorner", &V::ShowCorner, &V::SetShowCorner).Default(true),
            P::Bool("ShowColumnHeader", &V::ShowColumnHeader, &V::SetShowColumnHeader).Default(true),
            P::Bool("ShowRowHeader", &V::ShowRowHeader, &V::SetShowRowHeader).Default(true),
            P::Bool("ShowColumnTotal", &V::ShowColumnTotal, &V::SetShowColumnTotal).Default(true),
            P::Bool("ShowRowTotal", &V::ShowRowTotal, &V::SetShowRowTotal).Default(true),
            P::Bool("PlainCells", &V::PlainCells, &V::SetPlainCells),
            P::Bool("AutoSize", &V::AutoSize, &V::SetAutoSize).Default(true),
            P::Bool("MergeCell", &V::MergeCell, &V::SetMergeCell),
            P::Bool("MergeCorner", &V::MergeCorner, &V::SetMergeCorner),
            P::Bool("RepeatHeaders", &V::RepeatHeaders, &V::SetRepeatHeaders).Default(true),
            P::Bool("KeepTogether", &V::KeepTogether, &V::SetKeepTogether),
            P::Bool("DownThenAcross", &V::DownThenAcross, &V::SetDownThenAcross),
            P::Object("DefaultWidths", &V::DefaultWidths, &V::SetDefaultWidths),
            P::Object("DefaultHeights", &V::DefaultHeights, &V::SetDefaultHeights),
        });
    return info;
}

TRMCrossView::TRMCrossView()
    : maxWidth_(RMFromPixels(200))
    , defWidths_(std::make_unique<platform::TStringList>())
    , defHeights_(std::make_unique<platform::TStringList>())
    , def1Widths_(std::make_unique<platform::TStringList>())
    , def1Heights_(std::make_unique<platform::TStringList>())
    , grandTotalStr_(RMLoadStr(45757))
    , totalStr_(RMLoadStr(45756))
{
    BaseName = QStringLiteral("Cross");
    SetRestrictions(TRMRestrictions(1u << rmrtDontEditMemo));
    SetExcludedFromUndo(true);
}

TRMCrossView::~TRMCrossView()
{
    // The page owns the templates and these lists hold plain pointers, so deletion goes through
    // the page and is skipped when there is none.
    for (auto* list : {&cellMemos_, &cellHeaderMemos_, &columnMemos_, &cornerMemos_, &rowMemos_, &columnTotalMemos_,
                       &rowTotalMemos_})
        for (TRMCustomMemoView* memo : *list)
            if (ParentPage() != nullptr)
                ParentPage()->DeleteObj(memo);
}

// Makes one template and hands its ownership to the page; the returned pointer is for the view's
// lists. It needs a parent page, which AdjustMemoViews checks before any call comes here.
TRMCustomMemoView* TRMCrossView::NewTemplate(int kind, int index)
{
    std::unique_ptr<TRMCustomMemoView> made;
    if (kind == kCorner)
        made = std::make_unique<TRMDiagonalView>();
    else
        made = std::make_unique<TRMMemoView>();
    made->NeedCreateName = false;
    made->SetRestrictions(TRMRestrictions((1u << rmrtDontMove) | (1u << rmrtDontDelete)));
    made->SetFrameVisible(true);
    made->SetHAlign(TRMHAlign::rmhCenter);
    made->SetVAlign(TRMVAlign::rmvCenter);
    made->SetSubObject(true);
    made->SetExcludedFromUndo(true);
    made->SetOnDesignerChangeSize(ResizeHandler());
    // Index 0 of a total list is the grand total, and the higher indexes are group subtotals.
    // BuildHeader and SetVisibility use the same numbering.
    if (kind == kColumnTotal || kind == kRowTotal) {
        made->Font()->SetStyle(platform::fsBold);
        made->Memo()->SetText(index == 0 ? grandTotalStr_ : totalStr_);
    }
    return static_cast<TRMCustomMemoView*>(ParentPage()->AddObject(std::move(made)));
}

void TRMCrossView::Resize(std::vector<TRMCustomMemoView*>& list, int count, int kind)
{
    // Shrinking takes templates from the end, so those that remain keep their index and whatever
    // was set on them.
    while (int(list.size()) > count) {
        ParentPage()->DeleteObj(list.back());
        list.pop_back();
    }
    while (int(list.size()) < count)
        list.push_back(NewTemplate(kind, int(list.size())));
}

// Brings the seven lists to the sizes the level counts call for. With 2 row levels, 1 column level
// and 1 cell level this gives 5 corner, 1 column, 2 row, 6 cell and 3 cell header templates.
void TRMCrossView::AdjustMemoViews()
{
    // Templates can't be made without a page, and while loading_ is set the lists are left as they
    // are.
    if (ParentPage() == nullptr || loading_)
        return;
    const int r = RowLevel(), c = ColumnLevel(), k = CellLevel();
    // Corner 0 is the corner itself, 1 the column header's title and 2 the caption of the cell
    // header column; from 3 on there is one for each row level.
    Resize(cornerMemos_, r + 3, kCorner);
    // At least one header and one total template are kept even with no levels, so index 0 exists
    // in these lists.
    Resize(columnMemos_, std::max(c, 1), kColumn);
    Resize(columnTotalMemos_, std::max(c, 1), kColumnTotal);
    Resize(rowMemos_, std::max(r, 1), kRow);
    Resize(rowTotalMemos_, std::max(r, 1), kRowTotal);
    // One cell template for each cell level in each combination of row and column total depth, the
    // extra one on either side being for cells outside totals or for the outermost total.
    // CalcLayout computes its index from the same product.
    Resize(cellMemos_, k * (r + 1) * (c + 1), kCell);
    Resize(cellHeaderMemos_, k * (std::max(r, c) + 1), kCellHeader);
}

void TRMCrossView::NameMemoViews()
{
    const std::pair<std::vector<TRMCustomMemoView*>*, TemplateKind> lists[] = {
        {&cellHeaderMemos_, kCellHeader}, {&cellMemos_, kCell},           {&columnMemos_, kColumn},
        {&columnTotalMemos_, kColumnTotal}, {&rowMemos_, kRow}, {&rowTotalMemos_, kRowTotal}, {&cornerMemos_, kCorner}};
    for (const auto& [list, kind] : lists)
        for (size_t i = 0; i < list->size(); ++i)
            (*list)[i]->SetName(Name() + QLatin1String(kTemplateWords[kind]) + QString::number(i));
    for (auto* list : {&cellHeaderMemos_, &columnMemos_, &rowMemos_})
        for (TRMCustomMemoView* memo : *list)
            memo->SetVisible(true);
    for (size_t i = 3; i < cornerMemos_.size(); ++i)
        cornerMemos_[i]->SetVisible(true);
}

// Rows or columns may have no levels at all, but without a cell level there would be nothing to
// show.
bool TRMCrossView::CanBuildMatrix()
{
    return RowLevel() >= 0 && ColumnLevel() >= 0 && CellLevel() >= 1;
}

TRMDataset* TRMCrossView::FindDataSet() const
{
    const TRMReport* report = ParentReport();
    if (report == nullptr || report->Dictionary() == nullptr || dataSetName_.isEmpty())
        return nullptr;
    QString shown;
    return report->Dictionary()->FindDataSet(dataSetName_, report->Owner(), shown);
}

void TRMCrossView::PrepareObject()
{
    TRMCustomCrossView::PrepareObject();
    const TRMReport* report = ParentReport();
    // On the final pass of a double-pass report the matrix and headers already built are kept;
    // starting again here would discard them.
    if (report != nullptr && report->DoublePass() && report->FinalPass())
        return;
    dataSet_ = FindDataSet();
    BeginMatrix();
    NameMemoViews();
}

void TRMCrossView::ClearMatrix()
{
    FreeMatrix();
    cornerHeader_.reset();
    columnHeader_.reset();
    rowHeader_.reset();
    // Clearing the flag with the matrix lets the next EndMatrix treat it as new and skip the
    // removal of totals.
    ended_ = false;
}

// The order matters: the old matrix goes first, the templates are resized next, and the headers
// come last because they take their memos from the resized lists.
void TRMCrossView::BeginMatrix()
{
    ClearMatrix();
    AdjustMemoViews();
    NewMatrix();
    NewHeaders();
}

void TRMCrossView::NewHeaders()
{
    const auto at = [](const std::vector<TRMCustomMemoView*>& list, size_t i) {
        return i < list.size() ? list[i] : nullptr;
    };
    // The corner comes first because the row and column headers both store a pointer to it.
    cornerHeader_ = std::make_unique<TRMCrossCornerHeader>(1);
    cornerHeader_->Memo = at(cornerMemos_, 0);
    cornerHeader_->Value = platform::Variant(TemplateText(cornerHeader_->Memo));
    cornerHeader_->LevelsCount = 1;
    cornerHeader_->Cross = this;

    rowHeader_ = std::make_unique<TRMCrossRowHeader>(CellLevel());
    rowHeader_->Memos = rowMemos_;
    rowHeader_->TotalMemos = rowTotalMemos_;
    rowHeader_->LevelsCount = std::max(RowLevel(), 1);
    // With two or more cell levels the cell captions go in exactly one header: the column header
    // when plainCells_ is set, otherwise the row header.
    rowHeader_->HasCellHeaders = CellLevel() >= 2 && !plainCells_;
    rowHeader_->Corner = cornerHeader_.get();
    rowHeader_->NoLevels = NoRows();
    rowHeader_->Cross = this;

    columnHeader_ = std::make_unique<TRMCrossColumnHeader>(CellLevel());
    columnHeader_->Memos = columnMemos_;
    columnHeader_->TotalMemos = columnTotalMemos_;
    columnHeader_->Memo = at(cornerMemos_, 1);
    columnHeader_->Value = platform::Variant(TemplateText(columnHeader_->Memo));
    columnHeader_->LevelsCount = std::max(ColumnLevel(), 1);
    columnHeader_->HasCellHeaders = CellLevel() >= 2 && plainCells_;
    columnHeader_->Corner = cornerHeader_.get();
    columnHeader_->NoLevels = NoColumns();
    columnHeader_->Cross = this;
    SetVisibility();
}

// Turns the Show options into Visible flags on the headers and templates. It must run before
// BuildHeader, which adds a total only if its template is visible, so a hidden total gets no row
// or column at all.
void TRMCrossView::SetVisibility()
{
    const bool rows = !NoRows(), columns = !NoColumns();
    cornerHeader_->Visible = showCorner_ && rows && showColumnHeader_ && showRowHeader_;
    Show(cornerMemos_, 0, cornerHeader_->Visible && columns && showTitle_);
    Show(cornerMemos_, 2, cornerHeader_->Visible && CellLevel() >= 2 && !plainCells_);
    columnHeader_->Visible = showColumnHeader_;
    Show(cornerMemos_, 1, showTitle_ && columnHeader_->Visible);
    Show(columnMemos_, 0, columnHeader_->Visible && columns);
    Show(columnTotalMemos_, 0, showColumnTotal_ && columns);
    // Template l belongs to the groups of level l - 1, so template 1 is the subtotal shown when
    // the first level's value changes.
    for (size_t l = 1; l < columnTotalMemos_.size(); ++l)
        Show(columnTotalMemos_, l, GetColumnTotal(int(l) - 1));
    rowHeader_->Visible = rows && showRowHeader_;
    Show(rowTotalMemos_, 0, showRowTotal_ && rows);
    for (size_t l = 1; l < rowTotalMemos_.size(); ++l)
        Show(rowTotalMemos_, l, GetRowTotal(int(l) - 1));
}

void TRMCrossView::EndMatrix()
{
    // Nothing can be finished until NewMatrix has made the collections.
    if (Rows() == nullptr || Columns() == nullptr)
        return;
    if (ended_) {
        // A band printed twice: the totals are made again, not added twice.
        Rows()->RemoveTotals();
        Columns()->RemoveTotals();
        NewHeaders();
    }
    // Totals are inserted before CalcTotals fills them, and the layout comes last because it
    // measures the finished values, totals included.
    ended_ = true;
    BuildHeaders();
    CalcTotals();
    CalcLayout();
}

void TRMCrossView::BuildHeaders()
{
    BuildHeader(*columnHeader_, *Columns(), !NoColumns(), columnTotalMemos_);
    BuildHeader(*rowHeader_, *Rows(), !NoRows(), rowTotalMemos_);
    for (int i = 0; i < RowLevel(); ++i)
        cornerHeader_->AddMemoItem(size_t(i) + 3 < cornerMemos_.size() ? cornerMemos_[size_t(i) + 3] : nullptr);
    // The column of the cell captions beside the row header.
    if (rowHeader_->HasCellHeaders)
        cornerHeader_->AddMemoItem(cornerMemos_.size() > 2 ? cornerMemos_[2] : nullptr);
}

// Walks the items in order, adding each to the header tree and closing a group with a subtotal
// when its leading values change. Each total goes into the tree and the collection together, which
// keeps terminal q of the tree equal to item q of the collection.
void TRMCrossView::BuildHeader(TRMCrossHeader& root, TRMCrossCollection& items, bool grandTotal,
                               const std::vector<TRMCustomMemoView*>& totalMemos)
{
    if (items.Count() == 0)
        return;
    const bool unsorted = items.SortOrder()[0] == TRMCrossSortOrder::rmcsNone;
    const int n = items.ValueCount();
    // Starting with the first item itself means the first comparison finds no change and closes
    // nothing.
    TRMArrayVariant prev = items.Items(0).Value;
    static const QRegularExpression valueMark(QStringLiteral("\\[VALUE\\]"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Subtotals of the groups cur leaves, deepest first, inserted at i.
    const auto close = [&](const TRMArrayVariant& cur, int& i) {
        int k = 0;
        while (k < n && SameKey(prev[size_t(k)], cur[size_t(k)]))
            ++k;
        // k is the first level that differs. If only the last level changed, or none did, no group
        // has ended.
        if (k >= n - 1)
            return;
        // Going from (A, 1) to (B, 1) with two levels gives k = 0 and so j = 1: the caption takes
        // A, and the item (A, Null) is inserted before B. Deeper groups come first, so an inner
        // subtotal stands above the outer one.
        for (int j = n - 1; j >= k + 1; --j) {
            if (!Shown(totalMemos, size_t(j)))
                continue;
            QString caption = TemplateText(totalMemos[size_t(j)]);
            const QRegularExpressionMatch mark = valueMark.match(caption);
            if (mark.hasMatch())
                caption.replace(mark.capturedStart(), mark.capturedLength(), platform::VarToStr(prev[size_t(j - 1)]));
            root.AddTotal(prev, j, caption, unsorted);
            // The group's leading values; the levels below it Null.
            TRMArrayVariant key = prev;
            for (int m = j; m < n; ++m)
                key[size_t(m)] = platform::Variant::Null();
            items.AddTotal(i, key);
            // The insertion pushed the current item down one place; moving i along keeps it on
            // that item for the caller.
            ++i;
        }
    };
    for (int i = 0; i < items.Count();) {
        // Copied rather than referenced, since close may insert into the collection while the
        // values are still needed.
        const TRMArrayVariant cur = items.Items(i).Value;
        close(cur, i);
        root.AddValues(cur, unsorted);
        prev = cur;
        ++i;
    }
    // An all-Null key acts as the item after the last. After (B, 1) it differs at level 0, so (B,
    // Null) is appended.
    int end = items.Count();
    close(TRMArrayVariant(size_t(n), platform::Variant::Null()), end);
    // The grand total is level 0 with every key Null, and it goes last, after the closing
    // subtotals.
    if (grandTotal && Shown(totalMemos, 0)) {
        root.AddTotal(prev, 0, TemplateText(totalMemos[0]), unsorted);
        items.AddTotal(items.Count(), TRMArrayVariant(size_t(n), platform::Variant::Null()));
    }
}

namespace {

// Returns a fixed size in thousandths of a millimetre, or nothing if the line is missing, isn't a
// whole number or is 0. Zero therefore means that the size is to be measured.
std::optional<qint32> Entry(const platform::TStringList& list, int index)
{
    if (index < 0 || index >= list.Count())
        return std::nullopt;
    bool whole = false;
    const qint32 value = list.Strings(index).trimmed().toInt(&whole);
    if (!whole || value == 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<qint32> TRMCrossView::DefaultWidth(int index) const
{
    return Entry(*defWidths_, index);
}

std::optional<qint32> TRMCrossView::DefaultHeight(int index) const
{
    return Entry(*defHeights_, index);
}

// Refills a list owned by the view and returns it, so editing that list changes no stored size
// until it is passed to the setter. A line that isn't a whole number is shown as 0 to keep the
// later lines at their index.
platform::TStringList* TRMCrossView::InUnits(platform::TStringList& stored, platform::TStringList& shown) const
{
    shown.Clear();
    for (int i = 0; i < stored.Count(); ++i) {
        bool whole = false;
        const qint32 value = stored.Strings(i).trimmed().toInt(&whole);
        shown.Add(platform::FloatToStr(RMConvertFromMMThousandths(whole ? value : 0, GetUnits())));
    }
    return &shown;
}

void TRMCrossView::Store(platform::TStringList& stored, const platform::TStringList& typed) const
{
    // The converted lines are gathered separately and assigned at the end, so stored stays
    // untouched while typed is being read. An empty line becomes 0, which Entry reads as no fixed
    // size.
    platform::TStringList values;
    for (int i = 0; i < typed.Count(); ++i) {
        const QString line = typed.Strings(i).trimmed();
        values.Add(QString::number(
            line.isEmpty() ? 0 : RMConvertToMMThousandths(GetUnits(), platform::StrToFloat(line))));
    }
    stored.Assign(&values);
}

platform::TStringList* TRMCrossView::DefaultWidths() const
{
    return InUnits(*defWidths_, *def1Widths_);
}

void TRMCrossView::SetDefaultWidths(platform::TStringList* value)
{
    Store(*defWidths_, *value);
}

platform::TStringList* TRMCrossView::DefaultHeights() const
{
    return InUnits(*defHeights_, *def1Heights_);
}

void TRMCrossView::SetDefaultHeights(platform::TStringList* value)
{
    Store(*defHeights_, *value);
}

// Gives 0 when there are no row levels or the headers have not been made yet.
qint32 TRMCrossView::RowHeaderWidth()
{
    return NoRows() || !rowHeader_ ? 0 : rowHeader_->Width();
}

qint32 TRMCrossView::ColumnHeaderHeight()
{
    return columnHeader_ ? columnHeader_->Height() : 0;
}

void TRMCrossView::MeasureCell(TRMCustomMemoView& memo, const platform::Variant& value, int row, int column,
                               qint32& w, qint32& h)
{
    // The template is borrowed for measuring: its text is replaced by the formatted value and put
    // back afterwards, but its width stays at maxWidth_.
    const QString kept = memo.Memo()->Text();
    memo.Memo()->SetText(memo.FormatData(value, memo.FormatFlag()));
    memo.SetnmWidth(maxWidth_);
    int width = 0, height = 0;
    memo.CalcSize(*memo.Memo(), width, height);
    memo.Memo()->SetText(kept);
    // The lower limit is applied last, so minWidth_ wins if it is larger than maxWidth_.
    w = std::max(std::min(RMFromPixels(width + 5), maxWidth_), minWidth_);
    h = maxWidth_ == 0 ? 0 : RMFromPixels(height + 2);
    // A fixed size from the default lists replaces the measured one, even outside the limits
    // above.
    if (const std::optional<qint32> set = DefaultHeight(RowLevel() + 1 + row))
        h = *set;
    if (const std::optional<qint32> set = DefaultWidth(ColumnLevel() + column))
        w = *set;
}

void TRMCrossView::CalcLayout()
{
    // These lists are taken before cell captions are added below, because p and q also serve as
    // matrix positions in GetValue.
    const std::vector<TRMCrossHeader*> columns = columnHeader_->TerminalItems();
    const std::vector<TRMCrossHeader*> rows = rowHeader_->TerminalItems();
    const int k = CellLevel();
    if (k >= 2) {
        const std::vector<TRMCrossHeader*>& split = plainCells_ ? columns : rows;
        for (size_t q = 0; q < split.size(); ++q)
            for (int level = 0; level < k; ++level)
                split[q]->AddCellHeader(cellHeaderMemos_, int(q), level);
    }
    // Sizes are computed after the captions have been added, so the captions count too. The loop
    // below only raises these sizes to fit the cells.
    columnHeader_->CalcSizes(maxWidth_, minWidth_, autoSize_);
    rowHeader_->CalcSizes(maxWidth_, minWidth_, autoSize_);
    cornerHeader_->CalcSizes(maxWidth_, minWidth_, autoSize_);
    const int r = RowLevel();
    for (size_t p = 0; p < rows.size(); ++p) {
        TRMCrossHeader& row = *rows[p];
        row.IsIndex = true;
        row.Index = int(p);
        for (size_t q = 0; q < columns.size(); ++q) {
            TRMCrossHeader& column = *columns[q];
            column.IsIndex = true;
            column.Index = int(q);
            // The indexes above are set even without automatic sizing; only the measuring is
            // skipped.
            if (!autoSize_)
                continue;
            for (int level = 0; level < k; ++level) {
                // With 2 cell levels and 1 row level, a row of TotalIndex 1 in a column of
                // TotalIndex 0 at level 1 uses template 2 * (1 + 0 * 2) + 1 = 3.
                const size_t at = size_t(k * (row.TotalIndex + column.TotalIndex * (r + 1)) + level);
                if (at >= cellMemos_.size())
                    continue;
                qint32 w = 0, h = 0;
                MeasureCell(*cellMemos_[at], GetValue(int(p), int(q), level), int(p), int(q), w, h);
                if (k < 2) {
                    row.SizeY = std::max(row.SizeY, h);
                    column.SizeX = std::max(column.SizeX, w);
                } else if (plainCells_) {
                    // With several cell levels the size goes to the caption item that carries the
                    // level: its width when the levels lie side by side, its height in the other
                    // branch when they are stacked.
                    TRMCrossHeader& sub = *column.Items(level);
                    sub.SizeX = std::max(sub.SizeX, w);
                    row.SizeY = std::max(row.SizeY, h);
                } else {
                    TRMCrossHeader& sub = *row.Items(level);
                    sub.SizeY = std::max(sub.SizeY, h);
                    column.SizeX = std::max(column.SizeX, w);
                }
            }
        }
    }
    cornerHeader_->CalcBounds();
    columnHeader_->CalcBounds();
    rowHeader_->CalcBounds();
    cornerHeader_->CalcBounds();
}

TRMCrossCellCollection& TRMCrossView::CellsAt(int row, int column)
{
    // The row is found by position, but the cell by the column's ColumnNo, not by its place in the
    // collection. The result is dereferenced, so the row must have a collection for that number.
    return *Rows()->Row(row).GetCellCollection(Columns()->Column(column).ColumnNo);
}

void TRMCrossView::CalcTotals()
{
    // Columns go first, leaving averages as undivided sums. The row pass then builds on those
    // figures and does the dividing, so swapping the two would change the results.
    CalcHeaderTotals(*columnHeader_, false);
    CalcHeaderTotals(*rowHeader_, true);
}

void TRMCrossView::CalcHeaderTotals(TRMCrossHeader& root, bool secondPass)
{
    const std::vector<TRMCrossHeader*> terminals = root.TerminalItems();
    TRMArrayCellFunction functions{};
    for (int k = 0; k <= RMCrossMaxLevel; ++k)
        functions[size_t(k)] = GetCellFunctions(k);
    const int count = secondPass ? ColumnCount() : RowCount();
    for (int p = 0; p < count; ++p) {
        // The running figures belong to one line across the header, so they start afresh for each
        // p.
        for (TRMCrossHeader* t : terminals)
            t->ResetFuncValues(functions);
        for (size_t q = 0; q < terminals.size(); ++q) {
            TRMCrossHeader& t = *terminals[q];
            // In the first pass p is a row and q a column; in the second they change places.
            TRMCrossCellCollection& cells = secondPass ? CellsAt(int(q), p) : CellsAt(p, int(q));
            for (int k = 0; k < CellLevel(); ++k) {
                TRMCrossCell& cell = cells.Items(k);
                const TRMCrossCellFunction f = functions[size_t(k)];
                if (!t.IsTotal) {
                    // The undivided value is kept for the running figures. Cells of 10 with count
                    // 2 and 30 with count 3 show 5 and 10, while their total works from 40 and 5
                    // and shows 8, not the mean of 5 and 10.
                    const platform::Variant value = cell.Value;
                    if (secondPass && f == TRMCrossCellFunction::rmcfAvg && cell.Count != 0)
                        cell.Value = value / platform::Variant(cell.Count);
                    t.AccumulateFuncValues(k, f, value, cell.Count);
                    continue;
                }
                // A total reads its parent's figures, which are complete because BuildHeader
                // places it after the group's items. It adds nothing itself, so an outer total
                // does not count the same values twice.
                const TRMCrossHeader& parent = *t.Parent();
                cell.Value = parent.FuncValues()[size_t(k)];
                cell.Count = parent.Counts()[size_t(k)].AsInteger();
                if (secondPass && f == TRMCrossCellFunction::rmcfAvg)
                    cell.Value = cell.Count != 0 ? cell.Value / platform::Variant(cell.Count) : platform::Variant(0);
                // For a counting function the total's value is itself the count, so it is copied
                // to Count for the row pass, with Null taken as 0.
                if (!secondPass && f == TRMCrossCellFunction::rmcfCount)
                    cell.Count = cell.Value.IsNull() ? 0 : cell.Value.AsInteger();
            }
        }
    }
}

const platform::TClassInfo& TRMDBCrossView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMDBCrossView>;
    using V = TRMDBCrossView;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMDBCrossView"), TRMCrossView::StaticClassInfo(),
        {
            P::String("DataSetName", &V::DataSetName, &V::SetDataSetName),
        });
    return info;
}

TRMDBCrossView::TRMDBCrossView()
{
    BaseName = QStringLiteral("DBCross");
}

void TRMDBCrossView::BeginMatrix()
{
    TRMCrossView::BeginMatrix();
    // A fresh matrix holds no dataset values yet, so FillMatrix may add to it without clearing
    // first.
    filled_ = false;
}

bool TRMDBCrossView::CanBuildMatrix()
{
    // The check also stores the dataset that FillMatrix later reads. The number of field entries
    // must equal the level count in all three directions, since each entry supplies one level's
    // value.
    dataSet_ = FindDataSet();
    return dataSet_ != nullptr && CellLevel() > 0 && RowFields()->Count() == RowLevel() &&
           ColumnFields()->Count() == ColumnLevel() && CellFields()->Count() == CellLevel();
}

void TRMDBCrossView::FillMatrix()
{
    TRMReport* report = ParentReport();
    if (dataSet_ == nullptr || report == nullptr)
        return;
    // A second fill starts from an empty matrix; otherwise every record would be added twice.
    // BeginMatrix clears filled_, which is why the flag is set only after it.
    if (filled_)
        BeginMatrix();
    filled_ = true;
    TRMDataset* previous = report->Dataset();
    report->SetDataset(dataSet_);
    // The report's former dataset is put back on every way out, including an exception from a
    // field or an expression.
    const platform::TScopeExit restore([report, previous] { report->SetDataset(previous); });
    dataSet_->Open();
    platform::TStringList fields;
    dataSet_->GetFieldsList(fields);
    QSet<QString> known;
    // Upper case on both sides makes the field lookup ignore case.
    for (int i = 0; i < fields.Count(); ++i)
        known.insert(fields.Strings(i).toUpper());
    const auto values = [&](const platform::TStringList& entries) {
        TRMArrayVariant result;
        for (int i = 0; i < entries.Count(); ++i) {
            const QString entry = entries.Strings(i);
            // An entry that names a field is read from the current record; anything else, such as
            // Price * 2, is calculated as an expression.
            result.push_back(known.contains(entry.toUpper())
                                 ? dataSet_->GetFieldValue(entry)
                                 : report->Parser()->Calc(platform::Variant(entry)));
        }
        return result;
    };
    const TRMReport* master = report->MasterReport();
    // The loop stops early if the master report is terminated; without a master report it runs to
    // the last record.
    for (dataSet_->First(); !dataSet_->Eof() && !(master != nullptr && master->Terminated()); dataSet_->Next())
        AddValue(values(*RowFields()), values(*ColumnFields()), values(*CellFields()));
}

} // namespace zivurozuzidev
