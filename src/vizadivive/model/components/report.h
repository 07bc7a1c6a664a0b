#pragma once

#include "platform/widgets/control_events.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/ini_files.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/model/interfaces/engine_base.h"
#include "vizadivive/model/interfaces/report_base.h"
#include "vizadivive/model/texts/styles.h"
#include "vizadivive/model/data/variables.h"
#include "vizadivive/script/script_callbacks.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTimer;

// The report: the root of a template. It owns the pages, the dataset list,
// the variables, the option objects and the script, loads and saves `.fr3`
// files (plain or gzip, the password stored scrambled) and collects the
// problems of a load or a run in its error list.
namespace vizadivive {

class TfrxCustomDesigner;
class TfrxCustomEngine;
class TfrxCustomExportFilter;
class TfrxCustomPreview;
class TfrxHyperlink;
class TfrxPage;
class TfrxPreviewWindow;
class TfrxProgressWindow;
class TfrxView;
class TfrxDataSet;
class TfrxReport;
class TfrxXMLSerializer;
class TfsScript;

// The engine a report builds with. The engine lives above the model and
// registers its factory at start-up; without one a report has a stand-in
// whose Run adds one error line.
using TfrxEngineFactory = std::function<std::unique_ptr<TfrxCustomEngine>(TfrxReport* report)>;
void frxSetEngineFactory(TfrxEngineFactory factory);
// The prepared-pages store a report builds into, registered the same way;
// without one a report has no store (PreviewPages answers none).
using TfrxPreviewPagesFactory = std::function<std::unique_ptr<TfrxCustomPreviewPages>(TfrxReport* report)>;
void frxSetPreviewPagesFactory(TfrxPreviewPagesFactory factory);

enum TfrxSilentMode : quint8 { simMessageBoxes, simSilent, simReThrow };
enum TfrxInheriteMode : quint8 { imDefault, imDelete, imRename };

class TfrxEngineOptions : public platform::TPersistent {
public:
    KELVORA_CLASS(TfrxEngineOptions)
    TfrxEngineOptions();
    void Assign(const platform::TPersistent* source) override;
    void Clear();

    bool ConvertNulls() const { return convertNulls_; }
    void SetConvertNulls(bool v) { convertNulls_ = v; }
    bool DestroyForms() const { return destroyForms_; }
    void SetDestroyForms(bool v) { destroyForms_ = v; }
    bool DoublePass() const { return doublePass_; }
    void SetDoublePass(bool v) { doublePass_ = v; }
    bool EnableThreadSafe() const { return enableThreadSafe_; }
    void SetEnableThreadSafe(bool v) { enableThreadSafe_ = v; }
    bool IgnoreDevByZero() const { return ignoreDevByZero_; }
    void SetIgnoreDevByZero(bool v) { ignoreDevByZero_ = v; }
    int MaxMemSize() const { return maxMemSize_; }
    void SetMaxMemSize(int v) { maxMemSize_ = v; }
    bool PrintIfEmpty() const { return printIfEmpty_; }
    void SetPrintIfEmpty(bool v) { printIfEmpty_ = v; }
    TfrxSilentMode NewSilentMode() const { return silentMode_; }
    void SetNewSilentMode(TfrxSilentMode v) { silentMode_ = v; }
    bool SilentMode() const { return silentMode_ == simSilent; }
    void SetSilentMode(bool v) { silentMode_ = v ? simSilent : simMessageBoxes; }
    QString TempDir() const { return tempDir_; }
    void SetTempDir(const QString& v) { tempDir_ = v; }
    bool UseFileCache() const { return useFileCache_; }
    void SetUseFileCache(bool v) { useFileCache_ = v; }
    bool UseGlobalDataSetList() const { return useGlobalDataSetList_; }
    void SetUseGlobalDataSetList(bool v) { useGlobalDataSetList_ = v; }

private:
    bool convertNulls_ = true;
    bool destroyForms_ = true;
    bool doublePass_ = false;
    bool enableThreadSafe_ = false;
    bool ignoreDevByZero_ = false;
    int maxMemSize_ = 10;
    bool printIfEmpty_ = true;
    TfrxSilentMode silentMode_ = simMessageBoxes;
    QString tempDir_;
    bool useFileCache_ = false;
    bool useGlobalDataSetList_ = true;
};

enum TfrxZoomMode : quint8 { zmDefault, zmWholePage, zmPageWidth, zmManyPages };
enum TfrxPrintMode : quint8 { pmDefault, pmSplit, pmJoin, pmScale };
enum TfrxPrintPages : quint8 { ppAll, ppOdd, ppEven };

class TfrxPreviewOptions : public platform::TPersistent {
public:
    KELVORA_CLASS(TfrxPreviewOptions)
    void Assign(const platform::TPersistent* source) override;
    // The outline and thumbnail settings and the page cache back to their
    // defaults.
    void Clear();

