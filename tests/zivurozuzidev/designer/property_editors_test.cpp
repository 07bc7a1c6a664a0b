/*
 * Checks how the property inspector shows, accepts and refuses values, using real inspected
 * objects and simulated typing and clicks. A test sets up one or two objects, opens an inspector
 * on them, edits a row and then compares three things: the objects, the text of the row and the
 * messages caught by the prompts scope. With two objects a row shows a value when both agree and
 * stays blank when they differ, while an edit goes to both. The objects and the prompts scope are
 * created before the inspector so that they outlive it.
 */
#include "inspector_fixture.h"
#include "zivurozuzidev/designer/inspector/prop_editors.h"
#include "zivurozuzidev/designer/inspector/property_inspector.h"

#include <QListWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace zivurozuzidev;
using zzinspector::TInspected;
using zzinspector::TPromptsScope;
using zzinspector::TShownInspector;

// One object or two: what the row shows, what typing a text leaves in the
// objects, and the message a refused text gives.
TEST(PropertyEditors, ValuesShownAndTyped)
{
    // An empty typed text means the row is only looked at, a null check means the objects are not
    // examined, and an empty message means no message may appear. So 3000000000 in Count, above
    // the limit of 2147483647, must leave 0 in the object and in the row and give one message,
    // while 1.128 in Ratio shows as 1.13 and stays 1.128 in the object.
    const struct {
        const char* name;
        QString prop;
        std::function<void(TInspected&, TInspected&)> setUp;
        bool two;
        QString shown;
        QString typed;
        QString shownAfter;
        std::function<bool(const TInspected&, const TInspected&)> check;
        QString message;
    } cases[] = {
        {"two different integers show nothing, a number goes into both", "Count",
         [](TInspected& a, TInspected& b) { a.SetCount(1), b.SetCount(2); }, true, "", "42", "42",
         [](const TInspected& a, const TInspected& b) { return a.Count() == 42 && b.Count() == 42; }, ""},
        {"integer text that is no number", "Count", [](TInspected& a, TInspected&) { a.SetCount(5); }, false, "5",
         "abc", "5", [](const TInspected& a, const TInspected&) { return a.Count() == 5; }, "abc"},
        {"integer outside its type", "Count", [](TInspected&, TInspected&) {}, false, "0", "3000000000", "0",
         [](const TInspected& a, const TInspected&) { return a.Count() == 0; },
         "Value must be between -2147483648 and 2147483647"},
        {"a blank character shows its code", "Letter", [](TInspected& a, TInspected&) { a.SetLetter(32); }, false,
         "#32", "#65", "A", [](const TInspected& a, const TInspected&) { return a.Letter() == 65; }, ""},
        {"one letter is its code", "Letter", [](TInspected&, TInspected&) {}, false, "#0", "A", "A",
         [](const TInspected& a, const TInspected&) { return a.Letter() == 65; }, ""},
        {"two letters are refused", "Letter", [](TInspected&, TInspected&) {}, false, "#0", "AB", "#0",
         [](const TInspected& a, const TInspected&) { return a.Letter() == 0; }, "Invalid property value"},
        {"an integral float", "Ratio", [](TInspected& a, TInspected&) { a.SetRatio(2.0); }, false, "2", "2.5", "2.5",
         [](const TInspected& a, const TInspected&) { return a.Ratio() == 2.5; }, ""},
        {"two equal floats show theirs", "Ratio", [](TInspected& a, TInspected& b) { a.SetRatio(2.5), b.SetRatio(2.5); },
         true, "2.5", "", "2.5", nullptr, ""},
        {"two different floats show nothing", "Ratio",
         [](TInspected& a, TInspected& b) { a.SetRatio(2.5), b.SetRatio(2.25); }, true, "", "", "", nullptr, ""},
        {"0 and -0 are one value", "Ratio", [](TInspected& a, TInspected& b) { a.SetRatio(0.0), b.SetRatio(-0.0); },
         true, "0", "", "0", nullptr, ""},
        {"two NaN are no shared value", "Ratio",
         [](TInspected& a, TInspected& b) {
             // NaN compares unequal even to itself, so two of them count as different values and
             // the row stays blank.
             a.SetRatio(std::numeric_limits<double>::quiet_NaN()), b.SetRatio(std::numeric_limits<double>::quiet_NaN());
         },
         true, "", "", "", nullptr, ""},
        {"two equal texts show theirs", "Title",
         [](TInspected& a, TInspected& b) { a.SetTitle("页眉"), b.SetTitle(QStringLiteral("页") + "眉"); }, true, "页眉",
         "", "页眉", nullptr, ""},
        {"two different texts show nothing", "Title",
         [](TInspected& a, TInspected& b) { a.SetTitle("页眉"), b.SetTitle("页脚"); }, true, "", "", "", nullptr, ""},
        {"a float shows two decimals", "Ratio", [](TInspected& a, TInspected&) { a.SetRatio(1.128); }, false,
         "1.13", "", "1.13", [](const TInspected& a, const TInspected&) { return a.Ratio() == 1.128; }, ""},
        {"an enumeration by name", "Side", [](TInspected&, TInspected&) {}, false, "sLeft", "sBottom", "sBottom",
         [](const TInspected& a, const TInspected&) { return a.Side() == zzinspector::sBottom; }, ""},
        {"an unknown enumeration name", "Side", [](TInspected&, TInspected&) {}, false, "sLeft", "sMiddle", "sLeft",
         [](const TInspected& a, const TInspected&) { return a.Side() == zzinspector::sLeft; },
         "Invalid property value"},
        {"a set shows its members", "Sides", [](TInspected& a, TInspected&) { a.SetSides(0b101); }, false,
         "[sLeft,sRight]", "", "[sLeft,sRight]", nullptr, ""},
        {"Null in a variant", "Value", [](TInspected& a, TInspected&) { a.SetValue(platform::Variant::Null()); },
         false, "(Null)", "(NULL)", "(Null)",
         [](const TInspected& a, const TInspected&) { return a.Value().IsNull(); }, ""},
        {"digits keep an integer variant an integer", "Value",
         [](TInspected& a, TInspected&) { a.SetValue(platform::Variant(5)); }, false, "5", "17", "17",
         [](const TInspected& a, const TInspected&) {
             // The text alone could not tell the number 17 from the string "17", so the type is
             // checked as well.
             return !a.Value().IsString() && platform::VarToStr(a.Value()) == "17";
         },
         ""},
        {"letters into an integer variant are text", "Value",
         [](TInspected& a, TInspected&) { a.SetValue(platform::Variant(5)); }, false, "5", "abc", "abc",
         [](const TInspected& a, const TInspected&) { return a.Value().IsString(); }, ""},
        {"a named colour", "Color", [](TInspected& a, TInspected&) { a.SetColor(platform::clRed); }, false, "clRed",
         "$00123456", "$00123456", [](const TInspected& a, const TInspected&) { return a.Color() == 0x123456; }, ""},
        {"a colour by name", "Color", [](TInspected&, TInspected&) {}, false, "clBlack", "clNavy", "clNavy",
         [](const TInspected& a, const TInspected&) { return a.Color() == platform::clNavy; }, ""},
        {"ModalResult 8 shows nothing", "Result", [](TInspected& a, TInspected&) { a.SetResult(8); }, false, "",
         "mrcancel", "mrCancel", [](const TInspected& a, const TInspected&) { return a.Result() == 2; }, ""},
        {"a shortcut cleared by (None) in any case", "Keys",
         [](TInspected& a, TInspected&) { a.SetKeys(platform::ShortCut('A', platform::scCtrl)); }, false, "Ctrl+A",
         "(none)", "(None)", [](const TInspected& a, const TInspected&) { return a.Keys() == 0; }, ""},
        {"a text that is no shortcut", "Keys", [](TInspected&, TInspected&) {}, false, "(None)", "Ctrl+", "(None)",
         [](const TInspected& a, const TInspected&) { return a.Keys() == 0; }, "Invalid property value"},
        {"the font row", "Font", [](TInspected&, TInspected&) {}, true, "(TFont)", "", "(TFont)", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a message from an earlier case cannot be counted here.
        TPromptsScope prompts;
        TInspected a;
        TInspected b;
        // Both objects are set up in any case, but the second is handed to the inspector only when
        // the case asks for two.
        c.setUp(a, b);
        std::vector<platform::TObject*> objects{&a};
        if (c.two)
            objects.push_back(&b);
        TShownInspector s(objects);
        EXPECT_EQ(s.Shown(c.prop), c.shown);
        // An empty text would be an edit of its own, so cases without typing skip this step and
        // the row must still show its value afterwards.
        if (!c.typed.isEmpty())
            s.Type(c.prop, c.typed);
        EXPECT_EQ(s.Shown(c.prop), c.shownAfter);
        if (c.check) {
            EXPECT_TRUE(c.check(a, b));
        }
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join('|').toStdString();
        } else {
            // Looks for a part of the message, so a case can name just the piece that matters,
            // such as the refused "abc".
            EXPECT_TRUE(prompts->messages.size() == 1 && prompts->messages[0].contains(c.message))
                << prompts->messages.join('|').toStdString();
        }
        // After a refusal the edit box must fall back to the row's value and not keep the rejected
        // text; after a success it shows the value as the row formats it, for example "mrCancel"
        // for a typed "mrcancel".
        if (!c.typed.isEmpty()) {
            EXPECT_EQ(s.insp.InplaceEditor()->Edit()->text(), s.Shown(c.prop)) << "the editor shows the row's value";
        }
    }
}

