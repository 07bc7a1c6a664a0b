/*
 * Runs data bands over their datasets and prints what belongs to each record. PrintDataBands picks
 * the bands of one level and master and gives each a TDataRun, which calls PrintDataBands again
 * for the details, one level deeper and with the same queue of waiting bands. Headers and master
 * records stay in that queue until a detail prints, so a master without details can still be
 * dropped. KeepBegin and KeepEnd count nested blocks around runs and records; KeepMoveOut lifts an
 * open block off its page stream, and KeepPlaceAgain sets it down at the current place.
 */
#include "platform/runtime/down_cast.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/variant.h"
#include "zivurozuzidev/core/engine/band_aggregates.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/engine/calc_memo.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include <algorithm>
#include <vector>

// The record loops of data bands, groups, keep-together blocks and blank
// rows.
namespace zivurozuzidev {

using platform::Variant;

void TRMPendingBands::Push(TRMBand* band)
{
    // Callers push a footer or header without testing that the band has one. Leaving null out also
    // keeps Count honest, which is read as the sign that something still waits.
    if (band != nullptr)
        Items.push_back(band);
}

void TRMPendingBands::Flush(TRMReportPage* page)
{
    // Emptied before printing, so that a flush reached from ShowBand does not print the same bands
    // again.
    std::vector<TRMBand*> waiting;
    waiting.swap(Items);
    for (TRMBand* band : waiting)
        page->ShowBand(band);
}

void TRMPendingBands::DropLast()
{
    if (!Items.empty())
        Items.pop_back();
}

namespace {

// In a page stream this type byte is followed by the class name of the object. KeepPlaceAgain
// stops reading at a greater value.
constexpr quint8 kAddInTypeId = 100;

bool IsNothing(const Variant& value)
{
    return value.IsNull() || value.IsEmpty();
}

// A condition holds when it gives a value that is true; Null holds neither
// way, so callers decide what Null means.
bool IsFalse(const Variant& value)
{
    return !IsNothing(value) && !value.AsBoolean();
}

bool IsTrue(const Variant& value)
{
    return !IsNothing(value) && value.AsBoolean();
}

qint32 HeightOf(const TRMBand* band)
{
    return band != nullptr ? band->nmHeight() : 0;
}

// Blank rows: the band prints with empty values to fill the page down to
// the footers that follow it.
void AppendBlankRows(TRMReportPage& page, TRMBand& band, bool anyPosition, qint32 reserve, bool checkRoom,
                     bool tableEmpty)
{
    TRMReport& report = *page.ParentReport();
    TRMReport& master = *report.MasterReport();
    TRMDataset* dataset = band.DataSet();
    // Without anyPosition, blank rows come only once the dataset has run out. The calls for a
    // group change or a page condition pass true, since records may still follow there.
    if (!anyPosition && dataset != nullptr && !dataset->Eof())
        return;
    if (!band.Visible())
        return;
    const auto setEmpty = [&report](bool value) { report.Flag_TableEmpty = report.Flag_TableEmpty2 = value; };
    setEmpty(true);
    const platform::TScopeExit restore([&setEmpty, tableEmpty] { setEmpty(tableEmpty); });

    const qint32 columnFooter = HeightOf(page.ParentBandOf(TRMBandType::rmbtColumnFooter));
    // From here reserve holds the footers and one more row. With footers of 300, a column footer
    // of 200 and a row of 500 it is 1000: in one column without a line limit, a room of 1800 takes
    // a row, 1300 takes another, and 800 ends the filling.
    reserve += columnFooter + band.nmHeight();
    const auto room = [&page] { return page.nmCurrentBottomY - page.nmCurrentY; };

    // Rows go on while the band's lines, columns and the room allow, on the
    // page they started on. A row that would leave no room for what must
    // follow it is not added, and neither is one after a row that took no
    // room (a band of no height would go on for ever).
    const auto addRows = [&](qint32 footerRoom) {
        const int startPage = master.PageNo;
        const int lines = band.LinesPerPage();
        const int columns = std::max(1, band.Columns());
        const auto allowed = [&] {
            if (master.PageNo != startPage || master.Terminated() || master.ErrorFlag())
                return false;
            const bool lastColumn = band.CurrentColumn >= columns;
            const bool fits = room() - footerRoom >= reserve;
            // Without a line limit only the room decides, and only once the last column is
            // reached: a line of columns that was begun is filled to its end.
            if (lines < 1)
                return !lastColumn || fits;
            if (band.PrintColumnFirst())
                return band.NowLine < lines * columns && (!lastColumn || (fits && !band.AdjustColumns()));
            if (!lastColumn)
                return true;
            return band.NowLine < lines && fits;
        };
        while (allowed()) {
            const qint32 x = page.nmCurrentX;
            const qint32 y = page.nmCurrentY;
            // On a group change the counters still hold the number of the last record, so they
            // step before the row prints. At the end of a run they have already moved on, so they
            // step after it.
            if (checkRoom) {
                ++band.Positions[0];
                ++band.Positions[1];
            }
            page.ShowBand(&band);
            if (!checkRoom) {
                ++band.Positions[0];
                ++band.Positions[1];
            }
            if (master.PageNo == startPage && page.nmCurrentY <= y && page.nmCurrentX <= x)
                break;
        }
    };

    // reserve less one row is what the footers need. When even that is missing below the last
    // record, keeping room for them here would serve nothing, so reserve shrinks to the row and
    // the column footer.
    if (checkRoom && room() < reserve - band.nmHeight()) {
        // The footers do not fit below this row: the page fills with rows
        // and the footers go to the next page, below more rows.
        reserve = band.nmHeight() + columnFooter;
        addRows(0);
        setEmpty(false);
        const bool atEnd = dataset == nullptr || dataset->Eof();
        // The page change happens with the dataset back on the finished group's last record and
        // the empty flags off, so that bands printed by the change show that record's values and
        // not those of the next group.
        if (!atEnd)
            dataset->Prior();
        page.NewPage();
        if (!atEnd)
            dataset->Next();
        setEmpty(true);
        if (TRMBand* groupFooter = page.FirstBand(TRMBandType::rmbtGroupFooter))
            addRows(groupFooter->nmHeight());
    } else {
        addRows(0);
    }
}

// One run of a data band over its dataset, with its groups, header and
// footer, the details of each record and the breaks its conditions ask for.
class TDataRun {
public:
    // The band must have a dataset, as the reference is taken without a test. PrintDataBands makes
    // sure of it by calling StartDataRun first, which gives false for a band without one.
    TDataRun(TRMReportPage& page, TRMBand& band, TRMPendingBands& pending, int level, bool lastOfList)
        : page_(page)
        , band_(band)
        , pending_(pending)
        , level_(level)
        , lastOfList_(lastOfList)
        , report_(*page.ParentReport())
        , master_(*report_.MasterReport())
        , dataset_(*band.DataSet())
    {
    }

