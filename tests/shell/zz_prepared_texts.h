/*
 * Reads a report's prepared pages back into objects, one page at a time, and collects their
 * trimmed memo texts in page and object order.
 */
#pragma once

#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/views.h"

#include <QStringList>

namespace shelltest {

// The text of every object on a report's prepared pages, a line each.
inline QStringList PreparedTexts(zivurozuzidev::TRMReport& report)
{
    QStringList texts;
    for (int i = 0; i < report.EndPages()->Count(); ++i) {
        zivurozuzidev::TRMEndPage* page = report.EndPages()->Pages(i);
        page->StreamToObjects(&report, false);
        // A null Page() adds nothing, while an object with blank text still adds an empty string.
        for (int k = 0; page->Page() != nullptr && k < page->Page()->Count(); ++k)
            texts << static_cast<const zivurozuzidev::TRMView*>(page->Page()->Objects(k))->Memo()->Text().trimmed();
        page->RemoveCachePage();
    }
    return texts;
}

} // namespace shelltest
