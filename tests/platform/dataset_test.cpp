/*
 * These tests cover the basic contract of the dataset: text conversion by field type, the cursor
 * and its end flags, variants, bookmarks, display texts and links between components. They declare
 * fields, open the dataset, then write between Append and Post, the order the class demands.
 * Tables of cases drive the conversions and field kinds, with a trace naming the case that failed.
 * Expected texts and numbers are exact, so a change of format or numbering shows up here.
 */
#include "platform/data/dataset.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/streams.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Conversion {
    TFieldType type;
    const char* text;
    // When false, the assignment must throw EConvertError and asString is not looked at.
    bool ok;
    const char* asString; // text of the stored value when ok
};

TEST(DataSet, TextConvertsByTheFieldTypeWithTheFixedSettings)
{
    // Strings keep their blanks, floats accept a point or a comma, and 99999999999 fails because
    // it exceeds 32 bits. Dates are written back with slashes and no padding; a midnight time is
    // dropped, and missing seconds become ":00". Impossible dates such as 30 February and trailing
    // characters are refused, not adjusted.
    const Conversion cases[] = {
        {ftString, "  keep  blanks ", true, "  keep  blanks "},
        {ftInteger, "42", true, "42"},
        {ftInteger, "-7", true, "-7"},
        {ftInteger, "4.5", false, ""},
        {ftInteger, "abc", false, ""},
        {ftInteger, "99999999999", false, ""},
        {ftBoolean, "true", true, "True"},
        {ftBoolean, "FALSE", true, "False"},
        {ftBoolean, "f", true, "False"},
        {ftBoolean, "yes", false, ""},
        {ftFloat, "1.5", true, "1.5"},
        {ftFloat, "1,5", true, "1.5"},
        {ftFloat, "1e3", true, "1000"},
        {ftFloat, "x1", false, ""},
        {ftCurrency, "12.3456", true, "12.3456"},
        {ftDateTime, "2024/3/5 14:07:09", true, "2024/3/5 14:07:09"},
        {ftDateTime, "not a date", false, ""},
        // ISO 8601 as stores and sample data write it, padded or not.
        {ftDateTime, "2024-03-05", true, "2024/3/5"},
        {ftDateTime, "2024-03-05T14:07:09", true, "2024/3/5 14:07:09"},
        {ftDateTime, "2024-3-5 8:07", true, "2024/3/5 8:07:00"},
        {ftDate, "2024-02-29", true, "2024/2/29"},
        {ftDateTime, "2024-02-30", false, ""},
        {ftDateTime, "2024-03-05 25:00", false, ""},
        {ftDateTime, "2024-03-05x", false, ""},
        {ftDateTime, "05.03.2024", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as type " + std::to_string(c.type));
        // Each case gets its own dataset, because a refused text leaves its record in insert mode,
        // unposted.
        TDataSet ds;
        ds.FieldDefs() = {{QStringLiteral("F"), c.type, 0}};
        ds.Open();
        ds.Append();
        if (c.ok) {
            ds.Fields(0).SetAsString(QString::fromUtf8(c.text));
            ds.Post();
            EXPECT_EQ(ds.Fields(0).AsString(), QString::fromUtf8(c.asString));
        } else {
            EXPECT_THROW(ds.Fields(0).SetAsString(QString::fromUtf8(c.text)), EConvertError);
        }
    }
}

TEST(DataSet, EmptyTextMakesTypedFieldsNullButStringsEmpty)
{
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("S"), ftString, 10},
                      {QStringLiteral("I"), ftInteger, 0},
                      {QStringLiteral("D"), ftDateTime, 0}};
    ds.Open();
    ds.Append();
    for (int i = 0; i < ds.FieldCount(); ++i)
        ds.Fields(i).SetAsString(QString());
    ds.Post();
    // The lower-case "s" finds the field "S", so names match regardless of case. Empty text is a
    // real value for a string field.
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("s")).IsNull());
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("I")).IsNull());
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("d")).IsNull());
    // A null field also reads as empty text, so only IsNull tells the two apart.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("I")).AsString(), QString());
}

