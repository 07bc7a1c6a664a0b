/*
 * Checks that components survive being written to the binary form format and read back, and that
 * damaged input raises EReadError. Small classes declare published properties of each kind the
 * tests need; TWriter and TReader find these through the StaticClassInfo tables, not through the
 * C++ members. Most tests fill a component, take its bytes and read them into a fresh one, or feed
 * the reader bytes made by hand. The last test leaves streaming aside and follows how a collection
 * numbers its items and reports changes.
 */
#include "platform/graphics/font.h"
#include "platform/runtime/component_stream.h"
#include "platform/runtime/object_lists.h"

#include "expect_raises.h"

#include <gtest/gtest.h>
#include <memory>

using namespace platform;
using testsupport::ExpectRaises;

namespace {

// The order gives the ordinals 0 to 2, which are also the bit numbers in a set of tones, so the
// names in the type information must keep this order.
enum TTone { toSoft, toLoud, toMuted };

const TTypeInfo& TypeInfoTTone()
{
    static const TTypeInfo t = TTypeInfo::Enumeration("TTone", {"toSoft", "toLoud", "toMuted"});
    return t;
}

const TTypeInfo& TypeInfoTTones()
{
    // The set takes its member names from the enumeration's type information, which the call
    // builds first if it doesn't exist yet.
    static const TTypeInfo t = TTypeInfo::Set("TTones", TypeInfoTTone());
    return t;
}

class TNote : public TCollectionItem {
public:
    KELVORA_CLASS(TNote)
    QString Text() const { return text_; }
    void SetText(const QString& v) { text_ = v; }
    // Copying a collection depends on this: without it the copied items would not get their text.
    // The source has to be a TNote too.
    void Assign(const TPersistent* source) override { text_ = DownCast<const TNote>(source)->text_; }

private:
    QString text_;
};

const TClassInfo& TNote::StaticClassInfo()
{
    using P = TPropBuilder<TNote>;
    static const TClassInfo info =
        TClassInfo::Plain("TNote", TCollectionItem::StaticClassInfo(), {P::String("Text", &TNote::Text, &TNote::SetText)});
    return info;
}

class TNotes : public TCollection {
public:
    // The collection creates its items through this factory. As it makes nothing but TNote, the
    // tests can cast what Add, Insert and Items return with static_cast.
    explicit TNotes(TPersistent* owner = nullptr) : TCollection([] { return std::make_unique<TNote>(); }, owner) {}
    QList<int> updates; // -1 for the whole collection

protected:
    // A null item means the collection as a whole changed. Recording -1 keeps that apart from item
    // IDs, which start at 0.
    void Update(TCollectionItem* item) override { updates << (item != nullptr ? item->ID() : -1); }
};

class TPad : public TPersistent {
public:
    KELVORA_CLASS(TPad)
    double Width() const { return width_; }
    void SetWidth(double v) { width_ = v; }

private:
    double width_ = 0;
};

const TClassInfo& TPad::StaticClassInfo()
{
    using P = TPropBuilder<TPad>;
    static const TClassInfo info =
        TClassInfo::Plain("TPad", TPersistent::StaticClassInfo(), {P::Float("Width", &TPad::Width, &TPad::SetWidth)});
    return info;
}

class TBox : public TComponent {
public:
    KELVORA_CLASS(TBox)
    explicit TBox(TComponent* owner) : TComponent(owner) {}

