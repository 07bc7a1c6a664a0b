#include "vizadivive/exports/export_texts.h"

#include "vizadivive/exports/dot_matrix_export.h"
#include "vizadivive/model/texts/resources.h"

#include <QFile>

// The table is linked in from a static library, so its registration has to
// be pulled in by name.
static void InitExportResources()
{
    Q_INIT_RESOURCE(exports_resources);
}

namespace vizadivive {

void frxExportsStartup()
{
    InitExportResources();
    QFile file(QStringLiteral(":/vizadivive/exports/resources/export_texts.xml"));
    if (file.open(QIODevice::ReadOnly))
        frxResources().AddXML(file.readAll());
    static bool printersRead = false;
    if (!printersRead) {
        printersRead = true;
        frxDotMatrixStartup();
    }
}

} // namespace vizadivive
