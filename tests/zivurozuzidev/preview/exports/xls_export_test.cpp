/*
 * Builds reports in code, exports them through the spreadsheet filter and judges the workbook by
 * what independent programs read from it. Several tests follow one path: objects go onto a page of
 * the fixture, Export writes the file into a temporary folder, and Sheets turns it into cells,
 * styles and breaks to compare. Expected row and column numbers follow from a grid cut at the
 * objects' edges, in which gaps and page margins take rows and columns too. The tests on
 * cancelling, screen resolution, the launcher and the dialog look at files, bytes or recorded
 * calls instead.
 */
#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/core/engine/progress_form.h"
#include "zivurozuzidev/core/expressions/function_library.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/preview/exports/text_export.h"
#include "zivurozuzidev/preview/exports/xls_export.h"

#include "child_peak.h"
#include "export_pages.h"
#include "spreadsheet_reader.h"
#include "zz_orders_report.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

// The spreadsheet export: pages built in code exported and read back by
// ssconvert (values, sheets, breaks, merges, styles, margins), the rules
// that keep a workbook sound at the format's limits, the after-export
// steps, and the orders report exported whole.
namespace {

using namespace zivurozuzidev;
using testsupport::GnumericSheet;
using zztest::MakeMemo;

using TMemos = std::vector<std::unique_ptr<TRMMemoView>>;

// Gives each test its own folder and report fixture, so no file or page carries over to the next.
// A skip in SetUp also keeps the test body from running.
class XlsExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::SsconvertAvailable())
            GTEST_SKIP() << "ssconvert is needed";
    }

    QString Target(const QString& name = QStringLiteral("out.xls")) const { return folder.filePath(name); }

    // Exports every prepared page without a dialog and without opening the
    // file afterwards.
    QString Export(TRMXLSExport& filter, const QString& name = QStringLiteral("out.xls"))
    {
        // Both switches are set on every call, so a test about the dialog or about opening the
        // file has to call the filter itself instead of this helper.
        filter.SetShowDialog(false);
        filter.SetShowAfterExport(false);
        fixture.report->ExportTo(&filter, Target(name));
        return Target(name);
    }

    // The workbook's sheets as ssconvert reads them; a file it complains
    // about, or whose cells LibreOffice Calc reads otherwise, fails the test.
    QList<GnumericSheet> Sheets(const QString& file)
    {
        // The second reader runs first, but its failures do not stop this function, so the XML is
        // read in any case.
        SecondReader(file);
        const auto xml = testsupport::SsconvertToXml(file);
        EXPECT_TRUE(xml.ok) << xml.messages.toStdString();
        // Even a warning with a successful exit counts as a failure. On a failed conversion the
        // list comes back empty, which is why callers assert its size before they index into it.
        EXPECT_EQ(xml.messages, QString());
        return xml.ok ? testsupport::ReadGnumericXml(xml.outputs.value(0)) : QList<GnumericSheet>();
    }

    // LibreOffice Calc reads the cells ssconvert reads.
    static void SecondReader(const QString& file)
    {
        // Without Calc the comparison is left out silently and ssconvert remains the only reader.
        if (!testsupport::CalcAvailable())
            return;
        const auto csv = testsupport::SsconvertSheetsToCsv(file);
        EXPECT_TRUE(csv.ok) << csv.messages.toStdString();
        // An empty string means that both programs agree on the cells.
        EXPECT_EQ(testsupport::CalcDisagreement(file, csv.outputs), QString());
    }

    QTemporaryDir folder;
    zztest::TOutputFixture fixture;
};

// Five pages at two a sheet give sheets of 2, 2 and 1 pages. The null in the table marks the place
// on the third sheet that has no second page.
TEST_F(XlsExport, PagesStackIntoSheetsWithABreakAfterEachPage)
{
    fixture.AddPages(5);
    TRMXLSExport filter(nullptr);
    filter.SetPagesOfSheet(2);
    const QList<GnumericSheet> sheets = Sheets(Export(filter));
    ASSERT_EQ(sheets.size(), 3);
    const char* expected[3][2] = {{"P1", "P2"}, {"P3", "P4"}, {"P5", nullptr}};
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(sheets[s].name, QStringLiteral("Sheet%1").arg(s + 1));
        // The memo of each page stands at 10, 10: the first page's row 0
        // is its top margin, the memo fills row 1 and the next page starts
        // at row 2.
        EXPECT_EQ(sheets[s].Cell(1, 1)->text, expected[s][0]);
        if (expected[s][1] != nullptr) {
            EXPECT_EQ(sheets[s].Cell(3, 1)->text, expected[s][1]);
        }
        // A break after the row at the bottom of the sheet's first page.
        EXPECT_EQ(sheets[s].pageBreaks, QList<int>({2}));
        EXPECT_EQ(sheets[s].orientation, QStringLiteral("portrait"));
    }
}

