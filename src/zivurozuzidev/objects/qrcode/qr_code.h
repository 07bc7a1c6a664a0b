#pragma once

#include "platform/graphics/font.h"
#include "platform/widgets/control_events.h"
#include "platform/widgets/std_controls.h"
#include "platform/barcodes/qr_encoder.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace platform {
class TBitmap;
class TCanvas;
class TMetafile;
class TMetafileCanvas;
} // namespace platform

// The QR Code image component: an image that keeps a run of data bytes,
// splits it over up to 1,024 QR Code symbols (a connected block of 2 to 16
// carries structured append headers), has each one encoded and paints them
// side by side as a bitmap or a metafile, with comment lines above and below,
// numbered, turned and mirrored. It copies its picture to the clipboard,
// takes its code from clipboard text once or on every change, reads and
// writes its data as files and renders its matrices as plain-bitmap text.
//
// The code text is 8-bit text; with BinaryOperation on, "~~" stands for a
// tilde and a tilde-delimited run of hexadecimal pairs for those bytes. Every
// setter that accepts a value repaints, so a caller setting several
// properties gets one paint per property; the last one wins. A paint whose
// symbols do not fit draws nothing more and leaves what was drawn.
//
// This is the second engine's component; the first engine's TQRCode is an
// unrelated matrix class in its own namespace.
namespace zivurozuzidev {

// The encoder and its structured-append modes are the platform's.
using platform::qrConnect;
using platform::qrPlus;
using platform::qrSingle;
using platform::TQREncoder;
using platform::TQRMode;

enum TNumbering : quint8 { nbrNone, nbrHead, nbrTail, nbrIfVoid };
enum TLocation : quint8 { locLeft, locCenter, locRight };
enum TPictures : quint8 { picBMP, picEMF, picWMF };

const platform::TTypeInfo& TypeInfoTQRMode();
const platform::TTypeInfo& TypeInfoTNumbering();
const platform::TTypeInfo& TypeInfoTLocation();
const platform::TTypeInfo& TypeInfoTPictures();

// Symbols of one component.
inline constexpr int MaxQRCodeSymbols = 1024;
// Data read from a file: as many bytes as the most symbols hold, the most
// the component can ever draw.
inline constexpr qint64 MaxQRCodeDataBytes = qint64(MaxQRCodeSymbols) * TQREncoder::MaxSourceBytes;

// Sender and whether the change came from the clipboard watch.
using TNotifyWatchEvent = std::function<void(platform::TObject* Sender, bool Watch)>;

// Lines of text in one string: every line followed by the row separator,
// one more separator in front, so a name is found as separator + name +
// name separator.
class TQRStringList : public platform::TPersistent {
public:
    KELVORA_CLASS(TQRStringList)
    TQRStringList();

    void Add(const QString& line);
    // All lines, each followed by the row separator.
    QString Text() const { return text_.mid(rowSeparator_.size()); }
    int Count() const { return count_; }
    // The text after name and the name separator up to the end of its line;
    // empty when the name is absent.
    QString Values(const QString& name) const;
    // Replaces that value; nothing when the name is absent.
    void SetValues(const QString& name, const QString& value);
    void clear();
    // Copies another TQRStringList; other sources are ignored.
    void Assign(const platform::TPersistent* source) override;

    const QString& NameSeparator() const { return nameSeparator_; }
    void SetNameSeparator(const QString& value) { nameSeparator_ = value; }
    const QString& RowSeparator() const { return rowSeparator_; }
    void SetRowSeparator(const QString& value) { rowSeparator_ = value; }

private:
    QString text_;
    int count_ = 0;
    QString nameSeparator_ = QStringLiteral("=");
    QString rowSeparator_ = QStringLiteral("\r\n");
};

class TQRCode : public platform::TImage {
public:
    KELVORA_CLASS(TQRCode)
    explicit TQRCode(platform::TComponent* owner);
    ~TQRCode() override;

    // --- data -------------------------------------------------------------------
    const QByteArray& Code() const { return code_; }
    void SetCode(const QByteArray& value);
    int Len() const { return len_; }
    bool Binary() const { return binary_; }
    bool BinaryOperation() const { return binaryOperation_; }
    void SetBinaryOperation(bool value);
    // The data bytes, followed by four zero bytes.
    const QByteArray& Memory() const { return memory_; }
    // One data byte; an index outside 0 .. Len - 1 raises ERangeError.
    quint8 Data(int index) const;
    // Sets the byte, rebuilds Code from the data and repaints.
    void SetData(int index, quint8 value);
    // Start of symbol index's bytes (index Count is Len); outside 0 .. Count
    // raises ERangeError.
    int Offset(int index) const;

