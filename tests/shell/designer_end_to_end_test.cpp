#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "shell/main_window.h"
#include "shell/program_startup.h"
#include "quiet_shell_prompts.h"
#include "test_support.h"
#include "vizadivive/designer/trees/data_tree.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/designer/inspector/inspector.h"
#include "vizadivive/designer/inspector/property_editors.h"
#include "vizadivive/designer/code/syntax_memo.h"
#include "vizadivive/designer/dialogs/text_dialogs.h"
#include "vizadivive/exports/export_target.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/object_editors/rich_editor.h"
#include "vizadivive/objects/rich_view.h"
#include "barcode_reader.h"
#include "office_reader.h"
#include "spreadsheet_reader.h"
#include "private_config_home.h"
#include "shown_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <functional>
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

using shelltest::QuietShellPrompts;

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

    // While watch runs, hands the first modal dialog of class T that opens
    // to handle.
    template <class T>
    static void WatchModal(QTimer& watch, std::function<void(T*)> handle)
    {
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&watch, handle = std::move(handle)] {
            auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            watch.stop();
            handle(dialog);
        });
        watch.start();
    }

    // The designer's own settings go beside the template, never to the user's.
    void SetUp() override
    {
        configHome.Enter(dir.filePath(QStringLiteral("config")));
    }
    void TearDown() override
    {
        if (previousPrompts != nullptr) {
            platform::SetPromptService(std::move(previousPrompts));
            frxSetExportFileOpener(nullptr);
        }
    }

    // Puts a template with the sample data beside a program folder, as the
    // shell lists them; its path, or empty when it could not be written.
    QString InstallTemplate(const QString& fileName, const QByteArray& text, const QByteArray& sample = kSample)
    {
        const QString path = exe + QStringLiteral("report/vizadivive/") + fileName;
        const bool written = QDir().mkpath(QFileInfo(path).absolutePath()) && testsupport::WriteFileBytes(path, text)
            && testsupport::WriteFileBytes(path + QStringLiteral(".data"), sample)
            && testsupport::WriteFileBytes(exe + QStringLiteral("config.ini"), "[config]\n");
        return written ? path : QString();
    }

    // The shell's main window on the program folder, shown on the VizaDivive
    // tab; the messages it shows go to shown.
    std::unique_ptr<TfrmMain> ShowShell(QuietShellPrompts*& shown)
    {
        ShellServices services;
        auto prompts = std::make_unique<QuietShellPrompts>();
        shown = prompts.get();
        services.prompts = std::move(prompts);
        services.exitProcess = [](int) {};
        auto main = std::make_unique<TfrmMain>(ShellEnvironment{exe, {}}, std::move(services));
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        Child<QTabWidget>(main.get(), "Pg1")->setCurrentIndex(1);
        return main;
    }

    // Picks the only template in the shell's list, opens it with Enter and
    // runs walk in the designer, which it then closes.
    void OpenWithEnter(TfrmMain& main, QListWidget* list, const std::function<void(TfrxDesignerForm*)>& walk);

    // Puts the plain template (or text) beside the program under fileName
    // and walks it in the designer that Enter in the shell opens.
    void WalkPlainTemplate(const QString& fileName, const std::function<void(TfrxDesignerForm*)>& walk,
                           const QByteArray& text = kTemplate)
    {
        ASSERT_FALSE(InstallTemplate(fileName, text).isEmpty());
        QuietShellPrompts* shown = nullptr;
        const std::unique_ptr<TfrmMain> shell = ShowShell(shown);
        auto* list = Child<QListWidget>(shell.get(), "lb_vizadivive");
        ASSERT_NE(list, nullptr);
        OpenWithEnter(*shell, list, walk);
    }

    // A point of the page in the workspace's pixels: x from the page's
    // left, y from the top of the band.
    using BandPoint = std::function<QPoint(double x, double y)>;
    // Walks the plain template with its data band, objects inserted
    // without their editors, then saves it.
    void WalkDataBand(const QString& fileName,
                      const std::function<void(TfrxDesignerForm*, TfrxComponent* band, const BandPoint& at)>& walk);

    // The walk's prompts answer the designer's questions and file dialogs in
    // place of the program's, files go into the test's folder, and nothing is
    // opened after an export, until the test ends.
    template <class Prompts>
    Prompts* UseWalkPrompts()
    {
        auto prompts = std::make_unique<Prompts>();
        Prompts* used = prompts.get();
        used->folder = dir.path();
        previousPrompts = platform::SetPromptService(std::move(prompts));
        frxSetExportFileOpener([](const QString&) {});
        return used;
    }

    QTemporaryDir dir;
    std::unique_ptr<platform::TPromptService> previousPrompts;
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    testsupport::TPrivateConfigHome configHome;
    int walks = 0;
};

} // namespace

