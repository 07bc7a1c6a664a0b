#pragma once

#include "platform/print/printer_system.h"

#include <QList>
#include <QPageSize>
#include <QString>

#include <span>

// The paper, tray and two-sided numbers that templates store, and how they
// meet the spooler's sizes and keywords. Papers meet by size, never by the
// toolkit's own idea of these numbers, which disagrees for a dozen of them.
namespace platform {

struct PaperRecord {
    int number;
    int width; // tenths of a millimetre
    int height;
    // The name a paper list shows: its usual English name with its size,
    // one to each number, so a list entry can be told by its name.
    const char* name;
};

// The 66 standard papers, numbers 1 to 47 and 50 to 68.
std::span<const PaperRecord> PaperTable();

// Width and height in millimetres of a table paper; false (both unchanged) otherwise.
bool frxFindPaperSize(int paperSize, double& width, double& height);

// A table paper as a page size, matched to a standard size only when the
// dimensions agree; an unknown number gives an invalid size.
QPageSize PaperPageSize(int paperSize);

// The first table number of a paper of this size (either way up would be a
// different paper), or 0.
int PaperNumberOfSize(const QPageSize& size);

// The numbers of a printer's papers in its order: a table size takes its
// first number, any other 257 upward.
QList<int> PaperNumbers(std::span<const PrinterPaper> papers);

// A tray keyword's number (Upper 1 … Auto 7 … Cassette 14), or 256 plus its
// 0-based position in the printer's list when the keyword is not a standard one.
int BinNumberOfSlot(const QString& keyword, int position);

// Two-sided numbers: 1 one-sided, 2 long edge, 3 short edge.
int DuplexNumber(TwoSidedMode mode);
// Any other number means one-sided.
TwoSidedMode TwoSidedOfNumber(int number);

// Sizes and margins of the printer are kept in whole millimetres.
double WholeMillimetres(double millimetres);

// A paper side from a template as a device mode keeps it, in tenths of a
// millimetre: between nothing and the longest paper there is (a template may
// hold any number, even one no int holds).
int PaperTenths(double millimetres);

} // namespace platform
