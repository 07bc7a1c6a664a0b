/*
 * Turns container bytes into a class name, a file name, a picture and its extent, and builds such
 * bytes from files and clipboard images. Loading, embedding, pasting, assigning and destroying all
 * end in SetData, which stores the bytes and runs Examine. Only Examine and its two parsers write
 * the derived fields, so these follow the bytes held. Both parsers read length-prefixed fields
 * through TFields, whose Ok is tested once after a run of reads. Saving uses the stored bytes
 * alone.
 */
#include "platform/office/ole_container.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/office/compound_file.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtEndian>
#include <cstring>

namespace platform {

namespace {

constexpr char kEmbeddedMarker[] = "KVOLEEMB";
constexpr qsizetype kMarkerSize = 8;
constexpr quint16 kEmbeddedVersion = 1;
// A prefix the container data may carry before its compound file.
constexpr qsizetype kCompoundSearch = 1024;

// Clipboard formats of a presentation.
constexpr quint32 kMetafilePicture = 3;
constexpr quint32 kDib = 8;
constexpr quint32 kEnhancedMetafile = 14;

// Reads little-endian fields from a byte run, remembering whether any read
// went past its end.
class TFields {
public:
    // The reader keeps a reference, not a copy, so the byte array must outlive it.
    explicit TFields(const QByteArray& bytes) : bytes_(bytes) {}
    quint32 U32()
    {
        if (!Has(4))
            return 0;
        const quint32 value = qFromLittleEndian<quint32>(bytes_.constData() + at_);
        at_ += 4;
        return value;
    }
    // A failed length read gives 0 and the failure sticks, so Bytes(U32()) on a cut-off run
    // returns nothing and leaves Ok false.
    QByteArray Bytes(quint64 count)
    {
        if (!Has(count))
            return {};
        const QByteArray value = bytes_.mid(at_, qsizetype(count));
        at_ += qsizetype(count);
        return value;
    }
    void Skip(quint64 count)
    {
        if (Has(count))
            at_ += qsizetype(count);
    }
    bool Ok() const { return ok_; }

private:
    bool Has(quint64 count)
    {
        // at_ never passes the end, so the subtraction cannot go negative. Comparing in 64 bits
        // keeps a length such as 0xFFFFFFFF from turning into a small or negative one.
        if (ok_ && count <= quint64(bytes_.size() - at_))
            return true;
        ok_ = false;
        return false;
    }
    const QByteArray& bytes_;
    qsizetype at_ = 0;
    bool ok_ = true;
};

void PutU32(QByteArray& bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

// A BMP file around a device-independent bitmap (header, palette, bits).
QByteArray BmpFromDib(const QByteArray& dib)
{
    if (dib.size() < 40)
        return {};
    const quint32 headerSize = qFromLittleEndian<quint32>(dib.constData());
    const quint16 bits = qFromLittleEndian<quint16>(dib.constData() + 14);
    const quint32 compression = qFromLittleEndian<quint32>(dib.constData() + 16);
    quint32 colours = qFromLittleEndian<quint32>(dib.constData() + 32);
    // A zero count means the full palette for the depth: 4 bits give 16 entries, 8 bits give 256.
    // Above 8 bits zero means no palette.
    if (colours == 0 && bits <= 8)
        colours = 1u << bits;
    if (headerSize < 40 || headerSize > quint32(dib.size()) || colours > 256)
        return {};
    // A 40-byte header with compression 3 is followed by three 4-byte colour masks, which push the
    // pixels back; longer headers hold the masks themselves.
    const quint32 masks = headerSize == 40 && compression == 3 ? 12 : 0;
    // 14 is the size of the file header built below. An 8-bit picture with a 40-byte header and a
    // full palette has its pixels at 14 + 40 + 0 + 1024 = 1078.
    const quint32 offset = 14 + headerSize + masks + colours * 4;
    QByteArray bmp("BM");
    PutU32(bmp, quint32(14 + dib.size()));
    PutU32(bmp, 0);
    PutU32(bmp, offset);
    return bmp + dib;
}

// The container data of a file embedded here.
QByteArray EmbeddedData(const QString& fileName, const QByteArray& bytes)
{
    const QByteArray name = fileName.toUtf8();
    // The explicit size leaves out the literal's terminating zero. With a 5-byte name the file's
    // bytes start at 8 + 2 + 4 + 5 + 4 = 23. ExamineEmbedded reads this layout, so the two must
    // change together.
    QByteArray data(kEmbeddedMarker, kMarkerSize);
    data.append(char(kEmbeddedVersion & 0xFF)).append(char(kEmbeddedVersion >> 8));
    PutU32(data, quint32(name.size()));
    data += name;
    PutU32(data, quint32(bytes.size()));
    data += bytes;
    return data;
}

// The graphic read from the bytes, or nullptr when they are none of its kind.
std::unique_ptr<TGraphic> GraphicFromBytes(std::unique_ptr<TGraphic> graphic, const QByteArray& bytes)
{
    if (graphic == nullptr || bytes.isEmpty())
        return nullptr;
    // Damaged picture bytes must not make SetData raise, so a failed load counts as no picture.
    try {
        graphic->LoadFromBytes(bytes);
    } catch (const Exception&) {
        return nullptr;
    }
    if (graphic->Empty())
        return nullptr;
    return graphic;
}

// Pixels at 96 per inch in hundredths of a millimetre.
QSize HiMetricOf(const TGraphic& graphic)
{
    // 96 pixels give 2540 and 100 give 2645, the fraction dropped. The product needs 64 bits: from
    // about 845,000 pixels on it no longer fits an int.
    return {int(qint64(graphic.Width()) * 2540 / 96), int(qint64(graphic.Height()) * 2540 / 96)};
}

QByteArray ReadWholeFile(const QString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    // The size is checked before the read, so an oversized file is never brought into memory.
    if (file.Size() > MaxOleDataBytes)
        throw EReadError(QStringLiteral("The file %1 is larger than %2 bytes").arg(fileName).arg(MaxOleDataBytes));
    return file.ReadBytes(file.Size());
}

} // namespace

const TTypeInfo& TypeInfoTSizeMode()
{
    // The names stand in the declaration order of TSizeMode; a new value has to be added in both
    // places.
    static const auto info = TTypeInfo::Enumeration(
        QStringLiteral("TSizeMode"), {QStringLiteral("smClip"), QStringLiteral("smCenter"), QStringLiteral("smScale"),
                                      QStringLiteral("smStretch"), QStringLiteral("smAutoSize")});
    return info;
}

const TClassInfo& TOleContainer::StaticClassInfo()
{
    using P = TPropBuilder<TOleContainer>;
    using T = TOleContainer;
    static const TClassInfo info = TClassInfo::Component<TOleContainer>(
        QStringLiteral("TOleContainer"), TComponent::StaticClassInfo(),
        {
            P::Enum("SizeMode", TypeInfoTSizeMode(), &T::SizeMode, &T::SetSizeMode).Default(smClip),
        });
    return info;
}

TOleContainer::TOleContainer(TComponent* owner) : TComponent(owner) {}

TOleContainer::~TOleContainer() = default;

void TOleContainer::SetData(const QByteArray& data)
{
    data_ = data;
    Examine();
}

void TOleContainer::DestroyObject()
{
    // Empty data matches neither kind, so Examine just clears the derived fields and State becomes
    // osEmpty. SizeMode stays.
    SetData({});
}

void TOleContainer::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TOleContainer*>(source)) {
        // Only the bytes are copied. The picture has a single owner and is built again from them.
        SetData(other->data_);
        sizeMode_ = other->sizeMode_;
        return;
    }
    TComponent::Assign(source);
}

