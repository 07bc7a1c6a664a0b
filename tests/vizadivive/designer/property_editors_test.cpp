/*
 * Checks how an inspector turns published properties into rows of text and writes typed text back
 * into objects. Small sample classes publish properties through a static class info; an editor is
 * bound to one or more objects with AddTarget, reads its text from the first and writes to all of
 * them. A property list creates such editors for one object or for what a whole selection shares,
 * and nests further lists for sets and owned objects. Which editor a property gets depends on
 * process-wide registrations, so tests that rely on them register before they build a list.
 * Dialogs are replaced by prompt objects that the tests take out again.
 */
#include "vizadivive/designer/inspector/property_editors.h"

#include "platform/graphics/canvas.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/font.h"
#include "platform/widgets/shortcuts.h"
#include "platform/runtime/typeinfo.h"
#include "standard_editors.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/inspector/report_property_editors.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/components/views.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <typeinfo>

namespace vizadivive {
namespace {

using platform::TTypeInfo;

// The static gives TSample and TOther one and the same type object, which lets their "Align" count
// as shared in a selection. Values follow the order of the names: baLeft 0, baCenter 1, baRight 2.
const TTypeInfo& AlignType()
{
    static const TTypeInfo type =
        TTypeInfo::Enumeration(QStringLiteral("TAlignSample"),
                               {QStringLiteral("baLeft"), QStringLiteral("baCenter"), QStringLiteral("baRight")});
    return type;
}

// Each element stands for the bit at its position: fsBold is 1, fsItalic 2 and fsUnderline 4, so a
// stored 6 reads as [fsItalic,fsUnderline]. The element type is static too, so it stays alive as
// long as the set type built from it.
const TTypeInfo& StylesType()
{
    static const TTypeInfo element =
        TTypeInfo::Enumeration(QStringLiteral("TStyleSample"),
                               {QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline")});
    static const TTypeInfo type = TTypeInfo::Set(QStringLiteral("TStylesSample"), element);
    return type;
}

// Carries a type name but no value names; texts such as "mrCancel" come from the editor.
const TTypeInfo& ModalResultType()
{
    static const TTypeInfo type = TTypeInfo::Ordinal(QStringLiteral("TModalResult"));
    return type;
}

// A plain double under its own type name. The tests pair it with the date editor by hand, while
// TGadget further down uses the platform's type infos.
const TTypeInfo& DateType()
{
    static const TTypeInfo type = TTypeInfo::Float(QStringLiteral("TDate"));
    return type;
}

const TTypeInfo& TimeType()
{
    static const TTypeInfo type = TTypeInfo::Float(QStringLiteral("TTime"));
    return type;
}

// One published property of each kind the standard editors serve.
class TSample : public platform::TPersistent {
public:
    // Declares StaticClassInfo, which is defined after the class. The getters and setters exist
    // for the property table there; the fields are public so that tests can look at or change a
    // value without going through an editor.
    KELVORA_CLASS(TSample)
    int count = 0;
    double ratio = 0;
    QChar mark;
    QString caption;
    int align = 0;
    int styles = 0;
    int result = 0;
    double when = 0;
    double day = 0;
    double hour = 0;
    int Count() const { return count; }
    void SetCount(int v) { count = v; }
    double Ratio() const { return ratio; }
    void SetRatio(double v) { ratio = v; }
    QChar Mark() const { return mark; }
    void SetMark(QChar v) { mark = v; }
    QString Caption() const { return caption; }
    void SetCaption(const QString& v) { caption = v; }
    int Align() const { return align; }
    void SetAlign(int v) { align = v; }
    int Styles() const { return styles; }
    void SetStyles(int v) { styles = v; }
    int Result() const { return result; }
    void SetResult(int v) { result = v; }
    double When() const { return when; }
    void SetWhen(double v) { when = v; }
    double Day() const { return day; }
    void SetDay(double v) { day = v; }
    double Hour() const { return hour; }
    void SetHour(double v) { hour = v; }
};

const platform::TClassInfo& TSample::StaticClassInfo()
{
    using P = platform::TPropBuilder<TSample>;
    // Built once, on first use. The entries are deliberately not what a list shows: a property
    // list sorts its rows by name, and "ModalResult" here is backed by the Result methods.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain("TSample", TPersistent::StaticClassInfo(),
                                    {
                                        P::Integer("Count", &TSample::Count, &TSample::SetCount),
                                        P::Float("Ratio", &TSample::Ratio, &TSample::SetRatio),
                                        P::Char("Mark", &TSample::Mark, &TSample::SetMark),
                                        P::String("Caption", &TSample::Caption, &TSample::SetCaption),
                                        P::Enum("Align", AlignType(), &TSample::Align, &TSample::SetAlign),
                                        P::Set("Styles", StylesType(), &TSample::Styles, &TSample::SetStyles),
                                        P::Ordinal("ModalResult", ModalResultType(), &TSample::Result,
                                                   &TSample::SetResult),
                                        P::Float("When", &TSample::When, &TSample::SetWhen,
                                                 platform::TypeInfoTDateTime()),
                                        P::Float("Day", &TSample::Day, &TSample::SetDay, DateType()),
                                        P::Float("Hour", &TSample::Hour, &TSample::SetHour, TimeType()),
                                    });
    return info;
}

// What a write may lead to: no exception, an exception with the fixed message for an invalid
// value, or an EConvertError. In the two failing cases the old value has to stay.
enum class Outcome { Stored, InvalidValue, ConversionError };

struct EditorCase {
    const char* property;
    // A factory instead of an editor, because every case needs a fresh one without targets.
    std::function<std::unique_ptr<TfrxPropertyEditor>()> make;
    const char* typed;
    Outcome outcome;
    const char* shown; // the text read back after the write
};

// Turns an editor class into a factory, so that the case tables can name editors of different
// classes in one column. The editors are created without a designer.
template <class E>
std::function<std::unique_ptr<TfrxPropertyEditor>()> Make()
{
    return [] { return std::make_unique<E>(nullptr); };
}

TEST(PropertyEditors, TypedTextIsStoredAndShown)
{
    frxDesignerTextsStartup();
    // Numbers may be given in hex, so "$FF" reads back as 255, and a fraction may use a comma or a
    // point. A character can be typed as itself or by its code, and codes such as 0 and 32 are
    // shown as numbers. Modal results fall back to the number when it has no name: 14 becomes
    // mrYesToAll, 15 stays 15. Where the outcome is an error, the shown text is that of the
    // untouched initial value.
    const EditorCase cases[] = {
        {"Count", Make<TfrxIntegerProperty>(), "42", Outcome::Stored, "42"},
        {"Count", Make<TfrxIntegerProperty>(), "$FF", Outcome::Stored, "255"},
        {"Count", Make<TfrxIntegerProperty>(), "4x", Outcome::ConversionError, "0"},
        {"Ratio", Make<TfrxFloatProperty>(), "1,5", Outcome::Stored, "1.5"},
        {"Ratio", Make<TfrxFloatProperty>(), "1.5", Outcome::Stored, "1.5"},
        {"Ratio", Make<TfrxFloatProperty>(), " 2 ", Outcome::Stored, "2"},
        {"Ratio", Make<TfrxFloatProperty>(), "two", Outcome::ConversionError, "0"},
        {"Mark", Make<TfrxCharProperty>(), "#32", Outcome::Stored, "#32"},
        {"Mark", Make<TfrxCharProperty>(), "#65", Outcome::Stored, "A"},
        {"Mark", Make<TfrxCharProperty>(), "z", Outcome::Stored, "z"},
        {"Mark", Make<TfrxCharProperty>(), "", Outcome::Stored, "#0"},
        {"Mark", Make<TfrxCharProperty>(), "AB", Outcome::InvalidValue, "#0"},
        {"Caption", Make<TfrxStringProperty>(), " as typed ", Outcome::Stored, " as typed "},
        {"Align", Make<TfrxEnumProperty>(), "BACENTER", Outcome::Stored, "baCenter"},
        {"Align", Make<TfrxEnumProperty>(), "baMiddle", Outcome::InvalidValue, "baLeft"},
        {"ModalResult", Make<TfrxModalResultProperty>(), "mrcancel", Outcome::Stored, "mrCancel"},
        {"ModalResult", Make<TfrxModalResultProperty>(), "14", Outcome::Stored, "mrYesToAll"},
        {"ModalResult", Make<TfrxModalResultProperty>(), "15", Outcome::Stored, "15"},
        {"ModalResult", Make<TfrxModalResultProperty>(), "", Outcome::Stored, "mrNone"},
        {"When", Make<TfrxDateTimeProperty>(), "", Outcome::Stored, ""},
        {"When", Make<TfrxDateTimeProperty>(), "2002/11/28 2:14:00", Outcome::Stored, "2002/11/28 2:14:00"},
        {"Day", Make<TfrxDateProperty>(), "2002/11/28", Outcome::Stored, "2002/11/28"},
        {"Day", Make<TfrxDateProperty>(), "28 nov", Outcome::ConversionError, ""},
        {"Hour", Make<TfrxTimeProperty>(), "2:14:00", Outcome::Stored, "2:14:00"},
    };
    for (const EditorCase& c : cases) {
        // Adds the property and the typed text to each failure reported in this round, which the
        // checks below do not name themselves.
        SCOPED_TRACE(std::string(c.property) + " <- \"" + c.typed + "\"");
        // A new object for each case, so a refused text is compared with the initial value and not
        // with what the case before stored.
        TSample sample;
        auto editor = c.make();
        editor->AddTarget(&sample, sample.ClassInfo().FindProperty(c.property));
        switch (c.outcome) {
        case Outcome::Stored: editor->SetValue(QString::fromUtf8(c.typed)); break;
        case Outcome::ConversionError:
            EXPECT_THROW(editor->SetValue(QString::fromUtf8(c.typed)), platform::EConvertError);
            break;
        case Outcome::InvalidValue:
            // Caught by hand because the message is compared as well, which EXPECT_THROW cannot
            // do. The added failure covers the case that SetValue returns normally.
            try {
                editor->SetValue(QString::fromUtf8(c.typed));
                ADD_FAILURE() << "no exception";
            } catch (const platform::Exception& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("无效属性值"));
            }
            break;
        }
        // Runs for refused texts too, and so proves that they changed nothing.
        EXPECT_EQ(editor->GetValue(), QString::fromUtf8(c.shown));
    }
}

TEST(PropertyEditors, SetsShowTheirMembersAndTakeElementsByTrue)
{
    frxDesignerTextsStartup();
    TSample sample;
    const platform::TPropInfo* styles = sample.ClassInfo().FindProperty("Styles");
    TfrxSetProperty set(nullptr);
    set.AddTarget(&sample, styles);
    EXPECT_EQ(set.GetValue(), QStringLiteral("[]"));
    // The set itself is read-only as text; it is changed through the rows of its elements.
    EXPECT_EQ(set.GetAttributes(), unsigned(paMultiSelect | paSubProperties | paReadOnly));

    TfrxSetElementProperty italic(nullptr);
    italic.AddTarget(&sample, styles);
    // Element 1 is fsItalic, bit value 2. The editor is bound to the whole set property but reads
    // and writes this one bit.
    italic.SetElement(1);
    EXPECT_EQ(italic.GetName(), QStringLiteral("fsItalic"));
    italic.SetValue(QStringLiteral("true"));
    EXPECT_EQ(italic.GetValue(), QStringLiteral("True"));
    // Written past the editors: the set editor has to read the object anew on each call and show 2
    // + 4 = 6 as both names.
    sample.styles |= 4;
    EXPECT_EQ(set.GetValue(), QStringLiteral("[fsItalic,fsUnderline]"));
    // Clears only its own bit, so 6 becomes 4 and fsUnderline survives. Capitals do not matter in
    // the typed word.
    italic.SetValue(QStringLiteral("FALSE"));
    EXPECT_EQ(sample.styles, 4);
    // Any text that was simply taken as false would go unnoticed here without the exception, since
    // the bit is already clear.
    EXPECT_THROW(italic.SetValue(QStringLiteral("yes")), platform::Exception);
    EXPECT_EQ(sample.styles, 4);
}

TEST(PropertyEditors, DoubleClickStepsThroughTheChoicesAndWritesEveryObject)
{
    TSample first;
    TSample second;
    // Starts out different from the first object, so the first step has to overwrite it for the
    // two to agree.
    second.align = 1;
    const platform::TPropInfo* align = first.ClassInfo().FindProperty("Align");
    TfrxEnumProperty editor(nullptr);
    editor.AddTarget(&first, align);
    editor.AddTarget(&second, align);
    // The first object is shown; each step writes both, in the sorted order
    // of the choices, from the last back to the first.
    const char* steps[] = {"baRight", "baCenter", "baLeft"};
    for (const char* expected : steps) {
        EXPECT_TRUE(editor.Edit());
        EXPECT_EQ(editor.GetValue(), QLatin1String(expected));
        EXPECT_EQ(second.align, first.align);
    }
    // A string has no choices: nothing to step to.
    TfrxStringProperty caption(nullptr);
    caption.AddTarget(&first, first.ClassInfo().FindProperty("Caption"));
    EXPECT_FALSE(caption.Edit());
    // Names are never edited for several objects.
    EXPECT_EQ(TfrxNameProperty(nullptr).GetAttributes(), 0u);
}

} // namespace
} // namespace vizadivive

