/*
 * Checks style sets, the sheets that hold several of them, and what a style does to the text
 * objects of a report. Sets and sheets are written to streams or files and read into fresh
 * objects, which are then compared with what was written. In a report the objects refer to a style
 * by name, and its look reaches them when the template is loaded, when the name is set, or when
 * the set is applied or loaded. Names are compared without regard to case throughout.
 */
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/typeinfo.h"
#include "test_support.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/styles.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace vizadivive;

TEST(Styles, ASetWrittenAndReadBackKeepsEveryStyle)
{
    // The two items differ in font, colour, frame flag and fill type, so a value that is lost or
    // lands on the wrong item shows up.
    TfrxStyles set;
    set.SetName(QStringLiteral("Blue"));
    TfrxStyleItem* title = set.Add();
    title->SetName(QStringLiteral("Title"));
    title->Font()->SetSize(14);
    // The low byte of a colour is red and the third is blue, so this is pure blue.
    title->SetColor(0x00FF0000);
    title->SetApplyFrame(false);
    TfrxStyleItem* band = set.Add();
    band->SetName(QStringLiteral("Band"));
    band->SetFillType(TfrxFillType::ftGradient);

    platform::TMemoryStream stream;
    set.SaveToStream(stream);
    // Writing leaves the position at the end of the stream; without going back to the start there
    // would be nothing to read.
    stream.SetPosition(0);
    TfrxStyles back;
    back.LoadFromStream(stream);
    EXPECT_EQ(back.Name(), QStringLiteral("Blue"));
    ASSERT_EQ(back.GetList(), (QStringList{QStringLiteral("Title"), QStringLiteral("Band")}));
    EXPECT_EQ(back.Items(0)->Font()->Size(), 14);
    EXPECT_EQ(back.Items(0)->Color(), platform::TColor(0x00FF0000));
    EXPECT_FALSE(back.Items(0)->ApplyFrame());
    EXPECT_EQ(back.Items(1)->FillType(), TfrxFillType::ftGradient);

    platform::TMemoryStream other(QByteArray("<?xml version=\"1.0\"?><stylesheet/>"));
    // The set still holds two items here. A root that is no style set empties it instead of
    // raising an error or keeping the old items.
    back.LoadFromStream(other);
    EXPECT_EQ(back.Count(), 0);
}

TEST(Styles, NamesAreUniqueIgnoringCase)
{
    TfrxStyles set;
    set.Add()->SetName(QStringLiteral("Style1"));
    set.Add()->SetName(QStringLiteral("Style3"));
    TfrxStyleItem* third = set.Add();
    // The lowest free number is taken: Style1 and Style3 exist, so the third item becomes Style2.
    third->CreateUniqueStyleName();
    EXPECT_EQ(third->Name(), QStringLiteral("Style2"));
    // A name used by another item is refused and the old one stays. The item is not compared with
    // itself, so changing only the case of its own name is allowed further down.
    EXPECT_THROW(third->SetName(QStringLiteral("STYLE1")), platform::Exception);
    EXPECT_EQ(third->Name(), QStringLiteral("Style2"));
    third->SetName(QStringLiteral("style2"));
    EXPECT_EQ(third->Name(), QStringLiteral("style2"));
}

TEST(Styles, ApplyClearsStylesMissingFromTheSet)
{
    TfrxReport report(nullptr);
    auto* page = new TfrxReportPage(&report);
    auto* known = new TfrxMemoView(page);
    // Both names are set while the report's set is still empty. They are kept as given until Apply
    // looks them up, which is why the style is added only afterwards.
    known->SetStyle(QStringLiteral("Title"));
    auto* missing = new TfrxMemoView(page);
    missing->SetStyle(QStringLiteral("Gone"));
    report.Styles().Add()->SetName(QStringLiteral("Title"));
    report.Styles().Apply();
    EXPECT_EQ(known->Style(), QStringLiteral("Title"));
    EXPECT_EQ(missing->Style(), QString());
}

