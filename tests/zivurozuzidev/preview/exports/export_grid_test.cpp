/*
 * Feeds memos and pictures to the export grid and checks the boundaries, spans, styles and page
 * breaks that come out. AddObject copies an object into an item and gives it a style; Prepare then
 * works out the boundaries, the start and end cells and the table that GetCell reads, so it must
 * run after the last AddObject and before any of these are read. EndPage pushes the objects of
 * later pages below earlier ones, and Clear empties the list with or without its styles. The last
 * test runs a whole report through a filter that writes each item as a line of text, so that
 * positions, scaling and item kinds can be compared as strings.
 */
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/preview/exports/export_grid.h"
#include "zivurozuzidev/preview/exports/main_export_filter.h"

#include "expect_raises.h"
#include "export_pages.h"

#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

// The export grid: boundaries from the objects' edges, spans, shared styles,
// overlaps and page breaks; and the page list of the item-based exports.
namespace {

using namespace zivurozuzidev;
using zztest::MakeMemo;

// Holds a position and a size, not two corners: {0, 20, 101, 20} has its right edge at 101 and its
// bottom at 40.
struct TBox {
    int left, top, width, height;
};

// A grid over memos at the boxes (owned by the test), pages split where a
// box has height 0.
class Grid {
public:
    explicit Grid(int precision = 1) { grid.FExportPrecision = precision; }

    TRMMemoView* Add(const TBox& box, const QString& text = QString())
    {
        // Each memo lives on the heap, so the returned pointer stays valid while the vector grows,
        // and a test can change the memo after adding it.
        memos.push_back(MakeMemo(box.left, box.top, box.width, box.height, text));
        grid.AddObject(memos.back().get());
        return memos.back().get();
    }

    std::vector<int> Cols() const
    {
        // Boundaries are the far edges of the columns: {50, 100} means two columns, 0 to 50 and 50
        // to 100.
        std::vector<int> cols;
        for (int i = 0; i < grid.ColCount(); ++i)
            cols.push_back(grid.GetCellColPos(i));
        return cols;
    }
    std::vector<int> Rows() const
    {
        std::vector<int> rows;
        for (int i = 0; i < grid.RowCount(); ++i)
            rows.push_back(grid.GetCellRowPos(i));
        return rows;
    }

