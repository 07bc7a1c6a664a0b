/*
 * These tests pin down how an in-memory dataset edits, bookmarks, searches, filters and reports
 * events. A test usually fills a TDataSet with the same four people, moves the cursor with First,
 * Next or SetRecNo, then checks position, state and stored values. Exact error texts are caught
 * through MessageOf, so a reworded message breaks tests here. Two subclasses override the internal
 * hooks: one supplies its rows at opening, the other makes the store fail on demand. Several tests
 * depend on where the step before left the cursor, so their statements cannot be reordered freely.
 */
#include "platform/data/dataset.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/variant.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

struct Row {
    const char* name;
    const char* city;
    // Because 0 stands for null, a real age of 0 cannot be given through this struct.
    int age; // 0: null
};

// Name, City, Age in memory.
void Fill(TDataSet& ds, std::initializer_list<Row> rows)
{
    // The order fixes the indexes used below and in the tests: Fields(0) is Name, Fields(1) is
    // City, Fields(2) is Age. The definitions must be set before Open.
    ds.FieldDefs() = {{QStringLiteral("Name"), ftString, 20},
                      {QStringLiteral("City"), ftString, 20},
                      {QStringLiteral("Age"), ftInteger, 0}};
    ds.Open();
    for (const Row& r : rows) {
        ds.Append();
        ds.Fields(0).SetAsString(QString::fromUtf8(r.name));
        ds.Fields(1).SetAsString(QString::fromUtf8(r.city));
        // Leaving the field unwritten is what makes it null; writing 0 would store a real value,
        // and the search for a null Age would no longer find Bob.
        if (r.age != 0)
            ds.Fields(2).SetAsInteger(r.age);
        ds.Post();
    }
    // Each Post leaves the cursor on the new record, so this brings it back to record 1, where
    // many tests start with Edit or Next.
    ds.First();
}

// The rows are chosen to collide: "Anna" and "anna" differ only in case, "Annabel" starts with
// "Anna", records 1 and 4 share city and age, and Bob has a null age. Record numbers in the
// expectations refer to this order.
void FillPeople(TDataSet& ds)
{
    Fill(ds, {{"Anna", "Oslo", 30}, {"anna", "Bergen", 41}, {"Bob", "Oslo", 0}, {"Annabel", "Oslo", 30}});
}

// Walks the whole dataset and leaves the cursor on the last visible record with Eof set. Callers
// that need a certain record must move again afterwards.
QStringList Names(TDataSet& ds)
{
    QStringList names;
    for (ds.First(); !ds.Eof(); ds.Next())
        names << ds.Fields(0).AsString();
    return names;
}

// Runs the step and returns the class name and message of a platform Exception as one text, such
// as "EDatabaseError: Record not found". Exceptions of other types pass through and fail the test.
QString MessageOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const Exception& e) {
        return QString::fromLatin1(e.ClassName()) + QStringLiteral(": ") + e.Message();
    }
    // An empty result means that nothing was thrown, which the retry case of the error handler
    // test compares against.
    return {};
}

