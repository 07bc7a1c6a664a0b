/*
 * Presents the system's printers to the report as a list with two pseudo entries in front: index 0
 * for the default printer and 1 for a virtual one. Each entry loads its papers and trays on demand
 * into parallel text lists. A printer object picks an entry, turns paper, tray and orientation
 * into a device mode, and reads its metrics from that mode when first asked. A job runs BeginDoc,
 * then NewPage and EndPage for each page, then EndDoc; a mode set during a job takes effect at the
 * next page. The shared list and printer are made on demand and freed together.
 */
#include "zivurozuzidev/core/engine/printers.h"

#include "platform/graphics/colors.h"
#include "platform/widgets/dialogs.h"
#include "platform/print/paper_table.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/core/model/views.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zivurozuzidev {

namespace {

using platform::TCriticalSectionGuard;

// Empty before first use and again after RMFreePrinters; RMPaperTable takes emptiness as the sign
// to fill it.
std::vector<TPaperInfo>& PaperTableStore()
{
    static std::vector<TPaperInfo> table;
    return table;
}

void FillPaperTable()
{
    std::vector<TPaperInfo>& table = PaperTableStore();
    table.clear();
    int i = 0;
    // Names are found by position, so the platform table and the string resources must keep the
    // same order: with three records the names are 47008 to 47010 and the custom paper's is 47011.
    for (const platform::PaperRecord& paper : platform::PaperTable())
        table.push_back({paper.number, RMLoadStr(47008 + i++), paper.width, paper.height});
    // Zero sizes mark the custom paper as having no size of its own; PaperWidth and PaperHeight
    // then fall back on the default paper's.
    table.push_back({RMCustomPaperSize, RMLoadStr(47008 + i), 0, 0});
}

// The slot is not checked here; RMAddinPaper and RMSetAddinPaper test the range first.
TPaperInfo& AddinSlot(int slot)
{
    // Sizes are in tenths of a millimetre, so paper 800 is 184 by 260 mm. Names stay empty for
    // RMAddinPaper to fill in.
    static TPaperInfo addinSlots[RMAddinPaperSlots] = {
        {800, {}, 1840, 2600}, {801, {}, 1300, 1840}, {802, {}, 1400, 2030}, {803, {}, 3778, 2794},
        {804, {}, 2159, 2794}, {}, {}, {}, {}, {}, {},
    };
    return addinSlots[slot];
}

// The tables hold numbers as text. An index outside the list, or text that is no number, gives 0,
// which the size code reads as unknown.
int ToInt(const QStringList& list, int index)
{
    return index >= 0 && index < list.size() ? list[index].toInt() : 0;
}

// Tenths of a millimetre of a length in millimetres.
int Tenths(double millimetres)
{
    // Rounded, not cut: 209.97 mm gives 2100, where truncation would give 2099.
    return int(std::lround(millimetres * 10));
}

int Pixels(double millimetres, int dpi)
{
    // 210 mm at 600 dpi is 4960.63 and gives 4961.
    return int(std::lround(millimetres * dpi / 25.4));
}

QString CustomPaperName()
{
    return RMLoadStr(47482);
}

// Not owned. Null means the platform's own printers, as RMPrinters decides.
platform::PrinterSystem* installedSystem = nullptr;
// Zero means not subscribed.
int languageSubscription = 0;

// The paper names and pseudo entries follow the language from their first use.
void FollowLanguage()
{
    // Both RMPaperTable and RMPrinters come here. A second subscription would overwrite the first
    // id, and RMFreePrinters could then no longer remove the first.
    if (languageSubscription == 0)
        languageSubscription = RMResourceManager().AddReloadSubscriber(&RMPrintersLanguageChanged);
}

std::unique_ptr<TRMPrinterList>& SharedList()
{
    static std::unique_ptr<TRMPrinterList> list;
    return list;
}

std::unique_ptr<TRMPrinter>& SharedPrinter()
{
    static std::unique_ptr<TRMPrinter> printer;
    return printer;
}

QString TwoSidedName(int number)
{
    // The numbers are those of dmDuplex: 2 turns over the long edge, 3 over the short edge, and
    // the rest read as one-sided.
    switch (number) {
    case 2: return QStringLiteral("长边翻转");
    case 3: return QStringLiteral("短边翻转");
    default: return QStringLiteral("单面");
    }
}

} // namespace

// --- paper tables -----------------------------------------------------------

const std::vector<TPaperInfo>& RMPaperTable()
{
    // After RMFreePrinters this fills the table and subscribes again, so the tables can be used
    // without a printer list.
    if (PaperTableStore().empty()) {
        FillPaperTable();
        FollowLanguage();
    }
    return PaperTableStore();
}

// The pointer reaches into the shared table and holds only until the table is refilled or cleared.
// A code the table lacks gives null.
const TPaperInfo* RMFindTablePaper(int code)
{
    for (const TPaperInfo& paper : RMPaperTable()) {
        if (paper.Typ == code)
            return &paper;
    }
    return nullptr;
}

TPaperInfo RMAddinPaper(int slot)
{
    if (slot < 0 || slot >= RMAddinPaperSlots)
        return {};
    // The name goes into the copy, not the slot, so an unnamed paper follows a later language
    // change. Slot 2 takes string 47492. A slot out of range gives an empty record.
    TPaperInfo paper = AddinSlot(slot);
    if (paper.Name.isEmpty())
        paper.Name = RMLoadStr(47490 + slot);
    return paper;
}

void RMSetAddinPaper(int slot, const TPaperInfo& paper)
{
    // A printer whose papers are already loaded keeps the old paper until ForgetPaperInfo makes it
    // load again.
    if (slot >= 0 && slot < RMAddinPaperSlots)
        AddinSlot(slot) = paper;
}

// --- TRMPrinterInfo ---------------------------------------------------------

TRMPrinterInfo::TRMPrinterInfo(const QString& driver, const QString& port, const QString& device)
    : FDriver(driver), FDevice(device), FPort(port)
{
}

// The list getters hand out copies taken under the lock, so a caller can walk one while another
// thread reloads. Two calls in a row may still see different loads.
QStringList TRMPrinterInfo::PaperNames() const
{
    TCriticalSectionGuard guard(FLock);
    return FPapers.Names;
}

QStringList TRMPrinterInfo::PaperSizes() const
{
    TCriticalSectionGuard guard(FLock);
    return FPapers.Sizes;
}

QStringList TRMPrinterInfo::PaperWidths() const
{
    TCriticalSectionGuard guard(FLock);
    return FPapers.Widths;
}

QStringList TRMPrinterInfo::PaperHeights() const
{
    TCriticalSectionGuard guard(FLock);
    return FPapers.Heights;
}

QStringList TRMPrinterInfo::BinNames() const
{
    TCriticalSectionGuard guard(FLock);
    return FBinNames;
}

QStringList TRMPrinterInfo::Bins() const
{
    TCriticalSectionGuard guard(FLock);
    return FBins;
}

int TRMPrinterInfo::PaperSizesCount() const
{
    TCriticalSectionGuard guard(FLock);
    return int(FPapers.Sizes.size());
}

