#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <vector>

namespace platform {
class TStrings;
}

// How a name written in a report reaches a component or a dataset field:
// dotted component paths, dataset aliases, quoted field names and the
// report's data dictionary.
//
// "The application's forms and data modules" are, in this program, the
// component that owns the report (the main window holding the sample
// datasets) and the owners above it: no other window is searched, so a
// template can reach nothing but its own report, its owner's components and
// the report datasets.
namespace zivurozuzidev {

class TRMDataset;
class TRMReport;

// The global component of that name seen from root: root or one of its
// owners whose name matches (ASCII case ignored); nullptr when none does.
platform::TComponent* RMFindGlobalComponent(platform::TComponent* root, const QString& name);

// None for an empty name. "Form.Rest": the part before the first dot names a
// global component (from owner) and the rest is looked up in it by the same
// rule; a name without dot is one of owner's components. A failing lookup
// raises EClassNotFound "Missing " + name.
platform::TComponent* RMFindComponent(platform::TComponent* owner, const QString& name);

// True when the object's class is, or descends from, a class of that name
// (exact comparison of class names).
bool RMIsClassByName(const platform::TObject* object, const QString& className);

// Fills list with the components of the class (by name, as RMIsClassByName)
// found in owner and in the data modules it owns, each with its component as
// the list object: the component name for owner's own, "Module.Name" for a
// data module's. Left out: skip, components without name (a report dataset
// with an alias is listed by its alias), invisible report datasets and
// report DB datasets without a platform dataset.
void RMGetComponentsOfClass(platform::TComponent* owner, const QString& className, platform::TStrings& list,
                            const platform::TComponent* skip);

// A published property of the component found with RMFindComponent under
// the report's owner: ordinals and enumerations as their number, floats,
// texts; 0 for anything else or when there is no such component or property.
platform::Variant RMGetControlPropValue(TRMReport* report, const QString& componentName, const QString& propName);

// A text of at least three characters between double quotes loses them.
QString RMStripDoubleQuotes(const QString& text);

// The field part of a bracketed reference ("[A.\"Name\"]" gives Name): from
// the first double quote, else after the last dot, else the whole text,
// without enclosing double quotes. A reference of one character or less
// leaves fieldName unchanged.
void RMExtractFieldName(const QString& reference, QString& fieldName);

// The dataset's real name for a field name (trimmed): through the report's
// data dictionary when the dataset has a dictionary key, else the dataset's
// own lookup; empty without a dataset.
void RMGetRealFieldName(TRMDataset* dataset, const QString& name, QString& realName);

// Resolves "Field", "Dataset.Field", "Form.Dataset.Field" or
// "Form.Component.Dataset.Field" (a double quote starts the field part).
// dataset comes in as the dataset for a bare field and goes out as the one
// found; realFieldName is empty when the form is missing or the name has
// more than three dots.
void RMResolveDatasetAndField(TRMReport* report, const QString& name, TRMDataset*& dataset, QString& realFieldName);

// A band's dataset: with isNumber a new virtual dataset of that many rows,
// owned by the report; otherwise the one the report's dictionary finds by
// name. A dataset found or made is initialised; a failure there becomes the
// report's error instead of propagating.
void RMFindBandDataset(TRMReport* report, const QString& name, bool isNumber, TRMDataset*& dataset);

// Among the report datasets (RMDataSetList), a visible one whose alias is
// the name (ASCII case ignored): one bound to this report at once; else an
// unbound one (the last such) when the report does not keep to its owner's
// datasets or the dataset has the report's owner; nullptr when none.
TRMDataset* RMFindDatasetByAlias(const TRMReport* report, const QString& alias);

// The component of that name: root itself when it has the name; for a
// dotted name the part before the first dot is a global component and the
// rest is searched in it; otherwise root's components depth first. nullptr
// when root is none or nothing matches; a failing search raises
// EClassNotFound "Missing " + name.
platform::TComponent* RMFindComponentInTree(const QString& name, platform::TComponent* root);

// Frees the list's objects and empties it.
template <class T>
void RMFreeListObjects(std::vector<T*>* list)
{
    if (list == nullptr)
        return;
    for (T* item : *list)
        delete item;
    list->clear();
}

} // namespace zivurozuzidev
