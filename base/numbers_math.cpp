/*
 * Integer conversion, floor division and clamping with the runtime's behaviour: doubles are
 * rounded or truncated, then saturated to the int64 range; a zero divisor throws UnsupportedError
 * and reversed clamp bounds throw ArgumentError.
 */
#include <cmath>
#include <limits>

#include "base/errors.h"
#include "base/numbers.h"

namespace base {

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
// 2^63, the first double above the int64 range (int64 max itself has no double).
constexpr double kTwoPow63 = 9223372036854775808.0;

int64_t saturate(double integral) {
  if (std::isnan(integral)) return 0;
  // Below 2^63 an integral double casts exactly; at or above it saturates to kMax.
  if (integral >= kTwoPow63) return kMax;
  if (integral <= -kTwoPow63) return kMin;
  return static_cast<int64_t>(integral);
}

void requireDivisor(int64_t divisor) {
  if (divisor == 0) throw UnsupportedError("Division by zero");
}

}  // namespace

int64_t roundToInt(double value) {
  return saturate(std::round(value));
}

int64_t truncateToInt(double value) {
  return saturate(std::trunc(value));
}

int64_t floorDiv(int64_t dividend, int64_t divisor) {
  requireDivisor(divisor);
  // The one quotient past the range wraps, as the runtime's 64-bit integers did.
  if (dividend == kMin && divisor == -1) return kMin;
  const int64_t quotient = dividend / divisor;
  const bool inexact = quotient * divisor != dividend;
  // C++ division truncates, so an inexact quotient with differing signs is one too high: -7/2
  // gives -3, -3*2 != -7, result -4.
  return inexact && ((dividend < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

int64_t floorMod(int64_t dividend, int64_t divisor) {
  requireDivisor(divisor);
  // Every value divides evenly by -1, and returning early keeps kMin % -1 from being evaluated.
  if (divisor == -1) return 0;
  const int64_t remainder = dividend % divisor;
  return remainder != 0 && ((remainder < 0) != (divisor < 0)) ? remainder + divisor : remainder;
}

int64_t clampInt(int64_t value, int64_t lo, int64_t hi) {
  if (lo > hi) {
    throw ArgumentError("clamp bounds out of order: " + std::to_string(lo) + " > " +
                        std::to_string(hi));
  }
  return value < lo ? lo : value > hi ? hi : value;
}

double clampDouble(double value, double lo, double hi) {
  // Written as !(lo <= hi) so a NaN bound also throws.
  if (!(lo <= hi)) {
    throw ArgumentError("clamp bounds out of order: " + doubleToString(lo) + " > " +
                        doubleToString(hi));
  }
  if (std::isnan(value)) return value;
  return value < lo ? lo : value > hi ? hi : value;
}

}  // namespace base
