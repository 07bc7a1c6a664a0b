#pragma once

#include "zivurozuzidev/core/model/views.h"

#include <QString>

// The objects of a dialog page. A dialog component has no visible control:
// the designer shows it as a 28-pixel icon with its name. A dialog control
// mirrors a platform control (its Component) that the dialog page puts on
// the form it shows before a build; the concrete controls make and own it.
namespace platform {
class TControl;
class TFont;
} // namespace platform

namespace zivurozuzidev {

class TRMDialogComponent : public TRMView {
public:
    KELVORA_CLASS(TRMDialogComponent)
    TRMDialogComponent();

    void DefaultSize(int& width, int& height) const override;
    // The panel or group box the object sits in; empty on the form itself.
    QString ParentControlName() const override { return parentControl_; }
    // Stores the name only: the dialog page resolves it as it builds its form.
    void SetParentControl(const QString& value) { parentControl_ = value; }
    const QString& BmpRes() const { return bmpRes_; }
    void SetBmpRes(const QString& value) { bmpRes_ = value; }

    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;
    // An icon of 28 x 28 pixels, whatever size the object had, with the
    // name below it.
    void Draw(platform::TCanvas* canvas) override;

protected:
    // The canvas becomes the object's and the object the report's current one.
    void BeginDraw(platform::TCanvas* canvas);

private:
    QString parentControl_;
    QString bmpRes_ = QStringLiteral("RM_DialogComponent");
};

class TRMDialogControl : public TRMDialogComponent {
public:
    KELVORA_CLASS(TRMDialogControl)
    TRMDialogControl();

    bool IsDialogControl() const override { return true; }
    // The platform control; none until the concrete class made it.
    platform::TControl* Control() const;
    // The concrete controls publish Font and read and set their control's.
    virtual platform::TFont* Font() const { return nullptr; }
    virtual void SetFont(platform::TFont*) {}
    // Moves the control's children to its parent, before it goes away.
    void ReleaseChildControls();
    // The control painted onto a button-face bitmap at its place.
    void Draw(platform::TCanvas* canvas) override;
};

} // namespace zivurozuzidev
