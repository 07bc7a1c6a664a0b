/*
 * Drives the report page editor's toolbars, menus and shortcut keys and checks what they do to the
 * objects, the undo buffer and the defaults for new objects. A typical test builds a window, marks
 * a selection, tells the editor about it, then clicks real widgets, so the buttons' own handlers
 * run. The selection lives in three places that must agree: the flag on the object, the window's
 * count and its first selected object. The formatting and extra-tools tests change process-wide
 * settings and put them back at the end. The prepared-page test runs its steps from inside the
 * designer's own event loop.
 */
#include "layout_fixture.h"
#include "platform/graphics/font.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/designer/page/designer_toolbars.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/pickers.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TLayoutWindow;

// Needs a report page to be current, since the result of the cast is dereferenced at once.
TRMReportPageEditor& Editor(TLayoutWindow& w)
{
    return *dynamic_cast<TRMReportPageEditor*>(w.window->PageEditor());
}

// The first view listed becomes the reference object for the palettes. An empty list is allowed
// and gives a count of 0 and no first object.
void Select(TLayoutWindow& w, std::initializer_list<TRMView*> views)
{
    w.window->UnSelectAll();
    for (TRMView* view : views)
        view->Selected = true;
    // Setting the flags does not go through the window, so the count and the first object are
    // written by hand to match them.
    w.window->SelNum = int(views.size());
    w.window->FirstSelected = views.size() > 0 ? *views.begin() : nullptr;
    // As after the user's selection: the toolbars follow it.
    Editor(w).Editor_SelectionChanged(true);
}

void Press(TRMSpeedButton* button)
{
    // A failed assertion only leaves this helper; the calling test carries on with its next check.
    ASSERT_TRUE(button->Widget()->isVisible()) << button->Name().toStdString();
    QTest::mouseClick(button->Widget(), Qt::LeftButton, {}, QPoint(4, 4));
}

