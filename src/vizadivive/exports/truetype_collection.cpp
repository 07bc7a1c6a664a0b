/*
 * Parses the faces of a TrueType file or collection and writes subset font files from them.
 * Initialize creates a face for each directory offset without reading its tables. The lookups then
 * go through Prepare, which runs PrepareFont on a face that has not been parsed yet: directory
 * first, then LoadTables, then the checksums. Parsing fills the metric, loca and cmap vectors that
 * the later queries depend on. The keep list has to be filled before PackFont, which adds the
 * components of composites, rebuilds glyf and loca, copies the other tables and writes a new
 * directory and checksums.
 */
#include "vizadivive/exports/truetype_collection.h"

#include "platform/runtime/limits.h"

#include <algorithm>
#include <cstring>

namespace vizadivive {

namespace {

const QString kFormatError = QStringLiteral("TrueType font format error");

// Being [[noreturn]] lets the cases of the cmap switch and the end of Item finish with a call to
// this, with no break or return value behind it.
[[noreturn]] void Fail(const QString& message)
{
    throw ETrueTypeFontError(message);
}

// Packs four characters with the first one highest, so "head" becomes 0x68656164, the same value
// U32 reads from a directory entry. The casts through uint8_t keep a negative char from spreading
// its sign bits over the other bytes. The argument must hold at least four characters.
constexpr uint32_t Tag(const char* t)
{
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8
        | uint32_t(uint8_t(t[3]));
}

// Writes into a table copy stay inside it, whatever lengths a damaged
// directory claims.
void PutU16(QByteArray& out, qsizetype at, uint32_t v)
{
    if (at < 0 || at + 2 > out.size())
        Fail(kFormatError);
    out[at] = char(v >> 8);
    out[at + 1] = char(v);
}

// Goes through PutU16 for both halves, so the upper half may already be written when the lower one
// raises.
void PutU32(QByteArray& out, qsizetype at, uint32_t v)
{
    PutU16(out, at, v >> 16);
    PutU16(out, at + 2, v & 0xFFFF);
}

void AppendU16(QByteArray& out, uint32_t v)
{
    out.append(char(v >> 8));
    out.append(char(v));
}

void AppendU32(QByteArray& out, uint32_t v)
{
    AppendU16(out, v >> 16);
    AppendU16(out, v & 0xFFFF);
}

// Sum of big-endian words; a last partial word counts with zeros.
uint32_t WordSum(const char* data, qsizetype length)
{
    // The sum wraps modulo 2^32, as font checksums require. The five bytes 00 00 00 01 80 give
    // 0x00000001 + 0x80000000 = 0x80000001.
    uint32_t sum = 0;
    for (qsizetype i = 0; i < length; i += 4) {
        uint32_t word = 0;
        for (qsizetype k = 0; k < 4; ++k)
            word = word << 8 | (i + k < length ? uint8_t(data[i + k]) : 0u);
        sum += word;
    }
    return sum;
}

} // namespace

QString TableEntry::TAGLINE() const
{
    // Latin-1 maps each byte to one character and the length is passed explicitly, so a damaged
    // tag with zero or high bytes still gives four characters and converts back unchanged for the
    // skip test in PrepareFont.
    const char text[4] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
    return QString::fromLatin1(text, 4);
}

// Reads nothing yet. IsTrueType and PrepareFont can work from here, while the metric and glyph
// queries need a prepared face.
TrueTypeFont::TrueTypeFont(QByteArray file, uint32_t directoryOffset, ChecksumFaultAction action)
    : file_(std::move(file)), directory_(directoryOffset), action_(action)
{
}

uint16_t TrueTypeFont::U16(uint64_t at) const
{
    // Positions are 64-bit, so an offset near 2^32 plus an index cannot wrap round to a small
    // value and pass this test.
    if (at + 2 > uint64_t(file_.size()))
        Fail(kFormatError);
    const auto* p = reinterpret_cast<const uint8_t*>(file_.constData()) + at;
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t TrueTypeFont::U32(uint64_t at) const
{
    return uint32_t(U16(at)) << 16 | U16(at + 2);
}

// Reads the version straight from the file, so it works before PrepareFont. It raises when fewer
// than four bytes remain at the directory offset.
bool TrueTypeFont::IsTrueType() const
{
    const uint32_t version = U32(directory_);
    return version == 0x00010000 || version == Tag("true");
}

// Searches the kept tables, so a skipped table or one outside the file counts as absent. The
// pointer goes into tables_ and holds until PrepareFont fills that vector again.
const TableEntry* TrueTypeFont::Find(const char* tag) const
{
    const uint32_t t = Tag(tag);
    for (const TableEntry& e : tables_)
        if (e.tag == t)
            return &e;
    return nullptr;
}

const TableEntry& TrueTypeFont::Require(const char* tag) const
{
    const TableEntry* e = Find(tag);
    if (!e)
        Fail(kFormatError);
    return *e;
}

void TrueTypeFont::PrepareFont(const QList<QByteArray>& skip)
{
    // Directory: a 12-byte header, then 16-byte entries.
    sfntVersion_ = U32(directory_);
    const uint16_t count = U16(directory_ + 4);
    tables_.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = uint64_t(directory_) + 12 + 16 * uint64_t(i);
        TableEntry e{U32(at), U32(at + 4), U32(at + 8), U32(at + 12)};
        // Skipped entries are dropped before the bounds test, so they leave no note and are
        // neither checksummed nor copied by PackFont.
        if (skip.contains(e.TAGLINE().toLatin1()))
            continue;
        // Later code relies on this test when it reads table bytes directly, as CalcTableChecksum
        // and PackFont do. A required table dropped here makes Require raise afterwards.
        if (uint64_t(e.offset) + e.length > uint64_t(file_.size())) {
            notes_ << QStringLiteral("Table ID \"%1\" lies outside the font file.").arg(e.TAGLINE());
            continue;
        }
        tables_.push_back(e);
    }
    // A tag listed twice leaves open which table counts: readers would pick
    // one copy, the subset would keep both.
    std::vector<uint32_t> tags;
    for (const TableEntry& e : tables_)
        tags.push_back(e.tag);
    std::sort(tags.begin(), tags.end());
    if (std::adjacent_find(tags.begin(), tags.end()) != tags.end())
        Fail(kFormatError);
    LoadTables();
    CheckTablesChecksum();
    // Set last, so a face whose parsing raised does not count as prepared.
    prepared_ = true;
}

// Reads the fixed fields and arrays the other methods index without further tests. The order
// matters: locaFormat_ from head and numGlyphs_ from maxp must be known before loca can be
// measured.
void TrueTypeFont::LoadTables()
{
    const TableEntry& head = Require("head");
    if (head.length < 54)
        Fail(kFormatError);
    unitsPerEm_ = U16(head.offset + 18);
    // AdvanceWidth divides by this value, so zero is refused here.
    if (unitsPerEm_ == 0)
        Fail(kFormatError);
    locaFormat_ = int16_t(U16(head.offset + 50));
    if (locaFormat_ != 0 && locaFormat_ != 1)
        Fail(QStringLiteral("Unsupported Index to Location format"));

    const TableEntry& maxp = Require("maxp");
    if (maxp.length < 6)
        Fail(kFormatError);
    numGlyphs_ = U16(maxp.offset + 4);

    const TableEntry& hhea = Require("hhea");
    if (hhea.length < 36)
        Fail(kFormatError);
    const uint16_t metrics = U16(hhea.offset + 34);
    const TableEntry& hmtx = Require("hmtx");
    // An hmtx record takes four bytes, the advance and then the side bearing, hence the stride of
    // 4 below. At least one record is required because AdvanceWidth falls back on the last one.
    if (metrics == 0 || uint64_t(metrics) * 4 > hmtx.length)
        Fail(kFormatError);
    advances_.resize(metrics);
    for (uint32_t i = 0; i < metrics; ++i)
        advances_[i] = U16(uint64_t(hmtx.offset) + 4 * i);

    const TableEntry& loca = Require("loca");
    const uint32_t entrySize = locaFormat_ == 0 ? 2 : 4;
    // One entry more than there are glyphs is needed, since Outline takes the end of a glyph from
    // the entry after it.
    if (loca.length / entrySize < uint32_t(numGlyphs_) + 1)
        Fail(kFormatError);
    loca_.resize(size_t(numGlyphs_) + 1);
    // The short format stores half the byte offset, so a stored 0x0123 becomes 0x0246. Both
    // formats end up as byte offsets in loca_.
    for (uint32_t i = 0; i <= uint32_t(numGlyphs_); ++i)
        loca_[i] =
            locaFormat_ == 0 ? 2 * uint32_t(U16(uint64_t(loca.offset) + 2 * i)) : U32(uint64_t(loca.offset) + 4 * i);

    // PackFont copies the first 32 bytes of post, so a shorter table is refused. A missing one is
    // accepted.
    if (const TableEntry* post = Find("post"); post && post->length < 32)
        Fail(kFormatError);
    // The last field read ends at byte 78. With no OS/2 table, or a shorter one, the three values
    // stay 0.
    if (const TableEntry* os2 = Find("OS/2"); os2 && os2->length >= 78) {
        avgCharWidth_ = int16_t(U16(os2->offset + 2));
        winAscent_ = U16(os2->offset + 74);
        winDescent_ = U16(os2->offset + 76);
    }
    if (const TableEntry* cmap = Find("cmap"))
        LoadCmap(*cmap);
}

// Loads the first (3,1) subtable in format 4 and stops there. Formats 0, 2 and 6 under that
// platform and encoding raise, and other formats are passed over. If none is found the arrays stay
// empty and GetGlyphIndex returns 0 for every character.
void TrueTypeFont::LoadCmap(const TableEntry& e)
{
    const uint64_t end = uint64_t(e.offset) + e.length;
    if (e.length < 4)
        Fail(kFormatError);
    const uint16_t count = U16(e.offset + 2);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t record = uint64_t(e.offset) + 4 + 8 * uint64_t(i);
        if (record + 8 > end)
            Fail(kFormatError);
        if (U16(record) != 3 || U16(record + 2) != 1)
            continue;
        // The subtable lies inside the table, or a subset, which moves the
        // table, would read other bytes.
        const uint64_t sub = uint64_t(e.offset) + U32(record + 4);
        if (sub + 4 > end)
            Fail(kFormatError);
        switch (U16(sub)) {
        case 0: Fail(QStringLiteral("TO DO: ByteEncoding cmap format not implemented"));
        case 2: Fail(QStringLiteral("TO DO: HighByteMapping cmap format not implemented"));
        case 6: Fail(QStringLiteral("TO DO: TrimmedTable cmap format not implemented"));
        case 4: break;
        default: continue;
        }
        const uint64_t subEnd = sub + U16(sub + 2);
        if (subEnd > end)
            Fail(kFormatError);
        // The file stores twice the segment count. The four arrays follow a 14-byte header, with
        // two padding bytes after the end codes. For two segments the end codes start at sub + 14,
        // start codes at 20, deltas at 24, range offsets at 28 and glyph ids at 32.
        const uint32_t segments = U16(sub + 6) / 2u;
        const uint64_t ends = sub + 14, starts = ends + 2 * uint64_t(segments) + 2;
        const uint64_t deltas = starts + 2 * uint64_t(segments), ranges = deltas + 2 * uint64_t(segments);
        const uint64_t ids = ranges + 2 * uint64_t(segments);
        // Also keeps subEnd - ids from wrapping below, where it gives the size of the glyph id
        // array.
        if (ids > subEnd)
            Fail(kFormatError);
        endCount_.resize(segments);
        startCount_.resize(segments);
        idDelta_.resize(segments);
        idRangeOffset_.resize(segments);
        for (uint32_t s = 0; s < segments; ++s) {
            endCount_[s] = U16(ends + 2 * s);
            startCount_[s] = U16(starts + 2 * s);
            idDelta_[s] = int16_t(U16(deltas + 2 * s));
            idRangeOffset_[s] = U16(ranges + 2 * s);
        }
        glyphIdArray_.resize(size_t((subEnd - ids) / 2));
        for (size_t k = 0; k < glyphIdArray_.size(); ++k)
            glyphIdArray_[k] = U16(ids + 2 * k);
        return;
    }
}

