/*
 * Tests the script object as a host program uses it: registering types, constants, variables,
 * methods, classes and modules, then looking them up and running code against them. Most tests
 * work on a script that holds only the basic types and check what registration stores or refuses.
 * One test assembles statements by hand and executes them, and the last two go through the
 * compiler, which needs the script languages to be initialised first. The list of registered
 * modules and the message texts are shared between scripts, so the tests that change them also put
 * something back.
 */
#include "script_run.h"
#include "script_trees.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/script/script_languages.h"
#include "vizadivive/script/script_tools.h"

#include <gtest/gtest.h>

using namespace vizadivive;
using namespace scripttrees;

namespace {

class ScriptObjectTest : public testing::Test {
protected:
    // Variables and constants name their type by text, so "Integer" and the others must be known
    // before a test adds any.
    void SetUp() override { AddBasicTypes(s); }
    TfsScript s;
};

// A binding module that registers one constant and one function.
class TTestModule : public TfsRTTIModule {
public:
    // Constructing the module is what registers its items; the script passed in receives them at
    // once.
    explicit TTestModule(TfsScript* script) : TfsRTTIModule(script)
    {
        ++created;
        script->AddConst(QStringLiteral("ModuleConst"), QStringLiteral("Integer"), Variant(7));
        script->AddMethod(QStringLiteral("function ModuleFunc: Integer"),
                          TfsCallMethodEvent([](platform::TObject*, const platform::TClassInfo*, const QString&,
                                                Variant&) { return Variant(1); }));
    }
    // Shared by all instances, so a test that counts creations sets it to 0 first.
    static inline int created = 0;
};

} // namespace

TEST_F(ScriptObjectTest, VariablesConvertToTheirKindOnAssignment)
{
    // Assignment converts to the declared type: 3.7 is rounded to 4 in an Integer, and 15 becomes
    // "15" in a String. Two rows show where the value's own type survives: an Extended keeps a
    // date as varDate, and a Variant takes the value unchanged.
    struct {
        const char* type;
        Variant assigned;
        Variant stored;
        platform::TVarType storedType;
    } cases[] = {
        {"Integer", Variant(3.7), Variant(4), platform::varInteger},
        {"Integer", Variant(QStringLiteral("12")), Variant(12), platform::varInteger},
        {"Boolean", Variant(1), Variant(true), platform::varBoolean},
        {"Extended", Variant(2), Variant(2.0), platform::varDouble},
        {"Extended", Variant::FromDateTime(45000.5), Variant::FromDateTime(45000.5), platform::varDate},
        {"String", Variant(15), Variant(QStringLiteral("15")), platform::varUString},
        {"Int64", Variant(5), Variant(qint64(5)), platform::varInt64},
        {"Variant", Variant(QStringLiteral("as is")), Variant(QStringLiteral("as is")), platform::varUString},
    };
    // Each row gets a name of its own, v0, v1 and so on, because adding a name that already exists
    // leaves the first variable in place.
    int n = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("v%1").arg(n++);
        // Starts as Null, so the value read back can only come from the assignment.
        s.AddVariable(name, QString::fromLatin1(c.type), Variant::Null());
        s.SetVariables(name, c.assigned);
        const Variant v = s.Variables(name);
        EXPECT_EQ(v.VarType(), c.storedType) << c.type;
        EXPECT_TRUE(v == c.stored) << c.type << " " << platform::VarToStr(v).toStdString();
    }
    s.AddVariable(QStringLiteral("i"), QStringLiteral("Integer"), Variant(0));
    // Text that is no number raises out of the assignment itself.
    EXPECT_THROW(s.SetVariables(QStringLiteral("i"), Variant(QStringLiteral("abc"))), platform::EVariantTypeCastError);
}

