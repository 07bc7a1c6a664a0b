/*
 * Three tests build reports whose scripts run row by row over sample data for letter B. In each, a
 * page gets a data band and a memo, the memo's event names a script procedure, BuildLetters fills
 * and binds the datasets, and PrepareReport runs the script. The results are read back as the
 * texts of the prepared pages. The fixture swaps the program's message boxes for a recorder for as
 * long as a test runs. The last test also needs a live main window and a modal window, because it
 * checks in which order they end.
 */
#include "platform/widgets/dialogs.h"
#include "platform/runtime/process.h"
#include "platform/widgets/forms.h"
#include "shell/main_window.h"
#include "shell/program_startup.h"
#include "shell/sample_data_store.h"
#include "shell/shell_prompts.h"
#include "shell/zivurozuzidev_report.h"
#include "letter_store.h"
#include "zz_prepared_texts.h"
#include "test_support.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/report.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// A scripted ZivuroZuzidev template opened through the shell's port and
// built from the letter datasets the sample data makes: the script's main
// block runs, and the procedure bound to each row's memo by name gives the
// row its text.
namespace {

using namespace shell;
using namespace zivurozuzidev;

// Stands in for the shell's message display, so that a message is kept in a list and no window
// waits for a click.
class QuietPrompts : public ShellPrompts {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    QStringList messages;
};

class Boxes : public platform::TPromptService {
public:
    // Keeps only the text and answers OK at once, since a real modal box would hold up a test with
    // nobody there to close it. The caption and flags are dropped.
    int MessageBox(const QString& text, const QString&, quint32) override
    {
        shown << text;
        return platform::IDOK;
    }
    QStringList shown;
};

class ZzScriptedReport : public ::testing::Test, protected shelltest::TLetterStore {
protected:
    // Startup and shutdown run once around the whole suite, so program-wide state that a test
    // changes is still there for the next one.
    static void SetUpTestSuite() { ProgramStartup(); }
    static void TearDownTestSuite() { ProgramShutdown(); }

    void SetUp() override
    {
        auto boxes = std::make_unique<Boxes>();
        // The raw pointer is taken before the move, since the prompt service owns the object
        // afterwards and the tests still read its list.
        boxes_ = boxes.get();
        previousBoxes_ = platform::SetPromptService(std::move(boxes));
    }
    // The call returns the Boxes object as an owning pointer that nobody keeps, so it is destroyed
    // here and boxes_ must not be used after this.
    void TearDown() override { platform::SetPromptService(std::move(previousBoxes_)); }

    // The letters' tables from the fixture, each bound to the port's dataset
    // of its letter as the shell binds them.
    void BuildLetters(ZivuroZuzidevShellReport& port)
    {
        QFile fixture(testsupport::DataPath(QStringLiteral("zivurozuzidev/letters.json")));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        // The second test derives the store's file from this same name in the same folder, so the
        // two must change together.
        const QString samples = dir.filePath(QStringLiteral("samples.rls"));
        store->SaveText(samples, QString::fromUtf8(fixture.readAll()));
        BuildHooks hooks;
        // The table build calls this with a letter's number, which is also the index of its query.
        // The port only borrows the query: queries keeps it, and as the port is a local of the
        // test it is gone before the fixture's members are.
        hooks.rows = [this, &port](int letter) { port.BindDataSet(letter, queries[std::size_t(letter)].get()); };
        // The text is read back from the store, not passed on from the fixture, so the tables are
        // built from what was really saved.
        const BuildResult built = store->build_sample_tables(store->ReadStoredText(samples), hooks, prompts);
        ASSERT_FALSE(built.Stopped()) << built.message.toStdString();
    }

