#pragma once

#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/object.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

// Type information: the one table that the template serializers, the object
// inspectors and both script engines read to reach an object's published
// properties.
//
// Every class that publishes properties declares KELVORA_CLASS(Class) in its
// public section and defines Class::StaticClassInfo() in its .cpp with one
// registration table, one line per property, in declaration order:
//
//     const platform::TClassInfo& TfrxView::StaticClassInfo()
//     {
//         using P = platform::TPropBuilder<TfrxView>;
//         static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxView>(
//             "TfrxView", TfrxReportComponent::StaticClassInfo(), {
//                 P::Enum("Align", TypeInfoTfrxAlign(), &TfrxView::Align, &TfrxView::SetAlign).Default(baNone),
//                 P::Object("Frame", &TfrxView::Frame, &TfrxView::SetFrame),
//                 P::Bool("Printable", &TfrxView::Printable, &TfrxView::SetPrintable).Default(true),
//             });
//         return info;
//     }
//
// Readers:
// - TClassInfo::Properties() lists the published properties, the base class's
//   first, each class's in declaration order (the order templates are written
//   in); inspectors and scripts sort by name themselves.
// - A property's TTypeInfo gives its kind and its type's name (editors are
//   matched by type name and kind, or by class with InheritsFrom); enumeration
//   and set types carry their identifiers, class types their TClassInfo.
// - Values are read and written by kind: ordinal kinds (integer, character,
//   enumeration incl. Boolean, set as bit mask, 64-bit integer) through
//   GetOrd/SetOrd, floats through GetFloat/SetFloat, strings through
//   GetStr/SetStr, variants through GetVariant/SetVariant, class kinds
//   through GetObject/SetObject, method (event) kinds through
//   GetMethod/SetMethod.
// - FindProperty(name) compares names under the one name fold (names.h:
//   ASCII letters ignore case), so script engines may pass their upper-case
//   member names.
// - The class registry (RegisterClass, FindClass, GetClass) maps class names
//   to TClassInfo; CreateComponent is the virtual constructor.
//
// The first engine's script event types (TfrxNotifyEvent and the like) are
// strings naming a script procedure: declare them with P::String and their own
// TTypeInfo::String("TfrxNotifyEvent") type, so editors can be matched to them.
// Real event properties hold a TMethod and are declared with P::Method and a
// TTypeInfo::Method type, which lists the event's parameters.
namespace platform {

class TComponent;
class TClassInfo;

enum class TTypeKind {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkInt64,
    tkUString,
};

// True for the kinds whose values travel as ordinals through GetOrd/SetOrd.
inline bool IsOrdinalKind(TTypeKind kind)
{
    switch (kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
    case TTypeKind::tkInt64: return true;
    default: return false;
    }
}
// True for the four string kinds (short, 8-bit, wide and Unicode strings).
inline bool IsStringKind(TTypeKind kind)
{
    return kind == TTypeKind::tkString || kind == TTypeKind::tkLString || kind == TTypeKind::tkWString
        || kind == TTypeKind::tkUString;
}

// Parameter flags of a method type (bit values), as a method header shows them.
enum TParamFlag : quint8 {
    pfVar = 0x01,
    pfConst = 0x02,
    pfArray = 0x04,
    pfAddress = 0x08,
    pfReference = 0x10,
    pfOut = 0x20,
};

enum class TMethodKind {
    mkProcedure,
    mkFunction,
    mkConstructor,
    mkDestructor,
    mkClassProcedure,
    mkClassFunction,
    mkSafeProcedure,
    mkSafeFunction,
};

// One parameter of a method type.
struct TMethodParam {
    quint8 flags = 0; // TParamFlag bits
    QString name;
    QString typeName;
};

// A type: its kind and name, plus what readers need of it: the identifiers
// of an enumeration, the element type of a set, the class of a class type,
// the parameters of a method type.
// Instances are made once and referred to by address, so two properties of
// the same type share one TTypeInfo.
class TTypeInfo {
public:
    TTypeInfo(TTypeKind kind, QString name) : kind_(kind), name_(std::move(name)) {}

