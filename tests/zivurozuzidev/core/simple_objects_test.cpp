/*
 * Checks how report views draw by running them against a canvas that records calls as text and
 * comparing that text with expected strings. Views are placed on the page of the fixture's report,
 * given bounds and drawn on a new canvas, so a test sees the calls of one view at a time. Other
 * tests save a view to a memory stream and load it into a new object, or prepare sub-reports that
 * point at pages by index. The last test renders the shapes to bitmaps at two resolutions and
 * compares them with stored images.
 */
#include "platform/graphics/bitmap.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/simple_objects.h"

#include "golden_image.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

// Lines, shapes, outline entries and sub-reports: what they draw, how their
// records read back, and the sub-report's choice of page.
namespace {

using namespace zivurozuzidev;

// Adds the closed shapes to the recorded calls; the "line" entries that tests look for come from
// the base class. Each text begins with the name of the call, which is what the tests filter or
// match on, so a change of wording here must be made in the expected strings too.
class TShapeCanvas : public zztest::TRecordingCanvas {
public:
    void Polygon(std::span<const platform::TPoint> points) override
    {
        QString text = QStringLiteral("polygon");
        // Points are written in the order given, so an outline that returns to its start shows its
        // first point twice. The colour is padded to six hex digits: 0x00FF00 becomes 00ff00, not
        // ff00.
        for (const platform::TPoint& p : points)
            text += QStringLiteral(" %1,%2").arg(p.X).arg(p.Y);
        calls << text + QStringLiteral(" brush %1").arg(Brush()->Color(), 6, 16, QLatin1Char('0'));
    }
    void Ellipse(int x1, int y1, int x2, int y2) override
    {
        calls << QStringLiteral("ellipse %1,%2,%3,%4").arg(x1).arg(y1).arg(x2).arg(y2);
    }
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) override
    {
        calls << QStringLiteral("roundrect %1,%2,%3,%4 %5,%6").arg(x1).arg(y1).arg(x2).arg(y2).arg(x3).arg(y3);
    }
    // Pen and brush follow the coordinates, so ShapePenAndBrush can compare the whole text while
    // ShapesByTheirTable matches only its beginning.
    void Rectangle(int x1, int y1, int x2, int y2) override
    {
        calls << QStringLiteral("rectangle %1,%2,%3,%4 pen %5 brush %6 %7")
                     .arg(x1)
                     .arg(y1)
                     .arg(x2)
                     .arg(y2)
                     .arg(int(Pen()->Style()))
                     .arg(int(Brush()->Style()))
                     .arg(Brush()->Color(), 6, 16, QLatin1Char('0'));
    }
    // Text that a view writes stays out of the recorded calls.
    void TextRect(const platform::TRect&, int, int, const QString&) override {}
};

class SimpleObjects : public ::testing::Test {
protected:
    SimpleObjects()
    {
        report.SetDocMode(TRMDocMode::rmdmPreviewing);
        page = zztest::AddPage(report, 400, 400);
    }
    // Bounds are left, top, width and height. At the default factors they reach the canvas
    // unscaled, which lets the tests state coordinates directly.
    template <class T>
    T* Add(int x, int y, int w, int h)
    {
        T* view = zztest::Place<T>(page);
        view->SetspBounds(x, y, w, h);
        return view;
    }
    // The canvas lives for one call, so a second Draw of the same view gives only the new calls.
    // Drawing may also change the view itself: the straight line test calls this for that effect
    // and ignores the result.
    QStringList Draw(TRMView* view)
    {
        TShapeCanvas canvas;
        view->Draw(&canvas);
        return canvas.calls;
    }

    TRMReport report{nullptr};
    zztest::TTestReportPage* page = nullptr;
};

