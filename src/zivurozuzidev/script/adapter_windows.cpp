/*
 * Makes points, rectangles, a message box and a table of named constants available to scripts
 * through an interpreter adapter. Points and rectangles travel as raw records of 32-bit integers:
 * one pair of converters packs them into script variants and another unpacks them, and the field
 * offsets used there must match the ones given at registration. ZsRegisterPointsAndRects takes the
 * unit name as a parameter, so the same set can be offered under several units.
 * ZsRegisterWindowsAdapter calls it for its own unit and then adds the message box and the
 * constants.
 */
#include "zivurozuzidev/script/adapter_windows.h"

#include "platform/runtime/messages.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/script/interpreter_errors.h"
#include "zivurozuzidev/script/script_records.h"

#include <limits>

namespace zivurozuzidev {

using platform::TPoint;
using platform::TRect;

namespace {

const QString kUnit = QStringLiteral("Windows");
constexpr TVarType kInteger = platform::varInteger;

// A rectangle's far edge: a sum that leaves the 32-bit range is an error,
// not an edge on the other side of the plane.
qint32 Edge(qint32 start, qint32 extent)
{
    // Widening start to 64 bits before adding makes the addition itself exact, since two 32-bit
    // values cannot overflow a 64-bit sum.
    const qint64 sum = qint64(start) + extent;
    // Both ends are tested because the extent may be negative. A start of 10 with an extent of -30
    // gives -20 and passes, while 2147483647 with an extent of 1 gives 2147483648 and throws.
    if (sum < std::numeric_limits<qint32>::min() || sum > std::numeric_limits<qint32>::max())
        throw platform::EIntOverflow(QString::fromLatin1(platform::SIntOverflow));
    return qint32(sum);
}

// Fetches the record held by a variant and checks that it has at least size bytes, so callers can
// read their fixed offsets without running past the end. The result is a reference, not a copy,
// and callers read from it straight away while the variant is still alive.
const TZsRecordData& Data(const Variant& value, qint32 size)
{
    const TZsRecordData& rec = ZsVariantToRecord(value);
    // The size is a lower bound: a longer record passes and its leading bytes are read. The type
    // name is not compared here.
    if (rec.Size() < size)
        ZsRaiseError(zeRecordObjectOrClassRequired, -1);
    return rec;
}

// The message box and virtual-key constants, with the values of the
// platform's interface.
const struct {
    // Plain Latin-1 text, turned into a QString at registration. Several names may share one
    // value, as MB_ICONHAND, MB_ICONERROR and MB_ICONSTOP do with 0x10, so a value does not lead
    // back to a single name.
    const char* name;
    qint32 value;
} kConstants[] = {
    {"MB_OK", 0x0},
    {"MB_OKCANCEL", 0x1},
    {"MB_ABORTRETRYIGNORE", 0x2},
    {"MB_YESNOCANCEL", 0x3},
    {"MB_YESNO", 0x4},
    {"MB_RETRYCANCEL", 0x5},
    {"MB_ICONHAND", 0x10},
    {"MB_ICONQUESTION", 0x20},
    {"MB_ICONEXCLAMATION", 0x30},
    {"MB_ICONASTERISK", 0x40},
    {"MB_USERICON", 0x80},
    {"MB_ICONWARNING", 0x30},
    {"MB_ICONERROR", 0x10},
    {"MB_ICONINFORMATION", 0x40},
    {"MB_ICONSTOP", 0x10},
    {"MB_DEFBUTTON1", 0x0},
    {"MB_DEFBUTTON2", 0x100},
    {"MB_DEFBUTTON3", 0x200},
    {"MB_DEFBUTTON4", 0x300},
    {"MB_APPLMODAL", 0x0},
    {"MB_SYSTEMMODAL", 0x1000},
    {"MB_TASKMODAL", 0x2000},
    {"MB_HELP", 0x4000},
    {"MB_NOFOCUS", 0x8000},
    {"MB_SETFOREGROUND", 0x10000},
    {"MB_DEFAULT_DESKTOP_ONLY", 0x20000},
    {"MB_TOPMOST", 0x40000},
    {"MB_RIGHT", 0x80000},
    {"MB_RTLREADING", 0x100000},
    {"MB_SERVICE_NOTIFICATION", 0x200000},
    {"MB_SERVICE_NOTIFICATION_NT3X", 0x40000},
    {"MB_TYPEMASK", 0xF},
    {"MB_ICONMASK", 0xF0},
    {"MB_DEFMASK", 0xF00},
    {"MB_MODEMASK", 0x3000},
    {"MB_MISCMASK", 0xC000},
    {"VK_LBUTTON", 0x01},
    {"VK_RBUTTON", 0x02},
    {"VK_CANCEL", 0x03},
    {"VK_MBUTTON", 0x04},
    {"VK_BACK", 0x08},
    {"VK_TAB", 0x09},
    {"VK_CLEAR", 0x0C},
    {"VK_RETURN", 0x0D},
    {"VK_SHIFT", 0x10},
    {"VK_CONTROL", 0x11},
    {"VK_MENU", 0x12},
    {"VK_PAUSE", 0x13},
    {"VK_CAPITAL", 0x14},
    {"VK_KANA", 0x15},
    {"VK_HANGUL", 0x15},
    {"VK_JUNJA", 0x17},
    {"VK_FINAL", 0x18},
    {"VK_HANJA", 0x19},
    {"VK_KANJI", 0x19},
    {"VK_CONVERT", 0x1C},
    {"VK_NONCONVERT", 0x1D},
    {"VK_ACCEPT", 0x1E},
    {"VK_MODECHANGE", 0x1F},
    {"VK_ESCAPE", 0x1B},
    {"VK_SPACE", 0x20},
    {"VK_PRIOR", 0x21},
    {"VK_NEXT", 0x22},
    {"VK_END", 0x23},
    {"VK_HOME", 0x24},
    {"VK_LEFT", 0x25},
    {"VK_UP", 0x26},
    {"VK_RIGHT", 0x27},
    {"VK_DOWN", 0x28},
    {"VK_SELECT", 0x29},
    {"VK_PRINT", 0x2A},
    {"VK_EXECUTE", 0x2B},
    {"VK_SNAPSHOT", 0x2C},
    {"VK_INSERT", 0x2D},
    {"VK_DELETE", 0x2E},
    {"VK_HELP", 0x2F},
    {"VK_LWIN", 0x5B},
    {"VK_RWIN", 0x5C},
    {"VK_APPS", 0x5D},
    {"VK_NUMPAD0", 0x60},
    {"VK_NUMPAD1", 0x61},
    {"VK_NUMPAD2", 0x62},
    {"VK_NUMPAD3", 0x63},
    {"VK_NUMPAD4", 0x64},
    {"VK_NUMPAD5", 0x65},
    {"VK_NUMPAD6", 0x66},
    {"VK_NUMPAD7", 0x67},
    {"VK_NUMPAD8", 0x68},
    {"VK_NUMPAD9", 0x69},
    {"VK_MULTIPLY", 0x6A},
    {"VK_ADD", 0x6B},
    {"VK_SEPARATOR", 0x6C},
    {"VK_SUBTRACT", 0x6D},
    {"VK_DECIMAL", 0x6E},
    {"VK_DIVIDE", 0x6F},
    {"VK_F1", 0x70},
    {"VK_F2", 0x71},
    {"VK_F3", 0x72},
    {"VK_F4", 0x73},
    {"VK_F5", 0x74},
    {"VK_F6", 0x75},
    {"VK_F7", 0x76},
    {"VK_F8", 0x77},
    {"VK_F9", 0x78},
    {"VK_F10", 0x79},
    {"VK_F11", 0x7A},
    {"VK_F12", 0x7B},
    {"VK_F13", 0x7C},
    {"VK_F14", 0x7D},
    {"VK_F15", 0x7E},
    {"VK_F16", 0x7F},
    {"VK_F17", 0x80},
    {"VK_F18", 0x81},
    {"VK_F19", 0x82},
    {"VK_F20", 0x83},
    {"VK_F21", 0x84},
    {"VK_F22", 0x85},
    {"VK_F23", 0x86},
    {"VK_F24", 0x87},
    {"VK_NUMLOCK", 0x90},
    {"VK_SCROLL", 0x91},
    {"VK_LSHIFT", 0xA0},
    {"VK_RSHIFT", 0xA1},
    {"VK_LCONTROL", 0xA2},
    {"VK_RCONTROL", 0xA3},
    {"VK_LMENU", 0xA4},
    {"VK_RMENU", 0xA5},
    {"VK_PROCESSKEY", 0xE5},
    {"VK_ATTN", 0xF6},
    {"VK_CRSEL", 0xF7},
    {"VK_EXSEL", 0xF8},
    {"VK_EREOF", 0xF9},
    {"VK_PLAY", 0xFA},
    {"VK_ZOOM", 0xFB},
    {"VK_NONAME", 0xFC},
    {"VK_PA1", 0xFD},
    {"VK_OEM_CLEAR", 0xFE},
};

} // namespace

// Packs X at byte 0 and Y at byte 4, which fills the 8 bytes exactly. The type name and the
// offsets must agree with the TPoint registration below, or scripts would read the wrong fields.
Variant ZsPointToVariant(const TPoint& point)
{
    TZsRecordData rec(8);
    rec.Set<qint32>(0, point.X);
    rec.Set<qint32>(4, point.Y);
    return ZsRecordToVariant(QStringLiteral("TPoint"), std::move(rec));
}

// The reverse of ZsPointToVariant. A record shorter than 8 bytes raises a script error before
// anything is read.
TPoint ZsVariantToPoint(const Variant& value)
{
    const TZsRecordData& rec = Data(value, 8);
    return {rec.Get<qint32>(0), rec.Get<qint32>(4)};
}

// Packs four 32-bit edges into 16 bytes, so that each corner is an adjacent X and Y pair: the top
// left at 0 and the bottom right at 8. The corner properties depend on this layout.
Variant ZsRectToVariant(const TRect& rect)
{
    TZsRecordData rec(16);
    rec.Set<qint32>(0, rect.Left);
    rec.Set<qint32>(4, rect.Top);
    rec.Set<qint32>(8, rect.Right);
    rec.Set<qint32>(12, rect.Bottom);
    return ZsRecordToVariant(QStringLiteral("TRect"), std::move(rec));
}

TRect ZsVariantToRect(const Variant& value)
{
    const TZsRecordData& rec = Data(value, 16);
    // The order of the braces follows both the byte layout and the Left, Top, Right, Bottom order
    // used when packing.
    return {rec.Get<qint32>(0), rec.Get<qint32>(4), rec.Get<qint32>(8), rec.Get<qint32>(12)};
}

void ZsRegisterPointsAndRects(TZsInterpreterAdapter& a, const QString& unit)
{
    // One variant type serves as the result type for points and rectangles alike; the two are told
    // apart by the type name stored with the record.
    const TVarType record = ZsRecordVarType();
    a.AddExtUnit(unit);
    a.AddRec(unit, QStringLiteral("TPoint"), 8,
             {ZsMakeRecField(QStringLiteral("X"), 0, kInteger), ZsMakeRecField(QStringLiteral("Y"), 4, kInteger)});
    a.AddFunction(
        unit, QStringLiteral("Point"),
        [](Variant& r, TZsInterpreterArgs& args) {
            r = ZsPointToVariant({args.Values[0].AsInteger(), args.Values[1].AsInteger()});
        },
        2, {kInteger, kInteger}, record);
    a.AddRec(unit, QStringLiteral("TRect"), 16,
             {ZsMakeRecField(QStringLiteral("Left"), 0, kInteger), ZsMakeRecField(QStringLiteral("Top"), 4, kInteger),
              ZsMakeRecField(QStringLiteral("Right"), 8, kInteger),
              ZsMakeRecField(QStringLiteral("Bottom"), 12, kInteger)});
    a.AddFunction(
        unit, QStringLiteral("Rect"),
        [](Variant& r, TZsInterpreterArgs& args) {
            r = ZsRectToVariant({args.Values[0].AsInteger(), args.Values[1].AsInteger(), args.Values[2].AsInteger(),
                                 args.Values[3].AsInteger()});
        },
        4, {kInteger, kInteger, kInteger, kInteger}, record);
    a.AddFunction(
        unit, QStringLiteral("Bounds"),
        [](Variant& r, TZsInterpreterArgs& args) {
            const qint32 left = args.Values[0].AsInteger();
            const qint32 top = args.Values[1].AsInteger();
            const qint32 width = args.Values[2].AsInteger();
            const qint32 height = args.Values[3].AsInteger();
            // Turns a width and height into edges: Bounds(10, 20, 30, 40) gives Left 10, Top 20,
            // Right 40, Bottom 60. If either sum overflows, the exception leaves before r is
            // assigned.
            r = ZsRectToVariant({left, top, Edge(left, width), Edge(top, height)});
        },
        4, {kInteger, kInteger, kInteger, kInteger}, record);
    // The corners are read as new points and written into the rectangle in place.
    const auto corner = [&a, &unit, record](const char* name, qint32 offset) {
        // The handlers run after registration has returned, so they capture the offset by value.
        // The references to the adapter and unit stay in the outer lambda, which is used only
        // during this call.
        a.AddRecGet(
            unit, QStringLiteral("TRect"), QString::fromLatin1(name),
            [offset](Variant& r, TZsInterpreterArgs& args) {
                const TZsRecordData& rec = ZsRecHolderData(args.Obj);
                r = ZsPointToVariant({rec.Get<qint32>(offset), rec.Get<qint32>(offset + 4)});
            },
            0, {}, record);
        a.AddRecSet(unit, QStringLiteral("TRect"), QString::fromLatin1(name),
                    [offset](const Variant& value, TZsInterpreterArgs& args) {
                        // The value is converted first, so a value that is not a fitting record
                        // raises its error before the rectangle is touched, and neither coordinate
                        // is half written.
                        const TPoint p = ZsVariantToPoint(value);
                        TZsRecordData& rec = ZsRecHolderData(args.Obj);
                        rec.Set<qint32>(offset, p.X);
                        rec.Set<qint32>(offset + 4, p.Y);
                    },
                    0, {});
    };
    corner("TopLeft", 0);
    // Offset 8 makes X the Right field at 8 and Y the Bottom field at 12.
    corner("BottomRight", 8);
}

void ZsRegisterWindowsAdapter(TZsInterpreterAdapter& a)
{
    ZsRegisterPointsAndRects(a, kUnit);
    // The platform's message box, which answers with the button's code; the
    // window handle has no meaning here.
    a.AddFunction(
        kUnit, QStringLiteral("MessageBox"),
        [](Variant& r, TZsInterpreterArgs& args) {
            // Values[0], the handle, is accepted but not read. The flags are read as 64 bits and
            // then cut to 32 unsigned bits, so combined constants pass through unchanged: MB_YESNO
            // with MB_ICONQUESTION arrives as 0x24.
            r = Variant(platform::MessageBox(platform::VarToStr(args.Values[1]), platform::VarToStr(args.Values[2]),
                                             quint32(args.Values[3].AsInt64())));
        },
        4, {kInteger, platform::varString, platform::varString, kInteger}, kInteger);
    // The constants go under this unit alone; a unit that registers just the points and rectangles
    // does not get them.
    for (const auto& c : kConstants)
        a.AddConst(kUnit, QString::fromLatin1(c.name), Variant(c.value));
}

} // namespace zivurozuzidev
