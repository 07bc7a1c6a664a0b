#include "vizadivive/model/xml/xml_document.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/down_cast.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/vector_state.h"
#include "vizadivive/model/texts/utils.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

namespace vizadivive {

namespace {

constexpr int BlockSize = 4096;

// The characters written as references, NUL, LF, CR, '"', '&', '<' and '>',
// as bits of one mask: all are below 64.
constexpr quint64 EscapedCharacters = (quint64(1) << 0) | (quint64(1) << 10) | (quint64(1) << 13) | (quint64(1) << '"')
    | (quint64(1) << '&') | (quint64(1) << '<') | (quint64(1) << '>');

bool NeedsEscape(char16_t c)
{
    return c < 64 && ((EscapedCharacters >> c) & 1) != 0;
}

// The reference of a character NeedsEscape picks.
std::u16string_view EscapeOf(char16_t c)
{
    switch (c) {
    case 0: return u"&#0;";
    case 10: return u"&#10;";
    case 13: return u"&#13;";
    case '"': return u"&#34;";
    case '&': return u"&#38;";
    case '<': return u"&#60;";
    default: return u"&#62;";
    }
}

// 8-bit text in the ANSI code page. Names and most attribute texts are
// plain ASCII, which every ANSI code page reads alike; such text skips the
// code-page converter, which costs more than the rest of reading a tag.
QString AnsiToText(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<uchar>(c) >= 0x80)
            return platform::CodePageToUnicode(bytes.toByteArray(), platform::CP_ACP);
    return QString::fromLatin1(bytes);
}

// Appends text to out, ASCII written straight into it; the first other
// character sends the rest through the encoder.
// Two plain loops, which the compiler turns into vector code.
bool IsAscii(QStringView text)
{
    const char16_t* from = text.utf16();
    char16_t all = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        all |= from[i];
    return all < 0x80;
}

// ASCII text as its bytes at to; the end of what was written.
char* PutAscii(char* to, QStringView text)
{
    const char16_t* from = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        to[i] = static_cast<char>(from[i]);
    return to + text.size();
}

// PutAscii for text not checked yet: all collects every character, so that
// all < 0x80 tells afterwards that the bytes are the text.
char* PutIfAscii(char* to, QStringView text, char16_t& all)
{
    const char16_t* from = text.utf16();
    char16_t bits = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        bits |= from[i];
        to[i] = static_cast<char>(from[i]);
    }
    all |= bits;
    return to + text.size();
}

template <typename Encode>
void AppendText(QByteArray& out, QStringView text, Encode encode)
{
    if (!IsAscii(text)) {
        out += encode(text.toString());
        return;
    }
    const qsizetype start = out.size();
    out.resize(start + text.size());
    PutAscii(out.data() + start, text);
}

void AppendUtf8(QByteArray& out, QStringView text)
{
    AppendText(out, text, [](const QString& rest) { return rest.toUtf8(); });
}

void AppendAnsi(QByteArray& out, QStringView text)
{
    AppendText(out, text, [](const QString& rest) { return platform::UnicodeToCodePage(rest, platform::CP_ACP); });
}

// The number of a character reference: decimal, or hexadecimal after "$",
// as the platform's integer conversion reads it. Anything else is malformed.
char32_t ReferenceCode(QStringView digits)
{
    int base = 10;
    if (digits.startsWith(QLatin1Char('$'))) {
        base = 16;
        digits = digits.mid(1);
    }
    if (digits.isEmpty() || digits.size() > 8)
        throw TfrxInvalidXMLException();
    char32_t code = 0;
    for (QChar c : digits) {
        const int d = c.unicode() >= u'0' && c.unicode() <= u'9' ? c.unicode() - '0'
            : base == 16 && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')
            ? c.toLower().unicode() - 'a' + 10
            : -1;
        if (d < 0)
            throw TfrxInvalidXMLException();
        code = code * base + static_cast<char32_t>(d);
    }
    if (code > 0x10FFFF)
        throw TfrxInvalidXMLException();
    return code;
}

