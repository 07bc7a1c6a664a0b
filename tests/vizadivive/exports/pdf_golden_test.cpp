/*
 * Builds small report pages in code, exports each to PDF, has pdftoppm turn the PDF into a PNG and
 * compares that image with a stored golden picture. A table of cases pairs each drawing function
 * with a page size and a name, and one parameterised test runs every row through the same steps.
 * The drawing functions share no state: each only adds views to the page it is given. The steps
 * depend on each other in order, since the renderer reads the file the export wrote and the
 * comparison reads the file the renderer wrote.
 */
#include "vizadivive/exports/pdf_export.h"

#include "child_peak.h"
#include "export_harness.h"
#include "golden_image.h"
#include "platform/graphics/bitmap.h"
#include "vizadivive/model/components/views.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The PDF as one more output of the golden drawings: the exported page is
// rendered at 96 dpi, where a pixel of the report is a pixel of the image, and
// compared with tests/data/golden/pdf/<case>.png.
namespace vizadivive {
namespace {

using testing::RunExport;
using testing::TestPages;

// Creates a view of type T on the page's band and places it. Coordinates are in report pixels,
// which are also pixels of the golden image, so moving a view here changes the expected picture.
template <class T>
T* Add(TfrxReportPage* page, double l, double t, double w, double h)
{
    auto* view = new T(TestPages::Band(page));
    view->SetBounds(l, t, w, h);
    return view;
}

void Shapes(TfrxReportPage* p)
{
    const TfrxShapeKind kinds[] = {TfrxShapeKind::skRectangle, TfrxShapeKind::skRoundRectangle,
                                   TfrxShapeKind::skEllipse,   TfrxShapeKind::skTriangle,
                                   TfrxShapeKind::skDiamond,   TfrxShapeKind::skDiagonal1,
                                   TfrxShapeKind::skDiagonal2};
    // Column index shared by both rows. Columns are 36 apart and shapes 30 wide, leaving a gap of
    // 6; the seventh starts at 4 + 36 * 6 = 220 and ends at 250, inside the 260 wide page. Another
    // kind would need a wider page in kCases.
    int i = 0;
    for (TfrxShapeKind k : kinds) {
        auto* plain = Add<TfrxShapeView>(p, 4 + 36 * i, 4, 30, 20);
        plain->SetShape(k);
        plain->SetColor(0xA0E0FF);
        auto* thick = Add<TfrxShapeView>(p, 4 + 36 * i, 30, 30, 30);
        thick->SetShape(k);
        thick->Frame()->SetWidth(3);
        thick->Frame()->SetColor(0x800000);
        ++i;
    }
}

void Lines(TfrxReportPage* p)
{
    // A box with no height gives a horizontal line, and the one below with no width a vertical
    // line, so neither depends on how a line is laid in a real box.
    auto* h = Add<TfrxLineView>(p, 4, 8, 100, 0);
    h->Frame()->SetWidth(3);
    h->SetArrowEnd(true);
    h->SetArrowSolid(true);
    auto* v = Add<TfrxLineView>(p, 120, 4, 0, 80);
    v->Frame()->SetStyle(TfrxFrameStyle::fsDash);
    v->SetArrowStart(true);
    auto* d = Add<TfrxLineView>(p, 4, 24, 100, 60);
    d->ApplyDesignFlags(4);
    d->Frame()->SetColor(0x0000C0);
    d->Frame()->SetWidth(2);
}

// Lines that are not diagonal in boxes of both a width and a height: the
// taller and the square box give vertical lines down the left edge, the wider
// one a horizontal line along the top, arrows following.
void StraightenedLines(TfrxReportPage* p)
{
    auto* tall = Add<TfrxLineView>(p, 10, 4, 40, 60);
    tall->Frame()->SetWidth(2);
    tall->SetArrowEnd(true);
    tall->SetArrowSolid(true);
    auto* square = Add<TfrxLineView>(p, 60, 4, 30, 30);
    square->Frame()->SetColor(0x0000C0);
    auto* wide = Add<TfrxLineView>(p, 60, 50, 60, 20);
    wide->Frame()->SetColor(0x008000);
    wide->Frame()->SetWidth(2);
    wide->SetArrowStart(true);
}

void FramesAndText(TfrxReportPage* p)
{
    auto* wrapped = Add<TfrxMemoView>(p, 4, 4, 120, 60);
    wrapped->SetText(QStringLiteral("A text object whose words wrap at its width, on every device alike."));
    wrapped->Frame()->SetTyp(15);
    wrapped->SetColor(0xF0F0F0);
    auto* right = Add<TfrxMemoView>(p, 4, 70, 120, 20);
    right->SetText(QStringLiteral("Total 1,234.50"));
    right->SetHAlign(TfrxHAlign::haRight);
    right->Frame()->SetTyp(ftBottom);
    right->Frame()->SetColor(0x808080);
    auto* cjk = Add<TfrxMemoView>(p, 4, 96, 120, 24);
    cjk->SetText(QStringLiteral("订单合计 中文"));
    cjk->Font()->SetName(QStringLiteral("宋体"));
    cjk->Font()->SetSize(12);
    cjk->Frame()->SetTyp(15);
    cjk->Frame()->SetStyle(TfrxFrameStyle::fsDouble);
    // The box is tall and narrow, 24 by 116, because the text is turned by 90 degrees and runs
    // along the long side.
    auto* rotated = Add<TfrxMemoView>(p, 134, 4, 24, 116);
    rotated->SetText(QStringLiteral("Rotated text"));
    rotated->SetRotation(90);
    rotated->Frame()->SetTyp(ftLeft | ftBottom);
}

void Picture(TfrxReportPage* p)
{
    auto* pic = Add<TfrxPictureView>(p, 4, 4, 64, 32);
    platform::TBitmap bitmap;
    // An 8 by 4 bitmap stretched into a 64 by 32 view makes each source pixel an 8 by 8 square.
    // The checkerboard, coloured by whether x + y is odd, makes any smoothing or shift in the
    // scaling visible at the edges.
    bitmap.SetSize(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            bitmap.Canvas()->SetPixel(x, y, (x + y) % 2 ? 0x0000FF : 0xFF8000);
    pic->Picture()->SetGraphic(&bitmap);
    pic->SetStretched(true);
    pic->Frame()->SetTyp(15);
    pic->Frame()->SetWidth(2);
}

struct GoldenCase {
    // Serves as both the test name suffix and the golden file name, so it must be unique and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // Page size in pixels, and also the exact size expected of the rendered image.
    int width, height;
    void (*build)(TfrxReportPage*);
};

const GoldenCase kCases[] = {
    {"shapes", 260, 64, Shapes},
    {"lines", 130, 90, Lines},
    {"straightened_lines", 130, 76, StraightenedLines},
    {"frames_and_text", 164, 124, FramesAndText},
    {"picture", 72, 40, Picture},
};

class PdfGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(PdfGolden, PageRenderedAt96Dpi)
{
    const GoldenCase& g = GetParam();
    TestPages pages;
    g.build(pages.AddPage(g.width, g.height));
    // Holds the PDF and the PNG, and is deleted with its contents when the test ends, also when an
    // ASSERT returns early.
    QTemporaryDir dir;
    auto pdf = TfrxPDFExport::CreateNoRegister();
    pdf->ShowDialog = false;
    pdf->FileName = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(RunExport(*pdf, pages)) << pages.report->Errors().join(QLatin1Char('\n')).toStdString();
    QProcess render;
    // With -singlefile pdftoppm adds no page number, so the output root "page" becomes page.png,
    // the name loaded below. The resolution of 96 keeps one report pixel to one image pixel.
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                  pdf->FileName, dir.filePath("page")});
    ASSERT_TRUE(testsupport::WaitForExit(render, 60));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage image(dir.filePath(QStringLiteral("page.png")));
    // A PNG that is absent or unreadable gives a null QImage of size 0 by 0, so it also stops
    // here, before the comparison.
    ASSERT_EQ(image.size(), QSize(g.width, g.height));
    EXPECT_TRUE(testsupport::MatchesGolden(image, QStringLiteral("pdf/%1").arg(QLatin1String(g.name))));
}

INSTANTIATE_TEST_SUITE_P(Cases, PdfGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vizadivive