TEST_F(XlsExport, CellsKeepTheirValuesLooksAndPlaces)
{
    TMemos memos;
    const auto add = [&memos](int left, int top, int width, int height, const char* text) {
        memos.push_back(MakeMemo(left, top, width, height, QString::fromUtf8(text)));
        return memos.back().get();
    };
    add(0, 0, 100, 20, "12.5")->SetExportAsNumber(true);
    // Asks for a number just like the cell before it, so only the comma decides that it stays
    // text.
    add(100, 0, 100, 20, "12,5")->SetExportAsNumber(true);
    add(200, 0, 100, 20, "=SUM(A1)");
    // The carriage return must not reach the cell: the two lines come back joined by a single line
    // feed, with wrapping turned on.
    TRMMemoView* wrapped = add(0, 20, 100, 40, "first\r\nsecond");
    wrapped->SetFillColor(platform::clWhite);
    // Spans 100 to 300, across the edge at 200 set by the memo above it, so it covers two columns
    // and has to come back as the merged range B2:C2.
    TRMMemoView* red = add(100, 20, 200, 40, "red");
    red->SetFillColor(platform::clRed);
    red->SetFrameVisible(true);
    red->SetHAlign(TRMHAlign::rmhRight);
    red->SetVAlign(TRMVAlign::rmvCenter);
    red->Font()->SetStyle(platform::fsBold);
    TRMPictureView picture;
    picture.NeedCreateName = false;
    picture.SetspBounds(0, 60, 100, 20);
    picture.SetFillColor(platform::clYellow);
    // Holds plain pointers beside the owning memos, so that the picture on the stack can join them
    // on one page.
    std::vector<TRMReportView*> views;
    for (const auto& memo : memos)
        views.push_back(memo.get());
    views.push_back(&picture);
    zztest::AddObjectsPage(fixture, views);

    TRMXLSExport filter(nullptr);
    // With images off the picture leaves only its fill behind, as the checks on row 2 expect.
    filter.SetExportImages(false);
    const QList<GnumericSheet> sheets = Sheets(Export(filter));
    ASSERT_EQ(sheets.size(), 1);
    const GnumericSheet& s = sheets[0];
    EXPECT_EQ(s.Cell(0, 0)->valueType, 40) << "12.5 is a number";
    EXPECT_EQ(s.Cell(0, 0)->text, "12.5");
    EXPECT_EQ(s.Cell(0, 1)->valueType, 60) << "12,5 is no number with \".\" as separator";
    EXPECT_EQ(s.Cell(0, 2)->valueType, 60) << "a text is never a formula";
    EXPECT_EQ(s.Cell(0, 2)->text, "=SUM(A1)");
    EXPECT_EQ(s.Cell(1, 0)->text, "first\nsecond");
    EXPECT_EQ(s.StyleAt(1, 0).attributes.value("WrapText"), "1");
    EXPECT_NE(s.StyleAt(1, 0).attributes.value("Shade"), "1") << "white is no fill";
    const auto redStyle = s.StyleAt(1, 1);
    EXPECT_EQ(redStyle.attributes.value("Shade"), "1");
    // Colours are read as hexadecimal channels of 16 bits, so full red is FFFF and not FF.
    EXPECT_EQ(redStyle.attributes.value("Back"), "FFFF:0:0");
    EXPECT_EQ(redStyle.attributes.value("HAlign"), "GNM_HALIGN_RIGHT");
    EXPECT_EQ(redStyle.attributes.value("VAlign"), "GNM_VALIGN_CENTER");
    EXPECT_EQ(redStyle.font.value("Bold"), "1");
    EXPECT_EQ(redStyle.borders.value("Top"), "1 0:0:0");
    EXPECT_TRUE(s.merges.contains("B2:C2")) << s.merges.join(' ').toStdString();
    // The picture without images: a yellow cell and nothing drawn.
    EXPECT_EQ(s.StyleAt(2, 0).attributes.value("Back"), "FFFF:FFFF:0");
    EXPECT_TRUE(s.objects.isEmpty());
    // A row of 20 pixels is 0.21 inches high.
    EXPECT_NEAR(s.RowPoints(0), 0.21 * 72, 0.1);
}