TEST_F(DesignerEndToEnd, ATemplateOpenedFromTheShellIsEditedPreviewedAndSaved)
{
    const QString path = InstallTemplate(QStringLiteral("orders.fr3"), kTemplate);
    ASSERT_FALSE(path.isEmpty());

    auto designerPrompts = std::make_unique<RecordingPrompts>();
    RecordingPrompts* asked = designerPrompts.get();
    std::unique_ptr<platform::TPromptService> previousPrompts = platform::SetPromptService(std::move(designerPrompts));
    const auto restorePrompts = qScopeGuard([&] { platform::SetPromptService(std::move(previousPrompts)); });

    QuietShellPrompts* shown = nullptr;
    const std::unique_ptr<TfrmMain> shell = ShowShell(shown);
    TfrmMain& main = *shell;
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
        TfrxDesignerForm* form = testsupport::ShownWindow<TfrxDesignerForm>();
        if (form == nullptr)
            return;
        driver.stop();
        listDisabledWhileDesigning = !list->isEnabled();
        ASSERT_TRUE(testsupport::BringToFront(form));
        TDesignerWorkspace* ws = form->Workspace();
        TfrxComponent* band = form->FReport()->FindObject(QStringLiteral("MasterData1"));
        ASSERT_NE(band, nullptr);

        QTest::mouseClick(Child<QToolButton>(form, "TextToolB"), Qt::LeftButton);
        const double s = ws->Scale();
        const QPoint from(qRound(300 * s), qRound((band->Top() + 4) * s));
        const QPoint to(qRound(420 * s), qRound((band->Top() + 24) * s));
        // A first start opens the editor of every new object, the text the
        // text tool draws too: its text is typed there.
        bool edited = false;
        QTimer editor;
        WatchModal<TfrxMemoEditorForm>(editor, [&](TfrxMemoEditorForm* dialog) {
            edited = true;
            QTest::keyClicks(dialog->Memo(), QStringLiteral("Customer"));
            QTest::mouseClick(Child<QAbstractButton>(dialog, "OKB"), Qt::LeftButton);
        });
        QTest::mousePress(ws, Qt::LeftButton, {}, from);
        QTest::mouseMove(ws, to);
        QTest::mouseRelease(ws, Qt::LeftButton, {}, to);
        editor.stop();
        EXPECT_TRUE(edited) << "no text editor opened after the insertion";
        ASSERT_EQ(form->SelectedObjects().size(), 1u);
        auto* memo = dynamic_cast<TfrxMemoView*>(form->SelectedObjects().front());
        ASSERT_NE(memo, nullptr);
        memoName = memo->Name();
        // Then the tool edits the text in place.
        ASSERT_TRUE(WaitFor([&] { return ws->InplaceMemo()->isVisible(); }));
        EXPECT_EQ(ws->InplaceMemo()->toPlainText(), QStringLiteral("Customer"));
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
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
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

namespace {

// The walk's template: a title with a text and a picture, and a data band on
// the letter dataset "A".
const QByteArray kWalkTemplate = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="60" Left="0" Top="20" Width="718.1107">
      <TfrxMemoView Name="Memo1" Left="10" Top="2" Width="200" Height="20" Text="Orders"/>
      <TfrxPictureView Name="Picture1" Left="500" Top="2" Width="50" Height="50"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="60" Left="0" Top="120" Width="718.1107" DataSetName="A" RowCount="0">
      <TfrxMemoView Name="Memo2" Left="10" Top="2" Width="120" Height="18" Text="[A.&#34;n&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

// Answers the file dialogs of the walk: a picture to open, and for a save the
// walk's folder with the dialog's default extension.
class WalkPrompts : public RecordingPrompts {
public:
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        QString extension = dialog.DefaultExt();
        if (!extension.startsWith(QLatin1Char('.')))
            extension.prepend(QLatin1Char('.'));
        const QString name = dialog.IsSaveDialog() ? folder + QStringLiteral("/walk") + extension : picture;
        chosen << name;
        dialog.Accept({name}, 1);
        return true;
    }
    QString folder;
    QString picture;
    QStringList chosen;
};

// What a template holds, object by object: class, name and parent.
QStringList Objects(TfrxReport& report)
{
    QStringList objects;
    for (TfrxComponent* c : report.AllObjects())
        if (c->Parent() != nullptr)
            objects << QStringLiteral("%1 %2 in %3").arg(c->ClassName(), c->Name(), c->Parent()->Name());
    return objects;
}

// Picks the field "n" in the designer's data tree and drops it at a point of
// the workspace, as a drag from the tree does.
void DropField(TfrxDesignerForm* form, QPoint drop)
{
    TfrxDataTreeForm* tree = form->DataTree();
    QTreeWidget* view = nullptr;
    for (QTreeWidget* t : tree->findChildren<QTreeWidget*>())
        if (!t->findItems(QStringLiteral("n"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty())
            view = t;
    ASSERT_NE(view, nullptr);
    QTreeWidgetItem* node = view->findItems(QStringLiteral("n"), Qt::MatchExactly | Qt::MatchRecursive).front();
    view->scrollToItem(node);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(node).center());
    tree->InsFieldCB()->setChecked(true);
    tree->InsCaptionCB()->setChecked(false);
    QMimeData data;
    data.setData(frxDataTreeMimeType(), tree->GetFieldName().toUtf8());
    TDesignerWorkspace* ws = form->Workspace();
    QDragEnterEvent enter(drop, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(ws, &enter);
    QDragMoveEvent move(drop, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(ws, &move);
    QDropEvent dropped(QPointF(drop), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(ws, &dropped);
}

} // namespace

namespace {

// Opens the preview's export menu and clicks the entry of a filter (its
// description's resource key), as a user does.
// Chooses in the preview's export menu, as the mouse does, every entry that
// chosen accepts; the texts of the entries chosen.
QStringList ChooseExports(QWidget* preview, const std::function<bool(const QAction*)>& chosen)
{
    QStringList texts;
    auto* menu = preview->findChild<QMenu*>(QStringLiteral("ExportPopup"));
    EXPECT_NE(menu, nullptr);
    if (menu == nullptr)
        return texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && chosen(action)) {
            texts << action->text();
            menu->popup(preview->mapToGlobal(QPoint(0, 0)));
            EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        }
    return texts;
}

void ChooseExport(QWidget* preview, const char* key)
{
    const QString text = frxResources().Get(QString::fromLatin1(key)) + QStringLiteral("...");
    ChooseExports(preview, [&](const QAction* action) { return action->text() == text; });
}

// Opens the preview with Ctrl+P and, once its pages are built, hands it to
// look, then closes it.
void LookAtPreview(TfrxDesignerForm* form, const std::function<void(QWidget* preview)>& look)
{
    TfrxReport* report = form->FReport();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* preview = report->PreviewForm();
        if (preview == nullptr || !preview->isVisible() || report->Engine().Running()
            || report->PreviewPages()->Count() == 0)
            return;
        poll.stop();
        look(preview);
        preview->close();
    });
    poll.start();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    QTest::keyClick(form, Qt::Key_P, Qt::ControlModifier);
}

} // namespace

void DesignerEndToEnd::OpenWithEnter(TfrmMain& main, QListWidget* list,
                                     const std::function<void(TfrxDesignerForm*)>& walk)
{
    ASSERT_EQ(list->count(), 1);
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTimer driver;
    driver.setInterval(50);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        TfrxDesignerForm* form = testsupport::ShownWindow<TfrxDesignerForm>();
        if (form == nullptr)
            return;
        driver.stop();
        EXPECT_TRUE(testsupport::BringToFront(form));
        // The dock layout waits for the window's final size.
        QTest::qWait(QGuiApplication::platformName() == QLatin1String("xcb") ? 1200 : 20);
        walk(form);
        ++walks;
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_X, Qt::AltModifier);
        // A walk that stopped early must not leave the shell waiting.
        if (form->isVisible())
            form->close();
    });
    driver.start();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    driver.stop();
    EXPECT_FALSE(testsupport::ShownWindow<TfrxDesignerForm>()) << "the designer closed";
}

