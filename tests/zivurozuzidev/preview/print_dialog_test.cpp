#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/preview/controls/spin_controls.h"
#include "zivurozuzidev/preview/dialogs/print_dialog.h"

#include "child_peak.h"
#include "dialog_harness.h"
#include "test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// The print dialog over a spooler in memory with three printers (list
// entries 2 to 4 after the default and the virtual printer): the printer
// list and what it tells of each printer, the page text check, scaling,
// offsets, printing to a file, and what OK and Cancel hand back.
namespace {

using namespace zivurozuzidev;
using platform::PrinterStatus;
using zztest::Click;
using zztest::Find;
using zztest::WhenShown;

class PrintDialogTest : public ::testing::Test {
protected:
    PrintDialogTest()
    {
        dialog.CurrentPrinter = RMPrinter().PrinterIndex();
    }

    zztest::ScopedPrinters printers;
    zztest::ScopedPrompts prompts;
    TRMPrintDialog dialog{&RMPrinter()};
};

TEST_F(PrintDialogTest, TheListLeavesOutTheVirtualPrinterAndCancelPutsThePrinterBack)
{
    bool shown = false;
    WhenShown([&](QDialog& d) {
        shown = true;
        auto* list = Find<QComboBox>(d, "cmbPrinters");
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->itemText(1), "Office");
        EXPECT_EQ(list->itemText(3), "Broken");
        // Each item is the printer's list entry but for the virtual printer.
        const int entries[] = {0, 2, 3, 4};
        for (int item = 0; item < 4; ++item) {
            list->setCurrentIndex(item);
            EXPECT_EQ(RMPrinter().PrinterIndex(), entries[item]) << item;
        }
        // The scale list offers the printer's papers, not its custom size.
        list->setCurrentIndex(2);
        auto* papers = Find<QComboBox>(d, "cmbScalePapers");
        const QStringList plotterPapers = RMPrinter().PrinterInfo()->PaperNames();
        ASSERT_EQ(papers->count(), plotterPapers.size());
        EXPECT_EQ(papers->itemText(0), RMLoadStr(46315));
        for (int i = 1; i < papers->count(); ++i)
            EXPECT_EQ(papers->itemText(i), plotterPapers[i - 1]);
        Click(d, "btnCancel");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(shown);
    EXPECT_EQ(RMPrinter().PrinterIndex(), 0);

    // Shown on the plotter (entry 3), the list starts on its item; OK keeps
    // the printer chosen last and hands it back.
    RMPrinter().SetPrinterIndex(3);
    dialog.CurrentPrinter = 3;
    WhenShown([&](QDialog& d) {
        auto* list = Find<QComboBox>(d, "cmbPrinters");
        EXPECT_EQ(list->currentIndex(), 2);
        list->setCurrentIndex(1);
        Click(d, "btnOK");
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(RMPrinter().PrinterIndex(), 2);
    EXPECT_EQ(dialog.CurrentPrinter, 2);
}

// The page text: first character 1 to 9, then digits, commas and dashes,
// and a list printing can read; a refused text keeps the dialog open.
TEST_F(PrintDialogTest, PageTextsAreCheckedBeforeTheDialogCloses)
{
    const struct {
        const char* text;
        bool accepted;
        bool message;
    } cases[] = {
        {"1,3-5", true, false}, {" 2-4 ", true, false}, {"7-", true, false}, {"0,1", false, false},
        {",5", false, false},   {"1;2", false, true},   {"1,,3", false, true}, {"", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        prompts->boxes.clear();
        bool stayedOpen = false;
        WhenShown([&](QDialog& d) {
            Find<QRadioButton>(d, "rbdPrintPapges")->click();
            Find<QLineEdit>(d, "edtPages")->setText(QString::fromUtf8(c.text));
            Click(d, "btnOK");
            stayedOpen = d.isVisible();
        });
        EXPECT_EQ(dialog.Execute(), c.accepted);
        EXPECT_EQ(stayedOpen, !c.accepted);
        ASSERT_EQ(prompts->boxes.size(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(prompts->boxes[0].text, "Page Number Setting Error!");
            EXPECT_EQ(prompts->boxes[0].caption, "警告");
        }
        if (c.accepted) {
            EXPECT_FALSE(dialog.AllPages);
            EXPECT_EQ(dialog.PageNumbers, QString::fromUtf8(c.text).trimmed());
        }
    }
}

TEST_F(PrintDialogTest, ChoicesComeBackOnOk)
{
    dialog.SetCopies(3);
    dialog.Collate = false;
    dialog.PrintOffsetTop = 12500;
    dialog.CurrentPageNo = 7;
    WhenShown([&](QDialog& d) {
        EXPECT_EQ(Find<TRMSpinEdit>(d, "FSpinCopies")->text(), "3");
        EXPECT_FALSE(Find<QCheckBox>(d, "chkCollate")->isChecked());
        EXPECT_EQ(Find<TRMSpinEdit>(d, "FSpinOffsetTop")->text(), "1.25");
        Find<QCheckBox>(d, "chkCollate")->click();
        Find<QCheckBox>(d, "chkTaoda")->click();
        Find<QRadioButton>(d, "rbdPrintCurPage")->click();
        Find<QComboBox>(d, "cmbPrintAll")->setCurrentIndex(2);
        Find<QComboBox>(d, "cmbDuplex")->setCurrentIndex(3);
        Find<TRMSpinEdit>(d, "FSpinOffsetLeft")->setText("-0.35");
        // Offsets stop at half a metre.
        Find<TRMSpinEdit>(d, "FSpinOffsetTop")->setText("1e9");
        Find<QComboBox>(d, "cmbPrinters")->setCurrentIndex(1);
        Find<QComboBox>(d, "cmbScalePapers")->setCurrentIndex(2);
        Click(d, "btnOK");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.GetCopies(), 3);
    EXPECT_TRUE(dialog.Collate);
    EXPECT_TRUE(dialog.Overprint);
    EXPECT_FALSE(dialog.AllPages);
    EXPECT_EQ(dialog.PageNumbers, "7");
    EXPECT_EQ(dialog.OddEven, 2);
    EXPECT_EQ(dialog.Duplex, int(rmdpVertical));
    EXPECT_EQ(dialog.PrintOffsetLeft, -3500);
    EXPECT_EQ(dialog.PrintOffsetTop, 500000);
    int width = 0, height = 0, size = 0;
    dialog.GetPageInfo(width, height, size);
    const TRMPrinterInfo* office = RMPrinter().PrinterInfo();
    EXPECT_EQ(size, office->GetPaperSize(1));
    EXPECT_EQ(width, 1480); // A5
    EXPECT_EQ(height, 2100);

    // Without a scale paper the size is -1 and width and height stay.
    WhenShown([&](QDialog& d) { Click(d, "btnOK"); });
    ASSERT_TRUE(dialog.Execute());
    width = height = 5;
    dialog.GetPageInfo(width, height, size);
    EXPECT_EQ(size, -1);
    EXPECT_EQ(width, 5);
}

TEST_F(PrintDialogTest, ScaleReadsAsAPercentOfOneAtLeast)
{
    const struct {
        const char* text;
        int scale;
    } cases[] = {{"150", 150}, {"0", 1}, {"-5", 1}, {"x", 100}, {"", 100}};
    auto* scale = Find<TRMSpinEdit>(dialog, "FScale");
    for (const auto& c : cases) {
        scale->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(dialog.GetScaleFactor(), c.scale) << c.text;
    }
}

TEST_F(PrintDialogTest, StatusLinesTellWhatTheSpoolerReports)
{
    using State = PrinterStatus::State;
    const struct {
        State state;
        QStringList reasons;
        int jobs;
        const char* text;
    } cases[] = {
        {State::Idle, {}, 0, "空闲"},
        {State::Processing, {}, 0, "正在打印"},
        {State::Processing, {}, 2, "正在打印:有2篇文档正在等待打印"},
        {State::Idle, {}, 1, "打印:有1篇文档正在等待打印"},
        {State::Stopped, {"paused"}, 3, "暂停:有3篇文档正在等待打印"},
        {State::Idle, {"media-empty"}, 0, "缺纸"},
        {State::Idle, {"media-jam"}, 0, "纸张堵塞"},
        {State::Idle, {"door-open"}, 0, "Door Open"},
        {State::Idle, {"cover-open"}, 0, "Door Open"},
        {State::Stopped, {"offline"}, 0, "没有联机"},
        {State::Idle, {"toner-low"}, 0, "Toner Low"},
        {State::Idle, {"cups-waiting-for-job-completed"}, 0, "正在等待"},
        {State::Idle, {"media-empty", "media-jam"}, 0, "空闲"},
        {State::Idle, {"something-new"}, 0, "空闲"},
        {State::Processing, {"something-new"}, 1, "正在打印:有1篇文档正在等待打印"},
    };
    for (const auto& c : cases) {
        PrinterStatus status;
        status.state = c.state;
        status.reasons = c.reasons;
        status.jobs = c.jobs;
        EXPECT_EQ(RMPrinterStatusText(status), QString::fromUtf8(c.text)) << c.reasons.join(',').toStdString();
    }

    // The labels show the spooler's words for the chosen printer; the
    // virtual printer has none.
    PrinterStatus plotter;
    plotter.makeAndModel = "Plotter PS";
    plotter.location = "Room 2";
    plotter.info = "Wide paper";
    plotter.state = State::Stopped;
    plotter.reasons = {"paused"};
    plotter.jobs = 1;
    printers.spooler.statuses["Plotter"] = plotter;
    WhenShown([&](QDialog& d) {
        Find<QComboBox>(d, "cmbPrinters")->setCurrentIndex(2);
        EXPECT_EQ(Find<QLabel>(d, "lblType")->text(), "Plotter PS");
        EXPECT_EQ(Find<QLabel>(d, "lblPosition")->text(), "Room 2");
        EXPECT_EQ(Find<QLabel>(d, "lblCommon")->text(), "Wide paper");
        EXPECT_EQ(Find<QLabel>(d, "lblStatus")->text(), "暂停:有1篇文档正在等待打印");
        RMPrinter().SetPrinterIndex(1);
        dialog.ChangeVirtualPrinter();
        for (const char* name : {"lblType", "lblPosition", "lblCommon", "lblStatus"})
            EXPECT_EQ(Find<QLabel>(d, name)->text(), QString()) << name;
        Click(d, "btnCancel");
    });
    dialog.Execute();
}

// Printing to a file asks once, for the file that will be written: the
// save dialog adds ".prn" before it asks about overwriting, and the name
// chosen is the name used. Cancelling it cancels the dialog.
TEST_F(PrintDialogTest, PrintingToAFileAsksOnceForTheFileWritten)
{
    QTemporaryDir folder;
    const QString existing = folder.filePath("a.prn");
    testsupport::WriteFileBytes(existing, "old");
    prompts->fileName = folder.filePath("a");
    WhenShown([&](QDialog& d) {
        auto* toFile = Find<QCheckBox>(d, "chkPrintToFile");
        EXPECT_FALSE(toFile->isVisibleTo(&d));
        toFile->setChecked(true);
        Click(d, "btnOK");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(prompts->fileDialogs, 1);
    EXPECT_EQ(prompts->defaultExt, "prn");
    EXPECT_TRUE(prompts->overwritePrompt);
    EXPECT_TRUE(prompts->boxes.isEmpty());
    EXPECT_EQ(RMPrinter().FileName(), existing);

    prompts->fileName.clear();
    WhenShown([&](QDialog& d) {
        Find<QCheckBox>(d, "chkPrintToFile")->setChecked(true);
        Click(d, "btnOK");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(prompts->fileDialogs, 2);
    EXPECT_EQ(RMPrinter().FileName(), QString());
}

// The spooler's own words about a real queue, where the printing tests'
// print server runs (scripts/cups_pdf_queue.sh): the model of the queue,
// its state and a job held in it.
TEST(PrintDialogQueue, TheLabelsShowWhatTheSpoolerSays)
{
    const QString queueDir = qEnvironmentVariable("KELVORA_CUPS_QUEUE");
    if (queueDir.isEmpty())
        GTEST_SKIP() << "KELVORA_CUPS_QUEUE is not set";
    QFile ready(queueDir + "/ready");
    if (!ready.open(QIODevice::ReadOnly)) {
        QFile reason(queueDir + "/reason");
        reason.open(QIODevice::ReadOnly);
        GTEST_SKIP() << reason.readAll().toStdString();
    }
    const QByteArray server = ready.readAll().trimmed();
    qputenv("CUPS_SERVER", server);
    const platform::PrinterStatus idle = platform::SystemPrinters().PrinterInfo("KelvoraPDF");
    EXPECT_FALSE(idle.makeAndModel.isEmpty());
    EXPECT_NE(idle.state, PrinterStatus::State::Unknown);

    // Jobs another printing test left behind still count: wait until the
    // queue is empty, so the one held below is the only one waiting.
    QDeadlineTimer emptied(60000);
    for (;;) {
        QProcess listing;
        listing.start("lpstat", {"-o", "KelvoraPDF"});
        ASSERT_TRUE(testsupport::WaitForExit(listing, 30));
        if (listing.readAllStandardOutput().trimmed().isEmpty())
            break;
        ASSERT_FALSE(emptied.hasExpired()) << "the queue KelvoraPDF did not empty";
        QThread::msleep(200);
    }

    // A job held in the queue counts as waiting until it is cancelled.
    QTemporaryDir folder;
    const QString document = folder.filePath("held.txt");
    testsupport::WriteFileBytes(document, "held\n");
    QProcess submit;
    submit.start("lp", {"-d", "KelvoraPDF", "-H", "hold", "-t", "kelvora-held", document});
    ASSERT_TRUE(testsupport::WaitForExit(submit, 30));
    ASSERT_EQ(submit.exitCode(), 0) << submit.readAllStandardError().toStdString();
    const QString jobId = QString::fromUtf8(submit.readAllStandardOutput()).section(' ', 3, 3);

    RMSetPrinterSystem(nullptr);
    const int entry = int(RMPrinters().Printers().indexOf("KelvoraPDF"));
    ASSERT_GE(entry, 2);
    zztest::ScopedPrompts prompts;
    TRMPrintDialog dialog(&RMPrinter());
    dialog.CurrentPrinter = entry;
    WhenShown([&](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(d, "lblType")->text(), idle.makeAndModel);
        EXPECT_TRUE(Find<QLabel>(d, "lblStatus")->text().endsWith("有1篇文档正在等待打印"))
            << Find<QLabel>(d, "lblStatus")->text().toStdString();
        Click(d, "btnCancel");
    });
    dialog.Execute();
    QProcess::execute("cancel", {jobId});
    RMSetPrinterSystem(nullptr);
}

} // namespace
