/*
 * Implements the report object: it reads and writes templates, layers a template over its parent,
 * compiles the script, runs the engine and shows the built pages. A read goes through
 * LoadTemplate, where setting the parent loads that template into this same report and moves a
 * copy aside. A build goes through PrepareReport, which checks the datasets, saves the template to
 * memory, runs the script and the engine, and reads the template back. Values a script or page
 * asks for come from Calc, which tries LookupValue before evaluating. Problems gather in errors_
 * until ReportErrors shows them, and the engine and page store are linked to each other in the
 * constructor.
 */
#include "vizadivive/model/components/report.h"

#include "platform/graphics/raster_images.h"
#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/names.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/compressor_base.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/dialog_component.h"
#include "vizadivive/model/interfaces/engine_base.h"
#include "vizadivive/model/xml/gzip_compressor.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_base.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/interfaces/report_windows.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/interfaces/shared_objects.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/model/xml/xml_document.h"
#include "vizadivive/model/xml/xml_serializer.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_classes.h"
#include "vizadivive/script/script_items.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace vizadivive {

using O = platform::TObject;

namespace {

const platform::TTypeInfo& TypeInfoTfrxSilentMode()
{
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxSilentMode"),
                                         {QStringLiteral("simMessageBoxes"), QStringLiteral("simSilent"),
                                          QStringLiteral("simReThrow")});
    return info;
}

// Dataset aliases, element and object names: ASCII letters fold, nothing
// else does.
bool SameName(const QString& a, const QString& b)
{
    // The qualified name matters: an unqualified call would find this function again and recurse
    // without end.
    return platform::SameName(a, b);
}

// The compressor a template is packed and unpacked with: the registered
// class, else our gzip container.
std::unique_ptr<TfrxCustomCompressor> NewCompressor(TfrxReport* report)
{
    // The compressor is returned with its stream already created, because SaveToStream writes into
    // Stream() at once and packs it afterwards.
    std::unique_ptr<TfrxCustomCompressor> compressor;
    // A registered class that creates something other than a compressor gives null from the cast,
    // and the gzip container below takes its place.
    if (TfrxCompressorClass cls = frxRegisteredCompressorClass(); cls != nullptr && cls->CanCreate())
        compressor.reset(dynamic_cast<TfrxCustomCompressor*>(cls->CreateComponent(nullptr)));
    if (!compressor)
        compressor = std::make_unique<TfrxGZipCompressor>(nullptr);
    compressor->SetReport(report);
    compressor->SetIsFR3File(true);
    compressor->CreateStream();
    return compressor;
}

// What a report builds with until an engine registers its factory.
class TfrxStandInEngine : public TfrxCustomEngine {
public:
    explicit TfrxStandInEngine(TfrxReport* report) : TfrxCustomEngine(report), report_(report) {}
    void EndPage() override {}
    void NewColumn() override {}
    void NewPage() override {}
    void ShowBand(TfrxComponent*) override {}
    void ShowBand(TfrxBandClass) override {}
    double HeaderHeight() override { return 0; }
    double FooterHeight() override { return 0; }
    double FreeSpace() override { return 0; }
    platform::Variant GetAggregateValue(const QString&, const QString&, TfrxComponent*, int) override
    {
        return platform::Variant::Null();
    }
    bool Run(bool, bool, TfrxComponent*) override
    {
        // The line goes into the report's error list, so PrepareReport finds it after the run,
        // gives false and shows it like other build errors.
        report_->Errors().append(QStringLiteral("No report engine is installed"));
        return false;
    }

private:
    TfrxReport* report_;
};

// This hook and the four after it live in function-local statics, so an installer that runs during
// static initialisation finds them constructed. A hook nobody has set is empty, and the report
// tests for that before it calls one.
TfrxPreviewWindowFactory& PreviewWindowFactory()
{
    static TfrxPreviewWindowFactory factory;
    return factory;
}

TfrxPrinterSelector& PrinterSelector()
{
    static TfrxPrinterSelector selector;
    return selector;
}

TfrxProgressWindowFactory& ProgressWindowFactory()
{
    static TfrxProgressWindowFactory factory;
    return factory;
}

TfrxEngineFactory& EngineFactory()
{
    static TfrxEngineFactory factory;
    return factory;
}

TfrxPreviewPagesFactory& PreviewPagesFactory()
{
    static TfrxPreviewPagesFactory factory;
    return factory;
}

// Owner tag of the functions AddFunction registers: the report's own items
// are cleared at every preparation, these stay.
constexpr TfsOwnerTag kUserFunctionTag = 2;

} // namespace

namespace {

// The parent templates being loaded, so that a chain returning to one of
// them stops.
QStringList& TemplatesLoading()
{
    // Used as a stack: LoadFromFile pushes the absolute path of the file it reads, and
    // SetParentReport pushes its key around the parent's load. One parent can therefore be listed
    // twice, and each push is undone by its own scope exit.
    static QStringList loading;
    return loading;
}

// How many parent loads are under way: their problems wait for the
// outermost load instead of each showing its own message.
int& ParentLoadDepth()
{
    // Zero means no parent is being loaded. SetParentReport raises it around a load, and both it
    // and LoadTemplate show errors only at zero.
    static int depth = 0;
    return depth;
}

bool IsAbsoluteTemplatePath(const QString& path)
{
    // Both path styles count on each platform, because a template may have been saved on another
    // one. "C:\a.fr3" is absolute by the colon at index 1, "/r/a.fr3" by its first character, and
    // "sub\a.fr3" is relative.
    return path.startsWith(QLatin1Char('/')) || path.startsWith(QStringLiteral("\\\\"))
        || path.startsWith(QLatin1Char('\\')) || (path.size() >= 2 && path[1] == QLatin1Char(':'));
}

} // namespace

// A report asks the factory once, in its constructor, so a factory set later serves the reports
// constructed from then on. The preview pages factory works the same way.
void frxSetEngineFactory(TfrxEngineFactory factory)
{
    EngineFactory() = std::move(factory);
}

// Asked anew whenever ShowPreparedReport opens a window, so a change also reaches reports that
// already exist. The progress window factory is likewise asked at each start.
void frxSetPreviewWindowFactory(TfrxPreviewWindowFactory factory)
{
    PreviewWindowFactory() = std::move(factory);
}

void frxSetPrinterSelector(TfrxPrinterSelector selector)
{
    PrinterSelector() = std::move(selector);
}

void frxSetProgressWindowFactory(TfrxProgressWindowFactory factory)
{
    ProgressWindowFactory() = std::move(factory);
}

void frxSetPreviewPagesFactory(TfrxPreviewPagesFactory factory)
{
    PreviewPagesFactory() = std::move(factory);
}

// --- TfrxEngineOptions -----------------------------------------------------

const platform::TClassInfo& TfrxEngineOptions::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxEngineOptions>;
    using T = TfrxEngineOptions;
    // These strings are the names templates store the options under: after a rename, templates
    // saved earlier would no longer set the option.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxEngineOptions"), platform::TPersistent::StaticClassInfo(),
        {
            P::Bool("ConvertNulls", &T::ConvertNulls, &T::SetConvertNulls).Default(true),
            P::Bool("DestroyForms", &T::DestroyForms, &T::SetDestroyForms).Default(true),
            P::Bool("DoublePass", &T::DoublePass, &T::SetDoublePass).Default(false),
            P::Bool("EnableThreadSafe", &T::EnableThreadSafe, &T::SetEnableThreadSafe).Default(false),
            P::Bool("IgnoreDevByZero", &T::IgnoreDevByZero, &T::SetIgnoreDevByZero).Default(false),
            P::Integer("MaxMemSize", &T::MaxMemSize, &T::SetMaxMemSize).Default(10),
            P::Bool("PrintIfEmpty", &T::PrintIfEmpty, &T::SetPrintIfEmpty).Default(true),
            P::Enum("NewSilentMode", TypeInfoTfrxSilentMode(), &T::NewSilentMode, &T::SetNewSilentMode)
                .Default(simMessageBoxes),
            // Read from older templates; NewSilentMode says the same.
            P::Bool("SilentMode", &T::SilentMode, &T::SetSilentMode).Stored([](const O&) { return false; }),
            P::String("TempDir", &T::TempDir, &T::SetTempDir),
            P::Bool("UseFileCache", &T::UseFileCache, &T::SetUseFileCache).Default(false),
            P::Bool("UseGlobalDataSetList", &T::UseGlobalDataSetList, &T::SetUseGlobalDataSetList).Default(true),
        });
    return info;
}

TfrxEngineOptions::TfrxEngineOptions() = default;

// LoadTemplate copies the caller's options out and back through this method, so a new option that
// has to survive the reading of a template must be listed here.
void TfrxEngineOptions::Assign(const platform::TPersistent* source)
{
    // The run-time switches (DestroyForms, EnableThreadSafe,
    // UseGlobalDataSetList) belong to the caller and are not copied.
    const auto* s = dynamic_cast<const TfrxEngineOptions*>(source);
    // A null source or one of another type leaves the options as they are.
    if (s == nullptr)
        return;
    convertNulls_ = s->convertNulls_;
    doublePass_ = s->doublePass_;
    maxMemSize_ = s->maxMemSize_;
    printIfEmpty_ = s->printIfEmpty_;
    silentMode_ = s->silentMode_;
    tempDir_ = s->tempDir_;
    useFileCache_ = s->useFileCache_;
    ignoreDevByZero_ = s->ignoreDevByZero_;
}

// Resets just the three options that LoadTemplate takes from the template it reads. The others are
// the caller's and must outlive the Clear that begins a load.
void TfrxEngineOptions::Clear()
{
    convertNulls_ = true;
    ignoreDevByZero_ = false;
    doublePass_ = false;
}

// --- TfrxPreviewOptions and TfrxPrintOptions ------------------------------

