/*
 * Exercises the designer window's editing services: selection, object editors, font changes,
 * sub-report references, inserting fields and expressions, and undo records. Dialogs are replaced
 * through the table returned by RMDesignerEntries or through the prompt service, so each test
 * decides the answer and sees what was asked for. The main fixture also swaps in a page editor
 * that writes its calls to a log. These hooks outlive a single window, so they are put back after
 * use.
 */
#include "designer_fixture.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "platform/graphics/font.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_entries.h"

#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TDesignerFixture;
using zzdesigner::TPromptScope;
using zzdesigner::TRecordingEditor;

// A shown window on one report page with six memos; the report page
// editor is the recording one.
class EditingServices : public ::testing::Test {
protected:
    // The factory has to be registered before Show, which creates the window and its page editor.
    // The log is cleared after Show so that it holds only what a test causes, and the entries are
    // copied before a test can replace any.
    void SetUp() override
    {
        RMRegisterPageEditorFactory(QStringLiteral("TRMReportPageEditor"), [this](auto* owner, auto* form) {
            return std::make_unique<TRecordingEditor>(owner, form, log);
        });
        f.AddPages({"P1"});
        for (int i = 0; i < 6; ++i) {
            // The page takes ownership of the memo; the raw pointer kept in memos is for access
            // only.
            auto* memo = static_cast<TRMMemoView*>(
                f.report->Pages().Pages(1)->AddObject(std::make_unique<TRMMemoView>()));
            memo->SetName(QStringLiteral("Memo%1").arg(i));
            memos.push_back(memo);
        }
        f.Show();
        log.clear();
        entries = RMDesignerEntries();
    }
    // The window goes first, while the log its editor writes to still exists. Registering the
    // standard editor then replaces a factory that captured this, and restoring the entries drops
    // lambdas that refer to locals of the finished test.
    void TearDown() override
    {
        f.window.reset();
        RMRegisterReportPageEditor();
        RMDesignerEntries() = entries;
    }
    TRMDesignerForm& window() { return *f.window; }
    // Sets the flags on the memos and the window's separate count together, since the window does
    // not derive SelNum from the flags here. It knows only the memos, so a test that selects
    // another object must set its flag and correct SelNum itself. Positions index memos without a
    // range check.
    void Select(std::initializer_list<int> positions)
    {
        for (TRMMemoView* memo : memos)
            memo->Selected = false;
        for (const int p : positions)
            memos[size_t(p)]->Selected = true;
        window().SelNum = int(positions.size());
    }

    // Declared ahead of the fixture f, so it is destroyed after it.
    QStringList log;
    TDesignerFixture f;
    std::vector<TRMMemoView*> memos;
    TRMDesignerEntries entries;
};

TEST_F(EditingServices, TopSelectedIsTheLastSelectedPosition)
{
    Select({2, 5});
    EXPECT_EQ(window().TopSelected(), 5);
    Select({3});
    EXPECT_EQ(window().TopSelected(), 3);
    // Zero is also the position of the first object, so TopSelected alone cannot tell an empty
    // selection from that one; SelNum can.
    Select({});
    EXPECT_EQ(window().TopSelected(), 0);
    window().UnSelectAll();
    EXPECT_EQ(window().SelNum, 0);
}

// The object editors want a selection of their kind: with nothing selected
// (TopSelected 0 as for the first object) they open nothing.
TEST_F(EditingServices, ObjectEditorsNeedASelectionOfTheirKind)
{
    QStringList opened;
    // Records which editor was requested and returns no form, so no dialog opens.
    RMDesignerEntries().ObjectEditor = [&opened](const QString& className) -> std::unique_ptr<TRMObjEditorForm> {
        opened << className;
        return nullptr;
    };
    Select({});
    window().RMMemoViewEditor(nullptr);
    window().RMDisplayFormatEditor(nullptr);
    window().RMCalcMemoEditor(nullptr);
    window().RMFontEditor(nullptr);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(',').toStdString();
    // One plain memo suits the display format editor but not the calc memo editor, so only one
    // class name is recorded.
    Select({1});
    window().RMDisplayFormatEditor(nullptr);
    window().RMCalcMemoEditor(nullptr);
    EXPECT_EQ(opened, QStringList{"TRMDisplayFormatForm"});
}