    static TTypeInfo Enumeration(QString name, QStringList identifiers);
    static TTypeInfo Set(QString name, const TTypeInfo& elementType);
    static TTypeInfo Ordinal(QString name) { return {TTypeKind::tkInteger, std::move(name)}; }
    static TTypeInfo Float(QString name) { return {TTypeKind::tkFloat, std::move(name)}; }
    static TTypeInfo String(QString name) { return {TTypeKind::tkUString, std::move(name)}; }
    // An event type: resultType is empty for a procedure.
    static TTypeInfo Method(QString name, TMethodKind kind, std::vector<TMethodParam> params, QString resultType = {});

    TTypeKind Kind() const { return kind_; }
    const QString& Name() const { return name_; }

    // Enumerations: identifiers from MinValue() to MaxValue().
    int MinValue() const { return 0; }
    int MaxValue() const { return int(identifiers_.size()) - 1; }
    const QStringList& Identifiers() const { return identifiers_; }
    // The identifier of a value, or the value in decimal when out of range.
    QString EnumName(qint64 value) const;
    // The value of an identifier (ASCII case ignored), or -1.
    int EnumValue(QStringView identifier) const;
    int EnumValue(const QString& identifier) const { return EnumValue(QStringView(identifier)); }
    // Whether an ordinal value may be stored in a property of this type: an
    // enumeration takes only MinValue() to MaxValue(), since its C++ enum has
    // no other values; Boolean takes any (non-zero is True, as Variants give
    // True as -1), as do the other ordinal kinds.
    bool HoldsOrdinal(qint64 value) const;

    // Sets: the element enumeration (bit i = element value i).
    const TTypeInfo* CompType() const { return compType_; }

    // Class types: the class.
    const TClassInfo* ClassType() const { return classType_; }

    // Method types: kind, parameters in order, result type name.
    TMethodKind MethodKind() const { return methodKind_; }
    const std::vector<TMethodParam>& Params() const { return params_; }
    const QString& ResultType() const { return resultType_; }
    // The header a code editor declares a handler of this type with, without
    // the handler's name: "procedure (Sender: TObject);". Flags come before
    // the parameter name in the order var, const, array of, out.
    QString MethodHeader() const;

private:
    friend class TClassInfo;
    TTypeKind kind_;
    QString name_;
    QStringList identifiers_;
    TMethodKind methodKind_ = TMethodKind::mkProcedure;
    std::vector<TMethodParam> params_;
    QString resultType_;
    const TTypeInfo* compType_ = nullptr;
    const TClassInfo* classType_ = nullptr;
};

// The platform's standard types.
const TTypeInfo& TypeInfoInteger();
const TTypeInfo& TypeInfoCardinal();
const TTypeInfo& TypeInfoInt64();
const TTypeInfo& TypeInfoBoolean();
const TTypeInfo& TypeInfoChar();
const TTypeInfo& TypeInfoWideChar();
const TTypeInfo& TypeInfoExtended();
const TTypeInfo& TypeInfoDouble();
const TTypeInfo& TypeInfoTDateTime();
// A date alone and a time alone: floats like TDateTime, but types of their
// own, so editors can tell the three apart.
const TTypeInfo& TypeInfoTDate();
const TTypeInfo& TypeInfoTTime();
const TTypeInfo& TypeInfoString();
// A component's name: a string type of its own, so its editor can be chosen by type.
const TTypeInfo& TypeInfoTComponentName();
const TTypeInfo& TypeInfoWideString();
const TTypeInfo& TypeInfoAnsiString();
const TTypeInfo& TypeInfoTColor();
const TTypeInfo& TypeInfoVariant();
// The plain event: procedure (Sender: TObject).
const TTypeInfo& TypeInfoTNotifyEvent();

// The text form of a set value: the identifiers of its members in element
// order, separated by commas, in brackets ("[fsBold,fsItalic]", "[]").
// setType is a set type, or its element enumeration.
QString SetToString(const TTypeInfo& setType, qint64 mask, bool brackets = true);
// The mask of a set's text form. Brackets and blanks around identifiers are
// optional; identifiers compare ignoring ASCII case. An unknown identifier
// raises EPropertyError "Invalid property element: %s".
qint64 StringToSet(const TTypeInfo& setType, QStringView text);

// What an event property holds: a shared callable over Variants. The
// arguments are passed by reference, so a var or out parameter's new value is
// written back into the caller's vector. Copies share the callable; two
// methods are equal when they share one (or are both empty), as event
// properties compare their handlers.
class TMethod {
public:
    using Handler = std::function<Variant(std::vector<Variant>& args)>;

