#include "barcode_reader.h"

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
    QString value = line.mid(line.indexOf(u':') + 1).trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

std::vector<DecodedBarcode> ReadBarcodesFromFile(const QString& path, const QString& format)
{
    QStringList arguments;
    if (!format.isEmpty())
        arguments << QStringLiteral("-format") << format;
    arguments << path;
    QProcess reader;
    reader.start(QStringLiteral("ZXingReader"), arguments);
    if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "ZXingReader did not run on " << path.toStdString();
        return {};
    }
    std::vector<DecodedBarcode> found;
    const QString output = QString::fromUtf8(reader.readAllStandardOutput());
    for (const QString& line : output.split(u'\n')) {
        if (line.startsWith(QLatin1String("Text:")))
            found.push_back({QString(), FieldValue(line), QByteArray(), QString()});
        else if (found.empty())
            continue;
        else if (line.startsWith(QLatin1String("Format:")))
            found.back().format = FieldValue(line);
        else if (line.startsWith(QLatin1String("Identifier:")))
            found.back().identifier = FieldValue(line);
        else if (line.startsWith(QLatin1String("Bytes:")))
            found.back().bytes = QByteArray::fromHex(FieldValue(line).remove(u' ').toLatin1());
    }
    return found;
}

std::vector<DecodedBarcode> ReadBarcodes(const QImage& image, const QString& format, int margin)
{
    QTemporaryDir dir;
    QImage framed(image.width() + 2 * margin, image.height() + 2 * margin, QImage::Format_RGB32);
    framed.fill(Qt::white);
    {
        QPainter painter(&framed);
        painter.drawImage(margin, margin, image);
    }
    const QString path = dir.filePath(QStringLiteral("symbol.png"));
    if (!framed.save(path)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return {};
    }
    std::vector<DecodedBarcode> found = ReadBarcodesFromFile(path, format);
    // An image the reader could not read is kept for whoever looks into it.
    if (found.empty()) {
        static int kept = 0;
        QDir().mkpath(QStringLiteral(KELVORA_GOLDEN_OUTPUT));
        framed.save(QStringLiteral(KELVORA_GOLDEN_OUTPUT "/unread-barcode-%1.png").arg(++kept));
    }
    return found;
}

} // namespace testsupport
