#pragma once

#include "platform/runtime/object.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"
#include "platform/runtime/xml_element.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// The script engine's own small XML layer: grammars, the language-independent
// program and the designer's function lists live in it. Attributes are kept
// as the raw text of the start tag and parsed by name on request; character
// content between tags is dropped on reading and never written.
namespace vizadivive {

QString fsEscapeXMLText(const QString& text);
// A "&#" reference without its ";" is left as it stands; one whose digits are
// not a number raises EConvertError.
QString fsUnescapeXMLText(const QString& text);

// An element of a script document on the shared element core: names compare
// under the name fold, values use the escapes above.
class TfsXMLItem : public platform::TXmlElement<TfsXMLItem> {
public:
    KELVORA_CLASS(TfsXMLItem)
    TfsXMLItem() = default;
    ~TfsXMLItem() override;

    // Frees the children; name and attribute text stay.
    void Clear();
    TfsXMLItem* Add();
    // Appends an element that no parent holds.
    TfsXMLItem* AddItem(std::unique_ptr<TfsXMLItem> item);
    // Moves an element of some tree (this one included) to the end of this
    // element's children; an element without a parent cannot be passed here,
    // since nobody would own it.
    TfsXMLItem* AddItem(TfsXMLItem* item);
    TfsXMLItem* InsertItem(int index, TfsXMLItem* item);
    // Takes a child out of the list and hands it to the caller.
    std::unique_ptr<TfsXMLItem> TakeItem(int index);
    // Frees a child.
    void Delete(int index);

    void Assign(const TfsXMLItem* item);

    QString GetProp(const QString& name) const;
    void SetProp(const QString& name, const QString& value);

    TfsXMLItem* Items(int index) const;
    void SetText(const QString& text) { text_ = text; }
    // Free for callers; copied by Assign.
    quint64 Data() const { return data_; }
    void SetData(quint64 data) { data_ = data; }

private:
    std::unique_ptr<TfsXMLItem> Detach();

    quint64 data_ = 0;
};

class TfsXMLDocument : public platform::TObject {
public:
    KELVORA_CLASS(TfsXMLDocument)
    TfsXMLDocument();
    ~TfsXMLDocument() override;

    void Clear();
    void LoadFromStream(platform::TStream& stream);
    void SaveToStream(platform::TStream& stream) const;
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

    bool AutoIndent() const { return autoIndent_; }
    void SetAutoIndent(bool value) { autoIndent_ = value; }
    TfsXMLItem* Root() const { return root_.get(); }

private:
    bool autoIndent_ = false;
    std::unique_ptr<TfsXMLItem> root_;
};

class TfsXMLReader : public platform::TObject {
public:
    explicit TfsXMLReader(platform::TStream& stream);
    // Leaves the stream just after the last byte consumed.
    ~TfsXMLReader() override;

    void ReadHeader();
    void ReadRootItem(TfsXMLItem* item);
    [[noreturn]] void RaiseException() const;

    qint64 Position() const { return position_; }
    void SetPosition(qint64 value);
    qint64 Size() const { return size_; }

private:
    enum class TagResult { Tag, EndOfInput };
    // Next byte, or -1 at the end of input.
    int ReadByte();
    TagResult ReadTag(QByteArray& tag);
    // Reads the children of an element whose start tag is in, up to its end tag.
    void ReadChildren(TfsXMLItem* item, int depth);
    // Name and attribute text from a tag; false for an end marker.
    bool FillItem(TfsXMLItem* item, const QByteArray& tag);

    static constexpr int BlockSize = 4096;
    QByteArray buffer_;
    int bufPos_ = 0;
    int bufEnd_ = 0;
    qint64 position_ = 0;
    qint64 size_ = 0;
    platform::TStream& stream_;
};

class TfsXMLWriter : public platform::TObject {
public:
    explicit TfsXMLWriter(platform::TStream& stream);

    void WriteHeader();
    void WriteRootItem(const TfsXMLItem* rootItem);

    bool AutoIndent() const { return autoIndent_; }
    void SetAutoIndent(bool value) { autoIndent_ = value; }
    platform::TStream* TempStream() const { return tempStream_; }
    void SetTempStream(platform::TStream* stream) { tempStream_ = stream; }

private:
    void WriteItem(const TfsXMLItem* item, int level);
    void Write(const QByteArray& bytes, bool flush = false);

    bool autoIndent_ = false;
    QByteArray buffer_;
    platform::TStream& stream_;
    platform::TStream* tempStream_ = nullptr;
};

} // namespace vizadivive
