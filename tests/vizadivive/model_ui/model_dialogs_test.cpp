/*
 * Opens the password and inherit-error dialogs, works them with simulated keys and clicks, and
 * reads back the controls and the dialog result. Children are found by object name, so those names
 * are part of what the tests fix.
 */
#include "vizadivive/model_ui/model_dialogs.h"

#include "vizadivive/model/texts/resources.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vizadivive;

TEST(ModelDialogs, PasswordFormReturnsTheTypedText)
{
    TfrxPasswordForm form;
    EXPECT_EQ(form.size(), QSize(252, 92));
    // No table entry for 5000 here: the caption shows the key.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("5000"));
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("OkB"))->text(), frxResources().Get(QStringLiteral("1")));
    auto* edit = form.findChild<QLineEdit*>(QStringLiteral("PasswordE"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(form.findChild<QLabel*>(QStringLiteral("PasswordL")));
    form.show();
    QTest::keyClicks(edit, QStringLiteral("s3cret"));
    // Return goes to the line edit, not to a button, so acceptance shows that the key reaches the
    // form's accept path.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(edit->text(), QStringLiteral("s3cret"));
}

TEST(ModelDialogs, InheritErrorFormOffersDeleteFirst)
{
    TfrxInheritErrorForm form;
    EXPECT_EQ(form.size(), QSize(256, 152));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("6000"));
    auto* deleteRB = form.findChild<QRadioButton*>(QStringLiteral("DeleteRB"));
    auto* renameRB = form.findChild<QRadioButton*>(QStringLiteral("RenameRB"));
    ASSERT_TRUE(deleteRB && renameRB);
    EXPECT_TRUE(deleteRB->isChecked());
    EXPECT_EQ(form.findChild<QWidget*>(QStringLiteral("PaintBox1"))->size(), QSize(32, 32));
    EXPECT_TRUE(form.findChild<QLabel*>(QStringLiteral("MessageL"))->wordWrap());
    form.show();
    // The click lands 6 pixels from the left edge, on the round indicator, so it does not depend
    // on how wide the caption is.
    QTest::mouseClick(renameRB, Qt::LeftButton, {}, QPoint(6, renameRB->height() / 2));
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("CancelB")), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Rejecting the form does not reset the radio buttons: the choice made before Cancel can still
    // be read.
    EXPECT_TRUE(renameRB->isChecked());
}
