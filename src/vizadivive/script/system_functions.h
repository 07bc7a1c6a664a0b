#pragma once

#include "platform/runtime/formatting.h"
#include "vizadivive/script/script.h"

#include <QString>

// The built-in library every script gets first from its binding modules:
// the engine's type names, True/False/nil/Null, the Variant type codes, the
// string and array helpers the compiler indexes with, the two exception
// variables of try…except, and the functions for conversion, formatting,
// dates, strings, mathematics and miscellany.
namespace vizadivive {

class TfsSysFunctions : public TfsRTTIModule {
public:
    explicit TfsSysFunctions(TfsScript* AScript);

    // Category names; they are keys of the resource texts as well.
    static const QString FCatConv, FCatDate, FCatFormat, FCatMath, FCatOther, FCatStr;
};

// The elements of a Variant array as an argument list for Format; anything
// that is no array is one argument.
platform::FormatArgs fsVariantToConstArgs(const Variant& values);

// ShowMessage goes to this handler; the default shows a modal message box.
using TfsShowMessageHandler = std::function<void(const QString& text)>;
void fsSetShowMessageHandler(TfsShowMessageHandler handler);

} // namespace vizadivive
