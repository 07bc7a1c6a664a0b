#pragma once

#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/expressions/parser.h"
#include "zivurozuzidev/core/model/persistent.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/report_types.h"
#include "zivurozuzidev/core/model/units.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace platform {
class TBitmap;
class TField;
class TCustomIniFile;
class TCanvas;
class TForm;
struct TRect;
} // namespace platform

// The report of the second engine: its pages, dictionary, text styles,
// event bindings, options for building, preview, printing and export, and
// its error state (one flag and one message). Expressions in it are
// evaluated by its parser, whose names and function calls come back to the
// report (ParserGetValue, ParserCallFunction).
namespace zivurozuzidev {

class TRMCustomPreview;
class TRMDataDictionary;
class TRMDataset;
class TRMDictionary;
class TRMExportFilter;
class TRMPreviewForm;
class TRMView;
class TRMKelvoraer;
class TRMPrinter;
class TRMPageSetting;
class TRMProgressForm;
class TRMReportPage;
class TRMView;
class TRMTextStyles;
class TRMView;
class IZsInterpreter;
class TZsInterpreterArgs;
class TZsInterpreterProgram;

enum class TRMPreviewZoom : quint8 { pzDefault, pzPageWidth, pzOnePage, pzTwoPages };
enum TRMPreviewButton : quint8 {
    rmpbZoom,
    rmpbLoad,
    rmpbSave,
    rmpbPrint,
    rmpbFind,
    rmpbPageSetup,
    rmpbExit,
    rmpbDesign,
    rmpbSaveToXLS,
    rmpbExport,
    rmpbNavigator,
};
// A set of TRMPreviewButton: bit k for button k.
using TRMPreviewButtons = quint16;
enum class TRMReportType : quint8 { rmrtSimple, rmrtMultiple };
enum class TRMCompressionLevel : quint8 { rmzcNone, rmzcFastest, rmzcDefault, rmzcMax };
enum class TRMCompositeMode : quint8 { rmReportPerReport, rmPagePerPage };
enum class TRMReportStatus : quint8 { rmrsReady, rmrsBusy, rmrsFinished };
enum TRMPrintPages : quint8 { rmppAll, rmppOdd, rmppEven };

// (name, value): a value left non-empty answers the name.
using TRMGetValueEvent = std::function<void(const QString& name, platform::Variant& value)>;
// (name, argument texts, value, found).
using TRMUserFunctionEvent =
    std::function<void(const QString& name, TRMParamArray& params, platform::Variant& value, bool& found)>;
using TRMBeforePrintEvent = std::function<void(platform::TStrings* memo, TRMCustomView* view)>;
using TRMAfterPrintEvent = std::function<void(TRMCustomView* view)>;
using TRMBandEvent = std::function<void(TRMPersistent* band)>;
using TRMPrintColumnEvent = std::function<void(int columnNo, int& width)>;
using TRMBeforePrintBandEvent = std::function<void(TRMPersistent* band, bool& print)>;

class TRMReport : public TRMCustomReport {
public:
    KELVORA_CLASS(TRMReport)
    explicit TRMReport(platform::TComponent* owner);
    ~TRMReport() override;

