/*
 * Turns a code text into one or more QR symbols and paints them into the picture of an image
 * control. ParseCode makes data bytes of the text, and BuildCode makes text of bytes that were
 * loaded or edited. Nearly all setters store a value and call PaintSymbolCode, which cuts the
 * bytes into chunks with SplitData, verifies them with CheckData and then loads, encodes and draws
 * symbol by symbol. The steps share memory_ and len_ for the data, offsets_ for the cuts, and the
 * encoder, whose Icount names the current symbol and must be set before that symbol is loaded or
 * drawn. Rotation, mirroring, PBM text and clipboard exchange build on the same state.
 */
#include "zivurozuzidev/objects/qrcode/qr_code.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/regular_file.h"
#include "platform/runtime/streams.h"
#include "platform/widgets/dialogs.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QWidget>
#include <algorithm>
#include <cstring>

namespace zivurozuzidev {

using platform::TBitmap;
using platform::TCanvas;
using platform::TMetafile;
using platform::TPixelFormat;
using platform::TPropBuilder;

namespace {

// Bytes that make the data binary: control characters other than tab, line
// feed and carriage return, and everything from A1h up.
bool IsNonText(quint8 b)
{
    // Bytes from 7Fh to A0h count as text, so data such as 41h 8Ah is not marked binary and
    // BuildCode writes it without escapes.
    return b <= 0x08 || b == 0x0B || b == 0x0C || (b >= 0x0E && b <= 0x1F) || b >= 0xA1;
}

// Returns -1 for a character that is no hexadecimal digit, which ParseCode takes as a malformed
// escape. Both letter cases are read, while BuildCode writes upper case.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The two ranges of a Shift JIS second byte; 7Fh between them is left out. SplitData asks this
// before it moves a cut.
bool IsKanjiTrail(quint8 c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// A pixel of a bitmap row in the layout of bpp bits per pixel.
quint32 ReadPixel(const quint8* row, int x, int bpp)
{
    switch (bpp) {
    // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 and shifts it right by 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // Two pixels share a byte, the even one in the high half: x = 3 reads the low half of byte 1.
    case 4: return (row[x >> 1] >> ((x & 1) != 0 ? 0 : 4)) & 0xF;
    default: {
        quint32 v = 0;
        // Copies whole bytes into a zeroed value, so at 24 bits the fourth byte stays 0 and an
        // unaligned pixel address does no harm. WritePixel copies the same bytes back, so a pixel
        // survives the round trip in either byte order.
        std::memcpy(&v, row + qsizetype(x) * (bpp / 8), size_t(bpp / 8));
        return v;
    }
    }
}

// The counterpart of ReadPixel for the same layouts. Below 8 bits per pixel the neighbours sharing
// the byte must be kept, so the byte is read, changed in its own bits and stored again.
void WritePixel(quint8* row, int x, int bpp, quint32 v)
{
    switch (bpp) {
    case 1: {
        const quint8 bit = quint8(0x80 >> (x & 7));
        row[x >> 3] = quint8(v != 0 ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        break;
    }
    case 4: {
        const int shift = (x & 1) != 0 ? 0 : 4;
        // Clears the half byte of this pixel before the new value goes in; the mask on v keeps a
        // larger value from spilling into the neighbour.
        row[x >> 1] = quint8((row[x >> 1] & ~(0xF << shift)) | ((v & 0xF) << shift));
        break;
    }
    default: std::memcpy(row + qsizetype(x) * (bpp / 8), &v, size_t(bpp / 8)); break;
    }
}

} // namespace

// --- type information ----------------------------------------------------------------------

const platform::TTypeInfo& TypeInfoTQRMode()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid; the other type descriptions here work the same way.
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TQRMode"), {QStringLiteral("qrSingle"), QStringLiteral("qrConnect"), QStringLiteral("qrPlus")});
    return info;
}

const platform::TTypeInfo& TypeInfoTNumbering()
{
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TNumbering"), {QStringLiteral("nbrNone"), QStringLiteral("nbrHead"), QStringLiteral("nbrTail"),
                                       QStringLiteral("nbrIfVoid")});
    return info;
}

const platform::TTypeInfo& TypeInfoTLocation()
{
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TLocation"), {QStringLiteral("locLeft"), QStringLiteral("locCenter"), QStringLiteral("locRight")});
    return info;
}

const platform::TTypeInfo& TypeInfoTPictures()
{
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TPictures"), {QStringLiteral("picBMP"), QStringLiteral("picEMF"), QStringLiteral("picWMF")});
    return info;
}

const platform::TClassInfo& TQRStringList::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TQRStringList"), platform::TPersistent::StaticClassInfo(), {});
    return info;
}

