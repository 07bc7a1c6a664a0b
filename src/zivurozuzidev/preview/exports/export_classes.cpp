/*
 * Registering and unregistering the export filters walk one shared table of class infos, so a
 * filter added to the table is covered by both calls and the two stay matched.
 */
#include "zivurozuzidev/preview/exports/export_classes.h"

#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/preview/exports/graphic_export.h"
#include "zivurozuzidev/preview/exports/html_export.h"
#include "zivurozuzidev/preview/exports/pdf_export.h"
#include "zivurozuzidev/preview/exports/text_export.h"
#include "zivurozuzidev/preview/exports/tiff_export.h"
#include "zivurozuzidev/preview/exports/xls_export.h"

#include <span>

namespace zivurozuzidev {

namespace {

std::span<const platform::TClassInfo* const> Classes()
{
    // Static, because the returned span points into this array. Being local to the function, it is
    // filled at the first call and not during the start-up of globals, whose order across files is
    // not fixed.
    static const platform::TClassInfo* const classes[] = {
        &TRMTextExport::StaticClassInfo(),
        &TRMCSVExport::StaticClassInfo(),
        &TRMXLSExport::StaticClassInfo(),
        &TRMJPEGExport::StaticClassInfo(),
        &TRMBMPExport::StaticClassInfo(),
        &TRMWMFExport::StaticClassInfo(),
        &TRMEMFExport::StaticClassInfo(),
        &TRMTiffExport::StaticClassInfo(),
        &TRMllPDFExport::StaticClassInfo(),
        &TRMHTMExport::StaticClassInfo(),
    };
    return classes;
}

} // namespace

void RMRegisterExportClasses()
{
    for (const platform::TClassInfo* info : Classes())
        platform::RegisterClass(*info);
}

void RMUnregisterExportClasses()
{
    for (const platform::TClassInfo* info : Classes())
        platform::UnRegisterClass(*info);
}

} // namespace zivurozuzidev
