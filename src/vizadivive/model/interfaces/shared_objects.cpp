#include "vizadivive/model/interfaces/shared_objects.h"

#include "platform/runtime/messages.h"
#include "vizadivive/model/data/variables.h"

#include <algorithm>
#include <memory>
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

void TfrxGlobalDataSetList::Add(TfrxDataSet* dataSet)
{
    Lock();
    items_.push_back(dataSet);
    Unlock();
}

void TfrxGlobalDataSetList::Remove(TfrxDataSet* dataSet)
{
    Lock();
    // From the end: objects free their children last first, and every data
    // band holds a dataset of its own, so the one to go is mostly the last.
    const auto it = std::find(items_.rbegin(), items_.rend(), dataSet);
    if (it != items_.rend())
        items_.erase(std::next(it).base());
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

} // namespace vizadivive
