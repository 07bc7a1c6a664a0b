/*
 * Implements the script engine's built-in functions and registers them in a script together with
 * type names, constants and helpers. The TfsSysFunctions constructor ties each group of
 * Pascal-style declarations to one dispatcher, wrapped by Category. A call then reaches the
 * dispatcher with the function's name, which is compared with upper-case literals; arguments are
 * read through Params, and var parameters are written back through SetParams. Functions answer
 * with a Variant, while procedures that complete answer Null. The message handler and the random
 * generator are shared by the whole process, not held per script.
 */
#include "vizadivive/script/system_functions.h"

#include "platform/widgets/dialogs.h"
#include "platform/widgets/edit_mask.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/locale_text.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/text_functions.h"
#include "vizadivive/script/script_classes.h"

#include <QDateTime>
#include <QMessageBox>
#include <cmath>
#include <limits>
#include <new>
#include <random>

namespace vizadivive {

using platform::FormatArg;
using platform::FormatArgs;

const QString TfsSysFunctions::FCatConv = QStringLiteral("ctConv");
const QString TfsSysFunctions::FCatDate = QStringLiteral("ctDate");
const QString TfsSysFunctions::FCatFormat = QStringLiteral("ctFormat");
const QString TfsSysFunctions::FCatMath = QStringLiteral("ctMath");
const QString TfsSysFunctions::FCatOther = QStringLiteral("ctOther");
const QString TfsSysFunctions::FCatStr = QStringLiteral("ctString");

namespace {

// The handler is a function-local static handed out by reference, so fsSetShowMessageHandler
// assigns the very object that the SHOWMESSAGE branch calls later.
TfsShowMessageHandler& ShowMessageHandler()
{
    static TfsShowMessageHandler handler = [](const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok);
        // The fitting has to come before exec, which returns only once the user has closed the
        // box; the script stands still until then.
        platform::FitMessageToScreen(box);
        box.exec();
    };
    return handler;
}

std::mt19937& RandomGenerator()
{
    // With this fixed seed Random yields the same sequence in every run of the program until a
    // script calls Randomize.
    static std::mt19937 generator(5489u);
    return generator;
}

// Marks a day count as a date-time Variant. Returning a plain Variant(double) would lose the
// difference between a date and a number.
Variant Date(double days)
{
    return Variant::FromDateTime(days);
}

// A float result the platform would have raised on instead of returning.
double Checked(double value)
{
    // NaN stands for an invalid operation, such as the square root of -1, and infinity for a
    // result beyond the range of a double, such as Exp(1000). The two raise different exception
    // classes, so scripts can tell them apart.
    if (std::isnan(value))
        throw platform::EInvalidOp(QStringLiteral("Invalid floating point operation"));
    if (std::isinf(value))
        throw platform::EOverflow(QStringLiteral("Floating point overflow"));
    return value;
}

int ToInt32(qint64 value)
{
    // The test is made on 64 bits, before the cast could cut anything off: 2147483647 passes,
    // 2147483648 raises.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw platform::EInvalidOp(QStringLiteral("Invalid floating point operation"));
    return int(value);
}

// Lower-cases the whole text, then raises the first character and each one that follows a space:
// "jOHN mc-lane" becomes "John Mc-lane". A tab or a hyphen starts no new word. The loop runs over
// the lowered text because lowering can change the length.
QString NameCase(const QString& text)
{
    QString result = text.toLower();
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (i == 0 || result.at(i - 1) == QLatin1Char(' '))
            result[i] = result.at(i).toUpper();
    }
    return result;
}

// Searches backwards for the last separator and keeps it in the result: "C:\dir\a.txt" gives
// "C:\dir\" and "C:a.txt" gives "C:". A name without a separator gives an empty text.
QString ExtractFilePath(const QString& fileName)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':'))
            return fileName.left(i + 1);
    }
    return QString();
}

