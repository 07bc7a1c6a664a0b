/*
 * Makes the dialog controls known to the designer's palette and to the global script adapter.
 * RMRegisterDialogControls walks two entry tables for the palette, then adds the script classes
 * and the indexed Checked property, which one template supplies for both the platform's check-list
 * box and the report object around it. A flag shared by the two public functions turns a repeated
 * registration, or an unregistration without a registration, into a call that does nothing. The
 * flag is a plain bool, so the calls belong on one thread.
 */
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/objects/dialog_controls/dialog_controls.h"
#include "zivurozuzidev/script/adapter_members.h"
#include "zivurozuzidev/script/library_adapters.h"

namespace zivurozuzidev {

namespace {

using namespace adapter_members;

struct TPaletteEntry {
    // Used twice: registration passes the pointer on, and RMUnregisterDialogControls takes the
    // ClassName from it to find the class again.
    const TRMViewClass* classRef;
    const char* bitmap;
    int hint;
};

// The dialog palette's own controls.
std::vector<TPaletteEntry> PaletteEntries()
{
    // Registered one by one in this order. Unregistering builds the table anew, so it must give
    // the same classes on each call.
    return {
        {RMViewClass<TRMLabelControl>(), "RM_LABELCONTROL", 47450},
        {RMViewClass<TRMEditControl>(), "RM_EDITCONTROL", 47451},
        {RMViewClass<TRMMemoControl>(), "RM_MEMOCONTROL", 47452},
        {RMViewClass<TRMButtonControl>(), "RM_BUTTONCONTROL", 47453},
        {RMViewClass<TRMCheckBoxControl>(), "RM_CHECKBOXCONTROL", 47454},
        {RMViewClass<TRMRadioButtonControl>(), "RM_RADIOBUTTONCONTROL", 47455},
        {RMViewClass<TRMListBoxControl>(), "RM_LISTBOXCONTROL", 47456},
        {RMViewClass<TRMComboBoxControl>(), "RM_COMBOBOXCONTROL", 47457},
        {RMViewClass<TRMPanelControl>(), "RM_PanelControl", 45946},
        {RMViewClass<TRMGroupBoxControl>(), "RM_GroupBoxControl", 45947},
    };
}

// The controls of the "DialogPage Additional" group.
std::vector<TPaletteEntry> GroupEntries()
{
    // Unlike the table above, this one is registered with a single call for the whole group.
    return {
        {RMViewClass<TRMMaskEditControl>(), "RM_MASKEDITCONTROL", 45948},
        {RMViewClass<TRMCheckListBoxControl>(), "RM_CHECKLISTBOXCONTROL", 47459},
        {RMViewClass<TRMDateEditControl>(), "RM_DATEEDITCONTROL", 47458},
        {RMViewClass<TRMImageControl>(), "RM_IMAGECONTROL", 45949},
        {RMViewClass<TRMBevelControl>(), "RM_BevelControl", 45950},
        {RMViewClass<TRMSpeedButtonControl>(), "RM_SpeedButtonControl", 45951},
        {RMViewClass<TRMBitBtnControl>(), "RM_BitbtnControl", 45952},
    };
}

// The classes scripts name under "RM_DialogCtls"; the mask edit and the
// combo box are left to their published properties.
const platform::TClassInfo* const kScriptClasses[] = {
    &TRMCustomControl::StaticClassInfo(),      &TRMLabelControl::StaticClassInfo(),
    &TRMEditControl::StaticClassInfo(),        &TRMMemoControl::StaticClassInfo(),
    &TRMButtonControl::StaticClassInfo(),      &TRMCheckBoxControl::StaticClassInfo(),
    &TRMRadioButtonControl::StaticClassInfo(), &TRMListBoxControl::StaticClassInfo(),
    &TRMDateEditControl::StaticClassInfo(),    &TRMCheckListBoxControl::StaticClassInfo(),
    &TRMPanelControl::StaticClassInfo(),       &TRMGroupBoxControl::StaticClassInfo(),
    &TRMImageControl::StaticClassInfo(),       &TRMBevelControl::StaticClassInfo(),
    &TRMSpeedButtonControl::StaticClassInfo(), &TRMBitBtnControl::StaticClassInfo(),
};

// Checked[i] of a check-list box, on the platform class and on the object.
template <class T, platform::TCheckListBox* (*List)(T&)>
std::vector<Member> CheckedMembers()
{
    // List turns the script's object into the check-list box, which lets one pair of members serve
    // two classes. The item index is argument 0 for reading and writing; a write gets the new mark
    // separately, as v.
    return {
        IndexedRead("Checked", 1, [](Variant& r, Args& a) { r = Variant(List(Self<T>(a))->Checked(Int(a, 0))); }),
        {Kind::Set, "Checked", 1, {1}, 0, {},
         [](const Variant& v, Args& a) { List(Self<T>(a))->SetChecked(Int(a, 0), Bool(v)); }},
    };
}

// The conversion for the case where the script's object already is the list.
platform::TCheckListBox* Itself(platform::TCheckListBox& list)
{
    return &list;
}

platform::TCheckListBox* ListOf(TRMCheckListBoxControl& control)
{
    return control.CheckListBox();
}

// Set by registering and cleared by unregistering, so the palette entries can be registered again
// afterwards.
bool registered = false;

} // namespace

const platform::TClassInfo& TRMDialogControls::StaticClassInfo()
{
    // The empty list publishes nothing beyond what TComponent has.
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMDialogControls>(
        QStringLiteral("TRMDialogControls"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

void RMRegisterDialogControls()
{
    if (registered)
        return;
    // Set before the work starts, so a nested call made while registering returns at once.
    registered = true;
    for (const TPaletteEntry& entry : PaletteEntries())
        RMRegisterControl(entry.classRef, QString::fromLatin1(entry.bitmap), entry.hint);
    // Equal positions in the three lists describe one control, so they are filled in the same loop
    // and must stay equally long.
    std::vector<int> hints;
    QStringList bitmaps;
    std::vector<const TRMViewClass*> classes;
    for (const TPaletteEntry& entry : GroupEntries()) {
        hints.push_back(entry.hint);
        bitmaps.push_back(QString::fromLatin1(entry.bitmap));
        classes.push_back(entry.classRef);
    }
    RMRegisterCategoryObjects(QStringLiteral("DialogPage Additional"), QStringLiteral("RM_OtherComponent"), true,
                              hints, bitmaps, classes);

    // A class is added before RegisterAll attaches members to it. This holds for the platform list
    // here and for TRMCheckListBoxControl, which the loop over kScriptClasses adds before its
    // Checked members follow.
    TZsInterpreterAdapter& adapter = ZsGlobalAdapter();
    const platform::TClassInfo& checkList = platform::TCheckListBox::StaticClassInfo();
    adapter.AddClass(QStringLiteral("CheckLst"), checkList, QStringLiteral("TCheckListBox"));
    RegisterAll(adapter, checkList, {Read("Create", 1, CreateComponent<platform::TCheckListBox>)});
    RegisterAll(adapter, checkList, CheckedMembers<platform::TCheckListBox, &Itself>());
    // TRMCustomControl stands first in the table, ahead of the classes derived from it. Script
    // names are the class names themselves.
    for (const platform::TClassInfo* info : kScriptClasses)
        adapter.AddClass(QStringLiteral("RM_DialogCtls"), *info, info->ClassName());
    RegisterAll(adapter, TRMCheckListBoxControl::StaticClassInfo(),
                CheckedMembers<TRMCheckListBoxControl, &ListOf>());
    platform::RegisterClass(checkList);
    zsControlAdaptersStartup();
}

void RMUnregisterDialogControls()
{
    // Without an earlier registration there is nothing to take back.
    if (!registered)
        return;
    registered = false;
    // The script adapter's entries go with the adapter at the core's shut-down.
    for (const auto& entries : {PaletteEntries(), GroupEntries()})
        for (const TPaletteEntry& entry : entries)
            RMUnregisterClass(entry.classRef->ClassName);
}

} // namespace zivurozuzidev
