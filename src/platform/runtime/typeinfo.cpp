/*
 * Describes types, properties and classes at run time, so that values can be read, written and
 * turned into text by name. A TTypeInfo gives a type's kind and name, a TPropInfo joins such a
 * type to accessor functions, and a TClassInfo merges its own properties with those of its parent
 * into one list. Class descriptions are looked up by name in one mutex-guarded registry.
 * Descriptions refer to each other by address, so each has to stay in place while anything points
 * to it, and a parent must be complete before a descendant copies its list.
 */
#include "platform/runtime/typeinfo.h"

#include "platform/runtime/messages.h"
#include "platform/runtime/names.h"

#include <QHash>
#include <QMutex>

namespace platform {

// --- types -----------------------------------------------------------------

TTypeInfo TTypeInfo::Enumeration(QString name, QStringList identifiers)
{
    TTypeInfo t(TTypeKind::tkEnumeration, std::move(name));
    t.identifiers_ = std::move(identifiers);
    return t;
}

TTypeInfo TTypeInfo::Set(QString name, const TTypeInfo& elementType)
{
    TTypeInfo t(TTypeKind::tkSet, std::move(name));
    // Keeps the address, not a copy, so the element type must outlive the set type.
    t.compType_ = &elementType;
    return t;
}

TTypeInfo TTypeInfo::Method(QString name, TMethodKind kind, std::vector<TMethodParam> params, QString resultType)
{
    TTypeInfo t(TTypeKind::tkMethod, std::move(name));
    t.methodKind_ = kind;
    t.params_ = std::move(params);
    t.resultType_ = std::move(resultType);
    return t;
}

// Builds the declaration without a method name: TNotifyEvent gives "procedure (Sender: TObject);",
// and a parameterless function returning Integer gives "function : Integer;".
QString TTypeInfo::MethodHeader() const
{
    // Indexed by the numeric value of TMethodKind, so the order here must follow that enumeration.
    // The last two entries put no word in front.
    static const char* const kinds[] = {"procedure ",       "function ",       "constructor ", "destructor ",
                                        "class procedure ", "class function ", "",             ""};
    QString header = QLatin1String(kinds[int(methodKind_)]);
    for (size_t i = 0; i < params_.size(); ++i) {
        const TMethodParam& p = params_[i];
        header += i == 0 ? QStringLiteral("(") : QStringLiteral("; ");
        // The flags are tested independently, so a parameter with both pfConst and pfArray reads
        // "const array of ".
        if (p.flags & pfVar)
            header += QStringLiteral("var ");
        if (p.flags & pfConst)
            header += QStringLiteral("const ");
        if (p.flags & pfArray)
            header += QStringLiteral("array of ");
        if (p.flags & pfOut)
            header += QStringLiteral("out ");
        header += p.name + QStringLiteral(": ") + p.typeName;
    }
    if (!params_.empty())
        header += QLatin1Char(')');
    if (methodKind_ == TMethodKind::mkFunction || methodKind_ == TMethodKind::mkClassFunction)
        header += QStringLiteral(": ") + resultType_ + QLatin1Char(';');
    else
        header += QLatin1Char(';');
    return header;
}

// A value without an identifier comes back as its number: for Boolean, 1 gives "True" and 5 gives
// "5".
QString TTypeInfo::EnumName(qint64 value) const
{
    if (value >= 0 && value < identifiers_.size())
        return identifiers_.at(int(value));
    return QString::number(value);
}

// The position in the list is the ordinal value. The first match wins, and -1 reports an unknown
// identifier, which StringToSet turns into an exception.
int TTypeInfo::EnumValue(QStringView identifier) const
{
    for (int i = 0; i < identifiers_.size(); ++i)
        if (SameName(identifiers_.at(i), identifier))
            return i;
    return -1;
}

// Like the functions after it, returns a static built on the first call, so the type has one
// address for the whole run. That address can serve as its identity, as HoldsOrdinal does with the
// Boolean type.
const TTypeInfo& TypeInfoInteger()
{
    static const TTypeInfo t(TTypeKind::tkInteger, QStringLiteral("Integer"));
    return t;
}

const TTypeInfo& TypeInfoCardinal()
{
    static const TTypeInfo t(TTypeKind::tkInteger, QStringLiteral("Cardinal"));
    return t;
}

const TTypeInfo& TypeInfoInt64()
{
    static const TTypeInfo t(TTypeKind::tkInt64, QStringLiteral("Int64"));
    return t;
}

const TTypeInfo& TypeInfoBoolean()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("Boolean"), {QStringLiteral("False"), QStringLiteral("True")});
    return t;
}

