/*
 * Translates between the numbers of printer settings and the values used elsewhere: paper numbers
 * and sizes, tray keywords and bin numbers, two-sided modes and their codes. Two constant tables
 * hold the known papers and trays, and the lookups scan them from the top and take the first
 * match. Papers and trays outside the tables get numbers of 256 or more, made from a running count
 * or a position. No state is kept between calls, so the functions can be called in any order.
 */
#include "platform/print/paper_table.h"

#include "platform/runtime/limits.h"

#include <QSizeF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// Sides are in tenths of a millimetre, width first. The order matters when searching by size: 8, 9
// and 1 stand before other entries of the same size, so they are the numbers found.
constexpr std::array<PaperRecord, 66> kPapers{{
    {1, 2159, 2794, "Letter 8 1/2 x 11 in"},
    {2, 2159, 2794, "Letter Small 8 1/2 x 11 in"},
    {3, 2794, 4318, "Tabloid 11 x 17 in"},
    {4, 4318, 2794, "Ledger 17 x 11 in"},
    {5, 2159, 3556, "Legal 8 1/2 x 14 in"},
    {6, 1397, 2159, "Statement 5 1/2 x 8 1/2 in"},
    {7, 1842, 2667, "Executive 7 1/4 x 10 1/2 in"},
    {8, 2970, 4200, "A3 297 x 420 mm"},
    {9, 2100, 2970, "A4 210 x 297 mm"},
    {10, 2100, 2970, "A4 Small 210 x 297 mm"},
    {11, 1480, 2100, "A5 148 x 210 mm"},
    {12, 2500, 3540, "B4 (JIS) 250 x 354 mm"},
    {13, 1820, 2570, "B5 (JIS) 182 x 257 mm"},
    {14, 2159, 3302, "Folio 8 1/2 x 13 in"},
    {15, 2150, 2750, "Quarto 215 x 275 mm"},
    {16, 2540, 3556, "10 x 14 in"},
    {17, 2794, 4318, "11 x 17 in"},
    {18, 2159, 2794, "Note 8 1/2 x 11 in"},
    {19, 984, 2254, "Envelope #9 3 7/8 x 8 7/8 in"},
    {20, 1048, 2413, "Envelope #10 4 1/8 x 9 1/2 in"},
    {21, 1143, 2635, "Envelope #11 4 1/2 x 10 3/8 in"},
    {22, 1207, 2794, "Envelope #12 4 3/4 x 11 in"},
    {23, 1270, 2921, "Envelope #14 5 x 11 1/2 in"},
    {24, 4318, 5588, "C size sheet 17 x 22 in"},
    {25, 5588, 8636, "D size sheet 22 x 34 in"},
    {26, 8636, 11176, "E size sheet 34 x 44 in"},
    {27, 1100, 2200, "Envelope DL 110 x 220 mm"},
    {28, 1620, 2290, "Envelope C5 162 x 229 mm"},
    {29, 3240, 4580, "Envelope C3 324 x 458 mm"},
    {30, 2290, 3240, "Envelope C4 229 x 324 mm"},
    {31, 1140, 1620, "Envelope C6 114 x 162 mm"},
    {32, 1140, 2290, "Envelope C65 114 x 229 mm"},
    {33, 2500, 3530, "Envelope B4 250 x 353 mm"},
    {34, 1760, 2500, "Envelope B5 176 x 250 mm"},
    {35, 1760, 1250, "Envelope B6 176 x 125 mm"},
    {36, 1100, 2300, "Envelope 110 x 230 mm"},
    {37, 984, 1905, "Envelope Monarch 3 7/8 x 7 1/2 in"},
    {38, 920, 1651, "6 3/4 Envelope 3 5/8 x 6 1/2 in"},
    {39, 3778, 2794, "US Std Fanfold 14 7/8 x 11 in"},
    {40, 2159, 3048, "German Std Fanfold 8 1/2 x 12 in"},
    {41, 2159, 3302, "German Legal Fanfold 8 1/2 x 13 in"},
    {42, 2500, 3530, "B4 (ISO) 250 x 353 mm"},
    {43, 1000, 1480, "Japanese Postcard 100 x 148 mm"},
    {44, 2286, 2794, "9 x 11 in"},
    {45, 2540, 2794, "10 x 11 in"},
    {46, 3810, 2794, "15 x 11 in"},
    {47, 2200, 2200, "Envelope Invite 220 x 220 mm"},
    {50, 2355, 3048, "Letter Extra 9 1/2 x 12 in"},
    {51, 2355, 3810, "Legal Extra 9 1/2 x 15 in"},
    {52, 2969, 4572, "Tabloid Extra 11.69 x 18 in"},
    {53, 2354, 3223, "A4 Extra 9.27 x 12.69 in"},
    {54, 2101, 2794, "Letter Transverse 8 1/2 x 11 in"},
    {55, 2100, 2970, "A4 Transverse 210 x 297 mm"},
    {56, 2355, 3048, "Letter Extra Transverse 9 1/2 x 12 in"},
    {57, 2270, 3560, "SuperA/A4 227 x 356 mm"},
    {58, 3050, 4870, "SuperB/A3 305 x 487 mm"},
    {59, 2159, 3223, "Letter Plus 8 1/2 x 12.69 in"},
    {60, 2100, 3300, "A4 Plus 210 x 330 mm"},
    {61, 1480, 2100, "A5 Transverse 148 x 210 mm"},
    {62, 1820, 2570, "B5 (JIS) Transverse 182 x 257 mm"},
    {63, 3220, 4450, "A3 Extra 322 x 445 mm"},
    {64, 1740, 2350, "A5 Extra 174 x 235 mm"},
    {65, 2010, 2760, "B5 (ISO) Extra 201 x 276 mm"},
    {66, 4200, 5940, "A2 420 x 594 mm"},
    {67, 2970, 4200, "A3 Transverse 297 x 420 mm"},
    {68, 3220, 4450, "A3 Extra Transverse 322 x 445 mm"},
}};

