/*
 * Tests the component tree through two relations that can come apart: the parent, which places an
 * object in the tree, and the owner, which frees it and checks names among what it owns. The first
 * tests share a fixture with one page and one band; the later ones build a small report with two
 * pages for each case. Name tests compare the answers of FindObject and CreateUniqueName with two
 * plain walks of the tree, FirstNamed and LowestFree, after single changes and after long random
 * sequences. Other tests save a report, load it again and compare order, shape and bytes. The last
 * ones cover rounding helpers and the lists in which compressors and export filters register.
 */
#include "vizadivive/model/components/component.h"

#include "sample_report.h"
#include "vizadivive/model/interfaces/compressor_base.h"
#include "vizadivive/model/interfaces/export_filter_base.h"
#include "vizadivive/model/texts/resources.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace sample;

namespace {

// Holds one report with one page and one band. The page and band pointers are not owning: the
// report frees both, and a test may delete either early because a freed object leaves its owner.
class ComponentTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        report = std::make_unique<TfrxReport>(nullptr);
        page = new TfrxReportPage(report.get());
        page->SetName("Page1");
        band = new TfrxMasterData(page);
        band->SetName("MasterData1");
    }
    void TearDown() override { report.reset(); }
    // Without a parent the memo goes on the band; without a name it stays nameless. The report
    // becomes its owner, so callers do not delete it.
    TfrxMemoView* Memo(const char* name, TfrxComponent* parent = nullptr)
    {
        auto* m = new TfrxMemoView(parent != nullptr ? parent : band);
        if (name != nullptr)
            m->SetName(name);
        return m;
    }

    // Declared before the report, so it is destroyed after it.
    Registration registration;
    std::unique_ptr<TfrxReport> report;
    TfrxReportPage* page = nullptr;
    TfrxMasterData* band = nullptr;
};

TEST_F(ComponentTree, UniqueNamesTakeTheFirstFreeNumber)
{
    // The lowest gap is used, not the number after the highest: with Memo1 and Memo3 present the
    // answer is Memo2. Letter case does not matter, so MEMO1 and memo2 occupy 1 and 2.
    struct Case {
        std::vector<const char*> present;
        const char* expected;
    } cases[] = {
        {{}, "Memo1"},
        {{"Memo1", "Memo3"}, "Memo2"},
        {{"MEMO1", "memo2"}, "Memo3"},
        {{"Memo2"}, "Memo1"},
    };
    for (const Case& c : cases) {
        // Removes the memos of the previous row, whose names would otherwise count as taken.
        band->Clear();
        for (const char* name : c.present)
            Memo(name);
        TfrxMemoView* fresh = Memo(nullptr);
        fresh->CreateUniqueName();
        EXPECT_EQ(fresh->Name(), c.expected);
    }
    // The base name is the class name without its Tfrx prefix and, for the memo, without View as
    // well.
    EXPECT_EQ(band->BaseName(), "MasterData");
    EXPECT_EQ(Memo(nullptr)->BaseName(), "Memo");

    // Without a report the parent's subtree decides; with neither there is no name.
    TfrxMasterData loose(nullptr);
    auto* child = new TfrxMemoView(&loose);
    child->CreateUniqueName();
    EXPECT_EQ(child->Name(), "Memo1");
    EXPECT_THROW(loose.CreateUniqueName(), platform::EInvalidOperation);
}

TEST_F(ComponentTree, RenamingChecksTheWholeReport)
{
    // The names clash although the two memos have different parents, because the whole report is
    // one name space.
    TfrxMemoView* memo1 = Memo("Memo1");
    TfrxMemoView* other = Memo("Other", page); // a different parent, the same report
    memo1->SetName("memo1");
    EXPECT_EQ(memo1->Name(), "Memo1"); // a change of case only is no rename

    try {
        other->SetName("MEMO1");
        FAIL();
    } catch (const platform::Exception& e) {
        // The expected text is Chinese, so this check depends on the resource texts in force.
        EXPECT_EQ(e.Message(), QStringLiteral("重复的名称"));
    }
    EXPECT_EQ(other->Name(), "Other");

    // The new name is free, so the refusal can only come from the ancestor flag. The message names
    // the object by its current name, filled in for %s.
    other->FAncestor = true;
    try {
        other->SetName("Renamed");
        FAIL();
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message(), frxResources().Get("clCantRen").replace("%s", "Other"));
    }
    // Both refusals left the object findable under its old name, in any letter case.
    EXPECT_EQ(report->FindObject("OTHER"), other);
}

TEST_F(ComponentTree, ChildrenFollowTheirParentsFontUntilGivenTheirOwn)
{
    TfrxMemoView* memo = Memo("Memo1");
    EXPECT_TRUE(memo->ParentFont());
    band->Font()->SetName("Tahoma"); // reaches the child that follows it
    EXPECT_EQ(memo->Font()->Name(), "Tahoma");
    // Changing the band's own font also stops the band from following the page.
    EXPECT_FALSE(band->ParentFont());

    platform::TFont own;
    own.SetSize(14);
    // The whole font is taken, not just the size that was set: the memo's name goes from Tahoma to
    // Arial, the name a new TFont starts with. From here on the band's font no longer reaches it.
    memo->SetFont(&own);
    EXPECT_FALSE(memo->ParentFont());
    band->Font()->SetName("Courier New");
    EXPECT_EQ(memo->Font()->Name(), "Arial");
    EXPECT_EQ(memo->Font()->Size(), 14);

    // Moving to another parent with ParentFont on takes the new parent's font.
    TfrxMemoView* follower = Memo("Memo2");
    follower->SetParent(page);
    EXPECT_EQ(follower->Font()->Name(), page->Font()->Name());
    // The move takes the memo out of the old parent's list, leaving Memo1 there, and appends it to
    // the new one.
    EXPECT_EQ(band->Objects().size(), 1u);
    EXPECT_EQ(page->Objects().back(), follower);
}

