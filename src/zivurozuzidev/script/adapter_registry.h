#pragma once

#include "platform/runtime/components.h"
#include "zivurozuzidev/script/identifier_lists.h"
#include "zivurozuzidev/script/interpreter_args.h"
#include "zivurozuzidev/script/interpreter_events.h"
#include "zivurozuzidev/script/script_records.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

// The adapter registry: everything a script reaches that its text does not
// declare. Host classes with their properties, indexed properties, methods
// and constructors, global functions, constants, record types with their
// fields and methods, event-handler classes and host hooks are registered
// here, and found by name: a member by binary search in lists sorted once
// after registration, the entry of the object's most specific class first.
//
// One global adapter (ZsGlobalAdapter) receives what every adapter unit and
// the report model register at start-up; each interpreter owns a private
// one for what its scripts declare, asks it first, the global one second
// and its own host events last. Unknown names are no error here: the
// lookups answer false and the interpreter raises "Undeclared Identifier".
namespace zivurozuzidev {

// A getter, method or function: the result slot and the argument record.
using TZsInterpreterAdapterGetValue = std::function<void(Variant& result, TZsInterpreterArgs& args)>;
// A setter: the new value and the argument record (index arguments in Values).
using TZsInterpreterAdapterSetValue = std::function<void(const Variant& value, TZsInterpreterArgs& args)>;
// Host hooks, asked for names nothing else resolves; set done when answered.
using TZsInterpreterGetValue = std::function<void(IZsInterpreter* sender, const QString& identifier, Variant& value,
                                                  TZsInterpreterArgs& args, bool& done)>;
using TZsInterpreterSetValue = std::function<void(IZsInterpreter* sender, const QString& identifier,
                                                  const Variant& value, TZsInterpreterArgs& args, bool& done)>;
// A direct-call method: called with the object and the checked arguments;
// its raw result is converted by the registered result type.
using TZsInterpreterDirectMethod = std::function<Variant(platform::TObject& self, TZsInterpreterArgs& args)>;

using TZsParamTypes = std::vector<TVarType>;

// Calling conventions a direct-call method may be registered with; only
// the register convention is callable.
enum TZsCallConvention : quint8 {
    ccRegister = 1,
    ccPascal = 2,
    ccCdecl = 4,
    ccStdCall = 8,
    ccSafeCall = 16,
};

// How many arguments a routine takes (-1: any number), their types and
// the result type.
struct TZsInterpreterSignature {
    int ParamCount = 0;
    std::array<TVarType, platform::MaxZsScriptArguments> ParamTypes{};
    TVarType ResTyp = 0;

    void SetParams(int paramCount, const TZsParamTypes& paramTypes);
};

// Getters, setters, methods and constructors of a host class (and global
// functions, with no class).
class TZsInterpreterMethod : public TZsInterpreterIdentifier, public TZsInterpreterSignature {
public:
    using TZsInterpreterIdentifier::TZsInterpreterIdentifier;
    const platform::TClassInfo* EntryClass() const override { return FClassType; }

    const platform::TClassInfo* FClassType = nullptr;
    TZsInterpreterAdapterGetValue GetFunc;
    TZsInterpreterAdapterSetValue SetFunc;
};

class TZsInterpreterDMethod : public TZsInterpreterMethod {
public:
    using TZsInterpreterMethod::TZsInterpreterMethod;

    quint8 CallConvention = 0;
    TZsInterpreterDirectMethod DirectFunc;
};

class TZsInterpreterIntfMethod : public TZsInterpreterIdentifier, public TZsInterpreterSignature {
public:
    using TZsInterpreterIdentifier::TZsInterpreterIdentifier;

    QString IID;
    TZsInterpreterAdapterGetValue GetFunc;
};

// A host class under its script name; for script classes, their fields.
class TZsInterpreterClass : public TZsInterpreterIdentifier {
public:
    using TZsInterpreterIdentifier::TZsInterpreterIdentifier;
    const platform::TClassInfo* EntryClass() const override { return FClassType; }

