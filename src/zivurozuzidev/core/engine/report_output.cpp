#include "zivurozuzidev/core/model/report.h"

#include "platform/graphics/canvas.h"
#include "platform/data/dataset.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/formatting.h"
#include "platform/widgets/forms.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/process.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/engine/composite_report.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/engine/export_filter.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/preview_services.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/engine/progress_form.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/units.h"

#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <exception>
#include <utility>

// A report on its way out: to the preview, the printer, an export filter,
// the prepared-report file, and back into the designer.
namespace zivurozuzidev {

namespace {

// The progress window of a print or an export: the report's title in its
// caption, firstCaption and the page number in its first line. The report
// reports its progress there while the window lives.
class TOutputProgress {
public:
    TOutputProgress(TRMReport& report, int firstCaption) : report_(report), form_(nullptr)
    {
        form_.Init(&report, false);
        QString caption = RMLoadStr(47203);
        if (!report.Title.isEmpty())
            caption += QStringLiteral(" - ") + report.Title;
        form_.SetCaption(caption);
        form_.FirstCaption = RMLoadStr(firstCaption);
        form_.Label1->SetCaption(form_.FirstCaption + QStringLiteral("  1"));
        report.ProgressForm = &form_;
        form_.Show();
    }
    ~TOutputProgress() { report_.ProgressForm = nullptr; }
    TOutputProgress(const TOutputProgress&) = delete;
    TOutputProgress& operator=(const TOutputProgress&) = delete;

private:
    TRMReport& report_;
    TRMProgressForm form_;
};

// What a print job, a preview window and the like are called: the title,
// else the file name without folder, else "未命名".
QString DocumentName(const TRMReport& report)
{
    if (!report.Title.isEmpty())
        return report.Title;
    const QString name = platform::ExtractFileName(report.FileName());
    return name.isEmpty() ? RMLoadStr(47209) : name;
}

// Reads the file through read; nothing when there is no such file.
void ReadExistingFile(const QString& fileName, const std::function<void(platform::TStream&)>& read)
{
    if (!platform::FileExists(fileName))
        return;
    platform::TFileStream stream(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    read(stream);
}

// A new designer window for a report seen in its preview, the open
// designer (if any) letting go of its page; none without a designer class.
std::unique_ptr<TRMKelvoraer> NewDesignerWindow(TRMReport& report, TRMKelvoraer* open)
{
    if (!RMDesignerClass())
        return nullptr;
    if (open != nullptr)
        open->Page = nullptr;
    return RMDesignerClass()(report);
}

int RoundPixels(double value)
{
    return int(std::nearbyint(value));
}

} // namespace

void TRMReport::ReleaseOutput()
{
    timer_.reset();
    pageLossTimer_.reset();
    pageLossAfterOutput_ = false;
    previewForm_.reset();
}

// --- showing ------------------------------------------------------------------------

void TRMReport::ShowReport()
{
    if (busy_)
        return;
    CurPreview = nullptr;
    // A composite report, or one shown in an attached control, builds first
    // and then shows.
    if (!threadPrepareReport_ || dynamic_cast<const TRMCompositeReport*>(this) != nullptr || preview_ != nullptr) {
        const bool threaded = threadPrepareReport_;
        threadPrepareReport_ = false;
        const platform::TScopeExit restore([this, threaded] { threadPrepareReport_ = threaded; });
        PrepareReport();
        ShowPreparedReport();
        return;
    }
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        timer_->setInterval(10);
        timer_->setSingleShot(true);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { PrepareFromTimer(); });
    }
    EndPages()->Clear();
    timer_->start();
    ShowPreparedReport();
}

void TRMReport::PrepareFromTimer()
{
    // The window connects its preview as it opens; a window that is gone
    // again by now has nothing to show a build in.
    platform::ProcessMessages();
    if (CurPreview == nullptr)
        return;
    PrepareReport();
}

