/*
 * Loads TrueType faces through TrueTypeCollection, packs them down to a few glyphs and checks that
 * the result is a valid font drawing those glyphs as before. Each subset is first read byte by
 * byte with the small big-endian helpers, then drawn by FreeType and, where a python has it,
 * loaded by fontTools. Packing settles which glyphs a face keeps, components included, so the
 * outline checks take face->Indices() after PackFont and not the list that was asked for. The
 * later tests use the same helpers to damage copies of one good fixture and compare the error
 * raised or the note left.
 */
#include "vizadivive/exports/truetype_collection.h"

#include "child_peak.h"
#include "expect_raises.h"
#include "platform/graphics/font_resolver.h"
#include "test_support.h"

#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vizadivive {
namespace {

using testsupport::DataPath;
using testsupport::ExpectRaises;
using testsupport::ReadFileBytes;

// Each byte goes through uint8_t first: where plain char is signed, a byte of 0x80 or more would
// otherwise widen with ones in its upper bits and spoil the bytes beside it. The bytes 00 01 00 00
// give 0x00010000. All four bytes from `at` must lie inside the array.
uint32_t Be32(const QByteArray& b, qsizetype at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8
        | uint8_t(b[at + 3]);
}

uint16_t Be16(const QByteArray& b, qsizetype at)
{
    return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1]));
}