    TMethod() = default;
    explicit TMethod(Handler handler);

    bool Assigned() const { return handler_ != nullptr; }
    // Calls the handler; an empty method does nothing and gives Empty.
    Variant Invoke(std::vector<Variant>& args) const;
    Variant operator()(std::vector<Variant>& args) const { return Invoke(args); }

    friend bool operator==(const TMethod& a, const TMethod& b) { return a.handler_ == b.handler_; }

private:
    std::shared_ptr<const Handler> handler_;
};

// One published property. Accessors that do not apply to the property's kind
// are empty; a read-only property has no setter.
class TPropInfo {
public:
    using ClassInfoFunction = const TClassInfo& (*)();

    TPropInfo(QString name, const TTypeInfo& type) : name_(std::move(name)), type_(&type) {}
    // An object property; its class is looked up on first use, because a
    // class may hold references to its own kind.
    TPropInfo(QString name, ClassInfoFunction classInfo) : name_(std::move(name)), classInfo_(classInfo) {}

    const QString& Name() const { return name_; }
    const TTypeInfo& PropType() const;
    TTypeKind Kind() const { return type_ != nullptr ? type_->Kind() : TTypeKind::tkClass; }

    // The declared default of an ordinal property. Without one (and for the
    // other kinds) the serializers compare against their own rule.
    bool HasDefault() const { return hasDefault_; }
    qint64 DefaultValue() const { return default_; }
    // The stored test: false when the property is not to be written.
    bool IsStored(const TObject& object) const { return !stored_ || stored_(object); }
    bool HasSetter() const
    {
        return bool(setOrd_ || setFloat_ || setStr_ || setObject_ || setVariant_ || setMethod_);
    }

    // Values by kind. Reading through the wrong accessor, writing a
    // read-only property, or an enumeration value outside its type, raises
    // EPropertyError.
    qint64 GetOrd(const TObject& object) const;
    void SetOrd(TObject& object, qint64 value) const;
    double GetFloat(const TObject& object) const;
    void SetFloat(TObject& object, double value) const;
    QString GetStr(const TObject& object) const;
    void SetStr(TObject& object, const QString& value) const;
    TObject* GetObject(const TObject& object) const;
    void SetObject(TObject& object, TObject* value) const;
    Variant GetVariant(const TObject& object) const;
    void SetVariant(TObject& object, const Variant& value) const;
    TMethod GetMethod(const TObject& object) const;
    void SetMethod(TObject& object, const TMethod& value) const;

    // The stored test and the getters themselves (empty where the property
    // has none), for readers that keep a compact table of the properties
    // they read for every object.
    const std::function<bool(const TObject&)>& StoredTest() const { return stored_; }
    const std::function<qint64(const TObject&)>& OrdGetter() const { return getOrd_; }
    const std::function<double(const TObject&)>& FloatGetter() const { return getFloat_; }
    const std::function<QString(const TObject&)>& StrGetter() const { return getStr_; }
    const std::function<TObject*(const TObject&)>& ObjectGetter() const { return getObject_; }