    void Run();

private:
    bool Stopped() const { return master_.Terminated() || master_.ErrorFlag(); }
    bool FirstPass() const { return master_.DoublePass() && !master_.FinalPass(); }
    bool HasDetails() const;
    // The block the page opened, or none on an empty page.
    bool OpenBlock();
    void StartGroups(TRMBand* from);
    void KeepGroupFooters();
    void TestGroupChange();
    // Flushes, breaks the page and prints the band's header again when it
    // asks to be reprinted.
    void BreakAndReprintHeader();
    void CloseGroupBlocks();

    TRMReportPage& page_;
    TRMBand& band_;
    TRMPendingBands& pending_;
    const int level_;
    // Set for the last band in the page's list, whose blank rows at the end also leave room for
    // the report summary.
    const bool lastOfList_;
    TRMReport& report_;
    TRMReport& master_;
    TRMDataset& dataset_;
    bool groupChanged_ = false;
    bool footerBlock_ = false;
    // Starts true so that the first record looks through the groups. If none of them keeps its
    // footer, the later records skip the walk.
    bool trackGroupFooters_ = true;
    // Each entry stands for one block still open on the page, so it is owed exactly one KeepEnd,
    // either at the next record or in CloseGroupBlocks.
    std::vector<TRMBand*> groupBlocks_;
};

bool TDataRun::HasDetails() const
{
    if (page_.Bands.empty())
        return false;
    const TRMSortList& details = page_.Bands[size_t(TRMBandType::rmbtDetailData)];
    return std::any_of(details.Items.begin(), details.Items.end(), [this](const TRMBand* detail) {
        return detail->Level == level_ + 1 && detail->MasterDataBand == &band_;
    });
}

bool TDataRun::OpenBlock()
{
    // KeepBegin does nothing on an empty page, so the count is compared before and after. A
    // KeepEnd for a block that never opened would close an outer one too early.
    const int before = page_.KeepPage_Count;
    page_.KeepBegin();
    return page_.KeepPage_Count > before;
}

void TDataRun::StartGroups(TRMBand* from)
{
    for (TRMBand* group = from; group != nullptr; group = group->NextGroup) {
        // StartDataRun leaves groups at 0, so the first header prints with 1. When a group
        // changes, its own Positions[0] goes on to 2, while the groups after it were set back to 0
        // and start again at 1.
        ++group->Positions[0];
        ++group->Positions[1];
        group->CurrentColumn = 1;
        group->StartPageNo = master_.PageNo;
        pending_.Push(group);
    }
}

void TDataRun::KeepGroupFooters()
{
    if (!trackGroupFooters_)
        return;
    bool any = false;
    for (TRMBand* group = band_.FirstGroup; group != nullptr; group = group->NextGroup) {
        if (!group->KeepFooter())
            continue;
        any = true;
        // The block of the group's previous record closes; this record's
        // opens, so that the group's last record stays with its footer.
        auto open = std::find(groupBlocks_.begin(), groupBlocks_.end(), group);
        if (open != groupBlocks_.end()) {
            groupBlocks_.erase(open);
            page_.KeepEnd();
        }
        if (OpenBlock())
            groupBlocks_.push_back(group);
    }
    trackGroupFooters_ = any;
}

void TDataRun::CloseGroupBlocks()
{
    for (std::size_t i = 0; i < groupBlocks_.size(); ++i)
        page_.KeepEnd();
    groupBlocks_.clear();
}

void TDataRun::BreakAndReprintHeader()
{
    pending_.Flush(&page_);
    page_.NewPage();
    pending_.Flush(&page_);
    TRMBand* header = band_.HeaderBand;
    if (header != nullptr && header->ReprintOnNewPage()) {
        header->DisableBandScript = true;
        header->CurrentColumn = 1;
        page_.ShowBand(header);
    }
}

void TDataRun::TestGroupChange()
{
    if (band_.FirstGroup == nullptr)
        return;
    const bool atEnd = dataset_.Eof();
    TRMBand* changed = RMChangedGroup(report_, band_, atEnd);
    if (changed == nullptr)
        return;
    changed->NowLine = 0;
    groupChanged_ = true;
    if (FirstPass())
        for (TRMBand* group = changed; group != nullptr; group = group->NextGroup)
            RMStoreCalcMemoValues(page_, *group);

    if (band_.AutoAppendBlank() && !band_.AppendBlankOnce()) {
        // Adds up what has to print below the blank rows: the footer of the changed group, those
        // of the groups after it and, at the end of the data, the band's own. Footers of 400 and
        // 300 and a band footer of 500 make 1200.
        qint32 reserve = HeightOf(changed->FooterBand);
        if (atEnd && band_.FooterBand != nullptr)
            reserve += page_.CalcBandHeight(band_.FooterBand);
        for (TRMBand* group = changed->NextGroup; group != nullptr; group = group->NextGroup)
            reserve += HeightOf(group->FooterBand);
        AppendBlankRows(page_, band_, true, reserve, true, report_.Flag_TableEmpty);
    }

    // The footers print while the dataset stands on the group's last record.
    if (!atEnd)
        dataset_.Prior();
    for (TRMBand* group = band_.LastGroup; group != nullptr && group != changed; group = group->PrevGroup) {
        pending_.Push(group->FooterBand);
        for (TRMBand* counted : {group, group->FooterBand}) {
            if (counted == nullptr)
                continue;
            counted->Positions[0] = 0;
            counted->NowLine = 0;
            counted->ForgetLastValues();
        }
    }
    pending_.Push(changed->FooterBand);
    pending_.Flush(&page_);
    // At the end no group follows, so no header is queued and no page is started after the last
    // group.
    if (atEnd)
        return;

    dataset_.Next();
    if (changed->NewPageAfter())
        page_.NewPage();
    StartGroups(changed);
    band_.Positions[0] = 0;
    band_.NowLine = 0;
    band_.ForgetLastValues();
}

void TDataRun::Run()
{
    StartGroups(band_.FirstGroup);
    if (TRMBand* header = band_.HeaderBand) {
        header->CurrentColumn = 1;
        pending_.Push(header);
    }
    if (band_.FooterBand != nullptr)
        RMResetAggregates(report_, *band_.FooterBand);

    const bool hasDetails = HasDetails();
    int repeatCount = 1;
    int repeatIndex = 1;
    bool newRecord = true;
    bool processed = false;
    while ((!dataset_.Eof() && !Stopped()) || repeatIndex < repeatCount) {
        // Handling messages here can bring a request to stop, which is why the state is tested
        // again before the record is touched.
        report_.ProcessBuildMessages();
        // A stop ends repeats of the record too.
        if (Stopped())
            break;

        if (!band_.GroupCondition().isEmpty() && !dataset_.Eof()
            && IsFalse(report_.Parser()->CalcOPZ(band_.GroupCondition()))) {
            dataset_.Next();
            newRecord = true;
            repeatCount = repeatIndex = 1;
            continue;
        }

        if (newRecord) {
            newRecord = false;
            if (band_.OnBeforePrintRecord().Assigned()) {
                std::vector<Variant> arguments{Variant(repeatCount)};
                band_.OnBeforePrintRecord().Invoke(arguments);
                // The handler runs once for a record, not for each repeat. If it leaves 3, the
                // record prints three times before Next; a Null or empty answer keeps the count of
                // 1.
                if (!arguments.empty() && !IsNothing(arguments[0]))
                    repeatCount = arguments[0].AsInteger();
            }
        }

        KeepGroupFooters();
        if (band_.KeepFooter() && band_.FooterBand != nullptr) {
            // The block of the record before closes and a new one opens for this record, so that
            // the last record's block is still open when the footer prints after the loop.
            if (footerBlock_)
                page_.KeepEnd();
            footerBlock_ = OpenBlock();
        }

        processed = true;
        bool printed = true;
        // A master that prints even without details goes out before them. Any other one waits in
        // the queue, and the first detail that prints flushes it, together with the headers before
        // it.
        if (band_.PrintIfSubsetEmpty() && level_ < page_.MaxLevel) {
            pending_.Push(&band_);
            pending_.Flush(&page_);
        } else {
            pending_.Push(&band_);
        }

        if (level_ < page_.MaxLevel && hasDetails) {
            // Record and details form a block of their own only when the whole run is not one
            // already, which NeedDecKeepPageCount tells. A band that breaks the page after each
            // record has no use for one.
            const bool recordBlock = band_.KeepTogether() && !band_.NewPageAfter() && !band_.NeedDecKeepPageCount
                && !page_.EmptyPageFlag && OpenBlock();
            page_.PrintDataBands(&band_, TRMBandType::rmbtDetailData, pending_, level_ + 1);
            if (FirstPass())
                RMStoreCalcMemoValues(page_, band_);
            // No detail record printed: the record prints only when it asks
            // to print without them.
            if (pending_.Count() > 0) {
                if (band_.PrintIfSubsetEmpty()) {
                    pending_.Flush(&page_);
                } else {
                    pending_.DropLast();
                    printed = false;
                }
            }
            if (recordBlock)
                page_.KeepEnd();
            // The detail call left its own, deeper level here. With a base of 1 at level 2 it had
            // set 3, and 2 comes back for the next record.
            page_.NowOutlineLevel = page_.BaseOutlineLevel + level_ - 1;
        } else {
            pending_.Flush(&page_);
        }

        if (repeatIndex < repeatCount) {
            ++repeatIndex;
        } else {
            // The move to the next record has to come before TestGroupChange, which compares
            // against the record that follows and steps back itself for the footers.
            dataset_.Next();
            repeatCount = repeatIndex = 1;
            newRecord = true;
        }

        TestGroupChange();

        if (!groupChanged_ && !band_.NewPageCondition().isEmpty()
            && IsTrue(report_.Parser()->CalcOPZ(band_.NewPageCondition()))) {
            if (band_.AutoAppendBlank())
                AppendBlankRows(page_, band_, true, 0, false, report_.Flag_TableEmpty);
            pending_.Flush(&page_);
            band_.NowLine = 0;
            BreakAndReprintHeader();
        }

        if (printed) {
            ++page_.CurrentPos;
            ++band_.Positions[0];
            ++band_.Positions[1];
            if (!dataset_.Eof() && band_.NewPageAfter() && band_.Visible())
                BreakAndReprintHeader();
        }
    }

    // An empty queue shows that something of the run printed. A run that took no record at all,
    // such as an empty dataset with PrintIfEmpty, also comes here and prints its waiting headers
    // and the footer.
    if (pending_.Count() == 0 || !processed) {
        pending_.Flush(&page_);
        if (band_.AutoAppendBlank() && (band_.AppendBlankOnce() || !groupChanged_)) {
            qint32 reserve = band_.FooterBand != nullptr ? page_.CalcBandHeight(band_.FooterBand) : 0;
            if (lastOfList_)
                reserve += HeightOf(page_.FirstBand(TRMBandType::rmbtReportSummary));
            AppendBlankRows(page_, band_, false, reserve, false, report_.Flag_TableEmpty);
        }
        if (band_.BandType() == TRMBandType::rmbtDetailData && band_.HeaderBand != nullptr && FirstPass())
            RMStoreCalcMemoValues(page_, *band_.HeaderBand);
        page_.ShowBand(band_.FooterBand);
        if (footerBlock_)
            page_.KeepEnd();
    } else {
        // Nothing of the run printed: what waits for it goes too.
        pending_.DropLast();
    }
    CloseGroupBlocks();
}

} // namespace

bool TRMBand::StartDataRun()
{
    TRMDataset* dataset = DataSet();
    if (dataset == nullptr)
        return false;
    dataset->First();
    NowLine = 0;
    // The band starts at 1 because its counters rise after a record prints, while groups start at
    // 0 because StartGroups raises theirs before the header prints.
    Positions[0] = Positions[1] = 1;
    for (TRMBand* group = FirstGroup; group != nullptr; group = group->NextGroup) {
        group->NowLine = 0;
        group->Positions[0] = group->Positions[1] = 0;
        group->ForgetLastValues();
    }
    return !dataset->Eof() || PrintIfEmpty();
}

void TRMBand::ForgetLastValues()
{
    for (TRMReportView* view : Objects.Items)
        if (auto* memo = dynamic_cast<TRMCustomMemoView*>(view)) {
            memo->LastValue.clear();
            memo->LastValue1.clear();
        }
}

void TRMReportPage::PrintDataBands(TRMBand* master, TRMBandType bandType, TRMPendingBands& pending, int level)
{
    TRMReport& masterReport = *ParentReport()->MasterReport();
    NowOutlineLevel = BaseOutlineLevel + level - 1;
    if (Bands.empty())
        return;
    // A copy: printing never changes the lists, but a script may.
    const std::vector<TRMBand*> bands = Bands[size_t(bandType)].Items;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        if (masterReport.Terminated() || masterReport.ErrorFlag())
            break;
        TRMBand* band = bands[i];
        if (band->Level != level || (master != nullptr && band->MasterDataBand != master))
            continue;
        if (!band->StartDataRun())
            continue;

        // The whole run stays together, unless it is the first thing the
        // page prints.
        band->NeedDecKeepPageCount = false;
        // The first band of the top level is left out, as are bands that start a page after each
        // record and so could not stay together. The count is compared so that KeepEnd runs only
        // for a block that really opened.
        if ((level > 1 || i > 0) && band->KeepTogether() && !band->NewPageAfter() && !EmptyPageFlag) {
            const int before = KeepPage_Count;
            KeepBegin();
            band->NeedDecKeepPageCount = KeepPage_Count > before;
        }
        TDataRun(*this, *band, pending, level, i + 1 == bands.size()).Run();
        if (band->NeedDecKeepPageCount)
            KeepEnd();
    }
}

