/*
 * Gives a report object its class record and settles where a component looks up a dataset. A
 * component asks the report of its tree, which by default passes the question to the global list
 * with itself as context. Without a report the global list is asked directly.
 */
#include "vizadivive/model/interfaces/report_base.h"

#include "platform/runtime/down_cast.h"
#include "vizadivive/model/data/datasets.h"

namespace vizadivive {

const platform::TClassInfo& TfrxReportBase::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxReportBase"), TfrxComponent::StaticClassInfo(), {});
    return info;
}

TfrxReportBase::TfrxReportBase(platform::TComponent* owner) : TfrxComponent(owner) {}

TfrxDataSet* TfrxReportBase::FindReportDataSet(TfrxDataSet* dataSet, const QString& name) const
{
    return frxFindGlobalDataSet(dataSet, name, const_cast<TfrxReportBase*>(this));
}

// Defined beside the report base, which it asks.
TfrxDataSet* TfrxComponent::FindDataSet(TfrxDataSet* dataSet, const QString& name) const
{
    // A report is its own starting point; other components go through Report(). A null result
    // selects the lookup without context.
    const auto* report = platform::DownCast<const TfrxReportBase>(IsReport() ? this : Report());
    return report != nullptr ? report->FindReportDataSet(dataSet, name) : frxFindGlobalDataSet(dataSet, name, nullptr);
}

TfrxReportBase* frxReportOf(const TfrxComponent* component)
{
    // Asked for every text a report prints: the cached cast.
    return component ? platform::DownCast<TfrxReportBase>(component->Report()) : nullptr;
}

} // namespace vizadivive
