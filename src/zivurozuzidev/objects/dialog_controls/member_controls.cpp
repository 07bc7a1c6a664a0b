/*
 * Gives each dialog control its platform control, its published properties and its own part of the
 * record. A constructor passes a new control to TRMCustomControl, which owns it; Begin then sets
 * name, caption and size and returns the typed pointer the class keeps. LoadControl and
 * SaveControl run after the common record and use no field tags, so the two must handle the same
 * fields in the same order. Property templates take the accessor as a parameter and so serve
 * several classes. Beside the control, only the combo box's style and the date edit's last-read
 * numbers are kept in the objects.
 */
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/objects/dialog_controls/dialog_controls.h"

#include <cmath>

namespace zivurozuzidev {

namespace {

// Widths past this are no drawing anyone means; the panel draws one line
// per unit of bevel width.
constexpr qint32 MaxWidth = 1000;
// Dates from the record beyond the year 9999 either way are refused.
constexpr float MaxDateNumber = 2958466.0f;
// Counted from just after the separator and before trimming, so leading blanks use up part of the
// 255 characters.
constexpr int MaxLookupValue = 255;

// The member's platform control, made with the initial text; the object
// takes the size of a new control of its class.
template <class C>
C* Begin(TRMCustomControl& view, const char* baseName, const char* text = nullptr)
{
    view.BaseName = QString::fromLatin1(baseName);
    // The cast is unchecked: C must be the class the constructor created with make_unique, as
    // TRMLabelControl names TLabel in both places.
    auto* control = static_cast<C*>(view.Control());
    // Called without a text too, so that list boxes, containers and other controls that pass none
    // start with an empty caption.
    control->SetCaption(text != nullptr ? QString::fromLatin1(text) : QString());
    int width = 0;
    int height = 0;
    // This virtual call reaches the member's override because Begin runs in the body of the
    // member's constructor. Moved to TRMCustomControl's constructor it would miss the override,
    // since the object is not yet of the member's class there.
    view.DefaultSize(width, height);
    view.SetspWidth(width);
    view.SetspHeight(height);
    // Object and control start with equal sizes; a button, for example, gets 75 by 25 in both.
    control->SetBounds(0, 0, width, height);
    return control;
}

// The properties every member with a font and a tab order publishes.
template <class V>
std::vector<platform::TPropInfo> Common(std::vector<platform::TPropInfo> own)
{
    using P = platform::TPropBuilder<V>;
    // Font and TabOrder go in front of the member's own properties. Their accessors come from the
    // base classes, so V only has to derive from TRMCustomControl. The image and the bevel do not
    // call Common and publish neither.
    own.insert(own.begin(), {P::Object("Font", &TRMCustomControl::Font, &TRMCustomControl::SetFont),
                             P::Integer("TabOrder", &TRMView::TabOrder, &TRMView::SetTabOrder).Default(-1)});
    return own;
}

// Caption of the member's control.
template <class V, auto Ctl>
platform::TPropInfo CaptionProp()
{
    // Ctl is a member function such as &TRMLabelControl::LabelCtl, and (v.*Ctl)() calls it on the
    // object at hand. These accessors are const but return a pointer to a changeable control, so
    // the same one serves the getter and the setter. The templates below work the same way.
    return platform::TPropBuilder<V>::String(
        QStringLiteral("Caption"), [](const V& v) { return (v.*Ctl)()->Caption(); },
        [](V& v, const QString& s) { (v.*Ctl)()->SetCaption(s); });
}

template <class V, auto Ctl>
platform::TPropInfo ItemsProp()
{
    // The getter passes on the control's own string list, the one the LoadControl methods fill in
    // place.
    return platform::TPropBuilder<V>::Object(
        QStringLiteral("Items"), [](const V& v) { return (v.*Ctl)()->Items(); },
        [](V& v, platform::TStrings* s) { (v.*Ctl)()->SetItems(s); });
}

template <class V, auto Ctl>
platform::TPropInfo ItemIndexProp()
{
    // The default of -1 stands for no chosen item, the same value CheckedItemIndex gives for an
    // index outside the list.
    return platform::TPropBuilder<V>::Integer(
               QStringLiteral("ItemIndex"), [](const V& v) { return (v.*Ctl)()->ItemIndex(); },
               [](V& v, int i) { (v.*Ctl)()->SetItemIndex(i); })
        .Default(-1);
}

template <class V, auto Ctl>
platform::TPropInfo AlignmentProp()
{
    return platform::TPropBuilder<V>::Enum(
        QStringLiteral("Alignment"), platform::TypeInfoTAlignment(), [](const V& v) { return (v.*Ctl)()->Alignment(); },
        [](V& v, platform::TAlignment a) { (v.*Ctl)()->SetAlignment(a); });
}

template <class V, auto Ctl>
platform::TPropInfo CheckedProp()
{
    return platform::TPropBuilder<V>::Bool(
        QStringLiteral("Checked"), [](const V& v) { return (v.*Ctl)()->Checked(); },
        [](V& v, bool b) { (v.*Ctl)()->SetChecked(b); });
}

template <class V, auto Ctl>
platform::TPropInfo ReadOnlyProp()
{
    return platform::TPropBuilder<V>::Bool(
        QStringLiteral("ReadOnly"), [](const V& v) { return (v.*Ctl)()->ReadOnly(); },
        [](V& v, bool b) { (v.*Ctl)()->SetReadOnly(b); });
}

template <class V, auto Ctl>
platform::TPropInfo TextProp()
{
    // Text is the caption under another name. The records of the two edits go through Caption()
    // and SetCaption as well, so property and record share one string.
    return platform::TPropBuilder<V>::String(
        QStringLiteral("Text"), [](const V& v) { return (v.*Ctl)()->Caption(); },
        [](V& v, const QString& s) { (v.*Ctl)()->SetCaption(s); });
}

// Button and bitmap button share the modal part of their record.
template <class V, auto Ctl>
std::vector<platform::TPropInfo> ButtonProps()
{
    using P = platform::TPropBuilder<V>;
    // Returns a vector that the two button classes extend before they pass it to Common. Both
    // control classes must offer all four pairs of methods, or the template does not compile.
    return {
        CaptionProp<V, Ctl>(),
        P::Bool("Cancel", [](const V& v) { return (v.*Ctl)()->Cancel(); },
                [](V& v, bool b) { (v.*Ctl)()->SetCancel(b); }),
        P::Bool("Default", [](const V& v) { return (v.*Ctl)()->Default(); },
                [](V& v, bool b) { (v.*Ctl)()->SetDefault(b); }),
        P::Ordinal("ModalResult", platform::TypeInfoTModalResult(), [](const V& v) { return (v.*Ctl)()->ModalResult(); },
                   [](V& v, int m) { (v.*Ctl)()->SetModalResult(m); }),
    };
}

// Alignment of check and radio buttons as the record keeps it.
template <class C>
void WriteCheck(platform::TStream& stream, const C& control)
{
    // The check box and the radio button read alignment, state and caption in this order. A change
    // here alters both records at once, while each of the two LoadControl methods has to be
    // changed by hand.
    RMWriteByte(stream, quint8(control.Alignment()));
    RMWriteBoolean(stream, control.Checked());
    RMWriteString(stream, control.Caption());
}

} // namespace

// --- label ------------------------------------------------------------------------

const platform::TClassInfo& TRMLabelControl::StaticClassInfo()
{
    using V = TRMLabelControl;
    using P = platform::TPropBuilder<V>;
    // LabelCtl is given without a setter: it can be read but not replaced, as the control stays
    // with the object for its whole life. The same holds for the other properties that end in Ctl
    // and for MemoCtrl.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMLabelControl"), TRMCustomControl::StaticClassInfo(),
        Common<V>({
            CaptionProp<V, &V::LabelCtl>(),
            P::Bool("AutoSize", [](const V& v) { return v.LabelCtl()->AutoSize(); },
                    [](V& v, bool b) { v.LabelCtl()->SetAutoSize(b); })
                .Default(true),
            P::Bool("Wordwrap", [](const V& v) { return v.LabelCtl()->WordWrap(); },
                    [](V& v, bool b) { v.LabelCtl()->SetWordWrap(b); }),
            AlignmentProp<V, &V::LabelCtl>(),
            P::Object("LabelCtl", &V::LabelCtl),
        }));
    return info;
}

