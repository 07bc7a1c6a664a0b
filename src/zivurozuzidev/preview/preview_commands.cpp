/*
 * Carries out the preview window's commands on the prepared pages: printing, page setup, text
 * search, loading, saving, exporting and editing pages. A command first returns quietly if its
 * preconditions fail, typically when there is no report, one is being prepared, or a search is
 * running. Those that hand the pages to the report for long work clear FPaintAllowed first and
 * leave the redraw or reconnect to a scope guard, which also runs on an early return or exception.
 * FCurPage counts from 1, while LastFoundPage and the pages' own indexes count from 0, hence the
 * many steps of one. Find and FindNext share the search position in LastFoundPage and
 * LastFoundObject.
 */
#include "platform/graphics/metafile.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/locale_text.h"
#include "platform/runtime/process.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/engine/composite_report.h"
#include "zivurozuzidev/core/engine/export_filter.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/preview/controls/scroll_box.h"
#include "zivurozuzidev/preview/dialogs/page_setup_dialog.h"
#include "zivurozuzidev/preview/dialogs/search_dialog.h"
#include "zivurozuzidev/preview/virtual_preview.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>

namespace zivurozuzidev {

namespace {

// Text that runs on without blanks after a place found: an ideograph or a
// full-width form (CJK text has no blanks between words).
bool JoinsWords(QChar c)
{
    const char16_t u = c.unicode();
    // The last range is CJK punctuation. A surrogate counts as well, because one QChar holds just
    // half of a character above 0xFFFF, so its real code point cannot be tested here.
    return (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF)
           || (u >= 0x3000 && u <= 0x303F) || c.isSurrogate();
}

bool EndsWord(QChar c)
{
    return c == u'\r' || c == u'\n' || c == u' ' || c == u'-' || JoinsWords(c);
}

// Asks before a file other than the one named is replaced.
bool MayReplace(const QString& given, const QString& target)
{
    // The question is for a name that the change of suffix produced, such as "a.rmp" from "a.txt".
    // If the suffix changed nothing, the caller's name stands and is not asked about again.
    if (target == given || !QFileInfo::exists(target))
        return true;
    return platform::MessageBox(RMLoadStr(46440).replace(QStringLiteral("%s"), target), RMLoadStr(47006),
                                platform::MB_YESNO | platform::MB_ICONQUESTION)
           == platform::IDYES;
}

bool HasPrinter(TRMReport& report)
{
    // A list of two entries or fewer counts as having no printer.
    if (report.ReportPrinter()->List().Count() > 2)
        return true;
    platform::MessageBox(QStringLiteral("没有安装打印机，无法打印。"), RMLoadStr(47206),
                         platform::MB_OK | platform::MB_ICONERROR);
    return false;
}

} // namespace

bool RMTextMatches(const QString& text, const QString& needle, bool wholeWords)
{
    // An empty needle would be found at every position and never move the loop below forward, so
    // it matches nothing.
    if (needle.isEmpty())
        return false;
    if (!wholeWords)
        return text.contains(needle);
    // A match counts as a whole word by what follows it: the end of the text or a character
    // EndsWord accepts. With "art" in "arts art", the match at 0 is followed by "s", the search
    // resumes at 3, and the match at 5 reaches the end, giving true. Since the needle is not
    // empty, from grows on each pass and the loop ends.
    for (qsizetype from = 0;;) {
        const qsizetype at = text.indexOf(needle, from);
        if (at < 0)
            return false;
        const qsizetype end = at + needle.size();
        if (end >= text.size() || EndsWord(text[end]))
            return true;
        from = end;
    }
}

// --- printing ------------------------------------------------------------------

void TRMVirtualPreview::Print()
{
    TRMReport* report = FReport;
    if (report == nullptr || EndPages() == nullptr || FPrepareReportFlag || FSearching || !HasPrinter(*report))
        return;
    QString pageNumbers;
    int copies = 1;
    TRMPrintPages printPages = rmppAll;
    bool collate = true;
    if (!report->AskPrintOptions(pageNumbers, copies, printPages, collate, FCurPage))
        return;
    platform::ProcessMessages();
    FPaintAllowed = false;
    // The report is attached again only if the window still shows the one that was printed; the
    // redraw happens either way.
    const platform::TScopeExit redraw([this, report] {
        if (FReport == report)
            AssignReport(report);
        RedrawAll(false);
    });
    report->PrintPreparedReport(pageNumbers, copies, printPages, collate);
}

void TRMVirtualPreview::PrintCurrentPage()
{
    TRMReport* report = FReport;
    if (report == nullptr || EndPages() == nullptr || FPrepareReportFlag || FSearching || !HasPrinter(*report))
        return;
    FPaintAllowed = false;
    const platform::TScopeExit redraw([this] { RedrawAll(false); });
    report->Flag_PrintBackGroundPicture = !report->PrintbackgroundPicture();
    report->ScalePageSize = -1;
    report->ScaleFactor = 100;
    // The current page goes as a page list of one entry, "7" for FCurPage 7, so the print options
    // need not be asked.
    report->PrintPreparedReport(QString::number(FCurPage), 1, rmppAll, report->DefaultCollate());
}

// --- page setup ------------------------------------------------------------------

void TRMVirtualPreview::DlgPageSetup()
{
    TRMReport* report = FReport;
    TRMEndPages* pages = EndPages();
    TRMEndPage* page = pages != nullptr && !FPrepareReportFlag ? pages->Pages(FCurPage - 1) : nullptr;
    if (page == nullptr)
        return;
    TRMPrinter* printer = report->ReportPrinter();
    // Remembered because the form works on this same printer object; after OK the two indexes are
    // compared to see whether the report must change printers.
    const int oldIndex = printer->PrinterIndex();
    TRMPageSetupForm form(report, printer, this);
    TRMPageSetting& setting = form.PageSetting();
    setting.SetPrinterName(printer->List().Printers().value(oldIndex));
    setting.SetTitle(report->Title);
    setting.SetDoublePass(report->DoublePass());
    setting.SetPrintBackGroundPicture(report->PrintbackgroundPicture());
    setting.SetColorPrint(report->ColorPrint());
    // Margins are stored as whole thousandths of the unit the form uses, so 12700 is shown as
    // 12.7. On the way back they are rounded rather than cut, as the product may fall just below
    // the whole number.
    setting.SetMarginLeft(page->mmMarginLeft / 1000.0);
    setting.SetMarginTop(page->mmMarginTop / 1000.0);
    setting.SetMarginRight(page->mmMarginRight / 1000.0);
    setting.SetMarginBottom(page->mmMarginBottom / 1000.0);
    // The orientation first: its writer swaps the sides set before it.
    setting.SetPageOr(page->PageOrientation);
    setting.SetPageBin(page->PageBin);
    setting.SetPageSize(page->PageSize);
    setting.SetPageWidth(page->PageWidth);
    setting.SetPageHeight(page->PageHeight);
    setting.SetUnlimitedHeight(true);
    // So far this method has filled the form's setting and written nothing to the report or page,
    // so cancelling can simply return.
    if (!form.PreviewPageSetup())
        return;

    if (printer->PrinterIndex() != oldIndex)
        report->ChangePrinter(oldIndex, printer->PrinterIndex());
    report->Title = setting.Title();
    report->SetDoublePass(setting.DoublePass());
    report->SetPrintbackgroundPicture(setting.PrintBackGroundPicture());
    report->SetColorPrint(setting.ColorPrint());
    page->mmMarginLeft = qint32(std::lround(setting.MarginLeft() * 1000));
    page->mmMarginTop = qint32(std::lround(setting.MarginTop() * 1000));
    page->mmMarginRight = qint32(std::lround(setting.MarginRight() * 1000));
    page->mmMarginBottom = qint32(std::lround(setting.MarginBottom() * 1000));
    page->PageOrientation = setting.PageOr();
    page->PageBin = setting.PageBin();
    // This box decides whether the choices reach the report's page definitions. Without it,
    // margins, orientation and bin go to the current prepared page alone; with it, every
    // TRMReportPage also gets the margins and paper, and other kinds of page are skipped.
    if (form.chkUnlimitedHeight->isChecked()) {
        for (int i = 0; i < report->Pages().Count(); ++i) {
            auto* definition = dynamic_cast<TRMReportPage*>(report->Pages().Pages(i));
            if (definition == nullptr)
                continue;
            definition->SetMargins(page->mmMarginLeft, page->mmMarginTop, page->mmMarginRight, page->mmMarginBottom);
            definition->ChangePaper(setting.PageSize(), setting.PageWidth(), setting.PageHeight(), setting.PageBin(),
                                    setting.PageOr());
        }
    }
    // The settings are saved and both handlers run before the rebuild, so what a handler changes
    // in the report is there when RefreshReport starts.
    report->SaveReportSetting();
    if (report->OnAfterPreviewPageSetup)
        report->OnAfterPreviewPageSetup(&setting);
    if (OnAfterPageSetup)
        OnAfterPageSetup();
    if (report->CanRebuild)
        RefreshReport();
    else
        RedrawAll(true);
}

// --- finding text ----------------------------------------------------------------

void TRMVirtualPreview::Find()
{
    if (FReport == nullptr || FPrepareReportFlag || FSearching)
        return;
    TRMPreviewSearchForm form(this);
    form.chkCaseSensitive->setChecked(CaseSensitive);
    form.chkWholewords->setChecked(Wholewords);
    form.edtSearchTxt->setText(FindStr);
    if (form.exec() != QDialog::Accepted)
        return;
    FindStr = form.edtSearchTxt->text();
    CaseSensitive = form.chkCaseSensitive->isChecked();
    Wholewords = form.chkWholewords->isChecked();
    if (form.rdbFromFirst->isChecked()) {
        // Starts again at the first run of the first page.
        LastFoundPage = 0;
        LastFoundObject = 0;
    } else if (FCurPage != LastFoundPage + 1) {
        LastFoundPage = std::max(FCurPage - 1, 0);
        LastFoundObject = 0;
    }
    FindNext();
}

void TRMVirtualPreview::FindNext()
{
    StrFound = false;
    if (EndPages() == nullptr || FPrepareReportFlag || FSearching || FindStr.isEmpty())
        return;
    // Ignoring case works by upper-casing both sides, the needle once here and each run as it is
    // compared.
    const QString needle = CaseSensitive ? FindStr : platform::AnsiUpperCase(FindStr);
    // A search through thousands of pages takes long: the window answers
    // between pages, so that Esc and its close stop the search as they stop
    // a build, and its commands wait meanwhile. What the window did may have
    // taken the pages away, so they are looked up again at each page.
    FSearching = true;
    FStopSearch = false;
    UpdateControls(FReport);
    {
        // The guard sits in a block of its own so that FSearching is cleared and the controls
        // updated before the hit is scrolled into view below.
        const platform::TScopeExit done([this] {
            FSearching = false;
            UpdateControls(FReport);
        });
        for (TRMEndPages* pages = EndPages();
             pages != nullptr && LastFoundPage < FTotalPages && LastFoundPage < pages->Count(); pages = EndPages()) {
            TRMEndPage* page = pages->Pages(LastFoundPage);
            // The page recorded at 100 %: its text runs are numbered in drawing
            // order, which stays the same for the page, so a search goes on
            // after the run it found last.
            platform::TMetafile metafile;
            {
                // The inner block destroys the canvas before the text runs are read, so the
                // recording has ended by then.
                platform::TMetafileCanvas canvas(&metafile, 0);
                page->Draw(FReport, &canvas,
                           platform::TRect{0, 0, page->PrinterInfo.ScreenPageWidth, page->PrinterInfo.ScreenPageHeight});
            }
            for (const platform::TTextRun& run : metafile.TextRuns()) {
                // LastFoundObject is the first record still to be looked at. After a hit in record
                // 12 it is 13, so the next call passes over 0 to 12; several hits within one run
                // therefore count as one.
                if (run.record < LastFoundObject)
                    continue;
                if (RMTextMatches(CaseSensitive ? run.text : platform::AnsiUpperCase(run.text), needle, Wholewords)) {
                    StrFound = true;
                    StrBounds = run.bounds;
                    LastFoundObject = run.record + 1;
                    break;
                }
            }
            if (StrFound)
                break;
            // A page without a hit gives up its cache, which keeps a long search from piling up
            // drawn pages. The page with the hit skips this, as it is about to be shown.
            page->RemoveCachePage();
            LastFoundObject = 0;
            // Moved on before messages are served, so a stopped search resumes at the first page
            // not yet searched. After the last page the index equals the page count, and a further
            // FindNext finds nothing until Find sets a new position.
            ++LastFoundPage;
            platform::ProcessMessages();
            if (FStopSearch || platform::Terminated())
                break;
        }
    }
    // Looked up afresh, since messages were served during the search and the pages may have gone
    // or become fewer.
    TRMEndPages* pages = EndPages();
    if (!StrFound || pages == nullptr || LastFoundPage >= pages->Count())
        return;

    SetCurPage(LastFoundPage + 1);
    ShowPageStatus();
    // The page's top 10 pixels below the view's top, unless the text would
    // then lie below the foot: then the text's foot at the view's foot. The
    // same across.
    const TRMEndPage* page = pages->Pages(LastFoundPage);
    const QWidget* client = FDrawPanel;
    // StrBounds was recorded at 100 %, so it is scaled before being added to the page's place in
    // the view. With the page top at 1000, a scaled text bottom of 900 and a view 600 high,
    // textBottom is 1900; from a top of 990 that is 910 pixels away, so the view moves to 1300.
    const int textBottom = page->PageRect.Top + int(std::lround(StrBounds.bottom() * FScale));
    int top = page->PageRect.Top - 10;
    if (textBottom - top > client->height())
        top = textBottom - client->height();
    const int textRight = page->PageRect.Left + int(std::lround(StrBounds.right() * FScale));
    int left = page->PageRect.Left - 10;
    if (textRight - left > client->width())
        left = textRight - client->width();
    // The scroll positions are set after SetCurPage, so that the place of the text has the last
    // word.
    VScrollBar()->SetPosition(top);
    HScrollBar()->SetPosition(std::max(left, 0));
    platform::ProcessMessages();
    FDrawPanel->update();
}

// --- files -----------------------------------------------------------------------

void TRMVirtualPreview::LoadFromFile(const QString& fileName)
{
    LoadFromFiles({fileName});
}

void TRMVirtualPreview::LoadFromFiles(const QStringList& fileNames)
{
    TRMReport* report = FReport;
    if (report == nullptr || EndPages() == nullptr || FPrepareReportFlag || FSearching || fileNames.isEmpty())
        return;
    FPaintAllowed = false;
    // Connect runs even if a file fails to load, so the window is tied to the report again in
    // whatever state loading left it.
    const platform::TScopeExit reconnect([this, report] { Connect(report); });
    // The first file is loaded as the report's prepared pages and the others are appended in list
    // order. Names after the first that do not exist are skipped without a message.
    report->LoadPreparedReport(fileNames.front());
    for (qsizetype i = 1; i < fileNames.size(); ++i) {
        if (!QFileInfo::exists(fileNames[i]))
            continue;
        platform::TFileStream stream(fileNames[i], platform::fmOpenRead);
        report->EndPages()->AppendFromStream(&stream);
    }
}

void TRMVirtualPreview::SaveToFile(const QString& fileName, int filterIndex)
{
    TRMReport* report = FReport;
    if (report == nullptr || EndPages() == nullptr || FPrepareReportFlag || FSearching)
        return;
    FPaintAllowed = false;
    const platform::TScopeExit redraw([this, report] {
        if (FReport == report)
            AssignReport(report);
        RedrawAll(false);
    });
    // The index counts from 1, with the native format first. Export filters follow, so index 2 is
    // filter 0 and index 5 is filter 3; an index below 1 also means the native format.
    if (filterIndex <= 1) {
        const QString target = platform::ChangeFileExt(fileName, QStringLiteral(".rmp"));
        if (MayReplace(fileName, target))
            report->SavePreparedReport(target);
        return;
    }
    // Asked after the native branch, so a report that may not be exported can still be saved in
    // its own format.
    if (!report->CanExport())
        return;
    TRMExportFilterInfo* entry = RMExportFilterItem(filterIndex - 2);
    // Both an index without an entry and an entry whose object is no TRMExportFilter end as null
    // here and leave the command without effect.
    auto* filter = entry != nullptr ? dynamic_cast<TRMExportFilter*>(entry->Filter) : nullptr;
    if (filter == nullptr)
        return;
    // "*.pdf" gives ".pdf".
    const QString target = platform::ChangeFileExt(fileName, entry->FilterExt.mid(1));
    if (MayReplace(fileName, target))
        report->ExportTo(filter, target);
}

void TRMVirtualPreview::ExportToFile(TRMExportFilter* filter, const QString& fileName)
{
    if (FReport == nullptr || filter == nullptr || FPrepareReportFlag || FSearching)
        return;
    FPaintAllowed = false;
    const platform::TScopeExit redraw([this] { RedrawAll(false); });
    FReport->ExportTo(filter, fileName);
}

void TRMVirtualPreview::ExportToXlsFile()
{
    if (FReport == nullptr || FPrepareReportFlag || FSearching || !FReport->CanExport())
        return;
    TRMExportFilter* filter = nullptr;
    // The loop condition stops at the first registered filter that calls itself a spreadsheet
    // export, so registration order decides between several.
    for (int i = 0; i < RMExportFilterCount() && filter == nullptr; ++i)
        if (auto* candidate = dynamic_cast<TRMExportFilter*>(RMExportFilterItem(i)->Filter);
            candidate != nullptr && candidate->IsXLSExport())
            filter = candidate;
    if (filter == nullptr)
        return;
    // The filter is a shared registered object, so its dialog flag is put back on every way out
    // from here, including a cancelled dialog.
    const bool showDialog = filter->ShowDialog();
    const platform::TScopeExit restore([this, filter, showDialog] {
        filter->SetShowDialog(showDialog);
        RedrawAll(false);
    });
    if (filter->ShowModal() != 1)
        return;
    // The options were just asked: the export does not ask again.
    filter->SetShowDialog(false);
    // The options form stores the chosen name in the filter's FileName on OK, which is why the
    // name is read here and not before ShowModal.
    ExportToFile(filter, filter->FileName);
}

// --- editing the pages -------------------------------------------------------------

void TRMVirtualPreview::AddPage()
{
    TRMEndPages* pages = EndPages();
    if (pages == nullptr || FPrepareReportFlag || FSearching || pages->Count() == 0)
        return;
    // Inserting at Count puts the new page behind the last one, which also serves as its source.
    // The earlier check for an empty list makes Count - 1 a valid index.
    pages->InsertFromEndPage(pages->Count(), pages->Pages(pages->Count() - 1));
    FTotalPages = pages->Count();
    RedrawAll(false);
}

void TRMVirtualPreview::InsertPageBefore()
{
    TRMEndPages* pages = EndPages();
    if (pages == nullptr || FPrepareReportFlag || FSearching || pages->Count() == 0)
        return;
    // The page number is forced into 1 to Count before use: FCurPage 0 is treated as page 1, and
    // the new page goes in at index 0.
    const int page = std::clamp(std::min(FCurPage, FTotalPages), 1, pages->Count());
    pages->InsertFromEndPage(page - 1, pages->Pages(page - 1));
    FReport->SetModified(true);
    FTotalPages = pages->Count();
    RedrawAll(false);
}

void TRMVirtualPreview::InsertPageAfter()
{
    TRMEndPages* pages = EndPages();
    if (pages == nullptr || FPrepareReportFlag || FSearching || pages->Count() == 0)
        return;
    if (FCurPage > FTotalPages || FCurPage < 1) {
        AddPage();
    } else {
        // The 1-based number of the current page is also the 0-based index just behind it: for
        // page 3, at index 2, the new page goes in at 3. A number outside the pages falls back to
        // AddPage above.
        pages->InsertFromEndPage(FCurPage, pages->Pages(FCurPage - 1));
        FTotalPages = pages->Count();
        RedrawAll(false);
    }
    FReport->SetModified(true);
}

void TRMVirtualPreview::DeletePage(int pageIndex)
{
    TRMEndPages* pages = EndPages();
    // A report keeps at least one page, so the last one cannot be deleted. The index is checked
    // before the user is asked.
    if (pages == nullptr || FPrepareReportFlag || FSearching || pageIndex < 0 || pageIndex >= pages->Count() || pages->Count() < 2)
        return;
    if (platform::MessageBox(RMLoadStr(47005), RMLoadStr(47006), platform::MB_YESNO | platform::MB_ICONQUESTION)
        != platform::IDYES)
        return;
    pages->Delete(pageIndex);
    // FTotalPages is the window's own copy of the count and is refreshed before the redraw, which
    // would otherwise work with the old number.
    FTotalPages = pages->Count();
    RedrawAll(true);
    FReport->SetModified(true);
}

bool TRMVirtualPreview::EditPage(int pageIndex)
{
    TRMReport* report = FReport;
    if (!CanModify() || FPrepareReportFlag || FSearching || pageIndex < 0 || pageIndex >= FTotalPages)
        return false;
    FPaintAllowed = false;
    // The edit may change the page's contents, so the report is assigned anew if it is still the
    // one shown. The guard runs after the result of EditPreparedReport has been taken.
    const platform::TScopeExit redraw([this, report] {
        if (FReport == report)
            AssignReport(report);
        RedrawAll(false);
    });
    return report->EditPreparedReport(pageIndex);
}

void TRMVirtualPreview::DesignReport()
{
    TRMReport* report = FReport;
    // Designing needs a registered designer class and a report that can be rebuilt; composite
    // reports are turned away even if they meet both.
    if (!RMDesignerClass() || report == nullptr || FPrepareReportFlag || FSearching || !report->CanRebuild
        || dynamic_cast<TRMCompositeReport*>(report) != nullptr)
        return;
    FPaintAllowed = false;
    const platform::TScopeExit redraw([this] { RedrawAll(false); });
    report->DesignPreviewedReport();
}

} // namespace zivurozuzidev
