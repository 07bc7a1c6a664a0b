#pragma once

#include "platform/graphics/canvas.h"
#include "zivurozuzidev/core/engine/preview_services.h"
#include "zivurozuzidev/core/model/report_parts.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

// The page view of the second engine: the prepared pages of a report laid
// out in rows inside a scroll box, at a zoom factor, by page width, one or
// two pages a row or the printer's scale; scrolled by bars, wheel and the
// current page; with rulers along the current page, a status bar
// ("页 3/12") and an outline tree. It is the preview a report builds into:
// pages appear while the report builds from its timer, and a rebuild in
// place keeps the view where it was.
//
// Painting draws only the pages the update region touches; every other
// page gives its loaded objects back, so memory follows what is on screen.
// Scrolling moves the pixels there are and paints the uncovered strip.
namespace zivurozuzidev {

class TRMDesignerRuler;
class TRMEndPage;
class TRMExportFilter;
class TRMScrollBar;
class TRMScrollBox;
class TRMView;
class TRMVirtualPreview;

// Whether text holds needle; with wholeWords a place counts only when the
// text ends after it or the next character is a line break, a blank, "-"
// or a CJK ideograph or full-width form (such text has no blanks between
// words); other places are passed over and the search goes on after them.
bool RMTextMatches(const QString& text, const QString& needle, bool wholeWords);

enum TRMScaleMode { rmmdNone, rmmdPageWidth, rmmdOnePage, rmmdTwoPages, rmmdPrinterZoom };

// The surface the pages are painted on, filling the scroll box.
class TRMDrawPanel : public QWidget {
public:
    TRMDrawPanel(TRMVirtualPreview& preview, QWidget* parent);

    // A paint is running: wheel and scroll wait for it.
    bool Drawing() const { return FDrawing; }
    // The 0-based pages whose top or bottom edge lay on the panel at the
    // last paint (the current page when none did).
    const std::vector<int>& VisiblePages() const { return FVisiblePages; }

    // What the mouse handling works with: the page and object under the
    // mouse, the drill-down header there, the page whose objects the next
    // paint reloads (-1 none) and the ruler offsets of the current page.
    TRMEndPage* FSaveEndPage = nullptr;
    TRMView* FSaveFoundView = nullptr;
    TRMView* FDrillDownView = nullptr;
    int FSavePageNo = 0;
    int FRepaintPageNo = -1;
    bool FDown = false;
    bool FDoubleClickFlag = false;
    int FLastX = 0;
    int FLastY = 0;
    int FHRulerOffset = 0;
    int FVRulerOffset = 0;
    // Keeps the mouse handlers from running inside one another while a
    // build serves messages.
    bool FBusy = false;

    // The cursor the panel shows (the platform's cursor numbers).
    int CurrentCursor() const { return FCursor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Dragging with the left button scrolls; over an object the status bar
    // shows its link; a click follows the link ("#anchor", "@page", or a
    // web or mail address, nothing else), runs the object's click handler
    // (or the report's) and toggles a drill-down group by building again;
    // a double click edits the page.
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Finds the object and drill-down header under a point of the panel
    // and shows the cursor and status text for them.
    void HitTest(const QPoint& point);
    // True when a handler took the click; a page to go to in jumpTo.
    bool ObjectClick(TRMView* view, Qt::MouseButton button, Qt::KeyboardModifiers shift, int& jumpTo);
    void DrillDownToggle(TRMView* header);
    void SetPanelCursor(int cursor);
    void PaintPages(platform::TCanvas& canvas, const QRegion& region);
    void DrawMarginMarks(platform::TCanvas& canvas, const TRMEndPage& page, const platform::TRect& r);
    void DrawBackground(platform::TCanvas& canvas, const TRMEndPage& page, const platform::TRect& r);
    void PlaceRulers();

    TRMVirtualPreview& FPreview;
    int FCursor = 0;
    // The last button-down: a second one soon after at the same place is
    // the second half of a double click.
    QElapsedTimer pressClock_;
    QPoint pressPoint_;
    bool FDrawing = false;
    std::vector<int> FVisiblePages;
    // Pages are drawn here and copied to the screen for the update region.
    QImage backing_;
};

class TRMVirtualPreview : public QFrame, public TRMCustomPreview {
public:
    KELVORA_CLASS(TRMVirtualPreview)
    explicit TRMVirtualPreview(QWidget* parent = nullptr);
    ~TRMVirtualPreview() override;

