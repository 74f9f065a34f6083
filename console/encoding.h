// The terminal's character set: CP866 screen characters to the bytes the terminal shows,
// and its 8-bit input bytes back to CP866. Chosen once from the locale; knows no escapes.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/keys.h"

namespace glx {

class TerminalEncoding {
 public:
  // `codeset` as nl_langinfo(CODESET) names it: "UTF-8", "KOI8-R", "CP866", ...
  explicit TerminalEncoding(std::string_view codeset);
  // The code set of the environment's locale (LC_CTYPE); UTF-8 where the locale is plain
  // ASCII, as in the C locale.
  static std::string locale_codeset();

  bool utf8() const { return utf8_; }
  // The bytes that show one CP866 character; '?' for one the code set lacks.
  const std::string& encode(uint8_t cp866) const { return out_[cp866]; }
  const std::array<std::string, 256>& glyphs() const { return out_; }
  std::string encode(std::string_view cp866) const;
  // For a code set that is not UTF-8: its bytes 128-255 as CP866 codes (-1: none).
  KeyDecoder::EightBit eight_bit() const;

 private:
  bool utf8_;
  std::array<std::string, 256> out_;
  std::array<int, 256> in_{};
};

}  // namespace glx
