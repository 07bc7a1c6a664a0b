/*
 * Feeds small Pascal scripts to the code generation engine and compares the whole text that comes
 * out. The first test is a table: a fresh engine gets a script, one step edits it, and the text
 * and the change callback are checked against the expected lines. The other two read a handler's
 * body back and let the host hand over an empty script. Scripts are written as line lists and pass
 * through one helper, so input and expectation share the same line ends.
 */
#include "zivurozuzidev/designer/inspector/code_gen_engine.h"

#include <gtest/gtest.h>

namespace {

using zivurozuzidev::TRMCodeGenEngine;

// Header.arg("H") gives "procedure H(Sender: TObject);", the declaration the engine is asked to
// insert.
const QString Header = QStringLiteral("procedure %1(Sender: TObject);");

// The join only puts CRLF between lines, so one more closes the last. An empty list would
// therefore give "\r\n" and not an empty text.
QString Lines(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Main's header is at index 2, which is where the cases built on this script expect the new
// handler to go in.
const QStringList MainScript = {
    "Unit Report;", "", "procedure Main;", "begin", "", "end;", "", "end.",
};

// Adding, appending and renaming handlers: the script before and after.
TEST(CodeGenEngine, EditsTheScript)
{
    // A step folds the check of the engine's return value into its bool. -1 from AddFunctionCode
    // does not mean that nothing changed: the skeleton case and the append case return it and
    // still expect a new text.
    const struct {
        const char* name;
        QStringList script;
        std::function<bool(TRMCodeGenEngine&)> step;
        QStringList expected;
    } cases[] = {
        {"a handler goes before Main with one empty line between", MainScript,
         [](TRMCodeGenEngine& e) { return e.AddFunctionCode("Memo1_OnBeforePrint", Header.arg("Memo1_OnBeforePrint"), false, QStringList()) > 0; },
         {"Unit Report;", "", "procedure Memo1_OnBeforePrint(Sender: TObject);", "begin", "", "end;", "",
          "procedure Main;", "begin", "", "end;", "", "end."}},
        {"an empty script gets the skeleton first", {},
         [](TRMCodeGenEngine& e) { return e.AddFunctionCode("H", Header.arg("H"), false, QStringList()) == -1; },
         {"Unit Report;", "", "", "procedure H(Sender: TObject);", "begin", "end;", "", "procedure Main;", "begin", "",
          "end;", "", "end."}},
        {"an existing handler is not added again",
         {"Unit Report;", "procedure H(Sender: TObject);", "begin", "end;", "procedure Main;", "begin", "end;", "end."},
         [](TRMCodeGenEngine& e) { return e.AddFunctionCode("h", Header.arg("h"), false, QStringList()) == -1; },
         {"Unit Report;", "procedure H(Sender: TObject);", "begin", "end;", "procedure Main;", "begin", "end;", "end."}},
        {"code is appended before the handler's last end",
         {"Unit Report;", "procedure H(Sender: TObject);", "begin", "  if 1 = 1 then begin end;", "end;",
          "procedure Main;", "begin", "end;", "end."},
         [](TRMCodeGenEngine& e) { return e.AddFunctionCode("H", "", true, QStringList({"  ShowMessage('x');"})) == -1; },
         {"Unit Report;", "procedure H(Sender: TObject);", "begin", "  if 1 = 1 then begin end;",
          "  ShowMessage('x');", "end;", "procedure Main;", "begin", "end;", "end."}},
        {"an outer begin and end of the code are dropped", MainScript,
         [](TRMCodeGenEngine& e) {
             // The code brings its own "begin" and "end;", yet the expected handler has a single
             // pair around "  A := 1;".
             return e.AddFunctionCode("H", Header.arg("H"), false, QStringList({"begin", "  A := 1;", "end;"})) > 0;
         },
         {"Unit Report;", "", "procedure H(Sender: TObject);", "begin", "  A := 1;", "end;", "", "procedure Main;",
          "begin", "", "end;", "", "end."}},
        {"a rename changes the header's name only",
         {"Unit Report;", "procedure Go(Sender: TObject; Go: Integer);", "begin", "  Go := 1;", "end;",
          "procedure Main;", "begin", "  Go(nil, 2);", "end;", "end."},
         [](TRMCodeGenEngine& e) { return e.RenameFunction("go", "Run"); },
         {"Unit Report;", "procedure Run(Sender: TObject; Go: Integer);", "begin", "  Go := 1;", "end;",
          "procedure Main;", "begin", "  Go(nil, 2);", "end;", "end."}},
        {"a one-letter name is no part of the keyword",
         {"Unit Report;", "procedure e(Sender: TObject);", "begin", "end;", "procedure Main;", "begin", "end;", "end."},
         [](TRMCodeGenEngine& e) { return e.RenameFunction("e", "f"); },
         {"Unit Report;", "procedure f(Sender: TObject);", "begin", "end;", "procedure Main;", "begin", "end;", "end."}},
        {"a parameter named like the keyword",
         {"Unit Report;", "procedure H(AProcedure: Integer);", "begin", "end;", "procedure Main;", "begin", "end;",
          "end."},
         [](TRMCodeGenEngine& e) { return e.RenameFunction("H", "K"); },
         {"Unit Report;", "procedure K(AProcedure: Integer);", "begin", "end;", "procedure Main;", "begin", "end;",
          "end."}},
        {"renaming onto a taken name fails",
         {"Unit Report;", "procedure A;", "begin", "end;", "procedure B;", "begin", "end;", "procedure Main;", "begin",
          "end;", "end."},
         [](TRMCodeGenEngine& e) { return !e.RenameFunction("A", "b") && !e.RenameFunction("X", "Y"); },
         {"Unit Report;", "procedure A;", "begin", "end;", "procedure B;", "begin", "end;", "procedure Main;", "begin",
          "end;", "end."}},
        {"a script that does not compile gets nothing",
         {"Unit Report;", "", "procedure Main(;", "begin", "end;", "end."},
         [](TRMCodeGenEngine& e) {
             return e.AddFunctionCode("H", Header.arg("H"), false, QStringList()) == -1
                    && e.CompileError().startsWith(QStringLiteral("第 3 行，第 "));
         },
         {"Unit Report;", "", "procedure Main(;", "begin", "end;", "end."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRMCodeGenEngine engine;
        int changes = 0;
        // Connected before the script is loaded, so a notification from loading would count too.
        // The cases whose text stays the same demand zero, which means loading must be silent.
        engine.OnScriptChanged = [&] { ++changes; };
        engine.SetScriptText(c.script.isEmpty() ? QString() : Lines(c.script));
        EXPECT_TRUE(c.step(engine)) << engine.CompileError().toStdString();
        EXPECT_EQ(engine.ScriptText(), Lines(c.expected)) << engine.ScriptText().toStdString();
        // One edit may notify more than once; only the difference between none and some is
        // checked.
        EXPECT_EQ(changes > 0, c.script != c.expected);
    }
}

// Words inside strings, comments and other names are no keywords: a local
// "BeginDate" and a "begin" in a comment do not move the body.
TEST(CodeGenEngine, BodyAndCodeReadAsTokens)
{
    TRMCodeGenEngine engine;
    // The emoji takes two UTF-16 units in a QString and stands before the handler, so token
    // positions counted in any other unit would shift what is found after it.
    engine.SetScriptText(Lines({"Unit Report;", "// 中文注释 😀 begin", "procedure H(Sender: TObject);", "var",
                                "  BeginDate: Integer;", "begin", "  BeginDate := 1; { end }", "  ShowMessage('end');",
                                "end;", "procedure Main;", "begin", "end;", "end."}));
    int line = -1;
    ASSERT_TRUE(engine.GetFunctionBodyLine("H", line));
    EXPECT_EQ(line, 6) << "0-based line after the body's begin";
    // The code runs to the handler's own "end;" and leaves that out; neither the "end" in braces
    // nor the quoted one stops it early.
    EXPECT_EQ(engine.GetFunctionCode("H"),
              Lines({"  BeginDate := 1; { end }", "  ShowMessage('end');"}));
    EXPECT_FALSE(engine.GetFunctionBodyLine("Nothing", line));
    EXPECT_EQ(engine.GetFunctionPos(""), -1);
}

// The script asked for through OnGetScript must not be empty.
TEST(CodeGenEngine, EmptyScriptFromTheHostIsRefused)
{
    TRMCodeGenEngine engine;
    // The handler clears the list it is given, so the compile starts from no lines at all.
    engine.OnGetScript = [](platform::TStrings& lines) { lines.Clear(); };
    EXPECT_THROW(engine.CompileScript(), platform::Exception);
}

} // namespace
