#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The pieces of an archival (PDF/A-2b) document that are not pages: the XMP
// metadata packet, which must agree with the document information, and the
// sRGB profile of the output intent.
namespace vizadivive {

struct TfrxPdfXmpFields {
    QString Title;
    QString Author;
    QString Subject;
    QString Keywords;
    QString Creator;
    QString Producer;
    QDateTime Date; // written with its own offset from UTC
    QByteArray FileId;
};

// A text as XML 1.0 allows it: characters XML cannot hold (control
// characters but tab, line feed and carriage return; lone surrogates) are
// dropped. The document information uses the same text, so both agree.
QString frxPdfArchiveText(const QString& text);
// The packet, UTF-8 with CR LF line ends, every text XML-escaped.
QByteArray frxPdfXmpPacket(const TfrxPdfXmpFields& fields);
// The standard sRGB IEC61966-2.1 profile as an ICC version 2.1 file.
QByteArray frxSrgbProfile();

} // namespace vizadivive