// Takes the first segment whose end code reaches the character, which relies on segments being
// sorted by end code. A character below that segment's start falls in a gap and gets 0, as does
// one above the last end code.
uint16_t TrueTypeFont::GetGlyphIndex(uint32_t character) const
{
    for (size_t s = 0; s < endCount_.size(); ++s) {
        if (endCount_[s] < character)
            continue;
        if (character < startCount_[s])
            return 0;
        // The cast keeps the low 16 bits, so the delta works modulo 65536: with a delta of -29,
        // character 65 gives glyph 36.
        if (idRangeOffset_[s] == 0)
            return uint16_t(character + uint32_t(idDelta_[s]));
        // Relative to the segment's own idRangeOffset entry; an index outside
        // the array is a malformed map and gives no glyph.
        const int64_t k =
            int64_t(idRangeOffset_[s] / 2) + (character - startCount_[s]) + int64_t(s) - int64_t(endCount_.size());
        if (k < 0 || k >= int64_t(glyphIdArray_.size()))
            return 0;
        return glyphIdArray_[size_t(k)];
    }
    return 0;
}

uint32_t TrueTypeFont::CalcTableChecksum(const TableEntry& e) const
{
    uint32_t sum = WordSum(file_.constData() + e.offset, e.length);
    // The head checksum counts checkSumAdjustment as zero.
    if (e.tag == Tag("head"))
        sum -= U32(uint64_t(e.offset) + 8);
    return sum;
}