    const platform::TClassInfo* FClassType = nullptr;
    TZsInterpreterVarList FClassFields;
};

class TZsInterpreterConst : public TZsInterpreterIdentifier {
public:
    using TZsInterpreterIdentifier::TZsInterpreterIdentifier;

    Variant Value;
};

class TZsInterpreterRecMethod : public TZsInterpreterIdentifier, public TZsInterpreterSignature {
public:
    using TZsInterpreterIdentifier::TZsInterpreterIdentifier;

    TZsRecordRef ZsInterpreterRecord;
    TZsInterpreterAdapterGetValue GetFunc;
    TZsInterpreterAdapterSetValue SetFunc;
};

class TZsInterpreterSrcFunction : public TZsInterpreterIdentifier {
public:
    using TZsInterpreterIdentifier::TZsInterpreterIdentifier;

    TZsInterpreterFunctionDesc FFunctionDesc;
};

// A function of a native library: registered and compiled, never called
// (this system loads no native code).
class TZsInterpreterExtFunction : public TZsInterpreterSrcFunction {
public:
    using TZsInterpreterSrcFunction::TZsInterpreterSrcFunction;

    qint64 DllInstance = 0;
    QString DllName;
    QString FunctionName;
    qint32 FunctionIndex = -1;
};

// An event name of a host class that scripts bind through setters.
class TZsInterpreterEventName : public TZsInterpreterIdentifier {
public:
    using TZsInterpreterIdentifier::TZsInterpreterIdentifier;
    const platform::TClassInfo* EntryClass() const override { return FClassType; }

    const platform::TClassInfo* FClassType = nullptr;
};

// The event class and handler that bind script procedures to event
// properties of one event type (the entry's name).
class TZsInterpreterEventDesc : public TZsInterpreterIdentifier {
public:
    using TZsInterpreterIdentifier::TZsInterpreterIdentifier;

    TZsEventClass EventClass;
    TZsEventCode Code;
};

class TZsInterpreterAdapter {
public:
    // owner is the interpreter of a private adapter, nullptr for the global one.
    explicit TZsInterpreterAdapter(IZsInterpreter* owner = nullptr) : owner_(owner) { Changed(); }
    virtual ~TZsInterpreterAdapter();
    TZsInterpreterAdapter(const TZsInterpreterAdapter&) = delete;
    TZsInterpreterAdapter& operator=(const TZsInterpreterAdapter&) = delete;

    IZsInterpreter* Owner() const { return owner_; }