// Chooses an entry of a toolbar box as the user does: opens the list and
// clicks the entry.
void Choose(QComboBox* box, const QString& text)
{
    // findText gives -1 for a missing entry, which the assertion stops before it is used as a row.
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->showPopup();
    QAbstractItemView* list = box->view();
    // An entry outside the visible part of the list has a rectangle outside the viewport, and the
    // click would miss it, so the list is scrolled first.
    list->scrollTo(list->model()->index(index, 0));
    const QRect at = list->visualRect(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    // Lets events still waiting in the queue run before the caller checks the result.
    QApplication::processEvents();
}

// The page takes over the band through the unique_ptr; the pointer returned here is for access and
// must not be deleted.
TRMBandPageHeader* AddBand(TLayoutWindow& w, int top, int height)
{
    auto* band = static_cast<TRMBandPageHeader*>(w.page->AddObject(std::make_unique<TRMBandPageHeader>()));
    band->SetName(QStringLiteral("Band1"));
    band->SetspBounds(0, top, 700, height);
    w.window->SetObjectID(band);
    return band;
}

// The palettes' arithmetic, one case per row: a page with its objects, the
// selection (the first one is the reference), one button, and where the
// objects stand afterwards (left, top, width in pixels).
TEST(DesignerToolbars, AlignmentAndSizePalettes)
{
    struct TObj {
        int l, t, w, h;
    };
    // The values index the button array further down, so both lists must keep the same order.
    enum TTarget { kAlignLeft, kHCenter, kHSE, kVSE, kHWCenter, kLeftRight, kWidthMax, kWidthMin };
    // One row is one independent run in a window of its own. Objects are given as left, top, width
    // and height, and the first of them is the reference.
    const struct {
        const char* name;
        int zoom;
        bool grid;
        std::vector<TObj> objects;
        bool withBand;
        TTarget button;
        // Must hold one rectangle per object, in the same order. For equal gaps, objects 40 wide
        // at 0, 100 and 304 span 344 and leave 344 - 120 = 224 free, so the middle one goes to 40
        // + 112 = 152. For vertical spacing, tops 0, 33 and 100 with height 20 leave 60 free, so
        // the middle one goes to 20 + 30 = 50.
        std::vector<QRect> after;
        // True just for left alignment, which takes the band along to the reference's left of 100;
        // centring and spacing leave it at 0.
        bool bandMoves;
        // Position of the object locked against moving and sizing. 99 lies beyond the end of every
        // row's list and so means none.
        unsigned lockedIndex;
    } cases[] = {
        {"align left moves a selected band too", 100, true, {{100, 100, 96, 24}, {200, 220, 40, 24}}, true, kAlignLeft,
         {{100, 100, 96, 24}, {100, 220, 40, 24}}, true, 99},
        {"centring skips bands and snaps the reference too", 100, true, {{100, 100, 96, 24}, {200, 220, 40, 24}}, true, kHCenter,
         {{96, 100, 96, 24}, {128, 220, 40, 24}}, false, 99},
        {"three objects get equal gaps", 100, true, {{0, 10, 40, 20}, {100, 40, 40, 20}, {304, 70, 40, 20}}, true, kHSE,
         {{0, 10, 40, 20}, {152, 40, 40, 20}, {304, 70, 40, 20}}, false, 99},
        {"two objects are not spaced", 100, true, {{0, 10, 40, 20}, {100, 40, 40, 20}}, false, kHSE,
         {{0, 10, 40, 20}, {100, 40, 40, 20}}, false, 99},
        {"spacing orders by number across -10, 9000 and 10000", 100, false,
         {{9000, 10, 10, 20}, {-10, 40, 10, 20}, {10000, 70, 10, 20}}, false, kHSE,
         {{4995, 10, 10, 20}, {-10, 40, 10, 20}, {10000, 70, 10, 20}}, false, 99},
        {"vertical spacing", 100, false, {{10, 0, 40, 20}, {40, 33, 40, 20}, {70, 100, 40, 20}}, false, kVSE,
         {{10, 0, 40, 20}, {40, 50, 40, 20}, {70, 100, 40, 20}}, false, 99},
        {"page centring at 100 %", 100, true, {{100, 100, 96, 24}}, false, kHWCenter, {{322, 100, 96, 24}}, false, 99},
        {"page centring at 150 %", 150, true, {{100, 100, 96, 24}}, false, kHWCenter, {{322, 100, 96, 24}}, false, 99},
        {"edge to edge", 100, true, {{300, 10, 40, 20}, {0, 40, 30, 20}, {100, 70, 50, 20}}, false, kLeftRight,
         {{80, 10, 40, 20}, {0, 40, 30, 20}, {30, 70, 50, 20}}, false, 99},
        {"width to maximum", 100, true, {{0, 10, 40, 20}, {100, 40, 70, 20}, {200, 70, 50, 20}}, false, kWidthMax,
         {{0, 10, 70, 20}, {100, 40, 70, 20}, {200, 70, 70, 20}}, false, 99},
        {"a locked object stays where it is", 100, true, {{100, 100, 96, 24}, {200, 220, 40, 24}}, false, kAlignLeft,
         {{100, 100, 96, 24}, {200, 220, 40, 24}}, false, 1},
        {"a locked object keeps its width", 100, true, {{0, 10, 40, 20}, {100, 40, 70, 20}}, false, kWidthMin,
         {{0, 10, 40, 20}, {100, 40, 70, 20}}, false, 1},
    };
    // In the row ordered by number, the objects at -10, 9000 and 10000 are 10 wide and span 10020,
    // which leaves 9990 free, so the middle one goes to 0 + 4995. Sorted as text, 10000 would come
    // before 9000 and the wrong object would move. Edge to edge works from the left as well:
    // widths 30 and 50 starting at 0 put the next objects at 30 and 80.
    for (const auto& c : cases) {
        TLayoutWindow w(c.zoom);
        w.window->GridOptions.GridAlign = c.grid;
        // Takes the fixture's own memo away, so that the page holds just the objects of the row.
        w.page->DeleteObj(w.memo);
        std::vector<TRMView*> views;
        for (const TObj& o : c.objects)
            views.push_back(w.AddMemo(QStringLiteral("M%1").arg(views.size()), o.l, o.t, o.w, o.h));
        if (c.lockedIndex < views.size())
            views[c.lockedIndex]->SetRestrictions(quint8(1u << rmrtDontMove | 1u << rmrtDontSize));
        // At top 400 the band lies below the objects of the rows that use it and does not overlap
        // them.
        TRMBandPageHeader* band = c.withBand ? AddBand(w, 400, 60) : nullptr;
        w.window->SetCurPage(1);
        // The same steps as in Select, written out because an initializer_list cannot be made from
        // the vector.
        w.window->UnSelectAll();
        for (TRMView* view : views)
            view->Selected = true;
        if (band != nullptr)
            band->Selected = true;
        // The band counts as selected too, even where the button is expected to skip it.
        w.window->SelNum = int(views.size()) + (band != nullptr ? 1 : 0);
        w.window->FirstSelected = views.front();
        TRMReportPageEditor& e = Editor(w);
        e.Editor_SelectionChanged(true);
        // In the order of TTarget.
        TRMSpeedButton* buttons[] = {e.FToolbarAlign->btnAlignLeft,     e.FToolbarAlign->btnAlignHCenter,
                                     e.FToolbarAlign->btnAlignHSE,      e.FToolbarAlign->btnAlignVSE,
                                     e.FToolbarAlign->btnAlignHWCenter, e.FToolbarAlign->btnAlignLeftRight,
                                     e.FToolbarSize->btnSetWidthToMax,  e.FToolbarSize->btnSetWidthToMin};
        Press(buttons[c.button]);
        for (size_t i = 0; i < views.size(); ++i)
            EXPECT_EQ(TLayoutWindow::Bounds(*views[i]), c.after[i]) << c.name << " object " << i;
        if (band != nullptr) {
            EXPECT_EQ(band->spLeft(), c.bandMoves ? 100 : 0) << c.name;
        }
    }
}

// The size palette does nothing when the reference is a band.
TEST(DesignerToolbars, WidthToMinimumWithABandFirstDoesNothing)
{
    // The smallest width here is 30, so without the rule for bands the memo would shrink from 96
    // and the band from 700. The empty undo buffer shows that the click did not record a step
    // either.
    TLayoutWindow w;
    TRMMemoView* second = w.AddMemo("Memo2", 10, 10, 30, 20);
    TRMBandPageHeader* band = AddBand(w, 400, 60);
    Select(w, {band, w.memo, second});
    Press(Editor(w).FToolbarSize->btnSetWidthToMin);
    EXPECT_EQ(w.memo->spWidth(), 96);
    EXPECT_EQ(band->spWidth(), 700);
    EXPECT_EQ(w.window->UndoBuffer.Length(), 0);
}

TEST(DesignerToolbars, BorderToolbarShowsTheSelection)
{
    TLayoutWindow w;
    TRMMemoView* second = w.AddMemo("Memo2", 10, 10, 30, 20);
    // Only the top and left lines are switched on, and the top one gets its own colour and width,
    // so the toolbar has distinct values to show.
    w.memo->TopFrame()->SetVisible(true);
    w.memo->TopFrame()->SetColor(platform::clRed);
    w.memo->TopFrame()->SetnmWidth(RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, 2));
    w.memo->LeftFrame()->SetVisible(true);
    w.memo->SetFillColor(platform::clYellow);
    TRMToolbarBorder& border = *Editor(w).FToolbarBorder;

    Select(w, {w.memo});
    Editor(w).Editor_SelectionChanged(true);
    EXPECT_TRUE(border.btnFrameTop->Down());
    EXPECT_TRUE(border.btnFrameLeft->Down());
    EXPECT_FALSE(border.btnFrameBottom->Down());
    EXPECT_FALSE(border.btnFrameRight->Down());
    EXPECT_EQ(border.FBtnBackColor->CurrentColor(), platform::clYellow);
    EXPECT_EQ(border.FBtnFrameColor->CurrentColor(), platform::clRed);
    EXPECT_EQ(border.FCmbFrameWidth->currentText(), "2");

    // With two objects selected the toolbar does not show the first one's frame: its top and left
    // buttons come up, the fill colour reads 0 and the width 1. The frame colour stays red.
    Select(w, {w.memo, second});
    Editor(w).Editor_SelectionChanged(true);
    EXPECT_FALSE(border.btnFrameTop->Down());
    EXPECT_FALSE(border.btnFrameLeft->Down());
    EXPECT_EQ(border.FBtnBackColor->CurrentColor(), 0);
    EXPECT_EQ(border.FBtnFrameColor->CurrentColor(), platform::clRed);
    EXPECT_EQ(border.FCmbFrameWidth->currentText(), "1");

    // Pressed by hand as a marker: if an empty selection refreshed the toolbar, the button would
    // not be certain to stay down.
    border.btnFrameTop->SetDown(true);
    Select(w, {});
    Editor(w).Editor_SelectionChanged(true);
    EXPECT_TRUE(border.btnFrameTop->Down());
}

