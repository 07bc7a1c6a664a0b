/*
 * Runs dialog scripts in both languages against a fake prompt service, so the answers come from
 * the test and not from a user. Before a test the fixture swaps the fake in for the current
 * service, and afterwards it puts the former one back. For a table row the test loads the fake's
 * answers, runs the script, and compares both the script's result and the text the fake noted
 * about the question it was asked.
 */
#include "module_script.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "vizadivive/script/classes_module.h"
#include "vizadivive/script/dialogs_module.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

// Answers every box as a user would, and remembers what it was asked.
class FakePrompts : public platform::TPromptService {
public:
    int MessageDlg(const QString& msg, platform::TMsgDlgType type, platform::TMsgDlgButtons buttons, int) override
    {
        // Type and button set are noted as numbers. "Go?/3/3" is type 3 with the bits 1 and 2 for
        // mbYes and mbNo, and 1036 in the table is 4 + 8 + 1024 for three buttons.
        asked = msg + QLatin1Char('/') + QString::number(type) + QLatin1Char('/') + QString::number(buttons);
        return messageAnswer;
    }
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        // Noted before value is overwritten, so it holds the text the script passed in.
        asked = caption + QLatin1Char('/') + prompt + QLatin1Char('/') + value;
        // A cancel leaves value as it was, which is what lets the "noold" row expect the old text.
        if (!typed)
            return false;
        value = *typed;
        return true;
    }
    // Notes nothing, so the row with a file dialog expects an empty asked.
    bool ExecuteFileDialog(platform::TOpenDialog&) override { return fileAnswer; }

    int messageAnswer = 0;
    std::optional<QString> typed;
    bool fileAnswer = false;
    QString asked;
};

class DialogsModule : public ModuleScriptTest {
protected:
    void SetUp() override
    {
        // The raw pointer is taken before the move, after which the fixture no longer owns the
        // fake but can still set its answers.
        auto fake = std::make_unique<FakePrompts>();
        prompts = fake.get();
        previous = platform::SetPromptService(std::move(fake));
        Enrol<TfsClassesModule, TfsDialogsModule>();
    }
    // Handing the former service back takes the fake out of use, so prompts must not be used after
    // this.
    void TearDown() override { platform::SetPromptService(std::move(previous)); }

    FakePrompts* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previous;
};

struct DialogCase {
    const char* name;
    int messageAnswer;
    const char* typed; // null: the user cancels
    bool fileAnswer;
    const char* pascal;
    const char* jscript;
    const char* result;
    const char* asked;
};

// The last row expects an empty asked: type 9 must be refused before the prompt service is called.
const DialogCase kCases[] = {
    {"MessageDlg answered Yes gives 6", 6, nullptr, false,
     "var r: Integer;\nbegin\n  r := MessageDlg('Go?', mtConfirmation, [mbYes, mbNo], 0);\nend.",
     "r = MessageDlg(\"Go?\", mtConfirmation, mbYes + mbNo, 0);", "6", "Go?/3/3"},
    {"each button of the set is a bit", 1, nullptr, false,
     "var r: Integer;\nbegin\n  r := MessageDlg('Go?', mtWarning, [mbOK, mbCancel, mbHelp], 0);\nend.",
     "r = MessageDlg(\"Go?\", mtWarning, mbOK + mbCancel + mbHelp, 0);", "1", "Go?/0/1036"},
    {"InputQuery cancelled keeps the value", 0, nullptr, false,
     "var r: String; v: String;\nbegin\n  v := 'old';\n  if InputQuery('C', 'P', v) then r := 'yes' else r := 'no';\n  "
     "r := r + v;\nend.",
     "var v = \"old\";\nif (InputQuery(\"C\", \"P\", v)) r = \"yes\"; else r = \"no\";\nr = r + v;", "noold",
     "C/P/old"},
    {"InputQuery confirmed writes the text back", 0, "new", false,
     "var r: String; v: String;\nbegin\n  v := 'old';\n  if InputQuery('C', 'P', v) then r := 'yes' else r := 'no';\n  "
     "r := r + v;\nend.",
     "var v = \"old\";\nif (InputQuery(\"C\", \"P\", v)) r = \"yes\"; else r = \"no\";\nr = r + v;", "yesnew",
     "C/P/old"},
    {"InputBox cancelled gives the default", 0, nullptr, false,
     "var r: String;\nbegin\n  r := InputBox('C', 'P', 'def');\nend.", "r = InputBox(\"C\", \"P\", \"def\");", "def",
     "C/P/def"},
    {"a common dialog executes through the prompt service", 0, nullptr, true,
     "var r: String; d: TOpenDialog;\nbegin\n  d := TOpenDialog.Create(nil);\n  if d.Execute then r := 'chosen';\n  "
     "d.Free;\nend.",
     "var d = new TOpenDialog(nil);\nif (d.Execute()) r = \"chosen\";\nd.Free();", "chosen", ""},
    {"a message type outside the enumeration raises", 0, nullptr, false,
     "var r: Integer;\nbegin\n  r := MessageDlg('x', 9, [mbOK], 0);\nend.", "r = MessageDlg(\"x\", 9, mbOK, 0);",
     "error: 9 is not a TMsgDlgType value", ""},
};

class DialogsModuleScripts : public DialogsModule, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogsModuleScripts, PascalScriptAndJScriptAgree)
{
    const DialogCase& c = GetParam();
    for (const auto& [language, source] : {std::pair{"PascalScript", c.pascal}, std::pair{"JScript", c.jscript}}) {
        // Set afresh for each language, since the fake lives through both runs; a cleared asked
        // keeps the second check from passing on the first run's text.
        prompts->messageAnswer = c.messageAnswer;
        prompts->typed = c.typed ? std::optional<QString>(QString::fromUtf8(c.typed)) : std::nullopt;
        prompts->fileAnswer = c.fileAnswer;
        prompts->asked.clear();
        EXPECT_EQ(Run(language, source), c.result) << language;
        EXPECT_EQ(prompts->asked.toStdString(), c.asked) << language;
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, DialogsModuleScripts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DialogCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
