// The UTF-8 codec.
#include "console/utf8.h"

namespace glx {

int utf8_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

char32_t utf8_lead_bits(uint8_t lead, int length) {
  static constexpr uint8_t kMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  return lead & kMask[length];
}

Utf8Char decode_utf8(std::string_view s, size_t at) {
  const auto lead = static_cast<uint8_t>(s[at]);
  const int length = utf8_length(lead);
  if (length == 0 || at + static_cast<size_t>(length) > s.size()) return {};
  char32_t code = utf8_lead_bits(lead, length);
  for (int k = 1; k < length; ++k) {
    const auto b = static_cast<uint8_t>(s[at + static_cast<size_t>(k)]);
    if (!utf8_continuation(b)) return {};
    code = (code << 6) | (b & 0x3F);
  }
  return {code, static_cast<size_t>(length), true};
}

void append_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace glx