TEST(DesignerToolbars, FontSizeListFollowsTheDefaultFont)
{
    // The Chinese list has 13 entries more than the other one, and both end with 72. The place of
    // an entry counts: the formatting test expects the one at 9 to give the named size 9.
    const QStringList chinese = TRMToolbarEdit::FontSizeItems(QStringLiteral("宋体"));
    ASSERT_EQ(chinese.size(), 32);
    EXPECT_EQ(chinese.first(), "初号");
    EXPECT_EQ(chinese.at(9), "小四");
    EXPECT_EQ(chinese.last(), "72");
    const QStringList other = TRMToolbarEdit::FontSizeItems(QStringLiteral("Noto Sans"));
    ASSERT_EQ(other.size(), 19);
    EXPECT_EQ(other.first(), "5");
    EXPECT_EQ(other.last(), "72");
}

// Text and border controls reach the formatting with their tags: each
// click is one undo step on every selected object that is not a band, and
// new text objects take the value.
TEST(DesignerToolbars, FormattingClicksSetTheSelection)
{
    // The clicks below also change the process-wide defaults, so a copy is kept and put back at
    // the end for later tests.
    const TRMNewObjectDefaults saved = RMNewObjectDefaults();
    TLayoutWindow w;
    TRMMemoView* second = w.AddMemo("Memo2", 10, 10, 30, 20);
    TRMBandPageHeader* band = AddBand(w, 400, 60);
    Select(w, {w.memo, second, band});
    TRMReportPageEditor& e = Editor(w);
    // The later counts are relative to this one, so steps recorded while the window was set up do
    // not matter.
    const int steps = w.window->UndoBuffer.Length();

    Press(e.FToolbarEdit->btnFontBold);
    EXPECT_TRUE(w.memo->Font()->Style() & platform::fsBold);
    EXPECT_TRUE(second->Font()->Style() & platform::fsBold);
    EXPECT_TRUE(w.window->Modified());
    EXPECT_EQ(w.window->UndoBuffer.Length(), steps + 1);
    EXPECT_EQ(RMNewObjectDefaults().FontStyle, platform::fsBold);

    // The size box must hold the Chinese named sizes for this entry to be found.
    Choose(e.FToolbarEdit->FcmbFontSize, QStringLiteral("小四"));
    EXPECT_EQ(w.memo->Font()->Height(), RMNamedFontSize(9));
    EXPECT_EQ(w.window->UndoBuffer.Length(), steps + 2);

    Press(e.FToolbarEdit->btnHRight);
    EXPECT_EQ(second->HAlign(), TRMHAlign::rmhRight);

    Press(e.FToolbarBorder->btnSetFrame);
    for (TRMView* view : std::initializer_list<TRMView*>{w.memo, second})
        for (TRMFrameLine* line : {view->LeftFrame(), view->TopFrame(), view->RightFrame(), view->BottomFrame()})
            EXPECT_TRUE(line->Visible());
    // The band is selected as well, yet its frame stays off.
    EXPECT_FALSE(band->TopFrame()->Visible());

    Choose(e.FToolbarBorder->FCmbFrameWidth, QStringLiteral("1.5"));
    EXPECT_EQ(second->BottomFrame()->nmWidth(), RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, 1.5));
    EXPECT_EQ(RMNewObjectDefaults().FrameWidth, second->BottomFrame()->nmWidth());
    // Bold, size, right alignment, frame and width make five steps, although two objects changed.
    EXPECT_EQ(w.window->UndoBuffer.Length(), steps + 5);

    // Takes back the last step alone, so the width falls from 1.5 to 1 pixel on the second memo
    // too.
    w.window->Undo();
    EXPECT_EQ(second->BottomFrame()->nmWidth(), RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, 1));
    RMNewObjectDefaults() = saved;
}