const TTypeInfo& TypeInfoChar()
{
    static const TTypeInfo t(TTypeKind::tkChar, QStringLiteral("Char"));
    return t;
}

const TTypeInfo& TypeInfoWideChar()
{
    static const TTypeInfo t(TTypeKind::tkWChar, QStringLiteral("WideChar"));
    return t;
}

const TTypeInfo& TypeInfoExtended()
{
    static const TTypeInfo t(TTypeKind::tkFloat, QStringLiteral("Extended"));
    return t;
}

const TTypeInfo& TypeInfoDouble()
{
    static const TTypeInfo t(TTypeKind::tkFloat, QStringLiteral("Double"));
    return t;
}

const TTypeInfo& TypeInfoTDateTime()
{
    // Shares the kind tkFloat with Double and Extended; code that must treat dates differently has
    // to look at the name or the address, not at the kind.
    static const TTypeInfo t(TTypeKind::tkFloat, QStringLiteral("TDateTime"));
    return t;
}

const TTypeInfo& TypeInfoTDate()
{
    static const TTypeInfo t(TTypeKind::tkFloat, QStringLiteral("TDate"));
    return t;
}

const TTypeInfo& TypeInfoTTime()
{
    static const TTypeInfo t(TTypeKind::tkFloat, QStringLiteral("TTime"));
    return t;
}

const TTypeInfo& TypeInfoTComponentName()
{
    static const TTypeInfo t(TTypeKind::tkUString, QStringLiteral("TComponentName"));
    return t;
}

const TTypeInfo& TypeInfoString()
{
    static const TTypeInfo t(TTypeKind::tkUString, QStringLiteral("String"));
    return t;
}

const TTypeInfo& TypeInfoWideString()
{
    static const TTypeInfo t(TTypeKind::tkWString, QStringLiteral("WideString"));
    return t;
}

const TTypeInfo& TypeInfoAnsiString()
{
    static const TTypeInfo t(TTypeKind::tkLString, QStringLiteral("AnsiString"));
    return t;
}

const TTypeInfo& TypeInfoTColor()
{
    static const TTypeInfo t(TTypeKind::tkInteger, QStringLiteral("TColor"));
    return t;
}

const TTypeInfo& TypeInfoVariant()
{
    static const TTypeInfo t(TTypeKind::tkVariant, QStringLiteral("Variant"));
    return t;
}

const TTypeInfo& TypeInfoTNotifyEvent()
{
    static const TTypeInfo t = TTypeInfo::Method(QStringLiteral("TNotifyEvent"), TMethodKind::mkProcedure,
                                                 {{0, QStringLiteral("Sender"), QStringLiteral("TObject")}});
    return t;
}

namespace {

// Lets a caller pass the element type itself: a type without a CompType serves as its own list of
// elements.
const TTypeInfo& ElementsOf(const TTypeInfo& setType)
{
    return setType.CompType() != nullptr ? *setType.CompType() : setType;
}

} // namespace

// Bit i of the mask stands for the element with ordinal i. With identifiers a, b, c, mask 5 has
// bits 0 and 2 set and gives "[a,c]", or "a,c" without brackets; an empty mask gives "[]" or the
// empty text.
QString SetToString(const TTypeInfo& setType, qint64 mask, bool brackets)
{
    const TTypeInfo& elements = ElementsOf(setType);
    QString text;
    for (int i = 0; i < 64; ++i) {
        if ((mask & (qint64(1) << i)) == 0)
            continue;
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += elements.EnumName(i);
    }
    return brackets ? QLatin1Char('[') + text + QLatin1Char(']') : text;
}

