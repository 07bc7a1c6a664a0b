/*
 * Turns the names written in a report into components, datasets and real field names. A lookup
 * climbs the Owner chain from the report's owner to find the component that a dotted prefix names,
 * then goes down into that component's own components. RMResolveDatasetAndField joins these steps
 * with the alias search and hands the last part to RMGetRealFieldName, which asks the report's
 * dictionary before the dataset. The alias search reads the process-wide dataset list under its
 * lock. In most lookups a name that is not found gives nullptr or an empty text, and exceptions
 * are kept for lookups that fail midway.
 */
#include "zivurozuzidev/core/model/data_references.h"

#include "platform/data/data_module.h"
#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/names.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/report.h"

#include <QMutexLocker>

using platform::TComponent;

namespace zivurozuzidev {

namespace {

// Called from catch blocks, so that whatever a lookup threw reaches the caller as one exception
// type carrying the whole requested name.
[[noreturn]] void Missing(const QString& name)
{
    throw platform::EClassNotFound(QStringLiteral("Missing ") + name);
}

// Tests a child before the child's own components, and finishes one branch before the next. A
// match deep under the first child therefore wins over a direct child further on. The root itself
// is not tested.
TComponent* SearchDepthFirst(const TComponent* root, const QString& name)
{
    for (int i = 0; i < root->ComponentCount(); ++i) {
        TComponent* child = root->Components(i);
        if (platform::SameName(child->Name(), name))
            return child;
        if (TComponent* found = SearchDepthFirst(child, name))
            return found;
    }
    return nullptr;
}

// Splits a data reference at its dots; a double quote starts the last part,
// which runs to the end (255 characters at most).
QStringList ReferenceParts(const QString& name)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i) == u'"') {
            // The quote ends the splitting, so dots inside a quoted field name survive:
            // Form.Data."Unit.Price" gives Form, Data and "Unit.Price", the last still with its
            // quotes.
            parts << name.mid(i).left(255);
            return parts;
        }
        if (name.at(i) == u'.') {
            parts << name.mid(start, i - start);
            start = i + 1;
        }
    }
    // Added even when empty, so the result has at least one part and callers may use back()
    // without a check.
    parts << name.mid(start);
    return parts;
}

} // namespace

TComponent* RMFindGlobalComponent(TComponent* root, const QString& name)
{
    // Starts with root itself and climbs. Unnamed components are passed over, so an empty name
    // matches nothing.
    for (TComponent* c = root; c != nullptr; c = c->Owner())
        if (!c->Name().isEmpty() && platform::SameName(c->Name(), name))
            return c;
    return nullptr;
}

TComponent* RMFindComponent(TComponent* owner, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    try {
        // Each part before a dot names the owner the rest is looked up in.
        QStringView rest(name);
        // For A.B.C, A is sought from owner upwards, B from A upwards, and C among B's own
        // components. B must thus be A or one of the owners above it.
        for (qsizetype dot = rest.indexOf(u'.'); dot >= 0; dot = rest.indexOf(u'.')) {
            owner = RMFindGlobalComponent(owner, rest.left(dot).toString());
            if (owner == nullptr)
                return nullptr;
            rest = rest.mid(dot + 1);
        }
        // Rest is empty when the name ends in a dot.
        if (rest.isEmpty() || owner == nullptr)
            return nullptr;
        return owner->FindComponent(rest.toString());
    } catch (const std::exception&) {
        Missing(name);
    }
}

bool RMIsClassByName(const platform::TObject* object, const QString& className)
{
    if (object == nullptr)
        return false;
    for (const platform::TClassInfo* info = &object->ClassInfo(); info != nullptr; info = info->ClassParent())
        if (info->ClassName() == className)
            return true;
    return false;
}

