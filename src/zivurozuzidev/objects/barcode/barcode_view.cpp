/*
 * Keeps a one-dimensional symbol's settings, streams them, and draws the first memo line as bars
 * with readable text. Draw encodes the line, snaps the object's size to the symbol, then has
 * DrawBarcodeInRect record bars and text in a metafile and stretch it into the box. One encoder,
 * owned by the info object, carries both the lasting settings and the height, top and left worked
 * out for each drawing, so the layout must come before the recording. Encoding and drawing
 * failures are caught on the way and turned into a message shown in the symbol's place.
 */
#include "zivurozuzidev/objects/barcode/barcode_view.h"

#include "zivurozuzidev/objects/barcode/barcode_message.h"
#include "platform/graphics/barcode_symbologies.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/engine/graphic_drawing.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/core/model/units.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zivurozuzidev {

namespace {

// Written at the head of each record; LoadFromStream reads the font only from version 1 on.
constexpr quint16 BarcodeRecordVersion = 1;
// What an empty object shows until a report gives it data.
const QString kSampleCode = QStringLiteral("12345678");

// Rounds halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. NaN, the one value unequal
// to itself, gives 0, and the clamp keeps the result within a 32-bit int, where the cast would
// otherwise be undefined.
int Nearest(double value)
{
    if (!(value == value))
        return 0;
    return int(platform::RoundTiesToEven(std::clamp(value, -1e9, 1e9)));
}

int Pixels(qint32 thousandths)
{
    return Nearest(RMConvertFromMMThousandths(thousandths, TRMUnitType::rmutScreenPixels));
}

// The default takes rmatNone and also any number outside the enumeration, so the result is one of
// the four right angles.
int AngleDegrees(TRMAsBarCodeAngleType angle)
{
    switch (angle) {
    case TRMAsBarCodeAngleType::rmat90: return 90;
    case TRMAsBarCodeAngleType::rmat180: return 180;
    case TRMAsBarCodeAngleType::rmat270: return 270;
    default: return 0;
    }
}

// A platform exception already holds its message as a QString; for other exceptions the bytes of
// what() are read as UTF-8.
QString Message(const std::exception& failure)
{
    if (const auto* e = dynamic_cast<const platform::Exception*>(&failure))
        return e->Message();
    return QString::fromUtf8(failure.what());
}

} // namespace

const platform::TTypeInfo& TypeInfoTRMAsBarCodeAngleType()
{
    // The names stand in the order of the enumerators, since position gives the value: rmat90 is
    // 1, rmat270 is 3.
    static const auto info = platform::TTypeInfo::Enumeration(QStringLiteral("TRMAsBarCodeAngleType"),
                                                              {"rmatNone", "rmat90", "rmat180", "rmat270"});
    return info;
}

// --- TRMAsBarCodeInfo ------------------------------------------------------------------

const platform::TClassInfo& TRMAsBarCodeInfo::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMAsBarCodeInfo>;
    using I = TRMAsBarCodeInfo;
    // Built once, on the first call, and shared from then on. The data text is not among the
    // properties, because the view sets it from its memo at each drawing.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMAsBarCodeInfo"), platform::TPersistent::StaticClassInfo(),
        {
            P::Bool("ShowText", &I::ShowText, &I::SetShowText),
            P::Enum("BarType", TypeInfoTBarcodeType(), &I::BarType, &I::SetBarType),
            P::Bool("Checksum", &I::Checksum, &I::SetChecksum),
            P::Enum("CheckSumMethod", TypeInfoTCheckSumMethod(), &I::CheckSumMethod, &I::SetCheckSumMethod),
            P::Enum("Angle", TypeInfoTRMAsBarCodeAngleType(), &I::Angle, &I::SetAngle),
            P::Ordinal("Color", platform::TypeInfoTColor(), &I::Color, &I::SetColor),
            P::Ordinal("ColorBar", platform::TypeInfoTColor(), &I::ColorBar, &I::SetColorBar),
            P::Object("TextFont", &I::TextFont, &I::SetTextFont),
            P::Integer("Zoom", &I::Zoom, &I::SetZoom),
            P::Float("Ratio", &I::Ratio, &I::SetRatio),
        });
    return info;
}