// The published properties with their accessors. Entries without a setter, such as Len, Parity or
// Capacity, are results of the data and the other settings. Code is Unicode on the outside and
// ANSI bytes inside, hence the conversion in both directions.
const platform::TClassInfo& TQRCode::StaticClassInfo()
{
    using P = TPropBuilder<TQRCode>;
    using T = TQRCode;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TQRCode>(
        QStringLiteral("TQRCode"), platform::TImage::StaticClassInfo(),
        {
            P::String(
                "Code", [](const T& o) { return platform::AnsiToUnicode(o.Code()); },
                [](T& o, const QString& v) { o.SetCode(platform::UnicodeToAnsi(v)); }),
            P::Integer("Len", &T::Len),
            P::Bool("Binary", &T::Binary),
            P::Bool("BinaryOperation", &T::BinaryOperation, &T::SetBinaryOperation).Default(true),
            P::Enum("Mode", TypeInfoTQRMode(), &T::Mode, &T::SetMode).Default(qrSingle),
            P::Integer("Count", &T::Count, &T::SetCount).Default(1),
            P::Integer("Column", &T::Column, &T::SetColumn).Default(16),
            P::Integer("Parity", &T::Parity),
            P::Enum("Numbering", TypeInfoTNumbering(), &T::Numbering, &T::SetNumbering).Default(nbrIfVoid),
            P::String("CommentUp", &T::CommentUp, &T::SetCommentUp),
            P::String("CommentDown", &T::CommentDown, &T::SetCommentDown),
            P::Enum("CommentUpLoc", TypeInfoTLocation(), &T::CommentUpLoc, &T::SetCommentUpLoc).Default(locLeft),
            P::Enum("CommentDownLoc", TypeInfoTLocation(), &T::CommentDownLoc, &T::SetCommentDownLoc).Default(locLeft),
            P::Bool("UseJIS", &T::UseJIS, &T::SetUseJIS).Default(false),
            P::Integer("SymbolWidth", &T::SymbolWidth),
            P::Integer("SymbolHeight", &T::SymbolHeight),
            P::Integer("SymbolWidthS", &T::SymbolWidthS),
            P::Integer("SymbolHeightS", &T::SymbolHeightS),
            P::Integer("SymbolWidthA", &T::SymbolWidthA),
            P::Integer("SymbolHeightA", &T::SymbolHeightA),
            P::Integer("QuietZone", &T::QuietZone),
            P::Integer("SymbolLeft", &T::SymbolLeft, &T::SetSymbolLeft).Default(0),
            P::Integer("SymbolTop", &T::SymbolTop, &T::SetSymbolTop).Default(0),
            P::Integer("SymbolSpaceUp", &T::SymbolSpaceUp, &T::SetSymbolSpaceUp).Default(0),
            P::Integer("SymbolSpaceDown", &T::SymbolSpaceDown, &T::SetSymbolSpaceDown).Default(0),
            P::Integer("SymbolSpaceLeft", &T::SymbolSpaceLeft, &T::SetSymbolSpaceLeft).Default(0),
            P::Integer("SymbolSpaceRight", &T::SymbolSpaceRight, &T::SetSymbolSpaceRight).Default(0),
            P::Integer("Version", &T::Version, &T::SetVersion).Default(1),
            P::Integer("Emode", &T::Emode, &T::SetEmode).Default(-1),
            P::Integer("EmodeR", &T::EmodeR),
            P::Integer("Eclevel", &T::Eclevel, &T::SetEclevel).Default(0),
            P::Integer("Masktype", &T::Masktype, &T::SetMasktype).Default(-1),
            P::Integer("MasktypeR", &T::MasktypeR),
            P::Integer("Capacity", &T::Capacity),
            P::Integer("Pxmag", &T::Pxmag, &T::SetPxmag).Default(1),
            P::Integer("Angle", &T::Angle, &T::SetAngle).Default(0),
            P::Bool("Reverse", &T::Reverse, &T::SetReverse).Default(false),
            P::Bool("Match", &T::Match, &T::SetMatch).Default(true),
            P::Object("ComFont", &T::ComFont, &T::SetComFont),
            P::Ordinal("SymbolColor", platform::TypeInfoTColor(), &T::SymbolColor, &T::SetSymbolColor)
                .Default(platform::clBlack),
            P::Ordinal("BackColor", platform::TypeInfoTColor(), &T::BackColor, &T::SetBackColor).Default(0xFFFFFF),
            P::Enum("SymbolPicture", TypeInfoTPictures(), &T::SymbolPicture, &T::SetSymbolPicture).Default(picBMP),
            P::Bool("SymbolEnabled", &T::SymbolEnabled, &T::SetSymbolEnabled).Default(true),
            P::Bool("SymbolDebug", &T::SymbolDebug, &T::SetSymbolDebug).Default(false),
            P::Bool("SymbolDisped", &T::SymbolDisped),
            P::Bool("ClearOption", &T::ClearOption, &T::SetClearOption).Default(false),
            P::Bool("ClipWatch", &T::ClipWatch, &T::SetClipWatch).Default(false),
        });
    return info;
}

// --- TQRStringList ---------------------------------------------------------------------------

TQRStringList::TQRStringList()
{
    // The text starts with a separator so that the first line, like the later ones, has one on
    // both sides. Values and SetValues rely on this to find a name at the start of a line.
    text_ = rowSeparator_;
}

void TQRStringList::Add(const QString& line)
{
    text_ += line;
    text_ += rowSeparator_;
    ++count_;
}

// Searches for separator, name and name separator together, so a name that is merely the tail of a
// longer one does not match. The first match wins; a missing name and an empty value both give an
// empty string.
QString TQRStringList::Values(const QString& name) const
{
    const QString key = rowSeparator_ + name + nameSeparator_;
    const qsizetype at = text_.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size();
    const qsizetype end = text_.indexOf(rowSeparator_, start);
    return text_.mid(start, end < 0 ? -1 : end - start);
}

// Replaces the value of the first line with this name and leaves the line count alone. A name that
// is not in the list is ignored, not added.
void TQRStringList::SetValues(const QString& name, const QString& value)
{
    const QString key = rowSeparator_ + name + nameSeparator_;
    const qsizetype at = text_.indexOf(key);
    if (at < 0)
        return;
    const qsizetype start = at + key.size();
    const qsizetype end = text_.indexOf(rowSeparator_, start);
    text_.replace(start, (end < 0 ? text_.size() : end) - start, value);
}

void TQRStringList::clear()
{
    // A single separator, not an empty text, is the empty state that the searches expect.
    text_ = rowSeparator_;
    count_ = 0;
}

// A null source or one of another class changes nothing. The separators are copied along with the
// text because the text was written with them.
void TQRStringList::Assign(const platform::TPersistent* source)
{
    const auto* other = dynamic_cast<const TQRStringList*>(source);
    if (other == nullptr)
        return;
    text_ = other->text_;
    count_ = other->count_;
    nameSeparator_ = other->nameSeparator_;
    rowSeparator_ = other->rowSeparator_;
}

// --- construction ----------------------------------------------------------------------------

TQRCode::TQRCode(platform::TComponent* owner)
    : platform::TImage(owner), encoder_(std::make_unique<TQREncoder>()), memory_(4, '\0'),
      pbm_(std::make_unique<TQRStringList>()), comFont_(std::make_unique<platform::TFont>())
{
    // Stored directly in the field, so no clipboard connection is attempted during construction.
    // With this handler in place and ClipWatch on, a clipboard change pastes its text as the new
    // code; SetOnClipChange can replace it.
    onClipChange_ = [this](platform::TObject* sender) { ClipboardChanged(sender); };
}

TQRCode::~TQRCode()
{
    // Ends the clipboard connection while the members still exist, since its callback captures
    // this object.
    SetClipWatch(false);
}

// --- code and data bytes --------------------------------------------------------------------

void TQRCode::SetCode(const QByteArray& value)
{
    if (Designing()) {
        code_ = value;
        PaintSymbolCode();
        return;
    }
    // The two events bracket the change: OnChangeCode still sees the old code, OnChangedCode the
    // new one, parsed and painted. With SymbolEnabled off both stay silent, yet the code is stored
    // and parsed. An exception from painting skips the second event.
    if (symbolEnabled_)
        Notify(OnChangeCode);
    code_ = value;
    ParseCode();
    PaintSymbolCode();
    if (symbolEnabled_)
        Notify(OnChangedCode);
}

void TQRCode::SetBinaryOperation(bool value)
{
    if (Designing())
        return;
    // The stored text is parsed again because the same characters give other bytes: "~41~" is the
    // one byte 41h with the escapes on and four bytes with them off. ParseCode may switch the flag
    // off again for a malformed text.
    binaryOperation_ = value;
    ParseCode();
    PaintSymbolCode();
}

