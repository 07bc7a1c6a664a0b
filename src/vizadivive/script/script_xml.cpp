/*
 * Reads, edits and writes trees of elements, each holding a name, raw attribute text and children.
 * Loading clears the root, then the reader takes the header and the root in that order; bytes are
 * gathered into tags, tags fill elements, and recursion follows the nesting until the matching end
 * tags. Saving walks the tree the other way through a buffer that is flushed after the root.
 * Reader and writer pass attribute text through without escaping; values are escaped when a
 * property is set and unescaped when it is read. An element is owned by its parent, so moving one
 * means detaching it first.
 */
#include "vizadivive/script/script_xml.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"

#include <algorithm>

namespace vizadivive {

namespace {

const QString kInvalidFormat = QStringLiteral("Invalid file format");

QString NumericReference(ushort code)
{
    return QStringLiteral("&#") + QString::number(code) + QLatin1Char(';');
}

// The character a decimal reference stands for. Anything but plain digits
// naming a Unicode code point is a conversion error, as the platform's integer
// conversion would report it.
QString CharacterOfReference(const QString& digits)
{
    // Seven digits are enough for the highest code point, 1114111, and keep the conversion below
    // from overflowing.
    bool digitsOnly = !digits.isEmpty() && digits.size() <= 7;
    for (QChar c : digits)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // 0x110000 is one past the last code point, so malformed digits fail the same range test as
    // numbers that are too large.
    const uint code = digitsOnly ? digits.toUInt() : 0x110000;
    if (code > 0x10FFFF)
        platform::RaiseConvertError(platform::SInvalidInteger, digits);
    const char32_t ucs4 = code;
    return QString::fromUcs4(&ucs4, 1);
}

} // namespace

QString fsEscapeXMLText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort code = c.unicode();
        // ReadTag ends a tag at the first ">" and rejects a "<" inside it, even between quotes, so
        // these must not appear raw in a value: "a<b" is stored as "a&#60;b". An escaped quote
        // cannot end the value, and escaped line breaks keep it on one line.
        if (code == 10 || code == 13 || code == '"' || code == '<' || code == '>') {
            result += NumericReference(code);
        } else if (code == '&' && QStringView(text).mid(i + 1, 5) == QLatin1String("quot;")) {
            result += NumericReference('"');
            // Five characters here and one from the loop step pass over the whole "&quot;".
            i += 5;
        } else {
            result += c;
        }
    }
    return result;
}

QString fsUnescapeXMLText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    // The last character is never the start of a reference, so it is copied as it is.
    while (i < n - 1) {
        const QChar c = text.at(i);
        // The shortest reference, such as "&#9;", has three characters after the ampersand.
        if (c == QLatin1Char('&') && n - i - 1 >= 3 && text.at(i + 1) == QLatin1Char('#')) {
            const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i + 2);
            if (semicolon >= 0) {
                // In "&#65;" the semicolon is at index 4, so the digits are the two characters
                // from index 2, and reading goes on at index 5. Without a semicolon the ampersand
                // is copied below like any other character.
                result += CharacterOfReference(text.mid(i + 2, semicolon - i - 2));
                i = semicolon + 1;
                continue;
            }
        } else if (c == QLatin1Char('&') && QStringView(text).mid(i, 6) == QLatin1String("&quot;")) {
            result += QLatin1Char('"');
            i += 6;
            continue;
        }
        result += c;
        ++i;
    }
    // A reference that closes the text leaves i at n, and then nothing remains to copy.
    if (i < n)
        result += text.mid(i);
    return result;
}

// ---------------------------------------------------------------- TfsXMLItem

const platform::TClassInfo& TfsXMLItem::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfsXMLItem"), platform::TObject::StaticClassInfo(), {});
    return info;
}

TfsXMLItem::~TfsXMLItem() = default;

void TfsXMLItem::Clear()
{
    ClearChildren();
}

TfsXMLItem* TfsXMLItem::Add()
{
    return Append(std::make_unique<TfsXMLItem>());
}

