/*
 * Exercises the cross-tab's matrix without a form, a page or a database. Each test sets levels,
 * sort orders and cell functions on a minimal cross-tab, begins the matrix, and then feeds it row
 * keys, column keys and cell values through AddValue. The results are read back by sorted position
 * through GetValue, GetCell and the row and column collections. One test works on the row
 * collection directly and compares its two ways of finding a key; others check the errors raised
 * for short input, bad indexes and a matrix that grows too large.
 */
#include "expect_raises.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "zivurozuzidev/objects/cross/cross_view.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

// The cross-tab's matrix as values are added: the order rows and columns
// come out in for each sort order, what each cell function makes of its
// values, and the refusals.
namespace {

using namespace zivurozuzidev;
using platform::Variant;
using testsupport::ExpectRaises;

// The common part with a matrix begun as the cross-tab begins it.
class TMatrixCross : public TRMCustomCrossView {
public:
    // Levels, sort orders and functions are set before this call throughout the tests, since the
    // matrix is created from them.
    void BeginMatrix() override { NewMatrix(); }
    void Draw(platform::TCanvas*) override {}
};

// Keys of a collection as "a,b" texts, Null as "~".
QStringList Keys(const TRMCrossCollection& collection)
{
    QStringList keys;
    for (int i = 0; i < collection.Count(); ++i) {
        QStringList parts;
        for (const Variant& v : collection.Items(i).Value)
            parts << (v.IsNull() ? QStringLiteral("~") : platform::VarToStr(v));
        keys << parts.join(QLatin1Char(','));
    }
    return keys;
}

// A null pointer becomes a Null Variant, which lets the tables below write Null keys as nullptr
// next to ordinary texts.
Variant V(const char* text)
{
    return text == nullptr ? Variant::Null() : Variant(QString::fromUtf8(text));
}

// One sequence of two-level row keys, the sort order of each level, and the order in which the
// rows should finally stand.
struct TOrderCase {
    const char* what;
    TRMCrossSortOrder level0, level1;
    std::vector<std::pair<const char*, const char*>> keys; // nullptr for Null
    const char* rows; // the rows' keys in their order, "|" between
};

TEST(CrossMatrix, RowsComeOutInTheirLevelsOrder)
{
    using O = TRMCrossSortOrder;
    // In the first case A,z arrives last but joins its group after A,x, ahead of B,y; without an
    // order it stays last. In the third, the repeated A,x adds no row, so six arrivals leave five
    // rows. Under the sorted first level, 1,b comes before 1,a because the grouping level compares
    // descending there.
    const TOrderCase cases[] = {
        {"grouping keeps a group together in the order of first arrival", O::rmcsGrouping, O::rmcsGrouping,
         {{"A", "x"}, {"B", "y"}, {"A", "z"}}, "A,x|A,z|B,y"},
        {"no order keeps arrival order", O::rmcsNone, O::rmcsNone, {{"A", "x"}, {"B", "y"}, {"A", "z"}},
         "A,x|B,y|A,z"},
        {"a group follows its longest shared run", O::rmcsGrouping, O::rmcsGrouping,
         {{"A", "x"}, {"B", "y"}, {"A", "x"}, {"B", "z"}, {"C", "x"}, {"A", "w"}}, "A,x|A,w|B,y|B,z|C,x"},
        {"ascending puts Null first", O::rmcsAscending, O::rmcsAscending,
         {{"b", "1"}, {nullptr, "1"}, {"a", "1"}}, "~,1|a,1|b,1"},
        {"descending puts Null last", O::rmcsDescending, O::rmcsDescending,
         {{"b", "1"}, {nullptr, "1"}, {"a", "1"}}, "b,1|a,1|~,1"},
        {"a grouping level under a sorted one compares descending", O::rmcsAscending, O::rmcsGrouping,
         {{"1", "a"}, {"2", "a"}, {"1", "b"}}, "1,b|1,a|2,a"},
        {"a key that begins with @@@ is data", O::rmcsAscending, O::rmcsAscending, {{"@@@x", "1"}, {"a", "1"}},
         "@@@x,1|a,1"},
    };
    for (const TOrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        TMatrixCross cross;
        cross.SetRowLevel(2);
        cross.SetCellLevel(1);
        cross.SetRowSort(0, c.level0);
        cross.SetRowSort(1, c.level1);
        cross.BeginMatrix();
        for (const auto& [first, second] : c.keys)
            cross.AddValue({V(first), V(second)}, {}, {Variant(1)});
        EXPECT_EQ(Keys(*cross.Rows()).join(QLatin1Char('|')), QString::fromUtf8(c.rows));
        EXPECT_EQ(Keys(*cross.Columns()), QStringList{QStringLiteral("~")}) << "no column fields: one Null column";
    }
}

// The integer 1 and the text \"1\" meet in the same row, so their values are summed to 2 + 3 = 5
// instead of opening a second row.
TEST(CrossMatrix, ANumberAndItsTextAreOneKey)
{
    TMatrixCross cross;
    cross.SetRowLevel(1);
    cross.SetCellLevel(1);
    cross.BeginMatrix();
    cross.AddValue({Variant(1)}, {}, {Variant(2)});
    cross.AddValue({Variant(QStringLiteral("1"))}, {}, {Variant(3)});
    ASSERT_EQ(cross.RowCount(), 1);
    EXPECT_EQ(cross.GetValue(0, 0, 0), Variant(5));
}

// The value and the count are expected separately, because the count is needed for averages and
// doesn't follow from the value.
struct TCellCase {
    const char* what;
    TRMCrossCellFunction function;
    std::vector<Variant> values;
    Variant value;
    int count;
};

TEST(CrossMatrix, EachCellFunctionAggregatesItsValues)
{
    using F = TRMCrossCellFunction;
    // For the average, 2, Null and 4 leave the value 6 and the count 2, from which a later
    // division gives 3. A Null neither replaces a minimum nor raises a count, and when nothing but
    // Nulls arrive the cell stays Null with count 0.
    const TCellCase cases[] = {
        {"sum", F::rmcfSum, {Variant(2), Variant(4)}, Variant(6), 2},
        {"a Null changes neither sum nor count", F::rmcfSum, {Variant(2), Variant::Null(), Variant(4)}, Variant(6), 2},
        {"a Null first", F::rmcfSum, {Variant::Null(), Variant(4)}, Variant(4), 1},
        {"average: the sum until the totals divide it", F::rmcfAvg, {Variant(2), Variant::Null(), Variant(4)},
         Variant(6), 2},
        {"count of the values that are not Null", F::rmcfCount, {Variant(5), Variant::Null(), Variant(7)}, Variant(2), 2},
        {"min", F::rmcfMin, {Variant(5), Variant::Null(), Variant(3), Variant(9)}, Variant(3), 3},
        {"max", F::rmcfMax, {Variant(5), Variant(3), Variant(9)}, Variant(9), 3},
        {"texts collect one per line", F::rmcfSum, {Variant(QStringLiteral("a")), Variant(QStringLiteral("b"))},
         Variant(QStringLiteral("a\r\nb")), 2},
        {"only Nulls", F::rmcfMax, {Variant::Null(), Variant::Null()}, Variant::Null(), 0},
    };
    for (const TCellCase& c : cases) {
        SCOPED_TRACE(c.what);
        TMatrixCross cross;
        // With no row or column levels, each value falls into the single cell 0, 0, 0.
        cross.SetCellLevel(1);
        cross.SetCellFunctions(0, c.function);
        cross.BeginMatrix();
        for (const Variant& v : c.values)
            cross.AddValue({}, {}, {v});
        const TRMCrossCell& cell = cross.GetCell(0, 0, 0);
        // Whether the value is Null is compared on its own, so the test doesn't depend on how two
        // Null Variants compare with each other.
        EXPECT_EQ(cell.Value.IsNull(), c.value.IsNull());
        if (!c.value.IsNull()) {
            EXPECT_EQ(cell.Value, c.value) << platform::VarToStr(cell.Value).toStdString();
        }
        EXPECT_EQ(cell.Count, c.count);
    }
}

TEST(CrossMatrix, ColumnsKeepTheirCellsWhenOthersAreInsertedBeforeThem)
{
    TMatrixCross cross;
    cross.SetRowLevel(1);
    cross.SetColumnLevel(1);
    // Two cell levels receive the same numbers, one summing and one counting, so a mix-up between
    // the levels shows at once.
    cross.SetCellLevel(2);
    cross.SetColumnSort(0, TRMCrossSortOrder::rmcsAscending);
    cross.SetCellFunctions(1, TRMCrossCellFunction::rmcfCount);
    cross.BeginMatrix();
    cross.AddValue({V("r1")}, {V("b")}, {Variant(10), Variant(10)});
    cross.AddValue({V("r2")}, {V("a")}, {Variant(20), Variant(20)});
    cross.AddValue({V("r1")}, {V("a")}, {Variant(30), Variant(30)});
    EXPECT_EQ(Keys(*cross.Columns()), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // ColumnNo keeps the order of arrival: b came first and holds 0, a came second and holds 1,
    // although a now stands before b. GetValue takes the sorted position, so column 0 has to lead
    // to a's cells.
    EXPECT_EQ(cross.Columns()->Column(0).ColumnNo, 1);
    EXPECT_EQ(cross.Columns()->Column(1).ColumnNo, 0);
    EXPECT_EQ(cross.GetValue(0, 0, 0), Variant(30)); // r1, a
    EXPECT_EQ(cross.GetValue(0, 1, 0), Variant(10)); // r1, b
    EXPECT_EQ(cross.GetValue(1, 0, 0), Variant(20)); // r2, a
    EXPECT_TRUE(cross.GetValue(1, 1, 0).IsNull()) << "r2, b received nothing";
    // Level 1 counts, so the one value 20 received by r2 and a gives 1.
    EXPECT_EQ(cross.GetValue(1, 0, 1), Variant(1));
    // Keys of GetCellByValue are found or made as AddValue does.
    EXPECT_EQ(&cross.GetCellByValue({V("r2")}, {V("a")}).Items(0), &cross.GetCell(1, 0, 0));
    // Merely asking for an unknown pair creates its row and its column. The rows have no sort
    // order set, so r0 goes to the end and not before r1.
    cross.GetCellByValue({V("r0")}, {V("c")});
    EXPECT_EQ(Keys(*cross.Rows()), QStringList({QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r0")}));
    EXPECT_EQ(cross.ColumnCount(), 3);
}

TEST(CrossMatrix, LevelsStayWithinTenAndNameTheirFields)
{
    TMatrixCross cross;
    // A level that is too high is cut to 10 and one below zero becomes 0, without an error. The
    // field list grows with the level and gets numbered default names.
    cross.SetRowLevel(12);
    EXPECT_EQ(cross.RowLevel(), 10);
    EXPECT_EQ(cross.RowFields()->Count(), 10);
    EXPECT_EQ(cross.RowFields()->Strings(9), QStringLiteral("Row10"));
    cross.SetColumnLevel(2);
    EXPECT_EQ(cross.ColumnFields()->Text(), QStringLiteral("Column1\r\nColumn2\r\n"));
    cross.SetCellLevel(-3);
    EXPECT_EQ(cross.CellLevel(), 0);
    // Index 10 is still accepted here, one past the last of ten levels, whereas 11 is refused in
    // the test that follows.
    EXPECT_EQ(cross.GetRowSort(10), TRMCrossSortOrder::rmcsNone);
    EXPECT_EQ(cross.GetCellFunctions(9), TRMCrossCellFunction::rmcfSum);
}

TEST(CrossMatrix, RefusalsNameTheirCause)
{
    struct TRow {
        const char* what;
        std::function<void(TMatrixCross&)> act;
        const char* message;
    };
    // Each action runs against a matrix with two row levels, one column level, one cell level and
    // a single value. Row 5 and cell level 1 therefore lie outside it, and the index that was
    // refused appears in the message.
    const TRow rows[] = {
        {"fewer row values than levels", [](TMatrixCross& c) { c.AddValue({V("a")}, {V("x")}, {Variant(1)}); },
         "交叉表的行、列或单元格值少于其级数"},
        {"fewer cell values than levels", [](TMatrixCross& c) { c.AddValue({V("a"), V("b")}, {V("x")}, {}); },
         "交叉表的行、列或单元格值少于其级数"},
        {"a row past the matrix", [](TMatrixCross& c) { c.GetValue(5, 0, 0); }, "List index out of bounds (5)"},
        {"a cell level past the cells", [](TMatrixCross& c) { c.GetValue(0, 0, 1); }, "List index out of bounds (1)"},
        {"a level index past 10", [](TMatrixCross& c) { c.SetRowSort(11, TRMCrossSortOrder::rmcsNone); },
         "List index out of bounds (11)"},
        {"a level index below 0", [](TMatrixCross& c) { c.GetColumnTotal(-1); }, "List index out of bounds (-1)"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        TMatrixCross cross;
        cross.SetRowLevel(2);
        cross.SetColumnLevel(1);
        cross.SetCellLevel(1);
        cross.BeginMatrix();
        cross.AddValue({V("a"), V("b")}, {V("x")}, {Variant(1)});
        // Only EListError is caught, so an exception of another type escapes and fails the test as
        // well.
        try {
            row.act(cross);
            ADD_FAILURE() << "no error";
        } catch (const platform::EListError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(row.message));
        }
        // The number of values has to be checked before a row is created, or a refused AddValue
        // would leave a half-filled row behind.
        EXPECT_EQ(cross.RowCount(), 1) << "nothing was added";
    }
}

// Keys found through the index land where the scan of every held key puts
// them, and the scan finds the same item the look-up gives, for streams of
// keys of each kind the index takes and for streams that mix kinds.
TEST(CrossMatrix, LookUpsAgreeWithTheScanInEveryOrder)
{
    using O = TRMCrossSortOrder;
    // The ranges are small so that keys repeat. Small integers with Null give five values, hence
    // at most 5 × 5 × 5 = 125 keys of three levels for 400 draws, and both held and new keys are
    // certain to occur.
    const struct {
        const char* what;
        std::function<Variant(quint32)> value; // from a pseudo-random number
    } kinds[] = {
        {"small integers and Null", [](quint32 r) { return r % 7 == 0 ? Variant::Null() : Variant(int(r % 4)); }},
        {"integers and equal doubles", [](quint32 r) { return r % 2 ? Variant(int(r % 3)) : Variant(double(r % 3)); }},
        {"texts", [](quint32 r) { return Variant(QString(QChar(u'a' + r % 3))); }},
        {"Booleans", [](quint32 r) { return Variant(r % 3 == 0); }},
        {"a number's text among numbers",
         [](quint32 r) { return r % 11 == 0 ? Variant(QStringLiteral("1")) : Variant(int(r % 3)); }},
        {"numbers and Booleans", [](quint32 r) { return r % 5 == 0 ? Variant(true) : Variant(int(r % 2)); }},
    };
    for (const O order : {O::rmcsNone, O::rmcsGrouping}) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(kind.what) + (order == O::rmcsNone ? ", no order" : ", grouping"));
            TRMArraySortOrder sort{};
            sort.fill(order);
            TRMCrossRows rows(3, sort, 1);
            // A fixed seed gives the same stream in each run, so a failing key number can be
            // reproduced. The unsigned arithmetic wraps at 32 bits by definition, and the shift
            // drops the low bits, which repeat after short periods in such a generator.
            quint32 seed = 12345;
            const auto next = [&seed] {
                seed = seed * 1103515245u + 12345u;
                return seed >> 8;
            };
            for (int i = 0; i < 400; ++i) {
                // Braces evaluate their elements from left to right, so the three draws fill the
                // levels in a defined order.
                const TRMArrayVariant key{kind.value(next()), kind.value(next()), kind.value(next())};
                int index = 0;
                // The scan has to run before GetByValue, which may insert the key. It yields the
                // position of a held key, or the place where a new one belongs.
                const bool held = rows.FindItem(key, index);
                const TRMCrossItem* scanned = held ? &rows.Items(index) : nullptr;
                const int before = rows.Count();
                const TRMCrossItem& found = rows.GetByValue(key);
                if (held) {
                    // Addresses are compared, not keys: the look-up must return the very item that
                    // the scan found.
                    ASSERT_EQ(&found, scanned) << "key " << i;
                    ASSERT_EQ(rows.Count(), before);
                } else {
                    ASSERT_EQ(rows.Count(), before + 1) << "key " << i;
                    // A new item must stand where the scan wanted it. A position beyond the old
                    // end means appending, and the old count is then the index of the last item.
                    ASSERT_EQ(&rows.Items(std::min(index, before)), &found) << "key " << i;
                }
            }
        }
    }
}

TEST(CrossMatrix, AMatrixPastTheCellLimitIsRefused)
{
    TMatrixCross cross;
    // The name is part of the expected message.
    cross.SetName(QStringLiteral("Cross1"));
    cross.SetRowLevel(1);
    cross.SetColumnLevel(1);
    cross.SetCellLevel(1);
    cross.BeginMatrix();
    // The largest square that still fits. Were the limit 10, side would be 3: 9 cells pass and 4 ×
    // 4 = 16 do not. Each diagonal value adds one row and one column, so the limit is reached with
    // few values.
    const int side = int(std::sqrt(double(platform::MaxCrossCells)));
    for (int i = 0; i < side; ++i)
        cross.AddValue({Variant(i)}, {Variant(i)}, {Variant(1)});
    EXPECT_EQ(cross.RowCount(), side);
    // Rows and columns are both side + 1 at this point, so one argument fills both places marked
    // %1.
    ExpectRaises<platform::Exception>([&] { cross.AddValue({Variant(side)}, {Variant(side)}, {Variant(1)}); },
                                      QStringLiteral("交叉表 Cross1 有 %1 行 %1 列，超过交叉表最多 %2 个单元格")
                                          .arg(side + 1)
                                          .arg(platform::MaxCrossCells));
}

} // namespace
