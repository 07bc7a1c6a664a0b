#include "platform/graphics/raster_images.h"
#include "platform/graphics/toolkit_decode_cap.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture_file.h"
#include "platform/graphics/png_reader.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <map>
#include <mutex>
#include <cstdio>
#include <jpeglib.h>
#include <time.h>

namespace platform {

namespace {

struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    // A file refused for what its decode would cost, not for bad data: the
    // scans walked before the work passed what the file's bytes allow (-1:
    // the blocks it would hold passed it before any), or the coefficients
    // the decoder would have held; the picture's size.
    bool WorkRefused;
    // Refused for what the load's other pictures left, not for its own cost.
    bool LoadSpent;
    int ScansWalked;
    qint64 CoefficientBytesRefused;
    int Width;
    int Height;
};

void JpegErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    (*info->err->format_message)(info, error->Message);
    std::longjmp(error->Jump, 1);
}

void JpegSilence(j_common_ptr, int) {}

// The work of a decode in quarters of a block walked by a Huffman-coded
// scan, as measured on libjpeg: an arithmetic-coded block costs half as much
// again; a restart (one per MCU at an interval of 1, marker or not) as much
// as a block, an arithmetic-coded one four, as it starts the statistics of
// every component of the scan afresh; a block whose coefficients a decode of
// several scans holds 32 blocks walked, as it is cleared, touched by the
// scans and turned into pixels at the end.
constexpr qint64 kHuffmanBlockWork = 4;
constexpr qint64 kArithmeticBlockWork = 6;
constexpr qint64 kHuffmanRestartWork = 4;
constexpr qint64 kArithmeticRestartWork = 16;
constexpr qint64 kHeldBlockWork = 128;

qint64 JpegWorkAllowed(qint64 fileBytes)
{
    const qint64 allowance = std::min(JpegDecodeWorkAllowance, fileBytes * JpegDecodeWorkAllowancePerFileByte);
    return 4 * std::min(MaxJpegDecodeWork, allowance + fileBytes * JpegDecodeWorkPerFileByte);
}

// The work of one decode, counted as the decoder starts each scan: it walks
// every block of the scan's components however few bytes the scan has. It
// starts at the work of the coefficients held.
struct TJpegWork {
    // First, so that the decoder's pointer to it leads here.
    jpeg_progress_mgr Manager;
    TJpegError* Error;
    int Scan;
    qint64 Work;
    // The work allowed: the file's own, or less when the load's budget has
    // less left; the work counted before the last check, the most done.
    qint64 Allowed;
    qint64 FileAllowed;
    qint64 Done;
    // What the file's bytes add to the load's budget while it decodes.
    qint64 Earned;
};

// The budget open on each thread, its outermost scope: the work in
// quarters of a block its decodes have earned and spent. Only a file that
// decodes keeps what its bytes earned, so that files refused for their cost
// add nothing to it, however many they are.
struct TOpenJpegBudget {
    qint64 Earned = 0;
    qint64 Spent = 0;
};

thread_local TOpenJpegBudget openJpegBudgetState;
thread_local TOpenJpegBudget* openJpegBudget = nullptr;

// Refuses the file through error's jump once work passes what it allows.
void CheckJpegWork(j_decompress_ptr info, TJpegWork& work)
{
    if (work.Work <= work.Allowed) {
        work.Done = work.Work;
        return;
    }
    work.Error->WorkRefused = true;
    work.Error->LoadSpent = work.Work <= work.FileAllowed;
    work.Error->ScansWalked = work.Scan;
    work.Error->Width = int(info->image_width);
    work.Error->Height = int(info->image_height);
    std::longjmp(work.Error->Jump, 1);
}

void JpegCountScans(j_common_ptr common)
{
    const auto info = reinterpret_cast<j_decompress_ptr>(common);
    auto* work = reinterpret_cast<TJpegWork*>(common->progress);
    if (info->input_scan_number == work->Scan)
        return;
    const qint64 mcus = qint64(info->MCUs_per_row) * info->MCU_rows_in_scan;
    const qint64 blocks = mcus * info->blocks_in_MCU;
    const qint64 restarts = info->restart_interval == 0 ? 0 : mcus / info->restart_interval;
    work->Work += info->arith_code ? blocks * kArithmeticBlockWork + restarts * kArithmeticRestartWork
                                   : blocks * kHuffmanBlockWork + restarts * kHuffmanRestartWork;
    CheckJpegWork(info, *work);
    work->Scan = info->input_scan_number;
}