TRMAsBarCodeInfo::TRMAsBarCodeInfo()
    : barcode_(std::make_unique<TAsBarcode>(nullptr))
    , font_(std::make_unique<platform::TFont>())
{
    // The encoder's angle of 0 matches the initial rmatNone in angle_; the two are separate fields
    // and have to agree from the start.
    barcode_->SetHeight(50);
    barcode_->SetChecksum(true);
    barcode_->SetModul(1);
    barcode_->SetRatio(2);
    barcode_->SetAngle(0);
    font_->SetName(QStringLiteral("Arial"));
    font_->SetSize(9);
    font_->SetColor(platform::clBlack);
    font_->SetStyle(0);
}

TRMAsBarCodeInfo::~TRMAsBarCodeInfo() = default;

void TRMAsBarCodeInfo::Assign(const platform::TPersistent* source)
{
    const auto* other = dynamic_cast<const TRMAsBarCodeInfo*>(source);
    // A null source or one of another class goes to the base class, and nothing here is changed
    // before that.
    if (other == nullptr) {
        platform::TPersistent::Assign(source);
        return;
    }
    // Bar type, checksum, colours, module and ratio live in the encoder and are left to its own
    // Assign. The text switch, the angle value and the font are held outside it, so each needs its
    // own copy, as would a new field.
    barcode_->Assign(other->barcode_.get());
    showText_ = other->showText_;
    angle_ = other->angle_;
    font_->Assign(other->font_.get());
}

void TRMAsBarCodeInfo::SetAngle(TRMAsBarCodeAngleType value)
{
    angle_ = value;
    if (int(value) <= int(TRMAsBarCodeAngleType::rmat270))
        barcode_->SetAngle(AngleDegrees(value));
}

QString TRMAsBarCodeInfo::Text() const
{
    return platform::AnsiToUnicode(barcode_->Text());
}

void TRMAsBarCodeInfo::SetText(const QString& value)
{
    // The encoder works on bytes of the ANSI code page, and Text() decodes with the same page.
    // Draw makes this call inside its try block, so a failed conversion is shown as the message.
    barcode_->SetText(platform::BarcodeBytes(value, platform::CP_ACP));
}

// --- TRMAsBarCodeView ------------------------------------------------------------------

const platform::TClassInfo& TRMAsBarCodeView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMAsBarCodeView>;
    using V = TRMAsBarCodeView;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMAsBarCodeView"), TRMReportView::StaticClassInfo(),
        {
            P::Object("BarInfo", &V::BarInfo, &V::SetBarInfo),
            P::Object("LeftFrame", &V::LeftFrame, &V::SetLeftFrame),
            P::Object("TopFrame", &V::TopFrame, &V::SetTopFrame),
            P::Object("RightFrame", &V::RightFrame, &V::SetRightFrame),
            P::Object("BottomFrame", &V::BottomFrame, &V::SetBottomFrame),
            P::Ordinal("FillColor", platform::TypeInfoTColor(), &V::FillColor, &V::SetFillColor),
            P::String("DataField", &V::DataField, &V::SetDataField),
            P::Bool("PrintFrame", &V::PrintFrame, &V::SetPrintFrame).Default(true),
            P::Bool("Printable", &V::Printable, &V::SetPrintable).Default(true),
            P::Float("GapLeft", &V::GapLeft, &V::SetGapLeft),
            P::Float("GapTop", &V::GapTop, &V::SetGapTop),
        });
    return info;
}

TRMAsBarCodeView::TRMAsBarCodeView() : barInfo_(std::make_unique<TRMAsBarCodeInfo>())
{
    BaseName = QStringLiteral("Bar");
    Memo()->SetText(kSampleCode);
}

TRMAsBarCodeView::~TRMAsBarCodeView() = default;