TEST(DataSet, AppendPostAndCursorWalkTheRecordsInOrder)
{
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("N"), ftInteger, 0}, {QStringLiteral("B"), ftBlob, 0}};
    EXPECT_THROW(ds.Append(), EDatabaseError);
    ds.Open();
    // An empty open dataset is at its end at once, and record number 0 means that there is no
    // current record.
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 0);
    for (int i = 1; i <= 3; ++i) {
        ds.Append();
        ds.Fields(0).SetAsInteger(i * 10);
        // The length is given explicitly because the first byte is zero; without it the literal
        // would count as empty.
        ds.Fields(1).SetAsBytes(QByteArray("\x00\xff", 2));
        ds.Post();
        EXPECT_EQ(ds.RecNo(), i);
    }
    // A cancelled append leaves no record behind, so the count stays at 3.
    ds.Append();
    ds.Fields(0).SetAsInteger(99);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);

    QList<qint64> seen;
    for (ds.First(); !ds.Eof(); ds.Next())
        seen << ds.Fields(0).AsInteger();
    EXPECT_EQ(seen, (QList<qint64>{10, 20, 30}));
    // After the loop the cursor still stands on the last record, so its fields can be read
    // although Eof is true.
    EXPECT_EQ(ds.Fields(1).AsBytes(), QByteArray("\x00\xff", 2));

    EXPECT_THROW(ds.Fields(0).SetAsInteger(1), EDatabaseError); // not in insert mode
    EXPECT_THROW(ds.Post(), EDatabaseError);
    // FieldByName throws for an unknown name, while FindField returns null and leaves the check to
    // the caller.
    EXPECT_THROW(ds.FieldByName(QStringLiteral("missing")), EDatabaseError);
    EXPECT_EQ(ds.FindField(QStringLiteral("missing")), nullptr);
    ds.Close();
    EXPECT_FALSE(ds.Active());
    // Fields exist only while the dataset is open, so references to them must not be kept past
    // Close.
    EXPECT_EQ(ds.FieldCount(), 0);
}

TEST(DataSet, ValuesAsVariantsKeepTheirKind)
{
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("I"), ftInteger, 0},
                      {QStringLiteral("C"), ftCurrency, 0},
                      {QStringLiteral("D"), ftDateTime, 0},
                      {QStringLiteral("B"), ftBlob, 0},
                      {QStringLiteral("N"), ftFloat, 0}};
    ds.Open();
    ds.Append();
    ds.Fields(0).SetAsString(QStringLiteral("7"));
    ds.Fields(1).SetAsString(QStringLiteral("1.2345"));
    // Date values count days from 1899-12-30, so noon on the following day is 1.5.
    ds.Fields(2).SetAsString(QStringLiteral("1899/12/31 12:00:00"));
    ds.Fields(3).SetAsBytes(QByteArray("\x01\xff", 2));
    ds.Post();
    EXPECT_EQ(ds.Fields(0).AsVariant().VarType(), varInteger);
    EXPECT_EQ(ds.Fields(0).AsVariant().AsInteger(), 7);
    EXPECT_EQ(ds.Fields(1).AsVariant().VarType(), varCurrency);
    // Currency is held as an integer in units of 1/10000: 1.2345 gives 12345.
    EXPECT_EQ(ds.Fields(1).AsVariant().AsCurrency(), 12345);
    EXPECT_EQ(ds.Fields(2).AsVariant().VarType(), varDate);
    EXPECT_DOUBLE_EQ(ds.Fields(2).AsVariant().AsDateTime(), 1.5);
    const Variant bytes = ds.Fields(3).AsVariant();
    ASSERT_TRUE(bytes.IsArray());
    // Two bytes give an array with bounds 0 and 1. Bytes read as unsigned, so 0xff is 255 and not
    // -1.
    EXPECT_EQ(VarArrayHighBound(bytes, 1), 1);
    EXPECT_EQ(VarArrayGet(bytes, {1}).AsInteger(), 255);
    // This field was never written, and an unwritten field posts as null.
    EXPECT_TRUE(ds.Fields(4).AsVariant().IsNull());
}

TEST(DataSet, ColumnDeclarationsGiveFieldTypes)
{
    // The size comes from the number in parentheses and is 0 without one. Leading blanks and lower
    // case are accepted, INTEGER maps to the 64-bit kind, and an empty declaration falls back to a
    // string.
    const struct {
        const char* decl;
        TFieldType type;
        int size;
    } cases[] = {
        {" NVARCHAR(20000)", ftWideString, 20000},
        {"INTEGER", ftLargeint, 0},
        {"BOOLEAN", ftBoolean, 0},
        {"FLOAT", ftFloat, 0},
        {"DATETIME", ftDateTime, 0},
        {"BLOB", ftBlob, 0},
        {"TEXT", ftString, 0},
        {"", ftString, 0},
        {"real", ftFloat, 0},
        {"VARCHAR(12)", ftString, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decl);
        const TFieldDef def = FieldDefFromDeclaration(QStringLiteral("x"), QString::fromLatin1(c.decl));
        EXPECT_EQ(def.DataType, c.type);
        EXPECT_EQ(def.Size, c.size);
    }
}

} // namespace

