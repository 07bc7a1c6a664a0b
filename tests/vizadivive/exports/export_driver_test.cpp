/*
 * The tests export one prepared report in several formats and check what comes out, often with an
 * outside reader such as qpdf, pdftotext, ssconvert, tidy or LibreOffice. The fixture fills a
 * SQLite table, binds it to a loaded template and prepares three pages holding rows 1–7, 8–14 and
 * 15–20; most expected values follow from that split. Exports start either with a direct call on
 * the prepared pages or with an entry of the preview's export menu. The file opener and the prompt
 * service are set through free functions, outside the fixture, so TearDown has to reset them after
 * a test. Failures are read from the report's error list as well as from the returned flag.
 */
#include "vizadivive/exports/csv_export.h"
#include "vizadivive/exports/html_export.h"
#include "vizadivive/exports/image_export.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/exports/rtf_export.h"
#include "vizadivive/exports/text_export.h"
#include "vizadivive/exports/xls_export.h"

#include "child_peak.h"
#include "export_harness.h"
#include "platform/runtime/code_pages.h"
#include "platform/widgets/dialogs.h"
#include "platform/data/sqlite_query.h"
#include "platform/runtime/streams.h"
#include "office_reader.h"
#include "spreadsheet_reader.h"
#include "test_support.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/preview_form.h"
#include "vizadivive/exports/export_texts.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/script_languages.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace vizadivive {
namespace {

using testsupport::DataPath;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// A list of 20 orders from SQLite, seven to a page, built by the engine and
// exported through the prepared pages' driver.
class ExportDriver : public testing::EngineSuite<> {
protected:
    // A fatal assertion in here makes GoogleTest skip the test body, so the tests can rely on
    // three prepared pages. TearDown still runs in that case.
    void SetUp() override
    {
        connection.SetDatabase(dir.filePath(QStringLiteral("orders.sdb")));
        connection.ExecSQL(QStringLiteral("create table A (id integer, customer text)"));
        // The customer name carries the row number, so a name found in an output tells which row,
        // and so which page, it came from. The non-ASCII prefix makes text encoding part of what
        // the tests check.
        for (int i = 1; i <= 20; ++i)
            connection.ExecSQL(QStringLiteral("insert into A values (?, ?)"),
                               {qint64(i), QStringLiteral("客户%1").arg(i)});
        query = std::make_unique<platform::TSQLiteQuery>(connection);
        query->SetSQL(QStringLiteral("select id, customer from A order by id"));
        report = std::make_unique<TfrxReport>(&owner);
        // Set before loading and preparing, so that both run silently; the tests look for messages
        // in report->Errors().
        report->EngineOptions()->SetNewSilentMode(simSilent);
        // Created with owner as its parent and kept as a plain pointer; the fixture does not
        // delete it itself.
        dataset = new TfrxDBDataset(&owner);
        dataset->SetUserName(QStringLiteral("A"));
        dataset->SetDataSet(query.get());
        ASSERT_TRUE(report->LoadFromFile(DataPath(QStringLiteral("vizadivive/exports/orders.fr3"))));
        report->DataSets().Add(dataset);
        // The template names "A"; the dataset joins the report after loading, as in the main window.
        static_cast<TfrxDataBand*>(report->FindObject(QStringLiteral("MasterData1")))->SetDataSet(dataset);
        ASSERT_TRUE(report->PrepareReport()) << report->Errors().join(QLatin1Char('\n')).toStdString();
        // 20 rows at seven to a page give 7 + 7 + 6, so three pages. A template with another row
        // height would break the ranges used further down.
        ASSERT_EQ(report->PreviewPages()->Count(), 3);
        // These defaults let a test export without any user input. The dialog test turns
        // ShowDialog back on and clears the name.
        csv->ShowDialog = false;
        csv->FileName = dir.filePath(QStringLiteral("orders.csv"));
        // Records the names in place of opening the files, so a test can tell whether an export
        // asked for its result to be opened.
        frxSetExportFileOpener([this](const QString& name) { opened << name; });
    }
    void TearDown() override
    {
        // The recorder captures this, so it must be gone before the fixture is destroyed; a later
        // call through it would reach a dead object.
        frxSetExportFileOpener(nullptr);
        // Drops the answer that the cancel test installs, so it can't decide dialogs in a later
        // test.
        platform::SetPromptService(nullptr);
    }

