/*
 * Ties script-visible names to small handlers and hands them to the interpreter adapter passed to
 * ZsRegisterDialogsAdapter, the one function here visible outside. Class tables pair readers,
 * which fill a result Variant, with writers, which take the assigned Variant; both reach the
 * dialog through Self, while the free functions read their arguments by position from Args. The
 * tables are function-local statics, built on first use and constant from then on. Option sets are
 * masked, and a message type, font device or print range is checked before its cast to an
 * enumeration. Registration ends by making the creatable dialog classes known for form streaming.
 */
#include "zivurozuzidev/script/library_adapters.h"

#include "platform/graphics/font.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/forms.h"
#include "zivurozuzidev/script/adapter_members.h"
#include "zivurozuzidev/script/adapter_windows.h"

// The Dialogs unit: the common dialogs, the message and input boxes. Every
// box goes through the platform's prompt service; file names the user
// chooses are texts the scripts read, never opened here.
namespace zivurozuzidev {

using platform::TColorDialog;
using platform::TCommonDialog;
using platform::TFindDialog;
using platform::TFontDialog;
using platform::TOpenDialog;
using platform::TPrintDialog;
using platform::TReplaceDialog;

namespace {

using namespace adapter_members;

// Classes, constants and functions below are all registered under this one name.
const QString kUnit = QStringLiteral("Dialogs");

// Option sets keep the width of their field: the bits above it are cut.
template <class D, quint32 Mask>
Member OptionsRead()
{
    // Mask is a template argument, so the lambda can use it without a capture. The cast to qint32
    // keeps the bit pattern: with the full 32-bit mask of TOpenDialog, a set bit 31 reads as a
    // negative number but is still the same set.
    return Read("Options", 0, [](Variant& r, Args& a) { r = ZsSetToVariant(qint32(Self<D>(a).Options() & Mask)); });
}
// Cuts the incoming set before the setter sees it, without an error. With the mask 0xFF of
// TColorDialog, a set of 0x204 is stored as 0x004.
template <class D, quint32 Mask>
Member OptionsWrite()
{
    return Write("Options",
                 [](const Variant& v, Args& a) { Self<D>(a).SetOptions(quint32(ZsVariantToSet(v)) & Mask); });
}

// Registered as a reader without arguments, so naming it in a script runs the dialog and the value
// of the expression is what Execute returned.
template <class D>
Member Execute()
{
    return Read("Execute", 0, [](Variant& r, Args& a) { r = Variant(Self<D>(a).Execute()); });
}

// Expands to two table entries separated by a comma, so one use inside an initializer list gives
// both the reader and the writer. Name serves three times: as the script name, as the getter, and
// after Set as the setter. STRING_PROPERTY(TOpenDialog, Title) therefore needs both Title() and
// SetTitle() in the class.
#define STRING_PROPERTY(Class, Name)                                                                                   \
    Read(#Name, 0, [](Variant& r, Args& a) { r = TextResult(Self<Class>(a).Name()); }),                                \
        Write(#Name, [](const Variant& v, Args& a) { Self<Class>(a).Set##Name(platform::VarToStr(v)); })
// The cast lets the getter return another integral type. The writer passes the converted integer
// straight on, so a property with a closed range of values has a handwritten writer instead, as
// PrintRange and Device do.
#define INT_PROPERTY(Class, Name)                                                                                      \
    Read(#Name, 0, [](Variant& r, Args& a) { r = Variant(int(Self<Class>(a).Name())); }),                              \
        Write(#Name, [](const Variant& v, Args& a) { Self<Class>(a).Set##Name(v.AsInteger()); })
#define BOOL_PROPERTY(Class, Name)                                                                                     \
    Read(#Name, 0, [](Variant& r, Args& a) { r = Variant(Self<Class>(a).Name()); }),                                   \
        Write(#Name, [](const Variant& v, Args& a) { Self<Class>(a).Set##Name(Bool(v)); })

// These entries are listed for the base class and not repeated in the tables of the dialogs
// derived from it. Handle is entered in both directions as refused, so the name is known to
// scripts but gives out no window handle. There is no Create entry here: scripts construct the
// concrete dialogs.
const std::vector<Member>& CommonDialogMembers()
{
    static const std::vector<Member> members = {
        RefusedRead("TCommonDialog", "Handle", 0),
        RefusedWrite("TCommonDialog", "Handle"),
        BOOL_PROPERTY(TCommonDialog, Ctl3D),
        INT_PROPERTY(TCommonDialog, HelpContext),
    };
    return members;
}

// FileEditStyle folds its input instead of raising: 1 stays 1, and any other number, such as 7 or
// -1, becomes 0. Files has a reader and no writer, so a script can't replace the list object,
// while HistoryList can be assigned.
const std::vector<Member>& OpenDialogMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TOpenDialog>),
        Execute<TOpenDialog>(),
        Read("FileEditStyle", 0, [](Variant& r, Args& a) { r = Variant(int(Self<TOpenDialog>(a).FileEditStyle())); }),
        Write("FileEditStyle",
              [](const Variant& v, Args& a) { Self<TOpenDialog>(a).SetFileEditStyle(v.AsInteger() == 1 ? 1 : 0); }),
        Read("Files", 0, [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TOpenDialog>(a).Files()); }),
        Read("HistoryList", 0, [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TOpenDialog>(a).HistoryList()); }),
        Write("HistoryList",
              [](const Variant& v, Args& a) {
                  Self<TOpenDialog>(a).SetHistoryList(CastOrNil<platform::TStrings>(v));
              }),
        STRING_PROPERTY(TOpenDialog, DefaultExt),
        STRING_PROPERTY(TOpenDialog, FileName),
        STRING_PROPERTY(TOpenDialog, Filter),
        INT_PROPERTY(TOpenDialog, FilterIndex),
        STRING_PROPERTY(TOpenDialog, InitialDir),
        OptionsRead<TOpenDialog, 0xFFFFFFFFu>(),
        OptionsWrite<TOpenDialog, 0xFFFFFFFFu>(),
        STRING_PROPERTY(TOpenDialog, Title),
    };
    return members;
}

// The mask leaves eight bits for Options, which covers the five cd constants: the highest,
// cdAnyColor, is element 4 and so bit 0x10.
const std::vector<Member>& ColorDialogMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TColorDialog>),
        Execute<TColorDialog>(),
        INT_PROPERTY(TColorDialog, Color),
        Read("CustomColors", 0,
             [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TColorDialog>(a).CustomColors()); }),
        Write("CustomColors",
              [](const Variant& v, Args& a) {
                  Self<TColorDialog>(a).SetCustomColors(CastOrNil<platform::TStrings>(v));
              }),
        OptionsRead<TColorDialog, 0xFFu>(),
        OptionsWrite<TColorDialog, 0xFFu>(),
    };
    return members;
}

