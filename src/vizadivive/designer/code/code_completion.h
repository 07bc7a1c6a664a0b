#pragma once

#include "vizadivive/designer/code/syntax_memo.h"

#include <QString>
#include <vector>

// What the code page's completion list offers for the dotted name left of
// the caret: the report's objects for an empty name, else the members of the
// class the name leads to, as the report's script knows them.
namespace vizadivive {

class TfrxReport;

// The name is split at "."; its first part is "Report", "Engine", "Outline"
// or a report object's name (any letter case), each further part a member
// whose type names the next class. A part that leads nowhere leaves the
// list empty. Entries are sorted, without duplicates, each with its kind.
void frxFillCodeCompletion(TfrxReport& report, const QString& name, std::vector<TfrxCompletionItem>& list);

} // namespace vizadivive
