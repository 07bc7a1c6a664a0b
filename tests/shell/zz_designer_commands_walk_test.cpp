#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/dialogs/small_dialogs.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "zivurozuzidev/designer/window/script_editor.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/designer/wizards/templ_form.h"
#include "zivurozuzidev/preview/controls/dock_sites.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zz_page_walk_steps.h"
#include "zz_prepared_texts.h"
#include "zz_walk_steps.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <typeinfo>

// The designer's commands walked in the program as it starts: the seed
// opened from the shell, the options set to inches, a faulty script line
// previewed and mended, another template opened and the seed taken back
// from the recent files, a new report made from a template file and saved;
// opened again from the shell, the designer keeps its unit, the inspector
// its width and the template its edits. Run in a real X server (see
// tests/CMakeLists.txt).
namespace {

using namespace shell;
using namespace zivurozuzidev;
using shelltest::Built;
using shelltest::Click;
using shelltest::ClickTab;
using shelltest::ClickToolButton;
using shelltest::WhenShown;

// Questions answered Yes and noted; a message is shown as the program shows it, in its own box, and noted;
// a file dialog takes the next of files.
class TCommandPrompts : public platform::TPromptService {
public:
    int MessageBox(const QString& text, const QString& caption, quint32 flags) override
    {
        if ((flags & 0x0F) == platform::MB_OK) {
            messages << caption + u'|' + text;
            return platform::TPromptService::MessageBox(text, caption, flags);
        }
        questions << text;
        return platform::IDYES;
    }
    int MessageDlg(const QString& msg, platform::TMsgDlgType type, platform::TMsgDlgButtons buttons,
                   int helpCtx) override
    {
        if (buttons == platform::MsgDlgSet({platform::mbOK})) {
            messages << msg;
            return platform::TPromptService::MessageDlg(msg, type, buttons, helpCtx);
        }
        questions << msg;
        return platform::mrYes;
    }
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        if (files.isEmpty())
            return false;
        dialog.Accept({files.takeFirst()}, 1);
        return true;
    }
    QStringList questions;
    QStringList messages;
    QStringList files;
};

// A window as the user would name it: its class, object name and title.
QString Described(QWidget* widget)
{
    QString kind = QString::fromLatin1(typeid(*widget).name());
    if (platform::TControl* control = platform::TControl::FromWidget(widget))
        kind = control->ClassName();
    return QStringLiteral("%1 \"%2\" \"%3\"%4")
        .arg(kind, widget->objectName(), widget->windowTitle(),
             widget->isVisible() ? QString() : QStringLiteral(" (hidden)"));
}

// The top-level windows shown besides the shell and the designer.
QStringList OtherWindows(const QWidget* shellWindow, const QWidget* designer)
{
    QStringList found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget != shellWindow && widget != designer)
            found << Described(widget);
    return found;
}

// The top-level windows alive now that were not in before, shown or not,
// menus and tips aside.
QStringList NewWindows(const QWidgetList& before)
{
    QStringList found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (!before.contains(widget) && qobject_cast<QMenu*>(widget) == nullptr &&
            widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Popup)
            found << Described(widget);
    return found;
}

// Opens the menu bar's menu that holds item by a click on its title, then
// clicks the item.
void ChooseMenuItem(QMainWindow& window, QAction* item)
{
    ASSERT_NE(item, nullptr);
    QMenuBar* bar = window.menuBar();
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (menu == nullptr || !menu->actions().contains(item))
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        for (int i = 0; i < 100 && !menu->isVisible(); ++i)
            QTest::qWait(20);
        ASSERT_TRUE(menu->isVisible()) << top->text().toStdString();
        ASSERT_TRUE(item->isVisible() && item->isEnabled()) << item->text().toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        return;
    }
    FAIL() << "no menu holds " << item->text().toStdString();
}

