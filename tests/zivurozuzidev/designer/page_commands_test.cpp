/*
 * Drives the page designer through its window, page editor and inspector, then checks the page's
 * objects, the clipboard's bytes, the undo buffer and the message boxes. Each test builds a
 * TLayoutWindow whose page starts with one memo, Memo1, at 100,100 and 96 by 24 in size. Objects
 * are picked either by setting their flags through Select or by real mouse clicks, and then a
 * command is called or a key is sent. The clipboard belongs to the whole process, so bytes copied
 * in one window can be pasted into another after the first is gone. Tests that expect message
 * boxes open a TPromptScope before the window.
 */
#include "layout_fixture.h"
#include "platform/runtime/streams.h"
#include "platform/widgets/control_events.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/designer/page/clipboard_stream.h"
#include "zivurozuzidev/designer/page/page_order.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/inspector/property_inspector.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/designer/window/designer_component.h"

#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <functional>
#include <QMenu>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TLayoutWindow;

// Holds only while the window's current page editor is a TRMReportPageEditor. The reference points
// into the window and must not be used after w is gone.
TRMReportPageEditor& Editor(TLayoutWindow& w)
{
    return *dynamic_cast<TRMReportPageEditor*>(w.window->PageEditor());
}

// Sets the selection directly on the objects and tells nobody. A test that needs the inspector to
// follow has to call Editor_SelectionChanged itself afterwards.
void Select(TLayoutWindow& w, std::initializer_list<TRMView*> views)
{
    // The loop below only switches flags on, so without this an earlier selection would stay
    // marked and SelNum would count too few.
    w.window->UnSelectAll();
    for (TRMView* view : views)
        view->Selected = true;
    // The count is kept apart from the Selected flags, so it has to be set in step with them by
    // hand.
    w.window->SelNum = int(views.size());
}

void PutOnClipboard(const QByteArray& bytes)
{
    // No delete is needed: the clipboard takes ownership of the mime data in setMimeData.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(RMDesignerClipboardMimeType), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

// Lists the names in the page's own object order, which is what the drawing order and undo checks
// compare.
QStringList Names(TRMCustomPage& page)
{
    QStringList names;
    for (int i = 0; i < page.Count(); ++i)
        names << page.Objects(i)->Name();
    return names;
}

// The handler takes the key by reference and may change it. Here that change is lost, so the test
// that looks at it calls Editor_KeyDown with a variable of its own.
void Key(TLayoutWindow& w, quint16 key, platform::TShiftState shift = 0)
{
    Editor(w).Editor_KeyDown(w.window.get(), key, shift);
}

// The clipboard holds a count, then per object its kind, its class name and
// its own design record.
TEST(DesignerClipboard, TheStreamLaysOutCountKindClassAndRecord)
{
    TLayoutWindow w;
    TRMMemoView* second = w.AddMemo("Memo2", 10, 10, 30, 20);
    auto* band = static_cast<TRMBandMasterData*>(w.page->AddObject(std::make_unique<TRMBandMasterData>()));
    band->SetName("MasterData1");
    band->SetspBounds(0, 300, 700, 40);
    // The three are named in the order in which they stand on the page, and the expected bytes
    // below are built in that same order.
    Select(w, {w.memo, second, band});
    Editor(w).Editor_BtnCopyClick(nullptr);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat("QKD_ZivuroZuzidev"));

    // The count 3 takes four bytes, lowest first. The explicit size is needed because a plain
    // string constructor would stop at the first zero and keep one byte.
    QByteArray expected("\x03\x00\x00\x00", 4);
    for (TRMView* view : std::vector<TRMView*>{w.memo, second, band}) {
        expected += char(view->Typ);
        const QString name = view->ClassName();
        // The length counts the name's characters plus 2, not bytes. A four-letter name gives 6,
        // stored as 06 00, and its text then takes eight bytes.
        const quint16 length = quint16(name.size() + 2);
        expected += char(length & 0xFF);
        expected += char(length >> 8);
        expected += "\xFF\xFF";
        // Each character is written as two bytes, low byte first, so an ASCII letter is followed
        // by a zero.
        for (const QChar c : name) {
            expected += char(c.unicode() & 0xFF);
            expected += char(c.unicode() >> 8);
        }
        // The record comes from the object itself, so this test fixes the framing around the
        // records and not the layout inside them.
        platform::TMemoryStream record;
        view->SaveToStream(record);
        expected += record.Bytes();
    }
    // Whole arrays are compared, so anything written after the last record would fail too.
    EXPECT_EQ(data->data("QKD_ZivuroZuzidev"), expected);
}

