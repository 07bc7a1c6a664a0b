/*
 * Runs composite reports end to end and compares the text found on each finished page. NewReport
 * builds small reports whose pages print one text each, the composite prepares them, and Pages
 * turns the outcome into one string per page. The window component owns the reports and the
 * composite, so objects a test does not delete itself go with the fixture. Several tests look at
 * how the composite and its reports share pages and what remains when either side is cleared or
 * freed.
 */
#include "zivurozuzidev/core/engine/composite_report.h"

#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"

#include "prepared_dump.h"
#include "zz_report_fixture.h"

#include <gtest/gtest.h>

// Composite reports: reports one after the other into one document, a
// report continuing on the last page of the one before, pages interleaved,
// already prepared pages shown, and reports and composite freed in either
// order.
namespace {

using namespace zivurozuzidev;

class CompositeReport : public ::testing::Test {
protected:
    CompositeReport() { composite->SetShowProgress(false); }

    // A report of one definition page per text, each printing its text in
    // a title band; the first page may continue on the previous one.
    TRMReport* NewReport(const QString& name, const QStringList& texts, bool printToPrevPage = false,
                         TRMPrinterOrientation orientation = rmpoPortrait)
    {
        // Owned by the window, so a test may drop the pointer; deleting the report earlier is
        // allowed too.
        auto* report = new TRMReport(window.get());
        report->SetName(name);
        report->SetShowProgress(false);
        report->SetShowErrorMsg(false);
        for (int i = 0; i < texts.size(); ++i) {
            auto* page = static_cast<TRMReportPage*>(report->Pages().Add(
                std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, orientation)));
            page->SetMargins(0, 0, 0, 0);
            // Only the first page can join the report before it; the later pages of a report
            // always begin a page of their own.
            page->SetPrintToPrevPage(i == 0 && printToPrevPage);
            auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtReportTitle)));
            band->SetName(name + QStringLiteral("Title%1").arg(i + 1));
            band->SetnmTop(0);
            band->SetnmHeight(10000);
            auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
            memo->SetName(name + QStringLiteral("Text%1").arg(i + 1));
            memo->SetnmLeft(0);
            // Spanning 1000 to 6000, the memo lies inside the title band, which runs from 0 to
            // 10000, so it prints with that band.
            memo->SetnmTop(1000);
            memo->SetnmWidth(30000);
            memo->SetnmHeight(5000);
            memo->Memo()->SetText(texts[i]);
        }
        return report;
    }

    // The texts of the composite's pages, a line per page.
    QStringList Pages(TRMReport* report)
    {
        QStringList pages;
        // The dump has a line starting with "page " for each page, followed by lines for its
        // objects. A page line must come first, because the object lines are appended to the last
        // entry.
        for (const QString& line : zztest::DumpPreparedPages(report).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("page ")))
                pages << QString();
            else if (!line.isEmpty())
                pages.last() += (pages.last().isEmpty() ? QString() : QStringLiteral(" ")) + line.section(QLatin1Char(' '), 6);
        }
        return pages;
    }

    // Declared before the window and therefore destroyed after it, so it is still in place while
    // the reports are being freed.
    zztest::TScopedPrompts prompts;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    // A plain pointer because the window frees the composite; it relies on window being
    // initialized just before it.
    TRMCompositeReport* composite = new TRMCompositeReport(window.get());
};

