/*
 * Checks that a report with its pages, bands, text objects and pictures survives saving and
 * loading. Tests build objects in code or start from template bytes, save to a memory stream, load
 * the result into a second report and save that again; equal bytes show that nothing was lost or
 * rewritten. The fixture keeps the streamed classes registered while its report lives, since
 * loading creates objects by class name. The later tests read the same bytes once from the stream
 * and once from an element tree and compare both, then feed in malformed input that must leave the
 * report as it was.
 */
#include "platform/graphics/bitmap.h"
#include "platform/runtime/streams.h"
#include "test_support.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/model/xml/xml_document.h"
#include "vizadivive/model/xml/xml_serializer.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

class Fr3Objects : public ::testing::Test {
protected:
    // Every loaded template has a data page; the ones built here get theirs
    // up front, so that a load gives back what was saved.
    void SetUp() override { report.CheckDataPage(); }
    // Returns the exact bytes, so that callers can compare two saves byte for byte; the stream
    // itself ends with the call.
    QByteArray Save(TfrxComponent& root)
    {
        platform::TMemoryStream stream;
        root.SaveToStream(stream);
        return stream.Bytes();
    }
    void Load(TfrxComponent& root, const QByteArray& bytes)
    {
        platform::TMemoryStream stream(bytes);
        root.LoadFromStream(stream);
    }
    static QByteArray Encoded(const QImage& image, const char* format)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // The buffer has to be open before the image is saved to it, and it writes straight into
        // bytes. If Qt has no writer for the format, the result stays empty.
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }
    // A template of one page holding "Picture1" with the picture file's bytes.
    static TfrxPictureView* PictureTemplate(TfrxReport& source, const QByteArray& file)
    {
        source.CheckDataPage();
        auto* page = new TfrxReportPage(&source);
        page->SetName(QStringLiteral("Page1"));
        auto* picture = new TfrxPictureView(page);
        picture->SetName(QStringLiteral("Picture1"));
        platform::TMemoryStream stream(file);
        // 0 is the result of a successful load. This is EXPECT and not ASSERT because the fatal
        // form returns without a value, which a function returning a pointer does not allow.
        EXPECT_EQ(picture->LoadPictureFromStream(stream), 0u);
        // The picture is part of source's object tree, so the pointer is good only while source
        // lives.
        return picture;
    }

    // Declared before the report and therefore destroyed after it: the classes stay registered for
    // as long as the report exists.
    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    TfrxReport report{nullptr};
};

} // namespace

TEST_F(Fr3Objects, EveryViewAndBandKindSavesBackByteForByte)
{
    const QByteArray fixture =
        testsupport::ReadFileBytes(testsupport::DataPath(QStringLiteral("vizadivive/model/views_and_bands.fr3")));
    // An empty fixture would tell nothing about the objects, so the test stops here when the file
    // could not be read.
    ASSERT_FALSE(fixture.isEmpty());
    Load(report, fixture);
    EXPECT_EQ(report.Errors(), QStringList());
    // Compared as text, so that a failure shows readable templates.
    EXPECT_EQ(QString::fromUtf8(Save(report)), QString::fromUtf8(fixture));

    auto* title = dynamic_cast<TfrxReportTitle*>(report.FindObject(QStringLiteral("ReportTitle1")));
    ASSERT_NE(title, nullptr);
    // A reference to another object is stored by name. It has to lead to the very object in the
    // loaded tree, as the subreport's page does further down.
    EXPECT_EQ(title->Child(), report.FindObject(QStringLiteral("Child1")));
    EXPECT_EQ(title->FillType(), TfrxFillType::ftGradient);
    auto* memo = dynamic_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("Memo2")));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Formats()->Count(), 2);
    EXPECT_EQ(memo->Formats()->Items(1)->DecimalSeparator(), QStringLiteral(","));
    EXPECT_EQ(memo->Highlights()->Count(), 2);
    EXPECT_FALSE(memo->Highlights()->Items(1)->Visible());
    auto* sub = dynamic_cast<TfrxSubreport*>(report.FindObject(QStringLiteral("Subreport1")));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->SubPage(), report.FindObject(QStringLiteral("Page2")));
    auto* group = dynamic_cast<TfrxGroupHeader*>(report.FindObject(QStringLiteral("GroupHeader1")));
    ASSERT_NE(group, nullptr);
    // The name holds a quote, "<" and "&", which are escaped in the file and have to come back as
    // plain characters.
    EXPECT_EQ(group->DrillName(), QStringLiteral("d\"<&n"));
    auto* line = dynamic_cast<TfrxLineView*>(report.FindObject(QStringLiteral("Line1")));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->ArrowEnd());
    EXPECT_EQ(line->ArrowLength(), 20);
}

