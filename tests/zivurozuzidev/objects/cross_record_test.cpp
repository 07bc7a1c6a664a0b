/*
 * Puts a cross-tab view on a report page and checks it through bytes, pixels and script calls. The
 * fixture holds one report with one page: NewView makes a view there, Save turns it into bytes,
 * and Load reads bytes into another view on the same page. A view keeps its template memos as
 * further objects on that page, which is why several tests watch the page's object count as well
 * as the view's own lists. The tests that need the script engine or the palette start the object
 * library themselves and shut it down at their end.
 */
#include "golden_image.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/objects/cells/diagonal_view.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zivurozuzidev/script/interpreter_program.h"
#include "zivurozuzidev/script/library_adapters.h"

#include <gtest/gtest.h>
#include <QtEndian>
#include <functional>

// The cross-tab in report files and in the designer: its record saved and
// read back byte for byte, the older record's definition and helper memos,
// records that lie about their contents, the picture's size and the
// resizing of a template column or row.
namespace {

using namespace zivurozuzidev;
using platform::Variant;

// The window is declared before the report because members are initialised in this order and the
// report's initialiser already takes the window as its argument. The members are public because
// the lambdas of the round-trip test call Load and NewView through a CrossRecord reference, which
// protected access would not allow from a derived test class.
class CrossRecord : public ::testing::Test {
public:
    CrossRecord()
    {
        page = report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait));
    }

    template <class T = TRMCrossView>
    T* NewView(const QString& name = QStringLiteral("Cross1"))
    {
        // The page takes the object over through the unique_ptr, so callers hold a plain pointer
        // and must not delete it themselves. The cast only restores the type the object was made
        // with one call earlier.
        auto* view = static_cast<T*>(page->AddObject(std::make_unique<T>()));
        view->SetName(name);
        return view;
    }

    static QByteArray Save(TRMView& view)
    {
        platform::TMemoryStream stream;
        view.SaveToStream(stream);
        return stream.Bytes();
    }

    // Reads bytes into a new view of class T as the report loader does:
    // on the page first, then the record.
    template <class T = TRMCrossView>
    T* Load(const QByteArray& bytes, const QString& name = QStringLiteral("Loaded"))
    {
        T* view = NewView<T>(name);
        platform::TMemoryStream stream(bytes);
        view->LoadFromStream(stream);
        return view;
    }

    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMCustomPage* page = nullptr;
};

// Every field away from its default, ten levels of each kind.
void FillEveryField(TRMCrossView& view)
{
    // The levels come first because the templates follow them: corner 3 and cell 7, changed at the
    // end, depend on it. Ten levels of each kind give (10 + 1) * (10 + 1) * 10 = 1210 cell
    // templates, the count the round-trip test expects.
    view.SetRowLevel(10);
    view.SetColumnLevel(10);
    view.SetCellLevel(10);
    for (int i = 0; i < 10; ++i) {
        // The remainders are shifted between rows and columns, so a reader that mixed up the two
        // lists would show. Column level 2 gets (2 + 1) % 4 = 3, checked later as descending, and
        // cell level 5 gets 5 % 6 = 5, checked as count.
        view.SetRowSort(i, TRMCrossSortOrder(i % 4));
        view.SetColumnSort(i, TRMCrossSortOrder((i + 1) % 4));
        view.SetCellFunctions(i, TRMCrossCellFunction(i % 6));
        // Row totals fall on the even levels and column totals on 0, 3, 6 and 9, so neither
        // pattern can pass for the other.
        view.SetRowTotal(i, i % 2 == 0);
        view.SetColumnTotal(i, i % 3 == 0);
    }
    view.SetMergeCell(true);
    view.SetMergeCorner(true);
    view.SetAutoSize(false);
    view.SetPlainCells(true);
    view.SetRepeatHeaders(false);
    view.SetShowColumnHeader(false);
    view.SetShowCorner(false);
    view.SetShowColumnTotal(false);
    view.SetShowRowHeader(false);
    view.SetShowRowTotal(false);
    view.SetShowTitle(false);
    view.SetKeepTogether(true);
    view.SetDownThenAcross(true);
    view.SetDataSetName(QStringLiteral("订单"));
    platform::TStringList widths;
    // A whole number, a zero and a fraction. Of these only the first width is read back as a
    // value; the others are covered by the comparison of bytes.
    widths.SetText(QStringLiteral("12\r\n0\r\n3.5"));
    view.SetDefaultWidths(&widths);
    view.SetDefaultHeights(&widths);
    view.CornerMemoViews()[3]->Memo()->SetText(QStringLiteral("地区"));
    view.CellMemoViews()[7]->Font()->SetStyle(platform::fsItalic);
}

