/*
 * Lists the spooler's destinations as printers and turns a report's paper, tray and two-sided
 * choices into spooled pages, or raw bytes into a single job. The list is built on first use and
 * asks a printer for its capabilities only once that printer is selected; with no destinations,
 * one virtual printer takes their place and draws only into a file. For a physical printer, FMode
 * holds the current choices, and paper size and margins are worked out from it. A job sets its
 * parameters, then runs BeginDoc, BeginPage and EndPage per page, and EndDoc or Abort; the spooled
 * document is made at the first page.
 */
#include "vizadivive/engine/printers.h"

#include "platform/print/paper_table.h"
#include "platform/runtime/text_functions.h"
#include "vizadivive/model/texts/resources.h"

#include <QDesktopServices>
#include <QDialog>
#include <QPainter>
#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace vizadivive {

using platform::WholeMillimetres;

namespace {

QPageLayout::Orientation ModeOrientation(TPrinterOrientation orientation)
{
    return orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The first match wins. -1 means the number is absent, while 0 is the default entry that the
// printer's constructor puts in front.
int IndexOfNumber(const QList<TfrxPrinterItem>& items, int number)
{
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].number == number)
            return i;
    }
    return -1;
}

// An unknown name falls back to the first entry, which is 7 for trays and 256 for papers. The list
// must not be empty; the constructor sees to that.
int NumberOfName(const QList<TfrxPrinterItem>& items, const QString& name)
{
    for (const TfrxPrinterItem& item : items) {
        if (item.name == name)
            return item.number;
    }
    return items.first().number;
}

QStringList NamesOf(const QList<TfrxPrinterItem>& items)
{
    QStringList names;
    for (const TfrxPrinterItem& item : items)
        names << item.name;
    return names;
}

// Not owned. Null means that the standard prompts are used.
TfrxPrintPrompts* installedPrompts = nullptr;
platform::PrinterSystem* installedSystem = nullptr;

std::unique_ptr<TfrxPrinters>& PrinterList()
{
    static std::unique_ptr<TfrxPrinters> list;
    return list;
}

// The resource key of each two-sided number's name.
QString DuplexName(int number)
{
    switch (number) {
    case 2:
        return frxResources().Get(QStringLiteral("dupVert"));
    case 3:
        return frxResources().Get(QStringLiteral("dupHorz"));
    // One-sided is number 1, and any number other than 2 and 3 gets its name too.
    default:
        return frxResources().Get(QStringLiteral("dupSimpl"));
    }
}

} // namespace

int TfrxPrintPrompts::ExecDialog(QDialog& dialog)
{
    return dialog.exec();
}

void TfrxPrintPrompts::OpenUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

TfrxPrintPrompts& frxPrintPrompts()
{
    static TfrxPrintPrompts standard;
    return installedPrompts ? *installedPrompts : standard;
}

// Only the pointer is kept, so the object must live until another one or null is set; null brings
// the standard prompts back.
void frxSetPrintPrompts(TfrxPrintPrompts* prompts)
{
    installedPrompts = prompts;
}

// --- TfrxCustomPrinter ----------------------------------------------------

TfrxCustomPrinter::TfrxCustomPrinter(const QString& AName, const QString& APort)
    : FCanvas(std::make_unique<TfrxPrinterCanvas>(this)), FName(AName), FPort(APort)
{
    // These two entries must stay first: TfrxPrinter keeps its page sizes and slot keywords in
    // lists without them, and so reads those at index - 1.
    FBins.append({frxResources().Get(QStringLiteral("prDefault")), 7});
    FPapers.append({frxResources().Get(QStringLiteral("prCustom")), 256});
    FCanvas->SetKind(platform::TCanvasKind::ckPrinter);
}

TfrxCustomPrinter::~TfrxCustomPrinter() = default;

int TfrxCustomPrinter::BinIndex(int ABin) const
{
    return IndexOfNumber(FBins, ABin);
}

int TfrxCustomPrinter::PaperIndex(int APaper) const
{
    return IndexOfNumber(FPapers, APaper);
}

int TfrxCustomPrinter::BinNameToNumber(const QString& ABin) const
{
    return NumberOfName(FBins, ABin);
}

int TfrxCustomPrinter::PaperNameToNumber(const QString& APaper) const
{
    return NumberOfName(FPapers, APaper);
}

QStringList TfrxCustomPrinter::BinNames() const
{
    return NamesOf(FBins);
}

QStringList TfrxCustomPrinter::PaperNames() const
{
    return NamesOf(FPapers);
}

