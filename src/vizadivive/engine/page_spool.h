#pragma once

#include "platform/streams.h"

#include <QHash>
#include <QString>
#include <memory>

// Finished pages of the prepared-pages store, kept serialized: each unloaded
// page element is written once as the bytes it has in a `.fp3`, and read back
// when the page is needed again. In memory by default; in a temporary file when
// the report asks for a file cache. The file is made owner-only with a unique
// name starting "fr" and is unlinked at once, so it disappears with the spool
// or the process, however that ends.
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

    // Writes a loaded, unloadable element at the end and frees its children.
    void Unload(TfrxXMLItem* item);
    // Reads an element this spool unloaded back into it.
    void Load(TfrxXMLItem* item);
    bool Holds(const TfrxXMLItem* item) const;
    // The stored bytes of an element this spool unloaded, exactly as a
    // prepared-report file holds it.
    QByteArray Bytes(const TfrxXMLItem* item);
    // Bytes written so far, garbage of reloaded pages included.
    qint64 Size() const;

private:
    void Open();

    std::unique_ptr<platform::TStream> stream_;
    // Length of the element stored at each offset.
    QHash<qint64, qint64> lengths_;
    bool useFile_ = false;
    bool usesFile_ = false;
    QString tempDir_;
};

} // namespace vizadivive