    // --- the block of symbols ---------------------------------------------------
    TQRMode Mode() const { return encoder_->Mode(); }
    void SetMode(TQRMode value);
    int Count() const { return encoder_->Count(); }
    void SetCount(int value);
    int Column() const { return column_; }
    void SetColumn(int value);
    int Parity() const { return encoder_->Parity(); }
    TNumbering Numbering() const { return numbering_; }
    void SetNumbering(TNumbering value);
    const QString& CommentUp() const { return commentUp_; }
    void SetCommentUp(const QString& value);
    const QString& CommentDown() const { return commentDown_; }
    void SetCommentDown(const QString& value);
    TLocation CommentUpLoc() const { return commentUpLoc_; }
    void SetCommentUpLoc(TLocation value);
    TLocation CommentDownLoc() const { return commentDownLoc_; }
    void SetCommentDownLoc(TLocation value);

    // --- the encoder's settings ---------------------------------------------------
    bool UseJIS() const { return encoder_->UseJIS(); }
    void SetUseJIS(bool value) { encoder_->SetUseJIS(value); }
    int Version() const { return encoder_->Version(); }
    void SetVersion(int value);
    int Emode() const { return encoder_->Emode(); }
    void SetEmode(int value);
    int EmodeR() const { return encoder_->EmodeR(); }
    int Eclevel() const { return encoder_->Eclevel(); }
    void SetEclevel(int value);
    int Masktype() const { return encoder_->Masktype(); }
    void SetMasktype(int value);
    int MasktypeR() const { return encoder_->MasktypeR(); }
    // Characters of the version and level in the mode of EmodeR (the
    // alphanumeric ones while it is -1), times Count.
    int Capacity() const;

    // --- geometry -------------------------------------------------------------------
    int SymbolWidth() const;
    int SymbolHeight() const { return SymbolWidth(); }
    int SymbolWidthS() const { return SymbolWidth() + symbolSpaceLeft_ + symbolSpaceRight_; }
    int SymbolHeightS() const { return SymbolHeight() + symbolSpaceUp_ + symbolSpaceDown_; }
    int SymbolWidthA() const;
    int SymbolHeightA() const;
    int QuietZone() const { return 4 * pxmag_; }
    int SymbolLeft() const { return symbolLeft_; }
    void SetSymbolLeft(int value);
    int SymbolTop() const { return symbolTop_; }
    void SetSymbolTop(int value);
    int SymbolSpaceUp() const { return symbolSpaceUp_; }
    void SetSymbolSpaceUp(int value);
    int SymbolSpaceDown() const { return symbolSpaceDown_; }
    void SetSymbolSpaceDown(int value);
    int SymbolSpaceLeft() const { return symbolSpaceLeft_; }
    void SetSymbolSpaceLeft(int value);
    int SymbolSpaceRight() const { return symbolSpaceRight_; }
    void SetSymbolSpaceRight(int value);
    // Pixels per module, 1 .. 10.
    int Pxmag() const { return pxmag_; }
    void SetPxmag(int value);
    // 0, 90, 180 or 270 degrees clockwise.
    int Angle() const { return angle_; }
    void SetAngle(int value);
    // Mirrors the picture left to right.
    bool Reverse() const { return reverse_; }
    void SetReverse(bool value);

    // --- picture ----------------------------------------------------------------------
    // The PBM text of the symbols of the last paint, rebuilt on every read.
    TQRStringList* PBM();
    // The component takes the symbols' size; off also makes the picture a
    // bitmap, on clears Transparent.
    bool Match() const { return match_; }
    void SetMatch(bool value);
    platform::TFont* ComFont() const { return comFont_.get(); }
    void SetComFont(const platform::TFont* value);
    // No background under the symbols; on clears Match and makes the
    // picture a bitmap.
    bool Transparent() const { return symbolTransparent_; }
    void SetTransparent(bool value);
    platform::TColor SymbolColor() const { return symbolColor_; }
    void SetSymbolColor(platform::TColor value);
    platform::TColor BackColor() const { return backColor_; }
    void SetBackColor(platform::TColor value);
    // A metafile only while Match is on; otherwise a bitmap, unpainted.
    TPictures SymbolPicture() const { return symbolPicture_; }
    void SetSymbolPicture(TPictures value);
    // Off: painting and the code events do nothing.
    bool SymbolEnabled() const { return symbolEnabled_; }
    void SetSymbolEnabled(bool value);
    // Symbols are encoded but not drawn.
    bool SymbolDebug() const { return symbolDebug_; }
    void SetSymbolDebug(bool value) { symbolDebug_ = value; }
    // Whether the last symbol attempted was drawn.
    bool SymbolDisped() const { return symbolDisped_; }
    // Empties the picture when a paint draws nothing.
    bool ClearOption() const { return clearOption_; }
    void SetClearOption(bool value);

