/*
 * Stands in for a report without a real engine or script. Objects under test call the overridden
 * services; errors, progress texts and script calls land in public fields that a test reads
 * afterwards, while the values it hands out, such as the current object, can be set beforehand.
 * Both event methods log the call first, and a parameter call then passes its arguments to the
 * script function, if one is set, which may write results back into them.
 */
#pragma once

// A report for tests of objects that call the report's services: it keeps
// error lines, records every script call with its arguments, and lets a test
// play the script by changing the arguments of a parameter call.

#include "platform/runtime/variant.h"
#include "vizadivive/model/interfaces/report_base.h"
#include "vizadivive/model/data/variables.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace testdouble {

// One recorded call: a notify call has a sender and no params, a parameter call has params and a
// null sender. The sender is a bare pointer that the record does not keep alive.
struct ScriptCall {
    QString procName;
    platform::TObject* sender = nullptr;
    std::vector<platform::Variant> params;
    bool runAlways = false;
};

class TReportDouble : public vizadivive::TfrxReportBase {
public:
    KELVORA_CLASS(TReportDouble)
    explicit TReportDouble(platform::TComponent* owner = nullptr) : TfrxReportBase(owner) {}

    QStringList& Errors() override { return errors; }
    QString CurObject() const override { return curObject; }
    platform::Variant SelfValue() const override { return self; }
    void SetSelfValue(const platform::Variant& value) override { self = value; }
    platform::Variant LocalValue() const override { return local; }
    void SetLocalValue(const platform::Variant& value) override { local = value; }
    vizadivive::TfrxVariables& Variables() override { return variables; }
    QString ScriptLanguage() const override { return QStringLiteral("PascalScript"); }
    vizadivive::TfrxCustomPreviewPages* PreviewPages() const override { return nullptr; }
    void DoNotifyEvent(platform::TObject* sender, const QString& procName, bool runAlways) override
    {
        calls.push_back({procName, sender, {}, runAlways});
    }
    void DoParamEvent(const QString& procName, platform::Variant& params, bool runAlways) override
    {
        // The arguments are copied out before the script runs, so the record keeps what the caller
        // passed and not what the script wrote back.
        ScriptCall call{procName, nullptr, {}, runAlways};
        for (int i = platform::VarArrayLowBound(params, 1); i <= platform::VarArrayHighBound(params, 1); ++i)
            call.params.push_back(platform::VarArrayGet(params, {i}));
        calls.push_back(call);
        if (script)
            script(procName, params);
    }
    void SetProgressMessage(const QString& value, bool isHint) override
    {
        // A hint "x" is stored as "hint:x", a plain message as "x", so one list keeps both in
        // order.
        progress << (isHint ? QStringLiteral("hint:") : QString()) + value;
    }
    platform::Variant Calc(const QString&) override { return platform::Variant::Null(); }
    void UpdateInspector() override {}

    QStringList errors;
    QString curObject = QStringLiteral("Memo1");
    platform::Variant self;
    platform::Variant local;
    vizadivive::TfrxVariables variables;
    std::vector<ScriptCall> calls;
    QStringList progress;
    // Plays the script procedure of a parameter call.
    std::function<void(const QString& procName, platform::Variant& params)> script;
};

// Being inline lets several test sources include this header without a duplicate definition.
inline const platform::TClassInfo& TReportDouble::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TReportDouble"), vizadivive::TfrxReportBase::StaticClassInfo(), {});
    return info;
}

} // namespace testdouble
