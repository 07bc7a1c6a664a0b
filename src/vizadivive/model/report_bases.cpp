#include "vizadivive/model/report_bases.h"

#include "platform/messages.h"
#include "vizadivive/model/component.h"
#include "vizadivive/model/variables.h"

#include <algorithm>
#include <mutex>

namespace vizadivive {

namespace {

// The process-wide objects, made by start-up or on first use and freed by
// shut-down. Creation and freeing go through one mutex, so two threads that
// reach for the template lock first at the same moment get the same one.
struct SharedObjects {
    std::unique_ptr<QRecursiveMutex> templateLock;
    std::unique_ptr<TfrxGlobalDataSetList> dataSets;
    std::unique_ptr<TfrxVariables> variables;
    std::unique_ptr<TfrxFR2Events> legacyEvents;
};

SharedObjects& Shared()
{
    static SharedObjects objects;
    return objects;
}

std::mutex& SharedGuard()
{
    static std::mutex guard;
    return guard;
}

template <class T>
T& Made(std::unique_ptr<T>& slot)
{
    std::lock_guard<std::mutex> hold(SharedGuard());
    if (!slot)
        slot = std::make_unique<T>();
    return *slot;
}

} // namespace

QRecursiveMutex& frxTemplateLock()
{
    return Made(Shared().templateLock);
}

TfrxGlobalDataSetList& frxSharedDataSets()
{
    return Made(Shared().dataSets);
}

TfrxVariables& frxSharedVariables()
{
    return Made(Shared().variables);
}

TfrxFR2Events& frxLegacyEvents()
{
    return Made(Shared().legacyEvents);
}

void frxCreateSharedObjects()
{
    frxTemplateLock();
    frxSharedDataSets();
    frxSharedVariables();
    frxLegacyEvents();
}

void frxFreeSharedObjects()
{
    std::unique_ptr<QRecursiveMutex> templateLock;
    std::unique_ptr<TfrxGlobalDataSetList> dataSets;
    std::unique_ptr<TfrxVariables> variables;
    std::unique_ptr<TfrxFR2Events> legacyEvents;
    {
        std::lock_guard<std::mutex> hold(SharedGuard());
        templateLock = std::move(Shared().templateLock);
        variables = std::move(Shared().variables);
        dataSets = std::move(Shared().dataSets);
        legacyEvents = std::move(Shared().legacyEvents);
    }
    // The objects die here, after the guard is released, so a destructor
    // that reaches for a shared object cannot deadlock on it.
}

// --- global dataset list -------------------------------------------------------

void TfrxGlobalDataSetList::Add(TfrxDataSet* dataSet)
{
    Lock();
    items_.push_back(dataSet);
    Unlock();
}

void TfrxGlobalDataSetList::Remove(TfrxDataSet* dataSet)
{
    Lock();
    const auto it = std::find(items_.begin(), items_.end(), dataSet);
    if (it != items_.end())
        items_.erase(it);
    Unlock();
}

TfrxDataSet* TfrxGlobalDataSetList::Items(int index) const
{
    if (index < 0 || index >= Count())
        platform::RaiseListIndexError<platform::EListError>(index);
    return items_[size_t(index)];
}

int TfrxGlobalDataSetList::IndexOf(const TfrxDataSet* dataSet) const
{
    const auto it = std::find(items_.begin(), items_.end(), dataSet);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

// --- class references ------------------------------------------------------------

TfrxDesignerClass& frxRegisteredDesignerClass()
{
    static TfrxDesignerClass cls = nullptr;
    return cls;
}

std::vector<TfrxCustomExportFilter*>& frxExportFilters()
{
    static std::vector<TfrxCustomExportFilter*> filters;
    return filters;
}

TfrxCompressorClass& frxRegisteredCompressorClass()
{
    static TfrxCompressorClass cls = nullptr;
    return cls;
}

const platform::TClassInfo*& frxRegisteredCrypterClass()
{
    static const platform::TClassInfo* cls = nullptr;
    return cls;
}

// --- engine --------------------------------------------------------------------

const platform::TClassInfo& TfrxCustomEngine::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxCustomEngine>;
    using E = TfrxCustomEngine;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxCustomEngine"), platform::TPersistent::StaticClassInfo(),
        {
            P::Integer("CurColumn", &E::CurColumn, &E::SetCurColumn),
            P::Integer("CurVColumn", &E::CurVColumn, &E::SetCurVColumn),
            P::Float("CurX", &E::CurX, &E::SetCurX),
            P::Float("CurY", &E::CurY, &E::SetCurY),
            P::Bool("FinalPass", &E::FinalPass, &E::SetFinalPass),
            P::Float("PageHeight", &E::PageHeight, &E::SetPageHeight),
            P::Float("PageWidth", &E::PageWidth, &E::SetPageWidth),
            P::Float("StartDate", &E::StartDate, &E::SetStartDate, platform::TypeInfoTDateTime()),
            P::Float("StartTime", &E::StartTime, &E::SetStartTime, platform::TypeInfoTDateTime()),
            P::Integer("TotalPages", &E::TotalPages, &E::SetTotalPages),
            P::Bool("SecondScriptCall", &E::SecondScriptCall, &E::SetSecondScriptCall),
        });
    return info;
}

