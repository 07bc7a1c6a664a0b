/*
 * Lays out small reports over in-memory rows and compares a text dump of the finished pages with
 * the layout worked out by hand in the tests. TLoopReport holds the report: its helpers add
 * datasets, which bands find by alias, and bands with their memos, then Build runs the page and
 * dumps the result. A dump line reads class, memo name, left, top, width, height and text, in
 * thousandths of a millimetre. Tops given to the helpers are design positions that put the bands
 * in order; tops in the dump come from stacking what was printed. DataLoops starts and stops the
 * core around each test, and tests with a table of cases make a fresh report for each case, since
 * a page can be built only once.
 */
#include "platform/runtime/typeinfo.h"
#include "platform/runtime/variant.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/report.h"

#include "band_report_fixture.h"
#include "prepared_dump.h"
#include "zz_report_fixture.h"

#include <gtest/gtest.h>

#include <functional>

// The record loops of data bands: masters and their details, repeated and
// skipped records, breaks the data asks for, keep-together blocks and blank
// rows, each shown by the prepared pages a build makes, also after they went
// through a prepared-report file.
namespace {

using namespace zivurozuzidev;
using platform::Variant;
using Kind = TRMBandType;
using Row = QHash<QString, Variant>;

// One report page to build; a band of the page prints its text through one
// memo across its whole height. A page builds once: its objects keep the
// places the build gave them.
class TLoopReport : public zztest::TBandReport {
public:
    // A band with one memo across its whole height showing text (zeros
    // too).
    TRMBand* Band(Kind kind, const QString& name, qint32 top, qint32 height, const QString& text = QString())
    {
        // The base class must be named here: a plain Band call with these four arguments would
        // pick this same method, through its default text, and never return.
        TRMBand* band = TBandReport::Band(kind, name, top, height);
        // The memo takes the band's own top and height, so it fills the band exactly. Its name is
        // the band's name plus "Text", which is why band Row shows up in the dumps as RowText. A
        // band without text gets no memo and so leaves no line in a dump, even though it still
        // takes part in the build.
        if (!text.isEmpty())
            Memo(name + QStringLiteral("Text"), 0, top, 40000, height, text);
        return band;
    }

    TRMMemoView* Memo(const QString& name, qint32 left, qint32 top, qint32 width, qint32 height, const QString& text)
    {
        // This method hides the base's Memo, so the memos Band makes through it get the zero
        // setting as well. Without it an expected 0, such as the last average in the aggregate
        // test, could not be relied on to print.
        TRMMemoView* memo = TBandReport::Memo(name, left, top, width, height, text);
        memo->SetHideZeros(false);
        return memo;
    }

    // A footer of the data band before it, showing End.
    TRMBand* Footer(qint32 top, qint32 height = 5000)
    {
        // Only the test with a master and its details names the data band on the result; the other
        // callers rely on the footer standing right after its data band.
        return Band(Kind::rmbtFooter, QStringLiteral("Footer"), top, height, QStringLiteral("End"));
    }

    // A page header of 3000 showing Page from the second page on.
    void PageHeaderAfterTheFirstPage()
    {
        // On page 1 it takes no room, so rows there start at 0. On later pages whatever follows
        // starts at 3000, which shows in the expected tops after a break.
        Band(Kind::rmbtPageHeader, QStringLiteral("PageHeader"), 0, 3000, QStringLiteral("Page"))
            ->SetPrintOnFirstPage(false);
    }

    // Rows r1 to r3 whose Break is 1 on r3 only.
    void RowsBreakingBeforeTheThird()
    {
        // The condition [Rows."Break"] = 1 therefore turns true once, at r3. Callers that leave
        // the condition empty can use the same rows, and the field then has no effect.
        Rows(QStringLiteral("Rows"),
             {{{"Name", Variant(QStringLiteral("r1"))}, {"Break", Variant(0)}},
              {{"Name", Variant(QStringLiteral("r2"))}, {"Break", Variant(0)}},
              {{"Name", Variant(QStringLiteral("r3"))}, {"Break", Variant(1)}}});
    }

    // Five rows x of 18000 in a data band First at top, which fill the
    // first page (or column); answers their lines of the dump.
    QString FiveTallRows(qint32 top)
    {
        // Five rows of 18000 end at 90000. On a page 105833 high that leaves 15833, room for three
        // bands of 5000 but not four, so callers can tell a run that is split from one that moves
        // as a whole.
        Rows(QStringLiteral("First"), std::vector<Row>(5, Row{{"Name", Variant(QStringLiteral("x"))}}));
        Data(QStringLiteral("First"), QStringLiteral("First"), top, 18000, QStringLiteral("[First.\"Name\"]"));
        QString lines = QStringLiteral("page 1\n");
        // The printed rows start at 0 whatever top was passed, because the callers print nothing
        // above them on the first page.
        for (int i = 0; i < 5; ++i)
            lines += QStringLiteral("TRMMemoView FirstText 0 %1 40000 18000 x\n").arg(i * 18000);
        // The text ends without a closing page, so a caller can append either more lines of page 1
        // or a new page heading.
        return lines;
    }

    // The alias also serves as the dataset's name.
    TRMDataset* Rows(const QString& alias, std::vector<Row> rows)
    {
        // The field list is taken from the first record alone, so that record has to carry every
        // field the report reads. It must be read before the rows are moved away below. With no
        // records the dataset gets no fields either.
        QStringList fields;
        if (!rows.empty())
            fields = rows.front().keys();
        return zztest::MakeRowsDataset(window.get(), alias, alias, std::move(rows), fields);
    }

    // Rows of one field, Name.
    TRMDataset* Names(const QString& alias, const QStringList& names)
    {
        // An empty list gives a dataset without records, which is how the test of an empty data
        // band gets its data.
        std::vector<Row> rows;
        for (const QString& name : names)
            rows.push_back({{QStringLiteral("Name"), Variant(name)}});
        return Rows(alias, std::move(rows));
    }

    // A master-data band over the dataset of that alias.
    TRMBand* Data(const QString& name, const QString& alias, qint32 top, qint32 height, const QString& text)
    {
        // The band is tied to its data by alias only.
        TRMBand* band = Band(Kind::rmbtMasterData, name, top, height, text);
        band->SetDataSetName(alias);
        return band;
    }

