/*
 * Checks how host classes, their properties, methods, events and components behave when script
 * expressions reach them. The fixture registers two test classes with a script, attaches recording
 * call-backs to the first and publishes one gadget as a script object. Each test builds a
 * designator, a chain of steps such as object then member with optional arguments per step, and
 * drives it through GetValue and SetValue. The results are then checked both through the script
 * side and on the C++ object itself. The call-backs share the fixture's list of recorded names and
 * its flag value, so tests depend on the order of their accesses.
 */
#include "script_trees.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/typeinfo.h"

#include <gtest/gtest.h>

using namespace vizadivive;
using namespace scripttrees;

namespace {

// A host class with published properties and a few that only call-backs reach.
class TTestGadget : public platform::TComponent {
public:
    // The macro has to declare StaticClassInfo, because the class body does not and the definition
    // follows below.
    KELVORA_CLASS(TTestGadget)
    explicit TTestGadget(platform::TComponent* owner = nullptr) : platform::TComponent(owner) {}

    QString Caption() const { return caption_; }
    void SetCaption(const QString& v) { caption_ = v; }
    int Count() const { return count_; }
    void SetCount(int v) { count_ = v; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    // There is no matching setter, so the property is published with a getter alone and the script
    // treats it as read-only.
    double Ratio() const { return ratio_; }
    QChar Letter() const { return letter_; }
    void SetLetter(QChar v) { letter_ = v; }

    // Indexed from 0 by the call-backs. Reads use value(), which gives an empty string outside
    // 0..2, while writes use operator[] and need an existing index.
    QStringList cells{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Written by the event binder as event name, colon, handler name, and emptied when the event
    // is cleared.
    QString clicked;

private:
    QString caption_;
    int count_ = 0;
    bool enabled_ = false;
    double ratio_ = 0.25;
    QChar letter_ = QLatin1Char('x');
};

const platform::TClassInfo& TTestGadget::StaticClassInfo()
{
    using P = platform::TPropBuilder<TTestGadget>;
    // Built once, on the first call. The ancestor's information is requested inside the
    // initialiser, so it exists before this one is complete.
    static const platform::TClassInfo info = platform::TClassInfo::Component<TTestGadget>(
        QStringLiteral("TTestGadget"), platform::TComponent::StaticClassInfo(),
        {
            P::String("Caption", &TTestGadget::Caption, &TTestGadget::SetCaption),
            P::Integer("Count", &TTestGadget::Count, &TTestGadget::SetCount),
            P::Bool("Enabled", &TTestGadget::Enabled, &TTestGadget::SetEnabled),
            P::Float("Ratio", &TTestGadget::Ratio),
            P::Char("Letter", &TTestGadget::Letter, &TTestGadget::SetLetter),
        });
    return info;
}

// A descendant that adds no properties of its own, so whatever a script finds on it beyond the
// class name comes from TTestGadget. It also gives the "is" tests a class that a plain gadget does
// not belong to.
class TTestWidget : public TTestGadget {
public:
    KELVORA_CLASS(TTestWidget)
    using TTestGadget::TTestGadget;
};

const platform::TClassInfo& TTestWidget::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Component<TTestWidget>(QStringLiteral("TTestWidget"), TTestGadget::StaticClassInfo(), {});
    return info;
}

// Gives null for an object of another class. The call-backs dereference the result directly, so
// they may only be attached to TTestGadget or its descendants.
TTestGadget* GadgetOf(platform::TObject* instance)
{
    return dynamic_cast<TTestGadget*>(instance);
}

// The host side of one registered class: every call-back records the name it
// was called with, so the tests can check the upper-case and .GET/.SET forms.
class ClassTest : public testing::Test {
protected:
    void SetUp() override
    {
        AddBasicTypes(s);
        // The second argument names the ancestor, so classes are registered from base to
        // descendant: TComponent, then TTestGadget, then TTestWidget.
        s.AddClass(platform::TComponent::StaticClassInfo(), QStringLiteral("TPersistent"));
        gadgetClass = s.AddClass(TTestGadget::StaticClassInfo(), QStringLiteral("TComponent"));
        gadgetClass->AddProperty(
            QStringLiteral("Doubled"), QStringLiteral("Integer"),
            [this](platform::TObject* i, const platform::TClassInfo*, const QString& name) {
                calls << name;
                // The getter and setter are inverse: a Count of 21 reads as 42, and writing 10
                // stores 5. Integer division drops the remainder of an odd value.
                return Variant(GadgetOf(i)->Count() * 2);
            },
            [this](platform::TObject* i, const platform::TClassInfo*, const QString& name, const Variant& v) {
                calls << name;
                GadgetOf(i)->SetCount(v.AsInteger() / 2);
            });
        gadgetClass->AddProperty(QStringLiteral("Flag"), QStringLiteral("Boolean"),
                                 [this](platform::TObject*, const platform::TClassInfo*, const QString&) {
                                     // Read at the time of the call, so a test can change
                                     // flagSource between two reads of the same property. This
                                     // call-back leaves no entry in the recorded names.
                                     return flagSource;
                                 });
        gadgetClass->AddMethod(QStringLiteral("function Add(a: Integer; var b: Integer): Integer"),
                               TfsCallMethodEvent([this](platform::TObject*, const platform::TClassInfo*,
                                                         const QString& name, Variant& params) {
                                   calls << name;
                                   // In this call-back form the arguments arrive as one variant
                                   // array, indexed from 0 in declaration order.
                                   const int a = platform::VarArrayGet(params, {0}).AsInteger();
                                   const int b = platform::VarArrayGet(params, {1}).AsInteger();
                                   // Writing into the array slot is how a var parameter returns
                                   // its new value. The sum below still uses the b read earlier,
                                   // so a = 1 and b = 4 give 5 while b becomes 40.
                                   platform::VarArrayPut(params, Variant(b * 10), {1});
                                   return Variant(a + b);
                               }));
        // The second call-back form receives a helper object instead of an array: parameters are
        // read with Params and var results are stored with SetParams.
        gadgetClass->AddMethod(QStringLiteral("procedure Swap(var x: Variant)"),
                               TfsCallMethodNewEvent([this](platform::TObject*, const platform::TClassInfo*,
                                                            const QString& name, TfsMethodHelper* caller) {
                                   calls << name;
                                   caller->SetParams(0,
                                                     Variant(QStringLiteral("swapped ")
                                                             + caller->Params(0).AsString()));
                                   // A procedure has no result, but the call-back signature still
                                   // needs a value to return.
                                   return Variant::Null();
                               }));
        gadgetClass->AddDefaultProperty(QStringLiteral("Cells"), QStringLiteral("Integer"), QStringLiteral("String"),
                                        TfsCallMethodEvent([this](platform::TObject* i, const platform::TClassInfo*,
                                                                  const QString& name, Variant& params) {
                                            calls << name;
                                            TTestGadget* g = GadgetOf(i);
                                            const int index = platform::VarArrayGet(params, {0}).AsInteger();
                                            // One call-back serves both directions, and the name
                                            // suffix tells them apart. On a write the new value
                                            // follows the index, so it sits in slot 1.
                                            if (name.endsWith(QLatin1String(".SET")))
                                                g->cells[index] = platform::VarArrayGet(params, {1}).AsString();
                                            return Variant(g->cells.value(index));
                                        }));
        gadgetClass->AddIndexProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("String"),
                                      TfsCallMethodNewEvent([this](platform::TObject* i, const platform::TClassInfo*,
                                                                   const QString& name, TfsMethodHelper* caller) {
                                          calls << name;
                                          TTestGadget* g = GadgetOf(i);
                                          // Same scheme as Cells, but through the helper form, so
                                          // both forms are exercised with an indexed property.
                                          if (name.endsWith(QLatin1String(".SET")))
                                              g->cells[caller->Params(0).AsInteger()] = caller->Params(1).AsString();
                                          return Variant(g->cells.value(caller->Params(0).AsInteger()));
                                      }));
        gadgetClass->AddEvent(QStringLiteral("OnClick"),
                              TfsEventClass{[](platform::TObject* i, TfsProcVariable* h) {
                                                // First function: creates the adapter that links a
                                                // host object to a script procedure. The second one
                                                // attaches that adapter to the object, or detaches
                                                // it when the adapter is null.
                                                return std::make_unique<TfsCustomEvent>(i, h);
                                            },
                                            [](platform::TObject* i, const QString& event, TfsCustomEvent* adapter) {
                                                GadgetOf(i)->clicked =
                                                    adapter ? event + ":" + adapter->Handler()->Name() : QString();
                                            }});
        gadgetClass->AddConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"),
                                    TfsCallMethodEvent([this](platform::TObject* i, const platform::TClassInfo*,
                                                              const QString& name, Variant&) {
                                        calls << name;
                                        // The instance is already allocated when the constructor
                                        // call-back runs; the call-back only initialises it and
                                        // hands it back as a script value. The caption shows that
                                        // this code really ran.
                                        GadgetOf(i)->SetCaption(QStringLiteral("made"));
                                        return fsObjectValue(i);
                                    }));

