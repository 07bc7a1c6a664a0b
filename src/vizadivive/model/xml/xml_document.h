#pragma once

#include "platform/runtime/exceptions.h"
#include "platform/runtime/object.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/variant.h"
#include "platform/runtime/xml_element.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>
#include <vector>

// The small XML layer under every VizaDivive file: templates, prepared
// reports, resource tables, variable lists and styles. It is not a general
// XML parser: an element keeps its attribute text raw (values escaped as
// numeric character references) and parses an attribute only when asked for
// it by name; character content between tags is skipped when reading.
namespace vizadivive {

// Every malformed input raises this, always with "Invalid file format".
class TfrxInvalidXMLException : public platform::Exception {
public:
    TfrxInvalidXMLException() : platform::Exception(QStringLiteral("Invalid file format")) {}
    const char* ClassName() const override { return "TfrxInvalidXMLException"; }
};

// Numeric character references for NUL, LF, CR, '"', '&', '<' and '>';
// "&quot;" becomes "&#34;" rather than being escaped twice.
QString frxEscapeXMLText(const QString& s);
// The same, appended to out.
void frxAppendEscapedXMLText(std::u16string& out, QStringView s);
// One piece of a longer text, escaped as it is inside the whole: NUL becomes
// a blank when the whole text is 32 characters or longer.
void frxAppendEscapedXMLText(std::u16string& out, QStringView s, bool nulAsBlank);
// Decimal references and the four names quot, amp, lt and gt. A reference
// whose number is not a number is malformed input (TfrxInvalidXMLException);
// "&#" with no ";" after it is left as it stands.
QString frxUnescapeXMLText(const QString& s);
QString frxUnescapeXMLText(QStringView s);

// A value as attribute text: 16- and 32-bit integers and bytes in decimal,
// floats and currency as the general float text, a date as the short date,
// strings escaped, Booleans as "1" and "0"; every other kind gives "".
QString frxValueToXMLText(const platform::Variant& value);

// Text that an old-format document held as UTF-8 bytes inside its 8-bit
// attribute text: bytes has one character per byte, references resolved; a
// character above 255 (from a reference) stands for itself.
QString frxOldFormatUtf8Text(const QString& bytes);

// An element of a VizaDivive document on the shared element core: names
// compare under the name fold, values use the escapes above.
class TfrxXMLItem : public platform::TXmlElement<TfrxXMLItem> {
public:
    TfrxXMLItem() = default;
    ~TfrxXMLItem() override;

    // Frees every child; an unloadable element then counts as unloaded.
    void Clear();
    TfrxXMLItem* Add();
    TfrxXMLItem* Add(const QString& name);
    // Appends an element taken out of its previous parent; re-adding a child
    // of this element moves it to the end. Takes ownership of a parentless
    // element.
    void AddItem(TfrxXMLItem* item);
    void InsertItem(int index, TfrxXMLItem* item);

    QString GetProp(const QString& name) const;
    // The attribute's value as the text holds it, still escaped; empty when missing.
    QStringView EscapedProp(const QString& name) const;
    void SetProp(const QString& name, const QString& value);
    void DeleteProp(const QString& name);
    QString Prop(const QString& name) const { return GetProp(name); }

    TfrxXMLItem* Items(int index) const { return items_.at(static_cast<size_t>(index)).get(); }

