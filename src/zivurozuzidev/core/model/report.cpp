/*
 * Holds a report's settings and the objects it owns, finds pages and objects by name, passes build
 * events to handlers, records build errors, and runs the designer and the printer choice. The
 * constructor wires the parser back to the report, so names and function calls in expressions
 * return here. Datasets, preview controls and data dictionaries are only referenced, and
 * Notification drops those pointers when their components go. Print offsets are stored in
 * thousandths of a millimetre and converted at the edge for callers that work in screen pixels.
 * Build state such as the second pass and termination is reached through masterReport_, which is
 * the report itself unless another is set.
 */
#include "zivurozuzidev/core/model/report.h"

#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/resource_manager.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/widgets/forms.h"
#include "platform/runtime/names.h"
#include "platform/runtime/typeinfo.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/data_references.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/library_objects.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/preview_services.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/core/model/views.h"

#include <cmath>

using platform::Variant;

namespace zivurozuzidev {

namespace {

// The names stand in the order of the enum's values, because the published default is given as a
// number: 0 is pzDefault. Reordering one list without the other would change what a stored name
// means.
const platform::TTypeInfo& TypeInfoTRMPreviewZoom()
{
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMPreviewZoom"), QStringList({"pzDefault", "pzPageWidth", "pzOnePage", "pzTwoPages"}));
    return info;
}

const platform::TTypeInfo& TypeInfoTRMPreviewButtons()
{
    // Static like the set built from it: it is constructed first and destroyed last, so the set's
    // description cannot outlive its element type. A name's position is its bit number, so
    // rmpbExport, the tenth name, is bit 9.
    static const platform::TTypeInfo element = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMPreviewButton"),
        QStringList({"rmpbZoom", "rmpbLoad", "rmpbSave", "rmpbPrint", "rmpbFind", "rmpbPageSetup", "rmpbExit",
                     "rmpbDesign", "rmpbSaveToXLS", "rmpbExport", "rmpbNavigator"}));
    static const platform::TTypeInfo info = platform::TTypeInfo::Set(QStringLiteral("TRMPreviewButtons"), element);
    return info;
}

const platform::TTypeInfo& TypeInfoTRMReportType()
{
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMReportType"), QStringList({"rmrtSimple", "rmrtMultiple"}));
    return info;
}

const platform::TTypeInfo& TypeInfoTRMCompressionLevel()
{
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMCompressionLevel"), QStringList({"rmzcNone", "rmzcFastest", "rmzcDefault", "rmzcMax"}));
    return info;
}

// Deleter for dialogForm_. A function pointer lets the header hold the form in a unique_ptr with
// TForm only forward-declared; the complete type is needed here alone.
void FreeForm(platform::TForm* form)
{
    delete form;
}

// The platform's own exceptions carry a QString, which is taken as it is; the what() text of other
// exceptions is read as UTF-8.
QString FailureMessage(const std::exception& failure)
{
    if (const auto* e = dynamic_cast<const platform::Exception*>(&failure))
        return e->Message();
    return QString::fromUtf8(failure.what());
}

int ToScreenPixels(qint32 mmThousandths)
{
    // lround rounds halves away from zero, so negative offsets mirror positive ones: 10.5 gives 11
    // and -10.5 gives -11. A plain cast would pull both towards zero.
    return int(std::lround(RMConvertFromMMThousandths(mmThousandths, TRMUnitType::rmutScreenPixels)));
}

qint32 FromScreenPixels(int pixels)
{
    return RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, pixels);
}

} // namespace

