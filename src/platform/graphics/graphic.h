#pragma once

#include "platform/graphics/canvas.h"
#include "platform/runtime/components.h"
#include "platform/runtime/streams.h"

#include <QByteArray>
#include <QImage>
#include <functional>
#include <memory>

// Pictures: the abstract graphic, the picture that holds one, the registry of
// graphic classes by name and of file formats by extension, and the picture
// payload templates store ("Data" inside a "PropData" attribute: one length
// byte and the graphic's class name, then the graphic's data).
//
// A graphic loaded from bytes keeps them and saves them unchanged until it is
// modified, so a template round-trips byte for byte. Bad data raises
// EInvalidGraphic and never leaves a half-loaded graphic behind.
namespace platform {

// Raises EInvalidGraphic when a picture of that size would pass a limit
// (MaxPictureSidePixels, MaxPictureDecodedBytes of limits.h).
void CheckPictureSize(qint64 width, qint64 height, int bitsPerPixel = 32);

class TGraphic : public TPersistent {
public:
    KELVORA_CLASS(TGraphic)

    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int value);
    virtual void SetHeight(int value);
    bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool value);
    bool Modified() const { return modified_; }
    void SetModified(bool value) { modified_ = value; }

    // Draws the graphic into the box (stretched when the sizes differ).
    virtual void Draw(TCanvas& canvas, const TRect& r) const = 0;
    // The pixels, for exports and for drawing on other devices.
    virtual QImage ToImage() const = 0;

    // The graphic's own file format, the whole rest of the stream.
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) const = 0;
    void LoadFromBytes(const QByteArray& bytes);
    QByteArray SaveToBytes() const;
    // The file opened and read as TPictureFile says (picture_file.h).
    void LoadFromFile(const QString& fileName);
    virtual void SaveToFile(const QString& fileName) const;

    // The graphic's part of the picture payload (after the class name):
    // by default the complete file; bitmaps and JPEG images put a 32-bit
    // size first, metafiles a size that counts itself.
    virtual void ReadData(TStream& stream);
    virtual void WriteData(TStream& stream) const;

    std::function<void()> OnChange;

protected:
    void Changed();
    // The bytes the graphic was loaded from; empty once it is modified.
    const QByteArray& OriginalBytes() const { return original_; }
    void KeepOriginal(QByteArray bytes) { original_ = std::move(bytes); }
    void DropOriginal() { original_.clear(); }

private:
    bool transparent_ = false;
    bool modified_ = false;
    QByteArray original_;
};

// Graphic classes by name ("TBitmap", "TJPEGImage", "TPngImage", "TIcon";
// "TMetafile" registers itself from the metafile module). Each class may
// recognise its own files by their first bytes.
using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;
using TGraphicSniffer = std::function<bool(const QByteArray& head)>;
void RegisterGraphicClass(const QString& className, TGraphicFactory factory, TGraphicSniffer sniffer = {});
// A new graphic of the registered class, or nullptr for an unknown name.
std::unique_ptr<TGraphic> CreateGraphic(const QString& className);
// The registered class whose sniffer recognises the bytes, or an empty name.
QString GraphicClassOfData(const QByteArray& head);
// Whether a file of the registered class may start with head: its sniffer
// recognises the bytes, or it has none.
bool GraphicClassMayStart(const QString& className, const QByteArray& head);
// 8 when data of dataSize bytes, whose first bytes are head, starts with the
// header a database graphic field puts before its picture (16-bit 1, 16-bit
// 0x0100, 32-bit size of the rest), else 0.
int GraphicFieldHeaderSize(const QByteArray& head, qint64 dataSize);

class TPicture : public TPersistent {
public:
    KELVORA_CLASS(TPicture)

    TPicture() = default;
    ~TPicture() override;

    // File formats by extension (without the dot, letter case ignored).
    static void RegisterFileFormat(const QString& extension, const QString& description, const QString& className);
    static void UnregisterFileFormat(const QString& extension);
    // The class serving an extension, or an empty name.
    static QString FileFormatClass(const QString& extension);

    TGraphic* Graphic() const { return graphic_.get(); }
    // Copies the graphic (a new graphic of its class, assigned); nullptr clears.
    void SetGraphic(const TGraphic* value);
    // Takes the graphic over.
    void SetGraphic(std::unique_ptr<TGraphic> value);
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    void Assign(const TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

    // By extension, after the file is opened and checked as TPictureFile
    // says (picture_file.h); an unknown extension then raises
    // EInvalidGraphic naming the file and the extension.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;
    // By the data's first bytes; unknown data raises EInvalidGraphic "Unknown picture format".
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;

    // The payload of the "Data" property: length byte, class name, data.
    void ReadData(TStream& stream);
    void WriteData(TStream& stream) const;
    QByteArray DataBytes() const;
    // A payload that cannot be read raises as ReadData does, but is kept: the
    // picture has no graphic, and writes the payload back unchanged until a
    // graphic is set, so saving loses nothing.
    void SetDataBytes(const QByteArray& bytes);
    const QByteArray& UnreadData() const { return unread_; }

    std::function<void()> OnChange;

private:
    void Changed();

    std::unique_ptr<TGraphic> graphic_;
    QByteArray unread_;
};

} // namespace platform
