/*
 * Writes the prepared pages of a report as a PDF 1.5 file, object by object, into the export
 * target. Start opens the target, derives the encryption keys and reserves object 1 for the page
 * tree; between StartPage and FinishPage the views append drawing operators to content_, while
 * pictures go to the file at once. Finish writes what needs the whole document: fonts with their
 * glyphs, page tree, information, outline, links, catalog and cross-reference table. Bytes must go
 * through Write, because position_ supplies the offsets in xref_. A finished page may wait in
 * pending_ while a second thread compresses it, and it is written before other bytes follow. Text
 * is placed from the layout's measurements at 600 pixels per inch, and the glyphs used are
 * gathered per font in fonts_.
 */
#include "vizadivive/exports/pdf_export.h"

#include "platform/runtime/down_cast.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/graphics/font_resolver.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/zlib_streams.h"
#include "vizadivive/exports/crypto.h"
#include "vizadivive/exports/export_filter_support.h"
#include "vizadivive/exports/pdf_archive.h"
#include "vizadivive/exports/pdf_shaping.h"
#include "vizadivive/exports/truetype_collection.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/texts/draw_text.h"
#include "vizadivive/model/components/frame.h"
#include "vizadivive/model/components/hyperlink.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/model/components/views.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <tuple>

namespace vizadivive {

namespace {

const QByteArray kEol = "\r\n";
// The text layout measures at 600 pixels per inch.
constexpr double kLayoutPerPoint = 600.0 / 72;
// That is 6.25 layout pixels for one report pixel: a line measured as 625 is 100 report pixels
// wide, or 75 points.
constexpr double kLayoutPerPixel = 600.0 / 96;

// Numbers with two decimals, as content streams hold millions of them:
// formatted by hand from the value in hundredths, into text that ends at end.
char* FormatNum(double value, char* end)
{
    // Rounded half away from zero, as std::round does: the fraction left by
    // truncating is exact below 2^53.
    const double x = value * 100;
    // Stays 0 for a value too large for the conversion below. For -0.125, x is -12.5, truncation
    // gives -12, the fraction of -0.5 takes it to -13, and the text is "-0.13". A value such as
    // -0.001 ends at 0 and so gets no minus sign.
    qint64 n = 0;
    if (std::abs(x) < 1e15) {
        n = qint64(x);
        const double fraction = x - double(n);
        n += fraction >= 0.5 ? 1 : (fraction <= -0.5 ? -1 : 0);
        // Rounding can lift n to the bound itself, which then counts as too large as well. Num and
        // PutNum clamp to 1e12 first, so their hundredths stay at 1e14 or less.
        if (n >= qint64(1e15) || n <= -qint64(1e15))
            n = 0;
    }
    // Two digits at a time from a table of "00" to "99".
    static constexpr auto pairs = [] {
        std::array<char, 200> table{};
        for (int i = 0; i < 100; ++i) {
            table[size_t(2 * i)] = char('0' + i / 10);
            table[size_t(2 * i + 1)] = char('0' + i % 10);
        }
        return table;
    }();
    // The text grows backwards from end. For 1234.56 the value n is 123456: "56" goes in first,
    // then the point, then "34" from the loop and "12" from the last step.
    char* p = end;
    const bool negative = n < 0;
    quint64 u = quint64(negative ? -n : n);
    p -= 2;
    std::memcpy(p, &pairs[size_t(2 * (u % 100))], 2);
    *--p = '.';
    u /= 100;
    while (u >= 100) {
        p -= 2;
        std::memcpy(p, &pairs[size_t(2 * (u % 100))], 2);
        u /= 100;
    }
    // The leading part has one or two digits left. Taking a pair from the table for a single digit
    // would give a leading zero; a value of 5 hundredths ends here with u at 0 and becomes "0.05".
    if (u >= 10) {
        p -= 2;
        std::memcpy(p, &pairs[size_t(2 * u)], 2);
    } else {
        *--p = char('0' + u);
    }
    if (negative)
        *--p = '-';
    return p;
}

// Readers take numbers far beyond any page, but not infinities nor hundreds
// of digits: a value past this limit is written as the limit, which lies as
// far off every page as the value did.
constexpr double kMaxNumber = 1e12;

QByteArray Num(double value)
{
    // Written as a negated comparison so that NaN enters the branch too: it becomes 0, while
    // infinities and huge values become the limit with their sign. The longest text is then
    // "-1000000000000.00", 17 characters, which fits the 24 below.
    if (!(std::abs(value) < kMaxNumber))
        value = value == value ? std::copysign(kMaxNumber, value) : 0;
    char text[24];
    const char* p = FormatNum(value, text + sizeof text);
    return QByteArray(p, text + sizeof text - p);
}

// Appends the value.
void PutNum(TfrxPdfBuffer& out, double value)
{
    // The same clamp as in Num; it keeps the text within 17 characters, on which the copy of a
    // fixed 24 bytes below relies.
    if (!(std::abs(value) < kMaxNumber))
        value = value == value ? std::copysign(kMaxNumber, value) : 0;
    // Formatted at the middle of twice the room, so a fixed-size copy from
    // its start stays inside.
    char text[48];
    char* end = text + 24;
    const char* p = FormatNum(value, end);
    char* at = out.Room(24);
    std::memcpy(at, p, 24);
    // The end passed here is that of the number, not of the 24 copied bytes, so what was copied
    // behind the number does not count.
    out.Commit(at + (end - p));
}

// Appends each value and a blank.
void PutNums(TfrxPdfBuffer& out, std::initializer_list<double> values)
{
    // The blank after the last value is wanted too: callers append an operator such as "re" or
    // "Td" straight after it.
    for (const double value : values) {
        PutNum(out, value);
        out += ' ';
    }
}

// Halves go to the even neighbour, as the default rounding mode does.
int Rnd(double value)
{
    // NaN gives 0, and the clamp keeps the conversion to int defined for huge values. 2.5 becomes
    // 2 and 3.5 becomes 4.
    if (!(value == value))
        return 0;
    return int(std::nearbyint(std::clamp(value, -1e9, 1e9)));
}

void PutInt(TfrxPdfBuffer& out, int value)
{
    // The longest int, "-2147483648", has 11 characters, so to_chars cannot run out of room.
    char* at = out.Room(12);
    out.Commit(std::to_chars(at, at + 12, value).ptr);
}

// Writes the low 16 bits as four digits and ignores higher ones: 31 gives "001F".
void AppendHex4(QByteArray& out, uint value)
{
    static const char digits[] = "0123456789ABCDEF";
    const char text[4] = {digits[(value >> 12) & 15], digits[(value >> 8) & 15], digits[(value >> 4) & 15],
                          digits[value & 15]};
    out.append(text, 4);
}

// The same digits written straight into the content buffer, without a temporary, as this runs once
// for each glyph shown.
void AppendHex4(TfrxPdfBuffer& out, uint value)
{
    static const char digits[] = "0123456789ABCDEF";
    char* p = out.Room(4);
    p[0] = digits[(value >> 12) & 15];
    p[1] = digits[(value >> 8) & 15];
    p[2] = digits[(value >> 4) & 15];
    p[3] = digits[value & 15];
    out.Commit(p + 4);
}

QByteArray Hex4(uint value)
{
    QByteArray out;
    AppendHex4(out, value);
    return out;
}

// A name token: delimiters, "#" and bytes outside the printable range as #xx.
QByteArray PdfName(const QString& text)
{
    QByteArray out;
    // Works on UTF-8 bytes, so a character outside ASCII is escaped byte by byte: "A B" becomes
    // "A#20B" and "é" becomes "#C3#A9".
    for (const char c : text.toUtf8()) {
        const uchar b = uchar(c);
        if (b <= 32 || b >= 127 || QByteArray("#()<>[]{}/%").contains(c))
            out += '#' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

// No colour counts as white here. A caller that must leave an area unpainted has to test for
// clNone itself, as the drawing methods do.
quint32 Rgb(quint32 color)
{
    return platform::ColorToRgb(platform::TColor(color == quint32(platform::clNone) ? platform::clWhite : color));
}

// Whether a view can be placed on a page: its position, size and frame are
// numbers, and its edges lie within a distance of the page that its
// coordinates, scaled for pictures and shifted by margins, stay well inside
// what readers take. A text far wider than its page still prints the part
// on the page.
bool Placeable(const TfrxView& v, double left, double top)
{
    constexpr double reach = 1e10;
    // NaN fails the comparison as infinities do, so both are refused. The far edges are tested
    // apart because two accepted values can add up to one out of reach. Positions within 1e10
    // pixels stay well below kMaxNumber in points, so Num does not move them.
    const auto near = [](double value) { return std::abs(value) < reach; };
    return near(left) && near(top) && near(v.Width()) && near(v.Height()) && near(left + v.Width())
        && near(top + v.Height()) && near(v.Frame()->Width());
}

// The characters a line shows: control characters give no glyph, a tab is a
// blank and a lone surrogate is the replacement character.
void CodePoints(const QString& text, std::vector<char32_t>& out)
{
    out.clear();
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        char32_t cp = c.unicode();
        // A valid pair becomes one code point, D83D DE00 for instance U+1F600, and the index skips
        // its second half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
        } else if (c.isSurrogate()) {
            cp = 0xFFFD;
        } else if (cp == '\t') {
            cp = ' ';
        }
        // Drops control characters below U+0020 and from U+007F to U+009F. The tab was turned into
        // a blank above, or it would be lost here.
        if (cp < 32 || (cp >= 0x7F && cp < 0xA0))
            continue;
        out.push_back(cp);
    }
}

// Literal-string escapes: every other byte, control bytes included, stays.
QByteArray EscapeLiteral(const QByteArray& data)
{
    QByteArray out;
    out.reserve(data.size() + 8);
    for (const char c : data) {
        // A reader turns a raw carriage return inside a literal string into a line feed. Encrypted
        // strings may hold such bytes, and one changed byte would spoil them, so both line end
        // characters are escaped.
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '(' || c == ')' || c == '\\')
            out += '\\' + QByteArray(1, c);
        else
            out += c;
    }
    return out;
}

// Fills up short passwords in PadPassword and, hashed with the file id, is the plain text behind
// uPass_. Readers repeat both calculations with the same bytes, so a changed byte would give keys
// they cannot reproduce.
const uint8_t kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                              0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                              0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// The result has 32 bytes: a password of 5 bytes is followed by the first 27 padding bytes, an
// empty one is the padding alone, and a longer one is cut. The cut comes first, so the count of
// padding bytes cannot go below zero.
QByteArray PadPassword(const QByteArray& password)
{
    QByteArray out = password.left(32);
    out += QByteArray(reinterpret_cast<const char*>(kPadding), 32 - out.size());
    return out;
}

// Returns the 16 raw bytes, which serve as keys, unlike MD5String, whose hexadecimal text is used
// for the file id.
QByteArray Md5(const QByteArray& data)
{
    QByteArray digest(16, '\0');
    MD5Buffer(data.constData(), data.size(), reinterpret_cast<uint8_t*>(digest.data()));
    return digest;
}

// The cipher starts afresh on each call, as its key stream must not run on from one string to the
// next. The output is as long as the input, and running it again with the same key restores the
// data.
QByteArray Rc4(const QByteArray& key, const QByteArray& data)
{
    TfrxRC4 rc4;
    rc4.Start(reinterpret_cast<const uint8_t*>(key.constData()), int(key.size()));
    QByteArray out(data.size(), '\0');
    rc4.Crypt(reinterpret_cast<const uint8_t*>(data.constData()), reinterpret_cast<uint8_t*>(out.data()), data.size());
    return out;
}

// The revision-3 passes: the data under the key, then under the key with
// every byte XOR-ed with 1 to 19.
QByteArray Rc4Passes(const QByteArray& key, QByteArray data)
{
    // Twenty passes in a row, each on the result of the one before. With i at 0 the XOR changes
    // nothing, so the first pass uses the key as given.
    for (int i = 0; i <= 19; ++i) {
        QByteArray k = key;
        for (char& b : k)
            b = char(uchar(b) ^ i);
        data = Rc4(k, data);
    }
    return data;
}

// Overwrites the bytes before letting go of them. An array that shares its data detaches first, so
// another holder keeps its own: wiping the local owner password in PrepareKeys leaves the
// OwnerPassword option intact.
void Wipe(QByteArray& bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

// Works on UTF-16 units, so a character beyond U+FFFF gives eight digits, its two surrogates in
// order; U+1F600 is "D83DDE00".
QByteArray Utf16Hex(const QString& text)
{
    QByteArray out;
    for (const QChar u : text)
        out += Hex4(u.unicode());
    return out;
}

} // namespace

// Compresses one page's content stream at a time on a thread of its own
// while the next page is laid out. It is the same compression as on the
// caller's thread, so the file's bytes do not change.
class TfrxPdfDeflater {
public:
    // A job passes from queued_ (set by Submit) to working_ (set by Run) and back to neither, when
    // its result is ready. The mutex guards these flags, and one condition variable serves both
    // directions, so the waits test their own condition. There is room for one job at a time:
    // Submit and Take wait until neither flag is set.
    TfrxPdfDeflater() : thread_([this] { Run(); }) {}
    // A job being compressed is finished before the thread ends; one merely queued is dropped, as
    // Run looks at stop_ first. The flag is set under the lock, so the thread cannot miss the
    // wake-up between its test and its wait. Without the join, destroying a running std::thread
    // would end the program.
    ~TfrxPdfDeflater()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // The thread holds this object's address, so the object can be neither copied nor moved.
    TfrxPdfDeflater(const TfrxPdfDeflater&) = delete;
    TfrxPdfDeflater& operator=(const TfrxPdfDeflater&) = delete;

    // Takes the buffer's bytes to compress and leaves in their place the
    // room of the buffer compressed before, empty.
    void Submit(TfrxPdfBuffer& buffer)
    {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Run reads input_ without the lock while it compresses. Waiting for both flags keeps
            // the buffer from being exchanged under it.
            wake_.wait(lock, [this] { return !queued_ && !working_; });
            // Forgets the failure of an earlier job that was not fetched, so it is not blamed on
            // the new one.
            error_ = nullptr;
            input_.Swap(buffer);
            buffer.Clear();
            queued_ = true;
        }
        wake_.notify_all();
    }
    // Waits for the bytes submitted last; a failure to compress is raised here.
    QByteArray Take()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return !queued_ && !working_; });
        // The stored error is taken out as it is raised, so a second call does not raise it again.
        // With nothing submitted the call returns at once with an empty array.
        if (error_ != nullptr)
            std::rethrow_exception(std::exchange(error_, nullptr));
        return std::exchange(output_, QByteArray());
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return queued_ || stop_; });
            if (stop_)
                return;
            queued_ = false;
            working_ = true;
            // Compression runs unlocked, as holding the mutex would serve nobody: working_ already
            // keeps Submit away from input_.
            lock.unlock();
            QByteArray packed;
            std::exception_ptr error;
            try {
                packed = platform::ZlibDeflate(input_.View(), platform::ZlibLevels[1]);
            } catch (...) {
                // An exception that left the thread's function would end the program, so it is
                // kept and handed to Take.
                error = std::current_exception();
            }
            lock.lock();
            // The result and the error are stored under the lock before working_ falls, so a
            // waiting Take that sees the flag down also sees them.
            output_ = std::move(packed);
            error_ = error;
            working_ = false;
            wake_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    TfrxPdfBuffer input_;
    QByteArray output_;
    std::exception_ptr error_;
    bool queued_ = false;
    bool working_ = false;
    bool stop_ = false;
    std::thread thread_; // last, so it starts once the rest is made
};

// One face used by the document: the glyphs it showed, the characters each
// stands for, and the face's bytes, which Finish cuts to a subset.
class TfrxPDFFont {
public:
    // Does not raise for an unusable face but fills Problem, which FontFor reads to accept or
    // refuse it. Problem is what counts, not Face(): when an outline check raises, face_ is
    // already set although the face was found unfit.
    TfrxPDFFont(QString file, QByteArray data, int index) : File(std::move(file)), Data(std::move(data)), Index(index)
    {
        try {
            collection_.Initialize(Data);
            face_ = collection_.LoadFace(0);
            if (face_ != nullptr && platform::IsCollectionFaceData(Data))
                face_->LayOutInDirectoryOrder();
            if (face_ != nullptr)
                face_->CheckOutlines();
        } catch (const platform::Exception& e) {
            Problem = e.Message();
        }
        if (face_ == nullptr && Problem.isEmpty())
            Problem = QStringLiteral("no TrueType outlines");
    }

    // Records that a glyph stands for these characters (the first text wins;
    // a later glyph of a cluster has none).
    void Use(uint16_t glyph, const QString& text)
    {
        // A glyph first met as a later part of a cluster has an empty text; a use with a text then
        // fills it in. Once there is a text, further uses change nothing.
        const auto [at, added] = used_.try_emplace(glyph, text);
        if (!added && at->second.isEmpty())
            at->second = text;
    }
    // Advance in thousandths of the em.
    int Width(uint16_t glyph) const { return face_ != nullptr ? face_->AdvanceWidth(glyph) : 0; }
    TrueTypeFont* Face() const { return face_; }
    TrueTypeCollection& Collection() { return collection_; }
    const std::map<uint16_t, QString>& Used() const { return used_; }