// The code text to data bytes: with BinaryOperation on, "~~" is a tilde and
// a tilde-delimited run of hexadecimal pairs those bytes; a malformed escape
// makes the whole text literal and switches the escapes off.
void TQRCode::ParseCode()
{
    // For example "A~0D0A~B" gives the four bytes 41 0D 0A 42, and binary_ stays false because
    // line ends count as text; "~00~" would set it.
    binary_ = false;
    QByteArray bytes;
    bytes.reserve(code_.size() + 4);
    bool literal = !binaryOperation_;
    for (qsizetype i = 0; !literal && i < code_.size();) {
        const char c = code_.at(i);
        if (c != '~') {
            bytes += c;
            ++i;
            continue;
        }
        // The doubled tilde is tested before the search for a closing one, so a run reaching the
        // code below has at least one character in it.
        if (i + 1 < code_.size() && code_.at(i + 1) == '~') {
            bytes += '~';
            i += 2;
            continue;
        }
        const qsizetype close = code_.indexOf('~', i + 1);
        const qsizetype digits = close - i - 1;
        // With no closing tilde, close is -1 and digits has no meaning, which is why close is
        // tested first. An odd number of digits, as in "~414~", cannot be split into pairs.
        if (close < 0 || digits % 2 != 0) {
            literal = true;
            break;
        }
        for (qsizetype k = i + 1; k < close; k += 2) {
            const int high = HexValue(code_.at(k)), low = HexValue(code_.at(k + 1));
            if (high < 0 || low < 0) {
                literal = true;
                // Leaves the inner loop only; the outer one ends at its next test of literal, and
                // the bytes gathered so far are replaced below.
                break;
            }
            const auto b = quint8(high << 4 | low);
            binary_ = binary_ || IsNonText(b);
            bytes += char(b);
        }
        i = close + 1;
    }
    // An earlier valid escape may have set binary_ and added bytes, so both are reset. "~FF~x~4"
    // fails at its last tilde and becomes seven literal bytes.
    if (literal) {
        binaryOperation_ = false;
        binary_ = false;
        bytes = code_;
    }
    len_ = int(bytes.size());
    // Four zero bytes follow the data in memory_ but are not counted in len_, so they reach
    // neither a symbol nor a saved file.
    memory_ = bytes + QByteArray(4, '\0');
}

// Data bytes to the code text: binary data is written with escapes, text as it is.
void TQRCode::BuildCode()
{
    const auto* bytes = reinterpret_cast<const quint8*>(memory_.constData());
    // Empty data takes this way too and gives an empty code.
    if (std::none_of(bytes, bytes + len_, IsNonText)) {
        code_ = memory_.left(len_);
        return;
    }
    // The text built below contains escapes, so the flag must be on for ParseCode to get the same
    // bytes back. The bytes 41 00 FF 7E become "A~00FF~~~": the letter, one escaped run and a
    // doubled tilde.
    binary_ = binaryOperation_ = true;
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray code;
    for (int i = 0; i < len_;) {
        if (!IsNonText(bytes[i])) {
            code += bytes[i] == '~' ? QByteArrayLiteral("~~") : QByteArray(1, char(bytes[i]));
            ++i;
            continue;
        }
        code += '~';
        // Neighbouring non-text bytes share one pair of tildes.
        for (; i < len_ && IsNonText(bytes[i]); ++i) {
            code += hex[bytes[i] >> 4];
            code += hex[bytes[i] & 0xF];
        }
        code += '~';
    }
    code_ = code;
}

// The valid range is 0 to len_ - 1, so with empty data no index is accepted. The zero bytes behind
// the data cannot be reached from here.
quint8 TQRCode::Data(int index) const
{
    if (index < 0 || index >= len_)
        platform::RaiseRangeError(index, 0, len_ - 1);
    return quint8(memory_.at(index));
}

void TQRCode::SetData(int index, quint8 value)
{
    if (index < 0 || index >= len_)
        platform::RaiseRangeError(index, 0, len_ - 1);
    memory_[index] = char(value);
    // The code text is derived again from the bytes, so that Code and Data agree. One changed byte
    // can turn the whole text from plain to escaped.
    BuildCode();
    PaintSymbolCode();
}

// Index Count() is allowed because SplitData stores one entry more than there are symbols: entry i
// - 1 is the start of symbol i, and the last entry is the data length.
int TQRCode::Offset(int index) const
{
    if (index < 0 || index > Count())
        platform::RaiseRangeError(index, 0, Count());
    return offsets_[size_t(index)];
}

// A path that is no regular file is ignored without an error, whereas a file that is too large or
// cannot be opened raises one.
void TQRCode::LoadFromFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return;
    const auto tooLarge = [&] {
        throw platform::EReadError(platform::Format(QStringLiteral("文件\"%s\"超过二维码所能容纳的 %d 字节"),
                                                    {fileName, MaxQRCodeDataBytes}));
    };
    if (info.size() > MaxQRCodeDataBytes)
        tooLarge();
    QFile file(fileName);
    if (!platform::OpenRegularFile(file, QIODevice::ReadOnly))
        platform::RaiseFileOpenError(fileName);
    // The file may have grown since it was measured.
    const QByteArray bytes = file.read(MaxQRCodeDataBytes + 1);
    // The read is capped at one byte above the limit, which is enough to recognise a file that is
    // too long without loading the rest.
    if (bytes.size() > MaxQRCodeDataBytes)
        tooLarge();
    // The object changes only from here on, after the checks, so a failed load leaves the former
    // data and picture in place.
    len_ = int(bytes.size());
    memory_ = bytes + QByteArray(4, '\0');
    BuildCode();
    PaintSymbolCode();
}

// Writes the raw data bytes, not the code text with its escapes; LoadFromFile reads them back as
// they are.
void TQRCode::SaveToFile(const QString& fileName) const
{
    platform::SaveFileAtomically(fileName, [this](platform::TStream& stream) {
        stream.WriteBuffer(memory_.constData(), len_);
    });
}

void TQRCode::LoadFromMemory(const void* data, int count)
{
    // A null pointer or a count below 1 is ignored and the present data stay.
    if (data == nullptr || count <= 0)
        return;
    len_ = count;
    // The bytes are copied, so the caller may release its buffer after the call.
    memory_ = QByteArray(static_cast<const char*>(data), count) + QByteArray(4, '\0');
    BuildCode();
    PaintSymbolCode();
}

// --- settings ---------------------------------------------------------------------------------

void TQRCode::SetMode(TQRMode value)
{
    // Brings the count into the range of the new mode first, because CheckData rejects a mismatch.
    // Going to qrConnect turns a count of 1 into 2 and a count of 40 into 16. Painting may still
    // fall back to qrSingle when the data has fewer than two bytes.
    switch (value) {
    case qrSingle: encoder_->SetCount(1); break;
    case qrConnect: encoder_->SetCount(std::clamp(Count(), 2, 16)); break;
    case qrPlus: encoder_->SetCount(std::clamp(Count(), 2, MaxQRCodeSymbols)); break;
    default: return;
    }
    encoder_->SetMode(value);
    PaintSymbolCode();
}

void TQRCode::SetCount(int value)
{
    if (value < 1 || value > MaxQRCodeSymbols)
        return;
    // The mode is not touched here; SplitData fits it to the count at the next painting.
    encoder_->SetCount(value);
    PaintSymbolCode();
}