// A frame's size from widths a template stores: half a line, and two more
// widths for a double line; widths past any paper keep the size in range.
TEST(ViewFrames, FrameSizesStayInRangeForAnyStoredWidth)
{
    TRMShapeView view;
    const std::vector<TRMFrameLine*> lines = {view.LeftFrame(), view.RightFrame(), view.TopFrame(), view.BottomFrame()};
    for (TRMFrameLine* line : lines) {
        line->SetVisible(true);
        line->SetDoubleFrame(true);
        line->SetnmWidth(1000);
    }
    // One side is half of 1000 plus two more widths, 500 + 2000 = 2500, and the left and right
    // sides together make 5000.
    EXPECT_EQ(view.LeftRightFrameSize(), 2 * (500 + 2000));
    // Two and a half times the largest width is about 5.4 billion, too much for 32 bits. Each side
    // is therefore held to INT_MAX / 4 = 536870911 in size, with the sign of the width kept, and
    // the sum of two sides still fits.
    for (const qint32 width : {std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min()}) {
        for (TRMFrameLine* line : lines)
            line->SetnmWidth(width);
        const qint32 expected = width > 0 ? 2 * (INT_MAX / 4) : -2 * (INT_MAX / 4);
        EXPECT_EQ(view.LeftRightFrameSize(), expected) << width;
        EXPECT_EQ(view.TopBottomFrameSize(), expected) << width;
    }
}

TEST_F(SimpleObjects, AStraightLineKeepsOneSideAndArrowsPointAtItsEnds)
{
    // A height of 2 beside a width of 100 counts as level: drawing sets the height to 0, shows the
    // top frame and hides the left one.
    auto* wide = Add<TRMLineView>(10, 10, 100, 2);
    wide->LeftFrame()->SetColor(0x0000FF);
    Draw(wide);
    EXPECT_EQ(wide->spHeight(), 0);
    EXPECT_TRUE(wide->TopFrame()->Visible());
    EXPECT_FALSE(wide->LeftFrame()->Visible());

    // The upright case: the width of 3 becomes 0 and the left frame is the one that stays.
    auto* tall = Add<TRMLineView>(10, 10, 3, 100);
    Draw(tall);
    EXPECT_EQ(tall->spWidth(), 0);
    EXPECT_TRUE(tall->LeftFrame()->Visible());

    auto* arrow = Add<TRMLineView>(10, 10, 100, 0);
    arrow->SetObjectSubType(2);
    // The head is filled with the left frame's colour, even on a level line, where the top frame
    // is the visible one.
    arrow->LeftFrame()->SetColor(0x00FF00);
    const QStringList calls = Draw(arrow);
    // The expected points fit a base 20 back from the tip, 110 - 20 = 90, and a half-width of 20 /
    // 3 = 6.67. Cutting to whole numbers makes the head uneven: 10 + 6.67 gives 16 and 10 - 6.67
    // gives 3.
    ASSERT_EQ(calls.filter(QStringLiteral("polygon")).size(), 1);
    // Tail (10, 10), tip (110, 10): h 20, w 3.
    EXPECT_EQ(calls.filter(QStringLiteral("polygon"))[0], "polygon 110,10 90,16 90,3 110,10 brush 00ff00");

    // With both ends at one point there is no direction for a head to follow.
    auto* dot = Add<TRMLineView>(10, 10, 0, 0);
    dot->SetObjectSubType(4);
    EXPECT_TRUE(Draw(dot).filter(QStringLiteral("polygon")).isEmpty()) << "no head on a line of no length";
}

