/*
 * Builds the preview's toolbar, export menu and context menu, keeps them in step with the report,
 * and runs their commands. SetShowToolbar creates or frees the whole set; in between,
 * UpdateControls, ZoomStateChanged and PageChanged bring the state of the preview back into the
 * controls. The zoom box, the three zoom buttons and the zoom menu show one zoom, and
 * updatingZoom_ marks changes to the box that come from code. Folders and the remembered zoom are
 * static, so previews share them. Most commands pass through Guarded or Run, which turn an
 * exception into a message box.
 */
#include "zivurozuzidev/preview/preview_panel.h"

#include "platform/runtime/scope_guards.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/typeinfo.h"
#include "platform/widgets/cursors.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/image_list.h"
#include "platform/widgets/save_dialogs.h"
#include "zivurozuzidev/core/engine/export_filter.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/preview/controls/button_strips.h"
#include "zivurozuzidev/preview/controls/edit_controls.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/scroll_box.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/controls/toolbars.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace zivurozuzidev {

using TItem = menus::TRMMenuItem;

namespace {

// The zoom box's items: seven factors, then page width, one page and two
// pages.
const char* const kZoomTexts[] = {"200%", "150%", "100%", "75%", "50%", "25%", "10%"};
// The factors stand in the same order as the texts, and the three page modes follow at 7, 8 and 9.
// The box's index, this table and ZoomItems all rely on that order; index 2 is 100% in each.
constexpr int kZoomFactors[] = {200, 150, 100, 75, 50, 25, 10};
constexpr int ZoomPageWidth = 7;
constexpr int ZoomOnePage = 8;
constexpr int ZoomTwoPages = 9;
// Typed zooms stay where the page layout works: at 0 every page is empty,
// far above the scroll ranges of long reports overflow.
constexpr int MinTypedZoom = 10;
constexpr int MaxTypedZoom = 1000;

// The hand cursors of the page surface (the platform's cursor numbers).
constexpr int HandCursor = 13;
constexpr int HandDownCursor = 14;

bool Has(TRMPreviewButtons buttons, TRMPreviewButton button)
{
    // The enum value is a bit position, not a mask: a button with the value 3 is tested against 8.
    return (buttons & (TRMPreviewButtons(1) << button)) != 0;
}

bool AnyXlsFilter()
{
    // Registered filters of another class, or entries without a filter object, fail the cast and
    // are skipped. One filter that exports XLS is enough.
    for (int i = 0; i < RMExportFilterCount(); ++i)
        if (const auto* filter = dynamic_cast<const TRMExportFilter*>(RMExportFilterItem(i)->Filter);
            filter != nullptr && filter->IsXLSExport())
            return true;
    return false;
}

// The two hands drawn once: an open hand, and a closed one while dragging.
void RegisterHandCursors()
{
    // The static makes the drawing happen once, however many previews are created. It waits for
    // the first call instead of running at program start, because a QPixmap needs the application
    // object to exist.
    static const bool done = [] {
        const auto hand = [](bool closed) {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setPen(Qt::black);
            p.setBrush(Qt::white);
            if (closed) {
                p.drawRoundedRect(3, 5, 10, 9, 3, 3);
                for (int x = 4; x <= 10; x += 2)
                    p.drawLine(x, 5, x, 8);
            } else {
                p.drawRoundedRect(3, 7, 10, 8, 3, 3);
                // Five strips make the fingers; the last one, at x = 12, starts at 6 instead of 1
                // and so stands lower, as the thumb.
                for (int x = 4; x <= 12; x += 2)
                    p.drawRect(x - 1, x == 12 ? 6 : 1, 2, 7);
            }
            // Painting has to end before the pixmap is copied into the cursor. The hot spot at 8,
            // 8 is the middle of the 16 by 16 image.
            p.end();
            return QCursor(pixmap, 8, 8);
        };
        platform::RegisterCursor(HandCursor, hand(false));
        platform::RegisterCursor(HandDownCursor, hand(true));
        return true;
    }();
    (void)done;
}

} // namespace

const platform::TClassInfo& TRMPreview::StaticClassInfo()
{
    // A static inside the function is made on first use, so the base class's info is ready
    // whatever order the program's files are initialised in.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMPreview"), TRMVirtualPreview::StaticClassInfo(), {});
    return info;
}

QString& TRMPreview::LastOpenDir()
{
    // The caller gets a reference to one string for the whole program, empty until a dialog has
    // been confirmed. Writing through it changes the starting folder for the other previews too.
    static QString dir;
    return dir;
}

QString& TRMPreview::LastSaveDir()
{
    static QString dir;
    return dir;
}

double& TRMPreview::LastScale()
{
    // This is a fraction while Zoom() and SetZoom count in percent: a zoom of 150 is kept here as
    // 1.5.
    static double scale = 1.0;
    return scale;
}

TRMScaleMode& TRMPreview::LastScaleMode()
{
    static TRMScaleMode mode = rmmdNone;
    return mode;
}

TRMPreview::TRMPreview(QWidget* parent) : TRMVirtualPreview(parent)
{
    setObjectName(QStringLiteral("RMPreview"));
    // The cursors have to be registered before their numbers are put to use as the default and
    // down cursors.
    RegisterHandCursors();
    FDefaultCursor = HandCursor;
    FDownCursor = HandDownCursor;
}

TRMPreview::~TRMPreview()
{
    // The toolbar and the image list are created without an owner, so nothing else would delete
    // them. The callbacks that point back to this object are also cleared here, before the base
    // class is torn down.
    FreeToolbar();
}

void TRMPreview::SetShowToolbar(bool value)
{
    // Besides saving work, this test keeps BuildToolbar from running twice, which would overwrite
    // the pointers to the first toolbar and lose it.
    if (value == FShowToolbar)
        return;
    FShowToolbar = value;
    if (value)
        BuildToolbar();
    else
        FreeToolbar();
}

// --- building the toolbar and the menus ---------------------------------------

