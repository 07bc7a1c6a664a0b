/*
 * Checks the XML reader and writer, the item tree and the escaping functions by comparing text,
 * child counts and exceptions. Load and Save go through memory streams, so documents are plain
 * byte strings here. An item keeps its attributes as one escaped text: Text and SetText work on
 * that raw form, while GetProp and SetProp unescape and escape single values.
 */
#include "vizadivive/script/script_xml.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"

#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

// An exception from the reader passes through to the test, and the unfinished document is freed on
// the way.
std::unique_ptr<TfsXMLDocument> Load(const QByteArray& bytes)
{
    auto doc = std::make_unique<TfsXMLDocument>();
    platform::TMemoryStream stream(bytes);
    doc->LoadFromStream(stream);
    return doc;
}

QByteArray Save(const TfsXMLDocument& doc)
{
    platform::TMemoryStream stream;
    doc.SaveToStream(stream);
    return stream.Bytes();
}

} // namespace

TEST(ScriptXml, ElementsWithoutChildrenInEveryForm)
{
    // The last row shows two more rules: text and comments between the tags leave no child behind,
    // and the end tag may differ from the start tag in case.
    const struct {
        const char* source;
        const char* text;
    } cases[] = {
        {"<?xml version=\"1.0\"?><a x=\"1\"/>", "x=\"1\""},
        {"<?xml version=\"1.0\"?><a/>", ""},
        {"<?xml version=\"1.0\"?><a x=\"1\"></a>", "x=\"1\""},
        {"<?xml version=\"1.0\"?><a x=\"1\">hello<!-- <b/> --></A>", "x=\"1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto doc = Load(c.source);
        EXPECT_EQ(doc->Root()->Name(), QStringLiteral("a"));
        EXPECT_EQ(doc->Root()->Text(), QString::fromLatin1(c.text));
        EXPECT_EQ(doc->Root()->Count(), 0);
    }
}

TEST(ScriptXml, MalformedInputIsInvalidFileFormat)
{
    const char* cases[] = {
        "<a/>", // no header
        "<?xml version=\"1.0\"?><a><b x=\"<\"/></a>", // "<" inside a tag
        "<?xml version=\"1.0\"?><a><b", // input ends inside a tag
        "<?xml version=\"1.0\"?><a><b/></c>", // wrong end tag
    };
    for (const char* source : cases) {
        SCOPED_TRACE(source);
        // A plain EXPECT_THROW would not show the message, which has to be the same for all of
        // these inputs.
        try {
            Load(source);
            ADD_FAILURE() << "loaded";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid file format"));
        }
    }
}

TEST(ScriptXml, CutOffDocumentKeepsWhatWasRead)
{
    // The input stops between two tags with program and block still open. That is accepted,
    // whereas input ending inside a tag is an error.
    auto doc = Load("<?xml version=\"1.0\"?><program><var x=\"1\"/><block><stmt/>");
    ASSERT_EQ(doc->Root()->Count(), 2);
    EXPECT_EQ(doc->Root()->Items(1)->Name(), QStringLiteral("block"));
    EXPECT_EQ(doc->Root()->Items(1)->Items(0)->Name(), QStringLiteral("stmt"));
}

TEST(ScriptXml, CommentEndsOnlyAtTwoDashesAndBracket)
{
    // Three dashes and a bracket do not end the comment. <b/> is therefore still inside it, and
    // <c/> is the only child.
    auto doc = Load("<?xml version=\"1.0\"?><a><!-- x ---> <b/> --><c/></a>");
    ASSERT_EQ(doc->Root()->Count(), 1);
    EXPECT_EQ(doc->Root()->Items(0)->Name(), QStringLiteral("c"));
}

TEST(ScriptXml, SaveWithAndWithoutIndentAndLoadBack)
{
    TfsXMLDocument doc;
    doc.Root()->SetName(QStringLiteral("program"));
    TfsXMLItem* stmt = doc.Root()->Add();
    stmt->SetName(QStringLiteral("assignstmt"));
    stmt->SetProp(QStringLiteral("pos"), QStringLiteral("1:1"));
    stmt->Add()->SetName(QStringLiteral("dsgn"));
    doc.Root()->Add()->SetName(QStringLiteral("empty"));

    EXPECT_EQ(Save(doc),
              QByteArray(
                  "<?xml version=\"1.0\"?><program><assignstmt pos=\"1:1\"><dsgn/></assignstmt><empty/></program>"));
    // Indenting puts each tag on its own line, with two spaces per level and a CR LF after each
    // line, the last one included.
    doc.SetAutoIndent(true);
    const QByteArray indented = Save(doc);
    EXPECT_EQ(indented,
              QByteArray("<?xml version=\"1.0\"?>\r\n<program>\r\n  <assignstmt pos=\"1:1\">\r\n    <dsgn/>\r\n"
                         "  </assignstmt>\r\n  <empty/>\r\n</program>\r\n"));
    auto back = Load(indented);
    EXPECT_EQ(Save(*back), Save(*Load(Save(doc))));
    EXPECT_EQ(back->Root()->Items(0)->GetProp(QStringLiteral("pos")), QStringLiteral("1:1"));
}

TEST(ScriptXml, SetPropInsertsEscapedAndReplacesInPlace)
{
    TfsXMLItem item;
    item.SetText(QStringLiteral("pos=\"1:1\""));
    // A new attribute goes to the end after a space, and "<" is stored as "&#60;".
    item.SetProp(QStringLiteral("text"), QStringLiteral("a<b"));
    EXPECT_EQ(item.Text(), QStringLiteral("pos=\"1:1\" text=\"a&#60;b\""));
    // An existing attribute is replaced where it stands, so the order stays the same.
    item.SetProp(QStringLiteral("pos"), QStringLiteral("2:5"));
    EXPECT_EQ(item.Text(), QStringLiteral("pos=\"2:5\" text=\"a&#60;b\""));
    EXPECT_EQ(item.GetProp(QStringLiteral("TEXT")), QStringLiteral("a<b"));
    EXPECT_TRUE(item.PropExists(QStringLiteral("Pos")));

    TfsXMLItem other;
    // "text" is the tail of "xtext". A search must match the whole attribute name, and a missing
    // attribute reads as an empty string.
    other.SetText(QStringLiteral("xtext=\"1\""));
    EXPECT_FALSE(other.PropExists(QStringLiteral("text")));
    EXPECT_EQ(other.GetProp(QStringLiteral("text")), QString());
}

// Characters whose upper case is longer than themselves must not move the
// attributes that follow them.
TEST(ScriptXml, AttributesAfterTextThatGrowsInUpperCase)
{
    // U+00DF becomes the two letters SS in upper case. A position found in an upper-cased copy
    // would then lie one character too far for everything after it.
    for (const QString& value :
         {QStringLiteral("'Stra\u00DFe'"), QStringLiteral("\uFB01\uFB02x"), QStringLiteral("\u0149\u00DF\u00DF")}) {
        SCOPED_TRACE(value.toStdString());
        TfsXMLItem item;
        item.SetText(QStringLiteral("text=\"") + value + QStringLiteral("\" pos=\"3:7\""));
        EXPECT_EQ(item.GetProp(QStringLiteral("text")), value);
        EXPECT_EQ(item.GetProp(QStringLiteral("pos")), QStringLiteral("3:7"));
        // The name is matched without regard to case, but the new spelling replaces the old one in
        // the text.
        item.SetProp(QStringLiteral("POS"), QStringLiteral("12:1"));
        EXPECT_EQ(item.Text(), QStringLiteral("text=\"") + value + QStringLiteral("\" POS=\"12:1\""));
    }
}

TEST(ScriptXml, EscapeAndUnescapeTable)
{
    // An "&" alone stays as it is, while "&quot;" and a plain quote both become "&#34;".
    const struct {
        QString raw;
        QString escaped;
    } escapes[] = {
        {QStringLiteral("a\"b"), QStringLiteral("a&#34;b")},
        {QStringLiteral("&quot;"), QStringLiteral("&#34;")},
        {QStringLiteral("<>\r\n"), QStringLiteral("&#60;&#62;&#13;&#10;")},
        {QStringLiteral("a&b\u4E2D"), QStringLiteral("a&b\u4E2D")},
    };
    for (const auto& e : escapes)
        EXPECT_EQ(fsEscapeXMLText(e.raw), e.escaped) << e.raw.toStdString();

    // Only decimal references and "&quot;" are turned back; "&amp;" and "&lt;" are left alone.
    // 20013 is U+4E2D in decimal.
    const struct {
        QString escaped;
        QString raw;
    } unescapes[] = {
        {QStringLiteral("&#34;"), QStringLiteral("\"")},
        {QStringLiteral("&quot;x"), QStringLiteral("\"x")},
        {QStringLiteral("&amp;&lt;"), QStringLiteral("&amp;&lt;")},
        {QStringLiteral("x&#20013;"), QStringLiteral("x\u4E2D")},
        // A reference without its ";" stays as it is, and nothing beyond the value is read.
        {QStringLiteral("a&#65"), QStringLiteral("a&#65")},
        {QStringLiteral("&#6"), QStringLiteral("&#6")},
    };
    for (const auto& u : unescapes)
        EXPECT_EQ(fsUnescapeXMLText(u.escaped), u.raw) << u.escaped.toStdString();

    // A reference closed by ";" must hold a decimal number in range: hexadecimal, no digits and a
    // value beyond Unicode all raise.
    for (const QString& bad : {QStringLiteral("&#x41;"), QStringLiteral("&#;ab"), QStringLiteral("&#99999999;")})
        EXPECT_THROW(fsUnescapeXMLText(bad), platform::EConvertError) << bad.toStdString();
}

TEST(ScriptXml, TreeOperations)
{
    TfsXMLItem root;
    root.SetName(QStringLiteral("program"));
    // FindItem adds the child when there is none of that name, so the count becomes 1. Find only
    // searches and returns -1.
    TfsXMLItem* types = root.FindItem(QStringLiteral("Types"));
    EXPECT_EQ(root.Count(), 1);
    EXPECT_EQ(root.FindItem(QStringLiteral("TYPES")), types);
    EXPECT_EQ(root.Find(QStringLiteral("missing")), -1);

    TfsXMLItem* a = root.Add();
    a->SetName(QStringLiteral("a"));
    TfsXMLItem* b = a->Add();
    b->SetName(QStringLiteral("b"));
    b->SetData(7);
    EXPECT_EQ(b->Root(), &root);

    root.InsertItem(0, b); // moved out of a
    EXPECT_EQ(a->Count(), 0);
    EXPECT_EQ(root.Items(0), b);
    EXPECT_EQ(b->Parent(), &root);
    // root is an ancestor of b, so adding it below b would close a cycle.
    EXPECT_THROW(b->AddItem(&root), platform::Exception);

    // Assign copies the whole tree, data included, into new items: the copy has b, Types and a as
    // its own children.
    TfsXMLItem copy;
    copy.Assign(&root);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Items(0)->Data(), 7u);
    EXPECT_NE(copy.Items(0), b);
    EXPECT_THROW(copy.Items(3), platform::EListError);
}

TEST(ScriptXml, DeepNestingIsRefused)
{
    QByteArray source = "<?xml version=\"1.0\"?>";
    for (int i = 0; i < 5000; ++i)
        source += "<a>";
    // Input that merely breaks off is accepted, so the exception has to come from the depth of
    // 5000 open elements.
    EXPECT_THROW(Load(source), platform::Exception);
}
