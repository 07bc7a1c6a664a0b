#pragma once

#include "platform/runtime/components.h"

#include <functional>
#include <vector>

// The two non-visual classes scripts name beside the window classes: a
// container of non-visual components, and a window's scroll-bar settings.
namespace platform {

// The screen object lists the data modules alive, in the order they were made.
class TDataModule : public TComponent {
public:
    KELVORA_CLASS(TDataModule)
    explicit TDataModule(TComponent* owner);
    ~TDataModule() override;
};
std::vector<TDataModule*> LiveDataModules();

enum TScrollBarKind { sbHorizontal, sbVertical };

// The settings of one scroll bar of a scrolling control: Range is the
// extent of the contents it scrolls (0: as far as the children reach),
// Position how far they are scrolled, Increment the step of a line.
// OnChange lets the control follow every change.
class TControlScrollBar : public TPersistent {
public:
    KELVORA_CLASS(TControlScrollBar)
    explicit TControlScrollBar(TScrollBarKind kind = sbHorizontal) : kind_(kind) {}

    // Copies the settings of another scroll bar (its kind stays).
    void Assign(const TPersistent* source) override;

    TScrollBarKind Kind() const { return kind_; }
    int Increment() const { return increment_; }
    void SetIncrement(int value);
    int Margin() const { return margin_; }
    void SetMargin(int value);
    int Range() const { return range_; }
    void SetRange(int value);
    // Kept between 0 and the range.
    int Position() const { return position_; }
    void SetPosition(int value);
    bool Tracking() const { return tracking_; }
    void SetTracking(bool value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    // Where the contents stand as shown: the control's answer, else Position.
    int ScrollPos() const { return ScrollPosOf ? ScrollPosOf() : position_; }

    std::function<void()> OnChange;
    std::function<int()> ScrollPosOf;

private:
    void Changed();
    TScrollBarKind kind_;
    int increment_ = 8;
    int margin_ = 0;
    int range_ = 0;
    int position_ = 0;
    bool tracking_ = false;
    bool visible_ = true;
};

} // namespace platform