void TRMReport::ShowPreparedReport()
{
    Flag_PrintBackGroundPicture = true;
    if (!threadPrepareReport_ && EndPages()->Count() == 0)
        return;
    CurrentBand = nullptr;
    CurrentPage = nullptr;
    SetMasterReport(this);
    docMode_ = TRMDocMode::rmdmPreviewing;
    if (preview_ != nullptr) {
        CurPreview = preview_;
        preview_->ShowReport(this);
        return;
    }
    std::unique_ptr<TRMPreviewForm> window = RMCreatePreviewForm(this);
    if (!window)
        return;
    CurPreview = window->Preview();
    if (CurPreview != nullptr)
        CurPreview->FreeNotification(this);
    window->SetCaption(RMLoadStr(47207) + QStringLiteral(" - ") + DocumentName(*this));
    TRMPreviewForm* const shown = window.get();
    // A modal window is closed once Execute returns and goes with this call
    // (so a preview opened from inside it never frees it while it runs); a
    // modeless one stays the report's until the next one or the report goes.
    if (!modalPreview_ || mdiPreview_)
        previewForm_ = std::move(window);
    shown->Execute(this);
    platform::ProcessMessages();
}

// --- the prepared-report file -----------------------------------------------------

void TRMReport::SavePreparedReport(const QString& fileName)
{
    const bool overRead =
        !preparedLoadErrorsFile_.isEmpty() && QFileInfo(fileName).absoluteFilePath() == preparedLoadErrorsFile_;
    // Pages from a file are read again as they are written, so what a page
    // not yet shown lost is known once the bytes are made; it is said in the
    // question rather than in a box of its own, and the file is replaced
    // only after the answer.
    struct TDeclined {};
    try {
        platform::SaveFileAtomically(fileName, [this, &fileName, overRead](platform::TStream& stream) {
            {
                const bool quiet = pageLossQuiet_;
                pageLossQuiet_ = true;
                const platform::TScopeExit restore([this, quiet] { pageLossQuiet_ = quiet; });
                EndPages()->SaveToStream(&stream);
            }
            if (!MaySaveWithout(fileName, preparedLoadErrors_, overRead))
                throw TDeclined{};
        });
    } catch (const TDeclined&) {
        return;
    }
    // The file read in part now holds what the pages hold; another file
    // written leaves it as it was, so saving onto it still asks.
    if (overRead) {
        preparedLoadErrors_.clear();
        preparedLoadErrorsFile_.clear();
    }
}

void TRMReport::LoadPreparedReport(const QString& fileName)
{
    // The pages' reader adds what the page list lost to the report's load
    // errors; they are the prepared report's own, kept apart from the
    // template's, and said at once. A page's objects are read as it is
    // shown, printed, exported or saved: what they lost joins these lines,
    // for the question a save asks, and is said when first found.
    const qsizetype before = loadErrors_.size();
    bool read = false;
    ReadExistingFile(fileName, [this, &read](platform::TStream& stream) {
        read = EndPages()->LoadFromStream(&stream);
    });
    // A file refused whole (it said so) leaves the pages shown as they
    // were, and what they lost with them.
    if (!read)
        return;
    CanRebuild = false;
    ForgetPreparedFile();
    preparedLoadErrors_ = loadErrors_.mid(before);
    loadErrors_.resize(before);
    preparedLoadErrorsFile_ = QFileInfo(fileName).absoluteFilePath();
    EndPages()->OnPageReadError = [this](const QString& line) { SayPreparedPageLoss(line); };
    if (preparedLoadErrors_.isEmpty())
        return;
    platform::MessageBox(preparedLoadErrors_.join(QLatin1Char('\n')), RMLoadStr(47206),
                         platform::MB_OK | platform::MB_ICONERROR);
}

void TRMReport::SayPreparedPageLoss(const QString& line)
{
    preparedLoadErrors_.append(line);
    if (pageLossQuiet_)
        return;
    unsaidPageLoss_.append(line);
    if (!pageLossTimer_) {
        pageLossTimer_ = std::make_unique<QTimer>();
        pageLossTimer_->setSingleShot(true);
        pageLossTimer_->setInterval(0);
        QObject::connect(pageLossTimer_.get(), &QTimer::timeout, [this] { ShowUnsaidPageLoss(); });
    }
    pageLossTimer_->start();
}

