/*
 * Keeps the classes, members, functions, constants, records and script units that an interpreter
 * may use, and finds and calls the right one when a script reads, calls or assigns a name.
 * Registration fills typed lists and stamps a new generation number; the look-ups sort the
 * searched lists on demand, so registering may go on between calls. A read goes either to the
 * value before the dot or to the global names, then to source variables, and last to hooks.
 * Registered routines get their arguments checked and described before they run. A separate
 * process-wide table, shared by all adapters, tracks the objects scripts made, so that they can be
 * freed one by one, since a mark, or at the end.
 */
#include "zivurozuzidev/script/adapter_registry.h"
#include "platform/runtime/limits.h"

#include "platform/runtime/messages.h"
#include "platform/runtime/names.h"
#include "zivurozuzidev/script/interpreter_errors.h"

#include <QScopedValueRollback>
#include <atomic>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zivurozuzidev {

using platform::SameName;
using platform::TClassInfo;
using platform::TObject;
using platform::TPropInfo;
using platform::TTypeKind;

namespace {

// Entries are made shared from the start, because Assign puts the same entry into a second adapter
// and look-ups hand out references that can outlive the list.
template <class T, class... A>
std::shared_ptr<T> Entry(A&&... args)
{
    return std::make_shared<T>(std::forward<A>(args)...);
}

// Whether an entry of entryClass serves the value: an object of that class
// or a descendant, or that class itself as a class value.
bool Serves(const TClassInfo* entryClass, const TObject* object, const TClassInfo* classValue)
{
    // Plain functions are registered with a null class, so they serve no value and can't be picked
    // as a member.
    if (entryClass == nullptr)
        return false;
    // An object decides alone; the class value counts where there is no object.
    if (object != nullptr)
        return object->ClassInfo().InheritsFrom(*entryClass);
    // A class value has to be the entry's very class. With an entry for an ancestor, an instance
    // of a descendant is served, but the descendant's class value is not.
    return classValue == entryClass;
}

// Published properties, read and written by their kind.
bool ReadPublished(const TObject& object, const QString& name, Variant& value)
{
    // False, for an unknown name or a kind not handled below, leaves value untouched, and
    // GetOnValue then goes on to the registered getters.
    const TPropInfo* p = object.ClassInfo().FindProperty(name);
    if (p == nullptr)
        return false;
    switch (p->Kind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkEnumeration: {
        // An ordinal becomes the narrowest fitting Variant: 5 survives the trip through int and is
        // stored as int, while 3000000000 comes back from int as another number and so stays
        // 64-bit. Boolean is an enumeration too and is told apart by its type name.
        const qint64 n = p->GetOrd(object);
        if (SameName(p->PropType().Name(), QStringLiteral("Boolean")))
            value = Variant(n != 0);
        else
            value = n == qint64(int(n)) ? Variant(int(n)) : Variant(n);
        return true;
    }
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar: value = Variant(QString(QChar(char16_t(p->GetOrd(object))))); return true;
    case TTypeKind::tkFloat: value = Variant(p->GetFloat(object)); return true;
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString: value = Variant(p->GetStr(object)); return true;
    case TTypeKind::tkSet: value = ZsSetToVariant(qint32(p->GetOrd(object))); return true;
    case TTypeKind::tkClass: value = ZsObjectToVariant(p->GetObject(object)); return true;
    default: return false;
    }
}

bool WritePublished(TObject& object, const QString& name, const Variant& value)
{
    // A property without a setter counts as not found here, so that SetValue can still try a
    // setter registered under the same name.
    const TPropInfo* p = object.ClassInfo().FindProperty(name);
    if (p == nullptr || !p->HasSetter())
        return false;
    switch (p->Kind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkEnumeration:
        // A Boolean is turned into 1 or 0 by hand, so the stored ordinal doesn't depend on which
        // number a Variant gives for True.
        p->SetOrd(object, value.VarType() == platform::varBoolean ? (value.AsBoolean() ? 1 : 0) : value.AsInt64());
        return true;
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar: {
        // A character property takes the first character of the text: "abc" stores the code of
        // "a", 97, and an empty string stores 0 instead of reading past its end.
        const QString s = ZsVarAsType(value, platform::varString).AsString();
        p->SetOrd(object, s.isEmpty() ? 0 : s[0].unicode());
        return true;
    }
    case TTypeKind::tkFloat: p->SetFloat(object, value.AsDouble()); return true;
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString: p->SetStr(object, ZsVarAsType(value, platform::varString).AsString()); return true;
    // Going through an unsigned 32-bit number keeps a set whose top bit is on from being
    // sign-extended: the bits 0x80000000 are passed as 2147483648, not as a negative ordinal.
    case TTypeKind::tkSet: p->SetOrd(object, quint32(ZsVariantToSet(value))); return true;
    case TTypeKind::tkClass: p->SetObject(object, ZsVariantToObject(value)); return true;
    default: return false;
    }
}

// A direct-call method passes integers, objects, pointers, Booleans and
// smallints, and strings as its first two arguments; it returns nothing or
// one of those but strings.
bool PassesDirect(TVarType typ, int index)
{
    // The index counts from 0, so strings pass at positions 0 and 1 and are refused from position
    // 2 on. The object and pointer types are compared in the default branch because their codes
    // come from function calls and can't be case labels.
    switch (typ) {
    case platform::varSmallint:
    case platform::varInteger:
    case platform::varBoolean: return true;
    case platform::varOleStr:
    case platform::varString:
    case platform::varUString: return index < 2;
    default: return typ == ZsObjectVarType() || typ == ZsPointerVarType();
    }
}

bool ReturnsDirect(TVarType typ)
{
    // Type 0 stands for no result. Asking PassesDirect about index 2, which lies past the string
    // positions, reuses its list of simple types for results.
    return typ == 0 || (typ != platform::varOleStr && typ != platform::varString && typ != platform::varUString
                        && PassesDirect(typ, 2));
}

Variant DirectResult(const Variant& raw, TVarType resTyp)
{
    // The raw result is narrowed to the declared type. A raw 65535 becomes -1 as a smallint, and a
    // Boolean looks at the low byte alone, so 0x101 is True and 0x100 is False.
    switch (resTyp) {
    case 0: return Variant::Null();
    case platform::varSmallint: return Variant::FromSmallint(qint16(raw.AsInt64()));
    case platform::varInteger: return Variant(int(raw.AsInt64()));
    case platform::varBoolean: return Variant((raw.AsInt64() & 0xFF) != 0);
    default:
        // Objects stay objects: a handle as a bare number would be of no use.
        return resTyp == ZsPointerVarType() ? ZsPointerToVariant(ZsVariantToPointer(raw))
                                            : ZsVarAsType(raw, ZsObjectVarType());
    }
}

// The first entry of that name with a routine of the kind asked for that
// serves the value; descendants sort first, so it is the most specific.
const TZsInterpreterMethod* FindMember(const TZsInterpreterMethodList& list, const QString& identifier,
                                       const TObject* object, const TClassInfo* classValue, bool setter)
{
    // FindFirst needs a sorted list, which GetValue and SetValue see to before they get here. It
    // yields the start of the run of equal names that the loop then walks.
    int i = list.FindFirst(identifier);
    if (i < 0)
        return nullptr;
    for (; i < list.Count() && SameName(list.Items(i)->Identifier, identifier); ++i) {
        const auto* m = list.Item<TZsInterpreterMethod>(i);
        // A name alone is not enough: the loop passes over entries for unrelated classes and
        // entries without the routine asked for, until the name changes.
        if ((setter ? bool(m->SetFunc) : bool(m->GetFunc)) && Serves(m->FClassType, object, classValue))
            return m;
    }
    return nullptr;
}

// ---- objects script constructors made

struct ScriptObjects {
    // Objects held here belong to the table, keyed by their handle, and die when their entry is
    // dropped.
    std::unordered_map<quint64, std::unique_ptr<TObject>> adopted;
    // These are components that have an owner of their own. Handles are kept in place of pointers
    // because the owner may delete a component first, and a handle can be looked up again before
    // use.
    std::unordered_set<quint64> owned;
};

// Never destroyed by a static destructor: shut-down frees what it holds.
ScriptObjects& Made()
{
    static ScriptObjects* const made = new ScriptObjects;
    return *made;
}

// Returns the pointer by reference, so that ZsGlobalAdapter can fill it on first use and
// zsInterpreterShutdown can empty it again.
TZsInterpreterAdapter*& GlobalAdapter()
{
    static TZsInterpreterAdapter* global = nullptr;
    return global;
}

} // namespace