Variant Conversion(const QString& name, TfsMethodHelper* caller)
{
    // Each conversion has exactly one argument, so it can be read before the name is looked at.
    const Variant a = caller->Params(0);
    // Reads 64 bits although the declaration says Integer, so this step does not limit the number
    // to the 32-bit range.
    if (name == QLatin1String("INTTOSTR"))
        return Variant(QString::number(a.AsInt64()));
    if (name == QLatin1String("FLOATTOSTR"))
        return Variant(platform::FloatToStr(a.AsDouble()));
    if (name == QLatin1String("DATETOSTR"))
        return Variant(platform::DateToStr(a.AsDouble()));
    if (name == QLatin1String("TIMETOSTR"))
        return Variant(platform::TimeToStr(a.AsDouble()));
    if (name == QLatin1String("DATETIMETOSTR"))
        return Variant(platform::DateTimeToStr(a.AsDouble()));
    // The texts are the numeric forms -1 and 0, not the words True and False.
    if (name == QLatin1String("BOOLTOSTR"))
        return Variant(a.AsBoolean() ? QStringLiteral("-1") : QStringLiteral("0"));
    if (name == QLatin1String("VARTOSTR"))
        return Variant(platform::VarToStr(a));
    if (name == QLatin1String("STRTOINT"))
        return Variant(platform::StrToInt(a.AsString()));
    if (name == QLatin1String("STRTOINT64"))
        return Variant(platform::StrToInt64(a.AsString()));
    if (name == QLatin1String("STRTOFLOAT"))
        return Variant(platform::StrToFloat(a.AsString()));
    // This and the two branches below wrap their day count with Date, so the script receives a
    // date and not a bare number.
    if (name == QLatin1String("STRTODATE"))
        return Date(platform::StrToDate(a.AsString()));
    if (name == QLatin1String("STRTOTIME"))
        return Date(platform::StrToTime(a.AsString()));
    if (name == QLatin1String("STRTODATETIME"))
        return Date(platform::StrToDateTime(a.AsString()));
    // The argument is first reduced to text and wrapped again, which leaves it to the Variant's
    // own text-to-boolean conversion to decide what counts as true.
    if (name == QLatin1String("STRTOBOOL"))
        return Variant(Variant(a.AsString()).AsBoolean());
    return Variant::Null();
}

Variant Formatting(const QString& name, TfsMethodHelper* caller)
{
    const QString format = caller->Params(0).AsString();
    // The second argument is a script array; fsVariantToConstArgs unpacks it into the typed list
    // that Format expects.
    if (name == QLatin1String("FORMAT"))
        return Variant(platform::Format(format, fsVariantToConstArgs(caller->Params(1))));
    // Multiplying by 1.0 sends the value through Variant arithmetic first, so AsDouble reads the
    // product and not the raw argument.
    if (name == QLatin1String("FORMATFLOAT"))
        return Variant(platform::FormatFloat(format, (caller->Params(1) * Variant(1.0)).AsDouble()));
    if (name == QLatin1String("FORMATDATETIME"))
        return Variant(platform::FormatDateTime(format, caller->Params(1).AsDouble()));
    if (name == QLatin1String("FORMATMASKTEXT"))
        return Variant(platform::FormatMaskText(format, caller->Params(1).AsString()));
    return Variant::Null();
}

