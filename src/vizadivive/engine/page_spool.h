#pragma once

#include "platform/runtime/streams.h"

#include <QHash>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

// Finished pages of the prepared-pages store, kept serialized: each unloaded
// page element is written once as the bytes it has in a `.fp3`, and read back
// when the page is needed again. In memory by default; in a temporary file when
// the report asks for a file cache. The file is made owner-only with a unique
// name starting "fr" and is unlinked at once, so it disappears with the spool
// or the process, however that ends.
//
// Beside the bytes, a stored page may keep a record: the page in a compact
// form of the store's own (see TfrxPreviewPages), which rebuilding reads
// instead of parsing the bytes. A record stands only while the bytes it was
// made from do: writing other bytes for the element drops it.
namespace vizadivive {

class TfrxXMLItem;

class TfrxPageSpool {
public:
    TfrxPageSpool();
    ~TfrxPageSpool();
    TfrxPageSpool(const TfrxPageSpool&) = delete;
    TfrxPageSpool& operator=(const TfrxPageSpool&) = delete;

    // Takes effect at the next write into an empty spool.
    void SetFileCache(bool useFile, const QString& tempDir);
    bool UsesFile() const { return usesFile_; }
    // Drops every stored page; elements still unloaded lose their content.
    void Clear();

    // Stores a loaded, unloadable element and frees its children. An element
    // read back from this spool and unchanged keeps its stored bytes; a
    // changed one is written over them when it fits, else into a slot given
    // up before or at the end.
    void Unload(TfrxXMLItem* item);
    // Reads an element this spool unloaded back into it.
    void Load(TfrxXMLItem* item);
    // Puts an element read back from here away again, the caller knowing
    // that nothing changed it since: its stored bytes stand and only its
    // children are freed. Any other element is unloaded.
    void PutBack(TfrxXMLItem* item);
    bool Holds(const TfrxXMLItem* item) const;
    // The stored bytes of an element this spool unloaded, exactly as a
    // prepared-report file holds it.
    QByteArray Bytes(const TfrxXMLItem* item);
    // The size of the store, slots given up included.
    qint64 Size() const;

    // The record of an element this spool holds or read back, none when it
    // has none.
    const std::vector<char16_t>* Record(const TfrxXMLItem* item) const;
    // Keeps a record for an element this spool holds; ignored for any other.
    void SetRecord(const TfrxXMLItem* item, std::vector<char16_t> record);

private:
    // Where an element is stored: its length and the room there.
    struct Slot {
        qint64 length = 0;
        qint64 room = 0;
        std::vector<char16_t> record;
    };

    void Open();
    QByteArray ReadAt(qint64 offset, qint64 length);
    void WriteAt(qint64 offset, const QByteArray& bytes);
    // The offset for bytes that cannot stay where their element was.
    qint64 Place(const QByteArray& bytes);

    std::unique_ptr<platform::TStream> stream_;
    QHash<qint64, Slot> slots_;
    // Slots whose element moved elsewhere, by offset, with their room.
    std::vector<std::pair<qint64, qint64>> given_;
    bool useFile_ = false;
    bool usesFile_ = false;
    QString tempDir_;
};

} // namespace vizadivive
