/*
 * Reads page texts such as "1,3-5" into a TRMPageSelection and compares the picked pages with the
 * expected ones, first on the selection alone and then through an export filter bound to a report
 * with five prepared pages. A selection with nothing added counts as "every page", so the tests
 * check IsEmpty apart from Contains.
 */
#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/core/engine/export_filter.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/report.h"

#include <gtest/gtest.h>

// Page texts read into page selections, and the export filter's page range
// choices.
namespace {

using namespace zivurozuzidev;

// The pages of 1 … upTo a selection takes in.
QList<int> Picked(const TRMPageSelection& selection, int upTo)
{
    QList<int> pages;
    for (int p = 1; p <= upTo; ++p)
        if (selection.Contains(p))
            pages << p;
    return pages;
}

TEST(PageSelection, PageTextsPickTheirPagesAsRangesWithinThePagesThereAre)
{
    struct Case {
        const char* text;
        int lastPage;
        QList<int> pages;
        bool all; // nothing picked: every page is in
    };
    const Case cases[] = {
        {"1,3-5", 6, {1, 3, 4, 5}, false},
        {"7-", 9, {7, 8, 9}, false},
        {" 2 , 4 - 5 ", 6, {2, 4, 5}, false},
        {"5-3", 6, {}, false},
        {"9", 3, {}, false}, // a page past the end picks none, not all
        {"0,-2", 3, {}, false},
        {"", 3, {}, true},
        {"   ", 3, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TRMPageSelection selection;
        selection.AddText(QString::fromUtf8(c.text), c.lastPage);
        // Probing two pages beyond the last one shows whether an open range leaks: "7-" with 9
        // pages is probed up to 11 and must stop at 9.
        EXPECT_EQ(Picked(selection, c.lastPage + 2), c.pages);
        EXPECT_EQ(selection.IsEmpty(), c.all);
    }

    // A huge range stays one range, clipped to the pages.
    TRMPageSelection huge;
    huge.AddText(QStringLiteral("1-999999999"), 3);
    EXPECT_EQ(huge.Ranges(), (std::vector<std::pair<int, int>>{{1, 3}}));
}

TEST(PageSelection, TextThatIsNoPageListIsRefusedAndPicksNothing)
{
    for (const char* text : {"a", "1,,3", "3-x", "1-2-3", "2,", "1;3", "99999999999"}) {
        SCOPED_TRACE(text);
        TRMPageSelection selection;
        // Page 2 is picked beforehand, so a refused text must also leave the earlier pick alone. A
        // text that fails late, such as "1-2-3", may not leave its first pages behind.
        selection.AddText(QStringLiteral("2"), 5);
        EXPECT_THROW(selection.AddText(QString::fromUtf8(text), 5), platform::EConvertError);
        EXPECT_EQ(Picked(selection, 5), QList<int>{2});
    }
}

TEST(ExportFilter, PageRangeChoicesFillTheSelectionFromThePreparedPages)
{
    platform::TComponent owner(nullptr);
    auto* report = new TRMReport(&owner);
    auto* definition = static_cast<TRMReportPage*>(report->Pages().Add(
        std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    for (int i = 0; i < 5; ++i)
        report->EndPages()->Add(definition);
    // The current page is set apart from the ranges typed below, so its number can be told from
    // theirs in the results.
    report->EndPages()->CurPageNo = 5;

    TRMExportFilter filter(nullptr);
    EXPECT_FALSE(filter.ShowDialog());
    EXPECT_EQ(filter.ShowModal(), 1);
    filter.SetParentReport(report);
    filter.SetExportPageRange(3, QStringLiteral("2-4"));
    EXPECT_EQ(Picked(filter.ExportPageList(), 6), QList<int>({2, 3, 4}));
    // Choice 2 brings in page 5, the current one, and the 2-4 of the call before is still there:
    // choices add up.
    filter.SetExportPageRange(2, QString());
    EXPECT_EQ(Picked(filter.ExportPageList(), 6), QList<int>({2, 3, 4, 5}));
    filter.SetExportPageRange(3, QStringLiteral("1-"));
    EXPECT_EQ(Picked(filter.ExportPageList(), 6), QList<int>({1, 2, 3, 4, 5}));
    // Choice 1 drops what was gathered, which gives the empty selection that stands for all pages.
    filter.SetExportPageRange(1, QString());
    EXPECT_TRUE(filter.ExportPageList().IsEmpty());

    filter.SetExportPageRange(3, QStringLiteral("2"));
    filter.OnEndDoc();
    EXPECT_TRUE(filter.ExportPageList().IsEmpty()) << "the selection is for one export";
}

} // namespace
