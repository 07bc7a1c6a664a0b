/*
 * Fills the page editor's tool palette and turns its clicks into an armed tool. CreateObjects
 * builds the buttons that suit the current page, and Layout stacks them between two arrow buttons
 * that scroll the column by one place. The armed tool is an index kept in the editor's FWorkSpace,
 * not here: ToolClick writes it and ClickNoSelect resets it to -1. Built-in tools use small tags,
 * while add-in objects use 100 plus their position in the add-in registry. Group buttons arm
 * nothing themselves and open a menu whose items do.
 */
#include "zivurozuzidev/designer/page/toolbar_component.h"

#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/designer/helpers/designer_helpers.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_form.h"

#include <QIcon>
#include <QMenu>
#include <QToolButton>

namespace zivurozuzidev {

namespace {

constexpr int kButton = 28;
// Only marks the button: its click goes to GroupClick, so this number is never armed as a tool.
constexpr int kShapeGroupTag = 6;
const QString kShapeGroup = QStringLiteral("Shape");

enum TPageKind { pkDialog = 1, pkData = 2, pkReport = 3 };

// The Chinese names of the palette's objects and groups, from the user
// texts that follow kFirstPaletteName, each "key=name": the key is a class
// name, a class name and a default value ("TRMLineView,1"), or a group's
// name.
constexpr int kFirstPaletteName = 47700;

// Scans the texts upward from kFirstPaletteName, and the first match wins. The first text without
// "=" ends the search, so the list must stay gapless: an entry behind a gap would never be found.
QString PaletteName(const QString& key)
{
    for (int id = kFirstPaletteName;; ++id) {
        const QString entry = RMLoadStr(id);
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0)
            return {};
        if (QStringView(entry).left(equals) == key)
            return entry.mid(equals + 1);
    }
}

// The hint of an add-in entry: its text with the object's Chinese name, so
// that entries of one text (the five barcodes) and texts in English name
// what they make; a group without a text is named by its Chinese name.
QString EntryText(const TRMAddInObjectInfo& entry)
{
    const QString text = entry.ButtonHint >= 0 ? RMLoadStr(entry.ButtonHint) : QString();
    QString name;
    if (entry.ClassRef != nullptr) {
        // The more exact key comes first: a TRMLineView entry with default value 1 looks up
        // "TRMLineView,1" and only then "TRMLineView". This lets several entries of one class have
        // names of their own.
        name = PaletteName(entry.ClassRef->ClassName + QLatin1Char(',') + QString::number(entry.DefaultValue));
        if (name.isEmpty())
            name = PaletteName(entry.ClassRef->ClassName);
    } else {
        name = PaletteName(entry.Page);
    }
    if (text.isEmpty())
        return !name.isEmpty() ? name : entry.ClassRef != nullptr ? entry.ClassRef->ClassName : entry.Page;
    // The name is added in brackets only when it says something the text doesn't.
    if (name.isEmpty() || name == text)
        return text;
    return text + QStringLiteral("（") + name + QStringLiteral("）");
}

QIcon Glyph(const QString& resource)
{
    const QPixmap pixmap = RMResourcePixmap(resource);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

// Decides which add-in entries a page kind offers. Report pages take whatever is not a control, so
// a new page kind without a case of its own would be treated like a report page.
bool FitsPage(const TRMAddInObjectInfo& entry, int kind)
{
    switch (kind) {
    case pkDialog: return entry.IsControl;
    case pkData: return entry.IsDataPageControl;
    default: return !entry.IsControl;
    }
}

} // namespace

TRMToolbarComponent::TRMToolbarComponent(TRMReportPageEditor& editor, QWidget* parent)
    : QWidget(parent), editor_(editor)
{
    setObjectName(QStringLiteral("ToolbarComponent"));
    // The button width of 28 plus a margin of 3 on either side.
    setFixedWidth(34);
    FPopupMenuComponent = new QMenu(this);
    FPopupMenuComponent->setObjectName(QStringLiteral("PopupMenuComponent"));
    FPopupMenuComponent->setTitle(QStringLiteral("对象组"));
    FBtnNoSelect = new QToolButton(this);
    FBtnNoSelect->setObjectName(QStringLiteral("btnNoSelect"));
    FBtnNoSelect->setToolTip(QStringLiteral("选择对象"));
    FBtnNoSelect->setText(QStringLiteral("选择对象"));
    FBtnNoSelect->setIcon(Glyph(QStringLiteral("RM_ComponentNoSelect")));
    FBtnNoSelect->setCheckable(true);
    FBtnNoSelect->setAutoRaise(true);
    FBtnNoSelect->setGeometry(3, 3, kButton, kButton);
    QObject::connect(FBtnNoSelect, &QToolButton::clicked, this, [this] { ClickNoSelect(); });
    FBtnUp = new QToolButton(this);
    FBtnUp->setObjectName(QStringLiteral("btnUp"));
    FBtnUp->setArrowType(Qt::UpArrow);
    FBtnUp->setAutoRaise(true);
    FBtnUp->setGeometry(3, 3 + kButton, kButton, 16);
    FBtnDown = new QToolButton(this);
    FBtnDown->setObjectName(QStringLiteral("btnDown"));
    FBtnDown->setArrowType(Qt::DownArrow);
    FBtnDown->setAutoRaise(true);
    FBtnDown->setGeometry(3, height() - 19, kButton, 16);
    QObject::connect(FBtnUp, &QToolButton::clicked, this, [this] {
        if (FControlIndex > 0) {
            --FControlIndex;
            Layout();
        }
    });
    QObject::connect(FBtnDown, &QToolButton::clicked, this, [this] {
        // Stops at the last button, so scrolling can't move the whole column out of view; with no
        // buttons the index stays 0.
        if (FControlIndex + 1 < int(buttons_.size())) {
            ++FControlIndex;
            Layout();
        }
    });
    FBtnNoSelect->setChecked(true);
}

int TRMToolbarComponent::SelectedObjIndex() const
{
    return editor_.FWorkSpace->FSelectedObjIndex;
}

// Disarms the current tool and puts the arrow button down. It walks buttons_, so the pointers
// there must still be valid when it is called.
void TRMToolbarComponent::ClickNoSelect()
{
    for (QToolButton* button : buttons_)
        button->setChecked(false);
    FBtnNoSelect->setChecked(true);
    editor_.FWorkSpace->FObjRepeat = false;
    editor_.FWorkSpace->FSelectedObjIndex = -1;
}

// Arms the tool with this tag and leaves down only the button bearing it. Clearing FObjRepeat
// means a newly chosen tool doesn't inherit repeat mode from the one before.
void TRMToolbarComponent::ToolClick(int tag)
{
    FBtnNoSelect->setChecked(false);
    for (QToolButton* button : buttons_)
        button->setChecked(button->property("tag").toInt() == tag && button->isCheckable());
    editor_.FWorkSpace->FObjRepeat = false;
    editor_.FWorkSpace->FSelectedObjIndex = tag;
}

// Makes a button and appends it to buttons_, whose order is the order on screen. The click is left
// unconnected: the caller must attach either ToolClick or GroupClick.
QToolButton* TRMToolbarComponent::AddButton(int tag, const QString& hint, const QString& name, const QString& glyph)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setProperty("tag", tag);
    button->setToolTip(hint);
    button->setText(hint);
    button->setIcon(Glyph(glyph));
    button->setAutoRaise(true);
    button->setCheckable(true);
    button->resize(kButton, kButton);
    button->show();
    buttons_.push_back(button);
    return button;
}