namespace vizadivive {
namespace {

// A second class that shares some of TSample's properties: "Count" with
// another type, "Caption" alike, and a lower-case name that sorts by letter.
class TOther : public platform::TPersistent {
public:
    // Declares StaticClassInfo, defined below. The fields are public so that a test can compare
    // them after a write through a shared row.
    KELVORA_CLASS(TOther)
    QString caption;
    QString count;
    int align = 0;
    QString Caption() const { return caption; }
    void SetCaption(const QString& v) { caption = v; }
    QString Count() const { return count; }
    void SetCount(const QString& v) { count = v; }
    int Align() const { return align; }
    void SetAlign(int v) { align = v; }
    // Published without a setter and found in no other sample class, so it can show up only when a
    // TOther is listed alone.
    QString Zone() const { return {}; }
};

const platform::TClassInfo& TOther::StaticClassInfo()
{
    using P = platform::TPropBuilder<TOther>;
    // "Align" uses the same AlignType as TSample and so matches it, while "Count" is a string here
    // and an integer there.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain("TOther", TPersistent::StaticClassInfo(),
                                    {
                                        P::String("zone", &TOther::Zone),
                                        P::String("Caption", &TOther::Caption, &TOther::SetCaption),
                                        P::String("Count", &TOther::Count, &TOther::SetCount),
                                        P::Enum("Align", AlignType(), &TOther::Align, &TOther::SetAlign),
                                    });
    return info;
}

// Collects the row names in the order of the list, without going into sub-lists.
QStringList Names(const TfrxPropertyList& list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.Items(i).Editor->GetName();
    return names;
}

TEST(PropertyList, OneObjectListsItsPropertiesByNameWithDefaultEditors)
{
    TOther other;
    TfrxPropertyList list(nullptr);
    list.SetComponent(&other);
    EXPECT_EQ(Names(list), QStringList({"Align", "Caption", "Count", "zone"}));
    EXPECT_NE(dynamic_cast<TfrxEnumProperty*>(list.Items(0).Editor.get()), nullptr);
    EXPECT_NE(dynamic_cast<TfrxStringProperty*>(list.Items(1).Editor.get()), nullptr);

    TSample sample;
    // The same list is filled a second time: the rows of the previous object have to be gone,
    // which the lookups below rely on.
    list.SetComponent(&sample);
    const int styles = int(Names(list).indexOf(QStringLiteral("Styles")));
    // indexOf gives -1 for a missing row, which must not reach Items.
    ASSERT_GE(styles, 0);
    const TfrxPropertyList* members = list.Items(styles).SubProperty.get();
    ASSERT_NE(members, nullptr);
    // A sub-list knows the list it hangs under, and its rows are the elements of the set, one
    // each.
    EXPECT_EQ(members->Parent(), &list);
    EXPECT_EQ(Names(*members), QStringList({"fsBold", "fsItalic", "fsUnderline"}));
    // An empty selection gives no list at all, not an empty one.
    EXPECT_EQ(frxBuildPropertyList({}, nullptr), nullptr);
}

TEST(PropertyList, ASelectionKeepsWhatAllShareAndWritesEveryObject)
{
    TSample sample;
    TOther other;
    // The two objects are of unrelated classes, so a row can survive only by matching in name and
    // type.
    auto list = frxBuildPropertyList({&sample, &other}, nullptr);
    ASSERT_NE(list, nullptr);
    // "Count" differs in type and "zone" is TOther's own: both go.
    EXPECT_EQ(Names(*list), QStringList({"Align", "Caption"}));
    // Rows are sorted, so 0 is "Align" and 1 is "Caption". One write to a row has to reach both
    // objects: baRight is stored as 2 in each.
    list->Items(0).Editor->SetValue(QStringLiteral("baRight"));
    list->Items(1).Editor->SetValue(QStringLiteral("both"));
    EXPECT_EQ(sample.align, 2);
    EXPECT_EQ(other.align, 2);
    EXPECT_EQ(sample.caption, QStringLiteral("both"));
    EXPECT_EQ(other.caption, QStringLiteral("both"));
    EXPECT_EQ(list->Items(0).Editor->TargetCount(), 2);
}

// Sets up two pages so that the choices offered and the names accepted can differ: the list offers
// the bands of the edited band's own page, while a typed name is looked up in the whole report.
TEST(PropertyList, ComponentReferencesOfferTheSamePageAndFindTheWholeReport)
{
    frxDesignerTextsStartup();
    TfrxReport report{nullptr};
    auto* page1 = new TfrxReportPage(&report);
    page1->SetName(QStringLiteral("Page1"));
    auto* page2 = new TfrxReportPage(&report);
    page2->SetName(QStringLiteral("Page2"));
    auto* data = new TfrxMasterData(page1);
    data->SetName(QStringLiteral("MasterData1"));
    auto* near = new TfrxChild(page1);
    near->SetName(QStringLiteral("Child1"));
    auto* self = new TfrxChild(page1);
    self->SetName(QStringLiteral("Child2"));
    auto* far = new TfrxChild(page2);
    far->SetName(QStringLiteral("Child3"));

    TfrxPropertyList list(nullptr);
    list.SetComponent(self);
    const int child = int(Names(list).indexOf(QStringLiteral("Child")));
    ASSERT_GE(child, 0);
    TfrxPropertyEditor& editor = *list.Items(child).Editor;
    ASSERT_NE(dynamic_cast<TfrxComponentProperty*>(&editor), nullptr);
    // A reference to another component is a plain row. Unlike the font further down, it does not
    // open up into the properties of what it points to.
    EXPECT_EQ(list.Items(child).SubProperty, nullptr);
    // Fills Values, which is read in the next check.
    editor.GetValues();
    // Only children of its own page, never itself, and no data band.
    EXPECT_EQ(editor.Values().Text(), QStringLiteral("Child1\r\n"));

    // Child3 is on the other page and was not offered, yet typing it works. Case does not matter,
    // and the text read back is the component's real name.
    editor.SetValue(QStringLiteral("child3"));
    EXPECT_EQ(self->Child(), far);
    EXPECT_EQ(editor.GetValue(), QStringLiteral("Child3"));
    // MasterData1 exists but is not a component this property can hold, and Nobody does not exist.
    // Both are refused, and the reference keeps pointing at Child3.
    EXPECT_THROW(editor.SetValue(QStringLiteral("MasterData1")), platform::Exception);
    EXPECT_THROW(editor.SetValue(QStringLiteral("Nobody")), platform::Exception);
    EXPECT_EQ(self->Child(), far);
    // Empty text is the way to clear a reference; it stores null and reads back as empty.
    editor.SetValue(QString());
    EXPECT_EQ(self->Child(), nullptr);
    EXPECT_EQ(editor.GetValue(), QString());

    // An owned object (the band's font) is a class row with its own properties.
    const int font = int(Names(list).indexOf(QStringLiteral("Font")));
    ASSERT_GE(font, 0);
    EXPECT_EQ(list.Items(font).Editor->GetValue(), QStringLiteral("(TFont)"));
    ASSERT_NE(list.Items(font).SubProperty, nullptr);
    EXPECT_TRUE(Names(*list.Items(font).SubProperty).contains(QStringLiteral("Size")));
}

class TPickRed : public TfrxDesignerPrompts {
public:
    bool ChooseColor(platform::TColor& color) override
    {
        // Notes the colour passed in, then overwrites it whatever the answer is. A caller that
        // ignores a refusal and uses the colour anyway is found out that way.
        offered = color;
        color = platform::clRed;
        return answer;
    }
    platform::TColor offered = 0;
    bool answer = true;
};

// Binds the colour editor to an ordinary integer property of two objects, which shows that it
// works on the number alone and needs no colour type.
TEST(PropertyEditors, ColoursByNameNumberOrDialog)
{
    TSample first;
    TSample second;
    const platform::TPropInfo* count = first.ClassInfo().FindProperty("Count");
    TfrxColorProperty editor(nullptr);
    editor.AddTarget(&first, count);
    editor.AddTarget(&second, count);
    // Red is the lowest byte, so 255, $FF and clRed are the same value and are shown by name. A
    // value without a name is shown in hex, filled up to eight digits.
    const std::pair<const char*, const char*> cases[] = {
        {"clRed", "clRed"}, {"255", "clRed"}, {"$FF", "clRed"}, {"clbtnface", "clBtnFace"}, {"$123456", "$00123456"},
    };
    for (const auto& [typed, shown] : cases) {
        editor.SetValue(QLatin1String(typed));
        EXPECT_EQ(editor.GetValue(), QLatin1String(shown)) << typed;
        EXPECT_EQ(second.count, first.count) << typed;
    }
    // The refused text leaves the last case's $123456 in place, and the dialog checks below start
    // from it.
    EXPECT_THROW(editor.SetValue(QStringLiteral("reddish")), platform::EConvertError);
    editor.GetValues();
    EXPECT_EQ(editor.Values().Count(), 52);
    EXPECT_EQ(editor.Values().Strings(0), QStringLiteral("clBlack"));

    TPickRed prompts;
    // The prompt object is local, so it has to be unset at the end of the test. An ASSERT placed
    // in between would leave the function early and the pointer behind.
    frxSetDesignerPrompts(&prompts);
    prompts.answer = false;
    // The prompt has already set the colour to red, but the answer was no: the editor returns
    // false and the old colour stays.
    EXPECT_FALSE(editor.Edit());
    EXPECT_EQ(prompts.offered, 0x123456);
    EXPECT_EQ(first.count, 0x123456);
    prompts.answer = true;
    EXPECT_TRUE(editor.Edit());
    // A confirmed colour goes to every target, not just the first one, whose colour was offered.
    EXPECT_EQ(second.count, platform::clRed);
    frxSetDesignerPrompts(nullptr);
}

} // namespace
} // namespace vizadivive

