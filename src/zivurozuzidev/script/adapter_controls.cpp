/*
 * Exposes control and image-list classes to report scripts by filling tables of named callbacks
 * and handing them to an interpreter adapter. When a script touches a member, its callback
 * receives the call as Args, resolves the target object with Self, converts the script values and
 * writes any result into a Variant. Events run the other way: a handler packs the host's
 * arguments, calls the script procedure, and copies the parameters a script may change from the
 * returned values into the host's argument list. The member and function tables are built once, on
 * first use, and ZsRegisterControlsAdapter ties tables, constants, functions and handlers
 * together, so it has to run before scripts can use them.
 */
#include "zivurozuzidev/script/adapter_controls.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/ident_tables.h"
#include "platform/runtime/object_lists.h"
#include "platform/widgets/image_list.h"
#include "zivurozuzidev/script/adapter_members.h"
#include "zivurozuzidev/script/adapter_windows.h"

#include <memory>

// The Controls unit: the members every control has (bounds, visibility,
// focus, z-order, texts, fonts, colours, hints, children, dragging), the
// image lists, the unit's functions and constants, and the mouse, key and
// drag events. Handles, messages, window procedures and device contexts
// are the platform's own: their members are registered and refused.
namespace zivurozuzidev {

using platform::TControl;
using platform::TCustomControl;
using platform::TCustomImageList;
using platform::TDragImageList;
using platform::TWinControl;

namespace {

using namespace adapter_members;

// Unit name for all registrations here that name a unit, except THackCustomControl, which goes
// into "IH_Controls".
const QString kUnit = QStringLiteral("Controls");


// Shorthand for the rows that return an object. It takes a null pointer as well: the PopupMenu row
// passes nullptr to answer nil.
Variant Object(const platform::TObject* object)
{
    return ZsObjectToVariant(object);
}

// A readable and writable integer or Boolean property in two rows.
#define INT_PROPERTY(Class, Name, Getter, Setter)                                                                      \
    Read(Name, 0, [](Variant& r, Args& a) { r = Variant(int(Self<Class>(a).Getter())); }),                             \
        Write(Name, [](const Variant& v, Args& a) { Self<Class>(a).Setter(v.AsInteger()); })
// Expands to two table entries with a comma between them, so it fits only inside a braced member
// list, and the same holds for INT_PROPERTY and REFUSED_PROPERTY. The getter's own type goes into
// the Variant here, while INT_PROPERTY casts to int first so that enumerations and integer aliases
// read as plain integers.
#define BOOL_PROPERTY(Class, Name, Getter, Setter)                                                                     \
    Read(Name, 0, [](Variant& r, Args& a) { r = Variant(Self<Class>(a).Getter()); }),                                  \
        Write(Name, [](const Variant& v, Args& a) { Self<Class>(a).Setter(Bool(v)); })
// The class name is turned into text with #Class, so it must be written unqualified, as the using
// declarations above allow; a platform:: prefix would end up in the name passed on. Count reaches
// only the read row.
#define REFUSED_PROPERTY(Class, Name, Count) RefusedRead(#Class, Name, Count), RefusedWrite(#Class, Name)

// Rows for TControl. Each callback finds its arguments in a.Values counted from 0, and the number
// after the name is how many the script passes. GetTextBuf declares its first argument as a var
// parameter so that the text can travel back through it. Refresh and Repaint both end in the
// platform's Repaint, and BeginDrag hands on a fixed -1 as its second argument because scripts
// supply only the first.
const std::vector<Member>& ControlMembers()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for whoever registers the rows. The lambdas capture nothing: the object they act on
    // comes from Args on each call, which lets one table serve every control.
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TControl>),
        Read("BeginDrag", 1, [](Variant&, Args& a) { Self<TControl>(a).BeginDrag(Bool(a.Values[0]), -1); }),
        Read("BringToFront", 0, [](Variant&, Args& a) { Self<TControl>(a).BringToFront(); }),
        Read("ClientToScreen", 1,
             [](Variant& r, Args& a) { r = ZsPointToVariant(Self<TControl>(a).ClientToScreen(ZsVariantToPoint(a.Values[0]))); }),
        Read("Dragging", 0, [](Variant& r, Args& a) { r = Variant(Self<TControl>(a).Dragging()); }),
        Read("DragDrop", 3,
             [](Variant&, Args& a) {
                 // The source is passed on as a plain object with no cast to a control class, so
                 // this row does not limit what kind of object can be dropped. Values 1 and 2 are
                 // the coordinates.
                 Self<TControl>(a).DragDrop(ZsVariantToObject(a.Values[0]), Int(a, 1), Int(a, 2));
             }),
        Read("EndDrag", 1, [](Variant&, Args& a) { Self<TControl>(a).EndDrag(Bool(a.Values[0])); }),
        Read("GetTextBuf", {ztfVarParam, 0}, [](Variant& r, Args& a) { TextToBuffer(Self<TControl>(a).Caption(), r, a); }),
        Read("GetTextLen", 0, [](Variant& r, Args& a) { r = Variant(Self<TControl>(a).GetTextLen()); }),
        Read("Hide", 0, [](Variant&, Args& a) { Self<TControl>(a).Hide(); }),
        Read("Invalidate", 0, [](Variant&, Args& a) { Self<TControl>(a).Invalidate(); }),
        RefusedRead("TControl", "Perform", 3),
        Read("Refresh", 0, [](Variant&, Args& a) { Self<TControl>(a).Repaint(); }),
        Read("Repaint", 0, [](Variant&, Args& a) { Self<TControl>(a).Repaint(); }),
        Read("ScreenToClient", 1,
             [](Variant& r, Args& a) { r = ZsPointToVariant(Self<TControl>(a).ScreenToClient(ZsVariantToPoint(a.Values[0]))); }),
        Read("SendToBack", 0, [](Variant&, Args& a) { Self<TControl>(a).SendToBack(); }),
        Read("SetBounds", 4,
             [](Variant&, Args& a) { Self<TControl>(a).SetBounds(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3)); }),
        Read("SetTextBuf", 1, [](Variant&, Args& a) { Self<TControl>(a).SetCaption(BufferText(a.Values[0])); }),
        Read("Show", 0, [](Variant&, Args& a) { Self<TControl>(a).Show(); }),
        Read("Update", 0, [](Variant&, Args& a) { Self<TControl>(a).Update(); }),
        Read("Align", 0, [](Variant& r, Args& a) { r = Variant(int(Self<TControl>(a).Align())); }),
        Write("Align",
              [](const Variant& v, Args& a) {
                  // The number is checked before it is cast to the enumeration, because a script
                  // can assign any integer. The constants registered for scripts run from alNone,
                  // 0, to alClient, 5.
                  const int align = v.AsInteger();
                  if (align < platform::alNone || align > platform::alClient)
                      throw platform::ERangeError(QStringLiteral("Range check error"));
                  // Reached only with a value in range, so a refused assignment leaves the
                  // control's alignment as it was.
                  Self<TControl>(a).SetAlign(platform::TAlign(align));
              }),
        Read("BoundsRect", 0, [](Variant& r, Args& a) { r = ZsRectToVariant(Self<TControl>(a).BoundsRect()); }),
        Write("BoundsRect", [](const Variant& v, Args& a) { Self<TControl>(a).SetBoundsRect(ZsVariantToRect(v)); }),
        INT_PROPERTY(TControl, "ClientHeight", ClientHeight, SetClientHeight),
        Read("ClientOrigin", 0, [](Variant& r, Args& a) { r = ZsPointToVariant(Self<TControl>(a).ClientOrigin()); }),
        RefusedRead("TControl", "ClientRect", 0),
        INT_PROPERTY(TControl, "ClientWidth", ClientWidth, SetClientWidth),
        REFUSED_PROPERTY(TControl, "ControlState", 0),
        REFUSED_PROPERTY(TControl, "ControlStyle", 0),
        Read("Parent", 0, [](Variant& r, Args& a) { r = Object(Self<TControl>(a).Parent()); }),
        Write("Parent", [](const Variant& v, Args& a) { Self<TControl>(a).SetParent(CastOrNil<TWinControl>(v)); }),
        BOOL_PROPERTY(TControl, "ShowHint", ShowHint, SetShowHint),
        BOOL_PROPERTY(TControl, "Visible", Visible, SetVisible),
        BOOL_PROPERTY(TControl, "Enabled", Enabled, SetEnabled),
        REFUSED_PROPERTY(TControl, "WindowProc", 0),
        INT_PROPERTY(TControl, "Left", Left, SetLeft),
        INT_PROPERTY(TControl, "Top", Top, SetTop),
        INT_PROPERTY(TControl, "Width", Width, SetWidth),
        INT_PROPERTY(TControl, "Height", Height, SetHeight),
        INT_PROPERTY(TControl, "Cursor", Cursor, SetCursor),
        Read("Hint", 0, [](Variant& r, Args& a) { r = TextResult(Self<TControl>(a).Hint()); }),
        Write("Hint", [](const Variant& v, Args& a) { Self<TControl>(a).SetHint(platform::VarToStr(v)); }),
    };
    // Handed out by reference; callers read the shared table and do not own it.
    return members;
}