// Arguments are read inside the branches, unlike in Conversion, because Date, Time and Now are
// declared without parameters.
Variant Dates(const QString& name, TfsMethodHelper* caller)
{
    if (name == QLatin1String("ENCODEDATE"))
        return Date(platform::EncodeDate(caller->Params(0).AsInteger(), caller->Params(1).AsInteger(),
                                         caller->Params(2).AsInteger()));
    // The parts are decoded into locals and then stored in the var parameters. Index 0 is the date
    // itself, so year, month and day go to 1, 2 and 3, in the order of the declaration.
    if (name == QLatin1String("DECODEDATE")) {
        int year = 0, month = 0, day = 0;
        platform::DecodeDate(caller->Params(0).AsDouble(), year, month, day);
        caller->SetParams(1, Variant(year));
        caller->SetParams(2, Variant(month));
        caller->SetParams(3, Variant(day));
        return Variant::Null();
    }
    if (name == QLatin1String("ENCODETIME"))
        return Date(platform::EncodeTime(caller->Params(0).AsInteger(), caller->Params(1).AsInteger(),
                                         caller->Params(2).AsInteger(), caller->Params(3).AsInteger()));
    // Works like DECODEDATE with four parts: index 0 holds the time, and 1 to 4 receive hour,
    // minute, second and millisecond.
    if (name == QLatin1String("DECODETIME")) {
        int hour = 0, min = 0, sec = 0, msec = 0;
        platform::DecodeTime(caller->Params(0).AsDouble(), hour, min, sec, msec);
        caller->SetParams(1, Variant(hour));
        caller->SetParams(2, Variant(min));
        caller->SetParams(3, Variant(sec));
        caller->SetParams(4, Variant(msec));
        return Variant::Null();
    }
    if (name == QLatin1String("DATE"))
        return Date(platform::Date());
    if (name == QLatin1String("TIME"))
        return Date(platform::Time());
    if (name == QLatin1String("NOW"))
        return Date(platform::Now());
    if (name == QLatin1String("DAYOFWEEK"))
        return Variant(platform::DayOfWeek(caller->Params(0).AsDouble()));
    if (name == QLatin1String("ISLEAPYEAR"))
        return Variant(platform::IsLeapYear(caller->Params(0).AsInteger()));
    if (name == QLatin1String("DAYSINMONTH")) {
        const int year = caller->Params(0).AsInteger();
        const int month = caller->Params(1).AsInteger();
        // The check must precede the table access, since the month serves as an index there.
        // February 2024 reads row 1 for the leap year and column 2 - 1 = 1.
        if (month < 1 || month > 12)
            throw platform::ERangeError(QStringLiteral("Month %1 is out of range").arg(month));
        return Variant(platform::MonthDays[platform::IsLeapYear(year) ? 1 : 0][month - 1]);
    }
    return Variant::Null();
}

