/*
 * Checks that model code's message and confirmation calls reach whichever prompts object is
 * installed, and that a default answers when there is none. A recording implementation stores each
 * call as one tagged string, so a single list comparison proves text, kind and order. The
 * installed pointer outlives the test, so it goes back to null before the local object dies.
 */
#include "vizadivive/model/interfaces/model_prompts.h"

#include "vizadivive/model/texts/utils.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

class RecordingPrompts : public TfrxModelPrompts {
public:
    void ErrorMessage(const QString& text) override { said << "error: " + text; }
    void InfoMessage(const QString& text) override { said << "info: " + text; }
    TfrxPromptButton Confirm(const QString& text, TfrxPromptButtons) override
    {
        said << "confirm: " + text;
        return pbYes;
    }
    QStringList said;
};

// Model code shows its messages through the installed prompts, so it runs
// without a window; with none installed the quiet default answers.
TEST(ModelPrompts, MessagesGoThroughTheInstalledPrompts)
{
    RecordingPrompts prompts;
    frxSetModelPrompts(&prompts);
    frxErrorMessageBox("Bad file");
    frxInfoMessageBox("Done");
    EXPECT_EQ(frxConfirmMessageBox("Save?", pbYes | pbNo), pbYes);
    frxSetModelPrompts(nullptr);
    EXPECT_EQ(prompts.said, QStringList({"error: Bad file", "info: Done", "confirm: Save?"}));

    // Without an installed object the answer is the declining button: pbCancel where it is
    // offered, otherwise pbNo.
    EXPECT_EQ(frxConfirmMessageBox("Save?", pbYes | pbNo | pbCancel), pbCancel);
    EXPECT_EQ(frxConfirmMessageBox("Save?", pbYes | pbNo), pbNo);
    QString password = "unchanged";
    EXPECT_FALSE(frxModelPrompts().AskPassword(password));
    EXPECT_EQ(password, "unchanged");
    EXPECT_EQ(frxModelPrompts().AskInheritChoice("Memo1"), TfrxInheritChoice::Cancel);
}

} // namespace