TRMLabelControl::TRMLabelControl() : TRMCustomControl(std::make_unique<platform::TLabel>(nullptr))
{
    // label_ is a second, non-owning pointer to the control held by TRMCustomControl and must not
    // be deleted here. The first string becomes the base name, the second the caption. The other
    // member classes follow the same pattern.
    label_ = Begin<platform::TLabel>(*this, "Label", "Label");
}

void TRMLabelControl::DefaultSize(int& width, int& height) const
{
    // Both outputs are set without being read, so the caller may pass in anything. Begin uses the
    // result for the object and for the control.
    width = 65;
    height = 17;
}

void TRMLabelControl::Draw(platform::TCanvas* canvas)
{
    if (label_->AutoSize()) {
        // Sizing the object sized the label too: asking again for auto size
        // fits it to its caption.
        label_->SetAutoSize(true);
        // Painting writes back to the object: if the caption needs a width of 90, an object 65
        // wide is 90 wide afterwards. The label has to be fitted first, or the object would take
        // over its old size.
        SetspWidth(label_->Width());
        SetspHeight(label_->Height());
    } else {
        // Without auto size the direction is reversed: the object's size is the master and the
        // label follows it.
        label_->SetWidth(spWidth());
        label_->SetHeight(spHeight());
    }
    // Painted last, when object and label agree in size.
    TRMCustomControl::Draw(canvas);
}

void TRMLabelControl::LoadControl(platform::TStream& stream)
{
    // The order is that of SaveControl. LoadFromStream throws away the member's version word, so
    // nothing here can tell an older layout from a newer one: a field put between these would make
    // existing records read wrongly.
    label_->SetAlignment(platform::TAlignment(ReadEnumByte(stream, 3, platform::taLeftJustify, "Alignment")));
    label_->SetAutoSize(RMReadBoolean(stream));
    label_->SetCaption(RMReadString(stream));
    label_->SetWordWrap(RMReadBoolean(stream));
}

void TRMLabelControl::SaveControl(platform::TStream& stream)
{
    // Narrowed to one byte, matching the single byte the load takes for an enumeration. Word wrap
    // comes after the caption and not beside the other flag; LoadControl counts on that.
    RMWriteByte(stream, quint8(label_->Alignment()));
    RMWriteBoolean(stream, label_->AutoSize());
    RMWriteString(stream, label_->Caption());
    RMWriteBoolean(stream, label_->WordWrap());
}

// --- edit and masked edit ---------------------------------------------------------

const platform::TClassInfo& TRMEditControl::StaticClassInfo()
{
    using V = TRMEditControl;
    using P = platform::TPropBuilder<V>;
    // TextProp stands where other members use CaptionProp: scripts and the designer see Text,
    // although the control keeps the string as its caption.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMEditControl"), TRMCustomControl::StaticClassInfo(),
        Common<V>({TextProp<V, &V::EditCtl>(), ReadOnlyProp<V, &V::EditCtl>(), P::Object("EditCtl", &V::EditCtl)}));
    return info;
}

TRMEditControl::TRMEditControl() : TRMCustomControl(std::make_unique<platform::TEdit>(nullptr))
{
    edit_ = Begin<platform::TEdit>(*this, "Edit", "Edit");
}

void TRMEditControl::DefaultSize(int& width, int& height) const
{
    width = 121;
    height = 21;
}

void TRMEditControl::LoadControl(platform::TStream& stream)
{
    // The content of the edit is its caption, so this one string restores the Text property.
    edit_->SetCaption(RMReadString(stream));
    edit_->SetReadOnly(RMReadBoolean(stream));
}

void TRMEditControl::SaveControl(platform::TStream& stream)
{
    RMWriteString(stream, edit_->Caption());
    RMWriteBoolean(stream, edit_->ReadOnly());
}

