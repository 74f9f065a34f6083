// The tone queue against test clocks and a recording sink: order, lengths in 1/32 tick,
// the 32 waiting places, drain, and tones that follow one another without a gap.
#include <gtest/gtest.h>

#include <condition_variable>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <mutex>
#include <thread>

#include "terminal/tone_player.h"
#include "tests/support/fakes.h"

namespace glx::test {
namespace {

using std::chrono::nanoseconds;
using Kind = SinkEvent::Kind;

// The length of `units` 1/32 ticks, worked out apart from the queue's own conversion.
nanoseconds units_ns(int64_t units) {
  return nanoseconds(std::llround(static_cast<double>(units) * 65536e9 / 1193182.0 / 32.0));
}

nanoseconds ticks_ns(double ticks) {
  return std::chrono::duration_cast<nanoseconds>(tone_units(ticks));
}

std::vector<SinkEvent> starts(const std::vector<SinkEvent>& events) {
  std::vector<SinkEvent> out;
  for (const auto& e : events)
    if (e.kind == Kind::Start) out.push_back(e);
  return out;
}

// A queue over a hand-moved clock. The clock is released before the queue goes, so that a
// test that fails half-way still ends.
struct ManualQueue {
  ManualClock clock;
  RecordingSink sink{clock};
  ToneQueue queue{sink, clock};
  const Clock::time_point t0 = clock.now();
  ~ManualQueue() { clock.release(); }
};

TEST(ToneQueue, PlaysInOrderEachForItsLengthInThirtySecondTicks) {
  struct Case {
    int hz;
    double ticks;
    int64_t units;
  };
  const Case cases[] = {
      {800, 4.5, 144},      // the finish beep
      {554, 10, 320},       // the menu chime
      {831, 8, 256},
      {25000, 18, 576},     // above hearing, yet queued and timed like any other
      {440, 0.001, 1},      // never less than one unit
      {440, 0.0, 1},
      {440, 0.04, 1},       // 1.28 units
      {440, 0.05, 2},       // 1.6 units
      {440, 7.4 / 32, 7},
      {440, 7.6 / 32, 8},
      {32767, 1.0 / 32, 1},
  };
  VirtualClock clock;
  RecordingSink sink(clock);
  ToneQueue queue(sink, clock);
  const auto t0 = clock.now();
  for (const Case& c : cases) queue.queue_tone({c.hz, tone_units(c.ticks)});
  queue.drain();

  const auto played = starts(sink.events());
  ASSERT_EQ(played.size(), std::size(cases));
  nanoseconds elapsed{0};
  for (size_t i = 0; i < played.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "tone " << i << ": " << cases[i].ticks << " ticks");
    EXPECT_EQ(played[i].hz, cases[i].hz);
    EXPECT_NEAR(played[i].length.count(), units_ns(cases[i].units).count(), 1);
    // each tone begins where the one before it ended
    EXPECT_EQ(played[i].at - t0, elapsed);
    elapsed += played[i].length;
  }
  EXPECT_EQ(sink.events().back().kind, Kind::Silence);
  EXPECT_EQ(clock.now() - t0, elapsed);
}

TEST(ToneQueue, ThreeTonesPlayOneAfterAnotherWhileTheCallerGoesOn) {
  ManualQueue q;
  // all three are queued with the clock standing still: queue_tone never waits for a tone
  q.queue.queue_tone({554, tone_units(10)});
  q.queue.queue_tone({831, tone_units(8)});
  q.queue.queue_tone({25000, tone_units(18)});
  const nanoseconds lengths[] = {ticks_ns(10), ticks_ns(8), ticks_ns(18)};

  auto at = q.t0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(q.clock.wait_for_sleeper(), at + lengths[i]);
    const auto events = q.sink.events();
    ASSERT_EQ(events.size(), static_cast<size_t>(i + 1)) << "one tone at a time";
    EXPECT_EQ(events.back().at, at);
    EXPECT_EQ(q.queue.waiting(), static_cast<size_t>(2 - i));
    q.clock.advance(lengths[i]);
    at += lengths[i];
  }
  q.queue.drain();
  EXPECT_EQ(q.sink.events(),
            (std::vector<SinkEvent>{started(554, lengths[0], q.t0),
                                    started(831, lengths[1], q.t0 + lengths[0]),
                                    started(25000, lengths[2], q.t0 + lengths[0] + lengths[1]),
                                    silent(at)}));
}

