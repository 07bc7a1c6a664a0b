/*
 * Keeps a list of text lines in one of two storages, a single string held in place or a vector of
 * entries with objects, and converts between 8-bit text and UTF-16. The flag one_ tells which
 * member of the union lines_ is alive, so code that touches lines_ checks it first; KeepOne, Spill
 * and Clear change the live member. The loaders turn bytes into one UTF-16 text for SetText, which
 * empties the list and adds line after line through InsertObject. The free functions choose a code
 * page by character set, convert with it, and open a help file.
 */
#include "vizadivive/model/texts/wide_strings.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/component_stream.h"
#include "platform/runtime/exceptions.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/texts/resources.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <new>

namespace vizadivive {

// TLines has an empty destructor, so the live member must be destroyed here by hand, picked by
// one_; running the other member's destructor would be undefined behaviour.
TfrxWideStrings::~TfrxWideStrings()
{
    if (one_)
        lines_.one.~QString();
    else
        lines_.items.~vector();
}

void TfrxWideStrings::KeepOne(QString line)
{
    // A string already in place is simply assigned. Otherwise the vector's lifetime must end
    // before placement new builds the string in the same memory; entries still in it would be
    // lost, so InsertObject comes here only with an empty list or a line already in place.
    if (one_) {
        lines_.one = std::move(line);
        return;
    }
    lines_.items.~vector();
    new (&lines_.one) QString(std::move(line));
    one_ = true;
}

void TfrxWideStrings::Spill()
{
    if (!one_)
        return;
    // The entry is built in a separate vector while the string is still alive, because push_back
    // allocates and may throw. After the string is destroyed only a vector move follows, which
    // cannot throw, so one_ and the live member always agree.
    std::vector<Entry> items;
    items.push_back(Entry{lines_.one, nullptr});
    lines_.one.~QString();
    new (&lines_.items) std::vector<Entry>(std::move(items));
    one_ = false;
}

platform::TObject* TfrxWideStrings::Objects(int index) const
{
    // The test of one_ comes first: a line kept in place has no object, and items may not be read
    // while the string is alive.
    return !one_ && index >= 0 && index < Count() ? lines_.items[static_cast<size_t>(index)].object : nullptr;
}

void TfrxWideStrings::SetObjects(int index, platform::TObject* object)
{
    // Clearing the object of a line kept in place changes nothing, so it returns before Spill
    // would move the line to a vector for no gain.
    if (index < 0 || index >= Count() || (one_ && object == nullptr))
        return;
    Spill();
    lines_.items[static_cast<size_t>(index)].object = object;
}

QString TfrxWideStrings::Get(int index) const
{
    if (index < 0 || index >= Count())
        return QString();
    return one_ ? lines_.one : lines_.items[static_cast<size_t>(index)].string;
}

bool TfrxWideStrings::Holds(QChar c) const
{
    if (one_)
        return lines_.one.contains(c);
    for (const Entry& entry : lines_.items)
        if (entry.string.contains(c))
            return true;
    return false;
}

void TfrxWideStrings::InsertObject(int index, const QString& s, platform::TObject* object)
{
    // The first line, or the only one replaced, without an object.
    if (index == 0 && object == nullptr && (one_ || lines_.items.empty())) {
        KeepOne(s);
        return;
    }
    if (index >= 0 && index < Count()) {
        Spill();
        Entry& entry = lines_.items[static_cast<size_t>(index)];
        entry.string = s;
        // A null object leaves the old one attached, so Insert and SetStrings change the text
        // only.
        if (object)
            entry.object = object;
    } else if (index == Count()) {
        // With "a" kept in place, adding "b" at index 1 first spills "a" into entry 0, then pushes
        // "b" as entry 1.
        Spill();
        lines_.items.push_back(Entry{s, object});
    } else {
        throw platform::Exception(QStringLiteral("Wide String Out of Bounds"));
    }
}

void TfrxWideStrings::Delete(int index)
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    // The only valid index here is 0, so removing that line empties the list.
    if (one_) {
        Clear();
        return;
    }
    lines_.items.erase(lines_.items.begin() + index);
}

