#include "vizadivive/model/xml/xml_document.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/string_list.h"
#include "test_support.h"
#include "vizadivive/model/data/variables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

// name[text]{children} for comparing whole trees in one string.
QString Dump(const TfrxXMLItem* item)
{
    QString s = item->Name();
    if (!item->Text().isEmpty())
        s += QLatin1Char('[') + item->Text() + QLatin1Char(']');
    if (item->Count() > 0) {
        QStringList children;
        for (int i = 0; i < item->Count(); ++i)
            children << Dump(item->Items(i));
        s += QLatin1Char('{') + children.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return s;
}

const QByteArray Header = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>";

QByteArray Save(TfrxXMLDocument& doc)
{
    platform::TMemoryStream out;
    doc.SaveToStream(out);
    return out.Bytes();
}

void Load(TfrxXMLDocument& doc, const QByteArray& bytes)
{
    platform::TMemoryStream in(bytes);
    doc.LoadFromStream(in);
}

} // namespace

TEST(XmlEscape, TextsBecomeNumericReferences)
{
    const QString nul40 = QString(20, QLatin1Char('a')) + QChar(0) + QString(19, QLatin1Char('b'));
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("a\"b"), QStringLiteral("a&#34;b")},
        {QStringLiteral("&quot;x"), QStringLiteral("&#34;x")},
        {QStringLiteral("<&>"), QStringLiteral("&#60;&#38;&#62;")},
        {QStringLiteral("1\r\n2"), QStringLiteral("1&#13;&#10;2")},
        {QStringLiteral("it's 本"), QStringLiteral("it's 本")},
        {QStringLiteral("é\t"), QStringLiteral("é\t")},
        {QString(QChar(0)) + QStringLiteral("123456789"), QStringLiteral("&#0;123456789")},
        {nul40, QString(20, QLatin1Char('a')) + QLatin1Char(' ') + QString(19, QLatin1Char('b'))},
        {QString(40, QLatin1Char('"')), QStringLiteral("&#34;").repeated(40)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frxEscapeXMLText(c.in), c.out) << c.in.toStdString();
}

TEST(XmlEscape, UnescapeReferencesAndNames)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("&#34;&#38;&#60;&#62;"), QStringLiteral("\"&<>")},
        {QStringLiteral("&quot;&amp;&lt;&gt;"), QStringLiteral("\"&<>")},
        {QStringLiteral("&apos;&QUOT;"), QStringLiteral("&apos;&QUOT;")},
        // Scanning goes on after the produced character.
        {QStringLiteral("&#38;lt;"), QStringLiteral("&lt;")},
        {QStringLiteral("&#38;#26412;"), QStringLiteral("&#26412;")},
        {QStringLiteral("&#26412;&#$41;"), QStringLiteral("本A")},
        {QStringLiteral("&#128512;"), QString::fromUcs4(U"\U0001F600")},
        // No ";" after "&#": the text stays as it stands.
        {QStringLiteral("a&#65"), QStringLiteral("a&#65")},
        {QStringLiteral("&#;"), QStringLiteral("&#;")},
        {QStringLiteral("x&"), QStringLiteral("x&")},
        {QStringLiteral("&amp"), QStringLiteral("&amp")},
        {QStringLiteral("a&#65;&#66;b&gt"), QStringLiteral("aABb&gt")},
        {QStringLiteral("&#65;"), QStringLiteral("A")},
        {QStringLiteral("&#128512;&#128512;&#38;"), QString::fromUcs4(U"\U0001F600\U0001F600&")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frxUnescapeXMLText(c.in), c.out) << c.in.toStdString();

    for (const char* bad : {"&#12a;", "&#;;", "&#-1;", "&#99999999;", "&# 1;"})
        EXPECT_THROW(frxUnescapeXMLText(QLatin1String(bad)), TfrxInvalidXMLException) << bad;
}

