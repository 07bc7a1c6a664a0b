/*
 * Runs a memo's PrepareContent under different report states and compares the output lines in
 * Memo1 with the template in Memo. The fixture supplies three sources for bracketed names: a
 * dictionary variable, a dataset row and the report's OnGetValue handler. Later tests follow the
 * path around the expansion: bound fields and blank rows, then the handlers, which can replace the
 * text and so prevent it. The last one covers the highlight, whose condition is compiled by
 * PrepareObject before it can be applied.
 */
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/report.h"

#include "zz_report_fixture.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

// A memo's output lines from its template while a report is built: values
// from the dictionary, the datasets and the report's handler, display
// formats, hidden zeros, line breaks, brackets that never close, blank
// rows, the handlers' order, and the highlight.
namespace {

using namespace zivurozuzidev;
using platform::Variant;

// A report on a window, with the dataset Orders (alias O, two rows), the
// dictionary variable Sum = 0 and a handler for a few names, and a memo on
// a master-data band of its page.
class MemoExpansion : public ::testing::Test {
protected:
    MemoExpansion()
    {
        // The second row's amount of 0 serves the highlight test, where it fails the condition ">
        // 10" that 12.5 meets.
        orders = zztest::MakeRowsDataset(
            window.get(), QStringLiteral("Orders"), QStringLiteral("O"),
            {{{"amount", Variant(12.5)}, {"city", Variant(QStringLiteral("Xi'an"))}},
             {{"amount", Variant(0)}, {"city", Variant(QStringLiteral("Lhasa"))}}},
            {QStringLiteral("amount"), QStringLiteral("city")});
        report->Dictionary()->Variables()->SetVariable(QStringLiteral("Sum"), Variant(0));
        // Names reach the handler in capitals, so a template's [TwoLines] is asked for as
        // TWOLINES. A name that nobody answers prints in that form too, as [UNKNOWN].
        report->OnGetValue = [](const QString& name, Variant& value) {
            if (name == QLatin1String("TWOLINES"))
                value = Variant(QStringLiteral("one\r\ntwo"));
            else if (name == QLatin1String("BRACKETED"))
                value = Variant(QStringLiteral("[Sum]"));
        };
        page = zztest::AddPage(*report);
        band = zztest::Place<TRMBandMasterData>(page, QStringLiteral("Data"));
        memo = zztest::Place<TRMMemoView>(page, QStringLiteral("Memo1"));
        memo->ParentBand = band;
        // The dataset is made current and moved to its first row, so field references have a
        // record to read.
        report->CurrentDataset = orders;
        orders->First();
    }