void TQRCode::SetColumn(int value)
{
    // Must stay at least 1, since the grid arithmetic divides by it.
    if (value < 1 || value > MaxQRCodeSymbols)
        return;
    column_ = value;
    PaintSymbolCode();
}

void TQRCode::SetNumbering(TNumbering value)
{
    if (value > nbrIfVoid)
        return;
    numbering_ = value;
    // A single symbol carries no number, so nothing visible changes for it.
    if (Count() > 1)
        PaintSymbolCode();
}

void TQRCode::SetCommentUp(const QString& value)
{
    commentUp_ = value;
    PaintSymbolCode();
}

void TQRCode::SetCommentDown(const QString& value)
{
    commentDown_ = value;
    PaintSymbolCode();
}

void TQRCode::SetCommentUpLoc(TLocation value)
{
    commentUpLoc_ = value;
    if (!commentUp_.isEmpty())
        PaintSymbolCode();
}

void TQRCode::SetCommentDownLoc(TLocation value)
{
    commentDownLoc_ = value;
    if (!commentDown_.isEmpty())
        PaintSymbolCode();
}

void TQRCode::SetVersion(int value)
{
    if (value < 1 || value > platform::QRMaxVersion)
        return;
    encoder_->SetVersion(value);
    PaintSymbolCode();
}

void TQRCode::SetEmode(int value)
{
    if (value < -1 || value > 3)
        return;
    encoder_->SetEmode(value);
    PaintSymbolCode();
}

void TQRCode::SetEclevel(int value)
{
    // The four error correction levels of the QR standard; Capacity also uses the value as an
    // array index.
    if (value < 0 || value > 3)
        return;
    encoder_->SetEclevel(value);
    PaintSymbolCode();
}

void TQRCode::SetMasktype(int value)
{
    if (value < -1 || value > 7)
        return;
    encoder_->SetMasktype(value);
    PaintSymbolCode();
}

int TQRCode::Capacity() const
{
    // A negative EmodeR cannot serve as an index, so the capacity is then given for mode 1. The
    // result covers the whole set: one symbol's capacity times the count.
    const int mode = EmodeR() < 0 ? 1 : EmodeR();
    return platform::QRVersionInfo(Version()).Level[size_t(Eclevel())].Capacity[size_t(mode)] * Count();
}

int TQRCode::SymbolWidth() const
{
    // The 8 added modules are the quiet zone, four on either side. Version 1 has 21 modules a
    // side, so at Pxmag 2 the width is (21 + 8) * 2 = 58 pixels.
    return (platform::QRVersionInfo(Version()).Side + 8) * pxmag_;
}

// Width of the whole grid. With 20 symbols and 16 columns it is 16 cells wide, and SymbolHeightA
// makes it two cells high; with 5 symbols it is 5 cells wide.
int TQRCode::SymbolWidthA() const
{
    return std::min(Count(), column_) * SymbolWidthS();
}

int TQRCode::SymbolHeightA() const
{
    // Division rounded up, so a partly filled last row counts: (20 + 16 - 1) / 16 = 2.
    return (Count() + column_ - 1) / column_ * SymbolHeightS();
}

void TQRCode::SetSymbolLeft(int value)
{
    symbolLeft_ = value;
    PaintSymbolCode();
}

void TQRCode::SetSymbolTop(int value)
{
    symbolTop_ = value;
    PaintSymbolCode();
}

void TQRCode::SetSymbolSpaceUp(int value)
{
    symbolSpaceUp_ = value;
    PaintSymbolCode();
}

void TQRCode::SetSymbolSpaceDown(int value)
{
    symbolSpaceDown_ = value;
    PaintSymbolCode();
}

void TQRCode::SetSymbolSpaceLeft(int value)
{
    symbolSpaceLeft_ = value;
    PaintSymbolCode();
}

void TQRCode::SetSymbolSpaceRight(int value)
{
    symbolSpaceRight_ = value;
    PaintSymbolCode();
}

void TQRCode::SetPxmag(int value)
{
    if (value < 1 || value > 10)
        return;
    pxmag_ = value;
    PaintSymbolCode();
}

void TQRCode::SetAngle(int value)
{
    // RotatePicture turns by quarter turns only, so other angles are refused instead of being
    // rounded.
    if (value != 0 && value != 90 && value != 180 && value != 270)
        return;
    angle_ = value;
    PaintSymbolCode();
}

void TQRCode::SetReverse(bool value)
{
    reverse_ = value;
    PaintSymbolCode();
}

void TQRCode::SetMatch(bool value)
{
    match_ = value;
    // Match and transparency exclude each other, and SetTransparent keeps the same rule from its
    // side. With Match off the symbol is drawn onto the existing picture, and the turning this
    // needs works on bitmaps only.
    if (value)
        symbolTransparent_ = false;
    else
        symbolPicture_ = picBMP;
    PaintSymbolCode();
}

void TQRCode::SetComFont(const platform::TFont* value)
{
    // The object keeps its own font and copies the settings into it. Null and the own font itself
    // are skipped.
    if (value == nullptr || value == comFont_.get())
        return;
    comFont_->Assign(value);
    PaintSymbolCode();
}

void TQRCode::SetTransparent(bool value)
{
    symbolTransparent_ = value;
    // The image then leaves out the background colour of the corner pixel.
    platform::TImage::SetTransparent(value);
    if (value) {
        match_ = false;
        symbolPicture_ = picBMP;
    }
    PaintSymbolCode();
}

void TQRCode::SetSymbolColor(platform::TColor value)
{
    symbolColor_ = value;
    PaintSymbolCode();
}

void TQRCode::SetBackColor(platform::TColor value)
{
    backColor_ = value;
    PaintSymbolCode();
}

void TQRCode::SetSymbolPicture(TPictures value)
{
    // With Match off the picture kind is pinned to a bitmap whatever is asked for, and nothing is
    // painted again.
    if (!match_) {
        symbolPicture_ = picBMP;
        return;
    }
    if (value > picWMF)
        return;
    symbolPicture_ = value;
    PaintSymbolCode();
}

void TQRCode::SetSymbolEnabled(bool value)
{
    // While disabled, the setters store their values but PaintSymbolCode returns at once. Going
    // from off to on therefore needs one painting to show what has changed meanwhile.
    const bool repaint = value && !symbolEnabled_;
    symbolEnabled_ = value;
    if (repaint)
        PaintSymbolCode();
}

void TQRCode::SetClearOption(bool value)
{
    clearOption_ = value;
    // Applies the option at once to a picture whose last painting did not succeed, not just to
    // later paintings.
    if (value && !symbolDisped_)
        Clear();
}

// --- splitting and checking -------------------------------------------------------------------