TRMToolbarButton* TRMPreview::AddButton(const QString& name, int image, std::function<void()> action)
{
    // Buttons stand on the bar in the order of these calls, because CloseUpToolbar places controls
    // by their order in toolbarOrder_. FImageList must exist by now, as the image number is an
    // index into it.
    auto* button = new TRMToolbarButton(ToolbarStand);
    button->SetName(name);
    button->SetImages(FImageList);
    button->SetImageIndex(image);
    button->OnClick = [action = std::move(action)](platform::TObject*) { action(); };
    ToolbarStand->AddControl(button);
    toolbarOrder_.push_back(button);
    return button;
}

TRMToolbarSep* TRMPreview::AddSep(const QString& name)
{
    auto* sep = new TRMToolbarSep(ToolbarStand);
    sep->SetName(name);
    ToolbarStand->AddControl(sep);
    // Separators join the order list too, so that they get a place when shown and leave no gap
    // when hidden.
    toolbarOrder_.push_back(sep);
    return sep;
}

void TRMPreview::Guarded(TRMToolbarButton* button, const std::function<void()>& command)
{
    // The state is tested when the click arrives, not when the button is built. This matters for
    // shortcuts: the key handler asks only whether a button is enabled, and a hidden one is
    // stopped here.
    if (Report() != nullptr && button->Visible() && button->Enabled())
        Run(command);
}

void TRMPreview::Run(const std::function<void()>& command)
{
    // Commands start from toolkit signals and events, through which an exception must not pass, so
    // the failure ends here as a message.
    try {
        command();
    } catch (const std::exception& failure) {
        platform::MessageBox(QString::fromUtf8(failure.what()), RMLoadStr(47206),
                             platform::MB_OK | platform::MB_ICONERROR);
    }
}

