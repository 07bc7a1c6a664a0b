#include "platform/runtime/down_cast.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/library_objects.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/objects/cells/diagonal_view.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"

#include <algorithm>
#include <functional>
#include <limits>

// Printing a built cross-tab into prepared pages. Headers are cut into
// pieces that fit the page: the column header into page-wide pieces, the
// row header into page-high ones, each piece a band of kind "none" of the
// view's page (objects relative to the band, printed where the band is put,
// never breaking the page). Cells print row by row as further such bands.
namespace zivurozuzidev {

namespace {

// Room a terminal may overrun a piece by and still go into it.
constexpr qint32 kColumnTolerance = 1000;
constexpr qint32 kRowTolerance = 500;
// A copy reaching this far past a piece's end is cut there.
constexpr qint32 kCutSlack = 50;

qint32 Clamp(qint64 value)
{
    return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// Geometry along one axis, so that columns and rows share the cutting.
struct TAxis {
    qint32 (TRMView::*start)() const;
    void (TRMView::*setStart)(qint32);
    qint32 (TRMView::*extent)() const;
    void (TRMView::*setExtent)(qint32);
    qint32 TRMCrossBounds::*boundsStart;
    qint32 TRMCrossBounds::*boundsExtent;
};

const TAxis kAcross{&TRMView::nmLeft, &TRMView::SetnmLeft, &TRMView::nmWidth, &TRMView::SetnmWidth,
                    &TRMCrossBounds::Left, &TRMCrossBounds::Width};
const TAxis kDown{&TRMView::nmTop, &TRMView::SetnmTop, &TRMView::nmHeight, &TRMView::SetnmHeight,
                  &TRMCrossBounds::Top, &TRMCrossBounds::Height};

bool Showable(const TRMView& view)
{
    return view.spWidth() != 0 && view.spHeight() != 0;
}

} // namespace

void TRMCrossView::PlaceOnEndPage(platform::TStream&)
{
    Memo1()->Assign(Memo());
    if (!OutputOnly() && OnBeforePrint().Assigned()) {
        std::vector<platform::Variant> args{platform::Variant::FromObject(this)};
        OnBeforePrint().Invoke(args);
    }
    DoReportBeforePrint(Memo1(), this);
    if (!Visible() || !CanBuildMatrix())
        return;
    if (Rows() == nullptr)
        BeginMatrix();
    FillMatrix();
    if (RowCount() == 0 || ColumnCount() == 0)
        return;
    EndMatrix();
    PrintCross();
}

TRMBand* TRMCrossView::NewBand()
{
    auto* band = static_cast<TRMBand*>(printPage_->AddObject(std::make_unique<TRMBandNone>()));
    band->NeedCreateName = false;
    printed_.push_back(band);
    return band;
}

TRMCustomMemoView* TRMCrossView::NewCopy(const TRMCustomMemoView& from, bool diagonal, bool fixed)
{
    std::unique_ptr<TRMCustomMemoView> made;
    if (diagonal)
        made = std::make_unique<TRMDiagonalView>();
    else
        made = std::make_unique<TRMMemoView>();
    made->NeedCreateName = false;
    auto* memo = static_cast<TRMCustomMemoView*>(printPage_->AddObject(std::move(made)));
    printed_.push_back(memo);
    // As Assign does, through the designing record; a template's record is
    // written once per print, not once per cell. A header copy being cut
    // changes between its pieces, so its record is written each time.
    QByteArray scratch;
    QByteArray& record = fixed ? records_[&from] : scratch;
    if (record.isEmpty()) {
        auto& source = const_cast<TRMCustomMemoView&>(from);
        const TRMStreamMode mode = source.StreamMode;
        source.StreamMode = TRMStreamMode::rmsmDesigning;
        const platform::TScopeExit restore([&source, mode] { source.StreamMode = mode; });
        platform::TMemoryStream stream;
        source.SaveToStream(stream);
        record = stream.Bytes();
    }
    memo->Typ = from.Typ;
    memo->StreamMode = TRMStreamMode::rmsmDesigning;
    platform::TMemoryStream stream(record);
    memo->LoadFromStream(stream);
    memo->SetName(from.Name());
    memo->SetRestrictions(TRMRestrictions());
    memo->SetSubObject(false);
    return memo;
}

TRMCustomMemoView* TRMCrossView::CopyNode(const TRMCrossHeader& node, bool keepKind)
{
    TRMCustomMemoView* memo =
        NewCopy(*node.Memo, keepKind && platform::DownCast<TRMDiagonalView>(node.Memo) != nullptr);
    memo->Memo()->SetText(node.Memo->FormatData(node.Value, node.Memo->FormatFlag()));
    if (memo->HasHighlight())
        memo->Highlight()->SetCondition(QString());
    memo->SetnmLeft(node.Bounds.Left);
    memo->SetnmTop(node.Bounds.Top);
    memo->SetnmWidth(node.Bounds.Width);
    memo->SetnmHeight(node.Bounds.Height);
    memo->SetVisible(Showable(*memo));
    return memo;
}

void TRMCrossView::FreePrinted()
{
    if (printPage_ != nullptr && std::find(printed_.begin(), printed_.end(), printPage_->LastPrintBand) != printed_.end())
        printPage_->LastPrintBand = nullptr;
    if (printPage_ != nullptr)
        for (auto it = printed_.rbegin(); it != printed_.rend(); ++it)
            printPage_->DeleteObj(*it);
    printed_.clear();
    records_.clear();
    rowTerminals_.clear();
    columnTerminals_.clear();
    columnBands_ = {};
    rowBands_ = {};
    cornerBands_ = {};
}

namespace {

// Cuts the pending header copies into pieces along one axis. A piece
// starts at a terminal's edge and takes terminals while they fit its room
// (plus the tolerance); the last piece ends at its room's end or at its
// last terminal's far edge, whichever lies further, so nothing printed is
// dropped. Each piece's copies go into a band of their own.
struct TPieceCutter {
    const TAxis& axis;
    // Copies not yet wholly printed; the page frees them with the print.
    std::vector<TRMCustomMemoView*>& pending;
    // Moves what a piece holds into a band (made by the caller).
    std::function<TRMCustomMemoView*(const TRMCustomMemoView&)> copy;
    bool keepTextWhenCut;

