#include "../designer/dialog_user.h"
#include "grid_editor_fixture.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/inspector/property_inspector.h"
#include "zivurozuzidev/designer/inspector/props_page.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/designer/window/script_editor.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/gridreport/editor/grid_page_bars.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

// The grid page editor on the script tab, where the edit commands and the
// cell toolbar's field and expression buttons work on the script's text,
// and its link to the object inspector.
namespace {

using namespace gridtest;
using zzdesigner::TDialogUser;

class GridEditorScript : public ::testing::Test {
public:
    void SetUp() override
    {
        auto user = std::make_unique<TDialogUser>();
        prompts = user.get();
        previous = platform::SetPromptService(std::move(user));
        f.Show();
        f.window->show();
        f.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    }
    void TearDown() override
    {
        RMDesignerEntries().FieldsDialog = nullptr;
        f.window.reset();
        platform::SetPromptService(std::move(previous));
    }
    TRMDesignerForm& window() { return *f.window; }
    TRMGridReportPageEditor& editor() { return f.Editor(); }
    TRMGridEditorBars& bars() { return *editor().Bars(); }
    TRMSynEditor& script() { return *window().FCodeMemo; }
    // The script tab, showing text, the caret at its end.
    void ShowScript(const QString& text)
    {
        window().FTab1->setCurrentIndex(0);
        window().SetEditorScriptText(text);
        script().SetSelStart(int(text.size()));
        script().setFocus();
    }
    static void Press(TRMSpeedButton* button)
    {
        ASSERT_TRUE(button->Widget()->isVisible()) << button->Name().toStdString();
        ASSERT_TRUE(button->Enabled()) << button->Name().toStdString();
        QTest::mouseClick(button->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    static void Choose(QAction* item)
    {
        ASSERT_TRUE(item->isEnabled()) << item->objectName().toStdString();
        item->trigger();
    }

    // The designer component whose restrictions the window reads.
    TRMDesigner designer{nullptr};
    GridDesigner f;
    TDialogUser* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previous;
};

// Select all, cut, undo, redo, paste, delete and copy through the window's
// buttons and the Edit menu change the script's text, never the grid or its
// undo steps.
TEST_F(GridEditorScript, EditCommandsWorkOnTheScript)
{
    TRMToolbarStandard& standard = *window().ToolbarStandard;
    const QByteArray grid = f.ReportBytes();
    const int steps = window().UndoBuffer.Length();
    ShowScript(QStringLiteral("abc def"));
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* text;
        const char* clipboard;
    };
    const Step walk[] = {
        {"select all", [&] { Choose(bars().MenuEditSelectAll); }, "abc def", ""},
        {"cut", [&] { Press(standard.btnCut); }, "", "abc def"},
        {"undo", [&] { Press(standard.btnUndo); }, "abc def", "abc def"},
        {"redo", [&] { Press(standard.btnRedo); }, "", "abc def"},
        {"paste", [&] { Press(standard.btnPaste); }, "abc def", "abc def"},
        {"delete", [&] { script().setSelection(0, 4, 0, 7); Choose(bars().MenuEditDelete); }, "abc ", "abc def"},
        {"copy", [&] { script().setSelection(0, 0, 0, 3); Press(standard.btnCopy); }, "abc ", "abc"},
        {"cut from the menu", [&] { Choose(bars().MenuEditCut); }, " ", "abc"},
        {"paste from the menu", [&] { Choose(bars().MenuEditPaste); }, "abc ", "abc"},
        {"undo from the menu", [&] { Choose(bars().MenuEditUndo); }, " ", "abc"},
    };
    QGuiApplication::clipboard()->clear();
    for (const Step& s : walk) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(script().Text(), QString::fromUtf8(s.text));
        if (*s.clipboard != 0) {
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(s.clipboard));
        }
        EXPECT_EQ(window().UndoBuffer.Length(), steps);
    }
    EXPECT_TRUE(window().Modified());
    window().FTab1->setCurrentIndex(2);
    EXPECT_EQ(f.ReportBytes(), grid);
}

