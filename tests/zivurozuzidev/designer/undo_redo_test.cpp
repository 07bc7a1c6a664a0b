#include "layout_fixture.h"
#include "platform/graphics/bitmap.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/designer/page/page_order.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/page_tabs.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TLayoutWindow;

// The page as its objects' design records in list order, with their
// identifiers: what undo and redo must give back byte for byte.
QByteArray PageImage(TRMCustomPage& page)
{
    std::vector<TRMView*> views;
    for (int i = 0; i < page.Count(); ++i)
        views.push_back(static_cast<TRMView*>(page.Objects(i)));
    TRMUndoRec rec;
    RMSaveViewsToUndo(rec, views);
    QByteArray image = rec.Stream->Bytes();
    for (const qint32 id : rec.ObjectIDs)
        image += QByteArray::number(id) + ',';
    return image;
}

void SelectOnly(TLayoutWindow& w, const std::vector<TRMView*>& views)
{
    w.window->UnSelectAll();
    for (TRMView* view : views)
        view->Selected = true;
    w.window->SelNum = int(views.size());
}

// Every third object of the page's list from the second on, and the last.
std::vector<TRMView*> Scattered(TRMCustomPage& page)
{
    std::vector<TRMView*> views;
    for (int i = 1; i < page.Count(); i += 3)
        views.push_back(static_cast<TRMView*>(page.Objects(i)));
    views.push_back(static_cast<TRMView*>(page.Objects(page.Count() - 1)));
    return views;
}

// A page of a memo, a band holding a second memo and a picture with an
// image, every object with its identifier; each row changes it one way.
struct TUndoPage : TLayoutWindow {
    TUndoPage()
    {
        band = static_cast<TRMBandMasterData*>(page->AddObject(std::make_unique<TRMBandMasterData>()));
        band->SetName("MasterData1");
        band->SetspBounds(0, 200, 700, 100);
        // As wide as the page's printable width, as the designer shows it.
        band->StretchAcrossPage();
        second = AddMemo("Memo2", 20, 210, 60, 40);
        picture = static_cast<TRMPictureView*>(page->AddObject(std::make_unique<TRMPictureView>()));
        picture->SetName("Picture1");
        picture->SetspBounds(300, 400, 50, 50);
        auto bitmap = std::make_unique<platform::TBitmap>();
        bitmap->SetSize(3, 2);
        picture->Picture()->SetGraphic(std::move(bitmap));
        // As the editor keeps every page: bands under the other objects.
        RMSendBandsToDown(*page);
        window->SetObjectsID();
        window->ClearUndoBuffer();
    }
    TRMBandMasterData* band;
    TRMMemoView* second;
    TRMPictureView* picture;
};

TEST(UndoRedo, EveryKindOfChangeComesBackByteForByte)
{
    const struct {
        const char* name;
        std::function<void(TUndoPage&)> change;
        int moreMemos = 0; // on the page beside the others before the change
    } cases[] = {
        {"move by mouse",
         [](TUndoPage& w) {
             w.window->GridOptions.GridAlign = false;
             w.Drag(QPoint(120, 110), {QPoint(150, 130)});
         }},
        {"insert with the tool",
         [](TUndoPage& w) {
             w.Surface()->FSelectedObjIndex = 0;
             w.Drag(QPoint(400, 600), {QPoint(400, 600)});
         }},
        {"paste copies of a memo, the band and the picture",
         [](TUndoPage& w) {
             SelectOnly(w, {w.memo, w.band, w.picture});
             auto* editor = dynamic_cast<TRMReportPageEditor*>(w.window->PageEditor());
             editor->Editor_BtnCopyClick(nullptr);
             editor->PasteAt(QPoint(100, 500));
         }},
        {"delete a memo, the band and the picture",
         [](TUndoPage& w) {
             SelectOnly(w, {w.memo, w.band, w.picture});
             w.Surface()->DeleteObjects(true);
         }},
        {"edit through the window",
         [](TUndoPage& w) {
             SelectOnly(w, {w.second});
             w.window->BeforeChange();
             w.second->Memo()->SetText("changed");
             w.second->SetFillColor(platform::clLime);
             w.window->AfterChange();
         }},
        {"delete objects scattered among many, the band among them",
         [](TUndoPage& w) {
             std::vector<TRMView*> chosen = Scattered(*w.page);
             chosen.push_back(w.band);
             SelectOnly(w, chosen);
             w.Surface()->DeleteObjects(true);
         },
         60},
        {"edit objects scattered among many through the window",
         [](TUndoPage& w) {
             const std::vector<TRMView*> chosen = Scattered(*w.page);
             SelectOnly(w, chosen);
             w.window->BeforeChange();
             for (TRMView* view : chosen)
                 view->SetspLeft(view->spLeft() + 7);
             w.window->AfterChange();
         },
         60},
        {"bring to front",
         [](TUndoPage& w) {
             w.window->AddUndoAction(rmacZOrder);
             RMReorderPageObjects(*w.page, {w.band, w.second, w.picture, w.memo});
             ASSERT_EQ(w.page->Objects(3), w.memo);
         }},
    };
    for (const auto& c : cases) {
        TUndoPage w;
        for (int i = 0; i < c.moreMemos; ++i)
            w.AddMemo(QStringLiteral("More%1").arg(i + 1), 10 + i % 6 * 100, 320 + i / 6 * 30, 90, 24);
        const QByteArray before = PageImage(*w.page);
        c.change(w);
        const QByteArray after = PageImage(*w.page);
        ASSERT_NE(after, before) << c.name;
        ASSERT_EQ(w.window->UndoBuffer.Length(), 1) << c.name;
        w.window->Undo();
        EXPECT_EQ(PageImage(*w.page), before) << c.name;
        EXPECT_EQ(w.window->UndoBuffer.Length(), 0) << c.name;
        EXPECT_EQ(w.window->RedoBuffer.Length(), 1) << c.name;
        w.window->Redo();
        EXPECT_EQ(PageImage(*w.page), after) << c.name;
        w.window->Undo();
        EXPECT_EQ(PageImage(*w.page), before) << c.name;
    }
}

