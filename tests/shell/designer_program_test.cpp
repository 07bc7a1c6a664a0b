#include "platform/graphic.h"
#include "platform/string_list.h"
#include "shell/program_startup.h"
#include "test_support.h"
#include "vizadivive/designer/designer_form.h"
#include "vizadivive/designer/designer_units.h"
#include "vizadivive/designer/designer_workspace.h"
#include "vizadivive/designer/inspector.h"
#include "vizadivive/designer/property_editors.h"
#include "vizadivive/designer/syntax_memo.h"
#include "vizadivive/designer/text_dialogs.h"
#include "vizadivive/designer/undo_buffer.h"
#include "vizadivive/model/memo_view.h"
#include "vizadivive/model/model_prompts.h"
#include "vizadivive/model/pages.h"
#include "vizadivive/model/report.h"
#include "vizadivive/model/resources.h"
#include "vizadivive/model/views.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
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
    <TfrxButtonControl Name="Button1" Left="96" Top="40" Width="75" Height="25" Caption="OK"/>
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
