/*
 * Gives scripts their view of host objects: a member access becomes a read or write of a published
 * property or a call into a host call-back, and array elements and characters of texts work the
 * same way. The caller first places the parent value and the argument values in a helper, then
 * calls GetValue or SetValue, which turns the parent's handle into a live object before it reaches
 * the host. Objects travel in Variants as handles, with nil as 0. TfsClassVariable owns the
 * helpers of one class, creates instances that its script adopts, and continues a name search
 * through the ancestor's class.
 */
#include "vizadivive/script/script_classes.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/components.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/names.h"
#include "vizadivive/script/event_adapters.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_tools.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <climits>

namespace vizadivive {

using platform::TClassInfo;
using platform::TObject;
using platform::TTypeKind;

// Null, empty and handle 0 all mean nil and give nullptr. A handle that no longer leads to an
// object raises instead, so a script that keeps a reference to a freed object gets an error rather
// than a nil it could take for a valid answer.
platform::TObject* fsObjectOf(const Variant& value)
{
    if (value.IsNull() || value.IsEmpty())
        return nullptr;
    const quint64 handle = value.AsObjectHandle();
    if (handle == 0)
        return nullptr;
    TObject* object = platform::ObjectFromHandle(handle);
    if (!object)
        throw platform::EAccessViolation(
            QStringLiteral("Invalid object reference: %1 is not a live object").arg(handle));
    return object;
}

// Nil is returned as the integer 0, not as Null. The cast in TfsClassVariable::GetValue depends on
// the difference: 0 is a given argument, Null is a missing one.
Variant fsObjectValue(const platform::TObject* object)
{
    return object ? Variant::FromObject(object) : Variant(0);
}

TObject* TfsCustomHelper::MemberInstance(const TClassInfo* classRef) const
{
    TObject* instance = fsObjectOf(parentValue_);
    // A null classRef marks a global function, which needs no instance. For a class member nil
    // stops here, before a call-back or property accessor could use it. A handle to a dead object
    // has already raised in fsObjectOf, whatever classRef is.
    if (!instance && classRef)
        throw platform::EAccessViolation(QStringLiteral("Cannot use %1 of a nil object").arg(Name()));
    return instance;
}

// --------------------------------------------------------- TfsPropertyHelper

namespace {

// Keeps ordinals in a plain int while they fit: 2147483647 stays an int, 2147483648 becomes a
// 64-bit value.
Variant OrdinalValue(qint64 value)
{
    return value >= INT_MIN && value <= INT_MAX ? Variant(int(value)) : Variant(value);
}

Variant ReadPublished(const TObject& instance, const platform::TPropInfo& prop)
{
    switch (prop.Kind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet: return OrdinalValue(prop.GetOrd(instance));
    // Stays 64-bit even for small values, unlike the ordinals above.
    case TTypeKind::tkInt64: return Variant(prop.GetOrd(instance));
    case TTypeKind::tkClass: return fsObjectValue(prop.GetObject(instance));
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar: return Variant(QString(QChar(char16_t(prop.GetOrd(instance)))));
    case TTypeKind::tkFloat: return Variant(prop.GetFloat(instance));
    case TTypeKind::tkString:
    // Tagged varString, so the value keeps the 8-bit string kind of the property instead of
    // turning into a wide string.
    case TTypeKind::tkLString: return Variant::FromString(prop.GetStr(instance), platform::varString);
    case TTypeKind::tkWString:
    case TTypeKind::tkUString: return Variant(prop.GetStr(instance));
    default: return Variant::Null();
    }
}

// A longer text is cut to its first character, so "abc" gives "a". An empty text has no character
// to give and raises.
QChar FirstCharOf(const Variant& value)
{
    const QString text = value.AsString();
    if (text.isEmpty())
        throw platform::EConvertError(QStringLiteral("Cannot assign an empty text to a character"));
    return text.at(0);
}

void WritePublished(TObject& instance, const platform::TPropInfo& prop, const Variant& value, TfsVarType memberKind)
{
    switch (prop.Kind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
        // Boolean properties are enumerations in the type information, so the property kind alone
        // cannot tell them apart. memberKind, worked out once by PublishedKind, selects the
        // comparison with True; a value that does not equal True is stored as 0.
        if (memberKind == fvtBool)
            prop.SetOrd(instance, value == Variant(true) ? 1 : 0);
        else
            prop.SetOrd(instance, value.AsInteger());
        break;
    case TTypeKind::tkInt64: prop.SetOrd(instance, value.AsInt64()); break;
    case TTypeKind::tkClass: prop.SetObject(instance, fsObjectOf(value)); break;
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar: prop.SetOrd(instance, FirstCharOf(value).unicode()); break;
    case TTypeKind::tkFloat: prop.SetFloat(instance, value.AsDouble()); break;
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
        // The round trip through the ANSI code page leaves in the text just what an 8-bit string
        // can hold, so the property does not receive characters its declared type cannot
        // represent.
        prop.SetStr(instance, platform::AnsiToUnicode(platform::UnicodeToAnsi(value.AsString())));
        break;
    case TTypeKind::tkWString:
    case TTypeKind::tkUString: prop.SetStr(instance, value.AsString()); break;
    default: break;
    }
}

} // namespace

TfsPropertyHelper::TfsPropertyHelper(const QString& AName, TfsVarType ATyp, const QString& ATypeName,
                                     const TClassInfo* AClassRef)
    : TfsCustomHelper(AName, ATyp, ATypeName), classRef_(AClassRef)
{
}

Variant TfsPropertyHelper::GetValue()
{
    TObject* instance = MemberInstance(classRef_);
    Variant value = Variant::Null();
    if (isPublished_ && instance) {
        // The look-up uses the class of the actual instance, not the class the member was
        // registered on. A name that the instance's class does not publish leaves the value Null.
        if (const platform::TPropInfo* prop = instance->ClassInfo().FindProperty(Name()))
            value = ReadPublished(*instance, *prop);
    } else if (onGetValue_) {
        value = onGetValue_(instance, classRef_, UppercaseName());
    } else if (onGetValueNew_) {
        value = onGetValueNew_(instance, classRef_, UppercaseName(), this);
    }
    // Whatever the source returned, a Boolean member yields a real Boolean: Null and 0 become
    // False, and another number such as 5 becomes True.
    if (Typ() == fvtBool)
        value = Variant(!value.IsNull() && !(value == Variant(0)));
    return value;
}

void TfsPropertyHelper::SetValue(const Variant& value)
{
    // Assigning to a read-only property does nothing and raises nothing. As the test comes before
    // MemberInstance, even a nil parent goes unnoticed here.
    if (IsReadOnly())
        return;
    TObject* instance = MemberInstance(classRef_);
    if (isPublished_) {
        if (!instance)
            return;
        if (const platform::TPropInfo* prop = instance->ClassInfo().FindProperty(Name()))
            WritePublished(*instance, *prop, value, Typ());
    } else if (onSetValue_) {
        onSetValue_(instance, classRef_, UppercaseName(), value);
    } else if (onSetValueNew_) {
        onSetValueNew_(instance, classRef_, UppercaseName(), value, this);
    }
}

// ----------------------------------------------------------- TfsMethodHelper

TfsMethodHelper::TfsMethodHelper(const QString& Syntax, TfsScript* Script, const TClassInfo* AClassRef)
    : TfsMethodHelper(fsParseDeclaration(Syntax, Script), Syntax, AClassRef)
{
}

// The declaration must not be null, because the base class is initialised from it. It lives no
// longer than this constructor, so the parameters are copied instead of referenced.
TfsMethodHelper::TfsMethodHelper(std::unique_ptr<TfsCustomVariable> declaration, const QString& Syntax,
                                 const TClassInfo* AClassRef)
    : TfsCustomHelper(declaration->Name(), declaration->Typ(), declaration->TypeName())
    , classRef_(AClassRef)
    , syntax_(Syntax)
{
    SetIsMacro(declaration->IsMacro());
    // Methods start out read-only. AddIndexProperty sets the flag again after construction to open
    // a property for writing.
    SetIsReadOnly(true);
    for (int i = 0; i < declaration->Count(); ++i) {
        const TfsParamItem* p = declaration->Params(i);
        auto copy =
            std::make_unique<TfsParamItem>(p->Name(), p->Typ(), p->TypeName(), p->IsOptional(), p->IsVarParam());
        copy->SetDefValue(p->DefValue());
        AddParam(std::move(copy));
    }
}

// Calls the host with the arguments in a Variant array. For an assignment the new value follows
// the indices: a property with two indices passes elements 0 and 1 as indices and element 2 as the
// value. The qualified TfsCustomVariable::Params reaches the parameter items, since this class's
// own Params returns values.
Variant TfsMethodHelper::CallClassic(TObject* instance, const QString& name, const Variant* assigned)
{
    // A fresh argument array per call, so that a call-back that calls the
    // same member again cannot overwrite the arguments of the outer call.
    const int count = Count();
    std::vector<Variant> values;
    values.reserve(size_t(count) + 1);
    for (int i = 0; i < count; ++i)
        values.push_back(TfsCustomVariable::Params(i)->GetValue());
    if (assigned)
        values.push_back(*assigned);
    Variant array = platform::VarArrayOf(values);
    const Variant result = onCall_(instance, classRef_, name, array);
    // The call-back gets the array by reference and may replace it, so its shape is checked before
    // reading back: three parameters need a high bound of at least 2. Assignments skip this step,
    // because their arguments are indices and not var parameters to return.
    if (!assigned && array.IsArray() && platform::VarArrayHighBound(array, 1) >= count - 1) {
        for (int i = 0; i < count; ++i) {
            TfsParamItem* param = TfsCustomVariable::Params(i);
            if (param->IsVarParam())
                param->SetValue(platform::VarArrayGet(array, {i}));
        }
    }
    return result;
}

Variant TfsMethodHelper::GetValue()
{
    TObject* instance = MemberInstance(classRef_);
    // An indexed property shares one call-back for reading and writing, and the suffix tells it
    // which is meant: ITEMS.GET here, ITEMS.SET in SetValue. A plain method passes its bare name.
    const QString getter = indexMethod_ ? UppercaseName() + QStringLiteral(".GET") : QString();
    const QString& name = indexMethod_ ? getter : UppercaseName();
    if (onCall_)
        return CallClassic(instance, name, nullptr);
    if (onCallNew_)
        return onCallNew_(instance, classRef_, name, this);
    // With no call-back set, the member reads as 0.
    return Variant(0);
}

void TfsMethodHelper::SetValue(const Variant& value)
{
    // A plain method cannot be assigned to, and a read-only property ignores the value; both
    // return silently, before the instance is checked.
    if (!indexMethod_ || IsReadOnly())
        return;
    TObject* instance = MemberInstance(classRef_);
    const QString name = UppercaseName() + QStringLiteral(".SET");
    if (onCall_) {
        CallClassic(instance, name, &value);
    } else if (onCallNew_) {
        // The new-style call-back finds the assigned value through Params(Count()). The rollback
        // restores the previous value on return or exception, so a nested assignment to the same
        // member does not leave its value behind for the outer call.
        const QScopedValueRollback<Variant> assigned(setValue_, value);
        onCallNew_(instance, classRef_, name, this);
    }
}

// The position after the last parameter holds the value being assigned: with one index, Params(0)
// is the index and Params(1) the new value. Outside an assignment that position has no argument of
// the current call.
Variant TfsMethodHelper::Params(int Index) const
{
    if (Index == Count())
        return setValue_;
    return TfsCustomVariable::Params(Index)->GetValue();
}

void TfsMethodHelper::SetParams(int Index, const Variant& value)
{
    TfsCustomVariable::Params(Index)->SetValue(value);
}

// -------------------------------------------------------- TfsComponentHelper

TfsComponentHelper::TfsComponentHelper(platform::TComponent* Component)
    : TfsCustomHelper(Component->Name(), fvtClass, Component->ClassName()), component_(Component->Handle())
{
}

// The component is kept as a handle, not as a pointer. If it is destroyed while the script still
// knows it, using the value fails in fsObjectOf instead of reaching freed memory.
Variant TfsComponentHelper::GetValue()
{
    return Variant::FromObjectHandle(component_);
}

// ------------------------------------------------------------ TfsEventHelper

TfsEventHelper::TfsEventHelper(const QString& AName, const TClassInfo* AClassRef, TfsEventClass AEvent)
    : TfsCustomHelper(AName, fvtString, QString()), classRef_(AClassRef), event_(std::move(AEvent))
{
}

// An event reads as an empty text; the attached handler is not reported.
Variant TfsEventHelper::GetValue()
{
    return Variant(QString());
}

// The assigned value is the name of a script procedure, not a reference to it. The procedure is
// resolved now, so a later change of that name in the script does not affect the attachment.
void TfsEventHelper::SetValue(const Variant& value)
{
    TObject* instance = MemberInstance(classRef_);
    const QString text = platform::VarToStr(value);
    // Nil reaches this method as the integer 0, whose text is "0"; it detaches the handler by
    // storing a null adapter.
    if (text == QLatin1String("0")) {
        if (event_.Store)
            event_.Store(instance, Name(), nullptr);
        return;
    }
    // One error covers three cases: no script to search, an unknown name, and a name that belongs
    // to something other than a procedure.
    auto* handler = Prog() ? dynamic_cast<TfsProcVariable*>(Prog()->Find(text)) : nullptr;
    if (!handler)
        throw platform::Exception(fsMessages().SEventError);
    // An event without a Create function accepts a valid handler name and attaches nothing. The
    // name has been checked by then, so a wrong one still raises.
    if (!event_.Create)
        return;
    TfsCustomEvent* stored = fsEventAdapterFor(*Prog(), instance, Name(), handler, event_);
    if (event_.Store)
        event_.Store(instance, Name(), stored);
}

// ---------------------------------------------------- string and array helpers

namespace {

// Turns the script's index from 1 into the text's index from 0. In "abc" 1 to 3 become 0 to 2,
// while 0 and 4 raise; an empty text refuses every index.
int CheckedCharIndex(const QString& text, int index)
{
    if (index < 1 || index > text.size())
        throw platform::ERangeError(
            QStringLiteral("Range check error: index %1 is outside the text (1 to %2)").arg(index).arg(text.size()));
    return index - 1;
}

} // namespace

TfsStringHelper::TfsStringHelper() : TfsCustomHelper(QStringLiteral("__StringHelper"), fvtChar, QString())
{
    AddParam(std::make_unique<TfsParamItem>(QStringLiteral("Index"), fvtInt, QString(), false, false));
}

Variant TfsStringHelper::GetValue()
{
    const QString text = ParentValue().AsString();
    const int at = CheckedCharIndex(text, TfsCustomVariable::Params(0)->GetValue().AsInteger());
    return Variant(QString(text.at(at)));
}

// The character is replaced in a copy, and the whole text is then assigned back to the variable it
// came from. Without a ParentRef, as for the result of an expression, the changed copy is dropped.
// A bad index or an empty value raises before the variable is touched.
void TfsStringHelper::SetValue(const Variant& value)
{
    QString text = ParentValue().AsString();
    const int at = CheckedCharIndex(text, TfsCustomVariable::Params(0)->GetValue().AsInteger());
    text[at] = FirstCharOf(value);
    if (ParentRef())
        ParentRef()->SetValue(Variant(text));
}

TfsArrayHelper::TfsArrayHelper(const QString& AName, int DimCount, TfsVarType Typ, const QString& TypeName)
    : TfsCustomHelper(AName, Typ, TypeName)
{
    // A DimCount of -1 means the number of dimensions is not known beforehand. Three indices are
    // then declared, the first required and the other two optional, which covers the three
    // dimensions GetValue and SetValue accept. A DimCount of 2 gives two required indices.
    const int count = DimCount == -1 ? 3 : std::max(DimCount, 0);
    for (int i = 0; i < count; ++i) {
        const bool optional = DimCount == -1 && i > 0;
        AddParam(std::make_unique<TfsParamItem>(QStringLiteral("Index%1").arg(i), fvtInt, QString(), optional, false));
    }
}

std::vector<int> TfsArrayHelper::Indices() const
{
    std::vector<int> indices;
    for (int i = 0; i < Count(); ++i) {
        const Variant v = TfsCustomVariable::Params(i)->GetValue();
        // The first missing index ends the list, so 4, Null, 7 gives just 4; an index after a gap
        // is not moved into an earlier dimension.
        if (v.IsNull() || v.IsEmpty())
            break;
        indices.push_back(v.AsInteger());
    }
    return indices;
}

Variant TfsArrayHelper::GetValue()
{
    // The array held by the referenced variable comes first, so an element is read from the same
    // storage that SetValue changes. ParentValue serves values without such a variable.
    const Variant& array = ParentRef() && ParentRef()->PValue().IsArray() ? ParentRef()->PValue() : ParentValue();
    const int dims = platform::VarArrayDimCount(array);
    if (dims < 1 || dims > 3)
        return Variant::Null();
    std::vector<int> indices = Indices();
    // The index count must match the array's dimensions. Missing ones become 0 and surplus ones
    // are dropped: for two dimensions 4 becomes 4, 0, and for one dimension 4, 5 becomes 4.
    indices.resize(size_t(dims), 0);
    return platform::VarArrayGet(array, indices);
}

void TfsArrayHelper::SetValue(const Variant& value)
{
    if (!ParentRef())
        return;
    // A reference, not a copy: the element is changed inside the variable's own array, so nothing
    // has to be assigned back afterwards.
    Variant& array = ParentRef()->PValue();
    const int dims = platform::VarArrayDimCount(array);
    if (dims < 1 || dims > 3)
        return;
    std::vector<int> indices = Indices();
    indices.resize(size_t(dims), 0);
    platform::VarArrayPut(array, value, indices);
}

// -------------------------------------------------------------- TfsOLEHelper

void fsRaiseOLEError(const QString& memberName)
{
    throw platform::EOleError(QStringLiteral("OLE error 80004001: ") + memberName
                              + QStringLiteral(": Not implemented. Automation objects are not available here"));
}

TfsOLEHelper::TfsOLEHelper(const QString& AName) : TfsCustomHelper(AName, fvtVariant, QString()) {}

// There is no return statement because fsRaiseOLEError ends every call with an exception.
Variant TfsOLEHelper::GetValue()
{
    fsRaiseOLEError(Name());
}

void TfsOLEHelper::SetValue(const Variant&)
{
    fsRaiseOLEError(Name());
}

// ---------------------------------------------------------- TfsClassVariable

namespace {

// Gives the script type of a published property. Booleans are recognised by their type's name, as
// their kind is that of other enumerations. Sets count as fvtEnum because ReadPublished and
// WritePublished handle them as ordinals too. Kinds without a case of their own become integers.
TfsTypeRec PublishedKind(const platform::TPropInfo& prop)
{
    const platform::TTypeInfo& type = prop.PropType();
    switch (prop.Kind()) {
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar: return {fvtChar, QString()};
    case TTypeKind::tkEnumeration:
        if (platform::SameName(type.Name(), QStringLiteral("Boolean"))
            || platform::SameName(type.Name(), QStringLiteral("bool")))
            return {fvtBool, QString()};
        return {fvtEnum, type.Name()};
    case TTypeKind::tkFloat: return {fvtFloat, QString()};
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString: return {fvtString, QString()};
    case TTypeKind::tkSet: return {fvtEnum, type.Name()};
    case TTypeKind::tkClass: return {fvtClass, type.Name()};
    case TTypeKind::tkVariant: return {fvtVariant, QString()};
    case TTypeKind::tkInt64: return {fvtInt64, QString()};
    default: return {fvtInt, QString()};
    }
}

} // namespace

TfsClassVariable::TfsClassVariable(const TClassInfo& AClass, const QString& Ancestor, TfsScript* AProgram)
    : TfsCustomVariable(AClass.ClassName(), fvtClass, AClass.ClassName())
    , ancestor_(Ancestor)
    , classRef_(&AClass)
    , program_(AProgram)
{
    // The optional argument gives the class name two uses: with a value it is a cast, without one
    // it creates an instance. GetValue tells them apart by whether this parameter is Null.
    AddParam(std::make_unique<TfsParamItem>(QStringLiteral("Value"), fvtVariant, QString(), true, false));

    std::vector<const platform::TPropInfo*> props;
    for (const platform::TPropInfo* prop : AClass.Properties()) {
        // Method-typed properties are events. They need an adapter between host and script, so
        // they are left to AddEvent instead of becoming plain properties.
        if (prop->Kind() != TTypeKind::tkMethod)
            props.push_back(prop);
    }
    std::stable_sort(props.begin(), props.end(), [](const platform::TPropInfo* a, const platform::TPropInfo* b) {
        return platform::CompareNames(a->Name(), b->Name()) < 0;
    });
    for (const platform::TPropInfo* prop : props) {
        const TfsTypeRec kind = PublishedKind(*prop);
        auto member = std::make_unique<TfsPropertyHelper>(prop->Name(), kind.Typ, kind.TypeName, classRef_);
        member->SetIsPublished(true);
        member->SetIsReadOnly(!prop->HasSetter());
        AddMember(std::move(member));
    }
}

TfsClassVariable::~TfsClassVariable() = default;

// The class keeps ownership and the caller gets a plain pointer. It stays valid as members_ grows,
// since the vector moves the owning pointers and not the members. Members are appended, and Find
// takes the first match, so a published property wins over a member registered later under the
// same name.
template <class T>
T* TfsClassVariable::AddMember(std::unique_ptr<T> member)
{
    T* result = member.get();
    members_.push_back(std::move(member));
    return result;
}

Variant TfsClassVariable::GetValue()
{
    TfsParamItem* cast = Params(0);
    Variant value = cast->GetValue();
    // Cleared before use, so that the argument of one cast does not linger and turn the next
    // creation through this shared item into a cast.
    cast->SetValue(Variant::Null());
    if (!value.IsNull())
        return value;
    std::unique_ptr<TObject> instance;
    // A registered factory takes precedence over the class's own creation, which makes a component
    // without an owner.
    if (factory_)
        instance = factory_();
    else if (classRef_->CanCreate())
        instance.reset(classRef_->CreateComponent(nullptr));
    if (!instance)
        throw platform::EAbstractError(QStringLiteral("Cannot create an instance of %1").arg(Name()));
    // The script adopts the object before its handle is passed on, so the instance has an owner
    // even if the script never stores it.
    return fsObjectValue(program_->AdoptObject(std::move(instance)));
}

TfsMethodHelper* TfsClassVariable::AddMethod(const QString& Syntax, TfsCallMethodNewEvent CallEvent)
{
    auto m = std::make_unique<TfsMethodHelper>(Syntax, program_, classRef_);
    m->SetOnCallNew(std::move(CallEvent));
    return AddMember(std::move(m));
}

TfsMethodHelper* TfsClassVariable::AddMethod(const QString& Syntax, TfsCallMethodEvent CallEvent)
{
    auto m = std::make_unique<TfsMethodHelper>(Syntax, program_, classRef_);
    m->SetOnCall(std::move(CallEvent));
    return AddMember(std::move(m));
}

namespace {

// Rewrites a constructor as a function the declaration parser accepts: "constructor Create(AOwner:
// TComponent)" becomes "function Create(AOwner: TComponent): Constructor". The first word is
// dropped whatever it is.
QString ConstructorSyntax(const QString& syntax)
{
    const qsizetype blank = syntax.indexOf(QLatin1Char(' '));
    return QStringLiteral("function") + (blank < 0 ? QString() : syntax.mid(blank)) + QStringLiteral(": Constructor");
}

} // namespace

TfsMethodHelper* TfsClassVariable::AddConstructor(const QString& Syntax, TfsCallMethodNewEvent CallEvent)
{
    TfsMethodHelper* m = AddMethod(ConstructorSyntax(Syntax), std::move(CallEvent));
    // Marks the member as a constructor explicitly, whatever type the parser derived from the
    // result name.
    m->SetTyp(fvtConstructor);
    return m;
}

TfsMethodHelper* TfsClassVariable::AddConstructor(const QString& Syntax, TfsCallMethodEvent CallEvent)
{
    TfsMethodHelper* m = AddMethod(ConstructorSyntax(Syntax), std::move(CallEvent));
    m->SetTyp(fvtConstructor);
    return m;
}

TfsPropertyHelper* TfsClassVariable::AddProperty(const QString& Name, const QString& Typ, TfsGetValueEvent GetEvent,
                                                 TfsSetValueEvent SetEvent)
{
    auto p = std::make_unique<TfsPropertyHelper>(Name, fsTypeNameToVarType(Typ, program_), Typ, classRef_);
    // Must precede the move of SetEvent below, because a moved-from handler no longer tells
    // whether one was given. A property without a setter is read-only.
    p->SetIsReadOnly(!SetEvent);
    p->SetOnGetValue(std::move(GetEvent));
    p->SetOnSetValue(std::move(SetEvent));
    return AddMember(std::move(p));
}

TfsPropertyHelper* TfsClassVariable::AddPropertyEx(const QString& Name, const QString& Typ,
                                                   TfsGetValueNewEvent GetEvent, TfsSetValueNewEvent SetEvent)
{
    auto p = std::make_unique<TfsPropertyHelper>(Name, fsTypeNameToVarType(Typ, program_), Typ, classRef_);
    p->SetIsReadOnly(!SetEvent);
    p->SetOnGetValueNew(std::move(GetEvent));
    p->SetOnSetValueNew(std::move(SetEvent));
    return AddMember(std::move(p));
}

// Builds a function declaration from the index types, inventing parameter names. Cells with
// "Integer, Integer" and String gives "function Cells(p0: Integer; p1: Integer): String".
QString TfsClassVariable::IndexPropertySyntax(const QString& Name, const QString& Params, const QString& Typ) const
{
    QStringList list;
    const QStringList types = Params.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < types.size(); ++i)
        list << QStringLiteral("p%1: %2").arg(i).arg(types[i].trimmed());
    return QStringLiteral("function ") + Name + QLatin1Char('(') + list.join(QStringLiteral("; "))
        + QStringLiteral("): ") + Typ;
}

