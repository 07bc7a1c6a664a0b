/*
 * Shows the page settings dialog as a real window, works it with simulated clicks and keys, and
 * compares its fields and then the page behind it. The page keeps millimetres while the dialog
 * shows centimetres or inches, so the expected values differ by that conversion. The fixture
 * supplies a fake printer whose papers fill the size list and a settings file that holds the unit.
 * Edits stay in the dialog until OK writes them to the page.
 */
#include "vizadivive/engine/page_settings_dialog.h"

#include "platform/runtime/ini_files.h"
#include "print_prompts_fake.h"
#include "printer_system_fake.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace vizadivive {
namespace {

// Stands in for the message display while the fixture lives, so a test can compare the error text
// itself.
class RecordedMessages : public TfrxModelPrompts {
public:
    QStringList errors;
    RecordedMessages() { frxSetModelPrompts(this); }
    ~RecordedMessages() override { frxSetModelPrompts(nullptr); }
    void ErrorMessage(const QString& text) override { errors << text; }
};

// An A4 portrait page with 10 mm margins, on a printer that offers A4,
// Letter and A5; the designer's unit comes from the report's settings file.
struct PageSettingsTest : ::testing::Test {
    // Member order matters here: scoped is built on system and goes before it, and the report goes
    // before the folder holding its settings file.
    testsupport::FakePrinterSystem system;
    std::unique_ptr<ScopedPrinterSystem> scoped;
    QTemporaryDir dir;
    TfrxReport report{nullptr};
    // Takes the report as its parent, so it must be declared after it; the fixture does not delete
    // it.
    TfrxReportPage* page = new TfrxReportPage(&report);
    RecordedMessages messages;

    PageSettingsTest()
    {
        platform::PrinterCapabilities caps;
        // The tests' key presses depend on this order: in the dialog's list, Down from the custom
        // entry reaches A4 and End reaches A5.
        caps.papers = {{"A4", QPageSize(QPageSize::A4)},
                       {"Letter", QPageSize(QPageSize::Letter)},
                       {"A5", QPageSize(QPageSize::A5)}};
        caps.dpiX = caps.dpiY = 300;
        caps.defaultPaper = QPageSize(QPageSize::A4);
        system.destinations = {"Office"};
        system.capabilities["Office"] = caps;
        scoped = std::make_unique<ScopedPrinterSystem>(system);
        report.SetIniFile(dir.filePath("settings.ini"));
        // Paper number 9 appears in the dialog as A4; the tests also meet 11 for A5 and 256 for a
        // custom size.
        page->SetPaperSize(9);
        page->SetLeftMargin(10);
        page->SetTopMargin(10);
        page->SetRightMargin(10);
        page->SetBottomMargin(10);
    }
    // Call this before the form is created. UpdateFile writes the value out, so that the dialog
    // finds it in the report's settings file.
    void SetUnits(TfrxDesignerUnits units)
    {
        auto ini = report.GetIniFile();
        ini->WriteInteger("Form5.TfrxDesignerForm", "Units", units);
        ini->UpdateFile();
    }
    // The page and report must be set before the form is shown, as the fields are filled from
    // them. The result is false if the window does not appear in time, so callers check it before
    // touching any control.
    bool Show(TfrxPageSettingsForm& form)
    {
        form.FPage = page;
        form.FReport = &report;
        form.show();
        return QTest::qWaitForWindowExposed(&form);
    }
    // Clicks near the top left corner because a radio button reacts on its mark and text only, and
    // the centre of a wide one can miss both.
    static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, 4)); }
    // Selecting everything makes the first key replace the old text. The keys arrive as user
    // input, which setting the text directly would not imitate.
    static void Retype(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static QStringList Shown(const TfrxPageSettingsForm& form)
    {
        return {form.WidthE->text(),   form.HeightE->text(),      form.MarginLeftE->text(),
                form.MarginTopE->text(), form.MarginRightE->text(), form.MarginBottomE->text()};
    }
};