const platform::TClassInfo& TRMReport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMReport>;
    using R = TRMReport;
    // The defaults repeat the initial values of the fields in the header and must change together
    // with them. PreviewButtons 0x67F sets bits 0 to 6, 9 and 10: everything from rmpbZoom to
    // rmpbExit plus rmpbExport and rmpbNavigator, without rmpbDesign and rmpbSaveToXLS.
    // CompressLevel 1 is rmzcFastest.
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMReport>(
        QStringLiteral("TRMReport"), TRMCustomReport::StaticClassInfo(),
        {
            P::Enum("UnitType", TypeInfoTRMUnitType(), &R::UnitType, &R::SetUnitType).Default(0),
            P::Bool("ThreadPrepareReport", &R::ThreadPrepareReport, &R::SetThreadPrepareReport).Default(true),
            P::Object("DataDictionary", &R::DataDictionary, &R::SetDataDictionary),
            P::Bool("ModifyPrepared", &R::ModifyPrepared, &R::SetModifyPrepared).Default(false),
            P::Enum("InitialZoom", TypeInfoTRMPreviewZoom(), &R::InitialZoom, &R::SetInitialZoom).Default(0),
            P::Set("PreviewButtons", TypeInfoTRMPreviewButtons(), &R::PreviewButtons, &R::SetPreviewButtons)
                .Default(0x67F),
            P::Bool("ModalPreview", &R::ModalPreview, &R::SetModalPreview).Default(true),
            P::Bool("MDIPreview", &R::MDIPreview, &R::SetMDIPreview).Default(false),
            P::Bool("ShowProgress", &R::ShowProgress, &R::SetShowProgress).Default(true),
            P::String("PreviewInitialDir", &R::PreviewInitialDir, &R::SetPreviewInitialDir),
            P::Bool("ShowPreviewHint", &R::ShowPreviewHint, &R::SetShowPreviewHint).Default(true),
            P::Integer("DefaultCopies", &R::DefaultCopies, &R::SetDefaultCopies).Default(1),
            P::Bool("DefaultCollate", &R::DefaultCollate, &R::SetDefaultCollate).Default(true),
            P::Bool("ShowPrintDialog", &R::ShowPrintDialog, &R::SetShowPrintDialog).Default(true),
            P::Object("SaveReportOptions", &R::SaveReportOptions, &R::SetSaveReportOptions),
            P::Object("Preview", &R::Preview, &R::SetPreview),
            P::Object("PreviewOptions", &R::PreviewOptions, &R::SetPreviewOptions),
            P::Object("Dataset", &R::Dataset, &R::SetDataset),
            P::Bool("StoreInDFM", &R::StoreInDFM, &R::SetStoreInDFM).Default(false),
            P::Enum("ReportType", TypeInfoTRMReportType(), &R::ReportType, &R::SetReportType).Default(0),
            P::Enum("CompressLevel", TypeInfoTRMCompressionLevel(), &R::CompressLevel, &R::SetCompressLevel)
                .Default(1),
            P::Bool("CompressThread", &R::CompressThread, &R::SetCompressThread).Default(false),
            P::Bool("LaterBuildEvents", &R::LaterBuildEvents, &R::SetLaterBuildEvents).Default(true),
            P::Bool("OnlyOwnerDataSet", &R::OnlyOwnerDataSet, &R::SetOnlyOwnerDataSet).Default(false),
        });
    return info;
}

// Several parts receive the report's pointer while it is still being constructed, so at that point
// they can do little more than keep it. The initialisers run in the order the header declares the
// fields, not in the order written here.
TRMReport::TRMReport(platform::TComponent* owner)
    : TRMCustomReport(owner)
    , parser_(std::make_unique<TRMParser>())
    , endPages_(std::make_unique<TRMEndPages>(this))
    , saveReportOptions_(std::make_unique<TRMSaveReportOptions>(this))
    , script_(std::make_unique<platform::TStringList>())
    , variables_(std::make_unique<TRMVariables>(this))
    , dictionary_(std::make_unique<TRMDictionary>(this))
    , previewOptions_(std::make_unique<TRMPreviewOptions>())
    , textStyles_(std::make_unique<TRMTextStyles>(this))
    , drawCanvas_(std::make_unique<TRMDrawCanvas>())
    , functionLibrary_(std::make_unique<TRMCustomFunctionLibrary>())
    , reportEventVars_(std::make_unique<TRMEventPropVars>(this))
    , dialogForm_(nullptr, &FreeForm)
    , fileName_(RMLoadStr(47209))
{
    parser_->SetParentReport(this);
    // The callbacks capture this without a guard. That holds because the report owns the parser,
    // so the parser goes when the report does.
    parser_->OnGetValue = [this](const QString& name, Variant& value) { ParserGetValue(name, value); };
    parser_->OnFunction = [this](const QString& name, TRMParamArray& params, Variant& value, bool& found) {
        ParserCallFunction(name, params, value, found);
    };
    MakeScriptEngine();
}