    QTemporaryDir dir;
    QuietPrompts prompts;
    Boxes* boxes_ = nullptr;
    std::unique_ptr<platform::TPromptService> previousBoxes_;
};

TEST_F(ZzScriptedReport, AScriptedTemplateBuildsFromTheLetterDatasetsWithItsEventsFiring)
{
    const QString templatePath = dir.filePath(QStringLiteral("scripted.rls"));
    {
        // The template as the designer saves it: a data band over letter B
        // with a memo whose OnBeforePrint names a procedure of the script.
        ZivuroZuzidevShellReport author;
        TRMReport& report = author.Report();
        // The report takes the page over and page is a plain pointer into it, usable only while
        // the report lives. The band and the memo below are handed to the page in the same way.
        auto* page = static_cast<TRMReportPage*>(
            report.Pages().Add(std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        page->SetName(QStringLiteral("Page1"));
        auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
        band->SetName(QStringLiteral("MasterData1"));
        band->SetDataSetName(QStringLiteral("B"));
        band->SetnmTop(20000);
        band->SetnmHeight(6000);
        // The memo is added to the page, not to the band. What places it in the band is its
        // position: it spans 20000 to 25000, inside the band's 20000 to 26000.
        auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetnmLeft(1000);
        memo->SetnmTop(20000);
        memo->SetnmWidth(40000);
        memo->SetnmHeight(5000);
        // Left alone, this expression would print the name as stored, such as "one". The upper
        // case in the expected texts therefore shows that the script replaced it.
        memo->Memo()->SetText(QStringLiteral("[B.\"name\"]"));
        // The link to the script is this string alone, so the procedure's name must be the same
        // here and in the script text.
        memo->EventPropVars()->SetVariable(QStringLiteral("OnBeforePrint"),
                                           platform::Variant(QStringLiteral("Memo1BeforePrint")));
        // Prefix is set only in main, so a row that starts with "row " proves main ran before the
        // rows were printed. For the first row the handler joins "row ", line number 1, a space
        // and the upper-cased "one" into "row 1 ONE".
        report.Script()->SetText(QStringLiteral("unit Report;\n"
                                                "var Prefix: String;\n"
                                                "procedure Memo1BeforePrint(Sender: TObject);\n"
                                                "begin\n"
                                                "  Memo1.Memo.Text := Prefix + IntToStr(_RM_Line) + ' '"
                                                " + UpperCase(GetValue('B.\"name\"'));\n"
                                                "end;\n"
                                                "procedure main;\n"
                                                "begin\n"
                                                "  Prefix := 'row ';\n"
                                                "end;\n"
                                                "end."));
        ASSERT_TRUE(report.SaveToFile(templatePath));
    }

    // A second port loads the file after the first is gone, so the script and the event binding
    // must have survived the save and the load to have an effect.
    ZivuroZuzidevShellReport port;
    ASSERT_TRUE(port.LoadFromFile(templatePath).Succeeded());
    BuildLetters(port);
    TRMReport& report = port.Report();
    report.SetShowProgress(false);
    ASSERT_TRUE(report.PrepareReport()) << report.ErrorMsg().toStdString();
    EXPECT_EQ(shelltest::PreparedTexts(report),
              QStringList({QStringLiteral("row 1 ONE"), QStringLiteral("row 2 TWO"), QStringLiteral("row 3 THREE"),
                           QStringLiteral("row 4 FOUR"), QStringLiteral("row 5 FIVE")}));
    // A message box raised during the load or the build would have been answered silently, so it
    // is caught here and its text is printed with the failure.
    EXPECT_TRUE(boxes_->shown.isEmpty()) << boxes_->shown.join(QLatin1Char('\n')).toStdString();
}

// A template's script reaches the letter's query through its dataset and
// reads it freely, but every change it tries is refused: the sample
// database keeps its bytes.
TEST_F(ZzScriptedReport, ScriptsReadTheLetterQueriesButChangeNothingInTheSampleTables)
{
    ZivuroZuzidevShellReport port;
    TRMReport& report = port.Report();
    auto* page = static_cast<TRMReportPage*>(
        report.Pages().Add(std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
    band->SetName(QStringLiteral("MasterData1"));
    band->SetDataSetName(QStringLiteral("B"));
    band->SetnmTop(20000);
    band->SetnmHeight(6000);
    auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
    memo->SetName(QStringLiteral("Memo1"));
    memo->SetnmTop(20000);
    // The longest expected line has 73 characters, the two refusals and "three", hence a far wider
    // memo than the 40000 of the other tests.
    memo->SetnmWidth(140000);
    memo->SetnmHeight(5000);
    memo->EventPropVars()->SetVariable(QStringLiteral("OnBeforePrint"),
                                       platform::Variant(QStringLiteral("Memo1BeforePrint")));
    // The first refusal ends its try block, so the statements after it are skipped and its message
    // lands in Tried. Cancel then leaves any edit that did get through before Delete is tried on
    // its own. The second message is appended after a slash and the row's name is read last, so
    // one line shows both refusals and that reading still works.
    report.Script()->SetText(QStringLiteral("unit Report;\n"
                                            "procedure Memo1BeforePrint(Sender: TObject);\n"
                                            "var D: TDataSet; Tried: String;\n"
                                            "begin\n"
                                            "  D := BRMDBDataSet.DataSet;\n"
                                            "  try\n"
                                            "    D.Edit;\n"
                                            "    D.FieldByName('name').AsString := 'changed';\n"
                                            "    D.Post;\n"
                                            "  except\n"
                                            "    on E: Exception do Tried := E.Message;\n"
                                            "  end;\n"
                                            "  D.Cancel;\n"
                                            "  try\n"
                                            "    D.Delete;\n"
                                            "  except\n"
                                            "    on E: Exception do Tried := Tried + '/' + E.Message;\n"
                                            "  end;\n"
                                            "  Memo1.Memo.Text := Tried + ' ' + D.FieldByName('name').AsString;\n"
                                            "end;\n"
                                            "procedure main;\n"
                                            "begin\n"
                                            "end;\n"
                                            "end."));
    BuildLetters(port);
    report.SetShowProgress(false);
    // This local hides the fixture's store pointer from here on, so BuildLetters is called first
    // and the lambda below captures the path.
    const QString store = SampleDataStore::StoreFileOf(dir.filePath(QStringLiteral("samples.rls")));
    const auto bytes = [&store] {
        QFile file(store);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    // The lambda gives an empty array when the file can't be opened. Without this check a wrong
    // path would compare empty with empty at the end and pass.
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(report.PrepareReport()) << report.ErrorMsg().toStdString();
    const QString refused = QStringLiteral("Cannot modify a read-only dataset/Cannot modify a read-only dataset ");
    EXPECT_EQ(shelltest::PreparedTexts(report),
              QStringList({refused + QStringLiteral("one"), refused + QStringLiteral("two"),
                           refused + QStringLiteral("three"), refused + QStringLiteral("four"),
                           refused + QStringLiteral("five")}));
    EXPECT_EQ(bytes(), before);
}

// A script that ends the program while its report builds under a modal
// window: the build stops, the report returns, the modal window ends as it
// would, and only then the main window closes.
TEST_F(ZzScriptedReport, TerminateStopsTheBuildAndClosesTheMainWindowAfterTheReport)
{
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    ShellServices services;
    services.prompts = std::make_unique<QuietPrompts>();
    // An exit the shell asks for does nothing here, so the test process outlives the end of the
    // main window.
    services.exitProcess = [](int) {};
    TfrmMain main(ShellEnvironment{exe, {}}, std::move(services));
    main.show();

    ZivuroZuzidevShellReport port;
    TRMReport& report = port.Report();
    auto* page = static_cast<TRMReportPage*>(
        report.Pages().Add(std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
    band->SetName(QStringLiteral("MasterData1"));
    band->SetDataSetName(QStringLiteral("B"));
    band->SetnmTop(20000);
    band->SetnmHeight(6000);
    auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
    memo->SetName(QStringLiteral("Memo1"));
    memo->SetnmTop(20000);
    memo->SetnmWidth(40000);
    memo->SetnmHeight(5000);
    memo->Memo()->SetText(QStringLiteral("[B.\"name\"]"));
    memo->EventPropVars()->SetVariable(QStringLiteral("OnBeforePrint"),
                                       platform::Variant(QStringLiteral("Memo1BeforePrint")));
    // Row 1 passes the condition untouched and prints the memo's own text, "one". Row 2 asks the
    // program to end from inside its handler.
    report.Script()->SetText(QStringLiteral("unit Report;\n"
                                            "procedure Memo1BeforePrint(Sender: TObject);\n"
                                            "begin\n"
                                            "  if _RM_Line = 2 then Application.Terminate;\n"
                                            "end;\n"
                                            "procedure main;\n"
                                            "begin\n"
                                            "end;\n"
                                            "end."));
    BuildLetters(port);
    report.SetShowProgress(false);

    platform::TForm dialog(nullptr);
    QStringList texts;
    bool mainShownAfterReport = false;
    // The zero timer fires only once ShowModal runs its event loop, so the whole build happens
    // under the modal window. The captured locals stay valid because ShowModal does not return
    // before the callback has set the result.
    QTimer::singleShot(0, [&] {
        report.PrepareReport();
        texts = shelltest::PreparedTexts(report);
        // Events run for 100 ms while the dialog is still open, which gives a main window that
        // closes too early the time to do so and be noticed.
        QTest::qWait(100);
        mainShownAfterReport = main.isVisible();
        dialog.SetModalResult(platform::mrOk);
    });
    // The result must be the one set in the callback. Another value would mean that the
    // termination had ended the dialog itself.
    EXPECT_EQ(dialog.ShowModal(), platform::mrOk);
    EXPECT_TRUE(platform::Terminated());
    // The build stops at its next check, still inside the handler that
    // asked: the second row's memo is not printed.
    EXPECT_EQ(texts, QStringList{QStringLiteral("one")});
    EXPECT_TRUE(mainShownAfterReport);
    // The main window needs running events to close, so this waits up to two seconds and goes on
    // as soon as it is hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }, 2000));
    // The flag belongs to the process, not to the fixture, and left set it would carry over into
    // later tests.
    platform::SetTerminated(false);
}

} // namespace
