#pragma once

#include <QAction>
#include <QString>
#include <memory>

class QMenu;
class QMenuBar;

// The menu items the second engine's windows build their menus from: a Qt
// action that adds itself to a menu bar, a popup menu or another item (as a
// sub-item), carries a tag, and can be a radio item of a group.
//
// They live in their own namespace because the model already uses the name
// TRMMenuItem for the entries an object offers for its context menu
// (zivurozuzidev/core/model/designer_base.h), which a designer turns into
// these items.
namespace zivurozuzidev::menus {

class TRMMenuItem : public QAction {
public:
    // The item belongs to its Qt parent (owner), if any.
    explicit TRMMenuItem(QObject* owner = nullptr);
    ~TRMMenuItem() override;

    QString Caption() const { return text(); }
    // The caption "-" makes the item a separator line.
    void SetCaption(const QString& caption);
    int Tag() const { return tag_; }
    void SetTag(int value) { tag_ = value; }
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value) { groupIndex_ = value; }
    bool Checked() const { return isChecked(); }
    // A radio item checked unchecks the other radio items of its group in
    // the menus it is in.
    void SetChecked(bool value);

    // The menu of the item's sub-items, made on first use and owned by it.
    QMenu* SubMenu();
    int Count() const;
    // Sub-item index; nullptr for an index out of range or an entry that is
    // no TRMMenuItem.
    TRMMenuItem* Items(int index) const;

    // Appends the item to a main menu's top-level items, to a popup menu,
    // or under another item.
    void AddToMenu(QMenuBar* menu);
    void AddToMenu(QMenu* menu);
    void AddToMenu(TRMMenuItem* item);

private:
    int tag_ = 0;
    bool radioItem_ = false;
    int groupIndex_ = 0;
    std::unique_ptr<QMenu> subMenu_;
};

class TRMSeparatorMenuItem : public TRMMenuItem {
public:
    explicit TRMSeparatorMenuItem(QObject* owner = nullptr);
};

} // namespace zivurozuzidev::menus