// Equal bytes after save, load and save show that nothing written gets lost in reading, but not
// that a field is written at all. The single values checked afterwards close that gap, each
// against what FillEveryField set.
TEST_F(CrossRecord, BothKindsReadBackByteForByteWithTheirTemplates)
{
    // Load and NewView are templates, so each kind wraps its own instantiation behind one
    // signature. A null bytes pointer asks for a new view, any other pointer for a view read from
    // those bytes.
    struct TKind {
        const char* name;
        std::function<TRMCrossView*(CrossRecord&, const QByteArray*)> make;
    };
    const TKind kinds[] = {
        {"script-fed",
         [](CrossRecord& t, const QByteArray* bytes) {
             return bytes ? t.Load<TRMCrossView>(*bytes) : t.NewView<TRMCrossView>();
         }},
        {"dataset-fed",
         [](CrossRecord& t, const QByteArray* bytes) {
             return bytes ? t.Load<TRMDBCrossView>(*bytes) : t.NewView<TRMDBCrossView>();
         }},
    };
    for (const TKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Drops the views and templates of the kind before, so both rounds start from an empty
        // page.
        page->Clear();
        TRMCrossView* view = kind.make(*this, nullptr);
        FillEveryField(*view);
        const QByteArray saved = Save(*view);
        TRMCrossView* loaded = kind.make(*this, &saved);
        EXPECT_EQ(Save(*loaded), saved);
        EXPECT_EQ(loaded->RowLevel(), 10);
        EXPECT_EQ(loaded->GetColumnSort(2), TRMCrossSortOrder::rmcsDescending);
        EXPECT_EQ(loaded->GetCellFunctions(5), TRMCrossCellFunction::rmcfCount);
        EXPECT_TRUE(loaded->DownThenAcross() && loaded->MergeCorner() && !loaded->RepeatHeaders());
        EXPECT_EQ(loaded->DataSetName(), QStringLiteral("订单"));
        EXPECT_EQ(loaded->DefaultWidth(0), RMFromPixels(12)) << "typed in pixels outside the designer";
        EXPECT_EQ(loaded->CellMemoViews().size(), size_t(1210));
        // Reading a text list as one text ends each line with a line break, hence the \r\n after a
        // caption that was set without one.
        EXPECT_EQ(loaded->CornerMemoViews()[3]->Memo()->Text(), QStringLiteral("地区\r\n"));
        // The class of a template has to survive too: corners come back as diagonal views, while
        // the cell checked next does not.
        for (TRMCustomMemoView* corner : loaded->CornerMemoViews())
            EXPECT_NE(dynamic_cast<TRMDiagonalView*>(corner), nullptr);
        EXPECT_EQ(dynamic_cast<TRMDiagonalView*>(loaded->CellMemoViews()[0]), nullptr);
        EXPECT_TRUE(loaded->CellMemoViews()[7]->Font()->Style() & platform::fsItalic);
        // A handler cannot travel in the bytes, so loading has to attach it again. Without it a
        // view read from a file would not pass a dragged edge on to its other templates.
        EXPECT_TRUE(loaded->CellMemoViews()[7]->OnDesignerChangeSize().Assigned());
        // Loading again leaves one set of templates.
        const int objects = page->Count();
        // This load goes into a view that already has its templates. Were they added to instead of
        // replaced, the page would grow by a whole set: 13 + 2 * 10 + 2 * 10 + 1210 + 110 = 1373
        // objects.
        platform::TMemoryStream again(saved);
        loaded->LoadFromStream(again);
        EXPECT_EQ(page->Count(), objects);
        EXPECT_EQ(Save(*loaded), saved);
    }
}

