/*
 * Prints, exports and draws prepared pages and checks the outcome in recorded printer jobs, filter
 * calls, real PDF files and pixels. The fixture installs a fake printer system and makes a report
 * with two template pages; Build writes numbered copies of them straight into the page store,
 * without running the report engine. Tests change options or templates, call Print, Export or
 * DrawPage on the store and compare what was recorded. The tests that read real output run
 * pdfinfo, pdftotext and qpdf, and the one with a print queue is skipped unless its server is up.
 */
#include "platform/graphics/colors.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "child_peak.h"
#include "print_prompts_fake.h"
#include "printer_system_fake.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/engine/progress.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/export_filter_base.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace vizadivive {
namespace {

using platform::PrinterCapabilities;
using platform::TwoSidedMode;

// Keeps error messages instead of showing them. As a member of the fixture it is in place before
// SetUp and still there during TearDown, so messages from either are recorded too.
class RecordedMessages : public TfrxModelPrompts {
public:
    QStringList errors;
    RecordedMessages() { frxSetModelPrompts(this); }
    ~RecordedMessages() override { frxSetModelPrompts(nullptr); }
    void ErrorMessage(const QString& text) override { errors << text; }
};

// Returns what the tool writes to its standard output. A tool that writes nothing gives an empty
// string, and the lists made from it below come out empty, so the comparison in the test fails.
QString RunTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    testsupport::WaitForExit(process, 60);
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Page sizes of a PDF in points, "595x842" each.
QStringList PdfPageSizes(const QString& file)
{
    // Asking for a range of pages makes pdfinfo print one numbered size line per page, which is
    // what the pattern below matches; without it there is a single line for the document. Pages
    // past 100 are not listed.
    const QString info = RunTool("pdfinfo", {"-f", "1", "-l", "100", file});
    QStringList sizes;
    const QRegularExpression pageSize("Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts");
    for (auto it = pageSize.globalMatch(info); it.hasNext();) {
        const auto match = it.next();
        // Rounded to whole points: A4 is 210 x 297 mm, about 595.28 x 841.89 points, and gives
        // "595x842".
        sizes << QString("%1x%2").arg(qRound(match.captured(1).toDouble())).arg(qRound(match.captured(2).toDouble()));
    }
    return sizes;
}

// The page labels ("P1" …) in the text of a PDF, page by page.
QStringList PdfLabels(const QString& file)
{
    QStringList pages;
    // pdftotext ends each page with a form feed, so the split gives one piece per page and an
    // empty one after the last.
    for (const QString& page : RunTool("pdftotext", {"-layout", file, "-"}).split(QChar('\f'))) {
        QStringList labels;
        static const QRegularExpression label("P\\d+");
        for (auto it = label.globalMatch(page); it.hasNext();)
            labels << it.next().captured();
        // Pieces without a label are left out, so an empty page does not appear in the result.
        // Labels on the same sheet are joined with a space, as in "P1 P2".
        if (!labels.isEmpty())
            pages << labels.join(' ');
    }
    return pages;
}

// A printer able to do what the tests ask for: three papers, both kinds of two-sided printing and
// a resolution above 0, without which the printer does not count as usable.
PrinterCapabilities OfficeCapabilities()
{
    PrinterCapabilities caps;
    caps.papers = {{"A4", QPageSize(QPageSize::A4)}, {"A5", QPageSize(QPageSize::A5)}, {"A3", QPageSize(QPageSize::A3)}};
    caps.twoSidedModes = {TwoSidedMode::OneSided, TwoSidedMode::LongEdge, TwoSidedMode::ShortEdge};
    caps.dpiX = caps.dpiY = 300;
    caps.defaultPaper = QPageSize(QPageSize::A4);
    return caps;
}

// A report with two template pages, A4 portrait and A5 landscape, each with
// one data band holding a memo; Add writes a prepared page labelled "P<n>".
class PreviewPagesPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frxEngineStartup();
        system.destinations = {"Office"};
        system.defaultDestination = "Office";
        system.capabilities["Office"] = OfficeCapabilities();
        // The fake is installed before the report is made and stays until the report is gone.
        scoped = std::make_unique<ScopedPrinterSystem>(system);
        report = std::make_unique<TfrxReport>(nullptr);
        report->PrintOptions()->ShowDialog = false;
        report->SetShowProgress(false);
        // The store belongs to the report, so this pointer is good until TearDown resets the
        // report.
        store = dynamic_cast<TfrxPreviewPages*>(report->PreviewPages());
        ASSERT_NE(store, nullptr);
        // The paper numbers 9 and 11 are A4 and A5; the tests use the same numbers for
        // PrintOnSheet.
        a4 = Template("PageA4", 9, poPortrait);
        a5 = Template("PageA5", 11, poLandscape);
        // Notes label and copy number for each printed page, for example "P2/1" for the first copy
        // of the second page. Tests about stopping a print replace this handler.
        report->OnPrintPage = [this](TfrxComponent* page, int copyNo) {
            printed << QString("%1/%2").arg(Label(page)).arg(copyNo);
        };
        report->OnAfterPrintReport = [this](TfrxReport*) { ++afterPrint; };
    }
    // The report goes first, while printer system and engine are still there, and the engine is
    // shut down last.
    void TearDown() override
    {
        report.reset();
        scoped.reset();
        frxEngineShutdown();
    }

    // Makes a page with a header, a data band and a footer whose names start with the page's name.
    // The label lies 10 from the left in a band 30 from the top; the drawing tests work out
    // expected pixels from these places.
    TfrxReportPage* Template(const char* name, int paper, TPrinterOrientation orientation)
    {
        auto* page = new TfrxReportPage(report.get());
        page->SetName(QString::fromLatin1(name));
        page->SetOrientation(orientation);
        page->SetPaperSize(paper);
        auto* header = new TfrxPageHeader(page);
        header->SetName(QString::fromLatin1(name) + "Header");
        header->SetBounds(0, 0, 500, 20);
        auto* data = new TfrxMasterData(page);
        data->SetName(QString::fromLatin1(name) + "Data");
        data->SetBounds(0, 30, 500, 40);
        auto* memo = new TfrxMemoView(data);
        memo->SetName(QString::fromLatin1(name) + "Label");
        memo->SetBounds(10, 0, 200, 30);
        memo->Font()->SetSize(16);
        auto* footer = new TfrxPageFooter(page);
        footer->SetName(QString::fromLatin1(name) + "Footer");
        footer->SetBounds(0, 400, 500, 20);
        return page;
    }
    // Searches the whole tree below the given object, so it takes a page or a single band. For a
    // header or footer it gives null, which Build uses to find the band to label.
    static TfrxMemoView* LabelMemo(TfrxComponent* page)
    {
        for (TfrxComponent* object : page->AllObjects()) {
            if (object->Name().endsWith("Label"))
                return dynamic_cast<TfrxMemoView*>(object);
        }
        return nullptr;
    }
    static QString Label(TfrxComponent* page)
    {
        TfrxMemoView* memo = LabelMemo(page);
        return memo ? memo->Text().trimmed() : QString();
    }
    // Prepared pages from template pages, labelled P1, P2, … in order.
    void Build(const std::vector<TfrxReportPage*>& pages)
    {
        // The store takes its content in this order: emptied, initialized, a pass begun, then for
        // each page AddPage followed by its bands, and Finish at the end.
        store->Clear();
        store->Initialize();
        store->BeginPass();
        int n = 0;
        for (TfrxReportPage* page : pages) {
            store->AddPage(page);
            // Goes over a copy of the list, so the loop does not depend on the page's own list
            // staying unchanged while bands are added.
            for (TfrxComponent* band : std::vector<TfrxComponent*>(page->Objects())) {
                // The counter rises once per page, since one band has a label: two A4 pages and an
                // A5 page become P1, P2 and P3. The same template memo is rewritten each time, so
                // its text has to be set before the band is added.
                if (TfrxMemoView* memo = LabelMemo(band))
                    memo->SetText(QString("P%1").arg(++n));
                store->AddObject(band);
            }
        }
        store->Finish();
    }
    // The parentheses pick the vector constructor that repeats a value: count times the same
    // template pointer.
    void BuildA4(int count) { Build(std::vector<TfrxReportPage*>(size_t(count), a4)); }

    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    // Declared before scoped, which refers to it, so it is destroyed later.
    testsupport::FileWritingPrinterSystem system;
    std::unique_ptr<ScopedPrinterSystem> scoped;
    std::unique_ptr<TfrxReport> report;
    TfrxPreviewPages* store = nullptr;
    TfrxReportPage* a4 = nullptr;
    TfrxReportPage* a5 = nullptr;
    RecordedMessages messages;
    QStringList printed;
    int afterPrint = 0;
};

