/*
 * Builds a report: it ties the bands of each page into trees, walks the dataset records and sends
 * the bands to the prepared-pages store. Run leads the way: Initialize prepares the trees,
 * BuildAllPages goes over the pages once, or twice with double pass, and Finalize drops the state
 * of the run. One page goes through BuildPage, ProducePage, StartPage, the data loop and EndPage,
 * while NewPage and NewColumn close the current page or column and open the next. These steps
 * share the cursor (CurX, CurY, CurColumn), the list of headers to reprint, and the keep state,
 * which lets a block already placed be cut from the store and pasted after the break.
 */
#include "vizadivive/engine/engine.h"

#include "vizadivive/engine/preview_pages.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/widgets/forms.h"
#include "platform/runtime/process.h"
#include "platform/runtime/scope_guards.h"
#include "vizadivive/model/data/aggregates.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"

#include <QtMath>
#include <algorithm>
#include <exception>
#include <map>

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

// The key bands are ordered by: their position as "%9.2f" text, so bands
// compare as the text list of the original layout does.
QString PositionKey(double value)
{
    // The padding with spaces makes text order equal numeric order for values from zero up: 95.5
    // gives four spaces and "95.50", 120 gives three spaces and "120.00", and a space sorts before
    // a digit. Positions that round to the same hundredth get equal keys.
    return QString::asprintf("%9.2f", value);
}

QString BandError(const QString& key, const TfrxBand* band)
{
    return frxResources().Get(key) + QLatin1Char(' ') + band->Name();
}

} // namespace

// --- TfrxHeaderList --------------------------------------------------------

void TfrxHeaderList::RemoveItem(TfrxBand* band)
{
    // Just the first entry of the band goes, and a band that is not listed changes nothing.
    // AddPage blanks the title's entry by setting its Band to null, so a later removal of the
    // title may find no match.
    auto it = std::find_if(items_.begin(), items_.end(), [band](const TfrxHeaderListItem& i) { return i.Band == band; });
    if (it != items_.end())
        items_.erase(it);
}

// --- TfrxEngine: construction ----------------------------------------------

const platform::TClassInfo& TfrxEngine::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxEngine"), TfrxCustomEngine::StaticClassInfo(), {});
    return info;
}

TfrxEngine::TfrxEngine(TfrxReport* report)
    : TfrxCustomEngine(report), report_(report), aggregates_(std::make_unique<TfrxAggregateList>(report))
{
    // PumpMessages reads the elapsed time on its first call, so the timer has to run before any
    // record is processed.
    pumpTimer_.start();
}

// Defined here, where aggregates.h is included, because the unique_ptr needs the complete
// TfrxAggregateList to delete it.
TfrxEngine::~TfrxEngine() = default;

// --- geometry --------------------------------------------------------------

double TfrxEngine::GetPageHeight() const
{
    // An endless page is as tall as its content so far plus its footers. With CurY at 500 and a
    // page footer of 40 the height is 540, so EndPage puts that footer at 500, right below the
    // content.
    if (page_ != nullptr && page_->EndlessHeight())
        return const_cast<TfrxEngine*>(this)->FooterHeight() + CurY();
    return pageHeight_;
}

double TfrxEngine::HeaderHeight()
{
    if (page_ == nullptr)
        return 0;
    double result = 0;
    for (const platform::TClassInfo* cls : {&TfrxColumnHeader::StaticClassInfo(), &TfrxPageHeader::StaticClassInfo()}) {
        // Child bands print below their header, so the whole chain counts. The heights are the
        // bands' current Height values; nothing is measured here.
        for (TfrxBand* band = page_->FindBand(*cls); band != nullptr; band = band->Child())
            result += band->Height();
    }
    return result;
}

double TfrxEngine::FooterHeight()
{
    if (page_ == nullptr)
        return 0;
    double result = 0;
    // Unlike HeaderHeight, this adds the two footer bands alone, without their children. A page
    // that lacks one of them adds nothing for it.
    if (TfrxBand* band = page_->FindBand(TfrxColumnFooter::StaticClassInfo()))
        result += band->Height();
    if (TfrxBand* band = page_->FindBand(TfrxPageFooter::StaticClassInfo()))
        result += band->Height();
    return result;
}

double TfrxEngine::FreeSpace()
{
    // A huge constant stands for "no limit", because the height of an endless page follows the
    // cursor and would leave no room at all.
    if (page_ != nullptr && page_->EndlessHeight())
        return 1e6;
    // EndPage leaves prevFooterHeight_ set after a last page, and AddPage clears it. It is thus
    // non-zero while a report page continues on the page before it, where that page's footer
    // already stands. With a height of 1000, a footer of 50 and CurY at 300, 650 remain.
    if (prevFooterHeight_ != 0)
        return PageHeight() - prevFooterHeight_ - CurY();
    return PageHeight() - FooterHeight() - CurY();
}

platform::Variant TfrxEngine::GetAggregateValue(const QString& name, const QString& expression, TfrxComponent* band,
                                                int flags)
{
    return aggregates_->GetValue(curBand_, CurVColumn(), name, expression, As<TfrxBand>(band), flags);
}

double TfrxEngine::ColumnOffset(int column) const
{
    const platform::TStrings* positions = page_->ColumnPositions();
    // Columns count from 1 and the position list from 0. A listed position wins; otherwise columns
    // of equal width are assumed, so column 3 with a width of 60 starts at 120 * fr01cm, and
    // column 1 at 0.
    if (column >= 1 && column <= positions->Count())
        return frxTextToFloat(positions->Strings(column - 1)) * fr01cm;
    return (column - 1) * page_->ColumnWidth() * fr01cm;
}

bool TfrxEngine::IsSubReportPage(const TfrxReportPage* page) const
{
    // Each call scans all objects of the report. A page is a subreport page as soon as one
    // subreport object points to it; BuildPageSet leaves such pages out and BuildPage hands them
    // to RunSubReportPage.
    for (TfrxComponent* object : report_->AllObjects()) {
        if (auto* subreport = As<TfrxSubreport>(object); subreport != nullptr && subreport->SubPage() == page)
            return true;
    }
    return false;
}