// --- keep-together blocks

namespace {

TRMEndPage* CurrentEndPage(const TRMReportPage& page)
{
    TRMEndPages* endPages = page.EndPages();
    return endPages != nullptr ? endPages->Pages(page.ParentReport()->MasterReport()->PageNo) : nullptr;
}

} // namespace

void TRMReportPage::KeepBegin()
{
    if (EmptyPageFlag)
        return;
    TRMEndPage* endPage = CurrentEndPage(*this);
    if (endPage == nullptr)
        return;
    if (!KeepPage_Stream)
        KeepPage_Stream = std::make_unique<platform::TMemoryStream>();
    if (!KeepPage_OutLines)
        KeepPage_OutLines = std::make_unique<platform::TStringList>();
    // Only the outermost block remembers where it began; an inner one just raises the count. If
    // the outer block starts at stream size 1200, a nested one opened at 1500 still moves together
    // with everything from 1200 on.
    if (KeepPage_Count == 0) {
        KeepPage_SaveStream = &endPage->EndPageStream();
        // Objects are always written at the end of the page's stream.
        KeepPage_SavePos = KeepPage_SaveStream->Size();
        KeepPage_OffsetLeft = nmCurrentX + nmOffsetX;
        KeepPage_OffsetTop = nmCurrentY + nmOffsetY;
    }
    ++KeepPage_Count;
}

