/*
 * Checks the SQLite connection and query against real database files in a temporary folder. The
 * usual path is that ExecSQL sets up tables, a TSQLiteQuery opens a table or a select, fields are
 * read or edited, and a second query or the file's bytes confirm what was stored. A query opened
 * with OpenTable can write back to its table, while those given a select through SetSQL are used
 * here for reading and refuse changes. Closing the connection also closes its queries, and a later
 * Open on a query brings the connection back.
 */
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/data/sqlite_query.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class SQLiteQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works without a
        // folder.
        ASSERT_TRUE(dir.isValid());
        // Only names the file. Nothing is created until a statement or a query needs the
        // connection.
        conn.SetDatabase(dir.filePath(QStringLiteral("sub.sdb")));
    }
    QTemporaryDir dir;
    TSQLiteConnection conn;
};

TEST_F(SQLiteQueryTest, MissingFileIsCreatedAndTypedColumnsRoundTrip)
{
    EXPECT_FALSE(QFile::exists(conn.Database()));
    conn.ExecSQL(QStringLiteral("create table T(s NVARCHAR(20), i INTEGER, b BOOLEAN, f FLOAT, d DATETIME, x BLOB)"));
    EXPECT_TRUE(QFile::exists(conn.Database()));

    TSQLiteQuery q(conn);
    q.OpenTable(QStringLiteral("T"));
    ASSERT_EQ(q.FieldCount(), 6);
    EXPECT_EQ(q.Fields(0).DataType(), ftWideString);
    // The size comes from the declared column type, here the 20 in NVARCHAR(20).
    EXPECT_EQ(q.Fields(0).Size(), 20);
    q.Append();
    q.Fields(0).SetAsString(QStringLiteral("中文 'quoted'"));
    q.Fields(1).SetAsString(QStringLiteral("-12"));
    q.Fields(2).SetAsString(QStringLiteral("True"));
    q.Fields(3).SetAsString(QStringLiteral("2.25"));
    q.Fields(4).SetAsString(QStringLiteral("2024/2/29 23:59:58"));
    // The length is given because the data begins with a zero byte, which would otherwise end it
    // at once.
    q.Fields(5).SetAsBytes(QByteArray("\x00\x01\xfe", 3));
    q.Post();
    q.Append();
    q.Post(); // all null
    q.Close();

    // A fresh query has to fetch the rows from the database, so the values can't come from the
    // buffer of the query that wrote them.
    TSQLiteQuery back(conn);
    back.SetSQL(QStringLiteral("select * from T"));
    back.Open();
    ASSERT_EQ(back.RecordCount(), 2);
    EXPECT_EQ(back.Fields(0).AsString(), QStringLiteral("中文 'quoted'"));
    EXPECT_EQ(back.Fields(1).AsInteger(), -12);
    EXPECT_TRUE(back.Fields(2).AsBoolean());
    EXPECT_DOUBLE_EQ(back.Fields(3).AsFloat(), 2.25);
    EXPECT_EQ(back.Fields(4).AsString(), QStringLiteral("2024/2/29 23:59:58"));
    EXPECT_EQ(back.Fields(5).AsBytes(), QByteArray("\x00\x01\xfe", 3));
    back.Next();
    for (int i = 0; i < back.FieldCount(); ++i)
        EXPECT_TRUE(back.Fields(i).IsNull()) << i;

    // Stored forms other programs read: ISO date text, 0/1 booleans, real blobs.
    TSQLiteQuery raw(conn);
    // An expression such as d || '' or b * 1 has no declared column type in SQLite, so the stored
    // value comes back without being read as a date or a boolean. The condition skips the row of
    // nulls.
    raw.SetSQL(QStringLiteral("select typeof(x), d || '', b * 1, hex(x) from T where s is not null"));
    raw.Open();
    EXPECT_EQ(raw.Fields(0).AsString(), QStringLiteral("blob"));
    EXPECT_EQ(raw.Fields(1).AsString(), QStringLiteral("2024-02-29 23:59:58"));
    EXPECT_EQ(raw.Fields(2).AsString(), QStringLiteral("1"));
    EXPECT_EQ(raw.Fields(3).AsString(), QStringLiteral("0001FE"));
}

