#pragma once

#include "platform/barcodes/qr_encoder.h"

#include <QByteArray>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

// What the QR Code tests share: an encoder set up from a table row, the
// segments its bit stream holds, and its symbol as an image for a scanner.
namespace qrtests {

struct Settings {
    int version = 1;
    int level = 0;
    int emode = -1;
    int mask = -1;
    bool useJIS = true;
};

// Encodes bytes with the settings; the result of Encode.
int Encode(platform::TQREncoder& encoder, const QByteArray& bytes, const Settings& settings);

struct Segment {
    int mode;
    int count;
    friend bool operator==(const Segment&, const Segment&) = default;
};
// The segments of the encoder's data codewords, up to the terminator.
std::vector<Segment> Segments(const platform::TQREncoder& encoder);
std::string Describe(const std::vector<Segment>& segments);

// The symbol at scale pixels per module, with four light modules around it;
// flip(row, column) may turn modules over (to spoil codewords).
QImage SymbolImage(const platform::TQREncoder& encoder, int scale = 3,
                   const std::function<bool(int, int)>& flip = {});

} // namespace qrtests