void TQRCode::SplitData()
{
    // No more symbols than data bytes, so that none would be empty, and at least one, so that
    // empty data still divides safely.
    const int count = std::clamp(std::min(Count(), len_), 1, MaxQRCodeSymbols);
    int n = len_ / count;
    // The chunk size is rounded up only if the last symbol still gets something. Ten bytes in four
    // symbols give 3, 3, 3, 1. Nine bytes stay at size 2, since three chunks of 3 would use them
    // up, and give 2, 2, 2, 3.
    if (len_ > n * count && len_ > (n + 1) * (count - 1))
        ++n;
    const auto* bytes = reinterpret_cast<const quint8*>(memory_.constData());
    const int codePage = platform::AnsiCodePage();
    offsets_[0] = 0;
    int made = 1;
    // Start of the character that the walk through the text has reached.
    int walk = 0;
    for (int k = 1; made < count; ++k) {
        int boundary = k * n;
        if (boundary >= len_)
            break;
        // Whether a byte is a lead or a trail byte can be told only by stepping from character to
        // character from the start. The position is kept between the cuts, so the text is walked
        // once.
        while (walk < boundary)
            walk += platform::IsDBCSLeadByte(bytes[walk], codePage) ? 2 : 1;
        // A boundary must not part a double-byte character whose second byte
        // could be read as the trail byte of a Kanji pair.
        if (walk == boundary + 1 && IsKanjiTrail(bytes[boundary])) {
            // Moves the whole character into the next symbol. With 41 42 82 A0 in code page 932
            // and a cut at 3, the walk stands at 4 and the cut goes back to 2. If that would leave
            // the symbol before it empty, the cut goes forward past the character instead.
            if (boundary - 1 > offsets_[size_t(made) - 1]) {
                --boundary;
            } else if (++boundary >= len_) {
                break;
            }
        }
        offsets_[size_t(made++)] = boundary;
    }
    // The closing entry lets LoadSource get the length of the last chunk like that of the others.
    // The encoder then takes the number of symbols really made, so Count can drop when the data is
    // short.
    offsets_[size_t(made)] = len_;
    encoder_->SetCount(made);
    // The mode follows the number made: one symbol is single, more than 16 need plus mode, and 2
    // to 16 turn single into connect mode. Plus mode with 2 to 16 symbols is kept.
    if (made == 1)
        encoder_->SetMode(qrSingle);
    else if (made > 16)
        encoder_->SetMode(qrPlus);
    else if (Mode() == qrSingle)
        encoder_->SetMode(qrConnect);
}

// Stops a painting with an exception naming the illegal value before the picture is touched. It
// also computes the parity for connect mode, so it must run after SplitData and before the
// encoding.
void TQRCode::CheckData()
{
    const auto fail = [](const QString& name, int value) {
        throw platform::Exception(platform::Format(QStringLiteral("Illegal ") + name + QStringLiteral(" : %d"), {value}));
    };
    const auto failOffset = [&](int i) { fail(QStringLiteral("Offset[%1]").arg(i), offsets_[size_t(i)]); };
    const int count = Count();
    if (len_ < 0)
        fail(QStringLiteral("Len"), len_);
    if (count < 1 || count > MaxQRCodeSymbols)
        fail(QStringLiteral("Count"), count);
    if (Mode() > qrPlus)
        fail(QStringLiteral("Mode"), Mode());
    if (column_ < 1 || column_ > MaxQRCodeSymbols)
        fail(QStringLiteral("Column"), column_);
    // With data present, the count has to suit the mode, and the offsets must rise strictly from 0
    // to len_, which means that no symbol is empty.
    if (len_ > 0) {
        if (len_ < count || (Mode() == qrSingle && count != 1) || (Mode() == qrConnect && (count < 2 || count > 16))
            || (Mode() == qrPlus && count < 2))
            fail(QStringLiteral("Count"), count);
        if (offsets_[0] != 0)
            failOffset(0);
        if (offsets_[size_t(count)] != len_)
            failOffset(count);
        for (int i = 1; i <= count; ++i)
            if (offsets_[size_t(i)] <= offsets_[size_t(i) - 1])
                failOffset(i);
    } else {
        // Empty data is legal in one form: a single symbol in single mode whose chunk starts and
        // ends at 0.
        if (count != 1)
            fail(QStringLiteral("Count"), count);
        if (Mode() != qrSingle)
            fail(QStringLiteral("Mode"), Mode());
        if (offsets_[0] != 0)
            failOffset(0);
        if (offsets_[1] != 0)
            failOffset(1);
    }
    if (Mode() == qrConnect && len_ / count <= TQREncoder::MaxSourceBytes) {
        // Exclusive-or over the data of the whole set, not of one chunk: connected symbols carry
        // the same parity, by which a reader knows that they belong together. The bytes 41 42 43
        // give 40h.
        quint8 parity = 0;
        for (int i = 0; i < len_; ++i)
            parity ^= quint8(memory_.at(i));
        encoder_->SetParity(parity);
    }
}

// --- painting ---------------------------------------------------------------------------------

platform::TBitmap& TQRCode::PictureBitmap()
{
    // A graphic of another kind is replaced by an empty bitmap and its content is lost. The
    // reference holds until the picture gets another graphic, as RotatePicture may give it.
    if (dynamic_cast<TBitmap*>(Picture()->Graphic()) == nullptr)
        Picture()->SetGraphic(std::make_unique<TBitmap>());
    return static_cast<TBitmap&>(*Picture()->Graphic());
}

platform::TMetafile& TQRCode::PictureMetafile()
{
    if (dynamic_cast<TMetafile*>(Picture()->Graphic()) == nullptr)
        Picture()->SetGraphic(std::make_unique<TMetafile>());
    return static_cast<TMetafile&>(*Picture()->Graphic());
}

void TQRCode::Notify(const TNotifyWatchEvent& event)
{
    // An unassigned event is skipped. watch_ tells the handler whether the change comes from the
    // watched clipboard or from elsewhere.
    if (event)
        event(this, watch_);
}

void TQRCode::EndUpdate()
{
    // A surplus call is ignored instead of driving the counter below zero. With nested updates the
    // last call alone paints, and only if a painting was asked for meanwhile.
    if (updateCount_ == 0 || --updateCount_ > 0 || !paintHeld_)
        return;
    paintHeld_ = false;
    PaintSymbolCode();
}