TEST(XmlItem, AttributesInText)
{
    TfrxXMLItem item;
    item.SetText(QStringLiteral("Top=\"1\""));
    item.SetProp(QStringLiteral("Left"), QStringLiteral("5"));
    EXPECT_EQ(item.Text(), QStringLiteral("Top=\"1\" Left=\"5\""));
    item.SetProp(QStringLiteral("Left"), QStringLiteral("6"));
    EXPECT_EQ(item.Text(), QStringLiteral("Top=\"1\" Left=\"6\""));
    item.DeleteProp(QStringLiteral("Top"));
    EXPECT_EQ(item.Text(), QStringLiteral("Left=\"6\""));
    EXPECT_EQ(item.GetProp(QStringLiteral("LEFT")), QStringLiteral("6"));

    item.SetProp(QStringLiteral("Memo.Text"), QStringLiteral("a=\"1\" Top=\"2\""));
    EXPECT_EQ(item.Text(), QStringLiteral("Left=\"6\" Memo.Text=\"a=&#34;1&#34; Top=&#34;2&#34;\""));
    // A name inside an escaped value, or the tail of another name, is no attribute.
    EXPECT_FALSE(item.PropExists(QStringLiteral("Top")));
    EXPECT_FALSE(item.PropExists(QStringLiteral("Text")));
    EXPECT_EQ(item.GetProp(QStringLiteral("memo.text")), QStringLiteral("a=\"1\" Top=\"2\""));
    EXPECT_EQ(item.GetProp(QStringLiteral("Width")), QString());
}

TEST(XmlItem, ChildrenMoveBetweenParents)
{
    TfrxXMLItem a;
    TfrxXMLItem b;
    TfrxXMLItem* x = a.Add(QStringLiteral("x"));
    a.Add(QStringLiteral("y"));
    b.AddItem(x);
    EXPECT_EQ(Dump(&a), QStringLiteral("{y}"));
    EXPECT_EQ(x->Parent(), &b);
    a.AddItem(x);
    a.InsertItem(0, a.Items(1));
    EXPECT_EQ(Dump(&a), QStringLiteral("{x,y}"));
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(a.Find(QStringLiteral("Y")), 1);
    EXPECT_EQ(a.FindItem(QStringLiteral("z"))->Name(), QStringLiteral("z"));
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(x->Root(), &a);
}

TEST(XmlReader, ElementTrees)
{
    const struct {
        const char* body;
        const char* tree;
    } cases[] = {
        {"<a x=\"1\"><b/><c></c><d y=\"2\"/></a>", "a[x=\"1\"]{b,c,d[y=\"2\"]}"},
        {"<A><b></B></a>", "A{b}"},
        {"<!-- head --><a>text<!--in--><b z=\"&#60;\" /><c/>more</a>", "a{b[z=\"&#60;\" ],c}"},
        // A third hyphen resets the count, so the comment runs on.
        {"<!-- x ---><b/> --><c/>", "c"},
        // The unloadable marker leaves the rest of the text as it was, also
        // behind letters whose lower case is longer than they are.
        {"<a n=\"İİ\" ld=\"0\"><b/></a>", "a[n=\"İİ\"]{b}"},
        {"<a x=\"1\" LD=\"0\"/>", "a[x=\"1\"]"},
    };
    for (const auto& c : cases) {
        TfrxXMLDocument doc;
        Load(doc, Header + c.body);
        EXPECT_EQ(Dump(doc.Root()), QString::fromUtf8(c.tree)) << c.body;
    }
    // Tags and comments longer than the reader's 4 KB blocks.
    const QByteArray value(5000, 'v');
    for (int shift = 0; shift < 3; ++shift) {
        TfrxXMLDocument doc;
        Load(doc,
             Header + QByteArray(shift, ' ') + "<!--" + value + "--><a x=\"" + value + "\"><b y=\"" + value
                 + "\"/></a>");
        EXPECT_EQ(Dump(doc.Root()), QStringLiteral("a[x=\"%1\"]{b[y=\"%1\"]}").arg(QString::fromLatin1(value)));
    }
}

