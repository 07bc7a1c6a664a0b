/*
 * Writes a template with two barcodes, edits it through the program's own windows and decodes the
 * resulting images. The template file links the steps: SetUp creates it, the designer saves over
 * it, and Printed loads it into a fresh report, so a change counts only once it has reached the
 * disk. Opening the designer blocks the test body, so a polling timer plays the user: it starts
 * the walk over the objects once and answers the editors which that walk opens. Both leave their
 * findings in a local struct that is checked after the designer has closed.
 */
#include "barcode_reader.h"
#include "platform/widgets/dialogs.h"
#include "quiet_shell_prompts.h"
#include "shell/main_window.h"
#include "shell/program_startup.h"
#include "test_support.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/objects/barcode/bar2d_view.h"
#include "zivurozuzidev/objects/barcode/st_barcode_view.h"
#include "zz_program_designer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// The barcode objects in the running program, as a user meets them: the
// template opened from the shell's list in the program's own designer, a
// double-click on each barcode opens its editor, a new code typed there and
// OK, the template saved with Ctrl+S; printed from the saved file, each
// symbol scans as the new code. The test also runs in a real X server (see
// tests/CMakeLists.txt).
namespace {

using namespace shell;
using namespace zivurozuzidev;

// Answers OK to each box at once, so that none can hold up the walk, and keeps the text because
// the test expects no box at all.
class AnsweringBoxes : public platform::TPromptService {
public:
    int MessageBox(const QString& text, const QString&, quint32) override
    {
        boxes << text;
        return platform::IDOK;
    }
    QStringList boxes;
};

class ZzBarcodeWalk : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ProgramStartup(); }
    static void TearDownTestSuite() { ProgramShutdown(); }

    void SetUp() override
    {
        auto boxes = std::make_unique<AnsweringBoxes>();
        // Taken before ownership passes to the prompt service, and valid until TearDown puts the
        // previous service back.
        recorded = boxes.get();
        previousPrompts = platform::SetPromptService(std::move(boxes));
        QDir().mkpath(exe + "report/zivurozuzidev");
        testsupport::WriteFileBytes(exe + "config.ini", "[config]\n");
        templatePath = exe + "report/zivurozuzidev/barcodes.rls";
        // A report title holding a Code 128 symbol and a PDF417 symbol.
        platform::TComponent owner(nullptr);
        auto* report = new TRMReport(&owner);
        TRMReportPage* page = shelltest::AddA4Page(*report, QStringLiteral("Page1"));
        // The band runs from 20 to 320 down the page. The barcodes take 40 to 130 and 160 to 280,
        // so both lie inside it without overlapping, and a click at the centre of one cannot hit
        // the other.
        shelltest::AddBand(*page, TRMBandType::rmbtReportTitle, QStringLiteral("ReportTitle1"), {0, 20, 700, 300});
        auto* linear = static_cast<TRMBarCodeView*>(page->AddObject(std::make_unique<TRMBarCodeView>()));
        linear->SetName(QStringLiteral("BarCode1"));
        linear->SetspBounds(40, 40, 260, 90);
        linear->BarCodeInfo()->SetBarCodeType(platform::bcCode128);
        linear->Memo()->SetText(QStringLiteral("OLD-128"));
        auto* stacked = static_cast<TRM2DBarCodeView*>(page->AddObject(std::make_unique<TRM2DBarCodeView>()));
        stacked->SetName(QStringLiteral("BarCode2D1"));
        stacked->SetspBounds(40, 160, 320, 120);
        stacked->SetBarCodeType(rmbtPDF417);
        stacked->Memo()->SetText(QStringLiteral("OLD 417"));
        // A fatal failure in SetUp keeps the test body from running, so the walk never starts
        // without its template.
        ASSERT_TRUE(report->SaveToFile(templatePath));
    }
    void TearDown() override { platform::SetPromptService(std::move(previousPrompts)); }

    // Each barcode object of the template built from its saved file, as an
    // export filter takes it, by name.
    std::map<QString, QImage> Printed()
    {
        std::map<QString, QImage> printed;
        platform::TComponent owner(nullptr);
        auto* report = new TRMReport(&owner);
        report->SetShowProgress(false);
        report->SetShowErrorMsg(false);
        if (!report->LoadFromFile(templatePath) || !report->PrepareReport()) {
            // ASSERT macros need a function returning void, so the failure is added by hand. The
            // empty map then also fails the caller's size check.
            ADD_FAILURE() << report->ErrorMsg().toStdString();
            return printed;
        }
        for (int p = 0; p < report->EndPages()->Count(); ++p) {
            TRMEndPage* page = report->EndPages()->Pages(p);
            // The page's objects are read between this call and RemoveCachePage(), and Page() is
            // still tested for null before each use.
            page->StreamToObjects(report, true);
            for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i) {
                auto* view = dynamic_cast<TRMReportView*>(page->Page()->Objects(i));
                // Other objects, the title band among them, fail both casts and are skipped. A
                // view that passes either cast cannot be null, so its name can be read.
                if (dynamic_cast<TRMBarCodeView*>(view) != nullptr || dynamic_cast<TRM2DBarCodeView*>(view) != nullptr)
                    printed[view->Name()] = view->GetExportGraphic(false);
            }
            page->RemoveCachePage();
        }
        return printed;
    }

    QTemporaryDir tmp;
    // Its initializer uses tmp, so it has to stay declared after it.
    const QString exe = tmp.filePath(QStringLiteral("bin/"));
    QString templatePath;
    AnsweringBoxes* recorded = nullptr;
    std::unique_ptr<platform::TPromptService> previousPrompts;
};

