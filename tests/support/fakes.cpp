// The tone test doubles.
#include "tests/support/fakes.h"

namespace glx::test {

Clock::time_point VirtualClock::now() {
  std::lock_guard lock(mutex_);
  return now_;
}

void VirtualClock::sleep_until(time_point t) {
  std::lock_guard lock(mutex_);
  if (t > now_) now_ = t;
}

Clock::time_point ManualClock::now() {
  std::lock_guard lock(mutex_);
  return now_;
}

void ManualClock::sleep_until(time_point t) {
  std::unique_lock lock(mutex_);
  sleeping_until_ = t;
  changed_.notify_all();
  changed_.wait(lock, [&] { return now_ >= t || released_; });
  sleeping_until_.reset();
  changed_.notify_all();
}

void ManualClock::advance(std::chrono::nanoseconds d) {
  std::lock_guard lock(mutex_);
  now_ += d;
  // the sleeper is woken by this, so it no longer counts as sleeping
  if (sleeping_until_ && now_ >= *sleeping_until_) sleeping_until_.reset();
  changed_.notify_all();
}

Clock::time_point ManualClock::wait_for_sleeper() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return sleeping_until_.has_value(); });
  return *sleeping_until_;
}

void ManualClock::release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

SinkEvent started(int hz, std::chrono::nanoseconds length, Clock::time_point at) {
  return {SinkEvent::Kind::Start, hz, length, at};
}

SinkEvent silent(Clock::time_point at) { return {SinkEvent::Kind::Silence, 0, {}, at}; }

void RecordingSink::start(int hz, std::chrono::nanoseconds length) {
  record(started(hz, length, clock_.now()));
}

void RecordingSink::silence() { record(silent(clock_.now())); }

void RecordingSink::record(SinkEvent e) {
  std::lock_guard lock(mutex_);
  events_.push_back(e);
  changed_.notify_all();
}

std::vector<SinkEvent> RecordingSink::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<SinkEvent> RecordingSink::wait_for(size_t n) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return events_.size() >= n; });
  return events_;
}

}  // namespace glx::test