// Bytes another program put under the format paste nothing and say so.
TEST(DesignerClipboard, DamagedDataPastesNothing)
{
    // Taken from a real copy of one memo, so that the damaged variants below differ from valid
    // data only in the damage.
    QByteArray good;
    {
        TLayoutWindow w;
        Select(w, {w.memo});
        Editor(w).Editor_BtnCopyClick(nullptr);
        good = QGuiApplication::clipboard()->mimeData()->data("QKD_ZivuroZuzidev");
    }
    // Count 1, a kind byte, the length 6 for four characters, FF FF and eight bytes of text: 4 + 1
    // + 2 + 2 + 8 = 17. The size is given because the data holds zeros.
    QByteArray unknownClass("\x01\x00\x00\x00\x64\x06\x00\xFF\xFF" "N\0o\0p\0e\0", 17);
    QByteArray moreThanThere = good;
    // Changes the low byte of the count from 1 to 2 while only one record follows, so the reader
    // runs out of data at the second.
    moreThanThere[0] = 2;
    // The first case promises 65535 objects with one byte behind the count; the second count reads
    // as -1 when taken as a signed number. The name serves only to tell the cases apart in a
    // failure.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"count larger than the bytes", QByteArray("\xFF\xFF\x00\x00\x00", 5)},
        {"negative count", QByteArray("\xFF\xFF\xFF\xFF", 4)},
        {"unknown kind", QByteArray("\x01\x00\x00\x00\x2A\x00\x00", 7)},
        {"unknown add-in class", unknownClass},
        {"record cut short", good.left(good.size() - 5)},
        {"a second record promised", moreThanThere},
        {"bytes left over", good + QByteArray("\x00", 1)},
        {"too short for a count", QByteArray("\x01", 1)},
    };
    for (const auto& c : cases) {
        // The reader reports damage by throwing. The paste below goes through the editor, which
        // has to turn the same damage into a message and leave the page as it was.
        EXPECT_THROW(RMReadClipboardStream(c.bytes), platform::EReadError) << c.name;
        // Opened anew for each case, so the box counted below can only come from this paste.
        zzdesigner::TPromptScope prompts;
        TLayoutWindow w;
        const int before = w.page->Count();
        PutOnClipboard(c.bytes);
        Editor(w).PasteAt(QPoint(300, 300));
        EXPECT_EQ(w.page->Count(), before) << c.name;
        ASSERT_EQ(prompts->boxes.size(), 1) << c.name;
        EXPECT_TRUE(prompts->boxes[0].contains("未粘贴")) << c.name;
        // A refused paste must not leave an undo step that would do nothing.
        EXPECT_EQ(w.window->UndoBuffer.Length(), 0) << c.name;
    }
    // The counter-check: the undamaged bytes are accepted and give one object, so the failures
    // above come from the damage.
    EXPECT_EQ(RMReadClipboardStream(good).size(), 1u);
}

