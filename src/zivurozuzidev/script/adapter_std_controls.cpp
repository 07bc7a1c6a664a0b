/*
 * Makes the platform's standard controls usable from scripts as the StdCtrls unit. Member tables
 * pair each script name with a function that takes the target control from the call through Self,
 * converts the arguments and puts any result in a Variant. ZsRegisterStdCtrlsAdapter hands these
 * tables to the adapter class by class, with the constants in between, then adds the event
 * handlers and the classes for streaming. Events run the other way: a handler takes the platform's
 * arguments, passes them to the script procedure and, for measuring and scrolling, copies the
 * changed number back.
 */
#include "zivurozuzidev/script/adapter_controls.h"

#include "platform/runtime/string_list.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/script/adapter_members.h"
#include "zivurozuzidev/script/adapter_windows.h"

#include <memory>

// The StdCtrls unit: the standard controls with their constructors and
// members, the constants of their styles and states, and the owner-draw and
// scroll events.
namespace zivurozuzidev {

using platform::TButton;
using platform::TCustomComboBox;
using platform::TCustomEdit;
using platform::TCustomListBox;
using platform::TCustomMemo;
using platform::TScrollBar;

namespace {

using namespace adapter_members;

const QString kUnit = QStringLiteral("StdCtrls");

// The classes that have their constructor alone.
template <class C>
std::vector<Member> Constructor()
{
    // The list is built anew on each call and dies when the registering statement ends, unlike the
    // static tables below. Registration must therefore copy what it needs and keep no pointer into
    // it.
    return {Read("Create", 1, CreateComponent<C>)};
}

// Like the other named tables, this one is a function-local static: C++ builds it once, on the
// first call, and later calls return a reference to the same vector.
const std::vector<Member>& CustomLabelMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<platform::TCustomLabel>),
        Read("Canvas", 0, [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<platform::TCustomLabel>(a).Canvas()); }),
    };
    return members;
}

// A property that can be read and set takes two entries under one name: a Read with no parameters,
// and a Write whose new value arrives as v and not in a.Values. Methods are Read entries too, and
// those without a result leave r untouched.
const std::vector<Member>& CustomEditMembers()
{
    // GetSelTextBuf marks its first parameter with ztfVarParam because the text goes out through
    // that argument as well as through the result, which is why TextToBuffer gets both r and a.
    // SetSelTextBuf goes the other way and turns its single buffer argument into text.
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TCustomEdit>),
        Read("Clear", 0, [](Variant&, Args& a) { Self<TCustomEdit>(a).Clear(); }),
        Read("ClearSelection", 0, [](Variant&, Args& a) { Self<TCustomEdit>(a).ClearSelection(); }),
        Read("CopyToClipboard", 0, [](Variant&, Args& a) { Self<TCustomEdit>(a).CopyToClipboard(); }),
        Read("CutToClipboard", 0, [](Variant&, Args& a) { Self<TCustomEdit>(a).CutToClipboard(); }),
        Read("PasteFromClipboard", 0, [](Variant&, Args& a) { Self<TCustomEdit>(a).PasteFromClipboard(); }),
        Read("SelectAll", 0, [](Variant&, Args& a) { Self<TCustomEdit>(a).SelectAll(); }),
        Read("GetSelTextBuf", {ztfVarParam, 0},
             [](Variant& r, Args& a) { TextToBuffer(Self<TCustomEdit>(a).SelText(), r, a); }),
        Read("SetSelTextBuf", 1, [](Variant&, Args& a) { Self<TCustomEdit>(a).SetSelText(BufferText(a.Values[0])); }),
        Read("Modified", 0, [](Variant& r, Args& a) { r = Variant(Self<TCustomEdit>(a).Modified()); }),
        Write("Modified", [](const Variant& v, Args& a) { Self<TCustomEdit>(a).SetModified(Bool(v)); }),
        Read("SelLength", 0, [](Variant& r, Args& a) { r = Variant(Self<TCustomEdit>(a).SelLength()); }),
        Write("SelLength", [](const Variant& v, Args& a) { Self<TCustomEdit>(a).SetSelLength(v.AsInteger()); }),
        Read("SelStart", 0, [](Variant& r, Args& a) { r = Variant(Self<TCustomEdit>(a).SelStart()); }),
        Write("SelStart", [](const Variant& v, Args& a) { Self<TCustomEdit>(a).SetSelStart(v.AsInteger()); }),
        Read("SelText", 0, [](Variant& r, Args& a) { r = TextResult(Self<TCustomEdit>(a).SelText()); }),
        Write("SelText", [](const Variant& v, Args& a) { Self<TCustomEdit>(a).SetSelText(platform::VarToStr(v)); }),
    };
    return members;
}