// The older record: the common record (its memo holding the definition),
// version 0 and the fields that are read past.
QByteArray OldRecord(TRMCrossView& donor, const QStringList& definition)
{
    // The definition stands in the memo line by line: dataset, row fields, column fields, cell
    // fields. The text and the left edge are set on the donor itself and stay there; using the
    // donor again replaces the definition.
    donor.Memo()->SetText(definition.join(QStringLiteral("\r\n")));
    donor.SetnmLeft(7000);
    platform::TMemoryStream stream;
    // The qualified call writes the common record alone and bypasses the cross-tab's own
    // SaveToStream, which would add the present format. The zero word that follows stands where
    // the version is read.
    donor.TRMReportView::SaveToStream(stream);
    RMWriteWord(stream, 0);
    // From here the values are arbitrary, but their order and widths matter: a reader that skipped
    // a wrong number of bytes would take the next field from the wrong place.
    RMWriteByte(stream, 1);
    RMWriteBoolean(stream, false);
    RMWriteByte(stream, 2);
    RMWriteInt32(stream, 3);
    RMWriteInt32(stream, 4);
    for (const char* text : {"a", "b", "c", "d"})
        RMWriteString(stream, QString::fromLatin1(text));
    platform::TStringList lines;
    lines.SetText(QStringLiteral("ignored"));
    RMWriteLongMemo(stream, lines);
    return stream.Bytes();
}

// A semicolon parts the levels, a plus after a row field asks for that level's total, and a plus
// after a cell field names its function in either letter case. So "Region+;City" gives two row
// levels with a total on the first, and "Amount+AVG;Qty;Price+max" gives three cell levels:
// average, the default sum, and maximum.
TEST_F(CrossRecord, TheOlderRecordGivesItsLevelsAndDropsItsHelperMemos)
{
    TRMCrossView donor;
    donor.SetName(QStringLiteral("Cross1"));
    const QByteArray bytes =
        OldRecord(donor, {QStringLiteral("A"), QStringLiteral("Region+;City"), QStringLiteral("Year"),
                          QStringLiteral("Amount+AVG;Qty;Price+max")});
    // Helper memos are ordinary page objects, tied to their cross-tab only by name: a fixed word
    // followed by the name of the view. The view loaded below is therefore called Cross1 as well.
    for (const char* helper : {"ColumnHeaderMemo", "ColumnTotalMemo", "GrandColumnTotalMemo", "RowHeaderMemo",
                               "CellMemo", "RowTotalMemo", "GrandRowTotalMemo", "ColHeaderMemo", "CrossHeaderMemo"}) {
        auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
        memo->SetName(QString::fromLatin1(helper) + QStringLiteral("Cross1"));
    }
    auto* kept = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
    // Begins with the same word as a helper and differs only in the suffix, so a match on the
    // beginning of the name would wrongly remove it.
    kept->SetName(QStringLiteral("CellMemoCross2"));
    TRMCrossView* view = Load(bytes, QStringLiteral("Cross1"));
    view->AfterLoad();

    EXPECT_TRUE(view->OldCross());
    EXPECT_EQ(view->DataSetName(), QStringLiteral("A"));
    EXPECT_EQ(view->RowFields()->Text(), QStringLiteral("Region\r\nCity\r\n"));
    EXPECT_EQ(view->ColumnFields()->Text(), QStringLiteral("Year\r\n"));
    EXPECT_EQ(view->CellFields()->Text(), QStringLiteral("Amount\r\nQty\r\nPrice\r\n"));
    EXPECT_TRUE(view->GetRowTotal(0));
    EXPECT_FALSE(view->GetRowTotal(1));
    EXPECT_EQ(view->GetRowSort(0), TRMCrossSortOrder::rmcsAscending);
    EXPECT_EQ(view->GetRowSort(1), TRMCrossSortOrder::rmcsAscending);
    EXPECT_EQ(view->GetColumnSort(0), TRMCrossSortOrder::rmcsAscending);
    EXPECT_EQ(view->GetCellFunctions(0), TRMCrossCellFunction::rmcfAvg);
    EXPECT_EQ(view->GetCellFunctions(1), TRMCrossCellFunction::rmcfSum) << "no function named keeps the default";
    EXPECT_EQ(view->GetCellFunctions(2), TRMCrossCellFunction::rmcfMax);
    EXPECT_TRUE(view->RepeatHeaders());
    // The donor stored 7000, so the 0 shows that the left edge of an older record is not kept. The
    // memo is empty because its lines have become levels and fields.
    EXPECT_EQ(view->nmLeft(), 0);
    EXPECT_EQ(view->Memo()->Count(), 0);
    // Two row levels, one column level and three cell levels: (2 + 1) * (1 + 1) * 3 = 18.
    EXPECT_EQ(view->CellMemoViews().size(), size_t(3 * 3 * 2));
    // The view, its templates and the other cross-tab's memo are left.
    EXPECT_EQ(page->IndexOf(QStringLiteral("CellMemoCross1")), -1);
    EXPECT_EQ(page->IndexOf(QStringLiteral("CrossHeaderMemoCross1")), -1);
    EXPECT_GE(page->IndexOf(QStringLiteral("CellMemoCross2")), 0);

    // Fewer than four lines: no levels.
    TRMCrossView* empty = Load(OldRecord(donor, {QStringLiteral("A"), QStringLiteral("Region")}));
    EXPECT_EQ(empty->RowLevel() + empty->ColumnLevel() + empty->CellLevel(), 0);
}