// Runs after LoadTables, on the kept tables. With the warn action a mismatch becomes a note and
// the face stays usable; with the throw action the first mismatch ends preparation.
void TrueTypeFont::CheckTablesChecksum()
{
    if (action_ == ChecksumFaultAction_IgnoreChecksum)
        return;
    for (const TableEntry& e : tables_) {
        const uint32_t computed = CalcTableChecksum(e);
        if (computed == e.checkSum)
            continue;
        const QString message =
            QStringLiteral("Table ID \"%1\" checksum error.%2 %3").arg(e.TAGLINE()).arg(computed).arg(e.checkSum);
        if (action_ == ChecksumFaultAction_ThrowException)
            Fail(message);
        checksumNotes_ << message;
    }
}

QString TrueTypeFont::NameItem(int nameId) const
{
    const TableEntry* name = Find("name");
    if (!name)
        return {};
    const uint64_t end = uint64_t(name->offset) + name->length;
    const uint16_t count = U16(name->offset + 2);
    const uint64_t storage = uint64_t(name->offset) + U16(name->offset + 4);
    // Records are 12 bytes, with the name id at 6, the text length at 8 and the text offset,
    // counted from the storage area, at 10. The language is not tested, so the first match in any
    // language wins.
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t r = uint64_t(name->offset) + 6 + 12 * uint64_t(i);
        if (r + 12 > end)
            break;
        const uint16_t platformId = U16(r), encoding = U16(r + 2);
        if (!((platformId == 3 && encoding == 1) || platformId == 0) || U16(r + 6) != nameId)
            continue;
        const uint64_t at = storage + U16(r + 10), length = U16(r + 8);
        if (at + length > end)
            return {};
        QString text;
        // Text is 16-bit big-endian units. An odd last byte is dropped: a length of 5 gives two
        // characters.
        for (uint64_t k = 0; k + 1 < length; k += 2)
            text.append(QChar(U16(at + k)));
        return text;
    }
    return {};
}

