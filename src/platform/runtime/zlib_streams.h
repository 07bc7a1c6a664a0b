#pragma once

#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// Deflate and inflate over zlib, for every compressed form the system reads
// or writes: gzip templates and prepared reports, compressed prepared pages,
// PDF streams. The one place that talks to zlib, so that a cap on what
// inflating may produce is checked the same way everywhere.
namespace platform {

KELVORA_DECLARE_EXCEPTION(EZlibError, Exception)
KELVORA_DECLARE_EXCEPTION(ECompressionError, EZlibError)
KELVORA_DECLARE_EXCEPTION(EDecompressionError, EZlibError)

// zlib's own stream (header, deflate data, Adler-32) or bare deflate data,
// as gzip containers hold it.
enum class TZlibFormat { Zlib, Raw };

// Compression levels by index: none (stored blocks), fastest, zlib's
// default, best.
constexpr int ZlibLevels[4] = {0, 1, -1, 9};

// data compressed at a zlib level (-1 to 9). Raises ECompressionError.
QByteArray ZlibDeflate(QByteArrayView data, int level, TZlibFormat format = TZlibFormat::Zlib);

// What ZlibInflate gives back besides the data.
struct TInflateTail {
    // Bytes of the input the compressed data took; what follows (a gzip
    // trailer) starts there.
    qsizetype consumed = 0;
};

// The data of one compressed stream at the start of data. The output never
// holds, nor reserves, more than maxSize bytes: a stream that would expand
// further is refused while it is being inflated. expectedSize, when known
// and within maxSize, sizes the output at once. A cut, damaged or foreign
// stream, or one that expands past maxSize, raises EDecompressionError.
QByteArray ZlibInflate(QByteArrayView data, TZlibFormat format = TZlibFormat::Zlib,
                       qint64 maxSize = MaxInflatedBytes, qint64 expectedSize = -1, TInflateTail* tail = nullptr);

// The length a whole zlib stream (header, deflate blocks, then its 4-byte
// checksum and nothing after) inflates to, found without inflating it: every
// code is read as zlib reads it, but no byte is written, so a stream that
// expands a thousandfold costs its own size. False when zlib, keeping the
// window the header declares, would refuse the stream or want more of it,
// and when it would pass limit bytes. The
// checksum itself is not compared: that needs the bytes.
bool ZlibInflatedLength(QByteArrayView data, quint64 limit, quint64& length);

// Checksums, continued from a previous value (the first call passes the
// initial one).
constexpr quint32 Crc32Initial = 0;
constexpr quint32 Adler32Initial = 1;
quint32 Crc32(QByteArrayView data, quint32 crc = Crc32Initial);
quint32 Adler32(QByteArrayView data, quint32 adler = Adler32Initial);

} // namespace platform