const platform::TClassInfo& TRMMaskEditControl::StaticClassInfo()
{
    using V = TRMMaskEditControl;
    using P = platform::TPropBuilder<V>;
    // EditMask acts on the control alone. LoadControl and SaveControl work with the text and the
    // read-only flag, as in the plain edit.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMMaskEditControl"), TRMCustomControl::StaticClassInfo(),
        Common<V>({
            P::String("EditMask", [](const V& v) { return v.EditCtl()->EditMask(); },
                      [](V& v, const QString& s) { v.EditCtl()->SetEditMask(s); }),
            TextProp<V, &V::EditCtl>(),
            ReadOnlyProp<V, &V::EditCtl>(),
            P::Object("EditCtl", &V::EditCtl),
        }));
    return info;
}

TRMMaskEditControl::TRMMaskEditControl() : TRMCustomControl(std::make_unique<platform::TMaskEdit>(nullptr))
{
    edit_ = Begin<platform::TMaskEdit>(*this, "MaskEdit", "MaskEdit");
}

void TRMMaskEditControl::DefaultSize(int& width, int& height) const
{
    width = 121;
    height = 21;
}

void TRMMaskEditControl::LoadControl(platform::TStream& stream)
{
    // The same layout as the plain edit, a string and then a boolean. Nothing here sets a mask.
    edit_->SetCaption(RMReadString(stream));
    edit_->SetReadOnly(RMReadBoolean(stream));
}

void TRMMaskEditControl::SaveControl(platform::TStream& stream)
{
    RMWriteString(stream, edit_->Caption());
    RMWriteBoolean(stream, edit_->ReadOnly());
}

// --- memo ---------------------------------------------------------------------------

const platform::TClassInfo& TRMMemoControl::StaticClassInfo()
{
    using V = TRMMemoControl;
    using P = platform::TPropBuilder<V>;
    // Lines exchanges the content as a string list, whereas the record stores the memo through its
    // caption as a single string.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMMemoControl"), TRMCustomControl::StaticClassInfo(),
        Common<V>({
            P::Object("Lines", [](const V& v) { return v.MemoCtrl()->Lines(); },
                      [](V& v, platform::TStrings* s) { v.MemoCtrl()->SetLines(s); }),
            ReadOnlyProp<V, &V::MemoCtrl>(),
            P::Object("MemoCtrl", &V::MemoCtrl),
        }));
    return info;
}

TRMMemoControl::TRMMemoControl() : TRMCustomControl(std::make_unique<platform::TMemo>(nullptr))
{
    memo_ = Begin<platform::TMemo>(*this, "Memo", "Memo");
}

void TRMMemoControl::DefaultSize(int& width, int& height) const
{
    width = 185;
    height = 89;
}

void TRMMemoControl::LoadControl(platform::TStream& stream)
{
    // One string holds the whole memo. The list boxes use RMReadLongMemo for their items instead,
    // so the two kinds of record cannot be swapped.
    memo_->SetCaption(RMReadString(stream));
    memo_->SetReadOnly(RMReadBoolean(stream));
}

void TRMMemoControl::SaveControl(platform::TStream& stream)
{
    RMWriteString(stream, memo_->Caption());
    RMWriteBoolean(stream, memo_->ReadOnly());
}

// --- buttons ------------------------------------------------------------------------

const platform::TClassInfo& TRMButtonControl::StaticClassInfo()
{
    using V = TRMButtonControl;
    using P = platform::TPropBuilder<V>;
    // The lambda runs once, when the static is initialized. It is needed because the list is put
    // together in steps: the shared button properties, then ButtonCtl at the end, then Font and
    // TabOrder put in front by Common.
    static const platform::TClassInfo info = [] {
        std::vector<platform::TPropInfo> own = ButtonProps<V, &V::ButtonCtl>();
        own.push_back(P::Object("ButtonCtl", &V::ButtonCtl));
        // own is not used again, so its contents can be moved into Common.
        return platform::TClassInfo::Plain(QStringLiteral("TRMButtonControl"), TRMCustomControl::StaticClassInfo(),
                                           Common<V>(std::move(own)));
    }();
    return info;
}

TRMButtonControl::TRMButtonControl() : TRMCustomControl(std::make_unique<platform::TButton>(nullptr))
{
    button_ = Begin<platform::TButton>(*this, "Button", "Button");
}

void TRMButtonControl::DefaultSize(int& width, int& height) const
{
    width = 75;
    height = 25;
}

void TRMButtonControl::LoadControl(platform::TStream& stream)
{
    // The bitmap button's record begins with these same four fields in the same order and then
    // goes on with its own.
    button_->SetCaption(RMReadString(stream));
    button_->SetModalResult(RMReadWord(stream));
    button_->SetCancel(RMReadBoolean(stream));
    button_->SetDefault(RMReadBoolean(stream));
}

void TRMButtonControl::SaveControl(platform::TStream& stream)
{
    RMWriteString(stream, button_->Caption());
    // The record has 16 bits for the result, so values from 0 to 65535 come back as they were set.
    RMWriteWord(stream, quint16(button_->ModalResult()));
    RMWriteBoolean(stream, button_->Cancel());
    RMWriteBoolean(stream, button_->Default());
}

