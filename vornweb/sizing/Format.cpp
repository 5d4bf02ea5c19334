#include "Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace sizing {

std::string Format(double value, int decimals) {
  char text[64];
  std::string out;
  // The same digits as printf's "%.*f" (both round the exact binary value), at a fraction of its
  // cost: a page formats a few hundred figures.
  const auto written = std::isfinite(value) ? std::to_chars(text, text + sizeof text - 1, value,
                                                            std::chars_format::fixed, decimals)
                                            : std::to_chars_result{text, std::errc::value_too_large};
  if (written.ec == std::errc()) {
    out.assign(text, written.ptr);
  } else {
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    out = text;
  }
  if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

}  // namespace sizing
