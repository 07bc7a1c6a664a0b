/*
 * Runs the report dataset adapters against an in-memory platform dataset and checks what they hand
 * to a report. MakeRows builds the rows; a TfrxDBDataset is bound to them directly or through a
 * TDataSource, then walked with First, Next and Eof and read by field name. Initialize opens a run
 * and Finalize ends it, restoring the cursor and handlers, so checks on the restored state come
 * after Finalize. TfrxUserDataSet has no rows behind it and gets its values from handlers. The
 * last tests cover lookup by user name across reports and the database base classes.
 */
#include "expect_raises.h"
#include "platform/runtime/streams.h"
#include "report_double.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/texts/wide_strings.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace vizadivive;
using platform::TDataSet;
using platform::TFieldDef;
using platform::Variant;
using testdouble::TReportDouble;
using testsupport::ExpectRaises;

// An in-memory platform dataset of ten rows: N 1..10, NAME "name N", SECRET,
// and a text blob.
std::unique_ptr<TDataSet> MakeRows(int rows = 10)
{
    auto ds = std::make_unique<TDataSet>();
    ds->FieldDefs() = {TFieldDef{QStringLiteral("N"), platform::ftInteger, 0},
                       TFieldDef{QStringLiteral("NAME"), platform::ftWideString, 20},
                       TFieldDef{QStringLiteral("SECRET"), platform::ftString, 8},
                       TFieldDef{QStringLiteral("NOTE"), platform::ftBlob, 0}};
    // The field definitions are in place before Open, and the indexes 0 to 3 used in the loop
    // follow their order.
    ds->Open();
    for (int i = 1; i <= rows; ++i) {
        ds->Append();
        ds->Fields(0).SetAsInteger(i);
        ds->Fields(1).SetAsString(QStringLiteral("name %1").arg(i));
        ds->Fields(2).SetAsString(QStringLiteral("s%1").arg(i));
        // The blob holds UTF-8 bytes with a CR LF inside, so a reader has to decode it and split
        // it into two lines.
        ds->Fields(3).SetAsBytes(QStringLiteral("第一行\r\nline %1").arg(i).toUtf8());
        ds->Post();
    }
    // Appending leaves the cursor on the last row; tests rely on starting at N = 1.
    ds->First();
    return ds;
}

TEST(UserDataSet, CountRangeEndsAfterExactlyThatManyRecords)
{
    TfrxUserDataSet ds(nullptr);
    ds.SetRangeEnd(reCount);
    ds.SetRangeEndCount(3);
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.First();
    // Indexed by the number of Next calls since First: with a count of 3, records 0, 1 and 2 are
    // readable and the third Next reaches the end.
    const bool eofAfter[] = {false, false, false, true};
    for (int next = 0; next < 4; ++next) {
        SCOPED_TRACE(next);
        if (next > 0)
            ds.Next();
        EXPECT_EQ(ds.Eof(), eofAfter[next]);
    }
    // Three Next calls were made, yet RecNo reads 2: once the end is reported it rests on the last
    // record, 3 - 1, and not one past it.
    EXPECT_EQ(ds.RecNo, 2);
    ds.OnCheckEOF = [](platform::TObject*, bool& eof) { eof = false; };
    EXPECT_FALSE(ds.Eof());
}

