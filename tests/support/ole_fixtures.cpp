/*
 * Builds the streams of an embedded document in memory, number by number in little-endian order. A
 * metafile or a bitmap is turned into bytes first, Presentation puts the header with format and
 * extent in front of them, and OleCompoundDocument stores the result beside a stream that names
 * the user type.
 */
#include "ole_fixtures.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafile_writer.h"
#include "platform/office/compound_file.h"
#include "platform/runtime/streams.h"

#include <QString>
#include <QtEndian>
#include <cstring>

namespace testsupport {

namespace {

void Put16(QByteArray& bytes, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

void Put32(QByteArray& bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

// Ten 32-bit fields, 40 bytes in all, precede the bits; the last of them is the length of the
// bits.
QByteArray Presentation(quint32 format, quint32 width, quint32 height, const QByteArray& bits)
{
    QByteArray stream;
    Put32(stream, 0xFFFFFFFF);
    Put32(stream, format);
    Put32(stream, 4); // no target device
    Put32(stream, 1); // content aspect
    Put32(stream, 0xFFFFFFFF);
    Put32(stream, 0);
    Put32(stream, 0);
    Put32(stream, width);
    Put32(stream, height);
    Put32(stream, quint32(bits.size()));
    return stream + bits;
}

} // namespace

QByteArray OleMetafilePresentation(int widthHiMetric, int heightHiMetric)
{
    platform::TMetafile metafile;
    {
        // The inner block destroys the canvas before the drawing is read for the WMF.
        platform::TMetafileCanvas canvas(&metafile, 0);
        canvas.Brush()->SetColor(platform::clNavy);
        canvas.Pen()->SetColor(platform::clNavy);
        canvas.Rectangle(0, 0, 200, 100);
        canvas.Pen()->SetColor(platform::clYellow);
        canvas.MoveTo(0, 0);
        canvas.LineTo(200, 100);
        canvas.MoveTo(200, 0);
        canvas.LineTo(0, 100);
    }
    return Presentation(3, quint32(widthHiMetric), quint32(heightHiMetric), platform::metafile::WriteWmf(metafile.Drawing()));
}

QByteArray OleBitmapPresentation(int width, int height)
{
    QByteArray dib;
    // The header's size counts itself: three 4-byte fields, two of 2 bytes and six zeros of 4 make
    // 40.
    Put32(dib, 40);
    Put32(dib, quint32(width));
    Put32(dib, quint32(height)); // bottom-up rows
    Put16(dib, 1);
    Put16(dib, 24);
    for (int i = 0; i < 6; ++i)
        Put32(dib, 0);
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16.
    const int stride = (width * 3 + 3) & ~3;
    for (int row = 0; row < height; ++row) {
        QByteArray line(stride, '\0');
        // The division rounds down: of 5 rows, the first 2 stored are blue and the other 3 red.
        const bool bottomHalf = row < height / 2; // stored first
        for (int x = 0; x < width; ++x) {
            // Blue, green, red.
            line[x * 3] = bottomHalf ? char(0xFF) : char(0);
            line[x * 3 + 2] = bottomHalf ? char(0) : char(0xFF);
        }
        dib += line;
    }
    return Presentation(8, 0, 0, dib);
}

QByteArray OleCompoundDocument(const char* userType, const QByteArray& presentation)
{
    QByteArray compObj(28, '\0');
    // The length includes the closing zero byte, appended with the text: "Doc" gives 4.
    Put32(compObj, quint32(std::strlen(userType) + 1));
    compObj.append(userType, qsizetype(std::strlen(userType) + 1));
    Put32(compObj, 0); // no clipboard format
    platform::TMemoryStream out;
    // The literal is split because the C of CompObj is a hex digit and would otherwise join the
    // escape.
    platform::WriteCompoundFile(out, {{QStringLiteral("\x01" "CompObj"), compObj},
                                      {QStringLiteral("\x02" "OlePres000"), presentation}});
    return out.Bytes();
}

} // namespace testsupport
