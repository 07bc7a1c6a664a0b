#pragma once

#include "vizadivive/model/components/component.h"

#include <memory>

// The base of the non-visual objects of dialog and data pages (datasets,
// database connections). In the designer each shows as a 28 x 28 icon with
// its name below.
namespace vizadivive {

class TfrxDialogComponent : public TfrxReportComponent {
public:
    KELVORA_CLASS(TfrxDialogComponent)
    explicit TfrxDialogComponent(platform::TComponent* owner);
    ~TfrxDialogComponent() override;
    void SetParent(TfrxComponent* value) override;
    // Whether any dialog component that was ever placed in a tree still
    // exists (a data band's own dataset never is): with none, no tree needs
    // searching for one.
    static bool AnyPlaced();

    // The wrapped platform component, owned.
    platform::TComponent* Component() const { return component_.get(); }
    void SetComponent(std::unique_ptr<platform::TComponent> component) { component_ = std::move(component); }

    // The icon at the object's own place: dialog pages are drawn at their
    // natural size, so scale and offset are not applied.
    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    // "pLeft" and "pTop": the rounded position, written only inside a report.
    void DefineProperties(platform::TFiler& filer) override;

    int FImageIndex = 0;

private:
    void CountPlaced();

    std::unique_ptr<platform::TComponent> component_;
    bool placed_ = false;
};

} // namespace vizadivive