void TfrxCustomPrinter::DrawOn(QPainter* painter)
{
    // No painter means that the page could not be started. An error already noted is kept, so the
    // first failure is the one reported. FDocument must exist here; both BeginPage methods make it
    // beforehand.
    if (!painter) {
        if (FLastError.isEmpty())
            FLastError = FDocument->ErrorText();
        return;
    }
    // Callers move the paper's corner out by the unprintable margins, as
    // printing on a spooler's device does.
    painter->translate(FLeftMargin * FDPI.x() / 25.4, FTopMargin * FDPI.y() / 25.4);
    FCanvas->SetPainterDevice(painter, platform::TCanvasKind::ckPrinter);
}

// Does nothing without an open page, so it can be called for pages that were only measured and
// again when the document finishes. The canvas lets go of the painter before the document ends the
// page that supplied it.
void TfrxCustomPrinter::EndSpooledPage()
{
    if (!FDocument || !FDocument->PageOpen())
        return;
    FCanvas->ReleaseDevice();
    FDocument->EndPage();
}

// Closes a page left open, then submits the document. The error text is read before the document
// is destroyed, and an earlier error is not overwritten. Without a document the result is still
// true if no error was noted.
bool TfrxCustomPrinter::FinishSpooledDocument()
{
    EndSpooledPage();
    if (FDocument) {
        if (!FDocument->Finish() && FLastError.isEmpty())
            FLastError = FDocument->ErrorText();
        FDocument.reset();
    }
    FPrinting = false;
    return FLastError.isEmpty();
}

// Drops the document without finishing it. FPrinting stays as it is; the Abort methods call EndDoc
// afterwards to clear it.
void TfrxCustomPrinter::AbortSpooledDocument()
{
    if (!FDocument)
        return;
    if (FDocument->PageOpen())
        FCanvas->ReleaseDevice();
    FDocument->Abort();
    FDocument.reset();
}

// --- TfrxPrinter ----------------------------------------------------------

TfrxPrinter::TfrxPrinter(platform::PrinterSystem& system, const QString& AName, const QString& APort)
    : TfrxCustomPrinter(AName, APort), FSystem(system)
{
}

// A document still in progress is aborted, not submitted. This uses FSystem, so the printer system
// must outlive its printers.
TfrxPrinter::~TfrxPrinter()
{
    if (FDocument)
        Abort();
}

void TfrxPrinter::Init()
{
    if (FInitialized)
        return;
    const platform::PrinterCapabilities caps = FSystem.Capabilities(FName);
    // Without a usable resolution the printer stays uninitialized with only its default entries,
    // and the next selection asks for its capabilities again.
    if (caps.dpiX <= 0 || caps.dpiY <= 0)
        return;
    FDPI = QPoint(caps.dpiX, caps.dpiY);
    FCanvas->SetDpi(caps.dpiX, caps.dpiY);

    const QList<int> numbers = platform::PaperNumbers(caps.papers);
    FDefPaper = 256;
    for (int i = 0; i < caps.papers.size(); ++i) {
        FPapers.append({caps.papers[i].name, numbers[i]});
        // FPaperSizes[i] belongs to FPapers[i + 1], because FPapers starts with the 256 entry.
        FPaperSizes.append(caps.papers[i].size);
        // 256 stands for "not found yet", so the first size equivalent to the default wins; if
        // none is, the default stays 256.
        if (FDefPaper == 256 && caps.papers[i].size.isEquivalentTo(caps.defaultPaper))
            FDefPaper = numbers[i];
    }
    FDefBin = 7;
    for (int i = 0; i < caps.inputSlots.size(); ++i) {
        const int number = platform::BinNumberOfSlot(caps.inputSlots[i].keyword, i);
        if (caps.inputSlots[i].keyword == caps.defaultSlot)
            FDefBin = number;
        // The constructor has already added an entry for 7. Skipping the slot here, before both
        // appends, keeps FSlotKeywords exactly one shorter than FBins.
        if (number == 7)
            continue;
        FBins.append({caps.inputSlots[i].name, number});
        FSlotKeywords.append(caps.inputSlots[i].keyword);
    }
    for (platform::TwoSidedMode mode : caps.twoSidedModes)
        FDuplexModes.append(platform::DuplexNumber(mode));
    FDefDuplex = platform::DuplexNumber(caps.defaultTwoSided);
    FDefOrientation = caps.defaultOrientation == QPageLayout::Landscape ? poLandscape : poPortrait;

    // The mode has to be filled before UpdateDeviceCaps, which works out the paper size from it;
    // the default width and height are then copied from that result.
    FMode.dmPaperSize = FDefPaper;
    FMode.dmOrientation = ModeOrientation(FDefOrientation);
    FMode.dmDefaultSource = FDefBin;
    FMode.dmDuplex = FDefDuplex;
    UpdateDeviceCaps();
    FPaper = FDefPaper;
    FOrientation = FDefOrientation;
    FDefPaperWidth = FPaperWidth;
    FDefPaperHeight = FPaperHeight;
    // -1 in FBin and FDuplex means that the properties dialog has made no choice.
    FBin = -1;
    FDuplex = -1;
    FInitialized = true;
}

