/*
 * Answers questions about printers and prints through Qt and libcups. Qt supplies names, papers,
 * two-sided modes and margins, while the spooler is asked directly for state, waiting jobs and
 * input slots. A job is drawn by one painter that stays active across its pages and writes a PDF;
 * Finish either leaves that PDF as the output file or sends the temporary one through
 * SubmitDocument, which raw jobs use as well. Errors met while a job is set up are kept in it, so
 * they show at the first BeginPage and not at StartJob.
 */
#include "platform/print/printer_system.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/regular_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileDevice>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <algorithm>

namespace platform {

namespace {

// The spooler's destination list, freed with it.
class CupsDests {
public:
    // The member initializers have already set dests_ to null when the call fills it, and the
    // count returned is needed again to free the list.
    CupsDests() { count_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_); }
    ~CupsDests() { cupsFreeDests(count_, dests_); }
    CupsDests(const CupsDests&) = delete;
    CupsDests& operator=(const CupsDests&) = delete;
    cups_dest_t* Find(const QString& name) const
    {
        // The null instance asks for the plain queue. The result points into dests_, so it is
        // valid only as long as this object lives.
        return cupsGetDest(name.toUtf8().constData(), nullptr, count_, dests_);
    }

private:
    cups_dest_t* dests_ = nullptr;
    int count_ = 0;
};

// The state reasons of a destination's option text, each without the
// severity ending the spooler may give it.
QStringList StateReasons(const char* text)
{
    // The text "media-empty-error,none" gives the single entry "media-empty". A null text, from an
    // option the spooler did not send, becomes an empty string and so an empty list.
    QStringList reasons;
    for (QString reason : QString::fromUtf8(text).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        reason = reason.trimmed();
        for (const char* severity : {"-error", "-warning", "-report"})
            if (reason.endsWith(QLatin1String(severity))) {
                reason.chop(qsizetype(qstrlen(severity)));
                // One ending at most is taken off, so the rest of the keyword keeps its own
                // hyphens.
                break;
            }
        // Compared after the ending is gone, so "none-report" is dropped just as "none" is.
        if (!reason.isEmpty() && reason != QLatin1String("none"))
            reasons << reason;
    }
    return reasons;
}

PrinterStatus ReadPrinterStatus(const QString& destination)
{
    PrinterStatus status;
    CupsDests dests;
    cups_dest_t* dest = dests.Find(destination);
    // The untouched record already says unknown state, no texts and no jobs.
    if (!dest)
        return status;
    const auto option = [dest](const char* name) {
        return QString::fromUtf8(cupsGetOption(name, dest->num_options, dest->options));
    };
    status.makeAndModel = option("printer-make-and-model");
    status.location = option("printer-location");
    status.info = option("printer-info");
    // A missing option converts to 0, which matches no case and leaves the state Unknown.
    switch (option("printer-state").toInt()) {
    case IPP_PSTATE_IDLE: status.state = PrinterStatus::State::Idle; break;
    case IPP_PSTATE_PROCESSING: status.state = PrinterStatus::State::Processing; break;
    case IPP_PSTATE_STOPPED: status.state = PrinterStatus::State::Stopped; break;
    default: break;
    }
    status.reasons = StateReasons(cupsGetOption("printer-state-reasons", dest->num_options, dest->options));
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users, not just those of the current one.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, dest->name, 0, CUPS_WHICHJOBS_ACTIVE);
    // A failed query gives a negative count, which must neither reach status.jobs nor be used to
    // free a list.
    if (count > 0) {
        status.jobs = count;
        cupsFreeJobs(count, jobs);
    }
    return status;
}

struct DestInfoFree {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

void ReadInputSlots(const QString& destination, PrinterCapabilities& caps)
{
    CupsDests dests;
    cups_dest_t* dest = dests.Find(destination);
    if (!dest)
        return;
    // Declared after dests, so it is freed first, while the destination it was made from still
    // exists. The attributes found below belong to it and are not freed on their own.
    std::unique_ptr<cups_dinfo_t, DestInfoFree> info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest));
    if (!info)
        return;
    if (ipp_attribute_t* supported = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info.get(), CUPS_MEDIA_SOURCE)) {
        for (int i = 0; i < ippGetCount(supported); ++i) {
            const char* keyword = ippGetString(supported, i, nullptr);
            if (!keyword)
                continue;
            const char* shown = cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest, info.get(), CUPS_MEDIA_SOURCE, keyword);
            // A keyword the spooler has no readable name for is shown as it is.
            caps.inputSlots.append({QString::fromUtf8(keyword), QString::fromUtf8(shown ? shown : keyword)});
        }
    }
    if (ipp_attribute_t* def = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info.get(), CUPS_MEDIA_SOURCE)) {
        if (const char* keyword = ippGetString(def, 0, nullptr))
            caps.defaultSlot = QString::fromUtf8(keyword);
    }
}