    // ---- registration: each plain operation is its Ex twin without Data.
    void AddSrcUnit(const QString& identifier, const QString& source, const QString& usesList)
    {
        AddSrcUnitEx(identifier, source, usesList, nullptr);
    }
    // An existing unit of the name is reused; one that has source keeps it.
    void AddSrcUnitEx(const QString& identifier, const QString& source, const QString& usesList, void* data);
    void AddExtUnit(const QString& identifier) { AddExtUnitEx(identifier, nullptr); }
    void AddExtUnitEx(const QString& identifier, void* data);
    void AddClass(const QString& unitName, const platform::TClassInfo& classType, const QString& identifier)
    {
        AddClassEx(unitName, classType, identifier, nullptr);
    }
    void AddClassEx(const QString& unitName, const platform::TClassInfo& classType, const QString& identifier,
                    void* data);
    void AddGet(const platform::TClassInfo& classType, const QString& identifier, TZsInterpreterAdapterGetValue getFunc,
                int paramCount, const TZsParamTypes& paramTypes, TVarType resTyp)
    {
        AddGetEx(classType, identifier, std::move(getFunc), paramCount, paramTypes, resTyp, nullptr);
    }
    void AddGetEx(const platform::TClassInfo& classType, const QString& identifier,
                  TZsInterpreterAdapterGetValue getFunc, int paramCount, const TZsParamTypes& paramTypes,
                  TVarType resTyp, void* data);
    // paramCount counts only the index arguments.
    void AddSet(const platform::TClassInfo& classType, const QString& identifier, TZsInterpreterAdapterSetValue setFunc,
                int paramCount, const TZsParamTypes& paramTypes)
    {
        AddSetEx(classType, identifier, std::move(setFunc), paramCount, paramTypes, nullptr);
    }
    void AddSetEx(const platform::TClassInfo& classType, const QString& identifier,
                  TZsInterpreterAdapterSetValue setFunc, int paramCount, const TZsParamTypes& paramTypes, void* data);
    // Properties written Name[index].
    void AddIGet(const platform::TClassInfo& classType, const QString& identifier,
                 TZsInterpreterAdapterGetValue getFunc, int paramCount, const TZsParamTypes& paramTypes,
                 TVarType resTyp)
    {
        AddIGetEx(classType, identifier, std::move(getFunc), paramCount, paramTypes, resTyp, nullptr);
    }
    void AddIGetEx(const platform::TClassInfo& classType, const QString& identifier,
                   TZsInterpreterAdapterGetValue getFunc, int paramCount, const TZsParamTypes& paramTypes,
                   TVarType resTyp, void* data);
    void AddISet(const platform::TClassInfo& classType, const QString& identifier,
                 TZsInterpreterAdapterSetValue setFunc, int paramCount, const TZsParamTypes& paramTypes)
    {
        AddISetEx(classType, identifier, std::move(setFunc), paramCount, paramTypes, nullptr);
    }
    void AddISetEx(const platform::TClassInfo& classType, const QString& identifier,
                   TZsInterpreterAdapterSetValue setFunc, int paramCount, const TZsParamTypes& paramTypes, void* data);
    // The default indexed property: an index directly after an object.
    void AddIDGet(const platform::TClassInfo& classType, TZsInterpreterAdapterGetValue getFunc, int paramCount,
                  const TZsParamTypes& paramTypes, TVarType resTyp)
    {
        AddIDGetEx(classType, std::move(getFunc), paramCount, paramTypes, resTyp, nullptr);
    }
    void AddIDGetEx(const platform::TClassInfo& classType, TZsInterpreterAdapterGetValue getFunc, int paramCount,
                    const TZsParamTypes& paramTypes, TVarType resTyp, void* data);
    void AddIDSet(const platform::TClassInfo& classType, TZsInterpreterAdapterSetValue setFunc, int paramCount,
                  const TZsParamTypes& paramTypes)
    {
        AddIDSetEx(classType, std::move(setFunc), paramCount, paramTypes, nullptr);
    }
    void AddIDSetEx(const platform::TClassInfo& classType, TZsInterpreterAdapterSetValue setFunc, int paramCount,
                    const TZsParamTypes& paramTypes, void* data);
    void AddIntfGet(const QString& iid, const QString& identifier, TZsInterpreterAdapterGetValue getFunc,
                    int paramCount, const TZsParamTypes& paramTypes, TVarType resTyp)
    {
        AddIntfGetEx(iid, identifier, std::move(getFunc), paramCount, paramTypes, resTyp, nullptr);
    }
    void AddIntfGetEx(const QString& iid, const QString& identifier, TZsInterpreterAdapterGetValue getFunc,
                      int paramCount, const TZsParamTypes& paramTypes, TVarType resTyp, void* data);
    // callConvention is a set of TZsCallConvention flags.
    void AddDGet(const platform::TClassInfo& classType, const QString& identifier,
                 TZsInterpreterDirectMethod getFunc, int paramCount, const TZsParamTypes& paramTypes, TVarType resTyp,
                 quint8 callConvention)
    {
        AddDGetEx(classType, identifier, std::move(getFunc), paramCount, paramTypes, resTyp, callConvention, nullptr);
    }
    void AddDGetEx(const platform::TClassInfo& classType, const QString& identifier,
                   TZsInterpreterDirectMethod getFunc, int paramCount, const TZsParamTypes& paramTypes,
                   TVarType resTyp, quint8 callConvention, void* data);
    void AddFunction(const QString& unitName, const QString& identifier, TZsInterpreterAdapterGetValue getFunc,
                     int paramCount, const TZsParamTypes& paramTypes, TVarType resTyp)
    {
        AddFunctionEx(unitName, identifier, std::move(getFunc), paramCount, paramTypes, resTyp, nullptr);
    }
    void AddFunctionEx(const QString& unitName, const QString& identifier, TZsInterpreterAdapterGetValue getFunc,
                       int paramCount, const TZsParamTypes& paramTypes, TVarType resTyp, void* data);
    // Fields lie within recordSize bytes (else script error 2); absent
    // routines mean the registry sets up, frees and copies the data itself.
    void AddRec(const QString& unitName, const QString& identifier, qint32 recordSize,
                const std::vector<TZsInterpreterRecField>& fields, TZsRecordCreateFunc createFunc = {},
                TZsRecordDestroyFunc destroyFunc = {}, TZsRecordCopyFunc copyFunc = {})
    {
        AddRecEx(unitName, identifier, recordSize, fields, std::move(createFunc), std::move(destroyFunc),
                 std::move(copyFunc), nullptr);
    }
    void AddRecEx(const QString& unitName, const QString& identifier, qint32 recordSize,
                  const std::vector<TZsInterpreterRecField>& fields, TZsRecordCreateFunc createFunc,
                  TZsRecordDestroyFunc destroyFunc, TZsRecordCopyFunc copyFunc, void* data);
    // The record type must be registered first (else script error 31).
    void AddRecGet(const QString& unitName, const QString& recordType, const QString& identifier,
                   TZsInterpreterAdapterGetValue getFunc, int paramCount, const TZsParamTypes& paramTypes,
                   TVarType resTyp)
    {
        AddRecGetEx(unitName, recordType, identifier, std::move(getFunc), paramCount, paramTypes, resTyp, nullptr);
    }
    void AddRecGetEx(const QString& unitName, const QString& recordType, const QString& identifier,
                     TZsInterpreterAdapterGetValue getFunc, int paramCount, const TZsParamTypes& paramTypes,
                     TVarType resTyp, void* data);
    void AddRecSet(const QString& unitName, const QString& recordType, const QString& identifier,
                   TZsInterpreterAdapterSetValue setFunc, int paramCount, const TZsParamTypes& paramTypes)
    {
        AddRecSetEx(unitName, recordType, identifier, std::move(setFunc), paramCount, paramTypes, nullptr);
    }
    void AddRecSetEx(const QString& unitName, const QString& recordType, const QString& identifier,
                     TZsInterpreterAdapterSetValue setFunc, int paramCount, const TZsParamTypes& paramTypes,
                     void* data);
    void AddConst(const QString& unitName, const QString& identifier, const Variant& value)
    {
        AddConstEx(unitName, identifier, value, nullptr);
    }
    void AddConstEx(const QString& unitName, const QString& identifier, const Variant& value, void* data);
    void AddExtFun(const QString& unitName, const QString& identifier, qint64 dllInstance, const QString& dllName,
                   const QString& functionName, qint32 functionIndex, int paramCount, const TZsParamTypes& paramTypes,
                   TVarType resTyp)
    {
        AddExtFunEx(unitName, identifier, dllInstance, dllName, functionName, functionIndex, paramCount, paramTypes,
                    resTyp, nullptr);
    }
    void AddExtFunEx(const QString& unitName, const QString& identifier, qint64 dllInstance, const QString& dllName,
                     const QString& functionName, qint32 functionIndex, int paramCount,
                     const TZsParamTypes& paramTypes, TVarType resTyp, void* data);
    // A script function: its header and where its body lies.
    void AddSrcFun(const TZsInterpreterFunctionDesc& desc) { AddSrcFunEx(desc, nullptr); }
    void AddSrcFunEx(const TZsInterpreterFunctionDesc& desc, void* data);
    // identifier is the event type's name (TNotifyEvent …).
    void AddHandler(const QString& unitName, const QString& identifier, TZsEventClass eventClass, TZsEventCode code)
    {
        AddHandlerEx(unitName, identifier, std::move(eventClass), std::move(code), nullptr);
    }
    void AddHandlerEx(const QString& unitName, const QString& identifier, TZsEventClass eventClass, TZsEventCode code,
                      void* data);
    void AddEvent(const QString& unitName, const platform::TClassInfo& classType, const QString& identifier)
    {
        AddEventEx(unitName, classType, identifier, nullptr);
    }
    void AddEventEx(const QString& unitName, const platform::TClassInfo& classType, const QString& identifier,
                    void* data);
    // A unit-level variable; script error 111 when its unit has the name.
    void AddSrcVar(const QString& unitName, const QString& identifier, const QString& typ, TVarType vTyp,
                   const Variant& value, TZsDataTypeRef dataType);
    void AddOnGet(TZsInterpreterGetValue hook)
    {
        Changed();
        onGetList_.push_back(std::move(hook));
    }
    void AddOnSet(TZsInterpreterSetValue hook)
    {
        Changed();
        onSetList_.push_back(std::move(hook));
    }