namespace {

const platform::TTypeInfo& TypeInfoTfrxPreviewButton()
{
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxPreviewButton"),
                                         {QStringLiteral("pbPrint"), QStringLiteral("pbLoad"), QStringLiteral("pbSave"),
                                          QStringLiteral("pbExport"), QStringLiteral("pbZoom"),
                                          QStringLiteral("pbFind"), QStringLiteral("pbOutline"),
                                          QStringLiteral("pbPageSetup"), QStringLiteral("pbTools"),
                                          QStringLiteral("pbEdit"), QStringLiteral("pbNavigator"),
                                          QStringLiteral("pbExportQuick"), QStringLiteral("pbNoClose"),
                                          QStringLiteral("pbNoFullScreen"), QStringLiteral("pbNoEmail")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxPreviewButtons()
{
    // The element type is built while this set is being initialised, so it is complete before the
    // set and destroyed after it.
    static const auto info =
        platform::TTypeInfo::Set(QStringLiteral("TfrxPreviewButtons"), TypeInfoTfrxPreviewButton());
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxZoomMode()
{
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxZoomMode"),
                                         {QStringLiteral("zmDefault"), QStringLiteral("zmWholePage"),
                                          QStringLiteral("zmPageWidth"), QStringLiteral("zmManyPages")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxPrintMode()
{
    static const auto info = platform::TTypeInfo::Enumeration(QStringLiteral("TfrxPrintMode"),
                                                              {QStringLiteral("pmDefault"), QStringLiteral("pmSplit"),
                                                               QStringLiteral("pmJoin"), QStringLiteral("pmScale")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxPrintPages()
{
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxPrintPages"),
                                         {QStringLiteral("ppAll"), QStringLiteral("ppOdd"), QStringLiteral("ppEven")});
    return info;
}

// A published field: getter and setter over a data member.
template <class T, class F>
auto FieldGet(F T::*field)
{
    // The member pointer is captured by value, so the accessor stays usable after this function
    // has returned. The getter gives a copy of the field.
    return [field](const T& o) { return o.*field; };
}
// The setter takes its value by copy. The string properties of the print options write their own
// setter instead, one that takes a const reference.
template <class T, class F>
auto FieldSet(F T::*field)
{
    return [field](T& o, F v) { o.*field = v; };
}

} // namespace

const platform::TClassInfo& TfrxPreviewOptions::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxPreviewOptions>;
    using T = TfrxPreviewOptions;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxPreviewOptions"), platform::TPersistent::StaticClassInfo(),
        {
            P::Bool("AllowEdit", FieldGet(&T::AllowEdit), FieldSet(&T::AllowEdit)).Default(true),
            P::Set("Buttons", TypeInfoTfrxPreviewButtons(), FieldGet(&T::Buttons), FieldSet(&T::Buttons)).Default(4095),
            P::Bool("DoubleBuffered", FieldGet(&T::DoubleBuffered), FieldSet(&T::DoubleBuffered)).Default(true),
            P::Bool("Maximized", FieldGet(&T::Maximized), FieldSet(&T::Maximized)).Default(true),
            P::Bool("MDIChild", FieldGet(&T::MDIChild), FieldSet(&T::MDIChild)).Default(false),
            P::Bool("Modal", FieldGet(&T::Modal), FieldSet(&T::Modal)).Default(true),
            P::Bool("OutlineExpand", FieldGet(&T::OutlineExpand), FieldSet(&T::OutlineExpand)).Default(true),
            P::Bool("OutlineVisible", FieldGet(&T::OutlineVisible), FieldSet(&T::OutlineVisible)).Default(false),
            P::Integer("OutlineWidth", FieldGet(&T::OutlineWidth), FieldSet(&T::OutlineWidth)).Default(120),
            P::Integer("PagesInCache", FieldGet(&T::PagesInCache), FieldSet(&T::PagesInCache)).Default(50),
            P::Bool("ShowCaptions", FieldGet(&T::ShowCaptions), FieldSet(&T::ShowCaptions)).Default(false),
            P::Bool("ThumbnailVisible", FieldGet(&T::ThumbnailVisible), FieldSet(&T::ThumbnailVisible)).Default(false),
            P::Float("Zoom", FieldGet(&T::Zoom), FieldSet(&T::Zoom)).Stored([](const O& o) {
                // An exact comparison works here: 1 has an exact floating-point form, so an
                // untouched zoom compares equal and is not stored.
                return static_cast<const T&>(o).Zoom != 1;
            }),
            P::Enum("ZoomMode", TypeInfoTfrxZoomMode(), FieldGet(&T::ZoomMode), FieldSet(&T::ZoomMode))
                .Default(zmDefault),
            P::Bool("PictureCacheInFile", FieldGet(&T::PictureCacheInFile), FieldSet(&T::PictureCacheInFile))
                .Default(false),
        });
    return info;
}

void TfrxPreviewOptions::Assign(const platform::TPersistent* source)
{
    const auto* s = dynamic_cast<const TfrxPreviewOptions*>(source);
    if (s == nullptr)
        return;
    AllowEdit = s->AllowEdit;
    Buttons = s->Buttons;
    DoubleBuffered = s->DoubleBuffered;
    Maximized = s->Maximized;
    MDIChild = s->MDIChild;
    Modal = s->Modal;
    OutlineExpand = s->OutlineExpand;
    OutlineVisible = s->OutlineVisible;
    OutlineWidth = s->OutlineWidth;
    PagesInCache = s->PagesInCache;
    ShowCaptions = s->ShowCaptions;
    ThumbnailVisible = s->ThumbnailVisible;
    Zoom = s->Zoom;
    ZoomMode = s->ZoomMode;
    PictureCacheInFile = s->PictureCacheInFile;
    // RTLPreview has no entry in the property table, so a template neither stores nor sets it, yet
    // a copy of the options carries it along.
    RTLPreview = s->RTLPreview;
}

// These five are the settings LoadTemplate lets a template decide. Keep the two lists in step: a
// setting taken from the template but not reset here would keep the previous template's value when
// the next one stores none.
void TfrxPreviewOptions::Clear()
{
    OutlineExpand = true;
    OutlineVisible = false;
    OutlineWidth = 120;
    PagesInCache = 50;
    ThumbnailVisible = false;
}

const platform::TClassInfo& TfrxPrintOptions::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxPrintOptions>;
    using T = TfrxPrintOptions;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxPrintOptions"), platform::TPersistent::StaticClassInfo(),
        {
            P::Integer("Copies", FieldGet(&T::Copies), FieldSet(&T::Copies)).Default(1),
            P::Bool("Collate", FieldGet(&T::Collate), FieldSet(&T::Collate)).Default(true),
            P::String("PageNumbers", FieldGet(&T::PageNumbers), [](T& o, const QString& v) { o.PageNumbers = v; }),
            P::String("Printer", FieldGet(&T::Printer), [](T& o, const QString& v) { o.Printer = v; })
                .Stored([](const O& o) {
                    // The default printer name is a resource text, not a constant, so it is
                    // fetched for each comparison, as Clear fetches it to set it.
                    return static_cast<const T&>(o).Printer != frxResources().Get(QStringLiteral("prDefault"));
                }),
            P::Enum("PrintMode", TypeInfoTfrxPrintMode(), FieldGet(&T::PrintMode), FieldSet(&T::PrintMode))
                .Default(pmDefault),
            P::Integer("PrintOnSheet", FieldGet(&T::PrintOnSheet), FieldSet(&T::PrintOnSheet)).Default(0),
            P::Enum("PrintPages", TypeInfoTfrxPrintPages(), FieldGet(&T::PrintPages), FieldSet(&T::PrintPages))
                .Default(ppAll),
            P::Bool("Reverse", FieldGet(&T::Reverse), FieldSet(&T::Reverse)).Default(false),
            P::Bool("ShowDialog", FieldGet(&T::ShowDialog), FieldSet(&T::ShowDialog)).Default(true),
            P::Bool("SwapPageSize", FieldGet(&T::SwapPageSize), FieldSet(&T::SwapPageSize)).Stored([](const O&) {
                return false;
            }),
        });
    return info;
}

// Clear sets the starting values too, so the defaults are written in one place.
TfrxPrintOptions::TfrxPrintOptions()
{
    Clear();
}

void TfrxPrintOptions::Assign(const platform::TPersistent* source)
{
    const auto* s = dynamic_cast<const TfrxPrintOptions*>(source);
    if (s == nullptr)
        return;
    Copies = s->Copies;
    Collate = s->Collate;
    PageNumbers = s->PageNumbers;
    Printer = s->Printer;
    PrintMode = s->PrintMode;
    PrintOnSheet = s->PrintOnSheet;
    PrintPages = s->PrintPages;
    Reverse = s->Reverse;
    ShowDialog = s->ShowDialog;
    SplicingLine = s->SplicingLine;
}

void TfrxPrintOptions::Clear()
{
    Copies = 1;
    Collate = true;
    PageNumbers.clear();
    PagesOnSheet = 0;
    Printer = frxResources().Get(QStringLiteral("prDefault"));
    PrintMode = pmDefault;
    PrintOnSheet = 0;
    PrintPages = ppAll;
    Reverse = false;
    ShowDialog = true;
    Duplex = 0;
    SplicingLine = 3;
}

// --- TfrxReportOptions -----------------------------------------------------

const platform::TClassInfo& TfrxReportOptions::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxReportOptions>;
    using T = TfrxReportOptions;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxReportOptions"), platform::TPersistent::StaticClassInfo(),
        {
            P::String("Author", &T::Author, &T::SetAuthor),
            P::Bool("Compressed", &T::Compressed, &T::SetCompressed).Default(false),
            P::String("ConnectionName", &T::ConnectionName, &T::SetConnectionName),
            P::Float("CreateDate", &T::CreateDate, &T::SetCreateDate).Stored([](const O& o) {
                // Zero stands for no date, which is what Clear sets, so a report without a date
                // writes none.
                return static_cast<const T&>(o).CreateDate() != 0;
            }),
            P::Object("Description", &T::Description, &T::SetDescription).Stored([](const O& o) {
                return static_cast<const T&>(o).Description()->Count() > 0;
            }),
            P::String("InitString", &T::InitString, &T::SetInitString),
            P::Float("LastChange", &T::LastChange, &T::SetLastChange).Stored([](const O& o) {
                return static_cast<const T&>(o).LastChange() != 0;
            }),
            P::String("Name", &T::Name, &T::SetName),
            P::String("Password", &T::Password, &T::SetPassword),
            P::Object("Picture", &T::Picture, &T::SetPicture).Stored([](const O& o) {
                return static_cast<const T&>(o).Picture()->Graphic() != nullptr;
            }),
            P::String("VersionBuild", &T::VersionBuild, &T::SetVersionBuild),
            P::String("VersionMajor", &T::VersionMajor, &T::SetVersionMajor),
            P::String("VersionMinor", &T::VersionMinor, &T::SetVersionMinor),
            P::String("VersionRelease", &T::VersionRelease, &T::SetVersionRelease),
        });
    return info;
}

// The list and the picture exist from the start and stay for the life of the options, so Assign
// and Clear use them without a null test.
TfrxReportOptions::TfrxReportOptions()
    : description_(std::make_unique<platform::TStringList>()), picture_(std::make_unique<platform::TPicture>())
{
}

void TfrxReportOptions::SetConnectionName(const QString& value)
{
    connectionName_ = value;
    // The name is already kept at this point; without a report or a handler just the search for
    // its connection string is skipped.
    if (value.isEmpty() || report_ == nullptr || !report_->OnSetConnection)
        return;
    const QString key = QStringLiteral("\\Software\\Dive Vovuvuz");
    // Each section is looked up in the machine's store and then in the user's. The handler runs
    // for every entry found, so one name can cause up to four calls.
    for (const QString& section : {QStringLiteral("Connections"), QStringLiteral("ConnectionsFIB")}) {
        for (const QString& store :
             {platform::TRegistryIniFile::MachineStoreFile(), platform::TRegistryIniFile::UserStoreFile()}) {
            // The name is the key inside the section. The empty default makes an absent entry and
            // an empty one look alike, and neither reaches the handler.
            const QString connection = platform::TRegistryIniFile(key, store).ReadString(section, value, QString());
            if (!connection.isEmpty())
                report_->OnSetConnection(connection);
        }
    }
}

void TfrxReportOptions::Assign(const platform::TPersistent* source)
{
    // The description and picture are copied by content into this object's own instances. The link
    // to the report, Info, PrevPassword and HiddenPassword stay as they are in the target.
    const auto* s = dynamic_cast<const TfrxReportOptions*>(source);
    if (s == nullptr)
        return;
    author_ = s->author_;
    compressed_ = s->compressed_;
    connectionName_ = s->connectionName_;
    initString_ = s->initString_;
    createDate_ = s->createDate_;
    description_->Assign(s->description_.get());
    picture_->Assign(s->picture_.get());
    lastChange_ = s->lastChange_;
    name_ = s->name_;
    password_ = s->password_;
    versionBuild_ = s->versionBuild_;
    versionMajor_ = s->versionMajor_;
    versionMinor_ = s->versionMinor_;
    versionRelease_ = s->versionRelease_;
}

void TfrxReportOptions::Clear()
{
    // With Info set the descriptive fields survive. LoadTemplate depends on this: after reading a
    // template for its information it clears the report, and the author, dates, description,
    // picture and version remain to be looked at.
    if (!Info) {
        author_.clear();
        createDate_ = 0;
        description_->Clear();
        picture_->SetGraphic(std::unique_ptr<platform::TGraphic>());
        lastChange_ = 0;
        versionBuild_.clear();
        versionMajor_.clear();
        versionMinor_.clear();
        versionRelease_.clear();
    }
    compressed_ = false;
    connectionName_.clear();
    initString_.clear();
    name_.clear();
    password_.clear();
}

// --- the dataset list ------------------------------------------------------

const platform::TClassInfo& TfrxDataSetItem::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxDataSetItem>;
    using T = TfrxDataSetItem;
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxDataSetItem"), TfrxCollectionItem::StaticClassInfo(),
                                    {
                                        P::Object("DataSet", &T::DataSet, &T::SetDataSet),
                                        P::String("DataSetName", &T::DataSetName, &T::SetDataSetName),
                                    });
    return info;
}

TfrxDataSetItem::~TfrxDataSetItem() = default;

// The item asks for the dataset's end to be announced to the report, not to itself;
// TfrxReport::Notification then deletes the item. An item outside a report's list gets no such
// announcement.
void TfrxDataSetItem::SetDataSet(TfrxDataSet* value)
{
    dataSet_ = value;
    const auto* list = dynamic_cast<const TfrxReportDataSets*>(Collection());
    if (value != nullptr && list != nullptr && list->Report() != nullptr)
        value->FreeNotification(list->Report());
}

QString TfrxDataSetItem::DataSetName() const
{
    // The live dataset's alias wins, so a renamed dataset shows its new name at once. The stored
    // name serves while no dataset is linked.
    return dataSet_ != nullptr ? dataSet_->UserName() : dataSetName_;
}

void TfrxDataSetItem::SetDataSetName(const QString& value)
{
    // The name is kept even if no dataset has it, so that PrepareReport can name the missing
    // dataset in its error line.
    dataSetName_ = value;
    if (value.isEmpty()) {
        dataSet_ = nullptr;
        return;
    }
    const auto* list = dynamic_cast<const TfrxReportDataSets*>(Collection());
    if (list == nullptr || list->Report() == nullptr)
        return;
    if (TfrxDataSet* found = list->Report()->FindDataSet(nullptr, value))
        SetDataSet(found);
}

void TfrxDataSetItem::Assign(const platform::TPersistent* source)
{
    if (const auto* s = dynamic_cast<const TfrxDataSetItem*>(source)) {
        dataSet_ = s->dataSet_;
        dataSetName_ = s->dataSetName_;
    }
}

const platform::TClassInfo& TfrxReportDataSets::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxReportDataSets"), TfrxCollection::StaticClassInfo(), {});
    return info;
}

TfrxReportDataSets::TfrxReportDataSets(TfrxComponent* report)
    : TfrxCollection([] { return std::make_unique<TfrxDataSetItem>(); }), report_(report)
{
}

void TfrxReportDataSets::Add(TfrxDataSet* dataSet)
{
    // The cast holds because the factory given to the collection in the constructor makes
    // TfrxDataSetItem objects.
    static_cast<TfrxDataSetItem*>(TfrxCollection::Add())->SetDataSet(dataSet);
}

// Compares addresses, so a null argument would match the first entry whose dataset is not linked.
// GetAlias tests for null before it asks.
TfrxDataSetItem* TfrxReportDataSets::Find(const TfrxDataSet* dataSet) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->DataSet() == dataSet)
            return Items(i);
    }
    return nullptr;
}

// Goes by the alias of the linked dataset. An entry that has just a stored name is passed over,
// even if that name is the one asked for.
TfrxDataSetItem* TfrxReportDataSets::Find(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->DataSet() != nullptr && SameName(Items(i)->DataSet()->UserName(), name))
            return Items(i);
    }
    return nullptr;
}

