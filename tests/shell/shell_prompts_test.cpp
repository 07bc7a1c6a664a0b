#include "shell/shell_prompts.h"
#include "test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace shell;

namespace {

struct SeenBox {
    QStringList buttons;
    QWidget* parent = nullptr;
    QPoint centre;
};

// Answers the next message box with the button of that role, noting what the
// user would have seen.
void AnswerNextBox(QMessageBox::StandardButton answer, SeenBox& seen)
{
    QTimer::singleShot(0, [answer, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text();
        seen.buttons.sort();
        seen.parent = box->parentWidget();
        seen.centre = box->geometry().center();
        box->button(answer)->click();
    });
}

TEST(ShellPromptsTest, ButtonsSpeakTheLanguageAndBoxesOfAHiddenWindowAreCentred)
{
    QTemporaryDir dir;
    const QString languageFile = dir.filePath(QStringLiteral("ChineseSimplified.ini"));
    testsupport::WriteFileBytes(languageFile, "[LanguageString]\nini_OK=确定\nini_Cancel=取消\n");
    TUserTexts texts;
    ASSERT_TRUE(texts.LoadFromFile(languageFile));
    ShellPrompts prompts;
    prompts.texts = &texts;
    QWidget hidden; // the command-line mode's window: no size, never shown
    hidden.setGeometry(0, 0, 0, 0);
    prompts.owner = &hidden;
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Centred up to the window frame Qt allows for (it guesses one where no
    // window manager says); a box in the top-left corner is hundreds off.
    const int frameAllowance = 60;

    SeenBox question;
    AnswerNextBox(QMessageBox::Cancel, question);
    EXPECT_FALSE(prompts.Confirm(QStringLiteral("是否确认删除吗"), QStringLiteral("删除确认")));
    EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
    EXPECT_EQ(question.parent, nullptr);
    EXPECT_LE((question.centre - screenCentre).manhattanLength(), frameAllowance);

    SeenBox message;
    AnswerNextBox(QMessageBox::Ok, message);
    prompts.ShowMessage(QStringLiteral("report not exit"));
    EXPECT_EQ(message.buttons, QStringList{QStringLiteral("确定")});
    EXPECT_LE((message.centre - screenCentre).manhattanLength(), frameAllowance);

    // A visible window is the parent of its boxes.
    QWidget shown;
    shown.setGeometry(10, 10, 200, 100);
    shown.show();
    prompts.owner = &shown;
    SeenBox owned;
    AnswerNextBox(QMessageBox::Ok, owned);
    EXPECT_TRUE(prompts.Confirm(QStringLiteral("q"), QStringLiteral("c")));
    EXPECT_EQ(owned.parent, &shown);
}

} // namespace