// Overwrites two bytes in place, high byte first, so the file keeps its length and no table moves.
// Writing through the non-const index detaches a shared QByteArray, which leaves the array it was
// copied from unchanged.
void Put16(QByteArray& b, qsizetype at, uint16_t v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

void Put32(QByteArray& b, qsizetype at, uint32_t v)
{
    Put16(b, at, uint16_t(v >> 16));
    Put16(b, at + 2, uint16_t(v));
}

// The directory record of a table in a single-face file: offset of the record.
qsizetype Record(const QByteArray& font, const char* tag)
{
    // The number of tables stands at byte 4 and the 16-byte records follow from byte 12, so record
    // 2 begins at 44. The first match wins, which matters once a damage case lists a tag twice.
    for (int i = 0; i < Be16(font, 4); ++i)
        if (font.mid(12 + 16 * i, 4) == tag)
            return 12 + 16 * i;
    // The subset test expects -1 for a dropped table. TableOffset and TableLength add to the
    // result without looking at it, so they need a tag that is present.
    return -1;
}

// A record holds the tag, checksum, offset and length, four bytes each, hence the 8 here and the
// 12 in TableLength. The offset counts from the start of the file.
qsizetype TableOffset(const QByteArray& font, const char* tag)
{
    return Be32(font, Record(font, tag) + 8);
}
uint32_t TableLength(const QByteArray& font, const char* tag)
{
    return Be32(font, Record(font, tag) + 12);
}

// The sum wraps modulo 2^32 by design. In a sound font file the adjustment field in head is set so
// that all words add up to 0xB1B0AFBA, the value the tests compare with. One to three bytes after
// the last whole word would not be counted.
uint32_t WholeChecksum(const QByteArray& font)
{
    uint32_t sum = 0;
    for (qsizetype i = 0; i + 3 < font.size(); i += 4)
        sum += Be32(font, i);
    return sum;
}

// The python with fontTools, or empty.
QString FontToolsPython()
{
    // The interpreter at the fixed path is tried before whichever python3 the PATH gives, as the
    // two may have different modules installed.
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import fontTools")});
        // An interpreter that cannot import the module exits with a non-zero code, so it is passed
        // over just like one that crashes or does not finish.
        if (testsupport::WaitForExit(p, 30) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return {};
}

// fontTools loads the subset with every checksum verified and finds the kept
// outlines unchanged; empty when it agrees, else its complaint.
QString CheckWithFontTools(const QString& original, int face, const QByteArray& subset,
                           const std::vector<uint16_t>& kept)
{
    const QString python = FontToolsPython();
    // Without fontTools the answer is the same empty string as for agreement, so callers do not
    // fail on such a machine. InstalledFacesSubsetAndLoadElsewhere reports the gap by skipping at
    // its end.
    if (python.isEmpty())
        return {};
    // The directory is deleted when this function returns, so the script has to be done with the
    // file before then; the wait below sees to that.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("subset.ttf"));
    testsupport::WriteFileBytes(path, subset);
    QStringList ids;
    for (const uint16_t g : kept)
        ids << QString::number(g);
    QProcess p;
    p.start(python,
            {DataPath(QStringLiteral("vizadivive/exports/check_subset.py")), original, QString::number(face), path,
             ids.join(QLatin1Char(','))});
    testsupport::WaitForExit(p, 300);
    // Both streams are joined because python prints a traceback to standard error while a script's
    // own messages usually go to standard output.
    const QString output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode() == 0 ? QString() : output;
}

// FreeType (through QRawFont) draws every kept glyph of the subset as the
// original face draws it.
void ExpectSameOutlines(const QByteArray& original, const QByteArray& subset, const std::vector<uint16_t>& kept)
{
    // Both fonts are opened at the same pixel size, so the paths can be compared for equality
    // without scaling. The same number g is used on both sides: a subset keeps the original glyph
    // numbers and does not renumber.
    const QRawFont before(original, 100);
    const QRawFont after(subset, 100);
    // An invalid QRawFont returns empty paths, which would match any blank glyph. The assertion
    // leaves this helper only; the calling test goes on.
    ASSERT_TRUE(after.isValid());
    for (const uint16_t g : kept)
        EXPECT_EQ(after.pathForGlyph(g), before.pathForGlyph(g)) << "glyph " << g;
}

struct FixtureCase {
    const char* file;
    // Format 0 stores half of each offset in 16 bits, format 1 the full offset in 32 bits. The
    // test's entry() reads loca by this value.
    int locaFormat;
};

const FixtureCase kFixtures[] = {{"composite_short.ttf", 0}, {"composite_long.ttf", 1}};

// Glyphs of the fixtures: 0 .notdef, 1 space, 2 A (a box), 3 B (A moved),
// 4 C (B moved), 5 D (a box, beyond the long metrics).
TEST(TrueTypeSubset, KeepsNestedComponentsAndEmptiesTheRest)
{
    for (const FixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.file);
        const QString path = DataPath(QStringLiteral("vizadivive/exports/") + QLatin1String(c.file));
        const QByteArray font = ReadFileBytes(path);
        ASSERT_FALSE(font.isEmpty());
        TrueTypeCollection collection;
        collection.Initialize(font);
        TrueTypeFont* face = collection.LoadFont(QStringLiteral("Kelvora Test"), false, false);
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(face->FSubstitutionName.isEmpty());
        EXPECT_TRUE(face->Notes().isEmpty()) << face->Notes().join(QLatin1Char('\n')).toStdString();
        // C is glyph 4, the composite that refers to glyph 3, which in turn refers to glyph 2.
        // This makes it the one to request below.
        EXPECT_EQ(face->GetGlyphIndex('C'), 4);

        // The request is unsorted and leaves out glyphs 2 and 3. Glyph 4 brings in 3 and 3 brings
        // in 2, so the face ends up keeping 1 to 5 in ascending order, and glyph 0, which nobody
        // asked for, is dropped.
        const QByteArray subset = collection.PackFont(*face, {4, 1, 5});
        EXPECT_EQ(face->Indices(), (std::vector<uint16_t>{1, 2, 3, 4, 5}));
        // The hmtx rule: design advances per mille, the last one beyond the
        // long metrics.
        EXPECT_EQ(face->GlyphWidths(), (std::vector<int>{250, 600, 620, 640, 640}));
        // GlyphWidth takes a glyph number, not a position in the kept list: the list has five
        // entries, yet 5 is valid here. Glyph 0 is not kept and gives 0.
        EXPECT_EQ(face->GlyphWidth(5), 640);
        EXPECT_EQ(face->GlyphWidth(0), 0);

        EXPECT_EQ(WholeChecksum(subset), 0xB1B0AFBAu);
        // DSIG and hdmx are gone and the search fields fit the ten tables left.
        EXPECT_EQ(Be16(subset, 4), 10);
        // The largest power of two not above 10 tables is 8, so the search range is 8 * 16 = 128,
        // the selector is 3 as 2^3 = 8, and the shift is 10 * 16 - 128 = 32.
        EXPECT_EQ(Be16(subset, 6), 128);
        EXPECT_EQ(Be16(subset, 8), 3);
        EXPECT_EQ(Be16(subset, 10), 32);
        EXPECT_EQ(Record(subset, "DSIG"), -1);
        EXPECT_EQ(Record(subset, "hdmx"), -1);
        // Version 3.0 of post is the 32-byte header alone, with no glyph names. Names for dropped
        // glyphs would be dead weight in a subset.
        EXPECT_EQ(TableLength(subset, "post"), 32u);
        EXPECT_EQ(Be32(subset, TableOffset(subset, "post")), 0x00030000u);
        // The format wants every table to begin on a 4-byte boundary, also after a table whose own
        // length is not a multiple of 4.
        for (int i = 0; i < Be16(subset, 4); ++i)
            EXPECT_EQ(Be32(subset, 12 + 16 * i + 8) % 4, 0u);

        // loca: glyphs 0 and beyond the kept ones are empty; the last entry is
        // the new glyf length.
        const qsizetype loca = TableOffset(subset, "loca");
        const auto entry = [&](int g) {
            return c.locaFormat == 0 ? 2 * uint32_t(Be16(subset, loca + 2 * g)) : Be32(subset, loca + 4 * g);
        };
        // Glyph g occupies the bytes from entry g to entry g + 1, so two equal entries mean no
        // outline. Six glyphs need seven entries, which makes entry(6) the end of the last one.
        EXPECT_EQ(entry(0), entry(1));
        EXPECT_EQ(entry(6), TableLength(subset, "glyf"));
        // Glyph 2 was not requested, but it must still hold bytes: without the box the composites
        // 3 and 4 would draw nothing.
        EXPECT_LT(entry(2), entry(3));

        ExpectSameOutlines(font, subset, face->Indices());
        EXPECT_EQ(CheckWithFontTools(path, 0, subset, face->Indices()), QString());
    }
}

// Glyph 0 is left out when nobody asks for it, so this asks for it alone and expects it to stay. A
// second collection over the same bytes then chooses by character.
TEST(TrueTypeSubset, OnlyGlyphZeroKeepsGlyphZero)
{
    const QByteArray font = ReadFileBytes(DataPath(QStringLiteral("vizadivive/exports/composite_short.ttf")));
    TrueTypeCollection collection;
    collection.Initialize(font);
    TrueTypeFont* face = collection.LoadFace(0);
    ASSERT_NE(face, nullptr);
    const QByteArray subset = collection.PackFont(*face, {0});
    EXPECT_EQ(face->Indices(), (std::vector<uint16_t>{0}));
    EXPECT_EQ(WholeChecksum(subset), 0xB1B0AFBAu);
    // Packing by characters maps them through the cmap first.
    TrueTypeCollection again;
    again.Initialize(font);
    TrueTypeFont* byChar = again.LoadFace(0);
    // B maps to glyph 3, whose component is glyph 2, so a single character ends as {2, 3}.
    byChar->AddCharacterToKeepList('B');
    byChar->PackFont(false);
    EXPECT_EQ(byChar->Indices(), (std::vector<uint16_t>{2, 3}));
    // The number 70000 does not fit 16 bits; cut down, it would become 4464. It has to be refused
    // as given, not wrapped to some other glyph.
    ExpectRaises<ETrueTypeFontError>([&] { byChar->SetUsedGlyphs({70000}); }, QStringLiteral("Format error"));
}

struct InstalledCase {
    const char* family;
    const char* text;
};

// The faces of the substitution table, two of them inside collections.
const InstalledCase kInstalled[] = {
    {"Liberation Sans", "Hello, world"}, {"DejaVu Sans", "Ωμέγα ЖЯ"},         {"AR PL UMing CN", "中文字體"},
    {"AR PL UMing HK", "香港"},          {"WenQuanYi Zen Hei", "文泉驿正黑"},
};

// Runs the same subset checks on real fonts, with the face picked by index because some of the
// files are collections. A missing font counts as a failure of its own row, and the remaining rows
// still run.
TEST(TrueTypeSubset, InstalledFacesSubsetAndLoadElsewhere)
{
    for (const InstalledCase& c : kInstalled) {
        const QString family = QString::fromUtf8(c.family);
        SCOPED_TRACE(c.family);
        const auto resolved = platform::FindFontFace(family, false, false);
        // The finder may answer with a face of another family. Its glyphs could lack the sample
        // characters, so a different family name is treated as not installed.
        if (!resolved || resolved->Family != family) {
            ADD_FAILURE() << "font not installed (scripts/install-deps.sh installs it): " << c.family;
            continue;
        }
        const QByteArray file = ReadFileBytes(resolved->File);
        TrueTypeCollection collection;
        collection.Initialize(file);
        TrueTypeFont* face = collection.LoadFace(resolved->FaceIndex);
        ASSERT_NE(face, nullptr);
        std::vector<uint16_t> glyphs;
        // toUcs4 yields whole code points, so a character beyond U+FFFF would reach the cmap as
        // one value and not as two surrogates.
        for (const char32_t ch : QString::fromUtf8(c.text).toUcs4()) {
            glyphs.push_back(face->GetGlyphIndex(ch));
            // Glyph 0 is .notdef, the result for a character the cmap does not know. Any other
            // index shows that the character was found.
            EXPECT_NE(glyphs.back(), 0) << "U+" << std::hex << uint32_t(ch);
        }
        const QByteArray subset = collection.PackFont(*face, glyphs);
        EXPECT_EQ(WholeChecksum(subset), 0xB1B0AFBAu);
        EXPECT_LT(subset.size(), file.size());
        // The length is given because the literal contains zero bytes, at which a plain C string
        // would end.
        EXPECT_EQ(subset.left(4), QByteArray("\0\1\0\0", 4)); // a face, not a collection
        ExpectSameOutlines(resolved->Data, subset, face->Indices());
        EXPECT_EQ(CheckWithFontTools(resolved->File, resolved->FaceIndex, subset, face->Indices()), QString());
    }
    // The skip comes after the loop so that every font has been through the FreeType checks first.
    // A failure recorded there still makes the test fail.
    if (FontToolsPython().isEmpty())
        GTEST_SKIP() << "fontTools is missing (scripts/install-deps.sh installs python3-fonttools): "
                        "subsets were checked in FreeType only";
}

TEST(TrueTypeCollectionFaces, ChoosesByFullNameElseTheFirstFace)
{
    const auto resolved = platform::FindFontFace(QStringLiteral("AR PL UMing HK"), false, false);
    if (!resolved || !resolved->File.endsWith(QLatin1String(".ttc")))
        GTEST_SKIP() << "AR PL UMing is not installed";
    TrueTypeCollection collection;
    collection.Initialize(ReadFileBytes(resolved->File));
    // The assertion guards the fixed positions 0, 1 and 2 used below.
    ASSERT_EQ(collection.FontCollection().size(), 4u);
    TrueTypeFont* hk = collection.LoadFont(QStringLiteral("AR PL UMing HK"), false, false);
    ASSERT_NE(hk, nullptr);
    EXPECT_EQ(hk, collection.FontCollection()[1].get());
    EXPECT_TRUE(hk->FSubstitutionName.isEmpty());
    // The match was face 1, and the search stops there: face 2 has not been prepared.
    EXPECT_FALSE(collection.FontCollection()[2]->Prepared());

    // No face carries the full name with Bold added, so the first face stands in. Its
    // FSubstitutionName records the name asked for and the name used, joined by a dash.
    TrueTypeFont* bold = collection.LoadFont(QStringLiteral("AR PL UMing HK"), true, false);
    EXPECT_EQ(bold, collection.FontCollection()[0].get());
    EXPECT_EQ(bold->FSubstitutionName, QStringLiteral("AR PL UMing HK Bold - AR PL UMing CN"));
    ExpectRaises<ETrueTypeFontError>([&] { collection.Item(QStringLiteral("no such face")); },
                                     QStringLiteral("Font not found in collection"));
    // With four faces the indices run from 0 to 3, so 4 is the first one outside. An index out of
    // range gives null, whereas an unknown name passed to Item raises.
    EXPECT_EQ(collection.LoadFace(4), nullptr);
}

struct DamageCase {
    const char* name;
    // Edits the copy of the file it is given in place. Some of the entries capture the glyph()
    // helper of the test, so a plain function pointer would not do.
    std::function<void(QByteArray&)> damage;
    const char* message; // raised while loading or packing
};

const QString kFormat = QStringLiteral("TrueType font format error");

TEST(TrueTypeCollectionFaces, DamagedFilesRaiseClearErrors)
{
    const QByteArray good = ReadFileBytes(DataPath(QStringLiteral("vizadivive/exports/composite_short.ttf")));
    // Finds where the outline of glyph g starts in the file. The doubling fits the short loca
    // format alone, so this works for composite_short.ttf and not for the long fixture.
    const auto glyph = [&](const QByteArray& f, int g) {
        return TableOffset(f, "glyf") + 2 * Be16(f, TableOffset(f, "loca") + 2 * g);
    };
    // The numbers added to table offsets are field positions of the format: head + 18 is units per
    // em, head + 50 the loca format, maxp + 4 the glyph count and hhea + 34 the number of long
    // metrics. In a composite outline the first component's glyph number follows a 10-byte header
    // and 2 bytes of flags, hence glyph(f, 4) + 12.
    const DamageCase cases[] = {
        {"directory cut off", [](QByteArray& f) { f.truncate(100); }, "TrueType font format error"},
        {"units per em 0", [](QByteArray& f) { Put16(f, TableOffset(f, "head") + 18, 0); },
         "TrueType font format error"},
        {"loca format 2", [](QByteArray& f) { Put16(f, TableOffset(f, "head") + 50, 2); },
         "Unsupported Index to Location format"},
        {"more glyphs than loca holds", [](QByteArray& f) { Put16(f, TableOffset(f, "maxp") + 4, 500); },
         "TrueType font format error"},
        {"outline beyond glyf", [](QByteArray& f) { Put16(f, TableOffset(f, "loca") + 2 * 5, 0xFFFF); },
         "TrueType font format error"},
        {"composite of itself", [&](QByteArray& f) { Put16(f, glyph(f, 4) + 12, 4); }, "TrueType font format error"},
        {"component beyond the glyphs", [&](QByteArray& f) { Put16(f, glyph(f, 4) + 12, 900); },
         "TrueType font format error"},
        {"glyf outside the file", [](QByteArray& f) { Put32(f, Record(f, "glyf") + 12, 0x7FFFFFFF); },
         "Glyph table not found"},
        {"outlines overlapping past glyf",
         [](QByteArray& f) {
             // Every glyph spans the whole table, so the kept ones add up to
             // more than it holds.
             const uint16_t end = Be16(f, TableOffset(f, "loca") + 2 * 6);
             // Entries alternate between 0 and the end, so glyphs 0, 2 and 4, the ones requested
             // below, each run from 0 to the end. Each length fits by itself; together they come
             // to three times that span.
             for (int g = 0; g <= 6; ++g)
                 Put16(f, TableOffset(f, "loca") + 2 * g, g % 2 ? end : 0);
         },
         "TrueType font format error"},
        {"cmap subtable outside its table",
         [](QByteArray& f) {
             const qsizetype cmap = TableOffset(f, "cmap");
             // The subtable count is at byte 2 and the 8-byte records start at byte 4, with the
             // offset in their second half. An offset equal to the table's length points at the
             // first byte past it.
             for (int i = 0; i < Be16(f, cmap + 2); ++i)
                 Put32(f, cmap + 4 + 8 * i + 4, TableLength(f, "cmap"));
         },
         "TrueType font format error"},
        {"too many long metrics", [](QByteArray& f) { Put16(f, TableOffset(f, "hhea") + 34, 5000); },
         "TrueType font format error"},
        {"head listed again, 8 bytes long",
         [](QByteArray& f) {
             // The record's position is taken before the tag is overwritten, as a lookup of name
             // would fail afterwards. A table of 8 bytes ends before the units per em at byte 18.
             const qsizetype name = Record(f, "name");
             f.replace(name, 4, "head");
             Put32(f, name + 12, 8);
         },
         "TrueType font format error"},
        {"cmap listed twice", [](QByteArray& f) { f.replace(Record(f, "name"), 4, "cmap"); },
         "TrueType font format error"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray font = good;
        c.damage(font);
        ExpectRaises<ETrueTypeFontError>(
            [&] {
                // The damage also makes stored checksums stale. They are ignored here so that the
                // error comes from the fault itself and not from a checksum comparison.
                TrueTypeFont face(font, 0, ChecksumFaultAction_IgnoreChecksum);
                // Preparing, choosing and packing sit in one lambda because the faults surface at
                // different stages; the table fixes the message, not the step that raises it.
                face.PrepareFont(TrueTypeCollection::SkippedTables());
                face.SetUsedGlyphs({0, 2, 4});
                face.PackFont(true);
            },
            QString::fromLatin1(c.message));
        // The whole-face check finds the fault before any glyph is chosen.
        ExpectRaises<ETrueTypeFontError>(
            [&] {
                // A fresh face is used, and PrepareFont is not called first: CheckOutlines has to
                // load what it needs by itself.
                TrueTypeFont face(font, 0, ChecksumFaultAction_IgnoreChecksum);
                face.CheckOutlines();
            },
            QString::fromLatin1(c.message));
    }
    TrueTypeFont sound(good, 0, ChecksumFaultAction_IgnoreChecksum);
    EXPECT_NO_THROW(sound.CheckOutlines());
    // Glyph 4 with its components 3 and 2 makes the three kept glyphs expected below. If the check
    // had left its own glyphs marked, the count would be higher.
    sound.SetUsedGlyphs({4});
    EXPECT_FALSE(sound.PackFont(true).isEmpty());
    EXPECT_EQ(sound.Indices().size(), 3u) << "the check leaves no glyph kept";
    // The collection passes a face that fails over with a note.
    QByteArray broken = good;
    Put16(broken, TableOffset(broken, "head") + 50, 2);
    TrueTypeCollection collection;
    collection.Initialize(broken);
    EXPECT_EQ(collection.LoadFont(QStringLiteral("Kelvora Test"), false, false), nullptr);
    EXPECT_EQ(collection.Notes(), QStringList{QStringLiteral("Unsupported Index to Location format")});
}

// Covers the file's first bytes alone: unknown data, a collection of a wrong version, one too
// short for its faces, and an OpenType file with CFF outlines, which leaves an empty list and
// raises nothing.
TEST(TrueTypeCollectionFaces, FileKinds)
{
    TrueTypeCollection collection;
    ExpectRaises<ETrueTypeFontError>([&] { collection.Initialize("junk file"); }, kFormat);
    QByteArray ttc("ttcf\0\3\0\0\0\0\0\0", 12);
    ExpectRaises<ETrueTypeFontError>([&] { collection.Initialize(ttc); },
                                     QStringLiteral("Unknown font collection version"));
    // The count needs 256 offsets of 4 bytes each, but the file ends after its 12-byte header. The
    // count must be held against the file size before it is used.
    QByteArray many("ttcf\0\1\0\0\0\0\1\0", 12); // 256 faces, no offsets
    ExpectRaises<ETrueTypeFontError>([&] { collection.Initialize(many); }, kFormat);
    // CFF outlines are passed over.
    collection.Initialize(QByteArray("OTTO\0\0\0\0\0\0\0\0", 12));
    EXPECT_TRUE(collection.FontCollection().empty());
    EXPECT_EQ(collection.LoadFont(QStringLiteral("Any"), false, false), nullptr);
}

TEST(TrueTypeCollectionFaces, ChecksumFaultsAreNotedOrRaised)
{
    QByteArray font = ReadFileBytes(DataPath(QStringLiteral("vizadivive/exports/composite_short.ttf")));
    const qsizetype record = Record(font, "name");
    const uint32_t stored = Be32(font, record + 4);
    // Changes the checksum in the directory record and leaves the table as it was, so the data is
    // still good. The message names the computed sum first and the one found in the file second.
    Put32(font, record + 4, stored + 1);
    const QString message =
        QStringLiteral("Table ID \"name\" checksum error.%1 %2").arg(stored).arg(quint64(stored) + 1);

    TrueTypeCollection collection;
    collection.Initialize(font);
    TrueTypeFont* face = collection.LoadFace(0);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->ChecksumNotes(), QStringList{message});
    EXPECT_TRUE(face->Notes().isEmpty()) << "a stale checksum is no damage";
    // The subset carries checksums of what it holds.
    const QByteArray subset = collection.PackFont(*face, {2});
    // Reading the subset in the strict mode turns any wrong checksum into an exception, which
    // would fail the test. The stale value of the source file must therefore not have been copied.
    TrueTypeFont check(subset, 0, ChecksumFaultAction_ThrowException);
    check.PrepareFont({});

    // The strict mode raises the very text that the collection's lenient loading only put into
    // ChecksumNotes.
    TrueTypeFont strict(font, 0, ChecksumFaultAction_ThrowException);
    ExpectRaises<ETrueTypeFontError>([&] { strict.PrepareFont({}); }, message);
}

} // namespace
} // namespace vizadivive
