#include "golden_image.h"
#include "inspector_fixture.h"
#include "layout_fixture.h"
#include "platform/graphics/canvas.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/designer/dialogs/display_format_form.h"
#include "zivurozuzidev/designer/dialogs/look_dialogs.h"
#include "zivurozuzidev/designer/dialogs/picture_editor_form.h"
#include "zivurozuzidev/designer/inspector/code_gen_engine.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/inspector/property_inspector.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/preview/controls/dock_sites.h"
#include "zivurozuzidev/preview/controls/menu_items.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TLayoutWindow;
using zzinspector::TPromptsScope;

// The designer with its inspector docked and the memo selected by a click.
struct TInspWindow : TLayoutWindow {
    TInspWindow()
    {
        Drag(QPoint(140, 110), {});
        QApplication::processEvents();
    }
    TRMInspForm& Form() const { return *window->FInspForm; }
    TRMPropertyInspector& Insp() const { return *Form().Insp(); }
    zzinspector::TShownInspector* shown = nullptr;
    void Type(const QString& prop, const QString& text)
    {
        TRMPropertyInspectorItem* item = Insp().FindItem(prop);
        ASSERT_NE(item, nullptr) << prop.toStdString();
        TypeIn(item, text);
    }
    // Clicks the row's caption, types the text over its value and presses
    // Enter.
    void TypeIn(TRMPropsPageItem* item, const QString& text)
    {
        Insp().SetTopRow(item->Row());
        QTest::mouseClick(Insp().viewport(), Qt::LeftButton, {}, Insp().CellRect(0, item->Row()).center());
        QLineEdit* edit = Insp().InplaceEditor()->Edit();
        edit->setFocus();
        edit->selectAll();
        // Key clicks know ASCII only; other text comes in as an input method gives it.
        bool ascii = true;
        for (QChar ch : text)
            ascii = ascii && ch.unicode() < 128;
        if (ascii)
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QString Shown(const QString& prop) const
    {
        TRMPropertyInspectorItem* item = Insp().FindItem(prop);
        return item != nullptr ? item->DisplayValue() : QStringLiteral("<no row>");
    }
};

// The selection feeds the inspector; geometry rows read and write in the
// report's unit; each row edit is one undo step.
TEST(InspForm, EditsTheSelectionInTheReportsUnit)
{
    TPromptsScope prompts;
    TInspWindow w;
    ASSERT_TRUE(w.Form().Widget()->isVisible()) << "docked at showing";
    EXPECT_EQ(w.Insp().ObjectCount(), 1);
    EXPECT_EQ(w.Shown("Name"), "Memo1");
    EXPECT_EQ(w.Form().CmbObjects()->currentText().section(' ', 0, 0), "Memo1");
    EXPECT_EQ(w.Form().Caption(), "对象查看器");
    EXPECT_EQ(w.Form().Tab()->tabText(0), "属性");
    EXPECT_EQ(w.Form().Tab()->tabText(1), "事件");

    const struct {
        TRMUnitType unit;
        QString typed;
        int pixels;
    } units[] = {
        {TRMUnitType::rmutScreenPixels, "120", 120},
        {TRMUnitType::rmutCentimeters, "2", 76},
        {TRMUnitType::rmutInches, "1", 96},
    };
    for (const auto& u : units) {
        SCOPED_TRACE(u.typed.toStdString());
        w.report->SetUnitType(u.unit);
        w.Insp().UpdateItems();
        const int steps = w.window->UndoBuffer.Length();
        w.Type("Left", u.typed);
        EXPECT_NEAR(w.memo->spLeft(), u.pixels, 1);
        EXPECT_EQ(w.Shown("Left"), u.typed);
        EXPECT_EQ(w.window->UndoBuffer.Length(), steps + 1);
    }
    w.Type("Left", "abc");
    EXPECT_EQ(w.memo->spLeft(), 96);
    EXPECT_EQ(w.Shown("Left"), "1");
    EXPECT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(w.window->Modified());
}

// A dialog page is laid out in screen pixels: its objects' geometry rows
// read and take pixels whatever the report's unit, while the band page's
// objects go on in that unit.
TEST(InspForm, GeometryRowsOnADialogPageAreInPixels)
{
    TPromptsScope prompts;
    TInspWindow w;
    auto* dialog = static_cast<TRMDialogPage*>(w.report->AddDialogPage());
    dialog->SetName(QStringLiteral("Dialog1"));
    auto* control = static_cast<TRMMemoView*>(dialog->AddObject(std::make_unique<TRMMemoView>()));
    control->SetName(QStringLiteral("Edit1"));
    control->SetspBounds(20, 30, 121, 21);
    w.window->SetObjectID(control);
    const int dialogTab = w.report->Pages().Count() - 1;

    const struct {
        TRMUnitType unit;
        bool onDialog;
        const char* row;
        QString shown, typed;
        int pixels;
    } cases[] = {
        {TRMUnitType::rmutCentimeters, true, "Left", "20", "120", 120},
        {TRMUnitType::rmutCentimeters, true, "Width", "121", "185", 185},
        {TRMUnitType::rmutInches, true, "Top", "30", "64", 64},
        {TRMUnitType::rmutMMThousandths, true, "Height", "21", "25", 25},
        {TRMUnitType::rmutScreenPixels, true, "Left", "120", "96", 96},
        {TRMUnitType::rmutInches, false, "Left", "", "1", 96},
        {TRMUnitType::rmutCentimeters, false, "Top", "", "2", 76},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " typed " + c.typed.toStdString() + (c.onDialog ? " on the dialog page" : ""));
        w.window->GridOptions.UnitType = c.unit;
        w.report->SetUnitType(c.unit);
        w.window->SetCurPage(c.onDialog ? dialogTab : 1);
        TRMMemoView* view = c.onDialog ? control : w.memo;
        w.window->UnSelectAll();
        view->Selected = true;
        w.window->SelNum = 1;
        w.window->InspFill();
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(w.Shown(c.row), c.shown);
        }
        w.Type(c.row, c.typed);
        const QString row = QString::fromLatin1(c.row);
        const int pixels = row == "Left" ? view->spLeft() : row == "Top" ? view->spTop() : row == "Width" ? view->spWidth() : view->spHeight();
        EXPECT_NEAR(pixels, c.pixels, 1);
        EXPECT_EQ(w.Shown(c.row), c.typed);
    }
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join('\n').toStdString();
}

