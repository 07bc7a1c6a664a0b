#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/canvas_records.h"
#include "platform/graphics/colors.h"
#include "platform/runtime/streams.h"
#include "vizadivive/engine/shared_controls.h"
#include "vizadivive/model/interfaces/preview_base.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTabBar;
class QSplitter;
class QTreeWidget;
class QFrame;

// The preview control: the prepared pages of a report laid out in rows at a
// zoom, scrolled, paged, searched and handed the mouse for hyperlinks and
// drill-down, with the outline and a thumbnail strip beside them.
namespace vizadivive {

class TfrxCustomExportFilter;
class TfrxPreview;

enum TfrxPreviewTool { ptHand, ptZoom };

// One page at the current zoom: its size and top-left corner in the page
// area's content coordinates (screen pixels).
struct TfrxPageItem {
    int Height = 0;
    int Width = 0;
    int OffsetX = 0;
    int OffsetY = 0;
};

// The layout of the pages: rows as wide as the area allows, 10 pixels apart,
// each row centred.
class TfrxPageList {
public:
    void AddPage(int width, int height, double zoom);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    const TfrxPageItem& Item(int index) const { return items_.at(static_cast<size_t>(index)); }
    void CalcBounds(int clientWidth);
    QPoint GetMaxBounds() const;
    // An index outside the list gives an A4-shaped placeholder.
    platform::TRect GetPageBounds(int index, int clientWidth, bool rtl, double zoom) const;
    // x = 0: which page is current at the content height y; otherwise a hit
    // test at (x, y). -1 above the first page.
    int FindPage(int y, int x = 0) const;
    int MaxWidth() const { return maxWidth_; }

private:
    std::vector<TfrxPageItem> items_;
    int maxWidth_ = 0;
};

// What the last search found, shared by every preview of the process.
struct TfrxPreviewSearch {
    QString text;
    bool caseSensitive = false;
    bool found = false;
    platform::TRect foundRect;
    int lastRecord = -1;
};
TfrxPreviewSearch& frxPreviewSearch();

// The page area, or (IsThumbnail) the thumbnail strip beside it.
class TfrxPreviewWorkspace : public TfrxScrollWin {
public:
    TfrxPreviewWorkspace(TfrxPreview* preview, QWidget* parent);

    platform::TColor ActiveFrameColor() const { return activeFrameColor_; }
    void SetActiveFrameColor(platform::TColor v) { activeFrameColor_ = v; }
    platform::TColor BackColor() const { return backColor_; }
    void SetBackColor(platform::TColor v) { backColor_ = v; }
    platform::TColor FrameColor() const { return frameColor_; }
    void SetFrameColor(platform::TColor v) { frameColor_ = v; }
    bool IsThumbnail() const { return isThumbnail_; }
    void SetIsThumbnail(bool v) { isThumbnail_ = v; }
    bool Locked() const { return locked_; }
    void SetLocked(bool v) { locked_ = v; }
    int PageNo() const { return pageNo_; }
    void SetPageNo(int v) { pageNo_ = v; }
    TfrxPreview* Preview() const { return preview_; }
    TfrxCustomPreviewPages* PreviewPages() const { return previewPages_; }
    void SetPreviewPages(TfrxCustomPreviewPages* v) { previewPages_ = v; }
    double Zoom() const { return zoom_; }
    void SetZoom(double v) { zoom_ = v; }
    bool RTLLanguage() const { return rtlLanguage_; }
    void SetRTLLanguage(bool v) { rtlLanguage_ = v; }
    TfrxPageList& PageList() { return pageList_; }
    bool DisableUpdate() const { return disableUpdate_; }
    void SetDisableUpdate(bool v) { disableUpdate_ = v; }
    // Forgets the page kept for searching.
    void InvalidateSearchPage() { searchPageIndex_ = -1; }
    int LastFoundPage() const { return lastFoundPage_; }
    void SetLastFoundPage(int v) { lastFoundPage_ = v; }

    // The layout width: the client less a vertical scroll bar and margins.
    int LayoutWidth() const;
    platform::TRect PageBounds(int index) const;
    void UpdateScrollBars();
    // Draws the pages, or only the frame of the current page.
    void DrawPages(bool framesOnly);
    // Searches on from LastFoundPage; goOn is asked after each page without
    // the text, and the search ends there, silently, when it answers false.
    void FindInPages(const std::function<bool()>& goOn);

    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void()> OnDblClick;

protected:
    void HorzPositionChanged() override;
    void VertPositionChanged() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Paint(QPainter& painter, const QRegion& visible);

