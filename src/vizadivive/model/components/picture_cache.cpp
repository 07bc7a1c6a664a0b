#include "vizadivive/model/components/picture_cache.h"

#include "platform/runtime/messages.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/model/xml/xml_document.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryFile>
#include <cctype>

namespace vizadivive {

namespace {

// A segment takes no more pictures from here on, so offsets fit 32 bits.
constexpr qint64 kSegmentLimit = 0x6AAAAAAA;
// A picture this large kept in memory is a segment of its own that shares
// the picture's bytes: copied into a segment it would be held twice.
constexpr qint64 kOwnSegmentBytes = qint64(16) << 20;

QByteArray HexPrefix(const QString& text)
{
    qsizetype n = 0;
    while (n < text.size() && std::isxdigit(static_cast<unsigned char>(text[n].toLatin1())) && text[n].unicode() < 128)
        ++n;
    return QByteArray::fromHex(text.left(n - n % 2).toLatin1());
}

} // namespace

TfrxPictureCache::TfrxPictureCache() = default;

TfrxPictureCache::~TfrxPictureCache()
{
    Clear();
}

void TfrxPictureCache::Clear()
{
    // QTemporaryFile removes its file when it is freed.
    segments_.clear();
    items_.clear();
    byContent_.clear();
    recent_.clear();
    recentBytes_ = 0;
    lastBitmap_.reset();
    lastBitmapIndex_ = 0;
}

void TfrxPictureCache::SetTempDir(const QString& value)
{
    if (segments_.empty())
        tempDir_ = value;
}

void TfrxPictureCache::SetUseFileCache(bool value)
{
    if (segments_.empty())
        useFileCache_ = value;
}

QStringList TfrxPictureCache::TempFiles() const
{
    QStringList names;
    for (const auto& s : segments_) {
        if (auto* file = dynamic_cast<QTemporaryFile*>(s.get()))
            names << file->fileName();
    }
    return names;
}

void TfrxPictureCache::Append(const QByteArray& bytes)
{
    if (!useFileCache_ && bytes.size() >= kOwnSegmentBytes) {
        auto segment = std::make_unique<QBuffer>();
        segment->setData(bytes);
        segment->open(QIODevice::ReadOnly);
        segments_.push_back(std::move(segment));
        items_.push_back({static_cast<int>(segments_.size()) - 1, 0});
        return;
    }
    if (segments_.empty() || !segments_.back()->isWritable() || segments_.back()->size() >= kSegmentLimit) {
        std::unique_ptr<QIODevice> segment;
        if (useFileCache_) {
            const QString folder = tempDir_.isEmpty() ? QDir::tempPath() : tempDir_;
            auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("frPicXXXXXX")));
            if (!file->open())
                platform::RaiseFileCreateError(file->fileTemplate());
            segment = std::move(file);
        } else {
            segment = std::make_unique<QBuffer>();
            segment->open(QIODevice::ReadWrite);
        }
        segments_.push_back(std::move(segment));
    }
    QIODevice& last = *segments_.back();
    const qint64 offset = last.size();
    items_.push_back({static_cast<int>(segments_.size()) - 1, offset});
    last.seek(offset);
    if (last.write(bytes) != bytes.size())
        throw platform::EWriteError(QStringLiteral("Stream write error"));
}

QByteArray TfrxPictureCache::Slice(int imageIndex) const
{
    const Entry& e = items_[static_cast<size_t>(imageIndex - 1)];
    QIODevice& segment = *segments_[static_cast<size_t>(e.segment)];
    const bool nextHere = imageIndex < Count() && items_[static_cast<size_t>(imageIndex)].segment == e.segment;
    const qint64 end = nextHere ? items_[static_cast<size_t>(imageIndex)].offset : segment.size();
    if (auto* buffer = qobject_cast<QBuffer*>(&segment); buffer != nullptr && !buffer->isWritable())
        return buffer->data();
    segment.seek(e.offset);
    return segment.read(end - e.offset);
}

void TfrxPictureCache::AddPicture(TfrxPictureView* picture)
{
    const platform::TGraphic* graphic = picture->Picture()->Graphic();
    if (graphic == nullptr || graphic->Empty()) {
        picture->SetImageIndex(0);
        return;
    }
    int index = 0;
    AddPicture(graphic, index);
    picture->SetImageIndex(index);
}

