/*
 * Implements the objects placed on a report's dialog pages, in two layers. The base class stores a
 * versioned record and draws a fixed-size icon with the object's name below it; the control class
 * instead paints a live platform control into the designer's canvas. Both Draw methods follow the
 * same order: BeginDraw, then ScaleForDraw, then painting at RealRect, then RestoreAfterDraw.
 */
#include "zivurozuzidev/core/model/dialog_components.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/widgets/controls.h"
#include "platform/runtime/down_cast.h"
#include "platform/widgets/image_list.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/text_helpers.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace zivurozuzidev {

namespace {

constexpr quint16 ComponentRecordVersion = 2;
constexpr int IconSize = 28;

} // namespace

const platform::TClassInfo& TRMDialogComponent::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMDialogComponent"), TRMView::StaticClassInfo(), {});
    return info;
}

TRMDialogComponent::TRMDialogComponent()
{
    BaseName = QStringLiteral("Component");
    Typ = 100;
    SetspWidth(IconSize);
    SetspHeight(IconSize);
}

void TRMDialogComponent::DefaultSize(int& width, int& height) const
{
    width = IconSize;
    height = IconSize;
}

// Reads the fields in exactly the order SaveToStream writes them. The version decides which later
// fields exist: in designing mode a version 1 record has the event properties but no ParentFont
// flag and no parent control name, and reading those anyway would consume bytes of whatever
// follows.
void TRMDialogComponent::LoadFromStream(platform::TStream& stream)
{
    const quint16 version = RMReadWord(stream);
    ObjectID = RMReadWord(stream);
    SetnmLeft(RMReadInt32(stream));
    SetnmTop(RMReadInt32(stream));
    SetnmWidth(RMReadInt32(stream));
    SetnmHeight(RMReadInt32(stream));
    SetFlags(RMReadLongWord(stream));
    SetRestrictions(RMReadByte(stream));
    LoadName(RMReadString(stream));
    SetVisible(RMReadBoolean(stream));
    if (StreamMode == TRMStreamMode::rmsmDesigning) {
        if (version >= 1)
            LoadEventPropVars(stream);
        if (version >= 2)
            SetParentFont(RMReadBoolean(stream));
    }
    if (version >= 2)
        parentControl_ = RMReadString(stream);
}

// Always writes the newest layout. Nothing in the record tells whether the designing part is
// present, so it must be loaded under the same StreamMode it was saved with. A new field needs a
// higher ComponentRecordVersion and a matching check in LoadFromStream.
void TRMDialogComponent::SaveToStream(platform::TStream& stream)
{
    RMWriteWord(stream, ComponentRecordVersion);
    RMWriteWord(stream, quint16(ObjectID));
    RMWriteInt32(stream, nmLeft());
    RMWriteInt32(stream, nmTop());
    RMWriteInt32(stream, nmWidth());
    RMWriteInt32(stream, nmHeight());
    RMWriteLongWord(stream, Flags());
    RMWriteByte(stream, quint8(Restrictions()));
    RMWriteString(stream, Name());
    RMWriteBoolean(stream, Visible());
    if (StreamMode == TRMStreamMode::rmsmDesigning) {
        SaveEventPropVars(stream);
        RMWriteBoolean(stream, ParentFont());
    }
    RMWriteString(stream, parentControl_);
}

void TRMDialogComponent::BeginDraw(platform::TCanvas* canvas)
{
    Canvas = canvas;
    if (ParentReport() != nullptr)
        ParentReport()->CurrentView = this;
}