    platform::TColor activeFrameColor_ = 0x3CC7FF;
    platform::TColor backColor_ = 0x808080;
    platform::TColor frameColor_ = 0x606060;
    bool disableUpdate_ = false;
    bool down_ = false;
    platform::TDrawing searchPage_;
    int searchPageIndex_ = -1;
    bool isThumbnail_ = false;
    int lastFoundPage_ = 0;
    QPoint lastPoint_;
    bool locked_ = false;
    QPoint offset_;
    qint64 timeOffset_ = 0;
    TfrxPageList pageList_;
    int pageNo_ = 0;
    TfrxPreview* preview_;
    TfrxCustomPreviewPages* previewPages_ = nullptr;
    double zoom_ = 1;
    bool rtlLanguage_ = false;
};

// What a tab shows and where it was left.
struct TfrxPreviewTabItem {
    QString Name;
    int Top = 0;
    int Left = 0;
    int PageNo = 1;
    int ThumbTop = 0;
    TfrxReport* Report = nullptr;
    TfrxCustomPreviewPages* PreviewPages = nullptr;
    QString DetailPage;
    double Zoom = 1;
    TfrxZoomMode ZoomMode = zmDefault;
    int OutlineItem = 0;
    bool FreeObjects = false;
    // The detail report the tab frees when it closes.
    std::unique_ptr<TfrxComponent> OwnedReport;
    // The store of a detail page's tab, built from the shown report.
    std::unique_ptr<TfrxCustomPreviewPages> OwnedPages;
};

// The preview control. Its parent widget owns it; as a component it has no
// owner.
class TfrxPreview : public QWidget, public TfrxCustomPreview {
public:
    KELVORA_CLASS(TfrxPreview)
    explicit TfrxPreview(QWidget* parent = nullptr);
    ~TfrxPreview() override;

    bool Init(TfrxComponent* report, TfrxCustomPreviewPages* previewPages) override;
    void UnInit(TfrxCustomPreviewPages* previewPages) override;
    void Lock() override;
    void Unlock() override;
    void RefreshReport() override;
    void InternalOnProgressStart(TfrxComponent* sender, TfrxProgressType progressType, int progress) override;
    void InternalOnProgress(TfrxComponent* sender, TfrxProgressType progressType, int progress) override;
    void InternalOnProgressStop(TfrxComponent* sender, TfrxProgressType progressType, int progress) override;
    void SetPosition(int pageN, int top) override;
    void SetPageNo(int pageN) override;
    void InvalidatePages() override;
    bool HasVisibleTabs() const override;
    bool HasTab(const QString& name) const override;
    void SwitchToTab(const QString& name) override;
    void AddPreviewTab(std::unique_ptr<TfrxComponent> report, const QString& name, const QString& caption) override;
    void AddDetailPageTab(TfrxComponent* report, std::unique_ptr<TfrxCustomPreviewPages>& pages, const QString& name,
                          const QString& caption, const QString& detailPage) override;
    void Reattach(TfrxComponent* report) override;

    // A tab for report unless one shows it already, which is selected then.
    void AddPreviewTabOrSwitch(TfrxReport* report, const QString& name);
    bool HasTab(const TfrxReport* report) const;
    void SwitchToTab(const TfrxReport* report);
    // The tab before it is selected (the second when the first goes).
    void RemoveTab(int index);
    void ClearAllTabs();
    QTabBar* Tabs() const { return tabs_; }
    int TabCount() const { return static_cast<int>(tabItems_.size()); }

    int PageCount() const;
    int PageNo() const { return pageNo_; }
    double Zoom() const { return zoom_; }
    void SetZoom(double value);
    TfrxZoomMode ZoomMode() const { return zoomMode_; }
    void SetZoomMode(TfrxZoomMode value);
    TfrxPreviewTool Tool() const { return tool_; }
    void SetTool(TfrxPreviewTool value) { tool_ = value; }
    bool Locked() const { return locked_; }
    // A build runs: the report prepares, its script included, or the
    // engine reports its pages.
    bool Running() const;
    // A search goes through the pages, letting the window answer between
    // them.
    bool Searching() const { return searching_; }
    // A build, a search, a print or an export is on the stack: the window's
    // commands wait, and Cancel (Esc) stops the innermost of them, CancelAll
    // (the window's close) all.
    bool Busy() const { return Running() || searching_ || outputting_; }
    bool EachReportInTab() const { return eachReportInTab_; }
    void SetEachReportInTab(bool value) { eachReportInTab_ = value; }
    bool OutlineVisible() const;
    void SetOutlineVisible(bool value);
    int OutlineWidth() const;
    void SetOutlineWidth(int value);
    bool ThumbnailVisible() const;
    void SetThumbnailVisible(bool value);
    platform::TColor OutlineColor() const { return outlineColor_; }
    void SetOutlineColor(platform::TColor value);
    QTreeWidget* OutlineTree() const { return outline_; }
    TfrxPreviewWorkspace* Thumbnail() const { return thumbnail_; }
    TfrxPreviewWorkspace* Workspace() const { return workspace_; }
    QWidget* MessagePanel() const { return messagePanel_; }
    QLabel* MessageLabel() const { return messageLabel_; }
    QPushButton* CancelButton() const { return cancelButton_; }

