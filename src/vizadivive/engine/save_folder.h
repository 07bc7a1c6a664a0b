#pragma once

#include <QString>

namespace vizadivive {

// The folder the preview's prepared-report and print-to-file dialogs open
// in, as the export filters' DefaultPath is theirs; empty leaves the choice
// to the file dialog. The program sets it at start-up.
QString& frxSaveFolder();

} // namespace vizadivive
