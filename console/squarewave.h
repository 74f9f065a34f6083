// The square wave of one tone as samples: a pure function of frequency, length, sample
// rate, amplitude and edge ramp. It knows nothing of devices; the ALSA speaker feeds it.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace glx {

struct SquareWave {
  int hz;
  int rate;            // samples a second
  int64_t frames;      // the tone's length in samples
  int amplitude;       // peak of the wave, 0 for a silence of the same length
  int64_t ramp_frames; // the gain rises over this many samples at the start, falls at the end

  // The wave of a tone lasting `length`, its length rounded to the nearest sample.
  static SquareWave of(int hz, std::chrono::nanoseconds length, int rate, int amplitude,
                       std::chrono::nanoseconds ramp);
};

// Samples `first` .. first + out.size() - 1 of the wave into `out`; samples past its end are
// zero. Rendering a tone piece by piece gives the same samples as rendering it whole.
void render_square_wave(const SquareWave& wave, int64_t first, std::span<int16_t> out);
std::vector<int16_t> render_square_wave(const SquareWave& wave);

}  // namespace glx