TwoSidedMode FromDuplex(QPrinter::DuplexMode mode)
{
    // One-sided and automatic both end in the default branch, which is why Capabilities leaves
    // DuplexAuto out before it converts.
    switch (mode) {
    case QPrinter::DuplexLongSide: return TwoSidedMode::LongEdge;
    case QPrinter::DuplexShortSide: return TwoSidedMode::ShortEdge;
    default: return TwoSidedMode::OneSided;
    }
}

const char* SidesKeyword(TwoSidedMode mode)
{
    switch (mode) {
    // The names in these CUPS constants tell the page orientation: turning on the long edge suits
    // portrait pages, on the short edge landscape ones.
    case TwoSidedMode::LongEdge: return CUPS_SIDES_TWO_SIDED_PORTRAIT;
    case TwoSidedMode::ShortEdge: return CUPS_SIDES_TWO_SIDED_LANDSCAPE;
    case TwoSidedMode::OneSided: break;
    }
    return CUPS_SIDES_ONE_SIDED;
}

// The spooler's name of a paper: the standard key, else a custom size.
QByteArray MediaKeyword(const QPageSize& size)
{
    // A custom paper of 100 by 150 mm becomes "Custom.100x150mm"; a standard one uses its key,
    // such as "A4".
    if (size.id() != QPageSize::Custom)
        return size.key().toUtf8();
    const QSizeF mm = size.size(QPageSize::Millimeter);
    return QStringLiteral("Custom.%1x%2mm").arg(mm.width()).arg(mm.height()).toUtf8();
}

// The options of a job, freed with it.
class CupsOptions {
public:
    ~CupsOptions() { cupsFreeOptions(count_, options_); }
    void Add(const char* name, const QByteArray& value)
    {
        // The call may move the array and returns its new length, so both members must be updated
        // together. It copies name and value, so a temporary QByteArray may be passed.
        count_ = cupsAddOption(name, value.constData(), count_, &options_);
    }
    int Count() const { return count_; }
    cups_option_t* Options() const { return options_; }

private:
    int count_ = 0;
    cups_option_t* options_ = nullptr;
};

QString CupsError()
{
    // Holds the outcome of the latest CUPS request on this thread, so it must be read before
    // another request is made.
    return QString::fromUtf8(cupsLastErrorString());
}

// Creates a job and sends one document. The job is cancelled when the document
// does not get through, so a half-sent job never prints.
bool SubmitDocument(const QString& destination, const QString& title, const CupsOptions& options, const char* format,
                    QIODevice& data, QString& errorText)
{
    const QByteArray dest = destination.toUtf8();
    const QByteArray name = title.toUtf8();
    const int jobId =
        cupsCreateJob(CUPS_HTTP_DEFAULT, dest.constData(), name.constData(), options.Count(), options.Options());
    // Job numbers start at 1; with 0 no job exists and there is nothing to cancel.
    if (jobId == 0) {
        errorText = CupsError();
        return false;
    }
    // The last argument marks this as the job's final document, so the spooler does not wait for
    // more.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, dest.constData(), jobId, name.constData(), format, 1)
        != HTTP_STATUS_CONTINUE) {
        // The text is taken before the cancel, which is a request of its own and would replace it.
        errorText = CupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, dest.constData(), jobId, 0);
        return false;
    }
    bool written = true;
    while (written && !data.atEnd()) {
        const QByteArray chunk = data.read(64 * 1024);
        // An empty chunk before the end is a failed read; counting it as a failure also keeps the
        // loop from running forever. Data of 150 KB goes out as 64, 64 and 22 KB.
        written = !chunk.isEmpty()
            && cupsWriteRequestData(CUPS_HTTP_DEFAULT, chunk.constData(), size_t(chunk.size())) == HTTP_STATUS_CONTINUE;
    }
    // Called after a failed write too, to end the request on the connection before the cancel uses
    // it.
    cupsFinishDocument(CUPS_HTTP_DEFAULT, dest.constData());
    // The statuses up to this one are forms of success, such as a job accepted with some options
    // ignored or replaced, so they do not cancel it.
    if (!written || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        errorText = CupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, dest.constData(), jobId, 0);
        return false;
    }
    return true;
}

