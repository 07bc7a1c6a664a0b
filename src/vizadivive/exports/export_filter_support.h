#pragma once

#include <QString>
#include <memory>

// What the table exports share beside the target: the matrix settings they
// all use and the report's settings they read.
namespace vizadivive {

class TfrxComponent;
class TfrxCustomExportFilter;
class TfrxIEMatrix;

// A matrix for an export that writes text cells: no pictures, no page
// background, rich text and tags as plain text, wrapped as displayed.
std::unique_ptr<TfrxIEMatrix> frxNewTextMatrix(const TfrxCustomExportFilter& filter);

// Whether the user stopped the export of the filter's report.
bool frxExportTerminated(const TfrxCustomExportFilter& filter);

} // namespace vizadivive