    // Items per record of the master dataset: the detail's rows follow the
    // master's current record.
    TRMDataset* Details(const QString& alias, TRMDataset* master, std::vector<QStringList> items)
    {
        // The handlers below keep the master's pointer and their own copies of the items, so the
        // caller's list may go away but the master has to live as long as this dataset is read.
        auto* dataset = new TRMUserDataset(window.get());
        dataset->SetName(alias);
        dataset->SetAliasName(alias);
        dataset->FieldList().Add(QStringLiteral("Item"));
        // The end is worked out anew from the master's position on every call. For lists of two,
        // no and one item, master record 0 ends the details at record 2, and master record 1 ends
        // them at once because 0 >= 0. The range check on the owner comes first so that the list
        // is never indexed with a master that stands before its first or past its last record.
        dataset->OnCheckEOF = [master, items](TRMDataset& sender, bool& eof) {
            const int owner = master->RecordNo();
            eof = owner < 0 || owner >= int(items.size()) || sender.RecordNo() >= items[size_t(owner)].size();
        };
        // Neither this handler nor the next checks its indexes, so both may be called only while
        // the end check above answers false.
        dataset->OnGetFieldValue = [master, items](TRMDataset& sender, const QString&, Variant& value) {
            value = Variant(items[size_t(master->RecordNo())][sender.RecordNo()]);
        };
        dataset->OnGetFieldDisplayText = [master, items](TRMDataset& sender, const QString&, QString& text) {
            text = items[size_t(master->RecordNo())][sender.RecordNo()];
        };
        return dataset;
    }

