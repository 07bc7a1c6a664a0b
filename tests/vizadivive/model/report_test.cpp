/*
 * Exercises the report template model against fixture files and small templates built in code:
 * loading, saving, passwords, inheritance, datasets, scripts, page geometry and options. The
 * typical path is bytes into a TfrxReport by LoadFromFile or LoadTemplate, a look at the objects
 * and error lines, then a save back to bytes that must match. File-based tests share the
 * ReportFiles fixture, which hooks a recording prompts object into a global pointer; expression
 * tests share ReportCalc, which compiles and runs a small script before the test body.
 * PrepareReport is driven by a stub engine that damages the template, so that the restore
 * afterwards can be checked. The global hooks (prompts, engine factory, environment variables) are
 * put back after use, because later tests in the process see them too.
 */
#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "test_support.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/engine_base.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// The name is taken as Latin-1, so fixture names are kept to plain ASCII such as "plain.fr3".
QString Fixture(const char* name)
{
    return testsupport::DataPath(QStringLiteral("vizadivive/report/") + QString::fromLatin1(name));
}

// Saves to memory instead of to a file, so a round trip can be compared byte for byte and the
// report's file name plays no part.
QByteArray Saved(TfrxReport& report)
{
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

// Answers the password dialog with a fixed text and counts the questions.
class PasswordPrompts : public TfrxModelPrompts {
public:
    // The question is counted before the answer is looked at, so a refused dialog counts too. An
    // empty answer returns false, which is what a test gets when it sets no answer.
    bool AskPassword(QString& password) override
    {
        ++asked;
        password = answer;
        return !answer.isEmpty();
    }
    // Collects one entry per message, not per error line, so tests can tell one message with
    // several lines from several messages.
    void ErrorMessage(const QString& text) override { shown << text; }

    QString answer;
    int asked = 0;
    QStringList shown;
};

// Members are destroyed in reverse order: the report goes first, while the directory, the prompts
// and the class registration it may rely on still exist. Keep the report declared last.
class ReportFiles : public ::testing::Test {
protected:
    // The model keeps a plain pointer to a member of this fixture. TearDown runs before the
    // members are destroyed, so the pointer is reset while the object is still alive.
    void SetUp() override { frxSetModelPrompts(&prompts); }
    void TearDown() override { frxSetModelPrompts(nullptr); }

    // Puts a fixture into the temporary directory under a chosen name and returns its path, for
    // tests that overwrite the file or need it beside other templates.
    QString Copy(const char* fixture, const QString& name)
    {
        const QString path = dir.filePath(name);
        testsupport::WriteFileBytes(path, testsupport::ReadFileBytes(Fixture(fixture)));
        return path;
    }

    // The list is built by a lambda called on the spot, since the registration takes its classes
    // at construction. TfrxUserDataSet is added to the streamed classes so that templates naming
    // it can be read.
    platform::TScopedClassRegistration registration{[] {
        std::vector<const platform::TClassInfo*> classes = frxStreamedClasses();
        classes.push_back(&TfrxUserDataSet::StaticClassInfo());
        return classes;
    }()};
    PasswordPrompts prompts;
    QTemporaryDir dir;
    TfrxReport report{nullptr};
};

} // namespace

// A name past the limit is one error line and a fresh unique name; a name of
// exactly the limit stays.
TEST_F(ReportFiles, ANameLongerThanTheLimitIsReplacedWithOneLine)
{
    // Exactly MaxComponentNameChars characters, the longest name that must still be accepted
    // unchanged.
    const QByteArray atLimit(platform::MaxComponentNameChars, 'K');
    // Two memos on one page: the first has a 100000-character name and a Height of 5, the second
    // has the name at the limit and no Height.
    const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport>\r\n"
                             "  <TfrxReportPage Name=\"Page1\">\r\n    <TfrxMemoView Name=\""
        + QByteArray(100000, 'M') + "\" Height=\"5\"/>\r\n    <TfrxMemoView Name=\"" + atLimit
        + "\"/>\r\n  </TfrxReportPage>\r\n</TfrxReport>\r\n";
    report.EngineOptions()->SetSilentMode(true);
    platform::TMemoryStream stream(bytes);
    report.LoadFromStream(stream);
    // The joined text is cut to 300 characters, because a failing run could otherwise print the
    // huge name.
    ASSERT_EQ(report.Errors().size(), 1) << report.Errors().join(u'\n').left(300).toStdString();
    EXPECT_EQ(report.Errors()[0], frxResources()
                                      .Get(QStringLiteral("xrNameTooLong"))
                                      .arg(platform::MaxComponentNameChars)
                                      .arg(QStringLiteral("Memo1")));
    TfrxComponent* renamed = report.FindObject(QStringLiteral("Memo1"));
    ASSERT_NE(renamed, nullptr);
    // The height identifies the renamed object as the first memo and shows that its other
    // attributes were still read after the name was replaced.
    EXPECT_EQ(renamed->Height(), 5);
    EXPECT_NE(report.FindObject(QString::fromLatin1(atLimit)), nullptr);
}

// One report object loads the three files in turn, so the test also proves that a load resets what
// the one before it set: compression from the second file must not show up when the third is
// saved.
TEST_F(ReportFiles, FixturesLoadAndSaveBackByteForByte)
{
    // Set before the loop because the prompt comes up during the load of password.fr3.
    prompts.answer = QStringLiteral("Pass");
    for (const char* name : {"plain.fr3", "gzip.fr3", "password.fr3"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = testsupport::ReadFileBytes(Fixture(name));
        ASSERT_FALSE(bytes.isEmpty());
        ASSERT_TRUE(report.LoadFromFile(Fixture(name)));
        EXPECT_EQ(report.FileName(), Fixture(name));
        EXPECT_EQ(report.Errors(), QStringList());
        EXPECT_EQ(Saved(report), bytes);
    }
    // The password file is last in the list, so the report still holds its password in plain form,
    // even after being saved.
    EXPECT_EQ(report.ReportOptions()->Password(), QStringLiteral("Pass"));
}

// Turning on compression for the plain template must give the very bytes of the gzip fixture, so
// nothing that varies between runs, such as a time stamp in the gzip header, may be written.
TEST_F(ReportFiles, GzipFixtureIsTheCompressedPlainOneAndAValidGzipFile)
{
    ASSERT_TRUE(report.LoadFromFile(Fixture("plain.fr3")));
    report.ReportOptions()->SetCompressed(true);
    const QString path = dir.filePath(QStringLiteral("out.fr3"));
    report.SaveToFile(path);
    EXPECT_EQ(testsupport::ReadFileBytes(path), testsupport::ReadFileBytes(Fixture("gzip.fr3")));
    // Runs the external gzip program in test mode. QProcess::execute returns a negative value when
    // the program can't be started, so the check also fails on a machine that lacks it.
    EXPECT_EQ(QProcess::execute(QStringLiteral("gzip"), {QStringLiteral("-t"), Fixture("gzip.fr3")}), 0);
}

// Checks a sample of what a load fills in: page order, page options, variables, report options, an
// event handler name and a dialog page.
TEST_F(ReportFiles, LoadedTemplateHasItsPagesOptionsAndLists)
{
    ASSERT_TRUE(report.LoadFromFile(Fixture("plain.fr3")));
    // The count includes the data page, which sits at index 0, so report and dialog pages start at
    // index 1.
    ASSERT_EQ(report.PagesCount(), 4);
    EXPECT_EQ(report.Pages(0)->Name(), QStringLiteral("Data"));
    auto* page2 = dynamic_cast<TfrxReportPage*>(report.FindObject(QStringLiteral("Page2")));
    ASSERT_NE(page2, nullptr);
    EXPECT_EQ(page2->Orientation(), poLandscape);
    EXPECT_EQ(page2->Width(), 1123);
    EXPECT_EQ(page2->PageCount(), 2);
    EXPECT_EQ(report.Variables().Count(), 3);
    EXPECT_EQ(report.ReportOptions()->Author(), QStringLiteral("Ana"));
    EXPECT_EQ(report.OnStartReport, QStringLiteral("ReportStart"));
    auto* dialog = dynamic_cast<TfrxDialogPage*>(report.FindObject(QStringLiteral("DialogPage1")));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ClientWidth(), 292);
    EXPECT_EQ(dialog->BorderStyle(), bsDialog);
}

