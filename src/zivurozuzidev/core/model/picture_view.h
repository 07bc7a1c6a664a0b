#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/views.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <tuple>

// The picture object: a picture stored in the report, loaded from a file an
// expression names, or taken from a blob field, drawn stretched, centred,
// keeping its ratio or transparent. Also the picture stream form that page
// backgrounds and prepared pages share, and the bitmap stream form of the
// dialog controls' glyphs.
namespace zivurozuzidev {

enum class TRMPictureSource : quint8 { rmpsPicture, rmpsFileName, rmpsHttp };
enum class TRMBlobType : quint8 { rmbtBitmap, rmbtMetafile, rmbtIcon, rmbtJPEG, rmbtGIF, rmbtAuto };
enum class TRMPictureFormat : quint8 { rmpfBorland, rmpfMicrosoft, rmpfAuto };

const platform::TTypeInfo& TypeInfoTRMPictureSource();
const platform::TTypeInfo& TypeInfoTRMBlobType();
const platform::TTypeInfo& TypeInfoTRMPictureFormat();

// Kind byte (0 none, 1 bitmap, 2 metafile, 3 icon, 4 JPEG, 255 another class
// with its name), a patched end position, the graphic's own bytes. Reading
// always goes on at the end position. A PNG is written as another class, its
// name then its own file, so a reader that knows only the four kinds keeps
// the object with an empty picture; kind 255 whose data is a PNG file reads
// back as that PNG, every other kind 255 and unknown kinds as no picture. A
// bitmap whose pixels are a PNG file (compression 5, which files of one
// earlier build hold) is written as that PNG. Damaged data raises
// EReadError or EInvalidGraphic.
void RMSavePictureToStream(platform::TStream& stream, const platform::TPicture& picture);
void RMLoadPictureFromStream(platform::TStream& stream, platform::TPicture& picture);
// An end position, then the bitmap's own bytes when it has any.
void RMSaveBitmapToStream(platform::TStream& stream, const platform::TBitmap& bitmap);
void RMLoadBitmapFromStream(platform::TStream& stream, platform::TBitmap& bitmap);

// The graphic in a blob's bytes: an 8-byte graphic-field header skipped, an
// OLE object unwrapped (static "DIB" and "METAFILEPICT" objects), the kind
// found from the first bytes (blobType rmbtAuto) or given, and a bitmap tried
// when the kind does not load. Raises EInvalidGraphic when nothing decodes;
// every size and offset in the data is checked before use.
std::unique_ptr<platform::TGraphic> RMDecodePictureBlob(const QByteArray& bytes, TRMBlobType blobType,
                                                        TRMPictureFormat format);

// The pictures of the prepared pages a build makes, by content: a page's
// stream names a picture held here by its number instead of holding its
// JPEG, PNG or bitmap file again (a record of kind PagePictureKind, which readers of
// saved pages take for no picture), so a band that prints one picture for
// every record holds its file once. A list of pages writes its pages with
// every picture whole when it is saved.
class TRMPagePictures {
public:
    // The record kind of a picture held here.
    static constexpr quint8 PagePictureKind = 254;

    // The number the picture is held under, added when new; 0 for a picture
    // that is neither a JPEG or PNG file nor a bitmap as loaded from its
    // file, which its record holds whole. The
    // picture held is the one a page record of the picture reads back.
    quint64 Add(const platform::TPicture& picture);
    // nullptr for a number not held.
    const platform::TPicture* Find(quint64 number) const;
    // Holds every picture other holds as well.
    void Merge(const TRMPagePictures& other);
    void Clear();
    bool Empty() const { return byNumber_.empty(); }

    // While one lives, picture objects written on this thread name their
    // JPEG, PNG and bitmap files held in pictures (nullptr: whole, as in a file).
    class TWriting {
    public:
        explicit TWriting(TRMPagePictures* pictures);
        ~TWriting();
        TWriting(const TWriting&) = delete;
        TWriting& operator=(const TWriting&) = delete;

    private:
        TRMPagePictures* previous_;
    };
    // While one lives, picture records read on this thread take the numbers
    // they name from pictures; with none they are read as no picture.
    class TReading {
    public:
        explicit TReading(const TRMPagePictures* pictures);
        ~TReading();
        TReading(const TReading&) = delete;
        TReading& operator=(const TReading&) = delete;