const platform::TClassInfo& TRMBitBtnControl::StaticClassInfo()
{
    using V = TRMBitBtnControl;
    using P = platform::TPropBuilder<V>;
    static const platform::TClassInfo info = [] {
        std::vector<platform::TPropInfo> own = ButtonProps<V, &V::BitBtn>();
        // These five exist for the bitmap button only and go behind the shared button properties.
        // Common later puts Font and TabOrder ahead of them all.
        own.insert(own.end(),
                   {
                       P::Object("Glyph", [](const V& v) { return v.BitBtn()->Glyph(); },
                                 [](V& v, platform::TBitmap* b) { v.BitBtn()->SetGlyph(b); }),
                       P::Enum("Kind", platform::TypeInfoTBitBtnKind(), [](const V& v) { return v.BitBtn()->Kind(); },
                               [](V& v, platform::TBitBtnKind k) { v.BitBtn()->SetKind(k); }),
                       P::Enum("Layout", platform::TypeInfoTButtonLayout(),
                               [](const V& v) { return v.BitBtn()->Layout(); },
                               [](V& v, platform::TButtonLayout l) { v.BitBtn()->SetLayout(l); }),
                       P::Integer("NumGlyphs", [](const V& v) { return v.BitBtn()->NumGlyphs(); },
                                  [](V& v, int n) { v.BitBtn()->SetNumGlyphs(n); }),
                       P::Integer("Spacing", [](const V& v) { return v.BitBtn()->Spacing(); },
                                  [](V& v, int n) { v.BitBtn()->SetSpacing(n); }),
                   });
        return platform::TClassInfo::Plain(QStringLiteral("TRMBitBtnControl"), TRMCustomControl::StaticClassInfo(),
                                           Common<V>(std::move(own)));
    }();
    return info;
}

TRMBitBtnControl::TRMBitBtnControl() : TRMCustomControl(std::make_unique<platform::TBitBtn>(nullptr))
{
    // The base name and the first caption differ here: objects are named after "BitBtn", while the
    // face shows "Button".
    bitBtn_ = Begin<platform::TBitBtn>(*this, "BitBtn", "Button");
}

void TRMBitBtnControl::DefaultSize(int& width, int& height) const
{
    width = 75;
    height = 25;
}

void TRMBitBtnControl::LoadControl(platform::TStream& stream)
{
    // The record's order and the order of setting differ. These four values come first in the
    // stream but must be applied after SetKind, so they wait in locals; reading them later would
    // take the wrong bytes.
    const QString caption = RMReadString(stream);
    const int modalResult = RMReadWord(stream);
    const bool cancel = RMReadBoolean(stream);
    const bool isDefault = RMReadBoolean(stream);
    // Read at its place in the record and kept until layout, spacing and glyph are set.
    const auto kind = platform::TBitBtnKind(ReadEnumByte(stream, 11, platform::bkCustom, "Kind"));
    bitBtn_->SetLayout(platform::TButtonLayout(ReadEnumByte(stream, 4, platform::blGlyphLeft, "Layout")));
    bitBtn_->SetNumGlyphs(RMReadInt32(stream));
    // The lower bound is -1, so a stored -1 is kept. -7 reads as -1 and 5000 as 1000, both with a
    // load error that names Spacing.
    bitBtn_->SetSpacing(ReadBounded(stream, -1, MaxWidth, "Spacing"));
    platform::TBitmap glyph;
    RMLoadBitmapFromStream(stream, glyph);
    bitBtn_->SetGlyph(&glyph);
    // A standard kind brings its own caption and result: the stored ones
    // were written after it and win.
    bitBtn_->SetKind(kind);
    // These four calls have to stay behind SetKind. Placed before it, a changed caption on a
    // button of a standard kind would be replaced by the kind's own.
    bitBtn_->SetCaption(caption);
    bitBtn_->SetModalResult(modalResult);
    bitBtn_->SetCancel(cancel);
    bitBtn_->SetDefault(isDefault);
}

void TRMBitBtnControl::SaveControl(platform::TStream& stream)
{
    // Caption and result are written even when they came from the kind. LoadControl sets the kind
    // and then these values over it, so an OK button whose caption was changed to "Start" comes
    // back with "Start".
    RMWriteString(stream, bitBtn_->Caption());
    RMWriteWord(stream, quint16(bitBtn_->ModalResult()));
    RMWriteBoolean(stream, bitBtn_->Cancel());
    RMWriteBoolean(stream, bitBtn_->Default());
    RMWriteByte(stream, quint8(bitBtn_->Kind()));
    RMWriteByte(stream, quint8(bitBtn_->Layout()));
    RMWriteInt32(stream, bitBtn_->NumGlyphs());
    RMWriteInt32(stream, bitBtn_->Spacing());
    // The bitmap closes the record, after the fields of fixed layout that LoadControl needs first.
    RMSaveBitmapToStream(stream, *bitBtn_->Glyph());
}

const platform::TClassInfo& TRMSpeedButtonControl::StaticClassInfo()
{
    using V = TRMSpeedButtonControl;
    // Caption is the only property added to those from Common. No property returns the speed
    // button itself.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMSpeedButtonControl"), TRMCustomControl::StaticClassInfo(),
                                    Common<V>({CaptionProp<V, &V::SpeedButton>()}));
    return info;
}

TRMSpeedButtonControl::TRMSpeedButtonControl() : TRMCustomControl(std::make_unique<platform::TSpeedButton>(nullptr))
{
    // No text is passed, so the caption starts empty.
    speedButton_ = Begin<platform::TSpeedButton>(*this, "SpeedButton");
}

void TRMSpeedButtonControl::DefaultSize(int& width, int& height) const
{
    width = 23;
    height = 22;
}

void TRMSpeedButtonControl::LoadControl(platform::TStream& stream)
{
    // The caption is the whole of this member's record. Other settings made through SpeedButton()
    // come back only if the common record holds them, as it does color and font.
    speedButton_->SetCaption(RMReadString(stream));
}

void TRMSpeedButtonControl::SaveControl(platform::TStream& stream)
{
    RMWriteString(stream, speedButton_->Caption());
}

// --- check box and radio button ----------------------------------------------------

const platform::TClassInfo& TRMCheckBoxControl::StaticClassInfo()
{
    using V = TRMCheckBoxControl;
    using P = platform::TPropBuilder<V>;
    // The three templates act on the check box through its accessor, and the radio button's list
    // is built from the same three.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCheckBoxControl"), TRMCustomControl::StaticClassInfo(),
        Common<V>({CheckedProp<V, &V::CheckBoxCtl>(), CaptionProp<V, &V::CheckBoxCtl>(),
                   AlignmentProp<V, &V::CheckBoxCtl>(), P::Object("CheckBoxCtl", &V::CheckBoxCtl)}));
    return info;
}

