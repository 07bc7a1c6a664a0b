/*
 * Tests the grid under the inspector without any inspected objects: parsing and lookup of
 * localized captions, expanding rows, the in-place editor's keys, the drop-down list, the
 * splitter, caption hints and the scroll bar. Most tests fill a shown TGrid with plain items and
 * act on its viewport with simulated mouse and key events. They then compare the grid's row count,
 * current row and cell rectangles with the state of the items. The window has to be exposed first,
 * because the checks depend on real layout and visibility.
 */
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/designer/inspector/props_page.h"

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;

// The texts of the localized caption list, one entry each.
TEST(PropsPage, PropInfoEntries)
{
    // An entry splits at its first equals sign, so "C==x" gives the name "=x". The rest splits at
    // semicolons into name, description and class, and further parts are dropped: in the B entry
    // the description ends at its own semicolon and the next piece lands in the class. An entry
    // without an equals sign or with nothing after it is refused.
    const struct {
        QString text;
        bool taken;
        QString trueName, name, common, objectClass;
    } cases[] = {
        {"AutoWidth=自动宽度;如果内容过多，可以自动变宽", true, "AutoWidth", "自动宽度", "如果内容过多，可以自动变宽", ""},
        {"WordWrap=自动折行", true, "WordWrap", "自动折行", "", ""},
        {"Enabled=", false, "", "", "", ""},
        {"no equals sign", false, "", "", "", ""},
        {"A=名;说明;TRMMemoView;more", true, "A", "名", "说明", "TRMMemoView"},
        {"B=名;说明;带;分号", true, "B", "名", "说明", "带"},
        {"C==x", true, "C", "=x", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TRMPropInfo info;
        EXPECT_EQ(TRMPropInfoList::ParseEntry(c.text, info), c.taken);
        // For a refused entry only the return value counts; what info holds then is not checked.
        if (!c.taken)
            continue;
        EXPECT_EQ(info.PropTrueName, c.trueName);
        EXPECT_EQ(info.PropName, c.name);
        EXPECT_EQ(info.PropCommon, c.common);
        EXPECT_EQ(info.ObjectClass, c.objectClass);
    }
}

// A caption with an entry is localized; one without shows itself; an
// entry without description describes the property by its localized name.
TEST(PropsPage, CaptionsAreLocalizedThroughTheList)
{
    ASSERT_NE(RMPropInfoList(), nullptr) << "made at the designer's start-up";
    TRMCustomPropsPage grid;
    // Add returns the index of the new item, which the outer call turns into the item itself.
    TRMPropsPageItem* item = grid.Items().Items(grid.Items().Add());
    item->SetCaption("NoSuchPropertyName");
    EXPECT_EQ(item->VirtualCaption(), "NoSuchPropertyName");
    EXPECT_EQ(item->PropCommon(), "NoSuchPropertyName");
    // Written in lower case on purpose: the list's entry is "Left", so the lookup has to ignore
    // case.
    item->SetCaption("left");
    ASSERT_NE(RMPropInfoList()->Find("Left"), nullptr) << "the built-in texts name the view properties";
    // The expected text is read from the list, so rewording a translation does not break the test.
    // The next check makes sure that it is not just the caption echoed back.
    EXPECT_EQ(item->VirtualCaption(), RMPropInfoList()->Find("Left")->PropName);
    EXPECT_NE(item->VirtualCaption(), "left");
}

// A grid in its own exposed window, with helpers to add rows and click them.
struct TGrid {
    TRMCustomPropsPage grid;
    TGrid(int width = 200, int height = 200)
    {
        grid.resize(width, height);
        grid.show();
        // EXPECT rather than ASSERT, because the fatal form returns from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // An item is itself a list, so passing grid.Items() adds a top row and passing *parent adds a
    // child. The list owns the item; the returned pointer is valid until the item is removed.
    TRMPropsPageItem* Add(TRMObjectList& list, const QString& caption, const QString& value)
    {
        TRMPropsPageItem* item = list.Items(list.Add());
        item->SetCaption(caption);
        item->SetDisplayValue(value);
        return item;
    }
    // Clicks the caption cell of a row at mid height. A negative x means the middle of the cell;
    // any other x is taken in viewport coordinates, as needed to hit the expand box.
    void Click(int row, int x = -1)
    {
        const QRect cell = grid.CellRect(0, row);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(x < 0 ? cell.center().x() : x, cell.center().y()));
    }
    QLineEdit* Edit() { return grid.InplaceEditor()->Edit(); }
};

// An item with pick-list entries.
class TListItem : public TRMPropsPageItem {
public:
    // The edit style has to be a pick list for the editor to offer the entries that GetPickList
    // appends; with 0 entries the list stays empty.
    TListItem(TRMCustomPropsPage* owner, int entries) : TRMPropsPageItem(owner, nullptr), entries_(entries)
    {
        SetEditStyle(TRMEditStyle::esPickList);
    }
    void GetPickList(QStringList& list) override
    {
        for (int i = 0; i < entries_; ++i)
            list << QStringLiteral("E%1").arg(i);
    }

private:
    int entries_;
};

TEST(PropsPage, RowsExpandAndCollapse)
{
    TGrid g;
    EXPECT_EQ(g.grid.RowCount(), 1);
    EXPECT_EQ(g.grid.CellText(0, 0), "");
    TRMPropsPageItem* parent = g.Add(g.grid.Items(), "Parent", "p");
    g.Add(g.grid.Items(), "Other", "o");
    g.Add(*parent, "Child", "c");
    EXPECT_EQ(g.grid.RowCount(), 2) << "children hidden while collapsed";
    // Just right of the indent lies the expand box.
    g.Click(0, parent->Indent() + 5);
    EXPECT_TRUE(parent->Expanded());
    // The child slips in below its parent, so the rows are Parent, Child, Other.
    ASSERT_EQ(g.grid.RowCount(), 3);
    EXPECT_EQ(g.grid.CellText(0, 1), "Child");
    g.Click(1);
    EXPECT_EQ(g.grid.CurrentRow(), 1);
    parent->Collapse();
    EXPECT_EQ(g.grid.ActiveItem(), parent) << "the parent of the current row becomes current";
    // At x 60 the pointer is over the caption text, away from the expand box, so the toggle comes
    // from the double click.
    QTest::mouseDClick(g.grid.viewport(), Qt::LeftButton, {}, QPoint(60, g.grid.CellRect(0, 0).center().y()));
    EXPECT_TRUE(parent->Expanded()) << "a double click on the caption toggles";
}

TEST(PropsPage, EditorKeys)
{
    TGrid g;
    TRMPropsPageItem* item = g.Add(g.grid.Items(), "Text", "old");
    g.Add(g.grid.Items(), "Next", "n");
    g.Click(0);
    QLineEdit* edit = g.Edit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "typed");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "old");
    EXPECT_EQ(item->DisplayValue(), "old") << "Esc writes nothing";
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Home);
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(edit->cursorPosition(), 0);
    // Home dropped the selection, and without a new one the typed text would give "newold".
    edit->selectAll();
    QTest::keyClicks(edit, "new");
    // Moving to the next row commits the text first, with no Return pressed.
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(item->DisplayValue(), "new") << "leaving the row writes";
    EXPECT_EQ(g.grid.CurrentRow(), 1);
}

