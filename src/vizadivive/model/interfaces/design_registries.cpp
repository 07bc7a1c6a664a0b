/*
 * Keeps the designer's lists of component editors, property editors, export filters and wizards,
 * each built by its accessor on first use and dropped by frxFreeDesignRegistries. Component and
 * property lookups may find several matching registrations, so the order of registration decides
 * between them. Answers to property lookups are cached, and a change to that list empties the
 * cache. The export filter collection holds no items of its own and works on frxExportFilters().
 */
#include "vizadivive/model/interfaces/design_registries.h"

#include "platform/runtime/messages.h"
#include "platform/runtime/object.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/model/components/component.h"
#include "vizadivive/model/interfaces/export_filter_base.h"
#include "vizadivive/model/interfaces/object_registry.h"

#include <QStringList>
#include <algorithm>

namespace vizadivive {

namespace {

// Each T gets its own static slot. The pointer itself is returned by reference, so that Accessor
// can fill it and frxFreeDesignRegistries can empty it.
template <class T>
std::unique_ptr<T>& Registry()
{
    static std::unique_ptr<T> registry;
    return registry;
}

// The reference stays valid until frxFreeDesignRegistries resets the slot, so callers should ask
// again rather than keep it across shut-down.
template <class T>
T& Accessor()
{
    auto& registry = Registry<T>();
    if (!registry)
        registry = std::make_unique<T>();
    return *registry;
}

bool IsEventType(const platform::TTypeInfo& type)
{
    const QString name = type.Name().toLower();
    const qsizetype event = name.indexOf(QLatin1String("event"));
    // The first "event" must also be the ending: "TfrxNotifyEvent" has 15 letters and "event" at
    // 10, so it passes, while "TfrxEventNotifyEvent" finds it at 4 and fails. The test for event
    // >= 0 matters for the four-letter name "Tfrx", where a missing "event" gives -1 and 4 - 5 is
    // -1 too.
    return name.startsWith(QLatin1String("tfrx")) && event >= 0 && event == name.size() - 5;
}

} // namespace

void TfrxComponentEditorCollection::Register(const platform::TClassInfo& componentClass,
                                             TfrxComponentEditorClass componentEditor)
{
    // Items live on the heap, so a pointer from FindComponentEditorItem survives later
    // registrations; only removing the item ends it.
    items_.push_back(
        std::make_unique<TfrxComponentEditorItem>(TfrxComponentEditorItem{&componentClass, componentEditor}));
}

void TfrxComponentEditorCollection::UnRegister(TfrxComponentEditorClass componentEditor)
{
    std::erase_if(items_, [componentEditor](const auto& item) { return item->ComponentEditor == componentEditor; });
}

const TfrxComponentEditorItem*
TfrxComponentEditorCollection::FindComponentEditorItem(const platform::TClassInfo& componentClass) const
{
    const TfrxComponentEditorItem* found = nullptr;
    for (const auto& item : items_) {
        if (item->ComponentClass == &componentClass)
            return item.get();
        // An exact match returns at once, but an ancestor match is overwritten by later ones. With
        // B derived from A and C from B, registering B and then A gives C the editor of A.
        if (componentClass.InheritsFrom(*item->ComponentClass))
            found = item.get();
    }
    return found;
}

std::unique_ptr<TfrxComponentEditor> TfrxComponentEditorCollection::GetComponentEditor(TfrxComponent* component,
                                                                                       TfrxCustomDesigner* designer,
                                                                                       QMenu* menu) const
{
    if (component == nullptr)
        return nullptr;
    // An entry without a factory still counts as the match, so it switches the editor off for its
    // class instead of falling back to an ancestor's editor.
    const TfrxComponentEditorItem* item = FindComponentEditorItem(component->ClassInfo());
    if (item == nullptr || item->ComponentEditor == nullptr)
        return nullptr;
    return item->ComponentEditor(component, designer, menu);
}

const TfrxComponentEditorItem& TfrxComponentEditorCollection::GetComponentEditorItem(int index) const
{
    platform::CheckListIndex<platform::EListError>(index, Count());
    return *items_[std::size_t(index)];
}

void TfrxPropertyEditorCollection::Register(const platform::TTypeInfo* propertyType,
                                            const platform::TClassInfo* componentClass, const QString& propertyName,
                                            TfrxPropertyEditorClass editorClass)
{
    items_.push_back(std::make_unique<TfrxPropertyEditorItem>(
        TfrxPropertyEditorItem{propertyType, componentClass, propertyName, editorClass}));
    // The new item is looked at before the older ones, so any cached answer, -1 included, may now
    // be wrong.
    answers_.clear();
}

void TfrxPropertyEditorCollection::RegisterEventEditor(TfrxPropertyEditorClass editorClass)
{
    // With neither type nor class, this item is skipped by the walk in FindPropertyEditor and is
    // reached only through eventEditorItem_. A second call moves that index to the newer item.
    Register(nullptr, nullptr, QString(), editorClass);
    eventEditorItem_ = Count() - 1;
    answers_.clear();
}

void TfrxPropertyEditorCollection::UnRegister(TfrxPropertyEditorClass editorClass)
{
    // The event editor's position must follow the items that stay.
    const TfrxPropertyEditorItem* event = eventEditorItem_ >= 0 ? items_[std::size_t(eventEditorItem_)].get() : nullptr;
    // Passing no editor class removes the entries that hide properties, those of frxHideProperties
    // among them.
    std::erase_if(items_, [editorClass](const auto& item) { return item->EditorClass == editorClass; });
    eventEditorItem_ = -1;
    // The item is found again by its address, which does not change when the vector closes the
    // gaps: an event editor at 3 moves to 2 once item 1 is gone. If it was itself removed, nothing
    // matches and the index stays -1.
    for (int i = 0; i < Count(); ++i)
        if (items_[std::size_t(i)].get() == event)
            eventEditorItem_ = i;
    answers_.clear();
}

int TfrxPropertyEditorCollection::GetPropertyEditor(const platform::TTypeInfo* propertyType,
                                                    const platform::TObject* component,
                                                    const QString& propertyName) const
{
    // The key holds the component's class, not the component, so all objects of one class share an
    // answer. Names are compared with case here, so "Font" and "font" take two entries that hold
    // the same answer.
    TQuestion question{propertyType, component != nullptr ? &component->ClassInfo() : nullptr, propertyName};
    if (const auto known = answers_.constFind(question); known != answers_.constEnd())
        return *known;
    const int answer = FindPropertyEditor(question.type, question.componentClass, propertyName);
    answers_.insert(std::move(question), answer);
    return answer;
}

int TfrxPropertyEditorCollection::FindPropertyEditor(const platform::TTypeInfo* propertyType,
                                                     const platform::TClassInfo* componentClass,
                                                     const QString& propertyName) const
{
    // Event types are settled before any name is compared, so entries for a class and name do not
    // affect them. Without an event editor the answer is -1.
    if (propertyType != nullptr && IsEventType(*propertyType))
        return eventEditorItem_;
    int fallback = -1;
    // Walking backwards lets the newest named entry return first, while fallback is overwritten
    // down to the oldest type-only entry. Given type T at 0 and 1 and class C with "Font" at 2,
    // "Font" on a C answers 2, and "Size" of type T answers 0.
    for (int i = Count() - 1; i >= 0; --i) {
        const TfrxPropertyEditorItem& item = *items_[std::size_t(i)];
        const bool sameName = item.PropertyName.compare(propertyName, Qt::CaseInsensitive) == 0;
        if (item.ComponentClass == nullptr) {
            // A question without a type must not match entries that have none either, such as the
            // event editor's; it can still match a class entry by name.
            if (item.PropertyType != propertyType || propertyType == nullptr)
                continue;
            if (item.PropertyName.isEmpty())
                fallback = i;
            else if (sameName)
                return i;
        } else if (sameName && componentClass != nullptr && componentClass->InheritsFrom(*item.ComponentClass)) {
            return i;
        }
    }
    return fallback;
}

const TfrxPropertyEditorItem& TfrxPropertyEditorCollection::GetPropertyEditorItem(int index) const
{
    platform::CheckListIndex<platform::EListError>(index, Count());
    return *items_[std::size_t(index)];
}

void frxHideProperties(const platform::TClassInfo& componentClass, const QString& props)
{
    // Empty parts are dropped, so "Left;Top;" hides two properties. Names are not trimmed: a blank
    // after ";" becomes part of the name.
    for (const QString& name : props.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        frxPropertyEditors().Register(nullptr, &componentClass, name, nullptr);
}

void TfrxExportFilterCollection::Register(TfrxCustomExportFilter* filter)
{
    auto& filters = frxExportFilters();
    if (filter != nullptr && !filter->NoRegister() && std::find(filters.begin(), filters.end(), filter) == filters.end())
        filters.push_back(filter);
}

void TfrxExportFilterCollection::Unregister(TfrxCustomExportFilter* filter)
{
    // A filter that is not listed changes nothing, so one that Register ignored may be passed here
    // too.
    std::erase(frxExportFilters(), filter);
}

int TfrxExportFilterCollection::Count() const
{
    return int(frxExportFilters().size());
}

TfrxExportFilterItem TfrxExportFilterCollection::GetExportFilterItem(int index) const
{
    platform::CheckListIndex<platform::EListError>(index, Count());
    return {frxExportFilters()[std::size_t(index)]};
}

bool TfrxWizardCollection::Registered(const platform::TClassInfo& classRef) const
{
    return std::any_of(items_.begin(), items_.end(),
                       [&classRef](const auto& item) { return item->ClassRef == &classRef; });
}

void TfrxWizardCollection::Register(const platform::TClassInfo& classRef, platform::TBitmap* buttonBmp,
                                    bool isToolbarWizard, platform::TBitmap* bmp32x32)
{
    // The first registration wins; new pictures for a class need Unregister first.
    if (Registered(classRef))
        return;
    auto item = std::make_unique<TfrxWizardItem>();
    item->ClassRef = &classRef;
    item->ButtonBmp = buttonBmp;
    item->WizardButtonBmp = bmp32x32;
    item->IsToolbarWizard = isToolbarWizard;
    items_.push_back(std::move(item));
}

void TfrxWizardCollection::Register1(const platform::TClassInfo& classRef, int imageIndex)
{
    if (Registered(classRef))
        return;
    auto item = std::make_unique<TfrxWizardItem>();
    item->ClassRef = &classRef;
    item->ButtonImageIndex = imageIndex;
    // No bitmap comes with this form, so the index is set here rather than left at the -1 that
    // Register keeps.
    item->ToolBarButtonImageIndex = 0;
    items_.push_back(std::move(item));
}

void TfrxWizardCollection::Unregister(const platform::TClassInfo& classRef)
{
    std::erase_if(items_, [&classRef](const auto& item) { return item->ClassRef == &classRef; });
}

// The item is returned writable even from a const collection, which lets the designer store
// ToolBarButtonImageIndex in it.
TfrxWizardItem& TfrxWizardCollection::GetWizardItem(int index) const
{
    platform::CheckListIndex<platform::EListError>(index, Count());
    return *items_[std::size_t(index)];
}

TfrxComponentEditorCollection& frxComponentEditors()
{
    return Accessor<TfrxComponentEditorCollection>();
}

TfrxPropertyEditorCollection& frxPropertyEditors()
{
    return Accessor<TfrxPropertyEditorCollection>();
}

TfrxExportFilterCollection& frxExportFilterCollection()
{
    return Accessor<TfrxExportFilterCollection>();
}

TfrxWizardCollection& frxWizardCollection()
{
    return Accessor<TfrxWizardCollection>();
}

void frxFreeDesignRegistries()
{
    frxFreeObjectCollection();
    Registry<TfrxComponentEditorCollection>().reset();
    Registry<TfrxPropertyEditorCollection>().reset();
    // This frees only the collection object; the filters listed in frxExportFilters() stay listed.
    Registry<TfrxExportFilterCollection>().reset();
    Registry<TfrxWizardCollection>().reset();
}

} // namespace vizadivive
