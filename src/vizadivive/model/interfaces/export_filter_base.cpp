/*
 * Keeps the process-wide list of export filters and describes the base filter's properties to the
 * runtime. The ordinary constructor enters a filter into the list and the destructor takes it out,
 * while a filter from CreateNoRegister skips both steps. The list holds plain pointers and owns
 * none of them.
 */
#include "vizadivive/model/interfaces/export_filter_base.h"

#include <algorithm>

namespace vizadivive {

std::vector<TfrxCustomExportFilter*>& frxExportFilters()
{
    // Built on the first call, so filters created during static initialisation already find a
    // constructed list.
    static std::vector<TfrxCustomExportFilter*> filters;
    return filters;
}

// Returns the pointer itself by reference, so callers can assign or clear it; it starts null.
TfrxCustomExportFilter*& frxDotMatrixExport()
{
    static TfrxCustomExportFilter* filter = nullptr;
    return filter;
}

const platform::TClassInfo& TfrxCustomExportFilter::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxCustomExportFilter>;
    using F = TfrxCustomExportFilter;
    // The Default values repeat the member initialisers in the class (ShowDialog is true in both,
    // DataOnly false), so change the two together.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxCustomExportFilter"), platform::TComponent::StaticClassInfo(),
        {
            P::Bool(
                "ExportNotPrintable", [](const F& f) { return f.ExportNotPrintable; },
                [](F& f, bool v) { f.ExportNotPrintable = v; })
                .Default(false),
            P::String(
                "FileName", [](const F& f) { return f.FileName; }, [](F& f, const QString& v) { f.FileName = v; }),
            P::Bool(
                "ShowDialog", [](const F& f) { return f.ShowDialog; }, [](F& f, bool v) { f.ShowDialog = v; })
                .Default(true),
            P::Bool(
                "UseFileCache", [](const F& f) { return f.UseFileCache; }, [](F& f, bool v) { f.UseFileCache = v; })
                .Default(true),
            P::String(
                "DefaultPath", [](const F& f) { return f.DefaultPath; },
                [](F& f, const QString& v) { f.DefaultPath = v; }),
            P::Bool(
                "ShowProgress", [](const F& f) { return f.ShowProgress; }, [](F& f, bool v) { f.ShowProgress = v; })
                .Default(true),
            P::Bool(
                "OverwritePrompt", [](const F& f) { return f.OverwritePrompt; },
                [](F& f, bool v) { f.OverwritePrompt = v; })
                .Default(true),
            P::Float(
                "CreationTime", [](const F& f) { return f.CreationTime; }, [](F& f, double v) { f.CreationTime = v; },
                platform::TypeInfoTDateTime()),
            P::Bool(
                "DataOnly", [](const F& f) { return f.DataOnly; }, [](F& f, bool v) { f.DataOnly = v; })
                .Default(false),
        });
    return info;
}

TfrxCustomExportFilter::TfrxCustomExportFilter(platform::TComponent* owner) : platform::TComponent(owner)
{
    auto& filters = frxExportFilters();
    // Runs before any derived constructor body, so the entry is not yet a complete derived filter
    // at this point.
    if (std::find(filters.begin(), filters.end(), this) == filters.end())
        filters.push_back(this);
}

TfrxCustomExportFilter::TfrxCustomExportFilter(Unregistered) : platform::TComponent(nullptr), noRegister_(true) {}

std::unique_ptr<TfrxCustomExportFilter> TfrxCustomExportFilter::CreateNoRegister()
{
    // std::make_unique cannot reach the protected constructor, hence the plain new.
    return std::unique_ptr<TfrxCustomExportFilter>(new TfrxCustomExportFilter(Unregistered{}));
}

TfrxCustomExportFilter::~TfrxCustomExportFilter()
{
    if (noRegister_)
        return;
    auto& filters = frxExportFilters();
    // Closes the gap and keeps the order of the rest. It invalidates iterators, so a loop over the
    // list must not free filters as it goes.
    filters.erase(std::remove(filters.begin(), filters.end(), this), filters.end());
}

} // namespace vizadivive
