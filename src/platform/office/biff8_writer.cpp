/*
 * Writes a workbook as a BIFF8 record stream, bare or inside a compound file. Ranges come in
 * first: each one settles its font, number format, palette colours and cell format, and leaves a
 * clipped item for its sheet and, if it is text, a string. WriteBIFF then puts out the globals and
 * after them the sheets, going back to fill in positions that were unknown when their fields were
 * written. Cells refer to fonts, formats and strings by position, so the order of collection is
 * the order of writing. The strings and items are used up on the way.
 */
#include "platform/office/biff8_writer.h"

#include "platform/office/compound_file.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/process.h"
#include "platform/runtime/regular_file.h"
#include "platform/runtime/streams.h"

#include <QCryptographicHash>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <map>

namespace platform {

namespace {

constexpr int kMaxRecordData = 8224;
constexpr int kMaxRows = 65536;
constexpr int kMaxCols = 256;
constexpr int kMaxTextLength = 32767;
constexpr int kMaxPageBreaks = 1026;
// The number of XF records WriteBIFF puts out before the collected ones: 1 + 14 + 1 + 5. Cell
// formats are numbered from here, so a change to those fixed records must change this too.
constexpr int kFixedXFs = 21;

// A long sheet's cells and texts go as the stream grows: the stream is one
// mapping of its own, so the pages they leave are given back to the system,
// not kept by the allocator beside it.
constexpr std::size_t kCellsBetweenGivingBack = 65536;

// Record types, written as the first two bytes of a record, ahead of its 16-bit data length.
enum : quint16 {
    rtBOF = 0x0809,
    rtEOF = 0x000A,
    rtContinue = 0x003C,
    rtInterfaceHdr = 0x00E1,
    rtMMS = 0x00C1,
    rtInterfaceEnd = 0x00E2,
    rtWriteAccess = 0x005C,
    rtCodePage = 0x0042,
    rtDSF = 0x0161,
    rtExcel9File = 0x01C0,
    rtTabId = 0x013D,
    rtFnGroupCount = 0x009C,
    rtWindowProtect = 0x0019,
    rtProtect = 0x0012,
    rtPassword = 0x0013,
    rtProt4Rev = 0x01AF,
    rtProt4RevPass = 0x01BC,
    rtWindow1 = 0x003D,
    rtBackup = 0x0040,
    rtHideObj = 0x008D,
    rtDateMode = 0x0022,
    rtPrecision = 0x000E,
    rtRefreshAll = 0x01B7,
    rtBookBool = 0x00DA,
    rtFont = 0x0031,
    rtFormat = 0x041E,
    rtXF = 0x00E0,
    rtStyle = 0x0293,
    rtPalette = 0x0092,
    rtUsesElfs = 0x0160,
    rtBoundSheet = 0x0085,
    rtCountry = 0x008C,
    rtMsoDrawingGroup = 0x00EB,
    rtSST = 0x00FC,
    rtExtSST = 0x00FF,
    rtIndex = 0x020B,
    rtCalcMode = 0x000D,
    rtCalcCount = 0x000C,
    rtRefMode = 0x000F,
    rtIteration = 0x0011,
    rtDelta = 0x0010,
    rtSaveRecalc = 0x005F,
    rtPrintHeaders = 0x002A,
    rtPrintGridLines = 0x002B,
    rtGridSet = 0x0082,
    rtGuts = 0x0080,
    rtDefaultRowHeight = 0x0225,
    rtHorizontalPageBreaks = 0x001B,
    rtWsBool = 0x0081,
    rtHeader = 0x0014,
    rtFooter = 0x0015,
    rtHCenter = 0x0083,
    rtVCenter = 0x0084,
    rtLeftMargin = 0x0026,
    rtRightMargin = 0x0027,
    rtTopMargin = 0x0028,
    rtBottomMargin = 0x0029,
    rtSetup = 0x00A1,
    rtDefColWidth = 0x0055,
    rtColInfo = 0x007D,
    rtDimensions = 0x0200,
    rtRow = 0x0208,
    rtNumber = 0x0203,
    rtLabelSST = 0x00FD,
    rtBlank = 0x0201,
    rtMulBlank = 0x00BE,
    rtDBCell = 0x00D7,
    rtMsoDrawing = 0x00EC,
    rtObj = 0x005D,
    rtWindow2 = 0x023E,
    rtSelection = 0x001D,
    rtMergedCells = 0x00E5,
};

// UTF-16 characters, little-endian, at the end of data.
void AppendUtf16(QByteArray& data, const QChar* chars, qsizetype count)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    data.append(reinterpret_cast<const char*>(chars), count * 2);
#else
    for (qsizetype i = 0; i < count; ++i) {
        char b[2];
        qToLittleEndian(quint16(chars[i].unicode()), b);
        data.append(b, 2);
    }
#endif
}

// The little-endian data of a short record, kept on the stack: the records
// of rows and cells, made by the hundred thousand.
class ShortBytes {
public:
    // Room for the record's header in front, so the record goes out whole.
    static constexpr int kHeader = 4;

    // The appends do not test the room left. The longest record made with them is a MULBLANK over
    // 256 columns: 4 bytes of header, 4 for row and first column, 512 of formats and 2 for the
    // last column, 522 of the 532 bytes in data_.
    ShortBytes& U16(int v)
    {
        qToLittleEndian(quint16(v), data_ + size_);
        size_ += 2;
        return *this;
    }
    ShortBytes& U32(quint32 v)
    {
        qToLittleEndian(v, data_ + size_);
        size_ += 4;
        return *this;
    }
    ShortBytes& F64(double v)
    {
        qToLittleEndian(v, data_ + size_);
        size_ += 8;
        return *this;
    }
    // The record: its header, then its data.
    const char* Record(quint16 type)
    {
        // The header is filled in last, when the length is known. The length leaves out the
        // header's own 4 bytes: a BLANK with 6 bytes of data has Size() 10 and a length of 6.
        qToLittleEndian(type, data_);
        qToLittleEndian(quint16(size_ - kHeader), data_ + 2);
        return data_;
    }
    // The header and the data.
    int Size() const { return size_; }

private:
    // A row of blanks for every column is the longest.
    char data_[kHeader + 8 + 2 * 256 + 8];
    // Data starts behind the space for the header, so size_ counts the header from the beginning.
    int size_ = kHeader;
};

// Little-endian data of one record.
class Bytes {
public:
    Bytes& U8(int v)
    {
        data_.append(char(v & 0xFF));
        return *this;
    }
    Bytes& U16(int v)
    {
        char b[2];
        qToLittleEndian(quint16(v), b);
        data_.append(b, 2);
        return *this;
    }
    Bytes& U32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        data_.append(b, 4);
        return *this;
    }
    Bytes& F64(double v)
    {
        char b[8];
        qToLittleEndian(v, b);
        data_.append(b, 8);
        return *this;
    }
    Bytes& Raw(const QByteArray& bytes)
    {
        data_.append(bytes);
        return *this;
    }
    Bytes& Zeros(int n)
    {
        data_.append(QByteArray(n, '\0'));
        return *this;
    }
    Bytes& Utf16(const QString& text)
    {
        AppendUtf16(data_, text.constData(), text.size());
        return *this;
    }
    // Length (16 bits), the byte 1, UTF-16 characters.
    Bytes& Text16(const QString& text) { return U16(int(text.size())).U8(1).Utf16(text); }
    // Length (8 bits), the byte 1, UTF-16 characters.
    Bytes& Text8(const QString& text) { return U8(int(text.size())).U8(1).Utf16(text); }
    const QByteArray& Data() const { return data_; }
    int Size() const { return int(data_.size()); }

private:
    QByteArray data_;
};

// The records of fixed content, as the writer stores them: two-digit
// hexadecimal numbers separated by blanks.
QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Overwrites a field already in the stream without moving anything. The four bytes at this offset
// must exist, so callers first write a placeholder of the same size.
void Patch32(QByteArray& data, qsizetype at, quint32 value)
{
    qToLittleEndian(value, data.data() + at);
}

void Patch16(QByteArray& data, qsizetype at, quint16 value)
{
    qToLittleEndian(value, data.data() + at);
}