// A user's walk: Enter in the shell opens the template; in the designer a
// text is dragged, a field dropped, a copy pasted into the data band, a text
// double-clicked and its editor left with Esc, a handler written, a picture
// loaded, undone and redone; the preview shows the sample rows and exports
// them as PDF and CSV; the template is saved, and reopened from the shell it
// holds all of it.
TEST_F(DesignerEndToEnd, AUserWalksATemplateFromTheShellToTheDesignerAndBack)
{
    ASSERT_FALSE(InstallTemplate(QStringLiteral("walk.fr3"), kWalkTemplate).isEmpty());
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(png));

    WalkPrompts* prompts = UseWalkPrompts<WalkPrompts>();
    prompts->picture = png;
    // The export dialogs are confirmed as they come.
    QTimer exportDialogs;
    exportDialogs.setInterval(20);
    QObject::connect(&exportDialogs, &QTimer::timeout, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || !dialog->objectName().endsWith(QLatin1String("ExportDialog")))
            return;
        // The page-range hint shows all its lines, inside its group.
        const auto* hint = dialog->findChild<QLabel*>(QStringLiteral("DescrL"));
        EXPECT_GE(hint->height(), hint->heightForWidth(hint->width())) << dialog->objectName().toStdString();
        EXPECT_TRUE(hint->parentWidget()->rect().contains(hint->geometry()))
            << dialog->objectName().toStdString() << ' ' << hint->y() << '+' << hint->height() << " in "
            << hint->parentWidget()->height();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OkB")), Qt::LeftButton);
    });
    exportDialogs.start();

    QuietShellPrompts* shown = nullptr;
    const std::unique_ptr<TfrmMain> shell = ShowShell(shown);
    TfrmMain& main = *shell;
    auto* list = Child<QListWidget>(&main, "lb_vizadivive");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    const auto openWithEnter = [&](const std::function<void(TfrxDesignerForm*)>& walk) {
        OpenWithEnter(main, list, walk);
    };
    QStringList expectedObjects;
    QString droppedName;
    QString pastedName;
    double draggedLeft = 0;
    int previewPages = -1;
    openWithEnter([&](TfrxDesignerForm* form) {
        TfrxReport* report = form->FReport();
        TDesignerWorkspace* ws = form->Workspace();
        const double s = ws->Scale();
        const auto at = [&](double x, double y) { return QPoint(qRound(x * s), qRound(y * s)); };
        const auto find = [&](const char* name) { return report->FindObject(QString::fromLatin1(name)); };
        TfrxComponent* title = find("Memo1");
        TfrxComponent* band = find("MasterData1");
        TfrxComponent* field = find("Memo2");
        auto* picture = dynamic_cast<TfrxPictureView*>(find("Picture1"));
        ASSERT_TRUE(title && band && field && picture);

        // Mouse events through the window system, as a desktop sends them.
        QWindow* window = form->windowHandle();
        static ulong timestamp = 1ul << 29;
        const auto send = [&](QWindow* w, QPoint p, Qt::MouseButtons state, Qt::MouseButton button,
                              QEvent::Type type) {
            timestamp += 10;
            qt_handleMouseEvent(w, p, w->mapToGlobal(p), state, button, type, {}, int(timestamp));
            QCoreApplication::processEvents();
        };

        // Drag the title's text one inch to the right.
        const QPoint grab = at(title->AbsLeft() + 30, title->AbsTop() + 8);
        QTest::mouseClick(ws, Qt::LeftButton, {}, grab);
        QTest::mousePress(ws, Qt::LeftButton, {}, grab);
        QTest::mouseMove(ws, grab + QPoint(qRound(48 * s), 0));
        QTest::mouseMove(ws, grab + QPoint(qRound(96 * s), 0));
        QTest::mouseRelease(ws, Qt::LeftButton, {}, grab + QPoint(qRound(96 * s), 0));
        draggedLeft = title->Left();
        EXPECT_NEAR(draggedLeft, 10 + 96, ws->GridX() + 1e-6);

        // Drop the field "n" of A from the data tree into the data band.
        DropField(form, at(300, band->Top() + 20));
        ASSERT_EQ(form->SelectedObjects().size(), 1u);
        droppedName = form->SelectedObjects().front()->Name();

        // Copy the title's text and paste it just inside the data band.
        QTest::mouseClick(ws, Qt::LeftButton, {}, at(title->AbsLeft() + 30, title->AbsTop() + 8));
        QTest::keyClick(ws, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(ws, Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(ws->SimulatingMove());
        pastedName = form->SelectedObjects().front()->Name();
        const QPoint into = at(150, band->Top() + 2);
        send(window, ws->mapTo(form, into), Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
        QTest::mouseClick(ws, Qt::LeftButton, {}, into);

        EXPECT_FALSE(ws->SimulatingMove());

        // Double-click the data band's text: its editor opens and takes the
        // release; Esc closes it, and the text stays where it was when the
        // mouse moves on.
        const QPoint onField = ws->mapTo(form, at(field->AbsLeft() + 20, field->AbsTop() + 8));
        const double fieldLeft = field->Left();
        const double fieldTop = field->Top();
        // The designer itself is modal over the shell: the editor is the next.
        bool editorShown = false;
        QTimer editorWatch;
        editorWatch.setInterval(10);
        QObject::connect(&editorWatch, &QTimer::timeout, [&] {
            QWidget* editor = QApplication::activeModalWidget();
            if (editor == nullptr || editor == form)
                return;
            editorWatch.stop();
            editorShown = true;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
            send(editor->windowHandle(), {20, 20}, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
            QTest::keyClick(editor, Qt::Key_Escape);
        });
        editorWatch.start();
        send(window, onField, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        send(window, onField, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
        send(window, onField, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        editorWatch.stop();
        EXPECT_TRUE(editorShown);
        send(window, onField + QPoint(120, 60), Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
        EXPECT_EQ(field->Left(), fieldLeft);
        EXPECT_EQ(field->Top(), fieldTop);

        // An OnBeforePrint handler for it, from the inspector's events.
        form->SelectedObjects().assign(1, field);
        form->SelectionChanged(form);
        TfrxObjectInspector* inspector = form->Inspector();
        auto* tabs = inspector->findChild<QTabBar*>(QStringLiteral("TabSet"));
        ASSERT_NE(tabs, nullptr);
        const auto pickRow = [&](const char* name) -> QLineEdit* {
            for (int r = 0; r < inspector->RowCount(); ++r)
                if (inspector->RowEditor(r)->GetName() == QLatin1String(name)) {
                    inspector->SetItemIndex(r);
                    return Child<QLineEdit>(inspector, "Edit1");
                }
            return nullptr;
        };
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QLineEdit* event = pickRow("OnBeforePrint");
        ASSERT_NE(event, nullptr);
        QTest::mouseDClick(event, Qt::LeftButton);
        ASSERT_EQ(form->Page(), nullptr) << "the code page is shown";
        QTest::keyClicks(form->CodeWindow(), QStringLiteral("Memo2.Font.Size := 12;"));
        QTabBar* pages = form->Tabs();
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == QLatin1String("Page1"))
                QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(i).center());
        ASSERT_EQ(form->Page(), report->FindObject(QStringLiteral("Page1")));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());

        // A picture loaded in the picture's editor, undone and redone.
        form->SelectedObjects().assign(1, picture);
        form->SelectionChanged(form);
        ASSERT_NE(pickRow("Picture"), nullptr);
        bool loaded = false;
        QTimer::singleShot(0, [&] {
            auto* editor = dynamic_cast<TfrxPictureEditorForm*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            QTest::mouseClick(Child<QToolButton>(editor, "LoadB"), Qt::LeftButton);
            loaded = editor->Picture()->Graphic() != nullptr;
            QTest::mouseClick(Child<QToolButton>(editor, "OkB"), Qt::LeftButton);
        });
        QTest::mouseClick(Child<QToolButton>(inspector, "EditBtn"), Qt::LeftButton);
        ASSERT_TRUE(loaded);
        const auto hasPicture = [&] {
            auto* p = dynamic_cast<TfrxPictureView*>(find("Picture1"));
            return p != nullptr && p->Picture()->Graphic() != nullptr && !p->Picture()->Graphic()->Empty();
        };
        EXPECT_TRUE(hasPicture());
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        ws->setFocus();
        QTest::keyClick(ws, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(hasPicture()) << "undone";
        QTest::keyClick(ws, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(hasPicture()) << "redone";

        // The preview shows the sample rows; its export menu writes them as
        // PDF and as CSV.
        LookAtPreview(form, [&](QWidget* preview) {
            previewPages = report->PreviewPages()->Count();
            for (const char* key : {"PDFexport", "CSVExport"})
                ChooseExport(preview, key);
        });

        expectedObjects = Objects(*report);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(form->Modified()) << "saved";
    });

    EXPECT_GT(previewPages, 0);
    EXPECT_TRUE(prompts->asked.isEmpty()) << prompts->asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown->messages.isEmpty()) << shown->messages.join(QLatin1Char('\n')).toStdString();
    const QString pdf = dir.filePath(QStringLiteral("walk.pdf"));
    const QString csv = dir.filePath(QStringLiteral("walk.csv"));
    EXPECT_EQ(prompts->chosen, (QStringList{png, pdf, csv}));
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdfFile.readAll().startsWith("%PDF-"));
    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QByteArray rows = csvFile.readAll();
    EXPECT_TRUE(rows.contains("first") && rows.contains("second")) << rows.toStdString();

    // Reopened from the shell, the template holds the walk.
    openWithEnter([&](TfrxDesignerForm* form) {
        TfrxReport* report = form->FReport();
        EXPECT_EQ(Objects(*report), expectedObjects);
        const auto find = [&](const QString& name) { return report->FindObject(name); };
        ASSERT_TRUE(find(QStringLiteral("Memo1")) && find(droppedName) && find(pastedName) && find(QStringLiteral("Memo2")));
        EXPECT_NEAR(find(QStringLiteral("Memo1"))->Left(), draggedLeft, 1e-4);
        auto* dropped = dynamic_cast<TfrxMemoView*>(find(droppedName));
        ASSERT_NE(dropped, nullptr);
        EXPECT_EQ(dropped->DataField(), QStringLiteral("n"));
        EXPECT_EQ(dropped->Parent()->Name(), QStringLiteral("MasterData1"));
        EXPECT_EQ(find(pastedName)->Parent()->Name(), QStringLiteral("MasterData1"));
        auto* field = dynamic_cast<TfrxMemoView*>(find(QStringLiteral("Memo2")));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->OnBeforePrint, QStringLiteral("Memo2OnBeforePrint"));
        const QString script = report->ScriptText()->Text();
        EXPECT_TRUE(script.contains(QStringLiteral("procedure Memo2OnBeforePrint(Sender: TfrxComponent);")))
            << script.toStdString();
        EXPECT_TRUE(script.contains(QStringLiteral("Memo2.Font.Size := 12;"))) << script.toStdString();
        auto* picture = dynamic_cast<TfrxPictureView*>(find(QStringLiteral("Picture1")));
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->Picture()->Graphic(), nullptr);
        const QImage image = picture->Picture()->Graphic()->ToImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(image, red);
    });
    EXPECT_EQ(walks, 2);
    EXPECT_TRUE(shown->messages.isEmpty()) << shown->messages.join(QLatin1Char('\n')).toStdString();
}

namespace {

// A data band on the letter dataset "A" and an empty footer under it.
const QByteArray kRichTemplate = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Height="30" Left="0" Top="40" Width="718.1107" DataSetName="A" RowCount="0">
      <TfrxMemoView Name="Qty" Left="10" Top="2" Width="120" Height="18" Text="[A.&#34;qty&#34;]"/>
    </TfrxMasterData>
    <TfrxFooter Name="Footer1" Height="120" Left="0" Top="120" Width="718.1107"/>
  </TfrxReportPage>
</TfrxReport>
)";
const QByteArray kRichSample =
    R"({"AField":[{"type":"ftFloat","name":"qty"}],"AData":[{"qty":100},{"qty":200.5},{"qty":2}]})";

// Bold and colour of each character of a rich text, "b" for bold and "r"
// for red, "." for neither.
QString Marks(TRxRichEdit& edit)
{
    QString marks;
    for (int i = 0; i < edit.GetTextLen(); ++i) {
        const QTextCharFormat format = edit.FormatAt(i);
        const bool bold = format.fontWeight() >= QFont::DemiBold;
        const bool red = format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().color() == Qt::red;
        marks += bold && red ? u'R' : bold ? u'b' : red ? u'r' : u'.';
    }
    return marks;
}

} // namespace

// A user's walk with rich text: a rich text object dropped into the footer,
// Chinese typed into its editor, one word made bold and red with the
// toolbar, a total typed after it; the preview shows the total and exports
// the page as RTF, which Writer reads with the Chinese line; the template is
// saved, and reopened from the shell it holds the text as it was written.
TEST_F(DesignerEndToEnd, ARichTextWithATotalGoesFromItsEditorToTheRtfExportAndBack)
{
    ASSERT_FALSE(InstallTemplate(QStringLiteral("rich.fr3"), kRichTemplate, kRichSample).isEmpty());
    WalkPrompts* prompts = UseWalkPrompts<WalkPrompts>();
    QTimer exportDialogs;
    exportDialogs.setInterval(20);
    QObject::connect(&exportDialogs, &QTimer::timeout, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog != nullptr && dialog->objectName().endsWith(QLatin1String("ExportDialog")))
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OkB")), Qt::LeftButton);
    });
    exportDialogs.start();

    QuietShellPrompts* shown = nullptr;
    const std::unique_ptr<TfrmMain> shell = ShowShell(shown);
    TfrmMain& main = *shell;
    auto* list = Child<QListWidget>(&main, "lb_vizadivive");
    ASSERT_NE(list, nullptr);

    const QString first = QStringLiteral("中文富文本：[SUM(<A.\"qty\">,MasterData1)]");
    const QString written = first + QStringLiteral("\r\n重要说明");
    // The word 重要 bold and red, nothing else.
    const QString marks = QString(first.size(), u'.') + QStringLiteral(".RR..");
    QString richName;
    QString printed;
    OpenWithEnter(main, list, [&](TfrxDesignerForm* form) {
        TfrxReport* report = form->FReport();
        TDesignerWorkspace* ws = form->Workspace();
        const double s = ws->Scale();
        const auto at = [&](double x, double y) { return QPoint(qRound(x * s), qRound(y * s)); };
        TfrxComponent* footer = report->FindObject(QStringLiteral("Footer1"));
        ASSERT_NE(footer, nullptr);

        // The rich text's editor, driven with keys and the toolbar when it
        // opens: right after the insertion, or on a double-click.
        bool edited = false;
        QTimer editorWatch;
        WatchModal<TfrxRichEditorForm>(editorWatch, [&](TfrxRichEditorForm* editor) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
            QTextEdit* text = editor->Editor();
            text->setFocus();
            // Chinese comes from the input method, the rest from the keys.
            const auto compose = [text](const QString& characters) {
                QInputMethodEvent event;
                event.setCommitString(characters);
                QCoreApplication::sendEvent(text, &event);
            };
            compose(QStringLiteral("中文富文本："));
            QTest::keyClicks(text, first.mid(6));
            QTest::keyClick(text, Qt::Key_Return);
            compose(QStringLiteral("重要说明"));
            QTest::keyClick(text, Qt::Key_Home);
            QTest::keyClick(text, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(text, Qt::Key_Right, Qt::ShiftModifier);
            QTest::mouseClick(Child<QToolButton>(editor, "BoldB"), Qt::LeftButton);
            QTimer::singleShot(0, [] {
                auto* fonts = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(fonts, nullptr);
                auto* colors = fonts->findChild<QComboBox*>(QStringLiteral("ColorCB"));
                ASSERT_NE(colors, nullptr);
                colors->setCurrentIndex(colors->findText(QStringLiteral("红色")));
                fonts->accept();
            });
            QTest::mouseClick(Child<QToolButton>(editor, "TTB"), Qt::LeftButton);
            edited = true;
            QTest::mouseClick(Child<QToolButton>(editor, "OkB"), Qt::LeftButton);
        });

        // The palette's rich text, put into the footer with a click.
        QTest::mouseClick(Child<QToolButton>(form, "TfrxRichView"), Qt::LeftButton);
        const QPoint into = at(40, footer->Top() + 10);
        QMouseEvent hover(QEvent::MouseMove, QPointF(into), ws->mapToGlobal(QPointF(into)), Qt::NoButton,
                          Qt::NoButton, {});
        QCoreApplication::sendEvent(ws, &hover);
        QTest::mouseClick(ws, Qt::LeftButton, {}, into);
        ASSERT_EQ(form->SelectedObjects().size(), 1u);
        auto* rich = dynamic_cast<TfrxRichView*>(form->SelectedObjects().front());
        ASSERT_NE(rich, nullptr) << form->SelectedObjects().front()->ClassName().toStdString();
        richName = rich->Name();
        EXPECT_EQ(rich->Parent(), footer);
        if (!edited)
            QTest::mouseDClick(ws, Qt::LeftButton, {}, at(rich->AbsLeft() + 5, rich->AbsTop() + 5));
        editorWatch.stop();

        // Made wide and tall enough for its lines in the inspector (centimetres).
        form->SelectedObjects().assign(1, rich);
        form->SelectionChanged(form);
        TfrxObjectInspector* inspector = form->Inspector();
        for (const auto& [name, value] : {std::pair{"Width", "12"}, std::pair{"Height", "2"}}) {
            for (int r = 0; r < inspector->RowCount(); ++r)
                if (inspector->RowEditor(r)->GetName() == QLatin1String(name))
                    inspector->SetItemIndex(r);
            auto* edit = Child<QLineEdit>(inspector, "Edit1");
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, QLatin1String(value));
            QTest::keyClick(edit, Qt::Key_Return);
        }
        EXPECT_NEAR(rich->Width(), 12 * 96 / 2.54, 1e-6);
        ASSERT_TRUE(edited);
        EXPECT_EQ(rich->RichEdit()->Text(), written);
        EXPECT_EQ(Marks(*rich->RichEdit()), marks);

        // The preview shows the total and exports the page as RTF.
        LookAtPreview(form, [&](QWidget* preview) {
            for (TfrxComponent* c : report->PreviewPages()->GetPage(0)->AllObjects())
                if (auto* view = dynamic_cast<TfrxRichView*>(c))
                    printed = view->RichEdit()->Text();
            ChooseExport(preview, "RTFexport");
        });

        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(form->Modified()) << "saved";
        EXPECT_TRUE(form->statusBar()->currentMessage().startsWith(QStringLiteral("已保存 ")))
            << form->statusBar()->currentMessage().toStdString();
    });
    EXPECT_EQ(printed, QStringLiteral("中文富文本：302.5\r\n重要说明"));
    const QString rtf = dir.filePath(QStringLiteral("walk.rtf"));
    EXPECT_EQ(prompts->chosen, QStringList{rtf});
    EXPECT_TRUE(prompts->asked.isEmpty()) << prompts->asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown->messages.isEmpty()) << shown->messages.join(QLatin1Char('\n')).toStdString();
    if (!testsupport::Soffice().isEmpty()) {
        ASSERT_TRUE(testsupport::OfficeConvert(dir.filePath(QStringLiteral("profile")), QStringLiteral("pdf"),
                                               dir.path(), {rtf})
                        .finished);
        const QString pdf = dir.filePath(QStringLiteral("walk.pdf"));
        EXPECT_EQ(testsupport::PdfPageCount(pdf), 1);
        const QString text = testsupport::PdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("中文富文本：302.5"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("重要说明"))) << text.toStdString();
    }

    // Reopened from the shell, the rich text is as it was written.
    OpenWithEnter(main, list, [&](TfrxDesignerForm* form) {
        auto* rich = dynamic_cast<TfrxRichView*>(form->FReport()->FindObject(richName));
        ASSERT_NE(rich, nullptr) << richName.toStdString();
        EXPECT_EQ(rich->Parent()->Name(), QStringLiteral("Footer1"));
        EXPECT_EQ(rich->RichEdit()->Text(), written);
        EXPECT_EQ(Marks(*rich->RichEdit()), marks);
    });
    EXPECT_EQ(walks, 2);
}

