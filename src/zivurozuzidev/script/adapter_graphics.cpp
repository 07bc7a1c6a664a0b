/*
 * Builds the script-side view of the platform's drawing classes and enters it into an interpreter
 * adapter. Static tables pair a member name with small functions, which unpack the call's
 * arguments, cast the target object and forward to the platform class. ZsRegisterGraphicsAdapter
 * walks those tables through AddClass, AddEnum and AddColours, and from then on control enters
 * only through the registered functions. The one piece of changeable state is the bitmap resource
 * lookup, which ZsSetBitmapResourceLookup must fill before a script loads a bitmap from a
 * resource.
 */
#include "zivurozuzidev/script/library_adapters.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/font.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/pen_brush.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/script/adapter_windows.h"
#include "zivurozuzidev/script/interpreter_errors.h"

#include <memory>

// The Graphics unit of report scripts: fonts, pens, brushes, canvases, the
// picture classes and the style, mode, format and colour constants. Handles,
// palettes, raw rows and the clipboard stay the platform's own.
namespace zivurozuzidev {

using platform::TBitmap;
using platform::TBrush;
using platform::TCanvas;
using platform::TColor;
using platform::TFont;
using platform::TGraphic;
using platform::TIcon;
using platform::TMetafile;
using platform::TPen;
using platform::TPersistent;
using platform::TPicture;
using platform::TStream;

namespace {

using R = Variant&;
using A = TZsInterpreterArgs&;
using V = const Variant&;
using Getter = void (*)(R, A);
using Setter = void (*)(V, A);

// The unit name given with the constants and classes that AddEnum, AddColours and AddClass
// register.
const QString kUnit = QStringLiteral("Graphics");

// The one shared slot for the resource lookup, returned by reference so that
// ZsSetBitmapResourceLookup can replace what LoadFromResource later calls. No lock guards it.
std::function<std::unique_ptr<TBitmap>(const QString&)>& BitmapResources()
{
    // A local static is built on first use, so the slot is ready even if it is set while other
    // globals are still being initialised. It starts as an empty function, which tests as false.
    static std::function<std::unique_ptr<TBitmap>(const QString&)> lookup;
    return lookup;
}

// An object argument cast to the class the member names: nil passes, an
// object of another class raises EInvalidCast.
template <class C>
C* Cast(const Variant& v)
{
    platform::TObject* object = ZsVariantToObject(v);
    // The nil test has to come before the cast: dynamic_cast turns both nil and a wrong class into
    // nullptr, and only this order lets nil through while a wrong class raises.
    if (object == nullptr)
        return nullptr;
    // A descendant of C passes as well, so a bitmap is accepted where Draw asks for a TGraphic.
    auto* c = dynamic_cast<C*>(object);
    if (c == nullptr)
        throw platform::EInvalidCast(QStringLiteral("Invalid class typecast"));
    return c;
}

// The object the member was called on.
template <class C>
C& Self(A a)
{
    // Cast lets nil through, so the check after it is what makes the returned reference valid. A
    // nil object raises EAccessViolation, an object of another class EInvalidCast from inside
    // Cast.
    C* self = Cast<C>(a.Obj);
    if (self == nullptr)
        throw platform::EAccessViolation(QStringLiteral("Access violation: nil object"));
    return *self;
}

// A stream argument, which the routine cannot do without.
TStream& StreamArg(A a, int i)
{
    // Same two failures as in Self, here for the argument at position i. A nil stream therefore
    // stops the member before the platform's load or save begins.
    TStream* stream = Cast<TStream>(a.Values[i]);
    if (stream == nullptr)
        throw platform::EAccessViolation(QStringLiteral("Access violation: nil object"));
    return *stream;
}

// Positions count from 0 and are not checked here, so an index must stay below the count given in
// the member's row: a row with count 4 may use 0 to 3.
qint32 I(A a, int i)
{
    return a.Values[i].AsInteger();
}
// The argument goes through VarToStr, so a member that wants text also takes a number and sees its
// text form.
QString S(A a, int i)
{
    return platform::VarToStr(a.Values[i]);
}
platform::TRect Rc(A a, int i)
{
    return ZsVariantToRect(a.Values[i]);
}
// Text results carry the varString type code, so font names and metafile descriptions reach
// scripts as the same kind of string.
Variant T(const QString& s)
{
    return Variant::FromString(s, platform::varString);
}
// Used for objects that their holder keeps, such as a canvas's Font or a picture's Graphic. A
// newly made object goes through ZsAdoptObject instead, which takes over its ownership. A nullptr
// gives the script nil.
Variant O(const platform::TObject* object)
{
    return ZsObjectToVariant(object);
}

// The arguments are ignored, and Self is not called because no object exists yet. The unique_ptr
// hands the new object over to ZsAdoptObject, so nothing here has to free it.
template <class C>
void Create(R r, A)
{
    r = ZsAdoptObject(std::make_unique<C>());
}

// The argument only has to be a TPersistent: whether that class can be copied into C is left to
// C's own Assign. Nil is passed on as nullptr.
template <class C>
void Assign(R, A a)
{
    Self<C>(a).Assign(Cast<TPersistent>(a.Values[0]));
}

// The brush pattern as a new bitmap the script owns (nil for none), and a
// bitmap's pixels as the pattern (nil clears it).
void BrushBitmap(R r, A a)
{
    // A null image means the brush has no pattern, which must be answered before a bitmap is made;
    // otherwise the script would get an empty bitmap instead of nil.
    const QImage& image = Self<TBrush>(a).Bitmap();
    if (image.isNull()) {
        r = O(nullptr);
        return;
    }
    // Each read builds another bitmap, so two reads give two objects. To change the pattern a
    // script has to assign a bitmap back, which runs SetBrushBitmap.
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(image);
    r = ZsAdoptObject(std::move(bitmap));
}
void SetBrushBitmap(V v, A a)
{
    // Nil becomes a null QImage, the same state that BrushBitmap reports as nil, so assigning nil
    // and reading back agree.
    const TBitmap* bitmap = Cast<TBitmap>(v);
    Self<TBrush>(a).SetBitmap(bitmap != nullptr ? bitmap->ToImage() : QImage());
}

// What BrushCopy does: the source box of the bitmap into the destination,
// with the pixels of one colour replaced by the brush.
void BrushCopy(R, A a)
{
    TCanvas& canvas = Self<TCanvas>(a);
    const platform::TRect dest = Rc(a, 0);
    // The arguments are the destination box, the bitmap, the source box and the colour. A nil
    // bitmap ends the call with nothing painted, not even the brush fill.
    const TBitmap* bitmap = Cast<TBitmap>(a.Values[1]);
    const platform::TRect source = Rc(a, 2);
    if (bitmap == nullptr)
        return;
    // QImage::copy wants a corner and a size, not two corners: a source box of 10, 20, 42, 52 is
    // cut out as 32 by 32 pixels starting at 10, 20.
    const QImage part = bitmap->ToImage().copy(source.Left, source.Top, source.Width(), source.Height());
    // The fill must come first. The draw after it leaves out the pixels of the given colour, and
    // the brush shows through there; in the other order the fill would cover the picture.
    canvas.FillRect(dest);
    canvas.DrawTransparent(dest, part, TColor(I(a, 3)));
}

// The box a script reads as ClipRect: the bounds of the clip region when one is set, else the
// visible area. A clip that is not a rectangle is reported by its bounding box, which is larger
// than the region itself.
platform::TRect ClipRect(const TCanvas& canvas)
{
    if (canvas.HasClip()) {
        // QRect's right and bottom name the last pixel inside, while TRect's edges lie one past
        // it, hence the + 1. A clip starting at x 10 and 5 wide has right() 14 and gives Right 15.
        // An empty region has right() -1 and bottom() -1, which gives a box of zeros.
        const QRect box = canvas.ClipRegion().boundingRect();
        return {box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    }
    return canvas.VisibleRect();
}

// The picture's graphic as the class asked for: a picture holding another
// kind of graphic (or none) gets a new empty one, as the class library does.
template <class C>
void PictureGraphic(R r, A a)
{
    TPicture& picture = Self<TPicture>(a);
    // The cast gives nullptr both for an empty picture and for a graphic of another class, so one
    // test covers the two. Reading can therefore change the picture: asking for Icon while it
    // holds a bitmap drops that bitmap.
    if (dynamic_cast<C*>(picture.Graphic()) == nullptr)
        picture.SetGraphic(std::make_unique<C>());
    // Asked for again after the possible swap, because the earlier pointer would name the replaced
    // graphic. The picture goes on owning the object that the script receives.
    r = O(picture.Graphic());
}
template <class C>
void SetPictureGraphic(V v, A a)
{
    // The cast limits what the property takes: an icon assigned to Bitmap raises EInvalidCast,
    // while the Graphic row uses TGraphic and accepts the other graphic classes too. Nil reaches
    // SetGraphic as nullptr.
    Self<TPicture>(a).SetGraphic(Cast<C>(v));
}

// Serves both resource members, by name and by number. The target bitmap is changed in place, and
// the bitmap from the lookup lives only until the end of this call.
void LoadFromResource(TBitmap& bitmap, const QString& name)
{
    // The old picture is cleared before the lookup, so after a failed load the bitmap is empty and
    // does not show its former content.
    bitmap.SetSize(0, 0);
    // With no lookup installed the result is nullptr, since calling an empty std::function would
    // throw std::bad_function_call. A missing lookup, an unknown name and an empty bitmap all end
    // in the same error.
    std::unique_ptr<TBitmap> loaded = BitmapResources() ? BitmapResources()(name) : nullptr;
    if (loaded == nullptr || loaded->Empty())
        throw platform::EInvalidGraphic(QStringLiteral("Resource %1 not found").arg(name));
    bitmap.Assign(loaded.get());
}

// The bitmap as a two-colour mask: white where it had the colour, black elsewhere.
void Mask(R, A a)
{
    TBitmap& bitmap = Self<TBitmap>(a);
    // ColorToRGB first turns a system colour such as clWindow into a real one, since its index
    // would match no pixel.
    const quint32 c = quint32(platform::ColorToRGB(TColor(I(a, 0))));
    // The two layouts are reversed: a TColor has red in the low byte, a QRgb has it in bits 16 to
    // 23. clMaroon, 0x000080, gives red 0x80, green 0 and blue 0, and so the QRgb 0xFF800000.
    const QRgb wanted = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    // Format_RGB32 makes a pixel one 32-bit value, which the cast of the row to QRgb below relies
    // on. The conversion works on a separate image, so the bitmap changes only at SetImage.
    QImage image = bitmap.ToImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Rows are fetched one at a time through scanLine, so the loop does not depend on how they
        // are laid out in memory.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The comparison drops the top byte on both sides, so only red, green and blue count. With
        // clMaroon as the colour, 0xFF800000 turns white and 0xFF810000 turns black: near matches
        // are not taken.
        for (int x = 0; x < image.width(); ++x)
            row[x] = (row[x] & 0xFFFFFF) == (wanted & 0xFFFFFF) ? 0xFFFFFFFF : 0xFF000000;
    }
    // The pixels go in first and the format is narrowed afterwards. By then the image holds only
    // black and white, so one bit per pixel loses nothing.
    bitmap.SetImage(image);
    bitmap.SetPixelFormat(platform::TPixelFormat::pf1bit);
}

// A row of a class's member table: name and argument count, reader or
// method, writer; refused members name themselves, and the clipboard saves
// take their three arguments by reference.
enum Flags : quint8 { kRefused = 1, kByRef = 2 };
// Rows are constant data that AddClass reads once at registration. A method and a readable
// property look the same here: both run through get, and only the count and the use of set differ.
struct Member {
    const char* name;
    // Also the length of the parameter type list that AddClass builds, so it must match the
    // argument positions the row's function reads.
    int count;
    // A plain function pointer, so template instances and lambdas without captures fit, while a
    // lambda that captures does not. It is null in a refused row.
    Getter get;
    // Null means that no writer is registered, as for methods and read-only properties.
    Setter set;
    // Bits of Flags, which may be combined: a refused clipboard save has 1 | 2 = 3.
    quint8 flags = 0;
};

// Only its address matters: it makes set non-null, which tells AddClass to register a refusing
// writer. AddClass does not register this function itself for a refused row.
void NoWriter(V, A) {}

// A member this unit registers but refuses; writable ones refuse writing too.
constexpr Member Refused(const char* name, int count, bool writable = false, quint8 more = 0)
{
    // The reader can be left null because AddClass tests kRefused before it looks at get, and puts
    // its own raising function there.
    return {name, count, nullptr, writable ? NoWriter : nullptr, quint8(kRefused | more)};
}

// Values from scripts are cut to the range of the platform type before the cast. Style keeps the
// low four bits, one for each name in kFontStyles: 5 is bold with underline, and 21 is cut to the
// same 5. Pitch keeps two bits, so 5 becomes 1, fpVariable.
const Member kFont[] = {
    {"Create", 0, Create<TFont>, nullptr},
    {"Assign", 1, Assign<TFont>, nullptr},
    Refused("Handle", 0, true),
    {"PixelsPerInch", 0, [](R r, A a) { r = Variant(Self<TFont>(a).PixelsPerInch()); },
     [](V v, A a) { Self<TFont>(a).SetPixelsPerInch(v.AsInteger()); }},
    {"Charset", 0, [](R r, A a) { r = Variant(Self<TFont>(a).Charset()); },
     [](V v, A a) { Self<TFont>(a).SetCharset(v.AsInteger()); }},
    {"Color", 0, [](R r, A a) { r = Variant(int(Self<TFont>(a).Color())); },
     [](V v, A a) { Self<TFont>(a).SetColor(v.AsInteger()); }},
    {"Height", 0, [](R r, A a) { r = Variant(Self<TFont>(a).Height()); },
     [](V v, A a) { Self<TFont>(a).SetHeight(v.AsInteger()); }},
    {"Name", 0, [](R r, A a) { r = T(Self<TFont>(a).Name()); },
     [](V v, A a) { Self<TFont>(a).SetName(platform::VarToStr(v)); }},
    {"Pitch", 0, [](R r, A a) { r = Variant(int(Self<TFont>(a).Pitch())); },
     [](V v, A a) { Self<TFont>(a).SetPitch(platform::TFontPitch(v.AsInteger() & 3)); }},
    {"Size", 0, [](R r, A a) { r = Variant(Self<TFont>(a).Size()); },
     [](V v, A a) { Self<TFont>(a).SetSize(v.AsInteger()); }},
    {"Style", 0, [](R r, A a) { r = ZsSetToVariant(Self<TFont>(a).Style()); },
     [](V v, A a) { Self<TFont>(a).SetStyle(quint8(ZsVariantToSet(v) & 15)); }},
    // The angle of the base line, in tenths of a degree.
    {"Orientation", 0, [](R r, A a) { r = Variant(Self<TFont>(a).Escapement()); },
     [](V v, A a) { Self<TFont>(a).SetEscapement(v.AsInteger()); }},
};

// Mode and Style treat out-of-range numbers differently. Mode keeps the low four bits and so
// wraps, 16 becoming 0 (pmBlack). Style is clamped, 9 becoming 6 (psInsideFrame) and -1 becoming 0
// (psSolid).
const Member kPen[] = {
    {"Create", 0, Create<TPen>, nullptr},
    {"Assign", 1, Assign<TPen>, nullptr},
    Refused("Handle", 0, true),
    {"Color", 0, [](R r, A a) { r = Variant(int(Self<TPen>(a).Color())); },
     [](V v, A a) { Self<TPen>(a).SetColor(v.AsInteger()); }},
    {"Mode", 0, [](R r, A a) { r = Variant(int(Self<TPen>(a).Mode())); },
     [](V v, A a) { Self<TPen>(a).SetMode(platform::TPenMode(v.AsInteger() & 15)); }},
    {"Style", 0, [](R r, A a) { r = Variant(int(Self<TPen>(a).Style())); },
     [](V v, A a) { Self<TPen>(a).SetStyle(platform::TPenStyle(std::clamp(v.AsInteger(), 0, 6))); }},
    {"Width", 0, [](R r, A a) { r = Variant(Self<TPen>(a).Width()); },
     [](V v, A a) { Self<TPen>(a).SetWidth(v.AsInteger()); }},
};

// Style is clamped to the eight names of kBrushStyles, so 12 becomes 7, bsDiagCross. Bitmap uses
// the two functions above because the brush holds a QImage and not a bitmap object.
const Member kBrush[] = {
    {"Create", 0, Create<TBrush>, nullptr},
    {"Assign", 1, Assign<TBrush>, nullptr},
    {"Bitmap", 0, BrushBitmap, SetBrushBitmap},
    Refused("Handle", 0, true),
    {"Color", 0, [](R r, A a) { r = Variant(int(Self<TBrush>(a).Color())); },
     [](V v, A a) { Self<TBrush>(a).SetColor(v.AsInteger()); }},
    {"Style", 0, [](R r, A a) { r = Variant(int(Self<TBrush>(a).Style())); },
     [](V v, A a) { Self<TBrush>(a).SetStyle(platform::TBrushStyle(std::clamp(v.AsInteger(), 0, 7))); }},
};

// Arc, Chord and Pie share one call shape, eight integers passed on in their order. A row using
// this needs a count of 8. The macro is undefined right after the canvas table.
#define BOX8(Op)                                                                                                       \
    [](R, A a) { Self<TCanvas>(a).Op(I(a, 0), I(a, 1), I(a, 2), I(a, 3), I(a, 4), I(a, 5), I(a, 6), I(a, 7)); }

// Brush, Font and Pen are read as the canvas's own objects, so a script that changes the colour of
// Canvas.Pen changes the canvas itself. Refresh does nothing but check the object, so calling it
// on nil still raises.
const Member kCanvas[] = {
    {"Create", 0, Create<TCanvas>, nullptr},
    {"Arc", 8, BOX8(Arc), nullptr},
    {"BrushCopy", 4, BrushCopy, nullptr},
    {"Chord", 8, BOX8(Chord), nullptr},
    {"CopyRect", 3,
     [](R, A a) {
         // The source canvas stands between the two boxes: destination, canvas, source box. A nil
         // source returns at once, before the target canvas and the boxes are even looked at.
         const TCanvas* source = Cast<TCanvas>(a.Values[1]);
         if (source != nullptr)
             Self<TCanvas>(a).CopyRect(Rc(a, 0), *source, Rc(a, 2));
     },
     nullptr},
    {"Draw", 3, [](R, A a) { Self<TCanvas>(a).Draw(I(a, 0), I(a, 1), Cast<TGraphic>(a.Values[2])); }, nullptr},
    {"DrawFocusRect", 1, [](R, A a) { Self<TCanvas>(a).DrawFocusRect(Rc(a, 0)); }, nullptr},
    {"Ellipse", 4, [](R, A a) { Self<TCanvas>(a).Ellipse(I(a, 0), I(a, 1), I(a, 2), I(a, 3)); }, nullptr},
    {"FillRect", 1, [](R, A a) { Self<TCanvas>(a).FillRect(Rc(a, 0)); }, nullptr},
    {"FloodFill", 4,
     [](R, A a) {
         // Only 1 selects fsBorder; other numbers, such as 7, fall back to 0, fsSurface, so the
         // cast stays within the enumeration.
         Self<TCanvas>(a).FloodFill(I(a, 0), I(a, 1), I(a, 2), platform::TFloodFillStyle(I(a, 3) == 1 ? 1 : 0));
     },
     nullptr},
    {"FrameRect", 1, [](R, A a) { Self<TCanvas>(a).FrameRect(Rc(a, 0)); }, nullptr},
    {"LineTo", 2, [](R, A a) { Self<TCanvas>(a).LineTo(I(a, 0), I(a, 1)); }, nullptr},
    {"Lock", 0, [](R, A a) { Self<TCanvas>(a).Lock(); }, nullptr},
    {"MoveTo", 2, [](R, A a) { Self<TCanvas>(a).MoveTo(I(a, 0), I(a, 1)); }, nullptr},
    {"Pie", 8, BOX8(Pie), nullptr},
    Refused("Polygon", 1),
    Refused("Polyline", 1),
    {"Rectangle", 4, [](R, A a) { Self<TCanvas>(a).Rectangle(I(a, 0), I(a, 1), I(a, 2), I(a, 3)); }, nullptr},
    {"Refresh", 0, [](R, A a) { Self<TCanvas>(a); }, nullptr},
    {"RoundRect", 6, [](R, A a) { Self<TCanvas>(a).RoundRect(I(a, 0), I(a, 1), I(a, 2), I(a, 3), I(a, 4), I(a, 5)); },
     nullptr},
    {"StretchDraw", 2, [](R, A a) { Self<TCanvas>(a).StretchDraw(Rc(a, 0), Cast<TGraphic>(a.Values[1])); }, nullptr},
    Refused("TextExtent", 1),
    {"TextHeight", 1, [](R r, A a) { r = Variant(Self<TCanvas>(a).TextHeight(S(a, 0))); }, nullptr},
    {"TextOut", 3, [](R, A a) { Self<TCanvas>(a).TextOut(I(a, 0), I(a, 1), S(a, 2)); }, nullptr},
    {"TextRect", 4, [](R, A a) { Self<TCanvas>(a).TextRect(Rc(a, 0), I(a, 1), I(a, 2), S(a, 3)); }, nullptr},
    {"TextWidth", 1, [](R r, A a) { r = Variant(Self<TCanvas>(a).TextWidth(S(a, 0))); }, nullptr},
    // The lock is re-entrant and scripts run on one thread: it is always had.
    {"TryLock", 0,
     [](R r, A a) {
         // The lock is really taken, so a script has to match a successful TryLock with an Unlock
         // just as after Lock.
         Self<TCanvas>(a).Lock();
         r = Variant(true);
     },
     nullptr},
    {"Unlock", 0,
     [](R, A a) {
         TCanvas& canvas = Self<TCanvas>(a);
         // An Unlock without a matching Lock is ignored, which keeps the count from going below
         // zero.
         if (canvas.LockCount() > 0)
             canvas.Unlock();
     },
     nullptr},
    {"ClipRect", 0, [](R r, A a) { r = ZsRectToVariant(ClipRect(Self<TCanvas>(a))); }, nullptr},
    Refused("Handle", 0, true),
    {"LockCount", 0, [](R r, A a) { r = Variant(Self<TCanvas>(a).LockCount()); }, nullptr},
    {"PenPos", 0, [](R r, A a) { r = ZsPointToVariant(Self<TCanvas>(a).PenPos()); },
     [](V v, A a) { Self<TCanvas>(a).SetPenPos(ZsVariantToPoint(v)); }},
    {"Brush", 0, [](R r, A a) { r = O(Self<TCanvas>(a).Brush()); },
     [](V v, A a) { Self<TCanvas>(a).SetBrush(Cast<TBrush>(v)); }},
    {"CopyMode", 0, [](R r, A a) { r = Variant(int(Self<TCanvas>(a).CopyMode())); },
     [](V v, A a) { Self<TCanvas>(a).SetCopyMode(platform::TCopyMode(v.AsInteger())); }},
    {"Font", 0, [](R r, A a) { r = O(Self<TCanvas>(a).Font()); },
     [](V v, A a) { Self<TCanvas>(a).SetFont(Cast<TFont>(v)); }},
    {"Pen", 0, [](R r, A a) { r = O(Self<TCanvas>(a).Pen()); },
     [](V v, A a) { Self<TCanvas>(a).SetPen(Cast<TPen>(v)); }},
};

#undef BOX8

// Self casts to TGraphic here, so these functions work on bitmaps, icons and metafiles alike. File
// names pass through ZsScriptFilePath before the platform sees them. In PaletteModified the comma
// expression runs Self for its nil and class checks and then yields false; the writer makes the
// same checks and drops the value.
const Member kGraphic[] = {
    {"LoadFromFile", 1, [](R, A a) { Self<TGraphic>(a).LoadFromFile(ZsScriptFilePath(S(a, 0))); }, nullptr},
    {"SaveToFile", 1, [](R, A a) { Self<TGraphic>(a).SaveToFile(ZsScriptFilePath(S(a, 0))); }, nullptr},
    {"LoadFromStream", 1, [](R, A a) { Self<TGraphic>(a).LoadFromStream(StreamArg(a, 0)); }, nullptr},
    {"SaveToStream", 1, [](R, A a) { Self<TGraphic>(a).SaveToStream(StreamArg(a, 0)); }, nullptr},
    Refused("LoadFromClipboardFormat", 3),
    Refused("SaveToClipboardFormat", 3, false, kByRef),
    {"Empty", 0, [](R r, A a) { r = Variant(Self<TGraphic>(a).Empty()); }, nullptr},
    {"Height", 0, [](R r, A a) { r = Variant(Self<TGraphic>(a).Height()); },
     [](V v, A a) { Self<TGraphic>(a).SetHeight(v.AsInteger()); }},
    {"Modified", 0, [](R r, A a) { r = Variant(Self<TGraphic>(a).Modified()); },
     [](V v, A a) { Self<TGraphic>(a).SetModified(v.AsBoolean()); }},
    Refused("Palette", 0, true),
    // Pictures here keep no palette handle that could change.
    {"PaletteModified", 0, [](R r, A a) { r = Variant((Self<TGraphic>(a), false)); },
     [](V, A a) { Self<TGraphic>(a); }},
    {"Transparent", 0, [](R r, A a) { r = Variant(Self<TGraphic>(a).Transparent()); },
     [](V v, A a) { Self<TGraphic>(a).SetTransparent(v.AsBoolean()); }},
    {"Width", 0, [](R r, A a) { r = Variant(Self<TGraphic>(a).Width()); },
     [](V v, A a) { Self<TGraphic>(a).SetWidth(v.AsInteger()); }},
};

// Graphic reads what the picture holds as it is, while Bitmap, Icon and Metafile may replace it
// with an empty graphic of their class. Code that only wants to look should read Graphic. Width
// and Height have no writer.
const Member kPicture[] = {
    {"Create", 0, Create<TPicture>, nullptr},
    {"LoadFromFile", 1, [](R, A a) { Self<TPicture>(a).LoadFromFile(ZsScriptFilePath(S(a, 0))); }, nullptr},
    {"SaveToFile", 1, [](R, A a) { Self<TPicture>(a).SaveToFile(ZsScriptFilePath(S(a, 0))); }, nullptr},
    Refused("LoadFromClipboardFormat", 3),
    Refused("SaveToClipboardFormat", 3, false, kByRef),
    Refused("SupportsClipboardFormat", 1),
    {"Assign", 1, Assign<TPicture>, nullptr},
    {"Bitmap", 0, PictureGraphic<TBitmap>, SetPictureGraphic<TBitmap>},
    {"Graphic", 0, [](R r, A a) { r = O(Self<TPicture>(a).Graphic()); }, SetPictureGraphic<TGraphic>},
    // No interface values cross into scripts on this platform.
    {"PictureAdapter", 0, [](R r, A a) { r = (Self<TPicture>(a), O(nullptr)); }, nullptr},
    {"Height", 0, [](R r, A a) { r = Variant(Self<TPicture>(a).Height()); }, nullptr},
    {"Icon", 0, PictureGraphic<TIcon>, SetPictureGraphic<TIcon>},
    {"Metafile", 0, PictureGraphic<TMetafile>, SetPictureGraphic<TMetafile>},
    {"Width", 0, [](R r, A a) { r = Variant(Self<TPicture>(a).Width()); }, nullptr},
};

// Inch is a 16-bit word in both directions: a larger number keeps its low 16 bits, so writing
// 70000 stores 4464.
const Member kMetafile[] = {
    {"Create", 0, Create<TMetafile>, nullptr},
    {"Clear", 0, [](R, A a) { Self<TMetafile>(a).Clear(); }, nullptr},
    {"LoadFromStream", 1, [](R, A a) { Self<TMetafile>(a).LoadFromStream(StreamArg(a, 0)); }, nullptr},
    {"SaveToFile", 1, [](R, A a) { Self<TMetafile>(a).SaveToFile(ZsScriptFilePath(S(a, 0))); }, nullptr},
    {"SaveToStream", 1, [](R, A a) { Self<TMetafile>(a).SaveToStream(StreamArg(a, 0)); }, nullptr},
    Refused("LoadFromClipboardFormat", 3),
    Refused("SaveToClipboardFormat", 3, false, kByRef),
    {"Assign", 1, Assign<TMetafile>, nullptr},
    Refused("ReleaseHandle", 0),
    {"CreatedBy", 0, [](R r, A a) { r = T(Self<TMetafile>(a).CreatedBy()); }, nullptr},
    {"Description", 0, [](R r, A a) { r = T(Self<TMetafile>(a).Description()); }, nullptr},
    {"Enhanced", 0, [](R r, A a) { r = Variant(Self<TMetafile>(a).Enhanced()); },
     [](V v, A a) { Self<TMetafile>(a).SetEnhanced(v.AsBoolean()); }},
    Refused("Handle", 0, true),
    {"MMWidth", 0, [](R r, A a) { r = Variant(Self<TMetafile>(a).MMWidth()); },
     [](V v, A a) { Self<TMetafile>(a).SetMMWidth(v.AsInteger()); }},
    {"MMHeight", 0, [](R r, A a) { r = Variant(Self<TMetafile>(a).MMHeight()); },
     [](V v, A a) { Self<TMetafile>(a).SetMMHeight(v.AsInteger()); }},
    {"Inch", 0, [](R r, A a) { r = Variant::FromWord(quint16(Self<TMetafile>(a).Inch())); },
     [](V v, A a) { Self<TMetafile>(a).SetInch(quint16(v.AsInteger())); }},
};

// The resource members ignore their first argument and use the second; a number is looked up by
// its decimal text, 101 as "101". PixelFormat is clamped to the nine names of kPixelFormats, 12
// becoming 8 (pfCustom), and TransparentMode takes everything but 1 as tmAuto. Members with a
// fixed answer still call Self, so a nil object raises there too.
const Member kBitmap[] = {
    {"Create", 0, Create<TBitmap>, nullptr},
    {"Assign", 1, Assign<TBitmap>, nullptr},
    // Pixels here are always kept in memory: nothing to release or share.
    {"Dormant", 0, [](R, A a) { Self<TBitmap>(a); }, nullptr},
    {"FreeImage", 0, [](R, A a) { Self<TBitmap>(a); }, nullptr},
    Refused("LoadFromClipboardFormat", 3),
    {"LoadFromStream", 1, [](R, A a) { Self<TBitmap>(a).LoadFromStream(StreamArg(a, 0)); }, nullptr},
    {"LoadFromResourceName", 2, [](R, A a) { LoadFromResource(Self<TBitmap>(a), S(a, 1)); }, nullptr},
    {"LoadFromResourceID", 2, [](R, A a) { LoadFromResource(Self<TBitmap>(a), QString::number(I(a, 1))); }, nullptr},
    {"Mask", 1, Mask, nullptr},
    Refused("ReleaseHandle", 0),
    Refused("ReleaseMaskHandle", 0),
    Refused("ReleasePalette", 0),
    Refused("SaveToClipboardFormat", 3, false, kByRef),
    {"SaveToStream", 1, [](R, A a) { Self<TBitmap>(a).SaveToStream(StreamArg(a, 0)); }, nullptr},
    {"Canvas", 0, [](R r, A a) { r = O(Self<TBitmap>(a).Canvas()); }, nullptr},
    Refused("Handle", 0, true),
    // Every bitmap here is device-independent (bmDIB) and has no palette to ignore.
    {"HandleType", 0, [](R r, A a) { r = (Self<TBitmap>(a), Variant::FromByte(0)); }, [](V, A a) { Self<TBitmap>(a); }},
    {"IgnorePalette", 0, [](R r, A a) { r = (Self<TBitmap>(a), Variant(false)); }, [](V, A a) { Self<TBitmap>(a); }},
    Refused("MaskHandle", 0),
    {"Monochrome", 0, [](R r, A a) { r = Variant(Self<TBitmap>(a).Monochrome()); },
     [](V v, A a) { Self<TBitmap>(a).SetMonochrome(v.AsBoolean()); }},
    {"PixelFormat", 0, [](R r, A a) { r = Variant::FromByte(quint8(Self<TBitmap>(a).PixelFormat())); },
     [](V v, A a) { Self<TBitmap>(a).SetPixelFormat(platform::TPixelFormat(std::clamp(v.AsInteger(), 0, 8))); }},
    Refused("ScanLine", 1),
    {"TransparentColor", 0, [](R r, A a) { r = Variant(int(Self<TBitmap>(a).TransparentColor())); },
     [](V v, A a) { Self<TBitmap>(a).SetTransparentColor(v.AsInteger()); }},
    {"TransparentMode", 0, [](R r, A a) { r = Variant::FromByte(quint8(Self<TBitmap>(a).TransparentMode())); },
     [](V v, A a) { Self<TBitmap>(a).SetTransparentMode(platform::TTransparentMode(v.AsInteger() == 1 ? 1 : 0)); }},
};

const Member kIcon[] = {
    {"Create", 0, Create<TIcon>, nullptr},
    {"Assign", 1, Assign<TIcon>, nullptr},
    {"LoadFromStream", 1, [](R, A a) { Self<TIcon>(a).LoadFromStream(StreamArg(a, 0)); }, nullptr},
    Refused("ReleaseHandle", 0),
    {"SaveToStream", 1, [](R, A a) { Self<TIcon>(a).SaveToStream(StreamArg(a, 0)); }, nullptr},
    Refused("Handle", 0, true),
};

// Enumerations, each numbered from 0 in its order.
const char* const kFontStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
// The position in these lists is the number a script sees, and the property rows cast that number
// straight to and from the platform's enumerations. The order must therefore follow theirs; a name
// put in the middle shifts those after it.
const char* const kFontPitches[] = {"fpDefault", "fpVariable", "fpFixed"};
// Seven names, 0 to 6, which is the range the pen's Style writer clamps to.
const char* const kPenStyles[] = {"psSolid",      "psDash",  "psDot",        "psDashDot",
                                  "psDashDotDot", "psClear", "psInsideFrame"};
// Sixteen names, so the four bits kept by the pen's Mode writer reach all of them and nothing
// beyond; pmCopy is 4 and pmNotXor 15.
const char* const kPenModes[] = {"pmBlack",       "pmWhite",      "pmNop",         "pmNot",
                                 "pmCopy",        "pmNotCopy",    "pmMergePenNot", "pmMaskPenNot",
                                 "pmMergeNotPen", "pmMaskNotPen", "pmMerge",       "pmNotMerge",
                                 "pmMask",        "pmNotMask",    "pmXor",         "pmNotXor"};
const char* const kBrushStyles[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                    "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
const char* const kFloodFillStyles[] = {"fsSurface", "fsBorder"};
const char* const kFillModes[] = {"fmAlternate", "fmWinding"};
// Registered as constants only: no member in these tables reads or takes a canvas state.
const char* const kCanvasStates[] = {"csHandleValid", "csFontValid", "csPenValid", "csBrushValid"};
const char* const kProgressStages[] = {"psStarting", "psRunning", "psEnding"};
const char* const kHandleTypes[] = {"bmDIB", "bmDDB"};
// pfDevice is 0 and pfCustom 8, the limits used by the PixelFormat writer; pf1bit, 1, is what a
// bitmap reports after Mask.
const char* const kPixelFormats[] = {"pfDevice", "pf1bit",  "pf4bit",  "pf8bit",  "pf15bit",
                                     "pf16bit",  "pf24bit", "pf32bit", "pfCustom"};
const char* const kTransparentModes[] = {"tmAuto", "tmFixed"};

// One named colour constant. Two names may share a value, as clSilver and clLtGray do, since a
// script looks them up by name.
struct Colour {
    const char* name;
    // A system colour holds only its index here and gets its high byte from AddColours; the other
    // tables hold the complete value.
    quint32 value;
};

// The system colours by their index (25 has no name).
const Colour kSystemColours[] = {
    {"clScrollBar", 0},
    {"clBackground", 1},
    {"clActiveCaption", 2},
    {"clInactiveCaption", 3},
    {"clMenu", 4},
    {"clWindow", 5},
    {"clWindowFrame", 6},
    {"clMenuText", 7},
    {"clWindowText", 8},
    {"clCaptionText", 9},
    {"clActiveBorder", 10},
    {"clInactiveBorder", 11},
    {"clAppWorkSpace", 12},
    {"clHighlight", 13},
    {"clHighlightText", 14},
    {"clBtnFace", 15},
    {"clBtnShadow", 16},
    {"clGrayText", 17},
    {"clBtnText", 18},
    {"clInactiveCaptionText", 19},
    {"clBtnHighlight", 20},
    {"cl3DDkShadow", 21},
    {"cl3DLight", 22},
    {"clInfoText", 23},
    {"clInfoBk", 24},
    {"clHotLight", 26},
    {"clGradientActiveCaption", 27},
    {"clGradientInactiveCaption", 28},
    {"clMenuHighlight", 29},
    {"clMenuBar", 30},
};

// Fixed colours, blue in the high byte.
const Colour kFixedColours[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080},  {"clGreen", 0x008000},      {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080},  {"clTeal", 0x808000},       {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},     {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},       {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080}, {"clWhite", 0xFFFFFF},   {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},  {"clMedGray", 0xA4A0A0}, {"clNone", 0x1FFFFFFF},     {"clDefault", 0x20000000},
};

// The named colours of the web, blue in the high byte.
const Colour kWebColours[] = {
    {"clWebSnow", 0xFAFAFF},
    {"clWebFloralWhite", 0xF0FAFF},
    {"clWebLavenderBlush", 0xF5F0FF},
    {"clWebOldLace", 0xE6F5FD},
    {"clWebIvory", 0xF0FFFF},
    {"clWebCornSilk", 0xDCF8FF},
    {"clWebBeige", 0xDCF5F5},
    {"clWebAntiqueWhite", 0xD7EBFA},
    {"clWebWheat", 0xB3DEF5},
    {"clWebAliceBlue", 0xFFF8F0},
    {"clWebGhostWhite", 0xFFF8F8},
    {"clWebLavender", 0xFAE6E6},
    {"clWebSeashell", 0xEEF5FF},
    {"clWebLightYellow", 0xE0FFFF},
    {"clWebPapayaWhip", 0xD5EFFF},
    {"clWebNavajoWhite", 0xADDEFF},
    {"clWebMoccasin", 0xB5E4FF},
    {"clWebBurlywood", 0x87B8DE},
    {"clWebAzure", 0xFFFFF0},
    {"clWebMintcream", 0xFAFFF5},
    {"clWebHoneydew", 0xF0FFF0},
    {"clWebLinen", 0xE6F0FA},
    {"clWebLemonChiffon", 0xCDFAFF},
    {"clWebBlanchedAlmond", 0xCDEBFF},
    {"clWebBisque", 0xC4E4FF},
    {"clWebPeachPuff", 0xB9DAFF},
    {"clWebTan", 0x8CB4D2},
    {"clWebYellow", 0x00FFFF},
    {"clWebDarkOrange", 0x008CFF},
    {"clWebRed", 0x0000FF},
    {"clWebDarkRed", 0x00008B},
    {"clWebMaroon", 0x000080},
    {"clWebIndianRed", 0x5C5CCD},
    {"clWebSalmon", 0x7280FA},
    {"clWebCoral", 0x507FFF},
    {"clWebGold", 0x00D7FF},
    {"clWebTomato", 0x4763FF},
    {"clWebCrimson", 0x3C14DC},
    {"clWebBrown", 0x2A2AA5},
    {"clWebChocolate", 0x1E69D2},
    {"clWebSandyBrown", 0x60A4F4},
    {"clWebLightSalmon", 0x7AA0FF},
    {"clWebLightCoral", 0x8080F0},
    {"clWebOrange", 0x00A5FF},
    {"clWebOrangeRed", 0x0045FF},
    {"clWebFirebrick", 0x2222B2},
    {"clWebSaddleBrown", 0x13458B},
    {"clWebSienna", 0x2D52A0},
    {"clWebPeru", 0x3F85CD},
    {"clWebDarkSalmon", 0x7A96E9},
    {"clWebRosyBrown", 0x8F8FBC},
    {"clWebPaleGoldenrod", 0xAAE8EE},
    {"clWebLightGoldenrodYellow", 0xD2FAFA},
    {"clWebOlive", 0x008080},
    {"clWebForestGreen", 0x228B22},
    {"clWebGreenYellow", 0x2FFFAD},
    {"clWebChartreuse", 0x00FF7F},
    {"clWebLightGreen", 0x90EE90},
    {"clWebAquamarine", 0xD4FF7F},
    {"clWebSeaGreen", 0x578B2E},
    {"clWebGoldenRod", 0x20A5DA},
    {"clWebKhaki", 0x8CE6F0},
    {"clWebOliveDrab", 0x238E6B},
    {"clWebGreen", 0x008000},
    {"clWebYellowGreen", 0x32CD9A},
    {"clWebLawnGreen", 0x00FC7C},
    {"clWebPaleGreen", 0x98FB98},
    {"clWebMediumAquamarine", 0xAACD66},
    {"clWebMediumSeaGreen", 0x71B33C},
    {"clWebDarkGoldenRod", 0x0B86B8},
    {"clWebDarkKhaki", 0x6BB7BD},
    {"clWebDarkOliveGreen", 0x2F6B55},
    {"clWebDarkgreen", 0x006400},
    {"clWebLimeGreen", 0x32CD32},
    {"clWebLime", 0x00FF00},
    {"clWebSpringGreen", 0x7FFF00},
    {"clWebMediumSpringGreen", 0x9AFA00},
    {"clWebDarkSeaGreen", 0x8FBC8F},
    {"clWebLightSeaGreen", 0xAAB220},
    {"clWebPaleTurquoise", 0xEEEEAF},
    {"clWebLightCyan", 0xFFFFE0},
    {"clWebLightBlue", 0xE6D8AD},
    {"clWebLightSkyBlue", 0xFACE87},
    {"clWebCornFlowerBlue", 0xED9564},
    {"clWebDarkBlue", 0x8B0000},
    {"clWebIndigo", 0x82004B},
    {"clWebMediumTurquoise", 0xCCD148},
    {"clWebTurquoise", 0xD0E040},
    {"clWebCyan", 0xFFFF00},
    {"clWebAqua", 0xFFFF00},
    {"clWebPowderBlue", 0xE6E0B0},
    {"clWebSkyBlue", 0xEBCE87},
    {"clWebRoyalBlue", 0xE16941},
    {"clWebMediumBlue", 0xCD0000},
    {"clWebMidnightBlue", 0x701919},
    {"clWebDarkTurquoise", 0xD1CE00},
    {"clWebCadetBlue", 0xA09E5F},
    {"clWebDarkCyan", 0x8B8B00},
    {"clWebTeal", 0x808000},
    {"clWebDeepskyBlue", 0xFFBF00},
    {"clWebDodgerBlue", 0xFF901E},
    {"clWebBlue", 0xFF0000},
    {"clWebNavy", 0x800000},
    {"clWebDarkViolet", 0xD30094},
    {"clWebDarkOrchid", 0xCC3299},
    {"clWebMagenta", 0xFF00FF},
    {"clWebFuchsia", 0xFF00FF},
    {"clWebDarkMagenta", 0x8B008B},
    {"clWebMediumVioletRed", 0x8515C7},
    {"clWebPaleVioletRed", 0x9370DB},
    {"clWebBlueViolet", 0xE22B8A},
    {"clWebMediumOrchid", 0xD355BA},
    {"clWebMediumPurple", 0xDB7093},
    {"clWebPurple", 0x800080},
    {"clWebDeepPink", 0x9314FF},
    {"clWebLightPink", 0xC1B6FF},
    {"clWebViolet", 0xEE82EE},
    {"clWebOrchid", 0xD670DA},
    {"clWebPlum", 0xDDA0DD},
    {"clWebThistle", 0xD8BFD8},
    {"clWebHotPink", 0xB469FF},
    {"clWebPink", 0xCBC0FF},
    {"clWebLightSteelBlue", 0xDEC4B0},
    {"clWebMediumSlateBlue", 0xEE687B},
    {"clWebLightSlateGray", 0x998877},
    {"clWebWhite", 0xFFFFFF},
    {"clWebLightgrey", 0xD3D3D3},
    {"clWebGray", 0x808080},
    {"clWebSteelBlue", 0xB48246},
    {"clWebSlateBlue", 0xCD5A6A},
    {"clWebSlateGray", 0x908070},
    {"clWebWhiteSmoke", 0xF5F5F5},
    {"clWebSilver", 0xC0C0C0},
    {"clWebDimGray", 0x696969},
    {"clWebMistyRose", 0xE1E4FF},
    {"clWebDarkSlateBlue", 0x8B3D48},
    {"clWebDarkSlategray", 0x4F4F2F},
    {"clWebGainsboro", 0xDCDCDC},
    {"clWebDarkGray", 0xA9A9A9},
    {"clWebBlack", 0x000000},
};

// N comes from the array itself, so a name added to a list is registered without a change here.
// The number is stored as a signed byte, which leaves room for 128 names in a list.
template <size_t N>
void AddEnum(TZsInterpreterAdapter& a, const char* const (&names)[N])
{
    for (size_t i = 0; i < N; ++i)
        a.AddConst(kUnit, QString::fromLatin1(names[i]), Variant::FromShortInt(qint8(i)));
}

template <size_t N>
void AddColours(TZsInterpreterAdapter& a, const Colour (&colours)[N], quint32 base)
{
    // The base is joined on by OR and the result reinterpreted as signed: clWindow, 5 with base
    // 0xFF000000, becomes 0xFF000005, which scripts see as -16777211. With base 0 a value stays as
    // it is in the table.
    for (const Colour& c : colours)
        a.AddConst(kUnit, QString::fromLatin1(c.name), Variant(int(qint32(base | c.value))));
}

// Turns one table into registrations for one class: the class first, then a reader for each row
// and a writer where the row has one.
template <size_t N>
void AddClass(TZsInterpreterAdapter& a, const platform::TClassInfo& info, const Member (&members)[N])
{
    a.AddClass(kUnit, info, info.ClassName());
    for (const Member& m : members) {
        const QString name = QString::fromLatin1(m.name);
        // One code per argument: ztfVarParam for all of them in a by-reference row, 0 otherwise. A
        // clipboard save gets three ztfVarParam codes, a plain property an empty list.
        TZsParamTypes types(size_t(m.count), (m.flags & kByRef) != 0 ? ztfVarParam : TVarType(0));
        if ((m.flags & kRefused) != 0) {
            // Built once per row and captured by value, because the registered functions outlive
            // this loop. The error then names the member in full, as in TFont.Handle.
            const QString refused = info.ClassName() + QLatin1Char('.') + name;
            // A refused member is still registered with its real argument count, so a script that
            // uses it gets the not-implemented error naming it.
            a.AddGet(
                info, name, [refused](R, A) { ZsNotImplemented(refused); }, m.count, types, 0);
            if (m.set != nullptr)
                a.AddSet(info, name, [refused](V, A) { ZsNotImplemented(refused); }, 0, {});
            // Needed because a refused row has no reader: going on would register a null function,
            // and NoWriter, in place of the refusals.
            continue;
        }
        a.AddGet(info, name, m.get, m.count, types, 0);
        if (m.set != nullptr)
            a.AddSet(info, name, m.set, 0, {});
    }
}

} // namespace

// Installs the function that finds bitmaps for LoadFromResourceName and LoadFromResourceID. It
// replaces the one set before, and an empty function makes both members raise their not-found
// error. The lookup receives the name as text and gives up ownership of the bitmap it returns.
void ZsSetBitmapResourceLookup(std::function<std::unique_ptr<platform::TBitmap>(const QString&)> lookup)
{
    BitmapResources() = std::move(lookup);
}

// Fills the adapter it is given and keeps nothing of its own, so it can serve more than one
// adapter. A new table takes effect only once it has a line here.
void ZsRegisterGraphicsAdapter(TZsInterpreterAdapter& a)
{
    AddEnum(a, kFontStyles);
    AddEnum(a, kFontPitches);
    AddEnum(a, kPenStyles);
    AddEnum(a, kPenModes);
    AddEnum(a, kBrushStyles);
    AddClass(a, TFont::StaticClassInfo(), kFont);
    AddClass(a, TPen::StaticClassInfo(), kPen);
    AddClass(a, TBrush::StaticClassInfo(), kBrush);
    AddEnum(a, kFloodFillStyles);
    AddEnum(a, kFillModes);
    AddEnum(a, kCanvasStates);
    AddClass(a, TCanvas::StaticClassInfo(), kCanvas);
    AddEnum(a, kProgressStages);
    AddClass(a, TGraphic::StaticClassInfo(), kGraphic);
    AddClass(a, TPicture::StaticClassInfo(), kPicture);
    AddClass(a, TMetafile::StaticClassInfo(), kMetafile);
    AddEnum(a, kHandleTypes);
    AddEnum(a, kPixelFormats);
    AddEnum(a, kTransparentModes);
    AddClass(a, TBitmap::StaticClassInfo(), kBitmap);
    AddClass(a, TIcon::StaticClassInfo(), kIcon);
    // The 0xFF high byte sets an index apart from a real colour: without it clWindow, index 5,
    // would be the same number as a very dark red.
    AddColours(a, kSystemColours, 0xFF000000u);
    // These tables already hold final values, so the base is 0. That also leaves clNone and
    // clDefault as they are, although they use bits above the three colour bytes.
    AddColours(a, kFixedColours, 0);
    AddColours(a, kWebColours, 0);
}

} // namespace zivurozuzidev
