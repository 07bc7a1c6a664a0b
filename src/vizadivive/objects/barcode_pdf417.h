#pragma once

#include "platform/barcodes/pdf417_symbol.h"
#include "vizadivive/objects/barcode_2d.h"

#include <vector>

// The PDF417 symbol of a report: the text's bytes in the chosen code page
// (with an ECI naming it when they go beyond ASCII), encoded by the
// platform's PDF417 symbol at the settings the inspector shows.
namespace vizadivive {

enum class PDF417ErrorCorrection : quint8 {
    AutoCorr,
    Level0,
    Level1,
    Level2,
    Level3,
    Level4,
    Level5,
    Level6,
    Level7,
    Level8
};
enum class PDF417CompactionMode : quint8 { AutoCompaction, TextComp, Numeric, Binary };

const platform::TTypeInfo& TypeInfoPDF417ErrorCorrection();
const platform::TTypeInfo& TypeInfoPDF417CompactionMode();

// The encoding itself is the platform's shared PDF417 symbol.
inline const auto& frxPDF417Patterns = platform::PDF417Patterns;
using TfrxPDF417Segment = platform::TPDF417Segment;

inline std::vector<TfrxPDF417Segment> frxPDF417Segments(const QByteArray& bytes)
{
    return platform::PDF417Segments(bytes);
}

inline std::vector<int> frxPDF417ErrorCorrection(const std::vector<int>& data, int e)
{
    return platform::PDF417ErrorCorrection(data, e);
}

class TfrxBarcodePDF417 : public TfrxBarcode2DBase {
public:
    TfrxBarcodePDF417();

    void SetText(const QString& value) override;
    void Assign(const TfrxBarcode2DBase& source) override;

    int Columns() const { return columns_; }
    void SetColumns(int value);
    int Rows() const { return rows_; }
    void SetRows(int value);
    PDF417ErrorCorrection ErrorCorrection() const { return errorCorrection_; }
    void SetErrorCorrection(PDF417ErrorCorrection value);
    PDF417CompactionMode CompactionMode() const { return compactionMode_; }
    void SetCompactionMode(PDF417CompactionMode value);
    // The next encoding holds it to 0.001 .. 1000 when it decides the shape.
    double AspectRatio() const;
    void SetAspectRatio(double value);
    int CodePage() const { return codePage_; }
    void SetCodePage(int value);

    // What the last good encoding chose: every codeword in symbol order
    // (length descriptor, data, padding, error correction), the level and
    // the data columns.
    const std::vector<int>& Codewords() const;
    int ErrorLevel() const;
    int DataColumns() const;

protected:
    void DoEncode() override;

private:
    int columns_ = 0;
    int rows_ = 0;
    PDF417ErrorCorrection errorCorrection_ = PDF417ErrorCorrection::AutoCorr;
    PDF417CompactionMode compactionMode_ = PDF417CompactionMode::AutoCompaction;
    double aspectRatio_ = 0;
    int codePage_ = 0;
    std::vector<int> codewords_;
    int errorLevel_ = 0;
    int dataColumns_ = 0;
};

// The settings of a PDF417 symbol as the inspector and templates show them.
class TfrxPDF417Properties : public TfrxBarcode2DProperties {
public:
    KELVORA_CLASS(TfrxPDF417Properties)
    void Assign(const platform::TPersistent* source) override;

    double AspectRatio() const { return Symbol().AspectRatio(); }
    void SetAspectRatio(double value) { Symbol().SetAspectRatio(value); }
    int Columns() const { return Symbol().Columns(); }
    void SetColumns(int value) { Symbol().SetColumns(value); }
    int Rows() const { return Symbol().Rows(); }
    void SetRows(int value) { Symbol().SetRows(value); }
    PDF417ErrorCorrection ErrorCorrection() const { return Symbol().ErrorCorrection(); }
    void SetErrorCorrection(PDF417ErrorCorrection value) { Symbol().SetErrorCorrection(value); }
    int CodePage() const { return Symbol().CodePage(); }
    void SetCodePage(int value) { Symbol().SetCodePage(value); }
    PDF417CompactionMode CompactionMode() const { return Symbol().CompactionMode(); }
    void SetCompactionMode(PDF417CompactionMode value) { Symbol().SetCompactionMode(value); }
    int PixelWidth() const { return Symbol().PixelWidth(); }
    void SetPixelWidth(int value) { Symbol().SetPixelWidth(value); }
    int PixelHeight() const { return Symbol().PixelHeight(); }
    void SetPixelHeight(int value) { Symbol().SetPixelHeight(value); }

private:
    TfrxBarcodePDF417& Symbol() const { return static_cast<TfrxBarcodePDF417&>(*Whose()); }
};

} // namespace vizadivive
