/*
 * Prints the columns that cross one row band. PrintCrossBands resets the row's horizontal position
 * and calls CrossDataBands, which loops over the dataset of each cross band, calls itself for
 * detail bands and holds headers, groups and columns in a queue until they are due. PrintCrossCell
 * places the objects that row and column share, moves CrossCurX on by the column's width and
 * updates the totals, after CrossFits has gone to a following page where the column would pass the
 * page's width. CalcCrossBandHeight measures the row over the same columns, with ColumnPos
 * counting them from 1 in both walks.
 */
#include "platform/runtime/down_cast.h"
#include "platform/runtime/variant.h"
#include "zivurozuzidev/core/engine/band_aggregates.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/engine/calc_memo.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/preview_services.h"
#include "zivurozuzidev/core/model/report.h"

#include <algorithm>
#include <climits>

// Cross bands: the columns that repeat from left to right across one print
// of a band, once per record of their datasets, with their headers, footers,
// groups and details; the cells where they cross the band; and the columns
// that run past the page's width, which go on at the same height on the
// following prepared pages.
namespace zivurozuzidev {

namespace {

using Kind = TRMBandType;
using platform::Variant;

bool IsCrossData(const TRMBand* band)
{
    return band->BandType() == Kind::rmbtCrossMasterData || band->BandType() == Kind::rmbtCrossDetailData;
}

bool IsNothing(const Variant& value)
{
    return value.IsNull() || value.IsEmpty();
}

void Fire(const platform::TMethod& handler, TRMView* sender)
{
    if (!handler.Assigned())
        return;
    std::vector<Variant> args{Variant::FromObject(sender)};
    handler.Invoke(args);
}

// Callers add in 64 bits and cut the sum here, so that 2147483647 + 10 stays at 2147483647 instead
// of wrapping round to a negative position.
qint32 Clamped(qint64 value)
{
    return qint32(std::clamp<qint64>(value, INT32_MIN, INT32_MAX));
}

// A cell stands in the object lists of both bands. PrintCrossCell walks the cross band's list and
// asks here whether the row holds the view too.
bool IsCell(const TRMBand* row, const TRMReportView* view)
{
    return std::find(row->Objects.Items.begin(), row->Objects.Items.end(), view) != row->Objects.Items.end();
}

} // namespace

bool TRMReportPage::HasCrossObjects(const TRMBand* band) const
{
    // A view counts when this band lists it but another band is its parent. One with no parent at
    // all does not count.
    for (const TRMReportView* view : band->Objects.Items)
        if (view->ParentBand != nullptr && view->ParentBand != band)
            return true;
    return false;
}

void TRMReportPage::PrintCrossBands(TRMBand* band)
{
    TRMReport* report = ParentReport();
    TRMReport* master = report->MasterReport();
    if (master->CurPreview != nullptr)
        master->CurPreview->NeedRepaint = true;
    Flag_ColumnNewPage = false;
    band->mmColumnXAdjust = 0;
    ColumnPos = 1;
    // CrossFits moves PageNo forward as columns run past the page. A row on page 2 whose columns
    // reach page 4 has to hand 2 back, or the next row would start on page 4.
    const int rowPage = master->PageNo;
    if (band->BandType() == Kind::rmbtPageFooter)
        return;
    report->DoBeginColumn(band);
    band->CrossCurX = 0;
    std::vector<TRMBand*> pending;
    CrossDataBands(band, nullptr, Kind::rmbtCrossMasterData, pending, 1);
    // The rows go on down the page the row began on.
    master->PageNo = rowPage;
    band->mmColumnXAdjust = 0;
}

void TRMReportPage::CrossDataBands(TRMBand* row, TRMBand* masterBand, TRMBandType kind,
                                   std::vector<TRMBand*>& pending, int level)
{
    TRMReport* report = ParentReport();
    TRMReport* master = report->MasterReport();
    if (Bands.empty())
        return;
    const auto stopped = [master] { return master->Terminated() || master->ErrorFlag(); };
    // The queue is emptied before its bands print, so a flush made meanwhile cannot print them
    // twice, and what is queued during the printing waits for the next flush.
    const auto flush = [this, row, &pending] {
        std::vector<TRMBand*> waiting;
        waiting.swap(pending);
        for (TRMBand* band : waiting)
            PrintCrossCell(row, band);
    };
    const std::vector<TRMBand*> bands = Bands[size_t(kind)].Items;
    for (TRMBand* band : bands) {
        if (stopped())
            break;
        if (band->Level != level || (masterBand != nullptr && band->MasterDataBand != masterBand))
            continue;
        if (!band->StartDataRun())
            continue;
        TRMDataset* dataset = band->DataSet();

        const auto startGroups = [&](TRMBand* from) {
            for (TRMBand* group = from; group != nullptr; group = group->NextGroup) {
                ++group->Positions[0];
                ++group->Positions[1];
                group->CurrentColumn = 1;
                group->StartPageNo = master->PageNo;
                pending.push_back(group);
            }
        };
        // A vertical page break the data asks for: the cross header comes
        // again when it asks to.
        const auto breakPage = [&] {
            NewPage();
            flush();
            if (TRMBand* header = band->HeaderBand; header != nullptr && header->ReprintOnNewPage()) {
                header->DisableBandScript = true;
                header->CurrentColumn = 1;
                PrintCrossCell(row, header);
            }
        };

        startGroups(band->FirstGroup);
        if (TRMBand* header = band->HeaderBand) {
            header->CurrentColumn = 1;
            pending.push_back(header);
        }
        if (band->FooterBand != nullptr)
            RMResetAggregates(*report, *band->FooterBand);
        bool hasDetails = false;
        for (TRMBand* detail : Bands[size_t(Kind::rmbtCrossDetailData)].Items)
            hasDetails = hasDetails || (detail->Level == level + 1 && detail->MasterDataBand == band);

        // The handler may ask for a record to print several times. A count of 3 takes repeatIndex
        // through 1, 2 and 3, and the dataset moves on only after the third print. A count of 1 or
        // less still prints the record once, because the count is compared after printing.
        int repeatCount = 1;
        int repeatIndex = 1;
        bool newRecord = true;
        bool processed = false;
        while ((!dataset->Eof() && !stopped()) || repeatIndex < repeatCount) {
            // Here the group condition works as a filter: a false result skips the record before
            // it is counted or printed, while a Null or empty result lets it through.
            if (!band->GroupCondition().isEmpty() && !dataset->Eof()) {
                const Variant condition = report->Parser()->CalcOPZ(band->GroupCondition());
                if (!IsNothing(condition) && !condition.AsBoolean()) {
                    dataset->Next();
                    newRecord = true;
                    repeatCount = repeatIndex = 1;
                    continue;
                }
            }
            if (newRecord) {
                newRecord = false;
                if (band->OnBeforePrintRecord().Assigned()) {
                    std::vector<Variant> arguments{Variant(repeatCount)};
                    band->OnBeforePrintRecord().Invoke(arguments);
                    if (!arguments.empty() && !IsNothing(arguments[0]))
                        repeatCount = arguments[0].AsInteger();
                }
            }

            processed = true;
            bool printed = true;
            // The column joins the queue behind the groups and headers still waiting. When it has
            // to print even without details it goes out at once; otherwise the first detail that
            // prints flushes it, because the nested call works on the same queue.
            pending.push_back(band);
            if (band->PrintIfSubsetEmpty() && level < CrossMaxLevel)
                flush();
            if (level < CrossMaxLevel && hasDetails) {
                CrossDataBands(row, band, Kind::rmbtCrossDetailData, pending, level + 1);
                // Something still waiting means that no detail printed. From group, header, column
                // only the column is taken off, so group and header wait for the next record, and
                // printed keeps the counters from moving.
                if (!pending.empty()) {
                    if (band->PrintIfSubsetEmpty()) {
                        flush();
                    } else {
                        pending.pop_back();
                        printed = false;
                    }
                }
            } else {
                flush();
            }

            if (repeatIndex < repeatCount) {
                ++repeatIndex;
            } else {
                dataset->Next();
                repeatCount = repeatIndex = 1;
                newRecord = true;
            }

            bool groupChanged = false;
            if (band->FirstGroup != nullptr) {
                // The dataset has already moved on, so it stands on the first record of the next
                // group or at the end. Prior takes it back to let the footers see the group's last
                // record, and Next below undoes that; at the end neither step is made.
                const bool atEnd = dataset->Eof();
                if (TRMBand* changed = RMChangedGroup(*report, *band, atEnd)) {
                    groupChanged = true;
                    changed->NowLine = 0;
                    // A cross footer's height still counts where the rows
                    // would keep room for it.
                    if (band->AutoAppendBlank() && atEnd && band->FooterBand != nullptr)
                        CalcBandHeight(band->FooterBand);
                    if (!atEnd)
                        dataset->Prior();
                    // Footers queue from the last group back to the changed one. With groups A, B,
                    // C and a change in A, the order is C, B, A, while startGroups queues the new
                    // headers as A, B, C.
                    for (TRMBand* group = band->LastGroup; group != nullptr && group != changed;
                         group = group->PrevGroup) {
                        if (group->FooterBand != nullptr)
                            pending.push_back(group->FooterBand);
                        for (TRMBand* counted : {group, group->FooterBand})
                            if (counted != nullptr) {
                                counted->Positions[0] = 0;
                                counted->NowLine = 0;
                                counted->ForgetLastValues();
                            }
                    }
                    if (changed->FooterBand != nullptr)
                        pending.push_back(changed->FooterBand);
                    flush();
                    if (!atEnd) {
                        dataset->Next();
                        if (changed->NewPageAfter())
                            breakPage();
                        startGroups(changed);
                        // Positions[0] counts within the group and Positions[1] over the whole
                        // run. The increment after a printed record turns this 0 into 1 for the
                        // first column of the new group.
                        band->Positions[0] = 0;
                        band->NowLine = 0;
                        band->ForgetLastValues();
                    }
                }
            }

            if (!groupChanged && !band->NewPageCondition().isEmpty()) {
                const Variant condition = report->Parser()->CalcOPZ(band->NewPageCondition());
                if (!IsNothing(condition) && condition.AsBoolean()) {
                    flush();
                    band->NowLine = 0;
                    breakPage();
                }
            }

            if (printed) {
                ++CurrentPos;
                ++ColumnPos;
                ++band->Positions[0];
                ++band->Positions[1];
                if (!dataset->Eof() && band->NewPageAfter() && band->Visible())
                    breakPage();
            }
        }

        // An empty queue means that the run printed something. An unprocessed run, such as an
        // empty dataset let through by PrintIfEmpty, prints its waiting headers and its footer
        // too.
        if (pending.empty() || !processed) {
            flush();
            if (band->AutoAppendBlank() && band->FooterBand != nullptr)
                CalcBandHeight(band->FooterBand);
            PrintCrossCell(row, band->FooterBand);
        } else if (!pending.empty()) {
            pending.pop_back();
        }
    }
}

void TRMReportPage::PrintCrossCell(TRMBand* row, TRMBand* cross)
{
    if (cross == nullptr)
        return;
    TRMReport* report = ParentReport();
    TRMReport* master = report->MasterReport();
    // Run on both sides of CrossFits, because starting a page there may print other bands, which
    // would leave the report pointing at them while this column's handlers run.
    const auto settle = [this, report, row, cross] {
        report->CurrentPage = this;
        report->CurrentBand = cross;
        if (IsCrossData(cross))
            cross->AggrBand = row;
    };
    try {
        settle();
        CrossFits(row, cross, true);
        settle();
        if (IsCrossData(cross)) {
            qint32 width = cross->nmWidth();
            report->DoPrintColumn(ColumnPos, width);
            cross->SetnmWidth(width);
            Fire(cross->OnBeforePrint(), cross);
        }
        // In the first of two passes cells are not placed, but their contents are prepared or
        // their handlers run, so that totals and script values build up there as well.
        // AlwayPlaceOnEndPage places them in either pass.
        const bool write = AlwayPlaceOnEndPage || master->FinalPass() || !master->DoublePass();
        for (TRMReportView* cell : cross->Objects.Items) {
            if (master->Terminated())
                break;
            if (!IsCell(row, cell))
                continue;
            report->CurrentView = cell;
            if (!write) {
                if (cell->OutputOnly())
                    continue;
                if (auto* memo = platform::DownCast<TRMCustomMemoView>(cell)) {
                    if (memo->DrawMode == TRMDrawMode::rmdmAll || platform::DownCast<TRMCalcMemoView>(memo) != nullptr)
                        memo->PrepareContent();
                } else {
                    Fire(cell->OnBeforePrint(), cell);
                }
                continue;
            }
            const qint32 left = cell->nmLeft();
            const qint32 top = cell->nmTop();
            // The view is moved to its place on the page only while it is written. With CrossCurX
            // 5000, offset 1000, nmCurrentX 0 and left 200 it is placed at 6200, and then gets 200
            // back for the next column.
            cell->SetnmLeft(Clamped(qint64(row->CrossCurX) + nmOffsetX + nmCurrentX + left));
            cell->SetnmTop(Clamped(qint64(row->nmTop()) + nmOffsetY + top));
            if (platform::TStream* stream = TargetStream())
                cell->PlaceOnEndPage(*stream);
            cell->SetnmLeft(left);
            cell->SetnmTop(top);
            EmptyPageFlag = false;
        }
        // The position moves on whether or not a cell was placed, so that a pass that writes
        // nothing still reaches its page breaks by the widths of the columns.
        row->CrossCurX = Clamped(qint64(row->CrossCurX) + cross->nmWidth());
        if (IsCrossData(cross)) {
            RMUpdateAggregates(*report, *cross);
            // The row's totals of this column take the row's record in.
            if (row->BandType() == Kind::rmbtMasterData || row->BandType() == Kind::rmbtDetailData)
                RMUpdateColumnAggregates(*report, *row, ColumnPos);
        }
        // As a printed band does: a group header records the values its
        // group's change is tested against, a footer starts its totals anew.
        RMResetAggregates(*report, *cross);
    } catch (const std::exception& failure) {
        report->HandleBuildError(failure);
    }
}

bool TRMReportPage::CrossFits(TRMBand* row, TRMBand* cross, bool canMove)
{
    TRMReport* master = ParentReport()->MasterReport();
    // With a page width of 20000 and CrossCurX at 18000, a column of 3000 would end at 21000 and
    // has to move: 18000 is added to mmColumnXAdjust and the column starts at 0. A column that
    // ends exactly at 20000 still fits.
    if (qint64(nmPageWidth()) >= qint64(row->CrossCurX) + cross->nmWidth())
        return true;
    // Not even a whole page holds the column: it starts the page anyway.
    if (!canMove || row->CrossCurX == 0)
        return row->CrossCurX == 0;
    cross->CurrentColumn = 1;
    Flag_ColumnNewPage = true;
    row->mmColumnXAdjust = Clamped(qint64(row->mmColumnXAdjust) + row->CrossCurX);
    row->CrossCurX = 0;
    // A page after this one may already exist, made by an earlier row that ran over, and is then
    // only stepped onto. Otherwise one is started, and nmCurrentY is put back because the row has
    // to go on at the height it had.
    if (master->PageNo + 1 < EndPages()->Count()) {
        ++master->PageNo;
    } else {
        const qint32 y = nmCurrentY;
        NewColumnOrPage(row);
        ForgetRepeatedValues();
        nmCurrentY = y;
    }
    return false;
}

// A stretched band with cells is as high as its tallest text over every
// column of the first cross data band's records.
qint32 TRMReportPage::CalcCrossBandHeight(TRMBand* band)
{
    TRMReport* report = ParentReport();
    for (TRMReportView* view : band->Objects.Items) {
        view->mmOldTop = view->nmTop();
        view->mmOldHeight = view->nmHeight();
    }
    TRMBand* crossMaster = FirstBand(Kind::rmbtCrossMasterData);
    TRMDataset* dataset = crossMaster != nullptr ? crossMaster->DataSet() : nullptr;
    if (dataset == nullptr)
        return band->nmHeight();
    // Starts from the band's own height, so the result is never less. For a band of 500 with a
    // stretched view at top 100 whose texts need 300 and 900, the height stays 500 after the first
    // column and becomes 1000 after the second.
    qint64 height = band->nmHeight();
    ColumnPos = 1;
    report->DoBeginColumn(band);
    dataset->First();
    while (!dataset->Eof() && !report->MasterReport()->Terminated()) {
        qint32 width = 0;
        report->DoPrintColumn(ColumnPos, width);
        report->CurrentBand = crossMaster;
        for (TRMReportView* view : band->Objects.Items) {
            auto* stretchable = platform::DownCast<TRMStretcheableView>(view);
            if (stretchable == nullptr)
                continue;
            const qint32 needed = stretchable->CalcHeight();
            if (view->Stretched()) {
                view->UseBandHeight = true;
                height = std::max<qint64>(height, qint64(view->nmTop()) + needed);
            }
            // Cells are drawn whole, each column with its own text.
            stretchable->DrawMode = TRMDrawMode::rmdmAll;
        }
        report->CurrentBand = band;
        ++ColumnPos;
        dataset->Next();
    }
    ColumnPos = 1;
    return Clamped(height);
}

} // namespace zivurozuzidev