// Cleans up by hand while all members still exist; the unique_ptr members free themselves
// afterwards, in reverse order of declaration.
TRMReport::~TRMReport()
{
    ReleaseOutput();
    if (preview_ != nullptr) {
        preview_->DisconnectReport();
        // The preview may live longer than the report. Without this it would later notify a report
        // that is gone.
        preview_->RemoveFreeNotification(this);
        preview_ = nullptr;
    }
    Clear();
    FreeScriptObjects();
}

// --- properties with setters -------------------------------------------------

void TRMReport::SetDataDictionary(TRMDataDictionary* value)
{
    // The report keeps a reference, not ownership; Notification sets the pointer to null when the
    // component is removed.
    RMReplaceReference(this, dataDictionary_, value);
}

void TRMReport::SetSaveReportOptions(TRMSaveReportOptions* value)
{
    // Copies the values into the report's own object; the caller keeps the one passed in. Null and
    // the report's own object change nothing. The preview options, script and text styles are set
    // in the same way.
    if (value != nullptr && value != saveReportOptions_.get())
        saveReportOptions_->Assign(value);
}

void TRMReport::SetPreview(TRMCustomPreview* value)
{
    // Read before the call, which overwrites preview_; afterwards the old control could no longer
    // be told to disconnect.
    TRMCustomPreview* previous = preview_;
    if (RMReplaceReference(this, preview_, value) && previous != nullptr)
        previous->Connect(nullptr);
}

void TRMReport::SetPreviewOptions(TRMPreviewOptions* value)
{
    if (value != nullptr && value != previewOptions_.get())
        previewOptions_->Assign(value);
}

void TRMReport::SetDataset(TRMDataset* value)
{
    RMReplaceReference(this, dataset_, value);
}

void TRMReport::SetScript(platform::TStrings* value)
{
    if (value != nullptr && value != script_.get())
        script_->Assign(*value);
}

void TRMReport::SetTextStyles(TRMTextStyles* value)
{
    if (value != nullptr && value != textStyles_.get())
        textStyles_->Assign(value);
}

int TRMReport::spPrintOffsetLeft() const
{
    return ToScreenPixels(printOffsetLeft_);
}

void TRMReport::SetspPrintOffsetLeft(int value)
{
    // The pixel value is converted once and stored in thousandths of a millimetre, the same field
    // that SetnmPrintOffsetLeft writes directly.
    printOffsetLeft_ = FromScreenPixels(value);
}

int TRMReport::spPrintOffsetTop() const
{
    return ToScreenPixels(printOffsetTop_);
}

void TRMReport::SetspPrintOffsetTop(int value)
{
    printOffsetTop_ = FromScreenPixels(value);
}

void TRMReport::SetAutoSetPageLength(bool value)
{
    // Mask 2 is bit 1. With flags 4, true gives 6 and false gives 4 again, so the UseTempFile bit
    // is left as it was.
    reportFlags_ = value ? reportFlags_ | 2u : reportFlags_ & ~2u;
}

void TRMReport::SetUseTempFile(bool value)
{
    // Mask 4 is bit 2. With flags 2, true gives 6 and false returns to 2.
    reportFlags_ = value ? reportFlags_ | 4u : reportFlags_ & ~4u;
}

