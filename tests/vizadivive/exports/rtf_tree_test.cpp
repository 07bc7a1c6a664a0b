/*
 * Checks an RTF parser by turning its node tree into one line of text and by serializing the tree
 * back to RTF. The table cases compare both forms, because the tree can keep bytes that the writer
 * leaves out. The other tests cover the nesting limit, the font and colour tables, searching and
 * editing, and the messages of failures. Every text is built in memory and every test makes its
 * own documents, so no state passes between tests.
 */
#include "vizadivive/exports/rtf_tree.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"

#include <gtest/gtest.h>

namespace vizadivive {
namespace {

// The tree in one line: groups in braces, control words with their number,
// texts quoted, hexadecimal characters as #xx, symbols after "S".
QByteArray Describe(const TGmlNode& node)
{
    // The node passed in adds no braces of its own. For "{a}" the root gives "{'a'}", where the
    // braces stand for its child, the group. A child that is none of the four classes tested below
    // also falls through to the group form.
    QByteArray out;
    for (const TGmlNode* child : node.SubNodes()) {
        if (!out.isEmpty())
            out += ' ';
        // HasValue keeps a word without a number apart from one with zero: \b stays \b, while \b0
        // becomes \b=0.
        if (const auto* control = dynamic_cast<const TGmlRtfControl*>(child))
            out += '\\' + control->Header() + (control->HasValue() ? '=' + QByteArray::number(control->Value()) : "");
        else if (const auto* number = dynamic_cast<const TGmlRtfNumber*>(child))
            out += '#' + QByteArray::number(number->Value(), 16);
        else if (const auto* symbol = dynamic_cast<const TGmlRtfSymbol*>(child))
            out += 'S' + QByteArray(1, symbol->Symbol);
        else if (dynamic_cast<const TGmlRtfText*>(child))
            out += '\'' + child->Body() + '\'';
        else
            out += '{' + Describe(*child) + '}';
    }
    return out;
}

QByteArray Serialized(const TGmlRtf& doc)
{
    QByteArray out;
    doc.Serialize(out);
    return out;
}

struct TreeCase {
    const char* name;
    // QByteArray can hold a NUL byte, but only if the length is given, as two of the cases do.
    // Built from a plain literal, the value would end at the first NUL.
    QByteArray text;
    QByteArray tree;
    QByteArray written;
};

// What the parser makes of a text, and what the tree writes back.
TEST(RtfTree, ParsesAndWritesBack)
{
    // The writer puts a blank between a word and the text after it, so that the two don't merge
    // when read again. With \f12345678901 the word takes ten digits, the eleventh starts a text,
    // and the result is \f1234567890 1. One expected tree is split into several literals because
    // the letters A and B after \x82 and \x83 would otherwise be read as further hexadecimal
    // digits.
    const TreeCase cases[] = {
        {"group", "{\\rtf1 Hello}", "{\\rtf=1 'Hello'}", "{\\rtf1 Hello}"},
        {"zero, and the blank that ends a word", "\\b0 x", "\\b=0 'x'", "\\b0 x"},
        {"negative", "\\fs-4 x", "\\fs=-4 'x'", "\\fs-4 x"},
        {"plus sign", "\\f+3 x", "\\f=3 'x'", "\\f3 x"},
        {"sign without digits is lost", "\\f-x", "\\f 'x'", "\\f x"},
        {"hexadecimal character", "\\'e9", "#e9", "\\'e9"},
        {"upper-case digits written in lower case", "\\'E9", "#e9", "\\'e9"},
        {"no hexadecimal digits", "\\'zz", "S' 'zz'", "\\'zz"},
        {"escaped braces and backslash", "\\{\\}\\\\", "S{ S} S\\", "\\{\\}\\\\"},
        {"line breaks after a word", "\\par\r\nHello", "\\par '\r\nHello'", "\\par Hello"},
        {"line breaks inside text are dropped", "a\r\nb", "'a\r\nb'", "ab"},
        {"an empty group is a group", "{\\rtf1{}\\b x}", "{\\rtf=1 {} \\b 'x'}", "{\\rtf1{}\\b x}"},
        {"double-byte text keeps bytes 81 to 83", "{a\x81\x40\x82\x41\x83\x42}", "{'a\x81@\x82" "A\x83" "B'}",
         "{a\x81\x40\x82\x41\x83\x42}"},
        {"a stray closing brace ends the parse", "{a}}b", "{'a'}", "{a}"},
        {"an unclosed group is not parsed", "x{a", "'x'", "x"},
        {"letters past the 32nd start a text",
         "\\" + QByteArray(33, 'a'), "\\" + QByteArray(32, 'a') + " 'a'", "\\" + QByteArray(32, 'a') + " a"},
        {"ten digits at most", "\\f12345678901", "\\f=1234567890 '1'", "\\f1234567890 1"},
        {"a NUL byte ends the text", QByteArray("ab\0cd", 5), "'ab'", "ab"},
        {"a backslash at the end", "a\\", QByteArray("'a' S\0", 6), "a\\"},
    };
    for (const TreeCase& c : cases) {
        // The trace adds the case name to a failure. The checks don't stop the loop, so the
        // remaining cases still run.
        SCOPED_TRACE(c.name);
        const TGmlRtf doc(c.text);
        EXPECT_EQ(Describe(*doc.Root()), c.tree);
        EXPECT_EQ(Serialized(doc), c.written);
    }
}

TEST(RtfTree, NestingPastTheLimitFailsLikeAnUnclosedGroup)
{
    const int limit = platform::MaxRtfGroupDepth;
    // A depth of 2 gives x{{y}}z. The texts around the groups show whether parsing went on after
    // the last closing brace.
    const auto nested = [](int depth) {
        return "x" + QByteArray(depth, '{') + "y" + QByteArray(depth, '}') + "z";
    };
    const TGmlRtf deepest(nested(limit));
    // The three children are the text x, the outermost group and the text z.
    EXPECT_EQ(deepest.Root()->NodesCount(), 3) << "the deepest group allowed is parsed";
    EXPECT_EQ(Serialized(deepest), nested(limit));

    const TGmlRtf tooDeep(nested(10'000));
    EXPECT_EQ(Describe(*tooDeep.Root()), "'x'") << "the parse stops at the outermost group";
}

TEST(RtfTree, FontAndColourTables)
{
    // The first font has no \fcharset and reports 0. The colour table starts with a ";" that
    // closes an entry without components; this entry isn't counted, so Color(0) is the red one.
    const TGmlRtf doc("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset134 \\'cb\\'ce;}}"
                      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\pard x}");
    ASSERT_EQ(doc.FontsCount(), 2);
    EXPECT_EQ(doc.Font(0)->Index(), 0);
    EXPECT_EQ(doc.Font(0)->Charset(), 0);
    EXPECT_EQ(doc.Font(0)->Name(), "Arial");
    EXPECT_EQ(doc.Font(1)->Index(), 1);
    EXPECT_EQ(doc.Font(1)->Charset(), 134);
    EXPECT_EQ(doc.Font(1)->Name(), "") << "its first text child is the \";\" after the hexadecimal characters";
    EXPECT_EQ(doc.Font(2), nullptr);
    ASSERT_EQ(doc.ColorsCount(), 2);
    EXPECT_EQ(doc.Color(0)->Serialize(), "\\red255\\green0\\blue0");
    EXPECT_EQ(doc.Color(1)->Serialize(), "\\red0\\green0\\blue255");

    const TGmlRtf none("{\\rtf1 plain}");
    EXPECT_EQ(none.FontsCount(), 0);
    EXPECT_EQ(none.ColorsCount(), 0);
}

TEST(RtfTree, SearchesSelectsAndEdits)
{
    // The group has nine children: \rtf1, \pard, a, \b, b, \pard, c, \b0 and d. That puts \b at
    // index 3, and an empty header finds ten nodes, the group included.
    TGmlRtf doc("{\\rtf1\\pard a\\b b\\pard c\\b0 d}");
    TGmlRtfNode* group = doc.Root()->Node(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(doc.Root()->Find("b"), group->Node(3));
    EXPECT_EQ(doc.Root()->Find("B"), nullptr) << "headers are compared with case";
    EXPECT_EQ(group->FindAll("pard").size(), 2u);
    EXPECT_EQ(group->FindAll("pard", 1).size(), 1u);
    EXPECT_EQ(group->FindAll("").size(), 10u) << "every node, the group itself first";

    // FindAll has gathered its matches before the first Remove, so the shrinking list of children
    // doesn't disturb the loop.
    for (TGmlRtfNode* pard : doc.Root()->FindAll("pard"))
        pard->Remove();
    TGmlRtfGroup* body = doc.NewGroup();
    // Without the two \pard words the children are \rtf1, a, \b, b, c, \b0 and d. Select(2, -1)
    // takes those from \b to the end.
    body->SetSubNodes(group->Select(2, -1));
    static_cast<TGmlRtfControl*>(body->Find("b"))->SetValue(2);
    QByteArray out;
    body->Serialize(out);
    EXPECT_EQ(out, "{\\b2 bc\\b0 d}");
    // The source group must still have a child at index 2 after its nodes went to the new body.
    EXPECT_EQ(group->Node(2)->SelfSubIndex(), 2);

    TGmlRtf nested("{\\pard a{\\pard\\pard b{\\pard}}\\pard}");
    // This pointer is used again after RemoveAll, so a removed node has to stay valid and only
    // lose its parent.
    TGmlRtfNode* removed = nested.Root()->Find("pard");
    nested.Root()->RemoveAll("pard");
    QByteArray rest;
    nested.Serialize(rest);
    EXPECT_EQ(rest, "{a{b{}}}") << "at every depth, side by side and last";
    EXPECT_EQ(removed->Parent(), nullptr);
}

TEST(RtfTree, FailuresSayWhatIsWrong)
{
    // A run that throws nothing returns "no error", which then differs from the expected message
    // and fails the check. Exceptions of other types aren't caught here.
    const auto message = [](const std::function<void()>& run) -> QString {
        try {
            run();
        } catch (const platform::Exception& e) {
            return e.Message();
        }
        return QStringLiteral("no error");
    };
    struct Failure {
        const char* name;
        std::function<void()> run;
        QString message;
    };
    // Documents are built inside the lambdas, so that errors from parsing are thrown within run.
    // The number 9999999999 has only ten digits and passes the digit limit, but it is above
    // 2147483647, whereas 1234567890 in the parsing table fits.
    const Failure failures[] = {
        {"one byte", [] { TGmlRtf doc("x"); }, QStringLiteral("Range for parsing [0, 1) is out of bounds [0, 1)")},
        {"empty", [] { TGmlRtf doc(""); }, QStringLiteral("Range for parsing [0, 0) is out of bounds [0, 0)")},
        {"repeated colour component", [] { TGmlRtf doc("{\\colortbl;\\red1\\red2\\green0\\blue0;}"); },
         QStringLiteral("Invalid RTF color table")},
        {"incomplete last colour", [] { TGmlRtf doc("{\\colortbl;\\red1\\green2;}"); },
         QStringLiteral("Invalid RTF color table")},
        {"a number past the integer range", [] { TGmlRtf doc("\\f9999999999 x"); },
         QStringLiteral("'9999999999' is not a valid integer value")},
        {"a font word without a number",
         [] {
             TGmlRtf doc("{\\fonttbl{\\f Arial;}}");
             doc.Font(0)->Index();
         },
         QStringLiteral("RTF control word doesn't have a value")},
        {"a character outside the text", [] { TGmlRtf("ab").Char(2); },
         QStringLiteral("The specified index 2 is out of bounds [0, 1]")},
        {"a range of no children", [] { TGmlRtf("{a}").Root()->Select(1, 0); },
         QStringLiteral("Invalid range of subnodes [1, 0]")},
        {"serializing past the children",
         [] {
             // The root of "{a}" has one child, the group, so an end of 3 lies past it.
             QByteArray out;
             TGmlRtf("{a}").Root()->SerializeSubNodes(out, 0, 3);
         },
         QStringLiteral("Invalid range [0, 3] for serialization")},
    };
    for (const Failure& f : failures)
        EXPECT_EQ(message(f.run), f.message) << f.name;
}

} // namespace
} // namespace vizadivive
