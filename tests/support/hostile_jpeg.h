#pragma once

#include "platform/graphics/raster_images.h"

#include <QByteArray>
#include <memory>

// JPEG files that are cheap to store and costly to decode, written byte by
// byte as a hostile writer would, for the tests and benchmarks of the
// picture readers' bounds.
namespace testsupport {

// A grey progressive JPEG of width × height pixels whose scans are only
// end-of-band runs of 32,767 blocks (a few bytes each, however large the
// picture): an all-zero DC scan when withDcScan, then scans repeated AC
// scans (1..63). A decoder walks every block once per scan, and makes up a
// restart at every restartInterval blocks (none when 0), as the file has no
// restart marker.
QByteArray ManyScansJpeg(int width, int height, int scans, bool withDcScan, int restartInterval = 0);

// The same in arithmetic coding, always with its DC scan: two bytes a scan,
// as the coder's statistics learn that every block ends at once.
QByteArray ArithmeticScansJpeg(int width, int height, int scans, int restartInterval = 0);

// A progressive JPEG of width × height pixels in components components (1
// grey, 3 colour, 4 CMYK), each at full resolution, of one DC scan whose
// every coefficient is zero: about width × height × components / 512 bytes,
// while a decoder holds 128 bytes per 8 × 8 block of each component.
// Comment segments after the start marker make it fileBytes long when that
// is more.
QByteArray ZeroProgressiveJpeg(int width, int height, int components, qsizetype fileBytes = 0);

// A sequential arithmetic-coded JPEG of width × height pixels in
// components components in about a hundred bytes: one scan of five zero
// bytes, from which a decoder makes up every block of the picture; comment
// segments after the start marker make it fileBytes long when that is more.
QByteArray TinyArithmeticJpeg(int width, int height, int components, qsizetype fileBytes = 0);

// A baseline grey JPEG of width × height pixels up to its scan's coded data,
// whose tables code a block of zeros in two bits: a scan of zero bytes is a
// mid-grey picture however long it runs, and the decoder uses two bits a
// block of it.
QByteArray GreyBaselineJpegHead(int width, int height);

// A JPEG picture holding file as it is, unchecked, as a hostile writer
// embeds it in a template; its size is read from the file's frame header.
std::unique_ptr<platform::TJPEGImage> UncheckedJpeg(const QByteArray& file);

// The files both engines' hostile-input tables give a picture object: a
// CMYK progressive file of 1 MB whose decode would hold 1 GB of
// coefficients; 4,096 px square of 600 scans (21 KB), past the work its
// bytes allow while its coefficients (32 MiB) are within bounds; and an ordinary
// progressive picture of 2,000 × 1,500 px, which opens and draws.
QByteArray HostileCmykJpeg();
QByteArray HostileManyScansJpeg();
QByteArray ProgressivePhotoJpeg();

// A copy of file made distinct by a comment after its start marker, as
// many pictures of one template are distinct files (number up to 9,999).
QByteArray NumberedJpeg(const QByteArray& file, int number);

} // namespace testsupport
