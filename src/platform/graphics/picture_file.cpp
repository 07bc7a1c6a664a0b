#include "platform/graphics/picture_file.h"

#include "platform/graphics/graphic.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/regular_file.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// As many first bytes as any picture class needs to tell its files.
constexpr qint64 kHeadBytes = 64;

TFileIdentity IdentityOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// A file's times tell a second change from the first only when they are
// apart by more than the file system's clock step: whole seconds (FAT
// steps by two) where the change time, which only the system sets, has no
// fraction, else at most a few milliseconds. A file read within that step
// after its last modification or change (or before it, by a clock set
// back) may change again without a sign, so it is not known by its identity.
bool SettledWhenRead(const TFileIdentity& identity, const timespec& readAt)
{
    const auto nanoseconds = [](const timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    const qint64 last = std::max(nanoseconds(identity.Modified), nanoseconds(identity.Changed));
    const qint64 step = identity.Changed.tv_nsec == 0 ? 2'000'000'000 : 100'000'000;
    return nanoseconds(readAt) - last > step;
}

// The picture files loaded by name, with the identity each had when read
// and what its reader made of it, while that is held.
class TNamedPictures {
public:
    static TNamedPictures& Instance()
    {
        static TNamedPictures* named = new TNamedPictures;
        return *named;
    }

    std::shared_ptr<const void> Find(const QString& name, const QString& className, const TFileIdentity& identity)
    {
        std::lock_guard guard(mutex_);
        const auto it = named_.find({name, className});
        if (it == named_.end() || !(it->second.Identity == identity))
            return nullptr;
        return it->second.Made.lock();
    }

    void Name(const QString& name, const QString& className, const TFileIdentity& identity,
              const std::shared_ptr<const void>& made)
    {
        std::lock_guard guard(mutex_);
        for (auto it = named_.begin(); it != named_.end();)
            it = it->second.Made.expired() ? named_.erase(it) : std::next(it);
        named_.insert_or_assign({name, className}, TNamed{identity, made});
    }

    // A name whose file is no longer what was read, or was read too soon.
    void Forget(const QString& name, const QString& className)
    {
        std::lock_guard guard(mutex_);
        named_.erase({name, className});
    }

private:
    struct TNamed {
        TFileIdentity Identity;
        std::weak_ptr<const void> Made;
    };
    std::mutex mutex_;
    std::map<std::pair<QString, QString>, TNamed> named_;
};

} // namespace

std::shared_ptr<const void> LoadNamedPicture(
    const QString& fileName, const QString& className,
    const std::function<std::shared_ptr<const void>(const QByteArray& data)>& make)
{
    TNamedPictures& named = TNamedPictures::Instance();
    const QByteArray path = QFile::encodeName(fileName);
    TFileIdentity before;
    if (IdentifyFile(path, before))
        if (std::shared_ptr<const void> known = named.Find(fileName, className, before))
            return known;
    TPictureFile file(fileName);
    const QByteArray data = file.ReadPicture(className);
    timespec readAt{};
    clock_gettime(CLOCK_REALTIME, &readAt);
    std::shared_ptr<const void> made;
    try {
        made = make(data);
    } catch (const EInvalidGraphic& e) {
        file.Refuse(e.Message());
    }
    // Known by its name only when the name still gives the file read, and
    // it did not change while read.
    TFileIdentity after;
    if (IdentifyFile(path, after) && after == file.Identity() && SettledWhenRead(after, readAt))
        named.Name(fileName, className, after, made);
    else
        named.Forget(fileName, className);
    return made;
}