    QString File;
    QByteArray Data;
    int Index;
    QString Problem;
    QByteArray Name; // "/F" + index
    // Object number of the font dictionary, 0 until FinishPage reserves one. Pages name it from
    // then on, and WriteFont fills that object at the end.
    int Reference = 0;

private:
    TrueTypeCollection collection_;
    TrueTypeFont* face_ = nullptr;
    // Ordered by glyph id, so the lists built from it in WriteFont come out in a fixed order.
    std::map<uint16_t, QString> used_;
};

// Glyph slots of one sized font: characters up to U+FFFF by direct index, the rest in a hash map.
// The shared pointer keeps the font alive because glyphCaches_ is keyed by its address; were the
// font freed, another could take the same address and find the wrong slots.
struct TfrxPDFExport::GlyphCache {
    std::shared_ptr<const platform::TSizedFont> Sized;
    std::vector<GlyphSlot> Basic = std::vector<GlyphSlot>(0x10000);
    std::unordered_map<char32_t, GlyphSlot> Astral;
};

const platform::TClassInfo& TfrxPDFExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxPDFExport>;
    using F = TfrxPDFExport;
    // Built once, at the first call. The two passwords are kept as bytes and pass through Latin-1
    // on the way in and out, so characters outside Latin-1 do not survive.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxPDFExport"), TfrxCustomExportFilter::StaticClassInfo(),
        {
            P::Bool(
                "Compressed", [](const F& f) { return f.Compressed; }, [](F& f, bool v) { f.Compressed = v; })
                .Default(true),
            P::Bool(
                "EmbeddedFonts", [](const F& f) { return f.EmbeddedFonts; }, [](F& f, bool v) { f.EmbeddedFonts = v; })
                .Default(false),
            P::Bool(
                "EmbedFontsIfProtected", [](const F& f) { return f.EmbedFontsIfProtected; },
                [](F& f, bool v) { f.EmbedFontsIfProtected = v; })
                .Default(true),
            P::Bool(
                "OpenAfterExport", [](const F& f) { return f.OpenAfterExport; },
                [](F& f, bool v) { f.OpenAfterExport = v; })
                .Default(false),
            P::Bool(
                "PrintOptimized", [](const F& f) { return f.PrintOptimized; },
                [](F& f, bool v) { f.PrintOptimized = v; })
                .Default(false),
            P::Bool(
                "Outline", [](const F& f) { return f.Outline; }, [](F& f, bool v) { f.Outline = v; })
                .Default(false),
            P::Bool(
                "Background", [](const F& f) { return f.Background; }, [](F& f, bool v) { f.Background = v; })
                .Default(false),
            P::Bool(
                "HTMLTags", [](const F& f) { return f.HTMLTags; }, [](F& f, bool v) { f.HTMLTags = v; })
                .Default(true),
            P::Bool(
                "OverwritePrompt", [](const F& f) { return f.OverwritePrompt; },
                [](F& f, bool v) { f.OverwritePrompt = v; })
                .Default(true),
            P::Integer(
                "Quality", [](const F& f) { return f.Quality; }, [](F& f, int v) { f.Quality = v; })
                .Default(95),
            P::Bool(
                "Transparency", [](const F& f) { return f.Transparency; }, [](F& f, bool v) { f.Transparency = v; })
                .Default(false),
            P::String(
                "Title", [](const F& f) { return f.Title; }, [](F& f, const QString& v) { f.Title = v; }),
            P::String(
                "Author", [](const F& f) { return f.Author; }, [](F& f, const QString& v) { f.Author = v; }),
            P::String(
                "Subject", [](const F& f) { return f.Subject; }, [](F& f, const QString& v) { f.Subject = v; }),
            P::String(
                "Keywords", [](const F& f) { return f.Keywords; }, [](F& f, const QString& v) { f.Keywords = v; }),
            P::String(
                "Creator", [](const F& f) { return f.Creator; }, [](F& f, const QString& v) { f.Creator = v; }),
            P::String(
                "Producer", [](const F& f) { return f.Producer; }, [](F& f, const QString& v) { f.Producer = v; }),
            P::String(
                "UserPassword", [](const F& f) { return QString::fromLatin1(f.UserPassword); },
                [](F& f, const QString& v) { f.UserPassword = v.toLatin1(); }),
            P::String(
                "OwnerPassword", [](const F& f) { return QString::fromLatin1(f.OwnerPassword); },
                [](F& f, const QString& v) { f.OwnerPassword = v.toLatin1(); }),
            P::Bool(
                "HideToolbar", [](const F& f) { return f.HideToolbar; }, [](F& f, bool v) { f.HideToolbar = v; })
                .Default(false),
            P::Bool(
                "HideMenubar", [](const F& f) { return f.HideMenubar; }, [](F& f, bool v) { f.HideMenubar = v; })
                .Default(false),
            P::Bool(
                "HideWindowUI", [](const F& f) { return f.HideWindowUI; }, [](F& f, bool v) { f.HideWindowUI = v; })
                .Default(false),
            P::Bool(
                "FitWindow", [](const F& f) { return f.FitWindow; }, [](F& f, bool v) { f.FitWindow = v; })
                .Default(false),
            P::Bool(
                "CenterWindow", [](const F& f) { return f.CenterWindow; }, [](F& f, bool v) { f.CenterWindow = v; })
                .Default(false),
            P::Bool(
                "PrintScaling", [](const F& f) { return f.PrintScaling; }, [](F& f, bool v) { f.PrintScaling = v; })
                .Default(false),
            P::Bool(
                "PdfA", [](const F& f) { return f.PdfA; }, [](F& f, bool v) { f.PdfA = v; })
                .Default(false),
        });
    return info;
}

TfrxPDFExport::TfrxPDFExport(platform::TComponent* owner) : TfrxCustomExportFilter(owner)
{
    SetDefaults();
}

TfrxPDFExport::TfrxPDFExport(Unregistered tag) : TfrxCustomExportFilter(tag)
{
    SetDefaults();
}

std::unique_ptr<TfrxPDFExport> TfrxPDFExport::CreateNoRegister()
{
    return std::unique_ptr<TfrxPDFExport>(new TfrxPDFExport(Unregistered{}));
}

// Defined here because the glyph cache, font and deflater types that the members own are complete
// in this file.
TfrxPDFExport::~TfrxPDFExport() = default;

void TfrxPDFExport::SetDefaults()
{
    FilterDesc = frxResources().Get(QStringLiteral("8707"));
    DefaultExt = frxResources().Get(QStringLiteral("8708"));
}

QString TfrxPDFExport::GetDescription() const
{
    return frxResources().Get(QStringLiteral("PDFexport"));
}

int TfrxPDFExport::ShowModal()
{
    auto* report = dynamic_cast<TfrxReport*>(Report);
    // Filled in before the test for a stream, so an export without a dialog gets the report's name
    // as title too.
    if (Title.isEmpty() && report != nullptr)
        Title = report->ReportOptions()->Name();
    // With a stream given by the caller there is no file to choose, so the options are used as
    // they stand.
    if (Stream != nullptr)
        return mrOk;
    // Replaces whatever was set before with the preview's setting; the dialog then offers the
    // outline just when this is true.
    Outline = report == nullptr || report->PreviewOptions()->OutlineVisible;
    if (SlaveExport)
        OpenAfterExport = false;
    TfrxPDFExportDialog dialog(*this);
    return dialog.Execute();
}

void TfrxPDFExport::Note(const QString& text)
{
    // Compares whole messages, so a problem met on a thousand views with the same text is reported
    // once per export. Reporting does not stop the export; without a report the message is just
    // remembered.
    if (noted_.contains(text))
        return;
    noted_.append(text);
    if (auto* report = dynamic_cast<TfrxReportBase*>(Report))
        report->Errors().append(text);
}

// Called by Start, to drop what an unfinished export left, and by Finish on success and on
// failure. The page selection is not touched here; Start sets it again.
void TfrxPDFExport::ClearDocument()
{
    Wipe(encKey_);
    Wipe(oPass_);
    Wipe(uPass_);
    protection_ = false;
    position_ = 0;
    xref_.clear();
    content_.Clear();
    pageAnnots_.clear();
    pageXObjects_.clear();
    pictureCount_ = 0;
    pageObjects_.clear();
    pageHeights_.clear();
    writtenPage_.clear();
    if (pending_.Active) {
        // A failed export: the page is dropped once its compression ends.
        pending_ = {};
        // The waiting page is given up, but its compression may still run or may have failed. Take
        // waits for it, and its error no longer matters.
        try {
            deflater_->Take();
        } catch (...) {
        }
    }
    deflater_.reset(); // its thread lives for one export
    // The glyph slots hold indexes into fonts_, and sizedGlyphs_ points into glyphCaches_, so
    // these have to be emptied together. Keeping one of them would make the next export use fonts
    // that no longer exist.
    fonts_.clear();
    fontIndex_.clear();
    glyphCaches_.clear();
    sized_.reset();
    sizedGlyphs_ = nullptr;
    sizedName_.clear();
    sizedEm_ = 0;
    annots_.clear();
    noted_.clear();
}

bool TfrxPDFExport::Start()
{
    if (!target_.Open(*this, true))
        return false;
    ClearDocument();
    pageCount_ = 0;
    selectedPages_.clear();
    if (auto* report = dynamic_cast<TfrxReport*>(Report))
        if (TfrxCustomPreviewPages* pages = report->PreviewPages()) {
            pageCount_ = pages->Count();
            QStringList list;
            frxParsePageNumbers(PageNumbers, list, pageCount_);
            // Page numbers count from 1, page indexes from 0. An empty set means that the whole
            // report is exported, as PageWillBeWritten reads it.
            for (const QString& p : list)
                selectedPages_.insert(p.toInt() - 1);
        }
    // 32 hexadecimal digits from a new UUID. It must be there before PrepareKeys, which mixes it
    // into the key; the same id goes into the trailer, where readers take it from to derive the
    // key again.
    fileId_ = MD5String(QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toLatin1()).toLatin1();
    // PDF/A does not allow encryption, so passwords have no effect on an archival file.
    protection_ = !PdfA && (!OwnerPassword.isEmpty() || !UserPassword.isEmpty());
    if (protection_)
        PrepareKeys();
    Write("%PDF-1.5\r\n");
    // A comment line of bytes above 127, by which transfer tools recognise the file as binary.
    Write(QByteArray("\x25\xE2\xE3\xCF\xD3\r\n"));
    // Takes number 1 for the page tree, which Finish writes once the pages are known. The pages
    // name "1 0 R" as their parent, so no other object may be reserved before this.
    NewObject();
    return true;
}

// --- the file ---

void TfrxPDFExport::Write(const QByteArray& bytes)
{
    // FlushPage lowers pending_.Active before it writes, so its own calls of Write do not come
    // back here. position_ must count each byte sent, or the offsets in the cross-reference table
    // would be wrong.
    if (pending_.Active)
        FlushPage();
    target_.Stream().WriteBuffer(bytes);
    position_ += bytes.size();
}

int TfrxPDFExport::NewObject()
{
    // The first call in FinishPage thus writes the page before it, which leaves pending_ and the
    // deflater free for the new one.
    if (pending_.Active)
        FlushPage();
    // The number is the place in xref_ counted from 1. The offset stored now is provisional;
    // BeginObject replaces it, so a reserved number has to be begun before Finish writes the
    // table.
    xref_.push_back(position_);
    return int(xref_.size());
}

void TfrxPDFExport::BeginObject(int number)
{
    // Comes before the two lines below because flushing writes objects of its own, which move
    // position_ and change currentObject_.
    if (pending_.Active)
        FlushPage();
    // Strings and streams are encrypted with a key that depends on this number, so TextString and
    // WriteStreamBytes must run after their object was begun.
    currentObject_ = number;
    xref_[size_t(number - 1)] = position_;
    Write(QByteArray::number(number) + " 0 obj\r\n");
}

qint32 TfrxPDFExport::EncBits() const
{
    // Form filling, assembly and high-quality printing follow annotating,
    // modifying and printing; extraction for accessibility stays allowed.
    quint32 bits = 0xFFFFFFFCu;
    if (!(ProtectionFlags & ePrint))
        bits &= ~(4u | 2048u);
    if (!(ProtectionFlags & eModify))
        bits &= ~(8u | 1024u);
    if (!(ProtectionFlags & eCopy))
        bits &= ~16u;
    if (!(ProtectionFlags & eAnnot))
        bits &= ~(32u | 256u);
    // Signed, as the /P entry is a signed 32-bit number: with the four flags set it is -4, with
    // none of them -3392.
    return qint32(bits);
}

void TfrxPDFExport::PrepareKeys()
{
    // Without an owner password nobody may lift the restrictions: a random
    // one, never written anywhere, takes its place.
    QByteArray owner = OwnerPassword;
    if (owner.isEmpty()) {
        owner = QByteArray(32, '\0');
        for (char& b : owner)
            b = char(QRandomGenerator::system()->bounded(256));
    }
    // From here the order is fixed: the owner entry first, as the file key is hashed from it, then
    // the file key, then the user entry, which is made with the file key.
    QByteArray ownerKey = Md5(PadPassword(owner));
    for (int i = 0; i < 50; ++i)
        ownerKey = Md5(ownerKey);
    oPass_ = Rc4Passes(ownerKey, PadPassword(UserPassword));
    Wipe(ownerKey);
    Wipe(owner);

    const QByteArray id = QByteArray::fromHex(fileId_);
    const qint32 p = EncBits();
    // The hash input is the padded user password, the owner entry, the permissions with the low
    // byte first (-4 gives FC FF FF FF) and the 16 raw bytes of the file id. As the permissions
    // are part of it, Finish must write the same EncBits value, or the password would no longer
    // open the file.
    QByteArray input = PadPassword(UserPassword) + oPass_;
    for (int i = 0; i < 4; ++i)
        input += char((quint32(p) >> (8 * i)) & 0xFF);
    input += id;
    encKey_ = Md5(input);
    Wipe(input);
    for (int i = 0; i < 50; ++i)
        encKey_ = Md5(encKey_);
    // The calculation yields 16 bytes; the zeros fill the entry up to the 32 bytes it must have.
    uPass_ =
        Rc4Passes(encKey_, Md5(QByteArray(reinterpret_cast<const char*>(kPadding), 32) + id)) + QByteArray(16, '\0');
}

// Derives a key for one object from the file key, the low three bytes of the object number and two
// zero bytes for generation 0. Object 300 appends 2C 01 00 00 00. The number must be that of the
// object in which the data stands, since a reader uses that one to decrypt.
QByteArray TfrxPDFExport::Crypt(const QByteArray& data, int object) const
{
    QByteArray block = encKey_;
    block += char(object & 0xFF);
    block += char((object >> 8) & 0xFF);
    block += char((object >> 16) & 0xFF);
    block += QByteArray(2, '\0');
    QByteArray key = Md5(block);
    const QByteArray out = Rc4(key, data);
    Wipe(key);
    Wipe(block);
    return out;
}

void TfrxPDFExport::WriteStream(QByteArrayView data, const QByteArray& entries, bool compress)
{
    // Two switches decide: the Compressed option for the document and the argument for a single
    // stream, which the metadata sets to false.
    if (Compressed && compress)
        WriteStreamBytes(platform::ZlibDeflate(data, platform::ZlibLevels[1]), entries, true);
    else
        WriteStreamBytes(data.toByteArray(), entries, false);
}

// Takes a body that is already compressed when packed is true and just announces the filter. The
// caller must have begun the object.
void TfrxPDFExport::WriteStreamBytes(QByteArray body, const QByteArray& entries, bool packed)
{
    QByteArray head = "<<" + entries + "/Length " + QByteArray::number(body.size());
    if (packed)
        head += "/Filter/FlateDecode";
    // Encryption follows compression, as readers decrypt first and inflate afterwards. The length
    // written above still holds, because RC4 does not change it.
    if (protection_)
        body = Crypt(body, currentObject_);
    Write(head + ">>\r\nstream\r\n");
    Write(body);
    // The line feed before "endstream" is not part of the data and not counted in the length.
    Write("\nendstream\r\nendobj\r\n");
}

// UTF-16 with the high byte first after the mark FE FF: "A" is written as the hexadecimal string
// FEFF0041. A protected file needs the encrypted bytes, which go out as an escaped literal string.
QByteArray TfrxPDFExport::TextString(const QString& text)
{
    if (protection_) {
        QByteArray bytes = "\xFE\xFF";
        for (const QChar c : text)
            bytes += char(c.unicode() >> 8) + QByteArray(1, char(c.unicode() & 0xFF));
        return "(" + EscapeLiteral(Crypt(bytes, currentObject_)) + ")";
    }
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        out += Hex4(c.unicode());
    return out + ">";
}