Variant Strings(const QString& name, TfsMethodHelper* caller)
{
    // Each function of this group has at least one parameter. For most the first is the text to
    // work on, but for Pos it is the text searched for and for Insert the text to put in.
    const Variant a = caller->Params(0);
    if (name == QLatin1String("LENGTH")) {
        // Counts the elements of the first dimension only. The bounds need not start at zero: 0..4
        // and 1..5 both give 5.
        if (a.IsArray())
            return Variant(platform::VarArrayHighBound(a, 1) - platform::VarArrayLowBound(a, 1) + 1);
        // Texts from outside scripts may pass the script cap; their length
        // then needs 64 bits, never a negative Integer.
        const qint64 length = platform::VarToStr(a).size();
        return length > std::numeric_limits<int>::max() ? Variant(length) : Variant(int(length));
    }
    if (name == QLatin1String("COPY"))
        return Variant(platform::Copy(a.AsString(), caller->Params(1).AsInt64(), caller->Params(2).AsInt64()));
    if (name == QLatin1String("POS")) {
        const QString sub = a.AsString();
        // indexOf counts from 0 and gives -1 for no match, so adding 1 produces script positions
        // with 0 for "not found": "cd" in "abcd" gives 2 + 1 = 3. An empty search text is answered
        // with 0 beforehand, because indexOf would match it at the start and give 1.
        return Variant(sub.isEmpty() ? 0 : int(caller->Params(1).AsString().indexOf(sub) + 1));
    }
    if (name == QLatin1String("DELETE") || name == QLatin1String("DELETESTR")) {
        QString s = a.AsString();
        const qint64 from = caller->Params(1).AsInt64();
        const qint64 count = caller->Params(2).AsInt64();
        // Positions count from 1. A start outside the text or a count below 1 leaves it unchanged,
        // and a count that is too large is cut to what remains: in a text of 5 characters, from 4
        // with count 10 removes min(10, 5 - 4 + 1) = 2 characters.
        if (from >= 1 && from <= s.size() && count > 0)
            s.remove(qsizetype(from - 1), qsizetype(std::min<qint64>(count, s.size() - from + 1)));
        caller->SetParams(0, Variant(s));
        return Variant::Null();
    }
    // Here the text to change is the second argument, so the result goes back to index 1, not to 0
    // as in Delete.
    if (name == QLatin1String("INSERT")) {
        QString target = caller->Params(1).AsString();
        const QString inserted = a.AsString();
        // The combined length is checked before the insertion builds the longer text.
        platform::CheckStringLength(target.size() + inserted.size());
        // Positions outside the text are moved to the nearest end instead of being refused. With
        // "abc", 0 becomes 1 and inserts in front, while 9 becomes 4 and appends.
        const qint64 at = std::clamp<qint64>(caller->Params(2).AsInt64(), 1, target.size() + 1);
        target.insert(qsizetype(at - 1), inserted);
        caller->SetParams(1, Variant(target));
        return Variant::Null();
    }
    if (name == QLatin1String("UPPERCASE"))
        return Variant(platform::AnsiUpperCase(a.AsString()));
    if (name == QLatin1String("LOWERCASE"))
        return Variant(platform::AnsiLowerCase(a.AsString()));
    if (name == QLatin1String("TRIM"))
        return Variant(platform::Trim(a.AsString()));
    if (name == QLatin1String("NAMECASE"))
        return Variant(NameCase(a.AsString()));
    if (name == QLatin1String("COMPARETEXT"))
        return Variant(platform::AnsiCompareText(a.AsString(), caller->Params(1).AsString()));
    if (name == QLatin1String("CHR")) {
        // Reading 64 bits keeps a large code intact until the range test. The result is a single
        // UTF-16 unit, so a character above 0xFFFF takes two Chr calls, one for each surrogate.
        const qint64 code = a.AsInt64();
        if (code < 0 || code > 0xFFFF)
            throw platform::ERangeError(QStringLiteral("Character code %1 is out of range").arg(code));
        return Variant(QString(QChar(ushort(code))));
    }
    if (name == QLatin1String("ORD")) {
        const QString text = a.AsString();
        // The test guards the access to position 0 below. Of a longer text only the first UTF-16
        // unit counts: "AB" gives 65.
        if (text.isEmpty())
            throw platform::ERangeError(QStringLiteral("Ord of an empty text"));
        return Variant(int(text.at(0).unicode()));
    }
    if (name == QLatin1String("SETLENGTH")) {
        const int length = caller->Params(1).AsInteger();
        // Negative lengths are refused before the branches, so neither the text nor the array path
        // sees one.
        if (length < 0)
            throw platform::ERangeError(QStringLiteral("Length %1 is out of range").arg(length));
        if (a.IsString()) {
            platform::CheckStringLength(length);
            QString s = a.AsString();
            // A longer text is filled up with spaces, a shorter one loses its end: "abc" set to 5
            // becomes "abc" and two spaces, set to 2 it becomes "ab".
            s.resize(qsizetype(length), QLatin1Char(' '));
            caller->SetParams(0, Variant(s));
        } else {
            Variant array = a;
            // The redimensioning takes the new upper bound and not a count, hence the subtraction:
            // length 5 gives upper bound 4, which is five elements in an array that starts at 0.
            // It works on a copy, and SetParams hands the result back.
            platform::VarArrayRedim(array, int(length) - 1);
            caller->SetParams(0, array);
        }
        return Variant::Null();
    }
    return Variant::Null();
}