void RMGetComponentsOfClass(TComponent* owner, const QString& className, platform::TStrings& list,
                            const TComponent* skip)
{
    list.Clear();
    if (owner == nullptr)
        return;
    const auto collect = [&](const TComponent* container, const QString& prefix) {
        for (int i = 0; i < container->ComponentCount(); ++i) {
            TComponent* component = container->Components(i);
            if (component == skip || !RMIsClassByName(component, className))
                continue;
            QString name = component->Name();
            if (const auto* dataset = platform::DownCast<TRMDataset>(component)) {
                if (!dataset->Visible())
                    continue;
                // The alias replaces the name before the test for an empty one, so an unnamed
                // dataset with an alias is still listed.
                if (!dataset->AliasName().isEmpty())
                    name = dataset->AliasName();
            }
            if (const auto* db = platform::DownCast<TRMDBDataSet>(component); db != nullptr && db->DataSet() == nullptr)
                continue;
            if (name.isEmpty())
                continue;
            list.AddObject(prefix + name, component);
        }
    };
    collect(owner, QString());
    // Only data modules directly under owner are entered, since collect does not recurse. An
    // unnamed module is passed over because its entries would have no usable prefix.
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        const TComponent* module = owner->Components(i);
        if (platform::DownCast<const platform::TDataModule>(module) != nullptr && !module->Name().isEmpty())
            collect(module, module->Name() + QLatin1Char('.'));
    }
}

platform::Variant RMGetControlPropValue(TRMReport* report, const QString& componentName, const QString& propName)
{
    TComponent* component = RMFindComponent(report != nullptr ? report->Owner() : nullptr, componentName);
    if (component == nullptr)
        return platform::Variant(0);
    const platform::TPropInfo* prop = component->ClassInfo().FindProperty(propName);
    if (prop == nullptr)
        return platform::Variant(0);
    using platform::TTypeKind;
    switch (prop->Kind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkEnumeration: return platform::Variant(int(prop->GetOrd(*component)));
    case TTypeKind::tkFloat: return platform::Variant(prop->GetFloat(*component));
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString: return platform::Variant(prop->GetStr(*component));
    default: return platform::Variant(0);
    }
}

QString RMStripDoubleQuotes(const QString& text)
{
    // The minimum of three characters leaves a bare pair of quotes as it is instead of turning it
    // into an empty text.
    if (text.size() >= 3 && text.front() == u'"' && text.back() == u'"')
        return text.mid(1, text.size() - 2);
    return text;
}

void RMExtractFieldName(const QString& reference, QString& fieldName)
{
    if (reference.size() <= 1)
        return;
    QString inner = reference;
    if (inner.startsWith(QLatin1Char('[')))
        inner.remove(0, 1);
    if (inner.endsWith(QLatin1Char(']')))
        inner.chop(1);
    // The quote is looked for before the dot, so [Orders."Unit.Price"] gives Unit.Price and not
    // the piece after its last dot.
    const qsizetype quote = inner.indexOf(QLatin1Char('"'));
    if (quote >= 0)
        fieldName = inner.mid(quote).left(255);
    else if (const qsizetype dot = inner.lastIndexOf(QLatin1Char('.')); dot >= 0)
        fieldName = inner.mid(dot + 1);
    else
        fieldName = inner;
    fieldName = RMStripDoubleQuotes(fieldName);
}

void RMGetRealFieldName(TRMDataset* dataset, const QString& name, QString& realName)
{
    const QString trimmed = name.trimmed();
    realName.clear();
    if (dataset == nullptr)
        return;
    auto* report = platform::DownCast<TRMReport>(dataset->ParentReport());
    if (!dataset->DictionaryKey().isEmpty() && report != nullptr && report->DataDictionary() != nullptr
        && report->DataDictionary()->GetRealFieldName(dataset->DictionaryKey(), trimmed, realName))
        return;
    // Also reached when the dictionary does not know the field; whatever it left in realName is
    // overwritten.
    realName = dataset->GetRealFieldName(trimmed);
}

