/*
 * Checks that fields take their class from the field type and keep to its rules for text encoding,
 * range, display and blob files. The value tests share one path: fill FieldDefs, Open to build the
 * fields, Append to get a record to write to, then cast Fields(i) to the concrete class. The
 * definitions must come before Open, and a definition's position is the field's index afterwards.
 * The last test also builds fields with no dataset at all.
 */
#include "platform/data/field_classes.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/streams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(FieldClasses, DatasetsMakeTheClassOfEachFieldType)
{
    struct Case {
        TFieldType type;
        const char* className;
    };
    // Position matters: row i becomes the field named F plus i, so F8 is the currency row and F20
    // the graphic one. Some types share a class, as ftTimeStamp does with ftDateTime, and
    // ftUnknown and ftCursor fall back to plain TField.
    const Case cases[] = {
        {ftString, "TStringField"},       {ftWideString, "TWideStringField"}, {ftSmallint, "TSmallintField"},
        {ftInteger, "TIntegerField"},     {ftWord, "TWordField"},             {ftAutoInc, "TAutoIncField"},
        {ftLargeint, "TLargeintField"},   {ftFloat, "TFloatField"},           {ftCurrency, "TCurrencyField"},
        {ftBCD, "TBCDField"},             {ftBoolean, "TBooleanField"},       {ftDate, "TDateField"},
        {ftTime, "TTimeField"},           {ftDateTime, "TDateTimeField"},     {ftTimeStamp, "TDateTimeField"},
        {ftBytes, "TBytesField"},         {ftVarBytes, "TVarBytesField"},     {ftBlob, "TBlobField"},
        {ftMemo, "TMemoField"},           {ftWideMemo, "TMemoField"},         {ftGraphic, "TGraphicField"},
        {ftUnknown, "TField"},            {ftCursor, "TField"},
    };
    TDataSet ds;
    for (const Case& c : cases)
        ds.FieldDefs().push_back({QStringLiteral("F%1").arg(ds.FieldDefs().size()), c.type, 4});
    ds.Open();
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.className);
        EXPECT_EQ(ds.Fields(i).ClassName(), QString::fromLatin1(c.className));
        EXPECT_EQ(FieldClassOf(c.type).ClassName(), QString::fromLatin1(c.className));
        EXPECT_EQ(ds.Fields(i).FieldNo(), i + 1);
    }
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("F8")).InheritsFrom(TFloatField::StaticClassInfo())); // currency
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("F20")).InheritsFrom(TBlobField::StaticClassInfo())); // graphic
}

TEST(FieldClasses, StringFieldValueGoesThroughTheAnsiCodePage)
{
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("S"), ftString, 20}};
    ds.Open();
    ds.Append();
    auto& field = dynamic_cast<TStringField&>(ds.Fields(0));
    const QString mixed = QStringLiteral("Aé中\u0639"); // Arabic 'ain is outside code page 936
    // SetValue8 converts on the way in, so the character is lost for good and AsString returns a
    // question mark. SetAsString stores the full text, and the loss then shows just in what Value8
    // returns.
    field.SetValue8(mixed);
    EXPECT_EQ(field.AsString(), QStringLiteral("Aé中?"));
    field.SetAsString(mixed);
    EXPECT_EQ(field.AsString(), mixed);
    EXPECT_EQ(field.Value8(), QStringLiteral("Aé中?"));
    EXPECT_EQ(AnsiCodePage(), 936);
}

TEST(FieldClasses, RangesAndDisplayFormatsOfTheTypedFields)
{
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("I"), ftInteger, 0},   {QStringLiteral("F"), ftFloat, 0},
                      {QStringLiteral("C"), ftCurrency, 0},  {QStringLiteral("B"), ftBoolean, 0},
                      {QStringLiteral("D"), ftDateTime, 0},  {QStringLiteral("N"), ftInteger, 0}};
    ds.Open();
    ds.Append();
    auto& i = dynamic_cast<TIntegerField&>(ds.Fields(0));
    auto& f = dynamic_cast<TFloatField&>(ds.Fields(1));
    auto& c = dynamic_cast<TCurrencyField&>(ds.Fields(2));
    auto& b = dynamic_cast<TBooleanField&>(ds.Fields(3));
    auto& d = dynamic_cast<TDateTimeField&>(ds.Fields(4));
    i.SetMinValue(1);
    i.SetMaxValue(10);
    i.SetAsInteger(10);
    // Written out instead of using EXPECT_THROW because the message is checked too; FAIL covers
    // the case where nothing is thrown.
    try {
        i.SetAsInteger(11);
        FAIL() << "a value above the range was stored";
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("11 is not a valid value for field 'I'. The allowed range is 1 to 10"));
    }
    // The refused 11 left the earlier 10 in place. That 10 is the maximum itself, so the upper
    // bound is inclusive.
    EXPECT_EQ(i.AsInteger(), 10);
    f.SetMaxValue(1.5);
    EXPECT_THROW(f.SetAsFloat(1.75), ERangeError);
    f.SetAsFloat(1.25);
    f.SetDisplayFormat(QStringLiteral("0.000"));
    c.SetAsFloat(12.3456);
    b.SetAsBoolean(false);
    b.SetDisplayValues(QStringLiteral("Yes;No"));
    d.SetAsString(QStringLiteral("2024-03-05 14:07"));
    d.SetDisplayFormat(QStringLiteral("yyyy-mm-dd"));
    ds.Post();
    EXPECT_EQ(i.DisplayText(), QStringLiteral("10"));
    EXPECT_EQ(f.DisplayText(), QStringLiteral("1.250"));
    EXPECT_TRUE(c.Currency());
    // The currency value is an integer scaled by 10000, so 12.3456 comes back as 123456.
    EXPECT_EQ(c.AsVariant().AsCurrency(), 123456);
    EXPECT_EQ(b.DisplayText(), QStringLiteral("No"));
    EXPECT_EQ(d.DisplayText(), QStringLiteral("2024-03-05"));
    // Field N was never assigned, and a null integer shows as empty text, not as 0.
    EXPECT_EQ(ds.Fields(5).DisplayText(), QString());

    struct CharCase {
        const TField* field;
        QChar c;
        bool valid;
    };
    // An integer refuses the decimal point, while a float takes both the point and the exponent
    // letter. The boolean field accepts a plain x but not the null character.
    const CharCase chars[] = {
        {&i, QLatin1Char('7'), true}, {&i, QLatin1Char('.'), false}, {&f, QLatin1Char('.'), true},
        {&f, QLatin1Char('e'), true}, {&f, QLatin1Char('x'), false}, {&b, QLatin1Char('x'), true},
        {&b, QChar(), false},
    };
    for (const CharCase& cc : chars)
        EXPECT_EQ(cc.field->IsValidChar(cc.c), cc.valid) << cc.field->FieldName().toStdString() << " "
                                                         << QString(cc.c).toStdString();
}