        widgetClass = s.AddClass(TTestWidget::StaticClassInfo(), QStringLiteral("TTestGadget"));

        gadget.SetName(QStringLiteral("Gadget1"));
        s.AddObject(QStringLiteral("Gadget1"), &gadget);
        // Tests use the script's own variable for the gadget as the first step of their
        // designators, so each access passes through the script's object lookup.
        obj = s.Find(QStringLiteral("Gadget1"));
    }

    // obj.<member>[args]
    std::unique_ptr<TfsDesignator> Member(const char* name, std::vector<Variant> args = {},
                                          TfsCustomVariable* base = nullptr)
    {
        // The lookup uses TTestGadget even when another base is given, so base must hold an object
        // of that class.
        TfsCustomVariable* member = gadgetClass->Find(QString::fromLatin1(name));
        // A non-fatal check, since the fatal form cannot be used in a function that returns a
        // value.
        EXPECT_NE(member, nullptr) << name;
        // One argument list per step: slot 0 belongs to the object and stays empty, slot 1 holds
        // the member's arguments.
        std::vector<std::vector<std::unique_ptr<TfsCustomExpression>>> stepArgs(2);
        for (const Variant& a : args)
            stepArgs[1].push_back(Const(s, a));
        return Dsgn(s, {base ? base : obj, member}, std::move(stepArgs));
    }