// The unloadable marker ld="0", its letters in either case, found with or
// without the blank in front of it: older writers put it straight after the
// last attribute's quote.
int FindUnloadMarker(QStringView text, int& length)
{
    constexpr int MarkerSize = 6;
    const qsizetype n = text.size();
    for (qsizetype equals = 2; equals + 3 < n; ++equals) {
        if (text[equals] != u'=' || text[equals + 1] != u'"' || text[equals + 2] != u'0' || text[equals + 3] != u'"')
            continue;
        const qsizetype i = equals - 2;
        if ((text[i] != u'l' && text[i] != u'L') || (text[i + 1] != u'd' && text[i + 1] != u'D'))
            continue;
        if (i == 0 || text[i - 1] == u'"') {
            length = MarkerSize;
            return static_cast<int>(i);
        }
        if (text[i - 1] == u' ') {
            length = MarkerSize + 1;
            return static_cast<int>(i - 1);
        }
    }
    return -1;
}

} // namespace

QString frxEscapeXMLText(const QString& s)
{
    // Most texts need no escape: they are handed back shared.
    const char16_t* text = QStringView(s).utf16();
    if (!s.isNull() && std::none_of(text, text + s.size(), [](char16_t c) { return NeedsEscape(c); }))
        return s;
    std::u16string result;
    result.reserve(static_cast<size_t>(s.size()) + 16);
    frxAppendEscapedXMLText(result, s);
    return QString::fromUtf16(result.data(), static_cast<qsizetype>(result.size()));
}

void frxAppendEscapedXMLText(std::u16string& out, QStringView s)
{
    frxAppendEscapedXMLText(out, s, s.size() >= 32);
}

void frxAppendEscapedXMLText(std::u16string& out, QStringView s, bool nulAsBlank)
{
    const char16_t* text = s.utf16();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype plain = i;
        while (plain < n && !NeedsEscape(text[plain]))
            ++plain;
        out.append(text + i, static_cast<size_t>(plain - i));
        if (plain == n)
            return;
        i = plain;
        const char16_t c = text[i];
        if (c == u'&' && s.sliced(i).startsWith(u"&quot;")) {
            out += u"&#34;";
            i += 6;
            continue;
        }
        if (c == 0 && nulAsBlank)
            out += u' ';
        else
            out += EscapeOf(c);
        ++i;
    }
}

QString frxUnescapeXMLText(const QString& s)
{
    if (!s.contains(QLatin1Char('&')))
        return s;
    return frxUnescapeXMLText(QStringView(s));
}

QString frxUnescapeXMLText(QStringView s)
{
    static const struct {
        QLatin1String name;
        QChar c;
    } names[] = {
        {QLatin1String("quot;"), QLatin1Char('"')},
        {QLatin1String("amp;"), QLatin1Char('&')},
        {QLatin1String("lt;"), QLatin1Char('<')},
        {QLatin1String("gt;"), QLatin1Char('>')},
    };
    const char16_t* text = s.utf16();
    const qsizetype n = s.size();
    // Plain searches: the view's own set up a string search for one character.
    auto find = [&](char16_t c, qsizetype from) {
        const char16_t* at = std::find(text + from, text + n, c);
        return at == text + n ? qsizetype(-1) : qsizetype(at - text);
    };
    qsizetype amp = find(u'&', 0);
    if (amp < 0)
        return s.toString();
    // One pass into a new text, which is never longer than the escaped one:
    // a reference is longer than the one or two characters it stands for.
    // Scanning goes on after each produced character, as it would in place.
    QString result(n, Qt::Uninitialized);
    char16_t* const first = reinterpret_cast<char16_t*>(result.data());
    char16_t* out = first;
    auto copy = [&](qsizetype from, qsizetype to) { out = std::copy(text + from, text + to, out); };
    qsizetype done = 0;
    // The last character never starts a reference.
    while (amp >= 0 && amp + 1 < n) {
        copy(done, amp);
        done = amp;
        if (n - amp - 1 >= 3 && text[amp + 1] == u'#') {
            const qsizetype semicolon = find(u';', amp + 2);
            if (semicolon < 0)
                break;
            const char32_t code = ReferenceCode(s.sliced(amp + 2, semicolon - amp - 2));
            if (QChar::requiresSurrogates(code)) {
                *out++ = QChar::highSurrogate(code);
                *out++ = QChar::lowSurrogate(code);
            } else {
                *out++ = static_cast<char16_t>(code);
            }
            done = semicolon + 1;
        } else {
            for (const auto& entry : names) {
                if (s.sliced(amp + 1).startsWith(entry.name)) {
                    *out++ = entry.c.unicode();
                    done = amp + 1 + entry.name.size();
                    break;
                }
            }
            if (done == amp) {
                *out++ = u'&';
                done = amp + 1;
            }
        }
        amp = find(u'&', done);
    }
    copy(done, n);
    result.truncate(out - first);
    return result;
}