TEST_F(ScriptObjectTest, RegistrationRules)
{
    s.AddVariable(QStringLiteral("Total"), QStringLiteral("Integer"), Variant(1));
    // Names ignore case, so this is a duplicate. It is dropped without an error, and the value
    // stays 1.
    s.AddVariable(QStringLiteral("TOTAL"), QStringLiteral("Integer"), Variant(2));
    EXPECT_EQ(s.Variables(QStringLiteral("total")).AsInteger(), 1);

    // Assigning to an unknown name creates a Variant variable, whereas reading an unknown name
    // gives Null.
    s.SetVariables(QStringLiteral("Fresh"), Variant(QStringLiteral("x")));
    ASSERT_NE(s.Find(QStringLiteral("Fresh")), nullptr);
    EXPECT_EQ(s.Find(QStringLiteral("Fresh"))->Typ(), fvtVariant);
    EXPECT_TRUE(s.Variables(QStringLiteral("Missing")).IsNull());

    s.AddConst(QStringLiteral("Limit"), QStringLiteral("Integer"), Variant(10));
    // Assigning to a constant is ignored silently; the caller gets no sign that 99 was not stored.
    s.SetVariables(QStringLiteral("Limit"), Variant(99));
    EXPECT_EQ(s.Variables(QStringLiteral("Limit")).AsInteger(), 10);

    // Enumeration items count 0, 1, 2. Items of a set get one bit each, 1, 2, 4, so that they can
    // be combined. Blanks around the commas are not part of the names.
    s.AddEnum(QStringLiteral("TAlign"), QStringLiteral("alLeft, alRight,alClient"));
    s.AddEnumSet(QStringLiteral("TFontStyles"), QStringLiteral("fsBold, fsItalic, fsUnderline"));
    const struct {
        const char* name;
        int value;
    } enums[] = {{"alLeft", 0}, {"alRight", 1}, {"alClient", 2}, {"fsBold", 1}, {"fsItalic", 2}, {"fsUnderline", 4}};
    for (const auto& e : enums) {
        TfsCustomVariable* item = s.Find(QString::fromLatin1(e.name));
        ASSERT_NE(item, nullptr) << e.name;
        EXPECT_EQ(item->GetValue().AsInteger(), e.value) << e.name;
        EXPECT_EQ(item->Typ(), fvtEnum);
        EXPECT_TRUE(item->IsReadOnly());
    }

    // Two entries of one name: the one added last is found.
    s.AddMethod(QStringLiteral("function Pick: Integer"),
                TfsCallMethodEvent([](platform::TObject*, const platform::TClassInfo*, const QString&, Variant&) {
                    return Variant(1);
                }));
    s.AddMethod(QStringLiteral("function PICK: Integer"),
                TfsCallMethodEvent([](platform::TObject*, const platform::TClassInfo*, const QString&, Variant&) {
                    return Variant(2);
                }),
                QStringLiteral("ctMath"));
    // The category belongs to the method helper, not to the general type that Find() returns,
    // hence the cast.
    auto* pick = dynamic_cast<TfsMethodHelper*>(s.Find(QStringLiteral("pick")));
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->GetValue().AsInteger(), 2);
    EXPECT_EQ(pick->Category(), QStringLiteral("ctMath"));
    // No description was passed in, so the name stands in for it, spelled as in the declaration.
    EXPECT_EQ(pick->Description(), QStringLiteral("PICK"));
    // Registered functions are not script procedures.
    EXPECT_TRUE(s.CallFunction(QStringLiteral("Pick"), Variant::Null()).IsNull());

    EXPECT_NE(s.AddClass(platform::TComponent::StaticClassInfo(), QStringLiteral("TPersistent")), nullptr);
    // A second registration of the same class returns null, so callers have to check the result
    // before adding members.
    EXPECT_EQ(s.AddClass(platform::TComponent::StaticClassInfo(), QStringLiteral("TPersistent")), nullptr);
}