    // ---- the lists
    const TZsInterpreterIdentifierList& SrcUnitList() const { return srcUnitList_; }
    const TZsInterpreterIdentifierList& ExtUnitList() const { return extUnitList_; }
    const TZsInterpreterMethodList& GetList() const { return getList_; }
    const TZsInterpreterMethodList& SetList() const { return setList_; }
    const TZsInterpreterMethodList& IGetList() const { return iGetList_; }
    const TZsInterpreterMethodList& ISetList() const { return iSetList_; }
    const TZsInterpreterIdentifierList& IDGetList() const { return idGetList_; }
    const TZsInterpreterIdentifierList& IDSetList() const { return idSetList_; }
    const TZsInterpreterIdentifierList& IntfGetList() const { return intfGetList_; }
    const TZsInterpreterIdentifierList& DirectGetList() const { return directGetList_; }
    const TZsInterpreterIdentifierList& ClassList() const { return classList_; }
    const TZsInterpreterIdentifierList& ConstList() const { return constList_; }
    const TZsInterpreterMethodList& FunctionList() const { return functionList_; }
    const TZsInterpreterIdentifierList& RecordList() const { return recordList_; }
    const TZsInterpreterIdentifierList& RecordGetList() const { return recordGetList_; }
    const TZsInterpreterIdentifierList& RecordSetList() const { return recordSetList_; }
    const TZsInterpreterIdentifierList& SrcFunctionList() const { return srcFunctionList_; }
    const TZsInterpreterIdentifierList& ExtFunctionList() const { return extFunctionList_; }
    const TZsInterpreterIdentifierList& EventHandlerList() const { return eventHandlerList_; }
    const TZsInterpreterIdentifierList& EventList() const { return eventList_; }
    const TZsInterpreterVarList& SrcVarList() const { return srcVarList_; }
    TZsInterpreterVarList& SrcVarList() { return srcVarList_; }
    const TZsInterpreterIdentifierList& SrcClassList() const { return srcClassList_; }