TEST_F(EditingServices, TheFontGoesToTheSelectedTextsInOneStep)
{
    // Answers the font dialog with a fixed name and size; the rest is inherited from the scripted
    // prompts.
    class TFontPrompts : public zzdesigner::TScriptedPrompts {
    public:
        bool ExecuteFontDialog(platform::TFontDialog& dialog) override
        {
            dialog.Font()->SetName(QStringLiteral("黑体"));
            dialog.Font()->SetSize(14);
            return true;
        }
    };
    auto previous = platform::SetPromptService(std::make_unique<TFontPrompts>());
    // The picture is added between the sixth and seventh memo. From there on an index in memos no
    // longer equals the position on the page: memos[6] sits at position 7.
    auto* picture = static_cast<TRMPictureView*>(
        f.report->Pages().Pages(1)->AddObject(std::make_unique<TRMPictureView>()));
    memos.push_back(static_cast<TRMMemoView*>(
        f.report->Pages().Pages(1)->AddObject(std::make_unique<TRMMemoView>())));
    Select({0, 2, 6});
    // Select does not know the picture, so its flag is set by hand and the count raised from three
    // to four.
    picture->Selected = true;
    window().SelNum = 4;
    window().RMFontEditor(nullptr);
    platform::SetPromptService(std::move(previous));
    // One log entry for three changed memos shows that they share a single undo step.
    EXPECT_EQ(log.filter("AddUndoAction"), QStringList{"AddUndoAction 2"});
    // Comparing the two conditions checks both directions: memos 0, 2 and 6 have the font and the
    // other four do not.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(memos[size_t(i)]->Font()->Name() == "黑体", i == 0 || i == 2 || i == 6) << i;
    EXPECT_TRUE(window().Modified());
}

// Deleting page 3: its sub-reports go, later references move down, the
// undo steps of the page go and later ones follow.
TEST(DesignerSubReports, DeletingAPageRenumbersTheReferences)
{
    TDesignerFixture f;
    f.AddPages({"P1", "P2", "P3", "P4", "P5"});
    TRMSubReportView* toFive = f.AddSubReport(1, 5, "ToP5");
    // No pointer is kept for this one, because it disappears with its target page and is later
    // looked up by name.
    f.AddSubReport(1, 3, "ToP3");
    TRMSubReportView* toTwo = f.AddSubReport(1, 2, "ToP2");
    TRMDesignerForm& window = f.Show();
    // One undo record before, one on and one after the deleted page. Afterwards the first keeps
    // page 2, the second is gone and the third moves from 4 to 3.
    for (const int page : {2, 3, 4}) {
        TRMUndoRec rec;
        rec.Page = page;
        window.UndoBuffer.Add(std::move(rec));
    }
    // The page is deleted first, and the alignment then gets the number it had. References above
    // it drop by one, 5 to 4, and those below stay.
    f.report->Pages().Delete(3);
    window.DoAlignmentSubReports(3);
    EXPECT_EQ(f.report->Pages().Pages(1)->IndexOf("ToP3"), -1);
    EXPECT_EQ(toFive->SubPage, 4);
    EXPECT_EQ(toTwo->SubPage, 2);
    ASSERT_EQ(window.UndoBuffer.Length(), 2);
    EXPECT_EQ(window.UndoBuffer[0].Page, 2);
    EXPECT_EQ(window.UndoBuffer[1].Page, 3);
}

TEST_F(EditingServices, InsertingADatabaseField)
{
    // The table name option starts as true and the dialog sets it to false. OK keeps that choice
    // even when no field is inserted, while a cancel leaves true. A name holding a bracket, an
    // inner quote or a line break is refused with one message, since it could not stand inside
    // [A."name"].
    const struct {
        const char* name;
        int result;
        QString field;
        bool useTableNameAfter;
        QString inserted;
        bool refused;
    } cases[] = {
        {"chosen", platform::mrOk, R"(A."name")", false, R"([A."name"])", false},
        {"ok without field", platform::mrOk, "", false, "", false},
        {"cancelled", platform::mrCancel, R"(A."name")", true, "", false},
        {"bracket in the name", platform::mrOk, R"(A."na]me")", false, "", true},
        {"quote in the name", platform::mrOk, R"(A."na"me")", false, "", true},
        {"line break", platform::mrOk, "A.\"na\nme\"", false, "", true},
    };
    for (const auto& c : cases) {
        // A new scope for each case starts the message count at zero.
        TPromptScope prompts;
        window().SetUseTableName(true);
        RMDesignerEntries().FieldsDialog = [&c](TRMReport&, TRMFieldChoice& choice) {
            choice.UseTableName = false;
            choice.SelectedField = c.field;
            choice.DBFieldOnly = true;
            return c.result;
        };
        EXPECT_EQ(window().InsertDBField(nullptr), c.inserted) << c.name;
        EXPECT_EQ(window().UseTableName(), c.useTableNameAfter) << c.name;
        EXPECT_EQ(prompts->boxes.size(), c.refused ? 1 : 0) << c.name;
    }
}

