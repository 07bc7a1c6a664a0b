/*
 * Checks the script text helpers for four script languages: looking up templates and parameter
 * lists, finding event handlers in a script, inserting a new one and making an empty program. The
 * fixture registers the templates before each test, because the lookups rely on them. Scripts and
 * expected results are tables of lines: Fill copies a row into the list type the helpers take, and
 * LinesOf turns the resulting list back into strings for comparison.
 */
#include "vizadivive/designer/code/code_templates.h"

#include "platform/runtime/string_list.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

class CodeTemplates : public ::testing::Test {
protected:
    void SetUp() override { frxRegisterScriptTemplates(); }

    static void Fill(platform::TStringList& list, const QStringList& lines)
    {
        // Clearing first makes the row's lines replace the content, so a line's index in the table
        // is also its index in the script.
        list.Clear();
        for (const QString& line : lines)
            list.Add(line);
    }

    static QStringList LinesOf(const platform::TStrings& list)
    {
        QStringList result;
        for (int i = 0; i < list.Count(); ++i)
            result << list.Strings(i);
        return result;
    }
};

} // namespace

TEST_F(CodeTemplates, AttributesAndParameterListsPerLanguage)
{
    EXPECT_EQ(frxScriptTemplateValue("PascalScript", "lastend"), "end.");
    EXPECT_EQ(frxScriptTemplateValue("C++Script", "openquote"), "/*");
    EXPECT_EQ(frxScriptTemplateValue("BasicScript", "begin"), "");
    EXPECT_EQ(frxScriptTemplateValue("BasicScript", "closequote"), "/\\");
    // Language and template name are matched without regard to case. An unknown language or name
    // gives an empty string, but so does a template that is really empty, such as BasicScript's
    // begin above.
    EXPECT_EQ(frxScriptTemplateValue("basicscript", "END"), "end sub");
    EXPECT_EQ(frxScriptTemplateValue("NoSuchScript", "proc"), "");
    EXPECT_EQ(frxScriptTemplateValue("JScript", "nosuch"), "");
    EXPECT_EQ(frxEventParamList("TfrxKeyEvent", "C++Script"), "(TfrxComponent Sender, word &Key, int Shift)");
    EXPECT_EQ(frxEventParamList("TfrxMouseLeaveViewEvent", "BasicScript"), "(Sender, byref Modified)");
    EXPECT_EQ(frxEventParamList("TfrxRunDialogsEvent", "JScript"), "(&Result)");
    EXPECT_EQ(frxEventParamList("TNoSuchEvent", "JScript"), "");
}

TEST_F(CodeTemplates, HandlersAreListedAndFoundOutsideCommentsInEveryLanguage)
{
    struct Row {
        const char* language;
        QStringList script;
        QStringList handlers;
        int foundLine;
    };
    // Found lines count from zero. In the Pascal row B stands inside a brace comment and C has
    // other parameters, so only A and D are listed, and D is at index 7. The JScript row separates
    // the two calls: the listing accepts the space in "D (Sender)", while the lookup returns -1.
    const std::vector<Row> rows = {
        {"PascalScript",
         {"procedure A(Sender: TfrxComponent);", "begin", "end;", "{", "procedure B(Sender: TfrxComponent);", "}",
          "procedure C(Sender: TfrxView; var Modified: Boolean);", "procedure D(sender: tfrxcomponent);",
          "begin", "end."},
         {"A", "D"}, 7},
        {"C++Script", {"/* old", "void D(TfrxComponent Sender)", "*/", "void D(TfrxComponent Sender)", "{", "}"},
         {"D"}, 3},
        {"BasicScript", {"sub D(Sender)", "end sub", "subtotal D(Sender)"}, {"D"}, 0},
        {"JScript", {"function X(Sender)", "{", "}", "function D (Sender)", "{", "}"}, {"X", "D"}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        platform::TStringList script, found;
        Fill(script, row.script);
        frxListMatchingHandlers(script, row.language, "TfrxNotifyEvent", found);
        EXPECT_EQ(LinesOf(found), row.handlers);
        EXPECT_EQ(frxFindProcLine(script, row.language, "d"), row.foundLine);
    }
}

TEST_F(CodeTemplates, HandlersGoBeforeTheMainProgram)
{
    struct Row {
        const char* name;
        const char* language;
        QStringList script;
        int result;
        QStringList expect;
    };
    const std::vector<Row> rows = {
        {"pascal before the main begin", "PascalScript",
         {"procedure A(Sender: TfrxComponent);", "begin", "end;", "", "begin", "end."}, 7,
         {"procedure A(Sender: TfrxComponent);", "begin", "end;", "", "procedure B(Sender: TfrxComponent);",
          "begin", "", "end;", "", "begin", "end."}},
        {"block words inside identifiers are not block words", "PascalScript",
         {"procedure A(Sender: TfrxComponent);", "begin", "  List.Append;", "  Memo1.BeginUpdate;", "end;",
          "begin // main", "end."},
         8,
         {"procedure A(Sender: TfrxComponent);", "begin", "  List.Append;", "  Memo1.BeginUpdate;", "end;",
          "procedure B(Sender: TfrxComponent);", "begin", "", "end;", "", "begin // main", "end."}},
        {"a commented final end is passed over", "PascalScript", {"begin", "end.", "{", "end.", "}"}, 3,
         {"procedure B(Sender: TfrxComponent);", "begin", "", "end;", "", "begin", "end.", "{", "end.", "}"}},
        {"c++ before the main block", "C++Script", {"{", "}"}, 3,
         {"void B(TfrxComponent Sender)", "{", "", "}", "", "{", "}"}},
        {"basic before the last line", "BasicScript", {"x = 1", "y = 2"}, 4,
         {"x = 1", "sub B(Sender)", "", "", "end sub", "", "y = 2"}},
        {"jscript with an empty script has no place", "JScript", {}, -1, {}},
        {"pascal without a main program has no place", "PascalScript", {"x := 1;"}, -1, {"x := 1;"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::TStringList script;
        Fill(script, row.script);
        EXPECT_EQ(frxInsertHandler(script, row.language, "TfrxNotifyEvent", "B"), row.result);
        EXPECT_EQ(LinesOf(script), row.expect);
    }
}

TEST_F(CodeTemplates, EmptyProgramPerLanguage)
{
    const struct {
        const char* language;
        QStringList lines;
    } rows[] = {
        {"PascalScript", {"begin", "", "end."}},
        {"C++Script", {"{", "", "}"}},
        {"BasicScript", {}},
        {"JScript", {}},
    };
    for (const auto& row : rows) {
        platform::TStringList script;
        // The old line shows that the call replaces the script; for BasicScript and JScript that
        // leaves it empty.
        Fill(script, {"old"});
        frxMakeEmptyProgram(script, row.language);
        EXPECT_EQ(LinesOf(script), row.lines) << row.language;
    }
}