QString frxValueToXMLText(const platform::Variant& value)
{
    switch (value.VarType()) {
    case platform::varSmallint:
    case platform::varInteger:
    case platform::varByte: return QString::number(value.AsInt64());
    case platform::varSingle:
    case platform::varDouble:
    case platform::varCurrency: return platform::FloatToStr(value.AsDouble());
    case platform::varDate: return platform::DateToStr(value.AsDateTime());
    case platform::varString:
    case platform::varOleStr:
    case platform::varUString: return frxEscapeXMLText(value.AsString());
    case platform::varBoolean: return value.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    default: return {};
    }
}

// ---------------------------------------------------------------- TfrxXMLItem

TfrxXMLItem::~TfrxXMLItem()
{
    Clear();
}

void TfrxXMLItem::Clear()
{
    ClearChildren();
    if (unloadable_)
        loaded_ = false;
}

TfrxXMLItem* TfrxXMLItem::Add()
{
    return Append(std::make_unique<TfrxXMLItem>());
}

TfrxXMLItem* TfrxXMLItem::Add(const QString& name)
{
    TfrxXMLItem* item = Add();
    item->name_ = name;
    return item;
}

void TfrxXMLItem::AddItem(TfrxXMLItem* item)
{
    std::unique_ptr<TfrxXMLItem> owned =
        item->parent_ ? item->parent_->Take(item->parent_->IndexOf(item)) : std::unique_ptr<TfrxXMLItem>(item);
    Append(std::move(owned));
}

void TfrxXMLItem::InsertItem(int index, TfrxXMLItem* item)
{
    AddItem(item);
    Insert(index, Take(Count() - 1));
}

QByteArray TfrxXMLItem::OldFormatProp(const QString& name) const
{
    // The delimiters are ASCII below 0x40, never the trailing byte of a
    // double-byte character, so the search works on the bytes as on text.
    const QByteArray haystack = ' ' + oldFormatText_.toUpper();
    const QByteArray needle = ' ' + name.toLatin1().toUpper() + "=\"";
    const qsizetype start = haystack.indexOf(needle);
    if (start < 0)
        return {};
    const qsizetype valueStart = start + needle.size() - 1;
    qsizetype valueEnd = oldFormatText_.indexOf('"', valueStart);
    if (valueEnd < 0)
        valueEnd = oldFormatText_.size();
    return oldFormatText_.mid(valueStart, valueEnd - valueStart);
}

QString frxOldFormatUtf8Text(const QString& bytes)
{
    QByteArray utf8;
    utf8.reserve(bytes.size());
    for (const QChar c : bytes) {
        if (c.unicode() < 0x100)
            utf8.append(char(c.unicode()));
        else
            utf8.append(QString(c).toUtf8());
    }
    return QString::fromUtf8(utf8);
}

namespace {

// The value starting at start, up to its closing quote or, without one, to
// the end of the text.
QStringView ValueFrom(QStringView text, qsizetype start)
{
    const QStringView value = text.sliced(start);
    return value.first(std::find(value.begin(), value.end(), u'"') - value.begin());
}

} // namespace

QString TfrxXMLItem::GetProp(const QString& name) const
{
    const int start = AttributeStart(name);
    if (start < 0)
        return {};
    return frxUnescapeXMLText(ValueFrom(text_, start + name.size() + 2));
}

QStringView TfrxXMLItem::EscapedProp(const QString& name) const
{
    const int start = AttributeStart(name);
    if (start < 0)
        return {};
    return ValueFrom(text_, start + name.size() + 2);
}