    private:
        const TRMPagePictures* previous_;
    };
    static TRMPagePictures* Writing();
    static const TRMPagePictures* Reading();

private:
    struct TEntry {
        // The file's bytes, which keep the key's address to this file.
        QByteArray File;
        std::shared_ptr<const platform::TPicture> Picture;
    };
    std::map<quint64, std::shared_ptr<const TEntry>> byNumber_;
    // By class name and the address and size of the file's bytes: loads of
    // one file share its bytes (raster_images.h).
    std::map<std::tuple<QString, quintptr, qsizetype>, quint64> byFile_;
};

namespace rmflags {
constexpr quint32 PictureCenter = 1u << 0;
constexpr quint32 PictureRatio = 1u << 1;
constexpr quint32 PictureStretched = 1u << 2;
constexpr quint32 DirectDraw = 1u << 3;
constexpr quint32 UseTempFile = 1u << 4;
} // namespace rmflags

class TRMPictureView : public TRMReportView {
public:
    KELVORA_CLASS(TRMPictureView)
    TRMPictureView();
    ~TRMPictureView() override;

    platform::TPicture* Picture() const { return picture_.get(); }
    void SetPicture(platform::TPicture* value) { picture_->Assign(value); }
    TRMPictureSource PictureSource() const { return pictureSource_; }
    void SetPictureSource(TRMPictureSource value) { pictureSource_ = value; }
    TRMBlobType BlobType() const { return blobType_; }
    void SetBlobType(TRMBlobType value) { blobType_ = value; }
    TRMPictureFormat PictureFormat() const { return pictureFormat_; }
    void SetPictureFormat(TRMPictureFormat value) { pictureFormat_ = value; }
    bool PictureCenter() const { return Flag(rmflags::PictureCenter); }
    void SetPictureCenter(bool value) { SetFlag(rmflags::PictureCenter, value); }
    bool PictureRatio() const { return Flag(rmflags::PictureRatio); }
    void SetPictureRatio(bool value) { SetFlag(rmflags::PictureRatio, value); }
    bool PictureStretched() const { return Flag(rmflags::PictureStretched); }
    void SetPictureStretched(bool value) { SetFlag(rmflags::PictureStretched, value); }
    bool DirectDraw() const { return Flag(rmflags::DirectDraw); }
    void SetDirectDraw(bool value) { SetFlag(rmflags::DirectDraw, value); }
    bool UseTempFile() const { return Flag(rmflags::UseTempFile); }
    void SetUseTempFile(bool value) { SetFlag(rmflags::UseTempFile, value); }
    bool Transparent() const { return Flag(rmflags::Transparent); }
    void SetTransparent(bool value) { SetFlag(rmflags::Transparent, value); }
    // The file the graphic waits in between drawings (UseTempFile).
    const QString& TempFileName() const { return tempFileName_; }

    // Where the picture goes in a box: its own size scaled by the factors
    // unless stretched, fitted keeping its ratio, moved to the middle.
    platform::TRect TargetRect(const platform::TRect& box, int pictureWidth, int pictureHeight) const;

    bool GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                      platform::Variant& value) override;
    void ClearContents() override;
    QString GetDisplayCaption() const override;
    void DefinePopupMenu(TRMPopupMenu& popup) override;
    void ShowEditor() override;
    bool HasEditor() const override { return true; }
    void Draw(platform::TCanvas* canvas) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;
    void PlaceOnEndPage(platform::TStream& stream) override;
    void LoadBlobData() override;
    QImage GetExportGraphic(bool withFrame) override;

private:
    void KeepInTempFile();
    // The graphic back from the temporary file; true when it came back.
    bool RestoreFromTempFile();
    void DropTempFile();

    TRMPictureSource pictureSource_ = TRMPictureSource::rmpsPicture;
    TRMBlobType blobType_ = TRMBlobType::rmbtAuto;
    TRMPictureFormat pictureFormat_ = TRMPictureFormat::rmpfBorland;
    TRMBlobType tempFileType_ = TRMBlobType::rmbtBitmap;
    QString tempFileName_;
    std::unique_ptr<platform::TPicture> picture_;
};

} // namespace zivurozuzidev