// --- password scrambling ---------------------------------------------------

QString frxScramblePassword(const QString& password)
{
    // Each UTF-16 unit is lowered by 10, so "A" (65) becomes "7" (55). The arithmetic wraps at 16
    // bits: 5 becomes 65531, and frxUnscramblePassword brings it back to 5, so the round trip
    // holds for every unit.
    QString out = password;
    for (QChar& c : out)
        c = QChar(static_cast<char16_t>(c.unicode() - 10));
    return out;
}

QString frxUnscramblePassword(const QString& stored)
{
    QString out = stored;
    for (QChar& c : out)
        c = QChar(static_cast<char16_t>(c.unicode() + 10));
    return out;
}

// With simSilent the text is dropped here, and the report's own error list still holds the lines.
// With simReThrow the call does not return, so code after ReportErrors must not be needed for
// cleaning up.
void frxReportError(const QString& text, TfrxSilentMode mode)
{
    switch (mode) {
    case simMessageBoxes: frxModelPrompts().ErrorMessage(text); break;
    case simSilent: break;
    case simReThrow: throw platform::Exception(text);
    }
}

// For a report loaded from "/r/sales.fr3", the extension ".pdf" gives "sales.pdf", without the
// folder. A null or unnamed report gives an empty string, not a bare extension.
QString frxReportFileNameAs(const TfrxReport* report, const QString& ext)
{
    const QString name = report != nullptr ? platform::ExtractFileName(report->FileName()) : QString();
    return name.isEmpty() ? QString() : platform::ChangeFileExt(name, ext);
}

// --- TfrxReport ------------------------------------------------------------

const platform::TClassInfo& TfrxReport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxReport>;
    using T = TfrxReport;
    // An event property holds the name of a script procedure, so it is a string property over a
    // public member, marked with the event type.
    const auto& ev = TypeInfoTfrxNotifyEvent();
    auto event = [&ev](const char* name, QString T::*field) {
        return P::String(
            QString::fromLatin1(name), [field](const T& o) { return o.*field; },
            [field](T& o, const QString& v) { o.*field = v; }, ev);
    };
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxReport>(
        QStringLiteral("TfrxReport"), TfrxReportBase::StaticClassInfo(),
        {
            P::String("Version", &T::Version, &T::SetVersion),
            P::String("ParentReport", &T::ParentReport, &T::SetParentReport),
            P::Object("DataSet", &T::DataSet, &T::SetDataSet),
            P::String("DataSetName", &T::DataSetName, &T::SetDataSetName),
            P::Bool("DotMatrixReport", &T::DotMatrixReport, &T::SetDotMatrixReport).Default(false),
            P::Object("EngineOptions", &T::EngineOptions, &T::SetEngineOptions),
            P::String("IniFile", &T::IniFile, &T::SetIniFile),
            P::Bool("OldStyleProgress", &T::OldStyleProgress, &T::SetOldStyleProgress).Default(false),
            P::Object("PreviewOptions", &T::PreviewOptions, &T::SetPreviewOptions),
            P::Object("PrintOptions", &T::PrintOptions, &T::SetPrintOptions),
            P::Object("ReportOptions", &T::ReportOptions, &T::SetReportOptions),
            P::String("ScriptLanguage", &T::ScriptLanguage, &T::SetScriptLanguage),
            P::Object("ScriptText", &T::ScriptText, &T::SetScriptText),
            P::Bool("ShowProgress", &T::ShowProgress, &T::SetShowProgress).Default(true),
            P::Bool("StoreInDFM", &T::StoreInDFM, &T::SetStoreInDFM).Default(true),
            event("OnReportPrint", &T::OnReportPrint),
            event("OnRunDialogs", &T::OnRunDialogs),
            event("OnStartReport", &T::OnStartReport),
            event("OnStopReport", &T::OnStopReport),
        });
    return info;
}

TfrxReport::TfrxReport(platform::TComponent* owner)
    : TfrxReportBase(owner)
    , engineOptions_(std::make_unique<TfrxEngineOptions>())
    , previewOptions_(std::make_unique<TfrxPreviewOptions>())
    , printOptions_(std::make_unique<TfrxPrintOptions>())
    , reportOptions_(std::make_unique<TfrxReportOptions>())
    , scriptText_(std::make_unique<platform::TStringList>())
    , dataSets_(std::make_unique<TfrxReportDataSets>(this))
    , enabledDataSets_(std::make_unique<TfrxReportDataSets>(this))
    , variables_(std::make_unique<TfrxVariables>())
    , styles_(std::make_unique<TfrxStyles>(this))
    , script_(std::make_unique<TfsScript>(nullptr))
{
    // The options need the way back to the report for SetConnectionName, which calls the report's
    // OnSetConnection.
    reportOptions_->SetReport(this);
    script_->SetExtendedCharset(true);
    script_->AddRTTI();
    script_->SetOnBusy([this] { ScriptBusy(); });
    if (PreviewPagesFactory())
        mainPreviewPages_ = PreviewPagesFactory()(this);
    if (!mainPreviewPages_)
        mainPreviewPages_ = std::make_unique<TfrxEmptyPreviewPages>(this);
    previewPages_ = mainPreviewPages_.get();
    if (EngineFactory())
        engine_ = EngineFactory()(this);
    if (!engine_)
        engine_ = std::make_unique<TfrxStandInEngine>(this);
    // The engine writes into the store and the store asks the engine where
    // it stands, so each knows the other.
    engine_->SetPreviewPages(previewPages_);
    previewPages_->SetEngine(engine_.get());
    // ShowReport starts this timer and then opens the preview, so the build begins about 50 ms
    // later, from the window's event loop. Being single-shot, it gives one build per start.
    prepareTimer_ = std::make_unique<QTimer>();
    prepareTimer_->setSingleShot(true);
    prepareTimer_->setInterval(50);
    // The timer is also the context object of the connection, so destroying it ends the connection
    // and no build can start on a report that is going away.
    QObject::connect(prepareTimer_.get(), &QTimer::timeout, prepareTimer_.get(), [this] { PrepareReport(false); });
    SetfrComponentStyle(frComponentStyle() | csHandlesNestedProperties);
    // Comes last because it uses the lists, options and script created above. It also gives the
    // report its first script text and its system variable names.
    Clear();
}

TfrxReport::~TfrxReport()
{
    // The modeless designer goes first, while the report it edits is still whole.
    modelessDesigner_.reset();
    // The pages go while the lists they tell of their end still exist.
    TfrxComponent::Clear();
    // From here no delayed build can start. Notification may still run while the window closes,
    // which is why it tests the timer for null.
    prepareTimer_.reset();
    if (QWidget* window = PreviewForm())
        window->close();
    // Closing the window may already have cleared preview_ through Notification. A preview that is
    // still attached is made to let go of the pages before the link is cut.
    if (preview_ != nullptr) {
        preview_->UnInit(previewPages_);
        SetPreview(nullptr);
    }
}

void TfrxReport::Clear()
{
    TfrxReportBase::Clear();
    dataSets_->Clear();
    variables_->Clear();
    styles_->Clear();
    engineOptions_->Clear();
    previewOptions_->Clear();
    printOptions_->Clear();
    reportOptions_->Clear();
    SetDataSet(nullptr);
    dataSetName_.clear();
    dotMatrixReport_ = false;
    SetParentReport(QString());
    scriptLanguage_ = QStringLiteral("PascalScript");
    // The smallest program of the default language. Lines end in CR LF because PrepareScript
    // splits the text at exactly that pair.
    scriptText_->SetText(QStringLiteral("begin\r\n\r\nend."));
    // SystemVariable switches on the position in this list, so the order is fixed: "Line" at index
    // 6 gives the engine's CurLine. A new name needs a case with the same index.
    sysVariables_ = {QStringLiteral("Date"),  QStringLiteral("Time"),       QStringLiteral("Page"),
                     QStringLiteral("Page#"), QStringLiteral("TotalPages"), QStringLiteral("TotalPages#"),
                     QStringLiteral("Line"),  QStringLiteral("Line#"),      QStringLiteral("CopyName#")};
    OnRunDialogs.clear();
    OnStartReport.clear();
    OnStopReport.clear();
}

// The parent is loaded into this very report, and a copy of it is then set aside as
// parentReportObject_. The loaded objects stay here, marked as inherited, and what is read
// afterwards from the inheriting template is laid over them.
void TfrxReport::SetParentReport(const QString& value)
{
    parentReport_ = value;
    // The script still has the old parent's script as its parent, and that one goes with the
    // object, so the script returns to the parent it had before any template.
    if (parentReportObject_) {
        parentReportObject_.reset();
        script_->SetParent(saveParentScript_);
    }
    if (value.isEmpty()) {
        // Without a parent nothing counts as inherited, so the mark is taken from every object and
        // from the report itself.
        for (TfrxComponent* c : AllObjects())
            c->FAncestor = false;
        FAncestor = false;
        return;
    }
    if (handedParent_) {
        // This report is the copy of one that has just read this parent's
        // chain: it takes those ancestors over instead of reading them again.
        parentReportObject_ = std::move(handedParent_);
        // Saved just the first time. Later calls would find a template's script here, not the one
        // the report's script started with.
        if (saveParentScript_ == nullptr)
            saveParentScript_ = script_->Parent();
        script_->SetParent(&parentReportObject_->Script());
        return;
    }
    // Loading the parent below goes through the same members: it sets fileName_ and ends with
    // serializer_ null. The outer read is still under way and needs both back.
    const QString keptFileName = fileName_;
    TfrxXMLSerializer* keptSerializer = serializer_;
    QString path;
    QString key = value;
    if (!OnLoadTemplate) {
        path = QString(value).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!IsAbsoluteTemplatePath(value)) {
            // A relative parent is looked for beside the report first. For "/r/a.fr3" and
            // "sub\b.fr3" that is "/r/sub/b.fr3"; if no such file exists, the path is taken from
            // the application folder.
            const QString beside = QFileInfo(keptFileName).absolutePath() + QLatin1Char('/') + path;
            path = QFileInfo::exists(beside) || keptFileName.isEmpty() ? beside : GetApplicationFolder() + path;
            // A report without a file has no folder of its own, so the application folder decides.
            // It is joined without a separator and has to end with one.
            if (keptFileName.isEmpty())
                path = GetApplicationFolder() + QString(value).replace(QLatin1Char('\\'), QLatin1Char('/'));
        }
        key = QFileInfo(path).absoluteFilePath();
    }
    // A handler's names are checked as given, so a chain it serves that
    // comes back ends as well.
    if (TemplatesLoading().contains(key)) {
        // If A names B as parent and B names A, loading A lists A, the parent load lists B, and
        // B's request for A ends here. B then goes on as a template without a parent, and the
        // error line remains.
        AddError(QStringLiteral("The parent template \"%1\" leads back to a template being loaded").arg(value));
        parentReport_.clear();
        return;
    }
    // LoadTemplate empties errors_ at its start, so the lines collected before the parent was read
    // are held here and joined with the parent's afterwards.
    const QStringList outer = errors_;
    {
        TemplatesLoading().append(key);
        ++ParentLoadDepth();
        // Undone through a scope exit, so the list and the depth are right again even if the load
        // or the handler throws.
        const platform::TScopeExit done([] {
            TemplatesLoading().removeLast();
            --ParentLoadDepth();
        });
        if (OnLoadTemplate)
            OnLoadTemplate(this, value);
        else
            LoadFromFile(path);
    }
    // Taken before the lists are joined, so it speaks of this parent's load alone and not of older
    // lines.
    const bool failed = !errors_.isEmpty();
    errors_ = outer + errors_;
    auto parent = std::make_unique<TfrxReport>(nullptr);
    parent->SetFileName(fileName_);
    parent->OnLoadTemplate = OnLoadTemplate;
    // The copy's script finds units through the same handler as this report's script.
    parent->Script().SetOnGetUnit(script_->OnGetUnit());
    // The password was checked when the template was read.
    parent->ReportOptions()->HiddenPassword = reportOptions_->Password();
    // The copy is written whole (no element or item refers to an ancestor,
    // so it needs none to be read) and is handed the parent's own ancestors.
    if (parentReportObject_) {
        // parentReportObject_ is set at this point if the loaded template named a parent of its
        // own. That grandparent moves to the copy, so this report's script must first stop using
        // its script.
        script_->SetParent(saveParentScript_);
        parent->handedParent_ = std::move(parentReportObject_);
    }
    parent->AssignAll(this, true);
    // A grandparent the copy has not taken over while it was filled is freed here, so it cannot
    // turn up in a later SetParentReport.
    parent->handedParent_.reset();
    // The copy's marks are set by position from this report, which at this moment still shows
    // which of the parent's objects came from its own ancestors.
    parent->CopyInheritanceFlags(*this);
    parentReportObject_ = std::move(parent);
    if (saveParentScript_ == nullptr)
        saveParentScript_ = script_->Parent();
    script_->SetParent(&parentReportObject_->Script());
    fileName_ = keptFileName;
    for (TfrxComponent* c : parentReportObject_->AllObjects()) {
        if (auto* page = dynamic_cast<TfrxReportPage*>(c))
            page->SetSizeAndDimensions(256, page->PaperWidth(), page->PaperHeight());
    }
    // What the lists hold now came from the parent. Entries read later from the inheriting
    // template do not pass through here and keep their own state.
    for (int i = 0; i < variables_->Count(); ++i)
        variables_->Items(i)->SetIsInherited(true);
    for (int i = 0; i < styles_->Count(); ++i)
        styles_->Items(i)->SetIsInherited(true);
    for (TfrxComponent* c : AllObjects())
        c->FAncestor = true;
    // The report counts as inherited as well. From here on, the name and the outer read's
    // serializer are put back, because the nested load has changed them.
    FAncestor = true;
    parentReport_ = value;
    serializer_ = keptSerializer;
    // The loads of a chain keep their problems for the outermost one, which
    // shows them once; a parent set outside any load shows its own.
    if (failed && keptSerializer == nullptr && ParentLoadDepth() == 0)
        ReportErrors();
}

