#pragma once

#include "platform/widgets/controls.h"

// The toolbars of the second engine's windows (preview, designer, memo
// editor). A toolbar is filled by the program: each control goes to the
// right of the ones before it (AddControl), and the toolbar is exactly as
// wide as its contents; it lays nothing out otherwise. A main window may
// hold it in a QToolBar (its widget, whose size hint is its size).
namespace zivurozuzidev {

class TRMDockableToolbar : public platform::TCustomControl {
public:
    KELVORA_CLASS(TRMDockableToolbar)
    explicit TRMDockableToolbar(platform::TComponent* owner);
    ~TRMDockableToolbar() override;

    // Hides the toolbar and holds its width until the matching EndUpdate,
    // which works the width out again and shows the toolbar.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // Puts control one pixel right of the rightmost control (at 1 on an
    // empty toolbar) and makes the toolbar its parent.
    void AddControl(platform::TControl* control);
    // The rightmost control's right edge, 0 without controls. The rightmost
    // is found from the first control on: each later visible control whose
    // left edge lies further right takes its place.
    int RightmostEdge() const;

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    // Sets the width to RightmostEdge() (with AutoSize, outside an update).
    void Realign();

private:
    friend class TRMToolbarWidget;
    int updateCount_ = 0;
    bool autoSize_ = true;
    bool realigning_ = false;
};

// The 8-pixel separator of a toolbar: an etched line down its middle.
class TRMToolbarSep : public platform::TGraphicControl {
public:
    KELVORA_CLASS(TRMToolbarSep)
    explicit TRMToolbarSep(platform::TComponent* owner);
};

// A plain panel in the button face that holds a control other than a
// button (an edit, a combo box) on a toolbar.
class TRMToolBarPanel : public platform::TCustomControl {
public:
    KELVORA_CLASS(TRMToolBarPanel)
    explicit TRMToolBarPanel(platform::TComponent* owner);
};

} // namespace zivurozuzidev
