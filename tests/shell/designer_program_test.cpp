#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/string_list.h"
#include "shell/program_startup.h"
#include "test_support.h"
#include "window_texts.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_units.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/designer/inspector/inspector.h"
#include "vizadivive/designer/inspector/property_editors.h"
#include "vizadivive/designer/code/syntax_memo.h"
#include "vizadivive/designer/dialogs/text_dialogs.h"
#include "vizadivive/designer/workspace/undo_buffer.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/interfaces/engine_base.h"
#include "vizadivive/model/components/views.h"

#include <QPointer>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QStyle>
#include <QWindow>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

// The designer window as the program starts it: every module's start-up has
// run, so the editors reach the window's code page, units and picture cache.
namespace {

using namespace vizadivive;

// A report page with a text and a picture, a dialog page with a button and a
// dot-matrix page with a text; every object stands one inch from the left.
const QByteArray kTemplate = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Height="120" Left="0" Top="20" Width="718.1107" RowCount="1">
      <TfrxMemoView Name="Memo1" Left="96" Top="2" Width="200" Height="20" Text="x"/>
      <TfrxPictureView Name="Picture1" Left="400" Top="2" Width="100" Height="100"/>
    </TfrxMasterData>
  </TfrxReportPage>
  <TfrxDialogPage Name="DialogPage1" Width="400" Height="300">
    <TfrxButtonControl Name="Button1" Left="96" Top="40" Width="75" Height="25" Caption="OK" ModalResult="1"/>
  </TfrxDialogPage>
  <TfrxDMPPage Name="DMPPage1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxDMPMemoView Name="DMPMemo1" Left="96" Top="17" Width="96" Height="17" Text="y"/>
  </TfrxDMPPage>
</TfrxReport>
)";

class DesignerInProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::ProgramStartup(); }
    static void TearDownTestSuite() { shell::ProgramShutdown(); }

    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("t.fr3"));
        ASSERT_TRUE(testsupport::WriteFileBytes(path, kTemplate));
        report = std::make_unique<TfrxReport>(nullptr);
        ASSERT_TRUE(report->LoadFromFile(path));
        report->SetIniFile(dir.filePath(QStringLiteral("designer.ini")));
        form = std::make_unique<TfrxDesignerForm>(report.get(), false);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        form.reset();
        report.reset();
    }

    TfrxComponent* Find(const char* name) const { return report->FindObject(QString::fromLatin1(name)); }
    void ShowPageOf(TfrxComponent* object)
    {
        TfrxComponent* page = object->Page();
        for (int i = 0; i < report->PagesCount(); ++i)
            if (report->Pages(i) == page)
                QTest::mouseClick(form->Tabs(), Qt::LeftButton, {}, form->Tabs()->tabRect(i + 1).center());
        ASSERT_EQ(form->Page(), page);
    }
    void Select(TfrxComponent* object)
    {
        form->SelectedObjects().assign(1, object);
        form->SelectionChanged(form.get());
    }
    // Picks the inspector row of property name on the shown tab; its value editor.
    QLineEdit* PickRow(const QString& name)
    {
        TfrxObjectInspector* inspector = form->Inspector();
        for (int r = 0; r < inspector->RowCount(); ++r)
            if (inspector->RowEditor(r)->GetName() == name) {
                inspector->SetItemIndex(r);
                return inspector->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            }
        ADD_FAILURE() << "no row " << name.toStdString();
        return nullptr;
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TfrxReport> report;
    std::unique_ptr<TfrxDesignerForm> form;
};

} // namespace

