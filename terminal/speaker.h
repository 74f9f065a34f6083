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

typedef struct _snd_pcm snd_pcm_t;  // as alsa/pcm.h declares it

namespace glx {

// A square wave, 16-bit mono, through an ALSA playback device. Samples are written on the
// thread that calls start(), which returns once the tone is in the device's buffer.
class AlsaSpeaker final : public ToneSink {
 public:
  // Null when the device cannot be opened and set up. ALSA says nothing on standard error,
  // whatever happens: its error handler is silenced before its first call.
  static std::unique_ptr<AlsaSpeaker> open(const char* device = "default");
  ~AlsaSpeaker() override;  // lets the buffered tail play out (bounded), then closes
  AlsaSpeaker(const AlsaSpeaker&) = delete;
  AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

  void start(int hz, std::chrono::nanoseconds length) override;
  void silence() override;

  int rate() const { return rate_; }
  // Samples the device has taken since it was opened, silences above hearing included.
  int64_t frames_written() const { return frames_written_.load(); }

 private:
  AlsaSpeaker(snd_pcm_t* pcm, int rate, int64_t buffer_frames);
  bool write(const int16_t* samples, int64_t frames);
  void play_out();

  snd_pcm_t* const pcm_;
  const int rate_;
  const int64_t buffer_frames_;
  std::atomic<int64_t> frames_written_{0};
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