    void First();
    void Prior();
    void Next();
    void Last();
    int GetTopPosition();
    // The store's pages as laid out at the current zoom.
    void UpdatePages();
    void UpdateOutline();
    // These raise what fails, to their caller; the window's buttons and
    // keys run them through RunCommand.
    void Print();
    void Export(TfrxCustomExportFilter* filter);
    void SaveToFile();
    void SaveToFile(const QString& fileName);
    void LoadFromFile();
    void LoadFromFile(const QString& fileName);
    // Runs a command of the window: a failure is shown as a message and the
    // window stays as it was, usable. False when it failed.
    static bool RunCommand(const std::function<void()>& command);
    void LoadFromStream(platform::TStream& stream);
    void Find();
    void FindNext();
    bool FindText(const QString& text, bool fromTop, bool caseSensitive);
    bool FindTextFound() const;
    void FindTextClear();
    void PageSetupDlg();
    // Opens the current prepared page, flattened onto a page of its own, in
    // the designer; a change goes back into the store.
    void Edit();
    // Opens the template pages kept with the prepared report in the designer.
    void ShowTemplate();
    void Clear();
    void AddPage();
    void DeletePage();
    void ShowMessage(const QString& text);
    void HideMessage();
    void Cancel();
    // The window's close stops all the work on the stack: a search and the
    // build it was started from (Ctrl+F answers while pages are built), a
    // print or an export.
    void CancelAll();
    void MouseWheelScroll(int delta, bool horizontal, bool zoom);

    std::function<void(TfrxPreview* sender, int pageNo)> OnPageChanged;
    std::function<void(TfrxPreview* sender)> OnClick;
    std::function<void(TfrxPreview* sender)> OnDblClick;
    // What the window shows of the control's state: page, zoom and buttons.
    std::function<void()> OnStateChanged;

    // The page area's requests.
    void FireClick();
    void FireDblClick();
    void SetCurrentPageFromArea(int pageN);
    int SavedPageNo() const { return savedPageNo_; }
    bool Refreshing() const { return refreshing_; }
    bool HandleKey(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void Notification(platform::TComponent* component, platform::TOperation operation) override;
    void PreparingChanged() override;

private:
    TfrxReport* OwnReport() const;
    bool HasButton(int button) const;
    void FirePageChanged();
    void SearchFrom();
    // Runs a print or an export of the pages as work the window's close stops.
    void Output(const std::function<void()>& work);
    // Frees a tab taken out of the list; a report left on the tab's own
    // store goes back to its main store first.
    static void DropTab(std::unique_ptr<TfrxPreviewTabItem> item);
    // Where the shown tab was left: zoom, scroll and page.
    void KeepTabPlace(TfrxPreviewTabItem& item) const;
    void AddTab(TfrxReport* report, std::unique_ptr<TfrxComponent> owned, const QString& name,
                const QString& caption, bool freeObjects);
    void SetCurrentTab(int index);
    // Makes report show through this control without it initialising again.
    void AttachQuietly(TfrxReport* report);
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool allowF3_ = false;
    QPushButton* cancelButton_;
    bool locked_ = false;
    QLabel* messageLabel_;
    QFrame* messagePanel_;
    QTreeWidget* outline_;
    platform::TColor outlineColor_;
    int pageNo_ = 1;
    int savedPageNo_ = -1;
    bool refreshing_ = false;
    bool running_ = false;
    bool searching_ = false;
    bool stopSearch_ = false;
    bool outputting_ = false;
    QSplitter* splitter_;
    TfrxPreviewWorkspace* thumbnail_;
    qint64 tick_ = 0;
    TfrxPreviewTool tool_ = ptHand;
    TfrxPreviewWorkspace* workspace_;
    double zoom_ = 1;
    TfrxZoomMode zoomMode_ = zmDefault;
    bool initialized_ = false;
    bool eachReportInTab_ = false;
    bool settingPage_ = false;
    bool calledFromPreview_ = false;
    QTabBar* tabs_;
    std::vector<std::unique_ptr<TfrxPreviewTabItem>> tabItems_;
    int curTab_ = -1;
};

} // namespace vizadivive
