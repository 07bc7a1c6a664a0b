#pragma once

#include "platform/runtime/components.h"

// The two non-visual classes scripts name beside the window classes: a
// container of non-visual components, and a window's scroll-bar settings.
namespace platform {

class TDataModule : public TComponent {
public:
    KELVORA_CLASS(TDataModule)
    explicit TDataModule(TComponent* owner) : TComponent(owner) {}
};

class TControlScrollBar : public TPersistent {
public:
    KELVORA_CLASS(TControlScrollBar)
    TControlScrollBar() = default;
};

} // namespace platform
