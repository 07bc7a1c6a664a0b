/*
 * Describes the designer component to the runtime type information and keeps the state its units
 * share: the active component, the defaults for new objects and the global settings. A TRMDesigner
 * enters the active pointer when constructed and leaves it when destroyed, so callers must expect
 * null. The two settings structures are built on the first call and handed out by reference, so a
 * change made through one caller shows in the others.
 */
#include "zivurozuzidev/designer/window/designer_component.h"

#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/dictionary.h"

namespace zivurozuzidev {

namespace {

TRMDesigner* activeDesigner = nullptr;

} // namespace

const platform::TClassInfo& TRMCustomDesigner::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCustomDesigner"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

const platform::TClassInfo& TRMDesigner::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMDesigner>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMDesigner"), TRMCustomDesigner::StaticClassInfo(),
        {
            P::Integer("OpenFileCount", &TRMDesigner::OpenFileCount, &TRMDesigner::SetOpenFileCount).Default(4),
            P::String("OpenDir", &TRMDesigner::OpenDir, &TRMDesigner::SetOpenDir),
            P::String("SaveDir", &TRMDesigner::SaveDir, &TRMDesigner::SetSaveDir),
            P::String("TemplateDir", &TRMDesigner::TemplateDir, &TRMDesigner::SetTemplateDir),
            P::String("DefaultDictionaryFile", &TRMDesigner::DefaultDictionaryFile,
                      &TRMDesigner::SetDefaultDictionaryFile),
            P::Bool("UseUndoRedo", &TRMDesigner::UseUndoRedo, &TRMDesigner::SetUseUndoRedo).Default(true),
            P::String("DefaultPageClassName", &TRMDesigner::DefaultPageClassName,
                      &TRMDesigner::SetDefaultPageClassName),
        });
    return info;
}

TRMDesigner::TRMDesigner(platform::TComponent* owner)
    : TRMCustomDesigner(owner), dictionary_(std::make_unique<TRMDictionary>(nullptr))
{
    activeDesigner = this;
}

TRMDesigner::~TRMDesigner()
{
    // A newer designer may have taken over: with A made before B, destroying A must leave B
    // active.
    if (activeDesigner == this)
        activeDesigner = nullptr;
}

void TRMDesigner::SetOpenFileCount(int value)
{
    // A value out of range is dropped, not clamped: after 6, setting 12 still leaves 6.
    if (value >= 0 && value <= 9)
        openFileCount_ = value;
}

TRMDesigner* RMActiveDesignerComponent()
{
    return activeDesigner;
}

void RMSetActiveDesignerComponent(TRMDesigner* designer)
{
    activeDesigner = designer;
}

TRMNewObjectDefaults& RMNewObjectDefaults()
{
    static TRMNewObjectDefaults defaults;
    return defaults;
}

TRMDesignerGlobals& RMDesignerGlobals()
{
    static TRMDesignerGlobals globals;
    return globals;
}

} // namespace zivurozuzidev