// The one way to a new picture. Settings that change on the way (symbol position, comments, canvas
// font, AutoSize and Stretch) are saved and put back at the end. symbolDisped_ afterwards tells
// whether the last symbol tried was completed.
void TQRCode::PaintSymbolCode()
{
    if (!symbolEnabled_)
        return;
    if (updateCount_ > 0) {
        paintHeld_ = true;
        return;
    }
    symbolDisped_ = false;
    // Splitting and checking come before any work on the picture, so an exception from CheckData
    // leaves the old picture standing.
    SplitData();
    CheckData();
    encoder_->SetIcount(1);
    Notify(OnPaintSymbol);

    {
        TBitmap& bitmap = PictureBitmap();
        // At 32 bits a pixel holds its colour directly, and the depth is one that RotatePicture
        // can handle. An empty bitmap takes the size of the control, so that there is an area to
        // draw on when Match is off.
        bitmap.SetPixelFormat(TPixelFormat::pf32bit);
        if (bitmap.Empty())
            bitmap.SetSize(Width(), Height());
    }
    const int savedLeft = symbolLeft_, savedTop = symbolTop_;
    if (!match_) {
        // Drawn unturned onto the picture turned back, the symbols land
        // where asked once the picture is turned again.
        switch (angle_) {
        // Turned back, the picture is as high as the control is wide. With Width 200, left 10, top
        // 20 and a block 58 high, the symbol is drawn at left 20, top 200 - 10 - 58 = 132; the
        // clockwise quarter turn then brings it to left 200 - 132 - 58 = 10, top 20.
        case 90:
            symbolLeft_ = savedTop;
            symbolTop_ = Width() - savedLeft - SymbolHeightA();
            break;
        case 180:
            symbolLeft_ = Width() - savedLeft - SymbolWidthA();
            symbolTop_ = Height() - savedTop - SymbolHeightA();
            break;
        case 270:
            symbolLeft_ = Height() - savedTop - SymbolWidthA();
            symbolTop_ = savedLeft;
            break;
        default: break;
        }
        // At angle 0 this passes 360, which turns nothing but still mirrors when Reverse is on.
        // The call after the loop mirrors again, so the old content ends as it was and just the
        // new symbols are reversed.
        RotatePicture(360 - angle_);
    }
    // Both are off while graphics and bounds change below, so that the control does not fit itself
    // to intermediate states.
    const bool autoSize = AutoSize(), stretch = Stretch();
    SetAutoSize(false);
    SetStretch(false);
    platform::TFont canvasFont;
    if (symbolPicture_ == picBMP) {
        TCanvas& canvas = *PictureBitmap().Canvas();
        canvasFont.Assign(canvas.Font());
        canvas.Font()->Assign(comFont_.get());
    }
    // NumberComments overwrites both fields for each symbol and builds from these copies.
    const QString savedUp = commentUp_, savedDown = commentDown_;

    for (int i = 1; i <= Count(); ++i) {
        // Must come first in the loop: the comments take their number from Icount, and drawing
        // recognises the first and the last symbol by it.
        encoder_->SetIcount(i);
        symbolDisped_ = false;
        // Cells are filled row by row. With three columns, symbol 5 goes to column 4 % 3 = 1 and
        // row 4 / 3 = 1, both counted from 0.
        const int left = symbolLeft_ + (i - 1) % column_ * SymbolWidthS();
        const int top = symbolTop_ + (i - 1) / column_ * SymbolHeightS();
        NumberComments(savedUp, savedDown);
        // The first symbol that cannot be loaded or encoded ends the loop with symbolDisped_
        // false; symbols drawn before it stay on the picture.
        if (!LoadSource(i) || !DrawSymbol(left, top))
            break;
    }
    // A metafile whose block stopped early is closed as it stands.
    mfCanvas_.reset();

    commentUp_ = savedUp;
    commentDown_ = savedDown;
    symbolLeft_ = savedLeft;
    symbolTop_ = savedTop;
    if (auto* bitmap = dynamic_cast<TBitmap*>(Picture()->Graphic()); bitmap != nullptr && symbolPicture_ == picBMP)
        bitmap->Canvas()->Font()->Assign(&canvasFont);
    SetStretch(stretch);
    SetAutoSize(autoSize);
    // With Match off the picture was turned back above and has to be turned again even after a
    // failure. With Match on nothing was turned before, so there is something to turn only after a
    // success.
    if (!match_ || symbolDisped_)
        RotatePicture(angle_);
    Notify(OnPaintedSymbol);
    if (!symbolDisped_ && clearOption_ && !symbolDebug_)
        Clear();
    PictureChanged();
}

void TQRCode::NumberComments(const QString& savedUp, const QString& savedDown)
{
    // A single symbol keeps its comments as they are.
    if (Count() <= 1)
        return;
    // Starts from the saved texts, not from the fields, or the numbers would pile up from symbol
    // to symbol. For symbol 2 and "ABC", nbrHead gives "2 ABC", nbrTail "ABC 2" and nbrIfVoid
    // "ABC"; an empty comment becomes "2" in all three.
    const QString number = QString::number(encoder_->Icount());
    const auto numbered = [&](const QString& comment) {
        switch (numbering_) {
        case nbrHead: return comment.isEmpty() ? number : number + u' ' + comment;
        case nbrTail: return comment.isEmpty() ? number : comment + u' ' + number;
        case nbrIfVoid: return comment.isEmpty() ? number : comment;
        default: return comment;
        }
    };
    commentUp_ = numbered(savedUp);
    commentDown_ = numbered(savedDown);
}

// The bytes of one symbol into the encoder; false for a chunk longer than
// one symbol holds.
bool TQRCode::LoadSource(int symbol)
{
    // Symbols count from 1, so the chunk runs from entry symbol - 1 up to, but not including,
    // entry symbol.
    const int from = offsets_[size_t(symbol) - 1];
    return encoder_->SetSource(reinterpret_cast<const quint8*>(memory_.constData()) + from,
                               offsets_[size_t(symbol)] - from);
}

bool TQRCode::DrawSymbol(int left, int top)
{
    return symbolPicture_ == picBMP ? DrawBitmapSymbol(left, top) : DrawMetafileSymbol(left, top);
}

void TQRCode::DrawModules(TCanvas& canvas, int left, int top) const
{
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(symbolColor_);
    // The modules begin behind the left and upper space and the quiet zone, inside the cell that
    // starts at left and top.
    const int x0 = left + symbolSpaceLeft_ + QuietZone();
    const int y0 = top + symbolSpaceUp_ + QuietZone();
    const int n = encoder_->Modules();
    for (int r = 0; r < n; ++r)
        for (int a = 0; a < n;) {
            if (!encoder_->IsDark(r, a)) {
                ++a;
                continue;
            }
            // Dark neighbours in a row are joined into one rectangle, which saves fill calls. Dark
            // modules 2 and 3 at Pxmag 3 fill x0 + 6 up to x0 + 12. Light modules are not painted,
            // so the background has to be there already.
            int b = a + 1;
            while (b < n && encoder_->IsDark(r, b))
                ++b;
            canvas.FillRect(platform::Rect(x0 + a * pxmag_, y0 + r * pxmag_, x0 + b * pxmag_, y0 + (r + 1) * pxmag_));
            a = b;
        }
}

