/*
 * Keeps a report page that is laid out as a grid, stores it, and converts it into ordinary bands
 * and objects. rowBands_ runs parallel to the grid's rows and holds a band handle for each, 0
 * meaning no band; the grid's callbacks keep the two in step except while inLoadSaveMode_ is set.
 * Loading only collects band names, and AfterLoad must follow to turn them into handles.
 * PrepareObjects then places the bands over their rows and copies each cell range's object onto
 * the page, using the same row sums for both so that objects stay inside their bands.
 */
#include "zivurozuzidev/gridreport/model/grid_report_page.h"

#include "platform/runtime/limits.h"
#include "platform/runtime/object.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/script/script_values.h"

#include <algorithm>
#include <climits>

namespace zivurozuzidev {

namespace {

// SaveToStream writes this number and LoadFromStream reads the trailing fields by it: header,
// footer and caption from 1, autoCreateName_ from 2, autoDeleteNoUseBand_ from 3. A new field
// belongs after the last one, with a higher number, or existing records are read out of step.
constexpr quint16 GridPageVersion = 3;
// Sizes of column 0 and row 0, which are titles only: the walks over cells and bands start at 1,
// so these pixels never reach the converted page.
constexpr int TitleColumnWidth = 13;
constexpr int TitleRowHeight = 14;
constexpr int PageRowHeight = 24;

// The order of font, left, centre and right must match WriteBandMsg, as the stream carries no
// field names.
void ReadBandMsg(platform::TStream& stream, TRMBandMsg& message)
{
    RMReadFont(stream, *message.Font());
    RMReadLongMemo(stream, *message.LeftMemo());
    RMReadLongMemo(stream, *message.CenterMemo());
    RMReadLongMemo(stream, *message.RightMemo());
}

void WriteBandMsg(platform::TStream& stream, const TRMBandMsg& message)
{
    RMWriteFont(stream, *message.Font());
    RMWriteLongMemo(stream, *message.LeftMemo());
    RMWriteLongMemo(stream, *message.CenterMemo());
    RMWriteLongMemo(stream, *message.RightMemo());
}

// The widest line plus 4 pixels; 0 without lines.
int LinesWidth(const platform::TStrings& lines, const platform::TFont& font)
{
    int width = 0;
    for (int i = 0; i < lines.Count(); ++i)
        width = std::max(width, RMScreenTextWidth(lines.Strings(i), font) + 4);
    return width;
}

// Each line the height of "1234" and 2 pixels, and 10 pixels more; 0
// without lines.
int BlockHeight(const platform::TStrings& lines, const platform::TFont& font)
{
    // Two lines in a font 13 pixels high give 2 * (13 + 2) = 30, and 40 with the margin; without
    // lines the margin is left out too, so an empty part asks for no height.
    const int height = lines.Count() * (RMScreenTextHeight(QStringLiteral("1234"), font) + 2);
    return height > 0 ? height + 10 : 0;
}

// Null and views that are not bands give false, since the cast then yields null.
bool IsHeaderFooterBand(const TRMView* view)
{
    const auto* band = dynamic_cast<const TRMCustomBandView*>(view);
    return band != nullptr &&
           (band->BandType() == TRMBandType::rmbtPageHeader || band->BandType() == TRMBandType::rmbtPageFooter);
}

void InvokeNotify(const platform::TMethod& method, TRMGridReportPage* sender)
{
    if (!method.Assigned())
        return;
    std::vector<platform::Variant> args{platform::Variant::FromObject(sender)};
    method.Invoke(args);
}

// A pixel place a view stores as thousandths of a millimetre.
int ViewPixels(qint64 pixels)
{
    // The limit is 2147483647 / 265 = 8103711 pixels either way, so that a value multiplied by 265
    // still fits an int. A larger place raises an error here instead of wrapping round in the
    // view.
    constexpr qint64 largest = qint64(INT_MAX) / 265;
    if (pixels > largest || pixels < -largest)
        throw ERMInvalidGridOperation(RMGridTooLargeText());
    return int(pixels);
}

} // namespace

const platform::TClassInfo& TRMGridReportPage::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMGridReportPage>;
    using C = TRMGridReportPage;
    // Built on the first call and kept from then on; asking for the parent's information inside
    // the initializer makes sure that it exists first.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMGridReportPage"), TRMReportPage::StaticClassInfo(),
        {
            P::Bool("UseHeaderFooter", &C::UseHeaderFooter, &C::SetUseHeaderFooter).Default(false),
            P::Bool("AutoCreateName", &C::AutoCreateName, &C::SetAutoCreateName).Default(true),
            P::Bool("AutoDeleteNoUseBand", &C::AutoDeleteNoUseBand, &C::SetAutoDeleteNoUseBand).Default(true),
            P::Method("OnBeforeCreateObjects", platform::TypeInfoTNotifyEvent(), &C::OnBeforeCreateObjects,
                      &C::SetOnBeforeCreateObjects),
            P::Method("OnAfterCreateObjects", platform::TypeInfoTNotifyEvent(), &C::OnAfterCreateObjects,
                      &C::SetOnAfterCreateObjects),
        });
    return info;
}

