#pragma once

#include "zivurozuzidev/designer/inspector/property_inspector.h"

// The report's own property editors: rows that open the designer's
// dialogs (memo, expression builder, band, group, aggregate, highlight,
// display format, picture, frame), list the page's bands, objects,
// sub-reports and styles, and bind events to script procedures.
namespace zivurozuzidev {

class TRMKelvoraer;
class TRMReport;

// The report the event editors bind in (process-wide; none outside designing).
TRMReport* RMInspCurReport();
void RMSetInspCurReport(TRMReport* report);

// Registers the report editors on an inspector, in their fixed order.
void RMRegisterReportPropEditors(TRMCustomPropertyInspector& inspector);

// The default handler name for an object's event: "Name_Event" with every
// character a script name cannot hold turned into "_", numbered until the
// script has no procedure of that name.
QString RMDefaultHandlerName(const QString& objectName, const QString& eventName,
                             const std::function<bool(const QString&)>& exists);
// Whether a text is a script identifier (ASCII letter or "_" first, then
// letters, digits or "_").
bool RMIsScriptIdentifier(const QString& name);

// Base of the report editors: the designer they work for.
class TRMReportPropEditorBase : public TRMStringPropEditor {
public:
    RM_PROP_EDITOR(TRMReportPropEditorBase, TRMStringPropEditor)

protected:
    TRMKelvoraer* DesignerForm() const { return static_cast<TRMKelvoraer*>(FDesigner); }
};

// Events: the procedure bound to (object, event) in the report's table.
class TMethodEditor : public TRMPropEditor {
public:
    RM_PROP_EDITOR(TMethodEditor, TRMPropEditor)
    TRMPropAttributes GetAttributes() override;
    QString GetValue() override;
    bool AllEqual() override;
    void GetValues(QStringList& values) override;
    void SetValue(const QString& value) override;
    void Edit() override;

private:
    TRMKelvoraer* DesignerForm() const { return static_cast<TRMKelvoraer*>(FDesigner); }
};

} // namespace zivurozuzidev
