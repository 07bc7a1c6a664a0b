/*
 * Forwards the properties that dialog controls share to the one platform control each object owns,
 * so color, hint, font and click events have no second copy here. Position and size are different:
 * they live in the base class and are converted to the report's units on reading and back on
 * writing. PlacedOnPage moves the control on and off the report's dialog form, and GetPropValue
 * hands it to scripts under fixed names. LoadFromStream and SaveToStream wrap a common record
 * around the member class's LoadControl and SaveControl, so each pair has to change together,
 * field for field.
 */
#include "platform/graphics/font.h"
#include "platform/widgets/control_events.h"
#include "platform/widgets/forms.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/objects/dialog_controls/dialog_controls.h"

namespace zivurozuzidev {

namespace {

// Written by SaveToStream ahead of the common fields. A new common field needs a higher number
// here and a version test in LoadFromStream, because older records do not hold it.
constexpr quint16 CommonRecordVersion = 5;
// Hint and ShowHint joined the common record in this version.
constexpr quint16 HintVersion = 5;

// The names scripts use for the platform control of any dialog control.
constexpr const char* kControlNames[] = {
    "CONTROL",     "BUTTONCTL",      "LABELCTL",
    "EDITCTL",     "MEMOCTL",        "CHECKBOXCTL",
    // Both spellings are in use in report scripts.
    "RADIOBUTTONXCTL", "RADIOBUTTONCTL", "LISTBOXCTL",
    "COMBOBOXCTL", "DATEEDITCTL",
};

// Names only one class answers.
struct TOwnName {
    // Compared for equality with ClassInfo().ClassName(), so a derived class with a class name of
    // its own would not answer to the entry.
    const char* className;
    const char* name;
};
// "PANEL" asked of a TRMGroupBoxControl matches no entry here and goes on to the base class's
// lookup.
constexpr TOwnName kOwnNames[] = {
    {"TRMCheckListBoxControl", "CHECKLISTBOX"}, {"TRMPanelControl", "PANEL"}, {"TRMGroupBoxControl", "GROUPBOX"},
    {"TRMImageControl", "IMAGE"},               {"TRMBevelControl", "BEVEL"},
};

// A view without a report counts as not being designed, so the setters below accept its changes.
bool Designed(const TRMView& view)
{
    return view.ParentReport() != nullptr && view.ParentReport()->Designing();
}

} // namespace

const platform::TTypeInfo& TypeInfoTRMComboBoxStyle()
{
    // The names stand in the order of the enumerators, 0 to 2. A new style belongs at the end of
    // both lists, since saved combo boxes hold the ordinal.
    static const auto info = platform::TTypeInfo::Enumeration(QStringLiteral("TRMComboBoxStyle"),
                                                              {"rmcsDropDown", "rmcsDropDownList", "rmcsLookup"});
    return info;
}

const platform::TClassInfo& TRMCustomControl::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMCustomControl>;
    using V = TRMCustomControl;
    // Built on the first call and kept. The parent's class info is an argument, so it exists
    // before this one does.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCustomControl"), TRMDialogControl::StaticClassInfo(),
        {
            P::Float("Left", &V::Left, &V::SetLeft),
            P::Float("Top", &V::Top, &V::SetTop),
            P::Float("Width", &V::Width, &V::SetWidth),
            P::Float("Height", &V::Height, &V::SetHeight),
            P::Bool("ShowHint", &V::ShowHint, &V::SetShowHint),
            P::String("Hint", &V::Hint, &V::SetHint),
            P::Ordinal("Color", platform::TypeInfoTColor(), &V::Color, &V::SetColor),
            P::Bool("Enabled", &V::Enabled, &V::SetEnabled).Default(true),
            P::Method("OnClick", platform::TypeInfoTNotifyEvent(), &V::OnClick, &V::SetOnClick),
            P::Method("OnDblClick", platform::TypeInfoTNotifyEvent(), &V::OnDblClick, &V::SetOnDblClick),
        });
    return info;
}