TEST(ToneQueue, TakesThirtyTwoWaitingAndWaitsOnTheNext) {
  ManualQueue q;
  q.queue.queue_tone({800, tone_units(1)});
  q.clock.wait_for_sleeper();  // the first tone plays and holds no place
  for (size_t i = 0; i < kToneQueueMax; ++i) q.queue.queue_tone({400 + static_cast<int>(i), tone_units(1)});
  EXPECT_EQ(q.queue.waiting(), kToneQueueMax);

  std::atomic<bool> returned{false};
  auto caller = std::async(std::launch::async, [&] {
    q.queue.queue_tone({1000, tone_units(1)});
    returned = true;
  });
  // Nothing can free a place while the clock stands still, so however long this wait is, a
  // queue that lets the caller through is caught with it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned);

  q.clock.advance(ticks_ns(1));  // the first tone ends; the next one takes its place
  caller.get();
  EXPECT_TRUE(returned);
  EXPECT_EQ(q.clock.wait_for_sleeper(), q.t0 + 2 * ticks_ns(1));
  EXPECT_EQ(q.queue.waiting(), kToneQueueMax);
  EXPECT_EQ(q.sink.events().back().hz, 400);
}

TEST(ToneQueue, DrainReturnsAfterTheLastToneEndedAndTheSinkWentSilent) {
  ManualQueue q;
  q.queue.queue_tone({800, tone_units(4.5)});
  q.queue.queue_tone({600, tone_units(2)});
  std::atomic<bool> drained{false};
  auto closer = std::async(std::launch::async, [&] {
    q.queue.drain();
    drained = true;
    return q.sink.events();  // what the sink had been told by the time drain returned
  });

  q.clock.wait_for_sleeper();
  q.clock.advance(ticks_ns(4.5));
  q.clock.wait_for_sleeper();  // the second tone plays
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(drained) << "drain returned while a tone was playing";

  q.clock.advance(ticks_ns(2));
  const auto seen = closer.get();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2], silent(q.t0 + ticks_ns(4.5) + ticks_ns(2)));
}

TEST(ToneQueue, DrainOnAnIdleQueueReturnsAtOnce) {
  ManualQueue q;
  q.queue.drain();
  EXPECT_TRUE(q.sink.events().empty());
}

TEST(ToneQueue, AToneAfterAPauseStartsWhenQueuedNotWhereTheLastEnded) {
  ManualQueue q;
  q.queue.queue_tone({800, tone_units(1)});
  q.clock.wait_for_sleeper();
  q.clock.advance(ticks_ns(1));
  q.queue.drain();

  const nanoseconds pause = std::chrono::seconds(10);
  q.clock.advance(pause);
  q.queue.queue_tone({600, tone_units(2)});
  const auto queued_at = q.t0 + ticks_ns(1) + pause;
  EXPECT_EQ(q.clock.wait_for_sleeper(), queued_at + ticks_ns(2));
  EXPECT_EQ(q.sink.events().back(), started(600, ticks_ns(2), queued_at));
}

// A clock whose every sleep wakes late, as a loaded machine's does.
class OversleepingClock final : public Clock {
 public:
  explicit OversleepingClock(nanoseconds late) : late_(late) {}
  time_point now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void sleep_until(time_point t) override {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return !held_; });
    now_ = std::max(now_, t + late_);
  }
  // No time passes until released: every tone is queued before the first has ended, on a
  // machine however busy.
  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    released_.notify_all();
  }

 private:
  const nanoseconds late_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  time_point now_{};
};

TEST(ToneQueue, AClockThatOversleepsMakesNoDrift) {
  // each tone begins where the one before it was to end, not where the late wake-up left
  // the player: one late wake-up costs a tone its tail, never the tones after it their place
  const nanoseconds late = std::chrono::milliseconds(7);
  OversleepingClock clock(late);
  RecordingSink sink(clock);
  const auto t0 = clock.now();
  {
    ToneQueue queue(sink, clock);
    clock.hold();
    for (int i = 0; i < 10; ++i) queue.queue_tone({400 + i, tone_units(2)});
    clock.release();
    queue.drain();
  }
  const auto played = starts(sink.events());
  ASSERT_EQ(played.size(), 10u);
  for (size_t i = 1; i < played.size(); ++i)
    EXPECT_EQ(played[i].at - t0, static_cast<long>(i) * ticks_ns(2) + late) << "tone " << i;
}

}  // namespace
}  // namespace glx::test
