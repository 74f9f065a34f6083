// The tone player: takes the waiting tones one after another, starts each on the sink and
// keeps its time with the clock.
#include "terminal/tone_player.h"

namespace glx {

ToneQueue::ToneQueue(ToneSink& sink, Clock& clock)
    : sink_(sink), clock_(clock), player_([this] { play(); }) {}

ToneQueue::~ToneQueue() {
  stop();
  player_.join();
}

void ToneQueue::queue_tone(const Tone& tone) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.size() < kToneQueueMax || stopping_; });
  if (stopping_) return;
  waiting_.push_back(tone);
  changed_.notify_all();
}

void ToneQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    waiting_.clear();
    stopping_ = true;
  }
  changed_.notify_all();
}

void ToneQueue::drain() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return (waiting_.empty() && !playing_) || stopping_; });
}

size_t ToneQueue::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

void ToneQueue::play() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
    if (stopping_) break;
    // Tones follow one another without a gap: each ends where the next begins.
    auto deadline = clock_.now();
    while (!waiting_.empty() && !stopping_) {
      const Tone tone = waiting_.front();
      waiting_.pop_front();
      playing_ = true;
      changed_.notify_all();  // a place in the queue is free
      const auto length = std::chrono::duration_cast<std::chrono::nanoseconds>(tone.length);
      deadline += std::chrono::duration_cast<Clock::time_point::duration>(length);
      lock.unlock();
      sink_.start(tone.hz, length);
      clock_.sleep_until(deadline);
      lock.lock();
    }
    lock.unlock();
    sink_.silence();
    lock.lock();
    playing_ = false;
    changed_.notify_all();
  }
  lock.unlock();
  sink_.silence();
}

}  // namespace glx
