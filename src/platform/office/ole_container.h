#pragma once

#include "platform/graphics/graphic.h"
#include "platform/runtime/components.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

// An embedded document container for a system without OLE servers. It keeps
// the container data as bytes, reads and writes them back unchanged, and
// shows a document only by the picture the document keeps of itself; no
// program is ever started for it, so it has no verbs.
//
// Two kinds of data are understood:
// - a compound file (possibly after a short prefix): its "\1CompObj" stream
//   names the document's class, its "\2OlePres000" stream holds a
//   presentation picture (a metafile or a device-independent bitmap) with its
//   extent in hundredths of a millimetre;
// - a file embedded here: the marker "KVOLEEMB", a 16-bit version (1), the
//   file's name and bytes (each a 32-bit length and its bytes, the name in
//   UTF-8); when the file is a picture the platform reads, it is its own
//   presentation.
// Any other data is kept as it is and has no picture. Container data is
// outside input: reading it never raises; what cannot be understood only has
// no picture.
//
// The container's stream format is a 32-bit length followed by the data.
namespace platform {

class TCanvas;
class TStream;

// Container data read from a template, a blob or a file.
inline constexpr qint64 MaxOleDataBytes = qint64(256) * 1024 * 1024;

enum TSizeMode : quint8 { smClip, smCenter, smScale, smStretch, smAutoSize };
enum TObjectState : quint8 { osEmpty, osLoaded };

const TTypeInfo& TypeInfoTSizeMode();

class TOleContainer : public TComponent {
public:
    KELVORA_CLASS(TOleContainer)
    explicit TOleContainer(TComponent* owner = nullptr);
    ~TOleContainer() override;

    TObjectState State() const { return data_.isEmpty() ? osEmpty : osLoaded; }
    TSizeMode SizeMode() const { return sizeMode_; }
    void SetSizeMode(TSizeMode value) { sizeMode_ = value; }

    // The container data and what was found in it.
    const QByteArray& Data() const { return data_; }
    void SetData(const QByteArray& data);
    QString ClassName() const { return className_; }
    // The embedded file's name (only for files embedded here).
    QString FileName() const { return fileName_; }
    // The presentation picture, or nullptr.
    const TGraphic* Presentation() const { return presentation_.get(); }
    // The presentation's extent in hundredths of a millimetre (0 x 0 without one).
    QSize Extent() const { return extent_; }
    // The presentation stretched into r; nothing without one.
    void DrawContent(TCanvas& canvas, const TRect& r) const;

    // 32-bit length, then the data; a length past MaxOleDataBytes or the
    // stream's end raises EReadError and leaves the container as it was.
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    // A file in the container's stream format.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;
    // Embeds the file (its name and bytes). A file that cannot be read or is
    // larger than MaxOleDataBytes raises EFOpenError or EReadError and leaves
    // the container as it was. Iconic display is not offered.
    void CreateObjectFromFile(const QString& fileName, bool iconic = false);
    void DestroyObject();
    void Assign(const TPersistent* source) override;

    // Verbs would start the document's program: there are none.
    QStringList ObjectVerbs() const { return {}; }
    // The presentation picture to the clipboard as an image.
    void Copy() const;
    // Whether the clipboard holds a picture.
    static bool CanPaste();
    // Embeds the clipboard's picture as a PNG file; false when there is none.
    bool PasteSpecial();

private:
    void Examine();
    void ExamineCompoundFile(qsizetype at);
    void ExamineEmbedded();

    QByteArray data_;
    TSizeMode sizeMode_ = smClip;
    QString className_;
    QString fileName_;
    std::unique_ptr<TGraphic> presentation_;
    QSize extent_;
};

} // namespace platform