TEST_F(Fr3Objects, OneFormatAndOneHighlightAreDottedAttributesAndMoreAreNestedElements)
{
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    auto* memo = new TfrxMemoView(band);
    memo->SetName(QStringLiteral("Memo1"));
    // A new text object already has one format and one highlight, which these accessors reach;
    // that is why one Add below brings each collection to two.
    memo->DisplayFormat()->SetFormatStr(QStringLiteral("%d"));
    memo->Highlight()->SetCondition(QStringLiteral("  "));
    QString saved = QString::fromUtf8(Save(report));
    EXPECT_TRUE(saved.contains(QStringLiteral("DisplayFormat.FormatStr=\"%d\""))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("Highlight."))) << "a blank condition is not stored";
    EXPECT_FALSE(saved.contains(QStringLiteral("<Formats>")));

    // The second item changes the form of the whole collection: the first format moves from its
    // dotted attributes into the nested element too, so no "DisplayFormat." may remain.
    memo->Formats()->Add()->SetFormatStr(QStringLiteral("%2.2f"));
    memo->Highlights()->Add()->SetCondition(QStringLiteral("Value > 0"));
    saved = QString::fromUtf8(Save(report));
    EXPECT_FALSE(saved.contains(QStringLiteral("DisplayFormat."))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("<Formats>")));
    EXPECT_TRUE(saved.contains(QStringLiteral("<Highlights>")));

    TfrxReport copy(nullptr);
    Load(copy, saved.toUtf8());
    auto* back = dynamic_cast<TfrxMemoView*>(copy.FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Formats()->Count(), 2);
    EXPECT_EQ(back->Formats()->Items(1)->FormatStr(), QStringLiteral("%2.2f"));
    EXPECT_EQ(back->Highlights()->Count(), 2);
    EXPECT_EQ(back->Highlights()->Items(1)->Condition(), QStringLiteral("Value > 0"));
    // Loading the nested form and saving it must give the same bytes, which also covers the first
    // items that are not looked at one by one.
    EXPECT_EQ(Save(copy), saved.toUtf8());
}

// The writer remembers how to write a property's value by the value's class,
// from object to object: text objects whose fills differ in class each write
// their own fill.
TEST_F(Fr3Objects, FillsOfDifferentClassesInTurnAreEachWrittenAsTheirOwn)
{
    // The kinds alternate and come back, so the third row would show a way of writing remembered
    // from the gradient before it. The brush rows have no FillType attribute, as that kind is the
    // default.
    const struct {
        TfrxFillType type;
        const char* attributes;
        const char* foreign; // the other kind's attribute, never written
    } rows[] = {
        {TfrxFillType::ftBrush, " Fill.BackColor=\"255\"", "Fill.StartColor"},
        {TfrxFillType::ftGradient, " FillType=\"ftGradient\" Fill.StartColor=\"255\"", "Fill.BackColor"},
        {TfrxFillType::ftBrush, " Fill.BackColor=\"255\"", "Fill.StartColor"},
        {TfrxFillType::ftGradient, " FillType=\"ftGradient\" Fill.StartColor=\"255\"", "Fill.BackColor"},
    };
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    for (size_t i = 0; i < std::size(rows); ++i) {
        auto* memo = new TfrxMemoView(page);
        memo->SetName(QStringLiteral("Memo%1").arg(i + 1));
        // Has to come before the colours are set: the class of the object behind Fill() follows
        // this type, and the two casts below pick the branch that fits it.
        memo->SetFillType(rows[i].type);
        if (auto* brush = dynamic_cast<TfrxBrushFill*>(memo->Fill()))
            brush->SetBackColor(255);
        if (auto* gradient = dynamic_cast<TfrxGradientFill*>(memo->Fill()))
            gradient->SetStartColor(255);
    }
    const QByteArray saved = Save(report);
    for (size_t i = 0; i < std::size(rows); ++i) {
        // The closing quote is part of the search text, so "Memo1" could not match a longer name
        // that begins the same way.
        const QByteArray name = "<TfrxMemoView Name=\"Memo" + QByteArray::number(qulonglong(i + 1)) + "\"";
        const qsizetype start = saved.indexOf(name);
        ASSERT_GE(start, 0) << saved.constData();
        // An object's start tag ends its line, so the cut keeps the check for the foreign
        // attribute from finding one that belongs to the next object.
        const QByteArray line = saved.mid(start, saved.indexOf('\n', start) - start);
        EXPECT_TRUE(line.contains(rows[i].attributes)) << line.constData();
        EXPECT_FALSE(line.contains(rows[i].foreign)) << line.constData();
    }
    TfrxReport copy(nullptr);
    Load(copy, saved);
    EXPECT_EQ(Save(copy), saved);
}