// Handlers chain through the same Variant reference: OnGetValue fills it, then OnNewGetValue
// receives the result and may overwrite it. Display text takes a different path, shown by the last
// two checks.
TEST(UserDataSet, SecondHandlerSeesAndReplacesTheFirstOnesValue)
{
    TfrxUserDataSet ds(nullptr);
    ds.Fields()->Add(QStringLiteral("a"));
    ds.Fields()->Add(QStringLiteral("b"));
    EXPECT_EQ(ds.FieldsCount(), 2);
    // Field names match regardless of case: "b" was added and "B" is found.
    EXPECT_TRUE(ds.HasField(QStringLiteral("B")));
    EXPECT_TRUE(ds.GetValue(QStringLiteral("a")).IsNull());
    EXPECT_EQ(ds.GetDisplayText(QStringLiteral("a")), QString());
    ds.OnGetValue = [](const QString& name, Variant& value) { value = Variant(name + QStringLiteral("1")); };
    EXPECT_EQ(ds.GetValue(QStringLiteral("a")).AsString(), QStringLiteral("a1"));
    QString seen;
    ds.OnNewGetValue = [&seen](platform::TObject*, const QString&, Variant& value) {
        // The incoming value is recorded before it is overwritten, otherwise seen would hold the 7
        // set here.
        seen = value.IsNull() ? QStringLiteral("null") : value.AsString();
        value = Variant(7);
    };
    EXPECT_EQ(ds.GetValue(QStringLiteral("a")).AsInteger(), 7);
    EXPECT_EQ(seen, QStringLiteral("a1"));
    EXPECT_EQ(ds.GetDisplayText(QStringLiteral("a")), QStringLiteral("7"));
    // GetDisplayText handed OnNewGetValue a null value, so OnGetValue contributed nothing on this
    // path even though it is still assigned.
    EXPECT_EQ(seen, QStringLiteral("null"));
}

// SetName fills UserName while that is still empty; a later rename leaves it alone, so names
// already used in a report keep working. A blank value raises and keeps the old name, while " A "
// is stored with its spaces.
TEST(DataSetNames, UserNameFollowsTheFirstNameAndRefusesBlanks)
{
    TfrxUserDataSet ds(nullptr);
    ds.SetName(QStringLiteral("Customers"));
    EXPECT_EQ(ds.UserName(), QStringLiteral("Customers"));
    ds.SetName(QStringLiteral("Renamed"));
    EXPECT_EQ(ds.UserName(), QStringLiteral("Customers"));
    ExpectRaises<platform::Exception>([&] { ds.SetUserName(QStringLiteral("  ")); }, QStringLiteral("无效属性值"));
    EXPECT_EQ(ds.UserName(), QStringLiteral("Customers"));
    ds.SetUserName(QStringLiteral(" A "));
    EXPECT_EQ(ds.UserName(), QStringLiteral(" A "));
}

TEST(DBDataset, DataSetAndDataSourceReplaceEachOther)
{
    auto rows = MakeRows();
    TDataSet other;
    platform::TDataSource source;
    source.SetDataSet(&other);
    TfrxDBDataset ds(nullptr);
    ds.SetDataSource(&source);
    EXPECT_EQ(ds.EffectiveDataSet(), &other);
    ds.SetDataSet(rows.get());
    EXPECT_EQ(ds.DataSource(), nullptr);
    EXPECT_EQ(ds.EffectiveDataSet(), rows.get());
    ds.SetDataSource(&source);
    // Passing null for the dataset does not disturb the source, so the effective dataset is still
    // the one reached through it.
    ds.SetDataSet(nullptr);
    EXPECT_EQ(ds.DataSource(), &source);
    EXPECT_EQ(ds.EffectiveDataSet(), &other);
}

TEST(DBDataset, FreedDatasetLeavesTheBindingEmpty)
{
    auto rows = MakeRows();
    auto source = std::make_unique<platform::TDataSource>();
    TfrxDBDataset bound(nullptr);
    TfrxDBDataset viaSource(nullptr);
    bound.SetDataSet(rows.get());
    source->SetDataSet(rows.get());
    viaSource.SetDataSource(source.get());
    bound.Initialize();
    bound.First();
    // The dataset is freed in the middle of a run. The direct binding must drop its pointer, while
    // the indirect one keeps its source and merely finds no dataset behind it.
    rows.reset();
    EXPECT_EQ(bound.DataSet(), nullptr);
    EXPECT_EQ(bound.EffectiveDataSet(), nullptr);
    EXPECT_EQ(viaSource.EffectiveDataSet(), nullptr);
    EXPECT_EQ(viaSource.DataSource(), source.get());
    // Ending the run must also work when there is no longer a cursor or handler to restore.
    bound.Finalize();
    source.reset();
    EXPECT_EQ(viaSource.DataSource(), nullptr);
}