// The members the platform keeps for descendants, open to scripts on every
// control.
const std::vector<Member>& ControlProtectedMembers()
{
    // These rows are registered on TControl itself in a second pass, after the public ones, so
    // they belong to the same class as the table above and are not tied to a descendant that
    // publishes them.
    static const std::vector<Member> members = {
        Read("Caption", 0, [](Variant& r, Args& a) { r = TextResult(Self<TControl>(a).Caption()); }),
        Write("Caption", [](const Variant& v, Args& a) { Self<TControl>(a).SetCaption(platform::VarToStr(v)); }),
        Read("Text", 0, [](Variant& r, Args& a) { r = TextResult(Self<TControl>(a).Text()); }),
        Write("Text", [](const Variant& v, Args& a) { Self<TControl>(a).SetText(platform::VarToStr(v)); }),
        INT_PROPERTY(TControl, "Color", Color, SetColor),
        BOOL_PROPERTY(TControl, "DesktopFont", DesktopFont, SetDesktopFont),
        INT_PROPERTY(TControl, "DragCursor", DragCursor, SetDragCursor),
        Read("DragMode", 0, [](Variant& r, Args& a) { r = Variant(int(Self<TControl>(a).DragMode())); }),
        Write("DragMode",
              [](const Variant& v, Args& a) {
                  // Unlike Align, this does not reject unknown numbers: only the value of
                  // dmAutomatic gives automatic dragging, and anything else, such as 7, falls back
                  // to dmManual.
                  Self<TControl>(a).SetDragMode(v.AsInteger() == platform::dmAutomatic ? platform::dmAutomatic
                                                                                       : platform::dmManual);
              }),
        Read("Font", 0, [](Variant& r, Args& a) { r = Object(Self<TControl>(a).Font()); }),
        Write("Font", [](const Variant& v, Args& a) { Self<TControl>(a).SetFont(CastOrNil<platform::TFont>(v)); }),
        BOOL_PROPERTY(TControl, "IsControl", IsControl, SetIsControl),
        BOOL_PROPERTY(TControl, "MouseCapture", MouseCapture, SetMouseCapture),
        BOOL_PROPERTY(TControl, "ParentColor", ParentColor, SetParentColor),
        BOOL_PROPERTY(TControl, "ParentFont", ParentFont, SetParentFont),
        BOOL_PROPERTY(TControl, "ParentShowHint", ParentShowHint, SetParentShowHint),
        // The platform here has no pop-up menus: nothing but nil is one.
        Read("PopupMenu", 0, [](Variant& r, Args& a) { r = (Self<TControl>(a), Object(nullptr)); }),
        Write("PopupMenu",
              [](const Variant& v, Args& a) {
                  // The result is not used; the call is here so that the target is resolved before
                  // the value is looked at, as in the other rows.
                  Self<TControl>(a);
                  // Assigning nil is accepted and changes nothing, so scripts that clear the
                  // property keep running. Any object at all is refused with a typecast error.
                  if (ZsVariantToObject(v) != nullptr)
                      throw platform::EInvalidCast(QStringLiteral("Invalid class typecast"));
              }),
        REFUSED_PROPERTY(TControl, "WindowText", 0),
    };
    return members;
}

