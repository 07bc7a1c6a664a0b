/*
 * Makes menu items out of Qt actions that create their own sub-menu when first asked for it. An
 * item is added to a menu bar, a popup menu or another item, and checking a radio item searches
 * those same menus for the others of its group.
 */
#include "zivurozuzidev/preview/controls/menu_items.h"

#include <QMenu>
#include <QMenuBar>

namespace zivurozuzidev::menus {

TRMMenuItem::TRMMenuItem(QObject* owner) : QAction(owner) {}

TRMMenuItem::~TRMMenuItem()
{
    // The sub-menu goes first, while the action still knows it.
    if (subMenu_)
        setMenu(static_cast<QMenu*>(nullptr));
}

void TRMMenuItem::SetCaption(const QString& caption)
{
    // A separator keeps no text: the toolkit's styles draw a separator's
    // text as a section heading, which would show the "-".
    const bool separator = caption == QLatin1String("-");
    // Caption() therefore returns an empty string for a separator, not the "-".
    setText(separator ? QString() : caption);
    setSeparator(separator);
}

void TRMMenuItem::SetRadioItem(bool value)
{
    radioItem_ = value;
    if (value)
        setCheckable(true);
}

void TRMMenuItem::SetChecked(bool value)
{
    // Only a checkable action can show a check; clearing needs no such step.
    if (value)
        setCheckable(true);
    setChecked(value);
    if (!value || !radioItem_)
        return;
    // An item can sit in several menus at once, so each menu it was added to is searched, though
    // not the sub-menus below. Items with the same groupIndex_ in other menus keep their state.
    for (QObject* container : associatedObjects()) {
        auto* menu = qobject_cast<QWidget*>(container);
        if (menu == nullptr)
            continue;
        for (QAction* action : menu->actions()) {
            auto* other = dynamic_cast<TRMMenuItem*>(action);
            if (other != nullptr && other != this && other->radioItem_ && other->groupIndex_ == groupIndex_)
                other->setChecked(false);
        }
    }
}

QMenu* TRMMenuItem::SubMenu()
{
    if (!subMenu_) {
        subMenu_ = std::make_unique<QMenu>();
        subMenu_->setTitle(text());
        setMenu(subMenu_.get());
    }
    return subMenu_.get();
}

int TRMMenuItem::Count() const
{
    // Counts every entry of the sub-menu, including plain actions, so Items can return nullptr for
    // an index below Count().
    return subMenu_ ? int(subMenu_->actions().size()) : 0;
}

TRMMenuItem* TRMMenuItem::Items(int index) const
{
    if (!subMenu_ || index < 0 || index >= Count())
        return nullptr;
    return dynamic_cast<TRMMenuItem*>(subMenu_->actions().at(index));
}

void TRMMenuItem::AddToMenu(QMenuBar* menu)
{
    if (menu != nullptr)
        menu->addAction(this);
}

void TRMMenuItem::AddToMenu(QMenu* menu)
{
    if (menu != nullptr)
        menu->addAction(this);
}

void TRMMenuItem::AddToMenu(TRMMenuItem* item)
{
    // SubMenu() makes the sub-menu if there is none yet, which turns a plain item into a parent.
    if (item != nullptr)
        item->SubMenu()->addAction(this);
}

TRMSeparatorMenuItem::TRMSeparatorMenuItem(QObject* owner) : TRMMenuItem(owner)
{
    SetCaption(QStringLiteral("-"));
}

} // namespace zivurozuzidev::menus
