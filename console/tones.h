// Tones as the console knows them: a frequency and a length in 1/32 of a PC timer tick,
// the interfaces of a clock and of a sink that makes a tone heard, and the output the
// console queues its tones to. No thread here: the player belongs to a front end.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace glx {

// A tick of the PC timer is 65536 / 1193182 s; tone lengths are held in 1/32 tick.
using ToneUnits = std::chrono::duration<int64_t, std::ratio<65536, 1193182LL * 32>>;
inline constexpr size_t kToneQueueMax = 32;

// No tone generator plays below this; a lower frequency is refused.
inline constexpr int kLowestToneHz = 37;
inline constexpr int kHighestToneHz = 32767;
// The range a speaker makes heard; a tone above it is a silence of the same length, as
// the menu chime's closing rest is.
inline constexpr int kHighestHeardHz = 20000;
inline constexpr int kRestHz = 25000;

inline bool heard(int hz) { return hz >= kLowestToneHz && hz <= kHighestHeardHz; }

// ticks -> 1/32 tick, rounded to the nearest unit, at least one unit
ToneUnits tone_units(double ticks);

struct Tone {
  int hz;
  ToneUnits length;
  bool operator==(const Tone&) const = default;
};

// Where the console's tones go, in the order queued: a player that sounds them one after
// another while the program goes on.
class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  virtual void queue_tone(const Tone& tone) = 0;
};

class Clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual time_point now() = 0;
  virtual void sleep_until(time_point t) = 0;
};

class ToneSink {
 public:
  virtual ~ToneSink() = default;
  // A tone starts; it is to last `length`. May return before that time is up: the player
  // keeps the time with its clock.
  virtual void start(int hz, std::chrono::nanoseconds length) = 0;
  // The last tone has ended and no other follows at once.
  virtual void silence() = 0;
};

}  // namespace glx