    bool AllowEdit = true;
    // Bits of the preview's buttons, print to quick export on.
    quint16 Buttons = 4095;
    bool DoubleBuffered = true;
    bool Maximized = true;
    bool MDIChild = false;
    bool Modal = true;
    bool OutlineExpand = true;
    bool OutlineVisible = false;
    int OutlineWidth = 120;
    int PagesInCache = 50;
    bool ShowCaptions = false;
    bool ThumbnailVisible = false;
    double Zoom = 1;
    TfrxZoomMode ZoomMode = zmDefault;
    bool PictureCacheInFile = false;
    bool RTLPreview = false;
};

class TfrxPrintOptions : public platform::TPersistent {
public:
    KELVORA_CLASS(TfrxPrintOptions)
    TfrxPrintOptions();
    void Assign(const platform::TPersistent* source) override;
    // Every default except SwapPageSize and PrnOutFileName.
    void Clear();

    int Copies = 1;
    bool Collate = true;
    QString PageNumbers;
    int PagesOnSheet = 0;
    QString Printer;
    TfrxPrintMode PrintMode = pmDefault;
    int PrintOnSheet = 0;
    TfrxPrintPages PrintPages = ppAll;
    bool Reverse = false;
    bool ShowDialog = true;
    bool SwapPageSize = false;
    QString PrnOutFileName;
    quint8 Duplex = 0;
    int SplicingLine = 3;
};

class TfrxReportOptions : public platform::TPersistent {
public:
    KELVORA_CLASS(TfrxReportOptions)
    TfrxReportOptions();
    void Assign(const platform::TPersistent* source) override;
    // Back to the defaults; the descriptive fields stay while Info is set.
    void Clear();

    QString Author() const { return author_; }
    void SetAuthor(const QString& v) { author_ = v; }
    QString ConnectionName() const { return connectionName_; }
    // With the report's OnSetConnection set, every connection string kept
    // under that name in the settings store ("Connections", then
    // "ConnectionsFIB"; the machine's store before the user's) is handed to
    // it.
    void SetConnectionName(const QString& value);
    QString InitString() const { return initString_; }
    void SetInitString(const QString& v) { initString_ = v; }
    bool Compressed() const { return compressed_; }
    void SetCompressed(bool v) { compressed_ = v; }
    double CreateDate() const { return createDate_; }
    void SetCreateDate(double v) { createDate_ = v; }
    platform::TStrings* Description() const { return description_.get(); }
    void SetDescription(const platform::TStrings* v) { description_->Assign(v); }
    platform::TPicture* Picture() const { return picture_.get(); }
    void SetPicture(const platform::TPicture* v) { picture_->Assign(v); }
    void SetReport(TfrxReport* report) { report_ = report; }
    double LastChange() const { return lastChange_; }
    void SetLastChange(double v) { lastChange_ = v; }
    QString Name() const { return name_; }
    void SetName(const QString& v) { name_ = v; }
    QString Password() const { return password_; }
    void SetPassword(const QString& v) { password_ = v; }
    QString VersionBuild() const { return versionBuild_; }
    void SetVersionBuild(const QString& v) { versionBuild_ = v; }
    QString VersionMajor() const { return versionMajor_; }
    void SetVersionMajor(const QString& v) { versionMajor_ = v; }
    QString VersionMinor() const { return versionMinor_; }
    void SetVersionMinor(const QString& v) { versionMinor_ = v; }
    QString VersionRelease() const { return versionRelease_; }
    void SetVersionRelease(const QString& v) { versionRelease_ = v; }

