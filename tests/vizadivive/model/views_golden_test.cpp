/*
 * Renders scenes of report objects into bitmaps in memory and compares them with stored images. A
 * builder function fills a Scene, DrawAt makes a white bitmap of the right size, and the objects
 * then draw themselves in turn at the given scale. The page test goes further: it draws two equal
 * scenes, one as for a screen and one as for a printer, and compares the wrapped lines that the
 * text renderer reports for each.
 */
#include "golden_image.h"
#include "platform/graphics/bitmap.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/views.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

// Every shape and line drawn at three scales, and a page of shapes, lines, a
// picture and text objects on the 96-dpi bitmap and the 600-dpi printer-kind
// canvas, each compared with its golden image.
namespace {

using namespace vizadivive;

// Objects owned by one parent, drawn in order.
struct Scene {
    TfrxComponent root{nullptr};

    template <class T>
    T* Add(double l, double t, double w, double h)
    {
        auto* v = new T(&root);
        v->SetBounds(l, t, w, h);
        return v;
    }
    void Draw(platform::TCanvas& canvas, double scale)
    {
        // The cast is unchecked, so a Scene may hold nothing but descendants of
        // TfrxReportComponent.
        for (TfrxComponent* c : root.Objects())
            static_cast<TfrxReportComponent*>(c)->Draw(&canvas, scale, scale, 0, 0);
    }
};

void Shapes(Scene& s)
{
    const TfrxShapeKind kinds[] = {TfrxShapeKind::skRectangle, TfrxShapeKind::skRoundRectangle,
                                   TfrxShapeKind::skEllipse,   TfrxShapeKind::skTriangle,
                                   TfrxShapeKind::skDiamond,   TfrxShapeKind::skDiagonal1,
                                   TfrxShapeKind::skDiagonal2};
    int i = 0;
    // Each kind gets a column 36 units apart with four variants below each other. The seventh
    // column runs from 4 + 36 * 6 = 220 to 250 and the last row ends at 112, which fits the 260 by
    // 116 of the shapes case.
    for (TfrxShapeKind k : kinds) {
        auto* plain = s.Add<TfrxShapeView>(4 + 36 * i, 4, 30, 20);
        plain->SetShape(k);
        plain->SetColor(0xA0E0FF);
        auto* dbl = s.Add<TfrxShapeView>(4 + 36 * i, 30, 30, 30);
        dbl->SetShape(k);
        dbl->Frame()->SetStyle(TfrxFrameStyle::fsDouble);
        dbl->Frame()->SetColor(0x800000);
        auto* hatched = s.Add<TfrxShapeView>(4 + 36 * i, 66, 30, 20);
        hatched->SetShape(k);
        hatched->SetColor(0xFFFFE0);
        hatched->SetBrushStyle(platform::TBrushStyle::bsDiagCross);
        hatched->Frame()->SetWidth(2);
        auto* gradient = s.Add<TfrxShapeView>(4 + 36 * i, 92, 30, 20);
        gradient->SetShape(k);
        gradient->SetFillType(TfrxFillType::ftGradient);
        ++i;
    }
}

void Lines(Scene& s)
{
    // The first two lines are not diagonal, so each drops its smaller side when drawn: 100 by 2
    // comes out level and 2 by 80 upright.
    auto* h = s.Add<TfrxLineView>(4, 8, 100, 2);
    h->Frame()->SetWidth(3);
    h->SetArrowEnd(true);
    h->SetArrowSolid(true);
    auto* v = s.Add<TfrxLineView>(120, 4, 2, 80);
    v->Frame()->SetStyle(TfrxFrameStyle::fsDash);
    v->SetArrowStart(true);
    auto* d = s.Add<TfrxLineView>(4, 24, 100, 60);
    d->ApplyDesignFlags(4);
    d->Frame()->SetColor(0x0000C0);
    d->Frame()->SetWidth(2);
    // Six pixels across at scale 1, narrow enough for the arrowhead that ignores the slope of the
    // line.
    auto* steep = s.Add<TfrxLineView>(140, 4, 6, 80);
    steep->ApplyDesignFlags(2);
    steep->SetArrowSolid(true);
}

void Page(Scene& s)
{
    Shapes(s);
    auto* pic = s.Add<TfrxPictureView>(260, 4, 60, 40);
    platform::TBitmap bitmap;
    bitmap.SetSize(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            bitmap.Canvas()->SetPixel(x, y, (x + y) % 2 ? 0x0000FF : 0xFF8000);
    pic->Picture()->SetGraphic(&bitmap);
    pic->SetCenter(true);
    pic->Frame()->SetTyp(15);

    auto* wrapped = s.Add<TfrxMemoView>(260, 50, 120, 60);
    // The text has to be too long for one line of 120 units, or comparing line breaks between
    // devices would show nothing.
    wrapped->SetText(QStringLiteral("A text object whose words wrap at its width, on every device alike."));
    wrapped->Frame()->SetTyp(15);
    wrapped->SetColor(0xF0F0F0);
    auto* right = s.Add<TfrxMemoView>(260, 116, 120, 20);
    right->SetText(QStringLiteral("Right <b>bold</b>"));
    right->SetAllowHTMLTags(true);
    right->SetHAlign(TfrxHAlign::haRight);
    right->SetUnderlines(true);
    right->Frame()->SetColor(0x808080);
    auto* rotated = s.Add<TfrxMemoView>(390, 4, 24, 110);
    rotated->SetText(QStringLiteral("Rotated text"));
    rotated->SetRotation(90);
    rotated->Frame()->SetTyp(ftLeft | ftBottom);
    auto* lines = s.Add<TfrxLineView>(260, 140, 150, 0);
    lines->Frame()->SetWidth(2);
    lines->SetArrowStart(true);
    lines->SetArrowEnd(true);
}

struct GoldenCase {
    const char* name;
    int width, height;
    void (*build)(Scene&);
};

const GoldenCase kCases[] = {
    {"shapes", 260, 116, Shapes},
    {"lines", 160, 90, Lines},
};

QImage DrawAt(const GoldenCase& g, double scale, bool printer)
{
    // A new scene for each image, because drawing can change the objects: a straight line loses
    // its smaller side in Draw.
    Scene scene;
    g.build(scene);
    platform::TBitmap bitmap;
    // Sizes that are not whole are rounded: the page is 150 high, and at 600 dpi 150 * 6.25 =
    // 937.5 becomes 938.
    bitmap.SetSize(int(std::lrint(g.width * scale)), int(std::lrint(g.height * scale)));
    platform::TCanvas& canvas = *bitmap.Canvas();
    canvas.Brush()->SetColor(platform::clWhite);
    canvas.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
    if (printer) {
        // The target is still a bitmap, so it can be turned into an image, but the objects see a
        // printer of 600 dpi.
        canvas.SetKind(platform::TCanvasKind::ckPrinter);
        canvas.SetDpi(600, 600);
    }
    scene.Draw(canvas, scale);
    return bitmap.ToImage();
}

class ViewsGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ViewsGolden, AtScales1And15And2)
{
    const GoldenCase& g = GetParam();
    for (double scale : {1.0, 1.5, 2.0}) {
        // Ten times the scale keeps the dot out of the name: 1.5 gives views/shapes_x15.
        const QString name = QStringLiteral("views/%1_x%2").arg(QLatin1String(g.name)).arg(int(scale * 10));
        EXPECT_TRUE(testsupport::MatchesGolden(DrawAt(g, scale, false), name));
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ViewsGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// The wrapped lines of every text object of the scene after drawing on canvas.
std::vector<QStringList> DrawnLines(Scene& scene, platform::TCanvas& canvas, double scale)
{
    std::vector<QStringList> out;
    TfrxDrawText& renderer = frxDrawText();
    for (TfrxComponent* c : scene.root.Objects()) {
        auto* view = static_cast<TfrxReportComponent*>(c);
        // The lock spans both the drawing and the reading, so the lines read are those this view
        // left in the renderer. Objects without text are drawn as well but add no entry.
        renderer.Lock();
        view->Draw(&canvas, scale, scale, 0, 0);
        if (dynamic_cast<TfrxCustomMemoView*>(c) != nullptr) {
            QStringList lines;
            for (int i = 0; i < renderer.LineCount(); ++i)
                lines << renderer.Line(i);
            out.push_back(lines);
        }
        renderer.Unlock();
    }
    return out;
}

TEST(ViewsGoldenPage, ScreenBitmapAndPrinterCanvasBreakLinesAlike)
{
    const GoldenCase page{"page", 420, 150, Page};
    EXPECT_TRUE(testsupport::MatchesGolden(DrawAt(page, 1.0, false), QStringLiteral("views/page_96")));
    const double k = 600.0 / 96.0;
    EXPECT_TRUE(testsupport::MatchesGolden(DrawAt(page, k, true), QStringLiteral("views/page_600")));

    Scene screenScene;
    Page(screenScene);
    platform::TBitmap screen;
    screen.SetSize(page.width, page.height);
    const std::vector<QStringList> onScreen = DrawnLines(screenScene, *screen.Canvas(), 1.0);

    Scene printerScene;
    Page(printerScene);
    platform::TBitmap printer;
    printer.SetSize(int(std::lrint(page.width * k)), int(std::lrint(page.height * k)));
    printer.Canvas()->SetKind(platform::TCanvasKind::ckPrinter);
    printer.Canvas()->SetDpi(600, 600);
    const std::vector<QStringList> onPrinter = DrawnLines(printerScene, *printer.Canvas(), k);

    // The page has three text objects, in the order they were added, so index 0 is the wrapped
    // one. A wrong count stops the test here, before that index is used.
    ASSERT_EQ(onScreen.size(), 3u);
    EXPECT_GT(onScreen[0].size(), 1) << "the long text wraps";
    EXPECT_EQ(onScreen, onPrinter);
}

} // namespace