// Reads the fields in exactly the order SaveToStream writes them. The values go through the
// setters, so the encoder is configured along with the info object.
void TRMAsBarCodeView::LoadFromStream(platform::TStream& stream)
{
    TRMReportView::LoadFromStream(stream);
    const quint16 version = RMReadWord(stream);
    barInfo_->SetShowText(RMReadBoolean(stream));
    barInfo_->SetZoom(RMReadInt32(stream));
    barInfo_->SetRatio(double(RMReadFloat(stream)));
    // Each enumeration byte is read with the number of values it may take, a fallback and the
    // field's name.
    barInfo_->SetBarType(TBarcodeType(
        ReadEnumByte(stream, BarcodeTypeCount, quint8(TBarcodeType::bcCodeEAN13), "BarType")));
    barInfo_->SetChecksum(RMReadBoolean(stream));
    barInfo_->SetCheckSumMethod(TCheckSumMethod(
        ReadEnumByte(stream, 2, quint8(TCheckSumMethod::csmModulo10), "CheckSumMethod")));
    // SetAngle both stores the value and turns the encoder; setting the field alone would leave
    // the bars unturned.
    barInfo_->SetAngle(TRMAsBarCodeAngleType(ReadEnumByte(stream, 4, 0, "Angle")));
    barInfo_->SetColorBar(RMReadInt32(stream));
    // A version 0 record ends before the font. Reading one anyway would consume bytes that belong
    // to whatever follows, so the font stays as it was.
    if (version >= 1)
        RMReadFont(stream, *barInfo_->TextFont());
}

void TRMAsBarCodeView::SaveToStream(platform::TStream& stream)
{
    TRMReportView::SaveToStream(stream);
    // The version has to precede the fields it governs. A new field belongs at the end, with a
    // higher version and a matching test in LoadFromStream, or stored records would be read out of
    // step.
    RMWriteWord(stream, BarcodeRecordVersion);
    RMWriteBoolean(stream, barInfo_->ShowText());
    RMWriteInt32(stream, barInfo_->Zoom());
    // The ratio is narrowed to single precision: 2.5 survives exactly, while 2.2 comes back as
    // about 2.20000005.
    RMWriteFloat(stream, float(barInfo_->Ratio()));
    RMWriteByte(stream, quint8(barInfo_->BarType()));
    RMWriteBoolean(stream, barInfo_->Checksum());
    RMWriteByte(stream, quint8(barInfo_->CheckSumMethod()));
    RMWriteByte(stream, quint8(barInfo_->Angle()));
    RMWriteInt32(stream, barInfo_->ColorBar());
    RMWriteFont(stream, *barInfo_->TextFont());
}

void TRMAsBarCodeView::Draw(platform::TCanvas* canvas)
{
    // Leaves before BeginDraw and ScaleForDraw, so there is nothing to restore.
    if (spWidth() < 0 || spHeight() < 0)
        return;
    const int textHeight = RMScreenTextHeight(QStringLiteral("aa"), *barInfo_->TextFont());
    BeginDraw(canvas);
    Memo1()->Assign(Memo());
    TAsBarcode& barcode = barInfo_->Barcode();
    // No data yet (or an expression the designer shows): the empty box.
    const QString first = Memo1()->Count() > 0 ? Memo1()->Strings(0) : QString();
    const bool noCode = first.isEmpty() || first.startsWith(QLatin1Char('['));
    QString refusal;
    if (!noCode) {
        // A trial encoding, made before the object is resized or painted. If it fails, the size
        // stays untouched and only the message is left to draw.
        try {
            barInfo_->SetText(first.trimmed());
            barcode.MakeData();
        } catch (const std::exception& failure) {
            refusal = Message(failure);
        }
    }
    if (!noCode && refusal.isEmpty()) {
        // The object snaps its size along the bars to the symbol.
        const int angle = Nearest(barcode.Angle());
        // The symbol's length lies along the object's width at 0 and 180 degrees and along its
        // height at 90 and 270. The encoder is asked for a width and then read back, because the
        // one it settles on may differ.
        try {
            if (angle == 0 || angle == 180) {
                barcode.SetWidth(spWidth());
                SetspWidth(Pixels(LeftRightFrameSize()) + 2 * Pixels(mmGapLeft()) + barcode.Width());
            } else if (angle == 90 || angle == 270) {
                barcode.SetWidth(spHeight());
                SetspHeight(Pixels(TopBottomFrameSize()) + 2 * Pixels(mmGapTop()) + barcode.Width());
            }
        } catch (const std::exception&) {
            // A size the symbol cannot take leaves the object as it was.
        }
    }
    ScaleForDraw();
    // Set up right after the scaling, so the restore runs on every way out, including an exception
    // from the background, the message or the frame.
    const platform::TScopeExit restore([this] { RestoreAfterDraw(); });
    DrawBackground();
    if (!noCode) {
        const int dx = Pixels(LeftRightFrameSize()) + Pixels(mmGapLeft());
        const int dy = Pixels(TopBottomFrameSize()) + Pixels(mmGapTop());
        const platform::TRect box{spLeft() + dx, spTop() + dy, spRight() - dx, spBottom() - dy};
        if (refusal.isEmpty()) {
            try {
                DrawBarcodeInRect(*canvas, box, textHeight);
            } catch (const std::exception& failure) {
                refusal = Message(failure);
            }
        }
        // The refusal may come from the trial encoding or from the drawing just above, so this
        // test has to follow both.
        if (!refusal.isEmpty())
            DrawRefusal(*canvas, refusal);
    }
    DrawFrame();
}

