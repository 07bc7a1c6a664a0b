#pragma once

#include "platform/barcodes/datamatrix_symbol.h"
#include "vizadivive/objects/barcode_2d.h"

#include <vector>

// The Data Matrix (ECC 200) symbol of a report: the text's bytes in the
// chosen code page, encoded by the platform's Data Matrix symbol. A leading
// "&1;" becomes FNC1, every other "&1;" the group separator.
namespace vizadivive {

enum class DatamatrixEncoding : quint8 { Auto, Ascii, C40, Txt, Base256, X12, Edifact };
enum class DatamatrixSymbolSize : quint8 {
    AutoSize,
    Size10x10,
    Size12x12,
    Size8x18,
    Size14x14,
    Size8x32,
    Size16x16,
    Size12x26,
    Size18x18,
    Size20x20,
    Size12x36,
    Size22x22,
    Size16x36,
    Size24x24,
    Size26x26,
    Size16x48,
    Size32x32,
    Size36x36,
    Size40x40,
    Size44x44,
    Size48x48,
    Size52x52,
    Size64x64,
    Size72x72,
    Size80x80,
    Size88x88,
    Size96x96,
    Size104x104,
    Size120x120,
    Size132x132,
    Size144x144
};

const platform::TTypeInfo& TypeInfoDatamatrixEncoding();
const platform::TTypeInfo& TypeInfoDatamatrixSymbolSize();

// The encoding itself is the platform's shared Data Matrix symbol.
using TfrxDataMatrixSize = platform::TDataMatrixSize;
// The sizes in list order (index 0 is Size10x10).
inline const std::vector<TfrxDataMatrixSize>& frxDataMatrixSizes()
{
    return platform::DataMatrixSizes();
}

// The leading "&1;" of a text becomes this character, which stands for
// FNC1 and nothing else; other "&1;" become the group separator.
constexpr char16_t frxDataMatrixFNC1 = 0x2063;

class TfrxBarcodeDataMatrix : public TfrxBarcode2DBase {
public:
    TfrxBarcodeDataMatrix();

    // Stores the text with its "&1;" markers replaced.
    void SetText(const QString& value) override;
    void Assign(const TfrxBarcode2DBase& source) override;

    DatamatrixSymbolSize SymbolSize() const { return symbolSize_; }
    void SetSymbolSize(DatamatrixSymbolSize value);
    DatamatrixEncoding Encoding() const { return encoding_; }
    void SetEncoding(DatamatrixEncoding value);
    // 65001 UTF-8, 0 Windows-1252, else the code page of the text's bytes.
    int CodePage() const { return codePage_; }
    void SetCodePage(int value);
    int PixelSize() const { return pixelWidth_; }
    void SetPixelSize(int value) { pixelWidth_ = pixelHeight_ = value; }

    // The last good encoding: its data codewords (FNC1 included, before the
    // padding) and every codeword in symbol order (data, padding, checks).
    const std::vector<quint8>& Codewords() const;
    const std::vector<quint8>& SymbolCodewords() const;

    // The module bitmap of the codewords (data, padding and checks in
    // symbol order) in a size, row by row, one byte a module, 1 dark.
    static std::vector<quint8> Modules(const std::vector<quint8>& codewords, const TfrxDataMatrixSize& size);

protected:
    void DoEncode() override;

private:
    DatamatrixSymbolSize symbolSize_ = DatamatrixSymbolSize::AutoSize;
    DatamatrixEncoding encoding_ = DatamatrixEncoding::Auto;
    int codePage_ = 0;
    std::vector<quint8> codewords_;
    std::vector<quint8> symbolCodewords_;
};

// The settings of a Data Matrix symbol as the inspector and templates show them.
class TfrxDataMatrixProperties : public TfrxBarcode2DProperties {
public:
    KELVORA_CLASS(TfrxDataMatrixProperties)
    void Assign(const platform::TPersistent* source) override;

    int CodePage() const { return Symbol().CodePage(); }
    void SetCodePage(int value) { Symbol().SetCodePage(value); }
    int PixelSize() const { return Symbol().PixelSize(); }
    void SetPixelSize(int value) { Symbol().SetPixelSize(std::max(2, value)); }
    DatamatrixSymbolSize SymbolSize() const { return Symbol().SymbolSize(); }
    void SetSymbolSize(DatamatrixSymbolSize value) { Symbol().SetSymbolSize(value); }
    DatamatrixEncoding Encoding() const { return Symbol().Encoding(); }
    void SetEncoding(DatamatrixEncoding value) { Symbol().SetEncoding(value); }

private:
    TfrxBarcodeDataMatrix& Symbol() const { return static_cast<TfrxBarcodeDataMatrix&>(*Whose()); }
};

} // namespace vizadivive