// The offset of the first template count in a saved record: the templates'
// records and their kind bytes and counts are at the end.
qint64 FirstTemplateCount(TRMCrossView& view, qint64 size)
{
    // Works backwards from the end, so nothing about the fields in front has to be known. Each
    // list takes four bytes for its count, and each template one kind byte plus its record, whose
    // length is found by saving it alone. The view must not change between saving the whole record
    // and this call, or the lengths no longer agree.
    qint64 tail = 0;
    for (const auto* list : {&view.CornerMemoViews(), &view.ColumnMemoViews(), &view.ColumnTotalMemoViews(),
                             &view.RowMemoViews(), &view.RowTotalMemoViews(), &view.CellMemoViews(),
                             &view.CellHeaderMemoViews()}) {
        tail += 4;
        for (TRMCustomMemoView* memo : *list) {
            platform::TMemoryStream one;
            memo->SaveToStream(one);
            tail += 1 + one.Size();
        }
    }
    return size - tail;
}

// Each patched case damages one place of a good record and leaves the rest alone, so a refusal can
// be traced to that place.
TEST_F(CrossRecord, RecordsThatLieAreRefusedOrReadWithTheirDefaults)
{
    TRMCrossView* source = NewView();
    source->SetRowLevel(1);
    source->SetColumnLevel(1);
    source->SetCellLevel(1);
    const QByteArray saved = Save(*source);
    platform::TMemoryStream base;
    source->TRMReportView::SaveToStream(base);
    // After the common record: version, 13 flags, the empty dataset name.
    const qint64 levels = base.Size() + 2 + 13 + 2;
    // The three levels are four-byte numbers in the order row, column, cell. The cell level
    // therefore stands at levels + 8 and the row sorts begin at levels + 12.
    const qint64 firstRowSort = levels + 12;
    const qint64 counts = FirstTemplateCount(*source, saved.size());
    // Works on a copy and overwrites exactly as many bytes as it puts in, so the length of the
    // record and the offsets behind the patch stay valid.
    const auto patched = [&](qint64 at, const QByteArray& with) {
        QByteArray bytes = saved;
        bytes.replace(at, with.size(), with);
        return bytes;
    };
    // The byte order is fixed instead of taken from the machine: 11 becomes 0b 00 00 00.
    const auto int32 = [](qint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    struct TCase {
        const char* name;
        QByteArray bytes;
        const char* refusal;
    };
    // The number at counts is the length of the corner list, and four bytes further stands the
    // kind byte of its first template. The shortened record names no text, so there only the type
    // of the exception is checked.
    const TCase refused[] = {
        {"eleven row levels", patched(levels, int32(11)), "RowLevel 为 11"},
        {"minus one cell levels", patched(levels + 8, int32(-1)), "CellLevel 为 -1"},
        {"a million templates", patched(counts, int32(1000000)), "模板数 1000000"},
        {"a template of kind 7", patched(counts + 4, QByteArray(1, '\x07')), "模板种类 7"},
        {"cut short", saved.left(saved.size() - 10), nullptr},
    };
    const int objects = page->Count();
    for (const TCase& c : refused) {
        SCOPED_TRACE(c.name);
        TRMCrossView* view = NewView(QStringLiteral("Hostile"));
        platform::TMemoryStream stream(c.bytes);
        // Only EReadError is caught. Any other exception leaves the test body and fails the test,
        // so the kind of failure is checked in every case.
        try {
            view->LoadFromStream(stream);
            ADD_FAILURE() << "read";
        } catch (const platform::EReadError& e) {
            if (c.refusal != nullptr) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.refusal))) << e.what();
            }
        }
        EXPECT_EQ(page->Count(), objects + 1) << "the refused record's templates are gone, the view is last";
        // Restores the page, so that objects + 1 is the right count for the next case too.
        page->DeleteObj(view);
    }

    // The list of load errors belongs to the report, which the refused loads shared, so it is
    // emptied to let the size of 1 speak for the next load alone. A sort byte of 9 does not stop
    // the load, as a bad level or count does: the field takes its default and an entry names it.
    report->ClearLoadErrors();
    TRMCrossView* defaulted = Load(patched(firstRowSort, QByteArray(1, '\x09')));
    EXPECT_EQ(defaulted->GetRowSort(0), TRMCrossSortOrder::rmcsGrouping);
    ASSERT_EQ(report->LoadErrors().size(), 1);
    EXPECT_TRUE(report->LoadErrors()[0].contains(QStringLiteral("RowSort"))) << report->LoadErrors()[0].toStdString();
}

