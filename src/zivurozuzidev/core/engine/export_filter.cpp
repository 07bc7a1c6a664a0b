/*
 * Turns a page choice into clipped ranges and gives export filters their shared default behaviour.
 * SetExportPageRange takes the page count from the parent report and passes the choice on to the
 * selection, so the report has to be set first for ranges to be clipped to its pages. The
 * selection then stays in force until it is cleared, as OnEndDoc does. Progress calls act on
 * whichever progress window is active at that moment.
 */
#include "zivurozuzidev/core/engine/export_filter.h"

#include "platform/graphics/canvas.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/process.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/progress_form.h"
#include "zivurozuzidev/core/model/report.h"

#include <algorithm>
#include <climits>

namespace zivurozuzidev {

// --- page selections --------------------------------------------------------------

bool TRMPageSelection::Contains(int page) const
{
    return std::any_of(ranges_.begin(), ranges_.end(),
                       [page](const std::pair<int, int>& r) { return page >= r.first && page <= r.second; });
}

void TRMPageSelection::Clear()
{
    ranges_.clear();
    picked_ = false;
}

void TRMPageSelection::AddRange(int first, int last, int lastPage)
{
    // Set even when clipping leaves nothing, so that a choice beyond the end does not turn into
    // every page: 8 to 9 of 5 pages becomes 8 to 5, stores no range and still counts as picked.
    picked_ = true;
    first = std::max(first, 1);
    last = std::min(last, lastPage);
    if (first <= last)
        ranges_.emplace_back(first, last);
}

void TRMPageSelection::AddText(const QString& text, int lastPage)
{
    QString list = text;
    list.remove(QLatin1Char(' '));
    if (list.isEmpty())
        return;
    // Closes an open end: with 12 pages, "1,7-" becomes "1,7-12".
    if (list.endsWith(QLatin1Char('-')))
        list += QString::number(lastPage);
    // Read the whole text before picking anything, so a bad item further on
    // leaves the selection as it was.
    std::vector<std::pair<int, int>> items;
    for (const QString& item : list.split(QLatin1Char(','))) {
        // The search starts at the second character, so a leading minus stays with its number:
        // "-3-5" splits into -3 and 5, which AddRange clips to 1 to 5.
        const qsizetype dash = item.indexOf(QLatin1Char('-'), 1);
        if (dash < 0) {
            const int page = platform::StrToInt(item);
            items.emplace_back(page, page);
        } else {
            items.emplace_back(platform::StrToInt(item.left(dash)), platform::StrToInt(item.mid(dash + 1)));
        }
    }
    for (const auto& [first, last] : items)
        AddRange(first, last, lastPage);
}

// --- the export filter --------------------------------------------------------------

const platform::TClassInfo& TRMExportFilter::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMExportFilter>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMExportFilter"), TRMCustomExportFilter::StaticClassInfo(),
        {P::Bool("ShowDialog", &TRMExportFilter::ShowDialog, &TRMExportFilter::SetShowDialog).Default(true)});
    return info;
}

TRMExportFilter::TRMExportFilter(platform::TComponent* owner) : TRMCustomExportFilter(owner) {}

void TRMExportFilter::OnEndDoc()
{
    // An override has to call this or clear the list itself, otherwise the ranges carry over into
    // the next export.
    exportPageList_.Clear();
}

void TRMExportFilter::OnExportPage(TRMEndPage*) {}

void TRMExportFilter::OnText(platform::TRect&, int, int, const QString&, TRMView*) {}

void TRMExportFilter::SetProgress(int maximum, const QString& text)
{
    TRMProgressForm* form = RMActiveProgressForm();
    if (form == nullptr)
        return;
    form->ProgressBar1->SetVisible(true);
    form->ProgressBar1->SetMax(maximum);
    form->ProgressBar1->SetPosition(0);
    form->Label2->SetCaption(text);
}

void TRMExportFilter::AddProgress()
{
    if (TRMProgressForm* form = RMActiveProgressForm())
        form->ProgressBar1->SetPosition(form->ProgressBar1->Position() + 1);
    // Served with or without a progress window; message handlers run inside this call, before the
    // export goes on.
    platform::ProcessMessages();
}

void TRMExportFilter::SetExportPageRange(int choice, const QString& text)
{
    const TRMEndPages* pages = parentReport_ != nullptr ? parentReport_->EndPages() : nullptr;
    // Without a report the pages are not known yet: a range runs as far as
    // the export goes.
    const int lastPage = pages != nullptr ? pages->Count() : INT_MAX;
    // Choices 2 and 3 add to what is already picked. Without a report, choice 2 leaves the
    // selection as it was.
    switch (choice) {
    case 1:
        exportPageList_.Clear();
        break;
    case 2:
        if (pages != nullptr)
            exportPageList_.AddRange(pages->CurPageNo, pages->CurPageNo, lastPage);
        break;
    case 3:
        exportPageList_.AddText(text, lastPage);
        break;
    default:
        break;
    }
}

} // namespace zivurozuzidev
