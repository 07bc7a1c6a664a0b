#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

// Barcodes judged by a real reader: ZXingReader decodes an image (or an
// image file) and reports every symbol it finds.
//
//     const auto found = testsupport::ReadBarcodes(image, "Code128");
//     ASSERT_EQ(found.size(), 1u);
//     EXPECT_EQ(found[0].text, "ABC123");
namespace testsupport {

struct DecodedBarcode {
    QString format;     // "Code128", "PDF417", "EAN-13" …
    QString text;       // as the reader prints it
    QByteArray bytes;   // the symbol's data bytes
    QString identifier; // the symbology identifier ("]C1" for GS1-128)
    bool hasEci = false; // the symbol carries ECI designators
    // "symbol 2 of 3 (parity/id: '…')" for one symbol of a structured append
    // block, "merged result from 3 symbols …" for a block read whole.
    QString structuredAppend;
};

// The symbols ZXingReader finds in the image, saved as a PNG with a white
// margin of margin pixels around it; format limits the search ("" for all).
// A failure to run the reader is a test failure (recorded here), with no
// symbols returned. An image in which none is found is kept as
// <build>/golden-output/unread-barcode-<n>.png. pure tells the reader the
// image holds one whole symbol and nothing else (MaxiCode needs it).
std::vector<DecodedBarcode> ReadBarcodes(const QImage& image, const QString& format = {}, int margin = 60,
                                         bool pure = false);
std::vector<DecodedBarcode> ReadBarcodesFromFile(const QString& path, const QString& format = {});
// Many images in one run of the reader: the symbols found in each, in the
// order of the images.
std::vector<std::vector<DecodedBarcode>> ReadBarcodesOfImages(const std::vector<QImage>& images,
                                                              const QString& format = {}, int margin = 60,
                                                              bool pure = false);

} // namespace testsupport
