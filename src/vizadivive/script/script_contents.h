#pragma once

// The lists the report designer shows for a script: its function tree and
// the members that can follow "object." in the code editor, as XML elements
// whose attribute text holds one "text" attribute per entry.
namespace platform {
class TClassInfo;
}

namespace vizadivive {

class TfsScript;
class TfsXMLItem;

// Fills Root with "Functions" (one child per category), "Classes", "Types",
// "Variables" and "Constants" from the script's own table (not its parents).
void fsBuildScriptContentsXML(TfsScript* Script, TfsXMLItem* Root, bool FunctionsOnly);
// One "item" per member of every class of the script that ClassRef is or
// derives from.
void fsBuildClassMembersXML(TfsScript* Script, const platform::TClassInfo* ClassRef, TfsXMLItem* Root);

} // namespace vizadivive