// The rows whose "..." opens a dialog of the designer on the object: the
// page's background picture (the page is shown when nothing is selected),
// a memo's highlight, frame and display format. A dialog cancelled changes
// nothing: no undo step is left, and the window is as modified as before;
// one closed with OK is a change that can be undone.
TEST(InspForm, RowDialogsCancelledLeaveNoTrace)
{
    struct TDialogs : zzinspector::TRecordingPrompts {
        int ExecDialog(QDialog& dialog) override
        {
            opened << (dynamic_cast<TRMPictureEditorForm*>(&dialog)  ? "TRMPictureEditorForm"
                       : dynamic_cast<TRMHilightForm*>(&dialog)      ? "TRMHilightForm"
                       : dynamic_cast<TRMFormFrameProp*>(&dialog)    ? "TRMFormFrameProp"
                       : dynamic_cast<TRMDisplayFormatForm*>(&dialog) ? "TRMDisplayFormatForm"
                                                                     : "another");
            return accept ? QDialog::Accepted : QDialog::Rejected;
        }
        QStringList opened;
        bool accept = false;
    };
    const struct {
        bool memo;
        const char* row;
        const char* dialog;
        bool ok;
    } cases[] = {
        {false, "BackPicture", "TRMPictureEditorForm", false},
        {true, "Highlight", "TRMHilightForm", false},
        {true, "LeftFrame", "TRMFormFrameProp", false},
        {true, "DisplayFormat", "TRMDisplayFormatForm", false},
        {true, "Highlight", "TRMHilightForm", true},
    };
    auto owned = std::make_unique<TDialogs>();
    TDialogs& dialogs = *owned;
    std::unique_ptr<platform::TPromptService> previous = platform::SetPromptService(std::move(owned));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + (c.ok ? " OK" : " cancelled"));
        TInspWindow w;
        if (!c.memo) {
            w.window->UnSelectAll();
            w.window->InspFill();
        }
        const bool modified = w.window->Modified();
        const int steps = w.window->UndoBuffer.Length();
        const QString shown = w.Shown(c.row);
        TRMPropertyInspectorItem* row = w.Insp().FindItem(c.row);
        ASSERT_NE(row, nullptr);
        w.Insp().SetTopRow(row->Row());
        QTest::mouseClick(w.Insp().viewport(), Qt::LeftButton, {}, w.Insp().CellRect(0, row->Row()).center());
        QToolButton* button = w.Insp().InplaceEditor()->Button();
        ASSERT_TRUE(button->isVisible());
        dialogs.opened.clear();
        dialogs.accept = c.ok;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(dialogs.opened, QStringList{c.dialog});
        if (c.ok) {
            // One step: a single Ctrl+Z takes the dialog's change back.
            EXPECT_TRUE(w.window->Modified());
            EXPECT_EQ(w.window->UndoBuffer.Length(), steps + 1);
            continue;
        }
        EXPECT_EQ(w.Shown(c.row), shown);
        EXPECT_EQ(w.window->Modified(), modified);
        EXPECT_EQ(w.window->UndoBuffer.Length(), steps);
    }
    platform::SetPromptService(std::move(previous));
}