QString MemoText(TRMReport& report, const char* name)
{
    auto* view = dynamic_cast<TRMView*>(report.FindObject(QString::fromLatin1(name)));
    return view != nullptr ? view->Memo()->Text().trimmed() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// A copy of the seed whose name memo says text, saved as a template or as
// a report.
void WriteSeedCopy(const QString& seed, const QString& text, const QString& fileName, bool asTemplate)
{
    TRMReport report(nullptr);
    ASSERT_TRUE(report.LoadFromFile(seed));
    auto* memo = dynamic_cast<TRMView*>(report.FindObject(QStringLiteral("Memo_name")));
    ASSERT_NE(memo, nullptr);
    memo->Memo()->SetText(text);
    if (asTemplate) {
        platform::TStringList description;
        description.SetText(QStringLiteral("订单的样子"));
        report.SaveTemplate(fileName, &description, nullptr);
    } else {
        ASSERT_TRUE(report.SaveToFile(fileName));
    }
}

// Types text into the script page's editor as keys.
void TypeScript(TRMDesignerForm& designer, const QString& text)
{
    designer.FCodeMemo->setFocus();
    QTest::keyClicks(designer.FCodeMemo, text);
}

class ZzDesignerCommandsWalk : public shelltest::TZzSeedWalk {
protected:
    void SetUp() override
    {
        // Keys and menus reach the window the user works in only where
        // windows are activated as on a desktop.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the walk runs in a real X server (shell.zz_designer_commands_walk.xcb)";
        auto prompts = std::make_unique<TCommandPrompts>();
        noted = prompts.get();
        StartWalk(std::move(prompts));
    }

    // Clicks the Preview button; the message boxes the preview shows are
    // answered with OK. A window other than the designer that is still up
    // a while after a box was answered, or long after the click, is noted
    // in leftOver and closed, so the walk goes on; seen lists every window
    // that showed meanwhile, leftAlive the windows that came and are still
    // alive afterwards.
    void PreviewNoting(TRMDesignerForm& designer, QStringList& seen, QStringList& leftOver, QStringList& leftAlive)
    {
        QElapsedTimer sinceClick;
        QElapsedTimer sinceAnswer;
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QStringList up = OtherWindows(shellWindow.get(), &designer);
            for (const QString& window : up)
                if (!seen.contains(window))
                    seen << window;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
                    sinceAnswer.start();
                    Click(box->buttons().value(0));
                    return;
                }
            const bool late = sinceAnswer.isValid() ? sinceAnswer.elapsed() > 3000 : sinceClick.elapsed() > 30000;
            if (!late || up.isEmpty())
                return;
            leftOver << up;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && widget != shellWindow.get() && widget != &designer)
                    widget->close();
        });
        sinceClick.start();
        watch.start();
        const QWidgetList before = QApplication::topLevelWidgets();
        ClickToolButton(designer.ToolbarStandard->btnPreview);
        watch.stop();
        QApplication::processEvents();
        leftAlive = NewWindows(before);
    }

    TCommandPrompts* noted = nullptr;
};

} // namespace