// Holds no selection or clipboard entries; those are in CustomEditMembers. A whole new value for
// Lines passes through CastOrNil, so SetLines works with a TStrings pointer and not with the
// script's Variant.
const std::vector<Member>& CustomMemoMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TCustomMemo>),
        Read("Lines", 0, [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TCustomMemo>(a).Lines()); }),
        Write("Lines",
              [](const Variant& v, Args& a) { Self<TCustomMemo>(a).SetLines(CastOrNil<platform::TStrings>(v)); }),
    };
    return members;
}

// The selection entries repeat names from CustomEditMembers, but each function fixes its class in
// Self. An entry moved between the tables needs that type changed too, or it would treat the
// control as the wrong class.
const std::vector<Member>& CustomComboBoxMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TCustomComboBox>),
        Read("Clear", 0, [](Variant&, Args& a) { Self<TCustomComboBox>(a).Clear(); }),
        Read("SelectAll", 0, [](Variant&, Args& a) { Self<TCustomComboBox>(a).SelectAll(); }),
        Read("Canvas", 0, [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TCustomComboBox>(a).Canvas()); }),
        Read("DroppedDown", 0, [](Variant& r, Args& a) { r = Variant(Self<TCustomComboBox>(a).DroppedDown()); }),
        Write("DroppedDown", [](const Variant& v, Args& a) { Self<TCustomComboBox>(a).SetDroppedDown(Bool(v)); }),
        Read("Items", 0, [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TCustomComboBox>(a).Items()); }),
        Write("Items",
              [](const Variant& v, Args& a) { Self<TCustomComboBox>(a).SetItems(CastOrNil<platform::TStrings>(v)); }),
        Read("ItemIndex", 0, [](Variant& r, Args& a) { r = Variant(Self<TCustomComboBox>(a).ItemIndex()); }),
        Write("ItemIndex", [](const Variant& v, Args& a) { Self<TCustomComboBox>(a).SetItemIndex(v.AsInteger()); }),
        Read("SelLength", 0, [](Variant& r, Args& a) { r = Variant(Self<TCustomComboBox>(a).SelLength()); }),
        Write("SelLength", [](const Variant& v, Args& a) { Self<TCustomComboBox>(a).SetSelLength(v.AsInteger()); }),
        Read("SelStart", 0, [](Variant& r, Args& a) { r = Variant(Self<TCustomComboBox>(a).SelStart()); }),
        Write("SelStart", [](const Variant& v, Args& a) { Self<TCustomComboBox>(a).SetSelStart(v.AsInteger()); }),
        Read("SelText", 0, [](Variant& r, Args& a) { r = TextResult(Self<TCustomComboBox>(a).SelText()); }),
        Write("SelText",
              [](const Variant& v, Args& a) { Self<TCustomComboBox>(a).SetSelText(platform::VarToStr(v)); }),
    };
    return members;
}

const std::vector<Member>& ButtonMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TButton>),
        Read("Click", 0, [](Variant&, Args& a) { Self<TButton>(a).Click(); }),
    };
    return members;
}