    // The returned flag does not tell every failure: the last test expects true together with a
    // message in the report's errors.
    bool Export(TfrxCustomExportFilter& filter) { return report->PreviewPages()->Export(&filter); }

    // The ids of the exported rows, in order.
    QStringList Ids(const QByteArray& csvBytes) const
    {
        QStringList ids;
        // Splitting at CRLF leaves an empty piece after the last row, which SkipEmptyParts drops.
        // The text before the first comma is the id: "8,客户8" gives "8".
        for (const QString& line : platform::AnsiToUnicode(csvBytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            ids << line.section(QLatin1Char(','), 0, 0);
        return ids;
    }

    // Both ends are included: Range(8, 14) has seven entries. A start above the end gives an empty
    // list.
    static QStringList Range(int from, int to)
    {
        QStringList ids;
        for (int i = from; i <= to; ++i)
            ids << QString::number(i);
        return ids;
    }

    // Members are destroyed in reverse order, so the order here matters: the report goes before
    // the query, the query before its connection, and the folder last, once the database file in
    // it is no longer in use.
    QTemporaryDir dir;
    platform::TComponent owner{nullptr};
    platform::TSQLiteConnection connection;
    std::unique_ptr<platform::TSQLiteQuery> query;
    std::unique_ptr<TfrxReport> report;
    TfrxDBDataset* dataset = nullptr;
    // Made through CreateNoRegister, unlike the filters of the menu tests, which are constructed
    // with an owner. Those tests look for an entry by its text, and a second CSV filter in the
    // menu would have the same text.
    std::unique_ptr<TfrxCSVExport> csv = TfrxCSVExport::CreateNoRegister();
    QStringList opened;
};

// The three exports write to the same file name, so each result is read before the next export
// replaces it.
TEST_F(ExportDriver, AllPagesTheCurrentPageAndAPageList)
{
    ASSERT_TRUE(Export(*csv));
    const QByteArray all = ReadFileBytes(csv->FileName);
    EXPECT_EQ(Ids(all), Range(1, 20));
    // The first row is data: no header line precedes it.
    EXPECT_TRUE(platform::AnsiToUnicode(all).startsWith(QStringLiteral("1,客户1\r\n")));

    csv->CurPage = true;
    // Preview pages count from 1, so page 2 holds rows 8 to 14.
    report->PreviewPages()->SetCurPreviewPage(2);
    ASSERT_TRUE(Export(*csv));
    EXPECT_EQ(Ids(ReadFileBytes(csv->FileName)), Range(8, 14));

    // Switched off again so that the page list decides. "1,3-" means page 1 and everything from
    // page 3 on: rows 1–7 and 15–20, with 8–14 left out.
    csv->CurPage = false;
    csv->PageNumbers = QStringLiteral("1,3-");
    ASSERT_TRUE(Export(*csv));
    EXPECT_EQ(Ids(ReadFileBytes(csv->FileName)), Range(1, 7) + Range(15, 20));
    // OpenAfterExport was not turned on here, so the recorder must have stayed empty.
    EXPECT_TRUE(opened.isEmpty());
}

// The preview's export menu lists the registered filters; choosing one
// writes its file from the pages the preview shows.
TEST_F(ExportDriver, ThePreviewsExportMenuWritesCsvAndText)
{
    TfrxCSVExport csvFilter(&owner);
    TfrxSimpleTextExport textFilter(&owner);
    csvFilter.ShowDialog = false;
    csvFilter.FileName = dir.filePath(QStringLiteral("menu.csv"));
    textFilter.ShowDialog = false;
    textFilter.FileName = dir.filePath(QStringLiteral("menu.txt"));
    // A modal preview would hold the test inside ShowPreparedReport; without it the call returns
    // and the menu can be used.
    report->PreviewOptions()->Modal = false;
    report->PreviewOptions()->Maximized = false;
    report->ShowPreparedReport();
    // The unique_ptr takes over the form and deletes it when the test ends. If the report's
    // preview is of another type, the cast gives null and the next line stops the test.
    std::unique_ptr<TfrxPreviewForm> form(dynamic_cast<TfrxPreviewForm*>(report->PreviewForm()));
    ASSERT_NE(form, nullptr);
    for (TfrxCustomExportFilter* filter : {static_cast<TfrxCustomExportFilter*>(&csvFilter),
                                           static_cast<TfrxCustomExportFilter*>(&textFilter)}) {
        QAction* chosen = nullptr;
        // Entries are matched by the filter's description plus three dots, as the menu shows them.
        // The loop has no break, so the last match would win if two had the same text.
        for (QAction* action : form->ExportPopup->actions())
            if (action->text() == filter->GetDescription() + QStringLiteral("..."))
                chosen = action;
        ASSERT_NE(chosen, nullptr) << filter->GetDescription().toStdString();
        chosen->trigger();
    }
    EXPECT_EQ(Ids(ReadFileBytes(csvFilter.FileName)), Range(1, 20));
    const QString text = platform::AnsiToUnicode(ReadFileBytes(textFilter.FileName));
    EXPECT_TRUE(text.contains(QStringLiteral("客户1")) && text.contains(QStringLiteral("客户20"))) << text.toStdString();
}

TEST_F(ExportDriver, PdfOfPreparedPagesHasTheirTextPageByPage)
{
    auto pdf = TfrxPDFExport::CreateNoRegister();
    pdf->ShowDialog = false;
    pdf->FileName = dir.filePath(QStringLiteral("orders.pdf"));
    // Report pages 1 and 3 become pages 1 and 2 of the PDF, which is why rows 15–20 are looked for
    // on the second page below.
    pdf->PageNumbers = QStringLiteral("1,3");
    ASSERT_TRUE(Export(*pdf)) << report->Errors().join(QLatin1Char('\n')).toStdString();
    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf->FileName});
    ASSERT_TRUE(testsupport::WaitForExit(check, 60));
    // qpdf exits with 0 only when it found neither errors nor warnings, so a warning fails the
    // test too.
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
    // Equal first and last page numbers limit pdftotext to one page, and "-" sends the text to
    // standard output. For a page past the end nothing arrives there, so the result is empty.
    const auto pageText = [&](int page) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                 QString::number(page), pdf->FileName, QStringLiteral("-")});
        testsupport::WaitForExit(text, 60);
        return QString::fromUtf8(text.readAllStandardOutput());
    };
    const QString first = pageText(1);
    const QString second = pageText(2);
    // The line end after 客户1 tells that row from 客户10 to 客户19, which begin the same way.
    EXPECT_TRUE(first.contains(QStringLiteral("客户1\n")) && first.contains(QStringLiteral("客户7"))) << first.toStdString();
    // Row 8 is the first one of the skipped page.
    EXPECT_FALSE(first.contains(QStringLiteral("客户8"))) << first.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("客户15")) && second.contains(QStringLiteral("客户20")))
        << second.toStdString();
    EXPECT_TRUE(pageText(3).trimmed().isEmpty()) << "two pages written";
}