namespace vizadivive {
namespace {

// A component publishing one property of each type the standard
// registrations name, so the real registry picks every editor.
class TGadget : public platform::TComponent {
public:
    KELVORA_CLASS(TGadget)
    using TComponent::TComponent;
    platform::TColor color = 0;
    // Mutable because the const getter Font returns a pointer through which the font can be
    // changed.
    mutable platform::TFont font;
    int cursor = 0;
    int hotkey = 0;
    int result = 0;
    double when = 0;
    double day = 0;
    double hour = 0;
    int count = 0;
    platform::TColor Color() const { return color; }
    void SetColor(platform::TColor v) { color = v; }
    platform::TFont* Font() const { return &font; }
    // Copies the contents into the object's own font instead of taking over the pointer, so two
    // gadgets given the same font stay independent.
    void SetFont(const platform::TFont* v) { font.Assign(v); }
    // A font property that holds none.
    platform::TFont* Spare() const { return nullptr; }
    int Cursor() const { return cursor; }
    void SetCursor(int v) { cursor = v; }
    int HotKey() const { return hotkey; }
    void SetHotKey(int v) { hotkey = v; }
    int Result() const { return result; }
    void SetResult(int v) { result = v; }
    double When() const { return when; }
    void SetWhen(double v) { when = v; }
    double Day() const { return day; }
    void SetDay(double v) { day = v; }
    double Hour() const { return hour; }
    void SetHour(double v) { hour = v; }
    int Count() const { return count; }
    void SetCount(int v) { count = v; }
};

const platform::TClassInfo& TGadget::StaticClassInfo()
{
    using P = platform::TPropBuilder<TGadget>;
    // The type infos come from the platform and not from this document's own helpers, since the
    // registrations select editors by these types. "Name" and "Tag" are not listed; they come from
    // the base class.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        "TGadget", TComponent::StaticClassInfo(),
        {
            P::Ordinal("Color", platform::TypeInfoTColor(), &TGadget::Color, &TGadget::SetColor),
            P::Object("Font", &TGadget::Font, &TGadget::SetFont),
            P::Object("Spare", &TGadget::Spare),
            P::Ordinal("Cursor", platform::TypeInfoTCursor(), &TGadget::Cursor, &TGadget::SetCursor),
            P::Ordinal("HotKey", platform::TypeInfoTShortCut(), &TGadget::HotKey, &TGadget::SetHotKey),
            P::Ordinal("ModalResult", platform::TypeInfoTModalResult(), &TGadget::Result, &TGadget::SetResult),
            P::Float("When", &TGadget::When, &TGadget::SetWhen, platform::TypeInfoTDateTime()),
            P::Float("Day", &TGadget::Day, &TGadget::SetDay, platform::TypeInfoTDate()),
            P::Float("Hour", &TGadget::Hour, &TGadget::SetHour, platform::TypeInfoTTime()),
            P::Integer("Count", &TGadget::Count, &TGadget::SetCount),
        });
    return info;
}

// A descendant whose "Count" is a Cardinal: the same kind under another type name.
class TGadgetChild : public TGadget {
public:
    KELVORA_CLASS(TGadgetChild)
    using TGadget::TGadget;
    // Published as "Total" beside the inherited integer "Count", which this class leaves as it is.
    unsigned total = 0;
    unsigned Total() const { return total; }
    void SetTotal(unsigned v) { total = v; }
};

const platform::TClassInfo& TGadgetChild::StaticClassInfo()
{
    using P = platform::TPropBuilder<TGadgetChild>;
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain("TGadgetChild", TGadget::StaticClassInfo(),
                                    {P::Ordinal("Total", platform::TypeInfoCardinal(), &TGadgetChild::Total,
                                                &TGadgetChild::SetTotal)});
    return info;
}

// Hidden properties are hidden for good in a process, so they get classes of their own.
class TGadgetGrandChild : public TGadgetChild {
public:
    KELVORA_CLASS(TGadgetGrandChild)
    using TGadgetChild::TGadgetChild;
};

const platform::TClassInfo& TGadgetGrandChild::StaticClassInfo()
{
    // Adds no properties: what the list shows for it comes from the classes above, and so does
    // what has been hidden there.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain("TGadgetGrandChild", TGadgetChild::StaticClassInfo(), {});
    return info;
}

// A class with a "Count" of the same kind as TGadget's but another type name.
class TCounter : public platform::TComponent {
public:
    KELVORA_CLASS(TCounter)
    using TComponent::TComponent;
    // Unsigned and published as a Cardinal, while the cursor below has the same type as in
    // TGadget. Together they give a selection one row to drop and one to keep.
    unsigned count = 0;
    int cursor = 0;
    unsigned Count() const { return count; }
    void SetCount(unsigned v) { count = v; }
    int Cursor() const { return cursor; }
    void SetCursor(int v) { cursor = v; }
};

const platform::TClassInfo& TCounter::StaticClassInfo()
{
    using P = platform::TPropBuilder<TCounter>;
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain("TCounter", TComponent::StaticClassInfo(),
                                    {
                                        P::Ordinal("Count", platform::TypeInfoCardinal(), &TCounter::Count,
                                                   &TCounter::SetCount),
                                        P::Ordinal("Cursor", platform::TypeInfoTCursor(), &TCounter::Cursor,
                                                   &TCounter::SetCursor),
                                    });
    return info;
}

// Finds a row by a dotted path such as "Font.Size": each name is looked up in the current list,
// then the search goes on in that row's sub-list. Names must match in case. The result is null
// when a name is missing or a row on the way has no sub-list. The pointer refers into the list, so
// it must not be kept once the list is filled again.
TfrxPropertyItem* Row(TfrxPropertyList& list, const QString& path)
{
    TfrxPropertyList* current = &list;
    TfrxPropertyItem* found = nullptr;
    for (const QString& name : path.split(QLatin1Char('.'))) {
        found = nullptr;
        // The test of current covers a path that goes on below a row without a sub-list; the loop
        // is then skipped and the name counts as not found.
        for (int i = 0; current && i < current->Count(); ++i)
            if (current->Items(i).Editor->GetName() == name)
                found = &current->Items(i);
        if (!found)
            return nullptr;
        current = found->SubProperty.get();
    }
    return found;
}

TEST(StandardPropertyEditors, TheRegistrationsChooseTheEditorByTypeClassAndName)
{
    // Has to come before SetComponent, which creates the editors from what is registered.
    frxRegisterStandardPropertyEditors();
    TGadget gadget(nullptr);
    TfrxPropertyList list(nullptr);
    list.SetComponent(&gadget);
    // Covers properties of the class itself, inherited ones such as "Name" and "Tag", and those of
    // the nested font. "Color" and "Font.Color" have to get the same editor although they belong
    // to different classes.
    const std::pair<const char*, const std::type_info&> rows[] = {
        {"Name", typeid(TfrxNameProperty)},
        {"Tag", typeid(TfrxIntegerProperty)},
        {"Color", typeid(TfrxColorProperty)},
        {"Font", typeid(TfrxFontProperty)},
        {"Font.Name", typeid(TfrxFontNameProperty)},
        {"Font.Charset", typeid(TfrxFontCharsetProperty)},
        {"Font.Color", typeid(TfrxColorProperty)},
        {"Font.Style", typeid(TfrxSetProperty)},
        {"Cursor", typeid(TfrxCursorProperty)},
        {"HotKey", typeid(TfrxShortCutProperty)},
        {"ModalResult", typeid(TfrxModalResultProperty)},
        {"When", typeid(TfrxDateTimeProperty)},
        {"Day", typeid(TfrxDateProperty)},
        {"Hour", typeid(TfrxTimeProperty)},
    };
    for (const auto& [path, type] : rows) {
        const TfrxPropertyItem* item = Row(list, QLatin1String(path));
        ASSERT_NE(item, nullptr) << path;
        // Compares the exact class of the editor; a dynamic_cast would also accept a class derived
        // from the expected one.
        EXPECT_EQ(typeid(*item->Editor), type) << path;
    }
    // An object property holding none is listed without properties below it.
    const TfrxPropertyItem* spare = Row(list, QStringLiteral("Spare"));
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->SubProperty, nullptr);
    // The counterpart to the check above: a font that is there does get its rows.
    EXPECT_NE(Row(list, QStringLiteral("Font"))->SubProperty, nullptr);
}