// Needs a prepared face. The division rounds down: an advance of 1229 at 2048 units per em gives
// 600. The product stays below 2^32 for any 16-bit advance.
int TrueTypeFont::AdvanceWidth(uint16_t glyph) const
{
    const size_t n = advances_.size();
    const uint16_t advance = advances_[std::min<size_t>(glyph, n - 1)];
    return int(uint32_t(advance) * 1000u / uint32_t(unitsPerEm_));
}

void TrueTypeFont::AddCharacterToKeepList(uint32_t value)
{
    if (value > 0xFFFF)
        Fail(QStringLiteral("Format error"));
    // Duplicates are dropped and the order of first use is kept. Whether the values are characters
    // or glyph ids is settled by the argument of PackFont.
    if (std::find(used_.begin(), used_.end(), uint16_t(value)) == used_.end())
        used_.push_back(uint16_t(value));
}

void TrueTypeFont::SetUsedGlyphs(const std::vector<uint32_t>& values)
{
    used_.clear();
    for (const uint32_t v : values)
        AddCharacterToKeepList(v);
}

// The glyph must be below numGlyphs_. Equal neighbouring offsets mean an empty outline such as a
// space, returned with size 0.
std::pair<uint32_t, uint32_t> TrueTypeFont::Outline(uint16_t glyph) const
{
    const TableEntry* glyf = Find("glyf");
    if (!glyf)
        Fail(QStringLiteral("Glyph table not found"));
    const uint32_t start = loca_[glyph], end = loca_[size_t(glyph) + 1];
    if (end < start || end > glyf->length)
        Fail(kFormatError);
    return {start, end - start};
}

