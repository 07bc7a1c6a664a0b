/*
 * Builds the grid page editor's four toolbars, its main menus and its context menu inside the
 * designer window, shows the current cell in them and takes them down again. Clicks travel two
 * ways: tagged controls go through the window's DoClick, the other buttons and items call the
 * editor or the window directly. CreateEditorBars makes FBars, on which the other methods work, so
 * it has to run first; DestroyEditorBars undoes it. The bars are addressed by their place in
 * Holders, and so by the order they were docked in. Changes made to the band box by code are
 * marked with fillingBandBox_.
 */
#include "zivurozuzidev/gridreport/editor/grid_page_bars.h"

#include "platform/runtime/string_list.h"
#include "platform/runtime/typeinfo.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/gridreport/editor/grid_editor_parts.h"
#include "zivurozuzidev/gridreport/editor/grid_page_editor.h"
#include "zivurozuzidev/gridreport/grid_control.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/pickers.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <QApplication>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace zivurozuzidev {

using MenuItem = menus::TRMMenuItem;

namespace {

// A button of a toolbar: a short caption stands for its picture, the hint
// says what it does.
TRMToolbarButton* AddButton(TRMDockableToolbar& bar, const char* name, const char* caption, int hintId,
                            const char* hint, std::function<void()> action)
{
    auto* button = new TRMToolbarButton(&bar);
    button->SetName(QString::fromLatin1(name));
    button->SetCaption(QString::fromUtf8(caption));
    button->SetHint(RMGridText(hintId, hint));
    // The width grows with the caption, which is counted in UTF-16 units: one character gives 22
    // and is raised to 23, two give 34 and three, as in 表达式, give 46.
    button->SetWidth(std::max(23, 10 + 12 * int(QString::fromUtf8(caption).size())));
    button->SetHeight(22);
    // Without an action OnClick stays unset. The tagged buttons need this, since Tagged takes the
    // finished button, and so their handler is assigned after AddButton returns.
    if (action)
        button->OnClick = [action = std::move(action)](platform::TObject*) { action(); };
    bar.AddControl(button);
    return button;
}

// The size box's entry of its text becomes the selected entry, without a
// change signal. Left after its text was typed or shown, the box selects
// that entry itself, and the change applied the size once more: a second
// undo step that changed nothing.
void SelectShownFontSize(platform::TComboBox& box)
{
    const int entry = box.Items()->IndexOf(box.Caption());
    if (entry >= 0)
        box.SetItemIndex(entry);
}

// A tagged control's click goes through the window to the editor.
std::function<void()> Tagged(TRMGridReportPageEditor& editor, platform::TComponent& control, int tag)
{
    // DoClick receives only the control, so the number has to travel on it as its tag. The text
    // bar uses 5, 7 to 17, 19 and 31 to 33, the border bar 1 to 4 and 20 to 29; a new control
    // needs a number outside both sets.
    control.SetTag(tag);
    return [&editor, &control] { editor.FDesignerForm->DoClick(&control); };
}

void AddSeparator(TRMDockableToolbar& bar, const char* name)
{
    auto* sep = new TRMToolbarSep(&bar);
    sep->SetName(QString::fromLatin1(name));
    bar.AddControl(sep);
}

// A group of one button with allowAllUp is a switch of its own, as bold is; several buttons in one
// group without it are a choice of one, as the alignments are.
void Group(TRMToolbarButton* button, int group, bool allowAllUp)
{
    button->SetGroupIndex(group);
    button->SetAllowAllUp(allowAllUp);
}

// Puts a toolbar into the window's toolbar area before its controls are
// made: a toolbar shown at the end of its update before it has a parent
// would show as a window of its own.
QToolBar* Dock(TRMGridReportPageEditor& editor, TRMDockableToolbar& bar, const char* name)
{
    // Holders() goes through FBars, which must exist by now. The holder's place in that list is
    // its number for BarWindow: text 0, border 1, grid 2, cell edit 3.
    bar.SetName(QString::fromLatin1(name));
    QToolBar* holder = editor.FDesignerForm->AddToolbar(&bar);
    editor.Holders().push_back(holder);
    return holder;
}

void TitleBar(QToolBar* holder, TRMDockableToolbar& bar, const QString& caption)
{
    bar.SetCaption(caption);
    holder->setWindowTitle(caption);
}

// Without an action the item is the head of a submenu or gets its handler from the caller. The
// owner deletes the item, not the menu it is put in.
MenuItem* Item(QObject* owner, const char* name, int id, const char* builtIn, std::function<void()> action = {})
{
    auto* item = new MenuItem(owner);
    item->setObjectName(QString::fromLatin1(name));
    item->SetCaption(RMGridText(id, builtIn));
    if (action)
        QObject::connect(item, &QAction::triggered, item, [action = std::move(action)] { action(); });
    return item;
}

MenuItem* Separator(QObject* owner)
{
    auto* item = new menus::TRMSeparatorMenuItem(owner);
    return item;
}

} // namespace

// Gives 13 entries: 0.1, 0.5, 1 and 1.5, then the whole numbers 2 to 10. The texts have no
// trailing zeros, so that the width written by ShowCellInBars can match one of them.
QStringList RMGridFrameWidthTexts()
{
    QStringList texts{QStringLiteral("0.1"), QStringLiteral("0.5"), QStringLiteral("1"), QStringLiteral("1.5")};
    for (int i = 2; i <= 10; ++i)
        texts << QString::number(i);
    return texts;
}

// With 宋体 as the default font the whole list of size names is offered; with another font the first
// 13 entries are left out, and a list no longer than that would leave the box empty.
QStringList RMGridFontSizeTexts()
{
    const QStringList& names = RMFontSizeNames();
    return RMDefaultFontName() == QStringLiteral("宋体") ? names : names.mid(13);
}