namespace {

// A tall title for the add-in objects and a data band on the letter dataset "A".
const QByteArray kAddInTemplate = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="760" Left="0" Top="20" Width="718.1107"/>
    <TfrxMasterData Name="MasterData1" Height="24" Left="0" Top="820" Width="718.1107" DataSetName="A" RowCount="0">
      <TfrxMemoView Name="Memo2" Left="10" Top="2" Width="160" Height="18" Text="[A.&#34;n&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";
const QByteArray kAddInSample =
    R"({"AField":[{"type":"ftString","name":"n"},{"type":"ftFloat","name":"qty"}],"AData":[{"n":"first","qty":3},{"n":"second","qty":5.5}]})";

// Each add-in object of the walk: its palette button (a class, or a category
// whose menu holds the entry) and where its top left corner goes in the title.
struct AddInPlace {
    const char* button;
    const char* entry;
    double left;
    double top;
};
const AddInPlace kAddIns[] = {
    {"Barcode", "Code128", 10, 10},        {"Barcode", "EAN13", 260, 10},       {"Barcode", "UPC_A", 500, 10},
    {"Barcode", "QRCode", 10, 140},        {"Barcode", "PDF417", 200, 140},     {"Barcode", "DataMatrix", 620, 140},
    {"TfrxChartView", nullptr, 10, 330},   {"TfrxCheckBoxView", nullptr, 450, 330},
    {"TfrxGradientView", nullptr, 520, 330}, {"TfrxCrossView", nullptr, 10, 560}, {"TfrxDBCrossView", nullptr, 380, 560},
};

// Saves each export of the walk into a file of its own.
class NumberingPrompts : public RecordingPrompts {
public:
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        QString extension = dialog.DefaultExt();
        if (!extension.startsWith(QLatin1Char('.')))
            extension.prepend(QLatin1Char('.'));
        const QString name = QStringLiteral("%1/addin%2%3").arg(folder).arg(chosen.size()).arg(extension);
        chosen << name;
        dialog.Accept({name}, 1);
        return true;
    }
    QString folder;
    QStringList chosen;
};

