#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/variant.h"
#include "zivurozuzidev/core/expressions/display_formats.h"
#include "zivurozuzidev/core/model/units.h"

#include <QRecursiveMutex>
#include <QString>
#include <memory>
#include <vector>

// The two roots of every report item: TRMPersistent for plain objects
// (printable objects, bands, pages, styles, the parser) and TRMComponent for
// components (the report, datasets). Both keep the item's event bindings
// (event property name → script procedure name) and let scripts reach the
// item's published properties by name, through dotted paths
// ("FONT.SIZE").
namespace zivurozuzidev {

class TRMCustomPage;
class TRMRecordReader;
class TRMRecordWriter;
class TRMReport;
class TRMVariables;

// Script arguments handed to GetPropValue (indexed properties).
using TRMPropArguments = std::vector<platform::Variant>;

class TRMPersistent : public platform::TPersistent {
public:
    KELVORA_CLASS(TRMPersistent)
    TRMPersistent();
    ~TRMPersistent() override;

    const QString& Name() const { return name_; }
    virtual void SetName(const QString& value);

    // The event bindings, made on first use.
    TRMVariables* EventPropVars();
    bool HasEventPropVars() const { return eventPropVars_ != nullptr; }

    // A script's read of a property of object by (dotted) name; false when
    // there is none or its kind is not handled. Derived classes answer
    // their own names first and fall back to this.
    virtual bool GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                              platform::Variant& value);
    virtual bool SetPropValue(platform::TObject* object, const QString& name, const platform::Variant& value);

    // Whether the class publishes a property of that name.
    bool HasProperty(const QString& name) const;

    // The bindings as a word count and pairs of strings (event name,
    // procedure name). Reading adds each pair, replacing a binding of the
    // same event; a count the stream cannot hold raises EReadError.
    // A record's reader or writer takes them in its run of fields.
    void LoadEventPropVars(platform::TStream& stream);
    void LoadEventPropVars(TRMRecordReader& in);
    void SaveEventPropVars(platform::TStream& stream);
    void SaveEventPropVars(TRMRecordWriter& out);

    // --- Report scripting: object events
    // Each binding whose procedure the report's script declares in unit
    // "Report" becomes the handler of the event property; binding it again
    // keeps the handler it has. A binding that fails adds a line naming the
    // object, the event and the procedure to the report's load errors, and
    // the next is tried.
    void BindScriptEvents(TRMReport& report);

private:
    std::unique_ptr<TRMVariables> eventPropVars_;
    QString name_;
};

class TRMComponent : public platform::TComponent {
public:
    KELVORA_CLASS(TRMComponent)
    explicit TRMComponent(platform::TComponent* owner);
    ~TRMComponent() override;

    TRMVariables* EventPropVars();
    bool HasEventPropVars() const { return eventPropVars_ != nullptr; }

    // Components handle no names of their own here.
    virtual bool GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                              platform::Variant& value);
    virtual bool SetPropValue(platform::TObject* object, const QString& name, const platform::Variant& value);

private:
    std::unique_ptr<TRMVariables> eventPropVars_;
};

// Base of the printable objects.
class TRMCustomView : public TRMPersistent {
public:
    KELVORA_CLASS(TRMCustomView)

    virtual bool CanPlaceOnGridView() const { return true; }
    // The size of a new object in the designer, in screen pixels.
    virtual void DefaultSize(int& width, int& height) const;
    // The unit the object's sizes are shown in: its report's unit type while
    // the report is designed, screen pixels otherwise and without a report.
    virtual TRMUnitType ShownUnits() const { return TRMUnitType::rmutScreenPixels; }

    // What the report asks of an object while it prints it; printable
    // objects answer from their own fields.
    // Made for output only: no events, no blob loading.
    virtual bool OutputOnly() const { return false; }
    // Reloads content bound to a blob field.
    virtual void LoadBlobData() {}
    // The object's display format, as text and parsed.
    virtual void GetDisplayFormat(QString& formatText, TRMFormat& format) const
    {
        formatText.clear();
        format = TRMFormat();
    }
    // A value equal to 0 prints as nothing.
    virtual bool HideZeros() const { return false; }
    // Whether the value being printed is text.
    virtual void SetHoldsString(bool) {}
    // The object's text lines, for messages; none for objects without text.
    virtual const platform::TStrings* Memo() const { return nullptr; }
    // Told by a page as the object enters its list (the page) or leaves it
    // (nullptr).
    virtual void PlacedOnPage(TRMCustomPage*) {}
};

