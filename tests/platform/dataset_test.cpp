#include "platform/dataset.h"
#include "platform/exceptions.h"
#include "platform/formatting.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Conversion {
    TFieldType type;
    const char* text;
    bool ok;
    const char* asString; // text of the stored value when ok
};

TEST(DataSet, TextConvertsByTheFieldTypeWithTheFixedSettings)
{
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as type " + std::to_string(c.type));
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
    ds.FieldDefs() = {{QStringLiteral("S"), ftString, 10}, {QStringLiteral("I"), ftInteger, 0},
                      {QStringLiteral("D"), ftDateTime, 0}};
    ds.Open();
    ds.Append();
    for (int i = 0; i < ds.FieldCount(); ++i)
        ds.Fields(i).SetAsString(QString());
    ds.Post();
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("s")).IsNull());
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("I")).IsNull());
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("d")).IsNull());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("I")).AsString(), QString());
}

TEST(DataSet, AppendPostAndCursorWalkTheRecordsInOrder)
{
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("N"), ftInteger, 0}, {QStringLiteral("B"), ftBlob, 0}};
    EXPECT_THROW(ds.Append(), EDatabaseError);
    ds.Open();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 0);
    for (int i = 1; i <= 3; ++i) {
        ds.Append();
        ds.Fields(0).SetAsInteger(i * 10);
        ds.Fields(1).SetAsBytes(QByteArray("\x00\xff", 2));
        ds.Post();
        EXPECT_EQ(ds.RecNo(), i);
    }
    ds.Append();
    ds.Fields(0).SetAsInteger(99);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);

    QList<qint64> seen;
    for (ds.First(); !ds.Eof(); ds.Next())
        seen << ds.Fields(0).AsInteger();
    EXPECT_EQ(seen, (QList<qint64>{10, 20, 30}));
    EXPECT_EQ(ds.Fields(1).AsBytes(), QByteArray("\x00\xff", 2));

    EXPECT_THROW(ds.Fields(0).SetAsInteger(1), EDatabaseError); // not in insert mode
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("missing")), EDatabaseError);
    EXPECT_EQ(ds.FindField(QStringLiteral("missing")), nullptr);
    ds.Close();
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.FieldCount(), 0);
}

TEST(DataSet, ValuesAsVariantsKeepTheirKind)
{
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("I"), ftInteger, 0}, {QStringLiteral("C"), ftCurrency, 0},
                      {QStringLiteral("D"), ftDateTime, 0}, {QStringLiteral("B"), ftBlob, 0},
                      {QStringLiteral("N"), ftFloat, 0}};
    ds.Open();
    ds.Append();
    ds.Fields(0).SetAsString(QStringLiteral("7"));
    ds.Fields(1).SetAsString(QStringLiteral("1.2345"));
    ds.Fields(2).SetAsString(QStringLiteral("1899/12/31 12:00:00"));
    ds.Fields(3).SetAsBytes(QByteArray("\x01\xff", 2));
    ds.Post();
    EXPECT_EQ(ds.Fields(0).AsVariant().VarType(), varInteger);
    EXPECT_EQ(ds.Fields(0).AsVariant().AsInteger(), 7);
    EXPECT_EQ(ds.Fields(1).AsVariant().VarType(), varCurrency);
    EXPECT_EQ(ds.Fields(1).AsVariant().AsCurrency(), 12345);
    EXPECT_EQ(ds.Fields(2).AsVariant().VarType(), varDate);
    EXPECT_DOUBLE_EQ(ds.Fields(2).AsVariant().AsDateTime(), 1.5);
    const Variant bytes = ds.Fields(3).AsVariant();
    ASSERT_TRUE(bytes.IsArray());
    EXPECT_EQ(VarArrayHighBound(bytes, 1), 1);
    EXPECT_EQ(VarArrayGet(bytes, {1}).AsInteger(), 255);
    EXPECT_TRUE(ds.Fields(4).AsVariant().IsNull());
}

TEST(DataSet, ColumnDeclarationsGiveFieldTypes)
{
    const struct {
        const char* decl;
        TFieldType type;
        int size;
    } cases[] = {
        {" NVARCHAR(20000)", ftString, 20000}, {"INTEGER", ftInteger, 0}, {"BOOLEAN", ftBoolean, 0},
        {"FLOAT", ftFloat, 0},                 {"DATETIME", ftDateTime, 0}, {"BLOB", ftBlob, 0},
        {"TEXT", ftString, 0},                 {"", ftString, 0},           {"real", ftFloat, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decl);
        const TFieldDef def = FieldDefFromDeclaration(QStringLiteral("x"), QString::fromLatin1(c.decl));
        EXPECT_EQ(def.DataType, c.type);
        EXPECT_EQ(def.Size, c.size);
    }
}

} // namespace
