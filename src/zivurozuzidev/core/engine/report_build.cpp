// Building a report: PrepareReport runs its passes over a kept copy of the
// definition, each pass (BuildPass) starts the script and builds every page
// into the master report's prepared pages; progress goes to the OnProgress
// handler, the preview showing the build or the progress window.
#include "zivurozuzidev/core/model/report.h"

#include "platform/graphics/raster_images.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/process.h"
#include "platform/runtime/scope_guards.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/preview_services.h"
#include "zivurozuzidev/core/engine/progress_form.h"
#include "zivurozuzidev/core/scripting/report_scripting.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/script/interpreter_errors.h"
#include "zivurozuzidev/script/interpreter_program.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zivurozuzidev {

using platform::Variant;

namespace {

// A cross band or a child sub-report writes into pages already built, so a
// definition holding one builds its pages uncompressed.
bool NeedsUncompressedPages(TRMPages& pages)
{
    for (int i = 0; i < pages.Count(); ++i) {
        TRMCustomPage* page = pages.Pages(i);
        if (auto* reportPage = platform::DownCast<TRMReportPage>(page))
            reportPage->IsSubReportPage = false;
        for (int j = 0; j < page->Count(); ++j) {
            auto* view = platform::DownCast<TRMView>(page->Objects(j));
            if (view == nullptr)
                continue;
            if (view->IsCrossBand() || view->PreventsPageCompression())
                return true;
            if (auto* subReport = platform::DownCast<TRMSubReportView>(view);
                subReport != nullptr && subReport->SubReportType() == TRMSubReportType::rmstChild)
                return true;
        }
    }
    return false;
}

// Whether a kept definition names the total page count anywhere: in an
// object's text, a grid cell or the script. Texts are kept as UTF-8 or as
// UTF-16, and names are compared without regard to case.
bool NamesTotalPages(const QByteArray& definition)
{
    static const QByteArray name = QByteArrayLiteral("_RM_TOTALPAGES");
    static const QByteArray wide = [] {
        QByteArray units;
        for (const char c : name)
            units.append(c).append('\0');
        return units;
    }();
    const QByteArray upper = definition.toUpper();
    return upper.contains(name) || upper.contains(wide);
}

bool HasReportPage(TRMPages& pages)
{
    for (int i = 0; i < pages.Count(); ++i)
        if (pages.Pages(i)->IsReportPage())
            return true;
    return false;
}

QString FailureText(const std::exception& failure)
{
    if (const auto* e = dynamic_cast<const platform::Exception*>(&failure))
        return e->Message();
    return QString::fromUtf8(failure.what());
}

void CallReportMethod(const platform::TMethod& method, TRMReport* report)
{
    if (!method.Assigned())
        return;
    std::vector<Variant> args{Variant::FromObject(report)};
    method.Invoke(args);
}

} // namespace

void TRMReport::ProcessBuildMessages()
{
    // The program is ending (a script asked for it): the build stops at once.
    if (platform::Terminated())
        masterReport_->SetTerminated(true);
    if (messagePump_.isValid() && messagePump_.elapsed() < 10)
        return;
    messagePump_.start();
    platform::ProcessMessages();
}

// --- the driver --------------------------------------------------------------

