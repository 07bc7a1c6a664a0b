#pragma once

#include "vizadivive/model/components/fills.h"
#include "vizadivive/model/components/views.h"

// The gradient object: its frame filled from a begin to an end colour in
// one of six styles. Outputs that cannot draw a gradient take its Color,
// the gradient's middle step.
namespace vizadivive {

class TfrxGradientView : public TfrxView {
public:
    KELVORA_CLASS(TfrxGradientView)
    explicit TfrxGradientView(platform::TComponent* owner);

    // The gradient paints the whole rectangle: no background, then the frame.
    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    QString GetDescription() const override;

    platform::TColor BeginColor() const { return beginColor_; }
    void SetBeginColor(platform::TColor value) { beginColor_ = value; }
    platform::TColor EndColor() const { return endColor_; }
    void SetEndColor(platform::TColor value) { endColor_ = value; }
    TfrxGradientStyle Style() const { return style_; }
    void SetStyle(TfrxGradientStyle value) { style_ = value; }
    // Step 127 of 255 between the colours, their bytes taken as they are.
    platform::TColor GradientColor() const;

private:
    platform::TColor beginColor_ = platform::clWhite;
    platform::TColor endColor_ = platform::clGray;
    TfrxGradientStyle style_ = TfrxGradientStyle::gsHorizontal;
};

// Placed on a form, it links the gradient object into the program.
class TfrxGradientObject : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxGradientObject)
    explicit TfrxGradientObject(platform::TComponent* owner) : platform::TComponent(owner) {}
};

// The gradient's class, script binding and palette entry, added at start-up
// and withdrawn at shut-down.
void frxGradientStartup();
void frxGradientShutdown();

} // namespace vizadivive