TEST_F(SimpleObjects, ShapesByTheirTable)
{
    // The expected text is only the start of a call, so pen and brush do not matter here.
    // Rectangles pass a right and bottom edge one larger, 10 + 100 + 1 = 111, while squares and
    // circles use the shorter side as it is, 10 + 40 = 50.
    struct Case {
        TRMShapeType shape;
        const char* expected;
    };
    // 100 × 40 at 10, 20: x1 110, y1 60, m 40.
    const Case cases[] = {
        {TRMShapeType::rmskRectangle, "rectangle 10,20,111,61"},
        {TRMShapeType::rmskRoundRectangle, "roundrect 10,20,111,61 10,10"},
        {TRMShapeType::rmskEllipse, "ellipse 10,20,111,61"},
        {TRMShapeType::rmskSquare, "rectangle 10,20,50,60"},
        {TRMShapeType::rmskCircle, "ellipse 10,20,50,60"},
        {TRMShapeType::rmskDiagonal1, "line 10,60-110,20"},
        {TRMShapeType::rmHorLine, "line 10,40-110,40"},
        {TRMShapeType::rmVertLine, "line 60,20-60,60"},
        {TRMShapeType::rmRightAndLeft, "line 109,20-109,60"},
        {TRMShapeType::rmTopAndBottom, "line 10,59-110,59"},
        {TRMShapeType::rmskTriangle, "line 60,20-110,60"},
        {TRMShapeType::rmstDiamond, "polygon 60,20 110,40 60,60 10,40"},
    };
    for (const Case& c : cases) {
        auto* shape = Add<TRMShapeView>(10, 20, 100, 40);
        shape->SetShape(c.shape);
        const QStringList calls = Draw(shape);
        bool found = false;
        // A shape may take several calls, such as one line for each of two sides, so one matching
        // call is enough.
        for (const QString& call : calls)
            found = found || call.startsWith(QLatin1String(c.expected));
        EXPECT_TRUE(found) << c.expected << " in " << calls.join(" | ").toStdString();
    }
}

TEST_F(SimpleObjects, ShapePenAndBrush)
{
    auto* shape = Add<TRMShapeView>(0, 0, 50, 50);
    // No fill colour is set in this test. With no pen colour either, the pen is clear and the
    // hatch has only clNone to take.
    shape->SetPenColor(platform::clNone);
    shape->SetShapeBrushStyle(platform::TBrushStyle::bsCross);
    EXPECT_EQ(Draw(shape).filter("rectangle").at(0),
              QStringLiteral("rectangle 0,0,51,51 pen %1 brush %2 %3")
                  .arg(int(platform::TPenStyle::psClear))
                  .arg(int(platform::TBrushStyle::bsCross))
                  .arg(platform::clNone, 6, 16, QLatin1Char('0')));
    shape->SetPenColor(0x112233);
    EXPECT_TRUE(Draw(shape).filter("rectangle").at(0).endsWith(QStringLiteral("112233")))
        << "a hatch without fill takes the pen colour";
    // A solid brush does not borrow the pen colour as a hatch does; without a fill it becomes
    // clear, so the inside is left unpainted.
    shape->SetShapeBrushStyle(platform::TBrushStyle::bsSolid);
    EXPECT_TRUE(Draw(shape).filter("rectangle").at(0).contains(
        QStringLiteral("brush %1").arg(int(platform::TBrushStyle::bsClear))));
}

