#include "platform/runtime/exceptions.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/streams.h"
#include "shell/sample_data_store.h"
#include "shell/shell_prompts.h"
#include "test_support.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/report.h"

#include "expect_raises.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The second engine's report datasets over the shell's letter queries, as
// the sample-data store builds them from a JSON fixture with every field
// kind: "A" every kind with a row of nulls, "B" five numbered rows, "H" a
// picture stored with and without the 8-byte header.
namespace {

using namespace shell;
using namespace zivurozuzidev;
using platform::TSQLiteQuery;
using platform::Variant;
using testsupport::ExpectRaises;

class QuietPrompts : public ShellPrompts {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    QStringList messages;
};

class ZzLetterDatasetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window->SetName(QStringLiteral("TfrmMain"));
        std::array<TSQLiteQuery*, LetterCount> ptrs{};
        for (int i = 0; i < LetterCount; ++i) {
            queries[std::size_t(i)] = std::make_unique<TSQLiteQuery>(connection);
            ptrs[std::size_t(i)] = queries[std::size_t(i)].get();
            auto* dataset = new TRMDBDataSet(window.get());
            dataset->SetName(QString(LetterAt(i)) + QStringLiteral("RMDBDataSet"));
            dataset->SetAliasName(QString(LetterAt(i)));
            datasets[std::size_t(i)] = dataset;
        }
        textQuery = std::make_unique<TSQLiteQuery>(connection);
        store = std::make_unique<SampleDataStore>(connection, *textQuery, ptrs, texts);
        templatePath = dir.filePath(QStringLiteral("t.rls"));
        QFile fixture(testsupport::DataPath(QStringLiteral("zivurozuzidev/letters.json")));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        Build(QString::fromUtf8(fixture.readAll()));
    }

    // Builds the tables and, as the shell does, binds each letter whose rows
    // were stored.
    void Build(const QString& json)
    {
        store->SaveText(templatePath, json);
        BuildHooks hooks;
        hooks.rows = [this](int letter) {
            datasets[std::size_t(letter)]->SetDataSet(queries[std::size_t(letter)].get());
        };
        const BuildResult r = store->build_sample_tables(store->ReadStoredText(templatePath), hooks, prompts);
        ASSERT_FALSE(r.Stopped()) << r.message.toStdString();
    }

    TRMDBDataSet& Letter(char letter) { return *datasets[std::size_t(letter - 'A')]; }
    TSQLiteQuery& Query(char letter) { return *queries[std::size_t(letter - 'A')]; }

    QTemporaryDir dir;
    QString templatePath;
    TUserTexts texts;
    QuietPrompts prompts;
    platform::TSQLiteConnection connection;
    std::array<std::unique_ptr<TSQLiteQuery>, LetterCount> queries;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    std::array<TRMDBDataSet*, LetterCount> datasets{};
    std::unique_ptr<TSQLiteQuery> textQuery;
    std::unique_ptr<SampleDataStore> store;
};

