/*
 * Tests the matrix in memory: each test makes a cross-tab without an owner, sets levels, sort
 * orders and functions, feeds it value sets and checks what comes out. A value set is a row key
 * array, a column key array and a cell array, each as long as its level count. Fill runs a whole
 * matrix from start to totals, and Dump turns the result into text that can be compared in one go.
 * Tests about the call order itself use BeginMatrix, AddValue and EndMatrix directly: values count
 * only after a BeginMatrix, and totals are made by EndMatrix. Table-driven cases cover layouts and
 * functions; the single tests after them cover repeated ends, captions, refusals and level limits.
 */
#include "cross_test_support.h"
#include "expect_raises.h"
#include "vizadivive/model/components/memo_view.h"

#include <functional>

// The matrix of a cross-tab: how value sets find their row and column, how
// cells accumulate, and which subtotal and grand-total rows and columns the
// trees add with which totals.
namespace {

using namespace crosstest;
using testsupport::ExpectRaises;

// Registered while statics are initialised, so it is in place before the tests run. googletest
// owns the object and deletes it; the pointer exists only to give the call a place at namespace
// scope.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

// Makes a text Variant. Bare numbers in the tables below become numeric Variants, so V("1") and 1
// are keys of different types, which some cases rely on.
Variant V(const char* text)
{
    return Variant(QString::fromUtf8(text));
}

// Must stay above kMatrixCases, which copies it: statics in one source file are initialised in the
// order they are defined.
const Variant kNull = Variant::Null();

struct MatrixCase {
    const char* name;
    // Runs on a new cross-tab before any value is added, so it may still change the level counts.
    std::function<void(TfrxCrossView&)> setup;
    // The order matters: it decides the row order under soNone and soGrouping, and which of two
    // equal keys gives the row its caption.
    std::vector<Values> values;
    // The first line lists the column leaves, each further line one row leaf and its cells. A star
    // marks a total, @@@ is a total's key, a slash joins levels, ~ is Null, a dot is an empty
    // cell, + joins the lines of a text cell and a semicolon joins cell levels.
    const char* expected;
};

// Most cases leave out the grand-total column, so each row is one cell.
void OneColumn(TfrxCrossView& x)
{
    x.SetShowColumnTotal(false);
}

// Sets the order of the outer level only; the inner level keeps its default, ascending. That is
// why East/A comes before East/B in the region case although B arrives first.
void TwoRowLevels(TfrxCrossView& x, TfrxCrossSortOrder sort)
{
    OneColumn(x);
    x.SetRowLevels(2);
    x.SetRowSort(0, sort);
}

// The first four cases share the same values, so only the sort order can change the result: B gets
// 1 + 1 = 2, A gets 1, the total is 3. Descending, arrival and grouping look alike with one level;
// the two-level cases tell the last two apart, since arrival opens a second B group with its own
// subtotal, while grouping puts B/2 into the first.
const MatrixCase kMatrixCases[] = {
    {"B, A, B ascending", OneColumn,
     {{{V("B")}, {V("c")}, {1}}, {{V("A")}, {V("c")}, {1}}, {{V("B")}, {V("c")}, {1}}},
     "| c\nA| 1\nB| 2\n*@@@| 3"},
    {"B, A, B descending", [](TfrxCrossView& x) { OneColumn(x), x.SetRowSort(0, soDescending); },
     {{{V("B")}, {V("c")}, {1}}, {{V("A")}, {V("c")}, {1}}, {{V("B")}, {V("c")}, {1}}},
     "| c\nB| 2\nA| 1\n*@@@| 3"},
    {"B, A, B in order of arrival", [](TfrxCrossView& x) { OneColumn(x), x.SetRowSort(0, soNone); },
     {{{V("B")}, {V("c")}, {1}}, {{V("A")}, {V("c")}, {1}}, {{V("B")}, {V("c")}, {1}}},
     "| c\nB| 2\nA| 1\n*@@@| 3"},
    {"B, A, B grouped", [](TfrxCrossView& x) { OneColumn(x), x.SetRowSort(0, soGrouping); },
     {{{V("B")}, {V("c")}, {1}}, {{V("A")}, {V("c")}, {1}}, {{V("B")}, {V("c")}, {1}}},
     "| c\nB| 2\nA| 1\n*@@@| 3"},
    {"two levels in order of arrival make three groups", [](TfrxCrossView& x) { TwoRowLevels(x, soNone); },
     {{{V("B"), 1}, {V("c")}, {1}}, {{V("A"), 1}, {V("c")}, {1}}, {{V("B"), 2}, {V("c")}, {1}}},
     "| c\nB/1| 1\n*B/@@@| 1\nA/1| 1\n*A/@@@| 1\nB/2| 1\n*B/@@@| 1\n*@@@/@@@| 3"},
    {"two levels grouped keep B together", [](TfrxCrossView& x) { TwoRowLevels(x, soGrouping); },
     {{{V("B"), 1}, {V("c")}, {1}}, {{V("A"), 1}, {V("c")}, {1}}, {{V("B"), 2}, {V("c")}, {1}}},
     "| c\nB/1| 1\nB/2| 1\n*B/@@@| 2\nA/1| 1\n*A/@@@| 1\n*@@@/@@@| 3"},
    {"region and city with subtotals", [](TfrxCrossView& x) { TwoRowLevels(x, soAscending); },
     {{{V("West"), V("C")}, {V("c")}, {3}},
      {{V("East"), V("B")}, {V("c")}, {2}},
      {{V("East"), V("A")}, {V("c")}, {1}}},
     "| c\nEast/A| 1\nEast/B| 2\n*East/@@@| 3\nWest/C| 3\n*West/@@@| 3\n*@@@/@@@| 6"},
    {"an invisible subtotal template makes no subtotals",
     [](TfrxCrossView& x) {
         TwoRowLevels(x, soAscending);
         // Index 1 is the template for the subtotal under each outer group. The grand total does
         // not depend on it and still appears, with 1 + 2 + 3 = 6.
         x.RowTotalMemos()[1]->SetVisible(false);
     },
     {{{V("West"), V("C")}, {V("c")}, {3}},
      {{V("East"), V("B")}, {V("c")}, {2}},
      {{V("East"), V("A")}, {V("c")}, {1}}},
     "| c\nEast/A| 1\nEast/B| 2\nWest/C| 3\n*@@@/@@@| 6"},
    {"the number 1 and the text 1 are one row", OneColumn,
     {{{1}, {V("c")}, {1}}, {{V("1")}, {V("c")}, {1}}},
     "| c\n1| 2\n*@@@| 2"},
    {"1.5 and then the text 1.50 are two rows", OneColumn,
     {{{1.5}, {V("c")}, {1}}, {{V("1.50")}, {V("c")}, {1}}},
     "| c\n1.5| 1\n1.50| 1\n*@@@| 2"},
    {"the text 1.50 and then 1.5 are one row", OneColumn,
     {{{V("1.50")}, {V("c")}, {1}}, {{1.5}, {V("c")}, {1}}},
     "| c\n1.50| 2\n*@@@| 2"},
    {"Null sorts first ascending", OneColumn,
     {{{V("b")}, {V("c")}, {1}}, {{kNull}, {V("c")}, {1}}, {{V("a")}, {V("c")}, {1}}},
     "| c\n~| 1\na| 1\nb| 1\n*@@@| 3"},
    {"Null sorts last descending", [](TfrxCrossView& x) { OneColumn(x), x.SetRowSort(0, soDescending); },
     {{{V("b")}, {V("c")}, {1}}, {{kNull}, {V("c")}, {1}}, {{V("a")}, {V("c")}, {1}}},
     "| c\nb| 1\na| 1\n~| 1\n*@@@| 3"},
    {"texts in one cell become lines, duplicates kept",
     [](TfrxCrossView& x) { OneColumn(x), x.SetCellFunctions(0, cfNone); },
     {{{V("r")}, {V("c")}, {V("x")}}, {{V("r")}, {V("c")}, {V("y")}}, {{V("r")}, {V("c")}, {V("x")}}},
     "| c\nr| x+y+x\n*@@@| ."},
    {"texts in one cell without duplicates",
     [](TfrxCrossView& x) {
         OneColumn(x);
         x.SetCellFunctions(0, cfNone);
         // The second x is dropped although y stands between the two, so the whole cell is
         // searched and not just its last line.
         x.SetAllowDuplicates(false);
     },
     {{{V("r")}, {V("c")}, {V("x")}}, {{V("r")}, {V("c")}, {V("y")}}, {{V("r")}, {V("c")}, {V("x")}}},
     "| c\nr| x+y\n*@@@| ."},
    {"a value set all Null is left out", OneColumn, {{{kNull}, {kNull}, {kNull}}}, "|"},
    {"a value set all Null counts when asked to",
     [](TfrxCrossView& x) { OneColumn(x), x.SetSuppressNullRecords(false); },
     {{{kNull}, {kNull}, {kNull}}},
     "| ~\n~| .\n*@@@| 0"},
    {"a missing value adds nothing to a cell", OneColumn,
     {{{V("r")}, {V("c")}, {3}}, {{V("r")}, {V("c")}, {kNull}}},
     "| c\nr| 3\n*@@@| 3"},
    {"a key beginning with @@@ is data", OneColumn,
     {{{V("@@@x")}, {V("c")}, {1}}, {{V("a")}, {V("c")}, {1}}},
     "| c\n@@@x| 1\na| 1\n*@@@| 2"},
    {"no row levels put every value in one row",
     [](TfrxCrossView& x) { x.SetRowLevels(0); },
     {{{}, {V("b")}, {1}}, {{}, {V("a")}, {2}}},
     "| a b *@@@\n~| 2 1 3"},
    {"two cell levels each take their function",
     [](TfrxCrossView& x) {
         OneColumn(x);
         x.SetCellLevels(2);
         // The first level adds 2 + 3 = 5 for row a. The second counts values that are not Null,
         // so x and Null give 1, and the total over a and b is 2.
         x.SetCellFunctions(1, cfCount);
     },
     {{{V("a")}, {V("c")}, {2, V("x")}}, {{V("a")}, {V("c")}, {3, kNull}}, {{V("b")}, {V("c")}, {4, V("y")}}},
     "| c\na| 5;1\nb| 4;1\n*@@@| 9;2"},
};

class CrossMatrix : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(CrossMatrix, FillsRowsColumnsAndTotals)
{
    const MatrixCase& c = GetParam();
    TfrxCrossView cross(nullptr);
    c.setup(cross);
    // Setup has to come first: AddValue refuses key arrays shorter than the level counts.
    Fill(cross, c.values);
    EXPECT_EQ(Dump(cross), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, CrossMatrix, ::testing::ValuesIn(kMatrixCases),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) {
                             QString name = QString::fromUtf8(info.param.name);
                             // googletest accepts only letters, digits and underscores here and
                             // needs unique names, so "B, A, B ascending" becomes
                             // B__A__B_ascending. Two case names that differ only in punctuation
                             // would collide.
                             for (QChar& ch : name)
                                 if (!ch.isLetterOrNumber())
                                     ch = u'_';
                             return name.toStdString();
                         });

// Two values 3 and 5 in one cell, and a row of 3, 5 and an empty cell:
// within a cell values add whatever the function; totals take it.
struct FunctionCase {
    TfrxCrossFunction function;
    const char* sameCell;
    const char* rowTotal;
};

// For the row 3, 5, empty the average is 8 / 2 = 4, as the empty cell is not counted. cfCount is
// the one function that counts inside a cell too, and cfNone leaves the total empty.
const FunctionCase kFunctionCases[] = {
    {cfSum, "8", "8"}, {cfMin, "8", "3"}, {cfMax, "8", "5"}, {cfAvg, "8", "4"}, {cfCount, "2", "2"}, {cfNone, "8", "."},
};

class CrossFunctions : public ::testing::TestWithParam<FunctionCase> {};

TEST_P(CrossFunctions, TotalOverCellsFollowsTheLevelsFunction)
{
    const FunctionCase& c = GetParam();
    TfrxCrossView cross(nullptr);
    cross.SetCellFunctions(0, c.function);
    Fill(cross, {{{V("a")}, {V("c1")}, {3}}, {{V("a")}, {V("c1")}, {5}}});
    // The indexes are row, column and cell level; totals take part in the row and column
    // numbering.
    EXPECT_EQ(ValueText(cross.GetValue(0, 0, 0)), QLatin1String(c.sameCell));

    // Row r has 3, 5 and nothing in c3, which row s makes exist.
    Fill(cross, {{{V("r")}, {V("c1")}, {3}}, {{V("r")}, {V("c2")}, {5}}, {{V("s")}, {V("c3")}, {1}}});
    // Fixes the column order first, so that index 3 below is surely the total column. Row a from
    // the first Fill is gone by now, which makes r row 0.
    ASSERT_EQ(Dump(cross).section(u'\n', 0, 0), QStringLiteral("| c1 c2 c3 *@@@"));
    EXPECT_EQ(ValueText(cross.GetValue(0, 3, 0)), QLatin1String(c.rowTotal));
}

INSTANTIATE_TEST_SUITE_P(Functions, CrossFunctions, ::testing::ValuesIn(kFunctionCases));

TEST(CrossTotals, TotalsOfTotalsAverageOverEveryNonEmptyCell)
{
    TfrxCrossView cross(nullptr);
    cross.SetCellFunctions(0, cfAvg);
    Fill(cross, {{{V("a")}, {V("x")}, {2}}, {{V("a")}, {V("y")}, {4}}, {{V("b")}, {V("x")}, {9}}});
    // The grand total is (2 + 4 + 9) / 3 = 5, taken from the data cells. Averaging the row totals
    // 3 and 9 would give 6, the column totals 5.5 and 4 would give 4.75.
    EXPECT_EQ(Dump(cross), QStringLiteral("| x y *@@@\na| 2 4 3\nb| 9 . 9\n*@@@| 5.5 4 5"));
}

TEST(CrossTotals, EndingTheMatrixAgainGivesTheSameTotals)
{
    TfrxCrossView cross(nullptr);
    cross.SetRowLevels(2);
    Fill(cross, {{{V("E"), V("a")}, {V("x")}, {1}}, {{V("E"), V("b")}, {V("y")}, {2}}, {{V("W"), V("c")}, {V("x")}, {4}}});
    const QString first = Dump(cross);
    // Totals must be made afresh here; adding to the existing ones would double them.
    cross.EndMatrix();
    EXPECT_EQ(Dump(cross), first);
    // Values added after an end go into the data cells only.
    cross.AddValue({V("W"), V("c")}, {V("y")}, {8});
    // Brings the 8 into the totals: row W/c becomes 4 + 8 = 12, column y 2 + 8 = 10 and the grand
    // total 15.
    cross.EndMatrix();
    EXPECT_EQ(Dump(cross), QStringLiteral("| x y *@@@\nE/a| 1 . 1\nE/b| . 2 2\n*E/@@@| 1 2 3\nW/c| 4 8 12\n"
                                          "*W/@@@| 4 8 12\n*@@@/@@@| 5 10 15"));
}

TEST(CrossTotals, SubtotalCaptionShowsItsGroupsValue)
{
    TfrxCrossView cross(nullptr);
    cross.SetRowLevels(2);
    // The placeholder is matched with its case, so [value] becomes the group's key, East, and
    // [VALUE] stays as text.
    cross.RowTotalMemos()[1]->SetText(QStringLiteral("Sum of [value], not [VALUE]"));
    Fill(cross, {{{V("East"), V("a")}, {V("x")}, {1}}});
    QStringList captions;
    for (TfrxCrossHeader* leaf : cross.RowHeader()->TerminalItems())
        captions << (leaf->IsTotal ? QStringLiteral("*") : QString()) + ValueText(leaf->Value);
    EXPECT_EQ(captions.join(u'|'), QStringLiteral("a|*Sum of East, not [VALUE]|*Grand Total"));
}

TEST(CrossAddValue, RefusesAnInvalidCrossTabAndShortArrays)
{
    TfrxCrossView cross(nullptr);
    cross.SetRowLevels(2);
    // Needed for the refusals below: before a BeginMatrix, AddValue returns without adding or
    // raising.
    cross.BeginMatrix();
    ExpectRaises<platform::Exception>([&] { cross.AddValue({V("a")}, {V("x")}, {1}); }, "Cross-tab is not valid");
    ExpectRaises<platform::Exception>([&] { cross.AddValue({V("a"), V("b")}, {}, {1}); }, "Cross-tab is not valid");
    ExpectRaises<platform::Exception>([&] { cross.AddValue({V("a"), V("b")}, {V("x")}, {}); },
                                      "Cross-tab is not valid");
    // Now the arrays are long enough and the level count itself is at fault. Zero row levels, by
    // contrast, are allowed, as a matrix case above shows.
    cross.SetCellLevels(0);
    ExpectRaises<platform::Exception>([&] { cross.AddValue({V("a"), V("b")}, {V("x")}, {1}); },
                                      "Cross-tab is not valid");
}

TEST(CrossAddValue, KeysTheVariantRulesCannotCompareRaise)
{
    TfrxCrossView cross(nullptr);
    cross.BeginMatrix();
    // Gives the next key something to be compared with. Text against the number 1 is compared as a
    // number, which "abc" cannot become; in an empty matrix it would be accepted.
    cross.AddValue({1}, {V("x")}, {1});
    ExpectRaises<platform::EVariantTypeCastError>([&] { cross.AddValue({V("abc")}, {V("x")}, {1}); },
                                                  "Could not convert variant of type (UnicodeString) into type (Double)");
}

TEST(CrossAddValue, NothingIsAddedBeforeTheFirstBeginMatrix)
{
    TfrxCrossView cross(nullptr);
    cross.AddValue({V("a")}, {V("x")}, {1});
    EXPECT_EQ(cross.RowCount(), 0);
    // Ending a matrix that was never begun must not raise, and leaves it empty without even a
    // grand total.
    cross.EndMatrix();
    EXPECT_EQ(Dump(cross), QStringLiteral("|"));
}

TEST(CrossLevels, ListsFollowTheLevelsAndHostileCountsAreRefused)
{
    TfrxCrossView cross(nullptr);
    cross.SetRowLevels(2);
    cross.SetColumnLevels(3);
    cross.SetCellLevels(2);
    // Cell levels times row levels plus one times column levels plus one; the extra one on each
    // side is for the grand total. Cell headers need only the column side, 2 * (3 + 1).
    EXPECT_EQ(cross.CellMemos().size(), size_t(2 * 3 * 4));
    EXPECT_EQ(cross.CellHeaderMemos().size(), size_t(2 * 4));
    EXPECT_EQ(cross.CornerMemos().size(), size_t(5));
    EXPECT_EQ(cross.RowFields()->Count(), 2);
    EXPECT_EQ(cross.RowFields()->Strings(1), QStringLiteral("Row2"));
    EXPECT_EQ(cross.CellFields()->Strings(0), QStringLiteral("Cell1"));
    // The values just outside the accepted 0 to 64 are ignored without an exception, and the old
    // count stays.
    for (int ignored : {-1, 65}) {
        cross.SetRowLevels(ignored);
        EXPECT_EQ(cross.RowLevels(), 2);
    }
    // Rows stay at 2 while the other counts grow, so these calls remain within the limit: 64 * 3 *
    // 65 = 12480 templates. Raising the rows to 64 would need 64 * 65 * 65 = 270400, so that call
    // raises and leaves the rows at 2.
    cross.SetCellLevels(64);
    cross.SetColumnLevels(64);
    ExpectRaises<platform::EPropertyError>([&] { cross.SetRowLevels(64); },
                                           QStringLiteral("交叉表的单元格模板不能超过 65536 个（这些层数需要 270400 个）"));
    EXPECT_EQ(cross.RowLevels(), 2);
    // Levels count from 0, so 64 is out of range even for the largest level count.
    ExpectRaises<platform::EListError>([&] { cross.SetRowSort(64, soNone); }, "List index out of bounds (64)");
    ExpectRaises<platform::EListError>([&] { cross.GetCellFunctions(-1); }, "List index out of bounds (-1)");
}

} // namespace
