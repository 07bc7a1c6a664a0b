/*
 * Draws a report object's memo text as one QR Code symbol, keeps the symbol settings in the report
 * stream and registers the names its properties use. When drawn, the object is made square, its
 * memo is copied to a working memo, and that text becomes the bytes a temporary QR component
 * encodes. The resulting bitmap is held as a member and stretched into the scaled rectangle, or a
 * message takes its place when no symbol could be drawn.
 */
#include "zivurozuzidev/objects/qrcode/qr_view.h"

#include "zivurozuzidev/objects/barcode/barcode_message.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/clip_scope.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/objects/qrcode/qr_code.h"

namespace zivurozuzidev {

namespace {

constexpr quint16 QRViewRecordVersion = 0;
// Indexed by TEccLevel, so the order must follow that enumeration.
const char* const kLevelLetters[] = {"L", "M", "Q", "H"};

} // namespace

const platform::TTypeInfo& TypeInfoTAngleType()
{
    // Names are listed in ordinal order: at90 is 1, which BuildBitmap multiplies by 90.
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TAngleType"), {"atNone", "at90", "at180", "at270"});
    return info;
}

const platform::TTypeInfo& TypeInfoTEccLevel()
{
    static const auto info = platform::TTypeInfo::Enumeration(QStringLiteral("TEccLevel"),
                                                              {"el_07_L", "el_15_M", "el_25_Q", "el_30_H"});
    return info;
}

const platform::TTypeInfo& TypeInfoTVersion()
{
    static const auto info = [] {
        QStringList names;
        // Two-digit padding gives v01 to v40; each name's ordinal is one less than its symbol
        // version.
        for (int v = 1; v <= 40; ++v)
            names << QStringLiteral("v%1").arg(v, 2, 10, QLatin1Char('0'));
        return platform::TTypeInfo::Enumeration(QStringLiteral("TVersion"), names);
    }();
    return info;
}

const platform::TClassInfo& TRMBarcode2DView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMBarcode2DView>;
    using V = TRMBarcode2DView;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMBarcode2DView"), TRMReportView::StaticClassInfo(),
        {
            P::Enum("QR_Angle", TypeInfoTAngleType(), &V::QR_Angle, &V::SetQR_Angle),
            P::Ordinal("QR_Color", platform::TypeInfoTColor(), &V::QR_Color, &V::SetQR_Color),
            P::Enum("QR_Version", TypeInfoTVersion(), &V::QR_Version, &V::SetQR_Version),
            P::Enum("QR_EccLevel", TypeInfoTEccLevel(), &V::QR_EccLevel, &V::SetQR_EccLevel),
            P::String("DataField", &V::DataField, &V::SetDataField),
        });
    return info;
}

TRMBarcode2DView::TRMBarcode2DView() : bitmap_(std::make_unique<platform::TBitmap>())
{
    Typ = 100;
    BaseName = QStringLiteral("Bar");
    SetFlag(rmflags::Transparent, false);
    SetspWidth(50);
    SetspHeight(50);
}

TRMBarcode2DView::~TRMBarcode2DView() = default;

void TRMBarcode2DView::LoadFromStream(platform::TStream& stream)
{
    TRMReportView::LoadFromStream(stream);
    // Consumes the version word so the fields after it stay aligned; its value is not examined.
    // The reads below must keep the order and widths SaveToStream writes.
    RMReadWord(stream);
    color_ = RMReadInt32(stream);
    angleType_ = TAngleType(ReadEnumByte(stream, 4, atNone, "QR_Angle"));
    eccLevel_ = TEccLevel(ReadEnumByte(stream, 4, el_07_L, "QR_EccLevel"));
    version_ = TVersion(ReadEnumByte(stream, 40, v01, "QR_Version"));
}

void TRMBarcode2DView::SaveToStream(platform::TStream& stream)
{
    TRMReportView::SaveToStream(stream);
    RMWriteWord(stream, QRViewRecordVersion);
    RMWriteInt32(stream, color_);
    RMWriteByte(stream, quint8(angleType_));
    RMWriteByte(stream, quint8(eccLevel_));
    RMWriteByte(stream, quint8(version_));
}

// Reads the working copy Memo1, so Draw must fill it first. Lines A and B arrive as "A\r\nB\r\n";
// dropping two characters leaves "A\r\nB", while an empty memo has nothing to drop.
QByteArray TRMBarcode2DView::SymbolText() const
{
    // No line break after the last line: a scanned field reads as written.
    return Memo1()->Text().chopped(Memo1()->Count() > 0 ? 2 : 0).toUtf8();
}

bool TRMBarcode2DView::BuildBitmap(const QByteArray& text)
{
    // Emptied first, so a failed build cannot leave the previous symbol behind.
    bitmap_->SetSize(0, 0);
    TQRCode code(nullptr);
    code.BeginUpdate();
    {
        // Runs EndUpdate at the closing brace, even if a setter throws: the single paint happens
        // with all settings in place and before the picture is read below.
        const platform::TScopeExit paint([&code] { code.EndUpdate(); });
        code.SetEclevel(int(eccLevel_) & 3);
        // One pixel per module is enough because Draw stretches the result: version 1 has 21
        // modules, 29 pixels across with its border.
        code.SetPxmag(1);
        code.SetVersion(int(version_) + 1);
        code.SetSymbolPicture(picBMP);
        code.SetMatch(true);
        code.SetUseJIS(false);
        code.SetCode(text);
        code.SetBackColor(platform::clWhite);
        code.SetSymbolColor(color_);
        code.SetAngle(int(angleType_ & 3) * 90);
    }
    const auto* picture = dynamic_cast<const platform::TBitmap*>(code.Picture()->Graphic());
    if (!code.SymbolDisped() || picture == nullptr)
        return false;
    // Copied because the component, and its picture with it, ends with this function.
    bitmap_->Assign(picture);
    return true;
}

void TRMBarcode2DView::Draw(platform::TCanvas* canvas)
{
    // Width decides the side: a 80 by 50 object becomes 80 by 80, and the new height stays after
    // drawing.
    if (Height() != Width())
        SetHeight(Width());
    BeginDraw(canvas);
    Memo1()->Assign(Memo());
    const bool fits = BuildBitmap(SymbolText());
    ScaleForDraw();
    // Declared right after scaling so that every exit, exceptions included, undoes it.
    const platform::TScopeExit restore([this] { RestoreAfterDraw(); });
    DrawBackground();
    {
        // The inner block ends the clip before the frame is drawn.
        const platform::TClipScope clip(*canvas, RealRect);
        if (fits)
            canvas->StretchDraw(RealRect, bitmap_.get());
        else
            DrawOverflow(*canvas);
    }
    DrawFrame();
}

void TRMBarcode2DView::DrawOverflow(platform::TCanvas& canvas)
{
    // Ordinal 4 with el_25_Q reads "5-Q" in the message.
    const QString message = platform::Format(QStringLiteral("数据超出 QR 码 %d-%s 版本的容量"),
                                             {int(version_) + 1, QString::fromLatin1(kLevelLetters[eccLevel_ & 3])});
    RMDrawBarcodeMessage(canvas, RealRect, message);
}

} // namespace zivurozuzidev
