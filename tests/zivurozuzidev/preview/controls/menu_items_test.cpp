/*
 * Checks where menu items land when they are added and how checking one affects the others. The
 * first test hangs items under a menu bar, a popup and another item, then reads them back both
 * from Qt's action lists and through the parent item's own Count and Items. The second checks four
 * items in turn and compares the marks left at the end.
 */
#include "zivurozuzidev/preview/controls/menu_items.h"

#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

using zivurozuzidev::menus::TRMMenuItem;
using zivurozuzidev::menus::TRMSeparatorMenuItem;

TEST(MenuItem, AddsItselfToAMainMenuAPopupOrAnotherItem)
{
    QMenuBar bar;
    QMenu popup;
    auto* file = new TRMMenuItem(&bar);
    file->SetCaption(QStringLiteral("文件"));
    file->AddToMenu(&bar);
    auto* open = new TRMMenuItem(&bar);
    open->SetCaption(QStringLiteral("打开"));
    open->AddToMenu(file);
    auto* line = new TRMSeparatorMenuItem(&bar);
    line->AddToMenu(file);
    auto* print = new TRMMenuItem(&popup);
    print->AddToMenu(&popup);

    ASSERT_EQ(bar.actions().size(), 1);
    EXPECT_EQ(bar.actions().first(), file);
    ASSERT_EQ(file->Count(), 2);
    EXPECT_EQ(file->Items(0), open);
    EXPECT_EQ(file->Items(1), line);
    // An index one past the last item gives null rather than an error.
    EXPECT_EQ(file->Items(2), nullptr);
    EXPECT_TRUE(line->isSeparator());
    EXPECT_EQ(line->text(), QString()) << "a separator with text shows as a heading";
    EXPECT_FALSE(open->isSeparator());
    EXPECT_EQ(file->menu(), file->SubMenu());
    EXPECT_EQ(popup.actions().size(), 1);
}

// A radio item checked unchecks the other radio items of its group in the
// same menu; other groups and plain items keep their marks.
TEST(MenuItem, RadioItemsOfAGroupExcludeEachOther)
{
    QMenu menu;
    auto make = [&](int group, bool radio) {
        auto* item = new TRMMenuItem(&menu);
        item->SetRadioItem(radio);
        item->SetGroupIndex(group);
        item->AddToMenu(&menu);
        return item;
    };
    TRMMenuItem* a = make(1, true);
    TRMMenuItem* b = make(1, true);
    TRMMenuItem* c = make(2, true);
    TRMMenuItem* plain = make(1, false);
    // The order matters: a is marked first and b last, so b's check has a mark to clear, while c
    // and plain are already marked and must stay so.
    a->SetChecked(true);
    c->SetChecked(true);
    plain->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(c->Checked());
    EXPECT_TRUE(plain->Checked());
}

} // namespace