    // Declared first and therefore destroyed last, after the gadget and the values that the
    // call-backs refer to.
    TfsScript s;
    TfsClassVariable* gadgetClass = nullptr;
    TfsClassVariable* widgetClass = nullptr;
    TTestGadget gadget;
    TfsCustomVariable* obj = nullptr;
    // Names in call order. SetUp only registers the call-backs, so the list starts empty in each
    // test.
    QStringList calls;
    Variant flagSource = Variant(1);
};

} // namespace

TEST_F(ClassTest, PublishedPropertiesAreImportedByKindAndReadAndWritten)
{
    struct {
        const char* name;
        TfsVarType kind;
        bool readOnly;
        // The type may differ from the property's kind on purpose, to exercise the conversion on
        // assignment.
        Variant assign;
        // Expected after conversion: 3.7 is rounded to 4 for an integer, "qrs" keeps only its
        // first character, and a write to the read-only Ratio leaves 0.25.
        Variant readBack;
    } cases[] = {
        {"Caption", fvtString, false, Variant(QStringLiteral("Hi")), Variant(QStringLiteral("Hi"))},
        {"Count", fvtInt, false, Variant(3.7), Variant(4)},
        {"Enabled", fvtBool, false, Variant(true), Variant(true)},
        {"Ratio", fvtFloat, true, Variant(9.0), Variant(0.25)},
        {"Letter", fvtChar, false, Variant(QStringLiteral("qrs")), Variant(QStringLiteral("q"))},
        {"Tag", fvtInt, false, Variant(-5), Variant(-5)},
        {"Name", fvtString, false, Variant(QStringLiteral("Gadget1")), Variant(QStringLiteral("Gadget1"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* member = gadgetClass->Find(QString::fromLatin1(c.name));
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->Typ(), c.kind);
        EXPECT_EQ(member->IsReadOnly(), c.readOnly);
        auto d = Member(c.name);
        // Also done for read-only members, where the write must pass silently and change nothing.
        d->SetValue(c.assign);
        EXPECT_TRUE(d->GetValue() == c.readBack) << platform::VarToStr(d->GetValue()).toStdString();
    }
    // Reads the C++ object directly, to prove that the assignments reached it and not merely a
    // copy held by the script.
    EXPECT_EQ(gadget.Caption(), QStringLiteral("Hi"));
    EXPECT_EQ(gadget.Count(), 4);
    // Members are imported in name order.
    EXPECT_EQ(gadgetClass->Members(0)->Name(), QStringLiteral("Caption"));
    // Values that cannot be converted raise an error instead of being ignored: an empty string has
    // no character to take, and "abc" is no number. The two cases use different exception types.
    EXPECT_THROW(Member("Letter")->SetValue(Variant(QString())), platform::EConvertError);
    EXPECT_THROW(Member("Count")->SetValue(Variant(QStringLiteral("abc"))), platform::EVariantTypeCastError);
}

TEST_F(ClassTest, CallBacksReceiveUpperCaseNamesAndIndexedForms)
{
    gadget.SetCount(21);
    // The lower-case spelling is deliberate: lookup ignores case, and the call-back still receives
    // DOUBLED.
    EXPECT_EQ(Member("doubled")->GetValue().AsInteger(), 42);
    Member("Doubled")->SetValue(Variant(10));
    EXPECT_EQ(gadget.Count(), 5);

    EXPECT_EQ(Member("Cells", {Variant(1)})->GetValue().AsString(), QStringLiteral("b"));
    Member("Cells", {Variant(2)})->SetValue(Variant(QStringLiteral("z")));
    EXPECT_EQ(gadget.cells[2], QStringLiteral("z"));
    EXPECT_EQ(Member("Items", {Variant(0)})->GetValue().AsString(), QStringLiteral("a"));
    Member("Items", {Variant(0)})->SetValue(Variant(QStringLiteral("y")));
    EXPECT_EQ(gadget.cells[0], QStringLiteral("y"));
    // Compares the whole list, so an extra or repeated call-back during any access above would
    // fail the test as well. A simple property gets its bare name in both directions; only indexed
    // ones carry a suffix.
    EXPECT_EQ(calls, (QStringList{"DOUBLED", "DOUBLED", "CELLS.GET", "CELLS.SET", "ITEMS.GET", "ITEMS.SET"}));
    EXPECT_EQ(gadgetClass->DefProperty(), gadgetClass->Find("Cells"));
    // A descendant registered later inherits the default property and finds the ancestor's members.
    EXPECT_EQ(widgetClass->DefProperty(), gadgetClass->DefProperty());
    EXPECT_EQ(widgetClass->Find("Doubled"), gadgetClass->Find("Doubled"));
}

TEST_F(ClassTest, VarParametersOfMethodsComeBackInBothCallBackForms)
{
    TfsVariable* b = NewVar(s, "b", fvtInt, Variant(4));
    std::vector<std::vector<std::unique_ptr<TfsCustomExpression>>> args(2);
    args[1].push_back(Const(s, Variant(1)));
    // Passed as a variable expression rather than a constant, so that the value written by the
    // call-back has a place to go.
    args[1].push_back(E(s).V(b).Done());
    auto add = Dsgn(s, {obj, gadgetClass->Find("Add")}, std::move(args));
    // Evaluating the designator performs the call, so b must be checked only afterwards.
    EXPECT_EQ(add->GetValue().AsInteger(), 5);
    EXPECT_EQ(b->GetValue().AsInteger(), 40);

    TfsVariable* x = NewVar(s, "x", fvtVariant, Variant(QStringLiteral("me")));
    std::vector<std::vector<std::unique_ptr<TfsCustomExpression>>> swapArgs(2);
    swapArgs[1].push_back(E(s).V(x).Done());
    auto swap = Dsgn(s, {obj, gadgetClass->Find("Swap")}, std::move(swapArgs));
    // The result is dropped; the evaluation is needed for its effect on x.
    swap->GetValue();
    EXPECT_EQ(x->GetValue().AsString(), QStringLiteral("swapped me"));
}

TEST_F(ClassTest, BooleanPropertiesFromCallBacks)
{
    const struct {
        Variant source;
        bool expected;
    } cases[] = {{Variant(1), true}, {Variant(-1), true}, {Variant(0), false}, {Variant(false), false}};
    for (const auto& c : cases) {
        flagSource = c.source;
        // The sources include integers, yet the value read must have the Boolean type itself. Any
        // nonzero number tried here, including -1, counts as true.
        EXPECT_EQ(Member("Flag")->GetValue().VarType(), platform::varBoolean);
        EXPECT_EQ(Member("Flag")->GetValue().AsBoolean(), c.expected) << platform::VarToStr(c.source).toStdString();
    }
    // A property without a setter ignores writes.
    Member("Flag")->SetValue(Variant(false));
}

TEST_F(ClassTest, ForgedStaleAndNilObjectsAreScriptErrors)
{
    // A class reference holds its object as a variant value, and 0 stands for nil.
    TfsVariable* ref = NewVar(s, "ref", fvtClass, Variant(0), QStringLiteral("TTestGadget"));
    // The same designator is evaluated again after each change of ref, so the object has to be
    // resolved anew on every access.
    auto caption = Member("Caption", {}, ref);
    EXPECT_THROW(caption->GetValue(), platform::EAccessViolation); // nil

    // An arbitrary number that did not come from fsObjectValue must be rejected rather than used
    // as an object.
    ref->SetValue(Variant(987654321));
    EXPECT_THROW(caption->GetValue(), platform::EAccessViolation); // forged

    {
        TTestGadget temporary;
        temporary.SetCaption(QStringLiteral("alive"));
        // The reference works while the object lives. Leaving the block destroys the object but
        // leaves the old value in ref, which makes it stale.
        ref->SetValue(fsObjectValue(&temporary));
        EXPECT_EQ(caption->GetValue().AsString(), QStringLiteral("alive"));
    }
    EXPECT_THROW(caption->GetValue(), platform::EAccessViolation); // stale
    // Writing through a call-back property must fail in the same way as reading a published one.
    EXPECT_THROW(Member("Doubled", {}, ref)->SetValue(Variant(1)), platform::EAccessViolation);
}

TEST_F(ClassTest, EventPropertiesBindScriptProcedures)
{
    auto handler = std::make_unique<TfsProcVariable>("Gadget1Click", fvtInt, QString(), &s, false);
    s.Add("Gadget1Click", std::move(handler));
    // The handler is assigned by its name as a string, and the script finds the procedure
    // registered under that name.
    Member("OnClick")->SetValue(Variant(QStringLiteral("Gadget1Click")));
    EXPECT_EQ(gadget.clicked, QStringLiteral("OnClick:Gadget1Click"));
    // Reading an event gives an empty string even while a handler is bound, so the binding can
    // only be seen on the host object.
    EXPECT_EQ(Member("OnClick")->GetValue().AsString(), QString());

    // Zero acts as nil here: the binder is called without an adapter and empties the text.
    Member("OnClick")->SetValue(Variant(0));
    EXPECT_EQ(gadget.clicked, QString());

    // A handler assigned per row: the event keeps one adapter, now calling the last handler.
    s.Add("Gadget1Other", std::make_unique<TfsProcVariable>("Gadget1Other", fvtInt, QString(), &s, false));
    // Adapters are kept among the script's own items, so counting them there shows whether
    // repeated assignments pile up.
    const auto adapters = [this] {
        int count = 0;
        for (int i = 0; i < s.Count(); ++i)
            count += dynamic_cast<TfsCustomEvent*>(s.Items(i)) != nullptr;
        return count;
    };
    // Even rows bind Gadget1Other and odd rows Gadget1Click. The last row is 9999, which is odd,
    // so Gadget1Click must be bound at the end.
    for (int row = 0; row < 10000; ++row)
        Member("OnClick")->SetValue(Variant(QString::fromLatin1(row % 2 ? "Gadget1Click" : "Gadget1Other")));
    EXPECT_EQ(adapters(), 1);
    EXPECT_EQ(gadget.clicked, QStringLiteral("OnClick:Gadget1Click"));

    try {
        // The name exists in the script but belongs to an object, not a procedure. The exception
        // is caught by hand because its message is compared too.
        Member("OnClick")->SetValue(Variant(QStringLiteral("Gadget1")));
        ADD_FAILURE() << "no error";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Event handler must be a procedure"));
    }
}

TEST_F(ClassTest, ClassItemsCastAndConstructThroughTheFactory)
{
    // TTestGadget(Gadget1) is Gadget1 unchanged.
    std::vector<std::vector<std::unique_ptr<TfsCustomExpression>>> castArgs(1);
    // In a cast the class is the only step, so the argument goes into slot 0 rather than slot 1.
    castArgs[0].push_back(E(s).V(obj).Done());
    auto cast = Dsgn(s, {gadgetClass}, std::move(castArgs));
    EXPECT_EQ(fsObjectOf(cast->GetValue()), &gadget);
    EXPECT_EQ(cast->Typ(), fvtClass);

    // TTestGadget.Create(nil): allocation by the class, construction by the member.
    std::vector<std::vector<std::unique_ptr<TfsCustomExpression>>> createArgs(2);
    // The owner argument is nil, so no other component owns the new object and the test frees it
    // through the script below.
    createArgs[1].push_back(Const(s, Variant(0)));
    auto create = Dsgn(s, {gadgetClass, gadgetClass->Find("Create")}, std::move(createArgs));
    EXPECT_EQ(create->Typ(), fvtClass);
    EXPECT_EQ(create->TypeName(), QStringLiteral("TTestGadget"));
    // Evaluated once and kept, since each evaluation runs the constructor call-back; the check on
    // the recorded names expects exactly one CREATE.
    const Variant made = create->GetValue();
    auto* created = dynamic_cast<TTestGadget*>(fsObjectOf(made));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Caption(), QStringLiteral("made"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("CREATE")});
    // The script releases the object it created, and the value kept in made must then be refused
    // like any other stale reference.
    EXPECT_TRUE(s.FreeObject(created));
    EXPECT_THROW(fsObjectOf(made), platform::EAccessViolation);

    // "is" checks the class by inheritance, and nil is no instance.
    TfsVariable* w = NewVar(s, "w", fvtClass, Variant(0), QStringLiteral("TTestWidget"));
    auto isGadget = E(s).V(w).Op("is").D(Dsgn(s, gadgetClass)).Done();
    auto isWidget = E(s).V(obj).Op("is").D(Dsgn(s, widgetClass)).Done();
    // w is still nil here, so the test is false although its declared class descends from
    // TTestGadget. Once it holds a widget, the same expression gives true.
    EXPECT_FALSE(isGadget->GetValue().AsBoolean());
    TTestWidget widget;
    w->SetValue(fsObjectValue(&widget));
    EXPECT_TRUE(isGadget->GetValue().AsBoolean());
    // Inheritance counts in one direction only: a widget is a gadget, but the plain gadget is no
    // widget.
    EXPECT_FALSE(isWidget->GetValue().AsBoolean());
}

TEST_F(ClassTest, FormsExposeTheirComponentsAsMembers)
{
    TTestGadget form;
    form.SetName(QStringLiteral("Form1"));
    auto* child = new TTestGadget(&form); // owned by form
    // Named before the form is added, because the name is what the script registers and looks up.
    child->SetName(QStringLiteral("Button1"));
    s.AddComponent(&form);
    auto* formVar = s.Find(QStringLiteral("Form1"));
    ASSERT_NE(formVar, nullptr);
    // The child appears as a member of the form's class, which is TTestGadget, and not on the
    // form's variable.
    auto* member = gadgetClass->Find(QStringLiteral("Button1"));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->TypeName(), QStringLiteral("TTestGadget"));
    // Three steps, as in Form1.Button1.Caption: the form, its child, and the child's published
    // property.
    auto d = Dsgn(s, {formVar, member, gadgetClass->Find("Caption")});
    d->SetValue(Variant(QStringLiteral("OK")));
    EXPECT_EQ(child->Caption(), QStringLiteral("OK"));
}