void TfrxPictureCache::AddPicture(const platform::TGraphic* graphic, int& imageIndex)
{
    if (graphic == nullptr)
        return;
    // A JPEG or PNG file is saved as it is held: its bytes, not a copy.
    const auto* encoded = dynamic_cast<const platform::TEncodedGraphic*>(graphic);
    const auto* bitmap = dynamic_cast<const platform::TBitmap*>(graphic);
    const QByteArray bytes = encoded != nullptr ? encoded->Pixels().Data() : graphic->SaveToBytes();
    // The loads of one file share its bytes: met again, they are known
    // without hashing or comparing them.
    for (const auto& [held, index] : recent_)
        if (held.constData() == bytes.constData() && held.size() == bytes.size()) {
            imageIndex = index;
            return;
        }
    const size_t hash = qHash(bytes);
    imageIndex = 0;
    for (auto it = byContent_.find(hash); it != byContent_.end() && it->first == hash; ++it)
        if (Slice(it->second) == bytes) {
            imageIndex = it->second;
            break;
        }
    if (imageIndex == 0) {
        Append(bytes);
        imageIndex = Count();
        byContent_.emplace(hash, imageIndex);
    }
    // Held when its pixels are large (a run-length file of a few kilobytes
    // may decode to hundreds of megabytes) and its file is the very bytes the
    // entry holds: the copy then costs nothing while the picture object keeps
    // its pixels, and afterwards one decode at most.
    const auto entryHolds = [&] {
        const QByteArray held = Slice(imageIndex);
        return held.constData() == bytes.constData() || held == bytes;
    };
    if (bitmap != nullptr && !useFileCache_ && 4 * qint64(bitmap->Width()) * bitmap->Height() >= kOwnSegmentBytes
        && bitmap->FileBytes().constData() == bytes.constData() && entryHolds()) {
        lastBitmap_ = std::make_unique<platform::TBitmap>();
        lastBitmap_->Assign(bitmap);
        lastBitmapIndex_ = imageIndex;
    }
    // A bitmap saved as the file it was loaded from shares that file's
    // bytes with every load of it, as a JPEG or PNG file does.
    const bool fileBytes = bitmap != nullptr && !bitmap->FileBytes().isEmpty()
                           && bitmap->FileBytes().constData() == bytes.constData();
    if (encoded != nullptr || fileBytes) {
        recent_.emplace_back(bytes, imageIndex);
        recentBytes_ += bytes.size();
        while (recent_.size() > kRecentShared || (recent_.size() > 1 && recentBytes_ > kRecentSharedBytes)) {
            recentBytes_ -= recent_.front().first.size();
            recent_.erase(recent_.begin());
        }
    }
}

void TfrxPictureCache::GetPicture(TfrxPictureView* picture) const
{
    const int index = picture->ImageIndex();
    if (index < 1 || index > Count()) {
        picture->Picture()->SetGraphic(std::unique_ptr<platform::TGraphic>());
        return;
    }
    if (index == lastBitmapIndex_) {
        picture->Picture()->SetGraphic(lastBitmap_.get());
        return;
    }
    platform::TMemoryStream stream(Slice(index));
    picture->LoadPictureFromStream(stream);
}

void TfrxPictureCache::GetPicture(platform::TGraphic* graphic, int imageIndex) const
{
    if (graphic == nullptr || imageIndex < 1 || imageIndex > Count())
        return;
    if (imageIndex == lastBitmapIndex_ && dynamic_cast<platform::TBitmap*>(graphic) != nullptr)
        graphic->Assign(lastBitmap_.get());
    else
        graphic->LoadFromBytes(Slice(imageIndex));
}

void TfrxPictureCache::SaveToXML(TfrxXMLItem* item) const
{
    item->Clear();
    for (int i = 1; i <= Count(); ++i)
        item->Add(QStringLiteral("item"))
            ->SetText(QStringLiteral("stream=\"") + QString::fromLatin1(Slice(i).toHex().toUpper())
                      + QStringLiteral("\""));
}

void TfrxPictureCache::LoadFromXML(TfrxXMLItem* item)
{
    Clear();
    for (int i = 0; i < item->Count(); ++i)
        Append(HexPrefix(item->Items(i)->Prop(QStringLiteral("stream"))));
}

} // namespace vizadivive
