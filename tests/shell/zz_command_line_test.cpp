#include "platform/widgets/dialogs.h"
#include "quiet_shell_prompts.h"
#include "shell/main_window.h"
#include "shell/user_texts.h"
#include "test_support.h"
#include "vizadivive/designer/window/designer_form.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zz_walk_steps.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// The program started from its command line on a template of the second
// engine, as main starts it: the start timer opens the template, and the
// program's own exit ends the event loop with the code a caller sees.
namespace {

using namespace zivurozuzidev;

// The boxes the report and the designer show, recorded; questions answered
// with No, so a designer closes without saving.
class TRecordedBoxes : public platform::TPromptService {
public:
    explicit TRecordedBoxes(QStringList& boxes) : boxes_(boxes) {}
    int MessageBox(const QString& text, const QString&, quint32 flags) override
    {
        boxes_ << text;
        const quint32 kind = flags & 0xF;
        return kind == platform::MB_YESNO || kind == platform::MB_YESNOCANCEL ? platform::IDNO : platform::IDOK;
    }
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        boxes_ << msg;
        return platform::mrNo;
    }

private:
    QStringList& boxes_;
};

// The seed with one of its text objects given a type no object has: the
// record is passed over by its end offset, the rest of the file is read.
QByteArray WithUnknownObject(QByteArray bytes)
{
    const QString name = QStringLiteral("TRMMemoView");
    const QByteArray utf16(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    // type byte, 16-bit length, FF FF, the UTF-16 class name
    const qsizetype at = bytes.indexOf(utf16);
    if (at >= 5)
        bytes[at - 5] = char(30);
    return bytes;
}

struct TRun {
    int exitCode = -1;
    int designersShown = 0;
    QStringList shellMessages;
    // The texts of the real message boxes, each answered with 确定.
    QStringList boxesAnswered;
};

class ZzCommandLine : public shelltest::TZzSeedWalk {
protected:
    void SetUp() override { StartWalk(std::make_unique<TRecordedBoxes>(boxes)); }

    // Starts the shell on args as main does, closes the designer when one
    // shows (as the window's close button does) and runs the event loop
    // until the program ends it.
    TRun Run(const QStringList& args)
    {
        TRun run;
        shell::ShellServices services;
        auto prompts = std::make_unique<shelltest::QuietShellPrompts>();
        shelltest::QuietShellPrompts* shown = prompts.get();
        services.prompts = std::move(prompts);
        auto window = std::make_unique<shell::TfrmMain>(shell::ShellEnvironment{exe, args}, std::move(services));
        QTimer closer;
        closer.setInterval(50);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // A box is answered as its user answers it, with a click on 确定.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == QStringLiteral("确定")) {
                        run.boxesAnswered << box->text();
                        QTest::mouseClick(button, Qt::LeftButton);
                        return;
                    }
            }
            for (QWidget* widget : QApplication::topLevelWidgets())
                if ((dynamic_cast<TRMDesignerForm*>(widget) || dynamic_cast<vizadivive::TfrxDesignerForm*>(widget))
                    && widget->isVisible()) {
                    ++run.designersShown;
                    widget->close();
                }
        });
        closer.start();
        // A program that does not end fails the case instead of hanging it.
        // The guard lives only as long as this run: left pending, it would
        // end whatever event loop a later test runs.
        QTimer::singleShot(30000, &closer, [] { QCoreApplication::exit(99); });
        window->show();
        run.exitCode = QApplication::exec();
        closer.stop();
        run.shellMessages = shown->messages;
        window.reset();
        return run;
    }

    QStringList boxes;
};

} // namespace