// The left and right edges are 0, 60, 100, 103, 105 and 200. At precision 1 they make five columns
// and "b", starting at 105, stands in column 4. At precision 10 the three edges around 100 become
// one, the columns start at 0, 60 and 100, and "b" moves to column 2.
TEST_F(XlsExport, PicturesAndPrecisionShapeTheGrid)
{
    TMemos memos;
    memos.push_back(MakeMemo(0, 0, 100, 20, "a"));
    memos.push_back(MakeMemo(105, 0, 95, 20, "b"));
    memos.push_back(MakeMemo(0, 20, 103, 20, "c"));
    TRMPictureView picture;
    picture.NeedCreateName = false;
    picture.SetspBounds(0, 40, 60, 30);
    picture.SetFillColor(platform::clBlue);
    std::vector<TRMReportView*> views = {memos[0].get(), memos[1].get(), memos[2].get(), &picture};
    zztest::AddObjectsPage(fixture, views);
    struct Case {
        int precision;
    };
    for (const Case c : {Case{1}, Case{10}}) {
        SCOPED_TRACE(c.precision);
        // A new filter for each pass keeps the first precision from leaking into the second; both
        // passes write to the same file name.
        TRMXLSExport filter(nullptr);
        filter.SetExportPrecision(c.precision);
        const QList<GnumericSheet> sheets = Sheets(Export(filter));
        ASSERT_EQ(sheets.size(), 1);
        ASSERT_EQ(sheets[0].objects.size(), 1) << "the picture";
        EXPECT_EQ(sheets[0].objects[0].imageType, "png");
        // At precision 1 the edges 100, 103 and 105 stay apart; at 10 they
        // merge into one.
        int textColumns = 0;
        // Counts the filled cells of row 0, where only "a" and "b" stand. The columns that "a"
        // covers beyond its first must be absent or empty, or the count would pass 2.
        for (int col = 0; col < 6; ++col)
            if (const auto* cell = sheets[0].Cell(0, col); cell != nullptr && !cell->text.isEmpty())
                ++textColumns;
        EXPECT_EQ(textColumns, 2);
        EXPECT_EQ(sheets[0].Cell(0, c.precision == 1 ? 4 : 2)->text, "b");
    }
}

// Margins are set in pixels at 96 to the inch and read back in points, less 0.18 inch. The top
// margin of 96 pixels becomes 0.82 inch or 59.04 points, the right one of 48 becomes 0.32 inch or
// 23.04 points, and the left one would fall below zero and is held at 0.
TEST_F(XlsExport, MarginsPaperAndOrientationComeFromThePage)
{
    TRMEndPage* page = fixture.AddPage({QStringLiteral("x")});
    page->PageOrientation = rmpoLandscape;
    page->PageSize = 9;
    page->SetspMargin(0, 0);
    page->SetspMargin(1, 96);
    page->SetspMargin(2, 48);
    page->SetspMargin(3, 0);
    TRMXLSExport filter(nullptr);
    const QList<GnumericSheet> sheets = Sheets(Export(filter));
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].orientation, "landscape");
    EXPECT_DOUBLE_EQ(sheets[0].margins.value("left"), 0) << "a margin below the spreadsheet's own edge is 0";
    EXPECT_NEAR(sheets[0].margins.value("top"), (1 - 0.18) * 72, 0.01);
    EXPECT_NEAR(sheets[0].margins.value("right"), (0.5 - 0.18) * 72, 0.01);
}

