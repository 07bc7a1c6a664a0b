/*
 * Checks how shapes, lines and pictures draw themselves, load their data and evaluate their links.
 * Tests of geometry draw on a canvas that logs calls as text, while tests of colour and placement
 * draw on a small white bitmap and read its pixels back. Two tests stop short of a full Draw and
 * call BeginDraw, which works out the device rectangle. Picture files are largely built in memory,
 * and expressions go to a report double that looks in a table before it runs a script.
 */
#include "platform/graphics/bitmap.h"
#include "platform/runtime/streams.h"
#include "test_support.h"
#include "view_test_support.h"
#include "vizadivive/model/components/views.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vizadivive;
using platform::TColor;
using testdouble::TCallLog;

namespace {

// Red is the lowest byte of a TColor, the reverse of the usual web order.
constexpr TColor kRed = 0x0000FF;

// A bitmap that starts out white, so a pixel of another colour was put there by the object under
// test.
struct TestBitmap {
    TestBitmap(int w, int h)
    {
        bitmap.SetSize(w, h);
        bitmap.Canvas()->Brush()->SetColor(platform::clWhite);
        bitmap.Canvas()->FillRect({0, 0, w, h});
    }
    platform::TCanvas& Canvas() { return *bitmap.Canvas(); }
    TColor Pixel(int x, int y) { return bitmap.Canvas()->Pixel(x, y); }
    platform::TBitmap bitmap;
};

} // namespace

// --- device rectangle and background --------------------------------------

TEST(ViewDrawing, DropShadowMakesTheDeviceRectangleNarrowerAndLower)
{
    TfrxShapeView view(nullptr);
    view.SetBounds(10, 20, 100, 50);
    view.Frame()->SetDropShadow(true);
    view.Frame()->SetShadowWidth(5);
    TCallLog log;
    view.BeginDraw(&log, 1, 1, 0, 0);
    // The top left corner stays and the shadow width comes off the right and the bottom: X1 = 10 +
    // 100 - 5 = 105 and Y1 = 20 + 50 - 5 = 65, which leaves 95 by 45.
    EXPECT_EQ((std::vector<int>{view.X, view.Y, view.X1, view.Y1, view.DX, view.DY}),
              (std::vector<int>{10, 20, 105, 65, 95, 45}));
}

TEST(ViewDrawing, BackgroundReachesTheMiddleOfEachFrameLine)
{
    TestBitmap b(100, 100);
    TfrxShapeView view(nullptr);
    view.SetBounds(10, 10, 40, 20);
    view.Frame()->SetTyp(ftLeft | ftTop | ftRight | ftBottom);
    view.Frame()->SetWidth(3);
    view.SetColor(kRed);
    view.BeginDraw(&b.Canvas(), 1, 1, 0, 0);
    // The frame itself is not drawn here, so its lines cannot hide where the background ends.
    view.DrawBackground();
    // Round(1.5) = 2 to the left and top; 2 + 3 mod 2 = 3 to the right and bottom.
    EXPECT_EQ(b.Pixel(8, 8), kRed);
    // The box spans 10 to 50 across and 10 to 30 down, so the fill covers columns 8 to 52 and rows
    // 8 to 32. One pixel further out on each side must still be white.
    EXPECT_EQ(b.Pixel(7, 8), platform::clWhite);
    EXPECT_EQ(b.Pixel(8, 7), platform::clWhite);
    EXPECT_EQ(b.Pixel(52, 32), kRed);
    EXPECT_EQ(b.Pixel(53, 32), platform::clWhite);
    EXPECT_EQ(b.Pixel(52, 33), platform::clWhite);
}

TEST(ViewDrawing, ThickLinesAreParallelOnePixelLines)
{
    // A line of width w begins w div 2 pixels before the given one and takes w steps: width 4
    // covers offsets -2 to 1, width 3 covers -1 to 1. Width 0 still gives one line.
    struct Case {
        int width;
        QStringList lines;
    } cases[] = {
        {4, {"line 0,-2-10,-2 w1", "line 0,-1-10,-1 w1", "line 0,0-10,0 w1", "line 0,1-10,1 w1"}},
        {3, {"line 0,-1-10,-1 w1", "line 0,0-10,0 w1", "line 0,1-10,1 w1"}},
        {0, {"line 0,0-10,0 w1"}},
    };
    for (const Case& c : cases) {
        TCallLog log;
        frxDrawThickLine(log, 0, 0, 10, 0, c.width);
        EXPECT_EQ(log.calls, c.lines) << "width " << c.width;
    }
    // An upright line is thickened sideways instead: width 2 fills columns -1 and 0.
    TCallLog vertical;
    frxDrawThickLine(vertical, 0, 0, 0, 10, 2);
    EXPECT_EQ(vertical.calls, (QStringList{"line -1,0--1,10 w1", "line 0,0-0,10 w1"}));
}

