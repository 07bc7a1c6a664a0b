/*
 * Runs hand-built statement trees through Execute, CallFunction and CallFunction1 and checks what
 * they did. Most statements append text to one script variable, log, so comparing a single string
 * shows which statements ran and in what order. A tree is built first, then moved into the
 * statement block of the script or of a procedure's own local script, and only then run. After the
 * move the script owns the objects, and the tests go on using raw pointers they took beforehand.
 */
#include "script_trees.h"

#include "platform/runtime/exceptions.h"

#include <gtest/gtest.h>

using namespace vizadivive;
using namespace scripttrees;

namespace {

// The variable behind log is registered in s and owned by it, so the raw pointer is good only
// while s keeps that variable. googletest makes a new fixture for each test, so neither log text
// nor declared variables carry over between tests.
class StatementTest : public testing::Test {
protected:
    void SetUp() override
    {
        AddBasicTypes(s);
        log = NewVar(s, "log", fvtString, Variant(QString()));
    }

    // log := log & <value of item> & ','
    std::unique_ptr<TfsStatement> Append(TfsScript& prog, TfsCustomVariable* item)
    {
        // The item is read when the statement runs, not when it is built, so one statement in a
        // loop body logs a new value on each pass. strcat joins as text, which lets an integer
        // item go in without a conversion.
        return Assign(prog, log, E(prog).V(log).Op("strcat").V(item).Op("strcat").C(QStringLiteral(",")).Done());
    }
    std::unique_ptr<TfsStatement> AppendText(TfsScript& prog, const QString& text)
    {
        return Assign(prog, log, E(prog).V(log).Op("+").C(text).Done());
    }
    QString Log() { return log->GetValue().AsString(); }

    TfsScript s;
    TfsVariable* log = nullptr;
};

} // namespace

