/*
 * Exercises access to objects by name: properties reached by text paths, named variables and their
 * stream form, and event procedures bound to objects. TTestView publishes one property of each
 * kind through its class information, and GetPropValue and SetPropValue work from that table.
 * TRMVariables keeps named values in order and also serves as each object's own store of event
 * bindings, while TRMEventPropVars holds the same bindings for the whole report. The last test
 * covers the global dataset list.
 */
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/object_streaming.h"
#include "zivurozuzidev/core/model/persistent.h"

#include "platform/graphics/font.h"

#include <QDir>
#include <QFile>

#include "expect_raises.h"
#include "hex_fixture.h"

#include <gtest/gtest.h>
#include <memory>

using namespace zivurozuzidev;
using platform::Variant;
using testsupport::ExpectRaises;

namespace {

enum class TAlign { alLeft, alCenter, alRight };

// The local static gives one description with a lasting address, which the set type and the
// property table both refer to.
const platform::TTypeInfo& TypeInfoTAlign()
{
    static const platform::TTypeInfo t = platform::TTypeInfo::Enumeration("TAlign", {"alLeft", "alCenter", "alRight"});
    return t;
}

// A value of this set is a bit mask over the ordinals of TAlign: alLeft is 1, alCenter 2 and
// alRight 4.
const platform::TTypeInfo& TypeInfoTAligns()
{
    static const platform::TTypeInfo t = platform::TTypeInfo::Set("TAligns", TypeInfoTAlign());
    return t;
}

// A printable object of the kind scripts reach: a nested font, ordinals of
// every sort, text, a float, a 64-bit integer, a variant and an event.
class TTestView : public TRMCustomView {
public:
    // Declares StaticClassInfo, whose definition after the class lists the properties that can be
    // reached by name.
    KELVORA_CLASS(TTestView)
    platform::TFont* Font() const { return font_.get(); }
    int Width() const { return width_; }
    void SetWidth(int v) { width_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    TAlign Align() const { return align_; }
    void SetAlign(TAlign v) { align_ = v; }
    quint32 Aligns() const { return aligns_; }
    void SetAligns(quint32 v) { aligns_ = v; }
    QChar Letter() const { return letter_; }
    void SetLetter(QChar v) { letter_ = v; }
    QString Caption() const { return caption_; }
    void SetCaption(const QString& v) { caption_ = v; }
    double Ratio() const { return ratio_; }
    void SetRatio(double v) { ratio_ = v; }
    qint64 Big() const { return big_; }
    void SetBig(qint64 v) { big_ = v; }
    Variant Data() const { return data_; }
    void SetData(const Variant& v) { data_ = v; }
    platform::TMethod OnClick() const { return onClick_; }
    void SetOnClick(const platform::TMethod& v) { onClick_ = v; }
    TTestView* Buddy() const { return buddy_; }
    void SetBuddy(TTestView* v) { buddy_ = v; }

private:
    // Owned by the view and never replaced; the class has no setter for it, so scripts can change
    // the font's own properties but not swap the font.
    std::unique_ptr<platform::TFont> font_ = std::make_unique<platform::TFont>();
    int width_ = 0;
    bool visible_ = true;
    TAlign align_ = TAlign::alLeft;
    quint32 aligns_ = 0;
    QChar letter_;
    QString caption_;
    double ratio_ = 0;
    qint64 big_ = 0;
    Variant data_;
    platform::TMethod onClick_;
    // Not owned. Whoever sets it keeps the other view alive for as long as it is used.
    TTestView* buddy_ = nullptr;
};

const platform::TClassInfo& TTestView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TTestView>;
    // Built once, on first use. A property is visible to name lookups only if it is listed here,
    // and Font has no setter in its entry. The parent's class information links the table to
    // TRMCustomView.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        "TTestView", TRMCustomView::StaticClassInfo(),
        {
            P::Object("Font", &TTestView::Font),
            P::Integer("Width", &TTestView::Width, &TTestView::SetWidth),
            P::Bool("Visible", &TTestView::Visible, &TTestView::SetVisible),
            P::Enum("Align", TypeInfoTAlign(), &TTestView::Align, &TTestView::SetAlign),
            P::Set("Aligns", TypeInfoTAligns(), &TTestView::Aligns, &TTestView::SetAligns),
            P::Char("Letter", &TTestView::Letter, &TTestView::SetLetter),
            P::String("Caption", &TTestView::Caption, &TTestView::SetCaption),
            P::Float("Ratio", &TTestView::Ratio, &TTestView::SetRatio),
            P::Int64("Big", &TTestView::Big, &TTestView::SetBig),
            P::Variant("Data", &TTestView::Data, &TTestView::SetData),
            P::Method("OnClick", platform::TypeInfoTNotifyEvent(), &TTestView::OnClick, &TTestView::SetOnClick),
            P::Object("Buddy", &TTestView::Buddy, &TTestView::SetBuddy),
        });
    return info;
}

