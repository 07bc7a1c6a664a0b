/*
 * Checks that a report tree written as XML and read back keeps its values, references and text.
 * The fixture builds a window owning a report and two datasets; tests either feed template bytes
 * through Load and inspect the objects, or build objects and compare what Save returns. Other
 * tests drive TfrxXMLSerializer and the collection functions directly, for one-line components,
 * inherited reports and variable lists. Bad values are expected as lines in the report's Errors
 * while the rest still loads, whereas broken XML throws. Expected output is compared as exact
 * text, so attribute order, indentation and CRLF line ends are part of what is fixed here.
 */
#include "vizadivive/model/xml/xml_serializer.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/formatting.h"
#include "sample_report.h"
#include "test_support.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/model/data/variables.h"
#include "vizadivive/model/xml/xml_document.h"

#include <bit>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace sample;

namespace {

const char* const Header = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n";

// A window that owns the report and the datasets "A" and "B", as the main window does.
class Fr3 : public ::testing::Test {
protected:
    // The raw pointers made here are not leaked: passing the window as owner hands it their
    // lifetime. The dataset names matter, because templates refer to datasets by name.
    void SetUp() override
    {
        window = std::make_unique<TComponent>(nullptr);
        auto* a = new TTestDataSet(window.get());
        a->SetName("A");
        auto* b = new TTestDataSet(window.get());
        b->SetName("B");
        report = new TfrxReport(window.get());
    }
    // Destroying the window frees the report and the datasets with it, so `report` must not be
    // used after this.
    void TearDown() override { window.reset(); }

    // Errors is not cleared here; tests that load repeatedly and compare exact error lines clear
    // it themselves first.
    void Load(const QByteArray& bytes)
    {
        platform::TMemoryStream stream(bytes);
        report->LoadFromStream(stream);
    }
    QByteArray Save()
    {
        platform::TMemoryStream stream;
        report->SaveToStream(stream);
        return stream.Bytes();
    }
    // A template made of one page holding the given element lines.
    static QByteArray Template(const QByteArray& rootAttributes, const QByteArray& children)
    {
        // Both arguments are pasted in as they stand. Root attributes need their own leading
        // space, as in " MaxPages=\"5\"", and children must be whole lines ending in CRLF.
        return QByteArray(Header) + "<TfrxReport" + rootAttributes + ">\r\n  <TfrxReportPage Name=\"Page1\">\r\n"
            + children + "  </TfrxReportPage>\r\n</TfrxReport>\r\n";
    }
    template <class T>
    T* Find(const char* name)
    {
        // Gives null both when no object has the name and when it has another type, so one null
        // check covers both.
        return dynamic_cast<T*>(report->FindObject(name));
    }

