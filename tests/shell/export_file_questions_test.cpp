#include "shell/main_window.h"
#include "shell/program_startup.h"
#include "quiet_shell_prompts.h"
#include "test_support.h"
#include "platform/graphics/graphic.h"
#include "vizadivive/designer/dialogs/style_editor.h"
#include "vizadivive/designer/dialogs/variables_editor.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/exports/export_target.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/interfaces/engine_base.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/texts/resources.h"
#include "zivurozuzidev/designer/dialogs/picture_editor_form.h"
#include "zivurozuzidev/objects/barcode/bar2d_form.h"
#include "zivurozuzidev/objects/barcode/bar2d_view.h"
#include "file_dialog_answers.h"
#include "private_config_home.h"
#include "shown_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

// The preview's save dialogs as the program shows them: two templates opened
// one after the other from the shell, their exports, prepared report and
// print to a file chosen from the preview, the real file dialogs answered
// with keys and the question whether to replace a file with its buttons.
namespace {

using namespace shell;
using namespace vizadivive;

const QByteArray kTemplate = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Height="40" Left="0" Top="20" Width="718.1107" DataSetName="A" RowCount="0">
      <TfrxMemoView Name="Memo1" Left="10" Top="2" Width="120" Height="18" Text="[A.&#34;n&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";
const QByteArray kSample = R"({"AField":[{"type":"ftString","name":"n"}],"AData":[{"n":"first"}]})";
// What the user keeps in a file the preview must not replace unasked.
const QByteArray kUsersFile = "the user's own file";

// One answer to a modal window: taken when that window is the active modal one.
struct TAnswer {
    std::function<bool(QWidget*)> fits;
    std::function<void(QWidget*)> act;
};

bool Named(QWidget* w, const char* name)
{
    return w->objectName() == QLatin1String(name);
}

// The export's or the print dialog's OK, printing to a file.
TAnswer Confirm()
{
    return {[](QWidget* w) {
                return w->objectName().endsWith(QLatin1String("ExportDialog")) || Named(w, "frxPrintDialog");
            },
            [](QWidget* w) {
                // Printing goes to a file, never to a printer the machine may have.
                if (auto* toFile = w->findChild<QCheckBox*>(QStringLiteral("FileCB")); toFile && !toFile->isChecked())
                    QTest::mouseClick(toFile, Qt::LeftButton, {}, QPoint(5, toFile->height() / 2));
                for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                    if (b->isVisible() && (b->objectName() == QLatin1String("OkB") || b->objectName() == QLatin1String("OK"))) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        return;
                    }
                ADD_FAILURE() << "no OK in " << w->objectName().toStdString();
            }};
}

// The file dialog: its folder and proposed name are kept, then key is pressed.
TAnswer FileDialog(QString* folder, QString* name, Qt::Key key)
{
    return {[](QWidget* w) { return Named(w, "SaveDialog") && qobject_cast<QFileDialog*>(w) != nullptr; },
            [=](QWidget* w) {
                auto* dialog = static_cast<QFileDialog*>(w);
                auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(edit, nullptr);
                if (folder != nullptr)
                    *folder = dialog->directory().absolutePath();
                if (name != nullptr)
                    *name = edit->text();
                edit->setFocus();
                QTest::keyClick(edit, key);
            }};
}

// The save (or the named) file dialog: name is typed into the given folder,
// then Enter.
TAnswer TypeName(const QString& folder, const QString& name, const char* dialog = "SaveDialog")
{
    return {[dialog](QWidget* w) { return Named(w, dialog) && qobject_cast<QFileDialog*>(w) != nullptr; },
            [=](QWidget* w) { testsupport::TypeFileName(*static_cast<QFileDialog*>(w), folder, name); }};
}

// The file dialog: the 1-based kind is picked in its type box, then name is
// typed into folder and Enter pressed.
TAnswer PickKindAndName(int kind, const QString& folder, const QString& name)
{
    return {[](QWidget* w) { return Named(w, "SaveDialog") && qobject_cast<QFileDialog*>(w) != nullptr; },
            [=](QWidget* w) {
                auto* dialog = static_cast<QFileDialog*>(w);
                testsupport::PickFileKind(*dialog, kind);
                testsupport::TypeFileName(*dialog, folder, name);
            }};
}