TEST(DataSetOperations, EditInsertAndDeleteChangeTheRecordsInPlace)
{
    TDataSet ds;
    FillPeople(ds);
    ds.SetRecNo(2);
    ds.Edit();
    EXPECT_EQ(ds.State(), dsEdit);
    ds.FieldByName(QStringLiteral("City")).SetAsString(QStringLiteral("Tromsø"));
    // During the edit the field holds both values: AsString would give the new one, OldValue still
    // gives the one from before Edit.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("City")).OldValue(), Variant(QStringLiteral("Bergen")));
    EXPECT_TRUE(ds.Modified());
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("City")).AsString(), QStringLiteral("Tromsø"));
    EXPECT_EQ(ds.RecNo(), 2);

    ds.Edit();
    ds.FieldByName(QStringLiteral("City")).SetAsString(QStringLiteral("dropped"));
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("City")).AsString(), QStringLiteral("Tromsø"));

    // Insert places the new record before the current one. With the cursor on record 2, "Cleo"
    // becomes record 2 and "anna" moves to 3.
    ds.Insert();
    ds.Fields(0).SetAsString(QStringLiteral("Cleo"));
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(Names(ds), QStringList({"Anna", "Cleo", "anna", "Bob", "Annabel"}));

    // Names left the cursor at the end, so it is set again. Deleting record 1 puts the cursor on
    // the record that followed it; deleting the last one, which has no follower, falls back to the
    // one before.
    ds.SetRecNo(1);
    ds.Delete();
    EXPECT_EQ(ds.Fields(0).AsString(), QStringLiteral("Cleo"));
    ds.Last();
    ds.Delete();
    EXPECT_EQ(ds.Fields(0).AsString(), QStringLiteral("Bob"));
    EXPECT_EQ(Names(ds), QStringList({"Cleo", "anna", "Bob"}));

    // A move ends an edit: posted when a field changed, dropped when none did.
    ds.First();
    ds.Edit();
    ds.Next();
    EXPECT_EQ(ds.State(), dsBrowse);
    // The appended record has a changed field, so First posts it and the count goes from 3 to 4.
    // The edit above changed nothing and merely returned to browse state.
    ds.Append();
    ds.Fields(0).SetAsString(QStringLiteral("Dora"));
    ds.First();
    EXPECT_EQ(ds.RecordCount(), 4);

    // Filling with no rows still defines the fields and opens the dataset, so the errors below
    // come from its being empty or in browse state, not from its being closed.
    TDataSet empty;
    Fill(empty, {});
    EXPECT_EQ(MessageOf([&] { empty.Delete(); }),
              QStringLiteral("EDatabaseError: Cannot perform this operation on an empty dataset"));
    EXPECT_EQ(MessageOf([&] { empty.ClearFields(); }),
              QStringLiteral("EDatabaseError: Dataset not in edit or insert mode"));
    empty.Edit(); // an empty dataset appends instead
    EXPECT_EQ(empty.State(), dsInsert);
}

