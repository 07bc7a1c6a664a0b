/*
 * Lays out report objects given in code with a TfrxIEMatrix and checks the grid, entries and
 * shared styles that come out. Most cases place memos on the fixture's page, adjust the matrix
 * options, call the fixture's Prepare() and read the result back by cell, by entry index or by
 * first line of text. Objects and options have to be complete before that call, since it feeds the
 * whole band to the matrix and lays it out at once. Cases that need several pages or their own
 * matrix call AddObject, AddPage and Prepare on it directly.
 */
#include "vizadivive/exports/export_matrix.h"

#include "export_harness.h"
#include "platform/runtime/code_pages.h"
#include "vizadivive/model/components/views.h"

#include <QApplication>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace vizadivive {
namespace {

using testing::TestPages;

// A page of objects given in code, laid out by a matrix with the settings of
// the text exports unless a case changes them.
class MatrixTest : public ::testing::Test {
protected:
    MatrixTest() : page(pages.AddPage()), matrix(false, QString())
    {
        // Edges no more than this far apart can fall together, so 100 and 100.3 give one grid
        // line. Cases that expect exact positions depend on this value.
        matrix.Inaccuracy = 0.5;
        matrix.FramesOptimization = false;
        matrix.ShowProgress = false;
    }

    // The frame argument is a set of ft side bits, 0 for no frame. The memo is returned so that a
    // case can change it further, which must happen before Prepare().
    TfrxMemoView* Memo(double l, double t, double w, double h, const QString& text = QString(), quint8 frame = 0)
    {
        return TestPages::Memo(page, l, t, w, h, text, frame);
    }

    // Objects go in by band order, which is creation order here, so the entry index and which
    // object lies on top both follow from the order of the Memo() calls. The cast is unchecked:
    // whatever a case puts on the band must be a TfrxView.
    void Prepare()
    {
        for (TfrxComponent* obj : TestPages::Band(page)->Objects())
            matrix.AddObject(static_cast<TfrxView*>(obj));
        matrix.Prepare();
    }

    // Width() counts grid lines, not columns: the last position is the right edge of the last
    // column, so three positions bound two columns.
    std::vector<double> XPositions() const
    {
        std::vector<double> xs;
        for (int i = 0; i < matrix.Width(); ++i)
            xs.push_back(matrix.GetCellXPos(i));
        return xs;
    }
    std::vector<double> YPositions() const
    {
        std::vector<double> ys;
        for (int i = 0; i < matrix.Height(); ++i)
            ys.push_back(matrix.GetCellYPos(i));
        return ys;
    }

    // The entry whose object carries this first line of text.
    int EntryWithText(const QString& text)
    {
        // The first match wins, so texts should differ within a case. A source that was cut into
        // fragments has an empty Memo and is passed over; the fragment that took its text is found
        // instead. Without a match the result is -1.
        for (int i = 0; i < matrix.ObjectsCount(); ++i)
            if (TfrxIEMObject* obj = matrix.GetObjectById(i); !obj->Memo.isEmpty() && obj->Memo.front() == text)
                return i;
        return -1;
    }

