/*
 * Drives the store of prepared report pages and checks what it keeps, rebuilds and writes.
 * Templates go in through AddSourcePage, and AddPage and AddObject then append pages and bands;
 * GetPage turns the stored elements back into components, which Dump prints as text so that whole
 * reports compare as strings. The tests share a fixture whose single template page is altered in
 * place between AddObject calls, and a second fixture adds a richer report for the file format,
 * page cache and spool. A build runs in a fixed order: Initialize, BeginPass, AddSourcePage, the
 * pages with their bands, Finish. Saved and Load make the round trip through memory, so tests can
 * compare bytes as well as contents.
 */
#include "platform/graphics/bitmap.h"
#include "platform/runtime/streams.h"
#include "test_support.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/outline.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/picture_cache.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/model/xml/xml_document.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// A report with one page as the engine sees it: a page header with a title,
// a data band with one field and a page footer; Output writes rows the way
// the engine does, band by band into the store.
class PreviewPagesTest : public ::testing::Test {
protected:
    // The engine is started before the report is made. Names are set on every object because the
    // aliases lead back to them and Dump prints them; the creation order of bands and memos also
    // fixes the alias numbers that later tests expect.
    void SetUp() override
    {
        frxEngineStartup();
        report = std::make_unique<TfrxReport>(nullptr);
        store = dynamic_cast<TfrxPreviewPages*>(report->PreviewPages());
        ASSERT_NE(store, nullptr);
        page = new TfrxReportPage(report.get());
        page->SetName(QStringLiteral("Page1"));
        header = Band<TfrxPageHeader>("PageHeader1", 0, 30);
        title = Memo(header, "Memo1", "Orders");
        data = Band<TfrxMasterData>("MasterData1", 40, 20);
        field = Memo(data, "Memo2", "[Orders.\"Name\"]");
        footer = Band<TfrxPageFooter>("PageFooter1", 100, 20);
        Memo(footer, "Memo3", "Page [Page#]");
    }
    // The report goes before the engine is shut down, the reverse of SetUp. From here on store,
    // page and the band pointers dangle, as they point into what hung on the report.
    void TearDown() override
    {
        report.reset();
        frxEngineShutdown();
    }

    // Makes a band of class B on the template page. Nothing here deletes it: it is created with
    // the page as its parent, as the memos are with their band.
    template <class B>
    B* Band(const char* name, double top, double height)
    {
        auto* band = new B(page);
        band->SetName(QString::fromLatin1(name));
        band->SetBounds(0, top, 700, height);
        return band;
    }
    TfrxMemoView* Memo(TfrxComponent* band, const char* name, const char* text)
    {
        auto* memo = new TfrxMemoView(band);
        memo->SetName(QString::fromLatin1(name));
        memo->SetBounds(10, 0, 200, 18);
        memo->SetText(QString::fromUtf8(text));
        return memo;
    }

    // Pages of rowsPerPage rows each, headed and footed, as a run makes them.
    void Build(int pages, int rowsPerPage)
    {
        // The template is registered once, after Initialize and BeginPass and before the first
        // AddPage; each page added below is then stored against that one source page.
        store->Initialize();
        store->BeginPass();
        store->AddSourcePage(page);
        // The row number runs on over page ends, so in Build(2, 2) the second page starts with Row
        // 3.
        int row = 0;
        for (int p = 0; p < pages; ++p) {
            store->AddPage(page);
            header->SetTop(0);
            store->AddObject(header);
            for (int r = 0; r < rowsPerPage; ++r) {
                // Rows stand right below the header of height 30: row 0 at 30, row 1 at 50. The
                // same band object is moved and stored again for each row, so the store has to
                // take its values at the AddObject call and not later.
                data->SetTop(30 + 20 * r);
                field->SetText(QStringLiteral("Row %1").arg(++row));
                store->AddObject(data);
            }
            // The template has the footer at 100; moving it to 1000 gives a difference that must
            // be stored and must come back in Dump.
            footer->SetTop(1000);
            store->AddObject(footer);
        }
        store->Finish();
    }

    // Per page: its bands with top and height, and the texts of their memos.
    QString Dump()
    {
        // GetPage is called for each index in turn, so a dump rebuilds the whole report and also
        // leaves its mark on the page cache. Tests that look at PageUnloaded afterwards depend on
        // this order from first to last.
        QStringList lines;
        for (int i = 0; i < store->GetCount(); ++i) {
            TfrxComponent* built = store->GetPage(i);
            lines << QStringLiteral("page %1").arg(i + 1);
            // A page that can't be built still leaves its "page N" line, so a gap shows up in the
            // comparison instead of shifting the pages after it.
            if (built == nullptr)
                continue;
            for (TfrxComponent* band : built->Objects()) {
                lines << QStringLiteral(" %1 %2 %3").arg(band->Name()).arg(band->Top()).arg(band->Height());
                // Children that are no memos, such as pictures, are passed over. Texts are
                // trimmed, so a line break at the end of a memo's text makes no difference to a
                // dump.
                for (TfrxComponent* child : band->Objects())
                    if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(child))
                        lines << QStringLiteral("  ") + memo->Text().trimmed();
            }
        }
        return lines.join(QLatin1Char('\n'));
    }

    QByteArray Saved()
    {
        platform::TMemoryStream stream;
        store->SaveToStream(stream);
        return stream.Bytes();
    }
    // The stream lives just for this call, so the store has to take in all it needs before
    // returning. Malformed contents arrive at the caller as platform::Exception, while unknown
    // objects and damaged gzip data end up in report->Errors().
    void Load(const QByteArray& bytes)
    {
        platform::TMemoryStream stream(bytes);
        store->LoadFromStream(stream, false);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the streamed classes
    // stay registered for the whole life of the report.
    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    std::unique_ptr<TfrxReport> report;
    // Borrowed from the report, which hands it out through PreviewPages(); it must not be deleted
    // here.
    TfrxPreviewPages* store = nullptr;
    TfrxReportPage* page = nullptr;
    TfrxPageHeader* header = nullptr;
    TfrxMemoView* title = nullptr;
    TfrxMasterData* data = nullptr;
    TfrxMemoView* field = nullptr;
    TfrxPageFooter* footer = nullptr;
};

// What Build(2, 2) has to give. No expression is evaluated in these tests, so the footer comes
// back with its text as written, "Page [Page#]".
const char* const kTwoPagesOfTwoRows = "page 1\n"
                                       " PageHeader1 0 30\n"
                                       "  Orders\n"
                                       " MasterData1 30 20\n"
                                       "  Row 1\n"
                                       " MasterData1 50 20\n"
                                       "  Row 2\n"
                                       " PageFooter1 1000 20\n"
                                       "  Page [Page#]\n"
                                       "page 2\n"
                                       " PageHeader1 0 30\n"
                                       "  Orders\n"
                                       " MasterData1 30 20\n"
                                       "  Row 3\n"
                                       " MasterData1 50 20\n"
                                       "  Row 4\n"
                                       " PageFooter1 1000 20\n"
                                       "  Page [Page#]";

} // namespace

