// glandiax with a sound device that stops taking samples: ALSA's own file plugin, on a
// configuration of the test's own, writes the samples into a FIFO whose reader never
// reads, so the device takes the first second or so of tones and then nothing. Typing and
// the end must go on, with the bell in the device's place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/pty_harness.h"
#include "tests/support/temp_dir.h"

namespace glx::e2e {
namespace {

const std::string kFooterEnd = "ENTER - ВЫХОД В МЕНЮ GLANDIAX";

// A sound device of the test's own: ALSA's file plugin writing the samples into a file,
// which opening the device creates, or into a FIFO, on a configuration in the test's folder
// that the program inherits. The configuration the test was started with is put back.
class OwnSoundDevice : public ::testing::Test {
 protected:
  void use_device_writing_to(const std::string& samples) {
    const std::string config = dir_ / "asound.conf";
    std::ofstream(config) << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \""
                          << samples << "\"\n  format \"raw\"\n}\npcm.null { type null }\n";
    const char* old = std::getenv("ALSA_CONFIG_PATH");
    if (old) old_config_ = old;
    had_config_ = old != nullptr;
    set_ = true;
    ::setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
  }
  void TearDown() override {
    if (!set_) return;
    if (had_config_) ::setenv("ALSA_CONFIG_PATH", old_config_.c_str(), 1);
    else ::unsetenv("ALSA_CONFIG_PATH");
  }
  test::TempDir dir_{"sound"};

 private:
  std::string old_config_;
  bool had_config_ = false;
  bool set_ = false;
};

class StuckSoundDevice : public OwnSoundDevice {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.made());
    const std::string fifo = dir_ / "samples";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    reader_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // held, never read
    ASSERT_GE(reader_, 0);
    use_device_writing_to(fifo);
  }
  void TearDown() override {
    if (reader_ >= 0) ::close(reader_);
    OwnSoundDevice::TearDown();
  }
  int reader_ = -1;
};

TEST_F(StuckSoundDevice, TwelveConsultationsAndTheEndGoOn) {
  PtyRun s(GLX_GLANDIAX_BINARY);
  ASSERT_TRUE(s.wait_for_text(kFooterEnd)) << s.screen_text();
  s.send("\r");
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE("consultation " + std::to_string(i + 1));
    ASSERT_TRUE(s.wait_for_text("8- Выход в DOS")) << s.screen_text();
    s.send("7\r1\r1\r");  // the diabetic coma, its finish beep
    ASSERT_TRUE(s.wait_for_text("ЭТО ДИАБЕТИЧЕСКАЯ (кетоацидотическая) КОМА")) << s.screen_text();
    ASSERT_TRUE(s.wait_for_text(kFooterEnd));
    s.send("\r");  // the menu again, its chime
  }
  ASSERT_TRUE(s.wait_for_text("8- Выход в DOS")) << s.screen_text();
  s.send("8\r");
  // The tones still queued play out, on the bell's time: at most a queue's worth (32 tones,
  // no chime tone longer than a second), never the device's.
  const auto status = s.wait_exit(std::chrono::seconds(40));
  ASSERT_TRUE(status.has_value()) << "still running: the stuck device holds the end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  int queued = 0;
  ASSERT_EQ(::ioctl(reader_, FIONREAD, &queued), 0);
  EXPECT_GT(queued, 0) << "the samples went through ALSA to the FIFO until it was full";
}

// Quiet, the program must never open the sound device; not quiet, the same walk does (so
// that the samples file's absence means something).
class SoundDeviceIntoAFile : public OwnSoundDevice {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.made());
    samples_ = dir_ / "samples.raw";
    use_device_writing_to(samples_);
  }
  std::string samples_;
};

TEST_F(SoundDeviceIntoAFile, QuietNeverOpensTheDevice) {
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "--quiet" : "with sound");
    std::filesystem::remove(samples_);
    Launch launch;
    if (quiet) launch.args = {"--quiet"};
    PtyRun s(GLX_GLANDIAX_BINARY, launch);
    ASSERT_TRUE(s.wait_for_text(kFooterEnd)) << s.screen_text();
    s.send("\r");  // the menu, and its chime
    ASSERT_TRUE(s.wait_for_text("8- Выход в DOS")) << s.screen_text();
    s.send("8\r");
    const auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_EQ(std::filesystem::exists(samples_), !quiet);
  }
}

}  // namespace
}  // namespace glx::e2e
