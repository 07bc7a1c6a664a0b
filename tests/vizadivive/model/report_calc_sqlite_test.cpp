/*
 * Checks how a report evaluates expressions over live SQLite data. The fixture fills ten one-row
 * tables in a temporary database, opens a dataset on each, sets engine counters and a variable,
 * and prepares the report's script; the tests then call Calc and compare values and error lines.
 * Calc reads the row on which a dataset stands, so the set-up leaves them open and positioned.
 * Fields, system variables, null handling, expressions stored by Set and the text of errors are
 * covered.
 */
#include "platform/runtime/exceptions.h"
#include "platform/data/sqlite_query.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/interfaces/shared_objects.h"
#include "vizadivive/script/script_languages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;
using platform::Variant;

// The ten letter tables as the main window makes them from sample data, one
// row each: table N (A = 1 … I = 9) holds "<letter> item", N, N + 0.5, paid
// when N is odd and the due date N days after 1899-12-30; table J holds a
// row of nulls. Each has a letter dataset over it, listed in the report.
class CalcOverLetterTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fsInitializeScriptLanguages(); }

    void SetUp() override
    {
        connection.SetDatabase(dir.filePath(QStringLiteral("letters.sdb")));
        connection.StartTransaction();
        for (int n = 1; n <= 10; ++n) {
            const QString letter(QChar(u'A' + n - 1));
            connection.ExecSQL(QStringLiteral("create table %1 (name text, qty integer, price real, paid boolean, "
                                              "due datetime)")
                                   .arg(platform::QuoteSQLIdentifier(letter)));
            const QString insert =
                QStringLiteral("insert into %1 values (?, ?, ?, ?, ?)").arg(platform::QuoteSQLIdentifier(letter));
            if (letter == QLatin1String("J"))
                connection.ExecSQL(insert, {{}, {}, {}, {}, {}});
            else
                connection.ExecSQL(insert,
                                   {letter + QStringLiteral(" item"), qint64(n), n + 0.5, qint64(n % 2), double(n)});
        }
        connection.Commit();
        for (int n = 1; n <= 10; ++n) {
            const QString letter(QChar(u'A' + n - 1));
            auto query = std::make_unique<platform::TSQLiteQuery>(connection);
            query->SetSQL(QStringLiteral("select * from %1").arg(platform::QuoteSQLIdentifier(letter)));
            auto* dataset = new TfrxDBDataset(&window);
            dataset->SetUserName(letter);
            dataset->SetDataSet(query.get());
            dataset->Initialize();
            dataset->Open();
            // Puts the dataset on its only row, the one the expected values come from.
            dataset->First();
            report.DataSets().Add(dataset);
            // Moving the unique_ptr leaves the query at the same address, so the pointer given to
            // the dataset stays good for as long as the vector holds it.
            queries.push_back(std::move(query));
        }
        // The value is an expression and not a text: Sum5 is expected to read as 5.
        report.Variables().SetVariable(QStringLiteral("Sum5"), QStringLiteral("2 + 3"));
        report.Engine().SetStartDate(46000);
        report.Engine().SetStartTime(0.5);
        report.Engine().SetTotalPages(7);
        report.Engine().SetCurLine(3);
        report.Engine().SetCurLineThrough(13);
        // Page numbers count from 0 here: with 4 set, Page# is expected to give 5.
        report.PreviewPages()->SetCurPage(4);
        ASSERT_TRUE(report.PrepareScript()) << report.Errors().join(u'\n').toStdString();
        report.SetCurObject(QStringLiteral("Memo1"));
    }

    // Declaration order matters: members are destroyed from last to first, so the report goes
    // before the window that owns the datasets, then the queries, the connection and at last the
    // folder with the database file.
    QTemporaryDir dir;
    platform::TSQLiteConnection connection;
    std::vector<std::unique_ptr<platform::TSQLiteQuery>> queries;
    platform::TComponent window{nullptr};
    TfrxReport report{nullptr};
};

} // namespace