Variant Mathematics(const QString& name, TfsMethodHelper* caller)
{
    // Pi has to be answered before the argument is read below, because it is the one function of
    // this group declared without a parameter.
    if (name == QLatin1String("PI"))
        return Variant(3.1415926535897932385);
    const double x = caller->Params(0).AsDouble();
    // Two checks apply in turn. Checked stops NaN and infinity, which have no integer value, and
    // ToInt32 then stops finite results that are too large: 1e10 passes the first and raises in
    // the second.
    if (name == QLatin1String("ROUND"))
        return Variant(ToInt32(platform::Round(Checked(x))));
    if (name == QLatin1String("TRUNC"))
        return Variant(ToInt32(platform::Trunc(Checked(x))));
    if (name == QLatin1String("INT"))
        return Variant(platform::Int(x));
    if (name == QLatin1String("FRAC"))
        return Variant(platform::Frac(x));
    if (name == QLatin1String("SQRT"))
        return Variant(Checked(std::sqrt(x)));
    if (name == QLatin1String("ABS"))
        return Variant(std::fabs(x));
    if (name == QLatin1String("SIN"))
        return Variant(Checked(std::sin(x)));
    if (name == QLatin1String("COS"))
        return Variant(Checked(std::cos(x)));
    if (name == QLatin1String("ARCTAN"))
        return Variant(std::atan(x));
    // The tangent is formed as a quotient; should the cosine be zero, the resulting infinity is
    // raised by Checked as an overflow.
    if (name == QLatin1String("TAN"))
        return Variant(Checked(std::sin(x) / std::cos(x)));
    if (name == QLatin1String("EXP"))
        return Variant(Checked(std::exp(x)));
    if (name == QLatin1String("LN")) {
        // Zero gets its own exception. std::log(0) is minus infinity, which Checked would report
        // as an overflow. A negative argument gives NaN and so ends as an invalid operation.
        if (x == 0)
            throw platform::EZeroDivide(QStringLiteral("Floating point division by zero"));
        return Variant(Checked(std::log(x)));
    }
    return Variant::Null();
}

Variant Miscellany(const QString& name, TfsMethodHelper* caller)
{
    // Both operands are read before the result is stored. The step can be read unconditionally
    // since its declaration gives it the default 1, and the Variant operators determine the type
    // of the result.
    if (name == QLatin1String("INC") || name == QLatin1String("DEC")) {
        const Variant value = caller->Params(0);
        const Variant step = caller->Params(1);
        caller->SetParams(0, name == QLatin1String("INC") ? value + step : value - step);
        return Variant::Null();
    }
    // The exception passes through the wrapper made by Category unchanged, as that catches only
    // std::bad_alloc.
    if (name == QLatin1String("RAISEEXCEPTION"))
        throw platform::Exception(caller->Params(0).AsString());
    if (name == QLatin1String("SHOWMESSAGE")) {
        // VarToStr lets a script show numbers and dates as well as texts, matching the Variant
        // parameter of the declaration.
        ShowMessageHandler()(platform::VarToStr(caller->Params(0)));
        return Variant::Null();
    }
    if (name == QLatin1String("RANDOMIZE")) {
        // The seed is the low 32 bits of the millisecond clock, so two calls within the same
        // millisecond restart the same sequence.
        RandomGenerator().seed(quint32(QDateTime::currentMSecsSinceEpoch()));
        return Variant::Null();
    }
    // The range is half-open: 0 can occur, 1 is meant to stay outside.
    if (name == QLatin1String("RANDOM"))
        return Variant(std::uniform_real_distribution<double>(0.0, 1.0)(RandomGenerator()));
    // Only the success of the parse is returned; the parsed number is dropped. VALIDFLOAT and
    // VALIDDATE work the same way.
    if (name == QLatin1String("VALIDINT")) {
        int value = 0;
        return Variant(platform::TryStrToInt(caller->Params(0).AsString(), value));
    }
    if (name == QLatin1String("VALIDFLOAT")) {
        double value = 0;
        return Variant(platform::TryStrToFloat(caller->Params(0).AsString(), value));
    }
    if (name == QLatin1String("VALIDDATE")) {
        const Variant a = caller->Params(0);
        // A value that already is a date is written out with DateToStr first, so that the parser
        // below receives date text in either case.
        const QString text = a.VarType() == platform::varDate ? platform::DateToStr(a.AsDouble()) : a.AsString();
        double value = 0;
        return Variant(platform::TryStrToDate(text, value));
    }
    if (name == QLatin1String("EXTRACTFILEPATH"))
        return Variant(ExtractFilePath(caller->Params(0).AsString()));
    if (name == QLatin1String("CREATEOLEOBJECT"))
        fsRaiseOLEError(caller->Params(0).AsString());
    if (name == QLatin1String("VARARRAYCREATE")) {
        const Variant bounds = caller->Params(0);
        std::vector<int> pairs;
        // The bounds form a flat list of low and high pairs, one pair per dimension: 0, 4, 1, 3
        // describes 0..4 by 1..3. A value that is no array leaves the list empty and is refused by
        // the next check.
        if (bounds.IsArray()) {
            for (int i = platform::VarArrayLowBound(bounds, 1); i <= platform::VarArrayHighBound(bounds, 1); ++i)
                pairs.push_back(platform::VarArrayGet(bounds, {i}).AsInteger());
        }
        // An odd number of bounds would leave the last dimension without an upper end.
        if (pairs.empty() || pairs.size() % 2 != 0)
            throw platform::EVariantInvalidArgError(QStringLiteral("Invalid argument"));
        // The element type arrives as a number; scripts can name it with the var constants that
        // the constructor registers.
        return platform::VarArrayCreate(pairs, platform::TVarType(caller->Params(1).AsInteger()));
    }
    if (name == QLatin1String("VARTYPE"))
        return Variant(int(platform::VarType(caller->Params(0))));
    return Variant::Null();
}

