#pragma once

#include "platform/components.h"
#include "platform/streams.h"
#include "platform/string_list.h"
#include "platform/variant.h"

#include <QMainWindow>
#include <QPoint>
#include <QRecursiveMutex>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

// Process-wide objects of the report model and the abstract bases through
// which it reaches the parts built elsewhere: the engine, the prepared-page
// store and its outline, the preview control, the designer window and its
// wizards, export filters, the compressor and the crypter. The report creates
// the engine and the store by their concrete classes; the designer and the
// compressor are found through the class references below.
//
// The report, its pages and bands are held as TfrxComponent here: these
// bases sit beneath those classes, and the report includes this header.
namespace vizadivive {

class TfrxComponent;
class TfrxCustomCompressor;
class TfrxCustomCrypter;
class TfrxCustomDesigner;
class TfrxCustomExportFilter;
class TfrxCustomPreviewPages;
class TfrxDataSet;
class TfrxVariables;
class TfrxXMLItem;

// --- process-wide objects ----------------------------------------------------
//
// Start-up creates them (frxModelStartup) and shut-down frees them; a use
// outside that span, as in tests and tools that skip start-up, creates a
// fresh one on demand.

// Serializes template reading in thread-safe mode and the destruction of
// dialog pages. Re-entrant, because reading a template may load its parent
// template on the same thread.
QRecursiveMutex& frxTemplateLock();

// Every live dataset, in order of construction, under its own lock: datasets
// add and remove themselves, and the lookups by name hold the lock while they
// walk the list. Never held together with frxTemplateLock.
class TfrxGlobalDataSetList {
public:
    TfrxGlobalDataSetList() = default;
    TfrxGlobalDataSetList(const TfrxGlobalDataSetList&) = delete;
    TfrxGlobalDataSetList& operator=(const TfrxGlobalDataSetList&) = delete;

    void Lock() { section_.lock(); }
    void Unlock() { section_.unlock(); }

    // Both take the lock themselves.
    void Add(TfrxDataSet* dataSet);
    // Removes the first entry of that dataset; nothing when it is not listed.
    void Remove(TfrxDataSet* dataSet);

    // For walking the list while holding the lock. An index outside the
    // list raises EListError "List index out of bounds (%d)".
    int Count() const { return int(items_.size()); }
    TfrxDataSet* Items(int index) const;
    int IndexOf(const TfrxDataSet* dataSet) const;

private:
    QRecursiveMutex section_;
    std::vector<TfrxDataSet*> items_;
};

TfrxGlobalDataSetList& frxSharedDataSets();

// Process-wide variables, consulted after a report's own.
TfrxVariables& frxSharedVariables();

// Hooks for converting templates of the older format. The report consults
// each one, when set, before its own handling; nothing in this system sets
// them, so with all of them empty the report behaves as it always does.
class TfrxFR2Events : public platform::TObject {
public:
    // A value for a name the report cannot resolve; a non-empty value resolves it.
    std::function<void(const QString& varName, platform::Variant& value)> OnGetValue;
    std::function<void(platform::TObject* sender)> OnPrepareScript;
    // True when the hook has read the template itself.
    std::function<bool(TfrxComponent* sender, platform::TStream& stream)> OnLoad;
    std::function<platform::Variant(platform::Variant& params)> OnGetScriptValue;
    QString Filter;
};

TfrxFR2Events& frxLegacyEvents();

// Creates the objects above that do not exist yet (start-up), and frees them
// all (shut-down).
void frxCreateSharedObjects();
void frxFreeSharedObjects();

// --- class references ----------------------------------------------------------

// Makes the designer window that TfrxReport.DesignReport shows. The window is
// owned by owner when one is given, else it frees itself when it closes.
using TfrxDesignerClass = TfrxCustomDesigner* (*)(platform::TComponent* owner, TfrxComponent* report,
                                                  bool previewDesigner);
// Set by the designer's start-up; none means the report has no designer.
TfrxDesignerClass& frxRegisteredDesignerClass();

// A compressor class: what the report creates to pack or unpack a template.
using TfrxCompressorClass = const platform::TClassInfo*;

// Set by a compressor component while it lives (the last one created wins);
// none means templates are written plain.
TfrxCompressorClass& frxRegisteredCompressorClass();
// Set by a crypter component when created; nothing in this system makes one.
const platform::TClassInfo*& frxRegisteredCrypterClass();

// Every export filter that registered itself, in order of creation.
std::vector<TfrxCustomExportFilter*>& frxExportFilters();

// Screen cursors of the designer and the preview, by their numbers in the
// cursor table.
constexpr int crHand = 150;
constexpr int crZoom = 151;
constexpr int crFormat = 152;

// --- shared enumerations -------------------------------------------------------

enum TfrxProgressType { ptRunning, ptExporting, ptPrinting };
enum TfrxAddPageAction { apWriteOver, apAdd };
enum TfrxMouseIntEvents { meClick, meDbClick, meMouseMove, meMouseUp, meMouseDown };

using TfrxBandClass = const platform::TClassInfo*;

// --- engine --------------------------------------------------------------------

// The report-building engine as the report and its objects see it; the
// building itself is the concrete engine's.
class TfrxCustomEngine : public platform::TPersistent {
public:
    KELVORA_CLASS(TfrxCustomEngine)
    explicit TfrxCustomEngine(TfrxComponent* report);
    ~TfrxCustomEngine() override;