// The buffer keeps the last hundred steps; a new step empties redo.
TEST(UndoRedo, TheHundredAndFirstStepDropsTheOldest)
{
    TUndoPage w;
    SelectOnly(w, {w.memo});
    for (int i = 0; i < 101; ++i)
        w.window->BeforeChange();
    EXPECT_EQ(w.window->UndoBuffer.Length(), 100);
    w.window->Undo();
    EXPECT_EQ(w.window->RedoBuffer.Length(), 1);
    w.window->BeforeChange();
    EXPECT_EQ(w.window->RedoBuffer.Length(), 0);
}

// A step of another page is undone on its page: once the command has been
// handled, the window shows that page and replays the step there.
TEST(UndoRedo, AStepOfAnotherPageIsUndoneOnItsPage)
{
    TUndoPage w;
    TRMCustomPage* third = w.report->AddReportPage();
    third->SetName("P2");
    w.window->SetPageTabs();
    const QByteArray before = PageImage(*w.page);
    w.window->GridOptions.GridAlign = false;
    w.Drag(QPoint(120, 110), {QPoint(150, 130)});
    w.window->SetCurPage(2);
    ASSERT_EQ(w.window->Page, third);
    w.window->Undo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.window->Page == w.page; }));
    EXPECT_EQ(PageImage(*w.page), before);
}

// Protected objects stay and are not recorded as deleted; a line's insertion
// undone deletes the line alone; with undo switched off nothing records.
TEST(UndoRedo, ProtectedObjectsLinesAndTheSwitch)
{
    TUndoPage w;
    TRMDesigner component(nullptr);
    w.second->SetRestrictions(1u << rmrtDontDelete);
    SelectOnly(w, {w.memo, w.second});
    const int count = w.page->Count();
    w.Surface()->DeleteObjects(true);
    EXPECT_EQ(w.page->Count(), count - 1);
    w.window->Undo();
    EXPECT_EQ(w.page->Count(), count);

    int lineEntry = -1;
    for (int i = 0; i < RMAddInObjectCount() && lineEntry < 0; ++i)
        if (RMAddInObjectItem(i)->ClassRef != nullptr && RMAddInObjectItem(i)->ClassRef->ClassName == "TRMLineView")
            lineEntry = i;
    ASSERT_GE(lineEntry, 0);
    const QByteArray before = PageImage(*w.page);
    w.window->GridOptions.GridAlign = false;
    w.Surface()->FSelectedObjIndex = 100 + lineEntry;
    w.Move(QPoint(400, 500), Qt::NoButton);
    w.Drag(QPoint(400, 500), {QPoint(500, 500)});
    EXPECT_EQ(w.page->Count(), count + 1);
    w.window->Undo();
    EXPECT_EQ(PageImage(*w.page), before);

    w.window->ClearUndoBuffer();
    component.SetUseUndoRedo(false);
    // The first undo made the deleted memo anew.
    w.memo = static_cast<TRMMemoView*>(w.page->FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(w.memo, nullptr);
    SelectOnly(w, {w.memo});
    w.window->BeforeChange();
    w.Surface()->DeleteObjects(true);
    EXPECT_EQ(w.window->UndoBuffer.Length(), 0);
}

} // namespace
