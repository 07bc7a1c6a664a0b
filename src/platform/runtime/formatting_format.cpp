/*
 * Builds text from a format string and an argument list in one pass from left to right. Format
 * copies plain characters itself; at a percent sign the reader parses the specifier, the next
 * argument is taken and converted by its type letter, and the piece is padded to the width. The
 * reader's text position and argument index carry over from one specifier to the next. A malformed
 * specifier, a missing argument or one of the wrong kind ends the call with EConvertError, so
 * partly built text is never returned.
 */
#include "platform/runtime/formatting.h"

#include "platform/runtime/formatting_detail.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

// Format: the printf-like formatting over FormatArgs.
namespace platform {

using namespace formatting_detail;

namespace {

[[noreturn]] void ThrowInvalidFormat(const QString& format)
{
    ThrowConvert(ConvertErrorText(QStringLiteral("Format '%1' invalid or incompatible with argument"), format));
}

} // namespace

namespace {

// One "%[index:][-][width][.precision]type" specifier.
struct FormatSpec {
    bool LeftJustify = false;
    // -1 means not given. No piece is shorter than that, so nothing is padded.
    int Width = -1;
    // -1 means not given and lets each type pick its default; an explicit 0 counts, so "%.0f"
    // prints no decimals.
    int Precision = -1;
    QChar Type;
};

// Reads a format string's specifiers and hands out its arguments in order.
class FormatReader {
public:
    FormatReader(const QString& format, const FormatArgs& args) : format_(format), args_(args) {}

    bool AtEnd() const { return pos_ >= format_.size(); }
    // Needs AtEnd() to be false; there is no bounds check here.
    QChar Peek() const { return format_[pos_]; }
    void Skip() { ++pos_; }

    const FormatArg& NextArg()
    {
        // An explicit index can point past the end as well as running out can, so the check is
        // made at every take.
        if (argIndex_ >= args_.size())
            ThrowConvert(ConvertErrorText(QStringLiteral("No argument for format '%1'"), format_));
        return args_[argIndex_++];
    }

    // The specifier after a "%" (and not "%%").
    FormatSpec ReadSpec()
    {
        FormatSpec spec;
        // The first number is an index or a width, and only the character after it tells: "%2:8d"
        // is argument 2 with width 8, "%8d" is width 8.
        int number = -1;
        bool haveNumber = ReadNumber(number);
        if (haveNumber && !AtEnd() && Peek() == QLatin1Char(':')) {
            // Later specifiers go on from here: "%1:s %s" takes arguments 1 and 2, counted from 0.
            // A negative "*" index becomes 0.
            argIndex_ = static_cast<size_t>(std::max(number, 0));
            Skip();
            haveNumber = false;
        }
        if (!haveNumber && !AtEnd() && Peek() == QLatin1Char('-')) {
            spec.LeftJustify = true;
            Skip();
        }
        if (haveNumber)
            spec.Width = number;
        else
            ReadNumber(spec.Width);
        if (!AtEnd() && Peek() == QLatin1Char('.')) {
            Skip();
            if (!ReadNumber(spec.Precision))
                Invalid();
        }
        if (AtEnd())
            Invalid();
        // Lowercased so that "%D" and "%d" reach the same case.
        spec.Type = Peek().toLower();
        Skip();
        return spec;
    }

    [[noreturn]] void Invalid() const { ThrowInvalidFormat(format_); }

private:
    // A number written in the format, or "*" taking the next integer argument.
    bool ReadNumber(int& number)
    {
        if (!AtEnd() && Peek() == QLatin1Char('*')) {
            // This moves the argument index, so a "*" value comes before the value it formats.
            const FormatArg& a = NextArg();
            if (a.ArgKind() != FormatArg::Kind::Integer && a.ArgKind() != FormatArg::Kind::Int64)
                Invalid();
            const qint64 v = a.AsInt64();
            if (v > MaxFormatFieldWidth)
                Invalid();
            // The upper limit was checked before narrowing to int; anything negative becomes -1,
            // the same as not given.
            number = static_cast<int>(std::max<qint64>(v, -1));
            Skip();
            return true;
        }
        if (AtEnd() || !IsAsciiDigit(Peek()))
            return false;
        qint64 v = 0;
        while (!AtEnd() && IsAsciiDigit(Peek())) {
            v = v * 10 + (Peek().unicode() - '0');
            // Checked after each digit, so a long run of digits is rejected before v can overflow.
            if (v > MaxFormatFieldWidth)
                Invalid();
            Skip();
        }
        number = static_cast<int>(v);
        return true;
    }