// Four kinds of damaged or locked input must each fail in the same way: false returned, file name
// emptied, at least one error line. With the old name kept, a later save could overwrite a file
// whose content was never loaded.
TEST_F(ReportFiles, FailedLoadsClearTheFileNameSoNothingIsSavedOverTheFile)
{
    const QByteArray plain = testsupport::ReadFileBytes(Fixture("plain.fr3"));
    const QByteArray gzip = testsupport::ReadFileBytes(Fixture("gzip.fr3"));
    const QString decompress = frxResources().Get(QStringLiteral("clDecompressError"));
    // An empty errorPart means that some error line is enough; otherwise the joined lines must
    // contain that text.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString errorPart;
    };
    // Halving the file breaks the XML in the middle, while dropping 20 bytes also removes the gzip
    // trailer and the end of the data. The password file fails because prompts.answer is left
    // empty in this test.
    const Case cases[] = {
        {"cut-off XML", plain.left(plain.size() / 2), QString()},
        {"not XML", QByteArray("hello"), QString()},
        {"truncated gzip", gzip.left(gzip.size() - 20), decompress},
        {"wrong password", testsupport::ReadFileBytes(Fixture("password.fr3")),
         frxResources().Get(QStringLiteral("Invalid password"))},
    };
    report.EngineOptions()->SetNewSilentMode(simSilent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("bad.fr3"));
        ASSERT_TRUE(testsupport::WriteFileBytes(path, c.bytes));
        // A name is planted before each load, so the empty name afterwards proves that the failed
        // load cleared it and that it wasn't empty from the start.
        report.SetFileName(QStringLiteral("previous.fr3"));
        EXPECT_FALSE(report.LoadFromFile(path));
        EXPECT_EQ(report.FileName(), QString());
        EXPECT_FALSE(report.Errors().isEmpty());
        if (!c.errorPart.isEmpty()) {
            EXPECT_TRUE(report.Errors().join(u'\n').contains(c.errorPart)) << report.Errors().join(u'\n').toStdString();
        }
    }
    // A missing file is reported as false by default; with the second argument set to true the
    // same failure raises an exception instead.
    EXPECT_FALSE(report.LoadFromFile(dir.filePath(QStringLiteral("missing.fr3"))));
    EXPECT_THROW(report.LoadFromFile(dir.filePath(QStringLiteral("missing.fr3")), true), platform::Exception);
}

// Unknown elements do not fail a load: it returns true, keeps the file name and the page, and
// reports the trouble in one message at the end.
TEST_F(ReportFiles, ErrorLinesAreShownOnceTogetherAndTheLoadStands)
{
    const QString path = dir.filePath(QStringLiteral("unknown.fr3"));
    testsupport::WriteFileBytes(path,
                                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport>"
                                "<TfrxReportPage Name=\"Page1\"><TfrxNoSuchView Name=\"X\"/>"
                                "<TfrxNoSuchView Name=\"Y\"/></TfrxReportPage></TfrxReport>");
    EXPECT_TRUE(report.LoadFromFile(path));
    EXPECT_EQ(report.FileName(), path);
    ASSERT_EQ(prompts.shown.size(), 1);
    // The message is the clErrors heading, a CR LF and then the error lines.
    EXPECT_TRUE(prompts.shown[0].startsWith(frxResources().Get(QStringLiteral("clErrors")) + QStringLiteral("\r\n")));
    // Two elements of the same unknown class, X and Y, leave a single line, so equal errors are
    // merged.
    EXPECT_EQ(report.Errors().size(), 1) << report.Errors().join(u'\n').toStdString();
    EXPECT_NE(report.FindObject(QStringLiteral("Page1")), nullptr);
}

// A password typed once is remembered by the report object, so reloading doesn't ask again. A
// second report doesn't share that memory.
TEST_F(ReportFiles, PasswordIsAskedOnceWhileTheReportLivesAndNeverInThreadSafeMode)
{
    prompts.answer = QStringLiteral("Pass");
    ASSERT_TRUE(report.LoadFromFile(Fixture("password.fr3")));
    ASSERT_TRUE(report.LoadFromFile(Fixture("password.fr3")));
    EXPECT_EQ(prompts.asked, 1);

    TfrxReport threaded(nullptr);
    // In thread-safe mode the load must not open a dialog: without a password at hand it fails,
    // asks nothing and leaves the report with no pages.
    threaded.EngineOptions()->SetEnableThreadSafe(true);
    threaded.EngineOptions()->SetNewSilentMode(simSilent);
    EXPECT_FALSE(threaded.LoadFromFile(Fixture("password.fr3")));
    EXPECT_EQ(prompts.asked, 1);
    EXPECT_EQ(threaded.PagesCount(), 0);
    // HiddenPassword is the way to supply the password where no dialog may appear; the same load
    // then succeeds and the count of questions stays at 1.
    threaded.ReportOptions()->HiddenPassword = QStringLiteral("Pass");
    EXPECT_TRUE(threaded.LoadFromFile(Fixture("password.fr3")));
    EXPECT_EQ(prompts.asked, 1);
}

// The version set by the caller does not reach the file, which carries 5.6.1 whatever was set. The
// password is written scrambled, "Ab" becoming "7X", while the property keeps the plain text.
TEST_F(ReportFiles, SavingKeepsTheVersionAndScramblesThePassword)
{
    report.SetVersion(QStringLiteral("1.0"));
    report.ReportOptions()->SetPassword(QStringLiteral("Ab"));
    const QString text = QString::fromUtf8(Saved(report));
    EXPECT_TRUE(text.contains(QStringLiteral("Version=\"5.6.1\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("ReportOptions.Password=\"7X\""))) << text.toStdString();
    EXPECT_EQ(report.ReportOptions()->Password(), QStringLiteral("Ab"));
    // A control character must survive the round trip through scrambling as well, not just
    // printable text.
    EXPECT_EQ(frxUnscramblePassword(frxScramblePassword(QString(QChar(3)))), QString(QChar(3)));
}

