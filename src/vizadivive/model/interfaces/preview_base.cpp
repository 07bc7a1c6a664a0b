/*
 * Supplies the preview interface's class description and its do-nothing defaults, which a concrete
 * preview overrides as needed.
 */
#include "vizadivive/model/interfaces/preview_base.h"

#include "vizadivive/model/components/component.h"

namespace vizadivive {

const platform::TClassInfo& TfrxCustomPreview::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxCustomPreview"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxCustomPreview::TfrxCustomPreview() : platform::TComponent(nullptr) {}

void TfrxCustomPreview::ShowReportHint(const QString&, const QPoint&) {}

bool TfrxCustomPreview::HasTab(const QString&) const
{
    return false;
}

void TfrxCustomPreview::SwitchToTab(const QString&) {}

// The report arrives by value, so this default destroys it when the call ends.
void TfrxCustomPreview::AddPreviewTab(std::unique_ptr<TfrxComponent>, const QString&, const QString&) {}

void TfrxCustomPreview::Reattach(TfrxComponent*) {}

// Here pages comes by reference and stays untouched: the caller still owns it and can tell from it
// that no tab was added.
void TfrxCustomPreview::AddDetailPageTab(TfrxComponent*, std::unique_ptr<TfrxCustomPreviewPages>&, const QString&,
                                         const QString&, const QString&)
{
}

void TfrxCustomPreview::SetPosition(int, int) {}

void TfrxCustomPreview::SetPageNo(int) {}

} // namespace vizadivive
