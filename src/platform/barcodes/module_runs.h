#pragma once

#include "platform/graphics/canvas.h"

// Fills the dark modules of a grid of columns x rows with the canvas's
// brush, each run of dark modules in a row as one rectangle: module
// (column, row) covers x(column) .. x(column + 1) across and y(row) ..
// y(row + 1) down, in device pixels.
namespace platform {

template <class IsDark, class X, class Y>
void FillModuleRuns(TCanvas& canvas, int columns, int rows, IsDark isDark, X x, Y y)
{
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < columns;) {
            if (!isDark(c, row)) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < columns && isDark(c, row))
                ++c;
            canvas.FillRect({x(start), y(row), x(c), y(row + 1)});
        }
}

} // namespace platform