    bool DisableExternalFunctions() const { return disableExternalFunctions_; }
    void SetDisableExternalFunctions(bool value)
    {
        Changed();
        disableExternalFunctions_ = value;
    }
    bool Sorted() const { return sorted_; }

    // ---- clearing and copying
    // The source part, then the rest.
    virtual void Clear();
    // Source units and functions, unit variables and script classes.
    virtual void ClearSource();
    // Everything else, the host hooks included.
    virtual void ClearNonSource();
    // Sorts constants, classes, functions, getters, interface methods,
    // setters and indexed getters and setters.
    virtual void SortLists();
    // Every entry of source that has a registration operation, list by list.
    void Assign(const TZsInterpreterAdapter& source);

    // A number that changes with every registration and every clearing:
    // an interpreter that remembers where a name was found asks again once
    // it has changed.
    quint64 Generation() const { return generation_; }
    bool HasHooks() const { return !onGetList_.empty() || !onSetList_.empty(); }
    // What answered the last plain name GetValue or SetValue resolved: a
    // constant, a function or a unit variable (the entry), or something an
    // interpreter must ask for again every time (none).
    struct TZsResolution {
        enum TKind : quint8 { rkNone, rkConst, rkFunction, rkSrcVar };
        TKind Kind = rkNone;
        const void* Entry = nullptr;
    };
    const TZsResolution& LastResolution() const { return lastResolution_; }
    // Calls a function entry found before, as GetValue would.
    bool CallFunctionEntry(IZsInterpreter* interpreter, const TZsInterpreterMethod& function,
                           TZsInterpreterArgs& args, Variant& value);

