#pragma once

#include "platform/print/printer_system.h"

#include <QList>
#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QPainter;

// What both report engines' printers keep of a printer between jobs: the
// device-mode record in the platform's numbers, the splitting of a document
// into spooled jobs, and the printer's properties dialog.
namespace platform {

// What the next job asks of the printer. Paper length and width are tenths
// of a millimetre, portrait, and set for papers outside the printer's list
// only. Tray and two-sided numbers are those of paper_table.h.
struct TDeviceMode {
    int dmPaperSize = 0;
    int dmPaperLength = 0;
    int dmPaperWidth = 0;
    QPageLayout::Orientation dmOrientation = QPageLayout::Portrait;
    int dmCopies = 1;
    int dmDefaultSource = 7;
    int dmDuplex = 1;
    bool dmCollate = false;
    bool dmColor = true;

    // Modes that one spooled job can carry: same paper, orientation, tray,
    // two-sided mode, copies and collation.
    bool SameJob(const TDeviceMode& other) const;
};

// One document on a destination as a run of spooled jobs: a page whose mode
// cannot join the open job ends that job and starts the next under the same
// settings. A document printed to a file stays one job, in which every page
// keeps its own size.
class TSpooledDocument {
public:
    TSpooledDocument(PrinterSystem& system, QString destination, int dpi);
    ~TSpooledDocument();
    TSpooledDocument(const TSpooledDocument&) = delete;
    TSpooledDocument& operator=(const TSpooledDocument&) = delete;

    // The painter of the new page, in device pixels from the paper's corner;
    // nullptr with ErrorText when the job cannot go on.
    QPainter* BeginPage(const TDeviceMode& mode, const QPageLayout& layout, const PrintJobSettings& settings);
    void EndPage();
    // Hands the open job over, so the next page starts another; a document
    // printed to a file stays one job. A refusal shows in ErrorText.
    void EndJob();
    // Hands the open job over; false with ErrorText when it was refused.
    bool Finish();
    // Drops the open job; nothing of it reaches the printer.
    void Abort();
    bool PageOpen() const { return pageOpen_; }
    const QString& ErrorText() const { return error_; }

private:
    bool FinishJob();

    PrinterSystem& system_;
    QString destination_;
    int dpi_;
    std::unique_ptr<PrintJob> job_;
    TDeviceMode jobMode_;
    bool toFile_ = false;
    bool pageOpen_ = false;
    QString error_;
};

// The choices of a printer's properties dialog: its trays and two-sided
// modes (numbers with the names shown) and the ones selected.
struct TPrinterProperties {
    QString printerName;
    QString trayCaption, twoSidedCaption, okCaption, cancelCaption;
    QList<std::pair<QString, int>> trays;
    QList<std::pair<QString, int>> twoSidedModes;
    int tray = 0;
    int twoSided = 1;
};

// Shows the dialog ("PrinterPropertiesDialog", lists "BinCB" and "DuplexCB",
// buttons "OkB" and "CancelB") through exec, which runs it modally and answers
// its result. True on OK, with the choices written back.
bool ExecPrinterProperties(TPrinterProperties& properties, const std::function<int(QDialog&)>& exec);

} // namespace platform