TfsXMLItem* TfsXMLItem::AddItem(std::unique_ptr<TfsXMLItem> item)
{
    return Append(std::move(item));
}

// Both checks run before the element is detached, so a refused move leaves the tree as it was.
TfsXMLItem* TfsXMLItem::AddItem(TfsXMLItem* item)
{
    if (!item->parent_)
        throw platform::EInvalidOperation(QStringLiteral("Element without an owner cannot be moved"));
    // Moving an ancestor under its own descendant would make the tree own itself.
    for (TfsXMLItem* p = this; p; p = p->parent_) {
        if (p == item)
            throw platform::EInvalidOperation(QStringLiteral("Element cannot become its own child"));
    }
    return AddItem(item->Detach());
}

// The element is first moved to the end, then taken from there and put at index. If it was already
// a child here, index counts the list without it: moving A in A, B, C to index 1 gives B, A, C.
TfsXMLItem* TfsXMLItem::InsertItem(int index, TfsXMLItem* item)
{
    AddItem(item);
    Insert(index, Take(Count() - 1));
    return item;
}

std::unique_ptr<TfsXMLItem> TfsXMLItem::TakeItem(int index)
{
    platform::CheckListIndex(index, Count());
    return Take(index);
}

void TfsXMLItem::Delete(int index)
{
    // The returned owner is dropped at once, which frees the child and its subtree.
    TakeItem(index);
}

// Needs a parent; AddItem checks for one before calling. The result owns this element, so dropping
// it would destroy the object the call was made on.
std::unique_ptr<TfsXMLItem> TfsXMLItem::Detach()
{
    return parent_->TakeItem(parent_->IndexOf(this));
}

TfsXMLItem* TfsXMLItem::Items(int index) const
{
    platform::CheckListIndex(index, Count());
    return Child(index);
}

// Makes a deep copy. The old children are freed before anything is copied, so item must not be
// this element or lie below it. A null item just removes the children; name, attribute text and
// data stay.
void TfsXMLItem::Assign(const TfsXMLItem* item)
{
    Clear();
    if (!item)
        return;
    name_ = item->name_;
    text_ = item->text_;
    data_ = item->data_;
    for (const auto& child : item->items_)
        Add()->Assign(child.get());
}

QString TfsXMLItem::GetProp(const QString& name) const
{
    const int start = AttributeStart(name);
    if (start < 0)
        return {};
    // The end of the value is found in the escaped text and unescaping comes last, so a quote
    // inside the value cannot cut it short. A missing attribute reads as empty text.
    return fsUnescapeXMLText(EscapedValueAt(start, name));
}

void TfsXMLItem::SetProp(const QString& name, const QString& value)
{
    SetEscapedAttribute(name, fsEscapeXMLText(value));
}

// ------------------------------------------------------------ TfsXMLDocument

const platform::TClassInfo& TfsXMLDocument::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfsXMLDocument"), platform::TObject::StaticClassInfo(), {});
    return info;
}

TfsXMLDocument::TfsXMLDocument() : root_(std::make_unique<TfsXMLItem>()) {}

TfsXMLDocument::~TfsXMLDocument() = default;

void TfsXMLDocument::Clear()
{
    // The root object itself stays, so pointers obtained from Root() remain valid while those to
    // its descendants do not.
    root_->Clear();
}

// The former content goes before the first byte is read, so a load that throws leaves what was
// read up to then, not the earlier tree.
void TfsXMLDocument::LoadFromStream(platform::TStream& stream)
{
    Clear();
    TfsXMLReader reader(stream);
    reader.ReadHeader();
    reader.ReadRootItem(root_.get());
}

void TfsXMLDocument::SaveToStream(platform::TStream& stream) const
{
    TfsXMLWriter writer(stream);
    writer.SetAutoIndent(autoIndent_);
    writer.WriteHeader();
    writer.WriteRootItem(root_.get());
}

