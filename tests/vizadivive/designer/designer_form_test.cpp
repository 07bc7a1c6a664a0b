/*
 * Drives the report designer window as a user would, by clicks, keys and drags, then checks the
 * window, the report and the files on disk. The fixture loads a copy of a template page into a
 * temporary folder, Open shows the form on it, and a scripted prompt service stands in for message
 * boxes and file dialogs. Answers are queued before the action that asks, because the question is
 * answered inside that action. Where an action blocks in its own event loop, a timer started
 * beforehand plays the user and closes what has opened.
 */
#include "designer_window_fixture.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/ini_files.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "test_support.h"
#include "vizadivive/designer/trees/data_tree.h"
#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/designer/inspector/inspector.h"
#include "vizadivive/designer/trees/palette.h"
#include "vizadivive/designer/inspector/property_editors.h"
#include "vizadivive/designer/workspace/rulers.h"
#include "vizadivive/designer/code/syntax_memo.h"
#include "vizadivive/designer/trees/report_tree.h"
#include "vizadivive/designer/workspace/undo_buffer.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/objects/barcode_view.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"
#include "shown_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// Answers the window's questions and file dialogs as a user would, in order.
class FakePrompts : public platform::TPromptService {
public:
    // Answers leave the queue from the front. With none left the reply is mrCancel, so a question
    // nobody prepared for is refused instead of hanging the test. The text is recorded first,
    // which lets a test check both the wording and the number of questions.
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        asked << msg;
        return answers.isEmpty() ? int(platform::mrCancel) : answers.takeFirst();
    }
    // The counter goes up before the queue is looked at, so a cancelled dialog counts as well:
    // SaveAsCancelledKeepsTheChangesMarked queues no file and still expects one dialog. Returning
    // false plays the user's Cancel; otherwise one queued path becomes the chosen file.
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        ++fileDialogs;
        if (files.isEmpty())
            return false;
        dialog.Accept({files.takeFirst()}, 1);
        return true;
    }
    QStringList asked;
    QList<int> answers;
    QStringList files;
    int fileDialogs = 0;
};

// The error box of a refused value, as its own event loop runs: the page
// under it is painted, and what that paint queued is delivered before the
// box is closed.
class TPaintingErrorBox : public TfrxDesignerPrompts {
public:
    void ErrorMessage(const QString& text) override
    {
        errors << text;
        // page stays null until the test has opened its window, so an error before that is
        // recorded without a paint. repaint() paints at once, whereas update() would leave the
        // paint to a later event, possibly after the box is gone.
        if (page)
            page->repaint();
        QCoreApplication::sendPostedEvents();
    }
    QWidget* page = nullptr;
    QStringList errors;
};

// Palette entries a test needs: a class already on the palette (the standard
// entries another suite of this process registered once) is left alone, and
// Withdraw removes only what was added here.
class TTestPaletteEntries {
public:
    void Add(const platform::TClassInfo* cls, quint8 category)
    {
        if (frxObjectCollection().FindClassItem(*cls) != nullptr)
            return;
        frxObjectCollection().RegisterObject1(cls, nullptr, QString(), QString(), 0, 3, category);
        added_.push_back(cls);
    }
    // The collection is shared by the whole process, so an entry left behind would show up in the
    // palettes of later tests. The tests here destroy their form before calling this, so no open
    // window still shows the entries being removed. Clearing the list makes a second call
    // harmless.
    void Withdraw()
    {
        for (const platform::TClassInfo* cls : added_)
            frxObjectCollection().Unregister(cls);
        added_.clear();
    }

private:
    std::vector<const platform::TClassInfo*> added_;
};

class DesignerFormTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the modules are started before a window or
    // a report is created.
    static void SetUpTestSuite() { designertest::StartDesignerWindowModules(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The prompt service owns the fake; prompts is a plain pointer kept for queueing answers
        // and reading back what was asked. It stays valid until TearDown puts the earlier service
        // back, which destroys the fake.
        auto owned = std::make_unique<FakePrompts>();
        prompts = owned.get();
        previousPrompts = platform::SetPromptService(std::move(owned));
        templatePath = dir.filePath(QStringLiteral("page.fr3"));
        Reload();
    }
    void TearDown() override
    {
        // The order matters: the form works on the report through a raw pointer, so it goes first.
        // The fake prompts stay in place until both are gone, so a question raised during
        // destruction would meet the fake and not a real box that waits for a user.
        form.reset();
        report.reset();
        platform::SetPromptService(std::move(previousPrompts));
    }

    // A fresh copy of the template, loaded into a fresh report.
    void Reload()
    {
        // The window is dropped before its report is replaced, or it would be left pointing at a
        // freed report. Component pointers taken from Find before a Reload are dead afterwards.
        // The ASSERT below leaves this method alone and does not end the calling test.
        form.reset();
        report = designertest::LoadPageCopy(templatePath, dir);
        ASSERT_TRUE(report);
    }
    TfrxDesignerForm& Open()
    {
        // The new window is built before the assignment destroys the old one, so a test that
        // reopens the designer resets form or calls Reload first. The returned reference lives
        // until form is reset or replaced.
        form = designertest::ShowDesignerForm(report.get());
        return *form;
    }
    QStringList TabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < form->Tabs()->count(); ++i)
            texts << form->Tabs()->tabText(i);
        return texts;
    }
    TfrxComponent* Find(const char* name) const { return report->FindObject(QString::fromLatin1(name)); }
    // Buttons are looked up by object name, and the result is null when the window has no such
    // button. Palette buttons carry the class name of the object they insert, such as
    // TfrxPictureView.
    QToolButton* Button(const char* name) const { return form->findChild<QToolButton*>(QString::fromLatin1(name)); }
    // A page point as a workspace pixel.
    QPoint At(double x, double y) const
    {
        // The workspace scale is read at each call, so a point worked out before a zoom no longer
        // fits after it. At scale 1.5 the page point (100, 5) becomes the pixel (150, 8), since
        // 7.5 rounds up.
        const double s = form->Workspace()->Scale();
        return QPoint(qRound(x * s), qRound(y * s));
    }
    void Drag(QPoint from, QPoint to)
    {
        TDesignerWorkspace* ws = form->Workspace();
        QTest::mouseMove(ws, from);
        QTest::mousePress(ws, Qt::LeftButton, {}, from);
        // This move is built by hand so that it reports the left button as held, which is what
        // tells a drag from a hover. The first move, before the press, has no button down and just
        // brings the cursor to the start point.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), ws->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         {});
        QCoreApplication::sendEvent(ws, &move);
        QTest::mouseRelease(ws, Qt::LeftButton, {}, to);
    }
    // A copy of the saved file, loaded afresh.
    std::unique_ptr<TfrxReport> Saved(const QString& path) const
    {
        // The file is read into a report of its own, so what a test checks comes from the disk and
        // not from objects still in memory. A failed load is noted by EXPECT and the report is
        // returned all the same.
        auto saved = std::make_unique<TfrxReport>(nullptr);
        EXPECT_TRUE(saved->LoadFromFile(path));
        return saved;
    }

    // Members are destroyed in reverse order, so declaring the class registration first keeps it
    // alive until the report, the form and the folder are gone. For the same reason form stands
    // after report: even without TearDown the window would go before the report it shows.
    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    QTemporaryDir dir;
    QString templatePath;
    FakePrompts* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previousPrompts;
    std::unique_ptr<TfrxReport> report;
    std::unique_ptr<TfrxDesignerForm> form;
};

} // namespace

