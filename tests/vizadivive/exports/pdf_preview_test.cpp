/*
 * Drives a prepared three-page report through the preview window to a PDF file, once for each
 * entry in kRoutes. The fixture swaps in its own save dialog answer and file opener, which are set
 * globally, so TearDown takes them out again. The PDF dialog is modal, so the test queues a
 * timer-driven helper before it triggers the export, and that helper presses OK from inside the
 * event loop. The resulting file is then judged from outside by qpdf, pdftotext and pdfinfo.
 */
#include "vizadivive/exports/pdf_export.h"

#include "child_peak.h"
#include "export_harness.h"
#include "platform/widgets/dialogs.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/preview_form.h"
#include "vizadivive/exports/export_target.h"
#include "vizadivive/exports/export_texts.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/script/script_languages.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

// Export → PDF from the preview window, as a user does it: the quick-export
// button or the export menu, OK in the PDF dialog, a file name in the save
// dialog; the file is then checked by the PDF tools.
namespace vizadivive {
namespace {

// Answers the save dialog with one file.
class SaveAs : public platform::TPromptService {
public:
    explicit SaveAs(QString file) : file_(std::move(file)) {}
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        dialog.Accept({file_}, 1);
        return true;
    }

private:
    QString file_;
};

// Returns standard output followed by standard error, so a failed expectation that prints the
// result also shows the tool's complaints.
QString RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    testsupport::WaitForExit(p, 60);
    // A crash is reported as -1, so it cannot pass for the exit code 0 of a clean run.
    if (exitCode != nullptr)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// Clicks OK in the PDF dialog once it is the modal window; gives up after
// twenty seconds, which leaves the dialog open and fails the test.
void ClickOkInThePdfDialog(bool& clicked)
{
    // The polling goes on after this function has returned, so its state lives on the heap and is
    // shared with the lambda. The caller's clicked is held by reference and must outlive the
    // polling.
    auto deadline = std::make_shared<QDeadlineTimer>(20000);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&clicked, deadline, poll] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog != nullptr && dialog->objectName() == QStringLiteral("TfrxPDFExportDialog")) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OkB")), Qt::LeftButton);
            clicked = true;
        } else if (!deadline->hasExpired()) {
            // Each attempt schedules the next one 10 ms later, so at most one attempt is pending
            // at a time.
            QTimer::singleShot(10, *poll);
        } else if (dialog != nullptr) {
            // Only a modal window with another name gets here. Closing it lets a nested event loop
            // end, and the test then fails on clicked instead of hanging.
            dialog->close();
        }
    };
    // The first attempt waits for the event loop, which gives the caller time to trigger the
    // export.
    QTimer::singleShot(0, *poll);
}

struct Route {
    const char* name;
    // Must return void because the routes use ASSERT macros. A failed one leaves only the route,
    // and the test body carries on to its wait for clicked.
    std::function<void(TfrxPreviewForm&)> choosePdf;
};

const Route kRoutes[] = {
    {"the quick export button",
     [](TfrxPreviewForm& form) {
         auto* button = form.findChild<QToolButton*>(QStringLiteral("PdfB"));
         ASSERT_NE(button, nullptr);
         // findChild also finds a button that is not displayed, so its place on the tool bar is
         // checked separately.
         ASSERT_TRUE(form.ShownOnToolBar(button));
         QTest::mouseClick(button, Qt::LeftButton);
     }},
    {"the export menu",
     [](TfrxPreviewForm& form) {
         auto* menu = form.findChild<QMenu*>(QStringLiteral("ExportPopup"));
         ASSERT_NE(menu, nullptr);
         QAction* pdf = nullptr;
         // The action is found by its caption, built from the same resource text in whatever
         // language is loaded.
         for (QAction* action : menu->actions())
             if (action->text() == frxResources().Get(QStringLiteral("PDFexport")) + QStringLiteral("..."))
                 pdf = action;
         ASSERT_NE(pdf, nullptr);
         // popup returns at once, unlike exec, and the click needs the menu on screen so that the
         // action's rectangle is laid out.
         menu->popup(form.mapToGlobal(QPoint(0, 0)));
         ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
         QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(pdf).center());
     }},
};

