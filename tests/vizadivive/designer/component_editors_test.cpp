/*
 * Tests how the designer picks an editor for a report object, what that editor puts in the context
 * menu, and what its commands and double-click change. Each test starts from a new report, and
 * most set the designer's selection, open an object's menu and click an item by caption. The click
 * goes to a second editor's Execute, which works from the command number and new checked state
 * alone. Dialogs are replaced by functions put in the global editor entries, so each test decides
 * what the user typed and whether the dialog was accepted. The fixture restores those entries
 * afterwards.
 */
#include "vizadivive/designer/inspector/component_editors.h"

#include "standard_editors.h"
#include "test_window.h"
#include "vizadivive/designer/code/code_templates.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/inspector/report_property_editors.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/dialog_control.h"
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/components/views.h"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// Tests name menu items by resource key and compare the text found for it, so they don't depend on
// the wording of a caption.
QString Caption(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

// A report page with a master data band (two text objects, a picture, a
// line, a sub-report), a group header and a page header; the designer's
// context menu is built and clicked as the designer window does it.
class ComponentEditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The editors are registered before anything asks for one; the entries saved at the end of
        // this method therefore include whatever this startup put there.
        designertest::StartStandardEditors();
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        master = Add<TfrxMasterData>(page, "MasterData1");
        group = Add<TfrxGroupHeader>(page, "GroupHeader1");
        pageHeader = Add<TfrxPageHeader>(page, "PageHeader1");
        memo1 = Add<TfrxMemoView>(master, "Memo1");
        memo2 = Add<TfrxMemoView>(master, "Memo2");
        memo3 = Add<TfrxMemoView>(master, "Memo3");
        picture = Add<TfrxPictureView>(master, "Picture1");
        line = Add<TfrxLineView>(master, "Line1");
        shape = Add<TfrxShapeView>(master, "Shape1");
        subreport = Add<TfrxSubreport>(master, "Subreport1");
        saved = frxEditorEntries();
    }
    // The entries outlive a test, and the functions that tests put there capture their local
    // variables by reference. Restoring the saved set keeps a later test from calling one whose
    // variables are gone.
    void TearDown() override { frxEditorEntries() = saved; }

    template <class T>
    T* Add(TfrxComponent* parent, const char* name)
    {
        auto* c = new T(parent);
        c->SetName(QString::fromLatin1(name));
        return c;
    }

    void Select(std::vector<TfrxComponent*> objects) { designer.SelectedObjects() = std::move(objects); }

    // The context menu of the object: its editor's items, as captions with
    // "[x]" for a checked one.
    QStringList MenuOf(TfrxComponent* object)
    {
        QMenu menu;
        auto editor = frxComponentEditors().GetComponentEditor(object, &designer, &menu);
        // A missing editor gives a text of its own, so it can't be mistaken for an editor that
        // adds no items, which gives an empty list.
        if (editor == nullptr)
            return {QStringLiteral("(no editor)")};
        editor->GetMenuItems();
        QStringList items;
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator())
                items << action->text() + (action->isChecked() ? QStringLiteral(" [x]") : QString());
        }
        return items;
    }

    // Opens the object's menu and clicks the item with that caption; the
    // command runs in a new editor, as the designer runs it.
    bool ClickItem(TfrxComponent* object, const QString& caption)
    {
        QMenu menu;
        auto editor = frxComponentEditors().GetComponentEditor(object, &designer, &menu);
        EXPECT_NE(editor, nullptr);
        if (editor == nullptr)
            return false;
        editor->GetMenuItems();
        QAction* item = nullptr;
        // The loop doesn't stop at a match, so if two items had the same caption the last would be
        // clicked.
        for (QAction* action : menu.actions())
            if (action->text() == caption)
                item = action;
        EXPECT_NE(item, nullptr) << caption.toStdString();
        if (item == nullptr)
            return false;
        // The command gets the state opposite to the one the menu showed.
        const bool shown = item->isChecked();
        bool changed = false;
        // The signal arrives while the mouse click below is being handled, so changed is set
        // before it is returned. If the click misses the item, the command never runs and the
        // result stays false.
        QObject::connect(&menu, &QMenu::triggered, [&](QAction* chosen) {
            auto runner = frxComponentEditors().GetComponentEditor(object, &designer, nullptr);
            // The item's data holds the command number. An item shown checked sends false:
            // bvOnFirst starts checked for the page header, so clicking it turns printing on the
            // first page off.
            changed = runner->Execute(chosen->data().toInt(), !shown);
        });
        // popup returns at once, whereas exec would wait in its own loop and the click would never
        // be sent. The menu must be on screen before its item positions are used.
        menu.popup(QPoint(0, 0));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
        return changed;
    }

    // Members are built in this order and destroyed in reverse. The classes are thus registered
    // for as long as the report and its objects exist, and the report outlives the designer that
    // holds its address.
    platform::TScopedClassRegistration registration{designertest::DesignerClasses()};
    TfrxReport report{nullptr};
    designertest::TTestDesigner designer{&report};
    TfrxReportPage* page = nullptr;
    TfrxMasterData* master = nullptr;
    TfrxGroupHeader* group = nullptr;
    TfrxPageHeader* pageHeader = nullptr;
    TfrxMemoView *memo1 = nullptr, *memo2 = nullptr, *memo3 = nullptr;
    TfrxPictureView* picture = nullptr;
    TfrxLineView* line = nullptr;
    TfrxShapeView* shape = nullptr;
    TfrxSubreport* subreport = nullptr;
    TfrxEditorEntries saved;
};