// A text object's lines are written as the escaped text of the lines joined
// by line breaks, without the last break; NUL's escape depends on the length
// of that whole text, not of its line.
TEST_F(Fr3Objects, ATextObjectsLinesAreWrittenAsOneEscapedText)
{
    // Built as a QChar because a NUL inside a plain literal would end the string there.
    const QChar nul(0);
    // A ready "&quot;" in a line and a plain quote both come out as "&#34;", while a lone "&"
    // becomes "&#38;". In the short text "a", NUL, "b" the NUL is written as "&#0;". The two long
    // lines have 16 characters each but 34 when joined with their break, and there each NUL is
    // written as a blank.
    struct Case {
        QStringList lines;
        const char* text; // the "Text" attribute's value
    } cases[] = {
        {{}, ""},
        {{""}, ""},
        {{"", "", "ab&quot;", "&quot;<", ""}, "&#13;&#10;&#13;&#10;ab&#34;&#13;&#10;&#34;&#60;&#13;&#10;"},
        {{"a\r\nb", "\"c\"&"}, "a&#13;&#10;b&#13;&#10;&#34;c&#34;&#38;"},
        {{QString("a") + nul + "b"}, "a&#0;b"},
        {{QString("0123456789abcde") + nul, nul + QString("123456789abcde")},
         "0123456789abcde &#13;&#10; 123456789abcde"},
        {{QString::fromUtf8("\xC3\xA9\tx")}, "\xC3\xA9\tx"},
    };
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* memo = new TfrxMemoView(page);
    memo->SetName(QStringLiteral("Memo1"));
    for (const Case& c : cases) {
        // The same text object serves all the cases, so the lines of the case before have to go
        // first.
        memo->Memo()->Clear();
        for (const QString& line : c.lines)
            memo->Memo()->Add(line);
        const QByteArray saved = Save(report);
        // With the leading blank and both quotes the whole value has to match, and an empty text
        // still has to be written as an attribute.
        const QByteArray wanted = " Text=\"" + QByteArray(c.text) + "\"";
        EXPECT_TRUE(saved.contains(wanted)) << saved.constData() << "\nwanted\n" << wanted.constData();
    }
}

TEST_F(Fr3Objects, PictureDataOfEachKindRoundTripsByteForByte)
{
    platform::TBitmap bitmap;
    bitmap.SetSize(3, 2);
    bitmap.Canvas()->Brush()->SetColor(0x0000FF);
    bitmap.Canvas()->FillRect({0, 0, 3, 2});
    // The four kinds load into different graphic classes or formats. JPEG loses detail, so equal
    // bytes after a second save also speak for the file's own data being kept rather than encoded
    // anew.
    const QByteArray kinds[] = {bitmap.SaveToBytes(), Encoded(bitmap.ToImage(), "PNG"),
                                Encoded(bitmap.ToImage(), "JPEG"), Encoded(bitmap.ToImage(), "ICO")};
    for (const QByteArray& bytes : kinds) {
        TfrxReport source(nullptr);
        TfrxPictureView* picture = PictureTemplate(source, bytes);
        const QByteArray saved = Save(source);
        ASSERT_TRUE(saved.contains("Picture.PropData")) << saved.toStdString();

        TfrxReport copy(nullptr);
        Load(copy, saved);
        EXPECT_EQ(copy.Errors(), QStringList());
        auto* back = dynamic_cast<TfrxPictureView*>(copy.FindObject(QStringLiteral("Picture1")));
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->Picture()->Graphic(), nullptr);
        // Both pictures are still alive here: one belongs to source, the other to copy, and both
        // reports last until the end of this pass.
        EXPECT_EQ(back->Picture()->Graphic()->ClassName(), picture->Picture()->Graphic()->ClassName());
        EXPECT_EQ(Save(copy), saved);
    }
}