TEST(PropsPage, DropDownShowsAtMostTwelveEntries)
{
    // One count above the limit of twelve and the empty list as the other extreme.
    for (int entries : {30, 0}) {
        SCOPED_TRACE(entries);
        // Items of the test's own class go in through the list's factory.
        struct TListGrid : TRMCustomPropsPage {
            int entries = 0;
            std::unique_ptr<TRMPropsPageItem> CreateItem(TRMPropsPageItem*) override
            {
                return std::make_unique<TListItem>(this, entries);
            }
        } grid;
        // Must be set before Add, since CreateItem copies the number into the item it makes.
        grid.entries = entries;
        grid.resize(200, 200);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.Items().Add();
        grid.InplaceEditor()->DropDown();
        QListWidget* list = grid.InplaceEditor()->PickList();
        ASSERT_TRUE(list->isVisible());
        // All 30 entries are in the list; the limit applies to its height alone.
        EXPECT_EQ(list->count(), entries);
        if (entries == 0) {
            EXPECT_EQ(list->height(), 20);
        } else {
            const int rowHeight = list->sizeHintForRow(0);
            // Twelve rows plus 4 pixels: with rows of 17 pixels, 4 + 204 = 208, however many more
            // entries there are.
            EXPECT_EQ(list->height(), 4 + 12 * rowHeight);
        }
        grid.ClosePopup();
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(grid.ActiveItem()->DisplayValue(), "") << "closing without a choice writes nothing";
    }
}