bool TfrxEngine::Terminated() const
{
    return report_->Terminated();
}

void TfrxEngine::PumpMessages()
{
    if (report_->EngineOptions()->EnableThreadSafe())
        return;
    // A pump per record costs more than the record itself; a few
    // milliseconds between pumps keep the window responsive all the same.
    if (pumpTimer_.elapsed() < 10)
        return;
    pumpTimer_.restart();
    platform::ProcessMessages();
}

// Page sizes and column memory are kept by the prepared pages of this
// library; another store goes without them.
void TfrxEngine::UpdatePageDimensions(double width, double height)
{
    if (auto* store = As<TfrxPreviewPages>(PreviewPages()))
        store->UpdatePageDimensions(page_, width, height);
}

void TfrxEngine::UpdatePageLastColumn(int column, bool reset, double columnX)
{
    if (auto* store = As<TfrxPreviewPages>(PreviewPages()))
        store->UpdatePageLastColumn(column, columnX, reset);
}

void TfrxEngine::GetLastColumnPos(int& column, double& columnX)
{
    // Zeros stay in place when the store is of another class. StartPage reads column 0 as "go on
    // below the last content, at the left edge".
    column = 0;
    columnX = 0;
    if (auto* store = As<TfrxPreviewPages>(PreviewPages()))
        store->GetLastColumnPos(column, columnX);
}

// --- run -------------------------------------------------------------------

