/*
 * Puts the VizaDivive report port behind the real main window and watches what reaches the
 * designer. A test writes a template and, where needed, its ".data" sample file into a temporary
 * program folder, then opens it from the command line or the list. The designer that the window
 * creates is one of the doubles below, installed through frxRegisteredDesignerClass(). That
 * creation callback carries no test state, so the doubles leave their findings in function
 * statics, which a test clears before it opens a window and reads afterwards.
 */
#include "null_designer.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/typeinfo.h"
#include "shell/main_window.h"
#include "shell/program_startup.h"
#include "shell/shell_prompts.h"
#include "shell/vizadivive_report.h"
#include "test_support.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/report.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace shell;

namespace {

// What the designer saw when it was shown, and how often a window died.
struct DesignerRecord {
    // Borrowed from the services, which own the port. RecordedServices fills it in, so the record
    // has to be reset before a RecordedServices is built; a reset afterwards would leave null here
    // for ShowDesigner to follow.
    VizaDiviveShellReport* port = nullptr;
    QStringList dataSets;
    // One letter per enabled dataset of the port, index 0 giving A and index 9 giving J.
    QString enabled;
    QString fileName;
    int pages = 0;
    int shown = 0;
    int destroyed = 0;
};

DesignerRecord& Record()
{
    // A static outlives the designer, so the count made in the designer's destructor can still be
    // read once the window is gone.
    static DesignerRecord record;
    return record;
}

class RecordingDesigner : public testsupport::NullDesigner {
public:
    using NullDesigner::NullDesigner;
    ~RecordingDesigner() override { ++Record().destroyed; }

    void ShowDesigner(bool modal) override
    {
        EXPECT_TRUE(modal);
        DesignerRecord& r = Record();
        ++r.shown;
        // The cast is unchecked, so this designer may only be created for a TfrxReport.
        auto& report = static_cast<vizadivive::TfrxReport&>(*Report());
        // These are the datasets the report itself lists. The loop after it asks the port which
        // letters are enabled, and the two answers can differ: the seed test expects A here but AC
        // there.
        for (int i = 0; i < report.DataSets().Count(); ++i)
            r.dataSets << report.DataSets().Items(i)->DataSetName();
        for (int i = 0; i < 10; ++i)
            if (r.port->DataSet(i).Enabled())
                r.enabled += QChar(u'A' + i);
        r.fileName = report.FileName();
        r.pages = report.PagesCount();
        // Leaves the design marked as changed when the designer returns. The seed test still
        // expects no message and exit code 0 after that.
        SetModified(true);
    }
};

vizadivive::TfrxCustomDesigner* CreateRecordingDesigner(platform::TComponent* owner, vizadivive::TfrxComponent* report,
                                                        bool preview)
{
    return new RecordingDesigner(owner, report, preview);
}

class QuietPrompts : public ShellPrompts {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    QStringList messages;
};

// The main window's services with the real VizaDivive report, whose
// messages and exit codes the test reads.
struct RecordedServices {
    ShellServices services;
    // Borrowed: the prompts belong to the services and go with them into the window, so messages
    // can be read only while that window lives.
    QuietPrompts* shown = nullptr;
    QList<int> exits;

    RecordedServices()
    {
        auto port = std::make_unique<VizaDiviveShellReport>();
        Record().port = port.get();
        services.frxReport1 = std::move(port);
        auto prompts = std::make_unique<QuietPrompts>();
        shown = prompts.get();
        services.prompts = std::move(prompts);
        // The callback holds the address of this object. A RecordedServices must therefore stay
        // where it was built and outlive the window that received its services.
        services.exitProcess = [this](int code) { exits << code; };
    }
};

} // namespace

TEST(VizaDiviveShellReport, CommandLineOpensTheSeedTemplateWithItsLetterDatasetsInTheDesigner)
{
    const platform::TScopedClassRegistration classes{vizadivive::frxStreamedClasses()};
    vizadivive::frxRegisteredDesignerClass() = &CreateRecordingDesigner;
    Record() = DesignerRecord{};
    QTemporaryDir dir;
    // The trailing slash is needed because the paths below it are made by plain concatenation.
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    const QString path = exe + QStringLiteral("report/vizadivive/test.fr3");
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVORA_SOURCE_DIR "/src/app/seed/test.fr3"), path));
    // Letter A gets fields and a row, letter C gets fields alone and B is not mentioned. The
    // expected "AC" shows that a field list without rows is enough to enable a letter.
    testsupport::WriteFileBytes(path + QStringLiteral(".data"),
                                R"({"AField":[{"type":"ftString","name":"name"}],"AData":[{"name":"x"}],)"
                                R"("CField":[{"type":"ftInteger","name":"n"}]})");

    RecordedServices recorded;
    {
        // The inner block destroys the window before the record is checked, so the destroyed count
        // of 1 covers the whole life of the designer.
        TfrmMain window(ShellEnvironment{exe, {QStringLiteral("vizadivive"), path}}, std::move(recorded.services));
        ASSERT_TRUE(window.CommandLineMode());
        window.show();
        window.Timer_showreportTimer();
        EXPECT_EQ(recorded.shown->messages, QStringList());
        EXPECT_EQ(recorded.exits, QList<int>{0});
    }
    vizadivive::frxRegisteredDesignerClass() = nullptr;

    const DesignerRecord& r = Record();
    EXPECT_EQ(r.shown, 1);
    EXPECT_EQ(r.destroyed, 1);
    EXPECT_EQ(r.dataSets, QStringList{QStringLiteral("A")});
    EXPECT_EQ(r.enabled, QStringLiteral("AC"));
    EXPECT_EQ(r.fileName, path);
    EXPECT_EQ(r.pages, 2);
}