TEST_F(ScriptObjectTest, DeclarationTexts)
{
    // A procedure has no result and reports the kind fvtClass. Names that share a type count one
    // by one, so "s: String; Index, Count: Integer" makes 3 parameters. Required parameters are
    // those without a default, which leaves 0 for D and COUNT.
    struct {
        const char* syntax;
        const char* name;
        TfsVarType kind;
        bool macro;
        int params;
        int required;
    } cases[] = {
        {"function Copy(s: String; Index, Count: Integer): String", "Copy", fvtString, false, 3, 3},
        {"procedure ShowMessage(Msg: Variant)", "ShowMessage", fvtClass, false, 1, 1},
        {"macrofunction COUNT(Band: Variant = 0; Flags: Integer = 0): Variant", "COUNT", fvtVariant, true, 2, 0},
        {"procedure P(var a, b: Integer)", "P", fvtClass, false, 2, 2},
        {"function Now: Extended", "Now", fvtFloat, false, 0, 0},
        {"function F(): Integer", "F", fvtInt, false, 0, 0},
        {"function D(x: Integer = -3; const s: String = 'a'): Boolean", "D", fvtBool, false, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.syntax);
        // The helper parses the declaration on construction and is not added to the script, so
        // rows cannot collide by name.
        auto m = std::make_unique<TfsMethodHelper>(QString::fromLatin1(c.syntax), &s, nullptr);
        EXPECT_EQ(m->Name(), QString::fromLatin1(c.name));
        EXPECT_EQ(m->Typ(), c.kind);
        EXPECT_EQ(m->IsMacro(), c.macro);
        EXPECT_EQ(m->Count(), c.params);
        EXPECT_EQ(m->GetNumberOfRequiredParams(), c.required);
    }
    // One "var" covers the whole group, so b is passed by reference just as a is.
    TfsMethodHelper p(QStringLiteral("procedure P(var a, b: Integer)"), &s, nullptr);
    // The qualified call selects the base class's Params(), which gives access to the declared
    // parameter.
    EXPECT_TRUE(p.TfsCustomVariable::Params(0)->IsVarParam());
    EXPECT_TRUE(p.TfsCustomVariable::Params(1)->IsVarParam());
    TfsMethodHelper d(QStringLiteral("function D(x: Integer = -3; const s: String = 'a'): Boolean"), &s, nullptr);
    // Defaults are stored as values: the sign belongs to the number, and the quotes around a are
    // gone.
    EXPECT_EQ(d.TfsCustomVariable::Params(0)->DefValue().AsInteger(), -3);
    EXPECT_EQ(d.TfsCustomVariable::Params(1)->DefValue().AsString(), QStringLiteral("a"));
}

TEST_F(ScriptObjectTest, LiteralsAndCompatibility)
{
    // 2147483647 is the largest 32-bit integer; one more switches the literal to 64 bits instead
    // of overflowing.
    EXPECT_EQ(fsLiteralToVariant(QStringLiteral("2147483647")).VarType(), platform::varInteger);
    EXPECT_EQ(fsLiteralToVariant(QStringLiteral("2147483648")).VarType(), platform::varInt64);
    EXPECT_EQ(fsLiteralToVariant(QStringLiteral("$FF")).AsInteger(), 255);
    EXPECT_EQ(fsLiteralToVariant(QStringLiteral("1.5")).AsDouble(), 1.5);
    // Only the outer quotes are removed. The inner one is not doubled, which is the form the lexer
    // returns strings in.
    EXPECT_EQ(fsLiteralToVariant(QStringLiteral("'It's'")).AsString(), QStringLiteral("It's"));
    EXPECT_TRUE(fsLiteralToVariant(QString()).IsNull());
    EXPECT_THROW(fsLiteralToVariant(QStringLiteral("abc")), platform::EConvertError);
    // The text is line:column and the point is (column, line), so the numbers change places.
    EXPECT_EQ(fsPositionTextToPoint(QStringLiteral("12:5")), QPoint(5, 12));
    EXPECT_THROW(fsPositionTextToPoint(QStringLiteral("x")), platform::EConvertError);

    // The ancestor names link the two classes, and the matching below follows that link.
    s.AddClass(platform::TPersistent::StaticClassInfo(), QStringLiteral("TObject"));
    s.AddClass(platform::TComponent::StaticClassInfo(), QStringLiteral("TPersistent"));
    const TfsTypeRec base{fvtClass, QStringLiteral("TPersistent")};
    const TfsTypeRec derived{fvtClass, QStringLiteral("TComponent")};
    // The target type comes first and the source second. A TComponent fits where a TPersistent is
    // wanted, but not the other way round.
    EXPECT_TRUE(fsTypesMatch(base, derived, &s));
    EXPECT_FALSE(fsTypesMatch(derived, base, &s));
    // The same order holds here: an Integer target refuses a float, while a float target accepts
    // an integer.
    EXPECT_FALSE(fsValueAssignable({fvtInt, {}}, {fvtFloat, {}}, &s));
    EXPECT_TRUE(fsValueAssignable({fvtFloat, {}}, {fvtInt, {}}, &s));
    // Enumerations match by type name, ignoring case; sharing the kind fvtEnum is not enough.
    EXPECT_TRUE(fsTypesMatch({fvtEnum, QStringLiteral("TAlign")}, {fvtEnum, QStringLiteral("talign")}, &s));
    EXPECT_FALSE(fsTypesMatch({fvtEnum, QStringLiteral("TAlign")}, {fvtEnum, QStringLiteral("TStyle")}, &s));
}