// The slots are zeroed first, so those beyond the given types hold 0 and not the types of an
// earlier call. Types beyond the array's size are dropped. A count of -1 lets Prepare accept any
// number of arguments.
void TZsInterpreterSignature::SetParams(int paramCount, const TZsParamTypes& paramTypes)
{
    ParamCount = paramCount;
    ParamTypes.fill(0);
    for (size_t i = 0; i < paramTypes.size() && i < ParamTypes.size(); ++i)
        ParamTypes[i] = paramTypes[i];
}

TZsInterpreterAdapter::~TZsInterpreterAdapter() = default;

void TZsInterpreterAdapter::Changed()
{
    // Numbers unique among all adapters, so that an answer remembered from
    // one adapter never passes for one of another.
    static std::atomic<quint64> counter{0};
    // Every registering or clearing method comes through here, so a caller that remembered an
    // answer together with its generation can tell that it may be out of date. The increment comes
    // first, which makes 1 the first number given out and leaves 0 free.
    generation_ = ++counter;
}

// Calls a function whose entry the caller already has, with the same steps as the function branch
// of GetGlobal but without a search by name and without touching lastResolution_.
bool TZsInterpreterAdapter::CallFunctionEntry(IZsInterpreter* interpreter, const TZsInterpreterMethod& function,
                                              TZsInterpreterArgs& args, Variant& value)
{
    Prepare(interpreter, function, function, function.Identifier, args);
    value = Variant();
    function.GetFunc(value, args);
    value = ZsScriptValue(value);
    return true;
}

// ---- registration ---------------------------------------------------------------

void TZsInterpreterAdapter::AddSrcUnitEx(const QString& identifier, const QString& source, const QString& usesList,
                                         void* data)
{
    Changed();
    // A unit may be registered by name first and get its text in a later call, so an existing
    // entry is completed instead of being doubled.
    auto* unit = static_cast<TZsInterpreterSrcUnit*>(srcUnitList_.IndexOf(QString(), identifier));
    if (unit == nullptr) {
        auto entry = Entry<TZsInterpreterSrcUnit>(QString(), identifier, data);
        unit = entry.get();
        srcUnitList_.Add(std::move(entry));
    }
    // The first text wins: once a unit has source, a later call for the same name changes neither
    // the text nor the list of used units.
    if (!unit->FSource.isEmpty())
        return;
    // Names are trimmed and blank parts dropped, so "A, ,B," gives the two units A and B.
    QStringList uses;
    for (const QString& name : usesList.split(u','))
        if (!name.trimmed().isEmpty())
            uses << name.trimmed();
    // Checked before the text is stored, so a unit refused for its uses list stays registered
    // without source.
    if (uses.size() > platform::MaxZsScriptUsedUnits)
        ZsRaiseError(zeInternal, -1, QStringLiteral("too many units used by %1").arg(identifier));
    unit->FSource = source;
    unit->FUsesList = uses;
}

void TZsInterpreterAdapter::AddExtUnitEx(const QString& identifier, void* data)
{
    Changed();
    // This list is searched from end to end and not sorted, so sorted_ can stay as it is.
    extUnitList_.Add(Entry<TZsInterpreterIdentifier>(QString(), identifier, data));
}

void TZsInterpreterAdapter::AddClassEx(const QString& unitName, const TClassInfo& classType, const QString& identifier,
                                       void* data)
{
    Changed();
    auto entry = Entry<TZsInterpreterClass>(unitName, identifier, data);
    // The address of the class info is kept, not a copy, so it has to live as long as the entry,
    // which may be shared with other adapters.
    entry->FClassType = &classType;
    classList_.Add(std::move(entry));
    sorted_ = false;
}

// The common path for getters, setters, indexed and default properties, and functions; what
// differs is the list, the class and which of the two routines is filled. The unit name stays
// empty here.
void TZsInterpreterAdapter::AddMember(TZsInterpreterIdentifierList& list, const TClassInfo* classType,
                                      const QString& identifier, TZsInterpreterAdapterGetValue getFunc,
                                      TZsInterpreterAdapterSetValue setFunc, int paramCount,
                                      const TZsParamTypes& paramTypes, TVarType resTyp, void* data)
{
    Changed();
    auto entry = Entry<TZsInterpreterMethod>(QString(), identifier, data);
    entry->FClassType = classType;
    entry->SetParams(paramCount, paramTypes);
    entry->ResTyp = resTyp;
    entry->GetFunc = std::move(getFunc);
    entry->SetFunc = std::move(setFunc);
    list.Add(std::move(entry));
    // The new entry may stand out of order, so the next GetValue or SetValue sorts before it
    // searches.
    sorted_ = false;
}

void TZsInterpreterAdapter::AddGetEx(const TClassInfo& classType, const QString& identifier,
                                     TZsInterpreterAdapterGetValue getFunc, int paramCount,
                                     const TZsParamTypes& paramTypes, TVarType resTyp, void* data)
{
    // Getters and setters go to separate lists, so one name can have both, with different
    // parameters.
    AddMember(getList_, &classType, identifier, std::move(getFunc), {}, paramCount, paramTypes, resTyp, data);
}

void TZsInterpreterAdapter::AddSetEx(const TClassInfo& classType, const QString& identifier,
                                     TZsInterpreterAdapterSetValue setFunc, int paramCount,
                                     const TZsParamTypes& paramTypes, void* data)
{
    AddMember(setList_, &classType, identifier, {}, std::move(setFunc), paramCount, paramTypes, 0, data);
}

void TZsInterpreterAdapter::AddIGetEx(const TClassInfo& classType, const QString& identifier,
                                      TZsInterpreterAdapterGetValue getFunc, int paramCount,
                                      const TZsParamTypes& paramTypes, TVarType resTyp, void* data)
{
    AddMember(iGetList_, &classType, identifier, std::move(getFunc), {}, paramCount, paramTypes, resTyp, data);
}