    // Declared before the window, so it is constructed before any component exists and destroyed
    // after them.
    Registration registration;
    std::unique_ptr<TComponent> window;
    // Borrowed from the window, which owns it. Replacing the window leaves this dangling until it
    // is set again.
    TfrxReport* report = nullptr;
};

// The comparison is on bytes, so the sample file itself must already be in the exact form Save
// produces: same attribute order, same omitted defaults, same line ends.
TEST_F(Fr3, TemplateLoadsAndSavesBackByteForByte)
{
    const QByteArray original = testsupport::ReadFileBytes(testsupport::DataPath("fr3/simple.fr3"));
    // Stops at once if the sample could not be read, rather than going on to compare nothing.
    ASSERT_FALSE(original.isEmpty());
    Load(original);
    EXPECT_TRUE(report->Errors.isEmpty()) << report->Errors.join('\n').toStdString();

    // What the file says reached the objects, references included.
    auto* band = Find<TfrxMasterData>("MasterData1");
    auto* memo = Find<TfrxMemoView>("Memo1");
    auto* picture = Find<TfrxPictureView>("Picture1");
    ASSERT_TRUE(band && memo && picture);
    EXPECT_EQ(report->DataSet(), window->FindComponent("A"));
    EXPECT_EQ(band->DataSet(), window->FindComponent("A"));
    EXPECT_EQ(band->Child(), Find<TfrxMasterData>("MasterData2")); // a reference forward in the file
    // Nesting in the XML decides the parent, while the owner is the report however deep the
    // element sits.
    EXPECT_EQ(memo->Parent(), band);
    EXPECT_EQ(memo->Owner(), report);
    EXPECT_EQ(memo->text, "[A.\"name\"]\r\nTotal: 5");
    EXPECT_EQ(memo->Font()->Name(), QString::fromUtf8("宋体"));
    EXPECT_EQ(memo->Font()->Size(), 12);
    EXPECT_FALSE(memo->ParentFont());
    EXPECT_EQ(memo->Restrictions(), rfDontSize | rfDontMove);
    EXPECT_EQ(memo->HAlign(), haCenter);
    EXPECT_EQ(memo->Tags()->Count(), 2);
    EXPECT_EQ(memo->OnBeforePrint, "Memo1OnBeforePrint");
    // The length is given because the literal contains zero bytes, which would otherwise end it
    // early. It adds up as 1 length byte, 7 letters, 4 count bytes and 4 data bytes, 16 in all.
    EXPECT_EQ(picture->Picture()->data, QByteArray("\x07TBitmap\x04\0\0\0BM\0\0", 16));
    // Every object finished loading: those finished as their element ended
    // and those that waited for a reference (the band's child).
    EXPECT_FALSE(report->IsLoading());
    for (TfrxComponent* c : report->AllObjects())
        EXPECT_FALSE(c->IsLoading()) << c->Name().toStdString();

    EXPECT_EQ(Save(), original);
}

TEST_F(Fr3, DefaultsAreLeftOutAndTextComesLast)
{
    auto* page = new TfrxReportPage(report);
    page->SetName("Page1");
    auto* memo = new TfrxMemoView(page);
    memo->SetName("Memo1");
    // Left is 0 and disappears from the output as a default, yet Top is also 0 and is still
    // written: Top, Width and Height appear whatever their value.
    memo->SetBounds(0, 0, 10.5, 20);
    // The line break at the end is dropped on writing, so the attribute holds just "line".
    memo->text = "line\r\n";
    EXPECT_EQ(Save(),
              QByteArray(Header)
                  + "<TfrxReport>\r\n"
                    "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">\r\n"
                    "    <TfrxMemoView Name=\"Memo1\" Top=\"0\" Width=\"10.5\" Height=\"20\" Text=\"line\"/>\r\n"
                    "  </TfrxReportPage>\r\n"
                    "</TfrxReport>\r\n");
    // With default values asked for, the defaults appear too.
    platform::TMemoryStream stream;
    memo->SaveToStream(stream, false, true);
    const QString text = QString::fromUtf8(stream.Bytes());
    EXPECT_TRUE(text.contains(" Tag=\"0\"")) << text.toStdString();
    // One string spanning three neighbouring attributes also fixes their order and shows that
    // nothing is written between them.
    EXPECT_TRUE(text.contains(" ParentFont=\"True\" Restrictions=\"0\" Visible=\"True\""));
}

// Each value as its attribute text: floats as FloatToStr gives them, text
// escaped, defaults and empty strings left out.
TEST_F(Fr3, ValuesAreWrittenAsTheirAttributeText)
{
    // The two ends of the double range. They are written with 15 significant digits, so the text
    // for the maximum is a rounded value, not its exact digits.
    const double maximum = std::numeric_limits<double>::max();
    const double smallest = std::numeric_limits<double>::denorm_min();
    // Floats carry at most 15 significant digits: 2.0 / 3 becomes 0.666666666666667, and -0.0
    // loses its sign. Large and small values switch to an exponent, so 1e15 gives 1E15 and 0.00001
    // gives 1E-5, while 0.0001 stays plain.
    struct Case {
        std::function<void(TfrxMemoView&)> set;
        const char* attributes; // after the name
    } cases[] = {
        {[](TfrxMemoView&) {}, " Top=\"0\" Width=\"0\" Height=\"0\" Text=\"\""},
        {[](TfrxMemoView& m) { m.SetBounds(7.1 * 3, -0.0, 1.0 / 3, 2.0 / 3); },
         " Left=\"21.3\" Top=\"0\" Width=\"0.333333333333333\" Height=\"0.666666666666667\" Text=\"\""},
        {[&](TfrxMemoView& m) { m.SetBounds(-1234.5, 1e20, maximum, smallest); },
         " Left=\"-1234.5\" Top=\"1E20\" Width=\"1.79769313486232E308\" Height=\"4.94065645841247E-324\" Text=\"\""},
        {[](TfrxMemoView& m) { m.SetBounds(1e15, 0.0001, 0.00001, 0x1p60); },
         " Left=\"1E15\" Top=\"0.0001\" Width=\"1E-5\" Height=\"1.15292150460685E18\" Text=\"\""},
        {[](TfrxMemoView& m) {
             // baNone is the default, so no Align attribute is expected. The others come out in a
             // fixed property order, not the order of these calls: AutoWidth is set before Visible
             // but written after it.
             m.SetAlign(baNone);
             m.SetAutoWidth(true);
             m.SetHAlign(haCenter);
             m.SetVisible(false);
             // A set of flags is written as its number, here 3, while an enumeration such as
             // HAlign is written by name.
             m.SetRestrictions(3);
         },
         " Top=\"0\" Width=\"0\" Height=\"0\" Restrictions=\"3\" Visible=\"False\" AutoWidth=\"True\""
         " HAlign=\"haCenter\" Text=\"\""},
        {[](TfrxMemoView& m) {
             // An &quot; already in the value comes out as &#34; and its ampersand is not escaped
             // a second time, while the lone & becomes &#38;.
             m.SetBeforePrintEvent("a&quot;b <&> \"c\"");
             // The tab, the 0x01 character and the non-ASCII letters pass through unescaped. The
             // inner CRLF becomes &#13;&#10; and the final one is dropped.
             m.text = QString::fromUtf8("x\ty\x01\r\n<&>\"q\" \xC3\xA9\xE4\xB8\xAD\r\n");
         },
         " Top=\"0\" Width=\"0\" Height=\"0\" OnBeforePrint=\"a&#34;b &#60;&#38;&#62; &#34;c&#34;\""
         " Text=\"x\ty\x01&#13;&#10;&#60;&#38;&#62;&#34;q&#34; \xC3\xA9\xE4\xB8\xAD\""},
        {[](TfrxMemoView& m) {
             // With ParentFont off, the font's values are written one by one, even a zero Color
             // and Style. The cases that keep the parent's font show no Font attributes.
             m.SetParentFont(false);
             m.Font()->SetName(QString::fromUtf8("\xE5\xAE\x8B\xE4\xBD\x93"));
             // List items are joined by an escaped CRLF with none after the last, so "a" and "b&c"
             // give a&#13;&#10;b&#38;c.
             m.Tags()->Add("a");
             m.Tags()->Add("b&c");
         },
         " Top=\"0\" Width=\"0\" Height=\"0\" Font.Charset=\"1\" Font.Color=\"0\" Font.Height=\"-13\""
         " Font.Name=\"\xE5\xAE\x8B\xE4\xBD\x93\" Font.Style=\"0\" ParentFont=\"False\""
         " Tags.Text=\"a&#13;&#10;b&#38;c\" Text=\"\""},
    };
    for (const Case& c : cases) {
        // A fresh tree for each case keeps the settings of one from showing in the next. Assigning
        // the new window frees the old report, so `report` has to be set again before use.
        window = std::make_unique<TComponent>(nullptr);
        report = new TfrxReport(window.get());
        auto* page = new TfrxReportPage(report);
        page->SetName("Page1");
        auto* memo = new TfrxMemoView(page);
        memo->SetName("Memo1");
        c.set(*memo);
        // The line runs from the indentation to the closing "/>", so an extra, missing or
        // reordered attribute makes the search fail.
        const QByteArray line = "    <TfrxMemoView Name=\"Memo1\"" + QByteArray(c.attributes) + "/>\r\n";
        const QByteArray saved = Save();
        EXPECT_TRUE(saved.contains(line)) << saved.constData() << "\nwanted\n" << line.constData();
    }
}

// A value that cannot be read leaves the property at its default, adds one error line and does not
// stop the attributes after it: Width "wide" gives 0, yet Height still becomes 7. An unknown
// attribute such as Font.Nothing is passed over with no error line.
TEST_F(Fr3, AttributeValuesAreReadByKind)
{
    struct Case {
        QByteArray attributes;
        std::function<bool(TfrxReport&, TfrxMemoView&)> check;
        const char* error; // the one expected error line, or nullptr
    } cases[] = {
        {" HAlign=\"2\"", [](TfrxReport&, TfrxMemoView& m) { return m.HAlign() == haCenter; }, nullptr},
        {" HAlign=\"HACENTER\"", [](TfrxReport&, TfrxMemoView& m) { return m.HAlign() == haCenter; }, nullptr},
        {" HAlign=\"haMiddle\"", [](TfrxReport&, TfrxMemoView& m) { return m.HAlign() == haLeft; },
         "Invalid property element: haMiddle"},
        {" HAlign=\"65\"", [](TfrxReport&, TfrxMemoView& m) { return m.HAlign() == haLeft; },
         "Invalid property element: 65"},
        {" HAlign=\"-1\"", [](TfrxReport&, TfrxMemoView& m) { return m.HAlign() == haLeft; },
         "Invalid property element: -1"},
        {" Width=\"10,5\"", [](TfrxReport&, TfrxMemoView& m) { return m.Width() == 10.5; }, nullptr},
        {" Width=\"wide\" Height=\"7\"", [](TfrxReport&, TfrxMemoView& m) { return m.Width() == 0 && m.Height() == 7; },
         "'wide' is not a valid floating point value"},
        {" Restrictions=\"abc\"", [](TfrxReport&, TfrxMemoView& m) { return m.Restrictions() == 0; },
         "'abc' is not a valid integer value"},
        {" l=\"1.5\" t=\"2\" w=\"3\" h=\"4\"",
         [](TfrxReport&, TfrxMemoView& m) {
             // The one-letter attribute names set the same four properties as the long names.
             return m.Left() == 1.5 && m.Top() == 2 && m.Width() == 3 && m.Height() == 4;
         },
         nullptr},
        {" x=\"a&#13;&#10;b\"", [](TfrxReport&, TfrxMemoView& m) { return m.text == "a\r\nb"; }, nullptr},
        {" Font.Style=\"3\" Font.Nothing=\"1\" Unknown=\"1\"",
         [](TfrxReport&, TfrxMemoView& m) { return m.Font()->Style() == 3; }, nullptr},
        {" OnBeforePrint=\"&lt;x&gt;\"", [](TfrxReport&, TfrxMemoView& m) { return m.OnBeforePrint == "<x>"; },
         nullptr},
    };
    for (const Case& c : cases) {
        // The same report serves all the cases, so lines from an earlier case would otherwise be
        // counted against this one.
        report->Errors.clear();
        Load(Template("", "    <TfrxMemoView Name=\"Memo1\"" + c.attributes + "/>\r\n"));
        // Looked up again after each load, because loading builds new objects and a pointer from
        // the case before would be stale.
        auto* memo = Find<TfrxMemoView>("Memo1");
        ASSERT_NE(memo, nullptr) << c.attributes.constData();
        EXPECT_TRUE(c.check(*report, *memo)) << c.attributes.constData();
        // Joining with '|' checks the number of lines as well as their text: a second error would
        // add a separator and break the match.
        if (c.error != nullptr)
            EXPECT_EQ(report->Errors.join('|').toStdString(), c.error) << c.attributes.constData();
        else
            EXPECT_TRUE(report->Errors.isEmpty()) << c.attributes.constData() << report->Errors.join('|').toStdString();
    }
}

// Numbers in the forms the reader takes quickly, and next to them the forms
// it leaves to the general readers, read exactly as those readers read them.
TEST_F(Fr3, NumbersReadAsTheGeneralReadersReadThem)
{
    for (const char* text : {"12.5", "0", "-0", "-0.0", "007.250", "0.1", "94.48825", "-718.1107", "123456789012345",
                             "1234567890123456", "0.000000000000001", "99999999999999999999", ".5", "5.", "-3.",
                             "1e3", "+2", " 4.5", "4.5 ", "10,5", "1.2.3", "-", "", "0x10", "１"}) {
        report->Errors.clear();
        // The same text goes in under the long name Width and the short name h, so both routes are
        // checked in one load.
        Load(Template("", QByteArray("    <TfrxMemoView Name=\"Memo1\" Width=\"") + text + "\" h=\"" + text
                                  + "\"/>\r\n"));
        auto* memo = Find<TfrxMemoView>("Memo1");
        ASSERT_NE(memo, nullptr) << text;
        // Stays 0 when the general reader throws, which is also what a property keeps when its
        // attribute is refused.
        double expected = 0;
        QString error;
        try {
            expected = frxTextToFloat(QString::fromUtf8(text));
        } catch (const platform::Exception& e) {
            error = e.Message();
        }
        // Bit for bit: the sign of a zero too.
        EXPECT_EQ(std::bit_cast<quint64>(memo->Width()), std::bit_cast<quint64>(expected)) << text;
        EXPECT_EQ(std::bit_cast<quint64>(memo->Height()), std::bit_cast<quint64>(expected)) << text;
        // A refused text fails for both Width and h, yet a single message is expected: identical
        // error lines are recorded once.
        EXPECT_EQ(report->Errors.join('|'), error) << text;
    }

    // Signs, leading zeros and outer spaces are accepted, so HAlign "02" is ordinal 2, haCenter. A
    // space inside a name is refused, and a number too large for the property gives 0 and an
    // error. Attribute and enumeration names match in any letter case.
    const struct {
        const char* band;
        const char* memo;
        int rowCount;
        TfrxHAlign hAlign;
        const char* error;
    } integers[] = {
        {" RowCount=\"007\"", " HAlign=\"02\"", 7, haCenter, nullptr},
        {" RowCount=\"-12\"", " HAlign=\"-0\"", -12, haLeft, nullptr},
        {" RowCount=\"+3\"", " HAlign=\" 1\"", 3, haRight, nullptr},
        {" RowCount=\" 5 \"", " HAlign=\"+2\"", 5, haCenter, nullptr},
        {" RowCount=\"99999999999999999999\"", "", 0, haLeft, "'99999999999999999999' is not a valid integer value"},
        {" RowCount=\"-\"", "", 0, haLeft, "'-' is not a valid integer value"},
        {"", " HAlign=\"haRight \"", 0, haRight, nullptr},
        {"", " HAlign=\" haRight\"", 0, haRight, nullptr},
        {"", " HAlign=\"ha Right\"", 0, haLeft, "Invalid property element: ha Right"},
        {" rOWCOUNT=\"4\"", " hALIGN=\"HARIGHT\"", 4, haRight, nullptr},
    };
    for (const auto& c : integers) {
        report->Errors.clear();
        Load(Template("", QByteArray("    <TfrxMasterData Name=\"MasterData1\"") + c.band
                              + ">\r\n      <TfrxMemoView Name=\"Memo1\"" + c.memo + "/>\r\n    </TfrxMasterData>\r\n"));
        auto* band = Find<TfrxMasterData>("MasterData1");
        auto* memo = Find<TfrxMemoView>("Memo1");
        ASSERT_TRUE(band && memo) << c.band << c.memo;
        EXPECT_EQ(band->RowCount(), c.rowCount) << c.band;
        EXPECT_EQ(memo->HAlign(), c.hAlign) << c.memo;
        // A null error is turned into "" because a std::string cannot be compared with a null
        // pointer.
        EXPECT_EQ(report->Errors.join('|').toStdString(), c.error ? c.error : "") << c.band << c.memo;
    }
}

// Lists read on their own (not as a property of a component) take "Text" as
// their whole text; any other attribute is not theirs to take.
TEST_F(Fr3, ListsTakeTheirTextAttribute)
{
    struct Case {
        const char* attributes;
        QStringList lines;
    } cases[] = {
        {" Text=\"a&#13;&#10;b\"", {"a", "b"}},
        {" Text=\"\"", {}},
        {" Other=\"x\" Text=\"one\"", {"one"}},
    };
    for (const Case& c : cases) {
        platform::TStringList list;
        // Shows that reading replaces the list instead of adding to it; with an empty Text
        // attribute the result must be empty, not "old".
        list.Add("old");
        // No stream is needed here, since ReadPersistentStr works on the attribute text it is
        // given.
        TfrxXMLSerializer serializer(nullptr);
        serializer.ReadPersistentStr(report, &list, c.attributes);
        QStringList lines;
        for (int i = 0; i < list.Count(); ++i)
            lines << list.Strings(i);
        EXPECT_EQ(lines, c.lines) << c.attributes;
        EXPECT_TRUE(serializer.Errors().isEmpty()) << c.attributes;
    }
}

TEST_F(Fr3, FloatsAreWrittenWithTheSystemSeparatorAndReadWithEither)
{
    auto* page = new TfrxReportPage(report);
    page->SetName("Page1");
    page->SetPaperWidth(10.5);
    // The settings are shared by the whole process, so a copy is kept and put back right after
    // saving. That also means the "10,5" is read while the earlier separator is in force again.
    const platform::TFormatSettings saved = platform::FormatSettings();
    platform::FormatSettings().DecimalSeparator = QLatin1Char(',');
    const QByteArray written = Save();
    platform::FormatSettings() = saved;
    EXPECT_TRUE(written.contains("PaperWidth=\"10,5\""));
    Load(written);
    EXPECT_EQ(Find<TfrxReportPage>("Page1")->PaperWidth(), 10.5);
}

TEST_F(Fr3, SixtyFourBitIntegersKeepTheirLowThirtyTwoBits)
{
    // This is 2^32 + 5, so its low 32 bits are 5.
    report->SetMaxPages(0x100000005LL);
    const QByteArray written = Save();
    EXPECT_TRUE(written.contains("MaxPages=\"5\"")) << written.constData();
    // A different value first, so that the 5 found after loading must have come from the file.
    report->SetMaxPages(-1);
    Load(written);
    EXPECT_EQ(report->MaxPages(), 5);
    // 4294967295 has its low 32 bits all set, which read as a signed number is -1.
    Load(Template(" MaxPages=\"4294967295\"", ""));
    EXPECT_EQ(report->MaxPages(), -1);
}

TEST_F(Fr3, UnknownClassesAndForeignNamesAreSkippedWithOneLineEach)
{
    // A component of the report that is no report object: its name cannot be taken over.
    auto* store = new TTestDataSet(report);
    store->SetName("Store");
    // Covers an unresolved dataset on the root and on a band, an unknown class with a child and
    // again without one, and a name already taken.
    Load(Template(" DataSet=\"Elsewhere.A\"",
                  "    <TfrxFancyView Name=\"Fancy1\">\r\n"
                  "      <TfrxMemoView Name=\"Inner\"/>\r\n"
                  "    </TfrxFancyView>\r\n"
                  "    <TfrxFancyView Name=\"Fancy2\"/>\r\n"
                  "    <TfrxMemoView Name=\"Store\" Height=\"5\"/>\r\n"
                  "    <TfrxMasterData Name=\"MasterData1\" DataSet=\"Nowhere\"/>\r\n"
                  "    <TfrxMemoView Name=\"Memo1\"/>\r\n"));
    const QString cantFind = frxResources().Get("xrCantFindClass");
    // The lines are not in document order: the unknown class stands before Store in the template
    // but is reported last. Its line names the class, not the object, so the two TfrxFancyView
    // elements share one.
    EXPECT_EQ(report->Errors,
              QStringList({"Missing Elsewhere.A", "Missing Nowhere", "Store is not a report component",
                           cantFind + " TfrxFancyView"}));
    EXPECT_EQ(report->FindObject("Inner"), nullptr); // skipped with its parent
    EXPECT_NE(report->FindObject("Memo1"), nullptr); // siblings still load
    EXPECT_EQ(report->FindObject("Store"), nullptr);
    EXPECT_EQ(report->DataSet(), nullptr);
}

TEST_F(Fr3, DamagedPropDataAddsALineAndTheRestLoads)
{
    // The third string has 21 digits, leaving its last byte half finished, and the fourth ends in
    // letters that are not hexadecimal. Each error line starts with the object's name and property
    // path.
    struct Case {
        const char* hex;
        const char* error;
    } cases[] = {
        {"04446174610A02000000", "Picture1.Picture.PropData: 数据流读取错误"}, // length beyond the data
        {"04446174610AFFFFFFFF4142", "Picture1.Picture.PropData: 数据流读取错误"},
        {"04446174610A010000004", "Picture1.Picture.PropData: invalid hexadecimal data"},
        {"04446174610A01000000ZZ", "Picture1.Picture.PropData: invalid hexadecimal data"},
        {"03466F6F0200", "Picture1.Picture.PropData: 属性 Foo 不存在"},
        {"044461746102FF", "Picture1.Picture.PropData: Invalid property value (type 2)"},
    };
    for (const Case& c : cases) {
        report->Errors.clear();
        Load(Template("",
                      QByteArray("    <TfrxPictureView Name=\"Picture1\" Picture.PropData=\"") + c.hex
                          + "\" Height=\"5\"/>\r\n"));
        auto* picture = Find<TfrxPictureView>("Picture1");
        ASSERT_NE(picture, nullptr);
        // Height follows the damaged attribute in the element, so 5 shows that reading went on
        // past it.
        EXPECT_EQ(picture->Height(), 5) << c.hex;
        EXPECT_EQ(report->Errors.join('|').toStdString(), c.error) << c.hex;
    }
}

TEST_F(Fr3, InheritedObjectsWriteOnlyWhatDiffers)
{
    // The parent template's objects, then the same objects in the inherited report.
    TfrxReport ancestor(nullptr);
    auto* ancestorPage = new TfrxReportPage(&ancestor);
    ancestorPage->SetName("Page1");
    auto* ancestorMemo = new TfrxMemoView(ancestorPage);
    ancestorMemo->SetName("Memo1");
    ancestorMemo->SetBounds(1, 2, 3, 4);
    ancestorMemo->text = "same";

    auto* page = new TfrxReportPage(report);
    page->SetName("Page1");
    // This mark makes the element come out as "inherited" instead of under its class name. Memo2
    // lacks it and is written in full.
    page->FAncestor = true;
    auto* memo = new TfrxMemoView(page);
    memo->SetName("Memo1");
    memo->FAncestor = true;
    memo->SetBounds(1, 2, 3, 4);
    memo->text = "same";
    auto* added = new TfrxMemoView(page);
    added->SetName("Memo2");

    platform::TMemoryStream stream;
    TfrxXMLSerializer writer(&stream);
    writer.SetOwner(report);
    // Must be set before writing starts. It pairs objects by name, so both reports have to use the
    // same names.
    writer.OnGetAncestor = [&](const QString& name) -> platform::TPersistent* { return ancestor.FindObject(name); };
    writer.WriteRootComponent(report);
    EXPECT_EQ(stream.Bytes(),
              QByteArray(Header)
                  + "<TfrxReport>\r\n"
                    "  <inherited Name=\"Page1\">\r\n"
                    "    <inherited Name=\"Memo1\"/>\r\n"
                    "    <TfrxMemoView Name=\"Memo2\" Top=\"0\" Width=\"0\" Height=\"0\" Text=\"\"/>\r\n"
                    "  </inherited>\r\n"
                    "</TfrxReport>\r\n");

    // Reading it onto the inherited objects updates them in place.
    memo->SetBounds(9, 9, 9, 9);
    report->SetAncestorOnlyStream(true);
    // Writing left the position at the end, so the stream is rewound before it is read.
    stream.SetPosition(0);
    TfrxXMLSerializer reader(&stream);
    reader.SetOwner(report);
    reader.ReadRootComponent(report);
    // Compares pointers: the existing memo was kept and no second one was created under its name.
    EXPECT_EQ(Find<TfrxMemoView>("Memo1"), memo);
    EXPECT_EQ(memo->Left(), 9); // nothing written, nothing changed
    EXPECT_TRUE(reader.Errors().isEmpty());
}

TEST_F(Fr3, ReferencesRemovedAgainstTheAncestorAreWrittenAsNilAndCleared)
{
    TfrxReport ancestor(nullptr);
    auto* ab1 = new TfrxMasterData(&ancestor);
    ab1->SetName("MasterData1");
    auto* ab2 = new TfrxMasterData(&ancestor);
    ab2->SetName("MasterData2");
    // The ancestor's band has a child and the report's band has none. Leaving the attribute out
    // would mean "same as the ancestor", so the difference has to be written as "nil".
    ab1->SetChild(ab2);

    auto* b1 = new TfrxMasterData(report);
    b1->SetName("MasterData1");
    auto* b2 = new TfrxMasterData(report);
    b2->SetName("MasterData2");
    TfrxXMLSerializer s(nullptr);
    s.SetOwner(report);
    const QString attrs = s.ObjToXML(b1, QString(), ab1);
    EXPECT_EQ(attrs, " Child=\"nil\"");
    // Gives the band a child first, so that a null afterwards proves the reference was cleared.
    b1->SetChild(b2);
    s.XMLToObj(attrs, b1);
    s.ReadPersistentStr(report, b1, attrs);
    EXPECT_EQ(b1->Child(), nullptr);
}

TEST_F(Fr3, OneLineFormRoundTrips)
{
    auto* page = new TfrxReportPage(report);
    page->SetName("Page1");
    auto* band = new TfrxMasterData(page);
    band->SetName("MasterData1");
    band->SetDataSet(static_cast<TTestDataSet*>(window->FindComponent("B")));
    band->SetBounds(0, 10, 100, 20);

    TfrxXMLSerializer s(nullptr);
    s.SetOwner(report);
    // The one-line form has no Name, even though the band has one. The dataset appears by name,
    // and the zero Left is left out as usual.
    const QString line = s.WriteComponentStr(band);
    EXPECT_EQ(line, "TfrxMasterData Top=\"10\" Width=\"100\" Height=\"20\" DataSet=\"B\" RowCount=\"0\"");

    TfrxComponent* copy = s.ReadComponentStr(page, line);
    ASSERT_NE(copy, nullptr);
    auto* typed = dynamic_cast<TfrxMasterData*>(copy);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->Parent(), page);
    EXPECT_EQ(typed->Height(), 20);
    EXPECT_EQ(typed->DataSet(), window->FindComponent("B"));
    // A blank line yields no component and no exception.
    EXPECT_EQ(s.ReadComponentStr(page, "  "), nullptr);
    // An unknown class throws here, unlike in a template load, where it becomes an error line and
    // the element is skipped.
    EXPECT_THROW(s.ReadComponentStr(page, "TfrxNoSuchView Top=\"1\""), platform::EClassNotFound);

