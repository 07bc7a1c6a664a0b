#pragma once

#include "platform/runtime/limits.h"

#include <QImageReader>

namespace platform {

// The toolkit's cap on a decoded image is lower than ours and one for the
// whole process: every reader that hands a file to the toolkit's decoder
// holds it to ours first, so that a file is not refused or shown by what
// was read before it.
inline void HoldToolkitDecodeCap()
{
    QImageReader::setAllocationLimit(int(MaxPictureDecodedBytes >> 20));
}

} // namespace platform