TEST_F(DesignerInProgram, TheInspectorShowsAndTakesPositionsInTheWindowsUnits)
{
    struct Row {
        const char* object;
        TfrxDesignerUnits units; // the user's choice; dialog and dot-matrix pages have their own
        const char* shown;
        const char* typed;
        double left;
    };
    const Row rows[] = {
        {"Memo1", TfrxDesignerUnits::duCM, "2.54", "5.08", 192},
        {"Memo1", TfrxDesignerUnits::duInches, "1", "0.5", 48},
        {"Memo1", TfrxDesignerUnits::duPixels, "96", "150", 150},
        {"Button1", TfrxDesignerUnits::duCM, "96", "120", 120},
        {"DMPMemo1", TfrxDesignerUnits::duInches, "10", "3", 3 * fr1CharX},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.object) + " in units " + std::to_string(int(row.units)));
        TfrxComponent* object = Find(row.object);
        ASSERT_NE(object, nullptr);
        object->SetLeft(96);
        form->SetUserUnits(row.units);
        ShowPageOf(object);
        Select(object);
        QLineEdit* edit = PickRow(QStringLiteral("Left"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QLatin1String(row.shown));
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(row.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_NEAR(object->Left(), row.left, 1e-6);
    }
}

// A double-click on an event's value, or on a dialog control, writes the
// handler into the code and shows it with the caret inside.
TEST_F(DesignerInProgram, EventHandlersAreWrittenAndShown)
{
    ShowPageOf(Find("Memo1"));
    Select(Find("Memo1"));
    QTabBar* tabs = form->Inspector()->findChild<QTabBar*>(QStringLiteral("TabSet"));
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QLineEdit* edit = PickRow(QStringLiteral("OnBeforePrint"));
    ASSERT_NE(edit, nullptr);
    QTest::mouseDClick(edit, Qt::LeftButton);
    EXPECT_EQ(form->Page(), nullptr) << "the code page is shown";
    EXPECT_EQ(static_cast<TfrxMemoView*>(Find("Memo1"))->OnBeforePrint, QStringLiteral("Memo1OnBeforePrint"));
    const QString code = form->CodeWindow()->Lines()->Text();
    EXPECT_TRUE(code.contains(QStringLiteral("procedure Memo1OnBeforePrint(Sender: TfrxComponent);"))) << code.toStdString();
    const int caretLine = form->CodeWindow()->GetPos().y();
    EXPECT_TRUE(form->CodeWindow()->Lines()->Strings(caretLine - 2).startsWith(QStringLiteral("begin")))
        << "the caret stands in the handler's body";

    TfrxComponent* button = Find("Button1");
    ShowPageOf(button);
    TDesignerWorkspace* ws = form->Workspace();
    const double s = ws->Scale();
    const QPoint on(qRound((button->AbsLeft() + 10) * s), qRound((button->AbsTop() + 10) * s));
    QTest::mouseClick(ws, Qt::LeftButton, {}, on);
    QTest::mouseDClick(ws, Qt::LeftButton, {}, on);
    EXPECT_EQ(form->Page(), nullptr);
    EXPECT_TRUE(form->CodeWindow()->Lines()->Text().contains(QStringLiteral("procedure Button1OnClick(Sender: TfrxComponent);")));
}

// The undo snapshots keep a picture object's image number: a picture loaded
// in the designer stays through undo and redo of a later change.
TEST_F(DesignerInProgram, APictureLoadedInTheDesignerLivesThroughUndoAndRedo)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(image.save(png));

    ShowPageOf(Find("Picture1"));
    Select(Find("Picture1"));
    PickRow(QStringLiteral("Picture"));
    bool loaded = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* editor = dynamic_cast<TfrxPictureEditorForm*>(w); editor != nullptr && editor->isVisible()) {
                editor->Picture()->LoadFromFile(png);
                loaded = true;
                QTest::mouseClick(editor->findChild<QToolButton*>(QStringLiteral("OkB")), Qt::LeftButton);
            }
    });
    QTest::mouseClick(form->Inspector()->findChild<QToolButton*>(QStringLiteral("EditBtn")), Qt::LeftButton);
    ASSERT_TRUE(loaded);
    auto picture = [&] { return static_cast<TfrxPictureView*>(Find("Picture1"))->Picture(); };
    ASSERT_NE(picture()->Graphic(), nullptr);

    // A later change, undone and redone.
    Find("Memo1")->SetLeft(200);
    form->SetModified(true);
    form->Action(QStringLiteral("UndoCmd"))->trigger();
    ASSERT_NE(picture()->Graphic(), nullptr) << "undo";
    EXPECT_EQ(picture()->Width(), 8);
    form->Action(QStringLiteral("RedoCmd"))->trigger();
    ASSERT_NE(picture()->Graphic(), nullptr) << "redo";
    EXPECT_EQ(picture()->Height(), 6);
}