    // A password given by the caller, so that no one is asked for it.
    QString HiddenPassword;
    // The password last entered or saved: it is not asked again.
    QString PrevPassword;
    // The caller reads only the descriptive options of a template.
    bool Info = false;

private:
    QString author_;
    QString connectionName_;
    QString initString_;
    bool compressed_ = false;
    double createDate_ = 0;
    std::unique_ptr<platform::TStringList> description_;
    std::unique_ptr<platform::TPicture> picture_;
    TfrxReport* report_ = nullptr;
    double lastChange_ = 0;
    QString name_;
    QString password_;
    QString versionBuild_, versionMajor_, versionMinor_, versionRelease_;
};

// An entry of the report's dataset list.
class TfrxDataSetItem : public TfrxCollectionItem {
public:
    KELVORA_CLASS(TfrxDataSetItem)
    ~TfrxDataSetItem() override;

    TfrxDataSet* DataSet() const { return dataSet_; }
    // The report hears when the dataset is freed and drops the entry.
    void SetDataSet(TfrxDataSet* value);
    // The dataset's user name when it is set, else the stored name; writing
    // looks the dataset up among the report's.
    QString DataSetName() const;
    void SetDataSetName(const QString& value);
    void Assign(const platform::TPersistent* source) override;

private:
    TfrxDataSet* dataSet_ = nullptr;
    QString dataSetName_;
};

class TfrxReportDataSets : public TfrxCollection {
public:
    KELVORA_CLASS(TfrxReportDataSets)
    explicit TfrxReportDataSets(TfrxComponent* report);

    TfrxDataSetItem* Items(int index) const { return static_cast<TfrxDataSetItem*>(TfrxCollection::Items(index)); }
    // Appends an entry for the dataset; duplicates are not looked for.
    void Add(TfrxDataSet* dataSet);
    // The first entry holding the dataset, or whose dataset has that user
    // name (ASCII case ignored).
    TfrxDataSetItem* Find(const TfrxDataSet* dataSet) const;
    TfrxDataSetItem* Find(const QString& name) const;
    TfrxComponent* Report() const { return report_; }

private:
    TfrxComponent* report_;
};

// The scrambling a template keeps its password in: every UTF-16 unit 10
// lower. It hides the text from a casual look and nothing more.
QString frxScramblePassword(const QString& password);
QString frxUnscramblePassword(const QString& stored);

class TfrxReport : public TfrxReportBase {
public:
    KELVORA_CLASS(TfrxReport)
    explicit TfrxReport(platform::TComponent* owner);
    ~TfrxReport() override;

    // --- published ---
    QString Version() const { return QStringLiteral("5.6.1"); }
    void SetVersion(const QString&) {}
    QString ParentReport() const { return parentReport_; }
    // Loads the parent template into this report (its objects flagged as
    // inherited) and keeps a copy of it as ParentReportObject. A bare name
    // is looked for beside FileName, then in the application folder; "/",
    // "\\" or a drive letter make a path absolute, and both separators are
    // read. A parent chain that comes back to a template being loaded is an
    // error line and loads nothing more. Empty drops the parent.
    void SetParentReport(const QString& value);
    TfrxReport* ParentReportObject() const { return parentReportObject_.get(); }
    // Makes the report a child of the template: the template's objects
    // become inherited ones and the report's own objects, datasets,
    // variables, styles and script are merged in. Objects named like one of
    // the template's are dropped (imDelete) or renamed (imRename); imDefault
    // asks, and a cancel restores the report whole. False for the report's
    // own file and on cancel.
    bool InheritFromTemplate(const QString& templateName, TfrxInheriteMode mode = imDefault);
    // What an inherited object is written against: the parent template's
    // object of that name (the parent itself for the report's own name);
    // none without a parent.
    platform::TPersistent* GetAncestorObject(const QString& name) const;
    // Loads the parent template instead of the file lookup.
    std::function<void(TfrxReport* report, const QString& templateName)> OnLoadTemplate;
    TfrxDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TfrxDataSet* value);
    QString DataSetName() const;
    void SetDataSetName(const QString& value);
    bool DotMatrixReport() const { return dotMatrixReport_; }
    void SetDotMatrixReport(bool v) { dotMatrixReport_ = v; }
    TfrxEngineOptions* EngineOptions() const { return engineOptions_.get(); }
    void SetEngineOptions(const TfrxEngineOptions* v) { engineOptions_->Assign(v); }
    QString IniFile() const { return iniFile_; }
    void SetIniFile(const QString& v) { iniFile_ = v; }
    bool OldStyleProgress() const { return oldStyleProgress_; }
    void SetOldStyleProgress(bool v) { oldStyleProgress_ = v; }
    TfrxPreviewOptions* PreviewOptions() const { return previewOptions_.get(); }
    void SetPreviewOptions(const TfrxPreviewOptions* v) { previewOptions_->Assign(v); }
    TfrxPrintOptions* PrintOptions() const { return printOptions_.get(); }
    void SetPrintOptions(const TfrxPrintOptions* v) { printOptions_->Assign(v); }
    TfrxReportOptions* ReportOptions() const { return reportOptions_.get(); }
    void SetReportOptions(const TfrxReportOptions* v) { reportOptions_->Assign(v); }
    QString ScriptLanguage() const override { return scriptLanguage_; }
    void SetScriptLanguage(const QString& v) { scriptLanguage_ = v; }
    platform::TStrings* ScriptText() const { return scriptText_.get(); }
    void SetScriptText(const platform::TStrings* v) { scriptText_->Assign(v); }
    bool ShowProgress() const { return showProgress_; }
    void SetShowProgress(bool v) { showProgress_ = v; }
    bool StoreInDFM() const { return storeInDFM_; }
    void SetStoreInDFM(bool v) { storeInDFM_ = v; }
    QString OnRunDialogs, OnStartReport, OnStopReport, OnReportPrint;