// The load puts a new page named Data at index 0, so the template's own pages move up by one and
// the count of 3 includes it.
TEST_F(ReportFiles, ATemplateWithoutDataPageGainsOneFirstWithItsDialogComponents)
{
    ASSERT_TRUE(report.LoadFromFile(Fixture("no_data_page.fr3")));
    ASSERT_EQ(report.PagesCount(), 3);
    auto* data = dynamic_cast<TfrxDataPage*>(report.Pages(0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Name(), QStringLiteral("Data"));
    // Both components end up on the new page in the order Users1, Users2, with their positions
    // kept as the place where the designer shows them.
    ASSERT_EQ(data->Objects().size(), 2u);
    EXPECT_EQ(data->Objects()[0]->Name(), QStringLiteral("Users1"));
    EXPECT_EQ(data->Objects()[0]->Left(), 60);
    EXPECT_EQ(data->Objects()[1]->Name(), QStringLiteral("Users2"));
    EXPECT_EQ(data->Objects()[1]->Left(), 124);
    EXPECT_EQ(data->Objects()[1]->Top(), 20);
}

// A data page or a dialog component counts wherever it is in the tree, also
// when it was put there after it was made; a dataset no tree holds does not.
TEST(ReportDataPage, TheCheckFindsDataPagesAndDialogComponentsAnywhereInTheTree)
{
    // Each case gets a fresh report page holding one master data band, changes that tree through
    // build, and states whether CheckDataPage must add a page and which names must then be on it.
    struct Case {
        const char* name;
        std::function<void(TfrxReportPage& page, TfrxBand& band)> build;
        bool dataPageAdded;
        QStringList onDataPage;
    };
    // Lives through all the cases without an owner or parent. Its absence from the expected lists
    // shows that the check walks the report's tree and does not go by which datasets exist.
    TfrxUserDataSet heldAside(nullptr);
    const Case cases[] = {
        {"a dataset put on a band after it was made",
         [](TfrxReportPage&, TfrxBand& band) {
             auto* later = new TfrxUserDataSet(nullptr);
             later->SetName(QStringLiteral("Later"));
             later->SetParent(&band);
         },
         true,
         {QStringLiteral("Later")}},
        {"a dataset made on the page",
         [](TfrxReportPage& page, TfrxBand&) { (new TfrxUserDataSet(&page))->SetName(QStringLiteral("Made")); },
         true,
         {QStringLiteral("Made")}},
        {"a data page below a report page",
         [](TfrxReportPage& page, TfrxBand&) { new TfrxDataPage(&page); },
         false,
         {}},
        {"only a dataset no tree holds", [](TfrxReportPage&, TfrxBand&) {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report(nullptr);
        auto* page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        auto* band = new TfrxMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        c.build(*page, *band);
        // Called directly, without a load, so the trees built here in code are examined just as
        // they stand.
        report.CheckDataPage();
        auto* data = dynamic_cast<TfrxDataPage*>(report.Pages(0));
        // A data page nested below a report page already satisfies the check, so the count of top
        // pages stays at 1. In the other cases the new page makes it 2.
        EXPECT_EQ(report.PagesCount(), c.dataPageAdded ? 2 : 1);
        if (!c.dataPageAdded)
            continue;
        // The cast of page 0 is null unless the added page was put first, so this checks the
        // position as well as the type.
        ASSERT_NE(data, nullptr);
        QStringList names;
        for (TfrxComponent* object : data->Objects())
            names << object->Name();
        EXPECT_EQ(names, c.onDataPage);
    }
}

// Clearing the variables changes the content before saving over the same file, and a second report
// reads the result to show that nothing of the old content remains.
TEST_F(ReportFiles, SavingAFileReplacesItWhole)
{
    const QString path = Copy("plain.fr3", QStringLiteral("t.fr3"));
    ASSERT_TRUE(report.LoadFromFile(path));
    report.Variables().Clear();
    report.SaveToFile(path);
    TfrxReport again(nullptr);
    ASSERT_TRUE(again.LoadFromFile(path));
    EXPECT_EQ(again.Variables().Count(), 0);
    // The template is the sole file left in the directory, so a save may not leave a temporary or
    // backup file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.fr3")});
}

// The list holds pointers it doesn't own, so a deleted dataset has to drop out by itself;
// otherwise later lookups would touch freed memory.
TEST_F(ReportFiles, DataSetListFindsDatasetsByUserNameAndForgetsFreedOnes)
{
    auto* ds = new TfrxUserDataSet(nullptr);
    ds->SetUserName(QStringLiteral("Orders"));
    report.DataSets().Add(ds);
    EXPECT_EQ(report.GetDataset(QStringLiteral("orders")), ds);
    EXPECT_EQ(report.GetAlias(ds), QStringLiteral("Orders"));
    TfrxDataSet* found = nullptr;
    QString field;
    // The name before the dot selects the dataset, and the quoted part after it becomes the field
    // without its quotes: Orders."Total sum" gives Orders and Total sum.
    report.GetDatasetAndField(QStringLiteral("Orders.\"Total sum\""), found, field);
    EXPECT_EQ(found, ds);
    EXPECT_EQ(field, QStringLiteral("Total sum"));
    // Only ASCII letters fold: a name differing in another letter's case is
    // another dataset.
    auto* accented = new TfrxUserDataSet(nullptr);
    accented->SetUserName(QStringLiteral("Ärger"));
    report.DataSets().Add(accented);
    EXPECT_EQ(report.GetDataset(QStringLiteral("ärger")), nullptr);
    EXPECT_EQ(report.GetDataset(QStringLiteral("ÄRGER")), accented);
    delete accented;
    // Without quotes the text is not taken as a field reference. Both outputs are reset, so the
    // values left by the earlier call don't linger.
    report.GetDatasetAndField(QStringLiteral("Orders.Total"), found, field);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(field, QString());
    delete ds;
    // Zero means both datasets have gone from the list, the accented one deleted above and this
    // one.
    EXPECT_EQ(report.DataSets().Count(), 0);
}

TEST_F(ReportFiles, DatasetListsAndLookupsByName)
{
    // The shell's datasets belong to its window, not to the report.
    platform::TComponent window(nullptr);
    // Takes and returns the concrete pointer type through auto, so one helper serves both the
    // database and the user datasets.
    auto dataset = [&window](auto* ds, const char* name, bool enabled) {
        ds->SetUserName(QString::fromLatin1(name));
        ds->SetEnabled(enabled);
        return ds;
    };
    // The window is local to the test and goes before the fixture's report does. A and C are still
    // in the report's list at that moment, so the list must forget them.
    TfrxDBDataset* a = dataset(new TfrxDBDataset(&window), "A", true);
    TfrxDBDataset* b = dataset(new TfrxDBDataset(&window), "B", false);
    TfrxUserDataSet* c = dataset(new TfrxUserDataSet(&window), "C", true);
    report.DataSets().Add(a);
    report.DataSets().Add(c);
    auto names = [](const platform::TStringList& list) {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i)
            out << list.Strings(i);
        return out;
    };
    platform::TStringList list;
    // B was never added to the report's own list, so it is missing here for that reason, not for
    // being disabled.
    report.GetDataSetList(list);
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(list.Objects(1), c);
    // With true, just the database datasets are listed, which drops the user dataset C. The result
    // also shows that the list is emptied before it is filled.
    report.GetDataSetList(list, true);
    EXPECT_EQ(names(list), QStringList{QStringLiteral("A")});
    report.GetActiveDataSetList(list);
    // Checked by membership, since this list is drawn from the global datasets and neither its
    // order nor its full content is fixed here. B is left out because it is disabled.
    EXPECT_TRUE(names(list).contains(QStringLiteral("A")) && names(list).contains(QStringLiteral("C")));
    EXPECT_FALSE(names(list).contains(QStringLiteral("B")));

    // Names bind through the global list, whoever owns the dataset.
    auto* page = new TfrxReportPage(&report);
    // Lower-case "a" finds the dataset named A, as lookups ignore the case of ASCII letters.
    page->SetDataSetName(QStringLiteral("a"));
    EXPECT_EQ(page->DataSet(), a);
    auto* band = new TfrxMasterData(page);
    // Being disabled keeps B out of the active list but doesn't stop a band from binding to it by
    // name.
    band->SetDataSetName(QStringLiteral("B"));
    EXPECT_EQ(band->DataSet(), b);
    report.SetDataSetName(QStringLiteral("C"));
    EXPECT_EQ(report.DataSet(), c);

    // Kept to its own lists, the report offers and finds only those.
    report.EngineOptions()->SetUseGlobalDataSetList(false);
    report.EnabledDataSets().Add(b);
    report.GetActiveDataSetList(list);
    EXPECT_EQ(names(list), QStringList{QStringLiteral("B")});
    report.SetDataSetName(QStringLiteral("B"));
    EXPECT_EQ(report.DataSet(), nullptr);
    report.SetDataSetName(QStringLiteral("a"));
    EXPECT_EQ(report.DataSet(), a);
    // Deleting the dataset must clear both the list entry and the band's pointer to it, which was
    // bound above through the global list.
    delete b;
    EXPECT_EQ(report.EnabledDataSets().Count(), 0);
    EXPECT_EQ(band->DataSet(), nullptr);
}

// Covers how the paper, margin and column setters affect each other; the steps build on one
// another, so their order matters.
TEST(ReportPages, PaperMarginsAndColumns)
{
    TfrxReportPage page(nullptr);
    EXPECT_EQ(page.PaperSize(), 9);
    // Pixels at 96 per inch: 210 mm / 25.4 * 96 = 793.7, rounded to 794, and 297 mm gives 1122.5,
    // rounded to 1123.
    EXPECT_EQ(page.Width(), 794);
    EXPECT_EQ(page.Height(), 1123);

    page.SetDefaults();
    page.SetLeftMargin(5);
    // Turning the page swaps the paper sides and carries the margins round with them: the left
    // margin of 5 becomes the bottom one.
    page.SetOrientation(poLandscape);
    EXPECT_EQ(page.PaperWidth(), 297);
    EXPECT_EQ(page.BottomMargin(), 5);
    // Turning back must undo both changes exactly, so the 5 is on the left again and the top has
    // its 10.
    page.SetOrientation(poPortrait);
    EXPECT_EQ(page.LeftMargin(), 5);
    EXPECT_EQ(page.TopMargin(), 10);
    EXPECT_EQ(page.PaperWidth(), 210);

    page.SetLeftMargin(10);
    // The printable width is shared out: 210 - 10 - 10 = 190 mm, so two columns are 95 mm wide and
    // start at 0 and 95. The left margin was put back to 10 first to get even numbers.
    page.SetColumns(2);
    EXPECT_EQ(page.ColumnWidth(), 95);
    EXPECT_EQ(testsupport::Lines(*page.ColumnPositions()), (QStringList{QStringLiteral("0"), QStringLiteral("95")}));

    // A page count below one is raised to 1.
    page.SetPageCount(0);
    EXPECT_EQ(page.PageCount(), 1);

    // A width set by hand switches the paper size to 256, and choosing 256 explicitly must then
    // leave the width of 100 alone.
    page.SetPaperWidth(100);
    EXPECT_EQ(page.PaperSize(), 256);
    page.SetPaperSize(256);
    EXPECT_EQ(page.PaperWidth(), 100);
}

// With two columns a data band fills one of them, 95 mm, while a page header spans the full
// printable width of 190 mm.
TEST(ReportPages, AlignmentGivesDataBandsTheColumnWidthAndHeadersThePageWidth)
{
    TfrxReportPage page(nullptr);
    page.SetDefaults();
    page.SetColumns(2);
    auto* data = new TfrxMasterData(&page);
    auto* header = new TfrxPageHeader(&page);
    // The header keeps its left offset, so its width shrinks by the same 10 pixels and its right
    // edge still meets the margin.
    header->SetLeft(10);
    page.AlignChildren();
    // fr01cm converts millimetres to pixels and gives fractions, hence the small tolerance.
    EXPECT_NEAR(data->Width(), 95 * fr01cm, 1e-9);
    EXPECT_NEAR(header->Width(), 190 * fr01cm - 10, 1e-9);
    EXPECT_EQ(page.Width(), 794);
}

namespace {

// Gives the expression tests a report with one dataset, a set of variables and a script that has
// already run, so that Calc can be called straight away.
class ReportCalc : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; the script languages must be registered before
    // PrepareScript can compile anything.
    static void SetUpTestSuite() { fsInitializeScriptLanguages(); }
    void SetUp() override
    {
        names = new TfrxUserDataSet(nullptr);
        names->SetUserName(QStringLiteral("A"));
        // Stands in for real data: qty is 7 and other fields are Null, which lets a test see how
        // Calc converts Null.
        names->OnGetValue = [](const QString& field, platform::Variant& value) {
            value = field == QLatin1String("qty") ? platform::Variant(7) : platform::Variant::Null();
        };
        report.DataSets().Add(names);
        // Text variables are treated as expressions when read, so Sum5 yields 5. Lines is not a
        // valid expression and comes back as its own text.
        report.Variables().SetVariable(QStringLiteral("Sum5"), QStringLiteral("2 + 3"));
        report.Variables().SetVariable(QStringLiteral("Lines"), QStringLiteral("one\r\ntwo"));
        // Loop1 and Loop2 name each other, so evaluating either would go on for ever unless the
        // report notices. Defining them is harmless; only a read triggers the error.
        report.Variables().SetVariable(QStringLiteral("Loop1"), QStringLiteral("Loop2"));
        report.Variables().SetVariable(QStringLiteral("Loop2"), QStringLiteral("Loop1"));
        report.Variables().SetVariable(QStringLiteral("Number"), 12);
        report.ScriptText()->SetText(QStringLiteral("var Counter: Integer;\r\nbegin\r\n  Counter := 4;\r\nend."));
        ASSERT_TRUE(report.PrepareScript()) << report.Errors().join(u'\n').toStdString();
        // Compiling alone doesn't assign anything; running the main block is what gives Counter
        // its 4.
        report.Script().Execute();
        // The current object's name is put in front of error lines, which the failure test below
        // relies on.
        report.SetCurObject(QStringLiteral("Memo1"));
    }
    // The dataset has no owner, so the fixture deletes it. The report outlives it briefly and must
    // have dropped it from its list by then.
    void TearDown() override { delete names; }

    TfrxUserDataSet* names = nullptr;
    TfrxReport report{nullptr};
};

} // namespace

// One table covers the kinds of name Calc resolves: dataset fields, system names, report
// variables, script variables and functions. No engine runs here, so the system names show their
// idle values.
TEST_F(ReportCalc, NamesAndExpressions)
{
    struct Case {
        const char* expression;
        platform::Variant expected;
    };
    // Get evaluates what it finds and returns a value fit for arithmetic: Get('Sum5') + 1 is 5 + 1
    // = 6, and Get of the qty field gives 7 + 1 = 8.
    const Case cases[] = {
        {"A.\"qty\"", platform::Variant(7)},
        {"A.\"name\"", platform::Variant(0)}, // Null converted for the field's type
        {"Page#", platform::Variant(1)},
        {"TotalPages#", platform::Variant(0)},
        {"Line", platform::Variant(0)},
        {"Sum5", platform::Variant(5)},
        {"Lines", platform::Variant(QStringLiteral("one\r\ntwo"))},
        {"Number", platform::Variant(12)},
        {"Counter", platform::Variant(4)},
        {"Counter * 2", platform::Variant(8)},
        {"IIF(Counter > 3, 'big', 'small')", platform::Variant(QStringLiteral("big"))},
        {"Get('Sum5') + 1", platform::Variant(6)},
        {"Get('A.\"qty\"') + 1", platform::Variant(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(report.Calc(QString::fromUtf8(c.expression)), c.expected);
    }
    // None of the cases may leave an error line, including the Null field and the text that isn't
    // an expression.
    EXPECT_EQ(report.Errors(), QStringList());
}

TEST_F(ReportCalc, SetStoresAnExpressionAndUnknownNamesAreErrorLines)
{
    // Set stores the text 1 + 1 as it is, and the sum is worked out when Later is read, giving 2.
    report.Calc(QStringLiteral("Set('Later', '1 + 1')"));
    EXPECT_EQ(report.Calc(QStringLiteral("Later")), platform::Variant(2));
    // An unknown name in Get is no exception: the result is Null and one error line names the
    // missing variable.
    EXPECT_TRUE(report.Calc(QStringLiteral("Get('Nowhere')")).IsNull());
    EXPECT_EQ(report.Errors(),
              QStringList{frxResources().Get(QStringLiteral("clUnknownVar")) + QStringLiteral(" Nowhere")});
}

TEST_F(ReportCalc, FailuresRaiseWithTheObjectNameAndAreListedOnce)
{
    // Three different failures: a syntax error, variables that refer to each other, and a division
    // at run time. All of them raise and are listed with the current object's name in front.
    for (const char* bad : {"1 +", "Loop1", "1 / 0"}) {
        SCOPED_TRACE(bad);
        // The error lines pile up in the report, so they are emptied for each expression to keep
        // the checks apart.
        report.Errors().clear();
        EXPECT_THROW(report.Calc(QString::fromUtf8(bad)), platform::Exception);
        ASSERT_FALSE(report.Errors().isEmpty());
        EXPECT_TRUE(report.Errors().last().startsWith(QStringLiteral("Memo1: ")))
            << report.Errors().last().toStdString();
    }
    report.Errors().clear();
    // With this option a division by zero neither raises nor leaves a line.
    report.EngineOptions()->SetIgnoreDevByZero(true);
    EXPECT_NO_THROW(report.Calc(QStringLiteral("1 / 0")));
    EXPECT_EQ(report.Errors(), QStringList());
    try {
        // With the second argument set to true the exception text starts with the clErrorInExp
        // message, and nothing is added to the error lines.
        report.Calc(QStringLiteral("1 +"), true);
        // Reached only if Calc returned normally, so a missing exception is reported as a failure.
        ADD_FAILURE();
    } catch (const platform::Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(frxResources().Get(QStringLiteral("clErrorInExp"))));
    }
    EXPECT_EQ(report.Errors(), QStringList());
}

// The division fails while the condition is being worked out. IIF then returns Null, not one of
// its branches, and the caller gets no exception, but the error line stays as the trace of it.
TEST_F(ReportCalc, IifSwallowsItsErrorButKeepsTheLine)
{
    EXPECT_TRUE(report.Calc(QStringLiteral("IIF(Counter / 0 > 1, 1, 2)")).IsNull());
    EXPECT_EQ(report.Errors().size(), 1);
}

// Both failures make PrepareScript return false with one line: first a broken assignment, then a
// language that isn't registered. The lines are cleared in between so that each count stands
// alone.
TEST(ReportScript, CompileErrorsAndUnknownLanguagesAreErrorLines)
{
    fsInitializeScriptLanguages();
    TfrxReport report(nullptr);
    report.ScriptText()->SetText(QStringLiteral("begin\r\n  x := ;\r\nend."));
    EXPECT_FALSE(report.PrepareScript());
    ASSERT_EQ(report.Errors().size(), 1);
    report.Errors().clear();
    report.SetScriptLanguage(QStringLiteral("Klingon"));
    EXPECT_FALSE(report.PrepareScript());
    ASSERT_EQ(report.Errors().size(), 1);
    EXPECT_TRUE(report.Errors()[0].contains(QStringLiteral("Language 'Klingon' not found")))
        << report.Errors()[0].toStdString();
}

// Of the three calls, the first is skipped because the report isn't running, the second is forced
// by true, and the third has an empty handler name. That leaves Hits at 1.
TEST(ReportScript, NotifyEventsRunOnlyWhenAskedOrRunning)
{
    fsInitializeScriptLanguages();
    TfrxReport report(nullptr);
    report.ScriptText()->SetText(QStringLiteral("var Hits: Integer;\r\nprocedure Hit(Sender: Variant);\r\nbegin\r\n  "
                                                "Hits := Hits + 1;\r\nend;\r\n\r\nbegin\r\nend."));
    ASSERT_TRUE(report.PrepareScript()) << report.Errors().join(u'\n').toStdString();
    report.DoNotifyEvent(&report, QStringLiteral("Hit"));
    report.DoNotifyEvent(&report, QStringLiteral("Hit"), true);
    report.DoNotifyEvent(&report, QString(), true);
    EXPECT_EQ(report.Calc(QStringLiteral("Hits")), platform::Variant(1));
}

// Without a file name the settings live in the registry store; once one is set, GetIniFile hands
// out a plain file object instead. Each call gives the caller a new object to own.
TEST(ReportSettings, RegistryPathsAndIniFiles)
{
    TfrxReport report(nullptr);
    EXPECT_NE(dynamic_cast<platform::TRegistryIniFile*>(report.GetIniFile().get()), nullptr);
    QTemporaryDir dir;
    report.SetIniFile(dir.filePath(QStringLiteral("designer.ini")));
    const std::unique_ptr<platform::TCustomIniFile> ini = report.GetIniFile();
    EXPECT_EQ(dynamic_cast<platform::TRegistryIniFile*>(ini.get()), nullptr);
    EXPECT_EQ(ini->FileName(), report.IniFile());
    // The trailing slash lets callers append a file name directly.
    EXPECT_TRUE(TfrxReport::GetApplicationFolder().endsWith(u'/'));
}

namespace {

// An engine whose run changes the template, as scripts and builds do.
class ChangingEngine : public TfrxCustomEngine {
public:
    explicit ChangingEngine(TfrxReport* report) : TfrxCustomEngine(report), report_(report) {}
    void EndPage() override {}
    void NewColumn() override {}
    void NewPage() override {}
    void ShowBand(TfrxComponent*) override {}
    void ShowBand(TfrxBandClass) override {}
    double HeaderHeight() override { return 0; }
    double FooterHeight() override { return 0; }
    double FreeSpace() override { return 0; }
    platform::Variant GetAggregateValue(const QString&, const QString&, TfrxComponent*, int) override
    {
        return platform::Variant::Null();
    }
    // Removes a page and the variables, changes that PrepareReport must undo when it has finished.
    // Returning true makes the run count as a success.
    bool Run(bool, bool, TfrxComponent*) override
    {
        ++runs;
        delete report_->FindObject(QStringLiteral("Page2"));
        report_->Variables().Clear();
        return true;
    }
    // Static because the report creates the engine through the factory and the test never holds
    // the object. A test has to reset it before counting.
    inline static int runs = 0;

private:
    TfrxReport* report_;
};

} // namespace

// The template is saved before and after a run whose engine deletes a page and clears the
// variables; equal bytes prove that the whole template was restored.
TEST_F(ReportFiles, PrepareReportRestoresTheTemplateByteForByte)
{
    fsInitializeScriptLanguages();
    // The factory is installed just around the construction of this report, which is when the
    // engine is made, and removed at once so that other reports get none.
    frxSetEngineFactory([](TfrxReport* r) { return std::make_unique<ChangingEngine>(r); });
    TfrxReport withEngine(nullptr);
    frxSetEngineFactory(nullptr);
    ASSERT_TRUE(withEngine.LoadFromFile(Fixture("plain.fr3")));
    // Done before the first save, so the replaced script belongs to the state that must come back.
    withEngine.ScriptText()->SetText(QStringLiteral("begin\r\nend."));
    const QByteArray before = Saved(withEngine);
    int ended = 0;
    withEngine.OnEndDoc = [&ended](TfrxReport*) { ++ended; };
    ChangingEngine::runs = 0;
    EXPECT_TRUE(withEngine.PrepareReport()) << withEngine.Errors().join(u'\n').toStdString();
    EXPECT_EQ(ChangingEngine::runs, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Saved(withEngine), before);
    // Putting the template back must not affect the file name, although it involves reading it in
    // again.
    EXPECT_EQ(withEngine.FileName(), Fixture("plain.fr3"));
}

// Shows the order of the checks: a missing dataset stops the run before OnBeginDoc, while a
// missing engine is noticed only after it.
TEST_F(ReportFiles, PrepareReportStopsAtAMissingDatasetOrWithoutAnEngine)
{
    fsInitializeScriptLanguages();
    report.EngineOptions()->SetNewSilentMode(simSilent);
    // An entry without a dataset, given just a name, stands for a template whose dataset is not
    // present in the program.
    report.DataSets().Add(nullptr);
    report.DataSets().Items(0)->SetDataSetName(QStringLiteral("Gone"));
    int begun = 0;
    report.OnBeginDoc = [&begun](TfrxReport*) { ++begun; };
    EXPECT_FALSE(report.PrepareReport());
    EXPECT_EQ(begun, 0);
    EXPECT_EQ(report.Errors(),
              QStringList{
                  platform::Format(frxResources().Get(QStringLiteral("clDSNotExist")), {QStringLiteral("Gone")})});
    // With the bad entry gone the run gets as far as OnBeginDoc and then fails, since this report
    // was made without an engine factory.
    report.DataSets().Clear();
    EXPECT_FALSE(report.PrepareReport());
    EXPECT_EQ(begun, 1);
    // One line, not two: the error from the first attempt was cleared when the second began.
    EXPECT_EQ(report.Errors().size(), 1);
}

// Saving an inherited template writes back just its own file content, although the report holds
// the objects of its parents too. The same report loads all three, so the parents of one load must
// not stay for the next.
TEST_F(ReportFiles, InheritedTemplatesLoadTheirParentsAndSaveBackByteForByte)
{
    for (const char* name : {"parent.fr3", "child.fr3", "grandchild.fr3"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(report.LoadFromFile(Fixture(name)));
        EXPECT_EQ(report.Errors(), QStringList());
        EXPECT_EQ(Saved(report), testsupport::ReadFileBytes(Fixture(name)));
    }
    // The grandchild: the title is its own, the band its parent's, the memo
    // its grandparent's; the parents are kept as report objects.
    EXPECT_FALSE(report.FindObject(QStringLiteral("ReportTitle1"))->IsAncestor());
    EXPECT_TRUE(report.FindObject(QStringLiteral("MasterData1"))->IsAncestor());
    EXPECT_TRUE(report.FindObject(QStringLiteral("Logo"))->IsAncestor());
    ASSERT_NE(report.ParentReportObject(), nullptr);
    ASSERT_NE(report.ParentReportObject()->ParentReportObject(), nullptr);
    // The chain has two parents above the grandchild, and the topmost one has none.
    EXPECT_EQ(report.ParentReportObject()->ParentReportObject()->ParentReportObject(), nullptr);
    auto* page = dynamic_cast<TfrxReportPage*>(report.ParentReportObject()->FindObject(QStringLiteral("Page1")));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PaperSize(), 256);
    EXPECT_EQ(report.Variables().Count(), 2);

    // Cutting the tie to the parent keeps the inherited objects but makes them the report's own,
    // so the ancestor flag goes.
    report.SetParentReport(QString());
    EXPECT_EQ(report.ParentReportObject(), nullptr);
    EXPECT_FALSE(report.FindObject(QStringLiteral("Logo"))->IsAncestor());
}

// A template whose parents lead back to itself must end in an error line, not in endless loading.
// The returned value isn't checked.
TEST_F(ReportFiles, AParentChainThatComesBackIsRefused)
{
    report.EngineOptions()->SetNewSilentMode(simSilent);
    report.LoadFromFile(Fixture("loop_a.fr3"));
    EXPECT_TRUE(report.Errors().join(u'\n').contains(QStringLiteral("leads back")))
        << report.Errors().join(u'\n').toStdString();
}

// Templates t0 … t7, each inheriting from the one before and adding its own
// page; a handler serves them by name and counts the reads.
TEST_F(ReportFiles, ALongParentChainReadsEachTemplateOnce)
{
    const int levels = 8;
    for (int i = 0; i < levels; ++i) {
        // The first template has no parent attribute, and each later one names the template before
        // it, so t3 inherits from t2.
        const QString parent = i == 0 ? QString() : QStringLiteral(" ParentReport=\"t%1.fr3\"").arg(i - 1);
        // The parent text is filled in first because arg replaces the lowest numbered place;
        // swapping the two calls would put the number into the root element.
        testsupport::WriteFileBytes(
            dir.filePath(QStringLiteral("t%1.fr3").arg(i)),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport%1>\n"
                           "  <TfrxReportPage Name=\"Page%2\"/>\n</TfrxReport>\n")
                .arg(parent)
                .arg(i)
                .toUtf8());
    }
    QMap<QString, int> reads;
    // The handler loads into the report it is given, which is not the one the test holds, and the
    // parent of that report is then fetched through the handler in its turn.
    report.OnLoadTemplate = [this, &reads](TfrxReport* into, const QString& name) {
        ++reads[name];
        into->LoadFromFile(dir.filePath(name));
    };
    ASSERT_TRUE(report.LoadFromFile(dir.filePath(QStringLiteral("t7.fr3"))));
    EXPECT_EQ(report.Errors(), QStringList());
    QMap<QString, int> once;
    // The count stops before t7, as the test loads that file itself and the handler never sees it.
    // The others, t0 to t6, must be read once each.
    for (int i = 0; i < levels - 1; ++i)
        once[QStringLiteral("t%1.fr3").arg(i)] = 1;
    EXPECT_EQ(reads, once);

    // Every level keeps its parent and its own objects; what came from
    // above is flagged, and each parent's script is the next one's parent.
    const TfrxReport* level = &report;
    // Walks from t7 up to t0, with own as the number of the level. At t7 there are pages 0 to 7
    // plus the data page, so 9 or own + 2, and all but Page7 are flagged as inherited.
    for (int own = levels - 1; own >= 0; --own) {
        SCOPED_TRACE(own);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->PagesCount(), own + 2); // with the data page
        for (int i = 0; i <= own; ++i) {
            TfrxComponent* page = level->FindObject(QStringLiteral("Page%1").arg(i));
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->IsAncestor(), i < own);
        }
        const TfrxReport* parent = level->ParentReportObject();
        if (parent != nullptr) {
            EXPECT_EQ(const_cast<TfrxReport*>(level)->Script().Parent(), &const_cast<TfrxReport*>(parent)->Script());
        }
        level = parent;
    }
    // After t0 there is no further parent, so the chain is exactly as long as the number of
    // templates.
    EXPECT_EQ(level, nullptr);
}