TRMCheckBoxControl::TRMCheckBoxControl() : TRMCustomControl(std::make_unique<platform::TCheckBox>(nullptr))
{
    checkBox_ = Begin<platform::TCheckBox>(*this, "CheckBox", "CheckBox");
}

void TRMCheckBoxControl::DefaultSize(int& width, int& height) const
{
    width = 97;
    height = 17;
}

void TRMCheckBoxControl::LoadControl(platform::TStream& stream)
{
    // The value given for alignment is right here and left for the label, so this line cannot
    // simply be copied between the classes. The three reads mirror WriteCheck.
    checkBox_->SetAlignment(platform::TAlignment(ReadEnumByte(stream, 3, platform::taRightJustify, "Alignment")));
    checkBox_->SetChecked(RMReadBoolean(stream));
    checkBox_->SetCaption(RMReadString(stream));
}

void TRMCheckBoxControl::SaveControl(platform::TStream& stream)
{
    // The layout is fixed in WriteCheck, which the radio button uses too.
    WriteCheck(stream, *checkBox_);
}

const platform::TClassInfo& TRMRadioButtonControl::StaticClassInfo()
{
    using V = TRMRadioButtonControl;
    using P = platform::TPropBuilder<V>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMRadioButtonControl"), TRMCustomControl::StaticClassInfo(),
        Common<V>({CheckedProp<V, &V::RadioButtonCtl>(), CaptionProp<V, &V::RadioButtonCtl>(),
                   AlignmentProp<V, &V::RadioButtonCtl>(), P::Object("RadioButtonCtl", &V::RadioButtonCtl)}));
    return info;
}

TRMRadioButtonControl::TRMRadioButtonControl() : TRMCustomControl(std::make_unique<platform::TRadioButton>(nullptr))
{
    radioButton_ = Begin<platform::TRadioButton>(*this, "RadioButton", "RadioButton");
}

void TRMRadioButtonControl::DefaultSize(int& width, int& height) const
{
    width = 113;
    height = 17;
}

void TRMRadioButtonControl::LoadControl(platform::TStream& stream)
{
    // The same three fields as for the check box, since WriteCheck writes both records.
    radioButton_->SetAlignment(platform::TAlignment(ReadEnumByte(stream, 3, platform::taRightJustify, "Alignment")));
    radioButton_->SetChecked(RMReadBoolean(stream));
    radioButton_->SetCaption(RMReadString(stream));
}

void TRMRadioButtonControl::SaveControl(platform::TStream& stream)
{
    // A field meant for the radio button alone must be written after this call, not inside
    // WriteCheck, or the check box's record would change as well.
    WriteCheck(stream, *radioButton_);
}

// --- lists --------------------------------------------------------------------------

const platform::TClassInfo& TRMListBoxControl::StaticClassInfo()
{
    using V = TRMListBoxControl;
    using P = platform::TPropBuilder<V>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMListBoxControl"), TRMCustomControl::StaticClassInfo(),
        Common<V>({ItemsProp<V, &V::ListBoxCtl>(), ItemIndexProp<V, &V::ListBoxCtl>(),
                   P::Object("ListBoxCtl", &V::ListBoxCtl)}));
    return info;
}

TRMListBoxControl::TRMListBoxControl() : TRMCustomControl(std::make_unique<platform::TListBox>(nullptr))
{
    listBox_ = Begin<platform::TListBox>(*this, "ListBox");
}

void TRMListBoxControl::DefaultSize(int& width, int& height) const
{
    width = 121;
    height = 97;
}

void TRMListBoxControl::LoadControl(platform::TStream& stream)
{
    // The items must be in place before the index is checked, because the count comes from the
    // list just read. With three items, 2 is kept and 3 becomes -1. Checked against the still
    // empty list of a new control, even 0 would be refused.
    RMReadLongMemo(stream, *listBox_->Items());
    listBox_->SetItemIndex(CheckedItemIndex(RMReadInt32(stream), listBox_->Items()->Count()));
}

void TRMListBoxControl::SaveControl(platform::TStream& stream)
{
    RMWriteLongMemo(stream, *listBox_->Items());
    // -1 is written when nothing is chosen, and CheckedItemIndex lets it through on loading
    // without an error.
    RMWriteInt32(stream, listBox_->ItemIndex());
}

const platform::TClassInfo& TRMCheckListBoxControl::StaticClassInfo()
{
    using V = TRMCheckListBoxControl;
    // No property returns the control here. Scripts get it under the name CHECKLISTBOX, which
    // GetPropValue answers for this class, and reach the marks through the Checked members added
    // to the script adapter.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCheckListBoxControl"), TRMCustomControl::StaticClassInfo(),
        Common<V>({ItemsProp<V, &V::CheckListBox>(), ItemIndexProp<V, &V::CheckListBox>()}));
    return info;
}

TRMCheckListBoxControl::TRMCheckListBoxControl()
    : TRMCustomControl(std::make_unique<platform::TCheckListBox>(nullptr))
{
    checkListBox_ = Begin<platform::TCheckListBox>(*this, "CheckListBox");
}

void TRMCheckListBoxControl::DefaultSize(int& width, int& height) const
{
    width = 121;
    height = 97;
}

void TRMCheckListBoxControl::LoadControl(platform::TStream& stream)
{
    // The same layout and the same order of steps as for the list box: items first, then the index
    // tested against their count.
    RMReadLongMemo(stream, *checkListBox_->Items());
    checkListBox_->SetItemIndex(CheckedItemIndex(RMReadInt32(stream), checkListBox_->Items()->Count()));
}

void TRMCheckListBoxControl::SaveControl(platform::TStream& stream)
{
    // The items are written as strings only, which is why a mark set through SetChecked is absent
    // from the record.
    RMWriteLongMemo(stream, *checkListBox_->Items());
    RMWriteInt32(stream, checkListBox_->ItemIndex());
}

// --- combo box ----------------------------------------------------------------------

