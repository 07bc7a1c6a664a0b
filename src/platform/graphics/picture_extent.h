#pragma once

#include <QByteArrayView>
#include <QString>

// How far a picture file goes: the bytes from its start to the end its
// format declares (a PNG to its IEND chunk, a JPEG to its end-of-image
// marker or as far as its frame's blocks could code, a bitmap to its last
// row of pixels or run, an icon to its last image, a
// metafile to its end record). Whatever follows is no part of the picture
// and is never read, so a picture followed by a gigabyte of anything costs
// its own bytes. The structure is walked through a few bytes at a time, and
// a picture whose header declares more than the file holds is refused
// before its body is read.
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

// The bytes of source that are its picture, for the graphic class
// className (TBitmap, TJPEGImage, TPngImage, TIcon, TMetafile; any other
// takes the whole source). A structure too damaged to tell its end ends the
// picture where the damage starts, so the class's reader refuses those bytes
// for what is wrong with them. Raises EInvalidGraphic in the reader's words
// when the picture's header declares more bytes than source has.
qint64 PictureExtent(const QString& className, TByteSource& source);

} // namespace platform