void TfrxReport::CopyInheritanceFlags(const TfrxReport& source)
{
    // The copy was read from the source's own text, so both trees and lists
    // have the same shape.
    const std::vector<TfrxComponent*> mine = AllObjects();
    const std::vector<TfrxComponent*> theirs = source.AllObjects();
    // Flags are paired by position, so lists of different length are left alone: a shifted pairing
    // would mark the wrong objects.
    if (mine.size() == theirs.size()) {
        for (size_t i = 0; i < mine.size(); ++i)
            mine[i]->FAncestor = theirs[i]->FAncestor;
    }
    FAncestor = source.FAncestor;
    if (variables_->Count() == source.variables_->Count()) {
        for (int i = 0; i < variables_->Count(); ++i)
            variables_->Items(i)->SetIsInherited(source.variables_->Items(i)->IsInherited());
    }
    if (styles_->Count() == source.styles_->Count()) {
        for (int i = 0; i < styles_->Count(); ++i)
            styles_->Items(i)->SetIsInherited(source.styles_->Items(i)->IsInherited());
    }
}

// This report's own name stands for the parent report itself; another name is searched for in the
// parent's tree. Without a parent the result is null.
platform::TPersistent* TfrxReport::GetAncestorObject(const QString& name) const
{
    if (!parentReportObject_)
        return nullptr;
    if (SameName(name, Name()))
        return parentReportObject_.get();
    return parentReportObject_->FindObject(name);
}

namespace {

// The attribute text of an object without its name (names are the merge's
// business) and, for the report, without its parent (it is being set).
QString MergeText(TfrxReport& copy, TfrxComponent* source, bool withDefaults)
{
    TfrxXMLSerializer writer(nullptr);
    writer.SetOwner(&copy);
    writer.SetSerializeDefaultValues(withDefaults);
    QString text = writer.ObjToXML(source);
    // The match needs a blank or the start of the text before the word, so Name="Memo1" goes while
    // DataSetName="Orders" stays. The expression is compiled once and reused for each object.
    static const QRegularExpression name(QStringLiteral("(^| )(Name|ParentReport)=\"[^\"]*\""));
    return text.remove(name);
}

// A full path for a name given relative to the current folder, as the
// comparison of a report with its template needs.
QString NormalizedTemplatePath(const QString& path)
{
    // Resolved against the current folder: with "/r" current, ".\a.fr3" becomes "/r/a.fr3". Paths
    // that begin in another way are returned unchanged.
    if (path.size() >= 2 && (path.startsWith(QLatin1Char('.')) || path.startsWith(QLatin1Char('\\'))))
        return QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).absoluteFilePath();
    return path;
}

} // namespace

// The state of one InheritFromTemplate merge.
struct TfrxReport::InheritMerge {
    // The report as it was before the template was loaded. InheritFromTemplate owns it, and the
    // merge changes its names along the way.
    TfrxReport* copy = nullptr;
    // Set: an object whose name the template already uses is left out. Not set: it is added under
    // a new name.
    bool deleteMode = false;
    // References between objects, still held as names. They are resolved at the very end, when all
    // objects they can point to exist.
    std::vector<TfrxFixupItem> fixups;
    // Pages of the copy already merged as a subreport's page.
    std::vector<const TfrxComponent*> merged;
};

// Lays the attributes of source over target and then deals with its children. A page the report
// already has under that name is merged in place, another clash is dropped or renamed depending on
// deleteMode, and the rest are created under target.
void TfrxReport::MergeInherited(TfrxComponent* target, TfrxComponent* source, InheritMerge& merge)
{
    TfrxXMLSerializer reader(nullptr);
    reader.SetOwner(this);
    // For the report itself defaults are left out, so a setting the copy never changed keeps the
    // template's value. For the objects below it defaults are written too, so that a page found by
    // name takes all the copy's values.
    reader.XMLToObj(MergeText(*merge.copy, source, target != this), target);
    reader.CopyFixupList(merge.fixups);

    // A copy of the list, so the loop does not depend on the source's own list while objects are
    // renamed and merged.
    const std::vector<TfrxComponent*> children = source->Objects();
    for (TfrxComponent* child : children) {
        // This page has already come over together with the subreport that shows it; a second pass
        // would create it twice.
        if (std::find(merge.merged.begin(), merge.merged.end(), child) != merge.merged.end())
            continue;
        // The search covers the whole report, so it also finds objects created earlier in this
        // merge. A child without a name cannot clash and is created.
        TfrxComponent* found = child->Name().isEmpty() ? nullptr : FindObject(child->Name());
        if (found != nullptr && dynamic_cast<TfrxPage*>(found) != nullptr) {
            MergeInherited(found, child, merge);
            continue;
        }
        if (found != nullptr && merge.deleteMode)
            continue;
        const bool renamed = found != nullptr;
        // Made from the child's own class description, so the new object has the child's class;
        // the attributes follow in the MergeInherited call below.
        auto* created = dynamic_cast<TfrxComponent*>(child->ClassInfo().CreateComponent(target));
        if (created == nullptr)
            continue;
        if (!renamed) {
            created->SetName(child->Name());
        } else {
            const QString oldName = child->Name();
            created->CreateUniqueName();
            const QString newName = created->Name();
            // An object of the copy that already has the new name moves
            // aside first, and references follow every rename.
            auto redirect = [&merge](const QString& from, const QString& to) {
                for (TfrxFixupItem& f : merge.fixups) {
                    if (SameName(f.Value, from))
                        f.Value = to;
                }
            };
            // Suppose Memo1 clashes and the new object is named Memo2, which the copy also has.
            // The copy's Memo2 becomes, say, Memo3 and its references follow; then references to
            // Memo1 go to Memo2. In the other order, the references just moved to Memo2 would be
            // carried on to Memo3.
            if (TfrxComponent* holder = merge.copy->FindObject(newName); holder != nullptr && holder != child) {
                holder->CreateUniqueName();
                redirect(newName, holder->Name());
            }
            child->SetName(newName);
            redirect(oldName, newName);
            // A renamed dataset also takes its new name as alias and enters the dataset list here,
            // beside the template's dataset that holds the old name.
            if (auto* dataSet = dynamic_cast<TfrxDataSet*>(created)) {
                dataSet->SetUserName(newName);
                dataSets_->Add(dataSet);
            }
        }
        if (auto* subreport = dynamic_cast<TfrxSubreport*>(child); subreport != nullptr && subreport->SubPage()) {
            // The shown page is built before the subreport's own attributes are read, so that
            // SetSubPage below has a finished page to point to. The page belongs to this report.
            auto* page = new TfrxReportPage(this);
            page->Assign(subreport->SubPage());
            page->CreateUniqueName();
            MergeInherited(page, subreport->SubPage(), merge);
            merge.merged.push_back(subreport->SubPage());
            MergeInherited(created, child, merge);
            // The page reference of the copy named the copy's page.
            std::erase_if(merge.fixups, [created](const TfrxFixupItem& f) { return f.Obj == created; });
            static_cast<TfrxSubreport*>(created)->SetSubPage(page);
            continue;
        }
        MergeInherited(created, child, merge);
    }
}

// Makes this report a child of the template: its content is copied aside, the template is loaded
// in its place as the parent, and the copy is merged back over it. Gives false if the template is
// the report's own file or the user cancels.
bool TfrxReport::InheritFromTemplate(const QString& templateName, TfrxInheriteMode mode)
{
    const QString ownFile = NormalizedTemplatePath(fileName_);
    const QString templateFile = NormalizedTemplatePath(templateName);
    if (ownFile == templateFile)
        return false;

    auto copy = std::make_unique<TfrxReport>(nullptr);
    // CheckPassword lets a password equal to HiddenPassword through without a prompt.
    copy->ReportOptions()->HiddenPassword = reportOptions_->Password();
    copy->OnLoadTemplate = OnLoadTemplate;
    copy->AssignAll(this);
    const QString keptFileName = fileName_;

    const QString absoluteTemplate =
        QFileInfo(QString(templateFile).replace(QLatin1Char('\\'), QLatin1Char('/'))).absoluteFilePath();
    // Stored relative to the report's folder with backslashes, so "/r/a.fr3" with the template
    // "/r/base/b.fr3" keeps "base\b.fr3". A report without a file keeps the absolute path.
    SetParentReport(fileName_.isEmpty() ? absoluteTemplate
                                        : QDir(QFileInfo(fileName_).absolutePath())
                                              .relativeFilePath(absoluteTemplate)
                                              .replace(QLatin1Char('/'), QLatin1Char('\\')));
    fileName_ = keptFileName;

    bool clashes = false;
    // Pages do not count as clashes, since pages of the same name are merged into each other. One
    // clash is enough to need an answer.
    for (TfrxComponent* c : copy->AllObjects()) {
        if (dynamic_cast<TfrxPage*>(c) == nullptr && !c->Name().isEmpty() && FindObject(c->Name()) != nullptr) {
            clashes = true;
            break;
        }
    }
    InheritMerge merge;
    merge.copy = copy.get();
    // imDelete drops clashing objects without asking. imDefault asks below, and just when
    // something clashes; without an answer of Delete, clashing objects are renamed.
    merge.deleteMode = mode == imDelete;
    if (clashes && mode == imDefault) {
        const TfrxInheritChoice choice = frxModelPrompts().AskInheritChoice(frxResources().Get(QStringLiteral("6001")));
        if (choice == TfrxInheritChoice::Cancel) {
            // The template has already replaced the report's content by now, so cancelling has to
            // put the copy back.
            AssignAll(copy.get());
            fileName_ = keptFileName;
            return false;
        }
        merge.deleteMode = choice == TfrxInheritChoice::Delete;
    }

    // Read before the merge, which lays the report's own script text over this one.
    const QString templateScript = scriptText_->Text();
    MergeInherited(this, copy.get(), merge);

    // Entries of the old list that the template lacks are linked again by name; a name no dataset
    // answers to is not added.
    for (int i = 0; i < copy->DataSets().Count(); ++i) {
        const QString name = copy->DataSets().Items(i)->DataSetName();
        if (name.isEmpty() || dataSets_->Find(name) != nullptr)
            continue;
        if (TfrxDataSet* ds = FindDataSet(nullptr, name))
            dataSets_->Add(ds);
    }
    for (int i = 0; i < copy->Variables().Count(); ++i) {
        const TfrxVariable* own = copy->Variables().Items(i);
        QString name = own->Name();
        // A clashing variable "Total" is added as "Total_renamed", or left out in delete mode. The
        // inherited mark is cleared after Assign, because these entries belong to this report and
        // not to the template.
        if (variables_->IndexOf(name) >= 0) {
            if (merge.deleteMode)
                continue;
            name += QStringLiteral("_renamed");
        }
        TfrxVariable* added = variables_->Add();
        added->Assign(own);
        added->SetName(name);
        added->SetIsInherited(false);
    }
    for (int i = 0; i < copy->Styles().Count(); ++i) {
        const TfrxStyleItem* own = copy->Styles().Items(i);
        const bool clash = styles_->Find(own->Name()) != nullptr;
        const QString name = clash ? own->Name() + QStringLiteral("_renamed") : own->Name();
        // Unlike a variable, a style is also left out when its "_renamed" name is taken.
        if (clash && (merge.deleteMode || styles_->Find(name) != nullptr))
            continue;
        TfrxStyleItem* added = styles_->Add();
        added->Assign(own);
        added->SetIsInherited(false);
        added->SetName(name);
    }

    const QString language = script_->SyntaxType().isEmpty() ? QStringLiteral("PascalScript") : script_->SyntaxType();
    // The comment marks of the script's language. The template's script is appended between them,
    // so it stays readable in the text without being compiled a second time.
    QString open, close;
    if (SameName(language, QStringLiteral("C++Script")) || SameName(language, QStringLiteral("JScript"))) {
        open = QStringLiteral("/*");
        close = QStringLiteral("*/");
    } else if (SameName(language, QStringLiteral("BasicScript"))) {
        open = close = QStringLiteral("/\\");
    } else if (SameName(language, QStringLiteral("PascalScript"))) {
        open = QStringLiteral("{");
        close = QStringLiteral("}");
    }
    QString script = scriptText_->Text();
    // Lines must end in CR LF, since PrepareScript splits the text there; without this, the
    // opening mark would join the script's last line.
    if (!script.isEmpty() && !script.endsWith(QStringLiteral("\r\n")))
        script += QStringLiteral("\r\n");
    script += open + QStringLiteral("\r\n**********Script from parent report**********\r\n") + templateScript;
    if (!script.endsWith(QStringLiteral("\r\n")))
        script += QStringLiteral("\r\n");
    script += close;
    scriptText_->SetText(script);

    // Each entry is looked up again by name, now that the merge has created the report's own
    // datasets.
    for (int i = 0; i < dataSets_->Count(); ++i)
        dataSets_->Items(i)->SetDataSet(FindDataSet(nullptr, dataSets_->Items(i)->DataSetName()));
    // The report's own objects are tried first, then components found by name outside it. A
    // reference that finds nothing is left as it was.
    for (const TfrxFixupItem& f : merge.fixups) {
        platform::TComponent* found = FindObject(f.Value);
        if (found == nullptr)
            found = frxFindComponentByName(this, f.Value);
        if (found != nullptr)
            f.Prop->SetObject(*f.Obj, found);
    }
    return true;
}

