#include "platform/graphics/font_resolver.h"
#include "platform/graphics/font_names.h"

#include "platform/runtime/exceptions.h"
#include "platform/graphics/font.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QTransform>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <fontconfig/fontconfig.h>

namespace platform {

namespace {

struct TSubstitution {
    const char16_t* Name;
    const char* Family;
};

// Every name templates use for a face that is not installed here.
constexpr TSubstitution kSubstitutions[] = {
    {u"Arial", "Liberation Sans"},
    {u"Times New Roman", "Liberation Serif"},
    {u"Courier New", "Liberation Mono"},
    {u"宋体", "AR PL UMing CN"},
    {u"SimSun", "AR PL UMing CN"},
    {u"新宋体", "AR PL UMing CN"},
    {u"NSimSun", "AR PL UMing CN"},
    {u"黑体", "WenQuanYi Zen Hei"},
    {u"SimHei", "WenQuanYi Zen Hei"},
    {u"微软雅黑", "WenQuanYi Zen Hei"},
    {u"Microsoft YaHei", "WenQuanYi Zen Hei"},
    {u"Tahoma", "DejaVu Sans"},
    {u"MS Sans Serif", "DejaVu Sans"},
    {u"Wingdings", "DejaVu Sans"},
};

// Symbol fonts draw their own codes; where one is replaced, the codes this
// program draws in it become the characters that show the same sign in the
// face that stands in.
constexpr TSymbolCharacter kWingdingsCharacters[] = {
    {0xFB, 0x2717}, // ballot x
    {0xFC, 0x2713}, // check mark
};

const char* const kDefaultFamily = "Liberation Sans";
const char* const kFallbackChain[] = {"AR PL UMing CN", "DejaVu Sans"};

quint16 U16(const QByteArray& d, qsizetype at)
{
    return at + 2 <= d.size() ? qFromBigEndian<quint16>(d.constData() + at) : 0;
}
qint16 S16(const QByteArray& d, qsizetype at)
{
    return qint16(U16(d, at));
}
quint32 U32(const QByteArray& d, qsizetype at)
{
    return at + 4 <= d.size() ? qFromBigEndian<quint32>(d.constData() + at) : 0;
}

// The sfnt whose table directory starts at base, rebuilt as a file of its own
// with its tables packed after the directory; none when a table lies outside
// the file.
QByteArray PackFace(const QByteArray& file, quint32 base)
{
    const int tables = U16(file, base + 4);
    if (qsizetype(base) + 12 + 16 * qsizetype(tables) > file.size())
        return {};
    QByteArray out(12 + 16 * tables, '\0');
    memcpy(out.data(), file.constData() + base, 12);
    for (int t = 0; t < tables; ++t) {
        const qsizetype rec = base + 12 + 16 * t;
        const quint32 offset = U32(file, rec + 8);
        const quint32 length = U32(file, rec + 12);
        if (qsizetype(offset) + qsizetype(length) > file.size())
            return {};
        memcpy(out.data() + 12 + 16 * t, file.constData() + rec, 16);
        qToBigEndian<quint32>(quint32(out.size()), out.data() + 12 + 16 * t + 8);
        out.append(file.constData() + offset, length);
        while (out.size() % 4 != 0)
            out.append('\0');
    }
    return out;
}

// The place of face index's table directory in a collection, or none.
std::optional<quint32> CollectionFaceBase(const QByteArray& file, int index)
{
    const quint32 count = U32(file, 8);
    if (index < 0 || quint32(index) >= count)
        return std::nullopt;
    return U32(file, 12 + 4 * index);
}

// The sfnt of one face of a collection, rebuilt as a file of its own (a
// plain font file is returned unchanged for face 0).
QByteArray ExtractFace(const QByteArray& file, int index)
{
    if (file.left(4) != "ttcf")
        return index == 0 ? file : QByteArray();
    const std::optional<quint32> base = CollectionFaceBase(file, index);
    return base ? PackFace(file, *base) : QByteArray();
}

// Font files stay mapped for the life of the process: a face's bytes come
// from the page cache as its tables are read, are never copied whole, and
// every user of the face (measuring, drawing, the PDF writer) shares them.
// A face of a collection has a private mapping of its own whose first bytes,
// the collection's header, are overwritten with that face's table directory:
// its tables' offsets count from the start of the file either way, so the
// mapping reads as a font file of that one face. The mappings are never
// undone, as the data of a face may outlive the face's cache entry.
struct TMappedFace {
    QString File;
    int Index = 0;
    // The file as it was mapped: a file written again is mapped afresh.
    qint64 Size = 0;
    QDateTime Modified;
    QByteArray Data;
    bool Collection = false;
};

struct TMappedFonts {
    std::mutex Mutex;
    std::vector<TMappedFace> Faces;
    std::vector<QFile*> Files;
};

TMappedFonts& MappedFonts()
{
    static TMappedFonts* fonts = new TMappedFonts;
    return *fonts;
}

// The mapped bytes of face index of the file; none when the file cannot be
// mapped or the face's directory does not fit before its tables (the caller
// reads the file then).
QByteArray MappedFace(const QString& path, int index)
{
    TMappedFonts& fonts = MappedFonts();
    std::lock_guard guard(fonts.Mutex);
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    for (const TMappedFace& face : fonts.Faces)
        if (face.Index == index && face.File == path && face.Size == info.size() && face.Modified == modified)
            return face.Data;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly) || file->size() < 12)
        return {};
    const qint64 size = file->size();
    uchar* bytes = file->map(0, size, QFileDevice::MapPrivateOption);
    if (bytes == nullptr)
        return {};
    const QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const bool collection = view.startsWith("ttcf");
    if (collection) {
        const std::optional<quint32> base = CollectionFaceBase(view, index);
        if (!base)
            return {};
        const int tables = U16(view, *base + 4);
        const qsizetype directory = 12 + 16 * qsizetype(tables);
        if (qsizetype(*base) + directory > size)
            return {};
        for (int t = 0; t < tables; ++t) {
            const qsizetype rec = *base + 12 + 16 * t;
            const quint32 offset = U32(view, rec + 8);
            if (qsizetype(offset) < directory || qsizetype(offset) + qsizetype(U32(view, rec + 12)) > size)
                return {};
        }
        memmove(bytes, bytes + *base, size_t(directory));
    } else if (index != 0) {
        return {};
    }
    fonts.Faces.push_back(TMappedFace{path, index, size, modified, view, collection});
    fonts.Files.push_back(file.release());
    return view;
}

