/*
 * Checks members that keep their value in a table shared by the whole process and take an entry
 * there only once they are given something other than their default. The tests watch the table's
 * entry count next to what the members read, through assignment, copying, streaming, destruction
 * and use from several threads. Because the table is shared, string counts are compared with a
 * baseline taken at the start of each check, and objects must be gone before the closing count.
 */
#include "platform/runtime/streams.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/rare_value.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using namespace vizadivive;

namespace {

// Counts the entries of every live object in the process, so a caller takes a baseline first and
// looks at the difference.
std::size_t StoredStrings()
{
    return TfrxRareTable<QString>::Instance().Count();
}

} // namespace

TEST(RareValue, ReadsAsThePlainMemberWouldThroughSetsCopiesAndResets)
{
    // Each step acts on a fresh member; what it reads after, and whether the
    // side table holds a value for it while it lives.
    struct Case {
        const char* what;
        std::function<QString(TfrxRareString& a, TfrxRareString& b)> step;
        QString reads;
        // Entries above the baseline once the step has returned, with a and b still alive.
        // Anything local to the step is already destroyed by then.
        std::size_t stored;
    } cases[] = {
        {"unset reads the default", [](TfrxRareString& a, TfrxRareString&) { return a.Get(); }, QString(), 0},
        {"the default assigned stays unset",
         [](TfrxRareString& a, TfrxRareString&) {
             a = QString();
             return a.Get();
         },
         QString(), 0},
        {"set", [](TfrxRareString& a, TfrxRareString&) { return (a = QStringLiteral("x")).Get(); }, "x", 1},
        {"set twice keeps one value",
         [](TfrxRareString& a, TfrxRareString&) {
             a = QStringLiteral("x");
             a = QStringLiteral("y");
             return a.Get();
         },
         "y", 1},
        {"reset to the default reads the default",
         [](TfrxRareString& a, TfrxRareString&) {
             a = QStringLiteral("x");
             // Going back to the default does not give the entry up: the member reads empty but
             // the count stays 1, whereas a member that was never set stays at 0 after the same
             // assignment.
             a = QString();
             return a.Get();
         },
         QString(), 1},
        {"copied to an unset member",
         [](TfrxRareString& a, TfrxRareString& b) {
             a = QStringLiteral("x");
             b = a;
             // Changing the source after the copy proves that b has an entry of its own: b still
             // reads "x", and the two entries make the count 2.
             a = QStringLiteral("changed");
             return b.Get();
         },
         "x", 2},
        {"an unset member copied over a set one",
         [](TfrxRareString& a, TfrxRareString& b) {
             b = QStringLiteral("x");
             // b already has an entry, so copying the unset a over it changes what b reads but
             // keeps that entry, hence 1 and not 0.
             b = a;
             return b.Get();
         },
         QString(), 1},
        {"assigned to itself",
         [](TfrxRareString& a, TfrxRareString&) {
             a = QStringLiteral("x");
             TfrxRareString& self = a;
             a = self;
             // Get hands out a reference to the stored string, so here the source of the
             // assignment is the member's own value. Assignment has to cope with that without
             // losing the text.
             a = a.Get();
             return a.Get();
         },
         "x", 1},
        {"copy-constructed",
         [](TfrxRareString& a, TfrxRareString&) {
             a = QStringLiteral("x");
             // The copy has its own entry, but it dies when the step returns, so only the entry of
             // a is left to count.
             const TfrxRareString copy(a);
             a = QStringLiteral("changed");
             return copy.Get();
         },
         "x", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = StoredStrings();
        {
            TfrxRareString a;
            TfrxRareString b;
            // The step has to run before the count below, and the inner scope has to close before
            // the last check, which expects both members to have given up their entries.
            EXPECT_EQ(c.step(a, b), c.reads);
            EXPECT_EQ(StoredStrings() - before, c.stored);
        }
        EXPECT_EQ(StoredStrings(), before);
    }
}

// What stays out of the table is each member's own default, not the empty value. For the
// delimiters that default is "[,]", so assigning "[,]" adds nothing, while an empty string has to
// be stored to be told apart from it.
TEST(RareValue, ADefaultOtherThanTheEmptyValueIsNotStored)
{
    TfrxMemoView memo(nullptr);
    // Taken after the memo is built, so entries made by its construction would not be counted as
    // the setter's.
    const std::size_t before = StoredStrings();
    EXPECT_EQ(memo.ExpressionDelimiters(), QStringLiteral("[,]"));
    memo.SetExpressionDelimiters(QStringLiteral("[,]"));
    EXPECT_EQ(StoredStrings(), before);
    memo.SetExpressionDelimiters(QString());
    EXPECT_EQ(memo.ExpressionDelimiters(), QString());
    EXPECT_EQ(StoredStrings(), before + 1);

    // LastValue's default is Null, which the empty string is not.
    auto& variants = TfrxRareTable<platform::Variant>::Instance();
    const std::size_t variantsBefore = variants.Count();
    EXPECT_TRUE(memo.LastValue.Get().IsNull());
    memo.LastValue = platform::Variant::Null();
    EXPECT_EQ(variants.Count(), variantsBefore);
    // The reset leaves an empty string in LastValue. That is a varUString and not Null, so it
    // differs from the default and takes an entry.
    memo.ResetSuppress();
    EXPECT_FALSE(memo.LastValue.Get().IsNull());
    EXPECT_EQ(memo.LastValue.Get().VarType(), platform::varUString);
    EXPECT_EQ(variants.Count(), variantsBefore + 1);
}

TEST(RareValue, AReferenceReadStaysValidWhileOtherMembersComeAndGo)
{
    TfrxRareString held;
    held = QStringLiteral("kept");
    const QString& read = held;
    {
        // Thousands of entries are added and then freed while the reference is held. A table that
        // moved its values as it grew or shrank would leave the reference dangling.
        std::vector<TfrxRareString> others(5000);
        for (TfrxRareString& o : others)
            o = QStringLiteral("other");
    }
    EXPECT_EQ(read, QStringLiteral("kept"));
    // Equal text could also come from a copy; the same address shows that the value itself has not
    // moved.
    EXPECT_EQ(&read, &held.Get());
}

TEST(RareValue, ObjectsFreedLeaveNothingInTheTableAndStreamingCarriesTheValues)
{
    const platform::TScopedClassRegistration registration{frxStreamedClasses()};
    const std::size_t before = StoredStrings();
    // Sets ten string members, each to something other than its default. The count expected
    // further down relies on that ten, so a line added or removed here changes the factor there.
    auto fill = [](TfrxMemoView& m, int i) {
        m.SetDescription(QStringLiteral("d%1").arg(i));
        m.OnBeforePrint = QStringLiteral("Before%1").arg(i);
        m.OnMouseEnter = QStringLiteral("Enter");
        m.SetTagStr(QStringLiteral("t%1").arg(i));
        m.SetHint(QStringLiteral("h"));
        m.SetDataField(QStringLiteral("Field"));
        m.SetStyle(QStringLiteral("Header"));
        m.SetExpressionDelimiters(QStringLiteral("<,>"));
        m.FAliasName = QStringLiteral("alias");
        m.TempMemo = QStringLiteral("kept text");
    };
    std::vector<std::unique_ptr<TfrxMemoView>> memos;
    for (int i = 0; i < 1000; ++i) {
        memos.push_back(std::make_unique<TfrxMemoView>(nullptr));
        fill(*memos.back(), i);
    }
    EXPECT_EQ(StoredStrings() - before, 1000u * 10);

    // What a template stores comes back in a new object.
    {
        platform::TMemoryStream stream;
        memos[7]->SaveToStream(stream);
        // Saving leaves the position behind the written data, so loading has to start again from
        // the beginning.
        stream.SetPosition(0);
        TfrxMemoView loaded(nullptr);
        loaded.LoadFromStream(stream);
        EXPECT_EQ(loaded.Description(), QStringLiteral("d7"));
        EXPECT_EQ(loaded.OnBeforePrint, QStringLiteral("Before7"));
        EXPECT_EQ(loaded.TagStr(), QStringLiteral("t7"));
        EXPECT_EQ(loaded.Hint(), QStringLiteral("h"));
        EXPECT_EQ(loaded.DataField(), QStringLiteral("Field"));
        EXPECT_EQ(loaded.Style(), QStringLiteral("Header"));
        EXPECT_EQ(loaded.ExpressionDelimiters(), QStringLiteral("<,>"));
        loaded.SetTagStr(QString());
        EXPECT_EQ(loaded.TagStr(), QString());
    }
    // The loaded memo went with its block, so these thousand are the last objects of this test
    // that still hold entries.
    memos.clear();
    EXPECT_EQ(StoredStrings(), before);
}

TEST(RareValue, ThreadsSettingAndFreeingTheirOwnObjectsShareTheTableSafely)
{
    // Reports may run on threads of their own; each thread here builds,
    // reads and frees its objects while the others do the same.
    const std::size_t before = StoredStrings();
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    // Each thread raises only its own element, so the counters need no lock, and they are read
    // only after the joins.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int round = 0; round < kRounds; ++round) {
                std::vector<std::unique_ptr<TfrxMemoView>> memos;
                for (int i = 0; i < 20; ++i) {
                    auto memo = std::make_unique<TfrxMemoView>(nullptr);
                    memo->SetHint(QStringLiteral("%1.%2").arg(t).arg(i));
                    // Only even numbers get a value: memo 4 must read back as not Null and memo 5
                    // as Null. An entry mixed up between objects shows as a mismatch in the check
                    // below.
                    if (i % 2 == 0)
                        memo->LastValue = platform::Variant(i);
                    memos.push_back(std::move(memo));
                }
                for (int i = 0; i < 20; ++i) {
                    const TfrxMemoView& memo = *memos[i];
                    if (memo.Hint() != QStringLiteral("%1.%2").arg(t).arg(i) || memo.OnAfterPrint != QString()
                        || memo.LastValue.Get().IsNull() != (i % 2 != 0))
                        ++wrong[t];
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
    EXPECT_EQ(StoredStrings(), before);
    // This is an absolute zero and not a difference, so it also fails if any object elsewhere in
    // the process still holds a stored variant.
    EXPECT_EQ(TfrxRareTable<platform::Variant>::Instance().Count(), 0u);
}