    // Declaration order matters: the pages must be built before the constructor calls AddPage() on
    // them, and the matrix is destroyed before the pages whose objects it was given.
    TestPages pages;
    TfrxReportPage* page;
    TfrxIEMatrix matrix;
};

// Both area fill options are switched on so that the filling steps, too, have to cope with a grid
// that has no rows or columns.
TEST_F(MatrixTest, EmptyMatrixHasNoCellsAndNoAreaFill)
{
    matrix.AreaFill = true;
    matrix.CropAreaFill = true;
    matrix.Prepare();
    EXPECT_EQ(matrix.Width(), 0);
    EXPECT_EQ(matrix.Height(), 0);
    EXPECT_EQ(matrix.ObjectsCount(), 0);
    // -1 means that no entry owns the cell, and a position outside the grid gives the same answer.
    EXPECT_EQ(matrix.GetCell(0, 0), -1);
    EXPECT_EQ(matrix.GetObject(0, 0), nullptr);
    // With nothing added the minima read 99999 rather than 0, so they are no usable coordinate
    // until an object is there.
    EXPECT_EQ(matrix.MinLeft(), 99999);
    EXPECT_EQ(matrix.MinTop(), 99999);
}

// Left edges 10, 10.3 and 10.6 lie 0.3 apart, each within 0.5 of its neighbour, so all three
// become one line at 10.6 although the outer two are 0.6 apart. The right edges all come to 110,
// and the zero-width memo adds a line at 50.
TEST_F(MatrixTest, CloseCoordinatesMergeIntoTheLargestAndZeroWidthCoversNothing)
{
    Memo(10, 0, 100, 10, QStringLiteral("a"));
    Memo(10.3, 20, 99.7, 10, QStringLiteral("b"));
    Memo(10.6, 40, 99.4, 10, QStringLiteral("c"));
    // Both edges, 10 and 10.3, fall on the merged line at 10.6, yet the object still gets one
    // column because its own width is not zero.
    Memo(10, 60, 0.3, 10, QStringLiteral("thin"));
    Memo(50, 80, 0, 10, QStringLiteral("zero"));
    Prepare();
    EXPECT_EQ(XPositions(), (std::vector<double>{10.6, 50, 110}));
    int x, y, dx, dy;
    matrix.GetObjectPos(EntryWithText(QStringLiteral("thin")), x, y, dx, dy);
    EXPECT_EQ(x, 0) << "the column that begins at 10.6";
    EXPECT_EQ(dx, 1);
    matrix.GetObjectPos(EntryWithText(QStringLiteral("zero")), x, y, dx, dy);
    EXPECT_EQ(dx, 0);
    // Here y is the row of "zero", left by the call above. Column 1 begins at its position, 50,
    // and must stay free.
    EXPECT_EQ(matrix.GetCell(1, y), -1);
}

// Both objects stay as entries, but the cells hold only the index of the later one, 1, so the text
// on top is the one read back.
TEST_F(MatrixTest, LaterObjectWithEqualBoundsOwnsEveryCell)
{
    Memo(0, 0, 100, 20, QStringLiteral("first"));
    Memo(0, 0, 100, 20, QStringLiteral("second"));
    Prepare();
    ASSERT_EQ(matrix.ObjectsCount(), 2);
    EXPECT_EQ(matrix.GetObject(0, 0)->Memo, QStringList{QStringLiteral("second")});
    EXPECT_EQ(matrix.GetCell(0, 0), 1);
}

TEST_F(MatrixTest, HalfCoveredObjectIsCutIntoFragmentsKeepingOuterFrameSides)
{
    // The two objects give lines at 0, 50 and 100 both ways, so a grid of two by two cells. The
    // covered lower right cell leaves an L shape that no single rectangle can fill, which forces
    // the cut.
    Memo(0, 0, 100, 100, QStringLiteral("under"), ftLeft | ftRight | ftTop | ftBottom);
    Memo(50, 50, 50, 50, QStringLiteral("over"));
    Prepare();
    // Cells: (0,0) and (1,0) and (0,1) belong to "under"; (1,1) to "over".
    TfrxIEMObject* topPart = matrix.GetObject(0, 0);
    ASSERT_NE(topPart, nullptr);
    EXPECT_EQ(topPart->Memo, QStringList{QStringLiteral("under")}) << "the text goes to the first fragment";
    EXPECT_NE(topPart->Parent, nullptr);
    // The two free cells of the upper row join into one fragment of 100 by 50. It has no bottom
    // side, because its lower edge at 50 lies inside the source and not on its frame.
    EXPECT_EQ(topPart->Width, 100);
    EXPECT_EQ(topPart->Height, 50);
    EXPECT_EQ(topPart->Style->FrameTyp, ftLeft | ftRight | ftTop);
    TfrxIEMObject* lowerLeft = matrix.GetObject(0, 1);
    ASSERT_NE(lowerLeft, nullptr);
    EXPECT_NE(lowerLeft, topPart);
    EXPECT_TRUE(lowerLeft->Memo.isEmpty());
    // This fragment covers 0 to 50 across and 50 to 100 down. It touches the left and bottom of
    // the source only, so the right and top sides are dropped.
    EXPECT_EQ(lowerLeft->Style->FrameTyp, ftLeft | ftBottom);
    EXPECT_TRUE(topPart->Parent->Memo.isEmpty()) << "the source keeps no text";
    EXPECT_EQ(matrix.GetObject(1, 1)->Memo, QStringList{QStringLiteral("over")});
}

// A memo without a fill of its own takes the colour of the shape it lies on. Both memos lie wholly
// inside the red rectangle and differ in font colour, which alone decides whether the fill is
// taken over.
TEST_F(MatrixTest, TransparentTextOverAColouredRectangleTakesItsColour)
{
    // Constructing the shape on the band is what puts it among the objects Prepare() adds. It
    // comes before the memos, so it lies beneath them.
    auto* rect = new TfrxShapeView(TestPages::Band(page));
    rect->SetBounds(0, 0, 200, 100);
    rect->SetColor(platform::clRed);
    Memo(10, 10, 50, 20, QStringLiteral("black text"));
    TfrxMemoView* red = Memo(100, 10, 50, 20, QStringLiteral("red text"));
    red->Font()->SetColor(platform::clRed);
    Prepare();
    const TfrxIEMObject* black = matrix.GetObjectById(EntryWithText(QStringLiteral("black text")));
    EXPECT_EQ(black->Style->Color, platform::clRed);
    const TfrxIEMObject* same = matrix.GetObjectById(EntryWithText(QStringLiteral("red text")));
    EXPECT_EQ(same->Style->Color, platform::clNone) << "a fill equal to the font colour would hide the text";
}

// The unfilled shape gives four line entries even with its frame sides set to none, while the
// filled one gives a single entry framed on all four sides even though only its left side was set.
TEST_F(MatrixTest, RectangleShapesBecomeFourLinesOrOneFramedCell)
{
    auto* empty = new TfrxShapeView(TestPages::Band(page));
    empty->SetBounds(0, 0, 100, 50);
    empty->Frame()->SetTyp(0);
    auto* filled = new TfrxShapeView(TestPages::Band(page));
    filled->SetBounds(0, 100, 100, 50);
    filled->SetColor(platform::clBlue);
    filled->Frame()->SetTyp(ftLeft);
    Prepare();
    // Only source entries are counted. Fragments have a Parent, and counting them as well would
    // bring the lines above four.
    int lines = 0, rects = 0;
    for (int i = 0; i < matrix.ObjectsCount(); ++i) {
        const TfrxIEMObject* obj = matrix.GetObjectById(i);
        if (obj->Parent != nullptr)
            continue; // a fragment where the left line crosses the top one
        if (obj->Name == QLatin1String("Line")) {
            ++lines;
            // A line carries a single side, top when it runs across and left when it runs down, so
            // the bottom and right edges of the shape use these two as well.
            EXPECT_TRUE(obj->Style->FrameTyp == ftTop || obj->Style->FrameTyp == ftLeft) << i;
        } else if (obj->Name == QLatin1String("Rect")) {
            ++rects;
            EXPECT_EQ(obj->Style->FrameTyp, ftLeft | ftRight | ftTop | ftBottom);
            EXPECT_EQ(obj->Style->Color, platform::clBlue);
        }
    }
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(rects, 1) << "the shapes themselves are not entries";
}

// The callback gets the anchor name without its "#" and returns a page number, or 0 when it knows
// no such anchor. "#totals" asks for "totals", gets 3 and becomes "@3"; "#none" gets 0 and stays
// as written.
TEST_F(MatrixTest, AnchorHyperlinkBecomesPageNumber)
{
    TfrxMemoView* link = Memo(0, 0, 100, 20, QStringLiteral("go"));
    link->Hyperlink()->SetValue(QStringLiteral("#totals"));
    TfrxMemoView* missing = Memo(0, 40, 100, 20, QStringLiteral("nowhere"));
    missing->Hyperlink()->SetValue(QStringLiteral("#none"));
    matrix.AnchorPage = [](const QString& name) { return name == QLatin1String("totals") ? 3 : 0; };
    Prepare();
    EXPECT_EQ(matrix.GetObjectById(EntryWithText(QStringLiteral("go")))->URL, QStringLiteral("@3"));
    EXPECT_EQ(matrix.GetObjectById(EntryWithText(QStringLiteral("nowhere")))->URL, QStringLiteral("#none"));
}

// Page and anchor hyperlinks reach the exports as "@page" and "#anchor".
TEST_F(MatrixTest, PageAndAnchorHyperlinksKeepTheirKind)
{
    // "@12" already names a page and must pass through unchanged. Only the "#" form is looked up,
    // and the web address, having neither prefix, is kept as it is.
    Memo(0, 0, 100, 20, QStringLiteral("page"))->SetURL(QStringLiteral("@12"));
    Memo(0, 40, 100, 20, QStringLiteral("anchor"))->SetURL(QStringLiteral("#totals"));
    Memo(0, 80, 100, 20, QStringLiteral("web"))->SetURL(QStringLiteral("https://example.com/"));
    matrix.AnchorPage = [](const QString& name) { return name == QLatin1String("totals") ? 3 : 0; };
    Prepare();
    EXPECT_EQ(matrix.GetObjectById(EntryWithText(QStringLiteral("page")))->URL, QStringLiteral("@12"));
    EXPECT_EQ(matrix.GetObjectById(EntryWithText(QStringLiteral("anchor")))->URL, QStringLiteral("@3"));
    EXPECT_EQ(matrix.GetObjectById(EntryWithText(QStringLiteral("web")))->URL, QStringLiteral("https://example.com/"));
}

// The edges are 0, 20, 40 and 60, with nothing between 20 and 40. Dropping that row moves what
// follows up by 20, so the last edge becomes 40 and "bottom" sits in row 1.
TEST_F(MatrixTest, EmptyLinesOffRemovesEmptyRowsAndMovesCoordinatesUp)
{
    matrix.EmptyLines = false;
    Memo(0, 0, 100, 20, QStringLiteral("top"));
    Memo(0, 40, 100, 20, QStringLiteral("bottom"));
    Prepare();
    EXPECT_EQ(YPositions(), (std::vector<double>{0, 20, 40}));
    EXPECT_EQ(matrix.GetObject(0, 1)->Memo, QStringList{QStringLiteral("bottom")});
}

// A height of 25 with a limit of 10 is split into 10, 10 and a rest of 5. The text is not cut by
// the added lines; it stays one entry spanning all three rows.
TEST_F(MatrixTest, MaxCellHeightSplitsATallGap)
{
    matrix.MaxCellHeight = 10;
    Memo(0, 0, 100, 25, QStringLiteral("tall"));
    Prepare();
    EXPECT_EQ(YPositions(), (std::vector<double>{0, 10, 20, 25}));
    int x, y, dx, dy;
    matrix.GetObjectPos(0, x, y, dx, dy);
    EXPECT_EQ(dy, 3);
}

// With the same charset on all four, b differs from a only by its thousand separator and shares
// its style. The font size of c and the decimal separator of d are part of the key, which makes
// three styles for four texts.
TEST_F(MatrixTest, StyleKeyIgnoresCharsetAndThousandSeparator)
{
    TfrxMemoView* a = Memo(0, 0, 50, 20, QStringLiteral("a"));
    TfrxMemoView* b = Memo(50, 0, 50, 20, QStringLiteral("b"));
    TfrxMemoView* c = Memo(100, 0, 50, 20, QStringLiteral("c"));
    TfrxMemoView* d = Memo(150, 0, 50, 20, QStringLiteral("d"));
    a->Font()->SetCharset(platform::GB2312_CHARSET);
    b->Font()->SetCharset(platform::GB2312_CHARSET);
    b->DisplayFormat()->SetThousandSeparator(QStringLiteral("'"));
    c->Font()->SetCharset(platform::GB2312_CHARSET);
    c->Font()->SetSize(20);
    d->Font()->SetCharset(platform::GB2312_CHARSET);
    d->DisplayFormat()->SetDecimalSeparator(QStringLiteral(","));
    Prepare();
    const auto style = [this](const char* text) {
        return matrix.GetObjectById(EntryWithText(QLatin1String(text)))->StyleIndex;
    };
    EXPECT_EQ(style("a"), style("b"));
    EXPECT_NE(style("a"), style("c"));
    EXPECT_NE(style("a"), style("d"));
    EXPECT_EQ(matrix.StylesCount(), 3);
}

// Each object's style is made up in one place reused for every object: a
// plain text after a formatted, bold and framed one keeps none of that.
TEST_F(MatrixTest, AStyleTakesNothingFromTheObjectBefore)
{
    TfrxMemoView* money = Memo(0, 0, 50, 20, QStringLiteral("1.50"), ftLeft | ftRight | ftTop | ftBottom);
    money->DisplayFormat()->SetKind(TfrxFormatKind::fkNumeric);
    money->DisplayFormat()->SetFormatStr(QStringLiteral("%2.2f"));
    money->Font()->SetStyle(platform::fsBold);
    money->SetColor(platform::clYellow);
    Memo(50, 0, 50, 20, QStringLiteral("plain"));
    // Frame and fill equal those of the first text, but the number format and bold font do not, so
    // this has to become a third style and not reuse the first.
    Memo(100, 0, 50, 20, QStringLiteral("2.50"), ftLeft | ftRight | ftTop | ftBottom)->SetColor(platform::clYellow);
    Prepare();
    const TfrxIEMStyle* plain = matrix.GetObjectById(EntryWithText(QStringLiteral("plain")))->Style;
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->DisplayFormat->Kind(), TfrxFormatKind::fkText);
    EXPECT_TRUE(plain->DisplayFormat->FormatStr().isEmpty());
    EXPECT_EQ(plain->Font->Style(), 0);
    EXPECT_EQ(plain->FrameTyp, 0);
    EXPECT_EQ(plain->Color, platform::clNone);
    const TfrxIEMStyle* framed = matrix.GetObjectById(EntryWithText(QStringLiteral("2.50")))->Style;
    EXPECT_EQ(framed->DisplayFormat->Kind(), TfrxFormatKind::fkText);
    EXPECT_EQ(framed->Font->Style(), 0);
    EXPECT_EQ(matrix.StylesCount(), 3);
}

