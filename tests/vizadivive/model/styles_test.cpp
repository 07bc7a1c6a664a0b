#include "platform/exceptions.h"
#include "platform/streams.h"
#include "platform/string_list.h"
#include "platform/typeinfo.h"
#include "test_support.h"
#include "vizadivive/model/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/pages.h"
#include "vizadivive/model/report.h"
#include "vizadivive/model/styles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vizadivive;

TEST(Styles, ASetWrittenAndReadBackKeepsEveryStyle)
{
    TfrxStyles set;
    set.SetName(QStringLiteral("Blue"));
    TfrxStyleItem* title = set.Add();
    title->SetName(QStringLiteral("Title"));
    title->Font()->SetSize(14);
    title->SetColor(0x00FF0000);
    title->SetApplyFrame(false);
    TfrxStyleItem* band = set.Add();
    band->SetName(QStringLiteral("Band"));
    band->SetFillType(TfrxFillType::ftGradient);

    platform::TMemoryStream stream;
    set.SaveToStream(stream);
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
    back.LoadFromStream(other);
    EXPECT_EQ(back.Count(), 0);
}

TEST(Styles, NamesAreUniqueIgnoringCase)
{
    TfrxStyles set;
    set.Add()->SetName(QStringLiteral("Style1"));
    set.Add()->SetName(QStringLiteral("Style3"));
    TfrxStyleItem* third = set.Add();
    third->CreateUniqueStyleName();
    EXPECT_EQ(third->Name(), QStringLiteral("Style2"));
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
    known->SetStyle(QStringLiteral("Title"));
    auto* missing = new TfrxMemoView(page);
    missing->SetStyle(QStringLiteral("Gone"));
    report.Styles().Add()->SetName(QStringLiteral("Title"));
    report.Styles().Apply();
    EXPECT_EQ(known->Style(), QStringLiteral("Title"));
    EXPECT_EQ(missing->Style(), QString());
}

TEST(Styles, TheReportsSetTravelsInItsTemplate)
{
    const platform::TScopedClassRegistration classes{frxStreamedClasses()};
    TfrxReport report(nullptr);
    TfrxStyleItem* style = report.Styles().Add();
    style->SetName(QStringLiteral("Title"));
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
    const qsizetype at = bytes.indexOf("  <Styles>");
    ASSERT_GE(at, 0);
    EXPECT_TRUE(again.Bytes().contains(bytes.mid(at, bytes.indexOf("</Styles>") - at)));
}

TEST(StyleFiles, ASetAndASheetGoToFilesAndComeBack)
{
    QTemporaryDir dir;
    TfrxStyleSheet sheet;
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
    EXPECT_EQ(names.Text(), QStringLiteral("Gray\r\nBlue\r\n"));
    EXPECT_EQ(back.IndexOf(QStringLiteral("BLUE")), 1);
    EXPECT_EQ(back.Find(QStringLiteral("gray"))->Items(0)->Font()->Size(), 12);
    EXPECT_EQ(back.Find(QStringLiteral("gray"))->Items(0)->Frame()->Width(), 2);
    EXPECT_EQ(back.Find(QStringLiteral("Blue"))->Items(0)->Color(), platform::TColor(0x00FF0000));
    EXPECT_EQ(back.Find(QStringLiteral("Green")), nullptr);
    back.Delete(0);
    EXPECT_EQ(back.IndexOf(QStringLiteral("Blue")), 0);
    platform::TMemoryStream again;
    sheet.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), testsupport::ReadFileBytes(sheetFile));

    const QString setFile = dir.filePath(QStringLiteral("gray.fs3"));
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
    const Case cases[] = {
        {"a style file is no sheet", "<?xml version=\"1.0\"?><style Name=\"A\"><item Name=\"x\"/></style>", 0, false},
        {"unknown children are skipped",
         "<?xml version=\"1.0\"?><stylesheet><style Name=\"A\"/><other/><STYLE Name=\"B\"/></stylesheet>", 2, false},
        {"malformed", "<?xml version=\"1.0\"?><stylesheet><style", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TfrxStyleSheet sheet;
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
    EXPECT_THROW(set.LoadFromFile(QStringLiteral("/nonexistent/styles.fs3")), platform::Exception);
}