// A picture that cannot be decoded (here a PNG whose header was damaged) is
// one error line naming it, and the template saves it back unchanged:
// nothing is lost on save.
TEST_F(Fr3Objects, APictureThatCannotBeDecodedIsSavedBackUnchanged)
{
    QImage small(3, 2, QImage::Format_RGB32);
    small.fill(Qt::red);
    const QByteArray png = Encoded(small, "PNG");
    TfrxReport source(nullptr);
    PictureTemplate(source, png);
    QByteArray wide = png;
    // A PNG starts with 8 bytes of signature, then 4 of length and 4 of chunk type, so the width
    // is at offset 16. 0x9C40 is 40000. The length 4 is passed because the value starts with zero
    // bytes, which would otherwise end it.
    wide.replace(16, 4, QByteArray("\x00\x00\x9C\x40", 4)); // the header's width, its checksum left
    QByteArray saved = Save(source);
    // The picture's file bytes appear in the template as upper-case hex. Without this check the
    // replacement below could find nothing and the test would load an undamaged picture.
    ASSERT_TRUE(saved.contains(png.toHex().toUpper())) << saved.toStdString();
    saved.replace(png.toHex().toUpper(), wide.toHex().toUpper());

    TfrxReport copy(nullptr);
    Load(copy, saved);
    EXPECT_EQ(copy.Errors(),
              QStringList{QStringLiteral("Picture1.Picture.PropData: 40000 × 2 像素的图片过大")});
    auto* back = dynamic_cast<TfrxPictureView*>(copy.FindObject(QStringLiteral("Picture1")));
    ASSERT_NE(back, nullptr);
    // There is no graphic to draw, yet the save below still has to contain the original bytes, so
    // they are kept apart from the decoded picture.
    EXPECT_EQ(back->Picture()->Graphic(), nullptr);
    EXPECT_EQ(Save(copy), saved);
}

