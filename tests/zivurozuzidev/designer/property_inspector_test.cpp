/*
 * Drives a real, shown property inspector over small components and checks the rows it offers, the
 * editor class it picks, the events around a write and the life of sub-rows. TOther overlaps the
 * fixture's TInspected in part, so a selection holding both shows how the inspector intersects
 * properties. Rows are read back as captions through TopCaptions or as shown text, while edits go
 * in through the fixture's typing helper or as simulated mouse and key input. Registrations are
 * made on the inspector of the test itself, and their effect is read from the editor lookup and
 * from the rows.
 */
#include "inspector_fixture.h"
#include "zivurozuzidev/designer/inspector/property_inspector.h"
#include "zivurozuzidev/designer/inspector/props_page.h"

#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzinspector::TInspected;
using zzinspector::TPromptsScope;
using zzinspector::TShownInspector;

// A second class sharing some of TInspected's properties.
class TOther : public platform::TComponent {
public:
    // Brings in the declaration of StaticClassInfo, whose body stands below the class.
    KELVORA_CLASS(TOther)
    explicit TOther(platform::TComponent* owner = nullptr) : platform::TComponent(owner) {}
    int Count() const { return 0; }
    // The value is dropped, so Count stays 0 in a TOther and a mixed selection can be made to
    // disagree by changing a TInspected alone.
    void SetCount(int) {}
    // A "Title" of another type: not the same property.
    int Title() const { return 0; }
    void SetTitle(int) {}
    double Ratio() const { return 0; }
    void SetRatio(double) {}
};

// Lists the three properties on top of those in TComponent's info. Tag, which a mixed selection
// also shows, is not listed here and so comes from the parent. The names and types given here, not
// the C++ signatures, are what the inspector matches against TInspected.
const platform::TClassInfo& TOther::StaticClassInfo()
{
    using P = platform::TPropBuilder<TOther>;
    // Built once on the first call and kept for the whole run, so the returned reference stays
    // valid.
    static const platform::TClassInfo info = platform::TClassInfo::Component<TOther>(
        QStringLiteral("TOther"), platform::TComponent::StaticClassInfo(),
        {
            P::Integer("Count", &TOther::Count, &TOther::SetCount),
            P::Integer("Title", &TOther::Title, &TOther::SetTitle),
            P::Float("Ratio", &TOther::Ratio, &TOther::SetRatio),
        });
    return info;
}

// Returns the raw captions in row order, not the localized text a row may display, so expectations
// do not depend on the caption list. It does not descend into items, which leaves expanded
// sub-rows out.
QStringList TopCaptions(TRMCustomPropertyInspector& insp)
{
    QStringList captions;
    for (int i = 0; i < insp.Items().Count(); ++i)
        captions << insp.Items().Items(i)->Caption();
    return captions;
}