// The code and data tabs stand before the report pages, so the first report page has index 2.
// Other tests rely on this layout when they click tabRect(0), tabRect(1) or tabRect(2).
TEST_F(DesignerFormTest, OpensOnTheFirstReportPageWithTheCodeAndDataTabs)
{
    Open();
    EXPECT_EQ(TabTexts(), (QStringList{QStringLiteral("代码"), QStringLiteral("数据"), QStringLiteral("Page1")}));
    EXPECT_EQ(form->Tabs()->currentIndex(), 2);
    EXPECT_EQ(form->Page(), Find("Page1"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("VizaDivive - page.fr3"));
    EXPECT_FALSE(form->Modified());
    // Save is disabled while nothing has changed, in step with Modified() being false.
    EXPECT_FALSE(form->Action(QStringLiteral("SaveCmd"))->isEnabled());
    // The page's objects, then the report and the page; the page is selected.
    ASSERT_GE(form->Objects().size(), 2u);
    EXPECT_EQ(form->Objects().back(), Find("Page1"));
    EXPECT_EQ(form->SelectedObjects(), std::vector<TfrxComponent*>{Find("Page1")});
    for (const char* name : {"StandardTB", "TextTB", "FrameTB", "AlignTB", "ExtraToolsTB", "ObjectsTB1"})
        EXPECT_NE(form->findChild<QToolBar*>(QString::fromLatin1(name)), nullptr) << name;
    for (const char* name : {"frxObjectInspector", "frxDataTreeForm", "frxReportTreeForm", "frxWatchForm"})
        EXPECT_NE(form->ToolWindow(QString::fromLatin1(name)), nullptr) << name;
    for (const char* name :
         {"FileMenu", "EditMenu", "ReportMenu", "ViewMenu", "HelpMenu", "PagePopup", "TabPopup", "BandsPopup"})
        EXPECT_NE(form->findChild<QMenu*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_NE(form->findChild<QStatusBar*>(QStringLiteral("StatusBar")), nullptr);
}

// Covers the path from the inspector's edit line to the page's Name and from there to the tab
// text. The rename also has to mark the report as modified.
TEST_F(DesignerFormTest, RenamingThePageInTheInspectorRenamesItsTab)
{
    Open();
    TfrxObjectInspector* inspector = form->Inspector();
    ASSERT_EQ(form->SelectedObjects().front(), Find("Page1"));
    // The row is searched by property name, because its index depends on which properties the
    // selected component publishes. -1 stands for not found, which the ASSERT after the loop turns
    // into a failure before the index is used.
    int nameRow = -1;
    for (int r = 0; r < inspector->RowCount(); ++r)
        if (inspector->RowEditor(r)->GetName() == QLatin1String("Name"))
            nameRow = r;
    ASSERT_GE(nameRow, 0);
    // The row is below the dock's visible rows: it is picked as scrolling to it does.
    inspector->SetItemIndex(nameRow);
    auto* edit = inspector->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    ASSERT_NE(edit, nullptr);
    // Selecting the whole text first makes the typed name replace the old one; without it the keys
    // would be added to "Page1". Return then commits the value.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Orders"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(TabTexts(), (QStringList{QStringLiteral("代码"), QStringLiteral("数据"), QStringLiteral("Orders")}));
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(form->Page()->Name(), QStringLiteral("Orders"));
}

// A barcode takes its drawn width back at the next paint, which tells the
// designer to show the selection afresh. When that paint happens under the
// error box of a value typed into another row, the inspector's rows are
// rebuilt while the box is up: what follows the box, and a commit that a
// focus change started, must not use the rows they began with.
TEST_F(DesignerFormTest, ARefusedValueSurvivesTheSelectionShownAgainUnderItsErrorBox)
{
    // The barcode is created as a child of the band, so its bounds are relative to MasterData1.
    // That is why the click further down uses AbsLeft and AbsTop, which give its place on the
    // page.
    auto* barcode = new TfrxBarCodeView(Find("MasterData1"));
    barcode->SetName(QStringLiteral("BarCode1"));
    barcode->SetBounds(140, 5, 50, 20);
    barcode->SetText(QStringLiteral("12345678"));
    TPaintingErrorBox box;
    frxSetDesignerPrompts(&box);
    // restore is declared after box and therefore runs before box is destroyed, so the designer
    // does not keep a pointer to a dead local object. This also holds when an ASSERT leaves the
    // test early.
    const platform::TScopeExit restore([] { frxSetDesignerPrompts(nullptr); });
    Open();
    // The focus moves inside an active window only.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The page can be set just now, as the workspace exists only once the window is open. From
    // here on each error repaints it while the box counts as up.
    box.page = form->Workspace();
    TfrxObjectInspector* inspector = form->Inspector();
    auto* edit = inspector->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    ASSERT_NE(edit, nullptr);
    // Moves the inspector to the named row and types into it without committing, so that each case
    // can choose how the commit comes about. An ASSERT in a lambda leaves the lambda alone; the
    // checks after the commit then report the rest.
    const auto typeInto = [&](const char* row, const char* text) {
        int found = -1;
        for (int r = 0; r < inspector->RowCount(); ++r)
            if (inspector->RowEditor(r)->GetName() == QLatin1String(row))
                found = r;
        ASSERT_GE(found, 0) << row;
        inspector->SetItemIndex(found);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    };
    // The two ways a typed value gets committed. With Enter the editor keeps the focus, while the
    // second case commits from within a focus change, so the rows can be rebuilt in the middle of
    // that change.
    const struct {
        const char* how;
        std::function<void()> commit;
    } commits[] = {
        {"Enter", [&] { QTest::keyClick(edit, Qt::Key_Return); }},
        {"the focus leaving the inspector", [&] { form->ReportTree()->setFocus(); }},
    };
    for (const auto& c : commits) {
        SCOPED_TRACE(c.how);
        box.errors.clear();
        // Each pass starts by clicking the barcode again, because the second commit moves the
        // focus and both rebuild the inspector. The 5 pixel offset puts the click inside the
        // object and not on its edge.
        QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, At(barcode->AbsLeft() + 5, barcode->AbsTop() + 5));
        ASSERT_EQ(form->SelectedObjects(), std::vector<TfrxComponent*>{barcode});
        const double left = barcode->Left();
        // A width of 9 is accepted but differs from the width the barcode draws at, so the next
        // paint has something to correct. "x" is then typed into Left, which is no number and
        // brings up the error box, and that paint happens under it.
        typeInto("Width", "9");
        QTest::keyClick(edit, Qt::Key_Return);
        typeInto("Left", "x");
        // The pointer is kept for comparison and must not be dereferenced after the commit, since
        // the list it points to may be gone by then. A different address afterwards shows that the
        // inspector has built a new list.
        const TfrxPropertyList* shown = inspector->PropertyList();
        c.commit();
        EXPECT_EQ(box.errors.size(), 1);
        // The paint under the box had the selection shown afresh.
        EXPECT_NE(inspector->PropertyList(), shown);
        EXPECT_EQ(barcode->Left(), left);
        EXPECT_EQ(inspector->PropertyList()->Component(), barcode);
        EXPECT_EQ(inspector->RowEditor(inspector->ItemIndex())->GetName(), QStringLiteral("Left"));
        // The editor must not be left with a pending edit, or the refused "x" would be committed
        // once more at the next focus change and raise a second error.
        EXPECT_FALSE(edit->isModified());
    }
}

// The fixture's report is replaced by an empty one, which has no ini file path yet. Pointing it
// into the temporary folder keeps the settings the window writes away from those of other runs.
TEST_F(DesignerFormTest, AReportWithoutPagesGetsDataAndPage1)
{
    report = std::make_unique<TfrxReport>(nullptr);
    report->SetIniFile(dir.filePath(QStringLiteral("designer.ini")));
    Open();
    EXPECT_EQ(TabTexts(), (QStringList{QStringLiteral("代码"), QStringLiteral("数据"), QStringLiteral("Page1")}));
    EXPECT_EQ(form->Page()->Name(), QStringLiteral("Page1"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("VizaDivive - Untitled.fr3"));
}

// Page() is null on the code tab, so code that uses the current page has to allow for that. The
// data tab switches the units to pixels for as long as it is shown, without losing the user's
// choice.
TEST_F(DesignerFormTest, ClickingTabsSwitchesBetweenCodeAndPages)
{
    Open();
    QTabBar* tabs = form->Tabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(form->Page(), nullptr);
    EXPECT_TRUE(form->CodeWindow()->isVisible());
    EXPECT_FALSE(form->ScrollBox()->isVisible());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(form->Page(), Find("Data"));
    EXPECT_EQ(form->Units(), TfrxDesignerUnits::duPixels);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(form->Page(), Find("Page1"));
    // The user's units come back on a report page.
    EXPECT_EQ(form->Units(), TfrxDesignerUnits::duCM);
}

TEST_F(DesignerFormTest, RestrictionsRedirectTheCodeAndDataTabs)
{
    // Nothing here hands comp to the window: constructing the component is what puts its
    // restrictions in force. It has to stay alive while the tabs are clicked.
    TfrxDesigner comp(nullptr);
    comp.Restrictions = {drDontEditReportScript, drDontEditInternalDatasets};
    Open();
    QTabBar* tabs = form->Tabs();
    // With both restrictions set, the click on the code tab is passed on twice and ends on the
    // first report page. The click on the data tab after it also leaves Page1 in place.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(form->Page(), Find("Page1")) << "code tab → data tab → first report page";
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(form->Page(), Find("Page1"));
}

TEST_F(DesignerFormTest, ScaleIsClampedAndShownInTheZoomBox)
{
    Open();
    // Zero falls back to 1 and not to some smallest scale, while 25 is cut down to the upper limit
    // of 20. Values in between are kept, and the box shows them as whole percents: 0.25 becomes
    // "25%".
    const struct {
        double set;
        double scale;
        const char* shown;
    } rows[] = {{0, 1, "100%"}, {25, 20, "2000%"}, {1.5, 1.5, "150%"}, {0.25, 0.25, "25%"}};
    auto* box = form->findChild<QComboBox*>(QStringLiteral("ScaleCB"));
    ASSERT_NE(box, nullptr);
    for (const auto& row : rows) {
        form->SetScale(row.set);
        EXPECT_DOUBLE_EQ(form->Scale(), row.scale) << row.set;
        EXPECT_EQ(box->currentText(), QString::fromLatin1(row.shown)) << row.set;
        EXPECT_DOUBLE_EQ(form->Workspace()->Scale(), row.scale);
    }
    // Typed text may have a space before the percent sign: "75 %" gives 0.75. Empty text is
    // ignored and leaves 0.75 in force, where a plain conversion to zero would have reset the
    // scale to 1.
    form->ApplyScaleText(-1, QStringLiteral("75 %"));
    EXPECT_DOUBLE_EQ(form->Scale(), 0.75);
    form->ApplyScaleText(-1, QString());
    EXPECT_DOUBLE_EQ(form->Scale(), 0.75);
}

TEST_F(DesignerFormTest, UnitsPanelDoubleClickCyclesTheUnits)
{
    Open();
    auto* panel = form->findChild<QLabel*>(QStringLiteral("UnitsPanel"));
    ASSERT_NE(panel, nullptr);
    // The window starts in centimetres, so three double clicks go through inches and pixels and
    // back to centimetres. duChars is not part of this cycle. The last check of the test needs the
    // cycle to have closed on duCM.
    const struct {
        TfrxDesignerUnits after;
        const char* text;
    } rows[] = {{TfrxDesignerUnits::duInches, "英寸"},
                {TfrxDesignerUnits::duPixels, "像素"},
                {TfrxDesignerUnits::duCM, "厘米"}};
    for (const auto& row : rows) {
        QTest::mouseDClick(panel, Qt::LeftButton);
        EXPECT_EQ(form->Units(), row.after);
        EXPECT_EQ(panel->text(), QString::fromUtf8(row.text));
    }
    // The data page's dialog grid keeps its pixels.
    QTest::mouseClick(form->Tabs(), Qt::LeftButton, {}, form->Tabs()->tabRect(1).center());
    // A double click on the data page must neither change its pixels nor touch the stored choice:
    // going back to the report page still shows centimetres, not the next unit in the cycle.
    QTest::mouseDClick(panel, Qt::LeftButton);
    EXPECT_EQ(form->Units(), TfrxDesignerUnits::duPixels);
    QTest::mouseClick(form->Tabs(), Qt::LeftButton, {}, form->Tabs()->tabRect(2).center());
    EXPECT_EQ(form->Units(), TfrxDesignerUnits::duCM);
}

TEST_F(DesignerFormTest, DefaultObjectSizeAndUnitConversionFollowTheUnits)
{
    Open();
    // Sizes are in pixels at 96 to the inch, so a centimetre is 37.7953. The default object is 2.5
    // by 0.5 cm, about 94.49 by 18.90 pixels, or 1 by 0.2 inch, which is 96 by 19.2. The last
    // column is 10 mm in the unit: 1 cm, about 0.394 inch, about 37.8 pixels, or 4 characters.
    const struct {
        TfrxDesignerUnits units;
        double width, height;
        double mm10;
    } rows[] = {
        {TfrxDesignerUnits::duCM, 2.5 * 37.7953, 0.5 * 37.7953, 1},
        {TfrxDesignerUnits::duInches, 96, 19.2, 10 / 25.4},
        {TfrxDesignerUnits::duPixels, 80, 16, 10 * 96 / 25.4},
        {TfrxDesignerUnits::duChars, 96, 17, 4},
    };
    for (const auto& row : rows) {
        form->SetUnits(row.units);
        EXPECT_NEAR(form->GetDefaultObjectSize().x(), row.width, 1e-9);
        EXPECT_NEAR(form->GetDefaultObjectSize().y(), row.height, 1e-9);
        EXPECT_NEAR(form->mmToUnits(10), row.mm10, 1e-9);
    }
}

// --- menus and shortcuts ----------------------------------------------------

TEST_F(DesignerFormTest, ActionsCarryTheirShortcuts)
{
    Open();
    // An empty key sequence is a check too: those commands exist but have no shortcut. Each action
    // is looked up by name, so renaming one fails the ASSERT with that name in the message.
    const struct {
        const char* action;
        QKeySequence keys;
    } rows[] = {
        {"UndoCmd", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"CutCmd", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"CopyCmd", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"PasteCmd", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"SelectAllCmd", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"OpenCmd", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"SaveCmd", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"PreviewCmd", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"ExitCmd", QKeySequence(Qt::ALT | Qt::Key_X)},
        {"FindCmd", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"ReplaceCmd", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"FindNextCmd", QKeySequence(Qt::Key_F3)},
        {"HelpContentsCmd", QKeySequence(Qt::Key_F1)},
        {"InspectorTBCmd", QKeySequence(Qt::Key_F11)},
        {"RedoCmd", QKeySequence()},
        {"SaveAsCmd", QKeySequence()},
        {"NewReportCmd", QKeySequence()},
        {"DeletePageCmd", QKeySequence()},
    };
    for (const auto& row : rows) {
        QAction* action = form->Action(QString::fromLatin1(row.action));
        ASSERT_NE(action, nullptr) << row.action;
        EXPECT_EQ(action->shortcut(), row.keys) << row.action;
    }
}

TEST_F(DesignerFormTest, FileMenuItemsRunTheirCommands)
{
    Open();
    // Only actions with one of these names are collected, in the order the menu holds them, so the
    // comparison checks the order and that none is missing. Other entries in the menu do not
    // disturb it.
    const QStringList names{QStringLiteral("NewMI"),    QStringLiteral("OpenMI"),    QStringLiteral("SaveMI"),
                            QStringLiteral("SaveAsMI"), QStringLiteral("PreviewMI"), QStringLiteral("PageSettingsMI"),
                            QStringLiteral("SepMI11"),  QStringLiteral("SepMI4"),    QStringLiteral("ExitMI")};
    QStringList inMenu;
    for (QAction* a : form->FileMenu()->actions())
        if (names.contains(a->objectName()))
            inMenu << a->objectName();
    EXPECT_EQ(inMenu, names);
    // Save As from the menu asks for a name and writes there.
    const QString other = dir.filePath(QStringLiteral("other.fr3"));
    // The path has to be queued before the trigger, because the dialog runs and is answered inside
    // trigger(). With an empty queue the command would be cancelled and no file written.
    prompts->files << other;
    form->findChild<QAction*>(QStringLiteral("SaveAsMI"))->trigger();
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(report->FileName(), other);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("VizaDivive - other.fr3"));
}

// --- open, modify, save ---------------------------------------------------------

TEST_F(DesignerFormTest, TextToolInsertsATextObjectThatCtrlSSaves)
{
    Open();
    QTest::mouseClick(Button("TextToolB"), Qt::LeftButton);
    EXPECT_EQ(form->Workspace()->Tool(), TfrxDesignTool::dtText);
    auto* band = Find("MasterData1");
    // Page coordinates are used here, so the band's Top is added to reach a point inside it. The
    // rectangle is 100 wide and 20 high, and as both corners lie in MasterData1 the new object
    // gets that band as its parent.
    const QPoint from = At(300, band->Top() + 4);
    const QPoint to = At(400, band->Top() + 24);
    Drag(from, to);
    ASSERT_EQ(form->SelectedObjects().size(), 1u);
    auto* made = dynamic_cast<TfrxMemoView*>(form->SelectedObjects().front());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(form->UndoBuffer()->UndoCount(), 2);
    // The in-place editor is open on the new object: typing fills it.
    TInplaceMemo* editor = form->Workspace()->InplaceMemo();
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClicks(editor, QStringLiteral("Hello"));
    // Going back to the select tool ends inserting, and EditDone then makes the in-place editor
    // hand its text over. Texts are compared trimmed, so a line break at the end of the memo does
    // not matter.
    QTest::mouseClick(Button("ObjectSelectB"), Qt::LeftButton);
    editor->EditDone();
    EXPECT_EQ(made->Text().trimmed(), QStringLiteral("Hello"));
    // The name is kept because it is the one link to the copy loaded from the file, where the
    // object is a different instance.
    const QString name = made->Name();

    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(prompts->fileDialogs, 0) << "a named report saves without a dialog";
    const auto saved = Saved(templatePath);
    auto* again = dynamic_cast<TfrxMemoView*>(saved->FindObject(name));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Text().trimmed(), QStringLiteral("Hello"));
    EXPECT_EQ(again->Parent()->Name(), QStringLiteral("MasterData1"));
    EXPECT_EQ(dynamic_cast<TfrxMemoView*>(saved->FindObject("Memo3"))->Text().trimmed(), QStringLiteral("Data"));
}

