#pragma once

#include "zivurozuzidev/core/model/report_types.h"

#include <QString>
#include <memory>

// Objects and pages by their stream identity: a one-byte type id for
// objects (0 to 7 built-in objects, 50 to 70 bands, 100 an add-in named by
// its class), a band kind, a script's type name, a page class name.
namespace zivurozuzidev {

class TRMCustomPage;
class TRMReport;
class TRMView;

// The object of a type id; for id 100 the registered add-in whose class
// name equals className (ASCII case ignored), which raises EClassNotFound
// "<className>\r" when none is registered. Nothing for other ids.
std::unique_ptr<TRMView> RMCreateObject(int type, const QString& className);
// Nothing for rmbtNone.
std::unique_ptr<TRMView> RMCreateBand(TRMBandType bandType);
// As RMCreateObject, and id 71 gives the kind-less band. A missing add-in
// first sets errorFlag and appends its name and CR to errorMsg.
std::unique_ptr<TRMView> RMCreateObjectForLoad(int type, const QString& className, bool& errorFlag,
                                               QString& errorMsg);
// The object a script names ("Memo", "MasterDataBand", an add-in's class
// name); nothing for a name that matches none.
std::unique_ptr<TRMView> RMCreateObjectByTypeName(const QString& typeName);
// "TRMReportPage", "TRMDataPage", "TRMDialogPage" or a registered page
// class, on the report printer's default paper; nothing for an unknown name.
std::unique_ptr<TRMCustomPage> RMCreatePageByClassName(TRMReport* report, const QString& className);

} // namespace zivurozuzidev