TEST_F(ComponentEditorsTest, EachObjectGetsTheEditorOfItsClassOrItsLastRegisteredAncestor)
{
    // The shape row compares the exact type, because a cast would also accept an editor derived
    // from TfrxViewEditor. The other rows accept derived editors.
    struct Row {
        TfrxComponent* object;
        bool (*is)(TfrxComponentEditor*);
    } table[] = {
        {memo1, [](TfrxComponentEditor* e) { return dynamic_cast<TfrxMemoEditor*>(e) != nullptr; }},
        {shape, [](TfrxComponentEditor* e) { return typeid(*e) == typeid(TfrxViewEditor); }},
        {master, [](TfrxComponentEditor* e) { return dynamic_cast<TfrxDataBandEditor*>(e) != nullptr; }},
        {page, [](TfrxComponentEditor* e) { return dynamic_cast<TfrxPageEditor*>(e) != nullptr; }},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.object->Name().toStdString());
        auto editor = frxComponentEditors().GetComponentEditor(row.object, &designer, nullptr);
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(row.is(editor.get()));
    }
    // The palette's standard entries are there, the shapes once per kind.
    ASSERT_NE(frxObjectCollection().FindClassItem(TfrxMemoView::StaticClassInfo()), nullptr);
    EXPECT_EQ(frxObjectCollection().FindClassItem(TfrxMemoView::StaticClassInfo())->ButtonImageIndex, 2);
    // The startup already ran in SetUp. Running it again must not add the palette entries twice,
    // so the count stays 5 and doesn't become 10.
    frxStandardEditorsStartup();
    int shapes = 0;
    for (int i = 0; i < frxObjectCollection().Count(); ++i)
        shapes += frxObjectCollection().GetObjectItem(i).ClassRef == &TfrxShapeView::StaticClassInfo();
    EXPECT_EQ(shapes, 5);
}

