// The ALSA speaker: opening and setting up the device without a word on standard error,
// writing each tone's square wave, recovering from underruns, and quieting the device.
#include "terminal/speaker.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <span>
#include <thread>

#include "console/squarewave.h"

namespace glx {

namespace {

constexpr unsigned kRequestedRate = 48000;
constexpr unsigned kLatencyMicroseconds = 80000;
// A square wave at full scale is harsh and loud; a quarter of it is plenty.
constexpr int kAmplitude = 8000;
// Long enough that a tone does not click at its edges, short enough not to soften it.
constexpr std::chrono::nanoseconds kRamp = std::chrono::milliseconds(3);
constexpr size_t kChunkFrames = 1024;

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// Without this, a machine with no sound card gets nine "ALSA lib ..." lines on its screen.
void silence_alsa_errors() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(&ignore_alsa_error); });
}

// Playback starts with the first sample written, so that a tone shorter than a period
// sounds at once and an underrun between two tones costs no more than the gap itself.
bool start_at_once(snd_pcm_t* pcm) {
  snd_pcm_sw_params_t* sw = nullptr;
  if (snd_pcm_sw_params_malloc(&sw) < 0) return false;
  const bool ok = snd_pcm_sw_params_current(pcm, sw) >= 0 &&
                  snd_pcm_sw_params_set_start_threshold(pcm, sw, 1) >= 0 &&
                  snd_pcm_sw_params(pcm, sw) >= 0;
  snd_pcm_sw_params_free(sw);
  return ok;
}

unsigned current_rate(snd_pcm_t* pcm) {
  snd_pcm_hw_params_t* hw = nullptr;
  if (snd_pcm_hw_params_malloc(&hw) < 0) return 0;
  unsigned rate = 0;
  int dir = 0;
  if (snd_pcm_hw_params_current(pcm, hw) < 0 || snd_pcm_hw_params_get_rate(hw, &rate, &dir) < 0)
    rate = 0;
  snd_pcm_hw_params_free(hw);
  return rate;
}

}  // namespace

std::unique_ptr<AlsaSpeaker> AlsaSpeaker::open(const char* device) {
  silence_alsa_errors();
  snd_pcm_t* pcm = nullptr;
  // Non-blocking, as an open on a device that another program holds can wait for it.
  if (snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  snd_pcm_uframes_t buffer = 0;
  snd_pcm_uframes_t period = 0;
  const bool ok = snd_pcm_nonblock(pcm, 0) >= 0 &&
                  snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                     kRequestedRate, 1, kLatencyMicroseconds) >= 0 &&
                  snd_pcm_get_params(pcm, &buffer, &period) >= 0 && start_at_once(pcm);
  const unsigned rate = ok ? current_rate(pcm) : 0;
  if (!ok || rate == 0 || buffer == 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::unique_ptr<AlsaSpeaker>(
      new AlsaSpeaker(pcm, static_cast<int>(rate), static_cast<int64_t>(buffer)));
}

AlsaSpeaker::AlsaSpeaker(snd_pcm_t* pcm, int rate, int64_t buffer_frames)
    : pcm_(pcm), rate_(rate), buffer_frames_(buffer_frames) {}

AlsaSpeaker::~AlsaSpeaker() {
  play_out();
  snd_pcm_drop(pcm_);
  snd_pcm_close(pcm_);
}

void AlsaSpeaker::start(int hz, std::chrono::nanoseconds length) {
  // After silence() the device is stopped and must be made ready again.
  if (snd_pcm_state(pcm_) == SND_PCM_STATE_SETUP && snd_pcm_prepare(pcm_) < 0) return;
  // Above hearing the tone is zeros, so that the device keeps pace with the queue.
  const SquareWave wave = SquareWave::of(hz, length, rate_, heard(hz) ? kAmplitude : 0, kRamp);
  std::array<int16_t, kChunkFrames> chunk{};
  for (int64_t done = 0; done < wave.frames;) {
    const int64_t n = std::min<int64_t>(chunk.size(), wave.frames - done);
    render_square_wave(wave, done, std::span(chunk).first(static_cast<size_t>(n)));
    // A device that fails leaves the tone unheard; its time still passes on the clock.
    if (!write(chunk.data(), n)) return;
    done += n;
  }
}

bool AlsaSpeaker::write(const int16_t* samples, int64_t frames) {
  // A few failures in a row without progress mean the device is gone, not hiccuping.
  int failures = 0;
  while (frames > 0 && failures < 3) {
    const snd_pcm_sframes_t n =
        snd_pcm_writei(pcm_, samples, static_cast<snd_pcm_uframes_t>(frames));
    if (n > 0) {
      frames_written_ += n;
      samples += n;
      frames -= n;
      failures = 0;
      continue;
    }
    ++failures;
    // An underrun (the queue was late with the next tone), a suspend or a signal: start
    // over quietly. Anything else ends the tone.
    if (n < 0 && snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
  }
  return frames == 0;
}

void AlsaSpeaker::silence() {
  play_out();
  snd_pcm_drop(pcm_);
}

// The end of the last tone is still in the device's buffer; let it sound before the device
// stops. The wait is the device's own account of what is left, never more than its buffer,
// so a device that reports nonsense cannot hold the player up.
void AlsaSpeaker::play_out() {
  if (snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) return;
  snd_pcm_sframes_t left = 0;
  if (snd_pcm_delay(pcm_, &left) < 0 || left <= 0) return;
  left = std::min<snd_pcm_sframes_t>(left, buffer_frames_);
  std::this_thread::sleep_for(std::chrono::microseconds(left * 1'000'000 / rate_));
}

std::unique_ptr<ToneSink> make_speaker(std::function<void()> bell, const char* device) {
  if (auto speaker = AlsaSpeaker::open(device)) return speaker;
  return std::make_unique<BellSpeaker>(std::move(bell));
}

}  // namespace glx