// What the edit commands allow on the script tab, by the script's state;
// the window's buttons follow the same rules, and are the next editor's
// again when a report page replaces the grid editor.
TEST_F(GridEditorScript, EnabledStatesOnTheScriptTab)
{
    struct Case {
        const char* name;
        bool readOnly;
        bool selection;
        bool edited;
        bool cut, copy, paste, undo;
    };
    const Case cases[] = {
        {"selection after an edit", false, true, true, true, true, true, true},
        {"no selection, nothing edited", false, false, false, false, false, true, false},
        {"read-only with a selection", true, true, false, false, true, false, false},
    };
    TRMToolbarStandard& standard = *window().ToolbarStandard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->setText(QStringLiteral("x"));
        window().SetDesignerRestrictions(c.readOnly ? RMDesignerRestrictionBit(rmdtDontEditScript) : 0);
        ShowScript(QStringLiteral("begin end"));
        if (c.edited)
            QTest::keyClicks(&script(), QStringLiteral(";"));
        if (c.selection)
            script().setSelection(0, 0, 0, 5);
        window().EnableControls();
        EXPECT_EQ(bars().MenuEditCut->isEnabled(), c.cut);
        EXPECT_EQ(standard.btnCut->Enabled(), c.cut);
        EXPECT_EQ(bars().MenuEditDelete->isEnabled(), c.cut);
        EXPECT_EQ(bars().MenuEditCopy->isEnabled(), c.copy);
        EXPECT_EQ(standard.btnCopy->Enabled(), c.copy);
        EXPECT_EQ(bars().MenuEditPaste->isEnabled(), c.paste);
        EXPECT_EQ(bars().MenuEditUndo->isEnabled(), c.undo);
        EXPECT_EQ(standard.btnUndo->Enabled(), c.undo);
        EXPECT_TRUE(bars().MenuEditSelectAll->isEnabled());
    }
    EXPECT_FALSE(window().FMenuFileHeaderFooter->isEnabled());
    EXPECT_TRUE(standard.btnPreview1->Enabled());
    window().SetDesignerRestrictions(0);
    window().FTab1->setCurrentIndex(2);
    EXPECT_FALSE(standard.btnUndo->Enabled()) << "a page tab with no undo step";
    // The page's header and footer dialog and the template preview are the
    // grid page's.
    f.grid1->SetUseHeaderFooter(true);
    window().EnableControls();
    EXPECT_TRUE(window().FMenuFileHeaderFooter->isEnabled());
    EXPECT_TRUE(standard.btnPreview1->Enabled());
    f.grid1->SetUseHeaderFooter(false);
    window().EnableControls();
    EXPECT_FALSE(window().FMenuFileHeaderFooter->isEnabled());
    f.report->AddReportPage(QStringLiteral("TRMReportPage"))->SetName(QStringLiteral("Bands"));
    window().SetPageTabs();
    window().SetCurPage(3);
    // The report page editor's own rules: nothing selected, no step taken,
    // but its objects can all be selected.
    EXPECT_FALSE(standard.btnUndo->Enabled());
    EXPECT_FALSE(standard.btnCut->Enabled());
    EXPECT_TRUE(standard.btnSelectAll->Enabled());
}