// A child of two templates that name each other as parent: the load ends
// with one error line in one message, whether files or a handler serve them.
TEST_F(ReportFiles, AParentChainThatEntersALoopIsOneErrorLine)
{
    Copy("loop_a.fr3", QStringLiteral("loop_a.fr3"));
    Copy("loop_b.fr3", QStringLiteral("loop_b.fr3"));
    testsupport::WriteFileBytes(dir.filePath(QStringLiteral("child.fr3")),
                                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<TfrxReport ParentReport=\"loop_a.fr3\">\n</TfrxReport>\n");
    // The loop check has to work on both ways of finding a parent: relative to the file, and
    // through OnLoadTemplate.
    for (const bool handler : {false, true}) {
        SCOPED_TRACE(handler ? "handler" : "files");
        prompts.shown.clear();
        int reads = 0;
        report.OnLoadTemplate = nullptr;
        if (handler) {
            report.OnLoadTemplate = [this, &reads](TfrxReport* into, const QString& name) {
                // If the loop went unnoticed, this would stop it at the tenth read: the assertion
                // returns from the handler without loading, so the test fails instead of running
                // on.
                ASSERT_LT(++reads, 10);
                into->LoadFromFile(dir.filePath(name));
            };
        }
        report.LoadFromFile(dir.filePath(QStringLiteral("child.fr3")));
        ASSERT_EQ(report.Errors().size(), 1) << report.Errors().join(u'\n').toStdString();
        EXPECT_TRUE(report.Errors()[0].contains(QStringLiteral("leads back"))) << report.Errors()[0].toStdString();
        EXPECT_EQ(prompts.shown.size(), 1) << prompts.shown.join(u'\n').toStdString();
    }
}