TEST_F(ComponentTree, RestrictionsBindOnlyInTheDesigner)
{
    // Created in design mode, which is what makes the restrictions below take effect.
    TfrxComponent* designed = TfrxComponent::DesignCreate(TfrxMemoView::StaticClassInfo(), band);
    EXPECT_TRUE(designed->IsDesigning());
    EXPECT_EQ(designed->Parent(), band);
    designed->SetRestrictions(rfDontMove);
    // The four bounds are judged separately: the position is refused and stays 0, while the size
    // in the same call is accepted.
    designed->SetBounds(5, 6, 7, 8);
    EXPECT_EQ(designed->Left(), 0);
    EXPECT_EQ(designed->Top(), 0);
    EXPECT_EQ(designed->Width(), 7);
    EXPECT_EQ(designed->Height(), 8);
    // Replaces the earlier flag, so moving is allowed again and only the size 7 by 8 is held.
    designed->SetRestrictions(rfDontSize);
    designed->SetBounds(5, 6, 1, 1);
    EXPECT_EQ(designed->Left(), 5);
    EXPECT_EQ(designed->Width(), 7);

    TfrxMemoView* plain = Memo("Plain");
    // Both flags are set, yet position and size change, since this memo is not being designed.
    plain->SetRestrictions(rfDontMove | rfDontSize);
    plain->SetBounds(5, 6, 7, 8);
    EXPECT_EQ(plain->Left(), 5);
    EXPECT_EQ(plain->Height(), 8);
}

TEST_F(ComponentTree, AbsolutePositionsSumUpToTheNearestDialogPage)
{
    // Each level has its own power of ten, so the sum shows which levels were counted: 1 + 10 +
    // 100 + 1000 = 1111 includes the report itself.
    report->SetTop(1);
    page->SetTop(10);
    band->SetTop(100);
    TfrxMemoView* memo = Memo("Memo1");
    memo->SetTop(1000);
    EXPECT_EQ(memo->AbsTop(), 1111);

    auto* dialog = new TfrxDialogPage(report.get());
    // The dialog's 50 must not appear in any sum: the first memo is at 7 and the one inside it at
    // 3 + 7 = 10. The walk up the parents stops at the dialog page.
    dialog->SetLeft(50);
    TfrxMemoView* onDialog = Memo("Edit1", dialog);
    onDialog->SetLeft(7);
    EXPECT_EQ(onDialog->AbsLeft(), 7);
    TfrxMemoView* onPanel = Memo("Edit2", onDialog);
    onPanel->SetLeft(3);
    EXPECT_EQ(onPanel->AbsLeft(), 10);
    EXPECT_EQ(onPanel->Page(), dialog);
    EXPECT_EQ(onPanel->Report(), report.get());
    const TfrxRect r = onPanel->GetRealBounds();
    EXPECT_EQ(r.Left, 10);
}

TEST_F(ComponentTree, ClearAndAssignKeepOnlyInheritedChildren)
{
    TfrxMemoView* inherited = Memo("Inherited");
    // The ancestor flag is what saves this memo when its parent is cleared.
    inherited->SetAncestor(true);
    TfrxMemoView* own = Memo("Own");
    // Sits under the inherited memo to show that being spared does not extend to an object's own
    // children.
    TfrxMemoView* grandchild = Memo("Grand", inherited);
    (void)own;
    (void)grandchild;

    TfrxMasterData source(nullptr);
    source.SetBounds(1, 2, 3, 4);
    source.SetRowCount(7);
    new TfrxMemoView(&source); // the source's children are not copied

    // Copies the properties but not the name, and clears the band's children first, so Own is gone
    // while Inherited stays.
    band->Assign(&source);
    EXPECT_EQ(band->RowCount(), 7);
    EXPECT_EQ(band->Height(), 4);
    ASSERT_EQ(band->Objects().size(), 1u);
    EXPECT_EQ(band->Objects()[0], inherited);
    EXPECT_TRUE(inherited->Objects().empty()); // its own children were cleared
    EXPECT_EQ(report->FindObject("Own"), nullptr);
    EXPECT_EQ(band->Name(), "MasterData1");

    // AssignAll takes the subtree along; inherited objects only when
    // streaming, because otherwise they are written as updates of objects
    // the target already has.
    TfrxMasterData copy(nullptr);
    // The band's only remaining child is inherited, so a plain AssignAll copies no child at all;
    // with the second argument true it copies that one.
    copy.AssignAll(band);
    EXPECT_TRUE(copy.Objects().empty());
    copy.AssignAll(band, true);
    ASSERT_EQ(copy.Objects().size(), 1u);
    EXPECT_EQ(copy.Objects()[0]->Name(), "Inherited");

    // Freeing the band spares the inherited object, which its owner frees
    // later: it leaves the tree instead of keeping the freed band as parent.
    delete band;
    EXPECT_EQ(inherited->Parent(), nullptr);
    EXPECT_EQ(inherited->Owner(), report.get());
    EXPECT_EQ(report->FindObject("Inherited"), nullptr);
    EXPECT_EQ(inherited->FindObject("Grand"), nullptr); // cleared with the band's Assign
}

TEST_F(ComponentTree, FreedObjectsLeaveParentAndOwner)
{
    TfrxMemoView* memo = Memo("Memo1");
    // Counted while the memo is alive, so the check holds however many objects the fixture owns.
    const int owned = report->ComponentCount();
    delete memo;
    EXPECT_TRUE(band->Objects().empty());
    EXPECT_EQ(report->ComponentCount(), owned - 1);
    Memo("Memo2");
    delete page; // takes its band and the band's memo along
    // Page, band and memo all belonged to the report, so it owns nothing once the page is gone.
    EXPECT_EQ(report->ComponentCount(), 0);
    EXPECT_TRUE(report->AllObjects().empty());
}