TEST(VizaDiviveShellReport, ATemplateThatCannotBeReadKeepsNoFileName)
{
    const platform::TScopedClassRegistration classes{vizadivive::frxStreamedClasses()};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.fr3"));
    // The text stops inside an opened tag, so the XML cannot be parsed to its end.
    testsupport::WriteFileBytes(path, "<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage");
    VizaDiviveShellReport port;
    port.Report().EngineOptions()->SetNewSilentMode(vizadivive::simSilent);
    const OperationResult loaded = port.LoadFromFile(path);
    ASSERT_EQ(loaded.messages.size(), 1);
    EXPECT_TRUE(loaded.messages[0].contains(path)) << loaded.Text().toStdString();
    // Naming the file after the failed load must have no effect: the report's file name is
    // expected to stay empty.
    port.SetFileName(path);
    EXPECT_EQ(port.Report().FileName(), QString());
    EXPECT_FALSE(port.Report().Errors().isEmpty());
}

// A truncated, an empty and a garbage template, double-clicked in the list
// and named on the command line: one message naming the file, no designer,
// and the command line ends with exit code 1.
TEST(VizaDiviveShellReport, ATemplateThatCannotBeReadIsOneMessageAndNoDesigner)
{
    const platform::TScopedClassRegistration classes{vizadivive::frxStreamedClasses()};
    vizadivive::frxRegisteredDesignerClass() = &CreateRecordingDesigner;
    // A failed ASSERT returns from the test at once, so the designer class is cleared by a scope
    // guard and does not leak into later tests.
    const platform::TScopeExit unregister([] { vizadivive::frxRegisteredDesignerClass() = nullptr; });
    const struct {
        const char* name;
        // A byte array and not a C string, because the garbage case holds a zero byte. Its length
        // is given as 20: eight bytes before the zero, four from the zero on, and eight for "
        // garbage".
        QByteArray bytes;
    } templates[] = {
        {"truncated.fr3", "<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData"},
        {"empty.fr3", ""},
        {"garbage.fr3", QByteArray("\x89PNG\r\n\x1a\n\x00\x01\xfe\xff garbage", 20)},
    };
    for (const auto& t : templates) {
        // Both ways of opening run for each of the three templates, which makes six runs, each
        // with its own folder, window and cleared record.
        for (const bool commandLine : {false, true}) {
            SCOPED_TRACE(std::string(t.name) + (commandLine ? " on the command line" : " double-clicked"));
            Record() = DesignerRecord{};
            QTemporaryDir dir;
            const QString exe = dir.filePath(QStringLiteral("bin/"));
            const QString path = exe + QStringLiteral("report/vizadivive/") + QLatin1String(t.name);
            QDir().mkpath(QFileInfo(path).absolutePath());
            testsupport::WriteFileBytes(path, t.bytes);

            RecordedServices recorded;
            // Taken before the services are moved away. The list of exit codes stays in recorded,
            // while the prompts are reached through the borrowed pointer.
            const QList<int>& exits = recorded.exits;
            const QuietPrompts* shown = recorded.shown;
            const QStringList args =
                commandLine ? QStringList{QStringLiteral("vizadivive"), path} : QStringList();
            // Declared after recorded, so the window is destroyed first and its exit callback
            // never outlives the list it writes to.
            TfrmMain window(ShellEnvironment{exe, args}, std::move(recorded.services));
            window.show();
            if (commandLine) {
                window.Timer_showreportTimer();
                EXPECT_EQ(exits, QList<int>{1});
            } else {
                auto* list = window.findChild<QListWidget*>(QStringLiteral("lb_vizadivive"));
                ASSERT_NE(list, nullptr);
                ASSERT_EQ(list->count(), 1);
                window.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                // The row's rectangle is in viewport coordinates, so the mouse events go to the
                // viewport and not to the list itself.
                const QPoint row = list->visualItemRect(list->item(0)).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
                // From the list, an unreadable template must leave the program running; only the
                // command line ends it.
                EXPECT_TRUE(exits.isEmpty());
            }
            ASSERT_EQ(shown->messages.size(), 1) << shown->messages.join(u'\n').toStdString();
            EXPECT_TRUE(shown->messages[0].contains(path)) << shown->messages[0].toStdString();
            EXPECT_EQ(Record().shown, 0);
        }
    }
}

