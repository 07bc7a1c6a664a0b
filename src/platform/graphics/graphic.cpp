/*
 * Keeps a process-wide registry of graphic classes and file extensions, and holds the shared parts
 * of a graphic and of the picture that owns one. A load picks a class by extension, by the data's
 * first bytes or by a stored class name, makes a graphic through the registered factory, lets it
 * read, and installs it after the read has succeeded. Changes travel upwards: a graphic's OnChange
 * calls the owning picture, which calls its own OnChange. Registry calls pass through
 * EnsureBuiltins before they take the mutex.
 */
#include "platform/graphics/graphic.h"

#include "platform/runtime/component_stream.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture_file.h"
#include "platform/graphics/raster_images.h"

#include <QFileInfo>
#include <QHash>
#include <atomic>
#include <mutex>

namespace platform {

namespace {

struct TGraphicClass {
    QString Name;
    TGraphicFactory Factory;
    TGraphicSniffer Sniffer;
};

struct TFileFormat {
    QString Extension;
    QString Description;
    QString ClassName;
};

// The mutex guards both lists. Names and extensions are unique regardless of letter case, because
// registering an existing one replaces its entry.
struct TGraphicRegistry {
    std::mutex Mutex;
    std::vector<TGraphicClass> Classes;
    std::vector<TFileFormat> Formats;
};

// Built on the first call, so code that registers during static initialisation finds it
// constructed.
TGraphicRegistry& Registry()
{
    static TGraphicRegistry registry;
    return registry;
}

// True while the built-ins register themselves. Their calls come back through EnsureBuiltins, and
// entering call_once again on the same flag from inside it would deadlock.
std::atomic<bool> registeringBuiltins{false};

// The built-in classes join the registry on its first use, so no start-up
// order matters and callers may still replace them.
void EnsureBuiltins()
{
    static std::once_flag once;
    if (registeringBuiltins.load())
        return;
    std::call_once(once, [] {
        registeringBuiltins = true;
        RegisterRasterGraphics();
        RegisterMetafileGraphic();
        registeringBuiltins = false;
    });
}

} // namespace

// Depths below 32 bits count as 32: a 1000 by 500 picture at 8 bits is measured as 1000 * 500 * 32
// / 8 = 2,000,000 bytes. Negative sides are refused.
void CheckPictureSize(qint64 width, qint64 height, int bitsPerPixel)
{
    // The sides are tested first, so the product is formed just for sides within the limit.
    if (width < 0 || height < 0 || width > MaxPictureSidePixels || height > MaxPictureSidePixels
        || width * height * std::max(bitsPerPixel, 32) / 8 > MaxPictureDecodedBytes)
        throw EInvalidGraphic(StandardMessage(SPictureTooLarge, {width, height}));
}

// --- TGraphic ---------------------------------------------------------------

const TClassInfo& TGraphic::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TGraphic"), TPersistent::StaticClassInfo(), {});
    return info;
}

// The base class ignores a new size; a graphic that can be resized, such as TMetafile, overrides
// both setters.
void TGraphic::SetWidth(int) {}

void TGraphic::SetHeight(int) {}

void TGraphic::SetTransparent(bool value)
{
    if (transparent_ != value) {
        transparent_ = value;
        Changed();
    }
}

// Sets the flag before the callback, so a handler already sees Modified() as true. The kept
// original bytes stay: loading a metafile ends in this call too, and its setters call DropOriginal
// themselves.
void TGraphic::Changed()
{
    modified_ = true;
    if (OnChange)
        OnChange();
}

void TGraphic::LoadFromBytes(const QByteArray& bytes)
{
    // The stream shares the bytes, and so does what the graphic keeps of them.
    TMemoryStream stream(bytes);
    LoadFromStream(stream);
}