// The field and expression buttons put their text at the script's caret as
// one step of the script's own undo; a read-only script opens no chooser.
TEST_F(GridEditorScript, FieldAndExpressionGoIntoTheScript)
{
    int asked = 0;
    RMDesignerEntries().FieldsDialog = [&asked](TRMReport&, TRMFieldChoice& choice) {
        ++asked;
        choice.SelectedField = QStringLiteral("A.\"O'Neil\"");
        choice.UseTableName = true;
        return int(platform::mrOk);
    };
    const QByteArray grid = GridBytes(f.Grid());
    ShowScript(QStringLiteral("x := ;"));
    script().SetSelStart(5);
    Press(bars().ToolbarCellEdit->FBtnDBField);
    EXPECT_EQ(script().Text(), QStringLiteral("x := GetValue('A.\"O''Neil\"');"));
    EXPECT_TRUE(window().Modified());

    prompts->scripts.push_back([](QDialog& dialog) {
        auto* edit = dialog.findChild<QPlainTextEdit*>(QStringLiteral("edtExpression"));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("1 + 2"));
        zzdesigner::Click(dialog.findChild<QPushButton*>(QStringLiteral("btnOK")));
    });
    script().setSelection(0, 0, 0, 1);
    Press(bars().ToolbarCellEdit->FBtnExpression);
    EXPECT_EQ(script().Text(), QStringLiteral("1 + 2 := GetValue('A.\"O''Neil\"');"));
    Press(window().ToolbarStandard->btnUndo);
    EXPECT_EQ(script().Text(), QStringLiteral("x := GetValue('A.\"O''Neil\"');"));
    EXPECT_TRUE(prompts->scripts.empty());

    window().SetDesignerRestrictions(RMDesignerRestrictionBit(rmdtDontEditScript));
    ShowScript(QStringLiteral("x"));
    Press(bars().ToolbarCellEdit->FBtnDBField);
    Press(bars().ToolbarCellEdit->FBtnExpression);
    EXPECT_EQ(script().Text(), QStringLiteral("x"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(GridBytes(f.Grid()), grid);
}

// On the script tab the status bar shows the caret's line and column.
TEST_F(GridEditorScript, StatusBarShowsTheCaret)
{
    ShowScript(QStringLiteral("unit Report;\nbegin\nend."));
    script().SetSelStart(0);
    QTest::keyClick(&script(), Qt::Key_Down);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&script(), Qt::Key_Right);
    // The editor tells of its caret once it has updated its view.
    for (int wait = 0; wait < 50 && window().StatusText(1) != QStringLiteral("行:2  列:4"); ++wait)
        QTest::qWait(20);
    EXPECT_EQ(window().StatusText(1), QStringLiteral("行:2  列:4"));
}