TEST_F(CalcOverLetterTables, FieldsVariablesAndExpressions)
{
    // Shared variables are process-wide, so the test clears them at its end. The entry stored as
    // CopyName0 is what CopyName# is expected to read.
    frxSharedVariables().SetVariable(QStringLiteral("CopyName0"), QStringLiteral("Copy 1"));
    struct Case {
        const char* expression;
        Variant expected;
    };
    // The arithmetic cases also check precedence: 1 + 3 * 10 gives 31. Plain Page and TotalPages
    // give 0 although 4 and 7 were set, while their # forms give 5 and 7; Line and Line# read two
    // separate counters, 3 and 13.
    const Case cases[] = {
        {"A.\"name\"", QStringLiteral("A item")},
        {"C.\"qty\"", 3},
        {"B.\"price\"", 2.5},
        {"A.\"paid\"", true},
        {"B.\"paid\"", false},
        {"I.\"due\"", Variant::FromDateTime(9)},
        // Nulls become the field type's default.
        {"J.\"name\"", QString()},
        {"J.\"qty\"", 0},
        {"J.\"price\"", 0},
        {"J.\"paid\"", false},
        {"J.\"due\"", 0},
        {"<A.\"qty\"> + <C.\"qty\"> * 10", 31},
        {"<H.\"name\"> + '!'", QStringLiteral("H item!")},
        // The nine system variables.
        {"Date", Variant::FromDateTime(46000)},
        {"Time", Variant::FromDateTime(0.5)},
        {"Page", 0},
        {"Page#", 5},
        {"TotalPages", 0},
        {"TotalPages#", 7},
        {"Line", 3},
        {"Line#", 13},
        {"CopyName#", QStringLiteral("Copy 1")},
        {"Sum5", 5},
        {"<Sum5> * 2", 10},
        {"IIF(<D.\"qty\"> > 3, 'more', 'less')", QStringLiteral("more")},
        {"IIF(<C.\"qty\"> > 3, 'more', 'less')", QStringLiteral("less")},
        {"Get('E.\"qty\"') + 1", 6},
        {"Get('Sum5')", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(report.Calc(QString::fromUtf8(c.expression)), c.expected);
    }
    EXPECT_EQ(report.Errors(), QStringList());
    frxSharedVariables().Clear();
}

TEST_F(CalcOverLetterTables, NullsStayNullWithoutConvertNulls)
{
    // The option is changed after the script was prepared and must still act on the next Calc.
    report.EngineOptions()->SetConvertNulls(false);
    for (const char* field : {"J.\"name\"", "J.\"qty\"", "J.\"paid\"", "J.\"due\""}) {
        SCOPED_TRACE(field);
        EXPECT_TRUE(report.Calc(QString::fromLatin1(field)).IsNull());
    }
}

TEST_F(CalcOverLetterTables, SetStoresAnExpressionReadLater)
{
    // Set keeps the expression's text, so Later is worked out when it is read: 2 * 10 gives 20,
    // and adding A's qty of 1 gives 21.
    report.Calc(QStringLiteral("Set('Later', '<B.\"qty\"> * 10')"));
    EXPECT_EQ(report.Calc(QStringLiteral("Later")), Variant(20));
    EXPECT_EQ(report.Calc(QStringLiteral("<Later> + <A.\"qty\">")), Variant(21));
}

TEST_F(CalcOverLetterTables, ErrorsNameTheObjectAndUnknownNamesAreLines)
{
    struct Case {
        const char* expression;
        bool raises;
        const char* line;
    };
    const Case cases[] = {
        {"<A.\"qty\"> +", true, "Memo1: "},
        {"<A.\"qty\"> / 0", true, "Memo1: "},
        {"Get('K.\"qty\"')", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // Lines pile up in the report between cases, and both branches expect just one.
        report.Errors().clear();
        if (c.raises) {
            EXPECT_THROW(report.Calc(QString::fromUtf8(c.expression)), platform::Exception);
            ASSERT_EQ(report.Errors().size(), 1);
            EXPECT_TRUE(report.Errors()[0].startsWith(QLatin1String(c.line))) << report.Errors()[0].toStdString();
        } else {
            // An unknown name raises nothing: the result is null and the line carries no "Memo1: "
            // in front.
            EXPECT_TRUE(report.Calc(QString::fromUtf8(c.expression)).IsNull());
            EXPECT_EQ(report.Errors(),
                      QStringList{frxResources().Get(QStringLiteral("clUnknownVar")) + QStringLiteral(" K.\"qty\"")});
        }
    }
}
