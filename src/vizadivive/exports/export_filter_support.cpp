/*
 * Connects export filters to the cell matrix and to the report they run for. Two factories build a
 * matrix from the filter's settings, the text one starting from the general one, and the other
 * helpers read the report's state or write to its error list. The report is found by a
 * dynamic_cast of filter.Report, so a filter without a TfrxReport still works: its temporary
 * folder is empty, errors are raised again, notes are dropped and the export counts as not
 * terminated.
 */
#include "vizadivive/exports/export_filter_support.h"

#include "vizadivive/exports/export_matrix.h"
#include "vizadivive/model/interfaces/export_filter_base.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/utils.h"

namespace vizadivive {

std::unique_ptr<TfrxIEMatrix> frxNewExportMatrix(const TfrxCustomExportFilter& filter)
{
    const auto* report = dynamic_cast<const TfrxReport*>(filter.Report);
    return std::make_unique<TfrxIEMatrix>(filter.UseFileCache,
                                          report != nullptr ? report->EngineOptions()->TempDir() : QString());
}

std::unique_ptr<TfrxIEMatrix> frxNewTextMatrix(const TfrxCustomExportFilter& filter)
{
    auto matrix = frxNewExportMatrix(filter);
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

void frxReportExportError(const TfrxCustomExportFilter& filter, const platform::Exception& error)
{
    auto* report = dynamic_cast<TfrxReport*>(filter.Report);
    const TfrxSilentMode mode = report != nullptr ? report->EngineOptions()->NewSilentMode() : simReThrow;
    switch (mode) {
    case simMessageBoxes: frxErrorMessageBox(error.Message()); break;
    case simSilent: report->Errors().append(error.Message()); break;
    // A bare throw raises the exception now being handled, with its own type intact; outside a
    // handler it would end the program through std::terminate.
    case simReThrow: throw;
    }
}

void frxAddExportNote(const TfrxCustomExportFilter& filter, const QString& note)
{
    if (auto* report = dynamic_cast<TfrxReport*>(filter.Report))
        report->Errors().append(note);
}

bool frxExportTerminated(const TfrxCustomExportFilter& filter)
{
    const auto* report = dynamic_cast<const TfrxReport*>(filter.Report);
    return report != nullptr && report->Terminated();
}

bool frxCodePageKeepsAscii(int codePage)
{
    QString ascii;
    // NUL is left out, so the comparison covers the 127 characters from 0x01 to 0x7F.
    for (char16_t c = 1; c < 0x80; ++c)
        ascii += QChar(c);
    try {
        return platform::UnicodeToCodePage(ascii, codePage) == ascii.toLatin1();
    } catch (const platform::Exception&) {
        // The text of the pages meets the fault on the converter's own path.
        return false;
    }
}

} // namespace vizadivive
