/*
 * Turns a text and its options into a PDF417 symbol and publishes those options as editable
 * properties. A setter stores a differing value and calls Changed; getters for results of the
 * encoding call EnsureEncoded before they answer. DoEncode gathers the options, lets the platform
 * encoder build the symbol, then keeps its figures and passes the image to the base class. The
 * aspect ratio is both input and result, so an encoding replaces the value that was set.
 * TfrxPDF417Properties lists the options for the type system and copies them between two barcodes.
 */
#include "vizadivive/objects/barcode_pdf417.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/objects/barcode_engine.h"


namespace vizadivive {

using platform::TPropBuilder;

// --- type information ------------------------------------------------------------------

const platform::TTypeInfo& TypeInfoPDF417ErrorCorrection()
{
    // The position of a name is its ordinal: AutoCorr is 0 and Level0 is 1, the offset DoEncode
    // subtracts. The local static is built once, so the returned reference stays valid for later
    // callers.
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("PDF417ErrorCorrection"),
        {QStringLiteral("AutoCorr"), QStringLiteral("Level0"), QStringLiteral("Level1"), QStringLiteral("Level2"),
         QStringLiteral("Level3"), QStringLiteral("Level4"), QStringLiteral("Level5"), QStringLiteral("Level6"),
         QStringLiteral("Level7"), QStringLiteral("Level8")});
    return info;
}

const platform::TTypeInfo& TypeInfoPDF417CompactionMode()
{
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("PDF417CompactionMode"), {QStringLiteral("AutoCompaction"), QStringLiteral("TextComp"),
                                                 QStringLiteral("Numeric"), QStringLiteral("Binary")});
    return info;
}

// --- TfrxBarcodePDF417 ------------------------------------------------------------------

TfrxBarcodePDF417::TfrxBarcodePDF417()
{
    // The module size has to be set before Encode, because DoEncode derives the row height from
    // it: 8 / 2 makes a row four modules high.
    pixelWidth_ = 2;
    pixelHeight_ = 8;
    Encode();
}

void TfrxBarcodePDF417::SetText(const QString& value)
{
    // An unchanged text returns early, so setting the same value again does not call Changed.
    if (value == Text())
        return;
    TfrxBarcode2DBase::SetText(value);
    Changed();
}

void TfrxBarcodePDF417::SetColumns(int value)
{
    // The comma joins the assignment and Changed into one statement under the if; split into two
    // lines without braces, Changed would run for equal values too.
    if (value != columns_)
        columns_ = value, Changed();
}

void TfrxBarcodePDF417::SetRows(int value)
{
    if (value != rows_)
        rows_ = value, Changed();
}

void TfrxBarcodePDF417::SetErrorCorrection(PDF417ErrorCorrection value)
{
    if (value != errorCorrection_)
        errorCorrection_ = value, Changed();
}

void TfrxBarcodePDF417::SetCompactionMode(PDF417CompactionMode value)
{
    if (value != compactionMode_)
        compactionMode_ = value, Changed();
}

double TfrxBarcodePDF417::AspectRatio() const
{
    // The stored ratio may still be the requested one, so the symbol is brought up to date first
    // and the caller gets the ratio it really has.
    EnsureEncoded();
    return aspectRatio_;
}

void TfrxBarcodePDF417::SetAspectRatio(double value)
{
    if (value != aspectRatio_)
        aspectRatio_ = value, Changed();
}

void TfrxBarcodePDF417::SetCodePage(int value)
{
    if (value != codePage_)
        codePage_ = value, Changed();
}

const std::vector<int>& TfrxBarcodePDF417::Codewords() const
{
    // The reference points at the member itself, whose contents the next encoding replaces; copy
    // the list to keep it longer.
    EnsureEncoded();
    return codewords_;
}

int TfrxBarcodePDF417::ErrorLevel() const
{
    // Reports the level the encoder settled on, which is how a caller learns it under AutoCorr.
    EnsureEncoded();
    return errorLevel_;
}

int TfrxBarcodePDF417::DataColumns() const
{
    EnsureEncoded();
    return dataColumns_;
}