TEST_F(ComponentEditorsTest, AMenuCommandChangesTheSelectedObjectsOfItsKind)
{
    struct Row {
        const char* name;
        TfrxComponent* object;
        std::vector<TfrxComponent*> selection;
        const char* key;
        std::function<bool()> changed;
    };
    // With word wrap off the menu shows the item unchecked, so the click sends true; left on, the
    // same click would turn it off.
    memo1->SetWordWrap(false);
    memo2->SetWordWrap(false);
    // The rows run in order on the same objects without a reset, so a row sees what earlier ones
    // changed: the shape is already invisible when its shift mode is set. Some items stand for an
    // enum value and not a flag, as mvStretch does for smActualHeight. In the last row the
    // selection holds only memo1, yet the sub-report changes, so that command acts on the editor's
    // own object.
    Row table[] = {
        {"word wrap", memo1, {memo1, memo2}, "mvWWrap", [&] { return memo1->WordWrap() && memo2->WordWrap(); }},
        {"stretch",
         memo1,
         {memo1},
         "mvStretch",
         [&] { return memo1->StretchMode() == TfrxStretchMode::smActualHeight; }},
        {"centre", picture, {picture}, "pvCenter", [&] { return picture->Center(); }},
        {"diagonal", line, {line}, "lvDiagonal", [&] { return line->Diagonal(); }},
        {"visible off", shape, {shape, memo3}, "mvVisible", [&] { return !shape->Visible() && !memo3->Visible(); }},
        {"shift when overlapped",
         shape,
         {shape},
         "mvShiftOver",
         [&] { return shape->ShiftMode() == TfrxShiftMode::smWhenOverlapped; }},
        {"print if empty", master, {master}, "bvPrintIfEmpty", [&] { return master->PrintIfDetailEmpty(); }},
        {"on first page", pageHeader, {pageHeader}, "bvOnFirst", [&] { return !pageHeader->PrintOnFirstPage(); }},
        {"print on parent", subreport, {memo1}, "srParent", [&] { return subreport->PrintOnParent(); }},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        Select(row.selection);
        EXPECT_TRUE(ClickItem(row.object, Caption(row.key)));
        EXPECT_TRUE(row.changed());
    }
}

TEST_F(ComponentEditorsTest, RestrictedObjectsAreSkipped)
{
    for (TfrxMemoView* memo : {memo1, memo2, memo3})
        memo->SetWordWrap(false);
    // The restricted memo is in the middle of the selection: memo3 still has to change, which
    // shows that the command goes on past an object it may not modify.
    memo2->SetRestrictions(rfDontModify);
    Select({memo1, memo2, memo3});
    EXPECT_TRUE(ClickItem(memo1, Caption("mvWWrap")));
    EXPECT_TRUE(memo1->WordWrap());
    EXPECT_FALSE(memo2->WordWrap());
    EXPECT_TRUE(memo3->WordWrap());

    // A restricted band refuses the whole command.
    master->SetRestrictions(rfDontModify);
    Select({master});
    EXPECT_FALSE(ClickItem(master, Caption("bvPrintIfEmpty")));
    EXPECT_FALSE(master->PrintIfDetailEmpty());
}

TEST_F(ComponentEditorsTest, BandMenusDependOnTheBandAndTheSelection)
{
    auto* footer = Add<TfrxColumnFooter>(page, "ColumnFooter1");
    auto* overlay = Add<TfrxOverlay>(page, "Overlay1");
    auto* vertical = Add<TfrxMasterData>(page, "Vertical1");
    vertical->SetVertical(true);
    // Only this makes the first row's stretch item appear checked.
    master->SetStretched(true);
    // Items are compared in menu order. The vertical band has no stretch, split or keep items.
    // Selecting two bands empties the menu even though master alone has ten items. The footer and
    // the overlay do have an editor, since MenuOf would otherwise return its "(no editor)" text,
    // but it adds nothing.
    struct Row {
        TfrxComponent* band;
        std::vector<TfrxComponent*> selection;
        QStringList items;
    } table[] = {
        {master,
         {master},
         {Caption("mvStretch") + " [x]", Caption("bvSplit"), Caption("bvKeepChild"), Caption("bvPrintChild"),
          Caption("bvStartPage"), Caption("bvPrintIfEmpty"), Caption("bvFooterAfterEach"), Caption("bvKeepDetail"),
          Caption("bvKeepFooter"), Caption("bvKeepHeader")}},
        {vertical,
         {vertical},
         {Caption("bvPrintChild"), Caption("bvStartPage"), Caption("bvPrintIfEmpty"), Caption("bvFooterAfterEach")}},
        {pageHeader, {pageHeader}, {Caption("mvStretch"), Caption("bvPrintChild"), Caption("bvOnFirst") + " [x]"}},
        {master, {master, group}, {}},
        {footer, {footer}, {}},
        {overlay, {overlay}, {}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.band->Name().toStdString());
        Select(row.selection);
        EXPECT_EQ(MenuOf(row.band), row.items);
    }
}

