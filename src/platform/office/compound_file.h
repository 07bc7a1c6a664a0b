#pragma once

#include <QByteArray>
#include <QString>

// A structured-storage ("compound") file holding one stream under its root,
// which is all a binary workbook needs. The file uses 512-byte sectors and one
// sector allocation table (extended by DIFAT sectors for large streams); the
// stream is padded to at least 4,096 bytes so that it never lives in the mini
// stream, which therefore is not written.
namespace platform {

class TStream;

// The stream name has at most 31 UTF-16 characters.
void WriteCompoundFile(TStream& out, const QString& streamName, const QByteArray& data);

} // namespace platform