// The group's top-left lands on the pointer, snapped, at any zoom; names
// already used are replaced, and objects the page may not hold stay out.
TEST(DesignerClipboard, PasteLandsOnThePointerAndKeepsWhatThePageMayHold)
{
    zzdesigner::TPromptScope prompts;
    QByteArray copied;
    {
        TLayoutWindow w;
        auto* header = static_cast<TRMBandPageHeader*>(w.page->AddObject(std::make_unique<TRMBandPageHeader>()));
        header->SetName("PageHeader1");
        header->SetspBounds(0, 0, 700, 40);
        // Lies 40 right of and 20 below Memo1, an offset the expected places below depend on.
        TRMMemoView* second = w.AddMemo("Memo2", 140, 120, 30, 20);
        // Copied along with the two memos but missing from the page after the paste: the count
        // expected there is 3, the window's own memo plus two.
        auto* sub = static_cast<TRMSubReportView*>(w.page->AddObject(std::make_unique<TRMSubReportView>()));
        sub->SetName("SubReport1");
        sub->SetspBounds(150, 150, 50, 50);
        Select(w, {w.memo, second, sub});
        Editor(w).Editor_BtnCopyClick(nullptr);
        copied = QGuiApplication::clipboard()->mimeData()->data("QKD_ZivuroZuzidev");
        Select(w, {header});
        Editor(w).Editor_BtnCopyClick(nullptr);
        const QByteArray withHeader = QGuiApplication::clipboard()->mimeData()->data("QKD_ZivuroZuzidev");
        // A second page header is dropped.
        PutOnClipboard(withHeader);
        const int before = w.page->Count();
        // The page already has its page header, so the pasted one is left out.
        Editor(w).PasteAt(QPoint(10, 500));
        EXPECT_EQ(w.page->Count(), before);
        // Leaving an object out is not an error, so no box appears, unlike with damaged data.
        EXPECT_TRUE(prompts->boxes.isEmpty()) << prompts->boxes.join("\n").toStdString();
    }
    // The places fit a grid of 8. At 100 percent the pointer 203,301 rounds to 200,304; the second
    // memo, 40 and 20 further at 243,321, rounds to 240,320. At 150 percent the pointer is first
    // divided by 1.5, so 303,451 becomes about 202,301 and gives the same result.
    const struct {
        int zoom;
        QPoint at;
        QRect first, second;
    } cases[] = {
        {100, QPoint(203, 301), QRect(200, 304, 96, 24), QRect(240, 320, 30, 20)},
        {150, QPoint(303, 451), QRect(200, 304, 96, 24), QRect(240, 320, 30, 20)},
    };
    for (const auto& c : cases) {
        TLayoutWindow w(c.zoom);
        PutOnClipboard(copied);
        Editor(w).PasteAt(c.at);
        // Must hold before objects 1 and 2 are fetched, so it ends the test rather than going on.
        ASSERT_EQ(w.page->Count(), 3) << c.zoom << prompts->boxes.join("\n").toStdString();
        // Object 0 is the window's own memo. The pasted ones follow it in the order in which they
        // were copied.
        auto* first = static_cast<TRMView*>(w.page->Objects(1));
        auto* second = static_cast<TRMView*>(w.page->Objects(2));
        EXPECT_EQ(TLayoutWindow::Bounds(*first), c.first) << c.zoom;
        EXPECT_EQ(TLayoutWindow::Bounds(*second), c.second) << c.zoom;
        // The copied Memo1 meets a Memo1 already on this page. removeDuplicates returns how many
        // entries it took out, so 0 means that every name is unique.
        QStringList names = Names(*w.page);
        EXPECT_EQ(names.removeDuplicates(), 0) << names.join(",").toStdString();
        EXPECT_TRUE(first->Selected && second->Selected);
        EXPECT_EQ(w.window->SelNum, 2);
        // The whole paste is one step, however many objects it brought, so the single Undo below
        // removes both and Redo brings both back.
        EXPECT_EQ(w.window->UndoBuffer.Length(), 1);
        w.window->Undo();
        EXPECT_EQ(Names(*w.page), QStringList{"Memo1"});
        w.window->Redo();
        EXPECT_EQ(w.page->Count(), 3);
    }
}

// Bring to front keeps the moved objects' order at the end, bands stay
// first; send to back puts them first after the bands; undo restores.
TEST(PageCommands, DrawingOrderCommands)
{
    TLayoutWindow w;
    TRMMemoView* b = w.AddMemo("B", 0, 0, 10, 10);
    w.AddMemo("C", 0, 0, 10, 10);
    auto* band = static_cast<TRMBandMasterData*>(w.page->AddObject(std::make_unique<TRMBandMasterData>()));
    band->SetName("Band");
    // The band was added last; this moves it ahead of the memos, the order from which the commands
    // below start.
    RMSendBandsToDown(*w.page);
    w.window->SetObjectsID();
    ASSERT_EQ(Names(*w.page), (QStringList{"Band", "Memo1", "B", "C"}));
    // The band is selected as well, to show that the command leaves it in front of the memos.
    // Memo1 and B go behind C and keep their order between them.
    Select(w, {w.memo, b, band});
    Editor(w).Editor_btnBringtoFrontClick(nullptr);
    EXPECT_EQ(Names(*w.page), (QStringList{"Band", "C", "Memo1", "B"}));
    // Only B moves now: from Band, C, Memo1, B it goes to the place right after the band.
    Select(w, {b});
    Editor(w).Editor_btnSendtoBackClick(nullptr);
    EXPECT_EQ(Names(*w.page), (QStringList{"Band", "B", "C", "Memo1"}));
    // Two undos for two commands, as each recorded one step.
    w.window->Undo();
    w.window->Undo();
    EXPECT_EQ(Names(*w.page), (QStringList{"Band", "Memo1", "B", "C"}));
}