TRMGridReportPage::TRMGridReportPage(TRMReport* report, int size, int width, int height, int bin,
                                     TRMPrinterOrientation orientation)
    : TRMReportPage(report, size, width, height, bin, orientation),
      pageHeaderMsg_(std::make_unique<TRMBandMsg>()), pageFooterMsg_(std::make_unique<TRMBandMsg>()),
      pageCaptionMsg_(std::make_unique<TRMPageCaptionMsg>())
{
    // Keeps the row handlers idle while the grid is set up, until rowBands_ has an entry for each
    // row.
    inLoadSaveMode_ = true;
    grid_ = std::make_unique<TRMGridEx>(report, this);
    // The handlers capture this page, which owns the grid. They are what keeps rowBands_ as long
    // as the grid; a row operation that bypassed them would shift every later band by a row.
    grid_->OnAfterInsertRow = [this](TRMGridEx*, int row) { RowInserted(row); };
    grid_->OnAfterDeleteRow = [this](TRMGridEx*, int row) { RowDeleted(row); };
    grid_->OnAfterChangeRowCount = [this](TRMGridEx*, int, int count) { RowCountChanged(count); };
    grid_->SetDefaultRowHeight(PageRowHeight);
    grid_->SetColWidths(0, TitleColumnWidth);
    grid_->SetRowHeights(0, TitleRowHeight);
    rowBands_.assign(size_t(grid_->RowCount()), 0);
    inLoadSaveMode_ = false;
}

TRMGridReportPage::~TRMGridReportPage() = default;

// --- row bands -------------------------------------------------------------------

void TRMGridReportPage::CheckRowIndex(int index) const
{
    if (index < 0 || index >= int(rowBands_.size()))
        throw ERMInvalidGridOperation(RMGridIndexOutOfRangeText());
}

// Throws on a bad index, but gives null when the handle does not lead to a view, so callers must
// test the result.
TRMView* TRMGridReportPage::GetRowBandView(int index) const
{
    CheckRowIndex(index);
    return dynamic_cast<TRMView*>(platform::ObjectFromHandle(rowBands_[size_t(index)]));
}

void TRMGridReportPage::SetRowBandView(int index, TRMView* value)
{
    CheckRowIndex(index);
    rowBands_[size_t(index)] = platform::HandleOf(value);
}

// The new row takes the band of the row it pushes down, which keeps a band's rows adjacent: {0, A,
// B} with a row inserted at 2 becomes {0, A, B, B}. A row at or past the end of the list is
// ignored.
void TRMGridReportPage::RowInserted(int row)
{
    if (inLoadSaveMode_ || row < 0 || row >= int(rowBands_.size()))
        return;
    const quint64 band = rowBands_[size_t(row)];
    rowBands_.insert(rowBands_.begin() + row, band);
}

// Only the row's entry goes, and later rows move up by one. The band object stays on the page even
// if no other row uses it; PrepareObjects may remove it later.
void TRMGridReportPage::RowDeleted(int row)
{
    if (inLoadSaveMode_ || row < 0 || row >= int(rowBands_.size()))
        return;
    rowBands_.erase(rowBands_.begin() + row);
}

// Rows added at the end start without a band, and entries past a smaller count are dropped.
// LoadFromStream does its own resize, because this does nothing during a load.
void TRMGridReportPage::RowCountChanged(int count)
{
    if (!inLoadSaveMode_)
        rowBands_.resize(size_t(std::max(count, 0)), 0);
}

