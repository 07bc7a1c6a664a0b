#include "vizadivive/model/xml_document.h"

#include "platform/code_pages.h"
#include "platform/formatting.h"
#include "platform/limits.h"
#include "vizadivive/model/utils.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace vizadivive {

namespace {

constexpr int BlockSize = 4096;

bool NeedsEscape(QChar c)
{
    switch (c.unicode()) {
    case 0:
    case 10:
    case 13:
    case '"':
    case '&':
    case '<':
    case '>': return true;
    default: return false;
    }
}

// Case one UTF-16 unit at a time, so that positions found in the result
// are positions in the original text (a whole-string mapping may change the
// length, as U+0130 does in lower case).
QString LowerSameLength(const QString& s)
{
    QString result = s;
    for (QChar& c : result)
        c = c.toLower();
    return result;
}

// 8-bit text in the ANSI code page. Names and most attribute texts are
// plain ASCII, which every ANSI code page reads alike; such text skips the
// code-page converter, which costs more than the rest of reading a tag.
QString AnsiToText(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<uchar>(c) >= 0x80)
            return platform::CodePageToUnicode(bytes, platform::CP_ACP);
    return QString::fromLatin1(bytes);
}

QByteArray TextToAnsi(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return platform::UnicodeToCodePage(text, platform::CP_ACP);
    return text.toLatin1();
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
        const int d = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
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

QString CodeToText(char32_t code)
{
    if (code <= 0xFFFF)
        return QString(QChar(static_cast<char16_t>(code)));
    return QString::fromUcs4(&code, 1);
}

// The unloadable marker, found with or without the blank in front of it:
// older writers put it straight after the last attribute's quote.
int FindUnloadMarker(const QString& lowerText, int& length)
{
    static const QString marker = QStringLiteral("ld=\"0\"");
    int from = 0;
    while (true) {
        const int i = lowerText.indexOf(marker, from);
        if (i < 0)
            return -1;
        if (i == 0 || lowerText.at(i - 1) == QLatin1Char('"')) {
            length = marker.size();
            return i;
        }
        if (lowerText.at(i - 1) == QLatin1Char(' ')) {
            length = marker.size() + 1;
            return i - 1;
        }
        from = i + 1;
    }
}

} // namespace

QString frxEscapeXMLText(const QString& s)
{
    static const QString quot = QStringLiteral("&quot;");
    const bool nulAsBlank = s.size() >= 32;
    QString result;
    result.reserve(s.size() + 16);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!NeedsEscape(c)) {
            result += c;
        } else if (c == QLatin1Char('&') && QStringView(s).mid(i, 6) == quot) {
            result += QLatin1String("&#34;");
            i += 5;
        } else if (c.unicode() == 0 && nulAsBlank) {
            result += QLatin1Char(' ');
        } else {
            result += QLatin1String("&#") + QString::number(c.unicode()) + QLatin1Char(';');
        }
    }
    return result;
}

QString frxUnescapeXMLText(const QString& s)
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
    const QStringView text(s);
    const qsizetype n = text.size();
    qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return s;
    // One pass into a new text: replacing in place would move the whole rest
    // of a long value once per reference. Scanning goes on after each
    // produced character, as it would in place.
    QString result;
    result.reserve(n);
    qsizetype done = 0;
    // The last character never starts a reference.
    while (amp >= 0 && amp + 1 < n) {
        result += text.mid(done, amp - done);
        done = amp;
        if (n - amp - 1 >= 3 && text.at(amp + 1) == QLatin1Char('#')) {
            const qsizetype semicolon = text.indexOf(QLatin1Char(';'), amp + 2);
            if (semicolon < 0)
                break;
            result += CodeToText(ReferenceCode(text.mid(amp + 2, semicolon - amp - 2)));
            done = semicolon + 1;
        } else {
            for (const auto& entry : names) {
                if (text.mid(amp + 1, entry.name.size()) == entry.name) {
                    result += entry.c;
                    done = amp + 1 + entry.name.size();
                    break;
                }
            }
            if (done == amp) {
                result += QLatin1Char('&');
                done = amp + 1;
            }
        }
        amp = text.indexOf(QLatin1Char('&'), done);
    }
    result += text.mid(done);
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