// All of these options are written to the template, but on loading some are left at the receiving
// report's own values. The report that loads here is new, so those show as its defaults.
TEST_F(ReportFiles, OptionsTravelInTheTemplateButTheCallersSettingsStay)
{
    // The two bits add up to 5, the number looked for in the saved text below.
    report.PreviewOptions()->Buttons = 1 | 4;
    report.PreviewOptions()->OutlineVisible = true;
    report.PreviewOptions()->Modal = false;
    report.PrintOptions()->Copies = 3;
    report.PrintOptions()->PrintPages = ppEven;
    report.EngineOptions()->SetDoublePass(true);
    report.EngineOptions()->SetMaxMemSize(99);
    report.ReportOptions()->SetConnectionName(QStringLiteral("main"));
    const QByteArray bytes = Saved(report);
    const QString text = QString::fromUtf8(bytes);
    for (const char* attribute : {"PreviewOptions.Buttons=\"5\"", "PreviewOptions.Modal=\"False\"",
                                  "PrintOptions.Copies=\"3\"", "PrintOptions.PrintPages=\"ppEven\"",
                                  "EngineOptions.DoublePass=\"True\"", "ReportOptions.ConnectionName=\"main\""})
        EXPECT_TRUE(text.contains(QLatin1String(attribute))) << attribute << "\n" << text.toStdString();

    TfrxReport other(nullptr);
    platform::TMemoryStream stream(bytes);
    ASSERT_TRUE(other.LoadTemplate(stream));
    EXPECT_EQ(other.Errors(), QStringList());
    EXPECT_TRUE(other.PreviewOptions()->OutlineVisible); // the template's
    EXPECT_TRUE(other.PreviewOptions()->Modal); // the caller's
    // Buttons was saved as 5 and MaxMemSize was 99 in the source, yet the loading report keeps its
    // 4095 and 10, while Copies and DoublePass are taken over.
    EXPECT_EQ(other.PreviewOptions()->Buttons, 4095);
    EXPECT_EQ(other.PrintOptions()->Copies, 3);
    EXPECT_TRUE(other.EngineOptions()->DoublePass());
    EXPECT_EQ(other.EngineOptions()->MaxMemSize(), 10);
    EXPECT_EQ(other.ReportOptions()->ConnectionName(), QStringLiteral("main"));
}