void TfrxXMLItem::SetProp(const QString& name, const QString& value)
{
    SetEscapedAttribute(name, frxEscapeXMLText(value));
}

void TfrxXMLItem::DeleteProp(const QString& name)
{
    if (!PropExists(name))
        return;
    SetProp(name, QString());
    const int at = AttributeStart(name);
    text_.remove(at, name.size() + 3 + 1);
}

// ---------------------------------------------------------------- TfrxXMLReader

TfrxXMLReader::TfrxXMLReader(platform::TStream& stream)
    : buffer_(BlockSize, '\0'), position_(stream.Position()), size_(stream.Size()), stream_(stream)
{
}

TfrxXMLReader::~TfrxXMLReader()
{
    stream_.SetPosition(position_);
}

void TfrxXMLReader::SetPosition(qint64 position)
{
    position_ = position;
    stream_.SetPosition(position);
    bufPos_ = 0;
    bufEnd_ = 0;
}

void TfrxXMLReader::RaiseException()
{
    throw TfrxInvalidXMLException();
}

void TfrxXMLReader::FillBuffer()
{
    const qint64 wanted = std::min<qint64>(BlockSize, size_ - position_);
    bufEnd_ = wanted > 0 ? static_cast<int>(stream_.Read(buffer_.data(), wanted)) : 0;
    bufPos_ = 0;
}

void TfrxXMLReader::ReadTag(QString& name, QString& text, QByteArray* bytes)
{
    platform::ClearUpperVectorState();
    enum class State { Outside, InTag, Comment } state = State::Outside;
    tag_.clear();
    int hyphens = 0;
    // The tag is known not to be a comment: it is read in one piece at once.
    bool plain = false;
    name.clear();
    text.clear();
    while (position_ < size_) {
        if (bufPos_ >= bufEnd_) {
            FillBuffer();
            // The stream is shorter than it said it was.
            if (bufEnd_ <= 0)
                break;
        }
        const char* from = buffer_.constData() + bufPos_;
        const qsizetype available = bufEnd_ - bufPos_;
        auto consume = [this](qsizetype count) {
            bufPos_ += static_cast<int>(count);
            position_ += count;
        };
        if (state == State::Outside) {
            const auto* open = static_cast<const char*>(std::memchr(from, '<', static_cast<size_t>(available)));
            if (open == nullptr) {
                consume(available);
                continue;
            }
            consume(open - from + 1);
            state = State::InTag;
            plain = bufEnd_ - bufPos_ >= 3 && std::memcmp(open + 1, "!--", 3) != 0;
            continue;
        }
        if (state == State::InTag && (plain || tag_.size() >= 3)) {
            // The tag's text up to its '>' in one piece; a '<' before it is malformed.
            const auto* close = static_cast<const char*>(std::memchr(from, '>', static_cast<size_t>(available)));
            const qsizetype length = close != nullptr ? close - from : available;
            const auto* open = static_cast<const char*>(std::memchr(from, '<', static_cast<size_t>(length)));
            if (open != nullptr) {
                consume(open - from + 1);
                RaiseException();
            }
            tag_.append(from, static_cast<size_t>(length));
            if (close == nullptr) {
                consume(length);
                continue;
            }
            consume(length + 1);
            FinishTag(name, text, bytes);
            return;
        }
        const char c = *from;
        consume(1);
        if (state == State::InTag) {
            if (c == '<')
                RaiseException();
            if (c == '>') {
                FinishTag(name, text, bytes);
                return;
            }
            tag_.push_back(c);
            if (tag_ == "!--") {
                tag_.clear();
                hyphens = 0;
                state = State::Comment;
            }
        } else if (c == '>' && hyphens == 2) {
            state = State::Outside;
        } else if (c == '-' && hyphens < 2) {
            ++hyphens;
        } else {
            hyphens = 0;
        }
    }
    if (state == State::InTag)
        RaiseException();
}

