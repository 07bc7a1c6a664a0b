#pragma once

#include "zivurozuzidev/preview/controls/toolbars.h"

#include <QStringList>
#include <array>
#include <vector>

class QAction;
class QFontComboBox;
class QMenu;
class QToolBar;

namespace platform {
class TComboBox;
class TEdit;
}

// The grid page editor's four toolbars, its main menu (merged into the
// designer window's by group index), the grid's context menu and the band
// buttons' menus. Controls that run a formatting command carry its tag and
// go through the window's DoClick to the editor.
namespace zivurozuzidev {

class TRMColorPickerButton;
class TRMGridReportPageEditor;
class TRMToolbarButton;
class TRMToolBarPanel;
namespace menus {
class TRMMenuItem;
}

// The grid editor's own toolbar classes; the report page editor has classes
// of the same names, so these live in a namespace of their own.
namespace gridbars {

class TRMToolbarEdit : public TRMDockableToolbar {
public:
    KELVORA_CLASS(TRMToolbarEdit)
    explicit TRMToolbarEdit(TRMGridReportPageEditor& editor);
    TRMGridReportPageEditor* FPageEditor;
    // The font box's panel (tag 7) holds the box.
    TRMToolBarPanel* FcmbFontPanel;
    QFontComboBox* FcmbFont;
    platform::TComboBox* FcmbFontSize;
    TRMToolbarButton* btnFontBold;
    TRMToolbarButton* btnFontItalic;
    TRMToolbarButton* btnFontUnderline;
    TRMColorPickerButton* FBtnFontColor;
    TRMColorPickerButton* FBtnBackColor;
    TRMColorPickerButton* FBtnFrameColor;
    platform::TComboBox* FCmbFrameWidth;
    TRMToolbarButton* FBtnHighlight;
    TRMToolbarButton* btnHLeft;
    TRMToolbarButton* btnHCenter;
    TRMToolbarButton* btnHRight;
    TRMToolbarButton* btnHSpaceEqual;
    TRMToolbarButton* btnVTop;
    TRMToolbarButton* btnVCenter;
    TRMToolbarButton* btnVBottom;
};

class TRMToolbarBorder : public TRMDockableToolbar {
public:
    KELVORA_CLASS(TRMToolbarBorder)
    explicit TRMToolbarBorder(TRMGridReportPageEditor& editor);
    TRMGridReportPageEditor* FPageEditor;
    TRMToolbarButton* btnFrameTop;
    TRMToolbarButton* btnFrameLeft;
    TRMToolbarButton* btnFrameBottom;
    TRMToolbarButton* btnFrameRight;
    TRMToolbarButton* btnNoBorder;
    TRMToolbarButton* btnSetBorder;
    TRMToolbarButton* btnTopBorder;
    TRMToolbarButton* btnBottomBorder;
    TRMToolbarButton* btnBias1Border;
    TRMToolbarButton* btnBias2Border;
    TRMToolbarButton* btnDecWidth;
    TRMToolbarButton* btnIncWidth;
    TRMToolbarButton* btnDecHeight;
    TRMToolbarButton* btnIncHeight;
    TRMToolbarButton* btnColumnMin;
    TRMToolbarButton* btnColumnMax;
    TRMToolbarButton* btnRowMin;
    TRMToolbarButton* btnRowMax;
    platform::TComboBox* cmbBands;
    TRMToolbarButton* btnAddBand;
    TRMToolbarButton* btnDeleteBand;
};

class TRMToolbarGrid : public TRMDockableToolbar {
public:
    KELVORA_CLASS(TRMToolbarGrid)
    explicit TRMToolbarGrid(TRMGridReportPageEditor& editor);
    TRMGridReportPageEditor* FPageEditor;
    TRMToolbarButton* btnInsertColumn;
    TRMToolbarButton* btnInsertRow;
    TRMToolbarButton* btnAddColumn;
    TRMToolbarButton* btnAddRow;
    TRMToolbarButton* btnDeleteColumn;
    TRMToolbarButton* btnDeleteRow;
    TRMToolbarButton* btnSetRowsAndColumns;
    TRMToolbarButton* btnMerge;
    TRMToolbarButton* btnSplit;
    TRMToolbarButton* btnMergeRow;
    TRMToolbarButton* btnMergeColumn;
};

class TRMToolbarCellEdit : public TRMDockableToolbar {
public:
    KELVORA_CLASS(TRMToolbarCellEdit)
    explicit TRMToolbarCellEdit(TRMGridReportPageEditor& editor);
    TRMGridReportPageEditor* FPageEditor;
    TRMToolbarButton* FBtnDBField;
    TRMToolbarButton* FBtnExpression;
    TRMToolBarPanel* FEdtPanel;
    platform::TEdit* FEdtMemo = nullptr;
};

} // namespace gridbars

// Everything the editor shows besides its grid.
struct TRMGridEditorBars {
    gridbars::TRMToolbarEdit* ToolbarEdit = nullptr;
    gridbars::TRMToolbarBorder* ToolbarBorder = nullptr;
    gridbars::TRMToolbarGrid* ToolbarGrid = nullptr;
    gridbars::TRMToolbarCellEdit* ToolbarCellEdit = nullptr;
    // The Qt toolbars holding them in the window's toolbar area.
    std::vector<QToolBar*> Holders;

    // Every menu item of the bars and menus is its child, so that none
    // outlives the editor: the window holds the edit items for their keys,
    // and an item left behind ran its command on a freed editor.
    QObject* ItemOwner = nullptr;
    QMenu* FPopupMenuBands = nullptr;
    QMenu* FPopupMenuDeleteBands = nullptr;
    QMenu* FSelectionMenu = nullptr;
    // The top items merged into the window's menu bar.
    std::vector<menus::TRMMenuItem*> MergedItems;
    // The window's items of the same group, hidden while ours show.
    std::vector<QAction*> Replaced;

