// The key queue: one mutex and one condition variable between the reader and the logic.
#include "console/keys.h"

namespace glx {

void KeyQueue::push(Key key) {
  {
    std::lock_guard lock(mutex_);
    keys_.push_back(std::move(key));
  }
  ready_.notify_all();
}

void KeyQueue::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

std::optional<Key> KeyQueue::try_pop() {
  std::lock_guard lock(mutex_);
  if (keys_.empty()) return std::nullopt;
  Key key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

bool KeyQueue::wait_nonempty() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return !keys_.empty() || closed_; });
  return !keys_.empty();
}

void KeyQueue::clear() {
  std::lock_guard lock(mutex_);
  keys_.clear();
}

bool KeyQueue::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace glx