// --- shapes ------------------------------------------------------------------

TEST(ShapeDrawing, RoundedCornerFollowsCurveOrTheSmallerSide)
{
    // With curve 0 the corner is 5, a quarter of the smaller side of 20; curve 2 gives 20, ten for
    // each unit. The logged right and bottom edges lie one past the box, so 40 by 20 reads 41,21.
    struct Case {
        int curve;
        QString call;
    } cases[] = {{0, "roundrect 0,0,41,21 c5,5"}, {2, "roundrect 0,0,41,21 c20,20"}};
    for (const Case& c : cases) {
        TfrxShapeView view(nullptr);
        view.SetShape(TfrxShapeKind::skRoundRectangle);
        view.SetBounds(0, 0, 40, 20);
        view.SetCurve(c.curve);
        TCallLog log;
        view.Draw(&log, 1, 1, 0, 0);
        EXPECT_EQ(log.calls, QStringList{c.call}) << "curve " << c.curve;
    }
}

TEST(ShapeDrawing, DoubleFrameDrawsTheShapeAgainShrunkAndRestoresTheBounds)
{
    // With a frame width of 2, the inner rectangle and ellipse stand 4 in on each side and the
    // diamond 6. The triangle comes in by 8 at the left, right and top but by 4 at the base. A
    // diagonal is not shrunk; its second line is moved 4 to the right.
    struct Case {
        TfrxShapeKind kind;
        QStringList calls;
    } cases[] = {
        {TfrxShapeKind::skRectangle, {"rect 0,0,101,61", "rect 4,4,97,57"}},
        {TfrxShapeKind::skEllipse, {"ellipse 0,0,101,61", "ellipse 4,4,97,57"}},
        {TfrxShapeKind::skTriangle, {"polygon 100,60 0,60 50,0 100,60", "polygon 92,56 8,56 50,8 92,56"}},
        {TfrxShapeKind::skDiamond, {"polygon 50,0 100,30 50,60 0,30", "polygon 50,6 94,30 50,54 6,30"}},
        {TfrxShapeKind::skDiagonal2, {"line 0,-1-100,59 w2", "line 4,-1-104,59 w2"}},
    };
    for (const Case& c : cases) {
        TfrxShapeView view(nullptr);
        view.SetShape(c.kind);
        view.SetBounds(0, 0, 100, 60);
        view.Frame()->SetWidth(2);
        view.Frame()->SetStyle(TfrxFrameStyle::fsDouble);
        TCallLog log;
        view.Draw(&log, 1, 1, 0, 0);
        QStringList calls = log.calls;
        // A diagonal two pixels wide is two lines; keep the first of each drawing.
        if (c.kind == TfrxShapeKind::skDiagonal2)
            calls = {log.calls.value(0), log.calls.value(2)};
        EXPECT_EQ(calls, c.calls) << int(c.kind);
        // The second, smaller drawing must leave no trace in the object. If the style or the
        // bounds stayed changed, the next Draw would give another picture.
        EXPECT_EQ(view.Frame()->Style(), TfrxFrameStyle::fsDouble);
        EXPECT_EQ((std::vector<double>{view.Left(), view.Top(), view.Width(), view.Height()}),
                  (std::vector<double>{0, 0, 100, 60}));
    }
}