// The bytes a decode holds for the coefficients of every block: a file of
// several scans is read whole before its first row is given; one of a
// single scan a row of blocks at a time, holding none.
qint64 JpegHeldCoefficientBytes(j_decompress_ptr info)
{
    if (!jpeg_has_multiple_scans(info))
        return 0;
    const auto roundUp = [](qint64 n, qint64 step) { return (n + step - 1) / step * step; };
    qint64 bytes = 0;
    for (int i = 0; i < info->num_components; ++i) {
        const jpeg_component_info& c = info->comp_info[i];
        bytes += roundUp(c.width_in_blocks, c.h_samp_factor) * roundUp(c.height_in_blocks, c.v_samp_factor)
            * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

// The coefficients a file of that many bytes may have a decode hold.
qint64 JpegCoefficientBytesAllowed(qint64 fileBytes)
{
    return std::min(MaxPictureDecodedBytes,
                    std::max(MaxJpegCoefficientBytes, fileBytes * MaxJpegCoefficientBytesPerFileByte));
}

// Reads the header of data into info, made here, and starts work with the
// coefficients the decode would hold; the decode's scans add theirs through
// libjpeg's progress calls. A file whose decode would hold more coefficients
// or do more work than its size allows is refused through error's jump, as
// libjpeg's own errors are.
// A decode for pixels (budgeted) draws from the load's budget where one is
// open; reading a header does no work.
void ReadJpegStart(jpeg_decompress_struct& info, TJpegError& error, const QByteArray& data, TJpegWork& work,
                   bool budgeted = false)
{
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegErrorExit;
    error.Manager.emit_message = JpegSilence;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    const qint64 held = JpegHeldCoefficientBytes(&info);
    if (held > JpegCoefficientBytesAllowed(data.size())) {
        error.CoefficientBytesRefused = held;
        error.Width = int(info.image_width);
        error.Height = int(info.image_height);
        std::longjmp(error.Jump, 1);
    }
    work.Error = &error;
    work.FileAllowed = JpegWorkAllowed(data.size());
    work.Allowed = work.FileAllowed;
    if (budgeted && openJpegBudget != nullptr) {
        work.Earned = 4 * qint64(data.size()) * JpegLoadDecodeWorkPerFileByte;
        openJpegBudget->Earned += work.Earned;
        work.Allowed = std::min(work.Allowed, std::max<qint64>(0, openJpegBudget->Earned - openJpegBudget->Spent));
    }
    work.Work = held / qint64(sizeof(JBLOCK)) * kHeldBlockWork;
    work.Scan = -1;
    CheckJpegWork(&info, work);
    work.Scan = 0;
    work.Manager.progress_monitor = JpegCountScans;
    info.progress = &work.Manager;
}

// The work a decode did goes against the load's budget, if one is open;
// one that failed gives back what its bytes earned.
void SpendJpegWork(const TJpegWork& work, bool decoded)
{
    if (openJpegBudget == nullptr)
        return;
    openJpegBudget->Spent += work.Done;
    if (!decoded)
        openJpegBudget->Earned -= work.Earned;
}

// What is wrong with a JPEG file, in the user's words, from libjpeg's message.
QString JpegReason(const char* message)
{
    const QByteArray fault(message);
    if (fault.contains("Not a JPEG"))
        return QStringLiteral("不是 JPEG 文件");
    if (fault.contains("Empty input") || fault.contains("Premature end"))
        return QStringLiteral("文件不完整");
    if (fault.contains("dimension") || fault.contains("Image too"))
        return QStringLiteral("图片尺寸无效");
    if (fault.contains("Unsupported") || fault.contains("not supported"))
        return QStringLiteral("使用了不支持的编码方式");
    if (fault.contains("emory"))
        return QStringLiteral("内存不足");
    return QStringLiteral("数据损坏");
}

[[noreturn]] void JpegFailure(const QString& reason)
{
    throw EInvalidGraphic(StandardMessage(SInvalidPicture, {QStringLiteral("JPEG"), reason}));
}

[[noreturn]] void JpegFailure(const char* message)
{
    JpegFailure(JpegReason(message));
}

// A decode refused for what the load's other pictures left: the file itself
// may be sound, so it is not remembered as damaged.
class ELoadBudgetSpent : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

// After a failed decode is destroyed: raises the refusal of a file whose
// decode would cost too much, else gives libjpeg's message and false.
bool JpegFailed(const TJpegError& error, qint64 fileBytes, char* message)
{
    const auto megabytes = [](qint64 bytes) { return (bytes + (1 << 20) - 1) >> 20; };
    if (error.WorkRefused && error.LoadSpent)
        throw ELoadBudgetSpent(QStringLiteral("%1 × %2 像素的 JPEG 图片未解码：同一次载入的 JPEG 图片解码已用完限定的工作量")
                                  .arg(error.Width)
                                  .arg(error.Height));
    if (error.WorkRefused) {
        const qint64 kilobytes = (fileBytes + 1023) / 1024;
        if (error.ScansWalked <= 0)
            throw EInvalidGraphic(QStringLiteral("%1 × %2 像素%3的 JPEG 图片，%4 KB 的文件解码过于费时")
                                      .arg(error.Width)
                                      .arg(error.Height)
                                      .arg(error.ScansWalked < 0 ? QStringLiteral("、分多遍扫描") : QString())
                                      .arg(kilobytes));
        throw EInvalidGraphic(QStringLiteral("%1 × %2 像素的 JPEG 图片扫描超过 %3 遍，%4 KB 的文件解码过于费时")
                                  .arg(error.Width)
                                  .arg(error.Height)
                                  .arg(error.ScansWalked)
                                  .arg(kilobytes));
    }
    if (error.CoefficientBytesRefused > 0) {
        // A picture past the limits is said to be too large, as any is.
        CheckPictureSize(error.Width, error.Height);
        throw EInvalidGraphic(
            QStringLiteral("%1 × %2 像素、分多遍扫描的 JPEG 图片解码需要 %3 MB 内存，%4 KB 的文件最多只能用 %5 MB")
                .arg(error.Width)
                .arg(error.Height)
                .arg(megabytes(error.CoefficientBytesRefused))
                .arg((fileBytes + 1023) / 1024)
                .arg(JpegCoefficientBytesAllowed(fileBytes) >> 20));
    }
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", error.Message);
    return false;
}

// The reason comes from the reader in the user's words.
[[noreturn]] void PngFailure(const QString& reason)
{
    throw EInvalidGraphic(StandardMessage(SInvalidPicture, {QStringLiteral("PNG"), reason}));
}

// Reads the header only, giving the size a decode at 1/divisor has; false
// on bad data. Raises EInvalidGraphic for a file whose decode would hold too
// many coefficients, or whose held coefficients alone are too much work.
bool ReadJpegHeader(const QByteArray& data, int& width, int& height, char* message, int divisor = 1)
{
    jpeg_decompress_struct info{};
    TJpegError error{};
    TJpegWork work{};
    if (setjmp(error.Jump)) {
        jpeg_destroy_decompress(&info);
        return JpegFailed(error, data.size(), message);
    }
    ReadJpegStart(info, error, data, work);
    info.scale_num = 1;
    info.scale_denom = unsigned(divisor);
    jpeg_calc_output_dimensions(&info);
    width = int(info.output_width);
    height = int(info.output_height);
    jpeg_destroy_decompress(&info);
    return true;
}

// Decodes at 1/divisor of the size into a 32-bit image that the caller has
// sized from the header, or from the part of the decode at origin; without
// an image the data is only checked. Reading stops after the image's last
// row. Raises EInvalidGraphic for a file whose decode would hold too many
// coefficients or do too much work.
std::atomic<qint64> jpegDecodes{0};

bool DecodeJpeg(const QByteArray& data, int divisor, QImage* image, char* message, QPoint origin = {})
{
    jpegDecodes.fetch_add(1, std::memory_order_relaxed);
    jpeg_decompress_struct info{};
    TJpegError error{};
    TJpegWork work{};
    unsigned char* row = nullptr;
    if (setjmp(error.Jump)) {
        SpendJpegWork(work, false);
        jpeg_destroy_decompress(&info);
        std::free(row);
        return JpegFailed(error, data.size(), message);
    }
    ReadJpegStart(info, error, data, work, true);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = unsigned(divisor);
    jpeg_start_decompress(&info);
    const int channels = info.output_components;
    row = static_cast<unsigned char*>(std::malloc(size_t(info.output_width) * size_t(channels)));
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline) - origin.y();
        if (image != nullptr && y >= image->height())
            break;
        jpeg_read_scanlines(&info, &row, 1);
        if (image == nullptr || y < 0)
            continue;
        auto* out = reinterpret_cast<quint32*>(image->scanLine(y));
        for (int x = 0; x < image->width() && x + origin.x() < int(info.output_width); ++x) {
            const unsigned char* p = row + size_t(x + origin.x()) * channels;
            if (cmyk) {
                // Inverted CMYK as image editors write it.
                const int k = p[3];
                out[x] = qRgb(p[0] * k / 255, p[1] * k / 255, p[2] * k / 255);
            } else if (channels == 3) {
                out[x] = qRgb(p[0], p[1], p[2]);
            } else {
                out[x] = qRgb(p[0], p[0], p[0]);
            }
        }
    }
    // Rows past the part are not read; finishing would ask for them.
    if (info.output_scanline >= info.output_height)
        jpeg_finish_decompress(&info);
    SpendJpegWork(work, true);
    jpeg_destroy_decompress(&info);
    std::free(row);
    return true;
}

