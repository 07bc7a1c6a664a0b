/*
 * Turns names and short texts into the engine's kinds, values and routine items, and decides which
 * kinds may stand in for one another. Parsing a declaration ties most of it together: a parser
 * walks the text, type names are looked up in the script to get kinds, and a parameter's default
 * passes through the literal conversion. The compatibility rules build on each other in the same
 * way, with the assignment rule narrowing the general one, which climbs the class ancestors when
 * both sides are classes. Nothing is kept between calls; the script is consulted for lookups and
 * its character set, and may be null.
 */
#include "vizadivive/script/script_tools.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/names.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_classes.h"
#include "vizadivive/script/script_lexer.h"

namespace vizadivive {

// An unknown name is no error here: it yields fvtClass, as does a null Script, so a caller that
// needs the type to exist must look it up itself.
TfsVarType fsTypeNameToVarType(const QString& TypeName, const TfsScript* Script)
{
    const TfsCustomVariable* item = Script ? Script->Find(TypeName) : nullptr;
    return item ? item->Typ() : fvtClass;
}

// Climbs from Class2 through the ancestor names until it meets the entry found for Class1. Entries
// are compared by pointer, so a class counts as derived from itself, and an unknown Class2 ends
// the walk at once with false.
bool fsClassDerivesFrom(const QString& Class1, const QString& Class2, const TfsScript* Script)
{
    if (!Script)
        return false;
    const TfsClassVariable* base = Script->FindClass(Class1);
    const TfsClassVariable* cls = Script->FindClass(Class2);
    if (!base)
        return false;
    // The walk is bounded: an ancestor chain that loops back is no derivation.
    for (int depth = 0; cls && depth < 256; ++depth) {
        if (cls == base)
            return true;
        cls = Script->FindClass(cls->Ancestor());
    }
    return false;
}

// The relation has a direction. A Variant target takes any kind, while a constructor target takes
// none, not even a Variant.
bool fsTypesMatch(const TfsTypeRec& Target, const TfsTypeRec& Value, const TfsScript* Script)
{
    const TfsVarType v = Value.Typ;
    switch (Target.Typ) {
    case fvtInt:
    case fvtInt64: return v == fvtInt || v == fvtFloat || v == fvtVariant || v == fvtEnum || v == fvtInt64;
    case fvtBool: return v == fvtBool || v == fvtVariant;
    case fvtFloat: return v == fvtInt || v == fvtFloat || v == fvtVariant;
    case fvtChar:
    case fvtString: return v == fvtChar || v == fvtString || v == fvtVariant;
    case fvtClass:
        // Two classes match when the value's class is the target's or a descendant of it. Both
        // must be known to Script, so with a null Script just a Variant value fits.
        return v == fvtVariant || (v == fvtClass && fsClassDerivesFrom(Target.TypeName, Value.TypeName, Script));
    case fvtArray: return v == fvtArray || v == fvtVariant;
    case fvtVariant: return true;
    case fvtEnum:
        return v == fvtInt || v == fvtVariant || v == fvtInt64
            || (v == fvtEnum && platform::SameName(Target.TypeName, Value.TypeName));
    case fvtConstructor: return false;
    }
    return false;
}

bool fsValueAssignable(const TfsTypeRec& Target, const TfsTypeRec& Value, const TfsScript* Script)
{
    // A float into fvtInt is refused before the general rule, which would let it through. The
    // refusal covers fvtInt alone.
    if (Target.Typ == fvtInt && Value.Typ == fvtFloat)
        return false;
    return fsTypesMatch(Target, Value, Script);
}

// Tries the forms from narrow to wide: empty text is Null, quoted text loses its first and last
// character, then integer, then real. "12" therefore stays an integer, "$FF" gives 255, and "1.5"
// fails as an integer and becomes a real. Text that fits none of them raises a conversion error.
Variant fsLiteralToVariant(const QString& Text)
{
    if (Text.isEmpty())
        return Variant::Null();
    if (Text.startsWith(QLatin1Char('\'')))
        return Variant(Text.mid(1, Text.size() - 2));
    bool ok = false;
    const qint64 whole = Text.startsWith(QLatin1Char('$')) ? Text.mid(1).toLongLong(&ok, 16) : Text.toLongLong(&ok, 10);
    if (ok) {
        // 2147483647 is stored as int and 2147483648 as a 64-bit value. The lower bound is written
        // as a subtraction because 2147483648 does not fit an int literal.
        if (whole > 2147483647 || whole < -2147483647 - 1)
            return Variant(whole);
        return Variant(int(whole));
    }
    // Numbers reach here in the engine's one notation, with "." as the separator.
    const double real = Text.toDouble(&ok);
    if (!ok)
        platform::RaiseConvertError(platform::SInvalidFloat, Text);
    return Variant(real);
}

namespace {

// Looks at the current character without consuming it. Parser positions count from 1, hence the -
// 1; outside the text the result is a null character, which equals none of the characters tested
// for.
QChar Peek(const TfsParser& p)
{
    const QString text = p.Text();
    return p.Position() >= 1 && p.Position() <= text.size() ? text.at(p.Position() - 1) : QChar();
}

// Tries a number, a quoted string, a negative number and last an identifier, each step relying on
// empty text from the one before. An identifier is resolved to its value now, while the
// declaration is parsed, not when the routine is called; an unknown one gives Null.
Variant DefaultValue(TfsParser& p, const TfsScript* script)
{
    const QString number = p.GetNumber();
    if (!number.isEmpty())
        return fsLiteralToVariant(number);
    const QString string = p.GetString();
    if (!string.isEmpty())
        return fsLiteralToVariant(string);
    p.SkipSpaces();
    if (Peek(p) == QLatin1Char('-')) {
        p.GetChar();
        // The sign is taken off first and applied afterwards: "-5" reads 5 and negates it.
        return platform::VarNeg(fsLiteralToVariant(p.GetNumber()));
    }
    const QString ident = p.GetWord();
    TfsCustomVariable* item = script ? script->Find(ident) : nullptr;
    return item ? item->GetValue() : Variant::Null();
}

} // namespace

std::unique_ptr<TfsCustomVariable> fsParseDeclaration(const QString& Text, const TfsScript* Script)
{
    TfsParser p;
    if (Script && Script->ExtendedCharset()) {
        TfsIdentifierCharset chars = p.IdentifierCharset();
        for (int c = 128; c < 256; ++c)
            chars.set(size_t(c));
        p.SetIdentifierCharset(chars);
    }
    p.SetText(Text);

    QString word = p.GetWord();
    bool isMacro = false;
    // The prefix is joined to the keyword: "macrofunction" marks the item as a macro and leaves
    // "function" for the test below.
    if (platform::SameName(word.left(5), QStringLiteral("macro"))) {
        isMacro = true;
        word = word.mid(5);
    }
    const bool isFunc = platform::SameName(word, QStringLiteral("function"));
    const QString name = p.GetWord();
    const int afterName = p.Position();

    QString resultType;
    if (isFunc) {
        // Parameters have colons too, so the result type is sought after the last one. The index
        // counts from 0 and the parser from 1, so + 2 lands just behind the colon: in "function F:
        // Integer" the colon has index 10 and reading resumes at position 12.
        const qsizetype colon = Text.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            p.SetPosition(int(colon) + 2);
            resultType = p.GetWord();
        }
        // The item needs its result kind at construction, so the type was read ahead; the
        // parameters are parsed from just behind the name.
        p.SetPosition(afterName);
    }
    auto result = std::make_unique<TfsCustomVariable>(name, fsTypeNameToVarType(resultType, Script), resultType);
    result->SetIsMacro(isMacro);

