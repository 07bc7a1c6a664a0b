#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/report.h"

#include "band_report_fixture.h"

#include <gtest/gtest.h>

// Cross bands: a column per record across one print of a band, the cells
// where they cross it, and columns past the page's width going on at the
// same height on the following pages; shown by the prepared pages, also
// after they went through a prepared-report file.
namespace {

using namespace zivurozuzidev;
using Kind = TRMBandType;

// Rows printed by the test across columns of its dataset "Cols" of 12
// records on 190079 thousandths of printable width.
class CrossBands : public ::testing::Test {
protected:
    CrossBands()
    {
        std::vector<QHash<QString, platform::Variant>> rows;
        for (int i = 1; i <= 12; ++i)
            rows.push_back({{QStringLiteral("C"), i}});
        zztest::MakeRowsDataset(r.window.get(), QStringLiteral("Cols"), QStringLiteral("Cols"), std::move(rows),
                                {QStringLiteral("C")});
        r.report->OnGetValue = [this](const QString& name, platform::Variant& value) {
            if (name.compare(QStringLiteral("COL"), Qt::CaseInsensitive) == 0)
                value = r.page->ColumnPos;
        };
        row = r.Band(Kind::rmbtMasterData, QStringLiteral("Row"), 0, 10000);
    }

    TRMBand* Cross(Kind kind, const QString& name, qint32 left, qint32 width)
    {
        TRMBand* band = r.Band(kind, name, 0, 0);
        band->SetnmLeft(left);
        band->SetnmWidth(width);
        return band;
    }

    void Cell(const QString& name, qint32 left, qint32 width, const QString& text)
    {
        r.Memo(name, left, 1000, width, 5000, text);
    }

    QString Build(int rows)
    {
        return r.Build([this, rows] {
            for (int i = 0; i < rows; ++i)
                r.page->ShowBand(row);
        });
    }

    zztest::TBandReport r{794, 1123, 10000};
    TRMBand* row = nullptr;
};

// The cells of rows 1 and 2 on page 1 and 2: columns first to last, each
// row at its own height on both pages.
QString Expected(int rows)
{
    QString dump;
    const int split[] = {1, 8, 13};
    for (int p = 0; p < 2; ++p) {
        dump += QStringLiteral("page %1\n").arg(p + 1);
        for (int r = 0; r < rows; ++r)
            for (int c = split[p]; c < split[p + 1]; ++c)
                dump += QStringLiteral("TRMMemoView Cell %1 %2 20000 5000 %3\n")
                            .arg(1000 + 25000 * (c - split[p]))
                            .arg(1000 + 10000 * r)
                            .arg(c);
    }
    return dump;
}

TEST_F(CrossBands, SevenColumnsFitAndFiveGoOnTheNextPageAtTheSameHeight)
{
    Cross(Kind::rmbtCrossMasterData, QStringLiteral("Column"), 0, 25000)->SetDataSetName(QStringLiteral("Cols"));
    Cell(QStringLiteral("Cell"), 1000, 20000, QStringLiteral("[COL]"));
    EXPECT_EQ(Build(1), Expected(1));
}

TEST_F(CrossBands, TheNextRowStartsOnTheRowsFirstPageAndReusesTheFollowingPage)
{
    Cross(Kind::rmbtCrossMasterData, QStringLiteral("Column"), 0, 25000)->SetDataSetName(QStringLiteral("Cols"));
    Cell(QStringLiteral("Cell"), 1000, 20000, QStringLiteral("[COL]"));
    EXPECT_EQ(Build(2), Expected(2));
}

// The header's cell stands left of the columns and the footer's right of
// the last one; OnPrintColumn widening the second column to 151 pixels
// (39952) widens it and every column after it.
TEST_F(CrossBands, HeaderLeftFooterRightAndAWidthFromOnPrintColumnStays)
{
    auto* master = Cross(Kind::rmbtCrossMasterData, QStringLiteral("Column"), 9525, 25400);
    master->SetDataSetName(QStringLiteral("Three"));
    std::vector<QHash<QString, platform::Variant>> three(3, {{QStringLiteral("C"), 0}});
    zztest::MakeRowsDataset(r.window.get(), QStringLiteral("Three"), QStringLiteral("Three"), std::move(three),
                            {QStringLiteral("C")});
    Cross(Kind::rmbtCrossHeader, QStringLiteral("Head"), 0, 9525);
    Cross(Kind::rmbtCrossFooter, QStringLiteral("Foot"), 34925, 9525);
    Cell(QStringLiteral("H"), 1000, 7000, QStringLiteral("H"));
    Cell(QStringLiteral("V"), 10525, 20000, QStringLiteral("[COL]"));
    Cell(QStringLiteral("F"), 35925, 7000, QStringLiteral("F"));
    r.report->OnPrintColumn = [](int column, int& width) {
        if (column == 2)
            width = 151;
    };
    EXPECT_EQ(Build(1), QStringLiteral("page 1\n"
                                       "TRMMemoView H 1000 1000 7000 5000 H\n"
                                       "TRMMemoView V 10525 1000 20000 5000 1\n"
                                       "TRMMemoView V 35925 1000 20000 5000 2\n"
                                       "TRMMemoView V 75877 1000 20000 5000 3\n"
                                       "TRMMemoView F 115829 1000 7000 5000 F\n"));
}

// Records a, a, b: the group's footer prints after the second column and
// before the third column's group header.
TEST_F(CrossBands, ACrossGroupFooterPrintsWhenTheGroupChangesBetweenColumns)
{
    std::vector<QHash<QString, platform::Variant>> three(3, {{QStringLiteral("C"), 0}});
    TRMDataset* dataset = zztest::MakeRowsDataset(r.window.get(), QStringLiteral("Three"), QStringLiteral("Three"),
                                                  std::move(three), {QStringLiteral("C")});
    r.report->OnGetValue = [this, dataset](const QString& name, platform::Variant& value) {
        if (name.compare(QStringLiteral("COL"), Qt::CaseInsensitive) == 0)
            value = r.page->ColumnPos;
        else if (name.compare(QStringLiteral("G"), Qt::CaseInsensitive) == 0)
            value = dataset->RecordNo() < 2 ? QStringLiteral("a") : QStringLiteral("b");
    };
    Cross(Kind::rmbtCrossGroupHeader, QStringLiteral("Group"), 0, 9525)->SetGroupCondition(QStringLiteral("G"));
    Cross(Kind::rmbtCrossMasterData, QStringLiteral("Column"), 9525, 25400)->SetDataSetName(QStringLiteral("Three"));
    Cross(Kind::rmbtCrossGroupFooter, QStringLiteral("GroupEnd"), 34925, 9525);
    Cell(QStringLiteral("GH"), 1000, 7000, QStringLiteral("[G]"));
    Cell(QStringLiteral("V"), 10525, 20000, QStringLiteral("[COL]"));
    Cell(QStringLiteral("GF"), 35925, 7000, QStringLiteral("end"));
    EXPECT_EQ(Build(1), QStringLiteral("page 1\n"
                                       "TRMMemoView GH 1000 1000 7000 5000 a\n"
                                       "TRMMemoView V 10525 1000 20000 5000 1\n"
                                       "TRMMemoView V 35925 1000 20000 5000 2\n"
                                       "TRMMemoView GF 61325 1000 7000 5000 end\n"
                                       "TRMMemoView GH 70850 1000 7000 5000 b\n"
                                       "TRMMemoView V 80375 1000 20000 5000 3\n"
                                       "TRMMemoView GF 105775 1000 7000 5000 end\n"));
}

} // namespace
