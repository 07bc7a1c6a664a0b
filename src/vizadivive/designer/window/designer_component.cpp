/*
 * Keeps one process-wide pointer to the designer component in force; the restriction check reads
 * it. Constructing a component or calling frxSetDesignerComp replaces the pointer, which owns
 * nothing, and destruction clears it.
 */
#include "vizadivive/designer/window/designer_component.h"

namespace vizadivive {

namespace {

TfrxDesigner*& InForce()
{
    static TfrxDesigner* designer = nullptr;
    return designer;
}

} // namespace

const platform::TClassInfo& TfrxDesigner::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxDesigner"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxDesigner::TfrxDesigner(platform::TComponent* owner)
    : platform::TComponent(owner), defaultFont_(std::make_unique<platform::TFont>())
{
    defaultFont_->SetName(QStringLiteral("Arial"));
    defaultFont_->SetSize(10);
    InForce() = this;
}

TfrxDesigner::~TfrxDesigner()
{
    InForce() = nullptr;
}

TfrxDesigner* frxDesignerComp()
{
    return InForce();
}

// The caller gets the former component back so that it can put it in force again afterwards.
TfrxDesigner* frxSetDesignerComp(TfrxDesigner* designer)
{
    TfrxDesigner* was = InForce();
    InForce() = designer;
    return was;
}

bool frxDesignerAllows(TfrxDesignerRestriction operation)
{
    const TfrxDesigner* d = InForce();
    return !d || !d->Restrictions.Contains(operation);
}

QString frxTemplatesExt(const TfrxDesigner* designer)
{
    QString ext = designer ? designer->TemplatesExt : QStringLiteral("fr3");
    // Removes one dot, and only when text follows: ".fr3" gives "fr3", while "..fr3" gives ".fr3".
    if (ext.size() > 1 && ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    return ext;
}

} // namespace vizadivive