// The program's own question whether to replace a file, when the extension
// it puts in place of the typed one names a file that exists: No is clicked.
TAnswer KeepTheRenamedFile(QString* question)
{
    return {[](QWidget* w) { return Named(w, "MessageDlg"); },
            [question](QWidget* w) {
                auto* box = static_cast<QMessageBox*>(w);
                *question = box->text();
                for (QAbstractButton* button : box->buttons())
                    if (button->text().startsWith(QStringLiteral("否"))) {
                        QTest::mouseClick(button, Qt::LeftButton);
                        return;
                    }
                ADD_FAILURE() << "no 否 in the question";
            }};
}

// The screen as the user sees it, in the current folder under a name of
// the platform's, as the offscreen and the X server runs may run at once.
void Snap(const char* what)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    screen.save(QDir::current().filePath(QStringLiteral("%1_xcb.png").arg(QLatin1String(what))));
}

// The question whether to replace a file: its text is kept, No is clicked.
TAnswer KeepTheFile(QString* question, const char* snap = nullptr)
{
    return {[](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
            [question, snap](QWidget* w) {
                auto* box = static_cast<QMessageBox*>(w);
                *question = box->text();
                if (snap != nullptr) {
                    EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
                    Snap(snap);
                }
                QAbstractButton* no = box->button(QMessageBox::No);
                ASSERT_NE(no, nullptr);
                EXPECT_EQ(no->text(), QStringLiteral("否(&N)"));
                QTest::mouseClick(no, Qt::LeftButton);
            }};
}

// Runs act, handing each modal window that becomes active to the next
// answer that fits it; the answers left over when act returns are failures.
// A message no answer expects (an error the program reports) fails the test
// and is closed, so that the test goes on instead of waiting for a click.
void Answering(std::deque<TAnswer> answers, const std::function<void()>& act)
{
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal);
            box != nullptr && (answers.empty() || !answers.front().fits(modal))) {
            ADD_FAILURE() << "unexpected message: " << box->text().toStdString();
            QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Cancel); });
            return;
        }
        if (answers.empty() || !answers.front().fits(modal))
            return;
        // Acted on from a timer of its own: an act that runs a modal loop (a
        // key that asks a question) must not hold this timer, which answers it.
        const TAnswer answer = answers.front();
        answers.pop_front();
        QTimer::singleShot(0, modal, [act = answer.act, modal] { act(modal); });
    });
    poll.start();
    act();
    poll.stop();
    EXPECT_TRUE(answers.empty()) << answers.size() << " windows did not come";
}

// Chooses a menu entry as the mouse does.
void ChooseFromMenu(QWidget* preview, const std::function<bool(const QAction*)>& chosen)
{
    auto* menu = preview->findChild<QMenu*>(QStringLiteral("ExportPopup"));
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && chosen(action)) {
            menu->popup(preview->mapToGlobal(QPoint(0, 0)));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    ADD_FAILURE() << "no such menu entry";
}

// How a file comes out of the preview.
enum class TWay { Pdf, Rtf, PreparedReport, PrintToFile };

void Choose(QWidget* preview, TWay way)
{
    switch (way) {
    case TWay::Pdf:
    case TWay::Rtf: {
        const QString text =
            frxResources().Get(way == TWay::Pdf ? QStringLiteral("PDFexport") : QStringLiteral("RTFexport"))
            + QStringLiteral("...");
        ChooseFromMenu(preview, [&](const QAction* a) { return a->text() == text; });
        break;
    }
    case TWay::PreparedReport:
        ChooseFromMenu(preview, [](const QAction* a) { return a->objectName() == QLatin1String("SaveMI"); });
        break;
    case TWay::PrintToFile:
        QTest::mouseClick(preview->findChild<QToolButton*>(QStringLiteral("PrintB")), Qt::LeftButton);
        break;
    }
}

