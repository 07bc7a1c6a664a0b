/*
 * Implements the picture object of a report: its stream records, the decoding of database blobs,
 * drawing, and the store that lets prepared pages share picture files. PlaceOnEndPage settles the
 * content for output, then saves the view while a thread-local TWriting scope is open, so
 * SaveToStream can write a number instead of the picture. LoadFromStream resolves such a number
 * through the list set by a TReading scope, which must hold the same entries. A picture may also
 * wait in a temporary file, from which drawing and saving bring it back for the length of the
 * call.
 */
#include "zivurozuzidev/core/model/picture_view.h"

#include "platform/graphics/clip_scope.h"
#include "platform/graphics/colors.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/regular_file.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/engine/graphic_drawing.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/text_helpers.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <atomic>

namespace zivurozuzidev {

using platform::Variant;

namespace {

// SaveToStream writes this version, and LoadFromStream reads the blob type and picture format only
// from version 1 on. A field added to the record needs a higher number and a default for older
// records.
constexpr quint16 PictureRecordVersion = 1;

// The first bytes of every PNG file.
constexpr char kPngSignature[] = "\x89PNG\r\n\x1A\n";

// Stream kinds 1 to 4 and the temporary file's kinds 0 to 3, by class.
const char* const kKindClasses[] = {"TBitmap", "TMetafile", "TIcon", "TJPEGImage"};

// Returns the index into kKindClasses, or -1 for another class such as TPngImage. The class name
// itself is compared, so a descendant with its own name does not count as its base.
int KindOfGraphic(const platform::TGraphic& graphic)
{
    for (int i = 0; i < 4; ++i) {
        if (graphic.ClassName().compare(QLatin1String(kKindClasses[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Being noreturn, it lets the bounds checks below end in a plain call, with the code after them
// relying on the checked sizes.
[[noreturn]] void BadBlob(const QString& why)
{
    throw platform::EInvalidGraphic(QStringLiteral("Picture data not recognised: %1").arg(why));
}

// Does no bounds check: the caller must have made sure that two bytes, or four for U32, exist at
// that offset. The bytes may be unaligned.
quint32 U16(const QByteArray& data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

quint32 U32(const QByteArray& data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

// The size of a DIB's header and colour table, so that a file header put in
// front of it can say where the pixels begin.
qint64 DibPixelOffset(const QByteArray& dib)
{
    if (dib.size() < 12)
        BadBlob(QStringLiteral("DIB header"));
    const quint32 headerSize = U32(dib, 0);
    // The 12-byte header is followed by 3-byte colours, and only up to 8 bits per pixel: at 8 bits
    // the pixels begin at 12 + 256 * 3 = 780.
    if (headerSize == 12)
        return 12 + (dib.size() >= 12 ? (U16(dib, 10) <= 8 ? (1ll << U16(dib, 10)) * 3 : 0) : 0);
    if (headerSize < 40 || dib.size() < 40)
        BadBlob(QStringLiteral("DIB header"));
    const quint32 bits = U16(dib, 14);
    const quint32 compression = U32(dib, 16);
    const quint32 used = U32(dib, 32);
    // A used count of 0 means a full table, and a larger count is capped at what the depth can
    // address. With a 40-byte header and 4 bits per pixel, 0 gives 16 colours and offset 104,
    // while 2 gives offset 48.
    qint64 colours = bits <= 8 ? (used != 0 ? std::min<qint64>(used, 1ll << bits) : (1ll << bits)) : 0;
    // With compression 3 three 4-byte channel masks follow a 40-byte header. Longer headers
    // contain the masks themselves, so nothing is added for them.
    qint64 masks = compression == 3 && headerSize == 40 ? 12 : 0;
    return qint64(headerSize) + masks + colours * 4;
}

// An OLE object as a database OLE field stores it: its native data, made
// into a file of its kind for the static bitmap and metafile classes, whose
// kind is then known.
QByteArray UnwrapOle(const QByteArray& data, TRMBlobType& kind)
{
    if (data.size() < 20)
        BadBlob(QStringLiteral("OLE header"));
    const qint64 headerSize = U16(data, 2);
    const quint32 objectType = U16(data, 4);
    const qint64 classLength = U16(data, 10);
    // Ensures that the class name lies inside the data before it is read, and that the header is
    // long enough for the fields taken from it above.
    if (headerSize < 20 || headerSize + 12 + classLength > data.size())
        BadBlob(QStringLiteral("OLE header size"));
    QString className = QString::fromLatin1(data.mid(headerSize + 12, classLength));
    // The stored name may carry terminating zeros, which would make the comparisons with "DIB" and
    // "METAFILEPICT" fail.
    while (className.endsWith(QChar(0)))
        className.chop(1);
    // The native data begins here, with its length in the four bytes before it. With a 20-byte
    // header and a class name of 3, the name is at 32, the length at 44 and the data at 48.
    const qint64 start = headerSize + classLength + 25;
    if (start > data.size())
        BadBlob(QStringLiteral("OLE native data"));
    const qint64 length = U32(data, start - 4);
    // Compared by subtraction from the size already checked, so a length that runs past the end is
    // refused instead of being cut short by mid().
    if (length > data.size() - start)
        BadBlob(QStringLiteral("OLE native length"));
    QByteArray native = data.mid(start, length);
    // A DIB is a bitmap file without its 14-byte file header, so one is put in front: the mark,
    // the whole size at byte 2 and the pixel offset at byte 10. For a 24-bit picture with a
    // 40-byte header that offset is 54.
    if (objectType == 3 && className == QLatin1String("DIB")) {
        QByteArray file(14, '\0');
        file[0] = 'B';
        file[1] = 'M';
        qToLittleEndian<quint32>(quint32(native.size() + 14), file.data() + 2);
        qToLittleEndian<quint32>(quint32(14 + DibPixelOffset(native)), file.data() + 10);
        native.prepend(file);
        kind = TRMBlobType::rmbtBitmap;
    } else if (objectType == 3 && className == QLatin1String("METAFILEPICT")) {
        // The bare metafile bits are loaded and saved again, so that the caller gets bytes
        // TMetafile can load like any metafile file.
        platform::TMetafile metafile;
        metafile.LoadFromMetafileBits(native);
        native = metafile.SaveToBytes();
        kind = TRMBlobType::rmbtMetafile;
    }
    // Here a bitmap file sits behind 8 more bytes, which are cut so that the data starts with
    // "BM". The kind stays as it was, leaving the choice to the blob type or to DetectKind.
    if (native.size() > 10 && native.startsWith(QByteArray::fromHex("01000001")) && native.mid(8, 2) == "BM")
        native.remove(0, 8);
    return native;
}

TRMBlobType DetectKind(const QByteArray& data)
{
    const QByteArray head = data.left(10);
    for (const char* sign : {"BM", "BA", "CI", "CP", "IC", "PT", "GIF"}) {
        if (head.startsWith(sign))
            return TRMBlobType::rmbtBitmap;
    }
    // Both the start and the end marker are required, and the size test keeps out data that is
    // nothing but the two markers.
    if (data.size() > 4 && head.startsWith("\xFF\xD8") && data.endsWith("\xFF\xD9"))
        return TRMBlobType::rmbtJPEG;
    // The pattern is built with fromHex because a plain string literal would end at its first zero
    // byte and match everything.
    if (head.startsWith(QByteArray::fromHex("00000100")))
        return TRMBlobType::rmbtIcon;
    if (head.startsWith(QByteArray::fromHex("D7CDC69A")) || head.startsWith(QByteArray::fromHex("010000007800")))
        return TRMBlobType::rmbtMetafile;
    // Unknown data is called a bitmap, so the result is always a concrete kind and never rmbtAuto.
    return TRMBlobType::rmbtBitmap;
}

std::unique_ptr<platform::TGraphic> LoadAs(const char* className, const QByteArray& data)
{
    std::unique_ptr<platform::TGraphic> graphic = platform::CreateGraphic(QLatin1String(className));
    // A class name for which no graphic can be made ends in the same exception type as bad data;
    // errors from loading the bytes pass through to the caller.
    if (!graphic)
        BadBlob(QStringLiteral("no picture class"));
    graphic->LoadFromBytes(data);
    return graphic;
}

// The kind byte of a graphic's record: 1 to 4 for the classes above, 255 for
// another class, named after it. A bitmap kept compressed is recorded as the
// PNG it holds.
quint8 RecordKind(const platform::TGraphic& graphic)
{
    const auto* bitmap = dynamic_cast<const platform::TBitmap*>(&graphic);
    // A compressed bitmap would otherwise count as "TBitmap" and be recorded as kind 1, although
    // the bytes written for it are a PNG. The -1 turns into 255 below, while a TMetafile at index
    // 1 becomes 2.
    const int kind = bitmap != nullptr && bitmap->Compressed() ? -1 : KindOfGraphic(graphic);
    return kind >= 0 ? quint8(kind + 1) : quint8(255);
}

// The graphic a record of that kind holds in data. Of another class than the
// four only a PNG is known, by its own signature whatever class name the
// writer gave it; nullptr for anything else.
std::unique_ptr<platform::TGraphic> RecordGraphic(quint8 kind, const QByteArray& data)
{
    if (kind >= 1 && kind <= 4)
        return LoadAs(kKindClasses[kind - 1], data);
    if (kind == 255 && data.startsWith(kPngSignature))
        return LoadAs("TPngImage", data);
    return nullptr;
}

} // namespace

const platform::TTypeInfo& TypeInfoTRMPictureSource()
{
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMPictureSource"), QStringList({"rmpsPicture", "rmpsFileName", "rmpsHttp"}));
    return info;
}

const platform::TTypeInfo& TypeInfoTRMBlobType()
{
    // The position of a name is its ordinal, so the order must follow the enumeration.
    // RMDecodePictureBlob indexes its class table by the same values.
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMBlobType"),
        QStringList({"rmbtBitmap", "rmbtMetafile", "rmbtIcon", "rmbtJPEG", "rmbtGIF", "rmbtAuto"}));
    return info;
}

const platform::TTypeInfo& TypeInfoTRMPictureFormat()
{
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMPictureFormat"), QStringList({"rmpfBorland", "rmpfMicrosoft", "rmpfAuto"}));
    return info;
}

// --- stream forms ------------------------------------------------------------

void RMSavePictureToStream(platform::TStream& stream, const platform::TPicture& picture)
{
    const platform::TGraphic* graphic = picture.Graphic();
    if (graphic == nullptr || graphic->Empty()) {
        // An empty picture is kind 0 followed by an empty block. The block is written all the same
        // because the reader expects an end offset after every kind.
        RMWriteByte(stream, 0);
        RMEndEndOffset(stream, RMBeginEndOffset(stream));
        return;
    }
    const auto* bitmap = dynamic_cast<const platform::TBitmap*>(graphic);
    // Set only for a bitmap that is kept compressed. Its PNG bytes are then written as they are,
    // under the PNG class name, without decoding and encoding the pixels.
    const platform::TEncodedPixels* png = bitmap != nullptr ? bitmap->CompressedPixels() : nullptr;
    const quint8 kind = RecordKind(*graphic);
    RMWriteByte(stream, kind);
    if (kind == 255)
        RMWriteString(stream, png != nullptr ? platform::TPngImage::StaticClassInfo().ClassName() : graphic->ClassName());
    // The end offset is not known yet, so room is kept for it and filled in after the data. With
    // it a reader can step over a picture it cannot load.
    const qint64 placeholder = RMBeginEndOffset(stream);
    if (png != nullptr)
        stream.WriteBuffer(png->Data());
    else
        graphic->SaveToStream(stream);
    RMEndEndOffset(stream, placeholder);
}

void RMLoadPictureFromStream(platform::TStream& stream, platform::TPicture& picture)
{
    const quint8 kind = RMReadByte(stream);
    // The class name is not used, but it has to be read to reach the end offset behind it.
    if (kind == 255)
        RMReadString(stream);
    const qint64 end = RMReadEndOffset(stream);
    const qint64 start = stream.Position();
    // Moves to the end of the record on every way out, exceptions included, so the fields after
    // the picture are read from the right place even if the graphic took fewer bytes.
    const platform::TScopeExit atEnd([&stream, end] { stream.SetPosition(end); });
    // Cleared first, so an empty block or an unknown kind leaves no earlier picture behind.
    picture.SetGraphic(std::unique_ptr<platform::TGraphic>());
    if (end == start || ((kind < 1 || kind > 4) && kind != 255))
        return;
    if (std::unique_ptr<platform::TGraphic> graphic = RecordGraphic(kind, stream.ReadBytes(end - start)))
        picture.SetGraphic(std::move(graphic));
}

void RMSaveBitmapToStream(platform::TStream& stream, const platform::TBitmap& bitmap)
{
    const qint64 placeholder = RMBeginEndOffset(stream);
    // An empty bitmap becomes a block of length zero, without the kind byte that
    // RMSavePictureToStream puts in front.
    if (!bitmap.Empty())
        bitmap.SaveToStream(stream);
    RMEndEndOffset(stream, placeholder);
}

void RMLoadBitmapFromStream(platform::TStream& stream, platform::TBitmap& bitmap)
{
    const qint64 end = RMReadEndOffset(stream);
    const qint64 start = stream.Position();
    const platform::TScopeExit atEnd([&stream, end] { stream.SetPosition(end); });
    // An empty block leaves the bitmap passed in as it was; it is not cleared.
    if (end > start)
        bitmap.LoadFromBytes(stream.ReadBytes(end - start));
}

std::unique_ptr<platform::TGraphic> RMDecodePictureBlob(const QByteArray& bytes, TRMBlobType blobType,
                                                        TRMPictureFormat format)
{
    // Cuts off the header a graphic field may have in front of its data; a header size of 0 keeps
    // the bytes whole.
    QByteArray data = bytes.mid(platform::GraphicFieldHeaderSize(bytes.left(8), bytes.size()));
    TRMBlobType kind = TRMBlobType::rmbtAuto;
    // The OLE wrapper is recognised by its first two bytes, except where the format says
    // rmpfBorland. Errors while unwrapping go straight to the caller, without the second try as a
    // bitmap.
    if (format != TRMPictureFormat::rmpfBorland && data.startsWith("\x15\x1C"))
        data = UnwrapOle(data, kind);
    static const char* const classes[] = {"TBitmap", "TMetafile", "TIcon", "TJPEGImage", nullptr};
    // A PNG, which has no blob type of its own, is known by its signature.
    const char* className = "TPngImage";
    // The PNG signature counts only when neither the wrapper nor the caller named a kind.
    // Otherwise the wrapper's kind comes first, then the blob type, then detection, so kind is one
    // of the five entries of the table here.
    if (kind != TRMBlobType::rmbtAuto || blobType != TRMBlobType::rmbtAuto || !data.startsWith(kPngSignature)) {
        if (kind == TRMBlobType::rmbtAuto)
            kind = blobType == TRMBlobType::rmbtAuto ? DetectKind(data) : blobType;
        className = classes[int(kind)];
    }
    // A wrong blob type is forgiven: BMP bytes marked rmbtJPEG fail as a JPEG and then load as a
    // bitmap. rmbtGIF has no class and goes the same way. Data already meant for TBitmap skips
    // this block, so it is not tried twice.
    if (className == nullptr || qstrcmp(className, "TBitmap") != 0) {
        try {
            if (className == nullptr)
                BadBlob(QStringLiteral("no picture class"));
            return LoadAs(className, data);
        } catch (const platform::Exception&) {
            // Tried again as a bitmap below.
        }
    }
    // A failure here is final and reaches the caller; LoadBlobData adds the names of the view and
    // the field to it.
    return LoadAs("TBitmap", data);
}

// --- pictures of prepared pages -----------------------------------------------

namespace {

// Kept per thread, so a thread that builds pages does not affect one that reads others. While a
// pointer is nullptr, pictures are written to or read from the stream in full.
thread_local TRMPagePictures* tWritingPictures = nullptr;
thread_local const TRMPagePictures* tReadingPictures = nullptr;

// The file a graphic draws from: a JPEG or PNG file, or a bitmap's own while
// its pixels are the file's; nullptr for other graphics.
const QByteArray* HeldFile(const platform::TGraphic& graphic)
{
    // The result points into the graphic and holds only while that graphic lives unchanged. It may
    // point to an empty array, which Add treats like no file.
    if (const auto* encoded = dynamic_cast<const platform::TEncodedGraphic*>(&graphic))
        return &encoded->Pixels().Data();
    if (const auto* bitmap = dynamic_cast<const platform::TBitmap*>(&graphic)) {
        if (const platform::TEncodedPixels* png = bitmap->CompressedPixels())
            return &png->Data();
        return &bitmap->FileBytes();
    }
    return nullptr;
}

} // namespace

quint64 TRMPagePictures::Add(const platform::TPicture& picture)
{
    // One counter serves all lists of the process, so numbers from two lists never clash when they
    // are merged. It starts at 0 and is raised before use, which leaves 0 free to mean "not held".
    static std::atomic<quint64> lastNumber{0};
    const platform::TGraphic* graphic = picture.Graphic();
    const QByteArray* file = graphic != nullptr && !graphic->Empty() ? HeldFile(*graphic) : nullptr;
    if (file == nullptr || file->isEmpty())
        return 0;
    // Two pictures count as the same when they share one buffer, which spares comparing contents;
    // equal files loaded separately get separate numbers. The entry keeps its own reference to the
    // buffer, so the address cannot be reused for other data while the key exists.
    const auto key = std::make_tuple(graphic->ClassName(), quintptr(file->constData()), file->size());
    if (const auto found = byFile_.find(key); found != byFile_.end())
        return found->second;
    // Held as a page record reads it back, so a page draws the same whether
    // its pictures are held here or in its stream. A bitmap as loaded reads
    // back as it is, so it is held as a copy sharing its file and pixels
    // rather than decoded again.
    auto held = std::make_shared<platform::TPicture>();
    const auto* bitmap = dynamic_cast<const platform::TBitmap*>(graphic);
    if (bitmap != nullptr && !bitmap->Compressed()) {
        held->Assign(&picture);
    } else if (std::unique_ptr<platform::TGraphic> read = RecordGraphic(RecordKind(*graphic), *file)) {
        // The record's data would be the file itself: read back from it,
        // shared, rather than from a copy written out.
        held->SetGraphic(std::move(read));
    }
    const quint64 number = ++lastNumber;
    byNumber_.emplace(number, std::make_shared<const TEntry>(TEntry{*file, std::move(held)}));
    byFile_.emplace(key, number);
    return number;
}

const platform::TPicture* TRMPagePictures::Find(quint64 number) const
{
    const auto found = byNumber_.find(number);
    // The picture belongs to its entry. The pointer holds until the entry is cleared from this
    // list and from any list it was merged into.
    return found != byNumber_.end() ? found->second->Picture.get() : nullptr;
}

void TRMPagePictures::Merge(const TRMPagePictures& other)
{
    // Inserting a map's own range into itself is not allowed by the standard library, so merging a
    // list with itself stops here.
    if (&other == this)
        return;
    // Entries are shared, not copied. If both lists hold the same file under different numbers,
    // both numbers stay in byNumber_ and pages of either list find their picture; byFile_ keeps
    // the number this list had.
    byNumber_.insert(other.byNumber_.begin(), other.byNumber_.end());
    byFile_.insert(other.byFile_.begin(), other.byFile_.end());
}

void TRMPagePictures::Clear()
{
    // The counter is not reset, so a number in an old page record can never come to mean a picture
    // added later.
    byFile_.clear();
    byNumber_.clear();
}

TRMPagePictures::TWriting::TWriting(TRMPagePictures* pictures) : previous_(tWritingPictures)
{
    // Scopes may nest, each putting back the list it found, so they must end in reverse order on
    // the thread that opened them. Passing nullptr switches numbering off for the scope.
    tWritingPictures = pictures;
}

TRMPagePictures::TWriting::~TWriting()
{
    tWritingPictures = previous_;
}

TRMPagePictures::TReading::TReading(const TRMPagePictures* pictures) : previous_(tReadingPictures)
{
    // To be opened around loading pages whose records hold numbers; the list must live at least as
    // long as the scope.
    tReadingPictures = pictures;
}

TRMPagePictures::TReading::~TReading()
{
    tReadingPictures = previous_;
}

TRMPagePictures* TRMPagePictures::Writing()
{
    return tWritingPictures;
}

const TRMPagePictures* TRMPagePictures::Reading()
{
    return tReadingPictures;
}

// --- TRMPictureView ----------------------------------------------------------

const platform::TClassInfo& TRMPictureView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMPictureView>;
    using M = TRMPictureView;
    // These names are what scripts reach through the published-property functions. Object
    // properties such as LeftFrame can be the first part of a dotted path. The defaults of
    // PictureRatio and PictureStretched match what the constructor sets, and the two have to be
    // changed together.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMPictureView"), TRMReportView::StaticClassInfo(),
        {
            P::Bool("UseTempFile", &M::UseTempFile, &M::SetUseTempFile),
            P::Enum("BlobType", TypeInfoTRMBlobType(), &M::BlobType, &M::SetBlobType)
                .Default(int(TRMBlobType::rmbtAuto)),
            P::Enum("PictureFormat", TypeInfoTRMPictureFormat(), &M::PictureFormat, &M::SetPictureFormat),
            P::String("DataField", &M::DataField, &M::SetDataField),
            P::Object("Picture", &M::Picture, &M::SetPicture),
            P::Bool("PictureCenter", &M::PictureCenter, &M::SetPictureCenter),
            P::Bool("PictureRatio", &M::PictureRatio, &M::SetPictureRatio).Default(true),
            P::Bool("PictureStretched", &M::PictureStretched, &M::SetPictureStretched).Default(true),
            P::Bool("Transparent", &M::Transparent, &M::SetTransparent),
            P::Bool("DirectDraw", &M::DirectDraw, &M::SetDirectDraw),
            P::Enum("PictureSource", TypeInfoTRMPictureSource(), &M::PictureSource, &M::SetPictureSource),
            P::Bool("ReprintOnOverFlow", &M::ReprintOnOverFlow, &M::SetReprintOnOverFlow),
            P::String("ShiftWith", &M::ShiftWith, &M::SetShiftWith),
            P::Enum("BandAlign", TypeInfoTRMBandAlign(), &M::BandAlign, &M::SetBandAlign),
            P::Ordinal("FillColor", platform::TypeInfoTColor(), &M::FillColor, &M::SetFillColor)
                .Default(platform::clNone),
            P::Object("LeftFrame", &M::LeftFrame, &M::SetLeftFrame),
            P::Object("TopFrame", &M::TopFrame, &M::SetTopFrame),
            P::Object("RightFrame", &M::RightFrame, &M::SetRightFrame),
            P::Object("BottomFrame", &M::BottomFrame, &M::SetBottomFrame),
            P::Object("ShadowStyle", &M::ShadowStyle, &M::SetShadowStyle),
            P::String("ExpressionDelimiters", &M::ExpressionDelimiters, &M::SetExpressionDelimiters),
            P::String("Url", &M::Url, &M::SetUrl),
            P::Bool("Printable", &M::Printable, &M::SetPrintable).Default(true),
            P::Bool("ParentHeight", &M::ParentHeight, &M::SetParentHeight),
            P::Bool("ParentWidth", &M::ParentWidth, &M::SetParentWidth),
            P::Method("OnPreviewClick", TypeInfoTRMPreviewClickEvent(), &M::OnPreviewClick, &M::SetOnPreviewClick),
            P::Method("OnPreviewClickUrl", TypeInfoTRMPreviewClickUrlEvent(), &M::OnPreviewClickUrl,
                      &M::SetOnPreviewClickUrl),
        });
    return info;
}

TRMPictureView::TRMPictureView() : picture_(std::make_unique<platform::TPicture>())
{
    // PlaceOnEndPage writes this number as the first byte of the object's record on a page.
    Typ = 1;
    BaseName = QStringLiteral("Picture");
    SetPictureStretched(true);
    SetPictureRatio(true);
}

TRMPictureView::~TRMPictureView()
{
    // The temporary file belongs to this view and goes with it.
    DropTempFile();
}

void TRMPictureView::DropTempFile()
{
    // An empty name means there is no file, so calling this again does no harm.
    if (!tempFileName_.isEmpty())
        QFile::remove(tempFileName_);
    tempFileName_.clear();
}

void TRMPictureView::KeepInTempFile()
{
    const platform::TGraphic* graphic = picture_->Graphic();
    if (!graphic || graphic->Empty())
        return;
    const int kind = KindOfGraphic(*graphic);
    const QString file = RMGetTempFileName();
    // Only the four classes with a kind can be told apart on reading back. Others, such as a PNG,
    // stay in memory, as does every picture when no file name is to be had.
    if (kind < 0 || file.isEmpty())
        return;
    DropTempFile();
    {
        // The graphic's own bytes, which a compressed bitmap keeps.
        platform::TFileStream stream(file, platform::fmCreate);
        graphic->SaveToStream(stream);
    }
    // Recorded only once the stream is closed and the file complete. If writing fails, the name is
    // still empty and the picture is still in memory.
    tempFileName_ = file;
    tempFileType_ = TRMBlobType(kind);
    picture_->SetGraphic(std::unique_ptr<platform::TGraphic>());
}

bool TRMPictureView::RestoreFromTempFile()
{
    if (tempFileName_.isEmpty() || !QFileInfo::exists(tempFileName_))
        return false;
    QFile file(tempFileName_);
    if (!platform::OpenRegularFile(file, QIODevice::ReadOnly))
        return false;
    // The type recorded by KeepInTempFile is the index of the class. The file stays on disk, so a
    // picture can be brought back again for each draw or save.
    picture_->SetGraphic(LoadAs(kKindClasses[int(tempFileType_)], file.readAll()));
    return true;
}

namespace {

// Where a picture goes in a box: its own size scaled by the factors unless
// stretched, fitted keeping its ratio, moved to the middle.
platform::TRect PlacedRect(const platform::TRect& box, int pictureWidth, int pictureHeight, bool stretched,
                           bool ratio, bool center, double factorX, double factorY)
{
    platform::TRect target = box;
    if (!stretched) {
        // At its own size a picture ignores the box: 50 by 30 with both factors at 1.5 takes 75 by
        // 45, which may reach beyond it.
        target.Right = target.Left + RMRound(pictureWidth * factorX);
        target.Bottom = target.Top + RMRound(pictureHeight * factorY);
    } else if (ratio && pictureWidth > 0 && pictureHeight > 0) {
        const double kx = double(box.Width()) / pictureWidth;
        const double ky = double(box.Height()) / pictureHeight;
        // The smaller scale decides. A 100 by 100 picture in a 200 by 100 box has kx = 2 and ky =
        // 1, so it keeps the full height and is 100 wide. A picture with a zero side never gets
        // here, which avoids dividing by zero, and it takes the whole box.
        if (kx >= ky)
            target.Right = target.Left + RMRound(pictureWidth * ky);
        else
            target.Bottom = target.Top + RMRound(pictureHeight * kx);
    }
    if (center) {
        // In that example dx is 50. A target wider than the box gives a negative shift, 140 in 100
        // giving -20, so it sticks out equally on both sides.
        const int dx = (box.Width() - target.Width()) / 2;
        const int dy = (box.Height() - target.Height()) / 2;
        target = {target.Left + dx, target.Top + dy, target.Right + dx, target.Bottom + dy};
    }
    return target;
}

} // namespace

platform::TRect TRMPictureView::TargetRect(const platform::TRect& box, int pictureWidth, int pictureHeight) const
{
    return PlacedRect(box, pictureWidth, pictureHeight, PictureStretched(), PictureRatio(), PictureCenter(), FactorX,
                      FactorY);
}

bool TRMPictureView::GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                                  Variant& value)
{
    // Answers with this view's own picture, whichever object was passed, before the base class
    // searches the published names.
    if (platform::SameName(name, QLatin1String("PICTURE"))) {
        value = Variant::FromObject(picture_.get());
        return true;
    }
    return TRMReportView::GetPropValue(object, name, arguments, value);
}

void TRMPictureView::ClearContents()
{
    picture_->SetGraphic(std::unique_ptr<platform::TGraphic>());
    TRMReportView::ClearContents();
}

QString TRMPictureView::GetDisplayCaption() const
{
    return RMLoadStr(47228);
}

void TRMPictureView::DefinePopupMenu(TRMPopupMenu& popup)
{
    popup.push_back(RMMenuSeparator());
    popup.push_back(RMMenuCheckItem(this, 47190, "PictureStretched", PictureStretched()));
    popup.push_back(RMMenuCheckItem(this, 47197, "PictureCenter", PictureCenter()));
    // The ratio has an effect only on a stretched picture, as PlacedRect shows, so otherwise the
    // item appears unchecked and disabled while the property keeps its value.
    TRMMenuItem ratio = RMMenuCheckItem(this, 47198, "PictureRatio", PictureStretched() && PictureRatio());
    ratio.Enabled = PictureStretched();
    popup.push_back(ratio);
    TRMReportView::DefinePopupMenu(popup);
}

void TRMPictureView::ShowEditor()
{
    if (TRMKelvoraer* designer = RMCurrentDesigner())
        designer->RMPictureViewEditor(this);
}

void TRMPictureView::Draw(platform::TCanvas* canvas)
{
    BeginDraw(canvas);
    ScaleForDraw();
    // True only when this call loaded the picture from its file; just then it is dropped again
    // after drawing, so a picture held in memory stays.
    const bool restored = UseTempFile() && RestoreFromTempFile();
    const platform::TScopeExit done([this, restored] {
        if (restored)
            picture_->SetGraphic(std::unique_ptr<platform::TGraphic>());
        RestoreAfterDraw();
    });
    const auto width = [](const TRMFrameLine* line) { return line->spWidth(); };
    // Declared after the scope exit above, so clipping is lifted before the scaled sizes are
    // restored. The area includes the frame lines: their full width on the left and top, half of
    // it and one pixel more on the right and bottom.
    const platform::TClipScope clip(*canvas, platform::TRect{spLeft() - width(LeftFrame()), spTop() - width(TopFrame()),
                                                             spRight() + width(RightFrame()) / 2 + 1,
                                                             spBottom() + width(BottomFrame()) / 2 + 1});
    DrawBackground();
    // Small frames or boxes can leave no room inside; the picture is then skipped, but background
    // and frame are still drawn.
    if (RealRect.Right >= RealRect.Left && RealRect.Bottom >= RealRect.Top) {
        const platform::TGraphic* graphic = picture_->Graphic();
        if (!graphic || graphic->Empty()) {
            TRMReport* report = ParentReport();
            // An empty picture shows a caption and a mark only in the designer; in output the area
            // stays blank.
            if (report != nullptr && report->DocMode() == TRMDocMode::rmdmDesigning) {
                canvas->Font()->SetName(RMLoadStr(47444));
                canvas->Font()->SetSize(RMLoadStr(47445).toInt());
                canvas->Font()->SetCharset(RMLoadStr(47337).toInt());
                canvas->Font()->SetStyle(0);
                canvas->Font()->SetColor(platform::clBlack);
                canvas->TextRect(RealRect, RealRect.Left + 20, RealRect.Top + 3, RMLoadStr(47228));
                const auto mark = RMLoadBitmapResource(QStringLiteral("RM_EMPTY"));
                canvas->Draw(RealRect.Left + 1, RealRect.Top + 2, mark.get());
            }
        } else {
            platform::TRect target = TargetRect(RealRect, graphic->Width(), graphic->Height());
            // What is wrong with a damaged picture is laid out for the box it
            // is drawn into: at the picture's own size only its corner shows.
            if (!PictureStretched() && platform::DrawsReason(*graphic, *canvas, target))
                target = PlacedRect(RealRect, graphic->Width(), graphic->Height(), true, PictureRatio(),
                                    PictureCenter(), FactorX, FactorY);
            const platform::TCopyMode copyMode = canvas->CopyMode();
            // For a transparent picture the pixels are combined with those below by AND, so white
            // areas let the background through. The canvas gets its earlier mode back afterwards,
            // because other objects draw on it too.
            canvas->SetCopyMode(Transparent() ? platform::cmSrcAnd : platform::cmSrcCopy);
            RMStretchDrawGraphic(*canvas, target, *graphic, IsPrinting, DirectDraw(), Transparent());
            canvas->SetCopyMode(copyMode);
        }
    }
    // Comes last, so that the frame lines lie over the edges of the picture.
    DrawFrame();
}

void TRMPictureView::LoadFromStream(platform::TStream& stream)
{
    // Fields are read in the order SaveToStream writes them: the base record, version, source,
    // picture, blob type and format. A change to one method needs the same change in the other.
    TRMReportView::LoadFromStream(stream);
    const quint16 version = RMReadWord(stream);
    pictureSource_ = TRMPictureSource(ReadEnumByte(stream, 3, 0, "PictureSource"));
    const qint64 pictureStart = stream.Position();
    const TRMPagePictures* pictures = TRMPagePictures::Reading();
    // The kind byte is read only to look at it. If it is not the kind for numbered pictures, the
    // other branch goes back to pictureStart, because RMLoadPictureFromStream reads that byte
    // itself.
    if (pictures != nullptr && RMReadByte(stream) == TRMPagePictures::PagePictureKind) {
        const qint64 end = RMReadEndOffset(stream);
        // A block shorter than the 8-byte number counts as holding no picture, and the number is
        // not read.
        const platform::TPicture* held = end - stream.Position() >= 8 ? pictures->Find(quint64(stream.ReadInt64()))
                                                                      : nullptr;
        picture_->Assign(held);
        stream.SetPosition(end);
    } else {
        stream.SetPosition(pictureStart);
        RMLoadPictureFromStream(stream, *picture_);
    }
    if (version >= 1) {
        blobType_ = TRMBlobType(ReadEnumByte(stream, 6, quint8(TRMBlobType::rmbtAuto), "BlobType"));
        pictureFormat_ = TRMPictureFormat(ReadEnumByte(stream, 3, 0, "PictureFormat"));
    } else {
        // Records of version 0 end before these two fields, so they get fixed values and nothing
        // more is read.
        blobType_ = TRMBlobType::rmbtAuto;
        pictureFormat_ = TRMPictureFormat::rmpfBorland;
    }
    if (UseTempFile())
        KeepInTempFile();
}

void TRMPictureView::SaveToStream(platform::TStream& stream)
{
    TRMReportView::SaveToStream(stream);
    RMWriteWord(stream, PictureRecordVersion);
    RMWriteByte(stream, quint8(pictureSource_));
    // A picture waiting in its temporary file is written all the same.
    const bool restored = !picture_->Graphic() && RestoreFromTempFile();
    // Takes the picture out of memory again after saving, on an exception too, so that a view
    // using a temporary file does not keep it.
    const platform::TScopeExit drop([this, restored] {
        if (restored)
            picture_->SetGraphic(std::unique_ptr<platform::TGraphic>());
    });
    TRMPagePictures* pictures = TRMPagePictures::Writing();
    // Add returns 0 for a picture it cannot hold, such as an empty one or one without file bytes;
    // that picture is then written in full, even on a prepared page.
    if (const quint64 number = pictures != nullptr ? pictures->Add(*picture_) : 0; number != 0) {
        RMWriteByte(stream, TRMPagePictures::PagePictureKind);
        const qint64 placeholder = RMBeginEndOffset(stream);
        // The record is a kind byte, an end offset and 8 bytes of number, however large the
        // picture. It has meaning only together with the list that gave out the number or one
        // merged from it.
        stream.WriteInt64(qint64(number));
        RMEndEndOffset(stream, placeholder);
    } else {
        RMSavePictureToStream(stream, *picture_);
    }
    RMWriteByte(stream, quint8(blobType_));
    RMWriteByte(stream, quint8(pictureFormat_));
}

void TRMPictureView::PlaceOnEndPage(platform::TStream& stream)
{
    BeginDraw(Canvas);
    // The report's callback and the file name below work on this copy, so the text set in the
    // design is not changed by printing.
    Memo1()->Assign(Memo());
    TRMReport* report = ParentReport();
    if (!OutputOnly()) {
        if (report != nullptr)
            report->DoBeforePrint(Memo1(), this);
        else if (IsBlobField)
            LoadBlobData();
    }
    if (!OutputOnly() && Memo1()->Count() > 0 && pictureSource_ != TRMPictureSource::rmpsPicture) {
        // With a source other than the picture itself, the first memo line names it. Expressions
        // in it are expanded here, so each record can give another file.
        QString name = Memo1()->Strings(0);
        ExpandExpressions(name);
        // Cleared before the file is tested, so a missing file prints nothing rather than the
        // picture of the record before.
        picture_->SetGraphic(std::unique_ptr<platform::TGraphic>());
        // Only a regular file is read, never a device or a folder; an
        // address is not fetched.
        const QFileInfo file(name);
        if (pictureSource_ == TRMPictureSource::rmpsFileName && file.isFile())
            picture_->LoadFromFile(name);
    }
    // Runs after the picture has been loaded, so the handler sees it and can still replace it.
    // Visible is tested only afterwards, which lets the handler hide the object.
    if (!OutputOnly() && OnBeforePrint().Assigned()) {
        std::vector<Variant> args{Variant::FromObject(this)};
        OnBeforePrint().Invoke(args);
    }
    if (!Visible())
        return;
    // The type byte goes before the view's own record, followed by the class name for type 100, so
    // that a reader can tell the class before it loads the fields.
    RMWriteByte(stream, Typ);
    if (Typ == 100)
        RMWriteString(stream, StreamClassName());
    // The list of pages the build writes into holds the JPEG and PNG files.
    const auto* page = report != nullptr ? dynamic_cast<TRMReportPage*>(report->CurrentPage) : nullptr;
    TRMEndPages* pages = page != nullptr ? page->EndPages() : nullptr;
    // Stays open to the end of the method, covering SaveToStream. Without a page or its list it is
    // given nullptr, and the picture goes into the stream in full.
    const TRMPagePictures::TWriting byNumber(pages != nullptr ? &pages->PagePictures() : nullptr);
    SaveToStream(stream);
}

void TRMPictureView::LoadBlobData()
{
    TRMReport* report = ParentReport();
    TRMDataset* dataset = DataSet();
    const QString field = DataFieldName();
    // The dataset is tested for nullptr before its field is asked for. An empty table or a null
    // field clears the picture, so that the one of the previous record is not printed again.
    if ((report != nullptr && report->Flag_TableEmpty) || dataset == nullptr || dataset->FieldIsNull(field)) {
        picture_->SetGraphic(std::unique_ptr<platform::TGraphic>());
        return;
    }
    try {
        // For this pair of settings the dataset fills the picture directly; the other settings
        // fetch the raw bytes and go through RMDecodePictureBlob.
        if (pictureFormat_ == TRMPictureFormat::rmpfBorland && blobType_ == TRMBlobType::rmbtBitmap) {
            picture_->SetGraphic(std::unique_ptr<platform::TGraphic>());
            dataset->AssignBlobFieldTo(field, picture_.get());
            return;
        }
        platform::TMemoryStream bytes;
        dataset->AssignBlobFieldTo(field, &bytes);
        picture_->SetGraphic(RMDecodePictureBlob(bytes.Bytes(), blobType_, pictureFormat_));
    } catch (const platform::Exception& failure) {
        // The picture is emptied before the error goes on, and the new message names the view and
        // the field, which the decoder does not know.
        picture_->SetGraphic(std::unique_ptr<platform::TGraphic>());
        throw platform::EInvalidGraphic(QStringLiteral("%1: %2: %3").arg(Name(), field, failure.Message()));
    }
}

QImage TRMPictureView::GetExportGraphic(bool)
{
    const platform::TGraphic* graphic = picture_->Graphic();
    // An empty picture gives a null QImage, which callers can test with isNull(). The Boolean
    // argument has no influence on the result.
    return graphic && !graphic->Empty() ? graphic->ToImage() : QImage();
}

} // namespace zivurozuzidev