// The text an outside program reads in an exported file, by its kind; empty
// with a failure recorded when the program refuses the file.
QString OutsideReading(const QString& file, const QString& work)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    int exitCode = -1;
    if (suffix == QLatin1String("pdf")) {
        testsupport::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &exitCode);
        EXPECT_EQ(exitCode, 0) << "qpdf --check " << file.toStdString();
        return testsupport::PdfText(file);
    }
    if (suffix == QLatin1String("xls")) {
        const testsupport::SsconvertRun run = testsupport::SsconvertSheetsToCsv(file);
        EXPECT_TRUE(run.ok) << run.messages.toStdString();
        return run.outputs.join(QLatin1Char('\n'));
    }
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html")) {
        testsupport::RunTool(QStringLiteral("tidy"), {QStringLiteral("-e"), QStringLiteral("-q"), file}, &exitCode);
        EXPECT_GE(exitCode, 0) << "tidy " << file.toStdString();
        EXPECT_LT(exitCode, 2) << "tidy finds errors in " << file.toStdString();
        return QString::fromUtf8(testsupport::ReadFileBytes(file));
    }
    if (suffix == QLatin1String("rtf")) {
        const QString out = work + QStringLiteral("/office");
        const testsupport::OfficeRun run = testsupport::OfficeConvert(
            work + QStringLiteral("/profile"), QStringLiteral("txt:Text (encoded):UTF8"), out, {file});
        EXPECT_TRUE(run.finished) << run.messages.toStdString();
        return QString::fromUtf8(
            testsupport::ReadFileBytes(out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".txt")));
    }
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        const QImage page(file);
        EXPECT_FALSE(page.isNull()) << file.toStdString();
        // Read as a scanner sees paper: the small Data Matrix's four-pixel
        // modules, blurred by the compression, want more than one pixel each.
        // The symbols stand in the page's top third.
        const QImage top = page.copy(0, 0, page.width(), page.height() / 3);
        const QImage scanned = top.scaled(top.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QStringList symbols;
        for (const testsupport::DecodedBarcode& found : testsupport::ReadBarcodes(scanned))
            symbols << found.format + QLatin1Char(' ') + found.text;
        return symbols.join(QLatin1Char('\n'));
    }
    return QString::fromUtf8(testsupport::ReadFileBytes(file));
}

} // namespace