    // ---- look-up
    // Called with an entry's Data before its routine runs.
    virtual void BeforeDispatch(IZsInterpreter* interpreter, TZsInterpreterArgs& args, void* data);
    // Reads a name: a member of args.Obj, or a global name.
    virtual bool GetValue(IZsInterpreter* interpreter, const QString& identifier, TZsInterpreterArgs& args,
                          Variant& value);
    virtual bool SetValue(IZsInterpreter* interpreter, const QString& identifier, TZsInterpreterArgs& args,
                          const Variant& value);
    // The default indexed property of an object value.
    virtual bool GetElement(IZsInterpreter* interpreter, const Variant& variable, TZsInterpreterArgs& args,
                            Variant& value);
    virtual bool SetElement(IZsInterpreter* interpreter, const Variant& variable, TZsInterpreterArgs& args,
                            const Variant& value);
    // A new record of a registered type.
    virtual bool NewRecord(const QString& recordType, Variant& value);
    // The newest script function of that name (and class, and unit, when
    // given; a unit that has none is searched again without the unit).
    virtual const TZsInterpreterFunctionDesc* FindFunDesc(const QString& unitName, const QString& identifier,
                                                          const QString& classIdentifier) const;
    // The same search, giving the entry itself: a caller keeps it while the
    // function runs, whatever the registry does meanwhile.
    std::shared_ptr<const TZsInterpreterSrcFunction> FindSrcFunction(const QString& unitName,
                                                                     const QString& identifier,
                                                                     const QString& classIdentifier) const;
    virtual QString GetSrcUnitSource(const QString& unitName) const;
    virtual bool UnitExists(const QString& unitName) const;
    // An event name registered for obj's class or an ancestor.
    virtual bool IsEvent(const platform::TObject* obj, const QString& identifier) const;
    // Binds a script procedure to an event property of instance: an object
    // of the event class registered first for eventType, and in method the
    // handler the property is to hold. The caller owns the object; freeing
    // it unbinds the procedure. nullptr and an empty method when no event
    // class handles the type.
    virtual std::unique_ptr<TZsInterpreterEvent> NewEvent(const QString& unitName, const QString& functionName,
                                                          const QString& eventType, platform::TObject* instance,
                                                          IZsInterpreter* owner, const QString& propName,
                                                          platform::TMethod& method);
    virtual void AddSrcClass(std::shared_ptr<TZsInterpreterClass> item);
    virtual TZsInterpreterClass* FindSrcClass(const QString& identifier) const;
    // Gives a record value the description of its type; false when it is
    // no record value or the type is not registered here.
    virtual bool SetRecord(Variant& value);
    // The record type of that name (registration order, ASCII case
    // ignored), or nullptr.
    TZsRecordRef FindRecord(const QString& recordType) const;

private:
    void Changed();
    // One member entry (getter or setter) into list; the lists are sorted
    // again before the next look-up.
    void AddMember(TZsInterpreterIdentifierList& list, const platform::TClassInfo* classType,
                   const QString& identifier, TZsInterpreterAdapterGetValue getFunc,
                   TZsInterpreterAdapterSetValue setFunc, int paramCount, const TZsParamTypes& paramTypes,
                   TVarType resTyp, void* data);
    bool GetOnValue(IZsInterpreter* interpreter, const QString& identifier, TZsInterpreterArgs& args,
                    Variant& value, bool indexed);
    bool GetGlobal(IZsInterpreter* interpreter, const QString& identifier, TZsInterpreterArgs& args, Variant& value);
    // object and classValue: the value whose member is used (one of them, or neither).
    bool CallGetter(IZsInterpreter* interpreter, const TZsInterpreterMethodList& list, const QString& identifier,
                    TZsInterpreterArgs& args, Variant& value, const platform::TObject* object,
                    const platform::TClassInfo* classValue);
    bool CallSetter(IZsInterpreter* interpreter, const TZsInterpreterMethodList& list, const QString& identifier,
                    TZsInterpreterArgs& args, const Variant& value, const platform::TObject* object,
                    const platform::TClassInfo* classValue);
    bool CallDirect(IZsInterpreter* interpreter, const QString& identifier, TZsInterpreterArgs& args,
                    Variant& value, platform::TObject* object);
    // The default indexed property's entry that serves variable, with args
    // prepared for its call; nullptr when none does.
    const TZsInterpreterMethod* PrepareElement(IZsInterpreter* interpreter, const TZsInterpreterIdentifierList& list,
                                               const Variant& variable, TZsInterpreterArgs& args, bool setter);
    bool GetRecordMember(IZsInterpreter* interpreter, const QString& identifier, TZsInterpreterArgs& args,
                         Variant& value);
    void Prepare(IZsInterpreter* interpreter, const TZsInterpreterIdentifier& entry,
                 const TZsInterpreterSignature& signature, const QString& identifier, TZsInterpreterArgs& args);

