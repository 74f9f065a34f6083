// The speakers: the bell where no sound device opens, and the ALSA square wave through the
// real ALSA library on its "null" device. Neither may put a word on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "terminal/speaker.h"
#include "terminal/tone_player.h"
#include "console/squarewave.h"
#include "tests/support/fakes.h"

namespace glx::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Everything written to file descriptor 2 while it lives, ALSA's own writes included.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = dup(2);
    dup2(fileno(file_), 2);
  }
  ~StderrCapture() {
    restore();
    std::fclose(file_);
  }
  std::string text() {
    restore();
    std::string out;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) out += static_cast<char>(c);
    return out;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_ = -1;
};

nanoseconds ticks_ns(double ticks) {
  return std::chrono::duration_cast<nanoseconds>(tone_units(ticks));
}

TEST(BellSpeaker, RingsAtTheStartOfEachToneThatCanBeHeard) {
  const std::pair<int, bool> cases[] = {
      {36, false}, {37, true}, {800, true}, {20000, true}, {20001, false}, {25000, false},
      {32767, false},
  };
  for (const auto& [hz, rings] : cases) {
    int bells = 0;
    BellSpeaker speaker([&] { ++bells; });
    speaker.start(hz, milliseconds(100));
    speaker.silence();
    EXPECT_EQ(bells, rings ? 1 : 0) << hz << " Hz";
  }
}

TEST(BellSpeaker, TheChimeRingsTwiceAndTakesItsFullTime) {
  VirtualClock clock;
  std::atomic<int> bells{0};
  BellSpeaker speaker([&] { ++bells; });
  ToneQueue queue(speaker, clock);
  const auto t0 = clock.now();
  queue.queue_tone({554, tone_units(10)});
  queue.queue_tone({831, tone_units(8)});
  queue.queue_tone({25000, tone_units(18)});  // heard as silence, timed all the same
  queue.drain();
  EXPECT_EQ(bells, 2);
  EXPECT_EQ(clock.now() - t0, ticks_ns(10) + ticks_ns(8) + ticks_ns(18));
}

// Whether ALSA's "default" can be expected to fail here: no sound card, no sound server.
bool machine_without_sound() {
  return !std::filesystem::exists("/dev/snd") && !std::getenv("PULSE_SERVER") &&
         !std::filesystem::exists("/run/user/" + std::to_string(getuid()) + "/pipewire-0") &&
         !std::filesystem::exists("/run/user/" + std::to_string(getuid()) + "/pulse/native");
}

TEST(MakeSpeaker, FallsBackToTheBellQuietlyWhenNoDeviceOpens) {
  struct Case {
    const char* device;
    bool fails;
  };
  const Case cases[] = {
      {"glx_no_such_device", true},  // a name ALSA does not know
      {"hw:7,0", true},              // a card that is not there
      {"default", machine_without_sound()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    int bells = 0;
    StderrCapture err;
    auto speaker = make_speaker([&] { ++bells; }, c.device);
    if (speaker) speaker->start(800, milliseconds(1));
    speaker.reset();
    EXPECT_EQ(err.text(), "");
    if (!c.fails) continue;
    EXPECT_EQ(bells, 1) << "the bell speaker was not chosen";
  }
}

TEST(AlsaSpeaker, WritesEveryToneToTheDeviceAndStartsAgainAfterSilence) {
  StderrCapture err;
  auto speaker = AlsaSpeaker::open("null");
  ASSERT_NE(speaker, nullptr);
  const int rate = speaker->rate();
  ASSERT_GT(rate, 0);
  struct Step {
    int hz;  // 0: silence
    nanoseconds length;
  };
  const Step steps[] = {
      {800, milliseconds(100)},
      {25000, milliseconds(50)},  // above hearing: zeros, but as many of them
      {0, {}},
      {554, ticks_ns(1.0 / 32)},  // after silence the device must be made ready again
      {0, {}},
      {0, {}},
      {831, ticks_ns(8)},
  };
  int64_t expected = 0;
  for (const Step& s : steps) {
    if (s.hz == 0) {
      speaker->silence();
      continue;
    }
    speaker->start(s.hz, s.length);
    expected += SquareWave::of(s.hz, s.length, rate, 1, {}).frames;
    EXPECT_EQ(speaker->frames_written(), expected) << s.hz << " Hz";
  }
  speaker.reset();
  EXPECT_EQ(err.text(), "");
}

TEST(AlsaSpeaker, PlaysTheQueueOnTheSteadyClock) {
  StderrCapture err;
  auto speaker = AlsaSpeaker::open("null");
  ASSERT_NE(speaker, nullptr);
  SteadyClock clock;
  const std::pair<int, double> tones[] = {{554, 0.5}, {831, 0.25}, {25000, 0.5}};
  int64_t expected = 0;
  {
    ToneQueue queue(*speaker, clock);
    for (const auto& [hz, ticks] : tones) {
      queue.queue_tone({hz, tone_units(ticks)});
      expected += SquareWave::of(hz, ticks_ns(ticks), speaker->rate(), 1, {}).frames;
    }
    queue.drain();
    EXPECT_EQ(speaker->frames_written(), expected);
  }
  speaker.reset();
  EXPECT_EQ(err.text(), "");
}

}  // namespace
}  // namespace glx::test