TEST(ShapeDrawing, HatchIsDrawnInTheFrameColourOverTheBackground)
{
    TfrxShapeView view(nullptr);
    view.SetBounds(0, 0, 10, 10);
    view.SetColor(kRed);
    view.SetBrushStyle(platform::TBrushStyle::bsCross);
    view.Frame()->SetColor(0x00FF00);
    TCallLog log;
    view.Draw(&log, 1, 1, 0, 0);
    // The first rectangle is the red background, the second the hatch on top of it. The log keeps
    // no colours, so the brush left on the canvas shows that the hatch came last and in which
    // colour.
    EXPECT_EQ(log.calls, (QStringList{"rect 0,0,11,11", "rect 0,0,11,11"}));
    EXPECT_EQ(log.Brush()->Style(), platform::TBrushStyle::bsCross);
    EXPECT_EQ(log.Brush()->Color(), 0x00FF00);
}

// --- lines -------------------------------------------------------------------

TEST(LineDrawing, StraightLineBecomesVerticalWhenHeightIsAtLeastWidth)
{
    // Equal sides are the edge of the rule: 10 by 10 turns upright, and one unit less in height
    // makes the line level. Draw writes the result into the object, setting the dropped side to 0
    // and the frame to the one side that is left.
    TfrxLineView line(nullptr);
    line.SetBounds(0, 0, 10, 10);
    TCallLog log;
    line.Draw(&log, 1, 1, 0, 0);
    EXPECT_EQ(line.Width(), 0);
    EXPECT_EQ(line.Frame()->Typ(), ftLeft);

    TfrxLineView flat(nullptr);
    flat.SetBounds(0, 0, 10, 9);
    flat.Draw(&log, 1, 1, 0, 0);
    EXPECT_EQ(flat.Height(), 0);
    EXPECT_EQ(flat.Frame()->Typ(), ftTop);
}

TEST(LineDrawing, ArrowheadsFollowTheSlopeOrTheVerticalRule)
{
    // The head is 20 long and reaches 5 to either side. A line of 9 by 100 is about 100.4 long, so
    // the base centre lies at 9 - 1.8 = 7.2 and 100 - 19.9 = 80.1, and its two ends round to 12,80
    // and 2,81. The vertical rule takes no account of the slope: the base is level at 80, from 8 -
    // 5 = 3 to 8 + 5 = 13.
    struct Case {
        const char* name;
        double width, height;
        bool solid;
        QString arrow;
    } cases[] = {
        // Nine pixels across: the slope rule; the base centre lies 20 back along the line.
        {"9 wide open", 9, 100, false, "polyline 12,80 9,100 2,81"},
        {"9 wide solid", 9, 100, true, "polygon 9,100 2,81 12,80"},
        // Eight pixels across or fewer: the vertical rule.
        {"8 wide open", 8, 100, false, "polyline 3,80 8,100 13,80"},
        {"8 wide solid", 8, 100, true, "polygon 8,100 13,80 3,80"},
    };
    for (const Case& c : cases) {
        TfrxLineView line(nullptr);
        line.SetDiagonal(true);
        line.SetArrowEnd(true);
        line.SetArrowSolid(c.solid);
        line.SetBounds(0, 0, c.width, c.height);
        TCallLog log;
        line.Draw(&log, 1, 1, 0, 0);
        // The arrowhead is the last call, after the line itself. Taking the last element needs a
        // list that is not empty, hence the assertion that ends the test.
        ASSERT_FALSE(log.calls.isEmpty()) << c.name;
        EXPECT_EQ(log.calls.last(), c.arrow) << c.name;
    }
}

TEST(LineDrawing, PaletteFlagsMakeStraightDiagonalAndArrowedLines)
{
    struct Case {
        quint16 flags;
        bool diagonal, end, start;
    } cases[] = {{0, false, false, false},
                 {1, true, false, false},
                 {2, true, true, false},
                 {3, true, false, true},
                 {4, true, true, true}};
    for (const Case& c : cases) {
        // Created without a parent, so the unique_ptr owns the object.
        std::unique_ptr<TfrxComponent> made(
            TfrxComponent::DesignCreate(TfrxLineView::StaticClassInfo(), nullptr, c.flags));
        auto& line = dynamic_cast<TfrxLineView&>(*made);
        EXPECT_EQ((std::vector<bool>{line.Diagonal(), line.ArrowEnd(), line.ArrowStart()}),
                  (std::vector<bool>{c.diagonal, c.end, c.start}))
            << c.flags;
    }
    // The meaning of the flags depends on the class: 2 makes a line with an arrow at its end, but
    // an ellipse out of a shape.
    std::unique_ptr<TfrxComponent> shape(TfrxComponent::DesignCreate(TfrxShapeView::StaticClassInfo(), nullptr, 2));
    EXPECT_EQ(dynamic_cast<TfrxShapeView&>(*shape).Shape(), TfrxShapeKind::skEllipse);
}