// A user's walk with the add-in objects: each is inserted from the palette
// into the title, the inspector shows its real size at once, a copy of it is
// pasted and one undo takes the paste back whole; the preview exports the
// report in every format it offers, and each file is read by the program a
// user would open it in: the rows of "A" are in the text of every format that
// keeps text, and a scanner reads the symbols on the exported picture.
TEST_F(DesignerEndToEnd, EveryAddInObjectIsInsertedPastedUndoneAndExportedInEveryFormat)
{
    ASSERT_FALSE(InstallTemplate(QStringLiteral("addins.fr3"), kAddInTemplate, kAddInSample).isEmpty());
    NumberingPrompts* prompts = UseWalkPrompts<NumberingPrompts>();
    // The object editors that open after an insertion and the export
    // dialogs are confirmed with their OK buttons as they come.
    QStringList exportDialogs;
    QStringList editors;
    QTimer confirm;
    confirm.setInterval(20);
    QObject::connect(&confirm, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || dynamic_cast<TfrxDesignerForm*>(dialog) != nullptr
            || dialog->objectName() == QLatin1String("frxPreviewForm") || !dialog->isVisible())
            return;
        QAbstractButton* ok = nullptr;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible() && (b->objectName().compare(QLatin1String("OkB"), Qt::CaseInsensitive) == 0
                                   || b->objectName() == QLatin1String("OK")))
                ok = b;
        ASSERT_NE(ok, nullptr) << dialog->objectName().toStdString() << ' ' << dialog->metaObject()->className();
        (dialog->objectName().endsWith(QLatin1String("ExportDialog")) ? exportDialogs : editors)
            << dialog->objectName();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    confirm.start();

    QuietShellPrompts* shown = nullptr;
    const std::unique_ptr<TfrmMain> shell = ShowShell(shown);
    auto* list = Child<QListWidget>(shell.get(), "lb_vizadivive");
    ASSERT_NE(list, nullptr);
    QStringList inserted;
    QStringList offered;
    int previewPages = -1;
    OpenWithEnter(*shell, list, [&](TfrxDesignerForm* form) {
        TfrxReport* report = form->FReport();
        TDesignerWorkspace* ws = form->Workspace();
        TfrxObjectInspector* inspector = form->Inspector();
        const double s = ws->Scale();
        const auto at = [&](double x, double y) { return QPoint(qRound(x * s), qRound(y * s)); };
        TfrxComponent* title = report->FindObject(QStringLiteral("ReportTitle1"));
        ASSERT_NE(title, nullptr);
        // The inspector's text for a size row, in the designer's centimetres.
        const auto shownSize = [&](const char* row) {
            for (int r = 0; r < inspector->RowCount(); ++r)
                if (inspector->RowEditor(r)->GetName() == QLatin1String(row)) {
                    inspector->SetItemIndex(r);
                    return Child<QLineEdit>(inspector, "Edit1")->text();
                }
            return QStringLiteral("no row");
        };
        const auto cm = [](double pixels) { return QString::number(pixels * 2.54 / 96, 'f', 2); };
        // The pointer moving over the page, as the window system tells it.
        const auto hover = [&](QPoint p) {
            QMouseEvent move(QEvent::MouseMove, QPointF(p), ws->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton, {});
            QCoreApplication::sendEvent(ws, &move);
        };
        for (const AddInPlace& place : kAddIns) {
            const std::string what = place.entry != nullptr ? place.entry : place.button;
            SCOPED_TRACE(what);
            // An undo reloads the report: the title is found again each time.
            title = report->FindObject(QStringLiteral("ReportTitle1"));
            ASSERT_NE(title, nullptr);
            auto* button = Child<QToolButton>(form, place.button);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            if (place.entry != nullptr) {
                auto* menu = Child<QMenu>(form, "ObjectsPopup");
                ASSERT_NE(menu, nullptr);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
                QAction* entry = nullptr;
                for (QAction* a : menu->actions())
                    if (a->text() == QLatin1String(place.entry))
                        entry = a;
                ASSERT_NE(entry, nullptr);
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            }
            const QPoint corner = at(title->AbsLeft() + place.left, title->AbsTop() + place.top);
            hover(corner);
            QTest::mouseClick(ws, Qt::LeftButton, {}, corner);
            ASSERT_EQ(form->SelectedObjects().size(), 1u);
            TfrxComponent* made = form->SelectedObjects().front();
            ASSERT_EQ(made->Parent(), title) << "inside the title: " << made->ClassName().toStdString() << ' ' << made->Left()
                                            << ',' << made->Top() << ' ' << made->Width() << 'x' << made->Height();
            inserted << made->Name();
            // An object that sizes itself when drawn shows that size at once.
            ws->repaint();
            QTest::qWait(20);
            EXPECT_EQ(shownSize("Width"), cm(made->Width()));
            EXPECT_EQ(shownSize("Height"), cm(made->Height()));

            // A copy pasted beside it; one undo takes the paste back whole.
            const QStringList before = Objects(*report);
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form));
            ws->setFocus();
            QTest::keyClick(ws, Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(ws, Qt::Key_V, Qt::ControlModifier);
            ASSERT_TRUE(ws->SimulatingMove());
            const QPoint free = at(title->AbsLeft() + 300, title->AbsTop() + 700);
            hover(free);
            QTest::mouseClick(ws, Qt::LeftButton, {}, free);
            EXPECT_FALSE(ws->SimulatingMove());
            EXPECT_EQ(Objects(*report).size(), before.size() + 1);
            QTest::keyClick(ws, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(Objects(*report), before);
        }

        LookAtPreview(form, [&](QWidget* preview) {
            previewPages = report->PreviewPages()->Count();
            offered = ChooseExports(
                preview, [](const QAction* action) { return action->objectName() != QLatin1String("SaveMI"); });
        });
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(form->Modified());
    });
    confirm.stop();

    EXPECT_EQ(inserted.size(), qsizetype(std::size(kAddIns)));
    EXPECT_GT(previewPages, 0);
    EXPECT_TRUE(prompts->asked.isEmpty()) << prompts->asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown->messages.isEmpty()) << shown->messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(prompts->chosen.size(), offered.size()) << offered.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(exportDialogs.size(), offered.size());
    for (const QString& chosen : prompts->chosen) {
        SCOPED_TRACE(chosen.toStdString());
        // A picture export writes a file per page, numbered after the name.
        const QFileInfo info(chosen);
        const QStringList written = QDir(info.path()).entryList(
            {info.completeBaseName() + QLatin1Char('*') + info.suffix()}, QDir::Files, QDir::Name);
        ASSERT_FALSE(written.isEmpty());
        const QString file = info.dir().filePath(written.front());
        const QString read = OutsideReading(file, dir.path());
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
            for (const char* symbol : {"Code128 ", "QRCode ", "DataMatrix ", "PDF417 "})
                EXPECT_TRUE(read.contains(QLatin1String(symbol))) << symbol << " in\n" << read.toStdString();
        } else {
            EXPECT_TRUE(read.contains(QStringLiteral("first")) && read.contains(QStringLiteral("second")))
                << read.left(2000).toStdString();
        }
    }
}

// A field dropped from the data tree, and a deletion, leave the status bar
// telling the new selection, not what the mouse or the last object reported.
TEST_F(DesignerEndToEnd, TheStatusBarFollowsAFieldDropAndADeletion)
{
    UseWalkPrompts<WalkPrompts>();
    WalkPlainTemplate(QStringLiteral("status.fr3"), [&](TfrxDesignerForm* form) {
        TDesignerWorkspace* ws = form->Workspace();
        const double s = ws->Scale();
        TfrxComponent* band = form->FReport()->FindObject(QStringLiteral("MasterData1"));
        ASSERT_NE(band, nullptr);
        // Near the right margin: the new text is narrower than the outline
        // the drag showed.
        DropField(form, QPoint(qRound(690 * s), qRound((band->Top() + 20) * s)));
        ASSERT_EQ(form->SelectedObjects().size(), 1u);
        TfrxComponent* memo = form->SelectedObjects().front();
        const QStringList afterDrop{form->StatusCoord(0), form->StatusCoord(1)};
        // What a click on the new text shows, and its own size.
        QTest::mouseClick(ws, Qt::LeftButton, {},
                          QPoint(qRound((memo->AbsLeft() + 4) * s), qRound((memo->AbsTop() + 4) * s)));
        ASSERT_EQ(form->SelectedObjects().front(), memo);
        EXPECT_EQ(afterDrop, (QStringList{form->StatusCoord(0), form->StatusCoord(1)}));
        const auto cm = [](double pixels) { return QString::number(pixels * 2.54 / 96, 'f', 2); };
        EXPECT_EQ(afterDrop[1], cm(memo->Width()) + QStringLiteral("; ") + cm(memo->Height()));

        // Deleted with its key, the text leaves the page selected: no size.
        ws->setFocus();
        QTest::keyClick(ws, Qt::Key_Delete);
        ASSERT_EQ(form->SelectedObjects().size(), 1u);
        EXPECT_EQ(form->SelectedObjects().front(), form->Page());
        EXPECT_EQ(form->StatusCoord(1), QString());
        QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    });
    EXPECT_EQ(walks, 1);
}

void DesignerEndToEnd::WalkDataBand(
    const QString& fileName, const std::function<void(TfrxDesignerForm*, TfrxComponent* band, const BandPoint& at)>& walk)
{
    UseWalkPrompts<WalkPrompts>();
    WalkPlainTemplate(fileName, [&](TfrxDesignerForm* form) {
        form->EditAfterInsert = false;
        TDesignerWorkspace* ws = form->Workspace();
        TfrxComponent* band = form->FReport()->FindObject(QStringLiteral("MasterData1"));
        ASSERT_NE(band, nullptr);
        walk(form, band, [&](double x, double y) {
            return QPoint(qRound(x * ws->Scale()), qRound((band->Top() + y) * ws->Scale()));
        });
        QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    });
    EXPECT_EQ(walks, 1);
}