// The cells of a row mostly repeat the style of a recent cell: a text that
// differs from the one before in any single part of the style key gets a
// style of its own, and the plain text after it the plain style again.
TEST_F(MatrixTest, ATextDifferingInOnePartOfTheStyleKeyGetsItsOwnStyle)
{
    // Each entry pairs a label for the failure message with a change to one property. The switches
    // are inverted rather than set, so they differ from the plain text whatever the default is.
    // The line width, colour and style are changed while no frame side is on, and still have to
    // count as differences. A new part of the style key belongs in this list.
    const std::vector<std::pair<const char*, std::function<void(TfrxMemoView&)>>> changes = {
        {"font size", [](TfrxMemoView& m) { m.Font()->SetSize(14); }},
        {"font colour", [](TfrxMemoView& m) { m.Font()->SetColor(platform::clRed); }},
        {"font name", [](TfrxMemoView& m) { m.Font()->SetName(QStringLiteral("Courier New")); }},
        {"font style", [](TfrxMemoView& m) { m.Font()->SetStyle(platform::fsItalic); }},
        {"horizontal alignment", [](TfrxMemoView& m) { m.SetHAlign(TfrxHAlign::haRight); }},
        {"vertical alignment", [](TfrxMemoView& m) { m.SetVAlign(TfrxVAlign::vaBottom); }},
        {"frame sides", [](TfrxMemoView& m) { m.Frame()->SetTyp(ftTop); }},
        {"frame line width", [](TfrxMemoView& m) { m.Frame()->LeftLine()->SetWidth(3); }},
        {"frame line colour", [](TfrxMemoView& m) { m.Frame()->BottomLine()->SetColor(platform::clBlue); }},
        {"frame line style", [](TfrxMemoView& m) { m.Frame()->RightLine()->SetStyle(TfrxFrameStyle::fsDot); }},
        {"fill", [](TfrxMemoView& m) { m.SetColor(platform::clYellow); }},
        {"format kind", [](TfrxMemoView& m) { m.DisplayFormat()->SetKind(TfrxFormatKind::fkNumeric); }},
        {"format text", [](TfrxMemoView& m) { m.DisplayFormat()->SetFormatStr(QStringLiteral("%d")); }},
        {"decimal separator", [](TfrxMemoView& m) { m.DisplayFormat()->SetDecimalSeparator(QStringLiteral(",")); }},
        {"line spacing", [](TfrxMemoView& m) { m.SetLineSpacing(7); }},
        {"horizontal gap", [](TfrxMemoView& m) { m.SetGapX(5); }},
        {"vertical gap", [](TfrxMemoView& m) { m.SetGapY(5); }},
        {"paragraph gap", [](TfrxMemoView& m) { m.SetParagraphGap(4); }},
        {"character spacing", [](TfrxMemoView& m) { m.SetCharSpacing(1); }},
        {"word break", [](TfrxMemoView& m) { m.SetWordBreak(!m.WordBreak()); }},
        {"rotation", [](TfrxMemoView& m) { m.SetRotation(90); }},
        {"word wrap", [](TfrxMemoView& m) { m.SetWordWrap(!m.WordWrap()); }},
    };
    // Short texts, so that no wrapping changes the first line they are found by.
    Memo(0, 0, 50, 20, QStringLiteral("p"));
    // Each row holds the changed text on the left and an unchanged one on the right, added in that
    // order, so every plain text directly follows a different style.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // Row 0 belongs to the reference text "p", so change 0 lies at 20, change 1 at 40 and so
        // on.
        const double top = 20 * double(i + 1);
        changes[i].second(*Memo(0, top, 50, 20, QStringLiteral("c%1").arg(i)));
        Memo(50, top, 50, 20, QStringLiteral("p%1").arg(i));
    }
    Prepare();
    // A lambda that returns a value cannot use ASSERT, which needs a void function. The check only
    // records the failure, and -2 is returned so that a missing entry is not dereferenced.
    const auto style = [this](const QString& text) {
        const int entry = EntryWithText(text);
        EXPECT_GE(entry, 0) << text.toStdString();
        return entry < 0 ? -2 : matrix.GetObjectById(entry)->StyleIndex;
    };
    const int plain = style(QStringLiteral("p"));
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_NE(style(QStringLiteral("c%1").arg(i)), plain) << changes[i].first;
        EXPECT_EQ(style(QStringLiteral("p%1").arg(i)), plain) << changes[i].first;
    }
    // One style for each change plus the plain one: 22 changes make 23 styles. A higher count
    // would mean that a plain text failed to find its earlier style again.
    EXPECT_EQ(matrix.StylesCount(), int(changes.size()) + 1);
}