// The default palette (indexes 8 to 63) as red, green, blue.
constexpr quint32 kDefaultPalette[56] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF,
                                         0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080,
                                         0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066,
                                         0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF,
                                         0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC,
                                         0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC,
                                         0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366,
                                         0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// White, black, silver, grey, red, maroon, yellow, olive, lime, green, aqua,
// teal, blue, navy, fuchsia and purple keep their entries.
constexpr quint32 kProtected[16] = {0xFFFFFF, 0x000000, 0xC0C0C0, 0x808080, 0xFF0000, 0x800000, 0xFFFF00, 0x808000,
                                    0x00FF00, 0x008000, 0x00FFFF, 0x008080, 0x0000FF, 0x000080, 0xFF00FF, 0x800080};

TColor FromRgb(quint32 rgb)
{
    // Green and blue are passed with higher bytes still above them: 0x993366 gives 0x99, 0x9933
    // and 0x993366. This counts on RGB keeping the low byte of each argument.
    return RGB(int(rgb >> 16), int(rgb >> 8), int(rgb));
}

bool IsProtected(TColor color)
{
    for (quint32 rgb : kProtected)
        if (FromRgb(rgb) == color)
            return true;
    return false;
}

int Clip(int value, int limit)
{
    // Limits are counts, so the largest result is limit - 1: column 300 with a limit of 256
    // becomes 255.
    return std::clamp(value, 0, limit - 1);
}

// --- the drawing layer: pictures live in the drawing records that readers
// of the format understand, a store of pictures in the globals and one
// drawing per sheet ---

QByteArray ArtHeader(int version, int instance, int type, quint32 length)
{
    // The 8-byte header of a drawing record. Version takes the low 4 bits of the first word and
    // instance the upper 12, so version 3 with instance 3 gives 0x33. The length covers the body
    // alone, and for a container that means all the records nested in it.
    return Bytes().U16((version & 0xF) | (instance << 4)).U16(type).U32(length).Data();
}

QByteArray ArtRecord(int version, int instance, int type, const QByteArray& body)
{
    return ArtHeader(version, instance, type, quint32(body.size())) + body;
}

// A picture as stored once for the whole workbook. The uid is the MD5 of its data, and refs counts
// the images on all sheets that show it.
struct StoredPicture {
    TwawPicture::Kind kind;
    QByteArray uid;
    QByteArray data;
    int width = 0;
    int height = 0;
    int refs = 0;
};

// One blip with its store entry.
QByteArray StoreEntry(const StoredPicture& p)
{
    QByteArray blip;
    if (p.kind == TwawPicture::Kind::Png) {
        // A PNG blip is the 16-byte uid, one tag byte and then the file's data unchanged.
        blip = ArtRecord(0, 0x6E0, 0xF01E, p.uid + QByteArray(1, '\xFF') + p.data);
    } else {
        // Pictures count in English Metric Units: 12,700 per point.
        const quint32 emuPerPixel = 9525;
        // The metafile header gives the size in pixels and again in EMU, at 9,525 per pixel: a
        // width of 100 becomes 952,500. The data goes in uncompressed, so both of its length
        // fields hold the same number.
        Bytes header;
        header.Raw(p.uid)
            .U32(quint32(p.data.size()))
            .U32(0)
            .U32(0)
            .U32(quint32(p.width))
            .U32(quint32(p.height))
            .U32(quint32(p.width) * emuPerPixel)
            .U32(quint32(p.height) * emuPerPixel)
            .U32(quint32(p.data.size()))
            .U8(0xFE) // not compressed
            .U8(0xFE);
        blip = ArtRecord(0, 0x3D4, 0xF01A, header.Data() + p.data);
    }
    const int blipType = p.kind == TwawPicture::Kind::Png ? 6 : 2;
    Bytes bse;
    // These fields make up the 36 fixed bytes of a store entry. The size given is that of the
    // whole blip record with its own header, since the blip follows directly inside the entry.
    bse.U8(blipType).U8(blipType).Raw(p.uid).U16(0xFF).U32(quint32(blip.size())).U32(quint32(p.refs)).U32(0);
    bse.U8(0).U8(0).U8(0).U8(0);
    return ArtRecord(2, blipType, 0xF007, bse.Data() + blip);
}

} // namespace

// --- the stream under construction ---

class TwawExcelWriter::Builder {
public:
    // The offset at which the next record will start. In the helper builders for rows and cells it
    // counts from their own beginning, not from that of the stream.
    qsizetype Pos() const { return out.size(); }

    // A record, its data beyond 8,224 bytes continued in CONTINUE records.
    void Record(quint16 type, const QByteArray& data)
    {
        // The loop runs at least once, so empty data still gives a header with length 0. Data of
        // 20,000 bytes goes out as 8,224 under the given type, then 8,224 and 3,552 under
        // CONTINUE.
        qsizetype at = 0;
        quint16 t = type;
        do {
            const qsizetype n = std::min<qsizetype>(kMaxRecordData, data.size() - at);
            Header(t, int(n));
            out.append(data.constData() + at, n);
            at += n;
            t = rtContinue;
        } while (at < data.size());
    }
    void Record(quint16 type, const Bytes& data) { Record(type, data.Data()); }
    // Goes out in one append and is never split, which holds because a ShortBytes buffer is far
    // smaller than the record limit.
    void Record(quint16 type, ShortBytes& data) { out.append(data.Record(type), data.Size()); }
    void Record(quint16 type, ShortBytes&& data) { Record(type, data); }
    void Empty(quint16 type) { Header(type, 0); }
    void Word(quint16 type, int value) { Record(type, Bytes().U16(value)); }
    void Header(quint16 type, int length)
    {
        char b[4];
        qToLittleEndian(type, b);
        qToLittleEndian(quint16(length), b + 2);
        out.append(b, 4);
    }

    QByteArray out;
};

TwawExcelWriter::TwawExcelWriter()
{
    Reset();
}

void TwawExcelWriter::Reset()
{
    // Everything collected for an earlier workbook goes, and the palette returns to the defaults.
    // Indices handed out before this call mean nothing afterwards.
    for (std::size_t i = 0; i < palette_.size(); ++i)
        palette_[i] = FromRgb(kDefaultPalette[i]);
    paletteModified_ = false;
    usedColors_.clear();
    fontRecords_.clear();
    fontIndex_.clear();
    formats_.clear();
    formatIndex_.clear();
    xfs_.clear();
    xfIndex_.clear();
    items_.clear();
    strings_.clear();
}

int TwawExcelWriter::GetColorIndex(TColor color)
{
    // The colour is reduced to 24 bits so that it compares equal to palette entries. It is marked
    // as used before the search, which keeps a later colour from taking over the entry it matches.
    color = TColor(quint32(ColorToRGB(color)) & 0xFFFFFF);
    usedColors_.insert(color);
    for (std::size_t i = 0; i < palette_.size(); ++i)
        if (palette_[i] == color)
            return int(i) + 8;
    // The first entry that is neither protected nor in use gives way. The first 16 default entries
    // are all protected, so the first new colour normally lands at position 16 and gets index 24.
    // Indices start at 8, which puts the 56 entries at 8 to 63.
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        if (IsProtected(palette_[i]) || usedColors_.contains(palette_[i]))
            continue;
        palette_[i] = color;
        paletteModified_ = true;
        return int(i) + 8;
    }
    // No entry is left for it: the nearest colour of the palette stands in,
    // not black.
    const auto channel = [](TColor c, int shift) { return int((quint32(c) >> shift) & 0xFF); };
    // Nearness is the sum of the squared differences in the three channels. The test is strict, so
    // of two entries equally near the lower one is taken; best starts at -1 to let the first entry
    // in.
    std::size_t nearest = 0;
    qint64 best = -1;
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        qint64 distance = 0;
        for (const int shift : {0, 8, 16}) {
            const qint64 d = channel(palette_[i], shift) - channel(color, shift);
            distance += d * d;
        }
        if (best < 0 || distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return int(nearest) + 8;
}