TEST_F(XlsExport, TheFormatsLimitsStartASheetOrLeaveColumnsOut)
{
    // 70 pages of 500 memos whose edges lie two pixels apart: 1,000 rows a
    // page.
    TMemos memos;
    // Each memo is 2 pixels high and the next starts 4 further down, so the 500 memos and 499
    // gaps, with the top margin, make the 1,000 rows. All 70 pages come to 70,000, and a 66th page
    // would already pass 65,536.
    for (int i = 0; i < 500; ++i)
        memos.push_back(MakeMemo(10, 10 + 4 * i, 20, 2, QString()));
    for (int p = 0; p < 70; ++p)
        zztest::AddMemoPage(fixture, memos);
    TMemos wide;
    // The same pattern turned sideways: 150 memos, 149 gaps and the left margin make 300 columns,
    // more than the 256 a sheet can hold.
    for (int i = 0; i < 150; ++i)
        wide.push_back(MakeMemo(4 * i + 1, 10, 2, 20, QStringLiteral("w")));
    zztest::AddMemoPage(fixture, wide);

    TRMXLSExport filter(nullptr);
    // More than the 71 pages prepared, so the page count starts no new sheet and only the row
    // limit can.
    filter.SetPagesOfSheet(100);
    const QString file = Export(filter);
    const auto csv = testsupport::SsconvertSheetsToCsv(file);
    ASSERT_TRUE(csv.ok) << csv.messages.toStdString();
    ASSERT_EQ(csv.outputs.size(), 2) << "the sheet passing 65,536 rows goes on in a second";
    if (testsupport::CalcAvailable()) {
        EXPECT_EQ(testsupport::CalcDisagreement(file, csv.outputs), QString());
    }
    // Line feeds in the CSV stand for rows. The lower bound below makes sure that the first sheet
    // was nearly filled and not cut off early.
    EXPECT_LE(csv.outputs[0].count(QLatin1Char('\n')), 65536);
    EXPECT_GT(csv.outputs[0].count(QLatin1Char('\n')), 60000);
    // The wide page comes last and so lands on the second sheet, which the note has to name.
    EXPECT_TRUE(fixture.report->LoadErrors().join('\n').contains("Sheet2")) << "the columns past 256 are noted";
}

TEST_F(XlsExport, AfterTheExportTheUsersHandlerRunsAndTheFileOpensOnce)
{
    // Stands in for the desktop so that no program is started. It records the file size at the
    // moment of opening, which later proves that the workbook was already complete by then.
    class TRecordingLauncher : public TRMShellLauncher {
    public:
        explicit TRecordingLauncher(QStringList& opened) : opened_(opened) {}
        bool OpenUrl(const QString& url) override
        {
            const QString file = QUrl(url).toLocalFile();
            opened_ << file + QLatin1Char('|') + QString::number(QFileInfo(file).size());
            return true;
        }
        bool StartDetached(const QString&, const QStringList&, const QString&) override { return false; }

    private:
        // A reference, because the launcher is handed over and can no longer be asked; the list
        // must outlive its installation.
        QStringList& opened_;
    };
    QStringList opened;
    auto previous = RMSetShellLauncher(std::make_unique<TRecordingLauncher>(opened));
    fixture.AddPages(2);
    // The option to open the file is left as the filter sets it up, so the openings recorded below
    // also pin that default.
    TRMXLSExport filter(nullptr);
    QStringList userCalls;
    filter.OnAfterExport = [&userCalls](const QString& name) { userCalls << name; };
    filter.SetShowDialog(false);
    // The second run with the same filter shows whether anything hooked onto the handler in the
    // first run stayed there; the user's handler would then be called more than twice in all.
    for (int run = 0; run < 2; ++run)
        fixture.report->ExportTo(&filter, Target());
    // Puts the earlier launcher back before the list it writes to goes out of scope, so that later
    // tests do not reach this one.
    RMSetShellLauncher(std::move(previous));
    EXPECT_EQ(userCalls, QStringList({Target(), Target()})) << "chained once per export, never twice";
    const qint64 size = QFileInfo(Target()).size();
    ASSERT_GT(size, 0);
    EXPECT_EQ(opened, QStringList({Target() + QLatin1Char('|') + QString::number(size),
                                   Target() + QLatin1Char('|') + QString::number(size)}));
}