// Options is cut to sixteen bits, exactly the span from fdAnsiOnly at 0 to fdApplyButton at 15. A
// seventeenth option would need a wider mask in both the read and the write entry.
const std::vector<Member>& FontDialogMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TFontDialog>),
        Execute<TFontDialog>(),
        Read("Font", 0, [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TFontDialog>(a).Font()); }),
        Write("Font", [](const Variant& v, Args& a) { Self<TFontDialog>(a).SetFont(CastOrNil<platform::TFont>(v)); }),
        Read("Device", 0, [](Variant& r, Args& a) { r = Variant(int(Self<TFontDialog>(a).Device())); }),
        Write("Device",
              [](const Variant& v, Args& a) {
                  // Kept as an int until it has been checked, so the cast below only ever sees a
                  // value from the enumeration. On a value outside it the exception leaves before
                  // SetDevice runs, and the dialog keeps its former device.
                  const int device = v.AsInteger();
                  if (device < platform::fdScreen || device > platform::fdBoth)
                      throw platform::ERangeError(QStringLiteral("Range check error"));
                  Self<TFontDialog>(a).SetDevice(platform::TFontDialogDevice(device));
              }),
        INT_PROPERTY(TFontDialog, MinFontSize),
        INT_PROPERTY(TFontDialog, MaxFontSize),
        OptionsRead<TFontDialog, 0xFFFFu>(),
        OptionsWrite<TFontDialog, 0xFFFFu>(),
    };
    return members;
}

// Options and PrintRange are separate things: the first is a set, silently cut to eight bits, the
// second a single value that raises when it is out of range.
const std::vector<Member>& PrintDialogMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TPrintDialog>),
        Execute<TPrintDialog>(),
        BOOL_PROPERTY(TPrintDialog, Collate),
        INT_PROPERTY(TPrintDialog, Copies),
        INT_PROPERTY(TPrintDialog, FromPage),
        INT_PROPERTY(TPrintDialog, MinPage),
        INT_PROPERTY(TPrintDialog, MaxPage),
        OptionsRead<TPrintDialog, 0xFFu>(),
        OptionsWrite<TPrintDialog, 0xFFu>(),
        BOOL_PROPERTY(TPrintDialog, PrintToFile),
        Read("PrintRange", 0, [](Variant& r, Args& a) { r = Variant(int(Self<TPrintDialog>(a).PrintRange())); }),
        Write("PrintRange",
              [](const Variant& v, Args& a) {
                  // Both ends are tested, so -1 raises ERangeError just as a number above
                  // prPageNums does, and the stored range stays as it was.
                  const int range = v.AsInteger();
                  if (range < platform::prAllPages || range > platform::prPageNums)
                      throw platform::ERangeError(QStringLiteral("Range check error"));
                  Self<TPrintDialog>(a).SetPrintRange(platform::TPrintRange(range));
              }),
        INT_PROPERTY(TPrintDialog, ToPage),
    };
    return members;
}