// --- pictures ----------------------------------------------------------------

namespace {

QByteArray BitmapFile(int w, int h, TColor color)
{
    platform::TBitmap bitmap;
    bitmap.SetSize(w, h);
    bitmap.Canvas()->Brush()->SetColor(color);
    bitmap.Canvas()->FillRect({0, 0, w, h});
    return bitmap.SaveToBytes();
}

// No colour is set, because the callers look at the kind and the size of the picture and not at
// its pixels.
QByteArray PngFile(int w, int h)
{
    platform::TBitmap bitmap;
    bitmap.SetSize(w, h);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bitmap.ToImage().save(&buffer, "PNG");
    return bytes;
}

// Qt writes the ICO format through an image plugin. If that is not available the array stays
// empty, and the icon case then reports the kind none.
QByteArray IconFile()
{
    platform::TBitmap bitmap;
    bitmap.SetSize(4, 4);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bitmap.ToImage().save(&buffer, "ICO");
    return bytes;
}

// Zeros fill the rest up to size, so values must not hold more entries than size.
QByteArray Bytes(std::initializer_list<int> values, int size)
{
    QByteArray b(size, '\0');
    int i = 0;
    for (int v : values)
        b[i++] = char(v);
    return b;
}

// Gives the class name of the loaded graphic, or none if the view holds no graphic afterwards. The
// return code of the load goes out through result, so a test can check that both agree.
QString KindOf(TfrxPictureView& view, const QByteArray& bytes, quint32& result)
{
    platform::TMemoryStream stream(bytes);
    result = view.LoadPictureFromStream(stream);
    const platform::TGraphic* g = view.Picture()->Graphic();
    return g == nullptr ? QStringLiteral("none") : g->ClassName();
}

} // namespace

TEST(PictureRecognition, KindsBySignatureAtAndBelowTheirSize)
{
    // Two cases stop one byte short: a bitmap file header takes 14 bytes and a PNG signature 8.
    // The icon header is complete with its 6 bytes but counts no images, so there is nothing to
    // load. Unknown data is reported by the return code and raises nothing.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* kind;
    } cases[] = {
        {"empty", QByteArray(), "none"},
        {"bitmap", BitmapFile(2, 2, kRed), "TBitmap"},
        {"BM in 13 bytes", Bytes({'B', 'M'}, 13), "none"},
        {"png", PngFile(3, 2), "TPngImage"},
        {"png signature in 7 bytes", QByteArray::fromHex("89504E470D0A1A"), "none"},
        {"5 bytes of garbage", Bytes({1, 2, 3, 4, 5}, 5), "none"},
        {"icon header without images", Bytes({0, 0, 1, 0, 0, 0}, 6), "none"},
        {"icon", IconFile(), "TIcon"},
        {"garbage whose word at 2 is below 2", Bytes({7, 7, 0, 0, 9, 9}, 40), "none"},
    };
    for (const Case& c : cases) {
        TfrxPictureView view(nullptr);
        quint32 result = 0;
        EXPECT_EQ(KindOf(view, c.bytes, result), QString::fromLatin1(c.kind)) << c.name;
        EXPECT_EQ(result, QString::fromLatin1(c.kind) == u"none" ? frxNoPictureResult : 0u) << c.name;
    }
}

TEST(PictureRecognition, GraphicFieldHeaderIsSkippedOnlyWhenItsLengthMatches)
{
    const QByteArray bmp = BitmapFile(2, 2, kRed);
    // Builds eight bytes: four fixed ones, then the length with its lowest byte first. A length of
    // 300 would be stored as 2C 01 00 00.
    auto header = [](qint32 length) {
        QByteArray h = Bytes({1, 0, 0, 1}, 8);
        for (int i = 0; i < 4; ++i)
            h[4 + i] = char((length >> (8 * i)) & 0xFF);
        return h;
    };
    TfrxPictureView view(nullptr);
    // Starts at 1 so that the 0 expected after the first load must come from that load.
    quint32 result = 1;
    EXPECT_EQ(KindOf(view, header(qint32(bmp.size())) + bmp, result), QStringLiteral("TBitmap"));
    EXPECT_EQ(result, 0u);
    // A wrong length: read from the first byte, which is no picture kind.
    EXPECT_EQ(KindOf(view, header(qint32(bmp.size()) + 1) + bmp, result), QStringLiteral("none"));
    // The same view held a bitmap from the first load, so the kind none also shows that a failed
    // load does not keep the old picture.
    EXPECT_EQ(result, frxNoPictureResult);
}

