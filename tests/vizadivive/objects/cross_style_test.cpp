/*
 * Follows a set of styles between a style sheet, the templates of a cross-tab and the sheet file
 * on disk. ApplyStyle carries a set's items to the templates, GetStyle collects them again, and
 * the load and save functions move whole sheets. No report is prepared here; the tests read
 * colours, fonts and frames straight from the templates. The fixture points XDG_CONFIG_HOME at a
 * temporary folder before a sheet is loaded, so each test starts without a user file.
 */
#include "cross_test_support.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/styles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Named styles on a cross-tab: each template kind takes the item of its
// name, a set is captured from the first template of each kind, and the
// sheet comes from the user's file, else the built-in one, and is only
// ever written to the user's settings folder.
namespace {

using namespace crosstest;

class CrossStyles : public ::testing::Test {
protected:
    CrossStyles()
    {
        auto* page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        auto* band = new TfrxMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        cross = new TfrxCrossView(band);
        cross->SetName(QStringLiteral("Cross1"));
        // Two levels each way give the total lists a subtotal at index 1 next to the grand total
        // at index 0; with a single level there would be no subtotals to style.
        cross->SetColumnLevels(2);
        cross->SetRowLevels(2);
        // The user's settings folder is this test's own.
        previousConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    }
    // This body runs before the members are destroyed, so the variable is put back while the
    // temporary folder still exists.
    ~CrossStyles() override { qputenv("XDG_CONFIG_HOME", previousConfig_); }

    // The result points into the fixture's sheet, which each call loads again, so use it before
    // the next call.
    TfrxStyles& BuiltIn(const char* name)
    {
        frxLoadBuiltInCrossStyleSheet(sheet);
        TfrxStyles* set = sheet.Find(QLatin1String(name));
        EXPECT_NE(set, nullptr) << name;
        return *set;
    }

    // Deletes the folder, with any sheet saved in it, when the fixture goes.
    QTemporaryDir config;
    TfrxReport report{nullptr};
    TfrxCrossView* cross = nullptr;
    TfrxStyleSheet sheet;

private:
    QByteArray previousConfig_;
};

TEST_F(CrossStyles, TheBuiltInSheetOffersItsTenSetsInOrder)
{
    frxLoadBuiltInCrossStyleSheet(sheet);
    platform::TStringList names;
    sheet.GetList(names);
    // CommaText quotes the names that contain spaces. The order matters to the saving test, which
    // finds Gray at index 1 and Orange at index 2.
    EXPECT_EQ(names.CommaText(), QStringLiteral("White,Gray,Orange,Green,\"Green and Orange\",Blue,"
                                                   "\"Blue and White\",\"Gray and Orange\",\"Blue and Orange\","
                                                   "\"Orange and White\""));
    // Nine items, one for each name that GetStyle writes for a cross-tab with subtotals.
    for (int i = 0; i < sheet.Count(); ++i)
        EXPECT_EQ(sheet.GetItems(i)->Count(), 9) << sheet.GetItems(i)->Name().toStdString();
}

// Each row: a built-in set, and the look it gives a cell, a column header,
// a column subtotal and the grand total.
struct StyleCase {
    const char* set;
    platform::TColor cellFill, cellFrame, headerFill, headerFont, totalFont;
};

TEST_F(CrossStyles, EachBuiltInSetGivesEveryKindItsLook)
{
    const StyleCase cases[] = {
        {"Blue and White", platform::clNone, 14211288, 16629143, 0, 0},
        {"Gray and Orange", 52479, 16777215, 8421504, 16777215, 16777215},
        {"Gray", 15790320, 16777215, 14211288, 0, 0},
        {"Orange and White", platform::clNone, 14211288, 7000063, 0, 0},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.set);
        // The sets go onto the same cross-tab one after another with no reset, so each must
        // overwrite what the last one left: Orange and White has to replace the cell fill 15790320
        // of Gray with clNone.
        cross->ApplyStyle(BuiltIn(c.set));
        for (TfrxCustomMemoView* cell : cross->CellMemos()) {
            EXPECT_EQ(cell->Color(), c.cellFill);
            EXPECT_EQ(cell->Frame()->Color(), c.cellFrame);
            EXPECT_EQ(cell->Frame()->Typ(), ftLeft | ftRight | ftTop | ftBottom);
        }
        for (auto* list : {&cross->ColumnMemos(), &cross->RowMemos(), &cross->CellHeaderMemos()})
            for (TfrxCustomMemoView* header : *list) {
                EXPECT_EQ(header->Color(), c.headerFill);
                EXPECT_EQ(header->Font()->Color(), c.headerFont);
                EXPECT_EQ(int(header->Font()->Style()), 0);
            }
        // Covers grand totals and subtotals alike; both share the header fill and differ from the
        // headers by the bold font.
        for (auto* list : {&cross->ColumnTotalMemos(), &cross->RowTotalMemos()})
            for (TfrxCustomMemoView* total : *list) {
                EXPECT_EQ(total->Color(), c.headerFill);
                EXPECT_EQ(total->Font()->Color(), c.totalFont);
                EXPECT_EQ(int(total->Font()->Style()), int(platform::fsBold));
            }
    }
}

