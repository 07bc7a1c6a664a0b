#include "designer_fixture.h"
#include "printer_system_fake.h"
#include "test_support.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/virtual_preview.h"

#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TDesignerFixture;
using zzdesigner::TPromptScope;

// What the preview window showed while it was open.
struct TShown {
    int windows = 0;
    int pages = 0;
    bool designing = true;
    QString status;
};

// Closes every preview window that opens, once its pages are built, and
// records what it showed.
class TPreviewCloser {
public:
    explicit TPreviewCloser(TShown& shown)
    {
        QObject::connect(&poll_, &QTimer::timeout, [&shown] {
            auto* window = QApplication::activeModalWidget();
            auto* preview = testsupport::FindDescendant<TRMVirtualPreview>(window);
            if (preview == nullptr || preview->Report() == nullptr || preview->PrepareReportFlag() ||
                preview->Report()->Busy() || (preview->TotalPages() == 0 && !preview->Report()->ErrorFlag()))
                return;
            ++shown.windows;
            shown.pages = preview->TotalPages();
            shown.designing = preview->Report()->Designing();
            shown.status = preview->StatusText(0);
            window->close();
        });
        poll_.start(10);
    }

private:
    QTimer poll_;
};

// A shown window over one report page with two memos whose identifiers lie
// above 16 bits, as after a long session.
class DesignerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        spooler.destinations = {QStringLiteral("Office")};
        spooler.defaultDestination = QStringLiteral("Office");
        RMSetPrinterSystem(&spooler);
        f.AddPages({"P1"});
        auto* title = static_cast<TRMBandReportTitle*>(
            f.report->Pages().Pages(1)->AddObject(std::make_unique<TRMBandReportTitle>()));
        title->SetName(QStringLiteral("Title"));
        title->SetspTop(10);
        title->SetspHeight(60);
        for (int i = 0; i < 2; ++i) {
            auto* memo = static_cast<TRMMemoView*>(
                f.report->Pages().Pages(1)->AddObject(std::make_unique<TRMMemoView>()));
            memo->SetName(QStringLiteral("Memo%1").arg(i));
            memo->SetspLeft(20 + 100 * i);
            memo->SetspTop(20);
            memo->SetspWidth(80);
            memo->SetspHeight(20);
            memo->Memo()->SetText(QStringLiteral("文字%1").arg(i));
        }
        f.Show();
        f.window->ObjID = 70000;
        f.window->SetObjectID(Memo(0));
        f.window->SetObjectID(Memo(1));
    }
    void TearDown() override
    {
        f.window.reset();
        RMSetPrinterSystem(nullptr);
    }
    TRMMemoView* Memo(int i) const { return static_cast<TRMMemoView*>(f.report->Pages().Pages(1)->Objects(i + 1)); }
    TRMDesignerForm& window() { return *f.window; }
    void Activate()
    {
        window().resize(800, 600);
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        QApplication::processEvents();
    }

    testsupport::FakePrinterSystem spooler;
    TPromptScope prompts;
    TDesignerFixture f;
};

// Ctrl+P builds the report into the modal preview window; afterwards the
// designer has its page, its identifiers and its Modified state back, and
// the error panel stays hidden.
TEST_F(DesignerRun, CtrlPPreviewsAndGivesTheWindowItsStateBack)
{
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified);
        window().SetModified(modified);
        Activate();
        TShown shown;
        TPreviewCloser closer(shown);
        QTest::keyClick(&window(), Qt::Key_P, Qt::ControlModifier);

        EXPECT_EQ(shown.windows, 1);
        EXPECT_GE(shown.pages, 1);
        EXPECT_FALSE(shown.designing);
        EXPECT_EQ(shown.status, QStringLiteral("页 1/%1").arg(shown.pages));
        EXPECT_TRUE(f.report->Designing());
        EXPECT_EQ(f.report->DocMode(), TRMDocMode::rmdmDesigning);
        EXPECT_EQ(window().Modified(), modified);
        EXPECT_EQ(window().FCurPage, 1);
        EXPECT_EQ(window().Page, f.report->Pages().Pages(1));
        EXPECT_EQ(window().FTab1->currentIndex(), 2);
        EXPECT_FALSE(window().FBusy);
        EXPECT_EQ(Memo(0)->ObjectID, 70000);
        EXPECT_EQ(Memo(1)->ObjectID, 70001);
        EXPECT_FALSE(window().FScriptErrorShown);
        EXPECT_TRUE(window().FScriptErrorText.isEmpty());
        EXPECT_TRUE(prompts->boxes.isEmpty()) << prompts->boxes.join('\n').toStdString();
    }
}

