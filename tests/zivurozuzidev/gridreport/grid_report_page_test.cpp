/*
 * Checks grid pages and grid reports by running them and comparing bytes, positions and printed
 * texts. Small helpers save a page or report into a memory stream, place named objects on a page
 * and look them up again. The tests then edit the grid, convert it with PrepareObjects or build
 * the whole report with PrepareReport. Cell views get their names from CreateViewsName before a
 * conversion, because the converted objects are found again under those names. Saved bytes serve
 * as the measure of state: equal bytes before and after a build or a refused load mean that the
 * definition did not change.
 */
#include "grid_fixture.h"

#include "expect_raises.h"
#include "platform/runtime/object.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include <QHash>
#include <gtest/gtest.h>

// The grid page: its record, the row bands it keeps in step with the grid,
// the objects it shows and finds, its conversion into bands and objects
// before a build, and the grid report that saves and builds it.
namespace {

using namespace gridtest;
using platform::Variant;
using testsupport::ExpectRaises;

// The 20 bytes of a font as a text block stores it. The same bytes open the four text blocks of a
// new page's record.
const char* FontRecord = "0400ffff8b5b534f f3ffffff 0000 00000000 8600";

// The qualified call bypasses virtual dispatch, so the stream gets just the part of the record
// that the base page writes. Tests append the grid page's own fields to it by hand.
QByteArray BaseRecord(TRMGridReportPage& page)
{
    platform::TMemoryStream stream;
    page.TRMReportPage::SaveToStream(stream);
    return stream.Bytes();
}

QByteArray PageRecord(TRMCustomPage& page)
{
    platform::TMemoryStream stream;
    page.SaveToStream(stream);
    return stream.Bytes();
}

QByteArray ReportBytes(TRMReport& report)
{
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

// The page takes over the view, and the returned pointer is good until the page deletes the
// object. NeedCreateName is cleared before AddObject so that no generated name comes between, and
// the caller's name is set once the object is on the page. The cast relies on AddObject handing
// back the object it was given.
template <class T>
T* Add(TRMCustomPage* page, const QString& name, std::unique_ptr<T> view)
{
    view->NeedCreateName = false;
    auto* placed = static_cast<T*>(page->AddObject(std::move(view)));
    placed->SetName(name);
    return placed;
}

TRMView* AddBand(TRMCustomPage* page, const QString& name, TRMBandType kind)
{
    return Add(page, name, RMCreateBand(kind));
}

// Searches the page's own objects with the base class's method. The grid page's FindObject also
// finds views inside cells, and after a conversion a cell's view and the object made from it share
// a name, so the virtual call could return the wrong one.
TRMView* ViewNamed(TRMCustomPage* page, const QString& name)
{
    return dynamic_cast<TRMView*>(page->TRMCustomPage::FindObject(name));
}

QString Bounds(const TRMView* view)
{
    return QStringLiteral("%1,%2 %3x%4").arg(view->spLeft()).arg(view->spTop()).arg(view->spWidth()).arg(view->spHeight());
}

TEST(GridReportPage, ANewPageWritesVersionThreeWithEveryFieldAtItsDefault)
{
    GridReport fixture;
    // The grid's end positions are those of the page's stream.
    platform::TMemoryStream prefix;
    // The base record and the version word go in before the grid is saved, so that the grid starts
    // at the same position as in the real record. Saved into an empty stream, its end positions
    // would differ and the comparison would fail.
    prefix.WriteBuffer(BaseRecord(*fixture.page) + Hex("0300"));
    fixture.Grid().SaveToStream(prefix);
    QByteArray expected = prefix.Bytes();
    // These ten bytes follow the grid in a version 0 record as well. What comes after them belongs
    // to the newer version: one byte, two blocks of 32 bytes, one of 24, one of 32 and two
    // switches, 123 bytes together.
    expected += Hex("0000 0000 0000 0000 0000");
    expected += Hex("00");
    for (int block = 0; block < 2; ++block)
        expected += Hex(FontRecord) + Hex("00000000 00000000 00000000");
    expected += Hex(FontRecord) + Hex("00000000");
    expected += Hex(FontRecord) + Hex("00000000 00000000 00000000");
    expected += Hex("01 01");
    const QByteArray actual = PageRecord(*fixture.page);
    // The size is compared first, then the tail as readable hex, then the whole. The fields after
    // the grid take 133 bytes, so the last 220 also show the final 87 bytes of the grid when
    // something differs.
    EXPECT_EQ(actual.size(), expected.size());
    // The text blocks and switches after the grid.
    EXPECT_EQ(actual.right(220).toHex(' '), expected.right(220).toHex(' '));
    EXPECT_TRUE(actual == expected);
}

TEST(GridReportPage, AVersionZeroRecordHasNoTextBlocksAndKeepsUnusedBands)
{
    GridReport fixture;
    // The grid is saved alone, starting at position 0, and then placed behind the base record. Its
    // end positions are therefore off by the length of what precedes it, and the load has to allow
    // for that shift.
    const QByteArray record = BaseRecord(*fixture.page) + Hex("0000") + GridBytes(fixture.Grid()) +
                              Hex("0000 0000 0000 0000 0000");
    TRMGridReportPage& page = *fixture.page;
    // Both switches are turned on before loading, so the false values found afterwards must come
    // from the load and not from the page's earlier state.
    page.SetUseHeaderFooter(true);
    page.SetAutoDeleteNoUseBand(true);
    platform::TMemoryStream stream;
    stream.WriteBuffer(record);
    stream.SetPosition(0);
    page.LoadFromStream(stream);
    // The reader must stop exactly at the end of the old record. Trying to read text blocks that
    // version 0 lacks would run past it, or into whatever follows in a larger file.
    EXPECT_EQ(stream.Position(), record.size());
    EXPECT_FALSE(page.UseHeaderFooter());
    EXPECT_FALSE(page.AutoDeleteNoUseBand());
    EXPECT_TRUE(page.AutoCreateName());
    EXPECT_EQ(page.RowBandCount(), 6);
}

TEST(GridReportPage, RowBandsFollowRowEditsAndFreedBandsLeaveEmptyEntries)
{
    GridReport fixture;
    TRMGridReportPage& page = *fixture.page;
    TRMView* band = AddBand(&page, QStringLiteral("MasterData1"), TRMBandType::rmbtMasterData);
    page.SetRowBandView(2, band);
    // The inserted row takes the band of the row it pushes down, so a band on row 2 then holds
    // rows 2 and 3. Deleting row 3 moves the bandless row below into its place, which is why entry
    // 3 reads null afterwards.
    page.Grid()->InsertRow(2, true);
    EXPECT_EQ(page.RowBandCount(), 7);
    EXPECT_EQ(page.GetRowBandView(2), band);
    EXPECT_EQ(page.GetRowBandView(3), band);
    page.Grid()->DeleteRow(3, true);
    EXPECT_EQ(page.RowBandCount(), 6);
    EXPECT_EQ(page.GetRowBandView(3), nullptr);
    page.Grid()->SetRowCount(8);
    EXPECT_EQ(page.RowBandCount(), 8);
    // With eight rows the valid indexes are 0 to 7, so 8 is the first one past the end. Reading
    // and writing raise the same error.
    ExpectRaises<ERMInvalidGridOperation>([&] { page.GetRowBandView(8); }, "Grid index out of range");
    ExpectRaises<ERMInvalidGridOperation>([&] { page.SetRowBandView(-1, band); }, "Grid index out of range");
    // Deleting the band from the page must also clear the row entry that points to it. Otherwise
    // row 2 would keep a dangling pointer.
    page.Delete(page.IndexOf(QStringLiteral("MasterData1")));
    EXPECT_EQ(page.GetRowBandView(2), nullptr);
}

TEST(GridReportPage, TurningHeaderAndFooterOnFreesTheirRowBandsOnce)
{
    GridReport fixture;
    TRMGridReportPage& page = *fixture.page;
    TRMView* header = AddBand(&page, QStringLiteral("PageHeader1"), TRMBandType::rmbtPageHeader);
    TRMView* data = AddBand(&page, QStringLiteral("MasterData1"), TRMBandType::rmbtMasterData);
    page.SetRowBandView(1, header);
    // Two rows share the one header band. Freeing a band per row would delete it twice, so its
    // other entries have to be cleared when it goes. The data band is neither header nor footer
    // and stays as the single object left.
    page.SetRowBandView(2, header);
    page.SetRowBandView(3, data);
    page.SetUseHeaderFooter(true);
    EXPECT_EQ(page.Count(), 1);
    EXPECT_EQ(page.GetRowBandView(1), nullptr);
    EXPECT_EQ(page.GetRowBandView(2), nullptr);
    EXPECT_EQ(page.GetRowBandView(3), data);
}

TEST(GridReportPage, CellObjectsAreFoundListedAndNamedWithThePagesOwn)
{
    GridReport fixture;
    TRMGridReportPage& page = *fixture.page;
    TRMGridEx& grid = *page.Grid();
    grid.SetColCount(3);
    grid.SetRowCount(3);
    // Columns and rows start at 1 for cells with content, so a 3 by 3 grid has four of them.
    // Merging (1,1) with (2,1) leaves three views to be named and listed.
    grid.MergeCell(1, 1, 2, 1);
    // A band takes the name Memo1 so that cell naming has to skip it. The cells then get Memo2 to
    // Memo4, which keeps names unique across the page's objects and its cells.
    AddBand(&page, QStringLiteral("Memo1"), TRMBandType::rmbtMasterData);
    grid.CreateViewsName();
    EXPECT_EQ(grid.Cells(1, 1)->View()->Name(), QStringLiteral("Memo2"));
    EXPECT_EQ(page.FindObject(QStringLiteral("mEmO3")), grid.Cells(1, 2)->View());
    EXPECT_EQ(page.FindObject(QStringLiteral("Memo1")), page.Objects(0));
    EXPECT_EQ(page.FindObject(QString()), nullptr);
    std::vector<TRMCustomView*> expected{page.Objects(0), grid.Cells(1, 1)->View(), grid.Cells(1, 2)->View(),
                                         grid.Cells(2, 2)->View()};
    EXPECT_EQ(page.PageObjects(), expected);
    QStringList names;
    page.GetObjectNames(names, true);
    // Names come back in upper case: first the page's own objects, then the page itself, then the
    // cell views.
    EXPECT_EQ(names, QStringList({"MEMO1", page.Name().toUpper(), "MEMO2", "MEMO3", "MEMO4"}));
}

// --- the conversion -------------------------------------------------------------

class Conversion : public ::testing::Test {
protected:
    // Gives three by three cells with content, nine in all. The views are named here because
    // CellView searches by name and would find nothing for unnamed ones.
    Conversion()
    {
        grid.SetColCount(4);
        grid.SetRowCount(4);
        Letter(grid);
        grid.CreateViewsName();
    }
    // Gives the page object made from a cell, not the view inside the cell. It is null until
    // PrepareObjects has run. For a merged range, ask with its top-left cell.
    TRMView* CellView(int col, int row) const { return ViewNamed(page, grid.Cells(col, row)->View()->Name()); }

    // The order of these members matters: page and grid are initialised from fixture, so fixture
    // has to be declared before them.
    GridReport fixture;
    TRMGridReportPage* page = fixture.page;
    TRMGridEx& grid = fixture.Grid();
};

TEST_F(Conversion, RowsAndColumnsTakeTheirSizesAndAPixelOfGridLine)
{
    // Row 2 becomes 30 + 1 = 31 pixels high and row 1 stays at 25, so the band over both is 56
    // high. Columns are 64 + 1 = 65 wide. The range from (2,2) to (3,3) therefore starts at 65,25
    // and measures 65 + 65 = 130 by 31 + 25 = 56.
    grid.SetRowHeights(2, 30);
    grid.MergeCell(2, 2, 3, 3);
    TRMView* band = AddBand(page, QStringLiteral("MasterData1"), TRMBandType::rmbtMasterData);
    page->SetRowBandView(1, band);
    page->SetRowBandView(2, band);
    // A cell filled with the grid's own colour turns into an object without fill, while a
    // different colour is carried over. The two cells cover both cases.
    grid.Cells(1, 1)->SetFillColor(grid.Color());
    grid.Cells(1, 2)->SetFillColor(platform::clRed);
    page->PrepareObjects();
    EXPECT_EQ(band->spTop(), 0);
    EXPECT_EQ(band->spHeight(), 56);
    EXPECT_EQ(Bounds(CellView(1, 1)), QStringLiteral("0,0 65x25"));
    EXPECT_EQ(Bounds(CellView(1, 2)), QStringLiteral("0,25 65x31"));
    EXPECT_EQ(Bounds(CellView(2, 2)), QStringLiteral("65,25 130x56"));
    EXPECT_EQ(CellView(2, 2)->Memo()->Text().trimmed(), QStringLiteral("B2"));
    EXPECT_EQ(CellView(1, 1)->FillColor(), platform::clNone);
    EXPECT_EQ(CellView(1, 2)->FillColor(), platform::clRed);
    EXPECT_EQ(static_cast<TRMMemoView*>(CellView(1, 2))->HAlign(), TRMHAlign::rmhCenter);
    // Every top-left cell gives an object, and the band; no more.
    EXPECT_EQ(page->Count(), 1 + 6);
}

TEST_F(Conversion, BandsNoRowUsesGoOnlyWhenAskedTo)
{
    for (const bool drop : {true, false}) {
        SCOPED_TRACE(drop);
        // A new report is made for each setting, because PrepareObjects changes the page it runs
        // on and could affect the second pass.
        GridReport other;
        AddBand(other.page, QStringLiteral("Unused"), TRMBandType::rmbtMasterData)->SetspTop(40);
        other.page->SetAutoDeleteNoUseBand(drop);
        other.page->PrepareObjects();
        // The band is looked up by name again, since the pointer from AddBand would dangle once
        // the conversion has deleted it. A band that is kept stays at its top of 40, as no row
        // places it.
        TRMView* unused = ViewNamed(other.page, QStringLiteral("Unused"));
        EXPECT_EQ(unused == nullptr, drop);
        if (!drop) {
            EXPECT_EQ(unused->spTop(), 40);
        }
    }
}

TEST_F(Conversion, TextBlocksBecomeHeaderAndFooterBandsAboveTheRows)
{
    const int width =
        page->PrinterInfo.ScreenPageWidth - page->spMargin(pmLeft) - page->spMargin(pmRight);
    TRMView* band = AddBand(page, QStringLiteral("MasterData1"), TRMBandType::rmbtMasterData);
    page->SetRowBandView(1, band);
    page->SetUseHeaderFooter(true);
    page->PageCaptionMsg()->TitleMemo()->SetText(QStringLiteral("月报"));
    page->PageFooterMsg()->CenterMemo()->SetText(QStringLiteral("第 [PAGE#] 页"));
    page->PrepareObjects();
    std::vector<TRMView*> headers;
    std::vector<TRMView*> memos;
    TRMView* footer = nullptr;
    // The new bands have generated names, so they are recognised by their kind, and the two memos
    // by a piece of their text.
    for (int i = 0; i < page->Count(); ++i) {
        auto* view = dynamic_cast<TRMView*>(page->Objects(i));
        if (auto* b = dynamic_cast<TRMCustomBandView*>(view); b != nullptr && b->BandType() == TRMBandType::rmbtPageHeader)
            headers.push_back(view);
        if (auto* b = dynamic_cast<TRMCustomBandView*>(view); b != nullptr && b->BandType() == TRMBandType::rmbtPageFooter)
            footer = view;
        if (view->Memo()->Text().contains(QStringLiteral("月报")) || view->Memo()->Text().contains(QStringLiteral("PAGE#")))
            memos.push_back(view);
    }
    ASSERT_EQ(headers.size(), 1u);
    ASSERT_NE(footer, nullptr);
    ASSERT_EQ(memos.size(), 2u);
    // The height depends on the font, so it is read from the header band and the other positions
    // are derived from it. The bands stack without gaps: with a header of 20 and a footer of 16,
    // the first row would start at 36.
    const int titleHeight = headers[0]->spHeight();
    EXPECT_GT(titleHeight, 10);
    EXPECT_EQ(headers[0]->spTop(), 0);
    EXPECT_FALSE(headers[0]->Name().isEmpty());
    EXPECT_EQ(Bounds(memos[0]), QStringLiteral("0,0 %1x%2").arg(width).arg(titleHeight));
    EXPECT_EQ(footer->spTop(), titleHeight);
    // Only centre lines: the centre part spans the whole width.
    EXPECT_EQ(memos[1]->spLeft(), 0);
    EXPECT_EQ(memos[1]->spWidth(), width);
    EXPECT_EQ(memos[1]->spTop(), titleHeight);
    EXPECT_EQ(band->spTop(), titleHeight + footer->spHeight());
    EXPECT_EQ(CellView(1, 1)->spTop(), band->spTop());
}

TEST_F(Conversion, EmptyTextBlocksMakeNoBands)
{
    TRMView* band = AddBand(page, QStringLiteral("MasterData1"), TRMBandType::rmbtMasterData);
    page->SetRowBandView(1, band);
    page->SetUseHeaderFooter(true);
    page->PrepareObjects();
    // Without text there is no header or footer to push the rows down, even though the switch is
    // on. The page holds just the row band and the nine cell objects.
    EXPECT_EQ(band->spTop(), 0);
    EXPECT_EQ(page->Count(), 1 + 9);
}

// --- the grid report ----------------------------------------------------------

// A dataset "DS" of three rows with a name and a quantity.
TRMUserDataset* Rows(platform::TComponent* owner)
{
    // The dataset belongs to the given owner, so callers use the returned pointer without deleting
    // it.
    auto* dataset = new TRMUserDataset(owner);
    dataset->SetName(QStringLiteral("DS"));
    dataset->SetAliasName(QStringLiteral("DS"));
    dataset->FieldList().Add(QStringLiteral("name"));
    dataset->FieldList().Add(QStringLiteral("qty"));
    // Static, because the handlers below read the list long after this function has returned.
    static const QStringList names = {QStringLiteral("苹果"), QStringLiteral("梨"), QStringLiteral("桃")};
    // Records count from 0, so numbers 0, 1 and 2 hold data and 3 is the end.
    dataset->OnCheckEOF = [](TRMDataset& sender, bool& eof) { eof = sender.RecordNo() >= 3; };
    // Serves both handlers, so value and display text agree. The range check comes before the list
    // is indexed and yields Null outside the three records. A field other than "name" gives the
    // record number plus one, hence quantities 1 to 3.
    const auto value = [](const TRMDataset& sender, const QString& field) {
        const int row = sender.RecordNo();
        if (row < 0 || row >= 3)
            return Variant::Null();
        return field.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0 ? Variant(names[row])
                                                                               : Variant(row + 1);
    };
    dataset->OnGetFieldValue = [value](TRMDataset& sender, const QString& field, Variant& result) {
        result = value(sender, field);
    };
    dataset->OnGetFieldDisplayText = [value](TRMDataset& sender, const QString& field, QString& text) {
        text = platform::VarToStr(value(sender, field));
    };
    return dataset;
}

// The texts of each prepared page's objects, a page per entry.
QStringList Built(TRMReport& report)
{
    QStringList pages;
    for (int p = 0; p < report.EndPages()->Count(); ++p) {
        TRMEndPage* page = report.EndPages()->Pages(p);
        page->StreamToObjects(&report, false);
        QStringList texts;
        // A prepared page whose objects could not be made skips the loop and still adds an empty
        // entry, so the result keeps one entry per page.
        for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i)
            if (const platform::TStrings* memo = page->Page()->Objects(i)->Memo(); memo != nullptr)
                if (const QString text = memo->Text().trimmed(); !text.isEmpty())
                    texts << text;
        // The texts have been copied into strings by now, so nothing here still refers to the
        // page's objects.
        page->RemoveCachePage();
        pages << texts.join(QLatin1Char(' '));
    }
    return pages;
}

class GridReportBuild : public ::testing::Test {
protected:
    GridReportBuild()
    {
        // Scripts and the event handler address the page as Page1, so this name has to match
        // theirs.
        fixture.page->SetName(QStringLiteral("Page1"));
        Rows(&owner);
        report.SetShowProgress(false);
        report.SetShowErrorMsg(false);
        grid.SetColCount(3);
        grid.SetRowCount(3);
        grid.Cells(1, 1)->SetText(QStringLiteral("名称"));
        grid.Cells(2, 1)->SetText(QStringLiteral("数量"));
        grid.Cells(1, 2)->SetText(QStringLiteral("[DS.\"name\"]"));
        grid.Cells(2, 2)->SetText(QStringLiteral("[DS.\"qty\"]"));
        grid.CreateViewsName();
        auto* title = static_cast<TRMCustomBandView*>(
            AddBand(fixture.page, QStringLiteral("Title1"), TRMBandType::rmbtReportTitle));
        auto* data = static_cast<TRMBandMasterData*>(
            AddBand(fixture.page, QStringLiteral("MasterData1"), TRMBandType::rmbtMasterData));
        data->SetDataSetName(QStringLiteral("DS"));
        // Row 1 hangs on the title band and prints once. Row 2 hangs on the data band and prints
        // again for each record of DS.
        fixture.page->SetRowBandView(1, title);
        fixture.page->SetRowBandView(2, data);
    }

