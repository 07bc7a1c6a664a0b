/*
 * Checks the adapters that let a script procedure handle a native event. A test compiles a script,
 * looks a procedure up by name, wraps it in an adapter for one control and fires the adapter,
 * either directly through DoEvent or through a Qt signal. It then looks at the script's globals,
 * at the arguments passed by reference or at the exception thrown. The adapters are given a
 * procedure found in the compiled script, so Compile has to come first.
 */
#include "platform/runtime/components.h"
#include "vizadivive/script/event_adapters.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

class EventAdapters : public ::testing::Test {
protected:
    void SetUp() override
    {
        fsInitializeScriptLanguages();
        script.AddRTTI();
    }

    void Compile(const char* source)
    {
        script.SetLines(QString::fromUtf8(source).split(QLatin1Char('\n')));
        ASSERT_TRUE(script.Compile()) << script.ErrorMsg().toStdString() << " @ " << script.ErrorPos().toStdString();
        script.Execute();
    }

    // Gives null when what was found is not a procedure, because dynamic_cast on a pointer fails
    // without throwing.
    TfsProcVariable* Procedure(const char* name)
    {
        return dynamic_cast<TfsProcVariable*>(script.Find(QString::fromUtf8(name)));
    }

    TfsScript script;
    platform::TComponent control{nullptr};
};

} // namespace

TEST_F(EventAdapters, QtSignalRunsTheScriptProcedureWithItsSender)
{
    Compile("var Clicks: Integer; Last: Variant;\n"
            "procedure Button1Click(Sender: Variant);\n"
            "begin\n  Clicks := Clicks + 1;\n  Last := Sender;\nend;\n"
            "begin end.");
    TfsNotifyEvent adapter(&control, Procedure("Button1Click"));
    QPushButton button;
    std::function<void(platform::TObject*)> method = adapter.GetMethod();
    // The signal's own argument is dropped and control is passed as the sender, so Last must match
    // control and not the button. click() runs the connected lambda before it returns, so both
    // calls are counted by the time Clicks is read.
    QObject::connect(&button, &QPushButton::clicked, [&] { method(&control); });
    button.click();
    button.click();
    EXPECT_EQ(script.Variables(QStringLiteral("Clicks")).AsInteger(), 2);
    EXPECT_EQ(script.Variables(QStringLiteral("Last")).AsInt64(), fsObjectValue(&control).AsInt64());
}

TEST_F(EventAdapters, VarParametersComeBackFromTheHandler)
{
    Compile("procedure KeyPress(Sender: Variant; var Key: Char); begin if Key = 'a' then Key := 'b' end;\n"
            "procedure KeyDown(Sender: Variant; var Key: Integer; Shift: Integer); begin Key := Key + Shift end;\n"
            "procedure CloseQuery(Sender: Variant; var CanClose: Boolean); begin CanClose := False end;\n"
            "procedure Close(Sender: Variant; var Action: Integer); begin Action := 2 end;\n"
            "procedure CanResize(Sender: Variant; var W, H: Integer; var Resize: Boolean);\n"
            "begin W := W * 2; H := 7; Resize := False end;\n"
            "procedure TooFew(Sender: Variant); begin end;\n"
            "begin end.");

    QChar key = QLatin1Char('a');
    TfsKeyPressEvent(&control, Procedure("KeyPress")).DoEvent(&control, key);
    EXPECT_EQ(key, QLatin1Char('b'));
    // The script changes 'a' alone, so another key must come back as it went in.
    key = QLatin1Char('z');
    TfsKeyPressEvent(&control, Procedure("KeyPress")).DoEvent(&control, key);
    EXPECT_EQ(key, QLatin1Char('z'));

    quint16 code = 65;
    // Key is 65 and Shift 4, so the handler's sum of 69 must come back through the 16-bit key
    // code.
    TfsKeyEvent(&control, Procedure("KeyDown")).DoEvent(&control, code, 4);
    EXPECT_EQ(code, 69);

    bool canClose = true;
    TfsCloseQueryEvent(&control, Procedure("CloseQuery")).DoEvent(&control, canClose);
    EXPECT_FALSE(canClose);

    int action = 1;
    TfsCloseEvent(&control, Procedure("Close")).DoEvent(&control, action);
    EXPECT_EQ(action, 2);

    int width = 10, height = 20;
    bool resize = true;
    TfsCanResizeEvent(&control, Procedure("CanResize")).DoEvent(&control, width, height, resize);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 7);
    EXPECT_FALSE(resize);

    // A handler without the var parameter cannot give it back.
    canClose = true;
    EXPECT_THROW(TfsCloseQueryEvent(&control, Procedure("TooFew")).DoEvent(&control, canClose), platform::EListError);
}

TEST_F(EventAdapters, HandlerThatRaisesItsOwnEventKeepsItsLocals)
{
    // Empty until the script is compiled: the script needs Fire to be known when it compiles, and
    // the adapter needs OnIt from the compiled script. The lambda captures by reference, so it
    // sees the adapter that is set later.
    std::unique_ptr<TfsNotifyEvent> adapter;
    script.AddMethod(QStringLiteral("procedure Fire"),
                     TfsCallMethodNewEvent(
                         [&](platform::TObject*, const platform::TClassInfo*, const QString&, TfsMethodHelper*) {
                             adapter->DoEvent(&control);
                             return Variant::Null();
                         }));
    Compile("var Depth: Integer; Log: String;\n"
            "procedure OnIt(Sender: Variant);\nvar mine: Integer;\n"
            "begin\n  Depth := Depth + 1;\n  mine := Depth;\n  if Depth < 3 then Fire;\n"
            "  Log := Log + IntToStr(mine);\nend;\n"
            "begin end.");
    adapter = std::make_unique<TfsNotifyEvent>(&control, Procedure("OnIt"));
    // Three activations nest, with mine holding 1, 2 and 3. The innermost logs first, giving
    // "321"; if they shared one mine, the log would be "333".
    adapter->DoEvent(&control);
    EXPECT_EQ(script.Variables(QStringLiteral("Log")).AsString().toStdString(), "321");
}

TEST_F(EventAdapters, ExceptionOfTheHandlerReachesTheCaller)
{
    Compile("procedure Boom(Sender: Variant); begin RaiseException('no') end;\nbegin end.");
    TfsNotifyEvent adapter(&control, Procedure("Boom"));
    EXPECT_THROW(adapter.DoEvent(&control), platform::Exception);
}
