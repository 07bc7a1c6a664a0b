#include "platform/widgets/dialogs.h"
#include "test_support.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/caption_messages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/designer/dialogs/band_dialogs.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/gridreport/dialogs/cell_prop_form.h"
#include "zivurozuzidev/gridreport/dialogs/grid_value_forms.h"
#include "zivurozuzidev/gridreport/dialogs/header_footer_form.h"
#include "zivurozuzidev/gridreport/editor/grid_page_bars.h"
#include "zivurozuzidev/gridreport/editor/grid_page_editor.h"
#include "zivurozuzidev/gridreport/grid_control.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/controls/spin_controls.h"
#include "zivurozuzidev/preview/virtual_preview.h"
#include "zz_program_designer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// The seed template's grid page in the program's own designer, reached as
// the program starts (shell::ProgramStartup, the template on the command
// line): a header line, the row band's data source, a field from the
// drop-down list, undo and redo by keys, the cell, row-height and table-size
// dialogs refusing bad input without changing anything, the preview showing
// the header line and the sample rows, saved; opened again everything is
// there and a second save writes the same bytes. The test also runs in a
// real X server (see tests/CMakeLists.txt).
namespace {

using namespace shell;
using namespace zivurozuzidev;

class ZzGridDesigner : public shelltest::TZzProgramDesigner {
protected:
    void InDesigner(const std::function<void(TRMDesignerForm&)>& walk)
    {
        TZzProgramDesigner::InDesigner(seedPath, walk);
    }
};

// The grid page's tab clicked; its editor.
TRMGridReportPageEditor& ShowGridPage(TRMDesignerForm& window)
{
    QTabBar& tabs = *window.FTab1;
    for (int i = 0; i < tabs.count(); ++i)
        if (tabs.tabText(i) == QStringLiteral("Page2"))
            QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(i).center());
    auto* editor = dynamic_cast<TRMGridReportPageEditor*>(window.PageEditor());
    if (editor == nullptr)
        throw std::runtime_error("the grid page's tab shows no grid page editor");
    return *editor;
}

