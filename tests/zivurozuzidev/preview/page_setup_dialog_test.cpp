/*
 * Runs the page-setup dialog against in-memory printers and recorded prompts, then checks what
 * ended up in its page setting and in the shared RMPrinter(). Each test hands WhenShown a lambda
 * before it calls Execute or PreviewPageSetup; the lambda works the controls while the dialog is
 * up and has to end with a click that closes it, or the call would not return. Paper sizes are in
 * tenths of a millimetre, margins in millimetres, and the dialog's own fields show centimetres, so
 * the expected numbers change scale between setting and control.
 */
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/preview/controls/spin_controls.h"
#include "zivurozuzidev/preview/dialogs/page_setup_dialog.h"

#include "dialog_harness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

// The page-setup dialog over a spooler in memory: which paper a size picks,
// the custom size, orientation, the margins the printer cannot print, the
// Cancel button's focus, the preview's variant and a printer that cannot
// take the paper.
namespace {

using namespace zivurozuzidev;
using zztest::Click;
using zztest::Find;
using zztest::WhenShown;

class PageSetupTest : public ::testing::Test {
protected:
    PageSetupTest()
    {
        // The members are already constructed when this body runs, so `form` is built before
        // Office is selected, while dialogs that a test creates itself are built after it.
        RMPrinter().SetPrinterIndex(2); // Office
    }

    // The index of the Office printer's paper of a portrait size.
    static int OfficePaper(int width, int height)
    {
        // The match is exact and the first hit wins; -1 means that Office has no such paper.
        const TRMPrinterInfo* info = RMPrinters().GetPrinterInfo(2);
        for (int i = 0; i < info->PaperSizesCount(); ++i)
            if (info->GetPaperWidth(i) == width && info->GetPaperHeight(i) == height)
                return i;
        return -1;
    }