// The smallest left comes from the second object and the smallest top from the third, so neither
// the first nor the last object alone could give both answers.
TEST_F(MatrixTest, LeftAndTopAreTrueMinima)
{
    Memo(3, 7, 10, 10, QStringLiteral("a"));
    Memo(0, 9, 10, 10, QStringLiteral("b"));
    Memo(5, 2, 10, 10, QStringLiteral("c"));
    Prepare();
    EXPECT_EQ(matrix.Left(), 0);
    EXPECT_EQ(matrix.MinLeft(), 0);
    EXPECT_EQ(matrix.Top(), 2);
}

// The shadow is taken out of the object's own bounds: with a width of 4, the 100 by 50 box leaves
// 96 by 46 for the text, and the strips fill the rest at the right and bottom.
TEST_F(MatrixTest, DropShadowAddsTwoStripsInTheShadowColour)
{
    TfrxMemoView* boxed = Memo(0, 0, 100, 50, QStringLiteral("boxed"));
    boxed->Frame()->SetDropShadow(true);
    boxed->Frame()->SetShadowWidth(4);
    boxed->Frame()->SetShadowColor(platform::clGray);
    Prepare();
    // The right strip is cut where the bottom strip crosses it.
    ASSERT_EQ(matrix.ObjectsCount(), 4);
    const TfrxIEMObject* text = matrix.GetObjectById(0);
    EXPECT_EQ(text->Width, 96);
    EXPECT_EQ(text->Height, 46);
    // Entries 1 and 2 are the two strips. Entry 3, the fragment left by the cut, makes up the
    // count of four.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(matrix.GetObjectById(i)->Name, QStringLiteral("Shadow"));
        EXPECT_EQ(matrix.GetObjectById(i)->Style->Color, platform::clGray);
    }
    EXPECT_TRUE(boxed->Frame()->DropShadow());
    EXPECT_EQ(boxed->Width(), 100) << "the object is restored";
}