TEST(DataSetOperations, BookmarksNameTheirDatasetOpeningAndLayout)
{
    TDataSet ds;
    FillPeople(ds);
    TDataSet other;
    FillPeople(other);
    ds.SetRecNo(3);
    const TBookmark third = ds.GetBookmark();
    // Both bookmarks name record 3 of equally filled datasets, so only the identity of the dataset
    // can make their bytes differ.
    other.SetRecNo(3);
    const TBookmark foreign = other.GetBookmark();
    EXPECT_EQ(third.size(), foreign.size());
    EXPECT_NE(third, foreign);

    TBookmark forged = third;
    // The offset ties this test to the byte layout of a bookmark and must follow any change to it.
    // The index counts from 0, so 1 means record 2.
    forged[20] = 1; // the record index: now record 2, with the tag unchanged
    struct Case {
        const char* what;
        TBookmark bookmark;
        bool valid;
    };
    const Case cases[] = {
        {"own", third, true},
        {"another dataset's", foreign, false},
        {"forged", forged, false},
        {"empty", TBookmark(), false},
        {"short", third.left(8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from record 1 makes both outcomes visible: a good bookmark moves to 3, a
        // refused one must leave the cursor at 1.
        ds.First();
        EXPECT_EQ(ds.BookmarkValid(c.bookmark), c.valid);
        if (c.valid) {
            ds.GotoBookmark(c.bookmark);
            EXPECT_EQ(ds.RecNo(), 3);
        } else {
            EXPECT_EQ(MessageOf([&] { ds.GotoBookmark(c.bookmark); }),
                      QStringLiteral("EDatabaseError: Record not found"));
            EXPECT_EQ(ds.RecNo(), 1);
        }
    }

    // Appending keeps the places; inserting, deleting and filtering anew
    // move records, and the bookmarks before them lapse.
    ds.AppendRecord({Variant(QStringLiteral("Eve"))});
    EXPECT_TRUE(ds.BookmarkValid(third));
    ds.First();
    // Inserting before record 1 pushes the bookmarked record from 3 to 4. Its stored index would
    // now name a different record, so the bookmark has to lapse.
    ds.Insert();
    ds.Fields(0).SetAsString(QStringLiteral("Cleo"));
    ds.Post();
    EXPECT_FALSE(ds.BookmarkValid(third));
    // Record 2 is now "Anna", behind "Cleo". Deleting the last record shifts nothing before it, so
    // this bookmark survives; deleting record 1 moves "Anna" up and ends it.
    ds.SetRecNo(2);
    const TBookmark second = ds.GetBookmark();
    ds.Last();
    ds.Delete();
    EXPECT_TRUE(ds.BookmarkValid(second));
    ds.First();
    ds.Delete();
    EXPECT_FALSE(ds.BookmarkValid(second));
    // Taken after the last deletion, so that closing and opening again is the only thing that can
    // end it.
    const TBookmark first = ds.GetBookmark();
    ds.Close();
    ds.Open();
    EXPECT_FALSE(ds.BookmarkValid(first));
}

TEST(DataSetOperations, LocateAndLookupMatchKeyFieldsByTheOptions)
{
    struct Case {
        const char* fields;
        // A plain value for one field, or an array with one value per name in fields, paired by
        // position.
        Variant keys;
        TLocateOptions options;
        int recNo; // 0: not found
    };
    const Variant null = Variant::Null();
    // The first match in record order wins: "ANNA" without case fits records 1 and 2 and gives 1,
    // and the partial key "Ann" gives 1 although "Annabel" fits too. A null key matches Bob's null
    // age, the text "41" matches the integer 41, and a one-element array serves a single field.
    const Case cases[] = {
        {"Name", Variant(QStringLiteral("Bob")), 0, 3},
        {"name", Variant(QStringLiteral("ANNA")), loCaseInsensitive, 1},
        {"Name", Variant(QStringLiteral("ANNA")), 0, 0},
        {"Name", Variant(QStringLiteral("Ann")), loPartialKey, 1},
        {"Name;City", VarArrayOf({Variant(QStringLiteral("anna")), Variant(QStringLiteral("Bergen"))}), 0, 2},
        {"Name;City", VarArrayOf({Variant(QStringLiteral("ANNAB")), Variant(QStringLiteral("oslo"))}),
         loCaseInsensitive | loPartialKey, 4},
        {"Name;Age", VarArrayOf({Variant(QStringLiteral("Annabel")), Variant(30)}), 0, 4},
        {"Age", null, 0, 3},
        {"Age", Variant(QStringLiteral("41")), 0, 2},
        {"Age", VarArrayOf({Variant(41)}), 0, 2},
        {"Name", Variant(QStringLiteral("Zed")), 0, 0},
    };
    TDataSet ds;
    FillPeople(ds);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Starting at record 4 shows two things: a hit on record 1 means the search does not begin
        // at the cursor, and a miss must leave the cursor on 4.
        ds.Last();
        EXPECT_EQ(ds.Locate(QString::fromLatin1(c.fields), c.keys, c.options), c.recNo != 0);
        EXPECT_EQ(ds.RecNo(), c.recNo != 0 ? c.recNo : 4);
    }
    // A wrong number of keys or an unknown field name is an error, unlike a value that is just not
    // found, which returns false.
    EXPECT_EQ(MessageOf([&] { ds.Locate(QStringLiteral("Name;City"), Variant(QStringLiteral("Anna")), 0); }),
              QStringLiteral("EDatabaseError: Key values do not match the 2 key fields"));
    EXPECT_EQ(MessageOf([&] { ds.Locate(QStringLiteral("Nope"), Variant(1), 0); }),
              QStringLiteral("EDatabaseError: Field 'Nope' not found"));

    ds.First();
    // With several result fields the answer is an array in the order asked, not in field order:
    // index 0 is Bob's null Age, index 1 his Name. A single result field gives a plain value.
    const Variant found = ds.Lookup(QStringLiteral("Name;City"),
                                    VarArrayOf({Variant(QStringLiteral("Bob")), Variant(QStringLiteral("Oslo"))}),
                                    QStringLiteral("Age;Name"));
    ASSERT_TRUE(found.IsArray());
    EXPECT_TRUE(VarArrayGet(found, {0}).IsNull());
    EXPECT_EQ(VarArrayGet(found, {1}), Variant(QStringLiteral("Bob")));
    EXPECT_EQ(ds.Lookup(QStringLiteral("Name"), Variant(QStringLiteral("anna")), QStringLiteral("City")),
              Variant(QStringLiteral("Bergen")));
    // No match gives Null as well, so a caller cannot tell it from a matching record whose result
    // field is null.
    EXPECT_TRUE(ds.Lookup(QStringLiteral("Name"), Variant(QStringLiteral("Zed")), QStringLiteral("City")).IsNull());
    // Unlike Locate, Lookup leaves the cursor where it was, whether it finds a record or not.
    EXPECT_EQ(ds.RecNo(), 1);
}

TEST(DataSetOperations, FieldValuesAndValueListsFillRecords)
{
    TDataSet ds;
    FillPeople(ds);
    // The blank after the semicolon is not part of the field name.
    const Variant pair = ds.FieldValues(QStringLiteral("City; Name"));
    EXPECT_EQ(VarArrayGet(pair, {0}), Variant(QStringLiteral("Oslo")));
    EXPECT_EQ(VarArrayGet(pair, {1}), Variant(QStringLiteral("Anna")));
    EXPECT_EQ(ds.FieldValues(QStringLiteral("Age")), Variant(30));
    EXPECT_EQ(MessageOf([&] { ds.SetFieldValues(QStringLiteral("Age"), Variant(1)); }),
              QStringLiteral("EDatabaseError: Dataset not in edit or insert mode"));
    ds.Edit();
    // Values pair with the names by position, and Null clears its field: Age becomes 31 and City
    // null.
    ds.SetFieldValues(QStringLiteral("Age;City"), VarArrayOf({Variant(31), Variant::Null()}));
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Age")).AsInteger(), 31);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("City")).IsNull());

    // Values are taken in field order and the record is posted at once, leaving the cursor on it
    // as record 5.
    ds.AppendRecord({Variant(QStringLiteral("Eve")), Variant(QStringLiteral("Hamar")), Variant(22)});
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(ds.RecNo(), 5);
    const Variant all = ds.FieldValues(QStringLiteral("Name;City;Age"));
    EXPECT_EQ(VarArrayHighBound(all, 1), 2);
    EXPECT_EQ(VarArrayGet(all, {0}), Variant(QStringLiteral("Eve")));
    EXPECT_EQ(VarArrayGet(all, {2}), Variant(22));
    ds.SetRecNo(2);
    // Fields without a value stay null. The record goes in at the cursor's place, so it becomes
    // record 2 and the total rises to 6.
    ds.InsertRecord({Variant(QStringLiteral("Cleo"))});
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("Age")).IsNull());

    // A value the field cannot take, or one value too many, appends nothing.
    EXPECT_THROW(ds.AppendRecord({Variant(QStringLiteral("Fay")), Variant(), Variant(QStringLiteral("old"))}),
                 EVariantError);
    EXPECT_THROW(ds.AppendRecord({Variant(), Variant(), Variant(), Variant()}), EListError);
    // Both failed calls must also leave insert mode, or a half-filled record would still be
    // pending. The count stays at 6: four people, "Eve" and "Cleo".
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 6);
}