// What a caller gets back from the command line: the designer for a good
// template, ending with 0 once it is closed; a template that cannot be read
// named in one message, no designer, and 1; a file read to its end but with
// a part lost said with its name, then designed.
TEST_F(ZzCommandLine, TheProgramEndsWithTheDesignerAndNamesWhatItCannotRead)
{
    const QByteArray seed = testsupport::ReadFileBytes(seedPath);
    ASSERT_FALSE(seed.isEmpty());
    QByteArray wrongSignature = seed;
    wrongSignature[6] = 'X';
    const QString noSuch = QStringLiteral("nosuch.rls");
    const QString missingFolder = dir.filePath(QStringLiteral("no folder/销售月报.rls"));
    const QString missingFile = dir.filePath(QStringLiteral("销售月报.rls"));
    const QString missingInLibrary = QFileInfo(seedPath).absolutePath() + QStringLiteral("/销售月报.rls");
    const struct {
        const char* name;
        QByteArray file;
        QString argument;
        int exitCode;
        int designers;
        QStringList shellMessages;
        QStringList boxes;
    } cases[] = {
        {"the seed", seed, seedPath, 0, 1, {}, {}},
        {"a file cut inside its pages",
         seed.left(402),
         seedPath,
         1,
         0,
         {shell::TemplateNotReadText(seedPath, {QStringLiteral("页面流，位置 185：页面流结尾 4861 超出文件范围")})},
         {}},
        {"a file of another kind",
         wrongSignature,
         seedPath,
         1,
         0,
         {shell::TemplateNotReadText(seedPath, {RMLoadStr(47499)})},
         {}},
        {"an object of no known kind",
         WithUnknownObject(seed),
         seedPath,
         0,
         1,
         {},
         {shell::TemplatePartlyReadText(seedPath,
                                        {QStringLiteral("TRMMemoView，第 1 页，位置 2703：未知的对象类型 30")})}},
        {"a name the library does not hold", seed, noSuch, 1, 0, {shell::ReportNotExitText(noSuch)}, {}},
        // A path names a file: one that is not there is said to be missing,
        // in a folder that exists or not, the library's own included.
        {"a missing file in a missing folder", seed, missingFolder, 1, 0,
         {shell::MissingTemplateText(QStringLiteral("报表不存在"), missingFolder)}, {}},
        {"a missing file in a folder", seed, missingFile, 1, 0,
         {shell::MissingTemplateText(QStringLiteral("报表不存在"), missingFile)}, {}},
        {"a missing file in the library's folder", seed, missingInLibrary, 1, 0,
         {shell::MissingTemplateText(QStringLiteral("报表不存在"), missingInLibrary)}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::WriteFileBytes(seedPath, c.file));
        boxes.clear();
        const TRun run = Run({QStringLiteral("zivurozuzidev"), c.argument});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.designersShown, c.designers);
        EXPECT_EQ(run.shellMessages, c.shellMessages);
        EXPECT_EQ(boxes, c.boxes);
    }
}

// A template whose reading leaves a warning, with sample data stored for it,
// opened from the command line of either engine: the warning shows in a
// real box, and once the user has answered it the designer opens; the
// program ends with the designer, not with the box, the last window it
// showed while the main window was hidden.
TEST_F(ZzCommandLine, AWarningAnsweredOnTheCommandLineLeadsToTheDesigner)
{
    // The engines' own boxes, as the program shows them.
    platform::SetPromptService(nullptr);
    const QString vizaFolder = exe + QStringLiteral("report/vizadivive/");
    ASSERT_TRUE(QDir().mkpath(vizaFolder));
    const QString seed = QStringLiteral(KELVORA_SOURCE_DIR "/src/app/seed/");
    QByteArray vizaTemplate = testsupport::ReadFileBytes(seed + QStringLiteral("test.fr3"));
    const qsizetype page = vizaTemplate.indexOf("<TfrxReportTitle");
    ASSERT_GT(page, 0);
    vizaTemplate.insert(page, "<TfrxNoSuchView Name=\"Lost\"/>");
    const QString vizaPath = vizaFolder + QStringLiteral("test.fr3");
    ASSERT_TRUE(testsupport::WriteFileBytes(vizaPath, vizaTemplate));
    ASSERT_TRUE(QFile::copy(seed + QStringLiteral("test.fr3.data"), vizaPath + QStringLiteral(".data")));
    ASSERT_TRUE(testsupport::WriteFileBytes(
        seedPath,
        testsupport::ReadFileBytes(testsupport::DataPath(QStringLiteral("zivurozuzidev/hostile/dialog_side_4097.rls")))));
    const struct {
        const char* keyword;
        QString path;
        const char* loss;
    } cases[] = {
        {"vizadivive", vizaPath, "TfrxNoSuchView"},
        {"zivurozuzidev", seedPath, "4096"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        const TRun run = Run({QLatin1String(c.keyword), c.path});
        ASSERT_EQ(run.boxesAnswered.size(), 1) << run.boxesAnswered.join(u'|').toStdString();
        EXPECT_TRUE(run.boxesAnswered[0].contains(c.path)) << run.boxesAnswered[0].toStdString();
        EXPECT_TRUE(run.boxesAnswered[0].contains(QLatin1String(c.loss))) << run.boxesAnswered[0].toStdString();
        EXPECT_EQ(run.designersShown, 1);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.shellMessages.isEmpty()) << run.shellMessages.join(u'|').toStdString();
    }
}