void TOleContainer::LoadFromStream(TStream& stream)
{
    const quint32 size = stream.ReadUInt32();
    if (size > quint64(MaxOleDataBytes))
        throw EReadError(QStringLiteral("Embedded object data of %1 bytes is larger than %2 bytes")
                             .arg(size)
                             .arg(MaxOleDataBytes));
    // The bytes are read in full before SetData starts, so a raise from the stream leaves the old
    // data and picture in place.
    SetData(stream.ReadBytes(size));
}

void TOleContainer::SaveToStream(TStream& stream) const
{
    stream.WriteUInt32(quint32(data_.size()));
    stream.WriteBuffer(data_);
}

void TOleContainer::LoadFromFile(const QString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TOleContainer::SaveToFile(const QString& fileName) const
{
    SaveFileAtomically(fileName, [this](TStream& stream) { SaveToStream(stream); });
}

void TOleContainer::CreateObjectFromFile(const QString& fileName, bool)
{
    // Only the last part of the path is stored, so docs/plan.png is kept as plan.png. The file is
    // read before SetData touches anything.
    SetData(EmbeddedData(QFileInfo(fileName).fileName(), ReadWholeFile(fileName)));
}

void TOleContainer::Examine()
{
    // These are cleared first because unknown data runs no parser and the parsers can return
    // early; old results would otherwise stay beside the new bytes.
    className_.clear();
    fileName_.clear();
    presentation_.reset();
    extent_ = QSize();
    if (data_.startsWith(QByteArray(kEmbeddedMarker, kMarkerSize))) {
        ExamineEmbedded();
        return;
    }
    // Only the first 1024 + 8 = 1032 positions are tried as a start, which keeps the search short
    // however large the data is.
    const QByteArray head = data_.left(kCompoundSearch + 8);
    // 0xD0 is the first byte of the signature. Each hit is tested in full, and the first match is
    // final even if parsing from there fails.
    for (qsizetype at = head.indexOf('\xD0'); at >= 0; at = head.indexOf('\xD0', at + 1))
        if (TCompoundFileReader::HasSignature(data_, at)) {
            ExamineCompoundFile(at);
            return;
        }
}

void TOleContainer::ExamineEmbedded()
{
    TFields fields(data_);
    fields.Skip(kMarkerSize + 2);
    const QByteArray name = fields.Bytes(fields.U32());
    const QByteArray bytes = fields.Bytes(fields.U32());
    // One test covers all reads above. On failure the derived fields stay cleared.
    if (!fields.Ok())
        return;
    fileName_ = QString::fromUtf8(name);
    className_ = QFileInfo(fileName_).suffix().toUpper();
    // The leading 64 bytes choose the graphic class; the file name's suffix plays no part. A null
    // graphic is accepted and simply gives no picture.
    presentation_ = GraphicFromBytes(CreateGraphic(GraphicClassOfData(bytes.left(64))), bytes);
    if (presentation_ != nullptr)
        extent_ = HiMetricOf(*presentation_);
}

void TOleContainer::ExamineCompoundFile(qsizetype at)
{
    try {
        // Positions in a compound file count from its signature, so a prefix has to be cut off
        // first.
        const TCompoundFileReader file(data_.mid(at));
        // The user type follows a 28-byte header as a length-prefixed ANSI string.
        if (const auto compObj = file.Stream(QStringLiteral("\x01" "CompObj"))) {
            TFields fields(*compObj);
            fields.Skip(28);
            const QByteArray userType = fields.Bytes(fields.U32());
            if (fields.Ok())
                className_ = QString::fromLocal8Bit(userType.left(userType.indexOf('\0')));
        }
        // The control character stands in a literal of its own: joined to CompObj above, the C
        // would be read as another hex digit.
        const auto pres = file.Stream(QStringLiteral("\x02" "OlePres000"));
        if (!pres)
            return;
        TFields fields(*pres);
        if (fields.U32() != 0xFFFFFFFFu)
            return; // a format registered by name: nothing we can draw
        const quint32 format = fields.U32();
        const quint32 targetDevice = fields.U32();
        // The size counts its own four bytes, so 20 leaves 16 to skip. A value below 4 skips
        // nothing.
        if (targetDevice >= 4)
            fields.Skip(targetDevice - 4);
        fields.Skip(16); // aspect, lindex, advise flags, reserved
        const quint32 width = fields.U32();
        const quint32 height = fields.U32();
        const QByteArray bits = fields.Bytes(fields.U32());
        // QSize holds ints, so a larger extent is refused instead of turning negative.
        if (!fields.Ok() || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
            return;
        if (format == kMetafilePicture || format == kEnhancedMetafile)
            presentation_ = GraphicFromBytes(std::make_unique<TMetafile>(), bits);
        else if (format == kDib)
            presentation_ = GraphicFromBytes(std::make_unique<TBitmap>(), BmpFromDib(bits));
        // When the stream gives zero for either side, the extent comes from the picture's pixel
        // size.
        if (presentation_ != nullptr)
            extent_ = width > 0 && height > 0 ? QSize(int(width), int(height)) : HiMetricOf(*presentation_);
    } catch (const Exception&) {
        // The reader raises on damaged tables or chains. A class name read before that is kept.
        presentation_.reset();
    }
}

void TOleContainer::DrawContent(TCanvas& canvas, const TRect& r) const
{
    // SizeMode is not applied here; a caller that wants it works out r first.
    if (presentation_ != nullptr)
        presentation_->Draw(canvas, r);
}

void TOleContainer::Copy() const
{
    if (presentation_ == nullptr)
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(presentation_->ToImage());
}

bool TOleContainer::CanPaste()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr && clipboard->mimeData() != nullptr && clipboard->mimeData()->hasImage();
}

bool TOleContainer::PasteSpecial()
{
    if (!CanPaste())
        return false;
    const QImage image = QGuiApplication::clipboard()->image();
    // An offered image may still fail to decode, hence this second test after CanPaste.
    if (image.isNull())
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The paste is stored like an embedded file, so ClassName becomes PNG and Examine reads the
    // picture from the encoded bytes.
    SetData(EmbeddedData(QStringLiteral("clipboard.png"), png));
    return true;
}

} // namespace platform