    menus::TRMMenuItem* MenuEdit = nullptr;
    menus::TRMMenuItem* MenuEditUndo = nullptr;
    menus::TRMMenuItem* MenuEditRedo = nullptr;
    menus::TRMMenuItem* MenuEditCut = nullptr;
    menus::TRMMenuItem* MenuEditCopy = nullptr;
    menus::TRMMenuItem* MenuEditPaste = nullptr;
    menus::TRMMenuItem* MenuEditDelete = nullptr;
    menus::TRMMenuItem* MenuEditSelectAll = nullptr;
    menus::TRMMenuItem* MenuEditCopyPage = nullptr;
    menus::TRMMenuItem* MenuEditPastePage = nullptr;
    menus::TRMMenuItem* MenuCell = nullptr;
    menus::TRMMenuItem* MenuCellProperty = nullptr;
    menus::TRMMenuItem* MenuCellTableSize = nullptr;
    menus::TRMMenuItem* MenuCellRow = nullptr;
    menus::TRMMenuItem* itmRowHeight = nullptr;
    menus::TRMMenuItem* itmAverageRowHeight = nullptr;
    menus::TRMMenuItem* MenuCellColumn = nullptr;
    menus::TRMMenuItem* itmColumnHeight = nullptr;
    menus::TRMMenuItem* itmAverageColumnWidth = nullptr;
    menus::TRMMenuItem* MenuCellInsertCell = nullptr;
    menus::TRMMenuItem* itmInsertCellLeft = nullptr;
    menus::TRMMenuItem* itmInsertCellTop = nullptr;
    menus::TRMMenuItem* MenuCellInsertColumn = nullptr;
    menus::TRMMenuItem* MenuCellInsertRow = nullptr;
    menus::TRMMenuItem* MenuCellDeleteColumn = nullptr;
    menus::TRMMenuItem* MenuCellDeleteRow = nullptr;
    menus::TRMMenuItem* MenuCellMerge = nullptr;
    menus::TRMMenuItem* MenuCellReverse = nullptr;
    menus::TRMMenuItem* MenuEditToolbar = nullptr;
    menus::TRMMenuItem* padSetToolbar = nullptr;
    std::array<menus::TRMMenuItem*, 7> ToolbarItems{};
    menus::TRMMenuItem* itmToolbarInspector = nullptr;
    menus::TRMMenuItem* itmToolbarInsField = nullptr;
    menus::TRMMenuItem* padAddTools = nullptr;
    menus::TRMMenuItem* MenuEditOptions = nullptr;

    // The context menu, in its positions after creation.
    menus::TRMMenuItem* itmGridMenuBandProp = nullptr;
    menus::TRMMenuItem* SelectionMenu_popCut = nullptr;
    menus::TRMMenuItem* SelectionMenu_popCopy = nullptr;
    menus::TRMMenuItem* SelectionMenu_popPaste = nullptr;
    menus::TRMMenuItem* itmCellProp = nullptr;
    menus::TRMMenuItem* itmMergeCells = nullptr;
    menus::TRMMenuItem* itmSplitCells = nullptr;
    menus::TRMMenuItem* itmInsert = nullptr;
    menus::TRMMenuItem* itmDelete = nullptr;
    menus::TRMMenuItem* itmCellType = nullptr;
    menus::TRMMenuItem* itmInsertBand = nullptr;
    menus::TRMMenuItem* itmSelectBand = nullptr;
    menus::TRMMenuItem* itmFrameType = nullptr;
    menus::TRMMenuItem* itmEdit = nullptr;
    menus::TRMMenuItem* padpopClearContents = nullptr;
    menus::TRMMenuItem* padpopOtherProp = nullptr;
    menus::TRMMenuItem* itmInsertLeftColumn = nullptr;
    menus::TRMMenuItem* itmInsertRightColumn = nullptr;
    menus::TRMMenuItem* itmInsertTopRow = nullptr;
    menus::TRMMenuItem* itmInsertBottomRow = nullptr;
    menus::TRMMenuItem* itmInsertLeftCell = nullptr;
    menus::TRMMenuItem* itmInsertTopCell = nullptr;
    menus::TRMMenuItem* itmDeleteColumn = nullptr;
    menus::TRMMenuItem* itmDeleteRow = nullptr;
    menus::TRMMenuItem* itmDeleteLeftCell = nullptr;
    menus::TRMMenuItem* itmDeleteTopCell = nullptr;
    menus::TRMMenuItem* itmMemoView = nullptr;
    menus::TRMMenuItem* itmCalcMemoView = nullptr;
    menus::TRMMenuItem* itmPictureView = nullptr;
    menus::TRMMenuItem* itmSubReportView = nullptr;
    // The band kinds of the band button's menu and of itmInsertBand.
    std::vector<menus::TRMMenuItem*> BandKindItems;
    // The class names of the add-in kinds offered as cell kinds, in order.
    QStringList FAddinObjects;
};

class TRMCustomBandView;

// A band's entry in the band box and menus: its kind's name, "(", its name
// and ")"; and the band name of such an entry (empty for none).
QString RMGridBandEntry(const TRMCustomBandView& band);
QString RMGridBandNameOfEntry(const QString& entry);

// The 13 entries of the frame-width box.
QStringList RMGridFrameWidthTexts();
// The font-size box's entries: all 32 names when the default font is 宋体,
// else the 19 numbers.
QStringList RMGridFontSizeTexts();

} // namespace zivurozuzidev