class ExportFileQuestions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ProgramStartup(); }
    static void TearDownTestSuite() { ProgramShutdown(); }

    void SetUp() override
    {
        configHome.Enter(dir.filePath(QStringLiteral("config")));
        ASSERT_TRUE(QDir().mkpath(exe + QStringLiteral("report/vizadivive")));
        ASSERT_TRUE(QDir().mkpath(exportFolder));
        ASSERT_TRUE(testsupport::WriteFileBytes(exe + QStringLiteral("config.ini"), "[config]\n"));
        for (const char* name : {"sales.fr3", "dmband.fr3"}) {
            const QString path = exe + QStringLiteral("report/vizadivive/") + QLatin1String(name);
            ASSERT_TRUE(testsupport::WriteFileBytes(path, kTemplate));
            ASSERT_TRUE(testsupport::WriteFileBytes(path + QStringLiteral(".data"), kSample));
        }
        frxSetExportFileOpener([](const QString&) {});
        ShellServices services;
        services.prompts = std::make_unique<shelltest::QuietShellPrompts>();
        services.exitProcess = [](int) {};
        shell = std::make_unique<TfrmMain>(ShellEnvironment{exe, {}}, std::move(services));
        shell->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.get()));
        shell->findChild<QTabWidget*>(QStringLiteral("Pg1"))->setCurrentIndex(1);
    }
    void TearDown() override
    {
        shell.reset();
        frxSetExportFileOpener(nullptr);
    }

    // Opens the template of the list's row with Enter and hands the shown
    // designer to look; then closes it.
    void InDesignerOf(const QString& file, const std::function<void(TfrxDesignerForm* form)>& look)
    {
        auto* list = shell->findChild<QListWidget*>(QStringLiteral("lb_vizadivive"));
        ASSERT_NE(list, nullptr);
        const int row = static_cast<int>(shell->Tab(TemplateKind::VizaDivive).files.indexOf(file));
        ASSERT_GE(row, 0) << file.toStdString();
        shell->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(shell.get()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        bool shown = false;
        QTimer driver;
        driver.setInterval(50);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            TfrxDesignerForm* form = testsupport::ShownWindow<TfrxDesignerForm>();
            if (form == nullptr)
                return;
            driver.stop();
            shown = true;
            const auto closeDesigner = qScopeGuard([form] { form->close(); });
            ASSERT_TRUE(testsupport::BringToFront(form));
            look(form);
        });
        driver.start();
        QTest::keyClick(list, Qt::Key_Return);
        driver.stop();
        EXPECT_TRUE(shown) << "the designer of " << file.toStdString() << " was not shown";
    }

    // Previews the template of the list's row with Ctrl+P in its designer
    // and hands the built preview to look; then closes both windows.
    void InPreviewOf(const QString& file, const std::function<void(QWidget* preview)>& look)
    {
        bool looked = false;
        InDesignerOf(file, [&](TfrxDesignerForm* form) {
            TfrxReport* report = form->FReport();
            QTimer poll;
            poll.setInterval(20);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                QWidget* preview = report->PreviewForm();
                if (preview == nullptr || !preview->isVisible() || report->Engine().Running()
                    || report->PreviewPages()->Count() == 0)
                    return;
                poll.stop();
                looked = true;
                look(preview);
                preview->close();
            });
            poll.start();
            QTest::keyClick(form, Qt::Key_P, Qt::ControlModifier);
        });
        EXPECT_TRUE(looked) << "the preview of " << file.toStdString() << " was not reached";
    }

    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    const QString exportFolder = exe + QStringLiteral("export");
    testsupport::TPrivateConfigHome configHome;
    std::unique_ptr<TfrmMain> shell;
};

} // namespace