int TRMPrinterInfo::GetPaperSizeIndex(int code) const
{
    TCriticalSectionGuard guard(FLock);
    const int index = int(FPapers.Sizes.indexOf(QString::number(code)));
    // An unknown code falls to the last entry, where FixPapers puts the custom paper. Callers that
    // need a true match must compare the code at the index. Before any load the answer is -1, for
    // which the size getters give 0.
    return index >= 0 ? index : int(FPapers.Sizes.size()) - 1;
}

int TRMPrinterInfo::GetBinIndex(int bin) const
{
    TCriticalSectionGuard guard(FLock);
    // An unknown tray falls to index 0, normally the default tray that FixBins puts first.
    return std::max(0, int(FBins.indexOf(QString::number(bin))));
}

int TRMPrinterInfo::GetPaperWidth(int index) const
{
    TCriticalSectionGuard guard(FLock);
    return ToInt(FPapers.Widths, index);
}

int TRMPrinterInfo::GetPaperHeight(int index) const
{
    TCriticalSectionGuard guard(FLock);
    return ToInt(FPapers.Heights, index);
}

int TRMPrinterInfo::GetPaperSize(int index) const
{
    TCriticalSectionGuard guard(FLock);
    return ToInt(FPapers.Sizes, index);
}

// Changes the printer's shared entry, so other printer objects on the same entry see the new size
// too. ApplyPaper uses this to give the custom paper its size; an index outside the list is
// ignored.
void TRMPrinterInfo::SetPaperWidth(int index, int value)
{
    TCriticalSectionGuard guard(FLock);
    if (index >= 0 && index < FPapers.Widths.size())
        FPapers.Widths[index] = QString::number(value);
}

void TRMPrinterInfo::SetPaperHeight(int index, int value)
{
    TCriticalSectionGuard guard(FLock);
    if (index >= 0 && index < FPapers.Heights.size())
        FPapers.Heights[index] = QString::number(value);
}

int TRMPrinterInfo::GetBin(int index) const
{
    TCriticalSectionGuard guard(FLock);
    return ToInt(FBins, index);
}