// Rows for TWinControl. Invalidate, Repaint, SetBounds and Update appear here again although
// TControl has them, so that the call is made through TWinControl; that matters wherever the
// platform's method is redeclared and not virtual. InsertControl and GetTabOrderList use Required,
// which yields a reference, while rows that can pass nil on use CastOrNil, which yields a pointer.
const std::vector<Member>& WinControlMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TWinControl>),
        RefusedRead("TWinControl", "CreateParented", 1),
        RefusedRead("TWinControl", "Broadcast", 1),
        Read("CanFocus", 0, [](Variant& r, Args& a) { r = Variant(Self<TWinControl>(a).CanFocus()); }),
        Read("ContainsControl", 1,
             [](Variant& r, Args& a) {
                 // A nil argument is passed to the platform as a null pointer, and the answer for
                 // it is left to ContainsControl.
                 r = Variant(Self<TWinControl>(a).ContainsControl(CastOrNil<TControl>(a.Values[0])));
             }),
        Read("ControlAtPos", 2,
             [](Variant& r, Args& a) {
                 // The first argument is a point packed in a Variant and the second a Boolean;
                 // when no control is found, a null result goes back to the script as nil.
                 r = Object(Self<TWinControl>(a).ControlAtPos(ZsVariantToPoint(a.Values[0]), Bool(a.Values[1])));
             }),
        Read("DisableAlign", 0, [](Variant&, Args& a) { Self<TWinControl>(a).DisableAlign(); }),
        Read("EnableAlign", 0, [](Variant&, Args& a) { Self<TWinControl>(a).EnableAlign(); }),
        Read("Focused", 0, [](Variant& r, Args& a) { r = Variant(Self<TWinControl>(a).Focused()); }),
        Read("GetTabOrderList", 1,
             [](Variant&, Args& a) { Self<TWinControl>(a).GetTabOrderList(Required<platform::TList>(a.Values[0])); }),
        // No system window is handed out; a control has one while it shows.
        Read("HandleAllocated", 0, [](Variant& r, Args& a) { r = Variant(Self<TWinControl>(a).Showing()); }),
        Read("HandleNeeded", 0, [](Variant&, Args& a) { Self<TWinControl>(a); }),
        Read("InsertControl", 1,
             [](Variant&, Args& a) { Self<TWinControl>(a).InsertControl(&Required<TControl>(a.Values[0])); }),
        Read("Invalidate", 0, [](Variant&, Args& a) { Self<TWinControl>(a).Invalidate(); }),
        RefusedRead("TWinControl", "PaintTo", 3),
        Read("RemoveControl", 1,
             [](Variant&, Args& a) { Self<TWinControl>(a).RemoveControl(CastOrNil<TControl>(a.Values[0])); }),
        Read("Realign", 0, [](Variant&, Args& a) { Self<TWinControl>(a).Realign(); }),
        Read("Repaint", 0, [](Variant&, Args& a) { Self<TWinControl>(a).Repaint(); }),
        Read("ScaleBy", 2, [](Variant&, Args& a) { Self<TWinControl>(a).ScaleBy(Int(a, 0), Int(a, 1)); }),
        Read("ScrollBy", 2, [](Variant&, Args& a) { Self<TWinControl>(a).ScrollBy(Int(a, 0), Int(a, 1)); }),
        Read("SetBounds", 4,
             [](Variant&, Args& a) { Self<TWinControl>(a).SetBounds(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3)); }),
        Read("SetFocus", 0, [](Variant&, Args& a) { Self<TWinControl>(a).SetFocus(); }),
        Read("Update", 0, [](Variant&, Args& a) { Self<TWinControl>(a).Update(); }),
        Read("UpdateControlState", 0, [](Variant&, Args& a) { Self<TWinControl>(a).UpdateControlState(); }),
        Read("Brush", 0, [](Variant& r, Args& a) { r = Object(Self<TWinControl>(a).Brush()); }),
        IndexedRead("Controls", 1, [](Variant& r, Args& a) { r = Object(Self<TWinControl>(a).Controls(Int(a, 0))); }),
        Read("ControlCount", 0, [](Variant& r, Args& a) { r = Variant(Self<TWinControl>(a).ControlCount()); }),
        REFUSED_PROPERTY(TWinControl, "Handle", 0),
        REFUSED_PROPERTY(TWinControl, "ParentWindow", 0),
        REFUSED_PROPERTY(TWinControl, "ParentWidget", 0),
        Read("Showing", 0, [](Variant& r, Args& a) { r = Variant(Self<TWinControl>(a).Showing()); }),
        INT_PROPERTY(TWinControl, "TabOrder", TabOrder, SetTabOrder),
        BOOL_PROPERTY(TWinControl, "TabStop", TabStop, SetTabStop),
        INT_PROPERTY(TWinControl, "HelpContext", HelpContext, SetHelpContext),
    };
    return members;
}