// After the first template's exports, the second template's export, prepared
// report and print-to-file dialogs propose its own name in the export folder;
// Enter over a file of that name that exists asks, and No keeps the file.
TEST_F(ExportFileQuestions, ASecondReportsDialogsProposeItsNameAndAskBeforeReplacing)
{
    InPreviewOf(QStringLiteral("sales.fr3"), [&](QWidget* preview) {
        for (const TWay way : {TWay::Pdf, TWay::Rtf}) {
            QString name;
            Answering({Confirm(), FileDialog(nullptr, &name, Qt::Key_Return)}, [&] { Choose(preview, way); });
            EXPECT_EQ(name, way == TWay::Pdf ? QStringLiteral("sales.pdf") : QStringLiteral("sales.rtf"));
        }
    });
    ASSERT_TRUE(QFileInfo::exists(exportFolder + QStringLiteral("/sales.pdf")));
    ASSERT_TRUE(QFileInfo::exists(exportFolder + QStringLiteral("/sales.rtf")));

    // Without a printer the print goes to a PDF file; with one, to a printer file.
    const struct {
        TWay way;
        const char* what;
        QStringList names; // the names the dialog may propose
    } rows[] = {
        {TWay::Pdf, "PDF export", {QStringLiteral("dmband.pdf")}},
        {TWay::Rtf, "RTF export", {QStringLiteral("dmband.rtf")}},
        {TWay::PreparedReport, "prepared report", {QStringLiteral("dmband.fp3")}},
        {TWay::PrintToFile, "print to file", {QStringLiteral("dmband.pdf"), QStringLiteral("dmband.prn")}},
    };
    for (const auto& row : rows)
        for (const QString& name : row.names)
            ASSERT_TRUE(testsupport::WriteFileBytes(exportFolder + u'/' + name, kUsersFile));
    InPreviewOf(QStringLiteral("dmband.fr3"), [&](QWidget* preview) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            QString folder, name, question;
            std::deque<TAnswer> answers;
            if (row.way != TWay::PreparedReport)
                answers.push_back(Confirm());
            answers.push_back(FileDialog(&folder, &name, Qt::Key_Return));
            answers.push_back(KeepTheFile(&question, row.way == TWay::Pdf ? "file_questions_replace" : nullptr));
            answers.push_back(FileDialog(nullptr, nullptr, Qt::Key_Escape));
            Answering(answers, [&] { Choose(preview, row.way); });
            EXPECT_TRUE(row.names.contains(name)) << name.toStdString();
            EXPECT_EQ(folder, exportFolder);
            EXPECT_TRUE(question.startsWith(name)) << question.toStdString();
        }
    });
    for (const auto& row : rows)
        for (const QString& name : row.names)
            EXPECT_EQ(testsupport::ReadFileBytes(exportFolder + u'/' + name), kUsersFile) << name.toStdString();
    EXPECT_NE(testsupport::ReadFileBytes(exportFolder + QStringLiteral("/sales.pdf")), kUsersFile);
}

// The first engine's two saves that offer a compressed kind, answered in
// the program's file dialog: the preview's prepared report and the
// designer's Save As write gzip when the compressed kind is picked and
// plain XML when the plain one is; the templates open again.
TEST_F(ExportFileQuestions, TheCompressedKindPickedSavesCompressed)
{
    const QString folder = dir.filePath(QStringLiteral("saved"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        int kind;
        const char* name;
        bool packed;
    } rows[] = {{2, "packed", true}, {1, "plain", false}};
    InPreviewOf(QStringLiteral("sales.fr3"), [&](QWidget* preview) {
        for (const auto& row : rows)
            Answering({PickKindAndName(row.kind, folder, QString::fromLatin1(row.name))},
                      [&] { Choose(preview, TWay::PreparedReport); });
    });
    InDesignerOf(QStringLiteral("sales.fr3"), [&](TfrxDesignerForm* form) {
        for (const auto& row : rows)
            Answering({PickKindAndName(row.kind, folder, QString::fromLatin1(row.name))},
                      [&] { form->Action(QStringLiteral("SaveAsCmd"))->trigger(); });
    });
    for (const auto& row : rows)
        for (const char* ext : {".fp3", ".fr3"}) {
            const QString file = folder + u'/' + QLatin1String(row.name) + QLatin1String(ext);
            SCOPED_TRACE(file.toStdString());
            const QByteArray bytes = testsupport::ReadFileBytes(file);
            EXPECT_EQ(bytes.startsWith("\x1f\x8b"), row.packed) << bytes.left(16).toHex().toStdString();
            EXPECT_EQ(bytes.startsWith("<?xml"), !row.packed) << bytes.left(16).toStdString();
            if (row.packed) {
                int code = -1;
                const QString unpacked = testsupport::RunTool(QStringLiteral("gzip"), {QStringLiteral("-dc"), file}, &code);
                EXPECT_EQ(code, 0);
                EXPECT_TRUE(unpacked.startsWith(QStringLiteral("<?xml"))) << unpacked.left(40).toStdString();
            }
        }
    // The templates open again in the designer, whose report has the shell's
    // data sets, as the user opens them.
    InDesignerOf(QStringLiteral("sales.fr3"), [&](TfrxDesignerForm* form) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            Answering({TypeName(folder, QString::fromLatin1(row.name) + QStringLiteral(".fr3"), "OpenDialog")},
                      [&] { form->Action(QStringLiteral("OpenCmd"))->trigger(); });
            TfrxReport* report = form->FReport();
            EXPECT_EQ(QFileInfo(report->FileName()).fileName(), QLatin1String(row.name) + QLatin1String(".fr3"));
            EXPECT_EQ(report->ReportOptions()->Compressed(), row.packed);
            EXPECT_NE(report->FindObject(QStringLiteral("Memo1")), nullptr);
        }
    });
}

