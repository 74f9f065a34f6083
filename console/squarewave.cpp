// The square wave renderer: the sign flips at every half period, counted exactly in whole
// samples so that a long tone keeps its pitch; the edges ramp so that a tone does not click.
#include "console/squarewave.h"

#include "console/invariant.h"

#include <algorithm>

namespace glx {

namespace {

int64_t frames_in(std::chrono::nanoseconds length, int rate) {
  if (length.count() <= 0) return 0;
  // exact in 64 bits for tones of up to two days at 48 kHz, far beyond any tone queued
  return (length.count() * rate + 500'000'000) / 1'000'000'000;
}

double gain(const SquareWave& w, int64_t i) {
  if (w.ramp_frames <= 0) return 1.0;
  // centred on the sample, so the first and last samples of a tone are near zero, not zero
  const double from_start = (static_cast<double>(i) + 0.5) / static_cast<double>(w.ramp_frames);
  const double to_end =
      (static_cast<double>(w.frames - i) - 0.5) / static_cast<double>(w.ramp_frames);
  return std::min({1.0, from_start, to_end});
}

}  // namespace

SquareWave SquareWave::of(int hz, std::chrono::nanoseconds length, int rate, int amplitude,
                          std::chrono::nanoseconds ramp) {
  GLX_INVARIANT(hz > 0 && rate > 0 && amplitude >= 0 && amplitude <= 32767,
                "a square wave's pitch, rate or amplitude out of range");
  const int64_t frames = frames_in(length, rate);
  // a tone shorter than its two ramps rises to its middle and falls at once
  const int64_t ramp_frames = std::min(frames_in(ramp, rate), frames / 2);
  return SquareWave{hz, rate, frames, amplitude, ramp_frames};
}

void render_square_wave(const SquareWave& wave, int64_t first, std::span<int16_t> out) {
  for (size_t k = 0; k < out.size(); ++k) {
    const int64_t i = first + static_cast<int64_t>(k);
    if (i < 0 || i >= wave.frames || wave.amplitude == 0) {
      out[k] = 0;
      continue;
    }
    // half period number i * 2hz / rate: even halves are high, odd ones low
    const bool high = (i * 2 * wave.hz / wave.rate) % 2 == 0;
    const double level = wave.amplitude * gain(wave, i);
    out[k] = static_cast<int16_t>(high ? level : -level);
  }
}

std::vector<int16_t> render_square_wave(const SquareWave& wave) {
  std::vector<int16_t> samples(static_cast<size_t>(wave.frames));
  render_square_wave(wave, 0, samples);
  return samples;
}

}  // namespace glx