// The centre of an object on the designer's work surface.
QPoint CentreOn(const TRMView& view)
{
    // Uses the designer's own measures of the object, since the mouse events are given in
    // positions on the work surface.
    return {view.spLeft_Designer() + view.spWidth_Designer() / 2, view.spTop_Designer() + view.spHeight_Designer() / 2};
}

TEST_F(ZzBarcodeWalk, ADoubleClickOpensEachEditorAndOKChangesThePrintedSymbol)
{
    // The baseline shows that the saved template prints two symbols and that the linear one scans
    // as its old code before anything is edited.
    const std::map<QString, QImage> before = Printed();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(testsupport::ReadBarcodes(before.at("BarCode1"), QStringLiteral("Code128")).at(0).text, "OLD-128");

    ShellServices services;
    auto prompts = std::make_unique<shelltest::QuietShellPrompts>();
    shelltest::QuietShellPrompts* shown = prompts.get();
    services.prompts = std::move(prompts);
    services.exitProcess = [](int) {};
    TfrmMain main(ShellEnvironment{exe, {}}, std::move(services));
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // Switches to the third tab before the clicks, as the list must be showing to take them.
    main.findChild<QTabWidget*>("Pg1")->setCurrentIndex(2);
    auto* list = main.findChild<QListWidget*>("lb_zivurozuzidev");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);

    // Filled by the callbacks below through references. It stays valid for them because the test
    // body waits inside the double-click and stops the timer before it reads the results.
    struct {
        QStringList editors;
        bool changed = false;
        bool saved = false;
        bool timedOut = false;
    } seen;
    QElapsedTimer clock;
    clock.start();
    // The editors run modally inside the designer's double-click: each is
    // answered from this poll as it becomes the active window.
    QTimer poll;
    poll.setInterval(20);
    // Set once the walk is scheduled. The poll meets the designer as the active modal window again
    // between the two editors, and without this flag it would start a second walk.
    bool walking = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        // The limit covers the whole walk. Past 60 seconds each tick closes the modal window on
        // top, so an editor goes first and the designer under it on a later tick, and the test
        // fails where it would otherwise hang.
        if (clock.elapsed() > 60000) {
            seen.timedOut = true;
            modal->close();
            return;
        }
        if (modal->objectName() == "RMBarCodeForm") {
            seen.editors << modal->objectName();
            auto* code = modal->findChild<QLineEdit*>("edtCode");
            code->setFocus();
            // Selecting everything makes the typed code replace the old one; without it the new
            // text would be added to OLD-128.
            code->selectAll();
            QTest::keyClicks(code, QStringLiteral("NEW-128"));
            QTest::mouseClick(modal->findChild<QWidget*>("btnOK"), Qt::LeftButton);
            return;
        }
        if (modal->objectName() == "RM2DBarCodeForm") {
            seen.editors << modal->objectName();
            auto* code = modal->findChild<QPlainTextEdit*>("memCode");
            code->setFocus();
            code->selectAll();
            QTest::keyClicks(code, QStringLiteral("NEW 417"));
            QTest::mouseClick(modal->findChild<QWidget*>("btnOK"), Qt::LeftButton);
            return;
        }
        auto* designer = dynamic_cast<TRMDesignerForm*>(modal);
        if (designer == nullptr || walking)
            return;
        walking = true;
        // The user's clicks go from outside this handler: the editors'
        // modal runs happen inside them.
        QTimer::singleShot(0, designer, [&, designer] {
            auto* editor = dynamic_cast<TRMReportPageEditor*>(designer->PageEditor());
            // A failed ASSERT leaves only this callback. The designer then stays open until the
            // time limit closes it.
            ASSERT_NE(editor, nullptr);
            TRMWorkSpace* surface = editor->FWorkSpace;
            // The order of the names fixes the order of the editors checked at the end.
            for (const char* name : {"BarCode1", "BarCode2D1"}) {
                TRMView* view = nullptr;
                for (TRMView* object : designer->Objects())
                    if (object->Name() == QLatin1String(name))
                        view = object;
                ASSERT_NE(view, nullptr) << name;
                QTest::mouseClick(surface, Qt::LeftButton, {}, CentreOn(*view));
                EXPECT_EQ(designer->FirstSelected, view) << name;
                // Returns only after the editor has been answered and closed, so the next object
                // is not touched while an editor is still open.
                QTest::mouseDClick(surface, Qt::LeftButton, {}, CentreOn(*view));
            }
            // Read before saving, because the save is recognised by this same flag being cleared.
            seen.changed = designer->Modified();
            // The shortcut needs an active designer window, and the editors have just taken the
            // activation from it.
            designer->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(designer));
            QTest::keyClick(designer, Qt::Key_S, Qt::ControlModifier);
            seen.saved = !designer->Modified();
            // Unsaved, closing would ask: the walk ends here instead.
            designer->SetModified(false);
            // Ends the designer's modal run, which lets the double-click on the list in the test
            // body return.
            designer->close();
        });
    });
    poll.start();
    const QPoint row = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    // Opens the designer and blocks until it closes; the whole walk happens inside this call.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    poll.stop();

    EXPECT_FALSE(seen.timedOut);
    // Each editor must have opened exactly once, the linear barcode's first.
    EXPECT_EQ(seen.editors, (QStringList{"RMBarCodeForm", "RM2DBarCodeForm"}));
    EXPECT_TRUE(seen.changed) << "OK in the editors changed the report";
    EXPECT_TRUE(seen.saved) << "Ctrl+S saved the template";
    EXPECT_TRUE(recorded->boxes.isEmpty()) << recorded->boxes.join('\n').toStdString();
    EXPECT_TRUE(shown->messages.isEmpty()) << shown->messages.join('\n').toStdString();

    // Loads the file again in a new report, so the new codes can only come from what Ctrl+S wrote.
    const std::map<QString, QImage> after = Printed();
    ASSERT_EQ(after.size(), 2u);
    const auto linear = testsupport::ReadBarcodes(after.at("BarCode1"), QStringLiteral("Code128"));
    ASSERT_EQ(linear.size(), 1u);
    EXPECT_EQ(linear[0].text, "NEW-128");
    const auto stacked = testsupport::ReadBarcodes(after.at("BarCode2D1"), QStringLiteral("PDF417"));
    ASSERT_EQ(stacked.size(), 1u);
    EXPECT_EQ(stacked[0].text, "NEW 417");
}

} // namespace