// Two memos: no Name row, a colour goes into both; the object combo
// selects by name.
TEST(InspForm, TwoObjectsAndTheCombo)
{
    TInspWindow w;
    TRMMemoView* second = w.AddMemo("Memo2", 100, 200, 96, 24);
    second->Selected = true;
    w.memo->Selected = true;
    w.window->SelNum = 2;
    w.window->InspFill();
    EXPECT_EQ(w.Insp().ObjectCount(), 2);
    EXPECT_EQ(w.Shown("Name"), "<no row>");
    w.Type("FillColor", "clRed");
    EXPECT_EQ(w.memo->FillColor(), platform::clRed);
    EXPECT_EQ(second->FillColor(), platform::clRed);

    w.AddMemo("Memo3", 100, 300, 96, 24);
    w.Form().CmbObjects()->showPopup();
    EXPECT_TRUE(w.Form().Objects().join('|').contains("Memo3")) << "the list is filled afresh at each drop-down";
    w.Form().CmbObjects()->hidePopup();
}

// Events: a double click on an empty event row writes the handler into the
// script, binds the object and goes to the body; typing another name
// renames it in the script and in the bindings; an unusable name is refused.
TEST(InspForm, EventHandlers)
{
    TPromptsScope prompts;
    TInspWindow w;
    w.window->SetEditorScriptText("Unit Report;\r\n\r\nprocedure Main;\r\nbegin\r\n\r\nend;\r\n\r\nend.");
    QTest::mouseClick(w.Form().Tab(), Qt::LeftButton, {}, w.Form().Tab()->tabRect(1).center());
    ASSERT_NE(w.Insp().PropKinds() & pkEvents, 0u);
    TRMPropertyInspectorItem* row = w.Insp().FindItem("OnBeforePrint");
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(w.Insp().viewport(), Qt::LeftButton, {}, w.Insp().CellRect(0, row->Row()).center());
    EXPECT_TRUE(w.Form().LabelCommon()->text().startsWith("procedure")) << "the event's header describes it";
    QTest::mouseDClick(w.Insp().InplaceEditor()->Edit(), Qt::LeftButton);
    EXPECT_EQ(w.Shown("OnBeforePrint"), "Memo1_OnBeforePrint");
    // The script page gives its lines with line feeds, whatever they were written with.
    EXPECT_TRUE(w.window->GetEditorScriptText().contains("procedure Memo1_OnBeforePrint(Sender: TObject);\nbegin"));
    EXPECT_EQ(w.window->FTab1->currentIndex(), 0) << "the script page shows the handler";
    EXPECT_EQ(w.window->FScriptCaretLine, 4);
    // Typing goes into the handler's body.
    QWidget* code = w.window->findChild<QWidget*>(QStringLiteral("FCodeMemo"));
    ASSERT_NE(code, nullptr);
    QTest::keyClicks(code, QStringLiteral("x"));
    EXPECT_EQ(w.window->GetEditorScriptText().split('\n').value(4), "x");
    QTest::keyClick(code, Qt::Key_Backspace);
    EXPECT_EQ(w.report->ReportEventVars()->GetEventPropVar(w.memo, "OnBeforePrint"), "Memo1_OnBeforePrint");

    w.Type("OnBeforePrint", "PrintMemo");
    EXPECT_TRUE(w.window->GetEditorScriptText().contains("procedure PrintMemo(Sender: TObject);"));
    EXPECT_FALSE(w.window->GetEditorScriptText().contains("Memo1_OnBeforePrint"));
    EXPECT_EQ(w.report->ReportEventVars()->GetEventPropVar(w.memo, "OnBeforePrint"), "PrintMemo");
    QStringList handlers;
    w.Insp().FindItem("OnBeforePrint")->GetPickList(handlers);
    EXPECT_EQ(handlers, QStringList({"PrintMemo"})) << "the script's procedures that fit the event";

    w.Type("OnBeforePrint", "打印");
    EXPECT_EQ(w.Shown("OnBeforePrint"), "PrintMemo");
    EXPECT_EQ(prompts->messages.size(), 1);

    w.Type("OnBeforePrint", "");
    EXPECT_EQ(w.report->ReportEventVars()->GetEventPropVar(w.memo, "OnBeforePrint"), "");
    EXPECT_TRUE(w.window->GetEditorScriptText().contains("procedure PrintMemo(")) << "unbinding keeps the procedure";
}