    virtual double GetPageHeight() const { return pageHeight_; }
    virtual void EndPage() = 0;
    // Ends a run of bands kept together; the base has nothing to end.
    virtual void BreakAllKeep() {}
    virtual void NewColumn() = 0;
    virtual void NewPage() = 0;
    virtual void ShowBand(TfrxComponent* band) = 0;
    virtual void ShowBand(TfrxBandClass band) = 0;
    virtual double HeaderHeight() = 0;
    virtual double FooterHeight() = 0;
    virtual double FreeSpace() = 0;
    virtual platform::Variant GetAggregateValue(const QString& name, const QString& expression, TfrxComponent* band,
                                                int flags) = 0;
    virtual bool Run(bool runDialogs, bool clearLast, TfrxComponent* page) = 0;

    // Shows the report's object of that name as a band; none when the report
    // has no such object.
    void ShowBandByName(const QString& bandName);

    int CurColumn() const { return curColumn_; }
    void SetCurColumn(int value) { curColumn_ = value; }
    int CurVColumn() const { return curVColumn_; }
    void SetCurVColumn(int value) { curVColumn_ = value; }
    double CurX() const { return curX_; }
    void SetCurX(double value) { curX_ = value; }
    double CurY() const { return curY_; }
    void SetCurY(double value) { curY_ = value; }
    bool FinalPass() const { return finalPass_; }
    void SetFinalPass(bool value) { finalPass_ = value; }
    // Read through GetPageHeight, written to the field.
    double PageHeight() const { return GetPageHeight(); }
    void SetPageHeight(double value) { pageHeight_ = value; }
    double PageWidth() const { return pageWidth_; }
    void SetPageWidth(double value) { pageWidth_ = value; }
    double StartDate() const { return startDate_; }
    void SetStartDate(double value) { startDate_ = value; }
    double StartTime() const { return startTime_; }
    void SetStartTime(double value) { startTime_ = value; }
    int TotalPages() const { return totalPages_; }
    void SetTotalPages(int value) { totalPages_ = value; }
    bool SecondScriptCall() const { return secondScriptCall_; }
    void SetSecondScriptCall(bool value) { secondScriptCall_ = value; }