// Counterpart of ControlProtectedMembers for windowed controls, registered on TWinControl in the
// same second pass.
const std::vector<Member>& WinControlProtectedMembers()
{
    static const std::vector<Member> members = {
        BOOL_PROPERTY(TWinControl, "Ctl3D", Ctl3D, SetCtl3D),
        REFUSED_PROPERTY(TWinControl, "DefWndProc", 0),
        Read("ImeMode", 0, [](Variant& r, Args& a) { r = Variant(int(Self<TWinControl>(a).ImeMode())); }),
        Write("ImeMode",
              [](const Variant& v, Args& a) {
                  // Same pattern as Align: check first, cast afterwards. The bounds are the first
                  // and last names of kImeModes, which scripts see as 0 and 11, so a mode added to
                  // the platform's enumeration needs both the table and this check extended.
                  const int mode = v.AsInteger();
                  if (mode < platform::imDisable || mode > platform::imHanguel)
                      throw platform::ERangeError(QStringLiteral("Range check error"));
                  // Runs only after the check, so a rejected number leaves the current mode in
                  // place.
                  Self<TWinControl>(a).SetImeMode(platform::TImeMode(mode));
              }),
        Read("ImeName", 0, [](Variant& r, Args& a) { r = TextResult(Self<TWinControl>(a).ImeName()); }),
        Write("ImeName", [](const Variant& v, Args& a) { Self<TWinControl>(a).SetImeName(platform::VarToStr(v)); }),
        BOOL_PROPERTY(TWinControl, "ParentCtl3D", ParentCtl3D, SetParentCtl3D),
        REFUSED_PROPERTY(TWinControl, "WindowHandle", 0),
    };
    return members;
}

// Rows for TCustomControl beyond its constructor, which ZsRegisterControlsAdapter adds when it
// adds the class. Paint is callable directly, and Canvas hands out the control's own canvas
// object, so drawing by a script goes to that control.
const std::vector<Member>& CustomControlMembers()
{
    static const std::vector<Member> members = {
        Read("Paint", 0, [](Variant&, Args& a) { Self<TCustomControl>(a).Paint(); }),
        RefusedRead("TCustomControl", "PaintWindow", 1),
        Read("Canvas", 0, [](Variant& r, Args& a) { r = Object(Self<TCustomControl>(a).Canvas()); }),
    };
    return members;
}

// An image list's file: a bitmap (its pixels of the mask colour left out)
// or an icon, read by the picture classes with their checks, relative names
// in the template's folder.
bool FileLoad(TCustomImageList& list, int resType, const QString& name, int maskColor)
{
    // The path is worked out before the type is examined, so the name goes through
    // ZsScriptFilePath even for a type that is then turned down.
    const QString path = ZsScriptFilePath(name);
    // The literals match the script constants rtBitmap 0, rtCursor 1 and rtIcon 2 in
    // kImageListConstants; renumbering one side means changing the other.
    if (resType == 0) {
        // The bitmap is a local that ends with this block, so the list may use the pointer during
        // AddMasked but must not keep it. If LoadFromFile throws, the list has not been touched
        // yet.
        platform::TBitmap bitmap;
        bitmap.LoadFromFile(path);
        list.AddMasked(&bitmap, maskColor);
        // True says that loading and adding ran without an exception. The value returned by
        // AddMasked is not passed on to the script.
        return true;
    }
    // Cursor files take the same way as icons, through TIcon, and the mask colour plays no part
    // for either.
    if (resType == 1 || resType == 2) {
        platform::TIcon icon;
        icon.LoadFromFile(path);
        list.AddIcon(&icon);
        return true;
    }
    // Any other type, for instance 3 or -1, answers false without an exception and leaves the list
    // unchanged.
    return false;
}