void TfrxWideStrings::Clear()
{
    if (!one_) {
        lines_.items.clear();
        return;
    }
    // An empty list is stored as an empty vector, since one_ means exactly one line; Count relies
    // on that.
    lines_.one.~QString();
    new (&lines_.items) std::vector<Entry>();
    one_ = false;
}

void TfrxWideStrings::Exchange(int index1, int index2)
{
    if (index1 < 0 || index1 >= Count())
        ListIndexError(index1);
    if (index2 < 0 || index2 >= Count())
        ListIndexError(index2);
    // A single line is exchanged with itself.
    if (one_)
        return;
    // Whole entries are swapped, so each object moves along with its line.
    std::swap(lines_.items[static_cast<size_t>(index1)], lines_.items[static_cast<size_t>(index2)]);
}

// Searches from the front, so among equal lines the lowest index is returned, and -1 when none
// matches.
int TfrxWideStrings::IndexOf(const QString& s) const
{
    if (one_)
        return lines_.one == s ? 0 : -1;
    for (size_t i = 0; i < lines_.items.size(); ++i)
        if (lines_.items[i].string == s)
            return static_cast<int>(i);
    return -1;
}

// Each turn takes the characters up to a break, adds them as a line and steps over that break:
// "a\r\n\r\nb" gives "a", an empty line and "b". An empty text leaves the list empty.
void TfrxWideStrings::SetText(const QString& text)
{
    Clear();
    constexpr char16_t lineSeparator = 0x2028;
    const qsizetype n = text.size();
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
    qsizetype i = 0;
    // A NUL ends the current line but is not stepped over below, so this test stops the loop there
    // and the rest of the text is dropped.
    while (i < n && chars[i] != 0) {
        const qsizetype start = i;
        while (i < n) {
            const char16_t c = chars[i];
            if (c == 0 || c == u'\r' || c == u'\n' || c == lineSeparator)
                break;
            ++i;
        }
        // A text of one line without a break is kept as it came.
        InsertObject(Count(), start == 0 && i == n ? text : text.mid(start, i - start), nullptr);
        // The order of these three tests decides what counts as one break. CR LF is one, but LF CR
        // is two, so "a\n\rb" gives "a", an empty line and "b".
        if (i < n && chars[i] == u'\r')
            ++i;
        if (i < n && chars[i] == u'\n')
            ++i;
        if (i < n && chars[i] == lineSeparator)
            ++i;
    }
}

void TfrxWideStrings::LoadFromStream(platform::TStream& stream)
{
    const QByteArray bytes = stream.ReadAll();
    // The bytes are compared as unsigned, because where char is signed 0xFF would read as -1 and
    // never match.
    if (bytes.size() > 2 && static_cast<uchar>(bytes.at(0)) == 0xFF && static_cast<uchar>(bytes.at(1)) == 0xFE) {
        const QByteArray body = bytes.mid(2);
        // The division drops an odd last byte: a body of 5 bytes gives 2 characters.
        SetText(QString::fromUtf16(reinterpret_cast<const char16_t*>(body.constData()), body.size() / 2));
    } else {
        SetText(platform::CodePageToUnicode(bytes, platform::CP_ACP));
    }
}

void TfrxWideStrings::LoadFromFile(const QString& fileName)
{
    platform::TFileStream stream(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    LoadFromStream(stream);
}

void TfrxWideStrings::LoadFromWStream(platform::TStream& stream)
{
    const QByteArray bytes = stream.ReadAll();
    SetText(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2));
}

void TfrxWideStrings::SaveToStream(platform::TStream& stream) const
{
    const QString text = Text();
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    // Each character is split by hand, low byte first, so the output does not depend on the
    // machine's byte order: U+0416 is written as 16 04.
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    stream.WriteBuffer(bytes);
}

const platform::TClassInfo& TfrxWideStrings::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxWideStrings"), platform::TStrings::StaticClassInfo(), {});
    return info;
}

void TfrxWideStrings::SaveToFile(const QString& fileName) const
{
    platform::TFileStream stream(fileName, platform::fmCreate);
    SaveToStream(stream);
}