TfrxCustomEngine::TfrxCustomEngine(TfrxComponent* report)
    : report_(report)
{
}

TfrxCustomEngine::~TfrxCustomEngine() = default;

void TfrxCustomEngine::ShowBandByName(const QString& bandName)
{
    TfrxComponent* band = report_ != nullptr ? report_->FindObject(bandName) : nullptr;
    ShowBand(band);
}

// --- outline -------------------------------------------------------------------

const platform::TClassInfo& TfrxCustomOutline::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxCustomOutline"), platform::TPersistent::StaticClassInfo(), {});
    return info;
}

TfrxCustomEngine* TfrxCustomOutline::Engine() const
{
    return previewPages_ != nullptr ? previewPages_->Engine() : nullptr;
}

// --- prepared pages ------------------------------------------------------------

const platform::TClassInfo& TfrxCustomPreviewPages::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxCustomPreviewPages"), platform::TObject::StaticClassInfo(), {});
    return info;
}

TfrxCustomPreviewPages::TfrxCustomPreviewPages(TfrxComponent* report, const OutlineFactory& makeOutline)
    : report_(report)
{
    if (makeOutline)
        outline_ = makeOutline(this);
}

TfrxCustomPreviewPages::~TfrxCustomPreviewPages() = default;

// --- preview control -----------------------------------------------------------

const platform::TClassInfo& TfrxCustomPreview::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxCustomPreview"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxCustomPreview::TfrxCustomPreview(QWidget* parent)
    : QWidget(parent)
    , platform::TComponent(nullptr)
{
}

// --- designer window -----------------------------------------------------------

const platform::TClassInfo& TfrxCustomDesigner::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxCustomDesigner"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxCustomDesigner::TfrxCustomDesigner(platform::TComponent* owner, TfrxComponent* report, bool previewDesigner)
    : QMainWindow(nullptr)
    , platform::TComponent(owner)
    , report_(report)
    , isPreviewDesigner_(previewDesigner)
{
}

// --- designer wizards ----------------------------------------------------------

const platform::TClassInfo& TfrxCustomWizard::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxCustomWizard"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxCustomWizard::TfrxCustomWizard(TfrxCustomDesigner* designer)
    : platform::TComponent(designer)
    , designer_(designer)
    , report_(designer != nullptr ? designer->Report() : nullptr)
{
}

// --- compressor ------------------------------------------------------------

const platform::TClassInfo& TfrxCustomCompressor::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxCustomCompressor"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxCustomCompressor::TfrxCustomCompressor(platform::TComponent* owner, const platform::TClassInfo& ownClass)
    : platform::TComponent(owner)
    , oldCompressor_(frxRegisteredCompressorClass())
{
    frxRegisteredCompressorClass() = &ownClass;
}

TfrxCustomCompressor::~TfrxCustomCompressor()
{
    frxRegisteredCompressorClass() = oldCompressor_;
}