// A report whose script is a bare main block (as the program's seed
// template has) takes a handler: the block becomes the unit's Main and
// the handler goes before it, with no message.
TEST(InspForm, AHandlerForABareMainBlock)
{
    TPromptsScope prompts;
    TInspWindow w;
    w.window->SetEditorScriptText("begin\r\n  x := 1;\r\nend.");
    QTest::mouseClick(w.Form().Tab(), Qt::LeftButton, {}, w.Form().Tab()->tabRect(1).center());
    TRMPropertyInspectorItem* row = w.Insp().FindItem("OnBeforePrint");
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(w.Insp().viewport(), Qt::LeftButton, {}, w.Insp().CellRect(0, row->Row()).center());
    QTest::mouseDClick(w.Insp().InplaceEditor()->Edit(), Qt::LeftButton);
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join('\n').toStdString();
    EXPECT_EQ(w.report->ReportEventVars()->GetEventPropVar(w.memo, "OnBeforePrint"), "Memo1_OnBeforePrint");
    const QString script = w.window->GetEditorScriptText();
    EXPECT_TRUE(script.startsWith("Unit Report;\n")) << script.toStdString();
    EXPECT_TRUE(script.contains("procedure Memo1_OnBeforePrint(Sender: TObject);\nbegin")) << script.toStdString();
    EXPECT_TRUE(script.contains("procedure Main;\nbegin\n  x := 1;\nend;")) << script.toStdString();
    EXPECT_TRUE(w.window->CodeGenEngine().CompileScript()) << w.window->CodeGenEngine().CompileError().toStdString();
}

// Keys typed in the inspector edit its text: Delete leaves the object.
TEST(InspForm, KeysStayInTheInspector)
{
    TInspWindow w;
    const int before = w.page->Count();
    TRMPropertyInspectorItem* row = w.Insp().FindItem("Name");
    QTest::mouseClick(w.Insp().viewport(), Qt::LeftButton, {}, w.Insp().CellRect(0, row->Row()).center());
    QLineEdit* edit = w.Insp().InplaceEditor()->Edit();
    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(w.page->Count(), before);
    EXPECT_EQ(edit->text(), "emo1");
}