// Switching on removes the header and footer bands tied to rows, since BuildHeaderFooterBands
// makes its own from the message texts. Switching off brings none of them back.
void TRMGridReportPage::SetUseHeaderFooter(bool value)
{
    if (value == useHeaderFooter_)
        return;
    useHeaderFooter_ = value;
    if (value)
        FreeHeaderFooterBands();
}

// Finds bands through the rows, so a header or footer band that no row refers to is left on the
// page.
void TRMGridReportPage::FreeHeaderFooterBands()
{
    for (size_t i = 0; i < rowBands_.size(); ++i) {
        TRMView* band = GetRowBandView(int(i));
        if (band == nullptr || !IsHeaderFooterBand(band))
            continue;
        // Copied, not referenced: the loop below also clears entry i, and a reference would turn
        // to 0 before later rows of the same band were compared. All rows are cleared before the
        // band is deleted so that none keeps its handle.
        const quint64 handle = rowBands_[i];
        for (quint64& entry : rowBands_)
            if (entry == handle)
                entry = 0;
        for (int k = 0; k < Count(); ++k)
            if (Objects(k) == band) {
                // Delete changes the list being searched, so the search has to end here.
                Delete(k);
                break;
            }
    }
}

// --- the objects the page shows ---------------------------------------------------

template <class Visit>
void TRMGridReportPage::WalkCells(Visit&& visit) const
{
    // Visits each range once, from its top row: a range over columns 2 to 4 and rows 3 to 5 is
    // visited at (2, 3), the walk goes on at column 5, and rows 4 and 5 pass over it because their
    // StartRow is 3. Taking at least col + 1 makes the walk advance whatever EndCol says.
    for (int row = 1; row < grid_->RowCount(); ++row)
        for (int col = 1; col < grid_->ColCount();) {
            TRMCellInfo* cell = grid_->Cells(col, row);
            if (cell->StartRow() == row)
                visit(*grid_->GetCellInfo(col, row));
            col = std::max(col + 1, cell->EndCol() + 1);
        }
}

// The list is rebuilt on each call and returned by reference, so the next call overwrites what an
// earlier caller still holds. The page's own objects come first, then the cells' views; the
// pointers are borrowed.
const std::vector<TRMCustomView*>& TRMGridReportPage::PageObjects()
{
    objectsList_.clear();
    for (int i = 0; i < Count(); ++i)
        objectsList_.push_back(Objects(i));
    WalkCells([this](const TRMCellInfo& cell) { objectsList_.push_back(cell.View()); });
    return objectsList_;
}

// The page's own objects win over cells of the same name. An empty name stops before the cells, as
// it would match the first unnamed one.
TRMCustomView* TRMGridReportPage::FindObject(const QString& objectName) const
{
    if (TRMCustomView* found = TRMReportPage::FindObject(objectName))
        return found;
    if (objectName.isEmpty())
        return nullptr;
    TRMCustomView* found = nullptr;
    // The walk cannot be broken off, so the null test is what keeps the first match.
    WalkCells([&](const TRMCellInfo& cell) {
        if (found == nullptr && RMSameText(cell.View()->Name(), objectName))
            found = cell.View();
    });
    return found;
}

// With skipUnnamed off, a cell without a name adds an empty string, so the list can hold several
// of them.
void TRMGridReportPage::GetObjectNames(QStringList& names, bool skipUnnamed) const
{
    TRMReportPage::GetObjectNames(names, skipUnnamed);
    WalkCells([&](const TRMCellInfo& cell) {
        if (!skipUnnamed || !cell.View()->Name().isEmpty())
            names.append(cell.View()->Name().toUpper());
    });
}

const platform::TClassInfo& TRMGridReportPage::ReportClass() const
{
    return TRMGridReport::StaticClassInfo();
}

bool TRMGridReportPage::GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                                     platform::Variant& value)
{
    // The comparison is exact: only the upper-case spelling reaches the grid, and other names go
    // to the base class.
    if (name == QLatin1String("GRID") || name == QLatin1String("GRIDEX")) {
        value = ZsObjectToVariant(grid_.get());
        return true;
    }
    return TRMReportPage::GetPropValue(object, name, arguments, value);
}

// --- the page record -----------------------------------------------------------------

