// The key decoder: the terminal's bytes, however they are split, to keys. Pure: the
// reading and the Escape timer belong to the front end that owns the terminal.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace glx {

// Turns terminal bytes into keys. Bytes may arrive split anywhere; a partial escape
// sequence is held until more bytes come or the reader reports the escape delay over.
class KeyDecoder {
 public:
  // How a byte of 128-255 from a terminal whose code set is not UTF-8 maps to CP866
  // (-1: no key). Unset: the input is UTF-8.
  using EightBit = std::function<int(uint8_t)>;
  explicit KeyDecoder(EightBit eight_bit = {});

  void feed(std::string_view bytes, std::vector<Key>& out);
  // No byte came within the escape delay: a lone Escape is a key, a broken sequence is
  // dropped.
  void timeout(std::vector<Key>& out);
  // A partial sequence is waiting for more bytes (the reader should time it out).
  bool pending() const;

  static constexpr std::chrono::milliseconds kEscapeDelay{35};

 private:
  // Where the decoder stands inside an escape sequence.
  enum class State : uint8_t {
    kGround,
    kEscape,     // ESC seen
    kEscInter,   // ESC and intermediates, waiting for the final byte
    kCsi,        // ESC [
    kCsiNumber,  // ESC [ and digits only: rxvt's "$" may still end it
    kCsiParam,   // ESC [ and other parameters (a semicolon, a private marker)
    kCsiInter,   // ESC [, parameters and intermediates
    kLinuxF,     // ESC [ [ (the Linux console's F1-F5)
    kSs3,        // ESC O and parameters
    kSs3Inter,   // ESC O, parameters and intermediates
    kString,     // OSC, DCS, APC, PM or SOS body, up to BEL or ESC backslash
    kStringEsc,  // ESC inside such a body
    kMouse,      // the three raw bytes after ESC [ M
  };
  static constexpr int kStates = static_cast<int>(State::kMouse) + 1;
  // What a byte does, by the state it meets; see the transition table.
  enum class Act : uint8_t { kPlain, kStart, kIgnore, kCollect, kFinal, kEscapeKey, kAltHigh, kReplay, kMouse };
  struct Transition {
    Act act = Act::kPlain;
    State next = State::kGround;
  };
  struct Range;
  using Table = std::array<std::array<Transition, 256>, kStates>;
  static const Table& table();

  void feed_byte(uint8_t b, bool lf_after_cr, std::vector<Key>& out);
  void collect(uint8_t b);
  void final_byte(State from, uint8_t b, std::vector<Key>& out);
  void plain_byte(uint8_t b, std::vector<Key>& out);
  void feed_utf8(uint8_t b, std::vector<Key>& out);

  EightBit eight_bit_;
  State state_ = State::kGround;
  std::string params_;     // parameter and intermediate bytes of the sequence under way
  int mouse_left_ = 0;
  bool after_cr_ = false;  // the byte before, in this same feed, was a CR that gave Enter
  char32_t utf8_ = 0;      // a UTF-8 character under way
  int utf8_left_ = 0;
  bool utf8_drop_ = false; // the character under way came with Alt: no key
};

}  // namespace glx