void TfrxPDFExport::StartPage(TfrxComponent* page, int index)
{
    auto* reportPage = dynamic_cast<TfrxReportPage*>(page);
    const double w = page != nullptr ? page->Width() : 0;
    const double h = page != nullptr ? page->Height() : 0;
    // Paper comes from templates: a page is at most the longest paper there is.
    constexpr double longest = platform::MaxPaperSideMillimetres * fr01cm;
    // Report pixels become points by 0.75. A size that is missing, zero, negative or not finite
    // falls back to 595.28 by 841.89 points, which is A4.
    width_ = std::isfinite(w) && w > 0 ? std::min(w, longest) * 0.75 : 595.28;
    height_ = std::isfinite(h) && h > 0 ? std::min(h, longest) * 0.75 : 841.89;
    marginLeft_ = reportPage != nullptr ? reportPage->LeftMargin() * 0.05 : 0;
    marginTop_ = reportPage != nullptr ? reportPage->TopMargin() * 0.05 : 0;
    // A margin that is not a number would spread into each coordinate worked out from it.
    if (!std::isfinite(marginLeft_))
        marginLeft_ = 0;
    if (!std::isfinite(marginTop_))
        marginTop_ = 0;
    content_.Clear();
    pageAnnots_.clear();
    pageXObjects_.clear();
    // Maps the report's page index to the place among the written pages. pageObjects_ does not
    // hold this page yet, so its size is the index that FinishPage will fill. Links and outline
    // items look up their target page here.
    writtenPage_.insert(index, int(pageObjects_.size()));
    pageHeights_.push_back(height_);
    // Drawn before the page's objects, so the background lies under them.
    if (reportPage != nullptr)
        DrawPageDecor(*reportPage);
}

void TfrxPDFExport::ExportObject(TfrxComponent* obj)
{
    auto* view = platform::DownCast<TfrxView>(obj);
    if (view == nullptr || (view->Visibility() & vsExport) == 0 || platform::DownCast<TfrxBand>(obj) != nullptr)
        return;
    TfrxExportFailGuard guard(target_);
    // A view's place on its page is worked out through its parents: once.
    const double left = view->AbsLeft(), top = view->AbsTop();
    if (!Placeable(*view, left, top)) {
        Note(QStringLiteral("%1 的位置或大小无法放到页面上，已略去").arg(view->Name()));
        return;
    }
    // Added before the kind of view is looked at, so a view that draws nothing, an empty one for
    // instance, still gets its link.
    AddLinks(*view);
    if (auto* memo = platform::DownCast<TfrxCustomMemoView>(view)) {
        const platform::TBrushStyle brush = memo->BrushStyle();
        // DrawText sets a memo in one font, so a memo with tags is drawn as a picture instead. A
        // text without "<" holds no tag and stays real text, even where tags are allowed.
        const bool tags = HTMLTags && memo->AllowHTMLTags() && memo->Text().contains(QLatin1Char('<'));
        // Just solid and clear backgrounds can be given as a plain fill. A memo with another brush
        // falls through to DrawPicture below.
        if ((brush == platform::TBrushStyle::bsSolid || brush == platform::TBrushStyle::bsClear) && !tags) {
            DrawText(*memo, left, top);
            return;
        }
    }
    // The tests run from the special to the general, with the picture as the last resort. The size
    // is tested for pictures alone, since a line may have no width or no height and still has to
    // appear.
    if (view->ClassName() == QLatin1String("TfrxCheckBoxView"))
        DrawCheckBox(*view);
    else if (dynamic_cast<TfrxCustomLineView*>(view) != nullptr)
        DrawLine(*view);
    else if (dynamic_cast<TfrxShapeView*>(view) != nullptr)
        DrawShape(*view);
    else if ((Background || view->Name() != QLatin1String("_pagebackground")) && view->Width() > 0
             && view->Height() > 0)
        DrawPicture(*view);
}

void TfrxPDFExport::DrawPicture(TfrxView& view)
{
    // The view drawn into a bitmap over the bounds it really paints (a
    // barcode's text may lie outside its box) at 96 pixels per inch, three
    // times that when optimised for print and twice for a barcode, never
    // above about nine megapixels. Barcodes are known by class name, since
    // their objects are not linked here.
    constexpr double kMaxPixels = 9.0e6;
    const bool barcode = view.ClassName() == QLatin1String("TfrxBarCodeView")
        || view.ClassName() == QLatin1String("TfrxBarcode2DView");
    const TfrxRect real = view.GetRealBounds();
    double rw = real.Right - real.Left, rh = real.Bottom - real.Top;
    // Bounds that are not finite or are below one pixel cannot give a bitmap, so the view's own
    // box takes their place.
    if (!std::isfinite(rw) || !std::isfinite(rh) || rw < 1 || rh < 1) {
        rw = view.Width();
        rh = view.Height();
    }
    // Tells how far the painted bounds begin before the view. With a view of 100 at 50 and bounds
    // from 40 to 160, the end is not the view's end at 150, so the overhang of 20 is split and the
    // result is 10. With bounds from 30 to 150 the end matches and the whole 20 lies in front.
    const auto offset = [](double real, double own, double start, double realStart, double realEnd) {
        if (real == own || start == realStart)
            return 0.0;
        return realEnd != start + own ? (real - own) / 2 : real - own;
    };
    const double dx = offset(rw, view.Width(), view.AbsLeft(), real.Left, real.Right);
    const double dy = offset(rh, view.Height(), view.AbsTop(), real.Top, real.Bottom);
    double scale = PrintOptimized ? 3 : (barcode ? 2 : 1);
    const double shift = barcode && !PrintOptimized ? 2 : 0;
    // The pixel count grows with the square of the scale, hence the square root below. A view of
    // 4000 by 3000 at scale 3 would need 108 million pixels; the scale falls to about 0.866 and
    // the bitmap becomes 3464 by 2598.
    const double pixels = rw * rh * scale * scale;
    if (pixels > kMaxPixels)
        scale *= std::sqrt(kMaxPixels / pixels);
    // Rounded up normally, so the last part of a pixel is not cut off, but down when the limit
    // applies, so the result stays below it. A side has at least one pixel, as a bitmap needs.
    const auto side = [&](double length) {
        return std::max(1, int(pixels > kMaxPixels ? std::floor(length * scale) : std::ceil(length * scale)));
    };
    const int w = side(rw);
    const int h = side(rh);
    platform::TBitmap bitmap;
    bitmap.SetSize(w, h);
    {
        // The frame is drawn as vectors after the picture, so the bitmap must
        // not hold it as well: its width and its lines' are 0 while drawing.
        TfrxFrame& frame = *view.Frame();
        const double frameWidth = frame.Width();
        TfrxFrameLine* const lines[] = {frame.LeftLine(), frame.TopLine(), frame.RightLine(), frame.BottomLine()};
        const double lineWidths[] = {lines[0]->Width(), lines[1]->Width(), lines[2]->Width(), lines[3]->Width()};
        frame.SetWidth(0);
        // Runs also when drawing raises, so the report's view gets its frame back. The frame's
        // width comes first and the lines' widths after it, because setting the former reaches the
        // lines as well.
        const platform::TScopeExit restore([&] {
            frame.SetWidth(frameWidth);
            for (int i = 0; i < 4; ++i)
                lines[i]->SetWidth(lineWidths[i]);
        });
        // The offsets bring the corner of the painted bounds to the corner of the bitmap: with
        // AbsLeft 50, dx 10 and scale 2 the horizontal offset is -80, plus the barcode's shift if
        // there is one.
        view.Draw(bitmap.Canvas(), scale, scale, shift - (view.AbsLeft() - dx) * scale, -(view.AbsTop() - dy) * scale);
    }
    platform::TJPEGImage jpeg;
    // The clamp is needed for the added 5 as well as for the option, which the dialog stores
    // without a range check.
    jpeg.SetCompressionQuality(std::clamp(barcode ? Quality + 5 : Quality, 1, 100));
    // Opaque pixels go to the encoder as they are; any alpha is dropped first.
    QImage picture = bitmap.ToImage();
    if (picture.hasAlphaChannel())
        picture = picture.convertToFormat(QImage::Format_RGB888);
    jpeg.SetImage(picture);
    platform::TMemoryStream data;
    jpeg.SaveToStream(data);

    // The picture goes to the file in the middle of a page. That does no harm, because the page's
    // own stream is still collecting in content_ and begins later.
    const int number = NewObject();
    BeginObject(number);
    QByteArray bytes = data.Bytes();
    if (protection_)
        bytes = Crypt(bytes, number);
    Write("<<\r\n/Type /XObject\r\n/Subtype /Image\r\n/ColorSpace /DeviceRGB\r\n/BitsPerComponent 8\r\n/Width "
          + QByteArray::number(w) + "\r\n/Height " + QByteArray::number(h) + "\r\n/Filter /DCTDecode\r\n/Length "
          + QByteArray::number(bytes.size()) + "\r\n>>\r\nstream\r\n");
    Write(bytes);
    Write("\nendstream\r\nendobj\r\n");
    // The counter runs through the whole document, so names do not repeat, while pageXObjects_
    // lists those of the current page for its resources.
    const QByteArray name = "/Im" + QByteArray::number(pictureCount_++);
    pageXObjects_ += name + " " + QByteArray::number(number) + " 0 R ";
    // An image fills the unit square, so the matrix stretches it to the bounds in points and sets
    // its lower left corner at their bottom edge. "q" and "Q" keep the matrix from reaching what
    // is drawn next.
    content_ += "q\r\n" + Num(rw * 0.75) + " 0 0 " + Num(rh * 0.75) + " " + Num(ToPdfX(view.AbsLeft() - dx)) + " "
        + Num(ToPdfY(view.AbsTop() - dy + rh)) + " cm\r\n" + name + " Do\r\nQ\r\n";
    DrawFrame(view);
}

void TfrxPDFExport::DrawCheckBox(TfrxView& view)
{
    // The check-box object belongs to the add-in objects, which this export
    // does not link: its state is read through its published properties.
    const platform::TClassInfo& info = view.ClassInfo();
    // A property the class does not have gives the fallback here and an empty name below, so an
    // unknown check box is drawn without a mark instead of failing.
    const auto ordinal = [&](const char* name, qint64 fallback) {
        const platform::TPropInfo* p = info.FindProperty(QString::fromLatin1(name));
        return p != nullptr ? p->GetOrd(view) : fallback;
    };
    const auto identifier = [&](const char* name) {
        const platform::TPropInfo* p = info.FindProperty(QString::fromLatin1(name));
        return p != nullptr ? p->PropType().EnumName(p->GetOrd(view)) : QString();
    };
    const bool checked = ordinal("Checked", 0) != 0;
    const QString mark = identifier(checked ? "CheckStyle" : "UncheckStyle");
    const double l = view.AbsLeft(), t = view.AbsTop(), wd = view.Width(), ht = view.Height();
    // The mark takes half of the shorter side and is centred by mx and my: in a box of 20 by 20, c
    // is 10 and the mark lies between 5 and 15 both ways.
    const double c = std::min(wd, ht) / 2, fw = view.Frame()->Width();
    const auto pt = [this](double x, double y) { return Num(ToPdfX(x)) + " " + Num(ToPdfY(y)); };
    const bool clear = quint32(view.Color()) == quint32(platform::clNone);
    const QByteArray paint = clear ? "S\r\n" : "B\r\n";
    content_ += "[] 0 d\r\n" + PdfColor(quint32(ordinal("CheckColor", 0))) + " RG\r\n" + Num(fw * 0.75 * 2) + " w "
        + PdfColor(quint32(view.Color())) + " rg\r\n";
    const double mx = (wd - c) / 2, my = (ht - c) / 2;
    // Crosses and ticks set a pen of their own with square ends, replacing the width set above;
    // the tick's pen grows with the height, to 1.5 points for a height of 20 and a frame width of
    // 1. The other marks keep the pen from above.
    QByteArray path;
    if (mark == QLatin1String("csCross") || mark == QLatin1String("usCross"))
        path = Num(fw * 0.75 * 6) + " w 2 J " + pt(l + mx, t + my) + " m " + pt(l + wd - mx, t + ht - my) + " l "
            + pt(l + wd - mx, t + my) + " m " + pt(l + mx, t + ht - my) + " l";
    else if (mark == QLatin1String("csCheck"))
        path = Num(ht * fw * 0.75 / 10) + " w 2 J " + pt(l + mx, t + ht / 2) + " m " + pt(l + mx + c / 3, t + ht - my)
            + " l " + pt(l + mx + c, t + my - c / 4) + " l";
    else if (mark == QLatin1String("csLineCross") || mark == QLatin1String("usLineCross"))
        path = pt(l, t) + " m " + pt(l + wd, t + ht) + " l " + pt(l + wd, t) + " m " + pt(l, t + ht) + " l";
    else if (mark == QLatin1String("csPlus"))
        path = pt(l + 4, t + ht / 2) + " m " + pt(l + wd - 4, t + ht / 2) + " l " + pt(l + wd / 2, t + 4) + " m "
            + pt(l + wd / 2, t + ht - 4) + " l";
    else if (mark == QLatin1String("usMinus"))
        path = pt(l + 4, t + ht / 2) + " m " + pt(l + wd - 4, t + ht / 2) + " l";
    // No mark, no painting: a painting operator needs a path.
    if (!path.isEmpty())
        content_ += path + "\r\n" + paint;

    // The frame, side by side; a double line gets a second one outside.
    const TfrxFrame& f = *view.Frame();
    // The last four arguments give the directions in which the ends of the second line move away
    // from the box. For a top line of width 1 the distance s is 3, so that line runs from 3 left
    // and 3 above the corner to 3 right and 3 above the other one.
    const auto side = [&](const TfrxFrameLine& line, double x1, double y1, double x2, double y2, double ox1, double oy1,
                          double ox2, double oy2) {
        DrawFrameLine(quint32(line.Color()), int(line.Style()), line.Width(), ToPdfX(x1), ToPdfY(y1), ToPdfX(x2),
                      ToPdfY(y2));
        if (line.Style() == TfrxFrameStyle::fsDouble) {
            const double s = line.Width() + 2;
            DrawFrameLine(quint32(line.Color()), int(line.Style()), line.Width(), ToPdfX(x1 + ox1 * s),
                          ToPdfY(y1 + oy1 * s), ToPdfX(x2 + ox2 * s), ToPdfY(y2 + oy2 * s));
        }
    };
    if (f.Typ() & ftTop)
        side(*f.TopLine(), l, t, l + wd, t, -1, -1, 1, -1);
    if (f.Typ() & ftRight)
        side(*f.RightLine(), l + wd, t, l + wd, t + ht, 1, -1, 1, 1);
    if (f.Typ() & ftBottom)
        side(*f.BottomLine(), l, t + ht, l + wd, t + ht, -1, 1, 1, 1);
    if (f.Typ() & ftLeft)
        side(*f.LeftLine(), l, t, l, t + ht, -1, -1, -1, 1);
}

void TfrxPDFExport::FlushPage()
{
    // Cleared first, because the calls below go through BeginObject and Write, which would
    // otherwise come back here without end.
    pending_.Active = false;
    // A compression failure is raised here, before a byte of the page is written.
    const QByteArray packed = deflater_->Take();
    BeginObject(pending_.Content);
    // The bytes are compressed already, so they skip WriteStream; encryption, if used, is still
    // applied there with the number of the object just begun.
    WriteStreamBytes(packed, {}, true);
    BeginObject(pending_.Page);
    Write(pending_.Dictionary);
    pending_.Dictionary.clear();
}

void TfrxPDFExport::FinishPage(TfrxComponent*, int)
{
    TfrxExportFailGuard guard(target_);
    // Reserves the content stream's number and, by way of NewObject, writes the page still waiting
    // from before.
    const int c = NewObject();
    // The content stream is compressed while the next page is laid out,
    // and both objects are written before any other byte.
    if (Compressed && deflater_ == nullptr) {
        try {
            // Made at the first page and kept until ClearDocument. If no thread can be started,
            // the next page tries again.
            deflater_ = std::make_unique<TfrxPdfDeflater>();
        } catch (const std::system_error&) {
            // No thread to be had: the pages are compressed here.
        }
    }
    const bool later = Compressed && deflater_ != nullptr;
    if (later) {
        // After this content_ holds the emptied buffer of the page before, so StartPage can fill
        // it while the compression runs.
        deflater_->Submit(content_);
    } else {
        BeginObject(c);
        WriteStream(content_.View());
        content_.Clear(); // the buffer is reused by the next page
    }
    // Fonts met for the first time on this page get their number now, so the page can name them.
    // Their objects wait for Finish, because later pages may add glyphs.
    for (auto& font : fonts_)
        if (font->Reference == 0)
            font->Reference = NewObject();
    const int p = NewObject();
    pageObjects_.push_back(p);
    // A page written at once is begun here, after the last number was reserved; a page that waits
    // is begun by FlushPage.
    if (!later)
        BeginObject(p);
    QByteArray page =
        "<<\r\n/Type /Page\r\n/Parent 1 0 R\r\n/MediaBox [0 0 " + Num(width_) + " " + Num(height_) + " ]\r\n";
    if (!pageAnnots_.isEmpty())
        page += "/Annots [\r\n" + pageAnnots_ + "]\r\n";
    pageAnnots_.clear();
    page += "/Group << /Type /Group /S /Transparency /CS /DeviceRGB >>\r\n/Resources <<\r\n/Font << ";
    // Lists the fonts met so far in the document, not just those of this page, so a font used
    // earlier needs no bookkeeping per page.
    for (auto& font : fonts_)
        page += font->Name + " " + QByteArray::number(font->Reference) + " 0 R ";
    page += ">>\r\n";
    if (!pageXObjects_.isEmpty())
        page += "/XObject << " + pageXObjects_ + ">>\r\n";
    pageXObjects_.clear();
    page += "/ProcSet [/PDF /Text /ImageC ]\r\n>>\r\n/Contents " + QByteArray::number(c) + " 0 R\r\n>>\r\nendobj\r\n";
    // Set as the last step. Had pending_ been active earlier, the calls of NewObject above would
    // have flushed it before its dictionary was ready.
    if (later)
        pending_ = {true, c, p, std::move(page)};
    else
        Write(page);
}