// Value lists: their length and order, and what a double click steps to.
TEST(PropertyEditors, ValueLists)
{
    TInspected a;
    TShownInspector s({&a});
    // Fetches the list from the row's item directly, without opening a drop-down.
    const auto list = [&](const QString& prop) {
        QStringList values;
        s.insp.FindItem(prop)->GetPickList(values);
        return values;
    };
    const QStringList keys = list("Keys");
    // Counts the "(None)" entry at index 0, so the shortcuts themselves start at index 1.
    EXPECT_EQ(keys.size(), 109);
    EXPECT_EQ(keys.first(), "(None)");
    EXPECT_EQ(keys[1], "Ctrl+A");
    const QStringList results = list("Result");
    EXPECT_EQ(results.size(), 15);
    // The index in this list is the value itself: entry 8 is blank, which is why a Result of 8
    // shows nothing, and the 15 entries cover 0 to 14.
    EXPECT_EQ(results[8], "");
    EXPECT_EQ(results[14], "mrYesToAll");
    EXPECT_EQ(list("Side"), QStringList({"sBottom", "sLeft", "sRight", "sTop"})) << "sorted";
    EXPECT_EQ(list("Color").first(), "clBlack") << "colours keep the table order";

    s.Select("Side");
    QTest::mouseDClick(s.insp.InplaceEditor()->Edit(), Qt::LeftButton);
    // The step follows the list and not the enumeration. The mask 0b101 shown as "[sLeft,sRight]"
    // above puts the two values two apart, so adding one to sLeft would not give sRight.
    EXPECT_EQ(a.Side(), zzinspector::sRight) << "sLeft is followed by sRight in the sorted list";
}