void TfrxBarcodePDF417::Assign(const TfrxBarcode2DBase& source)
{
    TfrxBarcode2DBase::Assign(source);
    // A source of another barcode kind fails the cast and hands over just what the base class
    // copies. The fields are read directly, so copying the ratio does not make the source encode.
    if (const auto* other = dynamic_cast<const TfrxBarcodePDF417*>(&source)) {
        SetAspectRatio(other->aspectRatio_);
        SetColumns(other->columns_);
        SetRows(other->rows_);
        SetCodePage(other->codePage_);
        SetCompactionMode(other->compactionMode_);
        SetErrorCorrection(other->errorCorrection_);
    }
}

void TfrxBarcodePDF417::DoEncode()
{
    // The conversion raises on a character the code page lacks. It and the encoder run before any
    // member is written, so an exception from either leaves the previous results in place.
    const QByteArray bytes = frxBarcodeBytes(Text(), codePage_);
    platform::TPDF417Options options;
    // The cast goes by number, so both enumerations must list the modes in the same order.
    options.Compaction = platform::TPDF417Compaction(compactionMode_);
    // Level0 has ordinal 1 and becomes 0, Level8 becomes 8; AutoCorr leaves the option at its
    // default.
    if (errorCorrection_ != PDF417ErrorCorrection::AutoCorr)
        options.Level = int(errorCorrection_) - 1;
    // A shape is taken only whole; one side alone leaves it to the ratio.
    if (columns_ != 0 && rows_ != 0)
        options.Columns = columns_, options.Rows = rows_;
    options.AspectRatio = aspectRatio_;
    // Row height is counted in module widths; the fixed 3 avoids dividing by a zero width.
    options.RowHeight = pixelWidth_ == 0 ? 3 : double(pixelHeight_) / pixelWidth_;
    options.CodePage = codePage_;
    platform::TPDF417Symbol symbol = platform::PDF417Encode(bytes, options);
    // Overwrites the requested ratio, so the next encoding starts from this one unless
    // SetAspectRatio is called in between.
    aspectRatio_ = symbol.AspectRatio;
    codewords_ = std::move(symbol.Codewords);
    errorLevel_ = symbol.Level;
    dataColumns_ = symbol.DataColumns;
    SetBitmap(symbol.Width, symbol.Rows, std::move(symbol.Image));
}

// --- TfrxPDF417Properties ---------------------------------------------------------------

const platform::TClassInfo& TfrxPDF417Properties::StaticClassInfo()
{
    using P = TPropBuilder<TfrxPDF417Properties>;
    using T = TfrxPDF417Properties;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxPDF417Properties"), TfrxBarcode2DProperties::StaticClassInfo(),
        {
            P::Float("AspectRatio", &T::AspectRatio, &T::SetAspectRatio),
            P::Integer("Columns", &T::Columns, &T::SetColumns),
            P::Integer("Rows", &T::Rows, &T::SetRows),
            P::Enum("ErrorCorrection", TypeInfoPDF417ErrorCorrection(), &T::ErrorCorrection, &T::SetErrorCorrection),
            P::Integer("CodePage", &T::CodePage, &T::SetCodePage),
            P::Enum("CompactionMode", TypeInfoPDF417CompactionMode(), &T::CompactionMode, &T::SetCompactionMode),
            P::Integer("PixelWidth", &T::PixelWidth, &T::SetPixelWidth),
            P::Integer("PixelHeight", &T::PixelHeight, &T::SetPixelHeight),
        });
    return info;
}

void TfrxPDF417Properties::Assign(const platform::TPersistent* source)
{
    // The cast yields null for a null source as well as for another class, so one test covers
    // both. The options are then copied through getters and setters; the text is not among them.
    const auto* other = dynamic_cast<const TfrxPDF417Properties*>(source);
    if (other == nullptr || Whose() == nullptr || other->Whose() == nullptr)
        return;
    SetAspectRatio(other->AspectRatio());
    SetColumns(other->Columns());
    SetRows(other->Rows());
    SetErrorCorrection(other->ErrorCorrection());
    SetCodePage(other->CodePage());
    SetCompactionMode(other->CompactionMode());
    SetPixelWidth(other->PixelWidth());
    SetPixelHeight(other->PixelHeight());
}

} // namespace vizadivive