    int Count() const { return count_; }
    void SetCount(int v) { count_ = v; }
    TTone Tone() const { return tone_; }
    void SetTone(TTone v) { tone_ = v; }
    // One bit for each tone, at its ordinal: 5 is bits 0 and 2, so toSoft and toMuted.
    quint32 Tones() const { return tones_; }
    void SetTones(quint32 v) { tones_ = v; }
    bool Open() const { return open_; }
    void SetOpen(bool v) { open_ = v; }
    qint64 Big() const { return big_; }
    void SetBig(qint64 v) { big_ = v; }
    QString Label() const { return label_; }
    void SetLabel(const QString& v) { label_ = v; }
    Variant Value() const { return value_; }
    void SetValue(const Variant& v) { value_ = v; }
    // The box owns its pad and its notes and hands out plain pointers, valid as long as the box
    // lives. The link is different: it points to another box that this one neither owns nor
    // deletes.
    TPad* Pad() const { return pad_.get(); }
    TNotes* Notes() const { return notes_.get(); }
    TBox* Link() const { return link_; }
    void SetLink(TBox* v) { link_ = v; }

private:
    int count_ = 0;
    TTone tone_ = toSoft;
    quint32 tones_ = 0;
    // Must agree with the default declared for Open below. A property equal to its declared
    // default isn't written, so if the two differed, a box holding that default would come back
    // with this value instead.
    bool open_ = true;
    qint64 big_ = 0;
    QString label_;
    Variant value_;
    std::unique_ptr<TPad> pad_ = std::make_unique<TPad>();
    std::unique_ptr<TNotes> notes_ = std::make_unique<TNotes>();
    TBox* link_ = nullptr;
};

const TClassInfo& TBox::StaticClassInfo()
{
    using P = TPropBuilder<TBox>;
    // Properties are written in the order listed here, so moving a line changes the bytes the
    // tests compare. Pad and Notes have no setter and are filled in place in the object the box
    // already has. Link has one, because it is stored as a name and set once that name is found.
    static const TClassInfo info = TClassInfo::Component<TBox>(
        "TBox", TComponent::StaticClassInfo(),
        {
            P::Integer("Count", &TBox::Count, &TBox::SetCount),
            P::Enum("Tone", TypeInfoTTone(), &TBox::Tone, &TBox::SetTone).Default(toSoft),
            P::Set("Tones", TypeInfoTTones(), &TBox::Tones, &TBox::SetTones),
            P::Bool("Open", &TBox::Open, &TBox::SetOpen).Default(true),
            P::Int64("Big", &TBox::Big, &TBox::SetBig),
            P::String("Label", &TBox::Label, &TBox::SetLabel),
            P::Variant("Value", &TBox::Value, &TBox::SetValue),
            P::Object("Pad", &TBox::Pad),
            P::Object("Notes", &TBox::Notes),
            P::Object("Link", &TBox::Link, &TBox::SetLink),
        });
    return info;
}

// A byte literal that may hold zeros.
#define B(literal) QByteArray(literal, sizeof(literal) - 1)

QByteArray Written(TComponent& c)
{
    TWriter w;
    w.WriteComponent(c);
    return w.Bytes();
}

// Gives the properties, except Link, values away from their defaults, so that each one is written.
// Some also need a wider form: -300 doesn't fit in one byte, and 5000000000 doesn't fit in 32
// bits. Link stays null so that the block can be read without a second component.
std::unique_ptr<TBox> Filled(TComponent* owner)
{
    auto box = std::make_unique<TBox>(owner);
    box->SetName("Box1");
    box->SetCount(-300);
    box->SetTone(toMuted);
    box->SetTones(5);
    box->SetOpen(false);
    box->SetBig(5000000000LL);
    box->SetLabel(QStringLiteral("标签"));
    box->SetValue(Variant::FromCurrency(12345));
    box->Pad()->SetWidth(2.5);
    static_cast<TNote*>(box->Notes()->Add())->SetText("one");
    static_cast<TNote*>(box->Notes()->Add())->SetText(QStringLiteral("二"));
    return box;
}

TEST(ComponentForm, PublishedPropertiesOfEveryKindRoundTrip)
{
    TComponent owner(nullptr);
    std::unique_ptr<TBox> box = Filled(&owner);
    TBox other(&owner);
    other.SetName("Other");
    box->SetLink(&other);
    const QByteArray bytes = Written(*box);

    // The second owner has an "Other" of its own. The link must lead to that one, which shows it
    // was looked up by name under the reader's root and not carried over as a pointer. The root
    // therefore has to be set before reading.
    TComponent owner2(nullptr);
    TBox other2(&owner2);
    other2.SetName("Other");
    TBox back(&owner2);
    TReader reader(bytes);
    reader.SetRoot(&owner2);
    reader.ReadComponent(back);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(back.Name(), "Box1");
    EXPECT_EQ(back.Count(), -300);
    EXPECT_EQ(back.Tone(), toMuted);
    EXPECT_EQ(back.Tones(), 5u);
    EXPECT_FALSE(back.Open());
    EXPECT_EQ(back.Big(), 5000000000LL);
    EXPECT_EQ(back.Label(), QStringLiteral("标签"));
    EXPECT_EQ(back.Value().VarType(), varCurrency);
    EXPECT_EQ(back.Value().AsCurrency(), 12345);
    EXPECT_EQ(back.Pad()->Width(), 2.5);
    ASSERT_EQ(back.Notes()->Count(), 2);
    EXPECT_EQ(static_cast<TNote*>(back.Notes()->Items(1))->Text(), QStringLiteral("二"));
    EXPECT_EQ(back.Link(), &other2);
    // Written again, the same bytes.
    EXPECT_EQ(Written(back).toHex(), bytes.toHex());

    // Defaults are left out; an ordinal without a declared default and a
    // variant are always written.
    TBox plain(nullptr);
    // After the signature and class name comes a zero for the empty component name, then Count as
    // a one-byte integer 0 and Value as a single type byte. The last two zeros end the properties
    // and the children. The literal is split before "Count" because C is a hex digit and would be
    // taken into the escape \x05.
    EXPECT_EQ(Written(plain).toHex(),
              B("TPF0\x04TBox\x00\x05" "Count\x02\x00\x05Value\x0D\x00\x00").toHex());
}

// A component with a font, as forms and report components carry one.
class TLabelBox : public TComponent {
public:
    KELVORA_CLASS(TLabelBox)
    explicit TLabelBox(TComponent* owner) : TComponent(owner) {}
    TFont* Font() const { return font_.get(); }

private:
    std::unique_ptr<TFont> font_ = std::make_unique<TFont>();
};

const TClassInfo& TLabelBox::StaticClassInfo()
{
    using P = TPropBuilder<TLabelBox>;
    static const TClassInfo info = TClassInfo::Component<TLabelBox>("TLabelBox", TComponent::StaticClassInfo(),
                                                                    {P::Object("Font", &TLabelBox::Font)});
    return info;
}

TEST(ComponentForm, AFontsQualityIsWrittenCopiedAndReadBackUnlessDefault)
{
    TLabelBox plain(nullptr);
    // The property's name would stand in the bytes as plain text, so its absence shows that the
    // default quality is left out.
    EXPECT_FALSE(Written(plain).contains("Quality"));

    TLabelBox box(nullptr);
    box.Font()->SetQuality(TFontQuality::fqClearType);
    TLabelBox back(nullptr);
    TReader reader(Written(box));
    reader.ReadComponent(back);
    EXPECT_EQ(back.Font()->Quality(), TFontQuality::fqClearType);

    TFont copy;
    copy.Assign(box.Font());
    EXPECT_EQ(copy.Quality(), TFontQuality::fqClearType);
}

TEST(ComponentForm, DamagedBlocksRaiseTheReadError)
{
    TComponent owner(nullptr);
    std::unique_ptr<TBox> box = Filled(&owner);
    const QByteArray bytes = Written(*box);
    // Every cut of a good block.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        // The cut stops one byte short of the whole block, so even a missing final zero must
        // raise. Each cut gets a new box, as a failed read may already have set some properties.
        TBox back(nullptr);
        TReader reader(bytes.left(cut));
        EXPECT_THROW(reader.ReadComponent(back), EReadError) << "cut at " << cut;
    }
    // Each block is well formed up to the one thing its label names. For example, Tone is given
    // the ordinal 9 where only 0 to 2 exist, and Link names "Zz", which no component here is
    // called.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"signature", B("TPF1\x04TBox\x00\x00\x00")},
        {"another class", B("TPF0\x04TPad\x00\x00\x00")},
        {"unknown property", B("TPF0\x04TBox\x00\x03" "Foo\x02\x01\x00\x00")},
        {"unknown identifier", B("TPF0\x04TBox\x00\x04Tone\x07\x06toBlue\x00\x00")},
        {"ordinal outside the enumeration", B("TPF0\x04TBox\x00\x04Tone\x02\x09\x00\x00")},
        {"unknown set member", B("TPF0\x04TBox\x00\x05Tones\x0B\x04toAb\x00\x00\x00")},
        {"string for an integer", B("TPF0\x04TBox\x00\x05" "Count\x06\x01x\x00\x00")},
        {"collection for a nested object", B("TPF0\x04TBox\x00\x03Pad\x0E\x00\x00\x00")},
        {"unresolved reference", B("TPF0\x04TBox\x00\x04Link\x07\x02Zz\x00\x00")},
        {"invalid name", B("TPF0\x04TBox\x02" "1x\x00\x00")},
        {"a child", B("TPF0\x04TBox\x00\x00\x04TBox\x00\x00\x00\x00")},
    };
    for (const auto& c : cases) {
        TComponent root(nullptr);
        TBox back(&root);
        TReader reader(c.bytes);
        EXPECT_THROW(reader.ReadComponent(back), EReadError) << c.what;
    }
}