    // --- clipboard ----------------------------------------------------------------------
    // Takes the clipboard's text as the code on every change while on and
    // OnClipChange is assigned.
    bool ClipWatch() const { return clipWatch_; }
    void SetClipWatch(bool value);
    const platform::TNotifyEvent& OnClipChange() const { return onClipChange_; }
    void SetOnClipChange(platform::TNotifyEvent value);
    // The default OnClipChange: pastes, with Watch set for the events.
    void ClipboardChanged(platform::TObject* sender);

    TNotifyWatchEvent OnChangeCode;
    TNotifyWatchEvent OnChangedCode;
    TNotifyWatchEvent OnPaintSymbol;
    TNotifyWatchEvent OnPaintedSymbol;

    // --- operations ---------------------------------------------------------------------
    // Splits, checks ("Illegal <name> : <value>" on inconsistent settings),
    // encodes and draws every symbol.
    virtual void PaintSymbolCode();
    // Nothing displayed, an empty picture.
    virtual void Clear();
    // The bitmap as an image; a metafile as its EMF or WMF bytes beside a
    // PNG of the same picture.
    virtual void CopyToClipboard();
    // The clipboard's text, in the ANSI code page, becomes the code; a text
    // with characters the code page lacks is not taken.
    virtual void PasteFromClipboard();
    virtual void RepaintSymbol() { PaintSymbolCode(); }
    // Holds the repaints of the setters until the matching EndUpdate, which
    // paints once when any was asked for: a caller setting many properties
    // encodes the symbol once, with all of them.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    // The whole file becomes the data (a missing file changes nothing); a
    // file larger than the component can draw raises EReadError.
    void LoadFromFile(const QString& fileName);
    // Writes the data bytes, replacing the file only once all are written.
    void SaveToFile(const QString& fileName) const;
    // Ignored for a null pointer or a count of 0 or less.
    void LoadFromMemory(const void* data, int count);

    // Turns a bitmap picture clockwise by 90, 180 or 270 degrees (the
    // component's Width and Height swap at 90 and 270), then mirrors it;
    // any other angle only mirrors. Metafiles are left alone.
    void RotatePicture(int angle);
    // Flips a bitmap picture left to right while Reverse is on.
    void MirrorPicture();

private:
    bool Designing() const { return HasState(platform::csDesigning); }
    void ParseCode();
    void BuildCode();
    void SplitData();
    void CheckData();
    bool DrawSymbol(int left, int top);
    bool DrawBitmapSymbol(int left, int top);
    bool DrawMetafileSymbol(int left, int top);
    void DrawModules(platform::TCanvas& canvas, int left, int top) const;
    void DrawComments(platform::TCanvas& canvas, int left, int top) const;
    void NumberComments(const QString& savedUp, const QString& savedDown);
    bool LoadSource(int symbol);
    void AddPBMRows();
    platform::TBitmap& PictureBitmap();
    platform::TMetafile& PictureMetafile();
    void UpdateClipboardViewer();
    void DoClipChange();
    void Notify(const TNotifyWatchEvent& event);

    std::unique_ptr<TQREncoder> encoder_;
    QByteArray code_;
    QByteArray memory_;
    int len_ = 0;
    std::array<int, MaxQRCodeSymbols + 1> offsets_{};
    std::unique_ptr<TQRStringList> pbm_;
    std::unique_ptr<platform::TMetafileCanvas> mfCanvas_;
    bool binary_ = true;
    bool binaryOperation_ = true;
    int column_ = 16;
    TNumbering numbering_ = nbrIfVoid;
    QString commentUp_;
    QString commentDown_;
    TLocation commentUpLoc_ = locLeft;
    TLocation commentDownLoc_ = locLeft;
    int symbolLeft_ = 0;
    int symbolTop_ = 0;
    int symbolSpaceUp_ = 0;
    int symbolSpaceDown_ = 0;
    int symbolSpaceLeft_ = 0;
    int symbolSpaceRight_ = 0;
    int pxmag_ = 1;
    int angle_ = 0;
    bool reverse_ = false;
    bool match_ = true;
    std::unique_ptr<platform::TFont> comFont_;
    bool symbolTransparent_ = false;
    platform::TColor symbolColor_ = platform::clBlack;
    platform::TColor backColor_ = 0xFFFFFF;
    TPictures symbolPicture_ = picBMP;
    bool symbolEnabled_ = true;
    bool symbolDebug_ = false;
    bool symbolDisped_ = false;
    bool clearOption_ = false;
    bool clipWatch_ = false;
    platform::TNotifyEvent onClipChange_;
    QMetaObject::Connection clipboardConnection_;
    bool watch_ = false;
    int updateCount_ = 0;
    bool paintHeld_ = false;
};

} // namespace zivurozuzidev