namespace {

// Platform kinds by their numbers: what they store, how wide they show, and
// whether they are blobs.
TEST(DataSet, FieldKindsKeepThePlatformNumbersWidthsAndBlobFlags)
{
    // The three string kinds with a size show as wide as that size, such as 30 for 30. The other
    // kinds have fixed widths: 20 for date and time, 15 for large integers and 10 for the rest.
    const struct {
        TFieldType type;
        int number;
        int size;
        int width;
        bool blob;
    } cases[] = {
        {ftString, 1, 30, 30, false},       {ftInteger, 3, 0, 10, false},     {ftBoolean, 5, 0, 10, false},
        {ftFloat, 6, 0, 10, false},         {ftDateTime, 11, 0, 20, false},   {ftBlob, 15, 0, 10, true},
        {ftMemo, 16, 0, 10, true},          {ftTypedBinary, 21, 0, 10, true}, {ftCursor, 22, 0, 10, false},
        {ftWideString, 24, 40, 40, false},  {ftLargeint, 25, 0, 15, false},   {ftOraBlob, 30, 0, 10, true},
        {ftOraClob, 31, 0, 10, true},       {ftTimeStamp, 36, 0, 20, false},  {ftFMTBcd, 37, 0, 10, false},
        {ftFixedWideChar, 38, 7, 7, false}, {ftWideMemo, 39, 0, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(int(c.type), c.number);
        EXPECT_EQ(DisplayWidthOf(c.type, c.size), c.width);
        EXPECT_EQ(IsBlobFieldType(c.type), c.blob);
    }
}

TEST(DataSet, MoveByStopsAtEitherEndAndCountsTheRecordsMoved)
{
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("N"), ftInteger, 0}};
    ds.Open();
    EXPECT_EQ(ds.MoveBy(3), 0); // empty
    for (int i = 1; i <= 5; ++i) {
        ds.Append();
        ds.Fields(0).SetAsInteger(i);
        ds.Post();
    }
    struct Row {
        int from; // record number after First and moves
        int distance;
        // Signed like distance: negative when moving back, and smaller in magnitude when an end
        // cuts the move short.
        int moved;
        int to;
        bool eof;
        bool bof;
    };
    // Landing exactly on an end does not set its flag; trying to pass it does. From record 1, a
    // distance of 4 reaches 5 with Eof false, while 9 also moves 4 but sets Eof. From 5, a
    // distance of -9 moves -4 and sets Bof.
    const Row rows[] = {
        {1, 2, 2, 3, false, false}, {1, 4, 4, 5, false, false}, {1, 9, 4, 5, true, false},
        {5, -3, -3, 2, false, false}, {5, -9, -4, 1, false, true}, {3, 0, 0, 3, false, false},
        {1, -1, 0, 1, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.from << " by " << r.distance);
        ds.First();
        // Reaches the starting record without overrunning: for record 5 it moves 4, so Eof is
        // still false when the tested move begins.
        ds.MoveBy(r.from - 1);
        EXPECT_EQ(ds.MoveBy(r.distance), r.moved);
        EXPECT_EQ(ds.RecNo(), r.to);
        EXPECT_EQ(ds.Eof(), r.eof);
        EXPECT_EQ(ds.Bof(), r.bof);
    }
}

TEST(DataSet, GetTextHandlerAndDisplayLabelReplaceTheFieldsOwnTexts)
{
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("Amount"), ftInteger, 0}};
    ds.Open();
    ds.Append();
    ds.Fields(0).SetAsInteger(7);
    ds.Post();
    TField& field = ds.Fields(0);
    EXPECT_EQ(field.DisplayLabel(), QStringLiteral("Amount"));
    field.SetDisplayLabel(QStringLiteral("金额"));
    EXPECT_EQ(field.DisplayLabel(), QStringLiteral("金额"));
    EXPECT_EQ(field.Text(), QStringLiteral("7"));
    // The flag is true when called for DisplayText and false for Text. The handler reads AsString,
    // which does not pass through it, so it gets the plain value.
    field.OnGetText = [](TField& f, QString& text, bool display) {
        text = (display ? QStringLiteral("shown ") : QStringLiteral("edit ")) + f.AsString();
    };
    EXPECT_EQ(field.DisplayText(), QStringLiteral("shown 7"));
    EXPECT_EQ(field.Text(), QStringLiteral("edit 7"));
    EXPECT_EQ(field.AsString(), QStringLiteral("7")); // the value itself is untouched
}

