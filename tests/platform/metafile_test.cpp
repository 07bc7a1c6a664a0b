// Metafile pictures on canvases: the byte-written fixtures played onto
// bitmaps against their goldens, recording and playing back, byte-for-byte
// keeping of loaded files, text runs, the stretch and transparent drawing
// routines, and other programs reading what we write.
#include "child_peak.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafile_format.h"
#include "platform/graphics/metafile_writer.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/streams.h"
#include "platform/graphics/stretch_draw.h"

#include "canvas_rule_cases.h"
#include "expect_raises.h"
#include "golden_image.h"
#include "office_reader.h"
#include "test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace platform;

namespace {

// The name is taken below the metafile folder of the test data and read as Latin-1, so it has to
// stay plain ASCII. The whole file comes back as raw bytes, which lets the tests compare what is
// saved with exactly what was loaded.
QByteArray Fixture(const char* name)
{
    return testsupport::ReadFileBytes(testsupport::DataPath(QStringLiteral("metafile/") + QLatin1String(name)));
}

// StretchDraw scales the metafile to the full bitmap, so passing the metafile's own size plays it
// one to one and a different size tests the scaling. The tests below expect white where nothing
// was drawn.
QImage Play(const TMetafile& metafile, int width, int height)
{
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    bitmap.Canvas()->StretchDraw(Rect(0, 0, width, height), &metafile);
    return bitmap.ToImage();
}

TEST(MetafilePicture, FixturesPlayAsTheirGoldens)
{
    struct Case {
        const char* file;
        const char* golden;
        QSize size;
    };
    const Case cases[] = {
        {"placeable.wmf", "metafile/placeable_wmf", {200, 100}},
        {"transform.emf", "metafile/transform_emf", {200, 100}},
        {"old_style.bits", "metafile/old_style_bits", {100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TMetafile metafile;
        // The name's ending picks the loader: the .bits fixture goes in through
        // LoadFromMetafileBits, while the two files go through LoadFromBytes.
        if (QByteArray(c.file).endsWith(".bits"))
            metafile.LoadFromMetafileBits(Fixture(c.file));
        else
            metafile.LoadFromBytes(Fixture(c.file));
        // The size is checked on its own because Play is handed the expected size and would
        // stretch a metafile of a wrong size to fit it.
        EXPECT_EQ(QSize(metafile.Width(), metafile.Height()), c.size);
        EXPECT_TRUE(testsupport::MatchesGolden(Play(metafile, c.size.width(), c.size.height()), c.golden));
    }
}

// Pictures from drawing and office programs blend bitmaps, leave a colour
// of a bitmap out and shade gradients; each is played (the fixture's
// make_fixtures.py tells what it holds).
TEST(MetafilePicture, BlendsColourKeysAndGradientsArePlayed)
{
    TMetafile metafile;
    metafile.LoadFromBytes(Fixture("blends.emf"));
    const QImage image = Play(metafile, 200, 100);
    // Compares channel by channel and ignores alpha. One channel further off than the tolerance is
    // enough to fail.
    const auto near = [&](QPoint p, QRgb expected, int tolerance) {
        const QRgb got = image.pixel(p);
        return std::abs(qRed(got) - qRed(expected)) <= tolerance && std::abs(qGreen(got) - qGreen(expected)) <= tolerance
            && std::abs(qBlue(got) - qBlue(expected)) <= tolerance;
    };
    // The expected colours follow from the blending: red at alpha 128 over white leaves 255 * (255
    // - 128) / 255 = 127 in green and blue. A tolerance of 1 allows for rounding, 6 and 40 for
    // samples taken near an end or a corner where the shading has already moved, and 0 is for
    // pixels that are copied or left alone.
    const struct {
        const char* what;
        QPoint at;
        QRgb colour;
        int tolerance;
    } rows[] = {
        {"red at constant alpha 128 over white", {30, 25}, qRgb(255, 127, 127), 1},
        {"opaque blue of per-pixel alpha", {70, 25}, qRgb(0, 0, 255), 1},
        {"half-transparent blue of per-pixel alpha", {90, 25}, qRgb(127, 127, 255), 1},
        {"the gradient's dark end", {111, 25}, qRgb(0, 0, 0), 6},
        {"the gradient's light end", {189, 25}, qRgb(255, 255, 255), 6},
        {"the triangle near its red corner", {14, 61}, qRgb(255, 0, 0), 40},
        {"the triangle near its blue corner", {50, 93}, qRgb(0, 0, 255), 40},
        {"outside the triangle", {12, 93}, qRgb(255, 255, 255), 0},
        {"a kept pixel of the keyed bitmap", {120, 60}, qRgb(255, 0, 0), 0},
        {"a keyed-out pixel leaves the yellow", {180, 60}, qRgb(255, 255, 0), 0},
        {"another keyed-out pixel", {120, 90}, qRgb(255, 255, 0), 0},
        {"the keyed bitmap's last pixel", {180, 90}, qRgb(0, 0, 255), 0},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(near(row.at, row.colour, row.tolerance))
            << row.what << ": " << std::hex << (image.pixel(row.at) & 0xFFFFFF);
    // The gradient rises from left to right all along.
    for (int x = 111; x < 189; ++x)
        EXPECT_LE(qGray(image.pixel(x, 25)), qGray(image.pixel(x + 1, 25))) << x;
    // The loop above would accept a flat strip as well, so this asks for a real climb. A straight
    // run from 0 to 255 between x = 111 and x = 189 gains about 130 over these 40 pixels, well
    // above the 80 required.
    EXPECT_GT(qGray(image.pixel(170, 25)), qGray(image.pixel(130, 25)) + 80);
}

TEST(MetafilePicture, LoadedBytesAreSavedUnchanged)
{
    for (const char* file : {"placeable.wmf", "transform.emf"}) {
        SCOPED_TRACE(file);
        const QByteArray bytes = Fixture(file);
        TMetafile metafile;
        metafile.LoadFromBytes(bytes);
        EXPECT_EQ(metafile.SaveToBytes(), bytes);
        // Through the picture payload templates store: class name, then a size that counts itself.
        TPicture picture;
        // The picture gets an empty metafile first, because the next line loads through whatever
        // graphic the picture holds.
        picture.SetGraphic(std::make_unique<TMetafile>());
        picture.Graphic()->LoadFromBytes(bytes);
        const QByteArray payload = picture.DataBytes();
        // This picture is given no graphic of its own, so the type found after SetDataBytes has to
        // come from the class name in the payload.
        TPicture back;
        back.SetDataBytes(payload);
        // An ASSERT, since the lines after it call through Graphic() and would use a null pointer
        // if nothing had been created.
        ASSERT_NE(dynamic_cast<TMetafile*>(back.Graphic()), nullptr);
        EXPECT_EQ(back.Graphic()->SaveToBytes(), bytes);
        EXPECT_EQ(back.DataBytes(), payload);
        // Changing the picture drops the kept bytes: it is written anew.
        back.Graphic()->SetWidth(back.Graphic()->Width() + 10);
        EXPECT_NE(back.Graphic()->SaveToBytes(), bytes);
    }
}

TEST(MetafilePicture, TextRunsOfALoadedFileCarryItsRecordNumbers)
{
    TMetafile metafile;
    metafile.LoadFromBytes(Fixture("transform.emf"));
    const std::vector<TTextRun> runs = metafile.TextRuns();
    // The element below is read by index, so a wrong count has to end the test here.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, QStringLiteral("AB"));
    EXPECT_EQ(runs[0].record, 14); // counting the header as record 0
    // Baseline-aligned at (130, 60), two advances of 14.
    EXPECT_EQ(runs[0].bounds.left(), 130);
    // The width is the sum of the advances stored in the file, 2 * 14 = 28, and so does not depend
    // on the font found on the machine. Height does depend on it, which is why top and bottom are
    // only required to lie on either side of the baseline at y = 60.
    EXPECT_EQ(runs[0].bounds.width(), 28);
    EXPECT_LT(runs[0].bounds.top(), 60);
    EXPECT_GT(runs[0].bounds.bottom(), 60);
}

TEST(MetafilePicture, PictureRecognisesMetafilesByContent)
{
    for (const char* file : {"placeable.wmf", "transform.emf"}) {
        // The picture is told no type and no file name here, so the leading bytes of the stream
        // are all it has to choose a graphic class by.
        TMemoryStream stream(Fixture(file));
        TPicture picture;
        picture.LoadFromStream(stream);
        EXPECT_NE(dynamic_cast<TMetafile*>(picture.Graphic()), nullptr) << file;
    }
    TMetafile metafile;
    // Both the exception type and its message are checked; the message is text the user sees.
    testsupport::ExpectRaises<EInvalidGraphic>([&] { metafile.LoadFromBytes("not a metafile at all"); },
                                               "图元文件无效");
    // The metafile was empty before the failed load and has to be empty after it, with no
    // half-read drawing left behind.
    EXPECT_TRUE(metafile.Empty());
}

// A page with three texts recorded as the preview's search records it.
TEST(MetafileCanvas, TextRunsOfARecordedPageAreInDrawingOrder)
{
    TMetafile metafile;
    metafile.SetWidth(300);
    metafile.SetHeight(200);
    {
        // The canvas lives in a block of its own, so it is gone before the metafile is read. The
        // other recordings in these tests keep the same order: size, record, end the canvas, then
        // use the metafile.
        TMetafileCanvas canvas(&metafile, 0);
        canvas.Font()->SetName(QStringLiteral("Arial"));
        canvas.Font()->SetHeight(-16);
        canvas.Brush()->SetColor(clYellow);
        // This puts a shape record ahead of the texts. It must not appear among the text runs, so
        // the count below stays at three.
        canvas.Rectangle(0, 0, 300, 20);
        canvas.TextOut(10, 30, QStringLiteral("First line"));
        canvas.TextOut(150, 30, QStringLiteral("Second"));
        canvas.Font()->SetName(QStringLiteral("宋体"));
        TRect box = Rect(10, 100, 200, 130);
        // With DT_LEFT and a single line, and no flag for vertical placing, the text starts at the
        // box's top left corner. That is where the (10, 100) expected below comes from.
        canvas.DrawText(QStringLiteral("第三 third"), box, DT_LEFT | DT_SINGLELINE);
    }
    // A canvas with no device, used only for measuring. Its font has to match the one the first
    // two texts were recorded with, or the expected extent would be that of another font.
    TCanvas measure;
    measure.Font()->SetName(QStringLiteral("Arial"));
    measure.Font()->SetHeight(-16);
    const std::vector<TTextRun> runs = metafile.TextRuns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, QStringLiteral("First line"));
    EXPECT_EQ(runs[1].text, QStringLiteral("Second"));
    EXPECT_EQ(runs[2].text, QStringLiteral("第三 third"));
    EXPECT_LT(runs[0].record, runs[1].record);
    EXPECT_LT(runs[1].record, runs[2].record);
    const TPoint extent = measure.TextExtent(QStringLiteral("First line"));
    // TextOut takes the top left corner of the text, so the run's box is that point plus the
    // measured extent.
    EXPECT_EQ(runs[0].bounds, QRect(10, 30, extent.X, extent.Y));
    EXPECT_EQ(runs[1].bounds.topLeft(), QPoint(150, 30));
    EXPECT_EQ(runs[2].bounds.topLeft(), QPoint(10, 100));
    // Written as EMF and read back, the runs are the same, numbered by the file's records.
    TMetafile back;
    back.LoadFromBytes(metafile.SaveToBytes());
    const std::vector<TTextRun> again = back.TextRuns();
    ASSERT_EQ(again.size(), 3u);
    // Text and bounds are compared but not the record numbers, since a file counts records of its
    // own, such as the header. For those only the order is checked.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again[i].text, runs[i].text);
        EXPECT_EQ(again[i].bounds, runs[i].bounds);
    }
    EXPECT_LT(again[1].record, again[2].record);
}

TEST(MetafileCanvas, RecordedDrawingPlaysScaledAndTheCanvasIsRestored)
{
    TMetafile metafile;
    {
        TMetafileCanvas canvas(&metafile, 12345); // the reference device is ignored
        canvas.Pen()->SetStyle(TPenStyle::psClear);
        canvas.Brush()->SetColor(clRed);
        // The two shapes give the size expected below: 11 by 11 from here joined with the blue
        // box, which ends at x = 20 and y = 10, makes 20 by 11. The height counts the box as it
        // was passed, though with a clear pen the fill stops a pixel short of it.
        canvas.Rectangle(0, 0, 11, 11);
        canvas.Brush()->SetColor(clBlue);
        canvas.FillRect(Rect(10, 0, 20, 10));
    }
    // Without a size the metafile takes what was drawn.
    EXPECT_EQ(metafile.Width(), 20);
    EXPECT_EQ(metafile.Height(), 11);
    TBitmap bitmap;
    bitmap.SetSize(40, 20);
    TCanvas& c = *bitmap.Canvas();
    // Lime is a colour the recording does not use. The recording ends with a blue brush and a
    // clear pen, so a playback that left its own state on the canvas would show in the checks at
    // the end.
    c.Brush()->SetColor(clLime);
    c.StretchDraw(Rect(0, 0, 40, 20), &metafile);
    const QImage image = bitmap.ToImage();
    // The metafile is stretched from 20 by 11 to 40 by 20, so (5, 5) comes from about (2, 2) in
    // the red box and (30, 10) from about (15, 5) in the blue one.
    EXPECT_EQ(RgbToColor(image.pixel(5, 5)), clRed);
    EXPECT_EQ(RgbToColor(image.pixel(30, 10)), clBlue);
    EXPECT_EQ(c.Brush()->Color(), clLime);
    EXPECT_EQ(c.Pen()->Style(), TPenStyle::psSolid);
    EXPECT_FALSE(c.HasClip());
}

// The formats keep a bitmap's every pixel: a picture far larger than its
// box is recorded at four of its pixels to each of the box's, a smaller one
// as it is, and both play back where they were drawn.
TEST(MetafileCanvas, APictureFarLargerThanItsBoxIsRecordedAtFourPixelsToEachOfTheBoxs)
{
    // Left half red, right half blue, so that after shrinking and playing back a swapped, shifted
    // or cropped picture shows in two samples.
    QImage large(1000, 600, QImage::Format_RGB32);
    large.fill(qRgb(255, 0, 0));
    for (int y = 0; y < large.height(); ++y)
        for (int x = large.width() / 2; x < large.width(); ++x)
            large.setPixel(x, y, qRgb(0, 0, 255));
    QImage small(90, 54, QImage::Format_RGB32);
    small.fill(qRgb(0, 128, 0));
    TMetafile metafile;
    metafile.SetWidth(130);
    metafile.SetHeight(50);
    {
        TMetafileCanvas canvas(&metafile, 0);
        canvas.StretchBlt(Rect(10, 10, 60, 40), large, Rect(0, 0, 1000, 600), cmSrcCopy);
        canvas.StretchBlt(Rect(70, 10, 120, 40), small, Rect(0, 0, 90, 54), cmSrcCopy);
    }
    std::vector<QSize> recorded;
    for (const TDrawRecord& r : metafile.Drawing().records)
        if (r.kind == TRecordKind::Image)
            recorded.push_back(r.image.size());
    // Both boxes are 50 by 30. Four pixels to each box pixel means twice the box along each side,
    // 100 by 60, which is what the large picture is cut down to. The small one has 90 * 54 = 4860
    // pixels, fewer than the 6000 allowed, and keeps its size.
    EXPECT_EQ(recorded, (std::vector<QSize>{QSize(100, 60), QSize(90, 54)}));
    for (bool enhanced : {true, false}) {
        SCOPED_TRACE(enhanced ? "EMF" : "WMF");
        metafile.SetEnhanced(enhanced);
        const QByteArray bytes = metafile.SaveToBytes();
        // At three bytes a pixel the two recorded pictures need 32,580 bytes. The limit is twice
        // that, 65,160, which leaves room for headers and other records.
        EXPECT_LT(bytes.size(), 2 * (100 * 60 + 90 * 54) * 3) << "not the large picture's 1.8 MB";
        TMetafile back;
        back.LoadFromBytes(bytes);
        const QImage played = Play(back, 130, 50);
        // The first box runs from x = 10 to 60 with its colours meeting at 35, so 20 and 50 lie
        // well inside the two halves, away from any smoothing at the seam.
        EXPECT_EQ(RgbToColor(played.pixel(20, 25)), clRed);
        EXPECT_EQ(RgbToColor(played.pixel(50, 25)), clBlue);
        EXPECT_EQ(played.pixel(95, 25), qRgb(0, 128, 0));
    }
}

// A picture drawn at its own size where the clip shows a little of it is
// recorded as far as the clip shows, and plays back the same there.
TEST(MetafileCanvas, OnlyThePartOfAPictureWithinTheClipIsRecorded)
{
    QImage large(1000, 600, QImage::Format_RGB32);
    // Squares of 10 pixels in two colours, so that a part cut from the wrong place in the picture
    // is likely to give a wrong colour.
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            large.setPixel(x, y, (x / 10 + y / 10) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    TMetafile metafile;
    metafile.SetWidth(60);
    metafile.SetHeight(50);
    {
        TMetafileCanvas canvas(&metafile, 0);
        canvas.SetClipRect(Rect(0, 0, 50, 40));
        // The target is as large as the source, so nothing is scaled: canvas pixel (x, y) shows
        // source pixel (x + 300, y + 200). The 50 by 40 clip therefore sees source columns 300 to
        // 349 and rows 200 to 239.
        canvas.StretchBlt(Rect(-300, -200, 700, 400), large, Rect(0, 0, 1000, 600), cmSrcCopy);
    }
    std::vector<QSize> recorded;
    for (const TDrawRecord& r : metafile.Drawing().records)
        if (r.kind == TRecordKind::Image)
            recorded.push_back(r.image.size());
    EXPECT_EQ(recorded, std::vector<QSize>{QSize(50, 40)});
    const QImage played = Play(metafile, 60, 50);
    // The first two points are opposite corners of the clip, where an offset wrong by one pixel
    // would show. By the pattern above (0, 0) is blue, as 30 + 20 is even, and (49, 39) is red, as
    // 34 + 23 is odd.
    for (const QPoint at : {QPoint(0, 0), QPoint(49, 39), QPoint(25, 13)})
        EXPECT_EQ(played.pixel(at), large.pixel(at + QPoint(300, 200))) << at.x() << ", " << at.y();
}

// Every pixel of a recorded drawing is the same after the EMF and WMF round trips.
TEST(MetafileCanvas, RecordedShapesSurviveEmfAndWmf)
{
    const int w = 60, h = 40;
    // Takes the base canvas type, so the very same calls go once to a bitmap and once to the
    // recorder. The two results can then be compared for equality without a stored golden.
    auto draw = [](TCanvas& c) {
        c.Pen()->SetColor(clNavy);
        c.Pen()->SetWidth(3);
        c.Brush()->SetColor(clYellow);
        c.Rectangle(2, 2, 30, 20);
        c.Pen()->SetWidth(1);
        c.Brush()->SetStyle(TBrushStyle::bsDiagCross);
        c.Ellipse(32, 2, 58, 20);
        c.Brush()->SetStyle(TBrushStyle::bsSolid);
        c.Brush()->SetColor(clTeal);
        const TPoint tri[] = {{5, 38}, {20, 22}, {35, 38}};
        c.Polygon(tri);
        c.Pie(36, 22, 58, 40, 58, 31, 47, 22);
        // The clip is set after the shapes and so cuts only the line, which runs on to x = 59
        // while the clip ends at 50.
        c.SetClipRect(Rect(0, 0, 50, 40));
        c.MoveTo(0, 39);
        c.LineTo(59, 21);
    };
    TBitmap direct;
    direct.SetSize(w, h);
    draw(*direct.Canvas());
    TMetafile metafile;
    metafile.SetWidth(w);
    metafile.SetHeight(h);
    {
        TMetafileCanvas canvas(&metafile, 0);
        draw(canvas);
    }
    for (bool enhanced : {true, false}) {
        SCOPED_TRACE(enhanced ? "EMF" : "WMF");
        metafile.SetEnhanced(enhanced);
        TMetafile back;
        // SaveToBytes writes the format chosen by SetEnhanced just before. The loader is not told
        // which one it gets, so the Enhanced check also shows that the format was recognised from
        // the bytes.
        back.LoadFromBytes(metafile.SaveToBytes());
        EXPECT_EQ(back.Enhanced(), enhanced);
        EXPECT_EQ(Play(back, w, h), direct.ToImage());
    }
}

// Every pixel-rule case of the canvas, recorded, written as EMF and as WMF,
// read back and played onto a bitmap, touches exactly the pixels it touches
// when drawn directly.
class RecordedRuleCases : public ::testing::TestWithParam<size_t> {};

// What WMF cannot express, by case name, with the reason.
bool FlattenedInWmf(const char* rule)
{
    // The key must equal the case's name exactly, since it is looked up by its text. If a case is
    // renamed without this entry, its WMF pixels are compared again. A listed case is still
    // written and read as WMF; only the comparison is left out.
    static const std::map<std::string, std::string> flattened = {
        {"pattern (0, 2w) with round caps gives dots", "WMF pens have no user dash patterns"},
    };
    return flattened.count(rule) != 0;
}

TEST_P(RecordedRuleCases, PlayBackPixelForPixel)
{
    // The parameter is an index into the shared list of cases. The generated test names hold only
    // that number, so the trace on the next line is what tells a reader which rule failed.
    const TRuleCase& rule = CanvasRuleCases()[GetParam()];
    SCOPED_TRACE(rule.Name);
    TBitmap direct;
    direct.SetSize(rule.Width, rule.Height);
    rule.Draw(*direct.Canvas());
    TMetafile metafile;
    metafile.SetWidth(rule.Width);
    metafile.SetHeight(rule.Height);
    {
        TMetafileCanvas canvas(&metafile, 0);
        rule.Draw(canvas);
    }
    // The recording is first played straight from memory. A failure here points at recording or
    // playing, while one found only in the loop below points at writing or reading a file format.
    EXPECT_EQ(Play(metafile, rule.Width, rule.Height), direct.ToImage()) << "recorded";
    for (bool enhanced : {true, false}) {
        metafile.SetEnhanced(enhanced);
        TMetafile back;
        back.LoadFromBytes(metafile.SaveToBytes());
        const QImage played = Play(back, rule.Width, rule.Height);
        if (enhanced || !FlattenedInWmf(rule.Name)) {
            EXPECT_EQ(played, direct.ToImage()) << (enhanced ? "EMF" : "WMF");
        }
    }
}

// The range is taken from the list's size, so a case added to the list is run without a change
// here.
INSTANTIATE_TEST_SUITE_P(CanvasRules, RecordedRuleCases, ::testing::Range(size_t(0), CanvasRuleCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names. The rule names contain spaces and punctuation, so the index
                             // stands in for them.
                             return "Rule" + std::to_string(info.param);
                         });

TEST(MetafileCanvas, ExcludedClipLeavesItsHoleAfterEmfAndWmf)
{
    // What ExcludeClipRect leaves: everything but the hole.
    QPainterPath all, hole;
    all.addRect(QRectF(0, 0, 40, 40));
    hole.addRect(QRectF(10, 10, 10, 10));
    // The drawing is put together by hand instead of through a canvas, so the clip with its hole
    // reaches the metafile exactly as built here.
    TDrawing d;
    d.size = QSize(40, 40);
    TDrawState s;
    // The colour has red in its lowest byte, so 0x0000FF is the red expected below, not blue.
    s.brush = TRecordBrush{0, 0, 0x0000FF, {}};
    s.clipped = true;
    s.clip = all.subtracted(hole);
    // Add returns the new record, which is why its rectangle can be set in the same statement. The
    // rectangle covers the whole picture, hole included, so only the clip can keep the hole free.
    d.Add(TRecordKind::FillRect, s).rect = QRect(0, 0, 40, 40);
    TMetafile m;
    m.SetDrawing(d);
    TMetafile back;
    back.LoadFromBytes(m.SaveToBytes());
    for (const TMetafile* picture : {&m, &back}) {
        const QImage image = Play(*picture, 40, 40);
        // The three samples run down the diagonal: before the hole, inside its 10 to 20 square,
        // and beyond it. The last one shows that the fill goes on past the hole.
        EXPECT_EQ(RgbToColor(image.pixel(5, 5)), clRed);
        EXPECT_EQ(RgbToColor(image.pixel(15, 15)), clWhite);
        EXPECT_EQ(RgbToColor(image.pixel(25, 25)), clRed);
    }
}

// Hands back the address of the bitmap it was given, so nothing new is created and the caller
// still owns it. The brush keeps the colour afterwards; a caller that draws more has to set its
// own.
TBitmap* SolidBitmap(TBitmap& b, int w, int h, TColor color)
{
    b.SetSize(w, h);
    b.Canvas()->Brush()->SetColor(color);
    b.Canvas()->FillRect(Rect(0, 0, w, h));
    return &b;
}

// frxDrawGraphic on a bitmap canvas and on a printer canvas (which takes the device-independent path).
TEST(DrawGraphic, CasesDrawTheSameOnBitmapAndPrinterCanvases)
{
    struct Case {
        const char* name;
        // A function rather than a finished graphic, because each case is drawn twice and each
        // drawing starts from a fresh one.
        std::function<std::unique_ptr<TGraphic>()> make;
        TRect target;
        TColor transparentColor;
        bool transparent;
        bool force;
        std::vector<std::pair<QPoint, TColor>> expected;
    };
    // A 10 by 10 red bitmap with a white square over pixels 3 to 6. Stretched to 20 by 20 the
    // square covers 6 to 13, so (10, 10) falls on the mask colour and (2, 2) on the red.
    auto maskedBitmap = [] {
        auto b = std::make_unique<TBitmap>();
        SolidBitmap(*b, 10, 10, clRed);
        b->Canvas()->Brush()->SetColor(clWhite);
        b->Canvas()->FillRect(Rect(3, 3, 7, 7));
        return std::unique_ptr<TGraphic>(std::move(b));
    };
    const Case cases[] = {
        {"transparent bitmap: the mask colour shows the background",
         maskedBitmap,
         Rect(0, 0, 20, 20),
         clWhite,
         true,
         false,
         {{{2, 2}, clRed}, {{10, 10}, clGreen}}},
        {"opaque bitmap covers the background",
         maskedBitmap,
         Rect(0, 0, 20, 20),
         clWhite,
         false,
         false,
         {{{2, 2}, clRed}, {{10, 10}, clWhite}}},
        {"force-bitmap with a transparent colour",
         maskedBitmap,
         Rect(0, 0, 20, 20),
         clWhite,
         true,
         true,
         {{{2, 2}, clRed}, {{10, 10}, clGreen}}},
        {"metafile stretched into the box",
         [] {
             // Only the left half of the 10 by 10 metafile is painted. Doubled in size the blue
             // ends after column 9, so (9, 15) is its last column and (11, 15) has to show the
             // canvas behind.
             auto m = std::make_unique<TMetafile>();
             m->SetWidth(10);
             m->SetHeight(10);
             {
                 TMetafileCanvas c(m.get(), 0);
                 c.Brush()->SetColor(clBlue);
                 c.FillRect(Rect(0, 0, 5, 10));
             }
             return std::unique_ptr<TGraphic>(std::move(m));
         },
         Rect(0, 0, 20, 20),
         clNone,
         false,
         false,
         {{{9, 15}, clBlue}, {{11, 15}, clGreen}}},
        {"JPEG centred in the box",
         [] {
             // The picture and its 6 to 14 box are both 8 by 8, so it fits without scaling. The
             // two points checked lie outside the box and have to keep the background.
             TBitmap b;
             SolidBitmap(b, 8, 8, clBlue);
             auto j = std::make_unique<TJPEGImage>();
             j->SetCompressionQuality(100);
             j->Assign(&b);
             return std::unique_ptr<TGraphic>(std::move(j));
         },
         Rect(6, 6, 14, 14),
         clNone,
         false,
         false,
         {{{2, 2}, clGreen}, {{17, 17}, clGreen}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int kind = 0; kind < 2; ++kind) {
            QImage image(20, 20, QImage::Format_ARGB32);
            // Green occurs in none of the graphics, so a green pixel afterwards means the
            // background was left alone.
            image.fill(ColorToQColor(clGreen));
            TCanvas canvas;
            canvas.SetImageDevice(&image, kind == 0 ? TCanvasKind::ckBitmap : TCanvasKind::ckPrinter);
            std::unique_ptr<TGraphic> graphic = c.make();
            frxDrawGraphic(canvas, c.target, *graphic, c.transparentColor, c.transparent, c.force, kind == 1);
            // The canvas draws into the image through a pointer, so it lets go of the image before
            // the pixels are read.
            canvas.ReleaseDevice();
            for (const auto& [p, color] : c.expected)
                EXPECT_EQ(RgbToColor(image.pixel(p)), color)
                    << p.x() << "," << p.y() << (kind ? " printer" : " bitmap");
        }
    }
}

// Other programs read what we write: LibreOffice (EMF and WMF) and wmf2svg (WMF).
class OutsideReaders : public ::testing::Test {
protected:
    // The numbers in the tests below are worked out from these shapes. The red box measures 161 by
    // 81 and the ellipse 121 by 101, starting 200 to the right of the box and 20 below its top.
    // Moving anything here means changing those numbers too.
    static void Record(TMetafile& m)
    {
        m.SetWidth(400);
        m.SetHeight(200);
        {
            TMetafileCanvas c(&m, 0);
            c.Pen()->SetStyle(TPenStyle::psClear);
            c.Brush()->SetColor(clRed);
            c.Rectangle(40, 40, 201, 121);
            c.Brush()->SetColor(clBlue);
            c.Ellipse(240, 60, 361, 161);
            c.Font()->SetName(QStringLiteral("Arial"));
            c.Font()->SetHeight(-20);
            // With a transparent background the text leaves only its ink, so no filled box gets in
            // the way of finding the letters.
            c.SetBackgroundMode(TBackgroundMode::bmTransparent);
            c.TextOut(40, 150, QStringLiteral("Kelvora"));
        }
    }
};

// LibreOffice puts the picture at its own size somewhere on a page: every
// position is compared relative to the red box.
TEST_F(OutsideReaders, LibreOfficeDrawsOurEmfAndWmf)
{
    if (testsupport::Soffice().isEmpty())
        GTEST_SKIP() << "soffice is not installed (scripts/install-deps.sh)";
    QTemporaryDir dir;
    TMetafile m;
    Record(m);
    m.SaveToFile(dir.filePath(QStringLiteral("ours.emf")));
    m.SetEnhanced(false);
    m.SaveToFile(dir.filePath(QStringLiteral("ours.wmf")));
    // Both outputs are named ours.png, so each file is converted into its own folder.
    for (const QString& source : {QStringLiteral("ours.emf"), QStringLiteral("ours.wmf")}) {
        SCOPED_TRACE(source.toStdString());
        // The last three letters of the source name the folder, which gives out-emf and out-wmf.
        const QString out = dir.filePath(QStringLiteral("out-") + source.right(3));
        const testsupport::OfficeRun convert = testsupport::OfficeConvert(
            dir.filePath(QStringLiteral("profile")), QStringLiteral("png"), out, {dir.filePath(source)});
        ASSERT_TRUE(convert.finished);
        const QImage png(out + QStringLiteral("/ours.png"));
        ASSERT_FALSE(png.isNull()) << convert.messages.toStdString();
        const QRect red = testsupport::ColourBox(png, qRgb(255, 0, 0));
        const QRect blue = testsupport::ColourBox(png, qRgb(0, 0, 255));
        ASSERT_FALSE(red.isEmpty());
        ASSERT_FALSE(blue.isEmpty());
        const int near = 3;
        EXPECT_NEAR(red.width(), 161, near);
        EXPECT_NEAR(red.height(), 81, near);
        EXPECT_NEAR(blue.left() - red.left(), 200, near);
        EXPECT_NEAR(blue.top() - red.top(), 20, near);
        EXPECT_NEAR(blue.width(), 121, near);
        EXPECT_NEAR(blue.height(), 101, near);
        // The text's ink starts at the red box's left edge, below it.
        const QRect below(red.left() - 10, red.bottom() + 20, 200, 40);
        // The box found is relative to the copied window, so it is moved back to the coordinates
        // of the whole page before it is compared with the red box.
        const QRect text = testsupport::ColourBox(png.copy(below), qRgb(0, 0, 0)).translated(below.topLeft());
        ASSERT_FALSE(text.isEmpty());
        EXPECT_NEAR(text.left() - red.left(), 1, near);
        // The text was placed at y = 150, which is 110 below the box's top at 40. The letters' ink
        // begins a few pixels lower still, hence 114, and as that gap depends on the font the
        // tolerance is doubled.
        EXPECT_NEAR(text.top() - red.top(), 114, 2 * near);
    }
}

// Chinese text in a WMF is 8-bit text in the ANSI code page; LibreOffice
// reads it back only when the font record names that code page.
TEST_F(OutsideReaders, LibreOfficeReadsChineseTextOfOurWmf)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (testsupport::Soffice().isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "soffice or pdftotext is not installed (scripts/install-deps.sh)";
    QTemporaryDir dir;
    TMetafile m;
    m.SetWidth(300);
    m.SetHeight(60);
    {
        TMetafileCanvas c(&m, 0);
        c.Font()->SetName(QStringLiteral("宋体"));
        c.Font()->SetHeight(-24);
        c.SetBackgroundMode(TBackgroundMode::bmTransparent);
        c.TextOut(10, 10, QStringLiteral("中文报表"));
    }
    m.SetEnhanced(false);
    m.SaveToFile(dir.filePath(QStringLiteral("chinese.wmf")));
    // The PDF goes into the folder the source is in and takes its base name, which is why
    // chinese.pdf is read next.
    const testsupport::OfficeRun convert = testsupport::OfficeConvert(
        dir.filePath(QStringLiteral("profile")), QStringLiteral("pdf"), dir.path(), {dir.filePath(QStringLiteral("chinese.wmf"))});
    ASSERT_TRUE(convert.finished);
    QProcess text;
    // The dash makes pdftotext write to its standard output instead of a file.
    text.start(pdftotext, {dir.filePath(QStringLiteral("chinese.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(testsupport::WaitForExit(text, 60));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("中文报表")))
        << convert.messages.toStdString();
}

// wmf2svg stretches what was drawn onto its page: positions are compared
// relative to the red box, in its scale.
TEST_F(OutsideReaders, Wmf2svgPlacesOurShapesAndText)
{
    const QString wmf2svg = QStandardPaths::findExecutable(QStringLiteral("wmf2svg"));
    if (wmf2svg.isEmpty())
        GTEST_SKIP() << "wmf2svg is not installed (scripts/install-deps.sh)";
    QTemporaryDir dir;
    TMetafile m;
    Record(m);
    m.SetEnhanced(false);
    m.SaveToFile(dir.filePath(QStringLiteral("ours.wmf")));
    QProcess convert;
    convert.start(wmf2svg,
                  {QStringLiteral("-o"), dir.filePath(QStringLiteral("ours.svg")),
                   dir.filePath(QStringLiteral("ours.wmf"))});
    ASSERT_TRUE(testsupport::WaitForExit(convert, 60));
    EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    const QString svg = QString::fromUtf8(testsupport::ReadFileBytes(dir.filePath(QStringLiteral("ours.svg"))));
    // Returns the first captured number of the first match in the SVG. A pattern that is not found
    // is reported as a failure and yields 0, and the test goes on.
    auto number = [&](const QString& pattern) {
        const QRegularExpressionMatch match = QRegularExpression(pattern).match(svg);
        EXPECT_TRUE(match.hasMatch()) << pattern.toStdString();
        return match.captured(1).toDouble();
    };
    const double rx = number(QStringLiteral("<rect x=\"([-0-9.]+)\"")),
                 ry = number(QStringLiteral("<rect x=\"[-0-9.]+\" y=\"([-0-9.]+)\""));
    // SVG units to one metafile pixel, from the red box's known 161 by 81. If the box came out 322
    // wide, sx would be 2 and a distance of 521 would count as 260.5 pixels.
    const double sx = number(QStringLiteral("<rect [^>]*width=\"([0-9.]+)\"")) / 161;
    const double sy = number(QStringLiteral("<rect [^>]*height=\"([0-9.]+)\"")) / 81;
    EXPECT_TRUE(svg.contains(QStringLiteral("fill:red")));
    EXPECT_TRUE(svg.contains(QStringLiteral("fill:blue")));
    const double near = 3;
    // The ellipse was drawn from 240 to 361 and from 60 to 161, so its centre is (300.5, 110.5)
    // and its horizontal radius 121 / 2 = 60.5. The 40 taken off is the red box's corner, since
    // the measured side is relative to that box too.
    EXPECT_NEAR((number(QStringLiteral("<ellipse cx=\"([0-9.]+)\"")) - rx) / sx, 300.5 - 40, near);
    EXPECT_NEAR((number(QStringLiteral("<ellipse [^>]*cy=\"([0-9.]+)\"")) - ry) / sy, 110.5 - 40, near);
    EXPECT_NEAR(number(QStringLiteral("<ellipse [^>]*rx=\"([0-9.]+)\"")) / sx, 60.5, near);
    // Each character is placed by our advances: K at the box's left edge, e one advance further.
    const QRegularExpression character(QStringLiteral("matrix\\([-0-9. ]+ ([-0-9.]+) ([-0-9.]+)\\)\"\\s*>(.)</text>"));
    QStringList text;
    std::vector<double> xs;
    for (const QRegularExpressionMatch& c : character.globalMatch(svg)) {
        text << c.captured(3);
        xs.push_back((c.captured(1).toDouble() - rx) / sx);
    }
    EXPECT_EQ(text.join(QString()), QStringLiteral("Kelvora"));
    ASSERT_EQ(xs.size(), 7u);
    EXPECT_NEAR(xs[0], 0, near);
    TCanvas measure;
    // The font has to match the one used in Record, or the advances measured here would not be
    // those written to the file.
    measure.Font()->SetName(QStringLiteral("Arial"));
    measure.Font()->SetHeight(-20);
    EXPECT_NEAR(xs[1], measure.TextWidth(QStringLiteral("K")), near);
    // The last letter sits after the advances of the six before it. Small errors in each advance
    // add up by then, so this finds a drift that the second letter alone would hide.
    EXPECT_NEAR(xs[6], measure.TextWidth(QStringLiteral("Kelvor")), near);
}

} // namespace