TEST_F(MatrixTest, PageRecordsSwapMirroredMarginsOnOddPages)
{
    Memo(0, 0, 100, 50, QStringLiteral("p1"));
    for (TfrxComponent* obj : TestPages::Band(page)->Objects())
        matrix.AddObject(static_cast<TfrxView*>(obj));
    // The left margin goes in as 10 and the right one as 30. With mirroring on and an odd page
    // index, 1, they are stored the other way round.
    matrix.AddPage(poPortrait, 794, 1123, 10, 20, 30, 40, true, 1);
    // The break lies at the bottom of the page's content, 50, and not at the paper height of 1123.
    EXPECT_EQ(matrix.GetPageBreak(0), 50);
    EXPECT_EQ(matrix.GetPageLMargin(0), 30);
    EXPECT_EQ(matrix.GetPageRMargin(0), 10);
    EXPECT_TRUE(matrix.GetPageMirrorMargin(0));
    // Only record 0 exists. An index past the end or below zero reads as 0.
    EXPECT_EQ(matrix.GetPageWidth(1), 0);
    EXPECT_EQ(matrix.GetPageLMargin(-1), 0);
    // The same object is added again after the page was closed, so its top of 0 is now counted
    // from the break at 50 and its bottom comes to 100.
    matrix.AddObject(static_cast<TfrxView*>(TestPages::Band(page)->Objects().front()));
    matrix.Prepare();
    EXPECT_EQ(YPositions(), (std::vector<double>{0, 50, 100})) << "the next page starts below the first";
}