void TZsInterpreterAdapter::AddISetEx(const TClassInfo& classType, const QString& identifier,
                                      TZsInterpreterAdapterSetValue setFunc, int paramCount,
                                      const TZsParamTypes& paramTypes, void* data)
{
    AddMember(iSetList_, &classType, identifier, {}, std::move(setFunc), paramCount, paramTypes, 0, data);
}

void TZsInterpreterAdapter::AddIDGetEx(const TClassInfo& classType, TZsInterpreterAdapterGetValue getFunc,
                                       int paramCount, const TZsParamTypes& paramTypes, TVarType resTyp, void* data)
{
    // A default property has no name in the script, as in list[0], so the entry is registered with
    // an empty one and PrepareElement finds it by class alone.
    AddMember(idGetList_, &classType, QString(), std::move(getFunc), {}, paramCount, paramTypes, resTyp, data);
}

void TZsInterpreterAdapter::AddIDSetEx(const TClassInfo& classType, TZsInterpreterAdapterSetValue setFunc,
                                       int paramCount, const TZsParamTypes& paramTypes, void* data)
{
    AddMember(idSetList_, &classType, QString(), {}, std::move(setFunc), paramCount, paramTypes, 0, data);
}

void TZsInterpreterAdapter::AddIntfGetEx(const QString& iid, const QString& identifier,
                                         TZsInterpreterAdapterGetValue getFunc, int paramCount,
                                         const TZsParamTypes& paramTypes, TVarType resTyp, void* data)
{
    // An interface is told by its IID and not by class info, so these entries have a type of their
    // own and can't go through AddMember.
    Changed();
    auto entry = Entry<TZsInterpreterIntfMethod>(QString(), identifier, data);
    entry->IID = iid;
    entry->SetParams(paramCount, paramTypes);
    entry->ResTyp = resTyp;
    entry->GetFunc = std::move(getFunc);
    intfGetList_.Add(std::move(entry));
    sorted_ = false;
}

void TZsInterpreterAdapter::AddDGetEx(const TClassInfo& classType, const QString& identifier,
                                      TZsInterpreterDirectMethod getFunc, int paramCount,
                                      const TZsParamTypes& paramTypes, TVarType resTyp, quint8 callConvention,
                                      void* data)
{
    // Nothing about the convention or the types is checked here. CallDirect does that, so an entry
    // it can't serve raises its error when a script calls it, not at registration.
    Changed();
    auto entry = Entry<TZsInterpreterDMethod>(QString(), identifier, data);
    entry->FClassType = &classType;
    entry->SetParams(paramCount, paramTypes);
    entry->ResTyp = resTyp;
    entry->CallConvention = callConvention;
    entry->DirectFunc = std::move(getFunc);
    directGetList_.Add(std::move(entry));
}

void TZsInterpreterAdapter::AddFunctionEx(const QString& unitName, const QString& identifier,
                                          TZsInterpreterAdapterGetValue getFunc, int paramCount,
                                          const TZsParamTypes& paramTypes, TVarType resTyp, void* data)
{
    AddMember(functionList_, nullptr, identifier, std::move(getFunc), {}, paramCount, paramTypes, resTyp, data);
    // AddMember leaves the unit name empty, so it is filled in afterwards. This relies on the new
    // entry being the last one, and so has to come before any sorting.
    functionList_.Items(functionList_.Count() - 1)->UnitName = unitName;
}

void TZsInterpreterAdapter::AddRecEx(const QString& unitName, const QString& identifier, qint32 recordSize,
                                     const std::vector<TZsInterpreterRecField>& fields,
                                     TZsRecordCreateFunc createFunc, TZsRecordDestroyFunc destroyFunc,
                                     TZsRecordCopyFunc copyFunc, void* data)
{
    Changed();
    // This check and the one on the fields come before the entry is made, so a record that is
    // refused leaves nothing in the list.
    if (qsizetype(fields.size()) > platform::MaxZsScriptRecordFields)
        ZsRaiseError(zeInternal, -1, QStringLiteral("too many fields in record %1").arg(identifier));
    for (const TZsInterpreterRecField& f : fields) {
        // Variant and string fields are kept beside the bytes.
        const TVarType t = f.Typ;
        const bool boxed = t == 0 || t == platform::varVariant || t == platform::varOleStr || t == platform::varString;
        // A field may end exactly at the record's end: with a size of 8, a four-byte field at
        // offset 4 passes, since 4 + 4 is 8, and one at offset 5 is refused. A boxed field counts
        // as zero bytes. The sum is taken in 64 bits, so a huge offset can't wrap round and pass.
        if (f.Offset < 0 || qint64(f.Offset) + (boxed ? 0 : ZsTypeSize(t)) > recordSize)
            ZsRaiseError(zeInternal, -1, QStringLiteral("field %1 lies outside record %2").arg(f.Identifier, identifier));
    }
    auto entry = Entry<TZsInterpreterRecord>(unitName, identifier, data);
    entry->RecordSize = recordSize;
    entry->Fields = fields;
    entry->CreateFunc = std::move(createFunc);
    entry->DestroyFunc = std::move(destroyFunc);
    entry->CopyFunc = std::move(copyFunc);
    recordList_.Add(std::move(entry));
}

// Takes the first record registered under the name, whatever its unit. The result is a shared
// reference, so record values and record methods can keep the description after the list is
// cleared.
TZsRecordRef TZsInterpreterAdapter::FindRecord(const QString& recordType) const
{
    for (int i = 0; i < recordList_.Count(); ++i)
        if (SameName(recordList_.Items(i)->Identifier, recordType))
            return std::static_pointer_cast<const TZsInterpreterRecord>(recordList_.Shared(i));
    return nullptr;
}

void TZsInterpreterAdapter::AddRecGetEx(const QString& unitName, const QString& recordType, const QString& identifier,
                                        TZsInterpreterAdapterGetValue getFunc, int paramCount,
                                        const TZsParamTypes& paramTypes, TVarType resTyp, void* data)
{
    Changed();
    // The record has to be registered before its methods; an unknown type name raises an error
    // here, before any entry is made.
    TZsRecordRef record = FindRecord(recordType);
    if (record == nullptr)
        ZsRaiseError(zeRecordNotDefined, -1, recordType);
    auto entry = Entry<TZsInterpreterRecMethod>(unitName, identifier, data);
    entry->ZsInterpreterRecord = std::move(record);
    entry->SetParams(paramCount, paramTypes);
    entry->ResTyp = resTyp;
    entry->GetFunc = std::move(getFunc);
    recordGetList_.Add(std::move(entry));
}

void TZsInterpreterAdapter::AddRecSetEx(const QString& unitName, const QString& recordType, const QString& identifier,
                                        TZsInterpreterAdapterSetValue setFunc, int paramCount,
                                        const TZsParamTypes& paramTypes, void* data)
{
    Changed();
    TZsRecordRef record = FindRecord(recordType);
    if (record == nullptr)
        ZsRaiseError(zeRecordNotDefined, -1, recordType);
    auto entry = Entry<TZsInterpreterRecMethod>(unitName, identifier, data);
    // The method holds a reference to the record found now, but the look-ups compare the record's
    // name, so it also serves values whose holder reports the same type name.
    entry->ZsInterpreterRecord = std::move(record);
    entry->SetParams(paramCount, paramTypes);
    entry->SetFunc = std::move(setFunc);
    recordSetList_.Add(std::move(entry));
}