void TQRCode::DrawComments(TCanvas& canvas, int left, int top) const
{
    canvas.SetBackgroundMode(platform::TBackgroundMode::bmOpaque);
    canvas.SetBackgroundColor(backColor_);
    // Horizontal place within a cell. In a cell 100 wide a text of 40 starts at 30 when centred
    // and at 60 when right-aligned; one of 120 gives a negative value, which the callers raise to
    // 0.
    const auto offset = [&](TLocation location, int width) {
        switch (location) {
        case locCenter: return (SymbolWidthS() - width) / 2;
        case locRight: return SymbolWidthS() - width;
        default: return 0;
        }
    };
    if (!commentUp_.isEmpty()) {
        const platform::TPoint size = canvas.TextExtent(commentUp_);
        // A text that fits the upper space starts at the top edge of the cell. A taller one moves
        // up until it ends where the symbol area begins, so it leaves the cell and does not cover
        // the symbol.
        canvas.TextOut(left + std::max(0, offset(commentUpLoc_, size.X)),
                       std::min(top + symbolSpaceUp_ - size.Y, top), commentUp_);
    }
    if (!commentDown_.isEmpty()) {
        const platform::TPoint size = canvas.TextExtent(commentDown_);
        const int below = top + symbolSpaceUp_ + SymbolHeight();
        // The mirror image of the upper comment: a text that fits ends at the lower edge of the
        // cell, and a taller one starts right below the symbol area and runs out of the cell.
        canvas.TextOut(left + std::max(0, offset(commentDownLoc_, size.X)),
                       std::max(below + symbolSpaceDown_ - size.Y, below), commentDown_);
    }
}

bool TQRCode::DrawBitmapSymbol(int left, int top)
{
    if (encoder_->Encode() < 0)
        return false;
    // In debug mode an encoded symbol counts as shown although nothing is drawn, so the caller
    // goes on and ClearOption does not apply.
    if (symbolDebug_) {
        symbolDisped_ = true;
        return true;
    }
    TBitmap& bitmap = PictureBitmap();
    const bool first = encoder_->Icount() == 1;
    // The size for the whole grid is set once, before the first symbol is drawn; later symbols go
    // onto the same bitmap.
    if (first && match_) {
        SetBounds(Left(), Top(), SymbolWidthA() + symbolLeft_, SymbolHeightA() + symbolTop_);
        bitmap.SetSize(Width(), Height());
    }
    TCanvas& canvas = *bitmap.Canvas();
    if (first && !symbolTransparent_) {
        canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
        canvas.Brush()->SetColor(backColor_);
        // With Match the background covers the whole picture from its corner. Without it just the
        // block of symbols is filled, so the rest of the existing picture is kept.
        canvas.FillRect(platform::Rect(match_ ? 0 : symbolLeft_, match_ ? 0 : symbolTop_,
                                       symbolLeft_ + SymbolWidthA(), symbolTop_ + SymbolHeightA()));
    }
    DrawModules(canvas, left, top);
    DrawComments(canvas, left, top);
    symbolDisped_ = true;
    return true;
}

// Records the whole grid as one metafile: the first symbol opens the canvas and paints the
// background, the following ones draw on the same canvas, and the last one closes it. The symbols
// must therefore come in order from 1 to Count().
bool TQRCode::DrawMetafileSymbol(int left, int top)
{
    if (encoder_->Encode() < 0)
        return false;
    if (symbolDebug_) {
        symbolDisped_ = true;
        return true;
    }
    if (encoder_->Icount() == 1) {
        SetBounds(Left(), Top(), SymbolWidthA() + symbolLeft_, SymbolHeightA() + symbolTop_);
        TMetafile& metafile = PictureMetafile();
        metafile.SetEnhanced(symbolPicture_ == picEMF);
        metafile.SetWidth(Width());
        metafile.SetHeight(Height());
        // The screen, at 96 pixels per inch, is the reference device.
        mfCanvas_ = std::make_unique<platform::TMetafileCanvas>(&metafile, 0);
        mfCanvas_->Brush()->SetStyle(platform::TBrushStyle::bsSolid);
        mfCanvas_->Brush()->SetColor(backColor_);
        mfCanvas_->FillRect(platform::Rect(0, 0, Width(), Height()));
        mfCanvas_->Font()->Assign(comFont_.get());
    }
    if (mfCanvas_ == nullptr)
        return false;
    DrawModules(*mfCanvas_, left, top);
    DrawComments(*mfCanvas_, left, top);
    if (encoder_->Icount() == Count()) {
        // Ending the canvas completes the recording, so it comes before the work on the finished
        // metafile.
        mfCanvas_.reset();
        TMetafile& metafile = PictureMetafile();
        metafile.SetWidth(metafile.Width() + 1);
        metafile.SetHeight(metafile.Height() + 1);
    }
    symbolDisped_ = true;
    return true;
}

// Takes away the picture but not the data or the settings, so the next painting can bring the
// symbols back.
void TQRCode::Clear()
{
    symbolDisped_ = false;
    SetPicture(nullptr);
}

// --- rotation and mirroring ---------------------------------------------------------------------

void TQRCode::RotatePicture(int angle)
{
    // Other graphics, metafiles among them, are neither turned nor mirrored.
    auto* bitmap = dynamic_cast<TBitmap*>(Picture()->Graphic());
    if (bitmap == nullptr)
        return;
    // These two formats do not tell how a pixel is laid out, so the bitmap is converted to a
    // format whose pixels can be addressed.
    if (bitmap->PixelFormat() == TPixelFormat::pfDevice || bitmap->PixelFormat() == TPixelFormat::pfCustom)
        bitmap->SetPixelFormat(TPixelFormat::pf24bit);
    const int bpp = platform::BitsPerPixel(bitmap->PixelFormat());
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return;
    // An angle that is no quarter turn, such as 0 or 360, skips the turning and goes straight on
    // to the mirroring.
    if (angle == 90 || angle == 180 || angle == 270) {
        const int w = bitmap->Width(), h = bitmap->Height();
        const bool turn = angle != 180;
        const int stride = bitmap->BytesPerLine();
        QByteArray source(qsizetype(stride) * h, '\0');
        for (int y = 0; y < h; ++y)
            std::memcpy(source.data() + qsizetype(y) * stride, bitmap->ScanLine(y), size_t(stride));
        auto rotated = std::make_unique<TBitmap>();
        rotated->SetPixelFormat(bitmap->PixelFormat());
        // Pixel values are copied unchanged, and at low depths they are palette indices, so the
        // new bitmap needs the same palette to show the same colours.
        rotated->SetPalette(bitmap->Palette());
        rotated->SetSize(turn ? h : w, turn ? w : h);
        // Goes through the target and looks up the source of each pixel, so no target pixel is
        // missed. For a picture 3 wide and 2 high at 90 degrees, target (1, 0) reads x = 0 and y =
        // 2 - 1 - 1 = 0, the upper left corner.
        for (int y2 = 0; y2 < rotated->Height(); ++y2) {
            quint8* row = rotated->ScanLine(y2);
            for (int x2 = 0; x2 < rotated->Width(); ++x2) {
                // Clockwise, (x, y) goes to (h - 1 - y, x).
                const int x = angle == 90 ? y2 : angle == 180 ? w - 1 - x2 : w - 1 - y2;
                const int y = angle == 90 ? h - 1 - x2 : angle == 180 ? h - 1 - y2 : x2;
                const auto* from = reinterpret_cast<const quint8*>(source.constData()) + qsizetype(y) * stride;
                WritePixel(row, x2, bpp, ReadPixel(from, x, bpp));
            }
        }
        const bool autoSize = AutoSize(), stretch = Stretch();
        SetAutoSize(false);
        SetStretch(false);
        Picture()->SetGraphic(std::move(rotated));
        // A quarter turn swaps the sides of the control as well, so height and width are passed in
        // exchanged places.
        if (turn)
            SetBounds(Left(), Top(), Height(), Width());
        SetStretch(stretch);
        SetAutoSize(autoSize);
    }
    MirrorPicture();
}

