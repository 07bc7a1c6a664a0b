/*
 * Checks the lists that hold the interpreter's identifiers, methods and variables, along with the
 * function header writer and some text helpers. Entries are added in a deliberate order, since it
 * decides the answer: FindFirst gives the first of equal names, while IndexOf and the variable
 * lists favour the latest addition. Failed lookups answer -1, false or null; a redeclared name and
 * a failed conversion throw.
 */
#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/script/identifier_lists.h"
#include "zivurozuzidev/script/interpreter_errors.h"

#include "test_classes.h"

#include <gtest/gtest.h>

using namespace zivurozuzidev;
using platform::Variant;

namespace {

std::shared_ptr<TZsInterpreterIdentifier> Named(const char* unit, const char* name)
{
    return std::make_shared<TZsInterpreterIdentifier>(QLatin1String(unit), QLatin1String(name));
}

// Leaves the unit name null and sets the class, by which a method list orders entries of equal
// name.
std::shared_ptr<TZsInterpreterMethod> Member(const char* name, const platform::TClassInfo* classType)
{
    auto m = std::make_shared<TZsInterpreterMethod>(QString(), QLatin1String(name));
    m->FClassType = classType;
    return m;
}

// Joins unit and name with a dot, so an entry without a unit reads as '.a'. The stored spelling is
// kept, which makes the order of Beta, BETA and beta visible.
QString Names(const TZsInterpreterIdentifierList& list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.Items(i)->UnitName + u'.' + list.Items(i)->Identifier;
    return names.join(u' ');
}

// After sorting, a is at 0, the three spellings of beta at 1 to 3, c at 4 and d at 5. 'bz' falls
// between beta and c and gives 4; 'zz' is past the end and gives 6, the count.
TEST(ZsIdentifierLists, FindWithDuplicatesGivesTheFirstOfEqualNames)
{
    TZsInterpreterIdentifierList list;
    for (const char* name : {"c", "Beta", "a", "BETA", "beta", "d"})
        list.Add(Named("", name));
    list.Sort();
    // Sorting keeps equal names in the order they came in.
    EXPECT_EQ(Names(list), QStringLiteral(".a .Beta .BETA .beta .c .d"));
    list.SetDuplicates(platform::dupAccept);
    int index = -1;
    EXPECT_TRUE(list.Find(QStringLiteral("bEtA"), index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list.FindFirst(u"bEtA"), 1);
    // A name that is not there: where it would go.
    EXPECT_FALSE(list.Find(QStringLiteral("bz"), index));
    EXPECT_EQ(index, 4);
    EXPECT_FALSE(list.Find(QStringLiteral("zz"), index));
    EXPECT_EQ(index, 6);
    EXPECT_EQ(list.FindFirst(u"zz"), -1);
    // Without dupAccept any of the equal names may answer.
    list.SetDuplicates(platform::dupIgnore);
    EXPECT_TRUE(list.Find(QStringLiteral("beta"), index));
    EXPECT_TRUE(index >= 1 && index <= 3) << index;
}

// Name0 to Name249 are added twice each, so a binary search that hits the second of a pair has to
// step back to the first. The loop asks up to 259, so the last ten names are absent and both
// searches must agree on that too.
TEST(ZsIdentifierLists, FindFirstAgreesWithTheBinarySearchOnManyNames)
{
    TZsInterpreterIdentifierList list;
    for (int i = 0; i < 500; ++i)
        list.Add(Named("", qPrintable(QStringLiteral("Name%1").arg(i % 250))));
    list.Sort();
    list.SetDuplicates(platform::dupAccept);
    for (int i = 0; i < 260; ++i) {
        const QString name = QStringLiteral("NAME%1").arg(i);
        int index = -1;
        const bool found = list.Find(name, index);
        EXPECT_EQ(list.FindFirst(name), found ? index : -1) << i;
    }
    // Unsorted again after an addition, it is searched from the start.
    list.Add(Named("", "aaa"));
    // The new entry stays at the end, index 500, although 'aaa' sorts before the other names; a
    // binary search over this order would miss it.
    EXPECT_EQ(list.FindFirst(u"AAA"), 500);
}

// A null unit name matches any unit, so the later UnitB entry wins. Both parts have to match in
// one entry: UnitB and Stop each occur, but not together, so the last call gives null.
TEST(ZsIdentifierLists, IndexOfSearchesFromTheEnd)
{
    TZsInterpreterIdentifierList list;
    list.Add(Named("UnitA", "Run"));
    list.Add(Named("UnitB", "Run"));
    list.Add(Named("UnitA", "Stop"));
    EXPECT_EQ(list.IndexOf(QString(), QStringLiteral("run"))->UnitName, QStringLiteral("UnitB"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("unita"), QStringLiteral("RUN"))->UnitName, QStringLiteral("UnitA"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("UnitB"), QStringLiteral("Stop")), nullptr);
}

// Names are compared first, which puts Alpha at 0. Among the equal names Grandchild comes ahead of
// Derived and Derived ahead of Base, although Base was added first, so a lookup that takes index 1
// meets the most derived of these three.
TEST(ZsIdentifierLists, MethodListsPutDescendantsBeforeAncestors)
{
    using namespace zztest;
    TZsInterpreterMethodList list;
    list.Add(Member("Draw", &TZsTestBase::StaticClassInfo()));
    list.Add(Member("draw", &TZsTestDerived::StaticClassInfo()));
    list.Add(Member("Alpha", &TZsTestBase::StaticClassInfo()));
    list.Add(Member("DRAW", &TZsTestGrandchild::StaticClassInfo()));
    list.Add(Member("Draw", &TZsTestOther::StaticClassInfo()));
    list.Sort();
    QStringList order;
    for (int i = 0; i < list.Count(); ++i)
        order << list.Items(i)->EntryClass()->ClassName();
    EXPECT_EQ(order.join(u' '), QStringLiteral("TZsTestBase TZsTestGrandchild TZsTestDerived TZsTestOther TZsTestBase"));
    EXPECT_EQ(list.FindFirst(u"draw"), 1);
}

// Case is ignored in the unit and in the name, so the second AddVar throws, and the message shows
// the new spelling. A new entry goes in front: Other's variable gets index 0 and hides Main's from
// a plain lookup until DeleteVar removes it.
TEST(ZsVarLists, DeclaringANameTwiceInOneUnitIsRedeclared)
{
    TZsInterpreterVarList vars;
    vars.AddVar(QStringLiteral("Main"), QStringLiteral("Total"), QStringLiteral("Integer"), platform::varInteger,
                Variant(1), nullptr);
    try {
        vars.AddVar(QStringLiteral("main"), QStringLiteral("TOTAL"), QString(), 0, Variant(), nullptr);
        ADD_FAILURE() << "nothing raised";
    } catch (const EZsInterpreterError& e) {
        EXPECT_EQ(e.ErrCode(), 111);
        EXPECT_EQ(e.Message(), QStringLiteral("Identifier redeclared: 'TOTAL'"));
    }
    // Another unit may have it; a plain name then finds the newer one.
    vars.AddVar(QStringLiteral("Other"), QStringLiteral("Total"), QString(), 0, Variant(2), nullptr);
    TZsInterpreterArgs args;
    Variant v;
    ASSERT_TRUE(vars.GetValue(QStringLiteral("total"), v, args));
    EXPECT_TRUE(v == Variant(2));
    EXPECT_EQ(vars.FindVar(QStringLiteral("Main"), QStringLiteral("Total"))->Value.AsInteger(), 1);
    EXPECT_EQ(vars.Items(0)->UnitName, QStringLiteral("Other"));
    vars.DeleteVar(QString(), QStringLiteral("Total"));
    EXPECT_EQ(vars.FindVar(QString(), QStringLiteral("Total"))->UnitName, QStringLiteral("Main"));
    // A member of a value that is no unit is never a variable.
    args.Obj = ZsObjectToVariant(nullptr);
    EXPECT_FALSE(vars.GetValue(QStringLiteral("Total"), v, args));
    EXPECT_FALSE(vars.SetValue(QStringLiteral("Total"), Variant(3), args));
}

// A row gives the declared type, the value assigned, and the type and value that must be stored.
// 2.6 assigned to an integer is rounded to 3, not cut to 2.
TEST(ZsVarLists, AssignmentConvertsToTheDeclaredType)
{
    const struct {
        const char* name;
        platform::TVarType declared;
        Variant value;
        platform::TVarType type;
        Variant result;
    } cases[] = {
        {"a numeric string into an integer", platform::varInteger, Variant("42"), platform::varInteger, Variant(42)},
        {"Null into an integer gives 0 of that kind", platform::varInteger, Variant::Null(), platform::varInteger,
         Variant(0)},
        {"a var parameter converts without its flag", platform::varInteger | ztfVarParam, Variant(2.6),
         platform::varInteger, Variant(3)},
        {"an integer into a string", platform::varString, Variant(7), platform::varString, Variant("7")},
        {"an untyped variable takes the value as it is", 0, Variant(2.5), platform::varDouble, Variant(2.5)},
        {"a Variant variable too", platform::varVariant, Variant("x"), platform::varUString, Variant("x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list for each row, because declaring v again in the same unit throws.
        TZsInterpreterVarList vars;
        TZsInterpreterVar* var = vars.AddVar(QString(), QStringLiteral("v"), QString(), c.declared, Variant(), nullptr);
        ASSERT_TRUE(vars.SetValue(QStringLiteral("V"), c.value, TZsInterpreterArgs()));
        EXPECT_EQ(var->Value.VarType(), c.type);
        EXPECT_TRUE(var->Value == c.result);
        // The declared type stays as given, ztfVarParam included, even though the stored value has
        // the type without that flag.
        EXPECT_EQ(var->VTyp, c.declared);
    }
    TZsInterpreterVarList vars;
    vars.AddVar(QString(), QStringLiteral("n"), QString(), platform::varInteger, Variant(0), nullptr);
    // A failed conversion throws, while an unknown name just gives false, so the two can be told
    // apart.
    EXPECT_THROW(vars.SetValue(QStringLiteral("n"), Variant("abc"), TZsInterpreterArgs()), platform::EVariantError);
    EXPECT_FALSE(vars.SetValue(QStringLiteral("missing"), Variant(1), TZsInterpreterArgs()));
}

// The unit is fetched as a value and handed on in args.Obj. Main's Limit was added later and would
// win a plain lookup with 20, so 10 proves that the unit narrowed the search.
TEST(ZsVarLists, AUnitValueQualifiesItsVariables)
{
    TZsInterpreterAdapter adapter;
    adapter.AddSrcUnit(QStringLiteral("Tools"), QStringLiteral("unit Tools;"), QString());
    adapter.AddSrcVar(QStringLiteral("Tools"), QStringLiteral("Limit"), QString(), 0, Variant(10), nullptr);
    adapter.AddSrcVar(QStringLiteral("Main"), QStringLiteral("Limit"), QString(), 0, Variant(20), nullptr);
    TZsInterpreterArgs args;
    Variant unit;
    ASSERT_TRUE(adapter.GetValue(nullptr, QStringLiteral("tools"), args, unit));
    args.Obj = unit;
    Variant v;
    ASSERT_TRUE(adapter.SrcVarList().GetValue(QStringLiteral("Limit"), v, args));
    EXPECT_TRUE(v == Variant(10));
}

// Assign drops what the copy held before and keeps the source's order, newest first, so b is at 0
// and a at 1. The type name is copied, but DataType is null in the copy.
TEST(ZsVarLists, AssignCopiesTheVariablesWithoutDataTypes)
{
    TZsInterpreterVarList source;
    source.AddVar(QStringLiteral("U"), QStringLiteral("a"), QStringLiteral("Integer"), platform::varInteger, Variant(1),
                  std::make_shared<TZsInterpreterSimpleDataType>(platform::varInteger));
    source.AddVar(QStringLiteral("U"), QStringLiteral("b"), QString(), 0, Variant("x"), nullptr);
    TZsInterpreterVarList copy;
    copy.AddVar(QString(), QStringLiteral("old"), QString(), 0, Variant(), nullptr);
    copy.Assign(source);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(0)->Identifier, QStringLiteral("b"));
    EXPECT_EQ(copy.Items(1)->Typ, QStringLiteral("Integer"));
    EXPECT_EQ(copy.Items(1)->DataType, nullptr);
    EXPECT_EQ(copy.FindVar(QString(), QStringLiteral("old")), nullptr);
}

// A result type of 0 writes a procedure, a nonzero one a function. In a parameter type the bit
// 0x4000 writes Var and 0x8000 writes Const, while the type is written from its name, not its
// number. An empty identifier gives an empty text even with a result type.
TEST(ZsFunctionDescs, DefineWritesTheHeader)
{
    const auto desc = [](const char* name, platform::TVarType resTyp, const char* resName,
                         std::vector<std::tuple<const char*, platform::TVarType, const char*>> params) {
        TZsInterpreterFunctionDesc d;
        d.FIdentifier = QLatin1String(name);
        d.FResTyp = resTyp;
        d.FResTypName = QLatin1String(resName);
        d.FParamCount = qint32(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            d.FParamNames[i] = QLatin1String(std::get<0>(params[i]));
            d.FParamTypes[i] = std::get<1>(params[i]);
            d.FParamTypeNames[i] = QLatin1String(std::get<2>(params[i]));
        }
        return d.Define();
    };
    EXPECT_EQ(desc("Refresh", 0, "", {}), QStringLiteral("procedure Refresh();"));
    EXPECT_EQ(desc("Sum", 12, "Variant", {{"A", 3, "Integer"}, {"B", 3, "Integer"}}),
              QStringLiteral("function Sum(A: Integer; B: Integer): Variant;"));
    EXPECT_EQ(desc("Swap", 0, "", {{"X", 0x4000 | 3, "Integer"}, {"S", 0x8000 | 256, "string"}}),
              QStringLiteral("procedure Swap(Var X: Integer; Const S: string);"));
    EXPECT_EQ(desc("", 3, "Integer", {}), QString());
}

// Of the six lines, the two spaces, the empty line and the tab count as blank, which leaves 3.
// ZsDeleteLines ignores outer spaces on both sides of the comparison: 'end' removes ' end ' and '
// begin' removes 'begin'.
TEST(ZsHelpers, LinesQuotesAndNames)
{
    platform::TStringList list;
    for (const char* line : {"begin", "  ", "x := 1;", "", " end ", "\t"})
        list.Add(QLatin1String(line));
    ZsDeleteBlankLines(list);
    EXPECT_EQ(list.Count(), 3);
    ZsDeleteLines(list, {QStringLiteral("end"), QStringLiteral(" begin")});
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Strings(0), QStringLiteral("x := 1;"));

    EXPECT_EQ(ZsExtractQuotedStr(QStringLiteral("'it''s' rest"), u'\''), QStringLiteral("it's"));
    // Without a closing quote the rest of the text is returned; without an opening quote the
    // result is empty.
    EXPECT_EQ(ZsExtractQuotedStr(QStringLiteral("\"open"), u'"'), QStringLiteral("open"));
    EXPECT_EQ(ZsExtractQuotedStr(QStringLiteral("bare"), u'\''), QString());
    EXPECT_TRUE(ZsSameText(QStringLiteral("OnClick"), QStringLiteral("ONCLICK")));
    EXPECT_FALSE(ZsSameText(QStringLiteral("Größe"), QStringLiteral("GRÖSSE")));
}

} // namespace
