#include "script_host.h"
#include "test_classes.h"

#include <gtest/gtest.h>

using namespace zivurozuzidev;
using namespace zztest;

namespace {

class ScriptCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host answers Self with the object the running code works for,
        // and Obj with an object of its own.
        program.OnGetValue = [this](IZsInterpreter*, const QString& name, Variant& value, TZsInterpreterArgs& args,
                                    bool& done) {
            if (!args.Obj.IsEmpty())
                return;
            if (name == QLatin1String("Self")) {
                value = ZsObjectToVariant(program.CurInstance());
                done = true;
            } else if (name == QLatin1String("Obj")) {
                value = ZsObjectToVariant(&object);
                done = true;
            }
        };
    }

    void SetLines(const char* text) { program.Pas().SetText(QString::fromUtf8(text)); }

    ScriptLibrary library;
    TZsTestBase object;
    TZsInterpreterProgram program;
};

// The host calls a procedure for an object: the object is the current
// instance while it runs, and var parameters come back in the record.
TEST_F(ScriptCalls, CallFunctionExRunsForAnInstanceAndGivesVarResultsBack)
{
    SetLines("unit Report;\n"
             "procedure Bump(var n: Integer; k: Integer);\nbegin\n  n := n + Self.Count * k;\nend;\n"
             "function Add(a, b: Integer): Integer;\nbegin\n  Result := a + b;\nend;\nend.");
    TZsTestBase instance;
    instance.SetCount(5);
    TZsInterpreterArgs args;
    args.Add(Variant(10));
    args.Add(Variant(2));
    program.CallFunctionEx(&instance, QStringLiteral("Report"), QStringLiteral("Bump"), args);
    EXPECT_TRUE(program.Compiled());
    EXPECT_TRUE(args.Values[0] == Variant(20));
    EXPECT_TRUE(args.Values[1] == Variant(2));
    EXPECT_EQ(program.CurInstance(), nullptr);

    EXPECT_TRUE(program.CallFunction(QStringLiteral("Add"), {Variant(2), Variant(3)}) == Variant(5));
    EXPECT_TRUE(program.VResult() == Variant(5));
    EXPECT_TRUE(program.FunctionExists(QStringLiteral("report"), QStringLiteral("ADD")));
    EXPECT_FALSE(program.FunctionExists(QStringLiteral("Report"), QStringLiteral("Sub")));

    try {
        program.CallFunction(QStringLiteral("Sub"));
        ADD_FAILURE() << "a missing function was called";
    } catch (const EZsInterpreterError& e) {
        EXPECT_EQ(e.ErrCode(), zeUndeclaredIdentifier);
        EXPECT_EQ(e.ErrPos(), -1);
    }
}

// A function of a native library is declared and refused when called.
TEST_F(ScriptCalls, ExternalFunctionsAreDeclaredButNeverCalled)
{
    SetLines("unit U;\nfunction Beep(Freq: Integer): Integer;\nbegin\n  Result := Freq;\nend;\n"
             "function main: Integer;\nbegin\n  Result := Tone(440);\nend;\nend.");
    program.Compile();
    program.DeclareExternalFunction(
        QStringLiteral("function Tone(Freq: Integer): Integer; external 'sound.dll' name 'PlayTone';"));
    try {
        program.CallFunction(QStringLiteral("main"));
        ADD_FAILURE() << "a native function was called";
    } catch (const EZsInterpreterError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral(
                      "Error in unit 'U' on line 8 : Internal interpreter error: sound.dll.PlayTonenot implemented"));
    }
    // The text being read is the program's again.
    EXPECT_TRUE(program.CallFunction(QStringLiteral("Beep"), {Variant(3)}) == Variant(3));
}

// A function declared in the interface section only has no body to call.
TEST_F(ScriptCalls, AFunctionDeclaredOnlyInTheInterfaceIsUndeclared)
{
    SetLines("unit U;\ninterface\nfunction Later: Integer;\nimplementation\nend.");
    program.Compile();
    try {
        program.CallFunction(QStringLiteral("Later"));
        ADD_FAILURE() << "a forward declaration was called";
    } catch (const EZsInterpreterError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Undeclared Identifier 'Later'"));
    }
}

// Functions are kept by where they lie in the text, so an edit compiles again.
TEST_F(ScriptCalls, EditingTheLinesCompilesAgain)
{
    SetLines("unit U;\nfunction F: Integer;\nbegin\n  Result := 1;\nend;\nend.");
    EXPECT_TRUE(program.CallFunction(QStringLiteral("F")) == Variant(1));
    program.Pas().Insert(1, QStringLiteral("var Padding, MorePadding: Integer;"));
    program.Pas().SetStrings(4, QStringLiteral("  Result := 2;"));
    EXPECT_FALSE(program.Compiled());
    EXPECT_TRUE(program.CallFunction(QStringLiteral("F")) == Variant(2));
    EXPECT_TRUE(program.Source().startsWith(QStringLiteral("unit U;\r\nvar Padding")));
}