// Date texts another program stored: the store's own form, ISO padded or
// not and the fixed settings' form read as dates; any other text reads as
// Null and is reported once, the rest of the query loading as it is.
TEST_F(SQLiteQueryTest, DateTextsOfOtherProgramsReadOrBecomeNullWithOneReport)
{
    const struct {
        const char* stored;
        const char* read; // as text; empty for Null
    } cases[] = {
        {"2024-03-05 14:07:09", "2024/3/5 14:07:09"}, {"2024-03-05", "2024/3/5"},
        {"2024-3-5 8:05", "2024/3/5 8:05:00"},        {"2024-03-05T14:07:09.250", "2024/3/5 14:07:09"},
        {"2024/3/5 14:07:09", "2024/3/5 14:07:09"},   {"05.03.2024", ""},
        {"soon", ""},
    };
    conn.ExecSQL(QStringLiteral("create table T(n INTEGER, d DATETIME)"));
    qint64 n = 0;
    for (const auto& c : cases)
        conn.ExecSQL(QStringLiteral("insert into T values (?, ?)"), {++n, QString::fromLatin1(c.stored)});

    TSQLiteQuery q(conn);
    q.SetSQL(QStringLiteral("select n, d from T order by n"));
    ASSERT_NO_THROW(q.Open());
    ASSERT_EQ(q.RecordCount(), int(std::size(cases)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // An empty expected text stands for Null, and the field must say so itself, not just read
        // as empty text.
        EXPECT_EQ(q.Fields(1).IsNull(), *c.read == '\0');
        EXPECT_EQ(q.Fields(1).AsString(), QString::fromLatin1(c.read));
        q.Next();
    }
    // Rows count from 1, so 05.03.2024 is row 6. Only the first unreadable text is quoted, and the
    // total of 2 takes in "soon" as well.
    EXPECT_EQ(q.ReadProblem(), QStringLiteral("表 T 列 d 第 6 行的日期时间“05.03.2024”无法识别，读作空值（共 2 处）"));

    // Leaves the five readable rows. Opening again must clear the earlier report.
    q.SetSQL(QStringLiteral("select d from T where n < 6"));
    q.Open();
    EXPECT_EQ(q.ReadProblem(), QString());
}

TEST_F(SQLiteQueryTest, ValuesAndNamesNeverBecomeSQL)
{
    const QString hostile = QStringLiteral("x'); drop table T; --");
    // The name contains a quote, which quoting doubles: T"x is written as "T""x" in the statements
    // below.
    conn.ExecSQL(QStringLiteral("create table %1(v TEXT)").arg(QuoteSQLIdentifier(QStringLiteral("T\"x"))));
    conn.ExecSQL(QStringLiteral("insert into \"T\"\"x\"(v) values(?)"), {hostile});
    // More than one statement in a call is refused. That the drop didn't run is shown by the table
    // still opening further down.
    EXPECT_THROW(conn.ExecSQL(QStringLiteral("select 1; drop table \"T\"\"x\"")), EDatabaseError);
    // A placeholder without a value is an error, not a silent null.
    EXPECT_THROW(conn.ExecSQL(QStringLiteral("insert into \"T\"\"x\"(v) values(?)")), EDatabaseError);

    TSQLiteQuery q(conn);
    q.OpenTable(QStringLiteral("T\"x"));
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0).AsString(), hostile);
}