// Table A: each field's value on the first row, and on the row of nulls with
// ConvertNulls on (the typed empty value) and off (Null).
TEST_F(ZzLetterDatasetsTest, EveryFieldKindReadsAndNullsConvertByKind)
{
    const struct {
        const char* name;
        platform::TVarType type;
        const char* value;
        const char* converted; // the null row with ConvertNulls
        platform::TVarType convertedType;
    } rows[] = {
        {"s", platform::varUString, "Hello 中文", "", platform::varUString},
        {"i", platform::varInt64, "1234567890123", "0", platform::varInteger},
        {"b", platform::varBoolean, "True", "False", platform::varBoolean},
        {"f", platform::varDouble, "1.5", "0", platform::varInteger},
        {"c", platform::varDouble, "12.3456", "0", platform::varInteger},
        {"d", platform::varDate, "2024/3/5 14:07:09", "0", platform::varInteger},
        {"x", platform::varArray | platform::varByte, "", "0", platform::varInteger},
    };
    TRMDBDataSet& a = Letter('A');
    a.Init();
    a.First();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const Variant value = a.GetFieldValue(QString::fromLatin1(r.name).toUpper());
        EXPECT_EQ(value.VarType(), r.type);
        if (!value.IsArray()) {
            EXPECT_EQ(platform::VarToStr(value), QString::fromUtf8(r.value));
        }
        EXPECT_EQ(a.IsBlobField(QString::fromLatin1(r.name)), r.name[0] == 'x');
    }
    a.Next();
    for (bool convert : {true, false}) {
        a.SetConvertNulls(convert);
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (convert ? " converted" : " kept"));
            const Variant value = a.GetFieldValue(QString::fromLatin1(r.name));
            EXPECT_EQ(value.VarType(), convert ? r.convertedType : platform::varNull);
            if (convert) {
                EXPECT_EQ(platform::VarToStr(value), QString::fromUtf8(r.converted));
            }
            EXPECT_TRUE(a.FieldIsNull(QString::fromLatin1(r.name)));
        }
    }
    a.Next();
    EXPECT_TRUE(a.Eof());
    a.Exit();
    EXPECT_TRUE(a.GetFieldValue(QStringLiteral("missing")).IsEmpty());
    EXPECT_EQ(a.GetFieldDisplayText(QStringLiteral("missing")), QString());
    EXPECT_EQ(a.GetFieldDisplayLabel(QStringLiteral("s")), QStringLiteral("s"));
    EXPECT_EQ(a.FieldWidth(QStringLiteral("s")), 20000); // the store declares NVARCHAR(20000)
}

// Runs over table B: a run that starts at the record current at Init, and
// one that ends there; Exit puts the cursor back.
TEST_F(ZzLetterDatasetsTest, CurrentRangesStartOrEndAtTheRecordCurrentAtInit)
{
    TRMDBDataSet& b = Letter('B');
    const auto walk = [this, &b](TRMRangeBegin begin, TRMRangeEnd end) {
        b.SetRangeBegin(begin);
        b.SetRangeEnd(end);
        Query('B').First();
        Query('B').MoveBy(2); // "three"
        QStringList seen;
        b.Init();
        for (b.First(); !b.Eof(); b.Next())
            seen << b.GetFieldDisplayText(QStringLiteral("name"));
        b.Exit();
        seen << QStringLiteral("back at ") + Query('B').FieldByName(QStringLiteral("name")).AsString();
        return seen.join(QLatin1Char(' '));
    };
    EXPECT_EQ(walk(TRMRangeBegin::rmrbCurrent, TRMRangeEnd::rmreLast), QStringLiteral("three four five back at three"));
    EXPECT_EQ(walk(TRMRangeBegin::rmrbFirst, TRMRangeEnd::rmreCurrent), QStringLiteral("one two three back at three"));
    EXPECT_EQ(walk(TRMRangeBegin::rmrbFirst, TRMRangeEnd::rmreLast),
              QStringLiteral("one two three four five back at five"));
    b.SetRangeEnd(TRMRangeEnd::rmreCount);
    b.SetRangeEndCount(2);
    EXPECT_EQ(walk(TRMRangeBegin::rmrbFirst, TRMRangeEnd::rmreCount), QStringLiteral("one two back at three"));
}

TEST_F(ZzLetterDatasetsTest, FieldAliasesNameFieldsAndPicturesSkipTheirHeader)
{
    TRMDBDataSet& b = Letter('B');
    b.FieldAlias()->Add(QStringLiteral("name=名称"));
    b.Init();
    b.First();
    EXPECT_EQ(b.GetRealFieldName(QStringLiteral("名称")), QStringLiteral("name"));
    EXPECT_EQ(b.GetFieldValue(QStringLiteral("名称")).AsString(), QStringLiteral("one"));
    EXPECT_EQ(b.GetRealFieldName(QStringLiteral("N")), QStringLiteral("N"));
    EXPECT_EQ(b.GetRealFieldName(QStringLiteral("nothing")), QString());

    TRMDBDataSet& h = Letter('H');
    h.Init();
    for (h.First(); !h.Eof(); h.Next()) {
        SCOPED_TRACE(h.RecordNo());
        platform::TPicture picture;
        h.AssignBlobFieldTo(QStringLiteral("picture"), &picture);
        EXPECT_EQ(picture.Width(), 1);
        platform::TMemoryStream stream;
        h.AssignBlobFieldTo(QStringLiteral("picture"), &stream);
        EXPECT_EQ(stream.Size(), h.RecordNo() == 0 ? 66 : 58); // a stream takes the blob whole
        EXPECT_EQ(stream.Position(), 0);
    }
}