QByteArray TGraphic::SaveToBytes() const
{
    // A graphic saves the bytes it was loaded from while it keeps them: they
    // are given shared, so a large picture saved whole is not held twice.
    if (!original_.isEmpty())
        return original_;
    TMemoryStream stream;
    SaveToStream(stream);
    return stream.Bytes();
}

void TGraphic::LoadFromFile(const QString& fileName)
{
    // JPEG, PNG and BMP files are known by name once loaded, not read again.
    if (auto* encoded = dynamic_cast<TEncodedGraphic*>(this)) {
        encoded->LoadFile(fileName);
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(this)) {
        bitmap->LoadFile(fileName);
        return;
    }
    TPictureFile file(fileName);
    TMemoryStream stream(file.ReadPicture(ClassName()));
    // A format error is handed to the file object, which was given the file name; other exceptions
    // pass through.
    try {
        LoadFromStream(stream);
    } catch (const EInvalidGraphic& e) {
        file.Refuse(e.Message());
    }
}

void TGraphic::SaveToFile(const QString& fileName) const
{
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}

void TGraphic::ReadData(TStream& stream)
{
    LoadFromStream(stream);
}

void TGraphic::WriteData(TStream& stream) const
{
    SaveToStream(stream);
}

// --- registry ---------------------------------------------------------------

void RegisterGraphicClass(const QString& className, TGraphicFactory factory, TGraphicSniffer sniffer)
{
    // Built-ins go in first, so a caller's class of the same name replaces theirs instead of being
    // replaced later.
    EnsureBuiltins();
    TGraphicRegistry& r = Registry();
    std::lock_guard guard(r.Mutex);
    for (TGraphicClass& c : r.Classes) {
        // Replacing in place keeps the entry's position, and with it the order in which
        // GraphicClassOfData asks the sniffers.
        if (c.Name.compare(className, Qt::CaseInsensitive) == 0) {
            c.Factory = std::move(factory);
            c.Sniffer = std::move(sniffer);
            return;
        }
    }
    r.Classes.push_back({className, std::move(factory), std::move(sniffer)});
}

std::unique_ptr<TGraphic> CreateGraphic(const QString& className)
{
    EnsureBuiltins();
    // The factory is copied out and run after the lock is released, so it may use the registry
    // itself; the mutex is not recursive.
    TGraphicFactory factory;
    {
        TGraphicRegistry& r = Registry();
        std::lock_guard guard(r.Mutex);
        for (const TGraphicClass& c : r.Classes) {
            if (c.Name.compare(className, Qt::CaseInsensitive) == 0)
                factory = c.Factory;
        }
    }
    return factory ? factory() : nullptr;
}

bool GraphicClassMayStart(const QString& className, const QByteArray& head)
{
    EnsureBuiltins();
    TGraphicSniffer sniffer;
    {
        TGraphicRegistry& r = Registry();
        std::lock_guard guard(r.Mutex);
        for (const TGraphicClass& c : r.Classes)
            if (c.Name.compare(className, Qt::CaseInsensitive) == 0)
                sniffer = c.Sniffer;
    }
    // An unknown class has no sniffer either, so it too yields true.
    return !sniffer || sniffer(head);
}

QString GraphicClassOfData(const QByteArray& head)
{
    EnsureBuiltins();
    TGraphicRegistry& r = Registry();
    // The sniffers run under the lock here, so they must not call back into the registry. The
    // first match in registration order wins, and classes without a sniffer are passed over.
    std::lock_guard guard(r.Mutex);
    for (const TGraphicClass& c : r.Classes) {
        if (c.Sniffer && c.Sniffer(head))
            return c.Name;
    }
    return {};
}