// Hiding the title and the totals leaves the smallest sample: corner, one column header, one row
// header and one cell. Sizes are set by hand with automatic sizing off, and they agree along
// shared edges: column header and cell are both 30000 wide, row header and cell both 7000 high.
class CrossDesign : public CrossRecord {
protected:
    CrossDesign()
    {
        view = NewView();
        view->SetRowLevel(1);
        view->SetColumnLevel(1);
        view->SetCellLevel(1);
        view->SetAutoSize(false);
        view->SetShowTitle(false);
        view->SetShowColumnTotal(false);
        view->SetShowRowTotal(false);
        for (TRMCustomMemoView* memo : view->CornerMemoViews())
            Size(memo, 20000, 5000);
        Size(view->ColumnMemoViews()[0], 30000, 6000);
        Size(view->RowMemoViews()[0], 20000, 7000);
        Size(view->CellMemoViews()[0], 30000, 7000);
    }

    static void Size(TRMCustomMemoView* memo, qint32 width, qint32 height)
    {
        memo->SetnmWidth(width);
        memo->SetnmHeight(height);
    }

    TRMCrossView* view = nullptr;
};

TEST_F(CrossDesign, ThePictureSizesTheViewToItsSampleAndKeepsItsPlace)
{
    view->SetnmLeft(10000);
    view->SetnmTop(20000);
    platform::TBitmap bitmap;
    bitmap.SetSize(400, 400);
    // Draw gives the view its size. The DrawCross call after it has no canvas to paint on and
    // serves to return the sample's extent in pixels.
    view->Draw(bitmap.Canvas());
    const platform::TPoint extent = view->DrawCross(nullptr, 0, 0);
    // The sample's cell is its bottom-right corner.
    const TRMCustomMemoView* cell = view->CellMemoViews()[0];
    // The edge is added up in 64 bits before it is converted. With a row header 20000 wide and a
    // cell of 30000, it lies at 50000 units.
    EXPECT_EQ(extent.X, RMRound(RMToPixels(qint64(cell->nmLeft()) + cell->nmWidth())));
    EXPECT_EQ(extent.Y, RMRound(RMToPixels(qint64(cell->nmTop()) + cell->nmHeight())));
    EXPECT_EQ(cell->nmLeft(), view->RowMemoViews()[0]->nmWidth());
    // The view is 40 pixels larger than its sample in both directions.
    EXPECT_EQ(view->spWidth(), extent.X + 40);
    EXPECT_EQ(view->spHeight(), extent.Y + 40);
    EXPECT_EQ(view->nmLeft(), 10000);
    EXPECT_EQ(view->nmTop(), 20000);
    EXPECT_EQ(view->CellMemoViews()[0]->Memo()->Text(), QStringLiteral("0\r\n")) << "the sample cell";
    EXPECT_EQ(view->ColumnMemoViews()[0]->Memo()->Text(), QString()) << "a header keeps its own text";
}