    platform::TMemoryStream stream;
    TfrxXMLSerializer w(&stream);
    w.SetOwner(report);
    w.WriteComponent(band);
    // Writing a single component gives the bare element, with no XML declaration, indentation or
    // line break.
    EXPECT_EQ(stream.Bytes(), "<" + line.toUtf8() + "/>");
}

TEST_F(Fr3, CollectionsBecomeItemElementsAndInheritedItemsOnlyTheirDifferences)
{
    TfrxVariables parentVariables;
    parentVariables.SetVariable("Shared", platform::Variant(QStringLiteral("1")));
    TfrxVariables variables;
    variables.Assign(&parentVariables);
    // Changes the item copied from the parent, so it differs from its ancestor in Value alone.
    variables.Items(0)->SetValue(platform::Variant(QStringLiteral("2")));
    variables.SetVariable("Own", platform::Variant(QStringLiteral("a<b")));

    TfrxXMLItem root;
    frxCollectionToXML(&variables, "Variables", &root, &parentVariables, report);
    ASSERT_EQ(root.Count(), 1);
    TfrxXMLItem* element = root.Items(0);
    EXPECT_EQ(element->Name(), "Variables");
    ASSERT_EQ(element->Count(), 2);
    // An inherited item is identified by InheritedName and carries just the changed value, whereas
    // a new item is written with its own Name.
    EXPECT_EQ(element->Items(0)->Text(),
              " InheritedName=\"" + parentVariables.Items(0)->InheritedName() + "\" Value=\"2\"");
    EXPECT_EQ(element->Items(1)->Text(), " Name=\"Own\" Value=\"a&#60;b\"");

    // Read back into an inherited report: the inherited item is updated, the other added.
    report->FAncestor = true;
    TfrxVariables target;
    // Starts with the parent's "1" for Shared. A count of 2 afterwards shows the item was updated
    // in place, not added again.
    target.Assign(&parentVariables);
    frxXMLToCollection(&target, element, report, &parentVariables);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(platform::VarToStr(target.GetVariable("Shared")), "2");
    EXPECT_TRUE(target.Items(0)->IsInherited());
    EXPECT_EQ(platform::VarToStr(target.GetVariable("Own")), "a<b");

    // As a defined property: a list of attribute texts, read back whole.
    platform::TWriter writer;
    frxWriteCollection(&variables, writer, report);
    TfrxVariables fromStream;
    // Must be gone after reading: a count of 2 shows that the stream's items replace the old
    // contents.
    fromStream.SetVariable("Stale", platform::Variant(QStringLiteral("x")));
    platform::TReader reader(writer.Bytes());
    frxReadCollection(&fromStream, reader, report);
    ASSERT_EQ(fromStream.Count(), 2);
    EXPECT_EQ(fromStream.Items(1)->Name(), "Own");
}