using Dispatcher = Variant (*)(const QString&, TfsMethodHelper*);

// Adapts a dispatcher to the engine's call event. The object and class arguments are dropped
// because these functions belong to no instance. The function pointer is captured by value, so the
// event stays usable after this call returns.
TfsCallMethodNewEvent Category(Dispatcher dispatcher)
{
    return [dispatcher](platform::TObject*, const platform::TClassInfo*, const QString& name, TfsMethodHelper* caller) {
        try {
            return dispatcher(name, caller);
        } catch (const std::bad_alloc&) {
            // Only a failed allocation is translated into the platform's own error; whatever else
            // a dispatcher throws goes on to the caller unchanged.
            platform::RaiseOutOfMemory();
        }
    };
}

} // namespace

// Works in two passes: the first gathers the elements, or the single value, and the second picks
// the argument kind from each element's type code.
FormatArgs fsVariantToConstArgs(const Variant& values)
{
    std::vector<Variant> elements;
    if (values.IsArray()) {
        for (int i = platform::VarArrayLowBound(values, 1); i <= platform::VarArrayHighBound(values, 1); ++i)
            elements.push_back(platform::VarArrayGet(values, {i}));
    } else {
        elements.push_back(values);
    }
    FormatArgs args;
    for (const Variant& v : elements) {
        // The kind matters because Format matches it against the placeholders. Small integer types
        // fit an int, whereas varLongWord goes as 64 bits since it can exceed 2147483647. Dates
        // are passed as their day count.
        switch (v.VarType()) {
        case platform::varSmallint:
        case platform::varInteger:
        case platform::varShortInt:
        case platform::varByte:
        case platform::varWord: args.emplace_back(v.AsInteger()); break;
        case platform::varLongWord:
        case platform::varInt64: args.emplace_back(v.AsInt64()); break;
        case platform::varSingle:
        case platform::varDouble:
        case platform::varCurrency:
        case platform::varDate: args.emplace_back(v.AsDouble()); break;
        case platform::varBoolean: args.emplace_back(v.AsBoolean()); break;
        // Texts of this type are cut to 255 characters; the two other text types below are passed
        // whole.
        case platform::varString: args.emplace_back(v.AsString().left(255)); break;
        case platform::varOleStr:
        case platform::varUString: args.emplace_back(v.AsString()); break;
        // Types without a counterpart, Null among them, become the integer 0. They still take up a
        // place, so the arguments after them keep their positions.
        default: args.emplace_back(0); break;
        }
    }
    return args;
}

// Replaces the handler for all scripts of the process, the default message box included.
void fsSetShowMessageHandler(TfsShowMessageHandler handler)
{
    ShowMessageHandler() = std::move(handler);
}