// Reads one property and reports a failed read under its name; the caller then gets an empty
// Variant and the test goes on.
Variant Get(TTestView& view, const char* name)
{
    Variant value;
    EXPECT_TRUE(view.GetPropValue(&view, QString::fromLatin1(name), {}, value)) << name;
    return value;
}

TEST(PropertyAccess, ScriptsWriteAndReadPropertiesByName)
{
    TTestView view;
    TTestView buddy;
    view.SetBuddy(&buddy);
    view.Font()->SetSize(10);
    // Values are converted to the kind of the property. Text and floats lose their fraction toward
    // zero, so "2.9" gives 2 and -7.8 gives -7. Big takes a value beyond 32 bits. The set text
    // [alCenter, alRight] becomes 2 + 4 = 6, and a character is written and read as its code.
    const struct {
        const char* name;
        Variant written;
        const char* read; // VarToStr of the value read back
    } cases[] = {
        {"WIDTH", Variant(QStringLiteral("2.9")), "2"},
        {"Width", Variant(-7.8), "-7"},
        {"VISIBLE", Variant(false), "0"},
        {"Visible", Variant(true), "1"},
        {"Align", Variant(QStringLiteral("alRight")), "2"},
        {"Align", Variant(1), "1"},
        {"Align", Variant(true), "1"},
        {"Aligns", Variant(5), "5"},
        {"Aligns", Variant(QStringLiteral("[alCenter, alRight]")), "6"},
        {"Letter", Variant(65), "65"},
        {"Caption", Variant(12.5), "12.5"},
        {"Ratio", Variant(QStringLiteral("0.25")), "0.25"},
        {"Big", Variant(QStringLiteral("5000000000.7")), "5000000000"},
        {"Data", Variant::Null(), ""},
        {"FONT.SIZE", Variant(12), "12"},
        {"Buddy.Caption", Variant(QStringLiteral("next door")), "next door"},
    };
    // The rows run in order on one view, so later checks see the last value written: Align ends at
    // 1, for instance.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(view.SetPropValue(&view, QString::fromLatin1(c.name), c.written));
        EXPECT_EQ(platform::VarToStr(Get(view, c.name)), QString::fromLatin1(c.read));
    }
    // Size 12 written through FONT.SIZE is 12 * 96 / 72 = 16 pixels, and the height of a font set
    // by size is negative.
    EXPECT_EQ(view.Font()->Height(), -16);
    // The dotted path followed the pointer and wrote into the other view itself.
    EXPECT_EQ(buddy.Caption(), "next door");
    EXPECT_TRUE(Get(view, "Data").IsNull());
    EXPECT_EQ(Get(view, "Big").VarType(), platform::varInt64);
    // Objects travel as handles; an event reads as its type's name.
    EXPECT_EQ(platform::ObjectFromHandle(Get(view, "Buddy").AsObjectHandle()), &buddy);
    EXPECT_EQ(platform::VarToStr(Get(view, "onclick")), "TNotifyEvent");
    EXPECT_EQ(RMMethodHeaderFromTypeInfo(&view.ClassInfo().FindProperty("OnClick")->PropType()),
              "procedure (Sender: TObject);");
    EXPECT_EQ(RMMethodHeaderFromTypeInfo(nullptr), "");

    // What cannot be answered answers false; bad values raise.
    Variant unused;
    // Four ways to miss: an unknown name, a path through a text, an unknown name inside an object,
    // and a path that starts at an unknown name.
    for (const char* name : {"Nothing", "Caption.Length", "Font.Nothing", "Nothing.Size"})
        EXPECT_FALSE(view.GetPropValue(&view, QString::fromLatin1(name), {}, unused)) << name;
    // Object and event properties can be read by name but not written this way, although both have
    // setters.
    EXPECT_FALSE(view.SetPropValue(&view, QStringLiteral("Buddy"), Variant(0)));
    EXPECT_FALSE(view.SetPropValue(&view, QStringLiteral("OnClick"), Variant(QStringLiteral("Proc"))));
    // A path through a null object answers false and does not raise.
    view.SetBuddy(nullptr);
    EXPECT_FALSE(view.GetPropValue(&view, QStringLiteral("Buddy.Caption"), {}, unused));
    EXPECT_THROW(view.SetPropValue(&view, QStringLiteral("Width"), Variant(QStringLiteral("wide"))),
                 platform::EVariantTypeCastError);
    // The ordinals end at 2, so 3 is out of range.
    ExpectRaises<platform::EPropertyError>([&] { view.SetPropValue(&view, QStringLiteral("Align"), Variant(3)); },
                                           "Invalid property value");
    EXPECT_THROW(view.SetPropValue(&view, QStringLiteral("Align"), Variant(QStringLiteral("alTop"))),
                 platform::EVariantTypeCastError);
    // Both failed writes left the value of the last good one, ordinal 1.
    EXPECT_EQ(view.Align(), TAlign::alCenter);
    EXPECT_TRUE(view.HasProperty(QStringLiteral("ratio")));
    EXPECT_FALSE(view.HasProperty(QStringLiteral("Nothing")));

    // A plain TRMComponent answers false for reading and writing alike, so a caller has to check
    // the result.
    TRMComponent component(nullptr);
    EXPECT_FALSE(component.GetPropValue(&component, QStringLiteral("Tag"), {}, unused));
    EXPECT_FALSE(component.SetPropValue(&component, QStringLiteral("Tag"), Variant(1)));
}

