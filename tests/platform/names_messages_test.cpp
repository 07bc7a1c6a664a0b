/*
 * Checks that the name functions agree with one another and that the runtime's raising helpers
 * give fixed texts. Each pair of names goes through SameName, CompareNames and NameKey, which must
 * agree on equality. Each helper runs in a lambda handed to ExpectRaises with the exception type
 * and message expected.
 */
#include "platform/runtime/messages.h"
#include "platform/runtime/names.h"

#include "expect_raises.h"

#include <gtest/gtest.h>

using namespace platform;
using testsupport::ExpectRaises;

namespace {

// The one name fold: ASCII letters ignore case, nothing else does.
TEST(Names, FoldOnlyAsciiLetters)
{
    struct Case {
        QString a, b;
        int order; // sign of CompareNames(a, b)
    };
    // The fold is to lower case: "B" against "a" compares 'b' with 'a' and gives 1, where the raw
    // codes 66 and 97 would give -1.
    const Case cases[] = {
        {"Memo1", "MEMO1", 0}, {"memo1", "Memo1", 0}, {"Memo1", "Memo2", -1}, {"Memo", "Memo1", -1},
        {"B", "a", 1},         {"_x", "_X", 0},       {"Ärger", "ärger", -1}, // no Unicode folding
        {"报表", "报表", 0},   {"", "", 0},           {"[", "a", -1}, // '[' sorts before the folded 'a', not after 'Z'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " / " + c.b.toStdString());
        EXPECT_EQ(SameName(c.a, c.b), c.order == 0);
        const int order = CompareNames(c.a, c.b);
        // Only the sign counts, so the result is reduced to -1, 0 or 1 first.
        EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.order);
        EXPECT_EQ(NameKey(c.a) == NameKey(c.b), c.order == 0);
    }
}

TEST(StandardMessages, WordedOnceAndFilledWithFormat)
{
    ExpectRaises<EListError>([] { CheckListIndex(3, 3); }, "List index out of bounds (3)");
    ExpectRaises<EStringListError>([] { CheckListIndex<EStringListError>(-1, 3); }, "List index out of bounds (-1)");
    EXPECT_NO_THROW(CheckListIndex(2, 3));
    ExpectRaises<EFOpenError>([] { RaiseFileOpenError("a/b.fr3"); }, "无法打开文件“a/b.fr3”");
    ExpectRaises<EFCreateError>([] { RaiseFileCreateError("c:\\x"); }, "无法创建文件“c:\\x”");
    ExpectRaises<EFCreateError>([] { RaiseFileCreateError("c:\\x", "拒绝访问"); }, "无法创建文件“c:\\x”：拒绝访问");
    // A null reason gives the text without the colon, as if none were passed.
    ExpectRaises<EFCreateError>([] { RaiseFileCreateError("c:\\x", QString()); }, "无法创建文件“c:\\x”");
    // The percent sign in the input must come out as typed, not be taken as another placeholder.
    ExpectRaises<EConvertError>([] { RaiseConvertError(SInvalidInteger, "1%d"); },
                                "'1%d' is not a valid integer value");
    ExpectRaises<EConvertError>([] { RaiseConvertError(SInvalidDateTime, "x"); }, "'x' is not a valid date and time");
}

} // namespace