TEST(StandardPropertyEditors, TypedTextIsStoredAndShown)
{
    frxDesignerTextsStartup();
    frxRegisterStandardPropertyEditors();
    struct Case {
        const char* path;
        const char* typed;
        Outcome outcome;
        const char* shown;
    };
    // Texts are matched without regard to case and shown in one fixed spelling, so "ctrl+shift+f1"
    // becomes "Shift+Ctrl+F1". Numbers are accepted for character sets and cursors and shown by
    // name if they have one: 255 is OEM_CHARSET and -14 is crHSplit, while 3 and 150 stay numbers.
    // An unknown shortcut is an invalid value; an unknown character set or cursor is a conversion
    // error.
    const Case cases[] = {
        {"Font.Charset", "gb2312_charset", Outcome::Stored, "GB2312_CHARSET"},
        {"Font.Charset", "255", Outcome::Stored, "OEM_CHARSET"},
        {"Font.Charset", "3", Outcome::Stored, "3"},
        {"Font.Charset", "CHINESE", Outcome::ConversionError, "DEFAULT_CHARSET"},
        {"HotKey", "ctrl+shift+f1", Outcome::Stored, "Shift+Ctrl+F1"},
        {"HotKey", "Alt+BkSp", Outcome::Stored, "Alt+BkSp"},
        {"HotKey", "(none)", Outcome::Stored, "(None)"},
        {"HotKey", "", Outcome::Stored, "(None)"},
        {"HotKey", "Ctrl+Enterprise", Outcome::InvalidValue, "(None)"},
        {"Cursor", "crhandpoint", Outcome::Stored, "crHandPoint"},
        {"Cursor", "-14", Outcome::Stored, "crHSplit"},
        {"Cursor", "150", Outcome::Stored, "150"},
        {"Cursor", "pointer", Outcome::ConversionError, "crDefault"},
        {"Color", "clRed", Outcome::Stored, "clRed"},
        {"Font.Name", "Courier New", Outcome::Stored, "Courier New"},
        {"Day", "", Outcome::Stored, ""},
        {"Day", "2002/11/28", Outcome::Stored, "2002/11/28"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " <- \"" + c.typed + "\"");
        // Declared before the list, so it is destroyed after it and the editors do not outlive the
        // object they write to.
        TGadget gadget(nullptr);
        TfrxPropertyList list(nullptr);
        list.SetComponent(&gadget);
        TfrxPropertyItem* item = Row(list, QLatin1String(c.path));
        ASSERT_NE(item, nullptr);
        TfrxPropertyEditor& editor = *item->Editor;
        switch (c.outcome) {
        case Outcome::Stored: editor.SetValue(QString::fromUtf8(c.typed)); break;
        case Outcome::ConversionError:
            EXPECT_THROW(editor.SetValue(QString::fromUtf8(c.typed)), platform::EConvertError);
            break;
        case Outcome::InvalidValue:
            try {
                editor.SetValue(QString::fromUtf8(c.typed));
                ADD_FAILURE() << "no exception";
            } catch (const platform::Exception& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("无效属性值"));
            }
            break;
        }
        EXPECT_EQ(editor.GetValue(), QString::fromUtf8(c.shown));
    }
}

