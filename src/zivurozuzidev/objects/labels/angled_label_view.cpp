/*
 * Implements a report label that prints the first line of its memo at any angle inside its box.
 * Draw scales the view, paints background and frame, then hands the text to DrawRotatedText, which
 * selects a rotated font, measures the text and asks TextOrigin where output must start. The angle
 * and anchor style drive that placement, are published as properties and are streamed after the
 * inherited memo data.
 */
#include "zivurozuzidev/objects/labels/angled_label_view.h"

#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include <cmath>
#include <numbers>

namespace zivurozuzidev {

namespace {

constexpr quint16 AngledLabelRecordVersion = 0;

// Maps any angle into 0..359. The added 360 is needed because % keeps the sign in C++: -45 gives
// -45, then 315, while 405 gives 45.
int NormalAngle(qint32 angle)
{
    return int(((qint64(angle) % 360) + 360) % 360);
}

} // namespace

const platform::TTypeInfo& TypeInfoTRMAnchorStyle()
{
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMAnchorStyle"), {"rmasNone", "rmasTextLeft", "rmasTextCenter", "rmasTextRight"});
    return info;
}

const platform::TClassInfo& TRMAngledLabelView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMAngledLabelView>;
    using V = TRMAngledLabelView;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMAngledLabelView"), TRMCustomMemoView::StaticClassInfo(),
        {
            P::Enum("AnchorStyle", TypeInfoTRMAnchorStyle(), &V::AnchorStyle, &V::SetAnchorStyle),
            P::Integer("Angle", &V::Angle, &V::SetAngle).Default(45),
            P::Ordinal("FillColor", platform::TypeInfoTColor(), &V::FillColor, &V::SetFillColor),
            P::Bool("ReprintOnOverFlow", &V::ReprintOnOverFlow, &V::SetReprintOnOverFlow),
            P::String("ShiftWith", &V::ShiftWith, &V::SetShiftWith),
            P::String("DataField", &V::DataField, &V::SetDataField),
        });
    return info;
}

const platform::TClassInfo& TRMAngledLabelObject::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMAngledLabelObject>(
        QStringLiteral("TRMAngledLabelObject"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TRMAngledLabelView::TRMAngledLabelView()
{
    // An add-in: streamed as type 100 and its class name.
    Typ = 100;
    BaseName = QStringLiteral("AngledLabel");
    SetStretched(false);
    SetWordWrap(false);
}

void TRMAngledLabelView::LoadFromStream(platform::TStream& stream)
{
    TRMCustomMemoView::LoadFromStream(stream);
    // The version word is read only to step past it; nothing here branches on its value. Reads
    // must stay in the order SaveToStream writes.
    RMReadWord(stream);
    angle_ = RMReadInt32(stream);
    anchorStyle_ = TRMAnchorStyle(ReadEnumByte(stream, 4, 0, "AnchorStyle"));
}

void TRMAngledLabelView::SaveToStream(platform::TStream& stream)
{
    TRMCustomMemoView::SaveToStream(stream);
    RMWriteWord(stream, AngledLabelRecordVersion);
    RMWriteInt32(stream, angle_);
    // Stored as the enumerator's number, so reordering the enumerators would change the meaning of
    // saved labels.
    RMWriteByte(stream, quint8(anchorStyle_));
}

void TRMAngledLabelView::Draw(platform::TCanvas* canvas)
{
    BeginDraw(canvas);
    Memo1()->Assign(Memo());
    ScaleForDraw();
    // Runs on every exit, exceptions included, so the scaling and character spacing don't leak
    // into later drawing.
    const platform::TScopeExit restore([this, canvas] {
        canvas->SetTextCharacterExtra(0);
        RestoreAfterDraw();
    });
    DrawBackground();
    DrawFrame();
    if (Memo1()->Count() > 0)
        DrawRotatedText(*canvas, Memo1()->Strings(0));
}

void TRMAngledLabelView::DrawRotatedText(platform::TCanvas& canvas, const QString& text)
{
    AssignCanvasFont(&canvas);
    const int angle = NormalAngle(angle_);
    platform::TFont previous;
    previous.Assign(canvas.Font());
    // Declared after previous, so it runs while that saved font still exists.
    const platform::TScopeExit restore([&] { canvas.SetFont(&previous); });
    canvas.SetFont(RMCreateRotatedFont(previous, angle, 0).get());
    canvas.SetTextCharacterExtra(RMRound(CharacterSpacing() * FactorX));
    // Measured only once font and spacing are set, since both affect the width.
    const platform::TPoint extent = canvas.TextExtent(text);
    const platform::TPoint origin =
        TextOrigin(angle, anchorStyle_, extent.X, extent.Y, {spLeft(), spTop(), spRight(), spBottom()});
    canvas.ExtTextOut(origin.X, origin.Y, platform::ETO_CLIPPED, &RealRect, text);
}

platform::TPoint TRMAngledLabelView::TextOrigin(int angle, TRMAnchorStyle anchor, int textWidth, int textHeight,
                                                const platform::TRect& box)
{
    const int a360 = NormalAngle(angle);
    const int quadrant = a360 / 90; // 0 for the first quadrant
    static constexpr int kReference[4][2] = {{90, -1}, {-90, 1}, {270, -1}, {-270, 1}};
    // Folds the angle so that sine and cosine are never negative. For 30 degrees phi is 60; with
    // text 100 by 20, a=87, b=10, c=50, d=17, so the rotated bounds are 97 by 67.
    const double phi = (kReference[quadrant][0] + kReference[quadrant][1] * a360) * std::numbers::pi / 180;
    const int a = RMRound(textWidth * std::sin(phi));
    const int b = RMRound(textHeight * std::cos(phi));
    const int c = RMRound(textWidth * std::cos(phi));
    const int d = RMRound(textHeight * std::sin(phi));
    const int bw = a + b, bh = c + d;
    const int w = box.Width(), h = box.Height();
    // Where the text's starting point lies within its rotated bounds. At 30 degrees it is the left
    // edge, c down from the top.
    platform::TPoint offset;
    switch (quadrant) {
    case 0: offset = {0, c}; break;
    case 1: offset = {a, bh}; break;
    case 2: offset = {bw, d}; break;
    default: offset = {b, 0}; break;
    }
    platform::TPoint place;
    switch (anchor) {
    case TRMAnchorStyle::rmasTextLeft: {
        // Puts the start of the text at the box corner it runs away from, bottom left in quadrant
        // 0; rmasTextRight uses the opposite corner. Text larger than the box gives negative
        // values and overhangs.
        const platform::TPoint corners[4] = {{0, h - bh}, {w - bw, h - bh}, {w - bw, 0}, {0, 0}};
        place = corners[quadrant];
        break;
    }
    case TRMAnchorStyle::rmasTextRight: {
        const platform::TPoint corners[4] = {{w - bw, 0}, {0, 0}, {0, h - bh}, {w - bw, h - bh}};
        place = corners[quadrant];
        break;
    }
    case TRMAnchorStyle::rmasTextCenter: place = {RMRound((w - bw) / 2.0), RMRound((h - bh) / 2.0)}; break;
    default: break;
    }
    return {box.Left + place.X + offset.X, box.Top + place.Y + offset.Y};
}

} // namespace zivurozuzidev
