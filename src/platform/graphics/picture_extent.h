#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

// How much of a picture file is read: the bytes from its start to the end
// its format declares (a PNG to its IEND chunk, a JPEG to its end-of-image
// marker or as far as its scans' blocks could code, a bitmap to its last
// row of pixels or run, an icon to its last image, a metafile to its end
// record), and of those only what its reader uses or accepts. Whatever
// follows is no part of the picture and is never read, so a picture followed
// by a gigabyte of anything costs its own bytes; so is a part the reader
// passes over (a PNG's private chunks, a metafile's comments), which the
// picture is rebuilt without. A picture whose header declares more than the
// file holds, or more than its reader would take (a frame or bitmap too
// large, more compressed rows than its pixels could need), is refused before
// its body is read. The structure is walked through windows that grow as the
// walk goes on, so a walk costs about one reading of what it walks.
namespace platform {

// Bytes of a file by their place, for walking its structure without
// holding it.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual qint64 Size() const = 0;
    // Up to count bytes from at (fewer where the source ends), valid until
    // the next call.
    virtual QByteArrayView Bytes(qint64 at, qint64 count) = 0;
};

// One piece of a picture: Count bytes of the source from At, or, where Made
// is not empty, those bytes (a header rewritten for what was left out).
struct TPicturePart {
    qint64 At = 0;
    qint64 Count = 0;
    QByteArray Made;
};
using TPictureParts = std::vector<TPicturePart>;

// The bytes of the parts, one after another.
qint64 PicturePartsBytes(const TPictureParts& parts);

// The pieces of source that make its picture, in order, for the graphic
// class className (TBitmap, TJPEGImage, TPngImage, TIcon, TMetafile; any
// other takes the whole source). A structure too damaged to tell its end
// ends the picture where the damage starts, so the class's reader refuses
// those bytes for what is wrong with them. Raises EInvalidGraphic in the
// reader's words when the picture's header declares more bytes than source
// has, or a picture the reader refuses.
TPictureParts PictureParts(const QString& className, TByteSource& source);

} // namespace platform