TEST(XmlReader, MalformedInputIsRefused)
{
    const QByteArray deep = QByteArray("<a>").repeated(platform::MaxTemplateXmlDepth + 2);
    const QByteArray cases[] = {
        "<a/>", // no header
        Header + "<a></b>", // end tag of another element
        Header + "<r><a/></a></r>", // that end tag closes the enclosing element
        Header + "<a <b/></a>", // "<" inside a tag
        Header + "<abc x=\"1\" <b/></abc>",
        Header + "<a><b x=\"1\"", // stream ends inside a tag
        Header + "<a><b><c/>", // stream ends before the end tags
        Header + "<a><b></b>", // cut off after an end tag
        Header + "\r\n", // no element at all
        Header + deep,
    };
    for (const QByteArray& bytes : cases) {
        TfrxXMLDocument doc;
        EXPECT_THROW(Load(doc, bytes), TfrxInvalidXMLException) << bytes.left(60).toStdString();
    }
    // Attribute text stays raw until asked for, so a bad reference fails then.
    TfrxXMLDocument doc;
    Load(doc, Header + "<a x=\"&#zz;\"/>");
    EXPECT_THROW(doc.Root()->GetProp(QStringLiteral("x")), TfrxInvalidXMLException);
}

// A cut-off file must never pass for a whole one: every prefix that stops
// before the root's end tag fails to load.
TEST(XmlReader, EveryCutOffDocumentIsRefused)
{
    const QByteArray whole = Header + "\r\n<r a=\"1\">\r\n  <p><m t=\"x\"/></p>\r\n  <q/>\r\n</r>";
    for (qsizetype n = 0; n < whole.size(); ++n) {
        TfrxXMLDocument doc;
        EXPECT_THROW(Load(doc, whole.left(n)), TfrxInvalidXMLException) << n;
    }
    TfrxXMLDocument doc;
    Load(doc, whole + "\r\n");
    EXPECT_EQ(Dump(doc.Root()), QStringLiteral("r[a=\"1\"]{p{m[t=\"x\"]},q}"));
}

TEST(XmlReader, HeaderChoosesAttributeEncoding)
{
    const QByteArray gbk = platform::UnicodeToCodePage(QStringLiteral("本"), 936);
    const QByteArray utf8 = QStringLiteral("本").toUtf8();
    const struct {
        QByteArray header;
        bool old;
    } cases[] = {
        {Header, false},
        {"<?xml version=\"1.1\" encoding=\"utf-8\"?>", false},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", true},
        {"<?xml version=\"1.0\"?>", true},
        {"<?xml version='1.0' standalone=\"yes\"?>", false},
    };
    for (const auto& c : cases) {
        TfrxXMLDocument doc;
        Load(doc, c.header + "<a t=\"" + (c.old ? gbk : utf8) + "\"/>");
        EXPECT_EQ(doc.OldVersion(), c.old) << c.header.toStdString();
        EXPECT_EQ(doc.Root()->GetProp(QStringLiteral("t")), QStringLiteral("本")) << c.header.toStdString();
    }

    // Element names are 8-bit ANSI text under every header, both ways.
    TfrxXMLDocument doc;
    Load(doc, Header + "<" + gbk + " t=\"" + utf8 + "\"></" + gbk + ">");
    EXPECT_EQ(doc.Root()->Name(), QStringLiteral("本"));
    EXPECT_EQ(Save(doc), Header + "<" + gbk + " t=\"" + utf8 + "\"/>");
}