// Rows for TCustomImageList. Pictures come in through CastOrNil, so a nil bitmap, mask or icon
// reaches the list as a null pointer and the list decides what it means; a canvas to draw on goes
// through Required instead.
const std::vector<Member>& ImageListMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TCustomImageList>),
        Read("CreateSize", 2,
             [](Variant& r, Args& a) {
                 // The list is made without an owner component, so nothing else would free it. The
                 // unique_ptr passes that ownership to ZsAdoptObject. The Create row above takes
                 // the other way, with the owner as its one argument.
                 r = ZsAdoptObject(std::make_unique<TCustomImageList>(nullptr, Int(a, 0), Int(a, 1)));
             }),
        Read("Assign", 1,
             [](Variant&, Args& a) { Self<TCustomImageList>(a).Assign(CastOrNil<platform::TPersistent>(a.Values[0])); }),
        Read("Add", 2,
             [](Variant& r, Args& a) {
                 // Both arguments are bitmaps, the image first and its mask second, and the list's
                 // return value is handed back to the script as it is.
                 r = Variant(Self<TCustomImageList>(a).Add(CastOrNil<platform::TBitmap>(a.Values[0]),
                                                           CastOrNil<platform::TBitmap>(a.Values[1])));
             }),
        Read("AddIcon", 1,
             [](Variant& r, Args& a) {
                 r = Variant(Self<TCustomImageList>(a).AddIcon(CastOrNil<platform::TIcon>(a.Values[0])));
             }),
        Read("AddImages", 1,
             [](Variant&, Args& a) { Self<TCustomImageList>(a).AddImages(CastOrNil<TCustomImageList>(a.Values[0])); }),
        Read("AddMasked", 2,
             [](Variant& r, Args& a) {
                 r = Variant(Self<TCustomImageList>(a).AddMasked(CastOrNil<platform::TBitmap>(a.Values[0]), Int(a, 1)));
             }),
        Read("Clear", 0, [](Variant&, Args& a) { Self<TCustomImageList>(a).Clear(); }),
        Read("Delete", 1, [](Variant&, Args& a) { Self<TCustomImageList>(a).Delete(Int(a, 0)); }),
        Read("Draw", 4,
             [](Variant&, Args& a) {
                 // Scripts pass four arguments; the fifth is fixed to true here, and DrawOverlay
                 // does the same with its sixth. A script therefore cannot choose that last
                 // setting.
                 Self<TCustomImageList>(a).Draw(Required<platform::TCanvas>(a.Values[0]), Int(a, 1), Int(a, 2),
                                                Int(a, 3), true);
             }),
        Read("DrawOverlay", 5,
             [](Variant&, Args& a) {
                 Self<TCustomImageList>(a).DrawOverlay(Required<platform::TCanvas>(a.Values[0]), Int(a, 1), Int(a, 2),
                                                       Int(a, 3), Int(a, 4), true);
             }),
        Read("FileLoad", 3,
             [](Variant& r, Args& a) { r = Variant(FileLoad(Self<TCustomImageList>(a), Int(a, 0), Text(a, 1), Int(a, 2))); }),
        Read("GetBitmap", 2,
             [](Variant&, Args& a) {
                 Self<TCustomImageList>(a).GetBitmap(Int(a, 0), CastOrNil<platform::TBitmap>(a.Values[1]));
             }),
        Read("GetHotSpot", 0,
             [](Variant& r, Args& a) {
                 // Self is bound to a reference first, and its address is then used for the cast,
                 // so a list of another class gives a null pointer and not an exception.
                 TCustomImageList& list = Self<TCustomImageList>(a);
                 const auto* drag = dynamic_cast<const TDragImageList*>(&list);
                 // A plain image list has no hot spot to ask for, so it answers with a
                 // default-constructed point.
                 r = ZsPointToVariant(drag != nullptr ? drag->GetHotSpot() : platform::TPoint());
             }),
        Read("GetIcon", 2,
             [](Variant&, Args& a) {
                 Self<TCustomImageList>(a).GetIcon(Int(a, 0), CastOrNil<platform::TIcon>(a.Values[1]));
             }),
        RefusedRead("TCustomImageList", "GetImageBitmap", 0),
        RefusedRead("TCustomImageList", "GetMaskBitmap", 0),
        // Resources of other modules are not read; the calls do nothing.
        Read("GetResource", 5, [](Variant&, Args& a) { Self<TCustomImageList>(a); }),
        Read("GetInstRes", 6, [](Variant&, Args& a) { Self<TCustomImageList>(a); }),
        Read("HandleAllocated", 0, [](Variant& r, Args& a) { r = (Self<TCustomImageList>(a), Variant(true)); }),
        Read("Insert", 3,
             [](Variant&, Args& a) {
                 Self<TCustomImageList>(a).Insert(Int(a, 0), CastOrNil<platform::TBitmap>(a.Values[1]),
                                                  CastOrNil<platform::TBitmap>(a.Values[2]));
             }),
        Read("InsertIcon", 2,
             [](Variant&, Args& a) {
                 Self<TCustomImageList>(a).InsertIcon(Int(a, 0), CastOrNil<platform::TIcon>(a.Values[1]));
             }),
        Read("InsertMasked", 3,
             [](Variant&, Args& a) {
                 Self<TCustomImageList>(a).InsertMasked(Int(a, 0), CastOrNil<platform::TBitmap>(a.Values[1]), Int(a, 2));
             }),
        Read("Move", 2, [](Variant&, Args& a) { Self<TCustomImageList>(a).Move(Int(a, 0), Int(a, 1)); }),
        Read("Overlay", 2,
             [](Variant& r, Args& a) { r = Variant(Self<TCustomImageList>(a).Overlay(Int(a, 0), Int(a, 1))); }),
        Read("RegisterChanges", 1,
             [](Variant&, Args& a) {
                 // The link is handed over as a pointer, and the same link object has to be given
                 // to UnRegisterChanges to take it off again.
                 Self<TCustomImageList>(a).RegisterChanges(CastOrNil<platform::TChangeLink>(a.Values[0]));
             }),
        RefusedRead("TCustomImageList", "ResourceLoad", 3),
        RefusedRead("TCustomImageList", "ResInstLoad", 4),
        Read("Replace", 3,
             [](Variant&, Args& a) {
                 Self<TCustomImageList>(a).Replace(Int(a, 0), CastOrNil<platform::TBitmap>(a.Values[1]),
                                                   CastOrNil<platform::TBitmap>(a.Values[2]));
             }),
        Read("ReplaceIcon", 2,
             [](Variant&, Args& a) {
                 Self<TCustomImageList>(a).ReplaceIcon(Int(a, 0), CastOrNil<platform::TIcon>(a.Values[1]));
             }),
        Read("ReplaceMasked", 3,
             [](Variant&, Args& a) {
                 Self<TCustomImageList>(a).ReplaceMasked(Int(a, 0), CastOrNil<platform::TBitmap>(a.Values[1]),
                                                         Int(a, 2));
             }),
        Read("UnRegisterChanges", 1,
             [](Variant&, Args& a) {
                 Self<TCustomImageList>(a).UnRegisterChanges(CastOrNil<platform::TChangeLink>(a.Values[0]));
             }),
        Read("Count", 0, [](Variant& r, Args& a) { r = Variant(Self<TCustomImageList>(a).Count()); }),
        REFUSED_PROPERTY(TCustomImageList, "Handle", 0),
    };
    return members;
}

// The drag members act on a drag image list's own drag state; on a list
// made as a plain image list they answer false and change nothing. The
// window arguments name no window here: the image moves over the screen.
TDragImageList* DragList(Args& a)
{
    // Self runs first and yields an image list; only then does the cast ask whether it is a drag
    // list. Casting a pointer is what makes a mismatch come back as null, where casting the
    // reference would throw, and the rows below rely on that null to give their neutral answers.
    return dynamic_cast<TDragImageList*>(&Self<TCustomImageList>(a));
}