namespace {

class RecordingModelPrompts : public vizadivive::TfrxModelPrompts {
public:
    void ErrorMessage(const QString& text) override { shown << text; }
    QStringList shown;
};

} // namespace

// No help file is installed beside the program: F1 says so.
TEST_F(DesignerInProgram, F1SaysTheHelpFileIsMissing)
{
    TfrxModelPrompts* installed = &frxModelPrompts();
    RecordingModelPrompts prompts;
    frxSetModelPrompts(&prompts);
    const auto restore = qScopeGuard([&] { frxSetModelPrompts(installed); });
    form->activateWindow();
    QTest::keyClick(form.get(), Qt::Key_F1);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown.front().startsWith(frxResources().Get(QStringLiteral("clHelpFileMissing"))))
        << prompts.shown.front().toStdString();
    EXPECT_TRUE(prompts.shown.front().contains(QFileInfo(frxResources().HelpFile()).fileName()));
}

namespace {

using shelltest::HasChinese;

// Texts that stay as they are: the quoted file filters, "Other...", the unit
// names, "Default charset" and the cross-tab's style sets, the program's name, file names and paths, object, class and property names
// (an object's name may lead its own text), and font families.
bool Allowed(const QString& text)
{
    static const QRegularExpression identifier(QStringLiteral("^(T[A-Za-z]+|[A-Za-z]+[0-9]+)(: .*)?$"));
    static const QRegularExpression file(QStringLiteral("(^|[ /])[^ /]+\\.[A-Za-z0-9]{2,4}$"));
    static const QStringList quoted = {QStringLiteral("Other..."), QStringLiteral("Sort by Name"),
                                       QStringLiteral("Hyperlink..."), QStringLiteral("Grouping"),
                                       QStringLiteral("Specified URL will be opened."),
                                       QStringLiteral("Default charset"), QStringLiteral("cm"),
                                       QStringLiteral("in"), QStringLiteral("px"), QStringLiteral("chr"),
                                       // the cross-tab's built-in style sets
                                       QStringLiteral("White"), QStringLiteral("Gray"), QStringLiteral("Orange"),
                                       QStringLiteral("Green"), QStringLiteral("Green and Orange"),
                                       QStringLiteral("Blue"), QStringLiteral("Blue and White"),
                                       QStringLiteral("Gray and Orange"), QStringLiteral("Blue and Orange"),
                                       QStringLiteral("Orange and White")};
    QString rest = text;
    rest.remove(QStringLiteral("VizaDivive"));
    rest.remove(QRegularExpression(QStringLiteral("^[ -]+")));
    return rest.isEmpty() || text.contains(QLatin1String("|*.")) || quoted.contains(text)
        || text == QCoreApplication::applicationName()
        || identifier.match(rest).hasMatch() || file.match(rest).hasMatch() || QFontDatabase::families().contains(text);
}

// Collects what is wrong with the texts of window and its children: a bare
// resource key, "(unused)", a text in another language, or a caption wider
// than its control.
QStringList TextFaults(QWidget* window)
{
    QStringList faults;
    const auto check = [&](const QString& where, QString text) {
        text.remove(QLatin1Char('&'));
        text = text.trimmed();
        static const QRegularExpression letters(QStringLiteral("[A-Za-z]"));
        // A numeric key, or a named one: a short lower-case prefix, then a capital.
        static const QRegularExpression bareKey(QStringLiteral("^([0-9]{3,4}|[a-z]{2,5}[A-Z][A-Za-z0-9]*)$"));
        if (text.isEmpty())
            return;
        if (bareKey.match(text).hasMatch())
            faults << where + QStringLiteral(": bare key ") + text;
        else if (text.contains(QLatin1String("unused")))
            faults << where + QStringLiteral(": ") + text;
        else if (!HasChinese(text) && letters.match(text).hasMatch() && !Allowed(text))
            faults << where + QStringLiteral(": not Chinese: ") + text;
    };
    const auto fits = [&](const QString& where, const QString& text, const QFontMetrics& metrics, int room) {
        if (!text.isEmpty() && metrics.horizontalAdvance(text) > room)
            faults << where + QStringLiteral(": cut: ") + text;
    };
    const auto name = [](const QObject* o) { return QString::fromLatin1(o->metaObject()->className()) + u' ' + o->objectName(); };
    for (QAction* a : window->findChildren<QAction*>()) {
        if (a->isSeparator())
            continue;
        check(name(a), a->text());
        check(name(a) + QStringLiteral(" tip"), a->toolTip());
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // A tool button showing its picture shows no text; the formatting
        // buttons' letters (B, I, U…) are glyphs.
        auto* tool = qobject_cast<QToolButton*>(b);
        const bool glyph = tool != nullptr && b->text().size() == 1;
        if (!glyph && (tool == nullptr || tool->icon().isNull() || tool->toolButtonStyle() != Qt::ToolButtonIconOnly))
            check(name(b), b->text());
        // A hint is never a class name.
        if (b->toolTip().startsWith(QLatin1String("Tfrx")))
            faults << name(b) + QStringLiteral(" tip: class name ") + b->toolTip();
        else
            check(name(b) + QStringLiteral(" tip"), b->toolTip());
        if (b->isVisible() && !b->text().isEmpty() && qobject_cast<QToolButton*>(b) == nullptr)
            fits(name(b), b->text().remove(u'&'), b->fontMetrics(), b->width() - 4);
    }
    for (QLabel* l : window->findChildren<QLabel*>()) {
        // The inspector's label names the property, an identifier.
        if (l->textFormat() == Qt::RichText || l->text().startsWith(u'<') || l->objectName() == QLatin1String("PropL"))
            continue;
        check(name(l), l->text());
        if (l->isVisible() && !l->wordWrap())
            fits(name(l), l->text().remove(u'&'), l->fontMetrics(), l->contentsRect().width());
    }
    for (QTabBar* t : window->findChildren<QTabBar*>())
        for (int i = 0; i < t->count(); ++i) {
            check(name(t), t->tabText(i));
            if (t->isVisible())
                fits(name(t), t->tabText(i), t->fontMetrics(), t->tabRect(i).width());
        }
    for (QTabWidget* t : window->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            check(name(t), t->tabText(i));
    for (QComboBox* c : window->findChildren<QComboBox*>())
        if (c->isVisible() && c->isEditable() && c->lineEdit() != nullptr)
            fits(name(c), c->currentText(), c->fontMetrics(), c->lineEdit()->width());
    for (QDockWidget* d : window->findChildren<QDockWidget*>())
        check(name(d), d->windowTitle());
    check(name(window), window->windowTitle());
    return faults;
}

} // namespace

// One language throughout: every menu, hint, tab, label and property
// description of the designer and its preview is Chinese (or a quoted text,
// a name or a filter) and fits its control.
TEST_F(DesignerInProgram, EveryTextOfTheDesignerAndItsPreviewIsChineseAndFits)
{
    ShowPageOf(Find("Memo1"));
    Select(Find("Memo1"));
    QStringList faults = TextFaults(form.get());
    // The inspector's descriptions of the text object's properties.
    TfrxObjectInspector* inspector = form->Inspector();
    for (int r = 0; r < inspector->RowCount(); ++r) {
        const QString property = inspector->RowEditor(r)->GetName();
        const QString description = frxResources().Get(QStringLiteral("prop") + property);
        if (description != QStringLiteral("prop") + property && !description.isEmpty() && !HasChinese(description))
            faults << QStringLiteral("description of ") + property + QStringLiteral(": ") + description;
    }
    // Plays the user of the preview: answers the report's dialog with OK,
    // reads the preview's texts once its pages are built, then closes it.
    // The preview's modal loop ends only when the window closes, so a run
    // that stalls is cancelled after a few seconds and the test fails
    // instead of hanging.
    QTimer poll;
    QElapsedTimer clock;
    bool previewed = false;
    bool stalled = false;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* preview = report->PreviewForm();
        QWidget* modal = QApplication::activeModalWidget();
        const bool dialogShown = modal != nullptr && modal != preview && modal->isVisible();
        const bool built = preview != nullptr && !report->Engine().Running() && report->PreviewPages()->Count() > 0;
        if (!built && !stalled && clock.hasExpired(10000)) {
            stalled = true;
            ADD_FAILURE() << "the preview built no pages within 10 s (engine running: " << report->Engine().Running()
                          << ", a dialog shown: " << dialogShown << ")";
            report->SetTerminated(true);
        }
        if (clock.hasExpired(20000)) {
            std::fprintf(stderr, "the preview run did not end within 20 s\n");
            std::abort();
        }
        if (dialogShown) {
            auto* ok = modal->findChild<QAbstractButton*>(QStringLiteral("Button1"));
            if (ok != nullptr && !stalled)
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                modal->close();
            return;
        }
        if (preview == nullptr || !preview->isVisible() || (!built && !stalled))
            return;
        if (!previewed && !stalled) {
            previewed = true;
            faults << TextFaults(preview);
        }
        // Closing is refused while the preview still counts itself as building; the next tick tries again.
        preview->close();
    });
    clock.start();
    poll.start();
    form->activateWindow();
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
    poll.stop();
    EXPECT_TRUE(previewed);
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(u'\n').toStdString();
}