// At the dock's width, localized or not, the values keep half the grid;
// every caption shows whole, or, longer than the caption column's half, in
// its hint under the mouse; and a Chinese value is drawn (not cut to
// nothing) in the value column.
TEST(InspForm, CaptionsShowWholeOrInTheirHintAtTheDockWidth)
{
    TInspWindow w;
    w.memo->SetName("备注一");
    for (bool localized : {false, true}) {
        SCOPED_TRACE(localized);
        RMApplication()->SetRMLocalizedPropertyNames(localized);
        w.Form().Localize();
        w.Insp().RebuildItems();
        QApplication::processEvents();
        platform::TCanvas canvas;
        QImage scratch(1, 1, QImage::Format_ARGB32);
        canvas.SetImageDevice(&scratch);
        canvas.Font()->Assign(&w.Insp().GridFont());
        const int half = w.Insp().viewport()->width() / 2;
        EXPECT_LE(w.Insp().Splitter(), half);
        int hinted = 0;
        for (int row = 0; row < w.Insp().RowCount(); ++row) {
            TRMPropsPageItem* item = w.Insp().RowItem(row);
            const QString caption = localized ? item->VirtualCaption() : item->Caption();
            if (canvas.TextWidth(caption) + item->Indent() + 13 > w.Insp().Splitter()) {
                EXPECT_EQ(w.Insp().Splitter(), half) << caption.toStdString();
                w.Insp().SetTopRow(row);
                const int y = w.Insp().CellRect(0, row).center().y();
                // Off the caption first: the hint follows the mouse's moves.
                QTest::mouseMove(w.Insp().viewport(), QPoint(half + 10, y));
                QTest::mouseMove(w.Insp().viewport(), QPoint(half / 2, y));
                EXPECT_EQ(w.Insp().HintText(), caption);
                ++hinted;
            }
            if (localized && item->Caption() == "Left") {
                EXPECT_EQ(caption, "左边位置");
            }
        }
        EXPECT_GT(hinted, 0) << "the dock is narrower than the longest caption and half its values";
        canvas.ReleaseDevice();
        // The Name row's value cell holds ink: the text is drawn.
        TRMPropertyInspectorItem* name = w.Insp().FindItem("Name");
        ASSERT_NE(name, nullptr);
        w.Insp().SetTopRow(name->Row());
        const QImage shot = w.Insp().viewport()->grab().toImage();
        const QRect cell = w.Insp().CellRect(1, name->Row());
        int ink = 0;
        for (int y = cell.top(); y < cell.bottom() - 2; ++y)
            for (int x = cell.left() + 1; x < cell.right(); ++x)
                ink += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(ink, 0);
    }
    RMApplication()->SetRMLocalizedPropertyNames(false);
}