bool TRMReport::PrepareReport()
{
    if (busy_)
        return false;
    busy_ = true;
    // The pictures a build reads (files and blob fields named per record)
    // are one load, so that many costly files cannot each spend a file's
    // allowance.
    const platform::TJpegDecodeBudget pictures;
    // What the build's scripts make and leave behind goes with the build
    // (the definition they worked on is reloaded afterwards); a later
    // script that still names such an object finds its handle stale.
    const platform::TScopeExit freeMade([mark = ZsScriptObjectsMark()] { ZsFreeScriptObjectsSince(mark); });
    const TRMCompressionLevel savedLevel = compressLevel_;
    if (preview_ != nullptr)
        CurPreview = nullptr;
    if (anchorList_)
        anchorList_->Clear();

    masterReport_ = this;
    CurrentBand = nullptr;
    CurrentPage = nullptr;
    CurrentView = nullptr;
    ClearError();
    SetTerminated(false);
    Flag_PrintBackGroundPicture = true;
    Flag_TableEmpty = false;
    Flag_TableEmpty2 = false;
    parser_->SetInScript(false);
    const double now = platform::Now();
    CurrentDateTime = now;
    CurrentDate = std::floor(now);
    CurrentTime = now - CurrentDate;
    if (!printerName_.isEmpty())
        SetPrinterName(printerName_);
    AppendFlag = false;
    PageNo = 0;
    StartPageNo = 0;
    endPages_->Clear();

    std::unique_ptr<TRMProgressForm> progress;
    if (!OnProgress && showProgress_) {
        progress = std::make_unique<TRMProgressForm>(nullptr);
        progress->Init(this, false);
        ProgressForm = progress.get();
    }
    auto forgetProgress = platform::TScopeExit([this] { ProgressForm = nullptr; });

    // The definitions go into streams before anything runs, so the reload
    // afterwards undoes what scripts and events changed.
    struct KeptDefinition {
        TRMReport* report;
        std::unique_ptr<platform::TMemoryStream> stream;
        QStringList loadErrors;
        QString loadErrorsFile;
    };
    std::vector<KeptDefinition> kept;
    try {
        for (TRMReport* report : KeptDefinitions()) {
            auto stream = std::make_unique<platform::TMemoryStream>();
            report->SaveToStream(*stream);
            kept.push_back({report, std::move(stream), report->loadErrors_, report->loadErrorsFile_});
            if (report != this && report->OnBeginDoc)
                report->OnBeginDoc(report);
        }

        // Dialog and data pages alone build nothing: the preview would stay
        // empty and an export write nothing, without a word.
        if (std::none_of(kept.begin(), kept.end(), [](const KeptDefinition& definition) {
                return HasReportPage(definition.report->Pages());
            }))
            throw platform::Exception(QStringLiteral("报表没有报表页，生成不出任何页。"));

        if (compressLevel_ != TRMCompressionLevel::rmzcNone && NeedsUncompressedPages(pages_))
            compressLevel_ = TRMCompressionLevel::rmzcNone;
        endPages_->SetStreamCompressed(compressLevel_ != TRMCompressionLevel::rmzcNone);
        endPages_->SetStreamCompressType(CompressType);

        if (OnBeginDoc)
            OnBeginDoc(this);
        masterReport_->PageNo = 0;
        masterReport_->AppendFlag = false;
        masterReport_->ClearError();
        // The page count a single pass gives is the one of the build
        // before, so a report that prints it builds in two passes.
        countsPages_ = std::any_of(kept.begin(), kept.end(), [](const KeptDefinition& definition) {
            return NamesTotalPages(definition.stream->Bytes());
        });
        const platform::TScopeExit counted([this] { countsPages_ = false; });
        const int passes = DoublePass() ? 2 : 1;
        for (int pass = 1; pass <= passes && !masterReport_->Terminated() && !masterReport_->ErrorFlag(); ++pass) {
            masterReport_->EndPages()->Clear();
            finalPass_ = pass == passes;
            BuildPass(pass == 1, finalPass_);
        }
        if (OnEndDoc)
            OnEndDoc(this);
    } catch (const std::exception& failure) {
        SetError(FailureText(failure));
        SetTerminated(true);
    }

    if (CurPreview != nullptr)
        CurPreview->BuildEnd(this, threadPrepareReport_);
    else if (preview_ != nullptr)
        preview_->BuildEnd(this, false);
    ProgressForm = nullptr;
    progress.reset();

    const bool hadError = errorFlag_;
    const QString message = errorMsg_;
    for (KeptDefinition& definition : kept) {
        TRMReport* report = definition.report;
        definition.stream->SetPosition(0);
        if (report != this && report->OnEndDoc)
            report->OnEndDoc(report);
        // The reload read the kept copy, not the file: the file's problems
        // stay on record so saving over it still asks first, and so do the
        // lines the build added (an event that could not be bound), once
        // each however many passes met them.
        QStringList lines = definition.loadErrors;
        for (const QString& line : report->loadErrors_)
            if (!lines.contains(line))
                lines.append(line);
        // What the build left in the definition (a large picture a view
        // loaded from its file) goes first: the reload would otherwise keep
        // a copy of it, against a refusal of the stream written above.
        report->Clear();
        report->LoadFromStream(*definition.stream);
        report->loadErrors_ = lines;
        report->loadErrorsFile_ = definition.loadErrorsFile;
    }
    kept.clear();
    errorFlag_ = hadError;
    errorMsg_ = message;

    OnScriptBeginReport = platform::TMethod();
    OnScriptEndReport = platform::TMethod();
    CurrentBand = nullptr;
    CurrentPage = nullptr;
    compressLevel_ = savedLevel;

    if (!errorFlag_) {
        if (pageCompositeMode_ == TRMCompositeMode::rmPagePerPage && endPages_->Count() > 0 && pages_.Count() > 1)
            InterleavePages();
        if (NotShowReport && threadPrepareReport_ && CurPreview != nullptr)
            CurPreview->AfterReportClose();
    } else if (showErrorMsg_) {
        platform::MessageBox(errorMsg_, RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
    }
    busy_ = false;
    return !errorFlag_;
}

void TRMReport::BuildPass(bool firstPass, bool finalPass)
{
    Flag_TableEmpty = false;
    Flag_TableEmpty2 = false;
    HookList.clear();
    CurrentBand = nullptr;
    CurrentPage = nullptr;
    LoadScriptEngine();
    inFirstPass_ = firstPass;
    try {
        if (firstPass)
            StartBuildScript();
        NotShowReport = false;
        CurrentBand = nullptr;
        CurrentPage = nullptr;
        platform::ProcessMessages();
        CanRebuild = true;
        ForgetPreparedFile();
        docMode_ = TRMDocMode::rmdmPreviewing;
        finalPass_ = finalPass;
        endPages_->Clear();
        PageNo = 0;
        dictionary_->ClearCaches();
        CallReportMethod(OnScriptBeginReport, this);

        if (CurPreview != nullptr)
            CurPreview->BuildBegin(this, threadPrepareReport_);
        else if (preview_ != nullptr)
            preview_->BuildBegin(this, false);

        SetUpProgressForm();
        BuildPages();
        masterReport_->TotalPages = masterReport_->EndPages()->Count();
        CallReportMethod(OnScriptEndReport, this);
    } catch (const std::exception& failure) {
        RecordPassFailure(failure);
    }
    HookList.clear();
}

void TRMReport::SetUpProgressForm()
{
    if ((CurPreview != nullptr && threadPrepareReport_) || OnProgress || !showProgress_ || ProgressForm == nullptr)
        return;
    QString caption = RMLoadStr(47203);
    if (!Title.isEmpty())
        caption += QStringLiteral(" - ") + Title;
    ProgressForm->SetCaption(caption);
    ProgressForm->FirstCaption = RMLoadStr(finalPass_ ? 47205 : 47204);
    ProgressForm->Label1->SetCaption(ProgressForm->FirstCaption + QStringLiteral("  1"));
    ProgressForm->Show();
}

void TRMReport::DoProgress(int pageNo, bool printing)
{
    if (OnProgress)
        OnProgress(pageNo);
    if (!printing && CurPreview != nullptr) {
        CurPreview->BuildProgress(this, pageNo, threadPrepareReport_);
    } else if (showProgress_ && !OnProgress && ProgressForm != nullptr) {
        QString text = ProgressForm->FirstCaption + QStringLiteral("  ") + QString::number(pageNo);
        if ((DoublePass() && finalPass_) || printing)
            text += QLatin1Char(' ') + RMLoadStr(47199) + QLatin1Char(' ') + QString::number(masterReport_->TotalPages);
        ProgressForm->Label1->SetCaption(text);
    }
    if (!printing && preview_ != nullptr)
        preview_->BuildProgress(this, pageNo, false);
    platform::ProcessMessages();
}

// --- the script of a build -------------------------------------------------

// The script's main block runs before the pages bind their events, unless
// it names the object-creation events (then it runs first and the pages bind
// at once) or LaterBuildEvents is off (the pages bind first). A one-line
// script is neither compiled nor run.
void TRMReport::StartBuildScript()
{
    TZsInterpreterProgram* program = ScriptEngine();
    // A script that never ends stops once the build is cancelled: every
    // statement serves pending messages (the Cancel button among them) and
    // checks the terminate flag.
    program->OnStatement = [this](platform::TObject*) {
        ProcessBuildMessages();
        if (Terminated() || masterReport_->Terminated())
            ZsRaiseError(zeUserBreak, -1);
    };
    const bool hasMainBlock = script_->Count() > 1;
    // Only a unit compiles. A bare main block ("begin … end.") runs as a
    // block, which closes with "end;" where a program's closes with "end.".
    const QString trimmed = script_->Text().trimmed();
    if (hasMainBlock && trimmed.startsWith(QLatin1String("unit"), Qt::CaseInsensitive)) {
        program->Compile();
    } else if (hasMainBlock && trimmed.endsWith(QLatin1Char('.')) &&
               (trimmed.startsWith(QLatin1String("begin"), Qt::CaseInsensitive) ||
                trimmed.startsWith(QLatin1String("var"), Qt::CaseInsensitive))) {
        QString block = script_->Text();
        block[block.lastIndexOf(QLatin1Char('.'))] = QLatin1Char(';');
        program->Pas().SetText(block);
    }
    const QString upper = script_->Text().toUpper();
    // Only the first pass runs this: the pages prepare their objects once.
    const auto bindAll = [this] {
        for (int i = 0; i < pages_.Count(); ++i)
            pages_.Pages(i)->PrepareObjects();
    };
    bindEventsLater_ = false;
    if (upper.contains(QLatin1String(".ONBEFORECREATEOBJECTS")) ||
        upper.contains(QLatin1String(".ONAFTERCREATEOBJECTS"))) {
        if (hasMainBlock)
            program->Run();
        bindAll();
    } else if (!laterBuildEvents_) {
        bindAll();
        if (hasMainBlock)
            program->Run();
    } else {
        if (hasMainBlock)
            program->Run();
        bindEventsLater_ = true;
    }
}

// A page prepares its objects once, in the first pass; a later pass finds
// them made and only binds their events again.
void TRMReport::BindScriptEventsOf(TRMCustomPage* page)
{
    if (inFirstPass_)
        page->PrepareObjects();
    else
        page->BindAllScriptEvents();
}

// A failure inside a pass stops the build. A script's own error, or the
// program's last one, becomes the message; any other failure keeps the
// message there is, or gives its own text when there is none. A cancel that
// reached a running script is no error.
void TRMReport::RecordPassFailure(const std::exception& failure)
{
    SetTerminated(true);
    const bool wasTerminated = masterReport_->Terminated();
    masterReport_->SetTerminated(true);
    if (const auto* error = dynamic_cast<const EZsInterpreterError*>(&failure);
        error != nullptr && error->ErrCode() == zeUserBreak && wasTerminated)
        return;
    QString message = masterReport_->ErrorMsg();
    if (!RMScriptErrorText(failure, *ScriptEngine(), message) && message.isEmpty())
        message = FailureText(failure);
    masterReport_->SetError(message);
}

// --- building the pages ------------------------------------------------------

void TRMReport::BuildPages()
{
    TRMReport* master = masterReport_;
    const bool multiple = dataset_ != nullptr && reportType_ == TRMReportType::rmrtMultiple;
    const auto reportPageAt = [this](int index) { return platform::DownCast<TRMReportPage>(pages_.Pages(index)); };
    const auto unprepare = platform::TScopeExit([this, multiple, &reportPageAt] {
        for (int i = 0; i < pages_.Count(); ++i)
            if (TRMReportPage* page = reportPageAt(i); page != nullptr && !page->IsNonReportPage())
                page->UnpreparePage();
        for (int i = 0; i < pages_.Count(); ++i)
            if (reportPageAt(i) == nullptr || pages_.Pages(i)->IsNonReportPage())
                pages_.Pages(i)->UnpreparePage();
        if (multiple)
            dataset_->Exit();
    });
    if (multiple) {
        dataset_->Init();
        dataset_->First();
    }
    if (!finalPass_) {
        HookList.clear();
        NotShowReport = false;
        for (int i = 0; i < pages_.Count(); ++i)
            if (TRMReportPage* page = reportPageAt(i))
                page->IsSubReportPage = false;
    }
    for (int i = 0; i < pages_.Count(); ++i)
        if (TRMReportPage* page = reportPageAt(i))
            page->ParentReportPage = nullptr;

    const auto prepare = [this](TRMCustomPage* page) {
        if (bindEventsLater_)
            BindScriptEventsOf(page);
        page->PreparePage();
    };
    for (int i = 0; i < pages_.Count(); ++i) {
        TRMCustomPage* page = pages_.Pages(i);
        if (!page->IsNonReportPage())
            continue;
        prepare(page);
        if (NotShowReport) {
            master->SetTerminated(true);
            break;
        }
    }
    if (NotShowReport)
        return;
    for (int i = 0; i < pages_.Count(); ++i)
        if (!pages_.Pages(i)->IsNonReportPage())
            prepare(pages_.Pages(i));
    if (!master->ErrorFlag())
        for (int i = 0; i < pages_.Count(); ++i)
            if (TRMReportPage* page = reportPageAt(i))
                page->PrepareCalcMemos();
    if (master->ErrorFlag())
        return;

    int lastReportPage = -1;
    for (int i = 0; i < pages_.Count(); ++i)
        if (pages_.Pages(i)->IsReportPage())
            lastReportPage = i;
    do {
        DoProgress(master->PageNo + 1, false);
        for (int i = 0; i < pages_.Count() && !master->Terminated(); ++i) {
            TRMCustomPage* custom = pages_.Pages(i);
            CurrentPage = custom;
            TRMReportPage* page = reportPageAt(i);
            if (page != nullptr) {
                page->PageNumber = i + 1;
                page->CurrentEndPages = nullptr;
            }
            if (!custom->Visible() && custom->OnActivate.Assigned())
                custom->RunOnActivate();
            if (page == nullptr || !page->Visible() || page->IsSubReportPage || !page->IsReportPage())
                continue;
            master->EndPages()->AddbkPicture(page->spMargin(pmBackGroundLeft), page->spMargin(pmBackGroundTop),
                                             page->bkPictureWidth, page->bkPictureHeight, &page->BackPicture());
            page->CurrentEndPages = master->EndPages();
            page->StartPageNo = master->PageNo;
            if (page->ResetPageNo())
                master->StartPageNo = master->PageNo;
            page->PrintChildTypeSubReportPage = false;
            page->BuildPage();

            TRMReportPage* next = nullptr;
            for (int k = i + 1; k < pages_.Count() && next == nullptr; ++k)
                if (pages_.Pages(k)->IsReportPage())
                    next = reportPageAt(k);
            if ((master != this && i == lastReportPage) || (next != nullptr && next->PrintToPrevPage())) {
                --master->PageNo;
                master->AppendFlag = true;
            } else {
                master->AppendFlag = false;
                master->PageNo = master->EndPages()->Count();
            }
            DoProgress(master->PageNo, false);
            if (master->AppendFlag && master->CurPreview != nullptr)
                master->CurPreview->NeedRepaint = true;
        }
        if (multiple)
            dataset_->Next();
    } while (multiple && !master->Terminated() && !dataset_->Eof());

    TRMEndPages* endPages = master->EndPages();
    if (endPages->Count() == 0)
        return;
    TRMEndPage* lastEndPage = endPages->Pages(endPages->Count() - 1);
    if (master == this)
        lastEndPage->CompressStream();
    if (AutoSetPageLength())
        ApplyAutoPageLength();
    if (TRMReportPage* last = lastReportPage >= 0 ? reportPageAt(lastReportPage) : nullptr;
        last != nullptr && (last->AutoHCenter() || last->AutoVCenter())) {
        last->CenterEndPage(lastEndPage);
        if (master->CurPreview != nullptr)
            master->CurPreview->NeedRepaint = true;
    }
}

void TRMReport::ApplyAutoPageLength()
{
    TRMEndPages* endPages = masterReport_->EndPages();
    TRMEndPage* last = endPages->Pages(endPages->Count() - 1);
    last->StreamToObjects(this, false);
    const auto release = platform::TScopeExit([last] { last->RemoveCachePage(); });
    last->mmMarginBottom = 0;
    last->PageSize = 256;
    int bottom = 0;
    if (TRMReportPage* page = last->Page())
        for (int i = 0; i < page->Count(); ++i)
            if (auto* view = platform::DownCast<TRMView>(page->Objects(i)))
                bottom = std::max(bottom, view->spTop() + view->spHeight());
    const int screenHeight = bottom + last->spMargin(1) + IncPageLength + 2;
    last->PrinterInfo.ScreenPageHeight = screenHeight;
    last->PageHeight = RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, screenHeight) / 100;
}

// Page k of every definition page in turn, definition pages in order; one
// that has run out of pages drops out.
void TRMReport::InterleavePages()
{
    std::map<int, std::vector<TRMEndPage*>> byDefinition;
    for (int i = 0; i < endPages_->Count(); ++i)
        byDefinition[endPages_->Pages(i)->PageNumber].push_back(endPages_->Pages(i));
    std::vector<TRMEndPage*> order;
    for (size_t k = 0; order.size() < size_t(endPages_->Count()); ++k)
        for (const auto& [number, pages] : byDefinition)
            if (k < pages.size())
                order.push_back(pages[k]);
    for (int target = 0; target < int(order.size()); ++target) {
        int at = target;
        while (endPages_->Pages(at) != order[size_t(target)])
            ++at;
        if (at != target)
            endPages_->Exchange(target, at);
    }
}

} // namespace zivurozuzidev
