#pragma once

#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"
#include "platform/runtime/variant.h"

#include <QRecursiveMutex>
#include <QString>
#include <functional>
#include <vector>

// The report model's process-wide objects: the template lock, the list of
// live datasets, the shared variables and the hooks for older templates.
// Start-up creates them (frxModelStartup) and shut-down frees them; a use
// outside that span, as in tests and tools that skip start-up, creates a
// fresh one on demand.
namespace vizadivive {

class TfrxComponent;
class TfrxDataSet;
class TfrxVariables;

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

} // namespace vizadivive