// Without a file name saving has to ask for one. No file is queued, so the fake cancels the
// dialog; SaveFile reports false and the modified mark stays, which lets a caller stop before
// changes are lost.
TEST_F(DesignerFormTest, SaveAsCancelledKeepsTheChangesMarked)
{
    report->SetFileName(QString());
    Open();
    form->SetModified(true);
    EXPECT_FALSE(form->SaveFile(false, true));
    EXPECT_EQ(prompts->fileDialogs, 1);
    EXPECT_TRUE(form->Modified());
}

// The folders in this path do not exist, so opening the file for writing fails. The report has a
// name, so no file dialog is involved and the single recorded question is the message about the
// failure.
TEST_F(DesignerFormTest, AFailedWriteIsShownAndKeepsTheChanges)
{
    report->SetFileName(dir.filePath(QStringLiteral("missing/folder/page.fr3")));
    Open();
    form->SetModified(true);
    EXPECT_FALSE(form->SaveFile(false, true));
    EXPECT_EQ(prompts->asked.size(), 1);
    EXPECT_TRUE(form->Modified());
}

// --- closing ------------------------------------------------------------------------------

TEST_F(DesignerFormTest, ClosingAsksOnlyWhenModified)
{
    // One row for each way to close. The report's own Modified flag tells the caller whether
    // changes were kept: Yes leaves it true and No clears it. Cancel keeps the window open, so for
    // that row the form's flag is checked and reportModified is not compared.
    const struct {
        bool modified;
        int answer;
        bool closes;
        bool asked;
        bool reportModified;
        bool written;
    } rows[] = {
        {false, platform::mrCancel, true, false, false, false},
        {true, platform::mrCancel, false, true, true, false},
        {true, platform::mrNo, true, true, false, false},
        {true, platform::mrYes, true, true, true, true},
    };
    for (const auto& row : rows) {
        Reload();
        Open();
        // The bytes are read in each pass before anything changes, since the file is compared with
        // its state at the start of that same pass. Only the Yes row may alter it.
        const QByteArray before = testsupport::ReadFileBytes(templatePath);
        if (row.modified) {
            static_cast<TfrxMemoView*>(Find("Memo3"))->SetText(QStringLiteral("changed"));
            form->SetModified(true);
        }
        // Assigning the list replaces it, so the unused answer of the first row, where nothing is
        // asked, does not reach the next one. The recorded questions are cleared for the same
        // reason.
        prompts->answers = {row.answer};
        prompts->asked.clear();
        QTest::keyClick(form.get(), Qt::Key_X, Qt::AltModifier);
        EXPECT_EQ(!form->isVisible(), row.closes) << row.answer;
        EXPECT_EQ(!prompts->asked.isEmpty(), row.asked) << row.answer;
        if (row.asked) {
            EXPECT_EQ(prompts->asked.front(), QStringLiteral("保存修改到 page.fr3?"));
        }
        if (row.closes) {
            EXPECT_EQ(report->Modified(), row.reportModified) << row.answer;
        } else {
            EXPECT_TRUE(form->Modified());
        }
        EXPECT_EQ(testsupport::ReadFileBytes(templatePath) != before, row.written) << row.answer;
        // In the Cancel row the window is still open and modified here. Destroying it directly
        // avoids a further question.
        form.reset();
    }
}

