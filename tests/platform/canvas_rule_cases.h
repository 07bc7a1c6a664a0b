#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

#include <functional>
#include <span>

// The canvas's pixel-rule cases (canvas_pixel_rules_test.cpp), shared with
// the other outputs that must draw them the same (recorded metafiles).
struct TRuleCase {
    const char* Name;
    int Width;
    int Height;
    std::function<void(platform::TCanvas&)> Draw;
    const char* Expected;
};

std::span<const TRuleCase> CanvasRuleCases();

// A bitmap's pixels as the cases write them: "#" pen or brush colour, "o"
// background colour (yellow), "." untouched white.
QString RulePicture(platform::TBitmap& bitmap);