    // Text() ends each line with CR LF; the last pair is cut and the others become "|". This needs
    // at least one output line, so the test for a memo without output checks Count instead.
    QString Output() const { return memo->Memo1()->Text().chopped(2).replace(QStringLiteral("\r\n"), QStringLiteral("|")); }

    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    zztest::TTestReportPage* page = nullptr;
    TRMBandMasterData* band = nullptr;
    TRMMemoView* memo = nullptr;
    TRMUserDataset* orders = nullptr;
};

TEST_F(MemoExpansion, BracketedExpressionsBecomeTheirFormattedValues)
{
    // HideZeros blanks the value alone, so "Total: " stays. A value is not expanded a second time:
    // the handler's "[Sum]" prints as it is. A bracket within quotes does not close the
    // expression, and one that never closes still evaluates what follows it, unless nothing does,
    // in which case it prints as plain text.
    const struct {
        const char* text;
        bool hideZeros;
        const char* output; // lines joined by "|"
    } rows[] = {
        {"Total: [Sum]", true, "Total: "},
        {"Total: [Sum]", false, "Total: 0"},
        {"[O.\"city\"] and [O.\"amount\" #N0.00]", true, "Xi'an and 12.50"},
        {"[[A]", true, ""},
        {"[[A]", false, "0"},
        {"x [O.\"city\"", true, "x "},
        {"[TwoLines]!", true, "one|two!"},
        {"['a]b']", true, "a]b"},
        {"ends in [", true, "ends in ["},
        {"[Bracketed] stays", true, "[Sum] stays"},
        {"[Unknown]", true, "[UNKNOWN]"},
        {"A\r\n\r\nB", true, "A||B"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        memo->Memo()->SetText(QString::fromUtf8(row.text));
        memo->SetHideZeros(row.hideZeros);
        memo->PrepareContent();
        EXPECT_EQ(Output(), QString::fromUtf8(row.output));
        EXPECT_FALSE(report->NeedAddBreakedVariable) << "set only while a line is expanded";
    }
    // Checks the template of the last row, which prints as "A||B"; the CR LF at its end comes from
    // Text().
    EXPECT_EQ(memo->Memo()->Text(), "A\r\n\r\nB\r\n") << "the template is never changed";
}

TEST_F(MemoExpansion, TextOnlyAndBoundFieldsAreNotExpanded)
{
    memo->Memo()->SetText(QStringLiteral("[Sum]"));
    memo->SetTextOnly(true);
    memo->PrepareContent();
    EXPECT_EQ(Output(), "[Sum]");

    memo->SetTextOnly(false);
    // The memo's text is still "[Sum]" here. With DBFieldOnly on, the bound field replaces it
    // entirely.
    memo->SetDataSet(orders);
    memo->SetDataFieldName(QStringLiteral("city"));
    memo->SetDBFieldOnly(true);
    // Moving to the second row shows that the value is read from the current record when the
    // content is prepared.
    orders->Next();
    memo->PrepareContent();
    EXPECT_EQ(Output(), "Lhasa");
}

TEST_F(MemoExpansion, BlankRowsPrintOnlyWhatShowsAtAppendBlank)
{
    memo->Memo()->SetText(QStringLiteral("Row [O.\"city\"]"));
    report->Flag_TableEmpty = true;
    memo->PrepareContent();
    // No line at all, which differs from one empty line: the fixed text "Row " is left out as
    // well.
    EXPECT_EQ(memo->Memo1()->Count(), 0);
    memo->SetShowAtAppendBlank(true);
    memo->PrepareContent();
    EXPECT_EQ(Output(), "Row Xi'an") << "evaluated as on a data row";
    EXPECT_TRUE(report->Flag_TableEmpty) << "the blank-row state comes back";

    // Off a data band the memo prints, its values blank.
    memo->SetShowAtAppendBlank(false);
    memo->ParentBand = zztest::Place<TRMBandHeader>(page, QStringLiteral("Header"));
    memo->PrepareContent();
    EXPECT_EQ(Output(), "Row ");
}

TEST_F(MemoExpansion, HandlersRunInTheirOrderAndAChangedTextIsNotExpanded)
{
    QStringList calls;
    // Builds a handler that logs its name with the number of arguments and then runs an optional
    // action. It holds calls by reference, so the list has to outlive the memo's use of the
    // handler.
    auto handler = [&calls](const char* name, std::function<void()> action = {}) {
        return platform::TMethod([&calls, name, action](std::vector<Variant>& args) {
            calls << QString::fromLatin1(name) + QLatin1Char(' ') + QString::number(args.size());
            if (action)
                action();
            return Variant();
        });
    };
    memo->Memo()->SetText(QStringLiteral("[Sum]+1"));
    memo->SetHideZeros(false);
    memo->SetOnBeforeCalc(handler("BeforeCalc"));
    memo->SetOnAfterCalc(handler("AfterCalc"));
    memo->SetOnBeforePrint(handler("BeforePrint"));
    report->OnBeforePrint = [&calls, this](platform::TStrings* lines, TRMCustomView* view) {
        calls << QStringLiteral("report %1 %2").arg(view->Name(), lines->Text().trimmed());
    };
    memo->PrepareContent();
    // The report's handler still sees "[Sum]+1", so expansion comes after both print handlers and
    // before AfterCalc. This order is what lets a handler change the text ahead of it.
    EXPECT_EQ(calls, QStringList({"BeforeCalc 1", "BeforePrint 1", "report Memo1 [Sum]+1", "AfterCalc 1"}));
    EXPECT_EQ(Output(), "0+1");

    // The object's handler rewrites the template: its text is the output,
    // unexpanded, and the template comes back.
    calls.clear();
    memo->SetOnBeforePrint(handler("BeforePrint", [this] { memo->Memo()->SetText(QStringLiteral("[Sum] new")); }));
    memo->PrepareContent();
    EXPECT_EQ(Output(), "[Sum] new");
    EXPECT_EQ(memo->Memo()->Text(), "[Sum]+1\r\n");
    EXPECT_EQ(calls.at(2), "report Memo1 [Sum] new") << "the report's handler sees that text";

    // The report's handler changes the output: no expansion either.
    memo->SetOnBeforePrint({});
    // The added line is enough to stop the expansion of the whole output, including the first line
    // that the handler left as it was.
    report->OnBeforePrint = [](platform::TStrings* lines, TRMCustomView*) { lines->Add(QStringLiteral("[Sum]")); };
    memo->PrepareContent();
    EXPECT_EQ(Output(), "[Sum]+1|[Sum]");

    // Output-only objects and later drawing passes run no handler.
    calls.clear();
    // BeforeCalc and AfterCalc are still set on the memo, so an empty log below means that they
    // were skipped and not that they were missing.
    report->OnBeforePrint = nullptr;
    memo->DrawMode = TRMDrawMode::rmdmPart;
    memo->PrepareContent();
    EXPECT_TRUE(calls.isEmpty());
    memo->DrawMode = TRMDrawMode::rmdmAll;
    memo->SetOutputOnly(true);
    memo->PrepareContent();
    EXPECT_TRUE(calls.isEmpty());
    // Without handlers the text is still expanded.
    EXPECT_EQ(Output(), "0+1");
}

TEST_F(MemoExpansion, AHighlightSwapsFontAndFillWhileItsConditionHolds)
{
    memo->Highlight()->SetCondition(QStringLiteral("O.\"amount\" > 10"));
    memo->Highlight()->SetColor(0x00FF00);
    memo->Highlight()->Font()->SetName(QStringLiteral("Arial"));
    memo->SetFillColor(0xFFFFFF);
    // The memo starts with a plain style, so the bold seen during the swap can only come from the
    // highlight's font.
    memo->Font()->SetStyle(0);
    // Compiles the condition, so it must follow SetCondition; the test calls it again after
    // changing the condition below.
    memo->PrepareObject();
    ASSERT_FALSE(memo->CompiledHighlight().isEmpty());

    {
        // The swap lasts as long as this object. Leaving the block puts the memo's own font and
        // fill back, which the checks after it rely on.
        TRMHighlightSwap swap(*memo, true);
        EXPECT_TRUE(swap.Applied());
        EXPECT_EQ(memo->Font()->Name(), "Arial");
        EXPECT_EQ(memo->Font()->Style(), platform::fsBold);
        EXPECT_EQ(memo->FillColor(), 0x00FF00);
    }
    EXPECT_EQ(memo->Font()->Style(), 0);
    EXPECT_EQ(memo->FillColor(), 0xFFFFFF);
    {
        TRMHighlightSwap measuring(*memo, false);
        EXPECT_TRUE(measuring.Applied());
        EXPECT_EQ(memo->FillColor(), 0xFFFFFF) << "measuring keeps the fill";
    }

    orders->Next();
    EXPECT_FALSE(TRMHighlightSwap(*memo, true).Applied()) << "0 is not above 10";
    orders->First();
    // The dataset is back on the row with 12.5, so the blank-row flag alone keeps the highlight
    // away.
    report->Flag_TableEmpty = true;
    EXPECT_FALSE(TRMHighlightSwap(*memo, true).Applied()) << "not on blank rows";
    report->Flag_TableEmpty = false;

    // Multiplying a text that is no number fails when the condition is evaluated. The swap then
    // reports itself as not applied, and the error reaches the test through the report's flags,
    // not as an exception.
    memo->Highlight()->SetCondition(QStringLiteral("'x' * 2"));
    memo->PrepareObject();
    EXPECT_FALSE(TRMHighlightSwap(*memo, true).Applied());
    EXPECT_TRUE(report->ErrorFlag()) << "a failing condition stops the build";
    EXPECT_TRUE(report->Terminated());
}

} // namespace
