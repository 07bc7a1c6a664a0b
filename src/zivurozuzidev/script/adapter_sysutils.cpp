/*
 * Registers the SysUtils names with the script interpreter and carries out the calls scripts make
 * to them. ZsRegisterSysUtilsAdapter walks static tables of classes, functions and constants; each
 * handler reads its arguments through the short conversion helpers, calls a helper or the platform
 * library, and stores a Variant as the result. File and search handles are numbers that index
 * process-wide tables, and these keep their entries until the script closes them or
 * ZsCloseScriptFiles empties them. File names pass through ZsScriptFilePath before the disk is
 * touched, so the template folder must be set before scripts use files.
 */
#include "zivurozuzidev/script/library_adapters.h"

#include "platform/runtime/components.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/locale_text.h"
#include "platform/runtime/regular_file.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/script/adapter_members.h"
#include "zivurozuzidev/script/interpreter_errors.h"
#include "zivurozuzidev/script/script_exceptions.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

// The SysUtils unit of report scripts: the run-time library's exception
// classes, and its text, file, folder, date, number and locale routines.
namespace zivurozuzidev {

namespace {

using adapter_members::OpenArrayArgs;

using R = Variant&;
using A = TZsInterpreterArgs&;
using platform::EConvertError;

const QString kUnit = QStringLiteral("SysUtils");

std::function<QString(int)>& ResourceLookup()
{
    // Built on first use and empty until ZsSetResourceStringLookup fills it, so readers must test
    // it before calling: an empty std::function throws when called.
    static std::function<QString(int)> lookup;
    return lookup;
}

QString& TemplateFolder()
{
    static QString folder;
    return folder;
}

// ---- argument and result conversions

QString S(A a, int i)
{
    return platform::VarToStr(a.Values[i]);
}
qint32 I(A a, int i)
{
    return a.Values[i].AsInteger();
}
qint64 L(A a, int i)
{
    return a.Values[i].AsInt64();
}
double D(A a, int i)
{
    return a.Values[i].AsDouble();
}
bool B(A a, int i)
{
    return a.Values[i].AsBoolean();
}
// A character argument: the first character of its text (#0 for '').
QChar C(A a, int i)
{
    const QString s = S(a, i);
    return s.isEmpty() ? QChar() : s[0];
}
Variant T(const QString& s)
{
    // Tags the text as varString, so every text result made here has the same Variant type
    // whichever handler made it.
    return Variant::FromString(s, platform::varString);
}
Variant Date(double d)
{
    return Variant::FromDateTime(d);
}

// ---- text rules

// The text a character buffer holds: up to its first #0.
QString Z(const QString& s)
{
    // QChar() is the #0 character. "ab#0cd" gives "ab"; text without a #0 comes back whole, so
    // ordinary strings pass through unchanged.
    const qsizetype end = s.indexOf(QChar());
    return end < 0 ? s : s.left(end);
}
QString Zs(A a, int i)
{
    return Z(S(a, i));
}

QChar AsciiUpper(QChar c)
{
    // Upper and lower case lie 32 apart in ASCII: 'a' is 97 and 'A' is 65. Letters outside a to z,
    // such as accented ones, stay as they are; the Ansi routines go to the platform library for
    // those.
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c;
}
QChar AsciiLower(QChar c)
{
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c;
}
// s is taken by value, so the loop changes a private copy and the caller's text stays as it was.
QString AsciiCase(QString s, bool upper)
{
    for (QChar& c : s)
        c = upper ? AsciiUpper(c) : AsciiLower(c);
    return s;
}

// The difference of the first characters that differ, else of the lengths;
// at most max characters when max >= 0.
int CompareOrdinal(const QString& a, const QString& b, bool ignoreCase, qint64 max = -1)
{
    const qsizetype n = max < 0 ? std::max(a.size(), b.size()) : qsizetype(std::min<qint64>(max, 1 << 30));
    for (qsizetype i = 0; i < n; ++i) {
        // Positions past the end read as 0, which makes a prefix sort first: "ab" against "abc"
        // gives 0 - 99 = -99. Case is folded to upper, so characters lying between 'Z' and 'a',
        // such as '_', sort after the letters.
        const int ca = i < a.size() ? (ignoreCase ? AsciiUpper(a[i]) : a[i]).unicode() : 0;
        const int cb = i < b.size() ? (ignoreCase ? AsciiUpper(b[i]) : b[i]).unicode() : 0;
        // The second test ends the loop when both sides are at 0, which means both texts ended or
        // both hold a #0 here. Anything after a shared #0 is therefore not compared.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
    return 0;
}

// Strips spaces and all control characters, as anything with a code up to 32 counts as blank. The
// left and right flags choose the ends to strip.
QString Trim(const QString& s, bool left, bool right)
{
    qsizetype first = 0;
    qsizetype last = s.size() - 1;
    while (left && first <= last && s[first].unicode() <= 32)
        ++first;
    while (right && last >= first && s[last].unicode() <= 32)
        --last;
    // first never exceeds last + 1, so the length is at least 0. That matters because QString::mid
    // takes a length of -1 to mean everything up to the end. Blank or empty text ends with length
    // 0 and gives "".
    return s.mid(first, last - first + 1);
}

QString Quoted(const QString& s, QChar quote)
{
    QString doubled = s;
    // Inner quotes are doubled before the outer pair is added; in the other order the outer quotes
    // would be doubled as well. With a single quote, it's becomes 'it''s'.
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

// The quoted text at the start of s with doubled quotes made single;
// rest receives what follows the closing quote. Text that does not start
// with the quote gives "" and leaves rest as s.
QString Dequote(const QString& s, QChar quote, QString& rest)
{
    rest = s;
    if (s.isEmpty() || s[0] != quote)
        return {};
    qsizetype end = 0;
    // end goes in as the position of the opening quote and comes back as the position after the
    // item, which is where rest begins.
    const QString out = platform::ExtractQuotedItem(s, end, quote);
    rest = s.mid(end);
    return out;
}

// Turns CR LF, a lone CR and a lone LF each into CR LF. Text that already uses CR LF comes out
// unchanged, so applying it twice does no harm. The order LF CR counts as two breaks.
QString AdjustLineBreaks(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' || s[i] == u'\n') {
            // Steps over the LF of a CR LF pair so that the pair yields one break and not two.
            if (i + 1 < s.size() && s[i] == u'\r' && s[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("\r\n");
        } else {
            out += s[i];
        }
    }
    return out;
}

// The rest of s from position pos on, or "" when pos is negative.
QString From(const QString& s, qsizetype pos)
{
    return pos < 0 ? QString() : s.mid(pos);
}

// The first count characters of source written over dest from its start:
// the result buffer grows as needed, and reads past source give #0.
QString Overwrite(const QString& dest, const QString& source, qint64 count)
{
    // One position past the source is allowed, which copies its closing #0; larger counts add
    // nothing and negative ones become 0. For source "abc" a count of 9 is cut to 4.
    count = std::clamp<qint64>(count, 0, source.size() + 1);
    QString out = dest;
    if (out.size() < count)
        out.resize(qsizetype(count));
    for (qsizetype i = 0; i < qsizetype(count); ++i)
        out[i] = i < source.size() ? source[i] : QChar();
    // A copied #0 ends the result. Writing 2 characters of "abc" over "hello" gives "abllo", while
    // writing 4 puts a #0 after "abc" and gives just "abc".
    return Z(out);
}

QString StrLCat(const QString& dest, const QString& source, qint64 max)
{
    // max limits the whole result, not the part added: "abc" and "def" with 5 give "abcde". The
    // early return also covers a negative max and keeps the length passed to left above 0.
    if (dest.size() >= max)
        return dest;
    return dest + source.left(qsizetype(max - dest.size()));
}

// Byte-type of the 16-bit element at a 0-based index: single, lead (the
// first of a surrogate pair) or trail.
quint8 ElementType(const QString& s, qint64 index)
{
    if (index < 0 || index >= s.size())
        return 0;
    if (s[index].isHighSurrogate())
        return 1;
    // A low surrogate counts as a trail only right after a high one. A stray low surrogate is a
    // single, so it still counts as a character of its own in UnitsToChars.
    if (s[index].isLowSurrogate() && index > 0 && s[index - 1].isHighSurrogate())
        return 2;
    return 0;
}
// Characters in the first units 16-bit elements.
int UnitsToChars(const QString& s, qint64 units)
{
    int chars = 0;
    for (qsizetype i = 0; i < std::min<qint64>(units, s.size()); ++i)
        if (ElementType(s, i) != 2)
            ++chars;
    return chars;
}
// 16-bit elements in the first chars characters.
int CharsToUnits(const QString& s, qint64 chars)
{
    qsizetype i = 0;
    // A pair advances by two units, everything else by one. A lead in the last position also
    // advances by one, so the result never passes the end of the text. Counts beyond the text stop
    // at its size.
    for (qint64 c = 0; c < chars && i < s.size(); ++c)
        i += ElementType(s, i) == 1 && i + 1 < s.size() ? 2 : 1;
    return int(i);
}

bool IsDelimiterAt(const QString& delimiters, const QString& s, qint64 index)
{
    // Script positions start at 1, hence the index - 1. Position 0, negative positions and those
    // past the end give false and are never used to read the text.
    return index >= 1 && index <= s.size() && delimiters.contains(s[index - 1]);
}

// Searches from the end and returns a position counted from 1, with 0 for none: for "/" in "a/b/c"
// the result is 4.
int LastDelimiter(const QString& delimiters, const QString& s)
{
    for (qsizetype i = s.size(); i >= 1; --i)
        if (delimiters.contains(s[i - 1]))
            return int(i);
    return 0;
}

// Returns "C:" for a path such as C:\dir, and the server and share for a network path:
// \\srv\share\dir gives \\srv\share. Any other name gives "", including a network path that has no
// delimiter after the server.
QString ExtractFileDrive(const QString& name)
{
    if (name.size() >= 2 && name[1] == u':')
        return name.left(2);
    const QString n = platform::NormalizePathDelimiters(name);
    if (!n.startsWith(QLatin1String("//")))
        return {};
    const qsizetype server = n.indexOf(u'/', 2);
    if (server < 0)
        return {};
    const qsizetype share = n.indexOf(u'/', server + 1);
    // Positions are found in the normalized copy but cut from the original, so the script gets its
    // own delimiters back. This relies on the normalizing step keeping the length of the text.
    return name.left(share < 0 ? name.size() : share);
}

// ---- numbers and formats

QString Fmt(A a, int format, int args)
{
    return platform::Format(S(a, format), OpenArrayArgs(a, args));
}

double Currency(A a, int i)
{
    // AsCurrency gives a whole number of ten-thousandths, so 12.5 arrives as 125000 and is divided
    // back here.
    return double(a.Values[i].AsCurrency()) / 10000.0;
}

platform::TFloatFormat FloatFormat(qint32 value)
{
    // The script passes a plain integer, and casting one outside 0 to 4 would give an enum value
    // that names no format. Hence the range check comes before the cast.
    if (value < 0 || value > 4)
        throw platform::ERangeError(QStringLiteral("Range check error"));
    return platform::TFloatFormat(value);
}

// ---- dates of files: the packed form (bits 25-31 year - 1980, 21-24
// month, 16-20 day, 11-15 hour, 5-10 minute, 0-4 seconds / 2)

qint32 PackFileDate(double dateTime)
{
    int y, mo, d, h, mi, s, ms;
    platform::DecodeDate(dateTime, y, mo, d);
    platform::DecodeTime(dateTime, h, mi, s, ms);
    // Seven bits hold 0 to 127, so 1980 to 2107 are the years that fit; others give -1, the same
    // value as for no time.
    if (y < 1980 || y > 2107)
        return -1;
    // 2024-03-15 10:30:45 has year field 44, month 3, day 15, hour 10, minute 30 and seconds field
    // 22, which makes 1483690966. An odd second is lost, so it unpacks as 10:30:44. From 2044 on
    // the year field reaches 64 and sets the top bit, so the signed result is negative.
    return qint32((quint32(y - 1980) << 25) | (quint32(mo) << 21) | (quint32(d) << 16) | (quint32(h) << 11)
                  | (quint32(mi) << 5) | quint32(s / 2));
}

double UnpackFileDate(qint32 packed)
{
    // Goes to unsigned first so that shifting a negative value, as for years from 2044 on, brings
    // in zeros and not copies of the sign bit.
    const quint32 p = quint32(packed);
    double date = 0, time = 0;
    // The bit fields can hold more than a calendar allows, such as month 15 or minute 63, so the
    // parts are checked while being encoded. The value -1 has both of these.
    if (!platform::TryEncodeDate(int(p >> 25) + 1980, int((p >> 21) & 15), int((p >> 16) & 31), date)
        || !platform::TryEncodeTime(int((p >> 11) & 31), int((p >> 5) & 63), int(p & 31) * 2, 0, time))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(packed));
    // The year is at least 1980, so the day number is positive and the time can simply be added as
    // its fraction.
    return date + time;
}

// -1 for no time: a file that does not exist.
qint32 FileDateOf(const QDateTime& t)
{
    if (!t.isValid())
        return -1;
    // Builds a day number counted from 1899-12-30, with the time of day as a fraction of 86400000
    // milliseconds: 1900-01-01 at noon is 2.5.
    const double days = double(QDate(1899, 12, 30).daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
    return PackFileDate(days);
}

QDateTime FromFileDate(qint32 packed)
{
    int y, mo, d, h, mi, s, ms;
    const double dt = UnpackFileDate(packed);
    platform::DecodeDate(dt, y, mo, d);
    platform::DecodeTime(dt, h, mi, s, ms);
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// ---- attributes

constexpr qint32 faReadOnly = 1, faHidden = 2, faSysFile = 4, faDirectory = 0x10, faArchive = 0x20;

// Derives the attribute bits from what Qt reports for the entry. Exactly one of directory, system
// and archive is set, and read-only and hidden come on top. A writable, visible plain file gives
// 0x20.
qint32 AttributesOf(const QFileInfo& info)
{
    qint32 attr = 0;
    if (!info.isWritable())
        attr |= faReadOnly;
    if (info.isHidden())
        attr |= faHidden;
    if (info.isDir())
        attr |= faDirectory;
    else if (!info.isFile())
        attr |= faSysFile;
    else
        attr |= faArchive;
    return attr;
}

// Acts on the read-only bit alone; the other bits in attr have no effect. The result is 0 on
// success or an errno code, not a Boolean.
qint32 SetAttributes(const QString& name, qint32 attr)
{
    QFile file(name);
    if (!QFileInfo::exists(name))
        return ENOENT;
    QFileDevice::Permissions p = file.permissions();
    const QFileDevice::Permissions write =
        QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Setting read-only takes write permission from everyone, while clearing it gives write
    // permission to the owner and current user only. Group and others keep what they had.
    if (attr & faReadOnly)
        p &= ~write;
    else
        p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    return file.setPermissions(p) ? 0 : EACCES;
}

// ---- the files scripts opened, by numbers of their own: a number that is
// not in the table is a bad handle, so a script never reaches a descriptor
// the program holds.

class ScriptFiles {
public:
    // The new number, or 4294967295 when the file does not open. A name
    // that is no regular file raises instead, naming it: opening a FIFO
    // would wait for ever.
    quint32 Open(const QString& name, QIODevice::OpenMode mode)
    {
        auto file = std::make_unique<QFile>(name);
        // Unbuffered sends each write straight to the system instead of holding it in QFile's own
        // buffer.
        if (!platform::OpenRegularFile(*file, mode | QIODevice::Unbuffered))
            return 0xFFFFFFFFu;
        const quint32 handle = next_++;
        // Numbering wraps to 1 before reaching 4294967295, because that value tells the script
        // that opening failed. 0 is never given out either.
        if (next_ == 0xFFFFFFFFu)
            next_ = 1;
        files_[handle] = std::move(file);
        return handle;
    }
    // The table owns the returned file, so the pointer is good only until Close or CloseAll.
    // Callers here look it up afresh on each call.
    QFile* Find(qint64 handle) const
    {
        const auto it = files_.find(quint32(handle));
        // The lookup uses the low 32 bits, so the range test must reject the rest: otherwise
        // 4294967297 would find file 1. A number out of range counts as unknown.
        return handle >= 0 && handle <= 0xFFFFFFFFLL && it != files_.end() ? it->second.get() : nullptr;
    }
    void Close(qint64 handle)
    {
        // An unknown number is ignored, so closing twice is harmless. Erasing the entry destroys
        // the QFile, and its destructor closes the file.
        if (Find(handle) != nullptr)
            files_.erase(quint32(handle));
    }
    void CloseAll() { files_.clear(); }

private:
    std::map<quint32, std::unique_ptr<QFile>> files_;
    quint32 next_ = 1;
};

ScriptFiles& Files()
{
    static ScriptFiles files;
    return files;
}

QIODevice::OpenMode OpenMode(qint32 mode)
{
    // Only the low two bits select the access. The sharing constants start at 0x10 and drop out
    // here, so fmOpenRead combined with fmShareDenyWrite simply opens for reading.
    switch (mode & 3) {
    case 1: return QIODevice::WriteOnly;
    case 2: return QIODevice::ReadWrite;
    default: return QIODevice::ReadOnly;
    }
}

// The bytes a variable's value holds, as FileRead fills and FileWrite
// writes them: a number's own little-endian storage, at most 8 bytes.
void CheckCount(qint64 count)
{
    // Keeps the reads and writes inside the 8-byte buffer that ValueBytes returns. FileRead and
    // FileWrite must call this before they touch the file.
    if (count < 0 || count > 8)
        throw platform::ERangeError(QStringLiteral("Range check error"));
}

std::array<char, 8> ValueBytes(const Variant& v)
{
    // Starts as zeros, so bytes beyond a type's own size are 0. An Integer of 258 gives 02 01 00
    // 00 and then four zeros on a little-endian machine.
    std::array<char, 8> bytes{};
    const auto put = [&bytes](auto x) { std::memcpy(bytes.data(), &x, sizeof x); };
    switch (v.VarType()) {
    case platform::varSmallint: put(qint16(v.AsInteger())); break;
    case platform::varInteger: put(qint32(v.AsInteger())); break;
    case platform::varShortInt: put(qint8(v.AsInteger())); break;
    case platform::varByte: put(quint8(v.AsInteger())); break;
    case platform::varWord: put(quint16(v.AsInteger())); break;
    case platform::varLongWord: put(quint32(v.AsInt64())); break;
    case platform::varSingle: put(float(v.AsDouble())); break;
    case platform::varDouble:
    case platform::varDate: put(v.AsDouble()); break;
    case platform::varCurrency: put(v.AsCurrency()); break;
    // A Boolean takes two bytes, with -1 for True, so both bytes are FF. BytesValue reads the same
    // two bytes and takes any nonzero value as True.
    case platform::varBoolean: put(qint16(v.AsBoolean() ? -1 : 0)); break;
    case platform::varEmpty:
    case platform::varNull:
    // An empty or null variable counts as an eight-byte zero, so a script can read into a variable
    // it has not assigned yet.
    case platform::varInt64: put(v.IsEmpty() || v.IsNull() ? qint64(0) : v.AsInt64()); break;
    default: throw platform::EInvalidCast(QStringLiteral("文件读写的缓冲区必须是数值变量"));
    }
    return bytes;
}

// The reverse of ValueBytes: kind supplies only the type, so a variable keeps its type when a read
// fills it. An empty or null one has no number type to keep and becomes an Int64. A type added to
// one switch needs the same width in the other.
Variant BytesValue(const Variant& kind, const std::array<char, 8>& bytes)
{
    const auto get = [&bytes](auto x) {
        std::memcpy(&x, bytes.data(), sizeof x);
        return x;
    };
    switch (kind.VarType()) {
    case platform::varSmallint: return Variant::FromSmallint(get(qint16()));
    case platform::varInteger: return Variant(int(get(qint32())));
    case platform::varShortInt: return Variant::FromShortInt(get(qint8()));
    case platform::varByte: return Variant::FromByte(get(quint8()));
    case platform::varWord: return Variant::FromWord(get(quint16()));
    case platform::varLongWord: return Variant::FromLongWord(get(quint32()));
    case platform::varSingle: return Variant::FromSingle(get(float()));
    case platform::varDouble: return Variant(get(double()));
    case platform::varDate: return Variant::FromDateTime(get(double()));
    case platform::varCurrency: return Variant::FromCurrency(get(qint64()));
    case platform::varBoolean: return Variant(get(qint16()) != 0);
    default: return Variant(get(qint64()));
    }
}

qint64 FileRead(A a)
{
    const qint64 count = L(a, 2);
    // Checked before the handle lookup, so a bad count raises even when the handle is unknown,
    // while an unknown handle alone gives -1.
    CheckCount(count);
    QFile* file = Files().Find(L(a, 0));
    if (file == nullptr)
        return -1;
    // Starting from the variable's present bytes means a short read replaces only the first ones:
    // reading one byte FF into an Integer of $01020304 gives $010203FF. A variable of an
    // unsuitable type raises here, before the file position has moved.
    std::array<char, 8> bytes = ValueBytes(a.Values[1]);
    const qint64 read = file->read(bytes.data(), count);
    // At the end of the file or on an error the variable keeps its value. The assignment reaches
    // the script because the function table marks argument 1 as passed by reference.
    if (read > 0)
        a.Values[1] = BytesValue(a.Values[1], bytes);
    return read;
}

qint64 FileWrite(A a)
{
    const qint64 count = L(a, 2);
    CheckCount(count);
    QFile* file = Files().Find(L(a, 0));
    if (file == nullptr)
        return -1;
    // A count larger than the variable's own size writes the zeros that pad the array: an Integer
    // written with count 8 is followed by four zero bytes.
    const std::array<char, 8> bytes = ValueBytes(a.Values[1]);
    return file->write(bytes.data(), count);
}

qint64 FileSeek(A a)
{
    QFile* file = Files().Find(L(a, 0));
    if (file == nullptr)
        return -1;
    qint64 position = L(a, 1);
    // The third argument chooses the origin: 0 the start, 1 the current position, 2 the end. In a
    // 100-byte file, an offset of -10 from origin 2 gives 90. Other origins give -1 and leave the
    // position alone.
    switch (I(a, 2)) {
    case 0: break;
    case 1: position += file->pos(); break;
    case 2: position += file->size(); break;
    default: return -1;
    }
    if (position < 0 || !file->seek(position))
        return -1;
    return file->pos();
}

// Takes a handle from FileOpen or FileCreate, whereas FileSetDate takes a file name. The -1 stands
// for an unknown handle as well as for a time that cannot be packed.
qint32 FileGetDate(A a)
{
    QFile* file = Files().Find(L(a, 0));
    return file == nullptr ? -1 : FileDateOf(file->fileTime(QFileDevice::FileModificationTime));
}

qint32 FileSetDate(A a)
{
    QFile file(ZsScriptFilePath(S(a, 0)));
    if (!file.exists())
        return ENOENT;
    // Qt sets a file time only on an open file. ExistingOnly keeps this from creating a file,
    // should the name vanish after the check above.
    if (!platform::OpenRegularFile(file, QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return EACCES;
    // Returns 0 or an errno code, as SetAttributes does. A packed value that is no real date
    // raises EConvertError out of FromFileDate and gives no code.
    return file.setFileTime(FromFileDate(I(a, 1)), QFileDevice::FileModificationTime) ? 0 : EACCES;
}

// ---- TSearchRec: Time 0, Size 4, Attr 8, Name 12 (a string field),
// ExcludeAttr 16, FindHandle 20. A search keeps its entries in a table
// under the number in FindHandle.

constexpr qint32 kSearchRecSize = 24;
constexpr int kNoMoreFiles = 18;

// A search lists its entries once, at the start, and next is the index of the first one not looked
// at yet. Files created later do not appear in it.
struct Search {
    QFileInfoList entries;
    qsizetype next = 0;
    qint32 exclude = 0;
};

std::map<qint32, Search>& Searches()
{
    static std::map<qint32, Search> searches;
    return searches;
}

TZsRecordData& SearchRec(A a, int i)
{
    return ZsVariantToRecord(a.Values[i]);
}

int FindNext(TZsRecordData& rec)
{
    // The record carries only the number; the listing itself is in the table. A closed or unknown
    // number gives the same answer as a finished search.
    auto it = Searches().find(rec.Get<qint32>(20));
    if (it == Searches().end())
        return kNoMoreFiles;
    Search& search = it->second;
    while (search.next < search.entries.size()) {
        // The index moves on before the attribute test, so a skipped entry is not looked at again
        // on the next call.
        const QFileInfo& info = search.entries[search.next++];
        const qint32 attr = AttributesOf(info);
        if (attr & search.exclude)
            continue;
        rec.Set<qint32>(0, FileDateOf(info.lastModified()));
        // The Size field has 32 bits, so files of 2 GB and more report 2147483647 instead of a
        // wrapped, possibly negative size.
        rec.Set<qint32>(4, qint32(std::min<qint64>(info.size(), 0x7FFFFFFF)));
        rec.Set<qint32>(8, attr);
        rec.Boxed(12) = T(info.fileName());
        return 0;
    }
    return kNoMoreFiles;
}

void FindClose(TZsRecordData& rec)
{
    Searches().erase(rec.Get<qint32>(20));
    // Handles start at 1, so 0 matches no entry and closing the same record again does nothing.
    rec.Set<qint32>(20, 0);
}

// Returns 0 with the record filled, 3 when the folder does not exist, or 2 when nothing matches.
// The last part of the path is the name pattern, and the rest is the folder to list.
int FindFirst(A a)
{
    TZsRecordData& rec = SearchRec(a, 2);
    // The record comes from the script and may be of some other type. Its size is checked before
    // anything is stored at the fixed offsets up to 20.
    if (rec.Size() < kSearchRecSize)
        ZsRaiseError(zeRecordObjectOrClassRequired, -1);
    const QString path = ZsScriptFilePath(S(a, 0));
    const qint32 attr = I(a, 1);
    const QFileInfo pattern(path);
    QDir dir = pattern.dir();
    if (!dir.exists())
        return 3;
    // System entries are always listed and then dropped by the exclude mask in FindNext, whereas
    // folders and hidden entries are left out of the listing itself unless asked for.
    QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot | QDir::System;
    if (attr & faDirectory)
        filters |= QDir::Dirs;
    if (attr & faHidden)
        filters |= QDir::Hidden;
    Search search;
    search.entries = dir.entryInfoList({pattern.fileName()}, filters, QDir::Name);
    // Plain files always match; hidden, system and folder entries only when asked for.
    search.exclude = ~attr & (faHidden | faSysFile | faDirectory);
    static qint32 lastHandle = 0;
    const qint32 handle = ++lastHandle > 0 ? lastHandle : (lastHandle = 1);
    rec.Set<qint32>(16, search.exclude);
    // The search must be in the table and its number in the record before FindNext runs, since
    // FindNext finds the search through that field.
    Searches()[handle] = std::move(search);
    rec.Set<qint32>(20, handle);
    const int result = FindNext(rec);
    // A search that finds nothing is closed here, so a script that calls FindClose only after a
    // success leaves no entry in the table.
    if (result != 0)
        FindClose(rec);
    // An empty first result is reported as 2, while later calls to FindNext end with 18. Scripts
    // that compare codes see the two cases apart.
    return result == kNoMoreFiles ? 2 : result;
}

QString FileSearch(A a)
{
    const QString name = S(a, 0);
    const QString resolved = ZsScriptFilePath(name);
    // The name itself is tried before the folder list, and the first folder holding it wins. Only
    // files count; a folder of that name is passed over. The result is the resolved path, or ""
    // when nothing is found.
    if (QFileInfo(resolved).isFile())
        return resolved;
    for (const QString& dir : S(a, 1).split(u';', Qt::SkipEmptyParts)) {
        const QString candidate = QDir(ZsScriptFilePath(dir)).filePath(name);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

qint64 DiskSpace(A a, bool free)
{
    // Only drive 0, the current one, is known; any other number gives -1, as does a volume Qt
    // cannot read. The size is that of the volume holding the current folder.
    if (I(a, 0) != 0)
        return -1;
    const QStorageInfo storage(QDir::currentPath());
    if (!storage.isValid())
        return -1;
    return free ? storage.bytesAvailable() : storage.bytesTotal();
}

// ---- locale: the fixed profile the templates were made under

QString LocaleText(qint32 type, const QString& fallback)
{
    // Reads the built-in defaults and not the current FormatSettings, so the answers stay the same
    // when those settings are changed elsewhere.
    const platform::TFormatSettings s = platform::TFormatSettings::Defaults();
    switch (type) {
    case 0x0C: return s.ListSeparator;
    case 0x0E: return s.DecimalSeparator;
    case 0x0F: return s.ThousandSeparator;
    case 0x14: return s.CurrencyString;
    case 0x1D: return s.DateSeparator;
    case 0x1E: return s.TimeSeparator;
    case 0x1F: return s.ShortDateFormat;
    case 0x20: return s.LongDateFormat;
    case 0x28: return s.TimeAMString;
    case 0x29: return s.TimePMString;
    default: break;
    }
    // The codes begin with Monday while the name arrays begin with Sunday, hence the + 1 and the
    // remainder: 0x2A gives index 1, and 0x30 gives 7 % 7 = 0, Sunday. The short names below use
    // the same shift.
    if (type >= 0x2A && type <= 0x30)
        return s.LongDayNames[size_t((type - 0x2A + 1) % 7)]; // Monday first
    if (type >= 0x31 && type <= 0x37)
        return s.ShortDayNames[size_t((type - 0x31 + 1) % 7)];
    if (type >= 0x38 && type <= 0x43)
        return s.LongMonthNames[size_t(type - 0x38)];
    if (type >= 0x44 && type <= 0x4F)
        return s.ShortMonthNames[size_t(type - 0x44)];
    return fallback;
}

// ---- operating-system errors

QString SystemErrorText(int code)
{
    // The text strerror returns may be overwritten by its next call, so it is turned into a
    // QString of its own at once.
    return QString::fromLocal8Bit(std::strerror(code));
}

[[noreturn]] void RaiseOSError(int code)
{
    // Code 0 means no error was recorded, so a general message is used and not the system's text
    // for success.
    if (code == 0)
        throw platform::EOSError(QStringLiteral("A call to an OS function failed"));
    throw platform::EOSError(QStringLiteral("System Error.  Code: %1.\n%2").arg(code).arg(SystemErrorText(code)));
}

// ---- exceptions

TZsExceptionObject& ExceptionArg(A a, int i)
{
    // Accepts only script exception objects; no object or one of another class makes the cast null
    // and raises. The reference is to the caller's object, not a copy, and must not be kept after
    // the call.
    auto* e = dynamic_cast<TZsExceptionObject*>(ZsVariantToObject(a.Values[i]));
    if (e == nullptr)
        throw platform::EInvalidCast(QStringLiteral("Invalid class typecast"));
    return *e;
}

QString ExceptionText(const TZsExceptionObject& e)
{
    return QStringLiteral("Exception %1: %2").arg(e.ClassInfo().ClassName(), e.Message());
}

Variant NewException(const QString& message, qint32 helpContext = 0)
{
    auto e = std::make_unique<TZsExceptionObject>(ZsExceptionClassInfo(QStringLiteral("Exception")), message);
    e->SetHelpContext(helpContext);
    // Ownership passes to the returned Variant's side here, so e is empty afterwards; the help
    // context has to be set before this line.
    return ZsAdoptObject(std::move(e));
}

// Gives the exception a property is read from or written to. It serves the getters in the member
// table and the two setters added during registration.
TZsExceptionObject& Self(A a)
{
    auto* e = dynamic_cast<TZsExceptionObject*>(a.Object());
    if (e == nullptr)
        throw platform::EInvalidCast(QStringLiteral("Invalid class typecast"));
    return *e;
}

const char* const kExceptionClasses[] = {
    "Exception",        "EAbort",          "EOutOfMemory",       "EInOutError",
    "EIntError",        "EDivByZero",      "ERangeError",        "EIntOverflow",
    "EMathError",       "EInvalidOp",      "EZeroDivide",        "EOverflow",
    "EUnderflow",       "EInvalidPointer", "EInvalidCast",       "EConvertError",
    "EAccessViolation", "EPrivilege",      "EControlC",          "EVariantError",
    "EPropReadOnly",    "EPropWriteOnly",  "EExternalException", "EAssertionFailed",
    "EAbstractError",   "EIntfCastError",  "EInvalidContainer",  "EInvalidInsert",
    "EPackageError",    "EOSError",
};

using Handler = void (*)(R, A);

// One row of the Exception table. count is registered with the interpreter as the number of
// arguments, so it must cover every index that get reads. The handlers are plain function
// pointers, and their lambdas cannot capture anything.
struct Member {
    const char* name;
    int count;
    Handler get;
};

[[noreturn]] void Refuse(const char* name)
{
    // The name stays registered, so a script that mentions it fails only when the call is reached,
    // with a message that names the routine.
    ZsNotImplemented(QString::fromLatin1(name));
}

// Members of Exception: constructors first, then the two properties.
const Member kExceptionMembers[] = {
    {"Create", 1, [](R r, A a) { r = NewException(S(a, 0)); }},
    {"CreateFmt", 2, [](R, A) { Refuse("Exception.CreateFmt"); }},
    {"CreateRes", 1, [](R r, A a) { r = NewException(ZsResourceString(I(a, 0))); }},
    {"CreateResFmt", 2, [](R, A) { Refuse("Exception.CreateResFmt"); }},
    {"CreateHelp", 2, [](R r, A a) { r = NewException(S(a, 0), I(a, 1)); }},
    {"CreateFmtHelp", 3, [](R, A) { Refuse("Exception.CreateFmtHelp"); }},
    {"CreateResHelp", 2, [](R r, A a) { r = NewException(ZsResourceString(I(a, 0)), I(a, 1)); }},
    {"CreateResFmtHelp", 3, [](R, A) { Refuse("Exception.CreateResFmtHelp"); }},
    {"HelpContext", 0, [](R r, A a) { r = Variant(int(Self(a).HelpContext())); }},
    {"Message", 0, [](R r, A a) { r = T(Self(a).Message()); }},
};

// The functions: name, argument count, the arguments passed by reference
// (bit i for argument i), handler.
struct Function {
    // name must be ASCII or Latin-1, as registration converts it with fromLatin1.
    const char* name;
    int count;
    quint32 vars;
    Handler call;
};

// A handler that assigns to a.Values[i] needs bit i in the third column. Handlers that leave the
// result alone act as procedures. The Str routines have no real buffers: they cut arguments at the
// first #0 and return the new text, so StrCopy and StrCat leave their arguments unchanged,
// StrAlloc gives "" and StrDispose does nothing.
const Function kFunctions[] = {
    {"AllocMem", 1, 0, [](R, A) { Refuse("AllocMem"); }},
    {"UpperCase", 1, 0, [](R r, A a) { r = T(AsciiCase(S(a, 0), true)); }},
    {"LowerCase", 1, 0, [](R r, A a) { r = T(AsciiCase(S(a, 0), false)); }},
    {"CompareStr", 2, 0, [](R r, A a) { r = Variant(CompareOrdinal(S(a, 0), S(a, 1), false)); }},
    {"CompareMem", 3, 0, [](R, A) { Refuse("CompareMem"); }},
    {"CompareText", 2, 0, [](R r, A a) { r = Variant(CompareOrdinal(S(a, 0), S(a, 1), true)); }},
    {"AnsiUpperCase", 1, 0, [](R r, A a) { r = T(platform::AnsiUpperCase(S(a, 0))); }},
    {"AnsiLowerCase", 1, 0, [](R r, A a) { r = T(platform::AnsiLowerCase(S(a, 0))); }},
    {"AnsiCompareStr", 2, 0, [](R r, A a) { r = Variant(platform::AnsiCompareStr(S(a, 0), S(a, 1))); }},
    {"AnsiCompareText", 2, 0, [](R r, A a) { r = Variant(platform::AnsiCompareText(S(a, 0), S(a, 1))); }},
    {"AnsiStrComp", 2, 0, [](R r, A a) { r = Variant(platform::AnsiCompareStr(Zs(a, 0), Zs(a, 1))); }},
    {"AnsiStrIComp", 2, 0, [](R r, A a) { r = Variant(platform::AnsiCompareText(Zs(a, 0), Zs(a, 1))); }},
    {"AnsiStrLComp", 3, 0,
     [](R r, A a) { r = Variant(platform::AnsiCompareStr(Zs(a, 0).left(I(a, 2)), Zs(a, 1).left(I(a, 2)))); }},
    {"AnsiStrLIComp", 3, 0,
     [](R r, A a) { r = Variant(platform::AnsiCompareText(Zs(a, 0).left(I(a, 2)), Zs(a, 1).left(I(a, 2)))); }},
    {"AnsiStrLower", 1, 0, [](R r, A a) { r = T(platform::AnsiLowerCase(Zs(a, 0))); }},
    {"AnsiStrUpper", 1, 0, [](R r, A a) { r = T(platform::AnsiUpperCase(Zs(a, 0))); }},
    {"AnsiLastChar", 1, 0, [](R r, A a) { r = T(Zs(a, 0).right(1)); }},
    {"AnsiStrLastChar", 1, 0, [](R r, A a) { r = T(Zs(a, 0).right(1)); }},
    {"Trim", 1, 0, [](R r, A a) { r = T(Trim(S(a, 0), true, true)); }},
    {"TrimLeft", 1, 0, [](R r, A a) { r = T(Trim(S(a, 0), true, false)); }},
    {"TrimRight", 1, 0, [](R r, A a) { r = T(Trim(S(a, 0), false, true)); }},
    {"QuotedStr", 1, 0, [](R r, A a) { r = T(Quoted(S(a, 0), u'\'')); }},
    {"AnsiQuotedStr", 2, 0, [](R r, A a) { r = T(Quoted(S(a, 0), C(a, 1))); }},
    {"AnsiExtractQuotedStr", 2, 0b1,
     [](R r, A a) {
         QString rest;
         r = T(Dequote(S(a, 0), C(a, 1), rest));
         // Written last, because the line above still needs the argument's old text. With 'it''s'
         // followed by ,x in argument 0, the result is it's and the argument becomes ,x.
         a.Values[0] = T(rest);
     }},
    {"ExtractQuotedString", 2, 0,
     [](R r, A a) {
         QString rest;
         r = T(Dequote(S(a, 0), C(a, 1), rest));
     }},
    {"AdjustLineBreaks", 1, 0, [](R r, A a) { r = T(AdjustLineBreaks(S(a, 0))); }},
    {"IsValidIdent", 1, 0, [](R r, A a) { r = Variant(platform::TComponent::IsValidIdent(S(a, 0))); }},
    {"IntToStr", 1, 0, [](R r, A a) { r = T(platform::IntToStr(L(a, 0))); }},
    {"IntToHex", 2, 0, [](R r, A a) { r = T(platform::IntToHex(L(a, 0), I(a, 1))); }},
    {"StrToInt", 1, 0, [](R r, A a) { r = Variant(platform::StrToInt(S(a, 0))); }},
    {"StrToIntDef", 2, 0, [](R r, A a) { r = Variant(platform::StrToIntDef(S(a, 0), I(a, 1))); }},
    {"LoadStr", 1, 0, [](R r, A a) { r = T(ZsResourceString(I(a, 0))); }},
    {"FileOpen", 2, 0,
     [](R r, A a) { r = Variant::FromLongWord(Files().Open(ZsScriptFilePath(S(a, 0)), OpenMode(I(a, 1)))); }},
    {"FileCreate", 1, 0,
     [](R r, A a) {
         // Truncate empties an existing file, and ReadWrite lets the script read back what it has
         // written through the same handle.
         r = Variant::FromLongWord(Files().Open(ZsScriptFilePath(S(a, 0)), QIODevice::ReadWrite | QIODevice::Truncate));
     }},
    {"FileRead", 3, 0b10, [](R r, A a) { r = Variant(int(FileRead(a))); }},
    {"FileWrite", 3, 0, [](R r, A a) { r = Variant(int(FileWrite(a))); }},
    {"FileSeek", 3, 0, [](R r, A a) { r = Variant(FileSeek(a)); }},
    {"FileClose", 1, 0, [](R, A a) { Files().Close(L(a, 0)); }},
    {"FileAge", 1, 0,
     [](R r, A a) { r = Variant(int(FileDateOf(QFileInfo(ZsScriptFilePath(S(a, 0))).lastModified()))); }},
    {"FileExists", 1, 0, [](R r, A a) { r = Variant(QFileInfo(ZsScriptFilePath(S(a, 0))).isFile()); }},
    {"FindFirst", 3, 0b100, [](R r, A a) { r = Variant(FindFirst(a)); }},
    {"FindNext", 1, 0b1, [](R r, A a) { r = Variant(FindNext(SearchRec(a, 0))); }},
    {"FindClose", 1, 0b1, [](R, A a) { FindClose(SearchRec(a, 0)); }},
    {"FileGetDate", 1, 0, [](R r, A a) { r = Variant(int(FileGetDate(a))); }},
    {"FileSetDate", 2, 0, [](R r, A a) { r = Variant(int(FileSetDate(a))); }},
    {"FileGetAttr", 1, 0,
     [](R r, A a) {
         const QFileInfo info(ZsScriptFilePath(S(a, 0)));
         // A missing file must be caught first: AttributesOf would describe it as read-only and
         // system, since it is neither writable nor a file.
         r = Variant(info.exists() ? int(AttributesOf(info)) : -1);
     }},
    {"FileSetAttr", 2, 0, [](R r, A a) { r = Variant(int(SetAttributes(ZsScriptFilePath(S(a, 0)), I(a, 1)))); }},
    {"DeleteFile", 1, 0, [](R r, A a) { r = Variant(platform::DeleteFile(ZsScriptFilePath(S(a, 0)))); }},
    {"RenameFile", 2, 0,
     [](R r, A a) {
         r = Variant(platform::RenameFile(ZsScriptFilePath(S(a, 0)), ZsScriptFilePath(S(a, 1))));
     }},
    {"ChangeFileExt", 2, 0, [](R r, A a) { r = T(platform::ChangeFileExt(S(a, 0), S(a, 1))); }},
    {"ExtractFilePath", 1, 0, [](R r, A a) { r = T(platform::ExtractFilePath(S(a, 0))); }},
    {"ExtractFileDir", 1, 0, [](R r, A a) { r = T(platform::ExtractFileDir(S(a, 0))); }},
    {"ExtractFileDrive", 1, 0, [](R r, A a) { r = T(ExtractFileDrive(S(a, 0))); }},
    {"ExtractFileName", 1, 0, [](R r, A a) { r = T(platform::ExtractFileName(S(a, 0))); }},
    {"ExtractFileExt", 1, 0, [](R r, A a) { r = T(platform::ExtractFileExt(S(a, 0))); }},
    {"ExpandFileName", 1, 0, [](R r, A a) { r = T(platform::ExpandFileName(S(a, 0))); }},
    {"ExpandUNCFileName", 1, 0, [](R r, A a) { r = T(platform::ExpandFileName(S(a, 0))); }},
    {"ExtractRelativePath", 2, 0, [](R r, A a) { r = T(platform::ExtractRelativePath(S(a, 0), S(a, 1))); }},
    {"FileSearch", 2, 0, [](R r, A a) { r = T(FileSearch(a)); }},
    {"DiskFree", 1, 0, [](R r, A a) { r = Variant(DiskSpace(a, true)); }},
    {"DiskSize", 1, 0, [](R r, A a) { r = Variant(DiskSpace(a, false)); }},
    {"FileDateToDateTime", 1, 0, [](R r, A a) { r = Date(UnpackFileDate(I(a, 0))); }},
    {"DateTimeToFileDate", 1, 0, [](R r, A a) { r = Variant(int(PackFileDate(D(a, 0)))); }},
    {"GetCurrentDir", 0, 0, [](R r, A) { r = T(QDir::currentPath()); }},
    {"SetCurrentDir", 1, 0, [](R r, A a) { r = Variant(QDir::setCurrent(ZsScriptFilePath(S(a, 0)))); }},
    {"CreateDir", 1, 0, [](R r, A a) { r = Variant(QDir().mkdir(ZsScriptFilePath(S(a, 0)))); }},
    {"RemoveDir", 1, 0, [](R r, A a) { r = Variant(QDir().rmdir(ZsScriptFilePath(S(a, 0)))); }},
    {"StrLen", 1, 0, [](R r, A a) { r = Variant(int(Zs(a, 0).size())); }},
    {"StrEnd", 1, 0, [](R r, A) { r = T({}); }},
    {"StrMove", 3, 0, [](R r, A a) { r = T(Overwrite(S(a, 0), S(a, 1), L(a, 2))); }},
    {"StrCopy", 2, 0, [](R r, A a) { r = T(Zs(a, 1)); }},
    {"StrECopy", 2, 0, [](R r, A) { r = T({}); }},
    {"StrLCopy", 3, 0, [](R r, A a) { r = T(Zs(a, 1).left(std::max(0, I(a, 2)))); }},
    {"StrPCopy", 2, 0, [](R r, A a) { r = T(Zs(a, 1)); }},
    {"StrPLCopy", 3, 0, [](R r, A a) { r = T(Zs(a, 1).left(std::max(0, I(a, 2)))); }},
    {"StrCat", 2, 0, [](R r, A a) { r = T(Zs(a, 0) + Zs(a, 1)); }},
    {"StrLCat", 3, 0, [](R r, A a) { r = T(StrLCat(Zs(a, 0), Zs(a, 1), L(a, 2))); }},
    {"StrComp", 2, 0, [](R r, A a) { r = Variant(CompareOrdinal(Zs(a, 0), Zs(a, 1), false)); }},
    {"StrIComp", 2, 0, [](R r, A a) { r = Variant(CompareOrdinal(Zs(a, 0), Zs(a, 1), true)); }},
    {"StrLComp", 3, 0, [](R r, A a) { r = Variant(CompareOrdinal(Zs(a, 0), Zs(a, 1), false, L(a, 2))); }},
    {"StrLIComp", 3, 0, [](R r, A a) { r = Variant(CompareOrdinal(Zs(a, 0), Zs(a, 1), true, L(a, 2))); }},
    {"StrScan", 2, 0, [](R r, A a) { r = T(From(Zs(a, 0), Zs(a, 0).indexOf(C(a, 1)))); }},
    {"StrRScan", 2, 0, [](R r, A a) { r = T(From(Zs(a, 0), Zs(a, 0).lastIndexOf(C(a, 1)))); }},
    {"StrPos", 2, 0,
     [](R r, A a) { r = T(Zs(a, 1).isEmpty() ? QString() : From(Zs(a, 0), Zs(a, 0).indexOf(Zs(a, 1)))); }},
    {"StrUpper", 1, 0, [](R r, A a) { r = T(AsciiCase(Zs(a, 0), true)); }},
    {"StrLower", 1, 0, [](R r, A a) { r = T(AsciiCase(Zs(a, 0), false)); }},
    {"StrPas", 1, 0, [](R r, A a) { r = T(Zs(a, 0)); }},
    {"StrAlloc", 1, 0, [](R r, A) { r = T({}); }},
    {"StrBufSize", 1, 0, [](R r, A a) { r = Variant(int(S(a, 0).size()) + 1); }},
    {"StrNew", 1, 0, [](R r, A a) { r = T(Zs(a, 0)); }},
    {"StrDispose", 1, 0, [](R, A) {}},
    {"Format", 2, 0, [](R r, A a) { r = T(Fmt(a, 0, 1)); }},
    {"FmtStr", 3, 0b1, [](R, A a) { a.Values[0] = T(Fmt(a, 1, 2)); }},
    {"StrFmt", 3, 0, [](R r, A a) { r = T(Fmt(a, 1, 2)); }},
    {"StrLFmt", 4, 0, [](R r, A a) { r = T(Fmt(a, 2, 3).left(std::max(0, I(a, 1)))); }},
    {"FormatBuf", 5, 0b1,
     [](R r, A a) {
         // Argument 3 limits how much of the format is used and argument 1 how much of the output
         // is kept. Both are raised to at least 0, because QString::left returns the whole text
         // for a negative length.
         const QString text = platform::Format(S(a, 2).left(std::max(0, I(a, 3))), OpenArrayArgs(a, 4))
                                  .left(std::max(0, I(a, 1)));
         a.Values[0] = T(text);
         r = Variant(int(text.size()));
     }},
    {"FloatToStr", 1, 0, [](R r, A a) { r = T(platform::FloatToStr(D(a, 0))); }},
    {"CurrToStr", 1, 0, [](R r, A a) { r = T(platform::CurrToStr(a.Values[0].AsCurrency())); }},
    {"FloatToStrF", 4, 0,
     [](R r, A a) { r = T(platform::FloatToStrF(D(a, 0), FloatFormat(I(a, 1)), I(a, 2), I(a, 3))); }},
    {"CurrToStrF", 3, 0,
     [](R r, A a) { r = T(platform::FloatToStrF(Currency(a, 0), FloatFormat(I(a, 1)), 19, I(a, 2))); }},
    {"FormatFloat", 2, 0, [](R r, A a) { r = T(platform::FormatFloat(S(a, 0), D(a, 1))); }},
    {"FormatCurr", 2, 0, [](R r, A a) { r = T(platform::FormatFloat(S(a, 0), Currency(a, 1))); }},
    {"StrToFloat", 1, 0, [](R r, A a) { r = Variant(platform::StrToFloat(S(a, 0))); }},
    {"StrToCurr", 1, 0, [](R r, A a) { r = Variant::FromCurrency(platform::StrToCurr(S(a, 0))); }},
    {"EncodeDate", 3, 0, [](R r, A a) { r = Date(platform::EncodeDate(I(a, 0), I(a, 1), I(a, 2))); }},
    {"EncodeTime", 4, 0, [](R r, A a) { r = Date(platform::EncodeTime(I(a, 0), I(a, 1), I(a, 2), I(a, 3))); }},
    {"DecodeDate", 4, 0b1110,
     [](R, A a) {
         int y, m, d;
         platform::DecodeDate(D(a, 0), y, m, d);
         // The parts come back as Word variants whatever type the script's variables had. The mask
         // 0b1110 marks arguments 1 to 3 as passed by reference.
         a.Values[1] = Variant::FromWord(quint16(y));
         a.Values[2] = Variant::FromWord(quint16(m));
         a.Values[3] = Variant::FromWord(quint16(d));
     }},
    {"DecodeTime", 5, 0b11110,
     [](R, A a) {
         int h, m, s, ms;
         platform::DecodeTime(D(a, 0), h, m, s, ms);
         a.Values[1] = Variant::FromWord(quint16(h));
         a.Values[2] = Variant::FromWord(quint16(m));
         a.Values[3] = Variant::FromWord(quint16(s));
         a.Values[4] = Variant::FromWord(quint16(ms));
     }},
    {"DayOfWeek", 1, 0, [](R r, A a) { r = Variant::FromWord(quint16(platform::DayOfWeek(D(a, 0)))); }},
    {"Date", 0, 0, [](R r, A) { r = Date(platform::Date()); }},
    {"Time", 0, 0, [](R r, A) { r = Date(platform::Time()); }},
    {"Now", 0, 0, [](R r, A) { r = Date(platform::Now()); }},
    {"IncMonth", 2, 0, [](R r, A a) { r = Date(platform::IncMonth(D(a, 0), I(a, 1))); }},
    {"IsLeapYear", 1, 0, [](R r, A a) { r = Variant(platform::IsLeapYear(I(a, 0))); }},
    {"DateToStr", 1, 0, [](R r, A a) { r = T(platform::DateToStr(D(a, 0))); }},
    {"TimeToStr", 1, 0, [](R r, A a) { r = T(platform::TimeToStr(D(a, 0))); }},
    {"DateTimeToStr", 1, 0, [](R r, A a) { r = T(platform::DateTimeToStr(D(a, 0))); }},
    {"StrToDate", 1, 0, [](R r, A a) { r = Date(platform::StrToDate(S(a, 0))); }},
    {"StrToTime", 1, 0, [](R r, A a) { r = Date(platform::StrToTime(S(a, 0))); }},
    {"StrToDateTime", 1, 0, [](R r, A a) { r = Date(platform::StrToDateTime(S(a, 0))); }},
    {"FormatDateTime", 2, 0, [](R r, A a) { r = T(platform::FormatDateTime(S(a, 0), D(a, 1))); }},
    {"DateTimeToString", 3, 0b1, [](R, A a) { a.Values[0] = T(platform::FormatDateTime(S(a, 1), D(a, 2))); }},
    {"SysErrorMessage", 1, 0, [](R r, A a) { r = T(SystemErrorText(I(a, 0))); }},
    {"GetLocaleStr", 3, 0, [](R r, A a) { r = T(LocaleText(I(a, 1), S(a, 2))); }},
    {"GetLocaleChar", 3, 0,
     [](R r, A a) {
         const QString s = LocaleText(I(a, 1), QString(C(a, 2)));
         // A setting that is empty falls back to the caller's character too, not only an unknown
         // code. A longer setting is cut to its first character.
         r = T(s.isEmpty() ? QString(C(a, 2)) : s.left(1));
     }},
    {"GetFormatSettings", 0, 0, [](R, A) { platform::FormatSettings() = platform::TFormatSettings::Defaults(); }},
    {"ExceptObject", 0, 0, [](R r, A) { r = ZsObjectToVariant(ZsHandledException()); }},
    {"ExceptAddr", 0, 0, [](R r, A) { r = ZsPointerToVariant(0); }},
    {"ExceptionErrorMessage", 4, 0,
     [](R r, A a) {
         const QString text = ExceptionText(ExceptionArg(a, 0));
         // The last argument is the buffer size, and one place is kept for the closing #0: a size
         // of 10 gives at most 9. A size of 0 would give -1 and is raised to 0.
         r = Variant(int(std::clamp<qint64>(L(a, 3) - 1, 0, text.size())));
     }},
    {"ShowException", 2, 0,
     [](R, A a) {
         platform::MessageBox(ExceptionText(ExceptionArg(a, 0)), QStringLiteral("错误"), 0x10);
     }},
    {"Abort", 0, 0, [](R, A) { throw platform::EAbort(QStringLiteral("Operation aborted")); }},
    {"OutOfMemoryError", 0, 0, [](R, A) { throw platform::EOutOfMemory(QStringLiteral("Out of memory")); }},
    {"Beep", 0, 0,
     [](R, A) {
         // The sound needs a QApplication. In a program with only a core application, or none, the
         // call does nothing.
         if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
             QApplication::beep();
     }},
    {"ByteType", 2, 0, [](R r, A a) { r = Variant::FromByte(ElementType(S(a, 0), L(a, 1) - 1)); }},
    {"StrByteType", 2, 0, [](R r, A a) { r = Variant::FromByte(ElementType(Zs(a, 0), L(a, 1))); }},
    {"ByteToCharLen", 2, 0, [](R r, A a) { r = Variant(UnitsToChars(S(a, 0), L(a, 1))); }},
    {"CharToByteLen", 2, 0, [](R r, A a) { r = Variant(CharsToUnits(S(a, 0), L(a, 1))); }},
    {"ByteToCharIndex", 2, 0,
     [](R r, A a) {
         const QString s = S(a, 0);
         const qint64 i = L(a, 1);
         // Positions count from 1, and those outside the text give 0. Both halves of a surrogate
         // pair give the same character: for an A followed by a pair, positions 2 and 3 both give
         // 2.
         r = Variant(i < 1 || i > s.size() ? 0 : UnitsToChars(s, i));
     }},
    {"CharToByteIndex", 2, 0,
     [](R r, A a) {
         const QString s = S(a, 0);
         const qint64 i = L(a, 1);
         // The units of the i - 1 characters before it, plus 1, give where character i starts. In
         // A, a surrogate pair and B, character 3 starts at 3 + 1 = 4.
         r = Variant(i < 1 || i > UnitsToChars(s, s.size()) ? 0 : CharsToUnits(s, i - 1) + 1);
     }},
    {"IsPathDelimiter", 2, 0, [](R r, A a) { r = Variant(IsDelimiterAt(QStringLiteral("\\/"), S(a, 0), L(a, 1))); }},
    {"IsDelimiter", 3, 0, [](R r, A a) { r = Variant(IsDelimiterAt(S(a, 0), S(a, 1), L(a, 2))); }},
    {"LastDelimiter", 2, 0, [](R r, A a) { r = Variant(LastDelimiter(S(a, 0), S(a, 1))); }},
    {"AnsiCompareFileName", 2, 0, [](R r, A a) { r = Variant(platform::AnsiCompareStr(S(a, 0), S(a, 1))); }},
    {"AnsiLowerCaseFileName", 1, 0, [](R r, A a) { r = T(platform::AnsiLowerCase(S(a, 0))); }},
    {"AnsiUpperCaseFileName", 1, 0, [](R r, A a) { r = T(platform::AnsiUpperCase(S(a, 0))); }},
    {"AnsiPos", 2, 0, [](R r, A a) { r = Variant(int(S(a, 1).indexOf(S(a, 0))) + 1); }},
    {"AnsiStrPos", 2, 0,
     [](R r, A a) { r = T(Zs(a, 1).isEmpty() ? QString() : From(Zs(a, 0), Zs(a, 0).indexOf(Zs(a, 1)))); }},
    {"AnsiStrRScan", 2, 0, [](R r, A a) { r = T(From(Zs(a, 0), Zs(a, 0).lastIndexOf(C(a, 1)))); }},
    {"AnsiStrScan", 2, 0, [](R r, A a) { r = T(From(Zs(a, 0), Zs(a, 0).indexOf(C(a, 1)))); }},
    {"LoadPackage", 1, 0, [](R, A) { Refuse("LoadPackage"); }},
    {"UnloadPackage", 1, 0, [](R, A) { Refuse("UnloadPackage"); }},
    {"RaiseLastWin32Error", 0, 0, [](R, A) { RaiseOSError(errno); }},
    {"Win32Check", 1, 0,
     [](R r, A a) {
         if (!B(a, 0))
             RaiseOSError(errno);
         r = Variant(true);
     }},
};

// Values of the file-mode and attribute constants; faAnyFile is a 16-bit one.
const struct {
    const char* name;
    // Eight signed bits hold at most 127. faAnyFile is 0x1FF, or 511, so it is registered
    // separately as a Word.
    qint8 value;
} kConstants[] = {
    {"fmOpenRead", 0},         {"fmOpenWrite", 1},         {"fmOpenReadWrite", 2},
    {"fmShareCompat", 0},      {"fmShareExclusive", 0x10}, {"fmShareDenyWrite", 0x20},
    {"fmShareDenyRead", 0x30}, {"fmShareDenyNone", 0x40},  {"faReadOnly", 1},
    {"faHidden", 2},           {"faSysFile", 4},           {"faDirectory", 0x10},
    {"faArchive", 0x20},
};

} // namespace

void ZsSetResourceStringLookup(std::function<QString(int)> lookup)
{
    // Replaces the lookup set before. Passing an empty function removes it, and resource texts
    // then read as "".
    ResourceLookup() = std::move(lookup);
}

QString ZsResourceString(int ident)
{
    // Serves LoadStr and the exception constructors that take a resource number. Without a lookup
    // they get an empty text and no error.
    return ResourceLookup() ? ResourceLookup()(ident) : QString();
}

void ZsSetTemplateFolder(const QString& folder)
{
    // One folder is shared by the whole program. Names are resolved at each call, so a change
    // affects later calls but not files already open.
    TemplateFolder() = folder;
}

const QString& ZsTemplateFolder()
{
    // Returns a reference to the stored text itself, so it shows later changes; a caller that
    // needs the present value must copy it.
    return TemplateFolder();
}

QString ZsScriptFilePath(const QString& fileName)
{
    // File handlers use this one function to turn a script's name into a path, so a change to the
    // rules takes effect for all of them. It can raise EFOpenError, which ZsExistingScriptFile
    // catches.
    return platform::ScriptFilePath(TemplateFolder(), fileName);
}

QString ZsExistingScriptFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    QString path;
    // Turns a name that cannot be resolved into "", the same answer as for a missing file. Callers
    // can test for an empty result without handling the exception.
    try {
        path = ZsScriptFilePath(fileName);
    } catch (const platform::EFOpenError&) {
        return {};
    }
    return QFileInfo(path).isFile() ? path : QString();
}

void ZsCloseScriptFiles()
{
    // Destroys every open file and listing, so numbers a script still holds become unknown. The
    // counters are not reset, which keeps an old number from matching the next file opened.
    Files().CloseAll();
    Searches().clear();
}

void ZsRegisterSysUtilsAdapter(TZsInterpreterAdapter& a)
{
    for (const char* name : kExceptionClasses) {
        const QString className = QString::fromLatin1(name);
        const platform::TClassInfo& info = ZsExceptionClassInfo(className);
        a.AddClass(kUnit, info, className);
        // Only Exception gets constructors and properties here; the other classes are registered
        // by name alone.
        if (className != QLatin1String("Exception"))
            continue;
        // The zero entries, one for each argument, mark them all as passed by value.
        for (const Member& m : kExceptionMembers)
            a.AddGet(info, QString::fromLatin1(m.name), m.get, m.count, TZsParamTypes(size_t(m.count), 0), 0);
        // The getters for HelpContext and Message come from the member table; the setters are
        // added here to make both properties writable.
        a.AddSet(info, QStringLiteral("HelpContext"),
                 [](const Variant& v, A args) { Self(args).SetHelpContext(v.AsInteger()); }, 0, {});
        a.AddSet(info, QStringLiteral("Message"),
                 [](const Variant& v, A args) { Self(args).SetMessage(platform::VarToStr(v)); }, 0, {});
    }
    for (const Function& f : kFunctions) {
        TZsParamTypes types(size_t(f.count), 0);
        // Turns the bit mask into one entry for each argument. FindFirst has 0b100, so types[2],
        // its search record, becomes a var parameter. The unsigned shift limits the mask to 32
        // arguments.
        for (int i = 0; i < f.count; ++i)
            if (f.vars & (1u << i))
                types[size_t(i)] = ztfVarParam;
        a.AddFunction(kUnit, QString::fromLatin1(f.name), f.call, f.count, types, 0);
    }
    for (const auto& c : kConstants)
        a.AddConst(kUnit, QString::fromLatin1(c.name), Variant::FromShortInt(c.value));
    a.AddConst(kUnit, QStringLiteral("faAnyFile"), Variant::FromWord(0x1FF));
    // The offsets here must match those FindFirst, FindNext and FindClose use on the record.
    // Fields lie 4 bytes apart, and the last one, at 20, ends at the declared size of 24.
    a.AddRec(kUnit, QStringLiteral("TSearchRec"), kSearchRecSize,
             {ZsMakeRecField(QStringLiteral("Time"), 0, platform::varInteger),
              ZsMakeRecField(QStringLiteral("Size"), 4, platform::varInteger),
              ZsMakeRecField(QStringLiteral("Attr"), 8, platform::varInteger),
              ZsMakeRecField(QStringLiteral("Name"), 12, platform::varString),
              ZsMakeRecField(QStringLiteral("ExcludeAttr"), 16, platform::varInteger),
              ZsMakeRecField(QStringLiteral("FindHandle"), 20, platform::varInteger)});
}

} // namespace zivurozuzidev
