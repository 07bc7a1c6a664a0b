/*
 * Drives the export dialogs with simulated mouse clicks and key presses, then checks what reaches
 * the filter, the save prompt and the settings. ShowModal blocks, so a test hands its user actions
 * to RunDialog as a callback, which a timer runs inside the open dialog; the callback has to end
 * by closing that dialog, or ShowModal does not return. The fixture shares one report among its
 * filters and installs a scripted save prompt that records how it was asked. Expectations inside
 * the callback concern the controls, those after it the stored options. Prompt service, model
 * prompts and printer system are global hooks, so whoever installs one also removes it.
 */
#include "vizadivive/exports/csv_export.h"
#include "vizadivive/exports/dot_matrix_export.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/exports/rtf_export.h"
#include "vizadivive/exports/text_export.h"
#include "vizadivive/exports/xls_export.h"

#include "export_harness.h"
#include "platform/runtime/ini_files.h"
#include "printer_system_fake.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "platform/widgets/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace vizadivive {
namespace {

using testing::SavePrompt;

// Runs the filter's dialog, letting the user act once it is shown.
int RunDialog(TfrxCustomExportFilter& filter, const std::function<void(QDialog&)>& user)
{
    // The timer has to be queued before ShowModal, because that call blocks and only its event
    // loop lets the timer fire. The callback is captured by reference, so use this only for a
    // filter that really opens a dialog; where ShowModal returns at once, call it directly.
    QTimer::singleShot(0, [&user] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The assertion leaves only this lambda, not the test, and keeps a missing dialog from
        // being dereferenced.
        ASSERT_NE(dialog, nullptr);
        user(*dialog);
    });
    // An exception raised while OK is handled also comes out here, which the bad quality test for
    // PDF relies on.
    return filter.ShowModal();
}

// Clicks the box where its indicator is, as a user would.
void Toggle(QAbstractButton* box)
{
    // A click without a position goes to the widget's centre, and a check box reacts only over its
    // indicator and text. In a box 200 wide with a short caption the centre, x = 100, can miss
    // both, while x = 6 lands on the indicator.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Looks a control up by class and object name together, at any depth, so a control of another
// class under the right name counts as missing. A miss is recorded as a failure but does not stop
// the caller, which still gets null.
template <typename T>
T* Find(QDialog& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Gives each test a fresh report, filters and prompt. Only the CSV and text filters are tied to
// the report here; a test that opens the PDF dialog sets its Report first.
class ExportDialog : public ::testing::Test {
protected:
    ExportDialog()
    {
        // The proposed file names come from this one: directory and extension are dropped, so
        // /reports/orders.fr3 gives orders.csv, orders.xls and so on.
        pages.report->SetFileName(QStringLiteral("/reports/orders.fr3"));
        csv->Report = pages.report.get();
        text->Report = pages.report.get();
    }
    // The service is global, so it is cleared to keep one test's scripted answer from reaching the
    // next.
    ~ExportDialog() override { platform::SetPromptService(nullptr); }

    // Installs a save prompt that answers with the given file; an empty string plays the user
    // cancelling the save dialog. The service owns the prompt, so don't use the returned reference
    // after another Answer call or past the end of the test.
    SavePrompt& Answer(const QString& file)
    {
        auto prompt = std::make_unique<SavePrompt>(file);
        // Taken before the move, which leaves the unique_ptr empty.
        SavePrompt& ref = *prompt;
        platform::SetPromptService(std::move(prompt));
        return ref;
    }

    // Opens the dialog of each filter that has one, runs check in it, then
    // cancels it with its button.
    void InEveryDialog(const std::function<void(QDialog&)>& check)
    {
        auto rtf = TfrxRTFExport::CreateNoRegister();
        auto xls = TfrxXLSExport::CreateNoRegister();
        // The list type is spelled out because the pointers have different classes, from which a
        // plain braced list could not deduce one element type.
        for (TfrxCustomExportFilter* filter : std::initializer_list<TfrxCustomExportFilter*>{
                 csv.get(), text.get(), pdf.get(), rtf.get(), xls.get()}) {
            filter->Report = pages.report.get();
            // Cancel is clicked here rather than in the check, so a fatal assertion that leaves
            // the check early still lets the dialog close and the loop go on.
            RunDialog(*filter, [&check](QDialog& d) {
                check(d);
                QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("CancelB")), Qt::LeftButton);
            });
        }
    }

    // Declared before the filters so that it is destroyed after them, since they keep raw pointers
    // to its report.
    testing::TestPages pages;
    std::unique_ptr<TfrxCSVExport> csv = TfrxCSVExport::CreateNoRegister();
    std::unique_ptr<TfrxSimpleTextExport> text = TfrxSimpleTextExport::CreateNoRegister();
    std::unique_ptr<TfrxPDFExport> pdf = TfrxPDFExport::CreateNoRegister();
};

