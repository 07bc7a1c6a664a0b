#pragma once

#include "platform/widgets/controls.h"

#include <vector>

// The dock model of the second engine's windows. A dock site is a side
// panel of a window on which that window's own tool windows dock, as child
// widgets one above the other, each under a grip strip with its caption and
// a close box; dragging a strip onto another site of the window moves the
// tool window there. Tool windows never float as windows of their own.
//
// Beside each site stands its splitter, a sibling widget the site makes and
// owns: dragging it resizes the site, a click on its grip (the middle 40
// pixels) collapses the site or restores its width. A drag that starts on
// the grip is no click: the site keeps its tool windows in sight.
//
// The window that holds a site makes a platform control of its own the
// site's parent (the splitter follows it there) and places the two, usually
// in a box layout of that control's widget with the splitter between the
// site and the window's middle: both fix their widths (a left or right
// site) so the layout keeps them.
namespace zivurozuzidev {

// The side a site keeps to: the platform's alignment values.
using platform::TAlign;
using enum platform::TAlign;

class TDockSplitter;
class TRMDockSiteWidget;

class TRMDockSite : public platform::TCustomControl {
public:
    KELVORA_CLASS(TRMDockSite)
    explicit TRMDockSite(platform::TComponent* owner);
    ~TRMDockSite() override;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign value);
    bool AutoSize() const { return autoSize_; }
    // An auto-sized site without a visible docked control is 0 wide.
    void SetAutoSize(bool value);
    // The window whose own controls may dock here; a control owned by a
    // component of another name is refused.
    platform::TComponent* TopParentWin() const { return topParentWin_; }
    void SetTopParentWin(platform::TComponent* value);
    // The width docked controls get: the width (left or right site) or the
    // height of the control last dragged over; 0 before the first.
    int PanelSize() const { return panelSize_; }
    // The width before the splitter's grip collapsed the site.
    int SavedSize() const { return savedSize_; }
    // Whether the site shows a docked control but has no room for it, as
    // after a click on its splitter's grip.
    bool Collapsed() const;
    // A collapsed site gets its width back (the width saved when it
    // collapsed, else the width its controls dock with).
    void Expand();
    bool DontUpdate() const { return dontUpdate_; }
    TDockSplitter* Splitter() const { return splitter_; }

    void SetParent(platform::TWinControl* parent) override;
    // Ignored while DontUpdate is set; otherwise the splitter follows.
    void SetBounds(int left, int top, int width, int height) override;
    // Sets the width keeping the site's outer edge: the left edge of a left
    // site, the right edge of a right one.
    void SetSiteWidth(int width);

    // Whether source may dock here (recording its size), as the dragging
    // does while source is over the site.
    bool DockOver(platform::TControl* source, int x, int y);
    // Docks source; the site takes PanelSize as its width.
    void DockDrop(platform::TControl* source, int x, int y);
    // Lets client go, to newTarget (a site of the same owner) or to none;
    // false when refused. The last client leaves the site 0 wide with its
    // splitter hidden.
    bool DoUnDock(platform::TWinControl* newTarget, platform::TControl* client);
    int DockClientCount() const { return int(clients_.size()); }
    platform::TControl* DockClients(int index) const { return clients_.at(size_t(index)); }
    int VisibleDockClientCount() const;

    // The control a saved dock layout names: the first component of
    // TopParentWin whose name contains controlName, else the window of that
    // name; nullptr for an empty name, none found or a hidden control.
    // Raises EInvalidCast "Invalid class typecast" when the component found
    // is not a control.
    platform::TControl* ReloadDockedControl(const QString& controlName) const;

    // Shows the splitter when a docked control is visible and puts it at
    // the site's inner edge (6 wide).
    void UpdateSplitter();

    // Height of the grip strip above each docked control.
    static constexpr int kGripHeight = 16;

protected:
    void Notification(platform::TComponent* component, platform::TOperation operation) override;

private:
    friend class TRMDockSiteWidget;
    friend class TDockSplitter;
    void ArrangeClients();
    void ClientsChanged();
    void ApplyFixedSize();
    void Grab(platform::TControl* client, bool watch);
    // The slot of each visible client: the grip strip's top and the slot height.
    struct TSlot {
        platform::TControl* Client;
        int Top;
        int Height;
    };
    std::vector<TSlot> Slots() const;

    int panelSize_ = 0;
    int savedSize_ = 0;
    TDockSplitter* splitter_ = nullptr;
    platform::TComponent* topParentWin_ = nullptr;
    bool dontUpdate_ = false;
    TAlign align_ = alLeft;
    bool autoSize_ = true;
    std::vector<platform::TControl*> clients_;
};

// The splitter of a dock site, made and owned by it.
class TDockSplitter : public platform::TGraphicControl {
public:
    KELVORA_CLASS(TDockSplitter)
    explicit TDockSplitter(platform::TComponent* owner);

    TRMDockSite* DockSite() const { return dockSite_; }
    TAlign Align() const { return align_; }
    void SetAlign(TAlign value) { align_ = value; }
    bool IsDown() const { return down_; }
    bool MouseIn() const { return mouseIn_; }

    void MouseDown(int x, int y);
    void MouseMove(int x, int y);
    // A press on the grip released where it was collapses or restores the
    // site.
    void MouseUp();
    void MouseLeave();

private:
    friend class TDockSplitterWidget;
    void Paint(QWidget& widget) const;
    void Toggle();

    bool down_ = false;
    // A press on the grip that has not moved away yet, and where it was.
    bool gripPress_ = false;
    int pressX_ = 0;
    int pressY_ = 0;
    TRMDockSite* dockSite_ = nullptr;
    bool mouseIn_ = false;
    TAlign align_ = alLeft;
};

// (1 − w) × first + w × second for each of red, green and blue, rounded
// and kept within 0 to 255; system colours are resolved first.
platform::TColor RMBlendColors(platform::TColor first, platform::TColor second, double w);

// The site client is docked in, or nullptr.
TRMDockSite* RMHostDockSite(const platform::TControl* client);
// Docks client into site as a drop there does, taking it off the site it is
// docked in first; false when either site refuses.
bool RMManualDock(platform::TControl* client, TRMDockSite* site);

} // namespace zivurozuzidev