TEST(StandardPropertyEditors, ChoicesOfShortcutsCharsetsAndCursors)
{
    frxRegisterStandardPropertyEditors();
    TGadget gadget(nullptr);
    TfrxPropertyList list(nullptr);
    list.SetComponent(&gadget);
    struct Case {
        const char* path;
        int count;
        const char* first;
        const char* last;
    };
    // Shortcuts keep their menu order; character sets and cursors are sorted.
    const Case cases[] = {
        {"HotKey", 109, "(None)", "Shift+Alt+BkSp"},
        {"Font.Charset", 19, "ANSI_CHARSET", "VIETNAMESE_CHARSET"},
        {"Cursor", 22, "crAppStart", "crVSplit"},
    };
    for (const Case& c : cases) {
        TfrxPropertyEditor& editor = *Row(list, QLatin1String(c.path))->Editor;
        editor.GetValues();
        // Stops the test on a wrong count, because the last entry is read at count - 1.
        ASSERT_EQ(editor.Values().Count(), c.count) << c.path;
        EXPECT_EQ(editor.Values().Strings(0), QLatin1String(c.first)) << c.path;
        EXPECT_EQ(editor.Values().Strings(c.count - 1), QLatin1String(c.last)) << c.path;
    }
    // Row returns the same editor that the loop used, so its values are still filled in.
    TfrxPropertyEditor& hotkey = *Row(list, QStringLiteral("HotKey"))->Editor;
    EXPECT_EQ(hotkey.Values().Strings(1), QStringLiteral("Ctrl+A"));
    EXPECT_EQ(hotkey.Values().Strings(53), QStringLiteral("F1"));
    EXPECT_EQ(hotkey.Values().Strings(101), QStringLiteral("Ins"));
    // A double-click steps a shortcut from "(None)" to the first one.
    EXPECT_TRUE(hotkey.Edit());
    // The step went from entry 0 to entry 1, and the key stored in the object is the one shown as
    // "Ctrl+A".
    EXPECT_EQ(gadget.hotkey, platform::ShortCut('A', platform::scCtrl));
}