// Called when a component changes its ties to the report; only removals matter here. It is what
// keeps the plain pointers below from dangling.
void TRMReport::Notification(platform::TComponent* component, platform::TOperation operation)
{
    TRMCustomReport::Notification(component, operation);
    if (operation != platform::TOperation::opRemove)
        return;
    if (component == dataset_)
        dataset_ = nullptr;
    if (component == preview_)
        preview_ = nullptr;
    // Separate tests rather than an else chain, because one control can be both the attached
    // preview and the one showing the current build; both pointers must then be cleared.
    if (component == CurPreview)
        CurPreview = nullptr;
    if (component == dataDictionary_)
        dataDictionary_ = nullptr;
}

// --- error state -------------------------------------------------------------

void TRMReport::SetError(const QString& message)
{
    errorFlag_ = true;
    errorMsg_ = message;
}

void TRMReport::ClearError()
{
    errorFlag_ = false;
    errorMsg_.clear();
}

// Builds one message from the general text, the object's memo, the report's name, the object's
// name and the failure itself, with carriage returns between lines. CurrentView may be null, for a
// failure outside any object, and its parts are then left out.
void TRMReport::HandleBuildError(const std::exception& failure)
{
    QString message = RMLoadStr(47200);
    // The object's text is quoted when a box can show it; a longer one (a
    // text of thousands of brackets, one past the length limit) is not, and
    // the object's name below says where it is.
    if (CurrentView != nullptr && CurrentView->Memo() != nullptr) {
        constexpr qsizetype kQuotedChars = 1024;
        const platform::TStrings& lines = *CurrentView->Memo();
        qsizetype chars = 0;
        // Measures first and stops as soon as the limit is passed; each line counts one extra for
        // its break. Two lines of 600 characters give 601, then 1202, which is over 1024.
        for (int i = 0; i < lines.Count() && chars <= kQuotedChars; ++i)
            chars += lines.Strings(i).size() + 1;
        // chars no longer changes here, so the condition quotes either the whole text or none of
        // it. A single line of 1023 characters counts 1024 and is still quoted; one of 1024 is
        // not.
        for (int i = 0; i < lines.Count() && chars <= kQuotedChars; ++i)
            message += QLatin1Char('\r') + lines.Strings(i);
    }
    message += QStringLiteral("\r\r") + RMLoadStr(47201) + QLatin1Char(' ') + Name() + QLatin1Char('\r');
    if (CurrentView != nullptr)
        message += RMLoadStr(47202) + QLatin1Char(' ') + CurrentView->Name() + QLatin1Char('\r');
    message += QLatin1Char('\r') + FailureMessage(failure);
    SetError(message);
    // The stop goes to the master, since a report built as part of another must end the whole
    // build. The error text stays with this report.
    masterReport_->SetTerminated(true);
}

// --- operations --------------------------------------------------------------

void TRMReport::Clear()
{
    // The pages go first, so their objects are gone before the dictionary, styles and event
    // bindings are emptied.
    pages_.Clear();
    dictionary_->Clear();
    script_->Clear();
    textStyles_->Clear();
    reportEventVars_->Clear();
    doublePass_ = false;
}

void TRMReport::NewReport()
{
    // Must come first: it empties the text styles, and the library's defaults are assigned to them
    // at the end.
    Clear();
    colorPrint_ = true;
    printBackgroundPicture_ = false;
    printOffsetLeft_ = 0;
    printOffsetTop_ = 0;
    fileName_ = RMLoadStr(47209);
    // Turns off both AutoSetPageLength and UseTempFile, which share this field.
    reportFlags_ = 0;
    Title.clear();
    SetConvertNulls(false);
    textStyles_->Assign(&RMDefaultTextStyles());
}

