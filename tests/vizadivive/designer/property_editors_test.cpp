#include "vizadivive/designer/property_editors.h"

#include "platform/exceptions.h"
#include "platform/typeinfo.h"
#include "vizadivive/designer/designer_prompts.h"
#include "vizadivive/designer/designer_texts.h"
#include "vizadivive/model/bands.h"
#include "vizadivive/model/pages.h"
#include "vizadivive/model/report.h"

#include <gtest/gtest.h>
#include <functional>

namespace vizadivive {
namespace {

using platform::TTypeInfo;

const TTypeInfo& AlignType()
{
    static const TTypeInfo type = TTypeInfo::Enumeration(
        QStringLiteral("TAlignSample"), {QStringLiteral("baLeft"), QStringLiteral("baCenter"), QStringLiteral("baRight")});
    return type;
}

const TTypeInfo& StylesType()
{
    static const TTypeInfo element = TTypeInfo::Enumeration(
        QStringLiteral("TStyleSample"), {QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline")});
    static const TTypeInfo type = TTypeInfo::Set(QStringLiteral("TStylesSample"), element);
    return type;
}

const TTypeInfo& ModalResultType()
{
    static const TTypeInfo type = TTypeInfo::Ordinal(QStringLiteral("TModalResult"));
    return type;
}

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
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        "TSample", TPersistent::StaticClassInfo(),
        {
            P::Integer("Count", &TSample::Count, &TSample::SetCount),
            P::Float("Ratio", &TSample::Ratio, &TSample::SetRatio),
            P::Char("Mark", &TSample::Mark, &TSample::SetMark),
            P::String("Caption", &TSample::Caption, &TSample::SetCaption),
            P::Enum("Align", AlignType(), &TSample::Align, &TSample::SetAlign),
            P::Set("Styles", StylesType(), &TSample::Styles, &TSample::SetStyles),
            P::Ordinal("ModalResult", ModalResultType(), &TSample::Result, &TSample::SetResult),
            P::Float("When", &TSample::When, &TSample::SetWhen, platform::TypeInfoTDateTime()),
            P::Float("Day", &TSample::Day, &TSample::SetDay, DateType()),
            P::Float("Hour", &TSample::Hour, &TSample::SetHour, TimeType()),
        });
    return info;
}

enum class Outcome { Stored, InvalidValue, ConversionError };

struct EditorCase {
    const char* property;
    std::function<std::unique_ptr<TfrxPropertyEditor>()> make;
    const char* typed;
    Outcome outcome;
    const char* shown; // the text read back after the write
};

template <class E>
std::function<std::unique_ptr<TfrxPropertyEditor>()> Make()
{
    return [] { return std::make_unique<E>(nullptr); };
}

TEST(PropertyEditors, TypedTextIsStoredAndShown)
{
    frxDesignerTextsStartup();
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
        SCOPED_TRACE(std::string(c.property) + " <- \"" + c.typed + "\"");
        TSample sample;
        auto editor = c.make();
        editor->AddTarget(&sample, sample.ClassInfo().FindProperty(c.property));
        switch (c.outcome) {
        case Outcome::Stored:
            editor->SetValue(QString::fromUtf8(c.typed));
            break;
        case Outcome::ConversionError:
            EXPECT_THROW(editor->SetValue(QString::fromUtf8(c.typed)), platform::EConvertError);
            break;
        case Outcome::InvalidValue:
            try {
                editor->SetValue(QString::fromUtf8(c.typed));
                ADD_FAILURE() << "no exception";
            } catch (const platform::Exception& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("无效属性值"));
            }
            break;
        }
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
    EXPECT_EQ(set.GetAttributes(), unsigned(paMultiSelect | paSubProperties | paReadOnly));