    int CurLine() const { return curLine_; }
    void SetCurLine(int value) { curLine_ = value; }
    int CurLineThrough() const { return curLineThrough_; }
    void SetCurLineThrough(int value) { curLineThrough_ = value; }
    // Objects told about the build's progress (their OnNotify).
    std::vector<TfrxComponent*>& NotifyList() { return notifyList_; }
    TfrxCustomPreviewPages* PreviewPages() const { return previewPages_; }
    void SetPreviewPages(TfrxCustomPreviewPages* value) { previewPages_ = value; }
    TfrxComponent* Report() const { return report_; }
    bool Running() const { return running_; }
    void SetRunning(bool value) { running_ = value; }

    std::function<void(TfrxComponent* page)> OnRunDialog;

protected:
    double pageHeight_ = 0;
    double pageWidth_ = 0;

private:
    int curColumn_ = 0;
    int curVColumn_ = 0;
    int curLine_ = 0;
    int curLineThrough_ = 0;
    bool finalPass_ = false;
    std::vector<TfrxComponent*> notifyList_;
    TfrxCustomPreviewPages* previewPages_ = nullptr;
    TfrxComponent* report_;
    bool running_ = false;
    double startDate_ = 0;
    double startTime_ = 0;
    int totalPages_ = 0;
    bool secondScriptCall_ = false;
    double curX_ = 0;
    double curY_ = 0;
};

// --- outline -------------------------------------------------------------------

// The tree of headings of a prepared report, kept by the prepared-page store.
class TfrxCustomOutline : public platform::TPersistent {
public:
    KELVORA_CLASS(TfrxCustomOutline)
    explicit TfrxCustomOutline(TfrxCustomPreviewPages* previewPages) : previewPages_(previewPages) {}

    virtual int GetCount() = 0;
    virtual void AddItem(const QString& text, int top) = 0;
    virtual void LevelDown(int index) = 0;
    virtual void LevelRoot() = 0;
    virtual void LevelUp() = 0;
    virtual void GetItem(int index, QString& text, int& page, int& top) = 0;
    virtual void ShiftItems(TfrxXMLItem* from, int newTop) = 0;
    virtual TfrxXMLItem* GetCurPosition() = 0;

    int Count() { return GetCount(); }
    TfrxXMLItem* CurItem() const { return curItem_; }
    void SetCurItem(TfrxXMLItem* value) { curItem_ = value; }
    TfrxCustomPreviewPages* PreviewPages() const { return previewPages_; }
    // The engine of the store the outline belongs to.
    TfrxCustomEngine* Engine() const;

private:
    TfrxXMLItem* curItem_ = nullptr;
    TfrxCustomPreviewPages* previewPages_;
};

// --- prepared pages ------------------------------------------------------------

// The store of prepared pages: what the engine writes, the preview shows and
// the exports and printing read.
class TfrxCustomPreviewPages : public platform::TObject {
public:
    KELVORA_CLASS(TfrxCustomPreviewPages)
    // The store's outline is made by the concrete store, bound to it.
    using OutlineFactory = std::function<std::unique_ptr<TfrxCustomOutline>(TfrxCustomPreviewPages* store)>;
    TfrxCustomPreviewPages(TfrxComponent* report, const OutlineFactory& makeOutline);
    ~TfrxCustomPreviewPages() override;