// Since Position is read as a fresh point, changing a field of that point doesn't move the dialog.
// A script has to assign a whole point back, or set Left or Top. CloseDialog gives no value and
// leaves the result untouched.
const std::vector<Member>& FindDialogMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TFindDialog>),
        Read("CloseDialog", 0, [](Variant&, Args& a) { Self<TFindDialog>(a).CloseDialog(); }),
        Execute<TFindDialog>(),
        INT_PROPERTY(TFindDialog, Left),
        // A fresh point each time it is read.
        Read("Position", 0, [](Variant& r, Args& a) { r = ZsPointToVariant(Self<TFindDialog>(a).Position()); }),
        Write("Position", [](const Variant& v, Args& a) { Self<TFindDialog>(a).SetPosition(ZsVariantToPoint(v)); }),
        INT_PROPERTY(TFindDialog, Top),
        STRING_PROPERTY(TFindDialog, FindText),
        OptionsRead<TFindDialog, 0xFFFFu>(),
        OptionsWrite<TFindDialog, 0xFFFFu>(),
    };
    return members;
}

#undef STRING_PROPERTY
#undef INT_PROPERTY
#undef BOOL_PROPERTY

// The of numbers are element positions in a set, not bit masks: ofAllowMultiSelect at 6 and
// ofFileMustExist at 9 together make 0x40 + 0x200 = 0x240. Options passes these bits to the dialog
// unchanged, so the positions must agree with the platform's. The two fs entries are plain values
// for FileEditStyle.
const Constant kOpenOptions[] = {
    {"ofReadOnly", 0},          {"ofOverwritePrompt", 1},  {"ofHideReadOnly", 2},      {"ofNoChangeDir", 3},
    {"ofShowHelp", 4},          {"ofNoValidate", 5},       {"ofAllowMultiSelect", 6},  {"ofExtensionDifferent", 7},
    {"ofPathMustExist", 8},     {"ofFileMustExist", 9},    {"ofCreatePrompt", 10},     {"ofShareAware", 11},
    {"ofNoReadOnlyReturn", 12}, {"ofNoTestFileCreate", 13}, {"ofNoNetworkButton", 14}, {"ofNoLongNames", 15},
    {"ofOldStyleDialog", 16},   {"ofNoDereferenceLinks", 17}, {"fsEdit", 0},          {"fsComboBox", 1},
};
// Element positions again: cdFullOpen with cdAnyColor gives 0x01 + 0x10 = 0x11.
const Constant kColorOptions[] = {
    {"cdFullOpen", 0}, {"cdPreventFullOpen", 1}, {"cdShowHelp", 2}, {"cdSolidColor", 3}, {"cdAnyColor", 4},
};
// The last three names are values of Device, not options. Numbers repeat between the two groups,
// so fdPrinter and fdTrueTypeOnly are both 1 and only the property they are assigned to tells them
// apart.
const Constant kFontOptions[] = {
    {"fdAnsiOnly", 0},     {"fdTrueTypeOnly", 1},  {"fdEffects", 2},     {"fdFixedPitchOnly", 3},
    {"fdForceFontExist", 4}, {"fdNoFaceSel", 5},   {"fdNoOEMFonts", 6},  {"fdNoSimulations", 7},
    {"fdNoSizeSel", 8},    {"fdNoStyleSel", 9},    {"fdNoVectorFonts", 10}, {"fdShowHelp", 11},
    {"fdWysiwyg", 12},     {"fdLimitSize", 13},    {"fdScalableOnly", 14}, {"fdApplyButton", 15},
    {"fdScreen", 0},       {"fdPrinter", 1},       {"fdBoth", 2},
};
// The pr names are single values for PrintRange; the po names are elements of the Options set, up
// to bit 5.
const Constant kPrintOptions[] = {
    {"prAllPages", 0}, {"prSelection", 1}, {"prPageNums", 2}, {"poPrintToFile", 0}, {"poPageNums", 1},
    {"poSelection", 2}, {"poWarning", 3},  {"poHelp", 4},     {"poDisablePrintToFile", 5},
};
// The highest element is 12, which fits the sixteen bits kept by the find dialog. frDown with
// frWholeWord gives 0x001 + 0x800 = 0x801.
const Constant kFindOptions[] = {
    {"frDown", 0},           {"frFindNext", 1},      {"frHideMatchCase", 2},   {"frHideWholeWord", 3},
    {"frHideUpDown", 4},     {"frMatchCase", 5},     {"frDisableMatchCase", 6}, {"frDisableUpDown", 7},
    {"frDisableWholeWord", 8}, {"frReplace", 9},     {"frReplaceAll", 10},     {"frWholeWord", 11},
    {"frShowHelp", 12},
};
// Three numberings that must not be mixed: mt is a single value, mb an element of the button set,
// mr a dialog result. The same button differs between the last two: mbYes is 0 when asked for, but
// the answer to compare with is mrYes, 6. The mr numbers jump from 7 to 12, so they can't be
// renumbered in sequence.
const Constant kMessageConstants[] = {
    {"mtWarning", 0}, {"mtError", 1},    {"mtInformation", 2}, {"mtConfirmation", 3}, {"mtCustom", 4},
    {"mbYes", 0},     {"mbNo", 1},       {"mbOK", 2},          {"mbCancel", 3},       {"mbAbort", 4},
    {"mbRetry", 5},   {"mbIgnore", 6},   {"mbAll", 7},         {"mbNoToAll", 8},      {"mbYesToAll", 9},
    {"mbHelp", 10},   {"mrNone", 0},     {"mrOk", 1},          {"mrCancel", 2},       {"mrAbort", 3},
    {"mrRetry", 4},   {"mrIgnore", 5},   {"mrYes", 6},         {"mrNo", 7},           {"mrAll", 12},
    {"mrNoToAll", 13}, {"mrYesToAll", 14},
};

