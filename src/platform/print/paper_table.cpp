#include "platform/print/paper_table.h"

#include "platform/runtime/limits.h"

#include <QSizeF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

constexpr std::array<PaperRecord, 66> kPapers{{
    {1, 2159, 2794},  {2, 2159, 2794},   {3, 2794, 4318},  {4, 4318, 2794},  {5, 2159, 3556},  {6, 1397, 2159},
    {7, 1842, 2667},  {8, 2970, 4200},   {9, 2100, 2970},  {10, 2100, 2970}, {11, 1480, 2100}, {12, 2500, 3540},
    {13, 1820, 2570}, {14, 2159, 3302},  {15, 2150, 2750}, {16, 2540, 3556}, {17, 2794, 4318}, {18, 2159, 2794},
    {19, 984, 2254},  {20, 1048, 2413},  {21, 1143, 2635}, {22, 1207, 2794}, {23, 1270, 2921}, {24, 4318, 5588},
    {25, 5588, 8636}, {26, 8636, 11176}, {27, 1100, 2200}, {28, 1620, 2290}, {29, 3240, 4580}, {30, 2290, 3240},
    {31, 1140, 1620}, {32, 1140, 2290},  {33, 2500, 3530}, {34, 1760, 2500}, {35, 1760, 1250}, {36, 1100, 2300},
    {37, 984, 1905},  {38, 920, 1651},   {39, 3778, 2794}, {40, 2159, 3048}, {41, 2159, 3302}, {42, 2500, 3530},
    {43, 1000, 1480}, {44, 2286, 2794},  {45, 2540, 2794}, {46, 3810, 2794}, {47, 2200, 2200}, {50, 2355, 3048},
    {51, 2355, 3810}, {52, 2969, 4572},  {53, 2354, 3223}, {54, 2101, 2794}, {55, 2100, 2970}, {56, 2355, 3048},
    {57, 2270, 3560}, {58, 3050, 4870},  {59, 2159, 3223}, {60, 2100, 3300}, {61, 1480, 2100}, {62, 1820, 2570},
    {63, 3220, 4450}, {64, 1740, 2350},  {65, 2010, 2760}, {66, 4200, 5940}, {67, 2970, 4200}, {68, 3220, 4450},
}};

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

std::span<const PaperRecord> PaperTable()
{
    return kPapers;
}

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
        if (std::abs(paper.width - width) <= 1 && std::abs(paper.height - height) <= 1)
            return paper.number;
    }
    return 0;
}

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

TwoSidedMode TwoSidedOfNumber(int number)
{
    switch (number) {
    case 2: return TwoSidedMode::LongEdge;
    case 3: return TwoSidedMode::ShortEdge;
    default: return TwoSidedMode::OneSided;
    }
}

double WholeMillimetres(double millimetres)
{
    return std::nearbyint(millimetres);
}

int PaperTenths(double millimetres)
{
    if (!(millimetres > 0))
        return 0;
    return int(std::nearbyint(std::min(millimetres, MaxPaperSideMillimetres) * 10));
}

} // namespace platform