void TRMPreview::BuildToolbar()
{
    RMInitPreviewResources();
    // The image list has to be filled before the first AddButton call, since each button receives
    // it there.
    FImageList = new platform::TImageList(nullptr);
    RMLoadButtonStrip(RMPreviewButtonsResource, *FImageList);

    Dock971 = new QWidget(this);
    Dock971->setObjectName(QStringLiteral("Dock971"));
    auto* dockRow = new QHBoxLayout(Dock971);
    dockRow->setContentsMargins(0, 1, 0, 1);
    ToolbarStand = new TRMDockableToolbar(nullptr);
    ToolbarStand->SetName(QStringLiteral("ToolbarPreviewStand"));
    ToolbarStand->Widget()->setParent(Dock971);
    dockRow->addWidget(ToolbarStand->Widget());
    // The stretch takes up the rest of the row, so the toolbar keeps its own width at the left.
    dockRow->addStretch(1);
    // The cast is unchecked: the base class must have given this widget a vertical box layout.
    // Index 0 puts the row above everything else in it.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, Dock971);

    ToolbarStand->BeginUpdate();
    // The zoom box is a toolkit widget and cannot go on the bar by itself, so a panel carries it.
    // The panel is entered in toolbarOrder_ by hand, as AddButton does for buttons.
    PanelZoom = new TRMToolBarPanel(ToolbarStand);
    PanelZoom->SetName(QStringLiteral("PanelZoom"));
    PanelZoom->SetWidth(80);
    cmbZoom = new TRMComboBox97(PanelZoom->Widget());
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->setGeometry(0, 0, 80, 22);
    cmbZoom->setFocusPolicy(Qt::ClickFocus);
    cmbZoom->SetDropDownCount(12);
    // A typed zoom applies; it never becomes an item.
    cmbZoom->setInsertPolicy(QComboBox::NoInsert);
    for (const char* text : kZoomTexts)
        cmbZoom->addItem(QString::fromLatin1(text));
    cmbZoom->addItem(QStringLiteral("页面宽度"));
    cmbZoom->addItem(QStringLiteral("整页"));
    cmbZoom->addItem(QStringLiteral("双页"));
    // The activated signal comes from a choice by the user and not from setCurrentIndex, unlike
    // currentIndexChanged.
    QObject::connect(cmbZoom, &QComboBox::activated, this, [this](int index) { ZoomBoxChosen(index); });
    // The box has to be editable by now, because lineEdit() returns null for one that is not.
    QObject::connect(cmbZoom->lineEdit(), &QLineEdit::returnPressed, this, [this] { ZoomBoxEntered(); });
    ToolbarStand->AddControl(PanelZoom);
    toolbarOrder_.push_back(PanelZoom);
    tbLine = AddSep(QStringLiteral("tbLine"));

    // The three zoom buttons share this wrapper. RememberZoom comes after the action because it
    // reads the zoom that the action has just set.
    const auto zoomButton = [this](const QString& name, int image, std::function<void()> action) {
        TRMToolbarButton* button = AddButton(name, image, [this, action = std::move(action)] {
            if (Report() == nullptr)
                return;
            action();
            RememberZoom();
        });
        // One group makes the three buttons exclude each other. All of them may be up as well,
        // which is the state for a zoom such as 75% that has no button.
        button->SetGroupIndex(2);
        button->SetAllowAllUp(true);
        return button;
    };
    btnOnePage = zoomButton(QStringLiteral("btnOnePage"), 1, [this] { OnePage(); });
    btn100 = zoomButton(QStringLiteral("btn100"), 2, [this] { SetZoom(100); });
    btnPageWidth = zoomButton(QStringLiteral("btnPageWidth"), 3, [this] { PageWidth(); });
    ToolbarSep974 = AddSep(QStringLiteral("ToolbarSep974"));
    btnTop = AddButton(QStringLiteral("btnTop"), 4, [this] { First(); });
    btnPrev = AddButton(QStringLiteral("btnPrev"), 5, [this] { Prev(); });
    PanelPageNo = new TRMToolBarPanel(ToolbarStand);
    PanelPageNo->SetName(QStringLiteral("PanelPageNo"));
    PanelPageNo->SetWidth(38);
    edtPageNo = new TRMEdit(PanelPageNo->Widget());
    edtPageNo->setObjectName(QStringLiteral("edtPageNo"));
    edtPageNo->setGeometry(2, 2, 34, 18);
    edtPageNo->setFocusPolicy(Qt::ClickFocus);
    QObject::connect(edtPageNo, &QLineEdit::returnPressed, this, [this] { PageNoEntered(); });
    ToolbarStand->AddControl(PanelPageNo);
    toolbarOrder_.push_back(PanelPageNo);
    btnNext = AddButton(QStringLiteral("btnNext"), 6, [this] { Next(); });
    btnLast = AddButton(QStringLiteral("btnLast"), 7, [this] { Last(); });
    ToolbarSep972 = AddSep(QStringLiteral("ToolbarSep972"));
    // The lambda captures this and reads btnFind when clicked. At this point the member is not yet
    // assigned, since AddButton has still to return, so capturing its value would be wrong. The
    // buttons below follow the same pattern.
    btnFind = AddButton(QStringLiteral("btnFind"), 8, [this] { Guarded(btnFind, [this] { Find(); }); });
    ToolbarSep975 = AddSep(QStringLiteral("ToolbarSep975"));
    btnOpen = AddButton(QStringLiteral("btnOpen"), 9, [this] { Guarded(btnOpen, [this] { OpenClick(); }); });
    btnSave = AddButton(QStringLiteral("btnSave"), 10, [this] { Guarded(btnSave, [this] { SaveClick(); }); });
    btnSaveToXLS = AddButton(QStringLiteral("btnSaveToXLS"), 15,
                             [this] { Guarded(btnSaveToXLS, [this] { ExportToXlsFile(); }); });
    btnPrint = AddButton(QStringLiteral("btnPrint"), 11, [this] { Guarded(btnPrint, [this] { Print(); }); });
    btnPageSetup = AddButton(QStringLiteral("btnPageSetup"), 12, [this] { Run([this] { DlgPageSetup(); }); });
    ToolbarSep973 = AddSep(QStringLiteral("ToolbarSep973"));
    btnDesign = AddButton(QStringLiteral("btnDesign"), 13, [this] { Guarded(btnDesign, [this] { DesignReport(); }); });
    ToolbarSep971 = AddSep(QStringLiteral("ToolbarSep971"));
    btnShowOutline = AddButton(QStringLiteral("btnShowOutline"), 18, [this] { ShowOutline(btnShowOutline->Down()); });
    // As the only member of its group, and with all-up allowed, the button works as a switch; its
    // action reads Down() to learn the state wanted.
    btnShowOutline->SetGroupIndex(10);
    btnShowOutline->SetAllowAllUp(true);
    FBtnShowBorder = AddButton(QStringLiteral("FBtnShowBorder"), 16, [this] { BorderClick(); });
    FBtnShowBorder->SetGroupIndex(3);
    FBtnShowBorder->SetAllowAllUp(true);
    tbSep1 = AddSep(QStringLiteral("tbSep1"));
    BtnExit = AddButton(QStringLiteral("BtnExit"), 14, [this] { ExitClick(); });
    BtnExit->SetWidth(50);
    ToolbarStand->EndUpdate();
    // The bar takes its height from a finished button, so this has to wait until the buttons
    // exist.
    ToolbarStand->SetHeight(BtnExit->Height());
    ShowToolbarRow();

    // The export menu: one item per registered filter.
    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName(QStringLiteral("FPopupMenu"));
    // The menu reflects the filters registered at this moment; one registered later appears only
    // when the toolbar is built again. Each item captures its index by value and hands it to
    // ExportClick.
    for (int i = 0; i < RMExportFilterCount(); ++i) {
        auto* item = new TItem(FPopupMenu);
        item->SetCaption(RMExportFilterItem(i)->FilterDesc);
        item->SetTag(i);
        item->AddToMenu(FPopupMenu);
        QObject::connect(item, &QAction::triggered, this, [this, i] { Run([this, i] { ExportClick(i); }); });
    }
    btnSave->SetDropdownCombo(true);
    btnSave->SetDropdownMenu(FPopupMenu);

    // The context menu.
    ProcMenu = new QMenu(this);
    ProcMenu->setObjectName(QStringLiteral("ProcMenu"));
    // This only creates an item; its place in the menu comes from the order of the later AddToMenu
    // calls. Items without an action here are separators, the parent of a submenu, or zoom items,
    // which connect their own.
    const auto menuItem = [this](const QString& name, const QString& caption, std::function<void()> action) {
        auto* item = new TItem(ProcMenu);
        item->setObjectName(name);
        item->SetCaption(caption);
        if (action)
            QObject::connect(item, &QAction::triggered, this, [this, action = std::move(action)] { Run(action); });
        return item;
    };
    ExpandAll = menuItem(QStringLiteral("ExpandAll"), QStringLiteral("展开全部"), [this] { ExpandDrillDowns(true); });
    ExpandAll1 = menuItem(QStringLiteral("ExpandAll1"), QStringLiteral("合并全部"), [this] { ExpandDrillDowns(false); });
    N5 = menuItem(QStringLiteral("N5"), QStringLiteral("-"), {});
    for (TItem* item : {ExpandAll, ExpandAll1, N5})
        item->AddToMenu(ProcMenu);
    // The names follow the order of the zoom box, and ZoomStateChanged uses the box's index
    // directly on ZoomItems, so the two lists must change together.
    const QString zoomNames[] = {"itmScale200", "itmScale150", "itmScale100", "itmScale75", "itmScale50",
                                 "itmScale25",  "itmScale10",  "itmPageWidth", "itmOnePage", "itmDoublePage"};
    for (int i = 0; i < 10; ++i) {
        auto* item = menuItem(zoomNames[i], i < 7 ? QString::fromLatin1(kZoomTexts[i]) : cmbZoom->itemText(i), {});
        // Percent items carry their factor as the tag, and the page modes carry 1, 2 and 3: index
        // 7 for page width gives 7 - 6 = 1. ZoomMenuClicked tells them apart by these values.
        item->SetTag(i < 7 ? kZoomFactors[i] : i - 6);
        item->SetRadioItem(true);
        item->SetGroupIndex(1);
        QObject::connect(item, &QAction::triggered, this, [this, item] { ZoomMenuClicked(item); });
        item->AddToMenu(ProcMenu);
        ZoomItems.push_back(item);
    }
    ZoomItems[2]->SetChecked(true);
    N1 = menuItem(QStringLiteral("N1"), QStringLiteral("-"), {});
    itmPrint = menuItem(QStringLiteral("itmPrint"), QStringLiteral("打印..."), [this] { Print(); });
    itmPrintCurrentPage = menuItem(QStringLiteral("itmPrintCurrentPage"), QStringLiteral("打印当前页"), [this] { PrintCurrentPage(); });
    N4 = menuItem(QStringLiteral("N4"), QStringLiteral("-"), {});
    itmNewPage = menuItem(QStringLiteral("itmNewPage"), QStringLiteral("增加页"), {});
    InsertBefore1 = menuItem(QStringLiteral("InsertBefore1"), QStringLiteral("插入新页(之前)"), [this] { InsertPageBefore(); });
    InsertAfter1 = menuItem(QStringLiteral("InsertAfter1"), QStringLiteral("插入新页(之后)"), [this] {
        InsertPageAfter();
        // The view moves on to the new page: inserting after page 3 shows page 4.
        SetCurPage(CurPage() + 1);
    });
    auto* sep = menuItem(QStringLiteral("N2"), QStringLiteral("-"), {});
    Append1 = menuItem(QStringLiteral("Append1"), QStringLiteral("追加新页"), [this] {
        AddPage();
        Last();
    });
    // These four go into the submenu of itmNewPage, not into the context menu itself, so hiding
    // that one item hides them all.
    for (TItem* item : {InsertBefore1, InsertAfter1, sep, Append1})
        item->AddToMenu(itmNewPage);
    // DeletePage and EditPage count pages from zero, while CurPage() counts from one.
    itmDeletePage = menuItem(QStringLiteral("itmDeletePage"), QStringLiteral("删除页..."), [this] { DeletePage(CurPage() - 1); });
    itmEditPage = menuItem(QStringLiteral("itmEditPage"), QStringLiteral("编辑页..."), [this] { EditPage(CurPage() - 1); });
    for (TItem* item : {N1, itmPrint, itmPrintCurrentPage, N4, itmNewPage, itmDeletePage, itmEditPage})
        item->AddToMenu(ProcMenu);
    QObject::connect(ProcMenu, &QMenu::aboutToShow, this, [this] { PopupShowing(); });

    Localize();
    DrawPanel()->setCursor(platform::CursorOf(FDefaultCursor));
    // The callbacks are set last, because they touch buttons, the zoom box and menu items that
    // must all exist by then.
    OnPageChanged = [this] { PageChanged(); };
    OnStatusChange = [this] { ZoomStateChanged(); };
}