    // --- the report's services ---
    QStringList& Errors() override { return errors_; }
    QString CurObject() const override { return curObject_; }
    void SetCurObject(const QString& v) { curObject_ = v; }
    // The script variables "Self" and "Value" once PrepareScript made them.
    platform::Variant SelfValue() const override;
    void SetSelfValue(const platform::Variant& value) override;
    platform::Variant LocalValue() const override;
    void SetLocalValue(const platform::Variant& value) override;
    TfrxVariables& Variables() override { return *variables_; }
    TfrxCustomPreviewPages* PreviewPages() const override { return previewPages_; }
    // Switches the store the report and its engine build into; none goes
    // back to the report's own. The store is not owned.
    void SetPreviewPages(TfrxCustomPreviewPages* value);
    void DoNotifyEvent(platform::TObject* sender, const QString& procName, bool runAlways = false) override;
    void DoParamEvent(const QString& procName, platform::Variant& params, bool runAlways = false) override;
    void SetProgressMessage(const QString& value, bool isHint = false) override;
    platform::Variant Calc(const QString& expression) override { return Calc(expression, false); }
    // Names first (LookupValue), the rest through the script's compiled
    // expressions. A failure raises; forDesigner (the designer's evaluator)
    // prefixes "clErrorInExp" and adds nothing to Errors, otherwise the line,
    // with CurObject in front, joins Errors.
    platform::Variant Calc(const QString& expression, bool forDesigner);
    // A dataset field ("A.\"name\""), a system variable, a report or
    // shared variable or a script variable of that name; false when the text
    // is none of them. A report variable whose value is a one-line string is
    // an expression and evaluated.
    bool LookupValue(const QString& text, platform::Variant& value);
    // The open designer's inspector shows the objects' properties again.
    void UpdateInspector() override;

    // Registers the report's objects, "Report", "Engine", "Value", "Self"
    // and the report functions in the script, then compiles ScriptText; a
    // compile failure is a "clScrError" line.
    // activeReport: the report whose objects the script serves, this one
    // when none. A parent template prepares its script first, for the same
    // report, and becomes the parent of this one's script.
    bool PrepareScript(TfrxReport* activeReport = nullptr);
    // A script function whose calls reach OnUserFunction; declaration is the
    // whole heading in the script's syntax.
    void AddFunction(const QString& declaration, const QString& category = QString(),
                     const QString& description = QString());
    TfrxCustomEngine& Engine() const { return *engine_; }

    // Builds the prepared pages: checks the dataset list, runs the script and
    // the engine, then reloads the template saved before, so nothing the run
    // changed stays. True only for a finished run without error lines.
    bool PrepareReport(bool clearLastReport = true);
    // Builds only page into the current store, without the dialog pages.
    bool PreparePage(TfrxPage* page);
    // Ends a run: the engine and the running script stop at the next check.
    void StopReport();