TEST(FieldClasses, BlobFilesKeepToTheSizeLimitAndSaveWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("B"), ftBlob, 0}};
    ds.Open();
    ds.Append();
    auto& blob = dynamic_cast<TBlobField&>(ds.Fields(0));
    const QString small = dir.filePath(QStringLiteral("small.bin"));
    QFile file(small);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The explicit length keeps the leading zero byte, which would otherwise end the literal at
    // once and leave an empty array.
    file.write(QByteArray("\x00\x01\x02", 3));
    file.close();
    blob.LoadFromFile(small);
    EXPECT_EQ(blob.BlobSize(), 3);
    EXPECT_TRUE(blob.Modified());

    // A sparse file just past the limit: refused before a byte is read.
    const QString big = dir.filePath(QStringLiteral("big.bin"));
    QFile bigFile(big);
    ASSERT_TRUE(bigFile.open(QIODevice::WriteOnly));
    ASSERT_TRUE(bigFile.resize(MaxBlobFileBytes + 1));
    bigFile.close();
    EXPECT_THROW(blob.LoadFromFile(big), EFOpenError);
    // The failed load must not touch the blob, which still holds the three bytes of small.bin; the
    // SaveToFile check below relies on that.
    EXPECT_EQ(blob.BlobSize(), 3);
    EXPECT_THROW(blob.LoadFromFile(dir.filePath(QStringLiteral("missing.bin"))), EFOpenError);

    const QString saved = dir.filePath(QStringLiteral("saved.bin"));
    blob.SaveToFile(saved);
    QFile back(saved);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3); // no temporary file left
    EXPECT_THROW(blob.SaveToFile(dir.filePath(QStringLiteral("no/such/dir.bin"))), EFCreateError);

    TMemoryStream stream(QByteArray("streamed"));
    // Loading ignores the stream position: although it stands at 3, the blob gets all eight bytes
    // from the start.
    stream.Seek(3, soBeginning);
    blob.LoadFromStream(stream);
    EXPECT_EQ(blob.AsBytes(), QByteArray("streamed"));
}

TEST(FieldClasses, FieldsMadeAloneKeepTheirTypeAndBelongToTheirOwner)
{
    TComponent owner(nullptr);
    auto* memo = new TMemoField(&owner);
    auto* date = dynamic_cast<TField*>(TDateField::StaticClassInfo().CreateComponent(&owner));
    // With no dataset to supply a definition, DataType has to come from the field's class, whether
    // the field was made by new or through its class info.
    EXPECT_EQ(memo->DataType(), ftMemo);
    EXPECT_EQ(date->DataType(), ftDate);
    EXPECT_TRUE(memo->IsBlob());
    EXPECT_FALSE(memo->HasDataSet());
    EXPECT_EQ(owner.ComponentCount(), 2);
    memo->SetSize(10);
    EXPECT_EQ(memo->Size(), 10);

    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("S"), ftString, 5}};
    ds.Open();
    // A field of an open dataset is tied to it: its type cannot change and it cannot be detached,
    // though naming the same dataset again is accepted.
    EXPECT_THROW(ds.Fields(0).SetFieldType(ftInteger), EDatabaseError);
    EXPECT_THROW(ds.Fields(0).SetDataSet(nullptr), EDatabaseError);
    ds.Fields(0).SetDataSet(&ds);
    // One more than the declared size of 5.
    EXPECT_EQ(ds.Fields(0).DataSize(), 6);
}

} // namespace