void TfrxPDFExport::Finish()
{
    if (!target_.IsOpen())
        return;
    // A stopped export is still written to its end, so the objects stay consistent, and then
    // marked as failed before the target is closed.
    const bool failed = frxExportTerminated(*this);
    try {
        // The glyph sets are complete now, so the fonts can be cut and written under the numbers
        // the pages already name.
        for (auto& font : fonts_)
            WriteFont(*font);

        BeginObject(1);
        QByteArray tree = "<<\r\n/Type /Pages\r\n/Kids [";
        for (const int p : pageObjects_)
            tree += QByteArray::number(p) + " 0 R ";
        tree += "]\r\n/Count " + QByteArray::number(qsizetype(pageObjects_.size())) + "\r\n>>\r\nendobj\r\n";
        Write(tree);

        // Taken once, so the information dictionary and the XMP metadata carry the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        int structure = 0, metadata = 0, intent = 0;
        if (PdfA) {
            structure = WriteStructureRoot();
            metadata = WriteMetadata(now);
            intent = WriteOutputIntent();
        }

        const int info = NewObject();
        BeginObject(info);
        const int offset = now.offsetFromUtc() / 60;
        QByteArray date = "D:" + now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
        // The PDF form of the offset has apostrophes: 330 minutes give +05'30' and an offset of
        // zero gives Z.
        date += offset == 0 ? QByteArray("Z")
                            : (offset > 0 ? QByteArray("+") : QByteArray("-"))
                + QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') + "'"
                + QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0') + "'";
        // Strings in an encrypted file must be encrypted too, and TextString does that with the
        // number of the information object, which was begun above.
        const auto DateString = [this](const QByteArray& d) {
            return protection_ ? TextString(QString::fromLatin1(d)) : "(" + d + ")";
        };
        // An archival file's information says what its metadata says.
        const auto Text = [this](const QString& text) { return TextString(PdfA ? frxPdfArchiveText(text) : text); };
        Write("<<\r\n/Title " + Text(Title) + "\r\n/Author " + Text(Author) + "\r\n/Subject " + Text(Subject)
              + "\r\n/Keywords " + Text(Keywords) + "\r\n/Creator " + Text(Creator) + "\r\n/Producer " + Text(Producer)
              + "\r\n/CreationDate " + DateString(date) + "\r\n/ModDate " + DateString(date) + "\r\n>>\r\nendobj\r\n");

        int encrypt = 0;
        if (protection_) {
            encrypt = NewObject();
            BeginObject(encrypt);
            // The strings of this dictionary stay unencrypted, as a reader needs them to find the
            // key; they are escaped, though, as they hold arbitrary bytes.
            Write("<<\r\n/Filter /Standard\r\n/V 2\r\n/R 3\r\n/Length 128\r\n/P " + QByteArray::number(EncBits())
                  + "\r\n/O (" + EscapeLiteral(oPass_) + ")\r\n/U (" + EscapeLiteral(uPass_) + ")\r\n>>\r\nendobj\r\n");
        }

        int outlineRoot = 0;
        if (Outline)
            WriteOutline(outlineRoot);
        // The link objects got their numbers while the pages were laid out. They are written this
        // late because their targets may be pages that came after them.
        WriteAnnots();

        const int root = NewObject();
        BeginObject(root);
        QByteArray catalog = "<<\r\n/Type /Catalog\r\n/Version /1.5\r\n/Pages 1 0 R\r\n";
        if (outlineRoot != 0)
            catalog += "/PageMode /UseOutlines\r\n/Outlines " + QByteArray::number(outlineRoot) + " 0 R\r\n";
        else
            catalog += "/PageMode /UseNone\r\n";
        if (PdfA)
            catalog += "/Metadata " + QByteArray::number(metadata) + " 0 R\r\n/OutputIntents [ "
                + QByteArray::number(intent) + " 0 R ]\r\n/StructTreeRoot " + QByteArray::number(structure)
                + " 0 R\r\n";
        catalog += "/ViewerPreferences <<\r\n";
        if (!Title.isEmpty())
            catalog += "/DisplayDocTitle true\r\n";
        if (HideToolbar)
            catalog += "/HideToolbar true\r\n";
        if (HideMenubar)
            catalog += "/HideMenubar true\r\n";
        if (HideWindowUI)
            catalog += "/HideWindowUI true\r\n";
        if (FitWindow)
            catalog += "/FitWindow true\r\n";
        if (CenterWindow)
            catalog += "/CenterWindow true\r\n";
        // The option works the other way round from the rest: the entry is written when scaling is
        // off, since viewers may otherwise scale the page to the paper.
        if (!PrintScaling)
            catalog += "/PrintScaling /None\r\n";
        catalog += ">>\r\n>>\r\nendobj\r\n";
        Write(catalog);

        // Offset of the table itself. No page can be waiting any more, as the writes above have
        // flushed it, so position_ is the true end of the objects.
        const qint64 startXref = position_;
        QByteArray table =
            "xref\r\n0 " + QByteArray::number(qsizetype(xref_.size()) + 1) + "\r\n0000000000 65535 f\r\n";
        // An entry must have exactly 20 bytes: 10 digits, a blank, 5 digits, a blank, a letter and
        // CR LF. The sizes count one more than xref_ holds because of entry 0, the head of the
        // free list.
        for (const qint64 offset : xref_)
            table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n\r\n";
        table += "trailer\r\n<<\r\n/Size " + QByteArray::number(qsizetype(xref_.size()) + 1) + "\r\n/Root "
            + QByteArray::number(root) + " 0 R\r\n/Info " + QByteArray::number(info) + " 0 R\r\n/ID [<" + fileId_ + "><"
            + fileId_ + ">]\r\n"
            + (encrypt != 0 ? "/Encrypt " + QByteArray::number(encrypt) + " 0 R\r\n" : QByteArray())
            + ">>\r\nstartxref\r\n" + QByteArray::number(startXref) + "\r\n%%EOF\r\n";
        Write(table);
    } catch (...) {
        // The target is marked as failed before it is closed, so Close does not treat the broken
        // file as a good one. The error then goes on to the caller.
        target_.Fail();
        ClearDocument();
        target_.Close();
        throw;
    }
    ClearDocument();
    if (failed)
        target_.Fail();
    const bool written = target_.Close();
    // Opened just when Close reports success and a file was written; a caller's stream has nothing
    // to open.
    if (written && OpenAfterExport && Stream == nullptr)
        frxOpenExportedFile(FileName);
}

// Writes a structure tree without elements, just with a table that maps names to standard roles,
// and returns the root's number for the catalog.
int TfrxPDFExport::WriteStructureRoot()
{
    const int roles = NewObject();
    BeginObject(roles);
    Write("<<\r\n/Footnote /Note\r\n/Endnote /Note\r\n/Textbox /Sect\r\n/Header /Sect\r\n/Footer /Sect\r\n"
          "/InlineShape /Sect\r\n/Annotation /Sect\r\n/Artifact /Sect\r\n/Workbook /Document\r\n"
          "/Worksheet /Part\r\n/Macrosheet /Part\r\n/Chartsheet /Part\r\n/Dialogsheet /Part\r\n/Slide /Part\r\n"
          "/Chart /Sect\r\n/Diagram /Figure\r\n>>\r\nendobj\r\n");
    const int root = NewObject();
    BeginObject(root);
    Write("<<\r\n/Type /StructTreeRoot\r\n/RoleMap " + QByteArray::number(roles) + " 0 R\r\n>>\r\nendobj\r\n");
    return root;
}

int TfrxPDFExport::WriteMetadata(const QDateTime& now)
{
    // The values in the braces below are matched to the fields of TfrxPdfXmpFields by position.
    // Most are texts, so a changed order there would swap them without a compile error.
    const int number = NewObject();
    BeginObject(number);
    // Metadata stays readable to tools that do not inflate streams.
    WriteStream(frxPdfXmpPacket({Title, Author, Subject, Keywords, Creator, Producer, now, fileId_}) + "\r\n",
                "/Type /Metadata /Subtype /XML ", false);
    return number;
}

int TfrxPDFExport::WriteOutputIntent()
{
    const int profile = NewObject();
    BeginObject(profile);
    // "/N 3" states the number of colour components, which must fit the RGB profile.
    WriteStream(frxSrgbProfile(), "/N 3 ");
    const int intent = NewObject();
    BeginObject(intent);
    Write("<<\r\n/Type /OutputIntent\r\n/S /GTS_PDFA1\r\n/OutputCondition (sRGB IEC61966-2.1)\r\n"
          "/OutputConditionIdentifier (sRGB IEC61966-2.1)\r\n/Info (sRGB IEC61966-2.1)\r\n/DestOutputProfile "
          + QByteArray::number(profile) + " 0 R\r\n>>\r\nendobj\r\n");
    return intent;
}

void TfrxPDFExport::WriteFont(TfrxPDFFont& font)
{
    const std::map<uint16_t, QString>& used = font.Used();
    std::vector<uint16_t> glyphs;
    // Glyph 0, the shape for missing characters, has to be in a font program, so it goes in first
    // and is skipped in the loop to avoid a duplicate.
    glyphs.push_back(0);
    for (const auto& [glyph, cp] : used)
        if (glyph != 0)
            glyphs.push_back(glyph);
    QByteArray program;
    TrueTypeFont* face = font.Face();
    if (face != nullptr) {
        // A face that cannot be cut does not end the export: the program stays empty and the
        // branch below embeds the face whole. Notes about the face are passed on in either case.
        try {
            program = font.Collection().PackFont(*face, glyphs);
        } catch (const platform::Exception& e) {
            font.Problem = e.Message();
        }
        for (const QString& note : face->Notes())
            Note(QStringLiteral("Font %1: %2").arg(font.File, note));
    }
    if (program.isEmpty()) {
        // Qt drew with these bytes, so viewers can too: embed the face whole.
        Note(QStringLiteral("Font %1 could not be cut to a subset (%2); it is embedded whole")
                 .arg(font.File, font.Problem));
        program = platform::FontFaceFile(font.Data);
    }

    // A six-letter subset tag, the same for the same file and glyphs.
    QByteArray key = font.File.toUtf8() + fileId_;
    for (const uint16_t g : glyphs)
        key += QByteArray::number(g) + ",";
    // Each of the first six digest bytes gives a letter by its remainder: 31 modulo 26 is 5, so
    // "F".
    const QByteArray digest = QByteArray::fromHex(MD5String(key).toLatin1());
    QByteArray tag;
    for (int i = 0; i < 6; ++i)
        tag += char('A' + uchar(digest[i]) % 26);
    // The PostScript name comes first, then the family name without blanks, then, if there is no
    // face, the file's base name.
    QString psName = face != nullptr ? face->NameItem(6) : QString();
    if (psName.isEmpty())
        psName = face != nullptr ? face->FamilyName().remove(QLatin1Char(' ')) : QFileInfo(font.File).baseName();
    const QByteArray name = tag + "+" + PdfName(psName);

    const int f = NewObject();
    BeginObject(f);
    WriteStream(program);

    // Metrics in thousandths of the em, from the face's own tables.
    const int upem = face != nullptr && face->UnitsPerEm() > 0 ? face->UnitsPerEm() : 1000;
    const auto scale = [upem](double v) { return Rnd(v * 1000.0 / upem); };
    const QRawFont raw = QRawFont(font.Data, upem);
    const QByteArray head = raw.fontTable("head");
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray post = raw.fontTable("post");
    // Reads a signed 16-bit number with the high byte first. Beyond the table's end it gives 0, so
    // a missing or short table yields zeros and not a read outside the data.
    const auto s16 = [](const QByteArray& t, int at) {
        return at + 2 <= t.size() ? int(qint16(quint16(uchar(t[at]) << 8 | uchar(t[at + 1])))) : 0;
    };
    const int ascent = face != nullptr ? scale(face->Ascent()) : 800;
    const int descent = face != nullptr ? -scale(face->Descent()) : -200;
    // The capital height stands at byte 88 of the OS/2 table, from version 2 on. Older or shorter
    // tables do not have it, and the ascent takes its place.
    const int capHeight = os2.size() >= 90 && s16(os2, 0) >= 2 ? scale(s16(os2, 88)) : ascent;
    const int weight = os2.size() >= 6 ? s16(os2, 4) : 400;
    const int avg = face != nullptr ? scale(face->AvgCharWidth()) : 500;
    // The angle is a fixed-point number with 16 bits on each side: -12.5 is stored as -13 and
    // 32768, and -13 + 0.5 gives it back. That is why the second half is read as unsigned.
    const double italic = post.size() >= 8 ? s16(post, 4) + (quint16(s16(post, 6)) / 65536.0) : 0;
    const int d = NewObject();
    BeginObject(d);
    // StemV is estimated from the weight: 400 gives 50 + 38 = 88, and 700 gives 50 + 116 = 166.
    // Leading is what ascent and descent take beyond one em, and not less than 0.
    Write("<<\r\n/Type /FontDescriptor\r\n/FontName /" + name + "\r\n/Flags 32\r\n/FontBBox ["
          + QByteArray::number(scale(s16(head, 36))) + " " + QByteArray::number(scale(s16(head, 38))) + " "
          + QByteArray::number(scale(s16(head, 40))) + " " + QByteArray::number(scale(s16(head, 42)))
          + " ]\r\n/ItalicAngle " + QByteArray::number(Rnd(italic)) + "\r\n/Ascent " + QByteArray::number(ascent)
          + "\r\n/Descent " + QByteArray::number(descent) + "\r\n/Leading "
          + QByteArray::number(std::max(0, ascent - descent - 1000)) + "\r\n/CapHeight " + QByteArray::number(capHeight)
          + "\r\n/StemV " + QByteArray::number(50 + Rnd((weight / 65.0) * (weight / 65.0))) + "\r\n/AvgWidth "
          + QByteArray::number(avg) + "\r\n/MaxWidth " + QByteArray::number(scale(s16(hhea, 10))) + "\r\n/MissingWidth "
          + QByteArray::number(avg) + "\r\n/FontFile2 " + QByteArray::number(f) + " 0 R\r\n>>\r\nendobj\r\n");

    QByteArray cmap = "/CIDInit /ProcSet findresource begin\r\n12 dict begin\r\nbegincmap\r\n/CIDSystemInfo\r\n"
                      "<< /Registry (Adobe)\r\n/Ordering (UCS)\r\n/Supplement 0\r\n>> def\r\n/CMapName /"
        + name
        + " def\r\n/CMapType 2 def\r\n1 begincodespacerange\r\n<0000> <FFFF>\r\n"
          "endcodespacerange\r\n";
    // Viewers use this map to search and copy text. Glyphs without a text, the later ones of a
    // cluster, are left out, as the first one already stands for the whole cluster.
    std::vector<std::pair<uint16_t, QString>> mapped;
    for (const auto& [glyph, text] : used)
        if (glyph != 0 && !text.isEmpty())
            mapped.emplace_back(glyph, text);
    // A bfchar block may hold at most 100 entries, so 250 glyphs make blocks of 100, 100 and 50.
    for (size_t i = 0; i < mapped.size(); i += 100) {
        const size_t n = std::min<size_t>(100, mapped.size() - i);
        cmap += QByteArray::number(qsizetype(n)) + " beginbfchar\r\n";
        for (size_t k = i; k < i + n; ++k)
            cmap += "<" + Hex4(mapped[k].first) + "> <" + Utf16Hex(mapped[k].second) + ">\r\n";
        cmap += "endbfchar\r\n";
    }
    cmap += "endcmap\r\nCMapName currentdict /CMap defineresource pop\r\nend\r\nend\r\n";
    const int u = NewObject();
    BeginObject(u);
    WriteStream(cmap);

    const int k = NewObject();
    BeginObject(k);
    QByteArray widths;
    // A glyph id followed by its width in brackets. The ids are also the codes in the page
    // streams, since both the encoding and the map from code to glyph are identities; a subset
    // that renumbered glyphs would show the wrong ones.
    for (const uint16_t g : glyphs)
        widths += QByteArray::number(g) + " [" + QByteArray::number(font.Width(g)) + "] ";
    Write("<<\r\n/Type /Font\r\n/Subtype /CIDFontType2\r\n/BaseFont /" + name
          + "\r\n/CIDToGIDMap /Identity\r\n/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
            "\r\n/FontDescriptor "
          + QByteArray::number(d) + " 0 R\r\n/W [ " + widths + "]\r\n>>\r\nendobj\r\n");

    // Fills the number that the pages have named since the font was first used.
    BeginObject(font.Reference);
    Write("<<\r\n/Type /Font\r\n/Subtype /Type0\r\n/BaseFont /" + name
          + "\r\n/Encoding /Identity-H\r\n"
            "/DescendantFonts ["
          + QByteArray::number(k) + " 0 R]\r\n/ToUnicode " + QByteArray::number(u) + " 0 R\r\n>>\r\nendobj\r\n");
}