// One table for two classes: it is registered on both TCustomImageList and TDragImageList, which
// is why its rows go through DragList and do not assume a drag list.
const std::vector<Member>& DragMembers()
{
    static const std::vector<Member> members = {
        Read("HideDragImage", 0,
             [](Variant&, Args& a) {
                 if (TDragImageList* list = DragList(a))
                     list->HideDragImage();
             }),
        Read("SetDragImage", 3,
             [](Variant& r, Args& a) {
                 TDragImageList* list = DragList(a);
                 // The && stops at a null list, so on a plain image list the arguments are not
                 // converted at all and the answer is simply false. The other Boolean drag rows
                 // work the same way.
                 r = Variant(list != nullptr && list->SetDragImage(Int(a, 0), Int(a, 1), Int(a, 2)));
             }),
        Read("ShowDragImage", 0,
             [](Variant&, Args& a) {
                 if (TDragImageList* list = DragList(a))
                     list->ShowDragImage();
             }),
        Read("DragCursor", 0,
             [](Variant& r, Args& a) {
                 TDragImageList* list = DragList(a);
                 // Zero stands in for the cursor when the list keeps no drag state.
                 r = Variant(list != nullptr ? list->DragCursor() : 0);
             }),
        Write("DragCursor",
              [](const Variant& v, Args& a) {
                  // Converted before the list is examined, so a value that cannot be read as an
                  // integer fails in the same way on a plain list as on a drag list.
                  const int cursor = v.AsInteger();
                  if (TDragImageList* list = DragList(a))
                      list->SetDragCursor(cursor);
              }),
        Read("Dragging", 0,
             [](Variant& r, Args& a) {
                 TDragImageList* list = DragList(a);
                 r = Variant(list != nullptr && list->Dragging());
             }),
        Read("BeginDrag", 3,
             [](Variant& r, Args& a) {
                 TDragImageList* list = DragList(a);
                 // Argument 0 is the window and is skipped, so the coordinates are at 1 and 2: a
                 // script's BeginDrag(Handle, 10, 20) becomes BeginDrag(10, 20).
                 r = Variant(list != nullptr && list->BeginDrag(Int(a, 1), Int(a, 2)));
             }),
        Read("DragLock", 3,
             [](Variant& r, Args& a) {
                 TDragImageList* list = DragList(a);
                 // Skips the window argument as BeginDrag does.
                 r = Variant(list != nullptr && list->DragLock(Int(a, 1), Int(a, 2)));
             }),
        Read("DragMove", 2,
             [](Variant& r, Args& a) {
                 TDragImageList* list = DragList(a);
                 // This call has no window argument, so here the coordinates start at index 0,
                 // unlike in BeginDrag and DragLock.
                 r = Variant(list != nullptr && list->DragMove(Int(a, 0), Int(a, 1)));
             }),
        Read("DragUnlock", 0,
             [](Variant&, Args& a) {
                 if (TDragImageList* list = DragList(a))
                     list->DragUnlock();
             }),
        Read("EndDrag", 0,
             [](Variant& r, Args& a) {
                 TDragImageList* list = DragList(a);
                 r = Variant(list != nullptr && list->EndDrag());
             }),
    };
    return members;
}

#undef INT_PROPERTY
#undef BOOL_PROPERTY
#undef REFUSED_PROPERTY

// Each family counts from 0 by itself, so equal numbers across families are expected: alTop,
// csClicked, mbRight and dmAutomatic are all 1. The two dm families differ in the same way, with
// dmDragEnter and dmManual both 0. Setters such as the one for Align cast the script's number
// straight to the platform's enumeration, so these values must agree with it.
const Constant kControlConstants[] = {
    {"dmDragEnter", 0},        {"dmDragLeave", 1},         {"dmDragMove", 2},          {"dmDragDrop", 3},
    {"dmDragCancel", 4},       {"dmFindTarget", 5},        {"alNone", 0},              {"alTop", 1},
    {"alBottom", 2},           {"alLeft", 3},              {"alRight", 4},             {"alClient", 5},
    {"csLButtonDown", 0},      {"csClicked", 1},           {"csPalette", 2},           {"csReadingState", 3},
    {"csAlignmentNeeded", 4},  {"csFocusing", 5},          {"csCreating", 6},          {"csPaintCopy", 7},
    {"csAcceptsControls", 0},  {"csCaptureMouse", 1},      {"csDesignInteractive", 2}, {"csClickEvents", 3},
    {"csFramed", 4},           {"csSetCaption", 5},        {"csOpaque", 6},            {"csDoubleClicks", 7},
    {"csFixedWidth", 8},       {"csFixedHeight", 9},       {"csNoDesignVisible", 10},  {"csReplicatable", 11},
    {"csNoStdEvents", 12},     {"csDisplayDragImage", 13}, {"csReflector", 14},        {"csActionClient", 15},
    {"csMenuEvents", 16},      {"mbLeft", 0},              {"mbRight", 1},             {"mbMiddle", 2},
    {"dmManual", 0},           {"dmAutomatic", 1},         {"dsDragEnter", 0},         {"dsDragLeave", 1},
    {"dsDragMove", 2},         {"sfLeft", 0},              {"sfTop", 1},               {"sfWidth", 2},
    {"sfHeight", 3},           {"sfFont", 4},
};
// Numbered without gaps from 0 to 11, which lets the ImeMode setter check a mode by its first and
// last name alone.
const Constant kImeModes[] = {
    {"imDisable", 0}, {"imClose", 1}, {"imOpen", 2},    {"imDontCare", 3}, {"imSAlpha", 4},   {"imAlpha", 5},
    {"imHira", 6},    {"imSKata", 7}, {"imKata", 8},    {"imChinese", 9},  {"imSHanguel", 10}, {"imHanguel", 11},
};
// The rt values are the ones FileLoad compares with as plain literals, so they have to stay in
// step with it.
const Constant kImageListConstants[] = {
    {"dsFocus", 0},        {"dsSelected", 1},    {"dsNormal", 2},       {"dsTransparent", 3},
    {"itImage", 0},        {"itMask", 1},        {"rtBitmap", 0},       {"rtCursor", 1},
    {"rtIcon", 2},         {"lrDefaultColor", 0}, {"lrDefaultSize", 1}, {"lrFromFile", 2},
    {"lrMap3DColors", 3},  {"lrTransparent", 4}, {"lrMonoChrome", 5},
};