TEST_F(EditingServices, InsertingAnExpression)
{
    // A single bracketed field is returned as it is, but a product gets an outer pair although it
    // also starts with [ and ends with ], so looking at the two ends is not enough. An accepted
    // empty text inserts nothing, a cancel yields the default, and only an inserted expression
    // that is not a lone field clears DBFieldOnly.
    const struct {
        const char* name;
        bool accepted;
        QString returned;
        QString inserted;
        bool dbFieldOnlyAfter;
    } cases[] = {
        {"one field", true, "[A.\"qty\"]", "[A.\"qty\"]", true},
        {"a product", true, "[A.\"qty\"]*[A.\"price\"]", "[[A.\"qty\"]*[A.\"price\"]]", false},
        {"a variable", true, "PageNo", "[PageNo]", false},
        {"empty", true, "", "", true},
        {"cancelled", false, "ignored", "Default", true},
    };
    for (const auto& c : cases) {
        // Set again for each case, as an earlier one may have cleared it.
        window().DBFieldOnly = true;
        RMDesignerEntries().ExpressionBuilder = [&c](TRMReport&, QString& expression, bool&) {
            if (c.accepted)
                expression = c.returned;
            return c.accepted;
        };
        EXPECT_EQ(window().InsertExpression(nullptr, "Default"), c.inserted) << c.name;
        EXPECT_EQ(window().DBFieldOnly, c.dbFieldOnlyAfter) << c.name;
    }
}

// A field inserted for an object in a master data band opens the dialog
// on the band's dataset.
TEST_F(EditingServices, AMasterDataBandPreselectsItsDataset)
{
    auto* band = static_cast<TRMBandMasterData*>(
        f.report->Pages().Pages(1)->AddObject(std::make_unique<TRMBandMasterData>()));
    band->SetspBounds(0, 0, 500, 100);
    band->SetDataSetName(QStringLiteral("Orders"));
    // The memo lies within the band's area, which is what ties it to the band; no explicit link is
    // set.
    memos[0]->SetspBounds(10, 10, 50, 20);
    // Emptied first, so that "Orders" can only have come from the band.
    RMLastDataSetName().clear();
    QString seen;
    RMDesignerEntries().FieldsDialog = [&seen](TRMReport&, TRMFieldChoice&) {
        // Read inside the dialog callback, because the name has to be in place by the time the
        // dialog opens.
        seen = RMLastDataSetName();
        return int(platform::mrCancel);
    };
    window().InsertDBField(memos[0]);
    EXPECT_EQ(seen, "Orders");
    // This name is shared beyond the fixture and TearDown does not reset it.
    RMLastDataSetName().clear();
}

} // namespace

namespace {

// Identifiers past 16 bits survive an undo: a step keeps them beside the
// objects' records, which hold only 16 bits of them.
TEST_F(EditingServices, AnUndoneDeleteRestoresTheObjectWithItsIdentifier)
{
    TRMMemoView* memo = memos[3];
    memo->Memo()->SetText(QStringLiteral("合计"));
    // Each call gives the memo the next number, so after 70000 calls starting at 0 it holds 69999
    // and the counter stands at 70000.
    for (int i = 0; i < 70000; ++i)
        window().SetObjectID(memo);
    ASSERT_EQ(memo->ObjectID, 69999);
    ASSERT_EQ(window().ObjID, 70000);
    // 69999 - 65536 = 4463, so Memo1 gets exactly the low 16 bits of Memo3's identifier. A restore
    // that relied on those bits alone would be ambiguous.
    memos[1]->ObjectID = 69999 & 0xFFFF;

    TRMUndoRec step;
    step.Action = rmacDelete;
    step.Page = window().FCurPage;
    // The views must be saved before DeleteObj, while the memo is still on the page; from then on
    // the test works with the restored pointer.
    RMSaveViewsToUndo(step, {memo});
    TRMCustomPage* page = f.report->Pages().Pages(1);
    page->DeleteObj(memo);
    ASSERT_EQ(page->IndexOf("Memo3"), -1);

    const std::vector<TRMView*> restored = RMRestoreViewsFromUndo(step, *page);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0]->Name(), "Memo3");
    EXPECT_EQ(restored[0]->ObjectID, 69999);
    // Trimmed so that a line end added by the text list does not affect the comparison.
    EXPECT_EQ(restored[0]->Memo()->Text().trimmed(), "合计");
    // The restored object is appended, so it is last on the page rather than back at its old
    // position 3.
    EXPECT_EQ(page->Objects(page->Count() - 1), restored[0]);
}

} // namespace