// Reverses SetToString for named elements: with identifiers a, b, c, the text "[a, c]" sets bits 0
// and 2 and gives 5. Each bracket is optional, blanks around names are ignored, and a repeated
// name sets the same bit again.
qint64 StringToSet(const TTypeInfo& setType, QStringView text)
{
    const TTypeInfo& elements = ElementsOf(setType);
    QStringView rest = text.trimmed();
    if (rest.startsWith(u'['))
        rest = rest.mid(1);
    if (rest.endsWith(u']'))
        rest.chop(1);
    qint64 mask = 0;
    // Returns early because splitting an empty text still yields one empty part, which would then
    // be looked up as a name.
    if (rest.trimmed().isEmpty())
        return mask;
    for (QStringView part : rest.split(u',')) {
        const QStringView name = part.trimmed();
        const int value = elements.EnumValue(name);
        // The mask has 64 bits, so an element beyond ordinal 63 is refused just like an unknown
        // name; shifting by more would be undefined.
        if (value < 0 || value > 63)
            throw EPropertyError(QStringLiteral("Invalid property element: %1").arg(name));
        mask |= qint64(1) << value;
    }
    return mask;
}

TMethod::TMethod(Handler handler)
{
    // An empty handler is stored as a null pointer, so that Invoke can test the pointer alone and
    // never calls an empty std::function, which would throw.
    if (handler)
        handler_ = std::make_shared<const Handler>(std::move(handler));
}

// The arguments are passed on by reference, so the handler can change them for the caller. Without
// a handler the result is a default-constructed Variant and the arguments stay as they were.
Variant TMethod::Invoke(std::vector<Variant>& args) const
{
    return handler_ ? (*handler_)(args) : Variant();
}

// --- properties ------------------------------------------------------------

namespace {

[[noreturn]] void WrongAccess(const TPropInfo& p)
{
    throw EPropertyError(QStringLiteral("Invalid property type: %1").arg(p.Name()));
}

[[noreturn]] void ReadOnly(const TPropInfo& p)
{
    throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(p.Name()));
}

} // namespace

// Range-checks enumerations other than Boolean. Boolean is recognised by address, so any number
// passes for it, while a separate type that merely bears the same name is still checked.
bool TTypeInfo::HoldsOrdinal(qint64 value) const
{
    if (kind_ != TTypeKind::tkEnumeration || this == &TypeInfoBoolean())
        return true;
    return value >= MinValue() && value <= MaxValue();
}

qint64 TPropInfo::GetOrd(const TObject& object) const
{
    // The getter shows which kind of access the property offers, so a missing one means that the
    // caller asked for the wrong kind. The other accessor pairs below follow the same rule.
    if (!getOrd_)
        WrongAccess(*this);
    return getOrd_(object);
}

void TPropInfo::SetOrd(TObject& object, qint64 value) const
{
    // The getter is tested before the setter, so that a wrong kind of access is not reported as a
    // read-only property.
    if (!getOrd_)
        WrongAccess(*this);
    if (!setOrd_)
        ReadOnly(*this);
    // Checked before the setter runs, so a refused value leaves the object untouched.
    if (!PropType().HoldsOrdinal(value))
        throw EPropertyError(QStringLiteral("Invalid property value"));
    setOrd_(object, value);
}

double TPropInfo::GetFloat(const TObject& object) const
{
    if (!getFloat_)
        WrongAccess(*this);
    return getFloat_(object);
}

void TPropInfo::SetFloat(TObject& object, double value) const
{
    if (!getFloat_)
        WrongAccess(*this);
    if (!setFloat_)
        ReadOnly(*this);
    setFloat_(object, value);
}

QString TPropInfo::GetStr(const TObject& object) const
{
    if (!getStr_)
        WrongAccess(*this);
    return getStr_(object);
}

void TPropInfo::SetStr(TObject& object, const QString& value) const
{
    if (!getStr_)
        WrongAccess(*this);
    if (!setStr_)
        ReadOnly(*this);
    setStr_(object, value);
}

TObject* TPropInfo::GetObject(const TObject& object) const
{
    if (!getObject_)
        WrongAccess(*this);
    return getObject_(object);
}

