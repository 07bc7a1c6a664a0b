#include "platform/colors.h"
#include "platform/exceptions.h"
#include "print_prompts_fake.h"
#include "printer_system_fake.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/model/bands.h"
#include "vizadivive/model/export_filter_base.h"
#include "vizadivive/model/memo_view.h"
#include "vizadivive/model/model_prompts.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/pages.h"
#include "vizadivive/model/report.h"
#include "vizadivive/model/resources.h"

#include <gtest/gtest.h>

#include <QDialog>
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

class RecordedMessages : public TfrxModelPrompts {
public:
    QStringList errors;
    RecordedMessages() { frxSetModelPrompts(this); }
    ~RecordedMessages() override { frxSetModelPrompts(nullptr); }
    void ErrorMessage(const QString& text) override { errors << text; }
};

// The recording spooler, except that a job printed to a file is written by
// the system's own PDF job, so real readers can judge the file.
class FileWritingPrinterSystem : public testsupport::FakePrinterSystem {
public:
    std::unique_ptr<platform::PrintJob> StartJob(const QString& destination, int dpi,
                                                 const platform::PrintJobSettings& settings) override
    {
        if (settings.fileName.isEmpty())
            return FakePrinterSystem::StartJob(destination, dpi, settings);
        return platform::SystemPrinters().StartJob(destination, dpi, settings);
    }
};

QString RunTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Page sizes of a PDF in points, "595x842" each.
QStringList PdfPageSizes(const QString& file)
{
    const QString info = RunTool("pdfinfo", {"-f", "1", "-l", "100", file});
    QStringList sizes;
    const QRegularExpression pageSize("Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts");
    for (auto it = pageSize.globalMatch(info); it.hasNext();) {
        const auto match = it.next();
        sizes << QString("%1x%2").arg(qRound(match.captured(1).toDouble())).arg(qRound(match.captured(2).toDouble()));
    }
    return sizes;
}

// The page labels ("P1" …) in the text of a PDF, page by page.
QStringList PdfLabels(const QString& file)
{
    QStringList pages;
    for (const QString& page : RunTool("pdftotext", {"-layout", file, "-"}).split(QChar('\f'))) {
        QStringList labels;
        static const QRegularExpression label("P\\d+");
        for (auto it = label.globalMatch(page); it.hasNext();)
            labels << it.next().captured();
        if (!labels.isEmpty())
            pages << labels.join(' ');
    }
    return pages;
}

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
        scoped = std::make_unique<ScopedPrinterSystem>(system);
        report = std::make_unique<TfrxReport>(nullptr);
        report->PrintOptions()->ShowDialog = false;
        report->SetShowProgress(false);
        store = dynamic_cast<TfrxPreviewPages*>(report->PreviewPages());
        ASSERT_NE(store, nullptr);
        a4 = Template("PageA4", 9, poPortrait);
        a5 = Template("PageA5", 11, poLandscape);
        report->OnPrintPage = [this](TfrxComponent* page, int copyNo) {
            printed << QString("%1/%2").arg(Label(page)).arg(copyNo);
        };
        report->OnAfterPrintReport = [this](TfrxReport*) { ++afterPrint; };
    }
    void TearDown() override
    {
        report.reset();
        scoped.reset();
        frxEngineShutdown();
    }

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
        store->Clear();
        store->Initialize();
        store->BeginPass();
        int n = 0;
        for (TfrxReportPage* page : pages) {
            store->AddPage(page);
            for (TfrxComponent* band : std::vector<TfrxComponent*>(page->Objects())) {
                if (TfrxMemoView* memo = LabelMemo(band))
                    memo->SetText(QString("P%1").arg(++n));
                store->AddObject(band);
            }
        }
        store->Finish();
    }
    void BuildA4(int count) { Build(std::vector<TfrxReportPage*>(size_t(count), a4)); }

    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    FileWritingPrinterSystem system;
    std::unique_ptr<ScopedPrinterSystem> scoped;
    std::unique_ptr<TfrxReport> report;
    TfrxPreviewPages* store = nullptr;
    TfrxReportPage* a4 = nullptr;
    TfrxReportPage* a5 = nullptr;
    RecordedMessages messages;
    QStringList printed;
    int afterPrint = 0;
};

TEST_F(PreviewPagesPrintTest, PagesPrintInTheOrderTheOptionsAsk)
{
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
        printed.clear();
        system.jobs.clear();
        EXPECT_TRUE(store->Print());
        EXPECT_EQ(printed, c.printed);
        ASSERT_EQ(system.jobs.size(), 1);
        EXPECT_EQ(system.jobs[0].pages.size(), c.printed.size());
        EXPECT_EQ(system.jobs[0].settings.copies, c.copiesAsked);
        EXPECT_TRUE(system.jobs[0].finished);
        EXPECT_EQ(store->CopyNo(), 0);
    }
    EXPECT_EQ(messages.errors, QStringList());
}