namespace {

// Runs action, reads every window besides the designer that shows meanwhile
// or within a moment after (a window that is not modal) and closes it;
// faults gather under label. False when no window showed.
bool ReadWindowsOf(QWidget* designer, const QString& label, const std::function<void()>& action, QStringList& faults)
{
    return shelltest::ReadWindowsOf({designer}, action, [&](QWidget& w) {
        for (const QString& fault : TextFaults(&w))
            faults << label + QStringLiteral(": ") + fault;
    });
}

} // namespace

// The same for each dialog the designer's commands open: every window that
// shows is read, then cancelled.
TEST_F(DesignerInProgram, EveryDialogOfTheDesignersCommandsIsChineseAndFits)
{
    ShowPageOf(Find("Memo1"));
    Select(Find("Memo1"));
    const char* const commands[] = {"NewItemCmd",      "PageSettingsCmd",  "FindCmd",   "ReplaceCmd",
                                    "ReportDataCmd",   "VariablesCmd",     "ReportStylesCmd",
                                    "ReportOptionsCmd", "OptionsCmd",      "AboutCmd",  "EditCmd"};
    QStringList faults;
    for (const char* command : commands) {
        QAction* action = form->Action(QString::fromLatin1(command));
        ASSERT_NE(action, nullptr) << command;
        // A command that is not enabled here opens nothing.
        const bool shown = ReadWindowsOf(form.get(), QString::fromLatin1(command), [action] {
            if (action->isEnabled())
                action->trigger();
        }, faults);
        EXPECT_TRUE(shown) << command << " showed no window";
    }
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(u'\n').toStdString();
}

