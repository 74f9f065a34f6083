// The tone queue and its background player. What a tone sounds like is the sink's
// business (ALSA square wave, terminal bell, or a test's recorder); how long it lasts is
// the clock's, never the device's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace glx {

// A tick of the PC timer, the unit of tone durations: 65536 / 1193182 s.
inline constexpr double kTickSeconds = 65536.0 / 1193182.0;
// Durations are held in 1/32 tick.
using ToneUnits = std::chrono::duration<int64_t, std::ratio<65536, 1193182LL * 32>>;
inline constexpr size_t kToneQueueMax = 32;

// ticks -> 1/32 tick, rounded to the nearest unit, at least one unit
ToneUnits tone_units(double ticks);

class Clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual time_point now() = 0;
  virtual void sleep_until(time_point t) = 0;
};

class SteadyClock final : public Clock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  void sleep_until(time_point t) override { std::this_thread::sleep_until(t); }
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

struct Tone {
  int hz;
  ToneUnits length;
};

class ToneQueue {
 public:
  ToneQueue(ToneSink& sink, Clock& clock);
  ~ToneQueue();  // stops the player without playing what still waits
  ToneQueue(const ToneQueue&) = delete;
  ToneQueue& operator=(const ToneQueue&) = delete;

  // Appends a tone; waits only while kToneQueueMax tones are already waiting.
  void queue_tone(int hz, double ticks);
  // Returns once every queued tone has played and the sink is silent.
  void drain();
  // Tones waiting, not counting the one playing.
  size_t waiting() const;

 private:
  void play();

  ToneSink& sink_;
  Clock& clock_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Tone> waiting_;
  bool playing_ = false;
  bool stopping_ = false;
  std::thread player_;
};

}  // namespace glx