// The file put there first serves as the witness: its text must survive, and a count of one file
// shows that no partial output was left next to it.
TEST_F(XlsExport, AStopWhileTheCellsAreWrittenKeepsTheOldFile)
{
    TMemos memos;
    for (int i = 0; i < 40; ++i)
        memos.push_back(MakeMemo(10, 10 + 20 * i, 100, 20, QStringLiteral("row %1").arg(i)));
    zztest::AddMemoPage(fixture, memos);
    QFile old(Target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Cancel as soon as the progress window says the cells are being written.
    QTimer watcher;
    // An interval of 0 fires on each pass of the event loop. The export blocks this function, so
    // the timer gets its turn only when the export itself processes events, and it has to be
    // started beforehand.
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        TRMProgressForm* form = RMActiveProgressForm();
        if (form != nullptr && form->Label2->Caption() == QLatin1String("Exporting Cells")) {
            QTest::mouseClick(static_cast<QPushButton*>(form->btnCancel->Widget()), Qt::LeftButton);
            // Stopping here presses the button once and also serves as the flag, checked below,
            // that the cell stage was reached.
            watcher.stop();
        }
    });
    watcher.start();
    TRMXLSExport filter(nullptr);
    Export(filter);
    EXPECT_FALSE(watcher.isActive()) << "the cells were reached";
    EXPECT_EQ(zztest::ReadAll(Target()), "old");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "no file left beside it";
}

// The export of the same page in a child process of this program whose
// screen has 144 pixels per inch.
TEST_F(XlsExport, TheScreensResolutionChangesNoByte)
{
    // Set only in the child, where it names the file to deliver. The same test body runs in both
    // processes, and this variable decides which part follows the export.
    const QString childOut = qEnvironmentVariable("KELVORA_XLS_DPI_CHILD");
    TMemos memos;
    memos.push_back(MakeMemo(13, 17, 117, 33, "分辨率"));
    memos.push_back(MakeMemo(130, 17, 51, 66, "12.5"));
    zztest::AddMemoPage(fixture, memos);
    TRMXLSExport filter(nullptr);
    const QString file = Export(filter);
    if (!childOut.isEmpty()) {
        QFile::remove(childOut);
        // The measured resolution goes into the file name, so the parent finds its file only if
        // the child really ran at 144. The copy is needed because the child's own temporary folder
        // goes away with its test.
        QFile::copy(file, childOut + QStringLiteral(".%1").arg(qRound(qApp->primaryScreen()->logicalDotsPerInch())));
        return;
    }
    // Without this the parent could itself run at another resolution, and equal bytes would prove
    // nothing about 96 against 144.
    EXPECT_EQ(qRound(qApp->primaryScreen()->logicalDotsPerInch()), 96);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELVORA_XLS_DPI_CHILD"), Target(QStringLiteral("child.xls")));
    // An offscreen screen of 144 pixels per inch, seen as such (not as a
    // scaled 96-pixel one).
    QFile screens(Target(QStringLiteral("screens.json")));
    ASSERT_TRUE(screens.open(QIODevice::WriteOnly));
    screens.write(R"({"screens": [{"name": "Screen144", "x": 0, "y": 0, "width": 1920, "height": 1080,
                                   "logicalDpi": 144, "logicalBaseDpi": 96}]})");
    // The child reads this file as it starts, so its contents have to be on disk by then.
    screens.close();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screens.fileName());
    env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    child.setProcessEnvironment(env);
    // The filter limits the child to this one test. There the variable is set, so it returns
    // before this point and starts no further process.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=XlsExport.TheScreensResolutionChangesNoByte")});
    ASSERT_TRUE(testsupport::WaitForExit(child, 120));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    const QByteArray childBytes = zztest::ReadAll(Target(QStringLiteral("child.xls.144")));
    ASSERT_FALSE(childBytes.isEmpty()) << "the child's screen had 144 pixels per inch";
    // Compares whole files, so anything in the workbook that changes from one run to the next
    // would fail here as well.
    EXPECT_EQ(childBytes, zztest::ReadAll(file));
}