TEST_F(ScriptObjectTest, ModulesOwnersAndClearing)
{
    // This list is not part of the script. An entry left in it would be created for other scripts
    // that call AddRTTI() later, so it is removed at the end.
    std::vector<TfsRTTIModuleClass>* modules = fsRegisteredRTTIModules();
    ASSERT_NE(modules, nullptr);
    modules->push_back([](TfsScript* script) { return std::make_unique<TTestModule>(script); });
    TTestModule::created = 0;

    s.AddRTTI();
    // The second call must do nothing, which the count of created modules shows.
    s.AddRTTI();
    EXPECT_EQ(TTestModule::created, 1);
    ASSERT_NE(s.Find(QStringLiteral("ModuleConst")), nullptr);
    // The marker tells items added by modules from all others.
    EXPECT_EQ(s.Find(QStringLiteral("ModuleConst"))->AddedBy(), TfsModuleMarker);

    const TfsOwnerTag host = 42;
    // The tag is applied to whatever is added from here until it is changed. HostVar therefore
    // gets 42, OtherVar gets none, and RemoveItems(42) takes only the first.
    s.SetAddedBy(host);
    s.AddVariable(QStringLiteral("HostVar"), QStringLiteral("Integer"), Variant(1));
    s.SetAddedBy(TfsNoOwner);
    s.AddVariable(QStringLiteral("OtherVar"), QStringLiteral("Integer"), Variant(1));
    s.RemoveItems(host);
    EXPECT_EQ(s.Find(QStringLiteral("HostVar")), nullptr);
    EXPECT_NE(s.Find(QStringLiteral("OtherVar")), nullptr);

    // Clear() drops the host's items and even the basic types, as those were added outside a
    // module. Module items stay, and so does the flag that they are loaded.
    s.Clear();
    EXPECT_EQ(s.Find(QStringLiteral("OtherVar")), nullptr);
    EXPECT_EQ(s.Find(QStringLiteral("Integer")), nullptr);
    EXPECT_NE(s.Find(QStringLiteral("ModuleFunc")), nullptr);
    EXPECT_TRUE(s.RTTIAdded());

    // Clear() has already removed the rest, so with the module items gone the script is empty and
    // the modules may be loaded again.
    s.ClearRTTI();
    EXPECT_EQ(s.Find(QStringLiteral("ModuleFunc")), nullptr);
    EXPECT_EQ(s.Find(QStringLiteral("ModuleConst")), nullptr);
    EXPECT_FALSE(s.RTTIAdded());
    EXPECT_EQ(s.Count(), 0);
    // Takes off the last entry, which is the one pushed above; anything pushed in between would
    // have to be removed first.
    modules->pop_back();
}

TEST_F(ScriptObjectTest, LookUpFollowsTheParentChain)
{
    // The child is a local variable and is destroyed before the fixture's script, so its parent
    // outlives it.
    TfsScript child;
    child.SetParent(&s);
    s.AddVariable(QStringLiteral("Outer"), QStringLiteral("Integer"), Variant(1));
    child.AddVariable(QStringLiteral("Outer"), QStringLiteral("Integer"), Variant(2));
    child.AddVariable(QStringLiteral("Inner"), QStringLiteral("Integer"), Variant(3));
    EXPECT_EQ(child.Variables(QStringLiteral("Outer")).AsInteger(), 1); // found in the parent, not added again
    EXPECT_EQ(child.FindLocal(QStringLiteral("Outer")), nullptr);
    // Look-up goes upwards only: the parent never sees what its child declares.
    EXPECT_EQ(s.Find(QStringLiteral("Inner")), nullptr);
    // The child got no basic types of its own; it finds Integer through the parent.
    EXPECT_NE(child.Find(QStringLiteral("Integer")), nullptr);
}

TEST_F(ScriptObjectTest, VariableValueHandlers)
{
    // A Null from the handler means that it has no value to offer, and the stored one is used. So
    // Live reads 5 although 1 is stored, and Plain reads its stored 1.
    s.SetOnGetVarValue([](const QString& name, TfsVarType, const Variant&) {
        return name == QLatin1String("Live") ? Variant(5) : Variant::Null();
    });
    s.AddVariable(QStringLiteral("Live"), QStringLiteral("Integer"), Variant(1));
    s.AddVariable(QStringLiteral("Plain"), QStringLiteral("Integer"), Variant(1));
    EXPECT_EQ(s.Variables(QStringLiteral("Live")).AsInteger(), 5);
    EXPECT_EQ(s.Variables(QStringLiteral("Plain")).AsInteger(), 1);
}