// Keeps indices_ and widths_ parallel and free of duplicates, with kept_ as the lookup by glyph
// id.
void TrueTypeFont::Keep(uint16_t glyph)
{
    if (kept_[glyph])
        return;
    kept_[glyph] = true;
    indices_.push_back(glyph);
    widths_.push_back(AdvanceWidth(glyph));
}

// A composite's components, and theirs, ahead of the composite itself.
void TrueTypeFont::CollectComponents(uint16_t glyph, int depth)
{
    const auto [start, size] = Outline(glyph);
    if (size == 0)
        return;
    if (size < 10)
        Fail(kFormatError);
    const uint64_t base = uint64_t(Require("glyf").offset) + start;
    // The first field is the contour count, and a negative one marks a composite. The component
    // records start after the 10-byte glyph header.
    if (int16_t(U16(base)) >= 0)
        return;
    // A composite is marked as kept after its components, so kept_ does not stop a glyph that
    // contains itself. This limit ends such a recursion.
    if (depth >= platform::MaxFontCompositeDepth)
        Fail(kFormatError);
    uint64_t at = 10;
    for (;;) {
        if (at + 4 > size)
            Fail(kFormatError);
        const uint16_t flags = U16(base + at), component = U16(base + at + 2);
        if (component >= numGlyphs_)
            Fail(kFormatError);
        // Steps over the flags and glyph id, then the two arguments as words or bytes, then an
        // optional scale of one, two or four 16-bit values. Flags 0x0021 move from 10 to 18, where
        // the next component begins.
        at += 4 + ((flags & 0x0001) ? 4 : 2);
        if (flags & 0x0008)
            at += 2;
        else if (flags & 0x0040)
            at += 4;
        else if (flags & 0x0080)
            at += 8;
        if (at > size)
            Fail(kFormatError);
        // A kept glyph's components are kept already, so shared parts are
        // walked once.
        if (!kept_[component]) {
            CollectComponents(component, depth + 1);
            Keep(component);
        }
        // Bit 0x0020 announces another component record.
        if (!(flags & 0x0020))
            break;
    }
}

