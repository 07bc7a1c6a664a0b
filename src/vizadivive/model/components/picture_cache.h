#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QIODevice;

namespace platform {
class TGraphic;
}

// The bytes of the pictures of prepared pages, so that copies of a picture
// object keep only an image number (1-based). Every added picture of new
// bytes is one entry, appended to large shared segments in memory or in
// temporary files (owner-only, named "frPic…", removed by Clear and when the
// cache goes); a large picture kept in memory is a segment of its own that
// shares the picture's bytes. A picture of the same bytes as an entry added
// before gets that entry's number, so a band that prints one picture for
// every record holds its bytes once. The last bitmap of many pixels added in
// memory is also held as a copy sharing its pixels, so the page that shows it draws
// the pixels its picture object decoded instead of decoding its file again.
namespace vizadivive {

class TfrxPictureView;
class TfrxXMLItem;

class TfrxPictureCache {
public:
    TfrxPictureCache();
    ~TfrxPictureCache();
    TfrxPictureCache(const TfrxPictureCache&) = delete;
    TfrxPictureCache& operator=(const TfrxPictureCache&) = delete;

    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }

    // The picture object's graphic as a new entry, its number in
    // ImageIndex; an object without a graphic gets 0 and no entry.
    void AddPicture(TfrxPictureView* picture);
    // The entry of the graphic's bytes, added when new, its number in
    // imageIndex; none adds nothing and leaves imageIndex alone.
    void AddPicture(const platform::TGraphic* graphic, int& imageIndex);
    // The picture object's graphic from entry ImageIndex; a number out of
    // range clears it.
    void GetPicture(TfrxPictureView* picture) const;
    // The graphic from entry imageIndex; out of range does nothing.
    void GetPicture(platform::TGraphic* graphic, int imageIndex) const;

    // One "item" child per entry, its bytes in upper-case hexadecimal.
    void SaveToXML(TfrxXMLItem* item) const;
    // Clear, then one entry per child; hexadecimal stops at the first
    // character that is not a digit.
    void LoadFromXML(TfrxXMLItem* item);

    // Both take effect only while the cache has no segment.
    const QString& TempDir() const { return tempDir_; }
    void SetTempDir(const QString& value);
    bool UseFileCache() const { return useFileCache_; }
    void SetUseFileCache(bool value);
    // The temporary files of the segments, in file mode.
    QStringList TempFiles() const;

private:
    struct Entry {
        int segment;
        qint64 offset;
    };
    void Append(const QByteArray& bytes);
    QByteArray Slice(int imageIndex) const;

    std::vector<Entry> items_;
    // The numbers of the entries added, by the hash of their bytes.
    std::multimap<size_t, int> byContent_;
    // The bytes of the last JPEG and PNG pictures and bitmap files added,
    // held (so they stay at their address) with their numbers.
    static constexpr size_t kRecentShared = 8;
    static constexpr qint64 kRecentSharedBytes = qint64(64) << 20;
    std::vector<std::pair<QByteArray, int>> recent_;
    qint64 recentBytes_ = 0;
    std::vector<std::unique_ptr<QIODevice>> segments_;
    std::unique_ptr<platform::TGraphic> lastBitmap_;
    int lastBitmapIndex_ = 0;
    QString tempDir_;
    bool useFileCache_ = false;
};

} // namespace vizadivive