// The inspector shows what the grid selects: a cell's object, several, a
// row's band, the page; an edit there is one undo step; F11 hides and shows
// it, and the Toolbars menu's item follows.
TEST_F(GridEditorScript, InspectorFollowsTheGrid)
{
    TRMInspForm& form = *window().FInspForm;
    TRMPropertyInspector& insp = *form.Insp();
    ASSERT_TRUE(form.Visible());
    const auto objects = [&insp] {
        QStringList names;
        for (platform::TObject* object : insp.ObjectList())
            names << dynamic_cast<TRMPersistent*>(object)->Name();
        return names;
    };
    const QString b3 = f.Grid().Cells(2, 3)->View()->Name();
    const QString c4 = f.Grid().Cells(3, 4)->View()->Name();
    f.ClickCell(2, 3);
    EXPECT_EQ(objects(), QStringList{b3});
    f.ClickCell(3, 4, Qt::ShiftModifier);
    EXPECT_EQ(objects().size(), 4);
    EXPECT_TRUE(objects().contains(b3) && objects().contains(c4)) << objects().join(u',').toStdString();
    const platform::TRect band = f.Control().GetCellRect(*f.Grid().Cells(1, 2));
    QTest::mouseClick(f.Control().viewport(), Qt::LeftButton, {}, QPoint(10, (band.Top + band.Bottom) / 2));
    EXPECT_EQ(objects(), QStringList{QStringLiteral("MasterData1")});
    editor().Editor_SelectObject(QStringLiteral("Grid1"));
    EXPECT_EQ(objects(), QStringList{QStringLiteral("Grid1")});

    window().SetDesignerRestrictions(RMDesignerRestrictionBit(rmdrDontModifyObj));
    f.ClickCell(3, 4);
    EXPECT_TRUE(insp.ReadOnly());
    window().SetDesignerRestrictions(0);
    f.ClickCell(2, 3);
    EXPECT_FALSE(insp.ReadOnly());
    EXPECT_EQ(objects(), QStringList{b3});

    // A value typed into the inspector's row.
    const int steps = window().UndoBuffer.Length();
    TRMPropertyInspectorItem* item = insp.FindItem(QStringLiteral("FillColor"));
    ASSERT_NE(item, nullptr);
    insp.SetTopRow(item->Row());
    QTest::mouseClick(insp.viewport(), Qt::LeftButton, {}, insp.CellRect(0, item->Row()).center());
    QLineEdit* edit = insp.InplaceEditor()->Edit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("clRed"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(f.Grid().Cells(2, 3)->View()->FillColor(), platform::clRed);
    EXPECT_EQ(window().UndoBuffer.Length(), steps + 1);
    EXPECT_TRUE(window().Modified());
    window().Undo();
    EXPECT_NE(f.Grid().Cells(2, 3)->View()->FillColor(), platform::clRed);

    f.Control().setFocus();
    QTest::keyClick(&f.Control(), Qt::Key_F11);
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(bars().itmToolbarInspector->isChecked());
    f.ClickCell(3, 4);
    EXPECT_TRUE(objects().isEmpty()) << "a hidden inspector is not refilled, and holds nothing that could go";
    QTest::keyClick(&f.Control(), Qt::Key_F11);
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(bars().itmToolbarInspector->isChecked());
    EXPECT_EQ(objects(), QStringList{c4});
}

// The window's keys on a page tab: Shift+Delete cuts the selected cells,
// Ctrl+Insert copies and Shift+Insert pastes them, each cut and paste one
// undo step.
TEST_F(GridEditorScript, ClipboardKeysOnTheGrid)
{
    const QString b3 = f.Grid().Cells(2, 3)->Text();
    f.ClickCell(2, 3);
    const int steps = window().UndoBuffer.Length();
    QTest::keyClick(&f.Control(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(window().UndoBuffer.Length(), steps);
    QTest::keyClick(&f.Control(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(f.Grid().Cells(2, 3)->Text(), QString());
    EXPECT_EQ(window().UndoBuffer.Length(), steps + 1);
    f.ClickCell(4, 5);
    QTest::keyClick(&f.Control(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(f.Grid().Cells(4, 5)->Text(), b3);
    EXPECT_EQ(window().UndoBuffer.Length(), steps + 2);
}

// Undone and redone, the selected cells are the window's selection again,
// so the text toolbar stays usable on them, and the toolbar and the
// inspector show the cells as the step left them; a later click shows its
// own cell.
TEST_F(GridEditorScript, UndoAndRedoKeepTheGridsSelection)
{
    TRMPropertyInspector& insp = *window().FInspForm->Insp();
    f.ClickCell(2, 2);
    f.ClickCell(3, 3, Qt::ShiftModifier);
    ASSERT_EQ(window().SelNum, 4);
    TRMSpeedButton* bold = bars().ToolbarEdit->btnFontBold;
    Press(bold);
    ASSERT_TRUE(bold->Down());
    const struct {
        TRMToolbarButton* button;
        bool bold;
    } steps[] = {{window().ToolbarStandard->btnUndo, false}, {window().ToolbarStandard->btnRedo, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.button->Name().toStdString());
        Press(step.button);
        EXPECT_EQ(window().SelNum, 4);
        EXPECT_TRUE(bold->Enabled());
        EXPECT_EQ(bold->Down(), step.bold);
        EXPECT_TRUE(f.Grid().Cells(3, 3)->View()->Selected);
        EXPECT_EQ(insp.ObjectList().size(), 4u);
    }
    f.ClickCell(5, 5);
    EXPECT_EQ(insp.ObjectList().size(), 1u);
    EXPECT_FALSE(bold->Down());
}

} // namespace