// RMNextBracketedExpr counts positions from 1 and expects start to stand on the opening bracket;
// it does not search ahead. "x[y]" is matched from 2 but not from 1. Nested brackets are counted,
// and a doubled quote stays inside its quoted text. Without a match, end equals start and the
// inner text is empty.
TEST(PropertyAccess, BracketedExpressionsIgnoreBracketsInQuotes)
{
    const struct {
        const char* text;
        int start;
        int foundStart;
        int end;
        const char* inner;
    } cases[] = {
        {"[a[b]c]", 1, 1, 7, "a[b]c"},
        {"['x]']", 1, 1, 6, "'x]'"},
        {"[\"a]\"] tail", 1, 1, 6, "\"a]\""},
        {"[abc", 1, 1, 1, ""},
        {"x[y]", 2, 2, 4, "y"},
        {"x[y]", 1, 1, 1, ""},
        {"[]", 1, 1, 2, ""},
        {"[a]", 3, 3, 3, ""},
        {"", 1, 1, 1, ""},
        {"['it''s'] [b]", 1, 1, 9, "'it''s'"},
    };
    for (const auto& c : cases) {
        int start = c.start;
        // Both outputs begin with values no case expects, so a call that left them untouched would
        // fail.
        int end = -1;
        QString inner = QStringLiteral("stale");
        RMNextBracketedExpr(QString::fromLatin1(c.text), start, end, inner);
        EXPECT_EQ(start, c.foundStart) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
        EXPECT_EQ(inner, QString::fromLatin1(c.inner)) << c.text;
    }
    EXPECT_TRUE(RMSameText(QStringLiteral("Total"), QStringLiteral("TOTAL")));
    // Only the case of plain ASCII letters is ignored; the accented pair counts as different.
    EXPECT_FALSE(RMSameText(QStringLiteral("Ä"), QStringLiteral("ä")));
}

