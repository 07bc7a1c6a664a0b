#pragma once

#include <QString>

// A PNG of photo size for the tests and benchmarks that follow large
// pictures through a report: colour ramps over large tiles, which deflate to
// about 1/200 of their pixels' bytes (a 4,000 × 3,000 picture to under
// 200 KB), written row by row so that making one never holds its pixels.
namespace testsupport {

// Writes a width × height 8-bit RGB picture to path; false when the file
// cannot be written.
bool WritePhotoPng(const QString& path, int width, int height);

} // namespace testsupport
