#pragma once

#include "vizadivive/objects/barcode_2d.h"

#include <QString>
#include <vector>

// The QR Code symbol. The encoder chooses one mode for the whole text
// (numeric, alphanumeric, byte or Kanji), or ECI segments when a code page
// is set or the text carries "&ECInn;" markers; the smallest version that
// holds the bits at the chosen level; the eight masks are scored and the
// lowest penalty wins. A text the chosen mode cannot carry, or one too long
// for version 40, is refused with a message rather than encoded otherwise.
namespace vizadivive {

enum class TQRCodeEncoding : quint8 {
    qrAuto,
    qrNumeric,
    qrAlphanumeric,
    qrISO88591,
    qrUTF8NoBOM,
    qrUTF8BOM,
    qrShift_JIS
};
enum class TQRErrorLevels : quint8 { ecL, ecM, ecQ, ecH };
enum class TQRMode : quint8 { qmNumeric, qmAlphanumeric, qmByte, qmKanji, qmECI };

const platform::TTypeInfo& TypeInfoTQRCodeEncoding();
const platform::TTypeInfo& TypeInfoTQRErrorLevels();

// A growing string of bits; values are appended most significant bit first.
class TBitArray {
public:
    void AppendBits(quint32 value, int count);
    void AppendBit(bool bit) { AppendBits(bit ? 1 : 0, 1); }
    bool Get(int i) const { return (bytes_[size_t(i) / 8] & (0x80 >> (i % 8))) != 0; }
    int GetSize() const { return size_; }
    // The bits packed eight to a byte, the last byte filled with zeros.
    const std::vector<quint8>& Bytes() const { return bytes_; }

private:
    std::vector<quint8> bytes_;
    int size_ = 0;
};

// One encoding's result.
struct TQRCode {
    TQRMode Mode = TQRMode::qmByte;
    TQRErrorLevels Level = TQRErrorLevels::ecL;
    int Version = 0;
    int MaskPattern = -1;
    int NumTotalBytes = 0;
    int NumDataBytes = 0;
    int NumECBytes = 0;
    int NumRSBlocks = 0;
    // The header, counts and data as encoded, before terminator and padding.
    TBitArray Bits;
    // Data and error-correction codewords in symbol order.
    std::vector<quint8> Codewords;
    // Dimension x Dimension modules, row by row, 1 dark, without quiet zone.
    int Dimension = 0;
    std::vector<quint8> Matrix;
    bool IsDark(int x, int y) const { return Matrix[size_t(y) * size_t(Dimension) + size_t(x)] != 0; }
};

// Encodes the text, raising the failure's message ("The text is too big.",
// "The text does not fit the chosen encoding").
TQRCode frxQREncode(const QString& text, TQRCodeEncoding encoding, TQRErrorLevels level, int codePage);

// The matrix of codewords (data and checks in symbol order) in a version,
// with the mask and the level's format information.
std::vector<quint8> frxQRMatrix(const std::vector<quint8>& codewords, int version, TQRErrorLevels level, int mask);

// The mask penalty of an n x n matrix (row by row, 1 dark), rule by rule.
struct TQRPenalty {
    int Rule1 = 0; // runs of five or more in a row or column
    int Rule2 = 0; // 2 x 2 blocks of one colour
    int Rule3 = 0; // finder-like 1:1:3:1:1 patterns beside four light modules
    int Rule4 = 0; // a dark share below 25 % or above 75 %
    int Total() const { return Rule1 + Rule2 + Rule3 + Rule4; }
};
TQRPenalty frxQRPenalty(const quint8* matrix, int n);

// Whether the data mask inverts the module at column x, row y.
bool frxQRMaskBit(int mask, int x, int y);

// The encoder's front: the data and the settings, and the last good
// matrix with a quiet zone of light modules around it.
class TQRCodeSymbol {
public:
    const QString& Data() const { return data_; }
    void SetData(const QString& value) { data_ = value; }
    TQRCodeEncoding Encoding() const { return encoding_; }
    void SetEncoding(TQRCodeEncoding value) { encoding_ = value; }
    TQRErrorLevels ErrorLevels() const { return errorLevels_; }
    void SetErrorLevels(TQRErrorLevels value) { errorLevels_ = value; }
    int QuietZone() const { return quietZone_; }
    // A width outside 0 .. 100 modules is ignored.
    void SetQuietZone(int value);
    int CodePage() const { return codePage_; }
    void SetCodePage(int value) { codePage_ = value; }

    // Encodes the data with the settings; a failure raises its message and
    // leaves the last matrix as it was.
    void Encode();
    const TQRCode& Code() const { return code_; }
    // The matrix with the quiet zone.
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    bool GetIsBlack(int row, int column) const;

private:
    QString data_;
    TQRCodeEncoding encoding_ = TQRCodeEncoding::qrAuto;
    TQRErrorLevels errorLevels_ = TQRErrorLevels::ecL;
    int quietZone_ = 4;
    int codePage_ = 0;
    TQRCode code_;
    int rows_ = 0;
    int columns_ = 0;
};

class TfrxBarcodeQR : public TfrxBarcode2DBase {
public:
    TfrxBarcodeQR();

    void SetText(const QString& value) override;
    void Assign(const TfrxBarcode2DBase& source) override;

    TQRCodeEncoding Encoding() const { return front_.Encoding(); }
    // Encodes again only when the option changes.
    void SetEncoding(TQRCodeEncoding value);
    TQRErrorLevels ErrorLevels() const { return front_.ErrorLevels(); }
    // Encodes again, also for the level in force.
    void SetErrorLevels(TQRErrorLevels value);
    // The light modules around the symbol (not the object's quiet zone in
    // report pixels): 0 .. 100, other values are ignored.
    int ModuleQuietZone() const { return front_.QuietZone(); }
    void SetModuleQuietZone(int value);
    int CodePage() const { return front_.CodePage(); }
    void SetCodePage(int value);
    int PixelSize() const { return pixelWidth_; }
    void SetPixelSize(int value) { pixelWidth_ = pixelHeight_ = value; }

    // What the last good encoding chose.
    const TQRCode& Code() const;

protected:
    void DoEncode() override;

private:
    TQRCodeSymbol front_;
};

// The settings of a QR Code symbol as the inspector and templates show them.
class TfrxQRProperties : public TfrxBarcode2DProperties {
public:
    KELVORA_CLASS(TfrxQRProperties)
    // Copies the options, the quiet zone and the code page; not the module size.
    void Assign(const platform::TPersistent* source) override;

    TQRCodeEncoding Encoding() const { return Symbol().Encoding(); }
    void SetEncoding(TQRCodeEncoding value) { Symbol().SetEncoding(value); }
    int QuietZone() const { return Symbol().ModuleQuietZone(); }
    void SetQuietZone(int value) { Symbol().SetModuleQuietZone(value); }
    TQRErrorLevels ErrorLevels() const { return Symbol().ErrorLevels(); }
    void SetErrorLevels(TQRErrorLevels value) { Symbol().SetErrorLevels(value); }
    int PixelSize() const { return Symbol().PixelSize(); }
    void SetPixelSize(int value) { Symbol().SetPixelSize(std::max(2, value)); }
    int CodePage() const { return Symbol().CodePage(); }
    void SetCodePage(int value) { Symbol().SetCodePage(value); }

private:
    TfrxBarcodeQR& Symbol() const { return static_cast<TfrxBarcodeQR&>(*Whose()); }
};

} // namespace vizadivive
