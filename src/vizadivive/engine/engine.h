#pragma once

#include "vizadivive/model/interfaces/engine_base.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

// The report engine: turns the report's pages, bands and datasets into
// prepared pages by writing every output band into the report's
// prepared-pages store. One run walks the dialog pages, then each report page
// (once, or once per record of the report's or the page's dataset), in one or
// two passes. All positions are pixels at 96 per inch from the top-left
// corner of the printable area of the current output page.
//
// The engine runs on the GUI thread and is not reentrant. It pumps messages
// (at most every few milliseconds) once per data-band loop entry and per
// split pass, so a cancel through the report's Terminated is heard; the
// engine option EnableThreadSafe turns pumping off.
namespace vizadivive {

class TfrxAggregateList;
class TfrxBand;
class TfrxDataBand;
class TfrxDataSet;
class TfrxGroupHeader;
class TfrxNullBand;
class TfrxReport;
class TfrxReportComponent;
class TfrxReportPage;
class TfrxStretcheable;
class TfrxXMLItem;

struct TfrxHeaderListItem {
    TfrxBand* Band = nullptr;
    // The X at which the band was first shown.
    double Left = 0;
    // Remembered inside a keep-together block.
    bool IsInKeepList = false;
};

// Bands reprinted at the top of every new page and column, in the order
// they were remembered.
class TfrxHeaderList {
public:
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    TfrxHeaderListItem& GetItems(int index) { return items_.at(size_t(index)); }
    void AddItem(TfrxBand* band, double left, bool inKeepList) { items_.push_back({band, left, inKeepList}); }
    // The first item of that band; nothing when there is none.
    void RemoveItem(TfrxBand* band);

private:
    std::vector<TfrxHeaderListItem> items_;
};

class TfrxEngine : public TfrxCustomEngine {
public:
    KELVORA_CLASS(TfrxEngine)
    explicit TfrxEngine(TfrxReport* report);
    ~TfrxEngine() override;

    double GetPageHeight() const override;
    void EndPage() override;
    void BreakAllKeep() override;
    void NewColumn() override;
    void NewPage() override;
    void ShowBand(TfrxComponent* band) override;
    void ShowBand(TfrxBandClass bandClass) override;
    double HeaderHeight() override;
    double FooterHeight() override;
    double FreeSpace() override;
    platform::Variant GetAggregateValue(const QString& name, const QString& expression, TfrxComponent* band,
                                        int flags) override;
    // True only for a finished run: a failed initialization, cancelled
    // dialogs or a terminated build give false; the pages built so far stay.
    bool Run(bool runDialogs, bool clearLast, TfrxComponent* page) override;

private:
    // --- run and pages ---
    bool Initialize();
    void Finalize();
    void PrepareBands(TfrxReportPage* page, bool vertical);
    bool RunDialogs();
    void BuildAllPages(TfrxReportPage* onlyPage);
    void BuildPageSet(TfrxReportPage* onlyPage);
    void BuildPage(TfrxReportPage* page);
    void ProducePage(TfrxReportPage* page);
    void StartPage();
    void AddPage();
    void ShowLooseObjects();
    void UpdateEndlessPage();
    void ShowBottomBand(TfrxBand* band);
    void EndColumn();
    void AddColumn();
    void ShowHeaderChain(TfrxBand* band);
    void AddPageOutline();
    void AddBandOutline(TfrxBand* band);
    void OutlineUp(TfrxBand* band);
    void AddToHeaderList(TfrxBand* band);
    void AddToVHeaderList(TfrxBand* band);
    void RemoveFromHeaderList(TfrxBand* band);
    void RemoveFromVHeaderList(TfrxBand* band);
    void StartKeep(TfrxBand* band, int position = 0);
    void EndKeep(TfrxBand* band);
    double ColumnOffset(int column) const;
    bool IsSubReportPage(const TfrxReportPage* page) const;
    bool Terminated() const;
    void PumpMessages();

    // The store's page settings that the abstract store does not carry.
    void UpdatePageDimensions(double width, double height);
    void UpdatePageLastColumn(int column, bool reset, double columnX);
    void GetLastColumnPos(int& column, double& columnX);

