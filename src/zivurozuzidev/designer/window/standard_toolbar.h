#pragma once

#include "zivurozuzidev/preview/controls/toolbars.h"

#include <QString>
#include <vector>

namespace platform {
class TImageList;
}

// The designer window's standard toolbar and the File menu that carries the
// same commands: the buttons and items are made once with the window, take
// their hints and captions from the user-text table and start the window's
// own commands.
namespace zivurozuzidev {

class TRMComboBox97;
class TRMDesignerForm;
class TRMToolBarPanel;
class TRMToolbarButton;
class TRMToolbarSep;

// The window's image strip for its toolbar and menus.
inline const QString RMStandardButtonsResource = QStringLiteral(":/zivurozuzidev/designer/standard_buttons.bmp.gz");
// Fills list from the strip (registering the designer's resources first).
bool RMLoadStandardButtons(platform::TImageList& list);

class TRMToolbarStandard : public TRMDockableToolbar {
public:
    KELVORA_CLASS(TRMToolbarStandard)
    explicit TRMToolbarStandard(TRMDesignerForm& form);

    // The hints from the user-text table (each only when its text exists).
    void Localize();

    TRMDesignerForm* FDesignerForm;
    // The add-page tool buttons in creation order (report-page tools
    // first); each button's tag is its tool's registry index.
    std::vector<TRMToolbarButton*> FAryButton;
    TRMToolbarButton* BtnFileNew;
    TRMToolbarButton* btnFileOpen;
    TRMToolbarButton* btnFileSave;
    TRMToolbarSep* ToolbarSep1;
    TRMToolbarButton* btnPrint;
    TRMToolbarButton* btnPreview;
    TRMToolbarButton* btnPreview1;
    TRMToolbarSep* ToolbarSep2;
    TRMToolbarButton* btnCut;
    TRMToolbarButton* btnCopy;
    TRMToolbarButton* btnPaste;
    TRMToolbarSep* ToolbarSep3;
    TRMToolbarButton* btnRedo;
    TRMToolbarButton* btnUndo;
    TRMToolbarSep* ToolbarSep4;
    TRMToolbarButton* btnBringtoFront;
    TRMToolbarButton* btnSendtoBack;
    TRMToolbarButton* btnSelectAll;
    TRMToolbarSep* ToolbarSep5;
    TRMToolbarButton* btnDeletePage;
    TRMToolbarButton* btnPageSetup;
    TRMToolbarSep* ToolbarSep6;
    TRMToolbarButton* btnShowGrid;
    TRMToolbarButton* btnAlignToGrid;
    TRMToolbarButton* btnSetToGrid;
    TRMToolbarSep* ToolbarSep7;
    TRMToolBarPanel* PanelScale;
    TRMComboBox97* cmbScale;
    TRMToolbarSep* ToolbarSep8;
    TRMToolbarButton* btnExit;

private:
    // The zoom box's text as the window's factor; a text that is no
    // number is told to the user and the factor stays.
    void ScaleChanged();

    // The zoom text last refused, until the user edits the box.
    QString refusedScale_;
};

} // namespace zivurozuzidev