    // --- the preview contract
    void BuildProgress(TRMReport* report, int pageNo, bool threadPrepare) override;
    void BuildBegin(TRMReport* report, bool threadPrepare) override;
    void BuildEnd(TRMReport* report, bool threadPrepare) override;
    void ShowReport(TRMReport* report) override;
    void Connect(TRMReport* report) override;
    // Prints through the print dialog (at once with the report's copies
    // and collation when ShowPrintDialog is off); without a printer the
    // user is told so.
    void Print() override;
    void DisconnectReport() override;
    void AssignReport(TRMReport* report) override;

    // --- state
    TRMReport* Report() const { return FReport; }
    TRMPreviewOptions* Options() const { return FOptions.get(); }
    int TotalPages() const { return FTotalPages; }
    int CurPage() const { return FCurPage; }
    // Limited to 1 … TotalPages; a changed page scrolls to its top.
    void SetCurPage(int value);
    // Percent.
    double Zoom() const { return FScale * 100; }
    void SetZoom(double value);
    TRMScaleMode ZoomMode() const { return FZoomMode; }
    void SetZoomMode(TRMScaleMode value) { FZoomMode = value; }
    double LastScale() const { return FLastScale; }
    void SetLastScale(double value) { FLastScale = value; }
    int KWheel() const { return FKWheel; }
    // Also both bars' small step.
    void SetKWheel(int value);
    // The form whose wheel turns this view; by default the window the view
    // sits in.
    QWidget* ParentForm() const { return FParentForm; }
    void SetParentForm(QWidget* value) { FParentForm = value; }
    const QString& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString& value) { FInitialDir = value; }
    bool HaveDrillDown() const { return FHaveDrillDown; }
    bool PrepareReportFlag() const { return FPrepareReportFlag; }
    // The shown report builds, its script included: the script's main block
    // runs before the build reaches the preview, and a script that never
    // ends is stopped only through this.
    bool Building() const;
    // A search goes through the pages, letting the window answer between
    // them; StopSearch ends it after the page it is on.
    bool Searching() const { return FSearching; }
    void StopSearch() { FStopSearch = true; }
    // True when a designer could edit the prepared pages.
    bool CanModify() const;
    int Columns() const { return FColumns; }

    TRMScrollBox* ScrollBox() const { return FScrollBox; }
    TRMScrollBar* HScrollBar() const;
    TRMScrollBar* VScrollBar() const;
    TRMDrawPanel* DrawPanel() const { return FDrawPanel; }
    TRMDesignerRuler* HRuler() const { return FHRuler; }
    TRMDesignerRuler* VRuler() const { return FVRuler; }
    QTreeWidget* OutlineTreeView() const { return FOutlineTreeView; }
    // The status bar's panel (0 the page status).
    QString StatusText(int panel) const;

    // --- commands
    // Painting on, the explicit zoom back, with resetPage the first page at
    // the top and every page's objects dropped; then layout and repaint.
    void RedrawAll(bool resetPage);
    // Builds the report again in place, keeping the view; a failure of the
    // build reaches the caller after the view is restored.
    void RefreshReport();
    void OnePage();
    void TwoPages();
    void PageWidth();
    // The printer's scale, or page width while the printer has no valid
    // information.
    void PrinterZoom();
    void First();
    void Next();
    void Prev();
    void Last();
    void ShowOutline(bool visible);
    void DisableUpdate();
    void EnableUpdate();
    // Scrolls to a place on a 0-based page: position in unscaled screen
    // pixels below the page's top margin. Nothing for a page out of range.
    void GotoPosition(int pageIndex, int position);
    // The window's hook for its toolbar at connect and around a build.
    virtual void UpdateControls(TRMReport* report);

    // --- commands on the prepared pages
    // None does anything without a report or while it builds; those that
    // change or read the pages again redraw afterwards, also when they fail
    // (the failure then reaches the caller).
    void PrintCurrentPage();
    // The current page's paper, margins and options; with apply-to-all the
    // definition's pages take them and the report builds again.
    void DlgPageSetup();
    // Asks for a text and finds its first place from the first or the
    // current page; FindNext goes on after the last place found.
    void Find();
    void FindNext();
    // A prepared-report file in place of the pages shown; further files are
    // appended (missing ones skipped).
    void LoadFromFile(const QString& fileName);
    void LoadFromFiles(const QStringList& fileNames);
    // filterIndex 1 (or below) saves a prepared-report file (".rmp"), n >= 2
    // exports through the registered export filter n - 2 with its
    // extension; a different existing file is replaced only when the user
    // agrees.
    void SaveToFile(const QString& fileName, int filterIndex);
    void ExportToFile(TRMExportFilter* filter, const QString& fileName);
    // Exports through the first registered spreadsheet filter after its
    // options dialog.
    void ExportToXlsFile();
    // A blank page on the paper of the last, the current or the next page.
    void AddPage();
    void InsertPageBefore();
    void InsertPageAfter();
    // Asks first; the only page is never deleted.
    void DeletePage(int pageIndex);
    // The page in the designer; true when the designer closed with OK.
    bool EditPage(int pageIndex);
    void DesignReport();