// Browsing, printing and exporting read the stored pages back and put them
// away again: the unchanged pages keep their bytes, so the store does not
// grow by the report at each walk, and the saved report stays the same.
TEST_F(PreviewPagesPrintTest, WalkingThePagesAgainDoesNotGrowTheirStore)
{
    // With no memory allowed and five pages in the cache, most of the 400 pages have to be stored
    // away and read back during each walk.
    report->EngineOptions()->SetMaxMemSize(0);
    report->PreviewOptions()->PagesInCache = 5;
    BuildA4(400);
    const auto walk = [this] {
        for (int i = 0; i < store->Count(); ++i)
            ASSERT_NE(store->GetPage(i), nullptr);
    };
    // The whole report as it would be written to a file, for a byte-by-byte comparison.
    const auto saved = [this] {
        platform::TMemoryStream stream;
        store->SaveToStream(stream);
        return stream.Bytes();
    };
    // One walk comes before the measuring, so the size and bytes taken are those of a store whose
    // pages have been read back once already.
    walk();
    const qint64 size = store->Spool().Size();
    const QByteArray bytes = saved();
    ASSERT_GT(size, 0);
    walk();
    walk();
    ASSERT_TRUE(store->Print());
    for (int i = 0; i < 2; ++i) {
        auto filter = TfrxCustomExportFilter::CreateNoRegister();
        filter->ShowDialog = false;
        ASSERT_TRUE(store->Export(filter.get()));
    }
    EXPECT_EQ(store->Spool().Size(), size);
    EXPECT_EQ(saved(), bytes);
    // The 400 entries come from the single Print; the two exports do not call OnPrintPage.
    EXPECT_EQ(printed.size(), 400);
}

// A stored page that is written to again is stored with its additions when
// it leaves the page cache, each time, and its neighbours stay as they were.
TEST_F(PreviewPagesPrintTest, AStoredPageWrittenToAgainKeepsWhatWasAdded)
{
    // With one page in the cache, reading another page pushes the current one out, so each change
    // has to go through the store.
    report->EngineOptions()->SetMaxMemSize(0);
    report->PreviewOptions()->PagesInCache = 1;
    BuildA4(6);
    TfrxComponent* data = a4->FindObject(QStringLiteral("PageA4Data"));
    ASSERT_NE(data, nullptr);
    // The labels of a page in the order they were added, separated by spaces.
    const auto labels = [this](int index) {
        QStringList texts;
        for (TfrxComponent* object : store->GetPage(index)->AllObjects()) {
            if (object->Name().endsWith(QStringLiteral("Label")))
                texts << static_cast<TfrxMemoView*>(object)->Text().trimmed();
        }
        return texts.join(u' ');
    };
    // Building ended with page index 5 in the cache, so index 4, which holds P5, has already been
    // put away before the first edit.
    ASSERT_TRUE(store->PageUnloaded(4));
    QString expected = QStringLiteral("P5");
    for (int edit = 1; edit <= 2; ++edit) {
        SCOPED_TRACE(edit);
        LabelMemo(data)->SetText(QStringLiteral("more%1").arg(edit));
        // Makes the stored page the one that AddObject writes to.
        store->SetCurPage(4);
        store->AddObject(data);
        expected += QStringLiteral(" more%1").arg(edit);
        // The walk ends on index 5, so the edited page has left the cache again and the labels
        // read below come from the store.
        for (int i = 0; i < store->Count(); ++i)
            store->GetPage(i);
        EXPECT_TRUE(store->PageUnloaded(4));
        // After the first turn this is "P5 more1", after the second "P5 more1 more2": the second
        // storing must not drop what the first one added.
        EXPECT_EQ(labels(4), expected);
        EXPECT_EQ(labels(3), QStringLiteral("P4"));
        EXPECT_EQ(labels(5), QStringLiteral("P6"));
    }
}