    // --- published options
    TRMUnitType UnitType() const { return unitType_; }
    void SetUnitType(TRMUnitType value) { unitType_ = value; }
    bool ThreadPrepareReport() const { return threadPrepareReport_; }
    void SetThreadPrepareReport(bool value) { threadPrepareReport_ = value; }
    TRMDataDictionary* DataDictionary() const { return dataDictionary_; }
    void SetDataDictionary(TRMDataDictionary* value);
    bool ModifyPrepared() const { return modifyPrepared_; }
    void SetModifyPrepared(bool value) { modifyPrepared_ = value; }
    TRMPreviewZoom InitialZoom() const { return initialZoom_; }
    void SetInitialZoom(TRMPreviewZoom value) { initialZoom_ = value; }
    TRMPreviewButtons PreviewButtons() const { return previewButtons_; }
    void SetPreviewButtons(TRMPreviewButtons value) { previewButtons_ = value; }
    bool ModalPreview() const { return modalPreview_; }
    void SetModalPreview(bool value) { modalPreview_ = value; }
    bool MDIPreview() const { return mdiPreview_; }
    void SetMDIPreview(bool value) { mdiPreview_ = value; }
    bool ShowProgress() const { return showProgress_; }
    void SetShowProgress(bool value) { showProgress_ = value; }
    const QString& PreviewInitialDir() const { return previewInitialDir_; }
    void SetPreviewInitialDir(const QString& value) { previewInitialDir_ = value; }
    // Whether the preview window's toolbar shows its buttons' hints.
    bool ShowPreviewHint() const { return showPreviewHint_; }
    void SetShowPreviewHint(bool value) { showPreviewHint_ = value; }
    // Replaces the preview window's save dialog when set (argument: this
    // report); the window takes it when it opens.
    std::function<void(TRMReport* report)> OnPreviewSaveEvent;
    // After the preview's page setup changed a prepared page, with what the
    // user set.
    std::function<void(TRMPageSetting* setting)> OnAfterPreviewPageSetup;
    // An object of a prepared page clicked in the preview that has no click
    // handler of its own; the handler sets modified when it changed the
    // object, so the page is stored again.
    std::function<void(TRMView* view, Qt::MouseButton button, Qt::KeyboardModifiers shift, bool& modified)>
        OnObjectClick;
    int DefaultCopies() const { return defaultCopies_; }
    void SetDefaultCopies(int value) { defaultCopies_ = value; }
    bool DefaultCollate() const { return defaultCollate_; }
    void SetDefaultCollate(bool value) { defaultCollate_ = value; }
    bool ShowPrintDialog() const { return showPrintDialog_; }
    void SetShowPrintDialog(bool value) { showPrintDialog_ = value; }
    TRMSaveReportOptions* SaveReportOptions() const { return saveReportOptions_.get(); }
    void SetSaveReportOptions(TRMSaveReportOptions* value);
    TRMCustomPreview* Preview() const { return preview_; }
    // The previous control is disconnected (Connect with none); the new one
    // is told to let the report know when it is freed.
    void SetPreview(TRMCustomPreview* value);
    TRMPreviewOptions* PreviewOptions() const { return previewOptions_.get(); }
    void SetPreviewOptions(TRMPreviewOptions* value);
    // The report's own dataset: a multiple report builds once per record.
    TRMDataset* Dataset() const { return dataset_; }
    void SetDataset(TRMDataset* value);
    bool StoreInDFM() const { return storeInDFM_; }
    void SetStoreInDFM(bool value) { storeInDFM_ = value; }
    TRMReportType ReportType() const { return reportType_; }
    void SetReportType(TRMReportType value) { reportType_ = value; }
    TRMCompressionLevel CompressLevel() const { return compressLevel_; }
    void SetCompressLevel(TRMCompressionLevel value) { compressLevel_ = value; }
    bool CompressThread() const { return compressThread_; }
    void SetCompressThread(bool value) { compressThread_ = value; }
    bool LaterBuildEvents() const { return laterBuildEvents_; }
    void SetLaterBuildEvents(bool value) { laterBuildEvents_ = value; }
    // Dataset lookup by alias keeps to the datasets of the report's owner.
    bool OnlyOwnerDataSet() const { return onlyOwnerDataSet_; }
    void SetOnlyOwnerDataSet(bool value) { onlyOwnerDataSet_ = value; }

    // --- events
    TRMGetValueEvent OnGetValue;
    TRMUserFunctionEvent OnUserFunction;
    TRMBeforePrintEvent OnBeforePrint;
    TRMAfterPrintEvent OnAfterPrint;
    TRMBandEvent OnBeginColumn;
    TRMPrintColumnEvent OnPrintColumn;
    TRMBeforePrintBandEvent OnBeforePrintBand;

    // --- owned objects and state
    TRMParser* Parser() const { return parser_.get(); }
    TRMPages& Pages() { return pages_; }
    const TRMPages& Pages() const { return pages_; }
    TRMEndPages* EndPages() const { return endPages_.get(); }
    platform::TStrings* Script() const { return script_.get(); }
    void SetScript(platform::TStrings* value);
    TRMVariables* Variables() const { return variables_.get(); }
    TRMDictionary* Dictionary() const { return dictionary_.get(); }
    TRMTextStyles* TextStyles() const { return textStyles_.get(); }
    void SetTextStyles(TRMTextStyles* value);
    TRMDrawCanvas* DrawCanvas() const { return drawCanvas_.get(); }
    TRMCustomFunctionLibrary* FunctionLibrary() const { return functionLibrary_.get(); }
    TRMEventPropVars* ReportEventVars() const { return reportEventVars_.get(); }