// Takes the listed size if the mode names a listed paper, else the custom size, else the first
// listed size or A4. Custom sizes are in tenths of a millimetre, so 2100 by 2970 gives 210 by 297
// mm; ExactMatch keeps Qt from snapping them to a nearby standard size.
QPageSize TfrxPrinter::ModePageSize() const
{
    const int index = PaperIndex(FMode.dmPaperSize);
    if (index > 0)
        return FPaperSizes[index - 1];
    if (FMode.dmPaperWidth > 0 && FMode.dmPaperLength > 0)
        return QPageSize(QSizeF(FMode.dmPaperWidth / 10.0, FMode.dmPaperLength / 10.0), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    return FPaperSizes.isEmpty() ? QPageSize(QPageSize::A4) : FPaperSizes.first();
}

QPageLayout TfrxPrinter::ModeLayout() const
{
    return QPageLayout(ModePageSize(), FMode.dmOrientation, QMarginsF());
}

// Must run after a change to the mode's paper or orientation, or size and margins go stale. The
// size is taken after turning, so 210 by 297 mm in landscape gives a width of 297. FPaper and
// FOrientation are left to the callers.
bool TfrxPrinter::UpdateDeviceCaps()
{
    const QPageLayout layout = ModeLayout();
    const QSizeF size = layout.fullRect(QPageLayout::Millimeter).size();
    FPaperWidth = WholeMillimetres(size.width());
    FPaperHeight = WholeMillimetres(size.height());
    const QMarginsF margins = FSystem.PrintableMargins(FName, layout.pageSize(), layout.orientation());
    FLeftMargin = WholeMillimetres(margins.left());
    FTopMargin = WholeMillimetres(margins.top());
    FRightMargin = WholeMillimetres(margins.right());
    FBottomMargin = WholeMillimetres(margins.bottom());
    return true;
}

void TfrxPrinter::SetViewMode(int APaperSize, TPrinterOrientation AOrientation)
{
    FMode.dmPaperSize = APaperSize == -1 ? 256 : APaperSize;
    // A custom size left from an earlier SetPrintParams would otherwise be picked up by
    // ModePageSize when the paper is 256.
    FMode.dmPaperLength = 0;
    FMode.dmPaperWidth = 0;
    FMode.dmOrientation = ModeOrientation(AOrientation);
    UpdateDeviceCaps();
}

void TfrxPrinter::SetViewParams(int APaperSize, double APaperWidth, double APaperHeight,
                                TPrinterOrientation AOrientation)
{
    if (PaperIndex(APaperSize) == -1)
        APaperSize = 256;
    if (APaperSize != 256) {
        SetViewMode(APaperSize, AOrientation);
    } else {
        // A custom size borrows the margins of a listed paper: number 9 if present, else the first
        // one after the 256 entry. The caller's width and height then replace the borrowed size,
        // and FPaper still says 256.
        const int substitute = PaperIndex(9) != -1 ? 9 : FPapers.size() > 1 ? FPapers[1].number : -1;
        SetViewMode(substitute, AOrientation);
        FPaperWidth = APaperWidth;
        FPaperHeight = APaperHeight;
    }
    FPaper = APaperSize;
    FOrientation = AOrientation;
}

void TfrxPrinter::SetPrintParams(int APaperSize, double APaperWidth, double APaperHeight,
                                 TPrinterOrientation AOrientation, int ABin, int ADuplex, int ACopies)
{
    if (PaperIndex(APaperSize) == -1)
        APaperSize = 256;
    FMode.dmPaperSize = APaperSize;
    FMode.dmPaperLength = 0;
    FMode.dmPaperWidth = 0;
    if (APaperSize == 256) {
        FMode.dmPaperLength = platform::PaperTenths(APaperHeight);
        FMode.dmPaperWidth = platform::PaperTenths(APaperWidth);
        // The mode holds the unturned sheet and the layout turns it. A landscape page 300 wide and
        // 200 high is stored as width 2000 and length 3000, which ModeLayout turns back into 300
        // by 200 mm.
        if (AOrientation == poLandscape)
            std::swap(FMode.dmPaperLength, FMode.dmPaperWidth);
    }
    FMode.dmOrientation = ModeOrientation(AOrientation);
    FMode.dmCopies = ACopies;
    FMode.dmCollate = false;
    // A tray named by the caller wins; 7 leaves the choice to the properties dialog, and without
    // one to the default tray.
    FMode.dmDefaultSource = ABin != 7 ? ABin : FBin != -1 ? FBin : FDefBin;
    // The report's two-sided choice counts from "none": none, long edge,
    // short edge, one-sided.
    int duplex = ADuplex == 0 ? FDefDuplex : ADuplex + 1;
    // So 0 takes the printer's default, 1 becomes 2, 2 becomes 3, and 3 becomes 4 and then 1.
    if (duplex == 4)
        duplex = 1;
    // Unlike the tray, a two-sided choice from the properties dialog overrides the caller's.
    if (FDuplex != -1)
        duplex = FDuplex;
    FMode.dmDuplex = duplex;
    if (UpdateDeviceCaps()) {
        FPaper = APaperSize;
        FOrientation = AOrientation;
    }
}

void TfrxPrinter::PropertiesDlg()
{
    platform::TPrinterProperties properties;
    properties.printerName = FName;
    properties.trayCaption = frxResources().Get(QStringLiteral("prBin"));
    properties.twoSidedCaption = frxResources().Get(QStringLiteral("216"));
    properties.okCaption = frxResources().Get(QStringLiteral("1"));
    properties.cancelCaption = frxResources().Get(QStringLiteral("2"));
    for (const TfrxPrinterItem& item : FBins)
        properties.trays.append({item.name, item.number});
    // A printer that reports no two-sided modes still offers one-sided, so the list is never
    // empty.
    for (int mode : FDuplexModes.isEmpty() ? QList<int>{1} : FDuplexModes)
        properties.twoSidedModes.append({DuplexName(mode), mode});
    properties.tray = FBin != -1 ? FBin : FDefBin;
    const int duplex = FDuplex != -1 ? FDuplex : FDefDuplex;
    properties.twoSided = duplex;
    if (!platform::ExecPrinterProperties(properties,
                                         [](QDialog& dialog) { return frxPrintPrompts().ExecDialog(dialog); }))
        return;
    // An unchanged two-sided mode is passed as -1, so that merely confirming the dialog does not
    // override the report's own choice. The tray is passed on even if unchanged.
    ApplyProperties(properties.tray, properties.twoSided != duplex ? properties.twoSided : -1);
}

// The tray also becomes the default and so outlasts the job, whereas the two-sided choice is
// dropped by EndDoc. An ADuplex of -1 leaves the two-sided state alone.
void TfrxPrinter::ApplyProperties(int ABin, int ADuplex)
{
    FBin = ABin;
    FDefBin = ABin;
    if (ADuplex != -1)
        FDuplex = ADuplex;
    FMode.dmDefaultSource = ABin;
    if (ADuplex != -1)
        FMode.dmDuplex = ADuplex;
    UpdateDeviceCaps();
}

platform::PrintJobSettings TfrxPrinter::JobSettings() const
{
    platform::PrintJobSettings settings;
    settings.title = FTitle.isEmpty() ? QStringLiteral("Vozo Durudu Document") : FTitle;
    const int bin = BinIndex(FMode.dmDefaultSource);
    // Index 0 is the default entry and -1 an unknown tray; neither has a keyword, so the input
    // slot is left unset.
    if (bin > 0)
        settings.inputSlot = FSlotKeywords[bin - 1];
    settings.twoSided = platform::TwoSidedOfNumber(FMode.dmDuplex);
    settings.copies = FMode.dmCopies;
    settings.collate = FMode.dmCollate;
    settings.fileName = FFileName;
    return settings;
}

// Nothing reaches the spooler yet: a job that ends without a page creates no document.
void TfrxPrinter::BeginDoc()
{
    FPrinting = true;
    FLastError.clear();
}

void TfrxPrinter::BeginPage()
{
    if (!FDocument)
        FDocument = std::make_unique<platform::TSpooledDocument>(FSystem, FName, FDPI.x());
    DrawOn(FDocument->BeginPage(FMode, ModeLayout(), JobSettings()));
}

void TfrxPrinter::EndPage()
{
    EndSpooledPage();
}

// Choices from the properties dialog last for one job, so they are cleared here even if the job
// failed. FDefBin may already hold the tray chosen there.
bool TfrxPrinter::EndDoc()
{
    const bool written = FinishSpooledDocument();
    FBin = -1;
    FDuplex = -1;
    FMode.dmDefaultSource = FDefBin;
    FMode.dmDuplex = FDefDuplex;
    return written;
}

// The document is dropped first, so EndDoc finds nothing to submit and only resets the job's
// state.
void TfrxPrinter::Abort()
{
    AbortSpooledDocument();
    EndDoc();
}

void TfrxPrinter::BeginRAWDoc()
{
    FRawData.clear();
    FLastError.clear();
}

void TfrxPrinter::WriteRAWDoc(const QByteArray& buf)
{
    FRawData.append(buf);
}

// The bytes gathered by WriteRAWDoc go out as one job. They are discarded even on failure, so a
// retry has to write them again.
bool TfrxPrinter::EndRAWDoc()
{
    const QString title = FTitle.isEmpty() ? QStringLiteral("Vozo Durudu Document") : FTitle;
    QString error;
    const bool sent = FSystem.SubmitRawJob(FName, title, FRawData, error);
    if (!sent)
        FLastError = error;
    FRawData.clear();
    return sent;
}

// --- TfrxVirtualPrinter ---------------------------------------------------

TfrxVirtualPrinter::TfrxVirtualPrinter(platform::PrinterSystem& system, const QString& AName, const QString& APort)
    : TfrxCustomPrinter(AName, APort), FSystem(system)
{
}

TfrxVirtualPrinter::~TfrxVirtualPrinter()
{
    AbortSpooledDocument();
}

// Sets only defaults and the paper list; the size and margins of the page in use come from
// SetViewParams.
void TfrxVirtualPrinter::Init()
{
    if (FInitialized)
        return;
    FDPI = QPoint(600, 600);
    FCanvas->SetDpi(600, 600);
    FDefPaper = 9;
    FDefOrientation = poPortrait;
    FDefPaperWidth = 210;
    FDefPaperHeight = 297;
    for (const platform::PaperRecord& paper : platform::PaperTable())
        FPapers.append({QString::fromLatin1(paper.name), paper.number});
    FBin = -1;
    FDuplex = -1;
    FInitialized = true;
}

void TfrxVirtualPrinter::BeginDoc()
{
    FPrinting = true;
    FLastError.clear();
}

void TfrxVirtualPrinter::BeginPage()
{
    // Without a file there is nowhere to print to: the pages are only measured.
    if (FFileName.isEmpty())
        return;
    if (!FDocument)
        FDocument = std::make_unique<platform::TSpooledDocument>(FSystem, QString(), FDPI.x());
    // Orientation follows from the measurements, not from FOrientation. The size is passed with
    // its short side first and the layout turns it: 297 by 210 becomes a 210 by 297 page in
    // landscape, and a square counts as portrait.
    const bool landscape = FPaperWidth > FPaperHeight;
    const QPageSize size(QSizeF(std::min(FPaperWidth, FPaperHeight), std::max(FPaperWidth, FPaperHeight)),
                         QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    platform::TDeviceMode mode;
    mode.dmPaperSize = FPaper;
    mode.dmOrientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    mode.dmCopies = FCopies;
    platform::PrintJobSettings settings;
    settings.title = FTitle.isEmpty() ? QStringLiteral("Vozo Durudu Document") : FTitle;
    settings.copies = FCopies;
    settings.fileName = FFileName;
    DrawOn(FDocument->BeginPage(mode, QPageLayout(size, mode.dmOrientation, QMarginsF()), settings));
}

void TfrxVirtualPrinter::EndPage()
{
    EndSpooledPage();
}

// Also returns true when no file was set and the pages were only measured.
bool TfrxVirtualPrinter::EndDoc()
{
    return FinishSpooledDocument();
}

void TfrxVirtualPrinter::Abort()
{
    AbortSpooledDocument();
    EndDoc();
}

void TfrxVirtualPrinter::SetViewParams(int APaperSize, double APaperWidth, double APaperHeight,
                                       TPrinterOrientation AOrientation)
{
    double width = APaperWidth;
    double height = APaperHeight;
    if (APaperSize != 256 && platform::frxFindPaperSize(APaperSize, width, height)) {
        // Only sizes from the table are turned. A custom width and height are used as given, so
        // the caller must already have them in the page's orientation.
        if (AOrientation == poLandscape)
            std::swap(width, height);
        FPaper = APaperSize;
    } else {
        width = APaperWidth;
        height = APaperHeight;
        FPaper = 256;
    }
    FPaperWidth = width;
    FPaperHeight = height;
    FOrientation = AOrientation;
    // In millimetres. At 600 dpi, DrawOn moves the origin by 5 * 600 / 25.4, about 118 dots, both
    // across and down.
    FLeftMargin = FTopMargin = FRightMargin = FBottomMargin = 5;
}

// The two-sided argument is ignored, and fewer than one copy counts as one.
void TfrxVirtualPrinter::SetPrintParams(int APaperSize, double APaperWidth, double APaperHeight,
                                        TPrinterOrientation AOrientation, int ABin, int, int ACopies)
{
    SetViewParams(APaperSize, APaperWidth, APaperHeight, AOrientation);
    FBin = ABin;
    FCopies = std::max(1, ACopies);
}

// --- TfrxPrinters ---------------------------------------------------------

TfrxPrinters::TfrxPrinters(platform::PrinterSystem& system) : FSystem(system)
{
    FillPrinters();
}

TfrxPrinters::~TfrxPrinters() = default;

// Destroys the printers, so pointers obtained from Items become invalid.
void TfrxPrinters::Clear()
{
    FPrinterList.clear();
    FPrinters.clear();
}

// Names and printers are added in pairs, because an index found in FPrinters is used in
// FPrinterList. At least one printer is always present afterwards.
void TfrxPrinters::FillPrinters()
{
    Clear();
    QStringList names = FSystem.Destinations();
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    for (const QString& name : names) {
        FPrinters << name;
        FPrinterList.push_back(std::make_unique<TfrxPrinter>(FSystem, name, QString()));
    }
    if (!FPrinterList.empty()) {
        FHasPhysicalPrinters = true;
        const int index = IndexOf(platform::Trim(FSystem.DefaultDestination()));
        // The default destination may be missing from the list; the first printer is then
        // selected.
        SetPrinterIndex(index != -1 ? index : 0);
    } else {
        const QString name = frxResources().Get(QStringLiteral("prVirtual"));
        FPrinters << name;
        FPrinterList.push_back(std::make_unique<TfrxVirtualPrinter>(FSystem, name, QString()));
        FHasPhysicalPrinters = false;
        SetPrinterIndex(0);
    }
}

int TfrxPrinters::IndexOf(const QString& AName) const
{
    for (int i = 0; i < FPrinters.size(); ++i) {
        if (QString::compare(FPrinters[i], AName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TfrxCustomPrinter* TfrxPrinters::Items(int Index) const
{
    if (Index < 0 || Index >= int(FPrinterList.size()))
        return nullptr;
    return FPrinterList[size_t(Index)].get();
}

// -1 asks for the spooler's default. If that is not listed, the index stays -1, Items returns null
// and no printer is initialized.
void TfrxPrinters::SetPrinterIndex(int Value)
{
    FPrinterIndex = Value == -1 ? IndexOf(platform::Trim(FSystem.DefaultDestination())) : Value;
    if (TfrxCustomPrinter* printer = Items(FPrinterIndex))
        printer->Init();
}

TfrxPrinters& frxPrinters()
{
    // The spooler is reached before the list exists, so that it is made
    // first and outlives the list at exit.
    platform::PrinterSystem& system = installedSystem ? *installedSystem : platform::SystemPrinters();
    std::unique_ptr<TfrxPrinters>& list = PrinterList();
    if (!list)
        list = std::make_unique<TfrxPrinters>(system);
    return *list;
}

// Dropping the list makes the next frxPrinters call build it from the new system, or from the
// platform's own if null. The old system must still exist during this call, since destroying a
// printer may abort its document, and printers fetched earlier become invalid.
void frxSetPrinterSystem(platform::PrinterSystem* system)
{
    installedSystem = system;
    PrinterList().reset();
}

// Counts the sheets of length c needed for a length a, both in the same unit; c must not be zero.
// A remainder of 11 or more takes another sheet, a smaller one is rounded: with c = 297, a = 420
// leaves 123 and gives 2, while a = 305 leaves 8 and gives 1. A small a can give 0.
int SheetCount(double a, double c)
{
    const double t = std::trunc(a / c);
    if (std::fabs(t * c - a) >= 11)
        return int(t) + 1;
    return int(std::nearbyint(a / c));
}

} // namespace vizadivive
