// The answer-line number reader. Every line reads as some number: 2,5 is 2, &HFFFF is -1,
// and a malformed number (1E, a lone point, too many digits) is 0.
#include "engine/number.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

namespace glx {
namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// After the "&": the base letter (or none, for octal), then the digits.
double parse_based(std::string_view s) {
  size_t i = 0;
  int base = 8;
  if (i < s.size()) {
    switch (std::toupper(static_cast<unsigned char>(s[i]))) {
      case 'H': base = 16; ++i; break;
      case 'O': case 'Q': base = 8; ++i; break;
      case 'B': base = 2; ++i; break;
      default: break;
    }
  }
  uint32_t value = 0;
  bool any = false;
  for (; i < s.size() && digit_value(s[i]) < base; ++i) {
    value = value * base + digit_value(s[i]);
    any = true;
    if (value > 0xFFFF) return 0;
  }
  if (!any) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

double parse_decimal(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string digits;
  int after_point = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) digits += s[i];
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
      digits += s[i];
      ++after_point;
    }
  }
  if (digits.empty() || digits.size() > 18) return 0;

  long exponent = 0;
  if (i < s.size() && std::string_view("EeDd").find(s[i]) != std::string_view::npos) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    bool any = false;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
      exponent = exponent * 10 + (s[i] - '0');
      any = true;
      if (exponent > 324) return 0;
    }
    if (!any) return 0;
    if (exp_negative) exponent = -exponent;
  }
  const long power = exponent - after_point;
  if (power < -306 || power > 306) return 0;

  // Eighteen digits fit a 64-bit integer exactly; one scaling keeps the rounding single.
  uint64_t whole = 0;
  for (char d : digits) whole = whole * 10 + static_cast<uint64_t>(d - '0');
  const double mantissa = static_cast<double>(whole);
  const double value = power < 0 ? mantissa / std::pow(10.0, -power) : mantissa * std::pow(10.0, power);
  return negative ? -value : value;
}

}  // namespace

double parse_number(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n')) ++i;
  line.remove_prefix(i);
  if (!line.empty() && line[0] == '&') return parse_based(line.substr(1));
  return parse_decimal(line);
}

}  // namespace glx