// Starts afresh on each call and sorts a copy, leaving used_ as it was. Components come first in
// indices_: if glyph 5 is built from 9 and 7, the result is 9, 7, 5.
void TrueTypeFont::CollectGlyphs()
{
    std::vector<uint16_t> used = used_;
    std::sort(used.begin(), used.end());
    indices_.clear();
    widths_.clear();
    kept_.assign(size_t(numGlyphs_), false);
    for (const uint16_t g : used) {
        // Ids outside the font get a note and are left out, because Outline and kept_ are indexed
        // by glyph id without a test.
        if (g >= numGlyphs_) {
            notes_ << QStringLiteral("Glyph %1 is not in the font.").arg(g);
            continue;
        }
        CollectComponents(g, 0);
        Keep(g);
    }
}

int TrueTypeFont::GlyphWidth(uint16_t glyph) const
{
    return glyph < kept_.size() && kept_[glyph] ? AdvanceWidth(glyph) : 0;
}

// Uses the same working lists as packing and clears them at the end, so Indices() is empty and
// GlyphWidth() returns 0 until the next PackFont.
void TrueTypeFont::CheckOutlines()
{
    if (!prepared_)
        PrepareFont(TrueTypeCollection::SkippedTables());
    const TableEntry* glyf = Find("glyf");
    if (!glyf)
        Fail(QStringLiteral("Glyph table not found"));
    indices_.clear();
    widths_.clear();
    kept_.assign(size_t(numGlyphs_), false);
    uint64_t total = 0;
    for (int g = 0; g < numGlyphs_; ++g) {
        total += Outline(uint16_t(g)).second;
        if (!kept_[size_t(g)]) {
            CollectComponents(uint16_t(g), 0);
            Keep(uint16_t(g));
        }
    }
    // The same limits as packing the whole face.
    if (total > glyf->length || (locaFormat_ == 0 && total > 0x1FFFE))
        Fail(kFormatError);
    indices_.clear();
    widths_.clear();
    kept_.clear();
}