TEST(PictureRecognition, RecognisedKindWithDamagedDataRaisesTheGraphicError)
{
    QByteArray bytes = BitmapFile(2, 2, kRed);
    // Twenty bytes are enough to be recognised as a bitmap but not to hold one. From that point on
    // the error is raised and not returned as frxNoPictureResult.
    bytes.truncate(20);
    TfrxPictureView view(nullptr);
    platform::TMemoryStream stream(bytes);
    EXPECT_THROW(view.LoadPictureFromStream(stream), platform::Exception);
}

TEST(PictureDrawing, StretchedKeepAspectRatioAndCenterPlaceThePicture)
{
    // The picture is 20 by 10 in a box of 40 by 40. Keeping the ratio scales it by the smaller of
    // 40 / 20 and 40 / 10, which gives 40 by 20, and centring moves that down by (40 - 20) / 2 =
    // 10. At its natural size it starts at (40 - 20) / 2 = 10 across and (40 - 10) / 2 = 15 down,
    // so it ends at column 29 and row 24.
    struct Case {
        const char* name;
        bool stretched, keep, center;
        // The picture is red; (x, y) pairs expected red and white.
        std::vector<std::pair<int, int>> red, white;
    } cases[] = {
        {"keep aspect", true, true, false, {{0, 0}, {39, 19}}, {{0, 20}, {39, 39}}},
        {"keep aspect, centred", true, true, true, {{0, 10}, {39, 29}}, {{0, 9}, {0, 30}}},
        {"stretched", true, false, false, {{0, 0}, {39, 39}}, {}},
        {"natural size, centred", false, false, true, {{10, 15}, {29, 24}}, {{9, 15}, {30, 24}, {10, 14}}},
    };
    platform::TBitmap picture;
    picture.SetSize(20, 10);
    picture.Canvas()->Brush()->SetColor(kRed);
    picture.Canvas()->FillRect({0, 0, 20, 10});
    for (const Case& c : cases) {
        TestBitmap b(40, 40);
        TfrxPictureView view(nullptr);
        view.SetBounds(0, 0, 40, 40);
        view.Picture()->SetGraphic(&picture);
        view.SetStretched(c.stretched);
        view.SetKeepAspectRatio(c.keep);
        view.SetCenter(c.center);
        view.Draw(&b.Canvas(), 1, 1, 0, 0);
        for (auto [x, y] : c.red)
            EXPECT_EQ(b.Pixel(x, y), kRed) << c.name << " at " << x << "," << y;
        for (auto [x, y] : c.white)
            EXPECT_EQ(b.Pixel(x, y), platform::clWhite) << c.name << " at " << x << "," << y;
    }
}

// A picture whose rows turn out bad only when drawn shows why in its box:
// placed at its own size, of which its box shows a corner, it is placed as
// a stretched picture with the same flags is, and drawn alike.
TEST(PictureDrawing, ADamagedPictureShowsItsReasonInItsBoxWhateverItsPlacement)
{
    // 4,000 × 3,000 pixels, the checksum of its compressed rows wrong.
    platform::TMemoryStream damaged(testsupport::ReadFileBytes(
        testsupport::DataPath(QStringLiteral("zivurozuzidev/hostile/photo_alpha_wrong_stream_checksum.png"))));
    const auto drawn = [&](bool stretched, bool keep, bool center) {
        // The bitmap leaves a margin of 20 around the box of 300 by 150, so a drawing that spills
        // over the box in one placement and not in the other makes the images differ.
        TestBitmap b(340, 190);
        TfrxPictureView view(nullptr);
        view.SetBounds(20, 20, 300, 150);
        // One stream serves all the runs, and the run before has moved its position, so each load
        // must start from the beginning again.
        damaged.SetPosition(0);
        view.LoadPictureFromStream(damaged);
        view.SetStretched(stretched);
        view.SetKeepAspectRatio(keep);
        view.SetCenter(center);
        view.Draw(&b.Canvas(), 1, 1, 0, 0);
        return b.bitmap.ToImage();
    };
    for (const bool keep : {false, true})
        for (const bool center : {false, true}) {
            SCOPED_TRACE(std::string(keep ? "keeping its ratio" : "filling the box") + (center ? ", centred" : ""));
            const QImage stretched = drawn(true, keep, center);
            int reddish = 0;
            for (int y = 20; y < 170; ++y)
                for (int x = 20; x < 320; ++x) {
                    // A pixel counts when its red is more than 60 above both its green and its
                    // blue. The loops cover the box and leave out the margin.
                    const QRgb p = stretched.pixel(x, y);
                    reddish += qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60;
                }
            // Without this count, two boxes left white would pass the comparison that follows.
            EXPECT_GT(reddish, 300) << "the frame and the reason";
            EXPECT_EQ(drawn(false, keep, center), stretched);
        }
}