// Through the designer's commands and back: inches in the options, the
// inspector widened; a faulty script line stops the preview, which leaves
// no window up and shows the line; mended, the preview shows the sample
// rows and Esc closes it. Another template opened (the seed's changes saved
// on the question), the seed taken back from the File menu's recent files,
// changed again, a template chosen in File > New (the changes saved on the
// question) and the new report saved. Opened again from the shell, the
// seed is in inches with both script edits, the inspector as wide as it
// was left and the new report holds the template's page.
TEST_F(ZzDesignerCommandsWalk, OptionsScriptErrorOpenRecentNewFromTemplateAndSaveAreKept)
{
    const QString otherPath = dir.filePath(QStringLiteral("other.rls"));
    const QString templates = dir.filePath(QStringLiteral("templates"));
    const QString newPath = dir.filePath(QStringLiteral("new.rls"));
    QDir().mkpath(templates);
    WriteSeedCopy(seedPath, QStringLiteral("另一个报表"), otherPath, false);
    WriteSeedCopy(seedPath, QStringLiteral("模板里的名称"), templates + QStringLiteral("/订单模板.rmt"), true);

    QListWidget* list = ShowShell();
    int inspectorWidth = 0;
    const QString faulty = QStringLiteral("  Memo_name.Visible := ;");
    const QString mended = QStringLiteral("  Memo_name.Visible := True;");
    const QString second = QStringLiteral("  { checked }");
    DesignSeed(list, [&](TRMDesignerForm& d) {
        SCOPED_TRACE("the first session");
        // Tools > 选项: inches.
        WhenShown<TRMDesOptionsForm>([](TRMDesOptionsForm& form) {
            Click(form.chkIN);
            Click(form.btnOK);
        });
        ChooseMenuItem(d, d.findChild<QAction*>(QStringLiteral("padOptions")));
        EXPECT_EQ(d.GridOptions.UnitType, TRMUnitType::rmutInches);

        // The inspector widened by dragging the splitter beside it, away
        // from its grip in the middle.
        TRMDockSite& site = *d.Dock971;
        ASSERT_TRUE(d.FInspForm->Visible());
        QWidget* splitter = site.Splitter()->Widget();
        const int before = site.Width();
        const QPoint grab(splitter->width() / 2, 12);
        QTest::mousePress(splitter, Qt::LeftButton, {}, grab);
        QTest::mouseMove(splitter, grab + QPoint(70, 0));
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, grab + QPoint(70, 0));
        inspectorWidth = site.Width();
        EXPECT_GT(inspectorWidth, before + 40);

        // A script typed with a faulty line; the caret left on the first
        // line.
        ClickTab(d.FTab1, 0);
        TRMSynEditor& editor = *d.FCodeMemo;
        editor.setFocus();
        QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
        const QStringList lines = {"unit Report;", "", "procedure Main;", "begin", faulty, "end;", "", "end."};
        for (const QString& line : lines) {
            if (&line != &lines.first())
                QTest::keyClick(&editor, Qt::Key_Return);
            TypeScript(d, line);
        }
        ASSERT_EQ(editor.Text(), lines.join(u'\n'));
        QTest::keyClick(&editor, Qt::Key_Home, Qt::ControlModifier);
        ASSERT_EQ(editor.CaretLine(), 0);
        ClickTab(d.FTab1, 1);

        QStringList seen;
        QStringList leftOver;
        QStringList leftAlive;
        PreviewNoting(d, seen, leftOver, leftAlive);
        EXPECT_TRUE(leftOver.isEmpty()) << "still up after the failed build: " << leftOver.join(u'\n').toStdString()
                                        << "\nseen: " << seen.join(u'\n').toStdString();
        EXPECT_TRUE(leftAlive.isEmpty()) << leftAlive.join(u'\n').toStdString();
        // The error box, then the script page with the message under the
        // editor and the caret on the faulty line.
        ASSERT_EQ(noted->messages.size(), 1) << noted->messages.join(u'\n').toStdString();
        EXPECT_TRUE(noted->messages.first().startsWith(QStringLiteral("错误|Script Error:")))
            << noted->messages.first().toStdString();
        EXPECT_EQ(d.FTab1->currentIndex(), 0);
        EXPECT_TRUE(d.FErrorMsgPan->isVisible());
        EXPECT_TRUE(d.FErrorMsg->text().contains(QStringLiteral("on line 5"))) << d.FErrorMsg->text().toStdString();
        EXPECT_EQ(editor.CaretLine(), 4);
        EXPECT_TRUE(editor.hasFocus());
        noted->messages.clear();

        // The line mended where the caret stands; the preview shows the
        // sample rows, Esc closes it.
        QTest::keyClick(&editor, Qt::Key_End, Qt::ShiftModifier);
        TypeScript(d, mended);
        ASSERT_EQ(editor.Text().split(u'\n').value(4), mended) << editor.Text().toStdString();
        QStringList previewed;
        bool shown = false;
        WhenShown<TRMPreviewWindow>(
            [&](TRMPreviewWindow& preview) {
                shown = true;
                previewed = shelltest::PreparedTexts(*d.Report());
                QTest::keyClick(preview.Widget(), Qt::Key_Escape);
            },
            Built);
        seen.clear();
        leftOver.clear();
        PreviewNoting(d, seen, leftOver, leftAlive);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(leftOver.isEmpty()) << leftOver.join(u'\n').toStdString();
        EXPECT_TRUE(leftAlive.isEmpty()) << leftAlive.join(u'\n').toStdString();
        for (const char* text : {"示例", "sample"})
            EXPECT_TRUE(previewed.contains(QString::fromUtf8(text))) << text << '\n' << previewed.join(u'\n').toStdString();
        EXPECT_FALSE(d.FErrorMsgPan->isVisible()) << d.FErrorMsg->text().toStdString();
        EXPECT_TRUE(noted->messages.isEmpty()) << noted->messages.join(u'\n').toStdString();

        // File > Open another template: the changed seed is saved on the
        // question.
        noted->files << otherPath;
        ClickToolButton(d.ToolbarStandard->btnFileOpen);
        ASSERT_EQ(noted->questions.size(), 1);
        EXPECT_TRUE(noted->questions.first().contains(QStringLiteral("test.rls"))) << noted->questions.first().toStdString();
        EXPECT_EQ(QDir::cleanPath(d.Report()->FileName()), QDir::cleanPath(otherPath));
        EXPECT_EQ(MemoText(*d.Report(), "Memo_name"), QStringLiteral("另一个报表"));
        EXPECT_FALSE(d.Modified());

        // Back by the File menu's recent files: the seed is the second.
        ASSERT_TRUE(d.itmFileFile[1]->isVisible());
        EXPECT_TRUE(d.itmFileFile[1]->text().contains(QStringLiteral("test.rls"))) << d.itmFileFile[1]->text().toStdString();
        ChooseMenuItem(d, d.itmFileFile[1]);
        EXPECT_EQ(QDir::cleanPath(d.Report()->FileName()), QDir::cleanPath(seedPath));
        EXPECT_TRUE(d.GetEditorScriptText().contains(mended)) << d.GetEditorScriptText().toStdString();
        EXPECT_EQ(d.GridOptions.UnitType, TRMUnitType::rmutInches);
        EXPECT_EQ(noted->questions.size(), 1) << "the seed came back unchanged";

        // A second edit, then File > New from the template: the edit is
        // saved on the question.
        ClickTab(d.FTab1, 0);
        QTest::keyClick(&editor, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&editor, Qt::Key_Down);
        QTest::keyClick(&editor, Qt::Key_End);
        QTest::keyClick(&editor, Qt::Key_Return);
        TypeScript(d, second);
        ASSERT_TRUE(d.Modified());
        if (TRMDesigner* component = RMActiveDesignerComponent())
            component->SetTemplateDir(templates);
        QString description;
        WhenShown<TRMTemplForm>([&](TRMTemplForm& form) {
            const QList<QListWidgetItem*> found = form.lstTemplates->findItems(QStringLiteral("订单模板"), Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty());
            QTest::mouseClick(form.lstTemplates->viewport(), Qt::LeftButton, {},
                              form.lstTemplates->visualItemRect(found.first()).center());
            description = form.memDescription->toPlainText().trimmed();
            Click(form.btnOK);
        });
        ChooseMenuItem(d, d.padFileNew);
        EXPECT_EQ(description, QStringLiteral("订单的样子"));
        ASSERT_EQ(noted->questions.size(), 2) << noted->questions.join(u'\n').toStdString();
        EXPECT_EQ(MemoText(*d.Report(), "Memo_name"), QStringLiteral("模板里的名称"));
        EXPECT_FALSE(d.GetEditorScriptText().contains(mended)) << "a template brings no script";
        EXPECT_EQ(d.FCurDocName, RMLoadStr(47209));

        // The report from the template is unchanged: File > Save as gives
        // it a name.
        EXPECT_FALSE(d.ToolbarStandard->btnFileSave->Enabled());
        noted->files << newPath;
        ChooseMenuItem(d, d.padFileSaveAs);
        EXPECT_FALSE(d.Modified());
        EXPECT_EQ(QDir::cleanPath(d.FCurDocName), QDir::cleanPath(newPath));
    });
    EXPECT_EQ(noted->questions.size(), 2) << "closing asked nothing: " << noted->questions.join(u'\n').toStdString();
    EXPECT_TRUE(noted->messages.isEmpty()) << noted->messages.join(u'\n').toStdString();

    DesignSeed(list, [&](TRMDesignerForm& d) {
        SCOPED_TRACE("opened again");
        EXPECT_EQ(d.GridOptions.UnitType, TRMUnitType::rmutInches);
        EXPECT_EQ(d.GridOptions.SaveUnitType, TRMUnitType::rmutInches) << "the options of the last session";
        EXPECT_TRUE(d.FInspForm->Visible());
        EXPECT_EQ(d.Dock971->Width(), inspectorWidth);
        const QString script = d.GetEditorScriptText();
        EXPECT_TRUE(script.contains(mended)) << script.toStdString();
        EXPECT_TRUE(script.contains(second)) << script.toStdString();
        EXPECT_FALSE(d.Modified());
    });
    TRMReport made(nullptr);
    ASSERT_TRUE(made.LoadFromFile(newPath));
    EXPECT_EQ(MemoText(made, "Memo_name"), QStringLiteral("模板里的名称"));
}

