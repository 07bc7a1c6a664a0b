/*
 * Places memos into a memory stream and loads them back as objects, so the tests judge what was
 * really written and not the state of the memo. One memo is reused for all rows, as its memory of
 * the last value and page is what decides about repeats. Options and highlight conditions are
 * followed by PrepareObject before rows are placed. Each row then sets text and top, measures, and
 * writes, in that order. Other tests check the measured heights and the lines left in Memo1 after
 * a split.
 */
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/styles.h"

#include "view_fixture.h"

#include <gtest/gtest.h>

// Memos written row after row into a prepared page: repeated values left
// out or joined into one object, the height a text needs, and a memo cut at
// the foot of a page with the rest carried over.
namespace {

using namespace zivurozuzidev;

struct TPlaced {
    int top = 0;
    int height = 0;
    QString text;
    QString font;
};

// The objects of a prepared-page stream, as they load back.
std::vector<TPlaced> ReadBack(const QByteArray& bytes, TRMReport& report, zztest::TTestReportPage* page)
{
    std::vector<TPlaced> placed;
    platform::TMemoryStream stream(bytes);
    // A record is one type byte followed by the object's own data. No count is stored, so reading
    // goes on to the end of the stream, and an object that read too little or too much would spoil
    // every record after it.
    while (stream.Position() < stream.Size()) {
        const quint8 type = RMReadByte(stream);
        std::unique_ptr<TRMView> view = RMCreateObject(type, QString());
        EXPECT_NE(view, nullptr);
        // The expectation above reports a failure but does not stop, so the loop is left here
        // before the null pointer is used.
        if (!view)
            break;
        view->NeedCreateName = false;
        // Set before loading, to match the mode the memos were in when they were written.
        view->StreamMode = TRMStreamMode::rmsmPrinting;
        auto* memo = static_cast<TRMCustomMemoView*>(page->AddObject(std::move(view)));
        memo->LoadFromStream(stream);
        // Prepared texts keep the mark that they are wrapped already.
        placed.push_back({memo->spTop(), memo->spHeight(), memo->Memo()->Text().remove(QChar(1)).trimmed(),
                          memo->Font()->Name()});
    }
    (void)report;
    return placed;
}

class MemoPlacement : public ::testing::Test {
protected:
    MemoPlacement()
    {
        report.SetDocMode(TRMDocMode::rmdmPrinting);
        page = zztest::AddPage(report, 400, 800);
        // Objects read back go to a page of their own, so they never mix with the memos being
        // placed.
        readPage = zztest::AddPage(report, 400, 800);
        memo = zztest::Place<TRMMemoView>(page, QStringLiteral("Memo1"));
        memo->SetspBounds(10, 0, 100, 20);
        memo->Font()->SetName(QStringLiteral("Arial"));
        memo->Font()->SetSize(10);
        memo->StreamMode = TRMStreamMode::rmsmPrinting;
    }

    // Places the memo once per text, each row 20 pixels lower.
    void Rows(const QStringList& texts, platform::TMemoryStream& stream, int firstTop = 0)
    {
        for (int i = 0; i < texts.size(); ++i) {
            memo->Memo()->SetText(texts[i]);
            memo->SetspTop(firstTop + 20 * i);
            // Measured after the text is set and before the memo is written, so each row goes out
            // with the state of its own text.
            memo->CalcHeight();
            memo->PlaceOnEndPage(stream);
        }
    }

    TRMReport report{nullptr};
    zztest::TTestReportPage* page = nullptr;
    zztest::TTestReportPage* readPage = nullptr;
    TRMMemoView* memo = nullptr;
};

TEST_F(MemoPlacement, ARepeatedValueIsLeftOutUntilTheNextPage)
{
    memo->RepeatedOptions()->SetSuppressRepeated(true);
    memo->PrepareObject();
    platform::TMemoryStream first;
    Rows({"Same", "Same", "Same"}, first);
    const std::vector<TPlaced> rows = ReadBack(first.Bytes(), report, readPage);
    // A repeat still writes its object, only with empty text; three rows give three records.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "Same");
    EXPECT_EQ(rows[1].text, "");
    EXPECT_EQ(rows[2].text, "");

    // The page number alone makes the value show again: text and memo are unchanged, and
    // PrepareObject is not called a second time.
    report.PageNo += 1;
    platform::TMemoryStream second;
    Rows({"Same"}, second);
    EXPECT_EQ(ReadBack(second.Bytes(), report, readPage).at(0).text, "Same");
}

TEST_F(MemoPlacement, AChangedMasterShowsTheDependentValueAgain)
{
    auto* master = zztest::Place<TRMMemoView>(page, QStringLiteral("Master"));
    master->SetspBounds(200, 0, 100, 20);
    memo->RepeatedOptions()->SetSuppressRepeated(true);
    memo->RepeatedOptions()->SetMasterMemoView(QStringLiteral("Master"));
    // Turns the master's name into the MasterView pointer, so the master must already be on the
    // page.
    memo->PrepareObject();
    EXPECT_EQ(memo->MasterView, master);
    platform::TMemoryStream stream;
    Rows({"Same"}, stream);
    // Set by hand in place of a new master value. Without it the second row would come back empty,
    // as in the test before.
    master->LastValueChanged = true;
    Rows({"Same"}, stream, 20);
    const std::vector<TPlaced> rows = ReadBack(stream.Bytes(), report, readPage);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].text, "Same");
}