// People read afresh at each opening, as a query reads its rows.
class TPeople : public TDataSet {
protected:
    // Defines the fields and adds the rows during the opening itself, without Append or Post, so a
    // reopened dataset gets its rows again without any help from the test.
    void InternalOpen() override
    {
        FieldDefs() = {{QStringLiteral("Name"), ftString, 20},
                       {QStringLiteral("City"), ftString, 20},
                       {QStringLiteral("Age"), ftInteger, 0}};
        // Values stand in field order and in the stored form of their type: text for strings,
        // qint64 for the integer, and std::monostate for null.
        AddRecord({QStringLiteral("Anna"), QStringLiteral("Oslo"), qint64(30)});
        AddRecord({QStringLiteral("anna"), QStringLiteral("Bergen"), qint64(41)});
        AddRecord({QStringLiteral("Bob"), QStringLiteral("Oslo"), std::monostate()});
        AddRecord({QStringLiteral("Annabel"), QStringLiteral("Oslo"), qint64(30)});
    }
};

TEST(DataSetOperations, FilterHandlerHidesRecordsBesideTheFilterText)
{
    TPeople ds;
    ds.Open();
    QList<TDataSetState> states;
    ds.SetFilter(QStringLiteral("City = 'Oslo'"));
    // The filter text and this handler must both accept a record. Bob's null age does not read as
    // 30, so he passes.
    ds.SetOnFilterRecord([&](TDataSet& d, bool& accept) {
        states << d.State();
        accept = d.FieldByName(QStringLiteral("Age")).AsInteger() != 30;
    });
    EXPECT_EQ(Names(ds), QStringList({"Anna", "anna", "Bob", "Annabel"})); // not filtered yet
    ds.SetFiltered(true);
    EXPECT_EQ(Names(ds), QStringList({"Bob"}));
    // Exactly three calls, for Anna, Bob and Annabel, although Names has walked the dataset since:
    // the handler runs when the filter is applied, not again at each move.
    EXPECT_EQ(states, QList<TDataSetState>(3, dsFilter)); // the text ruled out Bergen first
    // Changing the text while filtered applies the filter anew. With the handler alone, "anna"
    // from Bergen returns, since her age is 41.
    ds.SetFilter(QString());
    EXPECT_EQ(Names(ds), QStringList({"anna", "Bob"}));
    ds.Close();
    ds.Open();
    EXPECT_EQ(Names(ds), QStringList({"anna", "Bob"}));

    // Edits reach the records behind the filter too.
    ds.First();
    ds.Edit();
    ds.Fields(0).SetAsString(QStringLiteral("Anne"));
    ds.Post();
    ds.Next();
    ds.Delete();
    ds.SetFiltered(false);
    EXPECT_EQ(Names(ds), QStringList({"Anna", "Anne", "Annabel"}));

    // Another dataset moves freely inside the handler; moving, closing or
    // writing the filtered dataset itself is refused, and the filter then
    // goes off with every record shown.
    TPeople other;
    other.Open();
    // The handler runs once for each of the three remaining records, so the other dataset steps
    // from record 1 to 4.
    ds.SetOnFilterRecord([&](TDataSet&, bool&) { other.Next(); });
    ds.SetFiltered(true);
    EXPECT_EQ(other.RecNo(), 4);
    ds.SetFiltered(false);
    ds.SetOnFilterRecord([&](TDataSet& d, bool&) { d.Next(); });
    // The quotes in the message are empty because the dataset was given no name.
    EXPECT_EQ(MessageOf([&] { ds.SetFiltered(true); }),
              QStringLiteral("EDatabaseError: Cannot perform Next on dataset '' inside its own record handler"));
    EXPECT_FALSE(ds.Filtered());
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.SetOnFilterRecord([&](TDataSet& d, bool&) { d.Close(); });
    EXPECT_THROW(ds.SetFiltered(true), EDatabaseError);
    EXPECT_TRUE(ds.Active());
    ds.SetOnFilterRecord([&](TDataSet& d, bool&) { d.Fields(0).SetAsString(QStringLiteral("x")); });
    EXPECT_THROW(ds.SetFiltered(true), EDatabaseError);
    // Opening with a failing handler leaves the dataset closed.
    ds.Close();
    // On a closed dataset this only notes the wish to filter: the handler still set here would
    // throw if it ran. The handler set next is first called by Open.
    ds.SetFiltered(true);
    ds.SetOnFilterRecord([&](TDataSet& d, bool&) { d.First(); });
    EXPECT_THROW(ds.Open(), EDatabaseError);
    EXPECT_FALSE(ds.Active());
}

