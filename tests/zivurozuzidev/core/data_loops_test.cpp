#include "platform/typeinfo.h"
#include "platform/variant.h"
#include "zivurozuzidev/core/bands.h"
#include "zivurozuzidev/core/memo_view.h"
#include "zivurozuzidev/core/pages.h"
#include "zivurozuzidev/core/prepared_pages.h"
#include "zivurozuzidev/core/report.h"

#include "prepared_dump.h"
#include "report_fixture.h"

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
class TLoopReport {
public:
    TLoopReport()
    {
        page = static_cast<TRMReportPage*>(
            report->Pages().Add(std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        page->SetScreenPageSize(400, 400);
        page->SetMargins(0, 0, 0, 0);
        report->SetDocMode(TRMDocMode::rmdmPreviewing);
        report->SetFinalPass(true);
    }

    // A band with one memo across its whole height showing text.
    TRMBand* Band(Kind kind, const QString& name, qint32 top, qint32 height, const QString& text = QString())
    {
        auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(kind)));
        band->SetName(name);
        band->SetnmTop(top);
        band->SetnmHeight(height);
        if (!text.isEmpty()) {
            auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
            memo->SetName(name + QStringLiteral("Text"));
            memo->SetnmLeft(0);
            memo->SetnmTop(top);
            memo->SetnmWidth(40000);
            memo->SetnmHeight(height);
            memo->Memo()->SetText(text);
        }
        return band;
    }

    TRMDataset* Rows(const QString& alias, std::vector<Row> rows)
    {
        QStringList fields;
        if (!rows.empty())
            fields = rows.front().keys();
        return zztest::MakeRowsDataset(window.get(), alias, alias, std::move(rows), fields);
    }

    // Items per record of the master dataset: the detail's rows follow the
    // master's current record.
    TRMDataset* Details(const QString& alias, TRMDataset* master, std::vector<QStringList> items)
    {
        auto* dataset = new TRMUserDataset(window.get());
        dataset->SetName(alias);
        dataset->SetAliasName(alias);
        dataset->FieldList().Add(QStringLiteral("Item"));
        dataset->OnCheckEOF = [master, items](TRMDataset& sender, bool& eof) {
            const int owner = master->RecordNo();
            eof = owner < 0 || owner >= int(items.size()) || sender.RecordNo() >= items[size_t(owner)].size();
        };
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
        page->PreparePage();
        page->BuildPage();
        page->UnpreparePage();
        const QString dump = zztest::DumpPreparedPages(report);
        EXPECT_EQ(zztest::DumpAfterFileRoundTrip(report), dump);
        return dump;
    }

    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMReportPage* page = nullptr;
};

class DataLoops : public ::testing::Test {
protected:
    zztest::TScopedPrompts prompts;
};

// Orders A, B and C with two, no and one item.
TEST_F(DataLoops, AMasterWithoutDetailsPrintsOnlyWhenItAsksTo)
{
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
        TLoopReport r;
        TRMDataset* orders = r.Rows(QStringLiteral("Orders"),
                                    {{{"Order", Variant(QStringLiteral("A"))}},
                                     {{"Order", Variant(QStringLiteral("B"))}},
                                     {{"Order", Variant(QStringLiteral("C"))}}});
        r.Details(QStringLiteral("Items"), orders, {{"a1", "a2"}, {}, {"c1"}});
        r.Band(Kind::rmbtHeader, QStringLiteral("Header"), 0, 5000, QStringLiteral("Orders"));
        TRMBand* order = r.Band(Kind::rmbtMasterData, QStringLiteral("Order"), 10000, 5000,
                                QStringLiteral("[Orders.\"Order\"] [_RM_Line]"));
        order->SetDataSetName(QStringLiteral("Orders"));
        order->SetPrintIfSubsetEmpty(c.printIfSubsetEmpty);
        r.Band(Kind::rmbtDetailData, QStringLiteral("Item"), 20000, 5000, QStringLiteral("[Items.\"Item\"]"))
            ->SetDataSetName(QStringLiteral("Items"));
        r.Band(Kind::rmbtFooter, QStringLiteral("Footer"), 30000, 5000, QStringLiteral("End"))
            ->SetDataBandName(QStringLiteral("Order"));
        EXPECT_EQ(r.Build(), QString::fromUtf8(c.dump));
    }
}

// Rows r1 to r4 whose Flag is true, Null, false and true.
TEST_F(DataLoops, RecordsRepeatOrAreLeftOutByTheirConditions)
{
    const struct {
        const char* what;
        const char* printCondition;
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
        TRMBand* band =
            r.Band(Kind::rmbtMasterData, QStringLiteral("Row"), 0, 5000, QStringLiteral("[Rows.\"Name\"] [_RM_Line]"));
        band->SetDataSetName(QStringLiteral("Rows"));
        band->SetGroupCondition(QString::fromUtf8(c.printCondition));
        int calls = 0;
        if (c.repeatRecord >= 0)
            band->SetOnBeforePrintRecord(platform::TMethod([&, rows](std::vector<Variant>& arguments) {
                ++calls;
                EXPECT_EQ(arguments.at(0).AsInteger(), 1);
                if (rows->RecordNo() == c.repeatRecord)
                    arguments[0] = Variant(3);
                return Variant();
            }));
        EXPECT_EQ(r.Build(), QString::fromUtf8(c.dump));
        EXPECT_EQ(calls, c.repeatRecord >= 0 ? 4 : 0);
    }
}