void TfrxXMLReader::FinishTag(QString& name, QString& text, QByteArray* bytes)
{
    std::string_view tag = tag_;
    if (!tag.empty() && tag.back() == ' ')
        tag.remove_suffix(1);
    const size_t blank = tag.find(' ');
    const std::string_view nameBytes = tag.substr(0, blank);
    // Elements come in runs of one class: their names share one text.
    if (nameBytes != std::string_view(lastTagName_.constData(), static_cast<size_t>(lastTagName_.size()))) {
        lastTagName_ = QByteArray(nameBytes.data(), static_cast<qsizetype>(nameBytes.size()));
        lastTagNameText_ = AnsiToText(lastTagName_);
    }
    name = lastTagNameText_;
    textSlash_ = false;
    slashCut_ = false;
    if (blank == std::string_view::npos)
        return;
    std::string_view rest = tag.substr(blank + 1);
    if (oldFormat_) {
        // What a code page makes of a cut-off character before a '/' is the
        // converter's business: the '/' is looked for in the decoded text.
        const QByteArrayView restBytes(rest.data(), static_cast<qsizetype>(rest.size()));
        text = AnsiToText(restBytes);
        if (bytes != nullptr)
            *bytes = restBytes.toByteArray();
        textSlash_ = text.endsWith(QLatin1Char('/'));
        return;
    }
    // In UTF-8 a '/' byte is always the character '/': it is left out of the
    // decoding and told apart.
    textSlash_ = !rest.empty() && rest.back() == '/';
    slashCut_ = textSlash_;
    if (textSlash_)
        rest.remove_suffix(1);
    if (!decodeText_)
        return;
    const qsizetype size = static_cast<qsizetype>(rest.size());
    // Two plain loops, which the compiler turns into vector code.
    uchar all = 0;
    for (const char c : rest)
        all |= static_cast<uchar>(c);
    if (all >= 0x80) {
        text = QString::fromUtf8(QByteArrayView(rest.data(), size));
        return;
    }
    // ASCII, the rule, goes into the reader's own text, which the item of
    // the last element read has given back by now: no allocation then.
    if (textBuffer_.isDetached() && textBuffer_.capacity() >= size)
        textBuffer_.resize(size);
    else
        textBuffer_ = QString(size, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(textBuffer_.data());
    for (qsizetype i = 0; i < size; ++i)
        to[i] = static_cast<uchar>(rest[static_cast<size_t>(i)]);
    text = textBuffer_;
}

void TfrxXMLReader::ReadHeader()
{
    QString name;
    QString text;
    ReadTag(name, text);
    if (!name.startsWith(QLatin1String("?xml")))
        RaiseException();
    const qsizetype version = text.indexOf(QLatin1String("version="));
    oldFormat_ = version >= 0 && text.mid(version + 9, 3) == QLatin1String("1.0")
        && !text.contains(QLatin1String("standalone="));
}

void TfrxXMLReader::ReadRootItem(TfrxXMLItem* item, bool readChildren)
{
    ReadElement(item, readChildren, 0);
}

void TfrxXMLReader::CheckRootItem()
{
    // A first tag that is an end tag still names the root element.
    if (!CheckElement(0) && lastName_.isEmpty())
        RaiseException();
}

bool TfrxXMLReader::CheckElement(int depth)
{
    if (TfrxXMLItem::TooDeep(depth, platform::MaxTemplateXmlDepth))
        RaiseException();
    QString name;
    QString text;
    decodeText_ = false;
    const platform::TScopeExit decode([this] { decodeText_ = true; });
    ReadTag(name, text);
    lastName_ = name;
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    ++checkedElements_;
    if (!name.endsWith(QLatin1Char('/')) && !textSlash_)
        SkipBody(name, depth);
    return true;
}

void TfrxXMLReader::SkipBody(const QString& name, int depth)
{
    while (CheckElement(depth + 1)) {
    }
    if (!TfrxXMLItem::EndTagOf(lastName_, name))
        RaiseException();
}

bool TfrxXMLReader::ReadStartTag(TfrxXMLItem* item, int depth, bool& body)
{
    const qint64 start = position_;
    bool maybeMarker = false;
    if (!ReadHead(item, depth, body, maybeMarker))
        return false;
    StripUnloadMarker(item, maybeMarker, true, start);
    return true;
}

bool TfrxXMLReader::ReadHead(TfrxXMLItem* item, int depth, bool& body, bool& maybeMarker)
{
    if (TfrxXMLItem::TooDeep(depth, platform::MaxTemplateXmlDepth))
        RaiseException();
    QString name;
    QString text;
    QByteArray bytes;
    ReadTag(name, text, &bytes);
    // An element read again from its offset keeps what it has; the tag is dropped.
    const bool fresh = item->Name().isEmpty();
    // The marker's characters are ASCII, which every encoding of the tag keeps
    // as they are: a tag without them in its bytes has no marker.
    maybeMarker = !fresh || std::string_view(tag_).find("=\"0\"") != std::string_view::npos;
    lastName_ = name;
    body = false;
    const bool endTag = name.isEmpty() || name.startsWith(QLatin1Char('/'));
    // An end tag, and an element closed by its name, keep the whole text.
    if (endTag || name.endsWith(QLatin1Char('/'))) {
        if (fresh) {
            item->SetName(endTag ? name : name.chopped(1));
            item->SetText(slashCut_ ? text + QLatin1Char('/') : text);
            item->SetOldFormatText(bytes);
        }
        return !endTag;
    }
    if (fresh) {
        item->SetName(name);
        item->SetText(textSlash_ && !slashCut_ ? text.chopped(1) : text);
        item->SetOldFormatText(textSlash_ ? bytes.chopped(1) : bytes);
    }
    body = !textSlash_;
    return true;
}

void TfrxXMLReader::ReadBody(TfrxXMLItem* item, bool readChildren, int depth)
{
    while (true) {
        auto child = std::make_unique<TfrxXMLItem>();
        if (!ReadElement(child.get(), readChildren, depth + 1))
            break;
        item->AddItem(child.release());
    }
    // The stream ended before this element's end tag: a cut-off file, which
    // must fail to load rather than be mistaken for a whole one.
    if (!item->ClosedBy(lastName_))
        RaiseException();
}

bool TfrxXMLReader::ReadElement(TfrxXMLItem* item, bool readChildren, int depth)
{
    const qint64 start = position_;
    bool body = false;
    bool maybeMarker = false;
    if (!ReadHead(item, depth, body, maybeMarker))
        return false;
    if (body)
        ReadBody(item, readChildren, depth);
    StripUnloadMarker(item, maybeMarker, readChildren, start);
    return true;
}

void TfrxXMLReader::StripUnloadMarker(TfrxXMLItem* item, bool maybeMarker, bool readChildren, qint64 start)
{
    int markerLength = 0;
    const int marker = maybeMarker ? FindUnloadMarker(item->Text(), markerLength) : -1;
    if (marker < 0)
        return;
    QString stripped = item->Text();
    stripped.remove(marker, markerLength);
    QByteArray strippedBytes = item->OldFormatText();
    int bytesMarkerLength = 0;
    const int bytesMarker = FindUnloadMarker(QString::fromLatin1(strippedBytes), bytesMarkerLength);
    if (bytesMarker >= 0)
        strippedBytes.remove(bytesMarker, bytesMarkerLength);
    item->SetText(stripped);
    item->SetOldFormatText(strippedBytes);
    if (!readChildren) {
        item->Clear();
        item->SetOffset(start);
        item->SetUnloadable(true);
        item->SetLoaded(false);
    }
}

// ---------------------------------------------------------------- TfrxXMLWriter

TfrxXMLWriter::TfrxXMLWriter(platform::TStream& stream) : stream_(stream) {}

void TfrxXMLWriter::FlushBuffer()
{
    // An empty memory stream takes the buffer itself: copying a whole
    // document would touch every page of it a second time.
    auto* memory = platform::DownCast<platform::TCustomMemoryStream>(&stream_);
    if (memory != nullptr && memory->Size() == 0 && memory->Position() == 0 && !buffer_.isEmpty()) {
        memory->SetBytes(std::exchange(buffer_, QByteArray()));
        memory->Seek(0, platform::soEnd);
        return;
    }
    stream_.WriteBuffer(buffer_);
    // Keeps the buffer's memory for the next block.
    buffer_.resize(0);
}

void TfrxXMLWriter::EndLine()
{
    if (autoIndent_)
        buffer_ += "\r\n";
    if (buffer_.size() > BlockSize && !holdUntilFlush_)
        FlushBuffer();
}

void TfrxXMLWriter::WriteHeader()
{
    buffer_ += "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>";
    EndLine();
}

void TfrxXMLWriter::WriteRootItem(TfrxXMLItem* RootItem)
{
    WriteElement(RootItem, 0);
    FlushBuffer();
}

void TfrxXMLWriter::WriteElementTag(TfrxXMLItem* item, int level)
{
    if (autoIndent_)
        buffer_.append(level, ' ');
    buffer_ += '<';
    AppendAnsi(buffer_, item->Name());
    if (!item->Text().isEmpty() || item->Unloadable()) {
        if (!item->Text().startsWith(QLatin1Char(' ')))
            buffer_ += ' ';
        AppendUtf8(buffer_, item->Text());
        // Behind a blank, where every reader of these files looks for it.
        if (item->Unloadable())
            buffer_ += " ld=\"0\"";
    }
    if (item->Count() > 0) {
        buffer_ += '>';
    } else if (!item->Value().isEmpty()) {
        buffer_ += '>';
        AppendUtf8(buffer_, item->Value());
        buffer_ += "</";
        AppendAnsi(buffer_, item->Name());
        buffer_ += '>';
    } else {
        buffer_ += "/>";
    }
    EndLine();
}

void TfrxXMLWriter::WriteStartTag(QStringView name, QStringView text, bool open, int level)
{
    platform::ClearUpperVectorState();
    const bool blank = !text.isEmpty() && !text.startsWith(u' ');
    // ASCII, the rule, goes into the buffer with one resize for the whole
    // line, checked as it is copied.
    const qsizetype indent = autoIndent_ ? level : 0;
    const qsizetype start = buffer_.size();
    buffer_.resize(start + indent + 1 + name.size() + (blank ? 1 : 0) + text.size() + (open ? 1 : 2)
                   + (autoIndent_ ? 2 : 0));
    char* to = std::fill_n(buffer_.data() + start, indent, ' ');
    *to++ = '<';
    char16_t all = 0;
    to = PutIfAscii(to, name, all);
    if (blank)
        *to++ = ' ';
    to = PutIfAscii(to, text, all);
    if (all < 0x80) {
        if (!open)
            *to++ = '/';
        *to++ = '>';
        if (autoIndent_) {
            *to++ = '\r';
            *to = '\n';
        }
        if (buffer_.size() > BlockSize && !holdUntilFlush_)
            FlushBuffer();
        return;
    }
    buffer_.resize(start);
    if (autoIndent_)
        buffer_.append(level, ' ');
    buffer_ += '<';
    AppendAnsi(buffer_, name);
    if (blank)
        buffer_ += ' ';
    AppendUtf8(buffer_, text);
    buffer_ += open ? ">" : "/>";
    EndLine();
}

void TfrxXMLWriter::WriteEndTag(QStringView name, int level)
{
    if (autoIndent_)
        buffer_.append(level, ' ');
    buffer_ += "</";
    AppendAnsi(buffer_, name);
    buffer_ += '>';
    EndLine();
}

void TfrxXMLWriter::WriteElement(TfrxXMLItem* item, int level)
{
    if (!autoIndent_)
        level = 0;
    const bool readBack = tempStream_ && item->Unloadable() && !item->Loaded();
    if (readBack) {
        TfrxXMLReader reader(*tempStream_);
        reader.SetPosition(item->Offset());
        reader.ReadRootItem(item);
    }
    WriteElementTag(item, level);
    for (int i = 0; i < item->Count(); ++i)
        WriteElement(item->Items(i), level + 2);
    if (item->Count() > 0) {
        if (autoIndent_)
            buffer_.append(level, ' ');
        buffer_ += "</";
        AppendAnsi(buffer_, item->Name());
        buffer_ += '>';
        EndLine();
    }
    if (readBack)
        item->Clear();
}

// ---------------------------------------------------------------- TfrxXMLDocument

TfrxXMLDocument::TfrxXMLDocument() : root_(std::make_unique<TfrxXMLItem>()) {}

TfrxXMLDocument::~TfrxXMLDocument()
{
    DeleteTempFile();
}

void TfrxXMLDocument::Clear()
{
    root_->Clear();
    DeleteTempFile();
}

void TfrxXMLDocument::ResetRoot()
{
    // The reader fills only an element without a name, and a root left
    // unloadable by an earlier load would be read back over the new one.
    root_->Clear();
    root_->SetName(QString());
    root_->SetText(QString());
    root_->SetValue(QString());
    root_->SetOffset(0);
    root_->SetUnloadable(false);
    root_->SetLoaded(true);
}

void TfrxXMLDocument::LoadFromStream(platform::TStream& stream)
{
    DeleteTempFile();
    ResetRoot();
    TfrxXMLReader reader(stream);
    reader.ReadHeader();
    oldVersion_ = reader.OldFormat();
    reader.ReadRootItem(root_.get(), true);
    // A header with no element after it is a file cut off as well.
    if (root_->Name().isEmpty())
        reader.RaiseException();
}

void TfrxXMLDocument::LoadFromStream(std::unique_ptr<platform::TStream> stream, bool AllowPartialLoading)
{
    if (!AllowPartialLoading) {
        LoadFromStream(*stream);
        return;
    }
    DeleteTempFile();
    ResetRoot();
    tempStream_ = std::move(stream);
    TfrxXMLReader reader(*tempStream_);
    reader.ReadHeader();
    oldVersion_ = reader.OldFormat();
    reader.ReadRootItem(root_.get(), false);
    // A header with no element after it is a file cut off as well.
    if (root_->Name().isEmpty())
        reader.RaiseException();
}

void TfrxXMLDocument::LoadFromFile(const QString& fileName)
{
    LoadFromStream(std::make_unique<platform::TFileStream>(fileName, platform::fmOpenRead | platform::fmShareDenyWrite),
                   true);
}

void TfrxXMLDocument::SaveToStream(platform::TStream& stream)
{
    TfrxXMLWriter writer(stream);
    writer.SetAutoIndent(autoIndent_);
    writer.SetTempStream(tempStream_.get());
    writer.WriteHeader();
    writer.WriteRootItem(root_.get());
}

void TfrxXMLDocument::SaveToFile(const QString& fileName)
{
    // Unloaded elements are read back from the temporary stream while
    // writing, so it is dropped only once the new file is in place; a failed
    // save leaves both the old file and this document as they were.
    platform::SaveFileAtomically(fileName, [this](platform::TStream& stream) { SaveToStream(stream); });
    DeleteTempFile();
    LoadFromFile(fileName);
}

void TfrxXMLDocument::LoadItem(TfrxXMLItem* item)
{
    if (!tempStream_ || !item->Unloadable() || item->Loaded())
        return;
    TfrxXMLReader reader(*tempStream_);
    reader.SetPosition(item->Offset());
    reader.ReadRootItem(item, true);
    item->SetLoaded(true);
}

void TfrxXMLDocument::UnloadItem(TfrxXMLItem* item)
{
    if (!item->Loaded() || !item->Unloadable())
        return;
    CreateTempFile();
    const qint64 offset = tempStream_->Seek(0, platform::soEnd);
    item->SetOffset(offset);
    TfrxXMLWriter writer(*tempStream_);
    writer.WriteRootItem(item);
    item->Clear();
}

void TfrxXMLDocument::CreateTempFile()
{
    if (tempFileCreated_)
        return;
    QString dir = tempDir_;
    if (dir.isEmpty() || !QFileInfo::exists(dir))
        dir = frxGetTempDir();
    tempFile_ = frxGetTempFileNameIn(dir);
    auto file = std::make_unique<platform::TFileStream>(tempFile_, platform::fmCreate);
    // Elements left unloaded by a partial load point into the source stream;
    // the temporary file starts with a copy of it so that their offsets
    // stay valid once it takes the source's place.
    if (tempStream_)
        file->CopyFrom(*tempStream_, 0);
    tempStream_ = std::move(file);
    tempFileCreated_ = true;
}

void TfrxXMLDocument::DeleteTempFile()
{
    if (tempFileCreated_) {
        tempStream_.reset();
        QFile::remove(tempFile_);
        tempFileCreated_ = false;
    }
    tempStream_.reset();
}

} // namespace vizadivive
