/*
 * Exercises the design-time side of the data layer: field and index definition lists, check
 * constraints, data links, and event handlers called through variant arguments. The definition
 * tests change a dataset through one object and read it back through another, since a field list
 * and its dataset share one set of definitions. The link test walks a single link from unattached
 * to attached, windowed, edited and finally orphaned, so its steps depend on their order. The last
 * test drives events through property metadata and through slots called directly, checking what
 * comes back in the by-reference arguments.
 */
#include "platform/data/data_events.h"
#include "platform/data/dataset_defs.h"
#include "platform/data/field_classes.h"
#include "platform/runtime/exceptions.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(DataSetDefinitions, FieldDefinitionItemsReadAndWriteTheDatasetsOwn)
{
    auto ds = std::make_unique<TDataSet>();
    TFieldDefs* defs = ds->FieldDefList();
    EXPECT_EQ(defs->Count(), 0);
    defs->AddDef(QStringLiteral("Name"), ftString, 20, true);
    defs->AddDef(QStringLiteral("Paid"), ftCurrency, 0, false);
    // Names clash without regard to case, so "name" collides with "Name"; the refused call adds
    // nothing and the size stays 2.
    EXPECT_THROW(defs->AddDef(QStringLiteral("name"), ftInteger, 0, false), EDatabaseError);
    ASSERT_EQ(ds->FieldDefs().size(), 2u);
    EXPECT_TRUE(ds->FieldDefs()[0].Required);

    // The reference reaches the dataset's own definition: setting Precision through Data() shows
    // up in FieldDefs()[1] with no separate store step.
    TFieldDefItem& paid = defs->Find(QStringLiteral("PAID"));
    EXPECT_EQ(paid.Index(), 1);
    EXPECT_EQ(paid.FieldClass().ClassName(), QStringLiteral("TCurrencyField"));
    paid.Data().Precision = 4;
    EXPECT_EQ(ds->FieldDefs()[1].Precision, 4);
    EXPECT_EQ(defs->IndexOf(QStringLiteral("nothing")), -1);
    EXPECT_THROW(defs->Find(QStringLiteral("nothing")), EDatabaseError);

    // CreateField hands the new field to this component as its owner and attaches it to no
    // dataset, so the test never deletes it.
    TComponent owner(nullptr);
    TField* made = paid.CreateField(&owner);
    EXPECT_EQ(made->ClassName(), QStringLiteral("TCurrencyField"));
    EXPECT_EQ(made->FieldName(), QStringLiteral("Paid"));
    EXPECT_FALSE(made->HasDataSet());
    EXPECT_EQ(made->Owner(), &owner);

    // An open dataset locks its definitions against both adding and clearing. It has to be closed
    // again here, or the ClearDefs further down would throw too.
    ds->Open();
    EXPECT_THROW(defs->AddDef(QStringLiteral("More"), ftInteger, 0, false), EDatabaseError);
    EXPECT_THROW(defs->ClearDefs(), EDatabaseError);
    ds->Close();

    // Another list over a second dataset takes copies; the items follow
    // their dataset's definitions and lapse with it.
    TDataSet copy;
    TFieldDefs other(copy);
    other.AssignDefs(*defs);
    EXPECT_EQ(other.Count(), 2);
    EXPECT_EQ(other.Def(0)->DisplayName(), QStringLiteral("Name"));
    // Shrinking the vector directly bypasses the list, yet the item's collection reports 1 instead
    // of 2 because it follows the vector.
    copy.FieldDefs().pop_back();
    EXPECT_EQ(other.Def(0)->Collection()->Count(), 1);
    defs->ClearDefs();
    EXPECT_EQ(defs->Count(), 0);
    // The item is fetched before the vector is emptied. The pointer can still be called
    // afterwards, but Data() raises because definition 0 no longer exists.
    TFieldDefItem* kept = other.Def(0);
    copy.FieldDefs().clear();
    EXPECT_THROW(kept->Data(), EDatabaseError);
}