void TfrxPDFExport::WriteOutline(int& outlineRoot)
{
    auto* report = dynamic_cast<TfrxReport*>(Report);
    TfrxCustomPreviewPages* pages = report != nullptr ? report->PreviewPages() : nullptr;
    TfrxCustomOutline* outline = pages != nullptr ? pages->Outline() : nullptr;
    // Leaves outlineRoot at 0, by which Finish knows that the catalog gets no outline; the same
    // holds below when no item is left.
    if (outline == nullptr)
        return;
    struct Node {
        QString Title;
        int Page = 0;
        int Top = 0;
        int Number = 0;
        std::vector<Node> Children;
    };
    // The tree first (items on pages that were not written are left out with
    // everything below them), then numbers, then the objects.
    std::function<void(std::vector<Node>&, int)> collect = [&](std::vector<Node>& into, int depth) {
        const int count = outline->Count();
        for (int i = 0; i < count; ++i) {
            Node node;
            outline->GetItem(i, node.Title, node.Page, node.Top);
            if (!writtenPage_.contains(node.Page))
                continue;
            if (depth < 64) {
                outline->LevelDown(i);
                collect(node.Children, depth + 1);
                outline->LevelUp();
            }
            into.push_back(std::move(node));
        }
    };
    std::vector<Node> top;
    outline->LevelRoot();
    collect(top, 0);
    // Puts the cursor back at the root, as the outline belongs to the preview pages and not to
    // this export.
    outline->LevelRoot();
    if (top.empty())
        return;
    outlineRoot = NewObject();
    // Numbers are given before writing because items refer to siblings and children that come
    // later in the file.
    std::function<void(std::vector<Node>&)> number = [&](std::vector<Node>& level) {
        for (Node& node : level) {
            node.Number = NewObject();
            number(node.Children);
        }
    };
    number(top);
    const auto ref = [](int n) { return QByteArray::number(n) + " 0 R"; };
    BeginObject(outlineRoot);
    Write("<<\r\n/Type /Outlines\r\n/Count " + QByteArray::number(qsizetype(top.size())) + "\r\n/First "
          + ref(top.front().Number) + "\r\n/Last " + ref(top.back().Number) + "\r\n>>\r\nendobj\r\n");
    std::function<void(std::vector<Node>&, int)> write = [&](std::vector<Node>& level, int parent) {
        for (size_t i = 0; i < level.size(); ++i) {
            Node& node = level[i];
            BeginObject(node.Number);
            QByteArray item = "<<\r\n/Title " + TextString(node.Title) + "\r\n/Parent " + ref(parent) + "\r\n";
            if (i > 0)
                item += "/Prev " + ref(level[i - 1].Number) + "\r\n";
            if (i + 1 < level.size())
                item += "/Next " + ref(level[i + 1].Number) + "\r\n";
            if (!node.Children.empty())
                item += "/First " + ref(node.Children.front().Number) + "\r\n/Last " + ref(node.Children.back().Number)
                    + "\r\n/Count " + QByteArray::number(qsizetype(node.Children.size())) + "\r\n";
            const int written = writtenPage_.value(node.Page);
            // The item's top, in pixels from the upper edge, becomes points from the lower one: on
            // a page 842 points high a top of 100 gives 842 - 75 = 767.
            item += "/Dest [" + ref(pageObjects_[size_t(written)]) + " /XYZ 0 "
                + QByteArray::number(Rnd(pageHeights_[size_t(written)] - node.Top * 0.75)) + " 0]\r\n>>\r\nendobj\r\n";
            Write(item);
            write(node.Children, node.Number);
        }
    };
    write(top, outlineRoot);
}

void TfrxPDFExport::WriteAnnots()
{
    for (const Annot& a : annots_) {
        BeginObject(a.Number);
        QByteArray annot = "<<\r\n/Type /Annot\r\n/Subtype /Link\r\n/Rect [" + a.Rect + "]\r\n";
        // The print flag, which PDF/A demands of annotations.
        if (PdfA)
            annot += "/F 4\r\n";
        if (!a.Hyperlink.isEmpty()) {
            // Hyperlink holds the address with its parentheses. For encryption they are taken off,
            // the inner bytes are encrypted under this annotation's number, and the result is
            // escaped and put in new ones.
            const QByteArray uri = protection_
                ? "(" + EscapeLiteral(Crypt(a.Hyperlink.mid(1, a.Hyperlink.size() - 2), a.Number)) + ")"
                : a.Hyperlink;
            annot += "/BS << /W 0 >>\r\n/A <<\r\n/URI " + uri + "\r\n/Type /Action\r\n/S /URI\r\n>>\r\n";
        } else {
            // A page the export never reached (it was cancelled) leaves the link without a target.
            const int written = writtenPage_.value(a.DestPage, -1);
            annot += "/Border [16 16 0]\r\n";
            if (written >= 0 && size_t(written) < pageObjects_.size())
                annot += "/Dest [" + QByteArray::number(pageObjects_[size_t(written)]) + " 0 R /XYZ null "
                    + QByteArray::number(a.DestY) + " null]\r\n";
        }
        Write(annot + ">>\r\nendobj\r\n");
    }
}

// --- page content ---

QByteArray TfrxPDFExport::PdfColor(quint32 color)
{
    // Black and white are answered directly and the colour used last is remembered with its text,
    // so a run of views in one colour is formatted once.
    if (color == 0)
        return "0 0 0";
    if (color == 0xFFFFFF)
        return "1 1 1";
    if (color == lastColor_)
        return lastColorText_;
    const quint32 rgb = Rgb(color);
    lastColor_ = color;
    lastColorText_ =
        Num(((rgb >> 16) & 0xFF) / 255.0) + " " + Num(((rgb >> 8) & 0xFF) / 255.0) + " " + Num((rgb & 0xFF) / 255.0);
    return lastColorText_;
}

namespace {

QByteArray DashPattern(TfrxFrameStyle style, double width)
{
    // Dashes are 6 and dots 2 times the line width, and gaps are 6 times the width. A single
    // number in the brackets stands for dash and gap alike. Solid and double lines reset the
    // pattern, so an earlier dash does not carry over.
    const QByteArray a = Num(width * 6) + " ";
    const QByteArray b = Num(width * 2) + " ";
    switch (style) {
    case TfrxFrameStyle::fsDash: return "[" + a + "] 0 d";
    case TfrxFrameStyle::fsDot: return "[" + b + a + "] 0 d";
    case TfrxFrameStyle::fsDashDot: return "[" + a + a + b + a + "] 0 d";
    case TfrxFrameStyle::fsDashDotDot: return "[" + a + a + b + a + b + a + "] 0 d";
    default: return "[] 0 d";
    }
}

// The page decoration writes colour components in hundredths, truncated.
QByteArray DecorComponent(quint32 c)
{
    if (c == 0)
        return "0";
    if (c == 255)
        return "1";
    // The full value 255 is answered above, as the division by 256 gives at most 99: 128 becomes
    // "0.50" and 254 becomes "0.99".
    return "0." + QByteArray::number(c * 100 / 256).rightJustified(2, '0');
}

} // namespace

// Takes the ends in points but the width in report pixels. Colour, dash and width stay in force in
// the content stream afterwards, so other drawing code has to set its own.
void TfrxPDFExport::DrawFrameLine(quint32 color, int style, double width, double x1, double y1, double x2, double y2)
{
    content_ += PdfColor(color) + " RG\r\n" + DashPattern(TfrxFrameStyle(style), width) + "\r\n" + Num(width * 0.75)
        + " w\r\n" + Num(x1) + " " + Num(y1) + " m\r\n" + Num(x2) + " " + Num(y2) + " l\r\nS\r\n";
}

void TfrxPDFExport::DrawPageDecor(TfrxReportPage& page)
{
    // Points per millimetre, as the margins are in millimetres while width_ and height_ are in
    // points.
    const double k = 72 / 25.4;
    const quint32 color = quint32(page.Color());
    // Fills the area inside the margins. The y axis points up, so the bottom edge is the bottom
    // margin itself, and the top edge is counted down from the page height.
    if (color != quint32(platform::clNone)) {
        const quint32 rgb = Rgb(color);
        const QByteArray c = DecorComponent(rgb & 0xFF) + " " + DecorComponent((rgb >> 8) & 0xFF) + " "
            + DecorComponent(rgb >> 16 & 0xFF);
        const double l = page.LeftMargin() * k;
        const double b = page.BottomMargin() * k;
        const double r = width_ - page.RightMargin() * k;
        const double t = height_ - page.TopMargin() * k;
        content_ += Num(0) + " w\r\n" + c + " RG\r\n" + c + " rg\r\n" + Num(l) + " " + Num(b) + " m\r\n" + Num(r) + " "
            + Num(b) + " l\r\n" + Num(r) + " " + Num(t) + " l\r\n" + Num(l) + " " + Num(t) + " l\r\nB\r\n";
    }
    TfrxFrame* frame = page.Frame();
    if (frame == nullptr || frame->Typ() == 0 || quint32(frame->Color()) == quint32(platform::clNone))
        return;
    // Report pixels per millimetre, 96 / 25.4 rounded. The edges are worked out in pixels and then
    // turned into points.
    const double px = 3.77953;
    const double L = page.LeftMargin() * px * 0.75;
    const double R = (page.Width() - page.RightMargin() * px) * 0.75;
    const double T = (page.Height() - page.TopMargin() * px) * 0.75;
    const double B = page.BottomMargin() * px * 0.75;
    const TfrxFrameLine& ll = *frame->LeftLine();
    const TfrxFrameLine& rl = *frame->RightLine();
    const TfrxFrameLine& tl = *frame->TopLine();
    const TfrxFrameLine& bl = *frame->BottomLine();
    const double wl = ll.Width() * 0.75, wr = rl.Width() * 0.75, wt = tl.Width() * 0.75, wb = bl.Width() * 0.75;
    const auto line = [this](const TfrxFrameLine& l, double x1, double y1, double x2, double y2) {
        DrawFrameLine(quint32(l.Color()), int(l.Style()), l.Width(), x1, y1, x2, y2);
    };
    const bool dl = ll.Style() == TfrxFrameStyle::fsDouble, dr = rl.Style() == TfrxFrameStyle::fsDouble;
    const bool dt = tl.Style() == TfrxFrameStyle::fsDouble, db = bl.Style() == TfrxFrameStyle::fsDouble;
    // A double side is drawn as two lines, one line width to either side of the edge: with the
    // edge at 30 and a width of 0.75 they lie at 29.25 and 30.75. Their ends shift by the widths
    // of the neighbouring sides, so the inner and outer lines meet at the corners.
    if (frame->Typ() & ftLeft) {
        if (dl) {
            line(ll, L - wl, T + wt, L - wl, B - wb);
            line(ll, L + wl, T - wt, L + wl, B + wb);
        } else {
            line(ll, L, T, L, B);
        }
    }
    if (frame->Typ() & ftRight) {
        if (dr) {
            line(rl, R - wr, T - wt, R - wr, B + wb);
            line(rl, R + wr, T + wt, R + wr, B - wb);
        } else {
            line(rl, R, T, R, B);
        }
    }
    if (frame->Typ() & ftTop) {
        if (dt) {
            line(tl, L - 1.5 * wl, T + wt, R + 1.5 * wr, T + wt);
            line(tl, L + 0.5 * wl, T - wt, R - 0.5 * wr, T - wt);
        } else {
            line(tl, L, T, R, T);
        }
    }
    if (frame->Typ() & ftBottom) {
        if (db) {
            line(bl, L - 1.5 * wl, B - wb, R + 1.5 * wr, B - wb);
            line(bl, L + 0.5 * wl, B + wb, R - 0.5 * wr, B + wb);
        } else {
            line(bl, L, B, R, B);
        }
    }
    content_ += color == quint32(platform::clNone) ? "S\r\n" : "B\r\n";
}

void TfrxPDFExport::DrawFrame(TfrxView& view)
{
    const TfrxFrame& f = *view.Frame();
    if (f.Typ() == 0 || quint32(f.Color()) == quint32(platform::clNone))
        return;
    // The shadow takes a strip off the right and the bottom of the view, so with one the right and
    // bottom edges below move inwards by S.
    const double S = f.DropShadow() ? f.ShadowWidth() : 0;
    const bool shadow = f.DropShadow();
    // Lines up to one pixel count as having no thickness, so thin frames stay on the exact edge of
    // the view.
    const auto w = [](const TfrxFrameLine& l) { return l.Width() <= 1 ? 0.0 : l.Width(); };
    const double L = w(*f.LeftLine()), R = w(*f.RightLine()), T = w(*f.TopLine()), B = w(*f.BottomLine());
    const double xl = view.AbsLeft(), yt = view.AbsTop(), xr = xl + view.Width(), yb = yt + view.Height();
    // Names starting with a belong to the left edge, b to the top, c to the right and d to the
    // bottom; they are the places of outer lines, inner lines and line ends. With the left edge at
    // 100 and L at 2, the outer line of a double side lies at 99 and the inner one at 103.
    const double a1 = xl - L / 2, a2 = xl - L, a3 = xl + L / 2 + 2, a4 = xl + 2;
    const double b1 = yt - T / 2, b2 = yt + T / 2 + 2;
    const double c1 = shadow ? xr - R / 2 - S : xr + R / 2;
    const double c2 = shadow ? xr - S : xr + R;
    const double c3 = shadow ? xr - R - S - 2 : xr - 2;
    const double c4 = shadow ? xr - 1.5 * R - S - 2 : xr - R / 2 - 2;
    const double c5 = shadow ? xr + R / 2 - S : xr + R / 2;
    const double c6 = shadow ? xr - S : xr;
    const double d1 = shadow ? yb - B / 2 - S : yb + B / 2;
    const double d2 = shadow ? yb - 1.5 * B - S - 2 : yb - B / 2 - 2;
    const double d3 = shadow ? yb - S : yb;
    const auto line = [this](const TfrxFrameLine& l, double x1, double y1, double x2, double y2) {
        DrawFrameLine(quint32(l.Color()), int(l.Style()), l.Width(), ToPdfX(x1), ToPdfY(y1), ToPdfX(x2), ToPdfY(y2));
    };
    const quint8 typ = f.Typ();
    const auto dbl = [](const TfrxFrameLine& l) { return l.Style() == TfrxFrameStyle::fsDouble; };
    // The inner line of a double side stops at the inner line of its neighbour where that side is
    // drawn, and runs on to the outer end where it is not.
    const double yFrom = (typ & ftTop) ? b2 : b1, yTo = (typ & ftBottom) ? d2 : d1;
    const double xFrom = (typ & ftLeft) ? a4 : a2, xTo = (typ & ftRight) ? c3 : c2;
    if (typ & ftLeft) {
        const TfrxFrameLine& l = *f.LeftLine();
        // A double side gives an outer line along its full length and an inner one between the
        // ends found above; another style gives one line on the edge.
        if (dbl(l)) {
            line(l, a1, b1, a1, d1);
            line(l, a3, yFrom, a3, yTo);
        } else {
            line(l, xl, yt, xl, d3);
        }
    }
    if (typ & ftRight) {
        const TfrxFrameLine& l = *f.RightLine();
        if (dbl(l)) {
            line(l, c1, b1, c1, d1);
            line(l, c4, yFrom, c4, yTo);
        } else {
            line(l, c6, yt, c6, d3);
        }
    }
    if (typ & ftTop) {
        const TfrxFrameLine& l = *f.TopLine();
        if (dbl(l)) {
            line(l, a2, b1, c2, b1);
            line(l, xFrom, b2, xTo, b2);
        } else {
            line(l, a1, yt, c5, yt);
        }
    }
    if (typ & ftBottom) {
        const TfrxFrameLine& l = *f.BottomLine();
        if (dbl(l)) {
            line(l, a2, d1, c2, d1);
            line(l, xFrom, d2, xTo, d2);
        } else {
            line(l, a1, d3, c5, d3);
        }
    }
}

void TfrxPDFExport::DrawLine(TfrxView& view)
{
    // The cast needs no test, since ExportObject has checked the type before calling.
    auto& lineView = static_cast<TfrxCustomLineView&>(view);
    const TfrxFrame& f = *view.Frame();
    // As on screen, a line that is not diagonal runs down its left edge when
    // its box is at least as tall as wide, else along its top.
    double width = view.Width(), height = view.Height();
    if (!lineView.Diagonal()) {
        if (height >= width)
            width = 0;
        else
            height = 0;
    }
    const double x0 = ToPdfX(view.AbsLeft()), y0 = ToPdfY(view.AbsTop());
    const double x1 = ToPdfX(view.AbsLeft() + width), y1 = ToPdfY(view.AbsTop() + height);
    content_ += DashPattern(f.Style(), f.Width()) + "\r\n" + PdfColor(quint32(f.Color())) + " RG\r\n"
        + Num(f.Width() * 0.75) + " w\r\n" + Num(x0) + " " + Num(y0) + " m\r\n" + Num(x1) + " " + Num(y1)
        + " l\r\nS\r\n";
    // The first point is the arrow's tip, the second the line's other end, which tells DrawArrow
    // the direction.
    if (lineView.ArrowStart())
        DrawArrow(view, x0, y0, x1, y1);
    if (lineView.ArrowEnd())
        DrawArrow(view, x1, y1, x0, y0);
}