    // Opens the registered designer on the report; modal returns when it is
    // closed, with the designer's Modified copied. Nothing when a designer is
    // already open or none is registered. The report alone frees the window,
    // once: a modal one when its loop returns, a modeless one after its
    // close. Without an MDI host, mdiChild opens a plain window.
    void DesignReport(bool modal = true, bool mdiChild = false);
    // Opens the registered designer inside panel (a widget of the caller's
    // window), which then holds its menus, toolbars and tool windows. Nothing
    // when a designer is open or none is registered. As a modeless designer,
    // it goes once it is closed.
    void DesignReportInPanel(QWidget* panel);
    // A designer inside a panel that goes with its panel: the report no
    // longer owns it and has no designer.
    void DesignerDestroyed(TfrxCustomDesigner* designer);
    // The designer window's close: Modified is copied and Designer cleared.
    void DesignerClosed();
    TfrxCustomDesigner* Designer() const { return designer_; }
    // Opens the registered designer on a prepared page, modally; false at
    // once when a designer is open or none is registered, else whether the
    // page was modified.
    bool DesignPreviewPage();

    // Builds the report behind an open preview: the preview window shows
    // first and the build starts 50 ms later (OldStyleProgress: builds
    // first and shows only a finished run). Nothing while the engine runs.
    void ShowReport(bool clearLastReport = true);
    // Shows the prepared pages: in the attached preview control, else in a
    // new preview window, modal or not as PreviewOptions say.
    void ShowPreparedReport();
    // The store prints or exports its pages; its answer is returned.
    bool Print();
    bool Export(TfrxCustomExportFilter* filter);
    // PrintOptions.Printer becomes the current printer when it is installed.
    void SelectPrinter();
    // The embedded preview control; attaching one initialises it with the
    // prepared pages. The control is not owned; the report hears its end.
    TfrxCustomPreview* Preview() const { return preview_; }
    void SetPreview(TfrxCustomPreview* value);
    // The preview window ShowPreparedReport opened, while it exists.
    QWidget* PreviewForm() const;

    // Called by the engine and the store around long work: the report's
    // events, the progress window (for runs only with OldStyleProgress) and
    // the attached preview hear of it; Cancel sets Terminated. Nothing in
    // thread-safe mode.
    virtual void InternalOnProgressStart(TfrxProgressType progressType);
    virtual void InternalOnProgress(TfrxProgressType progressType, int progress);
    virtual void InternalOnProgressStop(TfrxProgressType progressType);

    // Names of drill-down groups the user toggled in the preview; the next
    // build shows them the other way round.
    QStringList DrillState;
    // Fills a report page in place of its data bands.
    std::function<void(TfrxComponent* page)> OnManualBuild;
    std::function<void(TfrxReport* sender)> OnBeginDoc;
    std::function<void(TfrxReport* sender)> OnAfterScriptCompile;
    std::function<void(TfrxReport* sender)> OnEndDoc;
    std::function<void(TfrxReport* sender)> OnPreview;
    std::function<void(TfrxReport* sender, TfrxProgressType progressType, int progress)> OnProgressStart;
    std::function<void(TfrxReport* sender, TfrxProgressType progressType, int progress)> OnProgress;
    std::function<void(TfrxReport* sender, TfrxProgressType progressType, int progress)> OnProgressStop;
    std::function<void(const QString& varName, platform::Variant& value)> OnGetValue;
    std::function<void(platform::TObject* sender, const QString& varName, platform::Variant& value)> OnNewGetValue;
    std::function<platform::Variant(const QString& methodName, platform::Variant& params)> OnUserFunction;
    // Printing's events: before the first page, after the last (also when
    // the print failed or was cancelled), and before each printed page with
    // the number of the copy it belongs to.
    // Around the printing of every object: the report's events first, then
    // the object's own script handler (only while the report runs).
    std::function<void(TfrxReportComponent*sender)> OnBeforePrint, OnAfterPrint;
    void DoBeforePrint(TfrxReportComponent* component);
    void DoAfterPrint(TfrxReportComponent* component);
    std::function<void(TfrxReport* sender)> OnPrintReport;
    std::function<void(TfrxReport* sender)> OnAfterPrintReport;
    std::function<void(TfrxComponent* page, int copyNo)> OnPrintPage;
    // The mouse over the views of a previewed page: a click (the handler may
    // report the page as modified), the mouse resting on a view, entering and
    // leaving one.
    std::function<void(TfrxView*sender, platform::TMouseButton button, platform::TShiftState shift, bool&modified)>
        OnClickObject, OnDblClickObject;
    std::function<void(TfrxView*sender)> OnMouseOverObject, OnMouseEnter, OnMouseLeave;
    // Loads the template of a detail report a hyperlink opens; true when it
    // did, so that the file is not read.
    std::function<bool(TfrxReport* report, const QString& templateName, const TfrxHyperlink& link)>
        OnLoadDetailTemplate;
    std::function<void(const QString& connString)> OnSetConnection;
    std::function<QString(const QString& connString)> OnEditConnection;