void TfrxWideStrings::DefineProperties(platform::TFiler& filer)
{
    // Makes the reader for one stored list. It clears the lines already held before adding the
    // stored ones, so it replaces rather than appends. The returned function captures this and
    // must not outlive the list.
    const auto reader = [this](bool utf8) {
        return [this, utf8](platform::TReader& reader) {
            reader.ReadListBegin();
            Clear();
            // The "UTF8" list keeps UTF-8 bytes in 8-bit strings: they are taken
            // as stored, since a detour through the ANSI code page loses text.
            while (!reader.EndOfList())
                Add(utf8 ? QString::fromUtf8(reader.ReadStringBytes()) : reader.ReadString());
            reader.ReadListEnd();
        };
    };
    // The first two lists get this empty writer and can only be read; new data goes out under the
    // third name.
    const platform::TFiler::WriterProc none;
    filer.DefineProperty(QStringLiteral("Strings"), reader(false), none, false);
    filer.DefineProperty(QStringLiteral("UTF8"), reader(true), none, false);
    // In spite of its name this list holds no UTF-8 bytes: its lines pass through WriteString and
    // ReadString as QString, so it shares the plain reader.
    filer.DefineProperty(
        QStringLiteral("UTF8W"), reader(false),
        [this](platform::TWriter& writer) {
            writer.WriteListBegin();
            for (int i = 0; i < Count(); ++i)
                writer.WriteString(Get(i));
            writer.WriteListEnd();
        },
        Count() > 0);
}

int frxCharsetToCodePage(int charset)
{
    switch (charset) {
    case platform::DEFAULT_CHARSET: return platform::AnsiCodePage();
    case platform::MAC_CHARSET: return platform::CP_MACCP;
    case platform::OEM_CHARSET: return platform::CP_OEMCP;
    default: return platform::CharsetToCodePage(charset);
    }
}

// A code page other than 0 wins over the character set. Only EConvertError is caught, and the
// caller cannot tell a failed conversion from empty input.
QString frxAnsiToWide(const QByteArray& s, int charset, int codePage)
{
    try {
        return platform::CodePageToUnicode(s, codePage == 0 ? frxCharsetToCodePage(charset) : codePage);
    } catch (const platform::EConvertError&) {
        return {};
    }
}

QByteArray frxWideToAnsi(const QString& s, int charset, int codePage)
{
    try {
        return platform::UnicodeToCodePage(s, codePage == 0 ? frxCharsetToCodePage(charset) : codePage);
    } catch (const platform::EConvertError&) {
        return {};
    }
}

// Goes through UTF-16, and unlike the two conversions above catches nothing, so a conversion error
// reaches the caller.
QByteArray frxOemToAnsi(const QByteArray& s)
{
    return platform::UnicodeToCodePage(platform::CodePageToUnicode(s, platform::CP_OEMCP), platform::CP_ACP);
}

// Character sets without a case of their own, the default one among them, get the same 2052 as
// GB2312.
int frxLocaleOfCharset(int charset)
{
    switch (charset) {
    case platform::SHIFTJIS_CHARSET: return 1041;
    case platform::HANGEUL_CHARSET: return 1042;
    case platform::JOHAB_CHARSET: return 2066;
    case platform::GB2312_CHARSET: return 2052;
    case platform::CHINESEBIG5_CHARSET: return 3076;
    case platform::GREEK_CHARSET: return 1032;
    case platform::TURKISH_CHARSET: return 1055;
    case platform::VIETNAMESE_CHARSET: return 1066;
    case platform::HEBREW_CHARSET: return 1037;
    case platform::ARABIC_CHARSET: return 13313;
    case platform::BALTIC_CHARSET: return 1061;
    case platform::RUSSIAN_CHARSET: return 1049;
    case platform::THAI_CHARSET: return 1054;
    case platform::EASTEUROPE_CHARSET: return 1029;
    default:
        // The process keeps one fixed locale, the Chinese one the templates
        // were made under, in place of the calling thread's.
        return 2052;
    }
}

void frxShowHelpTopic(QWidget* /*window*/, const QString& path)
{
    // Keeps what stands before the first "::/": "help.chm::/intro.htm" gives "help.chm", and a
    // path without that mark is used whole.
    const QString file = path.section(QLatin1String("::/"), 0, 0);
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        return;
    }
    // No help is installed beside the program: F1 says so instead of doing nothing.
    frxModelPrompts().ErrorMessage(frxResources().Get(QStringLiteral("clHelpFileMissing"))
                                   + QDir::toNativeSeparators(file));
}

} // namespace vizadivive
