// Test doubles at the tone seams: two clocks (one whose time jumps whenever the player
// sleeps, one that the test moves by hand) and a sink that records what it was asked to do,
// and when by the clock, for the tone tests. The test driver records the tones it is given
// with a recorder of its own (driver.h).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "console/tones.h"

namespace glx::test {

// Time passes only when the player sleeps, and at once.
class VirtualClock final : public Clock {
 public:
  time_point now() override;
  void sleep_until(time_point t) override;

 private:
  std::mutex mutex_;
  time_point now_{};
};

// Time passes only when the test says so; the player's sleep waits for it.
class ManualClock final : public Clock {
 public:
  time_point now() override;
  void sleep_until(time_point t) override;

  void advance(std::chrono::nanoseconds d);
  // Waits until the player sleeps; returns the time it sleeps until.
  time_point wait_for_sleeper();
  // Every sleep, now and later, returns at once: so that a test can end.
  void release();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  time_point now_{};
  std::optional<time_point> sleeping_until_;
  bool released_ = false;
};

struct SinkEvent {
  enum class Kind { Start, Silence };
  Kind kind;
  int hz = 0;
  std::chrono::nanoseconds length{};
  Clock::time_point at{};
  bool operator==(const SinkEvent&) const = default;
};

SinkEvent started(int hz, std::chrono::nanoseconds length, Clock::time_point at);
SinkEvent silent(Clock::time_point at);

class RecordingSink final : public ToneSink {
 public:
  explicit RecordingSink(Clock& clock) : clock_(clock) {}
  void start(int hz, std::chrono::nanoseconds length) override;
  void silence() override;

  std::vector<SinkEvent> events() const;
  // Waits until at least `n` events have been recorded; returns them all.
  std::vector<SinkEvent> wait_for(size_t n);

 private:
  void record(SinkEvent e);

  Clock& clock_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SinkEvent> events_;
};

}  // namespace glx::test