    TfrxSetElementProperty italic(nullptr);
    italic.AddTarget(&sample, styles);
    italic.SetElement(1);
    EXPECT_EQ(italic.GetName(), QStringLiteral("fsItalic"));
    italic.SetValue(QStringLiteral("true"));
    EXPECT_EQ(italic.GetValue(), QStringLiteral("True"));
    sample.styles |= 4;
    EXPECT_EQ(set.GetValue(), QStringLiteral("[fsItalic,fsUnderline]"));
    italic.SetValue(QStringLiteral("FALSE"));
    EXPECT_EQ(sample.styles, 4);
    EXPECT_THROW(italic.SetValue(QStringLiteral("yes")), platform::Exception);
    EXPECT_EQ(sample.styles, 4);
}

TEST(PropertyEditors, DoubleClickStepsThroughTheChoicesAndWritesEveryObject)
{
    TSample first;
    TSample second;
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
    QString Zone() const { return {}; }
};

const platform::TClassInfo& TOther::StaticClassInfo()
{
    using P = platform::TPropBuilder<TOther>;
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
    list.SetComponent(&sample);
    const int styles = int(Names(list).indexOf(QStringLiteral("Styles")));
    ASSERT_GE(styles, 0);
    const TfrxPropertyList* members = list.Items(styles).SubProperty.get();
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->Parent(), &list);
    EXPECT_EQ(Names(*members), QStringList({"fsBold", "fsItalic", "fsUnderline"}));
    EXPECT_EQ(frxBuildPropertyList({}, nullptr), nullptr);
}

TEST(PropertyList, ASelectionKeepsWhatAllShareAndWritesEveryObject)
{
    TSample sample;
    TOther other;
    auto list = frxBuildPropertyList({&sample, &other}, nullptr);
    ASSERT_NE(list, nullptr);
    // "Count" differs in type and "zone" is TOther's own: both go.
    EXPECT_EQ(Names(*list), QStringList({"Align", "Caption"}));
    list->Items(0).Editor->SetValue(QStringLiteral("baRight"));
    list->Items(1).Editor->SetValue(QStringLiteral("both"));
    EXPECT_EQ(sample.align, 2);
    EXPECT_EQ(other.align, 2);
    EXPECT_EQ(sample.caption, QStringLiteral("both"));
    EXPECT_EQ(other.caption, QStringLiteral("both"));
    EXPECT_EQ(list->Items(0).Editor->TargetCount(), 2);
}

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
    EXPECT_EQ(list.Items(child).SubProperty, nullptr);
    editor.GetValues();
    // Only children of its own page, never itself, and no data band.
    EXPECT_EQ(editor.Values().Text(), QStringLiteral("Child1\r\n"));

    editor.SetValue(QStringLiteral("child3"));
    EXPECT_EQ(self->Child(), far);
    EXPECT_EQ(editor.GetValue(), QStringLiteral("Child3"));
    EXPECT_THROW(editor.SetValue(QStringLiteral("MasterData1")), platform::Exception);
    EXPECT_THROW(editor.SetValue(QStringLiteral("Nobody")), platform::Exception);
    EXPECT_EQ(self->Child(), far);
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
        offered = color;
        color = platform::clRed;
        return answer;
    }
    platform::TColor offered = 0;
    bool answer = true;
};

TEST(PropertyEditors, ColoursByNameNumberOrDialog)
{
    TSample first;
    TSample second;
    const platform::TPropInfo* count = first.ClassInfo().FindProperty("Count");
    TfrxColorProperty editor(nullptr);
    editor.AddTarget(&first, count);
    editor.AddTarget(&second, count);
    const std::pair<const char*, const char*> cases[] = {
        {"clRed", "clRed"}, {"255", "clRed"}, {"$FF", "clRed"}, {"clbtnface", "clBtnFace"}, {"$123456", "$00123456"},
    };
    for (const auto& [typed, shown] : cases) {
        editor.SetValue(QLatin1String(typed));
        EXPECT_EQ(editor.GetValue(), QLatin1String(shown)) << typed;
        EXPECT_EQ(second.count, first.count) << typed;
    }
    EXPECT_THROW(editor.SetValue(QStringLiteral("reddish")), platform::EConvertError);
    editor.GetValues();
    EXPECT_EQ(editor.Values().Count(), 52);
    EXPECT_EQ(editor.Values().Strings(0), QStringLiteral("clBlack"));

    TPickRed prompts;
    frxSetDesignerPrompts(&prompts);
    prompts.answer = false;
    EXPECT_FALSE(editor.Edit());
    EXPECT_EQ(prompts.offered, 0x123456);
    EXPECT_EQ(first.count, 0x123456);
    prompts.answer = true;
    EXPECT_TRUE(editor.Edit());
    EXPECT_EQ(second.count, platform::clRed);
    frxSetDesignerPrompts(nullptr);
}

} // namespace
} // namespace vizadivive