TfsSysFunctions::TfsSysFunctions(TfsScript* AScript) : TfsRTTIModule(AScript)
{
    TfsScript* s = AScript;
    // These names are all aliases of one engine type, so a Byte or Word variable is the same to
    // the engine as an Integer. The floating-point names below share a type likewise, which makes
    // a declared TDateTime a plain float there.
    for (const char* name : {"Byte", "Word", "Integer", "Longint", "Cardinal", "TColor", "TAlphaColor"})
        s->AddType(QLatin1String(name), fvtInt);
    s->AddType(QStringLiteral("Int64"), fvtInt64);
    s->AddType(QStringLiteral("Boolean"), fvtBool);
    for (const char* name : {"Real", "Single", "Double", "Extended", "Currency", "TDate", "TTime", "TDateTime"})
        s->AddType(QLatin1String(name), fvtFloat);
    s->AddType(QStringLiteral("Char"), fvtChar);
    s->AddType(QStringLiteral("String"), fvtString);
    s->AddType(QStringLiteral("Variant"), fvtVariant);
    s->AddType(QStringLiteral("Pointer"), fvtVariant);
    s->AddType(QStringLiteral("Array"), fvtArray);
    s->AddType(QStringLiteral("Constructor"), fvtConstructor);

    s->AddConst(QStringLiteral("True"), QStringLiteral("Boolean"), Variant(true));
    s->AddConst(QStringLiteral("False"), QStringLiteral("Boolean"), Variant(false));
    // nil and Null are different values: nil is the number 0, Null is the Null Variant.
    s->AddConst(QStringLiteral("nil"), QStringLiteral("Variant"), Variant(0));
    s->AddConst(QStringLiteral("Null"), QStringLiteral("Variant"), Variant::Null());

    // The helpers are passed as unique pointers, so the script takes over their ownership.
    s->Add(QStringLiteral("__StringHelper"), std::make_unique<TfsStringHelper>());
    s->Add(QStringLiteral("__ArrayHelper"),
           std::make_unique<TfsArrayHelper>(QStringLiteral("__ArrayHelper"), -1, fvtVariant, QString()));

    s->AddVariable(QStringLiteral("ExceptionClassName"), QStringLiteral("String"), Variant(QString()));
    s->AddVariable(QStringLiteral("ExceptionMessage"), QStringLiteral("String"), Variant(QString()));

    // One event serves the whole list, and the name alone selects the branch. A new function
    // therefore needs both a declaration here and a branch in Conversion with its name in upper
    // case; without the branch a call quietly returns Null. The groups below follow the same rule.
    const TfsCallMethodNewEvent conv = Category(Conversion);
    for (const char* syntax :
         {"function IntToStr(i: Integer): String", "function FloatToStr(e: Extended): String",
          "function DateToStr(e: Extended): String", "function TimeToStr(e: Extended): String",
          "function DateTimeToStr(e: Extended): String", "function BoolToStr(B: Boolean): string;",
          "function VarToStr(v: Variant): String", "function StrToInt(s: String): Integer",
          "function StrToInt64(s: String): Int64", "function StrToFloat(s: String): Extended",
          "function StrToDate(s: String): Extended", "function StrToTime(s: String): Extended",
          "function StrToDateTime(s: String): Extended", "function StrToBool(const S: string): Boolean;"})
        s->AddMethod(QLatin1String(syntax), conv, FCatConv);

    // The order of the parameters in a declaration fixes the indexes used with Params: Fmt is 0,
    // Args is 1.
    const TfsCallMethodNewEvent format = Category(Formatting);
    for (const char* syntax : {"function Format(Fmt: String; Args: array): String",
                               "function FormatFloat(Fmt: String; Value: Extended): String",
                               "function FormatDateTime(Fmt: String; DateTime: TDateTime): String",
                               "function FormatMaskText(EditMask: string; Value: string): string"})
        s->AddMethod(QLatin1String(syntax), format, FCatFormat);

    // Parameters marked var are the ones Dates fills through SetParams, so the marks and the
    // indexes there must agree.
    const TfsCallMethodNewEvent date = Category(Dates);
    for (const char* syntax :
         {"function EncodeDate(Year, Month, Day: Word): TDateTime",
          "procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)",
          "function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime",
          "procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)", "function Date: TDateTime",
          "function Time: TDateTime", "function Now: TDateTime", "function DayOfWeek(aDate: TDateTime): Integer",
          "function IsLeapYear(Year: Word): Boolean", "function DaysInMonth(nYear, nMonth: Integer): Integer"})
        s->AddMethod(QLatin1String(syntax), date, FCatDate);

    // Length and SetLength take a Variant so that arrays reach them as well as texts. Delete and
    // DeleteStr are two names for the same branch.
    const TfsCallMethodNewEvent str = Category(Strings);
    for (const char* syntax :
         {"function Length(s: Variant): Integer", "function Copy(s: String; from, count: Integer): String",
          "function Pos(substr, s: String): Integer", "procedure Delete(var s: String; from, count: Integer)",
          "procedure DeleteStr(var s: String; from, count: Integer)",
          "procedure Insert(s: String; var s2: String; pos: Integer)", "function Uppercase(s: String): String",
          "function Lowercase(s: String): String", "function Trim(s: String): String",
          "function NameCase(s: String): String", "function CompareText(s, s1: String): Integer",
          "function Chr(i: Integer): Char", "function Ord(ch: Char): Integer",
          "procedure SetLength(var S: Variant; L: Integer)"})
        s->AddMethod(QLatin1String(syntax), str, FCatStr);

    const TfsCallMethodNewEvent math = Category(Mathematics);
    for (const char* syntax :
         {"function Round(e: Extended): Integer", "function Trunc(e: Extended): Integer",
          "function Int(e: Extended): Integer", "function Frac(X: Extended): Extended",
          "function Sqrt(e: Extended): Extended", "function Abs(e: Extended): Extended",
          "function Sin(e: Extended): Extended", "function Cos(e: Extended): Extended",
          "function ArcTan(X: Extended): Extended", "function Tan(X: Extended): Extended",
          "function Exp(X: Extended): Extended", "function Ln(X: Extended): Extended", "function Pi: Extended"})
        s->AddMethod(QLatin1String(syntax), math, FCatMath);

    // The default of 1 for Inc and Dec supplies the second argument when a script leaves it out.
    const TfsCallMethodNewEvent other = Category(Miscellany);
    for (const char* syntax :
         {"procedure Inc(var i: Integer; incr: Integer = 1)", "procedure Dec(var i: Integer; decr: Integer = 1)",
          "procedure RaiseException(Param: String)", "procedure ShowMessage(Msg: Variant)", "procedure Randomize",
          "function Random: Extended", "function ValidInt(cInt: String): Boolean",
          "function ValidFloat(cFlt: String): Boolean", "function ValidDate(cDate: String): Boolean",
          "function ExtractFilePath(const FileName: string): string;",
          "function CreateOleObject(ClassName: String): Variant",
          "function VarArrayCreate(Bounds: Array; Typ: Integer): Variant", "function VarType(V: Variant): Integer"})
        s->AddMethod(QLatin1String(syntax), other, FCatOther);

    // varArray is a flag added to an element type, and varTypeMask removes it again: an array of
    // integers is 0x2000 + 3 = 0x2003, and 0x2003 masked with 0xFFF is 3.
    const std::pair<const char*, int> codes[] = {{"varEmpty", 0},     {"varNull", 1},         {"varSmallint", 2},
                                                 {"varInteger", 3},   {"varSingle", 4},       {"varDouble", 5},
                                                 {"varCurrency", 6},  {"varDate", 7},         {"varOleStr", 8},
                                                 {"varDispatch", 9},  {"varError", 10},       {"varBoolean", 11},
                                                 {"varVariant", 12},  {"varUnknown", 13},     {"varShortInt", 16},
                                                 {"varByte", 17},     {"varWord", 18},        {"varLongWord", 19},
                                                 {"varInt64", 20},    {"varStrArg", 0x48},    {"varString", 0x100},
                                                 {"varAny", 0x101},   {"varTypeMask", 0xFFF}, {"varArray", 0x2000},
                                                 {"varByRef", 0x4000}};
    for (const auto& [name, code] : codes)
        s->AddConst(QLatin1String(name), QStringLiteral("Integer"), Variant(code));
}

} // namespace vizadivive