TRMDataset* RMFindDatasetByAlias(const TRMReport* report, const QString& alias)
{
    TRMDataSetList& list = RMDataSetList();
    // Held for the whole scan, because the count and the indexes must describe the same list.
    const QMutexLocker guard(&list.Lock());
    TRMDataset* unbound = nullptr;
    for (int i = 0; i < list.Count(); ++i) {
        auto* dataset = platform::DownCast<TRMDataset>(list.Items(i));
        if (dataset == nullptr || !dataset->Visible() || !platform::SameName(dataset->AliasName(), alias))
            continue;
        if (dataset->ParentReport() != nullptr) {
            if (dataset->ParentReport() == report)
                return dataset;
            continue;
        }
        // The scan goes on after an unbound match, because a dataset bound to this report may
        // still follow and takes precedence.
        if (report == nullptr || !report->OnlyOwnerDataSet() || dataset->Owner() == report->Owner())
            unbound = dataset;
    }
    return unbound;
}

void RMResolveDatasetAndField(TRMReport* report, const QString& name, TRMDataset*& dataset, QString& realFieldName)
{
    realFieldName.clear();
    const QStringList parts = ReferenceParts(name);
    if (parts.size() > 4)
        return;
    TComponent* owner = report != nullptr ? report->Owner() : nullptr;
    if (parts.size() == 2) {
        TComponent* component = nullptr;
        // A failed component lookup counts as not found here, which leaves the alias its chance.
        try {
            component = RMFindComponent(owner, parts[0]);
        } catch (const platform::EClassNotFound&) {
        }
        auto* found = platform::DownCast<TRMDataset>(component);
        // A component name wins over an alias. When neither matches, dataset becomes nullptr and
        // the field name stays empty.
        dataset = found != nullptr ? found : RMFindDatasetByAlias(report, parts[0]);
    } else if (parts.size() >= 3) {
        TComponent* container = RMFindGlobalComponent(owner, parts[0]);
        if (container == nullptr)
            return;
        // With four parts, as in Form.Panel.Data.Field, Panel is one of Form's components and Data
        // one of Panel's. With three, Data is looked up in Form directly.
        if (parts.size() == 4) {
            container = container->FindComponent(parts[1]);
            if (container == nullptr)
                return;
        }
        if (auto* found = platform::DownCast<TRMDataset>(container->FindComponent(parts[parts.size() - 2])))
            dataset = found;
    }
    // A bare field name comes straight here and uses the dataset the caller passed in.
    RMGetRealFieldName(dataset, RMStripDoubleQuotes(parts.back()), realFieldName);
}

void RMFindBandDataset(TRMReport* report, const QString& name, bool isNumber, TRMDataset*& dataset)
{
    if (name.isEmpty() || report == nullptr)
        return;
    try {
        if (isNumber) {
            auto* rows = new TRMUserDataset(report);
            rows->SetRangeEnd(TRMRangeEnd::rmreCount);
            // Text that is no number raises before dataset is assigned, so the caller's value
            // stays. The new object belongs to the report from its construction.
            rows->SetRangeEndCount(platform::StrToInt(name.trimmed()));
            dataset = rows;
        } else {
            QString shown;
            dataset = report->Dictionary()->FindDataSet(name, report->Owner(), shown);
        }
        // Inside the try block because Init of a database dataset opens it and can raise.
        if (dataset != nullptr)
            dataset->Init();
    } catch (const std::exception& e) {
        report->HandleBuildError(e);
    }
}

TComponent* RMFindComponentInTree(const QString& name, TComponent* root)
{
    if (root == nullptr)
        return nullptr;
    try {
        if (platform::SameName(root->Name(), name))
            return root;
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            // Only the first dot splits the name. The global component found is a starting point
            // and no candidate for the rest.
            TComponent* global = RMFindGlobalComponent(root, name.left(dot));
            return global != nullptr ? SearchDepthFirst(global, name.mid(dot + 1)) : nullptr;
        }
        return SearchDepthFirst(root, name);
    } catch (const std::exception&) {
        Missing(name);
    }
}

} // namespace zivurozuzidev