TEST_F(PreviewPagesPrintTest, PagesPrintInTheOrderTheOptionsAsk)
{
    // Numbers outside the five pages are skipped, so "0,7,2" prints P2; "2-" runs to the last
    // page, and a list keeps its own order. Collated copies are made by sending the pages again
    // and asking the printer for one copy, while uncollated copies send the pages once and leave
    // the three copies to the printer.
    const struct {
        QString pageNumbers;
        TfrxPrintPages pages;
        bool reverse;
        bool collate;
        int copies;
        QStringList printed;
        int copiesAsked;
    } cases[] = {
        {"", ppAll, false, true, 1, {"P1/1", "P2/1", "P3/1", "P4/1", "P5/1"}, 1},
        {"2-", ppAll, false, true, 1, {"P2/1", "P3/1", "P4/1", "P5/1"}, 1},
        {"0,7,2", ppAll, false, true, 1, {"P2/1"}, 1},
        {"3,1", ppAll, false, true, 1, {"P3/1", "P1/1"}, 1},
        {"", ppEven, true, true, 1, {"P4/1", "P2/1"}, 1},
        {"", ppOdd, false, true, 1, {"P1/1", "P3/1", "P5/1"}, 1},
        {"1-2", ppAll, false, true, 2, {"P1/1", "P2/1", "P1/2", "P2/2"}, 1},
        {"1-2", ppAll, false, false, 3, {"P1/1", "P2/1"}, 3},
        {"", ppAll, true, false, 1, {"P5/1", "P4/1", "P3/1", "P2/1", "P1/1"}, 1},
    };
    BuildA4(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.pageNumbers.toStdString() << "\" pages " << c.pages << " reverse "
                                        << c.reverse << " collate " << c.collate << " copies " << c.copies);
        TfrxPrintOptions& options = *report->PrintOptions();
        options.PageNumbers = c.pageNumbers;
        options.PrintPages = c.pages;
        options.Reverse = c.reverse;
        options.Collate = c.collate;
        options.Copies = c.copies;
        // Both records grow with each print, so they are emptied before the next case.
        printed.clear();
        system.jobs.clear();
        EXPECT_TRUE(store->Print());
        EXPECT_EQ(printed, c.printed);
        ASSERT_EQ(system.jobs.size(), 1);
        EXPECT_EQ(system.jobs[0].pages.size(), c.printed.size());
        EXPECT_EQ(system.jobs[0].settings.copies, c.copiesAsked);
        EXPECT_TRUE(system.jobs[0].finished);
        // The number of the copy being printed is set back once the print is over.
        EXPECT_EQ(store->CopyNo(), 0);
    }
    EXPECT_EQ(messages.errors, QStringList());
}

TEST_F(PreviewPagesPrintTest, ARangeThatIsNoNumberEndsThePrint)
{
    BuildA4(3);
    report->PrintOptions()->PageNumbers = "1,,2";
    // The empty entry between the commas cannot be read as a number. This error leaves Print as an
    // exception, while a printer's refusal is shown and returns false.
    EXPECT_THROW(store->Print(), platform::EConvertError);
    EXPECT_EQ(system.jobs.size(), 0);
    EXPECT_EQ(afterPrint, 1) << "the report hears the end of a failed print too";
    EXPECT_EQ(report->PrintOptions()->PageNumbers, QStringLiteral("1,,2"));
}

TEST_F(PreviewPagesPrintTest, CollatedTwoSidedCopiesEachStartOnAFreshSheet)
{
    BuildA4(3);
    TfrxPrintOptions& options = *report->PrintOptions();
    options.Copies = 3;
    options.Duplex = dmVertical;
    EXPECT_TRUE(store->Print());
    ASSERT_EQ(system.jobs.size(), 1);
    EXPECT_EQ(system.jobs[0].settings.twoSided, TwoSidedMode::LongEdge);
    // Each copy of three pages gets an empty fourth side, so that the next copy starts on the
    // front of a sheet: 3 x 4 = 12. OnPrintPage is not called for the empty sides, so printed
    // holds nine entries.
    EXPECT_EQ(system.jobs[0].pages.size(), 12) << "three pages and an empty back per copy";
    EXPECT_EQ(printed, (QStringList{"P1/1", "P2/1", "P3/1", "P1/2", "P2/2", "P3/2", "P1/3", "P2/3", "P3/3"}));
    EXPECT_EQ(options.Duplex, dmVertical);
}

TEST_F(PreviewPagesPrintTest, AChangeOfPaperStartsAnotherJob)
{
    // The two A4 pages share a job, and the change to A5 landscape closes it and opens a second.
    Build({a4, a4, a5});
    EXPECT_TRUE(store->Print());
    ASSERT_EQ(system.jobs.size(), 2);
    EXPECT_EQ(system.jobs[0].pages.size(), 2);
    ASSERT_EQ(system.jobs[1].pages.size(), 1);
    EXPECT_EQ(system.jobs[1].pages[0].orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(system.jobs[1].pages[0].pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));
}

TEST_F(PreviewPagesPrintTest, FailuresAreShownAndPrintReturnsFalse)
{
    BuildA4(2);
    // A refused job.
    system.refusal = "client-error-not-authorized";
    EXPECT_FALSE(store->Print());
    EXPECT_EQ(messages.errors, QStringList{"client-error-not-authorized"});
    system.refusal.clear();

    // The user stops the print at the second page: the job is dropped.
    messages.errors.clear();
    system.jobs.clear();
    printed.clear();
    // Stops at the first page reported, so the second one never gets to this handler and printed
    // holds a single entry.
    report->OnPrintPage = [this](TfrxComponent*, int) {
        printed << "x";
        report->SetTerminated(true);
    };
    // Stopping by the user is not a failure: Print returns true and shows no message, but the job
    // counts as aborted and not as finished.
    EXPECT_TRUE(store->Print());
    ASSERT_EQ(system.jobs.size(), 1);
    EXPECT_TRUE(system.jobs[0].aborted);
    EXPECT_FALSE(system.jobs[0].finished);
    EXPECT_EQ(printed.size(), 1);
    EXPECT_EQ(messages.errors, QStringList());
}