bool EncodeJpeg(const QImage& source, int quality, bool grayscale, bool progressive, QByteArray& out, char* message)
{
    jpeg_compress_struct info{};
    TJpegError error{};
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegErrorExit;
    error.Manager.emit_message = JpegSilence;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    unsigned char* row = nullptr;
    if (setjmp(error.Jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", error.Message);
        jpeg_destroy_compress(&info);
        std::free(buffer);
        std::free(row);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(source.width());
    info.image_height = JDIMENSION(source.height());
    // Colour rows go to the encoder as they lie in the picture (blue, green,
    // red and a fourth byte in memory), which the encoder turns into its
    // colour space by the same arithmetic as red, green, blue rows.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "32-bit pixels are read as blue, green, red, unused bytes");
    info.input_components = grayscale ? 1 : 4;
    info.in_color_space = grayscale ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const int width = source.width();
    if (grayscale) {
        row = static_cast<unsigned char*>(std::malloc(size_t(width)));
        while (info.next_scanline < info.image_height) {
            const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(int(info.next_scanline)));
            for (int x = 0; x < width; ++x)
                row[x] = static_cast<unsigned char>(qGray(in[x]));
            jpeg_write_scanlines(&info, &row, 1);
        }
    } else {
        // Rows are handed over in groups, straight from the picture.
        constexpr JDIMENSION kGroup = 16;
        JSAMPROW rows[kGroup];
        while (info.next_scanline < info.image_height) {
            const JDIMENSION first = info.next_scanline;
            const JDIMENSION count = std::min(kGroup, info.image_height - first);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = const_cast<JSAMPROW>(source.constScanLine(int(first + i)));
            jpeg_write_scanlines(&info, rows, count);
        }
    }
    jpeg_finish_compress(&info);
    out = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    jpeg_destroy_compress(&info);
    std::free(buffer);
    std::free(row);
    return true;
}

// The decodes of JPEG and PNG files alive in the process, one per file and
// scale, and the bytes they hold together. The most recently used of them
// are kept a while after their last picture let them go, within
// MaxRetainedDecodesBytes, for the next picture of the same file: the next
// page that prints it, the preview's next drawing of the page.
class TSharedDecodes {
public:
    static TSharedDecodes& Instance()
    {
        static TSharedDecodes* decodes = new TSharedDecodes;
        return *decodes;
    }

    // part: of the picture's pixels, null for the whole.
    std::shared_ptr<const QImage> Find(const QByteArray& data, size_t hash, int divisor, const QRect& part = QRect())
    {
        std::lock_guard guard(mutex_);
        for (auto it = entries_.find(hash); it != entries_.end() && it->first == hash; ++it)
            if (it->second.Divisor == divisor && it->second.Part == part && it->second.Data == data)
                if (std::shared_ptr<const QImage> image = it->second.Image.lock()) {
                    it->second.LastUse = ++uses_;
                    return image;
                }
        return nullptr;
    }

    // Whether a decode of data at any scale is alive: the file decoded then.
    bool Holds(const QByteArray& data, size_t hash)
    {
        std::lock_guard guard(mutex_);
        for (auto it = entries_.find(hash); it != entries_.end() && it->first == hash; ++it)
            if (it->second.Data == data && !it->second.Image.expired())
                return true;
        return false;
    }

    // Whether bytes more can be held within the budget, letting kept
    // decodes go, the least recently used first, to make room.
    bool Fits(qint64 bytes)
    {
        for (;;) {
            std::vector<std::shared_ptr<const QImage>> dropped;
            std::lock_guard guard(mutex_);
            if (held_ + bytes <= MaxDecodedPicturesBytes)
                return true;
            if (!DropOldest(dropped))
                return false;
            // The lock is given back before the decode dropped is freed, as
            // freeing it takes the lock.
        }
    }

    // Shares image as the decode of data at 1/divisor; it counts against the
    // budget until its last holder lets it go.
    std::shared_ptr<const QImage> Add(const QByteArray& data, size_t hash, int divisor, QImage image,
                                      const QRect& part = QRect())
    {
        const qint64 bytes = image.sizeInBytes();
        std::shared_ptr<const QImage> shared(new QImage(std::move(image)), [this, bytes](const QImage* p) {
            delete p;
            std::lock_guard guard(mutex_);
            held_ -= bytes;
        });
        std::vector<std::shared_ptr<const QImage>> dropped;
        std::lock_guard guard(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();)
            it = it->second.Image.expired() ? entries_.erase(it) : std::next(it);
        held_ += bytes;
        entries_.emplace(hash, TEntry{data, divisor, part, shared, shared, ++uses_});
        kept_ += bytes;
        while (kept_ > MaxRetainedDecodesBytes && DropOldest(dropped)) {
        }
        return shared;
    }

private:
    struct TEntry {
        QByteArray Data;
        int Divisor;
        QRect Part;
        std::weak_ptr<const QImage> Image;
        // The cache's own hold on the decode, while it keeps it.
        std::shared_ptr<const QImage> Kept;
        quint64 LastUse;
    };

    // Moves the least recently used kept decode into dropped; false when
    // none is kept. The caller frees dropped after giving the lock back.
    bool DropOldest(std::vector<std::shared_ptr<const QImage>>& dropped)
    {
        TEntry* oldest = nullptr;
        for (auto& [hash, entry] : entries_)
            if (entry.Kept != nullptr && (oldest == nullptr || entry.LastUse < oldest->LastUse))
                oldest = &entry;
        if (oldest == nullptr)
            return false;
        kept_ -= oldest->Kept->sizeInBytes();
        dropped.push_back(std::move(oldest->Kept));
        oldest->Kept = nullptr;
        return true;
    }

    std::mutex mutex_;
    std::multimap<size_t, TEntry> entries_;
    qint64 held_ = 0;
    qint64 kept_ = 0;
    quint64 uses_ = 0;
};

// The files whose decode failed after they were loaded, with the reason:
// damage the load's check does not look for (a PNG's row filters or the
// checksum of its compressed rows). Every decode of such a file is the
// reason in place of its pixels, made without reading the file again.
class TDamagedFiles {
public:
    static TDamagedFiles& Instance()
    {
        static TDamagedFiles* files = new TDamagedFiles;
        return *files;
    }

    bool Find(const QByteArray& data, size_t hash, QString& reason)
    {
        std::lock_guard guard(mutex_);
        for (const TFile& file : files_)
            if (file.Hash == hash && file.Data == data) {
                reason = file.Reason;
                return true;
            }
        return false;
    }

    void Add(const QByteArray& data, size_t hash, const QString& reason)
    {
        std::lock_guard guard(mutex_);
        // The bytes are shared with the pictures; a few files are kept.
        if (files_.size() == 16)
            files_.erase(files_.begin());
        files_.push_back({hash, data, reason});
    }

private:
    struct TFile {
        size_t Hash;
        QByteArray Data;
        QString Reason;
    };
    std::mutex mutex_;
    std::vector<TFile> files_;
};

// What a picture whose data turns out bad only when decoded shows in place of
// its pixels, at the size the decode would have had: the reason, in dark red
// inside a frame, on white.
// The image says what it is in its text, so that whoever draws it can
// place it where the reason can be read.
constexpr char kReasonKey[] = "KelvoraBadPicture";

QImage ReasonImage(QSize size, const QString& reason)
{
    QImage image(std::max(size.width(), 1), std::max(size.height(), 1), QImage::Format_RGB32);
    if (image.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    image.setText(QLatin1String(kReasonKey), reason);
    image.fill(Qt::white);
    const int width = image.width(), height = image.height();
    QPainter painter(&image);
    const int line = std::max(1, std::min(width, height) / 100);
    painter.fillRect(0, 0, width, line, QColor(BadPictureColor));
    painter.fillRect(0, height - line, width, line, QColor(BadPictureColor));
    painter.fillRect(0, 0, line, height, QColor(BadPictureColor));
    painter.fillRect(width - line, 0, line, height, QColor(BadPictureColor));
    painter.setPen(QColor(BadPictureColor));
    QFont font = painter.font();
    font.setPixelSize(std::clamp(std::min(height / 6, width / 20), 6, 2000));
    painter.setFont(font);
    painter.drawText(QRect(line + 2, line + 2, width - 2 * line - 4, height - 2 * line - 4),
                     Qt::AlignCenter | Qt::TextWordWrap, reason);
    return image;
}

// The JPEG and PNG files loaded in the process, checked, by content: a file
// loaded again (the same picture named by every record of a band, copies
// read back from prepared pages) shares the bytes of the first load and is
// not read through again. A file stays known while a picture holds it, and
// the most recently loaded a while after (RecentFiles, RecentFilesBytes),
// for the next record that names it; while known, a file loaded by its name
// is also found by its name and identity, before it is read
// (LoadNamedPicture).
class TCheckedFiles {
public:
    struct TFile {
        QByteArray Data;
        TPixelCoding Coding;
        int Width;
        int Height;
        bool Alpha;
        size_t Hash;
    };

    static TCheckedFiles& Instance()
    {
        static TCheckedFiles* files = new TCheckedFiles;
        return *files;
    }

    std::shared_ptr<const TFile> Find(const QByteArray& data, size_t hash, TPixelCoding coding)
    {
        std::shared_ptr<const TFile> found;
        {
            std::lock_guard guard(mutex_);
            for (auto it = entries_.find(hash); it != entries_.end() && it->first == hash; ++it) {
                std::shared_ptr<const TFile> file = it->second.lock();
                if (file != nullptr && file->Coding == coding && file->Data == data) {
                    found = std::move(file);
                    break;
                }
            }
        }
        if (found != nullptr)
            Keep(found);
        return found;
    }

    std::shared_ptr<const TFile> Add(TFile file)
    {
        auto shared = std::make_shared<const TFile>(std::move(file));
        {
            std::lock_guard guard(mutex_);
            for (auto it = entries_.begin(); it != entries_.end();)
                it = it->second.expired() ? entries_.erase(it) : std::next(it);
            entries_.emplace(shared->Hash, shared);
        }
        Keep(shared);
        return shared;
    }

    // Makes file the most recently loaded, letting the oldest go past the
    // limits; they are freed after the lock is given back.
    void Keep(const std::shared_ptr<const TFile>& file)
    {
        std::vector<std::shared_ptr<const TFile>> dropped;
        std::lock_guard guard(mutex_);
        const auto at = std::find(recent_.begin(), recent_.end(), file);
        if (at != recent_.end()) {
            std::rotate(at, at + 1, recent_.end());
            return;
        }
        recent_.push_back(file);
        recentBytes_ += file->Data.size();
        while (recent_.size() > 1 && (recent_.size() > RecentFiles || recentBytes_ > RecentFilesBytes)) {
            recentBytes_ -= recent_.front()->Data.size();
            dropped.push_back(std::move(recent_.front()));
            recent_.erase(recent_.begin());
        }
    }

private:
    static constexpr size_t RecentFiles = 16;
    static constexpr qint64 RecentFilesBytes = qint64(64) << 20;

    std::mutex mutex_;
    std::multimap<size_t, std::weak_ptr<const TFile>> entries_;
    std::vector<std::shared_ptr<const TFile>> recent_;
    qint64 recentBytes_ = 0;
};

QImage OpaqueOnWhite(const QImage& image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(0xFFFFFFFF);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}

} // namespace

TJpegDecodeBudget::TJpegDecodeBudget()
    : outermost_(openJpegBudget == nullptr)
{
    if (!outermost_)
        return;
    openJpegBudgetState = TOpenJpegBudget{4 * JpegLoadDecodeWork, 0};
    openJpegBudget = &openJpegBudgetState;
}

TJpegDecodeBudget::~TJpegDecodeBudget()
{
    if (outermost_)
        openJpegBudget = nullptr;
}

qint64 JpegDecodesMade()
{
    return jpegDecodes.load(std::memory_order_relaxed);
}

QRect ShownPixels(const TRect& r, int width, int height, const TRect& visible)
{
    const QRect whole(0, 0, width, height);
    if (r.Right <= r.Left || r.Bottom <= r.Top || width <= 0 || height <= 0)
        return whole;
    const qint64 left = std::max(r.Left, visible.Left), top = std::max(r.Top, visible.Top);
    const qint64 right = std::min(r.Right, visible.Right), bottom = std::min(r.Bottom, visible.Bottom);
    if (left >= right || top >= bottom)
        return {};
    if (left == r.Left && top == r.Top && right == r.Right && bottom == r.Bottom)
        return whole;
    const double sx = double(width) / (qint64(r.Right) - r.Left);
    const double sy = double(height) / (qint64(r.Bottom) - r.Top);
    const int x0 = int(std::clamp<double>(std::floor(double(left - r.Left) * sx), 0, width - 1));
    const int y0 = int(std::clamp<double>(std::floor(double(top - r.Top) * sy), 0, height - 1));
    const int x1 = int(std::clamp<double>(std::ceil(double(right - r.Left) * sx), x0 + 1, width));
    const int y1 = int(std::clamp<double>(std::ceil(double(bottom - r.Top) * sy), y0 + 1, height));
    return {x0, y0, x1 - x0, y1 - y0};
}

TRect PartBox(const TRect& r, int width, int height, const QRect& part)
{
    if (part == QRect(0, 0, width, height) || width <= 0 || height <= 0)
        return r;
    const double sx = (double(r.Right) - r.Left) / width;
    const double sy = (double(r.Bottom) - r.Top) / height;
    const auto at = [](int origin, double scale, qint64 pixel) {
        return int(std::clamp(std::round(origin + scale * double(pixel)), -2e9, 2e9));
    };
    return {at(r.Left, sx, part.left()), at(r.Top, sy, part.top()), at(r.Left, sx, qint64(part.right()) + 1),
            at(r.Top, sy, qint64(part.bottom()) + 1)};
}

// --- TEncodedPixels ---------------------------------------------------------

void TEncodedPixels::Load(const QByteArray& data, TPixelCoding coding)
{
    const size_t hash = qHash(data);
    TCheckedFiles& checked = TCheckedFiles::Instance();
    if (std::shared_ptr<const TCheckedFiles::TFile> known = checked.Find(data, hash, coding)) {
        Adopt(std::move(known));
        return;
    }
    // A file decoded before is whole: it is not read through again.
    const bool decoded = TSharedDecodes::Instance().Holds(data, hash);
    int w = 0, h = 0;
    bool alpha = false;
    QImage eighth;
    if (coding == TPixelCoding::pcJpeg) {
        char message[JMSG_LENGTH_MAX] = {};
        if (!ReadJpegHeader(data, w, h, message))
            JpegFailure(message);
        if (w <= 0 || h <= 0)
            JpegFailure(QStringLiteral("图片的宽或高为零"));
        CheckPictureSize(w, h);
        // Check the data whole now, so bad data is reported by the load and
        // not by a later draw; the eighth-size decode reads every block. Of
        // a picture too large to be drawn whole it is what drawing it into
        // any box up to an eighth of its size takes (a designer's, a
        // preview's), so it is kept, within the budget, and not done again.
        if (!decoded) {
            if (ReducedSide(w, 1) * h * 4 > WholePictureBytes
                && TSharedDecodes::Instance().Fits(ReducedSide(w, 8) * ReducedSide(h, 8) * 4)) {
                eighth = QImage(int(ReducedSide(w, 8)), int(ReducedSide(h, 8)), QImage::Format_RGB32);
                if (eighth.isNull())
                    throw EOutOfMemory(QStringLiteral("Out of memory"));
            }
            if (!DecodeJpeg(data, 8, eighth.isNull() ? nullptr : &eighth, message))
                JpegFailure(message);
        }
    } else if (coding == TPixelCoding::pcPng) {
        // A size past the limits is called too large, before libpng
        // refuses it as damaged.
        qint64 declaredWidth = 0, declaredHeight = 0;
        if (DeclaredPngSize(data, declaredWidth, declaredHeight)) {
            CheckPictureSize(declaredWidth, declaredHeight);
            if (declaredWidth == 0 || declaredHeight == 0)
                PngFailure(QStringLiteral("图片的宽或高为零"));
        }
        TPngHeader header;
        QString message;
        if (!ReadPngHeader(data, header, message))
            PngFailure(message);
        CheckPictureSize(header.Width, header.Height);
        // Counting the compressed rows reads each of their codes, inflating
        // them writes each of their bytes: where the pixels far outnumber the
        // file's bytes (a 12-megapixel picture of 69 KB inflates to 48 MB) a
        // file whose chunks and compressed rows are sound is not inflated
        // now. Any other is read through, a row at a time, and a damaged one
        // for what is wrong with it.
        const bool countFirst = qint64(header.Width) * header.Height >= 8 * qint64(data.size());
        if (!decoded && !(countFirst && PngRowsLookWhole(data)) && !DecodePng(data, 1, nullptr, message))
            PngFailure(message);
        w = header.Width;
        h = header.Height;
        alpha = header.Alpha;
    } else {
        throw EInvalidGraphic(QStringLiteral("Unknown picture format"));
    }
    Adopt(checked.Add(TCheckedFiles::TFile{data, coding, w, h, alpha, hash}));
    if (!eighth.isNull()) {
        decoded_ = TSharedDecodes::Instance().Add(data_, hash, 8, std::move(eighth));
        decodedDivisor_ = 8;
    }
}

void TEncodedPixels::LoadFile(const QString& fileName, TPixelCoding coding)
{
    std::shared_ptr<const void> file = LoadNamedPicture(
        fileName, coding == TPixelCoding::pcJpeg ? QStringLiteral("TJPEGImage") : QStringLiteral("TPngImage"),
        [&](const QByteArray& data) {
            Load(data, coding);
            return file_;
        });
    if (file != file_)
        Adopt(file);
    TCheckedFiles::Instance().Keep(std::static_pointer_cast<const TCheckedFiles::TFile>(file));
}

void TEncodedPixels::Adopt(std::shared_ptr<const void> file)
{
    const auto& known = *static_cast<const TCheckedFiles::TFile*>(file.get());
    Take(known.Data, known.Coding, known.Width, known.Height, known.Alpha);
    file_ = std::move(file);
    dataHash_ = known.Hash;
    hashed_ = true;
}

void TEncodedPixels::Take(const QByteArray& data, TPixelCoding coding, int width, int height, bool alpha)
{
    data_ = data;
    coding_ = coding;
    width_ = width;
    height_ = height;
    alpha_ = alpha;
    file_ = nullptr;
    hashed_ = false;
    decoded_ = nullptr;
    decodedDivisor_ = 0;
    part_ = nullptr;
    partDivisor_ = 0;
    partRead_ = QRect();
}

void TEncodedPixels::Clear()
{
    Take(QByteArray(), TPixelCoding::pcNone, 0, 0, false);
}

size_t TEncodedPixels::DataHash() const
{
    if (!hashed_) {
        dataHash_ = qHash(data_);
        hashed_ = true;
    }
    return dataHash_;
}

QImage TEncodedPixels::DecodeAt(int divisor, const QRect& part) const
{
    const QRect read = part.isNull() ? QRect(0, 0, width_, height_) : part;
    const QSize size(int(ReducedSide(read.width(), divisor)), int(ReducedSide(read.height(), divisor)));
    TDamagedFiles& damaged = TDamagedFiles::Instance();
    QString reason;
    if (damaged.Find(data_, DataHash(), reason))
        return ReasonImage(size, reason);
    try {
        return DecodeFile(divisor, part);
    } catch (const ELoadBudgetSpent& e) {
        return ReasonImage(size, e.Message());
    } catch (const EInvalidGraphic& e) {
        damaged.Add(data_, DataHash(), e.Message());
        return ReasonImage(size, e.Message());
    }
}

QImage TEncodedPixels::DecodeFile(int divisor, const QRect& part) const
{
    const QRect read = part.isNull() ? QRect(0, 0, width_, height_) : part;
    if (coding_ == TPixelCoding::pcJpeg) {
        int w = 0, h = 0;
        char message[JMSG_LENGTH_MAX] = {};
        if (!ReadJpegHeader(data_, w, h, message, divisor))
            JpegFailure(message);
        // The part's blocks start on whole blocks of the reduction.
        const QPoint origin(read.left() / divisor, read.top() / divisor);
        QImage image(int(std::min<qint64>(ReducedSide(read.width(), divisor), w - origin.x())),
                     int(std::min<qint64>(ReducedSide(read.height(), divisor), h - origin.y())), QImage::Format_RGB32);
        if (image.isNull())
            throw EOutOfMemory(QStringLiteral("Out of memory"));
        image.fill(0xFFFFFFFF);
        if (!DecodeJpeg(data_, divisor, &image, message, origin))
            JpegFailure(message);
        return image;
    }
    // An opaque picture as such, so drawing it needs no conversion.
    const QImage::Format format = !alpha_                         ? QImage::Format_RGB32
                                : divisor == 1 && part.isNull() ? QImage::Format_ARGB32
                                                                  : QImage::Format_ARGB32_Premultiplied;
    QImage image(int(ReducedSide(read.width(), divisor)), int(ReducedSide(read.height(), divisor)), format);
    if (image.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    QString message;
    if (!DecodePng(data_, divisor, &image, message, part))
        PngFailure(message);
    return image;
}

std::shared_ptr<const QImage> TEncodedPixels::Decoded(qint64 boxWidth, qint64 boxHeight) const
{
    if (Empty())
        return std::make_shared<const QImage>();
    const auto bytes = [&](int divisor) {
        return ReducedSide(width_, divisor) * ReducedSide(height_, divisor) * 4;
    };
    int divisor = 1;
    if (bytes(1) > WholePictureBytes) {
        const qint64 w = boxWidth > 0 ? boxWidth : width_;
        const qint64 h = boxHeight > 0 ? boxHeight : height_;
        while (divisor < 8 && ReducedSide(width_, divisor * 2) >= w && ReducedSide(height_, divisor * 2) >= h)
            divisor *= 2;
    }
    if (decoded_ != nullptr && decodedDivisor_ <= divisor)
        return decoded_;
    TSharedDecodes& shared = TSharedDecodes::Instance();
    if (std::shared_ptr<const QImage> found = shared.Find(data_, DataHash(), divisor)) {
        decoded_ = found;
        decodedDivisor_ = divisor;
        return found;
    }
    // Past the budget a smaller decode serves this drawing and is let go.
    bool keep = shared.Fits(bytes(divisor));
    while (!keep && divisor < 8) {
        divisor *= 2;
        keep = shared.Fits(bytes(divisor));
    }
    QImage image = DecodeAt(divisor);
    if (!keep)
        return std::make_shared<const QImage>(std::move(image));
    decoded_ = shared.Add(data_, DataHash(), divisor, std::move(image));
    decodedDivisor_ = divisor;
    return decoded_;
}

std::shared_ptr<const QImage> TEncodedPixels::DecodedPart(const QRect& part, qint64 boxWidth, qint64 boxHeight,
                                                          QRect& read) const
{
    const QRect whole(0, 0, width_, height_);
    const QRect wanted = part.intersected(whole);
    if (Empty() || wanted.isEmpty()) {
        read = QRect();
        return std::make_shared<const QImage>();
    }
    const int most = coding_ == TPixelCoding::pcJpeg ? 8 : 16;
    int divisor = 1;
    // No block is larger than the part.
    while (divisor < most && divisor * 2 <= std::min(wanted.width(), wanted.height())
           && ReducedSide(wanted.width(), divisor * 2) >= boxWidth
           && ReducedSide(wanted.height(), divisor * 2) >= boxHeight)
        divisor *= 2;
    // The part on whole blocks of a reduction.
    const auto aligned = [&](int d) {
        const int left = wanted.left() - wanted.left() % d, top = wanted.top() - wanted.top() % d;
        return QRect(QPoint(left, top), wanted.bottomRight());
    };
    const auto bytes = [&](int d) {
        const QRect r = aligned(d);
        return ReducedSide(r.width(), d) * ReducedSide(r.height(), d) * 4;
    };
    TSharedDecodes& shared = TSharedDecodes::Instance();
    // The whole picture decoded at that scale or finer serves any part.
    if (decoded_ == nullptr || decodedDivisor_ > divisor)
        if (std::shared_ptr<const QImage> found = shared.Find(data_, DataHash(), divisor)) {
            decoded_ = found;
            decodedDivisor_ = divisor;
        }
    if (decoded_ != nullptr && decodedDivisor_ <= divisor) {
        read = whole;
        return decoded_;
    }
    if (part_ != nullptr && partDivisor_ == divisor && partRead_ == aligned(divisor)) {
        read = partRead_;
        return part_;
    }
    if (std::shared_ptr<const QImage> found = shared.Find(data_, DataHash(), divisor, aligned(divisor))) {
        part_ = found;
        partDivisor_ = divisor;
        partRead_ = read = aligned(divisor);
        return found;
    }
    bool keep = shared.Fits(bytes(divisor));
    while (!keep && divisor < most) {
        divisor *= 2;
        keep = shared.Fits(bytes(divisor));
    }
    read = aligned(divisor);
    QImage image = DecodeAt(divisor, read == whole ? QRect() : read);
    if (!keep)
        return std::make_shared<const QImage>(std::move(image));
    part_ = shared.Add(data_, DataHash(), divisor, std::move(image), read);
    partDivisor_ = divisor;
    partRead_ = read;
    return part_;
}

std::shared_ptr<const QImage> TEncodedPixels::Shown(const TCanvas& canvas, TRect& dest) const
{
    const qint64 boxWidth = std::abs(qint64(dest.Right) - dest.Left);
    const qint64 boxHeight = std::abs(qint64(dest.Bottom) - dest.Top);
    if (Empty() || ReducedSide(width_, 1) * height_ * 4 <= WholePictureBytes)
        return Decoded(boxWidth, boxHeight);
    const QRect part = ShownPixels(dest, width_, height_, canvas.VisibleRect());
    if (part.isEmpty())
        return nullptr;
    if (part == QRect(0, 0, width_, height_))
        return Decoded(boxWidth, boxHeight);
    const TRect box = PartBox(dest, width_, height_, part);
    QRect read;
    std::shared_ptr<const QImage> image = DecodedPart(part, box.Width(), box.Height(), read);
    dest = PartBox(dest, width_, height_, read);
    return image;
}

QImage TEncodedPixels::Whole() const
{
    if (Empty())
        return QImage();
    if (decoded_ != nullptr && decodedDivisor_ == 1)
        return *decoded_;
    TSharedDecodes& shared = TSharedDecodes::Instance();
    if (std::shared_ptr<const QImage> found = shared.Find(data_, DataHash(), 1)) {
        decoded_ = found;
        decodedDivisor_ = 1;
        return *found;
    }
    QImage image = DecodeAt(1);
    if (!shared.Fits(image.sizeInBytes()))
        return image;
    decoded_ = shared.Add(data_, DataHash(), 1, std::move(image));
    decodedDivisor_ = 1;
    return *decoded_;
}

bool DrawsReason(const TGraphic& graphic, const TCanvas& canvas, const TRect& r)
{
    const auto* encoded = dynamic_cast<const TEncodedGraphic*>(&graphic);
    if (encoded == nullptr || encoded->Empty())
        return false;
    TRect dest = r;
    const std::shared_ptr<const QImage> image = encoded->Pixels().Shown(canvas, dest);
    return image != nullptr && !image->text(QLatin1String(kReasonKey)).isEmpty();
}

// --- TEncodedGraphic --------------------------------------------------------

QImage TEncodedGraphic::ToImage() const
{
    return *pixels_.Decoded(0, 0);
}

void TEncodedGraphic::LoadFromStream(TStream& stream)
{
    pixels_.Load(stream.ReadAll(), coding_);
    Changed();
    SetModified(false);
}

void TEncodedGraphic::SaveToStream(TStream& stream) const
{
    stream.WriteBuffer(pixels_.Data());
}

void TEncodedGraphic::LoadFile(const QString& fileName)
{
    pixels_.LoadFile(fileName, coding_);
    Changed();
    SetModified(false);
}

// --- TJPEGImage -------------------------------------------------------------

const TClassInfo& TJPEGImage::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TJPEGImage"), TGraphic::StaticClassInfo(), {});
    return info;
}

void TJPEGImage::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TJPEGImage*>(source)) {
        pixels_ = other->pixels_;
        quality_ = other->quality_;
        grayscale_ = other->grayscale_;
        progressive_ = other->progressive_;
        Changed();
        return;
    }
    if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
        SetImage(graphic->ToImage());
        return;
    }
    TGraphic::Assign(source);
}

