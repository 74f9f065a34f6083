// The terminal's code set: each screen character as the bytes the terminal shows, a
// readable substitute where the code set has none, and 8-bit input back to CP866.
#include <gtest/gtest.h>

#include "console/cp866.h"
#include "terminal/encoding.h"
#include "terminal/margin.h"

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
      {"KOI8-R", "─", "\x80"},
      {"CP866", "Ж", "\x86"},
      {"CP866", "─", "\xc4"},
      // CP1251 has every letter but no box drawing: the banner rules become dashes
      {"CP1251", "Ж", "\xc6"},
      {"CP1251", "─", "-"},
      {"CP1251", "═", "="},
      {"CP1251", "│", "|"},
      {"CP1251", "┼", "+"},
      {"CP1251", "░", "#"},
      {"ISO-8859-5", "я", "\xef"},
      {"ISO-8859-5", "─", "-"},
      // no Cyrillic at all: the Latin letter closest to each, one column each
      {"ISO-8859-1", "Ж", "Z"},
      {"ISO-8859-1", "щ", "s"},
      {"ISO-8859-1", "─", "-"},
      {"ANSI_X3.4-1968", "Я", "A"},
      {"ANSI_X3.4-1968", "ё", "e"},
      {"ANSI_X3.4-1968", "z", "z"},
  };
  for (const auto& c : cases) {
    const TerminalEncoding encoding(c.codeset);
    EXPECT_EQ(encoding.encode(to_cp866(c.cp866_utf8)), c.bytes) << c.codeset << " " << c.cp866_utf8;
  }
  EXPECT_EQ(TerminalEncoding("UTF-8").encode(uint8_t{7}), "?") << "no control byte reaches the terminal";
}

TEST(TerminalEncoding, EverySubstituteIsOneColumn) {
  // whatever the code set lacks, a cell stays one byte wide in an 8-bit code set
  for (const char* codeset : {"CP1251", "ISO-8859-1", "ISO-8859-5", "KOI8-R", "ANSI_X3.4-1968"}) {
    const TerminalEncoding encoding(codeset);
    for (int c = 32; c < 256; ++c)
      if (c != 127) { EXPECT_EQ(encoding.encode(static_cast<uint8_t>(c)).size(), 1u) << codeset << " " << c; }
  }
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

namespace glx {
namespace {

// The margin line's separator: the middle dot in every code set that holds one (UTF-8,
// KOI8-R, CP866), '|' in one that does not, so that no '?' stands between the keys.
TEST(MarginLine, TheKeysSeparatorIsOneTheCodeSetShows) {
  const struct {
    const char* codeset;
    std::string shown;  // the separator's bytes on that terminal
  } cases[] = {
      {"UTF-8", "·"},
      {"KOI8-R", "\x9e"},
      {"CP866", "\xfa"},
      {"ISO-8859-5", "|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codeset);
    const TerminalEncoding encoding(c.codeset);
    const MarginLine line = margin_line({.keys = true}, encoding.glyphs());
    std::string shown;
    for (const Cell& cell : line) shown += encoding.encode(cell.ch);
    const std::string want = encoding.encode(to_cp866("F1 справка")) + " " + c.shown + " " +
                             encoding.encode(to_cp866("F2 назад")) + " " + c.shown + " " +
                             encoding.encode(to_cp866("F3 протокол"));
    EXPECT_NE(shown.find(want), std::string::npos) << shown;
  }
}

}  // namespace
}  // namespace glx