TEST_F(CrossStyles, ASetWithoutSubtotalItemsLeavesTheSubtotalsAlone)
{
    // The set knows only colgrand, so nothing in it matches the subtotal at index 1.
    TfrxStyles set;
    TfrxStyleItem* grand = set.Add();
    grand->SetName(QStringLiteral("colgrand"));
    grand->SetColor(platform::clRed);
    TfrxCustomMemoView* subtotal = cross->ColumnTotalMemos()[1];
    // These colours do not occur in the set, so any change to the subtotal would show.
    subtotal->SetColor(platform::clLime);
    subtotal->Font()->SetColor(platform::clBlue);
    cross->ApplyStyle(set);
    EXPECT_EQ(cross->ColumnTotalMemos()[0]->Color(), platform::clRed);
    EXPECT_EQ(subtotal->Color(), platform::clLime);
    EXPECT_EQ(subtotal->Font()->Color(), platform::clBlue);
}

TEST_F(CrossStyles, GetStyleWritesSubtotalsOnlyWhereTheCrossTabHasThem)
{
    cross->ColumnMemos()[0]->SetColor(platform::clYellow);
    cross->ColumnMemos()[0]->Font()->SetColor(platform::clNavy);
    cross->CellMemos()[0]->Frame()->SetColor(platform::clMaroon);
    TfrxStyles two;
    cross->GetStyle(two);
    // With two levels each way, coltotal and rowtotal are present, which makes nine names; the
    // single-level cross-tab below gives seven.
    EXPECT_EQ(two.GetList().join(u','), QStringLiteral("cellheader,cell,column,colgrand,coltotal,row,rowgrand,"
                                                       "rowtotal,corner"));
    EXPECT_EQ(two.Find(QStringLiteral("column"))->Color(), platform::clYellow);
    EXPECT_EQ(two.Find(QStringLiteral("column"))->Font()->Color(), platform::clNavy);
    EXPECT_EQ(two.Find(QStringLiteral("cell"))->Frame()->Color(), platform::clMaroon);

    TfrxReport other(nullptr);
    auto* page = new TfrxReportPage(&other);
    // Left at its default levels, and placed straight on the page, as GetStyle needs only the
    // templates.
    auto* single = new TfrxCrossView(page);
    TfrxStyles one;
    single->GetStyle(one);
    EXPECT_EQ(one.GetList().join(u','), QStringLiteral("cellheader,cell,column,colgrand,row,rowgrand,corner"));
}

TEST_F(CrossStyles, TheSheetComesFromTheUserFileElseTheBuiltInOne)
{
    // An empty message means success, also when there is no user file and the built-in sheet is
    // used.
    EXPECT_EQ(frxLoadCrossStyleSheet(sheet), QString());
    EXPECT_EQ(sheet.Count(), 10);

    const QString user = frxCrossStylesUserFile();
    EXPECT_TRUE(user.startsWith(config.path())) << user.toStdString();
    // Opening a file for writing does not create its folder, so that comes first.
    QDir().mkpath(QFileInfo(user).absolutePath());
    QFile file(user);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<?xml version="1.0" encoding="utf-8"?><stylesheet><style Name="Mine">)"
               R"(<item Name="cell" Color="255"/></style></stylesheet>)");
    file.close();
    EXPECT_EQ(frxLoadCrossStyleSheet(sheet), QString());
    // One set instead of ten: the user's file replaces the built-in sheet and is not merged with
    // it.
    ASSERT_EQ(sheet.Count(), 1);
    EXPECT_EQ(sheet.GetItems(0)->Name(), QStringLiteral("Mine"));

    // A damaged file is named in the message; the built-in sets stand in.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Opening with WriteOnly empties the file first, so what remains is XML that breaks off inside
    // an item.
    file.write(R"(<?xml version="1.0" encoding="utf-8"?><stylesheet><style Name="Mine"><item)");
    file.close();
    const QString error = frxLoadCrossStyleSheet(sheet);
    EXPECT_TRUE(error.contains(QStringLiteral("crossstyles.xml"))) << error.toStdString();
    // Ten again means that the set Mine from the earlier load is gone from the sheet too.
    EXPECT_EQ(sheet.Count(), 10);
}

TEST_F(CrossStyles, SavingReplacesTheSetInTheUserFileOnly)
{
    const QString beside = QDir(platform::ExeFolder()).filePath(QStringLiteral("crossstyles.xml"));
    // Such a file may already lie beside the program, so the test compares before and after
    // instead of expecting none.
    const bool besideBefore = QFileInfo::exists(beside);
    frxLoadCrossStyleSheet(sheet);
    cross->ColumnMemos()[0]->SetColor(platform::clRed);
    // Writes into the Gray set inside the sheet, so it keeps its place in the order.
    cross->GetStyle(*sheet.Find(QStringLiteral("Gray")));
    frxSaveCrossStyleSheet(sheet);
    EXPECT_EQ(QFileInfo::exists(beside), besideBefore);

    // A fresh sheet, so the red header can only have come from the saved file.
    TfrxStyleSheet again;
    EXPECT_EQ(frxLoadCrossStyleSheet(again), QString());
    ASSERT_EQ(again.Count(), 10);
    EXPECT_EQ(again.GetItems(1)->Name(), QStringLiteral("Gray"));
    EXPECT_EQ(again.GetItems(1)->Find(QStringLiteral("column"))->Color(), platform::clRed);
    // The neighbouring set keeps its colour: saving wrote all ten sets and changed just the one.
    EXPECT_EQ(again.GetItems(2)->Find(QStringLiteral("column"))->Color(), platform::TColor(4643583));
}

} // namespace