    // Declaration order matters: the printers and prompts are in place before `form` is
    // constructed and are destroyed only after it.
    zztest::ScopedPrinters printers;
    zztest::ScopedPrompts prompts;
    TRMPageSetupForm form{nullptr, &RMPrinter()};
};

// A size picks the printer's paper within a tenth of a millimetre, read
// upright for a landscape page; any other size is the custom one, whose
// width and height can then be typed.
TEST_F(PageSetupTest, ASizePicksThePaperWithinATenthOfAMillimetre)
{
    const int a4 = OfficePaper(2100, 2970);
    ASSERT_GE(a4, 0);
    // The custom size is expected as the last entry of the printer's paper list.
    const int custom = RMPrinters().GetPrinterInfo(2)->PaperSizesCount() - 1;
    // For example, landscape 2971 x 2101 reads upright as 2101 x 2971, one tenth off A4's 2100 x
    // 2970 on each side, so A4 is picked. Landscape 2970 x 2102 is two tenths off in width and
    // falls to custom.
    const struct {
        TRMPrinterOrientation orientation;
        int width, height;
        int paper;
    } cases[] = {
        {rmpoLandscape, 2970, 2100, a4}, {rmpoLandscape, 2971, 2101, a4}, {rmpoPortrait, 2099, 2971, a4},
        {rmpoLandscape, 2970, 2102, custom}, {rmpoPortrait, 1000, 1000, custom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        TRMPageSetupForm dialog(nullptr, &RMPrinter());
        dialog.PageSetting().SetPageWidth(c.width);
        dialog.PageSetting().SetPageHeight(c.height);
        // The orientation's writer swaps the sides: set it on the upright size.
        if (c.orientation == rmpoLandscape) {
            // For the 2970 x 2102 case this stores 2102 x 2970, which the orientation then turns
            // into 2970 wide and 2102 high.
            dialog.PageSetting().SetPageWidth(c.height);
            dialog.PageSetting().SetPageHeight(c.width);
            dialog.PageSetting().SetPageOr(rmpoLandscape);
        }
        WhenShown([&](QDialog& d) {
            auto* papers = Find<QComboBox>(d, "cmbPaperNames");
            EXPECT_EQ(papers->currentIndex(), c.paper);
            const bool isCustom = c.paper == custom;
            EXPECT_EQ(Find<TRMSpinEdit>(d, "FSpinPaperWidth")->isEnabled(), isCustom);
            EXPECT_EQ(Find<QRadioButton>(d, "rdbLandscape")->isChecked(), c.orientation == rmpoLandscape);
            Click(d, "btnCancel");
        });
        dialog.Execute();
        // The dialog was cancelled, yet the setting must hold the number of the matched paper:
        // that choice does not wait for OK.
        EXPECT_EQ(dialog.PageSetting().PageSize(), RMPrinters().GetPrinterInfo(2)->GetPaperSize(c.paper));
    }
}

TEST_F(PageSetupTest, PapersOrientationAndOptionsGoIntoTheSetting)
{
    const int a5 = OfficePaper(1480, 2100);
    form.PageSetting().SetMarginLeft(10);
    form.PageSetting().SetMarginTop(10);
    form.PageSetting().SetMarginRight(10);
    form.PageSetting().SetMarginBottom(10);
    WhenShown([&](QDialog& d) {
        EXPECT_EQ(Find<QTabWidget>(d, "PageControl1")->currentIndex(), 0);
        // 10 mm reads as 1.00 cm here; likewise the 2.5 typed below comes back as a top margin of
        // 25.
        EXPECT_EQ(Find<TRMSpinEdit>(d, "FSpinMarginLeft")->text(), "1.00");
        Find<QComboBox>(d, "cmbPaperNames")->setCurrentIndex(a5);
        Find<QRadioButton>(d, "rdbLandscape")->click();
        // A5 is 1480 x 2100 upright, so turning it to landscape makes the width 2100, shown as
        // 21.00.
        EXPECT_EQ(Find<TRMSpinEdit>(d, "FSpinPaperWidth")->text(), "21.00");
        EXPECT_FALSE(Find<QLabel>(d, "imgPortrait")->isVisibleTo(&d));
        Find<TRMSpinEdit>(d, "FSpinMarginTop")->setText("2.5");
        Find<TRMSpinEdit>(d, "FSpinColCount")->setText("3");
        Find<QCheckBox>(d, "chkDoublePass")->click();
        Find<QComboBox>(d, "cmbDuplex")->setCurrentIndex(2);
        Click(d, "btnOK");
    });
    ASSERT_TRUE(form.Execute());
    const TRMPageSetting& setting = form.PageSetting();
    EXPECT_EQ(setting.PageOr(), rmpoLandscape);
    EXPECT_EQ(setting.PageWidth(), 2100);
    EXPECT_EQ(setting.PageHeight(), 1480);
    EXPECT_DOUBLE_EQ(setting.MarginTop(), 25);
    EXPECT_EQ(setting.ColCount(), 3);
    EXPECT_TRUE(setting.DoublePass());
    EXPECT_EQ(setting.Duplex(), rmdpHorizontal);
    // The printer took the paper.
    EXPECT_EQ(RMPrinter().Orientation, rmpoLandscape);
    EXPECT_EQ(RMPrinter().PaperSize, setting.PageSize());
    // An accepted paper with these margins must raise neither the margin question nor a printer
    // error.
    EXPECT_TRUE(prompts->boxes.isEmpty());
}

// Margins inside the printer's 4.2 mm gutters: Yes moves each to 6.7 mm,
// No keeps them.
TEST_F(PageSetupTest, MarginsOutsideThePrintableAreaAreOfferedAFix)
{
    printers.spooler.margins = QMarginsF(4.2, 4.2, 4.2, 4.2);
    for (int answer : {platform::IDYES, platform::IDNO}) {
        SCOPED_TRACE(answer);
        prompts->boxes.clear();
        prompts->answer = answer;
        TRMPageSetupForm dialog(nullptr, &RMPrinter());
        // Left is set to 0, and top and bottom are expected to be 0 already, so three margins lie
        // inside the gutter. Right, at 20, is clear of it and must survive either answer.
        dialog.PageSetting().SetMarginLeft(0);
        dialog.PageSetting().SetMarginRight(20);
        WhenShown([](QDialog& d) { Click(d, "btnOK"); });
        ASSERT_TRUE(dialog.Execute());
        // One question covers all three margins, and answering No still lets the dialog finish
        // with OK.
        ASSERT_EQ(prompts->boxes.size(), 1);
        EXPECT_EQ(prompts->boxes[0].caption, "警告");
        EXPECT_EQ(prompts->boxes[0].text, "有一处或多处页边距设置了页面的可打印区域之外，是否自动调整页边距？");
        const TRMPageSetting& setting = dialog.PageSetting();
        const double moved = answer == platform::IDYES ? 6.7 : 0;
        EXPECT_DOUBLE_EQ(setting.MarginLeft(), moved);
        EXPECT_DOUBLE_EQ(setting.MarginTop(), moved);
        EXPECT_DOUBLE_EQ(setting.MarginBottom(), moved);
        EXPECT_DOUBLE_EQ(setting.MarginRight(), 20);
    }
}

TEST_F(PageSetupTest, MovingTheFocusToCancelChangesNothing)
{
    // 1000 x 1000 matches no paper, which makes it the custom size and leaves the width field
    // enabled for typing.
    form.PageSetting().SetPageWidth(1000);
    form.PageSetting().SetPageHeight(1000);
    WhenShown([&](QDialog& d) {
        // Qt delivers focus changes only within the active window, and the width is taken on
        // losing focus, so without this the steps below would test nothing.
        QApplication::setActiveWindow(&d);
        auto* width = Find<TRMSpinEdit>(d, "FSpinPaperWidth");
        ASSERT_TRUE(width->isEnabled());
        width->setFocus();
        width->setText("12");
        Find<QWidget>(d, "btnCancel")->setFocus();
        EXPECT_EQ(form.PageSetting().PageWidth(), 1000);
        // Leaving for another control takes the width.
        width->setFocus();
        width->setText("12");
        Find<QWidget>(d, "edtTitle")->setFocus();
        // 12 cm is stored as 1200 tenths of a millimetre, while the same text was ignored when the
        // focus went to Cancel.
        EXPECT_EQ(form.PageSetting().PageWidth(), 1200);
        Click(d, "btnCancel");
    });
    form.Execute();
}

TEST_F(PageSetupTest, ThePreviewsSetupHidesOptionsOfAReportThatCannotBuildAgain)
{
    for (bool canRebuild : {true, false}) {
        TRMReport report(nullptr);
        report.CanRebuild = canRebuild;
        // The report is declared before the dialog that points to it, so it outlives the dialog.
        TRMPageSetupForm dialog(&report, &RMPrinter());
        WhenShown([&](QDialog& d) {
            auto* tabs = Find<QTabWidget>(d, "PageControl1");
            EXPECT_EQ(tabs->isTabVisible(tabs->indexOf(Find<QWidget>(d, "TabSheet3"))), canRebuild);
            // The column count stays disabled and the check box carries its other caption whether
            // or not the report can be rebuilt; only the tab depends on CanRebuild.
            EXPECT_FALSE(Find<TRMSpinEdit>(d, "FSpinColCount")->isEnabled());
            EXPECT_EQ(Find<QCheckBox>(d, "chkUnlimitedHeight")->text(), "应用到所有页");
            Click(d, "btnCancel");
        });
        dialog.PreviewPageSetup();
    }
}

// A printer that cannot be asked takes no paper: the dialog says so and
// stays open rather than reporting OK.
TEST_F(PageSetupTest, APrinterThatFailsKeepsTheDialogOpen)
{
    bool stayedOpen = false;
    WhenShown([&](QDialog& d) {
        Find<QComboBox>(d, "cmbPrinterNames")->setCurrentIndex(4); // Broken
        Click(d, "btnOK");
        // Visibility has to be sampled here, between the two OK clicks, because the dialog is
        // closed by the time Execute returns.
        stayedOpen = d.isVisible();
        // Going back to Office lets the second OK succeed and end Execute.
        Find<QComboBox>(d, "cmbPrinterNames")->setCurrentIndex(2);
        Click(d, "btnOK");
    });
    EXPECT_TRUE(form.Execute());
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(prompts->boxes.isEmpty());
    // The first box belongs to the failed OK and names the printer that was refused.
    EXPECT_EQ(prompts->boxes[0].text, "所选打印机错误：Broken");
    EXPECT_EQ(RMPrinter().PrinterIndex(), 2);
}

} // namespace