TRMCustomControl::TRMCustomControl(std::unique_ptr<platform::TControl> control) : control_(std::move(control))
{
    // The parameter has been moved from by now, so the pointer has to come from control_. The base
    // class gets a plain pointer; ownership stays in control_.
    SetComponent(control_.get());
}

TRMCustomControl::~TRMCustomControl()
{
    // Members are destroyed after this body, so the base class drops its pointer while the control
    // still exists.
    SetComponent(nullptr);
}

double TRMCustomControl::Left() const
{
    // Converted on each read: after a change of units the same stored position gives another
    // number.
    return RMConvertFromMMThousandths(nmLeft(), GetUnits());
}

void TRMCustomControl::SetLeft(double value)
{
    // The lock counts only while the report is being designed; otherwise a control with
    // MoveForbidden can still be moved. A refused value is dropped silently. The units are the
    // first argument of this conversion but the second one in Left.
    if (!(Designed(*this) && MoveForbidden()))
        SetnmLeft(RMConvertToMMThousandths(GetUnits(), value));
}

double TRMCustomControl::Top() const
{
    return RMConvertFromMMThousandths(nmTop(), GetUnits());
}

void TRMCustomControl::SetTop(double value)
{
    if (!(Designed(*this) && MoveForbidden()))
        SetnmTop(RMConvertToMMThousandths(GetUnits(), value));
}

double TRMCustomControl::Width() const
{
    return RMConvertFromMMThousandths(nmWidth(), GetUnits());
}

void TRMCustomControl::SetWidth(double value)
{
    // Size has its own lock: with SizeForbidden alone, Left and Top can still change, and with
    // MoveForbidden alone the width can.
    if (!(Designed(*this) && SizeForbidden()))
        SetnmWidth(RMConvertToMMThousandths(GetUnits(), value));
}

double TRMCustomControl::Height() const
{
    return RMConvertFromMMThousandths(nmHeight(), GetUnits());
}

void TRMCustomControl::SetHeight(double value)
{
    if (!(Designed(*this) && SizeForbidden()))
        SetnmHeight(RMConvertToMMThousandths(GetUnits(), value));
}

bool TRMCustomControl::ShowHint() const
{
    return control_->ShowHint();
}

void TRMCustomControl::SetShowHint(bool value)
{
    control_->SetShowHint(value);
}

QString TRMCustomControl::Hint() const
{
    return control_->Hint();
}

void TRMCustomControl::SetHint(const QString& value)
{
    control_->SetHint(value);
}

platform::TColor TRMCustomControl::Color() const
{
    return control_->Color();
}

void TRMCustomControl::SetColor(platform::TColor value)
{
    control_->SetColor(value);
}

bool TRMCustomControl::Enabled() const
{
    return control_->Enabled();
}

void TRMCustomControl::SetEnabled(bool value)
{
    control_->SetEnabled(value);
}

platform::TMethod TRMCustomControl::OnClick() const
{
    return platform::MethodOf(control_->OnClick);
}

void TRMCustomControl::SetOnClick(const platform::TMethod& value)
{
    // An unassigned method empties the event instead of being wrapped, so a test of OnClick
    // against null finds no handler.
    if (value.Assigned())
        control_->OnClick = platform::TMethodSlot(value);
    else
        control_->OnClick = nullptr;
}

platform::TMethod TRMCustomControl::OnDblClick() const
{
    return platform::MethodOf(control_->OnDblClick);
}

void TRMCustomControl::SetOnDblClick(const platform::TMethod& value)
{
    if (value.Assigned())
        control_->OnDblClick = platform::TMethodSlot(value);
    else
        control_->OnDblClick = nullptr;
}

platform::TFont* TRMCustomControl::Font() const
{
    return control_->Font();
}

void TRMCustomControl::SetFont(platform::TFont* value)
{
    control_->SetFont(value);
}