// Every text comes back with what it was added with, held whole or as a
// compact record, after the layout has changed styles under it (a fill from
// the rectangle below, a frame side the text above already draws); what a
// reader marks on an object stays with it, and a released object is gone
// from its cells.
TEST_F(MatrixTest, TextsReadBackAsAddedAndKeepWhatAReaderMarks)
{
    // The rectangle has the same bounds as "plain" and is added first, so it lies beneath and
    // gives that text its red fill.
    auto* rect = new TfrxShapeView(TestPages::Band(page));
    rect->SetBounds(10, 0, 80, 20);
    rect->SetColor(platform::clRed);
    TfrxMemoView* plain = Memo(10, 0, 80, 20, QStringLiteral("plain"), ftBottom);
    plain->SetAllowHTMLTags(true);
    plain->SetRTLReading(true);
    plain->SetLineSpacing(7);
    TfrxMemoView* framed = Memo(10, 20, 80, 20, QStringLiteral("framed"), ftTop | ftLeft);
    TfrxMemoView* lines = Memo(10, 40, 80, 40, QStringLiteral("two\r\nlines"));
    lines->SetName(QStringLiteral("Lines"));
    // What a text should read back as once the layout is done, which differs from the memo itself
    // where fill or frame sides were changed.
    struct Case {
        TfrxMemoView* memo;
        QStringList text;
        double top, height;
        quint8 frame;
        platform::TColor fill;
    };
    const Case cases[] = {
        {plain, {QStringLiteral("plain")}, 0, 20, ftBottom, platform::clRed},
        // Its top side is the bottom side of the text above.
        {framed, {QStringLiteral("framed")}, 20, 20, ftLeft, platform::clNone},
        {lines, {QStringLiteral("two"), QStringLiteral("lines")}, 40, 40, 0, platform::clNone},
    };
    // The same band is laid out by a fresh matrix in each round. The expected values do not depend
    // on the round, because a reader must not notice how the texts are held.
    for (const bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "compact" : "whole");
        TfrxIEMatrix m(false, QString());
        m.Inaccuracy = 0.5;
        m.ShowProgress = false;
        // This option removes the doubled side: the edge at 20 is already drawn by the bottom of
        // "plain", so "framed" keeps only its left side.
        m.FramesOptimization = true;
        m.CompactTexts = compact;
        // Naming the band as page header before its objects are added is what makes them read back
        // with Header set.
        m.SetPageHeader(TestPages::Band(page));
        for (TfrxComponent* obj : TestPages::Band(page)->Objects())
            m.AddObject(static_cast<TfrxView*>(obj));
        m.Prepare();
        const auto entryWithText = [&m](const QString& text) {
            for (int i = 0; i < m.ObjectsCount(); ++i)
                if (TfrxIEMObject* obj = m.GetObjectById(i); !obj->Memo.isEmpty() && obj->Memo.front() == text)
                    return i;
            return -1;
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text.join(QLatin1Char('|')).toStdString());
            const int index = entryWithText(c.text.front());
            ASSERT_GE(index, 0);
            const TfrxIEMObject* obj = m.GetObjectById(index);
            EXPECT_EQ(obj->Memo, c.text);
            EXPECT_EQ(obj->Name, c.memo->Name());
            EXPECT_EQ(obj->Left, 10);
            EXPECT_EQ(obj->Top, c.top);
            EXPECT_EQ(obj->Width, 80);
            EXPECT_EQ(obj->Height, c.height);
            ASSERT_NE(obj->Style, nullptr);
            // The object has to point at the shared style in the table, not at an equal copy.
            EXPECT_EQ(obj->Style, m.GetStyleById(obj->StyleIndex));
            EXPECT_EQ(obj->Style->FrameTyp, c.frame);
            EXPECT_EQ(obj->Style->Color, c.fill);
            EXPECT_EQ(obj->HTMLTags, c.memo == plain);
            EXPECT_EQ(obj->RTL, c.memo == plain);
            EXPECT_EQ(obj->LineSpacing, c.memo == plain ? 7 : c.memo->LineSpacing());
            EXPECT_TRUE(obj->Header);
            EXPECT_FALSE(obj->Footer);
            EXPECT_TRUE(obj->IsText);
            EXPECT_EQ(obj->Parent, nullptr);
        }
        const int index = entryWithText(QStringLiteral("framed"));
        int x = 0, y = 0, dx = 0, dy = 0;
        m.GetObjectPos(index, x, y, dx, dy);
        TfrxIEMObject* marked = m.GetObject(x, y);
        ASSERT_NE(marked, nullptr);
        marked->Counter = 3;
        // A second read of the cell must give the very same object; a newly made one would have
        // lost the counter.
        EXPECT_EQ(m.GetObject(x, y), marked);
        EXPECT_EQ(marked->Counter, 3);
        m.ReleaseObject(index);
        EXPECT_EQ(m.GetObjectById(index), nullptr);
        EXPECT_EQ(m.GetObject(x, y), nullptr);
        // "plain" was added before the released entry, so the search ends before it reaches the
        // index that now gives a null object.
        EXPECT_EQ(m.GetObjectById(entryWithText(QStringLiteral("plain")))->Memo, QStringList{QStringLiteral("plain")});
    }
}

