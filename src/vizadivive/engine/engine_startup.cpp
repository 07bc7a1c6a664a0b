#include "vizadivive/engine/engine_startup.h"

#include "vizadivive/engine/engine.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/model/report.h"

namespace vizadivive {

void frxEngineStartup()
{
    frxSetPreviewPagesFactory(
        [](TfrxReport* report) -> std::unique_ptr<TfrxCustomPreviewPages> { return std::make_unique<TfrxPreviewPages>(report); });
    frxSetEngineFactory([](TfrxReport* report) -> std::unique_ptr<TfrxCustomEngine> {
        return std::make_unique<TfrxEngine>(report);
    });
}

void frxEngineShutdown()
{
    frxSetPreviewPagesFactory(nullptr);
    frxSetEngineFactory(nullptr);
}

} // namespace vizadivive