// Which rows a selection gets.
TEST(PropertyInspector, RowsOfASelection)
{
    // Declared ahead of the blocks, so the components outlive each inspector that points at them.
    TInspected a;
    TInspected b;
    TOther other;
    {
        TShownInspector none({});
        EXPECT_EQ(none.insp.Items().Count(), 0);
        EXPECT_EQ(none.insp.RowCount(), 1) << "the grid keeps one empty row";
        EXPECT_EQ(none.insp.CellText(0, 0), "");
    }
    {
        TShownInspector one({&a});
        const QStringList rows = TopCaptions(one.insp);
        EXPECT_TRUE(rows.contains("Name"));
        EXPECT_FALSE(rows.contains("Fixed")) << "a getter-only integer is hidden";
        EXPECT_TRUE(rows.contains("Font")) << "a class-typed property is shown without setter";
        EXPECT_FALSE(rows.contains("OnClick")) << "events are not properties";
        QStringList sorted = rows;
        sorted.sort(Qt::CaseInsensitive);
        EXPECT_EQ(rows, sorted) << "name order";
    }
    {
        TShownInspector mixed({&a, &other});
        // Title is missing because TOther has it as an integer and TInspected as another type. The
        // exact list also pins the name order for a mixed selection.
        EXPECT_EQ(TopCaptions(mixed.insp), QStringList({"Count", "Ratio", "Tag"}))
            << "same name and same type in both; Name needs one object";
    }
    {
        // Each class's property reads its own objects.
        TShownInspector mixed({&a, &b, &other});
        // A value is shown when all the selected objects agree, and here all three hold 0.
        EXPECT_EQ(mixed.Shown("Count"), "0");
        EXPECT_EQ(mixed.Shown("Ratio"), "0");
        b.SetCount(4);
        // The setter was called on the object itself, behind the inspector's back, so the rows are
        // refreshed before they are read. Now b holds 4 while the others hold 0, and the row goes
        // blank.
        mixed.insp.UpdateItems();
        EXPECT_EQ(mixed.Shown("Count"), "");
    }
    {
        TShownInspector events({&a});
        events.insp.SetPropKinds(pkEvents);
        EXPECT_EQ(TopCaptions(events.insp), QStringList({"OnClick"}));
    }
    {
        TShownInspector readOnly({&a});
        // The kinds are flags: adding pkReadOnly to the properties brings back the getter-only
        // Fixed that the default selection above hides.
        readOnly.insp.SetPropKinds(pkProperties | pkReadOnly);
        EXPECT_TRUE(TopCaptions(readOnly.insp).contains("Fixed"));
    }
}

// The registry: later entries win, one entry per (type, class, name,
// editor), class entries reach descendants, names ignore case, and an
// entry for one class only hides the row of a mixed selection.
TEST(PropertyInspector, Registry)
{
    TInspected a;
    TInspected b;
    TShownInspector s({&a, &b});
    // Looked up before any registration, this gives the default for integers. Editor classes are
    // compared by pointer, as RMEditorClass gives the same address for the same class.
    const TRMPropEditorClass* before = s.insp.GetEditorClass(&a, a.ClassInfo().FindProperty("Count"));
    EXPECT_EQ(before, RMEditorClass<TRMIntegerPropEditor>());

    s.insp.RegisterPropEditor(platform::TypeInfoInteger(), nullptr, "count", RMEditorClass<TRMColorPropEditor>());
    // The same entry in other letter case replaces the first instead of adding to it, hence a size
    // of 1 below.
    s.insp.RegisterPropEditor(platform::TypeInfoInteger(), nullptr, "COUNT", RMEditorClass<TRMColorPropEditor>());
    EXPECT_EQ(s.insp.Editors().size(), 1u);
    EXPECT_EQ(s.insp.GetEditorClass(&a, a.ClassInfo().FindProperty("Count")), RMEditorClass<TRMColorPropEditor>());
    s.insp.RegisterPropEditor(platform::TypeInfoInteger(), nullptr, "Count", RMEditorClass<TRMCursorPropEditor>());
    EXPECT_EQ(s.insp.GetEditorClass(&a, a.ClassInfo().FindProperty("Count")), RMEditorClass<TRMCursorPropEditor>());
    // Taking out the newer entry uncovers the older colour editor, which shows that the cursor
    // entry had been stacked on it and had not overwritten it.
    s.insp.UnregisterPropEditor(platform::TypeInfoInteger(), nullptr, "Count", RMEditorClass<TRMCursorPropEditor>());
    EXPECT_EQ(s.insp.GetEditorClass(&a, a.ClassInfo().FindProperty("Count")), RMEditorClass<TRMColorPropEditor>());

    s.insp.RegisterPropEditor(platform::TPersistent::StaticClassInfo().TypeInfo(), nullptr, "",
                              RMEditorClass<TRMPropEditor>());
    EXPECT_EQ(s.insp.GetEditorClass(&a, a.ClassInfo().FindProperty("Font")), RMEditorClass<TRMPropEditor>())
        << "an entry for a class reaches its descendants";

    TOther other;
    // Replaces the selection of a and b. Ratio is shown as long as both classes resolve to the
    // same editor.
    s.insp.AssignObjects({&a, &other});
    EXPECT_TRUE(TopCaptions(s.insp).contains("Ratio"));
    // Bound to TInspected, so a now gets the string editor while other keeps the previous one. No
    // refresh follows, so the registration itself has to rebuild the rows.
    s.insp.RegisterPropEditor(platform::TypeInfoExtended(), &TInspected::StaticClassInfo(), "Ratio",
                              RMEditorClass<TRMStringPropEditor>());
    EXPECT_FALSE(TopCaptions(s.insp).contains("Ratio")) << "different editors hide the property";
}