TEST_F(XlsExport, TheDialogTakesItsOptionsAndWantsAFileName)
{
    fixture.AddPages(3);
    TRMXLSExport filter(nullptr);
    // Starts without a name so that the first click on OK has something to refuse.
    filter.FileName = QString();
    QString caption;
    bool refused = false;
    // Queued before ShowModal blocks, and run by the dialog's own event loop. An ASSERT in here
    // leaves only the lambda, not the test.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("btnOK"));
        QTest::mouseClick(ok, Qt::LeftButton);
        // Still visible after the click means that OK did not close the dialog.
        refused = dialog->isVisible();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("edtExportFileName"));
        QTest::keyClicks(name, QStringLiteral("/tmp/sheets.xls"));
        // The point near the left edge hits the check mark itself. The default is the centre of
        // the widget, which can lie beyond the label, where the click would do nothing.
        QTest::mouseClick(dialog->findChild<QCheckBox*>(QStringLiteral("chkWYB")), Qt::LeftButton, {}, QPoint(6, 8));
        auto* pages = dialog->findChild<QLineEdit*>(QStringLiteral("edPages"));
        // Selects the old number so that typing replaces it. The "x" has to be dropped, leaving 7.
        pages->selectAll();
        QTest::keyClicks(pages, QStringLiteral("7x"));
        QTest::mouseClick(dialog->findChild<QRadioButton*>(QStringLiteral("rbdPrintPages")), Qt::LeftButton, {},
                          QPoint(6, 8));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("edtPages")), QStringLiteral("2-3"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(filter.ShowModal(), 1);
    EXPECT_EQ(caption, "XLS 导出选项");
    EXPECT_TRUE(refused) << "no OK without a file name";
    EXPECT_EQ(filter.FileName, "/tmp/sheets.xls");
    EXPECT_EQ(filter.ExportPrecision(), 10) << "not what you see";
    EXPECT_EQ(filter.PagesOfSheet(), 7) << "digits only";
    EXPECT_FALSE(filter.ExportPageList().Contains(1));
    EXPECT_TRUE(filter.ExportPageList().Contains(2));
}

// Writes the same prepared pages as a workbook and as CSV and compares them row by row. The
// library has to be registered before the report is prepared, and the inner block destroys the
// report and both filters before the libraries are freed.
TEST(OrdersXls, TheWorkbookHoldsWhatTheCsvExportOfTheSamePagesHolds)
{
    if (!testsupport::SsconvertAvailable())
        GTEST_SKIP() << "ssconvert is needed";
    RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
    QTemporaryDir dir;
    {
        zztest::TOrdersReport orders(1000);
        ASSERT_TRUE(orders.report->PrepareReport()) << orders.report->ErrorMsg().toStdString();
        TRMXLSExport xls(nullptr);
        xls.SetShowDialog(false);
        xls.SetShowAfterExport(false);
        // Keeps all pages on one sheet, which the size check below requires, since only the first
        // sheet is compared.
        xls.SetPagesOfSheet(1000);
        orders.report->ExportTo(&xls, dir.filePath(QStringLiteral("orders.xls")));
        TRMCSVExport csv(nullptr);
        csv.SetShowDialog(false);
        orders.report->ExportTo(&csv, dir.filePath(QStringLiteral("orders.csv")));
    }
    RMFreeFunctionLibraries();
    const auto sheets = testsupport::SsconvertSheetsToCsv(dir.filePath(QStringLiteral("orders.xls")));
    ASSERT_TRUE(sheets.ok) << sheets.messages.toStdString();
    ASSERT_EQ(sheets.outputs.size(), 1);
    if (testsupport::CalcAvailable()) {
        EXPECT_EQ(testsupport::CalcDisagreement(dir.filePath(QStringLiteral("orders.xls")), sheets.outputs), QString());
    }
    QFile sheetCsv(dir.filePath(QStringLiteral("sheet.csv")));
    ASSERT_TRUE(sheetCsv.open(QIODevice::WriteOnly));
    sheetCsv.write(sheets.outputs[0].toUtf8());
    sheetCsv.close();
    // Row by row, the texts that are not empty.
    int exitCode = -1;
    // Drops empty cells and then rows without text, because the two layouts may place gaps
    // differently: a row of "", "a", "", "b" counts as "a", "b". Order still matters. The row
    // counts are compared first, since zip would stop at the shorter list without notice.
    const QString out = testsupport::RunTool(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, sys\n"
                        "def rows(name, encoding, delimiter):\n"
                        "    with open(name, encoding=encoding, newline='') as f:\n"
                        "        return [[c for c in r if c] for r in csv.reader(f, delimiter=delimiter) if any(r)]\n"
                        "a = rows(sys.argv[1], 'utf-8', ',')\n"
                        "b = rows(sys.argv[2], 'gbk', ';')\n"
                        "assert len(a) == len(b), (len(a), len(b))\n"
                        "for x, y in zip(a, b):\n"
                        "    assert x == y, (x, y)\n"
                        "print(len(a))\n"),
         dir.filePath(QStringLiteral("sheet.csv")), dir.filePath(QStringLiteral("orders.csv"))},
        &exitCode);
    // A failed assert in the script ends it with a nonzero code. The start value of -1 makes the
    // check fail too if no exit code was ever stored.
    EXPECT_EQ(exitCode, 0) << out.toStdString();
}

} // namespace
