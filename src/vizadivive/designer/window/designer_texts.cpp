#include "vizadivive/designer/window/designer_texts.h"

#include "vizadivive/model/texts/resources.h"

#include <QFile>

// The tables are linked in from a static library, so their registration has
// to be pulled in by name.
static void InitDesignerResources()
{
    Q_INIT_RESOURCE(designer_resources);
}

namespace vizadivive {

void frxDesignerTextsStartup()
{
    static bool added = false;
    if (added)
        return;
    added = true;
    InitDesignerResources();
    for (const char* table : {"designer_texts.xml", "property_descriptions.xml"}) {
        QFile file(QStringLiteral(":/vizadivive/designer/resources/") + QLatin1String(table));
        if (file.open(QIODevice::ReadOnly))
            frxResources().AddXML(file.readAll());
    }
}

} // namespace vizadivive
