#pragma once

#include "platform/graphics/canvas.h"
#include "platform/print/print_jobs.h"
#include "platform/print/printer_system.h"
#include "vizadivive/model/components/pages.h"

#include <QByteArray>
#include <QList>
#include <QPageSize>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QDialog;
class QPainter;
class QUrl;

// The printers the VizaDivive side prints on: the installed destinations of
// the spooler, each with its papers, trays, resolution and unprintable margins
// in the platform's numbers, and a virtual printer when none is installed.
namespace vizadivive {

class TfrxCustomPrinter;

// The modal windows of printing, and the links a click on a prepared page
// opens, in one place, so that tests answer them instead of a user. Message
// boxes go through the model's prompts and the file dialog through the
// platform's.
class TfrxPrintPrompts {
public:
    virtual ~TfrxPrintPrompts() = default;
    // Runs the dialog modally; QDialog::Accepted or QDialog::Rejected.
    virtual int ExecDialog(QDialog& dialog);
    // Hands a link to the system's handler for its scheme.
    virtual void OpenUrl(const QUrl& url);
};

// The installed prompts, or the default that shows the windows.
TfrxPrintPrompts& frxPrintPrompts();
// Installs prompts, which must outlive their installation; nullptr puts the
// default back.
void frxSetPrintPrompts(TfrxPrintPrompts* prompts);

// The canvas pages are drawn on; text is sized for the printer's resolution.
class TfrxPrinterCanvas : public platform::TCanvas {
public:
    explicit TfrxPrinterCanvas(TfrxCustomPrinter* printer) : FPrinter(printer) {}
    TfrxCustomPrinter* Printer() const { return FPrinter; }

private:
    TfrxCustomPrinter* FPrinter;
};

// A name with its number, as the paper and tray lists hold them.
struct TfrxPrinterItem {
    QString name;
    int number;
};

// What the next job asks of the printer, in the platform's numbers.
using TfrxDeviceMode = platform::TDeviceMode;

class TfrxCustomPrinter {
public:
    TfrxCustomPrinter(const QString& AName, const QString& APort);
    virtual ~TfrxCustomPrinter();
    TfrxCustomPrinter(const TfrxCustomPrinter&) = delete;
    TfrxCustomPrinter& operator=(const TfrxCustomPrinter&) = delete;

    virtual void Init() = 0;
    virtual void Abort() = 0;
    virtual void BeginDoc() = 0;
    virtual void BeginPage() = 0;
    virtual void BeginRAWDoc() = 0;
    // False with LastError when the job could not be written or was refused.
    virtual bool EndDoc() = 0;
    virtual void EndPage() = 0;
    virtual bool EndRAWDoc() = 0;
    virtual void WriteRAWDoc(const QByteArray& buf) = 0;
    virtual void SetViewParams(int APaperSize, double APaperWidth, double APaperHeight,
                               TPrinterOrientation AOrientation) = 0;
    virtual void SetPrintParams(int APaperSize, double APaperWidth, double APaperHeight,
                                TPrinterOrientation AOrientation, int ABin, int ADuplex, int ACopies) = 0;
    virtual void PropertiesDlg() = 0;

    int BinIndex(int ABin) const;
    int PaperIndex(int APaper) const;
    int BinNameToNumber(const QString& ABin) const;
    int PaperNameToNumber(const QString& APaper) const;

    const QList<TfrxPrinterItem>& Bins() const { return FBins; }
    const QList<TfrxPrinterItem>& Papers() const { return FPapers; }
    QStringList BinNames() const;
    QStringList PaperNames() const;
    TfrxPrinterCanvas* Canvas() const { return FCanvas.get(); }
    TPrinterOrientation DefOrientation() const { return FDefOrientation; }
    int DefPaper() const { return FDefPaper; }
    double DefPaperWidth() const { return FDefPaperWidth; }
    double DefPaperHeight() const { return FDefPaperHeight; }
    int DefBin() const { return FDefBin; }
    int DefDuplex() const { return FDefDuplex; }
    int Bin() const { return FBin; }
    int Duplex() const { return FDuplex; }
    QPoint DPI() const { return FDPI; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }
    bool Initialized() const { return FInitialized; }
    const QString& Name() const { return FName; }
    int Paper() const { return FPaper; }
    double PaperWidth() const { return FPaperWidth; }
    double PaperHeight() const { return FPaperHeight; }
    double LeftMargin() const { return FLeftMargin; }
    double TopMargin() const { return FTopMargin; }
    double RightMargin() const { return FRightMargin; }
    double BottomMargin() const { return FBottomMargin; }
    TPrinterOrientation Orientation() const { return FOrientation; }
    const QString& Port() const { return FPort; }
    bool Printing() const { return FPrinting; }
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }
    const QString& LastError() const { return FLastError; }

protected:
    int FBin = -1;
    int FDuplex = -1;
    QList<TfrxPrinterItem> FBins;
    std::unique_ptr<TfrxPrinterCanvas> FCanvas;
    TPrinterOrientation FDefOrientation = poPortrait;
    int FDefPaper = 0;
    double FDefPaperHeight = 0;
    double FDefPaperWidth = 0;
    int FDefDuplex = 1;
    int FDefBin = 7;
    QPoint FDPI;
    QString FFileName;
    bool FInitialized = false;
    QString FName;
    int FPaper = 0;
    QList<TfrxPrinterItem> FPapers;
    double FPaperHeight = 0;
    double FPaperWidth = 0;
    double FLeftMargin = 0;
    double FTopMargin = 0;
    double FRightMargin = 0;
    double FBottomMargin = 0;
    TPrinterOrientation FOrientation = poPortrait;
    QString FPort;
    bool FPrinting = false;
    QString FTitle;
    QString FLastError;

