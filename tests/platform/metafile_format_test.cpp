/*
 * Checks that WMF and EMF bytes are turned into a list of canvas records and that such a list
 * survives being written and read again. Reading takes two steps: ParseMetafile checks the header
 * and finds the record boundaries, then ReadDrawing replays those records over the same bytes into
 * a TDrawing. Each canvas record there holds an index into the drawing's states, where pen, brush,
 * font, clip and transform are kept. Input comes from fixture files, from patched copies of them,
 * and from streams built record by record with the writers, which let a test claim sizes no
 * fixture has.
 */
#include "platform/runtime/exceptions.h"
#include "platform/graphics/metafile_format.h"
#include "platform/graphics/metafile_reader.h"
#include "platform/graphics/metafile_writer.h"

#include "expect_raises.h"
#include "test_support.h"

#include <QtEndian>
#include <climits>
#include <gtest/gtest.h>

namespace platform::metafile {
namespace {

QByteArray Fixture(const char* name)
{
    return testsupport::ReadFileBytes(testsupport::DataPath(QStringLiteral("metafile/") + QLatin1String(name)));
}

// ReadDrawing needs the bytes again because the parsed result locates records by offset; both
// arguments must therefore come from the same array.
TDrawing Read(const QByteArray& bytes)
{
    return ReadDrawing(bytes, ParseMetafile(bytes));
}

// The fixtures are written byte by byte from the record layouts by
// tests/data/metafile/make_fixtures.py.
struct FixtureCase {
    const char* file;
    TFormat format;
    QSize pixels;
    QStringList log;
    QPoint logical; // a logical point ...
    QPoint picture; // ... and where the first record's transform puts it
};

TEST(MetafileReader, FixturesResolveToCanvasRecords)
{
    // The mapped points pin down the scale: in the placeable file 1500,1200 lands on 100,80, so 15
    // logical units make one pixel on both axes.
    const FixtureCase cases[] = {
        {"placeable.wmf",
         TFormat::PlaceableWmf,
         {200, 100},
         {"Rectangle 150,150 1500,1200 pen 0/30/0000ff brush 0/ff0000",
          "Text 1650,300 \"Kelvora\" font Arial/-300 pen 0/30/0000ff brush 0/ff0000"},
         {1500, 1200},
         {100, 80}},
        {"transform.emf",
         TFormat::Emf,
         {200, 100},
         {"Rectangle 0,0 30,20 pen 5/0/000000 brush 0/008000", "Image 80,10 120,50 2x2 pen 5/0/000000 brush 0/008000",
          "Text 130,60 \"AB\" font Arial/-16 pen 5/0/000000 brush 0/008000"},
         {30, 20},
         {70, 50}},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray bytes = Fixture(c.file);
        const TParsedMetafile parsed = ParseMetafile(bytes);
        EXPECT_EQ(parsed.format, c.format);
        EXPECT_FALSE(parsed.damaged);
        EXPECT_EQ(parsed.pixelSize, c.pixels);
        const TDrawing drawing = ReadDrawing(bytes, parsed);
        EXPECT_EQ(drawing.size, c.pixels);
        EXPECT_EQ(drawing.Log(), c.log);
        // Stops here on an empty drawing, since the next line reads the first state without a
        // check.
        ASSERT_FALSE(drawing.records.empty());
        EXPECT_EQ(drawing.states[0].transform.map(c.logical), c.picture);
    }
}

TEST(MetafileReader, EmfKeepsClipTextAdvancesAndImagePixels)
{
    const TDrawing d = Read(Fixture("transform.emf"));
    ASSERT_EQ(d.records.size(), 3u);
    // A record's state is looked up through its own index; record and state positions are not
    // interchangeable.
    const TDrawState& s = d.states[size_t(d.records[2].state)];
    EXPECT_TRUE(s.clipped);
    EXPECT_EQ(s.clip.boundingRect().toRect(), QRect(0, 0, 150, 100));
    EXPECT_EQ(s.textColor, 0x800080u);
    EXPECT_EQ(s.textAlign, kTaBaseline);
    EXPECT_EQ(d.records[2].dx, (std::vector<int>{14, 14}));
    // The image is drawn after the world transform was reset.
    EXPECT_EQ(d.states[size_t(d.records[1].state)].transform.map(QPoint(80, 10)), QPoint(80, 10));
    // The DIB is bottom-up: its first row in the file is the picture's lower row.
    const QImage& image = d.records[1].image;
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    // Record numbers count the header as record 0.
    EXPECT_EQ(d.records[0].sourceRecord, 6);
}

TEST(MetafileReader, OldStyleBitsTakeTheirSizeFromTheSuggestedExtent)
{
    const TDrawing d = ReadMetafileBits(Fixture("old_style.bits"));
    EXPECT_EQ(d.size, QSize(100, 50));
    EXPECT_EQ(d.Log(), QStringList{"Ellipse 100,50 900,450 pen 0/0/000000 brush 0/00ffff"});
    // Ten logical units make one pixel here: the ellipse's far corner 900,450 maps to 90,45 within
    // the 100 x 50 picture.
    EXPECT_EQ(d.states[0].transform.map(QPoint(900, 450)), QPoint(90, 45));
    testsupport::ExpectRaises<EInvalidGraphic>([] { ReadMetafileBits(QByteArray(8, '\0') + "no metafile"); },
                                               "图元文件无效");
}

TEST(MetafileReader, BytesThatAreNoMetafileRaiseTheGraphicError)
{
    // The two cut fixtures are each one byte short of a header: 22 bytes for the placeable one, 88
    // for EMF. The 200 zero bytes are long enough but carry no signature.
    const QByteArray inputs[] = {QByteArray(), QByteArray("GIF89a"), QByteArray(200, '\0'),
                                 Fixture("placeable.wmf").left(21), Fixture("transform.emf").left(87)};
    for (const QByteArray& bytes : inputs)
        testsupport::ExpectRaises<EInvalidGraphic>([&] { ParseMetafile(bytes); }, "图元文件无效");
    // Recognising a file needs only its first bytes; reading it needs the whole header.
    EXPECT_FALSE(LooksLikeMetafile(inputs[2]));
    // An EMF signature occupies bytes 40 to 43, so 44 bytes are just enough to recognise it. For
    // WMF, 40 bytes hold the 22-byte placeable header and the 18-byte header after it.
    EXPECT_TRUE(LooksLikeMetafile(Fixture("transform.emf").left(44)));
    EXPECT_TRUE(LooksLikeMetafile(Fixture("placeable.wmf").left(40)));
}

// Overwrites four bytes in place, lowest byte first. The caller must keep at + 4 within the array,
// as nothing is checked or grown. The non-const data() call detaches a shared QByteArray, so
// patching a copy leaves the original as it was.
void Put32(QByteArray& b, qsizetype at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

TEST(MetafileReader, DamagedRecordsEndTheDrawingWithWhatCameBefore)
{
    const QByteArray good = Fixture("transform.emf");
    const TParsedMetafile parsed = ParseMetafile(good);
    // A parsed offset points at the parameters, behind the 8 bytes of type and size. Subtracting 8
    // gives the record's start, so start + 4 is the size field and start + 8 the first parameter.
    // The indexes depend on the order of records in the fixture and must be updated if that order
    // changes.
    const qsizetype clipAt = parsed.records[1].offset - 8;
    const qsizetype rectangleAt = parsed.records[6].offset - 8;
    const qsizetype imageAt = parsed.records[8].offset - 8;
    const qsizetype textAt = parsed.records[14].offset - 8;
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
        int records; // canvas records still drawn
        // Set when the chain of records itself is broken, by a bad size or a cut. A record of
        // valid size with bad contents leaves it false, and the damage shows only in how many
        // canvas records ReadDrawing returns, out of three in the intact file.
        bool damaged;
    };
    const Case cases[] = {
        {"record size not a multiple of 4", [&](QByteArray& b) { Put32(b, rectangleAt + 4, 26); }, 0, true},
        {"record size below 8", [&](QByteArray& b) { Put32(b, rectangleAt + 4, 4); }, 0, true},
        {"record size beyond the end", [&](QByteArray& b) { Put32(b, rectangleAt + 4, 0x7FFFFFF0); }, 0, true},
        {"cut off inside a record", [&](QByteArray& b) { b.truncate(imageAt + 30); }, 1, true},
        {"clip region counting more rectangles than it holds",
         [&](QByteArray& b) { Put32(b, clipAt + 8 + 8 + 8, 1000); }, 0, false},
        {"DIB wider than its pixels", [&](QByteArray& b) { Put32(b, imageAt + 80 + 4, 5000); }, 2, false},
        {"DIB of 2^31 pixels",
         [&](QByteArray& b) {
             // The bitmap header starts 80 bytes into the image record, with the width at +4 and
             // the height at +8. 65536 x 32768 is 2^31, one more than a 32-bit int can hold, so a
             // pixel count computed in int would overflow.
             Put32(b, imageAt + 80 + 4, 65536);
             Put32(b, imageAt + 80 + 8, 32768);
         },
         2, false},
        {"DIB header offset outside the record", [&](QByteArray& b) { Put32(b, imageAt + 8 + 40, 0xFFFFFFF0); }, 1,
         false},
        {"text offset outside the record", [&](QByteArray& b) { Put32(b, textAt + 8 + 40, 4000); }, 2, false},
        {"text length beyond the record", [&](QByteArray& b) { Put32(b, textAt + 8 + 36, 0x40000000); }, 2, false},
        {"object index past the handle table", [&](QByteArray& b) { Put32(b, parsed.records[3].offset, 70000); }, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the intact fixture each time, so one case's damage does not carry over to
        // the next.
        QByteArray bytes = good;
        c.damage(bytes);
        const TParsedMetafile p = ParseMetafile(bytes);
        EXPECT_EQ(p.damaged, c.damaged);
        EXPECT_EQ(int(ReadDrawing(bytes, p).records.size()), c.records);
    }
}

// A picture of 200 x 100 pixels whose window is magnified a thousandfold:
// each of its gradient rectangles claims the largest shading there is, in a
// record of a few bytes per shape.
TEST(MetafileReader, GradientShadingFollowsTheRecordsNotTheSizesTheyClaim)
{
    constexpr int kShapes = 100;
    TEmfWriter w(QRect(0, 0, 199, 99), QRect(0, 0, 5292, 2646), {});
    w.Record(emr::SetMapMode, TParamWriter().U32(8).Data());
    // One window unit over 1000 viewport units makes each logical unit 1000 device pixels. A
    // gradient rectangle of 80 x 30 units then claims 80,000 x 30,000 pixels, 2.4 billion for one
    // shape, and a hundred of them follow.
    w.Record(emr::SetWindowExtEx, TParamWriter().I32(1).I32(1).Data());
    w.Record(emr::SetViewportExtEx, TParamWriter().I32(1000).I32(1000).Data());
    TParamWriter fill;
    fill.I32(0).I32(0).I32(80).I32(30).U32(2).U32(kShapes).U32(0); // bounds, vertices, shapes, across
    fill.I32(0).I32(0).U16(0).U16(0).U16(0).U16(0);                 // black at the left
    fill.I32(80).I32(30).U16(0xFF00).U16(0xFF00).U16(0xFF00).U16(0); // white at the right
    // All shapes refer to the same two corner vertices, so each adds only 8 bytes to the record
    // while claiming the full area again.
    for (int i = 0; i < kShapes; ++i)
        fill.U32(0).U32(1);
    w.Record(emr::GradientFill, fill.Data());
    const QByteArray bytes = w.Finish();

    const TDrawing drawing = Read(bytes);
    ASSERT_EQ(int(drawing.records.size()), kShapes);
    // Summed in 64 bits, and each product is widened before multiplying, so an oversized result
    // fails the limit below instead of wrapping around.
    qint64 pixels = 0;
    for (const TDrawRecord& r : drawing.records) {
        ASSERT_EQ(r.kind, TRecordKind::Image);
        ASSERT_FALSE(r.image.isNull());
        pixels += qint64(r.image.width()) * r.image.height();
        // However coarse, each shape still runs from black to white across.
        const QImage& shade = r.image;
        // Samples the first and last column at mid-height. The bounds 40 and 215 leave room for
        // coarse steps, whose end columns need not be pure black and white.
        EXPECT_LT(qGray(shade.pixel(0, shade.height() / 2)), 40);
        EXPECT_GT(qGray(shade.pixel(shade.width() - 1, shade.height() / 2)), 215);
        EXPECT_EQ(r.rect.size(), QSize(80, 30));
    }
    // The limit is a budget for the whole file plus a small minimum for each shape, so shapes that
    // come after the budget is spent still get some shading.
    EXPECT_LE(pixels, MaxGradientShadingPixels + kShapes * MinGradientShapePixels);
    // The first shapes take the file's share; the others are shaded coarser.
    EXPECT_GT(qint64(drawing.records.front().image.width()) * drawing.records.front().image.height(),
              MinGradientShapePixels);
    // What was read is written again at the same cost.
    EXPECT_LT(WriteEmf(drawing).size(), 4 * (MaxGradientShadingPixels + kShapes * MinGradientShapePixels) + 65536);
}

// A gradient whose box spans more device pixels than an int counts, after a
// magnification or between corners at the ends of the coordinate range
// (which the reader holds to 2^28): shaded at the largest side there is.
TEST(MetafileReader, AGradientBoxOfBillionsOfPixelsIsShadedAtTheLargestSide)
{
    const struct {
        const char* what;
        QPoint from, to;
        int viewportExtent;
        // Expected after the reader's limit on coordinates: corners at INT_MIN and INT_MAX are
        // held to -2^28 and 2^28, which leaves 2^29 units. At 100 pixels a unit that is about 54
        // billion pixels, far past the range of int.
        int width; // of the box, logical units
    } cases[] = {
        {"magnified to 34 billion pixels", {0, 0}, {34'000, 30}, 1'000'000, 34'000},
        {"corners at both ends of the range", {INT_MIN, 0}, {INT_MAX, 30}, 100, 1 << 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TEmfWriter w(QRect(0, 0, 199, 99), QRect(0, 0, 5292, 2646), {});
        w.Record(emr::SetMapMode, TParamWriter().U32(8).Data());
        w.Record(emr::SetWindowExtEx, TParamWriter().I32(1).I32(1).Data());
        w.Record(emr::SetViewportExtEx, TParamWriter().I32(c.viewportExtent).I32(1).Data());
        TParamWriter fill;
        fill.I32(0).I32(0).I32(80).I32(30).U32(2).U32(1).U32(0); // bounds, vertices, shapes, across
        fill.I32(c.from.x()).I32(c.from.y()).U16(0).U16(0).U16(0).U16(0);
        fill.I32(c.to.x()).I32(c.to.y()).U16(0xFF00).U16(0xFF00).U16(0xFF00).U16(0);
        fill.U32(0).U32(1);
        w.Record(emr::GradientFill, fill.Data());
        const TDrawing drawing = Read(w.Finish());
        ASSERT_EQ(drawing.records.size(), 1u);
        const TDrawRecord& r = drawing.records.front();
        ASSERT_EQ(r.kind, TRecordKind::Image);
        EXPECT_GT(r.image.width(), 0);
        // Only the shading bitmap is capped; the record's rectangle keeps its full logical width,
        // so the image is stretched over it when drawn.
        EXPECT_LE(r.image.width(), 4096);
        EXPECT_EQ(r.rect.size(), QSize(c.width, 30));
        // Black at its left end, white at its right, however coarse.
        EXPECT_LT(qGray(r.image.pixel(0, 0)), 40);
        EXPECT_GT(qGray(r.image.pixel(r.image.width() - 1, 0)), 215);
    }
}

TEST(MetafileReader, SavedStatesAreCappedAndUnknownRecordsSkipped)
{
    TEmfWriter w(QRect(0, 0, 9, 9), QRect(0, 0, 264, 264), {});
    // Goes ten past the cap with no matching restore, so the Rectangle that follows lies beyond
    // the point where reading stops.
    for (int i = 0; i < MaxMetafileSavedStates + 10; ++i)
        w.Record(emr::SaveDC, {});
    w.Record(emr::Rectangle, TParamWriter().I32(0).I32(0).I32(5).I32(5).Data());
    QByteArray bytes = w.Finish();
    // Past the cap the reading stops: nothing after it is drawn.
    EXPECT_TRUE(Read(bytes).records.empty());

    TEmfWriter w2(QRect(0, 0, 9, 9), QRect(0, 0, 264, 264), {});
    // A type the reader does not know is stepped over by its size, as is the comment record, so
    // the Rectangle behind them is still drawn.
    w2.Record(0x7777, TParamWriter().U32(1).Data());
    w2.Record(emr::GdiComment, TParamWriter().U32(8).U32(0x2B464D45).U32(0).Data()); // an EMF+ comment
    w2.Record(emr::Rectangle, TParamWriter().I32(0).I32(0).I32(5).I32(5).Data());
    EXPECT_EQ(Read(w2.Finish()).records.size(), 1u);
}

TEST(MetafileReader, WmfRegionsClipAndOtherObjectsOnlyTakeTheirSlot)
{
    TWmfWriter w(QRect(0, 0, 100, 100), 96);
    // Must cover the objects created below. They take slots in creation order, and SelectObject
    // and SelectClipRegion refer to them by slot number, so a palette that took no slot would
    // shift the region from 1 to 0.
    w.SetObjectCount(2);
    w.Record(wmf::SetWindowExt, TParamWriter().I16(100).I16(100).Data());
    w.Record(wmf::CreatePalette, TParamWriter().U16(0x300).U16(1).U32(0).Data()); // slot 0
    // Region, slot 1: header, box 10,10-50,30, one scan from y 10 to 30 with edges 10 and 50.
    w.Record(wmf::CreateRegion,
             TParamWriter()
                 .I16(0)
                 .I16(6)
                 .I32(0)
                 .I16(34)
                 .I16(1)
                 .I16(2)
                 .I16(10)
                 .I16(10)
                 .I16(50)
                 .I16(30)
                 .U16(2)
                 .U16(10)
                 .U16(30)
                 .I16(10)
                 .I16(50)
                 .U16(2)
                 .Data());
    // Selecting the palette must leave drawing unchanged: the first rectangle stays unclipped, and
    // only choosing slot 1 as clip region affects the second.
    w.Record(wmf::SelectObject, TParamWriter().U16(0).Data());
    // WMF stores a rectangle as bottom, right, top, left, which is why the 90s come before the
    // zeros.
    w.Record(wmf::Rectangle, TParamWriter().I16(90).I16(90).I16(0).I16(0).Data());
    w.Record(wmf::SelectClipRegion, TParamWriter().U16(1).Data());
    w.Record(wmf::Rectangle, TParamWriter().I16(90).I16(90).I16(0).I16(0).Data());
    const TDrawing d = Read(w.Finish());
    ASSERT_EQ(d.records.size(), 2u);
    EXPECT_FALSE(d.states[size_t(d.records[0].state)].clipped);
    const TDrawState& clipped = d.states[size_t(d.records[1].state)];
    ASSERT_TRUE(clipped.clipped);
    // The region's edges 10 to 50 and 10 to 30 become a width of 40 and a height of 20, with no
    // extra pixel for an inclusive edge.
    EXPECT_EQ(clipped.clip.boundingRect().toRect(), QRect(10, 10, 40, 20));
}

TEST(MetafileReader, TextInACharacterSetWithoutCodePageReadsInTheAnsiCodePage)
{
    for (int charset : {3, 99, 250}) {
        TWmfWriter w(QRect(0, 0, 100, 100), 96);
        w.SetObjectCount(1);
        // The character set is one byte that follows the strike-out byte, so it is shifted into
        // the upper half of a little-endian 16-bit word. The face name fills a fixed 32 bytes,
        // padded with zeros.
        w.Record(wmf::CreateFontIndirect,
                 TParamWriter()
                     .I16(-12)
                     .I16(0)
                     .I16(0)
                     .I16(0)
                     .I16(400)
                     .U16(0)
                     .U16(quint32(charset) << 8)
                     .U32(0)
                     .Bytes(QByteArray("Symbol").leftJustified(32, '\0'))
                     .Data());
        w.Record(wmf::SelectObject, TParamWriter().U16(0).Data());
        // Length, characters, then y before x. Two characters fill a whole 16-bit word, so no
        // padding byte is needed.
        w.Record(wmf::TextOut, TParamWriter().I16(2).Bytes("Hi").I16(10).I16(5).Data());
        const TDrawing d = Read(w.Finish());
        ASSERT_EQ(d.records.size(), 1u) << charset;
        EXPECT_EQ(d.records[0].text, QStringLiteral("Hi"));
        EXPECT_EQ(d.states[0].font.name, QStringLiteral("Symbol"));
    }
}

// Builds one record of each of five kinds, in an order the round-trip test relies on: text is
// record 3 and the image record 4. Every record returned by Add is filled in before the next Add,
// so no reference is used after the list has grown.
TDrawing SampleDrawing()
{
    TDrawing d;
    d.size = QSize(120, 80);
    TDrawState s;
    s.pen = {0, 2, 0x0000FF};
    s.brush = {0, 0, 0x00FF00, {}};
    // A QRect built from two points includes both corners, so 10 to 59 is 50 pixels wide.
    d.Add(TRecordKind::Rectangle, s).rect = QRect(QPoint(10, 10), QPoint(59, 39));
    d.Add(TRecordKind::Ellipse, s).rect = QRect(QPoint(60, 10), QPoint(109, 39));
    s.brush.style = 1;
    TDrawRecord& poly = d.Add(TRecordKind::Polygon, s);
    poly.points << QPoint(10, 70) << QPoint(30, 50) << QPoint(50, 70);
    s.font.name = QStringLiteral("宋体");
    s.font.charset = 134;
    s.font.height = -12;
    s.bkMode = kBkTransparent;
    TDrawRecord& text = d.Add(TRecordKind::Text, s);
    text.origin = QPoint(60, 50);
    text.text = QStringLiteral("报表 A");
    // One advance per character, counting the blank: 12 for each Han character, 4 for the space
    // and 8 for the A.
    text.dx = {12, 12, 4, 8};
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    TDrawRecord& img = d.Add(TRecordKind::Image, s);
    img.rect = QRect(90, 50, 30, 20);
    img.image = image;
    img.source = image.rect();
    return d;
}

TEST(MetafileWriter, EmfAndWmfReadBackToTheSameRecords)
{
    const TDrawing d = SampleDrawing();
    for (const QByteArray& bytes : {WriteEmf(d, QStringLiteral("Kelvora")), WriteWmf(d)}) {
        const TParsedMetafile parsed = ParseMetafile(bytes);
        SCOPED_TRACE(int(parsed.format));
        EXPECT_FALSE(parsed.damaged);
        EXPECT_EQ(parsed.pixelSize, d.size);
        const TDrawing back = ReadDrawing(bytes, parsed);
        EXPECT_EQ(back.size, d.size);
        // Has to hold before the loop, which indexes both record lists with the same counter.
        ASSERT_EQ(back.records.size(), d.records.size());
        for (size_t i = 0; i < d.records.size(); ++i) {
            const TDrawState& s = back.states[size_t(back.records[i].state)];
            // Compare in picture pixels: WMF keeps no logical units of its own.
            if (d.records[i].rect.isValid()) {
                EXPECT_EQ(s.transform.mapRect(back.records[i].rect), d.records[i].rect) << i;
            }
            EXPECT_EQ(s.pen, d.states[size_t(d.records[i].state)].pen) << i;
        }
        const TDrawRecord& text = back.records[3];
        EXPECT_EQ(text.text, QStringLiteral("报表 A"));
        EXPECT_EQ(text.dx, (std::vector<int>{12, 12, 4, 8}));
        EXPECT_EQ(back.states[size_t(text.state)].font.name, QStringLiteral("宋体"));
        EXPECT_EQ(back.records[4].image.pixel(2, 1), qRgb(10, 20, 30));
        if (parsed.format == TFormat::Emf) {
            EXPECT_EQ(parsed.description, QStringLiteral("Kelvora"));
        }
    }
}

TEST(MetafileWriter, OutputIsDeterministicAndThePlaceableChecksumHolds)
{
    const TDrawing d = SampleDrawing();
    // The second drawing is built afresh, so equal bytes show that the output depends on the
    // contents and not on a particular object.
    EXPECT_EQ(WriteEmf(d), WriteEmf(SampleDrawing()));
    const QByteArray wmf = WriteWmf(d);
    EXPECT_EQ(wmf, WriteWmf(SampleDrawing()));
    // The checksum sits in bytes 20 and 21, the last two of the placeable header.
    EXPECT_EQ(PlaceableChecksum(wmf.constData()), qFromLittleEndian<quint16>(wmf.constData() + 20));
    const TParsedMetafile parsed = ParseMetafile(wmf);
    EXPECT_EQ(parsed.inch, 96);
    // At 96 units an inch the bounds equal the picture's size in pixels, so 120 x 80 needs no
    // scaling on reading.
    EXPECT_EQ(parsed.bounds, QRect(0, 0, 120, 80));
}

TEST(MetafileWriter, WmfFlattensWhatItCannotExpress)
{
    TDrawing d;
    d.size = QSize(100, 100);
    TDrawState s;
    // WMF has no rotation, so the turned square has to be written as its outline. Its side is 20,
    // and at 45 degrees the bounding box is as wide as the diagonal, 20 x 1.414, about 28; the
    // tolerance of 1 covers rounding to whole units.
    s.transform = QTransform().translate(50, 50).rotate(45);
    d.Add(TRecordKind::Rectangle, s).rect = QRect(-10, -10, 20, 20);
    TDrawRecord& bezier = d.Add(TRecordKind::PolyBezier, TDrawState());
    bezier.points << QPoint(0, 0) << QPoint(0, 50) << QPoint(50, 50) << QPoint(50, 0);
    const TDrawing back = Read(WriteWmf(d));
    ASSERT_EQ(back.records.size(), 2u);
    EXPECT_EQ(back.records[0].kind, TRecordKind::PolyPolygon);
    const QRect diamond = back.states[0].transform.mapRect(back.records[0].points.boundingRect());
    EXPECT_NEAR(diamond.width(), 28, 1); // the rotated square's diagonal
    EXPECT_EQ(back.records[1].kind, TRecordKind::Polyline);
    // More points than the four control points shows that the curve was sampled, not just its
    // control points joined by lines.
    EXPECT_GT(back.records[1].points.size(), 4);
    // EMF keeps both as they are.
    const TDrawing emf = Read(WriteEmf(d));
    EXPECT_EQ(emf.records[0].kind, TRecordKind::Rectangle);
    EXPECT_EQ(emf.records[1].kind, TRecordKind::PolyBezier);
}

} // namespace
} // namespace platform::metafile