// The child lies in a subdirectory and its parent one level up, so the path must gain a step
// upwards when it is made relative.
TEST_F(ReportFiles, AnAbsoluteParentIsSavedRelativeToTheFile)
{
    QDir(dir.path()).mkpath(QStringLiteral("sub"));
    const QString parent = Copy("parent.fr3", QStringLiteral("parent.fr3"));
    // The file name is set first, so the report has a place of its own before the parent is
    // attached.
    report.SetFileName(dir.filePath(QStringLiteral("sub/child.fr3")));
    report.SetParentReport(parent);
    ASSERT_NE(report.ParentReportObject(), nullptr);
    report.SaveToFile(dir.filePath(QStringLiteral("sub/child.fr3")));
    // Saving changes the property itself, not just the text in the file, and writes a backslash.
    // The load that follows shows that this form is also resolved where paths use slashes.
    EXPECT_EQ(report.ParentReport(), QStringLiteral("..\\parent.fr3"));
    TfrxReport again(nullptr);
    ASSERT_TRUE(again.LoadFromFile(dir.filePath(QStringLiteral("sub/child.fr3"))));
    EXPECT_TRUE(again.FindObject(QStringLiteral("Logo"))->IsAncestor());
}

namespace {

// Colours hold red in the lowest byte, so 0x0000FF is red. The rectangle is left, top, right,
// bottom, and so covers the whole bitmap.
std::unique_ptr<platform::TBitmap> RedSquare(int size)
{
    auto bitmap = std::make_unique<platform::TBitmap>();
    bitmap->SetSize(size, size);
    bitmap->Canvas()->Brush()->SetColor(0x0000FF);
    bitmap->Canvas()->FillRect({0, 0, size, size});
    return bitmap;
}

} // namespace

