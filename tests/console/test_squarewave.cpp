// The square wave renderer: its pitch by the sign changes, its length in samples, the ramps
// at its edges, and the same samples whether rendered whole or piece by piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "console/squarewave.h"

namespace glx {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr int kAmplitude = 8000;
constexpr nanoseconds kRamp = milliseconds(3);

// Indices of the samples where the wave turns from low to high.
std::vector<size_t> rising_edges(const std::vector<int16_t>& s) {
  std::vector<size_t> edges;
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] > 0) edges.push_back(i);
  return edges;
}

TEST(SquareWave, PitchAndLength) {
  struct Case {
    int hz;
    nanoseconds length;
    int rate;
    int64_t frames;
  };
  const Case cases[] = {
      {800, microseconds(247'164), 48000, 11864},  // the beep, 4.5 ticks
      {554, microseconds(549'254), 44100, 24222},  // the chime, 10 and 8 ticks
      {831, microseconds(439'403), 48000, 21091},
      {37, milliseconds(1000), 48000, 48000},
      {440, nanoseconds(10'416), 48000, 0},        // under half a sample: nothing
      {440, nanoseconds(10'417), 48000, 1},        // half a sample rounds up
      {12345, milliseconds(100), 48000, 4800},
      {20000, milliseconds(50), 48000, 2400},      // 2.4 samples a half period
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz, " << c.length.count() << " ns at " << c.rate);
    const auto wave = SquareWave::of(c.hz, c.length, c.rate, kAmplitude, kRamp);
    const auto s = render_square_wave(wave);
    ASSERT_EQ(static_cast<int64_t>(s.size()), c.frames);
    if (c.frames < 100) continue;

    // sign changes: two a period, to within one over the whole tone
    int64_t changes = 0;
    for (size_t i = 1; i < s.size(); ++i) changes += (s[i - 1] < 0) != (s[i] < 0);
    const double expected = 2.0 * c.hz * static_cast<double>(c.frames) / c.rate;
    EXPECT_NEAR(static_cast<double>(changes), expected, 1.0);

    // every period is as long as the rate allows: rate/hz samples, rounded down or up
    const auto edges = rising_edges(s);
    ASSERT_GE(edges.size(), 2u);
    const double period = static_cast<double>(c.rate) / c.hz;
    for (size_t i = 1; i < edges.size(); ++i) {
      const auto p = static_cast<double>(edges[i] - edges[i - 1]);
      ASSERT_TRUE(p == std::floor(period) || p == std::ceil(period)) << "period " << i << ": " << p;
    }
  }
}

TEST(SquareWave, EdgesRampAndTheMiddleStaysBelowFullScale) {
  struct Case {
    nanoseconds length;
    int64_t ramp;  // samples each way
  };
  const Case cases[] = {
      {milliseconds(250), 144},       // 3 ms at 48 kHz
      {nanoseconds(1'716'419), 41},   // one 1/32 tick: shorter than its two ramps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length.count());
    const auto wave = SquareWave::of(800, c.length, 48000, kAmplitude, kRamp);
    EXPECT_EQ(wave.ramp_frames, c.ramp);
    const auto s = render_square_wave(wave);
    const auto n = static_cast<int64_t>(s.size());
    const auto mag = [&](int64_t i) { return std::abs(static_cast<int>(s[static_cast<size_t>(i)])); };

    // the first and last samples are next to nothing, so that a tone starts and ends quietly
    EXPECT_LE(mag(0), kAmplitude / c.ramp);
    EXPECT_LE(mag(n - 1), kAmplitude / c.ramp);
    for (int64_t i = 1; i < c.ramp; ++i) {
      EXPECT_GE(mag(i), mag(i - 1)) << "rising at " << i;
      EXPECT_GE(mag(n - 1 - i), mag(n - i)) << "falling at " << n - 1 - i;
    }
    for (int64_t i = c.ramp; i < n - c.ramp; ++i) ASSERT_EQ(mag(i), kAmplitude) << i;
    EXPECT_LE(*std::max_element(s.begin(), s.end()), kAmplitude);
  }
}

TEST(SquareWave, ZeroAmplitudeIsASilenceOfTheSameLength) {
  const auto wave = SquareWave::of(25000, milliseconds(100), 48000, 0, kRamp);
  const auto s = render_square_wave(wave);
  EXPECT_EQ(s.size(), 4800u);
  EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; }));
}

TEST(SquareWave, PiecesMatchTheWholeAndPadWithZerosPastTheEnd) {
  const auto wave = SquareWave::of(831, milliseconds(100), 44100, kAmplitude, kRamp);
  const auto whole = render_square_wave(wave);
  std::vector<int16_t> pieces;
  std::vector<int16_t> chunk(1000, 1);
  for (int64_t first = 0; first < wave.frames; first += 1000) {
    render_square_wave(wave, first, chunk);
    pieces.insert(pieces.end(), chunk.begin(), chunk.end());
  }
  ASSERT_GT(pieces.size(), whole.size());
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), pieces.begin()));
  EXPECT_TRUE(std::all_of(pieces.begin() + static_cast<long>(whole.size()), pieces.end(),
                          [](int16_t v) { return v == 0; }));
}

}  // namespace
}  // namespace glx
