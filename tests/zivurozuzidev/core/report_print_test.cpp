/*
 * Prints prepared pages through a printer system that records its jobs, then compares job sizes,
 * page layouts and settings with what a selection, an option or a dialog answer should give. The
 * fixture installs the recording printer system and a factory for a scripted print dialog, and
 * withdraws both in its destructor. A handler run at the start of a printed page notes the page's
 * label and scale, so the order of printing can be compared as plain text. These lists and the
 * recorded jobs grow from print to print, so a test that prints again first clears those it
 * compares.
 */
#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/preview_services.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/engine/progress_form.h"
#include "zivurozuzidev/core/model/report.h"

#include "zz_output_fixture.h"
#include "printer_system_fake.h"
#include "test_support.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Printing prepared pages over a recording spooler: page selections, odd and
// even pages, copies with and without collation, new jobs, scaling, the
// print dialog and the lack of a printer; and one print to a PDF file judged
// by the PDF tools.
namespace {

using namespace zivurozuzidev;
using platform::PrinterCapabilities;
using platform::TwoSidedMode;

// A print dialog that answers as the test set it.
class TFakePrintDialog : public TRMPrintDialogForm {
public:
    // Kept apart from the dialog because the factory makes a new dialog on each call: the test
    // sets the answers before a print and reads the calls after it, when that dialog need no
    // longer exist.
    struct TAnswers {
        bool ok = true;
        QString pageNumbers;
        int copies = 1;
        bool collate = true;
        int oddEven = 0;
        int scale = 100;
        int printer = -1; // -1: keep
        int duplex = 0;
        QStringList calls;
    };
    // Holds a reference, so the answers must outlive the dialog; the fixture's member does.
    explicit TFakePrintDialog(TAnswers& answers) : answers_(answers) {}
    // Copies the answers into the fields whatever ok says. A cancelled dialog therefore leaves a
    // full set of options behind, and the return value alone has to stop the print.
    bool Execute() override
    {
        answers_.calls << QStringLiteral("Execute");
        // An empty page text stands for all pages.
        AllPages = answers_.pageNumbers.isEmpty();
        PageNumbers = answers_.pageNumbers;
        copies_ = answers_.copies;
        Collate = answers_.collate;
        OddEven = answers_.oddEven;
        if (answers_.printer >= 0)
            CurrentPrinter = answers_.printer;
        Duplex = answers_.duplex;
        return answers_.ok;
    }
    void ChangeVirtualPrinter() override { answers_.calls << QStringLiteral("ChangeVirtualPrinter"); }
    // Writes the paper size alone; the two other arguments keep what the caller put in them.
    void GetPageInfo(int&, int&, int& paperSize) override { paperSize = -1; }
    int GetScaleFactor() override { return answers_.scale; }
    int GetCopies() override { return copies_; }
    void SetCopies(int value) override { copies_ = value; }

private:
    TAnswers& answers_;
    int copies_ = 1;
};

// One printer with two papers, two trays and two duplex modes, just enough for the tests to tell
// one choice from another. The order of the trays counts: a page made with bin 2 is expected in
// "Lower".
PrinterCapabilities OfficeCapabilities()
{
    PrinterCapabilities caps;
    caps.papers = {{"A4", QPageSize(QPageSize::A4)}, {"A5", QPageSize(QPageSize::A5)}};
    caps.inputSlots = {{"Upper", "Upper tray"}, {"Lower", "Lower tray"}};
    caps.twoSidedModes = {TwoSidedMode::OneSided, TwoSidedMode::LongEdge};
    caps.dpiX = caps.dpiY = 96;
    caps.defaultPaper = QPageSize(QPageSize::A4);
    return caps;
}

// Supplies a report with one real printer, no progress window and a scripted print dialog. Tests
// change the answers, the destinations or the handlers from there.
class ReportPrint : public ::testing::Test, public zztest::TOutputFixture {
protected:
    ReportPrint()
    {
        // With a single destination, index 0 is this printer and index 1 is the virtual one, which
        // the dialog test selects.
        system.destinations = {"Office"};
        system.defaultDestination = "Office";
        system.capabilities["Office"] = OfficeCapabilities();
        system.margins = QMarginsF(5, 5, 5, 5);
        RMSetPrinterSystem(&system);
        report->SetPrinterIndex(0);
        report->SetShowProgress(false);
        // Which prepared page each printed page was, and its scale.
        report->OnBeginPrintPage = [this](platform::TCanvas*, const platform::TRect&, double kx, double) {
            printed << Label(report->CurrentPage);
            scales << kx;
        };
        previousDialog = RMSetPrintDialogFactory(
            [this](TRMReport*) { return std::make_unique<TFakePrintDialog>(answers); });
    }
    // The factory's lambda captures this and the printer system is a member, so both must be
    // withdrawn here, before the members are destroyed.
    ~ReportPrint() override
    {
        RMSetPrintDialogFactory(previousDialog);
        RMSetPrinterSystem(nullptr);
    }