    TRMDocMode DocMode() const { return docMode_; }
    void SetDocMode(TRMDocMode value) { docMode_ = value; }
    // Also true while a report that prints its page count builds: it needs
    // two passes to know the count, whatever its option says.
    bool DoublePass() const { return doublePass_ || countsPages_; }
    void SetDoublePass(bool value) { doublePass_ = value; }
    bool FinalPass() const { return finalPass_; }
    void SetFinalPass(bool value) { finalPass_ = value; }
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& value) { fileName_ = value; }
    bool PrintbackgroundPicture() const { return printBackgroundPicture_; }
    void SetPrintbackgroundPicture(bool value) { printBackgroundPicture_ = value; }
    bool ColorPrint() const { return colorPrint_; }
    void SetColorPrint(bool value) { colorPrint_ = value; }
    qint32 nmPrintOffsetLeft() const { return printOffsetLeft_; }
    void SetnmPrintOffsetLeft(qint32 value) { printOffsetLeft_ = value; }
    qint32 nmPrintOffsetTop() const { return printOffsetTop_; }
    void SetnmPrintOffsetTop(qint32 value) { printOffsetTop_ = value; }
    // The print offsets in screen pixels.
    int spPrintOffsetLeft() const;
    void SetspPrintOffsetLeft(int value);
    int spPrintOffsetTop() const;
    void SetspPrintOffsetTop(int value);
    bool Modified() const { return modified_; }
    void SetModified(bool value) { modified_ = value; }
    // A component of the report (not its definition) changed in the designer.
    bool ComponentModified() const { return componentModified_; }
    void SetComponentModified(bool value) { componentModified_ = value; }
    TRMCompositeMode PageCompositeMode() const { return pageCompositeMode_; }
    void SetPageCompositeMode(TRMCompositeMode value) { pageCompositeMode_ = value; }
    TRMReportStatus Status() const { return status_; }
    void SetStatus(TRMReportStatus value) { status_ = value; }
    bool ShowErrorMsg() const { return showErrorMsg_; }
    void SetShowErrorMsg(bool value) { showErrorMsg_ = value; }
    bool Busy() const { return busy_; }
    void SetBusy(bool value) { busy_ = value; }
    bool CanExport() const { return canExport_; }
    void SetCanExport(bool value) { canExport_ = value; }
    // The report whose counters and prepared pages a build uses.
    TRMReport* MasterReport() const { return masterReport_; }
    void SetMasterReport(TRMReport* value) { masterReport_ = value != nullptr ? value : this; }
    // Report flag bits: 1 AutoSetPageLength, 2 UseTempFile.
    quint32 ReportFlags() const { return reportFlags_; }
    void SetReportFlags(quint32 value) { reportFlags_ = value; }
    bool AutoSetPageLength() const { return (reportFlags_ & 2) != 0; }
    void SetAutoSetPageLength(bool value);
    bool UseTempFile() const { return (reportFlags_ & 4) != 0; }
    void SetUseTempFile(bool value);

    // The report information saved with the report.
    QString Title, Author, Company, Copyright, Comment;

    // --- report and template files
    // Reads a report file. A stream under 10 bytes, a wrong signature or a
    // version above 70 is refused before anything changes: the report stays
    // as it was, the error is set and, for the last two, shown. Problems
    // inside a file that was read (objects skipped, an unknown page class,
    // a damaged part) become load errors, shown in one message. False when
    // the stream was refused.
    bool LoadFromStream(platform::TStream& stream);
    // Writes the report file from the stream's position; raises before
    // writing anything when an object stands on a page past the 256th.
    void SaveToStream(platform::TStream& stream);
    // False while building, for a missing file and for a refused one, which
    // leaves the report without a file name so nothing saves over it.
    bool LoadFromFile(const QString& fileName);
    // Replaces the file in one step. While the report holds load errors of
    // that very file the user is asked first (default No); false when the
    // user declined.
    bool SaveToFile(const QString& fileName);
    void SaveTemplate(const QString& fileName, const platform::TStrings* description, const platform::TBitmap* bitmap);
    // Reads a template's pages (the rest of the report stays); false, after
    // its message, when the file is not a template. A missing file raises
    // EFOpenError. description and bitmap get what was read, also after a
    // failure part-way.
    bool LoadTemplate(const QString& fileName, platform::TStrings* description, platform::TBitmap* bitmap);
    bool LoadTemplateFromStream(platform::TStream& stream, platform::TStrings* description, platform::TBitmap* bitmap);
    // The report file image among the program's compiled-in resources,
    // by name or by number.
    bool LoadFromResourceName(const QString& name);
    bool LoadFromResourceID(int id) { return LoadFromResourceName(QString::number(id)); }
    // The report file image in a binary blob field, and as text (two
    // hexadecimal digits a byte, then "#") in a memo field or an 8-bit
    // string. A field of another kind, or text that is not such digits,
    // raises EReadError before anything changes; an image that is no report
    // file is refused as LoadFromStream refuses it (false).
    bool LoadFromBlobField(const platform::TField& field);
    void SaveToBlobField(platform::TField& field);
    bool LoadFromMemoField(const platform::TField& field);
    void SaveToMemoField(platform::TField& field);
    bool LoadFromAnsiString(const QByteArray& text);
    QByteArray SaveToAnsiString();
    // The version of the file read last.
    int FileVersion = 70;
    // The designer's grid, saved with the report.
    struct TRMDesignerGrid {
        bool UnitsPresent = false;
        bool GridAlign = true;
        bool ShowGrid = true;
        double GridSizeCm = 0.5;
        double GridSizeInch = 0.1;
        int GridSizePoints = 8;
        int GridSizeDialog = 8;
    } DesignerGrid;

    // Shows the window of RMDesignerClass modally for this report, as the
    // current designer while it runs; true when it closed with OK. False at
    // once without a designer class.
    virtual bool DesignReport();