// Keys: Ctrl+arrow moves by a grid step, Shift+arrow resizes and never
// below zero, a plain arrow selects the nearest object that way, Delete
// deletes, Esc disarms the tool.
TEST(PageCommands, KeysMoveResizeAndWalk)
{
    TLayoutWindow w;
    TRMMemoView* right = w.AddMemo("Right", 300, 90, 40, 20);
    TRMMemoView* below = w.AddMemo("Below", 100, 300, 40, 20);
    Select(w, {w.memo});
    // The step is added to the place without rounding it to a grid line: 100 + 8 = 108, although
    // 108 is no multiple of 8.
    Key(w, platform::VK_RIGHT, platform::ssCtrl);
    EXPECT_EQ(TLayoutWindow::Bounds(*w.memo), QRect(108, 100, 96, 24));
    // Shift+Down adds the step to the height, 24 + 8 = 32, and leaves the top edge where it is.
    Key(w, platform::VK_DOWN, platform::ssShift);
    EXPECT_EQ(TLayoutWindow::Bounds(*w.memo), QRect(108, 100, 96, 32));
    EXPECT_EQ(w.window->UndoBuffer.Length(), 2);

    // With alignment off the step is a single unit, which is why the width below goes from 0 to 1.
    w.window->GridOptions.GridAlign = false;
    TRMMemoView* thin = w.AddMemo("Thin", 50, 500, 0, 10);
    Select(w, {thin});
    // The memo starts with no width, so taking one more unit away would make it negative; it has
    // to stay at 0.
    Key(w, platform::VK_LEFT, platform::ssShift);
    EXPECT_EQ(thin->spWidth(), 0);
    Key(w, platform::VK_RIGHT, platform::ssShift);
    EXPECT_EQ(thin->spWidth(), 1);

    Select(w, {w.memo});
    Key(w, platform::VK_RIGHT);
    EXPECT_TRUE(right->Selected);
    EXPECT_FALSE(w.memo->Selected);
    Select(w, {w.memo});
    Key(w, platform::VK_DOWN);
    EXPECT_TRUE(below->Selected);
    // No object lies to the right of this one, so the key finds no neighbour and the selection has
    // to stay.
    Select(w, {right});
    Key(w, platform::VK_RIGHT);
    EXPECT_TRUE(right->Selected);

    Select(w, {right});
    // A variable of its own, as the handler sets the key to 0 once it has used it.
    quint16 key = platform::VK_DELETE;
    Editor(w).Editor_KeyDown(w.window.get(), key, 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(w.page->FindObject("Right"), nullptr);

    // Index 0 stands for an armed tool and -1 for none.
    w.Surface()->FSelectedObjIndex = 0;
    Key(w, platform::VK_ESCAPE);
    EXPECT_EQ(w.Surface()->FSelectedObjIndex, -1);
}

// The window's key preview brings copy and paste to the page: Ctrl+C, then
// Ctrl+V with the pointer away from the page.
TEST(PageCommands, CopyAndPasteByKeys)
{
    TLayoutWindow w;
    // The window has to see keys sent to the surface, and an application-wide filter gets them
    // before the surface does.
    qApp->installEventFilter(w.window.get());
    Select(w, {w.memo});
    QTest::keyClick(w.Surface(), Qt::Key_C, Qt::ControlModifier);
    // Puts the pointer outside the window, so the paste has no place on the page to aim at and
    // goes to the left edge instead.
    QCursor::setPos(w.window->mapToGlobal(QPoint(-50, -50)));
    QTest::keyClick(w.Surface(), Qt::Key_V, Qt::ControlModifier);
    // Removed before the ASSERT, which leaves the test when it fails, so that no path leaves the
    // filter installed.
    qApp->removeEventFilter(w.window.get());
    ASSERT_EQ(w.page->Count(), 2);
    EXPECT_EQ(static_cast<TRMView*>(w.page->Objects(1))->spLeft(), 0);
}

// Snapping to the grid rounds places and sizes to the nearest line.
TEST(PageCommands, SnapToGrid)
{
    TLayoutWindow w;
    TRMMemoView* odd = w.AddMemo("Odd", 13, 11, 29, 20);
    Select(w, {odd});
    Editor(w).Editor_SetObjectsToAlign();
    // On a grid of 8, 13 goes to 16, 11 to 8 and 29 to 32. The height 20 lies exactly halfway
    // between 16 and 24 and goes down to 16.
    EXPECT_EQ(TLayoutWindow::Bounds(*odd), QRect(16, 8, 32, 16));
    w.window->Undo();
    EXPECT_EQ(TLayoutWindow::Bounds(*odd), QRect(13, 11, 29, 20));
}

// The last report page stays, with a word why; a third page goes on Yes.
TEST(PageCommands, PageDeletion)
{
    zzdesigner::TPromptScope prompts;
    TLayoutWindow w;
    Editor(w).Editor_BtnDeletePageClick(nullptr);
    // The report starts with two pages, and the refusal leaves both.
    EXPECT_EQ(w.report->Pages().Count(), 2);
    ASSERT_EQ(prompts->boxes.size(), 1);
    EXPECT_TRUE(prompts->boxes[0].contains("不能删除"));

    w.report->AddReportPage()->SetName("P2");
    // The page was added to the report behind the window's back, so the tabs are rebuilt before
    // the window is sent to it. Index 2 is the third page.
    w.window->SetPageTabs();
    w.window->SetCurPage(2);
    // Sets the reply to the next question; No has to leave all three pages.
    prompts->answers = {platform::IDNO};
    Editor(w).Editor_BtnDeletePageClick(nullptr);
    EXPECT_EQ(w.report->Pages().Count(), 3);
    prompts->answers = {platform::IDYES};
    Editor(w).Editor_BtnDeletePageClick(nullptr);
    EXPECT_EQ(w.report->Pages().Count(), 2);
    EXPECT_EQ(prompts->boxes.last(), "确认|删除该页吗?");
    // Two pages are left, and the script has a tab of its own, which makes three.
    EXPECT_EQ(w.window->FTab1->count(), 3);
}

// Locking forbids moving and sizing; unlocking allows them again.
TEST(PageCommands, LockControls)
{
    TLayoutWindow w;
    TRMDesigner component(nullptr);
    Editor(w).SetControlsLocked(true);
    EXPECT_TRUE(Editor(w).ControlsLocked());
    // With alignment off the drag arrives exactly: 30 right and 20 down takes 100,100 to 130,120.
    w.window->GridOptions.GridAlign = false;
    w.Drag(QPoint(120, 110), {QPoint(150, 130)});
    EXPECT_EQ(TLayoutWindow::Bounds(*w.memo), QRect(100, 100, 96, 24));
    Editor(w).SetControlsLocked(false);
    EXPECT_FALSE(Editor(w).ControlsLocked());
    // The same drag as before, now unlocked. That it works shows the first one was stopped by the
    // lock and did not simply miss the memo.
    w.Drag(QPoint(120, 110), {QPoint(150, 130)});
    EXPECT_EQ(TLayoutWindow::Bounds(*w.memo), QRect(130, 120, 96, 24));
}

} // namespace