// Index arguments are read with Int(a, 0), so positions count from the first script argument. For
// Selected[i] := v, the index i is argument 0 while v arrives separately.
const std::vector<Member>& CustomListBoxMembers()
{
    // Held as a Get, the function type that IndexedRead is given below. It matters only while the
    // static table is being built; later calls make this local and drop it unused.
    const Get selected = [](Variant& r, Args& a) { r = Variant(Self<TCustomListBox>(a).Selected(Int(a, 0))); };
    // The setter of Selected is written as a full Member because the Write helper, as used here,
    // takes just a name and a function, with no place for the index parameter.
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TCustomListBox>),
        Read("Clear", 0, [](Variant&, Args& a) { Self<TCustomListBox>(a).Clear(); }),
        Read("ItemAtPos", 2,
             [](Variant& r, Args& a) {
                 // The script's point is a Variant and must be unpacked before the call; the
                 // second argument is the platform's flag, read as a boolean.
                 r = Variant(Self<TCustomListBox>(a).ItemAtPos(ZsVariantToPoint(a.Values[0]), Bool(a.Values[1])));
             }),
        Read("ItemRect", 1,
             [](Variant& r, Args& a) { r = ZsRectToVariant(Self<TCustomListBox>(a).ItemRect(Int(a, 0))); }),
        Read("Canvas", 0, [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TCustomListBox>(a).Canvas()); }),
        Read("Items", 0, [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TCustomListBox>(a).Items()); }),
        Write("Items",
              [](const Variant& v, Args& a) { Self<TCustomListBox>(a).SetItems(CastOrNil<platform::TStrings>(v)); }),
        Read("ItemIndex", 0, [](Variant& r, Args& a) { r = Variant(Self<TCustomListBox>(a).ItemIndex()); }),
        Write("ItemIndex", [](const Variant& v, Args& a) { Self<TCustomListBox>(a).SetItemIndex(v.AsInteger()); }),
        Read("SelCount", 0, [](Variant& r, Args& a) { r = Variant(Self<TCustomListBox>(a).SelCount()); }),
        // Scripts write Selected[i]: the interpreter reads an index in
        // brackets only through an indexed entry, and reads the property
        // before an indexed write, which a plain reader with its index
        // would refuse.
        IndexedRead("Selected", 1, selected),
        {Kind::Set, "Selected", 1, {1}, 0, {},
         [](const Variant& v, Args& a) { Self<TCustomListBox>(a).SetSelected(Int(a, 0), Bool(v)); }},
        Read("TopIndex", 0, [](Variant& r, Args& a) { r = Variant(Self<TCustomListBox>(a).TopIndex()); }),
        Write("TopIndex", [](const Variant& v, Args& a) { Self<TCustomListBox>(a).SetTopIndex(v.AsInteger()); }),
    };
    return members;
}

const std::vector<Member>& ScrollBarMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TScrollBar>),
        Read("SetParams", 3,
             [](Variant&, Args& a) { Self<TScrollBar>(a).SetParams(Int(a, 0), Int(a, 1), Int(a, 2)); }),
    };
    return members;
}

