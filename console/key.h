// A key as the console knows it: a character (CP866 code 1-255) or a key without one,
// known by its PC scan code. A small value; "no key" is its own kind, not an empty text.
#pragma once

#include <cstdint>

namespace glx {

enum ScanCode : uint8_t {
  kScanF1 = 59,  // F1-F10 are 59-68
  kScanF2 = 60,
  kScanF3 = 61,
  kScanHome = 71,
  kScanUp = 72,
  kScanPageUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPageDown = 81,
  kScanInsert = 82,
  kScanDelete = 83,
  kScanF11 = 133,
  kScanF12 = 134,
};

struct Key {
  enum class Kind : uint8_t { kNone, kChar, kScan };
  Kind kind = Kind::kNone;
  uint8_t code = 0;  // the character, or the scan code

  constexpr bool is_char() const { return kind == Kind::kChar; }
  constexpr bool is_char(uint8_t ch) const { return kind == Kind::kChar && code == ch; }
  constexpr bool operator==(const Key&) const = default;
};

constexpr Key char_key(uint8_t ch) { return Key{Key::Kind::kChar, ch}; }
constexpr Key scan_key(uint8_t scan) { return Key{Key::Kind::kScan, scan}; }

inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEscape = 27;

inline constexpr Key kNoKey{};
inline constexpr Key kEnterKey = char_key(kEnter);
inline constexpr Key kEscapeKey = char_key(kEscape);
inline constexpr Key kBackspaceKey = char_key(kBackspace);
inline constexpr Key kLeftKey = scan_key(kScanLeft);

}  // namespace glx