void TfsXMLDocument::LoadFromFile(const QString& fileName)
{
    platform::TFileStream stream(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    LoadFromStream(stream);
}

void TfsXMLDocument::SaveToFile(const QString& fileName) const
{
    platform::TFileStream stream(fileName, platform::fmCreate);
    SaveToStream(stream);
}

// -------------------------------------------------------------- TfsXMLReader

TfsXMLReader::TfsXMLReader(platform::TStream& stream) : stream_(stream)
{
    size_ = stream.Size();
    position_ = stream.Position();
    buffer_.resize(BlockSize);
}

TfsXMLReader::~TfsXMLReader()
{
    // Blocks are read ahead, so the stream usually stands beyond what was used. If 100 bytes were
    // consumed out of a block of 4096, this moves it back to 100 past the start.
    stream_.SetPosition(position_);
}

void TfsXMLReader::SetPosition(qint64 value)
{
    stream_.SetPosition(value);
    position_ = value;
    // The buffered bytes belong to the old place; emptying the buffer forces the next ReadByte to
    // read from the new one.
    bufPos_ = 0;
    bufEnd_ = 0;
}

void TfsXMLReader::RaiseException() const
{
    throw platform::Exception(kInvalidFormat);
}

int TfsXMLReader::ReadByte()
{
    if (bufPos_ >= bufEnd_) {
        const qint64 got = stream_.Read(buffer_.data(), BlockSize);
        bufPos_ = 0;
        bufEnd_ = got > 0 ? int(got) : 0;
        if (bufEnd_ == 0)
            return -1;
    }
    ++position_;
    // The cast to unsigned keeps bytes from 128 up positive, so that none is taken for the -1 that
    // marks the end.
    return quint8(buffer_.at(bufPos_++));
}

// Returns the text between "<" and ">" without the brackets. Characters before the "<" are
// skipped, and a comment sends the outer loop on to the next tag.
TfsXMLReader::TagResult TfsXMLReader::ReadTag(QByteArray& tag)
{
    for (;;) {
        tag.clear();
        int c;
        do {
            c = ReadByte();
            if (c < 0)
                return TagResult::EndOfInput;
        } while (c != '<');

        for (;;) {
            c = ReadByte();
            // A tag must be complete: a second "<" or the end of input inside it is a format
            // error.
            if (c < 0 || c == '<')
                RaiseException();
            if (c == '>')
                break;
            if (tag.size() == tag.capacity())
                tag.reserve(tag.size() + BlockSize);
            tag.append(char(c));
            // Tested at exactly three characters, so a comment is recognised before a ">" in its
            // text could pass for the end of a tag.
            if (tag.size() == 3 && tag == "!--")
                break;
        }
        if (tag != "!--") {
            // Turns "<a >" into "a", so that FillItem finds no blank and leaves the attribute text
            // empty.
            if (tag.endsWith(' '))
                tag.chop(1);
            return TagResult::Tag;
        }
        // A comment ends at "-->" exactly: a third dash starts the count over.
        int dashes = 0;
        for (;;) {
            c = ReadByte();
            // An unfinished comment counts as the end of input, unlike an unfinished tag, which
            // raises.
            if (c < 0)
                return TagResult::EndOfInput;
            if (dashes == 2 && c == '>')
                break;
            if (dashes == 2)
                dashes = 0;
            else if (c == '-')
                ++dashes;
            else
                dashes = 0;
        }
    }
}

// Splits at the first blank: "add key="1"" gives the name "add" and the text "key="1"". The name
// keeps a leading or trailing slash, which ReadChildren needs to recognise end tags and elements
// closed in place.
bool TfsXMLReader::FillItem(TfsXMLItem* item, const QByteArray& tag)
{
    const qsizetype blank = tag.indexOf(' ');
    const QByteArray name = blank < 0 ? tag : tag.left(blank);
    item->SetName(QString::fromLatin1(name));
    item->SetText(blank < 0 ? QString() : QString::fromUtf8(tag.mid(blank + 1)));
    return !(name.isEmpty() || name.startsWith('/'));
}

void TfsXMLReader::ReadHeader()
{
    QByteArray tag;
    if (ReadTag(tag) == TagResult::EndOfInput || !tag.startsWith("?xml"))
        RaiseException();
}

void TfsXMLReader::ReadRootItem(TfsXMLItem* item)
{
    QByteArray tag;
    // Input that ends right after the header gives an empty tag, so the root is left without a
    // name and no error is raised.
    ReadTag(tag);
    if (FillItem(item, tag))
        ReadChildren(item, 0);
}

void TfsXMLReader::ReadChildren(TfsXMLItem* item, int depth)
{
    // Each nesting level is one recursive call, so the limit bounds the stack that a document can
    // use. The root counts as depth 0.
    if (TfsXMLItem::TooDeep(depth, platform::MaxScriptXmlDepth))
        RaiseException();
    QString name = item->Name();
    // The slash of an element closed in place ends up in the name for "<a/>" and in the attribute
    // text for "<a b="1"/>". Either way it is removed and no further tag is read, since no end tag
    // will follow.
    if (name.endsWith(QLatin1Char('/'))) {
        name.chop(1);
        item->SetName(name);
        return;
    }
    if (item->Text().endsWith(QLatin1Char('/'))) {
        QString text = item->Text();
        text.chop(1);
        item->SetText(text);
        return;
    }
    for (;;) {
        QByteArray tag;
        // Input that ends inside an element closes it: a cut-off program keeps what it has.
        if (ReadTag(tag) == TagResult::EndOfInput)
            return;
        auto child = std::make_unique<TfsXMLItem>();
        if (!FillItem(child.get(), tag)) {
            // An end tag must match the element being read, or the nesting is broken. An empty tag
            // "<>" has no name to compare and closes whatever element is open.
            if (!child->Name().isEmpty() && !item->ClosedBy(child->Name()))
                RaiseException();
            return;
        }
        // The child joins the tree before its own children are read, so the parent already owns it
        // during the recursion.
        ReadChildren(item->AddItem(std::move(child)), depth + 1);
    }
}

// -------------------------------------------------------------- TfsXMLWriter

TfsXMLWriter::TfsXMLWriter(platform::TStream& stream) : stream_(stream) {}

// Collects small pieces and passes them on once more than 4096 bytes have gathered. Bytes below
// that stay in the buffer until a call with flush, so a header written alone need not have reached
// the stream.
void TfsXMLWriter::Write(const QByteArray& bytes, bool flush)
{
    buffer_ += bytes;
    if (buffer_.size() > 4096 || flush) {
        stream_.WriteBuffer(buffer_);
        buffer_.clear();
    }
}

void TfsXMLWriter::WriteHeader()
{
    Write("<?xml version=\"1.0\"?>");
    if (autoIndent_)
        Write("\r\n");
}

void TfsXMLWriter::WriteRootItem(const TfsXMLItem* rootItem)
{
    WriteItem(rootItem, 0);
    // Adds nothing, but pushes out the rest of the buffer; without it the end of the document
    // would be lost.
    Write(QByteArray(), true);
}

void TfsXMLWriter::WriteItem(const TfsXMLItem* item, int level)
{
    const QByteArray indent = autoIndent_ ? QByteArray(level, ' ') : QByteArray();
    const QByteArray eol = autoIndent_ ? QByteArray("\r\n") : QByteArray();
    // The name goes out as Latin-1 and the attribute text as UTF-8, the same encodings FillItem
    // reads them with.
    QByteArray tag = indent + '<' + item->Name().toLatin1();
    if (!item->Text().isEmpty()) {
        // Text that already begins with a blank needs no separator from the name.
        if (!item->Text().startsWith(QLatin1Char(' ')))
            tag += ' ';
        tag += item->Text().toUtf8();
    }
    // An element without children is closed in its own tag and gets no end tag, the form
    // ReadChildren recognises by the trailing slash.
    tag += item->Count() > 0 ? ">" : "/>";
    Write(tag + eol);
    if (item->Count() == 0)
        return;
    // Children are indented two blanks deeper than their parent when indenting is on.
    for (int i = 0; i < item->Count(); ++i)
        WriteItem(item->Items(i), autoIndent_ ? level + 2 : 0);
    Write(indent + "</" + item->Name().toLatin1() + '>' + eol);
}

} // namespace vizadivive
