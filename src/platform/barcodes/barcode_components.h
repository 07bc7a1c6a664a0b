#pragma once

#include "platform/runtime/exceptions.h"
#include "platform/widgets/std_controls.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// The one-dimensional barcode component the second engine's barcode object
// and its editor draw with: ten symbologies over the shared tables of
// barcode_symbologies.h, painted into any rectangle of any canvas.
//
//     TStBarCode bar(nullptr);
//     bar.SetBarCodeType(bcCode128);
//     bar.SetCode("KV-1001");       // raises EStBarCodeError for data the kind refuses
//     bar.PaintToCanvas(canvas, rect);
//
// Writing Code checks it against the current kind at once, so a caller
// learns of bad data where it sets it; a kind changed afterwards is checked
// when painting, which then draws nothing. Placed on a form (a parent set),
// the component shows its symbol like an image.
namespace platform {

KELVORA_DECLARE_EXCEPTION(EStBarCodeError, Exception)

enum TStBarCodeType : quint8 {
    bcUPC_A,
    bcUPC_E,
    bcEAN_8,
    bcEAN_13,
    bcInterleaved2of5,
    bcCodabar,
    bcCode11,
    bcCode39,
    bcCode93,
    bcCode128
};
inline constexpr int StBarCodeTypeCount = 10;
enum TStCode128CodeSubset : quint8 { csCodeA, csCodeB, csCodeC };

const TTypeInfo& TypeInfoTStBarCodeType();
const TTypeInfo& TypeInfoTStCode128CodeSubset();

// An encoded symbol: element codes "0" to "3" a space, "5" to "8" a bar of 1
// to 4 modules (for the two-width kinds a 2 is a wide element), the elements
// drawn down into the text line, and the text shown under the bars.
struct TStBarSymbol {
    QByteArray elements;
    std::vector<bool> tall;
    bool twoWidth = false;
    QString text;
};

class TStBarCode : public TImage {
public:
    KELVORA_CLASS(TStBarCode)
    explicit TStBarCode(TComponent* owner);
    ~TStBarCode() override;

    const QString& Code() const { return code_; }
    // Raises EStBarCodeError, the code unchanged, when the kind refuses it.
    void SetCode(const QString& value);
    TStBarCodeType BarCodeType() const { return type_; }
    void SetBarCodeType(TStBarCodeType value);
    // Appends the optional check characters (interleaved two of five, Code
    // 11, Code 39) and completes EAN and UPC codes given without theirs;
    // Code 93 and Code 128 always carry theirs.
    bool AddCheckChar() const { return addCheckChar_; }
    void SetAddCheckChar(bool value);
    TColor BarColor() const { return barColor_; }
    void SetBarColor(TColor value);
    // Bars drawn this many times as wide as spaces of the same module count.
    double BarToSpaceRatio() const { return barToSpaceRatio_; }
    void SetBarToSpaceRatio(double value);
    // The wide element of the two-width kinds, in narrow ones: 2 or 3.
    int BarNarrowToWideRatio() const { return narrowToWide_; }
    void SetBarNarrowToWideRatio(int value);
    // The narrow module in mils; kept with the settings, as painting fits the
    // symbol to the rectangle it is given.
    double BarWidth() const { return barWidth_; }
    void SetBarWidth(double value);
    // Bars across the top and bottom of the symbol.
    bool BearerBars() const { return bearerBars_; }
    void SetBearerBars(bool value);
    TStCode128CodeSubset Code128Subset() const { return subset_; }
    void SetCode128Subset(TStCode128CodeSubset value);
    // Code 39 and Code 93 take all of ASCII through their shift pairs.
    bool ExtendedSyntax() const { return extendedSyntax_; }
    void SetExtendedSyntax(bool value);
    // The human-readable text under the bars.
    bool ShowCode() const { return showCode_; }
    void SetShowCode(bool value);
    // The start and stop characters of Code 39 and Codabar in that text.
    bool ShowGuardChars() const { return showGuardChars_; }
    void SetShowGuardChars(bool value);
    // Two or five digits after an EAN or UPC symbol; anything else raises
    // EStBarCodeError.
    const QString& SupplementalCode() const { return supplementalCode_; }
    void SetSupplementalCode(const QString& value);
    // EAN and UPC guard bars reaching down into the text line.
    bool TallGuardBars() const { return tallGuardBars_; }
    void SetTallGuardBars(bool value);

    // The symbol of the current code and settings; raises EStBarCodeError
    // for data the kind refuses.
    TStBarSymbol Encode() const;
    // The symbol fitted into r: whole device pixels per module where the
    // rectangle allows, centred, the text under it in Font. An empty code
    // draws nothing; so does a code the current kind refuses.
    void PaintToCanvas(TCanvas& canvas, const TRect& r) const;

    void SetBounds(int left, int top, int width, int height) override;

private:
    void Changed();

    QString code_;
    TStBarCodeType type_ = bcCode128;
    bool addCheckChar_ = true;
    TColor barColor_ = clBlack;
    double barToSpaceRatio_ = 1;
    int narrowToWide_ = 2;
    double barWidth_ = 12;
    bool bearerBars_ = false;
    TStCode128CodeSubset subset_ = csCodeB;
    bool extendedSyntax_ = false;
    bool showCode_ = true;
    bool showGuardChars_ = false;
    QString supplementalCode_;
    bool tallGuardBars_ = false;
};

} // namespace platform