    // --- Showing, printing and exporting: from a definition or its
    // prepared pages to the preview, the printer, an export filter and the
    // prepared-report file, and back into the designer
    // Builds and shows the report; nothing while a build runs. With
    // ThreadPrepareReport (and no preview control attached) the preview
    // window opens first and the pages are built into it from a timer.
    void ShowReport();
    // Shows the prepared pages in the attached preview control, or else in
    // a preview window of its own.
    void ShowPreparedReport();
    // Asks for the print options, builds and prints; "no printer" is said
    // through a message box.
    void PrintReport();
    // Prints the prepared pages: through the attached preview control, or
    // after asking for the print options.
    void PrintPreparedReportDlg();
    // Prints the prepared pages: pageNumbers empty for all, else a page text
    // such as "1,3-5" or "7-" (text that is no such list raises
    // EConvertError before anything prints); copies made by repeating pages,
    // collated or page by page; odd or even pages only.
    void PrintPreparedReport(const QString& pageNumbers, int copies, TRMPrintPages printPages, bool collate);
    // Walks the prepared pages through the filter. A file the filter wants
    // created is written beside fileName and takes its place only when the
    // export completed; a failure still reaches OnEndDoc and then the caller.
    void ExportTo(TRMExportFilter* filter, const QString& fileName);
    // A text line an object draws during an export, for the filter at work.
    void ExportText(platform::TRect& drawRect, int x, int y, const QString& text, TRMView* view);
    TRMExportFilter* CurrentFilter() const { return currentFilter_; }
    // The prepared-report file. Saving replaces the file in one step;
    // loading a missing file does nothing; every load leaves the pages
    // unable to be rebuilt from the definition. A file read only in part
    // says what was not read: what its page list lost at opening, what a
    // page's objects lost in a box of its own once that page is first read
    // (shown, searched, printed or exported). Saving its pages, under any
    // name, asks first while they lack anything the file held.
    void SavePreparedReport(const QString& fileName);
    void LoadPreparedReport(const QString& fileName);
    void LoadPreparedReportFromStream(platform::TStream& stream);
    void SavePreparedReportToBlobField(platform::TField* field);
    void LoadPreparedReportFromBlobField(platform::TField* field);
    // Appends the file's pages; nothing when it does not exist.
    void AddPreparedReport(const QString& fileName);
    // Moves the objects of another report's pages onto the pages of the
    // same index and class here.
    void AppendReport(platform::TStream& stream);
    // ".rls" is added to a name without extension; nothing when the file
    // does not exist.
    void AppendFromFile(const QString& fileName);
    // From a preview: designs the report in a new designer window, then
    // builds it again. False without a designer class or CanPreviewDesign.
    bool DesignPreviewedReport();
    // Edits one prepared page in a designer window as the definition's only
    // page; the definition is as before afterwards. True when the designer
    // closed with OK.
    bool EditPreparedReport(int pageIndex);

    // Paper to scale a print to (size -1: none), tenths of a millimetre.
    int ScalePageWidth = 0;
    int ScalePageHeight = 0;
    bool CanPreviewDesign = true;
    // The designer's auto-save setting while a prepared page is edited.
    bool SaveDesignerAutoSave = false;
    // (prepared-page index, new job): setting the flag ends the print job.
    std::function<void(int pageIndex, bool& newJob)> OnEndPrintPage;
    std::function<void(TRMReport* report)> OnPrintReportEvent;
    std::function<void(const QString& fileName)> OnAfterExportReport;

    // --- per-report settings
    // The user's print settings of this report (offsets, overprint, colour,
    // double pass, printer, margins and bins) from and to the store of
    // SaveReportOptions; an event handler replaces both unless useDefault.
    void LoadReportSetting(const QString& name = QString(), bool useDefault = false);
    void SaveReportSetting(const QString& name = QString(), bool useDefault = false);
    std::function<void(TRMReport*)> OnLoadReportSetting;
    std::function<void(TRMReport*)> OnSaveReportSetting;

    // --- printer selection
    // The report's own printer when it has one, else the shared printer on
    // the GUI thread; a report built on another thread makes its own printer
    // on the default entry and keeps it.
    TRMPrinter* ReportPrinter();
    int PrinterIndex();
    // Negative indexes select entry 0; the entry's name becomes PrinterName.
    void SetPrinterIndex(int value);
    const QString& PrinterName() const { return printerName_; }
    // "Default Printer" and "Virtual Printer" (any letter case) select the
    // pseudo entries, another name its entry (entry 0 when absent); an empty
    // name changes nothing.
    void SetPrinterName(const QString& value);
    // Selects newIndex and lets every page put its paper on the printer
    // again; false, after a message box and with oldIndex selected again,
    // when the printer cannot be selected.
    bool ChangePrinter(int oldIndex, int newIndex);

    // The number of the prepared page being built, from 0.
    int PageNo = 0;
    // Prepared pages: the compression-type byte carried through files;
    // false once the pages came from a file rather than a build; the
    // preview's scale in percent and its scale-to-paper size (negative for
    // none); the events of page starts, file reading and printed pages.
    quint8 CompressType = 1;
    bool CanRebuild = true;
    int ScaleFactor = 100;
    int ScalePageSize = -1;
    // The two-sided mode the print dialog chose for this print run, in
    // TRMDuplex order; 0 prints each page in its own.
    int PrintDuplex = 0;
    std::function<void(int pageNo)> OnBeginPage;
    std::function<void(int index, int count)> OnReadOneEndPage;
    std::function<void(platform::TCanvas* canvas, const platform::TRect& printRect, double scaleX, double scaleY)>
        OnBeginPrintPage;
    // The page, band and object being built, set by the building steps.
    TRMCustomPage* CurrentPage = nullptr;
    TRMPersistent* CurrentBand = nullptr;
    TRMCustomView* CurrentView = nullptr;
    // The dataset an unqualified field name reads while a band prints.
    TRMDataset* CurrentDataset = nullptr;
    // A data band has no rows: values are not fetched.
    bool Flag_TableEmpty = false;
    bool Flag_TableEmpty2 = false;
    // A dialog page was not confirmed: the build ends and nothing is shown.
    bool NotShowReport = false;
    // Unresolved names become "[name]" instead of Null.
    bool NeedAddBreakedVariable = false;
    // The name and value of the expression last expanded for an object.
    QString CurrentVariable;
    platform::Variant CurrentValue;
    // Build state the built-in names read: the page numbering's start, the
    // page count of the last finished pass, and the moment the build began
    // (date, time of day and both, as date-time values).
    int StartPageNo = 0;
    int TotalPages = 0;
    double CurrentDate = 0;
    double CurrentTime = 0;
    double CurrentDateTime = 0;
    // The data band whose record the aggregates took in last.
    TRMPersistent* AggrBand = nullptr;