// The editors of the add-in objects, opened as a double-click does.
TEST_F(DesignerInProgram, EveryObjectEditorIsChineseAndFits)
{
    const char* const classes[] = {"TfrxBarCodeView", "TfrxChartView",   "TfrxCrossView", "TfrxDBCrossView",
                                   "TfrxRichView",    "TfrxPictureView", "TfrxMemoView"};
    QStringList faults;
    TfrxComponent* band = Find("MasterData1");
    ASSERT_NE(band, nullptr);
    ShowPageOf(band);
    for (const char* className : classes) {
        const platform::TClassInfo* info = platform::GetClass(QString::fromLatin1(className));
        ASSERT_NE(info, nullptr) << className;
        TfrxComponent* object = TfrxComponent::DesignCreate(*info, band, 0);
        object->CreateUniqueName();
        object->SetBounds(200, 10, 100, 60);
        form->ReloadPages(0);
        Select(object);
        const bool shown = ReadWindowsOf(form.get(), QString::fromLatin1(className), [this] {
            form->Action(QStringLiteral("EditCmd"))->trigger();
        }, faults);
        EXPECT_TRUE(shown) << className << " opened no editor";
    }
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(u'\n').toStdString();
}

// The watch list lives in its dock under the code window: never a window of
// its own over the menus, and closing its dock hides it.
TEST_F(DesignerInProgram, TheWatchListIsAWidgetOfItsDock)
{
    QDockWidget* dock = form->ToolWindow(QStringLiteral("frxWatchForm"));
    ASSERT_NE(dock, nullptr);
    QWidget* watches = form->findChild<QWidget*>(QStringLiteral("WatchList"));
    ASSERT_NE(watches, nullptr);
    EXPECT_FALSE(watches->isWindow());
    EXPECT_EQ(watches->window(), form.get());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) << w->objectName().toStdString();
    dock->setFloating(true);
    dock->show();
    EXPECT_TRUE(dock->close());
    EXPECT_FALSE(dock->isVisible());
}

