/*
 * Drives the encoder from a settings record, parses its data codewords back into segments and
 * draws its modules as an image. Segments and SymbolImage read what the last encoding left in the
 * encoder, so Encode has to run first.
 */
#include "qr_test_support.h"

namespace qrtests {

using platform::TQREncoder;

// The connected mode, place, size and parity are not touched here; a test sets them before this
// call and they stay in force.
int Encode(TQREncoder& encoder, const QByteArray& bytes, const Settings& settings)
{
    encoder.SetVersion(settings.version);
    encoder.SetEclevel(settings.level);
    encoder.SetEmode(settings.emode);
    encoder.SetMasktype(settings.mask);
    encoder.SetUseJIS(settings.useJIS);
    encoder.SetSource(reinterpret_cast<const quint8*>(bytes.constData()), int(bytes.size()));
    return encoder.Encode();
}

std::vector<Segment> Segments(const TQREncoder& encoder)
{
    const quint8* data = encoder.DataWords();
    const int bits = encoder.DataWordCount() * 8;
    int at = 0;
    // Reads bits from the highest of each codeword down and stops at the end of the data.
    const auto read = [&](int count) {
        int value = 0;
        for (int i = 0; i < count && at < bits; ++i, ++at)
            value = value << 1 | ((data[at / 8] >> (7 - at % 8)) & 1);
        return value;
    };
    const auto& countBits = platform::QRVersionInfo(encoder.Version()).CountBits;
    std::vector<Segment> segments;
    // Fewer than four bits cannot hold an indicator; 41 digits in 1-L leave just one.
    while (bits - at >= 4) {
        const int indicator = read(4);
        int mode = -1;
        switch (indicator) {
        case 1: mode = 0; break;
        case 2: mode = 1; break;
        case 4: mode = 2; break;
        case 8: mode = 3; break;
        // Skips place (4 bits), size (4) and parity (8).
        case 3: read(16); continue; // structured append header
        default: return segments;
        }
        const int count = read(countBits[size_t(mode)]);
        segments.push_back({mode, count});
        switch (mode) {
        // Three digits take ten bits, so five take 10 + 7 = 17.
        case 0: read(10 * (count / 3) + (count % 3 == 2 ? 7 : count % 3 == 1 ? 4 : 0)); break;
        case 1: read(11 * (count / 2) + 6 * (count % 2)); break;
        case 2: read(8 * count); break;
        default: read(13 * count); break;
        }
    }
    return segments;
}

std::string Describe(const std::vector<Segment>& segments)
{
    std::string out;
    for (const Segment& s : segments)
        out += "(" + std::to_string(s.mode) + " x" + std::to_string(s.count) + ")";
    return out;
}

QImage SymbolImage(const TQREncoder& encoder, int scale, const std::function<bool(int, int)>& flip)
{
    const int n = encoder.Modules();
    QImage image((n + 8) * scale, (n + 8) * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Comparing with != turns a module over exactly when flip says so.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (encoder.IsDark(r, c) != (flip && flip(r, c)))
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        image.setPixel((c + 4) * scale + dx, (r + 4) * scale + dy, qRgb(0, 0, 0));
    return image;
}

} // namespace qrtests
