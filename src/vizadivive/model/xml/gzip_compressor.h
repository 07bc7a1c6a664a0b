#pragma once

#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/zlib_streams.h"
#include "vizadivive/model/interfaces/compressor_base.h"

#include <QByteArray>
#include <QString>
#include <memory>

// The gzip container of compressed templates (.fr3) and prepared reports
// (.fp3), and the plain zlib deflate the PDF export uses.
//
// Our container keeps zlib's Adler-32 of the data in the header's
// modification-time field, because older readers of these files rebuild a
// zlib stream from the deflate data and that checksum. The reader here
// checks the trailer's CRC-32 and size instead, so gzip files made by other
// programs load too; for files named as ours write them ("1.fr3", "1.fp3")
// the Adler-32 is checked as well.
namespace vizadivive {

using platform::ECompressionError;
using platform::EDecompressionError;
using platform::EZlibError;

constexpr int frxTemplateLevelIndex = 3;
constexpr int frxPreparedLevelIndex = 2;

// The whole source, from its start, as a zlib stream.
void frxDeflateStream(platform::TStream& source, platform::TStream& dest, int levelIndex);

// Writes the whole source (from its start) as our gzip container.
void frxGZipWrite(platform::TStream& source, platform::TStream& dest, const QString& fileName, int levelIndex);
// Unpacks the gzip file at the source's position into dest and returns the
// stored file name. Raises EDecompressionError for a damaged file.
QString frxGZipRead(platform::TStream& source, platform::TStream& dest,
                    qint64 maxSize = platform::MaxInflatedBytes);
// Whether the source holds a gzip file at its position; the position is kept.
bool frxIsGZipStream(platform::TStream& source);

// The compressor a report uses for its Compressed option. Creating one
// registers it as the process-wide compressor class.
class TfrxGZipCompressor : public TfrxCustomCompressor {
public:
    KELVORA_CLASS(TfrxGZipCompressor)
    explicit TfrxGZipCompressor(platform::TComponent* owner);

    // Stream() as a gzip container: "1.fr3" at maximum compression for a
    // template, "1.fp3" at zlib's default level for a prepared report.
    void Compress(platform::TStream& dest) override;
    // True when the source, at its position, is a gzip file: Stream() then
    // holds the plain data. Otherwise the source is left where it was.
    // Either way Stream() is at position 0. A prepared report may expand to
    // MaxPreparedReportBytes, a template to MaxInflatedBytes.
    bool Decompress(platform::TStream& source) override;
};

} // namespace vizadivive