int GraphicFieldHeaderSize(const QByteArray& head, qint64 dataSize)
{
    if (head.size() < 8 || dataSize < 8)
        return 0;
    // The quint8 cast keeps a byte such as 0x80 from being sign-extended.
    const auto u8 = [&](int i) { return quint32(quint8(head[i])); };
    const quint32 w1 = u8(0) | u8(1) << 8;
    const quint32 w2 = u8(2) | u8(3) << 8;
    const quint32 len = u8(4) | u8(5) << 8 | u8(6) << 16 | u8(7) << 24;
    // For 108 bytes of data starting 01 00 00 01 64 00 00 00, w1 is 1, w2 is 0x0100 and len is 100
    // = 108 - 8, so 8 is returned.
    return w1 == 1 && w2 == 0x0100 && qint64(len) == dataSize - 8 ? 8 : 0;
}

// --- TPicture ---------------------------------------------------------------

const TClassInfo& TPicture::StaticClassInfo()
{
    // The picture stores itself through its "Data" property only.
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TPicture"), TPersistent::StaticClassInfo(), {});
    return info;
}

TPicture::~TPicture() = default;

// The class name is not checked here; an unregistered one shows up when LoadFromFile gets no
// graphic from CreateGraphic.
void TPicture::RegisterFileFormat(const QString& extension, const QString& description, const QString& className)
{
    EnsureBuiltins();
    TGraphicRegistry& r = Registry();
    std::lock_guard guard(r.Mutex);
    for (TFileFormat& f : r.Formats) {
        if (f.Extension.compare(extension, Qt::CaseInsensitive) == 0) {
            f = {extension, description, className};
            return;
        }
    }
    r.Formats.push_back({extension, description, className});
}

void TPicture::UnregisterFileFormat(const QString& extension)
{
    EnsureBuiltins();
    TGraphicRegistry& r = Registry();
    std::lock_guard guard(r.Mutex);
    std::erase_if(r.Formats,
                  [&](const TFileFormat& f) { return f.Extension.compare(extension, Qt::CaseInsensitive) == 0; });
}

QString TPicture::FileFormatClass(const QString& extension)
{
    EnsureBuiltins();
    TGraphicRegistry& r = Registry();
    std::lock_guard guard(r.Mutex);
    for (const TFileFormat& f : r.Formats) {
        if (f.Extension.compare(extension, Qt::CaseInsensitive) == 0)
            return f.ClassName;
    }
    return {};
}

void TPicture::Changed()
{
    if (OnChange)
        OnChange();
}

// The copy is complete before the old graphic is let go, so a failed Assign leaves the picture as
// it was, and value may be the picture's own graphic.
void TPicture::SetGraphic(const TGraphic* value)
{
    if (value == nullptr) {
        SetGraphic(std::unique_ptr<TGraphic>());
        return;
    }
    std::unique_ptr<TGraphic> copy = CreateGraphic(value->ClassName());
    if (copy == nullptr)
        throw EInvalidGraphic(QStringLiteral("Unknown picture format"));
    copy->Assign(value);
    SetGraphic(std::move(copy));
}

// Drops an unread payload, which the new graphic replaces. The graphic's previous OnChange is
// overwritten with one that captures this picture, and the picture is notified by hand because
// installing a graphic fires nothing on it.
void TPicture::SetGraphic(std::unique_ptr<TGraphic> value)
{
    unread_.clear();
    graphic_ = std::move(value);
    if (graphic_ != nullptr)
        graphic_->OnChange = [this] { Changed(); };
    Changed();
}

void TPicture::Assign(const TPersistent* source)
{
    if (source == nullptr) {
        SetGraphic(std::unique_ptr<TGraphic>());
        return;
    }
    if (const auto* picture = dynamic_cast<const TPicture*>(source)) {
        SetGraphic(picture->Graphic());
        // Copied after SetGraphic, which clears the field.
        unread_ = picture->unread_;
        return;
    }
    if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
        SetGraphic(graphic);
        return;
    }
    TPersistent::Assign(source);
}

// The last argument tells whether there is something to store: an empty graphic does not count, a
// kept unread payload does.
void TPicture::DefineProperties(TFiler& filer)
{
    filer.DefineBinaryProperty(
        QStringLiteral("Data"), [this](const QByteArray& bytes) { SetDataBytes(bytes); },
        [this] { return DataBytes(); }, (graphic_ != nullptr && !graphic_->Empty()) || !unread_.isEmpty());
}