void TRMReportPage::KeepEnd()
{
    // KeepMoveOut and KeepPlaceAgain may set the count to zero while a caller still holds a block,
    // so its KeepEnd can arrive with nothing left to close.
    if (KeepPage_Count <= 0)
        return;
    --KeepPage_Count;
    if (KeepPage_Count > 0)
        return;
    // The outline lines of the block join the report's once, when the
    // outermost block closes.
    if (KeepPage_OutLines) {
        if (TRMEndPages* endPages = EndPages())
            for (int i = 0; i < KeepPage_OutLines->Count(); ++i)
                endPages->OutLines().Add(KeepPage_OutLines->Strings(i));
        KeepPage_OutLines->Clear();
    }
    if (KeepPage_Stream)
        KeepPage_Stream->SetSize(0);
    KeepPage_SaveStream = nullptr;
    KeepPage_SavePos = -1;
}

void TRMReportPage::KeepMoveOut()
{
    if (KeepPage_Count <= 0 || KeepPage_SaveStream == nullptr || !KeepPage_Stream)
        return;
    platform::TMemoryStream& pageStream = *KeepPage_SaveStream;
    if (pageStream.Size() <= KeepPage_SavePos) {
        // Nothing was written since the block began: nothing to move.
        KeepPage_Count = 0;
        KeepPage_SaveStream = nullptr;
        KeepPage_SavePos = -1;
        if (KeepPage_OutLines)
            KeepPage_OutLines->Clear();
        return;
    }
    // The whole stream is copied, not just the block, so KeepPage_SavePos is valid in the copy as
    // well. With 5000 bytes and a block from 3200, the page is cut to 3200 and KeepPlaceAgain
    // reads the 1800 bytes from 3200 on.
    KeepPage_Stream->SetSize(0);
    pageStream.SetPosition(0);
    KeepPage_Stream->CopyFrom(pageStream, pageStream.Size());
    pageStream.SetSize(KeepPage_SavePos);
    pageStream.SetPosition(KeepPage_SavePos);
}