    // Held by reference: the format and the arguments must outlive the reader.
    const QString& format_;
    const FormatArgs& args_;
    size_t argIndex_ = 0;
    qsizetype pos_ = 0;
};

bool IsIntegerArg(const FormatArg& arg)
{
    return arg.ArgKind() == FormatArg::Kind::Integer || arg.ArgKind() == FormatArg::Kind::Int64;
}

// An integer argument as unsigned: a 32-bit one as its 32-bit pattern.
quint64 UnsignedArg(const FormatArg& arg)
{
    // Going through 32 bits drops the sign extension: -1 gives FFFFFFFF in hex as an Integer, but
    // sixteen F as an Int64.
    return arg.ArgKind() == FormatArg::Kind::Integer ? static_cast<quint32>(static_cast<qint32>(arg.AsInt64()))
                                                     : static_cast<quint64>(arg.AsInt64());
}

// "%d" and "%u": at least precision digits, the sign in front.
QString DecimalPiece(const FormatSpec& spec, const FormatArg& arg)
{
    const qint64 v = arg.AsInt64();
    bool negative = false;
    QString digits;
    if (spec.Type == QLatin1Char('u')) {
        digits = QString::number(UnsignedArg(arg));
    } else {
        negative = v < 0;
        // Negated as unsigned, because the lowest qint64 has no positive counterpart.
        digits = QString::number(negative ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v));
    }
    // Zeros go in before the sign, so "%.5d" of -42 gives "-00042".
    if (spec.Precision > digits.size())
        digits = digits.rightJustified(spec.Precision, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + digits : digits;
}

// "%e", "%f", "%g", "%n" and "%m" through FloatToStrF.
QString FloatPiece(const FormatSpec& spec, const FormatArg& arg, const TFormatSettings& fs)
{
    // A Currency argument carries its value times 10000: 12345 stands for 1.2345.
    const double value =
        arg.ArgKind() == FormatArg::Kind::Currency ? static_cast<double>(arg.AsInt64()) / 10000.0 : arg.AsDouble();
    const int precision = spec.Precision;
    switch (spec.Type.unicode()) {
    case 'e': return FloatToStrF(value, TFloatFormat::ffExponent, precision < 0 ? 15 : precision, 3, fs);
    // Here precision counts decimals, while for "e" and "g" it counts significant digits; those
    // two pass 3 as the least number of exponent digits.
    case 'f': return FloatToStrF(value, TFloatFormat::ffFixed, MaxPrecision, precision < 0 ? 2 : precision, fs);
    case 'g': return FloatToStrF(value, TFloatFormat::ffGeneral, precision < 0 ? 15 : precision, 3, fs);
    case 'n': return FloatToStrF(value, TFloatFormat::ffNumber, MaxPrecision, precision < 0 ? 2 : precision, fs);
    default:
        // Only "m" gets here, since ArgumentPiece lets no other letter through.
        return FloatToStrF(value, TFloatFormat::ffCurrency, MaxPrecision,
                           precision < 0 ? fs.CurrencyDecimals : precision, fs);
    }
}

// The text of one argument by its specifier, before width is applied; a
// type the argument does not fit is an invalid format.
QString ArgumentPiece(const FormatSpec& spec, const FormatArg& arg, const FormatReader& reader,
                      const TFormatSettings& fs)
{
    const FormatArg::Kind kind = arg.ArgKind();
    switch (spec.Type.unicode()) {
    case 'd':
    case 'u':
        if (!IsIntegerArg(arg))
            reader.Invalid();
        return DecimalPiece(spec, arg);
    case 'x':
        if (!IsIntegerArg(arg))
            reader.Invalid();
        return UnsignedHex(UnsignedArg(arg), std::max(spec.Precision, 0));
    case 'e':
    case 'f':
    case 'g':
    case 'n':
    case 'm':
        if (kind != FormatArg::Kind::Extended && kind != FormatArg::Kind::Currency)
            reader.Invalid();
        return FloatPiece(spec, arg, fs);
    case 's': {
        if (kind != FormatArg::Kind::String && kind != FormatArg::Kind::Char)
            reader.Invalid();
        QString piece = arg.AsString();
        // For strings precision is a maximum: "%.3s" of "abcdef" gives "abc".
        if (spec.Precision >= 0 && spec.Precision < piece.size())
            piece.truncate(spec.Precision);
        return piece;
    }
    case 'p':
        if (kind != FormatArg::Kind::Pointer)
            reader.Invalid();
        // Always at least 16 digits; precision is ignored.
        return UnsignedHex(static_cast<quint64>(arg.AsInt64()), 16);
    default: reader.Invalid();
    }
}

} // namespace

QString Format(const QString& format, const FormatArgs& args, const TFormatSettings& fs)
{
    QString out;
    FormatReader reader(format, args);
    while (!reader.AtEnd()) {
        const QChar c = reader.Peek();
        reader.Skip();
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (reader.AtEnd())
            reader.Invalid();
        if (reader.Peek() == QLatin1Char('%')) {
            out += QLatin1Char('%');
            reader.Skip();
            continue;
        }
        // Must be complete before NextArg, as an index or "*" moves the argument position: "%*.*f"
        // with 8, 2 and 3.14159 reads width, precision, then value, giving "3.14" after four
        // spaces.
        const FormatSpec spec = reader.ReadSpec();
        QString piece = ArgumentPiece(spec, reader.NextArg(), reader, fs);
        // Width only pads; a longer piece is kept whole.
        if (spec.Width > piece.size())
            piece = spec.LeftJustify ? piece.leftJustified(spec.Width) : piece.rightJustified(spec.Width);
        out += piece;
    }
    return out;
}

QString Format(const QString& format, const FormatArgs& args)
{
    return Format(format, args, FormatSettings());
}

} // namespace platform