    IZsInterpreter* owner_;
    TZsInterpreterIdentifierList srcUnitList_;
    TZsInterpreterIdentifierList extUnitList_;
    TZsInterpreterMethodList getList_;
    TZsInterpreterMethodList setList_;
    TZsInterpreterMethodList iGetList_;
    TZsInterpreterMethodList iSetList_;
    TZsInterpreterIdentifierList idGetList_;
    TZsInterpreterIdentifierList idSetList_;
    TZsInterpreterIdentifierList intfGetList_;
    TZsInterpreterIdentifierList directGetList_;
    TZsInterpreterIdentifierList classList_;
    TZsInterpreterIdentifierList constList_;
    TZsInterpreterMethodList functionList_;
    TZsInterpreterIdentifierList recordList_;
    TZsInterpreterIdentifierList recordGetList_;
    TZsInterpreterIdentifierList recordSetList_;
    std::vector<TZsInterpreterGetValue> onGetList_;
    std::vector<TZsInterpreterSetValue> onSetList_;
    TZsInterpreterIdentifierList srcFunctionList_;
    TZsInterpreterIdentifierList extFunctionList_;
    TZsInterpreterIdentifierList eventHandlerList_;
    TZsInterpreterIdentifierList eventList_;
    TZsInterpreterVarList srcVarList_;
    TZsInterpreterIdentifierList srcClassList_;
    bool disableExternalFunctions_ = false;
    bool sorted_ = true;
    quint64 generation_ = 0;
    TZsResolution lastResolution_;
};

// The process-wide adapter, made on first use; shut-down frees it.
TZsInterpreterAdapter& ZsGlobalAdapter();

// ---- objects that script constructors make. A constructor hands its new
// object over here; Free then frees it, while objects the script merely
// reaches (report objects, pages, host components) refuse Free with
// EInvalidPointer. An object without owner stays the scripts' until a
// script frees it or shut-down comes; a component made with an owner is
// freed with its owner unless a script frees it first.
Variant ZsAdoptObject(std::unique_ptr<platform::TObject> object);
Variant ZsAdoptOwnedComponent(platform::TComponent* component);
// Frees an object a script constructor made; false for any other.
bool ZsFreeScriptObject(platform::TObject* object);
// Takes an object a script constructor made back from the scripts, for a
// new owner; nullptr for any other.
std::unique_ptr<platform::TObject> ZsReleaseScriptObject(platform::TObject* object);

// Frees every object script constructors made that is still alive; a
// host that runs many scripts alone (the fuzz driver) calls it between runs.
void ZsFreeScriptObjects();
// Where a run of a script starts among the objects scripts make: a run
// takes a mark as it starts and frees what it left behind as it ends, so
// objects a report's scripts make live as long as its build, not as long
// as the program.
quint64 ZsScriptObjectsMark();
// Frees every object script constructors made since the mark that is still
// alive; what was made before it stays.
void ZsFreeScriptObjectsSince(quint64 mark);

// The interpreter's shut-down: the global adapter, the objects scripts left
// behind, then the script value kinds.
void zsInterpreterShutdown();

} // namespace zivurozuzidev