TEST(DataSetOperations, ScrollAndCalcEventsFollowTheCursor)
{
    TDataSet ds;
    QStringList calls;
    // RecNo is read at the time of the call, so the log shows the record being left in
    // BeforeScroll and the one reached in AfterScroll.
    ds.BeforeScroll = [&](TDataSet& d) { calls << QStringLiteral("before %1").arg(d.RecNo()); };
    ds.AfterScroll = [&](TDataSet& d) { calls << QStringLiteral("after %1").arg(d.RecNo()); };
    FillPeople(ds);
    // Drops whatever filling the dataset has logged, so that the list starts with the moves below.
    calls.clear();
    ds.OnCalcFields = [&](TDataSet& d) { calls << QStringLiteral("calc %1 %2").arg(d.RecNo()).arg(d.State()); };
    // MoveBy(2) counts as one scroll from 1 to 3, with the calculation before AfterScroll. The
    // first Next goes from 3 to 4; the other two find no further record and log nothing, though
    // Eof is then true.
    ds.MoveBy(2);
    ds.Next();
    ds.Next();
    ds.Next(); // at the end: no move
    EXPECT_EQ(calls, QStringList({"before 1", "calc 3 5", "after 3", "before 3", "calc 4 5", "after 4"}));
    EXPECT_TRUE(ds.Eof());
    calls.clear();
    ds.SetAutoCalcFields(false);
    // The move from 4 to 1 logs no calculation while automatic calculation is off. Found repeats
    // the result of the latest Find call, and the failed FindPrior causes no scroll events.
    EXPECT_TRUE(ds.FindFirst());
    EXPECT_TRUE(ds.Found());
    EXPECT_FALSE(ds.FindPrior());
    EXPECT_FALSE(ds.Found());
    EXPECT_EQ(calls, QStringList({"before 4", "after 1"}));

    ds.SetAutoCalcFields(true);
    ds.OnCalcFields = [&](TDataSet& d) { d.First(); };
    EXPECT_EQ(MessageOf([&] { ds.Next(); }),
              QStringLiteral("EDatabaseError: Cannot perform First on dataset '' inside its own record handler"));
    // The state used during the calculation must be undone even when the handler fails, or the
    // dataset would stay stuck in it.
    EXPECT_EQ(ds.State(), dsBrowse);
}