TRMCustomView* TRMReport::FindObject(const QString& name) const
{
    int count = 0;
    // The index answers at once and also reports how many objects share the name. Only a count
    // above one needs the slower walk through the pages.
    TRMCustomView* found = objectIndex_.Find(name, count);
    if (count <= 1)
        return found;
    // A name more than one object has: the first by page order.
    for (int i = 0; i < pages_.Count(); ++i)
        if (TRMCustomView* view = pages_.Pages(i)->FindObject(name))
            return view;
    return found;
}

// The order decides when names clash: the report itself, then pages, then objects, then the
// owner's components. A page therefore hides an object of the same name. An unnamed report answers
// only to "Self", so an empty name never matches it.
platform::TObject* TRMReport::FindGlobalObject(const QString& name)
{
    if (platform::SameName(name, QStringLiteral("Self")) || (!Name().isEmpty() && platform::SameName(name, Name())))
        return this;
    if (TRMCustomPage* page = pages_.FindPage(name))
        return page;
    if (TRMCustomView* view = FindObject(name))
        return view;
    if (platform::TComponent* component = RMFindComponent(Owner(), name))
        return component;
    throw platform::EClassNotFound(QStringLiteral("Missing ") + name);
}

void TRMReport::AddFunction(const QString& name, const QString& category, const QString& parameters,
                            const QString& description)
{
    // The name goes into the library's list and its description is added separately, so both calls
    // are needed for one function.
    functionLibrary_->List() << name;
    functionLibrary_->AddFunctionDesc(name, category, parameters, description);
}

TRMCustomPage* TRMReport::DataPage()
{
    for (int i = 0; i < pages_.Count(); ++i)
        if (pages_.Pages(i)->IsDataPage())
            return pages_.Pages(i);
    return pages_.Add(std::make_unique<TRMDataPage>(this));
}

const std::vector<TRMView*>& TRMReport::AllObjects()
{
    // Refills a member and returns a reference to it, so a later call changes the list a caller
    // still holds. Copy it before doing anything that may call this again.
    allObjects_.clear();
    for (int i = 0; i < pages_.Count(); ++i) {
        const TRMCustomPage* page = pages_.Pages(i);
        if (!page->IsNonReportPage())
            continue;
        for (int j = 0; j < page->Count(); ++j) {
            // Objects that are not a TRMView give null and are skipped, as are views not marked as
            // database components.
            auto* view = platform::DownCast<TRMView>(page->Objects(j));
            if (view != nullptr && view->DBComponent)
                allObjects_.push_back(view);
        }
    }
    return allObjects_;
}

// Null means "no such page here" and sends AddReportPage on to the registered page classes. An
// override needs to answer only for its own classes.
std::unique_ptr<TRMCustomPage> TRMReport::CreatePage(const QString&)
{
    return nullptr;
}

TRMCustomPage* TRMReport::AddReportPage()
{
    return pages_.Add(RMCreatePageByClassName(this, QStringLiteral("TRMReportPage")));
}

TRMCustomPage* TRMReport::AddReportPage(const QString& className)
{
    // Three attempts: the report's own override, the registered classes, then the plain report
    // page. With an unknown class name the first two give null and the third supplies the page.
    std::unique_ptr<TRMCustomPage> page = CreatePage(className);
    if (!page)
        page = RMCreatePageByClassName(this, className);
    if (!page)
        page = RMCreatePageByClassName(this, QStringLiteral("TRMReportPage"));
    return pages_.Add(std::move(page));
}

TRMCustomPage* TRMReport::AddDialogPage()
{
    return pages_.Add(std::make_unique<TRMDialogPage>(this));
}

platform::TForm* TRMReport::DialogForm()
{
    if (!dialogForm_) {
        dialogForm_.reset(new platform::TForm(nullptr));
        dialogForm_->SetName(QStringLiteral("RMDialogForm"));
        dialogForm_->SetPosition(platform::poDesigned);
        // One pixel in size and placed at -1000, -1000, so the form can host controls without
        // appearing on the screen.
        dialogForm_->SetBounds(-1000, -1000, 1, 1);
    }
    return dialogForm_.get();
}

