/*
 * Joins the pages of several reports into one document. BuildPass either runs each listed report
 * with this one as its master, carrying AppendFlag and PageNo from one to the next, or lets
 * GatherPreparedPages share the pages that the reports hold in lists of their own. The list holds
 * plain pointers which the composite does not own: AddReport asks for a free notification, and
 * Notification takes a freed report out. The loops that run reports walk a copy of the list,
 * because a run may change the list itself.
 */
#include "zivurozuzidev/core/engine/composite_report.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"

#include <algorithm>

namespace zivurozuzidev {

namespace {

// Pages of other kinds give null in the cast and are passed over, so the result need not be page
// 0. A report with no report page gives null, which callers test for.
TRMReportPage* FirstReportPage(const TRMReport& report)
{
    for (int i = 0; i < report.Pages().Count(); ++i)
        if (auto* page = platform::DownCast<TRMReportPage>(report.Pages().Pages(i)))
            return page;
    return nullptr;
}

TRMReportPage* LastReportPage(const TRMReport& report)
{
    for (int i = report.Pages().Count() - 1; i >= 0; --i)
        if (auto* page = platform::DownCast<TRMReportPage>(report.Pages().Pages(i)))
            return page;
    return nullptr;
}

} // namespace

const platform::TTypeInfo& TypeInfoTRMCompositeMode()
{
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMCompositeMode"), QStringList({"rmReportPerReport", "rmPagePerPage"}));
    return info;
}

const platform::TClassInfo& TRMCompositeReport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMCompositeReport>;
    using C = TRMCompositeReport;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMCompositeReport>(
        QStringLiteral("TRMCompositeReport"), TRMReport::StaticClassInfo(),
        {
            P::Enum("CompositeMode", TypeInfoTRMCompositeMode(), &C::CompositeMode, &C::SetCompositeMode).Default(0),
            P::Bool("ShowPreparedReports", &C::ShowPreparedReports, &C::SetShowPreparedReports).Default(false),
        });
    return info;
}

TRMCompositeReport::TRMCompositeReport(platform::TComponent* owner) : TRMReport(owner) {}

// The clear handler that GatherPreparedPages installs captures this object and walks reports_, so
// it goes first. ClearReports then withdraws the free notifications, so that a report freed later
// does not call a composite that is gone.
TRMCompositeReport::~TRMCompositeReport()
{
    // The reports' pages it shows stay with them.
    EndPages()->OnClearEvent = nullptr;
    ClearReports();
}

void TRMCompositeReport::AddReport(TRMReport* report)
{
    if (report == nullptr || report == this)
        return;
    // A report may stand in the list more than once and is then built once for each entry. The
    // composite itself is refused above, since BuildPass would otherwise call itself without end.
    reports_.push_back(report);
    report->FreeNotification(this);
}

void TRMCompositeReport::RemoveReport(TRMReport* report)
{
    const auto at = std::find(reports_.begin(), reports_.end(), report);
    if (at == reports_.end())
        return;
    // Only the first matching entry goes. With A, B, A in the list, removing A leaves B, A, and
    // the notification must stay until the second A is removed as well.
    reports_.erase(at);
    if (std::find(reports_.begin(), reports_.end(), report) == reports_.end())
        report->RemoveFreeNotification(this);
}

void TRMCompositeReport::ClearReports()
{
    // RemoveReport erases the first entry equal to the last one, not always the last one itself,
    // but the list gets shorter by one each time, so the loop ends with duplicates too.
    while (!reports_.empty())
        RemoveReport(reports_.back());
}

void TRMCompositeReport::SetCompositeMode(TRMCompositeMode value)
{
    mode_ = value;
    // This works one way: going back to rmReportPerReport does not turn the progress window on
    // again.
    if (value == TRMCompositeMode::rmPagePerPage)
        SetShowProgress(false);
}

void TRMCompositeReport::Notification(platform::TComponent* component, platform::TOperation operation)
{
    TRMReport::Notification(component, operation);
    // Compared as components: a report being freed is one no longer.
    if (operation == platform::TOperation::opRemove)
        std::erase_if(reports_, [component](TRMReport* report) {
            return static_cast<platform::TComponent*>(report) == component;
        });
}

std::vector<TRMReport*> TRMCompositeReport::KeptDefinitions()
{
    return reports_;
}

