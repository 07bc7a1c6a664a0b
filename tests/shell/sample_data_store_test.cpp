/*
 * Checks the sample-data store from end to end: a JSON text is saved beside a template, read back,
 * and built into tables named by letter in an SQLite file. The fixture's Build drives that path
 * and logs the hook calls, while Query reads the resulting file through a separate connection, so
 * the expectations rest on what reached the file and not on the store's own view. The remaining
 * tests cover failed builds that must leave the old table alone, the wording and position in error
 * messages, peak memory in a child process, and the move of old text files into the store.
 */
#include "platform/runtime/exceptions.h"
#include "platform/runtime/text_functions.h"
#include "shell/sample_data_store.h"
#include "shell/shell_prompts.h"
#include "child_peak.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <sqlite3.h>

using namespace shell;
using platform::TSQLiteQuery;
using testsupport::WriteFileBytes;

namespace {

// Reads the store with the SQLite C API directly, as any other program would.
QStringList Query(const QString& dbPath, const char* sql)
{
    // Gives one string per row with its cells joined by '|'. SQL NULL and the text "NULL" print
    // alike, so a check that must tell them apart also selects typeof(). Failures come back as a
    // marked row, which makes the comparison fail with a readable reason.
    sqlite3* db = nullptr;
    QStringList rows;
    // Read-only mode doesn't create a missing file, so a store that was never written shows up as
    // "<cannot open>". SQLite usually hands out a handle even when opening fails, hence the close
    // on that path too.
    if (sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("<cannot open>")};
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        rows << QStringLiteral("<error> ") + QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList cells;
            // The type is asked for before the text, because sqlite3_column_text may convert the
            // value and the type is undefined after that.
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                cells << (sqlite3_column_type(stmt, c) == SQLITE_NULL
                              ? QStringLiteral("NULL")
                              : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
            rows << cells.join(QLatin1Char('|'));
        }
    }
    // The statement goes before the connection, since sqlite3_close refuses while a statement is
    // alive. After a failed prepare stmt is null, which finalize accepts.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

class RecordingPrompts : public ShellPrompts {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    // Grows over the whole test; a test that counts messages clears it first.
    QStringList messages;
};

class SampleDataStoreTest : public ::testing::Test {
protected:
    SampleDataStoreTest()
    {
        // The store is handed plain pointers; the queries array keeps ownership. The index is the
        // letter's position, 0 for A and 2 for C, as in hasFieldList and hasRows.
        std::array<TSQLiteQuery*, LetterCount> ptrs{};
        for (int i = 0; i < LetterCount; ++i) {
            queries[static_cast<std::size_t>(i)] = std::make_unique<TSQLiteQuery>(connection);
            ptrs[static_cast<std::size_t>(i)] = queries[static_cast<std::size_t>(i)].get();
        }
        textQuery = std::make_unique<TSQLiteQuery>(connection);
        store = std::make_unique<SampleDataStore>(connection, *textQuery, ptrs, texts);
        templatePath = dir.filePath(QStringLiteral("x.fr3"));
        // The store file is named after the full template name, so x.fr3 gives x.fr3.sdb. Query is
        // given this path.
        db = templatePath + QStringLiteral(".sdb");
    }

    // Saves the text, then rebuilds the tables from what was stored.
    BuildResult Build(const QString& text, QStringList* events = nullptr)
    {
        // Going through the store means the build sees the text as it is read back, not as the
        // test wrote it.
        store->SaveText(templatePath, text);
        const QString stored = store->ReadStoredText(templatePath);
        BuildHooks hooks;
        // The events pointer is captured by value and may be null, in which case the hooks log
        // nothing.
        hooks.fieldList = [events](int l) {
            if (events)
                *events << QStringLiteral("field ") + LetterAt(l);
        };
        // The count is taken from the letter's query inside the hook, so "rows A 4" also proves
        // that the query is already open on the filled table when the hook runs.
        hooks.rows = [events, this](int l) {
            if (events)
                *events << QStringLiteral("rows %1 %2")
                               .arg(LetterAt(l))
                               .arg(queries[static_cast<std::size_t>(l)]->RecordCount());
        };
        return store->build_sample_tables(stored, hooks, prompts);
    }

    // "表结构 <store>,表 <letter>", the place every message names.
    QString Where(char letter) const
    {
        return QStringLiteral("表结构 %1,表 %2").arg(db).arg(QLatin1Char(letter));
    }