// Finds the point on the line that lies the arrow's length away from the tip (tx, ty) towards (ox,
// oy), then steps the arrow's width to both sides of it. The three points make the head.
void TfrxPDFExport::DrawArrow(TfrxView& view, double tx, double ty, double ox, double oy)
{
    auto& lineView = static_cast<TfrxCustomLineView&>(view);
    const double e = lineView.ArrowLength() * 0.75;
    const double f = lineView.ArrowWidth() * 0.75;
    double p1x, p1y, p3x, p3y;
    // A vertical line has no slope, so its base point is found directly. If tip and far end lie on
    // the same side of it, the base was set beyond the tip and is moved to the other side.
    if (tx == ox) {
        double by = ty - e;
        if ((ty - by) * (oy - by) > 0)
            by = ty + e;
        p1x = tx - f;
        p1y = by;
        p3x = tx + f;
        p3y = by;
    } else {
        // The line is y = kx + n, and the base solves a quadratic equation for the distance e.
        // With the tip at (30, 40), the other end at (0, 0) and e = 10, the solutions are x = 36
        // and x = 24; 36 lies beyond the tip, so the test below chooses 24, and the base is (24,
        // 32).
        const double k = (ty - oy) / (tx - ox);
        const double n = (tx * oy - ty * ox) / (tx - ox);
        const double u = 2 * (k * (n - ty) - tx);
        const double v = k * k + 1;
        const double D = u * u - 4 * v * (n * n + tx * tx + ty * ty - e * e - 2 * ty * n);
        // Rounding can take a discriminant near zero slightly below it, and its root would then be
        // NaN.
        const double root = std::sqrt(std::max(0.0, D));
        double bx = (root - u) / (2 * v);
        if ((tx - bx) * (ox - bx) > 0)
            bx = (-u - root) / (2 * v);
        const double by = n + k * bx;
        // For a sloping line the side points follow the perpendicular by way of its angle; a
        // horizontal one needs just a step up and down.
        if (ty != oy) {
            const double theta = std::atan(k);
            p1x = bx + f * std::sin(theta);
            p1y = by - f * std::cos(theta);
            p3x = bx - f * std::sin(theta);
            p3y = by + f * std::cos(theta);
        } else {
            p1x = p3x = bx;
            p1y = by - f;
            p3y = by + f;
        }
    }
    content_ += DashPattern(view.Frame()->Style(), view.Frame()->Width()) + "\r\n" + Num(p1x) + " " + Num(p1y)
        + " m\r\n" + Num(tx) + " " + Num(ty) + " l\r\n" + Num(p3x) + " " + Num(p3y) + " l\r\n";
    // A solid head is closed, filled and stroked by "b"; an open one keeps its two strokes from
    // the tip.
    if (lineView.ArrowSolid())
        content_ += "1 j\r\n" + PdfColor(quint32(view.Frame()->Color())) + " rg\r\nb\r\n";
    else
        content_ += "S\r\n";
}

void TfrxPDFExport::DrawShape(TfrxView& view)
{
    auto& shape = static_cast<TfrxShapeView&>(view);
    const TfrxFrame& f = *view.Frame();
    const double l = view.AbsLeft(), t = view.AbsTop(), wd = view.Width(), ht = view.Height();
    const QByteArray fc = PdfColor(quint32(f.Color()));
    const QByteArray lw = Num(f.Width() * 0.75);
    const QByteArray bg = PdfColor(quint32(view.Color()));
    // Painting operator of the closed shapes: stroke alone without a background colour, otherwise
    // fill and stroke. The diagonals enclose nothing and are always stroked.
    const QByteArray P = quint32(view.Color()) == quint32(platform::clNone) ? "S" : "B";
    const auto pt = [this](double x, double y) { return Num(ToPdfX(x)) + " " + Num(ToPdfY(y)); };
    content_ += DashPattern(f.Style(), f.Width()) + "\r\n";
    const QByteArray first = fc + " RG\r\n" + lw + " w\r\n" + bg + " rg\r\n";
    switch (shape.Shape()) {
    case TfrxShapeKind::skRectangle:
        // The "re" operator starts at the lower left corner, hence the bottom edge t + ht.
        content_ += first + Num(ToPdfX(l)) + " " + Num(ToPdfY(t + ht)) + " \r\n" + Num(wd * 0.75) + " " + Num(ht * 0.75)
            + " re\r\n" + P + "\r\n";
        break;
    case TfrxShapeKind::skDiagonal1:
        content_ += fc + " RG\r\n" + lw + " w\r\n" + pt(l, t + ht) + " m\r\n" + pt(l + wd, t) + " l\r\nS\r\n";
        break;
    case TfrxShapeKind::skDiagonal2:
        content_ += fc + " RG\r\n" + lw + " w\r\n" + pt(l, t) + " m\r\n" + pt(l + wd, t + ht) + " l\r\nS\r\n";
        break;
    case TfrxShapeKind::skTriangle:
        content_ += first + pt(l + wd / 2, t) + " m " + pt(l + wd, t + ht) + " l " + pt(l, t + ht) + " l "
            + pt(l + wd / 2, t) + " l\r\n" + P + "\r\n";
        break;
    case TfrxShapeKind::skDiamond:
        content_ += first + pt(l + wd / 2, t) + " m " + pt(l + wd, t + ht / 2) + " l " + pt(l + wd / 2, t + ht) + " l "
            + pt(l, t + ht / 2) + " l " + pt(l + wd / 2, t) + " l\r\n" + P + "\r\n";
        break;
    case TfrxShapeKind::skEllipse: {
        // Four Bézier curves, from the right by way of the bottom, the left and the top. The
        // constants are 1 plus and 1 minus 0.5522847498, the usual control point distance with
        // which such a curve comes close to a quarter circle.
        const double g = wd / 2, h = ht / 2, k1 = 1.5522847498, k2 = 0.4477152502;
        const auto p = [&](double x, double y) { return pt(l + x, t + y); };
        content_ += first + p(2 * g, h) + " m\r\n" + p(2 * g, k1 * h) + " " + p(k1 * g, 2 * h) + " " + p(g, 2 * h)
            + " c\r\n" + p(k2 * g, 2 * h) + " " + p(0, k1 * h) + " " + p(0, h) + " c\r\n" + p(0, k2 * h) + " "
            + p(k2 * g, 0) + " " + p(g, 0) + " c\r\n" + p(k1 * g, 0) + " " + p(2 * g, k2 * h) + " " + p(2 * g, h)
            + " c\r\n" + P + "\r\n";
        break;
    }
    case TfrxShapeKind::skRoundRectangle: {
        // q is the distance from a corner at which the curve begins, and the control points lie
        // halfway, at r. A curve setting of 0 gives 7.48 pixels, the same as a setting of 2.
        const double q = shape.Curve() == 0 ? 7.48 : shape.Curve() * 3.74, r = q / 2, rt = l + wd, bm = t + ht;
        content_ += first + pt(l + q, bm) + " m\r\n" + pt(rt - q, bm) + " l\r\n" + pt(rt - r, bm) + " " + pt(rt, bm - r)
            + " " + pt(rt, bm - q) + " c\r\n" + pt(rt, t + q) + " l\r\n" + pt(rt, t + r) + " " + pt(rt - r, t) + " "
            + pt(rt - q, t) + " c\r\n" + pt(l + q, t) + " l\r\n" + pt(l + r, t) + " " + pt(l, t + r) + " "
            + pt(l, t + q) + " c\r\n" + pt(l, bm - q) + " l\r\n" + pt(l, bm - r) + " " + pt(l + r, bm) + " "
            + pt(l + q, bm) + " c\r\n" + P + "\r\n";
        break;
    }
    }
}

// Returns the font's place in fonts_, or -1 for a face that cannot be cut. A refusal is remembered
// too, so the face is read and reported once. With evenDamaged the refusal is passed over, and the
// new index then replaces the -1.
int TfrxPDFExport::FontFor(const QString& file, int faceIndex, const QByteArray& faceData, bool evenDamaged)
{
    const QString key = file + QLatin1Char('#') + QString::number(faceIndex);
    const auto found = fontIndex_.constFind(key);
    if (found != fontIndex_.constEnd() && (found.value() >= 0 || !evenDamaged))
        return found.value();
    // The index is the place the font will take, which holds because nothing is added to fonts_
    // before the push below.
    const int index = int(fonts_.size());
    auto font = std::make_unique<TfrxPDFFont>(file, faceData, index);
    // Glyph ids of a face the subsetter rejects would need the damaged file
    // itself in the document, so its characters go to another face.
    if (!font->Problem.isEmpty() && !evenDamaged) {
        Note(QStringLiteral("Font %1 cannot be embedded (%2); its text is set in the next font that has it")
                 .arg(file, font->Problem));
        fontIndex_.insert(key, -1);
        return -1;
    }
    font->Name = "/F" + QByteArray::number(index);
    fonts_.push_back(std::move(font));
    fontIndex_.insert(key, index);
    return index;
}

// Gives the font and the glyph with which a character is finally shown. It tries the face the
// layout chose, then the later faces of the chain, then a default family, and at last the first
// face again, embedded whole.
std::pair<int, uint16_t> TfrxPDFExport::Settle(const platform::TSizedFont& sized, int faceIndex, uint16_t glyph,
                                               char32_t cp)
{
    const platform::TFontFace& face = sized.FallbackFace(faceIndex);
    const int font = FontFor(face.File, face.FaceIndex, face.Data);
    if (font >= 0)
        return {font, glyph};
    for (int i = faceIndex + 1; i < sized.FaceCount(); ++i) {
        // Glyph ids are valid within one face, so the character has to be looked up again in the
        // next; the id passed in is of no use there.
        const quint32 other = sized.GlyphIndex(i, cp);
        if (other == 0)
            continue;
        const platform::TFontFace& next = sized.FallbackFace(i);
        const int nextFont = FontFor(next.File, next.FaceIndex, next.Data);
        if (nextFont >= 0)
            return {nextFont, uint16_t(other)};
    }
    // The resolver's default family, where a character without a face of
    // its own shows as a blank box.
    const std::shared_ptr<const platform::TFontFace> fallback =
        platform::FindFontFace(QStringLiteral("Liberation Sans"), false, false);
    const int fallbackFont = FontFor(fallback->File, fallback->FaceIndex, fallback->Data);
    if (fallbackFont >= 0) {
        const QString text = QString::fromUcs4(&cp, 1);
        // Stays at 0, the box for missing characters, when the default family does not have the
        // character either.
        quint32 glyphs[2] = {0, 0};
        int count = 2;
        if (!fallback->Raw.glyphIndexesForChars(text.constData(), int(text.size()), glyphs, &count) || count < 1)
            glyphs[0] = 0;
        return {fallbackFont, uint16_t(glyphs[0])};
    }
    // No face at all can be cut to a subset: the damaged one goes in whole.
    return {FontFor(face.File, face.FaceIndex, face.Data, true), glyph};
}

TfrxPDFExport::GlyphCache& TfrxPDFExport::GlyphsOf(const std::shared_ptr<const platform::TSizedFont>& font)
{
    // The map holds pointers to the caches, so the reference returned, which DrawText keeps in
    // sizedGlyphs_, stays valid when other fonts are added.
    std::unique_ptr<GlyphCache>& cache = glyphCaches_[font.get()];
    if (cache == nullptr) {
        cache = std::make_unique<GlyphCache>();
        cache->Sized = font;
    }
    return *cache;
}

const TfrxPDFExport::GlyphSlot& TfrxPDFExport::Glyph(GlyphCache& cache, char32_t cp)
{
    GlyphSlot& slot = cp < 0x10000 ? cache.Basic[cp] : cache.Astral[cp];
    if (slot.Ready)
        return slot;
    // Marked before the work starts, so the early returns below are remembered as well.
    slot.Ready = true;
    const platform::TSizedFont& sized = *cache.Sized;
    // Set for hidden characters too. DrawText adds it whether or not a glyph is shown, so the text
    // behind keeps the place the layout gave it.
    slot.Advance = sized.Advance(cp);
    if (platform::IsDefaultIgnorable(cp)) {
        slot.Shown = false;
        return slot;
    }
    int faceIndex = sized.FaceIndexFor(cp);
    const quint32 glyph = sized.GlyphIndex(faceIndex, cp);
    const QString text = QString::fromUcs4(&cp, 1);
    slot.Face = faceIndex;
    // No face of the chain has the character, so the first face shows its glyph 0 instead.
    if (glyph == 0) {
        faceIndex = 0;
        NoteMissing(text);
        // An archival file names no .notdef glyph: the character is left out.
        if (PdfA) {
            slot.Shown = false;
            return slot;
        }
    }
    std::tie(slot.Font, slot.Glyph) = Settle(sized, faceIndex, uint16_t(glyph), cp);
    const platform::TFontFace& face = sized.FallbackFace(faceIndex);
    slot.Width = fonts_[size_t(slot.Font)]->Width(slot.Glyph);
    // From thousandths of the em to layout pixels: a width of 500 at an em of 100 is 50.
    const double width = slot.Width * sized.Em() / 1000.0;
    // Substitute glyphs fill the measured advance, so no gap splits a word
    // for viewers that find words by the gaps between glyphs.
    if (FontFor(face.File, face.FaceIndex, face.Data) < 0 && width > 0 && slot.Advance > 0) {
        const double scale = slot.Advance / width;
        if (scale >= 0.25 && scale <= 4)
            slot.Scale = scale;
    }
    fonts_[size_t(slot.Font)]->Use(slot.Glyph, text);
    return slot;
}