QString TfrxXMLItem::GetProp(const QString& name) const
{
    const int start = AttributeStart(name);
    if (start < 0)
        return {};
    return frxUnescapeXMLText(EscapedValueAt(start, name));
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
    enum class State { Outside, InTag, Comment } state = State::Outside;
    QByteArray tag;
    int hyphens = 0;
    name.clear();
    text.clear();
    while (position_ < size_) {
        if (bufPos_ >= bufEnd_) {
            FillBuffer();
            // The stream is shorter than it said it was.
            if (bufEnd_ <= 0)
                break;
        }
        const char c = buffer_.at(bufPos_++);
        ++position_;
        switch (state) {
        case State::Outside:
            if (c == '<')
                state = State::InTag;
            break;
        case State::InTag:
            if (c == '<')
                RaiseException();
            if (c == '>') {
                if (tag.endsWith(' '))
                    tag.chop(1);
                const qsizetype blank = tag.indexOf(' ');
                const QByteArray nameBytes = blank < 0 ? tag : tag.left(blank);
                name = AnsiToText(nameBytes);
                if (blank >= 0) {
                    const QByteArray rest = tag.mid(blank + 1);
                    text = oldFormat_ ? AnsiToText(rest) : QString::fromUtf8(rest);
                    if (oldFormat_ && bytes != nullptr)
                        *bytes = rest;
                }
                return;
            }
            tag.append(c);
            if (tag.size() == 3 && tag == "!--") {
                tag.clear();
                hyphens = 0;
                state = State::Comment;
            }
            break;
        case State::Comment:
            if (c == '>' && hyphens == 2) {
                state = State::Outside;
            } else if (c == '-' && hyphens < 2) {
                ++hyphens;
            } else {
                hyphens = 0;
            }
            break;
        }
    }
    if (state == State::InTag)
        RaiseException();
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

bool TfrxXMLReader::ReadElement(TfrxXMLItem* item, bool readChildren, int depth)
{
    if (TfrxXMLItem::TooDeep(depth, platform::MaxTemplateXmlDepth))
        RaiseException();
    const qint64 start = position_;
    QString name;
    QString text;
    QByteArray bytes;
    ReadTag(name, text, &bytes);
    // An element read again from its offset keeps what it has; the tag is dropped.
    const bool fresh = item->Name().isEmpty();
    if (fresh) {
        item->SetName(name);
        item->SetText(text);
        item->SetOldFormatText(bytes);
    }
    lastName_ = name;
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;

    if (name.endsWith(QLatin1Char('/'))) {
        if (fresh)
            item->SetName(name.chopped(1));
    } else if (text.endsWith(QLatin1Char('/'))) {
        if (fresh) {
            item->SetText(text.chopped(1));
            item->SetOldFormatText(bytes.chopped(1));
        }
    } else {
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

    int markerLength = 0;
    const int marker = FindUnloadMarker(LowerSameLength(item->Text()), markerLength);
    if (marker >= 0) {
        QString stripped = item->Text();
        stripped.remove(marker, markerLength);
        QByteArray strippedBytes = item->OldFormatText();
        int bytesMarkerLength = 0;
        const int bytesMarker =
            FindUnloadMarker(LowerSameLength(QString::fromLatin1(strippedBytes)), bytesMarkerLength);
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
    return true;
}

// ---------------------------------------------------------------- TfrxXMLWriter

TfrxXMLWriter::TfrxXMLWriter(platform::TStream& stream) : stream_(stream) {}

void TfrxXMLWriter::FlushBuffer()
{
    stream_.WriteBuffer(buffer_);
    buffer_.clear();
}

void TfrxXMLWriter::WriteLine(const QByteArray& line)
{
    buffer_ += line;
    if (autoIndent_)
        buffer_ += "\r\n";
    if (buffer_.size() > BlockSize)
        FlushBuffer();
}

void TfrxXMLWriter::WriteHeader()
{
    WriteLine(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>"));
}

void TfrxXMLWriter::WriteRootItem(TfrxXMLItem* RootItem)
{
    WriteElement(RootItem, 0);
    FlushBuffer();
}

void TfrxXMLWriter::WriteElementTag(TfrxXMLItem* item, int level)
{
    QByteArray attributes;
    if (!item->Text().isEmpty() || item->Unloadable()) {
        attributes = item->Text().toUtf8();
        if (!attributes.startsWith(' '))
            attributes.prepend(' ');
        // Behind a blank, where every reader of these files looks for it.
        if (item->Unloadable())
            attributes += " ld=\"0\"";
    }
    const QByteArray name = TextToAnsi(item->Name());
    QByteArray line = autoIndent_ ? QByteArray(level, ' ') : QByteArray();
    line += '<' + name + attributes;
    if (item->Count() > 0)
        line += '>';
    else if (!item->Value().isEmpty())
        line += '>' + item->Value().toUtf8() + "</" + name + '>';
    else
        line += "/>";
    WriteLine(line);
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
        QByteArray line = autoIndent_ ? QByteArray(level, ' ') : QByteArray();
        WriteLine(line + "</" + TextToAnsi(item->Name()) + '>');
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