    // Members are destroyed in reverse order: the store first, then the queries, then the
    // connection, and the directory last, when nothing holds its files open. Keep that order when
    // adding members.
    QTemporaryDir dir;
    TUserTexts texts;
    RecordingPrompts prompts;
    platform::TSQLiteConnection connection;
    std::array<std::unique_ptr<TSQLiteQuery>, LetterCount> queries;
    std::unique_ptr<TSQLiteQuery> textQuery;
    std::unique_ptr<SampleDataStore> store;
    QString templatePath;
    QString db;
};

TEST_F(SampleDataStoreTest, EveryFieldTypeReachesItsColumn)
{
    // The raw literal holds single backslashes, so "C:\temp\new" must be stored as typed, with \t
    // and \n not read as escapes. Type names match in any case (FTINTEGER), null may also be
    // spelled as a string, and the fourth row leaves out most members, which become NULL.
    const QString json = QStringLiteral(R"({
      "AField": [
        {"type":"ftString","name":"s","size":20,"required":false},
        {"type":"FTINTEGER","name":"i","size":0,"required":false},
        {"type":"ftBoolean","name":"b","size":0,"required":false},
        {"type":"ftFloat","name":"f","size":0,"required":false},
        {"type":"ftCurrency","name":"c","size":0,"required":false},
        {"type":"ftDateTime","name":"d","size":0,"required":false},
        {"type":"ftBlob","name":"x","size":0,"required":false},
        {"type":"ftString","name":"we`ird name","size":5,"required":false}],
      "AData": [
        {"s":"C:\temp\new","i":42,"b":true,"f":1.50,"c":"12.3456","d":"2024/3/5 14:07:09","x":"AAH+","we`ird name":"q"},
        {"s":"NULL","i":"null","b":null,"f":"Null","c":null,"d":null,"x":null},
        {"s":"x'); drop table A; --","i":-7,"b":"False","f":2,"c":0,"d":"2000/1/1","x":""},
        {"s":"iso","d":"2024-03-05"}]
    })");
    QStringList events;
    const BuildResult r = Build(json, &events);
    ASSERT_FALSE(r.Stopped()) << r.message.toStdString();
    EXPECT_EQ(events, (QStringList{QStringLiteral("field A"), QStringLiteral("rows A 4")}));
    EXPECT_TRUE(r.hasFieldList[0]);
    EXPECT_TRUE(r.hasRows[0]);
    EXPECT_FALSE(r.hasFieldList[1]);

    // The declared size doesn't reach the column: sizes 20 and 5 both give NVARCHAR(20000).
    EXPECT_EQ(Query(db, "select name, type from pragma_table_info('A')"),
              (QStringList{QStringLiteral("s|NVARCHAR(20000)"), QStringLiteral("i|INTEGER"),
                           QStringLiteral("b|BOOLEAN"), QStringLiteral("f|FLOAT"), QStringLiteral("c|FLOAT"),
                           QStringLiteral("d|DATETIME"), QStringLiteral("x|BLOB"),
                           QStringLiteral("we`ird name|NVARCHAR(20000)")}));
    // hex() yields an empty string for NULL and for an empty blob, so typeof(x) tells them apart:
    // "" in the third row is a blob of no bytes, null in the second is NULL. Dates are stored in
    // one form whatever their spelling, with midnight where no time is given.
    EXPECT_EQ(Query(db, "select s, i, b, f, c, d, hex(x), typeof(x), \"we`ird name\" from A order by rowid"),
              (QStringList{QStringLiteral("C:\\temp\\new|42|1|1.5|12.3456|2024-03-05 14:07:09|0001FE|blob|q"),
                           QStringLiteral("NULL|NULL|NULL|NULL|NULL|NULL||null|NULL"),
                           QStringLiteral("x'); drop table A; --|-7|0|2.0|0.0|2000-01-01 00:00:00||blob|NULL"),
                           QStringLiteral("iso|NULL|NULL|NULL|NULL|2024-03-05 00:00:00||null|NULL")}));
    // Query turns cells into text, where 42 looks the same as a number or a string; typeof shows
    // how it is really stored.
    EXPECT_EQ(Query(db, "select typeof(i), typeof(f) from A where rowid = 1"),
              QStringList{QStringLiteral("integer|real")});