    void Fill(TRMBand& band, qint32 start, qint32 end)
    {
        // The copies still pending close up behind kept in one pass: a row
        // header of thousands loses most of them piece by piece.
        auto kept = pending.begin();
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            TRMCustomMemoView& source = **it;
            const qint32 from = (source.*axis.start)();
            if (from >= end) {
                *kept++ = *it;
                continue;
            }
            TRMCustomMemoView* memo = copy(source);
            memo->StreamMode = TRMStreamMode::rmsmPrinting;
            memo->ParentBand = &band;
            const qint64 to = qint64(from) + (source.*axis.extent)();
            if (to > qint64(end) + kCutSlack) {
                const qint32 cut = Clamp(qint64(end) - from);
                (memo->*axis.setExtent)(cut);
                if (!keepTextWhenCut) {
                    int width = 0, height = 0;
                    memo->CalcSize(*memo->Memo(), width, height);
                    if (memo->spWidth() < width)
                        memo->Memo()->Clear();
                }
                memo->SetVisible(Showable(*memo));
                (source.*axis.setStart)(end);
                (source.*axis.setExtent)(Clamp(qint64((source.*axis.extent)()) - cut));
                *kept++ = *it;
            } else {
                memo->SetVisible(Showable(*memo));
            }
            (memo->*axis.setStart)(Clamp(qint64((memo->*axis.start)()) - start));
            band.Objects.Items.push_back(memo);
        }
        pending.erase(kept, pending.end());
    }
};

} // namespace

void TRMCrossView::MakeColumnBands()
{
    std::vector<TRMCustomMemoView*> pending;
    for (TRMCrossHeader* node : columnHeader_->AllItems())
        if (showTitle_ || node != columnHeader_.get())
            pending.push_back(CopyNode(*node, true));
    TPieceCutter cutter{kAcross, pending,
                        [this](const TRMCustomMemoView& source) {
                            return NewCopy(source, platform::DownCast<const TRMDiagonalView>(&source) != nullptr,
                                           false);
                        },
                        false};
    const qint32 pageWidth = printPage_->nmPageWidth();
    const qint32 headerWidth = RowHeaderWidth();
    const std::vector<TRMCrossHeader*> terminals = columnHeader_->TerminalItems();
    qint32 room = Clamp(qint64(pageWidth) - headerWidth - nmLeft());
    qint32 start = 0;
    qint32 bandLeft = headerWidth;
    int from = 0;
    const auto close = [&](qint32 end, int to) {
        TRMBand* band = NewBand();
        band->SetnmLeft(bandLeft);
        cutter.Fill(*band, start, end);
        columnBands_.Add(band, from, to);
    };
    for (int q = 0; q < int(terminals.size()); ++q) {
        const TRMCrossBounds& b = terminals[size_t(q)]->Bounds;
        if (qint64(b.Left) + b.Width - start <= qint64(room) + kColumnTolerance)
            continue;
        close(b.Left, q - 1);
        start = b.Left;
        from = q;
        bandLeft = repeatHeaders_ ? headerWidth : 0;
        room = repeatHeaders_ ? Clamp(qint64(pageWidth) - headerWidth) : pageWidth;
    }
    qint64 end = qint64(start) + room;
    if (!terminals.empty())
        end = std::max(end, qint64(terminals.back()->Bounds.Left) + terminals.back()->Bounds.Width);
    close(Clamp(end), int(terminals.size()) - 1);
}

void TRMCrossView::MakeRowBands()
{
    std::vector<TRMCustomMemoView*> pending;
    qint64 fullHeight = 0;
    for (TRMCrossHeader* node : rowHeader_->AllItems()) {
        pending.push_back(CopyNode(*node, false));
        fullHeight = std::max(fullHeight, qint64(node->Bounds.Top) + node->Bounds.Height);
    }
    TPieceCutter cutter{kDown, pending,
                        [this](const TRMCustomMemoView& source) { return NewCopy(source, false, false); }, true};
    const qint32 headerHeight = ColumnHeaderHeight();
    qint32 room = Clamp(qint64(printPage_->nmFreeSpace()) - headerHeight);
    if (keepTogether_ && fullHeight > room) {
        printPage_->NewPage();
        room = Clamp(qint64(printPage_->nmFreeSpace()) - headerHeight);
    }
    const std::vector<TRMCrossHeader*> terminals = rowHeader_->TerminalItems();
    qint32 start = 0;
    qint32 bandTop = headerHeight;
    int from = 0;
    const auto close = [&](qint32 end, int to) {
        TRMBand* band = NewBand();
        band->SetnmTop(bandTop);
        cutter.Fill(*band, start, end);
        rowBands_.Add(band, from, to);
    };
    for (int p = 0; p < int(terminals.size()); ++p) {
        const TRMCrossBounds& b = terminals[size_t(p)]->Bounds;
        if (qint64(b.Top) + b.Height - start <= qint64(room) + kRowTolerance)
            continue;
        close(b.Top, p - 1);
        start = b.Top;
        from = p;
        bandTop = repeatHeaders_ ? headerHeight : 0;
        room = Clamp(qint64(printPage_->nmPageHeight()) - printPage_->nmHeaderHeight() -
                     printPage_->nmFooterHeight() - (repeatHeaders_ ? headerHeight : 0));
    }
    qint64 end = qint64(start) + room;
    if (!terminals.empty())
        end = std::max(end, qint64(terminals.back()->Bounds.Top) + terminals.back()->Bounds.Height);
    close(Clamp(end), int(terminals.size()) - 1);
}

void TRMCrossView::MakeCornerBand()
{
    if (!showRowHeader_ || !showColumnHeader_ || !showCorner_ || NoRows())
        return;
    TRMBand* band = NewBand();
    std::vector<TRMCustomMemoView*> memos;
    if (mergeCorner_) {
        if (cornerHeader_->Memo != nullptr) {
            TRMCustomMemoView* memo = CopyNode(*cornerHeader_, true);
            memo->SetnmWidth(cornerHeader_->Width());
            memo->SetnmHeight(cornerHeader_->Height());
            memo->SetVisible(true);
            memos.push_back(memo);
        }
    } else {
        for (TRMCrossHeader* node : cornerHeader_->AllItems())
            memos.push_back(CopyNode(*node, true));
    }
    for (TRMCustomMemoView* memo : memos) {
        memo->StreamMode = TRMStreamMode::rmsmPrinting;
        memo->ParentBand = band;
        band->Objects.Items.push_back(memo);
    }
    cornerBands_.Add(band, 0, 0);
}

void TRMCrossView::PrintCross()
{
    printPage_ = platform::DownCast<TRMReportPage>(ParentPage());
    if (printPage_ == nullptr || !columnHeader_ || !rowHeader_ || !cornerHeader_)
        return;
    FreePrinted();
    TRMReport* report = ParentReport();
    // The report points at the band it prints; the pieces go with the
    // print, so the band that holds the view comes back.
    TRMCustomView* currentView = report != nullptr ? report->CurrentView : nullptr;
    TRMPersistent* currentBand = report != nullptr ? report->CurrentBand : nullptr;
    const platform::TScopeExit done([this, report, currentView, currentBand] {
        if (report != nullptr) {
            report->CurrentView = currentView;
            report->CurrentBand = currentBand;
        }
        FreePrinted();
    });
    TRMReport* master = report != nullptr ? report->MasterReport() : nullptr;
    // The cross-tab starts where it stands in its band, as every object of
    // a band prints at its own place: the page's position goes there first,
    // so the room the pieces measure is what is left below it. On the same
    // page the band then goes on as far down as it would have with the
    // cross-tab at its top, so what follows keeps its distance.
    const qint32 bandY = printPage_->nmCurrentY;
    const qint32 placed = Clamp(qint64(nmTop()) - printPage_->nmOffsetY);
    const int startPage = master != nullptr ? master->PageNo : 0;
    printPage_->nmCurrentY = placed;
    const platform::TScopeExit backToBand([this, master, startPage, placed, bandY] {
        if (master == nullptr || master->PageNo == startPage)
            printPage_->nmCurrentY = Clamp(qint64(printPage_->nmCurrentY) - (qint64(placed) - bandY));
    });
    MakeColumnBands();
    MakeRowBands();
    MakeCornerBand();
    rowTerminals_ = rowHeader_->TerminalItems();
    columnTerminals_ = columnHeader_->TerminalItems();

    const auto stopped = [master] { return master != nullptr && master->Terminated(); };
    const auto pump = [report] {
        if (report != nullptr)
            report->ProcessBuildMessages();
    };
    const int rowPieces = rowBands_.Count();
    const int columnPieces = columnBands_.Count();
    qint32 y = printPage_->nmCurrentY;
    if (!downThenAcross_) {
        for (int i = 0; i < rowPieces; ++i) {
            for (int j = 0; j < columnPieces; ++j) {
                PrintPiece(i, j, y);
                if (j < columnPieces - 1) {
                    printPage_->NewPage();
                    y = printPage_->nmCurrentY;
                }
            }
            pump();
            if (stopped())
                break;
            if (i < rowPieces - 1) {
                printPage_->NewPage();
                y = printPage_->nmCurrentY;
            }
        }
        return;
    }
    // Down then across: each column piece after the first begins a page of
    // its own, as the pieces of the other order do, so no piece prints over
    // another; the report goes on below the last piece.
    for (int j = 0; j < columnPieces; ++j) {
        if (j > 0) {
            pump();
            if (stopped())
                break;
            printPage_->NewPage();
            y = printPage_->nmCurrentY;
        }
        for (int i = 0; i < rowPieces; ++i) {
            PrintPiece(i, j, y);
            if (i < rowPieces - 1) {
                printPage_->NewPage();
                y = printPage_->nmCurrentY;
            }
        }
    }
    pump();
}

void TRMCrossView::PrintPiece(int i, int j, qint32 y)
{
    const bool headersAbove = repeatHeaders_ || i == 0;
    const bool headersBeside = repeatHeaders_ || j == 0;
    const qint32 headerHeight = ColumnHeaderHeight();
    bool columnHeaderPrinted = false;
    if (showColumnHeader_ && headersAbove) {
        TRMBand* band = columnBands_.Items(j).Band;
        if (i == 0 && j == 0)
            band->SetnmLeft(Clamp(qint64(band->nmLeft()) + nmLeft()));
        band->SetnmTop(y);
        printPage_->ShowBand(band);
        columnHeaderPrinted = true;
    }
    if (showRowHeader_ && headersBeside && !NoRows()) {
        TRMBand* band = rowBands_.Items(i).Band;
        const qint32 left = j == 0 ? nmLeft() : 0;
        const qint32 top = band->nmTop();
        band->SetnmLeft(left);
        band->SetnmTop(Clamp(qint64(top) + y));
        printPage_->ShowBand(band);
        band->SetnmTop(top);
        if (columnHeaderPrinted && cornerBands_.Count() > 0) {
            TRMBand* corner = cornerBands_.Items(0).Band;
            corner->SetnmLeft(left);
            corner->SetnmTop(Clamp(qint64(y) + top - headerHeight));
            printPage_->ShowBand(corner);
        }
    }
    printPage_->nmCurrentY = headersAbove ? Clamp(qint64(y) + headerHeight) : y;
    const qint32 cellsLeft =
        headersBeside ? Clamp(qint64(RowHeaderWidth()) + (j == 0 ? nmLeft() : 0)) : 0;
    PrintCells(rowBands_.Items(i), columnBands_.Items(j), cellsLeft);
}

platform::Variant TRMCrossView::CellValue(const TRMCrossHeader& row, int rowPos, const TRMCrossHeader& column,
                                          int columnPos)
{
    if (CellLevel() < 2)
        return GetValue(rowPos, columnPos, 0);
    if (plainCells_)
        return GetValue(rowPos, column.Index, column.CellIndex);
    return GetValue(row.Index, columnPos, row.CellIndex);
}

TRMCustomMemoView* TRMCrossView::CellTemplate(const TRMCrossHeader& row, const TRMCrossHeader& column) const
{
    const int k = CellLevel();
    const int level = CellLevel() < 2 ? 0 : (plainCells_ ? column.CellIndex : row.CellIndex);
    const qint64 at = qint64(k) * (row.TotalIndex + qint64(column.TotalIndex) * (RowLevel() + 1)) + level;
    return at >= 0 && at < qint64(cellMemos_.size()) ? cellMemos_[size_t(at)] : nullptr;
}

void TRMCrossView::PrintCells(const TRMCrossBandItem& rows, const TRMCrossBandItem& columns, qint32 left)
{
    const std::vector<TRMCrossHeader*>& rowTerminals = rowTerminals_;
    const std::vector<TRMCrossHeader*>& columnTerminals = columnTerminals_;
    if (columns.FromIndex > columns.ToIndex)
        return;
    const qint32 x0 = columnTerminals[size_t(columns.FromIndex)]->Bounds.Left;
    TRMCustomView* currentView = ParentReport() != nullptr ? ParentReport()->CurrentView : nullptr;
    TRMPersistent* currentBand = ParentReport() != nullptr ? ParentReport()->CurrentBand : nullptr;
    qint64 height = 0;
    for (int r = rows.FromIndex; r <= rows.ToIndex; ++r) {
        const TRMCrossHeader& row = *rowTerminals[size_t(r)];
        const size_t made = printed_.size();
        TRMBand* band = NewBand();
        for (int c = columns.FromIndex; c <= columns.ToIndex; ++c) {
            const TRMCrossHeader& column = *columnTerminals[size_t(c)];
            TRMCustomMemoView* source = CellTemplate(row, column);
            if (source == nullptr)
                continue;
            const platform::Variant value = CellValue(row, r, column, c);
            TRMCustomMemoView* memo =
                NewCopy(*source, platform::DownCast<TRMDiagonalView>(source) != nullptr);
            memo->Value = value.IsNull() ? platform::Variant(QStringLiteral("0")) : value;
            const bool hidden = memo->HideZeros() && !memo->Value.IsString() && memo->Value == platform::Variant(0);
            memo->Memo()->SetText(hidden ? QString() : memo->FormatData(memo->Value, memo->FormatFlag()));
            memo->SetnmLeft(Clamp(qint64(column.Bounds.Left) + left - x0));
            memo->SetnmTop(Clamp(height));
            memo->SetnmWidth(column.Bounds.Width);
            memo->SetnmHeight(row.Bounds.Height);
            memo->SetVisible(Showable(*memo));
            RMVariables().SetVariable(QStringLiteral("RowIndex"), platform::Variant(r));
            RMVariables().SetVariable(QStringLiteral("ColumnIndex"), platform::Variant(c));
            memo->StreamMode = TRMStreamMode::rmsmPrinting;
            memo->ParentBand = band;
            band->Objects.Items.push_back(memo);
        }
        band->SetnmTop(printPage_->nmCurrentY);
        printPage_->ShowBand(band);
        height += row.Bounds.Height;
        // The row is in the prepared page: its band and memos go at once, so
        // a large cross-tab does not pile its cells up on the page.
        TRMReport* report = ParentReport();
        if (printPage_->LastPrintBand == band)
            printPage_->LastPrintBand = nullptr;
        if (report != nullptr && report->CurrentBand == band) {
            report->CurrentBand = currentBand;
            report->CurrentView = currentView;
        }
        for (size_t i = printed_.size(); i > made; --i)
            printPage_->DeleteObj(printed_[i - 1]);
        printed_.resize(made);
    }
    printPage_->nmCurrentY = Clamp(qint64(printPage_->nmCurrentY) + height);
}

} // namespace zivurozuzidev