void TQRCode::MirrorPicture()
{
    // Looks the graphic up again, because RotatePicture may just have replaced the bitmap it was
    // working on.
    auto* bitmap = dynamic_cast<TBitmap*>(Picture()->Graphic());
    if (!reverse_ || bitmap == nullptr)
        return;
    const int bpp = platform::BitsPerPixel(bitmap->PixelFormat());
    const int w = bitmap->Width();
    for (int y = 0; y < bitmap->Height(); ++y) {
        quint8* row = bitmap->ScanLine(y);
        // Swaps pixels from the outside inwards and stops at the middle. In a row of 5, pixels 0
        // and 4 and then 1 and 3 change places, and pixel 2 stays.
        for (int x = 0; x < w / 2; ++x) {
            const quint32 left = ReadPixel(row, x, bpp);
            WritePixel(row, x, bpp, ReadPixel(row, w - 1 - x, bpp));
            WritePixel(row, w - 1 - x, bpp, left);
        }
    }
    PictureChanged();
}

// --- PBM text -----------------------------------------------------------------------------------

TQRStringList* TQRCode::PBM()
{
    // The list belongs to this object and is filled anew by each call, so a caller that needs the
    // text for longer must copy it.
    pbm_->clear();
    pbm_->Add(QStringLiteral("P1"));
    // Indexed by the mode, so the order has to follow the values of TQRMode.
    static const char* const modes[] = {"Single Mode (Count = ", "Connect Mode (Count = ", "Plus Mode (Count = "};
    pbm_->Add(QLatin1String(modes[Mode()]) + QString::number(Count()) + u')');
    const int w = SymbolWidth();
    pbm_->Add(QStringLiteral("%1 %2").arg(w).arg(w));
    for (int i = 1; i <= Count(); ++i) {
        // Each symbol is loaded and encoded again, which moves Icount and replaces the encoder's
        // modules. The chunks are those of the last SplitData; the first failure ends the text
        // after the symbols already written.
        encoder_->SetIcount(i);
        if (!LoadSource(i) || encoder_->Encode() < 0)
            break;
        pbm_->Add(QString());
        pbm_->Add(QString());
        AddPBMRows();
    }
    return pbm_.get();
}

void TQRCode::AddPBMRows()
{
    const int w = SymbolWidth();
    // Counted in pixels, as in DrawModules, so it is not multiplied by pxmag_ again.
    const int quiet = QuietZone();
    const QString light = QStringLiteral(" 0");
    const QString blank = light.repeated(w);
    const QString margin = light.repeated(quiet);
    for (int i = 0; i < quiet; ++i)
        pbm_->Add(blank);
    const int n = encoder_->Modules();
    for (int r = 0; r < n; ++r) {
        QString line = margin;
        for (int c = 0; c < n; ++c)
            line += (encoder_->IsDark(r, c) ? QStringLiteral(" 1") : light).repeated(pxmag_);
        line += margin;
        // A module is pxmag_ pixels high as well as wide, so the finished line is repeated that
        // many times.
        for (int k = 0; k < pxmag_; ++k)
            pbm_->Add(line);
    }
    for (int i = 0; i < quiet; ++i)
        pbm_->Add(blank);
}

// --- clipboard ----------------------------------------------------------------------------------

void TQRCode::CopyToClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const platform::TGraphic* graphic = Picture()->Graphic();
    // With no picture to copy, the clipboard is emptied, so that a later paste does not bring back
    // older content.
    if (graphic == nullptr || graphic->Empty()) {
        clipboard->clear();
        return;
    }
    auto mime = std::make_unique<QMimeData>();
    // A metafile goes out in its own format and as a raster image too, for programs that take only
    // the latter.
    if (const auto* metafile = dynamic_cast<const TMetafile*>(graphic)) {
        mime->setData(metafile->Enhanced() ? QStringLiteral("image/x-emf") : QStringLiteral("image/x-wmf"),
                      metafile->SaveToBytes());
    }
    mime->setImageData(graphic->ToImage());
    // The clipboard takes over ownership of the data object, hence the release.
    clipboard->setMimeData(mime.release());
}

void TQRCode::PasteFromClipboard()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (mime == nullptr || !mime->hasText())
        return;
    const QString text = mime->text();
    const int codePage = platform::AnsiCodePage();
    const QByteArray bytes = platform::UnicodeToCodePage(text, codePage);
    // A character the code page lacks would reach the data as "?".
    if (platform::CodePageToUnicode(bytes, codePage) != text)
        return;
    // Goes the normal way of a new code, so tilde escapes in the pasted text are read and the
    // events are raised.
    SetCode(bytes);
}

void TQRCode::SetClipWatch(bool value)
{
    clipWatch_ = value;
    UpdateClipboardViewer();
}

void TQRCode::SetOnClipChange(platform::TNotifyEvent value)
{
    onClipChange_ = std::move(value);
    UpdateClipboardViewer();
}

// Watches the clipboard exactly while ClipWatch is on and OnClipChange assigned.
void TQRCode::UpdateClipboardViewer()
{
    // Compares the wanted state with the present one, so repeated calls neither connect twice nor
    // disconnect without a connection.
    const bool watch = clipWatch_ && onClipChange_;
    if (watch && !clipboardConnection_) {
        // The widget is the context object, so Qt also drops the connection when the widget is
        // destroyed.
        clipboardConnection_ = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, Widget(),
                                                [this] { DoClipChange(); });
    } else if (!watch && clipboardConnection_) {
        QObject::disconnect(clipboardConnection_);
        // An empty handle tests as false, which is how the next call sees that nothing is
        // connected.
        clipboardConnection_ = {};
    }
}

void TQRCode::DoClipChange()
{
    if (!onClipChange_)
        return;
    // A notice arrives from the event loop: its failure is shown, as the
    // application shows any other, and never leaves the loop.
    try {
        onClipChange_(this);
    } catch (const platform::Exception& e) {
        platform::MessageDlg(e.Message(), platform::mtError, platform::MsgDlgSet({platform::mbOK}));
    }
}

void TQRCode::ClipboardChanged(platform::TObject*)
{
    // Marks the paste as coming from the watched clipboard for the events raised inside it. The
    // former value returns on leaving, even through an exception.
    const QScopedValueRollback<bool> watching(watch_, true);
    PasteFromClipboard();
}

} // namespace zivurozuzidev
