/*
 * Drives TfrxPrintDialog with simulated mouse and key events against a fake spooler and a fake
 * file prompt. A test typically shows a dialog on the fixture's report, operates its controls,
 * closes it with OK or Cancel and then compares the report's print options, the dialog's own
 * result fields and the current printer. Options go into the dialog when it is shown and come back
 * out on OK, so a test that needs starting values sets them before Show. The printer list behind
 * frxPrinters() is shared by successive dialogs, so a selection accepted in one is still current
 * in the next.
 */
#include "vizadivive/engine/print_dialog.h"

#include "platform/widgets/dialogs.h"
#include "print_prompts_fake.h"
#include "printer_system_fake.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace vizadivive {
namespace {

using platform::PrinterCapabilities;
using platform::TwoSidedMode;

// The first paper given becomes the default one, so the list must not be empty. With the lists
// used here that makes A4 the default of Office and A3 the default of Plotter. The default is read
// from caps.papers because the parameter has already been moved from.
PrinterCapabilities Capabilities(QList<platform::PrinterPaper> papers)
{
    PrinterCapabilities caps;
    caps.papers = std::move(papers);
    caps.twoSidedModes = {TwoSidedMode::OneSided, TwoSidedMode::LongEdge, TwoSidedMode::ShortEdge};
    caps.dpiX = caps.dpiY = 300;
    caps.defaultPaper = caps.papers.first().size;
    return caps;
}

// Two printers: "Office" (A4, Letter, A5) is the default, "Plotter" has A3
// and A5 but no A4.
struct PrintDialogTest : ::testing::Test {
    // Declared before the scope that installs it, so it is destroyed after that scope has
    // withdrawn the pointer to it.
    testsupport::FakePrinterSystem system;
    std::unique_ptr<ScopedPrinterSystem> scoped;
    // Does not own the object: the prompt service holds the FileAnswer from the constructor until
    // the destructor puts the previous service back.
    FileAnswer* files = nullptr;
    std::unique_ptr<platform::TPromptService> previous;
    TfrxReport report{nullptr};

    PrintDialogTest()
    {
        system.destinations = {"Plotter", "Office"};
        system.defaultDestination = "Office";
        system.capabilities["Office"] = Capabilities({{"A4", QPageSize(QPageSize::A4)},
                                                      {"Letter", QPageSize(QPageSize::Letter)},
                                                      {"A5", QPageSize(QPageSize::A5)}});
        system.capabilities["Plotter"] =
            Capabilities({{"A3", QPageSize(QPageSize::A3)}, {"A5", QPageSize(QPageSize::A5)}});
        // Both printers are described completely before the system is installed, so a list read
        // through frxPrinters() finds their papers and the default destination in place.
        scoped = std::make_unique<ScopedPrinterSystem>(system);
        auto answer = std::make_unique<FileAnswer>();
        files = answer.get();
        previous = platform::SetPromptService(std::move(answer));
    }
    ~PrintDialogTest() override { platform::SetPromptService(std::move(previous)); }

    // The point close to the top left corner lands on the indicator of a check box or radio
    // button, whose clickable area can end before the middle of a wide widget.
    static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, 4)); }
    // Picks an item of a closed list with the keyboard, as a user does.
    static void Choose(QComboBox* list, int index)
    {
        // The list must be enabled and the index must exist in it, because the loops end only when
        // that row is reached; the -1 of a failed findText never is. Each key press moves one row,
        // so the dialog also reacts to the rows passed on the way.
        list->setFocus();
        while (list->currentIndex() < index)
            QTest::keyClick(list, Qt::Key_Down);
        while (list->currentIndex() > index)
            QTest::keyClick(list, Qt::Key_Up);
    }
    int Show(TfrxPrintDialog& dialog)
    {
        // The report has to be set before show(), since showing is what copies its print options
        // into the controls.
        dialog.AReport = &report;
        dialog.show();
        return QTest::qWaitForWindowExposed(&dialog) ? 1 : 0;
    }
};