void TRMGridReportPage::LoadFromStream(platform::TStream& stream)
{
    // Records below version 3 do not hold this setting and must end up with false, whatever the
    // page had before. autoCreateName_ is different: below version 2 it keeps its present value.
    autoDeleteNoUseBand_ = false;
    grid_->SetAutoCreateName(autoCreateName_);
    inLoadSaveMode_ = true;
    // Runs on failure too, so a broken stream cannot leave the row handlers switched off or
    // rowBands_ at another length than the grid.
    const platform::TScopeExit loaded([this] {
        inLoadSaveMode_ = false;
        rowBands_.resize(size_t(grid_->RowCount()), 0);
    });
    TRMReportPage::LoadFromStream(stream);
    try {
        const quint16 version = RMReadWord(stream);
        grid_->LoadFromStream(stream);
        QStringList names;
        // The number of names is not stored; it follows from the row count, so the grid has to be
        // read before them.
        for (int row = 1; row < grid_->RowCount(); ++row)
            names.append(RMReadString(stream));
        pendingNames_ = names;
        // Set directly, not through the setter, which would delete bands through row entries that
        // AfterLoad has not yet renewed.
        useHeaderFooter_ = false;
        if (version >= 1) {
            useHeaderFooter_ = RMReadBoolean(stream);
            ReadBandMsg(stream, *pageHeaderMsg_);
            ReadBandMsg(stream, *pageFooterMsg_);
            RMReadFont(stream, *pageCaptionMsg_->TitleFont());
            RMReadLongMemo(stream, *pageCaptionMsg_->TitleMemo());
            ReadBandMsg(stream, *pageCaptionMsg_->CaptionMsg());
        }
        if (version >= 2)
            autoCreateName_ = RMReadBoolean(stream);
        if (version >= 3)
            autoDeleteNoUseBand_ = RMReadBoolean(stream);
    } catch (const ERMInvalidFileFormat&) {
        // These two errors reach the caller with their own type; other standard exceptions become
        // a format error below.
        throw;
    } catch (const platform::EClassNotFound&) {
        throw;
    } catch (const std::exception&) {
        // What follows a grid page's record cannot be found again.
        throw ERMInvalidFileFormat();
    }
}

void TRMGridReportPage::SaveToStream(platform::TStream& stream)
{
    inLoadSaveMode_ = true;
    const platform::TScopeExit saved([this] { inLoadSaveMode_ = false; });
    TRMReportPage::SaveToStream(stream);
    RMWriteWord(stream, GridPageVersion);
    grid_->SaveToStream(stream);
    // Writes one string for every row from 1, empty for a row without a band, because the reader
    // expects exactly that many. Bands are stored by name, so one without a name is not tied to
    // its rows again on loading.
    for (int row = 1; row < grid_->RowCount(); ++row) {
        const TRMView* band = row < int(rowBands_.size()) ? GetRowBandView(row) : nullptr;
        RMWriteString(stream, band != nullptr ? band->Name() : QString());
    }
    RMWriteBoolean(stream, useHeaderFooter_);
    WriteBandMsg(stream, *pageHeaderMsg_);
    WriteBandMsg(stream, *pageFooterMsg_);
    RMWriteFont(stream, *pageCaptionMsg_->TitleFont());
    RMWriteLongMemo(stream, *pageCaptionMsg_->TitleMemo());
    WriteBandMsg(stream, *pageCaptionMsg_->CaptionMsg());
    RMWriteBoolean(stream, autoCreateName_);
    RMWriteBoolean(stream, autoDeleteNoUseBand_);
}

void TRMGridReportPage::AfterLoad()
{
    TRMReportPage::AfterLoad();
    // Handles from before the load may belong to objects that are gone, so every row starts empty
    // and only the names just read fill it.
    std::fill(rowBands_.begin(), rowBands_.end(), 0);
    if (!pendingNames_)
        return;
    // Name i belongs to row i + 1, as row 0 has none: the first string read goes to rowBands_[1].
    // A name that finds no view leaves its row without a band.
    for (int i = 0; i < pendingNames_->size() && i + 1 < int(rowBands_.size()); ++i)
        if (const QString& name = pendingNames_->at(i); !name.isEmpty())
            rowBands_[size_t(i + 1)] = platform::HandleOf(dynamic_cast<TRMView*>(FindObject(name)));
    pendingNames_.reset();
}

// --- the conversion into bands and objects ---------------------------------------------