TEST(Variables, NamedValuesAndCategories)
{
    TRMVariables vars(nullptr);
    int changes = 0;
    // Counts the notices, so that refused calls can be shown to send none.
    vars.OnChange = [&](TRMNamedItems* items) {
        EXPECT_EQ(items, &vars);
        ++changes;
    };
    // A name of blanks alone is refused: Add returns -1, and SetVariable does nothing.
    EXPECT_EQ(vars.Add(QStringLiteral("   "), Variant(1)), -1);
    vars.SetVariable(QStringLiteral("   "), Variant(1));
    EXPECT_EQ(vars.Count(), 0);
    EXPECT_EQ(changes, 0);

    EXPECT_EQ(vars.Add(QStringLiteral("Total"), Variant(1)), 0);
    EXPECT_EQ(changes, 1);
    // The name exists apart from case, so the call returns the old index 0 and replaces the value,
    // and the entry keeps its first spelling.
    EXPECT_EQ(vars.Add(QStringLiteral("TOTAL"), Variant(2)), 0);
    ASSERT_EQ(vars.Count(), 1);
    EXPECT_EQ(vars.Items(0)->Name(), "Total");
    EXPECT_EQ(vars.GetVariable(QStringLiteral("total")).AsInteger(), 2);
    EXPECT_FALSE(vars.Items(0)->IsExpression());
    // An index past the end reads as an empty value, which counts as 0, while an unknown name
    // gives Null.
    EXPECT_EQ(vars.GetValue(5).AsInteger(), 0);
    EXPECT_TRUE(vars.GetVariable(QStringLiteral("Missing")).IsNull());

    // A category is an ordinary entry: its name gets a leading space, which marks it, and its
    // value is an empty string.
    vars.AddCategory(QStringLiteral("Totals"));
    EXPECT_EQ(vars.GetName(1), " Totals");
    EXPECT_EQ(vars.Items(1)->Value().VarType(), platform::varUString);
    EXPECT_EQ(platform::VarToStr(vars.GetValue(1)), "");

    // The number is turned into text before it is stored, and the entry is marked as a constant
    // string.
    vars.SetStringVariable(QStringLiteral("Five"), Variant(5));
    EXPECT_EQ(vars.Items(2)->Value().VarType(), platform::varUString);
    EXPECT_EQ(platform::VarToStr(vars.GetValue(2)), "5");
    EXPECT_TRUE(vars.Items(2)->IsConstString());

    vars.Insert(0, QStringLiteral("First"), Variant(0));
    EXPECT_EQ(vars.GetName(0), "First");
    // Five is already at index 3, so no second entry appears and the count stays at four.
    vars.Insert(99, QStringLiteral("Five"), Variant(6));
    EXPECT_EQ(vars.GetName(3), "Five");
    EXPECT_EQ(vars.IndexOfName(QStringLiteral("five")), 3);
    vars.DeleteByName(QStringLiteral("FIRST"));
    // No entry 17 exists and nothing happens; only First has gone, which leaves three.
    vars.Delete(17);
    EXPECT_EQ(vars.Count(), 3);

    // An entry without a name keeps nothing through the indexed calls.
    TRMNamedItem* blank = vars.TRMNamedItems::Add();
    EXPECT_EQ(blank->DisplayName(), "TRMVariableItem");
    // Ignored, because the entry has no name yet; the value still reads as 0.
    vars.SetValue(3, Variant(9));
    EXPECT_EQ(vars.GetValue(3).AsInteger(), 0);
    vars.SetName(3, QString());
    vars.SetName(3, QStringLiteral("Named"));
    EXPECT_EQ(blank->DisplayName(), "Named");
    EXPECT_EQ(vars.GetName(-1), "");
    EXPECT_EQ(vars.IndexOf(blank), 3);
}

TEST(Variables, RoundTripThroughTheComponentStream)
{
    TRMVariables vars(nullptr);
    vars.Add(QStringLiteral("Count"), Variant(42));
    vars.Add(QStringLiteral("标题"), Variant(QStringLiteral("月报")));
    vars.Add(QStringLiteral("Price"), Variant(12.5));
    vars.Add(QStringLiteral("Nothing"), Variant::Null());
    vars.AddCategory(QStringLiteral("Group"));
    vars.Items(0)->SetIsExpression(true);
    vars.SetStringVariable(QStringLiteral("Const"), Variant(QStringLiteral("[x]")));

    platform::TMemoryStream stream;
    // The bytes before and after the block show that loading starts at the current position and
    // reads exactly what was saved, leaving "tail" unread.
    stream.WriteBuffer(QByteArray("head"));
    vars.SaveToStream(stream);
    stream.WriteBuffer(QByteArray("tail"));
    stream.SetPosition(4);
    TRMVariables back(nullptr);
    // Must be gone after the load, which replaces the content and does not add to it; the equal
    // counts below prove that.
    back.Add(QStringLiteral("Old"), Variant(1));
    back.LoadFromStream(stream);
    EXPECT_EQ(stream.ReadAll(), "tail");
    ASSERT_EQ(back.Count(), vars.Count());
    for (int i = 0; i < vars.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.Items(i)->Name(), vars.Items(i)->Name());
        // The type is compared too, since 42 as a number and "42" as text give the same string.
        EXPECT_EQ(back.Items(i)->Value().VarType(), vars.Items(i)->Value().VarType());
        EXPECT_EQ(platform::VarToStr(back.Items(i)->Value()), platform::VarToStr(vars.Items(i)->Value()));
        EXPECT_EQ(back.Items(i)->IsExpression(), vars.Items(i)->IsExpression());
        EXPECT_EQ(back.Items(i)->IsConstString(), vars.Items(i)->IsConstString());
    }

    // Through a file as well.
    const QString file = QDir::temp().filePath(QStringLiteral("kelvora_zz_variables.bin"));
    vars.SaveToFile(file);
    TRMVariables fromFile(nullptr);
    fromFile.LoadFromFile(file);
    EXPECT_EQ(fromFile.Count(), vars.Count());
    QFile::remove(file);

    // Every cut of the block is refused with the read error.
    platform::TMemoryStream whole;
    vars.SaveToStream(whole);
    // Starts with an empty block and grows by three bytes a pass, with a new target each time, so
    // one failed load cannot affect the next.
    for (qint64 cut = 0; cut < whole.Size(); cut += 3) {
        platform::TMemoryStream damaged(whole.Bytes().left(cut));
        TRMVariables target(nullptr);
        EXPECT_THROW(target.LoadFromStream(damaged), platform::EReadError) << "cut at " << cut;
    }
    QByteArray wrongValue = whole.Bytes();
    // Thirteen bytes are the twelve letters of the property name and the byte after it. Only that
    // byte changes, so the block keeps its length and the reader meets a value of the wrong kind.
    wrongValue.replace(QByteArray("IsExpression\x09", 13), QByteArray("IsExpression\x06", 13));
    platform::TMemoryStream damaged(wrongValue);
    TRMVariables target(nullptr);
    EXPECT_THROW(target.LoadFromStream(damaged), platform::EReadError);
}