// Qt draws the pages as PDF: straight into the output file, or into an
// owner-only temporary file that Finish hands to the spooler.
class QtCupsJob : public PrintJob {
public:
    // Failures do not throw: they set error_, and every BeginPage then answers nullptr.
    QtCupsJob(QString destination, int dpi, PrintJobSettings settings)
        : destination_(std::move(destination)), settings_(std::move(settings)), printer_(QPrinter::HighResolution)
    {
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setResolution(dpi);
        printer_.setDocName(settings_.title);
        // Puts the painter's origin at the corner of the paper instead of the printable area, as
        // PrintJob promises.
        printer_.setFullPage(true);
        if (settings_.fileName.isEmpty()) {
            spool_ = std::make_unique<QTemporaryFile>();
            if (!spool_->open()) {
                error_ = spool_->errorString();
                return;
            }
            spool_->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // The PDF writer opens the file by name. The object in spool_ keeps the file alive and
            // removes it when the job is destroyed.
            printer_.setOutputFileName(spool_->fileName());
        } else {
            // The PDF writer's open of a FIFO would wait for a reader.
            try {
                CheckRegularFile(settings_.fileName, true);
            } catch (const Exception& e) {
                error_ = e.Message();
                return;
            }
            printer_.setOutputFileName(settings_.fileName);
        }
    }

    QPainter* BeginPage(const QPageLayout& layout) override
    {
        if (!error_.isEmpty())
            return nullptr;
        QPageLayout full = layout;
        // The minimum goes first, because a layout refuses margins below its minimum and would
        // keep the old ones.
        full.setMinimumMargins(QMarginsF());
        full.setMargins(QMarginsF());
        if (!painter_.isActive()) {
            // Only the first page's paper is kept for the spooler, which suits jobs of one paper;
            // in a file each page has its layout.
            media_ = layout.pageSize();
            printer_.setPageLayout(full);
            if (!painter_.begin(&printer_)) {
                error_ = QStringLiteral("Cannot write \"%1\"").arg(printer_.outputFileName());
                return nullptr;
            }
        } else {
            // The painter lives on from page to page: what the last page moved,
            // clipped or chose must not carry over, or every page would start
            // where the one before left the origin.
            painter_.restore();
            printer_.setPageLayout(full);
            if (!printer_.newPage()) {
                error_ = QStringLiteral("Cannot start a page");
                // Keeps save and restore paired, as Finish and Abort each restore once.
                painter_.save();
                return nullptr;
            }
        }
        // Marks the clean state that the next page, Finish or Abort goes back to.
        painter_.save();
        return &painter_;
    }

    // Nothing to do: a page is closed by the next newPage or by the end of the painter.
    void EndPage() override {}

    bool Finish() override
    {
        if (!painter_.isActive()) {
            if (error_.isEmpty())
                error_ = QStringLiteral("The job has no pages");
            return false;
        }
        painter_.restore();
        // Ending the painter completes the PDF, so this has to succeed before the file is sent.
        if (!painter_.end()) {
            error_ = QStringLiteral("Cannot write \"%1\"").arg(printer_.outputFileName());
            return false;
        }
        // For a file target the work is done; copies, sides and slot are options of the spooler
        // and do not apply.
        if (!spool_)
            return true;
        CupsOptions options;
        options.Add(CUPS_MEDIA, MediaKeyword(media_));
        options.Add(CUPS_SIDES, SidesKeyword(settings_.twoSided));
        options.Add(CUPS_COPIES, QByteArray::number(std::max(1, settings_.copies)));
        options.Add("Collate", settings_.collate ? "True" : "False");
        // Left out when empty, so that the printer's default slot stays in force.
        if (!settings_.inputSlot.isEmpty())
            options.Add(CUPS_MEDIA_SOURCE, settings_.inputSlot.toUtf8());
        QFile pdf(spool_->fileName());
        if (!pdf.open(QIODevice::ReadOnly)) {
            error_ = pdf.errorString();
            return false;
        }
        // error_ is handed in as the output text, so a refusal shows in ErrorText.
        return SubmitDocument(destination_, settings_.title, options, CUPS_FORMAT_PDF, pdf, error_);
    }