TEST_F(ExportDialog, CsvDialogShowsItsControlsByNameAndStoresOptionsOnOk)
{
    SavePrompt& prompt = Answer(QStringLiteral("/tmp/chosen.csv"));
    // Differs from the separator typed later, so the test sees both directions: filter to dialog
    // on opening, dialog to filter on OK.
    csv->Separator = QStringLiteral(";");
    const int result = RunDialog(*csv, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("导出为CSV"));
        // Calling Find without using its result is the check itself: a missing name is recorded as
        // a failure.
        for (const char* name : {"GroupPageRange", "GroupQuality"})
            Find<QGroupBox>(d, name);
        for (const char* name : {"AllRB", "CurPageRB", "PageNumbersRB"})
            Find<QRadioButton>(d, name);
        EXPECT_TRUE(Find<QRadioButton>(d, "AllRB")->isChecked());
        Find<QLabel>(d, "DescrL");
        EXPECT_EQ(Find<QLabel>(d, "SeparatorLB")->text(), QStringLiteral("切分"));
        EXPECT_EQ(Find<QCheckBox>(d, "OpenCB")->text(), QStringLiteral("在导出后打开"));
        EXPECT_EQ(Find<QLineEdit>(d, "SeparatorE")->text(), QStringLiteral(";"));
        EXPECT_EQ(Find<QPushButton>(d, "CancelB")->text(), QStringLiteral("取消"));
        Toggle(Find<QCheckBox>(d, "OEMCB"));
        Toggle(Find<QCheckBox>(d, "OpenCB"));
        QLineEdit* separator = Find<QLineEdit>(d, "SeparatorE");
        // With the old text selected the typed character replaces it; otherwise the field would
        // hold both separators.
        separator->selectAll();
        QTest::keyClicks(separator, QStringLiteral("|"));
        QLineEdit* pagesE = Find<QLineEdit>(d, "PageNumbersE");
        // Of the eight keys the a, the blank and the x are refused one by one, which leaves the
        // five characters 1,3-5.
        QTest::keyClicks(pagesE, QStringLiteral("1a,3-5 x"));
        EXPECT_EQ(pagesE->text(), QStringLiteral("1,3-5")) << "only digits, comma and minus";
        EXPECT_TRUE(Find<QRadioButton>(d, "PageNumbersRB")->isChecked()) << "typing selects the page list";
        QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(csv->OEMCodepage);
    EXPECT_TRUE(csv->OpenAfterExport);
    EXPECT_EQ(csv->Separator, QStringLiteral("|"));
    EXPECT_EQ(csv->PageNumbers, QStringLiteral("1,3-5"));
    EXPECT_FALSE(csv->CurPage);
    // The stored name is the prompt's answer, not the proposed orders.csv.
    EXPECT_EQ(csv->FileName, QStringLiteral("/tmp/chosen.csv"));
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_EQ(prompt.filter, QStringLiteral("CSV file (*.csv)|*.csv"));
    EXPECT_EQ(prompt.proposed, QStringLiteral("orders.csv"));
}

// Page ranges that cannot be read: OK says so once each and the dialog
// stays open, in the dialogs of the filters that have one of their own too.
TEST_F(ExportDialog, OkWithAPageRangeThatCannotBeReadKeepsTheDialogOpen)
{
    // Collects error messages for as long as it lives: the constructor installs it and the
    // destructor removes it. It therefore has to be created before the dialog runs and outlive it.
    struct Messages : TfrxModelPrompts {
        QStringList shown;
        Messages() { frxSetModelPrompts(this); }
        ~Messages() override { frxSetModelPrompts(nullptr); }
        void ErrorMessage(const QString& text) override { shown << text; }
    };
    pdf->Report = pages.report.get();
    for (TfrxCustomExportFilter* filter : std::initializer_list<TfrxCustomExportFilter*>{csv.get(), pdf.get()}) {
        // Both filters run through the same lines, so the class name tells which one failed.
        SCOPED_TRACE(filter->ClassInfo().ClassName().toStdString());
        // The prompt is installed only to be counted: asked has to stay 0, which shows that the
        // range is checked before a file is asked for.
        SavePrompt& prompt = Answer(QStringLiteral("/tmp/chosen"));
        Messages messages;
        QStringList stayedOpen;
        const int result = RunDialog(*filter, [&stayedOpen](QDialog& d) {
            QLineEdit* pagesE = Find<QLineEdit>(d, "PageNumbersE");
            // Each of these passes the key filter, which lets digits, commas and minus signs
            // through, so only OK can turn them down: an empty item between two commas, a minus
            // without numbers, a comma with nothing around it.
            for (const char* range : {"1,,3", "-", ","}) {
                pagesE->selectAll();
                QTest::keyClicks(pagesE, QString::fromLatin1(range));
                QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
                // Recording the text rather than a count shows which range closed the dialog if
                // one does.
                if (d.isVisible())
                    stayedOpen << pagesE->text();
            }
            // Ends the modal loop. The mrCancel checked below also shows that none of the three OK
            // clicks was accepted.
            QTest::mouseClick(Find<QPushButton>(d, "CancelB"), Qt::LeftButton);
        });
        EXPECT_EQ(result, mrCancel);
        EXPECT_EQ(stayedOpen, (QStringList{QStringLiteral("1,,3"), QStringLiteral("-"), QStringLiteral(",")}));
        EXPECT_EQ(messages.shown.size(), 3) << messages.shown.join(u'\n').toStdString();
        EXPECT_EQ(prompt.asked, 0);
    }
}

