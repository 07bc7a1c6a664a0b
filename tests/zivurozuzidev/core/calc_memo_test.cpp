/*
 * Exercises a memo that totals a value over the records of a data band and prints the result in
 * its own text. The fixture builds a one-page report; a test sets the memo's options, calls
 * Prepare, feeds records through Rows and reads the line through Printed. Totals live in the memo
 * and react to band visibility, resets and the report's pass, so the order of those calls is part
 * of what is tested. The two-pass tests keep totals in the first pass and read them back in the
 * final one, and the last test sends the memo through streams.
 */
#include "zivurozuzidev/core/engine/calc_memo.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/variant.h"
#include "zivurozuzidev/core/engine/band_aggregates.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/expressions/parser.h"
#include "zivurozuzidev/core/model/report.h"

#include <gtest/gtest.h>

#include <optional>

using namespace zivurozuzidev;
using platform::Variant;

namespace {

// A report page with the data band MasterData1, whose record value is the
// report variable V, and a group header GroupHeader1 holding CalcMemo1.
class CalcMemoTest : public ::testing::Test {
protected:
    CalcMemoTest()
    {
        auto owned = std::make_unique<TRMReportPage>(report.get(), 9, 2100, 2970, RMDefaultBin, rmpoPortrait);
        // The raw pointer is taken before the move, because owned is empty afterwards and the
        // report holds the page from then on.
        page = owned.get();
        report->Pages().Add(std::move(owned));
        data = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
        data->SetName(QStringLiteral("MasterData1"));
        header = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtGroupHeader)));
        header->SetName(QStringLiteral("GroupHeader1"));
        // Comes after both bands exist and are named: NewMemo stores header as the parent band and
        // refers to the data band by the name MasterData1.
        NewMemo();
        report->SetDocMode(TRMDocMode::rmdmPreviewing);
    }

    // A calculating memo in the group header that totals V over MasterData1
    // (the one made before leaves the page).
    void NewMemo()
    {
        // On the call from the constructor memo is still null, so there is nothing to delete.
        // Later the old memo has to go before the new one is added, as the lookup is by name and
        // both are called CalcMemo1.
        if (memo != nullptr)
            page->Delete(page->IndexOf(memo->Name()));
        memo = static_cast<TRMCalcMemoView*>(page->AddObject(std::make_unique<TRMCalcMemoView>()));
        memo->SetName(QStringLiteral("CalcMemo1"));
        memo->ParentBand = header;
        memo->CalcOptions()->SetAggrBandName(QStringLiteral("MasterData1"));
        memo->Memo()->SetText(QStringLiteral("[V]"));
    }

    // One pass's preparation, as the page makes it.
    void Prepare()
    {
        // Emptied first, so that entries from an earlier preparation do not carry over when a test
        // prepares more than once.
        page->AggrList.clear();
        memo->PrepareObject();
        page->PrepareCalcMemos();
    }

    // Plays the part of the data band's loop: each value becomes V and is then counted as one
    // record of MasterData1. V has to be set before the update, which is when the memo takes it
    // in. An empty optional gives a Null record, and an empty list gives no record at all.
    void Rows(const std::vector<std::optional<double>>& values)
    {
        for (const auto& v : values) {
            report->Variables()->SetVariable(QStringLiteral("V"), v ? Variant(*v) : Variant::Null());
            RMUpdateAggregates(*report, *data);
        }
    }

    // What the memo prints now.
    QString Printed()
    {
        memo->CalcHeight();
        return memo->Memo1()->Count() > 0 ? memo->Memo1()->Strings(0) : QStringLiteral("<none>");
    }

    // Keeps the page and, through it, the bands and the memo alive; the pointers below own
    // nothing, and memo changes with each NewMemo. As a member initializer it runs before the
    // constructor body, which needs the report.
    std::unique_ptr<TRMReport> report = std::make_unique<TRMReport>(nullptr);
    TRMReportPage* page = nullptr;
    TRMBand* data = nullptr;
    TRMBand* header = nullptr;
    TRMCalcMemoView* memo = nullptr;
};

// The members after expected have defaults, so a row names just what it changes. HideZeros is on
// by default, which is why a zero total prints as an empty line unless the row turns it off.
struct TCalcCase {
    const char* what;
    TRMDBCalcType kind;
    std::vector<std::optional<double>> values;
    const char* line;
    const char* expected;
    const char* filter = "";
    bool suppressRepeated = false;
    bool hideZeros = true;
    bool currency = false;
    const char* initial = "";
    const char* aggregate = "";
    bool outBigNum = false;
    const char* result = "";
};

