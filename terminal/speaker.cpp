// The ALSA speaker: opening and setting up the device without a word on standard error,
// writing each tone's square wave, recovering from underruns, and quieting the device.
#include "terminal/speaker.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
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

// The device and the thread that writes to it: every ALSA call on the device is made
// there, so that a device that stops taking samples holds up no one but that thread.
struct AlsaSpeaker::Device {
  Device(snd_pcm_t* p, int r, int64_t b) : pcm(p), rate(r), buffer_frames(b) {}

  snd_pcm_t* const pcm;
  const int rate;
  const int64_t buffer_frames;
  std::atomic<int64_t> frames_written{0};

  // One job at a time: a tone (hz > 0), silence (0), or the close (-1).
  std::mutex mutex;
  std::condition_variable changed;
  bool posted = false;
  bool done = true;
  int hz = 0;
  std::chrono::nanoseconds length{};

  void serve() {
    for (;;) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [this] { return posted; });
      posted = false;
      const int job = hz;
      const auto len = length;
      lock.unlock();
      if (job > 0) play(job, len);
      else {
        play_out();
        snd_pcm_drop(pcm);
        if (job < 0) snd_pcm_close(pcm);
      }
      lock.lock();
      done = true;
      changed.notify_all();
      if (job < 0) return;
    }
  }

  void play(int tone_hz, std::chrono::nanoseconds len) {
    // After silence the device is stopped and must be made ready again.
    if (snd_pcm_state(pcm) == SND_PCM_STATE_SETUP && snd_pcm_prepare(pcm) < 0) return;
    // Above hearing the tone is zeros, so that the device keeps pace with the queue.
    const SquareWave wave = SquareWave::of(tone_hz, len, rate, heard(tone_hz) ? kAmplitude : 0, kRamp);
    std::array<int16_t, kChunkFrames> chunk{};
    for (int64_t at = 0; at < wave.frames;) {
      const int64_t n = std::min<int64_t>(chunk.size(), wave.frames - at);
      render_square_wave(wave, at, std::span(chunk).first(static_cast<size_t>(n)));
      // A device that fails leaves the tone unheard; its time still passes on the clock.
      if (!write(chunk.data(), n)) return;
      at += n;
    }
  }

  bool write(const int16_t* samples, int64_t frames) {
    // A few failures in a row without progress mean the device is gone, not hiccuping.
    int failures = 0;
    while (frames > 0 && failures < 3) {
      const snd_pcm_sframes_t n =
          snd_pcm_writei(pcm, samples, static_cast<snd_pcm_uframes_t>(frames));
      if (n > 0) {
        frames_written += n;
        samples += n;
        frames -= n;
        failures = 0;
        continue;
      }
      ++failures;
      // An underrun (the queue was late with the next tone), a suspend or a signal: start
      // over quietly. Anything else ends the tone.
      if (n < 0 && snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) return false;
    }
    return frames == 0;
  }

  // The end of the last tone is still in the device's buffer; let it sound before the
  // device stops. The wait is the device's own account of what is left, never more than
  // its buffer, so a device that reports nonsense cannot hold the player up.
  void play_out() {
    if (snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING) return;
    snd_pcm_sframes_t left = 0;
    if (snd_pcm_delay(pcm, &left) < 0 || left <= 0) return;
    left = std::min<snd_pcm_sframes_t>(left, buffer_frames);
    std::this_thread::sleep_for(std::chrono::microseconds(left * 1'000'000 / rate));
  }

  std::chrono::nanoseconds buffer_time() const {
    return std::chrono::microseconds(buffer_frames * 1'000'000 / rate);
  }
};

std::unique_ptr<AlsaSpeaker> AlsaSpeaker::open(const char* device, std::function<void()> bell) {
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
  auto dev = std::make_shared<Device>(pcm, static_cast<int>(rate), static_cast<int64_t>(buffer));
  // The thread keeps the device alive: should it never come back from a write, the
  // speaker can still go, and the process end, without it.
  std::thread([dev] { dev->serve(); }).detach();
  return std::unique_ptr<AlsaSpeaker>(new AlsaSpeaker(dev, std::move(bell)));
}

AlsaSpeaker::AlsaSpeaker(std::shared_ptr<Device> device, std::function<void()> bell)
    : device_(std::move(device)), bell_(std::move(bell)) {}

AlsaSpeaker::~AlsaSpeaker() {
  if (!given_up_) run(-1, {}, device_->buffer_time() + kMargin);
}

int AlsaSpeaker::rate() const { return device_->rate; }

int64_t AlsaSpeaker::frames_written() const { return device_->frames_written.load(); }

bool AlsaSpeaker::run(int hz, std::chrono::nanoseconds length, std::chrono::nanoseconds patience) {
  std::unique_lock lock(device_->mutex);
  device_->hz = hz;
  device_->length = length;
  device_->posted = true;
  device_->done = false;
  device_->changed.notify_all();
  if (device_->changed.wait_for(lock, patience, [this] { return device_->done; })) return true;
  given_up_ = true;
  return false;
}

void AlsaSpeaker::start(int hz, std::chrono::nanoseconds length) {
  if (given_up_) {
    if (heard(hz) && bell_) bell_();
    return;
  }
  run(hz, length, length + kMargin);
}

void AlsaSpeaker::silence() {
  if (!given_up_) run(0, {}, device_->buffer_time() + kMargin);
}

std::unique_ptr<ToneSink> make_speaker(std::function<void()> bell, const char* device) {
  if (auto speaker = AlsaSpeaker::open(device, bell)) return speaker;
  return std::make_unique<BellSpeaker>(std::move(bell));
}

}  // namespace glx