void AdviseLargeBuffer(void* data, qint64 bytes)
{
    // Only buffers of many large pages gain: a smaller one is left to the
    // allocator's own pages.
    constexpr quintptr kLargePage = quintptr(2) << 20;
    if (data == nullptr || bytes < qint64(8 * kLargePage))
        return;
    const quintptr from = (quintptr(data) + kLargePage - 1) & ~(kLargePage - 1);
    const quintptr to = (quintptr(data) + quintptr(bytes)) & ~(kLargePage - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

bool TFileIdentity::operator==(const TFileIdentity& other) const
{
    return Device == other.Device && Inode == other.Inode && Size == other.Size
           && Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec
           && Changed.tv_sec == other.Changed.tv_sec && Changed.tv_nsec == other.Changed.tv_nsec;
}

bool IdentifyFile(const QByteArray& path, TFileIdentity& identity)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    identity = IdentityOf(st);
    return true;
}

TPictureFile::TPictureFile(const QString& fileName) : fileName_(fileName)
{
    struct stat st {};
    try {
        descriptor_ = OpenRegularFile(fileName, O_RDONLY, st);
    } catch (const EFOpenError& e) {
        throw EInvalidGraphic(e.Message() + QStringLiteral("：图片只从普通文件读取"));
    }
    if (descriptor_ < 0)
        RaiseFileOpenError(fileName);
    identity_ = IdentityOf(st);
    if (identity_.Size > MaxPictureFileBytes) {
        ::close(descriptor_);
        throw EInvalidGraphic(Format(QStringLiteral("图片文件“%s”有 %d 字节，超过了图片文件 %d 字节的上限"),
                                     {fileName, qint64(identity_.Size), MaxPictureFileBytes}));
    }
}

TPictureFile::~TPictureFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

QByteArray TPictureFile::Read(qint64 from, qint64 count) const
{
    QByteArray bytes(qsizetype(std::max<qint64>(count, 0)), Qt::Uninitialized);
    AdviseLargeBuffer(bytes.data(), bytes.size());
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::pread(descriptor_, bytes.data() + done, size_t(count - done), off_t(from + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseFileOpenError(fileName_);
        if (n == 0)
            break;
        done += n;
    }
    // A file cut short since it was opened gives what it still has.
    bytes.truncate(qsizetype(done));
    return bytes;
}

QByteArrayView TPictureFile::Bytes(qint64 at, qint64 count)
{
    // Small reads of a structure's headers come out of one read of a page;
    // a walk that goes on through the file reads ever larger windows, so
    // walking it costs about one reading of it.
    constexpr qint64 kFirstWindowBytes = 4096, kLargestWindowBytes = qint64(1) << 20;
    at = std::clamp<qint64>(at, 0, Size());
    count = std::clamp<qint64>(count, 0, Size() - at);
    if (at < windowAt_ || at + count > windowAt_ + window_.size()) {
        const bool onward = !window_.isEmpty() && at >= windowAt_ && at <= windowAt_ + window_.size();
        windowBytes_ = onward ? std::min(2 * windowBytes_, kLargestWindowBytes) : kFirstWindowBytes;
        window_ = Read(windowAt_ = at, std::min(std::max(count, windowBytes_), Size() - at));
    }
    return QByteArrayView(window_).sliced(at - windowAt_, std::min<qint64>(count, window_.size() - (at - windowAt_)));
}

void TPictureFile::Refuse(const QString& reason) const
{
    throw EInvalidGraphic(Format(QStringLiteral("图片文件“%s”（%d 字节）无法读取：%s"), {fileName_, Size(), reason}));
}

void TPictureFile::CheckStart(const QString& className)
{
    const QByteArray head = Read(0, std::min(Size(), kHeadBytes));
    if (GraphicClassMayStart(className, head))
        return;
    // The reader refuses these bytes alone for the reason it would refuse
    // the whole file: they are not how its files start.
    QString reason = QStringLiteral("文件开头不是这种图片的数据");
    if (std::unique_ptr<TGraphic> graphic = CreateGraphic(className)) {
        try {
            graphic->LoadFromBytes(head);
        } catch (const Exception& e) {
            reason = e.Message();
        }
    }
    Refuse(reason);
}

QByteArray TPictureFile::ReadPicture(const QString& className)
{
    CheckStart(className);
    TPictureParts parts;
    try {
        parts = PictureParts(className, *this);
    } catch (const EInvalidGraphic& e) {
        Refuse(e.Message());
    }
    window_.clear();
    if (parts.size() == 1 && parts[0].Made.isEmpty() && parts[0].At == 0)
        return Read(0, parts[0].Count);
    QByteArray bytes;
    bytes.reserve(qsizetype(PicturePartsBytes(parts)));
    for (const TPicturePart& part : parts)
        bytes += part.Made.isEmpty() ? Read(part.At, part.Count) : part.Made;
    return bytes;
}

} // namespace platform