namespace {

// Shared by RunningDesigner, which appends to it, and the test, which clears it before each case.
QStringList& RunErrors()
{
    static QStringList errors;
    return errors;
}

// Runs the report as the designer's preview does and keeps its errors.
class RunningDesigner : public testsupport::NullDesigner {
public:
    using NullDesigner::NullDesigner;
    void ShowDesigner(bool) override
    {
        auto& report = static_cast<vizadivive::TfrxReport&>(*Report());
        // Silent mode is set before the run so that faults collect in Errors() and no dialog waits
        // for an answer.
        report.EngineOptions()->SetSilentMode(true);
        report.PrepareReport();
        RunErrors() << report.Errors();
    }
};

} // namespace

// A letter the sample data gave no rows, read by the template, says what is
// wrong with the sample data and where, when the report runs.
TEST(VizaDiviveShellReport, ALetterWithoutSampleRowsNamesTheSampleFaultWhenTheReportRuns)
{
    shell::ProgramStartup();
    const platform::TScopeExit shutdown([] { shell::ProgramShutdown(); });
    const auto designer = vizadivive::frxRegisteredDesignerClass();
    vizadivive::frxRegisteredDesignerClass() = [](platform::TComponent* owner, vizadivive::TfrxComponent* report,
                                                  bool preview) -> vizadivive::TfrxCustomDesigner* {
        return new RunningDesigner(owner, report, preview);
    };
    // Guards run in reverse order, so the earlier designer class is put back before
    // ProgramShutdown() runs.
    const platform::TScopeExit restore([&] { vizadivive::frxRegisteredDesignerClass() = designer; });
    const char* const field = R"("AField":[{"type":"ftString","name":"n"}])";
    const struct {
        // In the first case the second line is a space, "name", a space and "n". The stray string
        // fills columns 9 to 11, and the expected message gives column 11, its last character.
        QByteArray sample;
        // Left empty when the run must report no error, as in the last case, where A has both
        // fields and a row.
        QString error; // %1: the template's path
    } cases[] = {
        {"{\"AField\":[{\"type\":\"ftString\",\n \"name\" \"n\"}]}",
         QStringLiteral("\"%1\" 的表结构不是有效的 JSON (第 2 行,第 11 列): 此处不应有 \"\"n\"\",此处应为\":\"")},
        {"", QStringLiteral("模板 \"%1\" 没有表结构")},
        {"[1]", QStringLiteral("\"%1\" 的表结构没有表 A 的数据: 文本不是 JSON 对象")},
        {R"({"BField":[{"type":"ftString","name":"n"}]})",
         QStringLiteral("\"%1\" 的表结构没有表 A 的数据: 缺少 \"AField\"")},
        {QByteArray("{") + field + "}",
         QStringLiteral("\"%1\" 的表结构没有表 A 的数据: 缺少 \"AData\"")},
        {QByteArray("{") + field + R"(,"AData":[{"n":"x"}]})", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample.toStdString());
        RunErrors().clear();
        QTemporaryDir dir;
        const QString exe = dir.filePath(QStringLiteral("bin/"));
        const QString path = exe + QStringLiteral("report/vizadivive/t.fr3");
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The master band is bound to dataset A and its memo reads field n, with &#34; standing
        // for the quotes, so running the report has to fetch data for letter A.
        testsupport::WriteFileBytes(path, R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="5.6.1">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9">
    <TfrxMasterData Name="MasterData1" Height="40" Left="0" Top="100" Width="700" DataSetName="A" RowCount="0">
      <TfrxMemoView Name="Memo1" Left="10" Top="2" Width="120" Height="18" Text="[A.&#34;n&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)");
        // The empty case writes no ".data" file at all, which is how it comes to expect the
        // message that the template has no table structure.
        if (!c.sample.isEmpty())
            testsupport::WriteFileBytes(path + QStringLiteral(".data"), c.sample);
        ShellServices services;
        services.prompts = std::make_unique<QuietPrompts>();
        services.exitProcess = [](int) {};
        TfrmMain window(ShellEnvironment{exe, {}}, std::move(services));
        // The window is never shown here, so the row is selected directly and the click handlers
        // are called in the order a real double-click would bring them.
        window.findChild<QListWidget*>(QStringLiteral("lb_vizadivive"))->setCurrentRow(0);
        window.ListClick(TemplateKind::VizaDivive);
        window.ListDblClick(TemplateKind::VizaDivive);
        EXPECT_EQ(RunErrors(), c.error.isEmpty() ? QStringList() : QStringList{c.error.arg(path)});
    }
}