void TRMPreview::FreeToolbar()
{
    // Dock971 tells whether a toolbar exists, so a second call, or the destructor of a preview
    // that never had one, does nothing.
    if (Dock971 == nullptr)
        return;
    // The callbacks go first, so that no page or zoom change during the teardown reaches controls
    // that are already deleted.
    OnPageChanged = nullptr;
    OnStatusChange = nullptr;
    delete ProcMenu;
    delete FPopupMenu;
    ProcMenu = nullptr;
    FPopupMenu = nullptr;
    // The menu items went with their menu, and the toolbar's controls are about to go, so neither
    // list may keep pointers to them.
    ZoomItems.clear();
    toolbarOrder_.clear();
    // The toolbar is deleted before Dock971, which is the parent of its widget and would destroy
    // that widget along with itself. The image list goes last, since the buttons use it.
    delete ToolbarStand;
    ToolbarStand = nullptr;
    delete Dock971;
    Dock971 = nullptr;
    delete FImageList;
    FImageList = nullptr;
}

void TRMPreview::Localize()
{
    // The pointers in this table are used without a test, so the toolbar has to be complete before
    // this runs.
    const std::pair<TRMToolbarButton*, QString> hints[] = {
        {btnOpen, QStringLiteral("打开报表")},  {btnSave, QStringLiteral("保存报表")},      {btnPrint, QStringLiteral("打印报表")},   {btnFind, QStringLiteral("查找文本")},      {btnOnePage, QStringLiteral("整页")},
        {btnPageWidth, QStringLiteral("页面宽度")}, {btnTop, QStringLiteral("第一页")},   {btnPrev, QStringLiteral("上一页")},    {btnNext, QStringLiteral("下一页")},      {btnLast, QStringLiteral("最后一页")},
        {btnPageSetup, QStringLiteral("页面设置")}, {btnShowOutline, QStringLiteral("显示导航栏")}, {BtnExit, QStringLiteral("关闭预览")}, {btnSaveToXLS, QStringLiteral("保存为excel格式文件")}, {btnDesign, QStringLiteral("修改报表")},
    };
    for (const auto& [button, text] : hints)
        button->SetHint(text);
    btn100->SetHint(QStringLiteral("100%"));
    cmbZoom->setToolTip(QStringLiteral("显示比例"));
    ToolbarStand->SetCaption(QStringLiteral("预览工具栏"));
}

// --- the state of the toolbar and the menus ------------------------------------

void TRMPreview::CloseUpToolbar()
{
    // Hidden controls leave no gap: the visible ones follow each other in
    // their order, as a toolbar built with only them would place them.
    ToolbarStand->BeginUpdate();
    // Each visible control starts one pixel after the one before. A zoom panel 80 wide is placed
    // at 1 and ends at 81, so the next visible control starts at 82, however many hidden ones lie
    // between.
    int right = 0;
    for (platform::TControl* control : toolbarOrder_) {
        if (!control->Visible())
            continue;
        control->SetLeft(right + 1);
        right = control->Left() + control->Width();
    }
    ToolbarStand->EndUpdate();
    ShowToolbarRow();
}

void TRMPreview::ShowToolbarRow()
{
    // The toolbar stands in a plain row, not in a control of ours, so it
    // has no parent control, and showing it as a control keeps its window
    // hidden; the toolkit shows it.
    ToolbarStand->Widget()->setVisible(ToolbarStand->Visible());
}