TRMView* TRMGridReportPage::Place(std::unique_ptr<TRMView> view, bool createName)
{
    // The page takes ownership and the returned pointer is borrowed. Naming needs both the
    // caller's wish and the view's own NeedCreateName.
    auto* placed = static_cast<TRMView*>(AddObject(std::move(view)));
    if (createName && placed->NeedCreateName)
        placed->CreateName(ParentReport());
    return placed;
}

void TRMGridReportPage::PrepareObjects()
{
    TRMReport* master = ParentReport() != nullptr ? ParentReport()->MasterReport() : nullptr;
    // Comes ahead of the first notification, which calls whatever handler is set by then.
    if (master != nullptr)
        BindScriptEvents(*master);
    grid_->SetAutoCreateName(autoCreateName_);
    InvokeNotify(onBeforeCreateObjects_, this);

    int y = 0;
    // Marks every band as unused with a top of -1. Building the header and footer and placing the
    // row bands give those in use a top of 0 or more, and what is still negative at the end is
    // deleted.
    if (autoDeleteNoUseBand_)
        for (int i = Count() - 1; i >= 0; --i)
            if (auto* view = dynamic_cast<TRMView*>(Objects(i)); view != nullptr && view->IsBand())
                view->SetspTop(-1);
    if (useHeaderFooter_) {
        FreeHeaderFooterBands();
        BuildHeaderFooterBands(y);
    }
    PlaceRowBands(y);

    // Every column and row takes its size plus one pixel for the grid line
    // after it; the sums run in 64 bits.
    std::vector<qint64> colStarts(size_t(grid_->ColCount()) + 1, 0);
    // Entry col is the left edge of a column and the entry after it the edge of the next. Widths
    // 64 and 100 for columns 1 and 2 give {0, 0, 65, 166}, so a range over both is 166 wide; the
    // title column takes no room.
    for (int col = 1; col < grid_->ColCount(); ++col)
        colStarts[size_t(col) + 1] = colStarts[size_t(col)] + grid_->ColWidths(col) + 1;
    std::vector<qint64> rowStarts(size_t(grid_->RowCount()) + 1, 0);
    for (int row = 1; row < grid_->RowCount(); ++row)
        rowStarts[size_t(row) + 1] = rowStarts[size_t(row)] + grid_->RowHeights(row) + 1;
    WalkCells([&](const TRMCellInfo& cell) {
        const TRMView* source = cell.View();
        // The page gets a new object of the same kind and the cell keeps its own, so the grid
        // stays as designed after the conversion.
        std::unique_ptr<TRMView> made = RMCreateObject(source->Typ, source->ClassName());
        made->NeedCreateName = false;
        TRMView* view = Place(std::move(made), false);
        // Assign must come before the bounds, colour and text settings, which would otherwise be
        // overwritten by those of the source.
        view->Assign(source);
        view->SetspBounds(ViewPixels(colStarts[size_t(cell.StartCol())]),
                          ViewPixels(y + rowStarts[size_t(cell.StartRow())]),
                          ViewPixels(colStarts[size_t(cell.EndCol()) + 1] - colStarts[size_t(cell.StartCol())]),
                          ViewPixels(rowStarts[size_t(cell.EndRow()) + 1] - rowStarts[size_t(cell.StartRow())]));
        // A cell in the grid's own background colour counts as not filled and gets no colour on
        // the page.
        view->SetFillColor(cell.FillColor() == grid_->Color() ? platform::clNone : cell.FillColor());
        // Compares the exact class, so classes derived from the memo keep what Assign gave them;
        // the match also makes the static cast valid.
        if (&view->ClassInfo() == &TRMMemoView::StaticClassInfo()) {
            auto* memo = static_cast<TRMMemoView*>(view);
            memo->SetFont(cell.Font());
            memo->SetHAlign(cell.HAlign());
            memo->SetVAlign(cell.VAlign());
        }
        if (auto* printed = dynamic_cast<TRMReportView*>(view))
            printed->SetBandAlign(TRMBandAlign::rmbaNone);
        // A sub-report prints no frame of its own: a memo under it does.
        if (auto* subReport = dynamic_cast<TRMSubReportView*>(view);
            subReport != nullptr && (subReport->LeftFrame()->Visible() || subReport->RightFrame()->Visible() ||
                                     subReport->TopFrame()->Visible() || subReport->BottomFrame()->Visible())) {
            auto frame = RMCreateObject(0, QString());
            frame->NeedCreateName = false;
            TRMView* memo = Place(std::move(frame), false);
            // Position and size are handed over as the sub-report gives them, with no pixel
            // conversion between, so the frame lies exactly on it.
            memo->SetnmLeft(subReport->nmLeft());
            memo->SetnmTop(subReport->nmTop());
            memo->SetnmWidth(subReport->nmWidth());
            memo->SetnmHeight(subReport->nmHeight());
            memo->LeftFrame()->Assign(subReport->LeftFrame());
            memo->RightFrame()->Assign(subReport->RightFrame());
            memo->TopFrame()->Assign(subReport->TopFrame());
            memo->BottomFrame()->Assign(subReport->BottomFrame());
        }
    });

    // Runs backwards because each Delete moves the later objects down by one, which would make a
    // forward loop skip some.
    if (autoDeleteNoUseBand_)
        for (int i = Count() - 1; i >= 0; --i)
            if (auto* view = dynamic_cast<TRMView*>(Objects(i)); view != nullptr && view->IsBand() && view->spTop() < 0)
                Delete(i);
    BindAllScriptEvents();
    InvokeNotify(onAfterCreateObjects_, this);
}

