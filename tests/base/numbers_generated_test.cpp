// Generated doubles checked against independent oracles: strtod for doubleToString, and
// glibc's exactly rounded printf for toStringAsFixed (to nearest, and upwards on the
// magnitude where the exact value is a tie).
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "base/numbers.h"

namespace base {
namespace {

TEST(DoubleToStringGenerated, ReadsBackToTheSameDouble) {
  std::mt19937_64 generator(42);
  for (int round = 0; round < 100000; ++round) {
    const double value = std::bit_cast<double>(generator());
    if (!std::isfinite(value)) continue;
    const std::string text = doubleToString(value);
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    const bool exponentForm = text.find('e') != std::string::npos;
    const double magnitude = std::fabs(value);
    ASSERT_EQ(exponentForm, magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) << text;
    if (!exponentForm) {
      ASSERT_NE(text.find('.'), std::string::npos) << text;
    }
  }
}

std::string printFixed(double value, int digits) {
  char text[1200];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

// Whether the exact decimal expansion of `magnitude` is 5 followed only by zeros after
// `digits` fraction digits.
bool isTie(double magnitude, int digits) {
  const std::string exact = printFixed(magnitude, 1100);
  const std::string tail = exact.substr(exact.find('.') + 1 + static_cast<std::size_t>(digits));
  return tail[0] == '5' && tail.find_first_not_of('0', 1) == std::string::npos;
}

std::string fixedTiesAwayFromZero(double value, int digits) {
  const double magnitude = std::fabs(value);
  std::string text;
  if (isTie(magnitude, digits)) {
    std::fesetround(FE_UPWARD);
    text = printFixed(magnitude, digits);
    std::fesetround(FE_TONEAREST);
  } else {
    text = printFixed(magnitude, digits);
  }
  return (value < 0 ? "-" : "") + text;
}

TEST(ToStringAsFixedGenerated, MatchesExactRounding) {
  std::mt19937_64 generator(7);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> scale(-12, 20);
  std::uniform_int_distribution<int> digitCount(0, 20);
  for (int round = 0; round < 50000; ++round) {
    const double value = mantissa(generator) * std::pow(10.0, scale(generator));
    if (std::fabs(value) >= 1e21) continue;
    const int digits = digitCount(generator);
    ASSERT_EQ(toStringAsFixed(value, digits), fixedTiesAwayFromZero(value, digits))
        << value << " with " << digits;
  }
}

}  // namespace
}  // namespace base