void TJPEGImage::SetCompressionQuality(int value)
{
    quality_ = std::clamp(value, 1, 100);
}

void TJPEGImage::SetGrayscale(bool value)
{
    grayscale_ = value;
}

void TJPEGImage::SetProgressiveEncoding(bool value)
{
    progressive_ = value;
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& r) const
{
    if (Empty())
        return;
    TRect dest = r;
    const std::shared_ptr<const QImage> image = pixels_.Shown(canvas, dest);
    if (image != nullptr)
        canvas.StretchBlt(dest, *image, Rect(0, 0, image->width(), image->height()), cmSrcCopy);
}

void TJPEGImage::Encode(const QImage& image)
{
    CheckPictureSize(image.width(), image.height());
    const QImage rgb = image.hasAlphaChannel() ? OpaqueOnWhite(image) : image.convertToFormat(QImage::Format_RGB32);
    QByteArray out;
    char message[JMSG_LENGTH_MAX] = {};
    if (!EncodeJpeg(rgb, quality_, grayscale_, progressive_, out, message))
        JpegFailure(message);
    pixels_.Take(out, TPixelCoding::pcJpeg, rgb.width(), rgb.height(), false);
}

void TJPEGImage::SetImage(const QImage& image)
{
    if (image.isNull()) {
        pixels_.Clear();
    } else {
        Encode(image);
    }
    Changed();
}

