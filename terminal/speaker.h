// The loudspeaker: the tone sinks that make the tone queue heard, a square wave through
// ALSA or, where no sound device opens, the terminal bell. How long a tone lasts is not
// theirs to keep: the tone queue's clock does that.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "console/tones.h"

namespace glx {

// A square wave, 16-bit mono, through an ALSA playback device. Samples are written on a
// thread of the device's own; start() returns once the tone is in the device's buffer. A
// device that has not taken a tone within its length and a margin (a stuck driver, a
// sound server that stopped reading) is given up for good: the tone is dropped, and the
// bell stands in for every tone after it, so that nothing waits on the device again.
class AlsaSpeaker final : public ToneSink {
 public:
  // How long past a tone's length the device may take to take it.
  static constexpr std::chrono::milliseconds kMargin{300};

  // Null when the device cannot be opened and set up. ALSA says nothing on standard error,
  // whatever happens: its error handler is silenced before its first call. `bell` is the
  // stand-in once the device is given up (none: silence).
  static std::unique_ptr<AlsaSpeaker> open(const char* device = "default",
                                           std::function<void()> bell = {});
  ~AlsaSpeaker() override;  // lets the buffered tail play out (bounded), then closes
  AlsaSpeaker(const AlsaSpeaker&) = delete;
  AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

  void start(int hz, std::chrono::nanoseconds length) override;
  void silence() override;

  int rate() const;
  // Samples the device has taken since it was opened, silences above hearing included.
  int64_t frames_written() const;
  // The device did not take a tone in time and is no longer written to.
  bool given_up() const { return given_up_; }

 private:
  struct Device;
  AlsaSpeaker(std::shared_ptr<Device> device, std::function<void()> bell);
  // Hands a job to the device's thread and waits for it at most `patience`; false (and
  // the device given up) when it is not done by then.
  bool run(int hz, std::chrono::nanoseconds length, std::chrono::nanoseconds patience);

  const std::shared_ptr<Device> device_;  // shared with its thread, which may outlive us
  const std::function<void()> bell_;
  bool given_up_ = false;
};

// No sound device: the terminal bell rings at the start of each tone that can be heard.
class BellSpeaker final : public ToneSink {
 public:
  explicit BellSpeaker(std::function<void()> bell) : bell_(std::move(bell)) {}
  void start(int hz, std::chrono::nanoseconds) override {
    if (heard(hz) && bell_) bell_();
  }
  void silence() override {}

 private:
  std::function<void()> bell_;
};

// The ALSA speaker on `device` when it opens, else the bell speaker over `bell` (which
// must be safe to call from the tone player's thread).
std::unique_ptr<ToneSink> make_speaker(std::function<void()> bell,
                                       const char* device = "default");

}  // namespace glx