void TZsInterpreterAdapter::AddConstEx(const QString& unitName, const QString& identifier, const Variant& value,
                                       void* data)
{
    Changed();
    auto entry = Entry<TZsInterpreterConst>(unitName, identifier, data);
    // Converted once at registration, which lets GetGlobal hand out the stored value as it is.
    entry->Value = ZsScriptValue(value);
    constList_.Add(std::move(entry));
    sorted_ = false;
}

void TZsInterpreterAdapter::AddExtFunEx(const QString& unitName, const QString& identifier, qint64 dllInstance,
                                        const QString& dllName, const QString& functionName, qint32 functionIndex,
                                        int paramCount, const TZsParamTypes& paramTypes, TVarType resTyp, void* data)
{
    Changed();
    auto entry = Entry<TZsInterpreterExtFunction>(unitName, identifier, data);
    entry->DllInstance = dllInstance;
    entry->DllName = dllName;
    entry->FunctionName = functionName;
    entry->FunctionIndex = functionIndex;
    // The signature goes into a function description instead of the entry itself; GetGlobal builds
    // a signature from it when the name is called.
    TZsInterpreterFunctionDesc& d = entry->FFunctionDesc;
    d.FUnitName = unitName;
    d.FIdentifier = identifier;
    d.FParamCount = paramCount;
    for (size_t i = 0; i < paramTypes.size() && i < d.FParamTypes.size(); ++i)
        d.FParamTypes[i] = paramTypes[i];
    d.FResTyp = resTyp;
    extFunctionList_.Add(std::move(entry));
}

void TZsInterpreterAdapter::AddSrcFunEx(const TZsInterpreterFunctionDesc& desc, void* data)
{
    Changed();
    auto entry = Entry<TZsInterpreterSrcFunction>(desc.FUnitName, desc.FIdentifier, data);
    entry->FFunctionDesc = desc;
    // A second function of the same name is added beside the first, and FindSrcFunction, which
    // searches from the end, then prefers the newer one.
    srcFunctionList_.Add(std::move(entry));
}

void TZsInterpreterAdapter::AddHandlerEx(const QString& unitName, const QString& identifier,
                                         TZsEventClass eventClass, TZsEventCode code, void* data)
{
    Changed();
    auto entry = Entry<TZsInterpreterEventDesc>(unitName, identifier, data);
    // The identifier here is the name of an event type. NewEvent matches it, lets EventClass make
    // the event object and binds Code to it.
    entry->EventClass = std::move(eventClass);
    entry->Code = std::move(code);
    eventHandlerList_.Add(std::move(entry));
}

void TZsInterpreterAdapter::AddEventEx(const QString& unitName, const TClassInfo& classType,
                                       const QString& identifier, void* data)
{
    Changed();
    auto entry = Entry<TZsInterpreterEventName>(unitName, identifier, data);
    entry->FClassType = &classType;
    // Marks a name as an event of the class; IsEvent then answers for descendants as well.
    eventList_.Add(std::move(entry));
}

void TZsInterpreterAdapter::AddSrcVar(const QString& unitName, const QString& identifier, const QString& typ,
                                      TVarType vTyp, const Variant& value, TZsDataTypeRef dataType)
{
    Changed();
    srcVarList_.AddVar(unitName, identifier, typ, vTyp, value, std::move(dataType));
}

// ---- clearing and copying -------------------------------------------------------

void TZsInterpreterAdapter::Clear()
{
    ClearSource();
    ClearNonSource();
}

// Drops what came from script source and keeps the host's registrations, so another script can be
// loaded without registering them again.
void TZsInterpreterAdapter::ClearSource()
{
    Changed();
    srcUnitList_.Clear();
    srcFunctionList_.Clear();
    srcVarList_.Clear();
    // The class entries are shared and may live on elsewhere after the list lets go of them, so
    // their fields are emptied explicitly first.
    for (int i = 0; i < srcClassList_.Count(); ++i)
        srcClassList_.Item<TZsInterpreterClass>(i)->FClassFields.Clear();
    srcClassList_.Clear();
}

void TZsInterpreterAdapter::ClearNonSource()
{
    Changed();
    for (TZsInterpreterIdentifierList* list : std::initializer_list<TZsInterpreterIdentifierList*>{
             &extUnitList_, &getList_, &setList_, &iGetList_, &iSetList_, &idGetList_, &idSetList_, &intfGetList_,
             &directGetList_, &classList_, &constList_, &functionList_, &recordList_, &recordGetList_,
             &recordSetList_, &extFunctionList_, &eventHandlerList_, &eventList_})
        list->Clear();
    // The hooks go too, so a host that relies on them has to add them again after this.
    onGetList_.clear();
    onSetList_.clear();
    // Empty lists are in order, so the next look-up needs no sorting.
    sorted_ = true;
}

// Lists not named here, such as those for records, direct methods, default properties and source
// functions, are scanned in the order of registration. For source functions that order carries
// meaning, as the latest one wins.
void TZsInterpreterAdapter::SortLists()
{
    constList_.Sort();
    classList_.Sort();
    functionList_.Sort();
    getList_.Sort();
    intfGetList_.Sort();
    setList_.Sort();
    iGetList_.Sort();
    iSetList_.Sort();
    sorted_ = true;
}

// Adds the source's entries to what this adapter already has; to replace the content, call Clear
// first. Source variables, source classes and the hooks are not carried over.
void TZsInterpreterAdapter::Assign(const TZsInterpreterAdapter& source)
{
    Changed();
    // Sharing a list with itself would not end, since each added entry raises the count the loop
    // runs to.
    if (&source == this)
        return;
    // Source units change as they get their text, so they are registered
    // afresh; every other entry stays as registered and is shared.
    for (int i = 0; i < source.srcUnitList_.Count(); ++i) {
        const auto* unit = source.srcUnitList_.Item<TZsInterpreterSrcUnit>(i);
        // The uses list is joined with commas because AddSrcUnitEx splits it at commas again. If
        // this adapter already has text for the unit, its own text stays.
        AddSrcUnitEx(unit->Identifier, unit->FSource, unit->FUsesList.join(u','), unit->Data);
    }
    const auto share = [](TZsInterpreterIdentifierList& to, const TZsInterpreterIdentifierList& from) {
        // Both adapters end up holding the same entry, so clearing one of them leaves the other's
        // entries alive, and a change made to an entry shows in both.
        for (int i = 0; i < from.Count(); ++i)
            to.Add(from.Shared(i));
    };
    share(extUnitList_, source.extUnitList_);
    share(classList_, source.classList_);
    share(getList_, source.getList_);
    share(setList_, source.setList_);
    share(iGetList_, source.iGetList_);
    share(iSetList_, source.iSetList_);
    share(idGetList_, source.idGetList_);
    share(idSetList_, source.idSetList_);
    share(intfGetList_, source.intfGetList_);
    share(directGetList_, source.directGetList_);
    share(functionList_, source.functionList_);
    share(recordList_, source.recordList_);
    share(recordGetList_, source.recordGetList_);
    share(recordSetList_, source.recordSetList_);
    share(constList_, source.constList_);
    share(extFunctionList_, source.extFunctionList_);
    share(srcFunctionList_, source.srcFunctionList_);
    share(eventHandlerList_, source.eventHandlerList_);
    share(eventList_, source.eventList_);
    sorted_ = false;
}