void TPropInfo::SetObject(TObject& object, TObject* value) const
{
    if (!getObject_)
        WrongAccess(*this);
    if (!setObject_)
        ReadOnly(*this);
    setObject_(object, value);
}

Variant TPropInfo::GetVariant(const TObject& object) const
{
    if (!getVariant_)
        WrongAccess(*this);
    return getVariant_(object);
}

void TPropInfo::SetVariant(TObject& object, const Variant& value) const
{
    if (!getVariant_)
        WrongAccess(*this);
    if (!setVariant_)
        ReadOnly(*this);
    setVariant_(object, value);
}

TMethod TPropInfo::GetMethod(const TObject& object) const
{
    if (!getMethod_)
        WrongAccess(*this);
    return getMethod_(object);
}

void TPropInfo::SetMethod(TObject& object, const TMethod& value) const
{
    if (!getMethod_)
        WrongAccess(*this);
    if (!setMethod_)
        ReadOnly(*this);
    setMethod_(object, value);
}

// Callable on a temporary and returning it as an rvalue, so that calls can be chained while a
// property list is written. The result must be used within the same expression, because a
// reference kept to it would outlive the temporary.
TPropInfo&& TPropInfo::Default(qint64 value) &&
{
    // A separate flag, because 0 is itself a possible default and could not also mean that there
    // is none.
    hasDefault_ = true;
    default_ = value;
    return std::move(*this);
}

TPropInfo&& TPropInfo::Stored(std::function<bool(const TObject&)> test) &&
{
    stored_ = std::move(test);
    return std::move(*this);
}

// Sets the same test as Stored, so whichever is called last in a chain decides.
TPropInfo&& TPropInfo::NotStored() &&
{
    stored_ = [](const TObject&) { return false; };
    return std::move(*this);
}

// --- classes ---------------------------------------------------------------

