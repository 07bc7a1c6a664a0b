/*
 * Routes the model's messages and questions to one installed object, falling back to a built-in
 * instance that logs and declines.
 */
#include "vizadivive/model/interfaces/model_prompts.h"

#include <QtGlobal>
#include <atomic>

namespace vizadivive {

namespace {

std::atomic<TfrxModelPrompts*> installed{nullptr};

} // namespace

void TfrxModelPrompts::ErrorMessage(const QString& text)
{
    qWarning("%s", qPrintable(text));
}

void TfrxModelPrompts::InfoMessage(const QString& text)
{
    qInfo("%s", qPrintable(text));
}

TfrxPromptButton TfrxModelPrompts::Confirm(const QString&, TfrxPromptButtons buttons)
{
    // Yes with No (0x00014000) gives pbNo; OK alone gives pbNone, so callers must expect a button
    // they did not offer.
    return (buttons & pbCancel) != 0 ? pbCancel : (buttons & pbNo) != 0 ? pbNo : pbNone;
}

bool TfrxModelPrompts::AskPassword(QString&)
{
    return false;
}

TfrxInheritChoice TfrxModelPrompts::AskInheritChoice(const QString&)
{
    return TfrxInheritChoice::Cancel;
}

TfrxModelPrompts& frxModelPrompts()
{
    static TfrxModelPrompts quiet;
    // Loaded once, so the pointer tested is the one dereferenced.
    TfrxModelPrompts* prompts = installed.load();
    return prompts != nullptr ? *prompts : quiet;
}

void frxSetModelPrompts(TfrxModelPrompts* prompts)
{
    installed.store(prompts);
}

} // namespace vizadivive