    // --- Report building: the state one build runs on
    // The next report page continues on the current prepared page, from
    // mmPrevY down to mmPrevBottomY; WasPF: that page has its footer.
    bool AppendFlag = false;
    qint32 mmPrevY = 0;
    qint32 mmPrevBottomY = 0;
    bool WasPF = false;
    // Objects told about every object written (hook objects).
    bool HaveHookObject = false;
    // Every object is written in a first pass too.
    bool PrintAtFirstTime = false;
    std::vector<TRMView*> HookList;
    // While set, an aggregate call registers its entry in AggrBand instead
    // of giving a value; RMNeedAggrBandName is the band it counts by
    // default.
    bool InitAggregate = false;
    QString RMNeedAggrBandName;
    // OnManualBuild replaces the page's own title, header, data and footer
    // steps; OnEndPage runs with the prepared-page index.
    std::function<void(TRMReportPage* page)> OnManualBuild;
    std::function<void(int pageNo)> OnEndPage;
    TRMBandEvent OnBeginBand;
    TRMBandEvent OnEndBand;
    std::function<void(int pageNo)> OnProgress;
    // The progress of a build or a print: OnProgress, the preview, the
    // progress window, then pending window messages.
    void DoProgress(int pageNo, bool printing);

    // --- Band printing: what the preview asks of drill-down groups
    // The keys (band name, ".", drill-down tag) of the groups shown the
    // other way round from their ExpandDrillDown.
    QStringList DrillDownList;

    // --- objects by name and design state
    TRMObjectIndex& ObjectIndex() { return objectIndex_; }
    // The number last used for a generated object name.
    int LastID = 0;
    // Frames and background pictures are printed (off when printing onto
    // pre-printed forms).
    bool Flag_PrintBackGroundPicture = true;
    // The report is open in the designer, which is Designer.
    bool Designing() const { return designing_; }
    void SetDesigning(bool value) { designing_ = value; }
    TRMKelvoraer* Designer = nullptr;
    // Problems met while reading the report, a line each.
    const QStringList& LoadErrors() const { return loadErrors_; }
    // Reading the last report stream stopped before its end (the load
    // errors say where and why): the report holds only what came before.
    bool LoadStopped() const { return loadStopped_; }
    // Why the last report stream was refused whole, for the user; empty
    // when it was read.
    const QString& LoadRefusal() const { return loadRefusal_; }
    // Loading shows its problems in a message box (on); off, the caller
    // reads them here and tells the user itself.
    bool ShowLoadMessages() const { return showLoadMessages_; }
    void SetShowLoadMessages(bool value) { showLoadMessages_ = value; }
    void AddLoadError(const QString& line) { loadErrors_.append(line); }
    void ClearLoadErrors() { loadErrors_.clear(); }
    // Whether fileName may be written: a file read only in part (errors, read
    // from readFile) is overwritten only when the user says so.
    static bool MayOverwritePartlyRead(const QString& fileName, const QStringList& errors, const QString& readFile);
    // Asks whether what was read, short of the errors' lines, may be saved
    // to fileName, the file it was read from when overwriting.
    static bool MaySaveWithout(const QString& fileName, const QStringList& errors, bool overwriting);

    // --- error state
    bool ErrorFlag() const { return errorFlag_; }
    const QString& ErrorMsg() const { return errorMsg_; }
    void SetError(const QString& message);
    void ClearError();
    // Records a failure of a calculation: the message names the report, the
    // current object and its text, and the master report stops building.
    void HandleBuildError(const std::exception& failure);