TEST_F(SimpleObjects, RecordsReadBack)
{
    // Saves the view, creates a new object from its type number and loads the record into it. Both
    // sides are set to the same stream mode. The mode stays set on the view afterwards, and the
    // later direct save of the line relies on that.
    const auto roundTrip = [this](TRMView* view) {
        platform::TMemoryStream stream;
        view->StreamMode = TRMStreamMode::rmsmPrinting;
        view->SaveToStream(stream);
        std::unique_ptr<TRMView> copy = RMCreateObject(view->Typ, QString());
        EXPECT_NE(copy, nullptr);
        copy->StreamMode = TRMStreamMode::rmsmPrinting;
        stream.SetPosition(0);
        copy->LoadFromStream(stream);
        // The reader must end exactly at the end of the record; a field written but not read would
        // show here even if the compared values agree.
        EXPECT_EQ(stream.Position(), stream.Size());
        return copy;
    };
    auto* line = Add<TRMLineView>(1, 2, 30, 40);
    line->SetObjectSubType(3);
    line->SetArrowLength(12);
    auto lineCopy = roundTrip(line);
    auto* l = static_cast<TRMLineView*>(lineCopy.get());
    // Subtype 3 stands for a diagonal line with a head at its start only.
    EXPECT_TRUE(l->Diagonal());
    EXPECT_TRUE(l->ArrowStart());
    EXPECT_FALSE(l->ArrowEnd());
    EXPECT_EQ(l->ArrowLength(), 12);
    EXPECT_EQ(l->ArrowWidth(), 3);

    // An arrow width of 0 is refused; a record that holds one reads as 3.
    line->SetArrowWidth(0);
    EXPECT_EQ(line->ArrowWidth(), 3);
    line->SetArrowWidth(7);
    // The copy is destroyed at the end of this statement, which is late enough because the width
    // has been compared by then.
    EXPECT_EQ(static_cast<TRMLineView*>(roundTrip(line).get())->ArrowWidth(), 7);
    platform::TMemoryStream zeroWidth;
    line->SaveToStream(zeroWidth);
    QByteArray bytes = zeroWidth.Bytes();
    // The setter refuses 0, so such a record has to be made by hand: the line is saved with width
    // 7 and the last four bytes, which hold the width, are cleared.
    bytes.replace(bytes.size() - 4, 4, QByteArray(4, '\0'));
    platform::TMemoryStream stored(bytes);
    TRMLineView read;
    read.StreamMode = TRMStreamMode::rmsmPrinting;
    read.LoadFromStream(stored);
    EXPECT_EQ(read.ArrowWidth(), 3);

    auto* sub = Add<TRMSubReportView>(0, 0, 10, 10);
    EXPECT_EQ(sub->SubPage, -1);
    auto subCopy = roundTrip(sub);
    // The index is stored in 16 bits without a sign, so -1 comes back as 65535. Page() must answer
    // null for it, as no page has that index.
    EXPECT_EQ(static_cast<TRMSubReportView*>(subCopy.get())->SubPage, 65535);
    EXPECT_EQ(static_cast<TRMSubReportView*>(subCopy.get())->Page(), nullptr);

    auto* outline = Add<TRMOutlineView>(0, 40, 0, 0);
    outline->Caption = QStringLiteral("Total");
    outline->PageNo = 3;
    outline->Level = 1;
    const QChar one(1);
    // The parts are caption, page number, top of the view and level, separated by the character
    // with code 1. The 40 is the y given to Add above.
    EXPECT_EQ(outline->OutlineText(), QStringLiteral("Total") + one + "3" + one + "40" + one + "1");
    auto outlineCopy = roundTrip(outline);
    EXPECT_EQ(static_cast<TRMOutlineView*>(outlineCopy.get())->OutlineText(), outline->OutlineText());
}