TEST_F(PreviewPagesPrintTest, TheProgressWindowsCancelStopsThePrint)
{
    BuildA4(4);
    report->SetShowProgress(true);
    QStringList messagesShown;
    report->OnPrintPage = [&](TfrxComponent*, int) {
        printed << "x";
        // The progress window belongs to the print and is not handed out, so it is looked up among
        // the visible top-level windows each time a page is printed.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* progress = dynamic_cast<TfrxProgress*>(window);
            if (!progress || !progress->isVisible())
                continue;
            messagesShown << progress->Message();
            // Cancel is pressed at the second of four pages, so two must remain unprinted.
            if (printed.size() == 2)
                QTest::mouseClick(progress->CancelB, Qt::LeftButton);
        }
    };
    EXPECT_TRUE(store->Print());
    EXPECT_EQ(printed.size(), 2);
    EXPECT_EQ(messagesShown.size(), 2);
    // When the second page is reported, the window still shows the text for page 1. value gives an
    // empty string if there is no second message, so the check fails without reading past the
    // list.
    EXPECT_EQ(messagesShown.value(1), platform::Format(frxResources().Get("prPrinting"), {1}));
    ASSERT_EQ(system.jobs.size(), 1);
    EXPECT_TRUE(system.jobs[0].aborted);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<TfrxProgress*>(window), nullptr) << "the window goes with the print";
}

TEST_F(PreviewPagesPrintTest, WithoutAUsablePrinterNothingPrints)
{
    BuildA4(1);
    const int before = afterPrint;
    // A printer whose capabilities cannot be read stays uninitialized.
    system.capabilities["Office"].dpiX = 0;
    // Installing the same system again makes the printer list be read anew, with the changed
    // capabilities; changing the fake alone would not be noticed.
    frxSetPrinterSystem(&system);
    EXPECT_FALSE(store->Print());
    EXPECT_EQ(messages.errors, QStringList{"Printer selected is not valid"});
    EXPECT_EQ(afterPrint, before + 1);

    // No printer at all.
    messages.errors.clear();
    system.destinations.clear();
    frxSetPrinterSystem(&system);
    EXPECT_FALSE(store->Print());
    EXPECT_EQ(messages.errors, QStringList{frxResources().Get("clNoPrinters")});
    EXPECT_EQ(afterPrint, before + 1) << "without printers the print does not start";
    EXPECT_EQ(system.jobs.size(), 0);
}

TEST_F(PreviewPagesPrintTest, ThePrintDialogDecidesWhetherAndHowToPrint)
{
    BuildA4(3);
    // With no answer set, the dialog is cancelled. Even so the report is told that the print has
    // ended, which is why afterPrint is 1.
    ScriptedPrintPrompts prompts;
    TfrxPrintOptions& options = *report->PrintOptions();
    options.ShowDialog = true;
    options.Copies = 2;
    // Cancel: nothing prints and the options stay.
    EXPECT_FALSE(store->Print());
    EXPECT_EQ(prompts.shown, QStringList{"frxPrintDialog"});
    EXPECT_EQ(system.jobs.size(), 0);
    EXPECT_EQ(afterPrint, 1);

    // The radio button is clicked near its left edge, on the mark itself, before the page number
    // is typed.
    prompts.answer = [](QDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QRadioButton*>("PageNumbersRB"), Qt::LeftButton, {}, QPoint(4, 4));
        auto* pageNumbers = dialog.findChild<QLineEdit*>("PageNumbersE");
        QTest::keyClicks(pageNumbers, "2");
        QTest::mouseClick(dialog.findChild<QPushButton*>("OkB"), Qt::LeftButton);
    };
    EXPECT_TRUE(store->Print());
    // The dialog leaves the number of copies at the 2 from the options, so page 2 is printed
    // twice, as copies 1 and 2.
    EXPECT_EQ(printed, (QStringList{"P2/1", "P2/2"}));
    EXPECT_EQ(options.PageNumbers, QString()) << "the dialog's choices last for one print";
    EXPECT_EQ(options.Copies, 2);
}

TEST_F(PreviewPagesPrintTest, SplitPrintingCoversALargePage)
{
    // Split onto A4 sheets of 210 x 297 mm: 297 x 420 needs two sheets each way, so four. A page 5
    // mm too wide still goes on one sheet, while one 13 mm too high takes a second.
    const struct {
        double width, height;
        int sheets;
    } cases[] = {{215, 297, 1}, {297, 420, 4}, {210, 310, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // The size is set on the template before Build, since the prepared page takes it from
        // there.
        a4->SetPaperWidth(c.width);
        a4->SetPaperHeight(c.height);
        BuildA4(1);
        report->PrintOptions()->PrintMode = pmSplit;
        report->PrintOptions()->PrintOnSheet = 9;
        system.jobs.clear();
        EXPECT_TRUE(store->Print());
        ASSERT_EQ(system.jobs.size(), 1);
        EXPECT_EQ(system.jobs[0].pages.size(), c.sheets);
    }
}

TEST_F(PreviewPagesPrintTest, ScaledPrintingFitsThePageOnTheSheet)
{
    BuildA4(1);
    report->PrintOptions()->PrintMode = pmScale;
    report->PrintOptions()->PrintOnSheet = 11;
    EXPECT_TRUE(store->Print());
    // A4 onto A5 gives 148 / 210 = 0.7048 across and 210 / 297 = 0.7071 down; the smaller one is
    // used, so that the whole page fits.
    EXPECT_NEAR(store->PrintScale(), 148.0 / 210, 1e-9);
    ASSERT_EQ(system.jobs.size(), 1);
    EXPECT_TRUE(system.jobs[0].pages[0].pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));
}

// --- real output ------------------------------------------------------------