    p.SkipSpaces();
    if (Peek(p) != QLatin1Char('('))
        return result;
    p.GetChar();
    // Each pass reads one group: names, a colon, a type and perhaps a default. "Index, Count:
    // Integer" gives two names that share one kind.
    for (;;) {
        QStringList names;
        bool byRef = false;
        for (;;) {
            const QString w = p.GetWord();
            if (w.isEmpty())
                break;
            // A "var" applies to the whole group, since byRef is reset per group and not per name.
            if (platform::SameName(w, QStringLiteral("var")))
                byRef = true;
            else if (!platform::SameName(w, QStringLiteral("const")))
                names << w;
            p.SkipSpaces();
            if (Peek(p) == QLatin1Char(','))
                p.GetChar();
        }
        p.SkipSpaces();
        const QString separator = p.GetChar();
        if (separator != QLatin1String(":"))
            break; // ")" before any type: an empty list; anything else ends what we understand
        const QString typeName = p.GetWord();
        const TfsVarType kind = fsTypeNameToVarType(typeName, Script);
        Variant defaultValue = Variant::Null();
        bool hasDefault = false;
        p.SkipSpaces();
        if (Peek(p) == QLatin1Char('=')) {
            p.GetChar();
            defaultValue = DefaultValue(p, Script);
            hasDefault = true;
        }
        // A default belongs to the last name of its group: "A, B: Integer = 5" gives B the value 5
        // and leaves A without one.
        for (int i = 0; i < names.size(); ++i) {
            const bool last = i == names.size() - 1;
            auto param = std::make_unique<TfsParamItem>(names[i], kind, typeName,
                                                        last && hasDefault && !defaultValue.IsEmpty(), byRef);
            if (last && hasDefault)
                param->SetDefValue(defaultValue);
            result->AddParam(std::move(param));
        }
        p.SkipSpaces();
        // A semicolon leads to the next group; the closing parenthesis or the end of the text
        // finishes the list.
        if (p.GetChar() != QLatin1String(";"))
            break;
    }
    return result;
}

QPoint fsPositionTextToPoint(const QString& Text)
{
    if (Text.isEmpty())
        return {0, 0};
    const QStringList parts = Text.split(QLatin1Char(':'));
    bool okLine = false;
    bool okColumn = false;
    const int line = parts.size() == 2 ? parts[0].toInt(&okLine) : 0;
    const int column = parts.size() == 2 ? parts[1].toInt(&okColumn) : 0;
    // Both flags stay false unless there are exactly two parts, so this one test rejects "12" and
    // "1:2:3" as well as parts that are not integers.
    if (!okLine || !okColumn)
        platform::RaiseConvertError(platform::SInvalidInteger, Text);
    // The column becomes x and the line y: "12:5" gives (5, 12).
    return {column, line};
}

} // namespace vizadivive