// ---- look-up --------------------------------------------------------------------

void TZsInterpreterAdapter::BeforeDispatch(IZsInterpreter*, TZsInterpreterArgs&, void*) {}

// Runs before each registered routine called here. An error raised in it stops the call before the
// routine has had any effect.
void TZsInterpreterAdapter::Prepare(IZsInterpreter* interpreter, const TZsInterpreterIdentifier& entry,
                                    const TZsInterpreterSignature& signature, const QString& identifier,
                                    TZsInterpreterArgs& args)
{
    args.Identifier = identifier;
    // With a count of 2, one argument raises "not enough" and three raise "too many"; with -1 the
    // count isn't checked. The value being assigned by a setter travels separately and isn't
    // counted.
    if (signature.ParamCount != -1) {
        if (args.Count > signature.ParamCount)
            ZsRaiseError(zeTooManyParameters, -1);
        if (args.Count < signature.ParamCount)
            ZsRaiseError(zeNotEnoughParameters, -1);
    }
    args.Types = signature.ParamTypes;
    args.HasVars = false;
    // An argument counts as a var argument when it came from a named variable and the parameter is
    // declared as var. A literal passed to a var parameter has no name and doesn't set the flag.
    for (int i = 0; i < args.Count; ++i)
        if (!args.VarNames[size_t(i)].isEmpty() && (args.Types[size_t(i)] & ztfVarParam) != 0)
            args.HasVars = true;
    // Comes last, so that an override sees the identifier, types and HasVars already filled in,
    // along with the data given at registration.
    BeforeDispatch(interpreter, args, entry.Data);
}

bool TZsInterpreterAdapter::CallGetter(IZsInterpreter* interpreter, const TZsInterpreterMethodList& list,
                                       const QString& identifier, TZsInterpreterArgs& args, Variant& value,
                                       const TObject* object, const TClassInfo* classValue)
{
    // When no entry fits, args and value are left as they were, so the caller can go on to the
    // next kind of member.
    const TZsInterpreterMethod* m = FindMember(list, identifier, object, classValue, false);
    if (m == nullptr)
        return false;
    Prepare(interpreter, *m, *m, identifier, args);
    // Cleared so that a routine which sets no result yields an empty value and not what the
    // caller's variable held before.
    value = Variant();
    m->GetFunc(value, args);
    value = ZsScriptValue(value);
    return true;
}

bool TZsInterpreterAdapter::CallSetter(IZsInterpreter* interpreter, const TZsInterpreterMethodList& list,
                                       const QString& identifier, TZsInterpreterArgs& args, const Variant& value,
                                       const TObject* object, const TClassInfo* classValue)
{
    // The mirror of CallGetter, except that the value is passed to the routine unchanged.
    const TZsInterpreterMethod* m = FindMember(list, identifier, object, classValue, true);
    if (m == nullptr)
        return false;
    Prepare(interpreter, *m, *m, identifier, args);
    m->SetFunc(value, args);
    return true;
}

bool TZsInterpreterAdapter::CallDirect(IZsInterpreter* interpreter, const QString& identifier,
                                       TZsInterpreterArgs& args, Variant& value, TObject* object)
{
    // A direct method needs an instance to be called on, so a class value finds nothing here.
    if (object == nullptr)
        return false;
    // The list is not sorted by class, so of several entries that serve the object the one
    // registered first is taken.
    for (int i = 0; i < directGetList_.Count(); ++i) {
        const auto* m = directGetList_.Item<TZsInterpreterDMethod>(i);
        if (!SameName(m->Identifier, identifier) || !m->DirectFunc || !Serves(m->FClassType, object, nullptr))
            continue;
        // The flag is tested as a bit, so further bits in the convention don't matter. This check
        // and the type checks below run before Prepare, so an unsuitable entry raises its error
        // before BeforeDispatch is reached.
        if ((m->CallConvention & ccRegister) == 0)
            ZsRaiseError(zeDirectCallingConvention, -1, identifier);
        // An entry that takes any number of arguments has a count of -1, which skips this loop.
        for (int p = 0; p < m->ParamCount && p < platform::MaxZsScriptArguments; ++p)
            if (!PassesDirect(ZsBaseType(m->ParamTypes[size_t(p)]), p))
                ZsRaiseError(zeDirectArgumentType, -1, identifier);
        if (!ReturnsDirect(m->ResTyp))
            ZsRaiseError(zeDirectResultType, -1, identifier);
        Prepare(interpreter, *m, *m, identifier, args);
        value = DirectResult(m->DirectFunc(*object, args), m->ResTyp);
        return true;
    }
    return false;
}

bool TZsInterpreterAdapter::GetRecordMember(IZsInterpreter* interpreter, const QString& identifier,
                                            TZsInterpreterArgs& args, Variant& value)
{
    // The caller has to make sure that args.Obj is a record, as the holder is used without a test
    // for null.
    const TZsInterpreterRecHolder* holder = ZsRecordHolder(args.Obj);
    // Fields come before methods, so a method with the name of a field can't be reached.
    if (ZsRecordGetField(*holder, identifier, value))
        return true;
    for (int i = 0; i < recordGetList_.Count(); ++i) {
        const auto* m = recordGetList_.Item<TZsInterpreterRecMethod>(i);
        if (!m->GetFunc || !SameName(m->Identifier, identifier)
            || !SameName(m->ZsInterpreterRecord->Identifier, holder->RecordType()))
            continue;
        Prepare(interpreter, *m, *m, identifier, args);
        value = Variant();
        m->GetFunc(value, args);
        value = ZsScriptValue(value);
        return true;
    }
    return false;
}

bool TZsInterpreterAdapter::GetOnValue(IZsInterpreter* interpreter, const QString& identifier,
                                       TZsInterpreterArgs& args, Variant& value, bool indexed)
{
    if (args.ObjTyp == platform::varDispatch)
        ZsNotImplemented(QStringLiteral("Ole automation call"));
    if (ZsIsRecord(args.Obj)) {
        // Reading a record member doesn't use up the index, and the cleared flag leaves it to the
        // interpreter to apply it to the result.
        if (indexed)
            args.ReturnIndexed = false;
        return GetRecordMember(interpreter, identifier, args, value);
    }
    const bool isObject = ZsIsObject(args.Obj);
    const TClassInfo* classValue = ZsVariantToClass(args.Obj);
    // A value that is neither object, class nor record has no members here; GetValue still asks
    // the source variables and the hooks.
    if (!isObject && classValue == nullptr)
        return false;
    // Resolved once: every use of the handle takes the handle table's lock.
    TObject* object = isObject ? ZsVariantToObject(args.Obj) : nullptr;
    // An indexed getter takes the index as an argument, so it goes first, and ReturnIndexed
    // reports that the index has been used.
    if (indexed && CallGetter(interpreter, iGetList_, identifier, args, value, object, classValue)) {
        args.ReturnIndexed = true;
        return true;
    }
    // Read without the index, which the interpreter then applies to the value.
    std::optional<QScopedValueRollback<int>> noIndex;
    // For Items[2] with a plain getter Items, Count drops from 1 to 0, so Prepare accepts a getter
    // without parameters. The rollback restores 1 on every way out, exceptions included.
    if (indexed)
        noIndex.emplace(args.Count, 0);
    // A published property goes before a registered getter of the same name.
    if (object != nullptr && ReadPublished(*object, identifier, value))
        return true;
    if (CallGetter(interpreter, getList_, identifier, args, value, object, classValue))
        return true;
    // Built in for objects, but placed after the registered getters, so a class can register a
    // Free of its own.
    if (isObject && SameName(identifier, QStringLiteral("Free"))) {
        // An object the script didn't make belongs to someone else, and freeing it raises an
        // error. A null object is let through, which makes Free on nil do nothing.
        if (object != nullptr && !ZsFreeScriptObject(object))
            throw platform::EInvalidPointer(QString::fromLatin1(platform::SInvalidPointer));
        // The target is emptied, so args no longer refers to an object that is gone.
        args.Obj = Variant();
        args.ObjTyp = 0;
        value = Variant::Null();
        return true;
    }
    return CallDirect(interpreter, identifier, args, value, object);
}

