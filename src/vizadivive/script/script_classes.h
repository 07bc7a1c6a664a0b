#pragma once

#include "platform/runtime/typeinfo.h"
#include "vizadivive/script/script_callbacks.h"
#include "vizadivive/script/script_items.h"

#include <memory>
#include <vector>

// Class items and their members. A script reaches a host object through the
// class item of its class: properties, methods, constructors, indexed
// properties, events and the components a form owns. Reading or writing a
// member goes to the host, either through the class's published type
// information or through the call-back its binding module supplied.
//
// Objects cross into scripts as handles (an integer Variant holding the
// object's handle, 0 for nil); every member resolves the handle again, so a
// forged or stale number, or a class member called on nil, is a script error.
namespace vizadivive {

class TfsScript;
class TfsCustomEvent;

// The object a value refers to: nullptr for Null, Empty and 0 (nil). A number
// that names no live object raises EAccessViolation.
platform::TObject* fsObjectOf(const Variant& value);
Variant fsObjectValue(const platform::TObject* object);

// Base of members and helpers; the designator sets ParentRef, ParentValue and
// Prog before each read or write.
class TfsCustomHelper : public TfsCustomVariable {
public:
    using TfsCustomVariable::TfsCustomVariable;

    TfsCustomVariable* ParentRef() const { return parentRef_; }
    void SetParentRef(TfsCustomVariable* value) { parentRef_ = value; }
    const Variant& ParentValue() const { return parentValue_; }
    void SetParentValue(const Variant& value) { parentValue_ = value; }
    TfsScript* Prog() const { return program_; }
    void SetProg(TfsScript* value) { program_ = value; }

protected:
    // The instance a class member works on; a member of a class called on nil
    // raises, since there is no object to read or change.
    platform::TObject* MemberInstance(const platform::TClassInfo* classRef) const;

private:
    TfsCustomVariable* parentRef_ = nullptr;
    Variant parentValue_ = Variant::Null();
    TfsScript* program_ = nullptr;
};

class TfsPropertyHelper : public TfsCustomHelper {
public:
    TfsPropertyHelper(const QString& AName, TfsVarType ATyp, const QString& ATypeName,
                      const platform::TClassInfo* AClassRef);

    Variant GetValue() override;
    void SetValue(const Variant& value) override;

    const platform::TClassInfo* ClassRef() const { return classRef_; }
    bool IsPublished() const { return isPublished_; }
    void SetIsPublished(bool value) { isPublished_ = value; }
    void SetOnGetValue(TfsGetValueEvent e) { onGetValue_ = std::move(e); }
    void SetOnSetValue(TfsSetValueEvent e) { onSetValue_ = std::move(e); }
    void SetOnGetValueNew(TfsGetValueNewEvent e) { onGetValueNew_ = std::move(e); }
    void SetOnSetValueNew(TfsSetValueNewEvent e) { onSetValueNew_ = std::move(e); }

private:
    const platform::TClassInfo* classRef_;
    bool isPublished_ = false;
    TfsGetValueEvent onGetValue_;
    TfsSetValueEvent onSetValue_;
    TfsGetValueNewEvent onGetValueNew_;
    TfsSetValueNewEvent onSetValueNew_;
};

// A method, a registered global function or an indexed property.
class TfsMethodHelper : public TfsCustomHelper {
public:
    // Name, kind, result type and parameters come from the declaration text.
    TfsMethodHelper(const QString& Syntax, TfsScript* Script, const platform::TClassInfo* AClassRef);

    Variant GetValue() override;
    // Only indexed properties take a value; other methods ignore it.
    void SetValue(const Variant& value) override;

    // The value of parameter Index, or the value being assigned to an
    // indexed property when Index equals the parameter count.
    Variant Params(int Index) const;
    void SetParams(int Index, const Variant& value);

    const QString& Category() const { return category_; }
    void SetCategory(const QString& value) { category_ = value; }
    const QString& Description() const { return description_; }
    void SetDescription(const QString& value) { description_ = value; }
    bool IndexMethod() const { return indexMethod_; }
    void SetIndexMethod(bool value) { indexMethod_ = value; }
    const QString& Syntax() const { return syntax_; }
    const platform::TClassInfo* ClassRef() const { return classRef_; }
    void SetOnCall(TfsCallMethodEvent e) { onCall_ = std::move(e); }
    void SetOnCallNew(TfsCallMethodNewEvent e) { onCallNew_ = std::move(e); }

private:
    TfsMethodHelper(std::unique_ptr<TfsCustomVariable> declaration, const QString& Syntax,
                    const platform::TClassInfo* AClassRef);
    Variant CallClassic(platform::TObject* instance, const QString& name, const Variant* assigned);