void TRMToolbarComponent::CreateObjects()
{
    TRMCustomPage* page = editor_.FDesignerForm->Page;
    const int kind = dynamic_cast<TRMDialogPage*>(page) != nullptr ? pkDialog
                     : dynamic_cast<TRMDataPage*>(page) != nullptr ? pkData
                                                                  : pkReport;
    // Buttons depend only on the page kind, so moving between two pages of the same kind keeps the
    // palette, its scroll position and the armed tool.
    if (kind == FOldPageType)
        return;
    // Must come before the deletion: it still touches the old buttons, and it drops a tool that
    // the new page kind may not offer.
    ClickNoSelect();
    for (QToolButton* button : buttons_)
        delete button;
    buttons_.clear();
    FControlIndex = 0;
    FOldPageType = kind;
    // Both pointed at buttons just deleted. They stay null where the page kind has no such tool: a
    // data page gets the memo button but no band button, a dialog page neither.
    FObjectBand = nullptr;
    FBtnMemoView = nullptr;
    const auto tool = [this](QToolButton* button, int tag) {
        QObject::connect(button, &QToolButton::clicked, this, [this, tag] { ToolClick(tag); });
        return button;
    };
    const auto shapes = [this] {
        QToolButton* button = AddButton(kShapeGroupTag, QStringLiteral("Shape图形"), QStringLiteral("btnShape"),
                                        QStringLiteral("RM_ComponentShape"));
        QObject::connect(button, &QToolButton::clicked, this, [this, button] { GroupClick(button, kShapeGroup); });
    };
    const auto memo = [&] {
        return tool(AddButton(0, QStringLiteral("文本框"), QStringLiteral("btnMemo"), QStringLiteral("RM_ComponentMemo")),
                    0);
    };
    if (kind == pkReport) {
        FObjectBand =
            tool(AddButton(5, QStringLiteral("边条"), QStringLiteral("btnBand"), QStringLiteral("RM_ComponentBand")), 5);
        FBtnMemoView = memo();
        tool(AddButton(4, QStringLiteral("计算文本框"), QStringLiteral("btnCalcMemo"),
                       QStringLiteral("RM_ComponentCalcMemo")),
             4);
        tool(AddButton(1, QStringLiteral("图片"), QStringLiteral("btnPicture"), QStringLiteral("RM_ComponentPicture")),
             1);
        shapes();
        tool(AddButton(2, QStringLiteral("子报表"), QStringLiteral("btnSubReport"),
                       QStringLiteral("RM_ComponentSubReport")),
             2);
    } else if (kind == pkData) {
        FBtnMemoView = memo();
        shapes();
    }
    const int count = RMAddInObjectCount();
    // Two passes put the entries that have a class before the groups. The tag still comes from the
    // registry position, so entry 3 gets 103 wherever its button ends up.
    for (const bool withClass : {true, false})
        for (int i = 0; i < count; ++i) {
            const TRMAddInObjectInfo* entry = RMAddInObjectItem(i);
            if (entry == nullptr || !entry->IsPage || (entry->ClassRef != nullptr) != withClass ||
                !FitsPage(*entry, kind))
                continue;
            QToolButton* button =
                AddButton(100 + i, EntryText(*entry), QStringLiteral("btnAddIn%1").arg(i), entry->ButtonBmpRes);
            if (entry->ClassRef == nullptr && !entry->Page.isEmpty()) {
                const QString group = entry->Page;
                QObject::connect(button, &QToolButton::clicked, this,
                                 [this, button, group] { GroupClick(button, group); });
            } else {
                tool(button, 100 + i);
            }
        }
    Layout();
}