// A field or an expression from the extra tools goes into the selected
// text as one undo step and marks the designer modified; on the script
// tab the field goes in as script code.
TEST(DesignerToolbars, ExtraToolsFillTheSelectedTexts)
{
    const TRMDesignerEntries saved = RMDesignerEntries();
    TLayoutWindow w;
    TRMMemoView* second = w.AddMemo("Memo2", 10, 10, 30, 20);
    const QString first = w.memo->Memo()->Text();
    Select(w, {second});
    // Starts from an unmodified window, so the flag checked after the click must come from the
    // insertion.
    w.window->SetModified(false);
    QString field = QStringLiteral("A.\"qty\"");
    // Stands in for the fields dialog and answers OK without showing one. It captures the variable
    // by reference, so a later change of field reaches the same hook; the saved entries must
    // therefore be restored before field goes out of scope.
    RMDesignerEntries().FieldsDialog = [&field](TRMReport&, TRMFieldChoice& choice) {
        choice.SelectedField = field;
        return int(platform::mrOk);
    };
    RMDesignerEntries().ExpressionBuilder = [](TRMReport&, QString& expression, bool&) {
        expression = QStringLiteral("[A.\"qty\"]*2");
        return true;
    };
    TRMReportPageEditor& e = Editor(w);
    const int steps = w.window->UndoBuffer.Length();
    Press(e.FToolbarAddinTools->BtnDBField);
    // The first memo is not selected and keeps its text.
    EXPECT_EQ(w.memo->Memo()->Text(), first);
    EXPECT_EQ(second->Memo()->Text().trimmed(), "[A.\"qty\"]");
    EXPECT_TRUE(second->DBFieldOnly());
    EXPECT_TRUE(w.window->Modified());
    EXPECT_EQ(w.window->UndoBuffer.Length(), steps + 1);

    // The expression is put in brackets as a whole, even though it contains a bracketed field
    // already. The text is then no longer a lone field, and DBFieldOnly turns false.
    Press(e.FToolbarAddinTools->btnExpression);
    EXPECT_EQ(second->Memo()->Text().trimmed(), "[[A.\"qty\"]*2]");
    EXPECT_FALSE(second->DBFieldOnly());
    EXPECT_EQ(w.window->UndoBuffer.Length(), steps + 2);
    w.window->Undo();
    EXPECT_EQ(second->Memo()->Text().trimmed(), "[A.\"qty\"]");

    // The single quote in the name checks the quoting: inside a script string it has to be
    // doubled, so O'Brien becomes O''Brien.
    field = QStringLiteral("A.\"O'Brien\"");
    w.window->SetEditorScriptText(QStringLiteral("begin\nend."));
    // Tab 0 is the script, which sends the same button to the script text instead of the selected
    // memo.
    w.window->FTab1->setCurrentIndex(0);
    Press(e.FToolbarAddinTools->BtnDBField);
    EXPECT_TRUE(w.window->GetEditorScriptText().contains("GetValue('A.\"O''Brien\"')"))
        << w.window->GetEditorScriptText().toStdString();
    RMDesignerEntries() = saved;
}

} // namespace