// A dataset whose store refuses the first few posts, edits and deletes.
class TFlakyDataSet : public TDataSet {
public:
    // The number of store calls that fail, counted from the last reset of tries. At 0 nothing
    // fails, so FillPeople goes through.
    int failures = 0;
    int tries = 0;

protected:
    void InternalPost(const std::vector<TFieldValue>&) override { Fail(); }
    void InternalUpdate(const std::vector<TFieldValue>&, const std::vector<TFieldValue>&) override { Fail(); }
    void InternalDelete(const std::vector<TFieldValue>&) override { Fail(); }

private:
    void Fail()
    {
        // With failures at 2 and tries at 0, calls one and two throw and call three passes. Posts,
        // edits and deletes share the counter, so a test must reset it before each operation it
        // wants to see fail.
        if (++tries <= failures)
            throw EDatabaseError(QStringLiteral("store busy"));
    }
};

TEST(DataSetOperations, ErrorHandlersFailAbortOrRetry)
{
    struct Case {
        const char* what;
        TDataAction action;
        const char* error; // empty: stored after the retries
    };
    const Case cases[] = {
        {"fail", daFail, "EDatabaseError: store busy"},
        {"abort", daAbort, "EAbort: Operation aborted"},
        {"retry", daRetry, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFlakyDataSet ds;
        FillPeople(ds);
        QStringList heard;
        // Serves both error events. The action arrives preset to daFail, so a handler that does
        // nothing lets the error through, and moving the dataset in here is refused.
        const TDataSetErrorEvent handler = [&](TDataSet& d, EDatabaseError& e, TDataAction& action) {
            heard << e.Message();
            EXPECT_EQ(action, daFail);
            EXPECT_THROW(d.Next(), EDatabaseError);
            action = c.action;
        };
        ds.OnPostError = handler;
        ds.OnDeleteError = handler;
        // Restarts the count after filling, so that the two failures fall on the operation under
        // test.
        ds.tries = 0;
        ds.failures = 2;
        ds.Edit();
        ds.Fields(0).SetAsString(QStringLiteral("Zoe"));
        EXPECT_EQ(MessageOf([&] { ds.Post(); }), QString::fromLatin1(c.error));
        // A failed or aborted post stays in edit state with the change pending; after two retries
        // the third try stores it and returns to browse.
        EXPECT_EQ(ds.State(), c.error[0] == 0 ? dsBrowse : dsEdit);
        // Restores "Anna" where the post failed. After a successful retry there is nothing
        // pending, and "Zoe" stays.
        ds.Cancel();
        EXPECT_EQ(ds.Fields(0).AsString(), QString::fromLatin1(c.error[0] == 0 ? "Zoe" : "Anna"));
        ds.tries = 0;
        EXPECT_EQ(MessageOf([&] { ds.Delete(); }), QString::fromLatin1(c.error));
        EXPECT_EQ(ds.RecordCount(), c.error[0] == 0 ? 3 : 4);
        // Failing or aborting hears one error per operation, 1 + 1 = 2; retrying hears two each, 2
        // + 2 = 4.
        EXPECT_EQ(heard.size(), c.action == daRetry ? 4 : 2);
    }
}

TEST(DataSetOperations, FieldEventsValidateChangeAndKeepTheirFieldAlive)
{
    TDataSet ds;
    FillPeople(ds);
    TField& age = ds.FieldByName(QStringLiteral("Age"));
    QStringList calls;
    // The handler already reads the new value through the field. When it throws, the field goes
    // back to the value it had, here 12, and OnChange is not called.
    age.OnValidate = [&](TField& f) {
        if (f.AsInteger() < 0)
            throw EDatabaseError(QStringLiteral("no negative ages"));
    };
    age.OnChange = [&](TField& f) { calls << f.AsString(); };
    // Takes over the conversion of typed text: "four" has four characters, so 4 is stored. It
    // writes through SetAsInteger, which is why OnChange logs "4".
    age.OnSetText = [&](TField& f, const QString& text) { f.SetAsInteger(text.size()); };
    ds.Edit();
    age.SetAsInteger(12);
    EXPECT_THROW(age.SetAsInteger(-1), EDatabaseError);
    EXPECT_EQ(age.AsInteger(), 12);
    age.SetText(QStringLiteral("four"));
    EXPECT_EQ(calls, QStringList({"12", "4"}));
    ds.Post();

    // Closing drops the dataset's fields, so it is refused while a handler of one of them is
    // running.
    age.OnGetText = [&](TField& f, QString&, bool) { f.DataSet().Close(); };
    EXPECT_EQ(MessageOf([&] { (void)age.DisplayText(); }),
              QStringLiteral("EDatabaseError: Cannot close dataset '' inside one of its field handlers"));
    EXPECT_TRUE(ds.Active());

    age.SetReadOnly(true);
    ds.Edit();
    EXPECT_EQ(MessageOf([&] { age.SetAsInteger(1); }),
              QStringLiteral("EDatabaseError: Field 'Age' cannot be modified"));
    EXPECT_FALSE(age.CanModify());
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("Name")).CanModify());

    // A field built without a dataset can be named, but reading it throws, and its index is -1.
    TField loose(nullptr);
    loose.SetFieldName(QStringLiteral("Loose"));
    EXPECT_EQ(MessageOf([&] { (void)loose.AsString(); }),
              QStringLiteral("EDatabaseError: Field 'Loose' has no dataset"));
    EXPECT_EQ(loose.Index(), -1);
}

