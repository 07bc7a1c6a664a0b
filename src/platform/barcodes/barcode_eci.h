#pragma once

#include <QByteArray>

// Extended channel interpretations: the number a two-dimensional symbol
// carries to tell a reader which code page its bytes are in. Without one a
// reader takes bytes beyond ASCII as Latin-1, so "测试" in GBK would read as
// "²âÊÔ".
namespace platform {

// The ECI of a code page (65001 UTF-8, 1200 UTF-16 as the big-endian ECI
// 25); 3, Latin-1, for a page without one.
int BarcodeEciOfCodePage(int codePage);
// The code page of an ECI number; the ANSI one for an unknown number.
int BarcodeCodePageOfEci(int eci);
// The ECI that must stand in front of bytes in the code page (0 the ANSI
// one): -1 when every byte is ASCII (every reader agrees on those) or the
// bytes are UTF-16 little-endian, which no ECI names.
int BarcodeEciForBytes(const QByteArray& bytes, int codePage);

} // namespace platform