namespace {

using namespace zivurozuzidev;

// A prepared page holding one memo with text, written as a build writes it.
void AddPreparedPage(TRMReport& report, TRMReportPage* definition, const QString& text)
{
    TRMEndPage* page = report.EndPages()->Add(definition);
    TRMMemoView memo;
    memo.NeedCreateName = false;
    memo.SetspBounds(10, 10, 100, 20);
    memo.Memo()->SetText(text);
    memo.SetMemo1(memo.Memo());
    memo.StreamMode = TRMStreamMode::rmsmPrinting;
    // The type byte goes before the object's own data, so these two writes must keep their order.
    RMWriteByte(page->EndPageStream(), memo.Typ);
    memo.SaveToStream(page->EndPageStream());
}

QString PreparedText(TRMReport& report, int index)
{
    TRMEndPage* page = report.EndPages()->Pages(index);
    // Drops objects already loaded, so that the text below is read from the page's stream and not
    // from an earlier load.
    page->RemoveCachePage();
    page->StreamToObjects(&report, false);
    const QString text = page->Page()->Count() > 0
                             ? static_cast<TRMView*>(page->Page()->Objects(0))->Memo()->Text().trimmed()
                             : QString();
    // The text has been copied out by now, so the loaded objects can go.
    page->RemoveCachePage();
    return text;
}

// The prepared-page toolbar walks a three-page report opened for editing:
// numbers typed, the four buttons, and the save question answered Yes, No
// and Cancel, or skipped by auto-save; kept edits go into the pages, also
// those of the page shown when the designer closes.
TEST(DesignerToolbars, PreparedPagesAreWalkedAndWrittenBack)
{
    platform::TComponent owner(nullptr);
    auto* report = new TRMReport(&owner);
    auto* definition = static_cast<TRMReportPage*>(report->Pages().Add(
        std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    definition->SetName(QStringLiteral("Page1"));
    for (const char* text : {"p1", "p2", "p3"})
        AddPreparedPage(*report, definition, QString::fromLatin1(text));
    // Set to true so that the check for false after editing proves a change.
    report->CanRebuild = true;
    zzdesigner::TPromptScope prompts;
    bool walked = false;
    // EditPreparedReport returns after the designer has closed, so the steps are queued before the
    // call and run inside its event loop. The locals captured by reference outlive that loop.
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TRMDesignerForm*>(RMCurrentDesigner());
        ASSERT_NE(form, nullptr);
        auto* editor = dynamic_cast<TRMReportPageEditor*>(form->PageEditor());
        ASSERT_NE(editor, nullptr);
        TRMToolbarModifyPrepared* bar = editor->FToolbarModifyPrepared;
        ASSERT_NE(bar, nullptr);
        // The page being edited is page 0 of the designer's report, whichever prepared page it
        // came from.
        const auto shown = [form] {
            TRMCustomPage* page = form->Report()->Pages().Pages(0);
            return page != nullptr && page->Count() > 0
                       ? static_cast<TRMView*>(page->Objects(0))->Memo()->Text().trimmed()
                       : QString();
        };
        // Writing the text directly bypasses the designer, so the modified flag is set by hand;
        // the save question depends on it.
        const auto edit = [form](const QString& text) {
            static_cast<TRMView*>(form->Report()->Pages().Pages(0)->Objects(0))->Memo()->SetText(text);
            form->SetModified(true);
        };
        // The old number is selected first so that typing replaces it; Return makes the bar act on
        // it.
        const auto type = [bar](const QString& text) {
            bar->Edit1->selectAll();
            QTest::keyClicks(bar->Edit1, text);
            QTest::keyClick(bar->Edit1, Qt::Key_Return);
        };
        EXPECT_EQ(bar->Edit1->text(), "1");
        EXPECT_EQ(shown(), "p1");

        // Yes keeps the edit and moves on. That it was really written shows later, when page 1 is
        // visited again and reads "edited".
        edit(QStringLiteral("edited"));
        prompts->answers = {platform::IDYES};
        Press(bar->btnModifyPreviedNext);
        EXPECT_EQ(shown(), "p2");
        EXPECT_EQ(bar->Edit1->text(), "2");
        EXPECT_FALSE(form->Modified());

        // A number past the end goes to the last page, so 999 gives 3. Text that is not a number
        // leaves the page and the box as they were.
        type(QStringLiteral("999"));
        EXPECT_EQ(shown(), "p3");
        EXPECT_EQ(bar->Edit1->text(), "3");
        type(QStringLiteral("abc"));
        EXPECT_EQ(bar->Edit1->text(), "3");

        edit(QStringLiteral("dropped"));
        prompts->answers = {platform::IDCANCEL};
        Press(bar->btnModifyPreviedFirst);
        EXPECT_EQ(shown(), "dropped") << "Cancel keeps the page and its edits";
        EXPECT_EQ(bar->Edit1->text(), "3");
        // No drops the edit and still moves: page 3 reads "p3" again when it is next shown.
        prompts->answers = {platform::IDNO};
        Press(bar->btnModifyPreviedPrev);
        EXPECT_EQ(shown(), "p2");

        Press(bar->btnAutoSave);
        EXPECT_TRUE(form->AutoSave);
        edit(QStringLiteral("auto"));
        Press(bar->btnModifyPreviedLast);
        EXPECT_EQ(shown(), "p3");
        type(QStringLiteral("1"));
        EXPECT_EQ(shown(), "edited");
        // The three boxes are the Yes, Cancel and No above; the moves under auto-save did not add
        // one.
        EXPECT_EQ(prompts->boxes.size(), 3);
        // Closing with auto-save keeps the page shown.
        edit(QStringLiteral("closed"));
        // Set last, so the check after the call fails if the steps stopped early or did not run.
        walked = true;
        form->close();
    });
    EXPECT_TRUE(report->EditPreparedReport(0));
    EXPECT_TRUE(walked);
    EXPECT_FALSE(report->CanRebuild);
    // Page 1 was kept twice, and the text from closing replaces "edited".
    EXPECT_EQ(PreparedText(*report, 0), "closed");
    EXPECT_EQ(PreparedText(*report, 1), "auto");
    EXPECT_EQ(PreparedText(*report, 2), "p3");
}

} // namespace