void TPicture::LoadFromFile(const QString& fileName)
{
    // suffix() gives the part after the last dot, so "logo.old.png" is looked up as "png".
    const QString ext = QFileInfo(fileName).suffix();
    const QString className = FileFormatClass(ext);
    std::unique_ptr<TGraphic> graphic = className.isEmpty() ? nullptr : CreateGraphic(className);
    if (graphic == nullptr) {
        // What the name names is said first, as for a known extension: a
        // missing file, a device, a FIFO or a folder is refused as such.
        const TPictureFile file(fileName);
        throw EInvalidGraphic(QStringLiteral("图片文件“%1”的扩展名“.%2”不是能读取的图片格式").arg(fileName, ext));
    }
    // The new graphic reads before it is installed, so a failed load keeps the current picture.
    graphic->LoadFromFile(fileName);
    SetGraphic(std::move(graphic));
}

void TPicture::SaveToFile(const QString& fileName) const
{
    if (graphic_ != nullptr)
        graphic_->SaveToFile(fileName);
}

void TPicture::LoadFromStream(TStream& stream)
{
    const qint64 start = stream.Position();
    // Looks at up to 64 bytes and then moves back, so the graphic reads from the same start.
    const QByteArray head = stream.ReadBytes(std::min<qint64>(64, stream.Size() - start));
    stream.SetPosition(start);
    std::unique_ptr<TGraphic> graphic = CreateGraphic(GraphicClassOfData(head));
    if (graphic == nullptr)
        throw EInvalidGraphic(QStringLiteral("Unknown picture format"));
    graphic->LoadFromStream(stream);
    SetGraphic(std::move(graphic));
}

void TPicture::SaveToStream(TStream& stream) const
{
    if (graphic_ != nullptr)
        graphic_->SaveToStream(stream);
}

void TPicture::ReadData(TStream& stream)
{
    // For a TBitmap the payload starts with the byte 7 and the seven letters of the name; a length
    // of 0 means no picture.
    const int length = stream.ReadUInt8();
    const QString className = QString::fromUtf8(stream.ReadBytes(length));
    if (className.isEmpty()) {
        SetGraphic(std::unique_ptr<TGraphic>());
        return;
    }
    std::unique_ptr<TGraphic> graphic = CreateGraphic(className);
    if (graphic == nullptr)
        throw EInvalidGraphic(QStringLiteral("Unknown picture format"));
    graphic->ReadData(stream);
    // Loading may have marked the graphic modified through Changed; data just read from storage
    // counts as unmodified.
    graphic->SetModified(false);
    SetGraphic(std::move(graphic));
}

void TPicture::WriteData(TStream& stream) const
{
    // The length must fit one byte, hence the cut at 255. Without a graphic the payload is a
    // single zero byte, which ReadData takes as no picture.
    const QByteArray name = graphic_ != nullptr ? graphic_->ClassName().toUtf8().left(255) : QByteArray();
    stream.WriteUInt8(quint8(name.size()));
    stream.WriteBuffer(name);
    if (graphic_ != nullptr)
        graphic_->WriteData(stream);
}

QByteArray TPicture::DataBytes() const
{
    if (graphic_ == nullptr && !unread_.isEmpty())
        return unread_;
    TMemoryStream stream;
    WriteData(stream);
    return stream.Bytes();
}

void TPicture::SetDataBytes(const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.WriteBuffer(bytes);
    stream.SetPosition(0);
    try {
        ReadData(stream);
    } catch (const Exception&) {
        // The graphic is cleared first because SetGraphic also empties unread_; the bytes are then
        // kept for DataBytes, and the caller still gets the exception.
        SetGraphic(std::unique_ptr<TGraphic>());
        unread_ = bytes;
        throw;
    }
}

} // namespace platform
