#pragma once

#include <QString>
#include <memory>

// What the table exports share beside the target: the matrix settings they
// all use and the report's settings they read.
namespace platform {
class Exception;
}

namespace vizadivive {

class TfrxComponent;
class TfrxCustomExportFilter;
class TfrxIEMatrix;

// A matrix with the filter's file cache in the report's temporary folder.
std::unique_ptr<TfrxIEMatrix> frxNewExportMatrix(const TfrxCustomExportFilter& filter);

// A matrix for an export that writes text cells: no pictures, no page
// background, rich text and tags as plain text, wrapped as displayed.
std::unique_ptr<TfrxIEMatrix> frxNewTextMatrix(const TfrxCustomExportFilter& filter);

// Reports a failure of one file of an export as the report's silent mode
// says: a message box, a line in the report's errors, or the exception
// raised again. Call it from the handler that caught the exception.
void frxReportExportError(const TfrxCustomExportFilter& filter, const platform::Exception& error);

// Adds a note to the report's errors without stopping anything.
void frxAddExportNote(const TfrxCustomExportFilter& filter, const QString& note);

// Whether the user stopped the export of the filter's report.
bool frxExportTerminated(const TfrxCustomExportFilter& filter);

// Whether the code page gives every ASCII character back as its own byte, so
// that an ASCII text can be written byte for byte without its converter
// (the converters are stateless); false for a page that cannot be converted.
bool frxCodePageKeepsAscii(int codePage);

} // namespace vizadivive