TEST(XmlWriter, ExactBytes)
{
    TfrxXMLDocument doc;
    TfrxXMLItem* root = doc.Root();
    root->SetName(QStringLiteral("report"));
    root->SetProp(QStringLiteral("Name"), QStringLiteral("本\"x"));
    root->Add(QStringLiteral("empty"));
    root->Add(QStringLiteral("valued"))->SetValue(QStringLiteral("v<"));
    TfrxXMLItem* page = root->Add(QStringLiteral("page"));
    page->SetText(QStringLiteral("a=\"1\""));
    page->SetUnloadable(true);
    page->Add(QStringLiteral("memo"))->SetUnloadable(true);

    EXPECT_EQ(Save(doc),
              Header
                  + "<report Name=\"本&#34;x\"><empty/><valued>v<</valued>"
                    "<page a=\"1\" ld=\"0\"><memo  ld=\"0\"/></page></report>");
    doc.SetAutoIndent(true);
    EXPECT_EQ(Save(doc),
              Header
                  + "\r\n<report Name=\"本&#34;x\">\r\n  <empty/>\r\n  <valued>v<</valued>\r\n"
                    "  <page a=\"1\" ld=\"0\">\r\n    <memo  ld=\"0\"/>\r\n  </page>\r\n</report>\r\n");
}

// A start tag's bytes, the same whether its name and text are ASCII or not.
TEST(XmlWriter, StartTagsWithAndWithoutOtherThanAscii)
{
    const struct {
        const char* name;
        const char* text;
        bool open;
        bool indent;
        QByteArray wanted;
    } cases[] = {
        {"a", "", false, true, "    <a/>\r\n"},
        {"a", "x=\"1\"", true, true, "    <a x=\"1\">\r\n"},
        {"a", " x=\"1\"", false, false, "<a x=\"1\"/>"},
        {"a", " x=\"\xC3\xA9\"", true, true, "    <a x=\"\xC3\xA9\">\r\n"},
        // Names in the ANSI code page, texts in UTF-8.
        {"\xC3\xA9", "x=\"\xE4\xB8\xAD\"", false, false,
         "<" + platform::UnicodeToCodePage(QString::fromUtf8("\xC3\xA9"), platform::CP_ACP) + " x=\"\xE4\xB8\xAD\"/>"},
    };
    for (const auto& c : cases) {
        platform::TMemoryStream out;
        TfrxXMLWriter writer(out);
        writer.SetAutoIndent(c.indent);
        writer.WriteStartTag(QString::fromUtf8(c.name), QString::fromUtf8(c.text), c.open, 4);
        writer.Flush();
        EXPECT_EQ(out.Bytes(), c.wanted) << c.name << c.text;
    }
}

// The document goes where the stream stands, whether it is empty, holds
// bytes already, or was positioned inside or beyond its end; writing goes on
// after the document.
TEST(XmlWriter, TheDocumentGoesWhereTheStreamStands)
{
    TfrxXMLDocument doc;
    doc.Root()->SetName(QStringLiteral("r"));
    const QByteArray document = Header + "<r/>";
    const struct {
        QByteArray bytes;
        qint64 position;
        QByteArray wanted;
    } cases[] = {
        {"", 0, document + "z"},
        {"ab", 2, "ab" + document + "z"},
        {"abcd", 1, "a" + document + "z"},
        {"", 2, QByteArray(2, '\0') + document + "z"},
    };
    for (const auto& c : cases) {
        platform::TMemoryStream out(c.bytes);
        out.Seek(c.position, platform::soBeginning);
        doc.SaveToStream(out);
        out.WriteUInt8('z');
        EXPECT_EQ(out.Bytes(), c.wanted) << c.bytes.constData() << " at " << c.position;
        EXPECT_EQ(out.Position(), c.wanted.size());
    }
}

TEST(XmlDocument, RoundTripKeepsBytes)
{
    const QByteArray bytes = Header
        + "\r\n<TfrxReport Version=\"4.0\" Name=\"&#26412;\">\r\n"
          "  <TfrxReportPage Name=\"Page1\">\r\n    <TfrxMemoView Text=\"a&#13;&#10;b\"/>\r\n"
          "  </TfrxReportPage>\r\n  <Datasets/>\r\n</TfrxReport>\r\n";
    TfrxXMLDocument doc;
    doc.SetAutoIndent(true);
    Load(doc, bytes);
    EXPECT_EQ(Save(doc), bytes);
}