TEST_F(ComponentTree, ClearingTheReportKeepsTheNamesOfWhatIsLeft)
{
    Memo("Memo1");
    page->SetAncestor(true); // kept and cleared itself
    TfrxMemoView* loose = Memo("Loose");
    // Out of the tree but still owned: FindComponent, which asks the owner, finds it, while
    // FindObject, which searches the tree, does not.
    loose->SetParent(nullptr); // the report's, out of its tree
    report->Clear();

    EXPECT_EQ(report->FindObject("PAGE1"), page);
    EXPECT_EQ(report->FindObject("MasterData1"), nullptr);
    EXPECT_EQ(report->FindComponent("loose"), loose);
    EXPECT_EQ(report->FindObject("Loose"), nullptr);
    EXPECT_EQ(report->FindComponent("Memo1"), nullptr);
    // Memo1 can be used again, because clearing the report released the name along with the
    // object.
    TfrxMemoView* memo = Memo("Memo1", page);
    EXPECT_EQ(report->FindObject("memo1"), memo);
    try {
        // No object in the tree has this name, so it is the owner's check that refuses it, with
        // its own message.
        memo->SetName("LOOSE");
        ADD_FAILURE() << "a name the report's object out of its tree has";
    } catch (const platform::EComponentError& e) {
        EXPECT_EQ(e.Message(), "A component named LOOSE already exists");
    }
    EXPECT_THROW(memo->SetName("Page1"), platform::EComponentError);
    // Neither refused rename changed the name.
    EXPECT_EQ(memo->Name(), "Memo1");
}

TEST_F(ComponentTree, DiffTextsNameWhatChanged)
{
    TfrxMemoView* memo = Memo("Memo1");
    TfrxMemoView* original = Memo("Memo0");
    // Top and height equal the original's 0, so only l and w are written for these bounds.
    memo->SetBounds(1.5, 0, 10, 0);
    memo->SetVisible(false);
    memo->SetTag(3);
    platform::TFont font;
    font.SetName("A&B");
    // Bold and italic are bits 1 and 2, which gives the 3 in Font.Style.
    font.SetStyle(platform::fsBold | platform::fsItalic);
    memo->SetFont(&font);
    EXPECT_EQ(memo->DiffCommonProperties(original),
              " l=\"1.5\" w=\"10\" Visible=\"0\" Font.Name=\"A&#38;B\" Font.Style=\"3\" ParentFont=\"0\" Tag=\"3\"");
    // With AutoWidth on, w drops out of the text, and AutoWidth itself is not written either.
    memo->SetAutoWidth(true);
    EXPECT_EQ(memo->Diff(original),
              " l=\"1.5\" Visible=\"0\" Font.Name=\"A&#38;B\" Font.Style=\"3\" ParentFont=\"0\" Tag=\"3\"");
    EXPECT_EQ(original->Diff(original), "");

    // A band always names its top; a null band always ends with its position.
    TfrxMasterData other(nullptr);
    // Both tops are 0, so a pure comparison would write nothing; the band writes t regardless.
    EXPECT_EQ(band->DiffCommonProperties(&other), " t=\"0\"");
    TfrxNullBand nullBand(nullptr);
    // The expected text gives the position twice, as Top and as t, and ends with l and t even
    // though l is 0.
    nullBand.SetBounds(0, 5, 10, 20);
    EXPECT_EQ(nullBand.AllDiff(nullptr), "Top=\"5\" Width=\"10\" Height=\"20\" l=\"0\" t=\"5\"");
    TfrxMasterData plain(nullptr);
    plain.SetBounds(0, 5, 10, 20);
    // The two blanks before t belong to the text, since the comparison is exact.
    EXPECT_EQ(plain.AllDiff(&other), "Top=\"5\" Width=\"10\" Height=\"20\" RowCount=\"0\"  t=\"5\" w=\"10\" h=\"20\"");
}

TEST_F(ComponentTree, ChildrenAlignAgainstTheirNeighboursAndTheContainer)
{
    // The cases calculate from this size: the right edge is 500 and the bottom 40.
    band->SetBounds(0, 0, 500, 40);
    struct View {
        TfrxAlign align;
        double left, top, width, height;
    };
    // For baWidth the neighbour ends at 10 + 50 = 60, leaving 500 - 60 = 440. A baLeft memo at top
    // 5 shares rows with that neighbour and stops at 60; one at top 25 lies below its bottom edge
    // of 20 and goes to 0. For baRight the neighbour starts at 450, so the memo lands at 450 - 20
    // = 430. Centring 100 in 500 gives 200, and baBottom gives 40 - 10 = 30.
    struct Case {
        const char* what;
        std::vector<View> views;
        std::vector<TfrxRect> expected; // Left, Top, Width, Height after aligning
    } cases[] = {
        {"baWidth fills up to the container's right edge",
         {{baNone, 10, 0, 50, 20}, {baWidth, 100, 0, 30, 20}},
         {{10, 0, 50, 20}, {60, 0, 440, 20}}},
        {"baLeft and baRight stop at neighbours on the same row only",
         {{baNone, 10, 0, 50, 20},
          {baLeft, 200, 5, 30, 10},
          {baLeft, 300, 25, 30, 10},
          {baRight, 100, 40, 20, 10},
          {baNone, 450, 40, 10, 10}},
         {{10, 0, 50, 20}, {60, 5, 30, 10}, {0, 25, 30, 10}, {430, 40, 20, 10}, {450, 40, 10, 10}}},
        {"baCenter, baBottom and baClient use the container",
         {{baCenter, 0, 0, 100, 10}, {baBottom, 7, 0, 10, 10}, {baClient, 3, 3, 3, 3}},
         {{200, 0, 100, 10}, {7, 30, 10, 10}, {0, 0, 500, 40}}},
    };
    for (const Case& c : cases) {
        band->Clear();
        std::vector<TfrxMemoView*> made;
        for (const View& v : c.views) {
            TfrxMemoView* m = Memo(nullptr);
            m->SetAlign(v.align);
            m->SetBounds(v.left, v.top, v.width, v.height);
            // Kept in creation order, so index i matches the expected entry i.
            made.push_back(m);
        }
        band->AlignChildren();
        for (size_t i = 0; i < made.size(); ++i) {
            const TfrxRect& e = c.expected[i];
            EXPECT_EQ(made[i]->Left(), e.Left) << c.what << " #" << i;
            EXPECT_EQ(made[i]->Top(), e.Top) << c.what << " #" << i;
            // Right and Bottom of the expected rectangle hold width and height here, not edges.
            EXPECT_EQ(made[i]->Width(), e.Right) << c.what << " #" << i;
            EXPECT_EQ(made[i]->Height(), e.Bottom) << c.what << " #" << i;
        }
    }
}

