#pragma once

#include "platform/runtime/variant.h"
#include "vizadivive/script/script.h"

#include <string>

// Compiles and runs a program whose result is the variable r: the value of r
// as text, or the compile error as "message @ position". A null language
// keeps the script's current one.
inline std::string RunForR(vizadivive::TfsScript& script, const char* language, const char* source)
{
    script.Clear();
    if (language)
        script.SetSyntaxType(QString::fromUtf8(language));
    script.SetLines(QString::fromUtf8(source).split(QLatin1Char('\n')));
    if (!script.Compile())
        return (script.ErrorMsg() + QStringLiteral(" @ ") + script.ErrorPos()).toStdString();
    script.Execute();
    return platform::VarToStr(script.Variables(QStringLiteral("r"))).toStdString();
}