namespace {

// Clicks a button of the object palette and, for a category, the menu
// entry whose text is the resource of entryKey, or entryKey itself.
void PickObject(TfrxDesignerForm* form, const char* button, const char* entryKey)
{
    auto* b = form->findChild<QToolButton*>(QLatin1String(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
    if (entryKey == nullptr)
        return;
    auto* menu = form->findChild<QMenu*>(QStringLiteral("ObjectsPopup"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QString text = entryKey[0] == '\0' ? QString() : frxResources().Get(QString::fromLatin1(entryKey));
    for (QAction* a : menu->actions())
        if (a->text() == text || a->text() == QLatin1String(entryKey)) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return;
        }
    ADD_FAILURE() << "no entry " << entryKey;
}

} // namespace

// A new object lies inside the band it is put on, as a dropped field does:
// a Data Matrix clicked near the band's right edge moves left until the
// symbol it draws fits; a rectangle drawn past that edge, or a text drawn
// with the text tool from the margin left of the band, is cut at the edge
// and keeps the edge the user drew inside the band.
TEST_F(DesignerEndToEnd, ANewObjectLiesInsideItsBand)
{
    WalkDataBand(QStringLiteral("inside.fr3"), [&](TfrxDesignerForm* form, TfrxComponent* band, const BandPoint& at) {
        TDesignerWorkspace* ws = form->Workspace();
        // Points left of the band lie on the paper's margin, which hands the mouse on.
        auto* paper = ws->parentWidget()->findChild<QWidget*>(QStringLiteral("TMarginsPanel"));
        ASSERT_NE(paper, nullptr);
        const double right = band->Width();
        const auto onPaper = [&](QPoint p) { return p + ws->pos() - paper->pos(); };
        const auto press = [&](QPoint p) {
            if (p.x() < 0)
                QTest::mousePress(paper, Qt::LeftButton, {}, onPaper(p));
            else
                QTest::mousePress(ws, Qt::LeftButton, {}, p);
        };
        const auto moveTo = [&](QPoint p, Qt::MouseButtons held) {
            QWidget* target = p.x() < 0 || p.x() >= ws->width() ? paper : ws;
            const QPointF local = target == paper ? QPointF(onPaper(p)) : QPointF(p);
            QMouseEvent move(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, held, {});
            QCoreApplication::sendEvent(target, &move);
        };
        const auto release = [&](QPoint p) {
            if (p.x() < 0 || p.x() >= ws->width())
                QTest::mouseRelease(paper, Qt::LeftButton, {}, onPaper(p));
            else
                QTest::mouseRelease(ws, Qt::LeftButton, {}, p);
        };
        const double none = -1;
        const struct {
            const char* what;
            const char* button;
            const char* entry;
            QPoint from, to;
            // The edges the user drew inside the band, which stay, or none.
            double left, right;
        } rows[] = {
            {"a Data Matrix clicked near the right edge", "Barcode", "DataMatrix", at(right - 20, 10), at(right - 20, 10),
             none, none},
            {"a rectangle drawn past the right edge", "Draw", "obRect", at(right - 100, 10), at(right + 25, 40),
             right - 100, none},
            {"a text drawn from the margin with the text tool", "TextToolB", nullptr, at(-6, 10), at(150, 30), 0, 150},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            PickObject(form, row.button, row.entry);
            moveTo(row.from, Qt::NoButton);
            press(row.from);
            moveTo(row.to, Qt::LeftButton);
            release(row.to);
            ASSERT_EQ(form->SelectedObjects().size(), 1u);
            TfrxComponent* made = form->SelectedObjects().front();
            ASSERT_NE(made, band);
            if (ws->InplaceMemo()->isVisible())
                QTest::keyClick(ws->InplaceMemo(), Qt::Key_Escape);
            // Drawn once, an object that sizes itself has its size.
            ws->repaint();
            EXPECT_EQ(made->Parent(), band);
            EXPECT_GE(made->Left(), 0);
            EXPECT_LE(made->Left() + made->Width(), right + 1e-6) << made->Left() << " + " << made->Width();
            if (row.left != none) {
                EXPECT_NEAR(made->Left(), row.left, ws->GridX());
            }
            if (row.right != none) {
                EXPECT_NEAR(made->Left() + made->Width(), row.right, ws->GridX());
            }
            QTest::mouseClick(Child<QToolButton>(form, "ObjectSelectB"), Qt::LeftButton);
        }
    });
}

namespace {

// A group header, a master band half a centimetre high, a summary and a page
// footer, each with a text.
const QByteArray kBandsTemplate = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxGroupHeader Name="GroupHeader1" Height="22.67718" Left="0" Top="40" Width="718.1107" Condition="A.&#34;n&#34;">
      <TfrxMemoView Name="Memo1" Left="10" Width="200" Height="18.89765" Text="[A.&#34;n&#34;]"/>
    </TfrxGroupHeader>
    <TfrxMasterData Name="MasterData1" Height="18.89765" Left="0" Top="100" Width="718.1107" DataSetName="A" RowCount="0">
      <TfrxMemoView Name="Memo2" Left="10" Width="120" Height="18.89765" Text="[A.&#34;n&#34;]"/>
    </TfrxMasterData>
    <TfrxReportSummary Name="ReportSummary1" Height="22.67718" Left="0" Top="200" Width="718.1107">
      <TfrxMemoView Name="Memo3" Left="10" Width="120" Height="18.89765" Text="end"/>
    </TfrxReportSummary>
    <TfrxPageFooter Name="PageFooter1" Height="22.67718" Left="0" Top="300" Width="718.1107">
      <TfrxMemoView Name="Memo4" Left="10" Width="120" Height="18.89765" Text="[Page#]"/>
    </TfrxPageFooter>
  </TfrxReportPage>
</TfrxReport>
)";

} // namespace

// An object put near a band's top edge, or one higher than the band, lies
// wholly inside the band under the pointer: a field dropped on the upper
// part of a group header (its outline hangs above the pointer), a picture
// clicked just under the summary's caption, a Data Matrix clicked into a
// band half a centimetre high. The band grows to hold the object and the
// bands below move down, keeping their texts.
TEST_F(DesignerEndToEnd, ANewObjectLiesWhollyInsideTheBandUnderThePointer)
{
    UseWalkPrompts<WalkPrompts>();
    WalkPlainTemplate(
        QStringLiteral("bands.fr3"),
        [&](TfrxDesignerForm* form) {
            form->EditAfterInsert = false;
            TDesignerWorkspace* ws = form->Workspace();
            const double s = ws->Scale();
            const auto bandOf = [&](const char* name) {
                return dynamic_cast<TfrxBand*>(form->FReport()->FindObject(QLatin1String(name)));
            };
            const auto at = [&](double x, TfrxBand* band, double y) {
                return QPoint(qRound(x * s), qRound((band->Top() + y) * s));
            };
            const struct {
                const char* what;
                const char* band;
                const char* button; // none: the field "n" dropped from the data tree
                const char* entry;
                double x, y; // the pointer, y from the band's top
            } rows[] = {
                {"a field dropped on the upper part of the group header", "GroupHeader1", nullptr, nullptr, 300, 3},
                {"a picture clicked just under the summary's caption", "ReportSummary1", "TfrxPictureView", nullptr,
                 200, 2},
                {"a Data Matrix clicked into a low master band", "MasterData1", "Barcode", "DataMatrix", 400, 4},
            };
            for (const auto& row : rows) {
                SCOPED_TRACE(row.what);
                TfrxBand* band = bandOf(row.band);
                ASSERT_NE(band, nullptr);
                const QPoint p = at(row.x, band, row.y);
                if (row.button == nullptr) {
                    DropField(form, p);
                } else {
                    PickObject(form, row.button, row.entry);
                    QMouseEvent hover(QEvent::MouseMove, QPointF(p), ws->mapToGlobal(QPointF(p)), Qt::NoButton,
                                      Qt::NoButton, {});
                    QCoreApplication::sendEvent(ws, &hover);
                    QTest::mouseClick(ws, Qt::LeftButton, {}, p);
                }
                ASSERT_EQ(form->SelectedObjects().size(), 1u);
                TfrxComponent* made = form->SelectedObjects().front();
                // Drawn once, an object that sizes itself has its size.
                ws->repaint();
                // The designer as the user sees it, left in the current folder (X server runs only).
                if (QGuiApplication::platformName() == QLatin1String("xcb"))
                    form->grab().save(QDir::current().filePath(
                        QStringLiteral("new_object_in_%1_xcb.png").arg(QLatin1String(row.band))));
                EXPECT_EQ(made->Parent(), band) << made->Parent()->Name().toStdString();
                EXPECT_GE(made->Top(), 0);
                EXPECT_LE(made->Top() + made->Height(), band->Height() + 1e-6)
                    << made->Top() << " + " << made->Height() << " in " << band->Height();
                // The bands stand apart, each below the one before it, with their texts.
                std::vector<TfrxBand*> bands;
                for (const char* name : {"GroupHeader1", "MasterData1", "ReportSummary1", "PageFooter1"})
                    bands.push_back(bandOf(name));
                for (size_t i = 1; i < bands.size(); ++i)
                    EXPECT_GE(bands[i]->Top(), bands[i - 1]->Top() + bands[i - 1]->Height() - 1e-6)
                        << bands[i]->Name().toStdString();
                for (const char* memo : {"Memo1", "Memo2", "Memo3", "Memo4"})
                    EXPECT_NE(dynamic_cast<TfrxBand*>(form->FReport()->FindObject(QLatin1String(memo))->Parent()),
                              nullptr)
                        << memo;
                QTest::mouseClick(Child<QToolButton>(form, "ObjectSelectB"), Qt::LeftButton);
            }
            QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
        },
        kBandsTemplate);
    EXPECT_EQ(walks, 1);
}

// With the text tool a user writes one text after another. After a text is
// drawn the tool stays down and the text's editor opens on the page, taking
// typing and Ctrl+V; a drag that starts on another text draws a new text and
// leaves that one where it was; a double-click on a text edits it in place,
// no editor window opening. The arrow tool then moves texts again.
TEST_F(DesignerEndToEnd, TheTextToolWritesOneTextAfterAnother)
{
    WalkDataBand(QStringLiteral("texts.fr3"), [&](TfrxDesignerForm* form, TfrxComponent*, const BandPoint& at) {
        TDesignerWorkspace* ws = form->Workspace();
        TInplaceMemo* inplace = ws->InplaceMemo();
        TfrxComponent* memo2 = form->FReport()->FindObject(QStringLiteral("Memo2"));
        ASSERT_NE(memo2, nullptr);
        const auto drag = [&](QPoint from, QPoint to) {
            QTest::mousePress(ws, Qt::LeftButton, {}, from);
            for (const QPoint p : {from + (to - from) / 2, to}) {
                QMouseEvent move(QEvent::MouseMove, p, ws->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
                QCoreApplication::sendEvent(ws, &move);
            }
            QTest::mouseRelease(ws, Qt::LeftButton, {}, to);
        };
        // An editor window that opened would be closed and told.
        bool editorWindow = false;
        QTimer watch;
        WatchModal<TfrxMemoEditorForm>(watch, [&](TfrxMemoEditorForm* dialog) {
            editorWindow = true;
            dialog->reject();
        });

        auto* textTool = Child<QToolButton>(form, "TextToolB");
        QTest::mouseClick(textTool, Qt::LeftButton);
        const std::size_t before = form->Objects().size();
        drag(at(300, 4), at(420, 24));
        ASSERT_EQ(form->Objects().size(), before + 1);
        auto* first = dynamic_cast<TfrxMemoView*>(form->SelectedObjects().front());
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(textTool->isChecked());
        EXPECT_EQ(ws->Tool(), TfrxDesignTool::dtText);
        ASSERT_TRUE(inplace->isVisible());
        EXPECT_EQ(inplace->EditedObject(), first);
        ASSERT_EQ(QApplication::focusWidget(), inplace);
        QGuiApplication::clipboard()->setText(QStringLiteral("Total"));
        QTest::keyClicks(inplace, QStringLiteral("Sum "));
        QTest::keyClick(inplace, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(inplace->toPlainText(), QStringLiteral("Sum Total"));
        EXPECT_EQ(form->Objects().size(), before + 1) << "Ctrl+V pasted into the page";

        const QPointF memo2Was(memo2->Left(), memo2->Top());
        drag(at(memo2->Left() + 20, memo2->Top() + 6), at(memo2->Left() + 100, memo2->Top() + 30));
        EXPECT_EQ(QPointF(memo2->Left(), memo2->Top()), memo2Was);
        EXPECT_EQ(form->Objects().size(), before + 2);
        EXPECT_EQ(first->Text().trimmed(), QStringLiteral("Sum Total"));
        EXPECT_TRUE(textTool->isChecked());
        QTest::keyClick(inplace, Qt::Key_Escape);

        // Through the window, as the mouse does: the second press lands on
        // whatever the first click opened.
        QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {},
                           ws->mapTo(form, at(first->Left() + 10, first->Top() + 5)));
        EXPECT_TRUE(inplace->isVisible());
        EXPECT_EQ(inplace->EditedObject(), first);
        EXPECT_EQ(inplace->toPlainText(), QStringLiteral("Sum Total"));
        QTest::keyClick(inplace, Qt::Key_Escape);
        EXPECT_FALSE(editorWindow);
        watch.stop();

        QTest::mouseClick(Child<QToolButton>(form, "ObjectSelectB"), Qt::LeftButton);
        // Memo2's corner the new text does not cover.
        drag(at(memo2->Left() + 5, memo2->Top() + 3), at(memo2->Left() + 5 + 2 * 37.7953, memo2->Top() + 3));
        EXPECT_NEAR(memo2->Left(), memo2Was.x() + 2 * 37.7953, ws->GridX());
    });
}

namespace {

// Records where each file dialog starts and the name it proposes; cancels it.
class ProposalPrompts : public RecordingPrompts {
public:
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        folders << dialog.InitialDir();
        names << dialog.FileName();
        return false;
    }
    QString folder;
    QStringList folders, names;
};

} // namespace

// In a freshly started program every save dialog of the preview proposes the
// template's name and starts in the export folder: the prepared report's
// (.fp3), printing to a file and each export, the HTML export's too.
TEST_F(DesignerEndToEnd, ThePreviewsFileDialogsProposeTheTemplatesName)
{
    ProposalPrompts* prompts = UseWalkPrompts<ProposalPrompts>();
    // The export and print dialogs are confirmed as they come, printing to a file.
    QTimer confirm;
    confirm.setInterval(20);
    QObject::connect(&confirm, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || !dialog->isVisible())
            return;
        const QString name = dialog->objectName();
        if (name == QLatin1String("frxPrintDialog")) {
            auto* toFile = Child<QCheckBox>(dialog, "FileCB");
            ASSERT_NE(toFile, nullptr);
            if (!toFile->isChecked())
                QTest::mouseClick(toFile, Qt::LeftButton, {}, QPoint(5, toFile->height() / 2));
        } else if (!name.endsWith(QLatin1String("ExportDialog"))) {
            return;
        }
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible()
                && (b->objectName().compare(QLatin1String("OkB"), Qt::CaseInsensitive) == 0
                    || b->objectName() == QLatin1String("OK"))) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        confirm.stop();
        ADD_FAILURE() << "no OK in " << name.toStdString();
    });
    confirm.start();
    QStringList exports;
    WalkPlainTemplate(QStringLiteral("files.fr3"), [&](TfrxDesignerForm* form) {
        LookAtPreview(form, [&](QWidget* preview) {
            // Every entry, saving the prepared report too.
            ChooseExports(preview, [&](const QAction* action) {
                if (action->objectName() != QLatin1String("SaveMI"))
                    exports << action->text();
                return true;
            });
            QTest::mouseClick(Child<QAbstractButton>(preview, "PrintB"), Qt::LeftButton);
        });
    });
    confirm.stop();
    EXPECT_EQ(walks, 1);
    ASSERT_FALSE(exports.isEmpty());
    // The prepared report first, then each export, then the print to a file.
    ASSERT_EQ(prompts->names.size(), exports.size() + 2) << prompts->names.join(u'|').toStdString();
    EXPECT_EQ(prompts->names.front(), QStringLiteral("files.fp3"));
    EXPECT_EQ(prompts->folders.front(), exe + QStringLiteral("export"));
    EXPECT_EQ(prompts->folders.back(), exe + QStringLiteral("export"));
    for (int i = 1; i <= exports.size(); ++i) {
        SCOPED_TRACE(exports[i - 1].toStdString());
        EXPECT_TRUE(prompts->names[i].startsWith(QLatin1String("files."))) << prompts->names[i].toStdString();
        EXPECT_NE(prompts->names[i], QStringLiteral("files.fr3"));
        EXPECT_EQ(prompts->folders[i], exe + QStringLiteral("export"));
    }
    EXPECT_TRUE(prompts->names.back() == QStringLiteral("files.pdf") || prompts->names.back() == QStringLiteral("files.prn"))
        << prompts->names.back().toStdString();
}