// ShowDialog is left at its default, unlike in the other direct exports. Nothing here would answer
// a dialog, so the test gets through only if the stream target suppresses it.
TEST_F(ExportDriver, AStreamTargetShowsNoDialogStaysOpenAndOpensNothing)
{
    auto text = TfrxSimpleTextExport::CreateNoRegister();
    platform::TMemoryStream stream;
    text->Stream = &stream;
    text->OpenAfterExport = true;
    ASSERT_TRUE(Export(*text));
    // Writing after the export shows that the filter neither closed the caller's stream nor moved
    // away from its end.
    stream.WriteBuffer(QByteArray("still open"));
    const QByteArray bytes = stream.Bytes();
    // One form feed for each of the three pages.
    EXPECT_EQ(bytes.count('\f'), 3);
    EXPECT_TRUE(platform::AnsiToUnicode(bytes).contains(QStringLiteral("客户20")));
    EXPECT_TRUE(bytes.endsWith("still open"));
    // OpenAfterExport is on, yet a stream leaves no file to open.
    EXPECT_TRUE(opened.isEmpty());
}

// Cancels the save dialog.
class CancelSave : public platform::TPromptService {
public:
    bool ExecuteFileDialog(platform::TOpenDialog&) override { return false; }
};

TEST_F(ExportDriver, CancelInTheDialogOrTheSaveDialogExportsNothing)
{
    csv->ShowDialog = true;
    // Without a name, accepting the export dialog leads on to the save dialog, which the second
    // half of the test cancels.
    csv->FileName.clear();
    // Queued before Export because the modal dialog blocks that call; the timer fires inside the
    // dialog's own event loop. A failed assertion leaves just the lambda, not the test.
    QTimer::singleShot(0, [] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CancelB")), Qt::LeftButton);
    });
    EXPECT_FALSE(Export(*csv));
    // This time the export dialog is accepted with OK and the refusal comes from the save dialog.
    platform::SetPromptService(std::make_unique<CancelSave>());
    QTimer::singleShot(0, [] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OkB")), Qt::LeftButton);
    });
    EXPECT_FALSE(Export(*csv));
    // The folder also holds the database file, so the listing is narrowed to CSV files.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.csv")}, QDir::Files).isEmpty());
}