TEST_F(ClassTest, StringsAndArraysAreIndexedInPlaceWithCheckedBounds)
{
    TfsStringVariable* str = NewVar<TfsStringVariable>(s, "str", fvtString, Variant(QStringLiteral("abc")));
    std::vector<std::vector<std::unique_ptr<TfsCustomExpression>>> idx(2);
    idx[1].push_back(Const(s, Variant(2)));
    // The designators receive a bare pointer, so the helper is declared before them and outlives
    // them.
    auto helper = std::make_unique<TfsStringHelper>();
    auto second = Dsgn(s, {str, helper.get()}, std::move(idx));
    ASSERT_EQ(second->Kind(), dkStringArray);
    second->SetValue(Variant(QStringLiteral("x")));
    // String indexes start at 1, so index 2 of "abc" is the b. Only that character changes, in the
    // variable itself.
    EXPECT_EQ(str->GetValue().AsString(), QStringLiteral("axc"));
    EXPECT_EQ(second->GetValue().AsString(), QStringLiteral("x"));

    // For three characters the valid indexes are 1 to 3, so these are the values just outside each
    // end and a negative one. Reads and writes are both checked.
    for (int bad : {0, 4, -1}) {
        std::vector<std::vector<std::unique_ptr<TfsCustomExpression>>> badIdx(2);
        badIdx[1].push_back(Const(s, Variant(bad)));
        auto out = Dsgn(s, {str, helper.get()}, std::move(badIdx));
        EXPECT_THROW(out->GetValue(), platform::ERangeError) << bad;
        EXPECT_THROW(out->SetValue(Variant(QStringLiteral("y"))), platform::ERangeError) << bad;
    }

    // var a: array[1..2, 0..1] of Variant
    TfsVariable* a = NewVar(s, "a", fvtArray, platform::VarArrayCreate({1, 2, 0, 1}, platform::varVariant));
    auto accessor = std::make_unique<TfsArrayHelper>(QString(), 2, fvtVariant, QStringLiteral("Variant"));
    // Attaches the element accessor to the array variable; the test keeps ownership through its
    // unique_ptr.
    a->SetRefItem(accessor.get());
    // Builds a[i, j]. Both indexes go into the same argument list, since the accessor is a single
    // step with two dimensions.
    auto element = [&](int i, int j) {
        std::vector<std::vector<std::unique_ptr<TfsCustomExpression>>> ij(2);
        ij[1].push_back(Const(s, Variant(i)));
        ij[1].push_back(Const(s, Variant(j)));
        return Dsgn(s, {a, accessor.get()}, std::move(ij));
    };
    auto a21 = element(2, 1);
    ASSERT_EQ(a21->Kind(), dkArray);
    a21->SetValue(Variant(7));
    element(1, 0)->SetValue(Variant(QStringLiteral("s")));
    // Reads the array held by the variable without the accessor, which proves that the element was
    // stored in place.
    EXPECT_EQ(platform::VarArrayGet(a->GetValue(), {2, 1}).AsInteger(), 7);
    EXPECT_EQ(element(1, 0)->GetValue().AsString(), QStringLiteral("s"));
    // The first index exceeds its upper bound of 2. Arrays report this with a variant error,
    // unlike strings, which raise a range error.
    EXPECT_THROW(element(3, 0)->GetValue(), platform::EVariantError);
}

TEST_F(ClassTest, AutomationMembersRaiseTheOleError)
{
    // Used directly, without a script or a designator, as the error comes from the helper itself.
    TfsOLEHelper helper(QStringLiteral("Visible"));
    try {
        helper.SetValue(Variant(true));
        ADD_FAILURE() << "no error";
    } catch (const platform::EOleError& e) {
        // Only the beginning is compared: the code and the member name are fixed, while the
        // description after them may vary.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("OLE error 80004001: Visible: "))) << e.what();
    }
    EXPECT_THROW(helper.GetValue(), platform::EOleError);
}