namespace {

// A right click on a band offers its own items and auto-alignment, which
// lines up the band's objects edge to edge after the first band's widths.
TEST(PageCommands, ContextMenuAndBandAutoAlignment)
{
    TLayoutWindow w;
    w.window->GridOptions.GridAlign = false;
    auto* first = static_cast<TRMBandMasterData*>(w.page->AddObject(std::make_unique<TRMBandMasterData>()));
    first->SetspBounds(0, 200, 700, 50);
    auto* second = static_cast<TRMBandMasterData*>(w.page->AddObject(std::make_unique<TRMBandMasterData>()));
    second->SetspBounds(0, 300, 700, 50);
    // A and B lie within the first band, from 200 to 250; C and E lie within the second, from 300
    // to 350.
    TRMMemoView* a = w.AddMemo("A", 10, 205, 50, 20);
    TRMMemoView* b = w.AddMemo("B", 100, 210, 30, 30);
    TRMMemoView* c = w.AddMemo("C", 40, 305, 80, 20);
    TRMMemoView* e = w.AddMemo("E", 200, 310, 80, 20);
    w.window->SetObjectsID();
    // This point is inside the first band but clear of its memos, so the menu is the band's and
    // the click also selects the band.
    QTest::mouseClick(w.Surface(), Qt::RightButton, {}, QPoint(600, 230));
    QMenu* menu = Editor(w).FPopupMenu;
    QStringList names;
    for (const QAction* item : menu->actions())
        names << item->objectName();
    menu->hide();
    EXPECT_TRUE(names.contains("padpopCut"));
    EXPECT_TRUE(names.contains("padpopAutoAlign"));
    EXPECT_TRUE(first->Selected);

    Select(w, {first, second});
    // A stays at 10 with width 50, so B moves to 60 and takes A's top and height. In the second
    // band C takes A's left and width, and E takes left 60 and width 30 from B.
    Editor(w).AutoAlignBands();
    EXPECT_EQ(TLayoutWindow::Bounds(*a), QRect(10, 205, 50, 20));
    EXPECT_EQ(TLayoutWindow::Bounds(*b), QRect(60, 205, 30, 20));
    EXPECT_EQ(TLayoutWindow::Bounds(*c), QRect(10, 305, 50, 20));
    EXPECT_EQ(TLayoutWindow::Bounds(*e), QRect(60, 305, 30, 20));
    w.window->Undo();
    EXPECT_EQ(TLayoutWindow::Bounds(*e), QRect(200, 310, 80, 20));
}

// The object inspector is shown and hidden from the page: F11, the Tools
// menu's item and the context menu's "属性...", each checked as it stands;
// shown again, it holds the current selection. The context menu opens on
// empty paper too.
TEST(PageCommands, TheInspectorIsToggledFromThePage)
{
    TLayoutWindow w;
    TRMInspForm* form = w.window->FInspForm;
    ASSERT_NE(form, nullptr);
    TRMReportPageEditor& editor = Editor(w);
    ASSERT_NE(editor.Pan5, nullptr);
    // Read and not assumed, so the checks on F11 compare with the opposite of whatever the window
    // started with.
    const bool first = form->Visible();
    // Opens the menu afresh on each call, since the check mark is judged as it stands at that
    // opening. Returns null if the menu has no such item, so callers test for that first.
    const auto contextItem = [&] {
        QTest::mouseClick(w.Surface(), Qt::RightButton, {}, QPoint(600, 230));
        QAction* item = nullptr;
        for (QAction* action : editor.FPopupMenu->actions())
            if (action->objectName() == QLatin1String("padpopProperty"))
                item = action;
        editor.FPopupMenu->hide();
        return item;
    };

    QTest::keyClick(w.Surface(), Qt::Key_F11);
    EXPECT_EQ(form->Visible(), !first);
    EXPECT_EQ(editor.Pan5->isChecked(), !first);
    QTest::keyClick(w.Surface(), Qt::Key_F11);
    ASSERT_EQ(form->Visible(), first);

    // Brings both possible starting states to the same one, so the steps that follow can assume a
    // visible inspector.
    if (!form->Visible())
        editor.Pan5->trigger();
    ASSERT_TRUE(form->Visible());
    QAction* item = contextItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(editor.Pan5->isChecked());

    // Hidden, the inspector is not refilled; shown, it holds the selection.
    item = contextItem();
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isChecked());
    Select(w, {w.memo});
    // Select only sets flags, so the editor has to be told. The inspector is hidden at this moment
    // and must pick the selection up when it is shown.
    editor.Editor_SelectionChanged(true);
    item->trigger();
    EXPECT_TRUE(form->Visible());
    ASSERT_EQ(form->Insp()->ObjectList().size(), 1);
    EXPECT_EQ(form->Insp()->ObjectList().front(), w.memo);
    editor.Pan5->trigger();
    EXPECT_FALSE(form->Visible());
    editor.Pan5->trigger();
    EXPECT_TRUE(form->Visible());
}