TEST_F(ScriptObjectTest, FunctionWithoutResultReturnsTheEmptyValueOfItsKind)
{
    // Neither function assigns a result, so the call must supply the empty value of the declared
    // kind: 0 for an Integer and an empty text for a String, not Null.
    s.Add(QStringLiteral("F"), std::make_unique<TfsProcVariable>(QStringLiteral("F"), fvtInt, QString(), &s, true));
    s.Add(QStringLiteral("G"), std::make_unique<TfsProcVariable>(QStringLiteral("G"), fvtString, QString(), &s, true));
    const Variant f = s.CallFunction(QStringLiteral("F"), Variant::Null());
    EXPECT_EQ(f.VarType(), platform::varInteger);
    EXPECT_EQ(f.AsInteger(), 0);
    EXPECT_EQ(s.CallFunction(QStringLiteral("G"), Variant::Null()).AsString(), QString());
}

TEST_F(ScriptObjectTest, UnknownLanguageRaisesOutOfCompile)
{
    s.SetSyntaxType(QStringLiteral("NoSuchScript"));
    // An unknown language is raised as an exception, not reported through the result of Compile().
    // Catching it here lets the full message be compared.
    try {
        s.Compile();
        ADD_FAILURE() << "compiled";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Language 'NoSuchScript' not found"));
    }
    EXPECT_TRUE(fsSetMessage(QStringLiteral("SEventError"), QStringLiteral("x")));
    EXPECT_EQ(fsMessages().SEventError, QStringLiteral("x"));
    // Sets a full text again, because the message table is shared and "x" would otherwise stay in
    // it for later tests.
    EXPECT_TRUE(fsSetMessage(QStringLiteral("SEventError"), QStringLiteral("Event handler must be a procedure")));
    EXPECT_FALSE(fsSetMessage(QStringLiteral("SNoSuchKey"), QStringLiteral("x")));
    // Adding or removing a message key has to be followed by a change of this number.
    EXPECT_EQ(fsMessageKeys().size(), 17);
}

// What a host does: register a class and an object, set a variable, run a
// tree that reads and writes them.
TEST_F(ScriptObjectTest, HostRegistersClassObjectAndVariableAndRunsATree)
{
    // The script is given the address of this list, so it has to exist for as long as the
    // statements run.
    platform::TStringList list;
    list.Add(QStringLiteral("first"));
    // The string list publishes nothing; its members are call-backs.
    ASSERT_NE(s.AddClass(platform::TObject::StaticClassInfo(), QString()), nullptr);
    // Static, so it outlives the fixture's script, which is destroyed only after the test body has
    // ended.
    static const platform::TClassInfo listInfo(QStringLiteral("TTestList"), &platform::TObject::StaticClassInfo(),
                                               nullptr, {});
    TfsClassVariable* listClass = s.AddClass(listInfo, QStringLiteral("TObject"));
    listClass->AddMethod(QStringLiteral("function Add(S: String): Integer"),
                         TfsCallMethodEvent(
                             [](platform::TObject* i, const platform::TClassInfo*, const QString&, Variant& params) {
                                 // Arguments arrive as one variant array, with the first at index
                                 // 0. The object comes as a plain TObject and is cast back before
                                 // use.
                                 return Variant(dynamic_cast<platform::TStringList*>(i)->Add(
                                     platform::VarArrayGet(params, {0}).AsString()));
                             }));
    listClass->AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"),
                           [](platform::TObject* i, const platform::TClassInfo*, const QString&) {
                               return Variant(dynamic_cast<platform::TStringList*>(i)->Count());
                           });
    s.AddObject(QStringLiteral("List"), &list);
    s.SetVariables(QStringLiteral("Suffix"), Variant(QStringLiteral("!")));
    s.AddVariable(QStringLiteral("Seen"), QStringLiteral("Integer"), Variant(0));
    TfsCustomVariable* listVar = s.Find(QStringLiteral("List"));
    TfsCustomVariable* suffix = s.Find(QStringLiteral("Suffix"));
    TfsCustomVariable* seen = s.Find(QStringLiteral("Seen"));

    // List.Add('second' + Suffix); Seen := List.Count;
    std::vector<std::vector<std::unique_ptr<TfsCustomExpression>>> args(2);
    // There is one argument list per part of the designator: args[0] belongs to List and stays
    // empty, args[1] belongs to Add.
    args[1].push_back(E(s).C(QStringLiteral("second")).Op("+").V(suffix).Done());
    s.Statement()->Add(std::make_unique<TfsCallStmt>(&s, QString(), QStringLiteral("1:1"),
                                                     Dsgn(s, {listVar, listClass->Find("Add")}, std::move(args))));
    // Statements run in the order they are added, so Count is read after "second!" has joined
    // "first", and Seen becomes 2.
    s.Statement()->Add(Assign(s, seen, E(s).D(Dsgn(s, {listVar, listClass->Find("Count")})).Done()));
    s.Execute();
    EXPECT_EQ(list.Strings(1), QStringLiteral("second!"));
    EXPECT_EQ(s.Variables(QStringLiteral("Seen")).AsInteger(), 2);
}