// Searches by number rather than indexing, because the numbers have a gap: 48 and 49 are absent,
// so number 50 sits at index 47.
const PaperRecord* FindPaper(int number)
{
    for (const PaperRecord& paper : kPapers) {
        if (paper.number == number)
            return &paper;
    }
    return nullptr;
}

struct SlotNumber {
    const char* keyword; // lower case, without separators
    int number;
};

// The standard tray keywords, as printer descriptions and the print protocol
// spell them.
constexpr std::array<SlotNumber, 16> kSlots{{
    {"upper", 1},
    {"onlyone", 1},
    {"top", 1},
    {"lower", 2},
    {"bottom", 2},
    {"middle", 3},
    {"manual", 4},
    {"envelope", 5},
    {"envmanual", 6},
    {"auto", 7},
    {"tractor", 8},
    {"smallformat", 9},
    {"largeformat", 10},
    {"largecapacity", 11},
    {"cassette", 14},
    {"formsource", 15},
}};

} // namespace

// The span points into the constant table, so it stays valid for the whole run.
std::span<const PaperRecord> PaperTable()
{
    return kPapers;
}

// Gives the sides in millimetres, 2159 becoming 215.9. For an unknown number both outputs keep
// their old values.
bool frxFindPaperSize(int paperSize, double& width, double& height)
{
    const PaperRecord* paper = FindPaper(paperSize);
    if (!paper)
        return false;
    width = paper->width / 10.0;
    height = paper->height / 10.0;
    return true;
}

QPageSize PaperPageSize(int paperSize)
{
    const PaperRecord* paper = FindPaper(paperSize);
    if (!paper)
        return QPageSize();
    // ExactMatch keeps Qt from snapping a table size to a standard size that is merely close.
    return QPageSize(QSizeF(paper->width / 10.0, paper->height / 10.0), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}

int PaperNumberOfSize(const QPageSize& size)
{
    if (!size.isValid())
        return 0;
    const QSizeF mm = size.size(QPageSize::Millimeter);
    const int width = int(std::lround(mm.width() * 10));
    const int height = int(std::lround(mm.height() * 10));
    // Sizes given in inches or points land within a tenth of a millimetre.
    for (const PaperRecord& paper : kPapers) {
        // Both sides must fit in the given orientation: 2794 x 4318 is number 3, but 4318 x 2794
        // is 4. A width of 209.9 mm becomes 2099 and still matches the 2100 of A4.
        if (std::abs(paper.width - width) <= 1 && std::abs(paper.height - height) <= 1)
            return paper.number;
    }
    return 0;
}

// The result runs parallel to the input. Only unmatched papers advance the counter, so a custom
// size, A4 and another custom size give 257, 9, 258. A custom paper's number therefore depends on
// the list's order.
QList<int> PaperNumbers(std::span<const PrinterPaper> papers)
{
    QList<int> numbers;
    int next = 257;
    for (const PrinterPaper& paper : papers) {
        const int number = PaperNumberOfSize(paper.size);
        numbers.append(number != 0 ? number : next++);
    }
    return numbers;
}

// Case, hyphens and underscores don't count: "Large-Capacity" gives 11. An unknown keyword at
// position 3 gives 259.
int BinNumberOfSlot(const QString& keyword, int position)
{
    QString folded = keyword.toLower();
    folded.remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    for (const SlotNumber& slot : kSlots) {
        if (folded == QLatin1String(slot.keyword))
            return slot.number;
    }
    return 256 + position;
}

int DuplexNumber(TwoSidedMode mode)
{
    switch (mode) {
    case TwoSidedMode::LongEdge: return 2;
    case TwoSidedMode::ShortEdge: return 3;
    case TwoSidedMode::OneSided: break;
    }
    return 1;
}

// The inverse of DuplexNumber; any number other than 2 or 3 counts as one-sided.
TwoSidedMode TwoSidedOfNumber(int number)
{
    switch (number) {
    case 2: return TwoSidedMode::LongEdge;
    case 3: return TwoSidedMode::ShortEdge;
    default: return TwoSidedMode::OneSided;
    }
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
double WholeMillimetres(double millimetres)
{
    return std::nearbyint(millimetres);
}

int PaperTenths(double millimetres)
{
    // Written as a negation so that NaN also gives 0.
    if (!(millimetres > 0))
        return 0;
    // The cap comes before the scaling, so that a huge or infinite side can't overflow the
    // conversion to int.
    return int(std::nearbyint(std::min(millimetres, MaxPaperSideMillimetres) * 10));
}

} // namespace platform