TEST_F(DesignerFormTest, DesignReportRunsTheWindowModallyAndFreesIt)
{
    QPointer<QWidget> seen;
    // DesignReport(true) does not return until the window closes, so the closing has to be
    // scheduled before the call. A zero timer fires as soon as the modal loop handles events. If
    // no modal widget is reported, the window is taken from the report's designer instead.
    QTimer::singleShot(0, [&] {
        seen = QApplication::activeModalWidget();
        if (seen == nullptr)
            seen = qobject_cast<QWidget*>(dynamic_cast<QObject*>(report->Designer()));
        ASSERT_NE(seen, nullptr);
        seen->close();
    });
    report->DesignReport(true);
    // Events are pumped once more so that a deletion posted while closing can run. seen is a
    // QPointer and turns null when the widget is destroyed, which makes the freeing visible
    // without touching the old address.
    QCoreApplication::processEvents();
    EXPECT_EQ(report->Designer(), nullptr);
    EXPECT_EQ(seen, nullptr) << "the report freed the window";
}

// Unlike the modal case, the call returns with the window open as a child of the panel, and no
// timer is needed. ParentForm is the top-level window around the panel, not the panel itself.
TEST_F(DesignerFormTest, DesignReportInPanelHostsTheWindowInThePanel)
{
    QWidget host;
    host.resize(900, 700);
    auto* panel = new QWidget(&host);
    panel->resize(900, 700);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    report->DesignReportInPanel(panel);
    // The report knows its designer through an interface, so a dynamic_cast is needed to reach the
    // widget behind it.
    QPointer<QWidget> designer = dynamic_cast<QWidget*>(report->Designer());
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(designer->parentWidget(), panel);
    EXPECT_TRUE(designer->isVisible());
    EXPECT_EQ(report->Designer()->ParentForm(), &host);
    auto* tabs = designer->findChild<QTabBar*>(QStringLiteral("Tabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 3);
    // Exit closes it; the report frees it.
    designer->findChild<QAction*>(QStringLiteral("ExitCmd"))->trigger();
    // The report lets go of the designer at once, but the widget is destroyed only after events
    // have run: the Exit action that closes it belongs to that same window and is still being
    // handled.
    EXPECT_EQ(report->Designer(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(designer, nullptr);

    // A panel that goes takes its designer along and leaves the report without one.
    report->DesignReportInPanel(panel);
    designer = dynamic_cast<QWidget*>(report->Designer());
    ASSERT_NE(designer, nullptr);
    // Qt deletes child widgets with their parent, so the designer goes here without being closed.
    // The report must notice this by itself, or Designer() would return a dangling pointer.
    // Deleting the panel also takes it off host, so it is not deleted twice.
    delete panel;
    EXPECT_EQ(designer, nullptr);
    EXPECT_EQ(report->Designer(), nullptr);
}

// --- opening --------------------------------------------------------------------------------

TEST_F(DesignerFormTest, AFileThatCannotBeReadLeavesTheReportAsItWas)
{
    const QString broken = dir.filePath(QStringLiteral("broken.fr3"));
    // The text stops inside a tag, so the reader fails after it has begun.
    testsupport::WriteFileBytes(broken, "<TfrxReport><TfrxReportPage Name=\"X\"");
    Open();
    form->SetModified(true);
    // Two questions come up: whether to save, answered No, and the message that the file cannot be
    // loaded. Although No gave the changes up, the failed load has to leave the report modified,
    // under its old name and with its pages.
    prompts->answers = {platform::mrNo, platform::mrOk};
    form->LoadFile(broken, true);
    EXPECT_EQ(TabTexts(), (QStringList{QStringLiteral("代码"), QStringLiteral("数据"), QStringLiteral("Page1")}));
    EXPECT_EQ(report->FileName(), templatePath);
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(prompts->asked.size(), 2);
    EXPECT_TRUE(prompts->asked.back().startsWith(QStringLiteral("无法载入该文件")));
    EXPECT_FALSE(form->Objects().empty()) << "the window is not left locked";
}

TEST_F(DesignerFormTest, CancelInTheSaveQuestionChangesNothing)
{
    const QString other = dir.filePath(QStringLiteral("other.fr3"));
    // The second file is written before the window opens and before Memo3 changes, so it still
    // holds the old text. Had it been loaded despite the Cancel, the text check at the end would
    // find "Data".
    report->SaveToFile(other);
    Open();
    static_cast<TfrxMemoView*>(Find("Memo3"))->SetText(QStringLiteral("changed"));
    form->SetModified(true);
    prompts->files << other;
    prompts->answers = {platform::mrCancel};
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(report->FileName(), templatePath);
    EXPECT_EQ(static_cast<TfrxMemoView*>(Find("Memo3"))->Text().trimmed(), QStringLiteral("changed"));
}

TEST_F(DesignerFormTest, OpeningAnotherFileReplacesTheReport)
{
    const QString other = dir.filePath(QStringLiteral("other.fr3"));
    // Memo3 is changed for the saved copy and then put back, so the two files differ in that text
    // and the check below can tell which one is loaded. No save question comes up, as the form is
    // unmodified.
    static_cast<TfrxMemoView*>(Find("Memo3"))->SetText(QStringLiteral("other text"));
    report->SaveToFile(other);
    static_cast<TfrxMemoView*>(Find("Memo3"))->SetText(QStringLiteral("Data"));
    Open();
    prompts->files << other;
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(report->FileName(), other);
    // Loading replaces the report's objects, so Memo3 is looked up again; a pointer taken before
    // the load would be dead.
    EXPECT_EQ(static_cast<TfrxMemoView*>(Find("Memo3"))->Text().trimmed(), QStringLiteral("other text"));
    EXPECT_FALSE(form->Modified());
    // The list runs from the oldest to the newest. Opening the window has already added the
    // template.
    EXPECT_EQ(form->RecentFiles(), (QStringList{templatePath, other}));
}

TEST_F(DesignerFormTest, RecentFilesKeepTheEightNewest)
{
    Open();
    QStringList names;
    // Nine names are added to a list that already holds the template. Ten entries with room for
    // eight drop the template and r1, leaving r2 to r9.
    for (int i = 1; i <= 9; ++i) {
        names << QStringLiteral("/t/r%1.fr3").arg(i);
        form->AddRecentFile(names.back());
    }
    EXPECT_EQ(form->RecentFiles(), names.mid(1));
    // Adding a name already in the list moves it to the newest end and makes no duplicate.
    // names[3] is r4, so the order becomes r2, r3, r5 to r9, r4, still eight entries.
    form->AddRecentFile(names[3]);
    QStringList expected = names.mid(1);
    expected.removeAll(names[3]);
    expected << names[3];
    EXPECT_EQ(form->RecentFiles(), expected);
    // Newest on top; the oldest sits right above SepMI4.
    QStringList shown;
    // The entries for recent files are told from the fixed menu items by the value 100 in their
    // data.
    for (QAction* a : form->FileMenu()->actions())
        if (a->data().toInt() == 100)
            shown << a->text();
    QStringList newestFirst = expected;
    std::reverse(newestFirst.begin(), newestFirst.end());
    EXPECT_EQ(shown, newestFirst);
    EXPECT_TRUE(form->findChild<QAction*>(QStringLiteral("SepMI11"))->isVisible());
}

TEST_F(DesignerFormTest, NewReportMakesTitleMasterDataAndFooter)
{
    Open();
    // The window is modified, so the command asks about saving first; No lets it go on without
    // writing the template.
    prompts->answers = {platform::mrNo};
    form->SetModified(true);
    form->Action(QStringLiteral("NewReportCmd"))->trigger();
    EXPECT_EQ(report->FileName(), QString());
    EXPECT_EQ(TabTexts(), (QStringList{QStringLiteral("代码"), QStringLiteral("数据"), QStringLiteral("Page1")}));
    for (const char* name : {"ReportTitle1", "MasterData1", "PageFooter1"})
        EXPECT_NE(dynamic_cast<TfrxBand*>(Find(name)), nullptr) << name;
    // A new report numbers its objects from 1, so the page number text in the footer is Memo1. Its
    // parent is checked to make sure it sits in the footer and not on the page itself.
    auto* memo = dynamic_cast<TfrxMemoView*>(Find("Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Text().trimmed(), QStringLiteral("[Page#]"));
    EXPECT_EQ(memo->Parent()->Name(), QStringLiteral("PageFooter1"));
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("VizaDivive - Untitled.fr3"));
}

// --- preview ---------------------------------------------------------------------------------

TEST_F(DesignerFormTest, PreviewLeavesTheTemplateUnchanged)
{
    // The script changes Memo3 while the report runs. Those changes may show in the preview but
    // must be undone in the template afterwards, which the checks for "Data" and Left 200 prove.
    report->ScriptText()->SetText(QStringLiteral("begin\n  Memo3.Text := 'run';\n  Memo3.Left := 7;\nend."));
    report->SetShowProgress(false);
    report->PreviewOptions()->Maximized = false;
    Open();
    // The data tab is chosen so that the last check means something: the preview has to bring back
    // the page that was shown, not just the first report page.
    QTest::mouseClick(form->Tabs(), Qt::LeftButton, {}, form->Tabs()->tabRect(1).center());
    int pages = -1;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* preview = report->PreviewForm();
        // The preview is closed only when it is visible, the engine has finished and at least one
        // page exists; closing earlier would interrupt the build. pages stays at -1 if this never
        // happens, and the check after the run then fails.
        if (preview != nullptr && preview->isVisible() && !report->Engine().Running()
            && report->PreviewPages()->Count() > 0) {
            pages = report->PreviewPages()->Count();
            preview->close();
        }
    });
    poll.start();
    // This call returns only after the preview has closed, so the timer must already be running.
    // It is stopped right afterwards because its lambda refers to locals of the test.
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
    poll.stop();
    EXPECT_GT(pages, 0);
    auto* memo = dynamic_cast<TfrxMemoView*>(Find("Memo3"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Text().trimmed(), QStringLiteral("Data"));
    EXPECT_EQ(memo->Left(), 200);
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(report->FileName(), templatePath);
    EXPECT_EQ(form->Page(), Find("Data")) << "the page shown before the preview comes back";
}

// A script that does not compile brings up no preview, so no timer is needed to close one. The
// window moves to the code tab, where Page() is null, and leaves a message there.
TEST_F(DesignerFormTest, AScriptThatDoesNotCompileShowsTheCodePage)
{
    report->ScriptText()->SetText(QStringLiteral("begin\n  x := ;\nend."));
    Open();
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(form->Page(), nullptr);
    EXPECT_FALSE(form->CodeWindow()->Message().isEmpty());
}

TEST_F(DesignerFormTest, StepStopsAtEachLineAndRunFinishesTheRun)
{
    report->ScriptText()->SetText(
        QStringLiteral("begin\n  Memo3.Text := 'a';\n  Memo3.Text := 'b';\n  Memo3.Text := 'c';\nend."));
    report->PreviewOptions()->Maximized = false;
    Open();
    QTest::mouseClick(form->Tabs(), Qt::LeftButton, {}, form->Tabs()->tabRect(0).center());
    QList<int> stops;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        // The finished run ends in a preview, which is closed here so that the blocked click below
        // can return. Most ticks find neither a preview nor a stopped script and do nothing.
        if (QWidget* preview = report->PreviewForm(); preview != nullptr && preview->isVisible()) {
            preview->close();
            return;
        }
        if (!form->ScriptStopped())
            return;
        stops << form->CodeWindow()->ActiveLine();
        EXPECT_EQ(form->Page(), nullptr) << "the code page shows the line";
        // Two steps, then a run to the end.
        const char* next = stops.size() < 2 ? "StepScriptB" : "RunScriptB";
        QTest::mouseClick(form->findChild<QToolButton*>(QString::fromLatin1(next)), Qt::LeftButton);
    });
    user.start();
    // The click does not return until the whole run is over. The stops and the further clicks
    // happen inside it, from the timer.
    QTest::mouseClick(Button("StepScriptB"), Qt::LeftButton);
    user.stop();
    EXPECT_EQ(stops, (QList<int>{2, 3}));
    EXPECT_FALSE(form->ScriptRunning());
    // -1 means that no line is marked as the current one.
    EXPECT_EQ(form->CodeWindow()->ActiveLine(), -1);
    EXPECT_EQ(static_cast<TfrxMemoView*>(Find("Memo3"))->Text().trimmed(), QStringLiteral("Data"))
        << "the run changed nothing in the template";
}

TEST_F(DesignerFormTest, StopEndsAWaitingRun)
{
    report->ScriptText()->SetText(QStringLiteral("begin\n  Memo3.Text := 'a';\n  Memo3.Text := 'b';\nend."));
    report->PreviewOptions()->Maximized = false;
    Open();
    QTest::mouseClick(form->Tabs(), Qt::LeftButton, {}, form->Tabs()->tabRect(0).center());
    int stops = 0;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        // Stop should end the run without a preview. This branch closes one that appears all the
        // same, so a failure shows up in the checks and does not leave the test waiting.
        if (QWidget* preview = report->PreviewForm(); preview != nullptr && preview->isVisible()) {
            preview->close();
            return;
        }
        if (!form->ScriptStopped())
            return;
        ++stops;
        // Closing is refused while the run waits.
        form->close();
        EXPECT_TRUE(form->isVisible());
        QTest::mouseClick(Button("StopScriptB"), Qt::LeftButton);
    });
    user.start();
    QTest::mouseClick(Button("StepScriptB"), Qt::LeftButton);
    user.stop();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(form->ScriptRunning());
}

// A run started with F9 builds before its preview shows and pumps the
// window's events while it builds: Delete pressed then, on the page or in
// the report tree, freed the selected object under the engine. The run's
// objects stay until the run ends.
TEST_F(DesignerFormTest, DeleteWhileARunBuildsLeavesTheObjectsToTheRun)
{
    const char* const receivers[] = {"workspace", "report tree"};
    for (const char* receiver : receivers) {
        SCOPED_TRACE(receiver);
        Reload();
        report->PreviewOptions()->Maximized = false;
        // 20000 rows make the build long enough for the timer to fire while the engine is running.
        // With a few rows the run could be over before a key arrives, and the check on pressed
        // would fail.
        static_cast<TfrxMasterData*>(Find("MasterData1"))->SetRowCount(20000);
        Open();
        TfrxComponent* memo = Find("Memo3");
        // SelectedObjects() gives access to the list itself, so assigning to it tells the window
        // nothing. SelectionChanged has to follow, or the inspector, the tree and the buttons
        // would still show the old selection.
        form->SelectedObjects() = {memo};
        form->SelectionChanged(form.get());
        // The handle makes it possible to ask later whether the object still exists without
        // touching a pointer that may be dead. Looking for the name would not do: undo could bring
        // back a new object called Memo3.
        const quint64 handle = memo->Handle();
        QWidget* target = QLatin1String(receiver) == QLatin1String("workspace")
            ? static_cast<QWidget*>(form->Workspace())
            : form->ReportTree()->findChild<QTreeWidget*>();
        ASSERT_NE(target, nullptr);
        bool pressed = false;
        bool freed = false;
        QTimer user;
        // An interval of 0 fires each time the run pumps events, which gives the earliest chance
        // to press the keys during the build.
        user.setInterval(0);
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (QWidget* preview = report->PreviewForm(); preview != nullptr && preview->isVisible()) {
                preview->close();
                return;
            }
            if (pressed || !report->Engine().Running())
                return;
            // The flag is set before the keys are sent, since handling them may run events and
            // enter this lambda again. Delete is followed by Ctrl+Z to cover both commands, and
            // only then is the handle looked up.
            pressed = true;
            QTest::keyClick(target, Qt::Key_Delete);
            QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
            freed = platform::ObjectFromHandle(handle) == nullptr;
        });
        user.start();
        QTest::keyClick(form.get(), Qt::Key_F9);
        user.stop();
        EXPECT_TRUE(pressed) << "the keys came while the run built";
        EXPECT_FALSE(freed);
        EXPECT_FALSE(form->ScriptRunning());
        EXPECT_NE(Find("Memo3"), nullptr);
    }
}