void TJPEGImage::ReadData(TStream& stream)
{
    const qint32 size = stream.ReadInt32();
    if (size < 0 || size > stream.Size() - stream.Position())
        JpegFailure(QStringLiteral("数据长度超出范围"));
    TMemoryStream part;
    part.WriteBuffer(stream.ReadBytes(size));
    part.SetPosition(0);
    LoadFromStream(part);
}

void TJPEGImage::WriteData(TStream& stream) const
{
    stream.WriteInt32(qint32(pixels_.Data().size()));
    stream.WriteBuffer(pixels_.Data());
}

// --- PNG --------------------------------------------------------------------

const TClassInfo& TPngImage::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TPngImage"), TGraphic::StaticClassInfo(), {});
    return info;
}

void TPngImage::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TPngImage*>(source)) {
        pixels_ = other->pixels_;
        Changed();
        return;
    }
    if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
        SetImage(graphic->ToImage());
        return;
    }
    TGraphic::Assign(source);
}

void TPngImage::Draw(TCanvas& canvas, const TRect& r) const
{
    if (Empty())
        return;
    TRect dest = r;
    if (const std::shared_ptr<const QImage> image = pixels_.Shown(canvas, dest))
        canvas.DrawAlpha(dest, *image);
}

void TPngImage::SetImage(const QImage& image)
{
    if (image.isNull()) {
        pixels_.Clear();
    } else {
        CheckPictureSize(image.width(), image.height());
        const bool alpha = image.hasAlphaChannel();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "PNG");
        if (!writer.write(image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32)))
            PngFailure(QStringLiteral("无法编码"));
        pixels_.Take(buffer.data(), TPixelCoding::pcPng, image.width(), image.height(), alpha);
    }
    Changed();
}