    // --- operations
    // Frees the pages and empties dictionary, script, text styles and event
    // bindings.
    void Clear();
    // Clear, then the defaults of a new report; the text styles become the
    // library's defaults. The printer choice stays.
    void NewReport();
    // The first object of that name on any page; nullptr for an empty name.
    TRMCustomView* FindObject(const QString& name) const;
    TRMCustomView* Items(const QString& name) const { return FindObject(name); }
    // The report itself for "Self" or its own name, a page, an object, or a
    // component found from the owner; none raises EClassNotFound
    // "Missing " + name.
    virtual platform::TObject* FindGlobalObject(const QString& name);
    // A function of the report's own library, for the expression builder.
    void AddFunction(const QString& name, const QString& category, const QString& parameters,
                     const QString& description);
    // The first data page, made and appended when there is none.
    TRMCustomPage* DataPage();
    // The objects of the dialog and data pages that stand for database
    // components, gathered again on each call into a list the report keeps.
    const std::vector<TRMView*>& AllObjects();
    // This library keeps no auto-search fields or criteria: both answer none.
    platform::TObject* CreateAutoSearchField() { return nullptr; }
    platform::TObject* CreateAutoSearchCriteria() { return nullptr; }
    // A page of that class for this report, not yet in its page list; the
    // base report makes none, a grid report makes its grid pages.
    virtual std::unique_ptr<TRMCustomPage> CreatePage(const QString& className);
    // Appends a report page on the printer's default paper and returns it:
    // a plain report page here, a grid page on a grid report.
    virtual TRMCustomPage* AddReportPage();
    // Appends a page of that class (CreatePage, else the registered page
    // classes); a class nothing knows gives a plain report page.
    TRMCustomPage* AddReportPage(const QString& className);
    TRMCustomPage* AddDialogPage();
    // The hidden host of dialog controls, made on first use.
    platform::TForm* DialogForm();
    bool InSecondPass() const;
    virtual QString ReportFileExtend() const { return QStringLiteral(".rls"); }
    virtual QString ReportFileFilter() const { return QStringLiteral("ZivuroZuzidev File(*.rls)|*.rls"); }
    // The kind of report: 1 plain, 2 grid.
    virtual int ReportClassType() const { return 1; }

    // Script access: "APPENDBLANKING" (read only), "SPPRINTOFFSETLEFT",
    // "SPPRINTOFFSETTOP".
    bool GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                      platform::Variant& value) override;
    bool SetPropValue(platform::TObject* object, const QString& name, const platform::Variant& value) override;

    // --- relays of the page builder and the drawing code
    void DoBeforePrint(platform::TStrings* memo, TRMCustomView* view);
    void DoAfterPrint(TRMCustomView* view);
    void DoBeginColumn(TRMPersistent* band);
    // width in thousandths of a millimetre; the handler sees screen pixels.
    void DoPrintColumn(int columnNo, qint32& width);
    bool DoBeforePrintBand(TRMPersistent* band);

    // --- value resolution
    // The value of a name an expression uses: OnGetValue, the dictionary, the
    // built-in names, the library's variables, an object property, a sub-expression, and last the
    // report's own variables.
    void ParserGetValue(const QString& name, platform::Variant& value);
    // The built-in names ("_RM_Page", "_RM_TotalPages", "_RM_Line", "Value"
    // and the like, any letter case) answered from the build state; false
    // for any other name. Report scripts read the same table.
    bool GetBuiltInValue(const QString& name, platform::Variant& value);
    void ParserCallFunction(const QString& name, TRMParamArray& params, platform::Variant& value, bool& found);
    // One bracketed expression of an object ("expr #format"), formatted.
    void GetFormattedValue(TRMCustomView* view, const QString& expression, QString& text);
    // A dataset field for an object, formatted with the object's format.
    void GetFormattedFieldValue(TRMCustomView* view, TRMDataset* dataset, QString& text, const QString& fieldName);
    // An object property by dotted path ("Memo1.Left", "Self.Title").
    bool GetObjectPropValue(const QString& name, platform::Variant& value);
    // Writes a property of the object of that name; nothing when none.
    void SetObjectPropValue(const QString& objectName, const QString& propName, const platform::Variant& value);
    void AddAnchor(const QString& name);
    // -1 without such an anchor.
    int GetAnchorPage(const QString& name) const;
    // The 1-based page and the position (screen pixels below the page's
    // top margin) of an anchor; false without such an anchor or when its
    // value is not the two numbers.
    bool GetAnchorPosition(const QString& name, int& page, int& position) const;

    // --- Build driver: one build of the definition into prepared pages
    // One pass, or two with DoublePass, each by BuildPass. The definition
    // is kept before and loaded again after, so whatever scripts changed
    // is undone; the error state outlives the reload. False at once while a
    // build runs, and when an error was recorded (shown when ShowErrorMsg).
    bool PrepareReport();
    // One pass: the script compiled and started (first pass), every page
    // prepared and built, the page total taken.
    virtual void BuildPass(bool firstPass, bool finalPass);
    // The preview window that shows this build, set by whoever shows it.
    TRMCustomPreview* CurPreview = nullptr;
    // Around the passes of a build (sender: the report).
    std::function<void(TRMReport* sender)> OnBeginDoc;
    std::function<void(TRMReport* sender)> OnEndDoc;
    // Set by a script while it runs; a build calls them (sender: the
    // report) as a pass begins and ends, and forgets them afterwards.
    platform::TMethod OnScriptBeginReport;
    platform::TMethod OnScriptEndReport;
    // Screen pixels added below the content of a page whose length follows
    // its content (AutoSetPageLength).
    int IncPageLength = 0;
    // The progress window of the build or print at work; none otherwise.
    TRMProgressForm* ProgressForm = nullptr;
    // Pending window messages, at most once per 10 ms (loops call it per
    // record): the progress window's Cancel is served here.
    void ProcessBuildMessages();

    // The name being resolved as a sub-expression.
    QString SubValue;
    // Set while the dictionary evaluates a variable's expression.
    bool InDictionary = false;
    // "ReportData": the report file's bytes, carried in a component stream
    // while StoreInDFM is set; the report reads them once it is loaded.
    void DefineProperties(platform::TFiler& filer) override;

    // Asks for the print options in the print dialog (or takes the
    // report's defaults when ShowPrintDialog is off) and sets the scaling,
    // background, colour and offsets of the next print; false, after a
    // message box, without a printer, and when the user cancelled. A
    // currentPage above 0 offers that page to print alone.
    bool AskPrintOptions(QString& pageNumbers, int& copies, TRMPrintPages& printPages, bool& collate,
                         int currentPage = 0);

