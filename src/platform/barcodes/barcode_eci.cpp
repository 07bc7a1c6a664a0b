/*
 * Translates between code pages and ECI numbers by a linear search of one constant table, read in
 * both directions. A miss is not an error: each lookup has a fallback, and BarcodeEciForBytes uses
 * -1 to say that no ECI is to be written.
 */
#include "platform/barcodes/barcode_eci.h"

#include "platform/runtime/code_pages.h"

#include <algorithm>

namespace platform {

namespace {

struct TEciPage {
    int Eci;
    int CodePage;
};

// The ECI numbers and the code pages their bytes are in. ECI 25 is
// UTF-16 big-endian, the byte order scanners read.
constexpr TEciPage kEciPages[] = {
    {3, 28591},  {4, 28592},  {5, 28593},  {6, 28594},  {7, 28595},  {8, 28596},  {9, 28597},
    {10, 28598}, {11, 28599}, {12, 28600}, {13, 874},   {15, 28603}, {16, 28604}, {17, 28605},
    {18, 28606}, {20, 932},   {21, 1250},  {22, 1251},  {23, 1252},  {24, 1256},  {25, 1201},
    {26, 65001}, {27, 20127}, {28, 950},   {29, 936},   {30, 949},
};

} // namespace

int BarcodeEciOfCodePage(int codePage)
{
    // The table lists only the big-endian page 1201, so without this case 1200 would fall through
    // to 3.
    if (codePage == CP_UTF16LE)
        return 25;
    for (const TEciPage& p : kEciPages)
        if (p.CodePage == codePage)
            return p.Eci;
    return 3;
}

int BarcodeCodePageOfEci(int eci)
{
    for (const TEciPage& p : kEciPages)
        if (p.Eci == eci)
            return p.CodePage;
    return AnsiCodePage();
}

int BarcodeEciForBytes(const QByteArray& bytes, int codePage)
{
    // all_of holds for an empty array, so empty input gives -1 too.
    if (codePage == CP_UTF16LE || std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; }))
        return -1;
    return BarcodeEciOfCodePage(codePage == CP_ACP ? AnsiCodePage() : codePage);
}

} // namespace platform