TEST(DataSetDefinitions, IndexDefinitionsAnswerForTheirLeadingFields)
{
    TIndexDefs indexes(nullptr);
    indexes.AddDef(QStringLiteral("ByCity"), QStringLiteral("City;Name"), ixCaseInsensitive);
    indexes.AddDef(QStringLiteral("ByName"), QStringLiteral("Name"), ixPrimary | ixUnique);
    indexes.AddDef(QStringLiteral("Expr"), QStringLiteral("Name"), ixExpression);
    struct Case {
        const char* fields;
        bool caseInsensitive;
        const char* found; // empty: none
    };
    // Field names match from the left, ignoring case and spaces after the semicolon. "City; name"
    // fits ByCity, while "Name;City" fits nothing because the order differs. Asking for case
    // insensitivity rules out ByName, which lacks that option, but not asking for it still accepts
    // ByCity. An empty list of fields gives the first index.
    const Case cases[] = {
        {"city", false, "ByCity"},      {"City; name", true, "ByCity"}, {"Name", false, "ByName"},
        {"Name", true, ""},             {"Name;City", false, ""},       {"", false, "ByCity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const TIndexDef* def = indexes.GetIndexForFields(QString::fromLatin1(c.fields), c.caseInsensitive);
        // A null result becomes a null QString, which Qt compares equal to the empty text used for
        // "none".
        EXPECT_EQ(def != nullptr ? def->Name() : QString(), QString::fromLatin1(c.found));
    }
    EXPECT_EQ(indexes.FindIndexForFields(QStringLiteral("NAME")).Name(), QStringLiteral("ByName"));
    // FindIndexForFields raises where GetIndexForFields would return null.
    EXPECT_THROW(indexes.FindIndexForFields(QStringLiteral("Age")), EDatabaseError);
    EXPECT_EQ(indexes.IndexOf(QStringLiteral("byname")), 1);

    TIndexDefs copy(nullptr);
    copy.Assign(&indexes);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Def(1)->Options(), TIndexOptions(ixPrimary | ixUnique));
    EXPECT_EQ(copy.Def(0)->Fields(), QStringLiteral("City;Name"));

    TCheckConstraints checks;
    TCheckConstraint& check = checks.AddConstraint();
    check.SetCustomConstraint(QStringLiteral("Age > 0"));
    check.SetErrorMessage(QStringLiteral("age"));
    TCheckConstraints copies;
    copies.Assign(&checks);
    EXPECT_EQ(copies.Constraint(0)->DisplayName(), QStringLiteral("Age > 0"));
    EXPECT_EQ(copies.Constraint(0)->ErrorMessage(), QStringLiteral("age"));
    // Nothing set this flag, so true is the value a new constraint starts with.
    EXPECT_TRUE(copies.Constraint(0)->FromDictionary());
}

TEST(DataSetDefinitions, DataLinksFollowTheirSourceAndForgetItWhenFreed)
{
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("N"), ftInteger, 0}};
    ds.Open();
    for (int i = 0; i < 3; ++i)
        ds.AppendRecord({Variant(i)});
    auto source = std::make_unique<TDataSource>();
    TDataLink link;
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(link.RecordCount(), 0);
    link.SetDataSource(source.get());
    EXPECT_EQ(link.DataSet(), nullptr);
    source->SetDataSet(&ds);
    EXPECT_TRUE(link.Active());
    // Three records exist, but the link shows a window of one until its buffer count is raised.
    // With five buffers it reports 3, the smaller of buffers and records.
    EXPECT_EQ(link.RecordCount(), 1);
    link.SetBufferCount(5);
    // The position is limited by the buffers, not the records: 9 becomes 4, the last index of
    // five, although only three records are loaded.
    link.SetActiveRecord(9);
    EXPECT_EQ(link.ActiveRecord(), 4);
    EXPECT_EQ(link.RecordCount(), 3);
    link.SetReadOnly(true);
    EXPECT_FALSE(link.Edit());
    link.SetReadOnly(false);
    // Edit through the link puts the dataset itself into editing, which is why ds.Cancel()
    // follows.
    EXPECT_TRUE(link.Edit());
    EXPECT_TRUE(link.Editing());
    ds.Cancel();
    // A fixed source refuses to be replaced by the caller, but freeing the source still clears the
    // link, leaving no dangling pointer.
    link.SetDataSourceFixed(true);
    EXPECT_THROW(link.SetDataSource(nullptr), EDatabaseError);
    source.reset();
    EXPECT_EQ(link.DataSource(), nullptr);
    EXPECT_FALSE(link.Active());
}