    // The letter's query stays open on the table for the engine, and
    // changes nothing there.
    TSQLiteQuery& a = *queries[0];
    ASSERT_TRUE(a.Active());
    a.First();
    EXPECT_EQ(a.FieldByName(QStringLiteral("s")).AsString(), QStringLiteral("C:\\temp\\new"));
    EXPECT_FALSE(a.CanModify());
    EXPECT_THROW(a.Delete(), platform::EDatabaseError);
    // Edit and the assignment go through, and the refusal comes at Post. Cancel then drops the
    // pending edit before the next attempt.
    a.Edit();
    a.FieldByName(QStringLiteral("i")).SetAsInteger(1);
    EXPECT_THROW(a.Post(), platform::EDatabaseError);
    a.Cancel();
    EXPECT_THROW(a.AppendRecord({platform::Variant(QStringLiteral("new"))}), platform::EDatabaseError);
    // 42 and -7 give 35, as sum skips the two NULLs; any change let through above would alter the
    // count or the sum.
    EXPECT_EQ(Query(db, "select count(*), sum(i) from A"), QStringList{QStringLiteral("4|35")});
}

// A letter with fields but no data still gets an empty table and no rows event. The field hook
// runs before the field list is checked, so C is logged even though its list is a string and stops
// the build.
TEST_F(SampleDataStoreTest, LettersWithoutRowsAndTextsThatBuildNothing)
{
    QStringList events;
    BuildResult r = Build(QStringLiteral(R"({"AField":[{"type":"ftString","name":"v"}],"CField":"oops"})"), &events);
    EXPECT_TRUE(r.Stopped());
    EXPECT_EQ(r.message, QStringLiteral("CField 转为 array 出错\n") + Where('C'));
    EXPECT_EQ(prompts.messages, QStringList{r.message});
    EXPECT_EQ(events, (QStringList{QStringLiteral("field A"), QStringLiteral("field C")}));

    events.clear();
    // A string holding an array, "[]", is accepted as data and counts as rows, though there are
    // none. Member names are case-sensitive: were "aField" read as A's list, its unknown type
    // would stop the build.
    r = Build(QStringLiteral(R"({"AField":[{"type":"ftString","name":"v"}],
        "CField":[{"type":"ftInteger","name":"n"}], "CData":"[]", "aField":[{"type":"ftBogus","name":"v"}]})"),
              &events);
    ASSERT_FALSE(r.Stopped());
    EXPECT_EQ(events, (QStringList{QStringLiteral("field A"), QStringLiteral("field C"), QStringLiteral("rows C 0")}));
    EXPECT_FALSE(r.hasRows[0]);
    EXPECT_TRUE(r.hasRows[2]);
    EXPECT_EQ(Query(db, "select count(*) from A"), QStringList{QStringLiteral("0")});

    prompts.messages.clear();
    // A blank text, or one whose top level is not an object, is no error: no hook runs and no
    // message appears.
    for (const char* nothing : {"", "[1,2]", "  "}) {
        SCOPED_TRACE(nothing);
        events.clear();
        r = Build(QString::fromUtf8(nothing), &events);
        EXPECT_FALSE(r.Stopped());
        EXPECT_TRUE(events.isEmpty());
    }
    EXPECT_TRUE(prompts.messages.isEmpty());
    // Tables of letters the text no longer names stay as they were.
    EXPECT_EQ(Query(db, "select count(*) from sqlite_master where name in ('A','C')"),
              QStringList{QStringLiteral("2")});
}