    // --- band output ---
    void ShowBandCore(TfrxBand* band);
    void DoShow(TfrxBand* band);
    // Runs the band's and its objects' events and data and gives the band
    // its height. With moveFirst a band that cannot fit in what is left of
    // the column, and cannot split, goes on to the next column or page
    // before its objects take their data, so they see the page they print
    // on; the answer tells whether it moved.
    bool CalcBandHeight(TfrxBand* band, bool moveFirst = false);
    bool MustMoveOn(TfrxBand* band);
    void PrepareShiftTree(TfrxBand* band);
    void DoShift(TfrxComponent* parent, double amount);
    void FinishBand(TfrxBand* band);
    void CheckSuppress(TfrxBand* band);
    void DrawSplit(TfrxBand* band);
    void CheckSubReports(TfrxBand* band);
    void CheckSubReportsPrintOnParent(TfrxBand* band);
    void RunSubReportPage(TfrxReportPage* page);
    void BuildVBands(TfrxBand* band);
    void DoShowVBand(TfrxBand* band);
    void ShowWideBand(TfrxBand* band, double savedCurX);
    void FireBeforePrint(TfrxReportComponent* component);
    void FireAfterPrint(TfrxReportComponent* component);
    // The object's data step: its data and its after-data event. A fault
    // there (an expression that does not evaluate, a code a symbol refuses)
    // costs that object only: the fault becomes a line of the report's error
    // list, under the object's name, and the build goes on. False after a
    // fault.
    bool TakeObjectData(TfrxReportComponent* object);
    // Shows again the objects of the band (all of them without one) that a
    // fault hid for the band's one output.
    void RestoreFaulted(TfrxBand* band);
    void AddObjectToStore(TfrxBand* band);

    // --- data loops ---
    void RunDataLoop(TfrxComponent* parent);
    bool HasDetailRecords(TfrxComponent* component, bool printIfEmpty);
    void RunVDataLoop(const std::vector<TfrxBand*>& bands);
    void OpenGroupHeaders(TfrxDataBand* band, TfrxBand* chainHead, bool restart, int level, bool vertical);
    bool CheckGroupChange(TfrxDataBand* band, TfrxBand* chainHead, double rowTop, int columnRowPos, bool vertical);
    void CloseGroup(TfrxBand* chainHead, int level, TfrxDataBand* band, bool vertical);
    void ApplyDrillState(TfrxDataBand* band, TfrxBand* chainHead);
    void AdvanceColumn(TfrxDataBand* band, int columnRowPos, int& headerKeepPos, double rowTop, double headerKeepTop);
    void ClearRepeated(TfrxBand* band);
    void NotifyListeners(TfrxBand* band);

    TfrxReport* report_;
    std::unique_ptr<TfrxAggregateList> aggregates_;
    TfrxHeaderList headerList_;
    std::vector<TfrxBand*> vHeaderList_;
    std::vector<int> vPageList_;
    TfrxBand* vMasterBand_ = nullptr;
    std::vector<TfrxReportComponent*> faulted_;
    // Master bands running, with the record number of their current record.
    std::vector<std::pair<QString, int>> hBandNamesTree_;
    TfrxReportPage* page_ = nullptr;
    TfrxBand* curBand_ = nullptr;
    TfrxBand* lastBandOnPage_ = nullptr;
    TfrxBand* startNewPageBand_ = nullptr;
    TfrxNullBand* outputTo_ = nullptr;
    bool firstReportPage_ = false;
    double firstColumnY_ = 0;
    double pageCurX_ = 0;
    bool isFirstBand_ = false;
    bool isFirstPage_ = false;
    bool isLastPage_ = false;
    bool titlePrinted_ = false;
    double prevFooterHeight_ = 0;
    bool callFromAddPage_ = false;
    bool callFromEndPage_ = false;
    bool callFromPHeader_ = false;
    bool dontShowHeaders_ = false;
    bool keeping_ = false;
    TfrxBand* keepBand_ = nullptr;
    double keepCurY_ = 0;
    int keepPosition_ = 0;
    TfrxXMLItem* keepOutline_ = nullptr;
    int keepAnchor_ = 0;
    bool keepHeader_ = false;
    bool keepFooter_ = false;
    // Pages running as subreports, so one that reaches itself again stops.
    std::vector<TfrxReportPage*> runningSubPages_;
    QElapsedTimer pumpTimer_;
};

} // namespace vizadivive