TEST(XmlDocument, PartialLoadingLeavesMarkedElementsOnDisk)
{
    // The marker as this writer puts it, as the only attribute, and straight
    // after a quote as older writers put it: all three are recognised.
    const QByteArray bytes = Header
        + "<r><p  ld=\"0\"><x/></p><q a=\"1\" ld=\"0\"><y k=\"2\"/><z/></q>"
          "<s a=\"2\"ld=\"0\"><w/></s><t><u/></t></r>";
    {
        TfrxXMLDocument full;
        Load(full, bytes);
        EXPECT_EQ(Dump(full.Root()), QStringLiteral("r{p{x},q[a=\"1\"]{y[k=\"2\"],z},s[a=\"2\"]{w},t{u}}"));
    }
    TfrxXMLDocument doc;
    doc.LoadFromStream(std::make_unique<platform::TMemoryStream>(bytes), true);
    EXPECT_EQ(Dump(doc.Root()), QStringLiteral("r{p,q[a=\"1\"],s[a=\"2\"],t{u}}"));
    TfrxXMLItem* q = doc.Root()->Items(1);
    EXPECT_TRUE(q->Unloadable());
    EXPECT_FALSE(q->Loaded());

    // Saving reads unloaded children back; the markers are written again.
    EXPECT_EQ(Save(doc),
              Header
                  + "<r><p  ld=\"0\"><x/></p><q a=\"1\" ld=\"0\"><y k=\"2\"/><z/></q>"
                    "<s a=\"2\" ld=\"0\"><w/></s><t><u/></t></r>");
    EXPECT_EQ(q->Count(), 0);

    doc.LoadItem(q);
    EXPECT_TRUE(q->Loaded());
    EXPECT_EQ(Dump(q), QStringLiteral("q[a=\"1\"]{y[k=\"2\"],z}"));

    // Unloading makes a temporary file; elements still unloaded from the
    // source must keep loading from it.
    q->Items(0)->SetProp(QStringLiteral("k"), QStringLiteral("3"));
    doc.UnloadItem(q);
    EXPECT_EQ(q->Count(), 0);
    TfrxXMLItem* s = doc.Root()->Items(2);
    doc.LoadItem(s);
    doc.LoadItem(q);
    EXPECT_EQ(Dump(s), QStringLiteral("s[a=\"2\"]{w}"));
    EXPECT_EQ(Dump(q), QStringLiteral("q[a=\"1\"]{y[k=\"3\"],z}"));

    // Loading again starts from a fresh root, also after a root that was
    // itself left unloaded.
    doc.LoadFromStream(std::make_unique<platform::TMemoryStream>(Header + "<r ld=\"0\"><a/></r>"), true);
    EXPECT_FALSE(doc.Root()->Loaded());
    doc.LoadFromStream(std::make_unique<platform::TMemoryStream>(Header + "<s><b/></s>"), true);
    EXPECT_EQ(Save(doc), Header + "<s><b/></s>");
}

TEST(XmlDocument, SaveToFileReopensTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.fp3"));
    TfrxXMLDocument doc;
    doc.Root()->SetName(QStringLiteral("preparedreport"));
    TfrxXMLItem* page = doc.Root()->Add(QStringLiteral("page"));
    page->SetUnloadable(true);
    page->Add(QStringLiteral("TfrxMemoView"));
    doc.SaveToFile(path);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
    ASSERT_EQ(doc.Root()->Count(), 1);
    page = doc.Root()->Items(0);
    EXPECT_FALSE(page->Loaded());
    // Saved again over the file it reads its unloaded pages from: they are
    // read back before the new file takes the old one's place.
    doc.SaveToFile(path);
    page = doc.Root()->Items(0);
    EXPECT_FALSE(page->Loaded());
    doc.LoadItem(page);
    EXPECT_EQ(Dump(doc.Root()), QStringLiteral("preparedreport{page{TfrxMemoView}}"));
}

