#include "vizadivive/exports/export_filter_support.h"

#include "vizadivive/exports/export_matrix.h"
#include "vizadivive/model/export_filter_base.h"
#include "vizadivive/model/report.h"

namespace vizadivive {

std::unique_ptr<TfrxIEMatrix> frxNewTextMatrix(const TfrxCustomExportFilter& filter)
{
    const auto* report = dynamic_cast<const TfrxReport*>(filter.Report);
    auto matrix = std::make_unique<TfrxIEMatrix>(filter.UseFileCache,
                                                 report != nullptr ? report->EngineOptions()->TempDir() : QString());
    matrix->Background = false;
    matrix->BackgroundImage = false;
    matrix->Printable = filter.ExportNotPrintable;
    matrix->RichText = true;
    matrix->PlainRich = true;
    matrix->AreaFill = false;
    matrix->CropAreaFill = true;
    matrix->Inaccuracy = 0.5;
    matrix->DeleteHTMLTags = true;
    matrix->Images = false;
    matrix->WrapText = true;
    matrix->ShowProgress = false;
    matrix->FramesOptimization = true;
    return matrix;
}

bool frxExportTerminated(const TfrxCustomExportFilter& filter)
{
    const auto* report = dynamic_cast<const TfrxReport*>(filter.Report);
    return report != nullptr && report->Terminated();
}

} // namespace vizadivive