TEST_F(PreviewPagesPrintTest, ARangeThatIsNoNumberEndsThePrint)
{
    BuildA4(3);
    report->PrintOptions()->PageNumbers = "1,,2";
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
    EXPECT_EQ(system.jobs[0].pages.size(), 12) << "three pages and an empty back per copy";
    EXPECT_EQ(printed, (QStringList{"P1/1", "P2/1", "P3/1", "P1/2", "P2/2", "P3/2", "P1/3", "P2/3", "P3/3"}));
    EXPECT_EQ(options.Duplex, dmVertical);
}

TEST_F(PreviewPagesPrintTest, AChangeOfPaperStartsAnotherJob)
{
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
    report->OnPrintPage = [this](TfrxComponent*, int) {
        printed << "x";
        report->SetTerminated(true);
    };
    EXPECT_TRUE(store->Print());
    ASSERT_EQ(system.jobs.size(), 1);
    EXPECT_TRUE(system.jobs[0].aborted);
    EXPECT_FALSE(system.jobs[0].finished);
    EXPECT_EQ(printed.size(), 1);
    EXPECT_EQ(messages.errors, QStringList());
}

TEST_F(PreviewPagesPrintTest, WithoutAUsablePrinterNothingPrints)
{
    BuildA4(1);
    const int before = afterPrint;
    // A printer whose capabilities cannot be read stays uninitialized.
    system.capabilities["Office"].dpiX = 0;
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
    ScriptedPrintPrompts prompts;
    TfrxPrintOptions& options = *report->PrintOptions();
    options.ShowDialog = true;
    options.Copies = 2;
    // Cancel: nothing prints and the options stay.
    EXPECT_FALSE(store->Print());
    EXPECT_EQ(prompts.shown, QStringList{"frxPrintDialog"});
    EXPECT_EQ(system.jobs.size(), 0);
    EXPECT_EQ(afterPrint, 1);

    prompts.answer = [](QDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QRadioButton*>("PageNumbersRB"), Qt::LeftButton, {}, QPoint(4, 4));
        auto* pageNumbers = dialog.findChild<QLineEdit*>("PageNumbersE");
        QTest::keyClicks(pageNumbers, "2");
        QTest::mouseClick(dialog.findChild<QPushButton*>("OkB"), Qt::LeftButton);
    };
    EXPECT_TRUE(store->Print());
    EXPECT_EQ(printed, (QStringList{"P2/1", "P2/2"}));
    EXPECT_EQ(options.PageNumbers, QString()) << "the dialog's choices last for one print";
    EXPECT_EQ(options.Copies, 2);
}

TEST_F(PreviewPagesPrintTest, SplitPrintingCoversALargePage)
{
    const struct {
        double width, height;
        int sheets;
    } cases[] = {{215, 297, 1}, {297, 420, 4}, {210, 310, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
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
    EXPECT_NEAR(store->PrintScale(), 148.0 / 210, 1e-9);
    ASSERT_EQ(system.jobs.size(), 1);
    EXPECT_TRUE(system.jobs[0].pages[0].pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));
}

// --- real output ------------------------------------------------------------

struct PrintToFileTest : PreviewPagesPrintTest {
    QTemporaryDir dir;
    QString file;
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
    Build({a4, a4, a5});
    PrintToFile();
    EXPECT_EQ(PdfPageSizes(file), (QStringList{"595x842", "595x842", "595x420"}));
    EXPECT_EQ(PdfLabels(file), (QStringList{"P1", "P2", "P3"}));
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
    const struct {
        int copies;
        QStringList sheets;
    } cases[] = {{1, {"P1 P2", "P3 P4"}}, {2, {"P1 P1", "P2 P2", "P3 P3", "P4 P4"}}};
    a5->SetOrientation(poPortrait);
    Build({a5, a5, a5, a5});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copies);
        report->PrintOptions()->PrintMode = pmJoin;
        report->PrintOptions()->PrintOnSheet = 9;
        report->PrintOptions()->Copies = c.copies;
        PrintToFile();
        EXPECT_EQ(PdfPageSizes(file), QStringList(c.sheets.size(), "842x595"));
        EXPECT_EQ(PdfLabels(file), c.sheets);
    }
}

} // namespace
} // namespace vizadivive