// Returns the number by which cell formats refer to the font, adding a font record when an equal
// one is not there yet. Asking for a font also settles its colour in the palette.
int TwawExcelWriter::FontIndex(const TFont& font)
{
    const int height = font.Size() * 20;
    const quint8 style = font.Style();
    int pitch = 0;
    if (font.Pitch() == TFontPitch::fpFixed)
        pitch = 1;
    else if (font.Pitch() == TFontPitch::fpVariable)
        pitch = 2;
    // The finished record doubles as the lookup key, so fonts that differ in nothing the format
    // stores share one number. Heights are in twentieths of a point, 10 points giving 200, and are
    // held to at least 1 point. The name is cut to 255 characters because its length is stored in
    // one byte.
    Bytes record;
    record.U16(std::max(height, 20))
        .U16(((style & fsItalic) ? 2 : 0) | ((style & fsStrikeOut) ? 8 : 0))
        .U16(GetColorIndex(font.Color()))
        .U16((style & fsBold) ? 700 : 400)
        .U16(0)
        .U8((style & fsUnderline) ? 1 : 0)
        .U8(pitch)
        .U8(font.Charset())
        .U8(0)
        .Text8(font.Name().left(255));
    const QByteArray key = record.Data();
    if (const auto it = fontIndex_.constFind(key); it != fontIndex_.cend())
        return *it;
    // The number is taken from the position before the push. Positions 0 to 3 keep their value and
    // position 4 becomes font 5, as number 4 is skipped.
    const int position = int(fontRecords_.size());
    fontRecords_.push_back(key);
    // The file format has no font number 4.
    const int index = position < 4 ? position : position + 1;
    fontIndex_.insert(key, index);
    return index;
}

int TwawExcelWriter::FormatIndex(const QString& format)
{
    // An empty format is number 0, General, and needs no record. Others are numbered from 50 in
    // order of first use, clear of the fixed currency formats that WriteBIFF declares with numbers
    // up to 44.
    if (format.isEmpty())
        return 0;
    if (const auto it = formatIndex_.constFind(format); it != formatIndex_.cend())
        return *it;
    const int index = 50 + int(formatIndex_.size());
    formatIndex_.insert(format, index);
    formats_.emplace_back(index, format);
    return index;
}

int TwawExcelWriter::XFIndex(const TwawXLSRange& range, int font, int format)
{
    using BT = TwawXLSBorderType;
    const auto style = [&range](BT type) { return int(range.Borders.GetItem(type).LineStyle); };
    // A border that is not drawn gets colour 0 without asking the palette, so its colour cannot
    // use up an entry.
    const auto color = [this, &range, &style](BT type) {
        return style(type) == 0 ? 0 : GetColorIndex(range.Borders.GetItem(type).Color);
    };
    // The cell format has room for one diagonal style and colour. When both diagonals are drawn,
    // the upward one supplies them, and two separate bits below say which lines appear.
    const BT diagonal = style(BT::wawxlDiagonalUp) != 0 ? BT::wawxlDiagonalUp : BT::wawxlDiagonalDown;
    // Solid is the only pattern readers draw alike; the others map to the
    // nearest of the format's eighteen patterns.
    static const quint8 kPatterns[] = {0, 1, 9, 16, 7, 18, 17, 4, 2, 3, 15, 5, 13, 11, 14, 12, 10, 1, 8, 6};
    // The table is indexed by the fill pattern's numeric value, so its order must follow that
    // enumeration and its 20 entries must cover it.
    const int pattern = kPatterns[std::size_t(range.FillPattern)];
    // Without a pattern the colours are 64 and 65, the system's foreground and background. They
    // lie outside the palette's 8 to 63, so unfilled cells take no entry from it.
    const int foreground = pattern == 0 ? 64 : GetColorIndex(range.ForegroundFillPatternColor);
    const int background = pattern == 0 ? 65 : GetColorIndex(range.BackgroundFillPatternColor);

    Bytes xf;
    xf.U16(font).U16(format).U16(1);
    xf.U8(int(range.HorizontalAlignment) | (range.WrapText ? 8 : 0) | (int(range.VerticalAlignment) << 4));
    xf.U8(range.Rotation);
    // Bit 0x0020 is added for a range of more than one cell, marking it as merged.
    xf.U16(range.IsSingleCell() ? 0x7C00 : 0x7C20);
    // Four border styles of 4 bits each, left lowest, then right, top and bottom. Style 1 on all
    // sides gives 0x1111.
    xf.U16(style(BT::wawxlEdgeLeft) | (style(BT::wawxlEdgeRight) << 4) | (style(BT::wawxlEdgeTop) << 8)
           | (style(BT::wawxlEdgeBottom) << 12));
    // Colour indices take 7 bits each: colour 8 on the left and right gives 8 | 8 << 7 = 0x0408.
    // The top two bits switch on the downward and the upward diagonal.
    xf.U16(color(BT::wawxlEdgeLeft) | (color(BT::wawxlEdgeRight) << 7)
           | (style(BT::wawxlDiagonalDown) != 0 ? 0x4000 : 0) | (style(BT::wawxlDiagonalUp) != 0 ? 0x8000 : 0));
    // From the lowest bit: top colour, bottom colour and diagonal colour with 7 bits each, the
    // diagonal style from bit 21 and the fill pattern from bit 26.
    xf.U32(quint32(color(BT::wawxlEdgeTop)) | (quint32(color(BT::wawxlEdgeBottom)) << 7)
           | (quint32(color(diagonal)) << 14) | (quint32(style(diagonal)) << 21) | (quint32(pattern) << 26));
    // An unfilled cell gives 64 | 65 << 7 = 0x20C0. With this word the record is 20 bytes long,
    // and the whole of it serves as the key for finding an equal format.
    xf.U16(foreground | (background << 7));
    const QByteArray key = xf.Data();
    if (const auto it = xfIndex_.constFind(key); it != xfIndex_.cend())
        return *it;
    const int index = kFixedXFs + int(xfs_.size());
    xfs_.push_back(key);
    xfIndex_.insert(key, index);
    return index;
}

void TwawExcelWriter::Save(const TwawXLSWorkbook& workbook, const QString& fileName)
{
    // The path is tested before anything is opened. QSaveFile collects the output beside the
    // target and replaces it at commit, so an exception while the workbook is built, or a short
    // write, leaves an existing file as it was.
    CheckRegularFile(fileName, true);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        RaiseFileCreateError(fileName);
    TMemoryStream bytes;
    SaveToStream(workbook, bytes);
    if (file.write(bytes.Bytes()) != bytes.Size() || !file.commit())
        RaiseFileCreateError(fileName);
}

void TwawExcelWriter::SaveToStream(const TwawXLSWorkbook& workbook, TStream& out)
{
    WriteCompoundFile(out, QStringLiteral("Workbook"), SaveAsBIFF(workbook));
}

void TwawExcelWriter::SaveAsBIFFToStream(const TwawXLSWorkbook& workbook, TStream& out)
{
    out.WriteBuffer(SaveAsBIFF(workbook));
}

void TwawExcelWriter::StartCells(int sheetCount)
{
    Reset();
    // Four copies of the standard font come first; ranges in that font use
    // the first.
    FontIndex(TFont());
    // The copies are pushed straight into the records, past the lookup, so the standard font is
    // still found as number 0. With positions 0 to 3 taken, the next different font gets number 5.
    // The fixed cell formats refer to fonts 0, 1 and 2 and need these copies.
    for (int i = 1; i < 4; ++i)
        fontRecords_.push_back(fontRecords_.front());
    items_.resize(std::size_t(std::max(sheetCount, 0)));
}

// Returns the cell format number for the range and registers whatever it needs. A caller with many
// ranges of the same look can ask once and pass the number to AddCells. StartCells must come
// first, since it clears these tables.
int TwawExcelWriter::CellFormat(const TwawXLSRange& range)
{
    return XFIndex(range, FontIndex(range.Font), FormatIndex(range.Format));
}

void TwawExcelWriter::AddCells(int sheet, const TwawXLSRange& range)
{
    AddCells(sheet, range, CellFormat(range));
}