bool TZsInterpreterAdapter::GetGlobal(IZsInterpreter* interpreter, const QString& identifier,
                                      TZsInterpreterArgs& args, Variant& value)
{
    // Classes go first, then nil and Null, so a constant or function registered under one of those
    // names stays hidden behind them.
    if (const int i = classList_.FindFirst(identifier); i >= 0) {
        if (args.Count > 1)
            ZsRaiseError(zeTooManyParameters, -1);
        // The bare class name yields the class itself, as needed for a constructor call or a class
        // test; with one argument the name acts as a cast.
        if (args.Count == 0) {
            value = ZsClassToVariant(classList_.Item<TZsInterpreterClass>(i)->FClassType);
        } else {
            // A cast: the argument as an object, a class staying a class.
            const Variant& arg = args.Values[0];
            value = ZsIsClass(arg) ? arg : ZsVarAsType(arg, ZsObjectVarType());
        }
        return true;
    }
    if (SameName(identifier, QStringLiteral("nil"))) {
        value = ZsPointerToVariant(0);
        return true;
    }
    if (SameName(identifier, QStringLiteral("Null"))) {
        value = Variant::Null();
        return true;
    }
    if (const int i = constList_.FindFirst(identifier); i >= 0) {
        const auto* c = constList_.Item<TZsInterpreterConst>(i);
        value = c->Value;
        // Notes which entry answered, so a caller can keep it and skip the search next time.
        // Classes, nil and Null note nothing.
        lastResolution_ = {TZsResolution::rkConst, c};
        return true;
    }
    if (const int i = functionList_.FindFirst(identifier); i >= 0) {
        const auto* f = functionList_.Item<TZsInterpreterMethod>(i);
        Prepare(interpreter, *f, *f, identifier, args);
        value = Variant();
        f->GetFunc(value, args);
        value = ZsScriptValue(value);
        // Noted after the call: the routine may have looked names up itself.
        lastResolution_ = {TZsResolution::rkFunction, f};
        return true;
    }
    if (!disableExternalFunctions_) {
        // With external functions disabled their names are passed over, and the search goes on as
        // if they weren't registered.
        for (int i = 0; i < extFunctionList_.Count(); ++i) {
            const auto* f = extFunctionList_.Item<TZsInterpreterExtFunction>(i);
            if (!SameName(f->Identifier, identifier))
                continue;
            // Prepare runs even though no call follows, so a wrong number of arguments is reported
            // as such. The final error names the routine by its index when it has no name: lib.dll
            // with index 7 gives "lib.dll.7".
            TZsInterpreterSignature signature;
            signature.ParamCount = f->FFunctionDesc.FParamCount;
            signature.ParamTypes = f->FFunctionDesc.FParamTypes;
            Prepare(interpreter, *f, signature, identifier, args);
            // This system loads no native code.
            ZsNotImplemented(f->DllName + u'.'
                             + (f->FunctionName.isEmpty() ? QString::number(f->FunctionIndex) : f->FunctionName));
        }
    }
    // A type name means a conversion when it has an argument. A bare Integer ends with false here,
    // and GetValue goes on to source variables and units.
    if (args.Count > 0) {
        const TVarType code = ZsTypeNameToVarType(identifier);
        if (code == 0)
            return false;
        if (args.Count > 1)
            ZsRaiseError(zeTooManyParameters, -1);
        // A type name as a function converts its argument: reinterpreting
        // the bits of a Variant would give garbage here.
        value = ZsVariantToType(args.Values[0], code);
        return true;
    }
    return false;
}

bool TZsInterpreterAdapter::GetValue(IZsInterpreter* interpreter, const QString& identifier,
                                     TZsInterpreterArgs& args, Variant& value)
{
    if (!sorted_)
        SortLists();
    // Reset first, so that a failed search doesn't leave the previous name's entry behind.
    lastResolution_ = {};
    args.Obj = ZsScriptValue(args.Obj);
    // A dispatch or unknown type counts as a target even if the value itself is empty, so such a
    // read isn't mistaken for a global name.
    const bool onValue =
        !args.Obj.IsEmpty() || args.ObjTyp == platform::varDispatch || args.ObjTyp == platform::varUnknown;
    // The two ways don't fall back on each other: in a.Count, a missing member Count is not looked
    // up among the global functions.
    if (onValue ? GetOnValue(interpreter, identifier, args, value, args.Indexed)
                : GetGlobal(interpreter, identifier, args, value))
        return true;
    // Source variables come after the registered names, so a variable named like a registered
    // constant or function is not reached by a plain read.
    if (srcVarList_.GetValue(identifier, value, args)) {
        // Noted for plain names alone, since an answer found behind a target isn't an answer for
        // the bare name.
        if (!onValue)
            lastResolution_ = {TZsResolution::rkSrcVar, srcVarList_.FindVar(QString(), identifier)};
        return true;
    }
    if (!onValue) {
        // A unit's name by itself yields the unit entry as an object. This comes after the
        // variables, so a variable named like a unit wins.
        if (const TZsInterpreterIdentifier* unit = srcUnitList_.IndexOf(QString(), identifier)) {
            value = ZsObjectToVariant(unit);
            return true;
        }
    }
    // Hooks run in list order, and the first to set done ends the search. The flag starts as false
    // for each one.
    for (const TZsInterpreterGetValue& hook : onGetList_) {
        bool done = false;
        hook(interpreter, identifier, value, args, done);
        if (done)
            return true;
    }
    return false;
}

