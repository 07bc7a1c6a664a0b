/*
 * Checks the search dialog's starting state, its height with and without the replace row, and the
 * text it carries from one use to the next. Three dialogs are made and destroyed one after
 * another, so that text can pass between them only through the static LastSearchedText: OK writes
 * it and Cancel leaves it alone.
 */
#include "vizadivive/engine/search_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using vizadivive::TfrxSearchDialog;

// Finds a child by both type and object name. It uses EXPECT because ASSERT cannot be used in a
// function that returns a value.
template <class T>
T* Child(QWidget& parent, const char* name)
{
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

TEST(SearchDialog, RemembersTheTextOfTheLastOk)
{
    // The remembered text belongs to the class and not to one dialog, so it is cleared here in
    // case something earlier in the same process has set it.
    TfrxSearchDialog::LastSearchedText().clear();
    {
        TfrxSearchDialog dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("寻找文本"));
        // The dialog is not shown yet, so isVisible would be false for any child. isVisibleTo
        // tells whether the panel would appear along with the dialog.
        EXPECT_FALSE(Child<QWidget>(dialog, "ReplacePanel")->isVisibleTo(&dialog));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.height(), 49 + 105) << "the hidden replace row takes no room";
        auto* text = Child<QLineEdit>(dialog, "TextE");
        EXPECT_TRUE(text->hasFocus());
        EXPECT_TRUE(text->text().isEmpty());
        EXPECT_FALSE(Child<QCheckBox>(dialog, "TopCB")->isChecked());
        EXPECT_FALSE(Child<QCheckBox>(dialog, "CaseCB")->isChecked());
        QTest::keyClicks(text, QStringLiteral("Total"));
        QTest::mouseClick(Child<QCheckBox>(dialog, "CaseCB"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(dialog, "OkB"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.CaseCB->isChecked());
    }
    EXPECT_EQ(TfrxSearchDialog::LastSearchedText(), QStringLiteral("Total"));

    {
        TfrxSearchDialog dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* text = Child<QLineEdit>(dialog, "TextE");
        EXPECT_EQ(text->text(), QStringLiteral("Total"));
        // The remembered text comes up selected, so typing "Sum" gives "Sum" and not "TotalSum".
        EXPECT_EQ(text->selectedText(), QStringLiteral("Total")) << "typing replaces the proposal";
        QTest::keyClicks(text, QStringLiteral("Sum"));
        EXPECT_EQ(text->text(), QStringLiteral("Sum"));
        QTest::mouseClick(Child<QPushButton>(dialog, "CancelB"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(TfrxSearchDialog::LastSearchedText(), QStringLiteral("Total")) << "Cancel keeps the remembered text";

    {
        TfrxSearchDialog dialog;
        // The replace row is switched on before the dialog is shown. It adds 52 to the height: 49
        // + 52 + 105 = 206, against 154 without it.
        dialog.ReplacePanel->show();
        dialog.TopCB->setEnabled(false);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.height(), 49 + 52 + 105);
        QTest::keyClicks(dialog.TextE, QStringLiteral("a"));
        QTest::keyClick(dialog.TextE, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << "OK is the default button";
    }
    EXPECT_EQ(TfrxSearchDialog::LastSearchedText(), QStringLiteral("a"));
}

} // namespace