TEST_F(ExportDriver, AnUnwritableTargetIsReportedAndTheOldFileStays)
{
    // Written under the fixture's default name before FileName moves to a folder that does not
    // exist. The check at the end shows that the failed export left this file alone.
    WriteFileBytes(csv->FileName, "old");
    csv->FileName = dir.filePath(QStringLiteral("no-such-folder/orders.csv"));
    // Turned on so that the empty recorder below proves something: a failed export must not open
    // its target.
    csv->OpenAfterExport = true;
    EXPECT_FALSE(Export(*csv));
    ASSERT_FALSE(report->Errors().isEmpty());
    EXPECT_TRUE(report->Errors().last().startsWith(QStringLiteral("无法创建文件")))
        << report->Errors().last().toStdString();
    EXPECT_EQ(ReadFileBytes(dir.filePath(QStringLiteral("orders.csv"))), "old");
    EXPECT_TRUE(opened.isEmpty());
}

// The non-empty rows of a CSV text, trailing empty fields left out.
QStringList FilledRows(const QString& csvText)
{
    QStringList rows;
    // The pattern accepts both CRLF and plain LF, so texts from different writers can be compared.
    // The loop variable is a copy because it gets shortened.
    for (QString line : csvText.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        // "20,客户20,,," becomes "20,客户20", and a row of commas alone shrinks to nothing and is
        // dropped. Empty cells at a row's end thus can't make two texts differ.
        while (line.endsWith(QLatin1Char(',')))
            line.chop(1);
        if (!line.isEmpty())
            rows << line;
    }
    return rows;
}