    // Declared before the grid and therefore destroyed after it, so the memos outlive the grid
    // they were added to.
    std::vector<std::unique_ptr<TRMMemoView>> memos;
    TRMIEMList grid{nullptr};
};

TEST(ExportGrid, BoundariesMergeWithinThePrecisionAndLoseTheZero)
{
    struct Case {
        const char* name;
        int precision;
        std::vector<TBox> boxes;
        std::vector<int> cols;
        std::vector<int> rows;
    };
    // With widths 100 and 101 at precision 1, the edges 0, 100 and 101 become just 101: the zero
    // is dropped and 100 merges into its neighbour. In the run 10, 11, 12 the 11 goes, and 10
    // stays because it is 2 away from 12. In the last row the left edge -20 moves everything right
    // by 20, so the objects cover 0 to 50 and 60 to 110.
    const Case cases[] = {
        {"edges 1 apart, precision 1: the higher stays", 1, {{0, 0, 100, 20}, {0, 20, 101, 20}}, {101}, {20, 40}},
        {"edges 2 apart stay apart at precision 1", 1, {{0, 0, 100, 20}, {0, 20, 102, 20}}, {100, 102}, {20, 40}},
        {"edges 10 apart merge at precision 10", 10, {{0, 0, 100, 20}, {0, 20, 110, 20}}, {110}, {20, 40}},
        {"edges 11 apart stay at precision 10", 10, {{0, 0, 100, 20}, {0, 21, 111, 20}}, {100, 111}, {21, 41}},
        {"of a run of close edges every other one stays", 1, {{0, 0, 10, 5}, {0, 5, 11, 5}, {0, 10, 12, 5}},
         {10, 12}, {5, 10, 15}},
        {"objects left and above the page move with their axis", 1, {{-20, -10, 50, 30}, {40, 0, 50, 20}},
         {50, 60, 110}, {10, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g(c.precision);
        for (const TBox& box : c.boxes)
            g.Add(box);
        g.grid.Prepare();
        EXPECT_EQ(g.Cols(), c.cols);
        EXPECT_EQ(g.Rows(), c.rows);
        // The zero edge is not in the list, yet the first column is measured from it, so its width
        // equals the first boundary.
        EXPECT_EQ(g.grid.GetColWidth(0), c.cols.front()) << "the first column starts at 0";
        // Every object has a place, the first one in the first cell.
        EXPECT_EQ(g.grid.GetCell(0, 0), g.grid.Obj(0));
        for (int i = 0; i < g.grid.ObjCount(); ++i) {
            // Start cells count from 1 while GetCell counts from 0, so a value above 0 means that
            // Prepare found a place for the object.
            EXPECT_GT(g.grid.Obj(i)->FStartCol, 0) << i;
            EXPECT_GT(g.grid.Obj(i)->FStartRow, 0) << i;
        }
    }
}

TEST(ExportGrid, ObjectsSpanTheirCellsAndALaterOneCutsAnEarlierBack)
{
    struct Case {
        const char* name;
        std::vector<TBox> boxes;
        // Of the first object, after Prepare.
        int endCol, endRow, width, height;
        // Who holds cells (col, row) 0,0 / 1,0 / 0,1 / 1,1: the object's
        // index, -1 for none.
        std::vector<int> cells;
    };
    // In the third row the second object begins at 50 inside the first, which is cut from 100 to
    // 50 wide and ends at column 1. The table still names the first object in cell (1, 1), below
    // the overlap, so the spans and the table can differ there. The last row does the same
    // downwards: the height is cut from 40 to 20.
    const Case cases[] = {
        {"side by side", {{0, 0, 50, 20}, {50, 0, 50, 20}}, 1, 1, 50, 20, {0, 1, -1, -1}},
        {"one spanning two rows", {{0, 0, 50, 40}, {50, 0, 50, 20}, {50, 20, 50, 20}}, 1, 2, 50, 40, {0, 1, 0, 2}},
        {"overlap along the first row", {{0, 0, 100, 40}, {50, 0, 100, 20}}, 1, 2, 50, 40, {0, 1, 0, 0}},
        {"overlap along the first column", {{0, 0, 100, 40}, {0, 20, 50, 20}}, 2, 1, 100, 20, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g;
        for (const TBox& box : c.boxes)
            g.Add(box);
        g.grid.Prepare();
        const TRMIEMData& first = *g.grid.Obj(0);
        EXPECT_EQ(first.FStartCol, 1);
        EXPECT_EQ(first.FStartRow, 1);
        EXPECT_EQ(first.FEndCol, c.endCol);
        EXPECT_EQ(first.FEndRow, c.endRow);
        EXPECT_EQ(first.Width, c.width);
        EXPECT_EQ(first.Height, c.height);
        const int places[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int k = 0; k < 4; ++k) {
            // Side by side objects make a single row, so (0, 1) and (1, 1) lie outside that grid;
            // GetCell answers null for them instead of failing.
            const TRMIEMData* cell = g.grid.GetCell(places[k][0], places[k][1]);
            const int expected = c.cells[size_t(k)];
            EXPECT_EQ(cell, expected < 0 ? nullptr : g.grid.Obj(expected)) << "cell " << k;
        }
        for (int i = 0; i < g.grid.ObjCount(); ++i)
            EXPECT_EQ(g.grid.Obj(i)->FCounter, 0) << "visit marks are cleared";
    }
}

TEST(ExportGrid, PagesStackAndTheirBottomsAreThePageBreaks)
{
    Grid g;
    // The page break is the lowest object edge, 10 + 30 = 40, and not the height of the paper.
    g.Add({0, 10, 50, 30});
    g.grid.EndPage();
    g.grid.EndPage(); // a page without objects repeats the bottom before
    g.Add({0, 0, 50, 20});
    g.grid.EndPage();
    // The empty second page repeats 40. The third page starts there and its object is 20 high, so
    // its break is 60.
    EXPECT_EQ(g.grid.GetPageBreak(0), 40);
    EXPECT_EQ(g.grid.GetPageBreak(1), 40);
    EXPECT_EQ(g.grid.GetPageBreak(2), 60);
    EXPECT_EQ(g.grid.Obj(1)->Top, 40) << "the third page's objects lie below the first's";
    // An index before the first or past the last page gives this same large number, which lies far
    // below any object in this test.
    EXPECT_EQ(g.grid.GetPageBreak(3), 16777215);
    EXPECT_EQ(g.grid.GetPageBreak(-1), 16777215);
    // Clearing also resets the page offset and the breaks; without that, the next sheet's objects
    // would start below the old ones.
    g.grid.Clear(false);
    EXPECT_EQ(g.grid.TopOffset(), 0);
    EXPECT_EQ(g.grid.GetPageBreak(0), 16777215);
}

TEST(ExportGrid, TextCellsShareStylesAndLoseTheirWrapMarkers)
{
    const QString marker(QChar(1));
    // Markers stand both before the text and after its last line break. Both have to go while the
    // line breaks stay.
    auto wrapped = MakeMemo(0, 0, 100, 40, marker + QStringLiteral("one\r\ntwo\r\n") + marker);
    wrapped->SetWordWrap(true);
    auto plain = MakeMemo(100, 0, 100, 40, marker + QStringLiteral("kept"));
    auto red = MakeMemo(0, 40, 100, 20, QStringLiteral("red"));
    red->SetFillColor(platform::clRed);
    TRMIEMList grid(nullptr);
    // The second round adds the same objects after Clear(false), which keeps the styles. Indexes
    // and count must come out the same, or the style table would grow with every sheet.
    for (int sheet = 0; sheet < 2; ++sheet) {
        SCOPED_TRACE(sheet);
        grid.Clear(false);
        for (TRMMemoView* memo : {wrapped.get(), plain.get(), red.get()})
            grid.AddObject(memo);
        grid.Prepare();
        EXPECT_EQ(grid.Obj(0)->Memo().Text(), "one\r\ntwo\r\n");
        EXPECT_TRUE(grid.Obj(0)->FWrapText);
        EXPECT_EQ(grid.Obj(1)->Memo().Text(), marker + QStringLiteral("kept\r\n")) << "only wrapped memos";
        EXPECT_EQ(grid.Obj(0)->FStyleIndex, 0);
        // The wrapped and the plain memo share style 0 although their wrapping differs: wrapping
        // is kept in the item's FWrapText and is not part of the style.
        EXPECT_EQ(grid.Obj(1)->FStyleIndex, 0);
        EXPECT_EQ(grid.Obj(2)->FStyleIndex, 1);
        EXPECT_EQ(grid.StyleCount(), 2) << "the styles a sheet kept are found again";
        EXPECT_EQ(grid.GetCellStyle(grid.Obj(2))->FFillColor, platform::clRed);
        EXPECT_EQ(grid.GetCellStyle(grid.Obj(0))->FFont.Name(), "Arial");
    }
}

// An item's lines take edits as a platform string list does.
TEST(ExportGrid, ItemLinesEditLikeAStringList)
{
    using Edit = std::function<void(platform::TStrings&)>;
    // Each edit is applied to a TStringList and to the item's lines alike, so the list gives the
    // expected result and none is written out by hand. The last one mixes three kinds of line
    // break to compare how the text is split.
    const std::vector<std::pair<const char*, Edit>> cases = {
        {"insert before the first", [](platform::TStrings& l) { l.Insert(0, QStringLiteral("z")); }},
        {"insert after the first", [](platform::TStrings& l) { l.Insert(1, QStringLiteral("z")); }},
        {"delete the first", [](platform::TStrings& l) { l.Delete(0); }},
        {"delete the first twice", [](platform::TStrings& l) { l.Delete(0), l.Delete(0); }},
        {"delete the last", [](platform::TStrings& l) { l.Delete(l.Count() - 1); }},
        {"set the first and the second",
         [](platform::TStrings& l) { l.SetStrings(0, QStringLiteral("x")), l.SetStrings(1, QStringLiteral("y")); }},
        {"clear and add", [](platform::TStrings& l) { l.Clear(), l.Add(QStringLiteral("n")); }},
        {"set the text", [](platform::TStrings& l) { l.SetText(QStringLiteral("p\rq\nr\r\n")); }},
    };
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        for (const char* text : {"a", "a\r\nb", "a\r\nb\r\nc"}) {
            platform::TStringList source;
            source.SetText(QString::fromUtf8(text));
            TRMIEMLines lines;
            lines.AssignLines(source);
            EXPECT_EQ(lines.Text(), source.Text());
            // These two edits need a second line, which the text "a" does not have, so they would
            // raise an error instead of comparing. Inserting at 1 is fine there, because an index
            // equal to the count appends.
            if (source.Count() < 2 && (name == std::string("delete the first twice") ||
                                       name == std::string("set the first and the second")))
                continue;
            edit(source);
            edit(lines);
            EXPECT_EQ(lines.Count(), source.Count());
            EXPECT_EQ(lines.Text(), source.Text());
        }
    }
    // Starts empty, so reading index 0 is already out of range, and the only place to insert would
    // be 0; index 1 has to raise.
    TRMIEMLines lines;
    testsupport::ExpectRaises<platform::EStringListError>([&] { lines.Strings(0); },
                                                          QStringLiteral("List index out of bounds (0)"));
    testsupport::ExpectRaises<platform::EStringListError>([&] { lines.Insert(1, QString()); },
                                                          QStringLiteral("List index out of bounds (1)"));
}

// Spans found in any order of the objects, tall ones over many rows, each
// in rows of its own, so none cuts another: each
// object starts at the cell after the last boundary at or above its side
// and ends at the first boundary at or past its far side.
TEST(ExportGrid, SpansAreFoundWhateverTheOrderOfTheObjects)
{
    std::vector<TBox> boxes;
    int top = 0;
    for (int i = 0; i < 400; ++i) {
        // Heights run from 2 to 14, with 300 more for each fiftieth box. The minimum of 2 matters:
        // at precision 1, closer row edges would merge and the boxes would no longer have rows of
        // their own. Box 1, for example, is 9 high and starts at 302, below the tall box 0.
        const int height = 2 + (i * 7) % 13 + (i % 50 == 0 ? 300 : 0);
        boxes.push_back({(i * 37) % 200, top, 3 + (i * 11) % 40, height});
        top += height;
    }
    for (const int order : {0, 1, 2}) {
        SCOPED_TRACE(order);
        std::vector<TBox> added = boxes;
        if (order == 1)
            std::reverse(added.begin(), added.end());
        if (order == 2)
            for (size_t i = 0; i + 7 < added.size(); i += 7)
                std::swap(added[i], added[i + 7]);
        Grid g;
        for (const TBox& box : added)
            g.Add(box);
        g.grid.Prepare();
        const std::vector<int> cols = g.Cols();
        const std::vector<int> rows = g.Rows();
        for (int i = 0; i < g.grid.ObjCount(); ++i) {
            const TRMIEMData& item = *g.grid.Obj(i);
            const TBox& box = added[size_t(i)];
            // For boundaries {20, 40} a start at 20 gives 2: the boundary itself closes the first
            // cell, so the object begins in the second. The 1 is added because cells count from 1.
            const auto first = [](const std::vector<int>& b, int v) {
                return int(std::upper_bound(b.begin(), b.end(), v) - b.begin()) + 1;
            };
            // The search differs from the one above only in how it treats equality: a far side at
            // exactly 20 ends in cell 1 and does not spill into the next one.
            const auto last = [](const std::vector<int>& b, int v) {
                return int(std::lower_bound(b.begin(), b.end(), v) - b.begin()) + 1;
            };
            // ASSERT rather than EXPECT, because one wrong boundary would shift many of the 400
            // objects and flood the output.
            ASSERT_EQ(item.FStartCol, first(cols, box.left)) << i;
            ASSERT_EQ(item.FStartRow, first(rows, box.top)) << i;
            ASSERT_EQ(item.FEndCol, last(cols, box.left + box.width)) << i;
            ASSERT_EQ(item.FEndRow, last(rows, box.top + box.height)) << i;
        }
    }
}

// Every property of a look keeps its own style apart; the same look, met
// again after other styles were made, finds its first style.
TEST(ExportGrid, AnObjectDifferingInOnePropertyGetsItsOwnStyle)
{
    using Change = std::function<void(TRMMemoView&)>;
    // Each entry changes one property of a memo that otherwise looks like the plain one. A
    // property left out of the style comparison would give that memo style 0 and fail the checks
    // below.
    const std::pair<const char*, Change> kChanges[] = {
        {"fill", [](TRMMemoView& m) { m.SetFillColor(platform::clRed); }},
        {"font name", [](TRMMemoView& m) { m.Font()->SetName(QStringLiteral("Courier New")); }},
        {"font size", [](TRMMemoView& m) { m.Font()->SetSize(12); }},
        {"font colour", [](TRMMemoView& m) { m.Font()->SetColor(platform::clBlue); }},
        {"font character set", [](TRMMemoView& m) { m.Font()->SetCharset(2); }},
        {"font style", [](TRMMemoView& m) { m.Font()->SetStyle(platform::fsBold); }},
        {"horizontal alignment", [](TRMMemoView& m) { m.SetHAlign(TRMHAlign::rmhRight); }},
        {"vertical alignment", [](TRMMemoView& m) { m.SetVAlign(TRMVAlign::rmvBottom); }},
        {"left frame shown", [](TRMMemoView& m) { m.LeftFrame()->SetVisible(true); }},
        {"top frame colour", [](TRMMemoView& m) { m.TopFrame()->SetColor(platform::clRed); }},
        {"right frame width", [](TRMMemoView& m) { m.RightFrame()->SetspWidth(3); }},
        {"bottom frame double", [](TRMMemoView& m) { m.BottomFrame()->SetDoubleFrame(true); }},
        {"display format", [](TRMMemoView& m) { m.SetFormatFlag(TRMFormat{1, 2, 2, QLatin1Char('.')}); }},
    };
    Grid grid;
    grid.Add({0, 0, 50, 20}, QStringLiteral("plain"));
    for (const auto& [name, change] : kChanges) {
        SCOPED_TRACE(name);
        // Add has already put the memo into the grid with its plain look. The change comes
        // afterwards, so the list is cleared with its styles kept and the objects are added again
        // to pick up the new look.
        TRMMemoView* changed = grid.Add({0, 0, 50, 20}, QStringLiteral("x"));
        change(*changed);
        grid.grid.Clear(false);
        grid.grid.AddObject(grid.memos.front().get());
        grid.grid.AddObject(changed);
        grid.grid.AddObject(grid.memos.front().get());
        EXPECT_EQ(grid.grid.Obj(0)->FStyleIndex, 0);
        // A look not met before goes to the end of the table: the first change gets index 1 with
        // two styles, the second index 2 with three. The plain memo on either side of it has to
        // find index 0 both times.
        EXPECT_EQ(grid.grid.Obj(1)->FStyleIndex, grid.grid.StyleCount() - 1);
        EXPECT_GT(grid.grid.Obj(1)->FStyleIndex, 0);
        EXPECT_EQ(grid.grid.Obj(2)->FStyleIndex, 0);
    }
    // One style for each change plus the plain one. More would mean that a known look was stored
    // twice, fewer that two looks were taken as one.
    EXPECT_EQ(grid.grid.StyleCount(), int(std::size(kChanges)) + 1);
    // Clear(true) drops the styles as well, so the last changed memo, which had the highest index
    // before, now gets 0.
    grid.grid.Clear(true);
    grid.grid.AddObject(grid.memos.back().get());
    EXPECT_EQ(grid.grid.Obj(0)->FStyleIndex, 0) << "the styles went with the grid";
    EXPECT_EQ(grid.grid.StyleCount(), 1);
}

TEST(ExportGrid, APictureWithImagesOffIsAStyledEmptyCell)
{
    for (const bool images : {false, true}) {
        SCOPED_TRACE(images);
        TRMPictureView picture;
        picture.NeedCreateName = false;
        picture.SetspBounds(10, 10, 40, 30);
        picture.SetFillColor(platform::clYellow);
        picture.SetFrameVisible(true);
        TRMIEMList grid(nullptr);
        // Set before AddObject, because that call already decides whether the item becomes a
        // picture or an empty text cell.
        grid.FExportImage = images;
        grid.AddObject(&picture);
        const TRMIEMData& item = *grid.Obj(0);
        // Fill and frame are checked for both settings: turning images off removes the drawing but
        // not the look of the cell.
        EXPECT_EQ(grid.GetCellStyle(&item)->FFillColor, platform::clYellow);
        EXPECT_TRUE(grid.GetCellStyle(&item)->FTopFrame.Visible());
        if (images) {
            EXPECT_EQ(item.ObjType, TRMExportMode::rmemPicture);
            // Ends the test if there is no graphic, since the next line reads its width. The
            // bitmap is 41 wide for a picture of 40, one pixel more than the bounds.
            ASSERT_TRUE(const_cast<TRMIEMData&>(item).HasGraphic());
            EXPECT_EQ(const_cast<TRMIEMData&>(item).Graphic()->Width(), 41);
        } else {
            EXPECT_EQ(item.ObjType, TRMExportMode::rmemText);
            EXPECT_EQ(item.TextListCount(), 0);
            EXPECT_FALSE(item.HasMemo() && const_cast<TRMIEMData&>(item).Memo().Count() > 0);
        }
        // Adding the picture must leave the report object as it was, both in position and in its
        // visible frame, since it belongs to the caller.
        EXPECT_EQ(picture.spLeft(), 10) << "the object is back in its place";
        EXPECT_TRUE(picture.TopFrame()->Visible());
    }
}

TEST(ExportGrid, AGridPastTheCellLimitIsRefusedBeforeItsCellsAreMade)
{
    // 1,001 columns by 70,001 rows of boundaries, 2 pixels apart.
    Grid g;
    // Lefts 0 to 2000 in steps of 4, with a width of 2, give 1,002 column edges, and the dropped
    // zero leaves 1,001. The 35,001 boxes give 70,002 row edges and so 70,001 rows. Together that
    // is 70,071,001 cells, just above the limit of 67,108,864.
    for (int i = 0; i <= 35000; ++i)
        g.Add({(i % 501) * 4, i * 4, 2, 2});
    testsupport::ExpectRaises<platform::EOutOfMemory>([&] { g.grid.Prepare(); },
                                                      QStringLiteral("导出表格需要 1001 × 70001 个单元格，超过上限 67108864"));
    // The boundaries are already known when Prepare gives up, since the message needs their
    // counts, but the first cell is still empty although an object starts there.
    EXPECT_EQ(g.grid.ColCount(), 1001);
    EXPECT_EQ(g.grid.RowCount(), 70001);
    EXPECT_EQ(g.grid.GetCell(0, 0), nullptr);
}

// The item list of one page as the item-based exports see it.
class TPageListFilter : public TRMMainExportFilter {
public:
    // With the dialog switched off, the export runs through without waiting for a user.
    TPageListFilter() : TRMMainExportFilter(nullptr) { SetShowDialog(false); }
    void ExportPageData(TRMEndPage*) override
    {
        // Writes a line for each item in list order, with its text records or bitmap size
        // appended, and a closing line for the page. A page with two items therefore adds three
        // lines.
        for (const auto& item : DataList()) {
            QString line = QStringLiteral("%1 %2,%3 %4x%5 #%6")
                               .arg(item->ObjType == TRMExportMode::rmemText ? "text" : "picture")
                               .arg(item->Left)
                               .arg(item->Top)
                               .arg(item->Width)
                               .arg(item->Height)
                               .arg(item->ViewIndex);
            for (const TRMEFTextRec& rec : const_cast<TRMIEMData&>(*item).TextList())
                line += QStringLiteral(" [%1 @%2,%3 w>0:%4]")
                            .arg(rec.Text)
                            .arg(rec.Left)
                            .arg(rec.Top)
                            .arg(rec.TextWidth > 0 && rec.TextHeight > 0);
            if (const_cast<TRMIEMData&>(*item).HasGraphic())
                line += QStringLiteral(" bitmap %1x%2")
                            .arg(const_cast<TRMIEMData&>(*item).Graphic()->Width())
                            .arg(const_cast<TRMIEMData&>(*item).Graphic()->Height());
            items << line;
        }
        items << QStringLiteral("page %1 %2x%3").arg(PageNo()).arg(PageWidth()).arg(PageHeight());
    }
    QStringList items;
};

TEST(MainExportFilter, EachPageBecomesItemsOfTextLinesOrPictures)
{
    zztest::TOutputFixture fixture;
    auto memo = MakeMemo(20, 40, 100, 40, QStringLiteral("one\r\ntwo"));
    memo->SetName(QStringLiteral("Memo1"));
    TRMPictureView picture;
    picture.NeedCreateName = false;
    picture.SetName(QStringLiteral("Picture1"));
    picture.SetspBounds(200, 40, 30, 20);
    zztest::AddObjectsPage(fixture, {memo.get(), &picture});
    auto turned = MakeMemo(20, 40, 40, 100, QStringLiteral("up"));
    turned->SetName(QStringLiteral("Turned"));
    turned->SetRotationType(TRMRotationType::rmrt90);
    // The second page puts the turned memo first and uses the first page's memo again, which shows
    // that indexes follow names and not positions.
    zztest::AddObjectsPage(fixture, {turned.get(), memo.get()});

    TPageListFilter filter;
    // Only the horizontal scale is changed, so lefts and widths double while tops and heights stay
    // the same; mixed-up axes would show at once.
    filter.SetScaleX(2);
    // Tells the export that this filter cannot handle turned text itself, which is why the turned
    // memo arrives as a picture.
    filter.CanMangeRotationText = false;
    fixture.report->ExportTo(&filter, QString());
    // Two pages of two items plus a page line each make 6. The checks below index the list
    // directly, so a shorter one must stop the test here.
    ASSERT_EQ(filter.items.size(), 6) << filter.items.join('\n').toStdString();
    // Lines where the memo drew them, on the unscaled page; the item scaled.
    EXPECT_TRUE(filter.items[0].startsWith("text 40,40 201x40 #0 [one @")) << filter.items[0].toStdString();
    EXPECT_TRUE(filter.items[0].contains(" [two @")) << filter.items[0].toStdString();
    EXPECT_TRUE(filter.items[0].contains("w>0:1")) << filter.items[0].toStdString();
    // The picture at 200 and 30 wide becomes 400 and 60. Its bitmap is one pixel larger each way
    // than the scaled item, as in the picture test above.
    EXPECT_EQ(filter.items[1], "picture 400,40 60x20 #1 bitmap 61x21");
    EXPECT_EQ(filter.items[2], "page 0 1588x1123");
    // A turned memo is a picture here; a name keeps its index across pages.
    EXPECT_EQ(filter.items[3], "picture 40,40 80x100 #2 bitmap 81x101");
    // The memo keeps index 0 from the first page, while the turned memo, first met here, was given
    // the next free one, 2.
    EXPECT_TRUE(filter.items[4].startsWith("text 40,40 201x40 #0")) << filter.items[4].toStdString();
    EXPECT_EQ(filter.items[5], "page 1 1588x1123");
    // The export worked with a left of 40, twice the memo's own; afterwards the memo must be back
    // at 20.
    EXPECT_EQ(memo->spLeft(), 20);
}

} // namespace
