#pragma once

#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/caption_messages.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/gridreport/model/grid.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// The grid report page and the grid report. A grid page is a report page
// that carries a cell grid instead of hand-placed objects: each grid row may
// be assigned a band of the page, each cell owns a report object, and three
// text blocks make a page header, a page footer and a page caption. Before
// each build the page turns itself into an ordinary band page: the row bands
// take the rows' places, every top-left cell gives an object at its place,
// and the text blocks become header and footer bands. The report keeps its
// definition from before the build and reads it back afterwards, so none
// of that reaches the designer or the file.
namespace zivurozuzidev {

class TRMBand;

class TRMGridReportPage : public TRMReportPage {
public:
    KELVORA_CLASS(TRMGridReportPage)
    // A report page on that paper with a grid whose title strips are 13
    // pixels wide and 14 high and whose rows are 24 high.
    TRMGridReportPage(TRMReport* report, int size, int width, int height, int bin,
                      TRMPrinterOrientation orientation);
    ~TRMGridReportPage() override;

    TRMGridEx* Grid() const { return grid_.get(); }
    // One entry per grid row, entry 0 always empty: the band the row is
    // assigned to, or none. An entry whose band was freed reads none.
    // Indexes outside the rows raise "Grid index out of range".
    TRMView* GetRowBandView(int index) const;
    void SetRowBandView(int index, TRMView* value);
    int RowBandCount() const { return int(rowBands_.size()); }

    // Turning it on frees the page-header and page-footer bands rows are
    // assigned to (once each) and empties their entries; the page makes
    // its own header and footer while it is on.
    bool UseHeaderFooter() const { return useHeaderFooter_; }
    void SetUseHeaderFooter(bool value);
    bool AutoCreateName() const { return autoCreateName_; }
    void SetAutoCreateName(bool value) { autoCreateName_ = value; }
    // The conversion frees the bands no row uses.
    bool AutoDeleteNoUseBand() const { return autoDeleteNoUseBand_; }
    void SetAutoDeleteNoUseBand(bool value) { autoDeleteNoUseBand_ = value; }
    TRMBandMsg* PageHeaderMsg() const { return pageHeaderMsg_.get(); }
    TRMBandMsg* PageFooterMsg() const { return pageFooterMsg_.get(); }
    TRMPageCaptionMsg* PageCaptionMsg() const { return pageCaptionMsg_.get(); }
    // Run with the page before and after the conversion makes its objects.
    const platform::TMethod& OnBeforeCreateObjects() const { return onBeforeCreateObjects_; }
    void SetOnBeforeCreateObjects(const platform::TMethod& value) { onBeforeCreateObjects_ = value; }
    const platform::TMethod& OnAfterCreateObjects() const { return onAfterCreateObjects_; }
    void SetOnAfterCreateObjects(const platform::TMethod& value) { onAfterCreateObjects_ = value; }

    // The page's objects, then the object of every top-left cell, row by
    // row from row 1, left to right.
    const std::vector<TRMCustomView*>& PageObjects() override;
    // A page object of that name, else a cell's object (any letter case).
    TRMCustomView* FindObject(const QString& objectName) const override;
    void GetObjectNames(QStringList& names, bool skipUnnamed = false) const override;
    // The conversion into bands and objects.
    void PrepareObjects() override;
    const platform::TClassInfo& ReportClass() const override;

    // The report page's record, then the grid page's: version 3, the grid
    // stream, a band name per grid row, the text blocks and the switches.
    // A grid stream that cannot be trusted raises ERMInvalidFileFormat.
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;
    // The row bands named in the file, now that the page's objects are read.
    void AfterLoad() override;
    // "GRID" and "GRIDEX" answer the grid.
    bool GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                      platform::Variant& value) override;

private:
    void RowInserted(int row);
    void RowDeleted(int row);
    void RowCountChanged(int count);
    void FreeHeaderFooterBands();
    // The row at index; raises "Grid index out of range" outside the list.
    void CheckRowIndex(int index) const;
    // Steps of the conversion, y the running vertical position.
    void BuildHeaderFooterBands(int& y);
    void BuildMessageBand(const TRMBandMsg& message, TRMBandType kind, int y, int width, TRMView*& band);
    void PlaceRowBands(int y);
    void CreateCellView(const TRMCellInfo& cell, int y);
    TRMView* Place(std::unique_ptr<TRMView> view, bool createName);
    // Visits every top-left cell, row by row.
    template <class Visit>
    void WalkCells(Visit&& visit) const;

    bool autoCreateName_ = true;
    bool autoDeleteNoUseBand_ = true;
    std::unique_ptr<TRMGridEx> grid_;
    // Handles of the bands, 0 for none: a band freed elsewhere reads none.
    std::vector<quint64> rowBands_;
    bool inLoadSaveMode_ = false;
    std::optional<QStringList> pendingNames_;
    std::vector<TRMCustomView*> objectsList_;
    bool useHeaderFooter_ = false;
    std::unique_ptr<TRMBandMsg> pageHeaderMsg_;
    std::unique_ptr<TRMBandMsg> pageFooterMsg_;
    std::unique_ptr<TRMPageCaptionMsg> pageCaptionMsg_;
    platform::TMethod onBeforeCreateObjects_;
    platform::TMethod onAfterCreateObjects_;
};

// The report kind whose pages are grid pages.
class TRMGridReport : public TRMReport {
public:
    KELVORA_CLASS(TRMGridReport)
    explicit TRMGridReport(platform::TComponent* owner);

    // A grid page for "TRMGridReportPage" (any case) on the printer's
    // default paper, portrait, default bin; none for other names.
    std::unique_ptr<TRMCustomPage> CreatePage(const QString& className) override;
    TRMGridReportPage* AddGridReportPage();
    // Adds a grid page.
    TRMCustomPage* AddReportPage() override;
    using TRMReport::AddReportPage;
    QString DefaultPageClassName() const override { return QStringLiteral("TRMGridReportPage"); }
    QString ReportCommon() const override { return QStringLiteral("GridReport"); }
    int ReportClassType() const override { return 2; }
};

} // namespace zivurozuzidev
