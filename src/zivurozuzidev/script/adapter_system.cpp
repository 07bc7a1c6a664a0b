/*
 * Supplies the System unit for scripts: the members every object has, the basic functions for
 * text, numbers, arrays and Variants, and the Variant type codes. ZsRegisterSystemAdapter fills an
 * adapter in three passes, for classes, functions and constants. Each registered function reads
 * its arguments from args.Values, puts its result in r, and changes a by-reference parameter by
 * assigning to its slot in args.Values. Small helpers keep the results uniform: Text and
 * TextResult convert strings, IntegerResult picks the integer width, and Checked turns bad floats
 * into exceptions. The random generator and the class tokens are shared by all adapters in the
 * process.
 */
#include "zivurozuzidev/script/library_adapters.h"

#include "platform/runtime/formatting.h"
#include "platform/runtime/names.h"
#include "platform/runtime/text_functions.h"
#include "zivurozuzidev/script/interpreter_errors.h"
#include "zivurozuzidev/script/script_arrays.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cmath>
#include <mutex>
#include <random>

namespace zivurozuzidev {

using platform::TClassInfo;
using platform::TObject;

namespace {

const QString kUnit = QStringLiteral("System");

constexpr TVarType kInteger = platform::varInteger;
constexpr TVarType kString = platform::varString;
constexpr TVarType kBoolean = platform::varBoolean;
constexpr TVarType kDouble = platform::varDouble;
constexpr TVarType kVariant = platform::varVariant;
// Marks a parameter that the function may write to. Delete, Insert and SetLength rely on it,
// because they put the new value in args.Values and the script's variable has to receive it.
constexpr TVarType kByRef = ztfVarParam;

// Shared by Elements and CheckOneDimension, so that both report the same text.
const char kOneDimension[] = "Sorry, for one-dimensional arrays only";

// The static gives this class info one address for the life of the process. That matters because
// ClassToken tells classes apart by address, and the class and its RefCount member must be
// registered under the same object.
const TClassInfo& InterfacedObjectClass()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TInterfacedObject"), TObject::StaticClassInfo(), {});
    return info;
}

// The class whose member runs: the object's, or the class value itself.
const TClassInfo& ClassOf(const TZsInterpreterArgs& args)
{
    // A class value is tried first, since it has no object behind it; this lets ClassName and its
    // neighbours work on both TObject and an instance. With neither, an exception is raised
    // instead of following a null pointer.
    if (const TClassInfo* classValue = ZsVariantToClass(args.Obj))
        return *classValue;
    const TObject* object = args.Object();
    if (object == nullptr)
        throw platform::EAccessViolation(QStringLiteral("Access violation: nil object"));
    return object->ClassInfo();
}

// Classes handed to scripts as run-time type information: a token each,
// never an address.
qint64 ClassToken(const TClassInfo& info)
{
    // Tokens are positions in this list plus one: the first class asked for gets 1, the second 2,
    // and asking for the first again finds it and returns 1. Entries are never removed, so a token
    // stays valid, but its number depends on the order of requests and may differ between runs.
    // The lock covers both search and append, so two threads can't add the same class twice.
    static std::mutex lock;
    static std::vector<const TClassInfo*> known;
    const std::lock_guard<std::mutex> guard(lock);
    for (size_t i = 0; i < known.size(); ++i)
        if (known[i] == &info)
            return qint64(i) + 1;
    known.push_back(&info);
    return qint64(known.size());
}

// The fixed seed makes Random give the same sequence in every run until a script calls Randomize.
std::mt19937& RandomGenerator()
{
    static std::mt19937 generator(5489u);
    return generator;
}

// A float result the platform raises on instead of returning.
double Checked(double value)
{
    // NaN and infinity get different exceptions: the square root of -1 is NaN and raises
    // EInvalidOp, while Exp(1000) is infinite and raises EOverflow. Infinity of either sign counts
    // as overflow.
    if (std::isnan(value))
        throw platform::EInvalidOp(QStringLiteral("Invalid floating point operation"));
    if (std::isinf(value))
        throw platform::EOverflow(QStringLiteral("Floating point overflow"));
    return value;
}

Variant IntegerResult(qint64 value)
{
    // Uses 32 bits when the value survives the round trip through qint32. 2147483647 does;
    // 2147483648 comes back as -2147483648, differs, and so stays 64 bits wide.
    return value == qint64(qint32(value)) ? Variant(qint32(value)) : Variant(value);
}

QString Text(const Variant& v)
{
    return platform::VarToStr(v);
}

Variant TextResult(const QString& s)
{
    // The varString code is given explicitly because ord looks for exactly that code before it
    // treats a value as text.
    return Variant::FromString(s, platform::varString);
}

// The elements of a one-dimension Variant array or script array.
std::vector<Variant> Elements(const Variant& v)
{
    // Script arrays are tried before Variant arrays, and a value that is neither becomes a list of
    // one. Variant arrays are walked from their own low bound, so bounds 3..5 give three elements.
    if (const TZsInterpreterArrayRec* a = ZsVariantToArray(v)) {
        if (a->Dimension != 1)
            throw platform::Exception(QString::fromLatin1(kOneDimension));
        return a->Items;
    }
    if (v.IsArray()) {
        if (platform::VarArrayDimCount(v) != 1)
            throw platform::Exception(QString::fromLatin1(kOneDimension));
        std::vector<Variant> items;
        for (int i = platform::VarArrayLowBound(v, 1); i <= platform::VarArrayHighBound(v, 1); ++i)
            items.push_back(platform::VarArrayGet(v, {i}));
        return items;
    }
    return {v};
}

// Values that are not Variant arrays pass without complaint; the caller must sort those out
// itself.
void CheckOneDimension(const Variant& v)
{
    if (v.IsArray() && platform::VarArrayDimCount(v) != 1)
        throw platform::Exception(QString::fromLatin1(kOneDimension));
}

void RegisterObjectClasses(TZsInterpreterAdapter& a)
{
    const TClassInfo& object = TObject::StaticClassInfo();
    a.AddClass(kUnit, object, QStringLiteral("TObject"));
    a.AddGet(
        object, QStringLiteral("ClassType"),
        [](Variant& r, TZsInterpreterArgs& args) { r = ZsClassToVariant(&ClassOf(args)); }, 0, {}, ZsClassVarType());
    a.AddGet(
        object, QStringLiteral("ClassName"),
        [](Variant& r, TZsInterpreterArgs& args) { r = TextResult(ClassOf(args).ClassName()); }, 0, {}, kString);
    a.AddGet(
        object, QStringLiteral("ClassNameIs"),
        [](Variant& r, TZsInterpreterArgs& args) {
            // Compares only the class's own name, not those of its ancestors; InheritsFrom is the
            // test that covers the ancestors.
            r = Variant(platform::SameName(ClassOf(args).ClassName(), Text(args.Values[0])));
        },
        1, {0}, kBoolean);
    a.AddGet(
        object, QStringLiteral("ClassParent"),
        [](Variant& r, TZsInterpreterArgs& args) { r = ZsClassToVariant(ClassOf(args).ClassParent()); }, 0, {},
        ZsClassVarType());
    a.AddGet(
        object, QStringLiteral("ClassInfo"),
        [](Variant& r, TZsInterpreterArgs& args) { r = ZsPointerToVariant(ClassToken(ClassOf(args))); }, 0, {},
        ZsPointerVarType());
    // The platform knows no instance sizes: a number made up here would
    // mislead whatever the script does with it.
    a.AddGet(
        object, QStringLiteral("InstanceSize"),
        [](Variant&, TZsInterpreterArgs&) { ZsNotImplemented(QStringLiteral("TObject.InstanceSize")); }, 0, {},
        kInteger);
    a.AddGet(
        object, QStringLiteral("InheritsFrom"),
        [](Variant& r, TZsInterpreterArgs& args) {
            // An argument that is not a class gives a null pointer and so False. In that case the
            // && stops before ClassOf runs, so even a nil object raises nothing here.
            const TClassInfo* other = ZsVariantToClass(args.Values[0]);
            r = Variant(other != nullptr && ClassOf(args).InheritsFrom(*other));
        },
        1, {0}, kBoolean);
    // No object of this platform is reference counted.
    a.AddClass(kUnit, InterfacedObjectClass(), QStringLiteral("TInterfacedObject"));
    a.AddGet(
        InterfacedObjectClass(), QStringLiteral("RefCount"),
        [](Variant&, TZsInterpreterArgs&) { ZsNotImplemented(QStringLiteral("TInterfacedObject.RefCount")); }, 0, {},
        kInteger);
}

void RegisterFunctions(TZsInterpreterAdapter& a)
{
    // Captures the adapter by reference, which is enough because fn is used only while this
    // function runs. The functions passed to it live on in the adapter and must not capture locals
    // by reference.
    const auto fn = [&a](const char* name, int paramCount, const TZsParamTypes& types, TVarType resTyp,
                         TZsInterpreterAdapterGetValue func) {
        a.AddFunction(kUnit, QString::fromLatin1(name), std::move(func), paramCount, types, resTyp);
    };

    // Raw value storage stays the platform's own.
    fn("Move", 3, {0, kByRef, 0}, 0, [](Variant&, TZsInterpreterArgs&) { ZsNotImplemented(QStringLiteral("Move")); });
    fn("ParamCount", 0, {}, kInteger, [](Variant& r, TZsInterpreterArgs&) {
        // The argument list starts with the program itself, so a program started with two
        // arguments has a list of three and the result is 2. Without an application object there
        // is no list and the result is 0.
        r = Variant(QCoreApplication::instance() != nullptr ? int(QCoreApplication::arguments().size()) - 1 : 0);
    });
    fn("ParamStr", 1, {0}, kString, [](Variant& r, TZsInterpreterArgs& args) {
        const qint64 index = args.Values[0].AsInt64();
        QString s;
        if (QCoreApplication::instance() != nullptr) {
            const QStringList arguments = QCoreApplication::arguments();
            // Index 0 gives the full path of the program, not the first list entry. A negative
            // index or one past the end leaves s empty and raises nothing.
            if (index == 0)
                s = QCoreApplication::applicationFilePath();
            else if (index > 0 && index < arguments.size())
                s = arguments[qsizetype(index)];
        }
        r = TextResult(s);
    });
    // The clock's milliseconds are cut to their low 32 bits, so two calls within the same
    // millisecond restart the same sequence.
    fn("Randomize", 0, {}, 0,
       [](Variant&, TZsInterpreterArgs&) { RandomGenerator().seed(quint32(QDateTime::currentMSecsSinceEpoch())); });
    fn("Random", 1, {kInteger}, kInteger, [](Variant& r, TZsInterpreterArgs& args) {
        const qint32 range = args.Values[0].AsInteger();
        // The distribution includes both ends, hence range - 1: Random(10) gives 0 to 9. It also
        // needs a non-empty interval, so a range of zero or less returns 0 without advancing the
        // generator.
        r = Variant(range <= 0 ? 0 : std::uniform_int_distribution<qint32>(0, range - 1)(RandomGenerator()));
    });
    fn("UpCase", 1, {0}, kString, [](Variant& r, TZsInterpreterArgs& args) {
        const QString s = Text(args.Values[0]);
        // Only the first character counts, and only a to z change: "abc" gives "A". Empty text
        // stays empty and doesn't become a single null character.
        QChar c = s.isEmpty() ? QChar() : s[0];
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
        r = TextResult(s.isEmpty() ? QString() : QString(c));
    });
    fn("VarType", 1, {0}, kInteger,
       [](Variant& r, TZsInterpreterArgs& args) { r = Variant(int(args.Values[0].VarType())); });
    fn("VarAsType", 2, {0, 0}, kVariant, [](Variant& r, TZsInterpreterArgs& args) {
        const TVarType code = TVarType(args.Values[1].AsInteger());
        // Codes of custom Variant types go to ZsVarAsType, all others to the platform's
        // conversion.
        r = platform::FindCustomVariantType(code) != nullptr ? ZsVarAsType(args.Values[0], code)
                                                             : platform::VarAsType(args.Values[0], code);
    });
    fn("VarIsEmpty", 1, {0}, kBoolean,
       [](Variant& r, TZsInterpreterArgs& args) { r = Variant(args.Values[0].IsEmpty()); });
    fn("VarIsNull", 1, {0}, kBoolean,
       [](Variant& r, TZsInterpreterArgs& args) { r = Variant(args.Values[0].IsNull()); });
    fn("VarToStr", 1, {0}, kString, [](Variant& r, TZsInterpreterArgs& args) { r = TextResult(Text(args.Values[0])); });
    fn("VarFromDateTime", 1, {0}, platform::varDate,
       [](Variant& r, TZsInterpreterArgs& args) { r = Variant::FromDateTime(args.Values[0].AsDouble()); });
    fn("VarToDateTime", 1, {0}, platform::varDate,
       [](Variant& r, TZsInterpreterArgs& args) { r = args.Values[0].AsType(platform::varDate); });
    fn("VarArrayCreate", 2, {0, 0}, kVariant, [](Variant& r, TZsInterpreterArgs& args) {
        const std::vector<Variant> items = Elements(args.Values[0]);
        // Bounds come as low and high pairs in one flat list: [0, 2, 1, 3] means 0..2 by 1..3. A
        // single number becomes a list of one through Elements and is refused here as odd.
        if (items.size() % 2 != 0)
            throw platform::Exception(QStringLiteral("The size of bounds array must be even!"));
        std::vector<int> bounds;
        for (const Variant& item : items)
            bounds.push_back(item.AsInteger());
        r = platform::VarArrayCreate(bounds, TVarType(args.Values[1].AsInteger()));
    });
    fn("VarArrayOf", 1, {0}, kVariant,
       [](Variant& r, TZsInterpreterArgs& args) { r = platform::VarArrayOf(Elements(args.Values[0])); });
    fn("VarArrayDimCount", 1, {0}, kInteger,
       [](Variant& r, TZsInterpreterArgs& args) { r = Variant(platform::VarArrayDimCount(args.Values[0])); });
    fn("VarArrayLowBound", 2, {0, 0}, kInteger, [](Variant& r, TZsInterpreterArgs& args) {
        r = Variant(platform::VarArrayLowBound(args.Values[0], args.Values[1].AsInteger()));
    });
    fn("VarArrayHighBound", 2, {0, 0}, kInteger, [](Variant& r, TZsInterpreterArgs& args) {
        r = Variant(platform::VarArrayHighBound(args.Values[0], args.Values[1].AsInteger()));
    });
    fn("VarIsArray", 1, {0}, kBoolean,
       [](Variant& r, TZsInterpreterArgs& args) { r = Variant(args.Values[0].IsArray()); });
    fn("ord", 1, {0}, kInteger, [](Variant& r, TZsInterpreterArgs& args) {
        const Variant& v = args.Values[0];
        // Text gives the UTF-16 code of its first character, so "A" is 65, and empty text gives 0.
        // Other values are converted to an integer.
        if (v.VarType() == platform::varString) {
            const QString s = v.AsString();
            r = Variant(s.isEmpty() ? 0 : int(s[0].unicode()));
        } else {
            r = Variant(v.AsInteger());
        }
    });
    fn("Chr", 1, {0}, kString, [](Variant& r, TZsInterpreterArgs& args) {
        const qint64 code = args.Values[0].AsInt64();
        // Wraps any code into 0..255. C++ keeps the sign in %, so 256 is added before the second
        // one: -1 becomes 255, and 321 becomes 65, the letter A.
        r = TextResult(QString(QChar(char16_t(((code % 256) + 256) % 256))));
    });
    fn("Abs", 1, {0}, kVariant, [](Variant& r, TZsInterpreterArgs& args) {
        const Variant& v = args.Values[0];
        // The value is widened before the sign is dropped, because 2147483648, the absolute value
        // of the lowest 32-bit integer, doesn't fit in 32 bits; IntegerResult then keeps it at 64.
        // Everything that isn't varInteger comes back as a float.
        if (v.VarType() == platform::varInteger)
            r = IntegerResult(std::llabs(qint64(v.AsInteger())));
        else
            r = Variant(std::fabs(v.AsDouble()));
    });
    fn("Length", 1, {0}, kInteger, [](Variant& r, TZsInterpreterArgs& args) {
        const Variant& v = args.Values[0];
        if (ZsIsArray(v)) {
            r = Variant(ZsArrayLength(v));
        } else if (v.IsArray()) {
            CheckOneDimension(v);
            // Counts elements from the bounds, so 2..5 gives 4. A value that is no array is
            // measured as text, which makes the length of the number 123 equal to 3.
            r = Variant(platform::VarArrayHighBound(v, 1) - platform::VarArrayLowBound(v, 1) + 1);
        } else {
            r = Variant(int(Text(v).size()));
        }
    });
    fn("Copy", 3, {0, 0, 0}, kString, [](Variant& r, TZsInterpreterArgs& args) {
        r = TextResult(platform::Copy(Text(args.Values[0]), args.Values[1].AsInt64(), args.Values[2].AsInt64()));
    });
    fn("Round", 1, {0}, kInteger, [](Variant& r, TZsInterpreterArgs& args) {
        // Checked comes first because NaN and infinity have no integer value to round to; here, as
        // in Trunc, they raise instead.
        r = IntegerResult(platform::Round(Checked(args.Values[0].AsDouble())));
    });
    fn("Trunc", 1, {0}, kInteger, [](Variant& r, TZsInterpreterArgs& args) {
        r = IntegerResult(platform::Trunc(Checked(args.Values[0].AsDouble())));
    });
    fn("Pos", 2, {0, 0}, kInteger, [](Variant& r, TZsInterpreterArgs& args) {
        const QString sub = Text(args.Values[0]);
        // indexOf counts from 0 and gives -1 for no match, so adding 1 yields script positions and
        // 0 for not found: "lo" in "Hello" is 4. Empty text is handled apart, since indexOf would
        // find it at the start and give 1.
        r = Variant(sub.isEmpty() ? 0 : int(Text(args.Values[1]).indexOf(sub)) + 1);
    });
    fn("Delete", 3, {kByRef, 0, 0}, kString, [](Variant& r, TZsInterpreterArgs& args) {
        QString s = Text(args.Values[0]);
        const qint64 index = args.Values[1].AsInt64();
        const qint64 count = args.Values[2].AsInt64();
        // The count is cut to what remains: for "abcdef", index 5 and count 10, 6 - 5 + 1 = 2
        // characters go and "abcd" is left. An index outside the text, or a count below 1, removes
        // nothing.
        if (index >= 1 && index <= s.size() && count > 0)
            s.remove(qsizetype(index - 1), qsizetype(std::min<qint64>(count, s.size() - index + 1)));
        args.Values[0] = TextResult(s);
        r = args.Values[0];
    });
    fn("Insert", 3, {0, kByRef, 0}, kString, [](Variant& r, TZsInterpreterArgs& args) {
        const QString sub = Text(args.Values[0]);
        QString s = Text(args.Values[1]);
        // An index below 1 inserts at the front and one past the end appends. The upper limit is
        // the length plus one, so empty text still has the one valid position 1.
        const qint64 index = std::clamp<qint64>(args.Values[2].AsInt64(), 1, s.size() + 1);
        // The combined length is computed in 64 bits and tested before the text grows.
        platform::CheckStringLength(qint64(s.size()) + sub.size());
        s.insert(qsizetype(index - 1), sub);
        args.Values[1] = TextResult(s);
        r = args.Values[1];
    });
    fn("Sqr", 1, {0}, kVariant, [](Variant& r, TZsInterpreterArgs& args) { r = args.Values[0] * args.Values[0]; });
    // Wraps a plain function of one float as a script function with its result tested by Checked.
    // The pointer f is captured by value because the stored function outlives this call.
    const auto math = [&fn](const char* name, double (*f)(double)) {
        fn(name, 1, {0}, kDouble,
           [f](Variant& r, TZsInterpreterArgs& args) { r = Variant(Checked(f(args.Values[0].AsDouble()))); });
    };
    math("Sqrt", [](double x) { return std::sqrt(x); });
    math("Exp", [](double x) { return std::exp(x); });
    math("Ln", [](double x) {
        // The logarithm of zero is minus infinity, which Checked would report as overflow, so zero
        // gets its own exception first. A negative number gives NaN and ends as EInvalidOp.
        if (x == 0)
            throw platform::EZeroDivide(QStringLiteral("Floating point division by zero"));
        return std::log(x);
    });
    math("Sin", [](double x) { return std::sin(x); });
    math("Cos", [](double x) { return std::cos(x); });
    math("ArcTan", [](double x) { return std::atan(x); });
    math("Tan", [](double x) { return std::sin(x) / std::cos(x); });
    fn("SetLength", 2, {kByRef, kInteger}, 0, [](Variant&, TZsInterpreterArgs& args) {
        const qint32 length = args.Values[1].AsInteger();
        // Arrays are resized through their own helper and return at once, so the negative test and
        // the length limit below apply to text alone.
        if (ZsIsArray(args.Values[0])) {
            ZsArraySetLength(args.Values[0], length);
            return;
        }
        if (length < 0)
            throw platform::ERangeError(QStringLiteral("Range check error"));
        platform::CheckStringLength(length);
        QString s = Text(args.Values[0]);
        // Text that grows is padded with spaces: "ab" set to 4 becomes "ab" and two blanks. A
        // shorter length cuts the end off.
        s.resize(qsizetype(length), QLatin1Char(' '));
        args.Values[0] = TextResult(s);
    });
    fn("High", 1, {0}, kInteger, [](Variant& r, TZsInterpreterArgs& args) {
        const Variant& v = args.Values[0];
        // Variant arrays report their own upper bound, and several dimensions are refused.
        // Everything else, script arrays included, goes to ZsArrayHigh; Low follows the same
        // split.
        if (v.IsArray()) {
            CheckOneDimension(v);
            r = Variant(platform::VarArrayHighBound(v, 1));
        } else {
            r = Variant(ZsArrayHigh(v));
        }
    });
    fn("Low", 1, {0}, kInteger, [](Variant& r, TZsInterpreterArgs& args) {
        const Variant& v = args.Values[0];
        if (v.IsArray()) {
            CheckOneDimension(v);
            r = Variant(platform::VarArrayLowBound(v, 1));
        } else {
            r = Variant(ZsArrayLow(v));
        }
    });
    // The array's Variant itself is handed to the helper, which does the work; no result is set.
    fn("DeleteFromArray", 2, {0, 0}, 0,
       [](Variant&, TZsInterpreterArgs& args) { ZsArrayDelete(args.Values[0], args.Values[1].AsInteger()); });
    fn("InsertIntoArray", 3, {0, 0, 0}, 0, [](Variant&, TZsInterpreterArgs& args) {
        ZsArrayInsert(args.Values[0], args.Values[1].AsInteger(), args.Values[2]);
    });
}

void RegisterConstants(TZsInterpreterAdapter& a)
{
    const struct {
        const char* name;
        int value;
    } constants[] = {
        {"varEmpty", platform::varEmpty},
        {"varSmallint", platform::varSmallint},
        {"varInteger", platform::varInteger},
        {"varSingle", platform::varSingle},
        {"varCurrency", platform::varCurrency},
        {"varDouble", platform::varDouble},
        {"varDate", platform::varDate},
        {"varOleStr", platform::varOleStr},
        {"varDispatch", platform::varDispatch},
        {"varError", platform::varError},
        {"varBoolean", platform::varBoolean},
        {"varVariant", platform::varVariant},
        {"varUnknown", platform::varUnknown},
        {"varByte", platform::varByte},
        {"varStrArg", 0x48},
        {"varSrting", platform::varString},
        {"varAny", platform::varAny},
        {"varTypeMask", platform::varTypeMask},
    };
    // The codes are stored as int Variants, the same kind that the script function VarType
    // returns, so a script can compare the two directly.
    for (const auto& c : constants)
        a.AddConst(kUnit, QString::fromLatin1(c.name), Variant(c.value));
    // Script arrays have the code this run gave their kind.
    a.AddConst(kUnit, QStringLiteral("varArray"), Variant(int(ZsArrayVarType())));
    a.AddConst(kUnit, QStringLiteral("varByRef"), Variant(int(platform::varByRef)));
    a.AddConst(kUnit, QStringLiteral("varShortInt"), Variant(int(platform::varShortInt)));
    a.AddConst(kUnit, QStringLiteral("varWord"), Variant(int(platform::varWord)));
    a.AddConst(kUnit, QStringLiteral("varLongWord"), Variant(int(platform::varLongWord)));
    a.AddConst(kUnit, QStringLiteral("varInt64"), Variant(int(platform::varInt64)));
}

} // namespace

void ZsRegisterSystemAdapter(TZsInterpreterAdapter& adapter)
{
    RegisterObjectClasses(adapter);
    RegisterFunctions(adapter);
    RegisterConstants(adapter);
}

} // namespace zivurozuzidev