TEST_F(SQLiteQueryTest, RollbackKeepsTheOldStateAndCloseClosesQueries)
{
    conn.ExecSQL(QStringLiteral("create table T(v INTEGER)"));
    conn.ExecSQL(QStringLiteral("insert into T values(1)"));
    conn.StartTransaction();
    // SQLite's transactions cover table definitions too, so the rollback has to bring back the old
    // column v along with its row.
    conn.ExecSQL(QStringLiteral("drop table T"));
    conn.ExecSQL(QStringLiteral("create table T(w TEXT)"));
    conn.Rollback();

    TSQLiteQuery q(conn);
    q.OpenTable(QStringLiteral("T"));
    EXPECT_EQ(q.Fields(0).FieldName(), QStringLiteral("v"));
    EXPECT_EQ(q.RecordCount(), 1);
    conn.Close();
    // The query holds on to nothing of the closed connection: it has become inactive by itself.
    EXPECT_FALSE(q.Active());

    TSQLiteQuery readOnly(conn);
    // A query given as SQL names no table to write to, so the appended row fails at Post.
    readOnly.SetSQL(QStringLiteral("select v from T"));
    readOnly.Open();
    readOnly.Append();
    EXPECT_THROW(readOnly.Post(), EDatabaseError);
}

TEST(SQLiteConnection, UnusableDatabaseRaisesTheDatabaseError)
{
    TSQLiteConnection conn;
    // No database name has been set, and opening must raise instead of working on some unnamed
    // database.
    EXPECT_THROW(conn.Open(), EDatabaseError);
    conn.SetDatabase(QStringLiteral("/nonexistent-folder/x/y.sdb"));
    EXPECT_THROW(conn.Open(), EDatabaseError);
    QTemporaryDir dir;
    const QString notDb = dir.filePath(QStringLiteral("junk.sdb"));
    QFile f(notDb);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'z'));
    f.close();
    conn.SetDatabase(notDb);
    // SQLite may accept a foreign file on opening and find out only when it first reads it, so a
    // statement that reads is used here.
    EXPECT_THROW(conn.ExecSQL(QStringLiteral("select * from sqlite_master")), EDatabaseError);
}

} // namespace