// The dataset is not owned. The old one no longer announces its end to this report, and the new
// one does, so that Notification can clear the pointer.
void TfrxReport::SetDataSet(TfrxDataSet* value)
{
    if (dataSet_ != nullptr)
        dataSet_->RemoveFreeNotification(this);
    dataSet_ = value;
    if (value != nullptr)
        value->FreeNotification(this);
}

QString TfrxReport::DataSetName() const
{
    return dataSet_ != nullptr ? dataSet_->UserName() : dataSetName_;
}

void TfrxReport::SetDataSetName(const QString& value)
{
    // The name is kept even if no such dataset exists, and DataSetName gives it until one is
    // linked.
    dataSetName_ = value;
    SetDataSet(FindDataSet(nullptr, value));
}

void TfrxReport::Notification(platform::TComponent* component, platform::TOperation operation)
{
    TfrxReportBase::Notification(component, operation);
    if (operation != platform::TOperation::opRemove)
        return;
    // A dataset being freed is no longer of its own class: it is known by
    // its address alone.
    for (TfrxReportDataSets* list : {dataSets_.get(), enabledDataSets_.get()}) {
        // Deleting moves the following entries down by one, so the walk through this list ends
        // with the deletion.
        for (int i = 0; i < list->Count(); ++i) {
            if (static_cast<platform::TComponent*>(list->Items(i)->DataSet()) == component) {
                list->Delete(i);
                break;
            }
        }
    }
    if (static_cast<platform::TComponent*>(dataSet_) == component)
        dataSet_ = nullptr;
    // The preview went by itself, for example when its window was closed, so its window pointers
    // are dropped along with it.
    if (static_cast<platform::TComponent*>(preview_) == component) {
        preview_ = nullptr;
        previewForm_ = nullptr;
        previewWindow_ = nullptr;
        // A build still waiting for this preview would have nowhere to show its pages, so it is
        // called off.
        if (prepareTimer_ != nullptr)
            prepareTimer_->stop();
    }
}

void TfrxReport::AddError(const QString& line)
{
    errors_.append(line);
}

void TfrxReport::ReportErrors()
{
    // Sorting and thinning are done on errors_ itself, so Errors() has the same order afterwards.
    // An expression that fails alike for a thousand records gives one line.
    errors_.sort();
    errors_.removeDuplicates();
    QString text = frxResources().Get(QStringLiteral("clErrors")) + QStringLiteral("\r\n");
    for (const QString& line : std::as_const(errors_))
        text += line + QStringLiteral("\r\n");
    frxReportError(text, engineOptions_->NewSilentMode());
}