// In this and the tables that follow, a script sees each name as its plain number. The numbers are
// written out, so reordering entries changes nothing, while editing a number changes what existing
// scripts pass to the controls.
const Constant kTextLayouts[] = {{"tlTop", 0}, {"tlCenter", 1}, {"tlBottom", 2}};
const Constant kCharCases[] = {{"ecNormal", 0}, {"ecUpperCase", 1}, {"ecLowerCase", 2}};
const Constant kScrollStyles[] = {{"ssNone", 0}, {"ssHorizontal", 1}, {"ssVertical", 2}, {"ssBoth", 3}};
// Two separate groups share this table and both count from zero, so csDropDown and odSelected are
// both 0. The od names go with the state that DrawItemEvent passes as a set; the cs names are
// single choices.
const Constant kComboStylesAndDrawStates[] = {
    {"csDropDown", 0}, {"csSimple", 1}, {"csDropDownList", 2}, {"csOwnerDrawFixed", 3}, {"csOwnerDrawVariable", 4},
    {"odSelected", 0}, {"odGrayed", 1}, {"odDisabled", 2},     {"odChecked", 3},        {"odFocused", 4},
};
const Constant kCheckBoxStates[] = {{"cbUnchecked", 0}, {"cbChecked", 1}, {"cbGrayed", 2}};
const Constant kListBoxStyles[] = {{"lbStandard", 0}, {"lbOwnerDrawFixed", 1}, {"lbOwnerDrawVariable", 2}};
// These numbers are what a scroll procedure compares its code argument with; scEndScroll, 8, is
// the last.
const Constant kScrollCodes[] = {
    {"scLineUp", 0},   {"scLineDown", 1}, {"scPageUp", 2},  {"scPageDown", 3},  {"scPosition", 4},
    {"scTrack", 5},    {"scTop", 6},      {"scBottom", 7},  {"scEndScroll", 8},
};
const Constant kStaticBorders[] = {{"sbsNone", 0}, {"sbsSingle", 1}, {"sbsSunken", 2}};

// The script name comes from the class info itself, so it follows ClassName() and isn't repeated
// here. The same class info is the key for the members, which are added straight after the class.
void AddClass(TZsInterpreterAdapter& a, const platform::TClassInfo& c, const std::vector<Member>& members)
{
    a.AddClass(kUnit, c, c.ClassName());
    RegisterAll(a, c, members);
}

// The final value a procedure left in a var argument, as an integer; the
// argument keeps the platform's value when it does not convert.
void IntegerBack(std::vector<Variant>& args, size_t index, const TZsInterpreterArgs& after)
{
    // Only args is checked for length. The index must also lie within the list given to
    // CallScriptFunction; both callers pass three values and use index 2.
    if (index < args.size())
        args[index] = Variant(after.Values[index].AsInteger());
}

} // namespace

// Script procedures take no record parameters, so the item's box reaches
// them as the array [Left, Top, Right, Bottom] the platform gives.
Variant TZsInterpreterStdCtrlsEvent::DrawItemEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    // Nothing is copied back from this after, since drawing changes none of its arguments. The
    // at() calls throw std::out_of_range if the platform gives fewer than four arguments.
    TZsInterpreterArgs after;
    event.CallScriptFunction(&after, {args.at(0), args.at(1), args.at(2), ZsSetToVariant(args.at(3).AsInteger())});
    return Variant();
}

Variant TZsInterpreterStdCtrlsEvent::MeasureItemEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    // The third argument is the one a script may change. If the procedure sets it from 16 to 24,
    // after.Values[2] holds 24 and IntegerBack stores that in args[2], where the caller finds it.
    TZsInterpreterArgs after;
    event.CallScriptFunction(&after, {args.at(0), args.at(1), args.at(2)});
    IntegerBack(args, 2, after);
    return Variant();
}

// The second argument is wrapped by ZsSetToVariant before the script sees it. The third is handed
// back as in MeasureItemEvent, so a script can alter the position the platform goes on with.
Variant TZsInterpreterStdCtrlsEvent::ScrollEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    TZsInterpreterArgs after;
    event.CallScriptFunction(&after, {args.at(0), ZsSetToVariant(args.at(1).AsInteger()), args.at(2)});
    IntegerBack(args, 2, after);
    return Variant();
}