TEST(PropsPage, SplitterAndHints)
{
    TGrid g(240, 200);
    g.Add(g.grid.Items(), "Short", "1");
    g.grid.SetSplitter(60);
    EXPECT_EQ(g.grid.Splitter(), 60);
    // Two pixels left of the splitter at 60 is close enough to grab it. That distance is kept, so
    // releasing at 120 puts it at 122.
    QTest::mousePress(g.grid.viewport(), Qt::LeftButton, {}, QPoint(58, 5));
    QTest::mouseMove(g.grid.viewport(), QPoint(120, 5));
    QTest::mouseRelease(g.grid.viewport(), Qt::LeftButton, {}, QPoint(120, 5));
    EXPECT_EQ(g.grid.Splitter(), 122) << "the drag keeps the offset it started with";
    // QRect::right() is the last pixel inside the rectangle, hence the minus 1.
    EXPECT_EQ(g.grid.CellRect(1, 0).right(), g.grid.viewport()->width() - 1) << "the value column fills the rest";

    g.grid.SetSplitter(70);
    g.Add(g.grid.Items(), "AVeryLongCaptionThatCannotFit", "2");
    // Set again after the row was added, so the caption column is 70 pixels wide for the hint
    // checks.
    g.grid.SetSplitter(70);
    QTest::mouseMove(g.grid.viewport(), QPoint(20, g.grid.CellRect(0, 1).center().y()));
    EXPECT_EQ(g.grid.HintText(), "AVeryLongCaptionThatCannotFit");
    QTest::mouseMove(g.grid.viewport(), QPoint(20, g.grid.CellRect(0, 0).center().y()));
    EXPECT_EQ(g.grid.HintText(), "") << "a caption that fits shows none";

    TGrid narrow(10, 100);
    const int before = narrow.grid.Splitter();
    narrow.grid.SetSplitter(3);
    EXPECT_EQ(narrow.grid.Splitter(), before) << "a grid 10 pixels wide ignores splitter changes";
}

// The scroll bar is there exactly while the rows outgrow the grid, from the
// moment they are added or taken away, and the value column gives way to it.
TEST(PropsPage, TheScrollBarShowsWhileTheRowsOutgrowTheGrid)
{
    TGrid g(200, 100);
    // Taken while the grid is empty, as the full width to compare with once the bar comes and
    // goes.
    const int wide = g.grid.viewport()->width();
    for (int i = 0; i < 3; ++i)
        g.Add(g.grid.Items(), QStringLiteral("Row%1").arg(i), "v");
    EXPECT_FALSE(g.grid.verticalScrollBar()->isVisible());
    for (int i = 3; i < 20; ++i)
        g.Add(g.grid.Items(), QStringLiteral("Row%1").arg(i), "v");
    // Read straight after the last Add, with no event processing in between, so adding a row has
    // to update the bar at once.
    EXPECT_TRUE(g.grid.verticalScrollBar()->isVisible());
    EXPECT_LT(g.grid.viewport()->width(), wide);
    EXPECT_EQ(g.grid.CellRect(1, 0).right(), g.grid.viewport()->width() - 1);
    // Emptying the grid takes the bar away and gives the viewport its full width back.
    g.grid.Items().Clear();
    EXPECT_FALSE(g.grid.verticalScrollBar()->isVisible());
    EXPECT_EQ(g.grid.viewport()->width(), wide);
}

} // namespace