// The grid at the dock's width with Chinese values (the memo's text in
// DataField, its name), its captions as the classes name the properties and
// localized: the first page of rows above the page around the Name row.
TEST(InspForm, GridMatchesItsGoldensWithLocalizedNamesOffAndOn)
{
    TInspWindow w;
    w.memo->SetName("备注一");
    w.memo->Memo()->SetText("金额合计：[合计]");
    // The value editor draws no caret into the pictures.
    w.Surface()->setFocus();
    for (bool localized : {false, true}) {
        SCOPED_TRACE(localized);
        RMApplication()->SetRMLocalizedPropertyNames(localized);
        w.Form().Localize();
        w.Insp().RebuildItems();
        const int nameRow = w.Insp().FindItem("Name")->Row();
        const int tops[] = {0, std::max(0, nameRow - w.Insp().VisibleRowCount() / 2)};
        QImage pages[2];
        for (int page = 0; page < 2; ++page) {
            w.Insp().SetTopRow(tops[page]);
            QApplication::processEvents();
            pages[page] = w.Insp().viewport()->grab().toImage();
        }
        QImage sheet(pages[0].width(), pages[0].height() * 2 + 4, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        painter.drawImage(0, 0, pages[0]);
        painter.drawImage(0, pages[0].height() + 4, pages[1]);
        painter.end();
        const QString golden = localized ? QStringLiteral("zivurozuzidev/designer/inspector_localized")
                                         : QStringLiteral("zivurozuzidev/designer/inspector");
        EXPECT_TRUE(testsupport::MatchesGolden(sheet, golden));
    }
    RMApplication()->SetRMLocalizedPropertyNames(false);
}

// An inspector write on a protected object is cancelled without a word:
// its value stays, no undo step is left and the report is not modified.
// Only the protection itself may be lifted, after which the object takes
// values again.
TEST(InspForm, AProtectedObjectKeepsItsValues)
{
    TPromptsScope prompts;
    const struct {
        const char* name;
        bool objectProtected;
        bool designerProtected;
        const char* row;
        const char* typed;
        bool written;
    } cases[] = {
        {"plain", false, false, "Name", "Total", true},
        {"protected object, its name", true, false, "Name", "Total", false},
        {"protected object, its place", true, false, "Left", "300", false},
        {"no object may change", false, true, "Name", "Total", false},
        {"no object may change, its place", false, true, "Left", "300", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRMDesigner component(nullptr);
        if (c.designerProtected)
            component.SetDesignerRestrictions(RMDesignerRestrictionBit(rmdrDontModifyObj));
        TInspWindow w;
        if (c.objectProtected)
            w.memo->SetRestrictions(1u << rmrtDontModify);
        const int steps = w.window->UndoBuffer.Length();
        const QString before = w.Shown(c.row);
        const QString nameBefore = w.memo->Name();
        const int leftBefore = w.memo->spLeft();
        w.Type(c.row, c.typed);
        EXPECT_EQ(w.memo->Name() != nameBefore || w.memo->spLeft() != leftBefore, c.written);
        EXPECT_EQ(w.window->UndoBuffer.Length(), steps + (c.written ? 1 : 0));
        EXPECT_EQ(w.window->Modified(), c.written);
        if (!c.written) {
            EXPECT_EQ(w.Shown(c.row), before);
        }
        w.window.reset();
    }
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join('\n').toStdString();

    TInspWindow w;
    w.memo->SetRestrictions(1u << rmrtDontModify);
    TRMPropertyInspectorItem* restrictions = w.Insp().FindItem("Restrictions");
    ASSERT_NE(restrictions, nullptr);
    restrictions->Expand();
    TRMPropsPageItem* dontModify = nullptr;
    for (int i = 0; i < restrictions->Count(); ++i)
        if (restrictions->Items(i)->Caption() == "rmrtDontModify")
            dontModify = restrictions->Items(i);
    ASSERT_NE(dontModify, nullptr);
    w.TypeIn(dontModify, "False");
    EXPECT_FALSE(w.memo->HasRestriction(rmrtDontModify));
    w.Type("Name", "Total");
    EXPECT_EQ(w.memo->Name(), "Total");
}

// With several objects selected the inspector is read-only when one beside
// the topmost is protected; a protected topmost object alone leaves the
// rows writable (its writes are cancelled one by one).
TEST(InspForm, ReadOnlyWhenAFurtherSelectedObjectIsProtected)
{
    for (const bool protectTheFurther : {true, false}) {
        SCOPED_TRACE(protectTheFurther ? "the further one protected" : "the topmost protected");
        TInspWindow w;
        TRMMemoView* second = w.AddMemo("Memo2", 100, 200, 96, 24);
        (protectTheFurther ? w.memo : second)->SetRestrictions(1u << rmrtDontModify);
        w.Drag(QPoint(140, 210), {}, Qt::ShiftModifier);
        QApplication::processEvents();
        ASSERT_EQ(w.window->SelNum, 2);
        EXPECT_EQ(w.Insp().Objects(0), second) << "the topmost selected object comes first";
        EXPECT_EQ(w.Insp().ReadOnly(), protectTheFurther);
        EXPECT_TRUE(w.Form().CmbObjects()->currentText().startsWith("Memo2"));
        w.Type("FillColor", "clRed");
        EXPECT_EQ(w.memo->FillColor() == platform::clRed, false);
    }
}

// A row's drop-down list shows its entries as text: enumerations and
// booleans alike.
TEST(InspForm, DropDownListsShowTheirEntries)
{
    TInspWindow w;
    for (const char* prop : {"HAlign", "VAlign", "Visible"}) {
        SCOPED_TRACE(prop);
        TRMPropertyInspectorItem* row = w.Insp().FindItem(prop);
        ASSERT_NE(row, nullptr);
        w.Insp().SetTopRow(row->Row());
        QTest::mouseClick(w.Insp().viewport(), Qt::LeftButton, {}, w.Insp().CellRect(0, row->Row()).center());
        QTest::mouseClick(w.Insp().InplaceEditor()->Button(), Qt::LeftButton);
        QListWidget* list = w.Insp().InplaceEditor()->PickList();
        ASSERT_TRUE(list->isVisible());
        ASSERT_GE(list->count(), 2);
        const QImage shown = list->viewport()->grab().toImage();
        for (int i = 0; i < list->count(); ++i) {
            const QRect cell = list->visualItemRect(list->item(i)) & shown.rect();
            int dark = 0;
            int light = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    (qGray(shown.pixel(x, y)) < 128 ? dark : light) += 1;
            EXPECT_GT(dark, 0) << list->item(i)->text().toStdString() << " shows no text";
            EXPECT_GT(light, 0) << list->item(i)->text().toStdString();
        }
        QTest::keyClick(list, Qt::Key_Escape);
    }
}

// A name the inspector gave shows at once in its object list, in the
// status bar and, for a page, on the page's tab; a dialog page's caption
// and place go into the page and its form.
TEST(InspForm, ANewNameShowsEverywhere)
{
    TInspWindow w;
    w.Type("Name", "Total");
    EXPECT_EQ(w.memo->Name(), "Total");
    EXPECT_EQ(w.Form().CmbObjects()->currentText().section(' ', 0, 0), "Total");
    EXPECT_TRUE(w.window->StatusText(1).startsWith("Total")) << w.window->StatusText(1).toStdString();

    auto* dialog = static_cast<TRMDialogPage*>(w.report->AddDialogPage());
    dialog->SetName(QStringLiteral("Dialog1"));
    w.window->SetPageTabs();
    const int tab = w.report->Pages().Count();
    QTest::mouseClick(w.window->FTab1, Qt::LeftButton, {}, w.window->FTab1->tabRect(tab).center());
    ASSERT_EQ(w.window->Page, dialog);
    EXPECT_EQ(w.Insp().Objects(0), dialog);
    for (const char* row : {"Caption", "Left", "Top", "Width", "Height", "Position", "BorderStyle", "Color"})
        EXPECT_NE(w.Insp().FindItem(row), nullptr) << row;
    w.Type("Name", "Ask");
    EXPECT_EQ(dialog->Name(), "Ask");
    EXPECT_EQ(w.window->FTab1->tabText(tab), "Ask");
    EXPECT_EQ(w.Form().CmbObjects()->currentText().section(' ', 0, 0), "Ask");
    w.Type("Caption", "Choose");
    EXPECT_EQ(dialog->Caption, "Choose");
    w.Type("Width", "250");
    EXPECT_EQ(dialog->Width, 250);
    auto* editor = dynamic_cast<TRMReportPageEditor*>(w.window->PageEditor());
    ASSERT_NE(editor->DialogForm(), nullptr);
    EXPECT_EQ(editor->DialogForm()->width(), 250);
}

// A click on the grip of the inspector's dock splitter folds the site to
// nothing; F11 and Tools > Tools bar > Object Inspector bring the
// inspector back with room to show it.
TEST(InspForm, TheInspectorComesBackAfterItsSiteFolded)
{
    TInspWindow w;
    TRMDockSite* site = RMHostDockSite(&w.Form());
    ASSERT_NE(site, nullptr);
    QWidget* splitter = site->Splitter()->Widget();
    const auto fold = [&] {
        const QPoint grip(3, splitter->height() / 2);
        QMouseEvent hover(QEvent::MouseMove, QPointF(grip), splitter->mapToGlobal(QPointF(grip)), Qt::NoButton,
                          Qt::NoButton, {});
        QApplication::sendEvent(splitter, &hover);
        QTest::mouseClick(splitter, Qt::LeftButton, {}, grip);
        QApplication::processEvents();
        ASSERT_LE(site->Width(), 10);
        EXPECT_FALSE(w.window->InspectorShown());
    };
    fold();
    QTest::keyClick(w.Surface(), Qt::Key_F11);
    QApplication::processEvents();
    EXPECT_TRUE(w.window->InspectorShown());
    EXPECT_GT(site->Width(), 100);
    EXPECT_TRUE(w.Form().Widget()->isVisible());

    fold();
    auto* editor = dynamic_cast<TRMReportPageEditor*>(w.window->PageEditor());
    ASSERT_NE(editor->Pan5, nullptr);
    emit editor->padSetToolbar->SubMenu()->aboutToShow();
    EXPECT_FALSE(editor->Pan5->isChecked()) << "a folded inspector is not ticked as shown";
    editor->Pan5->trigger();
    EXPECT_TRUE(w.window->InspectorShown());
    EXPECT_GT(site->Width(), 100);
}

} // namespace
