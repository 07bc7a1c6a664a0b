#include "platform/exceptions.h"
#include "platform/streams.h"
#include "platform/typeinfo.h"
#include "vizadivive/model/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/pages.h"
#include "vizadivive/model/report.h"
#include "vizadivive/model/styles.h"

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
