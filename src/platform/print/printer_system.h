#pragma once

#include <QByteArray>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;

// The print spooler as the report engines see it: which destinations exist,
// what each offers (papers, input slots, two-sided modes, resolution, printable
// margins), and jobs drawn page by page or sent as raw bytes. One implementation
// runs on Qt and libcups; tests use a recording fake.
namespace platform {

enum class TwoSidedMode { OneSided, LongEdge, ShortEdge };

struct PrinterPaper {
    QString name; // as the printer shows it
    QPageSize size; // exact size in millimetres or points
};

struct PrinterSlot {
    QString keyword; // the spooler's keyword ("auto", "Upper", "tray-1")
    QString name; // as the printer shows it
};

struct PrinterCapabilities {
    QList<PrinterPaper> papers;
    QList<PrinterSlot> inputSlots;
    QList<TwoSidedMode> twoSidedModes;
    int dpiX = 0; // 0 when the printer could not be asked
    int dpiY = 0;
    QPageSize defaultPaper;
    QPageLayout::Orientation defaultOrientation = QPageLayout::Portrait;
    QString defaultSlot; // keyword, empty when the printer names none
    TwoSidedMode defaultTwoSided = TwoSidedMode::OneSided;
    bool hasColor = true; // false for a printer that prints in black only
};

// What the spooler says of a destination's state, for a printer's status
// line: its description, whether it is idle, busy or stopped and why, and
// how many jobs wait or print on it.
struct PrinterStatus {
    enum class State { Unknown, Idle, Processing, Stopped };
    QString makeAndModel; // the driver the queue uses
    QString location;
    QString info; // the administrator's description
    State state = State::Unknown;
    // The spooler's reason keywords without their severity ending
    // ("media-empty", "paused"); "none" is left out.
    QStringList reasons;
    int jobs = 0; // not yet completed
};

// What one job applies to every sheet. A spooled job has one paper, slot and
// two-sided mode: callers start a new job when any of them changes. A job with
// a fileName writes one PDF instead, and there every page keeps its own size.
struct PrintJobSettings {
    QString title;
    QString inputSlot; // keyword; empty = the printer's default
    TwoSidedMode twoSided = TwoSidedMode::OneSided;
    int copies = 1;
    bool collate = false;
    QString fileName;
};

// One open job. Pages are drawn with the painter that BeginPage returns, in
// device pixels at the job's resolution, origin at the paper's corner.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    // Starts a page of the given layout; nullptr when the job cannot go on.
    virtual QPainter* BeginPage(const QPageLayout& layout) = 0;
    virtual void EndPage() = 0;
    // Closes the document and hands it over; false with ErrorText when the
    // file could not be written or the spooler refused it.
    virtual bool Finish() = 0;
    // Drops the job; nothing reaches the printer.
    virtual void Abort() = 0;
    virtual QString ErrorText() const = 0;
};

class PrinterSystem {
public:
    virtual ~PrinterSystem() = default;
    // Installed destinations in the spooler's order; empty without a spooler.
    virtual QList<QString> Destinations() const = 0;
    // The default destination's name, or empty.
    virtual QString DefaultDestination() const = 0;
    // What the destination offers; dpiX 0 when it is unknown.
    virtual PrinterCapabilities Capabilities(const QString& destination) const = 0;
    // The destination's state; everything empty and unknown for a
    // destination the spooler does not know or a spooler that tells nothing.
    virtual PrinterStatus PrinterInfo(const QString& destination) const;
    // The unprintable border of a paper on the destination, in millimetres.
    virtual QMarginsF PrintableMargins(const QString& destination, const QPageSize& paper,
                                       QPageLayout::Orientation orientation) const = 0;
    virtual std::unique_ptr<PrintJob> StartJob(const QString& destination, int dpi,
                                               const PrintJobSettings& settings) = 0;
    // Sends bytes unchanged as one raw job; false with errorText on refusal.
    virtual bool SubmitRawJob(const QString& destination, const QString& title, const QByteArray& data,
                              QString& errorText) = 0;
};

// The process-wide spooler on Qt and libcups.
PrinterSystem& SystemPrinters();

} // namespace platform