// A set element row changes that element in each object's own set.
TEST(PropertyEditors, SetElementChangesEachObjectsOwnSet)
{
    TInspected a;
    TInspected b;
    // A set is stored as a bit mask, with the element's value as the bit number. The two objects
    // start with no element in common, so a write of one shared mask would show up in the checks
    // below.
    a.SetSides(1 << zzinspector::sLeft | 1 << zzinspector::sTop);
    b.SetSides(1 << zzinspector::sBottom);
    TShownInspector s({&a, &b});
    EXPECT_EQ(s.Shown("Sides"), "");
    s.Select("Sides");
    // The element rows are children of the set's row, which has to be open before one of them can
    // be clicked.
    s.insp.FindItem("Sides")->Expand();
    TRMPropsPageItem* right = nullptr;
    // Searches by caption, so the test does not depend on the order of the element rows; a missing
    // row leaves the pointer null and stops the test at the assertion.
    for (int i = 0; i < s.insp.FindItem("Sides")->Count(); ++i)
        if (s.insp.FindItem("Sides")->Items(i)->Caption() == "sRight")
            right = s.insp.FindItem("Sides")->Items(i);
    ASSERT_NE(right, nullptr);
    // The click goes to the viewport because a scroll area receives its mouse events there. It
    // selects the element's row and brings the in-place editor to it.
    QTest::mouseClick(s.insp.viewport(), Qt::LeftButton, {}, s.insp.CellRect(0, right->Row()).center());
    QLineEdit* edit = s.insp.InplaceEditor()->Edit();
    // Selects the old text so that the typing replaces it instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, "true");
    QTest::keyClick(edit, Qt::Key_Return);
    // The first object keeps sLeft and sTop, the second keeps sBottom, and both gain sRight.
    EXPECT_EQ(a.Sides(), 1 << zzinspector::sLeft | 1 << zzinspector::sTop | 1 << zzinspector::sRight);
    EXPECT_EQ(b.Sides(), 1 << zzinspector::sBottom | 1 << zzinspector::sRight);
    // The typed "true" comes back in the row's own spelling.
    EXPECT_EQ(right->DisplayValue(), "True");
}