// --- icons ------------------------------------------------------------------

const TClassInfo& TIcon::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TIcon"), TGraphic::StaticClassInfo(), {});
    return info;
}

void TIcon::Assign(const TPersistent* source)
{
    if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
        const auto* same = dynamic_cast<const TIcon*>(source);
        image_ = graphic->ToImage();
        KeepOriginal(same != nullptr ? same->OriginalBytes() : QByteArray());
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

void TIcon::Draw(TCanvas& canvas, const TRect& r) const
{
    if (!image_.isNull())
        canvas.DrawAlpha(r, image_);
}

void TIcon::SetImage(const QImage& image)
{
    CheckPictureSize(image.width(), image.height());
    image_ = image.convertToFormat(QImage::Format_ARGB32);
    DropOriginal();
    Changed();
}

void TIcon::LoadFromStream(TStream& stream)
{
    const QByteArray bytes = stream.ReadAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    HoldToolkitDecodeCap();
    QImageReader reader(&buffer, "ICO");
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid())
        throw EInvalidGraphic(StandardMessage(SInvalidPicture, {QStringLiteral("ICO"), QStringLiteral("图标目录无效")}));
    CheckPictureSize(size.width(), size.height());
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(StandardMessage(SInvalidPicture, {QStringLiteral("ICO"), QStringLiteral("图像数据损坏")}));
    image_ = std::move(image).convertToFormat(QImage::Format_ARGB32);
    KeepOriginal(bytes);
    Changed();
    SetModified(false);
}

