// A clip narrowed for one drawing: what draws inside stays within both the
// clip it found and its box, and the clip it found comes back afterwards,
// also when the drawing throws.
#include "platform/graphics/clip_scope.h"

#include "canvas_rule_cases.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace platform;

namespace {

TEST(ClipScope, DrawsInsideBothClipsAndGivesTheOuterOneBack)
{
    const struct {
        const char* name;
        // The clip before the scope, none when empty.
        std::optional<TRect> outer;
        bool throws;
        // Filled inside the scope, then after it.
        const char* inside;
        const char* after;
    } cases[] = {
        {"no clip before", std::nullopt, false,
         "..####..\n..####..\n..####..\n..####..\n",
         "########\n########\n########\n########\n"},
        {"a clip before", TRect{0, 1, 4, 3}, false,
         "........\n..##....\n..##....\n........\n",
         "........\n####....\n####....\n........\n"},
        {"a clip before, the drawing throws", TRect{0, 1, 4, 3}, true,
         "........\n..##....\n..##....\n........\n",
         "........\n####....\n####....\n........\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap;
        bitmap.SetSize(8, 4);
        TCanvas& canvas = *bitmap.Canvas();
        canvas.Brush()->SetColor(clWhite);
        canvas.FillRect({0, 0, 8, 4});
        if (c.outer)
            canvas.SetClipRect(*c.outer);
        const QRegion before = canvas.ClipRegion();
        canvas.Brush()->SetColor(clBlack);
        try {
            const TClipScope scope(canvas, TRect{2, 0, 6, 4});
            canvas.FillRect({0, 0, 8, 4});
            if (c.throws)
                throw std::runtime_error("drawing failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(RulePicture(bitmap), QString::fromLatin1(c.inside));
        EXPECT_EQ(canvas.HasClip(), c.outer.has_value());
        EXPECT_EQ(canvas.ClipRegion(), before);
        canvas.FillRect({0, 0, 8, 4});
        EXPECT_EQ(RulePicture(bitmap), QString::fromLatin1(c.after));
    }
}

} // namespace