    virtual int GetCount() = 0;
    virtual TfrxComponent* GetPage(int index) = 0;
    virtual QPoint GetPageSize(int index) = 0;
    virtual void Clear() = 0;
    virtual void Initialize() = 0;
    virtual void AddObject(TfrxComponent* obj) = 0;
    virtual void AddPage(TfrxComponent* page) = 0;
    virtual void AddSourcePage(TfrxComponent* page) = 0;
    virtual void AddToSourcePage(TfrxComponent* obj) = 0;
    virtual void BeginPass() = 0;
    virtual void ClearFirstPassPages() = 0;
    virtual void CutObjects(int position) = 0;
    virtual void Finish() = 0;
    virtual void IncLogicalPageNumber() = 0;
    virtual void ResetLogicalPageNumber() = 0;
    virtual void PasteObjects(double x, double y) = 0;
    virtual void ShiftAnchors(int from, int newTop) = 0;
    virtual void AddPicture(TfrxComponent* picture) = 0;
    virtual bool BandExists(TfrxComponent* band) = 0;
    virtual int GetCurPosition() = 0;
    virtual int GetAnchorCurPosition() = 0;
    virtual double GetLastY(double columnPosition) = 0;
    virtual int GetLogicalPageNo() = 0;
    virtual int GetLogicalTotalPages() = 0;
    virtual void AddEmptyPage(int index) = 0;
    virtual void DeletePage(int index) = 0;
    virtual void ModifyPage(int index, TfrxComponent* page) = 0;
    virtual void DrawPage(int index, platform::TObject* canvas, double scaleX, double scaleY, double offsetX,
                          double offsetY) = 0;
    // shift is the platform's shift-state set; cursor receives the screen
    // cursor to show over the object.
    virtual void ObjectOver(int index, int x, int y, Qt::MouseButton button, quint32 shift, double scale,
                            double offsetX, double offsetY, int& cursor, TfrxMouseIntEvents mouseEvent) = 0;
    virtual void AddFrom(TfrxComponent* report) = 0;
    virtual void LoadFromStream(platform::TStream& stream, bool allowPartialLoading) = 0;
    virtual void SaveToStream(platform::TStream& stream) = 0;
    virtual bool LoadFromFile(const QString& fileName, bool exceptionIfNotFound) = 0;
    virtual void SaveToFile(const QString& fileName) = 0;
    virtual bool Print() = 0;
    virtual bool Export(TfrxCustomExportFilter* filter) = 0;

    int Count() { return GetCount(); }
    TfrxAddPageAction AddPageAction() const { return addPageAction_; }
    void SetAddPageAction(TfrxAddPageAction value) { addPageAction_ = value; }
    int CurPage() const { return curPage_; }
    void SetCurPage(int value) { curPage_ = value; }
    int CurPreviewPage() const { return curPreviewPage_; }
    void SetCurPreviewPage(int value) { curPreviewPage_ = value; }
    TfrxCustomEngine* Engine() const { return engine_; }
    void SetEngine(TfrxCustomEngine* value) { engine_ = value; }
    int FirstPage() const { return firstPage_; }
    void SetFirstPage(int value) { firstPage_ = value; }
    TfrxCustomOutline* Outline() const { return outline_.get(); }
    TfrxComponent* Report() const { return report_; }

private:
    TfrxAddPageAction addPageAction_ = apWriteOver;
    int curPage_ = 0;
    int curPreviewPage_ = 0;
    int firstPage_ = 0;
    std::unique_ptr<TfrxCustomOutline> outline_;
    TfrxComponent* report_;
    TfrxCustomEngine* engine_ = nullptr;
};

// --- preview control -----------------------------------------------------------

// A preview control that a report can show its pages in. It is a widget owned
// by its parent widget, and a component (without owner) so that the report
// can ask to be told when it goes away.
class TfrxCustomPreview : public QWidget, public platform::TComponent {
public:
    KELVORA_CLASS(TfrxCustomPreview)
    explicit TfrxCustomPreview(QWidget* parent = nullptr);

    virtual bool Init(TfrxComponent* report, TfrxCustomPreviewPages* previewPages) = 0;
    virtual void UnInit(TfrxCustomPreviewPages* previewPages) = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void RefreshReport() = 0;
    virtual void InternalOnProgressStart(TfrxComponent* sender, TfrxProgressType progressType, int progress) = 0;
    virtual void InternalOnProgress(TfrxComponent* sender, TfrxProgressType progressType, int progress) = 0;
    virtual void InternalOnProgressStop(TfrxComponent* sender, TfrxProgressType progressType, int progress) = 0;

