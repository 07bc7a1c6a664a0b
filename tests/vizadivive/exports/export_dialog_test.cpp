#include "vizadivive/exports/csv_export.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/exports/text_export.h"
#include "vizadivive/exports/xls_export.h"

#include "export_harness.h"
#include "vizadivive/model/model_prompts.h"
#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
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
    QTimer::singleShot(0, [&user] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        user(*dialog);
    });
    return filter.ShowModal();
}

// Clicks the box where its indicator is, as a user would.
void Toggle(QAbstractButton* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

template <typename T>
T* Find(QDialog& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

class ExportDialog : public ::testing::Test {
protected:
    ExportDialog()
    {
        pages.report->SetFileName(QStringLiteral("/reports/orders.fr3"));
        csv->Report = pages.report.get();
        text->Report = pages.report.get();
    }
    ~ExportDialog() override { platform::SetPromptService(nullptr); }

    SavePrompt& Answer(const QString& file)
    {
        auto prompt = std::make_unique<SavePrompt>(file);
        SavePrompt& ref = *prompt;
        platform::SetPromptService(std::move(prompt));
        return ref;
    }

    testing::TestPages pages;
    std::unique_ptr<TfrxCSVExport> csv = TfrxCSVExport::CreateNoRegister();
    std::unique_ptr<TfrxSimpleTextExport> text = TfrxSimpleTextExport::CreateNoRegister();
    std::unique_ptr<TfrxPDFExport> pdf = TfrxPDFExport::CreateNoRegister();
};

TEST_F(ExportDialog, CsvDialogShowsItsControlsByNameAndStoresOptionsOnOk)
{
    SavePrompt& prompt = Answer(QStringLiteral("/tmp/chosen.csv"));
    csv->Separator = QStringLiteral(";");
    const int result = RunDialog(*csv, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("导出为CSV"));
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
        separator->selectAll();
        QTest::keyClicks(separator, QStringLiteral("|"));
        QLineEdit* pagesE = Find<QLineEdit>(d, "PageNumbersE");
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
    EXPECT_EQ(csv->FileName, QStringLiteral("/tmp/chosen.csv"));
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_EQ(prompt.filter, QStringLiteral("CSV file (*.csv)|*.csv"));
    EXPECT_EQ(prompt.proposed, QStringLiteral("orders.csv"));
}

// Page ranges that cannot be read: OK says so once each and the dialog
// stays open, in the dialogs of the filters that have one of their own too.
TEST_F(ExportDialog, OkWithAPageRangeThatCannotBeReadKeepsTheDialogOpen)
{
    struct Messages : TfrxModelPrompts {
        QStringList shown;
        Messages() { frxSetModelPrompts(this); }
        ~Messages() override { frxSetModelPrompts(nullptr); }
        void ErrorMessage(const QString& text) override { shown << text; }
    };
    pdf->Report = pages.report.get();
    for (TfrxCustomExportFilter* filter : std::initializer_list<TfrxCustomExportFilter*>{csv.get(), pdf.get()}) {
        SCOPED_TRACE(filter->ClassInfo().ClassName().toStdString());
        SavePrompt& prompt = Answer(QStringLiteral("/tmp/chosen"));
        Messages messages;
        QStringList stayedOpen;
        const int result = RunDialog(*filter, [&stayedOpen](QDialog& d) {
            QLineEdit* pagesE = Find<QLineEdit>(d, "PageNumbersE");
            for (const char* range : {"1,,3", "-", ","}) {
                pagesE->selectAll();
                QTest::keyClicks(pagesE, QString::fromLatin1(range));
                QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
                if (d.isVisible())
                    stayedOpen << pagesE->text();
            }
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
    text->PageNumbers = QStringLiteral("2");
    text->OverwritePrompt = true;
    text->DefaultPath = QStringLiteral("/tmp/exports");
    const int result = RunDialog(*text, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("导出到文本"));
        EXPECT_TRUE(Find<QRadioButton>(d, "PageNumbersRB")->isChecked()) << "a page list selects Pages";
        EXPECT_EQ(Find<QLineEdit>(d, "PageNumbersE")->text(), QStringLiteral("2"));
        EXPECT_TRUE(Find<QCheckBox>(d, "PageBreaksCB")->isChecked());
        Toggle(Find<QCheckBox>(d, "FramesCB"));
        Toggle(Find<QCheckBox>(d, "PageBreaksCB"));
        Find<QCheckBox>(d, "EmptyLinesCB");
        Find<QCheckBox>(d, "OEMCB");
        Toggle(Find<QRadioButton>(d, "CurPageRB"));
        QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(text->CurPage);
    EXPECT_TRUE(text->PageNumbers.isEmpty());
    EXPECT_TRUE(text->Frames);
    EXPECT_FALSE(text->PageBreaks);
    EXPECT_TRUE(prompt.overwritePrompt);
    EXPECT_EQ(prompt.initialDir, QStringLiteral("/tmp/exports"));
    EXPECT_EQ(prompt.filter, QStringLiteral("Text file (*.txt)|*.txt"));
}

TEST_F(ExportDialog, SlaveExportHidesOpenAndAsksForNoFile)
{
    SavePrompt& prompt = Answer(QStringLiteral("/tmp/never.csv"));
    csv->SlaveExport = true;
    csv->OpenAfterExport = true;
    const int result = RunDialog(*csv, [](QDialog& d) {
        EXPECT_FALSE(Find<QCheckBox>(d, "OpenCB")->isVisible());
        QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_FALSE(csv->OpenAfterExport);
    EXPECT_EQ(prompt.asked, 0);
    EXPECT_TRUE(csv->FileName.isEmpty());
}

TEST_F(ExportDialog, CancelledSaveOrDialogGivesCancel)
{
    Answer(QString());
    EXPECT_EQ(RunDialog(*csv, [](QDialog& d) { QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton); }),
              mrCancel);
    EXPECT_TRUE(csv->FileName.isEmpty());
    EXPECT_EQ(RunDialog(*text, [](QDialog& d) { QTest::mouseClick(Find<QPushButton>(d, "CancelB"), Qt::LeftButton); }),
              mrCancel);
}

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
            EXPECT_EQ(check->text(), QString::fromUtf8(box.caption)) << box.name;
            EXPECT_EQ(check->isChecked(), box.checked) << box.name;
        }
        for (const char* name : {"ContinuousCB", "AsTextCB", "FastExpCB", "cbGrid", "OpenExcelCB", "MergeCB"})
            Toggle(Find<QCheckBox>(d, name));
        QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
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
    EXPECT_EQ(RunDialog(*xls,
                        [](QDialog& d) {
                            EXPECT_FALSE(Find<QCheckBox>(d, "OpenExcelCB")->isVisible());
                            EXPECT_TRUE(Find<QCheckBox>(d, "ContinuousCB")->isChecked());
                            QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
                        }),
              mrOk);
    EXPECT_FALSE(xls->OpenExcelAfterExport);
    EXPECT_EQ(prompt.asked, 1);
}

TEST_F(ExportDialog, PdfDialogTakesEveryTabsOptionsOnOk)
{
    SavePrompt& prompt = Answer(QStringLiteral("/tmp/chosen.pdf"));
    pdf->Report = pages.report.get();
    pages.report->ReportOptions()->SetName(QStringLiteral("Orders"));
    pages.report->PreviewOptions()->OutlineVisible = true;
    const int result = RunDialog(*pdf, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("导出到 PDF"));
        EXPECT_EQ(Find<QLineEdit>(d, "Quality")->text(), QStringLiteral("95"));
        EXPECT_EQ(Find<QLineEdit>(d, "TitleE")->text(), QStringLiteral("Orders"));
        QCheckBox* outline = Find<QCheckBox>(d, "OutlineCB");
        EXPECT_TRUE(outline->isChecked() && outline->isEnabled());
        QLineEdit* pagesE = Find<QLineEdit>(d, "PageNumbersE");
        QTest::keyClicks(pagesE, QStringLiteral("a"));
        EXPECT_TRUE(pagesE->text().isEmpty());
        EXPECT_TRUE(Find<QRadioButton>(d, "AllRB")->isChecked()) << "a letter changes nothing";
        QTest::keyClicks(pagesE, QStringLiteral("2"));
        EXPECT_TRUE(Find<QRadioButton>(d, "PageNumbersRB")->isChecked());
        Toggle(Find<QCheckBox>(d, "PDFACB"));
        Toggle(Find<QCheckBox>(d, "CopyCB"));
        Toggle(Find<QCheckBox>(d, "CenterWindowCB"));
        QTest::keyClicks(Find<QLineEdit>(d, "UserPassE"), QStringLiteral("secret"));
        EXPECT_EQ(Find<QLineEdit>(d, "UserPassE")->echoMode(), QLineEdit::Password);
        QLineEdit* author = Find<QLineEdit>(d, "AuthorE");
        author->selectAll();
        QTest::keyClicks(author, QStringLiteral("Sales"));
        QTest::mouseClick(Find<QPushButton>(d, "OkB"), Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(pdf->PdfA);
    EXPECT_TRUE(pdf->Outline);
    EXPECT_TRUE(pdf->CenterWindow);
    EXPECT_EQ(pdf->ProtectionFlags, ePrint | eModify | eAnnot);
    EXPECT_EQ(pdf->UserPassword, QByteArray("secret"));
    EXPECT_EQ(pdf->Author, QStringLiteral("Sales"));
    EXPECT_EQ(pdf->PageNumbers, QStringLiteral("2"));
    EXPECT_EQ(pdf->FileName, QStringLiteral("/tmp/chosen.pdf"));
    EXPECT_EQ(prompt.proposed, QStringLiteral("orders.pdf"));
}

TEST_F(ExportDialog, PdfDialogWithoutOutlineOrWithABadQualityChangesNothing)
{
    Answer(QStringLiteral("/tmp/chosen.pdf"));
    pdf->Report = pages.report.get();
    pdf->Author = QStringLiteral("kept");
    EXPECT_THROW(RunDialog(*pdf,
                           [](QDialog& d) {
                               QCheckBox* outline = Find<QCheckBox>(d, "OutlineCB");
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
    EXPECT_EQ(pdf->Title, QStringLiteral("Orders"));
    pdf->Stream = nullptr;
    pdf->SlaveExport = true;
    pdf->OpenAfterExport = true;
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

} // namespace
} // namespace vizadivive