TEST_F(ComponentEditorsTest, BandCommandsActOnTheFirstSelectedBand)
{
    // The command comes from the group header's menu, but the master band is first.
    TfrxGroupHeaderEditor onGroup(group, &designer, nullptr);
    Select({master, group});
    // The command is executed without a menu, so an editor must not need GetMenuItems to have run
    // first. Number 10 changes Stretched here.
    EXPECT_TRUE(onGroup.Execute(10, true));
    EXPECT_TRUE(master->Stretched());
    EXPECT_FALSE(group->Stretched());

    // Resetting page numbers turns on a new page; turning it off leaves that.
    Select({group});
    EXPECT_TRUE(ClickItem(group, Caption("bvResetPageNo")));
    EXPECT_TRUE(group->ResetPageNumbers());
    EXPECT_TRUE(group->StartNewPage());
    // The menu is built again for this click, so it shows the item checked and sends false.
    EXPECT_TRUE(ClickItem(group, Caption("bvResetPageNo")));
    EXPECT_FALSE(group->ResetPageNumbers());
    EXPECT_TRUE(group->StartNewPage());
}

TEST_F(ComponentEditorsTest, DoubleClickEditorsGoThroughTheDialogEntries)
{
    auto* rows = new TfrxUserDataSet(&report);
    rows->SetName(QStringLiteral("Rows"));
    // The memo starts bound to a field, so the test can see that accepting typed text removes the
    // field name.
    memo1->SetDataSet(rows);
    memo1->SetDataField(QStringLiteral("Name"));
    QString shownText;
    frxEditorEntries().EditText = [&](TfrxCustomDesigner*, TfrxComponent*, QString& text) {
        shownText = text;
        text = QStringLiteral("typed");
        return true;
    };
    auto editor = frxComponentEditors().GetComponentEditor(memo1, &designer, nullptr);
    ASSERT_TRUE(editor->HasEditor());
    EXPECT_TRUE(editor->Edit());
    // Trimmed, so a line break that the memo may keep after its text doesn't matter.
    EXPECT_EQ(memo1->Text().trimmed(), QStringLiteral("typed"));
    EXPECT_EQ(memo1->DataField(), QString());

    // A cancelled dialog changes nothing, and without a dialog nothing opens.
    frxEditorEntries().EditText = [](TfrxCustomDesigner*, TfrxComponent*, QString& text) {
        // The dialog changes its text argument even when cancelled, so only the returned false can
        // keep the memo as it was. The editor is the one created before this entry was set, which
        // means that entries are read at each Edit.
        text = QStringLiteral("other");
        return false;
    };
    EXPECT_FALSE(editor->Edit());
    EXPECT_EQ(memo1->Text().trimmed(), QStringLiteral("typed"));
    frxEditorEntries().EditText = nullptr;
    EXPECT_FALSE(editor->Edit());

    // A sub-report's double-click shows its page.
    auto* second = new TfrxReportPage(&report);
    subreport->SetSubPage(second);
    // Showing the page changes nothing in the report, so Edit returns false although it did its
    // work; the designer's current page is the evidence.
    EXPECT_FALSE(frxComponentEditors().GetComponentEditor(subreport, &designer, nullptr)->Edit());
    EXPECT_EQ(designer.Page(), second);
    // The sub-report's page has no page dialog.
    frxEditorEntries().EditPage = [](TfrxCustomDesigner*, TfrxReportPage*) { return true; };
    EXPECT_FALSE(frxComponentEditors().GetComponentEditor(second, &designer, nullptr)->Edit());
    EXPECT_TRUE(frxComponentEditors().GetComponentEditor(page, &designer, nullptr)->Edit());
}