    TfrxReportDataSets& DataSets() { return *dataSets_; }
    // The datasets the designer's data dialog offers; empty offers all.
    TfrxReportDataSets& EnabledDataSets() { return *enabledDataSets_; }
    TfrxStyles& Styles() { return *styles_; }
    QStringList& SysVariables() { return sysVariables_; }
    TfsScript& Script() { return *script_; }
    QString FileName() const { return fileName_; }
    void SetFileName(const QString& v) { fileName_ = v; }
    bool Modified() const { return modified_; }
    void SetModified(bool v) { modified_ = v; }
    bool Reloading() const { return reloading_; }
    void SetReloading(bool v) { reloading_ = v; }
    bool Terminated() const { return terminated_; }
    // Writing true also terminates the running script.
    void SetTerminated(bool v);
    int PagesCount() const { return static_cast<int>(Objects().size()); }
    TfrxComponent* Pages(int index) const { return Objects().at(static_cast<size_t>(index)); }

    // --- loading and saving ---
    void Clear() override;
    // True when the file was read whole (no malformed XML, unpacking or
    // password failure); otherwise FileName is cleared, so that a failed
    // load cannot be saved over the file. Lines of Errors (an unknown
    // class) do not make a load fail.
    bool LoadFromFile(const QString& fileName, bool exceptionIfNotFound = false);
    void LoadFromStream(platform::TStream& stream) override;
    // False when nothing could be read (the report is then cleared) or the
    // password was not given.
    bool LoadTemplate(platform::TStream& stream);
    // Writes beside the target and renames over it: a failure leaves the
    // old file whole.
    void SaveToFile(const QString& fileName);
    void SaveToStream(platform::TStream& stream, bool saveChildren = true, bool saveDefaultValues = false,
                      bool streaming = false) override;
    // Gives a report without a data page one, named "Data", as its first
    // child, and moves the report's dialog components onto it.
    void CheckDataPage();
    // Shows "clErrors" and the error lines the way EngineOptions ask.
    void ReportErrors();

    // The settings the designer keeps: a path beginning "\\Software\\" is a
    // key of the user's settings store, anything else an INI file.
    std::unique_ptr<platform::TCustomIniFile> GetIniFile() const;
    // The folder of the executable, with its trailing separator.
    static QString GetApplicationFolder();

    // --- datasets ---
    QString GetAlias(const TfrxDataSet* dataSet) const;
    TfrxDataSet* GetDataset(const QString& alias) const;
    void GetDatasetAndField(const QString& complexName, TfrxDataSet*& dataSet, QString& field) const;
    // The user names of the listed datasets, each with its dataset; onlyDB
    // leaves the user datasets out.
    void GetDataSetList(platform::TStrings& list, bool onlyDB = false) const;
    // The enabled named datasets of the global list, or with
    // UseGlobalDataSetList off those of EnabledDataSets.
    void GetActiveDataSetList(platform::TStrings& list) const;
    TfrxDataSet* FindReportDataSet(TfrxDataSet* dataSet, const QString& name) const override;
    QString GetDescription() const override;