// The columns come from every page's edges: a later page can add an edge
// that cuts an earlier page's text into two columns, or move one within the
// tolerance, and the earlier text spans the columns the whole grid gives it.
TEST_F(MatrixTest, ALaterPagesEdgesSetTheColumnsOfEarlierRows)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> later; // left, width
        std::vector<double> columns;
        // The number of columns the first page's text, 0 to 100, should take in the finished grid.
        int span;
    };
    // An edge at 50 splits the text into two columns. An edge at 100.3 is within 0.5 of 100 and
    // moves the line there, with one column as before. An edge at 140 only adds a column to the
    // right.
    const Case cases[] = {
        {"an edge added inside", {{0, 50}, {50, 50}}, {0, 50, 100}, 2},
        {"an edge moved within the tolerance", {{0, 100.3}}, {0, 100.3}, 1},
        {"an edge added past it", {{0, 100}, {100, 40}}, {0, 100, 140}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPages book;
        TfrxReportPage* first = book.AddPage();
        TfrxReportPage* second = book.AddPage();
        TestPages::Memo(first, 0, 0, 100, 20, QStringLiteral("wide"));
        for (const auto& [left, width] : c.later)
            TestPages::Memo(second, left, 0, width, 20, QStringLiteral("later"));
        TfrxIEMatrix m(false, QString());
        m.Inaccuracy = 0.5;
        m.ShowProgress = false;
        m.CompactTexts = true;
        for (TfrxReportPage* p : {first, second}) {
            for (TfrxComponent* obj : TestPages::Band(p)->Objects())
                m.AddObject(static_cast<TfrxView*>(obj));
            // Closing each page after its objects makes the next one start below it, so the second
            // page's texts land in row 1 although their own top is 0.
            m.AddPage(poPortrait, 794, 1123, 0, 0, 0, 0, false, p == first ? 0 : 1);
        }
        m.Prepare();
        std::vector<double> xs;
        for (int i = 0; i < m.Width(); ++i)
            xs.push_back(m.GetCellXPos(i));
        EXPECT_EQ(xs, c.columns);
        // Starting x and y at -1 keeps a call that sets nothing from passing as position 0.
        int x = -1, y = -1, dx = 0, dy = 0;
        m.GetObjectPos(0, x, y, dx, dy);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(dx, c.span);
        for (int column = 0; column < c.span; ++column) {
            const TfrxIEMObject* obj = m.GetObject(column, 0);
            ASSERT_NE(obj, nullptr);
            EXPECT_EQ(obj->Memo, QStringList{QStringLiteral("wide")}) << column;
        }
        EXPECT_EQ(m.GetObject(0, 1)->Memo, QStringList{QStringLiteral("later")}) << "the later page is below";
    }
}

