/*
 * Keeps the list of live data modules and holds a scroll bar's settings within their limits. A
 * data module enters its handle on construction and takes it out on destruction, and
 * LiveDataModules turns the handles back into pointers. The scroll bar's setters bring the value
 * into range, store it and then call OnChange through Changed, even when the value is the same as
 * before.
 */
#include "platform/data/data_module.h"

#include "platform/runtime/typeinfo.h"

#include <algorithm>

namespace platform {

namespace {

// The data modules alive, by handle, in the order they were made.
std::vector<quint64>& DataModuleHandles()
{
    static std::vector<quint64> handles;
    return handles;
}

} // namespace

const TClassInfo& TDataModule::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TDataModule>(QStringLiteral("TDataModule"), TComponent::StaticClassInfo(), {});
    return info;
}

TDataModule::TDataModule(TComponent* owner) : TComponent(owner)
{
    DataModuleHandles().push_back(Handle());
}

TDataModule::~TDataModule()
{
    auto& handles = DataModuleHandles();
    handles.erase(std::remove(handles.begin(), handles.end(), Handle()), handles.end());
}

std::vector<TDataModule*> LiveDataModules()
{
    std::vector<TDataModule*> modules;
    // A handle that does not resolve to a data module gives null from the cast and is skipped, so
    // the result holds no null pointers.
    for (quint64 handle : DataModuleHandles())
        if (auto* module = dynamic_cast<TDataModule*>(ObjectFromHandle(handle)))
            modules.push_back(module);
    return modules;
}

const TClassInfo& TControlScrollBar::StaticClassInfo()
{
    using P = TPropBuilder<TControlScrollBar>;
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TControlScrollBar"), TPersistent::StaticClassInfo(),
        {
            P::Integer("Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).Default(8),
            P::Integer("Margin", &TControlScrollBar::Margin, &TControlScrollBar::SetMargin).Default(0),
            P::Integer("Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).Default(0),
            P::Integer("Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).Default(0),
            P::Bool("Tracking", &TControlScrollBar::Tracking, &TControlScrollBar::SetTracking).Default(false),
            P::Bool("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true),
        });
    return info;
}

void TControlScrollBar::Assign(const TPersistent* source)
{
    const auto* bar = dynamic_cast<const TControlScrollBar*>(source);
    if (bar == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    // The members are written directly and not through the setters, so OnChange runs once, after
    // all settings are in place.
    increment_ = bar->increment_;
    margin_ = bar->margin_;
    range_ = bar->range_;
    // Needs the new range_, which is why the range is copied first.
    position_ = std::clamp(bar->position_, 0, std::max(0, range_));
    tracking_ = bar->tracking_;
    visible_ = bar->visible_;
    Changed();
}

void TControlScrollBar::SetIncrement(int value)
{
    increment_ = std::max(1, value);
    Changed();
}

void TControlScrollBar::SetMargin(int value)
{
    margin_ = std::max(0, value);
    Changed();
}

void TControlScrollBar::SetRange(int value)
{
    range_ = std::max(0, value);
    // A shrinking range pulls the position along: at position 80, SetRange(50) leaves both at 50.
    position_ = std::min(position_, range_);
    Changed();
}

void TControlScrollBar::SetPosition(int value)
{
    // The upper limit is the range of this moment: with range 100, a value of 130 becomes 100 and
    // -5 becomes 0.
    position_ = std::clamp(value, 0, range_);
    Changed();
}

void TControlScrollBar::SetTracking(bool value)
{
    tracking_ = value;
    Changed();
}

void TControlScrollBar::SetVisible(bool value)
{
    visible_ = value;
    Changed();
}

void TControlScrollBar::Changed()
{
    if (OnChange)
        OnChange();
}

} // namespace platform
