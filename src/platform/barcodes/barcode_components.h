#pragma once

#include "platform/runtime/exceptions.h"
#include "platform/widgets/std_controls.h"

#include <QByteArray>
#include <QSize>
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

class TMetafile;

KELVORA_DECLARE_EXCEPTION(EStBarCodeError, Exception)

// target becomes source turned counter-clockwise by angle degrees, its
// centre on the centre of a picture of the given size (what leaves that
// picture is cut off); an angle of 0 or an empty source leaves target as it is.
void TurnMetafile(const TMetafile& source, TMetafile& target, int angle, QSize size);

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

// The barcode control of 55 symbologies the second engine's other barcode
// object draws with. One-dimensional kinds the component above encodes go
// through it; the others through libzint; a kind neither makes paints its
// message. PaintBarCode raises EStBarCodeError for data the kind refuses.
namespace platform {

// In a namespace of their own: three names (bcCodabar, bcCode11, bcCode128)
// are also the one-dimensional component's kinds.
namespace ps {
enum TpsBarcodeSymbology : quint8 {
    bcNone, bcEan8, bcEan13, bcCodabar, bcCode39Standard, bcCode39Full, bcCode93Standard, bcCode93Full,
    bcCode128, bcABCCodabar, bc25Datalogic, bc25Interleaved, bc25Matrix, bc25Industrial, bc25IATA, bc25Invert,
    bcITF, bcISBN, bcISSN, bcISMN, bcUPCA, bcUPCE0, bcUPCE1, bcUPCShipping, bcSCC14, bcJAN8, bcJAN13,
    bcMSIPlessey, bcPostNet, bcPlanet, bcRoyalMail, bc4State, bcDutch4StatePostal, bcSwissPostal,
    bcSingapore4StatePostalCode, bcPostBar, bcPostbarCPC4State, bcOPC, bcUccEan128, bc25Coop, bcCode11, bcPZN,
    bcPDF417, bcCodablockF, bcSSCC, bcSISAC, bcCode16K, bcCodabarMonarch, bcFim, bcTelepen, bcIntelligentMail,
    bcAustraliaPost, bcDataMatrix, bcQRCode, bcAztec
};
} // namespace ps
using ps::TpsBarcodeSymbology;
inline constexpr int PsBarcodeSymbologyCount = 55;
const TTypeInfo& TypeInfoTpsBarcodeSymbology();

// Enumerations of the parameter sub-objects, stored as their ordinals.
enum TpsPDF417Mode : quint8 { pmAuto, pmText, pmNumeric, pmBinary };
enum TpsPDF417Kind : quint8 { pkStandard, pkTruncated, pkMicro };
// Automatic, then levels 0 to 8.
enum TpsPDF417SecurityLevel : quint8 { psAuto, psLevel0, psLevel1, psLevel2, psLevel3, psLevel4, psLevel5,
                                       psLevel6, psLevel7, psLevel8 };
enum TpsQREccLevel : quint8 { qrEccL, qrEccM, qrEccQ, qrEccH };
enum TpsQRMode : quint8 { qmAuto, qmNumeric, qmAlphanumeric, qmByte, qmKanji };
enum TpsDataMatrixEncoding : quint8 { deAuto, deAscii, deC40, deText, deX12, deEdifact, deBase256 };
// Automatic, then the 24 square and 6 rectangular sizes in size order.
inline constexpr int PsDataMatrixVersionCount = 31;
enum TpsFNC1InputType : quint8 { fitNone, fitParentheses, fitBrackets };
enum TpsFNC1Type : quint8 { ftNone, ftGS1, ftAIM };
enum TpsQuietZoneIndicatorStyle : quint8 { qzNone, qzMarkLeft, qzMarkRight, qzMarkBoth };
enum TpsBarcodeOption : quint8 { boSecurity = 1, boAutoSize = 2, boAutoCheckDigit = 4, boTransparent = 8 };

class TpsPDF417Params : public TPersistent {
public:
    KELVORA_CLASS(TpsPDF417Params)
    void Assign(const TPersistent* source) override;
    quint8 Mode = pmAuto;
    qint32 Rows = 0;
    qint32 Cols = 0;
    quint8 SecurityLevel = psAuto;
    double TimeStamp = 0;
    QString Sender;
    QString Addresse;
    qint32 FileSize = 0;
    quint8 Kind = pkStandard;
    QString FileName;
    qint32 Checksum = 0;
    bool UseMacro = false;
};

class TpsQRCodeParams : public TPersistent {
public:
    KELVORA_CLASS(TpsQRCodeParams)
    void Assign(const TPersistent* source) override;
    quint8 EccLevel = qrEccM;
    quint8 Mode = qmAuto;
    bool MicroQR = false;
    // 0 automatic, else 1 .. 40 (1 .. 4 for Micro QR).
    qint32 Version = 0;
    // -1 automatic, else 0 .. 7.
    qint32 Mask = -1;
    QString FileName;
    qint32 Checksum = 0;
};

class TpsGS1Params : public TPersistent {
public:
    KELVORA_CLASS(TpsGS1Params)
    void Assign(const TPersistent* source) override;
    quint8 FNC1InputType = fitParentheses;
    quint8 FNC1Type = ftNone;
};

class TpsDataMatrixParams : public TPersistent {
public:
    KELVORA_CLASS(TpsDataMatrixParams)
    void Assign(const TPersistent* source) override;
    quint8 Encoding = deAuto;
    quint8 Version = 0;
};

class TpsParams : public TPersistent {
public:
    KELVORA_CLASS(TpsParams)
    TpsParams();
    ~TpsParams() override;
    void Assign(const TPersistent* source) override;