// Opens the menu of a group's members: the entries not placed on the palette themselves whose Page
// equals the group name exactly. The one menu is shared by the groups and refilled on every click.
void TRMToolbarComponent::GroupClick(QToolButton* button, const QString& group)
{
    // The menu arms only what is chosen from it.
    ClickNoSelect();
    FBtnNoSelect->setChecked(false);
    button->setChecked(true);
    FPopupMenuComponent->clear();
    const int count = RMAddInObjectCount();
    for (int i = 0; i < count; ++i) {
        const TRMAddInObjectInfo* entry = RMAddInObjectItem(i);
        if (entry == nullptr || entry->IsPage || entry->Page != group)
            continue;
        QAction* item = FPopupMenuComponent->addAction(Glyph(entry->ButtonBmpRes), EntryText(*entry));
        item->setData(100 + i);
        QObject::connect(item, &QAction::triggered, this, [this, i] { ToolClick(100 + i); });
    }
    // popup() returns at once, so the outcome is handled when the menu closes. Without a choice
    // the index is still -1 and the arrow goes down again; after a choice ToolClick raises the
    // arrow, whichever signal arrives first. The single-shot connection keeps handlers for earlier
    // buttons from piling up on the shared menu.
    QObject::connect(FPopupMenuComponent, &QMenu::aboutToHide, this, [this, button] {
        if (SelectedObjIndex() < 0) {
            button->setChecked(false);
            FBtnNoSelect->setChecked(true);
        }
    }, Qt::SingleShotConnection);
    FPopupMenuComponent->popup(mapToGlobal(QPoint(button->x() + button->height(), button->y())));
}

void TRMToolbarComponent::resizeEvent(QResizeEvent*)
{
    FBtnDown->move(3, height() - FBtnDown->height() - 2);
    Layout();
}

// Shows the buttons from FControlIndex on, as far as they fit above the down arrow, and hides the
// rest. At a height of 200 the down arrow sits at 182 and the first button at 47, so four fit (47,
// 75, 103, 131); a fifth at 159 would reach 187. FBusy keeps a nested call from laying out again
// midway.
void TRMToolbarComponent::Layout()
{
    if (FBusy)
        return;
    FBusy = true;
    int y = FBtnUp->geometry().bottom() + 1;
    bool lastHidden = false;
    for (int i = 0; i < int(buttons_.size()); ++i) {
        QToolButton* button = buttons_[size_t(i)];
        if (i >= FControlIndex && y + kButton < FBtnDown->y()) {
            button->move(3, y);
            button->show();
            y += kButton;
            lastHidden = false;
        } else {
            button->hide();
            lastHidden = true;
        }
    }
    FBtnUp->setEnabled(FControlIndex > 0);
    // lastHidden ends up describing the final button alone, so scrolling down is offered just
    // while that one is out of view.
    FBtnDown->setEnabled(lastHidden && !buttons_.empty());
    FBusy = false;
}

} // namespace zivurozuzidev