TEST_F(ComponentTree, PrintingRestoresTheTemplatesBounds)
{
    TfrxMemoView* memo = Memo("Memo1");
    memo->SetBounds(1, 2, 3, 4);
    // BeforePrint remembers the bounds and AfterPrint puts them back, so changes made while
    // printing do not stay in the template.
    memo->BeforePrint();
    memo->SetBounds(9, 9, 9, 9);
    memo->AfterPrint();
    EXPECT_EQ(memo->Left(), 1);
    EXPECT_EQ(memo->Top(), 2);
    EXPECT_EQ(memo->Width(), 3);
    EXPECT_EQ(memo->Height(), 4);
    // The memo class has no drawing of its own, so the call raises before the null canvas matters.
    EXPECT_THROW(memo->Draw(nullptr, 1, 1, 0, 0), platform::EAbstractError);
}

// What FindObject must answer: the first of AllObjects with that name.
TfrxComponent* FirstNamed(const TfrxComponent* scope, const QString& name)
{
    // The comparison ignores letter case, as FindObject does. Where names repeat, the order of
    // AllObjects decides which object is the answer.
    for (TfrxComponent* c : scope->AllObjects())
        if (platform::SameName(c->Name(), name))
            return c;
    return nullptr;
}

// What CreateUniqueName must give: the lowest free number in scope.
QString LowestFree(const TfrxComponent* scope, const QString& base)
{
    // Needs no upper limit: a tree has finitely many names, so some number is free.
    for (int i = 1;; ++i) {
        const QString name = base + QString::number(i);
        if (FirstNamed(scope, name) == nullptr)
            return name;
    }
}

// A report whose two pages each hold a band with one memo. The members are initialised in the
// order they are declared, and each uses those above it, so the order must stay. Memo1 and Other
// stand on different pages, so renaming one to the other's name tests the whole report. The report
// frees the objects; the pointers are only for access.
struct SmallReport {
    Registration registration;
    std::unique_ptr<TfrxReport> report = std::make_unique<TfrxReport>(nullptr);
    TfrxReportPage* page1 = Named(new TfrxReportPage(report.get()), "Page1");
    TfrxReportPage* page2 = Named(new TfrxReportPage(report.get()), "Page2");
    TfrxMasterData* band1 = Named(new TfrxMasterData(page1), "MasterData1");
    TfrxMasterData* band2 = Named(new TfrxMasterData(page2), "MasterData2");
    TfrxMemoView* memo1 = Named(new TfrxMemoView(band2), "Memo1");
    TfrxMemoView* other = Named(new TfrxMemoView(band1), "Other");

    // Hands back the pointer with its exact type, so an object can be created and named within one
    // member initialiser.
    template <class T>
    static T* Named(T* c, const char* name)
    {
        c->SetName(name);
        return c;
    }
};

TEST(ComponentOrder, AMovedChildTakesItsPlaceAndTheReportSavesThatOrder)
{
    const struct {
        const char* child;
        // The index is the position the child ends up at: Page2 moved to 3 among four pages
        // becomes the last. Values outside the range go to the nearer end.
        int index;
        QStringList expected;
    } cases[] = {
        {"Page3", 1, {"Page1", "Page3", "Page2", "Page4"}},
        {"Page2", 3, {"Page1", "Page3", "Page4", "Page2"}},
        {"Page4", 0, {"Page4", "Page1", "Page2", "Page3"}},
        {"Page2", 1, {"Page1", "Page2", "Page3", "Page4"}},  // its own place
        {"Page1", 99, {"Page2", "Page3", "Page4", "Page1"}}, // beyond the end: last
        {"Page3", -5, {"Page3", "Page1", "Page2", "Page4"}}, // before the start: first
        {"Band", 0, {"Page1", "Page2", "Page3", "Page4"}},   // not a child of the report
    };
    const auto names = [](const TfrxComponent& parent) {
        QStringList list;
        for (const TfrxComponent* c : parent.Objects())
            list << c->Name();
        return list;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.child);
        Registration registration;
        TfrxReport report(nullptr);
        for (const char* name : {"Page1", "Page2", "Page3", "Page4"})
            SmallReport::Named(new TfrxReportPage(&report), name);
        auto* band = SmallReport::Named(new TfrxMasterData(report.FindObject("Page2")), "Band");
        SmallReport::Named(new TfrxMemoView(band), "Memo1");

        // For Band the report is not the direct parent, so the call must leave both the pages and
        // the band's place unchanged.
        report.MoveObject(report.FindObject(QString::fromLatin1(c.child)), c.index);
        EXPECT_EQ(names(report), c.expected);
        EXPECT_EQ(band->Parent(), report.FindObject("Page2"));
        EXPECT_EQ(report.FindObject("Memo1")->Parent(), band);

        platform::TMemoryStream saved;
        report.SaveToStream(saved);
        TfrxReport loaded(nullptr);
        // Saving left the position at the end of the stream; loading must start from the
        // beginning.
        saved.SetPosition(0);
        loaded.LoadFromStream(saved);
        EXPECT_TRUE(loaded.Errors.isEmpty());
        EXPECT_EQ(names(loaded), c.expected);
        // Goes up from Memo1 through its band to the page, showing that the objects below a moved
        // page were saved with it.
        EXPECT_EQ(loaded.FindObject("Memo1")->Parent()->Parent()->Name(), QStringLiteral("Page2"));
    }
}