private:
    // Showing, printing and exporting.
    void PrepareFromTimer();
    void ReleaseOutput();
    // What a page of the prepared-report file lost, from the page's first
    // reading: a line for the question before a save, and a box once the
    // event loop turns (the page may have been read while being painted).
    void SayPreparedPageLoss(const QString& line);
    void ShowUnsaidPageLoss();
    // A build replaces the pages of the file, and what they lost with them.
    void ForgetPreparedFile();
    TRMExportFilter* currentFilter_ = nullptr;
    std::unique_ptr<TRMPreviewForm> previewForm_;
    std::unique_ptr<QTimer> timer_;
    std::unique_ptr<QTimer> pageLossTimer_;
    QStringList unsaidPageLoss_;
    // A save reads the pages itself and says their losses in its question.
    bool pageLossQuiet_ = false;
    bool showingPageLoss_ = false;
    bool pageLossAfterOutput_ = false;

    std::unique_ptr<platform::TCustomIniFile> SettingsStore(const QString& name, bool useDefault,
                                                            const std::function<void(TRMReport*)>& handler,
                                                            QString& section);

public:
    // --- Report scripting: the script program and what its scripts reach
    // The program that runs Script, made with the report. Its callbacks are
    // the three below: a name or member a script reads, one it writes, and
    // the source of a unit it uses.
    TZsInterpreterProgram* ScriptEngine() const { return scriptEngine_.get(); }
    void InterpreterGetValue(IZsInterpreter* sender, const QString& identifier, platform::Variant& value,
                             TZsInterpreterArgs& args, bool& done);
    void InterpreterSetValue(IZsInterpreter* sender, const QString& identifier, const platform::Variant& value,
                             TZsInterpreterArgs& args, bool& done);
    void InterpreterGetUnitSource(const QString& unitName, QString& source, bool& done);
    // Asked last, for a name or an assignment nothing else took.
    std::function<void(IZsInterpreter* sender, const QString& identifier, platform::Variant& value,
                       TZsInterpreterArgs& args, bool& done)>
        OnScriptGetValue;
    std::function<void(IZsInterpreter* sender, const QString& identifier, const platform::Variant& value,
                       TZsInterpreterArgs& args, bool& done)>
        OnScriptSetValue;
    // A stream holding the report of that name, for a script's ShowReport;
    // this system keeps no such reports.
    virtual std::unique_ptr<platform::TStream> GetReportStreamByName(const QString& name);
    virtual QString DefaultPageClassName() const { return QStringLiteral("TRMReportPage"); }
    virtual QString ReportCommon() const { return QStringLiteral("Report"); }
    // Before a run: the program takes Script, and relative file names in
    // scripts become the template folder's.
    void LoadScriptEngine();
    // A script failed while building: the build stops with the error's text
    // as the report's error (report_scripting.h, RMScriptErrorText).
    void HandleScriptError(const std::exception& failure);
    // An expression calls a function the script declares (arguments
    // converted to its parameter types), else one the program's registries
    // hold, when the argument count matches.
    void CallScriptFunction(const QString& name, TRMParamArray& params, platform::Variant& value, bool& found);
    // A unit variable of the script; false when there is none.
    bool GetScriptVariable(const QString& name, platform::Variant& value) const;

private:
    void MakeScriptEngine();
    static void FreeScriptEngine(TZsInterpreterProgram* program);
    void FreeScriptObjects();
    bool GetScriptMember(platform::TObject* object, const QString& identifier, platform::Variant& value,
                         TZsInterpreterArgs& args);
    bool GetScriptName(const QString& identifier, platform::Variant& value, TZsInterpreterArgs& args);
    bool CallDataFunction(const QString& identifier, platform::Variant& value, TZsInterpreterArgs& args);
    bool CallBuiltInFunction(const QString& identifier, platform::Variant& value, TZsInterpreterArgs& args);
    bool SetBuiltInValue(const QString& identifier, const platform::Variant& value, TZsInterpreterArgs& args);
    void ShowReportByName(const QString& name);
    platform::Variant KeepScriptObject(std::unique_ptr<TRMView> view);

public:

