#include "platform/runtime/zlib_streams.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The length of a zlib stream counted without inflating it, over arbitrary
// bytes, against zlib itself (the header's window kept, a byte of output at
// a time so that every copy comes from that window, the checksum not
// compared): both take the same streams, to the same length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr uLong limit = 1 << 16;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    z_stream z{};
    if (inflateInit2(&z, 0) != Z_OK)
        return 0;
    inflateValidate(&z, 0);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    Bytef out = 0;
    int rc = Z_OK;
    while (rc == Z_OK && z.total_out <= limit) {
        z.next_out = &out;
        z.avail_out = 1;
        rc = inflate(&z, Z_NO_FLUSH);
    }
    const bool zlibTakes = rc == Z_STREAM_END && z.avail_in == 0 && z.total_out <= limit;
    const uLong zlibLength = z.total_out;
    inflateEnd(&z);
    quint64 counted = 0;
    const bool countTakes = platform::ZlibInflatedLength(bytes, limit, counted);
    if (countTakes != zlibTakes || (countTakes && counted != zlibLength))
        std::abort();
    return 0;
}