    // --- the template serializer's side ---
    void BeginTemplateRead(TfrxXMLSerializer& serializer) override;
    void EndTemplateRead(const QStringList& lines) override;
    void PrepareTemplateWrite(TfrxXMLSerializer& serializer) override;
    bool TemplateReadNeedsLock() const override { return engineOptions_->EnableThreadSafe(); }
    void WriteNestedProperties(TfrxXMLItem* item) override;
    bool ReadNestedProperty(TfrxXMLItem* item) override;
    TfrxXMLSerializer* XMLSerializer() const { return serializer_; }

protected:
    void Notification(platform::TComponent* component, platform::TOperation operation) override;

private:
    void AddError(const QString& line);
    // The parent template's variables, the ancestors of inherited ones.
    TfrxVariables* ParentVariables() const;
    // The ancestor flags of objects, variables and styles, from the report
    // this one was copied from.
    void CopyInheritanceFlags(const TfrxReport& source);
    platform::Variant SystemVariable(int index) const;
    platform::Variant CallMacro(const QString& name, const QStringList& args);
    struct InheritMerge;
    // Copies source's properties onto target and merges its children, by
    // name, into the report.
    void MergeInherited(TfrxComponent* target, TfrxComponent* source, InheritMerge& merge);
    // Calls of a function AddFunction registered: OnUserFunction answers.
    TfsCallMethodEvent UserFunctionHandler();
    // The password check after a load: empty, known or given ones pass.
    bool CheckPassword();

    QString parentReport_;
    TfrxDataSet* dataSet_ = nullptr;
    QString dataSetName_;
    bool dotMatrixReport_ = false;
    std::unique_ptr<TfrxEngineOptions> engineOptions_;
    std::unique_ptr<TfrxPreviewOptions> previewOptions_;
    std::unique_ptr<TfrxPrintOptions> printOptions_;
    std::unique_ptr<TfrxReportOptions> reportOptions_;
    QString iniFile_ = QStringLiteral("\\Software\\Dive Vovuvuz");
    bool oldStyleProgress_ = false;
    QString scriptLanguage_ = QStringLiteral("PascalScript");
    std::unique_ptr<platform::TStringList> scriptText_;
    bool showProgress_ = true;
    bool storeInDFM_ = true;

    std::unique_ptr<TfrxReportDataSets> dataSets_;
    std::unique_ptr<TfrxReportDataSets> enabledDataSets_;
    std::unique_ptr<TfrxVariables> variables_;
    std::unique_ptr<TfrxStyles> styles_;
    std::unique_ptr<TfsScript> script_;
    QStringList errors_;
    QStringList sysVariables_;
    // The report's own store, and the one it builds into now.
    std::unique_ptr<TfrxCustomPreviewPages> mainPreviewPages_;
    TfrxCustomPreviewPages* previewPages_ = nullptr;
    TfrxCustomPreview* preview_ = nullptr;
    // The open preview window; the pointer guards against a modeless one
    // that closed and freed itself.
    QPointer<QObject> previewForm_;
    TfrxPreviewWindow* previewWindow_ = nullptr;
    std::unique_ptr<TfrxProgressWindow> progress_;
    std::unique_ptr<QTimer> prepareTimer_;
    std::unique_ptr<TfrxCustomEngine> engine_;
    std::unique_ptr<TfrxReport> parentReportObject_;
    // While this report is read as the copy of one that has just read its
    // parent chain: that chain, taken over when the copy's parent is set.
    std::unique_ptr<TfrxReport> handedParent_;
    // The script parent this report's script had before a parent template
    // took its place.
    TfsScript* saveParentScript_ = nullptr;
    TfrxCustomDesigner* designer_ = nullptr;
    std::unique_ptr<TfrxCustomDesigner> modelessDesigner_;
    QString curObject_;
    platform::Variant selfValue_;
    platform::Variant localValue_;
    // Variables being evaluated, so that one reached again is an error.
    QStringList evaluating_;
    QString fileName_;
    bool modified_ = false;
    bool reloading_ = false;
    bool terminated_ = false;
    // The build was stopped while its script ran; it ends with a message.
    bool scriptStopped_ = false;
    // Every few milliseconds of a long script: windows take input, and a
    // Cancel there stops the build.
    void ScriptBusy();
    TfrxXMLSerializer* serializer_ = nullptr;
};

// The error routine of reports: a message box, nothing, or an exception,
// as the silent mode says.
void frxReportError(const QString& text, TfrxSilentMode mode);

// The name a file dialog proposes for a file made from the report: its
// file name without the folder, with the extension ext; empty for none.
QString frxReportFileNameAs(const TfrxReport* report, const QString& ext);

} // namespace vizadivive
