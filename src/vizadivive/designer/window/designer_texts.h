#pragma once

// The designer's built-in user texts (captions, hints, menu items, file
// filters and messages) and the inspector's property descriptions, kept as
// data files compiled into the program.
namespace vizadivive {

// Adds both tables to frxResources() on the first call; later calls add
// nothing, so a language file loaded in between keeps its texts. The program
// calls it at start-up, after the model's start-up.
void frxDesignerTextsStartup();

} // namespace vizadivive
