/*
 * Keeps a bitmap's pixels in one of three forms and converts between them when asked: 32-bit
 * pixels in image_, rows in the pixel format in native_, or a compressed picture in compressed_.
 * Of the first two, imageCurrent_ tells which one counts; a compressed picture goes first through
 * Unpack. Code that replaces the pixels releases the canvas, swaps image_ and binds the canvas
 * again, because the canvas draws straight into image_. The bytes of a loaded file are kept and
 * written back as they were until Reset drops them, so a change to the pixels has to end in Reset.
 */
#include "platform/graphics/bitmap.h"
#include "platform/graphics/toolkit_decode_cap.h"

#include "platform/graphics/picture_file.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/streams.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// Gives 2, 16 or 256 colours, and an empty list for formats that store colours directly. The order
// matters, since a colour's place in the list is the index stored in the rows.
QList<TColor> DefaultPalette(TPixelFormat format)
{
    static const TColor vga[16] = {clBlack,  clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clGray,
                                   clSilver, clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
    QList<TColor> p;
    switch (format) {
    case TPixelFormat::pf1bit: return {clBlack, clWhite};
    case TPixelFormat::pf4bit:
        for (TColor c : vga)
            p.append(c);
        return p;
    case TPixelFormat::pf8bit:
        // The sixteen plain colours, a 6 × 6 × 6 colour cube and a grey ramp.
        for (TColor c : vga)
            p.append(c);
        // Steps of 51 run from 0 to 255 in six levels. The cube adds 216 entries, which makes 232
        // with the sixteen before it.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p.append(RGB(r * 51, g * 51, b * 51));
        // The 24 places left are greys from 8 to 238, so the palette ends at exactly 256 entries.
        for (int i = 0; p.size() < 256; ++i)
            p.append(RGB(8 + i * 10, 8 + i * 10, 8 + i * 10));
        return p;
    default: return {};
    }
}

// The index of the palette colour with the smallest squared distance. An empty palette gives 0,
// and of equally near entries the first wins.
int NearestIndex(const QList<TColor>& palette, quint32 rgb)
{
    const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const quint32 c = quint32(palette[i]);
        // The two sides hold their bytes in opposite order: rgb has red in the third byte, a
        // TColor has it in the lowest.
        const int dr = int(c & 0xFF) - r, dg = int((c >> 8) & 0xFF) - g, db = int((c >> 16) & 0xFF) - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

// Bytes in a row, rounded up to a multiple of four as BMP rows are. Ten pixels of 24 bits are 240
// bits, (240 + 31) / 32 = 8 words, so 32 bytes of which two are padding. The product is taken in
// 64 bits so that a wide row can't overflow it.
int Stride(int width, int bits)
{
    return int(((qint64(width) * bits + 31) / 32) * 4);
}

// BMP fields are little-endian whatever the byte order of the machine.
void Put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void Put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// What is wrong, in the user's words.
[[noreturn]] void InvalidBitmap(const QString& reason)
{
    throw EInvalidGraphic(StandardMessage(SInvalidBitmap, {reason}));
}

// The compression of a BMP whose pixels are a PNG file.
constexpr quint32 kBiPng = 5;

// One row of pixels in the format's layout as 32-bit pixels. The format is
// told once a row, not at each pixel: a bitmap file of the largest size
// accepted is a hundred million of them.
void RowToPixels(const quint8* row, quint32* dst, int width, TPixelFormat format, const QList<TColor>& palette)
{
    const int bits = BitsPerPixel(format);
    if (bits <= 8) {
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel sits in the highest bits of its byte: at one bit, pixel 0 is bit
            // 7; at four bits, pixel 0 is the upper half.
            const int index = bits == 1 ? (row[x / 8] >> (7 - x % 8)) & 1
                : bits == 4             ? (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF
                                        : row[x];
            // A file may carry fewer colours than its indices reach; an index past the end becomes
            // opaque black instead of a read outside the list.
            dst[x] = index < palette.size() ? ColorToRgb(palette[index]) : 0xFF000000u;
        }
    } else if (format == TPixelFormat::pf15bit) {
        for (int x = 0; x < width; ++x) {
            const quint16 v = qFromLittleEndian<quint16>(row + 2 * x);
            const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            // The top bits are repeated below, so that full intensity stays full: 31 becomes 248 |
            // 7 = 255, and 16 becomes 128 | 4 = 132.
            dst[x] = qRgb((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
        }
    } else if (format == TPixelFormat::pf16bit) {
        for (int x = 0; x < width; ++x) {
            const quint16 v = qFromLittleEndian<quint16>(row + 2 * x);
            // Green has six bits here, so it is widened by two bits and not three: 63 becomes 252
            // | 3 = 255.
            const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
            dst[x] = qRgb((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
        }
    } else if (bits == 24) {
        // Four pixels are three whole words: shifting words runs at twice
        // the speed of putting each pixel together from its bytes.
        int x = 0;
        // Each round reads twelve bytes, so it runs just while four whole pixels are left in the
        // row.
        for (; x + 4 <= width; x += 4) {
            const quint8* p = row + 3 * x;
            const quint32 a = qFromLittleEndian<quint32>(p), b = qFromLittleEndian<quint32>(p + 4),
                          c = qFromLittleEndian<quint32>(p + 8);
            dst[x] = 0xFF000000u | a;
            // The first word ends with the blue byte of the second pixel, and the next word begins
            // with its green and red. The stray byte that the shift leaves on top is covered by
            // the opaque alpha.
            dst[x + 1] = 0xFF000000u | (a >> 24) | (b << 8);
            dst[x + 2] = 0xFF000000u | (b >> 16) | (c << 16);
            dst[x + 3] = 0xFF000000u | (c >> 8);
        }
        // The last one to three pixels are built from single bytes, because a word read here could
        // run past the row.
        for (; x < width; ++x)
            dst[x] = 0xFF000000u | (quint32(row[3 * x + 2]) << 16) | (quint32(row[3 * x + 1]) << 8) | row[3 * x];
    } else {
        // Alpha is taken from the row for pf32bit alone; other formats with four bytes a pixel are
        // forced opaque.
        const quint32 opaque = format == TPixelFormat::pf32bit ? 0 : 0xFF000000u;
        for (int x = 0; x < width; ++x)
            dst[x] = opaque | qFromLittleEndian<quint32>(row + 4 * x);
    }
}

// An image as 32-bit pixels. Indexed pixels (what the toolkit's reader makes
// of run-length rows) are looked up row by row into a buffer advised as
// large, as the rows of a file are: the toolkit's own conversion faults in
// a picture at the size cap page by page, seconds of work for one copy.
QImage ToPixels32(const QImage& image, QImage::Format target)
{
    if (image.format() != QImage::Format_Indexed8)
        return image.convertToFormat(target);
    // The toolkit's own colours for every index, a missing one included.
    QImage indices(256, 1, QImage::Format_Indexed8);
    // A one-row image holding the indices 0 to 255 goes through the toolkit's conversion, and the
    // result serves as the lookup table for the whole picture.
    indices.setColorTable(image.colorTable());
    for (int i = 0; i < 256; ++i)
        indices.scanLine(0)[i] = uchar(i);
    const QImage table = indices.convertToFormat(target);
    const auto* colours = reinterpret_cast<const quint32*>(table.constScanLine(0));
    QImage out(image.width(), image.height(), target);
    // QImage reports a failed allocation as a null image, so it has to be checked before the
    // pixels are written.
    if (out.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    AdviseLargeBuffer(out.bits(), out.sizeInBytes());
    for (int y = 0; y < image.height(); ++y) {
        const uchar* from = image.constScanLine(y);
        auto* to = reinterpret_cast<quint32*>(out.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            to[x] = colours[from[x]];
    }
    return out;
}

// Keeps the bitmap a file made, of that many bytes, as the most recently
// loaded: the last ones stay known a while after the last bitmap of their
// pixels went, for the next load of their name (the next record's, the
// next drawing's), within MaxRetainedDecodesBytes. They are freed after
// the lock is given back.
void RetainLoaded(const std::shared_ptr<const void>& file, qint64 bytes)
{
    struct TRetained {
        std::mutex Mutex;
        std::vector<std::pair<std::shared_ptr<const void>, qint64>> Files;
        qint64 Bytes = 0;
    };
    // The list is created once and never deleted, so no destructor of it runs while the program
    // shuts down.
    static auto* retained = new TRetained;
    // Declared before the guard on purpose: locals are destroyed in reverse order, so the mutex is
    // unlocked before these bitmaps are freed. Swapping the two lines would free them under the
    // lock.
    std::vector<std::shared_ptr<const void>> dropped;
    std::lock_guard guard(retained->Mutex);
    auto& files = retained->Files;
    const auto at = std::find_if(files.begin(), files.end(), [&](const auto& held) { return held.first == file; });
    if (at != files.end()) {
        // A file already held moves to the back as the newest. Its bytes were counted when it was
        // added, so the total stays as it is.
        std::rotate(at, at + 1, files.end());
        return;
    }
    // An entry larger than the whole budget would push out all the others and then itself, so it
    // is not taken in.
    if (bytes > MaxRetainedDecodesBytes)
        return;
    files.emplace_back(file, bytes);
    retained->Bytes += bytes;
    // The oldest entries are at the front and go first. The new one fits the budget by itself, so
    // the loop ends before it reaches it.
    while (retained->Bytes > MaxRetainedDecodesBytes) {
        retained->Bytes -= files.front().second;
        dropped.push_back(std::move(files.front().first));
        files.erase(files.begin());
    }
}

} // namespace

// Counts stored bits, not colour bits: pf15bit takes two bytes like pf16bit. Formats not named
// here, pfDevice among them, count as 32.
int BitsPerPixel(TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit: return 16;
    case TPixelFormat::pf24bit: return 24;
    default: return 32;
    }
}

const TClassInfo& TBitmap::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TBitmap"), TGraphic::StaticClassInfo(), {});
    return info;
}

TBitmap::TBitmap() = default;

TBitmap::~TBitmap()
{
    // The canvas holds the address of image_, so it must let go while that member still exists.
    if (canvas_ != nullptr)
        canvas_->ReleaseDevice();
}

// Points the canvas at image_ again after its pixels were replaced. Before the first call of
// Canvas there is nothing to bind.
void TBitmap::Rebind()
{
    if (canvas_ != nullptr)
        canvas_->SetImageDevice(&image_, TCanvasKind::ckBitmap);
}

// Marks the pixels as changed. Without dropping the original bytes SaveToStream would write the
// old file, and without clearing file_ the bitmap would go on holding the loaded file it no longer
// matches.
void TBitmap::Reset()
{
    file_ = nullptr;
    DropOriginal();
    SetModified(true);
}

void TBitmap::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TBitmap*>(source);
    if (other == nullptr) {
        if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
            // Another kind of graphic is taken over by its rendered pixels; what isn't a graphic
            // at all is left to the base class.
            SetImage(graphic->ToImage());
            return;
        }
        TGraphic::Assign(source);
        return;
    }
    // If the source's rows were written last, they are first turned into its 32-bit pixels, since
    // image_ is what gets shared. A compressed source is left packed.
    if (other->compressed_ == nullptr)
        other->EnsureImage();
    if (canvas_ != nullptr)
        canvas_->ReleaseDevice();
    width_ = other->width_;
    height_ = other->height_;
    format_ = other->format_;
    palette_ = other->palette_;
    // The pixels are shared until either bitmap changes them.
    image_ = other->compressed_ == nullptr ? other->image_ : QImage();
    imageCurrent_ = true;
    // With the rows emptied and imageCurrent_ set, EnsureNative makes them again from image_ when
    // they are needed.
    native_.clear();
    compressed_ = other->compressed_ != nullptr ? std::make_unique<TEncodedPixels>(*other->compressed_) : nullptr;
    transparentColor_ = other->transparentColor_;
    transparentMode_ = other->transparentMode_;
    SetTransparent(other->Transparent());
    // The copy keeps the source's file bytes too, so it saves to the same bytes until it is
    // changed.
    KeepOriginal(other->OriginalBytes());
    file_ = other->file_;
    Rebind();
    Changed();
}

// Negative sizes count as zero, and an unchanged size returns early without marking the bitmap
// modified.
void TBitmap::SetSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == width_ && height == height_)
        return;
    CheckPictureSize(width, height);
    // The rows have to be turned into pixels before width_ and height_ change, because their
    // stride follows from the old width.
    EnsureImage();
    QImage next(width, height, format_ == TPixelFormat::pf32bit ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Area gained by growing is opaque white.
    next.fill(0xFFFFFFFF);
    if (!image_.isNull()) {
        // What both sizes have in common is kept from the top left corner: going from 10 × 10 to 6
        // × 20 keeps 6 × 10 pixels.
        const int w = std::min(width, width_), h = std::min(height, height_);
        for (int y = 0; y < h; ++y)
            std::memcpy(next.scanLine(y), image_.constScanLine(y), size_t(w) * 4);
    }
    if (canvas_ != nullptr)
        canvas_->ReleaseDevice();
    image_ = next;
    width_ = width;
    height_ = height;
    imageCurrent_ = true;
    native_.clear();
    Rebind();
    Reset();
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat value)
{
    if (value == format_)
        return;
    // Must come before format_ and palette_ change, as the existing rows can be read only with the
    // old ones.
    EnsureImage();
    if (value == TPixelFormat::pf1bit && !image_.isNull()) {
        // For one bit a pixel the canvas background becomes white and all other colours black,
        // instead of each going to the nearer of the two. On a white background even a light grey
        // turns black.
        const quint32 back = ColorToRgb(canvas_ != nullptr ? canvas_->BackgroundColor() : clWhite) & 0xFFFFFF;
        for (int y = 0; y < height_; ++y) {
            auto* line = reinterpret_cast<quint32*>(image_.scanLine(y));
            for (int x = 0; x < width_; ++x)
                line[x] = (line[x] & 0xFFFFFF) == back ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    format_ = value;
    palette_ = DefaultPalette(value);
    if (canvas_ != nullptr)
        canvas_->ReleaseDevice();
    image_ = image_.convertToFormat(value == TPixelFormat::pf32bit ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Palette formats hold only palette colours: round-trip through the rows.
    native_.clear();
    if (BitsPerPixel(value) <= 16 && !image_.isNull()) {
        // EnsureNative leaves imageCurrent_ false, which makes EnsureImage rebuild the pixels from
        // the rows. The loss of the 16-bit formats shows up this way as well: in pf15bit a channel
        // of 128 comes back as 132.
        EnsureNative();
        EnsureImage();
    }
    Rebind();
    Reset();
    Changed();
}

// Switching off matters just for a one-bit bitmap, which goes to pfDevice; other formats stay as
// they are.
void TBitmap::SetMonochrome(bool value)
{
    if (value)
        SetPixelFormat(TPixelFormat::pf1bit);
    else if (format_ == TPixelFormat::pf1bit)
        SetPixelFormat(TPixelFormat::pfDevice);
}

void TBitmap::SetPalette(const QList<TColor>& value)
{
    // The indices are fixed with the old palette first. The new colours then replace the old ones
    // by position: a pixel with index 1 keeps it and takes on the new colour 1.
    EnsureNative();
    // Cuts the list to what an index can reach, which is 2, 16 or 256 entries; the limit of 8
    // keeps the shift small for deeper formats.
    palette_ = value.mid(0, 1 << std::min(8, BitsPerPixel(format_)));
    if (canvas_ != nullptr)
        canvas_->ReleaseDevice();
    EnsureImage();
    Rebind();
    Reset();
    Changed();
}

int TBitmap::BytesPerLine() const
{
    return Stride(width_, BitsPerPixel(format_));
}

// The compressed pixels unpacked for a use other than drawing; the bitmap is
// an ordinary one from then on.
void TBitmap::Unpack() const
{
    if (compressed_ == nullptr)
        return;
    // The full picture is made before a member changes, so an exception here leaves the bitmap
    // packed and whole. The original bytes stay as well, because unpacking is not a change to the
    // picture.
    QImage whole = compressed_->Whole().convertToFormat(format_ == TPixelFormat::pf32bit ? QImage::Format_ARGB32
                                                                                         : QImage::Format_RGB32);
    if (canvas_ != nullptr)
        canvas_->ReleaseDevice();
    image_ = std::move(whole);
    imageCurrent_ = true;
    native_.clear();
    compressed_.reset();
    if (canvas_ != nullptr)
        canvas_->SetImageDevice(&image_, TCanvasKind::ckBitmap);
}

// 32-bit pixels to rows in the pixel format.
void TBitmap::EnsureNative() const
{
    Unpack();
    // The rows already count and may hold writes made through ScanLine; making them again from
    // image_ would lose those. Otherwise they are rebuilt even if present, as the canvas may have
    // drawn since.
    if (!imageCurrent_ && !native_.isEmpty())
        return;
    const int stride = BytesPerLine();
    const int bits = BitsPerPixel(format_);
    // Filled with zeros because pixels of one and four bits are OR-ed into their bytes, and
    // because the padding is saved along with the rows.
    native_ = QByteArray(qsizetype(stride) * height_, '\0');
    QHash<quint32, int> cache;
    for (int y = 0; y < height_; ++y) {
        const auto* src = reinterpret_cast<const quint32*>(image_.constScanLine(y));
        auto* row = reinterpret_cast<quint8*>(native_.data()) + qsizetype(stride) * y;
        for (int x = 0; x < width_; ++x) {
            const quint32 p = src[x];
            const quint32 rgb = p & 0xFFFFFF;
            const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
            if (bits <= 8) {
                auto it = cache.constFind(rgb);
                // The palette search runs once for each distinct colour; repeats are answered from
                // the cache.
                const int index = it != cache.constEnd() ? *it : *cache.insert(rgb, NearestIndex(palette_, rgb));
                if (bits == 1)
                    row[x / 8] |= quint8((index & 1) << (7 - x % 8));
                else if (bits == 4)
                    row[x / 2] |= quint8((index & 0xF) << (x % 2 == 0 ? 4 : 0));
                else
                    row[x] = quint8(index);
            } else if (format_ == TPixelFormat::pf15bit) {
                // Low bits are cut off, not rounded: red 255, green 128, blue 0 gives 31, 16, 0
                // and is stored as 0x7E00.
                qToLittleEndian(quint16(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)), row + 2 * x);
            } else if (format_ == TPixelFormat::pf16bit) {
                qToLittleEndian(quint16(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)), row + 2 * x);
            } else if (bits == 24) {
                row[3 * x] = quint8(b);
                row[3 * x + 1] = quint8(g);
                row[3 * x + 2] = quint8(r);
            } else {
                row[4 * x] = quint8(b);
                row[4 * x + 1] = quint8(g);
                row[4 * x + 2] = quint8(r);
                // The alpha byte is stored for pf32bit and is zero in the other four-byte formats.
                row[4 * x + 3] = format_ == TPixelFormat::pf32bit ? quint8(p >> 24) : 0;
            }
        }
    }
    // From here the rows count, since a caller may write into them; the next EnsureImage reads
    // them back.
    imageCurrent_ = false;
}

// Rows in the pixel format back to 32-bit pixels.
void TBitmap::EnsureImage() const
{
    Unpack();
    // Nothing to do while image_ counts. Past this point all of image_ is overwritten from the
    // rows.
    if (imageCurrent_)
        return;
    const int stride = BytesPerLine();
    for (int y = 0; y < height_; ++y)
        RowToPixels(reinterpret_cast<const quint8*>(native_.constData()) + qsizetype(stride) * y,
                    reinterpret_cast<quint32*>(image_.scanLine(y)), width_, format_, palette_);
    imageCurrent_ = true;
}

// Row 0 is the top one, whatever the order in a file. The pointer holds until the pixels are next
// converted: after a draw or a read through image_, writes through it are lost, so it has to be
// fetched again.
quint8* TBitmap::ScanLine(int y)
{
    if (y < 0 || y >= height_)
        throw ERangeError(QStringLiteral("Scan line index out of range"));
    EnsureNative();
    // The caller may write through the pointer, so asking for a row already counts as a change.
    Reset();
    return reinterpret_cast<quint8*>(native_.data()) + qsizetype(BytesPerLine()) * y;
}

// Brings the pixels into image_ and counts as a change, even if the caller draws nothing. Call it
// again after using ScanLine: drawing on a canvas kept from before would be overwritten when the
// rows are converted back.
TCanvas* TBitmap::Canvas()
{
    EnsureImage();
    if (canvas_ == nullptr) {
        canvas_ = std::make_unique<TCanvas>();
        Rebind();
    }
    Reset();
    return canvas_.get();
}

// A fixed colour wins; otherwise it is the colour of the bottom left pixel, or clDefault for an
// empty bitmap.
TColor TBitmap::TransparentColor() const
{
    if (transparentMode_ == TTransparentMode::tmFixed && transparentColor_ != clDefault)
        return transparentColor_;
    if (Empty())
        return clDefault;
    if (compressed_ != nullptr) {
        // Of a picture too large to be drawn whole, the one pixel.
        QRect read;
        const std::shared_ptr<const QImage> pixels =
            qint64(width_) * height_ * 4 <= WholePictureBytes
                ? compressed_->Decoded(0, 0)
                : compressed_->DecodedPart(QRect(0, height_ - 1, 1, 1), 1, 1, read);
        // The bottom row is taken from the decoded image's own height, which suits both cases: in
        // the 1 × 1 part it is row 0.
        return RgbToColor(pixels->pixel(0, pixels->height() - 1));
    }
    EnsureImage();
    return RgbToColor(image_.pixel(0, height_ - 1));
}

void TBitmap::SetTransparentColor(TColor value)
{
    transparentColor_ = value;
    // Setting clDefault means going back to automatic. The pixels are not touched, so the original
    // file bytes stay valid and Reset is not called.
    transparentMode_ = value == clDefault ? TTransparentMode::tmAuto : TTransparentMode::tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode value)
{
    transparentMode_ = value;
    // Automatic mode forgets the fixed colour. Going back to tmFixed afterwards still gives the
    // bottom left pixel until a colour is set.
    if (value == TTransparentMode::tmAuto)
        transparentColor_ = clDefault;
    Changed();
}

QImage TBitmap::ToImage() const
{
    // The picture is decoded for this caller alone and the bitmap stays compressed, unlike with
    // EnsureImage.
    if (compressed_ != nullptr)
        return compressed_->Whole().convertToFormat(format_ == TPixelFormat::pf32bit ? QImage::Format_ARGB32
                                                                                     : QImage::Format_RGB32);
    EnsureImage();
    return image_;
}

// The box matters to a compressed picture alone; ordinary pixels come back whole and at their own
// size.
QImage TBitmap::PixelsFor(qint64 boxWidth, qint64 boxHeight) const
{
    if (compressed_ != nullptr)
        return *compressed_->Decoded(boxWidth, boxHeight);
    EnsureImage();
    return image_;
}

// For a compressed picture dest is passed on by reference and may come back changed, so the caller
// must draw to the returned rectangle. A null image means there is nothing to draw.
QImage TBitmap::PixelsShown(const TCanvas& canvas, TRect& dest) const
{
    if (compressed_ == nullptr)
        return PixelsFor(0, 0);
    const std::shared_ptr<const QImage> pixels = compressed_->Shown(canvas, dest);
    return pixels != nullptr ? *pixels : QImage();
}

void TBitmap::Draw(TCanvas& canvas, const TRect& r) const
{
    if (Empty())
        return;
    TRect dest = r;
    const QImage pixels = PixelsShown(canvas, dest);
    if (pixels.isNull())
        return;
    // The transparent colour goes before alpha: a 32-bit bitmap marked transparent is drawn by its
    // colour key. The canvas's copy mode counts just in the last case.
    if (Transparent())
        canvas.DrawTransparent(dest, pixels, TransparentColor());
    else if (format_ == TPixelFormat::pf32bit)
        canvas.DrawAlpha(dest, pixels);
    else
        canvas.StretchBlt(dest, pixels, Rect(0, 0, pixels.width(), pixels.height()), canvas.CopyMode());
}

// Wraps the PNG data in a BMP header and keeps the result as the original bytes, so that
// SaveToStream can write the picture without unpacking it. The data begins at 14 + 40 = 54; 1000
// bytes of PNG make a file of 1054.
void TBitmap::SetPng(const TEncodedPixels& png)
{
    QByteArray file;
    file.reserve(14 + 40 + png.Data().size());
    file.append("BM", 2);
    Put32(file, quint32(14 + 40 + png.Data().size()));
    Put32(file, 0);
    Put32(file, 14 + 40);
    Put32(file, 40);
    Put32(file, quint32(png.Width()));
    Put32(file, quint32(png.Height()));
    Put16(file, 1);
    Put16(file, 0); // the bits a pixel are the PNG file's own
    Put32(file, kBiPng);
    Put32(file, quint32(png.Data().size()));
    Put32(file, 3780); // 96 dpi in pixels per metre
    Put32(file, 3780);
    Put32(file, 0);
    Put32(file, 0);
    file.append(png.Data());
    if (canvas_ != nullptr)
        canvas_->ReleaseDevice();
    width_ = png.Width();
    height_ = png.Height();
    format_ = png.Alpha() ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
    palette_.clear();
    // No pixels are held yet. The first call that needs them goes through Unpack, which fills
    // image_ and binds the canvas.
    image_ = QImage();
    native_.clear();
    imageCurrent_ = true;
    compressed_ = std::make_unique<TEncodedPixels>(png);
    KeepOriginal(file);
    Changed();
}

void TBitmap::SetImage(const QImage& image)
{
    CheckPictureSize(image.width(), image.height());
    TPixelFormat format = TPixelFormat::pf24bit;
    QList<TColor> palette;
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB
        || image.format() == QImage::Format_Indexed8) {
        for (QRgb c : image.colorTable())
            palette.append(RgbToColor(c));
        // The number of colours picks the smallest format that can index them: 2 fit one bit, 3 to
        // 16 fit four bits, and 17 need eight.
        format = palette.size() <= 2 ? TPixelFormat::pf1bit
            : palette.size() <= 16   ? TPixelFormat::pf4bit
                                     : TPixelFormat::pf8bit;
    } else if (image.hasAlphaChannel()) {
        format = TPixelFormat::pf32bit;
    }
    if (canvas_ != nullptr)
        canvas_->ReleaseDevice();
    // Must go before the new pixels are used: EnsureImage unpacks first, and a compressed picture
    // left here would replace them.
    compressed_.reset();
    width_ = image.width();
    height_ = image.height();
    format_ = format;
    // An indexed image without a colour table counts as one bit a pixel and gets black and white.
    palette_ = palette.isEmpty() ? DefaultPalette(format) : palette;
    image_ = ToPixels32(image, format == TPixelFormat::pf32bit ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    imageCurrent_ = true;
    native_.clear();
    Rebind();
    Reset();
    Changed();
}

void TBitmap::LoadFile(const QString& fileName)
{
    std::shared_ptr<const void> file = LoadNamedPicture(fileName, ClassName(), [](const QByteArray& data) {
        auto loaded = std::make_shared<TBitmap>();
        TMemoryStream stream(data);
        loaded->LoadFromStream(stream);
        return std::shared_ptr<const void>(std::move(loaded));
    });
    // The shared pointer carries no type, so this cast relies on the loader above storing a
    // TBitmap and nothing else.
    const auto* loaded = static_cast<const TBitmap*>(file.get());
    Assign(loaded);
    SetModified(false);
    // Has to follow Assign, which overwrites file_ with that of the loaded bitmap. Holding it
    // keeps the loaded bitmap alive until Reset lets go.
    file_ = file;
    // The cost is counted as four bytes a pixel plus the file itself, also for a picture that is
    // still compressed: 1000 × 500 pixels count as 2,000,000 bytes plus the file.
    RetainLoaded(file, qint64(loaded->width_) * loaded->height_ * 4 + loaded->OriginalBytes().size());
}

// Reads the header into locals and checks it before the pixels are replaced, so a file turned down
// by those checks leaves the old picture in place. There are three ways on: embedded PNG,
// compressed rows through the toolkit, and plain rows read here.
void TBitmap::LoadFromStream(TStream& stream)
{
    file_ = nullptr;
    const QByteArray bytes = stream.ReadAll();
    // Header fields are read through these two, which throw when the file ends too early instead
    // of reading past it.
    const auto u16 = [&](qsizetype at) -> quint32 {
        if (at + 2 > bytes.size())
            InvalidBitmap(QStringLiteral("文件不完整"));
        return qFromLittleEndian<quint16>(bytes.constData() + at);
    };
    const auto u32 = [&](qsizetype at) -> quint32 {
        if (at + 4 > bytes.size())
            InvalidBitmap(QStringLiteral("文件不完整"));
        return qFromLittleEndian<quint32>(bytes.constData() + at);
    };
    // 26 bytes are the file header of 14 and the shortest info header of 12.
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M')
        InvalidBitmap(QStringLiteral("不是 BMP 文件"));
    const quint32 dataOffset = u32(10);
    const quint32 headerSize = u32(14);
    qint64 width = 0, height = 0;
    int bits = 0;
    quint32 compression = 0, colorsUsed = 0;
    int paletteEntrySize = 4;
    // The old 12-byte header has 16-bit sizes and palette entries of three bytes, without the
    // fourth filler byte.
    if (headerSize == 12) {
        width = u16(18);
        height = qint16(u16(20));
        bits = int(u16(24));
        paletteEntrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 124) {
        width = qint32(u32(18));
        height = qint32(u32(22));
        bits = int(u16(28));
        compression = u32(30);
        colorsUsed = u32(46);
    } else {
        InvalidBitmap(QStringLiteral("文件头无效"));
    }
    // A positive height means the bottom row is stored first, a negative one the top row: -100 is
    // a picture of 100 rows from the top down.
    const bool bottomUp = height > 0;
    height = std::abs(height);
    if (width <= 0 || height <= 0)
        InvalidBitmap(QStringLiteral("图片的宽或高为零"));
    // Comes before an image is allocated, so a made-up size in the header can't ask for the
    // memory.
    CheckPictureSize(width, height);
    if (compression == kBiPng && headerSize >= 40) {
        const quint32 sizeImage = u32(34);
        if (dataOffset < 14 + headerSize || dataOffset > quint32(bytes.size()))
            InvalidBitmap(QStringLiteral("像素数据的位置无效"));
        // A size of zero in the header means the data runs to the end of the file.
        const qsizetype length = sizeImage != 0 ? qsizetype(sizeImage) : bytes.size() - dataOffset;
        if (length > bytes.size() - qsizetype(dataOffset))
            InvalidBitmap(QStringLiteral("文件不完整"));
        const QByteArray data = bytes.mid(dataOffset, length);
        if (!data.startsWith("\x89PNG\r\n\x1A\n"))
            InvalidBitmap(data.startsWith("\xFF\xD8") ? QStringLiteral("压缩方式为 PNG，数据却是 JPEG 图片")
                                                       : QStringLiteral("压缩方式为 PNG，数据却不是 PNG 图片"));
        TEncodedPixels png;
        png.Load(data, TPixelCoding::pcPng);
        // The size was checked from the BMP header, while the pixels will come from the PNG, so
        // the two must agree.
        if (png.Width() != width || png.Height() != height)
            InvalidBitmap(QStringLiteral("其中 PNG 图片的尺寸与位图不符"));
        SetPng(png);
        // SetPng kept a file with a header of its own; the bytes as read replace it, so that
        // saving gives back the same file.
        KeepOriginal(bytes);
        SetModified(false);
        return;
    }
    TPixelFormat format;
    switch (bits) {
    case 1: format = TPixelFormat::pf1bit; break;
    case 4: format = TPixelFormat::pf4bit; break;
    case 8: format = TPixelFormat::pf8bit; break;
    // Sixteen bits mean 5-5-5 unless the colour masks further down say 5-6-5.
    case 16: format = TPixelFormat::pf15bit; break;
    case 24: format = TPixelFormat::pf24bit; break;
    case 32: format = TPixelFormat::pf32bit; break;
    default: InvalidBitmap(StandardMessage("每像素 %d 位不受支持", {bits}));
    }
    QList<TColor> palette;
    if (bits <= 8) {
        // Zero colours used stands for a full table, and a larger number is cut to what the bits
        // can index: 300 at eight bits becomes 256.
        const quint32 count = colorsUsed != 0 ? std::min<quint32>(colorsUsed, 1u << bits) : (1u << bits);
        const qsizetype at = 14 + headerSize;
        for (quint32 i = 0; i < count; ++i) {
            const qsizetype e = at + qsizetype(i) * paletteEntrySize;
            // Stops where the file or the space before the pixel data ends. The shorter palette is
            // accepted, and RowToPixels draws the missing indices black.
            if (e + 3 > bytes.size() || e + 3 > qsizetype(dataOffset))
                break;
            palette.append(RGB(quint8(bytes[e + 2]), quint8(bytes[e + 1]), quint8(bytes[e])));
        }
    }
    const bool bitfields = compression == 3;
    if (compression != 0 && !bitfields) {
        // Run-length encoded rows: the toolkit's reader decodes them.
        HoldToolkitDecodeCap();
        QImage image;
        if (!image.loadFromData(bytes, "BMP") || image.isNull())
            InvalidBitmap(QStringLiteral("压缩数据损坏"));
        SetImage(image);
        // SetImage chose the format by the number of colours. The file's own depth and palette are
        // put back, or an eight-bit file with 16 colours would turn into a four-bit bitmap.
        format_ = format;
        if (!palette.isEmpty())
            palette_ = palette;
        KeepOriginal(bytes);
        SetModified(false);
        return;
    }
    // The masks follow the first 40 bytes of the info header, red first. A red mask of 0xF800
    // covers the top five bits, which is the 5-6-5 layout.
    if (bitfields && bits == 16 && headerSize >= 40 && u32(14 + 40) == 0xF800)
        format = TPixelFormat::pf16bit;
    if (bitfields && bits != 16 && bits != 32)
        InvalidBitmap(QStringLiteral("位域格式不受支持"));
    const int stride = Stride(int(width), bits);
    // The row loop below doesn't check its reads and relies on this. For 100 × 100 pixels of 24
    // bits at offset 54 the file needs 54 + 300 × 100 = 30054 bytes.
    if (qint64(dataOffset) + qint64(stride) * height > bytes.size())
        InvalidBitmap(QStringLiteral("像素数据不完整"));
    QImage image(int(width), int(height), bits == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    AdviseLargeBuffer(image.bits(), image.sizeInBytes());
    if (bits > 8)
        palette.clear();
    // The rows go straight from the file to the pixels: the file's bytes are
    // kept to be saved, and the rows in the pixel format are made again from
    // the pixels only when asked for, so a large file is held once beside
    // its pixels.
    for (int y = 0; y < int(height); ++y) {
        // In memory the top row comes first, so with 100 rows stored bottom up, row 0 is read from
        // file row 99.
        const qint64 fileRow = bottomUp ? height - 1 - y : y;
        RowToPixels(reinterpret_cast<const quint8*>(bytes.constData()) + dataOffset + qsizetype(stride) * fileRow,
                    reinterpret_cast<quint32*>(image.scanLine(y)), int(width), format, palette);
    }
    if (format == TPixelFormat::pf32bit) {
        // A 32-bit file whose alpha bytes are all zero is opaque.
        bool anyAlpha = false;
        // Both loops stop at the first pixel with alpha, so just a picture without it is searched
        // to the end.
        for (int y = 0; y < int(height) && !anyAlpha; ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < int(width) && !anyAlpha; ++x)
                anyAlpha = line[x] >> 24 != 0;
        }
        // Many programs leave the fourth byte at zero; drawn with alpha, such a picture would be
        // invisible.
        if (!anyAlpha)
            for (int y = 0; y < int(height); ++y) {
                auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
                for (int x = 0; x < int(width); ++x)
                    line[x] |= 0xFF000000u;
            }
    }
    // The new picture is complete at this point, so the old one can go. The canvas is released
    // first because it still points at image_.
    if (canvas_ != nullptr)
        canvas_->ReleaseDevice();
    compressed_.reset();
    width_ = int(width);
    height_ = int(height);
    format_ = format;
    palette_ = palette;
    image_ = std::move(image);
    imageCurrent_ = true;
    native_.clear();
    Rebind();
    KeepOriginal(bytes);
    SetModified(false);
    Changed();
}

// An unchanged picture is written back byte for byte from the kept file. Otherwise the file is
// built anew from the rows, with a 40-byte info header.
void TBitmap::SaveToStream(TStream& stream) const
{
    if (!OriginalBytes().isEmpty()) {
        stream.WriteBuffer(OriginalBytes());
        return;
    }
    EnsureNative();
    const int bits = BitsPerPixel(format_);
    const int stride = BytesPerLine();
    const int colors = bits <= 8 ? int(palette_.size()) : 0;
    const bool bitfields = format_ == TPixelFormat::pf16bit;
    // For eight bits and 256 colours this is 54 + 1024 = 1078, which is also where the pixel data
    // begins.
    const quint32 headerBytes = 14 + 40 + (bitfields ? 12 : 0) + 4 * colors;
    const quint32 imageBytes = quint32(stride) * quint32(height_);
    QByteArray out;
    out.reserve(qsizetype(headerBytes) + imageBytes);
    out.append("BM", 2);
    Put32(out, headerBytes + imageBytes);
    Put32(out, 0);
    Put32(out, headerBytes);
    Put32(out, 40);
    Put32(out, quint32(width_));
    Put32(out, quint32(height_));
    Put16(out, 1);
    Put16(out, quint16(bits));
    // The 5-6-5 layout has to be declared with masks, since uncompressed 16-bit rows are read as
    // 5-5-5.
    Put32(out, bitfields ? 3 : 0);
    Put32(out, imageBytes);
    Put32(out, 3780); // 96 dpi in pixels per metre
    Put32(out, 3780);
    // The real number of colours is written, so a palette shorter than the format allows is read
    // back at the same length.
    Put32(out, quint32(colors));
    Put32(out, 0);
    if (bitfields) {
        Put32(out, 0xF800);
        Put32(out, 0x07E0);
        Put32(out, 0x001F);
    }
    for (int i = 0; i < colors; ++i) {
        const quint32 c = quint32(ColorToRGB(palette_[i]));
        // Entries are stored blue, green, red and a zero byte, while a TColor has blue in its
        // third byte.
        out.append(char((c >> 16) & 0xFF));
        out.append(char((c >> 8) & 0xFF));
        out.append(char(c & 0xFF));
        out.append('\0');
    }
    // The height in the header is positive, so the bottom row has to come first. The rows already
    // carry their padding and are copied whole.
    for (int y = height_ - 1; y >= 0; --y)
        out.append(native_.constData() + qsizetype(stride) * y, stride);
    stream.WriteBuffer(out);
}

void TBitmap::SaveToFile(const QString& fileName) const
{
    if (compressed_ == nullptr) {
        TGraphic::SaveToFile(fileName);
        return;
    }
    // A compressed picture goes to a file as an ordinary bitmap, by way of a temporary one, and
    // this bitmap stays packed. The temporary has no compressed pixels, so its own SaveToFile
    // takes the branch above and the call doesn't recurse further.
    TBitmap unpacked;
    unpacked.SetImage(ToImage());
    unpacked.SaveToFile(fileName);
}

void TBitmap::ReadData(TStream& stream)
{
    const qint32 size = stream.ReadInt32();
    // The length comes from the stream and is checked against what is left there before that many
    // bytes are read.
    if (size < 0 || size > stream.Size() - stream.Position())
        InvalidBitmap(QStringLiteral("数据长度超出范围"));
    // LoadFromStream reads all it is given, so it gets a stream with just this bitmap's bytes;
    // whatever follows in the outer stream stays unread.
    TMemoryStream part;
    part.WriteBuffer(stream.ReadBytes(size));
    part.SetPosition(0);
    LoadFromStream(part);
}

void TBitmap::WriteData(TStream& stream) const
{
    // The length goes in front of the data, so the bitmap is first saved to memory to learn it.
    TMemoryStream part;
    SaveToStream(part);
    stream.WriteInt32(qint32(part.Size()));
    stream.WriteBuffer(part.Bytes());
}

} // namespace platform