// The picture is the template memos over the sample: reviewed goldens of
// one level each, two levels each with the cell captions down the rows and
// across the columns, and the corner merged.
TEST_F(CrossRecord, ThePictureMatchesItsGoldens)
{
    struct TCase {
        const char* golden;
        int levels;
        bool plainCells, mergeCorner;
    };
    const TCase cases[] = {
        {"cross_picture_1x1x1", 1, false, false},
        {"cross_picture_2x2x2", 2, false, false},
        {"cross_picture_2x2x2_plain", 2, true, false},
        {"cross_picture_merged_corner", 2, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.golden);
        page->Clear();
        TRMCrossView* view = NewView();
        view->SetRowLevel(c.levels);
        view->SetColumnLevel(c.levels);
        view->SetCellLevel(c.levels);
        view->SetPlainCells(c.plainCells);
        view->SetMergeCorner(c.mergeCorner);
        view->SetnmLeft(RMFromPixels(10));
        view->SetnmTop(RMFromPixels(10));
        platform::TBitmap bitmap;
        bitmap.SetSize(720, 260);
        // Painted white first, so that the background in the compared picture is defined wherever
        // the view draws nothing.
        bitmap.Canvas()->Brush()->SetColor(platform::clWhite);
        bitmap.Canvas()->FillRect({0, 0, 720, 260});
        view->Draw(bitmap.Canvas());
        EXPECT_TRUE(testsupport::MatchesGolden(bitmap.ToImage(),
                                               QStringLiteral("zivurozuzidev/objects/") + QLatin1String(c.golden)));
    }
}

// The handler is called with the dragged memo, a flag for the edge (0 right, 1 bottom) and the
// distance in pixels. It has to change the neighbour that shares the edge and leave the dragged
// memo alone, or the drag would count twice there.
TEST_F(CrossDesign, DraggingAnEdgeMovesTheSameEdgeOfTheOtherTemplates)
{
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        // Lays the sample out without painting. The second round starts from the sizes the first
        // one left, so they are read again only after this call.
        view->DrawCross(nullptr, 0, 0);
        TRMCustomMemoView* cell = view->CellMemoViews()[0];
        TRMCustomMemoView* column = view->ColumnMemoViews()[0];
        TRMCustomMemoView* row = view->RowMemoViews()[0];
        const qint32 before[] = {cell->nmWidth(), cell->nmHeight(), column->nmWidth(), column->nmHeight(),
                                 row->nmWidth(), row->nmHeight()};
        std::vector<Variant> args{Variant::FromObject(cell), Variant(flag), Variant(10.0)};
        cell->OnDesignerChangeSize().Invoke(args);
        const qint32 by = RMFromPixels(10);
        // The cell's right edge is the column header's, its bottom edge the
        // row header's; the designer resizes the cell itself.
        const qint32 expected[] = {before[0], before[1], before[2] + (flag == 0 ? by : 0), before[3],
                                   before[4], before[5] + (flag == 1 ? by : 0)};
        const qint32 after[] = {cell->nmWidth(), cell->nmHeight(), column->nmWidth(), column->nmHeight(),
                                row->nmWidth(), row->nmHeight()};
        // One unit of slack allows for rounding between pixels and report units.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(after[i], expected[i], 1) << i;
    }
}