TEST(ScriptEvaluate, EvaluatesTextAgainstTheRunningProcedure)
{
    // Evaluate() and Compile() look up a language by name, so the languages are registered before
    // either is called.
    fsInitializeScriptLanguages();
    TfsScript s;
    s.AddRTTI();
    const Variant six = s.Evaluate(QStringLiteral("2 * 3"));
    // The flag belongs to the latest Evaluate() call and has to be read before the next one.
    EXPECT_FALSE(s.EvaluteRiseError());
    EXPECT_EQ(six.AsInteger(), 6);

    // A failed evaluation does not throw. It sets the flag and returns the error text as its
    // value, so the value alone cannot tell success from failure.
    const Variant broken = s.Evaluate(QStringLiteral("1 +"));
    EXPECT_TRUE(s.EvaluteRiseError());
    EXPECT_FALSE(broken.AsString().isEmpty());

    // The call-back evaluates text on the very script that is running, while procedure P is still
    // active. That is how the text can name P's parameter and local variable.
    s.AddMethod(QStringLiteral("function Peek(Text: String): Variant"),
                TfsCallMethodEvent(
                    [&s](platform::TObject*, const platform::TClassInfo*, const QString&, Variant& params) {
                        return s.Evaluate(platform::VarArrayGet(params, {0}).AsString());
                    }));
    s.AddVariable(QStringLiteral("Seen"), QStringLiteral("Variant"), Variant::Null());
    s.SetLines({QStringLiteral("procedure P(a: Integer); var b: Integer; begin b := a * 2; Seen := Peek('a + b') end;"),
                QStringLiteral("begin P(5) end.")});
    // Fatal on failure, with the compiler's message and position, since the run below needs the
    // compiled program.
    ASSERT_TRUE(s.Compile()) << s.ErrorMsg().toStdString() << " at " << s.ErrorPos().toStdString();
    s.Execute();
    // P(5) sets b to 5 * 2 = 10, so 'a + b' evaluates to 15.
    EXPECT_EQ(s.Variables(QStringLiteral("Seen")).AsInteger(), 15);
    // After the run, including the nested evaluation, no program may remain marked as running.
    EXPECT_EQ(s.ProgRunning(), nullptr);
}

TEST(ScriptLimits, RunawayScriptsEndInErrorsNotCrashes)
{
    fsInitializeScriptLanguages();
    TfsScript s;
    s.AddRTTI();
    QString longSum = QStringLiteral("var r: Integer;\nbegin r := 1");
    // 6000 additions lie well beyond the 2047 that the expression tests still evaluate.
    for (int k = 0; k < 6000; ++k)
        longSum += QStringLiteral(" + 1");
    longSum += QStringLiteral(" end.");
    const struct {
        const char* name;
        // An owned string, because the long source is converted in place and a plain pointer to it
        // would dangle once the table is built.
        std::string source;
        // Only the beginning is compared, since a compile error continues with its position after
        // the "@".
        std::string resultPrefix;
    } cases[] = {
        {"endless recursion is a catchable run-time error",
         "var r: String;\nprocedure P(n: Integer); begin P(n + 1) end;\n"
         "begin try P(1) except r := ExceptionMessage end end.",
         "Stack overflow"},
        {"an operator chain too long to evaluate is a compile error", longSum.toStdString(),
         "Script is too complex to compile @ "},
        {"an ordinary script still runs", "var r: Integer;\nbegin r := 1 + 2 * 3 - 4 div 2 end.", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one script, so the last also shows that it still works after both errors:
        // 1 + 2 * 3 - 4 div 2 is 1 + 6 - 2 = 5.
        const std::string result = RunForR(s, "PascalScript", c.source.c_str());
        EXPECT_EQ(result.substr(0, c.resultPrefix.size()), c.resultPrefix) << result.substr(0, 200);
    }
}