TEST_F(CalcMemoTest, TotalsTheRecordsOfItsBandAndPrintsThemInItsFirstLine)
{
    // Some results by hand: the average is 20 / 4 = 5; 1, 1, 2, 2, 1 changes value three times,
    // counting the first; the currency sum is 1000 + 2000 + 3000 = 6000 ten-thousandths, exactly
    // 0.6, where plain doubles would end slightly above it. The user aggregate V * 2 + 1 gives 3,
    // 5 and 7, each replacing the one before, so the start value 1 no longer shows. With the
    // result expression the sum 6 becomes 60 before it is formatted.
    const TCalcCase cases[] = {
        {"sum", rmdcSum, {1, 2, 3}, "[V]", "6"},
        {"sum with a filter leaving out 2", rmdcSum, {1, 2, 3}, "[V]", "4", "V <> 2"},
        {"a filter giving Null keeps the record", rmdcSum, {1, 2}, "[V]", "3", "Null"},
        {"Null values count as 0", rmdcSum, {1, std::nullopt, 2}, "[V]", "3"},
        {"count", rmdcCount, {5, 5, 5}, "[V]", "3"},
        {"count of a line without brackets follows the text", rmdcCount, {1, 2, 3}, "Rows: ", "Rows: 3"},
        {"sum of a line without brackets prints the text alone", rmdcSum, {1, 2, 3}, "Rows: ", "Rows: "},
        {"count of no records with HideZeros empties the line", rmdcCount, {}, "Rows: ", ""},
        {"average", rmdcAvg, {2, 4, 6, 8}, "[V]", "5"},
        {"maximum of negative values", rmdcMax, {-5, -3, -9}, "[V]", "-3"},
        {"minimum", rmdcMin, {5, 3, 7}, "[V]", "3"},
        {"every bracket shows the result, each in its format", rmdcSum, {1.5, 1}, "[V #N0.00] and [V]",
         "2.50 and 2.5"},
        {"an unbalanced bracket ends the line's parts", rmdcSum, {1, 2}, "[V] of [x", "3 of x"},
        {"a zero result with HideZeros off", rmdcSum, {}, "[V]", "0", "", false, false},
        {"a zero result with HideZeros on", rmdcSum, {}, "[V]", ""},
        {"count of changed values only", rmdcCount, {1, 1, 2, 2, 1}, "[V]", "3", "", true},
        {"the first value counts even when it is 0", rmdcCount, {0, 0, 1}, "[V]", "2", "", true},
        {"currency adds in ten-thousandths", rmdcSum, {0.1, 0.2, 0.3}, "[V]", "0.6", "", false, true, true},
        {"user aggregate from its start value", rmdcUser, {1, 2, 3}, "[V]", "7", "", false, true, false, "1",
         "V * 2 + 1"},
        {.what = "a money amount in capital numerals",
         .kind = rmdcSum,
         .values = {10, 0.5},
         .line = "[V]",
         .expected = "壹拾元零伍角整",
         .outBigNum = true},
        {.what = "a result expression reads the result as Value",
         .kind = rmdcSum,
         .values = {1, 2, 3},
         .line = "total [V #N0.00]",
         .expected = "total 60.00",
         .result = "Value * 10"},
    };
    for (const TCalcCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh memo for each case, so neither a total nor an option of the previous row can
        // leak into this one.
        NewMemo();
        memo->CalcOptions()->SetCalcType(c.kind);
        memo->CalcOptions()->SetFilter(QString::fromUtf8(c.filter));
        memo->CalcOptions()->SetIntalizeValue(QString::fromUtf8(c.initial));
        memo->CalcOptions()->SetAggregateValue(QString::fromUtf8(c.aggregate));
        memo->RepeatedOptions()->SetSuppressRepeated(c.suppressRepeated);
        memo->SetHideZeros(c.hideZeros);
        memo->SetIsCurrency(c.currency);
        memo->SetOutBigNum(c.outBigNum);
        memo->SetResultExpression(QString::fromUtf8(c.result));
        memo->Memo()->SetText(QString::fromUtf8(c.line));
        // Runs once all options and the line text are set, so the preparation works on this row's
        // settings, and before the first record is fed.
        Prepare();
        Rows(c.values);
        EXPECT_EQ(Printed(), QString::fromUtf8(c.expected));
    }
}

TEST_F(CalcMemoTest, OnlyItsOwnVisibleBandCountsUnlessInvisibleRowsAreAsked)
{
    Prepare();
    auto* other = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
    other->SetName(QStringLiteral("MasterData2"));
    report->Variables()->SetVariable(QStringLiteral("V"), Variant(7));
    // The 7 belongs to MasterData2, while the memo names MasterData1 as its band, so it must not
    // show up in the total.
    RMUpdateAggregates(*report, *other);
    Rows({1});
    // The hidden band's record of 10 is skipped, leaving the total at 1.
    data->SetVisible(false);
    Rows({10});
    EXPECT_EQ(Printed(), QStringLiteral("1"));
    // The option takes effect on the next record without a new Prepare. The 10 skipped earlier is
    // not made up for: 1 + 10 = 11. It also shows that reading the text does not restart the
    // total.
    memo->CalcOptions()->SetCalcNoVisible(true);
    Rows({10});
    EXPECT_EQ(Printed(), QStringLiteral("11"));
}

