/*
 * Holds a report's settings, dataset list, variables and script, and moves them to and from
 * templates. A load unpacks the stream if needed, lets the base class read the objects, puts back
 * the caller's own settings and then checks the password; a save runs the other way, with the
 * password scrambled while it is written. The serializer announces itself before the nested
 * collections are read or written, so they can share it. Problems gather in one error list, which
 * is shown, dropped or thrown according to the silent mode. Datasets tell the report when they are
 * freed, and it then lets go of its pointers.
 */
#include "vizadivive/model/report.h"

#include "platform/exceptions.h"
#include "platform/scope_guards.h"
#include "platform/streams.h"
#include "vizadivive/model/compressor_base.h"
#include "vizadivive/model/datasets.h"
#include "vizadivive/model/dialog_component.h"
#include "vizadivive/model/gzip_compressor.h"
#include "vizadivive/model/model_prompts.h"
#include "vizadivive/model/pages.h"
#include "vizadivive/model/resources.h"
#include "vizadivive/model/xml_document.h"
#include "vizadivive/model/xml_serializer.h"
#include "vizadivive/script/script.h"

#include <QFileInfo>
#include <algorithm>

namespace vizadivive {

using O = platform::TObject;

namespace {

// The names carry no numbers, so their order has to follow that of the enumerators.
const platform::TTypeInfo& TypeInfoTfrxSilentMode()
{
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TfrxSilentMode"),
        {QStringLiteral("simMessageBoxes"), QStringLiteral("simSilent"), QStringLiteral("simReThrow")});
    return info;
}

// Dataset names and template element names are compared through this, so "orders" and "Orders" are
// the same.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The compressor a template is packed and unpacked with: the registered
// class, else our gzip container.
std::unique_ptr<TfrxCustomCompressor> NewCompressor(TfrxReport* report)
{
    std::unique_ptr<TfrxCustomCompressor> compressor;
    // A registered class that cannot create an instance is passed over, and the gzip container
    // below takes its place.
    if (TfrxCompressorClass cls = frxRegisteredCompressorClass(); cls != nullptr && cls->CanCreate())
        compressor.reset(dynamic_cast<TfrxCustomCompressor*>(cls->CreateComponent(nullptr)));
    if (!compressor)
        compressor = std::make_unique<TfrxGZipCompressor>(nullptr);
    compressor->SetReport(report);
    compressor->SetIsFR3File(true);
    // Comes after the report and the file kind are set. Saving writes straight into this stream,
    // so it has to exist before the compressor is handed out.
    compressor->CreateStream();
    return compressor;
}

} // namespace

// --- TfrxEngineOptions -----------------------------------------------------

const platform::TClassInfo& TfrxEngineOptions::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxEngineOptions>;
    using T = TfrxEngineOptions;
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
            P::String("TempDir", &T::TempDir, &T::SetTempDir),
            P::Bool("UseFileCache", &T::UseFileCache, &T::SetUseFileCache).Default(false),
            P::Bool("UseGlobalDataSetList", &T::UseGlobalDataSetList, &T::SetUseGlobalDataSetList).Default(true),
        });
    return info;
}

TfrxEngineOptions::TfrxEngineOptions() = default;