// A new control has to be added in two places: an AddClass call, which gives scripts its name and
// members, and the RegisterClasses list at the end, which lets forms create it. Both now name the
// same eighteen classes.
void ZsRegisterStdCtrlsAdapter(TZsInterpreterAdapter& a)
{
    using namespace platform;
    // The helper AddClass is called here, not the adapter's own method of that name; the helper
    // supplies the unit and registers the members as well.
    AddClass(a, TGroupBox::StaticClassInfo(), Constructor<TGroupBox>());
    AddConstants(a, kUnit, kTextLayouts);
    AddClass(a, TCustomLabel::StaticClassInfo(), CustomLabelMembers());
    AddClass(a, TLabel::StaticClassInfo(), Constructor<TLabel>());
    AddConstants(a, kUnit, kCharCases);
    AddClass(a, TCustomEdit::StaticClassInfo(), CustomEditMembers());
    AddClass(a, TEdit::StaticClassInfo(), Constructor<TEdit>());
    AddConstants(a, kUnit, kScrollStyles);
    AddClass(a, TCustomMemo::StaticClassInfo(), CustomMemoMembers());
    AddClass(a, TMemo::StaticClassInfo(), Constructor<TMemo>());
    AddConstants(a, kUnit, kComboStylesAndDrawStates);
    AddClass(a, TCustomComboBox::StaticClassInfo(), CustomComboBoxMembers());
    AddClass(a, TComboBox::StaticClassInfo(), Constructor<TComboBox>());
    AddClass(a, TButton::StaticClassInfo(), ButtonMembers());
    AddConstants(a, kUnit, kCheckBoxStates);
    AddClass(a, TCustomCheckBox::StaticClassInfo(), Constructor<TCustomCheckBox>());
    AddClass(a, TCheckBox::StaticClassInfo(), Constructor<TCheckBox>());
    AddClass(a, TRadioButton::StaticClassInfo(), Constructor<TRadioButton>());
    AddConstants(a, kUnit, kListBoxStyles);
    AddClass(a, TCustomListBox::StaticClassInfo(), CustomListBoxMembers());
    AddClass(a, TListBox::StaticClassInfo(), Constructor<TListBox>());
    AddConstants(a, kUnit, kScrollCodes);
    AddClass(a, TScrollBar::StaticClassInfo(), ScrollBarMembers());
    AddConstants(a, kUnit, kStaticBorders);
    AddClass(a, TCustomStaticText::StaticClassInfo(), Constructor<TCustomStaticText>());
    AddClass(a, TStaticText::StaticClassInfo(), Constructor<TStaticText>());
    // Handlers are found by the name of the event type, so this text must match the type name
    // exactly. Each entry joins that name to the event class and to the function that translates
    // the arguments.
    a.AddHandler(kUnit, QStringLiteral("TDrawItemEvent"), ZsEventClassOf<TZsInterpreterStdCtrlsEvent>(),
                 &TZsInterpreterStdCtrlsEvent::DrawItemEvent);
    a.AddHandler(kUnit, QStringLiteral("TMeasureItemEvent"), ZsEventClassOf<TZsInterpreterStdCtrlsEvent>(),
                 &TZsInterpreterStdCtrlsEvent::MeasureItemEvent);
    a.AddHandler(kUnit, QStringLiteral("TScrollEvent"), ZsEventClassOf<TZsInterpreterStdCtrlsEvent>(),
                 &TZsInterpreterStdCtrlsEvent::ScrollEvent);
    // Streamed forms make these by name.
    RegisterClasses({&TGroupBox::StaticClassInfo(), &TCustomLabel::StaticClassInfo(), &TLabel::StaticClassInfo(),
                     &TCustomEdit::StaticClassInfo(), &TEdit::StaticClassInfo(), &TCustomMemo::StaticClassInfo(),
                     &TMemo::StaticClassInfo(), &TCustomComboBox::StaticClassInfo(), &TComboBox::StaticClassInfo(),
                     &TButton::StaticClassInfo(), &TCustomCheckBox::StaticClassInfo(), &TCheckBox::StaticClassInfo(),
                     &TRadioButton::StaticClassInfo(), &TCustomListBox::StaticClassInfo(),
                     &TListBox::StaticClassInfo(), &TScrollBar::StaticClassInfo(),
                     &TCustomStaticText::StaticClassInfo(), &TStaticText::StaticClassInfo()});
}

} // namespace zivurozuzidev
