#include "vizadivive/engine/shift_tree.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <queue>
#include <utility>

namespace vizadivive {

namespace {

constexpr double kApart = 0.0001;

bool OverlapsY(const TShiftBox& a, const TShiftBox& b)
{
    return b.Y < a.Y1 - kApart && b.Y1 > a.Y + kApart;
}

bool OverlapsX(const TShiftBox& a, const TShiftBox& b)
{
    return b.X < a.X1 - kApart && b.X1 > a.X + kApart;
}

// Whether c stands between two boxes across their shared part (lo, hi).
bool Across(const TShiftBox& c, double lo, double hi)
{
    return c.X < hi && c.X1 > lo;
}

// Open spans across, merged where they overlap (not where they only meet,
// so that every point inside a merged span lies inside one of its boxes).
class TCover {
public:
    void Clear() { spans_.clear(); }
    void Add(double from, double to)
    {
        auto it = spans_.upper_bound(from);
        if (it != spans_.begin()) {
            auto before = std::prev(it);
            if (before->second > from) {
                from = before->first;
                to = std::max(to, before->second);
                spans_.erase(before);
            }
        }
        while (it != spans_.end() && it->first < to) {
            to = std::max(to, it->second);
            it = spans_.erase(it);
        }
        spans_.emplace(from, to);
    }
    // Whether a span reaches into the open part (lo, hi), lo < hi.
    bool Meets(double lo, double hi) const
    {
        auto it = spans_.lower_bound(hi);
        if (it == spans_.begin())
            return false;
        return std::prev(it)->second > lo;
    }
    // Whether one span holds all of [from, to].
    bool Covers(double from, double to) const
    {
        auto it = spans_.upper_bound(from);
        if (it == spans_.begin())
            return false;
        --it;
        return it->first <= from && it->second >= to;
    }

private:
    std::map<double, double> spans_;
};

} // namespace

std::vector<std::vector<int>> frxShiftChildren(const std::vector<TShiftBox>& boxes)
{
    const size_t n = boxes.size();
    // Boxes in order of their tops, none of them NaN, allow the quick test
    // of what stands between below; other lists take the test box by box.
    const bool ordered =
        std::none_of(boxes.begin(), boxes.end(),
                     [](const TShiftBox& b) { return std::isnan(b.X) || std::isnan(b.Y) || std::isnan(b.X1) || std::isnan(b.Y1); })
        && std::is_sorted(boxes.begin(), boxes.end(), [](const TShiftBox& a, const TShiftBox& b) { return a.Y < b.Y; });
    std::vector<std::vector<int>> children(n);
    // From each position on: the highest and lowest top, the lowest bottom.
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<double> maxTop(n + 1, -inf), minTop(n + 1, inf), minBottom(n + 1, inf);
    for (size_t k = n; k-- > 0;) {
        maxTop[k] = std::max(maxTop[k + 1], boxes[k].Y);
        minTop[k] = std::min(minTop[k + 1], boxes[k].Y);
        minBottom[k] = std::min(minBottom[k + 1], boxes[k].Y1);
    }

    // The boxes after a that lie clear of it vertically stand between it and
    // the boxes further on. Those that every box from here on is clear of,
    // too, join the cover; the rest are looked at one by one.
    struct TBetween {
        size_t Index;
        bool Covering;
    };
    std::vector<TBetween> between;
    using TByBottom = std::pair<double, size_t>;
    std::priority_queue<TByBottom, std::vector<TByBottom>, std::greater<>> byBottom;
    TCover cover;
    // In an ordered list a box between stands clear of a later box b of any
    // height once its bottom is above b's top, and stays so for the boxes
    // after b: such boxes are gathered by their extent across (spans, the
    // places of those of no width, and the rare ones of negative width).
    std::priority_queue<TByBottom, std::vector<TByBottom>, std::greater<>> bySettling;
    TCover settled;
    std::multiset<double> settledLines;
    std::vector<size_t> settledReversed;
    for (size_t i = 0; i < n; ++i) {
        const TShiftBox& a = boxes[i];
        between.clear();
        byBottom = {};
        cover.Clear();
        bySettling = {};
        settled.Clear();
        settledLines.clear();
        settledReversed.clear();
        const bool wide = a.X1 - a.X > 2 * kApart;
        for (size_t j = i + 1; j < n; ++j) {
            // Nothing from here on lies clear of a vertically.
            if (maxTop[j] < a.Y1 - kApart && minBottom[j] > a.Y + kApart)
                break;
            bool grew = false;
            while (!byBottom.empty() && byBottom.top().first - kApart <= minTop[j]) {
                TBetween& c = between[byBottom.top().second];
                cover.Add(boxes[c.Index].X, boxes[c.Index].X1);
                c.Covering = true;
                byBottom.pop();
                grew = true;
            }
            // Every box further on that overlaps a across meets the cover.
            if (grew && wide && cover.Covers(a.X, a.X1))
                break;
            const TShiftBox& b = boxes[j];
            if (OverlapsY(a, b))
                continue;
            if (a.Y < b.Y && OverlapsX(a, b)) {
                const double lo = std::max(a.X, b.X) + kApart;
                const double hi = std::min(a.X1, b.X1) - kApart;
                bool blocked = lo < hi && cover.Meets(lo, hi);
                if (ordered && lo < hi && b.Y1 - b.Y > kApart) {
                    // A box between, its top no lower than b's, is clear of
                    // b only by ending above it.
                    while (!bySettling.empty() && bySettling.top().first <= b.Y + kApart) {
                        const size_t k = between[bySettling.top().second].Index;
                        const TShiftBox& c = boxes[k];
                        if (c.X1 > c.X)
                            settled.Add(c.X, c.X1);
                        else if (c.X1 == c.X)
                            settledLines.insert(c.X);
                        else
                            settledReversed.push_back(k);
                        bySettling.pop();
                    }
                    if (!blocked)
                        blocked = settled.Meets(lo, hi);
                    if (!blocked) {
                        const auto line = settledLines.upper_bound(lo);
                        blocked = line != settledLines.end() && *line < hi;
                    }
                    for (size_t k = 0; k < settledReversed.size() && !blocked; ++k)
                        blocked = Across(boxes[settledReversed[k]], lo, hi);
                } else {
                    for (size_t k = 0; k < between.size() && !blocked; ++k) {
                        const TShiftBox& c = boxes[between[k].Index];
                        blocked = (!between[k].Covering || !(lo < hi)) && !OverlapsY(b, c) && Across(c, lo, hi);
                    }
                }
                if (!blocked)
                    children[i].push_back(int(j));
            }
            between.push_back({j, false});
            if (b.X1 > b.X && std::isfinite(b.Y1))
                byBottom.emplace(b.Y1, between.size() - 1);
            if (ordered)
                bySettling.emplace(b.Y1, between.size() - 1);
        }
    }
    return children;
}

} // namespace vizadivive