void TfrxEngineOptions::Assign(const platform::TPersistent* source)
{
    // The run-time switches (DestroyForms, EnableThreadSafe,
    // UseGlobalDataSetList) belong to the caller and are not copied.
    const auto* s = dynamic_cast<const TfrxEngineOptions*>(source);
    // A null source or one of another class leaves these options as they were.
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

// Resets just the three options that a template decides for itself, the same three LoadTemplate
// keeps from the file. The rest, such as TempDir or MaxMemSize, are the caller's and survive
// clearing the report.
void TfrxEngineOptions::Clear()
{
    convertNulls_ = true;
    ignoreDevByZero_ = false;
    doublePass_ = false;
}

// --- TfrxReportOptions -----------------------------------------------------

const platform::TClassInfo& TfrxReportOptions::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxReportOptions>;
    using T = TfrxReportOptions;
    // A zero date and an empty description count as not set and are left out of the stored
    // properties.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxReportOptions"), platform::TPersistent::StaticClassInfo(),
        {
            P::String("Author", &T::Author, &T::SetAuthor),
            P::Bool("Compressed", &T::Compressed, &T::SetCompressed).Default(false),
            P::Float("CreateDate", &T::CreateDate, &T::SetCreateDate)
                .Stored([](const O& o) { return static_cast<const T&>(o).CreateDate() != 0; }),
            P::Object("Description", &T::Description, &T::SetDescription).Stored([](const O& o) {
                return static_cast<const T&>(o).Description()->Count() > 0;
            }),
            P::Float("LastChange", &T::LastChange, &T::SetLastChange)
                .Stored([](const O& o) { return static_cast<const T&>(o).LastChange() != 0; }),
            P::String("Name", &T::Name, &T::SetName),
            P::String("Password", &T::Password, &T::SetPassword),
            P::String("VersionBuild", &T::VersionBuild, &T::SetVersionBuild),
            P::String("VersionMajor", &T::VersionMajor, &T::SetVersionMajor),
            P::String("VersionMinor", &T::VersionMinor, &T::SetVersionMinor),
            P::String("VersionRelease", &T::VersionRelease, &T::SetVersionRelease),
        });
    return info;
}

TfrxReportOptions::TfrxReportOptions() : description_(std::make_unique<platform::TStringList>()) {}

void TfrxReportOptions::Assign(const platform::TPersistent* source)
{
    const auto* s = dynamic_cast<const TfrxReportOptions*>(source);
    if (s == nullptr)
        return;
    author_ = s->author_;
    compressed_ = s->compressed_;
    createDate_ = s->createDate_;
    // Copies the lines into the existing list; the list object itself stays owned by these
    // options.
    description_->Assign(s->description_.get());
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
    // With Info set the descriptive fields stay. LoadTemplate relies on this: it reads the
    // template, clears the report, and the caller is left with author, dates, description and
    // version but no pages.
    if (!Info) {
        author_.clear();
        createDate_ = 0;
        description_->Clear();
        lastChange_ = 0;
        versionBuild_.clear();
        versionMajor_.clear();
        versionMinor_.clear();
        versionRelease_.clear();
    }
    // These three are reset in both cases, so an information-only load does not leave the
    // template's name or password behind.
    compressed_ = false;
    name_.clear();
    password_.clear();
}

// --- the dataset list ------------------------------------------------------

const platform::TClassInfo& TfrxDataSetItem::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxDataSetItem>;
    using T = TfrxDataSetItem;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxDataSetItem"), TfrxCollectionItem::StaticClassInfo(),
        {
            P::Object("DataSet", &T::DataSet, &T::SetDataSet),
            P::String("DataSetName", &T::DataSetName, &T::SetDataSetName),
        });
    return info;
}

TfrxDataSetItem::~TfrxDataSetItem() = default;

// Asks the dataset to tell the report when it is freed, since the item holds a bare pointer. The
// report's Notification then deletes the item. An item outside a list, or in a list without a
// report, makes no such request.
void TfrxDataSetItem::SetDataSet(TfrxDataSet* value)
{
    dataSet_ = value;
    const auto* list = dynamic_cast<const TfrxReportDataSets*>(Collection());
    if (value != nullptr && list != nullptr && list->Report() != nullptr)
        value->FreeNotification(list->Report());
}

// The live dataset's name wins, so renaming the dataset shows here at once; the stored name serves
// while no dataset is attached.
QString TfrxDataSetItem::DataSetName() const
{
    return dataSet_ != nullptr ? dataSet_->UserName() : dataSetName_;
}

// Keeps the name and tries to attach the dataset it means, looking through the report's own
// objects. With no match the name stays stored and the item unattached.
void TfrxDataSetItem::SetDataSetName(const QString& value)
{
    dataSetName_ = value;
    const auto* list = dynamic_cast<const TfrxReportDataSets*>(Collection());
    // An item that already has a dataset keeps it: a new name does not switch it to another one.
    if (list == nullptr || list->Report() == nullptr || dataSet_ != nullptr)
        return;
    for (TfrxComponent* c : list->Report()->AllObjects()) {
        if (auto* ds = dynamic_cast<TfrxDataSet*>(c); ds != nullptr && SameName(ds->UserName(), value)) {
            SetDataSet(ds);
            return;
        }
    }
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
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxReportDataSets"), TfrxCollection::StaticClassInfo(), {});
    return info;
}

