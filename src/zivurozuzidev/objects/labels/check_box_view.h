#pragma once

#include "platform/graphics/font.h"
#include "platform/runtime/components.h"
#include "zivurozuzidev/core/model/views.h"

#include <memory>

// The check box: a square showing a check mark or a cross when the first
// memo line, an expression evaluated as the object is placed on a prepared
// page, is true. The prepared page keeps the value as a whole number (true
// −1, false and Null 0, 2.7 → 2); a line that is not empty and does not
// begin with "0" shows the mark. The designer always shows it.
namespace zivurozuzidev {

enum class TRMCheckStyle : quint8 { rmcsCross, rmcsCheck };

const platform::TTypeInfo& TypeInfoTRMCheckStyle();

class TRMCheckBoxView : public TRMReportView {
public:
    KELVORA_CLASS(TRMCheckBoxView)
    TRMCheckBoxView();
    ~TRMCheckBoxView() override;

    TRMCheckStyle CheckStyle() const { return checkStyle_; }
    void SetCheckStyle(TRMCheckStyle value) { checkStyle_ = value; }
    platform::TColor CheckColor() const { return checkColor_; }
    void SetCheckColor(platform::TColor value) { checkColor_ = value; }
    // Only the face is used, for the mark under the built-in texts.
    platform::TFont* Font() const { return font_.get(); }
    void SetFont(platform::TFont* value) { font_->Assign(value); }

    QString GetDisplayCaption() const override { return QStringLiteral("[CheckBox]"); }
    // Evaluates the first line and writes its whole number; an error of the
    // expression or of the conversion goes to the page building.
    void PlaceOnEndPage(platform::TStream& stream) override;
    void Draw(platform::TCanvas* canvas) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;

private:
    void DrawCheck(platform::TCanvas& canvas);

    TRMCheckStyle checkStyle_ = TRMCheckStyle::rmcsCross;
    platform::TColor checkColor_ = platform::clBlack;
    std::unique_ptr<platform::TFont> font_;
};

// Placed on a form, it only links the check box into the program.
class TRMCheckBoxObject : public platform::TComponent {
public:
    KELVORA_CLASS(TRMCheckBoxObject)
    explicit TRMCheckBoxObject(platform::TComponent* owner) : platform::TComponent(owner) {}
};

} // namespace zivurozuzidev
