/*
 * Builds two byte blocks that an archival PDF embeds beside its pages: the XMP metadata packet and
 * an ICC profile made by Little CMS. The packet is put together as text with bare line feeds from
 * the caller's fields, the date and fixed schema descriptions, and its line ends become CR LF in
 * the last step. The field texts pass through the character filter and then the XML escaping,
 * while the file id and the fixed texts go in as they are. The same filter serves the caller for
 * the document information, so the two places can be compared character by character.
 */
#include "vizadivive/exports/pdf_archive.h"

#include <lcms2.h>

#include <cstdlib>

namespace vizadivive {

namespace {

// The filter comes first, then ampersands, angle brackets and double quotes become entities, then
// UTF-8. The result suits element content.
QByteArray Xml(const QString& text)
{
    return frxPdfArchiveText(text).toHtmlEscaped().toUtf8();
}

// An offset of 19800 seconds is 330 minutes and gives "+05:30"; -12600 seconds is -210 minutes and
// gives "-03:30"; zero gives "Z". The sign is written apart and the digits come from the absolute
// value, because both the quotient and the remainder of a negative number would carry a minus.
QByteArray XmpDate(const QDateTime& date)
{
    const int offset = date.offsetFromUtc() / 60;
    QByteArray out = date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    if (offset == 0)
        return out + "Z";
    out += offset > 0 ? '+' : '-';
    out += QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') + ":"
        + QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0');
    return out;
}

// The arguments go in unescaped, so they must already be valid XML text.
QByteArray Property(const char* name, const char* valueType, const char* description)
{
    return QByteArray("<rdf:li rdf:parseType=\"Resource\">\n<pdfaProperty:category>internal</pdfaProperty:category>\n"
                      "<pdfaProperty:description>")
        + description + "</pdfaProperty:description>\n<pdfaProperty:name>" + name
        + "</pdfaProperty:name>\n<pdfaProperty:valueType>" + valueType + "</pdfaProperty:valueType>\n</rdf:li>\n";
}

// Takes the joined results of Property as its properties, which must stand inside the rdf:Seq
// written here; the result in turn belongs in the rdf:Bag of the packet.
QByteArray Schema(const char* uri, const char* prefix, const char* schema, const QByteArray& properties)
{
    return QByteArray("<rdf:li rdf:parseType=\"Resource\">\n<pdfaSchema:namespaceURI>") + uri
        + "</pdfaSchema:namespaceURI>\n<pdfaSchema:prefix>" + prefix + "</pdfaSchema:prefix>\n<pdfaSchema:schema>"
        + schema + "</pdfaSchema:schema>\n<pdfaSchema:property>\n<rdf:Seq>\n" + properties
        + "</rdf:Seq>\n</pdfaSchema:property>\n</rdf:li>\n";
}

} // namespace

QString frxPdfArchiveText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is copied whole and the index steps over its low half; otherwise the
        // next round would see that half alone and drop it.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (!c.isSurrogate() && c != QChar(0xFFFE) && c != QChar(0xFFFF)
                   && (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')) {
            out += c;
        }
    }
    return out;
}

QByteArray frxPdfXmpPacket(const TfrxPdfXmpFields& f)
{
    // One text serves the creation, modification and metadata dates, so the three cannot differ.
    const QByteArray date = XmpDate(f.Date);
    QByteArray x = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                   "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"VizaDivive PDF export\">\n"
                   "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
    x += "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
         "<dc:format>application/pdf</dc:format>\n"
         "<dc:creator>\n<rdf:Seq>\n<rdf:li>"
        + Xml(f.Author)
        + "</rdf:li>\n</rdf:Seq>\n</dc:creator>\n"
          "<dc:description>\n<rdf:Alt>\n<rdf:li xml:lang=\"x-default\">"
        + Xml(f.Subject)
        + "</rdf:li>\n</rdf:Alt>\n</dc:description>\n"
          "<dc:title>\n<rdf:Alt>\n<rdf:li xml:lang=\"x-default\">"
        + Xml(f.Title) + "</rdf:li>\n</rdf:Alt>\n</dc:title>\n</rdf:Description>\n";
    x += "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n<xmp:CreatorTool>"
        + Xml(f.Creator) + "</xmp:CreatorTool>\n<xmp:CreateDate>" + date + "</xmp:CreateDate>\n<xmp:ModifyDate>" + date
        + "</xmp:ModifyDate>\n<xmp:MetadataDate>" + date + "</xmp:MetadataDate>\n</rdf:Description>\n";
    x += "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n<pdf:Keywords>" + Xml(f.Keywords)
        + "</pdf:Keywords>\n<pdf:Producer>" + Xml(f.Producer)
        + "</pdf:Producer>\n<pdf:PDFVersion>1.5</pdf:PDFVersion>\n</rdf:Description>\n";
    // Both ids are the same because the file is written new, not derived from an earlier one. The
    // id is not escaped; the caller passes hexadecimal digits.
    x += "<rdf:Description rdf:about=\"\" xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\">\n"
         "<xmpMM:DocumentID>uuid:"
        + f.FileId + "</xmpMM:DocumentID>\n<xmpMM:InstanceID>uuid:" + f.FileId
        + "</xmpMM:InstanceID>\n</rdf:Description>\n";
    // Nothing is tagged, so the claim is the basic level of part 2.
    x += "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
         "<pdfaid:part>2</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n</rdf:Description>\n";
    // PDF/A accepts properties outside its predefined schemas when the packet itself describes
    // them, which is what these entries do.
    x += "<rdf:Description rdf:about=\"\" xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\" "
         "xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\" "
         "xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\">\n<pdfaExtension:schemas>\n<rdf:Bag>\n";
    x += Schema("http://ns.adobe.com/pdf/1.3/", "pdf", "Adobe PDF Schema",
                Property("Trapped", "Text",
                         "A name object indicating whether the document has been modified to include trapping "
                         "information"));
    x += Schema("http://ns.adobe.com/xap/1.0/mm/", "xmpMM", "XMP Media Management Schema",
                Property("InstanceID", "URI", "UUID based identifier for specific incarnation of a document"));
    x += Schema("http://www.aiim.org/pdfa/ns/id/", "pdfaid", "PDF/A ID Schema",
                Property("part", "Integer", "Part of PDF/A standard")
                    + Property("amd", "Text", "Amendment of PDF/A standard")
                    + Property("conformance", "Text", "Conformance level of PDF/A standard"));
    x += "</rdf:Bag>\n</pdfaExtension:schemas>\n</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
    // Line feeds inside the field texts are turned too, not just those of the frame.
    return x.replace("\n", "\r\n");
}

QByteArray frxSrgbProfile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (profile == nullptr)
        return {};
    // Set before saving, since the version goes into the header of the saved bytes.
    cmsSetProfileVersion(profile, 2.1);
    cmsUInt32Number size = 0;
    QByteArray out;
    // The first call has no buffer and yields the size; the second fills the buffer. If the second
    // fails the result is emptied, so a caller gets a whole profile or nothing.
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        out.resize(qsizetype(size));
        if (!cmsSaveProfileToMem(profile, out.data(), &size))
            out.clear();
    }
    cmsCloseProfile(profile);
    return out;
}

} // namespace vizadivive