class FontPrompts : public platform::TPromptService {
public:
    bool ExecuteFontDialog(platform::TFontDialog& dialog) override
    {
        // The offered name has to be noted first, as the lines below put another font into the
        // dialog. They do so even when the dialog is about to be cancelled, which shows whether
        // the editor copies the font only after a yes.
        offered = dialog.Font()->Name();
        device = dialog.Device();
        dialog.Font()->SetName(QStringLiteral("Courier New"));
        dialog.Font()->SetSize(14);
        return confirm;
    }
    QString offered;
    platform::TFontDialogDevice device = platform::fdScreen;
    bool confirm = true;
};

TEST(StandardPropertyEditors, TheFontDialogWritesItsFontIntoEveryObject)
{
    frxRegisterStandardPropertyEditors();
    TGadget first(nullptr);
    TGadget second(nullptr);
    first.font.SetName(QStringLiteral("Tahoma"));
    // The second gadget keeps its default font, so the "Tahoma" offered later can only come from
    // the first object.
    auto list = frxBuildPropertyList({&first, &second}, nullptr);
    TfrxPropertyItem* font = Row(*list, QStringLiteral("Font"));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->Editor->GetAttributes() & paDialog);

    auto fake = std::make_unique<FontPrompts>();
    // The service takes ownership of the fake; this plain pointer remains to steer it and to read
    // what it recorded. It must not be used after the previous service has been put back.
    FontPrompts* prompts = fake.get();
    auto previous = platform::SetPromptService(std::move(fake));
    prompts->confirm = false;
    EXPECT_FALSE(font->Editor->Edit());
    EXPECT_EQ(prompts->offered, QStringLiteral("Tahoma"));
    EXPECT_EQ(prompts->device, platform::fdBoth);
    // The dialog's font had already been changed to Courier New when it was cancelled, and none of
    // that may reach the object.
    EXPECT_EQ(first.font.Name(), QStringLiteral("Tahoma"));
    prompts->confirm = true;
    EXPECT_TRUE(font->Editor->Edit());
    platform::SetPromptService(std::move(previous));
    // Both name and size were changed in the dialog, so the whole font has to arrive in each
    // object.
    for (const TGadget* g : {&first, &second}) {
        EXPECT_EQ(g->font.Name(), QStringLiteral("Courier New"));
        EXPECT_EQ(g->font.Size(), 14);
    }
}