// The factory makes each item a TfrxDataSetItem, which is what the cast in Add depends on.
TfrxReportDataSets::TfrxReportDataSets(TfrxComponent* report)
    : TfrxCollection([] { return std::make_unique<TfrxDataSetItem>(); }), report_(report)
{
}

void TfrxReportDataSets::Add(TfrxDataSet* dataSet)
{
    static_cast<TfrxDataSetItem*>(TfrxCollection::Add())->SetDataSet(dataSet);
}

// Compares addresses. A null argument would match the first item with no dataset attached, so
// callers that mean a real dataset rule out null beforehand.
TfrxDataSetItem* TfrxReportDataSets::Find(const TfrxDataSet* dataSet) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->DataSet() == dataSet)
            return Items(i);
    }
    return nullptr;
}

// Searches by the live names of attached datasets. An item that merely stores the name "Orders"
// without a dataset is not found under it. Of several equal names the first wins.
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
    // Each UTF-16 unit goes down by 10, so "abc" is stored as "WXY". The cast wraps around at 16
    // bits: a unit of 5 becomes 65531, and adding 10 brings it back to 5.
    QString out = password;
    for (QChar& c : out)
        c = QChar(static_cast<char16_t>(c.unicode() - 10));
    return out;
}

QString frxUnscramblePassword(const QString& stored)
{
    // The exact inverse of the scrambling, wrap-around included; the two offsets must change
    // together or stored templates lose their passwords.
    QString out = stored;
    for (QChar& c : out)
        c = QChar(static_cast<char16_t>(c.unicode() + 10));
    return out;
}

void frxReportError(const QString& text, TfrxSilentMode mode)
{
    // Callers have to be ready for all three outcomes: a message, silence, or an exception with
    // the whole text that leaves the calling method.
    switch (mode) {
    case simMessageBoxes:
        frxModelPrompts().ErrorMessage(text);
        break;
    case simSilent:
        break;
    case simReThrow:
        throw platform::Exception(text);
    }
}

// --- TfrxReport ------------------------------------------------------------