    void Abort() override
    {
        // No page was begun, or Finish has already ended the painter, so there is nothing to drop.
        if (!painter_.isActive())
            return;
        printer_.abort();
        painter_.restore();
        painter_.end();
        // Only a file this job began to write is taken away again.
        if (!spool_)
            QFile::remove(settings_.fileName);
    }

    QString ErrorText() const override { return error_; }

private:
    QString destination_;
    PrintJobSettings settings_;
    QPrinter printer_;
    // Declared after printer_ so that it is destroyed first; a painter must not outlive the device
    // it paints on.
    QPainter painter_;
    std::unique_ptr<QTemporaryFile> spool_;
    QPageSize media_;
    QString error_;
};

class QtCupsPrinterSystem : public PrinterSystem {
public:
    QList<QString> Destinations() const override { return QPrinterInfo::availablePrinterNames(); }

    QString DefaultDestination() const override { return QPrinterInfo::defaultPrinterName(); }

    PrinterCapabilities Capabilities(const QString& destination) const override
    {
        PrinterCapabilities caps;
        const QPrinterInfo info = QPrinterInfo::printerInfo(destination);
        // The resolution of 0 left in the record tells the caller that the printer is unknown.
        if (info.isNull())
            return caps;
        for (const QPageSize& size : info.supportedPageSizes())
            caps.papers.append({size.name(), size});
        for (QPrinter::DuplexMode mode : info.supportedDuplexModes()) {
            // Two Qt modes can map to the same one here, so repeats are skipped; the order of the
            // printer is kept.
            if (mode != QPrinter::DuplexAuto && !caps.twoSidedModes.contains(FromDuplex(mode)))
                caps.twoSidedModes.append(FromDuplex(mode));
        }
        caps.defaultPaper = info.defaultPageSize();
        caps.defaultTwoSided = FromDuplex(info.defaultDuplexMode());
        // A printer that names no colour modes is taken to print in colour.
        const QList<QPrinter::ColorMode> colorModes = info.supportedColorModes();
        caps.hasColor = colorModes.isEmpty() || colorModes.contains(QPrinter::Color);
        const QPrinter printer(info, QPrinter::HighResolution);
        caps.dpiX = caps.dpiY = printer.resolution();
        caps.defaultOrientation = printer.pageLayout().orientation();
        ReadInputSlots(destination, caps);
        return caps;
    }

    PrinterStatus PrinterInfo(const QString& destination) const override { return ReadPrinterStatus(destination); }

    QMarginsF PrintableMargins(const QString& destination, const QPageSize& paper,
                               QPageLayout::Orientation orientation) const override
    {
        QPrinter printer(QPrinterInfo::printerInfo(destination), QPrinter::HighResolution);
        printer.setPageSize(paper);
        printer.setPageOrientation(orientation);
        // Read only after paper and orientation are set, since the margins depend on both. The
        // units are then switched, because minimumMargins answers in the layout's own units.
        QPageLayout layout = printer.pageLayout();
        layout.setUnits(QPageLayout::Millimeter);
        return layout.minimumMargins();
    }

    std::unique_ptr<PrintJob> StartJob(const QString& destination, int dpi, const PrintJobSettings& settings) override
    {
        return std::make_unique<QtCupsJob>(destination, dpi, settings);
    }

    bool SubmitRawJob(const QString& destination, const QString& title, const QByteArray& data,
                      QString& errorText) override
    {
        // QBuffer wants a pointer to a modifiable array. The copy shares its data and costs
        // little.
        QByteArray bytes = data;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return SubmitDocument(destination, title, CupsOptions(), CUPS_FORMAT_RAW, buffer, errorText);
    }
};

} // namespace

PrinterStatus PrinterSystem::PrinterInfo(const QString&) const
{
    // Serves implementations that have no state to tell, so they need not override it.
    return {};
}

PrinterSystem& SystemPrinters()
{
    // Made on the first call, which C++ keeps to one thread, and then shared by all callers until
    // the program ends.
    static QtCupsPrinterSystem system;
    return system;
}

} // namespace platform
