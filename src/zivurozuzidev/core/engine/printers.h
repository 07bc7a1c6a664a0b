#pragma once

#include "platform/graphics/canvas.h"
#include "platform/runtime/object.h"
#include "platform/print/print_jobs.h"
#include "platform/print/printer_system.h"
#include "platform/runtime/process.h"

#include <QHash>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The printers reports are laid out for and printed on. One process-wide list
// holds two pseudo entries (the default printer, and the virtual printer that
// offers the standard papers when nothing is installed) and then the
// spooler's destinations, each with its papers and trays in the numbers the
// templates store. A printer object applies a page's paper, orientation, tray
// and two-sided mode, gives layout its page metrics and prints page by page to
// a queue or a PDF file.
namespace zivurozuzidev {

enum TRMPrinterOrientation : quint8 { rmpoPortrait, rmpoLandscape };
enum TRMDuplex : quint8 { rmdpDefault, rmdpNone, rmdpHorizontal, rmdpVertical };

const platform::TTypeInfo& TypeInfoTRMPrinterOrientation();
const platform::TTypeInfo& TypeInfoTRMDuplex();

// Paper-size code of a size the printer list does not name.
inline constexpr int RMCustomPaperSize = 256;
// Bin code of the printer's own default tray.
inline constexpr int RMDefaultBin = 65535;

struct TPaperInfo {
    qint32 Typ;
    QString Name;
    qint32 X; // tenths of a millimetre, portrait
    qint32 Y;
};

// The 67 standard papers, the custom size last; names are texts 47008 on and
// follow the language.
const std::vector<TPaperInfo>& RMPaperTable();
// The papers added after every printer's own: 11 slots, the first 5 in use;
// an empty name reads as text 47490 + slot.
inline constexpr int RMAddinPaperSlots = 11;
inline constexpr int RMAddinPapersUsed = 5;
TPaperInfo RMAddinPaper(int slot);
void RMSetAddinPaper(int slot, const TPaperInfo& paper);
// The entry of that code, or nullptr.
const TPaperInfo* RMFindTablePaper(int code);

// A printer's papers as four lists parallel by index: name, and code, width
// and height (tenths of a millimetre, portrait) as decimal text.
struct TRMPaperLists {
    QStringList Names, Sizes, Widths, Heights;
};

class TRMPrinterList;

class TRMPrinterInfo {
public:
    TRMPrinterInfo(const QString& driver, const QString& port, const QString& device);
    TRMPrinterInfo(const TRMPrinterInfo&) = delete;
    TRMPrinterInfo& operator=(const TRMPrinterInfo&) = delete;

    const QString& Driver() const { return FDriver; }
    const QString& Device() const { return FDevice; }
    const QString& Port() const { return FPort; }
    bool IsValid() const { return FIsValid; }
    void SetIsValid(bool value) { FIsValid = value; }
    int AddinPaperSizeIndex() const { return FAddinPaperSizeIndex; }

    QStringList PaperNames() const;
    QStringList PaperSizes() const;
    QStringList PaperWidths() const;
    QStringList PaperHeights() const;
    QStringList BinNames() const;
    QStringList Bins() const;

    int PaperSizesCount() const;
    // The index of the code, or the last index (the custom size).
    int GetPaperSizeIndex(int code) const;
    // The index of the bin code, or 0.
    int GetBinIndex(int bin) const;
    int GetPaperWidth(int index) const;
    int GetPaperHeight(int index) const;
    int GetPaperSize(int index) const;
    void SetPaperWidth(int index, int value);
    void SetPaperHeight(int index, int value);
    // 0 for an index past the end.
    int GetBin(int index) const;

    // Fills the lists once: the standard papers for the virtual printer,
    // else what the spooler says the destination offers.
    void LoadPaperInfo(platform::PrinterSystem& system, bool isVirtual);
    // The next load fills the lists again (after a language change).
    void ForgetPaperInfo();

    // What the spooler says of the destination, kept from the first load.
    int DpiX() const { return FDpiX; }
    int DpiY() const { return FDpiY; }
    bool HasColor() const { return FHasColor; }
    const platform::PrinterCapabilities& Capabilities() const { return FCaps; }
    // The spooler's keyword of a bin code; empty for its default tray.
    QString SlotKeyword(int bin) const { return FSlotKeywords.value(bin); }
    // The page size of a paper index: a spooler's paper, or a size in
    // tenths of a millimetre.
    QPageSize PageSizeOf(int index, int width, int height) const;