void TRMReportPage::KeepPlaceAgain()
{
    if (KeepPage_Count <= 0 || !KeepPage_Stream || KeepPage_SavePos < 0)
        return;
    // Set up before the checks below, so that an early return or a stream that cannot be read to
    // its end also leaves no block open. The outline lines go too, since the loop adds those of
    // the moved objects to the report itself.
    const platform::TScopeExit reset([this] {
        KeepPage_Count = 0;
        KeepPage_SaveStream = nullptr;
        KeepPage_SavePos = -1;
        KeepPage_Stream->SetSize(0);
        if (KeepPage_OutLines)
            KeepPage_OutLines->Clear();
    });
    TRMReport* report = ParentReport();
    TRMEndPages* endPages = EndPages();
    TRMEndPage* endPage = CurrentEndPage(*this);
    if (endPage == nullptr || KeepPage_Stream->Size() <= KeepPage_SavePos)
        return;
    platform::TMemoryStream& out = endPage->EndPageStream();
    out.Seek(0, platform::soEnd);
    platform::TMemoryStream& moved = *KeepPage_Stream;
    moved.SetPosition(KeepPage_SavePos);
    // The block moves as a whole: what stood at the remembered place now
    // stands at the current one, in the page column it goes on in.
    const qint32 dx = nmCurrentX + nmOffsetX - KeepPage_OffsetLeft;
    // A block that began at 24000 and goes on at 3000 gives -21000, so an object at 24500 lands at
    // 3500. Distances within the block stay as they were.
    const qint32 dy = nmCurrentY + nmOffsetY - KeepPage_OffsetTop;
    // Starts at the current height, so the position never moves up, even if no object is placed.
    qint32 bottom = nmCurrentY + nmOffsetY;
    bool placed = false;
    TRMCustomPage holder(report);
    // The records name the pictures of this list, and go on naming them.
    TRMPagePictures* pictures = endPages != nullptr ? &endPages->PagePictures() : nullptr;
    const TRMPagePictures::TReading reading(pictures);
    const TRMPagePictures::TWriting writing(pictures);
    try {
        while (moved.Position() < moved.Size()) {
            const quint8 type = RMReadByte(moved);
            if (type > kAddInTypeId)
                break;
            const QString className = type == kAddInTypeId ? RMReadString(moved) : QString();
            std::unique_ptr<TRMView> created = RMCreateObject(type, className);
            if (!created)
                break;
            created->NeedCreateName = false;
            created->StreamMode = TRMStreamMode::rmsmPrinting;
            auto* view = static_cast<TRMView*>(holder.AddObject(std::move(created)));
            view->LoadFromStream(moved);
            view->SetnmTop(view->nmTop() + dy);
            if (auto* outline = dynamic_cast<TRMOutlineView*>(view)) {
                // An outline entry is not written back to the page. It takes the number of the
                // page the block is now on and joins the report's outline directly.
                outline->PageNo = report->MasterReport()->PageNo;
                if (endPages != nullptr)
                    endPages->OutLines().Add(outline->OutlineText());
            } else {
                view->SetnmLeft(view->nmLeft() + dx);
                RMWriteByte(out, type);
                if (type == kAddInTypeId)
                    RMWriteString(out, className);
                view->SaveToStream(out);
                bottom = std::max(bottom, view->nmTop() + view->nmHeight());
                placed = true;
            }
            // Each object is dropped as soon as it has been written again, so the holder has no
            // more than one at a time, however long the block is.
            holder.Delete(holder.Count() - 1);
        }
    } catch (const std::exception&) {
        // What was read before the damage stays placed.
    }
    // Turned back from a position on the paper to one without the offset, so that the next band
    // starts below the lowest object that was moved.
    nmCurrentY = bottom - nmOffsetY;
    if (placed)
        EmptyPageFlag = false;
}

} // namespace zivurozuzidev