bool TfrxEngine::Run(bool runDialogs, bool, TfrxComponent* page)
{
    // A component that is not a report page becomes null here, and null means all report pages.
    auto* onlyPage = As<TfrxReportPage>(page);
    if (!Initialize()) {
        Finalize();
        return false;
    }
    bool result = false;
    std::exception_ptr failure;
    try {
        for (int i = 0; i < report_->DataSets().Count(); ++i) {
            if (TfrxDataSet* ds = report_->DataSets().Items(i)->DataSet()) {
                ds->ReportRef = report_;
                ds->Initialize();
            }
        }
        report_->DoNotifyEvent(report_, report_->OnStartReport);
        // Cancelled dialogs skip the build and leave the result false, but OnStopReport and
        // Finalize below still run.
        if (!runDialogs || RunDialogs()) {
            TfrxCustomPreviewPages* store = PreviewPages();
            std::vector<TfrxReportPage*> pages;
            if (onlyPage != nullptr) {
                pages.push_back(onlyPage);
            } else {
                for (TfrxComponent* c : report_->Objects()) {
                    if (auto* p = As<TfrxReportPage>(c))
                        pages.push_back(p);
                }
            }
            // The store and the aggregates learn of all these pages before the pass begins,
            // invisible ones and subreport pages included.
            for (TfrxReportPage* p : pages) {
                page_ = p;
                store->AddSourcePage(p);
                aggregates_->AddItems(p);
            }
            const bool doublePass = report_->EngineOptions()->DoublePass();
            // With a single pass that pass is the final one. With double pass the first is a trial
            // that counts pages, and the total stays 0 until it ends.
            SetFinalPass(!doublePass);
            SetTotalPages(0);
            store->BeginPass();
            int lastColumn = 0;
            double lastColumnX = 0;
            // Pages from an earlier run may already be in the store. The first pass overwrites
            // their last column position, so it is saved here and put back once the first-pass
            // pages are cleared; the second pass then starts from the same place.
            if (store->Count() > 0 && doublePass)
                GetLastColumnPos(lastColumn, lastColumnX);
            BuildAllPages(onlyPage);
            if (doublePass && !Terminated()) {
                // The page count has to be read before ClearFirstPassPages takes those pages out;
                // this is the total the second pass prints.
                SetTotalPages(store->Count());
                store->SetCurPage(store->Count() - 1);
                // Still in the first pass, so that clearing its pages closes
                // the last group of logical page numbers with its total.
                store->ClearFirstPassPages();
                if (store->CurPage() >= 0)
                    UpdatePageLastColumn(lastColumn, true, lastColumnX);
                // Without this the second pass would add to the sums of the first: three records
                // of 10 would end as 60 instead of 30. The items registered by AddItems are needed
                // again and are not added a second time.
                aggregates_->ClearValues();
                SetFinalPass(true);
                BuildAllPages(onlyPage);
            }
            result = !Terminated();
        }
    } catch (...) {
        // The exception is held back so that OnStopReport and Finalize run before the caller sees
        // it. An exception from OnStopReport counts only when none came before it.
        failure = std::current_exception();
    }
    try {
        report_->DoNotifyEvent(report_, report_->OnStopReport);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    Finalize();
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

bool TfrxEngine::Initialize()
{
    TfrxCustomPreviewPages* store = PreviewPages();
    if (store == nullptr) {
        report_->Errors().append(QStringLiteral("The report has no prepared-pages store"));
        return false;
    }
    prevFooterHeight_ = 0;
    store->Initialize();
    store->SetAddPageAction(apAdd);
    SetStartDate(platform::Date());
    SetStartTime(platform::Now());
    SetRunning(true);
    keeping_ = false;
    keepBand_ = nullptr;
    SetCurVColumn(0);
    outputTo_ = nullptr;
    aggregates_->Clear();
    runningSubPages_.clear();
    hBandNamesTree_.clear();

    std::vector<TfrxReportPage*> pages;
    for (TfrxComponent* c : report_->Objects()) {
        if (auto* p = As<TfrxReportPage>(c))
            pages.push_back(p);
    }
    for (TfrxReportPage* p : pages) {
        page_ = p;
        // The horizontal bands go first, because that call moves cells into the vertical bands. In
        // the reverse order the shift trees of the vertical bands would be built without those
        // cells.
        PrepareBands(p, false);
        PrepareBands(p, true);
    }
    TfrxDataSet* reportDataSet = report_->DataSet();
    for (TfrxReportPage* p : pages) {
        // One dataset has one cursor. If an outer and an inner loop shared it, the inner loop
        // would run it to the end and the outer one would stop after its first record.
        if (reportDataSet != nullptr && reportDataSet == p->DataSet()) {
            report_->Errors().append(QStringLiteral("Cannot use the same dataset for Report.DataSet and Page.DataSet"));
            break;
        }
        // Only the top-level bands are compared here. PrepareBands puts nothing but data bands
        // into this list, which the cast below relies on.
        for (TfrxBand* band : p->SubBands) {
            TfrxDataSet* ds = static_cast<TfrxDataBand*>(band)->DataSet();
            if (ds == nullptr)
                continue;
            if (ds == reportDataSet) {
                report_->Errors().append(QStringLiteral("Cannot use the same dataset for Report.DataSet and Band.DataSet"));
                break;
            }
            if (ds == p->DataSet()) {
                report_->Errors().append(QStringLiteral("Cannot use the same dataset for Page.DataSet and Band.DataSet"));
                break;
            }
        }
    }
    // The result is whether the error list is empty, so the messages PrepareBands added fail the
    // run, and so does an entry that was there before.
    return report_->Errors().isEmpty();
}

void TfrxEngine::Finalize()
{
    // A failure in a dataset is held until the store is finished and the pointers of the run are
    // dropped, then thrown on. Run also comes here after a failed Initialize, so the store may be
    // null.
    std::exception_ptr failure;
    try {
        for (int i = 0; i < report_->DataSets().Count(); ++i) {
            if (TfrxDataSet* ds = report_->DataSets().Items(i)->DataSet())
                ds->Finalize();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (TfrxCustomPreviewPages* store = PreviewPages())
        store->Finish();
    SetRunning(false);
    // The report reloads its template after a run: nothing of this one may
    // be reached from a script call afterwards.
    page_ = nullptr;
    curBand_ = nullptr;
    lastBandOnPage_ = nullptr;
    keepBand_ = nullptr;
    keeping_ = false;
    RestoreFaulted(nullptr);
    vMasterBand_ = nullptr;
    headerList_.Clear();
    vHeaderList_.clear();
    aggregates_->Clear();
    runningSubPages_.clear();
    keepOutline_ = nullptr;
    if (failure)
        std::rethrow_exception(failure);
}

void TfrxEngine::PrepareBands(TfrxReportPage* page, bool vertical)
{
    // Alignment comes first because the matching of cells and the order of the bands below both
    // read positions. After that each step claims bands from one ordered list, and a band nobody
    // claims is reported as an error.
    page->AlignChildren();
    std::vector<TfrxBand*>& topLevel = vertical ? page->VSubBands : page->SubBands;
    topLevel.clear();

    std::vector<TfrxBand*> bands;
    std::vector<TfrxBand*> vBands;
    for (TfrxComponent* c : page->Objects()) {
        if (auto* band = As<TfrxBand>(c)) {
            if (band->Vertical())
                vBands.push_back(band);
            if (band->Vertical() == vertical)
                bands.push_back(band);
        }
    }
    for (TfrxBand* band : bands) {
        band->SubBands.clear();
        band->Header = nullptr;
        band->Footer = nullptr;
        band->Group = nullptr;
        band->HasVBands = false;
        // A data band with, say, RowCount 5 and no dataset gets its virtual dataset, so later code
        // can loop over it like any other. With neither dataset nor rows it stays without one and
        // is left out of the tree below.
        if (auto* dataBand = As<TfrxDataBand>(band);
            dataBand != nullptr && dataBand->DataSet() == nullptr && dataBand->RowCount() > 0) {
            dataBand->SetDataSet(dataBand->VirtualDataSet());
            dataBand->VirtualDataSet()->Initialize();
        }
        // Cells of vertical bands move into them first, so the band's
        // shift tree holds only what stays in the band.
        if (!vertical && As<TfrxOverlay>(band) == nullptr) {
            // A copy is needed, because SetParent takes objects out of the band while the loop
            // runs.
            const std::vector<TfrxComponent*> objects = band->Objects();
            for (TfrxComponent* object : objects) {
                for (TfrxBand* vBand : vBands) {
                    // The object must lie wholly between the edges of the vertical band, give or
                    // take 0.0001 for rounding. With a vertical band at 100 and 50 wide, an object
                    // at 110 and 30 wide moves in and its Left becomes 10. The first band that
                    // fits takes it, and FOriginalBand keeps the way back.
                    if (object->Left() >= vBand->Left() - 0.0001
                        && vBand->Left() + vBand->Width() + 0.0001 >= object->Left() + object->Width()) {
                        band->HasVBands = true;
                        object->SetParent(vBand);
                        object->FOriginalBand = band;
                        object->SetLeft(object->Left() - vBand->Left());
                        break;
                    }
                }
            }
        }
        PrepareShiftTree(band);
    }

    // Ordered by position; two bands at one position keep their object order.
    std::vector<std::pair<QString, TfrxBand*>> ordered;
    for (TfrxBand* band : bands) {
        const int number = band->BandNumber();
        // Whatever enters this list must be claimed by a step below or ends as an error, so bands
        // that are fetched by class through FindBand have to stay out of it.
        if (number >= 4 && number <= 13)
            ordered.emplace_back(PositionKey(vertical ? band->Left() : band->Top()), band);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    std::vector<TfrxBand*> list;
    for (const auto& entry : ordered)
        list.push_back(entry.second);
    auto compact = [&list] { list.erase(std::remove(list.begin(), list.end(), nullptr), list.end()); };
    QStringList& errors = report_->Errors();

    // Groups.
    for (size_t i = 0; i < list.size(); ++i) {
        auto* group = As<TfrxGroupHeader>(list[i]);
        if (group == nullptr)
            continue;
        // The first header of a run stands for the whole run. For G1, G2, D the list of G1 becomes
        // G1, G2, and D gets G1 as its Group; G2 is not visited as a start of its own, because the
        // index jumps on to D.
        group->SubBands.assign(1, group);
        size_t j = i + 1;
        while (j < list.size() && As<TfrxGroupHeader>(list[j]) != nullptr)
            group->SubBands.push_back(list[j++]);
        while (j < list.size() && As<TfrxDataBand>(list[j]) == nullptr)
            ++j;
        if (j < list.size())
            list[j]->Group = group;
        else
            errors.append(BandError(QStringLiteral("enUnconnGroup"), group));
        i = j == list.size() ? j : j - 1;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        if (As<TfrxGroupFooter>(list[i]) == nullptr)
            continue;
        // Searching upwards for the nearest free header pairs nested groups from the inside out.
        // In G1, G2, D, F2, F1 the footer F2 takes G2, which is then blanked, so F1 goes on to G1.
        for (size_t k = i; k-- > 0;) {
            if (As<TfrxGroupHeader>(list[k]) != nullptr) {
                list[k]->Footer = list[i];
                list[k] = nullptr;
                list[i] = nullptr;
                break;
            }
        }
    }
    // A group footer is optional, so headers left without one go quietly; their link to the data
    // band was made above. A leftover footer has no header and is an error.
    for (TfrxBand*& band : list) {
        if (As<TfrxGroupHeader>(band) != nullptr)
            band = nullptr;
    }
    compact();
    for (TfrxBand*& band : list) {
        if (As<TfrxGroupFooter>(band) != nullptr) {
            errors.append(BandError(QStringLiteral("enUnconnGFooter"), band));
            band = nullptr;
        }
    }
    compact();

    // Headers and footers.
    for (size_t i = 0; i < list.size(); ++i) {
        if (As<TfrxDataBand>(list[i]) == nullptr)
            continue;
        // Only direct neighbours count. The groups were taken out and the gaps closed above, so in
        // H, G, D, F the header H now stands right before D.
        if (i > 0 && As<TfrxHeader>(list[i - 1]) != nullptr) {
            list[i]->Header = list[i - 1];
            list[i - 1] = nullptr;
        }
        if (i + 1 < list.size() && As<TfrxFooter>(list[i + 1]) != nullptr) {
            list[i]->Footer = list[i + 1];
            list[i + 1] = nullptr;
        }
    }
    for (TfrxBand*& band : list) {
        if (As<TfrxHeader>(band) != nullptr || As<TfrxFooter>(band) != nullptr) {
            errors.append(BandError(QStringLiteral("enUnconnHeader"), band));
            band = nullptr;
        }
    }
    compact();

    // The tree of data bands.
    std::function<void(TfrxBand*, size_t)> collect = [&](TfrxBand* master, size_t from) {
        // Takes the bands whose number is exactly one higher, and stops at a band of the master's
        // own level or a lower number. For levels 1, 2, 3, 2, 1 the first band gets both bands of
        // level 2, the recursion gives the level 3 band to the first of them, and the last band
        // ends the search. A band that skips a level stays in the list and is reported.
        const int number = master->BandNumber();
        for (size_t i = from; i < list.size(); ++i) {
            TfrxBand* band = list[i];
            if (band == nullptr)
                continue;
            if (band->BandNumber() == number + 1) {
                list[i] = nullptr;
                // A band without a dataset is claimed but hung nowhere, so it and the details
                // collected under it do not print and raise no error.
                if (static_cast<TfrxDataBand*>(band)->DataSet() != nullptr)
                    master->SubBands.push_back(band);
                if (As<TfrxDataBand6>(band) == nullptr)
                    collect(band, i + 1);
            } else if (band->BandNumber() <= number) {
                return;
            }
        }
    };
    for (size_t i = 0; i < list.size(); ++i) {
        TfrxBand* band = list[i];
        if (band == nullptr || As<TfrxMasterData>(band) == nullptr)
            continue;
        list[i] = nullptr;
        if (static_cast<TfrxDataBand*>(band)->DataSet() != nullptr)
            topLevel.push_back(band);
        collect(band, i + 1);
    }
    for (TfrxBand* band : list) {
        if (band != nullptr)
            errors.append(BandError(QStringLiteral("enBandPos"), band));
    }
}

bool TfrxEngine::RunDialogs()
{
    // A script handler replaces the dialogs altogether. It answers through its parameter, which
    // starts as true, so a handler that leaves it alone lets the report go on.
    if (!report_->OnRunDialogs.trimmed().isEmpty()) {
        platform::Variant params = platform::VarArrayOf({platform::Variant(true)});
        report_->DoParamEvent(report_->OnRunDialogs, params, false);
        return platform::VarArrayGet(params, {0}).AsBoolean();
    }
    for (TfrxComponent* c : report_->Objects()) {
        auto* dialog = As<TfrxDialogPage>(c);
        if (dialog == nullptr || !dialog->Visible())
            continue;
        platform::TForm* form = dialog->DialogForm();
        if (form != nullptr)
            form->SetBorderStyle(platform::TBorderStyle(dialog->BorderStyle()));
        // A dialog with nothing on it is not shown. Without a form the page's own objects decide
        // that.
        if (form != nullptr ? form->ControlCount() == 0 : dialog->Objects().empty())
            continue;
        if (OnRunDialog)
            OnRunDialog(dialog);
        else
            dialog->ShowModal();
        // Cancel in one dialog also skips the dialogs after it and stops the run.
        if (dialog->ModalResult() == platform::mrCancel)
            return false;
    }
    return true;
}

// --- pages -----------------------------------------------------------------

void TfrxEngine::BuildAllPages(TfrxReportPage* onlyPage)
{
    firstReportPage_ = true;
    // A title or a page header prints before any data band has moved a
    // cursor: it reads each dataset's first record, not the record where
    // filling the dataset, or the pass before, left the cursor.
    for (int i = 0; i < report_->DataSets().Count() && !Terminated(); ++i) {
        // A dataset whose range begins at the current record is left alone, since moving its
        // cursor would change where the range starts.
        if (TfrxDataSet* ds = report_->DataSets().Items(i)->DataSet(); ds != nullptr && ds->RangeBegin() != rbCurrent)
            ds->First();
    }
    if (TfrxDataSet* ds = report_->DataSet()) {
        ds->First();
        // The whole set of pages repeats for each record of the report's dataset: 3 records and 2
        // pages make 6 page builds.
        while (!ds->Eof() && !Terminated()) {
            BuildPageSet(onlyPage);
            ds->Next();
        }
    } else {
        BuildPageSet(onlyPage);
    }
}

void TfrxEngine::BuildPageSet(TfrxReportPage* onlyPage)
{
    if (onlyPage != nullptr) {
        // A page asked for by name of the caller is built even when it is not visible, and a
        // subreport page goes through RunSubReportPage.
        BuildPage(onlyPage);
        firstReportPage_ = false;
        return;
    }
    for (TfrxComponent* c : report_->Objects()) {
        if (Terminated())
            break;
        auto* page = As<TfrxReportPage>(c);
        if (page == nullptr)
            continue;
        if (page->Visible() && !IsSubReportPage(page))
            BuildPage(page);
        firstReportPage_ = false;
    }
}

void TfrxEngine::BuildPage(TfrxReportPage* page)
{
    if (IsSubReportPage(page)) {
        RunSubReportPage(page);
        return;
    }
    page_ = page;
    isFirstBand_ = true;
    titlePrinted_ = false;
    report_->SetCurObject(page->Name());
    report_->DoNotifyEvent(page, page->OnBeforePrint);
    // The page's dataset takes precedence over PageCount: one produced page run per record, or
    // else PageCount runs. The before and after events fire once around all of them.
    if (TfrxDataSet* ds = page->DataSet()) {
        ds->First();
        while (!ds->Eof() && !Terminated()) {
            ProducePage(page);
            ds->Next();
        }
    } else {
        for (int i = 0; i < page->PageCount() && !Terminated(); ++i)
            ProducePage(page);
    }
    // Named again because printing changes the current object, for example in the outline methods.
    report_->SetCurObject(page->Name());
    report_->DoNotifyEvent(page, page->OnAfterPrint);
}

void TfrxEngine::ProducePage(TfrxReportPage* page)
{
    page_ = page;
    // An empty page prints only when both the page and the report options allow it; otherwise it
    // needs detail records.
    if (!(page->PrintIfEmpty() && report_->EngineOptions()->PrintIfEmpty()) && !HasDetailRecords(page, false))
        return;
    StartPage();
    ShowLooseObjects();
    if (report_->OnManualBuild)
        report_->OnManualBuild(page);
    else if (!page->OnManualBuild.trimmed().isEmpty())
        report_->DoNotifyEvent(page, page->OnManualBuild);
    else
        RunDataLoop(page);
    // EndPage reads this flag to print the summary and to apply the last-page rules of the footer,
    // so it must be set first.
    isLastPage_ = true;
    // The size of an endless page is known only once its content is placed. EndPage sets the size
    // again when a summary on a page of endless height adds to it.
    if (page->EndlessWidth() || page->EndlessHeight()) {
        const double width = page->EndlessWidth()
            ? page->LeftMargin() * fr01cm + PageWidth() + page->RightMargin() * fr01cm
            : page->PaperWidth() * fr01cm;
        const double height = page->EndlessHeight()
            ? FooterHeight() + CurY() + (page->TopMargin() + page->BottomMargin()) * fr01cm
            : page->PaperHeight() * fr01cm;
        UpdatePageDimensions(width, height);
    }
    EndPage();
    isLastPage_ = false;
}

void TfrxEngine::StartPage()
{
    TfrxCustomPreviewPages* store = PreviewPages();
    TfrxBand* title = page_->FindBand(TfrxReportTitle::StaticClassInfo());
    TfrxBand* pageHeader = page_->FindBand(TfrxPageHeader::StaticClassInfo());
    headerList_.Clear();
    // The order in the list is the order in which AddPage prints.
    if (page_->TitleBeforeHeader()) {
        headerList_.AddItem(title, 0, false);
        headerList_.AddItem(pageHeader, 0, false);
    } else {
        headerList_.AddItem(pageHeader, 0, false);
        headerList_.AddItem(title, 0, false);
    }
    // The printable area is the paper without its margins: a height of 297 with margins of 10 and
    // 10 leaves 277 * fr01cm.
    SetPageHeight((page_->PaperHeight() - page_->TopMargin() - page_->BottomMargin()) * fr01cm);
    SetPageWidth((page_->PaperWidth() - page_->LeftMargin() - page_->RightMargin()) * fr01cm);
    SetCurX(0);
    SetCurY(0);
    SetCurColumn(1);
    pageCurX_ = 0;
    vMasterBand_ = nullptr;
    isFirstPage_ = true;
    isLastPage_ = false;
    if (TfrxCustomOutline* outline = store->Outline())
        outline->LevelRoot();
    if (page_->ResetPageNumbers())
        store->ResetLogicalPageNumber();

    // The report page goes on below the last content of the page before. With fewer than two
    // columns, or a title to be shown there, it starts over at the left edge; otherwise it
    // continues in the column where the last one ended.
    if (store->Count() > 0 && page_->PrintOnPreviousPage()) {
        store->SetCurPage(store->Count() - 1);
        int column = 0;
        double columnX = 0;
        GetLastColumnPos(column, columnX);
        SetCurX(columnX);
        if (page_->Columns() < 2 || (title != nullptr && page_->ShowTitleOnPreviousPage())) {
            SetCurX(0);
            column = 0;
        }
        SetCurY(store->GetLastY(CurX()));
        if (column == 0)
            firstColumnY_ = CurY();
        else
            SetCurColumn(column);
        headerList_.RemoveItem(title);
        if (column == 0) {
            // The title prints as if in the last column, so that a title that does not fit leads
            // NewColumn to a new page and not to a second column.
            SetCurColumn(page_->Columns());
            ShowBand(title);
            SetCurColumn(1);
            firstColumnY_ = CurY();
        }
    } else {
        AddPage();
        firstColumnY_ = CurY();
    }
    if (firstReportPage_)
        store->SetFirstPage(store->CurPage());
    TfrxBand* columnHeader = page_->FindBand(TfrxColumnHeader::StaticClassInfo());
    // The column header prints before it joins the list; added earlier, it would have been printed
    // by AddPage and then again here. The title leaves the list, so later pages do not repeat it.
    ShowBand(columnHeader);
    headerList_.AddItem(columnHeader, 0, false);
    headerList_.RemoveItem(title);
    AddPageOutline();
}

void TfrxEngine::AddPage()
{
    TfrxCustomPreviewPages* store = PreviewPages();
    prevFooterHeight_ = 0;
    store->AddPage(page_);
    SetCurY(0);
    // An overlay that is not on top is added before all else, so it lies under the content, and
    // the cursor goes back to 0 because it takes no room.
    if (auto* overlay = As<TfrxOverlay>(page_->FindBand(TfrxOverlay::StaticClassInfo()));
        overlay != nullptr && !overlay->PrintOnTop()) {
        ShowBand(overlay);
        SetCurY(0);
    }
    const double savedX = CurX();
    firstColumnY_ = 0;
    for (int i = 0; i < headerList_.Count(); ++i) {
        const TfrxHeaderListItem item = headerList_.GetItems(i);
        SetCurX(item.Left);
        TfrxBand* band = item.Band;
        if (band == nullptr || band == startNewPageBand_)
            continue;
        // A page header suppressed on the first page can still let its child print in its place.
        if (auto* pageHeader = As<TfrxPageHeader>(band); pageHeader != nullptr && isFirstPage_
                                                          && !pageHeader->PrintOnFirstPage()) {
            if (!pageHeader->PrintChildIfInvisible())
                continue;
            band = pageHeader->Child();
            if (band == nullptr)
                continue;
        }
        const bool isHeader = As<TfrxHeader>(band) != nullptr;
        // Headers in a kept block travel with it when NewPage pastes the block, so printing them
        // here would show them twice. While a footer is being kept they are printed here all the
        // same.
        if (((isHeader && keepHeader_) || item.IsInKeepList) && !keepFooter_)
            continue;
        // When the page broke at this very header, it is about to print itself on the new page.
        if (isHeader && (dontShowHeaders_ || band == lastBandOnPage_))
            continue;
        if (As<TfrxGroupHeader>(band) != nullptr && dontShowHeaders_)
            continue;
        band->Overflow = true;
        // A reprinted header shows the line numbers it had when it first printed, not those of the
        // record that caused the break. The guard below puts the current ones back, also on an
        // exception.
        const int savedLine = CurLine();
        const int savedLineThrough = CurLineThrough();
        SetCurLine(band->LineN);
        SetCurLineThrough(band->LineThrough);
        callFromAddPage_ = true;
        callFromPHeader_ = As<TfrxPageHeader>(band) != nullptr;
        const bool isTitle = As<TfrxReportTitle>(band) != nullptr;
        // Blanked before printing: a title that itself runs over to another page calls AddPage
        // again, and must not be found there a second time.
        if (isTitle)
            headerList_.GetItems(i).Band = nullptr;
        {
            const platform::TScopeExit reset([&] {
                callFromPHeader_ = false;
                callFromAddPage_ = false;
                band->Overflow = false;
                SetCurLine(savedLine);
                SetCurLineThrough(savedLineThrough);
            });
            ShowBand(band);
            // Further columns start below the page header: after one 60 tall, AddColumn sets CurY
            // to 60.
            if (As<TfrxPageHeader>(band) != nullptr)
                firstColumnY_ = band->StretchedHeight;
            if (isTitle && isFirstBand_)
                titlePrinted_ = true;
        }
    }
    SetCurX(savedX);
}

void TfrxEngine::ShowLooseObjects()
{
    std::vector<TfrxComponent*> loose;
    for (TfrxComponent* c : page_->Objects()) {
        if (As<TfrxBand>(c) == nullptr && As<TfrxReportComponent>(c) != nullptr)
            loose.push_back(c);
    }
    if (loose.empty())
        return;
    // The objects stay in the report while they print, so their
    // expressions reach it; they return to the page afterwards.
    auto* band = new TfrxNullBand(page_);
    const std::unique_ptr<TfrxNullBand> owner(band);
    // The band covers the whole printable area from 0,0, so the objects keep their places when
    // they move into it.
    band->SetBounds(0, 0, PageWidth(), PageHeight());
    const double savedY = CurY();
    // Declared after the owner, so it runs first: the objects are back on the page before the
    // temporary band is destroyed. CurY returns too, since loose objects take no room in the flow
    // of bands.
    const platform::TScopeExit restore([&] {
        for (TfrxComponent* c : loose)
            c->SetParent(page_);
        SetCurY(savedY);
    });
    for (TfrxComponent* c : loose)
        c->SetParent(band);
    band->AlignChildren();
    ShowBand(band);
}

void TfrxEngine::EndPage()
{
    if (page_ == nullptr || !Running())
        return;
    if (!callFromEndPage_)
        EndColumn();
    if (!isLastPage_) {
        SetCurX(pageCurX_);
        SetCurColumn(1);
    }
    // Kept for a following report page that prints on this one; StartPage reads it through
    // GetLastColumnPos.
    if (page_->Columns() > 1)
        UpdatePageLastColumn(CurColumn(), false, CurX());
    if (isLastPage_ && !callFromEndPage_) {
        // A summary that does not fit calls NewPage, which comes back to EndPage. The flag keeps
        // that inner call from printing the summary and the column footer again.
        callFromEndPage_ = true;
        const platform::TScopeExit reset([this] { callFromEndPage_ = false; });
        TfrxBand* summary = page_->FindBand(TfrxReportSummary::StaticClassInfo());
        ShowBand(summary);
        if (page_->EndlessHeight() && summary != nullptr)
            UpdatePageDimensions(page_->LeftMargin() * fr01cm + PageWidth() + page_->RightMargin() * fr01cm,
                                 PageHeight() + (page_->TopMargin() + page_->BottomMargin()) * fr01cm);
    }
    if (auto* footer = As<TfrxPageFooter>(page_->FindBand(TfrxPageFooter::StaticClassInfo()))) {
        // The footer is pinned to the bottom whatever the content: height 1000 and footer 50 give
        // a top of 950.
        SetCurY(PageHeight() - footer->Height());
        prevFooterHeight_ =
            isLastPage_ && footer->PrintOnLastPage() && !callFromEndPage_ ? footer->Height() : 0;
        ShowBottomBand(footer);
    }
    if (auto* overlay = As<TfrxOverlay>(page_->FindBand(TfrxOverlay::StaticClassInfo()));
        overlay != nullptr && overlay->PrintOnTop()) {
        SetCurY(0);
        ShowBottomBand(overlay);
    }
    isFirstPage_ = false;
}

void TfrxEngine::ShowBottomBand(TfrxBand* band)
{
    if (band == nullptr)
        return;
    CalcBandHeight(band);
    bool suppressed = false;
    {
        // FinishBand must follow each CalcBandHeight, also when the band is invisible or an
        // exception passes through.
        const platform::TScopeExit finish([&] { FinishBand(band); });
        if (band->Visible()) {
            band->SetLeft(0);
            band->SetTop(CurY());
            if (auto* footer = As<TfrxPageFooter>(band)) {
                // During the summary's overflow the page being closed is not really the last, so
                // the last-page rule does not hide its footer.
                suppressed = (isFirstPage_ && !footer->PrintOnFirstPage())
                    || (isLastPage_ && !footer->PrintOnLastPage() && !callFromEndPage_);
            }
            if (!suppressed) {
                if (FinalPass())
                    band->CreateFillMemo();
                // When two report pages share one prepared page, the band is not added twice.
                if (!PreviewPages()->BandExists(band))
                    PreviewPages()->AddObject(band);
                SetCurY(CurY() + band->Height());
            }
        }
    }
    // A suppressed footer keeps its totals, so they carry on to the next page where it does print.
    if (!suppressed)
        aggregates_->Reset(band);
}

void TfrxEngine::NewPage()
{
    if (page_ == nullptr || !Running())
        return;
    TfrxCustomPreviewPages* store = PreviewPages();
    // A block that would not fit on an empty page is not kept. With height 1000 and footers of 50,
    // a block from 200 to 900 plus a band of 300 needs 1000, more than the 950 available. The
    // group header is listed again so that its entry loses the mark of the keep and AddPage
    // reprints it.
    if (keeping_ && keepBand_ != nullptr
        && CurY() - keepCurY_ + keepBand_->Height() > PageHeight() - FooterHeight()) {
        keeping_ = false;
        aggregates_->EndKeep();
        if (As<TfrxGroupHeader>(keepBand_) != nullptr) {
            RemoveFromHeaderList(keepBand_);
            AddToHeaderList(keepBand_);
        }
    }
    TfrxBand* travellingHeader = nullptr;
    if (keeping_) {
        if (keepFooter_)
            aggregates_->DeleteValue(keepBand_);
        // The block must be cut before EndPage places the footers, and is pasted once AddPage has
        // printed the headers. The kept footer's aggregate value is taken out here and added again
        // after the paste.
        store->CutObjects(keepPosition_);
        auto* dataBand = As<TfrxDataBand>(curBand_);
        // A difference means that the cut removed something. The data band's header then moves
        // with the block, so it leaves the list while AddPage runs and returns afterwards for
        // later pages.
        if (std::abs(store->GetLastY(0) - CurY()) >= 0.0001 && dataBand != nullptr && dataBand->KeepHeader()
            && dataBand->Header != nullptr) {
            travellingHeader = dataBand->Header;
            RemoveFromHeaderList(travellingHeader);
        }
    }
    lastBandOnPage_ = curBand_;
    EndPage();
    // The finished page gets its real size through a changed copy that is handed to the store;
    // page_ itself stays as designed.
    if (page_->EndlessHeight() && store->Count() > 0) {
        if (auto* last = As<TfrxReportPage>(store->GetPage(store->Count() - 1))) {
            TfrxReportPage copy(nullptr);
            copy.AssignAll(last);
            copy.SetPaperWidth(PageWidth() / fr01cm + page_->LeftMargin() + page_->RightMargin());
            copy.SetPaperHeight((FooterHeight() + CurY()) / fr01cm + page_->TopMargin() + page_->BottomMargin());
            copy.SetPaperSize(256);
            store->ModifyPage(store->Count() - 1, &copy);
        }
    }
    AddPage();
    lastBandOnPage_ = nullptr;
    if (keeping_) {
        aggregates_->EndKeep();
        store->PasteObjects(0, CurY());
        // Outline entries and anchors made since the keep began move down with the pasted block,
        // by the room the new page's headers take.
        if (TfrxCustomOutline* outline = store->Outline())
            outline->ShiftItems(keepOutline_, int(std::nearbyint(CurY())));
        store->ShiftAnchors(keepAnchor_, int(std::nearbyint(CurY())));
        SetCurY(store->GetLastY(0));
        if (keepFooter_)
            aggregates_->AddValue(keepBand_, 0);
        if (travellingHeader != nullptr)
            AddToHeaderList(travellingHeader);
    }
    keeping_ = false;
    keepBand_ = nullptr;
    keepHeader_ = false;
    keepCurY_ = 0;
    AddPageOutline();
}

void TfrxEngine::NewColumn()
{
    if (page_ == nullptr || !Running())
        return;
    // The last column has no next one, so the break becomes a page break, which handles the keep
    // state itself.
    if (CurColumn() >= page_->Columns()) {
        NewPage();
        return;
    }
    TfrxCustomPreviewPages* store = PreviewPages();
    if (keeping_) {
        if (keepFooter_)
            aggregates_->DeleteValue(keepBand_);
        store->CutObjects(keepPosition_);
        // After the cut the cursor goes back to the end of what remains, so the column footer
        // stands directly below it.
        SetCurY(store->GetLastY(0));
    }
    lastBandOnPage_ = curBand_;
    EndColumn();
    AddColumn();
    lastBandOnPage_ = nullptr;
    if (keeping_) {
        aggregates_->EndKeep();
        store->PasteObjects(CurX(), CurY());
        if (TfrxCustomOutline* outline = store->Outline())
            outline->ShiftItems(keepOutline_, int(std::nearbyint(CurY())));
        store->ShiftAnchors(keepAnchor_, int(std::nearbyint(CurY())));
        SetCurY(store->GetLastY(CurX()));
        if (keepFooter_)
            aggregates_->AddValue(keepBand_, 0);
    }
    keeping_ = false;
    keepBand_ = nullptr;
    keepHeader_ = false;
}

void TfrxEngine::EndColumn()
{
    TfrxBand* footer = page_->FindBand(TfrxColumnFooter::StaticClassInfo());
    if (footer == nullptr)
        return;
    CalcBandHeight(footer);
    {
        const platform::TScopeExit finish([&] { FinishBand(footer); });
        if (footer->Visible()) {
            footer->SetLeft(CurX() - pageCurX_);
            footer->SetTop(CurY());
            if (FinalPass())
                footer->CreateFillMemo();
            PreviewPages()->AddObject(footer);
            SetCurY(CurY() + footer->Height());
        }
    }
    aggregates_->Reset(footer);
}

void TfrxEngine::AddColumn()
{
    SetCurColumn(CurColumn() + 1);
    const double offset = ColumnOffset(CurColumn());
    // Columns start below whatever spans the page, not at its top. Page headers are skipped for
    // that reason; they print once per page.
    SetCurY(firstColumnY_);
    for (int i = 0; i < headerList_.Count(); ++i) {
        const TfrxHeaderListItem item = headerList_.GetItems(i);
        if (item.Band == nullptr || As<TfrxPageHeader>(item.Band) != nullptr || item.Band == lastBandOnPage_
            || item.IsInKeepList || keepHeader_)
            continue;
        SetCurX(item.Left + offset);
        ShowHeaderChain(item.Band);
    }
    SetCurX(pageCurX_ + offset);
}

void TfrxEngine::ShowHeaderChain(TfrxBand* band)
{
    while (band != nullptr) {
        // These headers go straight to the store with no check for free space. Heights add up down
        // the chain: from CurY 60, bands of 20 and 15 stand at 60 and 80 and leave CurY at 95.
        band->Overflow = true;
        CalcBandHeight(band);
        {
            const platform::TScopeExit finish([&] {
                band->Overflow = false;
                FinishBand(band);
            });
            if (band->Visible()) {
                band->SetLeft(CurX());
                band->SetTop(CurY());
                if (FinalPass())
                    band->CreateFillMemo();
                PreviewPages()->AddObject(band);
                SetCurY(CurY() + band->Height());
            }
        }
        // An invisible band ends the chain unless it lets its child print without it.
        band = band->Visible() || band->PrintChildIfInvisible() ? band->Child() : nullptr;
    }
}

// --- keep-together, header lists, outline -----------------------------------

void TfrxEngine::StartKeep(TfrxBand* band, int position)
{
    // A keep inside a keep is ignored, so the outer block stays whole. Nothing is kept before the
    // first band is out, as moving it would only leave an empty page behind.
    if (keeping_ || isFirstBand_)
        return;
    TfrxCustomPreviewPages* store = PreviewPages();
    keepCurY_ = CurY();
    keeping_ = true;
    keepBand_ = band;
    // Position 0 means "from here on"; another value lets the caller include objects placed
    // earlier.
    keepPosition_ = position != 0 ? position : store->GetCurPosition();
    keepOutline_ = store->Outline() != nullptr ? store->Outline()->GetCurPosition() : nullptr;
    keepAnchor_ = store->GetAnchorCurPosition();
    aggregates_->StartKeep();
}

void TfrxEngine::EndKeep(TfrxBand* band)
{
    // Only the band that began the keep can end it, because the StartKeep of an inner band was
    // ignored.
    if (band != keepBand_)
        return;
    keepCurY_ = 0;
    keeping_ = false;
    keepBand_ = nullptr;
    aggregates_->EndKeep();
    keepHeader_ = false;
}

void TfrxEngine::BreakAllKeep()
{
    // Ends the keep whichever band began it, leaving the block where it stands.
    keepCurY_ = 0;
    keeping_ = false;
    keepBand_ = nullptr;
    aggregates_->EndKeep();
    keepHeader_ = false;
}

namespace {

bool Reprinted(const TfrxBand* band)
{
    if (auto* header = dynamic_cast<const TfrxHeader*>(band))
        return header->ReprintOnNewPage();
    if (auto* group = dynamic_cast<const TfrxGroupHeader*>(band))
        return group->ReprintOnNewPage();
    return false;
}

} // namespace

void TfrxEngine::AddToHeaderList(TfrxBand* band)
{
    // Only group headers get the mark of the keep; for data headers AddPage goes by keepHeader_.
    // Bands of other classes never enter through here, because Reprinted refuses them.
    if (band != nullptr && Reprinted(band))
        headerList_.AddItem(band, pageCurX_, keeping_ && As<TfrxHeader>(band) == nullptr);
}

void TfrxEngine::RemoveFromHeaderList(TfrxBand* band)
{
    if (band != nullptr)
        headerList_.RemoveItem(band);
}

void TfrxEngine::AddToVHeaderList(TfrxBand* band)
{
    if (band != nullptr && Reprinted(band))
        vHeaderList_.push_back(band);
}

void TfrxEngine::RemoveFromVHeaderList(TfrxBand* band)
{
    auto it = std::find(vHeaderList_.begin(), vHeaderList_.end(), band);
    if (band != nullptr && it != vHeaderList_.end())
        vHeaderList_.erase(it);
}

void TfrxEngine::AddPageOutline()
{
    TfrxCustomOutline* outline = PreviewPages()->Outline();
    if (outline == nullptr || page_->OutlineText().isEmpty())
        return;
    outline->LevelRoot();
    report_->SetCurObject(page_->Name());
    // The outline text is an expression, so it is calculated with the page as current object; the
    // entry points to the top of the page.
    outline->AddItem(platform::VarToStr(report_->Calc(page_->OutlineText())), 0);
}

void TfrxEngine::AddBandOutline(TfrxBand* band)
{
    TfrxCustomOutline* outline = PreviewPages()->Outline();
    if (outline == nullptr || band->OutlineText().isEmpty())
        return;
    report_->SetCurObject(band->Name());
    // CurY already stands below the band, so its height is taken off again: CurY 300 and a
    // stretched height of 80 give an entry at 220.
    const double top = band->Stretched() ? CurY() - band->StretchedHeight : CurY() - band->Height();
    if (band->Visible())
        outline->AddItem(platform::VarToStr(report_->Calc(band->OutlineText())), int(std::nearbyint(top)));
}

void TfrxEngine::OutlineUp(TfrxBand* band)
{
    TfrxCustomOutline* outline = PreviewPages()->Outline();
    // A band without outline text opened no level in AddBandOutline, so none is closed for it.
    if (outline != nullptr && !band->OutlineText().isEmpty())
        outline->LevelUp();
}

} // namespace vizadivive