// Matching is case sensitive against upper-case names: "EditCtl" is no alias and goes to the base
// class. The names in kControlNames ignore the member's class, so "EDITCTL" asked of a label gives
// the label's control.
bool TRMCustomControl::GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                                    platform::Variant& value)
{
    bool alias = false;
    for (const char* controlName : kControlNames)
        alias = alias || name == QLatin1String(controlName);
    for (const TOwnName& own : kOwnNames)
        alias = alias || (name == QLatin1String(own.name) && ClassInfo().ClassName() == QLatin1String(own.className));
    if (alias) {
        // The variant refers to the control that control_ owns and must not be used after this
        // object is gone.
        value = platform::Variant::FromObject(control_.get());
        return true;
    }
    return TRMDialogControl::GetPropValue(object, name, arguments, value);
}

void TRMCustomControl::PlacedOnPage(TRMCustomPage* page)
{
    TRMDialogControl::PlacedOnPage(page);
    // A page outside a report has no dialog form to host the control, so this case is handled like
    // leaving the page.
    if (page == nullptr || ParentReport() == nullptr) {
        control_->SetParent(nullptr);
        return;
    }
    control_->SetParent(ParentReport()->DialogForm());
    control_->SendToBack();
}

int TRMCustomControl::CheckedItemIndex(qint32 index, int count) const
{
    // -1 means no item and passes without an error. With a count of 3, the indexes -1 to 2 come
    // back unchanged, while 3 and -5 give -1 and a load error.
    if (index >= -1 && index < count)
        return index;
    AddLoadError(QStringLiteral("对象“%1”的 ItemIndex %2 不在列表项之内，按 -1 读入").arg(Name()).arg(index));
    return -1;
}

qint32 TRMCustomControl::ReadBounded(platform::TStream& stream, qint32 low, qint32 high, const char* field) const
{
    // The number is consumed whether or not it is accepted, so the fields after it stay in place.
    // With bounds 1 and 1000, 0 gives 1, 5000 gives 1000, and both bounds themselves are accepted.
    const qint32 value = RMReadInt32(stream);
    if (value >= low && value <= high)
        return value;
    AddLoadError(QStringLiteral("对象“%1”的 %2 为 %3，超出 %4..%5")
                     .arg(Name(), QString::fromLatin1(field))
                     .arg(value)
                     .arg(low)
                     .arg(high));
    return value < low ? low : high;
}

void TRMCustomControl::LoadFromStream(platform::TStream& stream)
{
    // Loading and saving both start at TRMDialogComponent; if only one of them named another
    // class, the fields after it could shift.
    TRMDialogComponent::LoadFromStream(stream);
    const quint16 version = RMReadWord(stream);
    control_->SetColor(platform::TColor(RMReadInt32(stream)));
    control_->SetEnabled(RMReadBoolean(stream));
    platform::TFont font;
    RMReadFont(stream, font);
    control_->SetFont(&font);
    SetTabOrder(RMReadInt32(stream));
    // Records below version 5 go straight from the tab order to the member's version word. Reading
    // a hint there would swallow that word and shift the rest. ShowHint and Hint then keep the
    // values they had.
    if (version >= HintVersion) {
        control_->SetShowHint(RMReadBoolean(stream));
        control_->SetHint(RMReadString(stream));
    }
    // The member's version word has never changed what follows.
    RMReadWord(stream);
    LoadControl(stream);
}

void TRMCustomControl::SaveToStream(platform::TStream& stream)
{
    TRMDialogComponent::SaveToStream(stream);
    RMWriteWord(stream, CommonRecordVersion);
    RMWriteInt32(stream, qint32(control_->Color()));
    RMWriteBoolean(stream, control_->Enabled());
    RMWriteFont(stream, *control_->Font());
    RMWriteInt32(stream, TabOrder());
    RMWriteBoolean(stream, control_->ShowHint());
    RMWriteString(stream, control_->Hint());
    // LoadFromStream reads this word and ignores it, but it must still be written to keep the
    // member's fields in place.
    RMWriteWord(stream, 0);
    SaveControl(stream);
}

} // namespace zivurozuzidev
