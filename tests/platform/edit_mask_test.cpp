/*
 * Checks how an edit mask formats a value, becomes a Qt input mask and turns displayed text back
 * into a value. Tables test the first two conversions, and one test runs all three through a live
 * QLineEdit. Between the semicolons, 1 keeps literals in the value and 0 leaves them out.
 */
#include "platform/widgets/edit_mask.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::EditMaskToInputMask;
using platform::FormatMaskText;
using platform::MaskedEditText;

struct MaskCase {
    const char* mask;
    const char* value;
    const char* formatted;
};

TEST(EditMask, FormatMaskTextTable)
{
    // A mask with no blank part pads with spaces, so "000" gives three of them for an empty value.
    const MaskCase cases[] = {
        {"!(999) 000-0000;0;_", "5551234567", "(555) 123-4567"},
        {"!(999) 000-0000;1;_", "(555) 123-4567", "(555) 123-4567"},
        {"00/00;1;_", "12/3", "12/3_"},
        {"00/00;0;_", "123", "12/3_"},
        {">LL<ll", "abCD", "ABcd"},
        {">L<>l", "aB", "AB"},
        {"\\A00", "12", "A12"},
        {"000", "", "   "},
        {"", "abc", ""},
        {"0;1;*", "", "*"},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(FormatMaskText(QString::fromUtf8(c.mask), QString::fromUtf8(c.value)), QString::fromUtf8(c.formatted))
            << c.mask << " / " << c.value;
}

TEST(EditMask, InputMaskTable)
{
    // Codes 0 and 9 swap for Qt and <> becomes !. The escape stays on 0, a Qt mask code, but goes
    // from L, which is not one.
    const std::pair<const char*, const char*> cases[] = {
        {"!(999) 000-0000;1;_", "(000) 999-9999;_"},
        {"LlAaCc#", "AaNnXx#; "},
        {">LL<ll<>", ">AA<aa!; "},
        {"\\0\\L-0", "\\0L-9; "},
        {"", ""},
    };
    for (const auto& [mask, expected] : cases)
        EXPECT_EQ(EditMaskToInputMask(QString::fromUtf8(mask)), QString::fromUtf8(expected)) << mask;
}

TEST(EditMask, TypedTextReadsLikeFormattedText)
{
    // Typing into a line edit under the converted mask and reading it back
    // through the masked text gives what FormatMaskText makes of the digits.
    const QString editMask = QStringLiteral("!(999) 000-0000;1;_");
    QLineEdit edit;
    edit.setInputMask(EditMaskToInputMask(editMask));
    edit.show();
    edit.setFocus();
    edit.setCursorPosition(0);
    // Only digits are typed; the line edit supplies the brackets, space and dash itself.
    QTest::keyClicks(&edit, QStringLiteral("5551234567"));
    EXPECT_EQ(edit.displayText(), QStringLiteral("(555) 123-4567"));
    EXPECT_EQ(MaskedEditText(editMask, edit.displayText()), FormatMaskText(editMask, QStringLiteral("5551234567")));
    EXPECT_EQ(MaskedEditText(QStringLiteral("!(999) 000-0000;0;_"), edit.displayText()), QStringLiteral("5551234567"));
}

TEST(EditMask, MaskedTextTurnsBlanksIntoSpaces)
{
    EXPECT_EQ(MaskedEditText(QStringLiteral("00/00;1;_"), QStringLiteral("12/3_")), QStringLiteral("12/3 "));
    EXPECT_EQ(MaskedEditText(QStringLiteral("00/00;0;_"), QStringLiteral("12/3_")), QStringLiteral("123 "));
    // Without a mask the text passes through, whereas FormatMaskText returns nothing for an empty
    // mask.
    EXPECT_EQ(MaskedEditText(QString(), QStringLiteral("free")), QStringLiteral("free"));
}

} // namespace
