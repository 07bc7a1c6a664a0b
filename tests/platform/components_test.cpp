#include "platform/components.h"

#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

// Remembers what it was told, so notification order and targets show.
class TWatcher : public TComponent {
public:
    using TComponent::TComponent;
    ~TWatcher() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }
    std::vector<std::pair<TComponent*, TOperation>> heard;
    bool* destroyed = nullptr;

protected:
    void Notification(TComponent* c, TOperation op) override
    {
        heard.emplace_back(c, op);
        TComponent::Notification(c, op);
    }
};

TEST(Components, NamesAreIdentifiersUniqueAmongTheOwnersComponents)
{
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName("Memo1");

    struct Case {
        const char* name;
        const char* error; // nullptr: accepted
    } cases[] = {
        {"Memo2", nullptr},
        {"_x9", nullptr},
        {"", nullptr},
        {"MEMO1", "A component named MEMO1 already exists"},
        {"9lives", "'9lives' is not a valid component name"},
        {"a b", "'a b' is not a valid component name"},
        {"Näme", "'Näme' is not a valid component name"},
    };
    for (const Case& c : cases) {
        try {
            b->SetName(c.name);
            EXPECT_EQ(c.error, nullptr) << c.name;
            EXPECT_EQ(b->Name(), c.name);
        } catch (const EComponentError& e) {
            ASSERT_NE(c.error, nullptr) << c.name;
            EXPECT_EQ(e.Message(), c.error);
        }
    }
    // A component may change the case of its own name.
    a->SetName("MEMO1");
    EXPECT_EQ(a->Name(), "MEMO1");
    EXPECT_EQ(owner.FindComponent("memo1"), a);
    // Without an owner there is nothing to clash with.
    TComponent loose(nullptr);
    loose.SetName("MEMO1");
    EXPECT_EQ(loose.Name(), "MEMO1");
    // Taking over a component whose name the new owner already has fails.
    TComponent other(nullptr);
    auto* dup = new TComponent(&other);
    dup->SetName("memo1");
    EXPECT_THROW(owner.InsertComponent(dup), EComponentError);
    EXPECT_EQ(dup->Owner(), &other);
}

TEST(Components, OwnerKeepsOrderAndFreesWhatItOwns)
{
    bool firstGone = false, secondGone = false;
    {
        TComponent owner(nullptr);
        auto* first = new TWatcher(&owner);
        auto* second = new TWatcher(&owner);
        auto* third = new TComponent(&owner);
        first->destroyed = &firstGone;
        second->destroyed = &secondGone;
        ASSERT_EQ(owner.ComponentCount(), 3);
        EXPECT_EQ(owner.Components(0), first);
        EXPECT_EQ(third->ComponentIndex(), 2);

        delete third; // leaves the list by itself
        EXPECT_EQ(owner.ComponentCount(), 2);

        TComponent newOwner(nullptr);
        newOwner.InsertComponent(second); // moves, the old owner lets go
        EXPECT_EQ(owner.ComponentCount(), 1);
        EXPECT_EQ(second->Owner(), &newOwner);
        newOwner.RemoveComponent(second);
        EXPECT_EQ(second->Owner(), nullptr);
        std::unique_ptr<TComponent> keep(second);
    }
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(secondGone);
}

TEST(Components, FreeNotificationReachesTheOtherSideOnce)
{
    auto watcher = std::make_unique<TWatcher>(nullptr);
    auto* watched = new TComponent(nullptr);
    watched->FreeNotification(watcher.get());
    watched->FreeNotification(watcher.get());
    delete watched;
    ASSERT_EQ(watcher->heard.size(), 1u);
    EXPECT_EQ(watcher->heard[0].first, watched);
    EXPECT_EQ(watcher->heard[0].second, TOperation::opRemove);

    // Registration is mutual: freeing the watcher first leaves no dangling entry.
    auto* second = new TComponent(nullptr);
    auto* early = new TWatcher(nullptr);
    second->FreeNotification(early);
    delete early;
    delete second;

    // Removing the registration stops the notice.
    auto* third = new TComponent(nullptr);
    third->FreeNotification(watcher.get());
    third->RemoveFreeNotification(watcher.get());
    delete third;
    EXPECT_EQ(watcher->heard.size(), 1u);
}

TEST(Components, OwnedComponentsHearOfSiblingsLeaving)
{
    TComponent owner(nullptr);
    auto* listener = new TWatcher(&owner);
    auto* sibling = new TComponent(&owner);
    listener->heard.clear();
    delete sibling;
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(listener->heard[0].first, sibling);
    EXPECT_EQ(listener->heard[0].second, TOperation::opRemove);
}

TEST(Components, DesigningAndAncestorStateSpreadDownTheOwnership)
{
    TComponent form(nullptr);
    form.SetDesigning(true);
    auto* child = new TComponent(&form);
    EXPECT_TRUE(child->HasState(csDesigning)); // inherited on creation
    form.SetAncestor(true);
    EXPECT_TRUE(child->HasState(csAncestor));
    form.SetDesigning(false);
    EXPECT_FALSE(child->HasState(csDesigning));
    child->SetLoading(true);
    child->Loaded();
    EXPECT_FALSE(child->HasState(csLoading));
}

TEST(Components, AssignWithoutSupportNamesBothClasses)
{
    TComponent a(nullptr);
    TPersistent p;
    try {
        a.Assign(&p);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TPersistent to a TComponent");
    }
    EXPECT_THROW(a.Assign(nullptr), EConvertError);
}

} // namespace
