/*
 * Exercises a script adapter: host classes, routines, records, constants and source units are
 * registered on it, and then names are looked up the way an interpreter would. Most tests build
 * their own adapter on the stack, register entries with the Add methods and go through the Read
 * and Write helpers, which pack a target value and arguments into an argument record and call
 * GetValue or SetValue. Tests that must see what a lookup leaves behind in the argument record
 * fill one themselves. Script errors are matched by numeric code and sometimes by text. The
 * closing shutdown test works on the process-wide adapter instead and tears down the value kinds
 * with it.
 */
#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/script/interpreter_errors.h"

#include "expect_raises.h"
#include "test_classes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zivurozuzidev;
using namespace zztest;
using platform::TVarType;
using platform::Variant;
using testsupport::ExpectRaises;

namespace {

// Base and Derived return references to the class descriptors. Tests compare their addresses, for
// example against ZsVariantToClass, so class identity here means the same descriptor object and
// not an equal name.
const platform::TClassInfo& Base()
{
    return TZsTestBase::StaticClassInfo();
}
const platform::TClassInfo& Derived()
{
    return TZsTestDerived::StaticClassInfo();
}

// A getter that answers with a fixed text.
TZsInterpreterAdapterGetValue Says(const char* text)
{
    // The lambda keeps the pointer, not the characters, so the text must outlive the adapter. The
    // callers pass string literals, which do.
    return [text](Variant& result, TZsInterpreterArgs&) { result = Variant(QLatin1String(text)); };
}

// Reads identifier from value (Empty: a global name) with the arguments.
bool Read(TZsInterpreterAdapter& adapter, const Variant& value, const char* identifier, Variant& result,
          std::vector<Variant> arguments = {}, bool indexed = false)
{
    // The argument record lives only for this call. Changes a lookup makes to it, such as HasVars,
    // ReturnIndexed or a cleared Obj, are lost to the caller, so tests of those call GetValue
    // directly.
    TZsInterpreterArgs args;
    args.Obj = value;
    for (const Variant& a : arguments)
        args.Add(a);
    args.Indexed = indexed;
    return adapter.GetValue(nullptr, QLatin1String(identifier), args, result);
}

// Chosen over the other overload when the fourth argument is a list or is left out, instead of a
// result variable. It is for names that must be found: a miss is reported with the identifier, but
// the test goes on with whatever the result then holds.
Variant Read(TZsInterpreterAdapter& adapter, const Variant& value, const char* identifier,
             std::vector<Variant> arguments = {})
{
    Variant result;
    EXPECT_TRUE(Read(adapter, value, identifier, result, std::move(arguments))) << identifier;
    return result;
}

// Counterpart of Read for assignments. It returns false when nothing accepts the write, so a
// caller that expects success has to check the result.
bool Write(TZsInterpreterAdapter& adapter, const Variant& value, const char* identifier, const Variant& newValue,
           std::vector<Variant> arguments = {})
{
    TZsInterpreterArgs args;
    args.Obj = value;
    for (const Variant& a : arguments)
        args.Add(a);
    return adapter.SetValue(nullptr, QLatin1String(identifier), args, newValue);
}

// Runs the call and requires an EZsInterpreterError with this code. An empty message means the
// text is not compared. Other exception types are not caught here and leave the helper, which
// fails the test too.
void ExpectScriptError(const std::function<void()>& call, qint32 code, const QString& message = {})
{
    try {
        call();
        ADD_FAILURE() << "expected script error " << code << ", nothing raised";
    } catch (const EZsInterpreterError& e) {
        EXPECT_EQ(e.ErrCode(), code) << e.Message().toStdString();
        if (!message.isEmpty()) {
            EXPECT_EQ(e.Message(), message);
        }
    }
}

TEST(ZsRegistry, TheMostSpecificGetterWins)
{
    TZsInterpreterAdapter adapter;
    // Registered in no helpful order: sorting puts descendants first.
    adapter.AddGet(Derived(), QStringLiteral("Kind"), Says("derived"), 0, {}, 0);
    // The same name in another case and for the ancestor class. Lookups below spell it "kind" and
    // "Kind", so both entries compete for each derived object and only the class can decide.
    adapter.AddGet(Base(), QStringLiteral("KIND"), Says("base"), 0, {}, 0);
    adapter.AddGet(TZsTestGrandchild::StaticClassInfo(), QStringLiteral("Other"), Says("grandchild"), 0, {}, 0);
    // Registration leaves the lists unsorted and the first lookup sorts them, as the second check
    // of this flag shows. Without that step the winner would depend on the order of registration.
    EXPECT_FALSE(adapter.Sorted());
    TZsTestDerived derived;
    TZsTestOther other;
    TZsTestGrandchild grandchild;
    TZsTestBase base;
    EXPECT_TRUE(Read(adapter, ZsObjectToVariant(&derived), "kind") == Variant("derived"));
    EXPECT_TRUE(adapter.Sorted());
    // The grandchild has an entry of its own, but under another name. For "Kind" its nearest
    // registered ancestor is Derived, so that getter answers before the one of Base.
    EXPECT_TRUE(Read(adapter, ZsObjectToVariant(&grandchild), "Kind") == Variant("derived"));
    // This class descends from Base but not from Derived, so the more specific entry must not be
    // picked for it.
    EXPECT_TRUE(Read(adapter, ZsObjectToVariant(&other), "Kind") == Variant("base"));
    EXPECT_TRUE(Read(adapter, ZsObjectToVariant(&base), "Kind") == Variant("base"));
    Variant result;
    // An entry for a descendant does not apply to an ancestor's object: "Other" belongs to the
    // grandchild class only.
    EXPECT_FALSE(Read(adapter, ZsObjectToVariant(&derived), "Other", result));
    // An object the host handed over as a platform value converts on the way in.
    EXPECT_TRUE(Read(adapter, Variant::FromObject(&derived), "Kind") == Variant("derived"));
}

TEST(ZsRegistry, AClassValueUsesOnlyItsOwnClassEntries)
{
    TZsInterpreterAdapter adapter;
    adapter.AddClass(QStringLiteral("Test"), Base(), QStringLiteral("TZsTestBase"));
    adapter.AddClass(QStringLiteral("Test"), Derived(), QStringLiteral("TZsTestDerived"));
    adapter.AddGet(
        Base(), QStringLiteral("Create"),
        [](Variant& result, TZsInterpreterArgs& args) {
            // For a call on a class value, args.Obj carries the class itself and not an instance.
            // That is how a constructor entry learns which class it was called on.
            EXPECT_EQ(ZsVariantToClass(args.Obj), &Base());
            result = ZsAdoptObject(std::make_unique<TZsTestBase>());
        },
        0, {}, ZsObjectVarType());
    // A class name read as a global without arguments yields a class value. With one argument the
    // same name is a cast, as AClassNameCastsOneArgument shows.
    const Variant baseClass = Read(adapter, Variant(), "tzstestbase");
    EXPECT_EQ(ZsVariantToClass(baseClass), &Base());
    const Variant made = Read(adapter, baseClass, "Create");
    EXPECT_EQ(ZsVariantToObject(made)->ClassInfo().ClassName(), QStringLiteral("TZsTestBase"));
    Variant result;
    // Object lookups climb to ancestors, class values do not. Derived inherits from Base, yet
    // Create registered for Base is not found on it; otherwise the script would get a Base
    // instance while naming Derived.
    EXPECT_FALSE(Read(adapter, Read(adapter, Variant(), "TZsTestDerived"), "Create", result));
    // Published properties are read from objects, never from class values.
    EXPECT_FALSE(Read(adapter, baseClass, "Count", result));
    // The object was adopted for the script by the Create entry, so Free is allowed to delete it
    // here.
    Read(adapter, made, "Free");
}

TEST(ZsRegistry, FreeFreesOnlyWhatAScriptConstructorMade)
{
    TZsInterpreterAdapter adapter;
    // The record is filled by hand because Free also changes args.Obj, which the Read helper would
    // hide.
    TZsInterpreterArgs args;
    Variant result;

    const Variant made = ZsAdoptObject(std::make_unique<TZsTestBase>());
    // The handle is taken while the object lives. Afterwards it is the means to ask whether the
    // object is gone, and it is part of the expected error text.
    const quint64 handle = ZsObjectHandle(made);
    args.Obj = made;
    ASSERT_TRUE(adapter.GetValue(nullptr, QStringLiteral("FREE"), args, result));
    EXPECT_TRUE(result.IsNull());
    // Free empties the object in the argument record, so the record does not keep a reference to a
    // deleted object. The separate variable made still holds the old handle, which the next step
    // uses.
    EXPECT_TRUE(args.Obj.IsEmpty());
    EXPECT_EQ(platform::ObjectFromHandle(handle), nullptr);
    // The value is stale now; using it is an error, not a crash.
    ExpectRaises<platform::EAccessViolation>([&] { Read(adapter, made, "Free"); },
                                             QStringLiteral("Access violation: object value %1 names no live object")
                                                 .arg(handle));

    // What the host owns (report objects, pages, components) is refused.
    TZsTestBase host;
    // The object is on the stack and was wrapped with ZsObjectToVariant, not adopted. Deleting it
    // would destroy it twice, so Free has to raise before touching it.
    ExpectRaises<platform::EInvalidPointer>([&] { Read(adapter, ZsObjectToVariant(&host), "Free"); },
                                            QStringLiteral("Invalid pointer operation"));
    // nil.Free does nothing.
    EXPECT_TRUE(Read(adapter, ZsObjectToVariant(nullptr), "Free").IsNull());

    // A component made with an owner may be freed by the script; it leaves its owner.
    platform::TComponent owner(nullptr);
    // The owner would normally delete this child in its own destructor. Adopting it as an owned
    // component gives the script the right to free it earlier, and the owner's count must drop to
    // 0 so that it is not deleted again.
    auto* child = new platform::TComponent(&owner);
    Read(adapter, ZsAdoptOwnedComponent(child), "Free");
    EXPECT_EQ(owner.ComponentCount(), 0);

    // A class's own Free is a getter like any other.
    bool called = false;
    // A registered Free takes precedence over the built-in one. The same host object that was
    // refused above now reaches the lambda, and nothing is deleted.
    adapter.AddGet(
        Base(), QStringLiteral("Free"), [&](Variant&, TZsInterpreterArgs&) { called = true; }, 0, {}, 0);
    Read(adapter, ZsObjectToVariant(&host), "Free");
    EXPECT_TRUE(called);
}

TEST(ZsRegistry, AClassNameCastsOneArgument)
{
    TZsInterpreterAdapter adapter;
    adapter.AddClass(QString(), Base(), QStringLiteral("TZsTestBase"));
    TZsTestDerived object;
    // Each row gives the single argument of the cast and the value expected back. The casts of an
    // object and of a class keep identity, although both are of Derived and the name used is that
    // of Base.
    const struct {
        const char* name;
        Variant argument;
        Variant expected;
    } cases[] = {
        {"an object stays that object", ZsObjectToVariant(&object), ZsObjectToVariant(&object)},
        {"a handle number becomes the object", Variant(qint64(object.Handle())), ZsObjectToVariant(&object)},
        {"nil becomes the nil object", ZsPointerToVariant(0), ZsObjectToVariant(nullptr)},
        {"a class stays a class", ZsClassToVariant(&Derived()), ZsClassToVariant(&Derived())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Variant v = Read(adapter, Variant(), "TZsTestBase", {c.argument});
        // The type is compared apart from the value, so a result of another kind that merely
        // compares equal does not pass.
        EXPECT_EQ(v.VarType(), c.expected.VarType());
        EXPECT_TRUE(v == c.expected);
    }
    // A cast takes exactly one value. A second argument is reported as an error instead of being
    // ignored.
    ExpectScriptError(
        [&] {
            Read(adapter, Variant(), "TZsTestBase", {Variant(1), Variant(2)});
        },
        181, QStringLiteral("Too many actual parameters"));
}

TEST(ZsRegistry, ArgumentsAreCheckedBeforeTheRoutineRuns)
{
    TZsInterpreterAdapter adapter;
    // Counts the calls that really reach a routine. It must still be 0 after the refused calls,
    // which shows that the argument count is checked first and that a script error leaves no side
    // effects.
    int runs = 0;
    const auto count = [&runs](Variant& result, TZsInterpreterArgs& args) {
        ++runs;
        result = Variant(args.Count);
    };
    // Two declares a fixed count of 2, so 3 arguments give error 181 and 1 argument gives 182. Any
    // declares -1, which switches the count check off: 4 arguments arrive and args.Count is 4.
    adapter.AddFunction(QString(), QStringLiteral("Two"), count, 2, {3, 3}, 3);
    adapter.AddFunction(QString(), QStringLiteral("Any"), count, -1, {}, 3);
    ExpectScriptError([&] { Read(adapter, Variant(), "Two", {Variant(1), Variant(2), Variant(3)}); }, 181);
    ExpectScriptError([&] { Read(adapter, Variant(), "Two", {Variant(1)}); }, 182,
                      QStringLiteral("Not enough parameters"));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(Read(adapter, Variant(), "two", {Variant(1), Variant(2)}) == Variant(2));
    EXPECT_TRUE(Read(adapter, Variant(), "Any", {Variant(1), Variant(2), Variant(3), Variant(4)}) == Variant(4));
    EXPECT_EQ(runs, 2);
    // A 34th argument does not fit the argument record.
    TZsInterpreterArgs args;
    for (int i = 0; i < TZsInterpreterArgs::kMaxArgs; ++i)
        args.Add(Variant(i));
    // The limit is enforced by Add itself, with the same code as a call with too many arguments,
    // so no adapter is needed to see it. The loop above fills the record exactly to kMaxArgs.
    ExpectScriptError([&] { args.Add(Variant(0)); }, 181);
}

TEST(ZsRegistry, ByReferenceArgumentsFromVariablesAreMarkedForWriteBack)
{
    TZsInterpreterAdapter adapter;
    // Inc changes its first argument in place and returns nothing. The ztfVarParam type on the
    // first parameter is what makes it by reference; the second is an ordinary value.
    adapter.AddFunction(
        QString(), QStringLiteral("Inc"),
        [](Variant&, TZsInterpreterArgs& args) { args.Values[0] = Variant(args.Values[0].AsInteger() + 1); }, 2,
        {ztfVarParam, 3}, 0);
    TZsInterpreterArgs args;
    args.Add(Variant(5));
    args.Add(Variant(1));
    // VarNames holds the name of the script variable an argument came from. Here only the by-value
    // argument has one, so although the routine changes Values[0] there is no variable to receive
    // it.
    args.VarNames[1] = QStringLiteral("step");
    Variant result;
    ASSERT_TRUE(adapter.GetValue(nullptr, QStringLiteral("Inc"), args, result));
    // The variable argument is passed by value: nothing to write back.
    EXPECT_FALSE(args.HasVars);
    // Now the by-reference argument comes from a variable as well. Both conditions, a by-reference
    // parameter and a variable name, are needed for HasVars.
    args.VarNames[0] = QStringLiteral("counter");
    ASSERT_TRUE(adapter.GetValue(nullptr, QStringLiteral("Inc"), args, result));
    EXPECT_TRUE(args.HasVars);
    // The record is reused, so the changes add up: 5 becomes 6 in the first call and 7 in the
    // second. The caller writes back from Values, which is why the new value has to stay in the
    // record.
    EXPECT_TRUE(args.Values[0] == Variant(7));
    EXPECT_EQ(args.Types[0], ztfVarParam);
    EXPECT_EQ(args.Identifier, QStringLiteral("Inc"));
}

TEST(ZsRegistry, UnitVariables)
{
    TZsInterpreterAdapter adapter;
    adapter.AddSrcVar(QStringLiteral("A"), QStringLiteral("Total"), QString(), 0, Variant(1), nullptr);
    // Names are compared without case within one unit, so "a"/"TOTAL" collides with "A"/"Total".
    // The message uses the spelling of the second declaration.
    ExpectScriptError(
        [&] { adapter.AddSrcVar(QStringLiteral("a"), QStringLiteral("TOTAL"), QString(), 0, Variant(), nullptr); }, 111,
        QStringLiteral("Identifier redeclared: 'TOTAL'"));
    // The same name in another unit is no redeclaration. Unqualified reads and writes then go to
    // the later registration, so writing 3 changes the variable of unit B and leaves 1 in unit A.
    adapter.AddSrcVar(QStringLiteral("B"), QStringLiteral("Total"), QString(), 0, Variant(2), nullptr);
    EXPECT_TRUE(Read(adapter, Variant(), "total") == Variant(2));
    ASSERT_TRUE(Write(adapter, Variant(), "Total", Variant(3)));
    EXPECT_EQ(adapter.SrcVarList().FindVar(QStringLiteral("B"), QStringLiteral("Total"))->Value.AsInteger(), 3);
    EXPECT_EQ(adapter.SrcVarList().FindVar(QStringLiteral("A"), QStringLiteral("Total"))->Value.AsInteger(), 1);
    // Variables of source units belong to the compiled source, so clearing the source takes them
    // away and the name becomes undeclared.
    adapter.ClearSource();
    Variant result;
    EXPECT_FALSE(Read(adapter, Variant(), "Total", result));
}

TEST(ZsRegistry, ExternalFunctionsRegisterButAreNeverCalled)
{
    TZsInterpreterAdapter adapter;
    // The script name and the library's entry point are separate: scripts call Beep, while the
    // error text names the library and MessageBeep.
    adapter.AddExtFun(QString(), QStringLiteral("Beep"), 0, QStringLiteral("user32.dll"), QStringLiteral("MessageBeep"),
                      -1, 1, {3}, 3);
    ExpectScriptError([&] { Read(adapter, Variant(), "Beep", {Variant(0)}); }, 2,
                      QStringLiteral("Internal interpreter error: user32.dll.MessageBeepnot implemented"));
    // The argument check comes before the refusal. With its one argument missing, the call reports
    // error 182 and not the internal error 2.
    ExpectScriptError([&] { Read(adapter, Variant(), "Beep"); }, 182);
    // Disabled, the name is not there at all: the interpreter reports it undeclared.
    adapter.SetDisableExternalFunctions(true);
    Variant result;
    EXPECT_FALSE(Read(adapter, Variant(), "Beep", result, {Variant(0)}));
}

TEST(ZsRegistry, PublishedPropertiesByKind)
{
    TZsInterpreterAdapter adapter;
    TZsTestBase object;
    TZsTestDerived child;
    const Variant self = ZsObjectToVariant(&object);
    // Each row writes one value and states the value and type that must be read back, since the
    // property's type decides and not that of the written value. Text "12" becomes the integer 12,
    // true becomes 1, and "xyz" keeps only its first character. For Style, the elements 0 and 2
    // set bits 0 and 2, so 1 + 4 gives the set value 5.
    const struct {
        const char* property;
        Variant written;
        Variant read;
        TVarType type;
    } cases[] = {
        {"Count", Variant("12"), Variant(12), platform::varInteger},
        {"count", Variant(true), Variant(1), platform::varInteger},
        {"Visible", Variant(true), Variant(true), platform::varBoolean},
        {"Caption", Variant(42), Variant("42"), platform::varUString},
        {"Letter", Variant("xyz"), Variant("x"), platform::varUString},
        {"Ratio", Variant(7), Variant(7.0), platform::varDouble},
        {"Style", platform::VarArrayOf({Variant(0), Variant(2)}), ZsSetToVariant(5), ZsSetVarType()},
        {"Child", ZsObjectToVariant(&child), ZsObjectToVariant(&child), ZsObjectVarType()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        ASSERT_TRUE(Write(adapter, self, c.property, c.written));
        const Variant v = Read(adapter, self, c.property);
        EXPECT_EQ(v.VarType(), c.type);
        EXPECT_TRUE(v == c.read);
    }
    // Reading back through the adapter could hide a value kept elsewhere, so the fields of the
    // object itself are checked too.
    EXPECT_EQ(object.style, 5u);
    EXPECT_EQ(object.child, &child);
    // Kinds the table does not read, and properties without a setter, are
    // left to the registered entries.
    Variant result;
    EXPECT_FALSE(Read(adapter, self, "Big", result));
    // Without a setter the write reports false rather than raising, while reading the same
    // property still works.
    EXPECT_FALSE(Write(adapter, self, "ReadOnly", Variant(1)));
    EXPECT_TRUE(Read(adapter, self, "ReadOnly") == Variant(3));
    // A plain TObject does not fit the class of the Child property. The write must raise, because
    // storing it would leave a pointer of the wrong class in the object.
    platform::TObject plain;
    ExpectRaises<platform::EInvalidCast>([&] { Write(adapter, self, "Child", ZsObjectToVariant(&plain)); },
                                         QStringLiteral("Invalid class typecast"));
}

TEST(ZsRegistry, ARecordKeptInAnObjectPropertyOutlivesItsVariable)
{
    TZsInterpreterAdapter adapter;
    adapter.AddRec(QString(), QStringLiteral("TPoint"), 8,
                   {ZsRecField(QStringLiteral("X"), 0, 3), ZsRecField(QStringLiteral("Y"), 4, 3)});
    // Stands in for the storage behind the property. After the inner block ends, this variable is
    // the only holder of the record left in the test.
    Variant stored;
    adapter.AddSet(Base(), QStringLiteral("Tag"), [&stored](const Variant& v, TZsInterpreterArgs&) { stored = v; }, 0,
                   {});
    adapter.AddGet(
        Base(), QStringLiteral("Tag"), [&stored](Variant& r, TZsInterpreterArgs&) { r = stored; }, 0, {}, 0);
    TZsTestBase object;
    const Variant self = ZsObjectToVariant(&object);
    {
        // The block gives the record's other holders, point and the variable list, a shorter life
        // than the stored value. Reads after it fail if the record depends on either of them.
        TZsInterpreterVarList locals;
        Variant point;
        ASSERT_TRUE(adapter.NewRecord(QStringLiteral("tpoint"), point));
        TZsInterpreterVar* p =
            locals.AddVar(QString(), QStringLiteral("p"), QStringLiteral("TPoint"), 0, point, nullptr);
        ASSERT_TRUE(Write(adapter, p->Value, "X", Variant(11)));
        ASSERT_TRUE(Write(adapter, self, "Tag", p->Value));
        // The variable is deleted explicitly, as when a routine's locals go away. From here on p
        // must not be used.
        locals.DeleteVar(QString(), QStringLiteral("p"));
    }
    const Variant kept = Read(adapter, self, "Tag");
    EXPECT_TRUE(Read(adapter, kept, "X") == Variant(11));
    // Y was never assigned, so 0 shows that a new record starts with cleared data. The field is
    // also found as "y".
    EXPECT_TRUE(Read(adapter, kept, "y") == Variant(0));
}

TEST(ZsRegistry, RecordMembers)
{
    TZsInterpreterAdapter adapter;
    // The offsets matter to the lambdas below: they read Left at 0 and Right at 8 directly, as
    // 32-bit integers, so they have to match this field list.
    adapter.AddRec(QStringLiteral("Windows"), QStringLiteral("TRect"), 16,
                   {ZsRecField(QStringLiteral("Left"), 0, 3), ZsRecField(QStringLiteral("Top"), 4, 3),
                    ZsRecField(QStringLiteral("Right"), 8, 3), ZsRecField(QStringLiteral("Bottom"), 12, 3)});
    adapter.AddRecGet(
        QStringLiteral("Windows"), QStringLiteral("TRect"), QStringLiteral("Width"),
        [](Variant& r, TZsInterpreterArgs& args) {
            const TZsRecordData& d = ZsRecHolderData(args.Obj);
            r = Variant(d.Get<qint32>(8) - d.Get<qint32>(0));
        },
        0, {}, 3);
    adapter.AddRecSet(QStringLiteral("Windows"), QStringLiteral("TRect"), QStringLiteral("Width"),
                      [](const Variant& v, TZsInterpreterArgs& args) {
                          TZsRecordData& d = ZsRecHolderData(args.Obj);
                          // Setting the width moves the right edge and keeps the left one. The
                          // holder's data is changed through a reference, so the new value is
                          // visible in the record the script holds.
                          d.Set<qint32>(8, d.Get<qint32>(0) + v.AsInteger());
                      },
                      0, {});
    // A member can only be added to a record that is already registered, so AddRec has to come
    // before AddRecGet and AddRecSet.
    ExpectScriptError(
        [&] { adapter.AddRecGet(QString(), QStringLiteral("TSize"), QStringLiteral("cx"), Says(""), 0, {}, 0); }, 31,
        QStringLiteral("Record 'TSize' not defined"));
    // The field starts at offset 2 and takes 4 bytes, so it would end at 6 in a record of 4 bytes.
    // AddRec refuses this, since access to such a field would run past the data.
    ExpectScriptError(
        [&] { adapter.AddRec(QString(), QStringLiteral("TBad"), 4, {ZsRecField(QStringLiteral("A"), 2, 3)}); }, 2);

    Variant r;
    ASSERT_TRUE(adapter.NewRecord(QStringLiteral("TRect"), r));
    // Left has to be written before the width, because the setter starts from it: 10 + 5 puts
    // Right at 15, and the getter then gives 15 - 10 = 5.
    ASSERT_TRUE(Write(adapter, r, "Left", Variant(10)));
    ASSERT_TRUE(Write(adapter, r, "width", Variant(5)));
    EXPECT_TRUE(Read(adapter, r, "Right") == Variant(15));
    EXPECT_TRUE(Read(adapter, r, "Width") == Variant(5));

    // A record the host made gets its description by its type's name.
    Variant host = ZsRecordToVariant(QStringLiteral("TRECT"), TZsRecordData(16));
    Variant result;
    EXPECT_FALSE(Read(adapter, host, "Left", result));
    // Until SetRecord attaches the registered description, the host's record is only a type name
    // and bytes, and its fields cannot be found. The name is matched without case, "TRECT" against
    // "TRect". The record is passed in place and updated.
    ASSERT_TRUE(adapter.SetRecord(host));
    EXPECT_TRUE(Read(adapter, host, "Left") == Variant(0));
    Variant unknown = ZsRecordToVariant(QStringLiteral("TNone"), TZsRecordData(4));
    // An unregistered type name is an ordinary false result, as it is for NewRecord, and raises
    // nothing.
    EXPECT_FALSE(adapter.SetRecord(unknown));
    EXPECT_FALSE(adapter.SetRecord(result));
    EXPECT_FALSE(adapter.NewRecord(QStringLiteral("TNone"), result));
}

TEST(ZsRegistry, GlobalNames)
{
    TZsInterpreterAdapter adapter;
    adapter.AddConst(QStringLiteral("Graphics"), QStringLiteral("clRed"), Variant(0xFF));
    adapter.AddFunction(
        QStringLiteral("System"), QStringLiteral("Twice"),
        [](Variant& r, TZsInterpreterArgs& args) { r = args.Values[0] * Variant(2); }, 1, {0}, 12);
    const struct {
        const char* name;
        std::vector<Variant> arguments;
        Variant expected;
    } cases[] = {
        {"CLRED", {}, Variant(0xFF)},
        {"twice", {Variant(4)}, Variant(8)},
        {"nil", {}, ZsPointerToVariant(0)},
        // A type name used as a function converts its argument.
        {"Integer", {Variant("12")}, Variant(12)},
        {"integer", {Variant(true)}, Variant(1)},
        {"String", {Variant(5)}, Variant::FromString(QStringLiteral("5"), platform::varString)},
        {"Byte", {Variant(7)}, Variant::FromByte(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Variant v = Read(adapter, Variant(), c.name, c.arguments);
        // Conversions have to deliver the named type itself: "Byte" must give a byte value and
        // "String" a varString, not just something equal to 7 or "5".
        EXPECT_EQ(v.VarType(), c.expected.VarType());
        EXPECT_TRUE(v == c.expected);
    }
    EXPECT_TRUE(Read(adapter, Variant(), "NULL").IsNull());
    Variant result;
    // Type names exist only as conversions. Without an argument the name is not found, and with
    // two arguments it is found but refused with error 181.
    EXPECT_FALSE(Read(adapter, Variant(), "Integer", result));
    EXPECT_FALSE(Read(adapter, Variant(), "Undeclared", result));
    ExpectScriptError([&] { Read(adapter, Variant(), "Integer", {Variant(1), Variant(2)}); }, 181);
}

TEST(ZsRegistry, IndexedAndDefaultProperties)
{
    TZsInterpreterAdapter adapter;
    // Shared by the named and the default property, so that a write through either changes these
    // elements directly.
    std::vector<QString> items = {"a", "b", "c"};
    adapter.AddIGet(
        Base(), QStringLiteral("Items"),
        [&items](Variant& r, TZsInterpreterArgs& args) { r = Variant(items[size_t(args.Values[0].AsInteger())]); }, 1,
        {3}, 0);
    adapter.AddISet(Base(), QStringLiteral("Items"),
                    [&items](const Variant& v, TZsInterpreterArgs& args) {
                        items[size_t(args.Values[0].AsInteger())] = v.AsString();
                    },
                    1, {3});
    // The default property has no name and is reached through GetElement and SetElement. It is
    // registered apart from Items, so having one does not provide the other.
    adapter.AddIDGet(
        Base(),
        [&items](Variant& r, TZsInterpreterArgs& args) { r = Variant(items[size_t(args.Values[0].AsInteger())]); }, 1,
        {3}, 0);
    adapter.AddIDSet(Base(),
                     [&items](const Variant& v, TZsInterpreterArgs& args) {
                         items[size_t(args.Values[0].AsInteger())] = v.AsString();
                     },
                     1, {3});
    // Answers with the number of arguments it sees, which shows whether the index was passed on to
    // a plain getter.
    adapter.AddGet(
        Base(), QStringLiteral("List"), [](Variant& r, TZsInterpreterArgs& args) { r = Variant(args.Count); }, 0, {},
        0);
    TZsTestDerived object;
    const Variant self = ZsObjectToVariant(&object);

    TZsInterpreterArgs args;
    args.Obj = self;
    args.Add(Variant(1));
    // Marks the argument as an index in brackets and not as a call argument. ReturnIndexed then
    // tells the caller whether the getter has already used it.
    args.Indexed = true;
    Variant v;
    ASSERT_TRUE(adapter.GetValue(nullptr, QStringLiteral("items"), args, v));
    EXPECT_TRUE(args.ReturnIndexed);
    EXPECT_TRUE(v == Variant("b"));
    // The same record serves the write, with the index still in Values[0]. The object is a
    // Derived, so indexed entries are inherited from Base like plain ones.
    ASSERT_TRUE(adapter.SetValue(nullptr, QStringLiteral("Items"), args, Variant("B")));
    EXPECT_EQ(items[1], QStringLiteral("B"));

    // A name without an indexed getter is read without the index, which
    // the interpreter applies to the value afterwards.
    args.ReturnIndexed = false;
    ASSERT_TRUE(adapter.GetValue(nullptr, QStringLiteral("List"), args, v));
    EXPECT_FALSE(args.ReturnIndexed);
    EXPECT_TRUE(v == Variant(0));
    // The getter saw a count of 0, but the index is back in the record afterwards. The interpreter
    // needs it there to index the value it was given.
    EXPECT_EQ(args.Count, 1);

    TZsInterpreterArgs element;
    element.Add(Variant(2));
    ASSERT_TRUE(adapter.GetElement(nullptr, self, element, v));
    EXPECT_TRUE(v == Variant("c"));
    ASSERT_TRUE(adapter.SetElement(nullptr, self, element, Variant("C")));
    EXPECT_EQ(items[2], QStringLiteral("C"));
    // Neither a plain number nor an object whose class has no default property is an error here.
    // Both give false, so the caller can try another way of indexing.
    EXPECT_FALSE(adapter.GetElement(nullptr, Variant(5), element, v));
    platform::TObject plain;
    EXPECT_FALSE(adapter.GetElement(nullptr, ZsObjectToVariant(&plain), element, v));
}

TEST(ZsRegistry, DirectCallMethodsAreCheckedAgainstWhatTheyMayPass)
{
    TZsInterpreterAdapter adapter;
    // Returns its first argument unchanged, or an empty value without arguments. Differences
    // between what goes in and what comes out therefore come from the adapter's handling of the
    // declared result type.
    const auto echo = [](platform::TObject&, TZsInterpreterArgs& args) {
        return args.Count ? args.Values[0] : Variant();
    };
    adapter.AddDGet(Base(), QStringLiteral("Ok"), echo, 2, {platform::varString, 3}, platform::varBoolean, ccRegister);
    adapter.AddDGet(Base(), QStringLiteral("Small"), echo, 1, {3}, platform::varSmallint, ccRegister);
    adapter.AddDGet(Base(), QStringLiteral("Self"), echo, 1, {ZsObjectVarType()}, ZsObjectVarType(), ccRegister);
    adapter.AddDGet(Base(), QStringLiteral("Proc"), echo, 0, {}, 0, ccRegister);
    // Signatures that cannot be called are still accepted at registration. The refusal comes only
    // when a script calls the method, as the table further down shows.
    adapter.AddDGet(Base(), QStringLiteral("Cdecl"), echo, 0, {}, 3, ccCdecl);
    adapter.AddDGet(Base(), QStringLiteral("ThirdString"), echo, 3, {3, 3, platform::varString}, 3, ccRegister);
    adapter.AddDGet(Base(), QStringLiteral("DoubleArg"), echo, 1, {platform::varDouble}, 3, ccRegister);
    adapter.AddDGet(Base(), QStringLiteral("StringResult"), echo, 0, {}, platform::varString, ccRegister);
    TZsTestBase object;
    const Variant self = ZsObjectToVariant(&object);
    // A boolean result is taken from the low byte alone. 0x100 has the low byte 0 and gives false
    // although the number is not zero, while 0x101 has the low byte 1 and gives true.
    EXPECT_TRUE(Read(adapter, self, "Ok", {Variant(0x100), Variant(1)}) == Variant(false));
    EXPECT_TRUE(Read(adapter, self, "Ok", {Variant(0x101), Variant(1)}) == Variant(true));
    // A smallint result keeps the low 16 bits: 0x12345 loses its leading 1 and leaves 0x2345.
    EXPECT_TRUE(Read(adapter, self, "Small", {Variant(0x12345)}) == Variant::FromSmallint(0x2345));
    EXPECT_TRUE(Read(adapter, self, "Self", {self}) == self);
    EXPECT_TRUE(Read(adapter, self, "Proc").IsNull());
    // Code 190 stands for the calling convention, 188 for a parameter and 189 for the result type.
    // A string is accepted as the first parameter, as Ok shows, but not as the third. The expected
    // text is the general message for the code with the method's name put in.
    const struct {
        const char* name;
        std::vector<Variant> arguments;
        qint32 code;
    } refused[] = {
        {"Cdecl", {}, 190},
        {"ThirdString", {Variant(1), Variant(2), Variant("x")}, 188},
        {"DoubleArg", {Variant(1.5)}, 188},
        {"StringResult", {}, 189},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ExpectScriptError([&] { Read(adapter, self, c.name, c.arguments); }, c.code,
                          ZsErrorText(c.code).replace(QStringLiteral("%s"), QLatin1String(c.name)));
    }
}

TEST(ZsRegistry, AutomationObjectsAreRefused)
{
    TZsInterpreterAdapter adapter;
    TZsInterpreterArgs args;
    // Only the type is set and Obj stays empty, so the refusal depends on ObjTyp alone and comes
    // before the target value is looked at.
    args.ObjTyp = platform::varDispatch;
    Variant v;
    ExpectScriptError([&] { adapter.GetValue(nullptr, QStringLiteral("Visible"), args, v); }, 2,
                      QStringLiteral("Internal interpreter error: Ole automation callnot implemented"));
    ExpectScriptError([&] { adapter.SetValue(nullptr, QStringLiteral("Visible"), args, v); }, 2);
}

TEST(ZsRegistry, HostHooksAreAskedLastInRegistrationOrder)
{
    TZsInterpreterAdapter adapter;
    QStringList asked;
    // Leaves done untouched, so it only observes and the next hook is asked as well.
    adapter.AddOnGet([&](IZsInterpreter*, const QString& id, Variant&, TZsInterpreterArgs&, bool&) {
        asked << QStringLiteral("first:") + id;
    });
    adapter.AddOnGet([&](IZsInterpreter*, const QString& id, Variant& value, TZsInterpreterArgs&, bool& done) {
        asked << QStringLiteral("second:") + id;
        // The done flag decides, not the value. For "Other" a value is assigned too, but done is
        // false and the name counts as not found.
        done = id == QStringLiteral("Field1");
        value = Variant(1);
    });
    adapter.AddConst(QString(), QStringLiteral("Known"), Variant(2));
    // A registered constant answers before the hooks. "Known" must not show up in the asked list
    // checked below.
    EXPECT_TRUE(Read(adapter, Variant(), "Known") == Variant(2));
    EXPECT_TRUE(Read(adapter, Variant(), "Field1") == Variant(1));
    Variant v;
    EXPECT_FALSE(Read(adapter, Variant(), "Other", v));
    EXPECT_EQ(asked.join(u' '), QStringLiteral("first:Field1 second:Field1 first:Other second:Other"));
    bool written = false;
    adapter.AddOnSet([&](IZsInterpreter*, const QString&, const Variant&, TZsInterpreterArgs&, bool& done) {
        written = done = true;
    });
    EXPECT_TRUE(Write(adapter, Variant(), "Field1", Variant(3)));
    EXPECT_TRUE(written);
    // Hooks belong to the host's registrations and not to the source, so ClearNonSource removes
    // them and Field1 is unknown again.
    adapter.ClearNonSource();
    EXPECT_FALSE(Read(adapter, Variant(), "Field1", v));
}

// Notes each dispatch as "identifier=data", with the data pointer written as a number so that it
// can be compared as text. Identifier has to be filled in before BeforeDispatch is called.
class RecordingAdapter : public TZsInterpreterAdapter {
public:
    void BeforeDispatch(IZsInterpreter*, TZsInterpreterArgs& args, void* data) override
    {
        dispatched << args.Identifier + u'=' + QString::number(reinterpret_cast<quintptr>(data));
    }
    QStringList dispatched;
};

TEST(ZsRegistry, EveryRoutineIsAnnouncedWithItsData)
{
    RecordingAdapter adapter;
    int tag = 0;
    // AddFunctionEx attaches a data pointer to the entry and the adapter hands it to
    // BeforeDispatch. The address of tag is used only as a recognisable value. AddGet takes no
    // such pointer, so G is announced with 0.
    adapter.AddFunctionEx(QString(), QStringLiteral("F"), Says("f"), 0, {}, 0, &tag);
    adapter.AddGet(Base(), QStringLiteral("G"), Says("g"), 0, {}, 0);
    TZsTestBase object;
    Read(adapter, Variant(), "F");
    Read(adapter, ZsObjectToVariant(&object), "G");
    EXPECT_EQ(adapter.dispatched,
              QStringList({QStringLiteral("F=%1").arg(reinterpret_cast<quintptr>(&tag)), QStringLiteral("G=0")}));
}

TEST(ZsRegistry, SourceUnitsFunctionsAndEvents)
{
    TZsInterpreterAdapter adapter;
    // A unit may first be announced by its uses list alone, with empty source. The second call
    // then supplies both source and uses list, replacing the first list. Once the source is set,
    // the third call changes nothing, so one entry remains.
    adapter.AddSrcUnit(QStringLiteral("Lib"), QString(), QStringLiteral(" SysUtils , Classes,, "));
    adapter.AddSrcUnit(QStringLiteral("LIB"), QStringLiteral("unit Lib;"), QStringLiteral("Windows"));
    adapter.AddSrcUnit(QStringLiteral("Lib"), QStringLiteral("other"), QString());
    EXPECT_EQ(adapter.SrcUnitList().Count(), 1);
    EXPECT_EQ(adapter.GetSrcUnitSource(QStringLiteral("lib")), QStringLiteral("unit Lib;"));
    EXPECT_EQ(adapter.SrcUnitList().Item<TZsInterpreterSrcUnit>(0)->FUsesList, QStringList({"Windows"}));
    adapter.AddExtUnit(QStringLiteral("Forms"));
    EXPECT_TRUE(adapter.UnitExists(QStringLiteral("forms")));
    EXPECT_TRUE(adapter.UnitExists(QStringLiteral("Lib")));
    EXPECT_FALSE(adapter.UnitExists(QStringLiteral("Db")));

    const auto fn = [](const char* unit, const char* name, const char* cls, qint32 posBeg) {
        TZsInterpreterFunctionDesc d;
        d.FUnitName = QLatin1String(unit);
        d.FIdentifier = QLatin1String(name);
        d.FClassIdentifier = QLatin1String(cls);
        d.FPosBeg = posBeg;
        return d;
    };
    // The position serves as a tag that tells which of the three functions of the same name was
    // found.
    adapter.AddSrcFun(fn("Main", "Run", "", 1));
    adapter.AddSrcFun(fn("Lib", "Run", "", 2));
    adapter.AddSrcFun(fn("Lib", "Run", "TForm", 3));
    // Later registrations win, so an empty unit finds 3, and "Lib" without a class also finds the
    // method 3 before the plain function 2. An unknown unit falls back to a search over the other
    // units. With a class given there is no such fallback: Main has no TForm.Run, so nothing is
    // found.
    const struct {
        const char* unit;
        const char* cls;
        qint32 found;
    } cases[] = {
        {"", "", 3}, {"main", "", 1}, {"Lib", "", 3}, {"", "tform", 3}, {"Other", "", 3}, {"Main", "TForm", -1},
    };
    for (const auto& c : cases) {
        const TZsInterpreterFunctionDesc* d =
            adapter.FindFunDesc(QLatin1String(c.unit), QStringLiteral("RUN"), QLatin1String(c.cls));
        EXPECT_EQ(d ? d->FPosBeg : -1, c.found) << c.unit << "/" << c.cls;
    }

    adapter.AddEvent(QString(), Base(), QStringLiteral("OnClick"));
    TZsTestDerived derived;
    platform::TObject plain;
    // Events are inherited, so one registered for Base counts for a Derived object. Both the class
    // and the name have to match.
    EXPECT_TRUE(adapter.IsEvent(&derived, QStringLiteral("onclick")));
    EXPECT_FALSE(adapter.IsEvent(&plain, QStringLiteral("OnClick")));
    EXPECT_FALSE(adapter.IsEvent(&derived, QStringLiteral("OnPaint")));

    auto cls = std::make_shared<TZsInterpreterClass>(QStringLiteral("Main"), QStringLiteral("TMyForm"));
    adapter.AddSrcClass(cls);
    EXPECT_EQ(adapter.FindSrcClass(QStringLiteral("tmyform")), cls.get());

    // Source units, functions and classes go, while units registered with AddExtUnit stay known.
    adapter.ClearSource();
    EXPECT_FALSE(adapter.UnitExists(QStringLiteral("Lib")));
    EXPECT_TRUE(adapter.UnitExists(QStringLiteral("Forms")));
    EXPECT_EQ(adapter.FindFunDesc(QString(), QStringLiteral("Run"), QString()), nullptr);
    EXPECT_EQ(adapter.FindSrcClass(QStringLiteral("TMyForm")), nullptr);
}

TEST(ZsRegistry, AssignCopiesEveryRegistration)
{
    TZsInterpreterAdapter source;
    source.AddConst(QString(), QStringLiteral("Answer"), Variant(42));
    source.AddGet(Base(), QStringLiteral("Kind"), Says("base"), 0, {}, 0);
    source.AddSrcUnit(QStringLiteral("Lib"), QStringLiteral("unit Lib;"), QString());
    source.AddRec(QString(), QStringLiteral("TPoint"), 8, {ZsRecField(QStringLiteral("X"), 0, 3)});
    TZsInterpreterAdapter copy;
    copy.Assign(source);
    // Assigning an adapter to itself must leave it intact. If the target were emptied first, the
    // entries would be lost before they could be copied.
    copy.Assign(copy);
    TZsTestBase object;
    EXPECT_TRUE(Read(copy, Variant(), "Answer") == Variant(42));
    EXPECT_TRUE(Read(copy, ZsObjectToVariant(&object), "Kind") == Variant("base"));
    EXPECT_EQ(copy.GetSrcUnitSource(QStringLiteral("Lib")), QStringLiteral("unit Lib;"));
    Variant point;
    EXPECT_TRUE(copy.NewRecord(QStringLiteral("TPoint"), point));
    // Exactly one constant: neither the copy nor the assignment to itself may double the entries.
    EXPECT_EQ(copy.ConstList().Count(), 1);
    // Emptying the copy must not reach the source, so the two adapters may not share their lists.
    copy.Clear();
    Variant v;
    EXPECT_FALSE(Read(copy, Variant(), "Answer", v));
    EXPECT_TRUE(Read(source, Variant(), "Answer") == Variant(42));
}

} // namespace

namespace {

TEST(ZsShutdown, FreesTheGlobalAdapterBeforeTheValueKinds)
{
    // A record constant of the global adapter: its last holder goes with the
    // adapter, while the record kind must still exist.
    const TVarType recordCode = ZsRecordVarType();
    // Starts as false, so the test also fails if the destroy function is not run at all.
    bool kindAliveAtDestroy = false;
    auto rec = std::make_shared<TZsInterpreterRecord>(QString(), QStringLiteral("TGuard"));
    // Runs when the last holder of the record lets go, which here is the constant in the global
    // adapter. The lambda refers to locals of this test, so that has to happen before the test
    // returns.
    rec->DestroyFunc = [&](TZsRecordData&) {
        kindAliveAtDestroy = platform::FindCustomVariantType(recordCode) != nullptr;
    };
    ZsGlobalAdapter().AddConst(QString(), QStringLiteral("Guard"), ZsNewRecord(rec));
    // Only the handle is kept; the adopted object is never freed by a script. The shutdown has to
    // delete it, or it would stay alive without an owner.
    const quint64 leftover = ZsObjectHandle(ZsAdoptObject(std::make_unique<TZsTestBase>()));
    const TVarType objectCode = ZsObjectVarType();

    // The order inside matters: the adapter's values are released first and the value kinds are
    // unregistered after that, because destroying a record needs its kind.
    zsInterpreterShutdown();

    EXPECT_TRUE(kindAliveAtDestroy);
    EXPECT_EQ(platform::ObjectFromHandle(leftover), nullptr);
    EXPECT_EQ(platform::FindCustomVariantType(objectCode), nullptr);
    EXPECT_EQ(platform::FindCustomVariantType(recordCode), nullptr);
    // The next use starts afresh.
    EXPECT_EQ(ZsGlobalAdapter().ConstList().Count(), 0);
    EXPECT_NE(ZsObjectVarType(), objectCode);
}

} // namespace
