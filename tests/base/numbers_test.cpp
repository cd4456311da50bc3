/*
 * Table tests for the number helpers: shortest double-to-text, fixed-point formatting, rounding
 * and truncation to int64 with saturation, floor division and modulo, and clamping. Each test
 * walks a table of inputs and expected results and prints the input when a row fails. Invalid
 * arguments must raise the error types from the errors header.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/numbers.h"

namespace base {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The int64 limits, used in the saturation and overflow rows.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// The text is the shortest digit string that reads back to the same double, so 0.1 + 0.2 needs 17
// digits. Whole values keep ".0". The exponent form is used below 1e-6 and from 1e21 up, with "+"
// on positive exponents. Non-finite values are spelled NaN, Infinity and -Infinity.
TEST(DoubleToString, UsesShortestDigitsAndTheRuntimeLayout) {
  struct Case {
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {-1.0, "-1.0"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {100.0, "100.0"},
      {123.456, "123.456"},
      {0.000001, "0.000001"},
      {0.0000015, "0.0000015"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {-1.5e-7, "-1.5e-7"},
      {1e16, "10000000000000000.0"},
      {1e20, "100000000000000000000.0"},
      {123456789012345680000.0, "123456789012345680000.0"},
      {1e21, "1e+21"},
      {1.2345e21, "1.2345e+21"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {kNaN, "NaN"},
      {kInfinity, "Infinity"},
      {-kInfinity, "-Infinity"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(doubleToString(value), expected) << expected;
  }
}

// Rounding uses the exact binary value, not the decimal literal. 0.0625 is exact, so at 3 digits
// it is a true tie and goes away from zero to 0.063; 1.005 is stored slightly below and gives
// 1.00. 123456789012345680000.0 prints its exact binary value with two zeros. Negative zero prints
// without a sign. From 1e21 up, and for non-finite values, the result matches doubleToString
// whatever the digit count.
TEST(ToStringAsFixed, RoundsTheExactBinaryValueWithTiesAwayFromZero) {
  struct Case {
    double value;
    int digits;
    const char* expected;
  };
  const Case cases[] = {
      {0.0625, 3, "0.063"},    // exact tie, rounded away from zero
      {-0.0625, 3, "-0.063"},
      {0.25, 1, "0.3"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.5, 0, "1"},
      {1.005, 2, "1.00"},      // 1.005 is slightly below in binary
      {1.255, 2, "1.25"},
      {0.125, 2, "0.13"},
      {9.995, 2, "9.99"},
      {9.996, 2, "10.00"},
      {99.5, 0, "100"},
      {1.45, 1, "1.4"},
      {0.1, 20, "0.10000000000000000555"},
      {123.456, 0, "123"},
      {-0.001, 2, "-0.00"},     // a negative value keeps its sign when it rounds to zero
      {-0.0, 2, "0.00"},
      {0.0, 0, "0"},
      {1e-10, 3, "0.000"},
      {5e-324, 20, "0.00000000000000000000"},
      {123456789012345680000.0, 2, "123456789012345683968.00"},
      {1e21, 2, "1e+21"},
      {-1e21, 2, "-1e+21"},
      {kNaN, 2, "NaN"},
      {kInfinity, 2, "Infinity"},
      {-kInfinity, 0, "-Infinity"},
  };
  for (const auto& [value, digits, expected] : cases) {
    EXPECT_EQ(toStringAsFixed(value, digits), expected) << value << " with " << digits;
  }
}

// Digits must be 0 through 20; outside that range a RangeError names fractionDigits and the
// inclusive range.
TEST(ToStringAsFixed, RefusesDigitsOutsideZeroToTwenty) {
  EXPECT_THROW(toStringAsFixed(1.0, -1), RangeError);
  try {
    toStringAsFixed(1.0, 21);
    FAIL() << "no failure";
  } catch (const RangeError& failure) {
    EXPECT_STREQ(failure.what(),
                 "RangeError (fractionDigits): Invalid value: Not in inclusive range 0..20: 21");
  }
}

// roundToInt rounds halves away from zero and truncateToInt drops the fraction. Both clamp
// anything past the int64 range, including infinities, to kMax or kMin, and give 0 for NaN.
// 0.49999999999999994, the largest double below 0.5, must round to 0, although adding 0.5 to it
// gives exactly 1.0 in double arithmetic. The literal 9007199254740993.0 is stored as
// 9007199254740992, so both columns show that value.
TEST(DoubleToInt, RoundsHalfAwayAndSaturates) {
  struct Case {
    double value;
    int64_t rounded;
    int64_t truncated;
  };
  const Case cases[] = {
      {0.5, 1, 0},
      {-0.5, -1, 0},
      {1.5, 2, 1},
      {2.5, 3, 2},
      {-2.5, -3, -2},
      {0.49999999999999994, 0, 0},
      {-1.7, -2, -1},
      {9007199254740993.0, 9007199254740992, 9007199254740992},
      {9223372036854775807.0, kMax, kMax},  // 2^63 after conversion
      {-9223372036854775808.0, kMin, kMin},
      {1e300, kMax, kMax},
      {-1e300, kMin, kMin},
      {kInfinity, kMax, kMax},
      {-kInfinity, kMin, kMin},
      {kNaN, 0, 0},
  };
  for (const auto& [value, rounded, truncated] : cases) {
    EXPECT_EQ(roundToInt(value), rounded) << value;
    EXPECT_EQ(truncateToInt(value), truncated) << value;
  }
}

// floorDiv rounds the quotient down and floorMod takes the divisor's sign. So -7 / 2 gives -4
// remainder 1, and 7 / -2 gives -4 remainder -1. In every row but kMin / -1, quotient * divisor +
// remainder equals the dividend. A zero divisor raises UnsupportedError.
TEST(FloorDivision, RoundsTowardsNegativeInfinity) {
  struct Case {
    int64_t dividend;
    int64_t divisor;
    int64_t quotient;
    int64_t remainder;
  };
  const Case cases[] = {
      {7, 2, 3, 1},
      {-7, 2, -4, 1},
      {7, -2, -4, -1},
      {-7, -2, 3, -1},
      {6, 3, 2, 0},
      {-6, 3, -2, 0},
      {0, -5, 0, 0},
      {kMin, 1, kMin, 0},
      {kMin, -1, kMin, 0},  // the one quotient past the range wraps
      {kMin, 3, -3074457345618258603, 1},
      {kMax, -2, -4611686018427387904, -1},
  };
  for (const auto& [dividend, divisor, quotient, remainder] : cases) {
    EXPECT_EQ(floorDiv(dividend, divisor), quotient) << dividend << " / " << divisor;
    EXPECT_EQ(floorMod(dividend, divisor), remainder) << dividend << " % " << divisor;
  }
  EXPECT_THROW(floorDiv(1, 0), UnsupportedError);
  EXPECT_THROW(floorMod(1, 0), UnsupportedError);
}

// Both clamps return the nearer bound for a value outside low..high and the value itself inside,
// and a one-point range like 7..7 is allowed. clampDouble returns a NaN value unchanged. A range
// with low above high raises ArgumentError, as does a NaN bound.
TEST(Clamp, LimitsToTheRangeAndRefusesAnEmptyOne) {
  EXPECT_EQ(clampInt(5, 0, 3), 3);
  EXPECT_EQ(clampInt(-5, 0, 3), 0);
  EXPECT_EQ(clampInt(2, 0, 3), 2);
  EXPECT_EQ(clampInt(kMin, kMin, kMax), kMin);
  EXPECT_EQ(clampInt(7, 7, 7), 7);
  EXPECT_EQ(clampDouble(1.5, 0.0, 1.0), 1.0);
  EXPECT_EQ(clampDouble(-kInfinity, 0.0, 1.0), 0.0);
  EXPECT_EQ(clampDouble(0.25, 0.0, 1.0), 0.25);
  EXPECT_TRUE(std::isnan(clampDouble(kNaN, 0.0, 1.0)));

  EXPECT_THROW(clampInt(1, 3, 0), ArgumentError);
  EXPECT_THROW(clampDouble(1, 1.0, 0.5), ArgumentError);
  EXPECT_THROW(clampDouble(1, kNaN, 2.0), ArgumentError);
  EXPECT_THROW(clampDouble(1, 0.0, kNaN), ArgumentError);
}

}  // namespace
}  // namespace base