void TRMPreview::UpdateControls(TRMReport* report)
{
    TRMVirtualPreview::UpdateControls(report);
    if (ToolbarStand == nullptr || report == nullptr)
        return;
    // A search counts as building here: both lock the commands and turn the exit button into a
    // cancel button, which ExitClick handles to match.
    const bool building = PrepareReportFlag() || Searching();
    BtnExit->SetCaption(building ? QStringLiteral("取消") : QString());
    // The value -1 takes the image away while the button shows text; 14 is the image it was built
    // with.
    BtnExit->SetImageIndex(building ? -1 : 14);
    Dock971->setVisible(true);
    FBtnShowBorder->SetDown(Options()->DrawBorder());

    // With two printers or fewer in the list printing stays disabled, even when nothing is being
    // built.
    const bool installed = RMPrinters().Count() > 2;
    for (TRMToolbarButton* button : {btnOpen, btnSave, btnSaveToXLS, btnPageSetup, btnDesign, btnFind})
        button->SetEnabled(!building);
    for (TItem* item : {itmNewPage, itmDeletePage, InsertBefore1, InsertAfter1, Append1, itmEditPage})
        item->setEnabled(!building);
    btnPrint->SetEnabled(!building && installed);
    // Both print items copy the button's state, so the rule for printing is decided in one place.
    itmPrint->setEnabled(btnPrint->Enabled());
    itmPrintCurrentPage->setEnabled(btnPrint->Enabled());

    // While the report component is being designed, its button set is not applied and the controls
    // keep the visibility they have.
    if ((report->ComponentState() & platform::csDesigning) == 0) {
        const TRMPreviewButtons buttons = report->PreviewButtons();
        PanelZoom->SetVisible(Has(buttons, rmpbZoom));
        tbLine->SetVisible(Has(buttons, rmpbZoom));
        btnFind->SetVisible(Has(buttons, rmpbFind));
        // Separators follow the buttons they belong to, so a hidden group does not leave a stray
        // line behind. The ones below work the same way.
        ToolbarSep975->SetVisible(btnFind->Visible());
        btnOpen->SetVisible(Has(buttons, rmpbLoad));
        btnSave->SetVisible(Has(buttons, rmpbSave));
        // Asking for the button is not enough: it also needs a registered filter that can write
        // the format.
        btnSaveToXLS->SetVisible(Has(buttons, rmpbSaveToXLS) && AnyXlsFilter());
        btnPrint->SetVisible(Has(buttons, rmpbPrint));
        itmPrint->setVisible(btnPrint->Visible());
        itmPrintCurrentPage->setVisible(btnPrint->Visible());
        btnPageSetup->SetVisible(Has(buttons, rmpbPageSetup));
        ToolbarSep973->SetVisible(btnOpen->Visible() || btnSave->Visible() || btnPrint->Visible() ||
                                  btnPageSetup->Visible() || btnSaveToXLS->Visible());
        btnDesign->SetVisible(Has(buttons, rmpbDesign));
        ToolbarSep971->SetVisible(btnDesign->Visible());
        BtnExit->SetVisible(Has(buttons, rmpbExit));
        tbSep1->SetVisible(BtnExit->Visible());
        const bool navigator = Has(buttons, rmpbNavigator);
        for (platform::TControl* control :
             std::initializer_list<platform::TControl*>{btnTop, btnPrev, PanelPageNo, btnNext, btnLast, ToolbarSep972})
            control->SetVisible(navigator);
    }
    ShowOutlineButton();
    for (TItem* item : {N4, itmNewPage, itmDeletePage, itmEditPage})
        item->setVisible(CanModify());
    // The controls are placed only now, after the outline button too has been shown or hidden,
    // because the positions depend on which ones are visible.
    CloseUpToolbar();

    switch (report->InitialZoom()) {
    case TRMPreviewZoom::pzPageWidth: btnPageWidth->SetDown(true); break;
    case TRMPreviewZoom::pzOnePage: btnOnePage->SetDown(true); break;
    case TRMPreviewZoom::pzTwoPages: SetZoomMode(rmmdTwoPages); break;
    case TRMPreviewZoom::pzDefault:
        // By default the preview takes over the scale and mode that RememberZoom stored last,
        // possibly from another preview.
        SetLastScale(LastScale());
        SetZoomMode(LastScaleMode());
        break;
    }
    // While this is set, ZoomBoxChosen returns at once, so showing a zoom in the box is not taken
    // for a choice and applied again.
    updatingZoom_ = true;
    if (btnPageWidth->Down())
        SelectZoomItem(ZoomPageWidth);
    else if (btnOnePage->Down())
        SelectZoomItem(ZoomOnePage);
    else if (btn100->Down())
        SelectZoomItem(2);
    else if (ZoomMode() == rmmdTwoPages)
        SelectZoomItem(ZoomTwoPages);
    else {
        // A zoom that matches none of the cases above has no item selected, and its percentage is
        // written as plain text, rounded to a whole number.
        cmbZoom->setCurrentIndex(-1);
        cmbZoom->setEditText(QStringLiteral("%1%").arg(qRound(Zoom())));
    }
    updatingZoom_ = false;
}

void TRMPreview::ShowOutlineButton()
{
    // The button follows the tree, not the other way round, so it stays right when the outline is
    // shown or hidden elsewhere. With no entries in the tree there is nothing to open, and the
    // button disappears.
    btnShowOutline->SetDown(OutlineTreeView()->isVisible());
    btnShowOutline->SetVisible(OutlineTreeView()->topLevelItemCount() > 0);
}

void TRMPreview::SelectZoomItem(int index)
{
    // The caller sets updatingZoom_ around this call.
    cmbZoom->setCurrentIndex(index);
}