namespace {

// A template read as the report reads it, from its stream, and read from the
// element tree the document builds for other callers: the objects, what
// they save and the error lines.
struct TwoReads {
    QByteArray streamed;
    QByteArray tree;
    QStringList streamedErrors;
    QStringList treeErrors;
};

// A free function, because ReadBothWays is not a member of the fixture and cannot use its Save.
QByteArray Saved(TfrxReport& report)
{
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

TwoReads ReadBothWays(const QByteArray& bytes)
{
    TwoReads result;
    {
        TfrxReport report(nullptr);
        platform::TMemoryStream stream(bytes);
        // Given a stream and, further down, no root element, the serializer takes the elements
        // from the stream as it goes.
        TfrxXMLSerializer serializer(&stream);
        serializer.SetHandleNestedProperties(true);
        serializer.SetOwner(&report);
        // The read has to stand between BeginTemplateRead and EndTemplateRead; the latter is
        // handed the serializer's errors, so the report can only be saved and asked for its errors
        // after it.
        report.BeginTemplateRead(serializer);
        serializer.ReadRootComponent(&report, nullptr);
        report.EndTemplateRead(serializer.Errors());
        result.streamed = Saved(report);
        result.streamedErrors = report.Errors();
    }
    TfrxReport report(nullptr);
    platform::TMemoryStream stream(bytes);
    TfrxXMLDocument document;
    document.LoadFromStream(stream);
    // No stream this time: the elements come from the document, which has to stay alive until the
    // read is over.
    TfrxXMLSerializer serializer(nullptr);
    serializer.SetHandleNestedProperties(true);
    serializer.SetOwner(&report);
    // The document has seen the XML declaration and passes on whether it is the old format. The
    // read from the stream is given no such hint and must come to the same result.
    serializer.SetOldFormat(document.OldVersion());
    report.BeginTemplateRead(serializer);
    serializer.ReadRootComponent(&report, document.Root());
    report.EndTemplateRead(serializer.Errors());
    result.tree = Saved(report);
    result.treeErrors = report.Errors();
    return result;
}

} // namespace

TEST_F(Fr3Objects, AStreamIsReadElementByElementAsItsElementTreeWouldBe)
{
    const QByteArray header = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n";
    const QByteArray cases[] = {
        testsupport::ReadFileBytes(testsupport::DataPath(QStringLiteral("vizadivive/model/views_and_bands.fr3"))),
        // Nested properties of the report, custom data, a comment holding a
        // '>', an unknown class with children, the unloadable marker, an
        // inherited object that is missing, a name given twice, an element
        // closed by its name, a value ending in '/'.
        header + "<TfrxReport ScriptLanguage=\"C++Script\"><!-- a > b -->"
                 "<Datasets><item DataSet=\"X\" DataSetName=\"X\"/></Datasets>"
                 "<Variables><item Name=\" Group\"/><item Name=\"v1\" Value=\"1\"/></Variables>"
                 "<TfrxReportPage Name=\"Page1\"><TfrxNoSuchView Name=\"X\"><TfrxMemoView Name=\"Lost\"/></TfrxNoSuchView>"
                 "<TfrxMasterData Name=\"MasterData1\" Height=\"20\" ld=\"0\"><TfrxMemoView Name=\"Memo1\" Text=\"a&#38;b\">"
                 "<Formats><item FormatStr=\"%2.2f\" Kind=\"fkNumeric\"/><item/></Formats></TfrxMemoView>"
                 "<TfrxMemoView/ Name=\"Memo2\" Text=\"x/\"><TfrxMemoView Name=\"Memo3\" Text=\"/\"/></TfrxMasterData>"
                 "<inherited Name=\"Memo9\"/><TfrxMemoView Name=\"Memo1\" Left=\"5\"/></TfrxReportPage>"
                 "<FrxCustomData a=\"1\"><x/></FrxCustomData></TfrxReport>",
        // An old-format document: the text in UTF-8, the rest in the code page.
        "<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMemoView Name=\"Memo1\" "
        "Font.Name=\"\xCB\xCE\xCC\xE5\" Text=\"\xE5\xAE\x8B/\"/></TfrxReportPage></TfrxReport>",
        // The root given as an end tag, and as an element closed by its name.
        header + "</TfrxReport>",
        header + "<TfrxReport/ ScriptLanguage=\"C++Script\">",
    };
    // Each read is held against the other, not against a fixed text, so a case needs no expected
    // output. Both the saved bytes and the error lines must agree.
    for (const QByteArray& bytes : cases) {
        const TwoReads read = ReadBothWays(bytes);
        EXPECT_EQ(QString::fromUtf8(read.streamed), QString::fromUtf8(read.tree)) << bytes.constData();
        EXPECT_EQ(read.streamedErrors, read.treeErrors) << bytes.constData();
    }
}

// Malformed input is found before anything is read into the report.
TEST_F(Fr3Objects, MalformedTemplatesChangeNothing)
{
    const QByteArray header = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n";
    // Leaves the report and the page open, so this text alone is already the first malformed case:
    // the input ends too early.
    const QByteArray start = header + "<TfrxReport ScriptLanguage=\"C++Script\"><TfrxReportPage Name=\"Page9\">"
                                      "<TfrxMemoView Name=\"Memo9\" Text=\"x\"/>";
    // The second case starts a new tag inside one that is not closed; the third closes an element
    // that was never opened.
    for (const QByteArray& bytes : {start, start + "</TfrxReportPage><TfrxReportPage Name=\"Page8\" <x/>",
                                    start + "</TfrxReportPage></TfrxPage></TfrxReport>"}) {
        // Taken anew on each pass, as all three cases use the fixture's one report.
        const QByteArray before = Save(report);
        platform::TMemoryStream stream(bytes);
        TfrxXMLSerializer serializer(&stream);
        serializer.SetOwner(&report);
        EXPECT_THROW(serializer.ReadRootComponent(&report, nullptr), TfrxInvalidXMLException) << bytes.constData();
        // Page9 and Memo9 are well formed and come before the error, yet they must not appear in
        // the report. Reading objects as they arrive, without checking the whole input first,
        // would leave them behind.
        EXPECT_EQ(QString::fromUtf8(Save(report)), QString::fromUtf8(before)) << bytes.constData();
    }
}