TEST_F(MemoPlacement, EqualRowsJoinIntoOneObjectThatKeepsTheFirstRowsLook)
{
    memo->RepeatedOptions()->SetSuppressRepeated(true);
    memo->RepeatedOptions()->SetMergeRepeated(true);
    memo->Highlight()->SetCondition(QStringLiteral("1 = 1"));
    memo->Highlight()->Font()->SetName(QStringLiteral("A much longer font name than Arial"));
    memo->PrepareObject();
    platform::TMemoryStream stream;
    // The third row would be highlighted: its longer record must not
    // overwrite the memo that follows.
    memo->Highlight()->SetCondition(QString());
    memo->PrepareObject();
    Rows({"Same", "Same"}, stream);
    memo->Highlight()->SetCondition(QStringLiteral("1 = 1"));
    memo->PrepareObject();
    Rows({"Same"}, stream, 40);
    auto* next = zztest::Place<TRMMemoView>(page, QStringLiteral("Next"));
    next->SetspBounds(10, 60, 100, 20);
    next->Memo()->SetText(QStringLiteral("After"));
    next->StreamMode = TRMStreamMode::rmsmPrinting;
    next->PlaceOnEndPage(stream);

    const std::vector<TPlaced> rows = ReadBack(stream.Bytes(), report, readPage);
    // Four placements leave two records, since the second and third rows only lengthen the first:
    // 3 rows of 20 pixels make 60.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].top, 0);
    EXPECT_EQ(rows[0].height, 60) << "from the first row's top to the third row's bottom";
    EXPECT_EQ(rows[0].text, "Same");
    EXPECT_EQ(rows[0].font, "Arial");
    EXPECT_EQ(rows[1].text, "After");
    EXPECT_EQ(rows[1].top, 60);

    // Measured again, a merged repeat keeps its height: the band does not grow.
    memo->SetspHeight(1);
    memo->SetspTop(60);
    memo->DrawMode = TRMDrawMode::rmdmAll;
    // One pixel is far too little for the text, so ordinary measuring would give more than the
    // height that was set.
    EXPECT_EQ(memo->CalcHeight(), memo->nmHeight());
}

TEST_F(MemoPlacement, HeightsOfTheTextAndOfWhatRemains)
{
    memo->Memo()->SetText(QStringLiteral("one\r\ntwo\r\nthree"));
    const qint32 height = memo->CalcHeight();
    // The height counts the gap above and below the text, while the remaining height below is
    // whole line heights with no gap. Both are returned in thousandths of a millimetre, hence the
    // conversion from pixels.
    const int pixels = 2 * memo->spGapTop() + memo->VHeight;
    EXPECT_EQ(height, RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, pixels));
    EXPECT_EQ(memo->RemainHeight(), RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, 3 * memo->LineHeight));
    // A list holding nothing but the mark counts as finished, so no height remains.
    memo->Memo1()->SetText(QString(QChar(1)));
    EXPECT_EQ(memo->RemainHeight(), 0);
    memo->SetVisible(false);
    EXPECT_EQ(memo->CalcHeight(), 0);
}

TEST_F(MemoPlacement, ASplitMemoWritesWhatFitsAndCarriesTheRestWithItsOpenTags)
{
    memo->SetAllowHtmlTag(true);
    memo->Memo()->SetText(QStringLiteral("<b>one\r\ntwo\r\nthree\r\nfour</b>"));
    // LineHeight is known only after measuring, and the next step needs it to leave room for
    // exactly two of the four lines.
    memo->CalcHeight();
    const int lineHeight = memo->LineHeight;
    memo->SetspHeight(2 * lineHeight + 2 * memo->spGapTop());
    memo->DrawMode = TRMDrawMode::rmdmPart;
    platform::TMemoryStream stream;
    memo->PlaceOnEndPage(stream);
    EXPECT_EQ(memo->DrawMode, TRMDrawMode::rmdmAll);
    const std::vector<TPlaced> rows = ReadBack(stream.Bytes(), report, readPage);
    ASSERT_EQ(rows.size(), 1u);
    // Only the beginning is compared, which leaves room for closing tags after the second line.
    EXPECT_TRUE(rows[0].text.startsWith(QStringLiteral("<b>one\r\ntwo"))) << rows[0].text.toStdString();
    EXPECT_FALSE(rows[0].text.contains(QStringLiteral("three")));
    ASSERT_GE(memo->Memo1()->Count(), 2);
    // The bold tag was opened in the first line and is still open at the cut, so it is written
    // again before the first line carried over.
    EXPECT_EQ(memo->Memo1()->Strings(0), QStringLiteral("<b>three"));
}

} // namespace