    TfrxCustomPreviewPages* PreviewPages() const { return previewPages_; }
    void SetPreviewPages(TfrxCustomPreviewPages* value) { previewPages_ = value; }
    TfrxComponent* Report() const { return report_; }
    void SetReport(TfrxComponent* value) { report_ = value; }
    bool UseReportHints() const { return useReportHints_; }
    void SetUseReportHints(bool value) { useReportHints_ = value; }
    QWidget* PreviewForm() const { return previewForm_; }
    void SetPreviewForm(QWidget* value) { previewForm_ = value; }

private:
    TfrxCustomPreviewPages* previewPages_ = nullptr;
    TfrxComponent* report_ = nullptr;
    bool useReportHints_ = false;
    QWidget* previewForm_ = nullptr;
};

// --- designer window -----------------------------------------------------------

// The designer window as the report, its objects and the wizards reach it.
class TfrxCustomDesigner : public QMainWindow, public platform::TComponent {
public:
    KELVORA_CLASS(TfrxCustomDesigner)
    // A top-level window; owner, when given, frees it.
    TfrxCustomDesigner(platform::TComponent* owner, TfrxComponent* report, bool previewDesigner = false);

    // The script text being edited.
    virtual platform::TStrings* GetCode() = 0;
    virtual QString InsertExpression(const QString& expr) = 0;
    virtual void Lock() = 0;
    virtual void ReloadPages(int index) = 0;
    virtual void ReloadReport() = 0;
    virtual void UpdateDataTree() = 0;
    virtual void UpdatePage() = 0;
    virtual void UpdateInspector() = 0;
    virtual void DisableInspectorUpdate() = 0;
    virtual void EnableInspectorUpdate() = 0;

    bool Modified() const { return modified_; }
    virtual void SetModified(bool value) { modified_ = value; }
    TfrxComponent* Page() const { return page_; }
    virtual void SetPage(TfrxComponent* value) { page_ = value; }
    platform::TStrings* Code() { return GetCode(); }

    bool IsPreviewDesigner() const { return isPreviewDesigner_; }
    TfrxComponent* Report() const { return report_; }
    // The objects of the current page, and those selected among them.
    std::vector<TfrxComponent*>& Objects() { return objects_; }
    std::vector<TfrxComponent*>& SelectedObjects() { return selectedObjects_; }
    bool UseObjectFont() const { return useObjectFont_; }
    void SetUseObjectFont(bool value) { useObjectFont_ = value; }
    const QString& MemoFontName() const { return memoFontName_; }
    void SetMemoFontName(const QString& value) { memoFontName_ = value; }
    int MemoFontSize() const { return memoFontSize_; }
    void SetMemoFontSize(int value) { memoFontSize_ = value; }
    QWidget* ParentForm() const { return parentForm_; }
    void SetParentForm(QWidget* value) { parentForm_ = value; }
    bool InspectorLock() const { return inspectorLock_; }
    void SetInspectorLock(bool value) { inspectorLock_ = value; }

private:
    TfrxComponent* report_;
    bool isPreviewDesigner_;
    QString memoFontName_;
    int memoFontSize_ = 0;
    bool useObjectFont_ = false;
    QWidget* parentForm_ = nullptr;
    bool modified_ = false;
    bool inspectorLock_ = false;
    std::vector<TfrxComponent*> objects_;
    std::vector<TfrxComponent*> selectedObjects_;
    TfrxComponent* page_ = nullptr;
};

// --- designer wizards ----------------------------------------------------------

// A wizard of the designer: made with the designer as its owner, it works on
// the designer's report.
class TfrxCustomWizard : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxCustomWizard)
    explicit TfrxCustomWizard(TfrxCustomDesigner* designer);

    virtual QString GetDescription() const { return {}; }
    virtual bool Execute() = 0;

    TfrxCustomDesigner* Designer() const { return designer_; }
    TfrxComponent* Report() const { return report_; }