// Adds one message as three memos side by side at y. A null band is created only if there is some
// text, while a given one grows by the message's height; y is a copy, so the caller has to move
// its own down.
void TRMGridReportPage::BuildMessageBand(const TRMBandMsg& message, TRMBandType kind, int y, int width,
                                         TRMView*& band)
{
    const platform::TFont& font = *message.Font();
    const platform::TStrings& left = *message.LeftMemo();
    const platform::TStrings& center = *message.CenterMemo();
    const platform::TStrings& right = *message.RightMemo();
    if (left.Count() == 0 && center.Count() == 0 && right.Count() == 0)
        return;
    // Both sides get the wider one's width so that the middle is centred on the page: with 80 on
    // the left, 120 on the right and a page width of 700, the centre runs from 120 to 580.
    const int side = std::max(LinesWidth(left, font), LinesWidth(right, font));
    const int height = std::max({BlockHeight(left, font), BlockHeight(center, font), BlockHeight(right, font)});
    if (band == nullptr) {
        band = Place(RMCreateBand(kind), true);
        band->SetspTop(y);
        band->SetspHeight(height);
    } else {
        band->SetspHeight(band->spHeight() + height);
    }
    // On a page narrower than both sides together the centre shrinks to 0 instead of going
    // negative, and the side memos overlap.
    const struct {
        const platform::TStrings& lines;
        int left;
        int width;
        TRMHAlign align;
    } parts[] = {
        {left, 0, side, TRMHAlign::rmhLeft},
        {center, side, std::max(width - 2 * side, 0), TRMHAlign::rmhCenter},
        {right, width - side, side, TRMHAlign::rmhRight},
    };
    for (const auto& part : parts) {
        auto* memo = static_cast<TRMMemoView*>(Place(std::make_unique<TRMMemoView>(), true));
        memo->SetspBounds(part.left, y, part.width, height);
        memo->SetFont(const_cast<platform::TFont*>(&font));
        memo->SetMemo(&part.lines);
        memo->SetFrameVisible(false);
        memo->SetHAlign(part.align);
        memo->SetVAlign(TRMVAlign::rmvCenter);
    }
}