TEST_F(PrintDialogTest, OkWritesTheChoicesIntoThePrintOptions)
{
    TfrxPrintDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), frxResources().Get("200"));
    EXPECT_EQ(dialog.PrintersCB->currentText(), QStringLiteral("Office"));
    ASSERT_TRUE(Show(dialog));
    EXPECT_TRUE(dialog.AllRB->isChecked());
    EXPECT_FALSE(dialog.PagPageSizeCB->isEnabled()) << "pmDefault prints on the page's own paper";
    EXPECT_EQ(dialog.PagPageSizeCB->currentText(), frxResources().Get("pgDefault"));

    Click(dialog.PageNumbersE);
    EXPECT_TRUE(dialog.PageNumbersRB->isChecked()) << "entering the range edit selects its radio";
    QTest::keyClicks(dialog.PageNumbersE, "2-");
    // Selecting the old text lets the first accepted key replace it: the x is refused, then 3
    // takes the place of the whole selection instead of being appended.
    dialog.CopiesE->selectAll();
    QTest::keyClicks(dialog.CopiesE, "x3");
    EXPECT_EQ(dialog.CopiesE->text(), QStringLiteral("3")) << "copies take digits only";
    // The key goes to the up-down control, which changes the number in the copies edit from 3 to
    // 4; that 4 is what OK stores.
    QTest::keyClick(dialog.UpDown1, Qt::Key_Up);
    EXPECT_EQ(dialog.CopiesE->text(), QStringLiteral("4"));
    Click(dialog.CollateCB);
    Choose(dialog.PrintModeCB, pmJoin);
    EXPECT_TRUE(dialog.PagPageSizeCB->isEnabled());
    EXPECT_EQ(dialog.PagPageSizeCB->currentText(), QStringLiteral("A4")) << "another mode proposes A4";
    Choose(dialog.PagPageSizeCB, dialog.PagPageSizeCB->findText("A5"));
    Choose(dialog.PrintPagesCB, ppEven);
    Choose(dialog.OrderCB, 1);
    Choose(dialog.DuplexCB, dmHorizontal);
    Click(dialog.OkB);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TfrxPrintOptions& options = *report.PrintOptions();
    EXPECT_EQ(options.PageNumbers, QStringLiteral("2-"));
    EXPECT_EQ(options.Copies, 4);
    EXPECT_FALSE(options.Collate);
    EXPECT_EQ(options.PrintMode, pmJoin);
    // The sheet is stored as a paper number, 11 for A5, and not as its row in the list.
    EXPECT_EQ(options.PrintOnSheet, 11);
    EXPECT_EQ(options.PrintPages, ppEven);
    EXPECT_TRUE(options.Reverse);
    // The two-sided choice is returned in the dialog's own field, while the choices above go into
    // the report's options.
    EXPECT_EQ(dialog.ADuplexMode, dmHorizontal);
    EXPECT_EQ(files->asked, 0);
}

TEST_F(PrintDialogTest, ShowingFillsTheControlsFromTheOptions)
{
    TfrxPrintOptions& options = *report.PrintOptions();
    options.Copies = 2;
    options.Collate = false;
    options.PageNumbers = "1,3";
    options.PrintPages = ppOdd;
    options.Reverse = true;
    options.PrintMode = pmScale;
    // 11 is the number of A5. The mode set above is not pmDefault, so the dialog shows this sheet.
    options.PrintOnSheet = 11;
    TfrxPrintDialog dialog;
    dialog.ADuplexMode = dmVertical;
    ASSERT_TRUE(Show(dialog));
    EXPECT_EQ(dialog.CopiesE->text(), QStringLiteral("2"));
    EXPECT_FALSE(dialog.CollateCB->isChecked());
    EXPECT_TRUE(dialog.PageNumbersRB->isChecked());
    EXPECT_EQ(dialog.PageNumbersE->text(), QStringLiteral("1,3"));
    EXPECT_EQ(dialog.PrintPagesCB->currentIndex(), ppOdd);
    EXPECT_EQ(dialog.OrderCB->currentIndex(), 1);
    EXPECT_EQ(dialog.PrintModeCB->currentIndex(), pmScale);
    EXPECT_EQ(dialog.PagPageSizeCB->currentText(), QStringLiteral("A5"));
    EXPECT_EQ(dialog.DuplexCB->currentIndex(), dmVertical);

    // An empty copies field prints one copy.
    dialog.CopiesE->clear();
    // Going back to all pages drops the range 1,3 that came from the options, so OK stores an
    // empty one.
    Click(dialog.AllRB);
    Click(dialog.OkB);
    EXPECT_EQ(options.Copies, 1);
    EXPECT_EQ(options.PageNumbers, QString());
}

TEST_F(PrintDialogTest, CancelReselectsThePrinterAndWritesNothing)
{
    const QString before = report.PrintOptions()->PageNumbers;
    TfrxPrintDialog dialog;
    ASSERT_TRUE(Show(dialog));
    // Choosing a printer in the list changes the current one at once, before OK. Cancel therefore
    // has to bring back the index remembered here.
    const int office = frxPrinters().PrinterIndex();
    Choose(dialog.PrintersCB, frxPrinters().IndexOf("Plotter"));
    EXPECT_EQ(frxPrinters().Printer()->Name(), QStringLiteral("Plotter")) << "a chosen printer becomes current";
    Click(dialog.PageNumbersRB);
    QTest::keyClicks(dialog.PageNumbersE, "5");
    Click(dialog.CancelB);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(frxPrinters().PrinterIndex(), office);
    EXPECT_EQ(report.PrintOptions()->PageNumbers, before);
}