TEST_F(Fr3, MalformedXmlAbortsTheLoad)
{
    // The input ends in the middle of a tag.
    EXPECT_THROW(Load(QByteArray(Header) + "<TfrxReport><TfrxReportPage"), TfrxInvalidXMLException);
    // Cut off after an end tag: the file is not whole, so it must not load.
    EXPECT_THROW(Load(Template("", "").chopped(15)), TfrxInvalidXMLException);
}

// An old-format template holds its memo texts as UTF-8 bytes and its other
// values in the 8-bit code page (936), side by side in one element; each value
// is decoded by its attribute, and saving writes the text as it was.
TEST_F(Fr3, OldFormatTemplatesKeepTheirText)
{
    // Converted separately so that the font name's bytes are in code page 936 while the text
    // beside it is UTF-8.
    const QByteArray gbkFont = platform::UnicodeToCodePage(QStringLiteral("宋体"), 936);
    for (const char16_t* text : {u"中文abc", u"été", u"中", u"x&#13;&#10;中&#34;"}) {
        // The samples contain character references, which loading decodes, so the expected text
        // has them replaced by the real characters.
        const QString expected = QString::fromUtf16(text)
                                     .replace(QStringLiteral("&#13;&#10;"), QStringLiteral("\r\n"))
                                     .replace(QStringLiteral("&#34;"), QStringLiteral("\""));
        SCOPED_TRACE(expected.toStdString());
        const QByteArray utf8 = QString::fromUtf16(text).toUtf8();
        // The declaration names no encoding, unlike Header. Memo2 carries the same text under the
        // short name u, which must be decoded the same way as Text.
        Load("<?xml version=\"1.0\"?>\r\n<TfrxReport>\r\n  <TfrxReportPage Name=\"Page1\">\r\n"
             "    <TfrxMemoView Name=\"Memo1\" Font.Name=\""
             + gbkFont + "\" Text=\"" + utf8
             + "\"/>\r\n"
               "    <TfrxMemoView Name=\"Memo2\" u=\""
             + utf8
             + "\"/>\r\n"
               "  </TfrxReportPage>\r\n</TfrxReport>\r\n");
        EXPECT_TRUE(report->Errors.isEmpty()) << report->Errors.join('\n').toStdString();
        ASSERT_TRUE(Find<TfrxMemoView>("Memo1") && Find<TfrxMemoView>("Memo2"));
        EXPECT_EQ(Find<TfrxMemoView>("Memo1")->text, expected);
        EXPECT_EQ(Find<TfrxMemoView>("Memo1")->Font()->Name(), QStringLiteral("宋体"));
        EXPECT_EQ(Find<TfrxMemoView>("Memo2")->text, expected);

        // The second load reads what Save wrote, so text and font name must survive the change
        // from mixed encodings to the UTF-8 form.
        Load(Save());
        EXPECT_EQ(Find<TfrxMemoView>("Memo1")->text, expected);
        EXPECT_EQ(Find<TfrxMemoView>("Memo1")->Font()->Name(), QStringLiteral("宋体"));
    }
}

} // namespace