struct PrintToFileTest : PreviewPagesPrintTest {
    QTemporaryDir dir;
    QString file;
    // Prints into a file and lets qpdf check its structure. A failed ASSERT leaves this helper
    // only, and the calling test goes on with its own checks. The exit code starts at -1, so a
    // value never set is not taken for success.
    void PrintToFile()
    {
        file = dir.filePath("report.prn");
        report->PrintOptions()->PrnOutFileName = file;
        ASSERT_TRUE(store->Print()) << messages.errors.join('\n').toStdString();
        int exitCode = -1;
        RunTool("qpdf", {"--check", file}, &exitCode);
        EXPECT_EQ(exitCode, 0);
    }
};

TEST_F(PrintToFileTest, EveryPageKeepsItsPaper)
{
    // One file keeps both papers: A5 landscape is 210 x 148 mm, which rounds to 595x420 points.
    Build({a4, a4, a5});
    PrintToFile();
    EXPECT_EQ(PdfPageSizes(file), (QStringList{"595x842", "595x842", "595x420"}));
    EXPECT_EQ(PdfLabels(file), (QStringList{"P1", "P2", "P3"}));
}

// Where the label's text begins on the first page, in points from the
// paper's corner.
QPointF LabelPosition(const QString& file)
{
    // With -bbox pdftotext writes the box of each word, measured from the top left corner. If P1
    // is not on the first page, the result is (-1, -1), which a caller can tell from a real place.
    const QString boxes = RunTool("pdftotext", {"-bbox", "-f", "1", "-l", "1", file, "-"});
    static const QRegularExpression word("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>P1</word>");
    const QRegularExpressionMatch match = word.match(boxes);
    return match.hasMatch() ? QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QPointF(-1, -1);
}

TEST_F(PrintToFileTest, APrintersUnprintableMarginsDoNotMoveThePage)
{
    BuildA4(1);
    QList<QPointF> positions;
    // The first turn without margins gives the reference. The second has four different margins,
    // so a shift or a mix-up of sides would show.
    for (const QMarginsF& margins : {QMarginsF(0, 0, 0, 0), QMarginsF(6.3, 4.2, 5, 7)}) {
        system.margins = margins;
        frxSetPrinterSystem(&system);
        PrintToFile();
        positions << LabelPosition(file);
    }
    ASSERT_GE(positions[0].x(), 0);
    EXPECT_NEAR(positions[1].x(), positions[0].x(), 0.5);
    EXPECT_NEAR(positions[1].y(), positions[0].y(), 0.5);
    // The label sits at the page's margin plus its place in the band.
    const double pointsPerPixel = 72.0 / 96;
    // Page measures are in pixels at 96 to the inch, so a pixel is 0.75 points and the label's 10
    // pixels are 7.5. The 4 points allowed cover the gap between the memo's edge and its text.
    EXPECT_NEAR(positions[0].x(), (a4->LeftMargin() * fr01cm + 10) * pointsPerPixel, 4);
}

TEST_F(PrintToFileTest, AScaledPageShrinksOntoTheSheet)
{
    // Printed once at full size, so that the scaled position can be compared with a measured one.
    BuildA4(1);
    PrintToFile();
    const QPointF natural = LabelPosition(file);
    report->PrintOptions()->PrintMode = pmScale;
    report->PrintOptions()->PrintOnSheet = 11;
    PrintToFile();
    EXPECT_EQ(PdfPageSizes(file), QStringList{"420x595"});
    const QPointF scaled = LabelPosition(file);
    EXPECT_NEAR(scaled.x(), natural.x() * 148 / 210, 1);
    // The true scale is 148 / 210, slightly less than the 210 / 297 used here, so this check
    // allows a little more than the one across.
    EXPECT_NEAR(scaled.y(), natural.y() * 210 / 297, 1.5);
}

TEST_F(PrintToFileTest, EvenPagesInReverse)
{
    BuildA4(5);
    report->PrintOptions()->PrintPages = ppEven;
    report->PrintOptions()->Reverse = true;
    PrintToFile();
    EXPECT_EQ(PdfLabels(file), (QStringList{"P4", "P2"}));
}

TEST_F(PrintToFileTest, JoinedPagesShareLandscapeSheets)
{
    // Two A5 portrait pages of 148 mm lie side by side on an A4 landscape sheet of 297 mm. With
    // two copies a page is joined with its own copy, so four pages take four sheets.
    const struct {
        int copies;
        QStringList sheets;
    } cases[] = {{1, {"P1 P2", "P3 P4"}}, {2, {"P1 P1", "P2 P2", "P3 P3", "P4 P4"}}};
    // The template is landscape from SetUp and has to be turned before Build takes it into the
    // prepared pages.
    a5->SetOrientation(poPortrait);
    Build({a5, a5, a5, a5});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copies);
        report->PrintOptions()->PrintMode = pmJoin;
        report->PrintOptions()->PrintOnSheet = 9;
        report->PrintOptions()->Copies = c.copies;
        PrintToFile();
        // The list constructor repeats the size once per expected sheet.
        EXPECT_EQ(PdfPageSizes(file), QStringList(c.sheets.size(), "842x595"));
        EXPECT_EQ(PdfLabels(file), c.sheets);
    }
}