// Several texts describe a valid new A and fail at a later point, so a build that replaced tables
// as it went would lose the row "kept". Some faults stop the build with a message, others throw;
// both must leave the table alone.
TEST_F(SampleDataStoreTest, AStoppedOrFailedBuildLeavesTheStoreAsItWas)
{
    ASSERT_FALSE(
        Build(QStringLiteral(R"({"AField":[{"type":"ftString","name":"old"}],"AData":[{"old":"kept"}]})")).Stopped());
    // %1 stands for the store's place, filled in below. The last text fails because SQLite
    // compares column names without regard to case, so n and N collide.
    const struct {
        const char* json;
        const char* message; // empty: an exception
    } cases[] = {
        {R"({"AField":[{"type":"ftString","name":"v"}],"AData":[],"CField":{"type":"ftString"}})",
         "CField 转为 array 出错\n%1,表 C"},
        {R"({"AField":[{"type":"ftString","name":"v"}],"AData":{"v":1}})", "AData 转为 array 出错\n%1,表 A"},
        {R"({"AField":[{"type":"ftString","name":"v"}],"BField":[{"type":"ftInt","name":"n"}]})",
         "B Field_type=ftInt不存在\n%1,表 B,字段 \"n\""},
        {R"({"AField":[{"type":"ftInteger","name":"n"}],"AData":[{"n":"abc"}]})", ""},
        {R"({"AField":[{"type":"ftBlob","name":"n"}],"AData":[{"n":"not base64!"}]})", ""},
        {R"({"AField":[]})", ""},
        {R"({"AField":[{"type":"ftString","name":"n"},{"type":"ftString","name":"N"}]})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        if (*c.message) {
            const BuildResult r = Build(QString::fromUtf8(c.json));
            EXPECT_EQ(r.message, QString::fromUtf8(c.message).arg(QStringLiteral("表结构 ") + db));
        } else {
            EXPECT_THROW(Build(QString::fromUtf8(c.json)), platform::Exception);
        }
        // Closing first means the check sees what the file holds once the store has let go of it,
        // not a state that hangs on an open transaction. The next Build has to connect again.
        connection.Close();
        EXPECT_EQ(Query(db, "select old from A"), QStringList{QStringLiteral("kept")});
    }
}

// Each message names the store, the letter and, where there is one, the field
// and the row, so the user can find the entry in a long text. Errors are
// raised and shown by the application's exception display.
TEST_F(SampleDataStoreTest, BadSampleDataSaysWhatAndWhere)
{
    // The three-argument arg() fills the places in one pass, so a % in the path is not taken for
    // another place.
    const QString notJson = QStringLiteral("\"%1\" 的表结构不是有效的 JSON (%2): %3");
    // In the first text the second line starts with a space and the stray brace is its 26th
    // character; a doubled backslash would make it 27. In the second, "tru" covers columns 11 to
    // 13 and the fault is placed just after it, at 14, with \r\n counted as one line break. Data
    // rows are numbered from 1.
    const struct {
        const char* json;
        QString message;
    } cases[] = {
        // The parse error's column counts a backslash once, as the user typed it.
        {"{\"AField\":[{\"type\":\"ftString\",\"name\":\"n\"}],\n \"AData\":[{\"n\":\"C:\\dir\"} {\"n\":2}]}",
         notJson.arg(templatePath, QStringLiteral("第 2 行,第 26 列"),
                     QStringLiteral("此处不应有 \"{\",此处应为\",\" 或 \"]\""))},
        {"{\r\n\"AField\": tru}",
         notJson.arg(templatePath, QStringLiteral("第 2 行,第 14 列"),
                     QStringLiteral("无法识别 \"tru\":字符串须加双引号,只有 true、false 和 null 不加"))},
        {R"({"AField":[{"type":"ftString","name":"n"}],"BField":[{"type":"ftString","name":"n"},{"type":"ftInteger","name":"N"}]})",
         QStringLiteral("duplicate column name: N\n") + Where('B') + QStringLiteral(",字段 \"N\"")},
        {R"({"CField":[{"type":"ftString","name":"s"},{"type":"ftBoolean","name":"b"}],
            "CData":[{"s":"x","b":true},{"s":"y","b":"maybe"}]})",
         QStringLiteral("'maybe' is not a valid boolean value\n") + Where('C')
             + QStringLiteral(",字段 \"b\",第 2 行")},
        {R"({"DField":[{"type":"ftString","name":"s"}],"DData":[{"s":"x"},7]})",
         QStringLiteral("该行不是 JSON 对象\n") + Where('D') + QStringLiteral(",第 2 行")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        prompts.messages.clear();
        // RunGuarded turns a thrown error into a prompt, so both kinds of failure end up as
        // exactly one recorded message.
        RunGuarded(prompts, [&] { Build(QString::fromUtf8(c.json)); });
        EXPECT_EQ(prompts.messages, QStringList{c.message}) << prompts.messages.join(QLatin1Char('|')).toStdString();
    }
}

