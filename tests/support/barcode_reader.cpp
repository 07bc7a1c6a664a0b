/*
 * Decodes barcodes by running ZXingReader as a child process and parsing the lines it prints.
 * Images are framed in white, saved as PNGs in a temporary folder and passed together in one run,
 * so results are matched back to images by path. The forms for one image or one file pass a
 * one-element list and take its first result, which exists even after a failed run because the
 * results are sized by the input.
 */
#include "barcode_reader.h"

#include "child_peak.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

// "Text:       \"ABC\"" gives ABC; the reader quotes texts and leaves the
// other fields bare.
QString FieldValue(const QString& line)
{
    // Only the first colon separates name from value, so a text such as "a:b" keeps its own.
    QString value = line.mid(line.indexOf(u':') + 1).trimmed();
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

// The symbols of each file, by the reader's "File:" lines.
std::vector<std::vector<DecodedBarcode>> ReadFiles(const QStringList& paths, const QString& format, bool pure = false)
{
    std::vector<std::vector<DecodedBarcode>> found(size_t(paths.size()));
    QStringList arguments;
    if (!format.isEmpty())
        arguments << QStringLiteral("-format") << format;
    if (pure)
        arguments << QStringLiteral("-ispure");
    arguments << paths;
    QProcess reader;
    reader.start(QStringLiteral("ZXingReader"), arguments);
    if (!testsupport::WaitForExit(reader, 120) || reader.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "ZXingReader did not run on " << paths.join(u' ').toStdString();
        return found;
    }
    // A single path owns the output from the start; with several, lines are skipped until a
    // "File:" line names one of them.
    std::vector<DecodedBarcode>* current = paths.size() == 1 ? &found[0] : nullptr;
    const QString output = QString::fromUtf8(reader.readAllStandardOutput());
    for (const QString& line : output.split(u'\n')) {
        if (line.startsWith(QLatin1String("File:"))) {
            const qsizetype index = paths.indexOf(FieldValue(line));
            current = index >= 0 ? &found[size_t(index)] : nullptr;
        } else if (current == nullptr) {
            continue;
        } else if (line.startsWith(QLatin1String("Text:"))) {
            // A text line opens a new symbol and the lines after it fill in that last one, so the
            // parsing relies on the text coming first.
            current->push_back({QString(), FieldValue(line), QByteArray(), QString(), false, QString()});
        } else if (current->empty()) {
            continue;
        } else if (line.startsWith(QLatin1String("Format:"))) {
            current->back().format = FieldValue(line);
        } else if (line.startsWith(QLatin1String("Identifier:"))) {
            current->back().identifier = FieldValue(line);
        } else if (line.startsWith(QLatin1String("Bytes:"))) {
            // The hex pairs lose their spaces before decoding: "41 42" becomes "4142", the two
            // bytes of "AB".
            current->back().bytes = QByteArray::fromHex(FieldValue(line).remove(u' ').toLatin1());
        } else if (line.startsWith(QLatin1String("HasECI:"))) {
            current->back().hasEci = FieldValue(line) == QLatin1String("true");
        } else if (line.startsWith(QLatin1String("Structured Append:"))) {
            current->back().structuredAppend = line.mid(line.indexOf(u':') + 1).trimmed();
        }
    }
    return found;
}

} // namespace

std::vector<DecodedBarcode> ReadBarcodesFromFile(const QString& path, const QString& format)
{
    return ReadFiles({path}, format)[0];
}

std::vector<std::vector<DecodedBarcode>> ReadBarcodesOfImages(const std::vector<QImage>& images, const QString& format,
                                                              int margin, bool pure)
{
    QTemporaryDir dir;
    QStringList paths;
    std::vector<QImage> framedImages;
    for (const QImage& image : images) {
        // The margin counts on both sides: an image 100 wide with a margin of 60 becomes 220 wide.
        QImage framed(image.width() + 2 * margin, image.height() + 2 * margin, QImage::Format_RGB32);
        framed.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved and moved.
            QPainter painter(&framed);
            painter.drawImage(margin, margin, image);
        }
        const QString path = dir.filePath(QStringLiteral("symbol-%1.png").arg(paths.size()));
        if (!framed.save(path)) {
            ADD_FAILURE() << "cannot write " << path.toStdString();
            return std::vector<std::vector<DecodedBarcode>>(images.size());
        }
        paths << path;
        framedImages.push_back(std::move(framed));
    }
    std::vector<std::vector<DecodedBarcode>> found = ReadFiles(paths, format, pure);
    // An image the reader could not read is kept for whoever looks into it.
    for (size_t i = 0; i < found.size(); ++i) {
        // After a failed run every list is empty, so every image is kept.
        if (!found[i].empty())
            continue;
        // The count lasts across calls, so later images in the same process get new numbers.
        static int kept = 0;
        QDir().mkpath(QStringLiteral(KELVORA_GOLDEN_OUTPUT));
        framedImages[i].save(QStringLiteral(KELVORA_GOLDEN_OUTPUT "/unread-barcode-%1.png").arg(++kept));
    }
    return found;
}

std::vector<DecodedBarcode> ReadBarcodes(const QImage& image, const QString& format, int margin, bool pure)
{
    return ReadBarcodesOfImages({image}, format, margin, pure)[0];
}

} // namespace testsupport
