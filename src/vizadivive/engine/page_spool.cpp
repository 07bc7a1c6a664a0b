#include "vizadivive/engine/page_spool.h"

#include "platform/messages.h"
#include "vizadivive/model/utils.h"
#include "vizadivive/model/xml_document.h"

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
        QFile::remove(file_.fileName());
    }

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
    lengths_.clear();
    usesFile_ = false;
}

void TfrxPageSpool::Open()
{
    if (stream_)
        return;
    if (useFile_) {
        const QString dir = !tempDir_.isEmpty() && QDir(tempDir_).exists() ? tempDir_ : frxGetTempDir();
        stream_ = std::make_unique<TUnlinkedFileStream>(dir);
        usesFile_ = true;
    } else {
        stream_ = std::make_unique<platform::TMemoryStream>();
        usesFile_ = false;
    }
}

void TfrxPageSpool::Unload(TfrxXMLItem* item)
{
    if (!item->Loaded() || !item->Unloadable())
        return;
    Open();
    const qint64 offset = stream_->Seek(0, platform::soEnd);
    {
        TfrxXMLWriter writer(*stream_);
        writer.WriteRootItem(item);
    }
    lengths_.insert(offset, stream_->Size() - offset);
    item->SetOffset(offset);
    item->SetData(this);
    // An unloadable element counts as unloaded once its children are gone.
    item->Clear();
}

bool TfrxPageSpool::Holds(const TfrxXMLItem* item) const
{
    return item->Data() == this && !item->Loaded() && lengths_.contains(item->Offset());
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
    item->SetLoaded(true);
    item->SetData(nullptr);
}

QByteArray TfrxPageSpool::Bytes(const TfrxXMLItem* item)
{
    if (!Holds(item))
        return {};
    stream_->SetPosition(item->Offset());
    return stream_->ReadBytes(lengths_.value(item->Offset()));
}

qint64 TfrxPageSpool::Size() const
{
    return stream_ ? stream_->Size() : 0;
}

} // namespace vizadivive