TEST_F(ExportDialog, CurrentPageAndOverwritePromptReachTheFilterAndTheSaveDialog)
{
    SavePrompt& prompt = Answer(QStringLiteral("/tmp/chosen.txt"));
    // Set beforehand so that the empty list expected at the end shows OK clearing it once the
    // current page is chosen.
    text->PageNumbers = QStringLiteral("2");
    text->OverwritePrompt = true;
    text->DefaultPath = QStringLiteral("/tmp/exports");
    const int result = RunDialog(*text, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("导出到文本"));
        EXPECT_TRUE(Find<QRadioButton>(d, "PageNumbersRB")->isChecked()) << "a page list selects Pages";
        EXPECT_EQ(Find<QLineEdit>(d, "PageNumbersE")->text(), QStringLiteral("2"));
        EXPECT_TRUE(Find<QCheckBox>(d, "PageBreaksCB")->isChecked());
        // Toggle flips whatever state the box has. Frames ends up on and page breaks, checked just
        // above, end up off.
        Toggle(Find<QCheckBox>(d, "FramesCB"));
        Toggle(Find<QCheckBox>(d, "PageBreaksCB"));
        Find<QCheckBox>(d, "EmptyLinesCB");
        Find<QCheckBox>(d, "OEMCB");
        // Selecting this radio button deselects PageNumbersRB, which the page list had selected on
        // opening.
        Toggle(Find<QRadioButton>(d, "CurPageRB"));
        QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(text->CurPage);
    EXPECT_TRUE(text->PageNumbers.isEmpty());
    EXPECT_TRUE(text->Frames);
    EXPECT_FALSE(text->PageBreaks);
    EXPECT_TRUE(prompt.overwritePrompt);
    // DefaultPath is where the save dialog starts; it does not become part of the stored file name
    // here.
    EXPECT_EQ(prompt.initialDir, QStringLiteral("/tmp/exports"));
    EXPECT_EQ(prompt.filter, QStringLiteral("Text file (*.txt)|*.txt"));
}

