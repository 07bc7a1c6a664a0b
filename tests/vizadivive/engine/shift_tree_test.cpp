#include "vizadivive/engine/shift_tree.h"

#include <gtest/gtest.h>

#include <random>

namespace vizadivive {
namespace {

// The shift tree straight from its definition: every pair, and every box
// between them.
std::vector<std::vector<int>> ByDefinition(const std::vector<TShiftBox>& boxes)
{
    const auto overlapsY = [](const TShiftBox& a, const TShiftBox& b) {
        return b.Y < a.Y1 - 0.0001 && b.Y1 > a.Y + 0.0001;
    };
    const auto overlapsX = [](const TShiftBox& a, const TShiftBox& b) {
        return b.X < a.X1 - 0.0001 && b.X1 > a.X + 0.0001;
    };
    std::vector<std::vector<int>> children(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const TShiftBox& a = boxes[i];
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const TShiftBox& b = boxes[j];
            if (overlapsY(a, b) || !(a.Y < b.Y) || !overlapsX(a, b))
                continue;
            const double lo = std::max(a.X, b.X) + 0.0001;
            const double hi = std::min(a.X1, b.X1) - 0.0001;
            bool blocked = false;
            for (size_t k = i + 1; k < j && !blocked; ++k) {
                const TShiftBox& c = boxes[k];
                blocked = !overlapsY(a, c) && !overlapsY(b, c) && c.X < hi && c.X1 > lo;
            }
            if (!blocked)
                children[i].push_back(int(j));
        }
    }
    return children;
}

// Layouts a band may hold: boxes on a 5-pixel raster, in rows and columns,
// stacked, overlapping, of no size, and some out of their positional order.
std::vector<TShiftBox> Layout(std::mt19937& random, int count, bool inOrder = false)
{
    std::vector<TShiftBox> boxes{{0, -2, 700, -1}};
    std::uniform_int_distribution<int> place(0, 60), size(0, 12), kind(0, 9);
    for (int i = 0; i < count; ++i) {
        const double x = 5 * place(random);
        const double y = 5 * place(random);
        const double w = kind(random) == 0 ? 0 : 5 * size(random);
        const double h = kind(random) == 0 ? -5 : 5 * size(random);
        boxes.push_back({x, y, x + w, y + h});
    }
    // Mostly by top, as a band lists them, with a few out of place.
    std::stable_sort(boxes.begin() + 1, boxes.end(), [](const TShiftBox& a, const TShiftBox& b) { return a.Y < b.Y; });
    for (int i = 0; i < count / 20 && !inOrder; ++i)
        std::swap(boxes[1 + size_t(random()) % size_t(count)], boxes[1 + size_t(random()) % size_t(count)]);
    return boxes;
}

TEST(ShiftTree, EveryLayoutGivesTheTreeOfTheDefinition)
{
    std::mt19937 random(46);
    for (int layout = 0; layout < 60; ++layout) {
        const std::vector<TShiftBox> boxes = Layout(random, 20 + layout * 5);
        ASSERT_EQ(frxShiftChildren(boxes), ByDefinition(boxes)) << "layout " << layout;
    }
    // Boxes strictly by top take the quicker way through what stands between.
    for (int layout = 0; layout < 60; ++layout) {
        const std::vector<TShiftBox> boxes = Layout(random, 20 + layout * 5, true);
        ASSERT_EQ(frxShiftChildren(boxes), ByDefinition(boxes)) << "ordered layout " << layout;
    }
}

// The grid a band of many fields makes, and a column of lines: each box
// shifts the one below it, and the band the first row.
TEST(ShiftTree, RowsAndColumnsShiftTheBoxBelow)
{
    const int columns = 40, rows = 50;
    std::vector<TShiftBox> boxes{{0, -2, 800, -1}};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            boxes.push_back({20.0 * c, 18.0 * r, 20.0 * c + 20, 18.0 * r + 18});
    const std::vector<std::vector<int>> children = frxShiftChildren(boxes);
    ASSERT_EQ(children[0].size(), size_t(columns));
    for (int i = 1; i + columns < int(boxes.size()); ++i)
        EXPECT_EQ(children[size_t(i)], std::vector<int>{i + columns}) << "box " << i;
    for (int i = int(boxes.size()) - columns; i < int(boxes.size()); ++i)
        EXPECT_TRUE(children[size_t(i)].empty()) << "box " << i;
}

} // namespace
} // namespace vizadivive
