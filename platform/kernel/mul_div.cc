// MulDiv: the scaling arithmetic every DPI-aware layout uses, rounding as Windows rounds
// (to the nearest integer, halves away from zero), so both targets give the same pixels.
#include <cstdint>
#include <limits>

#include "win32/win32.h"

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const std::uint64_t magnitude =
      product < 0 ? static_cast<std::uint64_t>(-product) : static_cast<std::uint64_t>(product);
  const std::uint64_t divisor =
      denominator < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(denominator))
                      : static_cast<std::uint64_t>(denominator);
  const std::uint64_t quotient = (magnitude + divisor / 2) / divisor;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  if (quotient > kMax + (negative ? 1 : 0)) return -1;
  return negative ? static_cast<int>(-static_cast<std::int64_t>(quotient))
                  : static_cast<int>(quotient);
}