    // --- events
    std::function<void()> OnStatusChange;
    std::function<void()> OnPageChanged;
    std::function<void()> OnAfterPageSetup;
    std::function<void(TRMReport* report)> OnBeforeShowReport;

    // The panel's cursor, and the one while the button is down (the
    // platform's cursor numbers; the window sets its hands).
    int FDefaultCursor = 0;
    int FDownCursor = 0;

    // What the last search found: the text as typed, the record after the
    // place found on LastFoundPage (0-based) and its box at 100 %.
    QString FindStr;
    bool CaseSensitive = false;
    bool Wholewords = false;
    int LastFoundPage = 0;
    int LastFoundObject = 0;
    bool StrFound = false;
    QRect StrBounds;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Notification(platform::TComponent* component, platform::TOperation operation) override;

private:
    friend class TRMDrawPanel;

    void ResizeHandler();
    // With pagesAppended (a build's progress), the pages laid out last time
    // keep their places when the scale, the panel's width, the columns and
    // the room beside the bar are what they were, and only the pages after
    // them are placed: a build of thousands of pages no longer lays out
    // every page again at each new one.
    void Layout(bool pagesAppended = false);
    // Lets the status line and the bars paint, or holds their painting
    // back, as the build's progress allows; ended lets them paint again.
    void PaintProgress(bool ended);
    void ScrollHandler(TRMScrollBar* sender, int kind);
    void ShowPageStatus();
    void BuildOutline();
    void ClearOutline();
    void Wheel(int delta);
    void SetStatusText(int panel, const QString& text);
    void RouteWheel(QWidget* form);
    void ForgetReport();
    void SaveReportInfo();
    void RestoreReportInfo();
    TRMEndPages* EndPages() const;

    TRMReport* FReport = nullptr;
    std::unique_ptr<TRMPreviewOptions> FOptions;
    int FCurPage = 0;
    int FOffsetLeft = 0;
    int FOffsetTop = 0;
    int FOldHPos = 0;
    int FOldVPos = 0;
    double FScale = 1;
    TRMScaleMode FZoomMode = rmmdNone;
    bool FPaintAllowed = false;
    double FLastScale = 1;
    struct TRMReportInfo {
        QString Title, Author, Company, CopyRight, Comment;
    } FSaveReportInfo;
    bool FPrepareReportFlag = false;
    bool FSearching = false;
    bool FStopSearch = false;
    int FColumns = 1;
    int FKWheel = 20;
    QPointer<QWidget> FParentForm;
    // The form whose wheel events come here while a report is connected.
    QPointer<QWidget> wheelForm_;
    QString FInitialDir;
    int FTotalPages = 0;
    bool FRefreshing = false;
    bool FHaveDrillDown = false;
    // Where the last layout stopped, and what it was made for.
    struct TLayoutRun {
        const TRMEndPages* store = nullptr;
        // Pages laid out; the last of them, and its size then.
        int pages = 0;
        const TRMEndPage* last = nullptr;
        int lastWidth = 0;
        int lastHeight = 0;
        double scale = 0;
        int panelWidth = 0;
        // The column scan: the fullest row so far, the row being counted
        // and its running width.
        int fullest = 0;
        int counted = 0;
        int width = 0;
        // The placement: its columns and room, the last row's top, next
        // left edge, height and pages, and the extent of everything placed.
        int columns = 0;
        int available = 0;
        int rowTop = 0;
        int rowLeft = 0;
        int rowHeight = 0;
        int rowPages = 0;
        int maxRight = 0;
        int maxBottom = 0;
    } layoutRun_;
    // When the status line and the bars were last painted while a report
    // builds into the view.
    QElapsedTimer progressPainted_;

    TRMScrollBox* FScrollBox;
    QWidget* FTopPanel;
    QWidget* FLeftTopPanel;
    QWidget* FTopPanel1;
    QWidget* FLeftPanel;
    TRMDesignerRuler* FHRuler;
    TRMDesignerRuler* FVRuler;
    TRMDrawPanel* FDrawPanel;
    QSplitter* FSplitter;
    QTreeWidget* FOutlineTreeView;
    QWidget* FStatusBar;
    std::vector<QLabel*> statusPanels_;
};

} // namespace zivurozuzidev
