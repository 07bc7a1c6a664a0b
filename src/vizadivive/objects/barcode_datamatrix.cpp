/*
 * Turns a text into the codewords and packed bitmap of a Data Matrix symbol and publishes its
 * settings as properties. The setters here store a value and call Changed, and the codeword
 * getters call EnsureEncoded before they return. DoEncode reads text, size, encoding and code page
 * together and hands the finished bitmap to the base class. The properties class keeps no values
 * of its own but works on the symbol behind Whose().
 */
#include "vizadivive/objects/barcode_datamatrix.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/objects/barcode_engine.h"

#include <algorithm>

namespace vizadivive {

using platform::TPropBuilder;

// --- type information ------------------------------------------------------------------

const platform::TTypeInfo& TypeInfoDatamatrixEncoding()
{
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("DatamatrixEncoding"),
        {QStringLiteral("Auto"), QStringLiteral("Ascii"), QStringLiteral("C40"), QStringLiteral("Txt"),
         QStringLiteral("Base256"), QStringLiteral("X12"), QStringLiteral("Edifact")});
    return info;
}

// The names after AutoSize come from the platform's size table, so the enum must list its sizes in
// that table's order. Entry 1 of the table, for example, is named by ordinal 2.
const platform::TTypeInfo& TypeInfoDatamatrixSymbolSize()
{
    static const auto info = [] {
        QStringList names{QStringLiteral("AutoSize")};
        for (const TfrxDataMatrixSize& s : frxDataMatrixSizes())
            names << QStringLiteral("Size%1x%2").arg(s.Rows).arg(s.Columns);
        return platform::TTypeInfo::Enumeration(QStringLiteral("DatamatrixSymbolSize"), names);
    }();
    return info;
}

// --- TfrxBarcodeDataMatrix --------------------------------------------------------------

TfrxBarcodeDataMatrix::TfrxBarcodeDataMatrix() : codePage_(platform::AnsiCodePage())
{
    pixelWidth_ = pixelHeight_ = 4;
    Encode();
}

// The leading marker must go first, or the second replacement would turn it into a group separator
// too. "&1;01&1;10" becomes U+2063, "01", character 29, "10". The comparison uses the replaced
// text, since that is the form stored.
void TfrxBarcodeDataMatrix::SetText(const QString& value)
{
    QString prepared = value;
    if (prepared.startsWith(QLatin1String("&1;")))
        prepared.replace(0, 3, QChar(frxDataMatrixFNC1));
    prepared.replace(QLatin1String("&1;"), QString(QChar(29)));
    if (prepared == Text())
        return;
    TfrxBarcode2DBase::SetText(prepared);
    Changed();
}

void TfrxBarcodeDataMatrix::SetSymbolSize(DatamatrixSymbolSize value)
{
    symbolSize_ = value;
    Changed();
}

void TfrxBarcodeDataMatrix::SetEncoding(DatamatrixEncoding value)
{
    encoding_ = value;
    Changed();
}

void TfrxBarcodeDataMatrix::SetCodePage(int value)
{
    codePage_ = value;
    Changed();
}

const std::vector<quint8>& TfrxBarcodeDataMatrix::Codewords() const
{
    EnsureEncoded();
    return codewords_;
}

const std::vector<quint8>& TfrxBarcodeDataMatrix::SymbolCodewords() const
{
    EnsureEncoded();
    return symbolCodewords_;
}

// A source of another symbol kind passes on just what the base class copies.
void TfrxBarcodeDataMatrix::Assign(const TfrxBarcode2DBase& source)
{
    TfrxBarcode2DBase::Assign(source);
    if (const auto* other = dynamic_cast<const TfrxBarcodeDataMatrix*>(&source)) {
        symbolSize_ = other->symbolSize_;
        encoding_ = other->encoding_;
        codePage_ = other->codePage_;
        Changed();
    }
}

std::vector<quint8> TfrxBarcodeDataMatrix::Modules(const std::vector<quint8>& codewords, const TfrxDataMatrixSize& size)
{
    return platform::DataMatrixModules(codewords, size);
}

void TfrxBarcodeDataMatrix::DoEncode()
{
    // A leading FNC1 stands for itself; the rest are the text's bytes.
    QString text = Text();
    // The marker is cut off and passed as a flag, because U+2063 is no part of the data to be
    // converted to bytes.
    const bool fnc1 = text.startsWith(QChar(frxDataMatrixFNC1));
    if (fnc1)
        text.remove(0, 1);
    const QByteArray bytes = frxBarcodeBytes(text, codePage_ == 0 ? 1252 : codePage_);
    // The enum counts AutoSize as 0, so a fixed size is one above its table index: Size10x10 gives
    // 0, and AutoSize gives -1.
    const int sizeIndex = symbolSize_ == DatamatrixSymbolSize::AutoSize ? -1 : int(symbolSize_) - 1;
    platform::TDataMatrixSymbol symbol =
        platform::DataMatrixEncode(bytes, fnc1, platform::TDataMatrixEncoding(encoding_), sizeIndex);
    const TfrxDataMatrixSize& size = *symbol.Size;
    // Rows are padded to whole bytes with the leftmost module in the high bit. Ten columns take
    // two bytes, and column 9 is bit 0x40 of the second.
    const int stride = (size.Columns + 7) / 8;
    QByteArray image(qsizetype(stride) * size.Rows, '\0');
    auto* row = reinterpret_cast<quint8*>(image.data());
    for (int r = 0; r < size.Rows; ++r, row += stride)
        for (int c = 0; c < size.Columns; ++c)
            if (symbol.IsDark(c, r))
                row[c / 8] |= quint8(0x80 >> (c % 8));
    // The members change after the encoder has returned, so an exception from it leaves the
    // previous codewords in place.
    codewords_ = std::move(symbol.Codewords);
    symbolCodewords_ = std::move(symbol.SymbolCodewords);
    SetBitmap(size.Columns, size.Rows, std::move(image));
}

// --- TfrxDataMatrixProperties -----------------------------------------------------------

const platform::TClassInfo& TfrxDataMatrixProperties::StaticClassInfo()
{
    using P = TPropBuilder<TfrxDataMatrixProperties>;
    using T = TfrxDataMatrixProperties;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxDataMatrixProperties"), TfrxBarcode2DProperties::StaticClassInfo(),
        {
            P::Integer("CodePage", &T::CodePage, &T::SetCodePage),
            P::Integer("PixelSize", &T::PixelSize, &T::SetPixelSize),
            P::Enum("SymbolSize", TypeInfoDatamatrixSymbolSize(), &T::SymbolSize, &T::SetSymbolSize),
            P::Enum("Encoding", TypeInfoDatamatrixEncoding(), &T::Encoding, &T::SetEncoding),
        });
    return info;
}

// Both sides need a symbol, because the getters and setters dereference Whose(). Pixel size passes
// through the setter of this class, which raises values below 2 to 2.
void TfrxDataMatrixProperties::Assign(const platform::TPersistent* source)
{
    const auto* other = dynamic_cast<const TfrxDataMatrixProperties*>(source);
    if (other == nullptr || Whose() == nullptr || other->Whose() == nullptr)
        return;
    SetCodePage(other->CodePage());
    SetPixelSize(other->PixelSize());
    SetSymbolSize(other->SymbolSize());
    SetEncoding(other->Encoding());
}

} // namespace vizadivive
