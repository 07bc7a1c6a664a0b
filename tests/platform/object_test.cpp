/*
 * Checks that an object's handle is a stable nonzero number that finds the object while it lives
 * and gives null once it is destroyed.
 */
#include "platform/runtime/object.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(ObjectHandles, ResolveWhileAliveAndNeverAfter)
{
    auto a = std::make_unique<platform::TObject>();
    const quint64 h = a->Handle();
    EXPECT_NE(h, 0u);
    EXPECT_EQ(a->Handle(), h);
    EXPECT_EQ(platform::ObjectFromHandle(h), a.get());
    // The copied number outlives the object, so it can still be looked up.
    a.reset();
    EXPECT_EQ(platform::ObjectFromHandle(h), nullptr);

    // A new object never inherits the number of a freed one.
    platform::TObject b;
    EXPECT_NE(b.Handle(), h);
    EXPECT_EQ(platform::ObjectFromHandle(0), nullptr);
    EXPECT_EQ(platform::ObjectFromHandle(0xDEADBEEFull), nullptr);
    EXPECT_EQ(platform::HandleOf(nullptr), 0u);
}

} // namespace
