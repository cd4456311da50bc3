#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "base/numbers.h"

namespace base {

namespace {

// The shortest round-trip digits of a finite, non-zero |value| and its decimal exponent:
// value == 0.d1d2d3... * 10^(exponent + 1), i.e. d1.d2d3... * 10^exponent.
struct ShortestDigits {
  std::string digits;
  int exponent;
};

ShortestDigits shortestDigits(double magnitude) {
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  (void)error;  // 64 bytes always hold a double in scientific form
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = text.find('e');
  ShortestDigits result;
  for (char c : text.substr(0, e)) {
    if (c != '.') result.digits.push_back(c);
  }
  result.exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  return result;
}

}  // namespace

std::string doubleToString(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

  std::string result = value < 0 ? "-" : "";
  const auto [digits, exponent] = shortestDigits(std::fabs(value));
  const int digitCount = static_cast<int>(digits.size());

  if (exponent < -6 || exponent >= 21) {
    result += digits.substr(0, 1);
    if (digitCount > 1) result += "." + digits.substr(1);
    result += exponent < 0 ? "e-" : "e+";
    result += std::to_string(std::abs(exponent));
  } else if (exponent < 0) {
    result += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (digitCount <= exponent + 1) {
    result += digits + std::string(static_cast<std::size_t>(exponent + 1 - digitCount), '0');
    result += ".0";
  } else {
    const auto point = static_cast<std::size_t>(exponent + 1);
    result += digits.substr(0, point) + "." + digits.substr(point);
  }
  return result;
}

std::string toStringAsFixed(double value, int digits) {
  if (digits < 0 || digits > 20) throw RangeError::range(digits, 0, 20, "fractionDigits");
  if (!std::isfinite(value) || std::fabs(value) >= 1e21) return doubleToString(value);

  // Print the exact binary value: a double below 2^53 * 2^k has at most 53 - k binary
  // fraction digits, and as many decimal ones, so this precision loses nothing and the
  // library's own rounding never applies.
  int binaryExponent = 0;
  std::frexp(value, &binaryExponent);
  const int exactDigits = std::min(1074, std::max(digits + 1, 53 - binaryExponent));
  // Below 1e21 there are at most 21 integer digits.
  char buffer[21 + 1 + 1074 + 1];
  const int length = std::snprintf(buffer, sizeof buffer, "%.*f", exactDigits, std::fabs(value));
  const std::string exact(buffer, static_cast<std::size_t>(length));

  // Keep `digits` fraction digits; round the magnitude up when the first dropped digit is
  // 5 or more, which rounds ties away from zero.
  const std::size_t point = exact.find('.');
  const bool roundUp = exact[point + 1 + static_cast<std::size_t>(digits)] >= '5';
  std::string kept = exact.substr(0, point) + exact.substr(point + 1, static_cast<std::size_t>(digits));
  if (roundUp) {
    std::size_t index = kept.size();
    while (index > 0 && kept[index - 1] == '9') kept[--index] = '0';
    if (index == 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[index - 1];
    }
  }
  const std::size_t integerLength = kept.size() - static_cast<std::size_t>(digits);
  std::string result = value < 0 ? "-" : "";
  result += kept.substr(0, integerLength);
  if (digits > 0) result += "." + kept.substr(integerLength);
  return result;
}

}  // namespace base