    TpsPDF417Params* PDF417() const { return pdf417_.get(); }
    TpsQRCodeParams* QRCode() const { return qrCode_.get(); }
    TpsGS1Params* GS1() const { return gs1_.get(); }
    TpsDataMatrixParams* DataMatrix() const { return dataMatrix_.get(); }

    qint32 ECI = 0;
    QString FileID;
    // The wide element of two-width kinds in tenths of the narrow one (20 .. 30).
    quint8 Ratio = 25;
    qint32 SegmentCount = 0;
    qint32 SegmentIndex = 0;

private:
    std::unique_ptr<TpsPDF417Params> pdf417_;
    std::unique_ptr<TpsQRCodeParams> qrCode_;
    std::unique_ptr<TpsGS1Params> gs1_;
    std::unique_ptr<TpsDataMatrixParams> dataMatrix_;
};

// Light margins around the symbol, in modules, and the marks that show them.
class TpsQuietZone : public TPersistent {
public:
    KELVORA_CLASS(TpsQuietZone)
    TpsQuietZone() = default;
    // The margins EAN and UPC symbols ask for.
    static std::unique_ptr<TpsQuietZone> CreateEan();
    void Assign(const TPersistent* source) override;
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;
    qint32 IndicatorSize = 2;
    quint8 Style = qzNone;
    bool Visible = true;
};

class TpsBarcode : public TComponent {
public:
    KELVORA_CLASS(TpsBarcode)
    explicit TpsBarcode(TComponent* owner);
    ~TpsBarcode() override;

    // Degrees counter-clockwise; right angles turn the symbol, others are
    // taken to the nearest right angle.
    qint32 Angle = 0;
    TpsBarcodeSymbology BarcodeSymbology = ps::bcCode128;
    QString BarCode;
    TColor LinesColor = clBlack;
    quint8 Options = boSecurity | boAutoSize | boAutoCheckDigit | boTransparent;
    bool CaptionUpperVisible = true;
    bool CaptionBottomVisible = true;
    bool CaptionHumanVisible = true;
    TpsParams* Params() const { return params_.get(); }
    void SetParams(const TpsParams* value) { params_->Assign(value); }
    TpsQuietZone* QuietZone() const { return quietZone_.get(); }
    void SetQuietZone(const TpsQuietZone* value) { quietZone_->Assign(value); }

    // Whether the kind can be drawn here at all.
    static bool Supports(TpsBarcodeSymbology symbology);
    // The symbol fitted into r (whole pixels per module where r allows),
    // without background unless boTransparent is off; raises
    // EStBarCodeError for data the kind refuses, and for a kind that cannot
    // be drawn here.
    void PaintBarCode(TCanvas& canvas, const TRect& r) const;

private:
    std::unique_ptr<TpsParams> params_;
    std::unique_ptr<TpsQuietZone> quietZone_;
};

} // namespace platform