TEST_F(SimpleObjects, ASubReportPrintsAnotherPageButNeverItsOwn)
{
    auto* own = static_cast<TRMReportPage*>(
        report.Pages().Add(std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    auto* child = static_cast<TRMReportPage*>(
        report.Pages().Add(std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    // Four different margins make it clear which one arrives: the child's top margin of 2000 below
    // can only be the second value given here.
    own->SetMargins(1000, 2000, 3000, 4000);
    auto* sub = zztest::Place<TRMSubReportView>(own, QStringLiteral("Sub1"));
    sub->SetspBounds(20, 30, 100, 50);
    // The sub-report refers to its page by position in the list, so both pages must be added
    // before the index is taken.
    sub->SubPage = report.Pages().IndexOf(child);
    sub->PrepareObject();
    EXPECT_TRUE(sub->CanPrint());
    EXPECT_TRUE(child->IsSubReportPage);
    EXPECT_EQ(child->mmMarginTop(), 2000);

    // The child page holding a sub-report of the page that prints it.
    auto* back = zztest::Place<TRMSubReportView>(child, QStringLiteral("Back"));
    // This closes a loop, own to child and back to own. It is refused while preparing, and the
    // error names the view so that a user can find it.
    back->SubPage = report.Pages().IndexOf(own);
    back->PrepareObject();
    EXPECT_FALSE(back->CanPrint());
    // Stops the test here if there is no error, because last() must not be called on an empty
    // list.
    ASSERT_FALSE(report.LoadErrors().isEmpty());
    EXPECT_TRUE(report.LoadErrors().last().contains(QStringLiteral("Back")));

    // The shortest loop: a sub-report that names the page it stands on.
    auto* self = zztest::Place<TRMSubReportView>(own, QStringLiteral("Self"));
    self->SubPage = report.Pages().IndexOf(own);
    self->PrepareObject();
    EXPECT_FALSE(self->CanPrint());
}

} // namespace

namespace {

using namespace zivurozuzidev;

// Every shape and a diagonal line with both arrow heads, on the 96-dpi
// bitmap and on a 600-dpi printer canvas.
void DrawShapes(platform::TCanvas& canvas, double scale)
{
    TRMReport report(nullptr);
    report.SetDocMode(TRMDocMode::rmdmPrinting);
    auto* page = zztest::AddPage(report, 400, 200);
    // The loop ends at rmstDiamond, so a shape with a higher number would need this bound moved,
    // and new golden images.
    for (int kind = 0; kind <= int(TRMShapeType::rmstDiamond); ++kind) {
        auto* shape = zztest::Place<TRMShapeView>(page);
        // Seven shapes fill a row. Kind 8, for example, is in column 1 of row 1, at x 4 + 56 = 60
        // and y 4 + 50 = 54.
        shape->SetspBounds(4 + kind % 7 * 56, 4 + kind / 7 * 50, 50, 40);
        shape->SetShape(TRMShapeType(kind));
        shape->SetPenColor(0x800000);
        // The kinds take turns in three looks: solid fill, hatch without fill, and solid style
        // without fill, which leaves the inside clear.
        shape->SetFillColor(kind % 3 == 0 ? 0xC0FFC0 : platform::clNone);
        shape->SetShapeBrushStyle(kind % 3 == 1 ? platform::TBrushStyle::bsCross : platform::TBrushStyle::bsSolid);
    }
    auto* line = zztest::Place<TRMLineView>(page);
    line->SetspBounds(20, 110, 300, 60);
    line->SetObjectSubType(4);
    line->LeftFrame()->SetColor(0x0000C0);
    for (int i = 0; i < page->Count(); ++i) {
        auto* view = static_cast<TRMView*>(page->Objects(i));
        // Bounds stay in 96-dpi units on both canvases; only these factors enlarge the drawing.
        view->FactorX = view->FactorY = scale;
        view->Draw(&canvas);
    }
}

TEST(ShapeGolden, ScreenAndPrinter)
{
    platform::TBitmap screen;
    screen.SetSize(400, 180);
    screen.Canvas()->Brush()->SetColor(platform::clWhite);
    screen.Canvas()->FillRect({0, 0, 400, 180});
    DrawShapes(*screen.Canvas(), 1);
    EXPECT_TRUE(testsupport::MatchesGolden(screen.ToImage(), QStringLiteral("zz_views/shapes_96")));

    // k is 6.25, so the 400 by 180 picture becomes 2500 by 1125 pixels.
    const double k = 600.0 / 96.0;
    platform::TBitmap printer;
    printer.SetSize(int(std::lrint(400 * k)), int(std::lrint(180 * k)));
    platform::TCanvas& canvas = *printer.Canvas();
    canvas.Brush()->SetColor(platform::clWhite);
    canvas.FillRect({0, 0, printer.Width(), printer.Height()});
    // Kind and resolution are set before the views draw, since a view can only take account of
    // them while drawing.
    canvas.SetKind(platform::TCanvasKind::ckPrinter);
    canvas.SetDpi(600, 600);
    DrawShapes(canvas, k);
    EXPECT_TRUE(testsupport::MatchesGolden(printer.ToImage(), QStringLiteral("zz_views/shapes_600")));
}

} // namespace