    // Builds the page once as the driver does and dumps the pages; the
    // dump after a prepared-report file must be the same.
    QString Build()
    {
        // The three calls must run in this order. The dump is taken after the page is unprepared,
        // so it shows what was stored in the prepared pages and not the state of the design page.
        page->PreparePage();
        page->BuildPage();
        page->UnpreparePage();
        const QString dump = zztest::DumpPreparedPages(report);
        // A difference here is reported without ending the test, so the caller's own comparison
        // with the expected layout still runs.
        EXPECT_EQ(zztest::DumpAfterFileRoundTrip(report), dump);
        return dump;
    }
};

// The standard functions (the aggregates among them) are the program's.
class DataLoops : public ::testing::Test {
protected:
    // Runs before each test and not once for the whole group, so a test starts with a newly
    // started core and the shutdown must leave it able to start again.
    void SetUp() override { RMCoreStartup(); }
    void TearDown() override { RMCoreShutdown(); }
    zztest::TScopedPrompts prompts;
};

// Orders A, B and C with two, no and one item.
TEST_F(DataLoops, AMasterWithoutDetailsPrintsOnlyWhenItAsksTo)
{
    // B is the order without items. When it is dropped it is left out of the line counter too, so
    // C shows 2; when it is printed, B takes 2 and C shows 3, with everything after B one band of
    // 5000 lower.
    const struct {
        const char* what;
        bool printIfSubsetEmpty;
        const char* dump;
    } cases[] = {
        {"dropped", false,
         "page 1\n"
         "TRMMemoView HeaderText 0 0 40000 5000 Orders\n"
         "TRMMemoView OrderText 0 5000 40000 5000 A 1\n"
         "TRMMemoView ItemText 0 10000 40000 5000 a1\n"
         "TRMMemoView ItemText 0 15000 40000 5000 a2\n"
         "TRMMemoView OrderText 0 20000 40000 5000 C 2\n"
         "TRMMemoView ItemText 0 25000 40000 5000 c1\n"
         "TRMMemoView FooterText 0 30000 40000 5000 End\n"},
        {"printed", true,
         "page 1\n"
         "TRMMemoView HeaderText 0 0 40000 5000 Orders\n"
         "TRMMemoView OrderText 0 5000 40000 5000 A 1\n"
         "TRMMemoView ItemText 0 10000 40000 5000 a1\n"
         "TRMMemoView ItemText 0 15000 40000 5000 a2\n"
         "TRMMemoView OrderText 0 20000 40000 5000 B 2\n"
         "TRMMemoView OrderText 0 25000 40000 5000 C 3\n"
         "TRMMemoView ItemText 0 30000 40000 5000 c1\n"
         "TRMMemoView FooterText 0 35000 40000 5000 End\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new report for each case, because the objects of a built page keep the places the
        // build gave them.
        TLoopReport r;
        TRMDataset* orders = r.Rows(QStringLiteral("Orders"),
                                    {{{"Order", Variant(QStringLiteral("A"))}},
                                     {{"Order", Variant(QStringLiteral("B"))}},
                                     {{"Order", Variant(QStringLiteral("C"))}}});
        // The lists are matched to the orders by record number: the first belongs to A, the empty
        // one to B and the last to C.
        r.Details(QStringLiteral("Items"), orders, {{"a1", "a2"}, {}, {"c1"}});
        r.Band(Kind::rmbtHeader, QStringLiteral("Header"), 0, 5000, QStringLiteral("Orders"));
        TRMBand* order = r.Data(QStringLiteral("Order"), QStringLiteral("Orders"), 10000, 5000,
                                QStringLiteral("[Orders.\"Order\"] [_RM_Line]"));
        order->SetPrintIfSubsetEmpty(c.printIfSubsetEmpty);
        r.Band(Kind::rmbtDetailData, QStringLiteral("Item"), 20000, 5000, QStringLiteral("[Items.\"Item\"]"))
            ->SetDataSetName(QStringLiteral("Items"));
        // The band just before this footer is the detail, so the master has to be named. End then
        // prints once after the last order and not after the items of each order.
        r.Footer(30000)
            ->SetDataBandName(QStringLiteral("Order"));
        EXPECT_EQ(r.Build(), QString::fromUtf8(c.dump));
    }
}

// A data band over no rows between its header and footer.
TEST_F(DataLoops, ADataBandWithoutRowsPrintsItsHeaderAndFooterOnlyWhenAsked)
{
    // Header and footer follow the flag together, and the row itself prints in neither case. The
    // page is there either way, so the dump is never empty: without the flag it is the bare page
    // heading.
    for (const bool printIfEmpty : {false, true}) {
        SCOPED_TRACE(printIfEmpty);
        TLoopReport r;
        r.Names(QStringLiteral("Rows"), {});
        r.Band(Kind::rmbtHeader, QStringLiteral("Header"), 0, 5000, QStringLiteral("Rows"));
        r.Data(QStringLiteral("Row"), QStringLiteral("Rows"), 10000, 5000, QStringLiteral("[Rows.\"Name\"]"))
            ->SetPrintIfEmpty(printIfEmpty);
        r.Footer(20000);
        EXPECT_EQ(r.Build(),
                  printIfEmpty ? QStringLiteral("page 1\n"
                                                "TRMMemoView HeaderText 0 0 40000 5000 Rows\n"
                                                "TRMMemoView FooterText 0 5000 40000 5000 End\n")
                               : QStringLiteral("page 1\n"));
    }
}

// Rows r1 to r4 whose Flag is true, Null, false and true.
TEST_F(DataLoops, RecordsRepeatOrAreLeftOutByTheirConditions)
{
    // The number after the name is _RM_Line, which counts printed rows and not records. In the
    // first case r3 is left out and r4 shows 3; in the second r2 takes 2, 3 and 4, so r3 shows 5
    // and the six rows end at 30000.
    const struct {
        const char* what;
        const char* printCondition;
        // Record numbers start at 0, so 1 stands for r2.
        int repeatRecord; // -1 none
        const char* dump;
    } cases[] = {
        // Null prints; false leaves the record out of the counters too.
        {"print condition", "[Rows.\"Flag\"]", -1,
         "page 1\n"
         "TRMMemoView RowText 0 0 40000 5000 r1 1\n"
         "TRMMemoView RowText 0 5000 40000 5000 r2 2\n"
         "TRMMemoView RowText 0 10000 40000 5000 r4 3\n"},
        // The record prints three times; the dataset moves on once.
        {"printed three times", "", 1,
         "page 1\n"
         "TRMMemoView RowText 0 0 40000 5000 r1 1\n"
         "TRMMemoView RowText 0 5000 40000 5000 r2 2\n"
         "TRMMemoView RowText 0 10000 40000 5000 r2 3\n"
         "TRMMemoView RowText 0 15000 40000 5000 r2 4\n"
         "TRMMemoView RowText 0 20000 40000 5000 r3 5\n"
         "TRMMemoView RowText 0 25000 40000 5000 r4 6\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLoopReport r;
        TRMDataset* rows = r.Rows(QStringLiteral("Rows"),
                                  {{{"Name", Variant(QStringLiteral("r1"))}, {"Flag", Variant(true)}},
                                   {{"Name", Variant(QStringLiteral("r2"))}, {"Flag", Variant::Null()}},
                                   {{"Name", Variant(QStringLiteral("r3"))}, {"Flag", Variant(false)}},
                                   {{"Name", Variant(QStringLiteral("r4"))}, {"Flag", Variant(true)}}});
        TRMBand* band = r.Data(QStringLiteral("Row"), QStringLiteral("Rows"), 0, 5000,
                               QStringLiteral("[Rows.\"Name\"] [_RM_Line]"));
        // On a data band the group condition decides whether a record prints. An empty text lets
        // all of them through, as the second case needs.
        band->SetGroupCondition(QString::fromUtf8(c.printCondition));
        // Counts how often the handler below is asked, to tell a call for each record from a call
        // for each print.
        int calls = 0;
        if (c.repeatRecord >= 0)
            band->SetOnBeforePrintRecord(platform::TMethod([&, rows](std::vector<Variant>& arguments) {
                ++calls;
                // The argument is the number of times to print the record. It has to arrive as 1
                // for r3 and r4 too, so the 3 set for r2 must not be carried over to the next
                // record.
                EXPECT_EQ(arguments.at(0).AsInteger(), 1);
                if (rows->RecordNo() == c.repeatRecord)
                    arguments[0] = Variant(3);
                return Variant();
            }));
        EXPECT_EQ(r.Build(), QString::fromUtf8(c.dump));
        // Four records give four calls although six rows print: repeating r2 does not ask the
        // handler again.
        EXPECT_EQ(calls, c.repeatRecord >= 0 ? 4 : 0);
    }
}

// Rows r1 to r3 under a header that is printed again on every new page;
// r3 asks for a new page before it.
TEST_F(DataLoops, TheDataBreaksThePageBetweenRecordsButNotAfterTheLast)
{
    // Three records with a break after each still make three pages, not four, so the footer stays
    // below r3. On a new page the page header takes 0 to 3000 and the repeated header 3000 to
    // 8000, which puts the row at 8000.
    const struct {
        const char* what;
        bool newPageAfter;
        const char* newPageCondition;
        const char* dump;
    } cases[] = {
        {"after every record", true, "",
         "page 1\n"
         "TRMMemoView HeaderText 0 0 40000 5000 Rows\n"
         "TRMMemoView RowText 0 5000 40000 5000 r1\n"
         "page 2\n"
         "TRMMemoView PageHeaderText 0 0 40000 3000 Page\n"
         "TRMMemoView HeaderText 0 3000 40000 5000 Rows\n"
         "TRMMemoView RowText 0 8000 40000 5000 r2\n"
         "page 3\n"
         "TRMMemoView PageHeaderText 0 0 40000 3000 Page\n"
         "TRMMemoView HeaderText 0 3000 40000 5000 Rows\n"
         "TRMMemoView RowText 0 8000 40000 5000 r3\n"
         "TRMMemoView FooterText 0 13000 40000 5000 End\n"},
        {"by condition", false, "[Rows.\"Break\"] = 1",
         "page 1\n"
         "TRMMemoView HeaderText 0 0 40000 5000 Rows\n"
         "TRMMemoView RowText 0 5000 40000 5000 r1\n"
         "TRMMemoView RowText 0 10000 40000 5000 r2\n"
         "page 2\n"
         "TRMMemoView PageHeaderText 0 0 40000 3000 Page\n"
         "TRMMemoView HeaderText 0 3000 40000 5000 Rows\n"
         "TRMMemoView RowText 0 8000 40000 5000 r3\n"
         "TRMMemoView FooterText 0 13000 40000 5000 End\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLoopReport r;
        r.RowsBreakingBeforeTheThird();
        r.PageHeaderAfterTheFirstPage();
        // Without the reprint the rows on later pages would move up to 3000, directly below the
        // page header, as they do in the keep-together tests.
        r.Band(Kind::rmbtHeader, QStringLiteral("Header"), 10000, 5000, QStringLiteral("Rows"))
            ->SetReprintOnNewPage(true);
        TRMBand* band =
            r.Data(QStringLiteral("Row"), QStringLiteral("Rows"), 20000, 5000, QStringLiteral("[Rows.\"Name\"]"));
        // Only one of these two settings is active in each case, so a break in the dump has a
        // single possible cause.
        band->SetNewPageAfter(c.newPageAfter);
        band->SetNewPageCondition(QString::fromUtf8(c.newPageCondition));
        r.Footer(30000);
        EXPECT_EQ(r.Build(), QString::fromUtf8(c.dump));
    }
}

// The rows x and y, then a second data band (header, r1 to r3, footer) kept
// together; r3 asks for a new page before it. Each row makes an outline
// entry.
TEST_F(DataLoops, AForcedBreakTakesAnOpenKeepTogetherBlockToTheNewPage)
{
    // When kept, the header, r1 and r2 have already been placed below y when r3 asks for its page,
    // and all of them must leave page 1 again. When not kept, they stay and only r3 and the footer
    // go on. The header is not set to reprint, so on page 2 it appears only when the block moved.
    const struct {
        const char* what;
        bool keepTogether;
        const char* dump;
        // Page indexes start at 0 and the tops are rounded at 96 pixels to the inch: 8000 is 30.2
        // and becomes 30, 15000 is 56.7 and becomes 57. A moved row therefore has to change both
        // its page index and its top.
        const char* outlines; // caption, page index, top in pixels, level
    } cases[] = {
        {"kept together", true,
         "page 1\n"
         "TRMMemoView FirstText 0 0 40000 5000 x\n"
         "TRMMemoView FirstText 0 5000 40000 5000 y\n"
         "page 2\n"
         "TRMMemoView PageHeaderText 0 0 40000 3000 Page\n"
         "TRMMemoView HeaderText 0 3000 40000 5000 Rows\n"
         "TRMMemoView RowText 0 8000 40000 5000 r1\n"
         "TRMMemoView RowText 0 13000 40000 5000 r2\n"
         "TRMMemoView RowText 0 18000 40000 5000 r3\n"
         "TRMMemoView FooterText 0 23000 40000 5000 End\n",
         // The moved rows' entries follow them to the new page.
         "r1 1 30 0\nr2 1 49 0\nr3 1 68 0\n"},
        {"not kept", false,
         "page 1\n"
         "TRMMemoView FirstText 0 0 40000 5000 x\n"
         "TRMMemoView FirstText 0 5000 40000 5000 y\n"
         "TRMMemoView HeaderText 0 10000 40000 5000 Rows\n"
         "TRMMemoView RowText 0 15000 40000 5000 r1\n"
         "TRMMemoView RowText 0 20000 40000 5000 r2\n"
         "page 2\n"
         "TRMMemoView PageHeaderText 0 0 40000 3000 Page\n"
         "TRMMemoView RowText 0 3000 40000 5000 r3\n"
         "TRMMemoView FooterText 0 8000 40000 5000 End\n",
         "r1 0 57 0\nr2 0 76 0\nr3 1 11 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLoopReport r;
        r.Names(QStringLiteral("First"), {QStringLiteral("x"), QStringLiteral("y")});
        r.RowsBreakingBeforeTheThird();
        r.PageHeaderAfterTheFirstPage();
        r.Data(QStringLiteral("First"), QStringLiteral("First"), 5000, 5000, QStringLiteral("[First.\"Name\"]"));
        // Naming the data band ties the header to the second band and not to First, which stands
        // right above it.
        r.Band(Kind::rmbtHeader, QStringLiteral("Header"), 10000, 5000, QStringLiteral("Rows"))
            ->SetDataBandName(QStringLiteral("Row"));
        TRMBand* band =
            r.Data(QStringLiteral("Row"), QStringLiteral("Rows"), 20000, 5000, QStringLiteral("[Rows.\"Name\"]"));
        band->SetKeepTogether(c.keepTogether);
        band->SetNewPageCondition(QStringLiteral("[Rows.\"Break\"] = 1"));
        // The outline text is an expression and takes no brackets, unlike a memo's text. Only this
        // band sets it, so x and y make no entries.
        band->SetOutlineText(QStringLiteral("Rows.\"Name\""));
        r.Footer(30000);
        EXPECT_EQ(r.Build(), QString::fromUtf8(c.dump));
        // The outline text separates its fields with character 1 and may end lines with a carriage
        // return and a line feed. Both are normalised here so that the expected text can be
        // written with spaces and plain line ends.
        EXPECT_EQ(r.report->EndPages()->OutLines().Text().replace(QChar(1), QLatin1Char(' ')).remove(QLatin1Char('\r')),
                  QString::fromUtf8(c.outlines));
    }
}

// Five rows of 18 mm, then a second data band (header, r1 to r3, footer)
// that no longer fits below them.
TEST_F(DataLoops, ARunKeptTogetherThatDoesNotFitMovesWholeToTheNextPage)
{
    // Header, three rows and footer need 25000, but only 15833 is left below the tall rows. Not
    // kept, the header and two rows still fit and end at 105000, and r3 is the first that does
    // not. Here the lack of room causes the move, not a condition on the data.
    const struct {
        const char* what;
        bool keepTogether;
        const char* second; // the second band's lines
    } cases[] = {
        {"kept together", true,
         "page 2\n"
         "TRMMemoView PageHeaderText 0 0 40000 3000 Page\n"
         "TRMMemoView HeaderText 0 3000 40000 5000 Rows\n"
         "TRMMemoView RowText 0 8000 40000 5000 r1\n"
         "TRMMemoView RowText 0 13000 40000 5000 r2\n"
         "TRMMemoView RowText 0 18000 40000 5000 r3\n"
         "TRMMemoView FooterText 0 23000 40000 5000 End\n"},
        {"not kept", false,
         "TRMMemoView HeaderText 0 90000 40000 5000 Rows\n"
         "TRMMemoView RowText 0 95000 40000 5000 r1\n"
         "TRMMemoView RowText 0 100000 40000 5000 r2\n"
         "page 2\n"
         "TRMMemoView PageHeaderText 0 0 40000 3000 Page\n"
         "TRMMemoView RowText 0 3000 40000 5000 r3\n"
         "TRMMemoView FooterText 0 8000 40000 5000 End\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLoopReport r;
        r.Names(QStringLiteral("Rows"), {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")});
        r.PageHeaderAfterTheFirstPage();
        // The design top of 5000 keeps the tall rows below the page header, which takes up 0 to
        // 3000 of the design.
        const QString first = r.FiveTallRows(5000);
        r.Band(Kind::rmbtHeader, QStringLiteral("Header"), 30000, 5000, QStringLiteral("Rows"))
            ->SetDataBandName(QStringLiteral("Row"));
        TRMBand* band =
            r.Data(QStringLiteral("Row"), QStringLiteral("Rows"), 40000, 5000, QStringLiteral("[Rows.\"Name\"]"));
        band->SetKeepTogether(c.keepTogether);
        r.Footer(50000);
        EXPECT_EQ(r.Build(), first + QString::fromUtf8(c.second));
    }
}

// Two page columns: five rows of 18 mm fill the first, and a run kept
// together moves whole to the top of the second.
TEST_F(DataLoops, ARunKeptTogetherMovesToTheNextPageColumn)
{
    // Header, two rows and footer need 20000, more than the 15833 left in the first column. The
    // dump gets no second page heading, because the next column is still on page 1.
    TLoopReport r;
    r.page->SetColumnCount(2);
    r.Names(QStringLiteral("Rows"), {QStringLiteral("r1"), QStringLiteral("r2")});
    const QString first = r.FiveTallRows(0);
    r.Band(Kind::rmbtHeader, QStringLiteral("Header"), 30000, 5000, QStringLiteral("Rows"))
        ->SetDataBandName(QStringLiteral("Row"));
    r.Data(QStringLiteral("Row"), QStringLiteral("Rows"), 40000, 5000, QStringLiteral("[Rows.\"Name\"]"))
        ->SetKeepTogether(true);
    r.Footer(50000);
    const QString dump = r.Build();
    // The second column starts a column's width (and gap) to the right.
    const qint32 column = r.page->mmColumnWidth + r.page->mmColumnGap();
    // The run can only be told from one left in the first column if the shift is real. It also has
    // to exceed the memo width of 40000, or the two columns would overlap. If it does not, the
    // test stops before comparing.
    ASSERT_GT(column, 40000);
    // Each %1 in the text is replaced by the same left position, while the tops start again from 0
    // in the new column.
    EXPECT_EQ(dump,
              first
                  + QStringLiteral("TRMMemoView HeaderText %1 0 40000 5000 Rows\n"
                                   "TRMMemoView RowText %1 5000 40000 5000 r1\n"
                                   "TRMMemoView RowText %1 10000 40000 5000 r2\n"
                                   "TRMMemoView FooterText %1 15000 40000 5000 End\n")
                        .arg(column));
}

// Five rows of 20 mm fill the page; their footer of 10 mm does not fit
// below them.
TEST_F(DataLoops, KeepFooterTakesTheLastRecordAlongWithTheFooter)
{
    // The rows end at 100000 and leave 5833, too little for the footer of 10000. Kept, r5 moves
    // along and the footer prints below it at 20000; not kept, r5 stays on page 1 and the footer
    // stands alone at the top of page 2.
    const struct {
        const char* what;
        bool groupFooter;
        bool keepFooter;
    } cases[] = {
        {"data footer", false, true},
        {"group footer", true, true},
        {"data footer not kept", false, false},
        {"group footer not kept", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLoopReport r;
        r.Names(QStringLiteral("Rows"),
                {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3"), QStringLiteral("r4"),
                 QStringLiteral("r5")});
        TRMBand* band =
            r.Data(QStringLiteral("Row"), QStringLiteral("Rows"), 10000, 20000, QStringLiteral("[Rows.\"Name\"]"));
        if (c.groupFooter) {
            TRMBand* group = r.Band(Kind::rmbtGroupHeader, QStringLiteral("Group"), 0, 0);
            // A constant condition never changes, so all five rows form one group and its footer
            // prints once, at the same place as a data footer would.
            group->SetGroupCondition(QStringLiteral("1"));
            // For a group footer the setting belongs to the group header; for a data footer, in
            // the other branch, it belongs to the data band.
            group->SetKeepFooter(c.keepFooter);
            r.Band(Kind::rmbtGroupFooter, QStringLiteral("Footer"), 40000, 10000, QStringLiteral("End"));
        } else {
            band->SetKeepFooter(c.keepFooter);
            r.Footer(40000, 10000);
        }
        QString expected = QStringLiteral("page 1\n");
        for (int i = 1; i <= 5; ++i) {
            // The page heading goes in before r5, whose top then restarts at 0 where it would
            // otherwise be 4 * 20000 = 80000.
            if (i == 5 && c.keepFooter)
                expected += QStringLiteral("page 2\n");
            expected += QStringLiteral("TRMMemoView RowText 0 %1 40000 20000 r%2\n")
                            .arg(i == 5 && c.keepFooter ? 0 : (i - 1) * 20000)
                            .arg(i);
        }
        expected += c.keepFooter ? QStringLiteral("TRMMemoView FooterText 0 20000 40000 10000 End\n")
                                 : QStringLiteral("page 2\nTRMMemoView FooterText 0 0 40000 10000 End\n");
        EXPECT_EQ(r.Build(), expected);
    }
}

// Rows r1 to r4 whose band fills the page with blank rows before its
// footer.
TEST_F(DataLoops, BlankRowsFillThePageDownToTheFooter)
{
    // In the first case four records and six blanks make ten lines, so the footer stands at 50000
    // even though more rows would fit. In the second, one blank ends at 100000 and the footer at
    // 105000; another blank would end at 120000, past the page. A blank row prints its memo with
    // empty text, so its line ends in a space.
    const struct {
        const char* what;
        qint32 height;
        // With 0 the number of rows is set by the room left on the page and not by a fixed count.
        int linesPerPage;
        const char* dump;
    } cases[] = {
        {"ten lines a page", 5000, 10,
         "page 1\n"
         "TRMMemoView RowText 0 0 40000 5000 r1\n"
         "TRMMemoView RowText 0 5000 40000 5000 r2\n"
         "TRMMemoView RowText 0 10000 40000 5000 r3\n"
         "TRMMemoView RowText 0 15000 40000 5000 r4\n"
         "TRMMemoView RowText 0 20000 40000 5000 \n"
         "TRMMemoView RowText 0 25000 40000 5000 \n"
         "TRMMemoView RowText 0 30000 40000 5000 \n"
         "TRMMemoView RowText 0 35000 40000 5000 \n"
         "TRMMemoView RowText 0 40000 40000 5000 \n"
         "TRMMemoView RowText 0 45000 40000 5000 \n"
         "TRMMemoView FooterText 0 50000 40000 5000 End\n"},
        // Rows go on while the footer still fits below them (the page is
        // 105833 high): none spills onto a page of its own.
        {"as many as fit", 20000, 0,
         "page 1\n"
         "TRMMemoView RowText 0 0 40000 20000 r1\n"
         "TRMMemoView RowText 0 20000 40000 20000 r2\n"
         "TRMMemoView RowText 0 40000 40000 20000 r3\n"
         "TRMMemoView RowText 0 60000 40000 20000 r4\n"
         "TRMMemoView RowText 0 80000 40000 20000 \n"
         "TRMMemoView FooterText 0 100000 40000 5000 End\n"},
        // A row of no height adds nothing: one is printed, then no more.
        {"band of no height", 0, 0,
         "page 1\n"
         "TRMMemoView RowText 0 0 40000 0 r1\n"
         "TRMMemoView RowText 0 0 40000 0 r2\n"
         "TRMMemoView RowText 0 0 40000 0 r3\n"
         "TRMMemoView RowText 0 0 40000 0 r4\n"
         "TRMMemoView RowText 0 0 40000 0 \n"
         "TRMMemoView FooterText 0 0 40000 5000 End\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLoopReport r;
        r.Names(QStringLiteral("Rows"),
                {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3"), QStringLiteral("r4")});
        TRMBand* band =
            r.Data(QStringLiteral("Row"), QStringLiteral("Rows"), 0, c.height, QStringLiteral("[Rows.\"Name\"]"));
        band->SetAutoAppendBlank(true);
        band->SetLinesPerPage(c.linesPerPage);
        r.Footer(30000);
        EXPECT_EQ(r.Build(), QString::fromUtf8(c.dump));
    }
}

// Regions and cities: N Harbin 1, N Harbin 2, N Changchun 3, S Guangzhou 4.
// A dataset past its last row reads Null, which the footers at the end of
// the data show.
TEST_F(DataLoops, GroupFootersPrintInnermostFirstOnTheGroupsLastRecord)
{
    // Between Changchun and Guangzhou both groups change: the city's footer closes first, then the
    // region's, and then the headers open from the outside in. A footer in the middle of the data
    // still shows the name of the group it closes, not that of the next record.
    const struct {
        const char* what;
        bool newPageAfterRegion;
        const char* dump;
    } cases[] = {
        {"one page", false,
         "page 1\n"
         "TRMMemoView RegionText 0 0 40000 3000 N\n"
         "TRMMemoView CityText 0 3000 40000 3000 Harbin\n"
         "TRMMemoView RowText 0 6000 40000 3000 1\n"
         "TRMMemoView RowText 0 9000 40000 3000 2\n"
         "TRMMemoView CityEndText 0 12000 40000 3000 end Harbin\n"
         "TRMMemoView CityText 0 15000 40000 3000 Changchun\n"
         "TRMMemoView RowText 0 18000 40000 3000 3\n"
         "TRMMemoView CityEndText 0 21000 40000 3000 end Changchun\n"
         "TRMMemoView RegionEndText 0 24000 40000 3000 end N\n"
         "TRMMemoView RegionText 0 27000 40000 3000 S\n"
         "TRMMemoView CityText 0 30000 40000 3000 Guangzhou\n"
         "TRMMemoView RowText 0 33000 40000 3000 4\n"
         "TRMMemoView CityEndText 0 36000 40000 3000 end \n"
         "TRMMemoView RegionEndText 0 39000 40000 3000 end \n"},
        // Between regions, not before the first.
        {"a page per region", true,
         "page 1\n"
         "TRMMemoView RegionText 0 0 40000 3000 N\n"
         "TRMMemoView CityText 0 3000 40000 3000 Harbin\n"
         "TRMMemoView RowText 0 6000 40000 3000 1\n"
         "TRMMemoView RowText 0 9000 40000 3000 2\n"
         "TRMMemoView CityEndText 0 12000 40000 3000 end Harbin\n"
         "TRMMemoView CityText 0 15000 40000 3000 Changchun\n"
         "TRMMemoView RowText 0 18000 40000 3000 3\n"
         "TRMMemoView CityEndText 0 21000 40000 3000 end Changchun\n"
         "TRMMemoView RegionEndText 0 24000 40000 3000 end N\n"
         "page 2\n"
         "TRMMemoView RegionText 0 0 40000 3000 S\n"
         "TRMMemoView CityText 0 3000 40000 3000 Guangzhou\n"
         "TRMMemoView RowText 0 6000 40000 3000 4\n"
         "TRMMemoView CityEndText 0 9000 40000 3000 end \n"
         "TRMMemoView RegionEndText 0 12000 40000 3000 end \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLoopReport r;
        // Builds one record. Groups form from neighbouring records with equal values, so the rows
        // below have to be listed with each region and city together.
        const auto row = [](const char* region, const char* city, int v) {
            return Row{{"Region", Variant(QString::fromUtf8(region))},
                       {"City", Variant(QString::fromUtf8(city))},
                       {"V", Variant(v)}};
        };
        r.Rows(QStringLiteral("Rows"),
               {row("N", "Harbin", 1), row("N", "Harbin", 2), row("N", "Changchun", 3), row("S", "Guangzhou", 4)});
        // Region stands above City, and their footers below the data stand in the reverse order.
        // This nesting makes Region the outer group.
        TRMBand* region =
            r.Band(Kind::rmbtGroupHeader, QStringLiteral("Region"), 0, 3000, QStringLiteral("[Rows.\"Region\"]"));
        region->SetGroupCondition(QStringLiteral("Rows.\"Region\""));
        // Set on the group header, the break falls after the whole group with its footers. The
        // last region gets none, so the second case ends on page 2.
        region->SetNewPageAfter(c.newPageAfterRegion);
        r.Band(Kind::rmbtGroupHeader, QStringLiteral("City"), 5000, 3000, QStringLiteral("[Rows.\"City\"]"))
            ->SetGroupCondition(QStringLiteral("Rows.\"City\""));
        r.Data(QStringLiteral("Row"), QStringLiteral("Rows"), 10000, 3000, QStringLiteral("[Rows.\"V\"]"));
        r.Band(Kind::rmbtGroupFooter, QStringLiteral("CityEnd"), 15000, 3000, QStringLiteral("end [Rows.\"City\"]"));
        r.Band(Kind::rmbtGroupFooter, QStringLiteral("RegionEnd"), 20000, 3000,
               QStringLiteral("end [Rows.\"Region\"]"));
        EXPECT_EQ(r.Build(), QString::fromUtf8(c.dump));
    }
}

// Groups of 4 and 2 rows, ten lines a page.
TEST_F(DataLoops, BlankRowsFillEachGroupToTheLinesOfAPage)
{
    // The ten lines are counted anew for each group: the first gets six blanks and the second
    // eight. With header and footer a group is 12 * 3000 = 36000 high, so both fit on one page and
    // no page break disturbs the tops.
    TLoopReport r;
    r.Rows(QStringLiteral("Rows"),
           {{{"G", Variant(1)}, {"V", Variant(1)}},
            {{"G", Variant(1)}, {"V", Variant(2)}},
            {{"G", Variant(1)}, {"V", Variant(3)}},
            {{"G", Variant(1)}, {"V", Variant(4)}},
            {{"G", Variant(2)}, {"V", Variant(5)}},
            {{"G", Variant(2)}, {"V", Variant(6)}}});
    r.Band(Kind::rmbtGroupHeader, QStringLiteral("Group"), 0, 3000, QStringLiteral("group [Rows.\"G\"]"))
        ->SetGroupCondition(QStringLiteral("Rows.\"G\""));
    TRMBand* band = r.Data(QStringLiteral("Row"), QStringLiteral("Rows"), 5000, 3000, QStringLiteral("[Rows.\"V\"]"));
    band->SetAutoAppendBlank(true);
    band->SetLinesPerPage(10);
    r.Band(Kind::rmbtGroupFooter, QStringLiteral("GroupEnd"), 10000, 3000, QStringLiteral("end"));
    QStringList expected{QStringLiteral("page 1")};
    qint32 y = 0;
    // Adds one expected line and moves y on by the common height of 3000. The calls below must
    // therefore come in printing order.
    const auto line = [&](const QString& name, const QString& text) {
        expected << QStringLiteral("TRMMemoView %1Text 0 %2 40000 3000 %3").arg(name).arg(y).arg(text);
        y += 3000;
    };
    for (const auto& [group, values] :
         {std::pair{1, QStringList{"1", "2", "3", "4"}}, std::pair{2, QStringList{"5", "6"}}}) {
        line(QStringLiteral("Group"), QStringLiteral("group %1").arg(group));
        // Positions past the group's own values stand for the blank rows, whose text is empty.
        for (int i = 0; i < 10; ++i)
            line(QStringLiteral("Row"), i < values.size() ? values[i] : QString());
        line(QStringLiteral("GroupEnd"), QStringLiteral("end"));
    }
    EXPECT_EQ(r.Build(), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// Groups of the values -5 -3, 2 4 6 8 and 5 3 7. Each group footer shows
// MIN, MAX, AVG, a running SUM and the AVG of the values above 4.
TEST_F(DataLoops, GroupFootersShowTheAggregatesOfTheirGroup)
{
    // For 2 4 6 8 the average is 20 / 4 = 5 and that of the values above 4 is (6 + 8) / 2 = 7. The
    // first group has no value above 4, and its average is 0. MIN, MAX and AVG start again with
    // each group, while the sum runs on: -8, then -8 + 20 = 12, then 12 + 15 = 27.
    const struct {
        const char* what;
        bool visible;
        const char* dump;
    } cases[] = {
        {"rows shown", true,
         "page 1\n"
         "TRMMemoView RowText 0 0 40000 3000 -5\n"
         "TRMMemoView RowText 0 3000 40000 3000 -3\n"
         "TRMMemoView TotalsText 0 6000 40000 3000 -5 -3 -4 -8 0\n"
         "TRMMemoView RowText 0 9000 40000 3000 2\n"
         "TRMMemoView RowText 0 12000 40000 3000 4\n"
         "TRMMemoView RowText 0 15000 40000 3000 6\n"
         "TRMMemoView RowText 0 18000 40000 3000 8\n"
         "TRMMemoView TotalsText 0 21000 40000 3000 2 8 5 12 7\n"
         "TRMMemoView RowText 0 24000 40000 3000 5\n"
         "TRMMemoView RowText 0 27000 40000 3000 3\n"
         "TRMMemoView RowText 0 30000 40000 3000 7\n"
         "TRMMemoView TotalsText 0 33000 40000 3000 3 7 5 27 6\n"},
        // Records of a hidden band still count unless an entry leaves them
        // out: the last AVG asks to.
        {"rows hidden", false,
         "page 1\n"
         "TRMMemoView TotalsText 0 0 40000 3000 -5 -3 -4 -8 0\n"
         "TRMMemoView TotalsText 0 3000 40000 3000 2 8 5 12 0\n"
         "TRMMemoView TotalsText 0 6000 40000 3000 3 7 5 27 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLoopReport r;
        std::vector<Row> rows;
        for (const auto& [group, values] :
             {std::pair{1, std::vector<int>{-5, -3}}, std::pair{2, std::vector<int>{2, 4, 6, 8}},
              std::pair{3, std::vector<int>{5, 3, 7}}})
            for (int value : values)
                rows.push_back({{"G", Variant(group)}, {"V", Variant(value)}});
        r.Rows(QStringLiteral("Rows"), rows);
        // The header has no height and no text; it is there only to split the rows into groups, so
        // no line of the dump comes from it.
        r.Band(Kind::rmbtGroupHeader, QStringLiteral("Group"), 0, 0)->SetGroupCondition(QStringLiteral("Rows.\"G\""));
        TRMBand* band =
            r.Data(QStringLiteral("Row"), QStringLiteral("Rows"), 5000, 3000, QStringLiteral("[Rows.\"V\"]"));
        // Hidden rows take up no height, so the three footers stack at 0, 3000 and 6000.
        band->SetVisible(c.visible);
        // The 2 in SUM makes it run on across the groups. The third argument of the last AVG is 0
        // when the rows are shown and 1 when they are hidden, where it leaves their records out
        // and gives 0 for each group.
        r.Band(Kind::rmbtGroupFooter, QStringLiteral("Totals"), 10000, 3000,
               QStringLiteral("[MIN(Rows.\"V\")] [MAX(Rows.\"V\")] [AVG(Rows.\"V\")] [SUM(Rows.\"V\", Row, 2)] "
                              "[AVG(Rows.\"V\", Row, %1, Rows.\"V\" > 4)]")
                   .arg(c.visible ? 0 : 1));
        EXPECT_EQ(r.Build(), QString::fromUtf8(c.dump));
    }
}

// A record asks to be printed a million times; the third print stops the
// build.
TEST_F(DataLoops, AStopEndsTheLoopEvenWhileARecordRepeats)
{
    TLoopReport r;
    r.Names(QStringLiteral("Rows"), {QStringLiteral("r1"), QStringLiteral("r2")});
    TRMBand* band = r.Data(QStringLiteral("Row"), QStringLiteral("Rows"), 0, 5000, QStringLiteral("[Rows.\"Name\"]"));
    // The count is huge so that a loop which looked at the stop only between records would go on
    // printing r1 far beyond the third time.
    band->SetOnBeforePrintRecord(platform::TMethod([](std::vector<Variant>& arguments) {
        arguments[0] = Variant(1000000);
        return Variant();
    }));
    int prints = 0;
    r.report->OnBeforePrintBand = [&](TRMPersistent* printing, bool&) {
        // Only prints of the row band are counted. The stop is set from inside the build, just
        // before the third print.
        if (printing == band && ++prints == 3)
            r.report->SetTerminated(true);
    };
    // The dump is not compared with a layout here, but Build still checks that the stopped report
    // comes back the same from a file.
    r.Build();
    // Exactly 3 means that no further repeat of r1 began after the stop and that r2 was never
    // reached.
    EXPECT_EQ(prints, 3);
}

// Rows V = 1 and 2 crossed by columns K = 10, 20 and 30: each cell shows
// V * K, and the footer's cell in each column totals that column.
TEST_F(DataLoops, AFooterCrossedByColumnsTotalsEachColumn)
{
    TLoopReport r;
    r.Rows(QStringLiteral("Cols"), {{{"K", Variant(10)}}, {{"K", Variant(20)}}, {{"K", Variant(30)}}});
    r.Rows(QStringLiteral("Rows"), {{{"V", Variant(1)}}, {{"V", Variant(2)}}});
    // A cross band is placed by its left and width, so its top and height stay 0. It repeats for
    // each record of Cols, each time 20000 further to the right.
    TRMBand* column = r.Band(Kind::rmbtCrossMasterData, QStringLiteral("Column"), 0, 0);
    column->SetnmLeft(0);
    column->SetnmWidth(20000);
    column->SetDataSetName(QStringLiteral("Cols"));
    // No text, so the band gets no memo of its own across its height and only Cell prints in it.
    r.Data(QStringLiteral("Row"), QStringLiteral("Rows"), 10000, 5000, QString());
    // The memo lies inside the row band by its top and inside the column by its left, 1000 to
    // 16000 within 0 to 20000. So it prints once for each row and column, at 1000, 21000 and
    // 41000.
    r.Memo(QStringLiteral("Cell"), 1000, 10000, 15000, 5000, QStringLiteral("[Rows.\"V\" * Cols.\"K\"]"));
    r.Band(Kind::rmbtFooter, QStringLiteral("Footer"), 20000, 5000);
    // The sum has to be kept apart for each column: K = 20 gives 1 * 20 + 2 * 20 = 60. One total
    // over all the cells would show 180 in all three places.
    r.Memo(QStringLiteral("Total"), 1000, 20000, 15000, 5000, QStringLiteral("[SUM(Rows.\"V\" * Cols.\"K\")]"));
    QString expected = QStringLiteral("page 1\n");
    const struct {
        const char* name;
        int values[3];
    } lines[] = {{"Cell", {10, 20, 30}}, {"Cell", {20, 40, 60}}, {"Total", {30, 60, 90}}};
    // Cells are listed row by row, since all columns of a row print before the next row. The third
    // line is the footer, at 5000 * 2 = 10000.
    for (int line = 0; line < 3; ++line)
        for (int c = 0; c < 3; ++c)
            expected += QStringLiteral("TRMMemoView %1 %2 %3 15000 5000 %4\n")
                            .arg(QString::fromUtf8(lines[line].name))
                            .arg(1000 + 20000 * c)
                            .arg(5000 * line)
                            .arg(lines[line].values[c]);
    EXPECT_EQ(r.Build(), expected);
}

} // namespace