TEST_F(StatementTest, ForLoopsVisitTheirRange)
{
    TfsVariable* i = NewVar(s, "i", fvtInt, Variant(0));
    // build is a function, not a finished tree, because the statement block takes ownership of the
    // tree and each case needs its own, made just before it runs.
    struct {
        const char* name;
        std::function<std::unique_ptr<TfsStatement>()> build;
        const char* log;
    } cases[] = {
        {"1 to 3",
         [&] {
             auto f = std::make_unique<TfsForStmt>(&s, QString(), QString(), i, Const(s, 1), Const(s, 3));
             f->Add(Append(s, i));
             // This lambda returns the derived pointer type and std::function converts it to the
             // base pointer. The other cases make the same conversion themselves in their return
             // line.
             return f;
         },
         "1,2,3,"},
        {"5 to 1 runs none",
         [&] {
             auto f = std::make_unique<TfsForStmt>(&s, QString(), QString(), i, Const(s, 5), Const(s, 1));
             f->Add(Append(s, i));
             return std::unique_ptr<TfsStatement>(std::move(f));
         },
         ""},
        {"1 downto 1 runs once",
         [&] {
             // The last argument selects counting down. Start and end are equal, so the range
             // still holds one value and the body runs once.
             auto f = std::make_unique<TfsForStmt>(&s, QString(), QString(), i, Const(s, 1), Const(s, 1), true);
             f->Add(Append(s, i));
             return std::unique_ptr<TfsStatement>(std::move(f));
         },
         "1,"},
        {"assigning the variable does not change the count",
         [&] {
             auto f = std::make_unique<TfsForStmt>(&s, QString(), QString(), i, Const(s, 1), Const(s, 3));
             f->Add(Append(s, i));
             // The body sets i to 100 after logging it, yet the next pass logs 2. The loop
             // therefore keeps its count apart from the variable and writes it to i on each pass.
             f->Add(Assign(s, i, Const(s, 100)));
             return std::unique_ptr<TfsStatement>(std::move(f));
         },
         "1,2,3,"},
        {"VB step -2 from 10 to 1",
         [&] {
             // The end value need not be hit exactly: after 2 the next value would be 0, which is
             // below 1, so the loop ends there.
             auto f =
                 std::make_unique<TfsVbForStmt>(&s, QString(), QString(), i, Const(s, 10), Const(s, 1), Const(s, -2));
             f->Add(Append(s, i));
             return std::unique_ptr<TfsStatement>(std::move(f));
         },
         "10,8,6,4,2,"},
        {"C++ for with continue still increments",
         [&] {
             // for (i = 0; i < 5; i++) { if (i = 2) continue; log += i }
             auto f = std::make_unique<TfsCppForStmt>(&s, QString(), QString());
             // FirstStmt runs once before the loop, SecondStmt after each pass.
             f->FirstStmt()->Add(Assign(s, i, Const(s, 0)));
             f->SetExpression(E(s).V(i).Op("<").C(5).Done());
             // The "+" modifier makes the call statement add 1 to the variable. It has to run
             // after continue as well: otherwise i would stay at 2 and the loop would never end.
             f->SecondStmt()->Add(std::make_unique<TfsCallStmt>(&s, QString(), QString(), Dsgn(s, i), "+"));
             auto iff = std::make_unique<TfsIfStmt>(&s, QString(), QString(), E(s).V(i).Op("=").C(2).Done());
             // The continue is nested in an if inside the loop body, so it has to skip the rest of
             // the body from one level further down. Only the value 2 is left out of the log.
             iff->Add(std::make_unique<TfsContinueStmt>(&s, QString(), QString()));
             f->Add(std::move(iff));
             f->Add(Append(s, i));
             return std::unique_ptr<TfsStatement>(std::move(f));
         },
         "0,1,3,4,"},
        {"while with break",
         [&] {
             // The condition is constantly true, so the break is the only way out. i is raised
             // before it is tested: 1, 2 and 3 are logged, and at 4 the break comes before the
             // append.
             auto w = std::make_unique<TfsWhileStmt>(&s, QString(), QString(), Const(s, true));
             w->Add(std::make_unique<TfsCallStmt>(&s, QString(), QString(), Dsgn(s, i), "+"));
             auto iff = std::make_unique<TfsIfStmt>(&s, QString(), QString(), E(s).V(i).Op(">").C(3).Done());
             iff->Add(std::make_unique<TfsBreakStmt>(&s, QString(), QString()));
             w->Add(std::move(iff));
             w->Add(Append(s, i));
             return std::unique_ptr<TfsStatement>(std::move(w));
         },
         "1,2,3,"},
        {"repeat until true runs once",
         [&] {
             // The condition is tested after the body, and true ends the loop, so the body runs
             // exactly once.
             auto r = std::make_unique<TfsRepeatStmt>(&s, QString(), QString(), Const(s, true));
             r->Add(AppendText(s, QStringLiteral("x")));
             return std::unique_ptr<TfsStatement>(std::move(r));
         },
         "x"},
        {"do while false runs once",
         [&] {
             // The last argument reverses the meaning of the condition: the loop goes on while it
             // is true, so a constant false ends it after the first pass.
             auto r = std::make_unique<TfsRepeatStmt>(&s, QString(), QString(), Const(s, false), true);
             r->Add(AppendText(s, QStringLiteral("y")));
             return std::unique_ptr<TfsStatement>(std::move(r));
         },
         "y"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->SetValue(Variant(QString()));
        // The cases share i, and the while case counts on a start at 0. The C++ loop before it
        // leaves i at 5; without the reset the while loop would raise it to 6, break at once and
        // log nothing.
        i->SetValue(Variant(0));
        // Drops the tree of the previous case, which would otherwise run again ahead of the new
        // one.
        s.Statement()->FreeAllItems();
        s.Statement()->Add(c.build());
        s.Execute();
        EXPECT_EQ(Log(), QString::fromLatin1(c.log));
        // The flags live on the script, so a loop has to clear the one it reacted to. One left set
        // after the run fails the case.
        EXPECT_FALSE(s.BreakCalled());
        EXPECT_FALSE(s.ContinueCalled());
    }
}

TEST_F(StatementTest, CaseEvaluatesItsConditionOnceAndPicksTheFirstMatch)
{
    int reads = 0;
    // The method must be registered before s.Find("Next") below can return it. It gives 3 on the
    // first call and 6 on the second, and reads counts the calls.
    s.AddMethod(QStringLiteral("function Next: Integer"),
                TfsCallMethodEvent([&reads](platform::TObject*, const platform::TClassInfo*, const QString&, Variant&) {
                    return Variant(++reads * 3);
                }));
    auto c = std::make_unique<TfsCaseStmt>(&s, QString(), QString(), E(s).D(Dsgn(s, s.Find("Next"))).Done());
    // A negative number puts a null entry into the set instead of a constant, so {3, -1, 4}
    // becomes 3, null, 4.
    auto selector = [&](std::vector<int> values, const char* text) {
        auto set = std::make_unique<TfsSetExpression>();
        for (int v : values)
            set->Add(v < 0 ? nullptr : Const(s, v));
        auto sel = std::make_unique<TfsCaseSelector>(&s, QString(), QString(), std::move(set));
        sel->Add(AppendText(s, QString::fromLatin1(text)));
        return sel;
    };
    c->AddSelector(selector({1, 2}, "a"));
    c->AddSelector(selector({3, -1, 4}, "b"));
    // This selector also holds 3 but comes after one that already matches, so its text must not
    // appear in the log.
    c->AddSelector(selector({3}, "c"));
    c->ElseStmt()->Add(AppendText(s, QStringLiteral("else")));
    TfsCaseStmt* cs = c.get();
    s.Statement()->Add(std::move(c));
    s.Execute();
    EXPECT_EQ(Log(), QStringLiteral("b"));
    EXPECT_EQ(reads, 1);
    // Runs the statement directly through the pointer taken before the move. Next now returns 6,
    // which no selector holds, so the else branch runs, and the log grows from "b" to "belse". One
    // more read shows that the condition is evaluated once per run, however many selectors are
    // compared.
    cs->Execute();
    EXPECT_EQ(Log(), QStringLiteral("belse"));
    EXPECT_EQ(reads, 2);
}

TEST_F(StatementTest, TryExceptSetsTheExceptionVariables)
{
    // The checks at the end read the class name and the message of the caught exception from these
    // two script variables, so both are declared before the run.
    s.AddVariable(QStringLiteral("ExceptionClassName"), QStringLiteral("String"), Variant(QString()));
    s.AddVariable(QStringLiteral("ExceptionMessage"), QStringLiteral("String"), Variant(QString()));
    // The last argument picks the form: true gives try..except, false gives try..finally. Either
    // way the second block is reached through ExceptStmt.
    auto t = std::make_unique<TfsTryStmt>(&s, QString(), QString(), true);
    t->Add(AppendText(s, QStringLiteral("a")));
    // The division raises before anything is stored, so log still holds "a" when the except block
    // appends to it. The statement after this one is skipped, and the run goes on after the try.
    t->Add(Assign(s, log, E(s).C(1).Op("div").C(0).Done()));
    t->Add(AppendText(s, QStringLiteral("never")));
    t->ExceptStmt()->Add(AppendText(s, QStringLiteral("+caught")));
    s.Statement()->Add(std::move(t));
    s.Statement()->Add(AppendText(s, QStringLiteral("+after")));
    s.Execute();
    EXPECT_EQ(Log(), QStringLiteral("a+caught+after"));
    EXPECT_EQ(s.Variables("ExceptionClassName").AsString(), QStringLiteral("EDivByZero"));
    EXPECT_EQ(s.Variables("ExceptionMessage").AsString(), QStringLiteral("Division by zero"));
}

TEST_F(StatementTest, FinallyRunsOnExceptionAndOnExit)
{
    auto t = std::make_unique<TfsTryStmt>(&s, QString(), QString(), false);
    t->Add(AppendText(s, QStringLiteral("body")));
    // Multiplying a text that is no number raises EVariantError. The finally block runs first,
    // then the exception leaves Execute, so the statement after the try is not reached.
    t->Add(Assign(s, log, E(s).C(QStringLiteral("x")).Op("*").C(2).Done()));
    t->ExceptStmt()->Add(AppendText(s, QStringLiteral("+finally")));
    s.Statement()->Add(std::move(t));
    s.Statement()->Add(AppendText(s, QStringLiteral("+never")));
    EXPECT_THROW(s.Execute(), platform::EVariantError);
    EXPECT_EQ(Log(), QStringLiteral("body+finally"));
    // A run that ends in an exception must still reset the running state.
    EXPECT_FALSE(s.IsRunning());

    // exit inside try..finally in a procedure: the finally block runs, then the procedure ends.
    s.Statement()->FreeAllItems();
    log->SetValue(Variant(QString()));
    auto proc = std::make_unique<TfsProcVariable>("P", fvtInt, QString(), &s, false);
    // The body is built against the procedure's own script, not against s. The exit then ends just
    // that script, and the caller goes on to append "+main".
    TfsScript* local = proc->Prog();
    auto t2 = std::make_unique<TfsTryStmt>(local, QString(), QString(), false);
    t2->Add(std::make_unique<TfsExitStmt>(local, QString(), QString()));
    t2->Add(AppendText(*local, QStringLiteral("never")));
    t2->ExceptStmt()->Add(AppendText(*local, QStringLiteral("finally")));
    local->Statement()->Add(std::move(t2));
    local->Statement()->Add(AppendText(*local, QStringLiteral("+after")));
    // Taken before the move into s, since the call below needs the procedure to build its
    // designator.
    TfsProcVariable* p = proc.get();
    s.Add("P", std::move(proc));
    s.Statement()->Add(std::make_unique<TfsCallStmt>(&s, QString(), QString(), Dsgn(s, p)));
    s.Statement()->Add(AppendText(s, QStringLiteral("+main")));
    s.Execute();
    EXPECT_EQ(Log(), QStringLiteral("finally+main"));
}

TEST_F(StatementTest, RecursionKeepsTheCallersLocals)
{
    // function Fact(n: Integer): Integer; var keep: Integer;
    // begin keep := n; if n <= 1 then Result := 1 else Result := n * Fact(n - 1); log := log + keep + ',' end;
    auto proc = std::make_unique<TfsProcVariable>("Fact", fvtInt, QString(), &s, true);
    TfsProcVariable* fact = proc.get();
    TfsScript* local = fact->Prog();
    auto n = std::make_unique<TfsParamItem>("n", fvtInt, QString(), false, false);
    TfsParamItem* nParam = n.get();
    fact->AddParameter(std::move(n));
    TfsVariable* keep = NewVar(*local, "keep", fvtInt);
    // Registers the function before its body is complete. The script owns it from here on, and
    // fact and local still point into it.
    s.Add("Fact", std::move(proc));
    // The test declares no Result: a function, made with true as its last argument, already has
    // that variable in its local script.
    TfsCustomVariable* result = local->Find("Result");

    local->Statement()->Add(Assign(*local, keep, E(*local).V(nParam).Done()));
    auto iff = std::make_unique<TfsIfStmt>(local, QString(), QString(), E(*local).V(nParam).Op("<=").C(1).Done());
    iff->Add(Assign(*local, result, Const(*local, 1)));
    // The outer vector has one entry per designator step. The only step is fact itself, and its
    // one argument is n - 1.
    std::vector<std::vector<std::unique_ptr<TfsCustomExpression>>> args(1);
    args[0].push_back(E(*local).V(nParam).Op("-").C(1).Done());
    auto call = Dsgn(*local, {fact}, std::move(args));
    iff->ElseStmt()->Add(Assign(*local, result, E(*local).V(nParam).Op("*").D(std::move(call)).Done()));
    local->Statement()->Add(std::move(iff));
    // Logged after the recursive call has returned, so the innermost level writes first: 1, then
    // 2, up to 5. If the calls shared one keep, the innermost call would leave 1 in it and the log
    // would read "1,1,1,1,1,".
    local->Statement()->Add(Append(*local, keep));

    // Arguments are passed as a variant array, even a single one. The result is 5 * 4 * 3 * 2 * 1
    // = 120.
    Variant params = platform::VarArrayOf({Variant(5)});
    EXPECT_EQ(s.CallFunction("Fact", params).AsInteger(), 120);
    EXPECT_EQ(Log(), QStringLiteral("1,2,3,4,5,"));
    EXPECT_FALSE(fact->Executing());
}

TEST_F(StatementTest, RunawayRecursionIsACatchableScriptError)
{
    // procedure Down(n: Integer); begin deepest := n; Down(n + 1) end;
    // try Down(1) except log := log + 'caught' end;
    s.AddVariable(QStringLiteral("ExceptionClassName"), QStringLiteral("String"), Variant(QString()));
    s.AddVariable(QStringLiteral("ExceptionMessage"), QStringLiteral("String"), Variant(QString()));
    TfsVariable* deepest = NewVar(s, "deepest", fvtInt, Variant(0));
    auto proc = std::make_unique<TfsProcVariable>("Down", fvtInt, QString(), &s, false);
    TfsProcVariable* down = proc.get();
    TfsScript* local = down->Prog();
    auto n = std::make_unique<TfsParamItem>("n", fvtInt, QString(), false, false);
    TfsParamItem* nParam = n.get();
    down->AddParameter(std::move(n));
    s.Add("Down", std::move(proc));
    // Comes before the recursive call, so after the failure deepest holds the argument of the last
    // call whose body began to run.
    local->Statement()->Add(Assign(*local, deepest, E(*local).V(nParam).Done()));
    std::vector<std::vector<std::unique_ptr<TfsCustomExpression>>> inner(1);
    inner[0].push_back(E(*local).V(nParam).Op("+").C(1).Done());
    local->Statement()->Add(
        std::make_unique<TfsCallStmt>(local, QString(), QString(), Dsgn(*local, {down}, std::move(inner))));

    auto t = std::make_unique<TfsTryStmt>(&s, QString(), QString(), true);
    std::vector<std::vector<std::unique_ptr<TfsCustomExpression>>> outer(1);
    outer[0].push_back(Const(s, 1));
    t->Add(std::make_unique<TfsCallStmt>(&s, QString(), QString(), Dsgn(s, {down}, std::move(outer))));
    t->ExceptStmt()->Add(AppendText(s, QStringLiteral("caught")));
    s.Statement()->Add(std::move(t));

    // Twice: the depth count unwinds with the exception, so a second run fails at the same depth.
    int firstDepth = 0;
    for (const char* expected : {"caught", "caughtcaught"}) {
        // log is not cleared between the runs, so the second run appends to the text of the first.
        s.Execute();
        EXPECT_EQ(Log(), QString::fromLatin1(expected));
        EXPECT_EQ(s.Variables("ExceptionMessage").AsString(), QStringLiteral("Stack overflow"));
        EXPECT_EQ(s.Variables("ExceptionClassName").AsString(), QStringLiteral("EStackOverflow"));
        EXPECT_FALSE(down->Executing());
        // The first pass only records the depth. In the second, a depth count that had not gone
        // back to its start would make the recursion fail sooner, with a smaller value in deepest.
        if (firstDepth == 0)
            firstDepth = deepest->GetValue().AsInteger();
        EXPECT_EQ(deepest->GetValue().AsInteger(), firstDepth);
    }
    // Sets a floor for the limit: more than 500 nested calls have to work before recursion counts
    // as runaway.
    EXPECT_GT(firstDepth, 500);
    // Uncaught, the error reaches the host.
    EXPECT_THROW(s.CallFunction("Down", platform::VarArrayOf({Variant(1)})), platform::EStackOverflow);
}

TEST_F(StatementTest, VarParametersComeBackThroughDesignatorAndCallFunction1)
{
    // procedure Twice(var a: Integer; b: Integer); begin a := a * 2; b := 0 end;
    auto proc = std::make_unique<TfsProcVariable>("Twice", fvtInt, QString(), &s, false);
    TfsProcVariable* twice = proc.get();
    TfsScript* local = twice->Prog();
    // The last argument marks a var parameter: a has it, b does not.
    auto a = std::make_unique<TfsParamItem>("a", fvtInt, QString(), false, true);
    auto b = std::make_unique<TfsParamItem>("b", fvtInt, QString(), false, false);
    TfsParamItem* aParam = a.get();
    TfsParamItem* bParam = b.get();
    twice->AddParameter(std::move(a));
    twice->AddParameter(std::move(b));
    s.Add("Twice", std::move(proc));
    local->Statement()->Add(Assign(*local, aParam, E(*local).V(aParam).Op("*").C(2).Done()));
    local->Statement()->Add(Assign(*local, bParam, Const(*local, 0)));

    TfsVariable* x = NewVar(s, "x", fvtInt, Variant(21));
    TfsVariable* y = NewVar(s, "y", fvtInt, Variant(7));
    std::vector<std::vector<std::unique_ptr<TfsCustomExpression>>> args(1);
    // The argument is the bare variable x, so the var parameter has a place to write its value
    // back to.
    args[0].push_back(E(s).V(x).Done());
    args[0].push_back(E(s).V(y).Done());
    s.Statement()->Add(std::make_unique<TfsCallStmt>(&s, QString(), QString(), Dsgn(s, {twice}, std::move(args))));
    s.Execute();
    // The call doubles x from 21 to 42. Setting b to 0 changes only the parameter, so y keeps 7.
    EXPECT_EQ(x->GetValue().AsInteger(), 42);
    EXPECT_EQ(y->GetValue().AsInteger(), 7);

    // CallFunction1 puts the parameters back into the array, and here that includes b, which is no
    // var parameter: {4, 9} becomes {8, 0}. The result is null because Twice is a procedure.
    Variant params = platform::VarArrayOf({Variant(4), Variant(9)});
    EXPECT_TRUE(s.CallFunction1("Twice", params).IsNull());
    EXPECT_EQ(platform::VarArrayGet(params, {0}).AsInteger(), 8);
    EXPECT_EQ(platform::VarArrayGet(params, {1}).AsInteger(), 0);

    // Three arguments for two parameters are refused with EListError.
    Variant tooMany = platform::VarArrayOf({Variant(1), Variant(2), Variant(3)});
    EXPECT_THROW(s.CallFunction("Twice", tooMany), platform::EListError);
}

TEST_F(StatementTest, TerminateStopsARunningLoopAndTheNextRunIsNormal)
{
    TfsVariable* i = NewVar(s, "i", fvtInt, Variant(0));
    // The handler calls Terminate while the script is still inside the loop, as a host might do
    // from an event.
    s.AddMethod(QStringLiteral("procedure Stop"),
                TfsCallMethodEvent([this](platform::TObject*, const platform::TClassInfo*, const QString&, Variant&) {
                    s.Terminate();
                    return Variant::Null();
                }));
    // The loop has no exit of its own, so Execute returns only if Terminate takes effect.
    auto w = std::make_unique<TfsWhileStmt>(&s, QString(), QString(), Const(s, true));
    w->Add(std::make_unique<TfsCallStmt>(&s, QString(), QString(), Dsgn(s, i), "+"));
    auto iff = std::make_unique<TfsIfStmt>(&s, QString(), QString(), E(s).V(i).Op("=").C(3).Done());
    iff->Add(std::make_unique<TfsCallStmt>(&s, QString(), QString(), Dsgn(s, s.Find("Stop"))));
    w->Add(std::move(iff));
    // Must not run once Stop has been called: i is already 3 then, but the log ends at "2,".
    w->Add(Append(s, i));
    s.Statement()->Add(std::move(w));
    s.Execute();
    EXPECT_EQ(Log(), QStringLiteral("1,2,"));
    // The request holds for one run only. If it stayed set, the second script below could not
    // append "again".
    EXPECT_FALSE(s.Terminated());

    s.Statement()->FreeAllItems();
    log->SetValue(Variant(QString()));
    s.Statement()->Add(AppendText(s, QStringLiteral("again")));
    s.Execute();
    EXPECT_EQ(Log(), QStringLiteral("again"));
}

TEST_F(StatementTest, LineNotificationsReachTheFirstHandlerOfTheChain)
{
    QStringList lines;
    // The handler is set on the parent only. The child has none, so its notifications have to go
    // up to s.
    s.SetOnRunLine([&lines](TfsScript*, const QString& unit, const QString& pos) { lines << unit + "@" + pos; });
    TfsScript child;
    child.SetParent(&s);
    TfsVariable* v = NewVar(child, "v", fvtInt, Variant(0));
    child.Statement()->Add(std::make_unique<TfsAssignmentStmt>(&child, QStringLiteral("U"), QStringLiteral("3:5"),
                                                               Dsgn(child, v), Const(child, 1)));
    // The break has a position too, but the expected list has no entry for 4:1: this statement
    // sends no line notification.
    child.Statement()->Add(std::make_unique<TfsBreakStmt>(&child, QString(), QStringLiteral("4:1")));
    child.Execute();
    EXPECT_EQ(lines, QStringList{QStringLiteral("U@3:5")});

    child.AddCodeLine(QStringLiteral("U"), QStringLiteral("3:5"));
    EXPECT_TRUE(child.IsExecutableLine(3, QStringLiteral("U")));
    EXPECT_FALSE(child.IsExecutableLine(4, QStringLiteral("U")));
    EXPECT_FALSE(child.IsExecutableLine(3));
}