void TRMReport::ShowUnsaidPageLoss()
{
    // Pages read while the box is open (the preview repaints behind it)
    // wait for the next box instead of opening one over it.
    if (showingPageLoss_ || unsaidPageLoss_.isEmpty())
        return;
    // A print or an export that read the page goes on to its end first: the
    // box would stop it halfway, behind its progress window.
    if (ProgressForm != nullptr) {
        if (!pageLossAfterOutput_) {
            pageLossAfterOutput_ = true;
            QObject::connect(ProgressForm->Widget(), &QObject::destroyed, pageLossTimer_.get(), [this] {
                pageLossAfterOutput_ = false;
                pageLossTimer_->start();
            });
        }
        return;
    }
    showingPageLoss_ = true;
    const QStringList lines = std::exchange(unsaidPageLoss_, {});
    const platform::TScopeExit next([this] {
        showingPageLoss_ = false;
        if (!unsaidPageLoss_.isEmpty())
            pageLossTimer_->start();
    });
    platform::MessageBox(lines.join(QLatin1Char('\n')), RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
}

void TRMReport::ForgetPreparedFile()
{
    preparedLoadErrors_.clear();
    preparedLoadErrorsFile_.clear();
    unsaidPageLoss_.clear();
}

void TRMReport::LoadPreparedReportFromStream(platform::TStream& stream)
{
    EndPages()->LoadFromStream(&stream);
    CanRebuild = false;
}

void TRMReport::SavePreparedReportToBlobField(platform::TField* field)
{
    if (field == nullptr)
        return;
    EndPages()->SaveToBlobField(*field);
}

void TRMReport::LoadPreparedReportFromBlobField(platform::TField* field)
{
    if (field == nullptr)
        return;
    EndPages()->LoadFromBlobField(*field);
    CanRebuild = false;
}

void TRMReport::AddPreparedReport(const QString& fileName)
{
    ReadExistingFile(fileName, [this](platform::TStream& stream) {
        EndPages()->AppendFromStream(&stream);
        CanRebuild = false;
    });
}

// --- appending a definition --------------------------------------------------------

void TRMReport::AppendReport(platform::TStream& stream)
{
    TRMReport other(nullptr);
    other.LoadFromStream(stream);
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
    ReadExistingFile(name, [this](platform::TStream& stream) { AppendReport(stream); });
}

// --- the designer on prepared pages ------------------------------------------------

bool TRMReport::DesignPreviewedReport()
{
    if (!CanPreviewDesign)
        return false;
    TRMKelvoraer* const previous = RMCurrentDesigner();
    std::unique_ptr<TRMKelvoraer> window = NewDesignerWindow(*this, previous);
    if (!window)
        return false;
    const bool wasDesigning = designing_;
    {
        const platform::TScopeExit restore([&] {
            RMSetCurrentDesigner(previous);
            Designer = previous;
            if (previous != nullptr)
                previous->Page = pages_.PageAt(0);
            // Back in the designer the preview was opened from, if any.
            designing_ = wasDesigning || previous != nullptr;
            if (dialogForm_)
                dialogForm_->SetVisible(false);
        });
        window->IsPreviewDesign = false;
        window->ShowModifyToolbar = false;
        window->IsPreviewDesignReport = true;
        window->SetReport(this);
        designing_ = true;
        docMode_ = TRMDocMode::rmdmDesigning;
        Designer = window.get();
        RMSetCurrentDesigner(window.get());
        window->ShowModal();
        designing_ = false;
        PrepareReport();
    }
    return true;
}

bool TRMReport::EditPreparedReport(int pageIndex)
{
    TRMEndPage* endPage = EndPages()->Pages(pageIndex);
    if (endPage == nullptr)
        return false;
    TRMKelvoraer* const previous = RMCurrentDesigner();
    std::unique_ptr<TRMKelvoraer> window = NewDesignerWindow(*this, previous);
    if (!window)
        return false;
    window->IsPreviewDesign = true;
    window->ShowModifyToolbar = true;
    window->IsPreviewDesignReport = false;
    window->AutoSave = SaveDesignerAutoSave;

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
    window.reset();
    if (dialogForm_)
        dialogForm_->SetVisible(false);
    return result == platform::mrOk;
}

// --- printing ------------------------------------------------------------------

bool TRMReport::AskPrintOptions(QString& pageNumbers, int& copies, TRMPrintPages& printPages, bool& collate,
                                int currentPage)
{
    ScalePageSize = -1;
    ScaleFactor = 100;
    PrintDuplex = 0;
    Flag_PrintBackGroundPicture = true;
    TRMPrinter* printer = ReportPrinter();
    if (printer->List().Count() <= 2) {
        // Only the default and the virtual entry: there is nothing to print on.
        platform::MessageBox(QStringLiteral("没有安装打印机，无法打印。"), RMLoadStr(47206),
                             platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    std::unique_ptr<TRMPrintDialogForm> dialog = RMCreatePrintDialog(this);
    if (!dialog)
        return false;
    dialog->CurrentPrinter = printer->PrinterIndex();
    dialog->CurrentPageEnabled = currentPage > 0;
    dialog->CurrentPageNo = std::max(currentPage, 1);
    dialog->SetCopies(defaultCopies_);
    dialog->Collate = defaultCollate_;
    dialog->Overprint = printBackgroundPicture_;
    dialog->ColorPrint = colorPrint_;
    dialog->PrintOffsetLeft = printOffsetLeft_;
    dialog->PrintOffsetTop = printOffsetTop_;
    if (showPrintDialog_) {
        if (!dialog->Execute())
            return false;
    } else if (dialog->CurrentPrinter == 1) {
        dialog->CurrentPrinter = 0;
        dialog->ChangeVirtualPrinter();
    }
    // The dialog may have switched the printer itself: the report takes
    // the name of the one chosen either way.
    SetPrinterIndex(dialog->CurrentPrinter);
    ScaleFactor = dialog->GetScaleFactor();
    PrintDuplex = dialog->Duplex;
    Flag_PrintBackGroundPicture = !dialog->Overprint;
    colorPrint_ = dialog->ColorPrint;
    if (dialog->PrintOffsetLeft != printOffsetLeft_ || dialog->PrintOffsetTop != printOffsetTop_) {
        printOffsetLeft_ = dialog->PrintOffsetLeft;
        printOffsetTop_ = dialog->PrintOffsetTop;
        SaveReportSetting();
    }
    int width = ScalePageWidth;
    int height = ScalePageHeight;
    int size = -1;
    dialog->GetPageInfo(width, height, size);
    ScalePageSize = size;
    ScalePageWidth = width;
    ScalePageHeight = height;
    pageNumbers = dialog->AllPages ? QString() : dialog->PageNumbers;
    copies = dialog->GetCopies();
    collate = dialog->Collate;
    printPages = dialog->OddEven == 1 ? rmppOdd : dialog->OddEven == 2 ? rmppEven : rmppAll;
    return true;
}

void TRMReport::PrintReport()
{
    if (busy_)
        return;
    const QString printerName = printerName_;
    TRMCustomPreview* const attached = preview_;
    preview_ = nullptr;
    const platform::TScopeExit restore([&] {
        preview_ = attached;
        if (!printerName.isEmpty())
            SetPrinterName(printerName);
    });
    Flag_PrintBackGroundPicture = true;
    QString pageNumbers;
    int copies = 1;
    TRMPrintPages printPages = rmppAll;
    bool collate = true;
    if (!AskPrintOptions(pageNumbers, copies, printPages, collate))
        return;
    // A build loads the definition and its settings again: what the user
    // chose for this print is put back over them.
    const bool background = Flag_PrintBackGroundPicture;
    const bool colour = colorPrint_;
    const qint32 offsetLeft = printOffsetLeft_;
    const qint32 offsetTop = printOffsetTop_;
    const int scaleFactor = ScaleFactor;
    const int scaleSize = ScalePageSize;
    const int duplex = PrintDuplex;
    printerName_ = ReportPrinter()->PrinterName();
    PrepareReport();
    Flag_PrintBackGroundPicture = background;
    colorPrint_ = colour;
    printOffsetLeft_ = offsetLeft;
    printOffsetTop_ = offsetTop;
    ScaleFactor = scaleFactor;
    ScalePageSize = scaleSize;
    PrintDuplex = duplex;
    PrintPreparedReport(pageNumbers, copies, printPages, collate);
}

void TRMReport::PrintPreparedReportDlg()
{
    if (EndPages()->Count() == 0)
        return;
    if (preview_ != nullptr) {
        preview_->Print();
        return;
    }
    QString pageNumbers;
    int copies = 1;
    TRMPrintPages printPages = rmppAll;
    bool collate = true;
    if (AskPrintOptions(pageNumbers, copies, printPages, collate))
        PrintPreparedReport(pageNumbers, copies, printPages, collate);
}

void TRMReport::PrintPreparedReport(const QString& pageNumbers, int copies, TRMPrintPages printPages, bool collate)
{
    TRMEndPages* pages = EndPages();
    if (status_ != TRMReportStatus::rmrsReady || pages->Count() == 0) {
        ScalePageSize = -1;
        ScaleFactor = 100;
        PrintDuplex = 0;
        return;
    }
    // Read before anything changes: a text that is no page list prints nothing.
    TRMPageSelection selection;
    selection.AddText(pageNumbers, pages->Count());
    const auto selected = [&](int pageNo) {
        if (!selection.IsEmpty() && !selection.Contains(pageNo))
            return false;
        return printPages == rmppAll || (printPages == rmppOdd) == (pageNo % 2 == 1);
    };

    SetMasterReport(this);
    SetTerminated(false);
    status_ = TRMReportStatus::rmrsBusy;
    TotalPages = pages->Count();
    TRMPrinter* printer = ReportPrinter();
    std::unique_ptr<TOutputProgress> progress;
    if (!OnProgress && showProgress_)
        progress = std::make_unique<TOutputProgress>(*this, 47208);
    const int unwinding = std::uncaught_exceptions();
    const platform::TScopeExit finish([&] {
        if (Terminated() || std::uncaught_exceptions() > unwinding)
            printer->Abort();
        printer->EndDoc();
        progress.reset();
        Flag_PrintBackGroundPicture = true;
        ScalePageSize = -1;
        ScaleFactor = 100;
        PrintDuplex = 0;
        status_ = TRMReportStatus::rmrsReady;
        docMode_ = TRMDocMode::rmdmNone;
    });
    printer->SetTitle(DocumentName(*this));
    if (OnPrintReportEvent)
        OnPrintReportEvent(this);

    // The paper of a page, or the scale paper in the page's orientation with
    // the ratios that take the page onto it.
    struct TPaper {
        int size, width, height;
        double ratioX = 1, ratioY = 1;
    };
    const auto paperOf = [this](const TRMEndPage* page) {
        TPaper paper{page->PageSize, page->PageWidth, page->PageHeight};
        if (ScalePageSize < 0)
            return paper;
        const bool landscape = page->PageOrientation == rmpoLandscape;
        paper.size = ScalePageSize;
        paper.width = landscape ? ScalePageHeight : ScalePageWidth;
        paper.height = landscape ? ScalePageWidth : ScalePageHeight;
        if (page->PageWidth > 0 && page->PageHeight > 0) {
            paper.ratioX = double(paper.width) / page->PageWidth;
            paper.ratioY = double(paper.height) / page->PageHeight;
        }
        return paper;
    };
    const TRMDuplex chosenDuplex = PrintDuplex > 0 && PrintDuplex <= rmdpVertical ? TRMDuplex(PrintDuplex) : rmdpDefault;
    const auto duplexOf = [chosenDuplex](const TRMEndPage* page) {
        return chosenDuplex != rmdpDefault ? chosenDuplex : page->Duplex;
    };
    const auto putPaper = [&](const TRMEndPage* page) {
        const TPaper paper = paperOf(page);
        printer->SetColorPrint(colorPrint_);
        printer->SetDuplex(duplexOf(page));
        if (printer->Printing())
            printer->SetNextPagesPaper(paper.size, paper.width, paper.height, page->PageBin, page->PageOrientation);
        else
            printer->SetPrinterInfo(paper.size, paper.width, paper.height, page->PageBin, page->PageOrientation,
                                    true);
    };

    printer->SetCopies(1);
    putPaper(pages->Pages(0));
    printer->FillPrinterInfo(pages->Pages(0)->PrinterInfo);
    printer->BeginDoc();
    const auto printPage = [&](int index) {
        TRMEndPage* page = pages->Pages(index);
        const TPaper paper = paperOf(page);
        // A page that asks for its own job starts one (unless it opens the
        // print: no job is open then).
        if (page->NewPrintJob) {
            printer->NewJob();
            putPaper(page);
        } else if (!printer->IsEqual(paper.size, paper.width, paper.height, page->PageBin, page->PageOrientation,
                                     duplexOf(page))) {
            putPaper(page);
        }
        printer->EndPage();
        printer->NewPage();
        const TRMPageInfo previousInfo = page->PrinterInfo;
        printer->FillPrinterInfo(page->PrinterInfo);
        const TRMPageInfo& info = page->PrinterInfo;
        // Pages print from the paper's corner, where the job puts its
        // origin: the printer's unprintable margins need no shift.
        const double scale = ScaleFactor / 100.0;
        const platform::TRect drawRect{0, 0, RoundPixels(info.PrinterPageWidth * scale * paper.ratioX),
                                       RoundPixels(info.PrinterPageHeight * scale * paper.ratioY)};
        const TRMBkPicture* picture = EndPages()->bkPicture(page->bkPictureIndex);
        if (Flag_PrintBackGroundPicture && picture != nullptr && picture->Picture().Graphic() != nullptr &&
            info.ScreenPageWidth > 0 && info.ScreenPageHeight > 0) {
            // The picture scales with the page it lies on.
            const double kx = double(drawRect.Right) / info.ScreenPageWidth;
            const double ky = double(drawRect.Bottom) / info.ScreenPageHeight;
            const auto screen = [](qint32 mm) {
                return RMConvertFromMMThousandths(mm, TRMUnitType::rmutScreenPixels);
            };
            const int left = RoundPixels((picture->Left + screen(page->mmMarginLeft)) * kx);
            const int top = RoundPixels((picture->Top + screen(page->mmMarginTop)) * ky);
            printer->Canvas()->StretchDraw(platform::TRect{left, top, left + RoundPixels(picture->Width * kx),
                                                           top + RoundPixels(picture->Height * ky)},
                                           picture->Picture().Graphic());
        }
        page->Draw(this, printer->Canvas(), drawRect);
        page->RemoveCachePage();
        page->PrinterInfo = previousInfo;
        DoProgress(index + 1, true);
        platform::ProcessMessages();
    };
    const auto endPrintPage = [&](int index) {
        if (!OnEndPrintPage)
            return;
        bool newJob = false;
        OnEndPrintPage(index, newJob);
        if (newJob)
            printer->NewJob();
    };

    const int count = pages->Count();
    if (collate) {
        for (int copy = 0; copy < copies && !Terminated(); ++copy)
            for (int i = 0; i < count && !Terminated(); ++i)
                if (selected(i + 1)) {
                    printPage(i);
                    endPrintPage(i);
                }
    } else {
        for (int i = 0; i < count && !Terminated(); ++i)
            if (selected(i + 1)) {
                for (int copy = 0; copy < copies && !Terminated(); ++copy)
                    printPage(i);
                endPrintPage(i);
            }
    }
}

// --- exporting --------------------------------------------------------------------

namespace {

// A page goes to a file only on paper the page builder would take: a
// template's paper of no size, or of a negative one, is refused as such,
// and paper past the longest side as too long, before any file is made of
// it.
void CheckExportedPaper(const TRMEndPage& page, int index)
{
    // The paper as the page holds it, in tenths of a millimetre; the size in
    // pixels where a prepared report gives none.
    const qint32 screenWidth = page.PrinterInfo.ScreenPageWidth;
    const qint32 screenHeight = page.PrinterInfo.ScreenPageHeight;
    const double width = page.PageWidth != 0 ? page.PageWidth / 10.0 : screenWidth * 25.4 / 96;
    const double height = page.PageHeight != 0 ? page.PageHeight / 10.0 : screenHeight * 25.4 / 96;
    constexpr double longest = platform::MaxPaperSideMillimetres;
    // As the page holds it, to the tenth: paper a tenth past the limit is
    // not said to be the limit itself.
    const auto mm = [](double v) { return platform::FormatFloat(QStringLiteral("0.#"), v); };
    if (width > longest || height > longest || screenWidth * 25.4 / 96 > longest || screenHeight * 25.4 / 96 > longest)
        throw platform::Exception(QStringLiteral("第 %1 页的纸张 %2 × %3 毫米超过了每边 %4 毫米的上限，不能导出")
                                      .arg(index + 1)
                                      .arg(mm(width), mm(height), mm(longest)));
    if (width <= 0 || height <= 0 || screenWidth <= 0 || screenHeight <= 0)
        throw platform::Exception(
            QStringLiteral("第 %1 页的纸张大小 %2 × %3 毫米无效，不能导出").arg(index + 1).arg(mm(width), mm(height)));
}

} // namespace

void TRMReport::ExportTo(TRMExportFilter* filter, const QString& fileName)
{
    if (!canExport_ || filter == nullptr)
        return;
    docMode_ = TRMDocMode::rmdmPreviewing;
    currentFilter_ = filter;
    filter->FileName = fileName;
    filter->SetParentReport(this);
    SetTerminated(false);
    std::unique_ptr<TOutputProgress> progress;
    std::unique_ptr<platform::TSaveFileStream> file;
    bool completed = false;
    QString target = fileName;
    {
        const platform::TScopeExit finish([&] {
            filter->ExportStream = nullptr;
            currentFilter_ = nullptr;
            progress.reset();
            // The file takes its target's place only when every page went
            // out; a failed or cancelled export leaves the old file.
            if (file && completed)
                file->Commit();
            file.reset();
        });
        bool go = true;
        if (filter->OnBeforeExport)
            filter->OnBeforeExport(filter->FileName, go);
        if (!go || EndPages()->Count() == 0 || filter->ShowModal() != 1)
            return;
        TRMEndPages* pages = EndPages();
        filter->SetPagecount(pages->Count());
        target = filter->FileName;
        MasterReport()->TotalPages = pages->Count();
        if (showProgress_)
            progress = std::make_unique<TOutputProgress>(*this, 47205);
        if (filter->CreateFile) {
            file = std::make_unique<platform::TSaveFileStream>(target);
            filter->ExportStream = file.get();
        }
        filter->OnBeginDoc();
        try {
            for (int i = 0; i < pages->Count() && !Terminated(); ++i) {
                platform::ProcessMessages();
                if (!filter->ExportPageList().IsEmpty() && !filter->ExportPageList().Contains(i + 1))
                    continue;
                DoProgress(i + 1, true);
                TRMEndPage* page = pages->Pages(i);
                CheckExportedPaper(*page, i);
                filter->OnBeginPage();
                const bool wasLoaded = page->Page() != nullptr;
                if (!wasLoaded)
                    page->StreamToObjects(this, false);
                filter->OnExportPage(page);
                if (!wasLoaded)
                    page->RemoveCachePage();
                filter->OnEndPage();
            }
        } catch (...) {
            // The filter closes what it opened; the page's failure is the one
            // the caller hears of.
            try {
                filter->OnEndDoc();
            } catch (...) {
            }
            throw;
        }
        filter->OnEndDoc();
        completed = !Terminated();
    }
    if (!completed)
        return;
    if (filter->OnAfterExport) {
        platform::ProcessMessages();
        filter->OnAfterExport(target);
    }
    if (OnAfterExportReport)
        OnAfterExportReport(target);
}

// --- the filter at work -------------------------------------------------------------

void TRMReport::ExportText(platform::TRect& drawRect, int x, int y, const QString& text, TRMView* view)
{
    if (currentFilter_ != nullptr)
        currentFilter_->OnText(drawRect, x, y, text, view);
}

} // namespace zivurozuzidev
