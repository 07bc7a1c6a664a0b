// Which of the page editor's controls may be used: the palette, the
// window's editing buttons, the formatting toolbars and palettes and the
// Edit menu, by the tab shown, the selection, the undo steps and the
// clipboard.
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/designer/dialogs/object_editing.h"
#include "zivurozuzidev/designer/page/designer_toolbars.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/toolbar_component.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "zivurozuzidev/designer/window/script_editor.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/pickers.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <QStatusBar>
#include <QToolBar>

namespace zivurozuzidev {

// Works out each state anew from the form's current state and keeps nothing between calls, so it
// can run after any change. In each call of set the first list holds toolbar controls and the
// second the Edit menu items that share their state. On a page the form's undo and redo buffers,
// selection and clipboard decide; on the script tab the script editor answers for the same
// commands.
void TRMReportPageEditor::Editor_EnableControls()
{
    TRMDesignerForm& d = *FDesignerForm;
    const auto set = &TRMDesignerForm::SetControlsEnabled;
    // Tab 0 is the script, so pages start at index 1. A missing current page also counts as not
    // being on a page, whatever tab is shown.
    const bool onPage = d.FTab1->currentIndex() > 0 && d.Page != nullptr;
    const TRMSynEditor* script = onPage ? nullptr : d.FCodeMemo;
    // On the script tab an edit command is there when the script editor
    // can do it now.
    const auto scriptCan = [script](TRMScriptCommand command) {
        // On a page script is null, so this gives false without asking the editor; the same holds
        // when the form has no script editor.
        return script != nullptr && script->CommandAllowed(command);
    };
    // Off a page the selection counts as zero and the status as no flags, though objects may still
    // be selected on the page behind. The tests on selected and status below then come out false
    // without asking for the tab again.
    const int selected = onPage ? d.SelNum : 0;
    const TRMSelectionStatus status = onPage ? SelStatus() : 0;
    // A null page makes both casts null, so neither kind is set. These two look at the page even
    // on the script tab, which is harmless because they are combined with status or onPage below.
    const bool dialogPage = dynamic_cast<const TRMDialogPage*>(d.Page) != nullptr;
    const bool reportPage = dynamic_cast<const TRMReportPage*>(d.Page) != nullptr;
    TRMToolbarStandard& standard = *d.ToolbarStandard;

    FToolbarComponent->setEnabled(onPage);
    set({standard.btnUndo}, {padUndo}, onPage ? d.UndoBuffer.Length() > 0 : scriptCan(TRMScriptCommand::Undo));
    set({standard.btnRedo}, {padRedo}, onPage ? d.RedoBuffer.Length() > 0 : scriptCan(TRMScriptCommand::Redo));

    // Frames and colours apply to memos, other objects and multiple selections, while the text
    // toolbar below leaves out rmssOther: a single object with just that flag gets the frame
    // buttons but no font buttons. On a dialog page both groups stay disabled.
    TRMToolbarBorder& border = *FToolbarBorder;
    set({border.btnFrameTop, border.btnFrameLeft, border.btnFrameBottom, border.btnFrameRight, border.btnSetFrame,
         border.btnNoFrame, border.FBtnBackColor, border.FBtnFrameColor, border.FPanelFrameWidth,
         border.btnSetFrameStyle},
        {}, (status & (rmssMemo | rmssOther | rmssMultiple)) != 0 && !dialogPage);
    TRMToolbarEdit& text = *FToolbarEdit;
    set({text.FBtnFontColor, text.FPanelFont, text.FPanelFontSize, text.btnFontBold, text.btnFontItalic,
         text.btnFontUnderline, text.btnHLeft, text.btnHCenter, text.btnHRight, text.btnHSpaceEqual, text.btnVTop,
         text.btnVCenter, text.btnVBottom, text.FBtnHighlight},
        {}, (status & (rmssMemo | rmssMultiple)) != 0 && !dialogPage);

    TRMToolbarAddinTools& tools = *FToolbarAddinTools;
    // The extra tools have no use on a prepared page; elsewhere the Tools
    // menu alone shows or hides them.
    if (d.IsPreviewDesign)
        tools.Bar()->setVisible(false);
    // On the script tab an expression or field can go in at any time; on a page there must be one
    // object to receive it, and the page must be a report page.
    const bool expression = !onPage || (reportPage && selected == 1);
    set({tools.btnExpression, tools.BtnDBField}, {}, expression);

    set({standard.btnBringtoFront, standard.btnSendtoBack, standard.btnSetToGrid}, {padBringtoFront, padSendtoBack},
        selected > 0);
    set({standard.btnCut}, {padCut, padDelete}, onPage ? selected > 0 : scriptCan(TRMScriptCommand::Cut));
    set({standard.btnCopy}, {padCopy}, onPage ? selected > 0 : scriptCan(TRMScriptCommand::Copy));
    // Edit is offered where it opens something.
    const std::vector<TRMView*>& objects = d.Objects();
    // A negative index turns into a huge unsigned number here, so the size test on the next line
    // rejects it before the list is read.
    const size_t top = size_t(d.TopSelected());
    // The same conditions EditObject checks before it acts. Change both together, or the menu will
    // offer an edit that does nothing.
    const bool editable = selected == 1 && top < objects.size() && RMCanEditObject(*objects[top]);
    set({}, {padEdit}, editable);
    set({standard.btnPaste}, {padPaste}, onPage ? ClipboardHasObjects() : scriptCan(TRMScriptCommand::Paste));
    set({}, {padEditReplace}, onPage);
    // Select all picks the page's objects, or the script's text.
    set({standard.btnSelectAll}, {padSelectAll}, onPage || script != nullptr);

    // These commands relate objects to one another and need at least two, while the two buttons
    // after them work from one object on.
    TRMToolbarAlign& align = *FToolbarAlign;
    set({align.btnAlignLeft, align.btnAlignHCenter, align.btnAlignRight, align.btnAlignTop, align.btnAlignVCenter,
         align.btnAlignBottom, align.btnAlignHSE, align.btnAlignVSE, align.btnAlignLeftRight, align.btnAlignTopBottom},
        {}, selected > 1);
    set({align.btnAlignHWCenter, align.btnAlignVWCenter}, {}, selected > 0);
    TRMToolbarSize& size = *FToolbarSize;
    set({size.btnSetWidthToMin, size.btnSetWidthToMax, size.btnSetHeightToMin, size.btnSetHeightToMax}, {},
        selected > 1);

    // The toolbar button and the menu item both follow the window's real visibility, so closing
    // the window by other means is picked up here. Pan9 is null until CreateMenus has run.
    // setChecked does not emit triggered, so the item's handler does not run in answer.
    const bool fieldsShown = d.FFieldForm != nullptr && d.FFieldForm->Visible();
    tools.btnInsertFields->SetDown(fieldsShown);
    if (Pan9 != nullptr)
        Pan9->setChecked(fieldsShown);
    set({tools.btnInsertFields, standard.btnShowGrid, standard.btnAlignToGrid}, {}, onPage);
    // The pressed look follows the grid options even while the buttons are disabled.
    standard.btnShowGrid->SetDown(d.GridOptions.ShowGrid);
    standard.btnAlignToGrid->SetDown(d.GridOptions.GridAlign);

    d.statusBar()->update();
    PBox1->update();
}

} // namespace zivurozuzidev