TfsMethodHelper* TfsClassVariable::AddIndexProperty(const QString& Name, const QString& Params, const QString& Typ,
                                                    TfsCallMethodNewEvent CallEvent, bool AReadOnly)
{
    TfsMethodHelper* m = AddMethod(IndexPropertySyntax(Name, Params, Typ), std::move(CallEvent));
    // This flag makes the helper add .GET and .SET to the name and lets SetValue reach the
    // call-back.
    m->SetIndexMethod(true);
    m->SetIsReadOnly(AReadOnly);
    return m;
}

TfsMethodHelper* TfsClassVariable::AddIndexProperty(const QString& Name, const QString& Params, const QString& Typ,
                                                    TfsCallMethodEvent CallEvent, bool AReadOnly)
{
    TfsMethodHelper* m = AddMethod(IndexPropertySyntax(Name, Params, Typ), std::move(CallEvent));
    m->SetIndexMethod(true);
    m->SetIsReadOnly(AReadOnly);
    return m;
}

TfsMethodHelper* TfsClassVariable::AddDefaultProperty(const QString& Name, const QString& Params, const QString& Typ,
                                                      TfsCallMethodNewEvent CallEvent, bool AReadOnly)
{
    TfsMethodHelper* m = AddIndexProperty(Name, Params, Typ, std::move(CallEvent), AReadOnly);
    // The default property is also an ordinary named member. A second registration moves this
    // pointer to the new member, while the earlier one can still be found by name.
    defProperty_ = m;
    return m;
}