TEST(StandardPropertyEditors, HiddenPropertiesLeaveTheClassAndItsDescendants)
{
    frxRegisterStandardPropertyEditors();
    // Several names are given in one text, separated by semicolons. The call names TGadgetChild,
    // so it covers that class and the one derived from it but not its base, TGadget.
    frxHideProperties(TGadgetChild::StaticClassInfo(), QStringLiteral("Tag;Hour"));
    TGadget gadget(nullptr);
    TGadgetChild child(nullptr);
    TGadgetGrandChild grandChild(nullptr);
    TfrxPropertyList list(nullptr);
    for (platform::TComponent* object : std::initializer_list<platform::TComponent*>{&child, &grandChild}) {
        list.SetComponent(object);
        EXPECT_EQ(Row(list, QStringLiteral("Tag")), nullptr) << object->ClassName().toStdString();
        EXPECT_EQ(Row(list, QStringLiteral("Hour")), nullptr) << object->ClassName().toStdString();
        // "Day" was not named and serves as a control: without it, a list that came out empty
        // would pass the two checks above.
        EXPECT_NE(Row(list, QStringLiteral("Day")), nullptr) << object->ClassName().toStdString();
    }
    list.SetComponent(&gadget);
    EXPECT_NE(Row(list, QStringLiteral("Tag")), nullptr);

    // A later registration naming the property for the descendant brings it back there only.
    frxPropertyEditors().Register(
        nullptr, &TGadgetGrandChild::StaticClassInfo(), QStringLiteral("tag"),
        +[](TfrxCustomDesigner* d) -> std::unique_ptr<TfrxPropertyEditor> {
            // The function captures nothing, and the plus sign in front turns it into a plain
            // function pointer. The name is registered as "tag" and still applies to the property
            // "Tag".
            return std::make_unique<TfrxIntegerProperty>(d);
        });
    list.SetComponent(&grandChild);
    EXPECT_NE(Row(list, QStringLiteral("Tag")), nullptr);
    // The exception must not spread upwards: for the class on which it was hidden, the property
    // stays hidden.
    list.SetComponent(&child);
    EXPECT_EQ(Row(list, QStringLiteral("Tag")), nullptr);
}

TEST(StandardPropertyEditors, ASelectionDropsPropertiesWhoseTypeNamesDifferWithinOneKind)
{
    frxRegisterStandardPropertyEditors();
    TGadget gadget(nullptr);
    TCounter counter(nullptr);
    auto list = frxBuildPropertyList({&gadget, &counter}, nullptr);
    ASSERT_NE(list, nullptr);
    // "Count" is an Integer on one and a Cardinal on the other; "Name" is
    // never shared; "Cursor" and "Tag" are.
    EXPECT_EQ(Names(*list), QStringList({"Cursor", "Tag"}));
    // Rows are sorted, so the first one is "Cursor". The name is turned into its number once and
    // stored in objects of two different classes.
    list->Items(0).Editor->SetValue(QStringLiteral("crHelp"));
    EXPECT_EQ(gadget.cursor, platform::crHelp);
    EXPECT_EQ(counter.cursor, platform::crHelp);
}

TEST(StandardPropertyEditors, ColourCellsAndListItemsDrawASwatch)
{
    frxRegisterStandardPropertyEditors();
    TGadget gadget(nullptr);
    gadget.color = platform::clRed;
    TfrxPropertyList list(nullptr);
    list.SetComponent(&gadget);
    TfrxPropertyEditor& editor = *Row(list, QStringLiteral("Color"))->Editor;
    editor.SetItemHeight(17);
    // The extra width for the swatch is two more than the item height set above: 17 + 2 = 19.
    EXPECT_EQ(editor.GetExtraLBSize(), 19);
    // Fills the choices, without which the search for "clBlue" below would find nothing.
    editor.GetValues();

    QImage image(120, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&image);
    canvas.Brush()->SetColor(platform::clWhite);
    editor.OnDrawItem(canvas, platform::Rect(0, 0, 120, 17));
    // Drop-down item of "clBlue" (sorted list index) under the cell.
    const int blue = editor.Values().IndexOf(QStringLiteral("clBlue"));
    ASSERT_GE(blue, 0);
    // Set again so that the second drawing starts from a white brush, whatever colour the first
    // one left in it.
    canvas.Brush()->SetColor(platform::clWhite);
    editor.OnDrawLBItem(canvas, blue, platform::Rect(0, 20, 120, 37));
    canvas.ReleaseDevice();
    // Cell swatch from (0, 1) to (12, 13): grey outline, red inside.
    EXPECT_EQ(image.pixel(0, 1), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(5, 6), qRgb(255, 0, 0));
    // The right edge does not belong to the swatch: column 12 already shows the white background.
    EXPECT_EQ(image.pixel(12, 6), qRgb(255, 255, 255));
    // Item swatch from (2, 22) to (15, 35).
    EXPECT_EQ(image.pixel(2, 22), qRgb(128, 128, 128));
    // The item is drawn from its own list entry: it is blue although the object's colour is red.
    EXPECT_EQ(image.pixel(8, 28), qRgb(0, 0, 255));
}

} // namespace
} // namespace vizadivive