void TwawExcelWriter::AddCells(int sheet, const TwawXLSRange& range, int cellFormat)
{
    // Fonts, formats, cell formats and strings are settled range by range,
    // in order: they settle the palette that the globals write before the
    // sheets. Every range takes its cell format, also one off the grid.
    CellItem item;
    item.xf = quint16(cellFormat);
    const TwawCellDataType type = range.CellDataType();
    if (type == TwawCellDataType::wawcdtString && !range.Value().IsEmpty() && !range.Value().IsNull()) {
        QString text = range.Value().AsString();
        if (!text.isEmpty()) {
            // A cut never leaves half of a surrogate pair.
            if (text.size() > kMaxTextLength)
                text.truncate(text.at(kMaxTextLength - 1).isHighSurrogate() ? kMaxTextLength - 1 : kMaxTextLength);
            // The number is the string's position in strings_. Equal texts are not merged, and
            // WriteBIFF writes the strings in this same order, so nothing may be removed or
            // reordered in between.
            item.sst = int(strings_.size());
            strings_.push_back(std::move(text));
        }
    }
    // The ranges that can be written, clipped to the format's grid.
    const QRect p = range.Place();
    // The place's right and bottom are inclusive. A range is dropped only when it lies wholly
    // outside the grid; by then its text and cell format are already recorded.
    if (p.top() >= kMaxRows || p.left() >= kMaxCols || p.bottom() < 0 || p.right() < 0)
        return;
    item.left = quint8(std::max(0, p.left()));
    item.top = quint16(std::max(0, p.top()));
    item.right = quint8(std::min(p.right(), kMaxCols - 1));
    item.bottom = quint16(std::min(p.bottom(), kMaxRows - 1));
    // False when clipping moved the top-left corner. A range over columns -2 to 3 is kept as 0 to
    // 3, but its value belonged to column -2, so just the formatted blanks are written.
    item.atTopLeft = item.Place().topLeft() == p.topLeft();
    if (type == TwawCellDataType::wawcdtNumber) {
        item.isNumber = true;
        item.number = range.Value().AsDouble();
    }
    // Sheets beyond the number given to StartCells are made room for here.
    if (sheet >= int(items_.size()))
        items_.resize(std::size_t(sheet) + 1);
    items_[std::size_t(sheet)].push_back(item);
}

void TwawExcelWriter::SaveCellsToStream(const TwawXLSWorkbook& workbook, TStream& out)
{
    // Ends a sequence of StartCells and AddCells calls. The items are released by swapping with
    // empty containers, which frees their memory before the compound file is built around the
    // bytes; clear() need not do that.
    const QByteArray bytes = WriteBIFF(workbook);
    // The cells are in the bytes now; the palette stays for the ones who ask.
    std::vector<std::deque<CellItem>>().swap(items_);
    std::deque<QString>().swap(strings_);
    WriteCompoundFile(out, QStringLiteral("Workbook"), bytes);
}

QByteArray TwawExcelWriter::SaveAsBIFF(const TwawXLSWorkbook& workbook)
{
    // Starts afresh and collects the ranges of all sheets before a byte is written, because the
    // globals at the front of the stream hold the fonts, formats, palette and strings of every
    // sheet.
    const int sheetCount = workbook.SheetsCount();
    StartCells(sheetCount);
    for (int s = 0; s < sheetCount; ++s) {
        const TwawXLSWorksheet& sheet = workbook.GetXLSWorkSheet(s);
        for (int r = 0; r < sheet.RangesCount(); ++r)
            AddCells(s, sheet.GetXLSRange(r));
    }
    return WriteBIFF(workbook);
}

