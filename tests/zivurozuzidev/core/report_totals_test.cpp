/*
 * Prepares a small grouped report over five rows and compares the printed texts with totals worked
 * out by hand. The fixture's constructor registers the function library and lays out one page of
 * bands and memos that the tests share. Build then prepares the report, cuts each line of the page
 * dump down to a name and a text, and returns them in dump order. The expected figures depend on
 * the order of the rows and on the band each aggregate collects over. The destructor frees the
 * function libraries while the report still exists.
 */
#include "platform/runtime/variant.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/engine/calc_memo.h"
#include "zivurozuzidev/core/expressions/function_library.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"

#include "prepared_dump.h"
#include "zz_report_fixture.h"

#include <gtest/gtest.h>

// Totals through a whole build: aggregate calls in footers and the summary,
// and calculating memos, in one- and two-pass reports, shown by the prepared
// pages (also after a prepared-report file).
namespace {

using namespace zivurozuzidev;
using platform::Variant;
using Kind = TRMBandType;

// Regions N (amounts 1, 2, 3) and S (-5, -3), grouped by region: the group
// header shows the region and a calculating memo of the group's amounts,
// the data band each record, the group footer aggregate calls, the summary
// the report's.
class ReportTotals : public ::testing::Test {
protected:
    ReportTotals()
    {
        RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
        report->SetShowProgress(false);
        report->SetShowErrorMsg(false);
        page = static_cast<TRMReportPage*>(
            report->Pages().Add(std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        page->SetMargins(0, 0, 0, 0);
        using Row = QHash<QString, Variant>;
        zztest::MakeRowsDataset(window.get(), QStringLiteral("Rows"), QStringLiteral("Rows"),
                                {Row{{"region", Variant("N")}, {"amount", Variant(1)}},
                                 Row{{"region", Variant("N")}, {"amount", Variant(2)}},
                                 Row{{"region", Variant("N")}, {"amount", Variant(3)}},
                                 Row{{"region", Variant("S")}, {"amount", Variant(-5)}},
                                 Row{{"region", Variant("S")}, {"amount", Variant(-3)}}},
                                {QStringLiteral("region"), QStringLiteral("amount")});
        // The bands start at 0, 5000, 10000 and 15000 and are 5000 high, so they touch without
        // overlapping. A memo given a band's top and the same height covers just that band's
        // strip.
        Band(Kind::rmbtGroupHeader, QStringLiteral("GroupHeader1"), 0)
            ->SetGroupCondition(QStringLiteral("[Rows.\"region\"]"));
        Memo(QStringLiteral("Region"), 0, QStringLiteral("[Rows.\"region\"]"));
        total = static_cast<TRMCalcMemoView*>(page->AddObject(std::make_unique<TRMCalcMemoView>()));
        Place(total, QStringLiteral("GroupTotal"), 20000, QStringLiteral("[Rows.\"amount\"]"), 0);
        // The memo stands in the group header but collects over MasterData1, whose records print
        // after the header. That gap is what makes one pass and two passes differ.
        total->CalcOptions()->SetAggrBandName(QStringLiteral("MasterData1"));
        Band(Kind::rmbtMasterData, QStringLiteral("MasterData1"), 5000)->SetDataSetName(QStringLiteral("Rows"));
        Memo(QStringLiteral("Amount"), 5000, QStringLiteral("[Rows.\"amount\"]"));
        Band(Kind::rmbtGroupFooter, QStringLiteral("GroupFooter1"), 10000);
        // For group S the first two calls give -5 + -3 = -8 and a maximum of -3. The third names
        // the band and passes 2, and carries on from group N: 6 - 8 = -2.
        Memo(QStringLiteral("Sub"), 10000,
             QStringLiteral("sum [SUM([Rows.\"amount\"])] max [MAX([Rows.\"amount\"])] running "
                            "[SUM([Rows.\"amount\"], MasterData1, 2)]"));
        Band(Kind::rmbtReportSummary, QStringLiteral("Summary"), 15000);
        // The last argument of AVG is a condition on the record. Only 1, 2 and 3 meet it, so the
        // average is 6 / 3 = 2, where all five records would give -2 / 5.
        Memo(QStringLiteral("Total"), 15000,
             QStringLiteral("sum [SUM([Rows.\"amount\"], MasterData1)] count [COUNT(MasterData1)] "
                            "avg [AVG([Rows.\"amount\"], MasterData1, 0, [Rows.\"amount\"] > 0)]"));
        auto* positive = static_cast<TRMCalcMemoView*>(page->AddObject(std::make_unique<TRMCalcMemoView>()));
        Place(positive, QStringLiteral("Positive"), 105000, QStringLiteral("[Rows.\"amount\"]"), 15000);
        positive->CalcOptions()->SetAggrBandName(QStringLiteral("MasterData1"));
        // The filter lets 1, 2 and 3 into the total, so the memo shows 6 while the unfiltered sum
        // beside it shows -2.
        positive->CalcOptions()->SetFilter(QStringLiteral("[Rows.\"amount\"] > 0"));
    }
    ~ReportTotals() override { RMFreeFunctionLibraries(); }

    TRMBand* Band(Kind kind, const QString& name, qint32 top)
    {
        // The page takes the new object over by unique_ptr and hands back a plain pointer for the
        // rest of the setup, so nothing here deletes it.
        auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(kind)));
        band->SetName(name);
        band->SetnmTop(top);
        band->SetnmHeight(5000);
        return band;
    }