// An empty store has -1 as its current page. Indexes outside the pages, from -1 to the one just
// past the end, give a null page and a size of (0, 0) instead of failing.
TEST_F(PreviewPagesTest, NewStoreHasNoPages)
{
    EXPECT_EQ(store->GetCount(), 0);
    EXPECT_EQ(store->CurPage(), -1);
    EXPECT_EQ(store->GetPage(0), nullptr);
    EXPECT_EQ(store->GetPageSize(0), QPoint(0, 0));
    Build(1, 1);
    for (int index : {-1, 1, 1000}) {
        EXPECT_EQ(store->GetPage(index), nullptr) << index;
        EXPECT_EQ(store->GetPageSize(index), QPoint(0, 0)) << index;
    }
    EXPECT_EQ(store->GetPageSize(0), QPoint(qRound(page->Width()), qRound(page->Height())));
}

// Paper comes from templates: a page size in pixels is never negative nor
// past the longest paper, while the template keeps the paper it was given.
TEST_F(PreviewPagesTest, PageSizesStayBetweenNothingAndTheLongestPaper)
{
    // Paper is given in millimetres and measured at about 3.77953 pixels each: 297 gives 1122.5,
    // rounded to 1123, and 0.0001 rounds to 0. The limit of 377953 pixels is a paper of 100000 mm,
    // and it must hold before the value becomes an int, which 1e308 would overflow.
    const struct {
        double width, height;
        QPoint size;
    } cases[] = {
        {1e12, 297, {377953, 1123}},
        {-210, -1e12, {0, 0}},
        {1e308, 0.0001, {377953, 0}},
    };
    for (const auto& c : cases) {
        page->SetPaperWidth(c.width);
        page->SetPaperHeight(c.height);
        // Without emptying the store first, page 0 could still be the one from the previous case's
        // paper.
        store->Clear();
        Build(1, 1);
        EXPECT_EQ(store->GetPageSize(0), c.size) << c.width << " x " << c.height;
        EXPECT_EQ(page->PaperWidth(), c.width);
    }
}

TEST_F(PreviewPagesTest, PagesRebuildFromTheirSourcePageAndTheStoredDifferences)
{
    Build(2, 2);
    EXPECT_EQ(Dump(), QString::fromLatin1(kTwoPagesOfTwoRows));
    // The template is untouched by rebuilding; its objects point at their
    // source copies under their aliases.
    EXPECT_EQ(field->FAliasName, QStringLiteral("m2"));
    ASSERT_NE(field->FOriginalComponent, nullptr);
    // The link runs both ways: from the template's memo to its copy in the source page, and from
    // that copy back to the memo.
    EXPECT_EQ(field->FOriginalComponent->FOriginalComponent, field);
}