TEST_F(CompositeReport, ReportsFollowEachOtherAndContinueOnTheSamePaper)
{
    struct Case {
        const char* what;
        bool printToPrevPage;
        TRMPrinterOrientation second;
        QStringList expected;
    };
    // The last two rows both ask to continue on the previous page. With equal paper B1 joins A2,
    // while the landscape page cannot share a portrait one and starts anew.
    const Case cases[] = {
        {"each report on its own pages", false, rmpoPortrait, {"A1", "A2", "B1"}},
        {"continued on the same paper", true, rmpoPortrait, {"A1", "A2 B1"}},
        {"a new page on other paper", true, rmpoLandscape, {"A1", "A2", "B1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves the composite without reports, so each row starts from an empty list.
        composite->ClearReports();
        composite->AddReport(NewReport(QStringLiteral("A"), {QStringLiteral("A1"), QStringLiteral("A2")}));
        composite->AddReport(NewReport(QStringLiteral("B"), {QStringLiteral("B1")}, c.printToPrevPage, c.second));
        ASSERT_TRUE(composite->PrepareReport()) << composite->ErrorMsg().toStdString();
        EXPECT_EQ(Pages(composite), c.expected) << zztest::DumpPreparedPages(composite).toStdString();
        EXPECT_EQ(composite->Reports().size(), 2u);
        for (TRMReport* report : composite->Reports()) {
            EXPECT_EQ(report->MasterReport(), report) << "a report never keeps the composite as its master";
            delete report;
        }
        // Nothing was removed by hand: a report that is freed leaves the composite's list by
        // itself.
        EXPECT_TRUE(composite->Reports().empty());
    }
}

TEST_F(CompositeReport, PagePerPageInterleavesTheReportsPagesInTurn)
{
    TRMReport* a = NewReport(QStringLiteral("A"), {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")});
    TRMReport* b = NewReport(QStringLiteral("B"), {QStringLiteral("B1")});
    composite->AddReport(a);
    composite->AddReport(b);
    // Turned on first so that the next step has something to change: choosing the interleaved mode
    // switches the progress display off.
    composite->SetShowProgress(true);
    composite->SetCompositeMode(TRMCompositeMode::rmPagePerPage);
    EXPECT_FALSE(composite->ShowProgress());
    ASSERT_TRUE(composite->PrepareReport());
    // One page is taken from each report in turn. B has run out after the first round, so A2 and
    // A3 follow one another.
    EXPECT_EQ(Pages(composite), (QStringList{"A1", "B1", "A2", "A3"}));
    EXPECT_EQ(a->EndPages()->Count(), 3) << "the reports keep their own pages";

    // Clearing the composite's pages clears the reports' as well.
    composite->EndPages()->Clear();
    EXPECT_EQ(composite->EndPages()->Count(), 0);
    EXPECT_EQ(a->EndPages()->Count(), 0);
    EXPECT_EQ(b->EndPages()->Count(), 0);
}

TEST_F(CompositeReport, PreparedReportsShowWithoutBeingBuiltAgain)
{
    TRMReport* a = NewReport(QStringLiteral("A"), {QStringLiteral("A1")});
    TRMReport* b = NewReport(QStringLiteral("B"), {QStringLiteral("B1"), QStringLiteral("B2")});
    ASSERT_TRUE(a->PrepareReport());
    ASSERT_TRUE(b->PrepareReport());
    // Changed after the report was prepared: if the composite built it again the page would read
    // "changed", so finding A1 proves that the finished page was used.
    static_cast<TRMView*>(a->FindObject(QStringLiteral("AText1")))->Memo()->SetText(QStringLiteral("changed"));
    composite->AddReport(a);
    composite->AddReport(b);
    composite->SetShowPreparedReports(true);
    ASSERT_TRUE(composite->PrepareReport());
    EXPECT_EQ(Pages(composite), (QStringList{"A1", "B1", "B2"}));
}

// The shown pages are shared: whichever goes first, the other keeps
// readable pages, and nothing is freed twice.
TEST_F(CompositeReport, ReportsAndCompositeMayBeFreedInEitherOrder)
{
    for (const bool reportsFirst : {true, false}) {
        SCOPED_TRACE(reportsFirst ? "reports freed first" : "composite freed first");
        // A composite of its own and not the fixture's, as the test decides when it is deleted.
        auto* shown = new TRMCompositeReport(window.get());
        shown->SetShowProgress(false);
        TRMReport* a = NewReport(QStringLiteral("A"), {QStringLiteral("A1"), QStringLiteral("A2")});
        TRMReport* b = NewReport(QStringLiteral("B"), {QStringLiteral("B1")});
        shown->AddReport(a);
        shown->AddReport(b);
        shown->SetCompositeMode(TRMCompositeMode::rmPagePerPage);
        ASSERT_TRUE(shown->PrepareReport());
        if (reportsFirst) {
            delete a;
            delete b;
            EXPECT_TRUE(shown->Reports().empty());
            // The pages can still be read in full after both reports are gone, so the composite
            // must not depend on the reports for them.
            EXPECT_EQ(Pages(shown), (QStringList{"A1", "B1", "A2"}));
            shown->EndPages()->Clear();
            delete shown;
        } else {
            delete shown;
            // The other way round, each report still has exactly its own pages once the composite
            // that interleaved them is gone.
            EXPECT_EQ(Pages(a), (QStringList{"A1", "A2"}));
            EXPECT_EQ(Pages(b), (QStringList{"B1"}));
            delete a;
            delete b;
        }
    }
}

// With a designer at hand a report opens it; a composite never asks.
TEST_F(CompositeReport, ACompositeHasNothingToDesign)
{
    QStringList asked;
    const TRMDesignerClass previous = RMDesignerClass();
    // Notes which report asks for a designer and returns none, so no designer is opened during the
    // test.
    RMSetDesignerClass([&asked](TRMReport& report) {
        asked << report.Name();
        return std::unique_ptr<TRMKelvoraer>();
    });
    composite->SetName(QStringLiteral("Composite"));
    // Must return false without calling the function above, which is why Composite is missing from
    // the names checked at the end.
    EXPECT_FALSE(composite->DesignReport());
    NewReport(QStringLiteral("A"), {QStringLiteral("A1")})->DesignReport();
    // The function refers to the local list asked, so it has to be replaced before the test ends;
    // the setting is shared with whatever runs later.
    RMSetDesignerClass(previous);
    EXPECT_EQ(asked, QStringList{QStringLiteral("A")});
}

} // namespace