// Every object adds two edges each way, at 2i and 2i + 1, so 4200 of them give 8400 lines across
// and down, or about 70 million cells.
TEST_F(MatrixTest, AGridTooFineForMemoryIsRefusedWithAClearError)
{
    matrix.Inaccuracy = 0;
    for (int i = 0; i < 4200; ++i)
        Memo(i * 2, i * 2, 1, 1);
    for (TfrxComponent* obj : TestPages::Band(page)->Objects())
        matrix.AddObject(static_cast<TfrxView*>(obj));
    // The objects are added outside the check, so the exception has to come from the layout
    // itself.
    EXPECT_THROW(matrix.Prepare(), EExportGridTooLarge);
}

TEST_F(MatrixTest, PrepareShowsItsProgressAndClosesIt)
{
    matrix.ShowProgress = true;
    Memo(0, 0, 100, 20, QStringLiteral("a"));
    Prepare();
    EXPECT_EQ(matrix.GetObject(0, 0)->Memo, QStringList{QStringLiteral("a")});
    // This looks at every top-level window of the process, so one left open by an earlier test
    // would fail here too.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
}

// The fonts are given nothing but a name, so the charset has to come from the face. No layout is
// needed for this.
TEST_F(MatrixTest, FontCharsetFollowsTheResolvedFace)
{
    platform::TFont song;
    song.SetName(QStringLiteral("宋体"));
    EXPECT_EQ(matrix.GetFontCharset(song), platform::GB2312_CHARSET);
    platform::TFont arial;
    arial.SetName(QStringLiteral("Arial"));
    EXPECT_EQ(matrix.GetFontCharset(arial), platform::ANSI_CHARSET);
}

} // namespace
} // namespace vizadivive