// A message dialog's type, checked; its buttons, a set of at most 11.
platform::TMsgDlgType DialogType(const Variant& v)
{
    // The check runs while the arguments of the platform call are being evaluated, so a type of 5
    // raises ERangeError before a box is created or shown.
    const int type = v.AsInteger();
    if (type < platform::mtWarning || type > platform::mtCustom)
        throw platform::ERangeError(QStringLiteral("Range check error"));
    return platform::TMsgDlgType(type);
}

// Unlike the type, a surplus button is dropped without an error. The mask 0x7FF keeps elements 0
// to 10, mbYes to mbHelp: mbYes with mbNo passes as 0x3, while a lone element 11, 0x800, becomes
// the empty set.
platform::TMsgDlgButtons Buttons(const Variant& v)
{
    return platform::TMsgDlgButtons(quint32(ZsVariantToSet(v)) & 0x7FFu);
}

// A free function as scripts call it. The count must cover the highest argument position the
// handler reads. An empty types list means that registration fills in one accepting any type for
// each argument; a list given here replaces that default.
struct Function {
    const char* name;
    int count;
    Get get;
    TZsParamTypes types = {};
};

const std::vector<Function>& Functions()
{
    static const std::vector<Function> functions = {
        {"CreateMessageDialog", 3, [](Variant& r, Args& a) {
             // The form is made for this call and belongs to no dialog component, so it goes out
             // through ZsAdoptObject, whereas the property readers use ZsObjectToVariant for
             // objects their dialog holds.
             r = ZsAdoptObject(platform::CreateMessageDialog(Text(a, 0), DialogType(a.Values[1]), Buttons(a.Values[2])));
         }},
        {"MessageDlg", 4, [](Variant& r, Args& a) {
             r = Variant(platform::MessageDlg(Text(a, 0), DialogType(a.Values[1]), Buttons(a.Values[2]), Int(a, 3)));
         }},
        {"MessageDlgPos", 6, [](Variant& r, Args& a) {
             r = Variant(platform::MessageDlgPos(Text(a, 0), DialogType(a.Values[1]), Buttons(a.Values[2]), Int(a, 3),
                                                 Int(a, 4), Int(a, 5)));
         }},
        // The program has no help system: the help file is never opened.
        {"MessageDlgPosHelp", 7, [](Variant& r, Args& a) {
             r = Variant(platform::MessageDlgPosHelp(Text(a, 0), DialogType(a.Values[1]), Buttons(a.Values[2]),
                                                     Int(a, 3), Int(a, 4), Int(a, 5), Text(a, 6)));
         }},
        {"ShowMessage", 1, [](Variant&, Args& a) { platform::ShowMessage(Text(a, 0)); }},
        {"ShowMessageFmt", 2, [](Variant&, Args& a) { platform::ShowMessage(platform::Format(Text(a, 0), OpenArrayArgs(a, 1))); }},
        {"ShowMessagePos", 3, [](Variant&, Args& a) { platform::ShowMessagePos(Text(a, 0), Int(a, 1), Int(a, 2)); }},
        {"InputBox", 3, [](Variant& r, Args& a) { r = TextResult(platform::InputBox(Text(a, 0), Text(a, 1), Text(a, 2))); }},
        // The entered text replaces whatever the variable held; a cancelled
        // box leaves it alone.
        {"InputQuery", 3, [](Variant& r, Args& a) {
             // The box works on a local copy that starts with the variable's current text, so the
             // script's variable is not changed while the box is open.
             QString value = Text(a, 2);
             const bool entered = platform::InputQuery(Text(a, 0), Text(a, 1), value);
             // Slot 2 is the one marked ztfVarParam in the types list below, and the two must stay
             // in step. If the variable holds 10 and the user enters 25, the slot becomes 25 and
             // the result is True; after a cancel it still holds 10 and the result is False.
             if (entered)
                 a.Values[2] = TextResult(value);
             r = Variant(entered);
         }, {0, 0, ztfVarParam}},
    };
    return functions;
}