TEST_F(ExportDialog, SlaveExportHidesOpenAndAsksForNoFile)
{
    SavePrompt& prompt = Answer(QStringLiteral("/tmp/never.csv"));
    csv->SlaveExport = true;
    // Switched on first, so that finding it off afterwards shows that OK cleared it.
    csv->OpenAfterExport = true;
    const int result = RunDialog(*csv, [](QDialog& d) {
        // The dialog itself is on screen at this point, so a false result means the box was hidden
        // and not merely not shown yet.
        EXPECT_FALSE(Find<QCheckBox>(d, "OpenCB")->isVisible());
        QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_FALSE(csv->OpenAfterExport);
    EXPECT_EQ(prompt.asked, 0);
    EXPECT_TRUE(csv->FileName.isEmpty());
}

// Covers both ways to back out: OK followed by a cancelled save dialog, and the Cancel button of
// the export dialog. The first must also leave the file name empty, so that a caller finds no
// half-made choice.
TEST_F(ExportDialog, CancelledSaveOrDialogGivesCancel)
{
    Answer(QString());
    EXPECT_EQ(RunDialog(*csv, [](QDialog& d) { QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton); }),
              mrCancel);
    EXPECT_TRUE(csv->FileName.isEmpty());
    EXPECT_EQ(RunDialog(*text, [](QDialog& d) { QTest::mouseClick(Find<QPushButton>(d, "CancelB"), Qt::LeftButton); }),
              mrCancel);
}

// ShowModal is called directly, as no dialog is expected on which a callback could act. If one did
// open, the test would hang here with nobody to close it.
TEST_F(ExportDialog, AStreamTargetShowsNoDialog)
{
    platform::TMemoryStream stream;
    csv->Stream = &stream;
    text->Stream = &stream;
    EXPECT_EQ(csv->ShowModal(), mrOk);
    EXPECT_EQ(text->ShowModal(), mrOk);
}

TEST_F(ExportDialog, XlsDialogShowsItsControlsByNameAndStoresOptionsOnOk)
{
    SavePrompt& prompt = Answer(QStringLiteral("/tmp/chosen.xls"));
    auto xls = TfrxXLSExport::CreateNoRegister();
    xls->Report = pages.report.get();
    const int result = RunDialog(*xls, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("导出到 Excel"));
        EXPECT_EQ(d.size(), QSize(277, 320));
        EXPECT_EQ(Find<QGroupBox>(d, "GroupQuality")->title(), QStringLiteral("导出设置"));
        // Each row holds a box's object name, its caption and its state when the dialog opens with
        // a new filter's defaults.
        const struct {
            const char* name;
            const char* caption;
            bool checked;
        } boxes[] = {{"MergeCB", "合并单元格", true},  {"WCB", "所见即所得", true},   {"ContinuousCB", "继续", false},
                     {"PicturesCB", "图像", true},     {"AsTextCB", "作为文本", false}, {"BackgrCB", "背景", true},
                     {"FastExpCB", "快速导出", true},  {"PageBreaksCB", "分页", true},  {"cbGrid", "Grid Lines", true},
                     {"OpenExcelCB", "在导出后打开 Excel", false}};
        for (const auto& box : boxes) {
            QCheckBox* check = Find<QCheckBox>(d, box.name);
            ASSERT_NE(check, nullptr);
            // The captions are UTF-8 text beyond Latin-1, unlike the object names, which Find
            // converts with fromLatin1.
            EXPECT_EQ(check->text(), QString::fromUtf8(box.caption)) << box.name;
            EXPECT_EQ(check->isChecked(), box.checked) << box.name;
        }
        // Six of the ten boxes are flipped. The other four keep their initial tick, and the
        // combined check on pictures, WYSIWYG, background and page breaks below confirms that they
        // were stored unchanged.
        for (const char* name : {"ContinuousCB", "AsTextCB", "FastExpCB", "cbGrid", "OpenExcelCB", "MergeCB"})
            Toggle(Find<QCheckBox>(d, name));
        QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    // One box sets two options in opposite directions: ContinuousCB goes from off to on, so
    // EmptyLines becomes false and SuppressPageHeadersFooters true.
    EXPECT_FALSE(xls->EmptyLines) << "continuous drops empty lines";
    EXPECT_TRUE(xls->SuppressPageHeadersFooters) << "and repeated page headers and footers";
    EXPECT_TRUE(xls->AsText);
    EXPECT_FALSE(xls->FastExport);
    EXPECT_FALSE(xls->GridLines);
    EXPECT_TRUE(xls->OpenExcelAfterExport);
    EXPECT_FALSE(xls->MergeCells);
    EXPECT_TRUE(xls->ExportPictures && xls->Wysiwyg && xls->Background && xls->PageBreaks);
    EXPECT_EQ(xls->FileName, QStringLiteral("/tmp/chosen.xls"));
    EXPECT_EQ(prompt.filter, QStringLiteral("Excel 文件 (*.xls)|*.xls"));
    EXPECT_EQ(prompt.proposed, QStringLiteral("orders.xls"));

    // As a slave export the open box is hidden and cleared, and no file is asked for.
    xls->SlaveExport = true;
    xls->FileName.clear();
    // The same filter is opened again, so the dialog starts from what the first run stored.
    // OpenExcelAfterExport is still true at this point, which makes its clearing visible.
    EXPECT_EQ(RunDialog(*xls,
                        [](QDialog& d) {
                            EXPECT_FALSE(Find<QCheckBox>(d, "OpenExcelCB")->isVisible());
                            // The box is worked out again from the options that the first run
                            // stored.
                            EXPECT_TRUE(Find<QCheckBox>(d, "ContinuousCB")->isChecked());
                            QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
                        }),
              mrOk);
    EXPECT_FALSE(xls->OpenExcelAfterExport);
    // The prompt object served both runs, so a count of 1 belongs to the first and the slave run
    // added nothing.
    EXPECT_EQ(prompt.asked, 1);
}

TEST_F(ExportDialog, PdfDialogTakesEveryTabsOptionsOnOk)
{
    SavePrompt& prompt = Answer(QStringLiteral("/tmp/chosen.pdf"));
    pdf->Report = pages.report.get();
    // Name and outline setting have to be in the report before the dialog opens, because TitleE
    // and OutlineCB are filled from them.
    pages.report->ReportOptions()->SetName(QStringLiteral("Orders"));
    pages.report->PreviewOptions()->OutlineVisible = true;
    const int result = RunDialog(*pdf, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("导出到 PDF"));
        EXPECT_EQ(Find<QLineEdit>(d, "Quality")->text(), QStringLiteral("95"));
        EXPECT_EQ(Find<QLineEdit>(d, "TitleE")->text(), QStringLiteral("Orders"));
        QCheckBox* outline = Find<QCheckBox>(d, "OutlineCB");
        EXPECT_TRUE(outline->isChecked() && outline->isEnabled());
        QLineEdit* pagesE = Find<QLineEdit>(d, "PageNumbersE");
        // A refused key must not move the selection either: the radio button changes only when a
        // character is accepted, as the 2 typed next shows.
        QTest::keyClicks(pagesE, QStringLiteral("a"));
        EXPECT_TRUE(pagesE->text().isEmpty());
        EXPECT_TRUE(Find<QRadioButton>(d, "AllRB")->isChecked()) << "a letter changes nothing";
        QTest::keyClicks(pagesE, QStringLiteral("2"));
        EXPECT_TRUE(Find<QRadioButton>(d, "PageNumbersRB")->isChecked());
        // No tab is brought to the front first; QTest sends its events straight to the widget it
        // is given.
        Toggle(Find<QCheckBox>(d, "PDFACB"));
        Toggle(Find<QCheckBox>(d, "CopyCB"));
        Toggle(Find<QCheckBox>(d, "CenterWindowCB"));
        QTest::keyClicks(Find<QLineEdit>(d, "UserPassE"), QStringLiteral("secret"));
        EXPECT_EQ(Find<QLineEdit>(d, "UserPassE")->echoMode(), QLineEdit::Password);
        QLineEdit* author = Find<QLineEdit>(d, "AuthorE");
        // Replaces whatever author the field was filled with, so that the stored value is exactly
        // the typed one.
        author->selectAll();
        QTest::keyClicks(author, QStringLiteral("Sales"));
        QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(pdf->PdfA);
    EXPECT_TRUE(pdf->Outline);
    EXPECT_TRUE(pdf->CenterWindow);
    // The one click on CopyCB leaves these three rights, so copying is no longer among them.
    EXPECT_EQ(pdf->ProtectionFlags, ePrint | eModify | eAnnot);
    EXPECT_EQ(pdf->UserPassword, QByteArray("secret"));
    EXPECT_EQ(pdf->Author, QStringLiteral("Sales"));
    EXPECT_EQ(pdf->PageNumbers, QStringLiteral("2"));
    EXPECT_EQ(pdf->FileName, QStringLiteral("/tmp/chosen.pdf"));
    EXPECT_EQ(prompt.proposed, QStringLiteral("orders.pdf"));
}

// The text "high" is not a number, so OK throws, and the exception leaves RunDialog. The author
// typed before must not stick: an option stored ahead of the quality check would leave the filter
// half changed.
TEST_F(ExportDialog, PdfDialogWithoutOutlineOrWithABadQualityChangesNothing)
{
    Answer(QStringLiteral("/tmp/chosen.pdf"));
    pdf->Report = pages.report.get();
    pdf->Author = QStringLiteral("kept");
    EXPECT_THROW(RunDialog(*pdf,
                           [](QDialog& d) {
                               QCheckBox* outline = Find<QCheckBox>(d, "OutlineCB");
                               // The report's outline option is left alone in this test, and
                               // without it the box is both unticked and disabled.
                               EXPECT_FALSE(outline->isChecked() || outline->isEnabled());
                               QLineEdit* author = Find<QLineEdit>(d, "AuthorE");
                               author->selectAll();
                               QTest::keyClicks(author, QStringLiteral("changed"));
                               QLineEdit* quality = Find<QLineEdit>(d, "Quality");
                               quality->selectAll();
                               QTest::keyClicks(quality, QStringLiteral("high"));
                               QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
                           }),
                 platform::Exception);
    EXPECT_EQ(pdf->Author, QStringLiteral("kept"));
    EXPECT_EQ(pdf->Quality, 95);
    EXPECT_TRUE(pdf->FileName.isEmpty());
}

TEST_F(ExportDialog, PdfWithAStreamOrAsSlaveAsksForNoFile)
{
    SavePrompt& prompt = Answer(QStringLiteral("/tmp/never.pdf"));
    pdf->Report = pages.report.get();
    pages.report->ReportOptions()->SetName(QStringLiteral("Orders"));
    platform::TMemoryStream stream;
    pdf->Stream = &stream;
    EXPECT_EQ(pdf->ShowModal(), mrOk);
    // The title is taken from the report even though no dialog appears, so this default must be
    // filled in before the stream case returns.
    EXPECT_EQ(pdf->Title, QStringLiteral("Orders"));
    // Clears the stream so that the dialog opens again and the slave case is tested by itself. It
    // also drops the pointer to a local object that is destroyed before the filter.
    pdf->Stream = nullptr;
    pdf->SlaveExport = true;
    pdf->OpenAfterExport = true;
    // A name set beforehand shows that a slave export leaves it as it was, where the CSV test
    // starts from an empty one.
    pdf->FileName = QStringLiteral("/tmp/kept.pdf");
    const int result = RunDialog(*pdf, [](QDialog& d) {
        EXPECT_FALSE(Find<QCheckBox>(d, "OpenCB")->isVisible());
        QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_FALSE(pdf->OpenAfterExport);
    EXPECT_EQ(prompt.asked, 0);
    EXPECT_EQ(pdf->FileName, QStringLiteral("/tmp/kept.pdf"));
}

TEST_F(ExportDialog, ThePageRangeHintShowsAllItsLinesInEveryDialog)
{
    InEveryDialog([](QDialog& d) {
        const std::string dialog = d.objectName().toStdString();
        auto* hint = Find<QLabel>(d, "DescrL");
        // The hint wraps, so the height it needs depends on its width. A label lower than
        // heightForWidth at its present width would lose its last lines.
        EXPECT_GE(hint->height(), hint->heightForWidth(hint->width())) << dialog;
        // A widget's geometry is given in its parent's coordinates, so it is compared with the
        // parent's own rectangle, which starts at 0,0.
        EXPECT_TRUE(hint->parentWidget()->rect().contains(hint->geometry())) << dialog;
        // The settings below keep clear of the grown range group.
        EXPECT_LE(Find<QGroupBox>(d, "GroupPageRange")->geometry().bottom(), Find<QGroupBox>(d, "GroupQuality")->y())
            << dialog;
    });
}

// Every shown check box of every dialog shows its whole text and keeps clear
// of the OK and Cancel buttons: none sits under a button, none is cut short.
TEST_F(ExportDialog, EveryCheckBoxShowsWholeBesideTheButtons)
{
    InEveryDialog([](QDialog& d) {
        // Taken as dialog coordinates without mapping, which needs the two buttons to be direct
        // children of the dialog.
        const QRect ok = Find<QPushButton>(d, "OkB")->geometry();
        const QRect cancel = Find<QPushButton>(d, "CancelB")->geometry();
        for (QCheckBox* box : d.findChildren<QCheckBox*>()) {
            // Leaves out boxes that would stay hidden with the dialog shown, as their place and
            // size don't matter to the user.
            if (!box->isVisibleTo(&d))
                continue;
            const std::string name = (d.objectName() + u' ' + box->objectName()).toStdString();
            // The size hint covers indicator and caption together, so a narrower box would cut its
            // text.
            EXPECT_GE(box->width(), box->sizeHint().width()) << name;
            // A box inside a group has a position relative to that group, so it is mapped to the
            // dialog before it is compared with the buttons.
            const QRect placed(box->mapTo(&d, QPoint(0, 0)), box->size());
            EXPECT_FALSE(placed.intersects(ok) || placed.intersects(cancel)) << name;
            EXPECT_TRUE(d.rect().contains(placed)) << name;
        }
    });
}

TEST_F(ExportDialog, RtfDialogShowsItsControlsAndPrintedHeadersForceContinuous)
{
    SavePrompt& prompt = Answer(QStringLiteral("/tmp/chosen.rtf"));
    auto rtf = TfrxRTFExport::CreateNoRegister();
    rtf->Report = pages.report.get();
    // Set explicitly so that the click on PicturesCB is sure to switch it off.
    rtf->ExportPictures = true;
    const int result = RunDialog(*rtf, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("导出到 RTF"));
        EXPECT_EQ(Find<QGroupBox>(d, "GroupQuality")->title(), QStringLiteral("导出设置"));
        EXPECT_EQ(Find<QCheckBox>(d, "PicturesCB")->text(), QStringLiteral("图像"));
        EXPECT_EQ(Find<QCheckBox>(d, "WCB")->text(), QStringLiteral("所见即所得"));
        EXPECT_EQ(Find<QCheckBox>(d, "ContinuousCB")->text(), QStringLiteral("继续"));
        EXPECT_FALSE(Find<QCheckBox>(d, "ContinuousCB")->isChecked());
        EXPECT_EQ(Find<QLabel>(d, "HeadFootL")->text(), QStringLiteral("页头/尾"));
        EXPECT_EQ(Find<QCheckBox>(d, "OpenCB")->text(), QStringLiteral("在导出后打开"));
        QComboBox* mode = Find<QComboBox>(d, "PColontitulCB");
        ASSERT_EQ(mode->count(), 3);
        EXPECT_EQ(mode->itemText(1), QStringLiteral("头/尾"));
        EXPECT_EQ(mode->currentIndex(), 0);
        mode->setFocus();
        // One step down goes from index 0 to index 1, the entry whose text was checked above, and
        // OK stores it as hfPrint.
        QTest::keyClick(mode, Qt::Key_Down);
        Toggle(Find<QCheckBox>(d, "PicturesCB"));
        Toggle(Find<QCheckBox>(d, "PageBreaksCB"));
        QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(rtf->HeaderFooterMode, hfPrint);
    // ContinuousCB was seen unticked and is not clicked, so this value can only follow from the
    // chosen header mode.
    EXPECT_TRUE(rtf->SuppressPageHeadersFooters) << "header and footer groups print once per page";
    EXPECT_FALSE(rtf->ExportPictures);
    EXPECT_FALSE(rtf->ExportPageBreaks);
    EXPECT_TRUE(rtf->Wysiwyg);
    EXPECT_EQ(rtf->FileName, QStringLiteral("/tmp/chosen.rtf"));
    EXPECT_EQ(prompt.filter, QStringLiteral("RTF 文件 (*.rtf)|*.rtf"));
    EXPECT_EQ(prompt.proposed, QStringLiteral("orders.rtf"));
}

// The dot-matrix print dialog over two printers, with its settings in an INI
// file of the report.
class DotMatrixDialog : public ExportDialog {
protected:
    DotMatrixDialog()
    {
        system.destinations = {QStringLiteral("Alpha"), QStringLiteral("Beta")};
        system.defaultDestination = QStringLiteral("Alpha");
        // The system is a member of this fixture, so the destructor removes the global pointer to
        // it before the member is destroyed.
        frxSetPrinterSystem(&system);
        // The settings go to a temporary directory made anew for each test and deleted with it, so
        // no test reads what another wrote.
        pages.report->SetIniFile(dir.filePath(QStringLiteral("report.ini")));
        pages.report->PrintOptions()->Copies = 2;
        dmp.Report = pages.report.get();
    }
    ~DotMatrixDialog() override { frxSetPrinterSystem(nullptr); }

    // Reads the raw text with an empty default, so a key that was not written fails the comparison
    // instead of passing as a false value.
    QString Setting(const QString& key) { return pages.report->GetIniFile()->ReadString(QStringLiteral("DMP"), key, {}); }

    testsupport::FakePrinterSystem system;
    QTemporaryDir dir;
    // Declared last and so destroyed first, while the printer system object and the directory
    // still exist.
    TfrxDotMatrixExport dmp{nullptr};
};

TEST_F(DotMatrixDialog, ShowsPrintersModelsAndCopiesAndWritesTheSettingsBack)
{
    SavePrompt& prompt = Answer(QStringLiteral("/tmp/never.prn"));
    // Both values are written before the dialog opens: a model number beyond the table to see the
    // fallback, and page breaks off to see that the settings are read at all.
    pages.report->GetIniFile()->WriteInteger(QStringLiteral("DMP"), QStringLiteral("PrinterType"), 99);
    pages.report->GetIniFile()->WriteBool(QStringLiteral("DMP"), QStringLiteral("PageBreaks"), false);
    const int result = RunDialog(dmp, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("打印t"));
        EXPECT_EQ(Find<QGroupBox>(d, "PrinterGB")->title(), QStringLiteral("打印机"));
        EXPECT_EQ(Find<QGroupBox>(d, "EscGB")->title(), QStringLiteral("Escape 指令"));
        EXPECT_EQ(Find<QGroupBox>(d, "GroupPageRange")->title(), QStringLiteral("页"));
        EXPECT_EQ(Find<QGroupBox>(d, "GroupQuality")->title(), QStringLiteral("选项"));
        EXPECT_EQ(Find<QCheckBox>(d, "SaveToFileCB")->text(), QStringLiteral("打印至文件"));
        EXPECT_EQ(Find<QCheckBox>(d, "OemCB")->text(), QStringLiteral("OEM 页码"));
        EXPECT_EQ(Find<QCheckBox>(d, "PseudoCB")->text(), QStringLiteral("扩充的图形字元"));
        EXPECT_FALSE(Find<QCheckBox>(d, "OpenCB")->isVisible());
        QListWidget* printers = Find<QListWidget>(d, "PrinterL");
        ASSERT_EQ(printers->count(), 2);
        EXPECT_EQ(printers->currentRow(), 0);
        QComboBox* models = Find<QComboBox>(d, "EscCB");
        EXPECT_EQ(models->itemText(3), QStringLiteral("IBM Generic"));
        EXPECT_EQ(models->currentIndex(), 0) << "a saved model past the table is model 0";
        EXPECT_FALSE(Find<QCheckBox>(d, "PageBreaksCB")->isChecked()) << "from the settings";
        EXPECT_TRUE(Find<QCheckBox>(d, "OemCB")->isChecked());
        QSpinBox* copies = Find<QSpinBox>(d, "CopiesE");
        EXPECT_EQ(copies->value(), 2);
        EXPECT_EQ(copies->minimum(), 1);
        EXPECT_EQ(copies->maximum(), 9999);
        copies->selectAll();
        // The value grows through 1, 12, 123 and 1234. The 5 would make 12345, above the maximum
        // of 9999, so it is refused, and so is the 6.
        QTest::keyClicks(copies, QStringLiteral("123456"));
        EXPECT_EQ(copies->value(), 1234) << "five digits at most, no more than 9999";
        models->setFocus();
        // Two steps down from model 0 select model 2, which is then written over the 99 in the
        // settings.
        QTest::keyClick(models, Qt::Key_Down);
        QTest::keyClick(models, Qt::Key_Down);
        Toggle(Find<QCheckBox>(d, "PseudoCB"));
        Toggle(Find<QCheckBox>(d, "PageBreaksCB"));
        QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(prompt.asked, 0) << "no file unless printing to one";
    EXPECT_EQ(dmp.Copies(), 1234);
    EXPECT_EQ(dmp.EscModel, 2);
    EXPECT_TRUE(dmp.GraphicFrames);
    EXPECT_TRUE(dmp.PageBreaks);
    EXPECT_FALSE(dmp.SaveToFile);
    EXPECT_EQ(Setting(QStringLiteral("PrinterType")), QStringLiteral("2"));
    EXPECT_EQ(Setting(QStringLiteral("GraphFrame")), QStringLiteral("1"));
    // The settings held page breaks off; the one click turned them on, and OK wrote that back.
    EXPECT_EQ(Setting(QStringLiteral("PageBreaks")), QStringLiteral("1"));
    // OemCB was ticked on opening and not clicked, so unchanged options are written too.
    EXPECT_EQ(Setting(QStringLiteral("OEM")), QStringLiteral("1"));
}

TEST_F(DotMatrixDialog, APickedPrinterIsCurrentAtOnceAndGoesBackUnlessPrinted)
{
    // One way to end the dialog: toFile ticks SaveToFileCB, answer is what the save prompt returns
    // (empty for cancelled), button is the one clicked, and result and printer are what must hold
    // afterwards.
    struct Ending {
        const char* name;
        bool toFile;
        QString answer;
        const char* button;
        int result;
        int printer;
    };
    const Ending endings[] = {
        {"cancelled", false, {}, "CancelB", mrCancel, 0},
        {"print to file, save cancelled", true, {}, "OkB", mrCancel, 0},
        {"print to file", true, QStringLiteral("/tmp/chosen.prn"), "OkB", mrOk, 1},
        {"printed", false, {}, "OkB", mrOk, 1},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        // The printer list and dmp are shared by all rows, so each row starts from printer 0. The
        // third row leaves printer 1 current and SaveToFile on; without the resets the fourth
        // would start from those.
        frxPrinters().SetPrinterIndex(0);
        SavePrompt& prompt = Answer(e.answer);
        dmp.FileName.clear();
        dmp.SaveToFile = false;
        // No printer has this index, so the check below fails if the callback does not get as far
        // as picking one.
        int during = -1;
        const int result = RunDialog(dmp, [&](QDialog& d) {
            QListWidget* printers = Find<QListWidget>(d, "PrinterL");
            // A list's items are drawn in its viewport and visualItemRect uses the viewport's
            // coordinates, so the click goes there and not to the list widget.
            QTest::mouseClick(printers->viewport(), Qt::LeftButton, {},
                              printers->visualItemRect(printers->item(1)).center());
            // Read while the dialog is still open, since closing it without printing puts printer
            // 0 back.
            during = frxPrinters().PrinterIndex();
            if (e.toFile)
                Toggle(Find<QCheckBox>(d, "SaveToFileCB"));
            QTest::mouseClick(Find<QPushButton>(d, e.button), Qt::LeftButton);
        });
        EXPECT_EQ(during, 1) << "current as soon as it is picked";
        EXPECT_EQ(result, e.result);
        EXPECT_EQ(frxPrinters().PrinterIndex(), e.printer);
        // A file is asked for only with the box ticked and OK clicked, which includes the row
        // whose save is then cancelled. The button name is made a std::string so that its text is
        // compared and not its address.
        EXPECT_EQ(prompt.asked, e.toFile && std::string(e.button) == "OkB" ? 1 : 0);
        if (e.toFile && e.result == mrOk) {
            EXPECT_TRUE(dmp.SaveToFile);
            EXPECT_EQ(dmp.FileName, QStringLiteral("/tmp/chosen.prn"));
            EXPECT_EQ(prompt.filter, QStringLiteral("打印机文件 (*.prn)|*.prn"));
        }
    }
}

} // namespace
} // namespace vizadivive
