/*
 * Checks run-time class and property descriptions against a small family: a pen that is no
 * component, a shape that owns a pen, a circle derived from the shape, and an object that is both
 * pen and shape. Their StaticClassInfo functions list properties through a builder; a test looks a
 * property up by name, reads or writes through it on a live object and compares the result with
 * the plain getter. Descriptions are function-local statics with one address for the whole run, so
 * tests compare them by address. The class registry is shared between tests, so a test that
 * registers classes takes them out again before it ends.
 */
#include "platform/runtime/components.h"
#include "platform/runtime/typeinfo.h"

#include "expect_raises.h"

#include <gtest/gtest.h>
#include <memory>

using namespace platform;
using testsupport::ExpectRaises;

namespace {

// The ordinals 0, 1 and 2 serve twice: as positions in the name list below and as bit numbers in a
// TShades mask.
enum TShade { shLight, shDark, shPale };

const TTypeInfo& TypeInfoTShade()
{
    // The names must stand in ordinal order, because EnumName(2) is expected to give shPale.
    static const TTypeInfo t = TTypeInfo::Enumeration("TShade", {"shLight", "shDark", "shPale"});
    return t;
}

const TTypeInfo& TypeInfoTShades()
{
    // The set takes its element names from the enumeration, and ordinal n is the bit 1 << n.
    // shLight with shPale is therefore 1 + 4 = 5.
    static const TTypeInfo t = TTypeInfo::Set("TShades", TypeInfoTShade());
    return t;
}

// Derives from TPersistent and not from TComponent, so the tests can pass it where a shape is
// required and expect EInvalidCast.
class TPen : public TPersistent {
public:
    KELVORA_CLASS(TPen)
    int Width() const { return width_; }
    void SetWidth(int v) { width_ = v; }

private:
    // The property list states this starting value again as Default(1), so a change to one needs
    // the same change to the other.
    int width_ = 1;
};

const TClassInfo& TPen::StaticClassInfo()
{
    using P = TPropBuilder<TPen>;
    // Plain fits here because a pen has no constructor that takes an owner, which is what
    // CreateComponent is given when a component is made from its description.
    static const TClassInfo info = TClassInfo::Plain("TPen", TPersistent::StaticClassInfo(),
                                                     {
                                                         P::Integer("Width", &TPen::Width, &TPen::SetWidth).Default(1),
                                                     });
    return info;
}

// Carries properties of many kinds, so that each accessor pair of TPropInfo has something to work
// on.
class TShape : public TComponent {
public:
    KELVORA_CLASS(TShape)
    explicit TShape(TComponent* owner) : TComponent(owner) {}
    double Left() const { return left_; }
    void SetLeft(double v) { left_ = v; }
    TShade Shade() const { return shade_; }
    void SetShade(TShade v) { shade_ = v; }
    // The set is held as a bit mask; three elements need bits 0 to 2, which fit in eight bits.
    quint8 Shades() const { return shades_; }
    void SetShades(quint8 v) { shades_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    QChar Letter() const { return letter_; }
    void SetLetter(QChar v) { letter_ = v; }
    QString Caption() const { return caption_; }
    void SetCaption(const QString& v) { caption_ = v; }
    // There is no setter, so the property is published read-only: HasSetter is false and SetOrd
    // raises EPropertyError.
    qint64 Big() const { return big_; }
    Variant Value() const { return value_; }
    void SetValue(const Variant& v) { value_ = v; }
    // Hands out a borrowed pointer. The shape keeps ownership, so the result is valid only as long
    // as the shape is.
    TPen* Pen() const { return pen_.get(); }
    TShape* Buddy() const { return buddy_; }
    void SetBuddy(TShape* v) { buddy_ = v; }
    TMethod OnClick() const { return onClick_; }
    void SetOnClick(const TMethod& v) { onClick_ = v; }

private:
    double left_ = 0;
    TShade shade_ = shLight;
    quint8 shades_ = 0;
    bool visible_ = true;
    QChar letter_;
    QString caption_;
    // Larger than 32 bits can hold, so a read that passes through a 32-bit integer would not
    // return the same number.
    qint64 big_ = 5000000000LL;
    // Made together with the shape and replaced by no method, so Pen() is not null during the
    // shape's life.
    std::unique_ptr<TPen> pen_ = std::make_unique<TPen>();
    // Not owned: whoever sets a buddy has to keep it alive while it is in use here.
    TShape* buddy_ = nullptr;
    Variant value_;
    TMethod onClick_;
};

const TClassInfo& TShape::StaticClassInfo()
{
    using P = TPropBuilder<TShape>;
    // Component<TShape> lets the registry construct the class from its description. The parent
    // description supplies the inherited properties, and the order of this list is the order
    // Properties() reports.
    static const TClassInfo info = TClassInfo::Component<TShape>(
        "TShape", TComponent::StaticClassInfo(),
        {
            P::Float("Left", &TShape::Left, &TShape::SetLeft),
            P::Enum("Shade", TypeInfoTShade(), &TShape::Shade, &TShape::SetShade).Default(shLight),
            P::Set("Shades", TypeInfoTShades(), &TShape::Shades, &TShape::SetShades).Default(0),
            P::Bool("Visible", &TShape::Visible, &TShape::SetVisible).Default(true),
            P::Char("Letter", &TShape::Letter, &TShape::SetLetter),
            P::String("Caption", &TShape::Caption, &TShape::SetCaption),
            P::Int64("Big", &TShape::Big),
            P::Object("Pen", &TShape::Pen),
            P::Object("Buddy", &TShape::Buddy, &TShape::SetBuddy),
            P::Variant("Value", &TShape::Value, &TShape::SetValue),
            P::Method("OnClick", TypeInfoTNotifyEvent(), &TShape::OnClick, &TShape::SetOnClick),
        });
    return info;
}

// A descendant that adds a property and redeclares a base one with a new default.
class TCircle : public TShape {
public:
    KELVORA_CLASS(TCircle)
    using TShape::TShape;
    int Radius() const { return radius_; }
    void SetRadius(int v) { radius_ = v; }

private:
    int radius_ = 0;
};

const TClassInfo& TCircle::StaticClassInfo()
{
    using P = TPropBuilder<TCircle>;
    // Shade is inherited, so &TCircle::Shade is a pointer to a member of TShape, and the builder
    // for TCircle has to accept it. Listing it again changes the default seen through TCircle
    // without adding a second entry.
    static const TClassInfo info = TClassInfo::Component<TCircle>(
        "TCircle", TShape::StaticClassInfo(),
        {
            P::Integer("Radius", &TCircle::Radius, &TCircle::SetRadius),
            P::Enum("Shade", TypeInfoTShade(), &TCircle::Shade, &TCircle::SetShade).Default(shDark),
        });
    return info;
}

// Reduces a description to its property names, so one comparison covers order, count and
// duplicates.
QStringList Names(const TClassInfo& info)
{
    QStringList out;
    for (const TPropInfo* p : info.Properties())
        out << p->Name();
    return out;
}

TEST(TypeInfo, PropertiesComeBaseFirstInDeclarationOrder)
{
    // Fourteen names: two from TComponent, eleven from TShape and one from TCircle. TCircle lists
    // two properties, but Shade was already there.
    EXPECT_EQ(Names(TCircle::StaticClassInfo()),
              QStringList({"Name", "Tag", "Left", "Shade", "Shades", "Visible", "Letter", "Caption", "Big", "Pen",
                           "Buddy", "Value", "OnClick", "Radius"}));
    // The redeclared property keeps its place but carries the new default.
    EXPECT_EQ(TCircle::StaticClassInfo().FindProperty("SHADE")->DefaultValue(), shDark);
    // The redeclaration must not leak into the parent's description. The lookups here also show
    // that case is ignored.
    EXPECT_EQ(TShape::StaticClassInfo().FindProperty("shade")->DefaultValue(), shLight);
    // An unknown name gives null and not an exception, and a parent does not see what its
    // descendant adds.
    EXPECT_EQ(TShape::StaticClassInfo().FindProperty("Radius"), nullptr);
}

TEST(TypeInfo, KindsAndTypeNamesLetReadersMatchEditors)
{
    const TClassInfo& c = TShape::StaticClassInfo();
    // The expected names are those of the property system and not of C++: a double is Extended,
    // and a bool is an enumeration called Boolean.
    struct Case {
        const char* prop;
        TTypeKind kind;
        const char* typeName;
    } cases[] = {
        {"Left", TTypeKind::tkFloat, "Extended"},   {"Shade", TTypeKind::tkEnumeration, "TShade"},
        {"Shades", TTypeKind::tkSet, "TShades"},    {"Visible", TTypeKind::tkEnumeration, "Boolean"},
        {"Letter", TTypeKind::tkWChar, "WideChar"}, {"Caption", TTypeKind::tkUString, "String"},
        {"Big", TTypeKind::tkInt64, "Int64"},       {"Pen", TTypeKind::tkClass, "TPen"},
        {"Buddy", TTypeKind::tkClass, "TShape"},    {"Tag", TTypeKind::tkInteger, "Integer"},
        {"Value", TTypeKind::tkVariant, "Variant"},
    };
    for (const Case& k : cases) {
        const TPropInfo* p = c.FindProperty(k.prop);
        // Ends the test on a missing property, since the next lines dereference the pointer.
        ASSERT_NE(p, nullptr) << k.prop;
        EXPECT_EQ(p->Kind(), k.kind) << k.prop;
        EXPECT_EQ(p->PropType().Name(), k.typeName) << k.prop;
    }
    // Compared by address: the set must refer to the one enumeration description and not to an
    // equal copy.
    EXPECT_EQ(c.FindProperty("Shades")->PropType().CompType(), &TypeInfoTShade());
    EXPECT_EQ(c.FindProperty("Pen")->PropType().ClassType(), &TPen::StaticClassInfo());
    EXPECT_TRUE(c.FindProperty("Pen")->PropType().ClassType()->InheritsFrom(TPersistent::StaticClassInfo()));
    EXPECT_FALSE(c.FindProperty("Pen")->PropType().ClassType()->InheritsFrom("TComponent"));
    EXPECT_FALSE(c.FindProperty("Big")->HasSetter());
    EXPECT_EQ(TypeInfoTShade().EnumName(2), "shPale");
    // An ordinal without a name comes back as its number in text. In the other direction an
    // unknown name gives -1, which is no ordinal of this type.
    EXPECT_EQ(TypeInfoTShade().EnumName(7), "7");
    EXPECT_EQ(TypeInfoTShade().EnumValue("SHDARK"), 1);
    EXPECT_EQ(TypeInfoTShade().EnumValue("shBlue"), -1);
}

TEST(TypeInfo, ValuesAreReadAndWrittenByKind)
{
    // Both shapes are locals without an owner. The second one becomes the first one's buddy and so
    // has to outlive that use.
    TShape s(nullptr);
    TShape other(nullptr);
    const TClassInfo& c = s.ClassInfo();
    c.FindProperty("Left")->SetFloat(s, 10.5);
    c.FindProperty("Shade")->SetOrd(s, shPale);
    // 5 is bits 0 and 2, that is shLight and shPale.
    c.FindProperty("Shades")->SetOrd(s, 5);
    c.FindProperty("Visible")->SetOrd(s, 0);
    // 0x4E2D does not fit in eight bits, so the character has to travel as a full UTF-16 unit.
    c.FindProperty("Letter")->SetOrd(s, 0x4E2D);
    c.FindProperty("Caption")->SetStr(s, "x");
    c.FindProperty("Buddy")->SetObject(s, &other);
    c.FindProperty("Value")->SetVariant(s, Variant(QStringLiteral("v")));
    EXPECT_EQ(s.Left(), 10.5);
    EXPECT_EQ(s.Shade(), shPale);
    EXPECT_EQ(s.Shades(), 5);
    EXPECT_FALSE(s.Visible());
    EXPECT_EQ(s.Letter(), QChar(0x4E2D));
    EXPECT_EQ(c.FindProperty("Caption")->GetStr(s), "x");
    EXPECT_EQ(c.FindProperty("Big")->GetOrd(s), 5000000000LL);
    EXPECT_EQ(c.FindProperty("Buddy")->GetObject(s), &other);
    EXPECT_EQ(c.FindProperty("Pen")->GetObject(s), s.Pen());
    EXPECT_EQ(VarToStr(c.FindProperty("Value")->GetVariant(s)), "v");
    // The declared kind decides which accessor works. The Variant holds text at this point, yet
    // GetStr still refuses it.
    EXPECT_THROW(c.FindProperty("Value")->GetStr(s), EPropertyError);

    // Misuse is an error, never a silent no-op or a bad cast.
    EXPECT_THROW(c.FindProperty("Big")->SetOrd(s, 1), EPropertyError);
    EXPECT_THROW(c.FindProperty("Caption")->GetOrd(s), EPropertyError);
    TPen pen;
    // A pen is a valid object but not a TShape, so the setter must refuse it before it reaches a
    // TShape pointer.
    EXPECT_THROW(c.FindProperty("Buddy")->SetObject(s, &pen), EInvalidCast);
    // Here the object is wrong and not the value: a pen has no Left.
    EXPECT_THROW(c.FindProperty("Left")->GetFloat(pen), EInvalidCast);
    // Null passes the class check and clears the reference.
    c.FindProperty("Buddy")->SetObject(s, nullptr);
    EXPECT_EQ(s.Buddy(), nullptr);

    // An enumeration never holds a value outside its type; the property keeps its value.
    for (qint64 bad : {-1LL, 3LL, 65LL}) {
        // -1 and 3 are the nearest values outside 0..2. 65 would turn into the valid ordinal 1 if
        // it were reduced modulo 64.
        SCOPED_TRACE(bad);
        ExpectRaises<EPropertyError>([&] { c.FindProperty("Shade")->SetOrd(s, bad); }, "Invalid property value");
    }
    // Still the value written near the top, so the three refused writes changed nothing.
    EXPECT_EQ(s.Shade(), shPale);
    // A Boolean takes any ordinal: Variants give True as -1.
    c.FindProperty("Visible")->SetOrd(s, -1);
    EXPECT_TRUE(s.Visible());
}

TEST(TypeInfo, EventPropertiesHoldSharedCallables)
{
    TShape s(nullptr);
    const TPropInfo* onClick = s.ClassInfo().FindProperty("OnClick");
    ASSERT_NE(onClick, nullptr);
    EXPECT_EQ(onClick->Kind(), TTypeKind::tkMethod);
    // Reading an event without a handler is allowed and gives an unassigned method.
    EXPECT_FALSE(onClick->GetMethod(s).Assigned());
    EXPECT_THROW(onClick->GetOrd(s), EPropertyError);

    // A var argument's new value reaches the caller; the result comes back.
    const TMethod twice([](std::vector<Variant>& args) {
        // The handler gets the vector by reference, so assigning to an element is how a var
        // argument travels back: 21 * 2 leaves 42.
        args[0] = args[0] * Variant(2);
        return Variant(QStringLiteral("done"));
    });
    onClick->SetMethod(s, twice);
    // A named vector is needed, because a temporary does not bind to the handler's non-const
    // reference.
    std::vector<Variant> args{Variant(21)};
    EXPECT_EQ(VarToStr(s.OnClick()(args)), "done");
    EXPECT_EQ(args[0].AsInteger(), 42);

    // Equal by identity: a copy is the same handler, an identical lambda is not.
    const TMethod same([](std::vector<Variant>&) { return Variant(); });
    const TMethod lookalike([](std::vector<Variant>&) { return Variant(); });
    EXPECT_TRUE(onClick->GetMethod(s) == twice);
    EXPECT_FALSE(same == lookalike);
    EXPECT_TRUE(TMethod() == TMethod());
    std::vector<Variant> none;
    // Invoking an unassigned method is no error; it gives an Empty Variant.
    EXPECT_TRUE(TMethod().Invoke(none).IsEmpty());
}

TEST(TypeInfo, MethodHeadersListParametersWithTheirFlags)
{
    // Flags become prefixes, as in "const array of B", and a function adds its result type after a
    // colon. Without parameters the brackets go but the space stays; a safe procedure gets no
    // keyword.
    const struct {
        TTypeInfo type;
        const char* header;
    } cases[] = {
        {TTypeInfo::Method("TNotifyEvent", TMethodKind::mkProcedure, {{0, "Sender", "TObject"}}),
         "procedure (Sender: TObject);"},
        {TTypeInfo::Method("TE", TMethodKind::mkFunction,
                           {{pfVar, "A", "Integer"}, {pfConst | pfArray, "B", "Variant"}, {pfOut, "C", "string"}},
                           "Boolean"),
         "function (var A: Integer; const array of B: Variant; out C: string): Boolean;"},
        {TTypeInfo::Method("TC", TMethodKind::mkClassProcedure, {}), "class procedure ;"},
        {TTypeInfo::Method("TS", TMethodKind::mkSafeProcedure, {{0, "X", "Integer"}}), "(X: Integer);"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.type.MethodHeader(), c.header);
}

TEST(TypeInfo, SetsHaveATextForm)
{
    // Bits map to names from the lowest up, so 5 = 1 + 4 reads shLight, shPale. Each row is
    // checked in both directions.
    const struct {
        qint64 mask;
        const char* text;
    } cases[] = {{0, "[]"}, {1, "[shLight]"}, {5, "[shLight,shPale]"}, {7, "[shLight,shDark,shPale]"}};
    for (const auto& c : cases) {
        EXPECT_EQ(SetToString(TypeInfoTShades(), c.mask), c.text);
        EXPECT_EQ(StringToSet(TypeInfoTShades(), QString::fromUtf8(c.text)), c.mask);
    }
    // The last argument leaves out the brackets. 6 is 2 + 4, so the names are shDark and shPale.
    EXPECT_EQ(SetToString(TypeInfoTShades(), 6, false), "shDark,shPale");
    // The enumeration is accepted in place of the set, and blanks, case and order do not matter: 4
    // + 1 = 5.
    EXPECT_EQ(StringToSet(TypeInfoTShade(), u" [ SHPALE , shlight ] "), 5);
    EXPECT_EQ(StringToSet(TypeInfoTShades(), u"shDark"), 2);
    // One unknown name, or the empty name after a trailing comma, rejects the whole text.
    for (const char16_t* bad : {u"[shLight,shDim]", u"[shLight,]"})
        EXPECT_THROW(StringToSet(TypeInfoTShades(), bad), EPropertyError) << QString::fromUtf16(bad).toStdString();
}

// A pen and a shape in one object: it holds two TObject parts, and the
// shape's is not at its start.
class TPenShape : public TPen, public TShape {
public:
    TPenShape() : TShape(nullptr) {}
};

// Accessors remember the last class they found to be of theirs; every other
// object is still checked, whatever was read before it.
TEST(TypeInfo, EveryObjectIsCheckedAgainstThePropertysClass)
{
    // One property object serves every row below, so whatever it remembers from one row is still
    // there for the next.
    const TPropInfo& left = *TShape::StaticClassInfo().FindProperty("Left");
    TShape shape(nullptr);
    TCircle circle(nullptr);
    TPenShape both;
    TPen pen;
    shape.SetLeft(1);
    circle.SetLeft(2);
    both.SetLeft(3);
    // The casts choose which of the two TObject parts to use; converting the object straight to
    // TObject would be ambiguous.
    const TObject& bothAsShape = static_cast<const TShape&>(both);
    const TObject& bothAsPen = static_cast<const TPen&>(both);
    // The row order matters: a class is repeated, then followed by an object that must be refused,
    // and the two views of the double object come both after a refusal and next to each other.
    struct Case {
        const TObject* object;
        double left; // -1: not a shape
    } cases[] = {
        {&shape, 1}, {&shape, 1}, {&pen, -1}, {&circle, 2}, {&shape, 1},      {&bothAsShape, 3},
        {&pen, -1},  {&bothAsPen, 3}, {&bothAsShape, 3}, {&circle, 2}, {&pen, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object->ClassName().toStdString() + " " + std::to_string(c.left));
        if (c.left < 0) {
            EXPECT_THROW(left.GetFloat(*c.object), EInvalidCast);
            // Casting const away is allowed here, since the objects in the table are all non-const
            // locals.
            EXPECT_THROW(left.SetFloat(const_cast<TObject&>(*c.object), 5), EInvalidCast);
        } else {
            EXPECT_EQ(left.GetFloat(*c.object), c.left);
        }
    }
    // Written through the pen part, the value must land in the shape part, which starts at another
    // address.
    left.SetFloat(const_cast<TObject&>(bothAsPen), 4);
    EXPECT_EQ(both.Left(), 4);
}

TEST(TypeInfo, RegistryFindsClassesByNameAndConstructsThem)
{
    RegisterClasses({&TShape::StaticClassInfo(), &TCircle::StaticClassInfo()});
    RegisterClass(TShape::StaticClassInfo()); // again: harmless
    EXPECT_EQ(GetClass("tcircle"), &TCircle::StaticClassInfo());
    // GetClass reports a missing class as null, while FindClass raises EClassNotFound.
    EXPECT_EQ(GetClass("TNothing"), nullptr);
    ExpectRaises<EClassNotFound>([] { FindClass("TNothing"); }, "找不到类 TNothing");
    // Has the name of a registered class but is another description, so it is refused. Repeating
    // the same description was accepted above.
    static const TClassInfo impostor = TClassInfo::Plain("TShape", TComponent::StaticClassInfo(), {});
    EXPECT_THROW(RegisterClass(impostor), EFilerError);

    TComponent owner(nullptr);
    TComponent* made = FindClass("TCircle").CreateComponent(&owner);
    EXPECT_EQ(made->ClassName(), "TCircle");
    EXPECT_EQ(made->Owner(), &owner);
    EXPECT_TRUE(made->InheritsFrom(TShape::StaticClassInfo()));
    // TComponent's own description cannot make an instance.
    EXPECT_THROW(TComponent::StaticClassInfo().CreateComponent(&owner), EAbstractError);

    // The next test expects TCircle to be unknown once its scope ends, so it must not stay
    // registered here.
    UnRegisterClass(TCircle::StaticClassInfo());
    UnRegisterClass(TShape::StaticClassInfo());
    EXPECT_EQ(GetClass("TCircle"), nullptr);
}

// A scoped registration stands in front of the class registered under the same
// name and gives the name back when it ends, innermost scope first.
TEST(TypeInfo, ScopedRegistrationShadowsAndRestores)
{
    // Two further descriptions named TShape, told apart by address. Plain registration refuses
    // such a clash; a scope allows it.
    static const TClassInfo standIn = TClassInfo::Plain("TShape", TComponent::StaticClassInfo(), {});
    static const TClassInfo other = TClassInfo::Plain("TShape", TComponent::StaticClassInfo(), {});
    RegisterClass(TShape::StaticClassInfo());
    {
        // TShape is already registered and gets shadowed. TCircle is not, so the scope adds it and
        // its end must remove it.
        TScopedClassRegistration outer({&standIn, &TCircle::StaticClassInfo()});
        EXPECT_EQ(GetClass("TShape"), &standIn);
        EXPECT_EQ(GetClass("TCircle"), &TCircle::StaticClassInfo());
        {
            TScopedClassRegistration inner({&other});
            EXPECT_EQ(GetClass("tshape"), &other);
        }
        EXPECT_EQ(GetClass("TShape"), &standIn);
    }
    EXPECT_EQ(GetClass("TShape"), &TShape::StaticClassInfo());
    EXPECT_EQ(GetClass("TCircle"), nullptr);
    UnRegisterClass(TShape::StaticClassInfo());
}

} // namespace