QByteArray TrueTypeFont::PackFont(bool glyphIds)
{
    if (!prepared_)
        PrepareFont(TrueTypeCollection::SkippedTables());
    if (!glyphIds) {
        std::vector<uint32_t> glyphs;
        for (const uint16_t c : used_)
            glyphs.push_back(GetGlyphIndex(c));
        // The keep list now holds glyph ids in place of characters, and UsedGlyphs() returns those
        // from here on. Unmapped characters all become glyph 0.
        SetUsedGlyphs(glyphs);
    }
    CollectGlyphs();

    // glyf and loca: kept outlines in glyph order, every other glyph empty.
    const TableEntry& glyf = Require("glyf");
    std::vector<uint16_t> kept = indices_;
    std::sort(kept.begin(), kept.end());
    QByteArray newGlyf;
    std::vector<uint32_t> newLoca(size_t(numGlyphs_) + 1);
    size_t next = 0;
    for (int g = 0; g < numGlyphs_; ++g) {
        // The offset is recorded before the outline is appended, so a dropped glyph starts where
        // the next one does and has size 0. With three glyphs and only glyph 1 kept at 20 bytes,
        // the offsets are 0, 0, 20, 20.
        newLoca[size_t(g)] = uint32_t(newGlyf.size());
        if (next < kept.size() && kept[next] == g) {
            const auto [start, size] = Outline(uint16_t(g));
            // Outlines of a sound font never overlap, so the kept ones fit in
            // the old table; in the short format half the offset is 16 bits.
            const uint64_t end = uint64_t(newGlyf.size()) + size;
            if (end > glyf.length || (locaFormat_ == 0 && end > 0x1FFFE))
                Fail(kFormatError);
            newGlyf.append(file_.constData() + glyf.offset + start, qsizetype(size));
            ++next;
        }
    }
    newLoca[size_t(numGlyphs_)] = uint32_t(newGlyf.size());
    const TableEntry& locaEntry = Require("loca");
    QByteArray newLocaBytes;
    const uint32_t entrySize = locaFormat_ == 0 ? 2 : 4;
    // The table keeps its old length: entries past the glyph count repeat the final offset and a
    // partial entry is filled with zeros. For three glyphs, the short format and 11 bytes, that is
    // five entries and one zero byte.
    for (uint32_t i = 0; i < locaEntry.length / entrySize; ++i) {
        const uint32_t v = newLoca[std::min<size_t>(i, newLoca.size() - 1)];
        if (locaFormat_ == 0)
            AppendU16(newLocaBytes, v / 2);
        else
            AppendU32(newLocaBytes, v);
    }
    newLocaBytes.append(QByteArray(qsizetype(locaEntry.length % entrySize), '\0'));

    // Tables in the order they had in the file, each on a multiple of 4.
    std::vector<TableEntry> order = tables_;
    if (!directoryOrder_)
        std::stable_sort(order.begin(), order.end(),
                         [](const TableEntry& a, const TableEntry& b) { return a.offset < b.offset; });
    // The directory size is fixed before any body is added, so out.size() gives final table
    // offsets. It is a multiple of 4 for any table count.
    const qsizetype directorySize = 12 + 16 * qsizetype(order.size());
    QByteArray out(directorySize, '\0');
    qsizetype headAt = -1;
    for (TableEntry& e : order) {
        QByteArray body;
        if (e.tag == Tag("glyf"))
            body = newGlyf;
        else if (e.tag == Tag("loca"))
            body = newLocaBytes;
        else if (e.tag == Tag("post")) {
            body = file_.mid(e.offset, 32);
            // Version 3.0 of post carries no glyph names, so its 32-byte header is the whole
            // table.
            PutU32(body, 0, 0x00030000);
        } else {
            body = file_.mid(e.offset, e.length);
            if (e.tag == Tag("head")) {
                // The adjustment field must be zero while the head checksum and the file sum are
                // taken. The real value goes in at the very end.
                PutU32(body, 8, 0);
                headAt = out.size();
            }
        }
        // Overwrites the old position, so the body must have been copied from the file by now. The
        // entries are copies, and tables_ keeps the positions in the source file for another
        // packing.
        e.offset = uint32_t(out.size());
        e.length = uint32_t(body.size());
        e.checkSum = WordSum(body.constData(), body.size());
        out.append(body);
        out.append(QByteArray((4 - body.size() % 4) % 4, '\0'));
    }

    // Directory sorted by tag, with the search fields for the kept count.
    std::sort(order.begin(), order.end(), [](const TableEntry& a, const TableEntry& b) { return a.tag < b.tag; });
    const auto n = uint32_t(order.size());
    uint32_t selector = 0;
    // Finds the largest power of two not above n. Ten tables give selector 3, search range 128 and
    // a remaining range of 160 - 128 = 32.
    while ((2u << selector) <= n)
        ++selector;
    const uint32_t searchRange = 16u << selector;
    PutU32(out, 0, sfntVersion_);
    PutU16(out, 4, n);
    PutU16(out, 6, searchRange);
    PutU16(out, 8, selector);
    PutU16(out, 10, n * 16 - searchRange);
    for (uint32_t i = 0; i < n; ++i) {
        const qsizetype at = 12 + 16 * qsizetype(i);
        PutU32(out, at, order[i].tag);
        PutU32(out, at + 4, order[i].checkSum);
        PutU32(out, at + 8, order[i].offset);
        PutU32(out, at + 12, order[i].length);
    }
    // The sum covers the finished directory and all tables, so this must be the last write. It
    // makes the words of the whole file add up to 0xB1B0AFBA.
    if (headAt >= 0)
        PutU32(out, headAt + 8, 0xB1B0AFBAu - WordSum(out.constData(), out.size()));
    return out;
}

const QList<QByteArray>& TrueTypeCollection::SkippedTables()
{
    static const QList<QByteArray> skip{"EBLC", "EBDT", "hdmx", "VDMX", "DSIG"};
    return skip;
}