    void SetText(const QString& text)
    {
        text_ = text;
        oldFormatText_.clear();
    }
    // The attribute text as an old-format document held it, 8-bit bytes not
    // yet decoded: a value may be code-page text or UTF-8 depending on its
    // attribute, which only the reader of the values knows. Empty for
    // elements of other documents and once the text is changed.
    const QByteArray& OldFormatText() const { return oldFormatText_; }
    void SetOldFormatText(const QByteArray& bytes) { oldFormatText_ = bytes; }
    // An attribute's value in OldFormatText, still escaped; empty when missing.
    QByteArray OldFormatProp(const QString& name) const;
    const QString& Value() const { return value_; }
    void SetValue(const QString& value) { value_ = value; }
    void* Data() const { return data_; }
    void SetData(void* data) { data_ = data; }
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    bool Loaded() const { return loaded_; }
    void SetLoaded(bool loaded) { loaded_ = loaded; }
    bool Unloadable() const { return unloadable_; }
    void SetUnloadable(bool unloadable) { unloadable_ = unloadable; }
    qint64 Offset() const { return offset_; }
    void SetOffset(qint64 offset) { offset_ = offset; }

private:
    void* data_ = nullptr;
    bool loaded_ = true;
    bool modified_ = false;
    bool unloadable_ = false;
    QByteArray oldFormatText_;
    QString value_;
    qint64 offset_ = 0;
};

class TfrxXMLReader {
public:
    explicit TfrxXMLReader(platform::TStream& stream);
    // Leaves the stream at the byte after the last one consumed.
    ~TfrxXMLReader();
    TfrxXMLReader(const TfrxXMLReader&) = delete;
    TfrxXMLReader& operator=(const TfrxXMLReader&) = delete;

    qint64 Position() const { return position_; }
    void SetPosition(qint64 position);
    qint64 Size() const { return size_; }
    bool OldFormat() const { return oldFormat_; }

    void ReadHeader();
    // With readChildren off, elements that carry the unloadable marker keep
    // no children and remember their offset instead.
    void ReadRootItem(TfrxXMLItem* item, bool readChildren = true);
    // Reads the root element as ReadRootItem does and raises on the same
    // input, keeping nothing of it: a document is checked whole this way
    // before it is read element by element.
    void CheckRootItem();
    // The elements CheckRootItem met, the root's included.
    qint64 CheckedElements() const { return checkedElements_; }

    // Element by element, each tag as it comes. ReadStartTag reads the next
    // tag into a new item, as ReadRootItem would, without children; false
    // for an end tag (its name in LastName) or the end of the stream. body
    // tells whether children and an end tag follow, which ReadBody reads into
    // the item and SkipBody reads past. depth: the element's, the root's 0.
    bool ReadStartTag(TfrxXMLItem* item, int depth, bool& body);
    void ReadBody(TfrxXMLItem* item, int depth) { ReadBody(item, true, depth); }
    void SkipBody(const QString& name, int depth);
    const QString& LastName() const { return lastName_; }
    [[noreturn]] void RaiseException();

private:
    void FillBuffer();
    // In an old-format document, bytes receives the attribute text undecoded.
    void ReadTag(QString& name, QString& text, QByteArray* bytes = nullptr);
    // Splits the tag read into tag_ into its name and attribute text.
    void FinishTag(QString& name, QString& text, QByteArray* bytes);
    bool ReadElement(TfrxXMLItem* item, bool readChildren, int depth);
    // The start tag into the item; false for an end tag.
    bool ReadHead(TfrxXMLItem* item, int depth, bool& body, bool& maybeMarker);
    void ReadBody(TfrxXMLItem* item, bool readChildren, int depth);
    bool CheckElement(int depth);
    // Drops the unloadable marker from the item's text; when children are
    // not read, the element is left to be read later from start.
    void StripUnloadMarker(TfrxXMLItem* item, bool maybeMarker, bool readChildren, qint64 start);

    QByteArray buffer_;
    std::string tag_;
    QByteArray lastTagName_;
    QString lastTagNameText_;
    int bufPos_ = 0;
    int bufEnd_ = 0;
    qint64 position_ = 0;
    qint64 size_ = 0;
    platform::TStream& stream_;
    bool oldFormat_ = false;
    QString lastName_;
    // The attribute text of the last tag ends with '/' (the element has no
    // body); in UTF-8 that '/' is left out of the text (slashCut_).
    bool textSlash_ = false;
    bool slashCut_ = false;
    // Off while a document is only checked: the attribute text is not made.
    bool decodeText_ = true;
    qint64 checkedElements_ = 0;
    // The attribute text of ASCII tags, used again once no item holds it.
    QString textBuffer_;
};

class TfrxXMLWriter {
public:
    explicit TfrxXMLWriter(platform::TStream& stream);
    TfrxXMLWriter(const TfrxXMLWriter&) = delete;
    TfrxXMLWriter& operator=(const TfrxXMLWriter&) = delete;

