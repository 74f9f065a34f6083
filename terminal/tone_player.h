// The tone queue and its background player thread: at most 32 tones wait, each sounds on
// the sink for its length by the clock, one after another without a gap.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "console/tones.h"

namespace glx {

class SteadyClock final : public Clock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  void sleep_until(time_point t) override { std::this_thread::sleep_until(t); }
};

class ToneQueue final : public ToneOutput {
 public:
  ToneQueue(ToneSink& sink, Clock& clock);
  ~ToneQueue() override;  // stops the player without playing what still waits
  ToneQueue(const ToneQueue&) = delete;
  ToneQueue& operator=(const ToneQueue&) = delete;

  // Appends a tone; waits only while kToneQueueMax tones are already waiting.
  void queue_tone(const Tone& tone) override;
  // Returns once every queued tone has played and the sink is silent.
  void drain();
  // Drops every waiting tone and lets no other wait: for an end that must not wait for
  // tones. The tone sounding now runs to its end.
  void stop();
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