// Bands count under b and memos under m, each with its own numbers, in the order the template is
// walked: a band, its memos, then the next band. The number in "Page0" is the index of the source
// page.
TEST_F(PreviewPagesTest, AliasesAreShortPerKindAndNeverReused)
{
    // No row is stored here, yet b2 and m2 exist: aliases are given when the source page is added,
    // not when an object is first written.
    Build(1, 0);
    const struct {
        const char* alias;
        const char* source;
    } rows[] = {
        {"b1", "Page0.PageHeader1"}, {"m1", "Page0.Memo1"},       {"b2", "Page0.MasterData1"},
        {"m2", "Page0.Memo2"},       {"b3", "Page0.PageFooter1"}, {"m3", "Page0.Memo3"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(store->Dictionary().GetSourceName(QString::fromLatin1(row.alias)), QString::fromLatin1(row.source))
            << row.alias;
    // A second source page of the same template continues the numbering.
    store->AddSourcePage(page);
    // The first copy took m1 to m3, so this one gets m4 to m6 and the next free name below is m7.
    // Asking for "B4" shows that look-ups ignore case.
    EXPECT_EQ(store->Dictionary().GetSourceName(QStringLiteral("m4")), QStringLiteral("Page1.Memo1"));
    EXPECT_EQ(store->Dictionary().GetSourceName(QStringLiteral("B4")), QStringLiteral("Page1.PageHeader1"));
    EXPECT_EQ(store->Dictionary().CreateUniqueName(QStringLiteral("m")), QStringLiteral("m7"));
}

// The first two pages stay in memory for good; from index 2 on a page may be moved out to the
// spool.
TEST_F(PreviewPagesTest, ThirdAndLaterPagesAreUnloadable)
{
    Build(4, 1);
    TfrxXMLItem* pages = store->Section(QStringLiteral("previewpages"));
    ASSERT_EQ(pages->Count(), 4);
    const bool expected[] = {false, false, true, true};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pages->Items(i)->Unloadable(), expected[i]) << i;
    // The element is named after its source page and not after its place, so the fourth page is
    // called page0 too.
    EXPECT_EQ(pages->Items(3)->Name(), QStringLiteral("page0"));
}

TEST_F(PreviewPagesTest, CurrentPageQueries)
{
    Build(1, 2);
    // Column positions: a band left at 0 counts for position 0 only, a page
    // header for every column.
    EXPECT_EQ(store->GetCurPosition(), 4);
    // The rows stand at 30 and 50 with a height of 20, so the last bottom is 70; the page footer
    // at 1000 is left out. At 350 no row matches and the header alone counts, 0 + 30 = 30.
    EXPECT_EQ(store->GetLastY(0), 70);
    EXPECT_EQ(store->GetLastY(350), 30);
    EXPECT_TRUE(store->BandExists(header));
    EXPECT_TRUE(store->BandExists(data));
    auto* otherFooter = new TfrxPageFooter(page);
    EXPECT_TRUE(store->BandExists(otherFooter)) << "any page footer counts";
    auto* summary = new TfrxReportSummary(page);
    // The summary hangs on the template page but was never stored, so it does not count; a null
    // band is answered with false.
    EXPECT_FALSE(store->BandExists(summary));
    EXPECT_FALSE(store->BandExists(nullptr));
}

TEST_F(PreviewPagesTest, GetLastYOfAPageWithoutBandsIsZero)
{
    store->AddSourcePage(page);
    store->AddPage(page);
    EXPECT_EQ(store->GetLastY(0), 0);
}

// Build(1, 3) stores the header, rows at 30, 50 and 70, and the footer, as positions 0 to 4.
// Cutting from position 2 takes the last two rows and the footer away and leaves a position of 2.
TEST_F(PreviewPagesTest, CutObjectsMoveToTheNewPlaceOnPaste)
{
    Build(1, 3);
    store->CutObjects(2);
    EXPECT_EQ(store->GetCurPosition(), 2);
    // The first cut band goes to the given top and the others keep their distance to it: 50
    // becomes 30, 70 becomes 50 and 1000 becomes 980, all at left 350.
    store->PasteObjects(350, 30);
    EXPECT_EQ(store->GetCurPosition(), 5);
    // The element that held the cut bands must be gone after the paste, or it would remain in the
    // tree of the report.
    EXPECT_LT(store->Root()->Find(QStringLiteral("cutted")), 0);
    TfrxComponent* built = store->GetPage(0);
    const struct {
        int index;
        double left, top;
    } rows[] = {{1, 0, 30}, {2, 350, 30}, {3, 350, 50}, {4, 350, 1000 - 50 + 30}};
    for (const auto& row : rows) {
        EXPECT_EQ(built->Objects()[size_t(row.index)]->Left(), row.left) << row.index;
        EXPECT_EQ(built->Objects()[size_t(row.index)]->Top(), row.top) << row.index;
    }
}

// The comparison is made on the saved bytes, so even an empty leftover element would be noticed.
TEST_F(PreviewPagesTest, PasteWithNothingCutChangesNothing)
{
    Build(1, 1);
    const QByteArray before = Saved();
    store->PasteObjects(100, 100);
    EXPECT_EQ(Saved(), before);
}

TEST_F(PreviewPagesTest, ColumnsAttributesOfTheCurrentPage)
{
    Build(1, 1);
    int column = -1;
    double position = -1;
    // As long as no column was stored for the page, the values read back as -1.
    store->GetLastColumnPos(column, position);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(position, -1);
    store->UpdatePageLastColumn(2, 350.5, false);
    // A column of 0 does not replace a stored one unless the last argument is true: the call here
    // leaves 2 and 350.5 in place, the same call with true further down sets both to 0.
    store->UpdatePageLastColumn(0, 0, false);
    store->GetLastColumnPos(column, position);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(position, 350.5);
    store->UpdatePageLastColumn(0, 0, true);
    store->GetLastColumnPos(column, position);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(position, 0);
}

TEST_F(PreviewPagesTest, EndlessPageTakesItsMeasuredSize)
{
    store->AddSourcePage(page);
    store->AddPage(page);
    // The measured size is in pixels and is kept in millimetres: 377.953 / 3.77953 = 100 and
    // 755.906 / 3.77953 = 200. It is written to the source page that belongs to the template
    // passed in.
    store->UpdatePageDimensions(page, 377.953, 755.906);
    EXPECT_EQ(store->SourcePage(0)->PaperSize(), 256);
    EXPECT_NEAR(store->SourcePage(0)->PaperWidth(), 100, 1e-9);
    EXPECT_NEAR(store->SourcePage(0)->PaperHeight(), 200, 1e-9);
}

TEST_F(PreviewPagesTest, OutlineNestsItemsOnTheCurrentPage)
{
    Build(3, 1);
    TfrxCustomOutline* outline = store->Outline();
    store->SetCurPage(0);
    // AddItem goes down into the item it has just added, so A.1 becomes a child of A without a
    // call to LevelDown. Two of the three LevelUp calls below lead back to the root.
    outline->AddItem(QStringLiteral("A"), 10);
    outline->AddItem(QStringLiteral("A.1"), 20);
    outline->LevelUp();
    outline->LevelUp();
    outline->LevelUp(); // at the root it stays there
    store->SetCurPage(1);
    outline->AddItem(QStringLiteral("B"), 30);
    outline->LevelRoot();
    outline->AddItem(QStringLiteral("C"), 40);
    outline->LevelRoot();
    EXPECT_EQ(outline->Count(), 3);
    QString text;
    int pageNo = -1;
    int top = -1;
    outline->GetItem(1, text, pageNo, top);
    EXPECT_EQ(text, QStringLiteral("B"));
    EXPECT_EQ(pageNo, 1);
    EXPECT_EQ(top, 30);
    // After this the outline is read from inside A, so Count and index 0 refer to its children,
    // here A.1 alone.
    outline->LevelDown(0);
    EXPECT_EQ(outline->Count(), 1);
    outline->GetItem(0, text, pageNo, top);
    EXPECT_EQ(text, QStringLiteral("A.1"));
    EXPECT_EQ(top, 20);

    // Only the item right after From moves, with its children.
    outline->LevelRoot();
    TfrxXMLItem* root = static_cast<TfrxOutline*>(outline)->Root();
    // B follows A, so it moves from page 1 to page 2 and to top 5. C stays on page 1 at 40, as it
    // is not the item right after the one given.
    outline->ShiftItems(root->Items(0), 5);
    outline->GetItem(1, text, pageNo, top);
    EXPECT_EQ(pageNo, 2);
    EXPECT_EQ(top, 5);
    outline->GetItem(2, text, pageNo, top);
    EXPECT_EQ(pageNo, 1);
    EXPECT_EQ(top, 40);
    // The current position is the last item of the current level, here C.
    EXPECT_EQ(outline->GetCurPosition(), root->Items(2));
}

TEST_F(PreviewPagesTest, AnchorsFindTheirPageAndShiftAsABlock)
{
    Build(2, 1);
    // Anchor tops are whole numbers, with halves rounded to the even neighbour: 10.5 is stored as
    // 10 and 11.5 as 12.
    report->Engine().SetCurY(10.5);
    store->SetCurPage(0);
    store->AddAnchor(QStringLiteral("first"));
    store->SetCurPage(1);
    report->Engine().SetCurY(11.5);
    store->AddAnchor(QStringLiteral("second"));
    report->Engine().SetCurY(40);
    store->AddAnchor(QStringLiteral("third"));
    // Anchor pages count from 1, whereas SetCurPage counts from 0. An unknown name is answered
    // with page 1, so the result alone does not tell whether the anchor exists; FindAnchor does,
    // by returning null.
    EXPECT_EQ(store->GetAnchorPage(QStringLiteral("nowhere")), 1);
    EXPECT_EQ(store->GetAnchorPage(QStringLiteral("FIRST")), 1);
    EXPECT_EQ(store->GetAnchorPage(QStringLiteral("second")), 2);
    EXPECT_EQ(store->FindAnchor(QStringLiteral("first"))->GetProp(QStringLiteral("top")), QStringLiteral("10"));
    EXPECT_EQ(store->FindAnchor(QStringLiteral("second"))->GetProp(QStringLiteral("top")), QStringLiteral("12"));
    // This is the index of the last anchor, 2 for three of them, and the value that ShiftAnchors
    // takes as its starting point.
    EXPECT_EQ(store->GetAnchorCurPosition(), 2);

    store->ShiftAnchors(2, 0); // From at the last anchor: nothing after it
    EXPECT_EQ(store->GetAnchorPage(QStringLiteral("third")), 2);
    // Everything after anchor 0 moves one page on as a block. The first of them goes to 100 and
    // the rest keep their distance: third was 40 - 12 = 28 below second, so it lands at 128.
    store->ShiftAnchors(0, 100);
    EXPECT_EQ(store->GetAnchorPage(QStringLiteral("second")), 3);
    EXPECT_EQ(store->FindAnchor(QStringLiteral("second"))->GetProp(QStringLiteral("top")), QStringLiteral("100"));
    EXPECT_EQ(store->FindAnchor(QStringLiteral("third"))->GetProp(QStringLiteral("top")), QStringLiteral("128"));
    EXPECT_EQ(store->GetAnchorPage(QStringLiteral("first")), 1);
}

// The total of a group is not known until ResetLogicalPageNumber closes it, so the totals are read
// after both groups have ended. Pages four and five then count as 1 and 2 of 2.
TEST_F(PreviewPagesTest, LogicalPageNumbersRestartPerGroup)
{
    Build(3, 1);
    store->ResetLogicalPageNumber(); // a group of three pages ends
    store->AddPage(page);
    store->AddPage(page);
    store->ResetLogicalPageNumber();
    const struct {
        int page, number, total;
    } rows[] = {{0, 1, 3}, {1, 2, 3}, {2, 3, 3}, {3, 1, 2}, {4, 2, 2}};
    for (const auto& row : rows) {
        store->SetCurPage(row.page);
        EXPECT_EQ(store->GetLogicalPageNo(), row.number) << row.page;
        EXPECT_EQ(store->GetLogicalTotalPages(), row.total) << row.page;
    }
}

TEST_F(PreviewPagesTest, FinalPassOfATwoPassReportKeepsTheFirstPassNumbers)
{
    report->EngineOptions()->SetDoublePass(true);
    // The engine's running and final-pass flags are set by hand, because no real run takes place
    // and the store asks for them.
    report->Engine().SetRunning(true);
    report->Engine().SetFinalPass(false);
    Build(2, 1);
    store->ResetLogicalPageNumber();
    report->Engine().SetFinalPass(true);
    // The first pass's pages go, but its logical numbers have to stay: they are what lets the
    // final pass print a total before its last page is made.
    store->ClearFirstPassPages();
    EXPECT_EQ(store->GetCount(), 0);
    store->BeginPass();
    store->AddPage(page);
    store->AddPage(page);
    store->AddPage(page);
    store->ResetLogicalPageNumber();
    TfrxXMLItem* numbers = store->Section(QStringLiteral("logicalpagenumbers"));
    // Three pages were added in the final pass, yet the list still has the two entries of the
    // first pass, each with a total of 2.
    ASSERT_EQ(numbers->Count(), 2);
    EXPECT_EQ(numbers->Items(1)->GetProp(QStringLiteral("t")), QStringLiteral("2"));
    report->Engine().SetRunning(false);
}

TEST_F(PreviewPagesTest, FirstPassObjectsKeepOnlyTheirCommonProperties)
{
    report->Engine().SetRunning(true);
    report->Engine().SetFinalPass(false);
    Build(1, 1);
    report->Engine().SetRunning(false);
    // Under the page element, index 1 is the data band after the header, and its item 0 is the
    // row's memo; the count is asserted first because both are then indexed.
    TfrxXMLItem* first = store->PageItem(0);
    ASSERT_GE(first->Count(), 2);
    EXPECT_FALSE(first->Items(1)->Items(0)->PropExists(QStringLiteral("Text")));
}

TEST_F(PreviewPagesTest, ClearFirstPassPagesKeepsWhatCameBeforeThePass)
{
    Build(2, 1);
    store->Outline()->AddItem(QStringLiteral("kept"), 0);
    store->Outline()->LevelRoot();
    // BeginPass marks the point to go back to: two pages, with three bands on the second. The band
    // added next goes on that old page and has to be removed again too.
    store->BeginPass(); // a second report appended to the first
    store->AddObject(data);
    store->AddPage(page);
    store->AddObject(data);
    store->Outline()->AddItem(QStringLiteral("dropped"), 0);
    store->ClearFirstPassPages();
    // Back at the mark, the last old page is current again and its position is 3 (header, row,
    // footer), not the 4 it had during the dropped pass.
    EXPECT_EQ(store->GetCount(), 2);
    EXPECT_EQ(store->CurPage(), 1);
    EXPECT_EQ(store->GetCurPosition(), 3);
    store->Outline()->LevelRoot();
    EXPECT_EQ(store->Outline()->Count(), 1);
}

// Each of the three pages gets an outline item and an anchor of its own, so every edit below can
// be followed by name.
TEST_F(PreviewPagesTest, PageEditsMoveOutlineAnchorsAndNumbersWithThePages)
{
    Build(3, 1);
    store->ResetLogicalPageNumber();
    for (int p = 0; p < 3; ++p) {
        store->SetCurPage(p);
        store->Outline()->AddItem(QStringLiteral("O%1").arg(p), 0);
        store->Outline()->LevelRoot();
        store->AddAnchor(QStringLiteral("A%1").arg(p));
    }
    // The blank page goes in at index 1, before the old second page. A0 stays on page 1 while A1
    // and A2 move to 3 and 4; the outline counts from 0, so O2 is then on page 3.
    store->AddEmptyPage(1);
    ASSERT_EQ(store->GetCount(), 4);
    EXPECT_EQ(store->GetPage(1)->Objects().size(), 0u) << "a blank page shows its source page alone";
    EXPECT_EQ(store->GetAnchorPage(QStringLiteral("A0")), 1);
    EXPECT_EQ(store->GetAnchorPage(QStringLiteral("A1")), 3);
    EXPECT_EQ(store->GetAnchorPage(QStringLiteral("A2")), 4);
    QString text;
    int pageNo = -1;
    int top = 0;
    store->Outline()->GetItem(2, text, pageNo, top);
    EXPECT_EQ(text, QStringLiteral("O2"));
    EXPECT_EQ(pageNo, 3);
    store->SetCurPage(2);
    // The old second page still has logical number 2 although a blank page now stands before it.
    EXPECT_EQ(store->GetLogicalPageNo(), 2);

    store->DeletePage(2); // the old second page, with its outline item and anchor
    ASSERT_EQ(store->GetCount(), 3);
    EXPECT_EQ(store->FindAnchor(QStringLiteral("A1")), nullptr);
    EXPECT_EQ(store->GetAnchorPage(QStringLiteral("A2")), 3);
    EXPECT_EQ(store->Outline()->Count(), 2);
    store->Outline()->GetItem(1, text, pageNo, top);
    EXPECT_EQ(text, QStringLiteral("O2"));
    EXPECT_EQ(pageNo, 2);
    store->SetCurPage(2);
    EXPECT_EQ(store->GetLogicalPageNo(), 3);
    // What is left is the old first page, the blank one and the old third page, so two of the
    // three rows remain.
    EXPECT_EQ(Dump().count(QStringLiteral("Row ")), 2);
}

TEST_F(PreviewPagesTest, PageEditsOutOfRangeDoNothing)
{
    // With no page in the store there is none to take a template from, and the call adds nothing.
    store->AddEmptyPage(0);
    EXPECT_EQ(store->GetCount(), 0);
    Build(1, 1);
    // The last remaining page can't be deleted; a built report keeps at least one page.
    store->DeletePage(0);
    EXPECT_EQ(store->GetCount(), 1);
    for (int index : {-1, 1, 7}) {
        store->AddEmptyPage(index);
        store->DeletePage(index);
        store->ModifyPage(index, page);
    }
    EXPECT_EQ(store->GetCount(), 1);
}

TEST_F(PreviewPagesTest, ModifiedPageIsStoredWholeAndRebuildsAsEdited)
{
    Build(3, 1);
    auto* edited = static_cast<TfrxReportPage*>(store->GetPage(2));
    // On the rebuilt page Objects()[1] is the data band after the header, and its first child is
    // the row's memo.
    auto* memo = dynamic_cast<TfrxMemoView*>(edited->Objects()[1]->Objects()[0]);
    ASSERT_NE(memo, nullptr);
    memo->SetText(QStringLiteral("Edited"));
    store->ModifyPage(2, edited);
    // An edited page is stored under its class name and no longer as page0, since it holds
    // complete objects instead of differences to a source page. It also loses the mark that would
    // let it leave memory.
    EXPECT_EQ(store->PageItem(2)->Name(), QStringLiteral("TfrxReportPage"));
    EXPECT_FALSE(store->PageItem(2)->Unloadable());
    EXPECT_TRUE(Dump().contains(QStringLiteral("page 3\n PageHeader1 0 30\n  Orders\n MasterData1 30 20\n  Edited")));
}

namespace {

QString Golden(const char* name)
{
    return testsupport::DataPath(QStringLiteral("vizadivive/engine/") + QString::fromLatin1(name));
}

// atEnd() turns true on an error as well, so the loop ends for malformed input too and hasError()
// then tells the two cases apart.
bool ParsesAsXml(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// What the pages of a report are built from in the format tests: three pages
// (the third unloadable), text that needs escaping, an object without a
// source object, nested outline items, an anchor, column attributes and
// closed logical page groups.
class PreparedReportFile : public PreviewPagesTest {
protected:
    // With finish set to false the run stays open, so that the caller can add further pages before
    // calling Finish itself.
    void BuildRich(bool finish = true)
    {
        // The loop below leaves the last row's top and text in the template. They are put back
        // first, because AddSourcePage copies the template, and a second build would otherwise
        // save other bytes than the first.
        data->SetTop(40);
        field->SetText(QStringLiteral("[Orders.\"Name\"]"));
        report->ReportOptions()->SetName(QStringLiteral("Orders \"2026\" & 订单"));
        report->PreviewOptions()->OutlineVisible = true;
        store->Initialize();
        store->BeginPass();
        store->AddSourcePage(page);
        // One text for each row, two to a page: markup characters, quotes, text beyond ASCII and a
        // line break inside a value.
        const char* const texts[] = {"A & B", "<tag>", "quote \" here", "订单 1", "line\r\nbreak", "plain"};
        int row = 0;
        for (int p = 0; p < 3; ++p) {
            store->AddPage(page);
            store->AddObject(header);
            if (p == 0) {
                // There is no LevelUp after this item, so it stays current and the three "Page n
                // <end>" items become its children; the LevelUp after each of those leads back
                // here.
                store->Outline()->AddItem(QStringLiteral("Orders"), 0);
                report->Engine().SetCurY(30);
                store->AddAnchor(QStringLiteral("first row"));
            }
            for (int r = 0; r < 2; ++r) {
                data->SetTop(30 + 20 * r);
                field->SetText(QString::fromUtf8(texts[row++]));
                store->AddObject(data);
            }
            store->Outline()->AddItem(QStringLiteral("Page %1 <end>").arg(p + 1), 70);
            store->Outline()->LevelUp();
            store->AddObject(footer);
            // The first group closes after page 2 and the second after page 3, which gives totals
            // of 2 and 1. The column attributes go to the page that is current here, the second.
            if (p == 1) {
                store->ResetLogicalPageNumber();
                store->UpdatePageLastColumn(2, 350.25, false);
            }
        }
        store->ResetLogicalPageNumber();
        // This memo has no parent and no copy in a source page, so no alias fits and it is written
        // in full under its class name. It is a local object, and the store must not need it after
        // AddObject returns.
        TfrxMemoView loose(nullptr);
        loose.SetBounds(5, 900, 100, 20);
        loose.SetText(QStringLiteral("made at run time"));
        store->AddObject(&loose);
        if (finish)
            store->Finish();
    }
};

} // namespace

TEST_F(PreparedReportFile, GoldenFilesSaveLoadAndSaveAgainByteForByte)
{
    const struct {
        const char* golden;
        bool compressed;
    } forms[] = {{"prepared_plain.fp3", false}, {"prepared_gzip.fp3", true}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.golden);
        report->ReportOptions()->SetCompressed(form.compressed);
        BuildRich();
        const QString dump = Dump();
        const QByteArray saved = Saved();
        // With this variable set, the golden file is rewritten first, so the comparison after it
        // checks nothing new on that run.
        if (qEnvironmentVariableIsSet("KELVORA_WRITE_GOLDEN"))
            testsupport::WriteFileBytes(Golden(form.golden), saved);
        EXPECT_EQ(saved, testsupport::ReadFileBytes(Golden(form.golden)));
        // A gzip stream starts with the bytes 1f 8b, so this tells which form was really written.
        EXPECT_EQ(saved.startsWith("\x1f\x8b"), form.compressed);

        Load(saved);
        EXPECT_EQ(report->Errors(), QStringList());
        EXPECT_EQ(Dump(), dump);
        // Nothing may get lost or reordered between loading and saving. For the gzip form it also
        // means that the output can't depend on the time of writing.
        EXPECT_EQ(Saved(), saved);
        EXPECT_EQ(report->ReportOptions()->Name(), QStringLiteral("Orders \"2026\" & 订单"));
        EXPECT_EQ(store->GetAnchorPage(QStringLiteral("first row")), 1);
        store->Clear();
    }
}

TEST_F(PreparedReportFile, WrittenFilesAreWellFormedForOtherReaders)
{
    BuildRich();
    const QByteArray plain = Saved();
    EXPECT_TRUE(ParsesAsXml(plain));
    EXPECT_TRUE(plain.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><preparedreport>"));

    report->ReportOptions()->SetCompressed(true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.fp3"));
    store->SaveToFile(path);
    // Needs the gzip tool on the path; if it can't be started, execute() returns a negative value
    // and the check fails.
    EXPECT_EQ(QProcess::execute(QStringLiteral("gzip"), {QStringLiteral("-t"), path}), 0);
    QProcess gunzip;
    gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    ASSERT_TRUE(gunzip.waitForFinished());
    // Unpacked by another program, the file is byte for byte the plain save, so compression
    // changes the wrapping and not the contents.
    EXPECT_EQ(gunzip.readAllStandardOutput(), plain);

    TfrxReport other(nullptr);
    auto* otherStore = dynamic_cast<TfrxPreviewPages*>(other.PreviewPages());
    ASSERT_NE(otherStore, nullptr);
    // The other report was never told that the file is compressed, so the form has to be found
    // from the file itself. It has no template either: the source pages come along in the file.
    EXPECT_TRUE(otherStore->LoadFromFile(path, false));
    EXPECT_EQ(otherStore->GetCount(), 3);
}

TEST_F(PreparedReportFile, MissingFile)
{
    BuildRich();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.fp3"));
    // The second argument chooses how a file that can't be opened is reported: false returns
    // false, true throws EFOpenError.
    EXPECT_FALSE(store->LoadFromFile(path, false));
    EXPECT_EQ(store->GetCount(), 3) << "the store stays as it was";
    EXPECT_THROW(store->LoadFromFile(path, true), platform::EFOpenError);
}

TEST_F(PreparedReportFile, DamagedFilesAreRefusedWhole)
{
    BuildRich();
    const QString good = QString::fromUtf8(Saved());
    const struct {
        const char* what;
        const char* from;
        const char* to;
    } rows[] = {
        {"another root", "preparedreport>", "preparedreports>"},
        {"page of a missing source page", "<page0>", "<page7>"},
        {"page name without its number", "<page0>", "<pageX>"},
        {"page number past five digits", "<page0>", "<page000000>"},
        {"whole page of an unknown class", "<page0>", "<TfrxDMPPageX>"},
        {"alias of a missing source page", "name=\"Page0.Memo1\"", "name=\"Page9.Memo1\""},
        {"alias without a page", "name=\"Page0.Memo1\"", "name=\"Memo1\""},
        {"alias of a page number that is none", "name=\"Page0.Memo1\"", "name=\"Pagex.Memo1\""},
        {"cut off", "</preparedreport>", ""},
        {"bad character reference", "name=\"Page0.Memo1\"", "name=\"&#xyz;\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QString bad = good;
        // Every occurrence is replaced, so the changed root name is changed in both its opening
        // and closing tag. The check after it makes sure the text to damage was there at all.
        bad.replace(QString::fromUtf8(row.from), QString::fromUtf8(row.to));
        ASSERT_NE(bad, good);
        try {
            Load(bad.toUtf8());
            ADD_FAILURE() << "loaded";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid file format"));
        }
        // A refused file leaves the store empty and does not bring back the report that was in it
        // before; source pages read before the fault was met are dropped too.
        EXPECT_EQ(store->GetCount(), 0);
        EXPECT_EQ(store->SourcePageCount(), 0);
    }
}

// Unlike damage to the structure, an object that can't be made costs just itself: an error line
// names it, and the pages and their other objects still load.
TEST_F(PreparedReportFile, UnknownObjectsBecomeErrorLinesAndTheRestLoads)
{
    BuildRich();
    const QString good = QString::fromUtf8(Saved());
    const struct {
        const char* what;
        const char* from;
        const char* to;
        const char* error;
    } rows[] = {
        {"unknown alias", "<m2 u=\"A &#38; B\"/>", "<m99 u=\"A &#38; B\"/>", "找不到类 m99"},
        {"report as an object", "<m2 u=\"A &#38; B\"/>", "<TfrxReport/>", "找不到类 TfrxReport"},
        {"page as an object", "<m2 u=\"A &#38; B\"/>", "<TfrxDialogPage/>", "找不到类 TfrxDialogPage"},
        {"alias of a missing object", "name=\"Page0.Memo3\"", "name=\"Page0.Nothing\"", "Missing Page0.Nothing"},
        {"data page in a source page", "<TfrxMemoView Name=\"Memo1\"",
         "<TfrxDataPage Name=\"Data1\"/><TfrxMemoView Name=\"Memo1\"", "找不到类 TfrxDataPage"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QString bad = good;
        bad.replace(QString::fromUtf8(row.from), QString::fromUtf8(row.to));
        ASSERT_NE(bad, good);
        // Lines from the previous case would otherwise still be in the list and could satisfy the
        // check.
        report->Errors().clear();
        Load(bad.toUtf8());
        ASSERT_EQ(store->GetCount(), 3);
        // Dump comes before the errors are read, so that lines added while pages are rebuilt are
        // counted as well.
        const QString dump = Dump();
        EXPECT_TRUE(report->Errors().contains(QString::fromUtf8(row.error)))
            << report->Errors().join(u'|').toStdString();
        EXPECT_TRUE(dump.contains(QStringLiteral("<tag>"))) << dump.toStdString();
    }
}

TEST_F(PreparedReportFile, DamagedGzipIsAnErrorLine)
{
    report->ReportOptions()->SetCompressed(true);
    report->EngineOptions()->SetSilentMode(true);
    BuildRich();
    QByteArray bytes = Saved();
    // A gzip stream ends with 8 bytes of checksum and length; taking 12 removes these and the end
    // of the compressed data. Load does not throw here, but leaves no pages and a single error
    // line.
    bytes.chop(12);
    Load(bytes);
    EXPECT_EQ(store->GetCount(), 0);
    EXPECT_EQ(report->Errors().size(), 1);
}

TEST_F(PreparedReportFile, LongObjectNamesAreKeptWhole)
{
    // The name has 304 characters. It is set before BuildRich, so that it reaches the source page
    // and the list of aliases, where m2 stands for it.
    const QString longName = QStringLiteral("Memo") + QString(300, QLatin1Char('x'));
    field->SetName(longName);
    BuildRich();
    Load(Saved());
    EXPECT_EQ(report->Errors(), QStringList());
    EXPECT_EQ(store->Dictionary().GetSourceName(QStringLiteral("m2")), QStringLiteral("Page0.") + longName);
    EXPECT_TRUE(Dump().contains(QStringLiteral("quote \" here")));
}

// The report is first built with the default settings; with pages moved out to memory or to a
// file, dump and bytes must come out the same.
TEST_F(PreparedReportFile, FileCacheMovesFinishedPagesOutAndRebuildsThemTheSame)
{
    BuildRich();
    const QString dump = Dump();
    const QByteArray saved = Saved();
    for (bool useFile : {false, true}) {
        SCOPED_TRACE(useFile);
        QTemporaryDir temp;
        store->Clear();
        report->EngineOptions()->SetUseFileCache(useFile);
        // With a limit of 0, each page that may be moved out is moved at the next check.
        report->EngineOptions()->SetMaxMemSize(0);
        report->EngineOptions()->SetTempDir(temp.path());
        BuildRich(false);
        // The unload check runs as a page starts (the page being written
        // stays) and when the run finishes.
        for (int extra = 0; extra < 2; ++extra) {
            store->AddPage(page);
            store->AddObject(header);
        }
        // Pages 0 and 1 never leave memory. Page 2 left when the fifth page was started, page 3
        // was still being written then, and page 4 is the current one; Finish moves the last two
        // out.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(store->PageUnloaded(i), i == 2) << i;
        store->Finish();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(store->PageUnloaded(i), i >= 2) << i;
        EXPECT_EQ(store->Spool().UsesFile(), useFile);
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList())
            << "the temporary file has no name";
        // The two extra pages are removed from the end backwards, so the indexes stay right, and
        // the three that remain match the report built at the start.
        store->DeletePage(4);
        store->DeletePage(3);
        EXPECT_EQ(Dump(), dump);
        EXPECT_EQ(Saved(), saved);
        store->Clear();
        EXPECT_EQ(store->Spool().Size(), 0);
    }
}

TEST_F(PreparedReportFile, PagesLeavingThePageCacheGoBackToTheSpool)
{
    report->PreviewOptions()->PagesInCache = 1;
    BuildRich();
    const QString dump = Dump();
    EXPECT_TRUE(store->PageUnloaded(2) == false) << "the last rebuilt page stays cached";
    // The cache has room for one page, so rebuilding page 0 pushes page 2 out and its element
    // returns to the spool. Of the three pages, page 2 is the one that can be moved out.
    store->GetPage(0);
    EXPECT_TRUE(store->PageUnloaded(2));
    EXPECT_EQ(Dump(), dump);
}

TEST_F(PreparedReportFile, PagesStoredWholeAndAppendedReportsSaveAndLoad)
{
    BuildRich();
    auto* edited = static_cast<TfrxReportPage*>(store->GetPage(0));
    auto* editedMemo = dynamic_cast<TfrxMemoView*>(edited->Objects()[0]->Objects()[0]);
    editedMemo->SetText(QStringLiteral("Edited"));
    // A highlight is an item in a collection of the memo and no plain property; it has to survive
    // both storing the page whole and the round trip through the file below.
    editedMemo->Highlights()->Add()->SetCondition(QStringLiteral("Value > 0"));
    store->ModifyPage(0, edited);

    // A second report's pages follow, whole, with its anchors and outline.
    TfrxReport second(nullptr);
    auto* secondStore = dynamic_cast<TfrxPreviewPages*>(second.PreviewPages());
    secondStore->AddSourcePage(page);
    secondStore->AddPage(page);
    // Changed after the source page was added, so text and position reach the second store as
    // differences to its copy of the template.
    field->SetText(QStringLiteral("second report"));
    data->SetTop(40);
    secondStore->AddObject(data);
    secondStore->Outline()->AddItem(QStringLiteral("Second"), 5);
    secondStore->AddAnchor(QStringLiteral("second anchor"));
    secondStore->Finish();
    store->AddFrom(&second);
    ASSERT_EQ(store->GetCount(), 4);
    // The appended page is stored whole, so it does not depend on a source page of the second
    // report.
    EXPECT_EQ(store->PageItem(3)->Name(), QStringLiteral("TfrxReportPage"));
    EXPECT_EQ(store->GetAnchorPage(QStringLiteral("second anchor")), 4);
    store->Outline()->LevelRoot();
    QString text;
    int pageNo = -1;
    int top = -1;
    store->Outline()->GetItem(1, text, pageNo, top);
    EXPECT_EQ(text, QStringLiteral("Second"));
    // Page 0 of the second report follows the three pages already here, so it becomes 3 in the
    // outline and 4 for the anchor, which counts from 1.
    EXPECT_EQ(pageNo, 3);
    EXPECT_EQ(store->LastY(), 60) << "the appended report's last band bottom";

    const QString dump = Dump();
    EXPECT_TRUE(dump.startsWith(QStringLiteral("page 1\n PageHeader1 0 30\n  Edited"))) << dump.toStdString();
    EXPECT_TRUE(dump.endsWith(QStringLiteral("page 4\n MasterData1 40 20\n  second report"))) << dump.toStdString();
    const QByteArray saved = Saved();
    Load(saved);
    EXPECT_EQ(report->Errors(), QStringList());
    EXPECT_EQ(Dump(), dump);
    EXPECT_EQ(Saved(), saved);
    auto* memo = dynamic_cast<TfrxMemoView*>(store->GetPage(0)->Objects()[0]->Objects()[0]);
    ASSERT_NE(memo, nullptr);
    ASSERT_EQ(memo->Highlights()->Count(), 1);
    EXPECT_EQ(memo->Highlights()->Items(0)->Condition(), QStringLiteral("Value > 0"));
}

TEST_F(PreviewPagesTest, WhileTheEngineRunsARebuiltPageReplacesItsCacheEntry)
{
    report->Engine().SetRunning(true);
    report->Engine().SetFinalPass(true);
    store->AddSourcePage(page);
    store->AddPage(page);
    store->AddObject(header);
    EXPECT_EQ(store->GetPage(0)->Objects().size(), 1u);
    store->AddObject(data);
    // While the engine runs, a page can still grow, so GetPage builds it again instead of handing
    // out the cached one. The new page takes the old one's entry, which keeps the count at 1.
    EXPECT_EQ(store->GetPage(0)->Objects().size(), 2u) << "the page as it is now";
    EXPECT_EQ(store->CachedPageCount(), 1);
    report->Engine().SetRunning(false);
}

TEST_F(PreviewPagesTest, PicturesAreStoredOnceAndComeBackWithTheirPages)
{
    // Created after the title, so it is the header's second child, Objects()[1], on each rebuilt
    // page.
    auto* picture = new TfrxPictureView(header);
    picture->SetName(QStringLiteral("Picture1"));
    picture->SetBounds(300, 0, 40, 20);
    auto bitmap = std::make_unique<platform::TBitmap>();
    bitmap->SetSize(3, 2);
    picture->Picture()->SetGraphic(std::move(bitmap));
    picture->PictureChanged = true;
    Build(3, 1);
    // The header with its picture is stored on three pages, but the picture itself is kept once
    // and shared.
    EXPECT_EQ(store->PictureCache().Count(), 1);
    // Each call asks the store for the page again, so no pointer to a rebuilt page is kept across
    // calls or across the Load below.
    auto pictureOf = [&](int index) {
        return dynamic_cast<TfrxPictureView*>(store->GetPage(index)->Objects()[0]->Objects()[1]);
    };
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(pictureOf(i), nullptr);
        ASSERT_NE(pictureOf(i)->Picture()->Graphic(), nullptr) << i;
        EXPECT_EQ(pictureOf(i)->Picture()->Width(), 3);
    }
    const QByteArray saved = Saved();
    Load(saved);
    EXPECT_EQ(store->PictureCache().Count(), 1);
    ASSERT_NE(pictureOf(2)->Picture()->Graphic(), nullptr);
    EXPECT_EQ(pictureOf(2)->Picture()->Width(), 3);
    EXPECT_EQ(Saved(), saved);
}

TEST_F(PreparedReportFile, OlderFilesWithNestedUnloadableElementsLoad)
{
    const QByteArray golden = testsupport::ReadFileBytes(Golden("prepared_plain.fp3"));
    Load(golden);
    const QString dump = Dump();
    QByteArray older = golden;
    // Older writers marked elements below the pages too, some without the blank.
    older.replace("<m1 u=\"Orders\"/>", "<m1 u=\"Orders\" ld=\"0\"/>");
    // Here the attribute follows the one before it without a blank, which strict XML forbids, so
    // the reader has to be more lenient than a standard parser.
    older.replace("<b3 t=\"100\">", "<b3 t=\"100\"ld=\"0\">");
    ASSERT_NE(older, golden);
    Load(older);
    EXPECT_EQ(report->Errors(), QStringList());
    EXPECT_EQ(Dump(), dump);
    // Once such a file has been saved again, a further load and save must give the same bytes.
    const QByteArray saved = Saved();
    Load(saved);
    EXPECT_EQ(Dump(), dump);
    EXPECT_EQ(Saved(), saved);
}

TEST_F(PreviewPagesTest, ARunReportsItsProgressPageByPage)
{
    QStringList calls;
    report->OnProgressStart = [&](TfrxReport*, TfrxProgressType type, int) {
        calls << QStringLiteral("start %1").arg(int(type));
    };
    report->OnProgress = [&](TfrxReport*, TfrxProgressType type, int progress) {
        calls << QStringLiteral("page %1 %2").arg(int(type)).arg(progress);
    };
    report->OnProgressStop = [&](TfrxReport*, TfrxProgressType type, int) {
        calls << QStringLiteral("stop %1").arg(int(type));
    };
    // The handlers are called all the same when progress is not to be shown. Pages are reported
    // counting from 1, between one start and one stop.
    report->SetShowProgress(false);
    Build(2, 1);
    EXPECT_EQ(calls,
              QStringList({QStringLiteral("start 0"), QStringLiteral("page 0 1"), QStringLiteral("page 0 2"),
                           QStringLiteral("stop 0")}));
}

TEST_F(PreviewPagesTest, DeletingAPageKeepsTheOutlineItemsBelowItsOwn)
{
    Build(3, 1);
    TfrxCustomOutline* outline = store->Outline();
    store->SetCurPage(1);
    outline->AddItem(QStringLiteral("Group"), 0);
    store->SetCurPage(2);
    // Added without a LevelUp, so "Row" on page 2 becomes a child of "Group" on page 1. Deleting
    // page 1 removes Group, and its child moves up to the root with its page number lowered to 1.
    outline->AddItem(QStringLiteral("Row"), 40);
    outline->LevelRoot();
    store->DeletePage(1);
    ASSERT_EQ(outline->Count(), 1);
    QString text;
    int pageNo = -1;
    int top = -1;
    outline->GetItem(0, text, pageNo, top);
    EXPECT_EQ(text, QStringLiteral("Row"));
    EXPECT_EQ(pageNo, 1);
    EXPECT_EQ(top, 40);
    store->SetCurPage(1);
    EXPECT_EQ(store->GetLogicalPageNo(), 3) << "the page keeps its number";
    store->AddEmptyPage(0);
    store->SetCurPage(0);
    EXPECT_EQ(store->GetLogicalPageNo(), 1) << "a blank page without a number counts by its place";
}

// Names made one after another continue from the last one instead of
// counting up through them all, and come out as the search over the whole
// dictionary gives them: with names added by hand in between, and with one
// base's names that are another base's as well ("m1" + "2" is "m" + "12").
TEST(PreviewDictionary, UniqueNamesAreThoseTheWholeSearchGives)
{
    TfrxDictionary made;
    TfrxDictionary searched; // every name added by hand: each look-up searches
    // The reference dictionary gives the expected name first and then receives it through Add, so
    // both hold the same names before the next call.
    const auto addUnique = [&](const QString& base) {
        const QString expected = searched.CreateUniqueName(base);
        searched.Add(expected, QString(), nullptr);
        EXPECT_EQ(made.AddUnique(base, QString(), nullptr), expected) << base.toStdString();
    };
    for (int i = 0; i < 4; ++i)
        addUnique(QStringLiteral("m"));
    for (int i = 0; i < 9; ++i)
        addUnique(QStringLiteral("m1"));
    // These go from m5 to m10, have to jump over m11 to m19, which the base "m1" has taken, and go
    // on from m20 to m43.
    for (int i = 0; i < 30; ++i)
        addUnique(QStringLiteral("m"));
    // Names added ahead of the count: when the numbering of "m" gets to 51 and 60, and that of "b"
    // to 7, it must step over them. "M60" blocks m60 too, as look-ups ignore case.
    for (const char* name : {"M60", "m51", "b7"}) {
        made.Add(QString::fromLatin1(name), QString(), nullptr);
        searched.Add(QString::fromLatin1(name), QString(), nullptr);
    }
    for (int i = 0; i < 30; ++i) {
        addUnique(QStringLiteral("m"));
        addUnique(QStringLiteral("m1"));
        addUnique(QStringLiteral("b"));
    }
    // Clear has to forget the remembered last numbers as well, so that the next name is m1 again.
    made.Clear();
    searched.Clear();
    addUnique(QStringLiteral("m"));
}

// One long page of many rows whose band names a dataset, as an endless page
// holds them: every object comes back once, under its template name, in
// order; the band keeps the dataset's name though the page holds none; the
// name index finds the first of a repeated name and each one's own below
// its band, also after rows go.
TEST_F(PreviewPagesTest, ALongPageOfRepeatedNamesRebuildsEveryObjectByItsName)
{
    data->SetDataSetName(QStringLiteral("Orders"));
    Build(1, 400);
    TfrxComponent* built = store->GetPage(0);
    ASSERT_NE(built, nullptr);
    // A copy of the list, so the indexes stay the same when bands are deleted below. The page has
    // the header at 0, rows at 1 to 400 and the footer at 401.
    const std::vector<TfrxComponent*> bands = built->Objects();
    ASSERT_EQ(bands.size(), 402u);
    for (size_t i = 1; i <= 400; ++i) {
        auto* band = dynamic_cast<TfrxMasterData*>(bands[i]);
        ASSERT_NE(band, nullptr) << i;
        EXPECT_EQ(band->Name(), QStringLiteral("MasterData1"));
        EXPECT_EQ(band->DataSetName(), QStringLiteral("Orders"));
        EXPECT_EQ(band->DataSet(), nullptr);
        ASSERT_EQ(band->Objects().size(), 1u);
        auto* memo = dynamic_cast<TfrxMemoView*>(band->Objects().front());
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Name(), QStringLiteral("Memo2"));
        EXPECT_EQ(memo->Text().trimmed(), QStringLiteral("Row %1").arg(i));
    }
    EXPECT_EQ(built->FindObject(QStringLiteral("Memo2")), bands[1]->Objects().front());
    EXPECT_EQ(bands[250]->FindObject(QStringLiteral("Memo2")), bands[250]->Objects().front());
    EXPECT_EQ(built->FindObject(QStringLiteral("Memo3")), bands[401]->Objects().front());
    // Deleting a band takes it off its page and out of the name index, so the search for the first
    // Memo2 must move on to the third row. bands[1] and bands[2] dangle from here and are not used
    // again.
    delete bands[1];
    delete bands[2];
    EXPECT_EQ(built->FindObject(QStringLiteral("Memo2")), bands[3]->Objects().front());
    EXPECT_EQ(built->FindObject(QStringLiteral("MasterData1")), bands[3]);
}

// A page read back from the spool to be rebuilt goes back without being
// written again; one changed through its element meanwhile is stored with
// the change.
TEST_F(PreviewPagesTest, PagesPutBackUnchangedKeepTheirBytesAndChangedOnesAreStoredAgain)
{
    report->EngineOptions()->SetMaxMemSize(0);
    Build(4, 3);
    ASSERT_TRUE(store->PageUnloaded(3));
    const QByteArray saved = Saved();
    const qint64 size = store->Spool().Size();
    store->GetPage(3);
    // Rebuilt from its record, the element stays put away.
    ASSERT_TRUE(store->PageUnloaded(3));
    store->ClearPageCache();
    EXPECT_TRUE(store->PageUnloaded(3));
    // The size of the spool shows whether anything was written: putting an unchanged page back
    // must not add to it.
    EXPECT_EQ(store->Spool().Size(), size);
    EXPECT_EQ(Saved(), saved);

    store->GetPage(3);
    TfrxXMLItem* band = store->PageItem(3)->Items(1);
    // The first row was stored at top 30. The attribute added at the end of the element's text is
    // the one the rebuild applies, so the band comes back at 5.
    band->SetText(band->Text() + QStringLiteral(" t=\"5\""));
    store->ClearPageCache();
    EXPECT_TRUE(store->PageUnloaded(3));
    EXPECT_NE(Saved(), saved);
    // This local hides the fixture's member of the same name, which is the template.
    TfrxComponent* page = store->GetPage(3);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Objects()[1]->Top(), 5);
}

TEST_F(PreviewPagesTest, PagesPutAwayRebuildFromTheirRecordsAsFromTheirElements)
{
    report->EngineOptions()->SetMaxMemSize(0);
    Build(4, 3);
    const QByteArray saved = Saved();
    // Pages 2 and 3 are in the spool at this point, so this dump shows them rebuilt while their
    // elements stay put away, as the loop below confirms.
    const QString fromRecords = Dump();
    for (int i : {2, 3})
        EXPECT_TRUE(store->PageUnloaded(i)) << "page " << i + 1 << " was read back to be rebuilt";
    store->ClearPageCache();
    EXPECT_EQ(Saved(), saved) << "a walk leaves the file as it was";

    // A loaded file has no records yet: its pages rebuild from their
    // elements, the same.
    Load(saved);
    EXPECT_EQ(Dump(), fromRecords);
    store->ClearPageCache();
    EXPECT_EQ(Dump(), fromRecords);
    EXPECT_EQ(Saved(), saved);

    // An element changed in place drops its record: the next rebuild shows
    // the change.
    store->PageItem(3)->Items(1)->Items(0)->SetText(QStringLiteral("Text=\"Changed\""));
    store->ClearPageCache();
    EXPECT_TRUE(Dump().contains(QStringLiteral("page 4\n PageHeader1 0 30\n  Orders\n MasterData1 30 20\n  Changed")));
    // Clearing the cache a second time makes the page come from what was stored after the change,
    // which must still hold it.
    store->ClearPageCache();
    EXPECT_TRUE(Dump().contains(QStringLiteral("MasterData1 30 20\n  Changed")));
}

// With the pages in a file, a rebuild has to bring the element itself back into memory, so page 2
// no longer counts as unloaded after the dump; the contents must be the same either way.
TEST_F(PreviewPagesTest, PagesKeptInAFileHaveNoRecords)
{
    report->EngineOptions()->SetMaxMemSize(0);
    report->EngineOptions()->SetUseFileCache(true);
    Build(4, 3);
    const QString dump = Dump();
    EXPECT_FALSE(store->PageUnloaded(2)) << "a page in the file cache is read back to be rebuilt";
    store->ClearPageCache();
    EXPECT_EQ(Dump(), dump);
}