const platform::TClassInfo& TRMComboBoxControl::StaticClassInfo()
{
    using V = TRMComboBoxControl;
    using P = platform::TPropBuilder<V>;
    // Text goes through the object's own methods and not through TextProp, because the lookup
    // style returns only a part of the caption. The default of Style equals the initial value of
    // style_, and the two must stay equal.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMComboBoxControl"), TRMCustomControl::StaticClassInfo(),
        Common<V>({
            ItemsProp<V, &V::ComboBoxCtl>(),
            ItemIndexProp<V, &V::ComboBoxCtl>(),
            P::String("Text", &V::Text, &V::SetText),
            P::Enum("Style", TypeInfoTRMComboBoxStyle(), &V::Style, &V::SetStyle)
                .Default(int(TRMComboBoxStyle::rmcsDropDown)),
            P::Object("ComboBoxCtl", &V::ComboBoxCtl),
        }));
    return info;
}

TRMComboBoxControl::TRMComboBoxControl() : TRMCustomControl(std::make_unique<platform::TComboBox>(nullptr))
{
    comboBox_ = Begin<platform::TComboBox>(*this, "ComboBox");
    // Both handlers capture this. That holds because the control belongs to this same object and
    // is freed with it. They are installed once for all styles, so ComboKeyDown has to test for
    // the lookup style itself.
    comboBox_->OnKeyDown = [this](platform::TObject*, quint16& key, platform::TShiftState) { ComboKeyDown(key); };
    comboBox_->OnDrawItem = [this](platform::TWinControl*, int index, platform::TRect rect, platform::TOwnerDrawState) {
        ComboDrawItem(index, rect);
    };
}

void TRMComboBoxControl::DefaultSize(int& width, int& height) const
{
    width = 145;
    height = 21;
}

void TRMComboBoxControl::SetStyle(TRMComboBoxStyle value)
{
    // Kept beside the control's own style because Text, ComboKeyDown and SaveControl ask for it.
    // It changes only here, together with the control, so the two cannot disagree; code that sets
    // the style directly on the platform control leaves style_ behind.
    style_ = value;
    switch (value) {
    case TRMComboBoxStyle::rmcsDropDown:
        comboBox_->SetStyle(platform::csDropDown);
        break;
    case TRMComboBoxStyle::rmcsDropDownList:
        comboBox_->SetStyle(platform::csDropDownList);
        break;
    case TRMComboBoxStyle::rmcsLookup:
        // Owner drawing makes the control call OnDrawItem, where ComboDrawItem leaves out the
        // value part. With one of the other styles the list would show "Red;7" in full.
        comboBox_->SetStyle(platform::csOwnerDrawFixed);
        break;
    }
}

QString TRMComboBoxControl::Text() const
{
    const QString text = comboBox_->Caption();
    const qsizetype separator = text.indexOf(QLatin1Char(';'));
    // In the lookup style "Red;7" gives "7", "Red; 7 " also gives "7", "Red;" gives an empty
    // string and "a;b;c" gives "b;c", since the first separator counts. "Red" alone comes back
    // whole, as does any caption in the other two styles.
    if (style_ != TRMComboBoxStyle::rmcsLookup || separator < 0)
        return text;
    return text.mid(separator + 1, MaxLookupValue).trimmed();
}

void TRMComboBoxControl::SetText(const QString& value)
{
    // The string is passed on whole; nothing is split off here. In the lookup style Text may
    // therefore return less than what was set.
    comboBox_->SetCaption(value);
}

void TRMComboBoxControl::ComboKeyDown(quint16& key)
{
    constexpr quint16 Backspace = 8;
    constexpr quint16 Delete = 46;
    // In the other styles both keys are left to the control. The key is not set to 0, so clearing
    // the choice does not swallow it.
    if (style_ == TRMComboBoxStyle::rmcsLookup && (key == Delete || key == Backspace))
        comboBox_->SetItemIndex(-1);
}

void TRMComboBoxControl::ComboDrawItem(int index, const platform::TRect& rect)
{
    platform::TCanvas* canvas = comboBox_->Canvas();
    // Filled before the index is tested, so a row without an item, for example after the choice
    // was cleared, is painted as empty background and not left as it was.
    canvas->FillRect(rect);
    if (index < 0 || index >= comboBox_->Items()->Count())
        return;
    const QString item = comboBox_->Items()->Strings(index);
    const qsizetype separator = item.indexOf(QLatin1Char(';'));
    // "Red;7" is drawn as "Red" and an item without a separator in full; ";7" draws no text. The
    // offsets keep the text 2 to the right of the row's left edge and 1 below its top.
    canvas->TextOut(rect.Left + 2, rect.Top + 1, separator < 0 ? item : item.left(separator));
}

void TRMComboBoxControl::LoadControl(platform::TStream& stream)
{
    RMReadLongMemo(stream, *comboBox_->Items());
    // The 3 is the number of TRMComboBoxStyle values and has to grow with the enum. SetStyle is
    // used, not an assignment to style_, so that the platform control changes along with it.
    SetStyle(TRMComboBoxStyle(ReadEnumByte(stream, 3, quint8(TRMComboBoxStyle::rmcsDropDown), "Style")));
    // Checked against the items read above, as in the list box; an index from a longer list
    // becomes -1.
    comboBox_->SetItemIndex(CheckedItemIndex(RMReadInt32(stream), comboBox_->Items()->Count()));
}

void TRMComboBoxControl::SaveControl(platform::TStream& stream)
{
    // The record holds items, style and index, not the text. What was typed into the drop-down
    // style without matching an item is not kept.
    RMWriteLongMemo(stream, *comboBox_->Items());
    RMWriteByte(stream, quint8(style_));
    RMWriteInt32(stream, comboBox_->ItemIndex());
}

// --- date edit ----------------------------------------------------------------------