// Puts out the globals, then one run of records per sheet from BOF to EOF. Strings and cell items
// are consumed while writing, so another call needs StartCells and AddCells again.
QByteArray TwawExcelWriter::WriteBIFF(const TwawXLSWorkbook& workbook)
{
    const int sheetCount = workbook.SheetsCount();
    if (int(items_.size()) < sheetCount)
        items_.resize(std::size_t(sheetCount));

    // The pictures' store: equal pictures are stored once.
    std::vector<StoredPicture> store;
    // The key is the digest plus the picture type, so the same bytes under two types make two
    // entries.
    std::map<QByteArray, int> storeIndex;
    std::vector<std::vector<int>> sheetBlips(static_cast<std::size_t>(sheetCount));
    for (int s = 0; s < sheetCount; ++s) {
        const TwawXLSWorksheet& sheet = workbook.GetXLSWorkSheet(s);
        for (int i = 0; i < sheet.ImagesCount(); ++i) {
            const TwawPicture& picture = sheet.GetImage(i).Picture;
            const QByteArray uid = QCryptographicHash::hash(picture.Data, QCryptographicHash::Md5);
            const QByteArray key = uid + char(picture.Type);
            auto [it, added] = storeIndex.try_emplace(key, int(store.size()));
            if (added)
                store.push_back({picture.Type, uid, picture.Data, picture.Width, picture.Height, 0});
            // Each use counts as a reference. The sheet remembers the store number counted from 1,
            // which is what the shape records refer to, in the order of the sheet's images.
            ++store[std::size_t(it->second)].refs;
            sheetBlips[std::size_t(s)].push_back(it->second + 1);
        }
    }

    Builder b;
    {
        // Room for the whole stream at once: a long one is not copied over
        // as it grows. Each cell and row takes at most a few dozen bytes.
        qsizetype room = 1 << 16;
        for (const QString& text : strings_)
            room += 3 + 2 * text.size();
        room += room / 64;
        for (int s = 0; s < sheetCount; ++s) {
            const TwawXLSWorksheet& sheet = workbook.GetXLSWorkSheet(s);
            room += qsizetype(items_[std::size_t(s)].size()) * 32 + qsizetype(sheet.RowsCount()) * 32;
            for (int i = 0; i < sheet.ImagesCount(); ++i)
                room += sheet.GetImage(i).Picture.Data.size() + 256;
        }
        // This is an estimate and not a limit: too small a guess costs a copy when the stream
        // grows, nothing more.
        b.out.reserve(room);
    }
    b.Record(rtBOF, Bytes().U16(0x0600).U16(5).U16(3515).U16(1997).U32(0).U32(0x0600));
    b.Word(rtInterfaceHdr, 1200);
    b.Word(rtMMS, 0);
    b.Empty(rtInterfaceEnd);
    {
        // The user name without a length, blank-filled: 56 characters fill it.
        Bytes access;
        access.Utf16(workbook.UserNameOfExcel().left(56));
        access.Raw(QByteArray(112 - access.Size(), ' '));
        b.Record(rtWriteAccess, access);
    }
    b.Word(rtCodePage, 1200);
    b.Word(rtDSF, 0);
    b.Empty(rtExcel9File);
    {
        Bytes tabs;
        for (int s = 0; s < sheetCount; ++s)
            tabs.U16(s + 1);
        b.Record(rtTabId, tabs);
    }
    b.Word(rtFnGroupCount, 14);
    b.Word(rtWindowProtect, 0);
    b.Word(rtProtect, 0);
    b.Word(rtPassword, 0);
    b.Word(rtProt4Rev, 0);
    b.Word(rtProt4RevPass, 0);
    b.Record(rtWindow1, Bytes().U16(360).U16(30).U16(7455).U16(6240).U16(56).U16(0).U16(0).U16(1).U16(600));
    b.Word(rtBackup, 0);
    b.Word(rtHideObj, 0);
    b.Word(rtDateMode, 0);
    b.Word(rtPrecision, 1);
    b.Word(rtRefreshAll, 0);
    b.Word(rtBookBool, 0);
    // Written in order of position, since readers number fonts by counting these records.
    for (const QByteArray& font : fontRecords_)
        b.Record(rtFont, font);

    static const std::pair<int, const char*> kCurrencyFormats[] = {
        {5, "#,##0\"?\";\\-#,##0\"?\""},
        {6, "#,##0\"?\";[Red]\\-#,##0\"?\""},
        {7, "#,##0.00\"?\";\\-#,##0.00\"?\""},
        {8, "#,##0.00\"?\";[Red]\\-#,##0.00\"?\""},
        {42, "_-* #,##0\"?\"_-;\\-* #,##0\"?\"_-;_-* \"-\"\"?\"_-;_-@_-"},
        {41, "_-* #,##0_\xE9\xA4\xA9._-;\\-* #,##0_\xE9\xA4\xA9._-;_-* \"-\"_\xE9\xA4\xA9._-;_-@_-"},
        {44, "_-* #,##0.00\"?\"_-;\\-* #,##0.00\"?\"_-;_-* \"-\"??\"?\"_-;_-@_-"},
        {43, "_-* #,##0.00_\xE9\xA4\xA9._-;\\-* #,##0.00_\xE9\xA4\xA9._-;_-* \"-\"??_\xE9\xA4\xA9._-;_-@_-"},
    };
    // Declared with fixed numbers, ahead of the workbook's own formats from 50 on.
    for (const auto& [number, text] : kCurrencyFormats)
        b.Record(rtFormat, Bytes().U16(number).Text16(QString::fromUtf8(text)));
    for (const auto& [number, text] : formats_)
        b.Record(rtFormat, Bytes().U16(number).Text16(text.left(255)));

    // Has the same 20-byte layout that XFIndex builds. The first byte is the low half of the font
    // number, which is how the lambda below makes variants for other fonts.
    const QByteArray styleXF = Hex("00 00 00 00 f5 ff 20 00 00 00 00 00 00 00 00 00 00 00 c0 20");
    const auto styleXFFor = [&styleXF](int font) {
        QByteArray xf = styleXF;
        xf[0] = char(font);
        xf[9] = char(0xF4);
        return xf;
    };
    b.Record(rtXF, styleXF);
    // Fourteen variants after the first style format. Together with the plain cell format and the
    // five that follow they make up the 21 records counted by kFixedXFs, so the collected formats
    // begin at exactly that index.
    for (int font : {1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        b.Record(rtXF, styleXFFor(font));
    b.Record(rtXF, Hex("00 00 00 00 01 00 20 00 00 00 00 00 00 00 00 00 00 00 C0 20"));
    for (const char* format : {"2C", "2A", "09", "2B", "29"})
        b.Record(rtXF,
                 Hex((QByteArray("01 00 ") + format + " 00 F5 FF 20 00 00 F8 00 00 00 00 00 00 00 00 C0 20")
                         .constData()));
    for (const QByteArray& xf : xfs_)
        b.Record(rtXF, xf);
    for (const char* style : {"10 80 04 FF", "11 80 07 FF", "00 80 00 FF", "12 80 05 FF", "13 80 03 FF", "14 80 06 FF"})
        b.Record(rtStyle, Hex(style));
    // Readers have the default palette themselves, so the record is needed only when an entry was
    // replaced. A TColor holds red in its lowest byte, which gives the order red, green, blue and
    // a zero.
    if (paletteModified_) {
        Bytes palette;
        palette.U16(56);
        for (TColor color : palette_)
            palette.U8(color & 0xFF).U8((color >> 8) & 0xFF).U8((color >> 16) & 0xFF).U8(0);
        b.Record(rtPalette, palette);
    }
    b.Word(rtUsesElfs, 0);
    std::vector<qsizetype> boundSheetOffsets;
    for (int s = 0; s < sheetCount; ++s) {
        // Remembers where the sheet's position field is, just past the 4-byte record header. It is
        // written as 0 and patched when the sheet's BOF is reached.
        boundSheetOffsets.push_back(b.Pos() + 4);
        b.Record(rtBoundSheet, Bytes().U32(0).U16(0).Text8(workbook.GetXLSWorkSheet(s).Title()));
    }
    b.Record(rtCountry, Bytes().U16(86).U16(86));

    // Shape ids come in clusters of 1,024; each drawing takes the clusters
    // its shapes need, the group shape first.
    struct Drawing {
        // Stays 0 for a sheet without pictures, which then gets no drawing records at all.
        int id = 0;
        quint32 firstSpid = 0;
        int shapes = 0;
    };
    std::vector<Drawing> drawings(static_cast<std::size_t>(sheetCount));
    {
        int drawingId = 0;
        quint32 cluster = 1;
        Bytes clusters;
        int clusterCount = 0;
        int shapesSaved = 0;
        quint32 spidMax = 1024;
        for (int s = 0; s < sheetCount; ++s) {
            const int pictures = workbook.GetXLSWorkSheet(s).ImagesCount();
            if (pictures == 0)
                continue;
            Drawing& d = drawings[std::size_t(s)];
            d.id = ++drawingId;
            d.shapes = pictures + 1;
            // A drawing starts on a cluster boundary. The first sheet with 3 pictures has 4 shapes
            // with ids 1,024 to 1,027, and the next drawing starts at 2,048 although most of the
            // first cluster is unused.
            d.firstSpid = cluster * 1024;
            int left = d.shapes;
            // A drawing of 1,500 shapes takes one cluster of 1,024 and one of 476; the following
            // drawing then starts two clusters further on.
            while (left > 0) {
                const int inCluster = std::min(left, 1024);
                clusters.U32(quint32(d.id)).U32(quint32(inCluster + 1));
                ++clusterCount;
                left -= inCluster;
                ++cluster;
            }
            shapesSaved += d.shapes;
            // One past the highest id in use. Drawings take their ids in ascending order, so the
            // value left by the last one holds for the whole workbook.
            spidMax = d.firstSpid + quint32(d.shapes);
        }
        if (drawingId > 0) {
            Bytes dgg;
            dgg.U32(spidMax).U32(quint32(clusterCount + 1)).U32(quint32(shapesSaved)).U32(quint32(drawingId));
            QByteArray content = ArtRecord(0, 0, 0xF006, dgg.Data() + clusters.Data());
            QByteArray entries;
            for (const StoredPicture& p : store)
                entries += StoreEntry(p);
            // The instance field carries the number of store entries. Their order is that of the
            // store, because shapes refer to them by position.
            content += ArtRecord(0xF, int(store.size()), 0xF001, entries);
            content += ArtRecord(
                3, 3, 0xF00B,
                Bytes().U16(0x00BF).U32(0x00080008).U16(0x0181).U32(0x08000041).U16(0x01C0).U32(0x08000040).Data());
            content +=
                ArtRecord(0, 4, 0xF11E, Bytes().U32(0x0800000D).U32(0x0800000C).U32(0x08000017).U32(0x100000F7).Data());
            b.Record(rtMsoDrawingGroup, ArtRecord(0xF, 0, 0xF000, content));
        }
    }

    if (!strings_.empty()) {
        // The SST: a string's 3-byte header never splits, its characters
        // split only between characters, and the CONTINUE that resumes a
        // string starts with the byte 1.
        const int count = int(strings_.size());
        // Strings are grouped so that the index has at most 128 entries: 1,000 strings use the
        // minimum of 8 per group, 10,000 use 79, which makes 127 groups.
        const int bucketSize = std::max(8, (count + 127) / 128);
        Bytes extsst;
        extsst.U16(bucketSize);
        // The total and the number of distinct strings are the same here, since each text was
        // given an entry of its own.
        QByteArray record = Bytes().U32(quint32(count)).U32(quint32(count)).Data();
        quint16 type = rtSST;
        const auto flush = [&] {
            b.Record(type, record);
            record.clear();
            type = rtContinue;
        };
        for (int i = 0; i < count; ++i) {
            // Each text goes once it is in the table.
            const QString text = std::move(strings_.front());
            strings_.pop_front();
            if ((i + 1) % kCellsBetweenGivingBack == 0)
                GiveBackFreedHeapPages();
            // Room is needed for the 3-byte header and one character at least. At 8,219 bytes they
            // just fit into 8,224; from 8,220 on the record is closed first.
            if (record.size() + 3 + 2 > kMaxRecordData)
                flush();
            if (i % bucketSize == 0) {
                // The record being filled is not in the stream yet, so b.Pos() is where its header
                // will go and the 4 is for that header. The first string comes after the two
                // counts, at offset 4 + 8 = 12. This must follow the flush above, which changes
                // both values.
                const qsizetype offsetInRecord = 4 + record.size();
                extsst.U32(quint32(b.Pos() + offsetInRecord)).U16(int(offsetInRecord)).U16(0);
            }
            char head[3];
            qToLittleEndian(quint16(text.size()), head);
            head[2] = 1;
            record.append(head, 3);
            int at = 0;
            while (at < text.size()) {
                // Halving rounds down, so an odd byte at the end of a record stays unused and no
                // character is split.
                const int room = int(kMaxRecordData - record.size()) / 2;
                if (room == 0) {
                    // After the flag byte a CONTINUE holds (8,224 - 1) / 2 = 4,111 characters. A
                    // text of 32,767 characters therefore runs over several of them, and the loop
                    // simply comes round again with the fresh record.
                    flush();
                    record += char(1);
                    continue;
                }
                const int n = std::min(room, int(text.size()) - at);
                AppendUtf16(record, text.constData() + at, n);
                at += n;
            }
        }
        flush();
        b.Record(rtExtSST, extsst);
    }
    b.Empty(rtEOF);
    // The texts are in the string table now: they go before the sheets'
    // records are added.
    std::deque<QString>().swap(strings_);
    GiveBackFreedHeapPages();

    // --- sheets ---
    for (int s = 0; s < sheetCount; ++s) {
        const TwawXLSWorksheet& sheet = workbook.GetXLSWorkSheet(s);
        // Fills in the position promised by this sheet's entry in the globals: the offset of its
        // BOF from the start of the stream.
        Patch32(b.out, boundSheetOffsets[std::size_t(s)], quint32(b.Pos()));
        b.Record(rtBOF, Bytes().U16(0x0600).U16(0x10).U16(3515).U16(1997).U32(0).U32(0));

        using Item = CellItem;
        // The items go as their rows are written.
        std::deque<Item>& items = items_[std::size_t(s)];
        // The rows by index, the last one given for an index.
        std::vector<std::pair<int, const TwawXLSRow*>> rowObjects;
        rowObjects.reserve(std::size_t(sheet.RowsCount()));
        for (int i = 0; i < sheet.RowsCount(); ++i) {
            const TwawXLSRow& row = sheet.GetRowByIndex(i);
            if (row.Ind() >= 0 && row.Ind() < kMaxRows)
                rowObjects.emplace_back(row.Ind(), &row);
        }
        // The sort must be stable: rows with the same index stay in the order they were given, and
        // the loop below keeps the last. Indices 3, 1, 3 become 1, 3, 3, and the second 3
        // survives.
        std::stable_sort(rowObjects.begin(), rowObjects.end(),
                         [](const auto& a, const auto& c) { return a.first < c.first; });
        {
            std::size_t kept = 0;
            for (std::size_t i = 0; i < rowObjects.size(); ++i) {
                if (i + 1 < rowObjects.size() && rowObjects[i + 1].first == rowObjects[i].first)
                    continue;
                rowObjects[kept++] = rowObjects[i];
            }
            rowObjects.resize(kept);
        }
        int firstRow = -1;
        int lastRow = -1;
        int firstCol = -1;
        int lastCol = -1;
        // Extends the used area; -1 means nothing seen so far. Row objects pass -1 as their
        // columns, so a row that has a height but no cells widens the rows and leaves the columns
        // alone.
        const auto widen = [&](int top, int bottom, int left, int right) {
            firstRow = firstRow < 0 ? top : std::min(firstRow, top);
            lastRow = std::max(lastRow, bottom);
            if (left >= 0) {
                firstCol = firstCol < 0 ? left : std::min(firstCol, left);
                lastCol = std::max(lastCol, right);
            }
        };
        // Merged areas are listed after the cells, whose items are gone by then.
        std::vector<QRect> merged;
        for (const Item& item : items) {
            widen(item.Place().top(), item.Place().bottom(), item.Place().left(), item.Place().right());
            if (item.Place().width() != 1 || item.Place().height() != 1)
                merged.push_back(item.Place());
        }
        for (const auto& [index, row] : rowObjects)
            widen(index, index, -1, -1);
        const bool hasRows = firstRow >= 0;
        // Rows 0 to 70 need 70 / 32 + 1 = 3 blocks.
        const int blockCount = hasRows ? (lastRow - firstRow) / 32 + 1 : 0;

        const qsizetype indexPos = b.Pos();
        {
            Bytes index;
            index.U32(0).U32(hasRows ? quint32(firstRow) : 0).U32(hasRows ? quint32(lastRow + 1) : 0).U32(0);
            // One slot per block, filled in after the cells. The full grid has 2,048 blocks, which
            // makes 16 + 8,192 = 8,208 bytes, so INDEX fits in a single record and the slots can
            // be patched at fixed distances.
            index.Zeros(4 * blockCount);
            b.Record(rtIndex, index);
        }
        b.Word(rtCalcMode, 1);
        b.Word(rtCalcCount, 100);
        b.Word(rtRefMode, 1);
        b.Word(rtIteration, 0);
        b.Record(rtDelta, Hex("fc a9 f1 d2 4d 62 50 3f"));
        b.Word(rtSaveRecalc, 1);
        const TwawXLSPageSetup& setup = sheet.PageSetup;
        b.Word(rtPrintHeaders, setup.PrintHeaders ? 1 : 0);
        b.Word(rtPrintGridLines, setup.PrintGridLines ? 1 : 0);
        b.Word(rtGridSet, 1);
        b.Record(rtGuts, Bytes().Zeros(8));
        b.Record(rtDefaultRowHeight, Bytes().U16(0).U16(285));
        {
            // Breaks outside rows 1 to 65,535 are left out. The rest go out ascending and without
            // repeats, and when there are too many the lowest ones are kept.
            std::vector<int> breaks;
            for (int i = 0; i < sheet.PageBreaksCount(); ++i)
                if (sheet.GetPageBreak(i) > 0 && sheet.GetPageBreak(i) < kMaxRows)
                    breaks.push_back(sheet.GetPageBreak(i));
            std::sort(breaks.begin(), breaks.end());
            breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
            if (int(breaks.size()) > kMaxPageBreaks)
                breaks.resize(kMaxPageBreaks);
            if (!breaks.empty()) {
                Bytes record;
                record.U16(int(breaks.size()));
                for (int row : breaks)
                    record.U16(row).U16(0).U16(255);
                b.Record(rtHorizontalPageBreaks, record);
            }
        }
        b.Word(rtWsBool, 1217);
        // Joins the parts behind their section codes and leaves empty parts out: "A" on the left
        // and "B" on the right give "&LA&RB". The limit of 255 applies to the joined text with its
        // codes, so a long left part can push out the others.
        const auto headerText = [](const QString& left, const QString& center, const QString& right) {
            QString text;
            if (!left.isEmpty())
                text += QLatin1String("&L") + left;
            if (!center.isEmpty())
                text += QLatin1String("&C") + center;
            if (!right.isEmpty())
                text += QLatin1String("&R") + right;
            return text.left(255);
        };
        for (const auto& [type, text] :
             {std::pair{rtHeader, headerText(setup.LeftHeader, setup.CenterHeader, setup.RightHeader)},
              std::pair{rtFooter, headerText(setup.LeftFooter, setup.CenterFooter, setup.RightFooter)}}) {
            if (text.isEmpty())
                b.Empty(type);
            else
                b.Record(type, Bytes().Text16(text));
        }
        b.Word(rtHCenter, setup.CenterHorizontally ? 1 : 0);
        b.Word(rtVCenter, setup.CenterVertically ? 1 : 0);
        b.Record(rtLeftMargin, Bytes().F64(setup.LeftMargin));
        b.Record(rtRightMargin, Bytes().F64(setup.RightMargin));
        b.Record(rtTopMargin, Bytes().F64(setup.TopMargin));
        b.Record(rtBottomMargin, Bytes().F64(setup.BottomMargin));
        {
            // Bits add up: portrait with draft quality is 2 + 16 = 18. The bit 128 tells readers
            // to use the given first page number, so it stays off for the usual 1.
            int options = 0;
            if (setup.Order == TwawXLSOrderType::wawxlOverThenDown)
                options |= 1;
            if (setup.Orientation == TwawXLSOrientationType::wawxlPortrait)
                options |= 2;
            if (setup.BlackAndWhite)
                options |= 8;
            if (setup.Draft)
                options |= 16;
            if (setup.PrintNotes)
                options |= 32;
            if (setup.FirstPageNumber != 1)
                options |= 128;
            Bytes record;
            record.U16(int(setup.PaperSize)).U16(setup.Zoom).U16(setup.FirstPageNumber).U16(setup.FitToPagesWide);
            record.U16(setup.FitToPagesTall).U16(options).U16(0).U16(0);
            record.F64(setup.HeaderMargin).F64(setup.FooterMargin).U16(setup.Copies);
            b.Record(rtSetup, record);
        }
        b.Word(rtDefColWidth, 8);
        {
            std::vector<const TwawXLSCol*> cols;
            for (int i = 0; i < sheet.ColsCount(); ++i)
                if (sheet.GetColByIndex(i).Ind() >= 0 && sheet.GetColByIndex(i).Ind() < kMaxCols)
                    cols.push_back(&sheet.GetColByIndex(i));
            std::sort(cols.begin(), cols.end(),
                      [](const TwawXLSCol* a, const TwawXLSCol* c) { return a->Ind() < c->Ind(); });
            for (const TwawXLSCol* col : cols) {
                // Columns with a width of their own count as used even when they hold no cells.
                // This has to come before DIMENSIONS, which is written from these bounds.
                firstCol = firstCol < 0 ? col->Ind() : std::min(firstCol, col->Ind());
                lastCol = std::max(lastCol, col->Ind());
                b.Record(rtColInfo,
                         Bytes()
                             .U16(col->Ind())
                             .U16(col->Ind())
                             .U16(col->Width())
                             .U16(15)
                             .U16(col->Width() == 0 ? 3 : 2)
                             .U16(2));
            }
        }
        // The ends are one past the last: rows 0 to 9 and columns 0 to 3 are written as 0, 10, 0,
        // 4. Without both a row and a column the area is all zeros.
        if (hasRows && firstCol >= 0)
            b.Record(rtDimensions,
                     Bytes().U32(quint32(firstRow)).U32(quint32(lastRow + 1)).U16(firstCol).U16(lastCol + 1).U16(0));
        else
            b.Record(rtDimensions, Bytes().Zeros(14));

        // Rows and cells in blocks of 32 rows, each closed by a DBCELL that
        // tells where its rows' cells begin.
        std::vector<quint32> dbcells;
        // Position in items of the first one not taken yet. Items are taken from the front as
        // their top row is reached, and the search stops at the first that starts lower, so ranges
        // must have been added to a sheet in order of their top row.
        std::size_t next = 0;
        // The items that cover the current row, by left column. They are pointers into the deque,
        // which stay valid when other items are removed from its front; a vector would move the
        // items.
        std::vector<const Item*> active;
        auto rowObject = rowObjects.cbegin();
        std::size_t dropped = 0;
        for (int blockStart = firstRow; hasRows && blockStart <= lastRow; blockStart += 32) {
            const int blockEnd = std::min(lastRow, blockStart + 31);
            Builder rowRecords;
            Builder cells;
            std::vector<int> rowCellStarts;
            for (int row = blockStart; row <= blockEnd; ++row) {
                while (next < items.size() && items[next].Place().top() <= row) {
                    const Item* item = &items[next++];
                    if (item->Place().bottom() >= row)
                        active.insert(std::upper_bound(active.begin(), active.end(), item,
                                                       [](const Item* a, const Item* c) {
                                                           return a->Place().left() < c->Place().left();
                                                       }),
                                      item);
                }
                // An item stays active through its bottom row, so a tall range takes part in each
                // row it covers.
                std::erase_if(active, [row](const Item* item) { return item->Place().bottom() < row; });
                // Items taken and no longer active are done with; the others
                // stay where they are.
                while (next > 0 && std::find(active.cbegin(), active.cend(), &items.front()) == active.cend()) {
                    // Removing the front item shifts the rest down by one, so next goes down with
                    // it. An item that is still active at the front holds back the removal of
                    // those behind it.
                    items.pop_front();
                    --next;
                    // Every so many cells, the pages they leave go back to the system.
                    if (++dropped % kCellsBetweenGivingBack == 0)
                        GiveBackFreedHeapPages();
                }
                while (rowObject != rowObjects.cend() && rowObject->first < row)
                    ++rowObject;
                const bool hasRowObject = rowObject != rowObjects.cend() && rowObject->first == row;
                // A row with neither cells nor a row object gets no ROW record, and the offsets
                // below skip it as well.
                if (active.empty() && !hasRowObject)
                    continue;
                ShortBytes rowRecord;
                rowRecord.U16(row);
                // The column bounds come from the outermost active items, the right one exclusive;
                // a row without cells has 0 for both.
                rowRecord.U16(active.empty() ? 0 : active.front()->Place().left());
                rowRecord.U16(active.empty() ? 0 : active.back()->Place().right() + 1);
                if (hasRowObject) {
                    // The height is held to 15 bits. A height of 0 sets the extra bit 0x20, which
                    // hides the row. Rows without an object use 285 twentieths of a point, the
                    // value written as the default height above.
                    const int height = std::min(rowObject->second->Height(), 0x7FFF);
                    rowRecord.U16(height).U16(0).U16(0).U16(height == 0 ? 0x160 : 0x140).U16(15);
                } else {
                    rowRecord.U16(285).U16(0).U16(0).U16(0x100).U16(15);
                }
                rowRecords.Record(rtRow, rowRecord);
                // One entry per ROW record, counted from the start of this block's cells. A row
                // without cells repeats the position at which the next row's cells will begin.
                rowCellStarts.push_back(int(cells.Pos()));
                for (const Item* item : active) {
                    const Item& rec = *item;
                    int col = item->Place().left();
                    // The value goes into the top-left cell alone; the other cells of the range
                    // become blanks in the same format, so fill and borders cover all of it. A
                    // number over two rows and columns 1 to 3 gives NUMBER at 1 and MULBLANK for 2
                    // to 3, then MULBLANK for 1 to 3 in the second row.
                    if (row == item->Place().top() && item->atTopLeft) {
                        if (item->isNumber) {
                            cells.Record(rtNumber, ShortBytes().U16(row).U16(col).U16(rec.xf).F64(item->number));
                            ++col;
                        } else if (rec.sst >= 0) {
                            cells.Record(rtLabelSST, ShortBytes().U16(row).U16(col).U16(rec.xf).U32(quint32(rec.sst)));
                            ++col;
                        }
                    }
                    const int last = item->Place().right();
                    // One remaining cell is a BLANK, two or more share a MULBLANK. For a single
                    // cell with a value, col is already past last and neither is written.
                    if (col == last) {
                        cells.Record(rtBlank, ShortBytes().U16(row).U16(col).U16(rec.xf));
                    } else if (col < last) {
                        ShortBytes blanks;
                        blanks.U16(row).U16(col);
                        for (int c = col; c <= last; ++c)
                            blanks.U16(rec.xf);
                        blanks.U16(last);
                        cells.Record(rtMulBlank, blanks);
                    }
                }
            }
            // A block of 32 rows without a single ROW record adds nothing to the stream and no
            // DBCELL; its slot in INDEX is removed later.
            if (rowCellStarts.empty())
                continue;
            const qsizetype firstRowPos = b.Pos();
            b.out += rowRecords.out;
            const qsizetype cellsPos = b.Pos();
            b.out += cells.out;
            dbcells.push_back(quint32(b.Pos()));
            Bytes dbcell;
            // The distance back from the DBCELL to the block's first ROW record.
            dbcell.U32(quint32(b.Pos() - firstRowPos));
            // The first row's cells counted from the second ROW record, each
            // later row's from the previous row's first cell.
            int previous = int(cellsPos - (firstRowPos + 20));
            // A ROW record is 20 bytes long, 4 of header and 16 of data. In a block of three rows
            // the ROW records take 60 bytes, so the first offset is 40, provided the cells follow
            // directly after them.
            dbcell.U16(previous);
            for (std::size_t i = 1; i < rowCellStarts.size(); ++i)
                dbcell.U16(rowCellStarts[i] - rowCellStarts[i - 1]);
            b.Record(rtDBCell, dbcell);
        }
        if (hasRows) {
            // The INDEX gets the DBCELL positions it has room for; blocks
            // without rows have none.
            for (std::size_t i = 0; i < dbcells.size() && int(i) < blockCount; ++i)
                Patch32(b.out, indexPos + 4 + 16 + qsizetype(i) * 4, dbcells[i]);
            // With rows 0 to 70 and nothing in 32 to 63 there are 3 slots but 2 positions, so one
            // slot of 4 bytes has to go.
            const qsizetype unused = blockCount - qsizetype(dbcells.size());
            if (unused > 0) {
                // Drop the empty slots: the record shrinks to the blocks written.
                b.out.remove(indexPos + 4 + 16 + qsizetype(dbcells.size()) * 4, unused * 4);
                // The data length in the header must match the shortened record: 16 + 2 * 4 = 24
                // in that case. Otherwise a reader would look for the next record in the wrong
                // place.
                Patch16(b.out, indexPos + 2, quint16(16 + dbcells.size() * 4));
                // The DBCELL records lie behind the removed bytes, so their positions move down by
                // the same amount. Offsets inside DBCELL are distances within a block and stay
                // right, and later sheets are not written yet.
                for (std::size_t i = 0; i < dbcells.size(); ++i)
                    Patch32(b.out, indexPos + 4 + 16 + qsizetype(i) * 4, quint32(dbcells[i] - unused * 4));
            }
        }

        // Pictures: one drawing whose first record carries the group shape,
        // then one shape record and one OBJ per picture.
        const Drawing& drawing = drawings[std::size_t(s)];
        if (drawing.id > 0) {
            std::vector<QByteArray> shapes;
            quint32 shapesLength = 0;
            for (int i = 0; i < sheet.ImagesCount(); ++i) {
                const TwawImage& image = sheet.GetImage(i);
                int right = image.Right;
                int rightCO = image.RightCO;
                int bottom = image.Bottom;
                int bottomCO = image.BottomCO;
                // With a scale given, the bottom-right corner is worked out from the picture's
                // size in pixels, and the image's own right and bottom are not used.
                if (image.ScalePercentX > 0 || image.ScalePercentY > 0) {
                    const auto colWidth = [&sheet](int c) {
                        const TwawXLSCol* col = sheet.FindCol(c);
                        return col != nullptr ? col->PixelWidth() : sheet.GetDefaultColumnPixelWidth();
                    };
                    const auto rowHeight = [&sheet](int r) {
                        const TwawXLSRow* row = sheet.FindRow(r);
                        return row != nullptr ? row->PixelHeight() : sheet.GetDefaultRowPixelHeight();
                    };
                    const auto corner = [](int start, int startOffset, int size, int unit, auto cellSize, int limit,
                                           int& end, int& endOffset) {
                        // Walks from the start cell, taking off cell sizes until the picture is
                        // used up. With cells of 64 pixels, start 2, offset 512 of 1,024 and size
                        // 100, rest is 132, then 68, 4 and -60, which leaves cell at 5. The walk
                        // also stops at the grid's end and at a hidden cell.
                        int rest = size + startOffset * cellSize(start) / unit;
                        int cell = start;
                        while (rest > 0 && cell < limit && cellSize(cell) > 0)
                            rest -= cellSize(cell++);
                        // A negative rest means the picture ends inside the previous cell. In the
                        // example cell goes back to 4 and the offset is (-60 + 64) * 1,024 / 64 =
                        // 64. A rest of 0 ends exactly on a cell's edge, with offset 0.
                        if (rest < 0) {
                            --cell;
                            endOffset = (rest + cellSize(cell)) * unit / cellSize(cell);
                        } else {
                            endOffset = 0;
                        }
                        end = cell;
                    };
                    // Offsets across are in 1,024ths of the column's width, offsets down in 256ths
                    // of the row's height.
                    corner(image.Left, image.LeftCO, image.Picture.Width * image.ScalePercentX / 100, 1024, colWidth,
                           kMaxCols, right, rightCO);
                    corner(image.Top, image.TopCO, image.Picture.Height * image.ScalePercentY / 100, 256, rowHeight,
                           kMaxRows, bottom, bottomCO);
                }
                Bytes anchor;
                anchor.U16(2)
                    .U16(Clip(image.Left, kMaxCols))
                    .U16(std::clamp(image.LeftCO, 0, 1023))
                    .U16(Clip(image.Top, kMaxRows))
                    .U16(std::clamp(image.TopCO, 0, 255))
                    .U16(Clip(right, kMaxCols))
                    .U16(std::clamp(rightCO, 0, 1023))
                    .U16(Clip(bottom, kMaxRows))
                    .U16(std::clamp(bottomCO, 0, 255));
                // The group shape has the drawing's first id, so pictures count from the next one.
                // This matches the pictures + 1 shapes reserved in the globals.
                const quint32 spid = drawing.firstSpid + quint32(i) + 1;
                QByteArray shape = ArtRecord(2, 75, 0xF00A, Bytes().U32(spid).U32(0x00000A00).Data());
                // The picture's store entry; no line around it.
                shape += ArtRecord(3, 2, 0xF00B,
                                   Bytes()
                                       .U16(0x4104)
                                       .U32(quint32(sheetBlips[std::size_t(s)][std::size_t(i)]))
                                       .U16(0x01FF)
                                       .U32(0x00080000)
                                       .Data());
                shape += ArtRecord(0, 0, 0xF010, anchor.Data());
                shape += ArtHeader(0, 0, 0xF011, 0);
                shape = ArtHeader(0xF, 0, 0xF004, quint32(shape.size())) + shape;
                // Summed up ahead because the containers around the shapes state their full length
                // in the first record, before the later shapes are written.
                shapesLength += quint32(shape.size());
                shapes.push_back(shape);
            }
            QByteArray group = ArtRecord(1, 0, 0xF009, Bytes().Zeros(16).Data());
            group += ArtRecord(2, 0, 0xF00A, Bytes().U32(drawing.firstSpid).U32(0x00000005).Data());
            group = ArtHeader(0xF, 0, 0xF004, quint32(group.size())) + group;
            const quint32 groupLength = quint32(group.size()) + shapesLength;
            // The number of shapes with the group included, and the last id in use: 1,024 + 4 - 1
            // = 1,027 for three pictures.
            QByteArray head = ArtRecord(
                0, drawing.id, 0xF008,
                Bytes().U32(quint32(drawing.shapes)).U32(drawing.firstSpid + quint32(drawing.shapes) - 1).Data());
            head += ArtHeader(0xF, 0, 0xF003, groupLength) + group;
            head = ArtHeader(0xF, 0, 0xF002, quint32(head.size()) + shapesLength) + head;
            for (std::size_t i = 0; i < shapes.size(); ++i) {
                // The containers opened in head extend over the shapes in the following records,
                // with the OBJ records lying between and not counted in their lengths. Each shape
                // must be followed by its own OBJ, numbered from 1 within the sheet.
                b.Record(rtMsoDrawing, i == 0 ? head + shapes[i] : shapes[i]);
                Bytes obj;
                obj.U16(0x15).U16(0x12).U16(8).U16(int(i) + 1).U16(0x6011).Zeros(12);
                obj.U16(0x07).U16(0x02).U16(0xFFFF);
                obj.U16(0x08).U16(0x02).U16(0x0001);
                obj.U32(0);
                b.Record(rtObj, obj);
            }
        }

        // Only the first sheet is selected and shown: readers open the last
        // sheet that says it is shown.
        int window = s == 0 ? 1718 : 1206 & ~0x0400;
        // The first sheet's 1718 is 0x6B6; the others get 0x0B6, without the bits for selected
        // (0x0200) and shown (0x0400). Both have the grid line bit 0x0002 set, so it is taken out
        // here when grid lines are off.
        if (!sheet.DisplayGridLines)
            window &= ~0x0002;
        b.Record(rtWindow2, Bytes().U16(window).U16(0).U16(0).U16(64).Zeros(10));
        b.Record(rtSelection, Bytes().U8(3).U16(0).U16(0).U16(0).U16(1).U16(0).U16(0).U8(0).U8(0));
        // Frees the deque itself and the items the row loop left in it, before the next sheet is
        // written.
        std::deque<Item>().swap(items);
        // One record with a single area per merged range, taken from the copies made before the
        // items were consumed. All four bounds are inclusive.
        for (const QRect& place : merged)
            b.Record(rtMergedCells,
                     Bytes().U16(1).U16(place.top()).U16(place.bottom()).U16(place.left()).U16(place.right()));
        b.Empty(rtEOF);
    }
    return b.out;
}

} // namespace platform
