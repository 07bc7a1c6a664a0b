/*
 * Exercises the attribute text and child tree of the XML core through a thin derived class.
 * Lookups ignore case, and an element is tied to its parent as soon as it is created.
 */
#include "platform/runtime/xml_element.h"

#include <gtest/gtest.h>

namespace {

// The smallest layer on the core: values stored as they are.
class TItem : public platform::TXmlElement<TItem> {
public:
    void SetText(const QString& text) { text_ = text; }
    void SetProp(const QString& name, const QString& value) { SetEscapedAttribute(name, value); }
    QString GetProp(const QString& name) const
    {
        // A negative start means the attribute is absent, which reads as an empty string.
        const int start = AttributeStart(name);
        return start < 0 ? QString() : EscapedValueAt(start, name);
    }
};

TEST(XmlElement, AttributesAndChildrenUnderTheNameFold)
{
    TItem root;
    root.SetText(R"(Name="Memo1" xName="x" Left="10")");
    EXPECT_EQ(root.GetProp("name"), "Memo1"); // not the tail of "xName"
    EXPECT_EQ(root.GetProp("XNAME"), "x");
    // Replaces the attribute where it stands, taking the new spelling of its name; an absent one
    // is appended.
    root.SetProp("LEFT", "20");
    root.SetProp("Top", "5");
    EXPECT_EQ(root.Text(), R"(Name="Memo1" xName="x" LEFT="20" Top="5")");
    EXPECT_FALSE(root.PropExists("Ärger"));

    // FindItem creates a missing child, while Find only reports -1.
    TItem* band = root.FindItem("Band");
    EXPECT_EQ(root.FindItem("BAND"), band);
    EXPECT_EQ(root.Count(), 1);
    EXPECT_EQ(band->Parent(), &root);
    EXPECT_EQ(band->Root(), &root);
    EXPECT_EQ(root.Find("bänd"), -1);

    EXPECT_TRUE(band->ClosedBy("/band"));
    EXPECT_FALSE(band->ClosedBy("band"));
    EXPECT_FALSE(band->ClosedBy("/bands"));
    // The limit itself is still allowed.
    EXPECT_FALSE(TItem::TooDeep(256, 256));
    EXPECT_TRUE(TItem::TooDeep(257, 256));
}

} // namespace
