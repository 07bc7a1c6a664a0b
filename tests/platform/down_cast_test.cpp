#include "platform/runtime/down_cast.h"

#include <gtest/gtest.h>

namespace {

struct Root {
    virtual ~Root() = default;
};
struct Left : Root {};
struct Right : Root {};
struct LeftChild : Left {};
// Holds Root twice: which Root a pointer designates decides the answer, and
// from the Root of Right, dynamic_cast reaches Left across the object.
struct Both : LeftChild, Right {};
struct Other : Root {};

// DownCast answers as dynamic_cast does, whatever it remembered before: the
// same objects are cast in turn, more kinds than it keeps, several rounds.
TEST(DownCast, AgreesWithDynamicCastForEveryObjectAndBase)
{
    Left left;
    LeftChild leftChild;
    Right right;
    Both both;
    Other other;
    const Root* roots[] = {&left,  &leftChild, &right, static_cast<LeftChild*>(&both), static_cast<Right*>(&both),
                           &other, nullptr};
    for (int round = 0; round < 3; ++round) {
        for (const Root* root : roots) {
            EXPECT_EQ(platform::DownCast<const Left>(root), dynamic_cast<const Left*>(root));
            EXPECT_EQ(platform::DownCast<const Right>(root), dynamic_cast<const Right*>(root));
            EXPECT_EQ(platform::DownCast<const LeftChild>(root), dynamic_cast<const LeftChild*>(root));
            EXPECT_EQ(platform::DownCast<const Other>(root), dynamic_cast<const Other*>(root));
        }
    }
    Root* mutableRoot = static_cast<Right*>(&both);
    EXPECT_EQ(platform::DownCast<Right>(mutableRoot), static_cast<Right*>(&both));
    EXPECT_EQ(platform::DownCast<Left>(mutableRoot), static_cast<Left*>(&both));
}

} // namespace
