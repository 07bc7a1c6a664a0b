// Data loops: the walk over a page's data bands and their datasets, with
// data headers and footers, group headers and footers, drill-down groups,
// multi-column rows, line numbers and keep-together of headers, records and
// footers; and the walk over vertical data bands.
#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "vizadivive/engine/engine.h"
#include "vizadivive/model/data/aggregates.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"

namespace vizadivive {

namespace {

// The engine asks the same few classes of every band and object it
// places, several times each: the cached cast answers from the object's
// dynamic type.
template <class T>
T* As(platform::TObject* object)
{
    return platform::DownCast<T>(object);
}

// A filter result of any other type counts as false, so a number 1 or a null leaves the record
// out.
bool IsTrue(const platform::Variant& value)
{
    return value.VarType() == platform::varBoolean && value.AsBoolean();
}

} // namespace

// Nulls the LastValue of the band's memos, so a run of records or a new group starts without a
// value left by the one before.
void TfrxEngine::ClearRepeated(TfrxBand* band)
{
    for (TfrxComponent* c : band->Objects()) {
        if (auto* memo = As<TfrxCustomMemoView>(c))
            memo->LastValue = platform::Variant::Null();
    }
}

void TfrxEngine::NotifyListeners(TfrxBand* band)
{
    // Each listener is looked up just before it is told: one told earlier
    // may have freed another.
    for (int i = 0; i < NotifyCount(); ++i) {
        if (TfrxComponent* listener = NotifyItem(i))
            listener->OnNotify(band);
    }
}

// Tells whether a record has enough below it to be printed, by looking ahead through the nested
// data bands. A band with no sub-bands counts as true, a page with none as false, and a band whose
// details are all empty as false unless printIfEmpty is set. The look-ahead moves the detail
// cursors, so RunDataLoop has to call First on each detail dataset again.
bool TfrxEngine::HasDetailRecords(TfrxComponent* component, bool printIfEmpty)
{
    if (printIfEmpty)
        return true;
    auto* page = As<TfrxReportPage>(component);
    const std::vector<TfrxBand*>& list =
        page != nullptr ? page->SubBands : static_cast<TfrxBand*>(component)->SubBands;
    bool result = list.empty() && page == nullptr;
    for (TfrxBand* b : list) {
        auto* band = static_cast<TfrxDataBand*>(b);
        TfrxDataSet* ds = band->DataSet();
        if (ds == nullptr)
            continue;
        report_->DoNotifyEvent(band, band->OnMasterDetail());
        ds->First();
        while (!ds->Eof()) {
            // The break leaves the record loop but not the band loop, so later detail bands still
            // get their OnMasterDetail event and have their datasets rewound. With details of 0
            // and 2 records the result is false after the first band and true after the second.
            if (HasDetailRecords(band, band->PrintIfDetailEmpty())) {
                result = true;
                break;
            }
            ds->Next();
        }
    }
    return result;
}

// Prints the data bands under a page or a band, calling itself once for each printed record to
// print that record's details. Several locals carry positions between steps: rowTop and
// columnRowPos mark the current row, footerKeepPos the place just before the latest record, and
// headerKeepPos the header of a multi-column band.
void TfrxEngine::RunDataLoop(TfrxComponent* parent)
{
    PumpMessages();
    if (Terminated())
        return;
    TfrxCustomPreviewPages* store = PreviewPages();
    auto* page = As<TfrxReportPage>(parent);
    // This is a copy, so the loop stays valid if SubBands changes while bands are being shown.
    const std::vector<TfrxBand*> list =
        page != nullptr ? page->SubBands : static_cast<TfrxBand*>(parent)->SubBands;
    double rowTop = CurY();
    int footerKeepPos = 0;
    int columnRowPos = 0;
    for (TfrxBand* b : list) {
        auto* band = static_cast<TfrxDataBand*>(b);
        TfrxDataSet* ds = band->DataSet();
        if (ds == nullptr)
            continue;
        ds->First();
        band->LineN = 1;
        band->LineThrough = 1;
        band->SetCurColumn(1);
        bool first = true;
        bool headerKept = false;
        bool printed = false;
        ClearRepeated(band);
        int headerKeepPos = 0;
        double headerKeepTop = 0;
        while (!ds->Eof()) {
            // The header's keep is still open here only when the band also keeps a footer.
            // Reaching another record ends it, while a dataset with a single record leaves it open
            // so that header, record and footer stay together.
            if (headerKept && band->KeepHeader() && band->Header != nullptr) {
                EndKeep(band);
                headerKept = false;
            }
            bool qualifies = true;
            if (!band->Filter().trimmed().isEmpty()) {
                report_->SetCurObject(band->Name());
                qualifies = IsTrue(report_->Calc(band->Filter()));
            }
            // A record that fails either test shows nothing and leaves LineN and LineThrough
            // alone, so line numbers run without gaps and first stays true until a record is
            // really printed.
            if (qualifies && HasDetailRecords(band, band->PrintIfDetailEmpty())) {
                if (first) {
                    if (band->KeepHeader() && band->Header != nullptr) {
                        // keepHeader_ becomes true unless this is still the first band and no
                        // title has been printed. It is cleared again once the record after the
                        // header is placed.
                        if (isFirstBand_)
                            isFirstBand_ = !titlePrinted_;
                        keepHeader_ = !isFirstBand_;
                        if (band->Columns() > 1 && band->CurColumn() == 1) {
                            headerKeepPos = store->GetCurPosition();
                            headerKeepTop = CurY();
                        }
                        StartKeep(band);
                        headerKept = true;
                    }
                    AddToHeaderList(band->Header);
                    ShowBand(band->Header);
                    // A grouped band opens its keep here once and closes it after its last footer.
                    // An ungrouped band opens one for each record and closes it after that
                    // record's details.
                    if (band->KeepTogether() && !headerKept)
                        StartKeep(band);
                } else if (band->Group == nullptr && band->KeepTogether() && !headerKept) {
                    StartKeep(band);
                }
                if (band->Group != nullptr) {
                    if (first)
                        OpenGroupHeaders(band, band->Group, true, 0, false);
                    else
                        CheckGroupChange(band, band->Group, rowTop, columnRowPos, false);
                }
                // Taken before the record is shown, so a keep started later from this position
                // takes in the record along with the footer.
                if (band->KeepFooter())
                    footerKeepPos = store->GetCurPosition();
                if (band->Columns() > 1 && band->CurColumn() == 1)
                    columnRowPos = store->GetCurPosition();
                rowTop = CurY();
                SetCurLine(band->LineN);
                SetCurLineThrough(band->LineThrough);
                ShowBand(band);
                printed = true;
                keepHeader_ = false;
                NotifyListeners(band);
                if (first && band->KeepHeader() && band->Header != nullptr
                    && !(band->KeepFooter() && band->Footer != nullptr)) {
                    EndKeep(band);
                    headerKept = false;
                }
                first = false;
                // Pushed before the details run, so drill names built inside them carry this
                // record's number. The entry is popped after the detail loop, which keeps the path
                // equal to the current nesting.
                hBandNamesTree_.emplace_back(band->Name(), band->LineThrough);
                ++band->LineN;
                ++band->LineThrough;
                AdvanceColumn(band, columnRowPos, headerKeepPos, rowTop, headerKeepTop);
                AddBandOutline(band);
                RunDataLoop(band);
                hBandNamesTree_.pop_back();
                OutlineUp(band);
                isFirstBand_ = false;
                if (band->FooterAfterEach()) {
                    if (!band->KeepFooter()) {
                        ShowBand(band->Footer);
                    } else {
                        // The keep starts at a position already passed, which binds the footer to
                        // the record printed above it.
                        StartKeep(band, footerKeepPos);
                        keepFooter_ = true;
                        ShowBand(band->Footer);
                        EndKeep(band);
                        keepFooter_ = false;
                    }
                }
            }
            if (band->Group == nullptr && band->KeepTogether() && !headerKept)
                EndKeep(band);
            ds->Next();
            // LineN is already one past the last printed record: with a RowCount of 5 the loop
            // stops when LineN reaches 6. A group change sets LineN back to 1, so for a grouped
            // band the count starts again there.
            if ((band->RowCount() != 0 && band->RowCount() < band->LineN) || Terminated())
                break;
        }
        // Posing as the last column makes AdvanceColumn finish the row, so a partly filled row is
        // closed and footers start below its tallest cell.
        if (band->Columns() > 1) {
            band->SetCurColumn(band->Columns());
            AdvanceColumn(band, columnRowPos, headerKeepPos, rowTop, headerKeepTop);
        }
        if (printed) {
            if (band->Group != nullptr)
                CloseGroup(band->Group, 0, band, false);
            if (keeping_)
                RemoveFromHeaderList(band->Header);
            if (!band->FooterAfterEach()) {
                // If the header's keep is still open it already covers the record and the footer,
                // so no second one is started. The EndKeep below closes whichever is open.
                if (band->KeepFooter() && !headerKept)
                    StartKeep(band, footerKeepPos);
                keepFooter_ = true;
                ShowBand(band->Footer);
                if (band->KeepFooter())
                    EndKeep(band);
                keepFooter_ = false;
            }
            RemoveFromHeaderList(band->Header);
            if (band->Group != nullptr && band->KeepTogether())
                EndKeep(band);
        }
        if (Terminated())
            break;
        isFirstBand_ = false;
    }
}

// Opens the groups from the given level inward, outermost first. All counters are set before any
// header is shown, because ApplyDrillState builds its names from LineThrough.
void TfrxEngine::OpenGroupHeaders(TfrxDataBand* band, TfrxBand* chainHead, bool restart, int level, bool vertical)
{
    const std::vector<TfrxBand*> chain = chainHead->SubBands;
    for (size_t i = size_t(level); i < chain.size(); ++i) {
        TfrxBand* group = chain[i];
        if (restart) {
            group->LineN = 1;
            group->LineThrough = 1;
            ClearRepeated(group);
        } else {
            ++group->LineN;
            // The next level restarts its numbering inside the new outer group. Its LineN is set
            // to 0 and raised to 1 by the next pass, while its LineThrough keeps counting, say
            // from 7 to 8.
            if (i + 1 < chain.size())
                chain[i + 1]->LineN = 0;
            ++group->LineThrough;
        }
    }
    band->SetCurColumn(1);
    ApplyDrillState(band, chainHead);
    for (size_t i = size_t(level); i < chain.size(); ++i) {
        auto* group = static_cast<TfrxGroupHeader*>(chain[i]);
        SetCurLine(group->LineN);
        SetCurLineThrough(group->LineThrough);
        report_->SetCurObject(group->Name());
        // CheckGroupChange compares later records with this value.
        group->LastValue = report_->Calc(group->Condition());
        if (!vertical && group->KeepTogether())
            StartKeep(group);
        ShowBand(group);
        if (vertical) {
            AddToVHeaderList(group);
        } else {
            AddBandOutline(group);
            AddToHeaderList(group);
        }
    }
}

// Looks for the outermost group whose condition value has changed, then closes and reopens that
// level and every level inside it. If level 0 of two changes, the footers run 1 then 0 and the
// headers 0 then 1. The result is true when a change was handled.
bool TfrxEngine::CheckGroupChange(TfrxDataBand* band, TfrxBand* chainHead, double rowTop, int columnRowPos,
                                  bool vertical)
{
    ApplyDrillState(band, chainHead);
    const std::vector<TfrxBand*> chain = chainHead->SubBands;
    for (size_t i = 0; i < chain.size(); ++i) {
        auto* group = static_cast<TfrxGroupHeader*>(chain[i]);
        report_->SetCurObject(group->Name());
        if (!(report_->Calc(group->Condition()) != group->LastValue))
            continue;
        if (band->Columns() > 1)
            band->SetCurColumn(band->Columns());
        TfrxDataSet* ds = band->DataSet();
        // The footers show the last record of their group; a cursor that
        // cannot move back leaves them the current one.
        bool movedBack = false;
        try {
            ds->Prior();
            movedBack = true;
        } catch (const platform::Exception&) {
        }
        // Zero tells AdvanceColumn that no header has to move along with the row.
        int noHeaderKeep = 0;
        AdvanceColumn(band, columnRowPos, noHeaderKeep, rowTop, 0);
        CloseGroup(chainHead, int(i), band, vertical);
        // The cursor must be back on the new group's first record before the headers are opened,
        // since their conditions are calculated from it.
        if (movedBack)
            ds->Next();
        OpenGroupHeaders(band, chainHead, false, int(i), vertical);
        // Reset after CloseGroup, which reads LineN as the record count of the group being closed.
        band->LineN = 1;
        ClearRepeated(band);
        return true;
    }
    return false;
}

// Closes groups from the innermost out to the given level, so inner footers come before outer
// ones. The group's keep ends after its footer, which is therefore kept with it.
void TfrxEngine::CloseGroup(TfrxBand* chainHead, int level, TfrxDataBand* band, bool vertical)
{
    const std::vector<TfrxBand*> chain = chainHead->SubBands;
    for (int i = int(chain.size()) - 1; i >= level; --i) {
        auto* group = static_cast<TfrxGroupHeader*>(chain[size_t(i)]);
        if (group->Footer != nullptr) {
            auto* footer = As<TfrxGroupFooter>(group->Footer);
            // LineN is one ahead of the count: after one record it is 2 and the footer is left
            // out, after two it is 3 and the footer is shown.
            if (footer != nullptr && footer->HideIfSingleDataRecord() && band->LineN < 3)
                aggregates_->Reset(footer);
            else
                ShowBand(group->Footer);
        }
        if (vertical) {
            RemoveFromVHeaderList(group);
        } else {
            OutlineUp(group);
            RemoveFromHeaderList(group);
            if (group->KeepTogether())
                EndKeep(group);
        }
    }
}

// Sets the visibility of the data band, inner groups, children and footers from the drill-down
// state. A group is identified by the path of enclosing records plus its own LineThrough: the
// second group G under record 3 of band M is named M.3.G.2.
void TfrxEngine::ApplyDrillState(TfrxDataBand* band, TfrxBand* chainHead)
{
    const std::vector<TfrxBand*> chain = chainHead->SubBands;
    const auto* head = static_cast<TfrxGroupHeader*>(chainHead);
    for (size_t i = 0; i < chain.size(); ++i) {
        auto* group = static_cast<TfrxGroupHeader*>(chain[i]);
        if (!group->DrillDown())
            continue;
        QString name;
        for (const auto& [bandName, record] : hBandNamesTree_)
            name += bandName + QLatin1Char('.') + QString::number(record) + QLatin1Char('.');
        name += group->Name() + QLatin1Char('.') + QString::number(group->LineThrough);
        group->SetDrillName(name);
        const bool listed = report_->DrillState.contains(name, Qt::CaseInsensitive);
        // DrillState lists the groups that differ from their default: a listed group is collapsed
        // if it starts expanded, and expanded if it starts collapsed.
        const bool expanded = group->ExpandDrillDown() ? !listed : listed;
        if (group->Child() != nullptr && !head->ShowChildIfDrillDown())
            group->Child()->SetVisible(expanded);
        for (size_t j = i + 1; j < chain.size(); ++j) {
            chain[j]->SetVisible(expanded);
            if (chain[j]->Footer != nullptr)
                chain[j]->Footer->SetVisible(expanded);
        }
        band->SetVisible(expanded);
        if (!group->ShowFooterIfDrillDown() && group->Footer != nullptr)
            group->Footer->SetVisible(expanded);
        // Going on would let an expanded inner group make the band visible again inside a
        // collapsed outer one.
        if (!expanded)
            break;
    }
}

// Moves on after one cell of a multi-column row. Before the last column it goes back up to rowTop;
// after the last it goes below the tallest cell, held in MaxY. With rowTop 100 and cells ending at
// 140 and 130, the second cell starts at 100 and the next row at 140.
void TfrxEngine::AdvanceColumn(TfrxDataBand* band, int columnRowPos, int& headerKeepPos, double rowTop,
                               double headerKeepTop)
{
    if (band->Columns() <= 1 || !band->Visible())
        return;
    TfrxCustomPreviewPages* store = PreviewPages();
    if (CurY() > band->MaxY)
        band->MaxY = CurY();
    if (band->CurColumn() < band->Columns()) {
        SetCurY(rowTop);
    } else {
        // The row fits if more than a rounding tolerance is left above the page footer; a page of
        // endless height does not need the check.
        if (PageHeight() - FooterHeight() - band->MaxY > 0.0001 || page_->EndlessHeight()) {
            SetCurY(band->MaxY);
        } else if (keeping_) {
            NewColumn();
        } else {
            int position = columnRowPos;
            double blockTop = rowTop;
            // The header moves with its first row if both fit on one page. With the header at 900,
            // the row at 930 and MaxY at 1010, the block is 110 high, and CurY ends 110 below the
            // new column's top.
            if (headerKeepPos > 0
                && (rowTop - headerKeepTop) + (band->MaxY - rowTop) < PageHeight() - FooterHeight()) {
                position = headerKeepPos;
                blockTop = headerKeepTop;
            }
            store->CutObjects(position);
            NewColumn();
            store->PasteObjects(CurX(), CurY());
            SetCurY(CurY() + band->MaxY - blockTop);
        }
        // Cleared through the reference once a row is complete, so later rows move without the
        // header.
        headerKeepPos = 0;
    }
    band->SetCurColumn(band->CurColumn() + 1);
}

// Walks vertical bands and their sub-bands record by record, with the same counters and group
// handling as RunDataLoop but without filters, keeps, columns or a look-ahead for details.
void TfrxEngine::RunVDataLoop(const std::vector<TfrxBand*>& bands)
{
    if (Terminated())
        return;
    for (TfrxBand* b : bands) {
        auto* band = static_cast<TfrxDataBand*>(b);
        TfrxDataSet* ds = band->DataSet();
        if (ds == nullptr)
            continue;
        ds->First();
        band->LineN = 1;
        band->LineThrough = 1;
        band->SetCurColumn(1);
        // The header is shown before the first record sets the current line, so both line values
        // are put to 1 here.
        SetCurLine(1);
        SetCurLineThrough(1);
        ClearRepeated(band);
        bool first = true;
        bool printed = false;
        while (!ds->Eof()) {
            // Being inside the record loop, the header is not shown for an empty dataset.
            if (first) {
                ShowBand(band->Header);
                AddToVHeaderList(band->Header);
            }
            if (band->Group != nullptr) {
                if (first)
                    OpenGroupHeaders(band, band->Group, true, 0, true);
                else
                    CheckGroupChange(band, band->Group, 0, 0, true);
            }
            first = false;
            SetCurLine(band->LineN);
            SetCurLineThrough(band->LineThrough);
            ShowBand(band);
            printed = true;
            NotifyListeners(band);
            ++band->LineN;
            ++band->LineThrough;
            RunVDataLoop(band->SubBands);
            if (band->FooterAfterEach())
                ShowBand(band->Footer);
            ds->Next();
            if ((band->RowCount() != 0 && band->RowCount() < band->LineN) || Terminated())
                break;
        }
        if (band->Group != nullptr)
            CloseGroup(band->Group, 0, band, true);
        if (printed) {
            RemoveFromVHeaderList(band->Header);
            if (!band->FooterAfterEach())
                ShowBand(band->Footer);
        }
        if (Terminated())
            break;
    }
}

} // namespace vizadivive
