/*
 * Follows a host event into a script procedure and back. The adapter finds the handler registered
 * for an event type and makes an event object together with the method that goes into the
 * property. Firing the property then runs through Forward into the interpreter's CallFunctionEx,
 * and changed arguments come back the same way. The binding lives only as long as the event
 * object, so the tests also free either side first.
 */
#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/script/interpreter_events.h"

#include "test_classes.h"

#include <gtest/gtest.h>

using namespace zivurozuzidev;
using namespace zztest;
using platform::Variant;

namespace {

// Stands in for the interpreter: notes each call and doubles the var
// parameter Value, as a script procedure would.
class FakeInterpreter : public IZsInterpreter {
public:
    Variant CallFunctionEx(platform::TObject* instance, const QString& unitName, const QString& functionName,
                           TZsInterpreterArgs& args) override
    {
        calls << QStringLiteral("%1.%2(%3 args)").arg(unitName, functionName).arg(args.Count);
        lastInstance = instance;
        // Index 1 exists only from two arguments on, so a call with a single argument passes
        // through unchanged.
        if (args.Count > 1)
            args.Values[1] = Variant(args.Values[1].AsInteger() * 2);
        return Variant(QStringLiteral("result"));
    }
    QStringList calls;
    platform::TObject* lastInstance = nullptr;
};

// The event object is owned here and the method leads to it: dropping event makes the method do
// nothing, even in copies already handed out.
struct Binding {
    std::unique_ptr<TZsInterpreterEvent> event;
    platform::TMethod method;
};

Binding Bind(TZsInterpreterAdapter& adapter, FakeInterpreter& interpreter, TZsTestBase& object, const char* type)
{
    Binding b;
    b.event = adapter.NewEvent(QStringLiteral("Report"), QStringLiteral("Memo1OnChange"), QLatin1String(type), &object,
                               &interpreter, QStringLiteral("OnChange"), b.method);
    return b;
}

TEST(ZsEvents, ABoundPropertyCallsTheScriptProcedureAndGetsVarResultsBack)
{
    TZsInterpreterAdapter adapter;
    adapter.AddHandler(QStringLiteral("Classes"), QStringLiteral("TZsTestChangeEvent"),
                       ZsEventClassOf<TZsInterpreterEvent>(), &TZsInterpreterEvent::Forward);
    FakeInterpreter interpreter;
    TZsTestBase object;
    // The type name is given in lower case although it was registered in mixed case: the lookup
    // ignores case.
    Binding b = Bind(adapter, interpreter, object, "tzstestchangeevent");
    ASSERT_NE(b.event, nullptr);
    ASSERT_TRUE(b.method.Assigned());
    EXPECT_EQ(b.event->PropName(), QStringLiteral("OnChange"));
    object.SetOnChange(b.method);

    // The host fires its event as it always does.
    std::vector<Variant> args = {ZsObjectToVariant(&object), Variant(21)};
    const Variant result = object.OnChange().Invoke(args);
    EXPECT_EQ(interpreter.calls, QStringList({"Report.Memo1OnChange(2 args)"}));
    EXPECT_EQ(interpreter.lastInstance, &object);
    EXPECT_TRUE(result == Variant("result"));
    EXPECT_TRUE(args[1] == Variant(42));
    EXPECT_TRUE(args[0] == ZsObjectToVariant(&object));

    // The event's own record is used again, cleared, on the next call.
    b.event->CallScriptFunction(nullptr, {Variant(1)});
    // The first call left two arguments behind; without the clearing the count would be 3 here.
    EXPECT_EQ(b.event->GetArgs().Count, 1);
}

TEST(ZsEvents, FreeingTheEventObjectUnbindsIt)
{
    TZsInterpreterAdapter adapter;
    adapter.AddHandler(QString(), QStringLiteral("TZsTestChangeEvent"), ZsEventClassOf<TZsInterpreterEvent>(),
                       &TZsInterpreterEvent::Forward);
    FakeInterpreter interpreter;
    TZsTestBase object;
    Binding b = Bind(adapter, interpreter, object, "TZsTestChangeEvent");
    object.SetOnChange(b.method);
    // This copy is out of reach when the event object unbinds itself from the property, so
    // invoking it has to find the event gone and give an empty result.
    const platform::TMethod keptByHost = object.OnChange();

    // The interpreter goes, and its event objects with it.
    b.event.reset();
    EXPECT_FALSE(object.OnChange().Assigned());
    std::vector<Variant> args = {ZsObjectToVariant(&object), Variant(1)};
    EXPECT_TRUE(keptByHost.Invoke(args).IsEmpty());
    EXPECT_TRUE(interpreter.calls.isEmpty());

    // A property given another handler meanwhile keeps it.
    Binding first = Bind(adapter, interpreter, object, "TZsTestChangeEvent");
    Binding second = Bind(adapter, interpreter, object, "TZsTestChangeEvent");
    object.SetOnChange(second.method);
    // The property now holds the second method, so the first event may not clear it on its way
    // out.
    first.event.reset();
    EXPECT_TRUE(object.OnChange() == second.method);

    // An object freed before its event: nothing to detach from.
    auto gone = std::make_unique<TZsTestBase>();
    Binding orphan = Bind(adapter, interpreter, *gone, "TZsTestChangeEvent");
    gone.reset();
    // The event learns that its object is gone, so its own end below has no stale pointer to
    // follow.
    EXPECT_EQ(orphan.event->Instance(), nullptr);
    orphan.event.reset();
}

TEST(ZsEvents, AnEventTypeWithoutHandlerBindsNothing)
{
    TZsInterpreterAdapter adapter;
    FakeInterpreter interpreter;
    TZsTestBase object;
    Binding b = Bind(adapter, interpreter, object, "TNotifyEvent");
    EXPECT_EQ(b.event, nullptr);
    EXPECT_FALSE(b.method.Assigned());
    adapter.AddHandler(QString(), QStringLiteral("TNotifyEvent"), ZsEventClassOf<TZsInterpreterEvent>(),
                       &TZsInterpreterEvent::Forward);
    adapter.ClearNonSource();
    // ClearNonSource drops the handler added just above, so the type is unknown again.
    EXPECT_EQ(Bind(adapter, interpreter, object, "TNotifyEvent").event, nullptr);
}

} // namespace