bool TRMReport::InSecondPass() const
{
    // Both values come from the master, whose passes drive the build. DoublePass is also true when
    // the page count is needed, so this can hold with the option switched off.
    return masterReport_->DoublePass() && masterReport_->finalPass_;
}

// Answers script reads; names match in any letter case, and false leaves the name to the caller.
// The object and the arguments are not used.
bool TRMReport::GetPropValue(platform::TObject*, const QString& name, const TRMPropArguments&, Variant& value)
{
    if (platform::SameName(name, QStringLiteral("APPENDBLANKING"))) {
        value = Variant(Flag_TableEmpty2);
        return true;
    }
    if (platform::SameName(name, QStringLiteral("SPPRINTOFFSETLEFT"))) {
        value = Variant(spPrintOffsetLeft());
        return true;
    }
    if (platform::SameName(name, QStringLiteral("SPPRINTOFFSETTOP"))) {
        value = Variant(spPrintOffsetTop());
        return true;
    }
    return false;
}

// APPENDBLANKING has no branch here, which is what makes it read-only: writing it returns false.
bool TRMReport::SetPropValue(platform::TObject*, const QString& name, const Variant& value)
{
    if (platform::SameName(name, QStringLiteral("SPPRINTOFFSETLEFT"))) {
        SetspPrintOffsetLeft(value.AsInteger());
        return true;
    }
    if (platform::SameName(name, QStringLiteral("SPPRINTOFFSETTOP"))) {
        SetspPrintOffsetTop(value.AsInteger());
        return true;
    }
    return false;
}

// --- relays ------------------------------------------------------------------

void TRMReport::DoBeforePrint(platform::TStrings* memo, TRMCustomView* view)
{
    if (view != nullptr && view->OutputOnly())
        return;
    // Only an object bound to a blob field takes its content from the
    // record: a picture or document stored in the object has no field to
    // come from and must print as it is.
    if (const TRMView* bound = platform::DownCast<TRMView>(view); bound != nullptr && bound->IsBlobField)
        view->LoadBlobData();
    if (OnBeforePrint)
        OnBeforePrint(memo, view);
}

void TRMReport::DoAfterPrint(TRMCustomView* view)
{
    if (view != nullptr && view->OutputOnly())
        return;
    if (OnAfterPrint)
        OnAfterPrint(view);
}

void TRMReport::DoBeginColumn(TRMPersistent* band)
{
    if (OnBeginColumn)
        OnBeginColumn(band);
}

// Without a handler the width is left untouched. With one it passes through whole pixels and back,
// so it can shift slightly by rounding even when the handler changes nothing.
void TRMReport::DoPrintColumn(int columnNo, qint32& width)
{
    if (!OnPrintColumn)
        return;
    int pixels = ToScreenPixels(width);
    OnPrintColumn(columnNo, pixels);
    width = FromScreenPixels(pixels);
}

bool TRMReport::DoBeforePrintBand(TRMPersistent* band)
{
    // A band prints unless a handler sets this to false.
    bool print = true;
    if (OnBeforePrintBand)
        OnBeforePrintBand(band, print);
    return print;
}

// --- designing ----------------------------------------------------------------