class TRMCustomReport : public TRMComponent {
public:
    KELVORA_CLASS(TRMCustomReport)
    explicit TRMCustomReport(platform::TComponent* owner) : TRMComponent(owner) {}

    // A build or print is to stop.
    bool Terminated() const { return terminated_; }
    void SetTerminated(bool value) { terminated_ = value; }
    // Null field values read as the empty text or 0.
    bool ConvertNulls() const { return convertNulls_; }
    void SetConvertNulls(bool value) { convertNulls_ = value; }

private:
    bool terminated_ = false;
    bool convertNulls_ = false;
};

// The argument texts of a function call in an expression (entry i holds
// argument i + 1, Null after the last), at least 11 entries.
using TRMParamArray = std::vector<platform::Variant>;

// The expression evaluator's contract.
class TRMCustomParser : public TRMPersistent {
public:
    KELVORA_CLASS(TRMCustomParser)

    // Infix text to the evaluator's reverse-Polish text.
    virtual QString Str2OPZ(const QString& text) = 0;
    virtual platform::Variant Calc(const platform::Variant& value) = 0;
    // The token starting at position (from 1); position ends on the
    // delimiter after it.
    virtual QString GetIdentify(const QString& text, int& position) = 0;
    // The argument texts of the call whose "(" is at position; position
    // ends after the matching ")". Entries from the argument count up to
    // maximum are Null.
    virtual void GetParameters(const QString& text, int& position, int maximum, TRMParamArray& params) = 0;

    // The report whose value and function callbacks the parser uses.
    platform::TComponent* ParentReport() const { return parentReport_; }
    void SetParentReport(platform::TComponent* report) { parentReport_ = report; }

private:
    platform::TComponent* parentReport_ = nullptr;
};

class TRMCustomExportFilter : public platform::TComponent {
public:
    KELVORA_CLASS(TRMCustomExportFilter)
    explicit TRMCustomExportFilter(platform::TComponent* owner) : platform::TComponent(owner) {}
    // Leaves the export-filter list (class_registries.h).
    ~TRMCustomExportFilter() override;
};

// Points field at value (a component some object only refers to), asking
// that owner be told when value is freed and no longer told of the previous
// one. False when field already held value.
template <class T>
bool RMReplaceReference(platform::TComponent* owner, T*& field, T* value)
{
    if (field == value)
        return false;
    if (field != nullptr)
        field->RemoveFreeNotification(owner);
    field = value;
    if (value != nullptr)
        value->FreeNotification(owner);
    return true;
}

// Reads a published property of object: ordinals (integers, characters,
// enumerations, sets as bit masks) as integers, objects as handles, floats,
// texts, 64-bit integers and variants as they are, event properties as the
// name of their type. False when there is no such property or its kind is
// not handled.
bool RMGetPublishedPropValue(platform::TObject* object, const QString& name, platform::Variant& value);
// Writes one: numbers truncated toward zero for ordinals, an enumeration
// also by member name or from a Boolean, a set from its mask or its text
// "[a,b]". False for objects, events and kinds not handled. Text that is not
// a number raises the variant conversion error; an ordinal outside an
// enumeration raises EPropertyError.
bool RMSetPublishedPropValue(platform::TObject* object, const QString& name, const platform::Variant& value);

// The bracketed expression that starts at or after start (positions from
// 1): start moves to its "[", end is its matching "]" and inner what lies
// between. Brackets inside quotes do not count; an unbalanced expression
// gives an empty inner text.
void RMNextBracketedExpr(const QString& text, int& start, int& end, QString& inner);

// Names compare under the one name fold of the system (ASCII letters ignore
// case), never the locale.
bool RMSameText(const QString& a, const QString& b);

// Every report dataset, which enters when it is created and leaves when it
// is destroyed. Adding and removing take the lock; a walk over the list
// holds it too.
class TRMDataSetList {
public:
    void Add(TRMComponent* dataset);
    void Remove(TRMComponent* dataset);
    void Clear();
    int Count() const { return int(items_.size()); }
    TRMComponent* Items(int index) const { return items_.at(size_t(index)); }
    QRecursiveMutex& Lock() { return lock_; }
    // Counts the datasets that left, so that whoever keeps pointers to
    // datasets can tell when one of them may be gone.
    quint64 Removals() const { return removals_; }

private:
    std::vector<TRMComponent*> items_;
    quint64 removals_ = 0;
    QRecursiveMutex lock_;
};

// Made on first use; RMCoreShutdown frees it.
TRMDataSetList& RMDataSetList();
void RMFreeDataSetList();

} // namespace zivurozuzidev