TEST_F(ZzLetterDatasetsTest, WithoutAPlatformDatasetEveryReadNamesTheDataset)
{
    TRMDBDataSet& c = Letter('C'); // the fixture has no table C
    EXPECT_EQ(c.DataSet(), nullptr);
    ExpectRaises<platform::EDSError>([&] { c.Init(); }, QStringLiteral("Unable to open dataset CRMDBDataSet"));
    ExpectRaises<platform::EDSError>([&] { c.GetFieldValue(QStringLiteral("x")); },
                                     QStringLiteral("Unable to open dataset CRMDBDataSet"));
    EXPECT_THROW(c.First(), platform::EDatabaseError);
    EXPECT_FALSE(c.Active());
    EXPECT_FALSE(c.IsBlobField(QStringLiteral("x")));
    platform::TStringList fields;
    c.GetFieldsList(fields);
    EXPECT_EQ(fields.Count(), 0);

    // A platform dataset freed while bound (it belongs to the shell, not to
    // the report dataset's owner) leaves none.
    auto query = std::make_unique<TSQLiteQuery>(connection);
    c.SetDataSet(query.get());
    query.reset();
    EXPECT_EQ(c.DataSet(), nullptr);
}

// The store closes and reopens its queries when it builds the tables again;
// a table built anew with its fields in another order reads by name.
TEST_F(ZzLetterDatasetsTest, AReopenedQueryReadsItsNewFields)
{
    TRMDBDataSet& b = Letter('B');
    b.Init();
    b.First();
    EXPECT_EQ(b.GetFieldValue(QStringLiteral("n")).AsInteger(), 1);
    b.Exit();
    Build(QStringLiteral("{\"BField\":[{\"type\":\"ftInteger\",\"name\":\"extra\",\"size\":0},"
                         "{\"type\":\"ftInteger\",\"name\":\"n\",\"size\":0}],"
                         "\"BData\":[{\"extra\":7,\"n\":42}]}"));
    b.Init();
    b.First();
    EXPECT_EQ(b.GetFieldValue(QStringLiteral("n")).AsInteger(), 42);
    EXPECT_TRUE(b.GetFieldValue(QStringLiteral("name")).IsEmpty());
    b.Exit();
}

// A template names the letters by alias; they are found when an expression
// is evaluated, after the shell bound them, not when the report was made.
TEST_F(ZzLetterDatasetsTest, ExpressionsReadTheLettersBoundAfterTheReportWasMade)
{
    TRMReport* report = new TRMReport(window.get());
    report->Dictionary()->Variables()->SetVariable(QStringLiteral("Greeting"), Variant(QStringLiteral("A.\"s\"")));
    report->Dictionary()->FieldAliases()->SetVariable(QStringLiteral("B.\"n\""), Variant(QStringLiteral("编号")));
    Build(QStringLiteral("{\"BField\":[{\"type\":\"ftInteger\",\"name\":\"n\",\"size\":0}],\"BData\":[{\"n\":5}],"
                         "\"AField\":[{\"type\":\"ftString\",\"name\":\"s\",\"size\":9},"
                         "{\"type\":\"ftFloat\",\"name\":\"f\",\"size\":0}],"
                         "\"AData\":[{\"s\":\"Hi\",\"f\":2.25}]}"));
    const std::pair<const char*, const char*> rows[] = {
        {"Greeting", "Hi"},
        {"A.\"f\" * 2 + B.\"编号\" #N0.00", "9.50"},
        {"[A.\"s\"] + ' there'", "Hi there"},
        {"TfrmMain.ARMDBDataSet.\"s\"", "Hi"},
    };
    for (const auto& [expression, text] : rows) {
        SCOPED_TRACE(expression);
        QString shown;
        report->GetFormattedValue(nullptr, QString::fromUtf8(expression), shown);
        EXPECT_EQ(shown, QString::fromUtf8(text));
    }
    EXPECT_FALSE(report->ErrorFlag());
}

} // namespace