TEST_F(CalcMemoTest, ResetStartsTheNextRecordAfreshButKeepsTheResultUntilThen)
{
    Prepare();
    EXPECT_EQ(Printed(), QString()) << "a new memo's result is 0, hidden";
    Rows({4, 5});
    // Reset does not clear the result at once: 4 + 5 = 9 can still be printed, and the next record
    // starts a new total, giving 2 and not 11.
    memo->Reset();
    EXPECT_EQ(Printed(), QStringLiteral("9"));
    Rows({2});
    EXPECT_EQ(Printed(), QStringLiteral("2"));
    // A group header that the memo names as its reset group restarts it.
    memo->CalcOptions()->SetResetGroupName(QStringLiteral("GroupHeader1"));
    // Prepared again because the reset group is given by name, and the check below expects the
    // matching band to be known after preparation.
    Prepare();
    EXPECT_EQ(memo->ResetGroupBand(), header);
    Rows({3});
    // Ends the total of 3 for the group, so the next record gives 1; without the reset it would be
    // 4.
    RMResetAggregates(*report, *header);
    Rows({1});
    EXPECT_EQ(Printed(), QStringLiteral("1"));
}

// Group header totals in a two-pass build: the first pass keeps each
// group's total when the group ends, the final pass prints them in order.
TEST_F(CalcMemoTest, TwoPassHeadersPrintTheTotalsTheFirstPassKept)
{
    report->SetDoublePass(true);
    // Plays one pass over the groups and returns the header texts, which stay empty for the first
    // pass. The header is handled before its group's records, so in the final pass the text can
    // only come from a total kept earlier.
    const auto pass = [this](bool final, const std::vector<std::vector<double>>& groups) {
        report->SetFinalPass(final);
        Prepare();
        QStringList printed;
        for (const auto& group : groups) {
            // The header prints: measured and written in the final pass,
            // only prepared in the first.
            if (final) {
                // Read before the memo is placed, so that the text belongs to this group and not
                // to the next one.
                printed << Printed();
                // This stream hides the fixture's page inside the block; it only gives
                // PlaceOnEndPage somewhere to write, and its content is not looked at.
                platform::TMemoryStream page;
                memo->PlaceOnEndPage(page);
            } else {
                memo->PrepareContent();
            }
            for (double v : group)
                Rows({v});
            if (!final)
                RMStoreCalcMemoValues(*page, *header);
        }
        return printed;
    };
    memo->SetIsCurrency(true);
    const std::vector<std::vector<double>> groups = {{1.25, 2}, {123456789012.3456}, {0.1, 0.2}};
    pass(false, groups);
    // Currency totals are kept with four decimals: 1.25 + 2 becomes 3.2500. The large amount needs
    // all sixteen digits to come back unchanged. Printing drops the trailing zeros, hence 3.25 in
    // the next check.
    EXPECT_EQ(memo->Values(), (QStringList{"3.2500", "123456789012.3456", "0.3000"}));
    EXPECT_EQ(pass(true, groups), (QStringList{"3.25", "123456789012.3456", "0.3"}));
    Variant value;
    ASSERT_TRUE(memo->GetPropValue(memo, QStringLiteral("Value"), {}, value));
    // The comparison is exact and holds because the total was added as currency; 0.1 + 0.2 in
    // doubles is not equal to 0.3.
    EXPECT_EQ(value.AsDouble(), 0.3) << "the script reads the value printed last";

    // Doubles are kept at their shortest exact form, so they read back the same.
    memo->SetIsCurrency(false);
    // Values that a rounded text would spoil: two thirds has no finite decimal form, and 1e-7 is
    // far below the spacing of doubles near 2.5e17, so that sum equals 2.5e17.
    const std::vector<std::vector<double>> thirds = {{1.0 / 3, 1.0 / 3}, {1e-7, 2.5e17}};
    pass(false, thirds);
    // Two and not five: a new first pass starts the list over instead of adding to the three
    // currency totals.
    EXPECT_EQ(memo->Values().size(), 2);
    report->SetFinalPass(true);
    Prepare();
    // After Prepare in the final pass the first kept total is already current; StoreValue(false)
    // then moves on to the second. The sums are compared without tolerance, so the kept text must
    // give back the very same double.
    EXPECT_EQ(memo->CurrentResult(), 1.0 / 3 + 1.0 / 3);
    memo->StoreValue(false);
    EXPECT_EQ(memo->CurrentResult(), 1e-7 + 2.5e17);
}