// Header message, title and caption message are stacked in one page header band, and the footer
// gets a band right below it. With heights 42, 30 and 26 the header ends at 98; a footer of 20
// then leaves y at 118, where the rows begin. Parts without text take no room.
void TRMGridReportPage::BuildHeaderFooterBands(int& y)
{
    const int width = PrinterInfo.ScreenPageWidth - spMargin(pmLeft) - spMargin(pmRight);
    const int start = y;
    const auto bottomOf = [](const TRMView* band) { return band->spTop() + band->spHeight(); };
    TRMView* band = nullptr;
    BuildMessageBand(*pageHeaderMsg_, TRMBandType::rmbtPageHeader, y, width, band);
    if (band != nullptr)
        y = bottomOf(band);
    const platform::TStrings& title = *pageCaptionMsg_->TitleMemo();
    if (title.Count() > 0) {
        const platform::TFont& font = *pageCaptionMsg_->TitleFont();
        const int height = BlockHeight(title, font);
        if (band == nullptr) {
            band = Place(RMCreateBand(TRMBandType::rmbtPageHeader), true);
            band->SetspTop(y);
            band->SetspHeight(height);
        } else {
            band->SetspHeight(band->spHeight() + height);
        }
        auto* memo = static_cast<TRMMemoView*>(Place(std::make_unique<TRMMemoView>(), true));
        memo->SetspBounds(0, y, width, height);
        memo->SetFont(const_cast<platform::TFont*>(&font));
        memo->SetMemo(&title);
        memo->SetFrameVisible(false);
        memo->SetHAlign(TRMHAlign::rmhCenter);
        memo->SetVAlign(TRMVAlign::rmvCenter);
        // Moves y past the title so that the caption's memos are placed under it.
        y += height;
    }
    BuildMessageBand(*pageCaptionMsg_->CaptionMsg(), TRMBandType::rmbtPageHeader, y, width, band);
    // y was moved for the memos only; the band's own bottom now decides where the footer starts,
    // or the old start if no header was made.
    y = start;
    if (band != nullptr)
        y = bottomOf(band);
    // Without this the footer message would stretch the header band instead of getting its own.
    band = nullptr;
    BuildMessageBand(*pageFooterMsg_, TRMBandType::rmbtPageFooter, y, width, band);
    if (band != nullptr)
        y = bottomOf(band);
}

// Gives each run of adjacent rows with the same band one top and one summed height. Heights 24, 24
// and 30 with bands A, A, B and y = 0 put A at 0 with height 50 and B at 50 with height 31. The
// rows of a band must be adjacent: a later separate run sets its top and height anew.
void TRMGridReportPage::PlaceRowBands(int y)
{
    const int rows = grid_->RowCount();
    // Only the title row exists, so there is no row 1 to start from.
    if (rows < 2)
        return;
    qint64 rowStart = 0;
    TRMView* current = GetRowBandView(1);
    if (current != nullptr) {
        current->SetspTop(y);
        current->SetspHeight(ViewPixels(qint64(grid_->RowHeights(1)) + 1));
    }
    rowStart += grid_->RowHeights(1) + 1;
    for (int row = 2; row < rows; ++row) {
        TRMView* entry = GetRowBandView(row);
        const qint64 height = qint64(grid_->RowHeights(row)) + 1;
        if (entry == current) {
            if (entry != nullptr)
                entry->SetspHeight(ViewPixels(entry->spHeight() + height));
        } else {
            current = entry;
            if (entry != nullptr) {
                entry->SetspTop(ViewPixels(y + rowStart));
                entry->SetspHeight(ViewPixels(height));
            }
        }
        // Rows without a band count as well, leaving a gap of their height so that later bands
        // still line up with their cells.
        rowStart += height;
    }
}

// --- the grid report ----------------------------------------------------------------

const platform::TClassInfo& TRMGridReport::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Component<TRMGridReport>(QStringLiteral("TRMGridReport"), TRMReport::StaticClassInfo(), {});
    return info;
}

TRMGridReport::TRMGridReport(platform::TComponent* owner) : TRMReport(owner) {}

std::unique_ptr<TRMCustomPage> TRMGridReport::CreatePage(const QString& className)
{
    // The class name is matched without regard to case, and any other name is left to the base
    // class. A grid page starts with the printer's default paper in portrait.
    if (className.compare(QLatin1String("TRMGridReportPage"), Qt::CaseInsensitive) != 0)
        return TRMReport::CreatePage(className);
    TRMPrinter* printer = ReportPrinter();
    return std::make_unique<TRMGridReportPage>(this, printer->DefaultPaper, printer->DefaultPaperWidth(),
                                               printer->DefaultPaperHeight(), RMDefaultBin, rmpoPortrait);
}

TRMGridReportPage* TRMGridReport::AddGridReportPage()
{
    // The cast relies on CreatePage answering this name with a grid page; the list takes ownership
    // of it.
    return static_cast<TRMGridReportPage*>(Pages().Add(CreatePage(QStringLiteral("TRMGridReportPage"))));
}

// Makes the general way of adding a page yield a grid page in this report.
TRMCustomPage* TRMGridReport::AddReportPage()
{
    return AddGridReportPage();
}

} // namespace zivurozuzidev