// A text object of a style looks like it: its template names the style
// after its own font, a script or the designer sets the name, the set is
// applied again or loaded. The style "Big" is 16 pt with a frame and leaves
// the fill to the object; "Other" is 8 pt with no fill.
TEST(Styles, TextObjectsTakeTheLookOfTheirStyle)
{
    // The templates name their objects by class, so the classes have to stay registered for as
    // long as reports are loaded in this test.
    const platform::TScopedClassRegistration classes{frxStreamedClasses()};
    // Font heights are pixels at 96 per inch: 21 * 72 / 96 = 15.75 gives 16 pt, 11 gives 8, 13
    // gives 10, and the 32 used further down gives 24. Memo1 has a red fill of its own, BackColor
    // 255, by which the cases tell whether a style has replaced the fill.
    const char* const kTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport>
  <Styles>
    <item Name="Big" Font.Name="Arial" Font.Height="-21" Frame.Typ="15" ApplyFill="False"/>
    <item Name="Other" Font.Name="Arial" Font.Height="-11"/>
  </Styles>
  <TfrxReportPage Name="Page1">
    <TfrxMasterData Name="MasterData1" Top="20" Width="700" Height="30">
      <TfrxMemoView Name="Memo1" Width="200" Height="20" Font.Name="Arial" Font.Height="-13" ParentFont="False" Fill.BackColor="255" Style="Big" Text="a"/>
      <TfrxMemoView Name="Memo2" Left="300" Width="200" Height="20" Text="b"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";
    // After loading, act changes the report; then size and style are checked on the object named
    // by memo, but ownFill always on Memo1.
    struct Case {
        const char* name;
        std::function<void(TfrxReport&)> act;
        const char* memo;
        int size;
        const char* style;
        bool ownFill; // Memo1 keeps its own fill: no style with ApplyFill reached it
    };
    const auto memo = [](TfrxReport& r, const char* name) {
        // The cast is unchecked, so the name must be that of a memo in kTemplate.
        return static_cast<TfrxMemoView*>(r.FindObject(QString::fromLatin1(name)));
    };
    // A name is stored as it was typed, so "big" finds the style Big but stays "big". An unknown
    // name is stored too and leaves the font at 10 pt; only applying the set clears it. "Other"
    // does not turn ApplyFill off, so it takes away the red fill of Memo1.
    const Case cases[] = {
        {"loaded", [](TfrxReport&) {}, "Memo1", 16, "Big", true},
        {"style set", [&](TfrxReport& r) { memo(r, "Memo2")->SetStyle(QStringLiteral("big")); }, "Memo2", 16, "big",
         true},
        {"another style", [&](TfrxReport& r) { memo(r, "Memo1")->SetStyle(QStringLiteral("Other")); }, "Memo1", 8,
         "Other", false},
        {"unknown name", [&](TfrxReport& r) { memo(r, "Memo2")->SetStyle(QStringLiteral("Nope")); }, "Memo2", 10,
         "Nope", true},
        {"set applied again",
         [](TfrxReport& r) {
             r.Styles().Find(QStringLiteral("Big"))->Font()->SetSize(20);
             r.Styles().Apply();
         },
         "Memo1", 20, "Big", true},
        {"name gone from the set",
         [](TfrxReport& r) {
             // With the style renamed, Memo1 refers to a name the set no longer has. Apply clears
             // the name but leaves the look, hence 16 pt and an empty style.
             r.Styles().Find(QStringLiteral("Big"))->SetName(QStringLiteral("Huge"));
             r.Styles().Apply();
         },
         "Memo1", 16, "", true},
        {"set loaded",
         [](TfrxReport& r) {
             platform::TMemoryStream set(
                 QByteArray(R"(<?xml version="1.0"?><style Name="s"><item Name="Big" Font.Height="-32"/></style>)"));
             // No Apply follows: loading a set is enough to reach the objects. The new Big no
             // longer switches ApplyFill off, so the red fill goes as well.
             r.Styles().LoadFromStream(set);
         },
         "Memo1", 24, "Big", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly loaded report, so changes to the set do not carry over.
        TfrxReport report(nullptr);
        platform::TMemoryStream stream{QByteArray(kTemplate)};
        ASSERT_TRUE(report.LoadTemplate(stream)) << report.Errors().join(u'\n').toStdString();
        c.act(report);
        TfrxMemoView* m = memo(report, c.memo);
        EXPECT_EQ(m->Font()->Size(), c.size);
        EXPECT_EQ(m->Style(), QString::fromLatin1(c.style));
        EXPECT_EQ(memo(report, "Memo1")->Color() == platform::TColor(255), c.ownFill);
    }
    // The frame came with the style and goes into the template as the
    // object's own, so the template reads back the same.
    TfrxReport report(nullptr);
    platform::TMemoryStream stream{QByteArray(kTemplate)};
    ASSERT_TRUE(report.LoadTemplate(stream));
    // Memo1 has no frame in the template; the 15 can only come from Big.
    EXPECT_EQ(memo(report, "Memo1")->Frame()->Typ(), 15);
    platform::TMemoryStream saved;
    report.SaveToStream(saved);
    TfrxReport again(nullptr);
    saved.SetPosition(0);
    ASSERT_TRUE(again.LoadTemplate(saved));
    platform::TMemoryStream savedAgain;
    again.SaveToStream(savedAgain);
    // Compares one saved template with the next, not with kTemplate, whose layout was typed by
    // hand.
    EXPECT_EQ(savedAgain.Bytes(), saved.Bytes());
}

TEST(Styles, TheReportsSetTravelsInItsTemplate)
{
    const platform::TScopedClassRegistration classes{frxStreamedClasses()};
    TfrxReport report(nullptr);
    TfrxStyleItem* style = report.Styles().Add();
    style->SetName(QStringLiteral("Title"));
    // Switched off because items without the attribute apply their fill; a flag lost on the way
    // would therefore be noticed.
    style->SetApplyFill(false);
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    const QByteArray bytes = stream.Bytes();
    EXPECT_TRUE(bytes.contains("<Styles>")) << bytes.constData();
    TfrxReport back(nullptr);
    stream.SetPosition(0);
    ASSERT_TRUE(back.LoadTemplate(stream));
    ASSERT_EQ(back.Styles().GetList(), QStringList{QStringLiteral("Title")});
    EXPECT_FALSE(back.Styles().Items(0)->ApplyFill());
    // Saved again, the style element is the same (the report gained its
    // data page in between).
    platform::TMemoryStream again;
    back.SaveToStream(again);
    // The piece compared runs from the indented opening tag up to the closing tag, which is left
    // out. indexOf gives -1 when the tag is absent, so that is ruled out before the piece is cut.
    const qsizetype at = bytes.indexOf("  <Styles>");
    ASSERT_GE(at, 0);
    EXPECT_TRUE(again.Bytes().contains(bytes.mid(at, bytes.indexOf("</Styles>") - at)));
}

TEST(StyleFiles, ASetAndASheetGoToFilesAndComeBack)
{
    QTemporaryDir dir;
    TfrxStyleSheet sheet;
    // The sets have different names and each one item, so a set read back in the wrong place is
    // seen by name and by value.
    TfrxStyles* gray = sheet.Add();
    gray->SetName(QStringLiteral("Gray"));
    TfrxStyleItem* header = gray->Add();
    header->SetName(QStringLiteral("Header"));
    header->Font()->SetSize(12);
    header->Frame()->SetWidth(2);
    TfrxStyles* blue = sheet.Add();
    blue->SetName(QStringLiteral("Blue"));
    blue->Add()->SetName(QStringLiteral("Data"));
    blue->Items(0)->SetColor(0x00FF0000);

    const QString sheetFile = dir.filePath(QStringLiteral("wizstyle.xml"));
    sheet.SaveToFile(sheetFile);
    TfrxStyleSheet back;
    back.LoadFromFile(sheetFile);
    ASSERT_EQ(back.Count(), 2);
    platform::TStringList names;
    back.GetList(names);
    // The names come in the order of the sheet, each ended by a CR LF pair.
    EXPECT_EQ(names.Text(), QStringLiteral("Gray\r\nBlue\r\n"));
    EXPECT_EQ(back.IndexOf(QStringLiteral("BLUE")), 1);
    EXPECT_EQ(back.Find(QStringLiteral("gray"))->Items(0)->Font()->Size(), 12);
    EXPECT_EQ(back.Find(QStringLiteral("gray"))->Items(0)->Frame()->Width(), 2);
    EXPECT_EQ(back.Find(QStringLiteral("Blue"))->Items(0)->Color(), platform::TColor(0x00FF0000));
    EXPECT_EQ(back.Find(QStringLiteral("Green")), nullptr);
    // Only the copy loses its first set, and Blue moves from 1 to 0. The sheet itself is unchanged
    // and can still be compared with the file below.
    back.Delete(0);
    EXPECT_EQ(back.IndexOf(QStringLiteral("Blue")), 0);
    platform::TMemoryStream again;
    sheet.SaveToStream(again);
    // The file holds the same bytes as the stream, with nothing added around them.
    EXPECT_EQ(again.Bytes(), testsupport::ReadFileBytes(sheetFile));

    const QString setFile = dir.filePath(QStringLiteral("gray.fs3"));
    // A single set can be saved without its sheet; it takes its own name along.
    gray->SaveToFile(setFile);
    TfrxStyles set;
    set.LoadFromFile(setFile);
    EXPECT_EQ(set.Name(), QStringLiteral("Gray"));
    EXPECT_EQ(set.GetList(), QStringList{QStringLiteral("Header")});
}

TEST(StyleFiles, OtherRootsLoadEmptyAndBrokenFilesRaise)
{
    struct Case {
        const char* title;
        const char* xml;
        int sets;
        bool raises;
    };
    // Child elements are matched without regard to case, so STYLE counts and the second sheet has
    // 2 sets. In the malformed row the number of sets is not checked.
    const Case cases[] = {
        {"a style file is no sheet", "<?xml version=\"1.0\"?><style Name=\"A\"><item Name=\"x\"/></style>", 0, false},
        {"unknown children are skipped",
         "<?xml version=\"1.0\"?><stylesheet><style Name=\"A\"/><other/><STYLE Name=\"B\"/></stylesheet>", 2, false},
        {"malformed", "<?xml version=\"1.0\"?><stylesheet><style", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TfrxStyleSheet sheet;
        // The sheet starts with one set, so the counts also prove that loading replaces what was
        // there: 0 and not 1, 2 and not 3.
        sheet.Add();
        platform::TMemoryStream stream{QByteArray(c.xml)};
        if (c.raises) {
            EXPECT_THROW(sheet.LoadFromStream(stream), platform::Exception);
            continue;
        }
        sheet.LoadFromStream(stream);
        EXPECT_EQ(sheet.Count(), c.sets);
    }
    TfrxStyles set;
    // A missing style file raises an error, unlike a missing resource file, which TfrxResources
    // passes over.
    EXPECT_THROW(set.LoadFromFile(QStringLiteral("/nonexistent/styles.fs3")), platform::Exception);
}