TEST(ComponentForm, CollectionsNumberTheirItemsAndReportChanges)
{
    TNotes notes;
    TNote* a = static_cast<TNote*>(notes.Add());
    TNote* b = static_cast<TNote*>(notes.Add());
    EXPECT_EQ(a->ID(), 0);
    EXPECT_EQ(b->ID(), 1);
    EXPECT_EQ(b->Index(), 1);
    EXPECT_EQ(b->Collection(), &notes);
    EXPECT_EQ(b->DisplayName(), "TNote");
    EXPECT_EQ(notes.updates, QList<int>({-1, -1}));

    // The IDs follow creation, not position: the item inserted at 0 still gets 2. The order goes
    // from c, a, b to b, c, a after SetIndex, so Delete(2) removes a. The four updates are the
    // insertion, the move, b's new display name with its ID 1, and the deletion.
    notes.updates.clear();
    TNote* c = static_cast<TNote*>(notes.Insert(0));
    EXPECT_EQ(c->ID(), 2);
    EXPECT_EQ(notes.Items(0), c);
    b->SetIndex(0);
    EXPECT_EQ(notes.Items(0), b);
    EXPECT_EQ(notes.FindItemID(2), c);
    EXPECT_EQ(notes.FindItemID(7), nullptr);
    b->SetDisplayName("x");
    notes.Delete(2);
    EXPECT_EQ(notes.Count(), 2);
    // The insertion reports once, after its bracket; an item's own change names it.
    EXPECT_EQ(notes.updates, QList<int>({-1, -1, 1, -1}));

    notes.updates.clear();
    // Changes between BeginUpdate and EndUpdate are held back and reported as one change of the
    // whole collection. The collection is empty afterwards, which is why index 0 is already out of
    // bounds for Delete and 1 for Insert.
    notes.BeginUpdate();
    notes.Add();
    notes.Clear();
    EXPECT_TRUE(notes.updates.isEmpty());
    notes.EndUpdate();
    EXPECT_EQ(notes.updates, QList<int>({-1}));
    ExpectRaises<EListError>([&] { notes.Delete(0); }, "List index out of bounds (0)");
    ExpectRaises<EListError>([&] { notes.Insert(1); }, "List index out of bounds (1)");

    TNotes copy;
    TBox owner(nullptr);
    TNotes source(&owner);
    EXPECT_EQ(source.Owner(), &owner);
    static_cast<TNote*>(source.Add())->SetText("kept");
    copy.Assign(&source);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(static_cast<TNote*>(copy.Items(0))->Text(), "kept");
}

} // namespace
