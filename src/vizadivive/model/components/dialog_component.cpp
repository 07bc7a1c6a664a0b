/*
 * Gives non-visual report objects a fixed-size icon to be drawn with, streams their position, and
 * keeps a process-wide count of those that have been given a parent. Each object is counted once,
 * in the constructor or at the first SetParent with a parent, and uncounted in its destructor; the
 * flag placed_ ties the two ends together. AnyPlaced answers from that count with one atomic load.
 */
#include "vizadivive/model/components/dialog_component.h"

#include "platform/graphics/canvas.h"
#include "platform/runtime/component_stream.h"
#include "platform/runtime/formatting.h"
#include "platform/widgets/image_list.h"
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/model/texts/resources.h"

#include <atomic>

namespace vizadivive {

namespace {

constexpr int kIconSize = 28;

std::atomic<int> placedDialogComponents{0};

} // namespace

const platform::TClassInfo& TfrxDialogComponent::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxDialogComponent"), TfrxReportComponent::StaticClassInfo(), {});
    return info;
}

TfrxDialogComponent::TfrxDialogComponent(platform::TComponent* owner) : TfrxReportComponent(owner)
{
    // A parent given to the constructor was taken before this class's
    // SetParent could count it.
    if (Parent() != nullptr)
        CountPlaced();
    SetfrComponentStyle(frComponentStyle() & ~csPreviewVisible);
    SetWidth(kIconSize);
    SetHeight(kIconSize);
}

TfrxDialogComponent::~TfrxDialogComponent()
{
    // An object that never had a parent added nothing, so it must take nothing off.
    if (placed_)
        placedDialogComponents.fetch_sub(1, std::memory_order_relaxed);
}

void TfrxDialogComponent::SetParent(TfrxComponent* value)
{
    TfrxReportComponent::SetParent(value);
    // A null parent does not lower the count: a detached object stays counted until it is
    // destroyed.
    if (value != nullptr)
        CountPlaced();
}

void TfrxDialogComponent::CountPlaced()
{
    // A move from one parent to another comes through here again and must not count twice.
    if (placed_)
        return;
    placed_ = true;
    placedDialogComponents.fetch_add(1, std::memory_order_relaxed);
}

bool TfrxDialogComponent::AnyPlaced()
{
    return placedDialogComponents.load(std::memory_order_relaxed) > 0;
}

void TfrxDialogComponent::DefineProperties(platform::TFiler& filer)
{
    TfrxReportComponent::DefineProperties(filer);
    const bool inReport = Report() != nullptr;
    // True picks Left and false Top; a left of 10.6 is written as 11.
    const auto position = [this](bool left) {
        return [this, left](platform::TWriter& writer) {
            writer.WriteInteger(qint32(platform::Round(left ? Left() : Top())));
        };
    };
    filer.DefineProperty(
        QStringLiteral("pLeft"), [this](platform::TReader& reader) { SetLeft(reader.ReadInteger()); }, position(true),
        inReport);
    filer.DefineProperty(
        QStringLiteral("pTop"), [this](platform::TReader& reader) { SetTop(reader.ReadInteger()); }, position(false),
        inReport);
}

void TfrxDialogComponent::Draw(platform::TCanvas* canvas, double, double, double, double)
{
    using namespace platform;
    SetWidth(kIconSize);
    SetHeight(kIconSize);
    const int left = int(Round(Left()));
    const int top = int(Round(Top()));
    const TRect box{left, top, left + kIconSize, top + kIconSize};
    canvas->Brush()->SetColor(clBtnFace);
    canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas->FillRect(box);
    canvas->DrawEdge(box, EDGE_RAISED, BF_RECT);
    // A class without a registry entry gets the plain raised box.
    if (const TfrxObjectItem* item = frxObjectCollection().FindClassItem(ClassInfo()))
        frxResources().ObjectImages()->Draw(*canvas, box.Left + 6, box.Top + 6, item->ButtonImageIndex);
    TFont* font = canvas->Font();
    font->SetName(QStringLiteral("Tahoma"));
    font->SetSize(8);
    font->SetColor(clBlack);
    font->SetStyle(0);
    canvas->Brush()->SetColor(clWindow);
    const int textWidth = canvas->TextWidth(Name());
    // A name 60 wide starts (60 - 28) / 2 = 16 left of the icon's edge; one 20 wide starts 4 to
    // the right of it.
    canvas->TextOut(box.Left - (textWidth - kIconSize) / 2, box.Bottom + 4, Name());
}

} // namespace vizadivive