    QString category_;
    const platform::TClassInfo* classRef_;
    QString description_;
    bool indexMethod_ = false;
    TfsCallMethodEvent onCall_;
    TfsCallMethodNewEvent onCallNew_;
    Variant setValue_ = Variant::Null();
    QString syntax_;
};

// A component owned by a form; its value is the component.
class TfsComponentHelper : public TfsCustomHelper {
public:
    explicit TfsComponentHelper(platform::TComponent* Component);
    Variant GetValue() override;

private:
    quint64 component_;
};

// An adapter that forwards a platform event to a script procedure. The
// adapter classes of the event kinds derive from here.
class TfsCustomEvent : public platform::TObject {
public:
    TfsCustomEvent(platform::TObject* AObject, TfsProcVariable* AHandler) : instance_(AObject), handler_(AHandler) {}
    platform::TObject* Instance() const { return instance_; }
    TfsProcVariable* Handler() const { return handler_; }
    void SetHandler(TfsProcVariable* AHandler) { handler_ = AHandler; }
    // The event property of the instance that the adapter serves.
    const QString& EventName() const { return eventName_; }
    void SetEventName(const QString& AEventName) { eventName_ = AEventName; }

private:
    platform::TObject* instance_;
    TfsProcVariable* handler_;
    QString eventName_;
};

// An event kind: how to make its adapter, and how the host stores an adapter
// as the instance's handler of the named event (nullptr clears it). The host
// keeps the adapter's handle, since the adapter lives in the script's table
// and goes when the script is cleared.
struct TfsEventClass {
    std::function<std::unique_ptr<TfsCustomEvent>(platform::TObject*, TfsProcVariable*)> Create;
    std::function<void(platform::TObject* Instance, const QString& EventName, TfsCustomEvent* Adapter)> Store;
};

class TfsEventHelper : public TfsCustomHelper {
public:
    TfsEventHelper(const QString& AName, const platform::TClassInfo* AClassRef, TfsEventClass AEvent);
    Variant GetValue() override;
    void SetValue(const Variant& value) override;

private:
    const platform::TClassInfo* classRef_;
    TfsEventClass event_;
};

// "__StringHelper": one character of a string value by its 1-based index.
class TfsStringHelper : public TfsCustomHelper {
public:
    TfsStringHelper();
    Variant GetValue() override;
    void SetValue(const Variant& value) override;
};

// The element accessor of an array; DimCount -1 makes "__ArrayHelper", which
// indexes a Variant array at run time with one to three indices.
class TfsArrayHelper : public TfsCustomHelper {
public:
    TfsArrayHelper(const QString& AName, int DimCount, TfsVarType Typ, const QString& TypeName);
    Variant GetValue() override;
    void SetValue(const Variant& value) override;

private:
    std::vector<int> Indices() const;
};

// A member of an automation object. There is no automation here, so every
// use raises the "OLE error" message with the reason.
class TfsOLEHelper : public TfsCustomHelper {
public:
    explicit TfsOLEHelper(const QString& AName);
    Variant GetValue() override;
    void SetValue(const Variant& value) override;
};

// Raises the "OLE error" exception for a member that cannot be reached.
[[noreturn]] void fsRaiseOLEError(const QString& memberName);

class TfsClassVariable : public TfsCustomVariable {
public:
    // Imports the published properties of the class.
    TfsClassVariable(const platform::TClassInfo& AClass, const QString& Ancestor, TfsScript* AProgram);
    ~TfsClassVariable() override;

    // A class name used as a value: a new instance (no cast operand) or the
    // cast operand unchanged.
    Variant GetValue() override;

    TfsMethodHelper* AddMethod(const QString& Syntax, TfsCallMethodNewEvent CallEvent);
    TfsMethodHelper* AddMethod(const QString& Syntax, TfsCallMethodEvent CallEvent);
    TfsMethodHelper* AddConstructor(const QString& Syntax, TfsCallMethodNewEvent CallEvent);
    TfsMethodHelper* AddConstructor(const QString& Syntax, TfsCallMethodEvent CallEvent);
    TfsPropertyHelper* AddProperty(const QString& Name, const QString& Typ, TfsGetValueEvent GetEvent,
                                   TfsSetValueEvent SetEvent = nullptr);
    TfsPropertyHelper* AddPropertyEx(const QString& Name, const QString& Typ, TfsGetValueNewEvent GetEvent,
                                     TfsSetValueNewEvent SetEvent = nullptr);
    TfsMethodHelper* AddIndexProperty(const QString& Name, const QString& Params, const QString& Typ,
                                      TfsCallMethodNewEvent CallEvent, bool AReadOnly = false);
    TfsMethodHelper* AddIndexProperty(const QString& Name, const QString& Params, const QString& Typ,
                                      TfsCallMethodEvent CallEvent, bool AReadOnly = false);
    TfsMethodHelper* AddDefaultProperty(const QString& Name, const QString& Params, const QString& Typ,
                                        TfsCallMethodNewEvent CallEvent, bool AReadOnly = false);
    TfsMethodHelper* AddDefaultProperty(const QString& Name, const QString& Params, const QString& Typ,
                                        TfsCallMethodEvent CallEvent, bool AReadOnly = false);
    TfsEventHelper* AddEvent(const QString& Name, TfsEventClass AEvent);
    TfsComponentHelper* AddComponentMember(platform::TComponent* Component);
    // The member of that name here or in an ancestor, or none.
    TfsCustomHelper* Find(const QString& Name) const;

    // How instances are made; the class's virtual constructor unless a
    // binding supplies its own.
    void SetFactory(std::function<std::unique_ptr<platform::TObject>()> factory) { factory_ = std::move(factory); }

    const QString& Ancestor() const { return ancestor_; }
    const platform::TClassInfo* ClassRef() const { return classRef_; }
    TfsCustomHelper* DefProperty() const { return defProperty_; }
    void SetDefProperty(TfsCustomHelper* value) { defProperty_ = value; }
    TfsCustomHelper* Members(int Index) const { return members_.at(size_t(Index)).get(); }
    int MembersCount() const { return int(members_.size()); }
    TfsScript* Program() const { return program_; }

private:
    template <class T>
    T* AddMember(std::unique_ptr<T> member);
    QString IndexPropertySyntax(const QString& Name, const QString& Params, const QString& Typ) const;

    QString ancestor_;
    const platform::TClassInfo* classRef_;
    TfsCustomHelper* defProperty_ = nullptr;
    std::vector<std::unique_ptr<TfsCustomHelper>> members_;
    TfsScript* program_;
    std::function<std::unique_ptr<platform::TObject>()> factory_;
};

} // namespace vizadivive
