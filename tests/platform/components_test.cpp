#include "platform/runtime/components.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>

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

// Hears of its owner's components only through FreeNotification.
class TDeafWatcher : public TWatcher {
public:
    explicit TDeafWatcher(TComponent* owner) : TWatcher(owner) { SetHearsSiblings(false); }
};

TEST(Components, OnlyComponentsThatHearOfSiblingsAreToldOfThem)
{
    TComponent owner(nullptr);
    auto* hearing = new TWatcher(&owner);
    auto* deaf = new TDeafWatcher(&owner);
    auto* watched = new TComponent(&owner);
    watched->FreeNotification(deaf);
    auto* other = new TComponent(&owner);
    hearing->heard.clear();
    deaf->heard.clear();

    delete other;
    delete watched;
    using Heard = std::vector<std::pair<TComponent*, TOperation>>;
    EXPECT_EQ(hearing->heard, (Heard{{other, TOperation::opRemove}, {watched, TOperation::opRemove}}));
    // The deaf one hears of the component it asked about, once.
    EXPECT_EQ(deaf->heard, (Heard{{watched, TOperation::opRemove}}));
}

TEST(Components, LargeOwnersKeepOrderIndexAndNamesThroughRemovals)
{
    // Enough components that the owner indexes their positions.
    TComponent owner(nullptr);
    std::vector<TComponent*> expected;
    for (int i = 0; i < 100; ++i) {
        expected.push_back(new TComponent(&owner));
        expected.back()->SetName(QStringLiteral("C%1").arg(i));
    }
    auto check = [&](const char* when) {
        ASSERT_EQ(owner.ComponentCount(), int(expected.size())) << when;
        for (int i = 0; i < owner.ComponentCount(); ++i) {
            EXPECT_EQ(owner.Components(i), expected[size_t(i)]) << when << " #" << i;
            EXPECT_EQ(expected[size_t(i)]->ComponentIndex(), i) << when;
            EXPECT_EQ(owner.FindComponent(expected[size_t(i)]->Name().toUpper()), expected[size_t(i)]) << when;
        }
    };
    struct Step {
        const char* what;
        std::function<size_t(size_t)> pick; // index of the next one to free, given the count
        int times;
    } steps[] = {
        {"the first ones", [](size_t) { return size_t(0); }, 10},
        {"from the middle", [](size_t n) { return n / 2; }, 30},
        {"the last ones", [](size_t n) { return n - 1; }, 10},
        {"every other", [](size_t n) { return n > 20 ? size_t(n - 20) : size_t(0); }, 15},
    };
    for (const Step& step : steps) {
        for (int t = 0; t < step.times; ++t) {
            const size_t i = step.pick(expected.size());
            const QString name = expected[i]->Name();
            delete expected[i];
            expected.erase(expected.begin() + std::ptrdiff_t(i));
            EXPECT_EQ(owner.FindComponent(name), nullptr) << step.what;
        }
        check(step.what);
        // Newcomers go to the end, also after gaps.
        expected.push_back(new TComponent(&owner));
        expected.back()->SetName(QStringLiteral("N%1").arg(expected.size()));
        check(step.what);
    }
    // Moved to another owner and back: last again.
    TComponent other(nullptr);
    TComponent* moved = expected.front();
    other.InsertComponent(moved);
    owner.InsertComponent(moved);
    expected.erase(expected.begin());
    expected.push_back(moved);
    check("moved");
}

TEST(Components, ManyWatchersOfOneComponentAreToldOnceAndCanGoFirst)
{
    auto watched = std::make_unique<TComponent>(nullptr);
    std::vector<std::unique_ptr<TWatcher>> watchers;
    for (int i = 0; i < 100; ++i) {
        watchers.push_back(std::make_unique<TWatcher>(nullptr));
        watched->FreeNotification(watchers.back().get());
        watched->FreeNotification(watchers.back().get());
    }
    // Every third watcher goes first, then a few give up their registration.
    for (size_t i = 0; i < watchers.size(); i += 3)
        watchers[i].reset();
    for (size_t i = 1; i < 10; i += 3)
        watched->RemoveFreeNotification(watchers[i].get());
    TComponent* gone = watched.get();
    watched.reset();
    for (size_t i = 0; i < watchers.size(); ++i) {
        if (watchers[i] == nullptr)
            continue;
        const size_t expected = i % 3 == 1 && i < 10 ? 0 : 1;
        ASSERT_EQ(watchers[i]->heard.size(), expected) << i;
        if (expected == 1) {
            EXPECT_EQ(watchers[i]->heard[0].first, gone);
        }
    }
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

TEST(Components, NameKeysMeetUnderTheFoldAtEveryLength)
{
    // The key reads a name in blocks of four code units and folds as it
    // reads: every length, and the ASCII letters only, must fold alike.
    QString lower, upper;
    for (int length = 0; length <= 70; ++length) {
        EXPECT_EQ(TNameKey(lower), TNameKey(upper)) << length;
        EXPECT_EQ(TNameKey(lower).Hash(), TNameKey(upper).Hash()) << length;
        const QChar letter(u'a' + length % 26);
        lower += letter;
        upper += letter.toUpper();
    }
    EXPECT_NE(TNameKey(QStringLiteral("Memo12")).Hash(), TNameKey(QStringLiteral("Memo21")).Hash());
    EXPECT_NE(TNameKey(QStringLiteral("Memo1")).Hash(), TNameKey(QStringLiteral("Memo1_")).Hash());
    EXPECT_FALSE(TNameKey(QStringLiteral("\u00c4")) == TNameKey(QStringLiteral("\u00e4")));
}

TEST(Components, TheNameIndexAnswersAsTheOwnersListThroughAnyOrderOfChanges)
{
    // The index is probed in runs that wrap around its end, closes the gaps
    // freed names leave and is resized ahead of need; thousands of random
    // creations, renames and frees must leave it answering as a search of the
    // owned list would.
    TComponent owner(nullptr);
    std::mt19937 random(7);
    std::vector<QString> pool;
    for (int i = 0; i < 600; ++i)
        pool.push_back(QStringLiteral("Name%1").arg(i));
    auto search = [&](const QString& name) -> TComponent* {
        for (int i = 0; i < owner.ComponentCount(); ++i)
            if (SameName(owner.Components(i)->Name(), name))
                return owner.Components(i);
        return nullptr;
    };
    for (int step = 0; step < 6000; ++step) {
        const int op = int(random() % 5);
        if (op <= 1 || owner.ComponentCount() == 0) {
            auto* c = new TComponent(&owner);
            const QString name = pool[random() % pool.size()];
            if (search(name) == nullptr)
                c->SetName(name);
            else
                EXPECT_THROW(c->SetName(name), EComponentError);
        } else if (op <= 3) {
            TComponent* c = owner.Components(int(random() % size_t(owner.ComponentCount())));
            const QString name = pool[random() % pool.size()].toLower();
            TComponent* holder = search(name);
            if (holder != nullptr && holder != c)
                EXPECT_THROW(c->SetName(name), EComponentError);
            else
                c->SetName(name);
        } else {
            delete owner.Components(int(random() % size_t(owner.ComponentCount())));
        }
        if (step % 200 != 0)
            continue;
        for (const QString& name : pool) {
            ASSERT_EQ(owner.FindComponent(name.toUpper()), search(name)) << step << " " << name.toStdString();
        }
        // Room made ahead, as a template's reader makes it, moves no entry
        // out of reach.
        owner.ReserveComponents(size_t(random() % 3000));
    }
}