// The statement hook comes before every statement and at every separator.
TEST_F(ScriptCalls, OnStatementCountsStatementsAndSeparators)
{
    int statements = 0;
    program.OnStatement = [&statements](platform::TObject*) { ++statements; };
    const struct {
        const char* source;
        int count;
    } cases[] = {
        // Three statements, two separators.
        {"unit U;\nfunction main: Integer;\nvar i: Integer;\nbegin\n  i := 1;\n  i := i + 1;\n  Result := "
         "i\nend;\nend.",
         5},
        // The if and its branch, then the separator.
        {"begin\n  if True then R := 1;\nend;", 3},
        // The loop, its body three times, no separator.
        {"var i: Integer;\nbegin\n  for i := 1 to 3 do R := i\nend;", 4},
        // The loop and its empty body once per pass: a host can stop
        // "repeat until False".
        {"begin\n  repeat until True\nend;", 2},
    };
    program.OnSetValue = [](IZsInterpreter*, const QString&, const Variant&, TZsInterpreterArgs&, bool& done) {
        done = true;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        statements = 0;
        program.SetSource(QString::fromUtf8(c.source));
        program.Run();
        EXPECT_EQ(statements, c.count);
    }
}

// An event object whose life the test can see.
int liveEvents = 0;
class CountedEvent : public TZsInterpreterEvent {
public:
    CountedEvent(IZsInterpreter* owner, platform::TObject* instance, const QString& unitName,
                 const QString& functionName, const QString& propName)
        : TZsInterpreterEvent(owner, instance, unitName, functionName, propName)
    {
        ++liveEvents;
    }
    ~CountedEvent() override { --liveEvents; }
};

// Assigning a procedure to an event property binds it; binding again frees
// the first event object, nil unbinds and frees it.
TEST_F(ScriptCalls, ScriptProceduresBindToEventProperties)
{
    ZsGlobalAdapter().AddHandler(QStringLiteral("Classes"), QStringLiteral("TZsTestChangeEvent"),
                                 ZsEventClassOf<CountedEvent>(), &TZsInterpreterEvent::Forward);
    SetLines(
        "unit U;\n"
        "procedure Changed(Sender: TObject; var Value: Integer);\nbegin\n  Value := Value * 10 + Self.Count;\nend;\n"
        "procedure Bind;\nbegin\n  Obj.OnChange := Changed;\nend;\n"
        "procedure Unbind;\nbegin\n  Obj.OnChange := nil;\nend;\nend.");
    object.SetCount(4);
    liveEvents = 0;
    program.CallFunction(QStringLiteral("Bind"));
    ASSERT_TRUE(object.OnChange().Assigned());
    std::vector<Variant> args = {ZsObjectToVariant(&object), Variant(3)};
    object.OnChange().Invoke(args);
    EXPECT_TRUE(args[1] == Variant(34));

    program.CallFunction(QStringLiteral("Bind"));
    EXPECT_EQ(liveEvents, 1);
    args[1] = Variant(1);
    object.OnChange().Invoke(args);
    EXPECT_TRUE(args[1] == Variant(14));

    program.CallFunction(QStringLiteral("Unbind"));
    EXPECT_EQ(liveEvents, 0);
    EXPECT_FALSE(object.OnChange().Assigned());
}

// A procedure may re-bind the event that is calling it: the new one answers
// the next time, and the old event object goes once it has returned.
TEST_F(ScriptCalls, AProcedureReBindsItsOwnEvent)
{
    ZsGlobalAdapter().AddHandler(QStringLiteral("Classes"), QStringLiteral("TZsTestChangeEvent"),
                                 ZsEventClassOf<CountedEvent>(), &TZsInterpreterEvent::Forward);
    SetLines("unit U;\n"
             "procedure Second(Sender: TObject; var Value: Integer);\nbegin\n  Value := -Value;\nend;\n"
             "procedure First(Sender: TObject; var Value: Integer);\nbegin\n  Obj.OnChange := Second;\n"
             "  Value := Value + 1;\nend;\n"
             "procedure Bind;\nbegin\n  Obj.OnChange := First;\nend;\nend.");
    liveEvents = 0;
    program.CallFunction(QStringLiteral("Bind"));
    std::vector<Variant> args = {ZsObjectToVariant(&object), Variant(5)};
    object.OnChange().Invoke(args);
    EXPECT_TRUE(args[1] == Variant(6));
    EXPECT_EQ(liveEvents, 1);
    object.OnChange().Invoke(args);
    EXPECT_TRUE(args[1] == Variant(-6));
}

TEST_F(ScriptCalls, AnEventTypeWithoutHandlerIsAnError)
{
    SetLines("unit U;\nprocedure Changed(Sender: TObject; var Value: Integer);\nbegin\nend;\n"
             "procedure Bind;\nbegin\n  Obj.OnChange := Changed;\nend;\nend.");
    try {
        program.CallFunction(QStringLiteral("Bind"));
        ADD_FAILURE() << "an event without handler class was bound";
    } catch (const EZsInterpreterError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Error in unit 'U' on line 7 : Event 'TZsTestChangeEvent' not registered"));
    }
    EXPECT_FALSE(object.OnChange().Assigned());
}

} // namespace