TEST(DBDataset, AliasesRenameAndHideFields)
{
    auto rows = MakeRows();
    TfrxDBDataset ds(nullptr);
    ds.SetName(QStringLiteral("D"));
    ds.SetDataSet(rows.get());
    // Alias lines read real name, equals sign, alias; a leading minus hides the field. Of the four
    // fields N and NOTE have no line and SECRET is hidden, so the field list has one entry,
    // Customer.
    ds.FieldAliases()->Add(QStringLiteral("NAME=Customer"));
    ds.FieldAliases()->Add(QStringLiteral("-SECRET=Hidden"));
    platform::TStringList fields;
    ds.GetFieldList(fields);
    EXPECT_EQ(fields.Count(), 1);
    EXPECT_EQ(fields.Strings(0), QStringLiteral("Customer"));
    EXPECT_EQ(ds.FieldsCount(), 1);
    ds.Initialize();
    EXPECT_EQ(ds.GetValue(QStringLiteral("customer")).AsString(), QStringLiteral("name 1"));
    EXPECT_EQ(ds.GetFieldType(QStringLiteral("Customer")), fftString);
    EXPECT_EQ(ds.GetDisplayWidth(QStringLiteral("Customer")), 20);
    // ConvertAlias returns a name it does not know unchanged, and GetAlias goes the other way,
    // from the real field name to its alias.
    EXPECT_EQ(ds.ConvertAlias(QStringLiteral("nothing")), QStringLiteral("nothing"));
    EXPECT_EQ(ds.GetAlias(QStringLiteral("name")), QStringLiteral("Customer"));
    ds.Finalize();
}

TEST(DBDataset, CurrentRangeStartsAndEndsAtTheRecordCurrentWhenOpened)
{
    auto rows = MakeRows();
    // Four steps from row 1 put the cursor on row 5 before Initialize, which makes row 5 both the
    // start and the end of the range.
    for (int i = 1; i < 5; ++i)
        rows->Next();
    TfrxDBDataset ds(nullptr);
    ds.SetDataSet(rows.get());
    ds.SetRangeBegin(rbCurrent);
    ds.SetRangeEnd(reCurrent);
    ds.Initialize();
    ds.First();
    EXPECT_EQ(ds.GetValue(QStringLiteral("N")).AsInteger(), 5);
    EXPECT_FALSE(ds.Eof());
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    // RecNo counts from the start of the range, so the single record is 0 here, while the platform
    // dataset numbers the same row 5.
    EXPECT_EQ(ds.RecNo, 0);
    // Moving to row 10 ensures that the final check passes through Finalize repositioning the
    // cursor and not by chance.
    rows->Last();
    ds.Finalize();
    EXPECT_EQ(rows->RecNo(), 5); // back where the run started
}

// Unknown names are soft errors for values and text but raise for the display width. GetValue
// gives null, GetDisplayText returns the message itself, and GetFieldType falls back to numeric
// without logging.
TEST(DBDataset, UnknownFieldsGiveNullOrTheTextAndOneErrorLine)
{
    auto rows = MakeRows();
    TReportDouble report;
    auto* ds = new TfrxDBDataset(&report);
    ds->SetName(QStringLiteral("D"));
    ds->SetDataSet(rows.get());
    ds->FieldAliases()->Add(QStringLiteral("N=Number"));
    ds->FieldAliases()->Add(QStringLiteral("GONE=Lost")); // names a field the dataset lacks
    ds->ReportRef = &report;
    ds->Initialize();
    const QString text = QStringLiteral("字段不存在: D.\"nope\"");
    EXPECT_TRUE(ds->GetValue(QStringLiteral("nope")).IsNull());
    EXPECT_EQ(ds->GetDisplayText(QStringLiteral("nope")), text);
    EXPECT_TRUE(ds->GetValue(QStringLiteral("Lost")).IsNull());
    EXPECT_EQ(ds->GetFieldType(QStringLiteral("nope")), fftNumeric);
    // One line per failed lookup, in call order: GetValue and GetDisplayText for "nope", then
    // GetValue for "Lost", an alias whose real field is absent.
    EXPECT_EQ(report.errors,
              QStringList({QStringLiteral("Memo1: ") + text, QStringLiteral("Memo1: ") + text,
                           QStringLiteral("Memo1: 字段不存在: D.\"Lost\"")}));
    // Without a report to log to, the lookup still yields null and the error list stays at three.
    ds->ReportRef = nullptr;
    EXPECT_TRUE(ds->GetValue(QStringLiteral("nope")).IsNull());
    EXPECT_EQ(report.errors.size(), 3);
    ExpectRaises<platform::EDatabaseError>([&] { ds->GetDisplayWidth(QStringLiteral("nope")); },
                                           QStringLiteral("Field 'nope' not found"));
    ds->Finalize();
}

