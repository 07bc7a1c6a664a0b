/*
 * Tests the undo buffer without a window: its limit of 100 steps, and the page numbers in its
 * steps when pages move or go.
 */
#include "zivurozuzidev/designer/window/undo_storage.h"

#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;

// Stores the page number as the object identifier too, so a step can still be recognised after the
// buffer renumbers its page.
TRMUndoRec Step(int page)
{
    TRMUndoRec rec;
    rec.Action = rmacEdit;
    rec.Page = page;
    rec.Stream = std::make_unique<platform::TMemoryStream>();
    rec.ObjectIDs = {page};
    return rec;
}

// The buffer keeps the last 100 steps, oldest first.
TEST(UndoBuffer, TheHundredAndFirstStepDropsTheOldest)
{
    TRMUndoBuffer buffer;
    for (int i = 0; i < 101; ++i)
        buffer.Add(Step(i));
    ASSERT_EQ(buffer.Length(), 100);
    EXPECT_EQ(buffer[0].Page, 1);
    EXPECT_EQ(buffer[99].Page, 100);
    EXPECT_EQ(buffer[99].ObjectIDs, std::vector<qint32>{100});
    TRMUndoRec last = buffer.TakeLast();
    EXPECT_EQ(last.Page, 100);
    EXPECT_EQ(buffer.Length(), 99);
    buffer.Clear();
    EXPECT_EQ(buffer.Length(), 0);
}

TEST(UndoBuffer, StepsFollowTheirPages)
{
    // Moving page 3 to 1 pushes 1 to 2 and 2 to 3; the steps keep their order and only their page
    // numbers change.
    const struct {
        int from, to;
        std::vector<int> before, after;
    } moves[] = {
        {3, 1, {0, 1, 2, 3, 4}, {0, 2, 3, 1, 4}},
        {1, 3, {0, 1, 2, 3, 4}, {0, 3, 1, 2, 4}},
    };
    for (const auto& m : moves) {
        TRMUndoBuffer buffer;
        for (const int page : m.before)
            buffer.Add(Step(page));
        buffer.PageMoved(m.from, m.to);
        for (size_t i = 0; i < m.after.size(); ++i)
            EXPECT_EQ(buffer[int(i)].Page, m.after[i]) << m.from << "->" << m.to << " step " << i;
    }
    TRMUndoBuffer buffer;
    for (const int page : {2, 3, 4, 3})
        buffer.Add(Step(page));
    // Both steps of page 3 go and page 4 becomes 3; the identifier 4 shows that the remaining step
    // is the old page 4's.
    buffer.PageDeleted(3);
    ASSERT_EQ(buffer.Length(), 2);
    EXPECT_EQ(buffer[0].Page, 2);
    EXPECT_EQ(buffer[1].Page, 3);
    EXPECT_EQ(buffer[1].ObjectIDs, std::vector<qint32>{4});
}

} // namespace