// Rows are read one at a time from the text: however the text is spaced,
// whatever brackets its strings hold, the table holds what it says, and of
// two members of one name the first counts, as in any JSON reader here.
TEST_F(SampleDataStoreTest, RowsStoreWhatTheTextSaysHoweverItIsWritten)
{
    const QString fields = QStringLiteral(R"("AField":[{"type":"ftString","name":"s"},{"type":"ftFloat","name":"f"}])");
    // The brackets inside strings must not end a row, an array as a value is stored as its own
    // text, and the backslash before the closing quote in "C:\d\" belongs to the value instead of
    // escaping the quote.
    const QString rows = QStringLiteral(" [ {\"s\":\"]},{[ 中\",\"f\":1.25},\n\t{\"s\":[1,{\"x\":\"]\"}],\"f\":-3} ,"
                                        "{\"s\":\"C:\\d\\\",\"f\":null}, {\"f\":null,\"s\":\"x\",\"s\":\"y\"}\r\n]");
    // The second text puts the data ahead of the fields and adds a later empty AField, which would
    // make the build throw if it counted. The AData nested in B must not be taken for A's rows.
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"one member each", QStringLiteral("{%1,\"AData\":%2}").arg(fields, rows)},
        {"spaced, and a second member of each name",
         QStringLiteral("\n{ \"AData\" :%2 ,\r\n %1, \"AData\":[{\"s\":\"other\"}],\"AField\":[] , \"B\":{\"AData\":1} }\n")
             .arg(fields, rows)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BuildResult r = Build(c.text);
        ASSERT_FALSE(r.Stopped()) << r.message.toStdString();
        EXPECT_EQ(Query(db, "select s, f from A order by rowid"),
                  (QStringList{QStringLiteral("]},{[ 中|1.25"), QStringLiteral("[1,{\"x\":\"]\"}]|-3.0"),
                               QStringLiteral("C:\\d\\|NULL"), QStringLiteral("x|NULL")}));
        // Read before Close, while the letter's query is still open.
        EXPECT_EQ(queries[0]->RecordCount(), 4);
        connection.Close();
    }
}

// A million rows, about 44 MB of text, made by the test. Run by
// AMillionRowsAreStoredInASmallMultipleOfTheirText only: what was stored goes
// to the file "rows" of its folder, and the peak beside it.
TEST_F(SampleDataStoreTest, DISABLED_MillionRowsChild)
{
    const QDir out(qEnvironmentVariable("KELVORA_CHILD_DIR"));
    const int rows = qEnvironmentVariableIntValue("KELVORA_SAMPLE_ROWS");
    QString text = QStringLiteral(R"({"AField":[{"type":"ftString","name":"name"},{"type":"ftInteger","name":"qty"},)"
                                  R"({"type":"ftFloat","name":"price"}],)"
                                  "\n\"AData\":[");
    // Names are padded to seven digits so that max(name), a text comparison, finds the last row.
    for (int r = 0; r < rows; ++r)
        text += QStringLiteral(R"(%1{"name":"row %2","qty":%3,"price":%4.25})")
                    .arg(r > 0 ? QStringLiteral(",\n") : QString())
                    .arg(r, 7, 10, QLatin1Char('0'))
                    .arg(r % 1000)
                    .arg(r % 97);
    text += QStringLiteral("]}");
    store->SaveText(templatePath, text);
    // The test's own copy is released before the stored text is read, so it doesn't add to the
    // memory of the build being measured.
    text.clear();
    text.squeeze();
    const QString stored = store->ReadStoredText(templatePath);
    int progressCalls = 0;
    BuildHooks hooks;
    hooks.progress = [&](int, int, int) { ++progressCalls; };
    const BuildResult r = store->build_sample_tables(stored, hooks, prompts);
    ASSERT_FALSE(r.Stopped()) << r.message.toStdString();
    // The parent also runs this with ten rows, so progress must be reported at least once even for
    // a tiny sample.
    EXPECT_GT(progressCalls, 0);
    // The peak is written before the result is queried and saved, which keeps that work out of the
    // figure.
    testsupport::WritePeakMemory(out);
    QFile file(out.filePath(QStringLiteral("rows")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(queries[0]->RecordCount()) + '\n'
               + Query(db, "select count(*), sum(qty), max(name), sum(price) from A").join(u'\n').toUtf8());
}

TEST(SampleDataStoreMillionRows, AMillionRowsAreStoredInASmallMultipleOfTheirText)
{
    // Runs the disabled test in a child process, so each size gets a peak of its own; returns the
    // peak and leaves the child's result in stored.
    const auto run = [](int rows, QString* stored) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("KELVORA_SAMPLE_ROWS"), QString::number(rows));
        const testsupport::ChildRun child = testsupport::RunTestInChild(
            QStringLiteral("SampleDataStoreTest.DISABLED_MillionRowsChild"), env, QStringLiteral("rows"), 600);
        EXPECT_TRUE(child.finished) << child.output.right(3000).toStdString();
        *stored = child.text;
        return child.peakMiB;
    };
    QString stored;
    const double small = run(10, &stored);
    // The quantities 0 to 9 add up to 45, and the prices add 0.25 for each of ten rows: 47.5.
    EXPECT_EQ(stored, QStringLiteral("10\n10|45|row 0000009|47.5"));
    constexpr int kRows = 1'000'000;
    const double peak = run(kRows, &stored);
    // Quantities: 1000 rounds of 0 to 999, each 499500. Prices: 10309 rounds of 0 to 96 at 4656
    // each, then 0 to 26 (351), plus 250000 for the quarters, which makes 48249055.
    EXPECT_EQ(stored, QStringLiteral("1000000\n1000000|499500000|row 0999999|48249055.0"));
    // The text is about 44 MB, held twice as UTF-16 and once more as UTF-8
    // while it is checked; the letter's query keeps every record it opened
    // on, as it does for any table, about 160 bytes each (under the address
    // sanitizer twice that, as each small block gets its red zones). Reading
    // the text as one tree took 2 to 3.5 GB.
    constexpr double kTextMiB = 44;
    constexpr double kRecordsMiB = (testsupport::kAddressSanitizer ? 2 : 1) * 160;
    std::cout << "[ peak     ] a million sample rows: " << peak << " MiB, ten rows " << small << " MiB\n";
    // The ten-row run stands for what the process needs anyway. The factor 5 is two UTF-16 copies
    // at two bytes a character plus one UTF-8 copy at one, so the allowance passed in is 5 * 44 +
    // 160 = 380 MiB, or 540 under the address sanitizer.
    EXPECT_LT(peak, small + testsupport::ChildBoundMiB(5 * kTextMiB + kRecordsMiB, 24));
}

