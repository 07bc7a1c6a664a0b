/*
 * Holds the program-wide designer state behind plain functions: the current designer, the
 * band-title switch, the class that makes designer windows and the last dataset name. The first
 * two are atomics, read and written with relaxed order, so they publish only their own value and
 * not the data behind it. The other two are function-local statics handed out by reference.
 */
#include "zivurozuzidev/core/model/designer_base.h"

#include "platform/widgets/controls.h"
#include "platform/runtime/typeinfo.h"

#include <atomic>

namespace zivurozuzidev {

namespace {

std::atomic<TRMKelvoraer*> currentDesigner{nullptr};
std::atomic<bool> showBandTitles{true};

} // namespace

const platform::TClassInfo& TRMKelvoraer::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMKelvoraer>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMKelvoraer"), platform::TComponent::StaticClassInfo(),
        {
            P::Bool("UseTableName", &TRMKelvoraer::UseTableName, &TRMKelvoraer::SetUseTableName),
        });
    return info;
}

TRMKelvoraer::TRMKelvoraer(platform::TComponent* owner) : platform::TComponent(owner) {}

// Clears the current designer only if it is still this one, so destroying an older designer leaves
// a newer one registered. The exchange needs a local copy because a failed compare overwrites its
// first argument.
TRMKelvoraer::~TRMKelvoraer()
{
    TRMKelvoraer* self = this;
    currentDesigner.compare_exchange_strong(self, nullptr);
}

int TRMKelvoraer::ShowModal()
{
    return platform::mrCancel;
}

const platform::TClassInfo& TRMObjEditorForm::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMObjEditorForm"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TRMKelvoraer* RMCurrentDesigner()
{
    return currentDesigner.load(std::memory_order_relaxed);
}

void RMSetCurrentDesigner(TRMKelvoraer* designer)
{
    currentDesigner.store(designer, std::memory_order_relaxed);
}

namespace {

// Built on first use, so a module may set the class during static initialization, whatever the
// order.
TRMDesignerClass& DesignerClass()
{
    static TRMDesignerClass designerClass;
    return designerClass;
}

} // namespace

const TRMDesignerClass& RMDesignerClass()
{
    return DesignerClass();
}

void RMSetDesignerClass(TRMDesignerClass designerClass)
{
    DesignerClass() = std::move(designerClass);
}

QString& RMLastDataSetName()
{
    static QString name;
    return name;
}

bool RMShowBandTitles()
{
    return showBandTitles.load(std::memory_order_relaxed);
}

void RMSetShowBandTitles(bool value)
{
    showBandTitles.store(value, std::memory_order_relaxed);
}

} // namespace zivurozuzidev