TEST(ComponentNames, RenamesAreCheckedAgainstTheTreeAsItIsNow)
{
    // Text of the tree's rule. The owner's rule reports a different text, so comparing messages
    // shows which of the two refused the name.
    const QString duplicate = frxResources().Get("prDupl");
    struct Case {
        const char* what;
        std::function<void(SmallReport&)> change;
        const char* rename; // what Other is renamed to
        QString error; // empty: accepted
    } cases[] = {
        {"an object on another page", [](SmallReport&) {}, "MEMO1", duplicate},
        {"an object moved to another page", [](SmallReport& r) { r.memo1->SetParent(r.page1); }, "memo1", duplicate},
        {"a band moved with its objects", [](SmallReport& r) { r.band2->SetParent(r.page1); }, "Memo1", duplicate},
        {"an object freed", [](SmallReport& r) { delete r.memo1; }, "MEMO1", {}},
        {"an object freed with its band", [](SmallReport& r) { delete r.band2; }, "MEMO1", {}},
        {"an object freed with its page", [](SmallReport& r) { delete r.page2; }, "MEMO1", {}},
        {"a band cleared", [](SmallReport& r) { r.band2->Clear(); }, "MEMO1", {}},
        {"an object renamed away", [](SmallReport& r) { r.memo1->SetName("Memo7"); }, "MEMO1", {}},
        {"an object renamed onto", [](SmallReport& r) { r.memo1->SetName("Memo7"); }, "MEMO7", duplicate},
        // Out of the tree, the report still owns it: the owner's own rule speaks.
        {"an object taken out of the tree", [](SmallReport& r) { r.memo1->SetParent(nullptr); }, "MEMO1",
         "A component named MEMO1 already exists"},
        {"an object of another owner put into the tree",
         [](SmallReport& r) {
             // The band and its memo are built without a report, so no report checks the name; it
             // enters the tree when the band gets its parent.
             auto* band = new TfrxMasterData(nullptr);
             SmallReport::Named(new TfrxMemoView(band), "Loose1");
             band->SetParent(r.page2);
         },
         "LOOSE1", duplicate},
        // Still in the tree, no longer the report's: the tree's rule speaks.
        {"an object the report gave up", [](SmallReport& r) { r.report->RemoveComponent(r.memo1); }, "MEMO1",
         duplicate},
        {"an object another owner took over",
         [](SmallReport& r) {
             // Static, because the rename runs after this lambda has returned and an owner frees
             // what it owns. A local keeper would take memo1 with it.
             static platform::TComponent keeper(nullptr);
             keeper.InsertComponent(r.memo1);
         },
         "MEMO1", duplicate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new report for each row, since many of the changes free objects.
        SmallReport r;
        c.change(r);
        try {
            r.other->SetName(c.rename);
            // Reached only if the rename was accepted, so a row that expects an error fails here.
            // An unexpected error fails below, where its message is compared with the empty text.
            EXPECT_TRUE(c.error.isEmpty());
            EXPECT_EQ(r.other->Name(), c.rename);
            EXPECT_EQ(r.report->FindObject(c.rename), r.other);
        } catch (const platform::EComponentError& e) {
            EXPECT_EQ(e.Message(), c.error);
            EXPECT_EQ(r.other->Name(), "Other");
        }
        // An accepted rename must release the old name, while a refused one must leave it
        // findable.
        EXPECT_EQ(r.report->FindObject("other"), r.other->Name() == "Other" ? r.other : nullptr);
    }
}

// Keeps a reference to another object of its report and lets go of it
// when that object is freed.
class THolder : public TfrxMemoView {
public:
    using TfrxMemoView::TfrxMemoView;
    TfrxComponent* Target() const { return target_; }
    // Signs off from the old target before taking the new one; otherwise the old target would
    // still list this holder. Null clears the reference.
    void SetTarget(TfrxComponent* value)
    {
        if (target_ != nullptr)
            target_->RemoveFreeNotification(this);
        target_ = value;
        if (value != nullptr)
            value->FreeNotification(this);
    }

protected:
    void Notification(platform::TComponent* c, platform::TOperation op) override
    {
        // Notices can arrive for other components too, so only the removal of the current target
        // clears the pointer. The base class then handles the notice as well.
        if (op == platform::TOperation::opRemove && c == target_)
            target_ = nullptr;
        TfrxMemoView::Notification(c, op);
    }

private:
    TfrxComponent* target_ = nullptr;
};

TEST(ComponentNames, AReferenceToAFreedObjectIsClearedWhereverItWasHeld)
{
    struct Case {
        const char* what;
        std::function<void(SmallReport&)> free;
    } cases[] = {
        {"the object", [](SmallReport& r) { delete r.memo1; }},
        {"its band", [](SmallReport& r) { delete r.band2; }},
        {"its page", [](SmallReport& r) { delete r.page2; }},
        {"its band's objects", [](SmallReport& r) { r.band2->Clear(); }},
        {"the report's pages", [](SmallReport& r) { r.report->Clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallReport r;
        // Holders beside the object, elsewhere in the report, and outside it.
        auto* sibling = new THolder(r.band2);
        auto* elsewhere = new THolder(r.band1);
        // Declared after the report, so it is destroyed first; with no parent, no case can free
        // it.
        THolder outside(nullptr);
        std::vector<THolder*> holders{sibling, elsewhere, &outside};
        for (THolder* h : holders)
            h->SetTarget(r.memo1);
        // A holder freed first leaves nothing behind for the object to call.
        auto* early = new THolder(r.page1);
        early->SetTarget(r.memo1);
        // THolder has no destructor that signs off, so this relies on its base classes to do so.
        delete early;

        c.free(r);
        EXPECT_EQ(outside.Target(), nullptr);
        // Walks the tree instead of the holders list, because several cases free the holders
        // inside the report and the pointers in that list would then dangle.
        for (TfrxComponent* c2 : r.report->AllObjects()) {
            if (auto* h = dynamic_cast<THolder*>(c2)) {
                EXPECT_EQ(h->Target(), nullptr) << h->Name().toStdString();
            }
        }
    }
}

TEST(ComponentNames, NamesStayUniqueAndFoundThroughAnyOrderOfChanges)
{
    // A long random walk over inserts, unique names, renames, moves, frees,
    // objects taken out and put back, and objects of no report brought in
    // (which may repeat a name); the index must answer as a walk of the
    // tree would after every step.
    SmallReport r;
    TfrxReport* report = r.report.get();
    // The fixed seed, used with plain remainders, repeats the same sequence on each run, so a
    // failing step can be reproduced.
    std::mt19937 random(11);
    // The list must not be empty, as the remainder would divide by zero. The two pages are never
    // deleted or moved, so pages, containers and the list of all objects qualify.
    auto pick = [&](const auto& list) { return list[random() % list.size()]; };
    // Spellings differ in case so that collisions depend on comparing names without regard to it.
    const QStringList pool{"Memo1", "memo2", "MEMO3", "Memo10", "MasterData1", "Band", "X"};
    // Objects taken out of the tree no longer appear in AllObjects, so they are kept here to be
    // put back later or freed at the end.
    std::vector<TfrxComponent*> outOfTree;

    for (int step = 0; step < 1500; ++step) {
        SCOPED_TRACE(step);
        const std::vector<TfrxComponent*> all = report->AllObjects();
        std::vector<TfrxComponent*> pages, containers, movable;
        for (TfrxComponent* c : all) {
            const bool isPage = dynamic_cast<TfrxPage*>(c) != nullptr;
            if (isPage)
                pages.push_back(c);
            else
                movable.push_back(c);
            if (isPage || dynamic_cast<TfrxBand*>(c) != nullptr)
                containers.push_back(c);
        }
        const int op = int(random() % 11);
        // Above 90 objects nothing is inserted: operation 3 still renames and the others delete,
        // which keeps the tree, and the cost of checking it, bounded.
        const bool crowded = all.size() > 90;
        if ((op <= 2 && !crowded) || movable.empty()) {
            TfrxComponent* parent = pick(op == 2 ? pages : containers);
            TfrxComponent* made =
                op == 2 ? static_cast<TfrxComponent*>(new TfrxMasterData(parent)) : new TfrxMemoView(parent);
            // Worked out while the new object is in the tree but still nameless, so it does not
            // count itself.
            const QString expected = LowestFree(report, made->BaseName());
            if (report->FindComponent(expected) != nullptr) {
                // Taken by an object the report owns out of its tree.
                EXPECT_THROW(made->CreateUniqueName(), platform::EComponentError);
                delete made;
            } else {
                made->CreateUniqueName();
                ASSERT_EQ(made->Name(), expected);
            }
        } else if (op == 3) {
            TfrxComponent* c = pick(movable);
            const QString name = pick(pool);
            // Predicts the outcome from both rules: another object in the tree with the name, or
            // another component of the same owner. A mere change of case is no clash.
            TfrxComponent* found = FirstNamed(report, name);
            // An object the report gave up has no owner, so only the tree's rule applies to it.
            platform::TComponent* owned = c->Owner() != nullptr ? c->Owner()->FindComponent(name) : nullptr;
            const bool clash = !platform::SameName(name, c->Name())
                && ((found != nullptr && found != c) || (owned != nullptr && owned != c));
            try {
                c->SetName(name);
                EXPECT_FALSE(clash);
            } catch (const platform::EComponentError&) {
                EXPECT_TRUE(clash);
            }
        } else if (op <= 5 || crowded) {
            // Deleting a band also frees the objects on it, so one step can remove many names.
            delete pick(movable);
        } else if (op == 6) {
            TfrxComponent* c = pick(movable);
            TfrxComponent* to = pick(containers);
            // Walks up from the new parent. If it meets c, the target is c itself or lies inside
            // it, and the move would turn the tree into a loop.
            bool inside = false;
            for (const TfrxComponent* p = to; p != nullptr; p = p->Parent())
                inside = inside || p == c;
            if (!inside)
                c->SetParent(to);
        } else if (op == 7) {
            TfrxComponent* c = pick(movable);
            c->SetParent(nullptr);
            outOfTree.push_back(c);
        } else if (op == 8 && !outOfTree.empty()) {
            const size_t i = random() % outOfTree.size();
            outOfTree[i]->SetParent(pick(containers));
            outOfTree.erase(outOfTree.begin() + std::ptrdiff_t(i));
        } else if (op == 10) {
            // The report gives an object up or takes it back; it stays in
            // the tree and is freed with its parent.
            TfrxComponent* c = pick(movable);
            // Taking an object back requires its name to be free among the report's components,
            // because the owner refuses a duplicate; a nameless object can return at once.
            if (c->Owner() == report)
                report->RemoveComponent(c);
            else if (c->Owner() == nullptr && (c->Name().isEmpty() || report->FindComponent(c->Name()) == nullptr))
                report->InsertComponent(c);
        } else {
            auto* loose = new TfrxMemoView(nullptr);
            // Named before it has a parent, so no report objects. This is how repeated names get
            // into the tree.
            loose->SetName(pick(pool));
            loose->SetParent(pick(containers));
        }

        const std::vector<TfrxComponent*> now = report->AllObjects();
        // Asks for the pool, for each name now in use and for one that nobody has, so misses are
        // tested as well as hits.
        QStringList names = pool;
        for (TfrxComponent* c : now)
            names << c->Name();
        names << "Nothing";
        // The two random scopes check that a search from an object covers only what is below it,
        // not the whole report.
        std::vector<const TfrxComponent*> scopes{report, pick(now), pick(now)};
        for (const TfrxComponent* scope : scopes)
            for (const QString& name : names)
                ASSERT_EQ(scope->FindObject(name), FirstNamed(scope, name)) << name.toStdString();
    }
    // Objects out of the tree that no report owns are the test's to free.
    for (TfrxComponent* c : outOfTree)
        if (c->Owner() == nullptr)
            delete c;
}

TEST(ComponentNames, APageThatPutsItsIndexOffAnswersAsOneThatKeepsIt)
{
    // Pages of no report whose names repeat band after band, as prepared
    // pages are: one makes its name index when first asked, the other keeps
    // it all along. Both go through the same random changes, and look-ups,
    // unique names and moves between them and a third tree answer as a walk
    // of the tree would, whenever the first question comes.
    Registration registration;
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<TfrxReportPage> pages[2];
        // The page at index 1 defers its index and the one at index 0 does not; they are otherwise
        // built alike.
        for (int deferred = 0; deferred < 2; ++deferred) {
            pages[deferred] = std::make_unique<TfrxReportPage>(nullptr);
            if (deferred == 1)
                pages[deferred]->DeferNameIndex();
        }
        TfrxReportPage other(nullptr);
        (new TfrxMemoView(&other))->SetName("Memo1");
        const QStringList pool{"MasterData1", "Memo1", "memo2", "Memo3", "Memo10", "X"};
        // No question is asked before this step, so the first one comes after 0 to 11 changes,
        // depending on the round.
        const int quiet = int(random() % 12);
        for (int step = 0; step < 24; ++step) {
            SCOPED_TRACE(step);
            // The random values are drawn once per step, outside the loop over the pages. Both
            // trees have the same shape, so the same position selects matching objects.
            const int op = int(random() % 6);
            const QString name = pool[random() % pool.size()];
            const size_t at = random();
            for (auto& page : pages) {
                std::vector<TfrxComponent*> all = page->AllObjects();
                std::vector<TfrxComponent*> bands;
                for (TfrxComponent* c : all)
                    if (dynamic_cast<TfrxBand*>(c) != nullptr)
                        bands.push_back(c);
                if (op <= 1 || all.empty()) {
                    TfrxComponent* parent = bands.empty() || op == 0 ? static_cast<TfrxComponent*>(page.get())
                                                                     : bands[at % bands.size()];
                    // Bands go on the page and memos on a band; the first insertion makes a band,
                    // as there is nothing yet to hold a memo.
                    TfrxComponent* made = parent == page.get() ? static_cast<TfrxComponent*>(new TfrxMasterData(parent))
                                                               : new TfrxMemoView(parent);
                    made->SetName(name);
                } else if (op == 2) {
                    // Without a report a repeated name is accepted, so duplicates build up here.
                    all[at % all.size()]->SetName(name);
                } else if (op == 3) {
                    delete all[at % all.size()];
                } else if (op == 4 && step >= quiet) {
                    // A unique name is a question too; without a report it
                    // is unique below the parent.
                    TfrxComponent* c = all[at % all.size()];
                    // Emptied first, so the object's old name does not count as taken when the
                    // lowest number is sought.
                    c->SetName(QString());
                    const QString expected = LowestFree(c->Parent(), c->BaseName());
                    c->CreateUniqueName();
                    EXPECT_EQ(c->Name(), expected);
                } else if (op == 5) {
                    // Out to another tree and back.
                    TfrxComponent* c = all[at % all.size()];
                    if (dynamic_cast<TfrxMemoView*>(c) != nullptr) {
                        TfrxComponent* parent = c->Parent();
                        c->SetParent(&other);
                        ASSERT_EQ(other.FindObject(c->Name()), FirstNamed(&other, c->Name()));
                        // The object returns to the end of its parent's list, so the order
                        // changes, in the same way on both pages.
                        c->SetParent(parent);
                    }
                }
            }
            if (step < quiet)
                continue;
            for (auto& page : pages) {
                std::vector<const TfrxComponent*> scopes{page.get()};
                for (TfrxComponent* c : page->AllObjects())
                    scopes.push_back(c);
                for (const TfrxComponent* scope : scopes)
                    for (const QString& n : pool)
                        ASSERT_EQ(scope->FindObject(n), FirstNamed(scope, n)) << n.toStdString();
            }
            // Visiting memos may also have been called Memo1; once they are gone, the memo that
            // was there from the start is the answer again.
            ASSERT_EQ(other.FindObject("Memo1"), other.Objects().front());
        }
    }
}

TEST(ComponentNames, ALargeTemplateLoadsToTheSameTreeAndSavesByteForByte)
{
    SmallReport r;
    for (TfrxMasterData* band : {r.band1, r.band2}) {
        for (int i = 0; i < 40; ++i) {
            auto* memo = new TfrxMemoView(band);
            // Numbers run through the whole report: Memo1 exists already, so the first band gets
            // Memo2 to Memo41 and the second Memo42 to Memo81.
            memo->CreateUniqueName();
            memo->SetBounds(i * 10, 0, 10, 20);
            memo->text = memo->Name();
        }
    }
    // The target stands on the second page, so the saved reference comes before the object it
    // names, and loading must resolve it later.
    r.band1->SetChild(r.band2);
    platform::TMemoryStream saved;
    r.report->SaveToStream(saved);

    TfrxReport loaded(nullptr);
    saved.SetPosition(0);
    loaded.LoadFromStream(saved);
    EXPECT_TRUE(loaded.Errors.isEmpty());
    // One line per object with its class, name and parent name, in tree order, so a misplaced or
    // reordered object shows up.
    auto shape = [](const TfrxComponent& root) {
        QStringList lines;
        for (TfrxComponent* c : root.AllObjects())
            lines << c->ClassName() + " " + c->Name() + " in " + c->Parent()->Name();
        return lines;
    };
    EXPECT_EQ(shape(loaded), shape(*r.report));
    auto* band1 = dynamic_cast<TfrxMasterData*>(loaded.FindObject("MasterData1"));
    ASSERT_NE(band1, nullptr);
    EXPECT_EQ(band1->Child(), loaded.FindObject("masterdata2"));
    platform::TMemoryStream again;
    loaded.SaveToStream(again);
    // Saving the loaded copy must repeat the first stream exactly.
    EXPECT_EQ(again.Bytes(), saved.Bytes());
}

TEST(ComponentNames, WhatIsFreedLeavesNoNameBehindWhileTheReportLives)
{
    // Freeing most of a report drops its name indexes at once and rebuilds
    // them from what is left; freeing a little takes the names out one by one.
    // Either way the report answers as a walk of its tree would.
    struct Case {
        const char* what;
        std::function<void(SmallReport&)> free;
    } cases[] = {
        {"the page holding most of the report", [](SmallReport& r) { delete r.page2; }},
        {"the page holding little of it", [](SmallReport& r) { delete r.page1; }},
        {"the band holding most of it", [](SmallReport& r) { delete r.band2; }},
        {"a band's objects cleared", [](SmallReport& r) { r.band2->Clear(); }},
        {"the report's pages cleared", [](SmallReport& r) { r.report->Clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallReport r;
        // One in four goes to the first band, so 15 of the 60 land there and 45 on the second.
        // That makes page2 the larger part of the report and page1 the smaller.
        for (int i = 0; i < 60; ++i)
            (new TfrxMemoView(i % 4 == 0 ? r.band1 : r.band2))->CreateUniqueName();
        // Names and owned components are recorded before the deletion, while the objects can still
        // be read.
        const std::vector<TfrxComponent*> before = r.report->AllObjects();
        QStringList names;
        for (TfrxComponent* o : before)
            names << o->Name();
        std::vector<platform::TComponent*> owned;
        for (int i = 0; i < r.report->ComponentCount(); ++i)
            owned.push_back(r.report->Components(i));

        c.free(r);
        // The report still lists what it owns in order, each at its index,
        // though most of its list went at once.
        const std::vector<TfrxComponent*> live = r.report->AllObjects();
        // Freed objects are compared by address only and not read. All owned objects were in the
        // tree here, so being in it now means being alive.
        std::erase_if(owned, [&](platform::TComponent* o) { return std::find(live.begin(), live.end(), o) == live.end(); });
        ASSERT_EQ(r.report->ComponentCount(), int(owned.size()));
        for (int i = 0; i < int(owned.size()); ++i) {
            EXPECT_EQ(r.report->Components(i), owned[size_t(i)]) << i;
            EXPECT_EQ(owned[size_t(i)]->ComponentIndex(), i);
        }
        // Clearing the report leaves no page to work on. Page3 is not one of the recorded names,
        // so it does not disturb the checks.
        if (r.report->Objects().empty())
            SmallReport::Named(new TfrxReportPage(r.report.get()), "Page3");
        TfrxComponent* host = r.report->Objects().front();
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            TfrxComponent* left = FirstNamed(r.report.get(), name);
            EXPECT_EQ(r.report->FindObject(name.toLower()), left);
            EXPECT_EQ(r.report->FindComponent(name), left);
            if (left == nullptr)
                continue;
            // What is left still holds its name against every other object.
            auto* memo = new TfrxMemoView(host);
            EXPECT_THROW(memo->SetName(name.toUpper()), platform::EComponentError);
            // Removed again so that refused memos do not pile up under the host.
            delete memo;
        }
        auto* made = new TfrxMemoView(host);
        // Deleting page2 frees Memo1, so Memo1 is expected. Deleting page1 leaves Memo1 in place
        // but frees Memo2, the first one numbered in the loop, so Memo2 is expected.
        const QString expected = LowestFree(r.report.get(), made->BaseName());
        made->CreateUniqueName();
        EXPECT_EQ(made->Name(), expected);
    }
}

TEST(ModelHelpers, FloatComparisonAndRounding)
{
    // The tolerance is 0.0001: a gap of that size counts as equal, and 0.00011 is already a
    // difference.
    EXPECT_FALSE(frxFloatsDiffer(1.0, 1.0001));
    EXPECT_TRUE(frxFloatsDiffer(1.0, 1.00011));
    // The ninth decimal is a 5, and the result ends in 78, not 79.
    EXPECT_EQ(frxRoundTo8Decimals(0.123456785), 0.12345678);
    EXPECT_EQ(frxRoundTo8Decimals(210.000000004), 210.0);
    // Only the low eight bits remain.
    EXPECT_EQ(frxShiftStateToByte(0x1FF), 0xFF);
}

// A compressor that does nothing but exist, as the gzip one registers itself.
class TTestCompressor : public TfrxCustomCompressor {
public:
    KELVORA_CLASS(TTestCompressor)
    explicit TTestCompressor(platform::TComponent* owner) : TfrxCustomCompressor(owner, StaticClassInfo()) {}
};

// Built once and kept, so the address identifies the class; the registration test compares these
// addresses.
const platform::TClassInfo& TTestCompressor::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain("TTestCompressor", TfrxCustomCompressor::StaticClassInfo(), {});
    return info;
}

// A second class, so the test can tell which of two living compressors is registered.
class TOtherCompressor : public TfrxCustomCompressor {
public:
    KELVORA_CLASS(TOtherCompressor)
    explicit TOtherCompressor(platform::TComponent* owner) : TfrxCustomCompressor(owner, StaticClassInfo()) {}
};

const platform::TClassInfo& TOtherCompressor::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain("TOtherCompressor", TfrxCustomCompressor::StaticClassInfo(), {});
    return info;
}

TEST(ReportBases, TheRegisteredCompressorIsTheNewestAlive)
{
    // The checks need an empty starting state; a compressor left alive elsewhere would spoil the
    // ones that expect null.
    ASSERT_EQ(frxRegisteredCompressorClass(), nullptr);
    {
        auto first = std::make_unique<TTestCompressor>(nullptr);
        auto second = std::make_unique<TOtherCompressor>(nullptr);
        EXPECT_EQ(frxRegisteredCompressorClass(), &TOtherCompressor::StaticClassInfo());
        second.reset();
        EXPECT_EQ(frxRegisteredCompressorClass(), &TTestCompressor::StaticClassInfo());
        first.reset();
        EXPECT_EQ(frxRegisteredCompressorClass(), nullptr);
    }
    // Destroyed out of order: the registration stays with the one alive and
    // never comes back to a destroyed compressor's class.
    auto first = std::make_unique<TTestCompressor>(nullptr);
    auto second = std::make_unique<TOtherCompressor>(nullptr);
    // Same class as the first, so once it is gone the answer must be the second's class and not
    // simply the class seen last.
    auto third = std::make_unique<TTestCompressor>(nullptr);
    third.reset();
    EXPECT_EQ(frxRegisteredCompressorClass(), &TOtherCompressor::StaticClassInfo());
    // An older compressor goes while a newer one lives, so the answer does not change. When the
    // second goes too, the result is null and not the first one's class.
    first.reset();
    EXPECT_EQ(frxRegisteredCompressorClass(), &TOtherCompressor::StaticClassInfo());
    second.reset();
    EXPECT_EQ(frxRegisteredCompressorClass(), nullptr);

    platform::TMemoryStream s;
    // The class overrides neither method, so both calls reach the abstract ones.
    TTestCompressor base(nullptr);
    EXPECT_THROW(base.Compress(s), platform::EAbstractError);
    EXPECT_THROW(base.Decompress(s), platform::EAbstractError);
}

TEST(ReportBases, ExportFiltersJoinTheListUnlessCreatedUnregistered)
{
    // Compared against this count because filters may already be in the list.
    const size_t before = frxExportFilters().size();
    {
        TfrxCustomExportFilter registered(nullptr);
        auto loose = TfrxCustomExportFilter::CreateNoRegister();
        EXPECT_EQ(frxExportFilters().size(), before + 1);
        // The list holds the address of the filter itself, and the newest stands last.
        EXPECT_EQ(frxExportFilters().back(), &registered);
        EXPECT_TRUE(loose->NoRegister());
        EXPECT_EQ(loose->ShowModal(), 1);
        EXPECT_TRUE(loose->Start());
        EXPECT_EQ(registered.ClassInfo().FindProperty("ShowDialog")->DefaultValue(), 1);
    }
    // The registered filter was destroyed with the inner block and took itself off the list.
    EXPECT_EQ(frxExportFilters().size(), before);
}

} // namespace