TfsMethodHelper* TfsClassVariable::AddDefaultProperty(const QString& Name, const QString& Params, const QString& Typ,
                                                      TfsCallMethodEvent CallEvent, bool AReadOnly)
{
    TfsMethodHelper* m = AddIndexProperty(Name, Params, Typ, std::move(CallEvent), AReadOnly);
    defProperty_ = m;
    return m;
}

TfsEventHelper* TfsClassVariable::AddEvent(const QString& Name, TfsEventClass AEvent)
{
    return AddMember(std::make_unique<TfsEventHelper>(Name, classRef_, std::move(AEvent)));
}

TfsComponentHelper* TfsClassVariable::AddComponentMember(platform::TComponent* Component)
{
    return AddMember(std::make_unique<TfsComponentHelper>(Component));
}

// Searches this class before its ancestors, so a member hides one of the same name further up.
// Ancestors are resolved by name during each search, which allows an ancestor to be registered
// after its descendant. An ancestor that cannot be found ends the search with nullptr.
TfsCustomHelper* TfsClassVariable::Find(const QString& Name) const
{
    const TfsClassVariable* cls = this;
    // Bounded, so that a class registered as its own ancestor cannot loop.
    for (int depth = 0; cls && depth < 256; ++depth) {
        for (const auto& member : cls->members_) {
            if (platform::SameName(member->Name(), Name))
                return member.get();
        }
        cls = cls->program_ ? cls->program_->FindClass(cls->ancestor_) : nullptr;
    }
    return nullptr;
}

} // namespace vizadivive
