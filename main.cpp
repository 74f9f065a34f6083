// GLANDIAX: the composition root of the terminal program. The knowledge base and its frame
// table, the event-fed engine over a screen console, the Linux terminal front end, and the
// files of --record and --fhir, which the engine's record log writes each ended
// consultation to.
#include <sys/random.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/engine.h"
#include "engine/screen_console.h"
#include "knowledge/knowledge.h"
#include "terminal/options.h"
#include "terminal/record_file.h"
#include "terminal/run.h"

namespace {

// A run's part of the records' identities: eight random bytes, so that records of runs on
// other days or machines never share one.
std::string run_id() {
  uint8_t bytes[8] = {};
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    const auto now = static_cast<uint64_t>(std::time(nullptr)) ^ static_cast<uint64_t>(getpid()) << 32;
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<uint8_t>(now >> (8 * i));
  }
  char hex[2 * sizeof bytes + 1];
  for (size_t i = 0; i < sizeof bytes; ++i) std::snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
  return hex;
}

// The engine as the run loop sees it: its overlay, while one is open, in place of the
// consultation's screen.
class Consultations final : public glx::Program {
 public:
  Consultations(glx::ToneOutput& tones, const std::atomic<bool>& break_request,
                glx::RecordFile* records, glx::RecordFile* fhir)
      : console_(&tones, &break_request), engine_(console_, glx::knowledge()) {
    glx::RecordLog& log = engine_.record_log();
    log.set_run_id(run_id());
    log.set_on_entry([records, fhir](const glx::RecordLog::Entry& e) {
      if (records) records->append(e.text);
      if (fhir) fhir->append(e.fhir);
    });
  }
  void start() override { engine_.start(); }
  void feed(glx::Key key) override { engine_.feed(key); }
  bool ended() const override { return engine_.ended(); }
  const glx::Screen& screen() const override {
    return engine_.shown(console_.screen());
  }

 private:
  glx::ScreenConsole console_;
  glx::Engine engine_;
};

}  // namespace

int main(int argc, char** argv) {
  const glx::Options options = glx::parse_options(argc, argv);
  if (options.exit_status) return *options.exit_status;
  // Opened before the terminal is taken over, so that a file it cannot open is said plainly.
  std::unique_ptr<glx::RecordFile> records, fhir;
  for (auto [name, file] : {std::pair{&options.record_file, &records}, std::pair{&options.fhir_file, &fhir}}) {
    if (!*name) continue;
    std::string why;
    *file = glx::RecordFile::open(**name, why);
    if (!*file) {
      std::fprintf(stderr,
                   "glandiax: не удаётся открыть файл записи / cannot open the record file: "
                   "%s: %s\n",
                   (*name)->c_str(), why.c_str());
      return 2;
    }
  }
  const int status = glx::run_in_terminal(
      "glandiax", {.quiet = options.quiet},
      [&records, &fhir](glx::ToneOutput& tones, const std::atomic<bool>& brk) {
        return std::make_unique<Consultations>(tones, brk, records.get(), fhir.get());
      });
  // Said once the terminal is given back: the screen had no room for it.
  for (auto [name, file] : {std::pair{&options.record_file, &records}, std::pair{&options.fhir_file, &fhir}})
    if (*file && !(*file)->failure().empty())
      std::fprintf(stderr,
                   "glandiax: запись в файл не удалась / writing the record file failed: %s: %s\n",
                   (*name)->c_str(), (*file)->failure().c_str());
  return status;
}
