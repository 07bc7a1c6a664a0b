/*
 * Runs a TRMUserDataset purely through its event handlers and checks how far a loop goes, which
 * field names are accepted and what a blob writes to a stream. The handlers supply the end of data
 * and the values, so they are set before Init and First. The last test follows datasets as they
 * enter and leave the shared list with their lifetime.
 */
#include "zivurozuzidev/core/model/datasets.h"

#include "platform/runtime/streams.h"
#include "platform/runtime/variant.h"

#include <gtest/gtest.h>

using namespace zivurozuzidev;
using platform::Variant;

namespace {

TEST(UserDataset, ACountedRunEndsAfterItsRowsAndAsksForTheNextRowOnlyWithin)
{
    struct Row {
        TRMRangeEnd end;
        int count;
        int rows; // rows a band prints before Eof
        int nextCalls;
    };
    // A count of 3 ends the run right after the third row, so OnNext fires only for the two steps
    // between rows. Without a count all four rows are followed by a request, and the fourth one
    // finds the end.
    const Row rows[] = {
        {TRMRangeEnd::rmreCount, 3, 3, 2},
        {TRMRangeEnd::rmreCount, 0, 0, 0},
        {TRMRangeEnd::rmreLast, 3, 4, 4}, // no count: the EOF handler ends it
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.count);
        TRMUserDataset dataset(nullptr);
        dataset.SetRangeEnd(r.end);
        dataset.SetRangeEndCount(r.count);
        int nextCalls = 0;
        dataset.OnNext = [&nextCalls](TRMDataset&) { ++nextCalls; };
        // Or-ing keeps an end that is already set. RecordNo starts at 0, so 4 is reached after
        // four steps and the counted rows stay below it.
        dataset.OnCheckEOF = [](TRMDataset& sender, bool& eof) { eof = eof || sender.RecordNo() >= 4; };
        int printed = 0;
        dataset.Init();
        for (dataset.First(); !dataset.Eof(); dataset.Next())
            ++printed;
        EXPECT_EQ(printed, r.rows);
        EXPECT_EQ(nextCalls, r.nextCalls);
    }
}

TEST(UserDataset, FieldAliasesMapShownNamesToRealOnes)
{
    TRMUserDataset dataset(nullptr);
    dataset.FieldList().Add(QStringLiteral("CUSTNAME"));
    dataset.FieldList().Add(QStringLiteral("CITY"));
    dataset.FieldAlias()->Add(QStringLiteral("CUSTNAME= Customer "));
    QString asked;
    dataset.OnGetFieldValue = [&asked](TRMDataset&, const QString& field, Variant& value) {
        asked = field;
        value = Variant(1);
    };
    // Shown names match in any case and without the blanks around them. A field with no alias
    // comes back as it was asked, city and not CITY.
    const std::pair<const char*, const char*> names[] = {
        {"customer", "CUSTNAME"}, {"city", "city"}, {"CustName", "CustName"}, {"unknown", ""}, {"", ""}};
    for (const auto& [name, real] : names)
        EXPECT_EQ(dataset.FindField(QString::fromUtf8(name)), QString::fromUtf8(real)) << name;
    dataset.GetFieldValue(QStringLiteral("Customer"));
    EXPECT_EQ(asked, QStringLiteral("CUSTNAME"));
}

TEST(UserDataset, ABlobValueLosesItsPictureHeaderOnlyWhenTheSizeMatches)
{
    const QByteArray data("abcd");
    // The last four bytes are the size, low byte first: 4 matches the length of abcd, while 5 does
    // not and all twelve bytes are kept.
    const QByteArray header = QByteArray::fromHex("0100000104000000");
    const std::pair<QByteArray, QByteArray> cases[] = {
        {header + data, data},
        {QByteArray::fromHex("0100000105000000") + data, QByteArray::fromHex("0100000105000000") + data},
        {data, data},
    };
    for (const auto& [stored, written] : cases) {
        TRMUserDataset dataset(nullptr);
        dataset.OnGetFieldValue = [stored = stored](TRMDataset&, const QString&, Variant& value) {
            value = platform::VarArrayCreate({0, int(stored.size()) - 1}, platform::varByte);
            for (int i = 0; i < stored.size(); ++i)
                platform::VarArrayPut(value, Variant::FromByte(quint8(stored[i])), {i});
        };
        platform::TMemoryStream stream;
        dataset.AssignBlobFieldTo(QStringLiteral("x"), &stream);
        EXPECT_EQ(stream.Bytes(), written);
        EXPECT_EQ(stream.Position(), 0);
    }
    TRMUserDataset notBytes(nullptr);
    notBytes.OnGetFieldValue = [](TRMDataset&, const QString&, Variant& value) { value = Variant(1); };
    platform::TMemoryStream stream;
    EXPECT_THROW(notBytes.AssignBlobFieldTo(QStringLiteral("x"), &stream), platform::EVariantError);
}

TEST(DataSetList, DatasetsAreListedWhileTheyLive)
{
    // Compared with the starting count, since other datasets may already be listed.
    const int before = RMDataSetList().Count();
    {
        TRMUserDataset user(nullptr);
        TRMDBDataSet db(nullptr);
        EXPECT_EQ(RMDataSetList().Count(), before + 2);
    }
    EXPECT_EQ(RMDataSetList().Count(), before);
}

} // namespace