TEST(DBDataset, InitializeWithoutDatasetNamesTheComponent)
{
    TfrxDBDataset ds(nullptr);
    ds.SetName(QStringLiteral("Letters"));
    ExpectRaises<platform::Exception>([&] { ds.Initialize(); }, QStringLiteral("数据库 Letters 未连接至数据库"));
    ExpectRaises<platform::Exception>([&] { ds.First(); }, QStringLiteral("数据库 Letters 未连接至数据库"));
    // Asking for a type does not need a dataset; it answers numeric where Initialize and First
    // raise.
    EXPECT_EQ(ds.GetFieldType(QStringLiteral("x")), fftNumeric);
}

TEST(DBDataset, OwnHandlersRunOnceAndComeBackAfterTheRun)
{
    auto rows = MakeRows();
    // Closed before the counters are attached, so both start at zero and the run itself has to
    // open the dataset.
    rows->Close();
    int opened = 0, closing = 0;
    rows->AfterOpen = [&](TDataSet&) { ++opened; };
    rows->BeforeClose = [&](TDataSet&) { ++closing; };
    {
        TfrxDBDataset ds(nullptr);
        ds.SetDataSet(rows.get());
        ds.SetCloseDataSource(true);
        ds.Initialize();
        ds.First();
        ds.Finalize();
        // The run opened the dataset once and, because SetCloseDataSource is on, closed it once.
        // The user's handlers saw both events, and the manual Open and Close below bring the
        // counts to 2 and 2, so they are attached again and not doubled.
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(closing, 1);
        EXPECT_FALSE(rows->Active());
        rows->Open();
        rows->Close();
        EXPECT_EQ(opened, 2);
        EXPECT_EQ(closing, 2);

        ds.Initialize();
        ds.First();
    } // freed mid-run
    rows->Close();
    rows->Open();
    // The second run made the third open and the line above the fourth. Closing rose by one across
    // the adapter's destruction and the explicit Close together.
    EXPECT_EQ(opened, 4);
    EXPECT_EQ(closing, 3);
}

TEST(DBDataset, ReopenedDatasetGetsAFreshFieldMap)
{
    auto rows = MakeRows();
    TfrxDBDataset ds(nullptr);
    ds.SetDataSet(rows.get());
    ds.First();
    // This first lookup resolves N, so a result kept from here would be stale once the dataset is
    // reopened without that field.
    EXPECT_EQ(ds.GetValue(QStringLiteral("N")).AsInteger(), 1);
    rows->Close(); // behind the adapter's back: no Initialize hooked it
    rows->FieldDefs().erase(rows->FieldDefs().begin());
    rows->Open();
    EXPECT_TRUE(ds.GetValue(QStringLiteral("N")).IsNull());
    EXPECT_EQ(ds.GetFieldType(QStringLiteral("NAME")), fftString);
}

TEST(DBDataset, BlobsGoIntoWideStringsAndStreams)
{
    auto rows = MakeRows();
    TfrxDBDataset ds(nullptr);
    ds.SetDataSet(rows.get());
    ds.First();
    EXPECT_TRUE(ds.IsBlobField(QStringLiteral("note")));
    EXPECT_FALSE(ds.IsBlobField(QStringLiteral("N")));
    TfrxWideStrings lines;
    platform::TMemoryStream stream;
    ds.AssignBlobTo(QStringLiteral("NOTE"), &lines);
    ds.AssignBlobTo(QStringLiteral("NOTE"), &stream);
    EXPECT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.Get(1), QStringLiteral("line 1"));
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(stream.Size(), QStringLiteral("第一行\r\nline 1").toUtf8().size());
    ExpectRaises<platform::EDatabaseError>([&] { ds.AssignBlobTo(QStringLiteral("none"), &lines); },
                                           QStringLiteral("Field 'none' not found"));
}

