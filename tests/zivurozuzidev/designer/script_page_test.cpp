#include "designer_fixture.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/designer/window/code_completion.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/script_editor.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TDesignerFixture;
using zzdesigner::TPromptScope;

// Drags a field of the insert-fields window onto the editor; whether the
// editor took it.
bool DropField(TRMSynEditor& editor, const QString& field)
{
    QMimeData data;
    data.setData(QString::fromLatin1(RMFieldReferenceMimeType), field.toUtf8());
    data.setText(field);
    const QPointF at(60, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(editor.viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(editor.viewport(), &drop);
    return drop.isAccepted();
}

// An empty script shows the skeleton; a script of one empty line stays
// one line.
TEST(ScriptPage, EmptyScriptsAndTheSkeleton)
{
    TDesignerFixture f;
    f.AddPages({"P1"});
    TRMDesignerForm& window = f.Show();
    window.SetEditorScriptText(QString());
    EXPECT_EQ(window.GetEditorScript()->Count(), 12);
    EXPECT_EQ(window.GetEditorScript()->Strings(0), "unit Report;");
    EXPECT_EQ(window.GetEditorScript()->Strings(11), "end.");
    platform::TStringList one;
    one.Add(QString());
    window.SetEditorScript(&one);
    EXPECT_EQ(window.GetEditorScript()->Count(), 1);
    EXPECT_FALSE(window.Modified());
}

// Typing marks the report changed and enables Save; a dropped field
// becomes GetValue with its quote doubled; a field with a line break is
// refused.
TEST(ScriptPage, EditsAndDroppedFields)
{
    TPromptScope prompts;
    TDesignerFixture f;
    f.AddPages({"P1"});
    TRMDesignerForm& window = f.Show();
    window.show();
    window.FTab1->setCurrentIndex(0);
    TRMSynEditor& editor = *window.FCodeMemo;
    ASSERT_TRUE(editor.isVisible());
    EXPECT_FALSE(window.ToolbarStandard->btnFileSave->Enabled());
    window.SetEditorScriptText(QStringLiteral("begin\n  \nend."));
    editor.SetCaretLine(1);
    editor.setCursorPosition(1, 2);
    editor.setFocus();
    QTest::keyClicks(editor.viewport(), QStringLiteral("x"));
    EXPECT_TRUE(window.Modified());
    EXPECT_TRUE(window.ToolbarStandard->btnFileSave->Enabled());

    window.SetEditorScriptText(QStringLiteral("begin\n  \nend."));
    editor.setCursorPosition(1, 2);
    ASSERT_TRUE(DropField(editor, QStringLiteral("Orders.\"o'brien\"")));
    EXPECT_TRUE(editor.Text().contains(QStringLiteral("GetValue('Orders.\"o''brien\"')")))
        << editor.Text().toStdString();

    const QString before = editor.Text();
    DropField(editor, QStringLiteral("a\nb"));
    EXPECT_EQ(editor.Text(), before);
    EXPECT_EQ(prompts->boxes.size(), 1);

    // Plain text from elsewhere is not a field.
    QMimeData text;
    text.setText(QStringLiteral("plain"));
    QDragEnterEvent enter(QPoint(60, 5), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(editor.viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// A designer that may not edit the script shows it read-only, refuses
// dropped fields and never writes the editor's text into the report.
TEST(ScriptPage, ReadOnlyUnderTheRestriction)
{
    TDesignerFixture f;
    f.AddPages({"P1"});
    f.report->Script()->SetText(QStringLiteral("begin end."));
    TRMDesigner component(nullptr);
    component.SetDesignerRestrictions(RMDesignerRestrictionBit(rmdtDontEditScript));
    TRMDesignerForm& window = f.Show();
    EXPECT_TRUE(window.FCodeMemo->isReadOnly());
    window.SetEditorScriptText(QStringLiteral("changed"));
    EXPECT_TRUE(window.FCodeMemo->isReadOnly());
    EXPECT_FALSE(DropField(*window.FCodeMemo, QStringLiteral("Orders.qty")));
    window.StoreEditorScript();
    EXPECT_EQ(f.report->Script()->Text().trimmed(), "begin end.");
}

// The error panel shows on the script tab while it has a text, hides on a
// page tab and goes with a new report; the caret is on the error's line.
TEST(ScriptPage, TheErrorPanel)
{
    TDesignerFixture f;
    f.AddPages({"P1"});
    TRMDesignerForm& window = f.Show();
    window.show();
    QStringList lines;
    for (int i = 1; i <= 9; ++i)
        lines << QStringLiteral("  line%1;").arg(i);
    window.SetEditorScriptText(QStringLiteral("program Report;\n") + lines.join('\n'));
    window.ShowScriptError(QStringLiteral("Script Error:\r\n5: Error in unit 'Report' on line 7 : x"));
    EXPECT_TRUE(window.FErrorMsgPan->isVisible());
    EXPECT_EQ(window.FErrorMsg->text(), "5: Error in unit 'Report' on line 7 : x");
    EXPECT_EQ(window.FCodeMemo->CaretLine(), 6);
    window.FTab1->setCurrentIndex(2);
    EXPECT_FALSE(window.FErrorMsgPan->isVisible());
    EXPECT_FALSE(window.FCodeMemo->isVisible());
    window.FTab1->setCurrentIndex(0);
    EXPECT_TRUE(window.FErrorMsgPan->isVisible());
    window.CreateNewReport();
    EXPECT_TRUE(window.FErrorMsg->text().isEmpty());
    window.FTab1->setCurrentIndex(0);
    EXPECT_FALSE(window.FErrorMsgPan->isVisible());
}

// Code completion on the script page: a typed full stop after a memo's
// name lists its members and Enter inserts the chosen one at the caret;
// Ctrl+L lists a page's; Escape closes the list and leaves the text; a
// name that stands for nothing offers nothing.
TEST(ScriptPage, CompletionListsTheMembersOfTheNameBeforeTheCaret)
{
    TDesignerFixture f;
    f.AddPages({"P1"});
    auto* memo = f.report->Pages().Pages(1)->AddObject(std::make_unique<TRMMemoView>());
    memo->SetName(QStringLiteral("M1"));
    TRMDesignerForm& window = f.Show();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.FTab1->setCurrentIndex(0);
    TRMSynEditor& editor = *window.FCodeMemo;
    auto* list = editor.findChild<TRMCompletionList*>(QStringLiteral("CodeCompletion"));
    ASSERT_NE(list, nullptr);
    window.SetEditorScriptText(QStringLiteral("begin\n  x := M1\nend."));
    editor.setCursorPosition(1, 9);
    editor.setFocus();
    QTest::keyClick(editor.viewport(), Qt::Key_Period, {}, '.');
    QTRY_VERIFY(list->isVisible());
    EXPECT_EQ(list->width(), 450);
    // Below the caret's line.
    const QPoint caret = editor.viewport()->mapToGlobal(editor.CaretRect().bottomLeft());
    EXPECT_LE((list->mapToGlobal(QPoint(0, 0)) - caret).manhattanLength(), 2);
    EXPECT_TRUE(editor.viewport()->rect().contains(editor.CaretRect()));
    const qsizetype name = list->Shown().Items.indexOf(QStringLiteral("property    Name: TComponentName"));
    ASSERT_GE(name, 0) << list->Shown().Items.join(u'\n').toStdString();
    list->setCurrentRow(int(name));
    QTest::keyClick(editor.viewport(), Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(editor.Text(), QStringLiteral("begin\n  x := M1.Name\nend."));
    EXPECT_EQ(editor.SelStart(), 20);
    EXPECT_TRUE(window.Modified());

    window.SetEditorScriptText(QStringLiteral("P1.\nNobody."));
    editor.setCursorPosition(0, 3);
    QTest::keyClick(editor.viewport(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(list->isVisible());
    EXPECT_TRUE(list->Shown().Inserts.contains(QStringLiteral("FindObject")));
    QTest::keyClick(editor.viewport(), Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(editor.Text(), QStringLiteral("P1.\nNobody."));
    editor.setCursorPosition(1, 7);
    QTest::keyClick(editor.viewport(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(list->isVisible());
}

// A script the designer may not edit offers no completion.
TEST(ScriptPage, NoCompletionOnAReadOnlyScript)
{
    TDesignerFixture f;
    f.AddPages({"P1"});
    TRMDesigner component(nullptr);
    component.SetDesignerRestrictions(RMDesignerRestrictionBit(rmdtDontEditScript));
    TRMDesignerForm& window = f.Show();
    window.show();
    window.FTab1->setCurrentIndex(0);
    window.SetEditorScriptText(QStringLiteral("P1."));
    window.FCodeMemo->setCursorPosition(0, 3);
    QTest::keyClick(window.FCodeMemo->viewport(), Qt::Key_L, Qt::ControlModifier);
    auto* list = window.FCodeMemo->findChild<TRMCompletionList*>(QStringLiteral("CodeCompletion"));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(window.FCodeMemo->Text(), QStringLiteral("P1."));
}

} // namespace
