#include "platform/runtime/string_list.h"
#include "platform/runtime/typeinfo.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A text object's shape: one published line list declared as the base class,
// one as the concrete list. Inspectors pick the lines editor by these types.
class TNote : public TPersistent {
public:
    KELVORA_CLASS(TNote)
    TStrings* Lines() const { return lines_.get(); }
    void SetLines(TStrings* value) { lines_->Assign(value); }
    TStringList* Items() const { return items_.get(); }
    void SetItems(TStringList* value) { items_->Assign(value); }

private:
    std::unique_ptr<TStringList> lines_ = std::make_unique<TStringList>();
    std::unique_ptr<TStringList> items_ = std::make_unique<TStringList>();
};

const TClassInfo& TNote::StaticClassInfo()
{
    using P = TPropBuilder<TNote>;
    static const TClassInfo info = TClassInfo::Plain("TNote", TPersistent::StaticClassInfo(),
                                                     {
                                                         P::Object("Lines", &TNote::Lines, &TNote::SetLines),
                                                         P::Object("Items", &TNote::Items, &TNote::SetItems),
                                                     });
    return info;
}

TEST(StringListTypeInfo, PublishedListsReportTheirDeclaredClass)
{
    struct Case {
        const char* property;
        const char* typeName;
        const TClassInfo* declared;
    };
    const Case cases[] = {
        {"Lines", "TStrings", &TStrings::StaticClassInfo()},
        {"Items", "TStringList", &TStringList::StaticClassInfo()},
    };
    TNote note;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        const TPropInfo* prop = note.ClassInfo().FindProperty(c.property);
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->Kind(), TTypeKind::tkClass);
        EXPECT_EQ(prop->PropType().Name(), QString::fromLatin1(c.typeName));
        EXPECT_EQ(prop->PropType().ClassType(), c.declared);
        // An editor registered for TStrings serves both, by inheritance.
        EXPECT_TRUE(prop->PropType().ClassType()->InheritsFrom(TStrings::StaticClassInfo()));
        EXPECT_EQ(prop->GetObject(note)->ClassName(), QStringLiteral("TStringList"));
    }

    // The setter refuses an object of another class instead of misreading it.
    TPersistent other;
    EXPECT_THROW(note.ClassInfo().FindProperty("Lines")->SetObject(note, &other), EInvalidCast);
    TStringList source;
    source.Add(QStringLiteral("first"));
    note.ClassInfo().FindProperty("Lines")->SetObject(note, &source);
    EXPECT_EQ(note.Lines()->Text(), QStringLiteral("first\r\n"));
}

} // namespace
