#include "hostile_jpeg.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <initializer_list>

namespace testsupport {

namespace {

QByteArray Segment(quint8 marker, const QByteArray& body)
{
    QByteArray out;
    out += char(0xFF);
    out += char(marker);
    out += char((body.size() + 2) >> 8);
    out += char((body.size() + 2) & 0xFF);
    return out + body;
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out += char(v);
    return out;
}

QByteArray Big16(int value)
{
    return Bytes({value >> 8, value & 0xFF});
}

// Entropy-coded bits, most significant first, padded with ones and with a
// zero byte stuffed after each 0xFF.
class BitWriter {
public:
    void Put(bool bit)
    {
        current_ = quint8(current_ << 1 | (bit ? 1 : 0));
        if (++count_ == 8)
            Flush();
    }
    QByteArray Finish()
    {
        while (count_ != 0)
            Put(true);
        return std::move(bytes_);
    }

private:
    void Flush()
    {
        bytes_ += char(current_);
        if (current_ == 0xFF)
            bytes_ += char(0);
        current_ = 0;
        count_ = 0;
    }
    QByteArray bytes_;
    quint8 current_ = 0;
    int count_ = 0;
};

// The quantization table of ones and the frame of a picture of that
// marker: progressive Huffman-coded (0xC2) or arithmetic-coded (0xCA),
// sequential (0xC0, 0xC9).
QByteArray ProgressiveFrame(int width, int height, int components, quint8 marker = 0xC2)
{
    QByteArray out = Segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame = Bytes({8}) + Big16(height) + Big16(width) + Bytes({components});
    for (int i = 0; i < components; ++i)
        frame += Bytes({i + 1, 0x11, 0});
    return out + Segment(marker, frame);
}

// A Huffman table of class (0 DC, 1 AC) and id 0 whose one code, a single
// 0 bit, stands for symbol.
QByteArray OneCodeTable(int tableClass, int symbol)
{
    QByteArray counts(16, '\0');
    counts[0] = 1;
    return Bytes({tableClass << 4}) + counts + Bytes({symbol});
}

qint64 Blocks(int width, int height)
{
    return qint64((width + 7) / 8) * ((height + 7) / 8);
}

// The file of body (all after the start marker), with comment segments of 4
// to 65,537 bytes each after the start marker making it fileBytes long when
// that is more.
QByteArray Padded(const QByteArray& body, qsizetype fileBytes)
{
    QByteArray comments;
    for (qsizetype left = fileBytes - 2 - body.size(); left >= 4;) {
        qsizetype take = std::min<qsizetype>(left, 65537);
        if (left - take > 0 && left - take < 4)
            take -= 4;
        comments += Segment(0xFE, QByteArray(take - 4, ' '));
        left -= take;
    }
    return QByteArray("\xFF\xD8", 2) + comments + body;
}

class TUncheckedJpeg : public platform::TJPEGImage {
public:
    explicit TUncheckedJpeg(const QByteArray& file)
    {
        // The first frame header (a marker from 0xC0 to 0xC2): its height,
        // then its width.
        for (qsizetype at = 2; at + 9 <= file.size(); ++at)
            if (quint8(file[at]) == 0xFF && quint8(file[at + 1]) >= 0xC0 && quint8(file[at + 1]) <= 0xC2) {
                const auto big16 = [&](qsizetype i) { return int(quint8(file[i])) << 8 | quint8(file[i + 1]); };
                pixels_.Take(file, platform::TPixelCoding::pcJpeg, big16(at + 7), big16(at + 5), false);
                return;
            }
    }
};

} // namespace

// The restart interval's segment; none for 0.
QByteArray RestartInterval(int interval)
{
    return interval == 0 ? QByteArray() : Segment(0xDD, Big16(interval));
}

QByteArray ManyScansJpeg(int width, int height, int scans, bool withDcScan, int restartInterval)
{
    const qint64 blocks = Blocks(width, height);
    QByteArray out("\xFF\xD8", 2);
    out += ProgressiveFrame(width, height, 1, 0xC2);
    // Symbol 0 of the DC table: no difference; symbol 0xE0 of the AC table:
    // a run of end-of-bands whose length follows in 14 bits.
    out += Segment(0xC4, OneCodeTable(0, 0x00) + OneCodeTable(1, 0xE0));
    out += RestartInterval(restartInterval);
    if (withDcScan) {
        BitWriter dc;
        for (qint64 i = 0; i < blocks; ++i)
            dc.Put(false);
        out += Segment(0xDA, Bytes({1, 1, 0x00, 0, 0, 0})) + dc.Finish();
    }
    // Runs of 2^14 + 16,383 = 32,767 blocks.
    BitWriter ac;
    for (qint64 covered = 0; covered < blocks; covered += 32767) {
        ac.Put(false);
        for (int i = 0; i < 14; ++i)
            ac.Put(true);
    }
    const QByteArray scan = Segment(0xDA, Bytes({1, 1, 0x00, 1, 63, 0})) + ac.Finish();
    for (int i = 0; i < scans; ++i)
        out += scan;
    return out + QByteArray("\xFF\xD9", 2);
}

QByteArray ArithmeticScansJpeg(int width, int height, int scans, int restartInterval)
{
    QByteArray out("\xFF\xD8", 2);
    out += ProgressiveFrame(width, height, 1, 0xCA);
    // Conditioning of the DC statistics (bounds 0 and 1), then of the AC
    // ones (5), as an encoder writes them by default.
    out += Segment(0xCC, Bytes({0x00, 0x10})) + RestartInterval(restartInterval);
    out += Segment(0xDA, Bytes({1, 1, 0x00, 0, 0, 0})) + Bytes({0x4B, 0xC6});
    out += Segment(0xCC, Bytes({0x10, 0x05}));
    const QByteArray scan = Segment(0xDA, Bytes({1, 1, 0x00, 1, 63, 0})) + Bytes({0xA5, 0xE3});
    for (int i = 0; i < scans; ++i)
        out += scan;
    return out + QByteArray("\xFF\xD9", 2);
}

QByteArray ZeroProgressiveJpeg(int width, int height, int components, qsizetype fileBytes)
{
    QByteArray body = ProgressiveFrame(width, height, components);
    body += Segment(0xC4, OneCodeTable(0, 0x00));
    QByteArray scan = Bytes({components});
    for (int i = 0; i < components; ++i)
        scan += Bytes({i + 1, 0x00});
    body += Segment(0xDA, scan + Bytes({0, 0, 0}));
    // One 0 bit per block of each component: no DC difference anywhere.
    const qint64 bits = Blocks(width, height) * components;
    body += QByteArray(qsizetype(bits / 8), '\0');
    if (bits % 8 != 0)
        body += char((1 << (8 - bits % 8)) - 1);
    body += QByteArray("\xFF\xD9", 2);
    return Padded(body, fileBytes);
}

QByteArray TinyArithmeticJpeg(int width, int height, int components, qsizetype fileBytes)
{
    QByteArray scan = Bytes({components});
    for (int i = 0; i < components; ++i)
        scan += Bytes({i + 1, 0x00});
    return Padded(ProgressiveFrame(width, height, components, 0xC9) + Segment(0xDA, scan + Bytes({0, 63, 0}))
                      + QByteArray(5, '\0') + QByteArray("\xFF\xD9", 2),
                  fileBytes);
}

QByteArray GreyBaselineJpegHead(int width, int height)
{
    QByteArray scan = Bytes({1, 1, 0x00, 0, 63, 0});
    return QByteArray("\xFF\xD8", 2) + ProgressiveFrame(width, height, 1, 0xC0)
           + Segment(0xC4, OneCodeTable(0, 0x00) + OneCodeTable(1, 0x00)) + Segment(0xDA, scan);
}

std::unique_ptr<platform::TJPEGImage> UncheckedJpeg(const QByteArray& file)
{
    return std::make_unique<TUncheckedJpeg>(file);
}

QByteArray HostileCmykJpeg()
{
    return ZeroProgressiveJpeg(11585, 11585, 4);
}

QByteArray HostileManyScansJpeg()
{
    return ManyScansJpeg(4096, 4096, 600, false);
}

QByteArray ProgressivePhotoJpeg()
{
    QImage image(2000, 1500, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 7 + y / 5) % 256));
    platform::TJPEGImage jpeg;
    jpeg.SetProgressiveEncoding(true);
    jpeg.SetImage(image);
    return jpeg.SaveToBytes();
}

QByteArray NumberedJpeg(const QByteArray& file, int number)
{
    return file.left(2) + QByteArray("\xFF\xFE\x00\x06", 4) + QByteArray::number(number + 10000).right(4)
           + file.mid(2);
}

} // namespace testsupport