TEST_F(ComponentEditorsTest, ADialogControlDoubleClickWritesItsClickHandlerOnce)
{
    frxRegisterScriptTemplates();
    // A new handler is inserted before the main program, so the script needs one first; without it
    // there may be no place for the handler.
    frxMakeEmptyProgram(*report.ScriptText(), report.ScriptLanguage());
    auto* dialog = new TfrxDialogPage(&report);
    auto* button = Add<TfrxDialogControl>(dialog, "Button1");
    QList<QPoint> carets;
    int switches = 0;
    frxEditorEntries().SwitchToCodeWindow = [&](TfrxCustomDesigner*) { ++switches; };
    frxEditorEntries().SetPos = [&](TfrxCustomDesigner*, int x, int y) { carets << QPoint(x, y); };

    // The same editor handles both double-clicks. The first writes the handler and returns true;
    // the second finds it and returns false, but both go to the code window and set the caret.
    auto editor = frxComponentEditors().GetComponentEditor(button, &designer, nullptr);
    EXPECT_TRUE(editor->Edit());
    EXPECT_EQ(button->OnClick, QStringLiteral("Button1OnClick"));
    const int line = frxFindProcLine(*report.ScriptText(), report.ScriptLanguage(), button->OnClick);
    // A negative line means that the handler wasn't found, and the caret position expected below
    // would be meaningless.
    ASSERT_GE(line, 0);
    EXPECT_FALSE(editor->Edit());
    EXPECT_EQ(switches, 2);
    ASSERT_EQ(carets.size(), 2);
    EXPECT_EQ(carets[0].x(), 3);
    // The found line counts from zero and the caret row from one. A header at index 0 is row 1,
    // its opening line row 2 and the blank body row 3, hence the 3 added.
    EXPECT_EQ(carets[1], QPoint(1, line + 3));
}

TEST_F(ComponentEditorsTest, HyperlinkAndFormatCommandsCopyTheDialogsResultToTheSelection)
{
    // The restricted memo3 has to stay unchanged by both commands, while the picture has a
    // hyperlink but isn't a memo, so the format command has to pass over it.
    memo3->SetRestrictions(rfDontModify);
    Select({memo1, memo2, memo3, picture});
    frxEditorEntries().EditHyperlink = [](TfrxCustomDesigner*, TfrxView* view) {
        view->Hyperlink()->SetValue(QStringLiteral("https://example.org"));
        return true;
    };
    EXPECT_TRUE(ClickItem(memo1, Caption("mvHyperlink")));
    for (TfrxView* view : std::initializer_list<TfrxView*>{memo1, memo2, picture})
        EXPECT_EQ(view->Hyperlink()->Value(), QStringLiteral("https://example.org")) << view->Name().toStdString();
    EXPECT_EQ(memo3->Hyperlink()->Value(), QString());

    frxEditorEntries().EditDisplayFormat = [](TfrxCustomDesigner*, TfrxCustomMemoView* memo) {
        memo->Formats()->Add()->SetFormatStr(QStringLiteral("%2.2f"));
        return true;
    };
    EXPECT_TRUE(ClickItem(memo1, Caption("mvFormat")));
    // Stops the test here if the format wasn't copied, because the next line reads item 0.
    ASSERT_EQ(memo2->Formats()->Count(), 1);
    EXPECT_EQ(memo2->Formats()->Items(0)->FormatStr(), QStringLiteral("%2.2f"));
    EXPECT_EQ(memo3->Formats()->Count(), 0);

    // A cancelled dialog changes nothing.
    frxEditorEntries().EditDisplayFormat = [](TfrxCustomDesigner*, TfrxCustomMemoView* memo) {
        // The format is added before the dialog is cancelled, and memo2 must still have just the
        // one from the accepted dialog.
        memo->Formats()->Add();
        return false;
    };
    EXPECT_FALSE(ClickItem(memo1, Caption("mvFormat")));
    EXPECT_EQ(memo2->Formats()->Count(), 1);
}

} // namespace
