// The terminal's code set: CP866 screen characters to the bytes it shows, and its 8-bit
// input back to CP866.
#include <gtest/gtest.h>

#include <string>

#include "console/cp866.h"
#include "console/encoding.h"

namespace glx {
namespace {

struct EncodingCase {
  const char* codeset;
  const char* cp866_utf8;  // one character
  std::string bytes;
};

TEST(TerminalEncoding, CharactersInTheTerminalsCodeSet) {
  const EncodingCase cases[] = {
      {"UTF-8", "Ж", "Ж"},
      {"utf8", "─", "─"},
      {"KOI8-R", "А", "\xe1"},
      {"KOI8-R", "я", "\xd1"},
      {"KOI8-R", "A", "A"},
      {"CP866", "Ж", "\x86"},
      {"ANSI_X3.4-1968", "Ж", "?"},
      {"ANSI_X3.4-1968", "z", "z"},
  };
  for (const auto& c : cases) {
    const TerminalEncoding encoding(c.codeset);
    EXPECT_EQ(encoding.encode(to_cp866(c.cp866_utf8)), c.bytes) << c.codeset << " " << c.cp866_utf8;
  }
  EXPECT_EQ(TerminalEncoding("UTF-8").encode(uint8_t{7}), "?") << "no control byte reaches the terminal";
}

TEST(TerminalEncoding, EightBitInputToCp866) {
  EXPECT_FALSE(TerminalEncoding("UTF-8").eight_bit());
  const auto koi8 = TerminalEncoding("KOI8-R").eight_bit();
  ASSERT_TRUE(koi8);
  EXPECT_EQ(koi8(0xe1), 0x80);  // А
  EXPECT_EQ(koi8(0xa3), static_cast<uint8_t>(to_cp866("ё")[0]));
  EXPECT_EQ(TerminalEncoding("ANSI_X3.4-1968").eight_bit()(0xe1), -1);
}

}  // namespace
}  // namespace glx