// The class is added first, then its members are attached to it. The script name comes from the
// class information, so it can't drift from the platform's class name.
void AddClass(TZsInterpreterAdapter& a, const platform::TClassInfo& c, const std::vector<Member>& members)
{
    a.AddClass(kUnit, c, c.ClassName());
    RegisterAll(a, c, members);
}

} // namespace

void ZsRegisterDialogsAdapter(TZsInterpreterAdapter& a)
{
    using namespace platform;
    // Ancestors are added before their descendants: the common dialog first, the open dialog
    // before the save dialog, the find dialog before the replace dialog.
    AddClass(a, TCommonDialog::StaticClassInfo(), CommonDialogMembers());
    AddConstants(a, kUnit, kOpenOptions);
    AddClass(a, TOpenDialog::StaticClassInfo(), OpenDialogMembers());
    // Create needs its own entry because the template argument decides which class is built. File
    // name, filter and options are not listed again, since a save dialog is also an open dialog.
    AddClass(a, TSaveDialog::StaticClassInfo(), {Read("Create", 1, CreateComponent<TSaveDialog>), Execute<TSaveDialog>()});
    AddConstants(a, kUnit, kColorOptions);
    AddClass(a, TColorDialog::StaticClassInfo(), ColorDialogMembers());
    AddConstants(a, kUnit, kFontOptions);
    AddClass(a, TFontDialog::StaticClassInfo(), FontDialogMembers());
    AddClass(a, TPrinterSetupDialog::StaticClassInfo(),
             {Read("Create", 1, CreateComponent<TPrinterSetupDialog>), Execute<TPrinterSetupDialog>()});
    AddConstants(a, kUnit, kPrintOptions);
    AddClass(a, TPrintDialog::StaticClassInfo(), PrintDialogMembers());
    AddConstants(a, kUnit, kFindOptions);
    AddClass(a, TFindDialog::StaticClassInfo(), FindDialogMembers());
    // Adds only the replacement text to what the find dialog's table offers. The handlers call
    // their parameter args because a is the adapter here.
    AddClass(a, TReplaceDialog::StaticClassInfo(),
             {Read("Create", 1, CreateComponent<TReplaceDialog>),
              Read("ReplaceText", 0, [](Variant& r, Args& args) { r = TextResult(Self<TReplaceDialog>(args).ReplaceText()); }),
              Write("ReplaceText",
                    [](const Variant& v, Args& args) { Self<TReplaceDialog>(args).SetReplaceText(VarToStr(v)); })});
    AddConstants(a, kUnit, kMessageConstants);
    // MessageDlg has no types list, so it gets AnyTypes(4). InputQuery brings its own list of
    // three, which keeps the var mark on its last parameter.
    for (const Function& f : Functions())
        a.AddFunction(kUnit, QString::fromLatin1(f.name), f.get, f.count, f.types.empty() ? AnyTypes(f.count) : f.types,
                      0);
    // Streamed forms make these by name.
    RegisterClasses({&TOpenDialog::StaticClassInfo(), &TSaveDialog::StaticClassInfo(), &TFontDialog::StaticClassInfo(),
                     &TColorDialog::StaticClassInfo(), &TPrintDialog::StaticClassInfo(),
                     &TPrinterSetupDialog::StaticClassInfo(), &TFindDialog::StaticClassInfo(),
                     &TReplaceDialog::StaticClassInfo()});
}

} // namespace zivurozuzidev