TEST_F(SampleDataStoreTest, SelectionShowsTheStoredTextOrMigratesTheOldFile)
{
    // Whitespace around the text is cut when it is selected, and the connection is closed again
    // afterwards.
    store->SaveText(templatePath, QStringLiteral("  \t{\"AField\":[]}\r\n "));
    EXPECT_EQ(store->SelectTemplate(templatePath), QStringLiteral("{\"AField\":[]}"));
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(Query(db, "select count(*) from report"), QStringList{QStringLiteral("1")});

    // The UTF-16 bytes need an explicit length, as they contain zeros that would end the string
    // early. Its \r\n comes back as \n.
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"UTF-16LE", QByteArray("\xFF\xFE{\0\r\0\n\0}\0", 10)},
        {"ANSI", QByteArray("{\"s\":\"\xD6\xD0\"}")},
        {"UTF-8 BOM", QByteArray("\xEF\xBB\xBF{\"s\":\"\xE4\xB8\xAD\"}")},
    };
    const QString expected[] = {QStringLiteral("{\n}"), QStringLiteral("{\"s\":\"中\"}"),
                                QStringLiteral("{\"s\":\"中\"}")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(files[i].name);
        const QString path = dir.filePath(QStringLiteral("m%1.rls").arg(i));
        ASSERT_TRUE(WriteFileBytes(path + QStringLiteral(".data"), files[i].bytes));
        // The first selection moves the text into the store and removes the old file, so the
        // repeat below can find it in the store alone.
        EXPECT_EQ(store->SelectTemplate(path), expected[i]);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".data")));
        EXPECT_EQ(Query(path + QStringLiteral(".sdb"), "select reportvalue from report"), QStringList{expected[i]});
        EXPECT_EQ(store->SelectTemplate(path), expected[i]);
    }
    // Trim also strips control characters at both ends, and leaves the inner space.
    EXPECT_EQ(platform::Trim(QStringLiteral("\x01 a b \x1f")), QStringLiteral("a b"));
}

} // namespace
