#pragma once

#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/views.h"

#include <QString>
#include <QStringList>

// The prepared pages of a report as text, for golden comparisons: a line
// "page N" per page, then a line per object: class, name, left, top, width,
// height (thousandths of a millimetre) and its text with line breaks shown
// as "|"; a picture object adds the size of its picture in pixels as
// "<WxH>", or "<no picture>". DumpAfterFileRoundTrip gives the
// same after the pages went through a prepared-report file: saved, then
// loaded into the report again.
namespace zztest {

inline QString DumpPreparedPages(zivurozuzidev::TRMReport* report)
{
    QStringList lines;
    zivurozuzidev::TRMEndPages* pages = report->EndPages();
    for (int i = 0; i < pages->Count(); ++i) {
        zivurozuzidev::TRMEndPage* page = pages->Pages(i);
        lines << QStringLiteral("page %1").arg(i + 1);
        page->StreamToObjects(report, false);
        for (int k = 0; page->Page() != nullptr && k < page->Page()->Count(); ++k) {
            const auto* view = static_cast<const zivurozuzidev::TRMView*>(page->Page()->Objects(k));
            QString text = view->Memo()->Text();
            while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
                text.chop(1);
            text.replace(QStringLiteral("\r\n"), QStringLiteral("|")).replace(QLatin1Char('\n'), QLatin1Char('|'));
            if (const auto* picture = dynamic_cast<const zivurozuzidev::TRMPictureView*>(view)) {
                const platform::TGraphic* graphic = picture->Picture()->Graphic();
                text += graphic != nullptr && !graphic->Empty()
                            ? QStringLiteral("<%1x%2>").arg(graphic->Width()).arg(graphic->Height())
                            : QStringLiteral("<no picture>");
            }
            lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                         .arg(view->ClassName(), view->Name())
                         .arg(view->nmLeft())
                         .arg(view->nmTop())
                         .arg(view->nmWidth())
                         .arg(view->nmHeight())
                         .arg(text);
        }
        page->RemoveCachePage();
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

inline QString DumpAfterFileRoundTrip(zivurozuzidev::TRMReport* report)
{
    platform::TMemoryStream file;
    report->EndPages()->SaveToStream(&file);
    file.SetPosition(0);
    report->EndPages()->LoadFromStream(&file);
    return DumpPreparedPages(report);
}

} // namespace zztest