    // Declaration modifiers, used in the registration table.
    TPropInfo&& Default(qint64 value) &&;
    TPropInfo&& Stored(std::function<bool(const TObject&)> test) &&;
    // A property that is never written (the "stored False" of a declaration).
    TPropInfo&& NotStored() &&;

private:
    template <class T>
    friend class TPropBuilder;
    QString name_;
    const TTypeInfo* type_ = nullptr;
    ClassInfoFunction classInfo_ = nullptr;
    bool hasDefault_ = false;
    qint64 default_ = 0;
    std::function<bool(const TObject&)> stored_;
    std::function<qint64(const TObject&)> getOrd_;
    std::function<void(TObject&, qint64)> setOrd_;
    std::function<double(const TObject&)> getFloat_;
    std::function<void(TObject&, double)> setFloat_;
    std::function<QString(const TObject&)> getStr_;
    std::function<void(TObject&, const QString&)> setStr_;
    std::function<TObject*(const TObject&)> getObject_;
    std::function<void(TObject&, TObject*)> setObject_;
    std::function<Variant(const TObject&)> getVariant_;
    std::function<void(TObject&, const Variant&)> setVariant_;
    std::function<TMethod(const TObject&)> getMethod_;
    std::function<void(TObject&, const TMethod&)> setMethod_;
};

// A class: its name, its base, its own published properties and, for classes
// that can be created by name, the virtual constructor.
class TClassInfo {
public:
    using Constructor = TComponent* (*)(TComponent* owner);

    TClassInfo(QString name, const TClassInfo* parent, Constructor constructor, std::vector<TPropInfo> ownProperties);
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    // A component class that can be created by name.
    template <class T>
    static TClassInfo Component(QString name, const TClassInfo& parent, std::vector<TPropInfo> properties)
    {
        return TClassInfo(
            std::move(name), &parent, [](TComponent* owner) -> TComponent* { return new T(owner); },
            std::move(properties));
    }
    // A class that is never created by name (abstract bases, sub-objects).
    static TClassInfo Plain(QString name, const TClassInfo& parent, std::vector<TPropInfo> properties)
    {
        return TClassInfo(std::move(name), &parent, nullptr, std::move(properties));
    }

    const QString& ClassName() const { return name_; }
    const TClassInfo* ClassParent() const { return parent_; }
    bool InheritsFrom(const TClassInfo& other) const;
    // Compares class names ignoring ASCII case, walking up the bases.
    bool InheritsFrom(const QString& className) const;

    // Published properties, base classes first, each in declaration order.
    const std::vector<const TPropInfo*>& Properties() const { return all_; }
    const std::vector<TPropInfo>& OwnProperties() const { return own_; }
    // The property of that name (ASCII case ignored), or nullptr.
    const TPropInfo* FindProperty(QStringView name) const;
    const TPropInfo* FindProperty(const QString& name) const { return FindProperty(QStringView(name)); }

    // The class as a type, for properties that hold objects of this class.
    const TTypeInfo& TypeInfo() const { return type_; }