namespace {

// Records the file dialogs the designer opens and cancels them.
class RecordingFileDialogs : public platform::TPromptService {
public:
    int MessageDlg(const QString&, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        return platform::mrCancel;
    }
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        folders << dialog.InitialDir();
        names << dialog.FileName();
        return false;
    }
    QStringList folders, names;
};

} // namespace

// Open and Save As start in the template's folder, Save As with its name.
TEST_F(DesignerInProgram, FileDialogsStartAtTheTemplate)
{
    auto recording = std::make_unique<RecordingFileDialogs>();
    RecordingFileDialogs* dialogs = recording.get();
    std::unique_ptr<platform::TPromptService> previous = platform::SetPromptService(std::move(recording));
    const auto restore = qScopeGuard([&] { platform::SetPromptService(std::move(previous)); });
    form->Action(QStringLiteral("OpenCmd"))->trigger();
    form->Action(QStringLiteral("SaveAsCmd"))->trigger();
    const QString folder = QFileInfo(path).absolutePath();
    EXPECT_EQ(dialogs->folders, (QStringList{folder, folder}));
    ASSERT_EQ(dialogs->names.size(), 2);
    EXPECT_EQ(dialogs->names[1], QStringLiteral("t.fr3"));
}

// The open dialog's file list names its columns and describes the template
// in Chinese, and its date column shows the date whole.
TEST_F(DesignerInProgram, TheOpenDialogsFileListIsChineseAndShowsDatesWhole)
{
    QStringList headers;
    QString type, date;
    int dateColumn = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        const auto close = qScopeGuard([&] { QTest::keyClick(box, Qt::Key_Escape); });
        auto* list = box->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        QModelIndex name;
        // The toolkit lists the folder in the background.
        const bool listed = QTest::qWaitFor([&] {
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                if (list->model()->index(row, 0, list->rootIndex()).data() == QStringLiteral("t.fr3"))
                    name = list->model()->index(row, 0, list->rootIndex());
            return name.isValid();
        });
        ASSERT_TRUE(listed);
        for (int column = 0; column < 4; ++column)
            headers << list->model()->headerData(column, Qt::Horizontal).toString();
        type = name.siblingAtColumn(2).data().toString();
        date = name.siblingAtColumn(3).data().toString();
        dateColumn = list->header()->sectionSize(3);
        // The style elides a text that does not fit between its margins.
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        EXPECT_GE(dateColumn, list->fontMetrics().horizontalAdvance(date) + margins) << date.toStdString();
    });
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(headers.size(), 4);
    for (const QString& header : headers)
        EXPECT_FALSE(header.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << header.toStdString();
    EXPECT_EQ(type, QStringLiteral("FR3 文件"));
    const QDateTime modified = QFileInfo(path).lastModified();
    EXPECT_EQ(date, modified.toString(QStringLiteral("yyyy/M/d hh:mm")));
}

// The dot-matrix objects are in the palette on dot-matrix pages, and only there.
TEST_F(DesignerInProgram, DotMatrixObjectsAreOfferedOnDotMatrixPages)
{
    const char* const classes[] = {"TfrxDMPMemoView", "TfrxDMPLineView", "TfrxDMPCommand"};
    for (const char* page : {"DMPMemo1", "Memo1"}) {
        SCOPED_TRACE(page);
        ShowPageOf(Find(page));
        const bool dotMatrix = QLatin1String(page) == QLatin1String("DMPMemo1");
        for (const char* cls : classes) {
            // Offered is the button's place on the bar; a short bar may move it into its extension menu.
            auto* button = form->findChild<QToolButton*>(QLatin1String(cls));
            ASSERT_NE(button, nullptr) << cls;
            auto* bar = qobject_cast<QToolBar*>(button->parentWidget());
            ASSERT_NE(bar, nullptr);
            bool offered = false;
            for (QAction* a : bar->actions())
                offered = offered || (bar->widgetForAction(a) == button && a->isVisible());
            EXPECT_EQ(offered, dotMatrix) << cls;
        }
    }
}