namespace {

namespace pages = shelltest::pages;

class ZzEveryCommandWalk : public shelltest::TZzSeedDesignerOnX {};

// What is wrong with the designer after a command, empty when nothing is:
// it is up, has the script tab and one tab a page, shows on a page tab a page
// of its report, and counts as selected the objects of that page that are.
QStringList Faults(TRMDesignerForm& d)
{
    QStringList faults;
    if (!d.isVisible())
        faults << QStringLiteral("the window closed");
    const TRMPages& all = d.Report()->Pages();
    if (d.FTab1->count() != all.Count() + 1)
        faults << QStringLiteral("%1 tabs for %2 pages").arg(d.FTab1->count()).arg(all.Count());
    const int tab = d.FTab1->currentIndex();
    if (tab > 0 && (d.Page == nullptr || tab > all.Count() || all.Pages(tab - 1) != d.Page))
        faults << QStringLiteral("tab %1 shows another page").arg(tab);
    if (tab > 0 && d.Page != nullptr && dynamic_cast<TRMGridReportPage*>(d.Page) == nullptr) {
        int selected = 0;
        for (int i = 0; i < d.Page->Count(); ++i)
            if (auto* view = dynamic_cast<TRMView*>(d.Page->Objects(i)); view != nullptr && view->Selected)
                ++selected;
        if (selected != d.SelNum)
            faults << QStringLiteral("%1 selected, %2 counted").arg(selected).arg(d.SelNum);
    }
    return faults;
}

// The first object of the shown page that is no band, and whose middle lies
// in the page's surface; null when there is none.
TRMView* FirstObject(TRMDesignerForm& d)
{
    for (int i = 0; d.Page != nullptr && i < d.Page->Count(); ++i)
        if (auto* view = dynamic_cast<TRMView*>(d.Page->Objects(i));
            view != nullptr && dynamic_cast<TRMCustomBandView*>(view) == nullptr)
            return view;
    return nullptr;
}

// The selection a row makes on the shown page, as the user makes it.
enum class TPick { Nothing, One, Several, Outside };

// Makes the pick on the shown page: on a page of objects a click on an
// object, or on the empty place far right, Ctrl+A for several; on a grid page
// a click on A1, or A1 to B2 with Shift. False when the page has nothing to
// pick.
bool Pick(TRMDesignerForm& d, TPick pick, const QString& outside)
{
    if (auto* grid = dynamic_cast<TRMGridReportPageEditor*>(d.PageEditor())) {
        QWidget* cells = grid->GridControl()->viewport();
        QTest::mouseClick(cells, Qt::LeftButton, {}, pages::CellMiddle(*grid, 1, 1));
        if (pick == TPick::Several)
            QTest::mouseClick(cells, Qt::LeftButton, Qt::ShiftModifier, pages::CellMiddle(*grid, 2, 2));
        return true;
    }
    if (pages::BandEditor(d) == nullptr || d.FTab1->currentIndex() < 2)
        return pick == TPick::Nothing;
    TRMReportPageEditor& editor = *pages::BandEditor(d);
    switch (pick) {
    case TPick::Nothing:
        pages::ClickOnSurface(d, QPoint(editor.FWorkSpace->width() - 4, editor.FWorkSpace->height() - 4));
        return true;
    case TPick::One:
        if (TRMView* view = FirstObject(d)) {
            pages::ClickOnSurface(d, pages::Middle(*view));
            return d.SelNum == 1;
        }
        return false;
    case TPick::Several:
        editor.FWorkSpace->setFocus();
        QTest::keyClick(editor.FWorkSpace, Qt::Key_A, Qt::ControlModifier);
        return d.SelNum > 1;
    case TPick::Outside:
        if (TRMView* view = pages::Object(d, outside); view != nullptr && d.Page->IndexOf(outside) >= 0) {
            pages::ClickOnSurface(d, pages::Middle(*view));
            return d.SelNum == 1;
        }
        return false;
    }
    return false;
}

} // namespace