void TIcon::SaveToStream(TStream& stream) const
{
    if (!OriginalBytes().isEmpty()) {
        stream.WriteBuffer(OriginalBytes());
        return;
    }
    if (image_.isNull())
        return;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ICO");
    if (!writer.write(image_))
        throw EInvalidGraphic(QStringLiteral("无法把图片写成 ICO 图标"));
    stream.WriteBuffer(buffer.data());
}

void RegisterRasterGraphics()
{
    RegisterGraphicClass(
        QStringLiteral("TBitmap"), [] { return std::make_unique<TBitmap>(); },
        [](const QByteArray& h) { return h.startsWith("BM"); });
    RegisterGraphicClass(
        QStringLiteral("TJPEGImage"), [] { return std::make_unique<TJPEGImage>(); },
        [](const QByteArray& h) { return h.startsWith("\xFF\xD8"); });
    RegisterGraphicClass(
        QStringLiteral("TPngImage"), [] { return std::make_unique<TPngImage>(); },
        [](const QByteArray& h) { return h.startsWith("\x89PNG\r\n\x1A\n"); });
    RegisterGraphicClass(
        QStringLiteral("TIcon"), [] { return std::make_unique<TIcon>(); },
        // An icon or cursor directory, as the icon reader takes both.
        [](const QByteArray& h) {
            return h.size() >= 4 && h[0] == 0 && h[1] == 0 && (h[2] == 1 || h[2] == 2) && h[3] == 0;
        });
    TPicture::RegisterFileFormat(QStringLiteral("bmp"), QStringLiteral("Bitmaps"), QStringLiteral("TBitmap"));
    TPicture::RegisterFileFormat(QStringLiteral("jpg"), QStringLiteral("JPEG Image File"),
                                 QStringLiteral("TJPEGImage"));
    TPicture::RegisterFileFormat(QStringLiteral("jpeg"), QStringLiteral("JPEG Image File"),
                                 QStringLiteral("TJPEGImage"));
    TPicture::RegisterFileFormat(QStringLiteral("png"), QStringLiteral("Portable Network Graphics"),
                                 QStringLiteral("TPngImage"));
    TPicture::RegisterFileFormat(QStringLiteral("ico"), QStringLiteral("Icons"), QStringLiteral("TIcon"));
}

} // namespace platform