// A binding is kept twice, as a row in the report's table and as a variable in the object's
// EventPropVars, and each change made through the table has to reach both. SetEventPropVar returns
// the row, or -1 when nothing is bound.
TEST(EventBindings, TheReportTableAndTheObjectsStayInStep)
{
    TRMEventPropVars table(nullptr);
    TTestView memo;
    memo.SetName(QStringLiteral("Memo1"));
    TTestView band;
    band.SetName(QStringLiteral("Band1"));
    EXPECT_EQ(table.IndexOfEvent(&memo, QStringLiteral("OnClick")), -1);
    EXPECT_EQ(table.SetEventPropVar(nullptr, QStringLiteral("OnClick"), QStringLiteral("P")), -1);
    EXPECT_EQ(table.SetEventPropVar(&memo, QString(), QStringLiteral("P")), -1);
    platform::TFont notAnItem;
    // A font is neither null nor unnamed by mistake; it is simply not an object that can carry
    // event bindings, and it gets -1.
    EXPECT_EQ(table.SetEventPropVar(&notAnItem, QStringLiteral("OnClick"), QStringLiteral("P")), -1);

    EXPECT_EQ(table.SetEventPropVar(&memo, QStringLiteral("OnClick"), QStringLiteral("Shared")), 0);
    EXPECT_EQ(table.SetEventPropVar(&band, QStringLiteral("OnBeforePrint"), QStringLiteral("Shared")), 1);
    EXPECT_EQ(table.SetEventPropVar(&memo, QStringLiteral("OnBeforePrint"), QStringLiteral("Own")), 2);
    // The same object and event in another case finds row 0 again and does not add a fourth.
    EXPECT_EQ(table.SetEventPropVar(&memo, QStringLiteral("onclick"), QStringLiteral("Shared")), 0);
    EXPECT_EQ(table.Items(2)->ObjectName(), "Memo1");
    EXPECT_EQ(table.Items(2)->Instance(), &memo);
    EXPECT_EQ(table.GetEventPropVar(&memo, QStringLiteral("OnBeforePrint")), "Own");

    // Renames each row that names the procedure, whatever its object: rows 0 and 1 change here, in
    // the table and in the objects.
    table.RenameEventProc(QStringLiteral("SHARED"), QStringLiteral("Renamed"));
    EXPECT_EQ(table.Items(0)->EventValueName(), "Renamed");
    EXPECT_EQ(table.Items(1)->EventValueName(), "Renamed");
    EXPECT_EQ(table.GetEventPropVar(&memo, QStringLiteral("OnClick")), "Renamed");
    EXPECT_EQ(table.GetEventPropVar(&band, QStringLiteral("OnBeforePrint")), "Renamed");

    // An empty procedure name clears the binding in both places.
    EXPECT_EQ(table.SetEventPropVar(&memo, QStringLiteral("OnClick"), QString()), -1);
    EXPECT_EQ(table.IndexOfEvent(&memo, QStringLiteral("OnClick")), -1);
    EXPECT_EQ(table.GetEventPropVar(&memo, QStringLiteral("OnClick")), "");
    EXPECT_TRUE(memo.EventPropVars()->GetVariable(QStringLiteral("OnClick")).IsNull());

    // The cleared binding is already gone, so there is nothing to delete and the answer is false.
    EXPECT_FALSE(table.DeleteEventProp(&memo, QStringLiteral("OnClick")));
    EXPECT_TRUE(table.DeleteEventProp(&band, QStringLiteral("OnBeforePrint")));
    EXPECT_EQ(band.EventPropVars()->Count(), 0);
    // An empty name matches no object and deletes nothing.
    EXPECT_FALSE(table.DeleteAllEventByObjName(QString()));
    EXPECT_TRUE(table.DeleteAllEventByObjName(QStringLiteral("MEMO1")));
    EXPECT_EQ(table.Count(), 0);
    EXPECT_FALSE(table.DeleteAllEventByObjName(QStringLiteral("Memo1")));

    // An entry whose object is freed no longer reaches it.
    auto gone = std::make_unique<TTestView>();
    table.SetEventPropVar(gone.get(), QStringLiteral("OnClick"), QStringLiteral("P"));
    // Freeing the object clears the pointer in its row but keeps the row. Renaming must therefore
    // work on the table alone when there is no object to update.
    gone.reset();
    EXPECT_EQ(table.Items(0)->Instance(), nullptr);
    table.RenameEventProc(QStringLiteral("P"), QStringLiteral("Q"));
    EXPECT_EQ(table.Items(0)->EventValueName(), "Q");
}