    bool CanCreate() const { return constructor_ != nullptr; }
    // The virtual constructor: a new instance owned by owner (the caller owns
    // it when owner is null). A class without a constructor raises EAbstractError.
    TComponent* CreateComponent(TComponent* owner) const;

private:
    QString name_;
    const TClassInfo* parent_;
    Constructor constructor_;
    std::vector<TPropInfo> own_;
    std::vector<const TPropInfo*> all_;
    TTypeInfo type_;
};

inline const TTypeInfo& TPropInfo::PropType() const
{
    return type_ != nullptr ? *type_ : classInfo_().TypeInfo();
}

// The class registry by name. Registering the same class twice is harmless;
// registering a different class under a name already taken raises
// EFilerError "Class %s already registered".
void RegisterClass(const TClassInfo& info);
void RegisterClasses(std::initializer_list<const TClassInfo*> infos);
void UnRegisterClass(const TClassInfo& info);
// The registered class of that name (ASCII case ignored), or nullptr.
const TClassInfo* GetClass(const QString& name);
// As GetClass, but an unknown name raises EClassNotFound "Class %s not found".
const TClassInfo& FindClass(const QString& name);

// Registers classes for the lifetime of the scope, in front of any class
// already registered under the same name, and puts the earlier ones back when
// it ends. Stand-in classes of tests and tools live beside the real ones this
// way. Scopes end in the reverse order of their start, on the thread that
// started them.
class TScopedClassRegistration {
public:
    explicit TScopedClassRegistration(std::vector<const TClassInfo*> infos);
    ~TScopedClassRegistration();
    TScopedClassRegistration(const TScopedClassRegistration&) = delete;
    TScopedClassRegistration& operator=(const TScopedClassRegistration&) = delete;

private:
    // Each registered class with the one it shadows (nullptr for none).
    std::vector<std::pair<const TClassInfo*, const TClassInfo*>> shadowed_;
};

// Builds TPropInfo entries for class T from its accessor member functions.
// Getters are const member functions; setters take the value (by value or
// const reference); pass nullptr as setter for a read-only property.
template <class T>
class TPropBuilder {
public:
    template <class G, class S = std::nullptr_t>
    static TPropInfo Integer(QString name, G get, S set = nullptr)
    {
        return Ordinal(std::move(name), TypeInfoInteger(), get, set);
    }
    template <class G, class S = std::nullptr_t>
    static TPropInfo Int64(QString name, G get, S set = nullptr)
    {
        return Ordinal(std::move(name), TypeInfoInt64(), get, set);
    }
    template <class G, class S = std::nullptr_t>
    static TPropInfo Bool(QString name, G get, S set = nullptr)
    {
        return Ordinal(std::move(name), TypeInfoBoolean(), get, set);
    }
    template <class G, class S = std::nullptr_t>
    static TPropInfo Enum(QString name, const TTypeInfo& type, G get, S set = nullptr)
    {
        return Ordinal(std::move(name), type, get, set);
    }
    // Sets travel as their bit masks; the getter and setter may use any
    // integral type or an enumeration of the mask.
    template <class G, class S = std::nullptr_t>
    static TPropInfo Set(QString name, const TTypeInfo& type, G get, S set = nullptr)
    {
        return Ordinal(std::move(name), type, get, set);
    }
    template <class G, class S = std::nullptr_t>
    static TPropInfo Char(QString name, G get, S set = nullptr)
    {
        TPropInfo p(std::move(name), TypeInfoWideChar());
        p.getOrd_ = [get](const TObject& o) -> qint64 { return std::invoke(get, Self(o)).unicode(); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setOrd_ = [set](TObject& o, qint64 v) { std::invoke(set, Self(o), QChar(char16_t(v))); };
        return p;
    }
    // Any ordinal kind with an explicit type (TColor, Cardinal, Byte …).
    template <class G, class S = std::nullptr_t>
    static TPropInfo Ordinal(QString name, const TTypeInfo& type, G get, S set = nullptr)
    {
        TPropInfo p(std::move(name), type);
        p.getOrd_ = [get](const TObject& o) -> qint64 { return static_cast<qint64>(std::invoke(get, Self(o))); };
        if constexpr (!std::is_null_pointer_v<S>) {
            using V = std::remove_cvref_t<decltype(std::invoke(get, std::declval<const T&>()))>;
            p.setOrd_ = [set](TObject& o, qint64 v) { std::invoke(set, Self(o), ToValue<V>(v)); };
        }
        return p;
    }
    template <class G, class S = std::nullptr_t>
    static TPropInfo Float(QString name, G get, S set = nullptr, const TTypeInfo& type = TypeInfoExtended())
    {
        TPropInfo p(std::move(name), type);
        p.getFloat_ = [get](const TObject& o) -> double { return std::invoke(get, Self(o)); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setFloat_ = [set](TObject& o, double v) { std::invoke(set, Self(o), v); };
        return p;
    }
    template <class G, class S = std::nullptr_t>
    static TPropInfo String(QString name, G get, S set = nullptr, const TTypeInfo& type = TypeInfoString())
    {
        TPropInfo p(std::move(name), type);
        p.getStr_ = [get](const TObject& o) -> QString { return std::invoke(get, Self(o)); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setStr_ = [set](TObject& o, const QString& v) { std::invoke(set, Self(o), v); };
        return p;
    }
    template <class G, class S = std::nullptr_t>
    static TPropInfo Variant(QString name, G get, S set = nullptr)
    {
        TPropInfo p(std::move(name), TypeInfoVariant());
        p.getVariant_ = [get](const TObject& o) -> platform::Variant { return std::invoke(get, Self(o)); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setVariant_ = [set](TObject& o, const platform::Variant& v) { std::invoke(set, Self(o), v); };
        return p;
    }
    // An event property; type is a TTypeInfo::Method type.
    template <class G, class S = std::nullptr_t>
    static TPropInfo Method(QString name, const TTypeInfo& type, G get, S set = nullptr)
    {
        TPropInfo p(std::move(name), type);
        p.getMethod_ = [get](const TObject& o) -> TMethod { return std::invoke(get, Self(o)); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setMethod_ = [set](TObject& o, const TMethod& v) { std::invoke(set, Self(o), v); };
        return p;
    }
    // An object property: a reference to a component, or a sub-object the
    // object owns (font, frame, fill). C is the declared class, which
    // publishes KELVORA_CLASS.
    template <class G, class S = std::nullptr_t>
    static TPropInfo Object(QString name, G get, S set = nullptr)
    {
        using C = std::remove_pointer_t<std::remove_cvref_t<decltype(std::invoke(get, std::declval<const T&>()))>>;
        TPropInfo p(std::move(name), &C::StaticClassInfo);
        p.getObject_ = [get](const TObject& o) -> TObject* { return std::invoke(get, Self(o)); };
        if constexpr (!std::is_null_pointer_v<S>) {
            p.setObject_ = [set](TObject& o, TObject* v) {
                auto* typed = DownCast<C>(v);
                if (v != nullptr && typed == nullptr)
                    throw EInvalidCast(QStringLiteral("Invalid class typecast"));
                std::invoke(set, Self(o), typed);
            };
        }
        return p;
    }

private:
    static const T& Self(const TObject& o) { return *Checked(&o); }
    static T& Self(TObject& o) { return const_cast<T&>(*Checked(&o)); }
    // The object as a T. Whether it is one depends only on its class, so the
    // last class found to be a T is remembered and its next object costs a
    // comparison instead of a down cast: serializers read dozens of
    // properties of every object. The rest is out of line, so that an
    // accessor is a few instructions around the call of its member function.
    static const T* Checked(const TObject* o)
    {
        // An object whose TObject part is not at its start may have two; it is never remembered.
        if (dynamic_cast<const void*>(o) == o && &typeid(*o) == known_.load(std::memory_order_relaxed)) [[likely]]
            return static_cast<const T*>(o);
        return CheckedByCast(o);
    }
    Q_NEVER_INLINE static const T* CheckedByCast(const TObject* o)
    {
        const T* t = DownCast<const T>(o);
        if (t == nullptr)
            throw EInvalidCast(QStringLiteral("Invalid class typecast"));
        if (dynamic_cast<const void*>(o) == o && static_cast<const TObject*>(t) == o)
            known_.store(&typeid(*o), std::memory_order_relaxed);
        return t;
    }
    static inline std::atomic<const std::type_info*> known_{nullptr};
    template <class V>
    static V ToValue(qint64 v)
    {
        if constexpr (std::is_same_v<V, bool>)
            return v != 0;
        else
            return static_cast<V>(v);
    }
};

} // namespace platform

// Declares the class's type information; put it in the public section.
#define KELVORA_CLASS(Class)                                                                                           \
    static const ::platform::TClassInfo& StaticClassInfo();                                                            \
    const ::platform::TClassInfo& ClassInfo() const override                                                           \
    {                                                                                                                  \
        return StaticClassInfo();                                                                                      \
    }