// Discards the earlier faces, so pointers handed out by LoadFont, LoadFace or Item no longer hold
// afterwards.
void TrueTypeCollection::Initialize(const QByteArray& buffer)
{
    faces_.clear();
    const QByteArray magic = buffer.left(4);
    if (magic == QByteArray("\0\1\0\0", 4) || magic == "true") {
        faces_.push_back(std::make_unique<TrueTypeFont>(buffer, 0, ChecksumFaultAction_Warn));
        return;
    }
    if (magic == "OTTO")
        return;
    if (magic != "ttcf" || buffer.size() < 12)
        Fail(kFormatError);
    const auto* p = reinterpret_cast<const uint8_t*>(buffer.constData());
    const auto be32 = [&](qsizetype at) {
        return uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
    };
    const uint32_t version = be32(4);
    if (version != 0x00010000 && version != 0x00020000)
        Fail(QStringLiteral("Unknown font collection version"));
    const uint32_t count = be32(8);
    // be32 does not check its position, so the whole offset list is measured here first. Two faces
    // need at least 20 bytes.
    if (12 + 4 * uint64_t(count) > uint64_t(buffer.size()))
        Fail(kFormatError);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t directory = be32(12 + 4 * qsizetype(i));
        if (uint64_t(directory) + 12 > uint64_t(buffer.size()))
            Fail(kFormatError);
        faces_.push_back(std::make_unique<TrueTypeFont>(buffer, directory, ChecksumFaultAction_Warn));
    }
}

// Turns a parse failure into a note and false, so the lookups can go on to the next face. A face
// of another outline type gives false without a note.
bool TrueTypeCollection::Prepare(TrueTypeFont& face)
{
    if (face.Prepared())
        return true;
    try {
        if (!face.IsTrueType())
            return false;
        face.PrepareFont(SkippedTables());
        return true;
    } catch (const ETrueTypeFontError& e) {
        notes_ << e.Message();
        return false;
    }
}

TrueTypeFont* TrueTypeCollection::LoadFont(const QString& name, bool bold, bool italic)
{
    static const std::pair<QString, QString> renamed[] = {
        {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic")},
        {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic")},
        {QStringLiteral("ＭＳ 明朝"), QStringLiteral("MS Mincho")},
        {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("MS PMincho")},
        {QStringLiteral("メイリオ"), QStringLiteral("Meiryo")},
        {QStringLiteral("Tahoma Bold"), QStringLiteral("Tahoma Negreta")},
    };
    QString target = name;
    const auto pair =
        std::find_if(std::begin(renamed), std::end(renamed), [&](const auto& p) { return p.first == name; });
    if (pair != std::end(renamed)) {
        // A renamed font is looked up by the exact name in the table, without the style suffixes.
        // Otherwise "Arial" with both styles becomes "Arial Bold Italic".
        target = pair->second;
    } else {
        if (bold)
            target += QStringLiteral(" Bold");
        if (italic)
            target += QStringLiteral(" Italic");
    }
    TrueTypeFont* first = nullptr;
    // Faces are parsed in file order until one matches, so those behind the match stay unparsed.
    // The collection keeps ownership of the face returned.
    for (const auto& face : faces_) {
        if (!Prepare(*face))
            continue;
        if (face->FullName() == target)
            return face.get();
        if (!first)
            first = face.get();
    }
    if (first)
        first->FSubstitutionName = target + QStringLiteral(" - ") + first->FullName();
    return first;
}

TrueTypeFont* TrueTypeCollection::LoadFace(int index)
{
    if (index < 0 || size_t(index) >= faces_.size())
        return nullptr;
    TrueTypeFont& face = *faces_[size_t(index)];
    return Prepare(face) ? &face : nullptr;
}

TrueTypeFont* TrueTypeCollection::Item(const QString& name)
{
    for (const auto& face : faces_)
        if (Prepare(*face) && face->NameItem(3) == name)
            return face.get();
    Fail(QStringLiteral("Font not found in collection"));
}

// Adds to the face's keep list without clearing it, so glyphs from earlier calls stay in the
// subset. Call SetUsedGlyphs first to start with an empty list.
QByteArray TrueTypeCollection::PackFont(TrueTypeFont& face, const std::vector<uint16_t>& glyphs)
{
    for (const uint16_t g : glyphs)
        face.AddCharacterToKeepList(g);
    return face.PackFont(true);
}

} // namespace vizadivive
