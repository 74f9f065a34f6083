// The key decoder as a table: terminal bytes, fed in the pieces given (a timeout between
// pieces where marked), and the keys they must give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp866.h"
#include "console/key_decoder.h"

namespace glx {
namespace {

// Compared with a whole piece in decode(), where it stands for a call of timeout(). No clock runs,
// so the table never really waits.
const std::string kTimeout = "<timeout>";

// Each piece stands for one read from the terminal; the keys expected are those of all pieces
// together, in order.
struct Case {
  const char* name;
  std::vector<std::string> pieces;
  std::vector<Key> keys;
};

// Goes through uint8_t because char may be signed: box drawing's 196 would otherwise arrive as a
// negative number.
Key ch(char c) { return char_key(static_cast<uint8_t>(c)); }
// Takes an int so that the table can write plain scan codes, such as 59 for F1, beside the named
// constants.
Key sc(int scan) { return scan_key(static_cast<uint8_t>(scan)); }
// Only the first converted byte is used, so pass a single character; at() throws if the conversion
// gives nothing.
Key cp866(const char* utf8) { return char_key(static_cast<uint8_t>(to_cp866(utf8).at(0))); }

// The decoder is the caller's and keeps its state from piece to piece, which is what the split
// sequences test. No timeout is added at the end: a lone "\x1b" without kTimeout gives no key,
// because the decoder still holds it.
std::vector<Key> decode(KeyDecoder& decoder, const std::vector<std::string>& pieces) {
  std::vector<Key> keys;
  for (const auto& piece : pieces) {
    if (piece == kTimeout) decoder.timeout(keys);
    else decoder.feed(piece, keys);
  }
  return keys;
}

// A swallowed sequence is mostly followed by an ordinary key, which shows that the decoder stops
// swallowing at the right byte: after "\x1b[M !!" the x must come through. The overlong UTF-8
// bytes C1 81 would give 1 * 64 + 1 = 0x41, the letter A, if their length were not checked. The
// row with NUL passes its length, since a string built from the literal alone would end at the
// NUL. Literals are split where the next character, such as a or b, would be read as part of the
// hex escape.
const std::vector<Case> kUtf8Cases = {
    {"printable ASCII", {"a1 ~"}, {ch('a'), ch('1'), ch(' '), ch('~')}},
    {"DEL and BS are Backspace", {"\x7f\x08"}, {ch(8), ch(8)}},
    {"CR is Enter", {"\r"}, {ch(13)}},
    {"LF is Enter", {"\n"}, {ch(13)}},
    {"CR LF in one read is one Enter", {"1\r\n2"}, {ch('1'), ch(13), ch('2')}},
    {"CR and LF in two reads are two", {"\r", "\n"}, {ch(13), ch(13)}},
    {"two CRs are two Enters", {"\r\r"}, {ch(13), ch(13)}},
    {"Tab and Ctrl letters pass", {"\t\x01\x1a"}, {ch(9), ch(1), ch(26)}},
    {"NUL gives nothing", {std::string("\0a", 2)}, {ch('a')}},

    {"lone Escape waits for the delay", {"\x1b"}, {}},
    {"lone Escape after the delay", {"\x1b", kTimeout}, {ch(27)}},
    {"Escape, delay, then a key", {"\x1b", kTimeout, "1"}, {ch(27), ch('1')}},
    {"Escape, delay, then [A is text", {"\x1b", kTimeout, "[A"}, {ch(27), ch('['), ch('A')}},
    {"two Escapes", {"\x1b\x1b", kTimeout}, {ch(27), ch(27)}},
    {"Escape then an arrow", {"\x1b\x1b[C"}, {ch(27), sc(kScanRight)}},
    {"Alt+letter gives nothing", {"\x1bx", "y"}, {ch('y')}},
    {"Alt+Cyrillic gives nothing", {"\x1b\xd0\xb0", "b"}, {ch('b')}},

    {"CSI arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"},
     {sc(kScanUp), sc(kScanDown), sc(kScanRight), sc(kScanLeft)}},
    {"SS3 arrows", {"\x1bOA\x1bOB\x1bOC\x1bOD"},
     {sc(kScanUp), sc(kScanDown), sc(kScanRight), sc(kScanLeft)}},
    {"Ctrl+Right with modifier", {"\x1b[1;5C"}, {sc(kScanRight)}},
    {"Home End as CSI and SS3", {"\x1b[H\x1b[F\x1bOH\x1bOF"},
     {sc(kScanHome), sc(kScanEnd), sc(kScanHome), sc(kScanEnd)}},
    {"Linux console Home End", {"\x1b[1~\x1b[4~"}, {sc(kScanHome), sc(kScanEnd)}},
    {"rxvt Home End", {"\x1b[7~\x1b[8~"}, {sc(kScanHome), sc(kScanEnd)}},
    {"Insert Delete PgUp PgDn", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
     {sc(kScanInsert), sc(kScanDelete), sc(kScanPageUp), sc(kScanPageDown)}},
    {"Ctrl+Delete with modifier and rxvt form", {"\x1b[3;5~\x1b[3^"},
     {sc(kScanDelete), sc(kScanDelete)}},
    {"F1-F4 as SS3", {"\x1bOP\x1bOQ\x1bOR\x1bOS"},
     {sc(59), sc(60), sc(61), sc(62)}},
    {"Shift+F1 as CSI", {"\x1b[1;2P"}, {sc(59)}},
    {"F1-F5 as tilde codes", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"},
     {sc(59), sc(60), sc(61), sc(62), sc(63)}},
    {"F6-F12", {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
     {sc(64), sc(65), sc(66), sc(67), sc(68), sc(kScanF11), sc(kScanF12)}},
    {"Linux console F1-F5", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
     {sc(59), sc(60), sc(61), sc(62), sc(63)}},
    {"keypad in application mode", {"\x1bOM\x1bOq\x1bOk"}, {ch(13), ch('1'), ch('+')}},
    {"F1-F3 with xterm's modifiers", {"\x1b[1;5P\x1b[1;5Q\x1b[1;3R"},
     {sc(kScanF1), sc(kScanF2), sc(kScanF3)}},

    {"rxvt Shift with Home End Insert Delete PgUp PgDn",
     {"\x1b[7$\x1b[8$\x1b[2$\x1b[3$\x1b[5$\x1b[6$"},
     {sc(kScanHome), sc(kScanEnd), sc(kScanInsert), sc(kScanDelete), sc(kScanPageUp),
      sc(kScanPageDown)}},
    {"rxvt Ctrl and Ctrl+Shift", {"\x1b[7^\x1b[6^\x1b[2@\x1b[4@"},
     {sc(kScanHome), sc(kScanPageDown), sc(kScanInsert), sc(kScanEnd)}},
    {"rxvt Ctrl+F1 and Shift+F12", {"\x1b[11^\x1b[24$"}, {sc(kScanF1), sc(kScanF12)}},
    {"Shift+Delete then an answer in one read", {"\x1b[3$12\r"},
     {sc(kScanDelete), ch('1'), ch('2'), ch(13)}},
    {"Shift+Delete split before its $", {"\x1b[3", "$1", "2\r"},
     {sc(kScanDelete), ch('1'), ch('2'), ch(13)}},

    {"sequence split after ESC", {"\x1b", "[C"}, {sc(kScanRight)}},
    {"sequence split in the parameters", {"\x1b[1;", "5", "C"}, {sc(kScanRight)}},
    {"split F5", {"\x1b[1", "5~"}, {sc(63)}},
    {"split then text", {"\x1b[", "Dab"}, {sc(kScanLeft), ch('a'), ch('b')}},

    {"bracketed paste markers swallowed", {"\x1b[200~12\x1b[201~"}, {ch('1'), ch('2')}},
    {"device attributes reply swallowed", {"\x1b[?1;2c", "7"}, {ch('7')}},
    {"cursor position report swallowed", {"\x1b[24;80R"}, {}},
    {"SGR mouse report swallowed", {"\x1b[<0;12;5M\x1b[<0;12;5m"}, {}},
    {"X10 mouse report swallowed", {"\x1b[M !!", "x"}, {ch('x')}},
    {"X10 mouse report split", {"\x1b[M", " ", "!!x"}, {ch('x')}},
    {"unknown tilde code swallowed", {"\x1b[99~"}, {}},
    {"OSC reply with BEL swallowed", {"\x1b]11;rgb:0000/0000/0000\x07z"}, {ch('z')}},
    {"OSC reply with ST swallowed", {"\x1b]10;rgb:ffff/ffff/ffff\x1b\\z"}, {ch('z')}},
    {"charset designation swallowed", {"\x1b(Bq"}, {ch('q')}},
    {"unknown rxvt number, then digits", {"\x1b[99$12\r"}, {ch('1'), ch('2'), ch(13)}},
    {"digits after an intermediate are keys", {"\x1b[5%12\r"}, {ch('1'), ch('2'), ch(13)}},
    {"digits after an SS3 intermediate are keys", {"\x1bO 12\r"}, {ch('1'), ch('2'), ch(13)}},
    {"mode report with an intermediate swallowed", {"\x1b[4;2$y12"}, {ch('1'), ch('2')}},
    {"Linux console prefix, then a digit", {"\x1b[[1\r"}, {ch('1'), ch(13)}},
    {"broken CSI timed out", {"\x1b[1;5", kTimeout, "x"}, {ch('x')}},
    {"broken CSI then a new sequence", {"\x1b[12\x1b[A"}, {sc(kScanUp)}},
    {"broken CSI then Enter", {"\x1b[3\r"}, {ch(13)}},
    {"overlong CSI swallowed",
     {"\x1b[" + std::string(100, '1') + "~", "k"}, {ch('k')}},

    {"Cyrillic letters", {"\xd0\x90\xd1\x8f\xd1\x91"},
     {cp866("А"), cp866("я"), cp866("ё")}},
    {"Cyrillic letter split", {"\xd0", "\x96"}, {cp866("Ж")}},
    {"character outside CP866 dropped", {"\xe2\x82\xac" "a"}, {ch('a')}},
    {"box drawing is in CP866", {"\xe2\x94\x80"}, {ch(static_cast<char>(196))}},
    {"broken UTF-8 dropped", {"\xd0" "a\x90" "b"}, {ch('a'), ch('b')}},
    {"overlong UTF-8 is no ASCII", {"\xc1\x81\xe0\x81\x81"}, {}},
    {"partial UTF-8 timed out", {"\xd0", kTimeout, "\x90"}, {}},
};

TEST(KeyDecoder, Utf8Table) {
  for (const auto& c : kUtf8Cases) {
    // A new decoder for each row: some rows end with bytes still held, which would otherwise run
    // into the next row's first piece.
    KeyDecoder decoder;
    EXPECT_EQ(decode(decoder, c.pieces), c.keys) << c.name;
  }
}

// Terminal::wait() relies on pending() to decide whether the Escape delay limits its sleep, so it
// must be true exactly while bytes are held back.
TEST(KeyDecoder, PendingUntilTimeout) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.feed("\x1b[1;", keys);
  EXPECT_TRUE(decoder.pending());
  // Completes "\x1b[1;5D", Left with a modifier; the modifier is dropped and the plain arrow
  // remains.
  decoder.feed("5D", keys);
  EXPECT_FALSE(decoder.pending());
  // The first byte of a two-byte UTF-8 letter is held just as an unfinished escape sequence is.
  decoder.feed("\xd1", keys);
  EXPECT_TRUE(decoder.pending());
  decoder.timeout(keys);
  EXPECT_FALSE(decoder.pending());
  // Left alone: the timeout discards the half letter without making a key of it.
  EXPECT_EQ(keys, std::vector<Key>{sc(kScanLeft)});
}

// With a conversion function given, each byte is a character by itself and is not gathered into
// UTF-8; -1 from the function means that the byte gives no key.
TEST(KeyDecoder, EightBitCodeSet) {
  // A stand-in for iconv: 0xE1 is KOI8-R "А"; 0xBF has no CP866 character.
  KeyDecoder decoder([](uint8_t b) { return b == 0xE1 ? 0x80 : -1; });
  std::vector<Key> keys;
  // 0xE1 becomes 0x80, 0xBF is dropped and a passes. The second 0xE1 follows Escape, so it counts
  // as Alt with a letter and gives nothing, and b shows that decoding goes on normally after it.
  decoder.feed("\xe1\xbf" "a\x1b\xe1" "b", keys);
  // The outer parentheses are needed: without them the preprocessor would split the braced list at
  // its commas into further macro arguments.
  EXPECT_EQ(keys, (std::vector<Key>{ch(static_cast<char>(0x80)), ch('a'), ch('b')}));
}

}  // namespace
}  // namespace glx
