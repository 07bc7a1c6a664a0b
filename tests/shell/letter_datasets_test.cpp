/*
 * Checks that the report model reads the letter tables correctly through its dataset adapters.
 * SetUp ties one adapter to each letter query, then stores a JSON fixture and has the sample store
 * build the tables behind those queries. One case reads each field of table A by type, value,
 * width and text, with its query open and then closed. The other walks all ten letters row by row
 * and compares the display texts.
 */
#include "platform/runtime/formatting.h"
#include "platform/runtime/string_list.h"
#include "shell/sample_data_store.h"
#include "shell/shell_prompts.h"
#include "test_support.h"
#include "vizadivive/model/data/datasets.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The report model's datasets over the shell's letter queries, built from a
// JSON fixture with every field type by the sample-data store.
namespace {

using namespace shell;
using platform::TSQLiteQuery;
using platform::Variant;
using vizadivive::TfrxDBDataset;
using vizadivive::TfrxFieldType;

class QuietPrompts : public ShellPrompts {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    QStringList messages;
};

class LetterDatasetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store receives plain pointers, while the queries array keeps ownership. The adapters
        // are tied to the queries before any table exists, so they must pick up the fields after
        // the build.
        std::array<TSQLiteQuery*, LetterCount> ptrs{};
        for (int i = 0; i < LetterCount; ++i) {
            queries[std::size_t(i)] = std::make_unique<TSQLiteQuery>(connection);
            ptrs[std::size_t(i)] = queries[std::size_t(i)].get();
            datasets[std::size_t(i)] = std::make_unique<TfrxDBDataset>(nullptr);
            datasets[std::size_t(i)]->SetName(QString(LetterAt(i)));
            datasets[std::size_t(i)]->SetDataSet(ptrs[std::size_t(i)]);
        }
        textQuery = std::make_unique<TSQLiteQuery>(connection);
        store = std::make_unique<SampleDataStore>(connection, *textQuery, ptrs, texts);
        const QString templatePath = dir.filePath(QStringLiteral("t.fr3"));
        QFile fixture(testsupport::DataPath(QStringLiteral("datasets/every_kind.json")));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        store->SaveText(templatePath, QString::fromUtf8(fixture.readAll()));
        // No hooks are passed, because the adapters are already tied to their queries. The build
        // has to cope with empty callbacks.
        const BuildResult r = store->build_sample_tables(store->ReadStoredText(templatePath), {}, prompts);
        ASSERT_FALSE(r.Stopped()) << r.message.toStdString();
    }

    // Takes capitals from 'A' to 'J', giving the indexes 0 to 9. Nothing checks the range.
    TfrxDBDataset& Letter(char letter) { return *datasets[std::size_t(letter - 'A')]; }
    TSQLiteQuery& Query(char letter) { return *queries[std::size_t(letter - 'A')]; }

    QTemporaryDir dir;
    TUserTexts texts;
    QuietPrompts prompts;
    // The order of these members matters on destruction: the store goes first, then the adapters,
    // then the queries they point to, and the connection last.
    platform::TSQLiteConnection connection;
    std::array<std::unique_ptr<TSQLiteQuery>, LetterCount> queries;
    std::array<std::unique_ptr<TfrxDBDataset>, LetterCount> datasets;
    std::unique_ptr<TSQLiteQuery> textQuery;
    std::unique_ptr<SampleDataStore> store;
};

// One row of expectations for a field of table A. Value and display differ for a blob: x holds the
// text "hi" but displays as "(BLOB)", and it reports a numeric type although its value is a
// string.
struct FieldCase {
    const char* name;
    platform::TVarType varType; // of GetValue on the first row
    const char* value; // GetValue as text
    const char* display;
    int width;
    TfrxFieldType type;
    bool blob;
};

// Table A's fields as the sample store declares them: text NVARCHAR(20000),
// integers INTEGER, currency FLOAT.
const FieldCase kFields[] = {
    {"s", platform::varUString, "Hello 中文", "Hello 中文", 20000, vizadivive::fftString, false},
    {"i", platform::varInt64, "1234567890123", "1234567890123", 15, vizadivive::fftNumeric, false},
    {"b", platform::varBoolean, "True", "True", 10, vizadivive::fftBoolean, false},
    {"f", platform::varDouble, "1.5", "1.5", 10, vizadivive::fftNumeric, false},
    {"c", platform::varDouble, "12.3456", "12.3456", 10, vizadivive::fftNumeric, false},
    {"d", platform::varDate, "2024/3/5 14:07:09", "2024/3/5 14:07:09", 20, vizadivive::fftDateTime, false},
    {"x", platform::varUString, "hi", "(BLOB)", 10, vizadivive::fftNumeric, true},
};