// The inspector never keeps a deleted object: after Delete, after an undone
// insertion and after a page switch it shows the page it is on.
TEST(PageCommands, TheInspectorLetsGoOfDeletedObjects)
{
    TLayoutWindow w;
    TRMInspForm* form = w.window->FInspForm;
    ASSERT_NE(form, nullptr);
    if (!form->Visible())
        Editor(w).ToggleInspector();
    // Gives null unless exactly one object is shown, so comparing the result with an object checks
    // the number as well.
    const auto shown = [&] {
        const std::vector<platform::TObject*>& objects = form->Insp()->ObjectList();
        return objects.size() == 1 ? objects.front() : nullptr;
    };
    TRMMemoView* doomed = w.AddMemo("Doomed", 300, 300, 50, 20);
    Select(w, {doomed});
    Editor(w).Editor_SelectionChanged(true);
    ASSERT_EQ(shown(), doomed);
    Key(w, platform::VK_DELETE);
    EXPECT_EQ(w.page->FindObject(QStringLiteral("Doomed")), nullptr);
    // With the selection gone the inspector falls back to the page itself.
    EXPECT_EQ(shown(), w.page);

    // Undone, the deletion brings the memo back; undone again after the
    // selection, its insertion is gone with it.
    w.window->Undo();
    // Looked up by name, as the pointer from before the deletion must not be used again.
    auto* back = dynamic_cast<TRMView*>(w.page->FindObject(QStringLiteral("Doomed")));
    ASSERT_NE(back, nullptr);
    Select(w, {back});
    Editor(w).Editor_SelectionChanged(true);
    ASSERT_EQ(shown(), back);
    // Takes the object away while the inspector shows it, this time without a delete key.
    w.window->Redo();
    EXPECT_EQ(w.page->FindObject(QStringLiteral("Doomed")), nullptr);
    EXPECT_EQ(shown(), w.page);
}

