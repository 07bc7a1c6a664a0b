#pragma once

#include <QByteArray>

// Embedded-document data as a document's own program would leave it, written
// by our compound-file and metafile writers: a compound file with a class
// name and a presentation stream.
namespace testsupport {

// A presentation stream holding a WMF (a dark rectangle filling its frame,
// a light cross) with its extent in hundredths of a millimetre.
QByteArray OleMetafilePresentation(int widthHiMetric, int heightHiMetric);
// A presentation stream holding a device-independent bitmap of 24 bits,
// its top half red and its bottom half blue; the extent left 0 so the
// reader takes it from the pixels.
QByteArray OleBitmapPresentation(int width, int height);
// A compound file with "\1CompObj" naming the user type and the presentation
// as "\2OlePres000".
QByteArray OleCompoundDocument(const char* userType, const QByteArray& presentation);

} // namespace testsupport