TEST(DataSet, DisplayTextShowsBlobsByKindAndValuesAsText)
{
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("B"), ftBlob, 0},
                      {QStringLiteral("M"), ftWideMemo, 0},
                      {QStringLiteral("L"), ftLargeint, 0},
                      {QStringLiteral("D"), ftDate, 0}};
    ds.Open();
    ds.Append();
    ds.Fields(1).SetAsString(QStringLiteral("长文本"));
    // This is 2^53 + 1, which a double cannot hold, so the digits survive only if the value stays
    // an integer all the way.
    ds.Fields(2).SetAsString(QStringLiteral("9007199254740993"));
    ds.Fields(3).SetAsString(QStringLiteral("2024/3/5"));
    ds.Post();
    // This blob was never written and still shows its kind, so the placeholder says nothing about
    // whether there is content.
    EXPECT_EQ(ds.Fields(0).DisplayText(), QStringLiteral("(blob)"));
    EXPECT_EQ(ds.Fields(1).DisplayText(), QStringLiteral("(WIDEMEMO)"));
    EXPECT_EQ(ds.Fields(2).DisplayText(), QStringLiteral("9007199254740993"));
    EXPECT_EQ(ds.Fields(2).AsVariant().VarType(), varInt64);
    EXPECT_EQ(ds.Fields(3).DisplayText(), QStringLiteral("2024/3/5"));

    TMemoryStream wide;
    ds.Fields(1).SaveToStream(wide);
    // Three characters of two bytes each; a byte order mark would make it 8.
    EXPECT_EQ(wide.Size(), 6); // UTF-16LE, no mark
}

TEST(DataSet, BookmarksFindCompareAndRejectRecords)
{
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("N"), ftInteger, 0}};
    // A closed dataset has no current record and gives an empty bookmark instead of an error.
    EXPECT_TRUE(ds.GetBookmark().isEmpty());
    ds.Open();
    for (int i = 1; i <= 5; ++i) {
        ds.Append();
        ds.Fields(0).SetAsInteger(i);
        ds.Post();
    }
    ds.First();
    ds.Next();
    const TBookmark second = ds.GetBookmark();
    ds.Last();
    const TBookmark last = ds.GetBookmark();
    // The sign follows record order, as in a string comparison, and an empty bookmark sorts before
    // a real one.
    EXPECT_LT(ds.CompareBookmarks(second, last), 0);
    EXPECT_GT(ds.CompareBookmarks(last, second), 0);
    EXPECT_EQ(ds.CompareBookmarks(second, second), 0);
    EXPECT_LT(ds.CompareBookmarks(TBookmark(), second), 0);
    ds.GotoBookmark(second);
    EXPECT_EQ(ds.Fields(0).AsInteger(), 2);
    // Last was called before, so this checks that jumping to a bookmark does not leave an end flag
    // behind.
    EXPECT_FALSE(ds.Eof());
    TBookmark freed = second;
    ds.FreeBookmark(freed);
    // Once freed, the variable no longer names a record and must be filled again by GetBookmark.
    EXPECT_FALSE(ds.BookmarkValid(freed));
    try {
        ds.GotoBookmark(QByteArray("junk"));
        FAIL() << "a bookmark of no record was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Record not found"));
    }
}

TEST(DataSet, OpenAndCloseHandlersRunOncePerChange)
{
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("N"), ftInteger, 0}};
    QStringList calls;
    // Both handlers log 1: AfterOpen runs when the dataset is already active, and BeforeClose
    // while it still is, so records can be read in either.
    ds.AfterOpen = [&](TDataSet& d) { calls << QStringLiteral("open %1").arg(d.Active()); };
    ds.BeforeClose = [&](TDataSet& d) { calls << QStringLiteral("close %1").arg(d.Active()); };
    ds.Open();
    // Opening an open dataset or closing a closed one does nothing and calls no handler.
    ds.Open();
    ds.Close();
    ds.Close();
    EXPECT_EQ(calls, QStringList({QStringLiteral("open 1"), QStringLiteral("close 1")}));
}

TEST(DataSet, DataSourceAndMasterLinkForgetFreedComponents)
{
    // Held by pointers so that each can be destroyed while the objects linked to it live on.
    auto ds = std::make_unique<TDataSet>();
    auto master = std::make_unique<TDataSource>();
    TDataSource source;
    source.SetDataSet(ds.get());
    ds->SetMasterSource(master.get());
    EXPECT_EQ(source.DataSet(), ds.get());
    // Freeing the master source must clear the link in the dataset, and freeing the dataset the
    // link in its source. Otherwise each would keep a pointer to a destroyed object.
    master.reset();
    EXPECT_EQ(ds->MasterSource(), nullptr);
    ds.reset();
    EXPECT_EQ(source.DataSet(), nullptr);
}

} // namespace