// With Info set before loading, only the author, description, version and picture are taken from
// the stream; the pages and the report's name are passed over.
TEST_F(ReportFiles, InfoLoadsOnlyTheDescriptiveOptions)
{
    // The page gives the saved template something to skip, which makes the zero page count further
    // down meaningful.
    new TfrxReportPage(&report);
    report.CheckDataPage();
    TfrxReportOptions& options = *report.ReportOptions();
    options.SetAuthor(QStringLiteral("Ann"));
    options.Description()->SetText(QStringLiteral("Monthly orders"));
    options.SetVersionMajor(QStringLiteral("2"));
    options.SetName(QStringLiteral("Orders"));
    options.Picture()->SetGraphic(RedSquare(4));
    const QByteArray bytes = Saved(report);

    TfrxReport info(nullptr);
    info.ReportOptions()->Info = true;
    platform::TMemoryStream stream(bytes);
    info.LoadTemplate(stream);
    EXPECT_EQ(info.PagesCount(), 0);
    EXPECT_EQ(info.ReportOptions()->Author(), QStringLiteral("Ann"));
    // Reading the text of a list adds a line end after the last line, hence the CR LF that wasn't
    // in the text set above.
    EXPECT_EQ(info.ReportOptions()->Description()->Text(), QStringLiteral("Monthly orders\r\n"));
    EXPECT_EQ(info.ReportOptions()->VersionMajor(), QStringLiteral("2"));
    EXPECT_EQ(info.ReportOptions()->Picture()->Width(), 4);
    EXPECT_EQ(info.ReportOptions()->Name(), QString());

    // A full load brings the picture back with the template, byte for byte.
    TfrxReport full(nullptr);
    platform::TMemoryStream again(bytes);
    ASSERT_TRUE(full.LoadTemplate(again));
    EXPECT_EQ(full.ReportOptions()->Picture()->Height(), 4);
    EXPECT_EQ(Saved(full), bytes);
}