TEST_F(DesignerFormTest, ScriptFilesSaveAndLoadTheCodeWindowsLines)
{
    Open();
    QTest::mouseClick(form->Tabs(), Qt::LeftButton, {}, form->Tabs()->tabRect(0).center());
    const QString file = dir.filePath(QStringLiteral("script.pas"));
    prompts->files << file;
    QTest::mouseClick(Button("SaveScriptB"), Qt::LeftButton);
    ASSERT_TRUE(QFileInfo::exists(file));
    // Line ends and blanks at the edges are trimmed on both sides, so the comparison is about the
    // script's text and not about how the file ends.
    EXPECT_EQ(QString::fromLatin1(testsupport::ReadFileBytes(file)).trimmed(),
              form->CodeWindow()->Text().Text().trimmed());
    testsupport::WriteFileBytes(file, "begin\r\n  ShowMessage('x');\r\nend.\r\n");
    prompts->files << file;
    QTest::mouseClick(Button("OpenScriptB"), Qt::LeftButton);
    // Lines count from 0, so Strings(1) is the second line. The exact match also shows that the CR
    // of the file's line ends is not kept as part of the text.
    EXPECT_EQ(form->CodeWindow()->Text().Strings(1), QStringLiteral("  ShowMessage('x');"));
    EXPECT_TRUE(form->Modified());
    // A cancelled dialog changes nothing.
    QTest::mouseClick(Button("OpenScriptB"), Qt::LeftButton);
    EXPECT_EQ(form->CodeWindow()->Text().Strings(1), QStringLiteral("  ShowMessage('x');"));
}

