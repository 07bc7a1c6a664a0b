#pragma once

#include "platform/runtime/variant.h"
#include "vizadivive/model/components/component.h"

#include <QString>
#include <QStringList>

// The report's services that objects of the model call while a report runs
// or is designed: the error list, the script hand-off, the progress line and
// the expression evaluator. The report derives from this base, so datasets,
// dialog controls and views reach it without knowing the whole report.
namespace vizadivive {

class TfrxCustomPreviewPages;
class TfrxDataSet;
class TfrxVariables;

class TfrxReportBase : public TfrxComponent {
public:
    KELVORA_CLASS(TfrxReportBase)
    explicit TfrxReportBase(platform::TComponent* owner);

    // Problems of the current run, one line each, shown after it.
    virtual QStringList& Errors() = 0;
    // Name of the object being processed, for error lines.
    virtual QString CurObject() const = 0;
    // The value "Value" stands for in the current expression, and the
    // report's local value of the current aggregate.
    virtual platform::Variant SelfValue() const = 0;
    virtual void SetSelfValue(const platform::Variant& value) = 0;
    virtual platform::Variant LocalValue() const = 0;
    virtual void SetLocalValue(const platform::Variant& value) = 0;
    virtual TfrxVariables& Variables() = 0;
    virtual QString ScriptLanguage() const = 0;
    virtual TfrxCustomPreviewPages* PreviewPages() const = 0;

    // Runs the script procedure procName with the sender as its one
    // argument; without runAlways only while the report is running. An empty
    // name runs nothing.
    virtual void DoNotifyEvent(platform::TObject* sender, const QString& procName, bool runAlways = false) = 0;
    // Runs procName with the elements of the variant array params as
    // arguments; the procedure's changes of its var parameters come back in
    // params.
    virtual void DoParamEvent(const QString& procName, platform::Variant& params, bool runAlways = false) = 0;
    // The progress line; a hint replaces it only while the mouse is over
    // the control that asked.
    virtual void SetProgressMessage(const QString& value, bool isHint = false) = 0;
    // The value of an expression in the report's script.
    virtual platform::Variant Calc(const QString& expression) = 0;
    // Tells the designer's inspector that properties changed under it.
    virtual void UpdateInspector() = 0;
    // The dataset an object of this report names: the global list's by
    // default; a report may keep to its own dataset list instead.
    virtual TfrxDataSet* FindReportDataSet(TfrxDataSet* dataSet, const QString& name) const;
};

// The report of component's tree as the base, or none.
TfrxReportBase* frxReportOf(const TfrxComponent* component);

} // namespace vizadivive
