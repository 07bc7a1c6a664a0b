#pragma once

#include "platform/runtime/components.h"
#include "zivurozuzidev/core/model/views.h"

#include <QByteArray>
#include <memory>

namespace platform {
class TBitmap;
}

// The QR Code object: the text of its memo (lines joined by CR LF) as UTF-8
// bytes in one QR Code symbol of a chosen version and error-correction
// level, dark modules in its colour, turned by a right angle and stretched
// into its square. Tilde escapes put raw bytes into the symbol ("~0D~" a
// carriage return, "~~" a tilde). A text the version and level cannot hold
// prints its message in red instead of a symbol.
namespace zivurozuzidev {

enum TAngleType : quint8 { atNone, at90, at180, at270 };
enum TEccLevel : quint8 { el_07_L, el_15_M, el_25_Q, el_30_H };
// v01 .. v40: symbol versions 1 .. 40.
enum TVersion : quint8 { v01 = 0, v40 = 39 };

const platform::TTypeInfo& TypeInfoTAngleType();
const platform::TTypeInfo& TypeInfoTEccLevel();
const platform::TTypeInfo& TypeInfoTVersion();

class TRMBarcode2DView : public TRMReportView {
public:
    KELVORA_CLASS(TRMBarcode2DView)
    TRMBarcode2DView();
    ~TRMBarcode2DView() override;

    TAngleType QR_Angle() const { return angleType_; }
    void SetQR_Angle(TAngleType value) { angleType_ = value; }
    platform::TColor QR_Color() const { return color_; }
    void SetQR_Color(platform::TColor value) { color_ = value; }
    TVersion QR_Version() const { return version_; }
    void SetQR_Version(TVersion value) { version_ = value; }
    TEccLevel QR_EccLevel() const { return eccLevel_; }
    void SetQR_EccLevel(TEccLevel value) { eccLevel_ = value; }

    QString GetDisplayCaption() const override { return QStringLiteral("[QBarCode]"); }
    TRMExportMode GetExportMode() const override { return TRMExportMode::rmemPicture; }
    void Draw(platform::TCanvas* canvas) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;

    // The memo's lines joined by CR LF, as UTF-8: the bytes the symbol holds
    // once the tilde escapes are decoded.
    QByteArray SymbolText() const;
    // Renders text into Bitmap(): one pixel per module with a four-module
    // light border. False, with an empty bitmap, when the text does not fit
    // the version and level.
    bool BuildBitmap(const QByteArray& text);
    const platform::TBitmap& Bitmap() const { return *bitmap_; }

private:
    void DrawOverflow(platform::TCanvas& canvas);

    TAngleType angleType_ = atNone;
    platform::TColor color_ = 0;
    TEccLevel eccLevel_ = el_07_L;
    TVersion version_ = v01;
    std::unique_ptr<platform::TBitmap> bitmap_;
};

} // namespace zivurozuzidev