protected:
    // Build driver: the reports whose definitions a build keeps and loads
    // again; each one but this report sees OnBeginDoc after it is kept and
    // OnEndDoc before it is loaded.
    virtual std::vector<TRMReport*> KeptDefinitions() { return {this}; }

    void Notification(platform::TComponent* component, platform::TOperation operation) override;
    void Loaded() override;

private:
    // An expression text split into the bare expression and the display
    // format it carries, if any.
    struct TSplitExpression {
        QString expression;
        QString bare;
        bool hasFormat = false;
        QString formatText;
        TRMFormat format;
    };
    // The split of an expression, from the recently split ones (a band's
    // objects split the same texts on every row).
    const TSplitExpression& SplitExpression(const QString& expression);

    std::vector<TSplitExpression> recentSplits_;
    TRMUnitType unitType_ = TRMUnitType::rmutScreenPixels;
    bool threadPrepareReport_ = true;
    TRMDataDictionary* dataDictionary_ = nullptr;
    bool modifyPrepared_ = false;
    TRMPreviewZoom initialZoom_ = TRMPreviewZoom::pzDefault;
    TRMPreviewButtons previewButtons_ = 0x67F;
    bool modalPreview_ = true;
    bool mdiPreview_ = false;
    bool showPreviewHint_ = true;
    bool showProgress_ = true;
    QString previewInitialDir_;
    int defaultCopies_ = 1;
    bool defaultCollate_ = true;
    bool showPrintDialog_ = true;
    TRMCustomPreview* preview_ = nullptr;
    TRMDataset* dataset_ = nullptr;
    bool storeInDFM_ = false;
    TRMReportType reportType_ = TRMReportType::rmrtSimple;
    TRMCompressionLevel compressLevel_ = TRMCompressionLevel::rmzcFastest;
    bool compressThread_ = false;
    bool laterBuildEvents_ = true;
    bool onlyOwnerDataSet_ = false;

    std::unique_ptr<TRMParser> parser_;
    // Before the pages, which leave it as they go.
    TRMObjectIndex objectIndex_;
    TRMPages pages_;
    std::unique_ptr<TRMEndPages> endPages_;
    std::unique_ptr<TRMSaveReportOptions> saveReportOptions_;
    std::unique_ptr<platform::TStringList> script_;
    std::unique_ptr<TRMVariables> variables_;
    std::unique_ptr<TRMDictionary> dictionary_;
    std::unique_ptr<TRMPreviewOptions> previewOptions_;
    std::unique_ptr<TRMTextStyles> textStyles_;
    std::unique_ptr<TRMDrawCanvas> drawCanvas_;
    std::unique_ptr<TRMCustomFunctionLibrary> functionLibrary_;
    std::unique_ptr<TRMEventPropVars> reportEventVars_;
    std::unique_ptr<TRMVariables> anchorList_;
    std::unique_ptr<platform::TForm, void (*)(platform::TForm*)> dialogForm_;

    TRMDocMode docMode_ = TRMDocMode::rmdmNone;
    bool doublePass_ = false;
    bool countsPages_ = false;
    bool finalPass_ = false;
    QString fileName_;
    bool printBackgroundPicture_ = false;
    bool colorPrint_ = true;
    qint32 printOffsetLeft_ = 0;
    qint32 printOffsetTop_ = 0;
    bool modified_ = false;
    bool componentModified_ = false;
    std::vector<TRMView*> allObjects_;
    TRMCompositeMode pageCompositeMode_ = TRMCompositeMode::rmReportPerReport;
    TRMReportStatus status_ = TRMReportStatus::rmrsReady;
    bool showErrorMsg_ = true;
    bool busy_ = false;
    bool canExport_ = true;
    TRMReport* masterReport_ = this;
    quint32 reportFlags_ = 0;
    bool errorFlag_ = false;
    QString errorMsg_;
    bool designing_ = false;
    QStringList loadErrors_;
    bool loadStopped_ = false;
    QString loadRefusal_;
    bool showLoadMessages_ = true;
    // The file the load errors came from: saving onto it asks first.
    QString loadErrorsFile_;
    // The same for the last prepared-report file read.
    QStringList preparedLoadErrors_;
    QString preparedLoadErrorsFile_;
    // ReportData read from a component stream, until Loaded reads it.
    std::optional<QByteArray> heldReportData_;
    std::unique_ptr<TRMPrinter> ownPrinter_;
    QString printerName_;

    // Report scripting: the program, and the objects scripts made (by handle).
    std::unique_ptr<TZsInterpreterProgram, void (*)(TZsInterpreterProgram*)> scriptEngine_{nullptr,
                                                                                          &FreeScriptEngine};
    std::vector<quint64> scriptObjects_;

    // Build driver: the pages bind their script events just before they are
    // prepared (preparing their objects in the first pass); the last message
    // pump.
    void StartBuildScript();
    void BindScriptEventsOf(TRMCustomPage* page);
    void RecordPassFailure(const std::exception& failure);
    void BuildPages();
    void SetUpProgressForm();
    void ApplyAutoPageLength();
    void InterleavePages();
    bool bindEventsLater_ = false;
    bool inFirstPass_ = false;
    QElapsedTimer messagePump_;
};

} // namespace zivurozuzidev