// In inches 210 mm gives 210 / 25.4 = 8.27, 297 mm gives 11.69 and the 10 mm margins 0.39. Pixels
// are not used for paper: that unit shows the same centimetres as duCM.
TEST_F(PageSettingsTest, SizesShowInTheDesignersUnit)
{
    const struct {
        TfrxDesignerUnits units;
        QStringList shown;
        QString unitText;
    } cases[] = {
        {duInches, {"8.27", "11.69", "0.39", "0.39", "0.39", "0.39"}, "in"},
        {duCM, {"21", frxFloatToText(29.7), "1", "1", "1", "1"}, "cm"},
        {duPixels, {"21", frxFloatToText(29.7), "1", "1", "1", "1"}, "cm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        SetUnits(c.units);
        TfrxPageSettingsForm form;
        ASSERT_TRUE(Show(form));
        EXPECT_EQ(form.windowTitle(), frxResources().Get("400"));
        EXPECT_EQ(Shown(form), c.shown);
        EXPECT_EQ(form.UnitL[0]->text(), c.unitText);
        EXPECT_EQ(form.findChild<QLabel*>("UnitL6")->text(), c.unitText);
        EXPECT_EQ(form.SizeCB->currentText(), QStringLiteral("A4"));
        EXPECT_TRUE(form.PortraitImg->isVisible());
        EXPECT_FALSE(form.LandscapeImg->isVisible());
    }
}

// A page of 100 by 50 mm matches none of the printer's papers, so the list shows the custom entry.
// A change of orientation swaps the two numbers whichever is larger: landscape turns 10 by 5 into
// 5 by 10, and portrait turns it back.
TEST_F(PageSettingsTest, OrientationClicksTurnACustomSize)
{
    page->SetPaperWidth(100);
    page->SetPaperHeight(50);
    TfrxPageSettingsForm form;
    ASSERT_TRUE(Show(form));
    EXPECT_EQ(form.SizeCB->currentText(), frxResources().Get("prCustom"));
    Click(form.LandscapeRB);
    EXPECT_EQ(form.WidthE->text(), QStringLiteral("5"));
    EXPECT_EQ(form.HeightE->text(), QStringLiteral("10"));
    EXPECT_TRUE(form.LandscapeImg->isVisible());
    EXPECT_FALSE(form.PortraitImg->isVisible());
    Click(form.PortraitRB);
    EXPECT_EQ(form.WidthE->text(), QStringLiteral("10"));
    EXPECT_EQ(form.HeightE->text(), QStringLiteral("5"));

    // A standard paper takes the printer's size in the orientation chosen.
    form.SizeCB->setFocus();
    QTest::keyClick(form.SizeCB, Qt::Key_Down);
    ASSERT_EQ(form.SizeCB->currentText(), QStringLiteral("A4"));
    Click(form.LandscapeRB);
    EXPECT_EQ(form.WidthE->text(), frxFloatToText(29.7));
    EXPECT_EQ(form.HeightE->text(), QStringLiteral("21"));
}

// Changing the height alone selects the custom paper and keeps the width. OK then stores 21, 20
// and 2 cm as 210, 200 and 20 mm. No rebuild is needed, since applying to all pages was not
// chosen.
TEST_F(PageSettingsTest, TypingASizeChoosesTheCustomPaper)
{
    TfrxPageSettingsForm form;
    ASSERT_TRUE(Show(form));
    Retype(form.HeightE, "20");
    EXPECT_EQ(form.SizeCB->currentText(), frxResources().Get("prCustom"));
    Retype(form.MarginLeftE, "2");
    Click(form.OKB);
    EXPECT_EQ(page->PaperSize(), 256);
    EXPECT_EQ(page->PaperWidth(), 210);
    EXPECT_EQ(page->PaperHeight(), 200);
    EXPECT_EQ(page->LeftMargin(), 20);
    EXPECT_FALSE(form.NeedRebuild());
}

TEST_F(PageSettingsTest, OkWritesThePageAndCancelLeavesIt)
{
    // Makes the same edits each time and ends with the button given as a member pointer. It uses
    // EXPECT throughout because a fatal ASSERT cannot be used in a function that returns a value.
    const auto choose = [&](QPushButton* TfrxPageSettingsForm::*button) {
        TfrxPageSettingsForm form;
        EXPECT_TRUE(Show(form));
        form.SizeCB->setFocus();
        QTest::keyClick(form.SizeCB, Qt::Key_End);
        EXPECT_EQ(form.SizeCB->currentText(), QStringLiteral("A5"));
        EXPECT_EQ(form.WidthE->text(), frxFloatToText(14.8));
        Click(form.LandscapeRB);
        // A comma is accepted as the decimal separator: 1,5 cm becomes 15 mm once OK is clicked.
        Retype(form.MarginTopE, "1,5");
        Click(form.ApplyToAllRB);
        EXPECT_TRUE(form.NeedRebuild());
        Click(form.*button);
        return form.result();
    };
    // Cancel runs first, so the checks below see the fixture's own values and the OK run starts
    // from the same page.
    EXPECT_EQ(choose(&TfrxPageSettingsForm::CancelB), QDialog::Rejected);
    EXPECT_EQ(page->PaperSize(), 9);
    EXPECT_EQ(page->Orientation(), poPortrait);
    EXPECT_EQ(page->TopMargin(), 10);

    EXPECT_EQ(choose(&TfrxPageSettingsForm::OKB), QDialog::Accepted);
    EXPECT_EQ(page->PaperSize(), 11);
    EXPECT_EQ(page->Orientation(), poLandscape);
    // A5 is 148 by 210 mm upright, so landscape stores 210 as the width. The left margin was not
    // edited and comes back from 1 cm as exactly 10 mm.
    EXPECT_EQ(page->PaperWidth(), 210);
    EXPECT_EQ(page->PaperHeight(), 148);
    EXPECT_EQ(page->TopMargin(), 15);
    EXPECT_EQ(page->LeftMargin(), 10);
}

// OK with unreadable text reports an error that quotes it, leaves the margin at 10 and keeps the
// window open. Correcting the field in the same dialog lets the next OK store 3 cm as 30 mm and
// close.
TEST_F(PageSettingsTest, ASizeThatIsNoNumberKeepsTheDialogOpen)
{
    TfrxPageSettingsForm form;
    ASSERT_TRUE(Show(form));
    Retype(form.MarginRightE, "ten");
    Click(form.OKB);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(messages.errors, QStringList{"'ten' is not a valid floating point value"});
    EXPECT_EQ(page->RightMargin(), 10);
    Retype(form.MarginRightE, "3");
    Click(form.OKB);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(page->RightMargin(), 30);
}

TEST_F(PageSettingsTest, ARightToLeftInterfaceMirrorsTheControls)
{
    // The direction applies to the whole application, so it is set for the form's construction
    // alone and put back at once for later tests. The form is never shown: its controls are
    // already mirrored when the constructor ends.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    TfrxPageSettingsForm mirrored;
    QApplication::setLayoutDirection(Qt::LeftToRight);
    // Mirroring subtracts a control's old left edge and its own width from the width available,
    // which gives 8 here.
    EXPECT_EQ(mirrored.CancelB->x(), 286 - 203 - 75);
    EXPECT_EQ(mirrored.WidthE->x(), mirrored.SizeL->width() - 76 - 60);
}

} // namespace
} // namespace vizadivive