// Every item of the designer's menus (the window's and the page editor's) and
// every other action of the window, on the tab of each kind of page: the
// script, the data page, the seed's band page Page1 with a text box left below
// every band, its grid page Page2, a dialog page the toolbar adds with a
// control, and the grid page a sub-report shows; with nothing, one and
// several objects or cells selected. Dialogs a command opens are cancelled and
// windows it shows closed; after each command the designer is up and whole.
// Commands that open or make another report, close the window or delete pages
// have their own walks; the pick is made again before each command.
TEST_F(ZzEveryCommandWalk, EveryMenuCommandOnEveryTabAndSelectionLeavesTheDesignerWhole)
{
    InDesigner([](TRMDesignerForm& d) {
        // The pages and objects the walk needs besides the seed's.
        const QString subPage = pages::PlaceSubReport(d);
        ASSERT_FALSE(subPage.isEmpty());
        pages::ShowPage(d, QStringLiteral("Page1"));
        auto* memoTool = pages::BandEditor(d)->FToolbarComponent->findChild<QToolButton*>(QStringLiteral("btnMemo"));
        ASSERT_NE(memoTool, nullptr);
        const int before = d.Page->Count();
        QTest::mouseClick(memoTool, Qt::LeftButton);
        pages::ClickOnSurface(d, QPoint(420, 470));
        ASSERT_EQ(d.Page->Count(), before + 1);
        const QString outside = d.Page->Objects(d.Page->Count() - 1)->Name();
        TRMToolbarButton* dialogTool = pages::DialogPageTool(d);
        ASSERT_NE(dialogTool, nullptr);
        QTest::mouseClick(dialogTool->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(pages::WaitFor([&] { return dynamic_cast<TRMDialogPage*>(d.Page) != nullptr; }));
        const QString dialog = d.Page->Name();
        QToolButton* editTool = nullptr;
        for (QToolButton* tool : pages::BandEditor(d)->FToolbarComponent->ObjectButtons()) {
            const TRMAddInObjectInfo* entry = RMAddInObjectItem(tool->property("tag").toInt() - 100);
            if (entry != nullptr && entry->ClassRef != nullptr && entry->ClassRef->ClassName == "TRMEditControl")
                editTool = tool;
        }
        ASSERT_NE(editTool, nullptr);
        QTest::mouseClick(editTool, Qt::LeftButton);
        pages::ClickOnSurface(d, QPoint(40, 32));
        ASSERT_EQ(d.Page->Count(), 1);

        const struct {
            QString tab; // its text; the script's is empty
            std::vector<TPick> picks;
        } tabs[] = {
            {QString(), {TPick::Nothing}},
            {d.FTab1->tabText(1), {TPick::Nothing}},
            {QStringLiteral("Page1"), {TPick::Nothing, TPick::One, TPick::Several, TPick::Outside}},
            {QStringLiteral("Page2"), {TPick::One, TPick::Several}},
            {dialog, {TPick::Nothing, TPick::One, TPick::Several}},
            {subPage, {TPick::One}},
        };
        // Not walked here: what replaces the report or closes the window
        // (their own walks above), page deletion (its own walks), the
        // preview and printing (the preview walks) and the help file (the
        // desktop's viewer).
        const QStringList skipped = {"padFileNew", "padFileOpen", "padFileExit", "padPreview",
                                     "padPrint",   "ppDeletePage", "padHelp"};
        const auto walked = [&skipped](QAction* a) {
            return !a->isSeparator() && a->menu() == nullptr && a->isVisible() && !a->objectName().isEmpty()
                && !a->objectName().startsWith(QLatin1String("qt_")) && !a->objectName().startsWith(QLatin1String("itmFileFile"))
                && !skipped.contains(a->objectName());
        };
        // Windows a command shows besides the designer are closed as they
        // come; a menu it opens too.
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&d] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != &d && w->isVisible() && w != QApplication::activeModalWidget() && !w->isModal()
                    && qobject_cast<QMainWindow*>(w) == nullptr)
                    w->close();
            if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != &d)
                modal->close();
        });
        closer.start();
        QStringList faults;
        for (const auto& tab : tabs)
            for (const TPick pick : tab.picks) {
                const QString where = QStringLiteral("%1 pick %2").arg(tab.tab).arg(int(pick));
                const auto show = [&] {
                    for (int i = 0; i < d.FTab1->count(); ++i)
                        if (i == 0 ? tab.tab.isEmpty() : d.FTab1->tabText(i) == tab.tab) {
                            QTest::mouseClick(d.FTab1, Qt::LeftButton, {}, d.FTab1->tabRect(i).center());
                            return d.FTab1->currentIndex() == i;
                        }
                    return false;
                };
                if (!show()) {
                    faults << where + QStringLiteral(": no tab");
                    continue;
                }
                QStringList names;
                for (QAction* a : d.findChildren<QAction*>())
                    if (walked(a) && !names.contains(a->objectName()))
                        names << a->objectName();
                for (const QString& name : names) {
                    if (!show() || !Pick(d, pick, outside))
                        break; // what the pick needs is gone
                    QAction* action = d.findChild<QAction*>(name);
                    if (action == nullptr || !walked(action) || !action->isEnabled())
                        continue;
                    action->trigger();
                    QApplication::processEvents();
                    const QStringList found = Faults(d);
                    if (!found.isEmpty())
                        faults << where + u' ' + name + QStringLiteral(": ") + found.join(QStringLiteral("; "));
                }
            }
        closer.stop();
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        EXPECT_TRUE(d.isVisible());
    });
}