// --- palette ----------------------------------------------------------------------------------

TEST_F(DesignerFormTest, PaletteButtonsFollowThePageKind)
{
    struct Entry {
        const platform::TClassInfo* cls;
        quint8 category;
    };
    const Entry entries[] = {{&TfrxPictureView::StaticClassInfo(), ctReport},
                             {&TfrxDMPMemoView::StaticClassInfo(), ctDMP}};
    // The count is taken before the entries are added, so the last check shows that Withdraw
    // removed exactly what Add put in, even when a class was already registered.
    int first = frxObjectCollection().Count();
    TTestPaletteEntries palette;
    for (const Entry& e : entries)
        palette.Add(e.cls, e.category);
    Open();
    // Pending events are handled first, so that the toolbars have followed the tab change.
    // isVisibleTo asks whether the button would show with the form, and a button that does not
    // exist counts as hidden.
    const auto visible = [this](const char* name) {
        QCoreApplication::processEvents();
        QToolButton* b = Button(name);
        return b != nullptr && b->isVisibleTo(form.get());
    };
    const struct {
        int tab;
        // Tab 2 is an ordinary report page: it offers the text tool and the picture, but not the
        // dot matrix text. The data and code tabs offer none of the three.
        bool tools, picture, dmpText;
    } rows[] = {{2, true, true, false}, {1, false, false, false}, {0, false, false, false}};
    for (const auto& row : rows) {
        QTest::mouseClick(form->Tabs(), Qt::LeftButton, {}, form->Tabs()->tabRect(row.tab).center());
        EXPECT_EQ(visible("TextToolB"), row.tools) << row.tab;
        EXPECT_EQ(visible("TfrxPictureView"), row.picture) << row.tab;
        EXPECT_EQ(visible("TfrxDMPMemoView"), row.dmpText) << row.tab;
    }
    form.reset();
    palette.Withdraw();
    EXPECT_EQ(frxObjectCollection().Count(), first);
}

TEST_F(DesignerFormTest, APaletteObjectIsInsertedWhereTheUserClicks)
{
    TTestPaletteEntries palette;
    // The entry is added before Open so that the new window's palette has a button for it.
    palette.Add(&TfrxPictureView::StaticClassInfo(), ctReport);
    Open();
    QTest::mouseClick(Button("TfrxPictureView"), Qt::LeftButton);
    EXPECT_EQ(form->Workspace()->DesignMode(), TfrxDesignMode::dmInsert);
    auto* band = Find("MasterData1");
    const QPoint p = At(400, band->Top() + 2);
    // A move without a button comes first, as a real cursor would pass over the spot before
    // clicking. It lets the workspace place the object at this point while it is in insert mode.
    QMouseEvent hover(QEvent::MouseMove, QPointF(p), form->Workspace()->mapToGlobal(QPointF(p)), Qt::NoButton,
                      Qt::NoButton, {});
    QCoreApplication::sendEvent(form->Workspace(), &hover);
    QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, p);
    ASSERT_EQ(form->SelectedObjects().size(), 1u);
    auto* picture = dynamic_cast<TfrxPictureView*>(form->SelectedObjects().front());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Parent(), band);
    EXPECT_TRUE(form->Modified());
    // Inserting is a one-time action: afterwards the select button is pressed again and the
    // workspace is back in select mode, so the next click selects and does not insert a second
    // picture.
    EXPECT_TRUE(Button("ObjectSelectB")->isChecked());
    EXPECT_EQ(form->Workspace()->DesignMode(), TfrxDesignMode::dmSelect);
    form.reset();
    palette.Withdraw();
}

TEST_F(DesignerFormTest, BandsMenuInsertsBandsAndDisablesOnceOnlyBands)
{
    Open();
    form->BandsPopup()->popup(QPoint(0, 0));
    // The menu has to be opened before the states are read: they are brought up to date for the
    // current page when it pops up. That is why the test opens it again after the insertion.
    const auto enabled = [this](const char* name) {
        return form->BandsPopup()->findChild<QAction*>(QString::fromLatin1(name))->isEnabled();
    };
    EXPECT_FALSE(enabled("ReportTitleMI")) << "the page has a title";
    EXPECT_FALSE(enabled("PageFooterMI"));
    EXPECT_TRUE(enabled("PageHeaderMI"));
    form->BandsPopup()->findChild<QAction*>(QStringLiteral("PageHeaderMI"))->trigger();
    form->BandsPopup()->hide();
    ASSERT_EQ(form->SelectedObjects().size(), 1u);
    EXPECT_NE(dynamic_cast<TfrxPageHeader*>(form->SelectedObjects().front()), nullptr);
    EXPECT_TRUE(form->Modified());
    form->BandsPopup()->popup(QPoint(0, 0));
    // The page now has a header, and a second one is not allowed, so the same item that was
    // enabled above is disabled.
    EXPECT_FALSE(enabled("PageHeaderMI"));
    form->BandsPopup()->hide();
}