TEST(DataSetDefinitions, BoundMethodsTakeTheirVarArgumentsBack)
{
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("S"), ftString, 10}};
    ds.Open();
    ds.AppendRecord({Variant(QStringLiteral("raw"))});
    TField& field = ds.Fields(0);
    std::vector<Variant> seen;
    const TPropInfo* onGetText = field.ClassInfo().FindProperty(QStringLiteral("OnGetText"));
    ASSERT_NE(onGetText, nullptr);
    EXPECT_EQ(onGetText->PropType().Name(), QStringLiteral("TFieldGetTextEvent"));
    // The handler gets the field's handle, the text and a flag. It copies the arguments before
    // overwriting args[1], so seen keeps "raw" while DisplayText returns "shown".
    onGetText->SetMethod(field, TMethod([&](std::vector<Variant>& args) {
                             seen = args;
                             args[1] = Variant(QStringLiteral("shown"));
                             return Variant();
                         }));
    EXPECT_EQ(field.DisplayText(), QStringLiteral("shown"));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].AsObjectHandle(), field.Handle());
    EXPECT_EQ(seen[1], Variant(QStringLiteral("raw")));
    EXPECT_EQ(seen[2], Variant(true));
    EXPECT_TRUE(onGetText->GetMethod(field).Assigned());
    // Assigning an empty method detaches the handler, and the field shows its stored text again.
    onGetText->SetMethod(field, TMethod());
    EXPECT_EQ(field.DisplayText(), QStringLiteral("raw"));

    struct ActionCase {
        Variant given;
        TDataAction action;
        bool rangeError;
    };
    // The handler's number is turned into an action: 1 gives daAbort and 2 gives daRetry. 3 and -1
    // lie outside the range, so the call raises and the action keeps its starting daFail.
    const ActionCase actions[] = {
        {Variant(2), daRetry, false}, {Variant(1), daAbort, false}, {Variant(3), daFail, true},
        {Variant(-1), daFail, true},
    };
    for (const ActionCase& c : actions) {
        // The exception arrives as a variant array holding the class name at 0 and the message at
        // 1.
        const TDataMethodSlot slot(TMethod([&](std::vector<Variant>& args) {
            EXPECT_EQ(VarToStr(VarArrayGet(args[1], {0})), QStringLiteral("EDatabaseError"));
            EXPECT_EQ(VarToStr(VarArrayGet(args[1], {1})), QStringLiteral("busy"));
            args[2] = c.given;
            return Variant();
        }));
        EDatabaseError error(QStringLiteral("busy"));
        TDataAction action = daFail;
        if (c.rangeError)
            EXPECT_THROW(slot(ds, error, action), ERangeError);
        else
            slot(ds, error, action);
        EXPECT_EQ(action, c.action);
    }
    bool accept = true;
    // The same slot type also serves an accept flag, here the second argument instead of the
    // third, and copies the handler's false back into the variable.
    TDataMethodSlot(TMethod([](std::vector<Variant>& args) {
        args[1] = Variant(false);
        return Variant();
    }))(ds, accept);
    EXPECT_FALSE(accept);
    EXPECT_NE(ds.ClassInfo().FindProperty(QStringLiteral("OnFilterRecord")), nullptr);
    EXPECT_EQ(TDataSource::StaticClassInfo().FindProperty(QStringLiteral("OnDataChange"))->PropType().Name(),
              QStringLiteral("TDataChangeEvent"));
}

} // namespace