    // Declared before the report so that it is destroyed after it. The dataset it owns thus
    // outlives the report that reads from it.
    platform::TComponent owner{nullptr};
    GridReport fixture;
    TRMGridReport& report = *fixture.report;
    TRMGridEx& grid = fixture.Grid();
};

TEST_F(GridReportBuild, TheGridBuildsAsBandsAndTheDefinitionStaysAsDesigned)
{
    const QByteArray before = ReportBytes(report);
    ASSERT_TRUE(report.PrepareReport()) << report.ErrorMsg().toStdString();
    // The title row comes first, then one name and quantity pair for each of the three records.
    // The byte comparison below shows that the bands and objects made for the build did not stay
    // in the definition.
    EXPECT_EQ(Built(report), QStringList({"名称 数量 苹果 1 梨 2 桃 3"}));
    EXPECT_EQ(ReportBytes(report), before);
}

TEST_F(GridReportBuild, AScriptReachesTheGridBeforeItsObjectsAreMade)
{
    report.Script()->SetText(QStringLiteral("unit Report;\n"
                                            "procedure Page1Before(Sender: TObject);\n"
                                            "begin\n"
                                            "  Page1.GridEx.Cells[2, 1].Text := Page1.Grid[1, 1].Text + '!';\n"
                                            "  Page1.Grid.ColWidths[2] := 80;\n"
                                            "end;\n"
                                            "procedure main;\n"
                                            "begin\n"
                                            "end;\n"
                                            "end."));
    // The event holds the name of the script procedure to call. Without this entry Page1Before
    // would be declared but not run, since main is empty. It must run before the conversion,
    // because later changes to a cell would not reach the objects already made from it.
    fixture.page->EventPropVars()->SetVariable(QStringLiteral("OnBeforeCreateObjects"),
                                               Variant(QStringLiteral("Page1Before")));
    ASSERT_TRUE(report.PrepareReport()) << report.ErrorMsg().toStdString();
    EXPECT_EQ(Built(report), QStringList({"名称 名称! 苹果 1 梨 2 桃 3"}));
    // The definition read back after the build is the one designed.
    auto* page = dynamic_cast<TRMGridReportPage*>(report.Pages().Pages(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Grid()->Cells(2, 1)->Text(), QStringLiteral("数量"));
    EXPECT_EQ(page->Grid()->ColWidths(2), 64);
}

TEST_F(GridReportBuild, BadIndexesInAScriptAreScriptErrors)
{
    // With three columns and three rows, column 9 and a range up to column 5 lie outside. Reaching
    // a cell and reaching a column width fail with different messages, so each case names the one
    // it expects.
    const struct {
        const char* statement;
        const char* error;
    } cases[] = {
        {"Page1.RowBandViews[-1] := nil;", "Grid index out of range"},
        {"Page1.Grid.Cells[-1, 1].Text := 'x';", "List index out of bounds (-1)"},
        {"Page1.Grid.ColWidths[9] := 5;", "Grid index out of range"},
        {"Page1.Grid.MergeCell(1, 1, 5, 1);", "Grid index out of range"},
        {"Page1.Grid.RowCount := 2000000;", "Grid too large for operation"},
    };
    // The same report runs the cases one after another, so a failed build must also leave it able
    // to compile and run the next script.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        report.Script()->SetText(QStringLiteral("begin\n  %1\nend.").arg(QString::fromUtf8(c.statement)));
        EXPECT_FALSE(report.PrepareReport());
        EXPECT_TRUE(report.ErrorMsg().contains(QString::fromUtf8(c.error))) << report.ErrorMsg().toStdString();
    }
}

TEST_F(GridReportBuild, AFreedRowBandReadsAsNothingInAScript)
{
    // The title band is gone before the build, so entry 1 has to read as nil. A stale pointer
    // would make the comparison false and the cell would keep its field. The new text replaces
    // that field in the data row, so it prints once per record beside the quantity.
    fixture.page->Delete(fixture.page->IndexOf(QStringLiteral("Title1")));
    report.Script()->SetText(QStringLiteral("begin\n"
                                            "  if Page1.RowBandViews[1] = nil then Page1.Grid.Cells[1, 2].Text := 'none';\n"
                                            "end."));
    ASSERT_TRUE(report.PrepareReport()) << report.ErrorMsg().toStdString();
    EXPECT_TRUE(Built(report).join(' ').contains(QStringLiteral("none 1 none 2 none 3"))) << Built(report).join(' ').toStdString();
}

TEST(GridReport, AReportOfGridPagesSavesLoadsAndSavesTheSameBytes)
{
    GridReport fixture;
    TRMGridReport& report = *fixture.report;
    EXPECT_EQ(report.ReportClassType(), 2);
    EXPECT_EQ(report.DefaultPageClassName(), QStringLiteral("TRMGridReportPage"));
    EXPECT_EQ(&fixture.page->ReportClass(), &TRMGridReport::StaticClassInfo());
    TRMGridEx& grid = fixture.Grid();
    Letter(grid);
    // The values set from here on differ from the defaults: a merged range, a cell object of
    // another kind, one band on two rows, a text of two lines and a cleared switch. A field lost
    // in saving or loading would then show.
    grid.MergeCell(2, 2, 4, 3);
    grid.Cells(5, 1)->ReCreateView(1, QString());
    grid.CreateViewsName();
    TRMView* band = AddBand(fixture.page, QStringLiteral("MasterData1"), TRMBandType::rmbtMasterData);
    fixture.page->SetRowBandView(2, band);
    fixture.page->SetRowBandView(3, band);
    fixture.page->PageHeaderMsg()->LeftMemo()->SetText(QStringLiteral("左\r\n二"));
    fixture.page->SetAutoCreateName(false);
    TRMCustomPage* second = report.AddReportPage();
    second->CreateName();
    const QByteArray bytes = ReportBytes(report);

    TRMGridReport copy(nullptr);
    copy.SetShowErrorMsg(false);
    platform::TMemoryStream stream;
    stream.WriteBuffer(bytes);
    // Writing leaves the position at the end, so it is set back before the load.
    stream.SetPosition(0);
    ASSERT_TRUE(copy.LoadFromStream(stream));
    ASSERT_EQ(copy.Pages().Count(), 2);
    auto* page = dynamic_cast<TRMGridReportPage*>(copy.Pages().Pages(0));
    ASSERT_NE(page, nullptr);
    EXPECT_NE(dynamic_cast<TRMGridReportPage*>(copy.Pages().Pages(1)), nullptr);
    // Row entries must lead to the band loaded with this copy. Both rows share it, so both give
    // the same object.
    EXPECT_EQ(page->GetRowBandView(2), page->Objects(0));
    EXPECT_EQ(page->GetRowBandView(3), page->Objects(0));
    EXPECT_FALSE(page->AutoCreateName());
    EXPECT_EQ(Layout(*page->Grid()), Layout(grid));
    EXPECT_EQ(ReportBytes(copy), bytes);
}

TEST(GridReport, AFileWithAGridThatCannotBeTrustedIsRefusedAndTheReportStaysAsItWas)
{
    GridReport damaged;
    damaged.Grid().SetRowCount(3);
    QByteArray bytes = ReportBytes(*damaged.report);
    // The first cell record's end column, past the grid.
    const qint64 gridAt = bytes.indexOf(GridBytes(damaged.Grid()).left(10 + 4 * (9 + 2)));
    ASSERT_GT(gridAt, 0);
    const qint64 record = gridAt + 10 + 4 * (9 + 2);
    // Column 40 lies far beyond the last column, 9.
    bytes[record + 8] = char(40);

    // Must exist before the load, which reports the refusal in a message box as well as in
    // ErrorMsg. The list also shows that the box appeared just once.
    const RecordedBoxes boxes;
    GridReport fixture;
    Letter(fixture.Grid());
    fixture.report->Title = QStringLiteral("原来的");
    const QByteArray before = ReportBytes(*fixture.report);
    platform::TMemoryStream stream;
    stream.WriteBuffer(bytes);
    stream.SetPosition(0);
    EXPECT_FALSE(fixture.report->LoadFromStream(stream));
    EXPECT_EQ(fixture.report->ErrorMsg(), QStringLiteral("文件格式无效"));
    EXPECT_EQ(boxes.Shown(), QStringList({"文件格式无效"}));
    EXPECT_EQ(ReportBytes(*fixture.report), before);
}

// A template made elsewhere whose sub-report cells print a page inside
// itself (a cell showing its own page, pages showing each other) builds:
// the cell that would print its page inside itself prints nothing, and the
// build says which.
TEST(GridReport, SubReportCellsThatPrintTheirOwnPageBuildAndSaySo)
{
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> shows; // page, page its A1 shows
    } cases[] = {
        {"a cell showing its own page", {{0, 0}}},
        {"two pages showing each other", {{0, 1}, {1, 0}}},
        {"three pages in a ring", {{0, 1}, {1, 2}, {2, 0}}},
        {"a ring the first page leads to", {{0, 1}, {1, 2}, {2, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes;
        {
            GridReport made;
            made.page->Grid()->SetColCount(3);
            made.page->Grid()->SetRowCount(3);
            // Two pages are added in each case, so the report has three even where fewer take part
            // in the ring.
            for (int i = 1; i < 3; ++i) {
                TRMGridReportPage* page = made.report->AddGridReportPage();
                page->CreateName();
                page->Grid()->SetColCount(3);
                page->Grid()->SetRowCount(3);
            }
            // The cases count pages from 0, while SubPage takes the index within the report, so
            // this offset is added to both numbers.
            const int first = made.report->Pages().IndexOf(made.page);
            for (const auto& [page, shown] : c.shows) {
                auto* grid = dynamic_cast<TRMGridReportPage*>(made.report->Pages().Pages(first + page))->Grid();
                grid->Cells(2, 1)->SetText(QStringLiteral("P%1").arg(page));
                TRMCellInfo* cell = grid->Cells(1, 1);
                // This replaces the cell's view, so the sub-report is fetched from the cell
                // afterwards.
                cell->ReCreateView(2, QString());
                auto* sub = dynamic_cast<TRMSubReportView*>(cell->View());
                ASSERT_NE(sub, nullptr);
                sub->SubPage = first + shown;
            }
            bytes = ReportBytes(*made.report);
        }
        TRMGridReport report(nullptr);
        report.SetShowErrorMsg(false);
        platform::TMemoryStream stream;
        stream.WriteBuffer(bytes);
        stream.SetPosition(0);
        report.LoadFromStream(stream);
        // Equal bytes prove that the ring survived loading, so the build really has to deal with
        // it.
        ASSERT_EQ(ReportBytes(report), bytes);
        const bool built = report.PrepareReport();
        EXPECT_TRUE(built) << report.ErrorMsg().toStdString();
        // The notice may arrive with the build's message or among the load errors, and either
        // place is accepted.
        const QString said = report.ErrorMsg() + report.LoadErrors().join(u'\n');
        EXPECT_TRUE(said.contains(QStringLiteral("子报表"))) << said.toStdString();
        // The first page shows a sub-report in each case and has P0 beside it. That text must
        // still print, so dropping one sub-report cell may not drop its page.
        EXPECT_TRUE(Built(report).join(u' ').contains(QStringLiteral("P0"))) << Built(report).join(u'|').toStdString();
    }
}

} // namespace