// Two exports of the same prepared pages agree through an outside reader:
// the spreadsheet's cells as ssconvert sees them are the CSV export's fields.
TEST_F(ExportDriver, SpreadsheetAndCsvOfThePagesAgree)
{
    if (!testsupport::SsconvertAvailable())
        GTEST_SKIP() << "ssconvert is needed";
    // Both settings of FastExport must give the same cells. The second round writes over the files
    // of the first.
    for (const bool fast : {true, false}) {
        auto xls = TfrxXLSExport::CreateNoRegister();
        xls->ShowDialog = false;
        xls->ShowProgress = false;
        xls->FastExport = fast;
        xls->FileName = dir.filePath(QStringLiteral("orders.xls"));
        ASSERT_TRUE(Export(*xls)) << report->Errors().join(QLatin1Char('\n')).toStdString();
        // Makes the CSV file UTF-8, as it is decoded below.
        csv->UTF8 = true;
        ASSERT_TRUE(Export(*csv));
        const auto read = testsupport::SsconvertSheetsToCsv(xls->FileName);
        ASSERT_TRUE(read.ok && read.messages.isEmpty()) << read.messages.toStdString();
        ASSERT_EQ(read.outputs.size(), 1);
        if (testsupport::CalcAvailable()) {
            // An empty string means that Calc read the same values as ssconvert.
            EXPECT_EQ(testsupport::CalcDisagreement(xls->FileName, read.outputs), QString());
        }
        const QStringList rows = FilledRows(QString::fromUtf8(ReadFileBytes(csv->FileName)));
        // Without this count, two empty results would pass as equal.
        EXPECT_EQ(rows.size(), 20);
        EXPECT_EQ(FilledRows(read.outputs[0]), rows) << (fast ? "fast" : "standard");
    }
}

// Export → spreadsheet from the preview's menu writes the file of the pages shown.
TEST_F(ExportDriver, ThePreviewsExportMenuWritesASpreadsheet)
{
    if (!testsupport::SsconvertAvailable())
        GTEST_SKIP() << "ssconvert is needed";
    TfrxXLSExport xls(&owner);
    xls.ShowDialog = false;
    xls.ShowProgress = false;
    xls.FileName = dir.filePath(QStringLiteral("menu.xls"));
    report->PreviewOptions()->Modal = false;
    report->PreviewOptions()->Maximized = false;
    report->ShowPreparedReport();
    std::unique_ptr<TfrxPreviewForm> form(dynamic_cast<TfrxPreviewForm*>(report->PreviewForm()));
    ASSERT_NE(form, nullptr);
    QAction* chosen = nullptr;
    for (QAction* action : form->ExportPopup->actions())
        if (action->text() == xls.GetDescription() + QStringLiteral("..."))
            chosen = action;
    ASSERT_NE(chosen, nullptr);
    chosen->trigger();
    const auto read = testsupport::SsconvertSheetsToCsv(xls.FileName);
    ASSERT_TRUE(read.ok && read.messages.isEmpty()) << read.messages.toStdString();
    // The text must start right with the first id, so the data begins in the first cell of the
    // sheet. value(0) gives an empty string if there is no sheet, so the check fails without an
    // invalid access.
    EXPECT_TRUE(read.outputs.value(0).startsWith(QStringLiteral("1,客户1\n"))) << read.outputs.value(0).toStdString();
    EXPECT_TRUE(read.outputs.value(0).contains(QStringLiteral("20,客户20\n")));
}

// Chooses the filter's entry in the preview's export menu.
void ChooseFromExportMenu(TfrxReport& report, const TfrxCustomExportFilter& filter)
{
    // A failed assertion in this helper returns to the caller without ending the test, so callers
    // still have to check the file. The form is deleted on return, which lets a test call the
    // helper again with a new preview.
    report.PreviewOptions()->Modal = false;
    report.PreviewOptions()->Maximized = false;
    report.ShowPreparedReport();
    std::unique_ptr<TfrxPreviewForm> form(dynamic_cast<TfrxPreviewForm*>(report.PreviewForm()));
    ASSERT_NE(form, nullptr);
    QAction* chosen = nullptr;
    for (QAction* action : form->ExportPopup->actions())
        if (action->text() == filter.GetDescription() + QStringLiteral("..."))
            chosen = action;
    ASSERT_NE(chosen, nullptr) << filter.GetDescription().toStdString();
    chosen->trigger();
}