TEST(DataSetOperations, DataSourcesHearChangesUnlessControlsAreDisabled)
{
    TDataSet ds;
    FillPeople(ds);
    TDataSource source;
    QStringList heard;
    // A null field means that the record as a whole changed; otherwise it is the one field
    // written.
    source.OnDataChange = [&](TObject* sender, TField* field) {
        EXPECT_EQ(sender, &source);
        heard << (field != nullptr ? field->FieldName() : QStringLiteral("record"));
    };
    source.OnStateChange = [&](TObject*) { heard << QStringLiteral("state %1").arg(source.State()); };
    source.SetDataSet(&ds);
    ds.Next();
    source.Edit();
    ds.Fields(1).SetAsString(QStringLiteral("Molde"));
    ds.Post();
    // Attaching and moving come first; then Edit gives state 2, the write names its field, and
    // Post returns to state 1.
    EXPECT_EQ(heard, QStringList({"state 1", "record", "state 2", "City", "state 1"}));

    heard.clear();
    // The calls nest: two of DisableControls need two of EnableControls. Both moves in between
    // stay silent, and the last EnableControls sends a single notice for them.
    ds.DisableControls();
    ds.DisableControls();
    ds.Next();
    ds.EnableControls();
    EXPECT_TRUE(ds.ControlsDisabled());
    ds.Next();
    ds.EnableControls();
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_EQ(heard, QStringList({"record"}));

    // Without automatic editing, Edit on the source leaves the dataset in browse state and raises
    // no error.
    source.SetAutoEdit(false);
    source.Edit();
    EXPECT_EQ(ds.State(), dsBrowse);
    source.SetEnabled(false);
    // A disabled source reports itself inactive although its dataset is still open.
    EXPECT_EQ(source.State(), dsInactive);

    TDataSet detail;
    TDataSource detailSource;
    detailSource.SetDataSet(&detail);
    // The link runs from detailSource to detail, on to its master source and so to ds. It has one
    // direction: the master's source does not depend on detail.
    detail.SetMasterSource(&source);
    EXPECT_TRUE(detailSource.IsLinkedTo(&ds));
    EXPECT_TRUE(ds.IsLinkedTo(&detailSource));
    EXPECT_FALSE(source.IsLinkedTo(&detail));
    // Now ds leads to detailSource and back to itself. Asking for a null dataset matches no
    // station, so the walk ends only if it notices the ring.
    ds.SetMasterSource(&detailSource); // a ring ends the walk
    EXPECT_FALSE(source.IsLinkedTo(nullptr));
    ds.SetMasterSource(nullptr);
}