void ClickCell(TRMGridReportPageEditor& editor, int col, int row, Qt::KeyboardModifiers modifiers = {})
{
    const platform::TRect r = editor.GridControl()->GetCellRect(*editor.Grid()->Cells(col, row));
    QTest::mouseClick(editor.GridControl()->viewport(), Qt::LeftButton, modifiers,
                      QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
}

QByteArray ReportBytes(TRMReport& report)
{
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

void Retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// A field picked for C2 (in the data row) from its drop-down list.
void ChooseField(TRMGridReportPageEditor& editor, const QString& field)
{
    ClickCell(editor, 3, 2);
    const platform::TRect c2 = editor.GridControl()->GetCellRect(*editor.Grid()->Cells(3, 2));
    const QPoint square(c2.Right - 6, c2.Top + 6);
    // The pointer comes over the square first (a test's move reaches only
    // an active window).
    QWidget* viewport = editor.GridControl()->viewport();
    QMouseEvent move(QEvent::MouseMove, QPointF(square), viewport->mapToGlobal(QPointF(square)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseClick(editor.GridControl()->viewport(), Qt::LeftButton, {}, square);
    ASSERT_TRUE(editor.FieldListBox()->isVisible());
    zzdesigner::ClickItem(editor.FieldListBox(), field);
}

// A toolbar button pressed with the mouse.
void Press(TRMSpeedButton* button)
{
    ASSERT_TRUE(button->Enabled()) << button->Name().toStdString();
    QTest::mouseClick(button->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
}

// Clicks OK (the dialog must stay, refusing), then Cancel.
template <class Form>
void RefusedThenCancelled(QDialog& dialog, const std::function<void(Form&)>& type)
{
    auto& form = dynamic_cast<Form&>(dialog);
    type(form);
    zzdesigner::Click(form.btnOK);
    EXPECT_TRUE(form.isVisible()) << form.objectName().toStdString() << " took a refused value";
    zzdesigner::Click(form.btnCancel);
}

constexpr char kHeaderLine[] = "订单明细 Kelvora";

TEST_F(ZzGridDesigner, TheSeedsGridPageIsEditedPreviewedAndSaved)
{
    QStringList previewTexts;
    InDesigner([&](TRMDesignerForm& window) {
        TRMGridReportPageEditor& editor = ShowGridPage(window);
        TRMGridEx& grid = *editor.Grid();
        TRMGridEditorBars& bars = *editor.Bars();

        // A header line through the page header and footer dialog.
        ASSERT_TRUE(window.FMenuFileHeaderFooter->isEnabled());
        prompts->scripts.push_back([](QDialog& dialog) {
            auto& form = dynamic_cast<TRMFormEditorHF&>(dialog);
            form.memHeaderLeft->setFocus();
            form.memHeaderLeft->moveCursor(QTextCursor::End);
            form.memHeaderLeft->insertPlainText(QString::fromUtf8(kHeaderLine));
            zzdesigner::Click(form.btnOK);
        });
        window.FMenuFileHeaderFooter->trigger();

        // The data row's band through its data-source dialog.
        ClickCell(editor, 1, 2);
        const int steps = window.UndoBuffer.Length();
        prompts->scripts.push_back([](QDialog& dialog) {
            auto& form = dynamic_cast<TRMBandEditorForm&>(dialog);
            zzdesigner::ClickItem(form.lstDatasets, QStringLiteral("A"));
            zzdesigner::Click(form.btnOK);
        });
        bars.itmGridMenuBandProp->trigger();
        EXPECT_EQ(window.UndoBuffer.Length(), steps + 1);
        EXPECT_EQ(static_cast<TRMBandMasterData*>(editor.RowBand(2))->DataSetName(), QStringLiteral("A"));

        // A field from the drop-down list of the data row's cell C2.
        ChooseField(editor, QStringLiteral("qty"));
        EXPECT_EQ(grid.Cells(3, 2)->Text(), QStringLiteral("[A.\"qty\"]"));
        Press(window.ToolbarStandard->btnUndo);
        EXPECT_EQ(grid.Cells(3, 2)->Text(), QStringLiteral("[A.\"price\"]"));
        Press(window.ToolbarStandard->btnRedo);
        EXPECT_EQ(grid.Cells(3, 2)->Text(), QStringLiteral("[A.\"qty\"]"));

        // Refused input in the cell, row-height and table-size dialogs
        // changes no cell, grid or page.
        ClickCell(editor, 1, 1);
        ClickCell(editor, 3, 2, Qt::ShiftModifier);
        const QByteArray before = ReportBytes(*window.Report());
        const int stepsBefore = window.UndoBuffer.Length();
        const qsizetype boxes = prompts->boxes.size();
        prompts->scripts.push_back([](QDialog& dialog) {
            RefusedThenCancelled<TRMCellPropForm>(dialog, [](TRMCellPropForm& form) {
                zzdesigner::ClickItem(form.lstCategory, form.lstCategory->item(1)->text());
                Retype(form.edtDecimals, QStringLiteral("300"));
            });
        });
        bars.MenuCellProperty->trigger();
        prompts->scripts.push_back([](QDialog& dialog) {
            RefusedThenCancelled<TRMEditCellWidthForm>(
                dialog, [](TRMEditCellWidthForm& form) { Retype(form.btnCount, QStringLiteral("1000000")); });
        });
        bars.itmRowHeight->trigger();
        prompts->scripts.push_back([](QDialog& dialog) {
            RefusedThenCancelled<TRMGetGridColumnsForm>(
                dialog, [](TRMGetGridColumnsForm& form) { Retype(form.RowCountButton, QStringLiteral("1")); });
        });
        bars.MenuCellTableSize->trigger();
        EXPECT_TRUE(prompts->scripts.empty());
        EXPECT_EQ(prompts->boxes.size(), boxes + 3) << prompts->boxes.join(u'\n').toStdString();
        EXPECT_EQ(ReportBytes(*window.Report()), before);
        EXPECT_EQ(window.UndoBuffer.Length(), stepsBefore);

        // The preview: what its pages show, then Esc.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* view = QApplication::activeModalWidget();
            TRMVirtualPreview* preview = testsupport::FindDescendant<TRMVirtualPreview>(view);
            if (preview == nullptr || preview->Report() == nullptr || preview->PrepareReportFlag() ||
                preview->Report()->Busy() || preview->TotalPages() == 0)
                return;
            watch.stop();
            TRMEndPages& pages = *preview->Report()->EndPages();
            for (int p = 0; p < pages.Count(); ++p) {
                TRMEndPage* page = pages.Pages(p);
                page->StreamToObjects(preview->Report(), false);
                for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i)
                    if (const platform::TStrings* memo = page->Page()->Objects(i)->Memo())
                        previewTexts << memo->Text().trimmed();
                page->RemoveCachePage();
            }
            QTest::keyClick(view, Qt::Key_Escape);
        });
        watch.start();
        window.padPreview->trigger();
        watch.stop();

        window.padFileSave->trigger();
        EXPECT_FALSE(window.Modified());
    });
    EXPECT_TRUE(previewTexts.contains(QString::fromUtf8(kHeaderLine))) << previewTexts.join(u'|').toStdString();
    // Name, quantity (from the new field) of each sample row.
    const QString shown = previewTexts.join(u' ');
    EXPECT_TRUE(shown.contains(QStringLiteral("示例 2 2"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("sample 3 3"))) << shown.toStdString();

    const QByteArray saved = testsupport::ReadFileBytes(seedPath);
    InDesigner([&](TRMDesignerForm& window) {
        TRMGridReportPageEditor& editor = ShowGridPage(window);
        EXPECT_EQ(editor.Grid()->Cells(3, 2)->Text(), QStringLiteral("[A.\"qty\"]"));
        EXPECT_TRUE(editor.GridPage()->PageHeaderMsg()->LeftMemo()->Text().contains(QString::fromUtf8(kHeaderLine)));
        EXPECT_FALSE(window.Modified());
        // A change undone: the template counts as changed, so Save writes.
        ChooseField(editor, QStringLiteral("price"));
        EXPECT_EQ(editor.Grid()->Cells(3, 2)->Text(), QStringLiteral("[A.\"price\"]"));
        Press(window.ToolbarStandard->btnUndo);
        EXPECT_EQ(editor.Grid()->Cells(3, 2)->Text(), QStringLiteral("[A.\"qty\"]"));
        ASSERT_TRUE(window.padFileSave->isEnabled());
        window.padFileSave->trigger();
    });
    // Saved again, the template is the one saved before, byte for byte.
    const QByteArray again = testsupport::ReadFileBytes(seedPath);
    EXPECT_EQ(again, saved);
    InDesigner([&](TRMDesignerForm& window) {
        TRMGridReportPageEditor& editor = ShowGridPage(window);
        EXPECT_EQ(editor.Grid()->Cells(3, 2)->Text(), QStringLiteral("[A.\"qty\"]"));
        EXPECT_TRUE(editor.GridPage()->PageHeaderMsg()->LeftMemo()->Text().contains(QString::fromUtf8(kHeaderLine)));
    });
}

// A size typed into the text toolbar's size box and applied with Enter is
// one undo step, also once the box is left (it then selects the entry of
// its text, which applied the size a second time); Ctrl+Z takes the size
// back at once.
TEST_F(ZzGridDesigner, ASizeTypedIntoTheSizeBoxWithEnterIsOneStep)
{
    InDesigner([&](TRMDesignerForm& window) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        TRMGridReportPageEditor& editor = ShowGridPage(window);
        ClickCell(editor, 1, 2);
        // An undo step makes the cell's object anew: its font is asked for
        // each time.
        const auto shownSize = [&editor] { return editor.Grid()->Cells(1, 2)->Font()->Size(); };
        const int size = shownSize();
        const int steps = window.UndoBuffer.Length();
        QWidget* box = editor.Bars()->ToolbarEdit->FcmbFontSize->Widget();
        QLineEdit* typing = box->findChild<QLineEdit*>();
        ASSERT_NE(typing, nullptr);
        for (const QString& typed : {QStringLiteral("14"), QStringLiteral("13")}) {
            SCOPED_TRACE(typed.toStdString());
            QTest::mouseClick(typing, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([typing] { return typing->hasFocus(); }));
            typing->selectAll();
            QTest::keyClicks(typing, typed);
            QTest::keyClick(typing, Qt::Key_Return);
            EXPECT_EQ(shownSize(), typed.toInt());
            EXPECT_EQ(window.UndoBuffer.Length(), steps + 1);
            // The box left for the grid.
            ClickCell(editor, 1, 2);
            ASSERT_TRUE(QTest::qWaitFor([&editor] { return editor.GridControl()->hasFocus(); }));
            EXPECT_EQ(window.UndoBuffer.Length(), steps + 1) << "leaving the box took a step";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(shownSize(), size) << "the first Ctrl+Z takes the size back";
            EXPECT_EQ(window.UndoBuffer.Length(), steps);
        }
    });
}

// A field chosen from a cell's drop-down list is one undo step, also once
// the user goes on to another cell: the list gives the focus back to the
// grid, not to the size box, and the box left selects nothing anew.
TEST_F(ZzGridDesigner, AFieldChosenFromACellsListIsOneStep)
{
    InDesigner([&](TRMDesignerForm& window) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        TRMGridReportPageEditor& editor = ShowGridPage(window);
        ClickCell(editor, 1, 2);
        prompts->scripts.push_back([](QDialog& dialog) {
            auto& form = dynamic_cast<TRMBandEditorForm&>(dialog);
            zzdesigner::ClickItem(form.lstDatasets, QStringLiteral("A"));
            zzdesigner::Click(form.btnOK);
        });
        editor.Bars()->itmGridMenuBandProp->trigger();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        for (const QString& field : {QStringLiteral("qty"), QStringLiteral("name")}) {
            SCOPED_TRACE(field.toStdString());
            const QString was = editor.Grid()->Cells(3, 2)->Text();
            const int steps = window.UndoBuffer.Length();
            ChooseField(editor, field);
            EXPECT_EQ(editor.Grid()->Cells(3, 2)->Text(), QStringLiteral("[A.\"%1\"]").arg(field));
            EXPECT_EQ(QApplication::focusWidget(), editor.GridControl());
            ClickCell(editor, 1, 2);
            EXPECT_EQ(window.UndoBuffer.Length(), steps + 1);
            Press(window.ToolbarStandard->btnUndo);
            EXPECT_EQ(editor.Grid()->Cells(3, 2)->Text(), was) << "the first undo takes the field back";
            Press(window.ToolbarStandard->btnRedo);
        }
    });
}

// A cell whose text fails to build (ten thousand nested brackets) stops the
// preview with a box that names the cell and not its text.
TEST_F(ZzGridDesigner, ACellThatFailsToBuildIsNamedNotQuoted)
{
    const QString path = folder + QStringLiteral("nested.rls");
    ASSERT_TRUE(QFile::copy(testsupport::DataPath(QStringLiteral("zivurozuzidev/hostile/grid_field_nested_10k.rls")),
                            path));
    ASSERT_TRUE(QFile::copy(seedPath + QStringLiteral(".data"), path + QStringLiteral(".data")));
    QString cell;
    qsizetype boxesBefore = 0;
    TZzProgramDesigner::InDesigner(path, [&](TRMDesignerForm& window) {
        auto* editor = dynamic_cast<TRMGridReportPageEditor*>(window.PageEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->Grid()->Cells(2, 2)->Text().startsWith(QStringLiteral("[[[[")));
        cell = editor->Grid()->Cells(2, 2)->View()->Name();
        boxesBefore = prompts->boxes.size();
        // A preview still open once its build has ended is closed. The window
        // shows before its build starts: it is closed only once the build has
        // made a page or failed.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [] {
            QWidget* view = QApplication::activeModalWidget();
            TRMVirtualPreview* preview = testsupport::FindDescendant<TRMVirtualPreview>(view);
            if (preview != nullptr && preview->Report() != nullptr && !preview->PrepareReportFlag() &&
                !preview->Report()->Busy() && (preview->TotalPages() > 0 || preview->Report()->ErrorFlag()))
                QTest::keyClick(view, Qt::Key_Escape);
        });
        watch.start();
        window.padPreview->trigger();
        watch.stop();
    });
    ASSERT_FALSE(cell.isEmpty());
    ASSERT_EQ(prompts->boxes.size(), boxesBefore + 1) << prompts->boxes.join(u'\n').toStdString();
    const QString box = prompts->boxes.last();
    EXPECT_TRUE(box.contains(QStringLiteral("对象: ") + cell)) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("有误：嵌套过深"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QString(65, u'['))) << box.toStdString();
    EXPECT_LT(box.size(), 160) << box.toStdString();
}

} // namespace
