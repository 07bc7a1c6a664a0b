/*
 * Moves finished pages and report definitions between the report and files, streams, blob fields
 * and the designer. Prepared pages are held by EndPages(): the save calls write that store out,
 * and the file and blob loads both end in LoadPreparedReportFromStream, which also turns
 * CanRebuild off. AppendFromFile opens a definition and passes it to AppendReport, which moves its
 * objects onto the pages already here. EditPreparedReport borrows one prepared page into pages_
 * for a modal designer, and for that time the report's own definition lives in a memory stream.
 */
#include "zivurozuzidev/core/report.h"

#include "platform/dataset.h"
#include "platform/file_utils.h"
#include "platform/forms.h"
#include "platform/scope_guards.h"
#include "platform/streams.h"
#include "zivurozuzidev/core/designer_base.h"
#include "zivurozuzidev/core/export_filter.h"
#include "zivurozuzidev/core/pages.h"
#include "zivurozuzidev/core/prepared_pages.h"
#include "zivurozuzidev/core/preview_services.h"

#include <QTimer>

// A report on its way out: to the preview, the printer, an export filter,
// the prepared-report file, and back into the designer.
namespace zivurozuzidev {

void TRMReport::ReleaseOutput()
{
    timer_.reset();
    previewForm_.reset();
}

// --- the prepared-report file -----------------------------------------------------

void TRMReport::SavePreparedReport(const QString& fileName)
{
    platform::SaveFileAtomically(fileName, [this](platform::TStream& stream) { EndPages()->SaveToStream(&stream); });
}

void TRMReport::LoadPreparedReport(const QString& fileName)
{
    // A missing file is passed over without an error, so the pages held before the call stay as
    // they were.
    if (!platform::FileExists(fileName))
        return;
    platform::TFileStream stream(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    LoadPreparedReportFromStream(stream);
}

void TRMReport::LoadPreparedReportFromStream(platform::TStream& stream)
{
    EndPages()->LoadFromStream(&stream);
    // The pages now come from the stream and not from this report's definition, so building again
    // would not give the same pages.
    CanRebuild = false;
}

void TRMReport::SavePreparedReportToBlobField(platform::TField* field)
{
    if (field == nullptr)
        return;
    // The field takes its bytes in one piece, so the pages are gathered in memory first.
    platform::TMemoryStream stream;
    EndPages()->SaveToStream(&stream);
    field->SetAsBytes(stream.Bytes());
}

void TRMReport::LoadPreparedReportFromBlobField(platform::TField* field)
{
    if (field == nullptr)
        return;
    platform::TMemoryStream stream(field->AsBytes());
    LoadPreparedReportFromStream(stream);
}

void TRMReport::AddPreparedReport(const QString& fileName)
{
    if (!platform::FileExists(fileName))
        return;
    platform::TFileStream stream(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    EndPages()->AppendFromStream(&stream);
    // The store now mixes pages from the file with those already there, and a rebuild from the
    // definition could not bring the added ones back.
    CanRebuild = false;
}

// --- appending a definition --------------------------------------------------------

void TRMReport::AppendReport(platform::TStream& stream)
{
    TRMReport other(nullptr);
    other.LoadFromStream(stream);
    // Pages are paired by position and a surplus on either side is left alone: with three pages in
    // the stream and two here, the third page's objects are freed together with other.
    const int count = std::min(pages_.Count(), other.Pages().Count());
    for (int i = 0; i < count; ++i) {
        TRMCustomPage* from = other.Pages().Pages(i);
        TRMCustomPage* to = pages_.Pages(i);
        if (from->ClassName() != to->ClassName())
            continue;
        // In their order, so objects that overlap keep which one lies on top.
        while (from->Count() > 0)
            to->AddObject(from->ReleaseObject(from->Objects(0)));
    }
    docMode_ = TRMDocMode::rmdmDesigning;
}

void TRMReport::AppendFromFile(const QString& fileName)
{
    QString name = fileName;
    if (platform::ExtractFileExt(name).isEmpty())
        name += ReportFileExtend();
    if (!platform::FileExists(name))
        return;
    platform::TFileStream stream(name, platform::fmOpenRead | platform::fmShareDenyWrite);
    AppendReport(stream);
}

// --- the designer on prepared pages ------------------------------------------------

bool TRMReport::EditPreparedReport(int pageIndex)
{
    TRMEndPage* endPage = EndPages()->Pages(pageIndex);
    if (!RMDesignerClass() || endPage == nullptr)
        return false;
    TRMKelvoraer* const previous = RMCurrentDesigner();
    if (previous != nullptr)
        previous->Page = nullptr;
    std::unique_ptr<TRMKelvoraer> window = RMDesignerClass()(*this);
    if (!window)
        return false;
    window->IsPreviewDesign = true;
    window->ShowModifyToolbar = true;
    window->IsPreviewDesignReport = false;
    window->AutoSave = SaveDesignerAutoSave;

    // The definition has to be written out before pages_ is cleared below, since this stream is
    // what the scope exit reads it back from.
    platform::TMemoryStream definition;
    SaveToStream(definition);
    const bool wasDesigning = designing_;
    const TRMDocMode mode = docMode_;
    designing_ = true;
    docMode_ = TRMDocMode::rmdmDesigning;
    int result = platform::mrCancel;
    TRMReportPage* lent = nullptr;
    {
        // However the designer ends, the prepared page gets its objects back
        // and the definition is read again from what was kept.
        const platform::TScopeExit restore([&] {
            Designer = nullptr;
            RMSetCurrentDesigner(previous);
            designing_ = wasDesigning;
            docMode_ = mode;
            // The page is looked up by address alone, so one that has already left pages_ is not
            // handed back. It must be released before Clear, which would otherwise free it.
            const int at = lent != nullptr ? pages_.IndexOf(lent) : -1;
            if (at >= 0) {
                pages_.Release(at).release();
                endPage->TakePageBack(std::unique_ptr<TRMReportPage>(lent));
            }
            pages_.Clear();
            definition.SetPosition(0);
            LoadFromStream(definition);
        });
        pages_.Clear();
        // A page whose objects already exist is lent as it is; otherwise they are first built from
        // its stored stream.
        if (endPage->Page() == nullptr)
            endPage->StreamToObjects(this, true);
        std::unique_ptr<TRMReportPage> page = endPage->LendPage();
        if (page) {
            if (const TRMBkPicture* picture = EndPages()->bkPicture(endPage->bkPictureIndex)) {
                page->SetBackPicture(picture->Picture());
                page->bkPictureWidth = picture->Width;
                page->bkPictureHeight = picture->Height;
                page->SetspMargin(pmBackGroundLeft, picture->Left);
                page->SetspMargin(pmBackGroundTop, picture->Top);
            }
            lent = page.get();
            pages_.Add(std::move(page));
        }
        window->SetReport(this);
        window->EndPageNo = pageIndex;
        Designer = window.get();
        RMSetCurrentDesigner(window.get());
        result = window->ShowModal();
        SaveDesignerAutoSave = window->AutoSave;
    }
    // Destroyed after the scope exit has run, when Designer no longer points at the window.
    window.reset();
    if (dialogForm_)
        dialogForm_->SetVisible(false);
    return result == platform::mrOk;
}

// --- the filter at work -------------------------------------------------------------

void TRMReport::ExportText(platform::TRect& drawRect, int x, int y, const QString& text, TRMView* view)
{
    if (currentFilter_ != nullptr)
        currentFilter_->OnText(drawRect, x, y, text, view);
}

} // namespace zivurozuzidev
