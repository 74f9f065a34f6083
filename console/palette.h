// The 16 colours of the PC text palette, by their names, and the screen's size.
#pragma once

#include <cstdint>

namespace glx {

enum PcColour : uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

inline constexpr int kMaxForeground = 15;
inline constexpr int kMaxBackground = 7;

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

}  // namespace glx