// The toolbar button and the menu item run the same command; a designer
// restricted from previewing disables both and the command does nothing.
TEST_F(DesignerRun, TheButtonTheItemAndTheRestriction)
{
    Activate();
    TRMToolbarButton* button = window().ToolbarStandard->btnPreview;
    EXPECT_EQ(button->Hint(), QStringLiteral("预览报表"));
    EXPECT_EQ(window().padPreview->text(), QStringLiteral("预览(&V)"));
    EXPECT_EQ(window().padPrint->text(), QStringLiteral("打印(&P)..."));
    EXPECT_EQ(window().FBarFile->text(), QStringLiteral("文件(&F)"));
    EXPECT_EQ(window().menuBar()->actions().value(0), window().FBarFile);
    {
        TShown shown;
        TPreviewCloser closer(shown);
        ASSERT_TRUE(button->Widget()->isVisible());
        QTest::mouseClick(button->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(shown.windows, 1);
    }
    {
        TShown shown;
        TPreviewCloser closer(shown);
        window().padPreview->trigger();
        EXPECT_EQ(shown.windows, 1);
    }

    TRMDesigner component(nullptr);
    component.SetDesignerRestrictions(RMDesignerRestrictionBit(rmdrDontPreviewReport));
    window().EnableControls();
    EXPECT_FALSE(button->Enabled());
    EXPECT_FALSE(window().padPreview->isEnabled());
    EXPECT_FALSE(window().ToolbarStandard->btnPrint->Enabled());
    TShown shown;
    TPreviewCloser closer(shown);
    window().Preview();
    QTest::keyClick(&window(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(shown.windows, 0);
}

// Printing needs an installed printer besides the list's default and
// virtual entries.
TEST_F(DesignerRun, PrintFollowsTheInstalledPrinters)
{
    struct Case {
        QList<QString> destinations;
        bool enabled;
    };
    for (const Case& c : {Case{{}, false}, Case{{QStringLiteral("Office")}, true}}) {
        SCOPED_TRACE(c.destinations.size());
        spooler.destinations = c.destinations;
        RMSetPrinterSystem(&spooler);
        window().EnableControls();
        EXPECT_EQ(window().ToolbarStandard->btnPrint->Enabled(), c.enabled);
        EXPECT_EQ(window().padPrint->isEnabled(), c.enabled);
        EXPECT_TRUE(window().ToolbarStandard->btnPreview->Enabled());
    }
    // With no printer the command itself does nothing: no print dialog, no
    // message.
    spooler.destinations.clear();
    RMSetPrinterSystem(&spooler);
    window().Print();
    EXPECT_TRUE(prompts->boxes.isEmpty()) << prompts->boxes.join('\n').toStdString();
    EXPECT_TRUE(spooler.jobs.isEmpty());
}

// A script that fails on its seventh line: the preview ends on the script
// tab with the error's text and the caret on that line; Modified is as
// before.
TEST_F(DesignerRun, AScriptErrorEndsOnItsLine)
{
    window().SetEditorScriptText(QStringLiteral("program Report;\n"
                                                "var\n"
                                                "  a: Integer;\n"
                                                "begin\n"
                                                "  a := 1;\n"
                                                "  a := 2;\n"
                                                "  a := NoSuchThing(3);\n"
                                                "end.\n"));
    window().SetModified(false);
    window().show();
    TShown shown;
    TPreviewCloser closer(shown);
    window().Preview();

    EXPECT_EQ(window().FTab1->currentIndex(), 0);
    EXPECT_TRUE(window().FScriptErrorShown);
    EXPECT_EQ(window().FScriptCaretLine, 7);
    EXPECT_FALSE(window().FScriptErrorText.startsWith(QStringLiteral("Script Error:")));
    EXPECT_TRUE(window().FScriptErrorText.contains(QStringLiteral("on line 7"))) << window().FScriptErrorText.toStdString();
    EXPECT_FALSE(window().Modified());
    EXPECT_TRUE(f.report->Designing());
}

// Where the caret goes for the messages a run can end with.
TEST_F(DesignerRun, TheCaretFollowsTheLineTheMessageNames)
{
    window().SetEditorScriptText(QStringLiteral("program Report;\nbegin\n  x;\nend.\n"));
    struct Case {
        const char* message;
        int caret;
        const char* text;
    };
    const Case cases[] = {
        {"Script Error:\r\n5: Error in unit 'Report' on line 3 : Unknown identifier 'x'", 3,
         "5: Error in unit 'Report' on line 3 : Unknown identifier 'x'"},
        // Past the script's end: its last line.
        {"Script Error:\r\n5: Error in unit 'Report' on line 40 : x", 4, "5: Error in unit 'Report' on line 40 : x"},
        // No line, and a line of another unit: the caret stays.
        {"Script Error:\r\n3: Out of memory\r\n", -1, "3: Out of memory"},
        {"Script Error:\r\n5: Error in unit 'Helpers' on line 2 : x", -1, "5: Error in unit 'Helpers' on line 2 : x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        window().FScriptCaretLine = -1;
        window().SetCurPage(1);
        window().ShowScriptError(QString::fromUtf8(c.message));
        EXPECT_EQ(window().FTab1->currentIndex(), 0);
        EXPECT_EQ(window().FScriptErrorText, QString::fromUtf8(c.text));
        EXPECT_EQ(window().FScriptCaretLine, c.caret);
    }
}

} // namespace