const platform::TClassInfo& TRMDateEditControl::StaticClassInfo()
{
    using V = TRMDateEditControl;
    using P = platform::TPropBuilder<V>;
    // The setters go to the picker and leave readDate_ and readTime_ alone. SaveControl finds out
    // about a change by comparing the picker's values with those it had after loading.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMDateEditControl"), TRMCustomControl::StaticClassInfo(),
        Common<V>({
            P::Float(
                "Date", [](const V& v) { return v.DateEditCtl()->Date(); },
                [](V& v, double d) { v.DateEditCtl()->SetDate(d); }, platform::TypeInfoTDateTime()),
            P::Float(
                "Time", [](const V& v) { return v.DateEditCtl()->Time(); },
                [](V& v, double t) { v.DateEditCtl()->SetTime(t); }, platform::TypeInfoTDateTime()),
            P::Enum("DateFormat", platform::TypeInfoTDTDateFormat(),
                    [](const V& v) { return v.DateEditCtl()->DateFormat(); },
                    [](V& v, platform::TDTDateFormat f) { v.DateEditCtl()->SetDateFormat(f); }),
            P::Enum("Kind", platform::TypeInfoTDateTimeKind(), [](const V& v) { return v.DateEditCtl()->Kind(); },
                    [](V& v, platform::TDateTimeKind k) { v.DateEditCtl()->SetKind(k); }),
            P::Object("DateEditCtl", &V::DateEditCtl),
        }));
    return info;
}

TRMDateEditControl::TRMDateEditControl() : TRMCustomControl(std::make_unique<platform::TDateTimePicker>(nullptr))
{
    dateEdit_ = Begin<platform::TDateTimePicker>(*this, "DateEdit");
}

void TRMDateEditControl::DefaultSize(int& width, int& height) const
{
    width = 186;
    height = 21;
}

void TRMDateEditControl::LoadControl(platform::TStream& stream)
{
    const auto readNumber = [&](const char* field) {
        const float value = RMReadFloat(stream);
        // NaN, the infinities and numbers from 2958466 upward on either side of zero fail this
        // test and read as 0 with a load error; 2958465 still passes. The float is already
        // consumed, so the fields after it keep their place.
        if (std::isfinite(value) && std::fabs(value) < MaxDateNumber)
            return value;
        AddLoadError(QStringLiteral("对象“%1”的 %2 不是有效的日期时间，按 0 读入").arg(Name(), QString::fromLatin1(field)));
        return 0.0f;
    };
    // After a refused number this holds 0, and an unchanged picker then writes 0 and not the
    // number that was refused.
    readDate_ = readNumber("Date");
    readTime_ = readNumber("Time");
    // Both enumerations have to be read before a value is set, because the picker gets its format
    // and kind ahead of date and time.
    const auto format = platform::TDTDateFormat(ReadEnumByte(stream, 2, platform::dfShort, "DateFormat"));
    const auto kind = platform::TDateTimeKind(ReadEnumByte(stream, 2, platform::dtkDate, "Kind"));
    dateEdit_->SetDateFormat(format);
    dateEdit_->SetKind(kind);
    dateEdit_->SetDate(readDate_);
    dateEdit_->SetTime(readTime_);
    // Taken from the picker after all four setters, so these are the values it really holds, which
    // may differ slightly from the floats read. Taken earlier, a later setter could alter them,
    // and SaveControl would see a change nobody made.
    pickedDate_ = dateEdit_->Date();
    pickedTime_ = dateEdit_->Time();
}

void TRMDateEditControl::SaveControl(platform::TStream& stream)
{
    // The picker keeps whole milliseconds, which a float cannot always give
    // back: what was read and not changed is written as it was.
    const double date = dateEdit_->Date();
    const double time = dateEdit_->Time();
    // An untouched value does not drift through repeated loading and saving, as the float from the
    // record is written again. If the time is changed to noon, Time() gives 0.5 and that is
    // written. In a control that was never loaded pickedTime_ is -1, which no time of day equals,
    // so the picker's own time is used.
    RMWriteFloat(stream, date == pickedDate_ ? readDate_ : float(date));
    RMWriteFloat(stream, time == pickedTime_ ? readTime_ : float(time));
    RMWriteByte(stream, quint8(dateEdit_->DateFormat()));
    RMWriteByte(stream, quint8(dateEdit_->Kind()));
}

// --- containers ---------------------------------------------------------------------

const platform::TClassInfo& TRMPanelControl::StaticClassInfo()
{
    using V = TRMPanelControl;
    using P = platform::TPropBuilder<V>;
    // No property returns the panel itself; scripts get it under the name PANEL, which
    // GetPropValue answers for this class.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMPanelControl"), TRMCustomControl::StaticClassInfo(),
        Common<V>({
            P::Enum("BevelInner", platform::TypeInfoTBevelCut(), [](const V& v) { return v.Panel()->BevelInner(); },
                    [](V& v, platform::TBevelCut c) { v.Panel()->SetBevelInner(c); }),
            P::Enum("BevelOuter", platform::TypeInfoTBevelCut(), [](const V& v) { return v.Panel()->BevelOuter(); },
                    [](V& v, platform::TBevelCut c) { v.Panel()->SetBevelOuter(c); }),
            P::Integer("BevelWidth", [](const V& v) { return v.Panel()->BevelWidth(); },
                       [](V& v, int w) { v.Panel()->SetBevelWidth(w); }),
            P::Enum("BorderStyle", platform::TypeInfoTBorderStyle(), [](const V& v) { return v.Panel()->BorderStyle(); },
                    [](V& v, platform::TBorderStyle s) { v.Panel()->SetBorderStyle(s); }),
            P::Integer("BorderWidth", [](const V& v) { return v.Panel()->BorderWidth(); },
                       [](V& v, int w) { v.Panel()->SetBorderWidth(w); }),
            CaptionProp<V, &V::Panel>(),
        }));
    return info;
}

TRMPanelControl::TRMPanelControl() : TRMCustomControl(std::make_unique<platform::TPanel>(nullptr))
{
    panel_ = Begin<platform::TPanel>(*this, "Panel");
}

TRMPanelControl::~TRMPanelControl()
{
    // The controls on the panel belong to their own report objects, so they are released while the
    // panel still exists. The panel itself is freed later, with control_ in the base class.
    ReleaseChildControls();
}

void TRMPanelControl::DefaultSize(int& width, int& height) const
{
    width = 185;
    height = 41;
}