void TRMDialogComponent::Draw(platform::TCanvas* canvas)
{
    // Any other size, such as one loaded from a stream, is reset to the icon size before scaling.
    SetspWidth(IconSize);
    SetspHeight(IconSize);
    BeginDraw(canvas);
    ScaleForDraw();
    // The button face colour is borrowed for the background only; the object's own fill colour is
    // put back right after.
    const platform::TColor fill = FillColor();
    SetFillColor(platform::clBtnFace);
    DrawBackground();
    SetFillColor(fill);
    canvas->DrawEdge(RealRect, platform::EDGE_RAISED, platform::BF_RECT);

    platform::TImageList icons(nullptr, 24, 24);
    const std::unique_ptr<platform::TBitmap> bitmap = RMLoadBitmapResource(bmpRes_);
    // Without an icon bitmap the raised box and the name are still drawn.
    if (!bitmap->Empty()) {
        icons.AddMasked(bitmap.get(), platform::TColor(0x808080));
        icons.Draw(*canvas, RealRect.Left + 2, RealRect.Top + 2, 0);
    }
    canvas->Font()->SetName(QStringLiteral("Tahoma"));
    canvas->Font()->SetSize(9);
    canvas->Font()->SetColor(platform::clBlack);
    canvas->Brush()->SetStyle(platform::TBrushStyle::bsClear);
    const QString name = Name();
    const int textWidth = canvas->TextWidth(name);
    // Centres the name under the icon. A name wider than the box starts to its left: with a box 28
    // wide and a text of 60, the offset is (28 - 60) / 2 = -16.
    canvas->TextOut(RealRect.Left + (RealRect.Right - RealRect.Left - textWidth) / 2, RealRect.Top + 32, name);
    RestoreAfterDraw();
}

const platform::TClassInfo& TRMDialogControl::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMDialogControl"), TRMDialogComponent::StaticClassInfo(), {});
    return info;
}

TRMDialogControl::TRMDialogControl()
{
    SetnmWidth(0);
    SetnmHeight(0);
}

platform::TControl* TRMDialogControl::Control() const
{
    return platform::DownCast<platform::TControl>(Component());
}

void TRMDialogControl::ReleaseChildControls()
{
    auto* container = dynamic_cast<platform::TWinControl*>(Control());
    if (container == nullptr)
        return;
    // Each SetParent takes the child out of the container, which is what ends the loop. Taking the
    // last one each time keeps the index valid as the count shrinks: three children go as 2, 1, 0.
    while (container->ControlCount() > 0)
        container->Controls(container->ControlCount() - 1)->SetParent(container->Parent());
}

namespace {

// The control's pixels straight onto the canvas, inside its clip, as
// TControl::PaintTo would give them in a bitmap: a bitmap of each control
// cost a fresh image, its fill and a copy on every repaint, which for a
// page of hundreds of large nested panels kept the designer from showing
// for a minute.
void PaintControl(platform::TControl& control, platform::TCanvas& canvas, int left, int top)
{
    // At least one pixel each way, so a control of zero size still gives a non-empty box.
    const QRect box(left, top, std::max(1, control.Width()), std::max(1, control.Height()));
    // Qt readies every widget of the control's window before it draws one,
    // so each control drawn costs as much as all the page's controls: one
    // that misses the clip (a large page seen in part) is not drawn.
    if (canvas.HasClip() && !canvas.ClipRegion().intersects(box))
        return;
    QPainter& painter = canvas.Painter();
    painter.save();
    // Both clips intersect with what the painter already has, so the control can paint neither
    // outside the canvas clip nor outside its own box; restore undoes them for the next object.
    if (canvas.HasClip())
        painter.setClipRegion(canvas.ClipRegion(), Qt::IntersectClip);
    painter.setClipRect(box, Qt::IntersectClip);
    // Filled first, so a control that has no widget still shows as a plain box.
    painter.fillRect(box, platform::WidgetColor(platform::clBtnFace));
    if (QWidget* widget = control.Widget()) {
        widget->ensurePolished();
        widget->render(&painter, box.topLeft(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    painter.restore();
}

} // namespace

void TRMDialogControl::Draw(platform::TCanvas* canvas)
{
    BeginDraw(canvas);
    platform::TControl* control = Control();
    if (control != nullptr) {
        // The control takes its size from spWidth and spHeight; only its position comes from
        // RealRect, which is read after ScaleForDraw. With no control nothing is painted, but
        // BeginDraw and RestoreAfterDraw still run as a pair.
        control->SetWidth(spWidth());
        control->SetHeight(spHeight());
    }
    ScaleForDraw();
    if (control != nullptr) {
        const int left = RealRect.Left;
        const int top = RealRect.Top;
        control->SetLeft(left);
        control->SetTop(top);
        PaintControl(*control, *canvas, left, top);
    }
    RestoreAfterDraw();
}

} // namespace zivurozuzidev