// Scripts feed the plain cross-tab through AddValue, each argument an array
// (12 is the element type Variant)
// of any length; a grid of values is refused.
TEST_F(CrossRecord, ScriptsFeedTheCrossTabWithArraysOfAnyLength)
{
    // The adapters and object classes are started before a script is loaded, and stopped in the
    // opposite order at the end.
    zsLibraryAdaptersStartup();
    RMObjectsStartup();
    TRMCrossView* view = NewView();
    view->SetRowLevel(2);
    view->SetColumnLevel(1);
    view->SetCellLevel(1);
    // The matrix stays open over all the scripts below. EndMatrix is not called, so the counts
    // hold data rows and columns without totals.
    view->BeginMatrix();
    // Wraps the body in a unit, loads it into the engine anew and calls its function Test. Scripts
    // reach the view by its object name, Cross1. An error raised in AddValue comes out of
    // CallFunction, which the two refusals below rely on.
    const auto run = [&](const QString& body) {
        platform::TStringList lines;
        lines.SetText(QStringLiteral("unit Report;\nfunction Test: Variant;\nvar a, g: Variant; i: Integer;\nbegin\n") + body +
                      QStringLiteral("\n  Result := 0;\nend;\nend."));
        report->Script()->Assign(&lines);
        report->LoadScriptEngine();
        report->ScriptEngine()->CallFunction(QStringLiteral("Test"));
    };
    // The first two calls meet in one cell, 10 + 5.5 = 15.5. In the third, only as many values
    // count as there are levels: West and Cy for the rows, and a[0] = 0 as both column key and
    // cell value, while the other 39 elements are ignored.
    run(QStringLiteral("  Cross1.AddValue(['East', 'Ann'], ['2021'], [10]);\n"
                       "  Cross1.AddValue(['East', 'Ann'], ['2021'], [5.5]);\n"
                       "  a := VarArrayCreate([0, 39], 12);\n"
                       "  for i := 0 to 39 do a[i] := i;\n"
                       "  Cross1.AddValue(['West', 'Cy', 'past the levels'], a, a);"));
    ASSERT_EQ(view->RowCount(), 2);
    ASSERT_EQ(view->ColumnCount(), 2);
    // Columns in grouping order: 2021 then 0; rows East/Ann then West/Cy.
    EXPECT_EQ(view->GetValue(0, 0, 0), Variant(15.5));
    EXPECT_EQ(view->GetValue(1, 1, 0), Variant(0));
    EXPECT_EQ(platform::VarToStr(view->Columns()->Items(1).Value[0]), QStringLiteral("0"));

    try {
        run(QStringLiteral("  g := VarArrayCreate([0, 1, 0, 1], 12);\n  Cross1.AddValue(g, ['2021'], [1]);"));
        ADD_FAILURE() << "a grid was taken";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Sorry, for one-dimensional arrays only")))
            << e.what();
    }
    // One row value for two row levels. Surplus values are ignored, but missing ones are refused.
    try {
        run(QStringLiteral("  Cross1.AddValue(['East'], ['2021'], [1]);"));
        ADD_FAILURE() << "a short array was taken";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("交叉表的行、列或单元格值少于其级数")))
            << e.what();
    }
    EXPECT_EQ(view->RowCount(), 2) << "refused calls add nothing";
    RMObjectsShutdown();
    zsLibraryAdaptersShutdown();
}

// Both kinds stand in the palette with pictures of their own, which the
// editor's class opens.
TEST(CrossPalette, StartUpPutsBothKindsInThePaletteWithTheirPictures)
{
    RMObjectsStartup();
    struct TRow {
        const char* className;
        const char* bitmap;
        int hint;
    } const rows[] = {{"TRMCrossView", "RM_CrossObject", 47480}, {"TRMDBCrossView", "RM_DBCrossObject", 47479}};
    // Begins with the empty mark, so an entry that fell back to it would be noticed. Each picture
    // is compared before it joins the list, which also sets the second kind against the first.
    std::vector<QImage> pictures{RMLoadBitmapResource(QStringLiteral("RM_EMPTY"))->ToImage()};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.className);
        const TRMViewClass* found = RMFindAddInClass(QString::fromLatin1(row.className));
        ASSERT_NE(found, nullptr);
        const TRMAddInObjectInfo* entry = nullptr;
        // Stops at the first entry of the class; the pointer stays null if there is none.
        for (int i = 0; i < RMAddInObjectCount() && entry == nullptr; ++i)
            if (RMAddInObjectItem(i)->ClassRef == found)
                entry = RMAddInObjectItem(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->ButtonBmpRes, QString::fromLatin1(row.bitmap));
        EXPECT_EQ(entry->ButtonHint, row.hint);
        EXPECT_EQ(entry->EditorFormClass, QStringLiteral("TRMCrossForm"));
        const QImage picture = RMLoadBitmapResource(entry->ButtonBmpRes)->ToImage();
        EXPECT_EQ(picture.size(), QSize(16, 16));
        for (const QImage& other : pictures)
            EXPECT_NE(picture, other) << "a picture of its own, not the empty mark";
        pictures.push_back(picture);
    }
    RMObjectsShutdown();
}

} // namespace