QPageSize TRMPrinterInfo::PageSizeOf(int index, int width, int height) const
{
    TCriticalSectionGuard guard(FLock);
    const int code = ToInt(FPapers.Sizes, index);
    // For a driver paper the spooler's own page size is returned and the given width and height
    // are ignored. Add-in and custom entries skip this lookup even if their code equals a
    // driver's.
    if (index < FAddinPaperSizeIndex && FSpoolerIndex.contains(code))
        return FSpoolerSizes[FSpoolerIndex.value(code)];
    // A page size needs two positive sides, so a paper without them becomes A4.
    if (width <= 0 || height <= 0)
        return QPageSize(QPageSize::A4);
    // Tenths become millimetres, 1840 giving 184.0. The exact match keeps a size close to a
    // standard one from being taken for it.
    return QPageSize(QSizeF(width / 10.0, height / 10.0), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// Makes the four lists equally long, drops papers without a size, moves the custom paper last and
// puts the add-in papers just before it. Returns the index of the first add-in. With five driver
// papers and two add-ins, the driver papers are 0 to 4, the add-ins 5 and 6, the custom paper 7,
// and the result is 5.
int TRMPrinterInfo::FixPapers(TRMPaperLists& p)
{
    QStringList& names = p.Names;
    QStringList& codes = p.Sizes;
    QStringList& widths = p.Widths;
    QStringList& heights = p.Heights;
    if (names.size() > codes.size()) {
        names.resize(codes.size());
    } else if (names.size() < codes.size()) {
        // With too few names there is no telling which ones are missing, so all are made again
        // from the codes, and from the sizes where the table does not know a code.
        names.clear();
        for (int i = 0; i < codes.size(); ++i) {
            const int code = codes[i].toInt();
            if (code == RMCustomPaperSize)
                names << CustomPaperName();
            else if (const TPaperInfo* paper = RMFindTablePaper(code))
                names << paper->Name;
            else if (i < widths.size() && i < heights.size())
                names << QStringLiteral("%1 x %2 mm").arg(widths[i].toInt() / 10).arg(heights[i].toInt() / 10);
            else
                names << QStringLiteral("Unknown: ") + codes[i];
        }
    }

    int custom = int(codes.indexOf(QString::number(RMCustomPaperSize)));
    if (custom < 0) {
        // Without the custom code, a driver's own user-defined paper is looked for by name; upper
        // case makes "User defined" match as well.
        for (int i = 0; i < names.size(); ++i) {
            const QString upper = names[i].toUpper();
            if (upper.contains(QLatin1String("CUSTOM")) || upper.contains(QLatin1String("USER"))) {
                custom = i;
                break;
            }
        }
    }
    // The custom paper gets the same localised name on each printer, whether the driver had one or
    // it is appended here.
    if (custom >= 0 && custom < names.size()) {
        names[custom] = CustomPaperName();
    } else {
        custom = int(names.size());
        names << CustomPaperName();
    }
    // True only for an entry just appended. One found by name keeps the driver's code, which is
    // why ApplyPaper reads the last entry's code instead of assuming RMCustomPaperSize.
    if (custom >= codes.size())
        codes << QString::number(RMCustomPaperSize);

    for (int i = 0; i < codes.size(); ++i) {
        if (i < widths.size() && i < heights.size())
            continue;
        // When either side is missing both come from the table, so a width is not paired with a
        // height from another source. An unknown code gives zeros, and the loop below drops that
        // paper unless it is the custom one.
        const TPaperInfo* paper = RMFindTablePaper(codes[i].toInt());
        const QString w = QString::number(paper ? paper->X : 0);
        const QString h = QString::number(paper ? paper->Y : 0);
        if (i < widths.size())
            widths[i] = w;
        else
            widths << w;
        if (i < heights.size())
            heights[i] = h;
        else
            heights << h;
    }
    // Sizes beyond the last code belong to no paper.
    widths.resize(codes.size());
    heights.resize(codes.size());

    // Runs backwards so that a removal does not shift entries still to be visited. The custom
    // paper stays even without a size, and its index follows: at 6, with paper 2 removed, it
    // becomes 5.
    for (int i = int(codes.size()) - 1; i >= 0; --i) {
        if (i == custom || (widths[i] != QLatin1String("0") && heights[i] != QLatin1String("0")))
            continue;
        for (QStringList* list : {&names, &codes, &widths, &heights})
            list->removeAt(i);
        if (i < custom)
            --custom;
    }
    // The last place is a rule the rest relies on: GetPaperSizeIndex falls back to it, and
    // ApplyPaper stores free sizes there.
    for (QStringList* list : {&names, &codes, &widths, &heights})
        list->move(custom, list->size() - 1);

    // The custom paper's present index becomes the first add-in's once the insertions push it
    // back.
    const int addin = int(names.size()) - 1;
    for (int slot = 0; slot < RMAddinPapersUsed; ++slot) {
        const TPaperInfo paper = RMAddinPaper(slot);
        // Taken anew each time, so the add-ins keep their slot order and the custom paper stays
        // last.
        const int at = int(names.size()) - 1;
        names.insert(at, paper.Name);
        codes.insert(at, QString::number(paper.Typ));
        widths.insert(at, QString::number(paper.X));
        heights.insert(at, QString::number(paper.Y));
    }
    return addin;
}

void TRMPrinterInfo::FixBins(QStringList& names, QStringList& codes)
{
    // Names and codes are read by the same index, so both are cut to the shorter list.
    const qsizetype count = std::min(names.size(), codes.size());
    names.resize(count);
    codes.resize(count);
    const QString standard = RMLoadStr(47435);
    // The default tray goes first. A driver tray that already bears its name is left where it is
    // and nothing is added.
    if (!names.contains(standard)) {
        names.prepend(standard);
        codes.prepend(QString::number(RMDefaultBin));
    }
}

void TRMPrinterInfo::LoadPaperInfo(platform::PrinterSystem& system, bool isVirtual)
{
    TCriticalSectionGuard guard(FLock);
    // The spooler is asked once; later calls return here until ForgetPaperInfo clears the flag.
    if (FAlreadlyGetInfo)
        return;
    FPapers = {};
    FBinNames.clear();
    FBins.clear();
    FSlotKeywords.clear();
    FSpoolerSizes.clear();
    FSpoolerIndex.clear();
    // The virtual printer offers the whole paper table and asks the spooler nothing, so it gets no
    // resolution and no trays but the default.
    if (isVirtual) {
        for (const TPaperInfo& paper : RMPaperTable()) {
            FPapers.Names << paper.Name;
            FPapers.Sizes << QString::number(paper.Typ);
            FPapers.Widths << QString::number(paper.X);
            FPapers.Heights << QString::number(paper.Y);
        }
    } else {
        FCaps = system.Capabilities(FDevice);
        FDpiX = FCaps.dpiX;
        FDpiY = FCaps.dpiY;
        FHasColor = FCaps.hasColor;
        // Numbers run parallel to the capability papers: entry i belongs to paper i.
        const QList<int> numbers = platform::PaperNumbers(FCaps.papers);
        for (int i = 0; i < FCaps.papers.size(); ++i) {
            const QSizeF mm = FCaps.papers[i].size.size(QPageSize::Millimeter);
            FPapers.Names << FCaps.papers[i].name;
            FPapers.Sizes << QString::number(numbers[i]);
            FPapers.Widths << QString::number(Tenths(mm.width()));
            FPapers.Heights << QString::number(Tenths(mm.height()));
            FSpoolerSizes << FCaps.papers[i].size;
            // Keyed by paper number because FixPapers removes and moves entries, which would spoil
            // plain indexes. The first paper with a number wins, as in GetPaperSizeIndex.
            if (!FSpoolerIndex.contains(numbers[i]))
                FSpoolerIndex.insert(numbers[i], i);
        }
        for (int i = 0; i < FCaps.inputSlots.size(); ++i) {
            const int bin = platform::BinNumberOfSlot(FCaps.inputSlots[i].keyword, i);
            FBinNames << FCaps.inputSlots[i].name;
            FBins << QString::number(bin);
            // NewPage has to turn the mode's tray number back into this keyword.
            FSlotKeywords.insert(bin, FCaps.inputSlots[i].keyword);
        }
    }
    // Must run after the lists are filled; PageSizeOf, ModeLayout and ApplyPaper use the index to
    // tell driver papers from the rest.
    FAddinPaperSizeIndex = FixPapers(FPapers);
    FixBins(FBinNames, FBins);
    FAlreadlyGetInfo = true;
}

void TRMPrinterInfo::ForgetPaperInfo()
{
    TCriticalSectionGuard guard(FLock);
    // Clears only the flag: the old lists keep serving until GetPrinterInfo loads them again.
    FAlreadlyGetInfo = false;
}

// --- TRMPrinterList ---------------------------------------------------------

TRMPrinterList::TRMPrinterList(platform::PrinterSystem& system) : FSystem(system)
{
    Refresh();
}

TRMPrinterList::~TRMPrinterList() = default;

void TRMPrinterList::Refresh()
{
    TCriticalSectionGuard guard(FLock);
    // The list owns the infos, so pointers from GetPrinterInfo hold only until the next Refresh.
    FPrinters.clear();
    for (const QString& name : FSystem.Destinations())
        FPrinters.emplace_back(name, std::make_unique<TRMPrinterInfo>(QString(), QString(), name));
    const QString defaultName = RMLoadStr(47007);
    const QString virtualName = RMLoadStr(47495);
    // The virtual entry goes in first and the default entry in front of it, which leaves them at 1
    // and 0 with the real printers from 2 on.
    FPrinters.emplace(FPrinters.begin(), virtualName,
                      std::make_unique<TRMPrinterInfo>(QString(), QString(), virtualName));
    FPrinters.emplace(FPrinters.begin(), defaultName,
                      std::make_unique<TRMPrinterInfo>(QString(), QString(), defaultName));
    // Needs the finished list, since it stores a position in it.
    FindDefaultPrinter();
}

void TRMPrinterList::FindDefaultPrinter()
{
    // The virtual printer stands in when the system names no default or names one that is not
    // listed. With destinations A and B and default B, the index becomes 3.
    FDefaultPrinterIndex = 1;
    const QString name = FSystem.DefaultDestination();
    if (name.isEmpty())
        return;
    for (size_t i = 0; i < FPrinters.size(); ++i) {
        if (FPrinters[i].second->Device() == name) {
            FDefaultPrinterIndex = int(i);
            return;
        }
    }
}

// Renames in place instead of refreshing, so info pointers and chosen indexes stay good through a
// language change.
void TRMPrinterList::RenameEntries()
{
    TCriticalSectionGuard guard(FLock);
    // In the order of the entries: index 0 is the default printer, 1 the virtual one.
    const int ids[2] = {47007, 47495};
    for (int i = 0; i < 2; ++i) {
        FPrinters[size_t(i)].first = RMLoadStr(ids[i]);
        FPrinters[size_t(i)].second->SetDevice(FPrinters[size_t(i)].first);
    }
    // Paper and tray names also come from the language resources, so each entry has to load again.
    for (auto& entry : FPrinters)
        entry.second->ForgetPaperInfo();
}

int TRMPrinterList::Count() const
{
    TCriticalSectionGuard guard(FLock);
    return int(FPrinters.size());
}

int TRMPrinterList::ResolveIndex(int index) const
{
    // Only 0 is redirected: with the default at 3, both 0 and 3 lead to entry 3. Other values pass
    // unchecked, so callers test the range.
    return index == 0 ? FDefaultPrinterIndex : index;
}

TRMPrinterInfo* TRMPrinterList::GetPrinterInfo(int index)
{
    TCriticalSectionGuard guard(FLock);
    index = ResolveIndex(index);
    if (index < 0 || index >= int(FPrinters.size()))
        return nullptr;
    TRMPrinterInfo* info = FPrinters[size_t(index)].second.get();
    // Compared after resolving, so a default that falls back to the virtual printer loads as
    // virtual. The info's lock is taken inside the list's, the same order as in RenameEntries.
    info->LoadPaperInfo(FSystem, index == 1);
    return info;
}

QStringList TRMPrinterList::Printers() const
{
    TCriticalSectionGuard guard(FLock);
    // Names stand in index order, so a position here can be given to SetPrinterIndex.
    QStringList names;
    for (const auto& entry : FPrinters)
        names << entry.first;
    return names;
}

QString TRMPrinterList::PrinterName(int index) const
{
    TCriticalSectionGuard guard(FLock);
    // Index 0 is not resolved: it gives the default entry's caption, not the name of the printer
    // behind it.
    return index >= 0 && index < int(FPrinters.size()) ? FPrinters[size_t(index)].first : QString();
}

// --- TRMPrinterCanvas -------------------------------------------------------

TRMPrinterCanvas::TRMPrinterCanvas(TRMCustomPrinter* printer) : FPrinter(printer)
{
    SetKind(platform::TCanvasKind::ckPrinter);
    // Each font change is adapted to the printer at once, so drawing code can set fonts without
    // regard to resolution or colour.
    Font()->OnChange = [this] { UpdateFont(); };
}

void TRMPrinterCanvas::UpdateFont()
{
    if (FUpdating)
        return;
    // Set before the printer is asked: PixelsPerInch may build the context, which calls UpdateFont
    // again, and the font changes below may come back through OnChange.
    FUpdating = true;
    const int ppi = FPrinter->PixelsPerInch().y();
    if (ppi != Font()->PixelsPerInch())
        Font()->SetPixelsPerInch(ppi);
    // On a printer without colour, text in any colour but black or white turns black. White is
    // kept, as black would vanish on a dark ground.
    if (!FPrinter->CanGrayScale()) {
        const qint32 color = platform::ColorToRGB(Font()->Color());
        if (color != 0 && color != 0xFFFFFF)
            Font()->SetColor(0);
    }
    FUpdating = false;
}

// --- TRMCustomPrinter -------------------------------------------------------

TRMCustomPrinter::TRMCustomPrinter(TRMPrinterList& list) : FList(list) {}

TRMCustomPrinter::~TRMCustomPrinter()
{
    // A job still open is cancelled, not finished.
    if (FPrinting)
        Abort();
}

TRMPrinterCanvas* TRMCustomPrinter::Canvas()
{
    // Made once and kept for the printer's life, so its font settings outlast pages and jobs.
    if (!FCanvas)
        FCanvas = std::make_unique<TRMPrinterCanvas>(this);
    return FCanvas.get();
}

TRMPrinterInfo* TRMCustomPrinter::PrinterInfo() const
{
    // A negative index means no printer chosen yet. The info returned has its papers loaded.
    return FPrinterIndex < 0 ? nullptr : FList.GetPrinterInfo(FPrinterIndex);
}

bool TRMCustomPrinter::IsVirtual() const
{
    // Also true for index 0 when the default printer falls back to entry 1.
    return FPrinterIndex < 0 || FList.ResolveIndex(FPrinterIndex) == 1;
}

QString TRMCustomPrinter::PrinterName() const
{
    return FList.PrinterName(FPrinterIndex);
}

void TRMCustomPrinter::ReleasePrinter()
{
    FreeContext();
    // Without this the next printer would inherit the old one's paper and tray numbers;
    // LoadDevMode then starts from the new printer's defaults.
    FDevMode.reset();
    FCurrentInfo = nullptr;
}

void TRMCustomPrinter::SetPrinterIndex(int value)
{
    TCriticalSectionGuard guard(FLock);
    // The printer cannot change during a job.
    if (FPrinting || value < 0 || value == FPrinterIndex)
        return;
    FreeContext();
    TRMPrinterInfo* info = FList.GetPrinterInfo(value);
    if (!info)
        return;
    FPrinterIndex = value;
    // Two indexes can lead to one info, such as 0 and the default printer's own. The device mode
    // and paper then stay and OnChange is not called.
    if (info == FCurrentInfo)
        return;
    // The paper is matched by its size on the new printer, so it is read
    // from the printer being left.
    int width = -1;
    int height = -1;
    if (FCurrentInfo) {
        const int index = FCurrentInfo->GetPaperSizeIndex(PaperSize);
        width = FCurrentInfo->GetPaperWidth(index);
        height = FCurrentInfo->GetPaperHeight(index);
    }
    ReleasePrinter();
    // Must follow ReleasePrinter, which clears the field.
    FCurrentInfo = info;
    if (width > 0 && height > 0) {
        // Stays custom unless a listed paper fits.
        PaperSize = RMCustomPaperSize;
        for (int i = 0; i < info->PaperSizesCount(); ++i) {
            // One tenth of a millimetre either way absorbs rounding: 2159 matches 2160 but not
            // 2161. Both sides are in the stored, unturned form, so orientation plays no part. The
            // first match wins.
            if (std::abs(qint64(info->GetPaperWidth(i)) - width) <= 1 && std::abs(qint64(info->GetPaperHeight(i)) - height) <= 1) {
                PaperSize = info->GetPaperSize(i);
                break;
            }
        }
    }
    // Runs with the lock held and the new printer and paper already in place.
    if (OnChange)
        OnChange();
}

bool TRMCustomPrinter::LoadDevMode()
{
    // An existing mode is kept, so settings made through SetDevMode survive until ReleasePrinter.
    if (FDevMode)
        return true;
    TRMPrinterInfo* info = PrinterInfo();
    // A printer that reports no resolution cannot be measured, so it counts as having no mode.
    if (!info || IsVirtual() || info->DpiX() <= 0)
        return false;
    const platform::PrinterCapabilities& caps = info->Capabilities();
    auto mode = std::make_unique<platform::TDeviceMode>();
    // Stands when no listed paper matches the printer's default; TRMPrinter starts with the same
    // number.
    mode->dmPaperSize = 9;
    const QList<int> numbers = platform::PaperNumbers(caps.papers);
    for (int i = 0; i < caps.papers.size(); ++i) {
        // Papers are compared by size, not by name.
        if (caps.papers[i].size.isEquivalentTo(caps.defaultPaper)) {
            mode->dmPaperSize = numbers[i];
            break;
        }
    }
    mode->dmOrientation = caps.defaultOrientation;
    // Stands when the default slot's keyword is not among the printer's slots.
    mode->dmDefaultSource = 7;
    for (int i = 0; i < caps.inputSlots.size(); ++i) {
        if (caps.inputSlots[i].keyword == caps.defaultSlot)
            mode->dmDefaultSource = platform::BinNumberOfSlot(caps.defaultSlot, i);
    }
    mode->dmDuplex = platform::DuplexNumber(caps.defaultTwoSided);
    mode->dmColor = caps.hasColor;
    // The printer's real default tray, kept because RMDefaultBin is only a marker that ApplyPaper
    // and PropertiesDlg translate into this number.
    FDefaultBin = mode->dmDefaultSource;
    FDevMode = std::move(mode);
    return true;
}

QPageLayout TRMCustomPrinter::ModeLayout() const
{
    TRMPrinterInfo* info = PrinterInfo();
    // Without a mode the layout comes from the oriented paper size. The shorter side becomes the
    // page width and the orientation carries the turn: 2970 by 2100 gives a 210 by 297 mm page in
    // landscape.
    if (!FDevMode || !info) {
        const int w = PaperWidth();
        const int h = PaperHeight();
        const QPageSize size = w > 0 && h > 0 ? QPageSize(QSizeF(std::min(w, h) / 10.0, std::max(w, h) / 10.0),
                                                          QPageSize::Millimeter, QString(), QPageSize::ExactMatch)
                                              : QPageSize(QPageSize::A4);
        return QPageLayout(size, w > h ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    }
    const int index = info->GetPaperSizeIndex(FDevMode->dmPaperSize);
    // The index alone proves nothing, as an unknown code lands on the last entry, so the code is
    // compared again.
    const bool driverPaper = info->GetPaperSize(index) == FDevMode->dmPaperSize && index < info->AddinPaperSizeIndex();
    const QPageSize size = driverPaper ? info->PageSizeOf(index, 0, 0)
                                       : info->PageSizeOf(index, FDevMode->dmPaperWidth, FDevMode->dmPaperLength);
    return QPageLayout(size, FDevMode->dmOrientation, QMarginsF());
}

// Called by HasContext, which has already made sure of a printer and a device mode.
void TRMCustomPrinter::ReadMetrics()
{
    TRMPrinterInfo* info = PrinterInfo();
    FPixelsPerInch = QPoint(info->DpiX(), info->DpiY());
    const QPageLayout layout = ModeLayout();
    const QSizeF full = layout.fullRect(QPageLayout::Millimeter).size();
    // The layout's full rectangle is already turned: A4 in landscape at 600 dpi is 7016 wide and
    // 4961 high.
    FPaperWidth = Pixels(full.width(), FPixelsPerInch.x());
    FPaperHeight = Pixels(full.height(), FPixelsPerInch.y());
    const QMarginsF margins = FList.System().PrintableMargins(info->Device(), layout.pageSize(), layout.orientation());
    // Holds four margin widths, not two corners: Right is the distance from the right edge.
    FPageGutters = platform::TRect{Pixels(margins.left(), FPixelsPerInch.x()), Pixels(margins.top(), FPixelsPerInch.y()),
                                   Pixels(margins.right(), FPixelsPerInch.x()),
                                   Pixels(margins.bottom(), FPixelsPerInch.y())};
    // A width of 4961 with gutters of 100 on both sides leaves 4761.
    FPrintableWidth = FPaperWidth - FPageGutters.Left - FPageGutters.Right;
    FPrintableHeight = FPaperHeight - FPageGutters.Top - FPageGutters.Bottom;
    FCanGrayScale = info->HasColor();
}

bool TRMCustomPrinter::HasContext()
{
    if (FContext)
        return true;
    TRMPrinterInfo* info = PrinterInfo();
    if (!info || IsVirtual() || !info->IsValid())
        return false;
    if (!LoadDevMode()) {
        // Keeps later calls from trying the same printer again; they stop at IsValid.
        info->SetIsValid(false);
        return false;
    }
    ReadMetrics();
    // Set before the font update, which asks for PixelsPerInch and so comes back here; otherwise
    // the metrics would be read twice.
    FContext = true;
    if (FCanvas)
        FCanvas->UpdateFont();
    return true;
}

bool TRMCustomPrinter::GetDevMode(platform::TDeviceMode& mode)
{
    TCriticalSectionGuard guard(FLock);
    if (!LoadDevMode())
        return false;
    // A copy: changes to it count only once given to SetDevMode.
    mode = *FDevMode;
    return true;
}

void TRMCustomPrinter::SetDevMode(const platform::TDeviceMode& mode)
{
    TCriticalSectionGuard guard(FLock);
    // The page being drawn keeps its metrics; NewPage drops them before the next page.
    if (FPrinting)
        FResetDC = true;
    else
        FreeContext();
    FDevMode = std::make_unique<platform::TDeviceMode>(mode);
}

bool TRMCustomPrinter::HasColor()
{
    // HasContext comes first because it fills FDevMode. The printer must be able to print colour
    // and the mode must ask for it.
    return HasContext() && PrinterInfo()->HasColor() && FDevMode->dmColor;
}

bool TRMCustomPrinter::CanGrayScale()
{
    // Without a context the answer is true, so UpdateFont leaves colours alone on the virtual
    // printer.
    return HasContext() ? FCanGrayScale : true;
}

platform::TRect TRMCustomPrinter::PageGutters()
{
    return HasContext() ? FPageGutters : platform::TRect{};
}

QPoint TRMCustomPrinter::PixelsPerInch()
{
    // Without a context the screen resolution stands in, so layout and fonts still have a scale.
    return HasContext() ? FPixelsPerInch : QPoint(int(RMScreenPixelsPerInch), int(RMScreenPixelsPerInch));
}

int TRMCustomPrinter::PrintableWidth()
{
    return HasContext() ? FPrintableWidth : 0;
}

int TRMCustomPrinter::PrintableHeight()
{
    return HasContext() ? FPrintableHeight : 0;
}

// In tenths of a millimetre as the page is turned: a paper of 2100 by 2970 is 2970 wide in
// landscape. The printer's list is asked first, then the paper table, then, for the last entry,
// the default paper.
int TRMCustomPrinter::PaperWidth() const
{
    TRMPrinterInfo* info = PrinterInfo();
    if (!info)
        return 0;
    const bool landscape = Orientation == rmpoLandscape;
    const int index = info->GetPaperSizeIndex(PaperSize);
    int value = landscape ? info->GetPaperHeight(index) : info->GetPaperWidth(index);
    if (value == 0) {
        if (const TPaperInfo* paper = RMFindTablePaper(PaperSize))
            value = landscape ? paper->Y : paper->X;
    }
    // Reached by the custom paper before any size has been stored in it.
    if (value == 0 && index == info->PaperSizesCount() - 1)
        value = FDefaultPaperWidth;
    return value;
}

// Mirrors PaperWidth with the sides exchanged; a change to one needs the same change in the other.
int TRMCustomPrinter::PaperHeight() const
{
    TRMPrinterInfo* info = PrinterInfo();
    if (!info)
        return 0;
    const bool landscape = Orientation == rmpoLandscape;
    const int index = info->GetPaperSizeIndex(PaperSize);
    int value = landscape ? info->GetPaperWidth(index) : info->GetPaperHeight(index);
    if (value == 0) {
        if (const TPaperInfo* paper = RMFindTablePaper(PaperSize))
            value = landscape ? paper->X : paper->Y;
    }
    if (value == 0 && index == info->PaperSizesCount() - 1)
        value = FDefaultPaperHeight;
    return value;
}

void TRMCustomPrinter::BeginDoc()
{
    TCriticalSectionGuard guard(FLock);
    if (FPrinting)
        return;
    FPrinting = true;
    FAborted = false;
    FPageNumber = 0;
    FStartPage = false;
    // EndDoc judges by this text, so an error of an earlier job must not remain.
    FLastError.clear();
    // Makes PixelsPerInch below read the metrics afresh for this job.
    FreeContext();
    TRMPrinterInfo* info = PrinterInfo();
    const QString device = info && !IsVirtual() ? info->Device() : QString();
    // An empty device name stands for the virtual printer. The document gets the horizontal
    // resolution.
    FDocument = std::make_unique<platform::TSpooledDocument>(FList.System(), device, PixelsPerInch().x());
}

void TRMCustomPrinter::NewPage()
{
    TCriticalSectionGuard guard(FLock);
    // A page already open has to be ended first; a second call does nothing.
    if (!FPrinting || FStartPage)
        return;
    FStartPage = true;
    // A mode set since the last page start takes effect here, before the resolution and layout are
    // read.
    if (FResetDC) {
        FreeContext();
        FResetDC = false;
    }
    // Comes before the mode is copied, as building the context is what loads FDevMode.
    const QPoint ppi = PixelsPerInch();
    platform::TDeviceMode mode;
    // The virtual printer has no mode, so the structure's own defaults are used.
    if (FDevMode)
        mode = *FDevMode;
    platform::PrintJobSettings settings;
    settings.title = FDocumentName;
    if (TRMPrinterInfo* info = PrinterInfo())
        settings.inputSlot = info->SlotKeyword(mode.dmDefaultSource);
    settings.twoSided = platform::TwoSidedOfNumber(mode.dmDuplex);
    settings.copies = mode.dmCopies;
    settings.collate = mode.dmCollate;
    settings.fileName = FFileName;
    QPainter* painter = FDocument->BeginPage(mode, ModeLayout(), settings);
    if (!painter) {
        // The first error is kept. With the page flag taken back, EndPage has nothing to close and
        // the job can go on.
        if (FLastError.isEmpty())
            FLastError = FDocument->ErrorText();
        FStartPage = false;
        return;
    }
    // The job's origin is the paper's corner, and pages are laid out from
    // it: the printer's unprintable margins move nothing.
    TRMPrinterCanvas* canvas = Canvas();
    // The canvas needs the resolution of this page, which may differ from the last one after a
    // mode change.
    canvas->SetDpi(ppi.x(), ppi.y());
    canvas->SetPainterDevice(painter, platform::TCanvasKind::ckPrinter);
    canvas->UpdateFont();
    // Counts only pages that really opened.
    ++FPageNumber;
}

void TRMCustomPrinter::NewJob()
{
    TCriticalSectionGuard guard(FLock);
    if (!FPrinting)
        return;
    // EndPage takes FLock again, so the lock must allow the same thread to enter twice.
    EndPage();
    // The printer stays in its printing state and the document lives on, so NewPage can continue;
    // the page number is not reset.
    FDocument->EndJob();
    if (FLastError.isEmpty())
        FLastError = FDocument->ErrorText();
}

void TRMCustomPrinter::EndPage()
{
    TCriticalSectionGuard guard(FLock);
    if (!FPrinting || !FStartPage)
        return;
    // The canvas lets go of the painter before the document ends the page it was drawing on.
    Canvas()->ReleaseDevice();
    FDocument->EndPage();
    FStartPage = false;
}

bool TRMCustomPrinter::EndDoc()
{
    TCriticalSectionGuard guard(FLock);
    // Outside a job this tells whether the last one ended without an error.
    if (!FPrinting)
        return FLastError.isEmpty();
    EndPage();
    // An aborted job is not finished, and an earlier error is not overwritten by a later one.
    if (!FAborted && FDocument && !FDocument->Finish() && FLastError.isEmpty())
        FLastError = FDocument->ErrorText();
    FDocument.reset();
    FreeContext();
    FPrinting = false;
    FStartPage = false;
    FAborted = false;
    FPageNumber = 0;
    return FLastError.isEmpty();
}

void TRMCustomPrinter::Abort()
{
    TCriticalSectionGuard guard(FLock);
    if (!FPrinting)
        return;
    // The canvas is detached, but the document's EndPage is skipped, as the page is thrown away
    // with the job.
    if (FStartPage) {
        Canvas()->ReleaseDevice();
        FStartPage = false;
    }
    if (FDocument)
        FDocument->Abort();
    // Set before EndDoc so that it skips Finish, and again after it because EndDoc clears the
    // flag; it then shows the abort until the next BeginDoc.
    FAborted = true;
    EndDoc();
    FAborted = true;
}

// --- TRMPrinter -------------------------------------------------------------

TRMPrinter::TRMPrinter(TRMPrinterList& list) : TRMCustomPrinter(list)
{
    PaperSize = 9;
}

void TRMPrinter::ReadDefaultPaper()
{
    TCriticalSectionGuard guard(FLock);
    platform::TDeviceMode mode;
    // The chosen printer's defaults become the current settings, so a printer must be selected
    // first, as RMPrinter does.
    if (GetDevMode(mode)) {
        PaperSize = mode.dmPaperSize;
        Bin = mode.dmDefaultSource;
        Orientation = mode.dmOrientation == QPageLayout::Portrait ? rmpoPortrait : rmpoLandscape;
        DefaultPaper = PaperSize;
        if (HasContext()) {
            // Pixels back to tenths of a millimetre, 254 to the inch: 4961 at 600 dpi is 2100.16
            // and gives 2100.
            FDefaultPaperWidth = int(std::nearbyint(FPaperWidth * 254.0 / FPixelsPerInch.x()));
            FDefaultPaperHeight = int(std::nearbyint(FPaperHeight * 254.0 / FPixelsPerInch.y()));
            FDefaultPaperOr = Orientation;
        }
    } else {
        DefaultPaper = 9;
        FDefaultPaperWidth = PaperWidth();
        FDefaultPaperHeight = PaperHeight();
        FDefaultPaperOr = rmpoPortrait;
    }
}

// Fills the page size for screen and printer and derives the factors between them: 5000 printer
// pixels over 800 screen pixels give 6.25.
void TRMPrinter::FillPrinterInfo(TRMPageInfo& info)
{
    TCriticalSectionGuard guard(FLock);
    const auto screen = [](int tenths) {
        // Tenths become thousandths of a millimetre, 2100 giving 210000.
        return RMConvertToScreenPixels(TRMUnitType::rmutMMThousandths, double(tenths) * 100);
    };
    TRMPrinterInfo* printer = PrinterInfo();
    // A count of 2 means that just the pseudo entries exist. This branch leaves the printer fields
    // of info as the caller set them.
    if (IsVirtual() || FList.Count() <= 2 || !HasContext()) {
        const int index = printer ? printer->GetPaperSizeIndex(PaperSize) : 0;
        int w = printer ? printer->GetPaperWidth(index) : 0;
        int h = printer ? printer->GetPaperHeight(index) : 0;
        if (Orientation == rmpoLandscape)
            std::swap(w, h);
        info.ScreenPageWidth = screen(w);
        info.ScreenPageHeight = screen(h);
    } else {
        info.ScreenPageWidth = screen(PaperWidth());
        info.ScreenPageHeight = screen(PaperHeight());
        // In doubles: a paper from a file may be as wide as an int holds.
        info.PrinterPageWidth = RMRound(double(PaperWidth()) * FPixelsPerInch.x() * RMInchPerMM / 10);
        info.PrinterPageHeight = RMRound(double(PaperHeight()) * FPixelsPerInch.y() * RMInchPerMM / 10);
        info.PrinterOffsetX = FPageGutters.Left;
        info.PrinterOffsetY = FPageGutters.Top;
    }
    // A paper of no size leaves the factors as they were.
    if (info.ScreenPageWidth != 0)
        FFactorX = double(info.PrinterPageWidth) / info.ScreenPageWidth;
    if (info.ScreenPageHeight != 0)
        FFactorY = double(info.PrinterPageHeight) / info.ScreenPageHeight;
}

// Sizes may differ by 3 tenths of a millimetre: 2100 equals 2103 but not 2104.
bool TRMPrinter::IsEqual(int paperSize, int width, int height, int bin, TRMPrinterOrientation orientation,
                         TRMDuplex duplex)
{
    if (paperSize != PaperSize || orientation != Orientation)
        return false;
    // A request for the default tray accepts whichever tray is set.
    if (bin != Bin && bin != RMDefaultBin)
        return false;
    // Sizes come from files: the differences are taken wide enough for any of them.
    return std::abs(qint64(PaperWidth()) - width) <= 3 && std::abs(qint64(PaperHeight()) - height) <= 3 &&
           duplex == FDuplex;
}

void TRMPrinter::SetPrinterInfo(int paperSize, int width, int height, int bin, TRMPrinterOrientation orientation,
                                bool setImmediately)
{
    // During a job this does nothing; SetNextPagesPaper is the way to change paper between pages.
    if (FPrinting)
        return;
    ApplyPrinterInfo(paperSize, width, height, bin, orientation, setImmediately);
}

void TRMPrinter::SetNextPagesPaper(int paperSize, int width, int height, int bin, TRMPrinterOrientation orientation)
{
    // Passes true so that the mode is written even when the settings look the same.
    if (FPrinting)
        ApplyPrinterInfo(paperSize, width, height, bin, orientation, true);
}

// Width and height come as the page is turned, while the printer's lists hold them unturned, so
// each comparison swaps for landscape.
void TRMPrinter::ApplyPrinterInfo(int paperSize, int width, int height, int bin, TRMPrinterOrientation orientation,
                                  bool setImmediately)
{
    TCriticalSectionGuard guard(FLock);
    TRMPrinterInfo* info = PrinterInfo();
    if (!info)
        return;
    int index = info->GetPaperSizeIndex(paperSize);
    const bool landscape = orientation == rmpoLandscape;
    // A missing size is filled in for driver papers only; add-in and custom papers keep what the
    // caller gave.
    if ((width == 0 || height == 0) && index < info->AddinPaperSizeIndex()) {
        width = info->GetPaperWidth(index);
        height = info->GetPaperHeight(index);
        if (landscape)
            std::swap(width, height);
    }
    // Comes after the size is filled in, or a zero would look like a different paper.
    if (!setImmediately && IsEqual(paperSize, width, height, bin, orientation, FDuplex))
        return;
    const int last = info->PaperSizesCount() - 1;
    if (index >= info->AddinPaperSizeIndex()) {
        // Replaces a code the printer does not know with that of the last entry, the custom paper.
        paperSize = info->GetPaperSize(index);
    } else {
        const int w = landscape ? info->GetPaperHeight(index) : info->GetPaperWidth(index);
        const int h = landscape ? info->GetPaperWidth(index) : info->GetPaperHeight(index);
        // A driver paper asked for in another size becomes the custom paper: 2100 by 3000 under
        // the code of a 2100 by 2970 paper does.
        if (std::abs(qint64(w) - width) > 1 || std::abs(qint64(h) - height) > 1)
            paperSize = info->GetPaperSize(last);
    }
    // The fields must be set before ApplyPaper, which reads them instead of taking arguments.
    PaperSize = paperSize;
    Orientation = orientation;
    Bin = bin;
    ApplyPaper(width, height);
}

void TRMPrinter::ApplyPaper(int width, int height)
{
    TCriticalSectionGuard guard(FLock);
    TRMPrinterInfo* info = PrinterInfo();
    if (!info)
        return;
    const bool landscape = Orientation == rmpoLandscape;
    const int last = info->PaperSizesCount() - 1;
    const int index = info->GetPaperSizeIndex(PaperSize);
    // A free size is stored unturned in the last entry, where PaperWidth and PaperHeight read it
    // back. This also happens for the virtual printer, before the return below.
    if (PaperSize == info->GetPaperSize(last)) {
        info->SetPaperWidth(last, landscape ? height : width);
        info->SetPaperHeight(last, landscape ? width : height);
    }
    if (IsVirtual() || FList.Count() <= 2)
        return;
    // Starts from the present mode, so fields not set below, such as collation, keep their values.
    platform::TDeviceMode mode;
    if (!GetDevMode(mode))
        return;
    const bool driverPaper = index < info->AddinPaperSizeIndex();
    int portraitWidth = 0;
    int portraitHeight = 0;
    if (!driverPaper) {
        // The custom paper takes the requested size, turned back to portrait; an add-in takes its
        // listed size.
        if (index == last) {
            portraitWidth = landscape ? height : width;
            portraitHeight = landscape ? width : height;
        } else {
            portraitWidth = info->GetPaperWidth(index);
            portraitHeight = info->GetPaperHeight(index);
        }
    }
    FTruePaperWidth = width;
    FTruePaperHeight = height;
    mode.dmPaperSize = PaperSize;
    // A driver paper is named by number alone; the zeros fit ModeLayout, which takes the spooler's
    // own size for it.
    mode.dmPaperWidth = driverPaper ? 0 : portraitWidth;
    mode.dmPaperLength = driverPaper ? 0 : portraitHeight;
    mode.dmOrientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    mode.dmCopies = FCopies > 0 ? FCopies : 1;
    // A tray this printer lacks leaves the mode's tray as it was.
    if (info->Bins().contains(QString::number(Bin)))
        mode.dmDefaultSource = Bin == RMDefaultBin ? FDefaultBin : Bin;
    mode.dmColor = FColorPrint;
    switch (FDuplex) {
    case rmdpNone: mode.dmDuplex = 1; break;
    case rmdpHorizontal: mode.dmDuplex = 3; break;
    case rmdpVertical: mode.dmDuplex = 2; break;
    // Keeps the two-sided setting the mode already has.
    case rmdpDefault: break;
    }
    SetDevMode(mode);
}

// Returns false and leaves the mode untouched when there is no mode to edit or the dialog is not
// confirmed.
bool TRMPrinter::PropertiesDlg()
{
    platform::TDeviceMode mode;
    if (!GetDevMode(mode))
        return false;
    TRMPrinterInfo* info = PrinterInfo();
    platform::TPrinterProperties properties;
    properties.printerName = PrinterName();
    properties.trayCaption = QStringLiteral("纸盒:");
    properties.twoSidedCaption = QStringLiteral("双面打印:");
    properties.okCaption = RMLoadStr(47000);
    properties.cancelCaption = RMLoadStr(47001);
    const QStringList names = info->BinNames();
    const QStringList bins = info->Bins();
    // One index serves both lists because FixBins made them equally long.
    for (int i = 0; i < names.size(); ++i)
        properties.trays.append({names[i], bins[i].toInt()});
    QList<int> modes;
    for (platform::TwoSidedMode twoSided : info->Capabilities().twoSidedModes)
        modes << platform::DuplexNumber(twoSided);
    // A printer that lists no modes still gets the one-sided choice.
    if (modes.isEmpty())
        modes << 1;
    for (int number : modes)
        properties.twoSidedModes.append({TwoSidedName(number), number});
    // The default tray is shown under its marker, the one FixBins lists, and translated back after
    // the dialog.
    properties.tray = mode.dmDefaultSource == FDefaultBin ? RMDefaultBin : mode.dmDefaultSource;
    properties.twoSided = mode.dmDuplex;
    if (!platform::ExecPrinterProperties(properties,
                                         [](QDialog& dialog) { return platform::Prompts().ExecDialog(dialog); }))
        return false;
    mode.dmDefaultSource = properties.tray == RMDefaultBin ? FDefaultBin : properties.tray;
    mode.dmDuplex = properties.twoSided;
    SetDevMode(mode);
    return true;
}

// --- TRMPageSetting ---------------------------------------------------------

const platform::TTypeInfo& TypeInfoTRMPrinterOrientation()
{
    // Names match the enumeration's values by position, so a new value needs its name in the same
    // place.
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMPrinterOrientation"), QStringList({"rmpoPortrait", "rmpoLandscape"}));
    return info;
}

const platform::TTypeInfo& TypeInfoTRMDuplex()
{
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMDuplex"), QStringList({"rmdpDefault", "rmdpNone", "rmdpHorizontal", "rmdpVertical"}));
    return info;
}

const platform::TClassInfo& TRMPageSetting::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMPageSetting>;
    using M = TRMPageSetting;
    // Page sizes are in tenths of a millimetre. Setting PageOr swaps width and height, so
    // assigning it before or after them gives different results; it is listed after both.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMPageSetting"), platform::TPersistent::StaticClassInfo(),
        {
            P::String("PageName", &M::PageName, &M::SetPageName),
            P::Integer("PageSize", &M::PageSize, &M::SetPageSize).Default(9),
            P::Integer("PageWidth", &M::PageWidth, &M::SetPageWidth).Default(2100),
            P::Integer("PageHeight", &M::PageHeight, &M::SetPageHeight).Default(2970),
            P::Enum("PageOr", TypeInfoTRMPrinterOrientation(), &M::PageOr, &M::SetPageOr),
            P::Integer("PageBin", &M::PageBin, &M::SetPageBin).Default(RMDefaultBin),
            P::Bool("PrintToPrevPage", &M::PrintToPrevPage, &M::SetPrintToPrevPage),
            P::Bool("DoublePass", &M::DoublePass, &M::SetDoublePass),
            P::Bool("PrintBackGroundPicture", &M::PrintBackGroundPicture, &M::SetPrintBackGroundPicture)
                .Default(true),
            P::Bool("ScaleFrameWidth", &M::ScaleFrameWidth, &M::SetScaleFrameWidth),
            P::Bool("UnlimitedHeight", &M::UnlimitedHeight, &M::SetUnlimitedHeight),
            P::Integer("ColCount", &M::ColCount, &M::SetColCount).Default(1),
            P::Float("ColGap", &M::ColGap, &M::SetColGap),
            P::Float("MarginLeft", &M::MarginLeft, &M::SetMarginLeft),
            P::Float("MarginTop", &M::MarginTop, &M::SetMarginTop),
            P::Float("MarginRight", &M::MarginRight, &M::SetMarginRight),
            P::Float("MarginBottom", &M::MarginBottom, &M::SetMarginBottom),
            P::String("PrinterName", &M::PrinterName, &M::SetPrinterName),
            P::Bool("ColorPrint", &M::ColorPrint, &M::SetColorPrint).Default(true),
            P::Bool("NewPageAfterPrint", &M::NewPageAfterPrint, &M::SetNewPageAfterPrint),
            P::String("Title", &M::Title, &M::SetTitle),
            P::Bool("ConvertNulls", &M::ConvertNulls, &M::SetConvertNulls),
            P::Enum("Duplex", TypeInfoTRMDuplex(), &M::Duplex, &M::SetDuplex),
        });
    return info;
}

void TRMPageSetting::SetPageOr(TRMPrinterOrientation value)
{
    // Setting the same orientation again must not swap the sides back.
    if (value == FPageOr)
        return;
    FPageOr = value;
    // A page of 2100 by 2970 becomes 2970 by 2100.
    std::swap(FPageWidth, FPageHeight);
}

void TRMPageSetting::SetMargin(int side, double value)
{
    // A negative margin is ignored and the old one stays. The side is not checked and must be a
    // valid index.
    if (value >= 0)
        FMargins[side] = value;
}

void TRMPageSetting::SetColCount(int value)
{
    // At least one column is kept, so the count can serve as a divisor.
    if (value >= 1)
        FColCount = value;
}

void TRMPageSetting::SetColGap(double value)
{
    if (value >= 0)
        FColGap = value;
}

// --- shared objects ---------------------------------------------------------

TRMPrinterList& RMPrinters()
{
    // The spooler is reached before the list exists, so that it is made
    // first and outlives the list at exit.
    platform::PrinterSystem& system = installedSystem ? *installedSystem : platform::SystemPrinters();
    std::unique_ptr<TRMPrinterList>& list = SharedList();
    if (!list) {
        list = std::make_unique<TRMPrinterList>(system);
        // The pseudo entries carry localised names, so the list needs word of a language change
        // even if no paper table was used.
        FollowLanguage();
    }
    return *list;
}

TRMPrinter& RMPrinter()
{
    std::unique_ptr<TRMPrinter>& printer = SharedPrinter();
    if (!printer) {
        printer = std::make_unique<TRMPrinter>(RMPrinters());
        // The printer must be selected before its default paper can be read.
        printer->SetPrinterIndex(0);
        printer->ReadDefaultPaper();
    }
    return *printer;
}

void RMFreePrinters()
{
    // The printer goes first: it refers to the list, and its destructor may still have to abort a
    // job. References from RMPrinter and RMPrinters end here.
    SharedPrinter().reset();
    SharedList().reset();
    PaperTableStore().clear();
    // Resetting the id lets the next use subscribe again.
    if (languageSubscription != 0) {
        RMResourceManager().RemoveReloadSubscriber(languageSubscription);
        languageSubscription = 0;
    }
}

void RMSetPrinterSystem(platform::PrinterSystem* system)
{
    // The list holds a reference to the old system, so it is freed before the switch. The new
    // system is not owned and must outlive the list made from it.
    RMFreePrinters();
    installedSystem = system;
}

void RMPrintersLanguageChanged()
{
    // The table is refilled first, because the entries build their paper names from it when they
    // next load.
    FillPaperTable();
    // A list that does not exist is not made here; it will start with the new names.
    if (SharedList())
        SharedList()->RenameEntries();
}

} // namespace zivurozuzidev