const platform::TClassInfo& TfrxReport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxReport>;
    using T = TfrxReport;
    const auto& ev = TypeInfoTfrxNotifyEvent();
    auto event = [&ev](const char* name, QString T::*field) {
        // The member pointer is captured by copy, because the accessors live on in the class
        // record after this helper has returned.
        return P::String(QString::fromLatin1(name), [field](const T& o) { return o.*field; },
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
    , reportOptions_(std::make_unique<TfrxReportOptions>())
    , scriptText_(std::make_unique<platform::TStringList>())
    , dataSets_(std::make_unique<TfrxReportDataSets>(this))
    , variables_(std::make_unique<TfrxVariables>())
    , script_(std::make_unique<TfsScript>(nullptr))
{
    script_->SetExtendedCharset(true);
    script_->AddRTTI();
    // The flag goes with WriteNestedProperties and ReadNestedProperty below, which handle the two
    // collections that are not plain properties.
    SetfrComponentStyle(frComponentStyle() | csHandlesNestedProperties);
    // Runs last because it reaches into the objects made in the initialiser list; it also supplies
    // the default script and the system variable names.
    Clear();
}

// Names the component's Clear explicitly, so this class's own resetting of script, options and
// variables is skipped.
TfrxReport::~TfrxReport()
{
    // The pages go while the lists they tell of their end still exist.
    TfrxComponent::Clear();
}

void TfrxReport::Clear()
{
    // The child objects go first. A dataset among them may report its end to Notification, which
    // still needs the list and the pointer reset below.
    TfrxReportBase::Clear();
    dataSets_->Clear();
    variables_->Clear();
    engineOptions_->Clear();
    reportOptions_->Clear();
    // Goes through the setter so that the old dataset also forgets its notification to this
    // report. The error list and the file name are left alone, which lets a failed load clear the
    // report and keep its errors.
    SetDataSet(nullptr);
    dataSetName_.clear();
    dotMatrixReport_ = false;
    parentReport_.clear();
    scriptLanguage_ = QStringLiteral("PascalScript");
    // The smallest complete script in the default language, so a new report has a main block to
    // start from.
    scriptText_->SetText(QStringLiteral("begin\r\n\r\nend."));
    sysVariables_ = {QStringLiteral("Date"),       QStringLiteral("Time"),        QStringLiteral("Page"),
                     QStringLiteral("Page#"),      QStringLiteral("TotalPages"),  QStringLiteral("TotalPages#"),
                     QStringLiteral("Line"),       QStringLiteral("Line#"),       QStringLiteral("CopyName#")};
    OnRunDialogs.clear();
    OnStartReport.clear();
    OnStopReport.clear();
}

void TfrxReport::SetDataSet(TfrxDataSet* value)
{
    // The request to the old dataset is withdrawn before the pointer changes. Null is allowed and
    // simply detaches.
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

// Looks the name up in the report's dataset list. An unknown name detaches the current dataset but
// is kept as text, so DataSetName still returns it.
void TfrxReport::SetDataSetName(const QString& value)
{
    dataSetName_ = value;
    SetDataSet(GetDataset(value));
}

void TfrxReport::Notification(platform::TComponent* component, platform::TOperation operation)
{
    TfrxReportBase::Notification(component, operation);
    if (operation != platform::TOperation::opRemove)
        return;
    // A dataset being freed is no longer of its own class: it is known by
    // its address alone.
    for (int i = 0; i < dataSets_->Count(); ++i) {
        if (static_cast<platform::TComponent*>(dataSets_->Items(i)->DataSet()) == component) {
            // Deleting shifts the later items down, so the loop ends here instead of going on with
            // the old index.
            dataSets_->Delete(i);
            break;
        }
    }
    if (static_cast<platform::TComponent*>(dataSet_) == component)
        dataSet_ = nullptr;
}

void TfrxReport::AddError(const QString& line)
{
    errors_.append(line);
}

void TfrxReport::ReportErrors()
{
    // Equal lines are shown once and in sorted order, not in the order they arose: "b", "a", "b"
    // becomes "a", "b". The list itself is changed and stays filled after the report.
    errors_.sort();
    errors_.removeDuplicates();
    QString text = frxResources().Get(QStringLiteral("clErrors")) + QStringLiteral("\r\n");
    for (const QString& line : std::as_const(errors_))
        text += line + QStringLiteral("\r\n");
    frxReportError(text, engineOptions_->NewSilentMode());
}

bool TfrxReport::LoadFromFile(const QString& fileName, bool exceptionIfNotFound)
{
    // Happens before the file is looked for, so a missing file still leaves an empty report.
    Clear();
    fileName_.clear();
    const bool exists = QFileInfo(fileName).isFile();
    // A missing file gives false quietly here; with exceptionIfNotFound the attempt to open it
    // follows instead.
    if (!exists && !exceptionIfNotFound)
        return false;
    platform::TFileStream file(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    // Set before the read, so it is known while the template loads; a failed load takes it back.
    fileName_ = fileName;
    if (!LoadTemplate(file)) {
        fileName_.clear();
        return false;
    }
    return true;
}

void TfrxReport::LoadFromStream(platform::TStream& stream)
{
    // The result is dropped here. Callers learn of a failure through the error list or, in
    // re-throw mode, an exception.
    LoadTemplate(stream);
}

bool TfrxReport::LoadTemplate(platform::TStream& stream)
{
    errors_.clear();
    platform::TStream* source = &stream;
    std::unique_ptr<TfrxCustomCompressor> compressor;
    try {
        compressor = NewCompressor(this);
        // False means the stream was not packed, and it is then read directly. Otherwise the
        // reader gets the unpacked copy, which the compressor owns.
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
    // This copy leaves out the three run-time switches that Assign does not carry.
    savedEngine.Assign(engineOptions_.get());
    const QString savedIniFile = iniFile_;
    const bool savedOldStyle = oldStyleProgress_;
    const bool savedShowProgress = showProgress_;
    const bool savedStoreInDFM = storeInDFM_;

    bool loaded = true;
    {
        // Runs at the end of this block, after a complete read as well as a failed one, and so
        // before the password check, which needs the unscrambled text.
        const platform::TScopeExit restore([&] {
            // The source may point into the compressor's stream, so the compressor has to live
            // until the read is over.
            compressor.reset();
            CheckDataPage();
            // Read before Assign overwrites them. If the caller had DoublePass off and MaxMemSize
            // 10 and the template says on and 50, the result is DoublePass on and MaxMemSize 10.
            const bool convertNulls = engineOptions_->ConvertNulls();
            const bool ignoreDevByZero = engineOptions_->IgnoreDevByZero();
            const bool doublePass = engineOptions_->DoublePass();
            engineOptions_->Assign(&savedEngine);
            engineOptions_->SetConvertNulls(convertNulls);
            engineOptions_->SetIgnoreDevByZero(ignoreDevByZero);
            engineOptions_->SetDoublePass(doublePass);
            iniFile_ = savedIniFile;
            oldStyleProgress_ = savedOldStyle;
            showProgress_ = savedShowProgress;
            storeInDFM_ = savedStoreInDFM;
            reportOptions_->SetPassword(frxUnscramblePassword(reportOptions_->Password()));
        });
        try {
            TfrxReportBase::LoadFromStream(*source);
        } catch (const platform::Exception& e) {
            // The message joins the errors and the objects read so far stay in the report; the
            // caller sees false.
            loaded = false;
            AddError(e.Message());
        }
    }

    // An information-only load asks for no password and shows no errors: the contents are thrown
    // away and just the descriptive options remain.
    if (reportOptions_->Info) {
        Clear();
    } else if (reloading_ || CheckPassword()) {
        if (!errors_.isEmpty())
            ReportErrors();
    } else {
        // A refused password leaves no part of the template in the report.
        Clear();
        loaded = false;
    }
    return loaded;
}

bool TfrxReport::CheckPassword()
{
    const QString password = reportOptions_->Password();
    if (password.isEmpty() || password == reportOptions_->PrevPassword || password == reportOptions_->HiddenPassword)
        return true;
    // A report run in threads never asks anyone.
    QString entered;
    if (!engineOptions_->EnableThreadSafe() && frxModelPrompts().AskPassword(entered) && entered == password) {
        // Remembered so that loading a template with the same password again does not ask a second
        // time.
        reportOptions_->PrevPassword = password;
        return true;
    }
    AddError(frxResources().Get(QStringLiteral("Invalid password")));
    ReportErrors();
    return false;
}

void TfrxReport::SaveToFile(const QString& fileName)
{
    // Compression and password handling are those of SaveToStream with its default arguments.
    platform::SaveFileAtomically(fileName, [this](platform::TStream& stream) { SaveToStream(stream); });
}

void TfrxReport::SaveToStream(platform::TStream& stream, bool saveChildren, bool saveDefaultValues, bool streaming)
{
    const QString password = reportOptions_->Password();
    // Whoever saves the report knows its password, so reading the result back into this same
    // object does not ask for it.
    reportOptions_->PrevPassword = password;
    // The property is changed in place because the writer takes it from the options. The guard
    // below puts the plain text back even if writing throws, and drops the serializer that
    // PrepareTemplateWrite stored.
    reportOptions_->SetPassword(frxScramblePassword(password));
    const platform::TScopeExit restore([&] {
        reportOptions_->SetPassword(password);
        serializer_ = nullptr;
    });
    if (!reportOptions_->Compressed()) {
        TfrxReportBase::SaveToStream(stream, saveChildren, saveDefaultValues, streaming);
        return;
    }
    std::unique_ptr<TfrxCustomCompressor> compressor = NewCompressor(this);
    // The template is written in full to the compressor's own stream first and packed into the
    // target afterwards.
    TfrxReportBase::SaveToStream(*compressor->Stream(), saveChildren, saveDefaultValues, streaming);
    compressor->Compress(stream);
}

// Gives a template that has no data page one, and moves its dialog components there. It runs after
// each read; a report that already has a data page is left unchanged.
void TfrxReport::CheckDataPage()
{
    // A copy taken before the page is made: it does not contain the new page, and moving
    // components to another parent does not disturb the loop below.
    const std::vector<TfrxComponent*> all = AllObjects();
    for (TfrxComponent* c : all) {
        if (dynamic_cast<TfrxDataPage*>(c) != nullptr)
            return;
    }
    auto* page = new TfrxDataPage(this);
    // "Data" is used when no object has that name yet; otherwise the page gets a generated unique
    // name.
    page->SetName(FindObject(QStringLiteral("Data")) == nullptr ? QStringLiteral("Data") : QString());
    if (page->Name().isEmpty())
        page->CreateUniqueName();
    MoveObjectToFront(page);
    // The components are laid out in one row, 64 apart: the first three stand at 60, 124 and 188,
    // all at top 20.
    double left = 60;
    for (TfrxComponent* c : all) {
        if (dynamic_cast<TfrxDialogComponent*>(c) == nullptr)
            continue;
        c->SetParent(page);
        c->SetLeft(left);
        c->SetTop(20);
        left += 64;
    }
}

QString TfrxReport::GetAlias(const TfrxDataSet* dataSet) const
{
    // Needed before the search: Find with null could match an unattached item, and the name would
    // then be read through a null pointer.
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
    // Splits a name such as Customers."Name". The separator is found at 9, so the dataset is the
    // first 9 characters; the field starts at 11 and has 16 - 9 - 3 = 4 characters, which drops
    // the separator and the closing quote. Without a separator both results stay empty.
    const qsizetype at = complexName.indexOf(QStringLiteral(".\""));
    if (at < 0)
        return;
    dataSet = GetDataset(complexName.left(at));
    field = complexName.mid(at + 2, complexName.size() - at - 3);
}

QString TfrxReport::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obReport"));
}

void TfrxReport::BeginTemplateRead(TfrxXMLSerializer& serializer)
{
    // Kept until EndTemplateRead so that ReadNestedProperty can pass it on to the collections.
    serializer_ = &serializer;
}

void TfrxReport::EndTemplateRead(const QStringList& lines)
{
    serializer_ = nullptr;
    // Added to the list rather than replacing it, so LoadTemplate finds the reader's messages
    // beside its own.
    errors_ += lines;
}

void TfrxReport::PrepareTemplateWrite(TfrxXMLSerializer& serializer)
{
    serializer_ = &serializer;
}

void TfrxReport::WriteNestedProperties(TfrxXMLItem* item)
{
    // Empty collections write no element. The names used here are the ones ReadNestedProperty
    // looks for and have to stay in step with it.
    if (dataSets_->Count() > 0)
        frxCollectionToXML(dataSets_.get(), QStringLiteral("Datasets"), item, nullptr, this, serializer_);
    if (variables_->Count() > 0)
        frxCollectionToXML(variables_.get(), QStringLiteral("Variables"), item, nullptr, this, serializer_);
}

bool TfrxReport::ReadNestedProperty(TfrxXMLItem* item)
{
    if (SameName(item->Name(), QStringLiteral("Datasets"))) {
        frxXMLToCollection(dataSets_.get(), item, this, nullptr, serializer_);
        return true;
    }
    if (SameName(item->Name(), QStringLiteral("Variables"))) {
        frxXMLToCollection(variables_.get(), item, this, nullptr, serializer_);
        return true;
    }
    // Tells the caller that the element is not one of the report's collections.
    return false;
}

// --- script services -------------------------------------------------------

void TfrxReport::DoNotifyEvent(platform::TObject* sender, const QString& procName, bool runAlways)
{
    // Most objects have no handler, so the empty name is a normal case. Outside a running script
    // the call is dropped unless the caller insists.
    if (procName.isEmpty() || (!runAlways && !script_->IsRunning()))
        return;
    script_->CallFunction(procName, platform::VarArrayOf({platform::Variant::FromObject(sender)}));
}

void TfrxReport::DoParamEvent(const QString& procName, platform::Variant& params, bool runAlways)
{
    if (procName.isEmpty() || (!runAlways && !script_->IsRunning()))
        return;
    // The variant is handed over itself, not wrapped in a new array as in DoNotifyEvent, so that
    // changed parameters can come back.
    script_->CallFunction1(procName, params);
}

// This class shows no progress line, so messages are dropped.
void TfrxReport::SetProgressMessage(const QString&, bool) {}

platform::Variant TfrxReport::Calc(const QString& expression)
{
    // A faulty expression does not stop the run: the error is noted with the current object's name
    // in front, as in "Memo1: message", and the expression counts as Null.
    try {
        return script_->Evaluate(expression);
    } catch (const platform::Exception& e) {
        AddError(curObject_ + QStringLiteral(": ") + e.Message());
        return platform::Variant::Null();
    }
}

} // namespace vizadivive
