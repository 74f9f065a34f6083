// Keys: the key text that poll_key returns, the decoder that turns the terminal's bytes
// into keys, and the key queue between the reader thread and the program logic.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glx {

// One character (code 1-255, CP866), or two: code 0 and the PC scan code of a key that has
// no character.
using Key = std::string;

inline constexpr char kBackspace = 8;
inline constexpr char kEnter = 13;
inline constexpr char kEscape = 27;

enum ScanCode : uint8_t {
  kScanF1 = 59,  // F1-F10 are 59-68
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

inline Key char_key(uint8_t ch) { return Key(1, static_cast<char>(ch)); }
inline Key scan_key(uint8_t scan) { return Key{'\0', static_cast<char>(scan)}; }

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
  enum class State {
    kGround,
    kEscape,    // ESC seen
    kCsi,       // ESC [ and parameters
    kLinuxF,    // ESC [ [ (the Linux console's F1-F5)
    kSs3,       // ESC O and parameters
    kString,    // OSC, DCS, APC, PM or SOS body, up to BEL or ESC backslash
    kStringEsc, // ESC inside such a body
    kMouse,     // the three raw bytes after ESC [ M
  };

  void feed_byte(uint8_t b, std::vector<Key>& out);
  void escape_byte(uint8_t b, std::vector<Key>& out);
  void csi_byte(uint8_t b, std::vector<Key>& out);
  void ss3_byte(uint8_t b, std::vector<Key>& out);
  void plain_byte(uint8_t b, std::vector<Key>& out);
  void feed_utf8(uint8_t b, std::vector<Key>& out);
  void end_sequence() { state_ = State::kGround; params_.clear(); }

  EightBit eight_bit_;
  State state_ = State::kGround;
  std::string params_;     // parameter and intermediate bytes of a CSI or SS3 sequence
  int mouse_left_ = 0;
  bool after_cr_ = false;  // the byte before, in this same feed, was CR
  char32_t utf8_ = 0;      // a UTF-8 character under way
  int utf8_left_ = 0;
  bool utf8_drop_ = false; // the character under way came with Alt: no key
};

// The keys pressed and not yet read, oldest first. Filled by the reader thread (or by a
// test's script), read by the program logic. Closing it marks the end of input: once the
// queued keys are read, waiting for another ends the program.
class KeyQueue {
 public:
  void push(Key key);
  void close();
  std::optional<Key> try_pop();
  // Blocks until a key waits (true) or the queue is closed and empty (false).
  bool wait_nonempty();
  void clear();
  bool closed() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Key> keys_;
  bool closed_ = false;
};

}  // namespace glx