bool TZsInterpreterAdapter::SetValue(IZsInterpreter* interpreter, const QString& identifier,
                                     TZsInterpreterArgs& args, const Variant& value)
{
    if (!sorted_)
        SortLists();
    lastResolution_ = {};
    args.Obj = ZsScriptValue(args.Obj);
    if (args.ObjTyp == platform::varDispatch)
        ZsNotImplemented(QStringLiteral("Ole automation call"));
    // A class value finds registered setters alone, as published properties belong to instances.
    const TClassInfo* classValue = ZsVariantToClass(args.Obj);
    if (ZsIsObject(args.Obj) || classValue != nullptr) {
        TObject* object = ZsIsObject(args.Obj) ? ZsVariantToObject(args.Obj) : nullptr;
        // The indexed setter goes first because it takes the index itself, which ReturnIndexed
        // then reports.
        if (args.Indexed && CallSetter(interpreter, iSetList_, identifier, args, value, object, classValue)) {
            args.ReturnIndexed = true;
            return true;
        }
        if (object != nullptr && WritePublished(*object, identifier, value))
            return true;
        if (CallSetter(interpreter, setList_, identifier, args, value, object, classValue))
            return true;
    } else if (TZsInterpreterRecHolder* holder = ZsRecordHolder(args.Obj)) {
        // As in reading, a field goes before a setter registered under its name.
        if (ZsRecordSetField(*holder, identifier, value))
            return true;
        for (int i = 0; i < recordSetList_.Count(); ++i) {
            const auto* m = recordSetList_.Item<TZsInterpreterRecMethod>(i);
            if (!m->SetFunc || !SameName(m->Identifier, identifier)
                || !SameName(m->ZsInterpreterRecord->Identifier, holder->RecordType()))
                continue;
            Prepare(interpreter, *m, *m, identifier, args);
            m->SetFunc(value, args);
            return true;
        }
    }
    // Constants, functions and classes are not asked on assignment, so a name of theirs reaches
    // the source variables and then the hooks.
    if (srcVarList_.SetValue(identifier, value, args)) {
        lastResolution_ = {TZsResolution::rkSrcVar, srcVarList_.FindVar(QString(), identifier)};
        return true;
    }
    for (const TZsInterpreterSetValue& hook : onSetList_) {
        bool done = false;
        hook(interpreter, identifier, value, args, done);
        if (done)
            return true;
    }
    return false;
}

const TZsInterpreterMethod* TZsInterpreterAdapter::PrepareElement(IZsInterpreter* interpreter,
                                                                  const TZsInterpreterIdentifierList& list,
                                                                  const Variant& variable, TZsInterpreterArgs& args,
                                                                  bool setter)
{
    // Serves the default property behind a[i]. The target comes as a separate argument, so it is
    // written to args further down, once an entry is found; when none fits, args stays unchanged.
    const Variant target = ZsScriptValue(variable);
    const TObject* object = ZsIsObject(target) ? ZsVariantToObject(target) : nullptr;
    if (object == nullptr)
        return nullptr;
    // Scanned in the order of registration. If both a class and its ancestor have a default
    // property, the one registered first is used for the descendant's objects.
    for (int i = 0; i < list.Count(); ++i) {
        const auto* m = list.Item<TZsInterpreterMethod>(i);
        if (!(setter ? bool(m->SetFunc) : bool(m->GetFunc)) || !Serves(m->FClassType, object, nullptr))
            continue;
        args.Obj = target;
        args.ObjTyp = ZsObjectVarType();
        Prepare(interpreter, *m, *m, QString(), args);
        return m;
    }
    return nullptr;
}

bool TZsInterpreterAdapter::GetElement(IZsInterpreter* interpreter, const Variant& variable,
                                       TZsInterpreterArgs& args, Variant& value)
{
    // Prepare has already run when an entry comes back, so the routine can be called at once.
    const TZsInterpreterMethod* m = PrepareElement(interpreter, idGetList_, variable, args, false);
    if (m == nullptr)
        return false;
    value = Variant();
    m->GetFunc(value, args);
    value = ZsScriptValue(value);
    return true;
}

bool TZsInterpreterAdapter::SetElement(IZsInterpreter* interpreter, const Variant& variable,
                                       TZsInterpreterArgs& args, const Variant& value)
{
    const TZsInterpreterMethod* m = PrepareElement(interpreter, idSetList_, variable, args, true);
    if (m == nullptr)
        return false;
    m->SetFunc(value, args);
    return true;
}

bool TZsInterpreterAdapter::NewRecord(const QString& recordType, Variant& value)
{
    const TZsRecordRef record = FindRecord(recordType);
    if (record == nullptr)
        return false;
    // The new value is built from the shared description; an unknown type returned above and left
    // value as it was.
    value = ZsNewRecord(record);
    return true;
}

// The pointer belongs to the list entry and is good while that entry lives. To keep the function
// across a ClearSource, hold the reference FindSrcFunction returns.
const TZsInterpreterFunctionDesc* TZsInterpreterAdapter::FindFunDesc(const QString& unitName,
                                                                     const QString& identifier,
                                                                     const QString& classIdentifier) const
{
    const std::shared_ptr<const TZsInterpreterSrcFunction> found =
        FindSrcFunction(unitName, identifier, classIdentifier);
    return found ? &found->FFunctionDesc : nullptr;
}

std::shared_ptr<const TZsInterpreterSrcFunction> TZsInterpreterAdapter::FindSrcFunction(
    const QString& unitName, const QString& identifier, const QString& classIdentifier) const
{
    const auto find = [&](const QString& unit) -> std::shared_ptr<const TZsInterpreterSrcFunction> {
        // Runs from the last entry to the first: with three entries i is 2, 1, 0, and with none
        // the body isn't entered. An empty class or unit name matches any.
        for (int i = srcFunctionList_.Count(); i-- > 0;) {
            const TZsInterpreterFunctionDesc& d = srcFunctionList_.Item<TZsInterpreterSrcFunction>(i)->FFunctionDesc;
            if (SameName(d.FIdentifier, identifier)
                && (classIdentifier.isEmpty() || SameName(d.FClassIdentifier, classIdentifier))
                && (unit.isEmpty() || SameName(d.FUnitName, unit)))
                return std::static_pointer_cast<const TZsInterpreterSrcFunction>(srcFunctionList_.Shared(i));
        }
        return nullptr;
    };
    std::shared_ptr<const TZsInterpreterSrcFunction> found = find(unitName);
    // Another unit's function is accepted for a plain name, but not once a class is given, so a
    // method isn't taken from a class of the same name in a different unit.
    if (found == nullptr && !unitName.isEmpty() && classIdentifier.isEmpty())
        found = find(QString());
    return found;
}

QString TZsInterpreterAdapter::GetSrcUnitSource(const QString& unitName) const
{
    const auto* unit = static_cast<const TZsInterpreterSrcUnit*>(srcUnitList_.IndexOf(QString(), unitName));
    // An empty result means either an unknown unit or one registered without text; UnitExists
    // tells the two apart.
    return unit != nullptr ? unit->FSource : QString();
}

bool TZsInterpreterAdapter::UnitExists(const QString& unitName) const
{
    return srcUnitList_.IndexOf(QString(), unitName) != nullptr || extUnitList_.IndexOf(QString(), unitName) != nullptr;
}

bool TZsInterpreterAdapter::IsEvent(const TObject* obj, const QString& identifier) const
{
    if (obj == nullptr)
        return false;
    for (int i = 0; i < eventList_.Count(); ++i) {
        const auto* e = eventList_.Item<TZsInterpreterEventName>(i);
        if (SameName(e->Identifier, identifier) && Serves(e->FClassType, obj, nullptr))
            return true;
    }
    return false;
}

