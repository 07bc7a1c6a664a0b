/*
 * Keeps unloaded page elements as serialized bytes in one stream, in memory or in a nameless
 * temporary file, and reads them back on demand. Unload ties an element to its place through Data,
 * set to this spool, and Offset, the key of its slot; Load and Bytes find it by these two. The
 * slot stays while the element is loaded again, so putting it away later can reuse the place.
 * Clear drops the stream and the slots together, after which Holds is false for elements stored
 * before.
 */
#include "vizadivive/engine/page_spool.h"

#include "platform/runtime/messages.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/model/xml/xml_document.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>

namespace vizadivive {

namespace {

// A stream over a temporary file that no longer has a name.
class TUnlinkedFileStream : public platform::TStream {
public:
    explicit TUnlinkedFileStream(const QString& dir) : file_(QDir(dir).filePath(QStringLiteral("frXXXXXX")))
    {
        // QTemporaryFile makes the file readable and writable by its owner only.
        if (!file_.open())
            platform::RaiseFileCreateError(file_.fileTemplate());
        // On Unix-like systems the open handle keeps the data reachable after the name is gone.
        QFile::remove(file_.fileName());
    }

    // QFile reports an error as -1; it is turned into 0, so the caller sees no bytes read.
    qint64 Read(void* buffer, qint64 count) override
    {
        return count > 0 ? std::max<qint64>(file_.read(static_cast<char*>(buffer), count), 0) : 0;
    }
    qint64 Write(const void* buffer, qint64 count) override
    {
        return count > 0 ? std::max<qint64>(file_.write(static_cast<const char*>(buffer), count), 0) : 0;
    }
    qint64 Seek(qint64 offset, platform::TSeekOrigin origin) override
    {
        qint64 target = offset;
        if (origin == platform::soCurrent)
            target += file_.pos();
        else if (origin == platform::soEnd)
            target += file_.size();
        // A target before the start is clamped to 0. With 100 bytes, an offset of -20 from soEnd
        // goes to 80.
        file_.seek(std::max<qint64>(target, 0));
        return file_.pos();
    }
    qint64 Position() const override { return file_.pos(); }
    qint64 Size() const override { return file_.size(); }
    void SetSize(qint64 newSize) override { file_.resize(newSize); }

private:
    mutable QTemporaryFile file_;
};

} // namespace

TfrxPageSpool::TfrxPageSpool() = default;
TfrxPageSpool::~TfrxPageSpool() = default;

void TfrxPageSpool::SetFileCache(bool useFile, const QString& tempDir)
{
    useFile_ = useFile;
    tempDir_ = tempDir;
}

void TfrxPageSpool::Clear()
{
    stream_.reset();
    slots_.clear();
    given_.clear();
    usesFile_ = false;
}

void TfrxPageSpool::Open()
{
    if (stream_)
        return;
    if (useFile_) {
        // The empty path is tested first because QDir takes it as the current directory, which
        // would pass the exists test.
        const QString dir = !tempDir_.isEmpty() && QDir(tempDir_).exists() ? tempDir_ : frxGetTempDir();
        stream_ = std::make_unique<TUnlinkedFileStream>(dir);
        usesFile_ = true;
    } else {
        stream_ = std::make_unique<platform::TMemoryStream>();
        usesFile_ = false;
    }
}

QByteArray TfrxPageSpool::ReadAt(qint64 offset, qint64 length)
{
    stream_->SetPosition(offset);
    return stream_->ReadBytes(length);
}

void TfrxPageSpool::WriteAt(qint64 offset, const QByteArray& bytes)
{
    stream_->SetPosition(offset);
    stream_->WriteBuffer(bytes);
}

// Takes the first given-up slot that is large enough, else appends. With rooms of 50 and 200 on
// offer, 120 bytes go into the second, which keeps its room of 200 for later growth.
qint64 TfrxPageSpool::Place(const QByteArray& bytes)
{
    const qint64 length = bytes.size();
    for (auto it = given_.begin(); it != given_.end(); ++it) {
        if (it->second >= length) {
            // Copied out before the erase, which invalidates the iterator.
            const auto [offset, room] = *it;
            given_.erase(it);
            WriteAt(offset, bytes);
            slots_.insert(offset, Slot{length, room, {}});
            return offset;
        }
    }
    const qint64 offset = stream_->Seek(0, platform::soEnd);
    WriteAt(offset, bytes);
    slots_.insert(offset, Slot{length, length, {}});
    return offset;
}

void TfrxPageSpool::Unload(TfrxXMLItem* item)
{
    if (!item->Loaded() || !item->Unloadable())
        return;
    Open();
    // Written to memory first, because the length decides where the bytes can go.
    platform::TMemoryStream written;
    {
        TfrxXMLWriter writer(written);
        writer.WriteRootItem(item);
    }
    const QByteArray bytes = written.Bytes();
    qint64 offset = -1;
    // An element read back from here still knows its slot: browsing,
    // printing and exporting put pages away unchanged, again and again.
    if (item->Data() == this) {
        const auto slot = slots_.find(item->Offset());
        if (slot != slots_.end()) {
            // Identical bytes are not written again, and the record beside them stays valid.
            if (slot->length == bytes.size() && ReadAt(slot.key(), slot->length) == bytes) {
                offset = slot.key();
            } else if (slot->room >= bytes.size()) {
                // The room keeps its old size, so a page that shrinks from 300 to 200 bytes can
                // grow back to 300 in place. The record was made from the old bytes and has to go.
                WriteAt(slot.key(), bytes);
                slot->length = bytes.size();
                slot->record.clear();
                offset = slot.key();
            } else {
                // The slot is too small for these bytes, so Place will pass over it now, but a
                // smaller element may take it later.
                given_.emplace_back(slot.key(), slot->room);
                slots_.erase(slot);
            }
        }
    }
    if (offset < 0)
        offset = Place(bytes);
    item->SetOffset(offset);
    item->SetData(this);
    // An unloadable element counts as unloaded once its children are gone.
    item->Clear();
}

void TfrxPageSpool::PutBack(TfrxXMLItem* item)
{
    if (item->Loaded() && item->Unloadable() && item->Data() == this && slots_.contains(item->Offset())) {
        item->Clear();
        return;
    }
    Unload(item);
}

bool TfrxPageSpool::Holds(const TfrxXMLItem* item) const
{
    return item->Data() == this && !item->Loaded() && slots_.contains(item->Offset());
}

void TfrxPageSpool::Load(TfrxXMLItem* item)
{
    if (!Holds(item))
        return;
    {
        TfrxXMLReader reader(*stream_);
        reader.SetPosition(item->Offset());
        reader.ReadRootItem(item, true);
    }
    // The element keeps its slot (Data and Offset) for when it is put away
    // again.
    item->SetLoaded(true);
}

// Empty for an element that is loaded at the moment, even when its slot still exists.
QByteArray TfrxPageSpool::Bytes(const TfrxXMLItem* item)
{
    if (!Holds(item))
        return {};
    return ReadAt(item->Offset(), slots_.value(item->Offset()).length);
}

qint64 TfrxPageSpool::Size() const
{
    return stream_ ? stream_->Size() : 0;
}

// The pointer leads into slots_, so storing another element or calling Clear may invalidate it. An
// empty record counts as none.
const std::vector<char16_t>* TfrxPageSpool::Record(const TfrxXMLItem* item) const
{
    if (item->Data() != this)
        return nullptr;
    const auto slot = slots_.constFind(item->Offset());
    return slot != slots_.cend() && !slot->record.empty() ? &slot->record : nullptr;
}

void TfrxPageSpool::SetRecord(const TfrxXMLItem* item, std::vector<char16_t> record)
{
    if (!Holds(item))
        return;
    slots_[item->Offset()].record = std::move(record);
}

} // namespace vizadivive