void TfrxPDFExport::NoteMissing(const QString& text)
{
    const QString message = PdfA ? QStringLiteral("No installed font has the character U+%1; it is left out")
                                 : QStringLiteral("No installed font has the character U+%1; it shows as a blank box");
    // Reports the code points one by one, padded to four digits, for example U+00E9; a cluster may
    // hold several.
    for (const char32_t cp : text.toUcs4())
        Note(message.arg(QString::number(uint(cp), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
}

void TfrxPDFExport::WriteGlyphs(int em, const QByteArray& sizeText, double extra)
{
    // The PDF advances each glyph by its font's width; where that strays
    // from the layout by a pixel (an eighth of a point) a TJ shift puts the
    // pen back.
    const double perPixel = 1000.0 / em;
    // Where the viewer's pen stands after the glyphs written so far, in layout pixels. It is
    // compared with the place the layout wants, g.X plus the shift for justified blanks.
    double pen = 0;
    double shift = 0; // the extra space of the blanks so far
    double rise = 0;
    double tz = 1; // the horizontal scale in force
    // The shown glyphs collect in run_ ("<…>" strings and shifts), then go
    // out as one Tj, or as a TJ array when there are shifts.
    TfrxPdfBuffer& run = run_;
    run.Clear();
    bool open = false;
    bool plain = true;
    const auto close = [&] {
        if (open)
            run += '>';
        open = false;
    };
    const auto show = [&] {
        close();
        if (!run.IsEmpty()) {
            const QByteArrayView bytes = run.View();
            if (plain) {
                content_.Append(bytes.data(), size_t(bytes.size()));
                content_ += " Tj\r\n";
            } else {
                content_ += '[';
                content_.Append(bytes.data(), size_t(bytes.size()));
                content_ += "] TJ\r\n";
            }
        }
        run.Clear();
        plain = true;
    };
    // The outer loop takes one font at a time and the inner one advances i over its glyphs. What
    // has been collected must be shown before the font changes, since the codes mean other glyphs
    // in another font.
    for (size_t i = 0; i < placed_.size();) {
        const int fontIndex = placed_[i].Font;
        const TfrxPDFFont& pdfFont = *fonts_[size_t(fontIndex)];
        content_ += pdfFont.Name;
        content_ += ' ';
        content_ += sizeText;
        content_ += " Tf\r\n";
        for (; i < placed_.size() && placed_[i].Font == fontIndex; ++i) {
            const Placed& g = placed_[i];
            // The rise applies to text shown after it, so the glyphs collected with the old one go
            // out first. The same holds for the scale below.
            if (g.Y != rise) {
                show();
                rise = g.Y;
                PutNum(content_, rise / kLayoutPerPoint);
                content_ += " Ts\r\n";
            }
            // Shaped glyphs carry 0, which counts as no scale of their own. No scale operator is
            // written for them here, so the one that DrawText set for the whole line stays in
            // force.
            const double scale = g.Scale > 0 ? g.Scale : 1;
            if (scale != tz) {
                show();
                tz = scale;
                PutNum(content_, tz * 100);
                content_ += " Tz\r\n";
            }
            // The horizontal scale applies to shifts as well as to widths.
            const double stray = pen - (g.X + shift);
            if (std::abs(stray) >= 1) {
                // A positive number in a TJ array moves the pen back: at an em of 100 a stray of 3
                // pixels gives 30. The pen is then corrected by the rounded number, so the
                // rounding error is seen by the next comparison and does not add up.
                const int n = Rnd(stray * perPixel / tz);
                close();
                PutInt(run, n);
                plain = false;
                pen -= n * tz / perPixel;
            }
            if (!open)
                run += '<';
            open = true;
            AppendHex4(run, g.Glyph);
            pen += g.Width * tz / perPixel;
            // The extra space counts from the glyph after the blank on, which then strays to the
            // left and gets its shift.
            if (g.Blank)
                shift += extra;
        }
        show();
    }
    // Rise and scale outlast the text object, so both are set back for the next line.
    if (rise != 0)
        content_ += "0 Ts\r\n";
    if (tz != 1)
        content_ += "100 Tz\r\n";
}

void TfrxPDFExport::DrawText(TfrxCustomMemoView& memo, double left, double top)
{
    const TfrxFrame& frame = *memo.Frame();
    const double fw = frame.Width();
    // Saves the graphics state and clips to the memo's box widened by the frame's width on each
    // side. The "Q" at the end of the method lifts the clip and a rotation again, so there must be
    // no return in between.
    content_ += "q\r\n";
    PutNums(content_,
            {ToPdfX(left - fw), ToPdfY(top + memo.Height() + fw), (memo.Width() + 2 * fw) * 0.75,
             (memo.Height() + 2 * fw) * 0.75});
    content_ += "re\r\nW\r\nn\r\n";
    // Width and height of the memo without its shadow; the alignment of the lines further down
    // uses these and not the full size.
    double o = memo.Width(), m = memo.Height();
    if (frame.DropShadow()) {
        const double sw = frame.ShadowWidth();
        o -= sw;
        m -= sw;
        const QByteArray sc = PdfColor(quint32(frame.ShadowColor()));
        content_ += sc + " rg\r\n" + sc + " RG\r\n" + Num(ToPdfX(left + o)) + " " + Num(ToPdfY(top + m + sw)) + " "
            + Num(sw * 0.75) + " " + Num(m * 0.75) + " re\r\nB\r\n" + Num(ToPdfX(left + sw)) + " "
            + Num(ToPdfY(top + m + sw)) + " " + Num(o * 0.75) + " " + Num(sw * 0.75) + " re\r\nB\r\n";
    }

    platform::TFont font;
    font.Assign(memo.Font());
    quint32 color = quint32(memo.Color());
    // Just the first highlight is looked at; when it is active its font and colour replace the
    // memo's own.
    if (memo.HighlightCount() > 0) {
        const TfrxHighlight* h = memo.Highlights()->Items(0);
        if (h->Active() && h->Font() != nullptr) {
            font.Assign(h->Font());
            color = quint32(h->Color());
        }
    }

    TfrxDrawText& renderer = frxDrawText();
    // The text renderer is shared, so it is locked for the rest of the method: its lines are read
    // until the last one is drawn. The guard below unlocks it also when something raises.
    renderer.Lock();
    struct Unlock {
        TfrxDrawText& r;
        ~Unlock() { r.Unlock(); }
    } unlock{renderer};
    renderer.SetFont(font);
    renderer.SetOptions(memo.WordWrap(), memo.AllowHTMLTags(), memo.RTLReading(), memo.WordBreak(), memo.Clipped(),
                        memo.Wysiwyg(), memo.Rotation());
    renderer.SetGaps(memo.ParagraphGap(), memo.CharSpacing(), memo.LineSpacing());
    // Whole pixels, with the frame's sides and the gaps taken off. The line breaks depend on this
    // rectangle, so it has to be worked out just as for the screen, or lines would break elsewhere
    // in the file.
    int rl = Rnd(left), rt = Rnd(top);
    int rr = Rnd(rl + memo.Width()), rb = Rnd(rt + memo.Height());
    if (frame.Typ() & ftLeft)
        rl += Rnd((fw - 1) / 2);
    if (frame.Typ() & ftTop)
        rt += Rnd((fw - 1) / 2);
    if (frame.Typ() & ftRight)
        rr -= Rnd(fw / 2);
    if (frame.Typ() & ftBottom)
        rb -= Rnd(fw / 2);
    const platform::TRect rect{rl + Rnd(memo.GapX()), rt + Rnd(memo.GapY()), rr - Rnd(memo.GapX()) + 1,
                               rb - Rnd(memo.GapY()) + 1};
    renderer.SetDimensions(1, 1, 1,
                           TfrxRect{double(rect.Left), double(rect.Top), double(rect.Right), double(rect.Bottom)},
                           rect);
    QStringList& lines = memoLines_;
    lines.clear();
    for (int i = 0; i < memo.Memo()->Count(); ++i)
        lines.append(memo.Memo()->Get(i));
    // Comes after font, options, gaps and dimensions are set; the line height and the lines are
    // read from the renderer afterwards.
    renderer.SetText(lines, memo.FirstParaBreak());
    const double LH = renderer.LineHeight();

    if (color != quint32(platform::clNone)) {
        content_ += PdfColor(color);
        content_ += " rg\r\n";
        PutNums(content_, {ToPdfX(left), ToPdfY(top + memo.Height()), memo.Width() * 0.75, memo.Height() * 0.75});
        content_ += "re\r\nf\r\n";
    }
    // After the background, which would cover it, and before the text and the rotation, which must
    // not turn it.
    DrawFrame(memo);

    const int size = font.Size();
    const int rotation = memo.Rotation();
    if (rotation > 0) {
        const double a = rotation * M_PI / 180;
        double ox, oy;
        // Moves the origin to the turning point and turns the axes there, so the lines of a
        // rotated memo are placed from its middle. For 90 degrees the matrix begins 0 1 -1 0.
        if (rotation == 90 || rotation == 180) {
            ox = ToPdfX(left + (size * 0.8 + memo.Width()) / 2);
            oy = rotation == 90 ? ToPdfY(top + memo.Height() / 2)
                                : ToPdfY(top + memo.Height() / 2 - memo.GapY() - (memo.Memo()->Count() == 1 ? 2 : 0));
        } else if (rotation == 270) {
            ox = ToPdfX(left + (memo.Width() - size * 0.8) / 2);
            oy = ToPdfY(top + memo.Height() / 2);
        } else {
            // Steep angles run along the memo's height and flat ones along its width, so the two
            // sides change roles.
            const bool across = (rotation >= 45 && rotation <= 135) || (rotation >= 225 && rotation <= 315);
            const double g = across ? memo.Height() : memo.Width(), h = across ? memo.Width() : memo.Height();
            ox = ToPdfX(left + (g * std::cos(a) + h * std::sin(a)) / 2);
            oy = ToPdfY(top + (g * std::sin(a) + h * std::cos(a)) / 2);
        }
        content_ += Num(std::cos(a)) + " " + Num(std::sin(a)) + " " + Num(-std::sin(a)) + " " + Num(std::cos(a)) + " "
            + Num(ox) + " " + Num(oy) + " cm\r\n";
    }
    // The line height is tested because it divides below, and the number of lines is capped, as a
    // tiny line height in a tall memo would give a huge count.
    if (memo.Underlines() && LH > 0) {
        const int n = int(std::min(10000.0, std::trunc(memo.Height() / LH)));
        for (int i = 1; i <= n; ++i) {
            const double y = ToPdfY(top + memo.GapY() + 1 + i * LH - memo.LineSpacing());
            content_ += PdfColor(quint32(frame.Color())) + " RG\r\n" + Num(fw * 0.75) + " w\r\n" + Num(ToPdfX(left))
                + " " + Num(y) + " m\r\n" + Num(ToPdfX(left + memo.Width())) + " " + Num(y) + " l\r\nS\r\n";
        }
    }

    const int count = renderer.LineCount();
    if (count > 0 && size > 0) {
        const quint32 fontColor = quint32(font.Color()) == quint32(platform::clNone) ? 0 : quint32(font.Color());
        const QByteArray fontColorText = PdfColor(fontColor);
        // As many lines laid out as the memo holds means that none was wrapped. The flags below
        // then treat each line as the end of a paragraph, so block alignment does not stretch it.
        const bool ownLines = count == memo.Memo()->Count();
        double cs = memo.CharSpacing() * 0.75;
        // Glyphs are set at the em the layout measured with, so they land
        // where it put them.
        const int em = Rnd(size * kLayoutPerPoint);
        // Memos in a row often share a font, so the sized font is kept between calls. A change of
        // name, style or em drops the pointer to the old glyph cache, which would give advances of
        // another font.
        if (sized_ == nullptr || em != sizedEm_ || font.Style() != sizedStyle_ || font.Name() != sizedName_) {
            sized_ = platform::SizedFont(font.Name(), font.Style(), em);
            sizedName_ = font.Name();
            sizedStyle_ = font.Style();
            sizedEm_ = em;
            sizedGlyphs_ = nullptr;
            sizeText_ = Num(em / kLayoutPerPoint);
        }
        const std::shared_ptr<const platform::TSizedFont>& layout = sized_;
        const QByteArray& sizeText = sizeText_;
        // Each face of the fallback chain that lacks the style asked for is
        // thickened or slanted on its own.
        const quint8 style = font.Style();
        // Bit 1 stands for bold and bit 2 for italic that the face does not have itself and that
        // must be imitated.
        const auto synthetic = [&](int face) {
            if ((style & (platform::fsBold | platform::fsItalic)) == 0)
                return quint8(0);
            return quint8(((style & platform::fsBold) && layout->SyntheticBold(face) ? 1 : 0)
                          | ((style & platform::fsItalic) && layout->SyntheticItalic(face) ? 2 : 0));
        };
        if (cs != 0)
            content_ += Num(cs) + " Tc\r\n";
        content_ += fontColorText;
        content_ += " rg\r\n";
        for (int k = 0; k < count; ++k) {
            const QString& line = renderer.Line(k);
            if (line.isEmpty())
                continue;
            // Flag 1 marks the first line of a paragraph, which gets the paragraph gap, and flag 2
            // the last, which is not justified.
            const int flags = ownLines ? (k == 0 ? 1 : 0) | 2 : renderer.LineFlags(k);
            const double pg = ownLines ? (k == 0 ? memo.ParagraphGap() : 0) : ((flags & 1) ? memo.ParagraphGap() : 0);
            const double lineCs = memo.HAlign() == TfrxHAlign::haRight ? cs : 0;

            // The glyphs at the positions the layout measured (pixels of the
            // measuring em), and the line's measured width.
            CodePoints(line, codePoints_);
            const std::vector<char32_t>& cps = codePoints_;
            placed_.clear();
            double measured = 0;
            double stretch = 1; // a shaped line is squeezed to the measured width
            // Right-to-left text and scripts that join or reorder go through the shaper. Other
            // text takes the cached path, one glyph for one character.
            if (memo.RTLReading() || TfrxPdfShaper::NeedsShaping(cps)) {
                const QString clean = QString::fromUcs4(cps.data(), qsizetype(cps.size()));
                const double shaped = shaper_->ShapeLine(*layout, em, clean, memo.RTLReading(), shaped_);
                for (const char32_t cp : cps)
                    measured += layout->Advance(cp);
                for (const TfrxShapedGlyph& g : shaped_) {
                    const QList<uint> chars = g.Text.toUcs4();
                    // Glyphs that stand just for invisible characters, such as joiners, are left
                    // out, as Glyph does on the other path.
                    if (!chars.isEmpty() && std::all_of(chars.begin(), chars.end(), [](uint c) {
                            return platform::IsDefaultIgnorable(char32_t(c));
                        }))
                        continue;
                    if (g.Index == 0 && !g.Text.isEmpty()) {
                        NoteMissing(g.Text);
                        if (PdfA)
                            continue;
                    }
                    const platform::TFontFace& face = layout->FallbackFace(g.Face);
                    // In place of a rejected face a cluster shows as its first
                    // character, so its later glyphs have no counterpart.
                    if (g.Text.isEmpty() && FontFor(face.File, face.FaceIndex, face.Data) < 0)
                        continue;
                    const char32_t first = g.Text.isEmpty() ? 0 : g.Text.toUcs4().front();
                    const auto [fontIndex, glyph] = Settle(*layout, g.Face, uint16_t(g.Index), first);
                    fonts_[size_t(fontIndex)]->Use(glyph, g.Text);
                    placed_.push_back(
                        Placed{fontIndex, glyph, g.X, g.Y, g.Text == QLatin1String(" "), 0, synthetic(g.Face),
                               fonts_[size_t(fontIndex)]->Width(glyph)});
                }
                // The line breaks were made with the sum of single advances, while shaping may
                // give another width. A line shaped to 110 but measured as 100 is set at 91
                // percent, so it still fits its place.
                if (shaped > 0 && measured > 0)
                    stretch = measured / shaped;
            } else {
                if (sizedGlyphs_ == nullptr)
                    sizedGlyphs_ = &GlyphsOf(layout);
                GlyphCache& cache = *sizedGlyphs_;
                for (const char32_t cp : cps) {
                    const GlyphSlot& slot = Glyph(cache, cp);
                    if (slot.Shown)
                        placed_.push_back(
                            Placed{slot.Font, slot.Glyph, measured, 0, cp == ' ', slot.Scale, synthetic(slot.Face),
                                   slot.Width});
                    // The characters' advances add up to the place of the next glyph and, after
                    // the loop, to the width of the line.
                    measured += slot.Advance;
                }
            }
            if (placed_.empty())
                continue;
            int spaces = 0;
            for (const Placed& g : placed_)
                spaces += g.Blank ? 1 : 0;
            const int chars = int(cps.size());
            double lw = measured / kLayoutPerPixel;
            double X, Y;
            // Width left for the text between the gaps, less the indent of a paragraph's first
            // line.
            const double aw0 = o - 2 * memo.GapX() - pg;
            const int lineCount = count;
            if (rotation == 0) {
                const double aw = aw0;
                const double le = left + memo.GapX() + pg;
                double x = le;
                switch (memo.HAlign()) {
                case TfrxHAlign::haCenter: x = le + (aw - lw) / 2; break;
                case TfrxHAlign::haRight: x = aw + le - lw; break;
                case TfrxHAlign::haBlock:
                    // A right-to-left block line that is at least 5 percent shorter than the space
                    // moves to the right edge: 180 in a width of 200 leaves 10 percent and so
                    // moves by 20.
                    if (memo.RTLReading() && aw != 0 && (aw - lw) / aw >= 0.05)
                        x = aw + le - lw;
                    break;
                default: break;
                }
                X = ToPdfX(x) - lineCs * (chars - 1);
                const double tp = top + memo.GapY() - size * 0.1;
                const double ah = m - 2 * memo.GapY();
                // Bottom edge of line k, counted from the top. For the other alignments the block
                // of lines is moved down as a whole: to the lower edge, or by half of the height
                // it leaves free.
                double bottom = tp + (k + 1) * LH;
                if (memo.VAlign() == TfrxVAlign::vaBottom)
                    bottom = ah + tp - (lineCount - k - 1) * LH;
                else if (memo.VAlign() == TfrxVAlign::vaCenter)
                    bottom = tp + (ah - LH * lineCount) / 2 + (k + 1) * LH;
                Y = ToPdfY(bottom - memo.LineSpacing());
            } else {
                // Counted from the middle of the memo, as the origin lies there now: half the side
                // is taken off, and y grows upwards, so v is subtracted.
                const bool across = (rotation >= 45 && rotation <= 135) || (rotation >= 225 && rotation <= 315);
                const double g = across ? m : o, h = across ? o : m;
                double x = -g / 2;
                if (memo.HAlign() == TfrxHAlign::haRight)
                    x = g / 2 - lw;
                else if (memo.HAlign() == TfrxHAlign::haCenter)
                    x = -lw / 2;
                X = x * 0.75 - lineCs * (chars - 1);
                double v = (k + 1) * LH - h / 2;
                if (memo.VAlign() == TfrxVAlign::vaBottom)
                    v = h / 2 - (lineCount - k - 1) * LH;
                else if (memo.VAlign() == TfrxVAlign::vaCenter)
                    v = -LH * lineCount / 2 + (k + 1) * LH;
                Y = size * 0.4 - v * 0.75;
            }
            const bool justify =
                memo.HAlign() == TfrxHAlign::haBlock && !ownLines && !(flags & 2) && spaces > 0 && rotation == 0;
            double extra = 0; // per blank, in layout pixels
            if (justify) {
                // The space left over is shared among the blanks. With 200 pixels available, which
                // are 1250 layout pixels, a line of 1100 and 3 blanks, each blank gets 50 more.
                // The width lw becomes the full one, so an underline reaches the end.
                extra = ((aw0 - (chars - 1) * memo.CharSpacing()) * kLayoutPerPixel - measured) / spaces;
                lw = aw0;
            }
            const auto writeText = [&](quint8 simulated, double blankExtra) {
                content_ += "BT\r\n";
                PutNums(content_, {X, Y});
                content_ += "Td\r\n";
                // Tm replaces the position set by Td, so it repeats X and Y; its third number
                // leans the glyphs to the right for an imitated italic.
                if (simulated & 2)
                    content_ += "1 0 0.3333 1 " + Num(X) + " " + Num(Y) + " Tm\r\n";
                // Bold is imitated by filling and stroking the outlines with a line of a
                // thirty-fifth of the size, 0.40 points at size 14. The mode outlasts the text
                // object and is set back to 0 below.
                if (simulated & 1)
                    content_ += "2 Tr " + Num(size / 35.0) + " w " + fontColorText + " RG\r\n";
                if (stretch != 1)
                    content_ += Num(stretch * 100) + " Tz\r\n";
                WriteGlyphs(em, sizeText, blankExtra);
                content_ += "ET\r\n";
                if (stretch != 1)
                    content_ += "100 Tz\r\n";
                if (simulated & 1)
                    content_ += "0 Tr\r\n";
            };
            quint8 classes = 0;
            for (const Placed& g : placed_)
                classes |= quint8(1 << g.Synthetic);
            // classes has one bit for each kind of imitation in the line, and the test is true
            // when a single bit is set. A line of kinds 0 and 1 has the value 3, and 3 & 2 is not
            // 0, so it is split.
            if ((classes & (classes - 1)) == 0) {
                writeText(placed_.front().Synthetic, extra);
            } else {
                // Faces simulated differently go out as text objects of their
                // own. Each glyph keeps its place in the whole line: the blanks'
                // extra space before it, and the character spacing the viewer
                // adds after every glyph of the line before it.
                const double spacing = cs * kLayoutPerPoint;
                std::vector<Placed> line = std::move(placed_);
                double blanks = 0;
                for (Placed& g : line) {
                    // The blanks' extra space is built into the positions here, which is why
                    // writeText is called with 0 below; passing extra again would add it twice.
                    g.X += blanks;
                    if (g.Blank)
                        blanks += extra;
                }
                for (quint8 simulated = 0; simulated < 4; ++simulated) {
                    if (!(classes & (1 << simulated)))
                        continue;
                    placed_.clear();
                    for (size_t k = 0; k < line.size(); ++k) {
                        if (line[k].Synthetic != simulated)
                            continue;
                        Placed g = line[k];
                        // k glyphs stand before this one in the whole line, but just
                        // placed_.size() of them in this text object. The viewer adds the
                        // character spacing for the latter alone, so the spacing of the others is
                        // added to the position.
                        g.X += double(k - placed_.size()) * spacing;
                        placed_.push_back(g);
                    }
                    writeText(simulated, 0);
                }
            }
            // Drawn after the text as a plain line over the width lw. At size 10 the underline
            // lies 1.2 points below the baseline and is 0.8 thick; the strike-out lies 2.8 above
            // it.
            if (font.Style() & platform::fsUnderline)
                content_ += "[] 0 d\r\n" + fontColorText + " RG\r\n" + Num(size * 0.08) + " w\r\n" + Num(X) + " "
                    + Num(Y - size * 0.12) + " m\r\n" + Num(X + lw * 0.75) + " " + Num(Y - size * 0.12) + " l\r\nS\r\n";
            if (font.Style() & platform::fsStrikeOut)
                content_ += fontColorText + " RG\r\n" + Num(size * 0.08) + " w\r\n" + Num(X) + " "
                    + Num(Y + size * 0.28) + " m\r\n" + Num(X + lw * 0.75) + " " + Num(Y + size * 0.28) + " l\r\nS\r\n";
        }
        if (cs != 0)
            content_ += "0 Tc\r\n";
    }
    content_ += "Q\r\n";
}

// --- links ---

bool TfrxPDFExport::PageWillBeWritten(int index) const
{
    // An unknown page count of 0 skips the upper test, and an empty selection stands for the whole
    // report. The index counts from 0.
    if (index < 0 || (pageCount_ > 0 && index >= pageCount_))
        return false;
    return selectedPages_.isEmpty() || selectedPages_.contains(index);
}

void TfrxPDFExport::AddAnnot(Annot annot)
{
    // The number is needed now for the page's list of annotations, while the object itself waits
    // in annots_ for WriteAnnots.
    annot.Number = NewObject();
    pageAnnots_ += QByteArray::number(annot.Number) + " 0 R\r\n";
    annots_.push_back(std::move(annot));
}

void TfrxPDFExport::AddLinks(TfrxView& view)
{
    const TfrxHyperlink& link = *view.Hyperlink();
    if (link.Value().isEmpty())
        return;
    Annot annot;
    // The rectangle is given as the lower left and the upper right corner, so the view's bottom
    // edge comes first.
    annot.Rect = Num(ToPdfX(view.AbsLeft())) + " " + Num(ToPdfY(view.AbsTop() + view.Height())) + " "
        + Num(ToPdfX(view.AbsLeft() + view.Width())) + " " + Num(ToPdfY(view.AbsTop()));
    const QString value = link.Value().trimmed();
    if (link.Kind() == TfrxHyperlinkKind::hkURL) {
        // The scheme is compared in lower case, so "HTTP:" passes too. An address without a colon
        // has no scheme and is left out with a note.
        const QString scheme = value.section(QLatin1Char(':'), 0, 0).toLower();
        if (!value.contains(QLatin1Char(':'))
            || (scheme != QLatin1String("http") && scheme != QLatin1String("https")
                && scheme != QLatin1String("mailto"))) {
            Note(QStringLiteral("The link \"%1\" of %2 is not an http, https or mailto address and was left out")
                     .arg(value, view.Name()));
            return;
        }
        // Non-ASCII as UTF-8 escapes, so the URI stays a plain literal string.
        QByteArray uri;
        // A blank becomes %20 and "é" becomes %C3%A9. Parentheses and backslashes are turned as
        // well, since they would end or change the literal string. A percent sign stays, so
        // escapes already in the address are not escaped twice.
        for (const char c : value.toUtf8()) {
            const uchar b = uchar(c);
            if (b < 33 || b > 126 || c == '(' || c == ')' || c == '\\')
                uri += '%' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
            else
                uri += c;
        }
        annot.Hyperlink = "(" + uri + ")";
        AddAnnot(std::move(annot));
    } else if (link.Kind() == TfrxHyperlinkKind::hkPageNumber) {
        bool ok = false;
        int n = value.toInt(&ok);
        // A number past the end leads to the last page: 99 in a report of 12 pages gives 12. That
        // page must still be among the exported ones.
        if (ok && pageCount_ > 0 && n > pageCount_)
            n = pageCount_;
        if (!ok || !PageWillBeWritten(n - 1)) {
            Note(QStringLiteral("The page link \"%1\" of %2 points to no exported page and was left out")
                     .arg(value, view.Name()));
            return;
        }
        // The link shows page numbers from 1, while pages are kept by index from 0.
        annot.DestPage = n - 1;
        annot.DestY = Rnd(ToPdfY(0));
        AddAnnot(std::move(annot));
    } else if (link.Kind() == TfrxHyperlinkKind::hkAnchor) {
        auto* report = dynamic_cast<TfrxReport*>(Report);
        TfrxCustomPreviewPages* pages = report != nullptr ? report->PreviewPages() : nullptr;
        // The anchor is looked up by the value as it stands, not the trimmed one, so blanks in an
        // anchor's name count.
        const std::optional<TfrxAnchorPlace> place =
            pages != nullptr ? pages->FindAnchorPlace(link.Value()) : std::nullopt;
        // The place already holds a page index, so nothing is taken off. A top that is not a
        // number could not be turned into a coordinate.
        if (!place || !PageWillBeWritten(place->Page) || !std::isfinite(place->Top)) {
            Note(QStringLiteral("The anchor link \"%1\" of %2 finds no anchor on an exported page and was left out")
                     .arg(link.Value(), view.Name()));
            return;
        }
        annot.DestPage = place->Page;
        annot.DestY = Rnd(ToPdfY(place->Top));
        AddAnnot(std::move(annot));
    }
}

// --- the dialog ---

namespace {

QString Res(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

} // namespace

TfrxPDFExportDialog::TfrxPDFExportDialog(TfrxPDFExport& filter)
    : TfrxExportDialog(filter, "TfrxPDFExportDialog", "8700", 294, 342, "8707", "8708"), pdf_(filter)
{
    PageControl1 = frxNamed(new QTabWidget(this), "PageControl1");
    PageControl1->setGeometry(4, 4, 286, 296);
    ExportPage = frxNamed(new QWidget, "ExportPage");
    InfoPage = frxNamed(new QWidget, "InfoPage");
    SecurityPage = frxNamed(new QWidget, "SecurityPage");
    ViewerPage = frxNamed(new QWidget, "ViewerPage");
    PageControl1->addTab(ExportPage, Res("107"));
    PageControl1->addTab(InfoPage, Res("8972"));
    PageControl1->addTab(SecurityPage, Res("8962"));
    PageControl1->addTab(ViewerPage, Res("8981"));

    // The base dialog has made these groups and the open box already; they are moved to the first
    // tab, and the boxes added below go beside them.
    GroupPageRange->setParent(ExportPage);
    GroupPageRange->setGeometry(4, 4, 272, 101);
    PageNumbersE->setGeometry(92, 58, 172, 21);
    DescrL->setGeometry(12, 80, 248, 18);
    GroupQuality->setParent(ExportPage);
    GroupQuality->setTitle(Res("8"));
    GroupQuality->setGeometry(4, 108, 272, 130);
    OpenCB->setParent(ExportPage);
    OpenCB->setGeometry(8, 244, 260, 17);
    PDFACB = AddCheckBox("PDFACB", "8701", 12, 20);
    EmbeddedCB = AddCheckBox("EmbeddedCB", "8702", 12, 40);
    PrintOptCB = AddCheckBox("PrintOptCB", "8703", 12, 60);
    OutlineCB = AddCheckBox("OutlineCB", "8704", 12, 80);
    BackgrCB = AddCheckBox("BackgrCB", "8705", 140, 20);
    TransparentCB = AddCheckBox("TransparentCB", "8705", 140, 40);
    // The box was made with the same text key as the one above it, so its caption is set here
    // directly.
    TransparentCB->setText(QStringLiteral("透明"));
    Label2 = frxNamed(new QLabel(QStringLiteral("JPEG 品质"), GroupQuality), "Label2");
    Label2->setGeometry(140, 62, 80, 17);
    Quality = frxNamed(new QLineEdit(QStringLiteral("100"), GroupQuality), "Quality");
    Quality->setGeometry(220, 60, 40, 21);

    auto* info = frxNamed(new QGroupBox(Res("8971"), InfoPage), "DocInfoGB");
    info->setGeometry(4, 4, 272, 190);
    const auto edit = [](QWidget* parent, const char* labelName, const char* key, const char* name, int top) {
        auto* label = frxNamed(new QLabel(Res(key), parent), labelName);
        label->setGeometry(8, top + 2, 90, 17);
        auto* box = frxNamed(new QLineEdit(parent), name);
        box->setGeometry(100, top, 164, 21);
        return box;
    };
    TitleE = edit(info, "TitleL", "8973", "TitleE", 20);
    AuthorE = edit(info, "AuthorL", "8974", "AuthorE", 48);
    SubjectE = edit(info, "SubjectL", "8975", "SubjectE", 76);
    KeywordsE = edit(info, "KeywordsL", "8976", "KeywordsE", 104);
    CreatorE = edit(info, "CreatorL", "8977", "CreatorE", 132);
    ProducerE = edit(info, "ProducerL", "8978", "ProducerE", 160);

    auto* sec = frxNamed(new QGroupBox(Res("8979"), SecurityPage), "SecGB");
    sec->setGeometry(4, 4, 272, 80);
    OwnPassE = edit(sec, "OwnPassL", "8964", "OwnPassE", 20);
    UserPassE = edit(sec, "UserPassL", "8965", "UserPassE", 48);
    // Keeps the typed passwords from being shown on the screen.
    OwnPassE->setEchoMode(QLineEdit::Password);
    UserPassE->setEchoMode(QLineEdit::Password);
    auto* perm = frxNamed(new QGroupBox(Res("8980"), SecurityPage), "PermGB");
    perm->setGeometry(4, 90, 272, 104);
    const auto box = [](QWidget* parent, const char* name, const char* key, int top) {
        auto* b = frxNamed(new QCheckBox(Res(key), parent), name);
        b->setGeometry(12, top, 250, 17);
        return b;
    };
    PrintCB = box(perm, "PrintCB", "8966", 20);
    ModCB = box(perm, "ModCB", "8967", 40);
    CopyCB = box(perm, "CopyCB", "8968", 60);
    AnnotCB = box(perm, "AnnotCB", "8969", 80);

    auto* viewer = frxNamed(new QGroupBox(Res("8982"), ViewerPage), "ViewerGB");
    viewer->setGeometry(4, 4, 272, 144);
    HideToolbarCB = box(viewer, "HideToolbarCB", "8983", 20);
    HideMenubarCB = box(viewer, "HideMenubarCB", "8984", 40);
    HideWindowUICB = box(viewer, "HideWindowUICB", "8985", 60);
    FitWindowCB = box(viewer, "FitWindowCB", "8986", 80);
    CenterWindowCB = box(viewer, "CenterWindowCB", "8987", 100);
    PrintScalingCB = box(viewer, "PrintScalingCB", "8988", 120);
    // Comes last, when the controls exist and have their places.
    MirrorForRightToLeft();
}

void TfrxPDFExportDialog::LoadOptions()
{
    PDFACB->setChecked(pdf_.PdfA);
    EmbeddedCB->setChecked(pdf_.EmbeddedFonts);
    PrintOptCB->setChecked(pdf_.PrintOptimized);
    OutlineCB->setChecked(pdf_.Outline);
    // With the outline hidden in the preview the box is off and cannot be turned on; see
    // ShowModal, which sets the option before the dialog opens.
    OutlineCB->setEnabled(pdf_.Outline);
    BackgrCB->setChecked(pdf_.Background);
    OpenCB->setChecked(pdf_.OpenAfterExport);
    TransparentCB->setChecked(pdf_.Transparency);
    Quality->setText(QString::number(pdf_.Quality));
    OwnPassE->setText(QString::fromLatin1(pdf_.OwnerPassword));
    UserPassE->setText(QString::fromLatin1(pdf_.UserPassword));
    // The four permission boxes share one option, a set of flags, which StoreOptions puts together
    // again.
    PrintCB->setChecked(pdf_.ProtectionFlags & ePrint);
    ModCB->setChecked(pdf_.ProtectionFlags & eModify);
    CopyCB->setChecked(pdf_.ProtectionFlags & eCopy);
    AnnotCB->setChecked(pdf_.ProtectionFlags & eAnnot);
    TitleE->setText(pdf_.Title);
    AuthorE->setText(pdf_.Author);
    SubjectE->setText(pdf_.Subject);
    KeywordsE->setText(pdf_.Keywords);
    CreatorE->setText(pdf_.Creator);
    ProducerE->setText(pdf_.Producer);
    HideToolbarCB->setChecked(pdf_.HideToolbar);
    HideMenubarCB->setChecked(pdf_.HideMenubar);
    HideWindowUICB->setChecked(pdf_.HideWindowUI);
    FitWindowCB->setChecked(pdf_.FitWindow);
    CenterWindowCB->setChecked(pdf_.CenterWindow);
    PrintScalingCB->setChecked(pdf_.PrintScaling);
}

void TfrxPDFExportDialog::StoreOptions()
{
    // Raises the conversion error before any option changes.
    const int quality = platform::StrToInt(Quality->text());
    // The number is stored without a range check; DrawPicture clamps it to 1 to 100 when a picture
    // is encoded.
    pdf_.Quality = quality;
    // The key calculation works on bytes, so the typed text becomes Latin-1 here, as in the
    // published properties.
    pdf_.OwnerPassword = OwnPassE->text().toLatin1();
    pdf_.UserPassword = UserPassE->text().toLatin1();
    pdf_.ProtectionFlags = quint8((PrintCB->isChecked() ? ePrint : 0) | (ModCB->isChecked() ? eModify : 0)
                                  | (CopyCB->isChecked() ? eCopy : 0) | (AnnotCB->isChecked() ? eAnnot : 0));
    pdf_.PdfA = PDFACB->isChecked();
    pdf_.EmbeddedFonts = EmbeddedCB->isChecked();
    pdf_.PrintOptimized = PrintOptCB->isChecked();
    pdf_.Outline = OutlineCB->isChecked();
    pdf_.Background = BackgrCB->isChecked();
    pdf_.OpenAfterExport = OpenCB->isChecked();
    pdf_.Transparency = TransparentCB->isChecked();
    pdf_.Title = TitleE->text();
    pdf_.Author = AuthorE->text();
    pdf_.Subject = SubjectE->text();
    pdf_.Keywords = KeywordsE->text();
    pdf_.Creator = CreatorE->text();
    pdf_.Producer = ProducerE->text();
    pdf_.HideToolbar = HideToolbarCB->isChecked();
    pdf_.HideMenubar = HideMenubarCB->isChecked();
    pdf_.HideWindowUI = HideWindowUICB->isChecked();
    pdf_.FitWindow = FitWindowCB->isChecked();
    pdf_.CenterWindow = CenterWindowCB->isChecked();
    pdf_.PrintScaling = PrintScalingCB->isChecked();
}

} // namespace vizadivive