// A setter that fails part-way gives the objects already written their old
// value back; the row keeps showing the old value.
TEST(PropertyEditors, AWriteIsAllOrNothing)
{
    TPromptsScope prompts;
    TInspected a;
    TInspected b;
    a.SetFails(3);
    b.SetFails(3);
    // Makes the second object refuse 9. The first one has no such limit and comes earlier in the
    // list, so it has already taken the 9 when the refusal arrives and must get its 3 back.
    b.FailOn = 9;
    TShownInspector s({&a, &b});
    s.Type("Fails", "9");
    EXPECT_EQ(a.Fails(), 3);
    EXPECT_EQ(b.Fails(), 3);
    EXPECT_EQ(s.Shown("Fails"), "3");
    // One message for the whole edit, not one for each object.
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages[0].contains("refused"));
}

// A component's name: hidden for two objects; refused when it could not
// name the object in expressions or is taken.
TEST(PropertyEditors, NameRefusals)
{
    // Where typed and kept are equal the name is accepted; otherwise the old name must survive.
    // Refused are a name already in use, names with a blank, dot, bracket or quote, and one of 257
    // characters.
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        {"Memo2", "Memo2"}, {"Taken", "Memo1"},  {"a b", "Memo1"},    {"a.b", "Memo1"},
        {"a[1]", "Memo1"},  {"it's", "Memo1"},   {"say\"x\"", "Memo1"}, {QString(257, 'x'), "Memo1"},
    };
    for (const auto& c : cases) {
        // Shortened so that the 257 character case does not flood the failure output.
        SCOPED_TRACE(c.typed.left(20).toStdString());
        TPromptsScope prompts;
        // Owns both objects made with new below and frees them at the end of the pass, after the
        // inspector, which is declared later and so destroyed first.
        platform::TComponent owner(nullptr);
        auto* a = new TInspected(&owner);
        a->SetName("Memo1");
        // Has the same owner as the edited object, which is what makes "Taken" a clash.
        auto* other = new TInspected(&owner);
        other->SetName("Taken");
        TShownInspector s({a});
        s.Type("Name", c.typed);
        EXPECT_EQ(a->Name(), c.kept);
        EXPECT_EQ(s.Shown("Name"), c.kept);
        EXPECT_EQ(prompts->messages.size(), c.kept == c.typed ? 0 : 1);
    }
    TInspected a;
    TInspected b;
    TShownInspector two({&a, &b});
    EXPECT_EQ(two.insp.FindItem("Name"), nullptr);
    // Shows that the inspector does list rows for two objects, so the missing Name row is left out
    // on purpose.
    EXPECT_NE(two.insp.FindItem("Font"), nullptr);
}

// The Caption row writes at every keystroke; Enter writes nothing new.
TEST(PropertyEditors, CaptionWritesAsItIsTyped)
{
    TInspected a;
    TShownInspector s({&a});
    int writes = 0;
    // Called before a value is written, which makes it a counter of writes; returning true lets
    // the write go ahead.
    s.insp.OnBeforeModify = [&](TRMPropertyInspectorItem*, const QString&) {
        ++writes;
        return true;
    };
    s.Select("Caption");
    QLineEdit* edit = s.insp.InplaceEditor()->Edit();
    QTest::keyClicks(edit, "abc");
    EXPECT_EQ(a.Caption(), "abc");
    // Three keystrokes make three writes: "a", "ab" and "abc".
    EXPECT_EQ(writes, 3);
    QTest::keyClick(edit, Qt::Key_Return);
    // The object already holds "abc" when Enter is pressed, so the count stays at three.
    EXPECT_EQ(writes, 3);
}

// The colour row's ellipsis opens the colour dialog; OK writes its colour.
TEST(PropertyEditors, ColourDialog)
{
    TPromptsScope prompts;
    // The colour the simulated dialog answers with; it has to be set before the button is pressed.
    prompts->color = platform::clLime;
    TInspected a;
    TShownInspector s({&a});
    s.Select("Color");
    // The row still drops down a list of colours; the dialog is a second way to set the same
    // value.
    EXPECT_EQ(s.insp.InplaceEditor()->EditStyle(), TRMEditStyle::esPickList);
    // Calls the item's button handler directly, so no mouse position on the ellipsis is needed.
    s.insp.FindItem("Color")->EditButtonClick();
    EXPECT_EQ(a.Color(), platform::clLime);
    // The chosen colour has a name, so the row shows that and not a hexadecimal number such as
    // $00123456.
    EXPECT_EQ(s.Shown("Color"), "clLime");
}

} // namespace