class PdfFromPreview : public testing::EngineSuite<::testing::TestWithParam<Route>> {
protected:
    void SetUp() override
    {
        // Records the names instead of launching a viewer. The lambda captures the fixture, so it
        // must be removed before the fixture goes.
        frxSetExportFileOpener([this](const QString& name) { opened << name; });
        platform::SetPromptService(std::make_unique<SaveAs>(dir.filePath(QStringLiteral("chosen.pdf"))));
    }
    void TearDown() override
    {
        frxSetExportFileOpener(nullptr);
        platform::SetPromptService(nullptr);
    }

    // A new directory for each test, so a chosen.pdf found later was written by that test's route.
    QTemporaryDir dir;
    QStringList opened;
};

// Three rows, one to a page.
std::unique_ptr<TfrxReport> ThreePageReport()
{
    auto report = std::make_unique<TfrxReport>(nullptr);
    report->SetShowProgress(false);
    report->EngineOptions()->SetSilentMode(true);
    // The test has to go on clicking while the preview stays open.
    report->PreviewOptions()->Modal = false;
    report->PreviewOptions()->Maximized = false;
    auto* page = new TfrxReportPage(report.get());
    page->SetName(QStringLiteral("Page1"));
    auto* data = new TfrxMasterData(page);
    data->SetName(QStringLiteral("Data"));
    // At a height of 900 a page has no room for a second row, so three rows make three pages.
    data->SetBounds(0, 0, 600, 900);
    data->SetRowCount(3);
    auto* memo = new TfrxMemoView(data);
    memo->SetName(QStringLiteral("Memo1"));
    memo->SetBounds(20, 10, 400, 30);
    memo->SetText(QStringLiteral("Orders 订单 summary"));
    return report;
}

TEST_P(PdfFromPreview, OkInThePdfDialogWritesAFileTheToolsAccept)
{
    // Nothing below names this object. Declared first, it exists before the preview is shown and
    // is destroyed after the form and the report.
    TfrxPDFExport filter(nullptr);
    std::unique_ptr<TfrxReport> report = ThreePageReport();
    ASSERT_TRUE(report->PrepareReport(true)) << report->Errors().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(report->PreviewPages()->Count(), 3);
    report->ShowPreparedReport();
    // Takes ownership of the form, and being declared after the report, it is destroyed before it.
    std::unique_ptr<TfrxPreviewForm> form(dynamic_cast<TfrxPreviewForm*>(report->PreviewForm()));
    ASSERT_NE(form, nullptr);

    bool clicked = false;
    // Has to come before the route is taken, because opening a modal dialog may not return until
    // that dialog is closed.
    ClickOkInThePdfDialog(clicked);
    GetParam().choosePdf(*form);
    QDeadlineTimer deadline(20000);
    while (!clicked && !deadline.hasExpired())
        QTest::qWait(10);
    ASSERT_TRUE(clicked) << "the PDF dialog did not open";

    const QString file = dir.filePath(QStringLiteral("chosen.pdf"));
    ASSERT_TRUE(QFile::exists(file)) << report->Errors().join(QLatin1Char('\n')).toStdString();
    int exitCode = -1;
    const QString check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &exitCode);
    EXPECT_EQ(exitCode, 0) << check.toStdString();
    // The dash sends the text to standard output. One match a page shows that both the Latin and
    // the Chinese characters can be extracted again.
    const QString text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_EQ(text.count(QStringLiteral("Orders 订单 summary")), 3) << text.toStdString();
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {file}).contains(QRegularExpression(QStringLiteral("Pages: +3\n"))));
    EXPECT_TRUE(opened.isEmpty()) << "nothing opens unless asked";
}

INSTANTIATE_TEST_SUITE_P(Routes, PdfFromPreview, ::testing::ValuesIn(kRoutes),
                         [](const ::testing::TestParamInfo<Route>& info) {
                             // Test names may hold only letters, digits and underscores, so "the
                             // export menu" becomes "the_export_menu".
                             QString name = QString::fromUtf8(info.param.name);
                             name.replace(QLatin1Char(' '), QLatin1Char('_'));
                             return name.toStdString();
                         });

} // namespace
} // namespace vizadivive