void TRMPanelControl::LoadControl(platform::TStream& stream)
{
    // The values passed for the two bevels differ, none for the inner and raised for the outer
    // one, so the lines are not interchangeable.
    panel_->SetBevelInner(platform::TBevelCut(ReadEnumByte(stream, 4, platform::bvNone, "BevelInner")));
    panel_->SetBevelOuter(platform::TBevelCut(ReadEnumByte(stream, 4, platform::bvRaised, "BevelOuter")));
    // The lower bounds differ: a bevel width of 0 reads as 1, while a border width of 0 is kept.
    // Both stop at 1000, which limits the lines drawn for the bevel.
    panel_->SetBevelWidth(ReadBounded(stream, 1, MaxWidth, "BevelWidth"));
    panel_->SetBorderStyle(platform::TBorderStyle(ReadEnumByte(stream, 2, platform::bsNone, "BorderStyle")));
    panel_->SetBorderWidth(ReadBounded(stream, 0, MaxWidth, "BorderWidth"));
    panel_->SetCaption(RMReadString(stream));
}

void TRMPanelControl::SaveControl(platform::TStream& stream)
{
    // Enumerations take one byte and the two widths are 32-bit integers. Swapping a width with a
    // style would shift what LoadControl reads from there on.
    RMWriteByte(stream, quint8(panel_->BevelInner()));
    RMWriteByte(stream, quint8(panel_->BevelOuter()));
    RMWriteInt32(stream, panel_->BevelWidth());
    RMWriteByte(stream, quint8(panel_->BorderStyle()));
    RMWriteInt32(stream, panel_->BorderWidth());
    RMWriteString(stream, panel_->Caption());
}

const platform::TClassInfo& TRMGroupBoxControl::StaticClassInfo()
{
    using V = TRMGroupBoxControl;
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMGroupBoxControl"), TRMCustomControl::StaticClassInfo(),
                                    Common<V>({CaptionProp<V, &V::GroupBox>()}));
    return info;
}

TRMGroupBoxControl::TRMGroupBoxControl() : TRMCustomControl(std::make_unique<platform::TGroupBox>(nullptr))
{
    groupBox_ = Begin<platform::TGroupBox>(*this, "GroupBox");
}

TRMGroupBoxControl::~TRMGroupBoxControl()
{
    // As in the panel, this has to happen in the member's destructor: once the base class's
    // destructor has ended, the group box is gone.
    ReleaseChildControls();
}

void TRMGroupBoxControl::DefaultSize(int& width, int& height) const
{
    width = 185;
    height = 105;
}

void TRMGroupBoxControl::LoadControl(platform::TStream& stream)
{
    // The caption is the only field of this member; color, font and tab order are in the common
    // record.
    groupBox_->SetCaption(RMReadString(stream));
}

void TRMGroupBoxControl::SaveControl(platform::TStream& stream)
{
    RMWriteString(stream, groupBox_->Caption());
}

// --- image and bevel ----------------------------------------------------------------

const platform::TClassInfo& TRMImageControl::StaticClassInfo()
{
    using V = TRMImageControl;
    using P = platform::TPropBuilder<V>;
    // Common is left out, so Font and TabOrder are not published for an image. The common record
    // still holds both, since TRMCustomControl writes them for all its members.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMImageControl"), TRMCustomControl::StaticClassInfo(),
        {
            P::Object("Picture", [](const V& v) { return v.Image()->Picture(); },
                      [](V& v, platform::TPicture* p) { v.Image()->SetPicture(p); }),
            P::Bool("AutoSize", [](const V& v) { return v.Image()->AutoSize(); },
                    [](V& v, bool b) { v.Image()->SetAutoSize(b); }),
            P::Bool("Center", [](const V& v) { return v.Image()->Center(); },
                    [](V& v, bool b) { v.Image()->SetCenter(b); }),
            P::Bool("Stretch", [](const V& v) { return v.Image()->Stretch(); },
                    [](V& v, bool b) { v.Image()->SetStretch(b); }),
            P::Bool("Transparent", [](const V& v) { return v.Image()->Transparent(); },
                    [](V& v, bool b) { v.Image()->SetTransparent(b); }),
        });
    return info;
}

TRMImageControl::TRMImageControl() : TRMCustomControl(std::make_unique<platform::TImage>(nullptr))
{
    image_ = Begin<platform::TImage>(*this, "Image");
}

void TRMImageControl::DefaultSize(int& width, int& height) const
{
    width = 105;
    height = 105;
}

void TRMImageControl::LoadControl(platform::TStream& stream)
{
    // The four flags are told apart by position alone, so their order must match SaveControl
    // exactly; two swapped lines would still read without an error but set the wrong options.
    image_->SetAutoSize(RMReadBoolean(stream));
    image_->SetCenter(RMReadBoolean(stream));
    image_->SetStretch(RMReadBoolean(stream));
    image_->SetTransparent(RMReadBoolean(stream));
    platform::TPicture picture;
    // The picture is the one part whose length varies and it ends the record.
    RMLoadPictureFromStream(stream, picture);
    image_->SetPicture(&picture);
}

void TRMImageControl::SaveControl(platform::TStream& stream)
{
    RMWriteBoolean(stream, image_->AutoSize());
    RMWriteBoolean(stream, image_->Center());
    RMWriteBoolean(stream, image_->Stretch());
    RMWriteBoolean(stream, image_->Transparent());
    RMSavePictureToStream(stream, *image_->Picture());
}

const platform::TClassInfo& TRMBevelControl::StaticClassInfo()
{
    // Nothing is published beyond the base class's properties. LoadControl and SaveControl are
    // empty in the class, so the bevel's record ends with the member's version word.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMBevelControl"), TRMCustomControl::StaticClassInfo(), {});
    return info;
}

TRMBevelControl::TRMBevelControl() : TRMCustomControl(std::make_unique<platform::TBevel>(nullptr))
{
    bevel_ = Begin<platform::TBevel>(*this, "Bevel");
}

void TRMBevelControl::DefaultSize(int& width, int& height) const
{
    width = 50;
    height = 50;
}

} // namespace zivurozuzidev