// Writing what is shown raises no modify event; changing the objects while
// a value is written is refused; read-only leaves no list and no dialog.
TEST(PropertyInspector, ModifyEventsLockAndReadOnly)
{
    TPromptsScope prompts;
    TInspected a;
    a.SetCount(4);
    TShownInspector s({&a});
    QStringList events;
    s.insp.OnBeforeModify = [&](TRMPropertyInspectorItem*, const QString& name) {
        events << "before " + name;
        return true;
    };
    s.insp.OnAfterModify = [&](TRMCustomPropertyInspector* sender, const QString& name, const QString& value) {
        events << "after " + name + "=" + value;
        // The value is still being written while this handler runs, so the set of objects is
        // locked and both Clear and Add throw.
        EXPECT_THROW(sender->Clear(), ERMPropsPage);
        // Caught by hand because the message text is compared later, which EXPECT_THROW would not
        // give.
        try {
            sender->Add(&a);
        } catch (const ERMPropsPage& e) {
            events << e.Message();
        }
    };
    // Count already holds 4, so nothing is written and neither handler runs.
    s.Type("Count", "4");
    EXPECT_TRUE(events.isEmpty());
    s.Type("Count", "5");
    EXPECT_EQ(events, QStringList({"before Count", "after Count=5",
                                   "Property inspector is changing property value. Can not change objects"}));
    // The refused Clear and Add left the selection as it was.
    EXPECT_EQ(s.insp.ObjectCount(), 1);

    s.insp.SetReadOnly(true);
    s.Select("Color");
    EXPECT_EQ(s.insp.InplaceEditor()->EditStyle(), TRMEditStyle::esSimple);
    EXPECT_TRUE(s.insp.InplaceEditor()->Edit()->isReadOnly());
}

// An expanded set row follows a change of one of its element rows at once;
// collapsing the parent of the current row makes the parent current.
TEST(PropertyInspector, SubRows)
{
    TInspected a;
    TShownInspector s({&a});
    TRMPropertyInspectorItem* sides = s.insp.FindItem("Sides");
    // Makes the row current and returns its index, needed for the click position below.
    const int row = s.Select("Sides");
    // A click on the expand box opens the row.
    QTest::mouseClick(s.insp.viewport(), Qt::LeftButton, {},
                      QPoint(sides->Indent() + 6, s.insp.CellRect(0, row).center().y()));
    // Asserted, since the lines below index the sub-rows, which exist only after expanding.
    ASSERT_TRUE(sides->Expanded());
    ASSERT_EQ(sides->Count(), 4);
    TRMPropsPageItem* top = sides->Items(1);
    EXPECT_EQ(top->Caption(), "sTop");
    QTest::mouseClick(s.insp.viewport(), Qt::LeftButton, {}, s.insp.CellRect(0, top->Row()).center());
    // Selects the old text so that the typed word replaces it instead of being added to it.
    s.insp.InplaceEditor()->Edit()->selectAll();
    QTest::keyClicks(s.insp.InplaceEditor()->Edit(), "True");
    QTest::keyClick(s.insp.InplaceEditor()->Edit(), Qt::Key_Return);
    // The parent's text is rebuilt by the write itself; no UpdateItems call comes in between.
    EXPECT_EQ(sides->DisplayValue(), "[sTop]");
    // The current row is a sub-row that this call removes, so top must not be used from here on.
    sides->Collapse();
    EXPECT_EQ(s.insp.ActiveItem(), sides);
    EXPECT_EQ(sides->Count(), 0) << "sub-rows live only while their parent is open";
}

} // namespace