// A function of the unit: its arguments (of any kind unless codes are
// given) and its callback.
struct Function {
    // Plain Latin-1 text; it is turned into a QString at registration.
    const char* name;
    int count;
    Get get;
    // Left empty, it is replaced at registration by AnyTypes(count). When given, it should hold
    // one code per argument, as {0, ztfVarParam} does for two arguments of which the second is
    // written back.
    TZsParamTypes types = {};
};

// One callback can serve every refused function, because the name to report comes from the call
// itself and not from the table row.
void Refuse(Variant&, Args& a)
{
    ZsNotImplemented(a.Identifier);
}

// The unit's free functions. They have no target object, so these callbacks do not use Self and
// work on the arguments or on the platform's global state, such as the control that holds the
// mouse capture.
const std::vector<Function>& Functions()
{
    static const std::vector<Function> functions = {
        {"IsDragObject", 1, [](Variant& r, Args& a) {
             // A nil argument answers false before any class is asked for. The test goes by class
             // name through the class information, so objects of classes derived from TDragObject
             // count too.
             const platform::TObject* object = ZsVariantToObject(a.Values[0]);
             r = Variant(object != nullptr && object->ClassInfo().InheritsFrom(QStringLiteral("TDragObject")));
         }},
        {"FindControl", 1, Refuse},
        {"FindVCLWindow", 1, [](Variant& r, Args& a) { r = Object(platform::FindVCLWindow(ZsVariantToPoint(a.Values[0]))); }},
        {"FindDragTarget", 2, [](Variant& r, Args& a) {
             r = Object(platform::FindDragTarget(ZsVariantToPoint(a.Values[0]), Bool(a.Values[1])));
         }},
        {"GetCaptureControl", 0, [](Variant& r, Args&) { r = Object(platform::GetCaptureControl()); }},
        {"SetCaptureControl", 1, [](Variant&, Args& a) { platform::SetCaptureControl(CastOrNil<TControl>(a.Values[0])); }},
        {"CancelDrag", 0, [](Variant&, Args&) { platform::CancelDrag(); }},
        {"CursorToString", 1, [](Variant& r, Args& a) { r = TextResult(platform::CursorToString(Int(a, 0))); }},
        {"StringToCursor", 1, [](Variant& r, Args& a) { r = Variant(platform::StringToCursor(Text(a, 0))); }},
        // The name replaces whatever the variable held; an unknown cursor
        // leaves it alone.
        {"CursorToIdent", 2, [](Variant& r, Args& a) {
             // Filled by the lookup and copied to the var parameter only on success, while the
             // Boolean result is set in both cases. That lets a script keep a default in its
             // variable and test the result.
             QString ident;
             const bool found = platform::CursorToIdent(Int(a, 0), ident);
             if (found)
                 a.Values[1] = TextResult(ident);
             r = Variant(found);
         }, {0, ztfVarParam}},
        {"IdentToCursor", 2, [](Variant& r, Args& a) {
             // The starting 0 never reaches the script: when the name is unknown, the variable
             // keeps its old value and only the false result tells of it.
             platform::TCursor cursor = 0;
             const bool found = platform::IdentToCursor(Text(a, 0), cursor);
             if (found)
                 a.Values[1] = Variant(cursor);
             r = Variant(found);
         }, {0, ztfVarParam}},
        {"GetShortHint", 1, [](Variant& r, Args& a) { r = TextResult(platform::GetShortHint(Text(a, 0))); }},
        {"GetLongHint", 1, [](Variant& r, Args& a) { r = TextResult(platform::GetLongHint(Text(a, 0))); }},
        {"InitWndProc", 4, Refuse},
        {"SendAppMessage", 3, Refuse},
        {"MoveWindowOrg", 3, Refuse},
    };
    return functions;
}

// Adds the class under its own class name first and its members second, so the rows always have a
// registered class to attach to. Without a member list, as for TImageList, only the class itself
// is added.
void AddClass(TZsInterpreterAdapter& a, const QString& unit, const platform::TClassInfo& c,
              const std::vector<Member>& members = {})
{
    a.AddClass(unit, c, c.ClassName());
    RegisterAll(a, c, members);
}

// A shift state as scripts see it: the set of its 16 bits.
Variant ShiftSet(const Variant& shift)
{
    // The mask drops anything above bit 15: 0x10005 becomes 5, the set of elements 0 and 2, and -1
    // becomes 0xFFFF, all sixteen elements.
    return ZsSetToVariant(shift.AsInteger() & 0xFFFF);
}

} // namespace

// Passes five values on, with only the shift state at index 2 converted. The procedure's own
// values land in after and are dropped, since nothing in this event goes back to the host. The
// at() calls throw when the host supplies fewer arguments than the event has.
Variant TZsInterpreterControlsEvent::MouseEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    TZsInterpreterArgs after;
    event.CallScriptFunction(&after, {args.at(0), args.at(1), ShiftSet(args.at(2)), args.at(3), args.at(4)});
    return Variant();
}

// Has no button argument, so the shift state is at index 1 here and not at 2.
Variant TZsInterpreterControlsEvent::MouseMoveEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    TZsInterpreterArgs after;
    event.CallScriptFunction(&after, {args.at(0), ShiftSet(args.at(1)), args.at(2), args.at(3)});
    return Variant();
}

// The key is a var parameter: a script that sets it to 0 makes the host see 0 in args[1] after the
// call.
Variant TZsInterpreterControlsEvent::KeyEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    TZsInterpreterArgs after;
    event.CallScriptFunction(&after, {args.at(0), args.at(1), ShiftSet(args.at(2))});
    // Written back even when the script did not change it, and as an integer whatever kind of
    // value the script left there. Plain indexing is enough because at(1) has already checked the
    // length.
    args[1] = Variant(after.Values[1].AsInteger());
    return Variant();
}

