#pragma once

#include "zivurozuzidev/core/model/report.h"

#include <vector>

// A report without pages of its own that builds a list of other reports and
// shows their prepared pages as one document: one report after the other,
// a report continuing on the last page of the one before when its first
// page asks for that and the paper matches, or page by page in turn (the
// first page of every report, then the second, and so on). It may also show
// pages the reports prepared before, without building them again; such
// pages are shared with their reports, so either may be freed first.
namespace zivurozuzidev {

const platform::TTypeInfo& TypeInfoTRMCompositeMode();

class TRMCompositeReport : public TRMReport {
public:
    KELVORA_CLASS(TRMCompositeReport)
    explicit TRMCompositeReport(platform::TComponent* owner);
    ~TRMCompositeReport() override;

    // The reports built, in order. The composite does not own them; a
    // report that is freed leaves the list.
    const std::vector<TRMReport*>& Reports() const { return reports_; }
    void AddReport(TRMReport* report);
    void RemoveReport(TRMReport* report);
    void ClearReports();

    // Page by page also turns the progress window off.
    TRMCompositeMode CompositeMode() const { return mode_; }
    void SetCompositeMode(TRMCompositeMode value);
    // Show the pages the reports prepared before instead of building them.
    bool ShowPreparedReports() const { return showPreparedReports_; }
    void SetShowPreparedReports(bool value) { showPreparedReports_ = value; }

    // One pass over the reports. One after the other, each report builds
    // into this report's prepared pages; page by page, or with
    // ShowPreparedReports, the reports' own pages are gathered.
    void BuildPass(bool firstPass, bool finalPass) override;
    // A composite has no definition of its own to design.
    bool DesignReport() override { return false; }

protected:
    // A build keeps and restores the definitions of the reports it runs.
    std::vector<TRMReport*> KeptDefinitions() override;
    void Notification(platform::TComponent* component, platform::TOperation operation) override;

private:
    // The reports' prepared pages, shown as this report's: clearing them
    // lets the pages go and clears the reports' own.
    void GatherPreparedPages();
    // Whether next, whose first page prints on the previous page, goes on
    // where the pages built so far end: only on the same paper.
    bool ContinuesOnLastPage(const TRMReport& built, const TRMReport& next) const;

    std::vector<TRMReport*> reports_;
    TRMCompositeMode mode_ = TRMCompositeMode::rmReportPerReport;
    bool showPreparedReports_ = false;
};

} // namespace zivurozuzidev