    // The corrections every paper list goes through, whatever its source:
    // names for codes that have none, one custom entry last, sizes from the
    // standard table, zero-sized papers dropped, the add-in papers before the
    // custom one. Gives the index of the first add-in paper.
    static int FixPapers(TRMPaperLists& papers);
    // Equal lengths, and a default tray at the front.
    static void FixBins(QStringList& names, QStringList& codes);

    void SetDevice(const QString& device) { FDevice = device; }

private:
    QString FDriver, FDevice, FPort;
    bool FIsValid = true;
    bool FAlreadlyGetInfo = false;
    int FAddinPaperSizeIndex = 0;
    mutable platform::TCriticalSection FLock;
    TRMPaperLists FPapers;
    QStringList FBinNames, FBins;
    QHash<int, QString> FSlotKeywords;
    QList<QPageSize> FSpoolerSizes; // by the index of the spooler's paper
    QHash<int, int> FSpoolerIndex; // paper code to that index
    platform::PrinterCapabilities FCaps;
    int FDpiX = 0, FDpiY = 0;
    bool FHasColor = true;
};

class TRMPrinterList {
public:
    explicit TRMPrinterList(platform::PrinterSystem& system);
    ~TRMPrinterList();
    TRMPrinterList(const TRMPrinterList&) = delete;
    TRMPrinterList& operator=(const TRMPrinterList&) = delete;

    // Rebuilds the entries. Printer objects hold on to the information of
    // their entry, so a rebuild only happens while no printer does.
    void Refresh();
    int Count() const;
    // The entry's information with its papers loaded; index 0 gives the
    // default printer's. nullptr outside the list.
    TRMPrinterInfo* GetPrinterInfo(int index);
    // The entry the index stands for (0 becomes the default printer's).
    int ResolveIndex(int index) const;
    int DefaultPrinterIndex() const { return FDefaultPrinterIndex; }
    // Entry names, in order.
    QStringList Printers() const;
    QString PrinterName(int index) const;
    platform::PrinterSystem& System() const { return FSystem; }

    // The pseudo entries take the names of the current language.
    void RenameEntries();

private:
    void FindDefaultPrinter();

    platform::PrinterSystem& FSystem;
    int FDefaultPrinterIndex = 1;
    std::vector<std::pair<QString, std::unique_ptr<TRMPrinterInfo>>> FPrinters;
    mutable platform::TCriticalSection FLock;
};

struct TRMPageInfo {
    qint32 PrinterPageWidth = 0;
    qint32 PrinterPageHeight = 0;
    qint32 ScreenPageWidth = 0;
    qint32 ScreenPageHeight = 0;
    qint32 PrinterOffsetX = 0;
    qint32 PrinterOffsetY = 0;
};

class TRMCustomPrinter;

// The canvas pages are printed on. Its font keeps its point size at the
// printer's resolution, and on a printer without colour every font colour
// other than black and white prints black.
class TRMPrinterCanvas : public platform::TCanvas {
public:
    explicit TRMPrinterCanvas(TRMCustomPrinter* printer);
    TRMCustomPrinter* Printer() const { return FPrinter; }
    // Brings the font in line with the printer.
    void UpdateFont();

private:
    TRMCustomPrinter* FPrinter;
    bool FUpdating = false;
};

class TRMCustomPrinter {
public:
    explicit TRMCustomPrinter(TRMPrinterList& list);
    virtual ~TRMCustomPrinter();
    TRMCustomPrinter(const TRMCustomPrinter&) = delete;
    TRMCustomPrinter& operator=(const TRMCustomPrinter&) = delete;

    void BeginDoc();
    void NewPage();
    void EndPage();
    // While a document prints: the next page starts a new job (a document
    // printed to a file stays one).
    void NewJob();
    // False, with LastError, when the job could not be written or the
    // spooler refused it.
    bool EndDoc();
    void Abort();

    // A copy of the printer's device mode; false when the printer has none.
    bool GetDevMode(platform::TDeviceMode& mode);
    void SetDevMode(const platform::TDeviceMode& mode);
    bool HasColor();

    bool Aborted() const { return FAborted; }
    bool Printing() const { return FPrinting; }
    int PageNumber() const { return FPageNumber; }
    const QString& Title() const { return FDocumentName; }
    void SetTitle(const QString& value) { FDocumentName = value; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }
    const QString& LastError() const { return FLastError; }