    // Identifies a prepared page by the text of its first object, which must be a TRMView for the
    // cast to hold. The text is trimmed because a memo's text ends with a line break. A missing or
    // empty page gives "?", so it shows up as a mismatch in the comparison.
    static QString Label(TRMCustomPage* page)
    {
        return page != nullptr && page->Count() > 0
                   ? static_cast<TRMView*>(page->Objects(0))->Memo()->Text().trimmed()
                   : QStringLiteral("?");
    }

    // The number of pages of each job.
    QList<int> JobSizes() const
    {
        // Copies count as pages here: pages 1-2 printed twice in one job give a single entry of 4.
        QList<int> sizes;
        for (const testsupport::RecordedJob& job : system.jobs)
            sizes << job.pages.size();
        return sizes;
    }

    testsupport::FileWritingPrinterSystem system;
    QStringList printed;
    QList<double> scales;
    TFakePrintDialog::TAnswers answers;
    TRMPrintDialogFactory previousDialog;
};

// Prints nine pages labelled P1 to P9 once for each row and compares the labels in the order they
// reached the printer.
TEST_F(ReportPrint, SelectionsOddEvenPagesAndCopiesPrintTheirPagesInTheirOrder)
{
    AddPages(9);
    struct Case {
        const char* name;
        const char* pages;
        int copies;
        TRMPrintPages which;
        bool collate;
        const char* printed;
    };
    // Odd and even go by the page number, not by the place in the selection: "2-6" selects 2 3 4 5
    // 6, and odd leaves 3 and 5. A range running past the end is cut at the last page, so
    // "8-999999999" prints 8 and 9, while "12" lies wholly outside and selects nothing.
    const Case cases[] = {
        {"list and range", "1,3-5", 1, rmppAll, true, "P1 P3 P4 P5"},
        {"open range", "7-", 1, rmppAll, true, "P7 P8 P9"},
        {"even pages", "", 1, rmppEven, true, "P2 P4 P6 P8"},
        {"odd pages of a range", "2-6", 1, rmppOdd, true, "P3 P5"},
        {"collated copies", "1-2", 2, rmppAll, true, "P1 P2 P1 P2"},
        {"copies page by page", "1-2", 2, rmppAll, false, "P1 P1 P2 P2"},
        {"huge range", "8-999999999", 1, rmppAll, true, "P8 P9"},
        {"past the end", "12", 1, rmppAll, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printed.clear();
        system.jobs.clear();
        report->PrintPreparedReport(QString::fromLatin1(c.pages), c.copies, c.which, c.collate);
        EXPECT_EQ(printed.join(' '), QString::fromLatin1(c.printed));
        const int count = printed.size();
        // A selection without pages must open no job at all, so the expected list is empty and not
        // a list holding 0.
        EXPECT_EQ(JobSizes(), count > 0 ? QList<int>{count} : QList<int>{}) << "one job for pages on one paper";
        for (const testsupport::RecordedJob& job : system.jobs)
            EXPECT_TRUE(job.finished);
        EXPECT_EQ(report->Status(), TRMReportStatus::rmrsReady);
    }
}

TEST_F(ReportPrint, APageTextThatIsNoListPrintsNothing)
{
    AddPages(3);
    // The leading 1 is a valid page, yet nothing may print: the whole text has to be understood
    // before the first job opens.
    EXPECT_THROW(report->PrintPreparedReport(QStringLiteral("1,x"), 1, rmppAll, true), platform::EConvertError);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(system.jobs.isEmpty());
    EXPECT_EQ(report->Status(), TRMReportStatus::rmrsReady);
    // The same report must print normally after the exception, with no leftover state from the
    // failed call.
    report->PrintPreparedReport(QStringLiteral("2"), 1, rmppAll, true);
    EXPECT_EQ(printed, QStringList{"P2"});
}

TEST_F(ReportPrint, NewJobsStartAtPaperChangesAtPagesThatAskAndWhenTheHandlerSays)
{
    // P3 and P4 come from a definition on A5 landscape in the lower tray that
    // asks for its own job; only its first page asks.
    auto* other = static_cast<TRMReportPage*>(report->Pages().Add(
        std::make_unique<TRMReportPage>(report, 11, 2100, 1480, 2, rmpoLandscape)));
    // The page is 2100 by 1480 in tenths of a millimetre, that is A5 lying on its side.
    other->SetNewPrintJob(true);
    AddPages(2);
    AddPage({"P3"}, other);
    AddPage({"P4"}, other);
    AddPage({"P5"});
    // The flag has to sit on the prepared pages as expected before the job counts below can mean
    // anything. Index 2 is P3 and index 3 is P4.
    ASSERT_TRUE(report->EndPages()->Pages(2)->NewPrintJob);
    ASSERT_FALSE(report->EndPages()->Pages(3)->NewPrintJob);

    report->PrintPreparedReport(QString(), 1, rmppAll, true);
    EXPECT_EQ(printed.join(' '), "P1 P2 P3 P4 P5");
    // P1 and P2 share the first job. P3 changes the paper and asks for a job, P4 has the same
    // paper and does not ask, so it joins P3. P5 goes back to the first paper and starts the third
    // job.
    EXPECT_EQ(JobSizes(), QList<int>({2, 2, 1}));
    ASSERT_EQ(system.jobs.size(), 3);
    EXPECT_EQ(system.jobs[1].pages[0].orientation(), QPageLayout::Landscape);
    EXPECT_EQ(system.jobs[1].settings.inputSlot, "Lower");
    EXPECT_EQ(system.jobs[2].pages[0].orientation(), QPageLayout::Portrait);

    // The page that asks opens the print: no job before it.
    system.jobs.clear();
    printed.clear();
    report->PrintPreparedReport(QStringLiteral("3-4"), 1, rmppAll, true);
    EXPECT_EQ(JobSizes(), QList<int>{2});

    // A handler asking after every page makes every page a job of its own.
    system.jobs.clear();
    printed.clear();
    QList<int> asked;
    report->OnEndPrintPage = [&asked](int index, bool& newJob) {
        asked << index;
        newJob = true;
    };
    report->PrintPreparedReport(QStringLiteral("1-2,5"), 2, rmppAll, false);
    EXPECT_EQ(printed.join(' '), "P1 P1 P2 P2 P5 P5");
    // The index counts prepared pages from 0, so the selection 1, 2 and 5 reports 0, 1 and 4.
    EXPECT_EQ(asked, QList<int>({0, 1, 4})) << "once per page, after its copies";
    // The handler also asks after P5, the last page, and that request must not leave an empty
    // fourth job.
    EXPECT_EQ(JobSizes(), QList<int>({2, 2, 2}));
}

TEST_F(ReportPrint, ScalingDrawsThePagesSmallerOrOntoAnotherPaper)
{
    AddPages(2);
    struct Case {
        const char* name;
        int factor;
        int paper; // scale paper, -1 none
        // Horizontal printer pixels per screen pixel. Going from a 210 mm wide page to A5 gives
        // 1480 / 2100, about 0.705.
        double kx;
        QSizeF paperMm;
    };
    // 96 dpi: a page is drawn at one printer pixel per screen pixel.
    const Case cases[] = {
        {"as it is", 100, -1, 1.0, {210, 297}},
        {"half size", 50, -1, 0.5, {210, 297}},
        {"onto A5", 100, 11, 1480.0 / 2100, {148, 210}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scales.clear();
        system.jobs.clear();
        // Set again for every row, because a print puts the scale options back to their defaults.
        // The A5 measures are given in all rows; without a scale paper they must have no effect,
        // and the page stays 210 by 297 mm.
        report->ScaleFactor = c.factor;
        report->ScalePageSize = c.paper;
        report->ScalePageWidth = 1480;
        report->ScalePageHeight = 2100;
        report->PrintPreparedReport(QString(), 1, rmppAll, true);
        ASSERT_EQ(scales.size(), 2);
        EXPECT_NEAR(scales[0], c.kx, 0.005);
        ASSERT_EQ(JobSizes(), QList<int>{2});
        EXPECT_NEAR(system.jobs[0].pages[0].fullRect(QPageLayout::Millimeter).width(), c.paperMm.width(), 1);
        EXPECT_NEAR(system.jobs[0].pages[0].fullRect(QPageLayout::Millimeter).height(), c.paperMm.height(), 1);
        EXPECT_EQ(report->ScaleFactor, 100) << "the scale is for one print";
        EXPECT_EQ(report->ScalePageSize, -1);
    }
}

// Takes one report through a normal dialog, a two-sided one, a cancelled one, no dialog at all and
// finally no printer. The steps build on each other, so their order matters.
TEST_F(ReportPrint, ThePrintDialogGivesTheOptionsAndWithoutPrinterTheUserIsTold)
{
    AddPages(3);
    answers.pageNumbers = QStringLiteral("2-3");
    answers.copies = 2;
    answers.collate = false;
    report->PrintPreparedReportDlg();
    EXPECT_EQ(answers.calls, QStringList{"Execute"});
    EXPECT_EQ(printed.join(' '), "P2 P2 P3 P3");
    ASSERT_FALSE(system.jobs.isEmpty());
    // The printer offers two-sided printing, but it must not be used unless the dialog asks for
    // it.
    EXPECT_EQ(system.jobs.back().settings.twoSided, TwoSidedMode::OneSided);

    // Two-sided printing chosen in the dialog holds for every page of that
    // print only.
    system.jobs.clear();
    answers.duplex = rmdpVertical;
    report->PrintPreparedReportDlg();
    ASSERT_EQ(system.jobs.size(), 1);
    EXPECT_EQ(system.jobs[0].settings.twoSided, TwoSidedMode::LongEdge);
    // The choice must not stay on the report, or the next print would be two-sided as well.
    EXPECT_EQ(report->PrintDuplex, 0);
    answers.duplex = 0;

    printed.clear();
    // The page text "2-3" is still set, so only the refusal can explain an empty result.
    answers.ok = false;
    report->PrintPreparedReportDlg();
    EXPECT_TRUE(printed.isEmpty()) << "cancelled";

    // Without the dialog the virtual printer gives way to the default one.
    answers = {};
    report->SetShowPrintDialog(false);
    report->SetPrinterIndex(1);
    report->PrintPreparedReportDlg();
    // The dialog object is still used to replace the virtual printer, but Execute is never called
    // on it.
    EXPECT_EQ(answers.calls, QStringList{"ChangeVirtualPrinter"});
    EXPECT_EQ(report->PrinterIndex(), 0);
    EXPECT_EQ(printed.join(' '), "P1 P2 P3");

    printed.clear();
    // The printer system is installed again once its list is empty, so that the print below finds
    // no printer.
    system.destinations.clear();
    RMSetPrinterSystem(&system);
    report->PrintPreparedReportDlg();
    EXPECT_TRUE(printed.isEmpty());
    ASSERT_EQ(prompts.recorder->boxes.size(), 1);
    // The box text starts with its caption, a bar and the message: "Error", then "no printer is
    // installed". Only the start is compared.
    EXPECT_TRUE(prompts.recorder->boxes[0].startsWith(QStringLiteral("错误|没有安装打印机")))
        << prompts.recorder->boxes[0].toStdString();
}

TEST_F(ReportPrint, PrintingAReportBuildsItWithTheChosenOptions)
{
    DefineBuiltPages({"P1", "P2", "P3"});
    answers.pageNumbers = QStringLiteral("2-");
    report->SetColorPrint(true);
    // Drops calls made during the setup above, so that the list shows those of PrintReport alone.
    answers.calls.clear();
    report->PrintReport();
    EXPECT_EQ(answers.calls, QStringList{"Execute"});
    EXPECT_EQ(printed.join(' '), "P2 P3");
    EXPECT_EQ(report->EndPages()->Count(), 3) << "the prepared pages stay";

    // Without a printer nothing is built.
    printed.clear();
    // Emptied first, so that a count of 0 afterwards proves that no pages were built.
    report->EndPages()->Clear();
    system.destinations.clear();
    RMSetPrinterSystem(&system);
    report->PrintReport();
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(report->EndPages()->Count(), 0);
    EXPECT_EQ(prompts.recorder->boxes.size(), 1);
}

TEST_F(ReportPrint, CancelInTheProgressWindowAbortsThePrint)
{
    AddPages(4);
    report->SetShowProgress(true);
    QStringList labels;
    report->OnBeginPrintPage = [this, &labels](platform::TCanvas*, const platform::TRect&, double, double) {
        printed << Label(report->CurrentPage);
        TRMProgressForm* form = RMActiveProgressForm();
        // An ASSERT inside a lambda leaves the lambda, not the test; the print would go on and the
        // checks below would then fail.
        ASSERT_NE(form, nullptr);
        labels << form->Label1->Caption();
        // The click comes while page 2 is starting, so P2 is already noted; P3 and P4 must never
        // start.
        if (printed.size() == 2)
            QTest::mouseClick(static_cast<QPushButton*>(form->btnCancel->Widget()), Qt::LeftButton);
    };
    report->PrintPreparedReport(QString(), 1, rmppAll, true);
    EXPECT_EQ(printed.join(' '), "P1 P2");
    // The caption is read before it moves on to the page being started: page 1 sees "printing
    // page: 1" without a total, and page 2 still sees "1 of 4".
    EXPECT_EQ(labels, QStringList({"正在打印页:  1", "正在打印页:  1 从 4"}));
    ASSERT_EQ(system.jobs.size(), 1);
    EXPECT_TRUE(system.jobs[0].aborted);
    EXPECT_FALSE(system.jobs[0].finished);
    EXPECT_EQ(RMActiveProgressForm(), nullptr);
    EXPECT_EQ(report->Status(), TRMReportStatus::rmrsReady);
}

TEST_F(ReportPrint, APrintToAFileIsOnePdfWhosePagesKeepTheirPaper)
{
    auto* other = static_cast<TRMReportPage*>(report->Pages().Add(
        std::make_unique<TRMReportPage>(report, 11, 2100, 1480, RMDefaultBin, rmpoLandscape)));
    AddPage({"P1", "第一页"});
    AddPage({"P2"}, other);
    AddPage({"P3"});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    report->ReportPrinter()->SetFileName(file);
    report->PrintPreparedReport(QString(), 1, rmppAll, true);
    // An empty name ends printing to the file.
    report->ReportPrinter()->SetFileName(QString());

    // Starts at -1, so a tool that reports no exit code cannot pass as a success.
    int exitCode = -1;
    const QString check = testsupport::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &exitCode);
    EXPECT_EQ(exitCode, 0) << check.toStdString();
    QStringList pages;
    // pdftotext ends each page with a form feed, so the split leaves an empty last part, which is
    // dropped. Simplifying joins the two lines of the first page into "P1 第一页".
    for (const QString& page : testsupport::RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).split(QChar('\f')))
        if (!page.trimmed().isEmpty())
            pages << page.simplified();
    EXPECT_EQ(pages, QStringList({"P1 第一页", "P2", "P3"}));
    const QString info = testsupport::RunTool(QStringLiteral("pdfinfo"), {"-f", "1", "-l", "3", file});
    QStringList sizes;
    static const QRegularExpression pageSize("Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts");
    for (auto it = pageSize.globalMatch(info); it.hasNext();) {
        const auto match = it.next();
        sizes << QStringLiteral("%1x%2").arg(qRound(match.captured(1).toDouble())).arg(qRound(match.captured(2).toDouble()));
    }
    // Points are millimetres * 72 / 25.4, rounded: 210 gives 595, 297 gives 842 and 148 gives 420.
    // The middle page keeps its A5 landscape size between two A4 pages.
    EXPECT_EQ(sizes, QStringList({"595x842", "595x420", "595x842"}));
}

} // namespace