namespace {

using namespace zivurozuzidev;

// The editor's Edit and Tools menus stand in the window's menu by their
// groups: Edit after File, Tools after Report; the tools-bar items show and
// hide the toolbars.
TEST(DesignerToolbars, EditAndToolsMenus)
{
    zzdesigner::TLayoutWindow w;
    auto& e = *dynamic_cast<TRMReportPageEditor*>(w.window->PageEditor());
    QStringList order;
    for (QAction* action : w.window->menuBar()->actions())
        order << action->objectName();
    EXPECT_EQ(order, QStringList({"FBarFile", "barEdit", "FBarReport", "barTools", "FBarHelp"}));
    QAction* text = nullptr;
    for (QAction* action : e.padSetToolbar->SubMenu()->actions())
        if (action->objectName() == QLatin1String("Pan3"))
            text = action;
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(e.FToolbarEdit->Bar()->isVisible());
    // The menu is not opened here, so its signal is sent by hand to bring the check marks up to
    // date.
    emit e.padSetToolbar->SubMenu()->aboutToShow();
    EXPECT_TRUE(text->isChecked());
    text->trigger();
    EXPECT_FALSE(e.FToolbarEdit->Bar()->isVisible());
    text->trigger();
    EXPECT_TRUE(e.FToolbarEdit->Bar()->isVisible());
}

} // namespace