TEST(ReportSettings, ConnectionNamesAreLookedUpInTheMachineAndUserStores)
{
    QTemporaryDir dir;
    const QByteArray home = qgetenv("XDG_CONFIG_HOME");
    const QByteArray dirs = qgetenv("XDG_CONFIG_DIRS");
    // Runs on leaving the test, also after a failed assertion, so later tests don't look for
    // settings in the deleted temporary directory.
    const platform::TScopeExit restore([&] {
        qputenv("XDG_CONFIG_HOME", home);
        qputenv("XDG_CONFIG_DIRS", dirs);
    });
    // Both variables must be set before the store file paths are asked for below, as they decide
    // where those files lie.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("user")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("machine")).toUtf8());
    const QString key = QStringLiteral("\\Software\\Dive Vovuvuz");
    platform::TRegistryIniFile machine(key, platform::TRegistryIniFile::MachineStoreFile());
    platform::TRegistryIniFile user(key, platform::TRegistryIniFile::UserStoreFile());
    ASSERT_NE(platform::TRegistryIniFile::MachineStoreFile(), platform::TRegistryIniFile::UserStoreFile());
    machine.WriteString(QStringLiteral("Connections"), QStringLiteral("main"), QStringLiteral("machine"));
    user.WriteString(QStringLiteral("Connections"), QStringLiteral("main"), QStringLiteral("user"));
    user.WriteString(QStringLiteral("ConnectionsFIB"), QStringLiteral("main"), QStringLiteral("user FIB"));
    // A connection that exists with an empty value; it must be treated like one that isn't there.
    user.WriteString(QStringLiteral("Connections"), QStringLiteral("other"), QString());

    TfrxReport report(nullptr);
    QStringList handed;
    // No handler is set yet, so the name is merely stored and nothing is handed over.
    report.ReportOptions()->SetConnectionName(QStringLiteral("main"));
    EXPECT_EQ(handed, QStringList());
    report.OnSetConnection = [&handed](const QString& connection) { handed << connection; };
    struct Case {
        const char* name;
        QStringList expected;
    };
    // The name main is found in three places and each hit is passed on: the machine store first,
    // then the user store, then the user's ConnectionsFIB section.
    const Case cases[] = {
        {"main", {QStringLiteral("machine"), QStringLiteral("user"), QStringLiteral("user FIB")}},
        {"other", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handed.clear();
        report.ReportOptions()->SetConnectionName(QString::fromLatin1(c.name));
        EXPECT_EQ(handed, c.expected);
        // The name is kept even if no connection was found for it.
        EXPECT_EQ(report.ReportOptions()->ConnectionName(), QString::fromLatin1(c.name));
    }
}

TEST(ReportPages, BackPictureIsDrawnInsideTheMarginsUnlessHiddenOrNotPrintable)
{
    struct Case {
        const char* title;
        bool visible, printable, printing, stretched;
        bool drawnInside, drawnFar;
    };
    // The picture is 4 pixels wide and starts at the margin, pixel 19. At its own size it ends
    // near 23, so it covers the point at 20 but not the one at 60; stretched, it covers both.
    // Being not printable matters only while printing.
    const Case cases[] = {
        {"stretched over the printable area", true, true, false, true, true, true},
        {"at its own size", true, true, false, false, true, false},
        {"hidden", false, true, false, true, false, false},
        {"printing a printable one", true, true, true, true, true, true},
        {"printing one that is not printable", true, false, true, true, false, false},
        {"not printable on screen", true, false, false, true, true, true},
    };
    const std::unique_ptr<platform::TBitmap> square = RedSquare(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TfrxReportPage page(nullptr);
        page.SetPaperWidth(20);
        page.SetPaperHeight(20);
        page.SetLeftMargin(5);
        page.SetTopMargin(5);
        // Passes a plain pointer, unlike the calls that hand over a bitmap, because the same
        // square serves each case of the loop.
        page.BackPicture()->SetGraphic(square.get());
        page.SetBackPictureVisible(c.visible);
        page.SetBackPicturePrintable(c.printable);
        page.SetBackPictureStretched(c.stretched);
        page.SetIsPrinting(c.printing);
        platform::TBitmap sheet;
        // Slightly larger than the 20 mm page, which is about 76 pixels, and painted white so that
        // any red pixel must come from the picture.
        sheet.SetSize(80, 80);
        sheet.Canvas()->Brush()->SetColor(platform::clWhite);
        sheet.Canvas()->FillRect({0, 0, 80, 80});
        page.Draw(sheet.Canvas(), 1, 1, 0, 0);
        // The margin is 5 mm, 19 pixels; the printable area ends at 75.
        EXPECT_EQ(sheet.Canvas()->Pixel(10, 10), platform::clWhite);
        EXPECT_EQ(sheet.Canvas()->Pixel(20, 20) == 0x0000FF, c.drawnInside);
        EXPECT_EQ(sheet.Canvas()->Pixel(60, 60) == 0x0000FF, c.drawnFar);
    }
}

// A picture, a frame width and a colour set on a page must come back from the template, and saving
// the loaded report must give the same bytes.
TEST_F(ReportFiles, BackPictureFrameAndColorTravelInTheTemplate)
{
    // The data page is added before saving. Without it the load would add one, and the second save
    // would differ from the first.
    report.CheckDataPage();
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->BackPicture()->SetGraphic(RedSquare(3));
    page->Frame()->SetWidth(2);
    page->SetColor(platform::clWhite);
    const QByteArray bytes = Saved(report);
    TfrxReport again(nullptr);
    platform::TMemoryStream stream(bytes);
    ASSERT_TRUE(again.LoadTemplate(stream));
    auto* loaded = dynamic_cast<TfrxReportPage*>(again.FindObject(QStringLiteral("Page1")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->BackPicture()->Width(), 3);
    EXPECT_EQ(loaded->Frame()->Width(), 2);
    EXPECT_EQ(loaded->Color(), platform::clWhite);
    EXPECT_EQ(Saved(again), bytes);
}

// Some switches belong to the program and not to the template, so Assign leaves them as they are
// in the target; ordinary options such as DoublePass are copied.
TEST(ReportOptions, AssignKeepsTheCallersSwitchesAndInfoKeepsTheDescription)
{
    TfrxEngineOptions source;
    source.SetEnableThreadSafe(true);
    source.SetDestroyForms(false);
    source.SetDoublePass(true);
    TfrxEngineOptions target;
    target.Assign(&source);
    EXPECT_FALSE(target.EnableThreadSafe());
    EXPECT_TRUE(target.DestroyForms());
    EXPECT_TRUE(target.DoublePass());

    TfrxReportOptions options;
    options.SetAuthor(QStringLiteral("Ann"));
    options.Description()->SetText(QStringLiteral("Orders"));
    options.SetPassword(QStringLiteral("secret"));
    options.SetName(QStringLiteral("Report"));
    // While Info is set, Clear spares the descriptive fields but still empties the password and
    // the name. With it off again, the same call empties the author too.
    options.Info = true;
    options.Clear();
    EXPECT_EQ(options.Author(), QStringLiteral("Ann"));
    EXPECT_EQ(options.Description()->Count(), 1);
    EXPECT_EQ(options.Password(), QString());
    EXPECT_EQ(options.Name(), QString());
    options.Info = false;
    options.Clear();
    EXPECT_EQ(options.Author(), QString());
}