TEST(PictureData, FileLinkLoadsAnExistingFileAndAMissingOneClears)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.bmp"));
    {
        // The inner block closes the file at its end, so the bytes are written out before GetData
        // reads them.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BitmapFile(3, 4, kRed));
    }
    TfrxPictureView view(nullptr);
    view.SetFileLink(file);
    view.GetData();
    ASSERT_NE(view.Picture()->Graphic(), nullptr);
    EXPECT_EQ(view.Picture()->Width(), 3);
    EXPECT_TRUE(view.PictureChanged);

    // The view still shows the first file here. A link to a missing one must neither raise nor
    // leave that old picture standing.
    view.SetFileLink(dir.filePath(QStringLiteral("missing.bmp")));
    view.GetData();
    EXPECT_EQ(view.Picture()->Graphic(), nullptr);
}

TEST(PictureData, AutoSizeTakesThePictureSize)
{
    TfrxPictureView view(nullptr);
    // Set before the load, which then gives the view its new size without any drawing.
    view.SetAutoSize(true);
    platform::TMemoryStream stream(PngFile(7, 5));
    ASSERT_EQ(view.LoadPictureFromStream(stream), 0u);
    EXPECT_EQ(view.Width(), 7);
    EXPECT_EQ(view.Height(), 5);
}

// --- hyperlinks and texts ----------------------------------------------------

TEST(ViewHyperlink, LegacyUrlSetsKindAndValue)
{
    // The first character selects the kind and is cut off: @12 becomes page number 12 and #top the
    // anchor top. Other text is kept whole as a URL. An empty string changes nothing, which is why
    // each case starts from a detail page link with the value before.
    struct Case {
        const char* url;
        TfrxHyperlinkKind kind;
        const char* value;
    } cases[] = {
        {"@12", TfrxHyperlinkKind::hkPageNumber, "12"},
        {"#top", TfrxHyperlinkKind::hkAnchor, "top"},
        {"http://a.example/x", TfrxHyperlinkKind::hkURL, "http://a.example/x"},
        {"", TfrxHyperlinkKind::hkDetailPage, "before"},
    };
    for (const Case& c : cases) {
        TfrxShapeView view(nullptr);
        view.Hyperlink()->SetKind(TfrxHyperlinkKind::hkDetailPage);
        view.Hyperlink()->SetValue(QStringLiteral("before"));
        view.SetURL(QString::fromUtf8(c.url));
        EXPECT_EQ(view.Hyperlink()->Kind(), c.kind) << c.url;
        EXPECT_EQ(view.Hyperlink()->Value(), QString::fromUtf8(c.value)) << c.url;
    }
    // Long legacy links are kept whole.
    TfrxShapeView view(nullptr);
    const QString longUrl = QStringLiteral("http://a.example/") + QString(300, u'x');
    view.SetURL(longUrl);
    EXPECT_EQ(view.Hyperlink()->Value(), longUrl);
}

