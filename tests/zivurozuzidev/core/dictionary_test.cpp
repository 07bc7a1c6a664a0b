/*
 * Loads stored dictionary records of several versions, compares what is saved again byte for byte,
 * and checks how names, aliases and datasets are looked up afterwards. Most tests pass through
 * Load and Saved, which wrap the stream calls, and start from the fixture records, with
 * dictionary_v70.hex as the usual one. The dictionary belongs to a report whose owner also holds
 * the test datasets, which is how dotted names find their fields. The library variables are shared
 * beyond a single test, so the test that fills them clears them again.
 */
#include "zivurozuzidev/core/model/dictionary.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/library_objects.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"

#include "expect_raises.h"
#include "hex_fixture.h"
#include "zz_report_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zivurozuzidev;
using platform::Variant;
using testsupport::ExpectRaises;

namespace {

// The saved bytes serve as a picture of the whole dictionary: two equal results mean that nothing
// which gets stored has changed.
QByteArray Saved(const TRMDictionary& dictionary)
{
    platform::TMemoryStream stream;
    dictionary.SaveToStream(stream);
    return stream.Bytes();
}

void Load(TRMDictionary& dictionary, const QByteArray& bytes)
{
    platform::TMemoryStream stream(bytes);
    dictionary.LoadFromStream(stream);
}

QStringList Names(const TRMVariables& list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.Items(i)->Name();
    return names;
}

QStringList Lines(const platform::TStrings& list)
{
    QStringList lines;
    for (int i = 0; i < list.Count(); ++i)
        lines << list.Strings(i);
    return lines;
}

// Members are initialised in this order, so the owner must come before the report and the report
// before the reference to its dictionary. Destroying the owner frees the report, and the reference
// is not usable after that.
class DictionaryTest : public ::testing::Test {
protected:
    std::unique_ptr<platform::TComponent> owner = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(owner.get());
    TRMDictionary& dictionary = *report->Dictionary();
};

TEST_F(DictionaryTest, RecordsOfEveryVersionLoadAndSaveAsTheCurrentVersion)
{
    // One dictionary takes all the records in turn, so each load must replace what the previous
    // one left. Loading the rewritten form and saving it again must give the same bytes, which
    // shows that the current version is stable.
    for (const char* name : {"dictionary_v60.hex", "dictionary_v66.hex", "dictionary_v68.hex",
                             "dictionary_v70.hex", "dictionary_comma.hex"}) {
        SCOPED_TRACE(name);
        const zztest::HexFixture fixture = zztest::ReadHexFixture(QString::fromLatin1(name));
        Load(dictionary, fixture.stored);
        EXPECT_EQ(Saved(dictionary), fixture.rewritten);
        Load(dictionary, fixture.rewritten);
        EXPECT_EQ(Saved(dictionary), fixture.rewritten);
    }
}

TEST_F(DictionaryTest, StoredKindsAndFlagsComeBackAsTheyWere)
{
    struct Row {
        const char* name;
        platform::TVarType type;
        const char* text;
        bool constString;
        bool expression;
    };
    // A leading space marks a category header, which is neither a constant nor an expression.
    // Among the texts, Total is evaluated as an expression while Note is a constant string,
    // although both have the same variant type.
    const Row rows[] = {
        {" Totals", platform::varUString, "", false, false},
        {"Total", platform::varUString, "A.\"amount\" * 2", false, true},
        {"Rate", platform::varDouble, "1.5", false, true},
        {"Count", platform::varInteger, "3", false, true},
        {"Start", platform::varDate, "2023/3/15 12:00:00", false, true},
        {"Note", platform::varUString, "Hello", true, false},
        {"Flag", platform::varBoolean, "True", false, true},
        {"Price", platform::varCurrency, "12.3456", false, true},
    };
    Load(dictionary, zztest::ReadHexFixture(QStringLiteral("dictionary_v70.hex")).stored);
    // Stops the test on a different count, since the loop uses the same index for the rows above.
    ASSERT_EQ(dictionary.Variables()->Count(), int(std::size(rows)));
    for (int i = 0; i < dictionary.Variables()->Count(); ++i) {
        const TRMVariableItem* item = dictionary.Variables()->Items(i);
        SCOPED_TRACE(item->Name().toStdString());
        EXPECT_EQ(item->Name(), QString::fromUtf8(rows[i].name));
        EXPECT_EQ(item->Value().VarType(), rows[i].type);
        EXPECT_EQ(platform::VarToStr(item->Value()), QString::fromUtf8(rows[i].text));
        EXPECT_EQ(item->IsConstString(), rows[i].constString);
        EXPECT_EQ(item->IsExpression(), rows[i].expression);
    }
    EXPECT_EQ(platform::VarToStr(dictionary.FieldAliases()->GetVariable(QStringLiteral("A"))), QStringLiteral("订单"));
    EXPECT_EQ(Lines(*dictionary.EnabledDatasets()), (QStringList{"A", "C"}));

    // Version 60 keeps texts as texts; 66 has no constant strings.
    Load(dictionary, zztest::ReadHexFixture(QStringLiteral("dictionary_v60.hex")).stored);
    EXPECT_EQ(Names(*dictionary.Variables()), (QStringList{" 合计", "Total", "Rate", "备注"}));
    EXPECT_EQ(dictionary.Variables()->GetVariable(QStringLiteral("Rate")).VarType(), platform::varUString);
    EXPECT_EQ(dictionary.Variables()->GetVariable(QStringLiteral("备注")).AsString(), QStringLiteral("你好"));
    Load(dictionary, zztest::ReadHexFixture(QStringLiteral("dictionary_v66.hex")).stored);
    EXPECT_FALSE(dictionary.Variables()->Items(dictionary.Variables()->IndexOfName("Note"))->IsConstString());
    EXPECT_TRUE(dictionary.EnabledDatasets()->Count() == 0);

    // A file written under a comma separator reads the same numbers.
    Load(dictionary, zztest::ReadHexFixture(QStringLiteral("dictionary_comma.hex")).stored);
    EXPECT_EQ(dictionary.Variables()->GetVariable(QStringLiteral("Rate")).AsDouble(), 1.5);
    // The whole part counts days and the fraction is the part of the day, so .25 is six in the
    // morning.
    EXPECT_EQ(dictionary.Variables()->GetVariable(QStringLiteral("Start")).AsDateTime(), 45000.25);
    // Currency is compared as an integer scaled by 10000: 12.3456 is held as 123456.
    EXPECT_EQ(dictionary.Variables()->GetVariable(QStringLiteral("Price")).AsCurrency(), 123456);
}

// Each damaged copy changes a single thing in a good record. All the loads go to the same
// dictionary, which already holds the good one, so the last check fails if any of them leaves a
// partial result behind.
TEST_F(DictionaryTest, DamagedRecordsAreRefusedAndLeaveTheDictionaryAsItWas)
{
    const QByteArray good = zztest::ReadHexFixture(QStringLiteral("dictionary_v70.hex")).stored;
    Load(dictionary, good);
    QByteArray wrongSignature = good;
    // Byte 10 lies inside the signature text, so this raises the signature error and not the
    // general read error.
    wrongSignature[10] = 'X';
    ExpectRaises<ERMDictionarySignatureError>([&] { Load(dictionary, wrongSignature); }, RMLoadStr(47500));
    // The cuts leave one byte, eighty bytes and all but the last byte, so the data runs out at the
    // start, further in and at the very end.
    for (qsizetype cut : {qsizetype(1), qsizetype(80), good.size() - 1})
        EXPECT_THROW(Load(dictionary, good.left(cut)), platform::EReadError) << cut;
    QByteArray badCount = good;
    badCount[0x4A] = char(0xFF); // the variable count's high byte
    EXPECT_THROW(Load(dictionary, badCount), platform::EReadError);
    // "Count" stored as an integer whose text is no number.
    QByteArray badValue = good;
    // The length 8 is given because the text contains zero bytes that would otherwise end it. The
    // digit 3 is written as \x33, since a plain 3 after \xFF would be read as part of that escape.
    // Both patterns are equally long, so the rest of the record keeps its place.
    badValue.replace(QByteArray("\x03\x00\x03\x00\xFF\xFF\x33\x00", 8), QByteArray("\x03\x00\x03\x00\xFF\xFFx\x00", 8));
    ExpectRaises<platform::EReadError>([&] { Load(dictionary, badValue); },
                                       QStringLiteral("数据字典中“Count”的值“x”与其类型不符"));
    EXPECT_EQ(Saved(dictionary), zztest::ReadHexFixture(QStringLiteral("dictionary_v70.hex")).rewritten);
}

TEST_F(DictionaryTest, FilesTakeTheExtensionAndAWrongOneIsShownInAMessageBox)
{
    QTemporaryDir dir;
    Load(dictionary, zztest::ReadHexFixture(QStringLiteral("dictionary_v70.hex")).stored);
    // The name has no extension and the file is written as sales.rmd; LoadFromFile below adds the
    // same one.
    dictionary.SaveToFile(dir.filePath(QStringLiteral("sales")));
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("sales.rmd"))));
    const QByteArray saved = Saved(dictionary);

    // Emptied first, so that the contents seen after the reload can only come from the file. The
    // missing file in between raises nothing and leaves the dictionary empty.
    dictionary.Clear();
    dictionary.LoadFromFile(dir.filePath(QStringLiteral("missing")));
    EXPECT_EQ(dictionary.Variables()->Count(), 0);
    dictionary.LoadFromFile(dir.filePath(QStringLiteral("sales")));
    EXPECT_EQ(Saved(dictionary), saved);

    QFile foreign(dir.filePath(QStringLiteral("foreign.rmd")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    // The text No stands where the signature is expected, so the file opens normally but is
    // refused as a dictionary.
    foreign.write(QByteArray::fromHex("4600") + QByteArray("\x04\x00\xFF\xFFN\x00o\x00", 8));
    foreign.close();
    // Records message boxes for the rest of the test in place of showing them, so it has to exist
    // before the load that raises one.
    const zztest::TScopedPrompts prompts;
    dictionary.LoadFromFile(foreign.fileName());
    // A recorded box is its text, its title and its flags joined by bars. Unlike LoadFromStream,
    // LoadFromFile reports the wrong signature this way and lets no exception out.
    EXPECT_EQ(prompts.recorder->boxes,
              QStringList{RMLoadStr(47206) + '|' + RMLoadStr(47500) + '|'
                          + QString::number(platform::MB_OK | platform::MB_ICONERROR)});
    EXPECT_EQ(Saved(dictionary), saved);
}

TEST_F(DictionaryTest, MergingReplacesVariablesOfTheSameNameAndAppendsNewOnes)
{
    dictionary.Variables()->SetVariable(QStringLiteral("Note"), Variant(QStringLiteral("old")));
    dictionary.Variables()->SetVariable(QStringLiteral("Mine"), Variant(1));
    dictionary.EnabledDatasets()->Add(QStringLiteral("Z"));
    platform::TMemoryStream stream(zztest::ReadHexFixture(QStringLiteral("dictionary_v70.hex")).stored);
    dictionary.MergeFromStream(stream);
    // Note keeps its first place and Mine survives, while the new names follow in the order of the
    // record.
    EXPECT_EQ(Names(*dictionary.Variables()),
              (QStringList{"Note", "Mine", " Totals", "Total", "Rate", "Count", "Start", "Flag", "Price"}));
    const TRMVariableItem* note = dictionary.Variables()->Items(0);
    // The replaced variable takes over the kind as well as the value: it was set as plain text and
    // is now a constant string.
    EXPECT_EQ(note->Value().AsString(), QStringLiteral("Hello"));
    EXPECT_TRUE(note->IsConstString());
    EXPECT_FALSE(dictionary.Variables()->Items(3)->IsConstString());
    // The enabled list is replaced and not merged, so Z is gone.
    EXPECT_EQ(Lines(*dictionary.EnabledDatasets()), (QStringList{"A", "C"}));
}

TEST_F(DictionaryTest, CategoriesListTheirVariablesUpToTheNextHeader)
{
    platform::TStringList list;
    dictionary.Variables()->SetVariable(QStringLiteral("Loose"), Variant(1));
    // Asking for the list changes the dictionary: a variable in front of any header gets a header
    // of its own, inserted at index 0. It is stored with a leading space and listed without it.
    dictionary.GetCategoryList(list);
    EXPECT_EQ(Lines(list), QStringList{"Category1"});
    EXPECT_EQ(dictionary.Variables()->Items(0)->Name(), QStringLiteral(" Category1"));

    dictionary.Variables()->AddCategory(QStringLiteral("Totals"));
    dictionary.Variables()->SetVariable(QStringLiteral("Sum"), Variant(1));
    dictionary.Variables()->SetVariable(QStringLiteral("Avg"), Variant(2));
    dictionary.Variables()->AddCategory(QStringLiteral("Other"));
    dictionary.Variables()->SetVariable(QStringLiteral("Misc"), Variant(3));
    RMVariables().AddCategory(QStringLiteral("Library"));
    RMVariables().SetVariable(QStringLiteral("LibVar"), Variant(4));
    // RMVariables is shared by the whole process, so it is cleared even if a check fails, or later
    // tests would see the Library category.
    const platform::TScopeExit cleanLibrary([] { RMVariables().Clear(); });
    dictionary.GetCategoryList(list);
    // Library categories come before those of the dictionary.
    EXPECT_EQ(Lines(list), (QStringList{"Library", "Category1", "Totals", "Other"}));
    // Collecting starts after the Totals header and stops at Other, so Misc is left out.
    dictionary.GetVariablesList(QStringLiteral("Totals"), list);
    EXPECT_EQ(Lines(list), (QStringList{"Sum", "Avg"}));
    dictionary.GetVariablesList(QStringLiteral("Library"), list);
    EXPECT_EQ(Lines(list), QStringList{"LibVar"});
}

// Datasets offered to the designer: disabled names, the enabled list and
// the aliases decide.
TEST_F(DictionaryTest, DatasetListsFollowTheDisabledAndEnabledListsAndAliases)
{
    for (const char* name : {"A", "B", "TMP1", "tmp_orders", "Tmp"})
        zztest::MakeRowsDataset(owner.get(), QString::fromLatin1(name) + "DS", QString::fromLatin1(name), {},
                                {QStringLiteral("amount"), QStringLiteral("secret"), QStringLiteral("city")});
    platform::TStringList list;
    // The pattern ignores case and the star may stand for nothing, so it covers TMP1, tmp_orders
    // and Tmp alike.
    dictionary.DisabledDatasets()->Add(QStringLiteral("Tmp*"));
    dictionary.GetDataSets(list);
    EXPECT_EQ(Lines(list), (QStringList{"A", "B"}));
    // An empty enabled list lets every dataset through that is not disabled; a single entry
    // narrows the result to the names it holds.
    dictionary.EnabledDatasets()->Add(QStringLiteral("A"));
    dictionary.GetDataSets(list);
    EXPECT_EQ(Lines(list), QStringList{"A"});
    // The flag passes over the enabled list but not the disabled one, so B returns and the three
    // Tmp names do not.
    dictionary.GetDataSets(list, true);
    EXPECT_EQ(Lines(list), (QStringList{"A", "B"}));

    // The record enables A and C, but no dataset C exists here, so A alone is offered, under its
    // alias.
    Load(dictionary, zztest::ReadHexFixture(QStringLiteral("dictionary_v70.hex")).stored);
    dictionary.GetDataSets(list);
    EXPECT_EQ(Lines(list), QStringList{"订单"});
    // The dataset is asked for by its alias too. The field amount comes back under its own alias,
    // and secret is not offered.
    dictionary.GetDataSetFields(QStringLiteral("订单"), list);
    EXPECT_EQ(Lines(list), (QStringList{"city", "金额"}));
}

TEST_F(DictionaryTest, AFailingDottedNameIsNotFoundAndKeepsTheAliases)
{
    zztest::MakeRowsDataset(owner.get(), QStringLiteral("ADS"), QStringLiteral("A"), {{{"amount", Variant(7)}}},
                            {QStringLiteral("amount")});
    // This alias points to a field the dataset lacks, so resolving its shown name fails on the way
    // to the data.
    dictionary.FieldAliases()->SetVariable(QStringLiteral("A.\"gone\""), Variant(QStringLiteral("Old name")));
    dictionary.FieldAliases()->SetVariable(QStringLiteral("A.\"amount\""), Variant(QStringLiteral("金额")));
    EXPECT_FALSE(dictionary.IsVariable(QStringLiteral("A.\"Old name\"")));
    // A failed lookup must not drop or alter aliases; the broken one goes only when Pack is
    // called.
    EXPECT_EQ(dictionary.FieldAliases()->Count(), 2);
    EXPECT_TRUE(dictionary.IsVariable(QStringLiteral("A.\"金额\"")));
    EXPECT_EQ(dictionary.GetValue(QStringLiteral("A.\"金额\"")).AsInteger(), 7);
    dictionary.Pack();
    EXPECT_EQ(Names(*dictionary.FieldAliases()), QStringList{"A.\"amount\""});
}

TEST_F(DictionaryTest, AFieldOfAFreedDatasetIsResolvedAgain)
{
    auto* first = zztest::MakeRowsDataset(owner.get(), QStringLiteral("First"), QStringLiteral("A"),
                                          {{{"amount", Variant(1)}}}, {QStringLiteral("amount")});
    const QString name = QStringLiteral("A.\"amount\"");
    ASSERT_TRUE(dictionary.IsVariable(name));
    EXPECT_EQ(dictionary.GetValue(name).AsInteger(), 1);
    // The lookups above have already resolved the field through this dataset, so a remembered link
    // to it must not be used once it is gone.
    delete first;
    EXPECT_FALSE(dictionary.IsVariable(name));
    // The new dataset has the same name A but another component name, and the value 2 shows that
    // the field was looked up afresh.
    zztest::MakeRowsDataset(owner.get(), QStringLiteral("Second"), QStringLiteral("A"), {{{"amount", Variant(2)}}},
                            {QStringLiteral("amount")});
    ASSERT_TRUE(dictionary.IsVariable(name));
    EXPECT_EQ(dictionary.GetValue(name).AsInteger(), 2);
}

TEST_F(DictionaryTest, AVariableReachedAgainWhileItIsEvaluatedStopsWithAnErrorNamingIt)
{
    // A text value is evaluated as an expression, so A asks for B, and B asks for A while A is
    // still being worked out.
    dictionary.Variables()->SetVariable(QStringLiteral("A"), Variant(QStringLiteral("B")));
    dictionary.Variables()->SetVariable(QStringLiteral("B"), Variant(QStringLiteral("A + 1")));
    dictionary.Variables()->SetVariable(QStringLiteral("C"), Variant(QStringLiteral("2 * 3")));
    EXPECT_EQ(dictionary.GetValue(QStringLiteral("C")).AsInteger(), 6);
    // Shows that an ordinary expression leaves the flag clear, so the one seen below comes from
    // the loop.
    EXPECT_FALSE(report->ErrorFlag());
    // The error does not reach the caller as an exception; it is kept in the report, and the
    // message names A, the variable that was entered twice.
    dictionary.GetValue(QStringLiteral("A"));
    EXPECT_TRUE(report->ErrorFlag());
    EXPECT_EQ(report->ErrorMsg(), QStringLiteral("数据字典变量“A”的表达式又用到了它自己"));
}

} // namespace