// Each opening reads the layout the last closing wrote: the inspector's grid
// keeps its height however often the designer opens.
TEST_F(DesignerInProgram, TheInspectorGridKeepsItsHeightOverOpenings)
{
    QList<int> heights;
    for (int opening = 0; opening < 3; ++opening) {
        if (opening > 0) {
            form = std::make_unique<TfrxDesignerForm>(report.get(), false);
            form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        }
        // The dock layout is applied once the window has its final size.
        QTest::qWait(20);
        auto* grid = form->Inspector()->findChild<QWidget*>(QStringLiteral("Box"));
        ASSERT_NE(grid, nullptr);
        heights << grid->height();
        ASSERT_TRUE(form->close());
        form.reset();
    }
    EXPECT_EQ(heights[1], heights[0]);
    EXPECT_EQ(heights[2], heights[0]);
}

// At a first start the inspector's name column shows the names whole: it is
// as wide as they need up to five eighths of the inspector, and on a screen
// with room the inspector itself widens for them. The program test runs this
// once more on a wide screen in a real X server.
TEST_F(DesignerInProgram, TheInspectorShowsItsNamesWhole)
{
    // Without a window manager the layout waits a second for a maximized size.
    QTest::qWait(QGuiApplication::platformName() == QLatin1String("xcb") ? 1200 : 20);
    TfrxObjectInspector* inspector = form->Inspector();
    QFont gridFont(QStringLiteral("Tahoma"));
    gridFont.setPointSize(8);
    const QFontMetrics metrics(gridFont);
    const bool wideScreen = form->screen()->availableGeometry().width() >= 1600;
    if (wideScreen) {
        EXPECT_GT(inspector->width(), 200);
    } else {
        EXPECT_LE(inspector->width(), 165); // about the standard width
    }
    const bool columnAtItsLimit = inspector->SplitterPos() >= inspector->width() * 5 / 8;
    for (const char* name : {"Page1", "Memo1", "MasterData1", "Picture1"}) {
        Select(Find(name));
        for (int r = 0; r < inspector->RowCount(); ++r) {
            const QString property = inspector->RowEditor(r)->GetName();
            const bool whole = 13 + metrics.horizontalAdvance(property) < inspector->SplitterPos();
            EXPECT_TRUE(whole || (columnAtItsLimit && !wideScreen))
                << name << "." << property.toStdString() << " is cut at " << inspector->SplitterPos();
            if (property == QLatin1String("BackPicture")) {
                EXPECT_TRUE(whole);
            }
        }
    }
}