// Each file save writes a temporary file beside the target and renames it
// over the target, so a save that fails leaves the old file whole (the old
// way deleted the target first, or truncated it in place).
TEST(XmlDocument, FailedSavesLeaveTheOldFileWhole)
{
    const QByteArray old = Header + "<old/>";
    const struct {
        const char* saver;
        std::function<void(const QString&)> save;
    } savers[] = {
        {"TfrxXMLDocument",
         [](const QString& path) {
             TfrxXMLDocument doc;
             doc.Root()->SetName(QStringLiteral("new"));
             doc.SaveToFile(path);
         }},
        {"TfrxVariables",
         [](const QString& path) {
             TfrxVariables vars;
             vars.SetVariable(QStringLiteral("v"), platform::Variant(1));
             vars.SaveToFile(path);
         }},
        {"TStrings",
         [](const QString& path) {
             platform::TStringList lines;
             lines.Add(QStringLiteral("new"));
             lines.SaveToFile(path);
         }},
    };
    for (const auto& s : savers) {
        SCOPED_TRACE(s.saver);
        QTemporaryDir dir;

        // The target's name is taken by a folder: the rename cannot happen.
        const QString taken = dir.filePath(QStringLiteral("taken"));
        ASSERT_TRUE(QDir().mkdir(taken));
        ASSERT_TRUE(testsupport::WriteFileBytes(taken + QStringLiteral("/inside"), old));
        EXPECT_THROW(s.save(taken), platform::EFCreateError);
        EXPECT_EQ(testsupport::ReadFileBytes(taken + QStringLiteral("/inside")), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList{QStringLiteral("taken")});

        // A read-only folder: no temporary file can be made beside the old
        // one. The super-user writes anyway, so the case only runs for others.
        const QString folder = dir.filePath(QStringLiteral("ro"));
        const QString path = folder + QStringLiteral("/t.xml");
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_TRUE(testsupport::WriteFileBytes(path, old));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (!QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly)) {
            EXPECT_THROW(s.save(path), platform::EFCreateError);
            EXPECT_EQ(testsupport::ReadFileBytes(path), old);
            EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                      QStringList{QStringLiteral("t.xml")});
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // And a save that works replaces the file.
        s.save(path);
        EXPECT_NE(testsupport::ReadFileBytes(path), old);
        EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).filter(QStringLiteral("t.xml")),
                  QStringList{QStringLiteral("t.xml")});
    }
}

TEST(XmlEscape, ValuesAsAttributeText)
{
    const struct {
        platform::Variant value;
        const char* text;
    } cases[] = {
        {platform::Variant(-42), "-42"},
        {platform::Variant::FromSmallint(-7), "-7"},
        {platform::Variant::FromByte(200), "200"},
        {platform::Variant::FromShortInt(1), ""},
        {platform::Variant::FromWord(1), ""},
        {platform::Variant::FromLongWord(1), ""},
        {platform::Variant(qint64(1)), ""},
        {platform::Variant(2.5), "2.5"},
        {platform::Variant::FromSingle(0.5f), "0.5"},
        {platform::Variant::FromCurrency(12345), "1.2345"},
        {platform::Variant::FromDateTime(45000.75), "2023/3/15"},
        {platform::Variant(QStringLiteral("a\"<b")), "a&#34;&#60;b"},
        {platform::Variant(true), "1"},
        {platform::Variant(false), "0"},
        {platform::Variant(), ""},
        {platform::Variant::Null(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frxValueToXMLText(c.value), QString::fromUtf8(c.text)) << c.text;
}