TEST(DataSetOperations, BlobStreamsReadTheFieldAndWriteIntoIt)
{
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("B"), ftBlob, 0}, {QStringLiteral("M"), ftMemo, 0}};
    ds.Open();
    ds.AppendRecord({VarArrayOf({Variant(1), Variant(2)}), Variant(QStringLiteral("memo"))});
    TField& blob = ds.Fields(0);
    // Reading works in browse state; the byte array given to AppendRecord has become the two raw
    // bytes of the blob.
    EXPECT_EQ(ds.CreateBlobStream(blob, bmRead)->ReadAll(), QByteArray("\x01\x02", 2));
    EXPECT_THROW(ds.CreateBlobStream(blob, bmWrite), EDatabaseError); // browse mode
    ds.Edit();
    {
        const std::unique_ptr<TStream> stream = ds.CreateBlobStream(blob, bmReadWrite);
        // The stream starts with the present content, so moving to the end adds the third byte
        // instead of overwriting the first.
        stream->Seek(0, soEnd);
        stream->WriteBuffer(QByteArray("\x03"));
    }
    // Opened for writing only, the stream replaces the old text: "memo" becomes "new" with nothing
    // left over. It is still open at Post, so its bytes reach the field without waiting for its
    // destruction.
    const std::unique_ptr<TStream> memo = ds.CreateBlobStream(ds.Fields(1), bmWrite);
    memo->WriteBuffer(QByteArray("new"));
    ds.Post();
    EXPECT_EQ(blob.AsBytes(), QByteArray("\x01\x02\x03", 3));
    EXPECT_EQ(ds.Fields(1).AsString(), QStringLiteral("new"));
    ds.Close();
    // The stream outlives the opening it was made for, and a late write must be refused because
    // its field is gone.
    EXPECT_THROW(memo->WriteBuffer(QByteArray("late")), EDatabaseError);

    TDataSet other;
    FillPeople(other);
    // Reopened first, so that the refusal can only come from the field belonging to another
    // dataset.
    ds.Open();
    EXPECT_THROW(ds.CreateBlobStream(other.Fields(0), bmRead), EDatabaseError);
}

} // namespace