std::unique_ptr<TZsInterpreterEvent> TZsInterpreterAdapter::NewEvent(const QString& unitName,
                                                                    const QString& functionName,
                                                                    const QString& eventType,
                                                                    TObject* instance, IZsInterpreter* owner,
                                                                    const QString& propName,
                                                                    platform::TMethod& method)
{
    // Emptied first, so that an unknown event type leaves the caller with no method and not with
    // an old one.
    method = platform::TMethod();
    for (int i = 0; i < eventHandlerList_.Count(); ++i) {
        const auto* e = eventHandlerList_.Item<TZsInterpreterEventDesc>(i);
        if (!SameName(e->Identifier, eventType) || !e->EventClass)
            continue;
        // The caller owns the event object. The factory has to return one, as it is used at once
        // to make the method.
        std::unique_ptr<TZsInterpreterEvent> event = e->EventClass(owner, instance, unitName, functionName, propName);
        method = event->MakeMethod(e->Code);
        return event;
    }
    return nullptr;
}

void TZsInterpreterAdapter::AddSrcClass(std::shared_ptr<TZsInterpreterClass> item)
{
    Changed();
    srcClassList_.Add(std::move(item));
}

TZsInterpreterClass* TZsInterpreterAdapter::FindSrcClass(const QString& identifier) const
{
    // The list keeps its ownership, so the pointer is no longer good after ClearSource unless
    // someone else holds the class.
    return static_cast<TZsInterpreterClass*>(srcClassList_.IndexOf(QString(), identifier));
}

bool TZsInterpreterAdapter::SetRecord(Variant& value)
{
    TZsInterpreterRecHolder* holder = ZsRecordHolder(value);
    if (holder == nullptr)
        return false;
    // Ties the record value to the description this adapter has under the same type name. If there
    // is none, the holder keeps the one it had.
    TZsRecordRef record = FindRecord(holder->RecordType());
    if (record == nullptr)
        return false;
    holder->SetZsInterpreterRecord(std::move(record));
    return true;
}

// ---- the global adapter and shut-down ---------------------------------------------

TZsInterpreterAdapter& ZsGlobalAdapter()
{
    TZsInterpreterAdapter*& global = GlobalAdapter();
    // Made on first use. As shut-down resets the pointer, a call after it gets a new, empty
    // adapter.
    if (global == nullptr)
        global = new TZsInterpreterAdapter;
    return *global;
}

namespace {

// Objects a script made and has not freed are held to a limit, so a loop
// that makes them without end fails instead of taking the machine's memory.
void CheckScriptObjectRoom()
{
    const ScriptObjects& made = Made();
    // Both kinds count together. The test refuses at the limit itself: with a limit of 10, the
    // tenth object is still accepted and the eleventh is not.
    const qint64 held = qint64(made.adopted.size() + made.owned.size());
    if (held >= platform::MaxScriptObjects)
        throw platform::EOutOfMemory(
            QStringLiteral("脚本建立而未释放的对象已有 %1 个，不能再建立").arg(held));
}

} // namespace

Variant ZsAdoptObject(std::unique_ptr<TObject> object)
{
    // Checked while the parameter still owns the object, so that the error destroys it instead of
    // leaking it.
    if (object)
        CheckScriptObjectRoom();
    // The Variant is made while object still holds the pointer; after the move below, get() would
    // give null. A null object yields a nil value and takes no room.
    const Variant value = ZsObjectToVariant(object.get());
    if (object)
        Made().adopted.emplace(platform::HandleOf(object.get()), std::move(object));
    return value;
}

Variant ZsAdoptOwnedComponent(platform::TComponent* component)
{
    // A component that is already listed takes no further room, so handing it over again can't hit
    // the limit.
    if (component != nullptr && !Made().owned.contains(platform::HandleOf(component))) {
        try {
            CheckScriptObjectRoom();
        } catch (...) {
            // The component comes as a plain pointer and nobody would free it on failure, so it is
            // deleted before the error goes on.
            delete component;
            throw;
        }
    }
    if (component != nullptr)
        Made().owned.insert(platform::HandleOf(component));
    return ZsObjectToVariant(component);
}

bool ZsFreeScriptObject(TObject* object)
{
    ScriptObjects& made = Made();
    const quint64 handle = platform::HandleOf(object);
    if (const auto it = made.adopted.find(handle); it != made.adopted.end()) {
        // Moved out first, so the entry is gone from the table before the object dies at the end
        // of this block. A destructor that comes back to this table then finds it consistent.
        const std::unique_ptr<TObject> freed = std::move(it->second);
        made.adopted.erase(it);
        return true;
    }
    // Erasing comes before deleting for the same reason. False at the end means the object is not
    // one of the script's.
    if (made.owned.erase(handle) != 0) {
        delete object;
        return true;
    }
    return false;
}

// Hands an adopted object to the caller, who then has to free it. For a component with an owner
// the result is null, and its listing stays.
std::unique_ptr<TObject> ZsReleaseScriptObject(TObject* object)
{
    ScriptObjects& made = Made();
    const auto it = made.adopted.find(platform::HandleOf(object));
    if (it == made.adopted.end())
        return nullptr;
    std::unique_ptr<TObject> released = std::move(it->second);
    made.adopted.erase(it);
    return released;
}

void ZsFreeScriptObjects()
{
    ScriptObjects& made = Made();
    // The tables are emptied into locals before anything dies, so destructors that look into them
    // find nothing. The clear after the move gives the moved-from table a definite state. The
    // components are deleted in the loop, and the adopted objects follow when the function
    // returns.
    const auto adopted = std::move(made.adopted);
    made.adopted.clear();
    const auto owned = std::move(made.owned);
    made.owned.clear();
    for (quint64 handle : owned)
        delete platform::ObjectFromHandle(handle);
}

quint64 ZsScriptObjectsMark()
{
    // Handles only grow and are never reused, and a constructor's object
    // gets its handle as it is handed over: what is made after this probe
    // has a larger handle than the probe had.
    const TObject probe;
    // The probe dies on return, but its number remains as the mark for ZsFreeScriptObjectsSince.
    // With a mark of 100, objects 101 and 102 are freed later and 99 stays.
    return probe.Handle();
}

void ZsFreeScriptObjectsSince(quint64 mark)
{
    ScriptObjects& made = Made();
    // Gathered here and destroyed after the loops, because a destructor that changed the table
    // would upset the iteration.
    std::vector<std::unique_ptr<TObject>> adopted;
    for (auto it = made.adopted.begin(); it != made.adopted.end();) {
        if (it->first > mark) {
            adopted.push_back(std::move(it->second));
            it = made.adopted.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<quint64> owned;
    for (auto it = made.owned.begin(); it != made.owned.end();) {
        // The handle itself tells the age, so no separate record of the order of creation is
        // needed.
        if (*it > mark) {
            owned.push_back(*it);
            it = made.owned.erase(it);
        } else {
            ++it;
        }
    }
    // A component freed with its owner before its turn leaves a stale
    // handle, which names nothing.
    for (quint64 handle : owned)
        delete platform::ObjectFromHandle(handle);
}

void zsInterpreterShutdown()
{
    // The pointer is set to null before the adapter is deleted, so it doesn't point at a
    // half-destroyed one meanwhile.
    delete std::exchange(GlobalAdapter(), nullptr);
    ScriptObjects& made = Made();
    const auto adopted = std::move(made.adopted);
    made.adopted.clear();
    // Unlike ZsFreeScriptObjects, this forgets the components without deleting them and leaves
    // them to their owners. The adopted objects, held by the local above, are destroyed on return.
    made.owned.clear();
    ZsFreeVariantTypes();
}

} // namespace zivurozuzidev