TEST(EventBindings, TheBindingRecordReadsAndWritesBack)
{
    const zztest::HexFixture fixture = zztest::ReadHexFixture(QStringLiteral("bindings.hex"));
    platform::TMemoryStream in(fixture.stored);
    TTestView view;
    // Stored under another case before the load: the record must overwrite this entry, so the
    // count is 2 and not 3.
    view.EventPropVars()->SetVariable(QStringLiteral("ONCLICK"), Variant(QStringLiteral("Replaced")));
    view.LoadEventPropVars(in);
    EXPECT_EQ(in.Position(), in.Size());
    ASSERT_EQ(view.EventPropVars()->Count(), 2);
    EXPECT_EQ(platform::VarToStr(view.EventPropVars()->GetVariable(QStringLiteral("OnClick"))), QStringLiteral("点击"));

    // Loads into a view without earlier entries, so what is written back comes from the record
    // alone. It is compared with the fixture's rewritten form, which is kept apart from the stored
    // one.
    TTestView fresh;
    platform::TMemoryStream in2(fixture.stored);
    fresh.LoadEventPropVars(in2);
    platform::TMemoryStream out;
    fresh.SaveEventPropVars(out);
    EXPECT_EQ(out.Bytes().toHex(' '), fixture.rewritten.toHex(' '));

    TTestView none;
    platform::TMemoryStream empty;
    none.SaveEventPropVars(empty);
    // The length is given because the array would otherwise end at its first zero byte. Saving a
    // view without bindings writes two zero bytes and still leaves it without any.
    EXPECT_EQ(empty.Bytes(), QByteArray("\0\0", 2));
    EXPECT_FALSE(none.HasEventPropVars());

    // Each of these records must raise the read error with the same text; a new target is used for
    // each.
    for (const char* hostile : {"ffff0000", "02000000", "0100"}) {
        platform::TMemoryStream bad(QByteArray::fromHex(hostile));
        TTestView target;
        ExpectRaises<platform::EReadError>([&] { target.LoadEventPropVars(bad); }, "数据流读取错误");
    }
}

TEST(DataSetList, DatasetsEnterAndLeave)
{
    TRMComponent a(nullptr);
    TRMComponent b(nullptr);
    TRMDataSetList& list = RMDataSetList();
    // The list is global, so it is emptied first in case something is still in it.
    list.Clear();
    list.Add(&a);
    list.Add(&b);
    // Adding a dataset a second time has no effect, and the count stays at 2.
    list.Add(&a);
    EXPECT_EQ(list.Count(), 2);
    list.Remove(&a);
    EXPECT_EQ(list.Items(0), &b);
    // The list holds pointers to local objects, so they have to leave before a and b are
    // destroyed.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