    // The job of a printer that draws its pages through the platform's
    // spooler, and the steps every such printer takes with it.
    std::unique_ptr<platform::TSpooledDocument> FDocument;
    // Draws the pages on the painter the job opened for one, with the
    // origin at the corner of the printable area as on a spooler's device;
    // without a painter, LastError says why.
    void DrawOn(QPainter* painter);
    void EndSpooledPage();
    // Ends the job; false with LastError when it could not be written.
    bool FinishSpooledDocument();
    void AbortSpooledDocument();
};

// A destination of the spooler. Jobs are drawn as PDF; a change of paper,
// orientation, tray, two-sided mode or copies between pages ends the job and
// starts the next under the same title, since a spooled job has one of each.
// Printing to a file makes one PDF in which every page keeps its size.
class TfrxPrinter : public TfrxCustomPrinter {
public:
    TfrxPrinter(platform::PrinterSystem& system, const QString& AName, const QString& APort);
    ~TfrxPrinter() override;

    void Init() override;
    void Abort() override;
    void BeginDoc() override;
    void BeginPage() override;
    void BeginRAWDoc() override;
    bool EndDoc() override;
    void EndPage() override;
    bool EndRAWDoc() override;
    void WriteRAWDoc(const QByteArray& buf) override;
    void SetViewParams(int APaperSize, double APaperWidth, double APaperHeight,
                       TPrinterOrientation AOrientation) override;
    void SetPrintParams(int APaperSize, double APaperWidth, double APaperHeight, TPrinterOrientation AOrientation,
                        int ABin, int ADuplex, int ACopies) override;
    // Lists the printer's trays and two-sided modes; what the user confirms
    // goes to ApplyProperties.
    void PropertiesDlg() override;
    // What the printer's properties dialog confirmed: the tray becomes the
    // chosen and default tray, the two-sided number the chosen one (-1: unchanged).
    void ApplyProperties(int ABin, int ADuplex);

    const TfrxDeviceMode& DeviceMode() const { return FMode; }

private:
    QPageSize ModePageSize() const;
    QPageLayout ModeLayout() const;
    bool UpdateDeviceCaps();
    void SetViewMode(int APaperSize, TPrinterOrientation AOrientation);
    platform::PrintJobSettings JobSettings() const;

    platform::PrinterSystem& FSystem;
    TfrxDeviceMode FMode;
    QList<QPageSize> FPaperSizes; // beside FPapers, after the custom entry
    QList<QString> FSlotKeywords; // beside FBins, after the default entry
    QList<int> FDuplexModes; // the two-sided numbers the printer offers
    QByteArray FRawData;
};

// Stands in when no printer is installed, so that pages can still be
// measured; a job given a file name is drawn into that file as a PDF by the
// platform's printer, so a machine without printers can still print to a
// file.
class TfrxVirtualPrinter : public TfrxCustomPrinter {
public:
    TfrxVirtualPrinter(platform::PrinterSystem& system, const QString& AName, const QString& APort);
    ~TfrxVirtualPrinter() override;

    void Init() override;
    void Abort() override;
    void BeginDoc() override;
    void BeginPage() override;
    void BeginRAWDoc() override {}
    bool EndDoc() override;
    void EndPage() override;
    bool EndRAWDoc() override { return true; }
    void WriteRAWDoc(const QByteArray&) override {}
    void PropertiesDlg() override {}
    void SetViewParams(int APaperSize, double APaperWidth, double APaperHeight,
                       TPrinterOrientation AOrientation) override;
    void SetPrintParams(int APaperSize, double APaperWidth, double APaperHeight, TPrinterOrientation AOrientation,
                        int ABin, int ADuplex, int ACopies) override;

private:
    platform::PrinterSystem& FSystem;
    int FCopies = 1;
};

class TfrxPrinters {
public:
    explicit TfrxPrinters(platform::PrinterSystem& system);
    ~TfrxPrinters();
    TfrxPrinters(const TfrxPrinters&) = delete;
    TfrxPrinters& operator=(const TfrxPrinters&) = delete;

    void Clear();
    void FillPrinters();
    int IndexOf(const QString& AName) const;
    TfrxCustomPrinter* Items(int Index) const;
    TfrxCustomPrinter* Printer() const { return Items(FPrinterIndex); }
    int PrinterIndex() const { return FPrinterIndex; }
    void SetPrinterIndex(int Value);
    const QStringList& Printers() const { return FPrinters; }
    bool HasPhysicalPrinters() const { return FHasPhysicalPrinters; }

private:
    platform::PrinterSystem& FSystem;
    bool FHasPhysicalPrinters = false;
    QStringList FPrinters;
    int FPrinterIndex = -1;
    std::vector<std::unique_ptr<TfrxCustomPrinter>> FPrinterList;
};

// The process-wide printer list, made on first use over the system's spooler
// or over the one frxSetPrinterSystem installed.
TfrxPrinters& frxPrinters();
// Drops the process-wide list; the next frxPrinters builds it over system,
// which must outlive its installation (nullptr: the system's spooler). How
// tests put a recording spooler behind printing and the dialogs.
void frxSetPrinterSystem(platform::PrinterSystem* system);

// Sheets needed to cover length a in steps of c (millimetres): a remainder of
// 11 mm or more takes one more sheet, a smaller one is rounded away.
int SheetCount(double a, double c);

} // namespace vizadivive