void TRMPreview::ZoomStateChanged()
{
    if (ToolbarStand == nullptr)
        return;
    // The comparison with 100 and the text lookup both use the rounded zoom, so 99.6 still presses
    // the 100% button.
    const int rounded = qRound(Zoom());
    switch (ZoomMode()) {
    case rmmdPageWidth: btnPageWidth->SetDown(true); break;
    case rmmdOnePage: btnOnePage->SetDown(true); break;
    default:
        if (rounded == 100) {
            btn100->SetDown(true);
        } else {
            // No button stands for this zoom, so all three are released; pressing one would have
            // raised the others by itself.
            for (TRMToolbarButton* button : {btnOnePage, btn100, btnPageWidth})
                button->SetDown(false);
        }
        break;
    }
    // The buttons set above are asked first, then the mode, and the percentage last. At 75% the
    // lookup finds "75%" at index 3, while 83% finds nothing and stays at -1. A printer zoom skips
    // the lookup, so it appears as text even if an item has the same number.
    int index = -1;
    if (btnPageWidth->Down())
        index = ZoomPageWidth;
    else if (btnOnePage->Down())
        index = ZoomOnePage;
    else if (btn100->Down())
        index = 2;
    else if (ZoomMode() == rmmdTwoPages)
        index = ZoomTwoPages;
    else if (ZoomMode() != rmmdPrinterZoom)
        index = cmbZoom->findText(QStringLiteral("%1%").arg(rounded));
    updatingZoom_ = true;
    cmbZoom->setCurrentIndex(index);
    if (index < 0)
        cmbZoom->setEditText(QStringLiteral("%1%").arg(rounded));
    updatingZoom_ = false;
    if (index >= 0 && index < int(ZoomItems.size()))
        ZoomItems[size_t(index)]->SetChecked(true);
    else
        ZoomItems[2]->SetChecked(true);
    // Whether pages may be changed is asked again here, since this callback can run without
    // UpdateControls.
    for (TItem* item : {N4, itmNewPage, itmDeletePage, itmEditPage})
        item->setVisible(CanModify());
    itmPrint->setEnabled(btnPrint->Enabled());
    itmPrintCurrentPage->setEnabled(btnPrint->Enabled());
}

void TRMPreview::PageChanged()
{
    if (edtPageNo != nullptr)
        edtPageNo->setText(QString::number(CurPage()));
}

// --- zoom -----------------------------------------------------------------------

void TRMPreview::ZoomBoxChosen(int index)
{
    // Changes made by code are turned away here, along with indexes outside the ten items.
    if (updatingZoom_ || Report() == nullptr || index < 0 || index > ZoomTwoPages)
        return;
    if (index < 7)
        SetZoom(kZoomFactors[index]);
    else if (index == ZoomPageWidth)
        PageWidth();
    else if (index == ZoomOnePage)
        OnePage();
    else
        TwoPages();
    // The focus goes back to the pages, so that the arrow keys scroll again instead of stepping
    // through the box.
    ScrollBox()->setFocus();
}

void TRMPreview::ZoomBoxEntered()
{
    if (Report() == nullptr)
        return;
    // The box's own items carry a "%", so a typed "250%" means 250 too.
    QString text = cmbZoom->currentText().trimmed();
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    bool number = false;
    // The text is trimmed once more after the sign is cut off, so "83 %" also gives 83. Anything
    // that is not a whole number, such as "abc" or "82.5", becomes 100.
    int zoom = text.trimmed().toInt(&number);
    if (!number)
        zoom = 100;
    // A typed 5 becomes 10, and 5000 becomes 1000.
    SetZoom(std::clamp(zoom, MinTypedZoom, MaxTypedZoom));
    ScrollBox()->setFocus();
}

void TRMPreview::ZoomMenuClicked(TItem* item)
{
    if (Report() == nullptr)
        return;
    // Tags 1 to 3 are the page modes. They cannot be mistaken for percentages, since the smallest
    // factor in the menu is 10.
    switch (item->Tag()) {
    case 1: PageWidth(); break;
    case 2: OnePage(); break;
    case 3: TwoPages(); break;
    default: SetZoom(item->Tag()); break;
    }
    item->SetChecked(true);
    RememberZoom();
}

void TRMPreview::RememberZoom()
{
    // Call this after the zoom has changed: it stores what the preview shows now, for
    // UpdateControls to pick up when a report asks for the default zoom.
    LastScale() = Zoom() / 100;
    LastScaleMode() = ZoomMode();
}

void TRMPreview::PageNoEntered()
{
    bool number = false;
    const int page = edtPageNo->text().trimmed().toInt(&number);
    if (number && Report() != nullptr)
        SetCurPage(page);
    // The box is written again in any case, so rejected text such as "abc" gives way to the number
    // of the page really shown.
    PageChanged();
}

// --- commands ---------------------------------------------------------------------

void TRMPreview::OpenClick()
{
    platform::TOpenDialog dialog(nullptr);
    dialog.SetInitialDir(LastOpenDir());
    dialog.SetFilter(QStringLiteral("Report 文件 (*.rmp)|*.rmp"));
    if (!dialog.Execute())
        return;
    // The folder is remembered before loading, so it is kept even when the load fails.
    LastOpenDir() = QFileInfo(dialog.FileName()).absolutePath();
    QStringList files;
    for (int i = 0; i < dialog.Files()->Count(); ++i)
        files << dialog.Files()->Strings(i);
    // The dialog's list holds the selection when several files are chosen; if it is empty, the
    // single file name stands in.
    if (files.isEmpty())
        files << dialog.FileName();
    // Loading can change the outline and can also throw. The scope guard brings the button up to
    // date on both paths, before the exception reaches Run.
    const platform::TScopeExit outline([this] { ShowOutlineButton(); });
    LoadFromFiles(files);
}

void TRMPreview::SaveClick()
{
    // A handler set for saving replaces the dialog and the writing altogether.
    if (FOnSaveReportEvent) {
        FOnSaveReportEvent(Report());
        return;
    }
    platform::TSaveDialog dialog(nullptr);
    platform::PrepareSaveDialog(dialog, LastSaveDir(), {});
    QString filter = QStringLiteral("Report 文件 (*.rmp)|*.rmp");
    // The report format is the first entry and export filter i comes at position i + 2, counting
    // from one. SaveToFile receives that position, so the entries must stay in the order of the
    // registry.
    if (Report()->CanExport() && Has(Report()->PreviewButtons(), rmpbExport))
        for (int i = 0; i < RMExportFilterCount(); ++i) {
            const TRMExportFilterInfo* info = RMExportFilterItem(i);
            filter += QLatin1Char('|') + info->FilterDesc + QLatin1Char('|') + info->FilterExt;
        }
    dialog.SetFilter(filter);
    // A name typed without an extension gets the chosen kind's, so that the
    // overwrite question names the file that is written.
    dialog.SetDefaultExt(QStringLiteral("rmp"));
    if (!dialog.Execute())
        return;
    const QString file = dialog.FileName();
    LastSaveDir() = QFileInfo(file).absolutePath();
    // The repaint happens at once, not through the event queue, so the area the dialog covered is
    // drawn again before the writing holds up the window.
    DrawPanel()->repaint();
    SaveToFile(file, dialog.FilterIndex());
}