bool TRMReport::DesignReport()
{
    if (!RMDesignerClass())
        return false;
    // These four values are remembered because designing overwrites some of them and the designer
    // can change the others through the report.
    const bool wasDesigning = designing_;
    TRMCustomPreview* const preview = preview_;
    const TRMUnitType unit = unitType_;
    const TRMDocMode mode = docMode_;
    designing_ = true;
    docMode_ = TRMDocMode::rmdmDesigning;
    std::unique_ptr<TRMKelvoraer> window = RMDesignerClass()(*this);
    // Stays mrCancel when the factory returns no window, so the method then answers false.
    int result = platform::mrCancel;
    if (window) {
        window->SetReport(this);
        Designer = window.get();
        RMSetCurrentDesigner(window.get());
        // Runs at the end of this block, also when ShowModal throws, and before the window is
        // destroyed below. Neither designer pointer is left aimed at a dead window.
        const platform::TScopeExit restore([this] {
            RMSetCurrentDesigner(nullptr);
            Designer = nullptr;
        });
        result = window->ShowModal();
    }
    // The window goes before the saved values return, so changes made to them during its teardown
    // are overwritten as well. preview_ is set directly, which avoids the disconnect that
    // SetPreview would send.
    window.reset();
    preview_ = preview;
    designing_ = wasDesigning;
    unitType_ = unit;
    docMode_ = mode;
    if (dialogForm_)
        dialogForm_->SetVisible(false);
    return result == platform::mrOk;
}

// --- printer selection ------------------------------------------------------

TRMPrinter* TRMReport::ReportPrinter()
{
    // Once made, the report's own printer wins on every thread, so the choice does not switch to
    // the shared one halfway.
    if (ownPrinter_)
        return ownPrinter_.get();
    QCoreApplication* app = QCoreApplication::instance();
    // The shared printer is used on the GUI thread, or when there is no application object to
    // compare threads with.
    if (!app || QThread::currentThread() == app->thread())
        return &RMPrinter();
    ownPrinter_ = std::make_unique<TRMPrinter>(RMPrinters());
    // Entry 0 is the default entry. Its paper is read next, so the order matters: first the
    // printer, then its paper.
    ownPrinter_->SetPrinterIndex(0);
    ownPrinter_->ReadDefaultPaper();
    return ownPrinter_.get();
}

int TRMReport::PrinterIndex()
{
    return ReportPrinter()->PrinterIndex();
}

void TRMReport::SetPrinterIndex(int value)
{
    TRMPrinter* printer = ReportPrinter();
    // A negative index such as -1 becomes 0. The name is then read back from the printer, so it
    // describes what was really selected.
    printer->SetPrinterIndex(std::max(0, value));
    printerName_ = printer->PrinterName();
}

void TRMReport::SetPrinterName(const QString& value)
{
    if (value.isEmpty())
        return;
    TRMPrinter* printer = ReportPrinter();
    int index = 0;
    if (value.compare(QLatin1String("Virtual Printer"), Qt::CaseInsensitive) == 0)
        index = 1;
    else if (value.compare(QLatin1String("Default Printer"), Qt::CaseInsensitive) != 0)
        index = std::max(0, int(printer->List().Printers().indexOf(value)));
    printer->SetPrinterIndex(index);
    // Keeps the requested name even when entry 0 stood in for it, whereas SetPrinterIndex stores
    // the name of the selected entry.
    printerName_ = value;
}

bool TRMReport::ChangePrinter(int oldIndex, int newIndex)
{
    TRMPrinter* printer = ReportPrinter();
    const auto select = [&](int index) {
        printer->SetPrinterIndex(index);
        printerName_ = printer->PrinterName();
        // Reset before the pages apply their paper, so a size left from the previous printer is
        // not carried over.
        printer->PaperSize = -1;
        for (int i = 0; i < pages_.Count(); ++i)
            pages_.Pages(i)->ApplyPaperToPrinter();
    };
    if (newIndex >= 0 && newIndex < printer->List().Count()) {
        select(newIndex);
        // The index is read back because the printer may not have accepted it; only a match counts
        // as success.
        if (printer->PrinterIndex() == newIndex)
            return true;
    }
    platform::MessageBox(RMLoadStr(47210), RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
    // Reached for an index out of range as well as for a refused printer. Selecting the old index
    // again also makes every page reapply its paper.
    select(oldIndex);
    return false;
}

} // namespace zivurozuzidev
