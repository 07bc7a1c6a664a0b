#include "platform/controls.h"
#include "platform/dialogs.h"
#include "shell/main_window.h"
#include "shell/program_startup.h"
#include "test_support.h"
#include "vizadivive/designer/designer_form.h"
#include "vizadivive/designer/designer_workspace.h"
#include "vizadivive/designer/inspector.h"
#include "vizadivive/designer/property_editors.h"
#include "vizadivive/model/bands.h"
#include "vizadivive/model/memo_view.h"
#include "vizadivive/model/preview_pages_base.h"
#include "vizadivive/model/report.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

// The whole road of a VizaDivive template: the shell opens it from its list
// in the designer, where a text object is drawn into the data band, typed,
// previewed and saved; the saved file holds it. The test also runs in a real
// X server (see tests/CMakeLists.txt), where focus and window activation are
// those of a desktop.
namespace {

using namespace shell;
using namespace vizadivive;

// The template: a title and a master data band on the letter dataset "A".
const QByteArray kTemplate = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="30" Left="0" Top="20" Width="718.1107">
      <TfrxMemoView Name="Memo1" Left="10" Top="2" Width="200" Height="20" Text="Orders"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="40" Left="0" Top="100" Width="718.1107" DataSetName="A" RowCount="0">
      <TfrxMemoView Name="Memo2" Left="10" Top="2" Width="120" Height="18" Text="[A.&#34;n&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";
const QByteArray kSample = R"({"AField":[{"type":"ftString","name":"n"}],"AData":[{"n":"first"},{"n":"second"}]})";

class QuietShellPrompts : public ShellPrompts {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    bool Confirm(const QString&, const QString&) override { return true; }
    void ExecDialog(QDialog&) override {}
    QStringList messages;
};

// The designer's questions; none is expected on this road.
class RecordingPrompts : public platform::TPromptService {
public:
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        asked << msg;
        return platform::mrCancel;
    }
    bool ExecuteFileDialog(platform::TOpenDialog&) override { return false; }
    QStringList asked;
};

class DesignerEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ProgramStartup(); }
    static void TearDownTestSuite() { ProgramShutdown(); }

    template <typename T>
    static T* Child(QWidget* parent, const char* name)
    {
        return parent->findChild<T*>(QLatin1String(name));
    }

    // Waits until the condition holds, pumping events; false after 10 s.
    template <typename Condition>
    static bool WaitFor(Condition condition)
    {
        return QTest::qWaitFor(condition, 10000);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(DesignerEndToEnd, ATemplateOpenedFromTheShellIsEditedPreviewedAndSaved)
{
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    const QString path = exe + QStringLiteral("report/vizadivive/orders.fr3");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(testsupport::WriteFileBytes(path, kTemplate));
    ASSERT_TRUE(testsupport::WriteFileBytes(path + QStringLiteral(".data"), kSample));
    // The designer's own settings go beside the template, never to the user's.
    ASSERT_TRUE(testsupport::WriteFileBytes(exe + QStringLiteral("config.ini"), "[config]\n"));
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        if (configHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome);
    });

    auto designerPrompts = std::make_unique<RecordingPrompts>();
    RecordingPrompts* asked = designerPrompts.get();
    std::unique_ptr<platform::TPromptService> previousPrompts = platform::SetPromptService(std::move(designerPrompts));
    const auto restorePrompts = qScopeGuard([&] { platform::SetPromptService(std::move(previousPrompts)); });

    ShellServices services;
    auto prompts = std::make_unique<QuietShellPrompts>();
    QuietShellPrompts* shown = prompts.get();
    services.prompts = std::move(prompts);
    services.exitProcess = [](int) {};
    TfrmMain main(ShellEnvironment{exe, {}}, std::move(services));
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    Child<QTabWidget>(&main, "Pg1")->setCurrentIndex(1);
    auto* list = Child<QListWidget>(&main, "lb_vizadivive");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    const QPoint row = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);

    // One picture per platform: the offscreen and the X server runs may run at once.
    const QString screenshot =
        QDir::current().filePath(QStringLiteral("designer_end_to_end_%1.png").arg(QGuiApplication::platformName()));
    QFile::remove(screenshot);
    QString memoName;
    bool listDisabledWhileDesigning = false;
    int previewPages = -1;
    // Everything the user does in the designer happens while the shell's
    // double-click waits for the designer to close.
    QTimer driver;
    driver.setInterval(50);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        TfrxDesignerForm* form = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TfrxDesignerForm*>(w); f != nullptr && f->isVisible())
                form = f;
        if (form == nullptr)
            return;
        driver.stop();
        listDisabledWhileDesigning = !list->isEnabled();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        TDesignerWorkspace* ws = form->Workspace();
        TfrxComponent* band = form->FReport()->FindObject(QStringLiteral("MasterData1"));
        ASSERT_NE(band, nullptr);

        QTest::mouseClick(Child<QToolButton>(form, "TextToolB"), Qt::LeftButton);
        const double s = ws->Scale();
        const QPoint from(qRound(300 * s), qRound((band->Top() + 4) * s));
        const QPoint to(qRound(420 * s), qRound((band->Top() + 24) * s));
        QTest::mousePress(ws, Qt::LeftButton, {}, from);
        QTest::mouseMove(ws, to);
        QTest::mouseRelease(ws, Qt::LeftButton, {}, to);
        ASSERT_EQ(form->SelectedObjects().size(), 1u);
        auto* memo = dynamic_cast<TfrxMemoView*>(form->SelectedObjects().front());
        ASSERT_NE(memo, nullptr);
        memoName = memo->Name();
        ASSERT_TRUE(WaitFor([&] { return ws->InplaceMemo()->isVisible(); }));
        QTest::keyClicks(ws->InplaceMemo(), QStringLiteral("Customer"));
        // The select tool, then a click on free paper, ends the typing.
        QTest::mouseClick(Child<QToolButton>(form, "ObjectSelectB"), Qt::LeftButton);
        QTest::mouseClick(ws, Qt::LeftButton, {}, QPoint(qRound(600 * s), qRound(600 * s)));
        // Left in the object inspector: the row picked, the value typed.
        form->SelectedObjects().assign(1, memo);
        form->SelectionChanged(form);
        TfrxObjectInspector* inspector = form->Inspector();
        int leftRow = -1;
        for (int r = 0; r < inspector->RowCount(); ++r)
            if (inspector->RowEditor(r)->GetName() == QLatin1String("Left"))
                leftRow = r;
        ASSERT_GE(leftRow, 0);
        // The row may lie below the dock's visible rows: it is picked as scrolling to it does.
        inspector->SetItemIndex(leftRow);
        auto* edit = Child<QLineEdit>(inspector, "Edit1");
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        // The designer works in centimetres unless told otherwise.
        QTest::keyClicks(edit, QStringLiteral("5"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_NEAR(memo->Left(), 5 * 96 / 2.54, 1e-6);

        form->activateWindow();
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TfrxReport* report = form->FReport();
            QWidget* preview = report->PreviewForm();
            if (preview != nullptr && preview->isVisible() && !report->Engine().Running()
                && report->PreviewPages()->Count() > 0) {
                previewPages = report->PreviewPages()->Count();
                preview->close();
            }
        });
        poll.start();
        QTest::keyClick(form, Qt::Key_P, Qt::ControlModifier);
        poll.stop();

        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
        // A picture of the designer to look at, left in the test's folder.
        form->grab().save(screenshot);
        QTest::keyClick(form, Qt::Key_X, Qt::AltModifier);
    });
    driver.start();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    driver.stop();

    EXPECT_TRUE(listDisabledWhileDesigning);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_GT(previewPages, 0);
    EXPECT_TRUE(asked->asked.isEmpty()) << asked->asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown->messages.isEmpty()) << shown->messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QImage(screenshot).isNull());

    TfrxReport saved(nullptr);
    // Read alone, the template misses the shell's letter datasets: no box about it.
    saved.EngineOptions()->SetSilentMode(true);
    ASSERT_TRUE(saved.LoadFromFile(path));
    auto* memo = dynamic_cast<TfrxMemoView*>(saved.FindObject(memoName));
    ASSERT_NE(memo, nullptr) << memoName.toStdString();
    EXPECT_EQ(memo->Text().trimmed(), QStringLiteral("Customer"));
    EXPECT_EQ(memo->Parent()->Name(), QStringLiteral("MasterData1"));
    EXPECT_NEAR(memo->Left(), 5 * 96 / 2.54, 1e-4);
    auto* title = dynamic_cast<TfrxMemoView*>(saved.FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Text().trimmed(), QStringLiteral("Orders"));
    auto* field = dynamic_cast<TfrxMemoView*>(saved.FindObject(QStringLiteral("Memo2")));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Text().trimmed(), QStringLiteral("[A.\"n\"]"));
    EXPECT_EQ(field->Left(), 10);
}