TEST(GlobalDataSets, LookupSkipsDatasetsOfOtherReports)
{
    TReportDouble reportA;
    TReportDouble reportB;
    // A plain component that is not a report, so datasets placed on it are visible to both
    // reports.
    platform::TComponent form(nullptr);
    auto* ofA = new TfrxUserDataSet(&reportA);
    ofA->SetUserName(QStringLiteral("Orders"));
    auto* ofForm = new TfrxUserDataSet(&form);
    ofForm->SetUserName(QStringLiteral("Shared"));
    auto* disabled = new TfrxUserDataSet(&form);
    disabled->SetUserName(QStringLiteral("Off"));
    disabled->SetEnabled(false);

    EXPECT_EQ(frxFindGlobalDataSet(nullptr, QStringLiteral("orders"), &reportA), ofA);
    EXPECT_EQ(frxFindGlobalDataSet(nullptr, QStringLiteral("orders"), &reportB), nullptr);
    EXPECT_EQ(frxFindGlobalDataSet(nullptr, QStringLiteral("SHARED"), &reportA), ofForm);
    EXPECT_EQ(frxFindGlobalDataSet(nullptr, QStringLiteral("shared"), &reportB), ofForm);
    // With no report given, the dataset passed first is returned even though its name differs;
    // with a report, the name decides, and an empty name finds nothing.
    EXPECT_EQ(frxFindGlobalDataSet(ofA, QStringLiteral("shared"), nullptr), ofA);
    EXPECT_EQ(frxFindGlobalDataSet(ofA, QString(), &reportA), nullptr);
    // Disabling does not hide a dataset from lookup by name, but it does keep it out of the active
    // list below.
    EXPECT_EQ(frxFindGlobalDataSet(ofA, QStringLiteral("Off"), &reportA), disabled);

    platform::TStringList active;
    // Proves that the list is cleared before it is filled. Entries pair the user name with the
    // dataset as the object, and are searched by name because their positions are not fixed here.
    active.Add(QStringLiteral("stale"));
    frxGetActiveGlobalDataSets(active);
    EXPECT_EQ(active.IndexOf(QStringLiteral("stale")), -1);
    EXPECT_EQ(active.IndexOf(QStringLiteral("Off")), -1);
    EXPECT_GE(active.IndexOf(QStringLiteral("Orders")), 0);
    EXPECT_EQ(active.Objects(active.IndexOf(QStringLiteral("Shared"))), ofForm);
}

} // namespace

namespace {

// The base class accepts these setters without storing anything, so the getters still return
// false, empty or null. Derived classes supply real behaviour, yet the properties are already
// published in the class info.
TEST(DatabaseBases, ExtensionPointsAnswerNothingAndPublishTheirProperties)
{
    TfrxCustomDatabase db(nullptr);
    db.SetConnected(true);
    db.SetDatabaseName(QStringLiteral("x"));
    db.FromString(QStringLiteral("conn"));
    EXPECT_FALSE(db.Connected());
    EXPECT_EQ(db.DatabaseName(), QString());
    EXPECT_FALSE(db.LoginPrompt());
    EXPECT_EQ(db.Params(), nullptr);
    EXPECT_EQ(db.ToString(), QString());
    QStringList names;
    for (const platform::TPropInfo* p : TfrxCustomDatabase::StaticClassInfo().Properties())
        names << p->Name();
    EXPECT_TRUE(names.contains(QStringLiteral("LoginPrompt")));
    EXPECT_TRUE(names.contains(QStringLiteral("Params")));
    TfrxDBComponents components(nullptr);
    EXPECT_EQ(components.GetDescription(), QString());
}

} // namespace