namespace vizadivive {
namespace {

// What a property gets with every table the program enters at start-up.
TEST(StandardPropertyEditors, WithTheProgramsTablesEachPropertyGetsItsEditor)
{
    // Does the registrations that the cases below depend on, so no single register call is needed
    // here.
    designertest::StartStandardEditors();
    TfrxReport report{nullptr};
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    auto* memo = new TfrxMemoView(band);
    memo->SetName(QStringLiteral("Memo1"));
    struct Case {
        platform::TObject* object;
        const char* path;
        const std::type_info* editor; // none: the property is hidden
    };
    const Case cases[] = {
        // Positions by class and name, whatever their type.
        {memo, "Left", &typeid(TfrxLocSizeXProperty)},
        {memo, "Top", &typeid(TfrxLocSizeYProperty)},
        {page, "PaperWidth", &typeid(TfrxPaperXProperty)},
        // The type-and-name registration of names…
        {memo, "Name", &typeid(TfrxNameProperty)},
        // …loses to the report's hidden "Name", registered later.
        {&report, "Name", nullptr},
        {band, "Vertical", nullptr},
        {memo, "Font", &typeid(TfrxFontProperty)},
        {memo, "Font.Name", &typeid(TfrxFontNameProperty)},
        {memo, "Font.Height", nullptr},
        {memo, "Color", &typeid(TfrxColorProperty)},
        {memo, "WordWrap", &typeid(TfrxBooleanProperty)},
        {memo, "Frame", &typeid(TfrxFrameProperty)},
        // Script events by the name of their type, though no item names it.
        {memo, "OnBeforePrint", &typeid(TfrxEventProperty)},
    };
    for (const Case& r : cases) {
        // A new list for each case, as the objects are of different classes and have different
        // rows.
        TfrxPropertyList list(nullptr);
        list.SetComponent(r.object);
        const TfrxPropertyItem* item = Row(list, QLatin1String(r.path));
        // A hidden property has no row at all, so null is the wanted result and there is no editor
        // to compare.
        if (!r.editor) {
            EXPECT_EQ(item, nullptr) << r.path;
            continue;
        }
        ASSERT_NE(item, nullptr) << r.path;
        EXPECT_EQ(typeid(*item->Editor), *r.editor) << r.path;
    }
}


// Every row of a list and of its sub-lists: what the inspector shows, and
// how many objects a value typed into the row reaches.
QStringList Rows(const TfrxPropertyList& list, const QString& prefix = {})
{
    QStringList rows;
    for (int i = 0; i < list.Count(); ++i) {
        const TfrxPropertyItem& item = list.Items(i);
        const QString name = prefix + item.Editor->GetName();
        // Gives texts such as "Font.Size=17 x400": the path, the shown value and the number of
        // objects behind the row. Comparing two lists of these compares names, order, values and
        // targets in one go.
        rows << QStringLiteral("%1=%2 x%3").arg(name, item.Editor->GetValue()).arg(item.Editor->TargetCount());
        if (item.SubProperty)
            rows += Rows(*item.SubProperty, name + QLatin1Char('.'));
    }
    return rows;
}

// The selection's list made object against object, every object with a
// list of its own: what the inspector must show however it gets there.
std::unique_ptr<TfrxPropertyList> ObjectByObject(const std::vector<platform::TObject*>& objects)
{
    // Starts from the first object, so the selection must not be empty.
    auto list = std::make_unique<TfrxPropertyList>(nullptr);
    list->SetComponent(objects.front());
    for (size_t i = 1; i < objects.size(); ++i) {
        TfrxPropertyList other(nullptr);
        other.SetComponent(objects[i]);
        // Each of the two lists first drops the rows that the other lacks, so Merge meets two
        // lists with the same rows and can add the targets of one to the other. The second list
        // ends with the round, and the result must not depend on it afterwards.
        list->Reduce(other);
        other.Reduce(*list);
        list->Merge(other);
    }
    return list;
}

TEST(StandardPropertyEditors, ALargeMixedSelectionSharesWhatEveryObjectHas)
{
    designertest::StartStandardEditors();
    TfrxReport report{nullptr};
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    int made = 0;
    // The counter gives every memo of the test its own name, also across the cases, which are all
    // created in the same report.
    const auto memo = [&](TfrxFillType fill) {
        auto* m = new TfrxMemoView(band);
        m->SetName(QStringLiteral("Memo%1").arg(++made));
        m->SetFillType(fill);
        return m;
    };
    // Makes every n-th memo a gradient one: with 7 these are memos 6, 13, 20 and so on, 57 of 400.
    // With 1000, more than the count, there is none.
    const auto memos = [&](int count, int gradientEvery) {
        std::vector<platform::TObject*> objects;
        for (int i = 0; i < count; ++i)
            objects.push_back(memo(i % gradientEvery == gradientEvery - 1 ? TfrxFillType::ftGradient
                                                                             : TfrxFillType::ftBrush));
        return objects;
    };
    // Takes the first list by value, so it can be extended and returned without changing the
    // caller's.
    const auto join = [](std::vector<platform::TObject*> a, const std::vector<platform::TObject*>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto* picture = new TfrxPictureView(band);
    picture->SetName(QStringLiteral("Picture1"));
    auto* line = new TfrxLineView(band);
    line->SetName(QStringLiteral("Line1"));
    struct Case {
        const char* name;
        std::vector<platform::TObject*> objects;
        const char* row; // typed into
        const char* typed;
    };
    // The odd object stands at different places: at index 300 of 601, in front of 300 memos, or at
    // index 50 of 251. The rows typed into are ones that all objects of the case have, including
    // those of other classes.
    const Case cases[] = {
        {"memos of one fill", memos(400, 1000), "Font.Size", "17"},
        // A fill of another class drops the fill, not its neighbours' rows.
        {"memos, every seventh with a gradient", memos(400, 7), "Font.Size", "17"},
        {"a picture late among memos", join(join(memos(300, 5), {picture}), memos(300, 5)), "Frame.Width", "3"},
        {"a line first, then memos", join({line}, memos(300, 3)), "Frame.Width", "3"},
        {"the band among memos", join(join(memos(50, 4), {band}), memos(200, 4)), "Font.Size", "17"},
    };
    for (const Case& c : cases) {
        const auto list = frxBuildPropertyList(c.objects, nullptr);
        ASSERT_NE(list, nullptr) << c.name;
        // The list built for the whole selection has to equal the one made step by step, row for
        // row, including the number of targets.
        EXPECT_EQ(Rows(*list), Rows(*ObjectByObject(c.objects))) << c.name;
        // A typed value reaches every object, sub-objects too.
        TfrxPropertyItem* row = Row(*list, QLatin1String(c.row));
        ASSERT_NE(row, nullptr) << c.name;
        row->Editor->SetValue(QLatin1String(c.typed));
        for (platform::TObject* object : c.objects) {
            // Reads each object back through a list of its own, so the check does not rely on the
            // selection's list that did the writing.
            TfrxPropertyList one(nullptr);
            one.SetComponent(object);
            EXPECT_EQ(Row(one, QLatin1String(c.row))->Editor->GetValue(), QLatin1String(c.typed)) << c.name;
        }
    }
    // An empty place in the selection shares nothing, as before.
    std::vector<platform::TObject*> gap = memos(3, 1000);
    // The selection is now two memos, the gap, a third memo and, after the next line, a fourth:
    // there are objects on both sides of the null.
    gap.insert(gap.begin() + 2, nullptr);
    gap.push_back(memo(TfrxFillType::ftBrush));
    const auto none = frxBuildPropertyList(gap, nullptr);
    // A list is returned but has no rows, unlike an empty selection, for which there is no list.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(Rows(*none), QStringList());
}

} // namespace
} // namespace vizadivive