TEST(ViewHyperlink, TagAndValueAreEvaluatedAndRestoredAfterThePass)
{
    testdouble::TScriptReport report;
    report.values[QStringLiteral("Page#")] = 3;
    report.values[QStringLiteral("Name")] = QStringLiteral("x");
    auto* view = new TfrxShapeView(&report);
    view->SetTagStr(QStringLiteral("[Page#]"));
    // Each bracketed part is replaced where it stands and the text around it is kept, so this
    // becomes p3;x.
    view->Hyperlink()->SetValue(QStringLiteral("p[Page#];[Name]"));
    // The order of the three calls matters: GetData overwrites the texts with their results, and
    // AfterPrint puts back what they were before the pass, so the next pass finds the expressions
    // again.
    view->BeforePrint();
    view->GetData();
    EXPECT_EQ(view->TagStr(), QStringLiteral("3"));
    EXPECT_EQ(view->Hyperlink()->Value(), QStringLiteral("p3;x"));
    view->AfterPrint();
    EXPECT_EQ(view->TagStr(), QStringLiteral("[Page#]"));
    EXPECT_EQ(view->Hyperlink()->Value(), QStringLiteral("p[Page#];[Name]"));
}

TEST(ViewHyperlink, StringResultsAreQuotedSoTheScriptReadsThemBack)
{
    // Holds both kinds of quote and ends in a backslash, which in a C-like language would swallow
    // the closing quote if it were not escaped.
    const QString nasty = QStringLiteral("a'b\"c\\");
    struct Case {
        const char* language;
        const char* program;
    } cases[] = {
        {"PascalScript", "var r: String;\nbegin\n  r := %1;\nend."},
        {"C++Script", "string r;\n{\n  r = %1;\n}"},
        {"BasicScript", "r = %1\n"},
        {"JScript", "var r = %1;"},
    };
    for (const Case& c : cases) {
        const QString language = QString::fromLatin1(c.language);
        // The literal has to suit the language of the report, so the report and the script that
        // reads the literal back are given the same one.
        testdouble::TScriptReport report(language);
        report.values[QStringLiteral("Data")] = nasty;
        auto* view = new TfrxShapeView(&report);
        view->Hyperlink()->SetKind(TfrxHyperlinkKind::hkDetailReport);
        view->Hyperlink()->SetExpression(QStringLiteral("Data"));
        view->GetData();
        const QString literal = view->Hyperlink()->Value();

        TfsScript script;
        script.AddRTTI();
        script.SetSyntaxType(language);
        // The finished literal takes the place of %1, so the program assigns it to r just as a
        // user would write it.
        script.SetLines(QString::fromLatin1(c.program).arg(literal).split(u'\n'));
        // A program that does not compile ends the whole test, and the message shows the literal
        // that caused it.
        ASSERT_TRUE(script.Compile()) << c.language << ": " << script.ErrorMsg().toStdString() << " in "
                                      << literal.toStdString();
        script.Execute();
        EXPECT_EQ(platform::VarToStr(script.Variables(QStringLiteral("r"))), nasty) << c.language;
    }
}

TEST(ViewDiff, AttributesThatDifferFromTheDefaultObject)
{
    TfrxShapeView def(nullptr);
    TfrxShapeView view(nullptr);
    view.SetShape(TfrxShapeKind::skEllipse);
    view.SetTagStr(QStringLiteral("a<b"));
    view.SetVisibility(vsPreview);
    // Equal attributes are left out, and the rest come in a fixed order, not in that of the calls:
    // Visibility was set last and is written first. Enumerations are written as numbers and the
    // angle bracket as a decimal reference.
    EXPECT_EQ(view.Diff(&def), QStringLiteral(" Visibility=\"1\" TagStr=\"a&#60;b\" Shape=\"2\""));
}

TEST(PictureDrawing, EmptyPictureShowsItsPlaceholderOnlyInTheDesigner)
{
    for (bool designing : {false, true}) {
        TestBitmap b(40, 40);
        TfrxPictureView view(nullptr);
        view.SetBounds(0, 0, 40, 40);
        view.SetIsDesigning(designing);
        view.Draw(&b.Canvas(), 1, 1, 0, 0);
        // Counts the pixels that are no longer white in a square of 16 by 16 near the top left
        // corner. What the placeholder looks like is not checked, just whether something is drawn
        // there.
        int drawn = 0;
        for (int y = 2; y < 18; ++y)
            for (int x = 1; x < 17; ++x)
                drawn += b.Pixel(x, y) != platform::clWhite;
        EXPECT_EQ(drawn > 0, designing) << "designing " << designing;
    }
}
