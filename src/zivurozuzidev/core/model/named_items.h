#pragma once

#include "platform/runtime/object_lists.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <functional>

// Collections of named entries: TRMVariables (dictionary variables and field
// aliases, the report's and the library's variables, every object's event
// bindings) and TRMEventPropVars (which script procedure is bound to which
// event of which object, kept in step with the objects' own bindings for the
// designer). Names compare ignoring ASCII letter case.
namespace zivurozuzidev {

class TRMPersistent;

class TRMNamedItem : public platform::TCollectionItem {
public:
    KELVORA_CLASS(TRMNamedItem)

    const QString& Name() const { return name_; }
    void SetName(const QString& value);
    // The name, or the class's own display name when the name is empty.
    QString DisplayName() const override;
    void SetDisplayName(const QString& value) override { SetName(value); }
    // From another named item: its name.
    void Assign(const platform::TPersistent* source) override;

private:
    QString name_;
};

class TRMNamedItems : public platform::TCollection {
public:
    KELVORA_CLASS(TRMNamedItems)
    TRMNamedItems(platform::TPersistent* owner, ItemFactory itemClass);

    // First with that name, -1 when none.
    int IndexOfName(const QString& name) const;
    int IndexOf(const QString& name) const { return IndexOfName(name); }
    int IndexOf(const platform::TCollectionItem* item) const;
    // Empty for an index out of range.
    QString GetName(int index) const;
    // Ignored for an index out of range or an empty name.
    void SetName(int index, const QString& name);
    // A new item without name.
    TRMNamedItem* Add();

    // The items in the component-stream form, as the collection property of
    // a wrapper component. Damaged data raises EReadError.
    virtual void LoadFromStream(platform::TStream& stream);
    virtual void SaveToStream(platform::TStream& stream);
    virtual void LoadFromFile(const QString& fileName);
    virtual void SaveToFile(const QString& fileName);

    // Fired with the collection on every change, then with the item that
    // changed (nullptr for the whole collection).
    std::function<void(TRMNamedItems*)> OnChange;
    std::function<void(TRMNamedItems*, platform::TCollectionItem*)> OnUpdate;

protected:
    void Update(platform::TCollectionItem* item) override;
};

class TRMVariableItem : public TRMNamedItem {
public:
    KELVORA_CLASS(TRMVariableItem)

    const platform::Variant& Value() const { return value_; }
    void SetValue(const platform::Variant& value);
    // The value is the text of an expression to evaluate.
    bool IsExpression() const { return isExpression_; }
    void SetIsExpression(bool value);
    // The value is literal text, never evaluated.
    bool IsConstString() const { return isConstString_; }
    void SetIsConstString(bool value);
    void Assign(const platform::TPersistent* source) override;

private:
    platform::Variant value_ = platform::Variant::Null();
    bool isExpression_ = false;
    bool isConstString_ = false;
};

// Named values. An entry whose name starts with a blank and whose value is
// the empty text heads a category: the entries after it, up to the next
// header, belong to it.
class TRMVariables : public TRMNamedItems {
public:
    KELVORA_CLASS(TRMVariables)
    explicit TRMVariables(platform::TPersistent* owner);

    TRMVariableItem* Items(int index) const;
    // Appends a new entry or replaces the value of the entry of that name;
    // its index, or -1 for a name that is blank.
    int Add(const QString& name, const platform::Variant& value);
    using TRMNamedItems::Add;
    void SetVariable(const QString& name, const platform::Variant& value) { Add(name, value); }
    // The value as text, marked as a constant string.
    void SetStringVariable(const QString& name, const platform::Variant& value);
    // Null when there is no such entry.
    platform::Variant GetVariable(const QString& name) const;
    // Ignored out of range or for an entry without name.
    void SetValue(int index, const platform::Variant& value);
    // 0 out of range or for an entry without name.
    platform::Variant GetValue(int index) const;
    // Add, then the entry moves to index.
    void Insert(int index, const QString& name, const platform::Variant& value);
    // Only in range.
    void Delete(int index);
    void DeleteByName(const QString& name);
    void AddCategory(const QString& name);
};

class TRMEventItem : public TRMNamedItem {
public:
    KELVORA_CLASS(TRMEventItem)

    // The object, or nullptr once it is freed.
    TRMPersistent* Instance() const;
    void SetInstance(TRMPersistent* instance);
    const QString& ObjectName() const { return objectName_; }
    void SetObjectName(const QString& value) { objectName_ = value; }
    const QString& EventPropName() const { return eventPropName_; }
    void SetEventPropName(const QString& value) { eventPropName_ = value; }
    const QString& EventValueName() const { return eventValueName_; }
    void SetEventValueName(const QString& value) { eventValueName_ = value; }

private:
    QString objectName_;
    QString eventValueName_;
    QString eventPropName_;
    // The object by handle, so that an entry outliving it reads as none.
    quint64 instance_ = 0;
};

// The report-wide table of event bindings.
class TRMEventPropVars : public TRMNamedItems {
public:
    KELVORA_CLASS(TRMEventPropVars)
    explicit TRMEventPropVars(platform::TComponent* report);

    platform::TComponent* ParentReport() const { return parentReport_; }
    TRMEventItem* Items(int index) const;

    // -1 when the table is empty, the object is none or the name empty.
    int IndexOfEvent(const platform::TObject* instance, const QString& eventName) const;
    // The procedure the object's own bindings name for the event.
    QString GetEventPropVar(platform::TObject* instance, const QString& eventName) const;
    // Binds the procedure (an empty name unbinds) in the object and the
    // table; the table entry's index, or -1.
    int SetEventPropVar(platform::TObject* instance, const QString& eventName, const QString& procName);
    bool DeleteEventProp(platform::TObject* instance, const QString& eventName);
    bool DeleteAllEventByObjName(const QString& objectName);
    // Every binding to oldName, in the table and in the objects, names
    // newName instead.
    void RenameEventProc(const QString& oldName, const QString& newName);

private:
    platform::TComponent* parentReport_;
};

} // namespace zivurozuzidev
