#pragma once

#include "platform/formatting.h"

// The designer's units in page pixels (96 per inch) and its rounding:
// halves to the even neighbour, as the platform rounds.
namespace vizadivive {

inline constexpr double fr1cm = 37.7953;
inline constexpr double fr01in = 9.6;
inline constexpr int fr1in = 96;
inline constexpr double fr1CharX = 9.6;
inline constexpr int fr1CharY = 17;

inline int frxRound(double value)
{
    return int(platform::RoundTiesToEven(value));
}

} // namespace vizadivive