// A real queue: a private print server with a cups-pdf queue that the
// cups_pdf_queue test fixture starts (scripts/cups_pdf_queue.sh). Each
// change of paper is a job of its own, and each job a PDF of its own.
TEST_F(PreviewPagesPrintTest, APdfQueueGetsAJobPerPaper)
{
    // The fixture script names its folder in this variable. A file called ready means the server
    // is up, and its content is the server's address; if it cannot be opened, the file called
    // reason supplies the text for the skip.
    const QString queueDir = qEnvironmentVariable("KELVORA_CUPS_QUEUE");
    if (queueDir.isEmpty())
        GTEST_SKIP() << "runs under the print-server fixture: ctest -R cups_pdf_queue";
    QFile ready(queueDir + "/ready");
    if (!ready.open(QIODevice::ReadOnly)) {
        QFile reason(queueDir + "/reason");
        reason.open(QIODevice::ReadOnly);
        GTEST_SKIP() << reason.readAll().toStdString();
    }
    // CUPS reads the server from the environment, so this is set before the printers are first
    // asked for. Dropping the fake then lets frxPrinters reach the real queue; TearDown resets the
    // empty pointer again without effect.
    qputenv("CUPS_SERVER", ready.readAll().trimmed());
    scoped.reset();
    TfrxPrinters& printers = frxPrinters();
    ASSERT_TRUE(printers.HasPhysicalPrinters());
    ASSERT_NE(printers.IndexOf("KelvoraPDF"), -1) << printers.Printers().join(", ").toStdString();

    // Process number and time make the title unique, and the file names begin with it, so output
    // from other runs in the same folder is not picked up.
    const QString title = QString("kelvora-%1-%2").arg(QCoreApplication::applicationPid()).arg(QDateTime::currentMSecsSinceEpoch());
    report->ReportOptions()->SetName(title);
    report->PrintOptions()->Printer = "KelvoraPDF";
    Build({a4, a4, a5});
    ASSERT_TRUE(store->Print()) << messages.errors.join('\n').toStdString();

    const QDir out(QDir::homePath() + "/PDF");
    QStringList files;
    QDeadlineTimer deadline(60000);
    // A file shows as soon as the backend starts writing it: wait until
    // both read as whole PDFs.
    const auto complete = [&] {
        // Listed anew at each try, into the variable the test goes on with. A single file that
        // does not yet pass the check means waiting longer, even if two names are already there.
        files = out.entryList({title + "*.pdf"}, QDir::Files);
        int exitCode = -1;
        for (const QString& file : files) {
            RunTool("qpdf", {"--check", out.filePath(file)}, &exitCode);
            if (exitCode != 0)
                return false;
        }
        return files.size() >= 2;
    };
    while (!complete() && !deadline.hasExpired())
        QTest::qWait(200);
    // The spooler numbers its jobs; the file names end with that number.
    std::sort(files.begin(), files.end(), [](const QString& x, const QString& y) {
        // Compared as numbers, so job 10 comes after job 9; as text it would come first.
        static const QRegularExpression job("job_(\\d+)");
        return job.match(x).captured(1).toInt() < job.match(y).captured(1).toInt();
    });
    ASSERT_EQ(files.size(), 2) << files.join(", ").toStdString();
    // The queue's converter rounds a size to its own paper list, a point
    // or two either way, and may turn it.
    const auto papers = [&](const QString& file) {
        QStringList names;
        for (const QString& size : PdfPageSizes(out.filePath(file))) {
            const QStringList sides = size.split('x');
            // Ordering the sides makes a turned page count as the same paper. A size that matches
            // neither A4 nor A5 within two points is returned as it is, so a failing test shows
            // it.
            const int small = std::min(sides[0].toInt(), sides[1].toInt());
            const int large = std::max(sides[0].toInt(), sides[1].toInt());
            names << (std::abs(small - 595) <= 2 && std::abs(large - 842) <= 2   ? "A4"
                      : std::abs(small - 420) <= 2 && std::abs(large - 595) <= 2 ? "A5"
                                                                                 : size);
        }
        return names;
    };
    EXPECT_EQ(papers(files[0]), (QStringList{"A4", "A4"}));
    EXPECT_EQ(papers(files[1]), QStringList{"A5"});
    for (const QString& file : files)
        QFile::remove(out.filePath(file));
}

} // namespace
} // namespace vizadivive

// --- export -----------------------------------------------------------------

namespace vizadivive {
namespace {

// Writes down every call an export makes, objects by name.
class RecordingFilter : public TfrxCustomExportFilter {
public:
    // Without this an export would ask through the filter's dialog first.
    RecordingFilter() : TfrxCustomExportFilter(nullptr) { ShowDialog = false; }
    QStringList calls;
    bool refuseStart = false;
    // Runs after the object's name is noted, so an object that stops or fails the export still
    // appears in calls.
    std::function<void(TfrxComponent* object)> onObject;