bool TfrxCustomCompressor::Decompress(platform::TStream&)
{
    throw platform::EAbstractError(QStringLiteral("Abstract Error"));
}

void TfrxCustomCompressor::Compress(platform::TStream&)
{
    throw platform::EAbstractError(QStringLiteral("Abstract Error"));
}

void TfrxCustomCompressor::CreateStream()
{
    stream_ = std::make_unique<platform::TMemoryStream>();
}

// --- crypter ---------------------------------------------------------------

const platform::TClassInfo& TfrxCustomCrypter::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxCustomCrypter"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxCustomCrypter::TfrxCustomCrypter(platform::TComponent* owner, const platform::TClassInfo& ownClass)
    : platform::TComponent(owner)
{
    frxRegisteredCrypterClass() = &ownClass;
}

bool TfrxCustomCrypter::Decrypt(platform::TStream&, const QByteArray&)
{
    throw platform::EAbstractError(QStringLiteral("Abstract Error"));
}

void TfrxCustomCrypter::Crypt(platform::TStream&, const QByteArray&)
{
    throw platform::EAbstractError(QStringLiteral("Abstract Error"));
}

void TfrxCustomCrypter::CreateStream()
{
    stream_ = std::make_unique<platform::TMemoryStream>();
}

// --- export filter ---------------------------------------------------------

const platform::TClassInfo& TfrxCustomExportFilter::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxCustomExportFilter>;
    using F = TfrxCustomExportFilter;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxCustomExportFilter"), platform::TComponent::StaticClassInfo(),
        {
            P::Bool("ExportNotPrintable", [](const F& f) { return f.ExportNotPrintable; },
                    [](F& f, bool v) { f.ExportNotPrintable = v; }).Default(false),
            P::String("FileName", [](const F& f) { return f.FileName; }, [](F& f, const QString& v) { f.FileName = v; }),
            P::Bool("ShowDialog", [](const F& f) { return f.ShowDialog; }, [](F& f, bool v) { f.ShowDialog = v; })
                .Default(true),
            P::Bool("UseFileCache", [](const F& f) { return f.UseFileCache; }, [](F& f, bool v) { f.UseFileCache = v; })
                .Default(true),
            P::String("DefaultPath", [](const F& f) { return f.DefaultPath; },
                      [](F& f, const QString& v) { f.DefaultPath = v; }),
            P::Bool("ShowProgress", [](const F& f) { return f.ShowProgress; }, [](F& f, bool v) { f.ShowProgress = v; })
                .Default(true),
            P::Bool("OverwritePrompt", [](const F& f) { return f.OverwritePrompt; },
                    [](F& f, bool v) { f.OverwritePrompt = v; }).Default(false),
            P::Float("CreationTime", [](const F& f) { return f.CreationTime; }, [](F& f, double v) { f.CreationTime = v; },
                     platform::TypeInfoTDateTime()),
            P::Bool("DataOnly", [](const F& f) { return f.DataOnly; }, [](F& f, bool v) { f.DataOnly = v; })
                .Default(false),
        });
    return info;
}

TfrxCustomExportFilter::TfrxCustomExportFilter(platform::TComponent* owner)
    : platform::TComponent(owner)
{
    auto& filters = frxExportFilters();
    if (std::find(filters.begin(), filters.end(), this) == filters.end())
        filters.push_back(this);
}

TfrxCustomExportFilter::TfrxCustomExportFilter(Unregistered)
    : platform::TComponent(nullptr)
    , noRegister_(true)
{
}

std::unique_ptr<TfrxCustomExportFilter> TfrxCustomExportFilter::CreateNoRegister()
{
    return std::unique_ptr<TfrxCustomExportFilter>(new TfrxCustomExportFilter(Unregistered{}));
}

TfrxCustomExportFilter::~TfrxCustomExportFilter()
{
    if (noRegister_)
        return;
    auto& filters = frxExportFilters();
    filters.erase(std::remove(filters.begin(), filters.end(), this), filters.end());
}

} // namespace vizadivive