namespace {

TEST_F(SQLiteQueryTest, ClosedQueryReadsFieldDefinitionsWithoutFetching)
{
    conn.ExecSQL(QStringLiteral("create table T(w NVARCHAR(20), n INTEGER, x BLOB)"));
    conn.ExecSQL(QStringLiteral("insert into T values('a', 1, null)"));
    TSQLiteQuery q(conn);
    q.SetSQL(QStringLiteral("select * from T"));
    EXPECT_FALSE(q.FieldDefsUpdated());
    q.UpdateFieldDefs();
    EXPECT_TRUE(q.FieldDefsUpdated());
    EXPECT_FALSE(q.Active());
    // The table holds a row, but reading the definitions fetches none, so the count stays 0.
    EXPECT_EQ(q.RecordCount(), 0);
    ASSERT_EQ(q.FieldDefs().size(), 3u);
    // Field names are found without regard to case: the column is declared as w and looked up as
    // W.
    EXPECT_EQ(q.FindFieldDef(QStringLiteral("W"))->DataType, ftWideString);
    EXPECT_EQ(q.FindFieldDef(QStringLiteral("w"))->Size, 20);
    EXPECT_EQ(q.FindFieldDef(QStringLiteral("n"))->DataType, ftLargeint);
    EXPECT_EQ(q.FindFieldDef(QStringLiteral("x"))->DataType, ftBlob);
    q.SetSQL(QStringLiteral("select n from T"));
    // A new SQL text makes the known definitions stale, so they count as not read until asked for
    // again.
    EXPECT_FALSE(q.FieldDefsUpdated());
    q.SetSQL(QStringLiteral("select nothing from T"));
    // The statement has to be prepared to learn its columns, so an unknown column already raises
    // here, without an Open.
    EXPECT_THROW(q.UpdateFieldDefs(), EDatabaseError);
}

TEST_F(SQLiteQueryTest, PriorAndBookmarksWalkEveryFetchedRow)
{
    conn.ExecSQL(QStringLiteral("create table T(n INTEGER)"));
    for (int i = 1; i <= 4; ++i)
        conn.ExecSQL(QStringLiteral("insert into T values(?)"), {qint64(i)});
    TSQLiteQuery q(conn);
    q.SetSQL(QStringLiteral("select n from T order by n"));
    q.Open();
    q.Last();
    const TBookmark last = q.GetBookmark();
    q.Prior();
    q.Prior();
    // From row 4, two steps back lead to row 2, which works because the rows already fetched are
    // kept.
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
    q.GotoBookmark(last);
    EXPECT_EQ(q.Fields(0).AsInteger(), 4);
}

TEST_F(SQLiteQueryTest, EditsAndDeletesReachOneRowOfTheUpdateTable)
{
    conn.ExecSQL(QStringLiteral("create table T(k INTEGER, v VARCHAR(10))"));
    // Two rows are equal in every column and the table has no key, so a change matched by values
    // alone would hit both.
    for (const char* row : {"1,'a'", "1,'a'", "2,null"})
        conn.ExecSQL(QStringLiteral("insert into T values(%1)").arg(QLatin1String(row)));
    // Reads the table through a separate query, in rowid order and with null shown as "-", so the
    // check doesn't depend on what q holds.
    const auto rows = [&] {
        TSQLiteQuery check(conn);
        check.SetSQL(QStringLiteral("select k, coalesce(v, '-') from T order by rowid"));
        check.Open();
        QStringList all;
        for (; !check.Eof(); check.Next())
            all << check.Fields(0).AsString() + check.Fields(1).AsString();
        return all;
    };
    TSQLiteQuery q(conn);
    q.OpenTable(QStringLiteral("T"));
    EXPECT_TRUE(q.CanModify());
    q.Edit();
    q.Fields(1).SetAsString(QStringLiteral("b"));
    q.Post();
    // Only the first of the two equal rows has changed.
    EXPECT_EQ(rows(), QStringList({"1b", "1a", "2-"}));
    // This row's v is null, which SQL's = never matches, so the row must be found in a way that
    // allows for null.
    q.Last();
    q.Edit();
    q.Fields(0).SetAsInteger(3);
    q.Post();
    q.First();
    q.Next();
    // First and Next lead to the row "1a", the twin left unchanged above; its neighbour "1b" has
    // to survive.
    q.Delete();
    EXPECT_EQ(rows(), QStringList({"1b", "3-"}));
    EXPECT_EQ(q.RecordCount(), 2);

    // A row changed behind the query's back is no longer found.
    conn.ExecSQL(QStringLiteral("update T set v = 'c' where k = 1"));
    q.First();
    // The query still holds v as 'b' while the table now has 'c', so no row matches. The delete
    // raises and the query keeps both of its rows.
    EXPECT_THROW(q.Delete(), EDatabaseError);
    EXPECT_EQ(q.RecordCount(), 2);

    const QString file = conn.Database();
    // The connection is closed before the file is read, so that the bytes are compared with no
    // connection open.
    conn.Close();
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    TSQLiteQuery readOnly(conn);
    readOnly.SetSQL(QStringLiteral("select * from T"));
    readOnly.Open();
    EXPECT_FALSE(readOnly.CanModify());
    // Each way of changing the data must end in the same error; in the edit case it may come from
    // any of the three steps.
    for (const auto& change : std::vector<std::function<void()>>{
             [&] { readOnly.Delete(); },
             [&] {
                 readOnly.Edit();
                 readOnly.Fields(0).SetAsInteger(9);
                 readOnly.Post();
             },
             [&] { readOnly.AppendRecord({Variant(5)}); },
         }) {
        try {
            change();
            ADD_FAILURE() << "a read-only query changed";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Cannot modify a read-only dataset"));
        }
        // Leaves any edit or insert state that the refused change began, so the next one starts
        // from plain browsing.
        readOnly.Cancel();
    }
    EXPECT_EQ(readOnly.RecordCount(), 2);
    conn.Close();
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Byte for byte the same file: the refused changes wrote nothing, not even something that a
    // query would not show.
    EXPECT_EQ(after.readAll(), bytes);
}

} // namespace