bool TfrxReport::LoadFromFile(const QString& fileName, bool exceptionIfNotFound)
{
    // The report is emptied before the file is looked for, so it is empty and unnamed even when
    // the result is false for a file that does not exist.
    Clear();
    fileName_.clear();
    const bool exists = QFileInfo(fileName).isFile();
    if (!exists && !exceptionIfNotFound)
        return false;
    platform::TFileStream file(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    // Set before the template is read, because SetParentReport looks for a relative parent beside
    // this file.
    fileName_ = fileName;
    // The file itself is listed as being loaded, so a parent chain that leads back to it is
    // stopped.
    TemplatesLoading().append(QFileInfo(fileName).absoluteFilePath());
    const platform::TScopeExit done([] { TemplatesLoading().removeLast(); });
    if (!LoadTemplate(file)) {
        fileName_.clear();
        return false;
    }
    return true;
}

void TfrxReport::LoadFromStream(platform::TStream& stream)
{
    LoadTemplate(stream);
}

// Gives false when unpacking fails, when the read throws or when the password is refused. Problems
// that merely add error lines leave the result true, so callers who care must also look at the
// error list.
bool TfrxReport::LoadTemplate(platform::TStream& stream)
{
    errors_.clear();
    platform::TStream* source = &stream;
    std::unique_ptr<TfrxCustomCompressor> compressor;
    try {
        compressor = NewCompressor(this);
        // False means the template is not packed, and the given stream is then read directly. This
        // relies on Decompress leaving such a stream where it was.
        if (compressor->Decompress(stream))
            source = compressor->Stream();
    } catch (const platform::Exception&) {
        AddError(frxResources().Get(QStringLiteral("clDecompressError")));
        ReportErrors();
        return false;
    }
    reportOptions_->SetPassword(reportOptions_->HiddenPassword);

    // What the caller set up survives the template's own settings, except
    // the options that belong to the template.
    TfrxEngineOptions savedEngine;
    savedEngine.Assign(engineOptions_.get());
    TfrxPreviewOptions savedPreview;
    savedPreview.Assign(previewOptions_.get());
    const QString savedIniFile = iniFile_;
    const bool savedOldStyle = oldStyleProgress_;
    const bool savedShowProgress = showProgress_;
    const bool savedStoreInDFM = storeInDFM_;

    bool loaded = true;
    {
        // Runs whether the read ends well or throws, so the caller's settings return and a data
        // page exists in both cases.
        const platform::TScopeExit restore([&] {
            compressor.reset();
            CheckDataPage();
            // These three belong to the template: they are picked out, survive the caller's
            // options being put back, and are set again. DoublePass thus comes from the template,
            // TempDir from the caller.
            const bool convertNulls = engineOptions_->ConvertNulls();
            const bool ignoreDevByZero = engineOptions_->IgnoreDevByZero();
            const bool doublePass = engineOptions_->DoublePass();
            engineOptions_->Assign(&savedEngine);
            engineOptions_->SetConvertNulls(convertNulls);
            engineOptions_->SetIgnoreDevByZero(ignoreDevByZero);
            engineOptions_->SetDoublePass(doublePass);
            // The same exchange for the preview: the caller's settings return, and the outline,
            // page cache and thumbnail settings are taken from the template.
            TfrxPreviewOptions read;
            read.Assign(previewOptions_.get());
            previewOptions_->Assign(&savedPreview);
            previewOptions_->OutlineVisible = read.OutlineVisible;
            previewOptions_->OutlineWidth = read.OutlineWidth;
            previewOptions_->OutlineExpand = read.OutlineExpand;
            previewOptions_->PagesInCache = read.PagesInCache;
            previewOptions_->ThumbnailVisible = read.ThumbnailVisible;
            iniFile_ = savedIniFile;
            oldStyleProgress_ = savedOldStyle;
            showProgress_ = savedShowProgress;
            storeInDFM_ = savedStoreInDFM;
            // SaveToStream writes the password scrambled, so it is turned back here, before
            // CheckPassword compares it with what is entered.
            reportOptions_->SetPassword(frxUnscramblePassword(reportOptions_->Password()));
        });
        try {
            // Lives as long as the read, so all pictures of a template share one decoding
            // allowance.
            const platform::TJpegDecodeBudget pictures;
            TfrxReportBase::LoadFromStream(*source);
        } catch (const platform::Exception& e) {
            // The objects read before the failure stay in the report; the message joins the error
            // list and is shown below.
            loaded = false;
            AddError(e.Message());
        }
    }
    // A template's names stay short enough for scripts, the inspector and
    // the object lists: a longer one is one error line and a fresh name.
    for (TfrxComponent* c : AllObjects())
        if (c->Name().size() > platform::MaxComponentNameChars) {
            // The name is emptied first so that the new one is made without the long one in place.
            c->SetName(QString());
            c->CreateUniqueName();
            AddError(frxResources()
                         .Get(QStringLiteral("xrNameTooLong"))
                         .arg(platform::MaxComponentNameChars)
                         .arg(c->Name()));
        }

    // With Info set just the description is wanted. Clear then removes the objects but leaves the
    // descriptive fields, and the password is not asked for.
    if (reportOptions_->Info) {
        Clear();
    } else if (reloading_ || CheckPassword()) {
        // A parent's lines wait here: SetParentReport joins them with those of the template that
        // asked for the parent.
        if (!errors_.isEmpty() && ParentLoadDepth() == 0)
            ReportErrors();
    } else {
        // A refused password leaves nothing of the template in memory.
        Clear();
        loaded = false;
    }
    return loaded;
}

bool TfrxReport::CheckPassword()
{
    const QString password = reportOptions_->Password();
    // No question is asked for a template without a password, for the password accepted last, or
    // for one the program set in HiddenPassword.
    if (password.isEmpty() || password == reportOptions_->PrevPassword || password == reportOptions_->HiddenPassword)
        return true;
    // A report run in threads never asks anyone.
    QString entered;
    if (!engineOptions_->EnableThreadSafe() && frxModelPrompts().AskPassword(entered) && entered == password) {
        // Remembered, so that loading a template with the same password again into this report
        // does not ask a second time.
        reportOptions_->PrevPassword = password;
        return true;
    }
    AddError(frxResources().Get(QStringLiteral("Invalid password")));
    ReportErrors();
    return false;
}

// Changes the report's own parent name as well as the saved text, so after saving under a file
// name both give the parent in the same form.
void TfrxReport::SaveToFile(const QString& fileName)
{
    // An absolute parent path is stored relative to the saved file, with the
    // separators templates keep.
    if (IsAbsoluteTemplatePath(parentReport_) && !parentReport_.startsWith(QStringLiteral("\\\\"))) {
        // Saving "/r/a.fr3" with the parent "/r/base/b.fr3" stores "base\b.fr3", so the folder can
        // be moved as a whole. A network path beginning with two backslashes keeps its full form.
        const QString parent = QString(parentReport_).replace(QLatin1Char('\\'), QLatin1Char('/'));
        parentReport_ = QDir(QFileInfo(fileName).absolutePath())
                            .relativeFilePath(parent)
                            .replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    platform::SaveFileAtomically(fileName, [this](platform::TStream& stream) { SaveToStream(stream); });
}

void TfrxReport::SaveToStream(platform::TStream& stream, bool saveChildren, bool saveDefaultValues, bool streaming)
{
    const QString password = reportOptions_->Password();
    // Saving counts as knowing the password, so loading the template again into this report asks
    // nothing.
    reportOptions_->PrevPassword = password;
    reportOptions_->SetPassword(frxScramblePassword(password));
    // The password is scrambled just while the text is written and returns even if writing throws.
    // The serializer belongs to the write that is ending, so the pointer to it must not stay.
    const platform::TScopeExit restore([&] {
        reportOptions_->SetPassword(password);
        serializer_ = nullptr;
    });
    if (!reportOptions_->Compressed()) {
        TfrxReportBase::SaveToStream(stream, saveChildren, saveDefaultValues, streaming);
        return;
    }
    std::unique_ptr<TfrxCustomCompressor> compressor = NewCompressor(this);
    // The text first goes whole into the compressor's own stream; Compress then packs it into the
    // target.
    TfrxReportBase::SaveToStream(*compressor->Stream(), saveChildren, saveDefaultValues, streaming);
    compressor->Compress(stream);
}

bool TfrxReport::PreparePage(TfrxPage* page)
{
    return engine_->Run(false, false, page);
}

// Gives true just for a run that reached its end without an error line. A cancelled run gives
// false but keeps its pages, and terminated_ tells the two apart.
bool TfrxReport::PrepareReport(bool clearLastReport)
{
    errors_.clear();
    terminated_ = false;
    scriptStopped_ = false;
    if (clearLastReport && previewPages_)
        previewPages_->Clear();
    // All datasets that are not linked are named at once, and one of them is enough to stop the
    // build before any script or event runs.
    for (int i = 0; i < dataSets_->Count(); ++i) {
        if (dataSets_->Items(i)->DataSet() == nullptr)
            AddError(platform::Format(frxResources().Get(QStringLiteral("clDSNotExist")),
                                      {dataSets_->Items(i)->DataSetName()}));
    }
    bool result = false;
    if (errors_.isEmpty()) {
        // The preview hears of the build before the script runs: a script
        // that never ends is stopped through the preview's Cancel or close.
        TfrxCustomPreview* const preview = preview_;
        // A build started from within another finds Preparing already set and leaves it alone, so
        // the inner one cannot end the outer one's state.
        const bool outermost = preview != nullptr && !preview->Preparing();
        if (outermost)
            preview->SetPreparing(true);
        // The preview may be destroyed or replaced during the build. Notification and SetPreview
        // keep preview_ up to date, so the saved pointer is used just while both still agree.
        const platform::TScopeExit prepared([this, preview, outermost] {
            if (outermost && preview_ == preview)
                preview->SetPreparing(false);
        });
        // Read once, so that a script changing the option halfway cannot ask for a restore of
        // something that was never saved, or prevent one that is due.
        const bool destroyForms = engineOptions_->DestroyForms();
        const QString password = reportOptions_->Password();
        platform::TMemoryStream work;
        if (destroyForms) {
            // The saved copy carries no password; it is put back from the local variable after the
            // reload.
            reportOptions_->SetPassword(QString());
            SaveToStream(work);
        }
        try {
            // The pictures a build reads (files and blob fields named per
            // record) are one load, so that many costly files cannot each
            // spend a file's allowance.
            const platform::TJpegDecodeBudget pictures;
            // The program's handler comes before the script is prepared, so what it changes in the
            // report is part of the build.
            if (OnBeginDoc)
                OnBeginDoc(this);
            if (PrepareScript()) {
                if (OnAfterScriptCompile)
                    OnAfterScriptCompile(this);
                // The script's main block runs to its end before the engine starts. Its procedures
                // are called later, as events of the objects being built.
                script_->Execute();
                // The script may have set terminated_ itself, and then the engine is not started
                // at all.
                const bool finished = !terminated_ && engine_->Run(true, false, nullptr);
                // A cancelled run ends like a finished one, except for its
                // result: the pages built so far stay in the open preview. A
                // failed run closes it.
                if (finished || terminated_) {
                    if (OnEndDoc)
                        OnEndDoc(this);
                    result = finished;
                } else if (QWidget* window = PreviewForm()) {
                    window->close();
                }
            }
        } catch (const platform::Exception& e) {
            // The exception becomes an error line and goes no further, so the template is still
            // restored below.
            AddError(e.Message());
        }
        // ScriptBusy sets the flag when it meets a stop request while a script runs, which makes
        // the stop an error. A cancel that no running script notices adds no line.
        if (scriptStopped_)
            AddError(QStringLiteral("报表脚本运行时被停止，报表没有生成完"));
        if (destroyForms) {
            // The template as it was before the run: whatever the script or
            // the engine changed in it is dropped.
            const QStringList kept = errors_;
            const QString fileName = fileName_;
            work.Seek(0, platform::soBeginning);
            // While this is set, LoadTemplate skips the password check, so putting the template
            // back never asks the user.
            reloading_ = true;
            bool reloaded = false;
            {
                const platform::TScopeExit done([this] { reloading_ = false; });
                reloaded = LoadTemplate(work);
            }
            reportOptions_->SetPassword(password);
            fileName_ = fileName;
            // LoadTemplate emptied the list at its start. The lines of the run return and take the
            // place of those the reload may have added.
            errors_ = kept;
            if (!reloaded)
                AddError(QStringLiteral("The template could not be restored after the run"));
        }
    }
    // One collected line is enough to make the result false, even if the engine finished.
    if (!errors_.isEmpty()) {
        result = false;
        ReportErrors();
    }
    return result;
}

void TfrxReport::StopReport()
{
    // The flag is for the engine and the preparation, Terminate for a script that is running now.
    // PrepareReport clears the flag at its start, so a request made before a build has no effect
    // on it.
    terminated_ = true;
    script_->Terminate();
}

void TfrxReport::SetTerminated(bool v)
{
    terminated_ = v;
    if (v)
        script_->Terminate();
}

void TfrxReport::ScriptBusy()
{
    // A report built in a thread must not handle window events; those belong to the main thread.
    if (engineOptions_->EnableThreadSafe())
        return;
    // Handling events here lets the user press Cancel while a long script runs, and the tests that
    // follow pick the request up.
    platform::ProcessMessages();
    if (progress_ != nullptr && progress_->Terminated())
        SetTerminated(true);
    if (terminated_)
        scriptStopped_ = true;
}

void TfrxReport::CheckDataPage()
{
    // A data page is one of the report's pages, as a rule: those are asked
    // first. Otherwise one walk of the tree looks for a data page anywhere
    // and collects the dialog components a new one takes; where neither
    // exists at all, the walk would find nothing, and a template of tens of
    // thousands of objects is not visited once more after its load.
    for (TfrxComponent* c : Objects())
        if (platform::DownCast<TfrxDataPage>(c) != nullptr)
            return;
    std::vector<TfrxComponent*> dialogComponents;
    std::vector<TfrxComponent*> pending;
    // The children go in reversed, since the last one is taken first.
    if (TfrxDataPage::AnyExists() || TfrxDialogComponent::AnyPlaced())
        pending.assign(Objects().rbegin(), Objects().rend());
    while (!pending.empty()) {
        // With A holding B and C, and D after A, the stack D, A gives A, then holds D, C, B and
        // gives B, C and D: parents before children, in the order of the tree. An explicit stack
        // also keeps deep trees off the call stack.
        TfrxComponent* c = pending.back();
        pending.pop_back();
        if (platform::DownCast<TfrxDataPage>(c) != nullptr)
            return;
        if (platform::DownCast<TfrxDialogComponent>(c) != nullptr)
            dialogComponents.push_back(c);
        // Its children next, in order, as AllObjects lists them.
        pending.insert(pending.end(), c->Objects().rbegin(), c->Objects().rend());
    }
    auto* page = new TfrxDataPage(this);
    // The name "Data" is used if it is free; otherwise the empty name asks for a unique one below.
    page->SetName(FindObject(QStringLiteral("Data")) == nullptr ? QStringLiteral("Data") : QString());
    if (page->Name().isEmpty())
        page->CreateUniqueName();
    MoveObjectToFront(page);
    // The moved components stand in one row, 64 apart: the first at 60, the next at 124, then 188.
    double left = 60;
    for (TfrxComponent* c : dialogComponents) {
        c->SetParent(page);
        c->SetLeft(left);
        c->SetTop(20);
        left += 64;
    }
}

std::unique_ptr<platform::TCustomIniFile> TfrxReport::GetIniFile() const
{
    // The form of the name chooses the store: one beginning with "\Software\" is a registry key,
    // another is a file path. The caller owns the object, which is opened anew on each call.
    if (iniFile_.startsWith(QStringLiteral("\\Software\\")))
        return std::make_unique<platform::TRegistryIniFile>(iniFile_);
    return std::make_unique<platform::TIniFile>(iniFile_);
}

QString TfrxReport::GetApplicationFolder()
{
    return platform::ExeFolder();
}

// A dataset outside the report's list gives a resource text that says so, not an empty string;
// null gives the empty string.
QString TfrxReport::GetAlias(const TfrxDataSet* dataSet) const
{
    if (dataSet == nullptr)
        return {};
    if (dataSets_->Find(dataSet) != nullptr)
        return dataSet->UserName();
    return frxResources().Get(QStringLiteral("clDSNotIncl"));
}

TfrxDataSet* TfrxReport::GetDataset(const QString& alias) const
{
    const TfrxDataSetItem* item = dataSets_->Find(alias);
    return item != nullptr ? item->DataSet() : nullptr;
}

void TfrxReport::GetDatasetAndField(const QString& complexName, TfrxDataSet*& dataSet, QString& field) const
{
    dataSet = nullptr;
    field.clear();
    // Asked for every value a report prints: the dot before the quote is
    // looked for by hand.
    const QChar* text = complexName.constData();
    // Looks for the first dot followed by a quote, as in Orders."Total". A text without that pair
    // leaves the dataset null and the field empty, which tells LookupValue to try other sources.
    const qsizetype n = complexName.size();
    qsizetype at = 0;
    while (at + 1 < n && !(text[at] == u'.' && text[at + 1] == u'"'))
        ++at;
    if (at + 1 >= n)
        return;
    // The alias is only compared: it is read in place.
    dataSet = GetDataset(QString::fromRawData(text, at));
    // In Customers."Name" the dot is at 9 and the length is 16, so 4 characters are taken from
    // position 11: Name. The last character is dropped as the closing quote. The field is filled
    // even if the alias is unknown, so callers test the dataset too.
    field = complexName.mid(at + 2, n - at - 3);
}

void TfrxReport::GetDataSetList(platform::TStrings& list, bool onlyDB) const
{
    list.Clear();
    for (int i = 0; i < dataSets_->Count(); ++i) {
        TfrxDataSet* ds = dataSets_->Items(i)->DataSet();
        // Entries without a linked dataset are skipped; with onlyDB, datasets fed by the program
        // are skipped as well.
        if (ds != nullptr && !(onlyDB && dynamic_cast<TfrxUserDataSet*>(ds) != nullptr))
            list.AddObject(ds->UserName(), ds);
    }
}

void TfrxReport::GetActiveDataSetList(platform::TStrings& list) const
{
    // The option chooses between the datasets of the whole process and those enabled for this
    // report. FindReportDataSet follows the same option.
    if (engineOptions_->UseGlobalDataSetList()) {
        frxGetActiveGlobalDataSets(list);
        return;
    }
    list.Clear();
    for (int i = 0; i < enabledDataSets_->Count(); ++i) {
        if (TfrxDataSet* ds = enabledDataSets_->Items(i)->DataSet())
            list.AddObject(ds->UserName(), ds);
    }
}

TfrxDataSet* TfrxReport::FindReportDataSet(TfrxDataSet* dataSet, const QString& name) const
{
    if (engineOptions_->UseGlobalDataSetList())
        return TfrxReportBase::FindReportDataSet(dataSet, name);
    return GetDataset(name);
}

QString TfrxReport::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obReport"));
}

void TfrxReport::BeginTemplateRead(TfrxXMLSerializer& serializer)
{
    // Borrowed for the length of the read: ReadNestedProperty hands it to the lists, and
    // SetParentReport takes a set pointer as the sign that it runs inside a load.
    serializer_ = &serializer;
}

void TfrxReport::EndTemplateRead(const QStringList& lines)
{
    serializer_ = nullptr;
    errors_ += lines;
}

void TfrxReport::PrepareTemplateWrite(TfrxXMLSerializer& serializer)
{
    serializer_ = &serializer;
}

void TfrxReport::WriteNestedProperties(TfrxXMLItem* item)
{
    // An empty list writes no element. The dataset list is written without a parent list beside
    // it, the variables and styles with one.
    if (dataSets_->Count() > 0)
        frxCollectionToXML(dataSets_.get(), QStringLiteral("Datasets"), item, nullptr, this, serializer_);
    if (variables_->Count() > 0)
        frxCollectionToXML(variables_.get(), QStringLiteral("Variables"), item, ParentVariables(), this, serializer_);
    if (styles_->Count() > 0)
        frxCollectionToXML(styles_.get(), QStringLiteral("Styles"), item,
                           parentReportObject_ ? &parentReportObject_->Styles() : nullptr, this, serializer_);
}

TfrxVariables* TfrxReport::ParentVariables() const
{
    return parentReportObject_ ? &parentReportObject_->Variables() : nullptr;
}

bool TfrxReport::ReadNestedProperty(TfrxXMLItem* item)
{
    if (SameName(item->Name(), QStringLiteral("Datasets"))) {
        // The dataset list is written whole, without regard to the parent, so the entries loaded
        // from the parent must go before it is read. Variables and styles are read over the
        // inherited ones.
        if (parentReportObject_)
            dataSets_->Clear();
        frxXMLToCollection(dataSets_.get(), item, this, nullptr, serializer_);
        return true;
    }
    if (SameName(item->Name(), QStringLiteral("Variables"))) {
        frxXMLToCollection(variables_.get(), item, this, ParentVariables(), serializer_);
        return true;
    }
    if (SameName(item->Name(), QStringLiteral("Styles"))) {
        frxXMLToCollection(styles_.get(), item, this, parentReportObject_ ? &parentReportObject_->Styles() : nullptr,
                           serializer_);
        return true;
    }
    return false;
}

// --- designing -------------------------------------------------------------

// Without an MDI host an MDI child is a plain window, so mdiChild changes
// nothing here.
void TfrxReport::DesignReport(bool modal, bool)
{
    const TfrxDesignerClass create = frxRegisteredDesignerClass();
    // A report has one designer at a time, and without a registered designer class the call does
    // nothing.
    if (designer_ != nullptr || create == nullptr)
        return;
    // Removes what an earlier PrepareScript of this report added, found by the same address tag.
    // Functions from AddFunction have another tag and stay.
    script_->ClearItems(static_cast<TfsOwnerTag>(reinterpret_cast<quintptr>(this)));
    for (TfrxComponent* c : AllObjects()) {
        if (dynamic_cast<TfrxCustomDBDataSet*>(c) != nullptr)
            c->BeforeStartReport();
    }
    std::unique_ptr<TfrxCustomDesigner> window(create(nullptr, this, false));
    designer_ = window.get();
    modified_ = false;
    if (!modal) {
        // The report owns a modeless window until DesignerClosed or DesignerDestroyed gives it up.
        modelessDesigner_ = std::move(window);
        modelessDesigner_->ShowDesigner(false);
        return;
    }
    // Declared after the window, so it runs before the window is destroyed: DesignerClosed still
    // has to read Modified from it.
    const platform::TScopeExit closed([this] { DesignerClosed(); });
    window->ShowDesigner(true);
}

void TfrxReport::UpdateInspector()
{
    if (designer_ != nullptr)
        designer_->UpdateInspector();
}

void TfrxReport::DesignReportInPanel(QWidget* panel)
{
    const TfrxDesignerClass create = frxRegisteredDesignerClass();
    if (designer_ != nullptr || create == nullptr || panel == nullptr)
        return;
    script_->ClearItems(static_cast<TfsOwnerTag>(reinterpret_cast<quintptr>(this)));
    for (TfrxComponent* c : AllObjects()) {
        if (dynamic_cast<TfrxCustomDBDataSet*>(c) != nullptr)
            c->BeforeStartReport();
    }
    modified_ = false;
    // Kept where a modeless window is kept, so closing and destruction follow the same path as
    // there.
    modelessDesigner_.reset(create(nullptr, this, false));
    designer_ = modelessDesigner_.get();
    designer_->SetParentForm(panel->window());
    designer_->ShowInPanel(panel);
}

void TfrxReport::DesignerDestroyed(TfrxCustomDesigner* designer)
{
    // The window is already being destroyed from elsewhere, so the report gives up its ownership
    // without deleting it. Other designers, such as a modal one, are not held here and are
    // ignored.
    if (designer == nullptr || designer != modelessDesigner_.get())
        return;
    (void)modelessDesigner_.release();
    designer_ = nullptr;
}

void TfrxReport::DesignerClosed()
{
    // A second call for the same closing finds no designer and does nothing.
    if (designer_ == nullptr)
        return;
    modified_ = designer_->Modified();
    designer_ = nullptr;
    // A modeless window goes once its close handler has returned; the
    // pending call owns it until then.
    if (modelessDesigner_) {
        // The lambda does nothing when called; the window is freed when the queued call that holds
        // it is thrown away, after the close handler has returned.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window = std::shared_ptr<TfrxCustomDesigner>(std::move(modelessDesigner_))] {}, Qt::QueuedConnection);
    }
}

bool TfrxReport::DesignPreviewPage()
{
    const TfrxDesignerClass create = frxRegisteredDesignerClass();
    if (designer_ != nullptr || create == nullptr)
        return false;
    const std::unique_ptr<TfrxCustomDesigner> window(create(nullptr, this, true));
    designer_ = window.get();
    // Runs after the result below has been read and before the window goes, because locals are
    // destroyed in reverse order.
    const platform::TScopeExit closed([this] { DesignerClosed(); });
    window->ShowDesigner(true);
    return window->Modified();
}

// --- script services -------------------------------------------------------

void TfrxReport::DoNotifyEvent(platform::TObject* sender, const QString& procName, bool runAlways)
{
    // Events of objects fire while the engine builds (the script's main
    // block has finished by then) or while the script itself runs.
    if (procName.isEmpty() || (!runAlways && !engine_->Running() && !script_->IsRunning()))
        return;
    script_->CallFunction(procName, platform::VarArrayOf({platform::Variant::FromObject(sender)}));
}

void TfrxReport::DoBeforePrint(TfrxReportComponent* component)
{
    // The program's handler comes first, so the script's procedure sees what it changed.
    // DoAfterPrint keeps the same order.
    if (OnBeforePrint)
        OnBeforePrint(component);
    DoNotifyEvent(component, component->OnBeforePrint);
}

void TfrxReport::DoAfterPrint(TfrxReportComponent* component)
{
    if (OnAfterPrint)
        OnAfterPrint(component);
    DoNotifyEvent(component, component->OnAfterPrint);
}

void TfrxReport::DoParamEvent(const QString& procName, platform::Variant& params, bool runAlways)
{
    // The same condition as in DoNotifyEvent: outside a build and a running script, an event fires
    // just when runAlways asks for it.
    if (procName.isEmpty() || (!runAlways && !engine_->Running() && !script_->IsRunning()))
        return;
    script_->CallFunction1(procName, params);
}

void TfrxReport::SetProgressMessage(const QString& value, bool isHint)
{
    if (engineOptions_->EnableThreadSafe())
        return;
    // The progress window takes the message just in the old style and while the engine runs; the
    // preview's status line takes it independently of that.
    if (oldStyleProgress_ && engine_->Running() && showProgress_ && progress_)
        progress_->SetMessage(value);
    if (previewForm_ && previewWindow_ != nullptr)
        previewWindow_->ShowStatus(value, isHint);
    platform::ProcessMessages();
}

// --- showing, printing and progress ----------------------------------------

void TfrxReport::ShowReport(bool clearLastReport)
{
    // Events are handled during a build, so the user can ask for the report again before it is
    // finished; that request is ignored.
    if (engine_->Running())
        return;
    if (clearLastReport)
        previewPages_->Clear();
    // A cancelled build still shows what it built; only a failure stops.
    if (!oldStyleProgress_)
        prepareTimer_->start();
    else if (!PrepareReport(false) && !terminated_)
        return;
    // In the new style the window opens before there are pages, and its event loop lets the timer
    // start the build. In the old style the pages are already built.
    ShowPreparedReport();
}

void TfrxReport::ShowPreparedReport()
{
    previewForm_ = nullptr;
    previewWindow_ = nullptr;
    // A preview the program has attached is used in place of a window of our own.
    if (preview_ != nullptr) {
        preview_->Init(this, previewPages_);
        return;
    }
    if (!PreviewWindowFactory())
        return;
    std::unique_ptr<TfrxPreviewWindow> window = PreviewWindowFactory()(this);
    if (!window)
        return;
    TfrxCustomPreview* control = window->PreviewControl();
    // The control knows its report and its pages before Init runs, and FreeNotification makes
    // Notification clear preview_ if the control goes first.
    control->SetReport(this);
    control->SetPreviewPages(previewPages_);
    preview_ = control;
    control->FreeNotification(this);
    previewForm_ = window->Widget();
    previewWindow_ = window.get();
    window->Init();
    if (OnPreview)
        OnPreview(this);
    if (previewOptions_->Maximized)
        window->UseDesignedPosition();
    if (previewOptions_->Modal) {
        window->ShowModal();
        // A window closed before its build began takes the build with it.
        prepareTimer_->stop();
        // Unless the control went or was replaced while the window was open, it is detached here,
        // before the window that holds it is freed.
        if (preview_ == control) {
            control->RemoveFreeNotification(this);
            preview_ = nullptr;
        }
        window.reset();
        previewForm_ = nullptr;
        previewWindow_ = nullptr;
        return;
    }
    // From here the window owns itself and goes when it is closed.
    window.release()->ShowModeless(!previewOptions_->MDIChild);
}

QWidget* TfrxReport::PreviewForm() const
{
    // Gives null for a window that no longer exists, so callers can test the result instead of
    // keeping track of the window.
    return qobject_cast<QWidget*>(previewForm_.data());
}

void TfrxReport::SetPreview(TfrxCustomPreview* value)
{
    // Setting the same preview again detaches it and attaches it afresh, but leaves its Preparing
    // state alone.
    if (preview_ != nullptr) {
        // A build of this report goes on without a preview it lets go of.
        if (value != preview_)
            preview_->SetPreparing(false);
        preview_->RemoveFreeNotification(this);
        preview_->SetReport(nullptr);
        preview_->SetPreviewPages(nullptr);
        preview_ = nullptr;
        previewForm_ = nullptr;
        previewWindow_ = nullptr;
    }
    if (value == nullptr)
        return;
    value->Init(this, previewPages_);
    value->SetReport(this);
    value->SetPreviewPages(previewPages_);
    preview_ = value;
    value->FreeNotification(this);
    previewForm_ = value->PreviewForm();
}

void TfrxReport::SetPreviewPages(TfrxCustomPreviewPages* value)
{
    // Null means the report's own store, so previewPages_ always points to one. A store passed in
    // is not owned, and the engine is linked to the new one in both directions.
    previewPages_ = value != nullptr ? value : mainPreviewPages_.get();
    engine_->SetPreviewPages(previewPages_);
    previewPages_->SetEngine(engine_.get());
}

bool TfrxReport::Print()
{
    return previewPages_->Print();
}

bool TfrxReport::Export(TfrxCustomExportFilter* filter)
{
    return previewPages_->Export(filter);
}

void TfrxReport::SelectPrinter()
{
    if (PrinterSelector())
        PrinterSelector()(printOptions_->Printer);
}

namespace {

bool ProgressWindowWanted(const TfrxReport& report, TfrxProgressType type)
{
    // In the new style the preview shows the progress of a build, so a window is opened just for
    // the other kinds, such as exporting. ShowProgress switches the window off in both styles.
    return (report.OldStyleProgress() || type != ptRunning) && report.ShowProgress();
}

} // namespace

void TfrxReport::InternalOnProgressStart(TfrxProgressType progressType)
{
    if (engineOptions_->EnableThreadSafe())
        return;
    if (OnProgressStart)
        OnProgressStart(this, progressType, 0);
    if (ProgressWindowWanted(*this, progressType)) {
        // A window left from an earlier operation goes before the next one is created. Without a
        // factory the operation runs without a window.
        progress_.reset();
        if (ProgressWindowFactory())
            progress_ = ProgressWindowFactory()();
        if (progress_)
            progress_->Execute(0, QString(), true, false);
    }
    if (preview_ != nullptr && progressType == ptRunning)
        preview_->InternalOnProgressStart(this, progressType, 0);
    platform::ProcessMessages();
}

void TfrxReport::InternalOnProgress(TfrxProgressType progressType, int progress)
{
    if (engineOptions_->EnableThreadSafe())
        return;
    if (OnProgress)
        OnProgress(this, progressType, progress);
    if (ProgressWindowWanted(*this, progressType) && progress_) {
        const char* key = "prPrinting";
        // A build that is not in its final pass gets its own text, so the user can tell the first
        // of two passes from the second.
        if (progressType == ptRunning)
            key = engine_->FinalPass() ? "prRunning" : "prRunningFirst";
        else if (progressType == ptExporting)
            key = "prExporting";
        progress_->SetMessage(platform::Format(frxResources().Get(QString::fromLatin1(key)), {progress}));
        // Cancel in the window just sets the flag; unlike SetTerminated, it does not stop a
        // running script here.
        if (progress_->Terminated())
            terminated_ = true;
    }
    if (preview_ != nullptr && progressType == ptRunning)
        preview_->InternalOnProgress(this, progressType, progress - 1);
    platform::ProcessMessages();
}

void TfrxReport::InternalOnProgressStop(TfrxProgressType progressType)
{
    if (engineOptions_->EnableThreadSafe())
        return;
    if (OnProgressStop)
        OnProgressStop(this, progressType, 0);
    // Judged by the same rule as at the start, so the window goes with the operation it was opened
    // for.
    if (ProgressWindowWanted(*this, progressType))
        progress_.reset();
    if (preview_ != nullptr && progressType == ptRunning)
        preview_->InternalOnProgressStop(this, progressType, 0);
    platform::ProcessMessages();
}

platform::Variant TfrxReport::LocalValue() const
{
    // PrepareScript adds "Value" to the script, and the script's variable then counts, since the
    // script may have changed it. Before that, the report's own copy answers.
    TfsCustomVariable* v = script_->FindLocal(QStringLiteral("Value"));
    return v != nullptr ? v->GetValue() : localValue_;
}

void TfrxReport::SetLocalValue(const platform::Variant& value)
{
    // Kept in both places, so the value can still be read when the script has no such variable.
    // Self is handled in the same way.
    localValue_ = value;
    if (TfsCustomVariable* v = script_->FindLocal(QStringLiteral("Value")))
        v->SetValue(value);
}

platform::Variant TfrxReport::SelfValue() const
{
    TfsCustomVariable* v = script_->FindLocal(QStringLiteral("Self"));
    return v != nullptr ? v->GetValue() : selfValue_;
}

void TfrxReport::SetSelfValue(const platform::Variant& value)
{
    selfValue_ = value;
    if (TfsCustomVariable* v = script_->FindLocal(QStringLiteral("Self")))
        v->SetValue(value);
}

// Fills the script with objects, variables and functions and compiles it. Parent templates are
// prepared first, each with the report that started the chain as the active one, so their scripts
// work on that report's objects and not on the set-aside copies.
bool TfrxReport::PrepareScript(TfrxReport* activeReport)
{
    TfrxReport* active = activeReport != nullptr ? activeReport : this;
    TfsScript* parentScript = parentReportObject_ ? &parentReportObject_->Script() : nullptr;
    // The script's first parent is saved once, before a template's script takes its place, so that
    // a report without a parent template can return to it.
    if (saveParentScript_ == nullptr && script_->Parent() != parentScript)
        saveParentScript_ = script_->Parent();
    if (parentReportObject_) {
        // Handed down, so that the script at the top of the chain also ends at the same outer
        // script.
        if (saveParentScript_ != nullptr)
            parentReportObject_->saveParentScript_ = saveParentScript_;
        // Functions the program added reach the parent's script too, still
        // answered by this report.
        for (int i = 0; i < script_->Count(); ++i) {
            auto* method = dynamic_cast<TfsMethodHelper*>(script_->Items(i));
            // Copied just when the parent's script does not have the function yet, since both
            // scripts keep their user functions from one preparation to the next.
            if (method == nullptr || method->AddedBy() != kUserFunctionTag
                || parentScript->FindLocal(method->Name()) != nullptr)
                continue;
            const TfsOwnerTag saved = parentScript->AddedBy();
            parentScript->SetAddedBy(kUserFunctionTag);
            parentScript->AddMethod(method->Syntax(), UserFunctionHandler(), method->Category(), method->Description());
            parentScript->SetAddedBy(saved);
        }
        if (!parentReportObject_->PrepareScript(active)) {
            // The parent keeps its own error list, so its compile error is brought over with the
            // template's name and the position in its script; otherwise this report would fail
            // without a reason.
            AddError(platform::Format(frxResources().Get(QStringLiteral("clScrError")),
                                      {QStringLiteral("Parent report: ") + parentReport_ + QStringLiteral(" Line: ")
                                           + parentScript->ErrorPos(),
                                       parentScript->ErrorMsg()}));
            return false;
        }
    }
    engine_->ClearNotifyList();
    // The active report's address marks what this preparation adds, so the next one can remove
    // exactly that. Functions from AddFunction have their own tag and survive.
    const auto tag = static_cast<TfsOwnerTag>(reinterpret_cast<quintptr>(active));
    script_->ClearItems(tag);
    script_->SetMainProg(true);
    script_->SetParent(parentScript != nullptr ? parentScript : saveParentScript_);
    script_->SetAddedBy(tag);
    // Items added after the preparation must not carry the tag, or the next preparation would
    // clear them too. The scope exit covers the failing returns as well.
    const platform::TScopeExit untag([this] { script_->SetAddedBy(TfsNoOwner); });
    for (TfrxComponent* c : AllObjects()) {
        // A parent template's script works on the inheriting report's
        // instances of its objects.
        TfrxComponent* target = c;
        if (active != this) {
            target = active->FindObject(c->Name());
            // The name must match exactly here, beyond what the lookup requires, because the
            // object is registered under the parent's spelling. An object the active report lacks
            // is skipped.
            if (target == nullptr || target->Name() != c->Name())
                continue;
        }
        target->SetIsDesigning(false);
        target->BeforeStartReport();
        if (auto* picture = dynamic_cast<TfrxPictureView*>(target))
            picture->PictureChanged = true;
        // An inherited object is added by the parent's script and reached through it; adding it
        // here again would give the name twice. An object without a name cannot be reached from a
        // script.
        if (!c->IsAncestor() && !c->Name().isEmpty())
            script_->AddObject(c->Name(), target);
    }
    script_->AddObject(QStringLiteral("Report"), active);
    script_->AddObject(QStringLiteral("Engine"), &active->Engine());
    if (TfrxCustomPreviewPages* pages = active->PreviewPages(); pages != nullptr && pages->Outline() != nullptr)
        script_->AddObject(QStringLiteral("Outline"), pages->Outline());
    // Places for the current value and object, which SetLocalValue and SetSelfValue find by these
    // names during the build.
    script_->AddVariable(QStringLiteral("Value"), QStringLiteral("Variant"), platform::Variant::Null());
    script_->AddVariable(QStringLiteral("Self"), QStringLiteral("TfrxView"), platform::Variant::Null());

    // Get and Set share this handler and are told apart by the name. It holds the active report,
    // so a parent's script reads and writes the variables of the report being built.
    TfsCallMethodNewEvent getSet = [active](platform::TObject*, const platform::TClassInfo*, const QString& name,
                                            TfsMethodHelper* caller) -> platform::Variant {
        const QString varName = platform::VarToStr(caller->Params(0));
        if (name.compare(QLatin1String("SET"), Qt::CaseInsensitive) == 0) {
            active->Variables().SetVariable(varName, caller->Params(1));
            return platform::Variant::Null();
        }
        platform::Variant value = platform::Variant::Null();
        if (active->LookupValue(varName, value))
            return value;
        // The part before the first bracket decides: "Sum(<x>, Band1)" gives "SUM", which is on
        // the list, so the whole text is evaluated as an aggregate.
        const QString head = varName.section(QLatin1Char('('), 0, 0).trimmed().toUpper();
        if (varName.contains(QLatin1Char('('))
            && QStringList{QStringLiteral("SUM"), QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("AVG"),
                           QStringLiteral("COUNT")}
                   .contains(head))
            return active->Calc(varName);
        // The script goes on with an empty value, but the line makes PrepareReport give false in
        // the end.
        active->AddError(frxResources().Get(QStringLiteral("clUnknownVar")) + QStringLiteral(" ") + varName);
        return platform::Variant::Null();
    };
    // The arguments are passed on as texts; CallMacro decides which of them to evaluate, and in
    // which order.
    TfsCallMethodNewEvent macro = [active](platform::TObject*, const platform::TClassInfo*, const QString& name,
                                           TfsMethodHelper* caller) -> platform::Variant {
        QStringList args;
        for (int i = 0; i < caller->Count(); ++i)
            args << platform::VarToStr(caller->Params(i));
        return active->CallMacro(name.toUpper(), args);
    };
    script_->AddMethod(QStringLiteral("function Get(Name: String): Variant"), getSet);
    script_->AddMethod(QStringLiteral("procedure Set(Name: String; Value: Variant)"), getSet);
    script_->AddMethod(QStringLiteral("macrofunction IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant"),
                       macro);
    for (const char* fn : {"SUM", "AVG", "MIN", "MAX"})
        script_->AddMethod(QStringLiteral(
                               "macrofunction %1(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant")
                               .arg(QLatin1String(fn)),
                           macro);
    script_->AddMethod(QStringLiteral("macrofunction COUNT(Band: Variant = 0; Flags: Integer = 0): Variant"), macro);

    // Everything the source can name has been added above, so the text is set and compiled last.
    script_->SetLines(scriptText_->Text().split(QStringLiteral("\r\n")));
    script_->SetSyntaxType(scriptLanguage_);
    script_->SetTemplateFolder(fileName_.isEmpty() ? QString() : QFileInfo(fileName_).absolutePath());
    try {
        if (script_->Compile())
            return true;
    } catch (const platform::Exception& e) {
        // A compile step that throws is brought to the same form as one that returns false, so
        // both end in the error line below.
        script_->SetErrorMsg(e.Message());
    }
    AddError(
        platform::Format(frxResources().Get(QStringLiteral("clScrError")), {script_->ErrorPos(), script_->ErrorMsg()}));
    return false;
}

void TfrxReport::AddFunction(const QString& declaration, const QString& category, const QString& description)
{
    // The tag keeps the function through the clearing at each preparation, and PrepareScript
    // recognises it by that tag to pass it to parent scripts.
    const TfsOwnerTag saved = script_->AddedBy();
    script_->SetAddedBy(kUserFunctionTag);
    const platform::TScopeExit restore([this, saved] { script_->SetAddedBy(saved); });
    script_->AddMethod(declaration, UserFunctionHandler(), category, description);
}

TfsCallMethodEvent TfrxReport::UserFunctionHandler()
{
    return [this](platform::TObject*, const platform::TClassInfo*, const QString& name,
                  platform::Variant& params) -> platform::Variant {
        // The program's handler is looked up when the function is called, so it may be set after
        // AddFunction. Without one, the function gives Null.
        return OnUserFunction ? OnUserFunction(name, params) : platform::Variant::Null();
    };
}

platform::Variant TfrxReport::CallMacro(const QString& name, const QStringList& args)
{
    auto number = [this](const QString& text) -> platform::Variant {
        // An omitted argument counts as 0; another is evaluated as an expression, which throws if
        // it fails.
        return text.trimmed().isEmpty() ? platform::Variant(0) : Calc(text);
    };
    if (name == QLatin1String("IIF")) {
        platform::Variant result = platform::Variant::Null();
        // The failing part's error line stays in Errors; the call itself
        // gives an empty value.
        try {
            // Just the chosen branch is evaluated, so IIF(B = 0, 0, A / B) does not divide when B
            // is 0. Missing arguments are read as empty texts.
            result = Calc(args.value(0)) == platform::Variant(true) ? Calc(args.value(1)) : Calc(args.value(2));
        } catch (const platform::Exception&) {
        }
        return result;
    }
    // COUNT has no expression, so its arguments stand one place earlier: band and flags are at 0
    // and 1, while for SUM they are at 1 and 2.
    const bool count = name == QLatin1String("COUNT");
    const QString expression = count ? QString() : args.value(0);
    const platform::Variant band = number(args.value(count ? 0 : 1));
    const platform::Variant flags = number(args.value(count ? 1 : 2));
    // A band argument that is not a component becomes null, and the engine is asked without a
    // band.
    auto* bandObject = dynamic_cast<TfrxComponent*>(fsObjectOf(band));
    return engine_->GetAggregateValue(name, expression, bandObject, flags.AsInteger());
}

platform::Variant TfrxReport::SystemVariable(int index) const
{
    // The cases follow the order of sysVariables_ set in Clear. The page numbers have fallback
    // values in case there is no page store.
    TfrxCustomPreviewPages* pages = PreviewPages();
    switch (index) {
    case 0: return platform::Variant::FromDateTime(engine_->StartDate());
    case 1: return platform::Variant::FromDateTime(engine_->StartTime());
    case 2: return pages != nullptr ? platform::Variant(pages->GetLogicalPageNo()) : platform::Variant(0);
    // CurPage counts from 0, so the first page gives 1.
    case 3: return pages != nullptr ? platform::Variant(pages->CurPage() + 1) : platform::Variant(1);
    case 4: return pages != nullptr ? platform::Variant(pages->GetLogicalTotalPages()) : platform::Variant(0);
    case 5: return engine_->TotalPages();
    case 6: return engine_->CurLine();
    case 7: return engine_->CurLineThrough();
    default: return frxSharedVariables().GetVariable(QStringLiteral("CopyName0"));
    }
}

// The first source that knows the text answers: a dataset field, a system variable, the program's
// handlers, the report's variables, the shared variables, then the script. False means none did,
// and Calc then evaluates the text as an expression.
bool TfrxReport::LookupValue(const QString& text, platform::Variant& value)
{
    value = platform::Variant::Null();
    TfrxDataSet* ds = nullptr;
    QString field;
    GetDatasetAndField(text, ds, field);
    if (ds != nullptr && !field.isEmpty()) {
        value = ds->GetValue(field);
        // A null field becomes an empty string, false or 0 according to its type, so that
        // expressions can compute with it. Without the option the null is returned, and the field
        // still counts as found.
        if (engineOptions_->ConvertNulls() && value.IsNull()) {
            switch (ds->GetFieldType(field)) {
            case fftString: value = QString(); break;
            case fftBoolean: value = false; break;
            case fftNumeric:
            case fftDateTime: value = 0; break;
            }
        }
        return true;
    }
    for (int i = 0; i < sysVariables_.size(); ++i) {
        if (SameName(sysVariables_[i], text)) {
            value = SystemVariable(i);
            return true;
        }
    }
    // Both handlers are called, and the second sees what the first put in value. A result that is
    // not empty ends the search, so a handler takes precedence over a report variable of the same
    // name.
    if (OnGetValue)
        OnGetValue(text, value);
    if (OnNewGetValue)
        OnNewGetValue(this, text, value);
    if (!value.IsNull() && !value.IsEmpty())
        return true;
    if (const int at = variables_->IndexOf(text); at >= 0) {
        value = variables_->Items(at)->Value();
        // A text value is an expression: a variable holding "Price * 2" gives the product. A text
        // with a line break is returned as it stands, and so is a value of another type.
        if (platform::VarIsStr(value) && !platform::VarToStr(value).contains(QStringLiteral("\r\n"))) {
            const QString key = text.toUpper();
            // If A holds "B + 1" and B holds "A", the list is A, B when A is asked for again, and
            // the evaluation stops with an error instead of recursing without end. Upper case is
            // used because names differing just in case are the same variable.
            if (evaluating_.contains(key)) {
                const QString line = curObject_.isEmpty()
                    ? QStringLiteral("Variable '%1' refers to itself").arg(text)
                    : curObject_ + QStringLiteral(": Variable '%1' refers to itself").arg(text);
                AddError(line);
                throw platform::Exception(line);
            }
            evaluating_.append(key);
            const platform::TScopeExit done([this] { evaluating_.removeLast(); });
            value = Calc(platform::VarToStr(value));
        }
        return true;
    }
    if (const int at = frxSharedVariables().IndexOf(text); at >= 0) {
        value = frxSharedVariables().Items(at)->Value();
        return true;
    }
    TfsCustomVariable* item = script_->FindLocal(text);
    // Procedures and functions have no value to read without a call, so they are left to the
    // script's evaluation.
    if (item != nullptr && dynamic_cast<TfsProcVariable*>(item) == nullptr
        && dynamic_cast<TfsMethodHelper*>(item) == nullptr) {
        value = item->GetValue();
        return true;
    }
    return false;
}

// Gives the value or throws. Unless the call is for the designer, the message is added to the
// report's errors first, so a caller that swallows the exception, as IIF does, still leaves a
// trace of it.
platform::Variant TfrxReport::Calc(const QString& expression, bool forDesigner)
{
    platform::Variant value = platform::Variant::Null();
    // Plain names and fields are answered without compiling anything. This call stands outside the
    // try block, so an exception from it passes on unchanged.
    if (LookupValue(expression, value))
        return value;
    QString error;
    const bool wasMain = script_->MainProg();
    try {
        script_->SetMainProg(false);
        // The main program state returns in every case, also when Evaluate throws, so the next
        // compile or event finds the script as it was.
        const platform::TScopeExit back([this, wasMain] { script_->SetMainProg(wasMain); });
        value = script_->Evaluate(expression);
        if (!script_->EvaluteRiseError())
            return value;
        // A text that does not compile comes back as its message.
        error = frxResources().Get(QStringLiteral("clExprError")) + QStringLiteral(" '") + expression
            + QStringLiteral("': ") + platform::VarToStr(value);
    } catch (const platform::EZeroDivide& e) {
        // With the option set, a division by zero gives an empty value and no error line. This
        // handler stands before the general one, which would otherwise take the exception.
        if (engineOptions_->IgnoreDevByZero())
            return platform::Variant::Null();
        error = e.Message();
    } catch (const platform::Exception& e) {
        error = e.Message();
    }
    // The designer gets the message through the exception alone; nothing is added to the report's
    // errors, because no build is concerned.
    if (forDesigner) {
        error = frxResources().Get(QStringLiteral("clErrorInExp")) + error;
    } else {
        // During a build, the name of the current object goes in front, so the line tells which
        // object holds the failing expression.
        if (!curObject_.isEmpty())
            error = curObject_ + QStringLiteral(": ") + error;
        AddError(error);
    }
    throw platform::Exception(error);
}

} // namespace vizadivive