    bool Start() override
    {
        calls << "Start";
        return !refuseStart;
    }
    void StartPage(TfrxComponent*, int index) override { calls << QString("StartPage %1").arg(index); }
    void ExportObject(TfrxComponent* object) override
    {
        calls << object->Name();
        if (onObject)
            onObject(object);
    }
    void FinishPage(TfrxComponent*, int index) override { calls << QString("FinishPage %1").arg(index); }
    void Finish() override { calls << "Finish"; }
};

struct ExportTest : PreviewPagesPrintTest {
    RecordingFilter filter;
    // The calls for one page: its start, the given objects and its finish, with the index counted
    // from 0.
    QStringList Page(int index, const QStringList& objects)
    {
        return QStringList{QString("StartPage %1").arg(index)} + objects
            + QStringList{QString("FinishPage %1").arg(index)};
    }
    // The names a complete page gives, in export order: the background first, then the bands, with
    // the label straight after the band that holds it.
    static QStringList Whole(const QString& prefix)
    {
        return {"_pagebackground", prefix + "Header", prefix + "Data", prefix + "Label", prefix + "Footer"};
    }
};

TEST_F(ExportTest, ObjectsGoToTheFilterPageByPage)
{
    BuildA4(2);
    EXPECT_TRUE(store->Export(&filter));
    EXPECT_EQ(filter.calls,
              QStringList{"Start"} + Page(0, Whole("PageA4")) + Page(1, Whole("PageA4")) + QStringList{"Finish"});
    EXPECT_EQ(filter.Report, report.get());
    EXPECT_GT(filter.CreationTime, 0);
}

TEST_F(ExportTest, FilterSettingsChooseWhatIsExported)
{
    // This list of names hides the fixture's template of the same name within the test; BuildA4
    // still uses the template.
    const QStringList a4 = Whole("PageA4");
    // Pages are asked for from 1 and reported from 0, so "2-3" gives indexes 1 and 2. Suppressing
    // headers and footers keeps the header of the first page and the footer of the last, and data
    // only drops bands and background and leaves the label.
    const struct {
        const char* name;
        std::function<void(RecordingFilter&)> set;
        QStringList calls;
    } cases[] = {
        {"pages 2-3", [](RecordingFilter& f) { f.PageNumbers = "2-3"; },
         Page(1, a4) + Page(2, a4)},
        {"headers and footers once",
         [](RecordingFilter& f) { f.SuppressPageHeadersFooters = true; },
         Page(0, {"_pagebackground", "PageA4Header", "PageA4Data", "PageA4Label"})
             + Page(1, {"_pagebackground", "PageA4Data", "PageA4Label"})
             + Page(2, {"_pagebackground", "PageA4Data", "PageA4Label", "PageA4Footer"})},
        {"data only", [](RecordingFilter& f) { f.DataOnly = true; },
         Page(0, {"PageA4Label"}) + Page(1, {"PageA4Label"}) + Page(2, {"PageA4Label"})},
        {"current page", [](RecordingFilter& f) { f.CurPage = true; }, Page(1, a4)},
    };
    BuildA4(3);
    // Counts from 1, so the current page is index 1.
    store->SetCurPreviewPage(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each case, so neither settings nor recorded calls carry over.
        RecordingFilter recording;
        c.set(recording);
        EXPECT_TRUE(store->Export(&recording));
        EXPECT_EQ(recording.calls, QStringList{"Start"} + c.calls + QStringList{"Finish"});
    }
}

// A preview that only keeps its place.
class QuietPreview : public TfrxCustomPreview {
public:
    bool Init(TfrxComponent*, TfrxCustomPreviewPages*) override { return true; }
    void UnInit(TfrxCustomPreviewPages*) override {}
    void Lock() override { ++locks; }
    void Unlock() override {}
    void RefreshReport() override {}
    void InternalOnProgressStart(TfrxComponent*, TfrxProgressType, int) override {}
    void InternalOnProgress(TfrxComponent*, TfrxProgressType, int) override {}
    void InternalOnProgressStop(TfrxComponent*, TfrxProgressType, int) override {}
    void InvalidatePages() override { ++repaints; }
    // Counted so that the test can check that the export locks the preview once and repaints it
    // twice.
    int locks = 0;
    int repaints = 0;
};

TEST_F(ExportTest, WithAPreviewTheCurrentPageIsItsPage)
{
    BuildA4(3);
    QuietPreview preview;
    report->SetPreview(&preview);
    store->SetCurPreviewPage(3);
    filter.CurPage = true;
    EXPECT_TRUE(store->Export(&filter));
    EXPECT_EQ(filter.calls, QStringList{"Start"} + Page(2, Whole("PageA4")) + QStringList{"Finish"});
    EXPECT_EQ(preview.locks, 1);
    EXPECT_EQ(preview.repaints, 2);
    EXPECT_EQ(store->GetPage(2)->Left(), 0) << "the page the preview shows is put back in place";
    // The preview is a local and the report lives on until TearDown, so the report must let go of
    // it first.
    report->SetPreview(nullptr);
}

TEST_F(ExportTest, ASinglePageKeepsItsHeaderAndFooter)
{
    BuildA4(1);
    // A single page is the first and the last at once, so it keeps its header as the first and its
    // footer as the last.
    filter.SuppressPageHeadersFooters = true;
    EXPECT_TRUE(store->Export(&filter));
    EXPECT_EQ(filter.calls, QStringList{"Start"} + Page(0, Whole("PageA4")) + QStringList{"Finish"});
}

TEST_F(ExportTest, ObjectsHiddenFromExportsStayOut)
{
    // Leaves out vsExport alone. The band around the label keeps its own visibility and is still
    // exported.
    LabelMemo(a4)->SetVisibility(vsPreview | vsPrint);
    BuildA4(1);
    EXPECT_TRUE(store->Export(&filter));
    EXPECT_FALSE(filter.calls.contains("PageA4Label"));
    EXPECT_TRUE(filter.calls.contains("PageA4Data"));
}

TEST_F(ExportTest, ARefusedStartExportsNothing)
{
    BuildA4(2);
    filter.refuseStart = true;
    // When Start returns false the filter gets no further call, not even Finish.
    EXPECT_FALSE(store->Export(&filter));
    EXPECT_EQ(filter.calls, QStringList{"Start"});

    // A dialog the user cancels does not even start.
    struct Cancelled : RecordingFilter {
        // An answer of 2 is a dialog ended by Cancel; the export then stops before Start.
        int ShowModal() override { return 2; }
    } cancelled;
    // The base constructor turned the dialog off, so it is turned on again here to get ShowModal
    // called.
    cancelled.ShowDialog = true;
    EXPECT_FALSE(store->Export(&cancelled));
    EXPECT_EQ(cancelled.calls, QStringList());
    EXPECT_FALSE(store->Export(nullptr));
}

TEST_F(ExportTest, StoppingOrFailingStillFinishesThePageAndTheFilter)
{
    BuildA4(2);
    // The user stops: not an error.
    filter.onObject = [this](TfrxComponent* object) {
        if (object->Name() == "PageA4Data")
            report->SetTerminated(true);
    };
    // The label after the data band is not exported and the second page is not begun, but the open
    // page and the filter are still finished. The result is true, since the user's stop is no
    // error.
    EXPECT_TRUE(store->Export(&filter));
    EXPECT_EQ(filter.calls, (QStringList{"Start", "StartPage 0", "_pagebackground", "PageA4Header", "PageA4Data",
                                         "FinishPage 0", "Finish"}));
    EXPECT_EQ(report->Errors(), QStringList());

    // Any other failure is reported and the export fails.
    RecordingFilter failing;
    // The exception is caught inside Export, which still finishes page and filter before it
    // returns false. That this second export gets going at all shows that the stop of the first
    // one does not carry over.
    failing.onObject = [](TfrxComponent* object) {
        if (object->Name() == "PageA4Header")
            throw platform::EInvalidOperation("disk full");
    };
    EXPECT_FALSE(store->Export(&failing));
    EXPECT_EQ(failing.calls,
              (QStringList{"Start", "StartPage 0", "_pagebackground", "PageA4Header", "FinishPage 0", "Finish"}));
    EXPECT_EQ(report->Errors(), QStringList{"disk full"});
    // The shown message is the heading followed by one line per error, each closed by a line
    // break.
    EXPECT_EQ(messages.errors, QStringList{frxResources().Get("clErrors") + "\r\ndisk full\r\n"});
}

TEST_F(ExportTest, AnAutoWidthTextIsMeasuredBeforeItIsExported)
{
    TfrxMemoView* label = LabelMemo(a4);
    // Set on the template before Build, so the prepared label carries both settings.
    label->SetAutoWidth(true);
    label->SetWordWrap(false);
    BuildA4(1);
    // Starts at 0, so a label that never gets to the filter fails the first check below.
    double width = 0;
    filter.onObject = [&](TfrxComponent* object) {
        if (object->Name() == "PageA4Label")
            width = object->Width();
    };
    EXPECT_TRUE(store->Export(&filter));
    EXPECT_GT(width, 0);
    EXPECT_LT(width, 100) << "\"P1\" is far narrower than the 200 pixels the template gave";
}

} // namespace
} // namespace vizadivive

