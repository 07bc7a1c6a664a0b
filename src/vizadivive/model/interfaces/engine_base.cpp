/*
 * Implements what engines share whatever way they build pages: the published properties, the
 * double-pass flag read from the report, showing a band by name, and the notify list. That list
 * stores handles and turns them back into objects at each read.
 */
#include "vizadivive/model/interfaces/engine_base.h"

#include "vizadivive/model/components/component.h"
#include "vizadivive/model/components/report.h"

#include <algorithm>

namespace vizadivive {

const platform::TClassInfo& TfrxCustomEngine::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxCustomEngine>;
    using E = TfrxCustomEngine;
    // DoublePass gets no setter, which keeps it read only. PageHeight reads through the virtual
    // GetPageHeight, so an engine that overrides it also changes the published value.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxCustomEngine"), platform::TPersistent::StaticClassInfo(),
                                    {
                                        P::Integer("CurColumn", &E::CurColumn, &E::SetCurColumn),
                                        P::Integer("CurVColumn", &E::CurVColumn, &E::SetCurVColumn),
                                        P::Float("CurX", &E::CurX, &E::SetCurX),
                                        P::Float("CurY", &E::CurY, &E::SetCurY),
                                        P::Bool("DoublePass", &E::DoublePass),
                                        P::Bool("FinalPass", &E::FinalPass, &E::SetFinalPass),
                                        P::Float("PageHeight", &E::PageHeight, &E::SetPageHeight),
                                        P::Float("PageWidth", &E::PageWidth, &E::SetPageWidth),
                                        P::Float("StartDate", &E::StartDate, &E::SetStartDate,
                                                 platform::TypeInfoTDateTime()),
                                        P::Float("StartTime", &E::StartTime, &E::SetStartTime,
                                                 platform::TypeInfoTDateTime()),
                                        P::Integer("TotalPages", &E::TotalPages, &E::SetTotalPages),
                                        P::Bool("SecondScriptCall", &E::SecondScriptCall, &E::SetSecondScriptCall),
                                    });
    return info;
}

TfrxCustomEngine::TfrxCustomEngine(TfrxComponent* report) : report_(report) {}

TfrxCustomEngine::~TfrxCustomEngine() = default;

bool TfrxCustomEngine::DoublePass() const
{
    // No report, or a component that is not a TfrxReport, counts as single pass.
    const auto* report = dynamic_cast<const TfrxReport*>(report_);
    return report != nullptr && report->EngineOptions()->DoublePass();
}

void TfrxCustomEngine::AddToNotifyList(TfrxComponent* object)
{
    if (object == nullptr)
        return;
    const quint64 handle = object->Handle();
    if (std::find(notifyList_.begin(), notifyList_.end(), handle) == notifyList_.end())
        notifyList_.push_back(handle);
}

TfrxComponent* TfrxCustomEngine::NotifyItem(int index) const
{
    if (index < 0 || index >= NotifyCount())
        return nullptr;
    // A freed object keeps its place in the list: with three listed and the second freed,
    // NotifyCount is still 3, NotifyItem(1) is null and NotifyList returns two.
    return dynamic_cast<TfrxComponent*>(platform::ObjectFromHandle(notifyList_[size_t(index)]));
}

std::vector<TfrxComponent*> TfrxCustomEngine::NotifyList() const
{
    std::vector<TfrxComponent*> alive;
    for (int i = 0; i < NotifyCount(); ++i)
        if (TfrxComponent* object = NotifyItem(i))
            alive.push_back(object);
    return alive;
}

void TfrxCustomEngine::ShowBandByName(const QString& bandName)
{
    // The typed variable selects the component overload of ShowBand; a bare nullptr would fit the
    // class overload equally well. An unknown name passes null on, so each engine's ShowBand has
    // to accept it.
    TfrxComponent* band = report_ != nullptr ? report_->FindObject(bandName) : nullptr;
    ShowBand(band);
}

} // namespace vizadivive