bool TRMCompositeReport::ContinuesOnLastPage(const TRMReport& built, const TRMReport& next) const
{
    const TRMReportPage* first = FirstReportPage(next);
    if (first == nullptr || !first->PrintToPrevPage())
        return false;
    const TRMEndPages& pages = *EndPages();
    // With no prepared page yet, the paper is taken from the last page definition of the report
    // just built; otherwise the last prepared page counts. The four values must be equal, so a
    // width that differs by a single unit already starts a new page.
    if (pages.Count() == 0) {
        const TRMReportPage* last = LastReportPage(built);
        return last != nullptr && last->PageOrientation() == first->PageOrientation()
            && last->PageSize() == first->PageSize() && last->PageWidth() == first->PageWidth()
            && last->PageHeight() == first->PageHeight();
    }
    const TRMEndPage* last = pages.Pages(pages.Count() - 1);
    return last->PageOrientation == first->PageOrientation() && last->PageSize == first->PageSize()
        && last->PageWidth == first->PageWidth() && last->PageHeight == first->PageHeight();
}

void TRMCompositeReport::BuildPass(bool firstPass, bool finalPass)
{
    SetMasterReport(this);
    // A handler left by an earlier gathering would clear the reports' own pages together with this
    // list.
    EndPages()->OnClearEvent = nullptr;
    if (mode_ == TRMCompositeMode::rmPagePerPage || showPreparedReports_) {
        GatherPreparedPages();
    } else {
        CanRebuild = true;
        PageNo = 0;
        // A report freed by a script or handler during the run leaves the
        // list: walk a copy and skip the ones gone.
        const std::vector<TRMReport*> reports = reports_;
        for (size_t i = 0; i < reports.size(); ++i) {
            TRMReport* report = reports[i];
            if (std::find(reports_.begin(), reports_.end(), report) == reports_.end())
                continue;
            const bool threaded = report->ThreadPrepareReport();
            report->SetThreadPrepareReport(false);
            // The report is its own master again afterwards: the composite
            // may be freed before it.
            const platform::TScopeExit restore([report, threaded] {
                report->SetThreadPrepareReport(threaded);
                report->SetMasterReport(report);
            });
            report->SetMasterReport(this);
            report->BuildPass(firstPass, finalPass);
            // Whether the next report goes on where this one's pages end is
            // decided on the pages this one actually made.
            AppendFlag = i + 1 < reports.size() && ContinuesOnLastPage(*report, *reports[i + 1]);
            // A report's last page leaves the page number on that page for
            // the next one to continue; one that does not starts after it.
            if (!AppendFlag)
                PageNo = EndPages()->Count();
            if (Terminated())
                break;
        }
    }
    if (EndPages()->Count() > 0)
        EndPages()->Pages(EndPages()->Count() - 1)->CompressStream();
}

void TRMCompositeReport::GatherPreparedPages()
{
    if (!showPreparedReports_) {
        for (TRMReport* report : std::vector<TRMReport*>(reports_))
            if (std::find(reports_.begin(), reports_.end(), report) != reports_.end())
                report->PrepareReport();
        SetMasterReport(this);
    }
    TRMEndPages& pages = *EndPages();
    // Cleared before the handler below is set, so that emptying the old list leaves alone the
    // reports' pages that are gathered next.
    pages.ClearPages();
    pages.OnClearEvent = [this](TRMEndPages* list) {
        list->ClearPages();
        for (TRMReport* report : reports_)
            report->EndPages()->Clear();
    };
    if (mode_ == TRMCompositeMode::rmPagePerPage) {
        // Round k takes page k of each report that has one. Reports of 3 and 1 pages give A0, B0,
        // A1, A2; round 3 finds no page and ends the loop.
        for (int k = 0;; ++k) {
            bool more = false;
            for (TRMReport* report : reports_) {
                if (k < report->EndPages()->Count()) {
                    pages.AddShared(*report->EndPages(), k);
                    more = true;
                }
            }
            if (!more)
                break;
        }
        return;
    }
    for (TRMReport* report : reports_)
        for (int k = 0; k < report->EndPages()->Count(); ++k)
            pages.AddShared(*report->EndPages(), k);
}

} // namespace zivurozuzidev