void TRMAsBarCodeView::DrawRefusal(platform::TCanvas& canvas, const QString& message)
{
    // Uses the whole object rectangle, not the box inside frames and gaps, which leaves the
    // message more room.
    RMDrawBarcodeMessage(canvas, RealRect, message, barInfo_->TextFont());
}

// Works in the encoder's units and lets the final stretch bring them to size. With a symbol 95
// units wide and r 190 by 80, k is 2 and the picture is 95 by 40, so both directions are enlarged
// alike. At 90 and 270 degrees the roles of width and height swap.
void TRMAsBarCodeView::DrawBarcodeInRect(platform::TCanvas& canvas, const platform::TRect& r, int textHeight)
{
    TAsBarcode& barcode = barInfo_->Barcode();
    barcode.MakeData();
    const int w = barcode.Width();
    if (w <= 0)
        return;
    const int angle = Nearest(barcode.Angle());
    const bool along = angle != 90 && angle != 270;
    int pictureWidth = 0, pictureHeight = 0;
    const double k = double(along ? r.Width() : r.Height()) / w;
    if (along) {
        pictureWidth = w;
        pictureHeight = k > 0 ? Nearest(r.Height() / k) : 0;
        barcode.SetHeight(pictureHeight);
    } else {
        pictureWidth = k > 0 ? Nearest(r.Width() / k) : 0;
        pictureHeight = w;
        barcode.SetHeight(pictureWidth);
    }
    const bool eanUpc = RMBarcodeIsEanUpc(barcode.Typ());
    barcode.SetTop(0);
    barcode.SetLeft(0);
    if (barInfo_->ShowText()) {
        // Makes room for the text. With a text height of 12, the bars lose 14 units, or only 6 for
        // EAN and UPC. There the bars reach into the text band, the digit groups' backgrounds
        // cover them, and those between the groups stay long as guard bars.
        barcode.SetHeight(barcode.Height() - (eanUpc ? textHeight / 2 : textHeight + 2));
        const int shift = eanUpc ? (textHeight + 2) / 2 : textHeight + 2;
        // At 180 and 270 degrees the text lies at the top or left edge, so the bars must also move
        // away from it. At 0 and 90 it lies at the bottom or right, where shortening them is
        // enough.
        if (angle == 180)
            barcode.SetTop(shift);
        else if (angle == 270)
            barcode.SetLeft(shift);
    }
    // A box with no extent gives k of 0 and so an empty picture; nothing is recorded or drawn for
    // it.
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return;
    platform::TMetafile picture;
    picture.SetWidth(pictureWidth);
    picture.SetHeight(pictureHeight);
    {
        // The inner block destroys the recorder before the picture is stretched, so recording is
        // over by then. The text comes after the bars because its filled background has to cover
        // their ends.
        platform::TMetafileCanvas recorder(&picture, 0);
        barcode.DrawBarcode(recorder, k);
        DrawHumanText(recorder, pictureWidth, pictureHeight, textHeight);
    }
    RMStretchDrawGraphic(canvas, r, picture, IsPrinting, false, false);
}

