#pragma once

#include <cstdint>
#include <string>

// Number behaviour of the original runtime.
namespace base {

// Shortest text that reads back to the same double, laid out as the runtime did:
// 1.0, 0.1, 1e-7, 1e+21, 10000000000000000.0, -0.0, NaN, Infinity.
std::string doubleToString(double value);

// `value` with `digits` (0..20) fraction digits, rounding the exact binary value with ties
// away from zero: toStringAsFixed(0.0625, 3) == "0.063". Values of 1e21 and more in
// magnitude are written as doubleToString writes them.
std::string toStringAsFixed(double value, int digits);

// Rounds half away from zero and saturates to the int64 range (NaN gives 0).
int64_t roundToInt(double value);

// Truncates towards zero and saturates to the int64 range (NaN gives 0).
int64_t truncateToInt(double value);

// Division and remainder rounded towards negative infinity. `divisor` must not be 0.
int64_t floorDiv(int64_t dividend, int64_t divisor);
int64_t floorMod(int64_t dividend, int64_t divisor);

// `value` limited to [lo, hi]; throws ArgumentError when lo > hi.
int64_t clampInt(int64_t value, int64_t lo, int64_t hi);
double clampDouble(double value, double lo, double hi);

}  // namespace base