TEST_F(DesignerFormTest, ZoomToolClicksStepTheScale)
{
    // In these rows the scale moves by a quarter up to 1 and by a whole step above it: 1 goes in
    // to 2 but out to 0.75. From 0.4 a step out would end at 0.15, so the scale stays where it is.
    const struct {
        double from;
        bool in;
        double to;
    } rows[] = {{1, true, 2}, {0.5, true, 0.75}, {2, false, 1}, {1, false, 0.75}, {0.4, false, 0.4}};
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(TDesignerWorkspace::ZoomStep(row.from, row.in), row.to) << row.from << row.in;
    Open();
    QTest::mouseClick(Button("ZoomToolB"), Qt::LeftButton);
    QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_DOUBLE_EQ(form->Scale(), 2);
    // The right button zooms out with the same tool. Starting at 1, the left click gives 2 and
    // this one returns to 1.
    QTest::mouseClick(form->Workspace(), Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_DOUBLE_EQ(form->Scale(), 1);
}

TEST_F(DesignerFormTest, MakeMemoNameKeepsWhatANameMayHold)
{
    // Signs and spaces are dropped, and the rest is used when it is more than half of the text: 18
    // of 24 characters in the first row, 4 of 7 in "[Page#]". A digit at the very start is
    // dropped, so "9ab" gives "ab", but one that comes first after a dropped sign leads to "Memo".
    const struct {
        const char* text;
        const char* name;
    } rows[] = {
        {"<Customers.\"Order Date\">", "CustomersOrderDate"},
        {"<Customers.\"\u8ba2\u5355\u65e5\u671f\">", "Memo"}, // 9 of 18 survive
        {"<1Orders.\"Amount\">", "Memo"}, // begins with a digit
        {"[Page#]", "Page"},
        {"_x9", "_x9"},
        {"9ab", "ab"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TDesignerWorkspace::MakeMemoName(QString::fromUtf8(row.text)), QString::fromLatin1(row.name))
            << row.text;
}

TEST_F(DesignerFormTest, AFieldDroppedFromTheDataTreeBecomesABoundTextObject)
{
    // The data set is created with the report as its owner, so nothing here deletes it. Its name
    // and user name differ on purpose: the new object is called NotesText, from the user name and
    // the field, and not NotesDSText.
    auto* notes = new TfrxUserDataSet(report.get());
    notes->SetName(QStringLiteral("NotesDS"));
    notes->SetUserName(QStringLiteral("Notes"));
    notes->Fields()->Add(QStringLiteral("Text"));
    report->DataSets().Add(notes);
    Open();
    TfrxDataTreeForm* tree = form->DataTree();
    tree->UpdateItems();
    QTreeWidget* view = nullptr;
    // The form holds several trees, so the one that has an item called "Text" is taken. Without
    // UpdateItems before it, the new data set might not be listed yet.
    for (QTreeWidget* t : tree->findChildren<QTreeWidget*>())
        if (!t->findItems(QStringLiteral("Text"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty())
            view = t;
    ASSERT_NE(view, nullptr);
    QTreeWidgetItem* node = view->findItems(QStringLiteral("Text"), Qt::MatchExactly | Qt::MatchRecursive).front();
    view->scrollToItem(node);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(node).center());
    // With the caption switched off, a drop makes one object. With it on, a second text object
    // would be added and the checks on the selection would not hold.
    tree->InsFieldCB()->setChecked(true);
    tree->InsCaptionCB()->setChecked(false);

    QMimeData data;
    // GetFieldName reads the item selected in the tree, so the click above has to come first. The
    // field travels as UTF-8 bytes under the designer's own data type.
    data.setData(frxDataTreeMimeType(), tree->GetFieldName().toUtf8());
    TDesignerWorkspace* ws = form->Workspace();
    const QPoint at = At(400, Find("MasterData1")->Top() + 12);
    // The three events are sent in the order Qt delivers them for a real drag. Entering decides
    // whether the data is accepted, moving switches the workspace to insert mode, and the drop
    // creates the object. All three point to data, which must outlive them.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(ws, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(ws, &move);
    EXPECT_EQ(ws->DesignMode(), TfrxDesignMode::dmInsert);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(ws, &drop);

    auto* memo = dynamic_cast<TfrxMemoView*>(Find("NotesText"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->DataSet(), notes);
    EXPECT_EQ(memo->DataField(), QStringLiteral("Text"));
    EXPECT_EQ(memo->Parent(), Find("MasterData1"));
    EXPECT_EQ(form->SelectedObjects(), std::vector<TfrxComponent*>{memo});
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(ws->DesignMode(), TfrxDesignMode::dmSelect);

    // Dropped near the right margin, the field gets the room left before it
    // and ends inside its band, not at the paper's edge.
    const double right = Find("MasterData1")->Left() + Find("MasterData1")->Width();
    ASSERT_LT(right, Find("Page1")->Width()) << "the page has a right margin";
    {
        // The drop refreshed the tree: the field is picked again.
        QTreeWidgetItem* again =
            view->findItems(QStringLiteral("Text"), Qt::MatchExactly | Qt::MatchRecursive).front();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(again).center());
        // 30 page units are left before the margin, less than the default width of about 94 for
        // centimetres, so the object has to be narrowed. The small tolerance of 1e-6 allows for
        // rounding, and the width must not fall below one grid step.
        const QPoint near = At(right - 30, Find("MasterData1")->Top() + 12);
        QDragEnterEvent enterNear(near, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(ws, &enterNear);
        QDragMoveEvent moveNear(near, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(ws, &moveNear);
        QDropEvent dropNear(QPointF(near), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(ws, &dropNear);
        ASSERT_EQ(form->SelectedObjects().size(), 1u);
        TfrxComponent* dropped = form->SelectedObjects().front();
        ASSERT_NE(dropped, memo);
        EXPECT_LE(dropped->Left() + dropped->Width(), right + 1e-6);
        EXPECT_GE(dropped->Width(), ws->GridX() - 1e-6);
    }

    // Another drag type is refused.
    QMimeData text;
    text.setText(QStringLiteral("x"));
    QDragEnterEvent other(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(ws, &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST_F(DesignerFormTest, FormattingControlsChangeEverySelectedObject)
{
    Open();
    auto* memo2 = static_cast<TfrxMemoView*>(Find("Memo2"));
    auto* memo3 = static_cast<TfrxMemoView*>(Find("Memo3"));
    // Memo3 takes part in each selection of two but may not be modified. It shows that a
    // formatting command skips such an object and still changes the others.
    memo3->SetRestrictions(rfDontModify);
    const auto select = [&] {
        form->SelectedObjects() = {memo2, memo3};
        form->SelectionChanged(form.get());
    };
    const auto click = [&](const char* name) {
        select();
        QToolButton* b = Button(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    };
    // With one object selected the button shows its state, so a click
    // on a pressed button releases it.
    const auto clickAlone = [&](const char* name) {
        form->SelectedObjects() = {memo2};
        form->SelectionChanged(form.get());
        QTest::mouseClick(Button(name), Qt::LeftButton);
    };
    const auto type = [&](const char* name, const char* text) {
        select();
        auto* box = form->findChild<QComboBox*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QString::fromLatin1(text));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    };
    // Each row pairs a user action with the state it must leave on Memo2. The order matters for
    // "bold off", which needs the bold set by the row before it. Typ() is a set of bits: 15 is all
    // four sides and 0 none. The width is typed as "2,5" to show that a decimal comma is read as
    // 2.5.
    const struct {
        std::function<void()> user;
        std::function<bool()> holds;
        const char* what;
    } rows[] = {
        {[&] { click("BoldB"); }, [&] { return (memo2->Font()->Style() & platform::fsBold) != 0; }, "bold on"},
        {[&] { clickAlone("BoldB"); }, [&] { return (memo2->Font()->Style() & platform::fsBold) == 0; }, "bold off"},
        {[&] { click("TextAlignCenterB"); }, [&] { return memo2->HAlign() == TfrxHAlign::haCenter; }, "centre"},
        {[&] { click("TextAlignBottomB"); }, [&] { return memo2->VAlign() == TfrxVAlign::vaBottom; }, "bottom"},
        {[&] { click("FrameTopB"); }, [&] { return memo2->Frame()->Typ() == ftTop; }, "top line"},
        {[&] { click("FrameAllB"); }, [&] { return memo2->Frame()->Typ() == 15; }, "all lines"},
        {[&] { click("FrameNoB"); }, [&] { return memo2->Frame()->Typ() == 0; }, "no lines"},
        {[&] { type("FontSizeCB", "14"); }, [&] { return memo2->Font()->Size() == 14; }, "size"},
        {[&] { type("FontNameCB", "Tahoma"); }, [&] { return memo2->Font()->Name() == "Tahoma"; }, "name"},
        {[&] { type("FrameWidthCB", "2,5"); }, [&] { return memo2->Frame()->Width() == 2.5; }, "width"},
    };
    // The object is streamed to bytes after its restriction is set and before the first action.
    // Comparing streams covers all saved properties at once, with no need to list font, frame and
    // alignment.
    const QByteArray untouched = [&] {
        platform::TMemoryStream stream;
        memo3->SaveToStream(stream);
        return stream.Bytes();
    }();
    for (const auto& row : rows) {
        form->ModifiedBy = nullptr;
        row.user();
        EXPECT_TRUE(row.holds()) << row.what;
        EXPECT_TRUE(form->Modified()) << row.what;
    }
    platform::TMemoryStream stream;
    memo3->SaveToStream(stream);
    EXPECT_EQ(stream.Bytes(), untouched) << "an object that may not be modified keeps its look";
}

// --- settings and layout -------------------------------------------------------------------------

TEST_F(DesignerFormTest, TheLayoutSurvivesCloseAndReopen)
{
    Open();
    // The values are chosen to differ from those of a first start, which are centimetres, rulers
    // shown and scale 1. Otherwise a window that restored nothing would pass as well.
    form->SetUnits(TfrxDesignerUnits::duInches);
    form->SetShowRulers(false);
    form->SetScale(1.5);
    form->findChild<QToolBar*>(QStringLiteral("FrameTB"))->hide();
    // Closing writes the settings, and the form is destroyed before the file is read. Units are
    // stored as the number of the enum value, so inches are "1".
    form->close();
    form.reset();
    const platform::TIniFile ini(report->IniFile());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Form5.TfrxDesignerForm"), QStringLiteral("Units"), QString()),
              QStringLiteral("1"));
    Open();
    EXPECT_EQ(form->Units(), TfrxDesignerUnits::duInches);
    EXPECT_FALSE(form->ShowRulers());
    EXPECT_FALSE(form->TopRuler()->isVisible());
    EXPECT_DOUBLE_EQ(form->Scale(), 1.5);
    EXPECT_FALSE(form->findChild<QToolBar*>(QStringLiteral("FrameTB"))->isVisible());
}

// Each test has a new temporary folder, so no stored settings exist and the window falls back to
// its own defaults.
TEST_F(DesignerFormTest, AFirstStartUsesTheDefaultLayout)
{
    Open();
    EXPECT_TRUE(form->isMaximized());
    EXPECT_TRUE(form->EditAfterInsert);
    EXPECT_DOUBLE_EQ(form->Scale(), 1);
    EXPECT_TRUE(form->ShowRulers());
}

TEST_F(DesignerFormTest, APreviewDesignerWritesNothing)
{
    form = designertest::ShowDesignerForm(report.get(), true);
    // An ASSERT that fails inside the helper ends the helper but not this test. HasFailure stops
    // here in that case, before the form is used.
    ASSERT_FALSE(HasFailure());
    prompts->answers = {platform::mrNo};
    form->close();
    EXPECT_FALSE(QFileInfo::exists(report->IniFile()));
}

// The designer opened from the preview lays its tool windows out as a first
// start does: each shown one is wide enough for its names.
TEST_F(DesignerFormTest, APreviewDesignersToolWindowsHaveTheirWidth)
{
    form = designertest::ShowDesignerForm(report.get(), true);
    ASSERT_FALSE(HasFailure());
    // The dock widgets get their final sizes from layout events after the window is shown, so the
    // loop runs for a moment before the widths are read.
    QTest::qWait(50);
    for (const char* name : {"frxObjectInspector", "frxDataTreeForm", "frxReportTreeForm"}) {
        QDockWidget* dock = form->ToolWindow(QString::fromLatin1(name));
        ASSERT_NE(dock, nullptr) << name;
        if (dock->isVisible()) {
            EXPECT_GE(dock->width(), 150) << name;
        }
    }
    prompts->answers = {platform::mrNo};
    form->close();
}

// A previewed page of eleven rows edited in the designer from the preview:
// the report tree lists every row's object, one is dragged by the mouse,
// and saving on closing keeps all the rows with the moved one.
TEST_F(DesignerFormTest, EditingAPreviewedPageKeepsEveryRow)
{
    TfrxReport built(nullptr);
    built.SetShowProgress(false);
    built.EngineOptions()->SetSilentMode(true);
    // The preview must not be modal, or ShowPreparedReport would not return and the button could
    // not be clicked from here. AllowEdit makes editing from the preview available.
    built.PreviewOptions()->Modal = false;
    built.PreviewOptions()->Maximized = false;
    built.PreviewOptions()->AllowEdit = true;
    auto* page = new TfrxReportPage(&built);
    page->SetName(QStringLiteral("Page1"));
    auto* rows = new TfrxMasterData(page);
    rows->SetName(QStringLiteral("Rows"));
    rows->SetBounds(0, 0, 600, 40);
    rows->SetRowCount(11);
    auto* memo = new TfrxMemoView(rows);
    memo->SetName(QStringLiteral("Cell"));
    memo->SetBounds(20, 10, 200, 20);
    memo->SetText(QStringLiteral("row [Line]"));
    ASSERT_TRUE(built.PrepareReport());
    built.ShowPreparedReport();
    QPointer<QWidget> preview = built.PreviewForm();
    ASSERT_FALSE(preview.isNull());
    auto* designerButton = preview->findChild<QToolButton*>(QStringLiteral("DesignerB"));
    ASSERT_NE(designerButton, nullptr);
    // Declared after built, so the preview is deleted before the report it shows, also when an
    // ASSERT leaves early. If the preview has already gone, the QPointer is null and the delete
    // does nothing.
    const platform::TScopeExit closePreview([&preview] { delete preview.data(); });

    // Answers the save question that the designer asks when the driver closes it after the drag.
    prompts->answers = {platform::mrYes};
    QStringList treeCells;
    bool edited = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        TfrxDesignerForm* designer = testsupport::ShownWindow<TfrxDesignerForm>();
        if (designer == nullptr || edited)
            return;
        // Set at once, because the mouse events below may run events and let the timer fire again.
        // A second pass would drag the object another time.
        edited = true;
        for (QTreeWidgetItemIterator it(designer->ReportTree()->findChild<QTreeWidget*>()); *it; ++it) {
            if ((*it)->text(0) == QStringLiteral("Cell"))
                treeCells << (*it)->text(0);
        }
        // Index 4 is the fifth row, counted from 0. The object is dragged 100 units to the right,
        // from a Left of 20 to about 120, while the other rows stay at 20.
        TfrxComponent* fifth = designer->Page()->Objects().at(4);
        const double s = designer->Workspace()->Scale();
        const auto at = [s](double x, double y) { return QPoint(qRound(x * s), qRound(y * s)); };
        const QPoint from = at(fifth->Left() + 5, fifth->Top() + 5);
        const QPoint to = at(fifth->Left() + 105, fifth->Top() + 5);
        TDesignerWorkspace* ws = designer->Workspace();
        QTest::mouseMove(ws, from);
        QTest::mousePress(ws, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), ws->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         {});
        QCoreApplication::sendEvent(ws, &move);
        QTest::mouseRelease(ws, Qt::LeftButton, {}, to);
        designer->close();
    });
    driver.start();
    // The click returns when the designer has closed, so the driver has to be started before it
    // and is stopped after it.
    QTest::mouseClick(designerButton, Qt::LeftButton);
    driver.stop();

    ASSERT_TRUE(edited) << "the designer never showed";
    EXPECT_EQ(treeCells.size(), 11);
    QStringList cells;
    for (TfrxComponent* c : built.PreviewPages()->GetPage(0)->AllObjects()) {
        // A Left above 100 marks the moved object: it lies well between 20 and 120, so snapping to
        // the grid does not matter. Texts and marks together show that the rows kept their order
        // and that just "row 5" moved.
        if (auto* cell = dynamic_cast<TfrxCustomMemoView*>(c))
            cells << cell->Text().trimmed() + (cell->Left() > 100 ? QStringLiteral(" moved") : QString());
    }
    QStringList expected;
    for (int i = 1; i <= 11; ++i)
        expected << QStringLiteral("row %1").arg(i) + (i == 5 ? QStringLiteral(" moved") : QString());
    EXPECT_EQ(cells, expected);
}