void TRMPreview::ExportClick(int filterIndex)
{
    // The export menu is built whatever the report allows, so the conditions that SaveClick sets
    // for its filter list are tested here when an item is chosen.
    if (Report() == nullptr || !btnSave->Visible() || !Report()->CanExport() ||
        !Has(Report()->PreviewButtons(), rmpbExport))
        return;
    const TRMExportFilterInfo* info = RMExportFilterItem(filterIndex);
    if (info == nullptr)
        return;
    platform::TSaveDialog dialog(nullptr);
    dialog.SetFilter(info->FilterDesc + QLatin1Char('|') + info->FilterExt);
    // The extension is taken from the filter's pattern: "*.pdf" gives "pdf".
    const QString suffix = QFileInfo(info->FilterExt).suffix();
    dialog.SetDefaultExt(suffix);
    // The proposed name is the report's title, else its file name, else a text from the resources.
    // Only the base name is offered, so "sales.rmp" is proposed as "sales" and the filter's own
    // extension can follow.
    QString proposed = Report()->Title;
    if (proposed.isEmpty())
        proposed = QFileInfo(Report()->FileName()).fileName();
    if (proposed.isEmpty())
        proposed = RMLoadStr(47209);
    platform::PrepareSaveDialog(dialog, LastSaveDir(), QFileInfo(proposed).completeBaseName());
    if (!dialog.Execute())
        return;
    QString file = dialog.FileName();
    // A name that still has no extension gets one here, before the file is written.
    if (!suffix.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + suffix;
    LastSaveDir() = QFileInfo(file).absolutePath();
    DrawPanel()->repaint();
    // This is the position the filter would have in SaveClick's list, where the report format
    // comes first: filter 0 is passed as 2.
    SaveToFile(file, filterIndex + 2);
}

void TRMPreview::BorderClick()
{
    if (Report() == nullptr)
        return;
    Options()->SetDrawBorder(!Options()->DrawBorder());
    RedrawAll(false);
    // The new setting is copied into the report's own preview options, so that it goes with the
    // report and not just with this window.
    Report()->PreviewOptions()->SetDrawBorder(Options()->DrawBorder());
    FBtnShowBorder->SetDown(Options()->DrawBorder());
}

void TRMPreview::ExitClick()
{
    // Esc during a search stops the search; the window stays.
    if (Searching()) {
        StopSearch();
        return;
    }
    if (Report() != nullptr && Building()) {
        // The build stops at its next check; a window of the report's own
        // closes once it has returned.
        Report()->SetTerminated(true);
        // The master report gets the flag as well, since the report shown may be one part of a
        // larger build.
        Report()->MasterReport()->SetTerminated(true);
        if (IsStanderPreview)
            window()->close();
        return;
    }
    // A handler set for the exit button decides by itself what happens; the window is not closed
    // here as well.
    if (FOnBtnExitClickEvent) {
        FOnBtnExitClickEvent();
        return;
    }
    QWidget* form = ParentForm() != nullptr ? ParentForm() : window();
    if (form != nullptr)
        form->close();
}

void TRMPreview::ExpandDrillDowns(bool expand)
{
    TRMReport* report = Report();
    if (report == nullptr)
        return;
    // The setting is changed on the bands of the report's own pages, not on the prepared ones, so
    // it shows only after the refresh at the end.
    for (int p = 0; p < report->Pages().Count(); ++p) {
        TRMCustomPage* page = report->Pages().Pages(p);
        for (int i = 0; i < page->Count(); ++i)
            if (auto* header = dynamic_cast<TRMBandGroupHeader*>(page->Objects(i)); header && header->DrillDown())
                header->SetExpandDrillDown(expand);
    }
    // The list holds the groups toggled one by one with the mouse. It is emptied so that no group
    // departs from the setting just made for all.
    report->DrillDownList.clear();
    RefreshReport();
}

void TRMPreview::PopupShowing()
{
    // The drill-down items and their separator are judged again at each opening, because the
    // answer depends on the report loaded at that time.
    const bool drill = HaveDrillDown();
    for (TItem* item : {ExpandAll, ExpandAll1, N5})
        item->setVisible(drill);
}

void TRMPreview::contextMenuEvent(QContextMenuEvent* event)
{
    if (ProcMenu == nullptr || Report() == nullptr) {
        TRMVirtualPreview::contextMenuEvent(event);
        return;
    }
    // The call returns at once and the menu stays open; the chosen item runs later through its
    // triggered signal.
    ProcMenu->popup(event->globalPos());
    event->accept();
}

// --- keys -----------------------------------------------------------------------------

bool TRMPreview::DoKeyDownEvent(int key, Qt::KeyboardModifiers shift)
{
    if (Report() == nullptr || ToolbarStand == nullptr)
        return false;
    const bool ctrl = shift & Qt::ControlModifier;
    // Shortcuts go through the buttons, so a key does just what its button does. A disabled button
    // is skipped, yet the key still counts as handled.
    const auto click = [](TRMToolbarButton* button) {
        if (button->Enabled())
            button->Click();
    };
    const auto scroll = [](TRMScrollBar* bar, int by) { bar->SetPosition(bar->Position() + by); };
    bool handled = true;
    switch (key) {
    case Qt::Key_Up: scroll(VScrollBar(), -VScrollBar()->SmallChange()); break;
    case Qt::Key_Down: scroll(VScrollBar(), VScrollBar()->SmallChange()); break;
    case Qt::Key_Left: scroll(HScrollBar(), -HScrollBar()->SmallChange()); break;
    case Qt::Key_Right: scroll(HScrollBar(), HScrollBar()->SmallChange()); break;
    case Qt::Key_PageUp:
        if (ctrl)
            click(btnPrev);
        else
            scroll(VScrollBar(), -VScrollBar()->LargeChange());
        break;
    case Qt::Key_PageDown:
        if (ctrl)
            click(btnNext);
        else
            scroll(VScrollBar(), VScrollBar()->LargeChange());
        break;
    case Qt::Key_Escape: click(BtnExit); break;
    case Qt::Key_Home:
        // Home and End act only with Ctrl; alone they are reported as not handled and remain free
        // for others.
        handled = ctrl;
        if (ctrl)
            VScrollBar()->SetPosition(0);
        break;
    case Qt::Key_End:
        handled = ctrl;
        if (ctrl)
            click(btnLast);
        break;
    case Qt::Key_F3:
        handled = !ctrl;
        if (!ctrl && !FindStr.isEmpty() && !Searching()) {
            // LastFoundPage counts from zero and CurPage() from one. If the last hit was on page
            // 5, the value is 4 and the search simply goes on. If the user has since moved to page
            // 9, it starts again there, with index 8 and the first object. The lower limit of 0
            // covers a preview without a current page.
            if (CurPage() != LastFoundPage + 1) {
                LastFoundPage = std::max(CurPage() - 1, 0);
                LastFoundObject = 0;
            }
            FindNext();
        }
        break;
    case Qt::Key_P:
        handled = ctrl;
        // With Alt added, only the current page is printed. No button stands for that, so the
        // print button's state is tested and the command runs through Run directly.
        if (ctrl && (shift & Qt::AltModifier)) {
            if (btnPrint->Enabled())
                Run([this] { PrintCurrentPage(); });
        } else if (ctrl && btnPrint->Enabled()) {
            btnPrint->Click();
        }
        break;
    case Qt::Key_O:
        handled = ctrl;
        if (ctrl)
            click(btnOpen);
        break;
    case Qt::Key_S:
        handled = ctrl;
        if (ctrl)
            click(btnSave);
        break;
    case Qt::Key_F:
        handled = ctrl;
        if (ctrl)
            click(btnFind);
        break;
    case Qt::Key_D:
        handled = ctrl;
        // The item is disabled during a build or search and hidden when the pages may not be
        // changed; the key respects both.
        if (ctrl && itmDeletePage->isEnabled() && itmDeletePage->isVisible())
            itmDeletePage->trigger();
        break;
    default: handled = false; break;
    }
    // Any key pressed with Ctrl is reported as handled, even one without a command here, so it
    // goes no further.
    return handled || ctrl;
}

// --- print settings ------------------------------------------------------------------

namespace {

// Runs the report's settings routine on one INI file, its store's own place
// put back on every path.
void WithIniFile(TRMSaveReportOptions& store, const QString& file, const std::function<void()>& run)
{
    // The three settings are read before any is changed. The guard puts them back when the
    // function ends, also when the routine throws, so the chosen file is used for this one run
    // only.
    const bool useRegistry = store.UseRegistry();
    const QString iniFile = store.IniFileName();
    const bool automatic = store.AutoLoadSaveSetting();
    const platform::TScopeExit back([&] {
        store.SetUseRegistry(useRegistry);
        store.SetIniFileName(iniFile);
        store.SetAutoLoadSaveSetting(automatic);
    });
    store.SetUseRegistry(false);
    store.SetIniFileName(file);
    // Automatic loading and saving is switched on for the run, whatever the report has set.
    store.SetAutoLoadSaveSetting(true);
    run();
}

} // namespace

void TRMPreview::LoadIni(bool useDefault)
{
    TRMReport* report = Report();
    if (report == nullptr)
        return;
    TRMSaveReportOptions& store = *report->SaveReportOptions();
    if (useDefault) {
        // The configured place only, never the report's own settings events.
        auto own = std::exchange(report->OnLoadReportSetting, nullptr);
        const platform::TScopeExit back([&] { report->OnLoadReportSetting = std::move(own); });
        // With automatic loading switched off, the default path does nothing at all.
        if (store.AutoLoadSaveSetting())
            report->LoadReportSetting();
        return;
    }
    platform::TOpenDialog dialog(nullptr);
    dialog.SetInitialDir(LastOpenDir());
    dialog.SetFilter(QStringLiteral("Ini Files(*.ini)|*.ini"));
    if (!dialog.Execute())
        return;
    // A handler of the report takes the place of the built-in routine. Either one runs while the
    // store points at the chosen file, and it has finished before the dialog's scope ends.
    WithIniFile(store, dialog.FileName(), [report] {
        if (report->OnLoadReportSetting)
            report->OnLoadReportSetting(report);
        else
            report->LoadReportSetting();
    });
}

void TRMPreview::SaveIni(bool useDefault)
{
    TRMReport* report = Report();
    if (report == nullptr)
        return;
    TRMSaveReportOptions& store = *report->SaveReportOptions();
    if (useDefault) {
        // As in LoadIni, the report's own handler is set aside, so the settings go to the
        // configured place.
        auto own = std::exchange(report->OnSaveReportSetting, nullptr);
        const platform::TScopeExit back([&] { report->OnSaveReportSetting = std::move(own); });
        if (store.AutoLoadSaveSetting())
            report->SaveReportSetting();
        return;
    }
    platform::TSaveDialog dialog(nullptr);
    // The option is a bit position, so it is shifted into a mask and added to the options the
    // dialog already has; with it the dialog asks before an existing file is replaced.
    dialog.SetOptions(dialog.Options() | (1u << platform::ofOverwritePrompt));
    dialog.SetInitialDir(LastOpenDir());
    dialog.SetFilter(QStringLiteral("Ini Files(*.ini)|*.ini"));
    dialog.SetDefaultExt(QStringLiteral("ini"));
    if (!dialog.Execute())
        return;
    QString file = dialog.FileName();
    // A name without an extension gets one: "layout" becomes "layout.ini".
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".ini");
    WithIniFile(store, file, [report] {
        if (report->OnSaveReportSetting)
            report->OnSaveReportSetting(report);
        else
            report->SaveReportSetting();
    });
}

} // namespace zivurozuzidev
