// Integers written with a fixed number of digits ("07", "00ff"), for the record's times,
// the tables' stamp and JSON's escapes. Not printf: the page's module links none, and with
// it none of libc's floating-point formatting.
#pragma once

#include <charconv>
#include <string>

namespace glx {

// `n` in `base` (lower-case letters), with zeros in front to make `width` digits.
inline std::string padded_digits(unsigned long long n, size_t width, int base = 10) {
  char b[64];
  const size_t len = static_cast<size_t>(std::to_chars(b, b + sizeof b, n, base).ptr - b);
  return std::string(width > len ? width - len : 0, '0') + std::string(b, len);
}

}  // namespace glx