QStringList FilesIn(const QString& folder)
{
    QStringList files;
    // Hidden files and subfolders are included, so that leftovers of an export show up in the list
    // too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // Directory iteration has no fixed order; sorting lets callers compare lists by position.
    files.sort();
    return files;
}

// Export → HTML from the preview's menu: one file with every row, or one
// file per page with that page's rows; Tidy finds no error in either.
TEST_F(ExportDriver, ThePreviewsExportMenuWritesHtml)
{
    TfrxHTMLExport html(&owner);
    html.ShowDialog = false;
    html.ShowProgress = false;
    html.FileName = dir.filePath(QStringLiteral("html/orders.html"));
    // A folder of its own keeps the database file out of the listing below.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("html")));
    ChooseFromExportMenu(*report, html);
    const QString single = QString::fromUtf8(ReadFileBytes(html.FileName));
    EXPECT_TRUE(single.contains(QStringLiteral(">客户1<")) && single.contains(QStringLiteral(">客户20<")))
        << single.toStdString();
    // Three pages in one file have two breaks between them.
    EXPECT_EQ(single.count(QStringLiteral("class=\"page_break\"")), 2);

    html.Multipage = true;
    ChooseFromExportMenu(*report, html);
    // With Multipage the pages go to numbered files in orders.files, and orders.html stays as the
    // entry file.
    EXPECT_EQ(FilesIn(dir.filePath(QStringLiteral("html"))),
              QStringList({"orders.files/1.html", "orders.files/2.html", "orders.files/3.html", "orders.html"}));
    const QString third = QString::fromUtf8(ReadFileBytes(dir.filePath(QStringLiteral("html/orders.files/3.html"))));
    // Page 3 starts at row 15; row 14 is the last one of page 2.
    EXPECT_TRUE(third.contains(QStringLiteral(">客户15<")) && !third.contains(QStringLiteral(">客户14<")));
    for (const QString& file : {html.FileName, dir.filePath(QStringLiteral("html/orders.files/2.html"))}) {
        QProcess tidy;
        tidy.start(QStringLiteral("tidy"), {QStringLiteral("-e"), QStringLiteral("-q"), file});
        ASSERT_TRUE(testsupport::WaitForExit(tidy, 60));
        // tidy exits with 1 for warnings and 2 for errors, so warnings are accepted.
        EXPECT_LT(tidy.exitCode(), 2) << tidy.readAllStandardError().toStdString();
    }
}

// Export → JPEG from the preview's menu: a picture per page, or all pages
// in one, at the page's size.
TEST_F(ExportDriver, ThePreviewsExportMenuWritesJpegPictures)
{
    TfrxJPEGExport jpeg(&owner);
    jpeg.ShowDialog = false;
    jpeg.FileName = dir.filePath(QStringLiteral("orders.jpg"));
    // The page index here starts at 0, while the numbers in the picture names start at 1.
    const QPoint page = report->PreviewPages()->GetPageSize(0);
    ChooseFromExportMenu(*report, jpeg);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(QImage(dir.filePath(QStringLiteral("orders.%1.jpg").arg(i))).size(), QSize(page.x(), page.y())) << i;
    jpeg.SeparateFiles = false;
    ChooseFromExportMenu(*report, jpeg);
    // In one picture the pages stand below each other: the width stays and the height is three
    // times that of a page.
    EXPECT_EQ(QImage(jpeg.FileName).size(), QSize(page.x(), 3 * page.y()));
}