// --- drawing ----------------------------------------------------------------

namespace vizadivive {
namespace {

// The columns and rows a red label covers on a drawn page.
struct RedArea {
    // The start values lie outside any image, so the first red pixel replaces all four. An area
    // without red keeps right at -1, which Empty tests; right and bottom are the last red column
    // and row, not one past them.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

RedArea FindRed(const QImage& image)
{
    RedArea area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only pure red counts, so pixels blended with the white ground at an edge are not
            // part of the area.
            if (image.pixel(x, y) == qRgb(255, 0, 0)) {
                area.left = std::min(area.left, x);
                area.top = std::min(area.top, y);
                area.right = std::max(area.right, x);
                area.bottom = std::max(area.bottom, y);
            }
        }
    }
    return area;
}

struct DrawPageTest : PreviewPagesPrintTest {
    TfrxMemoView* label = nullptr;
    void SetUp() override
    {
        // Must come first, since it makes the template that the lines below change.
        PreviewPagesPrintTest::SetUp();
        label = LabelMemo(a4);
        // A red background makes the label's whole rectangle visible to FindRed, whatever its text
        // covers.
        label->SetColor(platform::clRed);
        // Left and right margins differ, so swapping them moves the label by a distance that can
        // be measured.
        a4->SetLeftMargin(10);
        a4->SetRightMargin(30);
        a4->SetTopMargin(5);
        a4->SetBottomMargin(5);
    }
    // Page index drawn at scale 1 with the paper's corner at (20, 10), on the
    // screen or on a printer's canvas.
    RedArea Draw(int index, bool printer)
    {
        // Large enough for A4 at 96 pixels to the inch, about 794 x 1123, moved by (20, 10), with
        // room at the right to see drawing that leaves the paper.
        QImage image(1000, 1200, QImage::Format_RGB32);
        image.fill(Qt::white);
        std::unique_ptr<platform::TCanvas> canvas =
            printer ? std::make_unique<TfrxPrinterCanvas>(nullptr) : std::make_unique<platform::TCanvas>();
        canvas->SetImageDevice(&image, printer ? platform::TCanvasKind::ckPrinter : platform::TCanvasKind::ckBitmap);
        store->DrawPage(index, canvas.get(), 1, 1, 20, 10);
        // Ends the drawing on the image before its pixels are read and before the image goes out
        // of scope.
        canvas->ReleaseDevice();
        return FindRed(image);
    }
};

TEST_F(DrawPageTest, OnScreenNothingIsDrawnOutsideThePaper)
{
    // At 400 wide from 600 on, the label reaches far beyond the paper, which is about 794 pixels
    // wide.
    label->SetBounds(600, 0, 400, 30);
    BuildA4(1);
    const int paperRight = qRound(210 * fr01cm) + 20; // first column past the paper
    const RedArea screen = Draw(0, false);
    ASSERT_FALSE(screen.Empty());
    // The first column past the paper is 794 + 20 = 814, so the last red one on screen is 812.
    EXPECT_EQ(screen.right, paperRight - 2) << "the clip ends one pixel inside the paper's edge";
    const RedArea printed = Draw(0, true);
    EXPECT_GT(printed.right, paperRight) << "a printer's canvas is not clipped";
    EXPECT_EQ(printed.left, screen.left);
}

TEST_F(DrawPageTest, MirroredMarginsSwapOnEveryOtherPage)
{
    a4->SetMirrorMargins(true);
    BuildA4(3);
    // Paper corner, margin and the label's place in its band: 20 + 38 + 10 = 68. With the 30 mm
    // margin on the left it is 20 + 113 + 10 = 143.
    const int left = 20 + qRound(10 * fr01cm) + 10;
    const int mirrored = 20 + qRound(30 * fr01cm) + 10;
    EXPECT_NEAR(Draw(0, false).left, left, 1);
    EXPECT_NEAR(Draw(1, false).left, mirrored, 1);
    EXPECT_NEAR(Draw(2, false).left, left, 1);
    // The top margin is not mirrored: corner 10, margin 19 and the band's place 30 give 59.
    EXPECT_NEAR(Draw(0, false).top, 10 + qRound(5 * fr01cm) + 30, 1);
    // The swap is for the drawing only; the page at index 1, just drawn with 30 mm on the left,
    // has its 10 mm again.
    EXPECT_EQ(static_cast<TfrxReportPage*>(store->GetPage(1))->LeftMargin(), 10) << "the margins are put back";
}

TEST_F(DrawPageTest, VisibilityDecidesWhereAnObjectShows)
{
    const struct {
        quint8 visibility;
        bool onScreen;
        bool onPrinter;
    } cases[] = {
        {vsPreview | vsPrint | vsExport, true, true},
        {vsPrint, false, true},
        {vsPreview, true, false},
        {vsExport, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.visibility));
        // Set before Build, which empties the store and writes the page anew, so each case draws a
        // page with its own setting.
        label->SetVisibility(c.visibility);
        BuildA4(1);
        EXPECT_EQ(!Draw(0, false).Empty(), c.onScreen);
        EXPECT_EQ(!Draw(0, true).Empty(), c.onPrinter);
    }
    // The store holds one page here, so index 5 is past its end and the image has to stay white.
    EXPECT_TRUE(Draw(5, false).Empty()) << "a page that does not exist draws nothing";
}

} // namespace
} // namespace vizadivive