QString FamilyOf(FcPattern* pattern)
{
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch)
        return QString::fromUtf8(reinterpret_cast<const char*>(family));
    return {};
}

bool PatternHasFamily(FcPattern* pattern, const QString& family)
{
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (QString::fromUtf8(reinterpret_cast<const char*>(name)).compare(family, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// fontconfig's best face of exactly that family, or nullptr when the family is not installed.
std::shared_ptr<TFontFace> MatchFace(const QString& family, bool bold, bool italic)
{
    static std::mutex fcMutex;
    std::lock_guard guard(fcMutex);
    FcConfig* config = FcConfigGetCurrent();
    if (config == nullptr && FcInit())
        config = FcConfigGetCurrent();
    FcPattern* pattern = FcPatternCreate();
    const QByteArray utf8 = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return nullptr;
    std::shared_ptr<TFontFace> face;
    FcChar8* file = nullptr;
    int index = 0;
    // The match's weight and slant are not read: fontconfig marks a family
    // without styled faces as bold or oblique when asked so, meaning that
    // the renderer should simulate the style. The face's own file says.
    if (PatternHasFamily(match, family) && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        face = std::make_shared<TFontFace>();
        face->Family = FamilyOf(match);
        face->File = QString::fromUtf8(reinterpret_cast<const char*>(file));
        face->FaceIndex = index;
    }
    FcPatternDestroy(match);
    return face;
}

bool LoadFace(TFontFace& face)
{
    face.Data = MappedFace(face.File, face.FaceIndex);
    if (face.Data.isEmpty()) {
        QFile file(face.File);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        face.Data = ExtractFace(file.readAll(), face.FaceIndex);
    }
    if (face.Data.isEmpty())
        return false;
    face.Raw.loadFromData(face.Data, 1000, QFont::PreferNoHinting);
    if (!face.Raw.isValid())
        return false;
    const QByteArray head = face.Raw.fontTable("head");
    const QByteArray os2 = face.Raw.fontTable("OS/2");
    const QByteArray post = face.Raw.fontTable("post");
    face.UnitsPerEm = U16(head, 18) > 0 ? U16(head, 18) : 2048;
    face.AvgCharWidth = S16(os2, 2);
    face.StrikeoutSize = S16(os2, 26);
    face.StrikeoutPosition = S16(os2, 28);
    face.WinAscent = U16(os2, 74);
    face.WinDescent = U16(os2, 76);
    if (face.WinAscent + face.WinDescent == 0) {
        const QByteArray hhea = face.Raw.fontTable("hhea");
        face.WinAscent = S16(hhea, 4);
        face.WinDescent = -S16(hhea, 6);
    }
    face.UnderlinePosition = S16(post, 8);
    face.UnderlineThickness = S16(post, 10);
    // Style: the OS/2 selection bits (italic, bold, oblique) and weight
    // class, else the head table's style bits.
    const quint16 macStyle = U16(head, 44);
    if (os2.size() >= 64) {
        const quint16 selection = U16(os2, 62);
        face.Bold = (selection & 0x20) != 0 || U16(os2, 4) >= 600;
        face.Italic = (selection & 0x201) != 0;
    } else {
        face.Bold = (macStyle & 1) != 0;
        face.Italic = (macStyle & 2) != 0;
    }
    // Advances read at an em of UnitsPerEm come out in font units.
    face.Raw.setPixelSize(face.UnitsPerEm);
    return true;
}

qint64 RoundHalfUp(double v)
{
    return qint64(std::floor(v + 0.5));
}

} // namespace

bool IsDefaultIgnorable(char32_t c)
{
    // Unicode's default-ignorable code points.
    static constexpr std::pair<char32_t, char32_t> ranges[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
        {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
        {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8},   {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    if (c < 0xAD)
        return false;
    for (const auto& [first, last] : ranges) {
        if (c < first)
            return false;
        if (c <= last)
            return true;
    }
    return false;
}

QString SubstituteFontFamily(const QString& name)
{
    for (const TSubstitution& s : kSubstitutions) {
        if (name.compare(QString::fromUtf16(s.Name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.Family);
    }
    return name;
}

QStringList SubstitutedFontNames()
{
    QStringList names;
    for (const TSubstitution& s : kSubstitutions)
        names << QString::fromUtf16(s.Name);
    return names;
}

namespace {

// Faces and sized fonts hold Qt's raw fonts, which must be released while
// Qt's font code still runs: the caches are emptied when the application
// object goes and are never destroyed themselves.
struct TSizedKey {
    QString Name; // lower case in the shared cache
    int Style = -1;
    int Em = 0;
    int Width = 0;
    bool operator==(const TSizedKey&) const = default;
};

size_t qHash(const TSizedKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.Name, key.Style, key.Em, key.Width);
}

struct TFontCaches {
    std::mutex FaceMutex;
    QHash<QString, std::shared_ptr<const TFontFace>> Faces;
    std::mutex SizedMutex;
    QHash<TSizedKey, std::shared_ptr<const TSizedFont>> Sized;
    bool ReleaseQueued = false;
};

// A page draws text in a handful of fonts, one object after another: a short
// list of the latest answers per thread spares the shared cache's lock and
// the face look-up that a font given by cell height needs. Keys compare the
// name as given, letter case included, so a hit is always exact.
template <typename Key>
class TRecentFonts {
public:
    const std::shared_ptr<const TSizedFont>* Find(const Key& key) const
    {
        for (const TEntry& entry : entries_) {
            if (entry.Font != nullptr && entry.FontKey == key)
                return &entry.Font;
        }
        return nullptr;
    }
    void Add(const Key& key, std::shared_ptr<const TSizedFont> font)
    {
        entries_[next_] = {key, std::move(font)};
        next_ = (next_ + 1) % entries_.size();
    }
    void Clear() { *this = {}; }

private:
    struct TEntry {
        Key FontKey;
        std::shared_ptr<const TSizedFont> Font;
    };
    std::array<TEntry, 8> entries_{};
    size_t next_ = 0;
};

struct TFontKey {
    QString Name;
    int Style = 0;
    int Height = 0;
    int Width = 0;
    int PixelsPerInch = 0;
    // The numbers first: the fonts of a page mostly share a name.
    bool operator==(const TFontKey& other) const
    {
        return Style == other.Style && Height == other.Height && Width == other.Width
            && PixelsPerInch == other.PixelsPerInch && Name == other.Name;
    }
};

// Both lists of one thread. Qt's post routine that empties the caches can run
// after this thread's thread-locals are destroyed (a program that leaves
// through exit() and deletes its application in an exit handler), so the
// lists say where they live while they do, in a plain pointer that outlasts
// them.
struct TRecentLists;
thread_local TRecentLists* liveRecentLists = nullptr;

struct TRecentLists {
    TRecentFonts<TSizedKey> Sized;
    TRecentFonts<TFontKey> ByFont;
    TRecentLists() { liveRecentLists = this; }
    ~TRecentLists() { liveRecentLists = nullptr; }
    TRecentLists(const TRecentLists&) = delete;
    TRecentLists& operator=(const TRecentLists&) = delete;
};

thread_local TRecentLists recentLists;

TFontCaches& FontCaches();

void ReleaseFontCaches()
{
    TFontCaches& caches = FontCaches();
    if (TRecentLists* lists = liveRecentLists) {
        lists->Sized.Clear();
        lists->ByFont.Clear();
    }
    std::scoped_lock guard(caches.FaceMutex, caches.SizedMutex);
    caches.Faces.clear();
    caches.Sized.clear();
    caches.ReleaseQueued = false;
}

TFontCaches& FontCaches()
{
    static TFontCaches* caches = new TFontCaches;
    return *caches;
}

// Called with the face mutex held, whenever a face enters the cache.
void QueueFontCacheRelease(TFontCaches& caches)
{
    if (!caches.ReleaseQueued) {
        caches.ReleaseQueued = true;
        qAddPostRoutine(ReleaseFontCaches);
    }
}

} // namespace

bool IsCollectionFaceData(const QByteArray& data)
{
    TMappedFonts& fonts = MappedFonts();
    std::lock_guard guard(fonts.Mutex);
    for (const TMappedFace& face : fonts.Faces)
        if (face.Collection && face.Data.constData() == data.constData())
            return true;
    return false;
}

QByteArray FontFaceFile(const QByteArray& data)
{
    return IsCollectionFaceData(data) ? PackFace(data, 0) : data;
}

std::shared_ptr<const TFontFace> FindFontFace(const QString& family, bool bold, bool italic)
{
    TFontCaches& caches = FontCaches();
    std::mutex& mutex = caches.FaceMutex;
    QHash<QString, std::shared_ptr<const TFontFace>>& cache = caches.Faces;
    const QString key = family.toLower() + QLatin1Char('|') + QChar(u'0' + (bold ? 1 : 0) + (italic ? 2 : 0));
    {
        std::lock_guard guard(mutex);
        auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    std::shared_ptr<TFontFace> face = MatchFace(family, bold, italic);
    if (face == nullptr || !LoadFace(*face)) {
        if (family.compare(QLatin1String(kDefaultFamily), Qt::CaseInsensitive) == 0)
            throw EInvalidGraphic(QStringLiteral("Font \"%1\" is not installed").arg(family));
        std::shared_ptr<const TFontFace> fallback = FindFontFace(QLatin1String(kDefaultFamily), bold, italic);
        std::lock_guard guard(mutex);
        QueueFontCacheRelease(caches);
        cache.insert(key, fallback);
        return fallback;
    }
    std::lock_guard guard(mutex);
    QueueFontCacheRelease(caches);
    cache.insert(key, face);
    return face;
}

namespace {

quint64 NextSizedFontSerial()
{
    static std::atomic<quint64> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

TSizedFont::TSizedFont(std::shared_ptr<const TFontFace> face, int emPixels, int width, bool bold, bool italic,
                       const QString& name)
    : serial_(NextSizedFontSerial()), em_(std::max(emPixels, 1)), width_(width), bold_(bold), italic_(italic), bmp_(new std::atomic<qint32>[0x10000])
{
    if (name.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0) {
        symbols_ = kWingdingsCharacters;
        symbolCount_ = std::size(kWingdingsCharacters);
    }
    faces_.push_back(std::move(face));
    for (const char* family : kFallbackChain) {
        std::shared_ptr<const TFontFace> f = FindFontFace(QLatin1String(family), false, false);
        if (f->Family.compare(faces_[0]->Family, Qt::CaseInsensitive) != 0)
            faces_.push_back(std::move(f));
    }
    const TFontFace& f = *faces_[0];
    ascent_ = int(RoundHalfUp(double(f.WinAscent) * em_ / f.UnitsPerEm));
    descent_ = int(RoundHalfUp(double(f.WinDescent) * em_ / f.UnitsPerEm));
    if (width_ > 0) {
        const qint64 natural = RoundHalfUp(double(f.AvgCharWidth) * em_ / f.UnitsPerEm);
        if (natural > 0)
            scaleX_ = double(width_) / double(natural);
    }
    for (int i = 0; i < 0x10000; ++i)
        bmp_[i].store(-1, std::memory_order_relaxed);
    drawing_.resize(faces_.size());
    device_.resize(faces_.size());
}

int TSizedFont::AverageCharWidth() const
{
    if (width_ > 0)
        return width_;
    return int(RoundHalfUp(double(faces_[0]->AvgCharWidth) * em_ / faces_[0]->UnitsPerEm));
}

int TSizedFont::UnderlinePosition() const
{
    return int(RoundHalfUp(-double(faces_[0]->UnderlinePosition) * em_ / faces_[0]->UnitsPerEm));
}

int TSizedFont::UnderlineThickness() const
{
    return std::max(1, int(RoundHalfUp(double(faces_[0]->UnderlineThickness) * em_ / faces_[0]->UnitsPerEm)));
}

int TSizedFont::StrikeoutPosition() const
{
    return int(RoundHalfUp(double(faces_[0]->StrikeoutPosition) * em_ / faces_[0]->UnitsPerEm));
}

int TSizedFont::StrikeoutSize() const
{
    return std::max(1, int(RoundHalfUp(double(faces_[0]->StrikeoutSize) * em_ / faces_[0]->UnitsPerEm)));
}

char32_t TSizedFont::Mapped(char32_t c) const
{
    for (size_t i = 0; i < symbolCount_; ++i)
        if (symbols_[i].Code == c)
            return symbols_[i].Character;
    return c;
}

int TSizedFont::FaceIndexFor(char32_t c) const
{
    c = Mapped(c);
    for (size_t i = 0; i < faces_.size(); ++i) {
        if (faces_[i]->Raw.supportsCharacter(uint(c)))
            return int(i);
    }
    return 0;
}

quint32 TSizedFont::GlyphIndex(int faceIndex, char32_t c) const
{
    c = Mapped(c);
    QChar units[2];
    int n = 1;
    if (c > 0xFFFF) {
        units[0] = QChar::highSurrogate(uint(c));
        units[1] = QChar::lowSurrogate(uint(c));
        n = 2;
    } else {
        units[0] = QChar(char16_t(c));
    }
    quint32 glyphs[2] = {0, 0};
    int count = 2;
    faces_[faceIndex]->Raw.glyphIndexesForChars(units, n, glyphs, &count);
    return glyphs[0];
}

int TSizedFont::ComputeAdvance(char32_t c) const
{
    if (c == 0xFEFF || c == 0x200B || c == 0x200C || c == 0x200D)
        return 0;
    const int fi = FaceIndexFor(c);
    const TFontFace& face = *faces_[fi];
    const quint32 glyph = GlyphIndex(fi, c);
    const QList<QPointF> adv = face.Raw.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
    const double units = adv.isEmpty() ? 0.0 : std::round(adv.first().x());
    return int(RoundHalfUp(units * em_ * scaleX_ / face.UnitsPerEm));
}

int TSizedFont::Advance(char32_t c) const
{
    if (c <= 0xFFFF) {
        qint32 a = bmp_[c].load(std::memory_order_relaxed);
        if (a < 0) {
            std::lock_guard guard(mutex_);
            a = ComputeAdvance(c);
            bmp_[c].store(a, std::memory_order_relaxed);
        }
        return a;
    }
    std::lock_guard guard(mutex_);
    for (const auto& [code, advance] : astral_) {
        if (code == c)
            return advance;
    }
    const int a = ComputeAdvance(c);
    astral_.emplace_back(c, a);
    return a;
}

qint64 TSizedFont::Advances(QStringView text, int extra, int* out) const
{
    qint64 sum = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        // Each advance is held to the range of its int slot: a stored
        // spacing may be near the limit.
        const auto widened = [extra](int advance) {
            return int(std::clamp<qint64>(qint64(advance) + extra, INT_MIN, INT_MAX));
        };
        int a;
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            a = widened(Advance(QChar::surrogateToUcs4(u, text[i + 1].unicode())));
            out[i] = a;
            out[++i] = 0;
        } else {
            a = widened(Advance(u));
            out[i] = a;
        }
        sum += a;
    }
    return sum;
}

qint64 TSizedFont::TextWidth(QStringView text, int extra) const
{
    qint64 sum = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // Widened before adding: a stored spacing may be near the limit.
            sum += qint64(Advance(QChar::surrogateToUcs4(u, text[i + 1].unicode()))) + extra;
            ++i;
        } else {
            sum += qint64(Advance(u)) + extra;
        }
    }
    return sum;
}

const QRawFont& TSizedFont::DrawingFont(int index) const
{
    std::lock_guard guard(mutex_);
    QRawFont& raw = drawing_[size_t(index)];
    if (!raw.isValid()) {
        raw.loadFromData(faces_[size_t(index)]->Data, em_, QFont::PreferNoHinting);
    }
    return raw;
}

const QRawFont& TSizedFont::DeviceFont(int index) const
{
    {
        std::lock_guard guard(mutex_);
        const QRawFont& raw = device_[size_t(index)];
        if (raw.isValid())
            return raw;
    }
    const TFontFace& face = *faces_[size_t(index)];
    QFont font(face.Family);
    font.setPixelSize(em_);
    font.setBold(face.Bold);
    font.setItalic(face.Italic);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || raw.familyName().compare(face.Family, Qt::CaseInsensitive) != 0)
        raw = DrawingFont(index);
    std::lock_guard guard(mutex_);
    device_[size_t(index)] = raw;
    return device_[size_t(index)];
}

QPainterPath TSizedFont::GlyphPath(int faceIndex, quint32 glyph) const
{
    const QRawFont& raw = DrawingFont(faceIndex);
    const quint64 key = (quint64(quint32(faceIndex)) << 32) | glyph;
    std::lock_guard guard(mutex_);
    auto it = paths_.constFind(key);
    if (it != paths_.constEnd())
        return *it;
    QPainterPath path = raw.pathForGlyph(glyph);
    if (scaleX_ != 1.0)
        path = QTransform::fromScale(scaleX_, 1.0).map(path);
    if (paths_.size() > 4096)
        paths_.clear();
    paths_.insert(key, path);
    return path;
}

QRectF TSizedFont::GlyphBounds(int faceIndex, quint32 glyph) const
{
    const quint64 key = (quint64(quint32(faceIndex)) << 32) | glyph;
    {
        std::lock_guard guard(mutex_);
        auto it = bounds_.constFind(key);
        if (it != bounds_.constEnd())
            return *it;
    }
    QRectF box = GlyphPath(faceIndex, glyph).boundingRect();
    const QRectF drawn = DeviceFont(faceIndex).boundingRect(glyph);
    if (!drawn.isEmpty())
        box = box.isEmpty() ? drawn : box.united(drawn);
    std::lock_guard guard(mutex_);
    if (bounds_.size() > 4096)
        bounds_.clear();
    bounds_.insert(key, box);
    return box;
}

TSizedFont::TCharGlyph TSizedFont::CharGlyph(char32_t c) const
{
    if (c < latin_.size() && latin_[c].Ready.load(std::memory_order_acquire))
        return latin_[c].Glyph;
    TCharGlyph glyph;
    glyph.Face = FaceIndexFor(c);
    glyph.Glyph = GlyphIndex(glyph.Face, c);
    if (c < latin_.size()) {
        std::lock_guard guard(mutex_);
        TLatinGlyph& slot = latin_[c];
        if (!slot.Ready.load(std::memory_order_relaxed)) {
            slot.Glyph = glyph;
            slot.Ready.store(true, std::memory_order_release);
        }
    }
    return glyph;
}

QRectF TSizedFont::CharBounds(char32_t c, const TCharGlyph& glyph) const
{
    if (c < latin_.size() && latin_[c].BoundsReady.load(std::memory_order_acquire))
        return latin_[c].Bounds;
    const QRectF box = GlyphBounds(glyph.Face, glyph.Glyph);
    if (c < latin_.size()) {
        std::lock_guard guard(mutex_);
        TLatinGlyph& slot = latin_[c];
        if (!slot.BoundsReady.load(std::memory_order_relaxed)) {
            slot.Bounds = box;
            slot.BoundsReady.store(true, std::memory_order_release);
        }
    }
    return box;
}

std::shared_ptr<const TSizedFont> SizedFont(const QString& name, quint8 style, int emPixels, int width)
{
    const bool bold = (style & fsBold) != 0;
    const bool italic = (style & fsItalic) != 0;
    const TSizedKey key{name, int(bold) + 2 * int(italic), emPixels, width};
    if (const auto* recent = recentLists.Sized.Find(key))
        return *recent;
    TSizedKey shared = key;
    shared.Name = name.toLower();
    TFontCaches& caches = FontCaches();
    std::shared_ptr<const TSizedFont> sized;
    {
        std::lock_guard guard(caches.SizedMutex);
        auto it = caches.Sized.constFind(shared);
        if (it != caches.Sized.constEnd())
            sized = *it;
    }
    if (sized == nullptr) {
        sized = std::make_shared<const TSizedFont>(FindFontFace(SubstituteFontFamily(name), bold, italic),
                                                   std::clamp(emPixels, 1, 20000), width, bold, italic, name);
        std::lock_guard guard(caches.SizedMutex);
        // Sizes come from templates: keep the cache bounded.
        if (caches.Sized.size() >= 64)
            caches.Sized.clear();
        caches.Sized.insert(shared, sized);
    }
    recentLists.Sized.Add(key, sized);
    return sized;
}

std::shared_ptr<const TSizedFont> SizedFont(const TFont& font)
{
    const TFontKey key{font.Name(), font.Style(), font.Height(), font.Width(),
                       font.Height() == 0 ? font.PixelsPerInch() : 0};
    if (const auto* recent = recentLists.ByFont.Find(key))
        return *recent;
    // Heights come from templates, any integer at all: the em is worked out
    // in floating point and brought into the sizes faces are made at.
    double em = 0;
    if (font.Height() < 0) {
        em = -double(font.Height());
    } else if (font.Height() > 0) {
        auto face = FindFontFace(SubstituteFontFamily(font.Name()), (font.Style() & fsBold) != 0,
                                 (font.Style() & fsItalic) != 0);
        const int cell = std::max(1, face->WinAscent + face->WinDescent);
        em = RoundHalfUp(double(font.Height()) * face->UnitsPerEm / cell);
    } else {
        em = RoundHalfUp(12.0 * font.PixelsPerInch() / 72.0);
    }
    auto sized = SizedFont(font.Name(), font.Style(), int(std::clamp(em, 1.0, 20000.0)), font.Width());
    recentLists.ByFont.Add(key, sized);
    return sized;
}

std::shared_ptr<const TSizedFont> SizedFontAt(const TFont& font, int pixelsPerInch)
{
    const int points = std::abs(font.Size());
    const int width = font.Width() > 0
        ? int(RoundHalfUp(double(font.Width()) * pixelsPerInch / std::max(1, font.PixelsPerInch())))
        : 0;
    return SizedFont(font.Name(), font.Style(), int(RoundHalfUp(double(points) * pixelsPerInch / 72.0)), width);
}

void MeasureExtents600(const TFont& font, QStringView text, int extra, std::vector<int>& extents)
{
    const auto sized = SizedFontAt(font, 600);
    extents.resize(size_t(text.size()));
    if (text.isEmpty())
        return;
    sized->Advances(text, extra, extents.data());
    int sum = 0;
    for (int& e : extents) {
        sum += e;
        e = sum;
    }
}

} // namespace platform