    int PrinterIndex() const { return FPrinterIndex; }
    void SetPrinterIndex(int value);
    QString PrinterName() const;
    TRMPrinterInfo* PrinterInfo() const;
    bool IsVirtual() const;
    TRMPrinterList& List() const { return FList; }

    TRMPrinterCanvas* Canvas();
    bool CanGrayScale();
    platform::TRect PageGutters();
    QPoint PixelsPerInch();
    int PrintableWidth();
    int PrintableHeight();
    // The current paper, tenths of a millimetre, as oriented.
    int PaperWidth() const;
    int PaperHeight() const;

    int DefaultPaperWidth() const { return FDefaultPaperWidth; }
    int DefaultPaperHeight() const { return FDefaultPaperHeight; }
    TRMPrinterOrientation DefaultPaperOr() const { return FDefaultPaperOr; }
    double FactorX() const { return FFactorX; }
    double FactorY() const { return FFactorY; }
    bool ColorPrint() const { return FColorPrint; }
    void SetColorPrint(bool value) { FColorPrint = value; }
    TRMDuplex Duplex() const { return FDuplex; }
    void SetDuplex(TRMDuplex value) { FDuplex = value; }

    std::function<void()> OnChange;

    int PaperSize = 0;
    TRMPrinterOrientation Orientation = rmpoPortrait;
    int Bin = RMDefaultBin;
    int DefaultPaper = 0;

protected:
    // Makes the page metrics when the printer can have them; false for the
    // virtual printer and a destination that could not be asked.
    bool HasContext();
    bool LoadDevMode();
    void FreeContext() { FContext = false; }
    void ReleasePrinter();
    QPageLayout ModeLayout() const;

    TRMPrinterList& FList;
    bool FAborted = false;
    bool FCanGrayScale = true;
    std::unique_ptr<TRMPrinterCanvas> FCanvas;
    bool FContext = false;
    TRMPrinterInfo* FCurrentInfo = nullptr;
    int FDefaultBin = 7;
    QString FDocumentName;
    QString FFileName;
    int FPageNumber = 0;
    bool FPrinting = false;
    int FPrinterIndex = -1;
    bool FResetDC = false;
    bool FStartPage = false;
    std::unique_ptr<platform::TDeviceMode> FDevMode;
    platform::TRect FPageGutters;
    QPoint FPixelsPerInch;
    int FPaperWidth = 0, FPaperHeight = 0;
    int FPrintableWidth = 0, FPrintableHeight = 0;
    int FDefaultPaperWidth = 0, FDefaultPaperHeight = 0;
    TRMPrinterOrientation FDefaultPaperOr = rmpoPortrait;
    double FFactorX = 1, FFactorY = 1;
    int FTruePaperWidth = 0, FTruePaperHeight = 0;
    bool FColorPrint = true;
    TRMDuplex FDuplex = rmdpDefault;
    TRMDuplex FDefaultDuplex = rmdpDefault;
    mutable platform::TCriticalSection FLock;
    std::unique_ptr<platform::TSpooledDocument> FDocument;
    QString FLastError;

private:
    void ReadMetrics();
};

class TRMPrinter : public TRMCustomPrinter {
public:
    explicit TRMPrinter(TRMPrinterList& list);

    int Copies() const { return FCopies; }
    void SetCopies(int value) { FCopies = value; }

    void ReadDefaultPaper();
    void FillPrinterInfo(TRMPageInfo& info);
    // Nothing while a document prints.
    void SetPrinterInfo(int paperSize, int width, int height, int bin, TRMPrinterOrientation orientation,
                        bool setImmediately);
    // While a document prints: the paper of the pages that follow, applied
    // as SetPrinterInfo applies it; a page whose paper, tray or two-sided
    // mode the open job cannot take starts a new job.
    void SetNextPagesPaper(int paperSize, int width, int height, int bin, TRMPrinterOrientation orientation);
    bool IsEqual(int paperSize, int width, int height, int bin, TRMPrinterOrientation orientation,
                 TRMDuplex duplex);
    // The printer's trays and two-sided modes through the prompt service;
    // true when the user confirmed.
    bool PropertiesDlg();
    void Update()
    {
        FLock.Enter();
        FLock.Leave();
    }

private:
    void ApplyPrinterInfo(int paperSize, int width, int height, int bin, TRMPrinterOrientation orientation,
                          bool setImmediately);
    void ApplyPaper(int width, int height);