// Export → RTF from the preview's menu: one document of three sections that
// LibreOffice Writer reads as three pages with every order in its place.
TEST_F(ExportDriver, ThePreviewsExportMenuWritesRtf)
{
    if (testsupport::Soffice().isEmpty())
        GTEST_SKIP() << "soffice is not installed (scripts/install-deps.sh)";
    TfrxRTFExport rtf(&owner);
    rtf.ShowDialog = false;
    rtf.ShowProgress = false;
    rtf.FileName = dir.filePath(QStringLiteral("orders.rtf"));
    ChooseFromExportMenu(*report, rtf);
    const QByteArray document = ReadFileBytes(rtf.FileName);
    // Three sections need two separators, one between each pair of neighbours.
    EXPECT_EQ(document.count("\\sect\\sectd\r\n"), 2) << document.left(2000).toStdString();
    // The text form shows the rows and the PDF form the page count. The text filter names UTF8 so
    // that the decoding below fits.
    for (const char* format : {"txt:Text (encoded):UTF8", "pdf"})
        ASSERT_TRUE(testsupport::OfficeConvert(dir.filePath(QStringLiteral("profile")), QLatin1String(format),
                                               dir.path(), {rtf.FileName})
                        .finished);
    // Each report page starts a page in Writer.
    EXPECT_EQ(testsupport::PdfPageCount(dir.filePath(QStringLiteral("orders.pdf"))), 3);
    const QString text = QString::fromUtf8(ReadFileBytes(dir.filePath(QStringLiteral("orders.txt"))));
    QStringList customers;
    // The digits are matched greedily, so 客户12 is taken whole and not as 客户1.
    static const QRegularExpression customer(QStringLiteral("客户\\d+"));
    for (auto it = customer.globalMatch(text); it.hasNext();)
        customers << it.next().captured();
    QStringList expected;
    for (int i = 1; i <= 20; ++i)
        expected << QStringLiteral("客户%1").arg(i);
    // Comparing whole lists also catches a row that is repeated or out of order.
    EXPECT_EQ(customers, expected) << text.toStdString();
}

// A page file that cannot be written (its place is taken by a folder):
// the error is reported and the HTML set of the export before stays whole.
TEST_F(ExportDriver, AnHtmlSetThatCannotBeWrittenLeavesTheOldOne)
{
    auto html = TfrxHTMLExport::CreateNoRegister();
    html->ShowDialog = false;
    html->ShowProgress = false;
    html->Multipage = true;
    html->Navigator = true;
    html->FileName = dir.filePath(QStringLiteral("html/orders.html"));
    ASSERT_TRUE(Export(*html));
    const QString folder = dir.filePath(QStringLiteral("html"));
    const QStringList files = FilesIn(folder);
    // The four files of a multipage export plus one more that comes with Navigator.
    ASSERT_EQ(files.size(), 5);
    QStringList before;
    // Base64 turns arbitrary bytes into strings that compare exactly and print readably on a
    // mismatch.
    for (const QString& f : files)
        before << QString::fromLatin1(ReadFileBytes(folder + QLatin1Char('/') + f).toBase64());
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("html/orders.files/2.html"))));
    // A folder now holds the name of the second page's file, so that file can't be created.
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("orders.files/2.html")));

    // Two pages instead of three make the new set differ from the old one, so a partly replaced
    // set would show in the comparison.
    html->PageNumbers = QStringLiteral("1,3");
    // The export returns true here although a page failed; the error list is what tells of it.
    EXPECT_TRUE(Export(*html));
    ASSERT_FALSE(report->Errors().isEmpty());
    EXPECT_TRUE(report->Errors().last().contains(QStringLiteral("2.html"))) << report->Errors().last().toStdString();
    QStringList after;
    for (const QString& f : FilesIn(folder))
        after << QString::fromLatin1(ReadFileBytes(folder + QLatin1Char('/') + f).toBase64());
    // FilesIn lists files and not folders, so 2.html is absent from the second listing and its old
    // content has to go from the first. Both lists are sorted by name, so the remaining entries
    // line up, and an extra leftover file would make them differ.
    before.removeAt(files.indexOf(QStringLiteral("orders.files/2.html")));
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace vizadivive