void TRMAsBarCodeView::DrawHumanText(platform::TCanvas& canvas, int pictureWidth, int pictureHeight,
                                     int textHeight)
{
    if (!barInfo_->ShowText())
        return;
    TAsBarcode& barcode = barInfo_->Barcode();
    const int w = barcode.Width();
    // The digits are the encoded ones, so check digits and padding show.
    const QString s = platform::AnsiToUnicode(barcode.Text());
    const int angle = Nearest(barcode.Angle());
    canvas.Font()->Assign(barInfo_->TextFont());
    // Escapement counts tenths of a degree, so 90 degrees becomes 900.
    canvas.Font()->SetEscapement(angle * 10);
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(barInfo_->Color());
    // Positions run along the symbol from its first bar. A negative one lies before the symbol and
    // one above w after it, as with the outer EAN and UPC digits.
    struct TPiece {
        QString text;
        int a, b, c;
    };
    // The digit groups stand under their guard bars, which move out with
    // the module width.
    const int m = barcode.Modul();
    // Counts characters from 1: part(2, 6) of 4006381333931 is 006381. Past the end of the text it
    // yields an empty string.
    const auto part = [&s](int first, int count) { return s.mid(first - 1, count); };
    std::vector<TPiece> pieces;
    switch (barcode.Typ()) {
    case TBarcodeType::bcCodeEAN8: pieces = {{part(1, 4), 3 * m, 3 * m, 30 * m}, {part(5, 4), 35 * m, 35 * m, w - 4 * m}}; break;
    // With a module of 1 and a 95-unit symbol, the two groups span 3 to 44 and 49 to 91. The
    // leading digit stands before the bars and is left out when it is 0.
    case TBarcodeType::bcCodeEAN13:
        if (part(1, 1) != QLatin1String("0"))
            pieces.push_back({part(1, 1), -8 * m, -8 * m, -2 * m});
        pieces.push_back({part(2, 6), 3 * m, 3 * m, 44 * m});
        pieces.push_back({part(8, 6), 49 * m, 49 * m, w - 4 * m});
        break;
    case TBarcodeType::bcCodeUPC_A:
        pieces = {{part(1, 1), -8 * m, -8 * m, -2 * m},
                  {part(2, 5), 10 * m, 10 * m, 44 * m},
                  {part(7, 5), 49 * m, 49 * m, 83 * m},
                  {part(12, 1), w + m, w + m, w + 8 * m}};
        break;
    case TBarcodeType::bcCodeUPC_E0:
    case TBarcodeType::bcCodeUPC_E1:
        pieces = {{part(1, 6), 3 * m, 3 * m, 44 * m}, {part(7, 1), w + m, w + m, w + 8 * m}};
        break;
    // Centres the whole text and clears the full length behind it. A text of 120 units on a symbol
    // of 100 starts at -10 and sticks out equally on both sides.
    default: pieces = {{s, (w - canvas.TextWidth(s)) / 2, 0, w}}; break;
    }
    const int W = pictureWidth, H = pictureHeight, T = textHeight;
    // Orders the corners, so a span that comes out reversed still gives a proper rectangle.
    const auto fill = [&canvas](int x1, int y1, int x2, int y2) {
        canvas.FillRect({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    };
    // Maps positions along the symbol to the turned picture: from the left at 0 degrees, up from
    // the bottom at 90, from the right at 180 and down from the top at 270. At 90 degrees in a
    // picture 95 high, the span 3 to 44 becomes y 50 to 92. The extra unit in each fill takes in
    // position c itself.
    for (const TPiece& p : pieces) {
        switch (angle) {
        case 90:
            fill(W - T, H - p.c - 1, W, H - p.b);
            canvas.TextOut(W - T, H - p.a, p.text);
            break;
        case 180:
            fill(W - p.c - 1, 0, W - p.b, T + 2);
            canvas.TextOut(W - p.a, T, p.text);
            break;
        case 270:
            fill(0, p.b, T, p.c + 1);
            canvas.TextOut(T, p.a, p.text);
            break;
        default:
            fill(p.b, H - T - 2, p.c + 1, H);
            canvas.TextOut(p.a, H - T, p.text);
            break;
        }
    }
}

} // namespace zivurozuzidev