// The designers' own save dialogs (the first designer's variables and
// styles, the second designer's picture and 2D-barcode picture) ask before
// replacing a file of the user's; No keeps the file. A styles file typed
// without its extension is asked about under the name it would be saved as.
TEST_F(ExportFileQuestions, TheDesignersSaveDialogsAskBeforeReplacing)
{
    TfrxReport report(nullptr);
    zivurozuzidev::TRM2DBarCodeView barcode;
    barcode.Memo()->SetText(QStringLiteral("KV-1001"));
    platform::TPicture picture;
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString png = dir.filePath(QStringLiteral("red.png"));
        ASSERT_TRUE(image.save(png));
        picture.LoadFromFile(png);
    }
    const struct {
        const char* what;
        std::function<std::unique_ptr<QWidget>()> open; // the window, shown
        const char* button; // its save button
        const char* typed;
        const char* users; // the file that exists
        bool programAsks = false; // not the file dialog: the name typed is not the user's file
    } rows[] = {
        {"variables", [&] { return std::make_unique<TfrxVarEditorForm>(nullptr, &report); }, "SaveB", "mine.fd3",
         "mine.fd3"},
        {"variables, no extension typed", [&] { return std::make_unique<TfrxVarEditorForm>(nullptr, &report); },
         "SaveB", "mine", "mine.fd3"},
        {"styles", [&] { return std::make_unique<TfrxStyleEditorForm>(nullptr, &report); }, "SaveB", "mine.fs3",
         "mine.fs3"},
        {"styles, no extension typed", [&] { return std::make_unique<TfrxStyleEditorForm>(nullptr, &report); },
         "SaveB", "mine", "mine.fs3", true},
        {"2D barcode picture",
         [&] {
             auto form = std::make_unique<zivurozuzidev::TRM2DBarCodeForm>();
             form->Load(&barcode);
             return std::unique_ptr<QWidget>(std::move(form));
         },
         "btnSavePicture", "mine.bmp", "mine.bmp"},
        {"picture editor",
         [&] {
             auto form = std::make_unique<zivurozuzidev::TRMPictureEditorForm>();
             form->SetPicture(picture);
             return std::unique_ptr<QWidget>(std::move(form));
         },
         "btnSaveImage", "mine.png", "mine.png"},
    };
    const QString folder = dir.filePath(QStringLiteral("users"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString users = folder + u'/' + QLatin1String(row.users);
        ASSERT_TRUE(testsupport::WriteFileBytes(users, kUsersFile));
        const std::unique_ptr<QWidget> form = row.open();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        auto* button = form->findChild<QAbstractButton*>(QLatin1String(row.button));
        ASSERT_NE(button, nullptr);
        QString question;
        std::deque<TAnswer> answers{TypeName(folder, QLatin1String(row.typed))};
        if (!row.programAsks) {
            answers.push_back(KeepTheFile(&question));
            answers.push_back(FileDialog(nullptr, nullptr, Qt::Key_Escape));
        } else {
            answers.push_back(KeepTheRenamedFile(&question));
        }
        Answering(answers, [&] { QTest::mouseClick(button, Qt::LeftButton); });
        EXPECT_TRUE(question.startsWith(QLatin1String(row.users))) << question.toStdString();
        EXPECT_TRUE(testsupport::ReadFileBytes(users) == kUsersFile) << "replaced";
        QFile::remove(users);
    }
}
