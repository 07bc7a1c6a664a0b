/*
 * Provides the shared base of the page store and its outline: the store creates and owns the
 * outline, which points back to reach the engine.
 */
#include "vizadivive/model/interfaces/preview_pages_base.h"

namespace vizadivive {

const platform::TClassInfo& TfrxCustomOutline::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxCustomOutline"), platform::TPersistent::StaticClassInfo(), {});
    return info;
}

TfrxCustomEngine* TfrxCustomOutline::Engine() const
{
    // Asked of the store on each call, so an engine set later is seen; null without a store or
    // engine.
    return previewPages_ != nullptr ? previewPages_->Engine() : nullptr;
}

const platform::TClassInfo& TfrxCustomPreviewPages::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxCustomPreviewPages"), platform::TObject::StaticClassInfo(), {});
    return info;
}

TfrxCustomPreviewPages::TfrxCustomPreviewPages(TfrxComponent* report, const OutlineFactory& makeOutline)
    : report_(report)
{
    // The derived store is not constructed yet, so the factory may keep the pointer but must not
    // call the store's virtual methods. An empty factory leaves Outline() null.
    if (makeOutline)
        outline_ = makeOutline(this);
}

TfrxCustomPreviewPages::~TfrxCustomPreviewPages() = default;

TfrxEmptyPreviewPages::TfrxEmptyPreviewPages(TfrxComponent* report)
    : TfrxEmptyPreviewPages(report,
                            [](TfrxCustomPreviewPages* store) { return std::make_unique<TfrxEmptyOutline>(store); })
{
}

TfrxEmptyPreviewPages::TfrxEmptyPreviewPages(TfrxComponent* report, const OutlineFactory& makeOutline)
    : TfrxCustomPreviewPages(report, makeOutline)
{
}

} // namespace vizadivive