TEST_F(LetterDatasetsTest, EveryFieldKindReadsThroughTheAdapterWithTheQueryOpenAndClosed)
{
    // The first pass reads with the query as the build left it. The second closes it first, so
    // Initialize and First must bring the data back by themselves.
    for (bool closedFirst : {false, true}) {
        SCOPED_TRACE(closedFirst ? "query closed" : "query open");
        TfrxDBDataset& a = Letter('A');
        if (closedFirst) {
            Query('A').Close();
            // Types and widths come from the declarations, fetching nothing.
            for (const FieldCase& c : kFields) {
                SCOPED_TRACE(c.name);
                EXPECT_EQ(a.GetFieldType(QString::fromUtf8(c.name)), c.type);
                EXPECT_EQ(a.GetDisplayWidth(QString::fromUtf8(c.name)), c.width);
            }
            // Asking for types and widths must not have opened the query as a side effect.
            EXPECT_FALSE(Query('A').Active());
        }
        a.Initialize();
        a.First();
        for (const FieldCase& c : kFields) {
            SCOPED_TRACE(c.name);
            // The fields are declared in lower case, so the upper-case name shows that the lookup
            // ignores case.
            const QString name = QString::fromUtf8(c.name).toUpper();
            const Variant value = a.GetValue(name);
            EXPECT_EQ(value.VarType(), c.varType);
            EXPECT_EQ(platform::VarToStr(value), QString::fromUtf8(c.value));
            EXPECT_EQ(a.GetDisplayText(name), QString::fromUtf8(c.display));
            EXPECT_EQ(a.GetDisplayWidth(name), c.width);
            EXPECT_EQ(a.GetFieldType(name), c.type);
            EXPECT_EQ(a.IsBlobField(name), c.blob);
        }
        // The second row of table A holds nulls. The blob is left out here; its display text for
        // this row is compared in the walk over all letters.
        a.Next();
        for (const FieldCase& c : kFields) {
            SCOPED_TRACE(c.name);
            if (!c.blob) {
                EXPECT_TRUE(a.GetValue(QString::fromUtf8(c.name)).IsNull());
            }
        }
        // Table A has two rows, so the second Next moves past the last one.
        a.Next();
        EXPECT_TRUE(a.Eof());
        a.Finalize();
    }
}

TEST_F(LetterDatasetsTest, WalkOverTheTenLettersReadsEveryField)
{
    QStringList seen;
    for (int i = 0; i < LetterCount; ++i) {
        TfrxDBDataset& ds = *datasets[std::size_t(i)];
        ds.Initialize();
        platform::TStringList fields;
        ds.GetFieldList(fields);
        QStringList rows;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QStringList cells;
            for (int f = 0; f < fields.Count(); ++f)
                cells << ds.GetDisplayText(fields.Strings(f));
            rows << cells.join(QLatin1Char(','));
        }
        seen << QString(LetterAt(i)) + QLatin1Char(':') + rows.join(QLatin1Char(';'));
        ds.Finalize();
    }
    // The second row of A is six empty cells and then "(blob)". The lower case marks an empty
    // blob, while the first row's filled one reads "(BLOB)".
    EXPECT_EQ(seen,
              QStringList({QStringLiteral("A:Hello 中文,1234567890123,True,1.5,12.3456,2024/3/5 14:07:09,(BLOB);"
                                          ",,,,,,(blob)"),
                           QStringLiteral("B:b1;b2"), QStringLiteral("C:3"), QStringLiteral("D:False"),
                           QStringLiteral("E:-0.25"), QStringLiteral("F:7.5"), QStringLiteral("G:1999/12/31 23:59:59"),
                           QStringLiteral("H:(BLOB)"), QStringLiteral("I:i,1;j,2"),
                           QStringLiteral("J:2000/1/1,(BLOB)")}));
}

} // namespace
