/*
 * Gives report scripts the dialog controls, and enters that module in the script engine's list.
 * The constructor registers the control classes with a script and adds the list members that need
 * hand-written access, passing this object's handlers for them. Those handlers tell members apart
 * by class and by upper-case name, then forward to the platform list box behind the control. Two
 * process-wide flags let the module be withdrawn and enrolled again without a second list entry.
 */
#include "vizadivive/engine/dialog_controls_module.h"

#include "vizadivive/engine/dialog_controls.h"
#include "vizadivive/script/module_support.h"
#include "vizadivive/script/script_classes.h"

namespace vizadivive {

using platform::TClassInfo;
using platform::TObject;

TfrxDialogControlsModule::TfrxDialogControlsModule(TfsScript* AScript) : TfsRTTIModule(AScript)
{
    TfsScript* s = AScript;
    const auto [call, read, write] =
        fsModuleHandlers(this, &TfrxDialogControlsModule::DispatchCall, &TfrxDialogControlsModule::ReadProp,
                         &TfrxDialogControlsModule::WriteProp);
    const TClassInfo* controls[] = {
        &TfrxLabelControl::StaticClassInfo(),        &TfrxEditControl::StaticClassInfo(),
        &TfrxMemoControl::StaticClassInfo(),         &TfrxButtonControl::StaticClassInfo(),
        &TfrxCheckBoxControl::StaticClassInfo(),     &TfrxRadioButtonControl::StaticClassInfo(),
        &TfrxListBoxControl::StaticClassInfo(),      &TfrxComboBoxControl::StaticClassInfo(),
        &TfrxDateEditControl::StaticClassInfo(),     &TfrxImageControl::StaticClassInfo(),
        &TfrxBevelControl::StaticClassInfo(),        &TfrxPanelControl::StaticClassInfo(),
        &TfrxGroupBoxControl::StaticClassInfo(),     &TfrxBitBtnControl::StaticClassInfo(),
        &TfrxSpeedButtonControl::StaticClassInfo(),  &TfrxMaskEditControl::StaticClassInfo(),
        &TfrxCheckListBoxControl::StaticClassInfo(),
    };
    for (const TClassInfo* info : controls) {
        // A null result means there is no class variable to extend, so the loop moves on to the
        // next control.
        TfsClassVariable* c = s->AddClass(*info, QStringLiteral("TfrxDialogControl"));
        if (c == nullptr)
            continue;
        // A member added here also needs a branch in the matching handler; without one, reads give
        // 0 and writes do nothing.
        if (info == &TfrxListBoxControl::StaticClassInfo()) {
            c->AddProperty(QStringLiteral("ItemIndex"), QStringLiteral("Integer"), read, write);
        } else if (info == &TfrxCheckListBoxControl::StaticClassInfo()) {
            c->AddIndexProperty(QStringLiteral("Checked"), QStringLiteral("Integer"), QStringLiteral("Boolean"), call);
            c->AddIndexProperty(QStringLiteral("State"), QStringLiteral("Integer"), QStringLiteral("TCheckBoxState"),
                                call);
            c->AddProperty(QStringLiteral("ItemIndex"), QStringLiteral("Integer"), read, write);
        }
    }
}

// Serves the indexed members. Setting Checked[2] to True arrives as CHECKED.SET with 2 in
// parameter 0 and True in parameter 1; a getter uses parameter 0 alone.
Variant TfrxDialogControlsModule::DispatchCall(TObject* Instance, const TClassInfo* ClassType,
                                               const QString& MethodName, TfsMethodHelper* Caller)
{
    const QString& m = MethodName;
    const auto is = [&m](const char* name) { return m == QLatin1String(name); };
    // Class infos are compared by address, so another class leaves here before the instance is
    // cast or a parameter is read.
    if (ClassType != &TfrxCheckListBoxControl::StaticClassInfo())
        return Variant(0);
    platform::TCheckListBox& list = *fsSelf<TfrxCheckListBoxControl>(Instance, m).CheckListBox();
    const int index = Caller->Params(0).AsInteger();
    if (is("CHECKED.GET"))
        return Variant(list.Checked(index));
    if (is("CHECKED.SET"))
        list.SetChecked(index, Caller->Params(1).AsBoolean());
    else if (is("STATE.GET"))
        return Variant(int(list.State(index)));
    else if (is("STATE.SET"))
        list.SetState(index, platform::TCheckBoxState(Caller->Params(1).AsInteger()));
    // Setters end here too, as does an unknown name; the 0 carries no meaning for them.
    return Variant(0);
}

Variant TfrxDialogControlsModule::ReadProp(TObject* Instance, const TClassInfo* ClassType, const QString& PropName)
{
    if (PropName != QLatin1String("ITEMINDEX"))
        return Variant(0);
    if (ClassType == &TfrxListBoxControl::StaticClassInfo())
        return Variant(fsSelf<TfrxListBoxControl>(Instance, PropName).ListBox()->ItemIndex());
    if (ClassType == &TfrxCheckListBoxControl::StaticClassInfo())
        return Variant(fsSelf<TfrxCheckListBoxControl>(Instance, PropName).CheckListBox()->ItemIndex());
    return Variant(0);
}

// Mirrors ReadProp: an unmatched name or class leaves the control untouched.
void TfrxDialogControlsModule::WriteProp(TObject* Instance, const TClassInfo* ClassType, const QString& PropName,
                                         const Variant& Value)
{
    if (PropName != QLatin1String("ITEMINDEX"))
        return;
    if (ClassType == &TfrxListBoxControl::StaticClassInfo())
        fsSelf<TfrxListBoxControl>(Instance, PropName).ListBox()->SetItemIndex(Value.AsInteger());
    else if (ClassType == &TfrxCheckListBoxControl::StaticClassInfo())
        fsSelf<TfrxCheckListBoxControl>(Instance, PropName).CheckListBox()->SetItemIndex(Value.AsInteger());
}

namespace {

bool& Enrolled()
{
    static bool enrolled = false;
    return enrolled;
}

} // namespace

void frxEnrolDialogControlsModule()
{
    static bool listed = false;
    // Set before the early return, so enrolling after a withdrawal revives the entry already in
    // the list.
    Enrolled() = true;
    std::vector<TfsRTTIModuleClass>* modules = fsRegisteredRTTIModules();
    // With no list yet, listed stays false and a later call can still append.
    if (listed || modules == nullptr)
        return;
    listed = true;
    modules->push_back([](TfsScript* script) -> std::unique_ptr<TfsRTTIModule> {
        // Tested when a script's module is made, not when the entry is added, so a change of the
        // flag affects modules made afterwards.
        if (Enrolled())
            return std::make_unique<TfrxDialogControlsModule>(script);
        return std::make_unique<TfsRTTIModule>(script);
    });
}

// The list entry stays; its factory now yields the plain base module. Modules already built keep
// their registrations.
void frxWithdrawDialogControlsModule()
{
    Enrolled() = false;
}

} // namespace vizadivive
