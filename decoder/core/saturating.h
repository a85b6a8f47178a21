// Real-to-integer conversions that are defined for every input: a NaN gives 0,
// a value beyond the integer's range gives the nearest end of the range, any
// other value is truncated toward zero (or rounded half up for the "nearest"
// form, which adds 0.5 first). A plain cast of such values is undefined.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

namespace sarnel {

template <typename Int>
constexpr Int saturatingTrunc(double x) {
    static_assert(std::is_integral_v<Int>);
    if (std::isnan(x)) {
        return 0;
    }
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double highest = static_cast<double>(std::numeric_limits<Int>::max());
    if (x <= lowest) {
        return std::numeric_limits<Int>::min();
    }
    if (x >= highest) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(x);
}

// Adds 0.5 and truncates: the "nearest" integer of the maker's frames.
template <typename Int>
constexpr Int saturatingNearest(double x) {
    return saturatingTrunc<Int>(x + 0.5);
}

}  // namespace sarnel