namespace {

using namespace zivurozuzidev;

// Ctrl+B, Ctrl+I and Ctrl+U switch the one selected text's style through
// the text toolbar; Ctrl+F and Ctrl+D frame it or take its frame away.
TEST(DesignerToolbars, FormattingKeys)
{
    zzdesigner::TLayoutWindow w;
    Select(w, {w.memo});
    auto& e = *dynamic_cast<TRMReportPageEditor*>(w.window->PageEditor());
    // Calls the editor's key handler directly, so the test does not depend on the window having
    // the keyboard focus.
    const auto key = [&](quint16 k) { e.Editor_KeyDown(w.window.get(), k, platform::ssCtrl); };
    key('B');
    EXPECT_TRUE(w.memo->Font()->Style() & platform::fsBold);
    EXPECT_TRUE(e.FToolbarEdit->btnFontBold->Down());
    // The same key again takes the style off, so the first press must start from a memo that is
    // not bold.
    key('B');
    EXPECT_FALSE(w.memo->Font()->Style() & platform::fsBold);
    key('U');
    EXPECT_TRUE(w.memo->Font()->Style() & platform::fsUnderline);
    key('F');
    EXPECT_TRUE(w.memo->LeftFrame()->Visible());
    EXPECT_TRUE(w.memo->BottomFrame()->Visible());
    key('D');
    EXPECT_FALSE(w.memo->LeftFrame()->Visible());
    EXPECT_FALSE(w.memo->TopFrame()->Visible());
}

} // namespace
