#pragma once

#include "platform/runtime/object_lists.h"
#include "vizadivive/script/script.h"

#include <map>
#include <memory>
#include <utility>

// The report-model binding module: the report's classes, enumerations and
// unit constants for scripts, with the members the classes do not publish
// (dataset navigation, object lookup, memo text, engine and outline control,
// report calculation, variables and styles), three date functions, the
// declarations of IIF and the aggregates, and "frxGlobalVariables". The
// objects of one report ("Report", "Engine", its named objects) are added
// by the report when it prepares its script.
namespace vizadivive {

class TfrxReportModelModule : public TfsRTTIModule {
public:
    explicit TfrxReportModelModule(TfsScript* AScript);

private:
    Variant DispatchCall(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& MethodName,
                         TfsMethodHelper* Caller);
    Variant ReadProp(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& PropName);
    void WriteProp(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& PropName,
                   const Variant& Value);

    // The list a read of Objects (false) or AllObjects (true) hands out, one
    // per component and kind, refilled on every read; the module keeps them
    // so that reading in a loop allocates nothing new.
    platform::TList& ChildList(const platform::TObject* component, bool all);
    std::map<std::pair<const platform::TObject*, bool>, std::unique_ptr<platform::TList>> childLists_;
};

// Hands the module to the script engine's module list (model start-up), or
// takes it back (shut-down).
void frxEnrolReportModelModule();
void frxWithdrawReportModelModule();

} // namespace vizadivive