TClassInfo::TClassInfo(QString name, const TClassInfo* parent, Constructor constructor,
                       std::vector<TPropInfo> ownProperties)
    : name_(std::move(name))
    , parent_(parent)
    , constructor_(constructor)
    , own_(std::move(ownProperties))
    , type_(TTypeKind::tkClass, name_)
{
    // The type points back to this object, and all_ points into own_. Copying or moving the
    // object, or resizing own_, would leave these pointers aimed at the old place.
    type_.classType_ = this;
    // Takes the parent's list as it stands now, with the redeclarations made further up already
    // applied.
    if (parent_ != nullptr)
        all_ = parent_->all_;
    for (const TPropInfo& p : own_) {
        // A class may redeclare a base property (to change its default or
        // stored test); it keeps the base's place in the order.
        bool replaced = false;
        // The loop variable is a reference to the pointer, so that assigning to it changes all_.
        // If the parent has A and B and this class declares B and C, the order becomes A, B, C
        // with B now this class's own.
        for (const TPropInfo*& q : all_) {
            if (SameName(q->Name(), p.Name())) {
                q = &p;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            all_.push_back(&p);
    }
}

// Starts at the class itself, so a class counts as inheriting from itself. This form compares
// addresses; the overload below compares names, for callers that hold no class description.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const
{
    for (const TClassInfo* c = this; c != nullptr; c = c->parent_)
        if (c == &other)
            return true;
    return false;
}

bool TClassInfo::InheritsFrom(const QString& className) const
{
    for (const TClassInfo* c = this; c != nullptr; c = c->parent_)
        if (SameName(c->name_, className))
            return true;
    return false;
}

// Searches the merged list, so inherited properties are found too, and a redeclared one is found
// in its newest form. Returns null when there is none.
const TPropInfo* TClassInfo::FindProperty(QStringView name) const
{
    for (const TPropInfo* p : all_)
        if (SameName(p->Name(), name))
            return p;
    return nullptr;
}

TComponent* TClassInfo::CreateComponent(TComponent* owner) const
{
    // A class registered without a constructor can still be described and looked up, but not
    // instantiated; TObject's own description is one.
    if (constructor_ == nullptr)
        throw EAbstractError(QStringLiteral("Cannot create an instance of %1").arg(name_));
    return constructor_(owner);
}

// --- registry --------------------------------------------------------------

namespace {

struct ClassRegistry {
    QMutex lock;
    QHash<QString, const TClassInfo*> byName; // key: NameKey of the class name
};

ClassRegistry& Registry()
{
    // Built on first use, so that registrations made while other static objects are initialised
    // find it ready, whatever their order.
    static ClassRegistry registry;
    return registry;
}

} // namespace

// The registry stores the address, so the description must live until it is unregistered.
// Registering the same one again does nothing; a different one under the same name is refused and
// the first stays.
void RegisterClass(const TClassInfo& info)
{
    ClassRegistry& r = Registry();
    QMutexLocker guard(&r.lock);
    const TClassInfo* existing = r.byName.value(NameKey(info.ClassName()), nullptr);
    if (existing == &info)
        return;
    if (existing != nullptr)
        throw EFilerError(QStringLiteral("Class %1 already registered").arg(info.ClassName()));
    r.byName.insert(NameKey(info.ClassName()), &info);
}

// Takes no lock here, because RegisterClass locks the mutex for each class and it is not
// recursive. If one is refused, those before it in the list stay registered.
void RegisterClasses(std::initializer_list<const TClassInfo*> infos)
{
    for (const TClassInfo* info : infos)
        RegisterClass(*info);
}

void UnRegisterClass(const TClassInfo& info)
{
    ClassRegistry& r = Registry();
    QMutexLocker guard(&r.lock);
    // Removes the entry only if it is this very description, so that another class holding the
    // same name keeps its place.
    if (r.byName.value(NameKey(info.ClassName()), nullptr) == &info)
        r.byName.remove(NameKey(info.ClassName()));
}

const TClassInfo* GetClass(const QString& name)
{
    ClassRegistry& r = Registry();
    QMutexLocker guard(&r.lock);
    return r.byName.value(NameKey(name), nullptr);
}

// For callers that cannot go on without the class: throws where GetClass returns null.
const TClassInfo& FindClass(const QString& name)
{
    const TClassInfo* info = GetClass(name);
    if (info == nullptr)
        throw EClassNotFound(StandardMessage(SClassNotFound, {name}));
    return *info;
}

// Puts the classes in front of any registered under the same names, without the conflict error of
// RegisterClass, and remembers what each displaced. One lock spans the loop, so other threads see
// either none or all of them.
TScopedClassRegistration::TScopedClassRegistration(std::vector<const TClassInfo*> infos)
{
    ClassRegistry& r = Registry();
    QMutexLocker guard(&r.lock);
    shadowed_.reserve(infos.size());
    for (const TClassInfo* info : infos) {
        const QString key = NameKey(info->ClassName());
        shadowed_.emplace_back(info, r.byName.value(key, nullptr));
        r.byName.insert(key, info);
    }
}

TScopedClassRegistration::~TScopedClassRegistration()
{
    ClassRegistry& r = Registry();
    QMutexLocker guard(&r.lock);
    // Undone in reverse, for names that occur twice. If X was C and the list holds A and then B
    // for X, the records are (A, C) and (B, A); going backwards restores A and then C, while going
    // forwards would leave A. Nested scopes must end in reverse order for the same reason.
    for (auto it = shadowed_.rbegin(); it != shadowed_.rend(); ++it) {
        // The key is taken from the description again, so the descriptions must outlive this
        // object.
        const QString key = NameKey(it->first->ClassName());
        if (it->second != nullptr)
            r.byName.insert(key, it->second);
        else
            r.byName.remove(key);
    }
}

// --- TObject's side --------------------------------------------------------

const TClassInfo& TObject::StaticClassInfo()
{
    // The root of the hierarchy: its null parent ends the loops in InheritsFrom, and its null
    // constructor makes CreateComponent throw.
    static const TClassInfo info(QStringLiteral("TObject"), nullptr, nullptr, {});
    return info;
}

QString TObject::ClassName() const
{
    return ClassInfo().ClassName();
}

bool TObject::InheritsFrom(const TClassInfo& info) const
{
    return ClassInfo().InheritsFrom(info);
}

} // namespace platform