// However far the separator above the report tree is moved, the inspector
// keeps rows to work with, and a layout saved so comes back with them.
TEST_F(DesignerInProgram, TheInspectorKeepsUsableRowsWhenDraggedSmallAndReopened)
{
    constexpr int kRows = 4;
    const auto rowsShown = [this] {
        auto* grid = form->Inspector()->findChild<QWidget*>(QStringLiteral("Box"));
        return grid == nullptr ? 0 : grid->height() / form->Inspector()->RowHeight();
    };
    QTest::qWait(20);
    QDockWidget* inspector = form->ToolWindow(QStringLiteral("frxObjectInspector"));
    QDockWidget* tree = form->ToolWindow(QStringLiteral("frxReportTreeForm"));
    ASSERT_TRUE(inspector != nullptr && tree != nullptr);
    auto* host = qobject_cast<QMainWindow*>(inspector->parentWidget());
    ASSERT_NE(host, nullptr);
    const int before = inspector->height();
    // The separator between the inspector and the report tree below it,
    // dragged with the mouse as far up as it goes.
    const int inspectorBottom = inspector->mapTo(host, QPoint(0, inspector->height())).y();
    const int treeTop = tree->mapTo(host, QPoint(0, 0)).y();
    ASSERT_LE(inspectorBottom, treeTop);
    const QPoint grip(inspector->mapTo(host, QPoint(inspector->width() / 2, 0)).x(), (inspectorBottom + treeTop) / 2);
    QWindow* window = host->window()->windowHandle();
    const auto at = [&](int y) { return host->mapTo(host->window(), QPoint(grip.x(), y)); };
    QTest::mouseMove(window, at(grip.y()));
    QTest::mousePress(window, Qt::LeftButton, {}, at(grip.y()));
    for (int y = grip.y(); y > 0; y -= 20)
        QTest::mouseMove(window, at(y));
    QTest::mouseMove(window, at(0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(0));
    QTest::qWait(20);
    EXPECT_LT(inspector->height(), before) << "the inspector was made smaller";
    EXPECT_GE(rowsShown(), kRows);

    ASSERT_TRUE(form->close());
    form = std::make_unique<TfrxDesignerForm>(report.get(), false);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::qWait(20);
    EXPECT_GE(rowsShown(), kRows);
}

// The question before closing a changed template is captioned, worded and
// answered in Chinese, with one blank before the template's name; Cancel
// keeps the designer open.
TEST_F(DesignerInProgram, TheSaveQuestionIsChinese)
{
    ShowPageOf(Find("Memo1"));
    Select(Find("Memo1"));
    form->Workspace()->setFocus();
    QTest::keyClick(form->Workspace(), Qt::Key_Delete);
    ASSERT_TRUE(form->Modified());
    QString caption, text;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        QAbstractButton* cancel = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            buttons << b->text();
            if (b->text() == QStringLiteral("取消"))
                cancel = b;
        }
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    QTest::keyClick(form.get(), Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(caption, QStringLiteral("确认"));
    EXPECT_EQ(text, QStringLiteral("保存修改到 t.fr3?"));
    buttons.sort();
    QStringList expected{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)"), QStringLiteral("取消")};
    expected.sort();
    EXPECT_EQ(buttons, expected);
    EXPECT_TRUE(form->isVisible());
    form->SetModified(false);
}

// The band menu calls each band what the band's own caption on the page
// calls it.
TEST_F(DesignerInProgram, BandsAreNamedAlikeInTheMenuAndOnThePage)
{
    const struct {
        const char* item;
        const char* band;
    } rows[] = {
        {"ReportTitleMI", "ReportTitle"},   {"ReportSummaryMI", "ReportSummary"}, {"PageHeaderMI", "PageHeader"},
        {"PageFooterMI", "PageFooter"},     {"HeaderMI", "Header"},               {"FooterMI", "Footer"},
        {"MasterDataMI", "MasterData"},     {"DetailDataMI", "DetailData"},       {"SubdetailDataMI", "SubdetailData"},
        {"Data4levelMI", "Data4"},          {"Data5levelMI", "Data5"},            {"Data6levelMI", "Data6"},
        {"GroupHeaderMI", "GroupHeader"},   {"GroupFooterMI", "GroupFooter"},     {"ChildMI", "Child"},
        {"ColumnHeaderMI", "ColumnHeader"}, {"ColumnFooterMI", "ColumnFooter"},   {"OverlayMI", "Overlay"},
        {"HeaderMI1", "Header"},            {"FooterMI1", "Footer"},              {"MasterDataMI1", "MasterData"},
        {"DetailDataMI1", "DetailData"},    {"SubdetailDataMI1", "SubdetailData"}, {"GroupHeaderMI1", "GroupHeader"},
        {"GroupFooterMI1", "GroupFooter"},  {"ChildMI1", "Child"},
    };
    ShowPageOf(Find("MasterData1"));
    auto* button = form->findChild<QToolButton*>(QStringLiteral("ObjectBandB"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QMenu* menu = form->BandsPopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        auto* item = menu->findChild<QAction*>(QLatin1String(row.item));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), frxResources().Get(QLatin1String(row.band)));
    }
    menu->close();
}