TEST_F(CalcMemoTest, AReportTotalKeepsOneValueForTheWholeReport)
{
    report->SetDoublePass(true);
    memo->CalcOptions()->SetTotalCalc(true);
    // The total has to run on past each store: 1 + 2 = 3 first, then 3 + 3 = 6.
    memo->CalcOptions()->SetResetAfterPrint(false);
    report->SetFinalPass(false);
    Prepare();
    memo->StoreValue(false);
    Rows({1, 2});
    memo->StoreValue(true);
    Rows({3});
    memo->StoreValue(true);
    // The value 3 stored halfway is replaced, not followed, by 6, so the list holds a single
    // entry.
    EXPECT_EQ(memo->Values(), QStringList{QStringLiteral("6")});
    report->SetFinalPass(true);
    Prepare();
    EXPECT_EQ(Printed(), QStringLiteral("6"));
    // For group totals this call moves to the next kept value; a report total has just one, and it
    // stays.
    memo->StoreValue(false);
    EXPECT_EQ(Printed(), QStringLiteral("6"));
}

TEST_F(CalcMemoTest, RecordKeepsTheOptionsInDesignAndOnlyItsVersionInPrint)
{
    TRMCalcOptions& options = *memo->CalcOptions();
    options.SetCalcType(rmdcUser);
    options.SetResetAfterPrint(false);
    // The spaces around the filter are there on purpose: it must read back without them.
    options.SetFilter(QStringLiteral("  V > 1  "));
    options.SetIntalizeValue(QStringLiteral("10"));
    options.SetAggregateValue(QStringLiteral("V + 1"));
    options.SetResetGroupName(QStringLiteral("GroupHeader1"));
    memo->SetResultExpression(QStringLiteral("Value * 2"));
    platform::TMemoryStream design;
    memo->SaveToStream(design);

    TRMCalcMemoView read;
    design.SetPosition(0);
    read.LoadFromStream(design);
    // Reading has to end exactly where writing stopped, or whatever follows the memo in a stream
    // would be read from the wrong place.
    EXPECT_EQ(design.Position(), design.Size());
    EXPECT_EQ(read.CalcOptions()->CalcType(), rmdcUser);
    EXPECT_FALSE(read.CalcOptions()->ResetAfterPrint());
    EXPECT_EQ(read.CalcOptions()->Filter(), QStringLiteral("V > 1"));
    EXPECT_EQ(read.CalcOptions()->IntalizeValue(), QStringLiteral("10"));
    EXPECT_EQ(read.CalcOptions()->AggregateValue(), QStringLiteral("V + 1"));
    EXPECT_EQ(read.CalcOptions()->ResetGroupName(), QStringLiteral("GroupHeader1"));
    EXPECT_EQ(read.ResultExpression(), QStringLiteral("Value * 2"));

    platform::TMemoryStream print;
    // The mode decides which fields are written, so the reading memo below is given the same mode
    // before it loads.
    memo->StreamMode = TRMStreamMode::rmsmPrinting;
    memo->SaveToStream(print);
    EXPECT_EQ(design.Size() - print.Size() > 20, true);
    TRMCalcMemoView printed;
    printed.StreamMode = TRMStreamMode::rmsmPrinting;
    print.SetPosition(0);
    printed.LoadFromStream(print);
    EXPECT_EQ(print.Position(), print.Size());
    // The kind was rmdcUser when written, but the printing record leaves the options out, so the
    // new memo keeps its default of a sum.
    EXPECT_EQ(printed.CalcOptions()->CalcType(), rmdcSum);

    // A kind past the last reads as a sum and says so: the kind follows the
    // version word and the reset switch.
    QByteArray bytes = design.Bytes();
    // The length 4 is passed because the pattern contains zero bytes, at which a plain C string
    // would end. Its last byte is the kind, which the next step overwrites.
    const qsizetype at = bytes.lastIndexOf(QByteArray("\x02\x00\x00\x05", 4));
    // Has to stop the test here, since a failed search returns -1 and the write below would hit an
    // unrelated byte.
    ASSERT_GT(at, 0);
    bytes[at + 3] = 9;
    // Placed on the report's page, unlike the memos read above, so that the load problem can reach
    // the report's LoadErrors.
    auto* bad = static_cast<TRMCalcMemoView*>(page->AddObject(std::make_unique<TRMCalcMemoView>()));
    platform::TMemoryStream damaged;
    damaged.SetBytes(bytes);
    bad->LoadFromStream(damaged);
    EXPECT_EQ(bad->CalcOptions()->CalcType(), rmdcSum);
    // The group name still arrives, so a bad kind does not put the reading of the remaining
    // options out of step.
    EXPECT_EQ(bad->CalcOptions()->ResetGroupName(), QStringLiteral("GroupHeader1"));
    EXPECT_EQ(report->LoadErrors().size(), 1);
}

} // namespace
