#pragma once

// The report objects' editors: component editors, editor dialogs and property
// editors of the objects in vd_objects, which stands below the designer.
// Runs after the designer's standard editors are registered.
namespace vizadivive {

void frxObjectEditorsStartup();

} // namespace vizadivive