// Rows r1 to r3 under a header that is printed again on every new page;
// r3 asks for a new page before it.
TEST_F(DataLoops, TheDataBreaksThePageBetweenRecordsButNotAfterTheLast)
{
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
        r.Rows(QStringLiteral("Rows"),
               {{{"Name", Variant(QStringLiteral("r1"))}, {"Break", Variant(0)}},
                {{"Name", Variant(QStringLiteral("r2"))}, {"Break", Variant(0)}},
                {{"Name", Variant(QStringLiteral("r3"))}, {"Break", Variant(1)}}});
        r.Band(Kind::rmbtPageHeader, QStringLiteral("PageHeader"), 0, 3000, QStringLiteral("Page"))
            ->SetPrintOnFirstPage(false);
        r.Band(Kind::rmbtHeader, QStringLiteral("Header"), 10000, 5000, QStringLiteral("Rows"))
            ->SetReprintOnNewPage(true);
        TRMBand* band =
            r.Band(Kind::rmbtMasterData, QStringLiteral("Row"), 20000, 5000, QStringLiteral("[Rows.\"Name\"]"));
        band->SetDataSetName(QStringLiteral("Rows"));
        band->SetNewPageAfter(c.newPageAfter);
        band->SetNewPageCondition(QString::fromUtf8(c.newPageCondition));
        r.Band(Kind::rmbtFooter, QStringLiteral("Footer"), 30000, 5000, QStringLiteral("End"));
        EXPECT_EQ(r.Build(), QString::fromUtf8(c.dump));
    }
}

// The rows x and y, then a second data band (header, r1 to r3, footer) kept
// together; r3 asks for a new page before it.
TEST_F(DataLoops, AForcedBreakTakesAnOpenKeepTogetherBlockToTheNewPage)
{
    const struct {
        const char* what;
        bool keepTogether;
        const char* dump;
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
         "TRMMemoView FooterText 0 23000 40000 5000 End\n"},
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
         "TRMMemoView FooterText 0 8000 40000 5000 End\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLoopReport r;
        r.Rows(QStringLiteral("First"),
               {{{"Name", Variant(QStringLiteral("x"))}}, {{"Name", Variant(QStringLiteral("y"))}}});
        r.Rows(QStringLiteral("Rows"),
               {{{"Name", Variant(QStringLiteral("r1"))}, {"Break", Variant(0)}},
                {{"Name", Variant(QStringLiteral("r2"))}, {"Break", Variant(0)}},
                {{"Name", Variant(QStringLiteral("r3"))}, {"Break", Variant(1)}}});
        r.Band(Kind::rmbtPageHeader, QStringLiteral("PageHeader"), 0, 3000, QStringLiteral("Page"))
            ->SetPrintOnFirstPage(false);
        r.Band(Kind::rmbtMasterData, QStringLiteral("First"), 5000, 5000, QStringLiteral("[First.\"Name\"]"))
            ->SetDataSetName(QStringLiteral("First"));
        r.Band(Kind::rmbtHeader, QStringLiteral("Header"), 10000, 5000, QStringLiteral("Rows"))
            ->SetDataBandName(QStringLiteral("Row"));
        TRMBand* band =
            r.Band(Kind::rmbtMasterData, QStringLiteral("Row"), 20000, 5000, QStringLiteral("[Rows.\"Name\"]"));
        band->SetDataSetName(QStringLiteral("Rows"));
        band->SetKeepTogether(c.keepTogether);
        band->SetNewPageCondition(QStringLiteral("[Rows.\"Break\"] = 1"));
        r.Band(Kind::rmbtFooter, QStringLiteral("Footer"), 30000, 5000, QStringLiteral("End"));
        EXPECT_EQ(r.Build(), QString::fromUtf8(c.dump));
    }
}

// Rows r1 to r4 whose band fills the page with blank rows before its
// footer.
TEST_F(DataLoops, BlankRowsFillThePageDownToTheFooter)
{
    const struct {
        const char* what;
        qint32 height;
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
        r.Rows(QStringLiteral("Rows"),
               {{{"Name", Variant(QStringLiteral("r1"))}},
                {{"Name", Variant(QStringLiteral("r2"))}},
                {{"Name", Variant(QStringLiteral("r3"))}},
                {{"Name", Variant(QStringLiteral("r4"))}}});
        TRMBand* band =
            r.Band(Kind::rmbtMasterData, QStringLiteral("Row"), 0, c.height, QStringLiteral("[Rows.\"Name\"]"));
        band->SetDataSetName(QStringLiteral("Rows"));
        band->SetAutoAppendBlank(true);
        band->SetLinesPerPage(c.linesPerPage);
        r.Band(Kind::rmbtFooter, QStringLiteral("Footer"), 30000, 5000, QStringLiteral("End"));
        EXPECT_EQ(r.Build(), QString::fromUtf8(c.dump));
    }
}

} // namespace
