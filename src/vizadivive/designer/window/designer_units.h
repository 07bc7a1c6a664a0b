#pragma once

#include "platform/runtime/formatting.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The designer's units in page pixels (96 per inch) and its rounding:
// halves to the even neighbour, as the platform rounds.
namespace vizadivive {

inline constexpr double fr1cm = 37.7953;
inline constexpr double fr01in = 9.6;
inline constexpr int fr1in = 96;
inline constexpr double fr1CharX = 9.6;
inline constexpr int fr1CharY = 17;

// A value past int's range (a runaway grid, a hostile template) gives the
// range's end instead of an undefined conversion; not-a-number gives 0.
inline int frxRound(double value)
{
    const double rounded = platform::RoundTiesToEven(value);
    if (std::isnan(rounded))
        return 0;
    return int(std::clamp(rounded, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace vizadivive