    int FCopies = 1;
};

// The value the page-setup dialog and the designer edit. Margins and the
// column gap refuse negative values, the column count values below 1; a
// change of orientation swaps width and height.
class TRMPageSetting : public platform::TPersistent {
public:
    KELVORA_CLASS(TRMPageSetting)

    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }
    const QString& PageName() const { return FPageName; }
    void SetPageName(const QString& value) { FPageName = value; }
    int PageSize() const { return FPageSize; }
    void SetPageSize(int value) { FPageSize = qint16(value); }
    int PageWidth() const { return FPageWidth; }
    void SetPageWidth(int value) { FPageWidth = value; }
    int PageHeight() const { return FPageHeight; }
    void SetPageHeight(int value) { FPageHeight = value; }
    TRMPrinterOrientation PageOr() const { return FPageOr; }
    void SetPageOr(TRMPrinterOrientation value);
    int PageBin() const { return FPageBin; }
    void SetPageBin(int value) { FPageBin = value; }
    bool PrintBackGroundPicture() const { return FPrintBackGroundPicture; }
    void SetPrintBackGroundPicture(bool value) { FPrintBackGroundPicture = value; }
    double MarginLeft() const { return FMargins[0]; }
    void SetMarginLeft(double value) { SetMargin(0, value); }
    double MarginTop() const { return FMargins[1]; }
    void SetMarginTop(double value) { SetMargin(1, value); }
    double MarginRight() const { return FMargins[2]; }
    void SetMarginRight(double value) { SetMargin(2, value); }
    double MarginBottom() const { return FMargins[3]; }
    void SetMarginBottom(double value) { SetMargin(3, value); }
    bool PrintToPrevPage() const { return FPrintToPrevPage; }
    void SetPrintToPrevPage(bool value) { FPrintToPrevPage = value; }
    bool ScaleFrameWidth() const { return FScaleFrameWidth; }
    void SetScaleFrameWidth(bool value) { FScaleFrameWidth = value; }
    bool UnlimitedHeight() const { return FUnlimitedHeight; }
    void SetUnlimitedHeight(bool value) { FUnlimitedHeight = value; }
    bool DoublePass() const { return FDoublePass; }
    void SetDoublePass(bool value) { FDoublePass = value; }
    int ColCount() const { return FColCount; }
    void SetColCount(int value);
    double ColGap() const { return FColGap; }
    void SetColGap(double value);
    const QString& PrinterName() const { return FPrinterName; }
    void SetPrinterName(const QString& value) { FPrinterName = value; }
    bool ColorPrint() const { return FColorPrint; }
    void SetColorPrint(bool value) { FColorPrint = value; }
    bool NewPageAfterPrint() const { return FNewPageAfterPrint; }
    void SetNewPageAfterPrint(bool value) { FNewPageAfterPrint = value; }
    bool ConvertNulls() const { return FConvertNulls; }
    void SetConvertNulls(bool value) { FConvertNulls = value; }
    TRMDuplex Duplex() const { return FDuplex; }
    void SetDuplex(TRMDuplex value) { FDuplex = value; }

private:
    void SetMargin(int side, double value);

    QString FTitle, FPageName;
    qint16 FPageSize = 9;
    qint32 FPageWidth = 2100, FPageHeight = 2970;
    TRMPrinterOrientation FPageOr = rmpoPortrait;
    qint32 FPageBin = RMDefaultBin;
    bool FPrintBackGroundPicture = true;
    double FMargins[4] = {0, 0, 0, 0};
    bool FPrintToPrevPage = false, FScaleFrameWidth = false, FUnlimitedHeight = false, FDoublePass = false;
    int FColCount = 1;
    double FColGap = 0;
    QString FPrinterName;
    bool FColorPrint = true, FNewPageAfterPrint = false, FConvertNulls = false;
    TRMDuplex FDuplex = rmdpDefault;
};

// The shared list over the installed spooler (or the one RMSetPrinterSystem
// put in), made on first use.
TRMPrinterList& RMPrinters();
// The shared printer, on the default printer's entry, made on first use.
TRMPrinter& RMPrinter();
// Frees the shared printer and list; the next use builds them over system
// (nullptr: the installed spooler), which must outlive its installation.
void RMSetPrinterSystem(platform::PrinterSystem* system);
// Frees the shared printer and list (shut-down).
void RMFreePrinters();
// The pseudo entries and paper names follow a language change.
void RMPrintersLanguageChanged();

} // namespace zivurozuzidev
