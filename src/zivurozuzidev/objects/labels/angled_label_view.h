#pragma once

#include "platform/runtime/components.h"
#include "zivurozuzidev/core/model/memo_view.h"

// The angled label: the first memo line drawn at any angle (degrees
// counter-clockwise, taken modulo 360), its turned box placed in the object
// by an anchor: the top-left corner, the corner where the text begins, the
// centre, or the corner where it ends.
namespace zivurozuzidev {

enum class TRMAnchorStyle : quint8 { rmasNone, rmasTextLeft, rmasTextCenter, rmasTextRight };

const platform::TTypeInfo& TypeInfoTRMAnchorStyle();

class TRMAngledLabelView : public TRMCustomMemoView {
public:
    KELVORA_CLASS(TRMAngledLabelView)
    TRMAngledLabelView();

    TRMAnchorStyle AnchorStyle() const { return anchorStyle_; }
    void SetAnchorStyle(TRMAnchorStyle value) { anchorStyle_ = value; }
    qint32 Angle() const { return angle_; }
    void SetAngle(qint32 value) { angle_ = value; }

    QString GetDisplayCaption() const override { return QStringLiteral("[Angled Memo]"); }
    TRMExportMode GetExportMode() const override { return TRMExportMode::rmemPicture; }
    void Draw(platform::TCanvas* canvas) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;

    // Where text of width × height pixels starts (the top-left corner of
    // the unturned text) inside the box left, top, width, height.
    static platform::TPoint TextOrigin(int angle, TRMAnchorStyle anchor, int textWidth, int textHeight,
                                       const platform::TRect& box);

private:
    void DrawRotatedText(platform::TCanvas& canvas, const QString& text);

    TRMAnchorStyle anchorStyle_ = TRMAnchorStyle::rmasNone;
    qint32 angle_ = 45;
};

// Placed on a form, it only links the angled label into the program.
class TRMAngledLabelObject : public platform::TComponent {
public:
    KELVORA_CLASS(TRMAngledLabelObject)
    explicit TRMAngledLabelObject(platform::TComponent* owner) : platform::TComponent(owner) {}
};

} // namespace zivurozuzidev
