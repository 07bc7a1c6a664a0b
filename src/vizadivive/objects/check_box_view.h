#pragma once

#include "vizadivive/model/components/views.h"

// The check box object: a mark or lines in its frame, checked or not by a
// literal, a data field or an expression. The marks are the symbol font's
// cross (0xFB) and check (0xFC) characters as high as the box; the line
// styles are drawn at the frame's width.
namespace vizadivive {

enum class TfrxCheckStyle : quint8 { csCross, csCheck, csLineCross, csPlus };
enum class TfrxUncheckStyle : quint8 { usEmpty, usCross, usLineCross, usMinus };

const platform::TTypeInfo& TypeInfoTfrxCheckStyle();
const platform::TTypeInfo& TypeInfoTfrxUncheckStyle();

class TfrxCheckBoxView : public TfrxView {
public:
    KELVORA_CLASS(TfrxCheckBoxView)
    // Five millimetres square.
    explicit TfrxCheckBoxView(platform::TComponent* owner);

    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    // A field's value decides, a Null counting as unchecked; else the expression's.
    void GetData() override;
    QString GetDescription() const override;

    platform::TColor CheckColor() const { return checkColor_; }
    void SetCheckColor(platform::TColor value) { checkColor_ = value; }
    bool Checked() const { return checked_; }
    void SetChecked(bool value) { checked_ = value; }
    TfrxCheckStyle CheckStyle() const { return checkStyle_; }
    void SetCheckStyle(TfrxCheckStyle value) { checkStyle_ = value; }
    TfrxUncheckStyle UncheckStyle() const { return uncheckStyle_; }
    void SetUncheckStyle(TfrxUncheckStyle value) { uncheckStyle_ = value; }
    const QString& Expression() const { return expression_; }
    void SetExpression(const QString& value) { expression_ = value; }

private:
    void DrawCheck();

    platform::TColor checkColor_ = platform::clBlack;
    bool checked_ = true;
    TfrxCheckStyle checkStyle_ = TfrxCheckStyle::csCross;
    TfrxUncheckStyle uncheckStyle_ = TfrxUncheckStyle::usEmpty;
    QString expression_;
};

// Placed on a form, it links the check box object into the program.
class TfrxCheckBoxObject : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxCheckBoxObject)
    explicit TfrxCheckBoxObject(platform::TComponent* owner) : platform::TComponent(owner) {}
};

// The check box's class, script binding and palette entry, added at
// start-up and withdrawn at shut-down.
void frxCheckBoxStartup();
void frxCheckBoxShutdown();

} // namespace vizadivive