// Like KeyEvent, but the key is a character held as text and there is no shift state.
Variant TZsInterpreterControlsEvent::KeyPressEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    TZsInterpreterArgs after;
    event.CallScriptFunction(&after, {args.at(0), args.at(1)});
    // A script can assign a longer string to the key, so only the first character is kept: "ab"
    // comes back as "a", and empty text stays empty.
    args[1] = TextResult(platform::VarToStr(after.Values[1]).left(1));
    return Variant();
}

// Lets a script decide whether a dragged object may be dropped; its decision comes back through
// the last argument.
Variant TZsInterpreterControlsEvent::DragOverEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    TZsInterpreterArgs after;
    event.CallScriptFunction(&after, {args.at(0), args.at(1), args.at(2), args.at(3),
                                      ZsSetToVariant(args.at(4).AsInteger()), args.at(5)});
    // The script's value is forced to a Boolean before it goes back, so the host finds a real
    // Boolean at index 5 whatever the procedure assigned.
    args[5] = Variant(Bool(after.Values[5]));
    return Variant();
}

// Passes four values through unchanged and returns nothing to the host. It is registered for both
// TDragDropEvent and TEndDragEvent, so a change made for one of them also affects the other.
Variant TZsInterpreterControlsEvent::DragDropEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    TZsInterpreterArgs after;
    event.CallScriptFunction(&after, {args.at(0), args.at(1), args.at(2), args.at(3)});
    return Variant();
}

// The second argument is a var parameter through which the script can supply its own drag object.
Variant TZsInterpreterControlsEvent::StartDragEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    TZsInterpreterArgs after;
    event.CallScriptFunction(&after, {args.at(0), args.at(1)});
    // Cast to TDragObject before it is stored, so the host does not receive an object of some
    // other class; if the script leaves nil there, nil goes back.
    args[1] = Variant::FromObject(CastOrNil<platform::TDragObject>(after.Values[1]));
    return Variant();
}

// Describes the class by hand as a direct descendant of TCustomControl. The information is a local
// static, made on the first call, so every caller gets the same object and may keep the reference.
const platform::TClassInfo& THackCustomControl::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("THackCustomControl"), TCustomControl::StaticClassInfo(), {});
    return info;
}

// Adds base classes ahead of the classes derived from them, TControl before TWinControl before
// TCustomControl, each with its own rows. The adapter is used only during this call.
void ZsRegisterControlsAdapter(TZsInterpreterAdapter& a)
{
    AddConstants(a, kUnit, kControlConstants);
    AddClass(a, kUnit, TControl::StaticClassInfo(), ControlMembers());
    AddConstants(a, kUnit, kImeModes);
    AddClass(a, kUnit, TWinControl::StaticClassInfo(), WinControlMembers());
    AddClass(a, kUnit, platform::TGraphicControl::StaticClassInfo(),
             {Read("Create", 1, CreateComponent<platform::TGraphicControl>)});
    AddClass(a, kUnit, TCustomControl::StaticClassInfo(), {Read("Create", 1, CreateComponent<TCustomControl>)});
    // The classes are already added at this point, so these two calls only extend them; using
    // AddClass here would add the same class a second time.
    RegisterAll(a, TControl::StaticClassInfo(), ControlProtectedMembers());
    RegisterAll(a, TWinControl::StaticClassInfo(), WinControlProtectedMembers());
    // Added with no rows of its own and under a separate unit name. The rows of
    // CustomControlMembers go to its parent, TCustomControl, in the next call.
    a.AddClass(QStringLiteral("IH_Controls"), THackCustomControl::StaticClassInfo(),
               THackCustomControl::StaticClassInfo().ClassName());
    RegisterAll(a, TCustomControl::StaticClassInfo(), CustomControlMembers());
    AddConstants(a, kUnit, kImageListConstants);
    AddClass(a, kUnit, TCustomImageList::StaticClassInfo(), ImageListMembers());
    // The same rows go to both classes; on a TDragImageList the cast in DragList succeeds and they
    // take effect.
    RegisterAll(a, TCustomImageList::StaticClassInfo(), DragMembers());
    RegisterAll(a, TDragImageList::StaticClassInfo(), DragMembers());
    AddClass(a, kUnit, platform::TImageList::StaticClassInfo());
    // A row without type codes gets one "any" code per argument, so its count must match the
    // indexes its callback reads.
    for (const Function& f : Functions())
        a.AddFunction(kUnit, QString::fromLatin1(f.name), f.get, f.count, f.types.empty() ? AnyTypes(f.count) : f.types,
                      0);
    // Every handler here uses the same event class, so a row needs only the type name and the
    // function to run. The lambda holds the adapter by reference, which is fine because it does
    // not outlive this function.
    const auto handler = [&a](const char* type, TZsEventCode code) {
        a.AddHandler(kUnit, QString::fromLatin1(type), ZsEventClassOf<TZsInterpreterControlsEvent>(), std::move(code));
    };
    handler("TMouseEvent", &TZsInterpreterControlsEvent::MouseEvent);
    handler("TMouseMoveEvent", &TZsInterpreterControlsEvent::MouseMoveEvent);
    handler("TKeyEvent", &TZsInterpreterControlsEvent::KeyEvent);
    handler("TKeyPressEvent", &TZsInterpreterControlsEvent::KeyPressEvent);
    handler("TDragOverEvent", &TZsInterpreterControlsEvent::DragOverEvent);
    handler("TDragDropEvent", &TZsInterpreterControlsEvent::DragDropEvent);
    handler("TStartDragEvent", &TZsInterpreterControlsEvent::StartDragEvent);
    // Shares DragDropEvent because the end-of-drag event passes the same number of values and
    // takes none back.
    handler("TEndDragEvent", &TZsInterpreterControlsEvent::DragDropEvent);
}

} // namespace zivurozuzidev