TEST_F(PrintDialogTest, PrintingToAFileAsksForItsName)
{
    // The extension of the chosen name is replaced, so report.pdf is printed to report.prn. An
    // empty name makes the fake file dialog report a cancel, which rejects the print dialog too.
    const struct {
        QString chosen;
        int result;
        QString fileName;
    } cases[] = {
        {"/tmp/out/report.pdf", QDialog::Accepted, "/tmp/out/report.prn"},
        {"", QDialog::Rejected, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        files->fileName = c.chosen;
        // 7 differs from the 2 typed below, so the value found afterwards tells whether the
        // options were written.
        report.PrintOptions()->Copies = 7;
        TfrxPrintDialog dialog;
        ASSERT_TRUE(Show(dialog));
        Choose(dialog.PrintersCB, frxPrinters().IndexOf("Plotter"));
        Click(dialog.FileCB);
        dialog.CopiesE->setText("2");
        Click(dialog.OkB);
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_EQ(frxPrinters().Printer()->Name(), c.chosen.isEmpty() ? "Office" : "Plotter");
        EXPECT_EQ(frxPrinters().Printer()->FileName(), c.fileName);
        EXPECT_EQ(report.PrintOptions()->Copies, c.chosen.isEmpty() ? 7 : 2) << "a cancelled file choice cancels";
        // The accepted case leaves Plotter current. The next pass must start from Office, because
        // a cancel returns to the printer that was current when its dialog opened.
        frxPrinters().SetPrinterIndex(frxPrinters().IndexOf("Office"));
    }
}

TEST_F(PrintDialogTest, SwitchingThePrinterKeepsTheSheetPaperItLists)
{
    // Both printers list A5, so it survives the switch; Plotter has no A4, so that choice falls
    // back to the default entry in row 0.
    const struct {
        QString sheet;
        QString afterPlotter;
    } cases[] = {{"A5", "A5"}, {"A4", frxResources().Get("pgDefault")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet.toStdString());
        TfrxPrintDialog dialog;
        ASSERT_TRUE(Show(dialog));
        Choose(dialog.PrintModeCB, pmSplit);
        Choose(dialog.PagPageSizeCB, dialog.PagPageSizeCB->findText(c.sheet));
        Choose(dialog.PrintersCB, frxPrinters().IndexOf("Plotter"));
        EXPECT_EQ(dialog.PagPageSizeCB->currentText(), c.afterPlotter);
        EXPECT_EQ(dialog.PagPageSizeCB->itemText(0), frxResources().Get("pgDefault"));
        EXPECT_EQ(dialog.PagPageSizeCB->findText(frxResources().Get("prCustom")), -1);
        // Cancel makes Office current again, which the next pass needs to find its sheet in the
        // list.
        Click(dialog.CancelB);
    }
}

TEST_F(PrintDialogTest, TheDefaultModeLocksTheSheetList)
{
    TfrxPrintDialog dialog;
    ASSERT_TRUE(Show(dialog));
    Choose(dialog.PrintModeCB, pmScale);
    Choose(dialog.PagPageSizeCB, dialog.PagPageSizeCB->findText("Letter"));
    Choose(dialog.PrintModeCB, pmDefault);
    EXPECT_FALSE(dialog.PagPageSizeCB->isEnabled());
    EXPECT_EQ(dialog.PagPageSizeCB->currentIndex(), 0);
    Click(dialog.OkB);
    // The default entry is stored as 256, not as its row 0 and not as the number of the Letter
    // chosen earlier.
    EXPECT_EQ(report.PrintOptions()->PrintOnSheet, 256);
}

TEST_F(PrintDialogTest, ThePropertiesDialogsTwoSidedChoiceShowsInTheList)
{
    ScriptedPrintPrompts prompts;
    // Runs inside the click on PropButton, so the properties dialog is already closed when that
    // click returns. The mode is found by its item data, where 3 is the number that appears as
    // dmHorizontal in the print dialog.
    prompts.answer = [](QDialog& properties) {
        auto* modes = properties.findChild<QComboBox*>("DuplexCB");
        modes->setCurrentIndex(modes->findData(3));
        QTest::mouseClick(properties.findChild<QPushButton*>("OkB"), Qt::LeftButton);
    };
    TfrxPrintDialog dialog;
    ASSERT_TRUE(Show(dialog));
    Click(dialog.PropButton);
    EXPECT_EQ(prompts.shown, QStringList{"PrinterPropertiesDialog"});
    EXPECT_EQ(dialog.DuplexCB->currentIndex(), dmHorizontal);
    Click(dialog.OkB);
    EXPECT_EQ(dialog.ADuplexMode, dmHorizontal);
}

TEST_F(PrintDialogTest, ARightToLeftInterfaceMirrorsTheControls)
{
    // The direction matters only while the dialog is constructed, so it is put back at once and
    // the checks read positions already mirrored.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    TfrxPrintDialog mirrored;
    QApplication::setLayoutDirection(Qt::LeftToRight);
    // A control's mirrored left edge is the parent's width less its old left edge and its own
    // width, here 557 - 393 - 75 = 89.
    EXPECT_EQ(mirrored.OkB->x(), 557 - 393 - 75);
    EXPECT_EQ(mirrored.AllRB->x(), mirrored.Label1->width() - 12 - mirrored.AllRB->width());
    EXPECT_EQ(mirrored.UpDown1->x(), mirrored.Label2->width() - 130 - 17);
}

} // namespace
} // namespace vizadivive