namespace gridbars {

// Each bar class gets a class record under its own name, built at the first call. #Name turns the
// macro argument into the name text, so the two cannot differ.
#define GRID_BAR_CLASS(Name)                                                                                   \
    const platform::TClassInfo& Name::StaticClassInfo()                                                         \
    {                                                                                                           \
        static const platform::TClassInfo info =                                                                \
            platform::TClassInfo::Plain(QStringLiteral(#Name), TRMDockableToolbar::StaticClassInfo(), {});      \
        return info;                                                                                            \
    }

GRID_BAR_CLASS(TRMToolbarEdit)
GRID_BAR_CLASS(TRMToolbarBorder)
GRID_BAR_CLASS(TRMToolbarGrid)
GRID_BAR_CLASS(TRMToolbarCellEdit)

#undef GRID_BAR_CLASS

TRMToolbarEdit::TRMToolbarEdit(TRMGridReportPageEditor& editor) : TRMDockableToolbar(&editor), FPageEditor(&editor)
{
    // The order matters in each of the four constructors: the bar is docked, then filled between
    // BeginUpdate and EndUpdate, and gets its height and title last.
    QToolBar* holder = Dock(editor, *this, "GridReport_ToolbarEdit");
    BeginUpdate();
    FcmbFontPanel = new TRMToolBarPanel(this);
    FcmbFontPanel->SetName(QStringLiteral("FcmbFontPanel"));
    FcmbFontPanel->SetBounds(0, 0, 120, 22);
    FcmbFont = new QFontComboBox(FcmbFontPanel->Widget());
    FcmbFont->setObjectName(QStringLiteral("FcmbFont"));
    FcmbFont->setFontFilters(QFontComboBox::ScalableFonts);
    FcmbFont->setGeometry(0, 0, 120, 21);
    FcmbFont->setFocusPolicy(Qt::ClickFocus);
    FcmbFontPanel->SetTag(7);
    // Qt sends activated for the user's choice only, not for setCurrentText, so ShowCellInBars can
    // show a cell's font without applying it.
    QObject::connect(FcmbFont, &QFontComboBox::activated, FcmbFont,
                     [this] { FPageEditor->FDesignerForm->DoClick(FcmbFontPanel); });
    AddControl(FcmbFontPanel);
    FcmbFontSize = new platform::TComboBox(this);
    FcmbFontSize->SetName(QStringLiteral("FcmbFontSize"));
    FcmbFontSize->SetBounds(0, 0, 50, 21);
    {
        platform::TStringList sizes;
        for (const QString& size : RMGridFontSizeTexts())
            sizes.Add(size);
        FcmbFontSize->SetItems(&sizes);
    }
    // Nothing is sent while no entry is selected, as with a half-typed size; ApplyFontSizeBox
    // sends a typed size itself, whether it is in the list or not.
    FcmbFontSize->OnChange = [this, click = Tagged(editor, *FcmbFontSize, 8)](platform::TObject*) {
        if (FcmbFontSize->ItemIndex() >= 0)
            click();
    };
    AddControl(FcmbFontSize);
    AddSeparator(*this, "ToolbarSep971");
    btnFontBold = AddButton(*this, "btnFontBold", "粗", 45115, "粗体", {});
    btnFontItalic = AddButton(*this, "btnFontItalic", "斜", 45116, "斜体", {});
    btnFontUnderline = AddButton(*this, "btnFontUnderline", "U", 45117, "下划线", {});
    int group = 1;
    for (auto [button, tag] : {std::pair{btnFontBold, 9}, {btnFontItalic, 10}, {btnFontUnderline, 11}}) {
        Group(button, group++, true);
        button->OnClick = [click = Tagged(editor, *button, tag)](platform::TObject*) { click(); };
    }
    AddSeparator(*this, "ToolbarSep972");
    // Makes one of the three colour buttons. The tagged click hangs on OnColorChange rather than
    // OnClick, so what starts the command is a change of colour, not the press of the button.
    const auto picker = [&](const char* name, TRMColorType type, int tag, int hintId, const char* hint) {
        auto* button = new TRMColorPickerButton(this);
        button->SetName(QString::fromLatin1(name));
        button->SetColorType(type);
        button->SetHint(RMGridText(hintId, hint));
        button->OnColorChange = [click = Tagged(editor, *button, tag)](platform::TObject*) { click(); };
        AddControl(button);
        return button;
    };
    FBtnFontColor = picker("FBtnFontColor", rmptFont, 17, 45208, "字体颜色");
    FBtnBackColor = picker("FBtnBackColor", rmptFill, 5, 45209, "填充颜色");
    FBtnFrameColor = picker("FBtnFrameColor", rmptLine, 19, 45210, "边框颜色");
    FCmbFrameWidth = new platform::TComboBox(this);
    FCmbFrameWidth->SetName(QStringLiteral("FCmbFrameWidth"));
    FCmbFrameWidth->SetBounds(0, 0, 44, 21);
    FCmbFrameWidth->SetHint(RMGridText(45194, "边框宽度"));
    {
        platform::TStringList widths;
        for (const QString& width : RMGridFrameWidthTexts())
            widths.Add(width);
        FCmbFrameWidth->SetItems(&widths);
    }
    FCmbFrameWidth->OnChange = [this, click = Tagged(editor, *FCmbFrameWidth, 16)](platform::TObject*) {
        if (FCmbFrameWidth->ItemIndex() >= 0)
            click();
    };
    AddControl(FCmbFrameWidth);
    AddSeparator(*this, "ToolbarSep973");
    FBtnHighlight = AddButton(*this, "FBtnHighlight", "亮", 45119, "条件高亮度", [&editor] { editor.EditHighlight(); });
    AddSeparator(*this, "ToolbarSep975");
    btnHLeft = AddButton(*this, "btnHLeft", "左", 45107, "左对齐", {});
    btnHCenter = AddButton(*this, "btnHCenter", "中", 45109, "中间对齐", {});
    btnHRight = AddButton(*this, "btnHRight", "右", 45108, "右对齐", {});
    btnHSpaceEqual = AddButton(*this, "btnHSpaceEqual", "两", 45114, "两端对齐", {});
    AddSeparator(*this, "ToolbarSep974");
    btnVTop = AddButton(*this, "btnVTop", "顶", 45112, "顶端对齐", {});
    btnVCenter = AddButton(*this, "btnVCenter", "垂", 45111, "垂向中间对齐", {});
    btnVBottom = AddButton(*this, "btnVBottom", "底", 45113, "底端对齐", {});
    // The tags count up in the order of the array: left 12, centre 13, right 14 and justified 15.
    // Changing that order changes which command a button sends. Group 4 makes the four a choice of
    // one.
    int tag = 12;
    for (TRMToolbarButton* button : {btnHLeft, btnHCenter, btnHRight, btnHSpaceEqual}) {
        Group(button, 4, false);
        button->OnClick = [click = Tagged(editor, *button, tag++)](platform::TObject*) { click(); };
    }
    // The same scheme gives top 31, centre 32 and bottom 33, in a group of their own so that the
    // horizontal choice is not disturbed.
    tag = 31;
    for (TRMToolbarButton* button : {btnVTop, btnVCenter, btnVBottom}) {
        Group(button, 6, false);
        button->OnClick = [click = Tagged(editor, *button, tag++)](platform::TObject*) { click(); };
    }
    EndUpdate();
    SetHeight(24);
    TitleBar(holder, *this, RMGridText(45082, "文本工具栏"));
}

TRMToolbarBorder::TRMToolbarBorder(TRMGridReportPageEditor& editor) : TRMDockableToolbar(&editor), FPageEditor(&editor)
{
    QToolBar* holder = Dock(editor, *this, "GridReport_ToolbarBorder");
    BeginUpdate();
    btnFrameLeft = AddButton(*this, "btnFrameLeft", "左框", 45123, "左框线", {});
    btnFrameRight = AddButton(*this, "btnFrameRight", "右框", 45125, "右框线", {});
    btnFrameTop = AddButton(*this, "btnFrameTop", "顶框", 45122, "顶框线", {});
    btnFrameBottom = AddButton(*this, "btnFrameBottom", "底框", 45124, "底框线", {});
    // Every side has a group to itself, so the four sides switch independently. For these buttons
    // the group and the tag are the same number, for example 2 for left.
    for (auto [button, group, tag] : {std::tuple{btnFrameLeft, 2, 2}, {btnFrameRight, 4, 4}, {btnFrameTop, 1, 1},
                                      {btnFrameBottom, 3, 3}}) {
        Group(button, group, true);
        button->OnClick = [click = Tagged(editor, *button, tag)](platform::TObject*) { click(); };
    }
    AddSeparator(*this, "ToolbarSep971");
    btnNoBorder = AddButton(*this, "btnNoBorder", "无框", 45127, "无框线", {});
    btnSetBorder = AddButton(*this, "btnSetBorder", "全框", 45126, "有框线", {});
    btnTopBorder = AddButton(*this, "btnTopBorder", "方框", 45234, "方框", {});
    btnBottomBorder = AddButton(*this, "btnBottomBorder", "内框", 45235, "内框", {});
    for (auto [button, tag] : {std::pair{btnNoBorder, 21}, {btnSetBorder, 20}, {btnTopBorder, 22}, {btnBottomBorder, 23}})
        button->OnClick = [click = Tagged(editor, *button, tag)](platform::TObject*) { click(); };
    AddSeparator(*this, "ToolbarSep972");
    btnBias1Border = AddButton(*this, "btnBias1Border", "╲", 45232, "斜线", {});
    btnBias2Border = AddButton(*this, "btnBias2Border", "╱", 45233, "斜线", {});
    Group(btnBias1Border, 40, true);
    Group(btnBias2Border, 41, true);
    btnBias1Border->OnClick = [click = Tagged(editor, *btnBias1Border, 24)](platform::TObject*) { click(); };
    btnBias2Border->OnClick = [click = Tagged(editor, *btnBias2Border, 25)](platform::TObject*) { click(); };
    AddSeparator(*this, "ToolbarSep973");
    btnDecWidth = AddButton(*this, "btnDecWidth", "窄", 45228, "减少宽度", {});
    btnIncWidth = AddButton(*this, "btnIncWidth", "宽", 45229, "增加宽度", {});
    btnDecHeight = AddButton(*this, "btnDecHeight", "矮", 45230, "减少高度", {});
    btnIncHeight = AddButton(*this, "btnIncHeight", "高", 45231, "增加高度", {});
    for (auto [button, tag] : {std::pair{btnDecWidth, 26}, {btnIncWidth, 27}, {btnDecHeight, 28}, {btnIncHeight, 29}}) {
        button->SetRepeating(true);
        button->OnClick = [click = Tagged(editor, *button, tag)](platform::TObject*) { click(); };
    }
    AddSeparator(*this, "ToolbarSep974");
    // The first flag of EvenSizes picks rows instead of columns, the second the largest size
    // instead of the smallest: (true, false) brings the heights to the smallest.
    btnColumnMin = AddButton(*this, "btnColumnMin", "列小", 45202, "缩放宽度到最小", [&editor] { editor.EvenSizes(false, false); });
    btnColumnMax = AddButton(*this, "btnColumnMax", "列大", 45203, "缩放宽度到最大", [&editor] { editor.EvenSizes(false, true); });
    btnRowMin = AddButton(*this, "btnRowMin", "行小", 45204, "缩放高度到最小", [&editor] { editor.EvenSizes(true, false); });
    btnRowMax = AddButton(*this, "btnRowMax", "行大", 45205, "缩放高度到最大", [&editor] { editor.EvenSizes(true, true); });
    AddSeparator(*this, "ToolbarSep975");
    cmbBands = new platform::TComboBox(this);
    cmbBands->SetName(QStringLiteral("cmbBands"));
    cmbBands->SetStyle(platform::csDropDownList);
    cmbBands->SetBounds(0, 0, 180, 21);
    // The list is refilled at each opening, so bands added or removed in the meantime appear
    // without a further signal to the box.
    cmbBands->OnDropDown = [&editor](platform::TObject*) { editor.FillBandBoxNow(); };
    cmbBands->OnChange = [&editor](platform::TObject*) { editor.BandBoxChosen(); };
    AddControl(cmbBands);
    // No action here: CreateEditorBars gives this button a menu that opens on every click. The
    // delete button beside it has both, a click that calls DeleteRowBand and a menu behind its
    // arrow.
    btnAddBand = AddButton(*this, "btnAddBand", "栏", 45134, "边条", {});
    btnDeleteBand = AddButton(*this, "btnDeleteBand", "删栏", 45227, "删除边条", [&editor] { editor.DeleteRowBand(); });
    EndUpdate();
    SetHeight(24);
    TitleBar(holder, *this, RMGridText(45083, "边框工具栏"));
}

TRMToolbarGrid::TRMToolbarGrid(TRMGridReportPageEditor& editor) : TRMDockableToolbar(&editor), FPageEditor(&editor)
{
    QToolBar* holder = Dock(editor, *this, "GridReport_ToolbarGrid");
    BeginUpdate();
    TRMGridReportPageEditor* e = &editor;
    // The first flag is true for rows and false for columns, here and in the calls below. The
    // second flag of InsertLines asks for the far side: the context menu passes (false, true) for
    // a column to the right.
    btnInsertColumn = AddButton(*this, "btnInsertColumn", "插列", 45236, "插入列", [e] { e->InsertLines(false, false); });
    btnInsertRow = AddButton(*this, "btnInsertRow", "插行", 45237, "插入行", [e] { e->InsertLines(true, false); });
    btnAddColumn = AddButton(*this, "btnAddColumn", "加列", 45238, "追加列", [e] { e->AppendLine(false); });
    btnAddRow = AddButton(*this, "btnAddRow", "加行", 45239, "追加行", [e] { e->AppendLine(true); });
    AddSeparator(*this, "ToolbarSep1");
    btnDeleteColumn = AddButton(*this, "btnDeleteColumn", "删列", 45240, "删除列", [e] { e->DeleteLines(false); });
    btnDeleteRow = AddButton(*this, "btnDeleteRow", "删行", 45241, "删除行", [e] { e->DeleteLines(true); });
    btnSetRowsAndColumns = AddButton(*this, "btnSetRowsAndColumns", "表页", 45693, "设置表页大小", [e] { e->CutToSelection(); });
    AddSeparator(*this, "ToolbarSep2");
    btnMerge = AddButton(*this, "btnMerge", "合并", 45805, "合并单元格", [e] { e->MergeSelection(); });
    btnSplit = AddButton(*this, "btnSplit", "拆分", 45806, "拆分单元格", [e] { e->SplitSelection(); });
    btnMergeColumn = AddButton(*this, "btnMergeColumn", "列并", 45242, "列合并", [e] { e->MergeLines(false); });
    btnMergeRow = AddButton(*this, "btnMergeRow", "行并", 45243, "行合并", [e] { e->MergeLines(true); });
    EndUpdate();
    SetHeight(24);
    TitleBar(holder, *this, RMGridText(45244, "Grid工具栏"));
}

TRMToolbarCellEdit::TRMToolbarCellEdit(TRMGridReportPageEditor& editor) : TRMDockableToolbar(&editor), FPageEditor(&editor)
{
    QToolBar* holder = Dock(editor, *this, "GridReport_ToolbarCellEdit");
    BeginUpdate();
    FBtnDBField = AddButton(*this, "FBtnDBField", "字段", 45062, "插入数据字段", [&editor] { editor.InsertFieldIntoCell(); });
    FBtnExpression = AddButton(*this, "FBtnExpression", "表达式", 45701, "表达式", [&editor] { editor.InsertExpressionIntoCell(); });
    // The panel is what the bar holds and what Editor_EnableControls switches; the edit inside it
    // is 20 high in 22 and keeps one pixel free above and below.
    FEdtPanel = new TRMToolBarPanel(this);
    FEdtPanel->SetName(QStringLiteral("FEdtPanel"));
    FEdtPanel->SetBounds(0, 0, 400, 22);
    FEdtMemo = new platform::TEdit(FEdtPanel);
    FEdtMemo->SetName(QStringLiteral("FEdtMemo"));
    FEdtMemo->SetParent(FEdtPanel);
    FEdtMemo->SetBounds(0, 1, 398, 20);
    // The key-up comes when the key has already changed the text, so CellEditTyped reads the new
    // one. ShowCellText sets the text without a key, and so does not come back here as typing.
    FEdtMemo->OnKeyUp = [&editor](platform::TObject*, quint16&, platform::TShiftState) { editor.CellEditTyped(); };
    AddControl(FEdtPanel);
    EndUpdate();
    SetHeight(24);
    TitleBar(holder, *this, RMGridText(45866, "单元格工具栏"));
}

} // namespace gridbars

// --- the editor's bars -----------------------------------------------------------------

void TRMGridReportPageEditor::CreateEditorBars()
{
    // Made first, because each bar's constructor docks itself through Holders, which reaches into
    // FBars.
    FBars = std::make_unique<TRMGridEditorBars>();
    TRMGridEditorBars& b = *FBars;
    TRMDesignerForm& d = *FDesignerForm;
    // One object owns the menu items, so that deleting it removes them together with their
    // shortcuts; the three menus belong to the window and are deleted one by one.
    b.ItemOwner = new QObject(&d);
    b.ItemOwner->setObjectName(QStringLiteral("GridEditorItems"));
    QObject* items = b.ItemOwner;
    b.FPopupMenuBands = new QMenu(&d);
    b.FPopupMenuBands->setObjectName(QStringLiteral("PopupMenuBands"));
    b.FPopupMenuDeleteBands = new QMenu(&d);
    b.FPopupMenuDeleteBands->setObjectName(QStringLiteral("FPopupMenuDeleteBands"));
    b.FSelectionMenu = new QMenu(&d);
    b.FSelectionMenu->setObjectName(QStringLiteral("FSelectionMenu"));

    // Rows below the window's own bar: the text bar, the border bar, then
    // the grid and cell-edit bars, so that none is cut off.
    d.addToolBarBreak(Qt::TopToolBarArea);
    // The order of these four is the order of Holders, on which BarWindow and DestroyEditorBars
    // rely. The cell-edit bar gets no break before it and shares the grid bar's row.
    b.ToolbarEdit = new gridbars::TRMToolbarEdit(*this);
    d.addToolBarBreak(Qt::TopToolBarArea);
    b.ToolbarBorder = new gridbars::TRMToolbarBorder(*this);
    d.addToolBarBreak(Qt::TopToolBarArea);
    b.ToolbarGrid = new gridbars::TRMToolbarGrid(*this);
    b.ToolbarCellEdit = new gridbars::TRMToolbarCellEdit(*this);

    b.ToolbarBorder->btnAddBand->SetDropdownMenu(b.FPopupMenuBands);
    b.ToolbarBorder->btnAddBand->SetDropdownAlways(true);
    b.ToolbarBorder->btnDeleteBand->SetDropdownMenu(b.FPopupMenuDeleteBands);
    b.ToolbarBorder->btnDeleteBand->SetDropdownArrow(true);
    QObject::connect(b.FPopupMenuBands, &QMenu::aboutToShow, b.FPopupMenuBands, [this] { EnableBandKinds(); });
    QObject::connect(b.FPopupMenuDeleteBands, &QMenu::aboutToShow, b.FPopupMenuDeleteBands,
                     [this] { FillDeleteBandMenu(); });

    // --- the main menu
    TRMDesignerForm* form = &d;
    const auto sub = [](MenuItem* parent, MenuItem* item) {
        item->AddToMenu(parent);
        return item;
    };
    b.MenuEdit = Item(items, "MenuEdit", 45163, "编辑(&E)");
    // The group index places the top items in the window's menu bar: MergeMenuItem puts 2, 3 and
    // 21 in ascending order among the window's own items.
    b.MenuEdit->SetGroupIndex(2);
    b.MenuEditUndo = sub(b.MenuEdit, Item(items, "MenuEditUndo", 45164, "取消(&Undo)", [form] { form->Undo(); }));
    b.MenuEditRedo = sub(b.MenuEdit, Item(items, "MenuEditRedo", 45165, "重做(&Redo)", [form] { form->Redo(); }));
    sub(b.MenuEdit, Separator(items));
    b.MenuEditCut = sub(b.MenuEdit, Item(items, "MenuEditCut", 45166, "剪切(&U)", [this] { Editor_BtnCutClick(nullptr); }));
    b.MenuEditCopy = sub(b.MenuEdit, Item(items, "MenuEditCopy", 45167, "复制(&C)", [this] { Editor_BtnCopyClick(nullptr); }));
    b.MenuEditPaste = sub(b.MenuEdit, Item(items, "MenuEditPaste", 45168, "粘贴(&P)", [this] { Editor_BtnPasteClick(nullptr); }));
    b.MenuEditDelete = sub(b.MenuEdit, Item(items, "MenuEditDelete", 45169, "删除(&D)",
                                             [this] { RunScriptCommand(TScriptCommand::Delete); }));
    b.MenuEditSelectAll = sub(b.MenuEdit, Item(items, "MenuEditSelectAll", 45170, "全选(&a)",
                                                [this] { RunScriptCommand(TScriptCommand::SelectAll); }));
    sub(b.MenuEdit, Separator(items));
    b.MenuEditCopyPage = sub(b.MenuEdit, Item(items, "MenuEditCopyPage", 45861, "复制当前页", [this] { CopyPage(); }));
    b.MenuEditPastePage = sub(b.MenuEdit, Item(items, "MenuEditPastePage", 45862, "粘贴页", [this] { PastePage(); }));
    // The window's own undo and redo keys stay the window's; the items show them.
    b.MenuEditUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // With a window-wide context Qt would find the same keys bound twice, treat them as ambiguous
    // and trigger neither. The widget context leaves the text in the menu and the keys to the
    // window.
    b.MenuEditUndo->setShortcutContext(Qt::WidgetShortcut);
    b.MenuEditRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    b.MenuEditRedo->setShortcutContext(Qt::WidgetShortcut);
    for (auto [item, keys] : {std::pair{b.MenuEditCut, QKeySequence(Qt::CTRL | Qt::Key_X)},
                              {b.MenuEditCopy, QKeySequence(Qt::CTRL | Qt::Key_C)},
                              {b.MenuEditPaste, QKeySequence(Qt::CTRL | Qt::Key_V)},
                              {b.MenuEditDelete, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
                              {b.MenuEditSelectAll, QKeySequence(Qt::CTRL | Qt::Key_A)}}) {
        item->setShortcut(keys);
        item->setShortcutContext(Qt::WindowShortcut);
        // The action is added to the window itself so that its keys work without its menu being
        // open. The keys follow the item's enabled state, since a disabled action ignores its
        // shortcut.
        d.addAction(item);
    }

    b.MenuCell = Item(items, "MenuCell", 45807, "单元格");
    b.MenuCell->SetGroupIndex(3);
    b.MenuCellProperty = sub(b.MenuCell, Item(items, "MenuCellProperty", 45694, "单元格属性...", [this] { EditCellProperties(); }));
    b.MenuCellTableSize = sub(b.MenuCell, Item(items, "MenuCellTableSize", 45692, "表页尺寸...", [this] { EditTableSize(); }));
    // An item without an action, here as the head of a submenu. Below it true stands for rows; the
    // column entries further down pass false to the same methods.
    b.MenuCellRow = sub(b.MenuCell, Item(items, "MenuCellRow", 45245, "表行"));
    b.itmRowHeight = sub(b.MenuCellRow, Item(items, "itmRowHeight", 45247, "行高...", [this] { EditLineSize(true); }));
    b.itmAverageRowHeight = sub(b.MenuCellRow, Item(items, "itmAverageRowHeight", 45248, "平均分布各行", [this] { AverageSizes(true); }));
    b.MenuCellColumn = sub(b.MenuCell, Item(items, "MenuCellColumn", 45246, "表列"));
    // itmColumnHeight opens the column width: EditLineSize takes false for columns.
    b.itmColumnHeight = sub(b.MenuCellColumn, Item(items, "itmColumnHeight", 45249, "列宽...", [this] { EditLineSize(false); }));
    b.itmAverageColumnWidth =
        sub(b.MenuCellColumn, Item(items, "itmAverageColumnWidth", 45250, "平均分布各列", [this] { AverageSizes(false); }));
    sub(b.MenuCell, Separator(items));
    b.MenuCellInsertCell = sub(b.MenuCell, Item(items, "MenuCellInsertCell", 45252, "插入单元格"));
    // The first flag of ShiftCells is true to insert and false to delete, the second true for the
    // horizontal direction; (false, false) under itmDelete thus deletes vertically.
    b.itmInsertCellLeft = sub(b.MenuCellInsertCell, Item(items, "itmInsertCellLeft", 45808, "左边", [this] { ShiftCells(true, true); }));
    b.itmInsertCellTop = sub(b.MenuCellInsertCell, Item(items, "itmInsertCellTop", 45810, "上边", [this] { ShiftCells(true, false); }));
    b.MenuCellInsertColumn = sub(b.MenuCell, Item(items, "MenuCellInsertColumn", 45801, "插入列", [this] { InsertLines(false, false); }));
    b.MenuCellInsertRow = sub(b.MenuCell, Item(items, "MenuCellInsertRow", 45802, "插入行", [this] { InsertLines(true, false); }));
    b.MenuCellDeleteColumn = sub(b.MenuCell, Item(items, "MenuCellDeleteColumn", 45803, "删除列", [this] { DeleteLines(false); }));
    b.MenuCellDeleteRow = sub(b.MenuCell, Item(items, "MenuCellDeleteRow", 45804, "删除行", [this] { DeleteLines(true); }));
    sub(b.MenuCell, Separator(items));
    b.MenuCellMerge = sub(b.MenuCell, Item(items, "MenuCellMerge", 45805, "合并单元格", [this] { MergeSelection(); }));
    b.MenuCellReverse = sub(b.MenuCell, Item(items, "MenuCellReverse", 45806, "拆分单元格", [this] { SplitSelection(); }));

    b.MenuEditToolbar = Item(items, "MenuEditToolbar", 45177, "工具栏(&T)");
    b.MenuEditToolbar->SetGroupIndex(21);
    b.padSetToolbar = sub(b.MenuEditToolbar, Item(items, "padSetToolbar", 45177, "工具栏(&T)"));
    // The place in this table is the window number that BarWindow, ShowBarWindow and the tags use,
    // so entries may not be reordered; the menu order is set by the loop below.
    const std::array<std::tuple<const char*, int, const char*>, 7> windows{{
        {"itmToolbarStandard", 45181, "常用"},
        {"itmToolbarText", 45182, "文本(&T)"},
        {"itmToolbarBorder", 45180, "边框"},
        {"itmToolbarInspector", 45184, "对象查看器(&I)"},
        {"itmToolbarInsField", 45110, "插入数据字段"},
        {"itmToolbarGrid", 0, "Grid"},
        {"itmToolbarCellEdit", 45866, "单元格工具栏"},
    }};
    // Menu order: standard, text, border, grid, inspector, fields, cell edit.
    for (const int window : {0, 1, 2, 5, 3, 4, 6}) {
        const auto& [name, id, builtIn] = windows[size_t(window)];
        MenuItem* item = sub(b.padSetToolbar, Item(items, name, id, builtIn));
        item->SetTag(window);
        item->setCheckable(true);
        // Qt sends triggered for the user's click but not for setChecked, so CheckBarWindows can
        // set the marks without showing or hiding anything. The flag is the state after the click.
        QObject::connect(item, &QAction::triggered, item, [this, window](bool on) { ShowBarWindow(window, on); });
        b.ToolbarItems[size_t(window)] = item;
    }
    b.itmToolbarInspector = b.ToolbarItems[3];
    b.itmToolbarInsField = b.ToolbarItems[4];
    b.itmToolbarInspector->setShortcut(QKeySequence(Qt::Key_F11));
    b.itmToolbarInspector->setShortcutContext(Qt::WidgetShortcut);
    // The marks are read afresh at each opening, as a toolbar can also be hidden by other means,
    // such as the main window's own toolbar menu.
    QObject::connect(b.padSetToolbar->SubMenu(), &QMenu::aboutToShow, b.padSetToolbar, [this] { CheckBarWindows(); });
    b.padAddTools = sub(b.MenuEditToolbar, Item(items, "padAddTools", 45178, "工具箱(&l)"));
    b.padAddTools->setEnabled(false);
    b.MenuEditOptions = sub(b.MenuEditToolbar, Item(items, "MenuEditOptions", 45179, "选项(&O)..."));
    b.MenuEditOptions->setEnabled(false);
    for (MenuItem* top : {b.MenuEdit, b.MenuCell, b.MenuEditToolbar})
        MergeMenuItem(top);

    // --- the context menu
    QMenu* m = b.FSelectionMenu;
    const auto pop = [m](MenuItem* item) {
        item->AddToMenu(m);
        return item;
    };
    b.itmGridMenuBandProp = pop(Item(items, "itmGridMenuBandProp", 45875, "数据源...", [this] { EditRowBand(); }));
    b.SelectionMenu_popCut = pop(Item(items, "SelectionMenu_popCut", 45166, "剪切(&U)", [this] { Editor_BtnCutClick(nullptr); }));
    b.SelectionMenu_popCopy = pop(Item(items, "SelectionMenu_popCopy", 45167, "复制(&C)", [this] { Editor_BtnCopyClick(nullptr); }));
    b.SelectionMenu_popPaste = pop(Item(items, "SelectionMenu_popPaste", 45168, "粘贴(&P)", [this] { Editor_BtnPasteClick(nullptr); }));
    pop(Separator(items))->setObjectName(QStringLiteral("N102"));
    b.itmCellProp = pop(Item(items, "itmCellProp", 45694, "单元格属性...", [this] { EditCellProperties(); }));
    b.itmMergeCells = pop(Item(items, "itmMergeCells", 45805, "合并单元格", [this] { MergeSelection(); }));
    b.itmSplitCells = pop(Item(items, "itmSplitCells", 45806, "拆分单元格", [this] { SplitSelection(); }));
    pop(Separator(items))->setObjectName(QStringLiteral("N3"));
    b.itmInsert = pop(Item(items, "itmInsert", 45702, "插入"));
    b.itmInsertLeftColumn = sub(b.itmInsert, Item(items, "itmInsertLeftColumn", 45808, "左边", [this] { InsertLines(false, false); }));
    b.itmInsertRightColumn = sub(b.itmInsert, Item(items, "itmInsertRightColumn", 45809, "右边", [this] { InsertLines(false, true); }));
    sub(b.itmInsert, Separator(items));
    b.itmInsertTopRow = sub(b.itmInsert, Item(items, "itmInsertTopRow", 45810, "上边", [this] { InsertLines(true, false); }));
    b.itmInsertBottomRow = sub(b.itmInsert, Item(items, "itmInsertBottomRow", 45811, "下边", [this] { InsertLines(true, true); }));
    sub(b.itmInsert, Separator(items));
    b.itmInsertLeftCell = sub(b.itmInsert, Item(items, "itmInsertLeftCell", 45258, "横向插入单元格", [this] { ShiftCells(true, true); }));
    b.itmInsertTopCell = sub(b.itmInsert, Item(items, "itmInsertTopCell", 45259, "纵向插入单元格", [this] { ShiftCells(true, false); }));
    b.itmDelete = pop(Item(items, "itmDelete", 45350, "删除"));
    b.itmDeleteColumn = sub(b.itmDelete, Item(items, "itmDeleteColumn", 45812, "列", [this] { DeleteLines(false); }));
    b.itmDeleteRow = sub(b.itmDelete, Item(items, "itmDeleteRow", 45813, "行", [this] { DeleteLines(true); }));
    sub(b.itmDelete, Separator(items));
    b.itmDeleteLeftCell = sub(b.itmDelete, Item(items, "itmDeleteLeftCell", 45268, "横向删除单元格", [this] { ShiftCells(false, true); }));
    b.itmDeleteTopCell = sub(b.itmDelete, Item(items, "itmDeleteTopCell", 45269, "纵向删除单元格", [this] { ShiftCells(false, false); }));
    pop(Separator(items))->setObjectName(QStringLiteral("N6"));
    b.itmCellType = pop(Item(items, "itmCellType", 45814, "单元格类型"));
    // Makes one entry of the radio group of cell kinds. The tag names the kind, but the add-ins
    // share tag 100, so ChangeCellKind also gets the position in the submenu.
    const auto kind = [&](const char* name, int id, const char* builtIn, int tag) {
        MenuItem* item = sub(b.itmCellType, Item(items, name, id, builtIn));
        item->SetRadioItem(true);
        item->SetGroupIndex(1);
        item->SetTag(tag);
        // Read after the item was added, so the count less one is its own place: 0 to 3 for the
        // four built-in kinds, 4 for the first add-in.
        const int position = b.itmCellType->Count() - 1;
        QObject::connect(item, &QAction::triggered, item, [this, tag, position] { ChangeCellKind(tag, position); });
        return item;
    };
    b.itmMemoView = kind("itmMemoView", 45133, "文本框", 0);
    b.itmCalcMemoView = kind("itmCalcMemoView", 45197, "插入汇总框", 4);
    b.itmPictureView = kind("itmPictureView", 45135, "图片", 1);
    b.itmSubReportView = kind("itmSubReportView", 45136, "子报表", 2);
    b.itmMemoView->SetChecked(true);
    for (int i = 0; i < RMAddInObjectCount(); ++i) {
        const TRMAddInObjectInfo* info = RMAddInObjectItem(i);
        if (info == nullptr || info->IsControl || info->ClassRef == nullptr || !info->ClassRef->Create)
            continue;
        // Whether a class may stand in a cell is asked of an instance, so one is made for the
        // question and freed at the end of the round.
        const std::unique_ptr<TRMView> probe = info->ClassRef->Create();
        if (!probe || !probe->CanPlaceOnGridView())
            continue;
        const QString caption = info->ButtonHint >= 0 ? RMLoadStr(info->ButtonHint) : QString();
        MenuItem* item = kind("itmAddIn", 0, "", 100);
        item->SetCaption(caption.isEmpty() ? info->ClassRef->ClassName : caption);
        // Appended only for classes that got an item, so this list keeps in step with the menu:
        // its entry 0 belongs to position 4.
        b.FAddinObjects << info->ClassRef->ClassName;
    }
    b.itmInsertBand = pop(Item(items, "itmInsertBand", 45860, "插入栏"));
    b.itmSelectBand = pop(Item(items, "itmSelectBand", 45876, "栏目..."));
    b.itmSelectBand->SubMenu();
    pop(Separator(items))->setObjectName(QStringLiteral("N4"));
    b.itmFrameType = pop(Item(items, "itmFrameType", 45214, "边框...", [this] { EditFrame(); }));
    b.itmEdit = pop(Item(items, "itmEdit", 45153, "编辑(&E)...", [this] { EditTopSelected(); }));
    b.padpopClearContents = pop(Item(items, "padpopClearContents", 45881, "清除内容", [this] { ClearContents(); }));
    pop(Separator(items))->setObjectName(QStringLiteral("N100"));
    b.padpopOtherProp = pop(Item(items, "padpopOtherProp", 45913, "其它属性"));
    b.padpopOtherProp->SubMenu();

    // The band kinds, in the band button's menu and under itmInsertBand.
    const QStringList& bandNames = RMBandNames();
    // Each menu gets 14 items of its own, so 28 end up in BandKindItems, the button's first. The
    // object names repeat between the two menus.
    for (QMenu* menu : {b.FPopupMenuBands, b.itmInsertBand->SubMenu()})
        for (const int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20}) {
            auto* item = new MenuItem(items);
            item->setObjectName(QStringLiteral("itmBandKind%1").arg(type));
            item->SetCaption(bandNames.value(type));
            item->SetTag(type);
            QObject::connect(item, &QAction::triggered, item, [this, type] { InsertRowBand(type); });
            item->AddToMenu(menu);
            b.BandKindItems.push_back(item);
        }
}

// Goes through FBars without a test, so it may be called only between CreateEditorBars and
// DestroyEditorBars.
std::vector<QToolBar*>& TRMGridReportPageEditor::Holders()
{
    return FBars->Holders;
}

// Takes down what CreateEditorBars set up: first the changes to the window's menu bar, then the
// toolbars, then the menus and their items, while FBars is still there to name them. A second
// call, or one before the bars were made, does nothing.
void TRMGridReportPageEditor::DestroyEditorBars()
{
    if (!FBars)
        return;
    TRMGridEditorBars& b = *FBars;
    QMenuBar* bar = FDesignerForm->menuBar();
    // The editor's items leave the bar before the window's own ones, hidden by MergeMenuItem, are
    // shown again, so that two menus of one group do not stand side by side.
    for (MenuItem* item : b.MergedItems)
        bar->removeAction(item);
    for (QAction* action : b.Replaced)
        action->setVisible(true);
    // Only the first three bars had a break before them. The breaks go while the bars are still
    // docked, since Qt finds a break by its toolbar. Written as i + 1, the test also holds for an
    // empty list.
    for (size_t i = 0; i + 1 < b.Holders.size(); ++i)
        FDesignerForm->removeToolBarBreak(b.Holders[i]);
    // removeToolBar only hides the bar and takes it out of the layout, so it is deleted
    // separately.
    for (QToolBar* holder : b.Holders) {
        FDesignerForm->removeToolBar(holder);
        delete holder;
    }
    // The window's own edit buttons, which this editor enabled by its
    // rules, are the next editor's to set.
    if (TRMToolbarStandard* standard = FDesignerForm->ToolbarStandard)
        for (platform::TControl* control :
             {static_cast<platform::TControl*>(standard->btnCut), static_cast<platform::TControl*>(standard->btnCopy),
              static_cast<platform::TControl*>(standard->btnPaste), static_cast<platform::TControl*>(standard->btnUndo),
              static_cast<platform::TControl*>(standard->btnRedo)})
            control->SetEnabled(true);
    // The toolbars' widgets went with their holders.
    delete b.FPopupMenuBands;
    delete b.FPopupMenuDeleteBands;
    delete b.FSelectionMenu;
    // A menu does not own the actions added to it, so the items are still there to be deleted.
    delete b.ItemOwner;
    FBars.reset();
}

// The window's menu bar keeps its items in group order: ours go before the
// first item of a higher group, and an item of the same group gives way.
void TRMGridReportPageEditor::MergeMenuItem(MenuItem* item)
{
    // For an item of group 2 and a bar holding groups 1, 2 and 5, the old 2 is hidden, the 5
    // becomes before and the new item stands between 1 and 5.
    QMenuBar* bar = FDesignerForm->menuBar();
    QAction* before = nullptr;
    for (QAction* action : bar->actions()) {
        auto* other = dynamic_cast<MenuItem*>(action);
        if (other == nullptr || !other->isVisible())
            continue;
        if (other->GroupIndex() == item->GroupIndex()) {
            // Hidden and not removed, and noted in Replaced, so that DestroyEditorBars can show it
            // again. The search goes on, as there may be more of this group.
            other->setVisible(false);
            FBars->Replaced.push_back(other);
            continue;
        }
        if (other->GroupIndex() > item->GroupIndex()) {
            before = other;
            break;
        }
    }
    // With no higher group before is still null, and insertAction then appends at the end.
    bar->insertAction(before, item);
    FBars->MergedItems.push_back(item);
}

// Maps a window number to its widget. The inspector and the field list take 3 and 4, so the grid
// and cell-edit bars, 5 and 6, are holders 2 and 3. Null means that there is no widget to show,
// also for the inspector, which the callers handle before.
QWidget* TRMGridReportPageEditor::BarWindow(int window) const
{
    const TRMGridEditorBars& b = *FBars;
    switch (window) {
    case 0: return FDesignerForm->ToolbarStandard != nullptr ? FDesignerForm->ToolbarStandard->Widget()->parentWidget() : nullptr;
    case 1: return b.Holders[0];
    case 2: return b.Holders[1];
    case 4: return FDesignerForm->FFieldForm != nullptr ? FDesignerForm->FFieldForm->Widget() : nullptr;
    case 5: return b.Holders[2];
    case 6: return b.Holders[3];
    default: return nullptr;
    }
}

void TRMGridReportPageEditor::ShowBarWindow(int window, bool visible)
{
    // The inspector can only be toggled, so it is compared with the wanted state first; without
    // that, asking for a shown inspector would hide it.
    if (window == kInspectorWindow) {
        if (FDesignerForm->FInspForm != nullptr && FDesignerForm->InspectorShown() != visible)
            ToggleInspector();
        return;
    }
    if (QWidget* widget = BarWindow(window))
        widget->setVisible(visible);
}

void TRMGridReportPageEditor::CheckBarWindows()
{
    for (int window = 0; window < 7; ++window)
        if (MenuItem* item = FBars->ToolbarItems[size_t(window)]) {
            if (window == kInspectorWindow) {
                item->setChecked(FDesignerForm->InspectorShown());
                continue;
            }
            const QWidget* widget = BarWindow(window);
            item->setChecked(widget != nullptr && widget->isVisible());
        }
}

// --- what the bars show ------------------------------------------------------------------

void TRMGridReportPageEditor::FillBandBoxNow()
{
    platform::TComboBox& box = *FBars->ToolbarBorder->cmbBands;
    // The choice is kept by position, not by band. If the list has shrunk from five entries to
    // four, index 4 is no longer valid and the box is left without a choice.
    const int index = box.ItemIndex();
    platform::TStringList entries;
    // The blank first entry stands for no band, so band entries start at 1 and the box has an
    // entry even without a page.
    entries.Add(QString());
    if (TRMCustomPage* page = FDesignerForm->Page)
        for (int i = 0; i < page->Count(); ++i)
            if (const auto* band = dynamic_cast<const TRMCustomBandView*>(page->Objects(i)))
                entries.Add(RMGridBandEntry(*band));
    fillingBandBox_ = true;
    box.SetItems(&entries);
    box.SetItemIndex(index < entries.Count() ? index : -1);
    fillingBandBox_ = false;
}

void TRMGridReportPageEditor::FillBandBox()
{
    if (FBars)
        FillBandBoxNow();
}

// Selects the band's entry by its text. A null or a view that is no band selects the blank entry
// 0; a band whose text is not in the list gives -1, no choice, so the list has to be current.
void TRMGridReportPageEditor::ShowBandInBox(const TRMView* band)
{
    platform::TComboBox& box = *FBars->ToolbarBorder->cmbBands;
    const auto* bandView = dynamic_cast<const TRMCustomBandView*>(band);
    fillingBandBox_ = true;
    box.SetItemIndex(bandView != nullptr ? box.Items()->IndexOf(RMGridBandEntry(*bandView)) : 0);
    fillingBandBox_ = false;
}

// Shows one cell's state in the text and border bars. Frames, fill and width are shown for any
// view; font and alignment only for a memo, and for other views those controls keep what they
// showed last.
void TRMGridReportPageEditor::ShowCellInBars(const TRMCellInfo& cell)
{
    const TRMGridEditorBars& b = *FBars;
    TRMView* view = cell.View();
    if (view == nullptr)
        return;
    b.ToolbarBorder->btnFrameTop->SetDown(view->TopFrame()->Visible());
    b.ToolbarBorder->btnFrameLeft->SetDown(view->LeftFrame()->Visible());
    b.ToolbarBorder->btnFrameBottom->SetDown(view->BottomFrame()->Visible());
    b.ToolbarBorder->btnFrameRight->SetDown(view->RightFrame()->Visible());
    // One value drives both diagonals: 4 sets the first down, 1 the second, and any other value
    // leaves both up.
    b.ToolbarBorder->btnBias1Border->SetDown(view->LeftRightFrame() == 4);
    b.ToolbarBorder->btnBias2Border->SetDown(view->LeftRightFrame() == 1);
    b.ToolbarEdit->FBtnBackColor->SetCurrentColor(cell.FillColor());
    b.ToolbarEdit->FBtnFrameColor->SetCurrentColor(view->TopFrame()->Color());
    // The top frame speaks for all four sides in colour and width. Its width is kept in
    // thousandths of a millimetre and shown in pixels.
    const double width = RMConvertFromMMThousandths(view->TopFrame()->nmWidth(), TRMUnitType::rmutScreenPixels);
    // Two significant digits without trailing zeros fit the entries of the list: 1.04 becomes 1,
    // 0.5 stays 0.5.
    b.ToolbarEdit->FCmbFrameWidth->SetCaption(QString::number(width, 'g', 2));
    const auto* memo = dynamic_cast<const TRMCustomMemoView*>(view);
    if (memo == nullptr)
        return;
    const platform::TFont& font = *cell.Font();
    b.ToolbarEdit->FBtnFontColor->SetCurrentColor(font.Color());
    if (b.ToolbarEdit->FcmbFont->currentText() != font.Name())
        b.ToolbarEdit->FcmbFont->setCurrentText(font.Name());
    RMShowFontSizeInCombo(*b.ToolbarEdit->FcmbFontSize, font.Height(), font.Size());
    SelectShownFontSize(*b.ToolbarEdit->FcmbFontSize);
    b.ToolbarEdit->btnFontBold->SetDown((font.Style() & platform::fsBold) != 0);
    b.ToolbarEdit->btnFontItalic->SetDown((font.Style() & platform::fsItalic) != 0);
    b.ToolbarEdit->btnFontUnderline->SetDown((font.Style() & platform::fsUnderline) != 0);
    // Pressing one button of the group raises the others, so none has to be released here. Values
    // other than top and bottom show as centre.
    switch (cell.VAlign()) {
    case TRMVAlign::rmvTop: b.ToolbarEdit->btnVTop->SetDown(true); break;
    case TRMVAlign::rmvBottom: b.ToolbarEdit->btnVBottom->SetDown(true); break;
    default: b.ToolbarEdit->btnVCenter->SetDown(true); break;
    }
    switch (cell.HAlign()) {
    case TRMHAlign::rmhLeft: b.ToolbarEdit->btnHLeft->SetDown(true); break;
    case TRMHAlign::rmhCenter: b.ToolbarEdit->btnHCenter->SetDown(true); break;
    case TRMHAlign::rmhRight: b.ToolbarEdit->btnHRight->SetDown(true); break;
    default: b.ToolbarEdit->btnHSpaceEqual->SetDown(true); break;
    }
}

void TRMGridReportPageEditor::ShowCellText(const QString& text)
{
    platform::TEdit& box = *FBars->ToolbarCellEdit->FEdtMemo;
    // An equal text is left alone, so a cell shown again while the user types in the box does not
    // disturb the cursor.
    if (box.Caption() != text)
        box.SetCaption(text);
}

bool TRMGridReportPageEditor::FontSizeBoxActive() const
{
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* box = FBars->ToolbarEdit->FcmbFontSize->Widget();
    // The focus may be on the box or on an editor inside it, and isAncestorOf does not count the
    // widget itself, so both are tested. With no focus in the application the answer is false.
    return focus != nullptr && (focus == box || box->isAncestorOf(focus));
}

void TRMGridReportPageEditor::ApplyFontSizeBox()
{
    // The typed size's entry is selected before the command hands the focus
    // to the grid, which ends the box's editing.
    SelectShownFontSize(*FBars->ToolbarEdit->FcmbFontSize);
    // Goes to the window directly and not through OnChange, so a size that is not in the list is
    // sent as well.
    FDesignerForm->DoClick(FBars->ToolbarEdit->FcmbFontSize);
    SelectShownFontSize(*FBars->ToolbarEdit->FcmbFontSize);
}

// --- enabled states -----------------------------------------------------------------------

void TRMGridReportPageEditor::Editor_EnableControls()
{
    if (!FBars)
        return;
    TRMGridEditorBars& b = *FBars;
    TRMDesignerForm& d = *FDesignerForm;
    // Two modes share these controls: on the page tab the grid and the page decide, elsewhere the
    // script commands do. The selection kind matters to the text bar alone.
    const bool page = OnPageTab();
    const int kind = SelectionKind();
    const auto enable = [](TRMDockableToolbar& bar, bool on) {
        for (int i = 0; i < bar.ControlCount(); ++i)
            bar.Controls(i)->SetEnabled(on);
    };
    // The window leaves its template preview and page header and footer
    // items to the page editor.
    const TRMGridReportPage* gridPage = GridPage();
    d.FMenuFileHeaderFooter->setEnabled(page && gridPage != nullptr && gridPage->UseHeaderFooter());
    if (d.ToolbarStandard != nullptr)
        d.ToolbarStandard->btnPreview1->SetEnabled(true);
    b.MenuEditCopyPage->setEnabled(page);
    b.MenuEditPastePage->setEnabled(page && FPageStream->Size() > 0);
    enable(*b.ToolbarBorder, page);
    // The strictest of the bars: besides the page tab it wants a selection of kind 2 or 8 and a
    // report page.
    enable(*b.ToolbarEdit, page && (kind == 2 || kind == 8) && dynamic_cast<TRMReportPage*>(d.Page) != nullptr);
    enable(*b.ToolbarGrid, page);
    // The two insert buttons stay enabled off the page tab too; only the edit box depends on it.
    b.ToolbarCellEdit->FBtnExpression->SetEnabled(true);
    b.ToolbarCellEdit->FBtnDBField->SetEnabled(true);
    b.ToolbarCellEdit->FEdtPanel->SetEnabled(page);
    using Command = TScriptCommand;
    // The null test on FGrid leaves the command disabled when there is no grid. Undo and redo
    // below look at the window's buffers instead.
    const bool cut = page ? FGrid != nullptr && FGrid->CanCut() : ScriptCommandAllowed(Command::Cut);
    const bool copy = page ? FGrid != nullptr && FGrid->CanCopy() : ScriptCommandAllowed(Command::Copy);
    const bool paste = page ? FGrid != nullptr && FGrid->CanPaste() : ScriptCommandAllowed(Command::Paste);
    const bool undo = page ? d.UndoBuffer.Length() > 0 : ScriptCommandAllowed(Command::Undo);
    const bool redo = page ? d.RedoBuffer.Length() > 0 : ScriptCommandAllowed(Command::Redo);
    TRMToolbarStandard* standard = d.ToolbarStandard;
    // Takes a pointer to member, so that a missing standard toolbar gives null in one place rather
    // than at five. The set helper skips such a control and still switches the menu items.
    const auto button = [standard](TRMToolbarButton* TRMToolbarStandard::* member) -> platform::TControl* {
        return standard != nullptr ? standard->*member : nullptr;
    };
    const auto set = [](platform::TControl* control, std::initializer_list<QAction*> items, bool on) {
        if (control != nullptr)
            control->SetEnabled(on);
        for (QAction* item : items)
            item->setEnabled(on);
    };
    set(button(&TRMToolbarStandard::btnCut), {b.MenuEditCut, b.SelectionMenu_popCut}, cut);
    set(button(&TRMToolbarStandard::btnCopy), {b.MenuEditCopy, b.SelectionMenu_popCopy}, copy);
    set(button(&TRMToolbarStandard::btnPaste), {b.MenuEditPaste, b.SelectionMenu_popPaste}, paste);
    set(button(&TRMToolbarStandard::btnUndo), {b.MenuEditUndo}, undo);
    set(button(&TRMToolbarStandard::btnRedo), {b.MenuEditRedo}, redo);
    // Delete asks ScriptCommandAllowed in both modes, while select all is offered only away from
    // the page tab.
    b.MenuEditDelete->setEnabled(ScriptCommandAllowed(Command::Delete));
    b.MenuEditSelectAll->setEnabled(!page);
    for (MenuItem* item : {b.MenuCellTableSize, b.MenuCellInsertCell, b.MenuCellInsertColumn, b.MenuCellInsertRow,
                              b.MenuCellDeleteColumn, b.MenuCellDeleteRow, b.MenuCellRow, b.MenuCellColumn, b.itmInsert,
                              b.itmDelete, b.MenuCellMerge, b.MenuCellReverse, b.itmMergeCells, b.itmSplitCells,
                              b.itmCellType, b.MenuCellProperty})
        item->setEnabled(page);
    // The field window can be shown or hidden without this item, so its mark is read from the
    // window.
    b.itmToolbarInsField->setChecked(d.FFieldForm != nullptr && d.FFieldForm->Visible());
}

} // namespace zivurozuzidev