private:
    TfrxCustomDesigner* designer_;
    TfrxComponent* report_;
};

// --- compressor and crypter ----------------------------------------------------

class TfrxCustomCompressor : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxCustomCompressor)
    // Remembers the registered class and puts ownClass (the concrete
    // class, which a base constructor cannot see for itself) in its place;
    // the destructor puts the remembered one back.
    TfrxCustomCompressor(platform::TComponent* owner, const platform::TClassInfo& ownClass);
    ~TfrxCustomCompressor() override;

    // True when source held compressed data and Stream() now holds it plain,
    // from its start; false leaves source where it was.
    virtual bool Decompress(platform::TStream& source);
    // Writes Stream()'s content compressed into dest.
    virtual void Compress(platform::TStream& dest);

    bool IsFR3File() const { return isFR3File_; }
    void SetIsFR3File(bool value) { isFR3File_ = value; }
    platform::TComponent* Report() const { return report_; }
    void SetReport(platform::TComponent* report) { report_ = report; }
    platform::TStream* Stream() const { return stream_.get(); }
    // A memory work stream (templates are small enough to pack in memory).
    void CreateStream();

private:
    TfrxCompressorClass oldCompressor_ = nullptr;
    bool isFR3File_ = false;
    platform::TComponent* report_ = nullptr;
    std::unique_ptr<platform::TStream> stream_;
};

class TfrxCustomCrypter : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxCustomCrypter)
    // Registers ownClass as the crypter class; destruction leaves it.
    TfrxCustomCrypter(platform::TComponent* owner, const platform::TClassInfo& ownClass);

    virtual bool Decrypt(platform::TStream& source, const QByteArray& key);
    virtual void Crypt(platform::TStream& dest, const QByteArray& key);
    platform::TStream* Stream() const { return stream_.get(); }
    void CreateStream();

private:
    std::unique_ptr<platform::TStream> stream_;
};

// --- export filters ------------------------------------------------------------

// Base of the export filters: a filter enters frxExportFilters when it is
// created (unless created unregistered) and leaves it when it is freed. The
// export operations of the base do nothing.
class TfrxCustomExportFilter : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxCustomExportFilter)
    explicit TfrxCustomExportFilter(platform::TComponent* owner);
    // A filter that stays out of the list (used for filters made for one export).
    static std::unique_ptr<TfrxCustomExportFilter> CreateNoRegister();
    ~TfrxCustomExportFilter() override;

    virtual QString GetDescription() const { return {}; }
    // The dialog's result; the base answers OK (1).
    virtual int ShowModal() { return 1; }
    virtual bool Start() { return true; }
    virtual void ExportObject(TfrxComponent*) {}
    virtual void Finish() {}
    virtual void FinishPage(TfrxComponent*, int) {}
    virtual void StartPage(TfrxComponent*, int) {}

    bool NoRegister() const { return noRegister_; }

    bool CurPage = false;
    bool ExportNotPrintable = false;
    QString FileName;
    QString PageNumbers;
    TfrxComponent* Report = nullptr;
    bool ShowDialog = true;
    platform::TStream* Stream = nullptr;
    bool UseFileCache = true;
    QString DefaultPath;
    bool SlaveExport = false;
    bool ShowProgress = true;
    QString DefaultExt;
    QString FilterDesc;
    bool SuppressPageHeadersFooters = false;
    QString ExportTitle;
    bool OverwritePrompt = false;
    double CreationTime = 0;
    bool DataOnly = false;
    // Names of the files an export wrote; freed with the filter.
    std::unique_ptr<platform::TStrings> Files;
    std::function<void(platform::TObject* sender)> OnBeforeExport;
    std::function<void(platform::TObject* sender)> OnBeginExport;

protected:
    struct Unregistered {};
    explicit TfrxCustomExportFilter(Unregistered);

private:
    bool noRegister_ = false;
};

} // namespace vizadivive