// A read-only inspector (a protected object among the selection, or a
// designer whose objects may not change) turns writable when the selection
// goes: the page it shows then is never built over the objects just freed,
// whether Ctrl+Del, undo or redo took them.
TEST(PageCommands, AReadOnlyInspectorLetsGoOfDeletedObjects)
{
    const struct {
        const char* name;
        bool protectedBesideTheTopmost, designerProtected;
    } cases[] = {
        {"a protected object beside the topmost", true, false},
        {"no object may change", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared ahead of the window, so its restrictions are set before the window is built and
        // it outlives the window.
        TRMDesigner component(nullptr);
        if (c.designerProtected)
            component.SetDesignerRestrictions(RMDesignerRestrictionBit(rmdrDontModifyObj));
        TLayoutWindow w;
        TRMInspForm* form = w.window->FInspForm;
        ASSERT_NE(form, nullptr);
        if (!form->Visible())
            Editor(w).ToggleInspector();
        w.AddMemo("Memo2", 100, 200, 96, 24);
        // Restrictions are a mask of bits. This one makes the inspector read-only but does not
        // keep Ctrl+Del from removing the memo, as the steps below expect.
        if (c.protectedBesideTheTopmost)
            w.memo->SetRestrictions(1u << rmrtDontModify);
        qApp->installEventFilter(w.window.get());
        TRMWorkSpace* surface = w.Surface();
        // A drag without further points is a plain click. With Shift the second click adds Memo2
        // to the selection; in the other case Memo1 alone is enough. Events are processed so that
        // the inspector has caught up.
        const auto selectBoth = [&] {
            w.Drag(QPoint(140, 110), {});
            if (c.protectedBesideTheTopmost)
                w.Drag(QPoint(140, 210), {}, Qt::ShiftModifier);
            QApplication::processEvents();
        };
        // Returns a copy of the list as it is at the call, so a later change does not alter a
        // result already taken.
        const auto objects = [&] { return form->Insp()->ObjectList(); };
        selectBoth();
        ASSERT_EQ(w.window->SelNum, c.protectedBesideTheTopmost ? 2 : 1);
        ASSERT_TRUE(form->Insp()->ReadOnly());
        struct TStep {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            bool gone;
        };
        // Delete, undo and redo in turn, each starting from what the one before left; gone tells
        // whether Memo1 is missing afterwards.
        const TStep steps[] = {
            {Qt::Key_Delete, Qt::ControlModifier, true},
            {Qt::Key_Z, Qt::ControlModifier, false},
            {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, true},
        };
        for (const TStep& step : steps) {
            // Before the undo the inspector must still be on the page, where the deletion left it.
            if (!step.gone) {
                ASSERT_EQ(objects(), std::vector<platform::TObject*>{w.page});
            }
            QTest::keyClick(surface, step.key, step.modifiers);
            QApplication::processEvents();
            EXPECT_EQ(w.page->FindObject(QStringLiteral("Memo1")) == nullptr, step.gone);
            if (step.gone) {
                EXPECT_EQ(objects(), std::vector<platform::TObject*>{w.page});
                EXPECT_FALSE(form->Insp()->ReadOnly());
                EXPECT_GT(form->Insp()->Items().Count(), 0) << "the page's rows";
                continue;
            }
            // Back from the undo: selected again, the objects show read-only.
            w.memo = dynamic_cast<TRMMemoView*>(w.page->FindObject(QStringLiteral("Memo1")));
            ASSERT_NE(w.memo, nullptr);
            selectBoth();
            EXPECT_TRUE(form->Insp()->ReadOnly());
            EXPECT_EQ(objects().size(), size_t(c.protectedBesideTheTopmost ? 2 : 1));
        }
        qApp->removeEventFilter(w.window.get());
    }
}

// An object the inspector shows may be freed by a path that never tells
// it (a rebuilt page, a replaced report). Whatever the user then does in
// the inspector reads, writes or describes no freed object: the rows are
// built again over what is left.
TEST(PageCommands, TheInspectorNeverUsesAnObjectFreedBehindItsBack)
{
    const struct {
        const char* name;
        // The point lies in a row of the inspector; the key and the refresh have no use for it.
        std::function<void(TRMPropertyInspector& insp, QPoint row)> act;
    } cases[] = {
        {"a click on a row", [](TRMPropertyInspector& insp, QPoint row) {
             QTest::mouseClick(insp.viewport(), Qt::LeftButton, {}, row);
         }},
        {"a double click on a row", [](TRMPropertyInspector& insp, QPoint row) {
             QTest::mouseDClick(insp.viewport(), Qt::LeftButton, {}, row);
         }},
        {"a key in the rows", [](TRMPropertyInspector& insp, QPoint) {
             QTest::keyClick(&insp, Qt::Key_Down);
         }},
        {"a refresh of the rows", [](TRMPropertyInspector& insp, QPoint) { insp.UpdateItems(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLayoutWindow w;
        TRMInspForm* form = w.window->FInspForm;
        ASSERT_NE(form, nullptr);
        if (!form->Visible())
            Editor(w).ToggleInspector();
        TRMPropertyInspector& insp = *form->Insp();
        // A real click, so the inspector is filled by the same path as for a user.
        QTest::mouseClick(w.Surface(), Qt::LeftButton, {}, QPoint(140, 110));
        QApplication::processEvents();
        ASSERT_EQ(insp.ObjectList(), std::vector<platform::TObject*>{w.memo});
        // The point used below lies in the row with index 1, so at least two rows are needed.
        ASSERT_GT(insp.Items().Count(), 1);
        // Has to be read while the memo is alive, since it serves afterwards to prove that the
        // memo is gone.
        const quint64 handle = w.memo->Handle();
        // Releasing hands over ownership and the reset destroys the object at once, without the
        // editor or its selection handling taking part.
        w.page->ReleaseObject(w.memo).reset();
        w.memo = nullptr;
        ASSERT_EQ(platform::ObjectFromHandle(handle), nullptr);
        // The place is worked out before the action runs, while the rows built for the freed memo
        // are still there.
        c.act(insp, insp.CellRect(0, 1).center());
        QApplication::processEvents();
        // The list ends up empty and does not fall back to the page, unlike after a deletion made
        // through the editor.
        EXPECT_TRUE(insp.ObjectList().empty());
        EXPECT_EQ(insp.Items().Count(), 0);
        EXPECT_TRUE(form->LabelCommon()->text().isEmpty());
    }
}

} // namespace