    bool AutoIndent() const { return autoIndent_; }
    void SetAutoIndent(bool autoIndent) { autoIndent_ = autoIndent; }
    platform::TStream* TempStream() const { return tempStream_; }
    void SetTempStream(platform::TStream* stream) { tempStream_ = stream; }
    // Keeps everything written in the buffer until Flush: the stream then
    // gets a document only when whole, in one piece.
    bool HoldUntilFlush() const { return holdUntilFlush_; }
    void SetHoldUntilFlush(bool hold) { holdUntilFlush_ = hold; }
    // Room for about that many bytes, for a caller that can tell how large
    // the document will be: a document held whole is then not copied as it grows.
    void Reserve(qsizetype size) { buffer_.reserve(size); }
    qsizetype BufferSize() const { return buffer_.size(); }

    void WriteHeader();
    void WriteRootItem(TfrxXMLItem* RootItem);

    // Elements written as they are made, without a tree: a start tag with
    // its attribute text (open when children and an end tag follow, else
    // closed at once), whole items below it, its end tag. Flush writes out
    // what the buffer still holds.
    void WriteStartTag(QStringView name, QStringView text, bool open, int level);
    void WriteItem(TfrxXMLItem* item, int level) { WriteElement(item, level); }
    void WriteEndTag(QStringView name, int level);
    void Flush() { FlushBuffer(); }

private:
    // Ends the line in the buffer, writing the buffer out once it is a block.
    void EndLine();
    void FlushBuffer();
    void WriteElementTag(TfrxXMLItem* item, int level);
    void WriteElement(TfrxXMLItem* item, int level);

    bool autoIndent_ = false;
    bool holdUntilFlush_ = false;
    QByteArray buffer_;
    platform::TStream& stream_;
    platform::TStream* tempStream_ = nullptr;
};

class TfrxXMLDocument : public platform::TObject {
public:
    TfrxXMLDocument();
    ~TfrxXMLDocument() override;

    void Clear();
    // Reads the whole document; the stream stays the caller's.
    void LoadFromStream(platform::TStream& stream);
    // With AllowPartialLoading the document keeps the stream, so that
    // unloaded elements can be read back from it by LoadItem.
    void LoadFromStream(std::unique_ptr<platform::TStream> stream, bool AllowPartialLoading);
    // Loads partially; the file stays open until Clear, SaveToFile or destruction.
    void LoadFromFile(const QString& fileName);
    void SaveToStream(platform::TStream& stream);
    void SaveToFile(const QString& fileName);
    void LoadItem(TfrxXMLItem* item);
    void UnloadItem(TfrxXMLItem* item);

    TfrxXMLItem* Root() const { return root_.get(); }
    bool AutoIndent() const { return autoIndent_; }
    void SetAutoIndent(bool autoIndent) { autoIndent_ = autoIndent; }
    const QString& TempDir() const { return tempDir_; }
    void SetTempDir(const QString& dir) { tempDir_ = dir; }
    bool OldVersion() const { return oldVersion_; }

private:
    void ResetRoot();
    void CreateTempFile();
    void DeleteTempFile();

    bool autoIndent_ = false;
    std::unique_ptr<TfrxXMLItem> root_;
    QString tempDir_;
    QString tempFile_;
    std::unique_ptr<platform::TStream> tempStream_;
    bool tempFileCreated_ = false;
    bool oldVersion_ = false;
};

} // namespace vizadivive
