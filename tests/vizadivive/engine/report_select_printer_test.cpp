/*
 * Checks how a report and the printer-setup dialog change the engine's current printer, using a
 * fake printer system in place of the machine's own printers. The fake is filled and installed
 * before the engine starts, and taken away after the engine has shut down. In both tests the cases
 * run in order against one shared printer state, so a case may expect what the one before it left.
 */
#include "platform/widgets/dialogs.h"
#include "platform/runtime/scope_guards.h"
#include "printer_system_fake.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/model/components/report.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vizadivive;

TEST(ReportSelectPrinter, TheTemplatesPrinterBecomesCurrentWhenInstalled)
{
    // The fake is declared first and so outlives the engine. It is a local object that the engine
    // reaches through a pointer, which is why the pointer is set back to null before the test
    // ends.
    testsupport::FakePrinterSystem system;
    system.destinations = {"Office", "Labels", "Warehouse"};
    system.defaultDestination = "Office";
    frxSetPrinterSystem(&system);
    frxEngineStartup();
    {
        // The inner block ends the report's life before the engine is shut down.
        TfrxReport report(nullptr);
        const int office = frxPrinters().PrinterIndex();
        ASSERT_EQ(frxPrinters().Printers().at(office), QStringLiteral("Office"));
        struct Case {
            const char* name;
            const char* current;
        };
        const Case cases[] = {
            {"labels", "Labels"}, // letter case is ignored
            {"Nowhere", "Labels"}, // an unknown printer changes nothing
            {"WAREHOUSE", "Warehouse"},
        };
        // The order of the cases matters: "Nowhere" expects "Labels" because the case before it
        // selected that printer.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            report.PrintOptions()->Printer = QString::fromLatin1(c.name);
            report.SelectPrinter();
            EXPECT_EQ(frxPrinters().Printers().at(frxPrinters().PrinterIndex()), QString::fromLatin1(c.current));
        }
    }
    frxEngineShutdown();
    frxSetPrinterSystem(nullptr);
}

// The printer-setup dialog a script shows opens on the current printer's
// paper, and what the user confirms there becomes that printer's paper and
// orientation; Cancel leaves the printer as it was.
TEST(ReportSelectPrinter, TheScriptsPrinterSetupDialogSetsTheCurrentPrintersPaper)
{
    testsupport::FakePrinterSystem system;
    system.destinations = {"Office"};
    system.defaultDestination = "Office";
    platform::PrinterCapabilities caps;
    caps.papers = {{QStringLiteral("A4"), QPageSize(QPageSize::A4)}, {QStringLiteral("A5"), QPageSize(QPageSize::A5)}};
    caps.defaultPaper = QPageSize(QPageSize::A4);
    caps.dpiX = caps.dpiY = 300;
    system.capabilities.insert(QStringLiteral("Office"), caps);
    frxSetPrinterSystem(&system);
    frxEngineStartup();
    // An ASSERT returns from the test at once, so the shutdown sits in a guard that runs on that
    // path too. The guard is declared after the fake and therefore runs before the fake is
    // destroyed.
    const platform::TScopeExit shutdown([] {
        frxEngineShutdown();
        frxSetPrinterSystem(nullptr);
    });
    TfrxCustomPrinter* printer = frxPrinters().Printer();
    ASSERT_NE(printer, nullptr);
    // Starts from A4 upright, which the first case expects to see when the dialog opens.
    printer->SetViewParams(9, 210, 297, poPortrait);

    struct Case {
        const char* what;
        bool accept;
        int paper; // expected afterwards
        TPrinterOrientation orientation;
        // A5 is 148 by 210 mm, so turned across it is 210 wide. Upright A4 has the same width, so
        // it is the paper and the orientation that tell the two apart.
        double width;
        const char* opened; // the paper the dialog opened on
    };
    // The second case picks A4 upright and cancels, so it must still find the A5 across that the
    // first case confirmed, both when the dialog opens and afterwards.
    const Case cases[] = {
        {"A5 across, OK", true, 11, poLandscape, 210, "A4 upright"},
        {"A4 upright, Cancel", false, 11, poLandscape, 210, "A5 across"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString opened;
        // Execute does not return until the dialog closes, so the user's part is queued
        // beforehand. It runs once the dialog's own event loop is turning.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            auto* sizes = box->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            auto* across = box->findChild<QRadioButton*>(QStringLiteral("landscape"));
            auto* upright = box->findChild<QRadioButton*>(QStringLiteral("portrait"));
            ASSERT_TRUE(sizes && across && upright);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
            // The entry's text may go on after the paper's name, so only the part before the first
            // space is kept. What the dialog opened on is recorded before the selection is
            // changed.
            opened = sizes->currentText().section(QLatin1Char(' '), 0, 0)
                + (across->isChecked() ? QStringLiteral(" across") : QStringLiteral(" upright"));
            sizes->setCurrentIndex(sizes->findText(c.accept ? QStringLiteral("A5") : QStringLiteral("A4"),
                                                   Qt::MatchStartsWith));
            QRadioButton* turn = c.accept ? across : upright;
            // Clicks near the left edge, halfway down, where the round mark is. The button can be
            // wider than the part that answers to a click.
            QTest::mouseClick(turn, Qt::LeftButton, {}, QPoint(6, turn->height() / 2));
            QTest::keyClick(box, c.accept ? Qt::Key_Return : Qt::Key_Escape);
        });
        platform::TPrinterSetupDialog dialog(nullptr);
        EXPECT_EQ(dialog.Execute(), c.accept);
        EXPECT_EQ(printer->Paper(), c.paper);
        EXPECT_EQ(printer->Orientation(), c.orientation);
        EXPECT_EQ(printer->PaperWidth(), c.width);
        EXPECT_EQ(opened, QString::fromLatin1(c.opened));
    }
}