    void Place(TRMView* view, const QString& name, qint32 left, const QString& text, qint32 top = -1)
    {
        view->SetName(name);
        view->SetnmLeft(left);
        view->SetnmTop(top);
        view->SetnmWidth(left == 0 ? 20000 : 100000);
        view->SetnmHeight(5000);
        view->Memo()->SetText(text);
    }

    void Memo(const QString& name, qint32 top, const QString& text)
    {
        auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
        Place(memo, name, 0, text, top);
        // Place gives a view at left 0 a width of 20000, so the wider value has to be set after
        // that call.
        memo->SetnmWidth(100000);
    }

    // The texts the build printed, a line per object.
    QStringList Build()
    {
        EXPECT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
        const QString dump = zztest::DumpPreparedPages(report);
        // The whole dumps are compared, so the fields dropped below must survive the file as well.
        EXPECT_EQ(zztest::DumpAfterFileRoundTrip(report), dump);
        QStringList texts;
        // Field 1 of a dump line is the object's name, and everything from field 6 on is its text,
        // spaces included. An empty text leaves the name and a trailing space, as in "GroupTotal
        // ".
        for (const QString& line : dump.split(QLatin1Char('\n')))
            if (!line.isEmpty() && !line.startsWith(QLatin1String("page ")))
                texts << line.section(QLatin1Char(' '), 1, 1) + QLatin1Char(' ') + line.section(QLatin1Char(' '), 6);
        return texts;
    }

    zztest::TScopedPrompts prompts;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    // Declared after window, because its initializer needs the window as owner.
    TRMReport* report = new TRMReport(window.get());
    TRMReportPage* page = nullptr;
    TRMCalcMemoView* total = nullptr;
};

TEST_F(ReportTotals, FootersAndSummaryShowTheirAggregates)
{
    EXPECT_EQ(Build(), (QStringList{"Region N", "GroupTotal ", "Amount 1", "Amount 2", "Amount 3",
                                    "Sub sum 6 max 3 running 6", "Region S", "GroupTotal 6", "Amount -5", "Amount -3",
                                    "Sub sum -8 max -3 running -2", "Total sum -2 count 5 avg 2", "Positive 6"}));
}

// A one-pass header can only show what came before it; in two passes it
// shows the total of its own group, the first pass's value replayed.
TEST_F(ReportTotals, AGroupHeaderShowsItsGroupsTotalInATwoPassReport)
{
    const struct {
        const char* what;
        bool doublePass;
        QStringList headers;
    } cases[] = {
        {"one pass", false, {"Region N", "GroupTotal ", "Region S", "GroupTotal 6"}},
        {"two passes", true, {"Region N", "GroupTotal 6", "Region S", "GroupTotal -8"}},
    };
    // Both cases build the same report object, so the second also shows that the first build's
    // totals do not leak in: region N gives 6, not more or less.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        report->SetDoublePass(c.doublePass);
        QStringList headers;
        for (const QString& text : Build())
            if (text.startsWith(QLatin1String("Region")) || text.startsWith(QLatin1String("GroupTotal")))
                headers << text;
        EXPECT_EQ(headers, c.headers);
    }
}

} // namespace
