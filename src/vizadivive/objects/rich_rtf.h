#pragma once

#include "vizadivive/objects/rich_document.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// RTF, the stored form of rich text, read into and written from a
// TRxDocument.
//
// Reading takes the code pages from \ansicpg and each font's \fcharset (134
// is GBK), \'hh bytes and \uN characters with their \ucN fallbacks, the font
// and colour tables, character and paragraph formatting, tabs, line breaks,
// \pn bullets and numbering, \trowd tables, \pict pictures (PNG, JPEG, DIB,
// EMF, WMF), fields by their result and embedded objects as groups kept
// whole. Groups it does not know are skipped. Input that ends early is read
// as far as it goes.
//
// RTF that comes from report data is read restricted: embedded objects and
// fields that name files or links (HYPERLINK, INCLUDEPICTURE, …) are dropped.
//
// Writing gives \ansicpg of the ANSI code page, a font table with each
// font's character set (a font of the default set under the set of the ANSI
// code page, 134 for 936, since readers take the default set for their own
// system's), text in its font's code page and \uN for what that page lacks.
// Hidden text is written under \v, link text as a HYPERLINK field and a
// heading's level as \outlinelevel. What the writer writes, the reader reads back to the same
// document, so writing it again gives the same bytes.
namespace vizadivive {

// Whether bytes (or text) begin as RTF does: "{\rtf", or "{\urtf".
bool frxIsRtf(QByteArrayView bytes);
bool frxIsRtf(const QString& text);

// Empties document and reads rtf into it. Input that is not RTF, or passes a
// limit of limits.h (nesting, a picture's size, the text's length), raises
// EReadError with the reason; document is then empty.
void frxReadRtf(const QByteArray& rtf, TRxDocument& document, bool restricted);

// The RTF of the document's positions [from, to) (to -1: to the end), with
// or without its embedded objects.
QByteArray frxWriteRtf(const TRxDocument& document, int from = 0, int to = -1, bool objects = true);

} // namespace vizadivive
